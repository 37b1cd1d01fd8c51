#!/usr/bin/env bash
# Whole-process timing of curview-render against gnuplot's png terminal, which
# draws every point. First the largest native file (six series of 16000
# points, examples/make_worst_case.sh), curview-render without keys against
# gnuplot's lines and curview-render F7 F8 (lines, symbols and the grid)
# against gnuplot's linespoints with the grid, interleaved in rounds. Then a
# table of 10 million rows (X increasing, six series) as CSV, gnuplot drawing
# every row with lines, a few runs one after the other, and curview-render
# on the same table (BIG_RENDER_OPTIONS before its name, BIG_RENDER_KEYS after).
# Usage: bench/render_vs_gnuplot.sh [BUILD_DIR]   (default: build)
#   ROUNDS (default 5), RUNS (default 5) for the native file; BIG_ROWS (default 10000000)
#   and BIG_RUNS (default 3) for the table; BIG_ROWS=0 leaves the table out.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/bench/timing_lib.sh"
take_build_and_rounds render_vs_gnuplot 5 5 "${1:-}"
bigRows="${BIG_ROWS:-10000000}"
bigRuns="${BIG_RUNS:-3}"
for tool in gnuplot hyperfine jq; do
  command -v "$tool" >/dev/null || { echo "render_vs_gnuplot: needs $tool (apt-get install gnuplot-nox hyperfine jq)" >&2; exit 1; }
done

enter_work_with_worst_case

# gnuplot scripts: the png terminal at 640x480, every point of the six series.
# The native file's X is generated from the step 0.01: the row number times the step.
cat > worst-lines.gp <<'EOF'
set terminal png size 640,480
set output 'g1.png'
set datafile separator ','
plot for [i=1:6] 'worst.dat' skip 5 using ($0*0.01):i with lines notitle
EOF
cat > worst-points.gp <<'EOF'
set terminal png size 640,480
set output 'g2.png'
set datafile separator ','
set grid
plot for [i=1:6] 'worst.dat' skip 5 using ($0*0.01):i with linespoints pointtype i notitle
EOF

names=(render gnuplot-lines render-F7-F8 gnuplot-linespoints)
commands=("$render worst.dat -o a.png"
          "gnuplot worst-lines.gp"
          "$render worst.dat F7 F8 -o b.png"
          "gnuplot worst-points.gp")
run_each_once render_vs_gnuplot

: > samples.txt
time_interleaved "$rounds" "$runs" 1

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'); $(gnuplot --version)"
echo "native:  six series of 16000 points, hyperfine, $rounds rounds of $runs runs each"
printf '%-20s %12s %12s\n' program "wall ms" "cpu ms"
for name in "${names[@]}"; do
  printf '%-20s %12.2f %12.2f\n' "$name" "$(median "$name" 2)" "$(median "$name" 3)"
done
ratio() { awk -v a="$(median "$1" 2)" -v b="$(median "$2" 2)" 'BEGIN { printf "%.1f", a / b }'; }
echo "gnuplot lines / curview-render:             $(ratio gnuplot-lines render)x"
echo "gnuplot linespoints / curview-render F7 F8: $(ratio gnuplot-linespoints render-F7-F8)x"

[[ "$bigRows" -gt 0 ]] || exit 0
# A table of bigRows rows: X increasing with a step of 0.001, six series of the worst case's shapes.
awk -v rows="$bigRows" 'BEGIN {
  print "x,sine,cosine,damped,ramp,square,noise"
  seed = 1
  for (i = 0; i < rows; i++) {
    t = i * 0.001
    seed = (seed * 75 + 74) % 65537
    square = (int(t / 500) % 2 == 0) ? 1 : -1
    printf "%.3f,%.6f,%.6f,%.6f,%.4f,%d,%.6f\n", t, 10 * sin(t / 10), 8 * cos(t * 0.07), 50 * exp(-t / 4000) * sin(t * 0.3), t * 0.0025 - 20, square * 12, (seed / 65537 - 0.5) * 4
  }
}' > big.csv
cat > big-lines.gp <<'EOF'
set terminal png size 640,480
set output 'g3.png'
set datafile separator ','
plot for [i=2:7] 'big.csv' skip 1 using 1:i with lines notitle
EOF
bigNames=(gnuplot-big-lines)
bigCommands=("gnuplot big-lines.gp")
# curview-render reads the table as a table by its name (.csv); BIG_RENDER_OPTIONS gives words to put
# before the file name (keys go after it, for example BIG_RENDER_KEYS='F7 F8').
bigNames+=(render-big)
bigCommands+=("$render ${BIG_RENDER_OPTIONS:-} big.csv ${BIG_RENDER_KEYS:-} -o c.png")
$render ${BIG_RENDER_OPTIONS:-} big.csv ${BIG_RENDER_KEYS:-} -o c.png || { echo "render_vs_gnuplot: curview-render refused the table" >&2; exit 1; }
arguments=()
for ((i = 0; i < ${#bigNames[@]}; i++)); do
  arguments+=(-n "${bigNames[i]}" "${bigCommands[i]}")
done
hyperfine -N -w 0 -r "$bigRuns" --export-json big.json "${arguments[@]}" >/dev/null 2>&1
echo "table:   table of $bigRows rows ($(wc -c < big.csv) bytes), $bigRuns runs each"
jq -r '.results[] | "\(.command) median \(.median * 1000 | floor) ms, cpu \((.user + .system) * 1000 | floor) ms"' big.json
jq -r '(.results | map({(.command): .median}) | add) as $m
       | "gnuplot / curview-render on the table: \($m["gnuplot-big-lines"] / $m["render-big"] * 10 | round / 10)x"' big.json
