#!/bin/bash
# The viewer's window under Xvfb on the native worst case (six series of 16000
# points, examples/make_worst_case.sh), at scale 1: the first frame after the
# start, and the time from a key press to the new frame for F8 and F7, for
# each of SDL's renderers asked for by name and for the path the viewer picks
# (without a GPU: the window's own image, no renderer).
#   bench/window_frames.sh [BUILD_DIRECTORY [STARTS [PRESSES]]]
# ROUNDS (default 1) repeats the measurements in turn, so that a change in the
# machine's load falls on all of them alike; each round's medians are printed,
# then the median of them over the rounds. OTHER_BUILD names a second build
# directory whose viewer is measured in the same rounds, as it chooses, with
# this build's timer and expected picture (an older tree against this one).
# FRAME_TIMER names another frame_time than the build's. The load average is
# printed before and after. Needs a build with the window and the benchmarks
# (frame_time), Xvfb and xdotool.
set -u
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/bench/timing_lib.sh"
build=${1:-$root/build} starts=${2:-15} presses=${3:-41}
curview=$build/curview render=$build/curview-render timer=${FRAME_TIMER:-$build/bench/frame_time}
for program in "$curview" "$render" "$timer" ${OTHER_BUILD:+"$OTHER_BUILD/curview"}; do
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

# Measures one viewer: the median first frame of STARTS starts, then F8 and F7 pressed PRESSES
# times each; one line of figures, and "LABEL<tab>FIRST<tab>F8<tab>F7" appended to the summary.
#   measure LABEL CURVIEW
measure() {
    local label=$1 viewer=$2
    local firsts=()
    for ((i = 0; i < starts; i++)); do
        firsts+=("$("$timer" first "$work/first.png" "curview - worst.dat" "$viewer" "$work/worst.dat" |
            sed -n 's/^first frame \([0-9.]*\) ms$/\1/p')")
    done
    local first
    first=$(printf '%s\n' "${firsts[@]}" | median_of_lines)
    "$viewer" "$work/worst.dat" > /dev/null 2>&1 &
    local pid=$!
    local window
    window=$(timeout 10 xdotool search --sync --onlyvisible --name '^curview - worst\.dat$' | head -n 1)
    timeout 10 xdotool windowfocus --sync "$window"
    local f8 f7
    f8=$("$timer" keys "$window" F8 "$presses" | key_figures F8)
    f7=$("$timer" keys "$window" F7 "$presses" | key_figures F7)
    kill "$pid"
    wait "$pid" 2> /dev/null
    printf '%-22s first frame %6s ms   F8 %-20s F7 %-20s (ms, medians and quartiles)\n' "$label" "$first" "$f8" "$f7"
    printf '%s\t%s\t%s\t%s\n' "$label" "$first" "${f8%% *}" "${f7%% *}" >> "$work/summary"
}

# One measurement of each viewer and renderer, the first one turning from round to round.
#   measure_round ROUND
measure_round() {
    local labels=("software renderer" "opengl renderer" "as chosen") k i
    [ -n "${OTHER_BUILD:-}" ] && labels+=("other build, as chosen")
    for ((k = 0; k < ${#labels[@]}; k++)); do
        i=$(((k + $1) % ${#labels[@]}))
        case ${labels[i]} in
        "software renderer") SDL_RENDER_DRIVER=software measure "${labels[i]}" "$curview" ;;
        "opengl renderer") SDL_RENDER_DRIVER=opengl measure "${labels[i]}" "$curview" ;;
        "as chosen") measure "${labels[i]}" "$curview" ;;
        *) measure "${labels[i]}" "$OTHER_BUILD/curview" ;;
        esac
    done
}

run_all() {
    local rounds=${ROUNDS:-1} round label column
    echo "Xvfb $DISPLAY, 1024x768x24; $starts starts, $presses presses a key, $rounds rounds;" \
        "load average $(cut -d ' ' -f 1-3 /proc/loadavg)"
    for ((round = 0; round < rounds; round++)); do
        [ "$rounds" -gt 1 ] && echo "round $((round + 1))"
        measure_round "$round"
    done
    if [ "$rounds" -gt 1 ]; then
        echo "medians over the rounds"
        cut -f 1 "$work/summary" | sort -u | while IFS= read -r label; do
            local figures=()
            for column in 2 3 4; do
                figures+=("$(awk -F '\t' -v l="$label" -v c="$column" '$1 == l { print $c }' "$work/summary" |
                    median_of_lines)")
            done
            printf '%-22s first frame %6s ms   F8 %6s ms   F7 %6s ms\n' "$label" "${figures[@]}"
        done
    fi
    echo "load average $(cut -d ' ' -f 1-3 /proc/loadavg)"
}

if [ "${CURVIEW_FRAMES_INSIDE:-}" = 1 ]; then
    run_all
else
    CURVIEW_FRAMES_INSIDE=1 exec "$root/tests/window/with_xvfb.sh" 1024x768x24 "$0" "$@"
fi
