#!/usr/bin/env bash
# Installs what is missing, builds curview and runs every test: the test
# suite, the same suite under AddressSanitizer and UndefinedBehaviorSanitizer,
# the window tests under Xvfb (and once more beside stress-ng, in the release
# build and in a sanitizer build with the window), each fuzzer for a minute, and
# then builds the Debian package, installs it, tries it and removes it again.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
curview_install_packages "${CURVIEW_PACKAGES[@]}" "${CURVIEW_TEST_SERVER_PACKAGES[@]}"
jobs="$(curview_jobs)"
fuzz_seconds="${CURVIEW_FUZZ_SECONDS:-60}"

echo "== build and test"
curview_build
ctest --test-dir "$CURVIEW_ROOT/build" --output-on-failure -j "$jobs"

echo "== sanitizer build and test"
cmake -S "$CURVIEW_ROOT" -B "$CURVIEW_ROOT/build-sanitize" -DCMAKE_BUILD_TYPE=Debug \
  -DCURVIEW_SANITIZE=ON -DCURVIEW_BENCH=OFF -DCURVIEW_WINDOW=OFF
cmake --build "$CURVIEW_ROOT/build-sanitize" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$CURVIEW_ROOT/build-sanitize" --output-on-failure -j "$jobs"

echo "== window tests under load, release and sanitizer builds"
# Beside stress-ng on every core, so that a test that depends on timing fails here first.
cmake -S "$CURVIEW_ROOT" -B "$CURVIEW_ROOT/build-sanitize-window" -DCMAKE_BUILD_TYPE=Debug \
  -DCURVIEW_SANITIZE=ON -DCURVIEW_BENCH=OFF -DCURVIEW_WINDOW=ON
cmake --build "$CURVIEW_ROOT/build-sanitize-window" -j "$jobs"
stress-ng --cpu "$jobs" --timeout 1800s --quiet &
stress_pid=$!
trap 'kill "$stress_pid" 2>/dev/null || true' EXIT
ctest --test-dir "$CURVIEW_ROOT/build" -L window --output-on-failure -j "$jobs"
ASAN_OPTIONS=abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$CURVIEW_ROOT/build-sanitize-window" -L window --output-on-failure -j "$jobs"
kill "$stress_pid" 2>/dev/null || true
wait "$stress_pid" 2>/dev/null || true
trap - EXIT

echo "== fuzzers, ${fuzz_seconds} s each"
CC=clang CXX=clang++ cmake -S "$CURVIEW_ROOT" -B "$CURVIEW_ROOT/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCURVIEW_FUZZ=ON -DCURVIEW_TESTS=OFF -DCURVIEW_BENCH=OFF -DCURVIEW_WINDOW=OFF
cmake --build "$CURVIEW_ROOT/build-fuzz" -j "$jobs"
for fuzzer in "$CURVIEW_ROOT"/build-fuzz/fuzz/fuzz_*; do
  [[ -x "$fuzzer" ]] || continue
  name="$(basename "$fuzzer")"
  seeds="$CURVIEW_ROOT/tests/corpus/${name#fuzz_}"
  work="$CURVIEW_ROOT/build-fuzz/corpus-$name"
  mkdir -p "$work"
  echo "-- $name"
  (cd "$CURVIEW_ROOT/build-fuzz" && "$fuzzer" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 "$work" "$seeds")
done
echo "== Debian package: built, installed, used and removed"
bash "$CURVIEW_ROOT/scripts/package_check.sh"
echo "== all tests passed"
