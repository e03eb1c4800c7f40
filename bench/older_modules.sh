#!/bin/sh
# Claims per second through an older-period calculator module in its host process (after
# `make build`): CLAIMS claims of 2016 (default 200000), record to record, at the default
# --jobs and at --jobs 1, best of RUNS (default 3). The module is the plain stand-in of the
# driver's tests (build/test-modules/HHCAL160.so), which prices in a few instructions, so the
# figure is the cost of the host process and its socket: one claim at a time, both ways.
set -eu

. "$(dirname "$0")/bench_env.sh"
runs=${RUNS:-3}
cmake --build "$build" --target hhcal160_test_module >/dev/null

# The first example claim, moved to 2016, numbered; made into records by a run without modules.
csv=$work/older-$claims.csv
records=$work/older-$claims.dat
if [ ! -s "$records" ]; then
  head -n 2 "$root/data/example-claims.csv" | sed 's/20170301/20161001/g; s/20170429/20161129/' |
    awk -v n="$claims" 'NR == 1 { print; next } { for (i = 1; i <= n; i++) { sub(/^[^,]*/, "OC" i); print } }' >"$csv"
  QUORVELIN_MODULES= "$bin" price --from csv --input "$csv" --output "$records" 2>/dev/null || true
fi

. "$root/bench/best_of.sh"

echo "== $claims claims of 2016 through HHCAL160 in its host process, best of $runs"
for jobs in "" "--jobs 1"; do
  t=$(best "QUORVELIN_MODULES='$build/test-modules' '$bin' price $jobs <'$records' >'$work/older-out.dat'")
  printf '%-10s %.3f s  %.0f claims per second\n' "${jobs:-default}" "$t" "$(echo "$claims / $t" | bc -l)"
done
