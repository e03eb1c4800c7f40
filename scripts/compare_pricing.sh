#!/bin/sh
# Compares the pricing output of this tree's build with that of another tree's build, byte for
# byte: `quorvelin price` to record, csv and jsonl, and every claim priced by the literal scans
# and through the lookup index with its trace, on generated 2017 claims and on hostile claims,
# with the default tables and with full-capacity tables. Both trees must be built (make build).
#   sh scripts/compare_pricing.sh OTHER_TREE [CLAIMS]
# Not part of `make test`: it takes a baseline the tests do not have.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
other=$(cd "$1" && pwd)
claims=${2:-20000}
work=$root/build/pricing-compare
mkdir -p "$work/full"

# A tree's libraries in link order: one per layer, or the single library of older trees.
libraries() {
  if [ -f "$1/build/libquorvelin_core.a" ]; then
    echo "$1/build/libquorvelin_core.a"
  else
    for layer in batch tables driver calculator records; do
      printf '%s ' "$1/build/libquorvelin_$layer.a"
    done
  fi
}

# The comparison tool, built against each tree's own sources and libraries.
tool() {
  tree=$1
  out=$2
  g++ -std=c++20 -O1 -I"$tree/src" -I"$tree" -I"$tree/tests" "$root/scripts/pricing_compare/price_both_ways.cpp" \
    $(libraries "$tree") -lform -lpanel -lncurses -ldl -lpthread -o "$out"
}
tool "$root" "$work/tool-this"
tool "$other" "$work/tool-other"

"$root/build/bench/make_bench_files" reference "$work/full"
"$root/build/bench/make_bench_files" claims "$claims" "$work/bench-default.dat" \
  "$root/data/CBSAX.txt" "$root/data/HRG.txt"
"$root/build/bench/make_bench_files" claims "$claims" "$work/bench-full.dat" \
  "$work/full/CBSAX.txt" "$work/full/HRG.txt"
"$work/tool-this" hostile "$claims" 1 "$work/hostile-default.dat" "$root/data/CBSAX.txt" \
  "$root/data/HRG.txt"
"$work/tool-this" hostile "$claims" 2 "$work/hostile-full.dat" "$work/full/CBSAX.txt" \
  "$work/full/HRG.txt"

failed=0
same() {
  if cmp -s "$1" "$2"; then
    echo "same: $3"
  else
    echo "DIFFERENT: $3 ($1 $2)"
    failed=1
  fi
}

for tables in default full; do
  if [ "$tables" = full ]; then
    export CBSAXFILE=$work/full/CBSAX.txt HRGFILE=$work/full/HRG.txt REVFILE=$work/full/REV.txt
  else
    unset CBSAXFILE HRGFILE REVFILE || true
  fi
  for kind in bench hostile; do
    input=$work/$kind-$tables.dat
    for to in record csv jsonl; do
      "$root/build/quorvelin" price --input "$input" --to "$to" > "$work/this.$to" 2> "$work/this.$to.err" || true
      "$other/build/quorvelin" price --input "$input" --to "$to" > "$work/other.$to" 2> "$work/other.$to.err" || true
      same "$work/this.$to" "$work/other.$to" "price $kind claims to $to, $tables tables"
    done
    "$work/tool-this" price "$input" > "$work/this.both"
    "$work/tool-other" price "$input" > "$work/other.both"
    same "$work/this.both" "$work/other.both" "scans and index with trace, $kind claims, $tables tables"
  done
done
exit $failed
