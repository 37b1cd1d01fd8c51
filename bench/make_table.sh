#!/usr/bin/env bash
# Writes a seeded CSV table for the benchmarks: a header, then ROWS rows of an
# increasing X (step 0.001) and COLUMNS - 1 series (a sine, a cosine, a ramp,
# and pseudo-random noise from a fixed seed), the same bytes on every run.
# Usage: bench/make_table.sh ROWS COLUMNS OUT.csv
set -euo pipefail
[[ $# -eq 3 ]] || { echo "usage: bench/make_table.sh ROWS COLUMNS OUT.csv" >&2; exit 2; }
rows=$1 columns=$2 out=$3
awk -v rows="$rows" -v cols="$columns" 'BEGIN {
  printf "x"
  for (c = 1; c < cols; c++) printf ",s%d", c
  printf "\n"
  seed = 1
  for (i = 0; i < rows; i++) {
    t = i * 0.001
    seed = (seed * 75 + 74) % 65537
    line = sprintf("%.3f", t)
    for (c = 1; c < cols; c++) {
      if (c == 1) v = 10 * sin(t / 10)
      else if (c == 2) v = 8 * cos(t * 0.07)
      else if (c == 3) v = t * 0.0025 - 20
      else v = (seed / 65537 - 0.5) * 4 * c
      line = line sprintf(",%.6f", v)
    }
    print line
  }
}' > "$out.part"
mv "$out.part" "$out"
