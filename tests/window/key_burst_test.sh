#!/bin/bash
# A burst of keys that waits for the viewer: run under an X server of its own (with_xvfb.sh) with a
# 1024x768 screen. The viewer is stopped (SIGSTOP) while xdotool sends it
# COUNT arrow keys, so that they all wait in its event queue, and let go on.
# It must carry them all out and show the screen curview-render writes for
# the same keys; then ESC, in a second run a close request, sent behind a
# second burst, must end it with status 0 within END_LIMIT ms of its going on.
#   key_burst_test.sh CURVIEW CURVIEW_RENDER WINDOW_TOOL DATAFILE WORK_DIRECTORY [COUNT [END_LIMIT]]
set -u
curview=$1 render=$2 tool=$3 data=$4 work=$5 count=${6:-5000} end_limit=${7:-2000}
rm -rf "$work" && mkdir -p "$work" || exit 1
failures=0
title="^curview - $(basename "$data" | sed 's/[][\.*^$]/\\&/g')\$"

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

now_ms() {
    echo $(($(date +%s%N) / 1000000))
}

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
start_viewer() {
    setsid "$curview" "$data" > "$work/$1.out" 2> "$work/$1.err" &
    pid=$!
    window=$(timeout 10 xdotool search --sync --name "$title" | head -n 1)
    if [ -z "$window" ]; then
        fail "$1: no window"
        kill "$pid" 2> /dev/null
        return 1
    fi
    timeout 10 xdotool windowfocus --sync "$window" || fail "$1: the window does not take the keyboard focus"
    # The first screen is up, so the viewer waits for keys.
    "$render" "$data" -o "$work/$1-first.png" > /dev/null
    "$tool" compare "$window" "$work/$1-first.png" 10 "$work/$1-first-captured.png" ||
        fail "$1: the first screen is not shown"
}

# Sends the burst while the viewer is stopped, then lets it go on; sets resumed (ms).
send_burst_stopped() {
    kill -STOP "$pid"
    xdotool key --delay 0 "${burst_keys[@]}" "$@"
    resumed=$(now_ms)
    kill -CONT "$pid"
}

# Waits for the viewer to end at most 10 s; fails when it took longer than END_LIMIT ms after going on.
expect_end() {
    local name=$1
    for _ in $(seq 1000); do
        kill -0 "$pid" 2> /dev/null || break
        sleep 0.01
    done
    local took=$(($(now_ms) - resumed))
    if kill -0 "$pid" 2> /dev/null; then
        fail "$name: curview still running 10 s after the burst"
        kill -9 "$pid"
    elif [ "$took" -gt "$end_limit" ]; then
        fail "$name: curview ended $took ms after going on, more than $end_limit ms"
    fi
    wait "$pid"
    local status=$?
    [ "$status" -eq 0 ] || fail "$name: curview ended with status $status"
    if [ -s "$work/$name.err" ]; then
        fail "$name: curview wrote to standard error:"
        cat "$work/$name.err"
    fi
    echo "$name: ended $took ms after going on with ${#burst_keys[@]} keys waiting, status $status"
}

# Run 1: the burst is carried out in full, then a second burst ended by ESC.
if start_viewer escape; then
    send_burst_stopped
    "$render" "$data" "${burst_words[@]}" -o "$work/escape-expected.png" > /dev/null
    "$tool" compare "$window" "$work/escape-expected.png" 10 "$work/escape-captured.png" ||
        fail "escape: after $count keys the window differs from curview-render of the same keys"
    send_burst_stopped Escape
    expect_end escape
fi

# Run 2: a close request behind the burst.
if start_viewer close; then
    kill -STOP "$pid"
    xdotool key --delay 0 "${burst_keys[@]}"
    "$tool" close "$window" || fail "close: cannot close the window"
    resumed=$(now_ms)
    kill -CONT "$pid"
    expect_end close
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures failures; files in $work"
    exit 1
fi
echo "key burst test passed"
