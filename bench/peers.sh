#!/usr/bin/env bash
# Whole-process reading of large tables: curview-render from the file to a
# PNG against the peers that are installed, interleaved on the same files in
# the page cache: R's data.table fread with all threads and with one,
# DuckDB's full load through its npm package @duckdb/node-api, Kst2's --png,
# gnuplot's png terminal, and `cat FILE > /dev/null` as the floor. Peers that
# are not installed are named and skipped. The tables are seeded
# (bench/make_table.sh): 1M and 10M rows of 7 columns, 50M and 100M of 4.
# Then curview-render on the 10M-row table on 1, 2, 4, 8 and all cores, and
# its memory: the largest RssAnon seen while it runs and its peak RSS; and,
# under an X server, the viewer's first frame with the curves on that table.
# DuckDB's package is installed beside this script, once: `npm install --prefix bench/peers` (its
# package.json pins the version; node_modules is not kept in the tree).
# Usage: bench/peers.sh [BUILD_DIR]   (default: build)
#   ROWS (default "1000000 10000000 50000000 100000000"): the tables, by rows;
#   ROUNDS (default 3): runs of each command, in turning order;
#   DATA (default a temporary directory): where the tables are kept (and made when missing);
#   KST_READS_CSV=1: Kst2 is timed (its ASCII source set to read commas, see below);
#   SLOW_ROWS (default 10000000): gnuplot and Kst2, which draw every row one by one, only up to this;
#   FIRST_FRAME_ONLY=1: only the first frame in the window (tests/window/with_xvfb.sh 1024x768x24 bench/peers.sh).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/bench/timing_lib.sh"
take_build_and_rounds peers 3 1 "${1:-}"
rowsList="${ROWS:-1000000 10000000 50000000 100000000}"
slowRows="${SLOW_ROWS:-10000000}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
data="${DATA:-$work}"
mkdir -p "$data"
cores=$(nproc)

# The seeded table of ROWS rows: 7 columns up to 10M rows, 4 beyond; made once.
#   table_of ROWS
table_of() {
  local rows=$1 columns=7
  [[ $rows -gt 10000000 ]] && columns=4
  local file="$data/table-$rows-$columns.csv"
  [[ -s $file ]] || "$root/bench/make_table.sh" "$rows" "$columns" "$file"
  echo "$file"
}

# Node finds the packages installed beside this script as well as its own.
export NODE_PATH="$root/bench/peers/node_modules${NODE_PATH:+:$NODE_PATH}"

# Which peers are here; the others are named once.
have_r=0 have_duckdb=0 have_kst=0 have_gnuplot=0
if command -v Rscript >/dev/null && Rscript -e 'library(data.table)' >/dev/null 2>&1; then have_r=1; fi
if command -v node >/dev/null && node -e "require.resolve('@duckdb/node-api')" >/dev/null 2>&1; then have_duckdb=1; fi
# Kst2 (2.0.8) reads commas only once its ASCII source is set to a custom delimiter (its data
# wizard keeps that in its settings); without it the plot comes out empty, so it is timed only when
# KST_READS_CSV=1 says it is set so.
command -v kst2 >/dev/null && [[ ${KST_READS_CSV:-} == 1 ]] && have_kst=1
command -v gnuplot >/dev/null && have_gnuplot=1
absent=()
[[ $have_r == 1 ]] || absent+=("R data.table (Rscript with library(data.table))")
[[ $have_duckdb == 1 ]] || absent+=("DuckDB (node with @duckdb/node-api)")
[[ $have_kst == 1 ]] || absent+=("Kst2 (kst2, with KST_READS_CSV=1 once its ASCII source reads commas)")
[[ $have_gnuplot == 1 ]] || absent+=("gnuplot")
for peer in "${absent[@]}"; do echo "peers: not installed, skipped: $peer"; done

# The commands of one table, in names and commands (each a bash command line).
#   commands_of FILE ROWS
commands_of() {
  local file=$1 rows=$2 columns
  columns=$(head -1 "$file" | tr ',' '\n' | wc -l)
  names=(curview-render cat)
  commands=("$render '$file' -o '$work/c.png'" "cat '$file' > /dev/null")
  if [[ $have_r == 1 ]]; then
    names+=(fread-all fread-one)
    commands+=("Rscript -e 'library(data.table); setDTthreads(0); d <- fread(\"$file\")'"
               "taskset -c 0 Rscript -e 'library(data.table); setDTthreads(1); d <- fread(\"$file\")'")
  fi
  names+=(curview-render-one)
  commands+=("taskset -c 0 $render '$file' -o '$work/c1.png'")
  if [[ $have_duckdb == 1 ]]; then
    names+=(duckdb)
    commands+=("node -e \"(async () => { const d = require('@duckdb/node-api'); const i = await d.DuckDBInstance.create(':memory:'); const c = await i.connect(); await c.run(\\\"CREATE TABLE t AS SELECT * FROM read_csv('$file')\\\"); })()\"")
  fi
  if [[ $have_kst == 1 && $rows -le $slowRows ]]; then
    names+=(kst2)
    commands+=("QT_QPA_PLATFORM=offscreen kst2 '$file' -x 1 $(for ((c = 2; c <= columns; c++)); do printf -- '-y %d ' "$c"; done) --png '$work/k.png'")
  fi
  if [[ $have_gnuplot == 1 && $rows -le $slowRows ]]; then
    printf "set terminal png size 640,480\nset output '%s'\nset datafile separator ','\nplot for [i=2:%d] '%s' skip 1 using 1:i with lines notitle\n" \
      "$work/g.png" "$columns" "$file" > "$work/g.gp"
    names+=(gnuplot)
    commands+=("gnuplot '$work/g.gp'")
  fi
}

