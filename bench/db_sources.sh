#!/usr/bin/env bash
# A database source's redraw against fetching every row, on ROWS rows (default 1000000) of
# x, y, z: an SQLite file, a PostgreSQL 15 server of its own (initdb and pg_ctl in a
# scratch directory on a free loopback port, as nobody when run as root) and a ClickHouse
# server of its own (a small config: its ports, paths, 127.0.0.1); each server skipped
# when it is not installed. Checks the free disk first. Each source is measured by
# build/bench/db_view_bench: the first picture, the full scale and narrower views asked
# afresh, and SELECT x, y fetched whole, with the rows the engine sent.
#   bench/db_sources.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
bench="$build/bench/db_view_bench"
[[ -x "$bench" ]] || { echo "db_sources.sh: $bench is not built" >&2; exit 1; }
rows="${ROWS:-1000000}"
work="$(mktemp -d /tmp/curview-db-bench.XXXXXX)"
pgbin=/usr/lib/postgresql/15/bin
as_server_user=()
[[ $(id -u) -eq 0 ]] && as_server_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
clickhouse_pid=
cleanup() {
  if [[ -n $clickhouse_pid ]]; then
    kill "$clickhouse_pid" 2>/dev/null || true
    wait "$clickhouse_pid" 2>/dev/null || true
  fi
  if [[ -f "$work/pg/data/postmaster.pid" ]]; then
    (cd "$work" && "${as_server_user[@]}" "$pgbin/pg_ctl" -D "$work/pg/data" -m immediate -w stop >/dev/null 2>&1) || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# About 120 bytes a row in each engine, with its index on x.
need_kb=$((rows * 120 * 2 / 1024))
free_kb=$(df -Pk "$work" | awk 'NR == 2 {print $4}')
if ((free_kb < need_kb)); then
  echo "db_sources.sh: $((need_kb / 1024)) MiB needed in $work, $((free_kb / 1024)) MiB free" >&2
  exit 1
fi

# A free TCP port on 127.0.0.1.
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# The rows: x rising by a thousandth, y a saw with noise, z noise.
rows_sql="WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < $rows - 1)
  SELECT i * 0.001, ((i * 7919) % 1000) / 1000.0 + (i % 50000) / 50000.0, ((i * 104729) % 997) / 997.0 FROM c"

echo "== SQLite, $rows rows"
sqlite3 "$work/rows.db" "CREATE TABLE t (x REAL, y REAL, z REAL); INSERT INTO t $rows_sql; CREATE INDEX tx ON t (x);"
"$bench" "sqlite:$work/rows.db" t y

if [[ -x "$pgbin/pg_ctl" ]]; then
  echo "== PostgreSQL 15, $rows rows"
  mkdir -p "$work/pg"
  [[ $(id -u) -eq 0 ]] && chown nobody:nogroup "$work/pg" && chmod 755 "$work"
  port=$(free_port)
  (cd "$work/pg" && "${as_server_user[@]}" "$pgbin/initdb" -D "$work/pg/data" -U curview -A trust --no-sync >/dev/null)
  (cd "$work/pg" && "${as_server_user[@]}" "$pgbin/pg_ctl" -D "$work/pg/data" -l "$work/pg/log" -w \
    -o "-p $port -k $work/pg -c listen_addresses=127.0.0.1" start >/dev/null)
  uri="postgresql://curview@127.0.0.1:$port/postgres"
  psql -q "$uri" -c "CREATE TABLE t (x float8, y float8, z float8);
    INSERT INTO t SELECT i * 0.001, ((i * 7919) % 1000) / 1000.0 + (i % 50000) / 50000.0,
      ((i * 104729) % 997) / 997.0 FROM generate_series(0::bigint, $rows - 1) AS i;
    CREATE INDEX tx ON t (x);" -c "VACUUM ANALYZE t;"
  "$bench" "$uri" t y
else
  echo "== PostgreSQL: postgresql-15 is not installed"
fi

if [[ -x /usr/sbin/clickhouse-server ]]; then
  echo "== ClickHouse, $rows rows"
  ch="$work/ch"
  mkdir -p "$ch"
  http=$(free_port)
  tcp=$(free_port)
  cat >"$ch/users.xml" <<'USERS'
<yandex><profiles><default></default></profiles><users><default><password></password><networks><ip>127.0.0.1</ip></networks><profile>default</profile><quota>default</quota></default></users><quotas><default></default></quotas></yandex>
USERS
  cat >"$ch/config.xml" <<CONFIG
<yandex><logger><level>warning</level><log>$ch/server.log</log><errorlog>$ch/error.log</errorlog><console>0</console></logger>
<http_port>$http</http_port><tcp_port>$tcp</tcp_port><listen_host>127.0.0.1</listen_host><path>$ch/data/</path>
<tmp_path>$ch/tmp/</tmp_path><user_files_path>$ch/user_files/</user_files_path><format_schema_path>$ch/schemas/</format_schema_path>
<users_config>$ch/users.xml</users_config><default_profile>default</default_profile><default_database>default</default_database>
<mark_cache_size>5368709</mark_cache_size></yandex>
CONFIG
  /usr/sbin/clickhouse-server --config-file="$ch/config.xml" >/dev/null 2>&1 &
  clickhouse_pid=$!
  for _ in $(seq 600); do
    curl -s "http://127.0.0.1:$http/ping" 2>/dev/null | grep -q Ok && break
    sleep 0.1
  done
  curl -s "http://127.0.0.1:$http/" --data-binary "CREATE TABLE t (x Float64, y Float64, z Float64) ENGINE = MergeTree ORDER BY x"
  curl -s "http://127.0.0.1:$http/" --data-binary "INSERT INTO t SELECT number * 0.001,
    ((number * 7919) % 1000) / 1000.0 + (number % 50000) / 50000.0, ((number * 104729) % 997) / 997.0 FROM numbers($rows)"
  "$bench" "clickhouse://127.0.0.1:$http/default" t y
else
  echo "== ClickHouse: clickhouse-server is not installed"
fi
