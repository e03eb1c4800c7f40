#!/bin/sh
# Instructions per claim of the driver with everything it calls, as the pricer of every front end
# runs it on the indexed benchmark: callgrind's count inside HHDRV170 over the calls of it.
# Usage: bench/instructions_per_claim.sh [build folder]   (default: build)
set -eu
build=${1:-build}
out=$(mktemp)
trap 'rm -f "$out"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect='quorvelin::HHDRV170*' \
  "$build/bench/pricing_bench" --benchmark_filter=DriverIndexed --benchmark_min_time=0.5 \
  >/dev/null 2>&1
awk '
  # callgrind names a function once in full, then by its number alone.
  !id && /HHDRV170/ && match($0, /\([0-9]+\)/) { id = substr($0, RSTART, RLENGTH) }
  /^summary:/ { total = $2 }
  id && /^cfn=/ && index($0, id) { getline; sub(/^calls=/, "", $1); calls += $1 }
  END { printf "%d instructions over %d claims: %d per claim\n", total, calls, (total + calls / 2) / calls }
' "$out"
