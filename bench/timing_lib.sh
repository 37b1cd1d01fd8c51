# What the whole-process timing scripts of bench/ share, sourced by them: the
# commands run interleaved in rounds, each run one sample "NAME WALL_MS CPU_MS"
# in samples.txt of the current directory, and the medians of the samples.
# Rests on hyperfine and jq, or without hyperfine a loop timed by the shell
# and perf stat. The commands are the arrays names and commands of the script.
# Also what their start shares: the build directory and the rounds, the
# programs checked, and a work directory with the largest native file.

# Sets build to the build directory given (else root/build), made absolute, render to its
# curview-render, which must be built (else the script ends with a message from SCRIPT), and
# rounds and runs to ROUNDS and RUNS of the environment, else the defaults given.
#   take_build_and_rounds SCRIPT DEFAULT_ROUNDS DEFAULT_RUNS [BUILD_DIR]
take_build_and_rounds() {
  build="$(cd "${4:-$root/build}" && pwd)"
  render="$build/curview-render"
  require_built "$1" "$render"
  rounds="${ROUNDS:-$2}"
  runs="${RUNS:-$3}"
}

# Ends the script with a message from SCRIPT when a program is not built.
#   require_built SCRIPT PROGRAM...
require_built() {
  local script=$1 program
  shift
  for program in "$@"; do
    [[ -x "$program" ]] || { echo "$script: $program is not built" >&2; exit 1; }
  done
}

# Makes a fresh directory, removed when the script exits, the current one, with the largest
# native file in it as worst.dat (six series of 16000 points, examples/make_worst_case.sh).
#   enter_work_with_worst_case
enter_work_with_worst_case() {
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  cd "$work"
  sh "$root/examples/make_worst_case.sh" worst.dat
}

# Runs every command of the array commands once, its output left out; ends the script with a
# message from SCRIPT when one fails, so that nothing broken is timed.
#   run_each_once SCRIPT
run_each_once() {
  local command
  for command in "${commands[@]}"; do
    $command >/dev/null || { echo "$1: failed: $command" >&2; exit 1; }
  done
}

# Runs every command of the arrays names and commands ROUNDS times RUNS times after WARMUP
# warm-up runs, the order turning from round to round, and appends each run's sample to
# samples.txt; sets timer to what timed them. Without hyperfine: ROUNDS * RUNS runs each,
# one after the other in the turning order, timed by the shell and perf stat.
#   time_interleaved ROUNDS RUNS WARMUP
time_interleaved() {
  local rounds=$1 runs=$2 warmup=$3 round k i start end cpu
  local arguments
  if command -v hyperfine >/dev/null; then
    timer="hyperfine $(hyperfine --version | cut -d' ' -f2), $rounds rounds of $runs runs each"
    for ((round = 0; round < rounds; round++)); do
      arguments=()
      for ((k = 0; k < ${#names[@]}; k++)); do
        i=$(((k + round) % ${#names[@]}))
        arguments+=(-n "${names[i]}" "${commands[i]}")
      done
      hyperfine -N -w "$warmup" -r "$runs" --export-json round.json "${arguments[@]}" >/dev/null 2>&1
      # hyperfine gives every run's wall time, and the CPU time as the round's mean.
      jq -r '.results[] | . as $r | .times[] | "\($r.command) \(. * 1000) \(($r.user + $r.system) * 1000)"' \
        round.json >> samples.txt
    done
  else
    timer="shell loop with perf stat, $((rounds * runs)) runs each"
    for ((round = 0; round < rounds * runs; round++)); do
      for ((k = 0; k < ${#names[@]}; k++)); do
        i=$(((k + round) % ${#names[@]}))
        start=$EPOCHREALTIME
        cpu=$(perf stat -x, -e task-clock ${commands[i]} 2>&1 >/dev/null | awk -F, '/task-clock/ {print $1}')
        end=$EPOCHREALTIME
        awk -v n="${names[i]}" -v s="$start" -v e="$end" -v c="$cpu" 'BEGIN { printf "%s %.3f %.3f\n", n, (e - s) * 1000, c }' \
          >> samples.txt
      done
    done
  fi
}

# The median of the numbers on standard input, one a line; of an even count the mean of the middle two.
median_of_lines() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# The median of the numbers in column COLUMN of the samples of NAME in samples.txt.
#   median NAME COLUMN
median() {
  awk -v n="$1" -v c="$2" '$1 == n { print $c }' samples.txt | median_of_lines
}
