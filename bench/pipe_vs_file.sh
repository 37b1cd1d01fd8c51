#!/usr/bin/env bash
# Times a table read from a pipe (cat TABLE | curview-render -) against the
# same table read by name, and the pipe alone (cat TABLE | cat > /dev/null),
# on each set of cores given to taskset, five runs each interleaved; prints
# the median of each and the load average before and after.
# Usage: bench/pipe_vs_file.sh TABLE.csv RENDER [CPU-LIST...]
#        (CPU-LIST as taskset -c takes it; 0 0-1 0-3 0-14 when none is given)
set -euo pipefail
[[ $# -ge 2 ]] || { echo "usage: bench/pipe_vs_file.sh TABLE.csv RENDER [CPU-LIST...]" >&2; exit 2; }
table=$1 render=$2
shift 2
lists=("$@")
[[ ${#lists[@]} -gt 0 ]] || lists=(0 0-1 0-3 0-14)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cat "$table" > /dev/null
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
seconds() { /usr/bin/time -f %e "$@" 2>&1 >/dev/null | tail -1; }
for list in "${lists[@]}"; do
  : > "$out/pipe"; : > "$out/file"; : > "$out/cat"
  for run in 1 2 3 4 5; do
    seconds taskset -c "$list" sh -c "cat '$table' | '$render' - -o '$out/p.png'" >> "$out/pipe"
    seconds taskset -c "$list" "$render" "$table" -o "$out/f.png" >> "$out/file"
    seconds taskset -c "$list" sh -c "cat '$table' | cat > /dev/null" >> "$out/cat"
  done
  echo "cores $list: pipe $(median < "$out/pipe") s, file $(median < "$out/file") s, pipe alone $(median < "$out/cat") s"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
