#!/usr/bin/env bash
# scripts/db.sh on an instance of its own: pid files that name another
# program are never acted on, and init restores the master tables' seed rows.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
if ! command -v mariadbd >/dev/null 2>&1 && [ ! -x /usr/sbin/mariadbd ]; then
  echo "MariaDB is not installed: skipped"
  exit 77
fi
export TS_VAR
TS_VAR=$(mktemp -d /tmp/db_script_test.XXXXXX)
other=""
cleanup() {
  "$ROOT/scripts/db.sh" stop >/dev/null 2>&1 || true
  [ -n "$other" ] && kill "$other" 2>/dev/null || true
  rm -rf "$TS_VAR"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])' 2>/dev/null ||
    echo $((20000 + RANDOM % 20000))
}
export TS_DB_PORT TS_PORT_MAIN TS_PORT_SUB TS_PORT_SUBEX
TS_DB_PORT=$(free_port)
TS_PORT_MAIN=$(free_port) TS_PORT_SUB=$(free_port) TS_PORT_SUBEX=$(free_port)
export TS_BIN=$TS_VAR/no-tableserver

# Pid files naming a live process of another program (a reused pid).
mkdir -p "$TS_VAR/run"
sleep 300 &
other=$!
echo "$other" >"$TS_VAR/run/tableserver.pid"
echo "$other" >"$TS_VAR/run/mariadb.pid"
status=$("$ROOT/scripts/db.sh" status || true)
grep -q "tableserver is stopped" <<<"$status" || fail "status took a reused pid for tableserver: $status"
grep -q "MariaDB is stopped" <<<"$status" || fail "status took a reused pid for MariaDB: $status"
"$ROOT/scripts/db.sh" stop >/dev/null
kill -0 "$other" 2>/dev/null || fail "stop killed a process that is not ours"
[ ! -f "$TS_VAR/run/tableserver.pid" ] || fail "stop kept a stale pid file"

# Master rows a client (or anyone) changed come back with init.
"$ROOT/scripts/db.sh" start >"$TS_VAR/start.log" 2>&1 || { cat "$TS_VAR/start.log" >&2; fail "start"; }
if [ "$(id -u)" -eq 0 ]; then admin_user=root; else admin_user=$(id -un); fi
admin() { mariadb --no-defaults --socket="$TS_VAR/run/mariadb.sock" -u "$admin_user" --batch --skip-column-names "$@"; }
admin main -e "UPDATE appMasters SET fileDLurl='http://elsewhere/', openGoogle=0, veriOS='9.9', server='{}' WHERE id=1"
admin sub -e "UPDATE battleMasters SET battleopen=0 WHERE id=1; UPDATE pieceMasters SET open=0 WHERE id=1"
"$ROOT/scripts/db.sh" init >"$TS_VAR/init.log" 2>&1 || { cat "$TS_VAR/init.log" >&2; fail "init"; }
row=$(admin main -e "SELECT openGoogle, veriOS, fileDLurl LIKE 'http://127.0.0.1:%', server LIKE '%subex%' FROM appMasters WHERE id=1")
[ "$row" = "$(printf '1\t1.04\t1\t1')" ] || fail "appMasters not restored: $row"
[ "$(admin sub -e "SELECT battleopen FROM battleMasters WHERE id=1")" = 1 ] || fail "battleMasters not restored"
[ "$(admin sub -e "SELECT open FROM pieceMasters WHERE id=1")" = 1 ] || fail "pieceMasters not restored"
# The seed made from the developer export: a score battle running at every init, every area.
[ "$(admin sub -e "SELECT starttime <= UNIX_TIMESTAMP() AND endtime > UNIX_TIMESTAMP() + 3600 FROM raidMasters WHERE id=1")" = 1 ] ||
  fail "the seeded score battle is not running"
[ "$(admin main -e "SELECT raidId FROM appMasters WHERE id=1")" = 1 ] || fail "appMasters does not name the score battle"
[ "$(admin sub -e "SELECT COUNT(*) FROM stageMasters WHERE advflag = 1")" -ge 25 ] || fail "the seeded areas lack their scenes"

# An answered write is on disk before the answer.
[ "$(admin -e "SELECT @@innodb_flush_log_at_trx_commit")" = 1 ] ||
  fail "MariaDB does not flush each commit to disk"

# An asset folder with its list (as the art generator writes it): init loads the rows.
mkdir -p "$TS_VAR/assets"
echo "INSERT INTO \`loadfiles\` (\`directory\`,\`name\`,\`tag\`,\`flag\`,\`modified\`) VALUES ('sound/','t.wav',1,0,5) ON DUPLICATE KEY UPDATE \`modified\`=VALUES(\`modified\`);" >"$TS_VAR/assets/loadfiles.sql"
TS_ASSETS="$TS_VAR/assets" "$ROOT/scripts/db.sh" init >/dev/null 2>&1 || fail "init with an asset list"
[ "$(admin subex -e "SELECT tag, modified FROM loadfiles WHERE name='t.wav'")" = "$(printf '1\t5')" ] ||
  fail "the asset list was not loaded"
echo "db.sh script test passed"
