#!/bin/bash
# The viewer's window under Xvfb at scale 1: the time from a pointer event to
# the new frame, for a wheel notch in (from the full scale on) and then for a
# step of a left drag (in the view the notches left), each a view not shown
# before, on the native worst case (six series of 16000 points,
# examples/make_worst_case.sh) and on a table of six series of BIG_ROWS rows
# (default 10 million, X increasing), through the path the viewer picks.
#   bench/window_pointer.sh [BUILD_DIRECTORY [EVENTS]]
# Needs a build with the window and the benchmarks (frame_time), Xvfb and
# xdotool; the table is written to a scratch directory (about 600 MB).
set -u
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build} events=${2:-41} bigRows=${BIG_ROWS:-10000000}
curview=$build/curview timer=${FRAME_TIMER:-$build/bench/frame_time}
for program in "$curview" "$timer"; do
    [ -x "$program" ] || { echo "missing $program: build with the window and the benchmarks"; exit 2; }
done

# The median and quartiles of one kind of event from frame_time.
figures() {
    sed -n "s/^$1 median \([0-9.]*\) ms.*quartiles \([0-9.]*\) and \([0-9.]*\) ms.*/\1 (\2-\3)/p"
}

# Starts the viewer on FILE, waits for its window titled TITLE and times both kinds of event.
#   measure LABEL TITLE FILE [OPTION...]
measure() {
    local label=$1 title=$2 file=$3
    shift 3
    "$curview" "$@" "$file" > /dev/null 2>&1 &
    local pid=$!
    local window
    window=$(timeout 120 xdotool search --sync --onlyvisible --name "$title" | head -n 1)
    timeout 10 xdotool windowfocus --sync "$window"
    sleep 1
    local wheel drag
    wheel=$("$timer" pointer "$window" wheel "$events" | figures wheel)
    drag=$("$timer" pointer "$window" drag "$events" | figures drag)
    kill "$pid"
    wait "$pid" 2> /dev/null
    printf '%-26s wheel notch %-20s drag step %-20s (ms, medians and quartiles)\n' "$label" "$wheel" "$drag"
}

run_all() {
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    sh "$root/examples/make_worst_case.sh" "$work/worst.dat"
    awk -v rows="$bigRows" 'BEGIN {
      print "x,a,b,c,d,e,f"
      for (i = 0; i < rows; i++)
        printf "%.3f,%d,%d,%d,%d,%d,%d\n", i * 0.001, i % 1000, (i * 7) % 1013, i % 97 * 10, (i / 1000) % 500, \
               (i % 2000 < 1000 ? i % 1000 : 2000 - i % 2000), (i * 13) % 1999
    }' > "$work/big.csv"
    echo "Xvfb $DISPLAY, 1024x768x24; $events events of each kind; load average $(cut -d ' ' -f 1-3 /proc/loadavg)"
    measure "native worst case" '^curview - worst\.dat$' "$work/worst.dat"
    measure "6 x $bigRows rows" '^curview - big\.csv$' "$work/big.csv"
    echo "load average $(cut -d ' ' -f 1-3 /proc/loadavg)"
}

if [ "${CURVIEW_POINTER_INSIDE:-}" = 1 ]; then
    run_all
else
    CURVIEW_POINTER_INSIDE=1 exec "$root/tests/window/with_xvfb.sh" 1024x768x24 "$0" "$@"
fi
