#!/bin/sh
# Benchmarks of quorvelin (after `make build`): pricing in memory, end-to-end `quorvelin price`
# against `cat` of the same file, and start-up with full-capacity reference files.
# Generated files go to build/bench-data (out of git). CLAIMS=n changes the file size.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
bin=$build/quorvelin
tools=$build/bench
work=$build/bench-data
claims=${CLAIMS:-1000000}
runs=${RUNS:-5}
mkdir -p "$work/full"

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //')"
echo

echo "== pricing in memory, one core (claims per second = items_per_second)"
"$tools/pricing_bench" --benchmark_min_time=1 --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true 2>/dev/null | grep -E '^(Benchmark|BM_)'
echo

claims_file=$work/claims-$claims.dat
if [ ! -s "$claims_file" ]; then
  "$tools/make_bench_files" claims "$claims" "$claims_file" "$root/data/CBSAX.txt" \
    "$root/data/HRG.txt"
fi
"$tools/make_bench_files" reference "$work/full"

. "$root/bench/best_of.sh"

out=$work/out.dat
echo "== end to end, $claims claims ($(du -h "$claims_file" | cut -f1)), record to record, best of $runs"
t_cat=$(best "cat '$claims_file' > '$out'")
t_default=$(best "env -u CBSAXFILE -u HRGFILE -u REVFILE '$bin' price < '$claims_file' > '$out'")
t_one=$(best "env -u CBSAXFILE -u HRGFILE -u REVFILE '$bin' price --jobs 1 < '$claims_file' > '$out'")
printf '%-36s %8s s\n' "cat" "$t_cat"
printf '%-36s %8s s  %6.2f x cat  %9.0f claims/s\n' "quorvelin price (default --jobs)" \
  "$t_default" "$(echo "$t_default / $t_cat" | bc -l)" "$(echo "$claims / $t_default" | bc -l)"
printf '%-36s %8s s  %6.2f x cat  %9.0f claims/s\n' "quorvelin price --jobs 1" \
  "$t_one" "$(echo "$t_one / $t_cat" | bc -l)" "$(echo "$claims / $t_one" | bc -l)"
echo

sh "$root/bench/formats.sh"
echo

sh "$root/bench/compare.sh"
echo

echo "== start-up with full-capacity reference files (6000 CBSA, 4000 HRG, 200 REV rows), empty input, best of 20"
runs=20
t_start=$(best "CBSAXFILE='$work/full/CBSAX.txt' HRGFILE='$work/full/HRG.txt' REVFILE='$work/full/REV.txt' '$bin' price < /dev/null > '$out'")
t_true=$(best "true < /dev/null > '$out'")
printf '%-36s %8.1f ms\n' "quorvelin price, empty input" "$(echo "$t_start * 1000" | bc -l)"
printf '%-36s %8.1f ms\n' "(a shell running true, for scale)" "$(echo "$t_true * 1000" | bc -l)"
rm -f "$out"
