#!/bin/bash
# The viewer's window under Xvfb on the native worst case (six series of 16000
# points, examples/make_worst_case.sh), at scale 1: the first frame after the
# start, and the time from a key press to the new frame for F8 and F7, for
# each of SDL's renderers asked for by name and for the path the viewer picks
# (without a GPU: the window's own image, no renderer). The load average is
# printed before and after.
#   bench/window_frames.sh [BUILD_DIRECTORY [STARTS [PRESSES]]]
# FRAME_TIMER names another frame_time than the build's (to time an older
# viewer with the same timer). Needs a build with the window and the
# benchmarks (frame_time), Xvfb and xdotool.
set -u
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/bench/timing_lib.sh"
build=${1:-$root/build} starts=${2:-15} presses=${3:-41}
curview=$build/curview render=$build/curview-render timer=${FRAME_TIMER:-$build/bench/frame_time}
for program in "$curview" "$render" "$timer"; do
    [ -x "$program" ] || { echo "missing $program: build with the window and the benchmarks"; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sh "$root/examples/make_worst_case.sh" "$work/worst.dat"
"$render" "$work/worst.dat" -o "$work/first.png" > /dev/null

# The median of a key's times from frame_time, with the quartiles where it gives them.
key_figures() {
    sed -n -e "s/^$1 median \([0-9.]*\) ms.*quartiles \([0-9.]*\) and \([0-9.]*\) ms.*/\1 (\2-\3)/p" \
        -e "t" -e "s/^$1 median \([0-9.]*\) ms.*/\1/p"
}

measure() {
    local label=$1
    local firsts=()
    for ((i = 0; i < starts; i++)); do
        firsts+=("$("$timer" first "$work/first.png" "curview - worst.dat" "$curview" "$work/worst.dat" |
            sed -n 's/^first frame \([0-9.]*\) ms$/\1/p')")
    done
    local first
    first=$(printf '%s\n' "${firsts[@]}" | median_of_lines)
    "$curview" "$work/worst.dat" > /dev/null 2>&1 &
    local pid=$!
    local window
    window=$(timeout 10 xdotool search --sync --onlyvisible --name '^curview - worst\.dat$' | head -n 1)
    timeout 10 xdotool windowfocus --sync "$window"
    local f8 f7
    f8=$("$timer" keys "$window" F8 "$presses" | key_figures F8)
    f7=$("$timer" keys "$window" F7 "$presses" | key_figures F7)
    kill "$pid"
    wait "$pid" 2> /dev/null
    printf '%-18s first frame %6s ms   F8 %-20s F7 %-20s (ms, medians and quartiles)\n' "$label" "$first" "$f8" "$f7"
}

run_all() {
    echo "Xvfb $DISPLAY, 1024x768x24; $starts starts, $presses presses a key; load average $(cut -d ' ' -f 1-3 /proc/loadavg)"
    SDL_RENDER_DRIVER=software measure "software renderer"
    SDL_RENDER_DRIVER=opengl measure "opengl renderer"
    unset SDL_RENDER_DRIVER
    measure "as chosen"
    echo "load average $(cut -d ' ' -f 1-3 /proc/loadavg)"
}

if [ "${CURVIEW_FRAMES_INSIDE:-}" = 1 ]; then
    run_all
else
    CURVIEW_FRAMES_INSIDE=1 exec "$root/tests/window/with_xvfb.sh" 1024x768x24 "$0" "$@"
fi
