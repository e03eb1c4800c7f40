#!/bin/sh
# `quorvelin price` in each format on the same generated claims, writing a file, measured in one
# run so that the ratios to record in and record out hold even where the machine's speed moves:
# record out, CSV out, JSON Lines out (with the trace), CSV in; at the default --jobs and at
# --jobs 1. The output file is removed (untimed) before each run and written anew, in OUT_DIR:
# by default /dev/shm, so that what is measured is the program's writing and not the disk's
# write-back of the gigabytes a run of JSON Lines leaves. After `make build`.
# CLAIMS=n (default 1000000), RUNS=n (best of, default 5), BUILD=folder, JOBS="default 1" (the
# --jobs settings measured; "default" is the program's own).
set -eu

CLAIMS=${CLAIMS:-1000000}
. "$(dirname "$0")/bench_env.sh"
runs=${RUNS:-5}
if [ -d /dev/shm ]; then out_dir=${OUT_DIR:-/dev/shm}; else out_dir=${OUT_DIR:-$work}; fi
out=$out_dir/quorvelin-formats-$$.out
trap 'rm -f "$out"' EXIT

generated_records
csv=$work/formats-$claims.csv
if [ ! -s "$csv" ]; then
  env -u CBSAXFILE -u HRGFILE -u REVFILE "$bin" price --quiet --to csv < "$records" > "$csv"
fi

. "$root/bench/best_of.sh"

ratio() { echo "$1 / $2" | bc -l; }
# A goal as "at most G": met or not met.
goal() {
  if [ "$(echo "$1 <= $2" | bc -l)" = 1 ]; then echo "met (<= $2)"; else echo "NOT met (<= $2)"; fi
}

for jobs in ${JOBS:-default 1}; do
  if [ "$jobs" = default ]; then jobs_flag=; else jobs_flag="--jobs $jobs"; fi
  price="env -u CBSAXFILE -u HRGFILE -u REVFILE '$bin' price --quiet $jobs_flag"
  echo "== formats, $claims claims, --jobs $jobs, output to a file, best of $runs"
  t_cat=$(best "cat '$records' > '$out'" "rm -f '$out'")
  t_record=$(best "$price < '$records' > '$out'" "rm -f '$out'")
  t_csv_out=$(best "$price --to csv < '$records' > '$out'" "rm -f '$out'")
  t_jsonl_out=$(best "$price --to jsonl < '$records' > '$out'" "rm -f '$out'")
  t_csv_in=$(best "$price --from csv < '$csv' > '$out'" "rm -f '$out'")
  line() {
    printf '%-34s %8s s  %6.2f x record  %9.0f claims/s  %s\n' "$1" "$2" \
      "$(ratio "$2" "$t_record")" "$(echo "$claims / $2" | bc -l)" "${3:-}"
  }
  if [ "$jobs" = 1 ]; then g_csv=2.0 g_json=3.5; else g_csv=1.2 g_json=2.0; fi
  printf '%-34s %8s s\n' "cat of the records (for scale)" "$t_cat"
  line "record in, record out" "$t_record"
  line "record in, CSV out" "$t_csv_out" "$(goal "$(ratio "$t_csv_out" "$t_record")" $g_csv)"
  line "record in, JSON Lines out" "$t_jsonl_out" \
    "$(goal "$(ratio "$t_jsonl_out" "$t_record")" $g_json)"
  line "CSV in, record out" "$t_csv_in" "$(goal "$(ratio "$t_csv_in" "$t_record")" $g_csv)"
done
