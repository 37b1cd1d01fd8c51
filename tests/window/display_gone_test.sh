#!/bin/bash
# The X server going away under the viewer: each run starts an X server of its
# own (Xvfb on a free display number), starts curview in it, brings it to the
# plot, to the help screen or into a burst of keys, and then kills the server.
# curview must end within a second with status 0, nothing on standard error,
# and standard output as curview-render writes it for the same keys.
#   display_gone_test.sh CURVIEW CURVIEW_RENDER WINDOW_TOOL DATAFILE WORK_DIRECTORY
set -u
source "$(dirname "${BASH_SOURCE[0]}")/viewer_lib.sh"
curview=$1 render=$2 tool=$3 data=$4
window_test_begin "$5"
title=$(viewer_title "$(basename "$data")")
EndLimit=1000  # ms from the server's end to the viewer's

# Starts an X server on a free display; sets server and DISPLAY.
start_server() {
    local number_file="$work/$1.display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$number_file" 2> "$work/$1.xvfb" &
    server=$!
    for _ in $(seq 100); do
        [ -s "$number_file" ] && break
        sleep 0.05
    done
    if [ ! -s "$number_file" ]; then
        fail "$1: the X server did not start"
        kill "$server" 2> /dev/null
        return 1
    fi
    export DISPLAY=":$(head -n 1 "$number_file")"
}

# One run: CASE SIGNAL KEY... ; the keys are the curview-render words of what is typed before the kill.
run_case() {
    local name=$1 signal=$2 mode=$3
    shift 3
    start_server "$name" || return
    if ! start_viewer "$name" "$title" "$curview" "$data"; then
        kill "$server" 2> /dev/null
        wait "$server" 2> /dev/null
        return
    fi
    focus_window "$name"
    bring_viewer_to "$name" "$mode" "$data"
    local start
    start=$(now_ms)
    kill "-$signal" "$server"
    disown "$server" 2> /dev/null
    expect_end "$name" 11
    local took=$(($(now_ms) - start))
    [ "$took" -le "$EndLimit" ] || fail "$name: curview took $took ms to end after the server was killed"
    wait "$server" 2> /dev/null
    wait 2> /dev/null
    expect_quiet "$name"
    if [ "$mode" != burst ]; then
        cmp -s "$work/$name.out" "$work/$name-render.out" ||
            fail "$name: standard output differs from curview-render's"
    fi
    echo "$name: ended $took ms after the server, status $status"
}

for signal in KILL TERM; do
    for mode in plot help burst; do
        run_case "$mode-$signal" "$signal" "$mode"
    done
done

window_test_end "display gone test"
