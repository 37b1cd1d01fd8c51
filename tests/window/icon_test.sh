#!/bin/bash
# The viewer's window carries the program's icon: its _NET_WM_ICON holds the
# one picture of the 64 px icon the build rendered, pixel for pixel with its
# alpha; and the window still closes on ESC with status 0.
# Run under an X server of its own (with_xvfb.sh).
#   icon_test.sh CURVIEW WINDOW_TOOL DATAFILE ICON.png WORK_DIRECTORY
set -u
curview=$1 tool=$2 data=$3 icon=$4 work=$5
rm -rf "$work" && mkdir -p "$work" || exit 1
title="^curview - $(basename "$data" | sed 's/[][\.*^$]/\\&/g')\$"

"$curview" "$data" > "$work/out.txt" 2> "$work/err.txt" &
pid=$!
window=$(timeout 10 xdotool search --sync --name "$title" | head -n 1)
if [ -z "$window" ]; then
    echo "FAIL: no window named like $title"
    kill "$pid" 2> /dev/null
    wait "$pid"
    exit 1
fi
failures=0
"$tool" icon "$window" "$icon" || { echo "FAIL: the window's icon is not $icon"; failures=$((failures + 1)); }
timeout 10 xdotool windowfocus --sync "$window" && xdotool key Escape
timeout 10 tail --pid="$pid" -f /dev/null
if kill -0 "$pid" 2> /dev/null; then
    echo "FAIL: curview still running after ESC"
    kill -9 "$pid"
    failures=$((failures + 1))
fi
wait "$pid"
status=$?
[ "$status" -eq 0 ] || { echo "FAIL: curview ended with status $status"; failures=$((failures + 1)); }
if [ "$failures" -ne 0 ]; then
    echo "$failures failures; files in $work"
    exit 1
fi
echo "icon test passed"
