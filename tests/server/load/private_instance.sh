# Sourced by the load and fault tests: a MariaDB and tableserver of their
# own under a temporary folder, on free ports the kernel picks (apart from
# the developer's instance and from other tests running beside), stopped and
# removed on exit.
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
free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])' 2>/dev/null ||
    echo $(( ${1} + 20000 + RANDOM % 20000 ))
}
export TS_DB_PORT TS_PORT_MAIN TS_PORT_SUB TS_PORT_SUBEX
TS_DB_PORT=$(free_port "$OFFSET")
TS_PORT_MAIN=$(free_port "$OFFSET") TS_PORT_SUB=$(free_port "$OFFSET") TS_PORT_SUBEX=$(free_port "$OFFSET")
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
