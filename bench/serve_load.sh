#!/bin/sh
# Load benchmark of `quorvelin serve` (after `make build`; not part of `make test`). Every
# request goes to 127.0.0.1 only, and each run is bounded in time and in requests.
#   1. one-claim POSTs over 64 kept-alive connections (wrk), requests per second and errors;
#   2. one CSV body of 100,000 claims, claims per second, best of RUNS;
#   3. the server's resident memory before and after 1,000,000 one-claim requests.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
bin=$build/quorvelin
work=$build/bench-data/serve
claims=${CLAIMS:-100000}
runs=${RUNS:-5}
seconds=${DURATION:-10}
threads=${WRK_THREADS:-8}
mkdir -p "$work"

command -v wrk >/dev/null || { echo "wrk is not installed (Debian package wrk)"; exit 1; }
python3 "$root/bench/make_serve_bodies.py" "$root/data" "$work" "$claims"

"$bin" serve --listen 127.0.0.1:0 2>"$work/serve.log" &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null || true' EXIT
port=
for _ in $(seq 100); do
  port=$(sed -n 's/.*listening on http:\/\/127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/serve.log")
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { cat "$work/serve.log"; exit 1; }
url=http://127.0.0.1:$port
rss() { sed -n 's/^VmRSS:[[:space:]]*//p' "/proc/$server/status"; }

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //')"
echo
echo "== one-claim POST /v1/price, 64 connections, $threads wrk threads, ${seconds}s"
BODY=$work/one-claim.json THREADS=$threads \
  wrk -t"$threads" -c64 -d"${seconds}s" -s "$root/bench/serve_post.lua" "$url/v1/price"
echo

body=$work/claims-$claims.csv
echo "== one CSV body of $claims claims ($(du -h "$body" | cut -f1)), best of $runs"
curl -s -o "$work/priced.csv" -H 'Content-Type: text/csv' --data-binary @"$body" "$url/v1/price"
rows=$(($(wc -l < "$work/priced.csv") - 1))
best=
i=0
while [ $i -lt "$runs" ]; do
  t=$(curl -s -o /dev/null -w '%{time_total}' -H 'Content-Type: text/csv' \
    --data-binary @"$body" "$url/v1/price")
  if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
  i=$((i + 1))
done
echo "seconds: $best  claims answered: $rows  claims per second: $(echo "$claims / $best" | bc)"
echo

echo "== memory over 1,000,000 one-claim requests (runs of ${seconds}s until then, at most 30)"
echo "resident before: $(rss)"
total=0
runs_done=0
while [ "$total" -lt 1000000 ] && [ "$runs_done" -lt 30 ]; do
  n=$(BODY=$work/one-claim.json wrk -t"$threads" -c64 -d"${seconds}s" \
    -s "$root/bench/serve_post.lua" "$url/v1/price" | sed -n 's/^ *\([0-9]*\) requests in.*/\1/p')
  total=$((total + n))
  runs_done=$((runs_done + 1))
  echo "after $total requests: resident $(rss)"
done
