#!/bin/sh
# `quorvelin compare` against `quorvelin price --to csv` on the same generated claims, in one
# run so that the ratio holds where the machine's speed moves: each claim is read once and
# priced twice, under the default files and under a wage index file with one area raised.
# Output to /dev/null. After `make build`. CLAIMS=n (default 200000), RUNS=n (best of,
# default 5), BUILD=folder, JOBS=n.
set -eu

. "$(dirname "$0")/bench_env.sh"
runs=${RUNS:-5}

generated_records
proposed=$work/compare-cbsa.txt
sed 's/^10180 20170101 008100/10180 20170101 009100/' "$root/data/CBSAX.txt" > "$proposed"

. "$root/bench/best_of.sh"

run="env -u CBSAXFILE -u HRGFILE -u REVFILE '$bin'"
jobs=${JOBS:+--jobs $JOBS}
echo "== compare, $claims claims, default --jobs${JOBS:+ $JOBS}, output to /dev/null, best of $runs"
t_price=$(best "$run price --quiet --to csv $jobs < '$records' > /dev/null")
t_compare=$(best "$run compare --quiet --to csv $jobs --proposed-cbsa '$proposed' < '$records' > /dev/null")
t_summary=$(best "$run compare --quiet --to csv $jobs --proposed-cbsa '$proposed' --summary '$work/compare-summary.json' < '$records' > /dev/null")
t_full=$(best "$run compare --quiet --to csv --full $jobs --proposed-cbsa '$proposed' < '$records' > /dev/null")
line() {
  printf '%-40s %8s s  %6.2f x price --to csv  %9.0f claims/s\n' "$1" "$2" \
    "$(echo "$2 / $t_price" | bc -l)" "$(echo "$claims / $2" | bc -l)"
}
line "price --to csv" "$t_price"
line "compare --to csv (target: at most 2.5 x)" "$t_compare"
line "compare --to csv --summary" "$t_summary"
line "compare --to csv --full" "$t_full"
