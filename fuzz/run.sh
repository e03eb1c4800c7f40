#!/bin/sh
# Runs every fuzz target for the given seconds from a copy of its seed corpus; a crash stops
# the run with the target's name and leaves the crashing input in fuzz/findings/. At the end,
# each target's rate in inputs a second, which should be at least 1,000 under the sanitizers.
set -e
bin_dir=$1
seconds=${2:-60}
top=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$top/fuzz/findings"
status=0
rates=""
for target in "$bin_dir"/*_fuzz; do
  name=$(basename "$target")
  work=$(mktemp -d)
  [ -d "$top/fuzz/corpus/$name" ] && cp -r "$top/fuzz/corpus/$name/." "$work/"
  log="$top/fuzz/findings/$name.log"
  if "$target" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$top/fuzz/findings/$name-" "$work" > "$log" 2>&1; then
    execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
    rate=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$')
    echo "$name: clean, $execs executions in ${seconds}s, $rate inputs a second"
    slow=""
    [ "$rate" -lt 1000 ] && slow="  (below 1,000)"
    rates="$rates$(printf '  %-22s %8s inputs/s%s' "$name" "$rate" "$slow")
"
  else
    echo "$name: FAILED, see $log"
    rates="$rates$(printf '  %-22s   FAILED' "$name")
"
    status=1
  fi
  rm -rf "$work"
done
echo "Rates over ${seconds}s each:"
printf '%s' "$rates"
exit $status
