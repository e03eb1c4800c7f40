#!/bin/sh
# Load benchmark of `quorvelin serve` (after `make build`; not part of `make test`). Every
# request goes to 127.0.0.1 only, and each run is bounded in time and in requests.
#   1. one-claim POSTs from 16 normal callers, p50 and p99, alone and while SLOW (2,000)
#      slow connections trickle their headers;
#   2. one-claim POST requests/s over 64 kept-alive connections against the same server's
#      /healthz, and against a minimal server on the same network library answering a fixed
#      3 KB body, with p50 and p99;
#   3. bulk claims/s for CSV, JSON Lines and a JSON array at 1,000 and 10,000 claims a
#      request, best of RUNS, each JSON form against CSV (goal: at least half its rate); beside
#      each, the transfer alone: the same body posted to the minimal server answering a fixed
#      body of the answer's size, best of RUNS, and the service's own shortest time (from the
#      request's header to its answer's last byte handed to the system, from its log).
# PARTS=bulk runs the third part alone.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
bin=$build/quorvelin
fixed=$build/bench/fixed_answer_server
work=$build/bench-data/serve
runs=${RUNS:-5}
seconds=${DURATION:-10}
threads=${WRK_THREADS:-4}
slow=${SLOW:-2000}
parts=${PARTS:-all}
mkdir -p "$work"

command -v wrk >/dev/null || { echo "wrk is not installed (Debian package wrk)"; exit 1; }
command -v curl >/dev/null || { echo "curl is not installed (Debian package curl)"; exit 1; }
[ -x "$fixed" ] || { echo "$fixed is missing: run make build first"; exit 1; }
python3 "$root/bench/make_serve_bodies.py" "$root/data" "$work" 1000 10000
ulimit -n "$(ulimit -H -n)"

pids=
trap 'for p in $pids; do kill "$p" 2>/dev/null || true; done' EXIT
# Starts a server whose log is $1 (the rest is its command); sets $url.
start() {
  log=$1
  shift
  "$@" 2>"$log" &
  pids="$pids $!"
  url=
  for _ in $(seq 100); do
    url=$(sed -n 's/.*listening on \(http:\/\/127\.0\.0\.1:[0-9]*\).*/\1/p' "$log")
    [ -n "$url" ] && return 0
    sleep 0.1
  done
  cat "$log"
  exit 1
}
# wrk's figures on one line: requests/s, p50, p99, and any errors.
measure() {
  wrk -t"$threads" "$@" --latency | awk '
    /^ +50%/ { p50 = $2 } /^ +99%/ { p99 = $2 } /Requests\/sec/ { rps = $2 }
    /Non-2xx|Socket errors/ { errors = errors " " $0 }
    END { printf "%10.0f requests/s  p50 %-9s p99 %-9s%s\n", rps, p50, p99, errors }'
}
post() { BODY=$work/one-claim.json measure -c"$1" -d"${seconds}s" -s "$root/bench/serve_post.lua" \
  "$url/v1/price"; }

start "$work/serve.log" "$bin" serve --listen 127.0.0.1:0
service=$url
service_url=$url
port=${service##*:}

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //')"
echo
if [ "$parts" != bulk ]; then
echo "== one-claim POST /v1/price from 16 callers, ${seconds}s"
printf "alone:                      "
post 16
python3 "$root/bench/slow_callers.py" "$port" "$slow" $((seconds + 5)) >"$work/slow.txt" &
slow_pid=$!
pids="$pids $slow_pid"
sleep 3
printf "with %5d slow connections: " "$slow"
post 16
wait "$slow_pid" || true
cat "$work/slow.txt"
echo

echo "== 64 kept-alive connections, ${seconds}s"
printf "one-claim POST /v1/price:   "
post 64 | tee "$work/post.txt"
printf "GET /healthz:               "
measure -c64 -d"${seconds}s" "$url/healthz" | tee "$work/health.txt"
start "$work/fixed.log" "$fixed"
printf "minimal server, 3 KB body:  "
measure -c64 -d"${seconds}s" "$url/" | tee "$work/fixed.txt"
url=$service
rate() { awk '{ print $1 }' "$work/$1.txt"; }
ratio() { echo "scale=2; $(rate "$1") / $(rate "$2")" | bc; }
echo "POST against /healthz: $(ratio post health); POST against the minimal server:" \
  "$(ratio post fixed); /healthz against the minimal server: $(ratio health fixed)"
echo
fi

echo "== bulk pricing, claims per second, best of $runs; the transfer alone and the service's own time"
# The best of $runs times of posting $1 as type $2 to $3 (curl's time_total), and the size of
# the answer in $best_bytes.
best_post() {
  best=
  i=0
  while [ $i -lt "$runs" ]; do
    line=$(curl -s -o /dev/null -w '%{time_total} %{size_download}' -H "Content-Type: $2" \
      --data-binary @"$1" "$3")
    t=${line% *}
    best_bytes=${line#* }
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
    i=$((i + 1))
  done
}
for count in 1000 10000; do
  for kind in csv:text/csv ndjson:application/x-ndjson json:application/json; do
    ext=${kind%%:*}
    body=$work/claims-$count.$ext
    lines_before=$(wc -l <"$work/serve.log")
    best_post "$body" "${kind#*:}" "$url/v1/price"
    took=$best
    # The service's own shortest time for these requests, in seconds.
    own=$(tail -n +"$((lines_before + 1))" "$work/serve.log" |
      sed -n 's/.* POST \/v1\/price 200 [0-9]*B \([0-9]*\)us .*/\1/p' | sort -n | head -1)
    start "$work/floor.log" "$fixed" 2 "$best_bytes"
    best_post "$body" "${kind#*:}" "$url/"
    kill "$(echo "$pids" | awk '{ print $NF }')" 2>/dev/null || true
    url=$service_url
    rate=$(echo "$count / $took" | bc -l)
    [ "$ext" = csv ] && csv_rate=$rate
    printf "%6d claims as %-6s %8.3f s  %10.0f claims/s  %5.2f x CSV   transfer alone %6.3f s  service's own %6.3f s\n" \
      "$count" "$ext" "$took" "$rate" "$(echo "$rate / $csv_rate" | bc -l)" "$best" \
      "$(echo "${own:-0} / 1000000" | bc -l)"
  done
done
