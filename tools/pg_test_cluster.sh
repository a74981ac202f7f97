#!/usr/bin/env bash
# A throwaway PostgreSQL cluster on a loopback port, for the back end's tests
# and benchmark.
#   pg_test_cluster.sh start STATE   initdb + start; STATE/url holds the address
#   pg_test_cluster.sh stop STATE    stop it and remove its files
# Without PostgreSQL's server binaries, start writes STATE/absent and succeeds,
# so the tests can skip with that reason. PostgreSQL refuses to run as root:
# as root the cluster runs as the postgres user, in a folder it owns.
set -euo pipefail
cmd=${1:-}
state=${2:-}
[ -n "$cmd" ] && [ -n "$state" ] || { echo "usage: $0 start|stop STATE_DIR" >&2; exit 2; }
case $state in /*) ;; *) state=$PWD/$state ;; esac
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
run=()
if [ "$(id -u)" -eq 0 ]; then run=(runuser -u postgres --); fi

case $cmd in
start)
  rm -rf "$state"
  mkdir -p "$state"
  if [ -z "$bin" ] || [ ! -x "$bin/initdb" ] || [ ! -x "$bin/pg_ctl" ]; then
    echo "PostgreSQL server binaries not found (Debian: apt-get install postgresql)" >"$state/absent"
    exit 0
  fi
  if [ "$(id -u)" -eq 0 ] && ! id postgres >/dev/null 2>&1; then
    echo "running as root and there is no postgres user to run the cluster as" >"$state/absent"
    exit 0
  fi
  cluster=$(mktemp -d /tmp/velkari-pg.XXXXXX)
  echo "$cluster" >"$state/cluster"
  if [ "$(id -u)" -eq 0 ]; then chown postgres "$cluster"; fi
  # The postgres user may not be able to enter the caller's folder (e.g. under /root).
  cd "$cluster"
  "${run[@]}" "$bin/initdb" -D "$cluster/data" -A trust -U velkari -E UTF8 --no-sync >"$state/initdb.log" 2>&1
  for _ in 1 2 3 4 5 6 7 8; do
    port=$((20000 + RANDOM % 40000))
    if "${run[@]}" "$bin/pg_ctl" -D "$cluster/data" -l "$cluster/server.log" -w -t 60 \
        -o "-h 127.0.0.1 -p $port -k $cluster -F -c max_connections=400" start >/dev/null 2>&1; then
      echo "postgresql://velkari@127.0.0.1:$port/postgres" >"$state/url"
      exit 0
    fi
  done
  echo "the throwaway cluster did not start; see $cluster/server.log" >&2
  exit 1
  ;;
stop)
  [ -f "$state/cluster" ] || exit 0
  cluster=$(cat "$state/cluster")
  cd /tmp
  if [ -f "$state/url" ]; then "${run[@]}" "$bin/pg_ctl" -D "$cluster/data" -m immediate -w stop >/dev/null 2>&1 || true; fi
  rm -rf "$cluster" "$state"
  ;;
*)
  echo "usage: $0 start|stop STATE_DIR" >&2
  exit 2
  ;;
esac
