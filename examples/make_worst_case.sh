#!/bin/sh
# Writes the largest data file curview takes: six series of 16000 points
# with X generated from the step, one line of six values per point.
# Usage: sh make_worst_case.sh [OUTPUT]   (standard output when none)
set -eu
if [ "$#" -gt 0 ]; then
  exec > "$1"
fi
awk 'BEGIN {
  print "Worst case: six series of 16000 points"
  print "Sample"
  print "Amplitude"
  print "Sine,Cosine,Damped,Ramp,Square,Noise"
  print "16000,0.01"
  seed = 1
  for (i = 0; i < 16000; i++) {
    t = i * 0.01
    seed = (seed * 75 + 74) % 65537
    noise = seed / 65537 - 0.5
    square = (int(t / 5) % 2 == 0) ? 1 : -1
    printf "%.6f,%.6f,%.6f,%.4f,%d,%.6f\n", 10 * sin(t), 8 * cos(t * 0.7), 50 * exp(-t / 40) * sin(t * 3), t * 0.25 - 20, square * 12, noise * 4
  }
}'
