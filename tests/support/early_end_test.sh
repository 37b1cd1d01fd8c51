#!/usr/bin/env bash
# Runs each test of the early-end probe on its own, as CTest runs the suite's
# tests, and checks the status of the run and the line that names the test.
# Usage: early_end_test.sh PROBE
set -u
probe="$1"
failures=0

# test name | status of the run | text the run must write (empty: no early-end line)
cases='
ThroughExit|125|during the test EarlyEnd.ThroughExit, with status 0, through exit
ThroughUnderscoreExit|125|during the test EarlyEnd.ThroughUnderscoreExit, with status 0
ThroughQuickExit|125|during the test EarlyEnd.ThroughQuickExit, with status 0, through quick_exit
ThroughAbort|125|during the test EarlyEnd.ThroughAbort, killed by signal 6, through abort
ThroughEndProcess|125|during the test EarlyEnd.ThroughEndProcess, with status 0, through exit
ThroughAFailingStatus|125|during the test EarlyEnd.ThroughAFailingStatus, with status 4, through exit
ThroughAnUnannouncedChild|1|a child process of the test EarlyEnd.ThroughAnUnannouncedChild ended through exit
AnnouncedChildrenEndAsExpected|0|
FailsWithoutEnding|1|
Passes|0|
'

while IFS='|' read -r name status text; do
  [[ -z "$name" ]] && continue
  output="$("$probe" --gtest_filter="EarlyEnd.$name" 2>&1)"
  got=$?
  if [[ "$got" != "$status" ]]; then
    echo "FAIL $name: status $got, expected $status"
    echo "$output"
    failures=$((failures + 1))
  elif [[ -n "$text" && "$output" != *"$text"* ]]; then
    echo "FAIL $name: the output lacks: $text"
    echo "$output"
    failures=$((failures + 1))
  elif [[ -z "$text" && "$output" == *"curview tests:"* ]]; then
    echo "FAIL $name: an early end was reported"
    echo "$output"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
done <<< "$cases"

# The whole probe in one process stops at its first early end and names it.
output="$("$probe" 2>&1)"
got=$?
if [[ "$got" != 125 || "$output" != *"during the test EarlyEnd.ThroughExit,"* ]]; then
  echo "FAIL the whole probe: status $got"
  echo "$output"
  failures=$((failures + 1))
else
  echo "ok   the whole probe"
fi
exit $(( failures > 0 ))
