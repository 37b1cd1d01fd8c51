#!/bin/bash
# Starts ended at once: run under an X server of its own (with_xvfb.sh) with a 1024x768 screen. COUNT
# times curview is started and sent a close request as soon as its window can
# be found by its title, and COUNT times sent ESC as soon as its window is
# visible and has the focus. Every run must end with status 0, nothing on
# standard error, within END_LIMIT ms of the request, and have mapped one
# window once.
#   start_end_test.sh CURVIEW WINDOW_TOOL DATAFILE WORK_DIRECTORY [COUNT [END_LIMIT]]
set -u
source "$(dirname "${BASH_SOURCE[0]}")/viewer_lib.sh"
curview=$1 tool=$2 data=$3 count=${5:-100} end_limit=${6:-1000}
window_test_begin "$4"
title=$(viewer_title "$(basename "$data")")
slowest=0
total_maps=0

# Lines the map watcher has written so far.
maps_so_far() {
    grep -c '^mapped ' "$work/maps.txt"
}

# One start: KIND (close or escape) and the run's number.
run_once() {
    local kind=$1 name="$1-$2"
    local maps_before
    maps_before=$(maps_so_far)
    "$curview" "$data" > "$work/$name.out" 2> "$work/$name.err" &
    pid=$!
    local sent
    if [ "$kind" = close ]; then
        window=$(wait_for_window_soon "$title")
        sent=$(now_ms)
        [ -n "$window" ] && { "$tool" close "$window" || fail "$name: cannot close the window"; }
    else
        window=$(wait_for_window_soon --onlyvisible "$title")
        if [ -n "$window" ]; then
            focus_window "$name"
            sent=$(now_ms)
            xdotool key Escape
        fi
    fi
    if [ -z "$window" ]; then
        fail "$name: no window"
        kill "$pid" 2> /dev/null
        wait "$pid"
        return
    fi
    expect_end "$name" 5
    local took=$(($(now_ms) - sent))
    [ "$took" -le "$end_limit" ] || fail "$name: curview ended $took ms after the request"
    [ "$took" -gt "$slowest" ] && slowest=$took
    expect_quiet "$name"
    # The watcher has seen every map of the run once it has seen each mapped window go.
    for _ in $(seq 500); do
        [ "$(maps_so_far)" -gt "$maps_before" ] &&
            [ "$(grep -c '^gone ' "$work/maps.txt")" -eq "$(maps_so_far)" ] && break
        sleep 0.01
    done
    local maps=$(($(maps_so_far) - maps_before))
    [ "$maps" -eq 1 ] || fail "$name: $maps maps of a viewer window"
    total_maps=$((total_maps + maps))
}

"$tool" watch-maps > "$work/maps.txt" 2> "$work/watch.err" &
watcher=$!
sleep 0.2
for kind in close escape; do
    for ((run = 1; run <= count; run++)); do
        run_once "$kind" "$run"
    done
done
kill "$watcher" 2> /dev/null
wait "$watcher" 2> /dev/null
echo "$((2 * count)) starts ended at once, slowest $slowest ms after the request; $total_maps windows mapped"
window_test_end "start and end test"