# Runs every command ROUNDS times, the order turning from round to round; each run's wall time in ms
# goes to samples.txt as "ROUND NAME MS".
#   time_rounds
time_rounds() {
  local round k i start end
  : > "$work/samples.txt"
  for ((round = 0; round < rounds; round++)); do
    for ((k = 0; k < ${#names[@]}; k++)); do
      i=$(((k + round) % ${#names[@]}))
      start=$EPOCHREALTIME
      bash -c "${commands[i]}" > /dev/null 2>&1 || echo "peers: failed: ${commands[i]}" >&2
      end=$EPOCHREALTIME
      awk -v r="$round" -v n="${names[i]}" -v s="$start" -v e="$end" 'BEGIN { printf "%d %s %.1f\n", r, n, (e - s) * 1000 }' \
        >> "$work/samples.txt"
    done
  done
}

# Min, median and max of the numbers on standard input, one a line.
spread() {
  sort -g | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
                                      printf "%10.2f %10.2f %10.2f", v[1], m, v[NR] }'
}

# The times of NAME, and each round's time of TOP over the same round's time of BOTTOM.
#   report NAME TOP BOTTOM
report() {
  local times ratios
  times=$(awk -v n="$1" '$2 == n { print $3 }' "$work/samples.txt" | spread)
  ratios=$(awk -v n="$2" -v o="$3" '$2 == n { t[$1] = $3 } $2 == o { b[$1] = $3 }
                                    END { for (r in t) if (b[r] > 0) print t[r] / b[r] }' "$work/samples.txt" | spread)
  printf '%-20s %s   %s\n' "$1" "$times" "$ratios"
}

scaleRows=10000000
[[ " $rowsList " == *" 10000000 "* ]] || scaleRows=$(echo $rowsList | awk '{ print $1 }')
if [[ -z ${FIRST_FRAME_ONLY:-} ]]; then
echo "machine: $cores cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'); load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "each command $rounds times, interleaved; wall ms min, median, max; then its time / curview-render's in the same round"
for rows in $rowsList; do
  file=$(table_of "$rows")
  cat "$file" > /dev/null
  commands_of "$file" "$rows"
  echo
  echo "table: $rows rows, $(head -1 "$file" | tr ',' '\n' | wc -l) columns, $(stat -c %s "$file") bytes"
  printf '%-20s %10s %10s %10s   %10s %10s %10s\n' command min median max "min/cv" "median/cv" "max/cv"
  time_rounds
  for name in "${names[@]}"; do
    over=curview-render
    [[ $name == curview-render-one || $name == fread-one ]] && over=curview-render-one
    report "$name" "$name" "$over"
  done
done

# The cores: the 10M-row table (or the largest asked below it) on 1, 2, 4, 8 and every core.
file=$(table_of "$scaleRows")
names=() commands=()
for n in 1 2 4 8 "$cores"; do
  [[ $n -le $cores ]] || continue
  names+=("cores-$n")
  commands+=("taskset -c 0-$((n - 1)) $render '$file' -o '$work/s.png'")
done
echo
echo "cores: $scaleRows rows; curview-render on 1, 2, 4, 8 and $cores cores; last columns: the speed-up, time on one core / this time"
time_rounds
printf '%-20s %10s %10s %10s   %10s %10s %10s\n' command min median max "min/1" "median/1" "max/1"
for name in "${names[@]}"; do
  report "$name" cores-1 "$name"
done

# Memory: RssAnon sampled every 10 ms while curview-render runs, and its peak RSS (VmHWM).
echo
echo "memory: largest RssAnon seen and peak RSS, MiB; raw floats: rows x columns x 4 bytes"
for rows in $rowsList; do
  file=$(table_of "$rows")
  columns=$(head -1 "$file" | tr ',' '\n' | wc -l)
  "$render" "$file" -o "$work/m.png" & pid=$!
  anon=0 peak=0
  while kill -0 "$pid" 2>/dev/null; do
    read -r a h < <(awk '/^RssAnon/ { a = $2 } /^VmHWM/ { h = $2 } END { print a + 0, h + 0 }' "/proc/$pid/status" 2>/dev/null || echo "0 0")
    [[ $a -gt $anon ]] && anon=$a
    [[ $h -gt $peak ]] && peak=$h
    sleep 0.01
  done
  wait "$pid" || true
  awk -v r="$rows" -v c="$columns" -v a="$anon" -v p="$peak" 'BEGIN {
    raw = r * c * 4 / 1048576
    printf "%10d rows: RssAnon %8.1f MiB, peak RSS %8.1f MiB, raw floats %8.1f MiB, RssAnon / raw %.2f\n", r, a / 1024, p / 1024, raw, a / 1024 / raw }'
done
fi

# The first frame with the curves in the window on the 10M-row table (or the first asked), from the
# viewer's start: the median of STARTS starts (default 5), under an X server (tests/window/with_xvfb.sh).
echo
timer="$build/bench/frame_time"
if [[ -z ${DISPLAY:-} || ! -x $timer || ! -x $build/curview ]]; then
  echo "first frame: skipped (needs DISPLAY, $build/curview and $timer: run under tests/window/with_xvfb.sh)"
  exit 0
fi
file=$(table_of "$scaleRows")
cd "$(dirname "$file")"
name=$(basename "$file")
"$render" "$name" -o "$work/first.png"
firsts=()
for ((i = 0; i < ${STARTS:-5}; i++)); do
  firsts+=("$("$timer" first "$work/first.png" "curview - " "$build/curview" "$name" | sed -n 's/^first frame \([0-9.]*\) ms$/\1/p')")
done
echo "first frame: $scaleRows rows, ${#firsts[@]} starts: ${firsts[*]} ms; median $(printf '%s\n' "${firsts[@]}" | median_of_lines) ms"
