# Shared by the benchmark scripts (sourced): best() prints the best of $runs wall-clock seconds
# of a shell command, after a first run that warms the page cache; a second command, if given,
# runs untimed before each run (to remove the last run's output file).
best() {
  sh -c "$1" >/dev/null
  best_time=
  i=0
  while [ $i -lt "$runs" ]; do
    if [ -n "${2:-}" ]; then sh -c "$2"; fi
    start=$(date +%s.%N)
    sh -c "$1"
    end=$(date +%s.%N)
    t=$(echo "$end - $start" | bc -l)
    if [ -z "$best_time" ] || [ "$(echo "$t < $best_time" | bc -l)" = 1 ]; then best_time=$t; fi
    i=$((i + 1))
  done
  printf '%.4f' "$best_time"
}

