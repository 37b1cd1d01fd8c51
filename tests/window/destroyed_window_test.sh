#!/bin/bash
# The window destroyed by another client of the X server (XDestroyWindow): run
# under an X server of its own (with_xvfb.sh). curview is started, brought to
# the plot, to the help screen or into a burst of keys, and its window is then
# destroyed from another connection. curview must end as on a close request:
# within a second, status 0, nothing on standard error.
#   destroyed_window_test.sh CURVIEW CURVIEW_RENDER WINDOW_TOOL DATAFILE WORK_DIRECTORY
set -u
source "$(dirname "${BASH_SOURCE[0]}")/viewer_lib.sh"
curview=$1 render=$2 tool=$3 data=$4
window_test_begin "$5"
title=$(viewer_title "$(basename "$data")")
EndLimit=1000  # ms from the window's end to the viewer's

# One run: CASE MODE; the mode says what the viewer is doing when its window goes.
run_case() {
    local name=$1 mode=$2
    start_viewer "$name" "$title" "$curview" "$data" || return
    focus_window "$name"
    bring_viewer_to "$name" "$mode" "$data"
    local start
    start=$(now_ms)
    "$tool" destroy "$window" || fail "$name: cannot destroy the window"
    expect_end "$name" 5
    local took=$(($(now_ms) - start))
    [ "$took" -le "$EndLimit" ] || fail "$name: curview took $took ms to end after its window was destroyed"
    wait 2> /dev/null
    expect_quiet "$name"
    echo "$name: ended $took ms after its window was destroyed, status $status"
}

for mode in plot help burst; do
    run_case "$mode" "$mode"
done

window_test_end "destroyed window test"
