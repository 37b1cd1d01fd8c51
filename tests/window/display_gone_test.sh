#!/bin/bash
# The X server going away under the viewer: each run starts an X server of its
# own (Xvfb on a free display number), starts curview in it, brings it to the
# plot, to the help screen or into a burst of keys, and then kills the server.
# curview must end within a second with status 0, nothing on standard error,
# and standard output as curview-render writes it for the same keys.
#   display_gone_test.sh CURVIEW CURVIEW_RENDER WINDOW_TOOL DATAFILE WORK_DIRECTORY
set -u
curview=$1 render=$2 tool=$3 data=$4 work=$5
rm -rf "$work" && mkdir -p "$work" || exit 1
failures=0
title="^curview - $(basename "$data" | sed 's/[][\.*^$]/\\&/g')\$"
EndLimit=1000  # ms from the server's end to the viewer's

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Milliseconds since the epoch.
now_ms() {
    echo $(($(date +%s%N) / 1000000))
}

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
    "$curview" "$data" > "$work/$name.out" 2> "$work/$name.err" &
    local pid=$!
    local window
    window=$(timeout 10 xdotool search --sync --name "$title" | head -n 1)
    if [ -z "$window" ]; then
        fail "$name: no window"
        kill "$pid" "$server" 2> /dev/null
        wait "$pid" "$server" 2> /dev/null
        return
    fi
    timeout 10 xdotool windowfocus --sync "$window" || fail "$name: the window does not take the keyboard focus"
    case $mode in
    plot)
        "$render" "$data" -o "$work/$name-expected.png" > "$work/$name-render.out"
        ;;
    help)
        xdotool key h
        "$render" "$data" h -o "$work/$name-expected.png" > "$work/$name-render.out"
        ;;
    burst)
        # The server goes while keys are still coming in and being drawn.
        xdotool key --delay 0 $(printf 'F8 F7 %.0s' $(seq 40)) &
        ;;
    esac
    if [ "$mode" != burst ]; then
        "$tool" compare "$window" "$work/$name-expected.png" 10 "$work/$name-captured.png" ||
            fail "$name: the window does not show the expected screen before the kill"
    else
        sleep 0.1
    fi
    local start
    start=$(now_ms)
    kill "-$signal" "$server"
    disown "$server" 2> /dev/null
    local ended=0
    for _ in $(seq 100); do
        if ! kill -0 "$pid" 2> /dev/null; then ended=1; break; fi
        sleep 0.01
    done
    local took=$(($(now_ms) - start))
    if [ "$ended" -eq 0 ]; then
        timeout 10 tail --pid="$pid" -f /dev/null
        took=$(($(now_ms) - start))
    fi
    if kill -0 "$pid" 2> /dev/null; then
        fail "$name: curview still running 10 s after the server was killed"
        kill -9 "$pid"
    elif [ "$took" -gt "$EndLimit" ]; then
        fail "$name: curview took $took ms to end after the server was killed"
    fi
    wait "$pid"
    local status=$?
    wait "$server" 2> /dev/null
    wait 2> /dev/null
    [ "$status" -eq 0 ] || fail "$name: curview ended with status $status"
    if [ -s "$work/$name.err" ]; then
        fail "$name: curview wrote to standard error:"
        cat "$work/$name.err"
    fi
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

if [ "$failures" -ne 0 ]; then
    echo "$failures failures; files in $work"
    exit 1
fi
echo "display gone test passed"
