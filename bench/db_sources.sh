#!/usr/bin/env bash
# A database source's redraw against fetching every row. The rows (x, y, z) come
# from build/bench/db_rows (seeded) and are loaded by each engine's own bulk path:
# ROWS of them (default 1000000) into a PostgreSQL 15 server of its own (initdb and
# pg_ctl in a scratch directory on a free loopback port, as nobody when run as root,
# COPY ... FORMAT csv, an index on x), into a ClickHouse server of its own (INSERT
# ... FORMAT CSV, a MergeTree ordered by x) and, with SHARDS=1 (the default), into
# two ClickHouse shards behind a Distributed table d (the first server holds one
# shard and d, a second server the other); SQLITE_ROWS of them (default ROWS, at
# most 10000000) into an SQLite file with an index on x and into a CSV file that
# curview reads. Each server skipped when it is not installed. Checks the free disk
# first. Each source is measured by build/bench/db_view_bench: the first picture,
# the full scale and narrower views asked afresh, with the rows the engine sent;
# then SELECT x, y fetched whole by the engine's own client into /dev/null (psql's
# COPY TO STDOUT, curl; SQLite's through db_view_bench) and, up to WHOLE_MAX rows
# (default 10000000), by db_view_bench into its rows.
#   bench/db_sources.sh [BUILD_DIR]
# Settings: Y (the series drawn, default "y,z"), PG_WORKERS (the server's
# max_parallel_workers_per_gather, default 4), CH_THREADS (ClickHouse's max_threads,
# default 4), DATA (a directory that keeps the loaded rows between runs: loaded once,
# never removed; default a scratch directory removed at the end), LOAD_ONLY=1 (load
# into DATA and stop), HOLD=1 (load, print the sources and keep the servers up until
# stopped, for EXPLAIN and the engines' logs).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
bench="$build/bench/db_view_bench"
make_rows="$build/bench/db_rows"
for program in "$bench" "$make_rows"; do
  [[ -x "$program" ]] || { echo "db_sources.sh: $program is not built" >&2; exit 1; }
done
rows="${ROWS:-1000000}"
sqlite_rows="${SQLITE_ROWS:-$((rows < 10000000 ? rows : 10000000))}"
series="${Y:-y,z}"
shards="${SHARDS:-1}"
pg_workers="${PG_WORKERS:-4}"
ch_threads="${CH_THREADS:-4}"
whole_max="${WHOLE_MAX:-10000000}"
seed=2027
if [[ -n ${DATA:-} ]]; then
  work="$DATA"
  mkdir -p "$work"
  keep=1
else
  work="$(mktemp -d /tmp/curview-db-bench.XXXXXX)"
  keep=0
fi
work="$(cd "$work" && pwd)"
pgbin=/usr/lib/postgresql/15/bin
as_server_user=()
[[ $(id -u) -eq 0 ]] && as_server_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
clickhouse_pids=()
cleanup() {
  for pid in "${clickhouse_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  if [[ -f "$work/pg/data/postmaster.pid" ]]; then
    (cd "$work" && "${as_server_user[@]}" "$pgbin/pg_ctl" -D "$work/pg/data" -m fast -w stop >/dev/null 2>&1) || true
  fi
  ((keep)) || rm -rf "$work"
}
trap cleanup EXIT

# Bytes a row takes while loading, index and log included: PostgreSQL about 90, each ClickHouse
# copy about 70 before its parts are merged (30 after; twice with the shards), SQLite about 60,
# the CSV about 30. At 100M rows about 23 GB are asked for; 22 GB were used at the most, 13 to 18 GB after.
need_kb=$(((rows * (90 + 70 + 70 * shards) + sqlite_rows * 90) / 1024))
[[ -f "$work/loaded" ]] && need_kb=0
free_kb=$(df -Pk "$work" | awk 'NR == 2 {print $4}')
if ((free_kb < need_kb)); then
  echo "db_sources.sh: $((need_kb / 1024)) MiB needed in $work, $((free_kb / 1024)) MiB free" >&2
  exit 1
fi
echo "== $(date -u '+%F %T') UTC, load average $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores," \
  "$((need_kb / 1024)) MiB needed, $((free_kb / 1024)) MiB free in $work"

# A free TCP port on 127.0.0.1.
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Runs a command, its output into /dev/null, and prints its wall time in milliseconds after label.
timed() {
  local label=$1
  shift
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  printf '%-22s %10.1f ms\n' "$label" "$(((end - start) / 1000))e-3"
}

