#!/bin/bash
# The viewer's window under Xvfb on the native worst case (six series of 16000
# points, examples/make_worst_case.sh), at scale 1: the first frame after the
# start, and the time from a key press to the new frame for F8 and F7, for
# each of SDL's renderers asked for by name and for the one the viewer picks.
#   bench/window_frames.sh [BUILD_DIRECTORY [STARTS [PRESSES]]]
# Needs a build with the window and the benchmarks (frame_time), Xvfb and xdotool.
set -u
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/bench/timing_lib.sh"
build=${1:-$root/build} starts=${2:-15} presses=${3:-41}
curview=$build/curview render=$build/curview-render timer=$build/bench/frame_time
for program in "$curview" "$render" "$timer"; do
    [ -x "$program" ] || { echo "missing $program: build with the window and the benchmarks"; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sh "$root/examples/make_worst_case.sh" "$work/worst.dat"
"$render" "$work/worst.dat" -o "$work/first.png" > /dev/null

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
    f8=$("$timer" keys "$window" F8 "$presses" | sed -n 's/^F8 median \([0-9.]*\) ms.*/\1/p')
    f7=$("$timer" keys "$window" F7 "$presses" | sed -n 's/^F7 median \([0-9.]*\) ms.*/\1/p')
    kill "$pid"
    wait "$pid" 2> /dev/null
    printf '%-22s first frame %6s ms   F8 %6s ms   F7 %6s ms   (medians)\n' "$label" "$first" "$f8" "$f7"
}

run_all() {
    echo "Xvfb $DISPLAY, 1024x768x24; $starts starts, $presses presses a key"
    SDL_RENDER_DRIVER=software measure "software renderer"
    SDL_RENDER_DRIVER=opengl measure "opengl renderer"
    unset SDL_RENDER_DRIVER
    measure "as chosen"
}

if [ "${CURVIEW_FRAMES_INSIDE:-}" = 1 ]; then
    run_all
else
    CURVIEW_FRAMES_INSIDE=1 exec "$root/tests/window/with_xvfb.sh" 1024x768x24 "$0" "$@"
fi
