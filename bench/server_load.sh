#!/usr/bin/env bash
# Load on velkari-server over loopback: challengelist reads and addme posts
# per second and their p99 latency with 64 connections: as fast as they are
# answered, then reads at about 10,000 and posts at about 2,000 a second. On
# SQLite and on a throwaway PostgreSQL cluster; a few seconds per figure.
#   bench/server_load.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/release}
seconds=${2:-5}
server=$build/velkari-server
command -v wrk >/dev/null || { echo "wrk is not installed (Debian: apt-get install wrk)" >&2; exit 1; }
[ -x "$server" ] || { echo "no $server: build the release preset first" >&2; exit 1; }
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  "$here/../tools/pg_test_cluster.sh" stop "$work/pg" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

run() {  # name database
  local name=$1 database=$2
  "$server" --listen 127.0.0.1:0 --database "$database" --threads 64 --addme-rate 1000000 >"$work/$name.out" 2>"$work/$name.err" &
  local pid=$!
  pids+=("$pid")
  for _ in $(seq 1 500); do grep -q listening "$work/$name.out" 2>/dev/null && break; sleep 0.01; done
  local port
  port=$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$work/$name.out")
  [ -n "$port" ] || { echo "$name: the server did not start: $(cat "$work/$name.err")" >&2; return 1; }
  # Posts first, so the reads answer a full list of 100 entries.
  wrk -t 4 -c 64 -d "${seconds}s" --latency -s "$here/server_addme.lua" "http://127.0.0.1:$port/addme" >"$work/$name-post.txt"
  wrk -t 4 -c 64 -d "${seconds}s" --latency "http://127.0.0.1:$port/challengelist" >"$work/$name-read.txt"
  # The goal's rate: 64 connections, one post each every 28 ms (a little over 2,000 a second).
  BENCH_DELAY_MS=28 wrk -t 4 -c 64 -d "${seconds}s" --latency -s "$here/server_addme.lua" \
    "http://127.0.0.1:$port/addme" >"$work/$name-post@2000.txt"
  # And reads at about 10,000 a second: a 4 ms pause per connection (wrk adds its timer slack).
  BENCH_DELAY_MS=4 wrk -t 4 -c 64 -d "${seconds}s" --latency -s "$here/server_read.lua" \
    "http://127.0.0.1:$port/challengelist" >"$work/$name-read@10000.txt"
  for kind in read read@10000 post post@2000; do
    local f=$work/$name-$kind.txt
    local rps p99 errors
    rps=$(awk '/Requests\/sec/ {print $2}' "$f")
    p99=$(awk '$1 == "99%" {print $2}' "$f")
    errors=$(awk '/Non-2xx|Socket errors/ {print}' "$f" | tr '\n' ' ')
    printf '%-10s %-14s %10s req/s   p99 %8s   %s\n' "$name" "$kind" "$rps" "$p99" "$errors"
  done
  kill -TERM "$pid"
  wait "$pid" || true
}

echo "velkari-server, 64 connections, ${seconds}s each, $(nproc) cores"
run sqlite "sqlite:$work/bench.sqlite"
"$here/../tools/pg_test_cluster.sh" start "$work/pg" >/dev/null
if [ -f "$work/pg/url" ]; then
  run postgresql "$(cat "$work/pg/url")"
else
  echo "postgresql: skipped: $(cat "$work/pg/absent")"
fi
