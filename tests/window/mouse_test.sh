#!/bin/bash
# The real viewer's mouse under Xvfb, against curview-render's mouse words:
# the pointer moved, pressed, dragged and its wheel turned by XTEST (xdotool)
# at window positions that stand for screen pixels through the window's scale
# and black bars; after each action the window must show what curview-render
# writes for the same words. Run under an X server of its own (with_xvfb.sh).
#   mouse_test.sh CURVIEW CURVIEW_RENDER WINDOW_TOOL DATAFILE WORK_DIRECTORY FACTOR [WIDTHxHEIGHT]
# FACTOR is the window's scale; WIDTHxHEIGHT, when given, resizes the window first, so that the
# screen stands between bars.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/viewer_lib.sh"
curview=$1 render=$2 tool=$3 data=$4
window_test_begin "$5"
factor=$6 size=${7:-}
title=$(viewer_title "$(basename "$data")")

# The screen's place in the window: its scale and the bars' widths, left and top.
scale=$factor bar_x=0 bar_y=0
if [ -n "$size" ]; then
    width=${size%x*} height=${size#*x}
    # As the window places it: as wide as the window with bars above and below, or as high.
    if ((width * 480 <= height * 640)); then
        bar_y=$(((height - width * 480 / 640) / 2))
    else
        bar_x=$(((width - height * 640 / 480) / 2))
    fi
fi

# Moves the pointer to the middle of screen pixel X,Y in the window.
point_at() {
    xdotool mousemove --window "$window" $((bar_x + $1 * scale + scale / 2)) $((bar_y + $2 * scale + scale / 2))
}

words=()
step=0
# Checks that the window shows what curview-render writes for the words so far.
expect_words() {
    step=$((step + 1))
    expect_render_screen "$(printf 'mouse-%02d' "$step")" "$data" "${words[@]}"
}

if start_viewer mouse "$title" "$curview" "$data" && focus_window mouse; then
    if [ -n "$size" ]; then
        xdotool windowsize --sync "$window" "${size%x*}" "${size#*x}"
    fi
    # The pointer over the plot alone changes nothing.
    point_at 100 100
    point_at 400 300
    expect_words
    # Two notches of the wheel in, one out.
    point_at 300 200
    xdotool click 4
    xdotool click 4
    words+=(Wheel@300,200:2)
    expect_words
    xdotool click 5
    words+=(Wheel@300,200:-1)
    expect_words
    # A left drag over several motions.
    point_at 300 200
    xdotool mousedown 1
    point_at 320 215
    point_at 280 190
    point_at 350 230
    xdotool mouseup 1
    words+=(Drag@300,200:350,230)
    expect_words
    # A box with the right button.
    point_at 200 120
    xdotool mousedown 3
    point_at 300 200
    point_at 420 300
    xdotool mouseup 3
    words+=(RightDrag@200,120:420,300)
    expect_words
    # Back one step, then the cursor, which the pointer moves.
    xdotool key u
    words+=(u)
    expect_words
    xdotool key c
    words+=(c)
    expect_words
    point_at 250 200
    words+=(Move@250,200)
    expect_words
    # Shift and the wheel: X only.
    xdotool keydown shift
    sleep 0.2
    xdotool click 4
    sleep 0.2
    xdotool keyup shift
    words+=(Shift+Wheel@250,200:1)
    expect_words
    # Shift held for a notch and let go again before the viewer reads any of it: still X only.
    kill -STOP "$pid"
    xdotool keydown shift
    xdotool click 4
    xdotool keyup shift
    kill -CONT "$pid"
    words+=(Shift+Wheel@250,200:1)
    expect_words
    # A double click is full scale.
    point_at 300 200
    words+=(Move@300,200)
    xdotool click --repeat 2 --delay 80 1
    words+=(DoubleClick@300,200)
    expect_words
    xdotool key Escape
    expect_end mouse 10
    expect_quiet mouse
fi

window_test_end "mouse window test at factor $factor${size:+ in $size}"
