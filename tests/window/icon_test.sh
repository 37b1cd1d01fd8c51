#!/bin/bash
# The viewer's window carries the program's icon: its _NET_WM_ICON holds the
# one picture of the 64 px icon the build rendered, pixel for pixel with its
# alpha; and the window still closes on ESC with status 0, saying nothing on
# standard error. Run under an X server of its own (with_xvfb.sh).
#   icon_test.sh CURVIEW WINDOW_TOOL DATAFILE ICON.png WORK_DIRECTORY
set -u
source "$(dirname "${BASH_SOURCE[0]}")/viewer_lib.sh"
curview=$1 tool=$2 data=$3 icon=$4
window_test_begin "$5"
title=$(viewer_title "$(basename "$data")")

if start_viewer icon "$title" "$curview" "$data"; then
    "$tool" icon "$window" "$icon" || fail "icon: the window's icon is not $icon"
    focus_window icon
    xdotool key Escape
    expect_end icon 10
    expect_quiet icon
fi
window_test_end "icon test"
