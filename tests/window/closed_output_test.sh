#!/bin/bash
# curview started with standard output closed, once with all three standard
# descriptors closed, and once with standard output a pipe whose reader has
# gone, in a window under Xvfb (run under an X server of its own (with_xvfb.sh) with a 1024x768 screen).
# The closed descriptors must be open on /dev/null, never on the X
# connection; the help text (H) then goes there or fails to be written, the
# window shows the help screen and the plot again as curview-render writes
# them, and ESC ends the viewer with status 0.
#   closed_output_test.sh CURVIEW CURVIEW_RENDER WINDOW_TOOL DATAFILE WORK_DIRECTORY
set -u
curview=$1 render=$2 tool=$3 data=$4 work=$5
rm -rf "$work" && mkdir -p "$work" || exit 1
failures=0
title="^curview - $(basename "$data" | sed 's/[][\.*^$]/\\&/g')\$"

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Checks that the window shows what curview-render writes after the words.
expect_screen() {
    local name=$1
    shift
    "$render" "$data" "$@" -o "$work/$name-expected.png" > /dev/null || { fail "$name: curview-render failed"; return; }
    "$tool" compare "$window" "$work/$name-expected.png" 10 "$work/$name-captured.png" ||
        fail "$name: the window differs from curview-render after: $*"
}

# One run: closes the descriptors named by the words (in, out, err) for curview,
# or (gone) puts its standard output on a pipe whose reader has gone.
run_closed() {
    local run=$1
    shift
    local closing=""
    for stream in "$@"; do
        case $stream in
        in) closing+=" 0<&-" ;;
        out) closing+=" 1>&-" ;;
        err) closing+=" 2>&-" ;;
        gone)
            # Opened for reading and writing, then for writing, then the reading end closed.
            rm -f "$work/pipe" && mkfifo "$work/pipe" || fail "$run: no FIFO"
            exec 8<> "$work/pipe" 9> "$work/pipe" 8<&-
            closing+=" 1>&9 9>&-"
            ;;
        esac
    done
    # Standard error, when it stays open, goes to a file that must stay empty.
    eval "\"\$curview\" \"\$data\" 2> \"\$work/$run.err\" $closing &"
    pid=$!
    exec 9>&-
    window=$(timeout 10 xdotool search --sync --name "$title" | head -n 1)
    if [ -z "$window" ]; then
        fail "$run: no window"
        kill "$pid" 2> /dev/null
        wait "$pid"
        return
    fi
    for stream in "$@"; do
        case $stream in in) fd=0 ;; out) fd=1 ;; err) fd=2 ;; *) continue ;; esac
        target=$(readlink "/proc/$pid/fd/$fd")
        [ "$target" = /dev/null ] || fail "$run: descriptor $fd is open on '$target', not /dev/null"
    done
    timeout 10 xdotool windowfocus --sync "$window" || fail "$run: the window does not take the keyboard focus"
    expect_screen "$run-plot"
    xdotool key h
    expect_screen "$run-help" h
    xdotool key Escape
    expect_screen "$run-back" h Esc
    xdotool key Escape
    timeout 10 tail --pid="$pid" -f /dev/null
    if kill -0 "$pid" 2> /dev/null; then
        fail "$run: curview still running after ESC"
        kill -9 "$pid"
    fi
    wait "$pid"
    local status=$?
    [ "$status" -eq 0 ] || fail "$run: curview ended with status $status"
    [ -s "$work/$run.err" ] && fail "$run: curview wrote to standard error: $(cat "$work/$run.err")"
}

run_closed output-closed out
run_closed all-closed in out err
run_closed reader-gone gone

if [ "$failures" -ne 0 ]; then
    echo "$failures failures; files in $work"
    exit 1
fi
echo "closed output test passed"
