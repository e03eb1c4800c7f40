#!/bin/sh
# `quorvelin price` in each format on the same generated claims, measured in one run so that
# the ratios hold even where the machine's speed moves: record in and out, CSV out, JSON Lines
# out, CSV in; output to /dev/null, so that the program's own work is measured and not the
# disk's (JSON Lines writes some seven times the bytes of records). After `make build`.
# CLAIMS=n (default 200000), RUNS=n (best of, default 5), BUILD=folder.
set -eu

. "$(dirname "$0")/bench_env.sh"
runs=${RUNS:-5}

generated_records
csv=$work/formats-$claims.csv
env -u CBSAXFILE -u HRGFILE -u REVFILE "$bin" price --quiet --to csv < "$records" > "$csv"

. "$root/bench/best_of.sh"

price="env -u CBSAXFILE -u HRGFILE -u REVFILE '$bin' price --quiet ${JOBS:+--jobs $JOBS}"
echo "== formats, $claims claims, default --jobs${JOBS:+ $JOBS}, output to /dev/null, best of $runs"
t_cat=$(best "cat '$records' > /dev/null")
t_record=$(best "$price < '$records' > /dev/null")
t_csv_out=$(best "$price --to csv < '$records' > /dev/null")
t_jsonl_out=$(best "$price --to jsonl < '$records' > /dev/null")
t_csv_in=$(best "$price --from csv < '$csv' > /dev/null")
t_csv_both=$(best "$price --from csv --to csv < '$csv' > /dev/null")
line() {
  printf '%-34s %8s s  %6.2f x record  %9.0f claims/s\n' "$1" "$2" \
    "$(echo "$2 / $t_record" | bc -l)" "$(echo "$claims / $2" | bc -l)"
}
printf '%-34s %8s s\n' "cat (for scale)" "$t_cat"
line "record in, record out" "$t_record"
line "record in, CSV out" "$t_csv_out"
line "record in, JSON Lines out" "$t_jsonl_out"
line "CSV in, record out" "$t_csv_in"
line "CSV in, CSV out" "$t_csv_both"