# The line of the engine's own client fetching SELECT x, y whole.
whole_by_client() {
  timed "SELECT x, y by client" "$@"
}

# ---- SQLite and the CSV file -------------------------------------------------

if [[ ! -f "$work/loaded-sqlite" ]]; then
  rm -f "$work/rows.db" "$work/rows.csv"
  "$make_rows" "$sqlite_rows" "$seed" --header >"$work/rows.csv"
  sqlite3 "$work/rows.db" "CREATE TABLE t (x REAL, y REAL, z REAL);" ".mode csv" \
    ".import --skip 1 $work/rows.csv t" "CREATE INDEX tx ON t (x);"
  touch "$work/loaded-sqlite"
fi

# ---- PostgreSQL --------------------------------------------------------------

pg_uri=
if [[ -x "$pgbin/pg_ctl" ]]; then
  mkdir -p "$work/pg"
  [[ $(id -u) -eq 0 ]] && chown nobody:nogroup "$work/pg" && chmod 755 "$work"
  port=$(free_port)
  if [[ ! -d "$work/pg/data" ]]; then
    (cd "$work/pg" && "${as_server_user[@]}" "$pgbin/initdb" -D "$work/pg/data" -U curview -A trust --no-sync >/dev/null)
  fi
  (cd "$work/pg" && "${as_server_user[@]}" "$pgbin/pg_ctl" -D "$work/pg/data" -l "$work/pg/log" -w -t 300 \
    -o "-p $port -k $work/pg -c listen_addresses=127.0.0.1 -c fsync=off -c shared_buffers=1GB \
        -c max_parallel_workers_per_gather=$pg_workers -c max_parallel_workers=$pg_workers" start >/dev/null)
  pg_uri="postgresql://curview@127.0.0.1:$port/postgres"
  if [[ ! -f "$work/loaded-pg" ]]; then
    psql -q "$pg_uri" -c "DROP TABLE IF EXISTS t; CREATE TABLE t (x float8, y float8, z float8);"
    "$make_rows" "$rows" "$seed" | psql -q "$pg_uri" -c "COPY t FROM STDIN (FORMAT csv)"
    psql -q "$pg_uri" -c "CREATE INDEX tx ON t (x);" -c "VACUUM ANALYZE t;"
    touch "$work/loaded-pg"
  fi
fi

# ---- ClickHouse --------------------------------------------------------------

# Starts a ClickHouse server on the directory $1 with the cluster "two" of the native ports $3 $4;
# its HTTP port in $2.
start_clickhouse() {
  local ch=$1 http=$2 tcp=$3 shard_a=$4 shard_b=$5
  mkdir -p "$ch"
  cat >"$ch/users.xml" <<USERS
<yandex><profiles><default><max_threads>$ch_threads</max_threads></default></profiles><users><default><password></password><networks><ip>127.0.0.1</ip></networks><profile>default</profile><quota>default</quota></default></users><quotas><default></default></quotas></yandex>
USERS
  cat >"$ch/config.xml" <<CONFIG
<yandex><logger><level>warning</level><log>$ch/server.log</log><errorlog>$ch/error.log</errorlog><console>0</console></logger>
<http_port>$http</http_port><tcp_port>$tcp</tcp_port><listen_host>127.0.0.1</listen_host><path>$ch/data/</path>
<tmp_path>$ch/tmp/</tmp_path><user_files_path>$ch/user_files/</user_files_path><format_schema_path>$ch/schemas/</format_schema_path>
<users_config>$ch/users.xml</users_config><default_profile>default</default_profile><default_database>default</default_database>
<mark_cache_size>536870912</mark_cache_size>
<remote_servers><two><shard><replica><host>127.0.0.1</host><port>$shard_a</port></replica></shard><shard><replica><host>127.0.0.1</host><port>$shard_b</port></replica></shard></two></remote_servers></yandex>
CONFIG
  /usr/sbin/clickhouse-server --config-file="$ch/config.xml" >/dev/null 2>&1 &
  clickhouse_pids+=($!)
  for _ in $(seq 600); do
    curl -s "http://127.0.0.1:$http/ping" 2>/dev/null | grep -q Ok && return 0
    sleep 0.1
  done
  echo "db_sources.sh: ClickHouse did not start ($ch/error.log)" >&2
  return 1
}

# Posts the query $2 to the server at HTTP port $1, standard input streamed after it as its data.
ask_clickhouse() {
  curl -sS --fail-with-body -X POST -T - -H 'Expect:' \
    "http://127.0.0.1:$1/?query=$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' "$2")"
}

