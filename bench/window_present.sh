#!/bin/bash
# What showing one frame costs the viewer's window under Xvfb (bench/window/present_time):
# a frame that differs from the last over most of the screen, as the grid key's do, shown
# by each path the window has: its own image (the viewer's choice without a GPU), SDL's
# software renderer and its GL renderer (asked for by name). At scale 1 (a 1024x768 screen)
# and 2 (1400x1100); ROUNDS rounds (default 3) in turn, each path's median per round, then
# the median over the rounds and the load average.
#   bench/window_present.sh [BUILD_DIRECTORY [FRAMES]]
# Needs a build with the window and the benchmarks, and Xvfb.
set -u
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/bench/timing_lib.sh"
build=${1:-$root/build} frames=${2:-301} rounds=${ROUNDS:-3}
timer=$build/bench/present_time
[ -x "$timer" ] || { echo "missing $timer: build with the window and the benchmarks"; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "$frames frames a run, $rounds rounds; load average $(cut -d ' ' -f 1-3 /proc/loadavg)"
paths=("window image" "software renderer" "opengl renderer")
drivers=("" software opengl)
for screen in 1024x768x24 1400x1100x24; do
    for ((round = 0; round < rounds; round++)); do
        for ((k = 0; k < ${#paths[@]}; k++)); do
            i=$(((k + round) % ${#paths[@]}))
            figure=$(SDL_RENDER_DRIVER=${drivers[i]} "$root/tests/window/with_xvfb.sh" "$screen" "$timer" "$frames" |
                sed -n 's/^present median \([0-9.]*\) ms.*/\1/p')
            printf '%s\t%s\t%s\n' "$screen" "${paths[i]}" "${figure:-failed}" | tee -a "$work/figures"
        done
    done
done
echo "medians over the rounds (ms)"
for screen in 1024x768x24 1400x1100x24; do
    for path in "${paths[@]}"; do
        printf '%-13s %-18s %s\n' "$screen" "$path" \
            "$(awk -F '\t' -v s="$screen" -v p="$path" '$1 == s && $2 == p { print $3 }' "$work/figures" | median_of_lines)"
    done
done
echo "load average $(cut -d ' ' -f 1-3 /proc/loadavg)"
