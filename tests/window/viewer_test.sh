#!/bin/bash
# The real viewer in a window under Xvfb, step by step against curview-render:
# run under an X server of its own (with_xvfb.sh) with a 1024x768 screen (the window shows the 640x480
# screen at factor 1).
#   viewer_test.sh CURVIEW CURVIEW_RENDER WINDOW_TOOL DATAFILE BOUND WORK_DIRECTORY
# BOUND is a number inside the range the plot first shows for maximum Y. The
# first run is driven with keys (F8, F7, the typed bound with Enter, the
# arrows, the help screen) and ended with ESC; after every key the window
# must show what curview-render writes for the same keys. The second gets a
# burst of keys at once and must end up where curview-render does. Two more
# runs are ended by closing the window, from the plot and from the help
# screen. Every run must end with status 0.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/viewer_lib.sh"
curview=$1 render=$2 tool=$3 data=$4 bound=$5
window_test_begin "$6"
title=$(viewer_title "$(basename "$data")")

# Starts curview on the data file and waits for its window; sets pid and window.
run_viewer() {
    start_viewer "$1" "$title" "$curview" "$data" && focus_window "$1"
}

# Checks that the window shows what curview-render writes after the words so far.
step=0
expect_screen() {
    local run=$1
    shift
    step=$((step + 1))
    expect_render_screen "$(printf '%s-%02d' "$run" "$step")" "$data" "$@"
}

# xdotool key names for the characters of a typed word.
key_names() {
    local word=$1 i c
    for ((i = 0; i < ${#word}; i++)); do
        c=${word:i:1}
        case $c in
        .) echo period ;;
        -) echo minus ;;
        *) echo "$c" ;;
        esac
    done
}

# Checks that the viewer wrote to standard output what curview-render writes for the same keys.
expect_output() {
    local run=$1
    shift
    "$render" "$data" "$@" -o "$work/$run-final.png" > "$work/$run-render-final.out"
    cmp -s "$work/$run.out" "$work/$run-render-final.out" ||
        fail "$run: standard output differs from curview-render's for: $*"
}

# Waits for the viewer to end and checks its status and standard error.
expect_quiet_end() {
    expect_end "$1" 10
    expect_quiet "$1"
}

# Run 1: keys one at a time, each compared with curview-render; ESC ends it.
if run_viewer keys; then
    words=()
    expect_screen keys
    press() {
        # press XDOTOOL_KEY RENDER_WORD: one key in the window, one word for curview-render
        xdotool key "$1"
        words+=("$2")
        expect_screen keys "${words[@]}"
    }
    press F8 F8
    press F7 F7
    for k in $(key_names "$bound"); do
        press "$k" "$(printf '%s' "$k" | sed 's/^period$/./; s/^minus$/-/')"
    done
    press Return Enter
    press Up Up
    press Down Down
    press Down Down
    press F10 F10
    press Left Left
    press Right Right
    press F10 F10
    press F10 F10
    press F10 F10
    press Left Left
    press KP_Up Up
    press Right Right
    press Down Down
    press 7 7
    press F10 F10
    press 7 7
    press BackSpace Backspace
    press H H
    press x x
    press Escape Esc
    xdotool key Escape
    expect_quiet_end keys
    expect_output keys "${words[@]}" Esc
fi

# Run 2: keys typed faster than the screen is drawn are all carried out, in order.
step=0
if run_viewer burst; then
    xdotool key --delay 0 F8 F7 F10 F10 F10 Right 1 period 5 Return F10 Left H x Escape F7 F10 Up
    expect_screen burst F8 F7 F10 F10 F10 Right 1 . 5 Enter F10 Left H x Esc F7 F10 Up
    xdotool key Escape
    expect_quiet_end burst
    expect_output burst F8 F7 F10 F10 F10 Right 1 . 5 Enter F10 Left H x Esc F7 F10 Up Esc
fi

# Run 3: the window closed from the plot.
step=0
if run_viewer close-plot; then
    expect_screen close-plot
    xdotool key F8
    expect_screen close-plot F8
    "$tool" close "$window" || fail "close-plot: cannot close the window"
    expect_quiet_end close-plot
fi

# Run 4: the window closed from the help screen.
step=0
if run_viewer close-help; then
    xdotool key h
    expect_screen close-help h
    "$tool" close "$window" || fail "close-help: cannot close the window"
    expect_quiet_end close-help
    expect_output close-help h
fi

window_test_end "viewer window test"
