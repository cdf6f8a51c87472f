# Sourced by the load and fault tests: a MariaDB and tableserver of their
# own under a temporary folder, on ports apart from the developer's instance
# (the usual ports plus $OFFSET), stopped and removed on exit.
#   TS_BIN   the tableserver to run (default: build/tableserver)
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
DB_SH=$ROOT/scripts/db.sh
if ! command -v mariadbd >/dev/null && ! command -v mysqld >/dev/null &&
   ! [ -x /usr/sbin/mariadbd ] && ! [ -x /usr/sbin/mysqld ]; then
  echo "no MariaDB server installed: skipped"
  exit 77
fi
export TS_VAR
TS_VAR=$(mktemp -d /tmp/tableserver-private.XXXXXX)
export TS_DB_PORT=$(( ${TS_DB_PORT:-3307} + OFFSET ))
export TS_PORT_MAIN=$(( ${TS_PORT_MAIN:-8100} + OFFSET ))
export TS_PORT_SUB=$(( ${TS_PORT_SUB:-8101} + OFFSET ))
export TS_PORT_SUBEX=$(( ${TS_PORT_SUBEX:-8102} + OFFSET ))
export TS_PUBLIC_URL=http://127.0.0.1:$TS_PORT_MAIN
export TS_THREADS=${TS_THREADS:-16}
unset TS_DB_SOCKET TS_BIND
private_cleanup() {
  local rc=$?
  if [ "$rc" != 0 ] && [ -f "$TS_VAR/log/tableserver.log" ]; then
    echo "-- tableserver.log:"
    tail -n 20 "$TS_VAR/log/tableserver.log"
  fi
  bash "$DB_SH" stop >/dev/null 2>&1 || true
  rm -rf "$TS_VAR" "$TS_VAR.start.log"
}
trap private_cleanup EXIT
bash "$DB_SH" start >"$TS_VAR.start.log" 2>&1 || { cat "$TS_VAR.start.log"; exit 1; }
rm -f "$TS_VAR.start.log"
CONFIG=$TS_VAR/tableserver.ini
TS_PID_FILE=$TS_VAR/run/tableserver.pid
DB_PID_FILE=$TS_VAR/run/mariadb.pid
