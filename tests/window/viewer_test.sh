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
curview=$1 render=$2 tool=$3 data=$4 bound=$5 work=$6
rm -rf "$work" && mkdir -p "$work" || exit 1
failures=0
title="^curview - $(basename "$data" | sed 's/[][\.*^$]/\\&/g')\$"

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Starts curview on the data file and waits for its window; sets pid and window.
start_viewer() {
    "$curview" "$data" > "$work/$1.out" 2> "$work/$1.err" &
    pid=$!
    window=$(timeout 10 xdotool search --sync --name "$title" | head -n 1)
    if [ -z "$window" ]; then
        fail "$1: no window titled like '$title'"
        kill "$pid" 2> /dev/null
        return 1
    fi
    timeout 10 xdotool windowfocus --sync "$window" || fail "$1: the window does not take the keyboard focus"
}

# Checks that the window shows what curview-render writes after the words so far.
step=0
expect_screen() {
    local run=$1
    shift
    step=$((step + 1))
    local name
    name=$(printf '%s-%02d' "$run" "$step")
    if ! "$render" "$data" "$@" -o "$work/$name-expected.png" > "$work/$name-render.out"; then
        fail "$name: curview-render $* failed"
        return
    fi
    "$tool" compare "$window" "$work/$name-expected.png" 10 "$work/$name-captured.png" ||
        fail "$name: the window differs from curview-render after: $*"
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

# Waits for the viewer to end and checks its status.
expect_end() {
    timeout 10 tail --pid="$pid" -f /dev/null
    if kill -0 "$pid" 2> /dev/null; then
        fail "$1: curview still running"
        kill "$pid"
    fi
    wait "$pid"
    local status=$?
    [ "$status" -eq 0 ] || fail "$1: curview ended with status $status"
    if [ -s "$work/$1.err" ]; then
        fail "$1: curview wrote to standard error:"
        cat "$work/$1.err"
    fi
}

# Run 1: keys one at a time, each compared with curview-render; ESC ends it.
if start_viewer keys; then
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
    expect_end keys
    expect_output keys "${words[@]}" Esc
fi

# Run 2: keys typed faster than the screen is drawn are all carried out, in order.
step=0
if start_viewer burst; then
    xdotool key --delay 0 F8 F7 F10 F10 F10 Right 1 period 5 Return F10 Left H x Escape F7 F10 Up
    expect_screen burst F8 F7 F10 F10 F10 Right 1 . 5 Enter F10 Left H x Esc F7 F10 Up
    xdotool key Escape
    expect_end burst
    expect_output burst F8 F7 F10 F10 F10 Right 1 . 5 Enter F10 Left H x Esc F7 F10 Up Esc
fi

# Run 3: the window closed from the plot.
step=0
if start_viewer close-plot; then
    expect_screen close-plot
    xdotool key F8
    expect_screen close-plot F8
    "$tool" close "$window" || fail "close-plot: cannot close the window"
    expect_end close-plot
fi

# Run 4: the window closed from the help screen.
step=0
if start_viewer close-help; then
    xdotool key h
    expect_screen close-help h
    "$tool" close "$window" || fail "close-help: cannot close the window"
    expect_end close-help
    expect_output close-help h
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures failures; files in $work"
    exit 1
fi
echo "viewer window test passed"
