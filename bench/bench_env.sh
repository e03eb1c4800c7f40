# Shared by the benchmark scripts (sourced, after `make build`): where the build, the program and
# the generated files are, and how many claims; BUILD and CLAIMS change them.
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
bin=$build/quorvelin
work=$build/bench-data
claims=${CLAIMS:-200000}
mkdir -p "$work"

# $records: $claims generated claims of 2017 over the default data's areas and groups, made once.
generated_records() {
  records=$work/formats-$claims.dat
  if [ ! -s "$records" ]; then
    "$build/bench/make_bench_files" claims "$claims" "$records" "$root/data/CBSAX.txt" \
      "$root/data/HRG.txt"
  fi
}
