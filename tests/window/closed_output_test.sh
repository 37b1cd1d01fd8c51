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
source "$(dirname "${BASH_SOURCE[0]}")/viewer_lib.sh"
curview=$1 render=$2 tool=$3 data=$4
window_test_begin "$5"
title=$(viewer_title "$(basename "$data")")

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
    window=$(wait_for_window "$title")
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
    focus_window "$run"
    expect_render_screen "$run-plot" "$data"
    xdotool key h
    expect_render_screen "$run-help" "$data" h
    xdotool key Escape
    expect_render_screen "$run-back" "$data" h Esc
    xdotool key Escape
    expect_end "$run" 10
    expect_quiet "$run"
}

run_closed output-closed out
run_closed all-closed in out err
run_closed reader-gone gone

window_test_end "closed output test"
