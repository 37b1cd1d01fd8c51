#!/usr/bin/env bash
# Whole-process timing of curview-render against its plain C++ limit
# (bench/render_limit.cpp) on the largest native file (six series of 16000
# points, examples/make_worst_case.sh). The programs run interleaved: in each
# round every command runs RUNS times after a warm-up, the order turning from
# round to round. Prints the median wall time and the median CPU time (user +
# system) of each and their ratios to the limit. Uses hyperfine when installed,
# else a loop timed by the shell and perf stat.
# Usage: bench/render_vs_limit.sh [BUILD_DIR]   (default: build)
#   ROUNDS (default 10) and RUNS (default 10) in the environment.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/bench/timing_lib.sh"
take_build_and_rounds render_vs_limit 10 10 "${1:-}"
limit="$build/bench/render_limit"
require_built render_vs_limit "$limit"
enter_work_with_worst_case

names=(render render-F7-F8 limit limit-symbols)
commands=("$render worst.dat -o a.png"
          "$render worst.dat F7 F8 -o b.png"
          "$limit worst.dat -o c.png"
          "$limit worst.dat --symbols -o d.png")
run_each_once render_vs_limit

# Each sample is one line "NAME WALL_MS CPU_MS" in samples.txt.
: > samples.txt
time_interleaved "$rounds" "$runs" 2

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo "timer:   $timer"
echo "file:    six series of 16000 points ($(wc -c < worst.dat) bytes), output PNGs synced"
limitWall=$(median limit 2)
limitCpu=$(median limit 3)
printf '%-14s %12s %12s %12s %12s\n' program "wall ms" "cpu ms" "wall/limit" "cpu/limit"
for name in "${names[@]}"; do
  wall=$(median "$name" 2)
  cpu=$(median "$name" 3)
  awk -v n="$name" -v w="$wall" -v c="$cpu" -v lw="$limitWall" -v lc="$limitCpu" \
    'BEGIN { printf "%-14s %12.2f %12.2f %11.2fx %11.2fx\n", n, w, c, w / lw, c / lc }'
done