ch_uri=
if [[ -x /usr/sbin/clickhouse-server ]]; then
  http_a=$(free_port) tcp_a=$(free_port) http_b=$(free_port) tcp_b=$(free_port)
  start_clickhouse "$work/ch1" "$http_a" "$tcp_a" "$tcp_a" "$tcp_b"
  ((shards)) && start_clickhouse "$work/ch2" "$http_b" "$tcp_b" "$tcp_a" "$tcp_b"
  columns="(x Float64, y Float64, z Float64)"
  if [[ ! -f "$work/loaded-ch" ]]; then
    ask_clickhouse "$http_a" "DROP TABLE IF EXISTS t" </dev/null
    ask_clickhouse "$http_a" "CREATE TABLE t $columns ENGINE = MergeTree ORDER BY x" </dev/null
    "$make_rows" "$rows" "$seed" | ask_clickhouse "$http_a" "INSERT INTO t FORMAT CSV"
    touch "$work/loaded-ch"
  fi
  if ((shards)) && [[ ! -f "$work/loaded-shards" ]]; then
    for http in "$http_a" "$http_b"; do
      ask_clickhouse "$http" "DROP TABLE IF EXISTS s" </dev/null
      ask_clickhouse "$http" "CREATE TABLE s $columns ENGINE = MergeTree ORDER BY x" </dev/null
    done
    ask_clickhouse "$http_a" "INSERT INTO s SELECT * FROM t WHERE cityHash64(x, y, z) % 2 = 0" </dev/null
    ask_clickhouse "$http_b" "INSERT INTO s SELECT * FROM remote('127.0.0.1:$tcp_a', default, t)
      WHERE cityHash64(x, y, z) % 2 = 1" </dev/null
    ask_clickhouse "$http_a" "DROP TABLE IF EXISTS d" </dev/null
    ask_clickhouse "$http_a" "CREATE TABLE d $columns ENGINE = Distributed(two, default, s)" </dev/null
    touch "$work/loaded-shards"
  fi
  ch_uri="clickhouse://127.0.0.1:$http_a/default"
fi
touch "$work/loaded"
[[ ${LOAD_ONLY:-0} == 1 ]] && exit 0
if [[ ${HOLD:-0} == 1 ]]; then
  echo "sqlite:$work/rows.db $pg_uri $ch_uri"
  sleep infinity
fi

# ---- The figures -------------------------------------------------------------

# db_view_bench on source $1, table $2, its own whole fetch only up to WHOLE_MAX rows ($3).
view_bench() {
  if (($3 <= whole_max)); then
    "$bench" "$1" "$2" "$series"
  else
    "$bench" "$1" "$2" "$series" --no-whole
  fi
}

echo "== CSV file read by curview, $sqlite_rows rows ($(du -m "$work/rows.csv" | cut -f1) MB, in the page cache)"
cat "$work/rows.csv" >/dev/null
"$bench" "$work/rows.csv" - "$series"
timed "curview-render, whole" "$build/curview-render" "$work/rows.csv" -y "$series" -o "$work/csv.png"

echo "== SQLite, $sqlite_rows rows"
view_bench "sqlite:$work/rows.db" t "$sqlite_rows"
whole_by_client sqlite3 "$work/rows.db" "SELECT x, y FROM t"

if [[ -n $pg_uri ]]; then
  echo "== PostgreSQL 15, $rows rows, max_parallel_workers_per_gather $pg_workers"
  view_bench "$pg_uri" t "$rows"
  whole_by_client psql -q "$pg_uri" -c "COPY (SELECT x, y FROM t) TO STDOUT"
else
  echo "== PostgreSQL: postgresql-15 is not installed"
fi

if [[ -n $ch_uri ]]; then
  echo "== ClickHouse, one server, $rows rows, max_threads $ch_threads"
  view_bench "$ch_uri" t "$rows"
  whole_by_client ask_clickhouse "$http_a" "SELECT x, y FROM t FORMAT TabSeparated" </dev/null
  if ((shards)); then
    echo "== ClickHouse, two shards behind a Distributed table, $rows rows, max_threads $ch_threads"
    view_bench "$ch_uri" d "$rows"
    whole_by_client ask_clickhouse "$http_a" "SELECT x, y FROM d FORMAT TabSeparated" </dev/null
  fi
else
  echo "== ClickHouse: clickhouse-server is not installed"
fi
echo "== $(date -u '+%F %T') UTC, load average $(cut -d' ' -f1-3 /proc/loadavg)"
