#!/bin/bash
# A burst of keys that waits for the viewer: run under an X server of its own (with_xvfb.sh) with a
# 1024x768 screen. The viewer is stopped (SIGSTOP) while xdotool sends it
# COUNT arrow keys, so that they all wait in its event queue, and let go on.
# It must carry them all out and show the screen curview-render writes for
# the same keys; then ESC, in a second run a close request, sent behind a
# second burst, must end it with status 0 within END_LIMIT ms of its going on.
#   key_burst_test.sh CURVIEW CURVIEW_RENDER WINDOW_TOOL DATAFILE WORK_DIRECTORY [COUNT [END_LIMIT]]
set -u
source "$(dirname "${BASH_SOURCE[0]}")/viewer_lib.sh"
curview=$1 render=$2 tool=$3 data=$4 count=${6:-5000} end_limit=${7:-2000}
window_test_begin "$5"
title=$(viewer_title "$(basename "$data")")

# The arrow keys of a burst: F10 picks the centre, then the view wanders; the
# xdotool names go to the named array, the curview-render words to the other.
burst_keys=(F10 F10 F10 F10)
burst_words=(F10 F10 F10 F10)
arrows=(Up Left Down Right Right Up Up Left Down)
for ((i = 0; i < count; i++)); do
    burst_keys+=("${arrows[i % ${#arrows[@]}]}")
    burst_words+=("${arrows[i % ${#arrows[@]}]}")
done

# Starts curview in a session of its own; sets pid and window. Alone in its process
# group it is never sent the hangup a stopped group gets when it is left orphaned.
run_viewer() {
    start_viewer "$1" "$title" setsid "$curview" "$data" || return 1
    focus_window "$1"
    # The first screen is up, so the viewer waits for keys.
    "$render" "$data" -o "$work/$1-first.png" > /dev/null
    expect_window "$1" "$work/$1-first.png" "$work/$1-first-captured.png" "the first screen is not shown"
}

# Sends the burst while the viewer is stopped, then lets it go on; sets resumed (ms).
send_burst_stopped() {
    kill -STOP "$pid"
    xdotool key --delay 0 "${burst_keys[@]}" "$@"
    resumed=$(now_ms)
    kill -CONT "$pid"
}

# Waits for the viewer to end at most 10 s; fails when it took longer than END_LIMIT ms after going on.
expect_end_in_time() {
    local name=$1
    expect_end "$name" 10
    local took=$(($(now_ms) - resumed))
    [ "$took" -le "$end_limit" ] || fail "$name: curview ended $took ms after going on, more than $end_limit ms"
    expect_quiet "$name"
    echo "$name: ended $took ms after going on with ${#burst_keys[@]} keys waiting, status $status"
}

# Run 1: the burst is carried out in full, then a second burst ended by ESC.
if run_viewer escape; then
    send_burst_stopped
    "$render" "$data" "${burst_words[@]}" -o "$work/escape-expected.png" > /dev/null
    expect_window escape "$work/escape-expected.png" "$work/escape-captured.png" \
        "after $count keys the window differs from curview-render of the same keys"
    send_burst_stopped Escape
    expect_end_in_time escape
fi

# Run 2: a close request behind the burst.
if run_viewer close; then
    kill -STOP "$pid"
    xdotool key --delay 0 "${burst_keys[@]}"
    "$tool" close "$window" || fail "close: cannot close the window"
    resumed=$(now_ms)
    kill -CONT "$pid"
    expect_end_in_time close
fi

window_test_end "key burst test"
