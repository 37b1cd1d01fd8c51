#!/bin/bash
# The window under a real X server: run under an X server of its own (with_xvfb.sh).
#   window_test.sh WINDOW_PROBE WINDOW_PROBE_HEADLESS WINDOW_TOOL WORK_DIRECTORY [SIZE [RESIZED]]
# SIZE is the window size the screen's scale factor gives on the X server's
# screen: 640x480 (the default) on a 1024x768 screen, 1280x960 on 1400x1100.
# RESIZED (default 800x480) is a size of another aspect the window is set to
# for a while: the screen must be repainted in it, letterboxed.
# Starts the window probe, sends keys with xdotool, checks the codes it reads,
# compares each screen it shows with the headless twin's PNG pixel for pixel,
# and ends it by closing the window as a window manager would.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/viewer_lib.sh"
probe=$1 headless=$2 tool=$3 expected_size=${5:-640x480} resized=${6:-800x480}
window_test_begin "$4"

# Waits until the probe's output holds the line, at most 10 s.
wait_for_line() {
    for _ in $(seq 100); do
        grep -qx -- "$1" "$work/probe.out" && return 0
        sleep 0.1
    done
    fail "no line '$1' from the probe"
    return 1
}

# Compares the window with a PNG of the headless twin, polling for at most 10 s.
compare_window() {
    local capture="$work/captured-$1${2:+-$2}.png"
    expect_window "probe" "$work/expected/$1.png" "$capture" \
        "window does not show the $1 screen${2:+ ($2)} (capture in $capture)"
}

mkdir -p "$work/expected"
"$headless" "$work/expected" > "$work/headless.txt" || fail "headless twin failed"

start_viewer probe "$(viewer_title probe.dat)" "$probe" || exit 1
size=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
[ "$size" = "$expected_size" ] || fail "window is $size, not $expected_size"
focus_window probe

# Graphics: function keys, arrows of both kinds, Enter of both kinds, Backspace,
# characters from text input (xdotool turns Num Lock on for KP_8, so the keypad
# types a digit, once; é from a key of its own), ESC.
wait_for_line "checkpoint first"
compare_window first

# A resize repaints the screen, letterboxed when the aspect differs, and back.
xdotool windowsize --sync "$window" "${resized%x*}" "${resized#*x}"
size=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
[ "$size" = "$resized" ] || fail "window is $size after resizing, not $resized"
compare_window first "$resized"
# A size of no whole factor stretches the screen between bars at the sides; back at a whole
# factor the screen is exact again.
xdotool windowsize --sync "$window" 700 500
size=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
[ "$size" = 700x500 ] || fail "window is $size after resizing, not 700x500"
compare_window first 700x500
xdotool windowsize --sync "$window" "${expected_size%x*}" "${expected_size#*x}"
compare_window first "$expected_size"
xdotool key F1 F10 Left KP_Left Up KP_Up Right KP_Right Down KP_Down \
    Return KP_Enter BackSpace a H KP_8
# é is pressed on a key the keymap keeps for it (window_tool press): xdotool would put it on a
# spare key for the one press and take it off again, before the probe may have read the press.
"$tool" press eacute || fail "cannot press eacute"
xdotool key Escape
wait_for_line "keys first: 0 59 0 68 0 75 0 75 0 72 0 72 0 77 0 77 0 80 0 80 13 13 8 97 72 56 130 27"

# Text mode in the same window.
wait_for_line "checkpoint text"
compare_window text
xdotool key x F2 Escape
wait_for_line "keys text: 120 0 60 27"

# Graphics again: the same window, not a new one; closing it reads as ESC from then on.
wait_for_line "checkpoint second"
again=$(xdotool search --name "$(viewer_title probe.dat)" | head -n 1)
[ "$again" = "$window" ] || fail "graphics came back in another window ($again, was $window)"
compare_window second
xdotool key F7
"$tool" close "$window" || fail "cannot close the window"
wait_for_line "keys second: 0 65 27"
wait_for_line "after: 27 27 27"

wait_gone 10 || {
    fail "probe still running after the window was closed"
    kill "$pid"
}
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "probe ended with status $status"
grep -qx done "$work/probe.out" || fail "probe did not end normally"
if [ -s "$work/probe.err" ]; then
    fail "probe wrote to standard error:"
    cat "$work/probe.err"
fi

if [ "$failures" -ne 0 ]; then
    echo "--- probe output"
    cat "$work/probe.out"
    exit 1
fi
echo "window test passed"
