#!/bin/bash
# Starts ended at once: run under an X server of its own (with_xvfb.sh) with a 1024x768 screen. COUNT
# times curview is started and sent a close request as soon as its window can
# be found by its title, and COUNT times sent ESC as soon as its window is
# visible and has the focus. Every run must end with status 0, nothing on
# standard error, within END_LIMIT ms of the request, and have mapped one
# window once.
#   start_end_test.sh CURVIEW WINDOW_TOOL DATAFILE WORK_DIRECTORY [COUNT [END_LIMIT]]
set -u
curview=$1 tool=$2 data=$3 work=$4 count=${5:-100} end_limit=${6:-1000}
rm -rf "$work" && mkdir -p "$work" || exit 1
failures=0
title="^curview - $(basename "$data" | sed 's/[][\.*^$]/\\&/g')\$"
slowest=0
total_maps=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

now_ms() {
    echo $(($(date +%s%N) / 1000000))
}

# Prints the first window whose name matches the title, polling for at most 10 s;
# OPTIONS are xdotool search's.
find_window() {
    local found
    for _ in $(seq 1000); do
        found=$(xdotool search "$@" --name "$title" 2> /dev/null | head -n 1)
        [ -n "$found" ] && { echo "$found"; return; }
        sleep 0.01
    done
}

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
    local pid=$!
    local window sent
    if [ "$kind" = close ]; then
        window=$(find_window)
        sent=$(now_ms)
        [ -n "$window" ] && { "$tool" close "$window" || fail "$name: cannot close the window"; }
    else
        window=$(find_window --onlyvisible)
        if [ -n "$window" ]; then
            timeout 10 xdotool windowfocus --sync "$window" || fail "$name: the window does not take the keyboard focus"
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
    for _ in $(seq 1000); do
        kill -0 "$pid" 2> /dev/null || break
        sleep 0.005
    done
    local took=$(($(now_ms) - sent))
    if kill -0 "$pid" 2> /dev/null; then
        fail "$name: curview still running 5 s after the request"
        kill -9 "$pid"
    elif [ "$took" -gt "$end_limit" ]; then
        fail "$name: curview ended $took ms after the request"
    fi
    [ "$took" -gt "$slowest" ] && slowest=$took
    wait "$pid"
    local status=$?
    [ "$status" -eq 0 ] || fail "$name: curview ended with status $status"
    if [ -s "$work/$name.err" ]; then
        fail "$name: curview wrote to standard error:"
        cat "$work/$name.err"
    fi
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
if [ "$failures" -ne 0 ]; then
    echo "$failures failures; files in $work"
    exit 1
fi
echo "start and end test passed"
