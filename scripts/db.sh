#!/usr/bin/env bash
# The reference server's private MariaDB instance and tableserver.
#
#   scripts/db.sh init        create the instance, databases, accounts, schema, seed rows
#   scripts/db.sh start       init, start MariaDB, then tableserver in the background
#   scripts/db.sh stop        stop tableserver and MariaDB
#   scripts/db.sh status      tell what runs (exit 0 when both run)
#   scripts/db.sh load FILE DATABASE   run an SQL file as the admin (exports, seed data)
#   scripts/db.sh raid-tables make the score table of every raidMasters row
#
# Everything lives under $TS_VAR (default: var/ of the checkout); no system
# service is used. Works as root (MariaDB runs with --user=root) or as a user.
# Every setting below can be given in the environment. Safe to run again.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
VAR=${TS_VAR:-$ROOT/var}
DB_DIR=$VAR/db
DATA=$DB_DIR/data
RUN=$VAR/run
LOGS=$VAR/log
CNF=$DB_DIR/my.cnf
SOCK=${TS_DB_SOCKET:-$RUN/mariadb.sock}
DB_PORT=${TS_DB_PORT:-3307}
DB_BIND=${TS_DB_BIND:-127.0.0.1}
BIND=${TS_BIND:-127.0.0.1}
PORT_MAIN=${TS_PORT_MAIN:-8100}
PORT_SUB=${TS_PORT_SUB:-8101}
PORT_SUBEX=${TS_PORT_SUBEX:-8102}
PUBLIC_URL=${TS_PUBLIC_URL:-http://127.0.0.1:$PORT_MAIN}
DB_MAIN=${TS_DB_MAIN:-main}
DB_SUB=${TS_DB_SUB:-sub}
DB_SUBEX=${TS_DB_SUBEX:-subex}
STATEMENT_TIME=${TS_STATEMENT_TIME:-5}
BUILD_DIR=${BUILD_DIR:-build}
TS_BIN=${TS_BIN:-$ROOT/$BUILD_DIR/tableserver}
# The build's stand-in assets (tools/artgen) with their list, when built.
if [ -z "${TS_ASSETS:-}" ] && [ -f "$ROOT/$BUILD_DIR/assets/loadfiles.sql" ]; then
  ASSETS=$ROOT/$BUILD_DIR/assets
else
  ASSETS=${TS_ASSETS:-$ROOT/server/www/assets}
fi
PAGES=${TS_PAGES:-$ROOT/server/www}
TOKEN_LIFETIME=${TS_TOKEN_LIFETIME:-3600}
THREADS=${TS_THREADS:-32}
DB_PID=$RUN/mariadb.pid
TS_PID=$RUN/tableserver.pid
ACCOUNTS=$DB_DIR/accounts.env
CONF=$VAR/tableserver.ini
ENV_FILE=$VAR/tableserver.env

if [ "$(id -u)" -eq 0 ]; then
  ADMIN=root
  RUN_AS=(--user=root)
else
  ADMIN=$(id -un)
  RUN_AS=()
fi

say() { echo "db.sh: $*"; }
die() { echo "db.sh: $*" >&2; exit 1; }

find_bin() {
  local b
  for b in "$@"; do
    if command -v "$b" >/dev/null 2>&1; then command -v "$b"; return 0; fi
    if [ -x "/usr/sbin/$b" ]; then echo "/usr/sbin/$b"; return 0; fi
  done
  return 1
}
MARIADBD=$(find_bin mariadbd mysqld) || die "MariaDB server not installed (bash scripts/install-deps.sh)"
INSTALL_DB=$(find_bin mariadb-install-db mysql_install_db) || die "mariadb-install-db not found"
CLIENT=$(find_bin mariadb mysql) || die "MariaDB client not found"

admin() { "$CLIENT" --no-defaults --socket="$SOCK" -u "$ADMIN" --batch --skip-column-names "$@"; }

# Whether the pid file names a live process whose command is the expected
# program (a pid reused by another program counts as dead).
alive() {  # pid-file program-name...
  local f=$1 pid cmd name
  shift
  [ -f "$f" ] || return 1
  pid=$(cat "$f" 2>/dev/null) || return 1
  [[ $pid =~ ^[0-9]+$ ]] || return 1
  kill -0 "$pid" 2>/dev/null || return 1
  [ $# -eq 0 ] && return 0
  cmd=$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null) || return 1
  cmd=${cmd%% *}
  for name in "$@"; do
    [ "${cmd##*/}" = "$name" ] && return 0
  done
  return 1
}
db_alive() { alive "$DB_PID" mariadbd mysqld; }
ts_alive() { alive "$TS_PID" "$(basename "$TS_BIN")" tableserver; }

db_running() { db_alive && admin -e 'SELECT 1' >/dev/null 2>&1; }

write_cnf() {
  mkdir -p "$DATA" "$RUN" "$LOGS"
  cat >"$CNF" <<EOF
# Written by scripts/db.sh; change the settings there, not here.
[mariadbd]
datadir=$DATA
socket=$SOCK
port=$DB_PORT
bind-address=$DB_BIND
pid-file=$DB_PID
log-error=$LOGS/mariadb.err
skip-name-resolve
skip-log-bin
character-set-server=utf8mb4
collation-server=utf8mb4_nopad_bin
innodb_buffer_pool_size=128M
# A development instance: a crash may lose the last second of commits.
innodb_flush_log_at_trx_commit=2
max_connections=500
EOF
}

start_db() {
  if db_running; then return 0; fi
  write_cnf
  if [ ! -d "$DATA/mysql" ]; then
    say "creating the MariaDB instance in $DATA"
    "$INSTALL_DB" --no-defaults --datadir="$DATA" "${RUN_AS[@]}" \
      --auth-root-authentication-method=socket --auth-root-socket-user="$ADMIN" \
      --skip-test-db --skip-name-resolve >"$LOGS/install-db.log" 2>&1 ||
      { cat "$LOGS/install-db.log" >&2; die "mariadb-install-db failed"; }
  fi
  rm -f "$DB_PID"
  say "starting MariaDB (socket $SOCK, port $DB_BIND:$DB_PORT)"
  setsid "$MARIADBD" --defaults-file="$CNF" "${RUN_AS[@]}" </dev/null >>"$LOGS/mariadb.out" 2>&1 &
  local i
  for i in $(seq 1 150); do
    if [ -f "$DB_PID" ] && admin -e 'SELECT 1' >/dev/null 2>&1; then return 0; fi
    sleep 0.2
  done
  tail -n 20 "$LOGS/mariadb.err" >&2 || true
  die "MariaDB did not come up"
}

stop_pid() {  # pid-file name program-name...
  local f=$1 name=$2 pid i
  shift 2
  if ! alive "$f" "$@"; then rm -f "$f"; return 0; fi
  pid=$(cat "$f")
  say "stopping $name (pid $pid)"
  kill -TERM "$pid" 2>/dev/null || true
  for i in $(seq 1 150); do
    kill -0 "$pid" 2>/dev/null || { rm -f "$f"; return 0; }
    sleep 0.2
  done
  kill -KILL "$pid" 2>/dev/null || true
  rm -f "$f"
}

new_password() { head -c 18 /dev/urandom | base64 | tr -d '/+=' | head -c 24; }

# One generated password per database account, kept in $ACCOUNTS (mode 600).
password_of() {  # database
  local var="PW_$1"
  if [ -f "$ACCOUNTS" ]; then
    # shellcheck disable=SC1090
    . "$ACCOUNTS"
  fi
  if [ -z "${!var:-}" ]; then
    (umask 077; echo "$var=$(new_password)" >>"$ACCOUNTS")
    # shellcheck disable=SC1090
    . "$ACCOUNTS"
  fi
  echo "${!var}"
}

# Account names: the database's name with the prefix "ts_".
grant() {  # database password
  local db=$1 pw=$2 user="ts_$1" host
  for host in localhost 127.0.0.1; do
    admin <<EOF
CREATE USER IF NOT EXISTS '$user'@'$host' IDENTIFIED BY '$pw';
ALTER USER '$user'@'$host' IDENTIFIED BY '$pw' WITH MAX_STATEMENT_TIME $STATEMENT_TIME;
REVOKE ALL PRIVILEGES, GRANT OPTION FROM '$user'@'$host';
GRANT SELECT, INSERT, UPDATE, DELETE ON \`$db\`.* TO '$user'@'$host';
EOF
  done
}

raid_tables() {
  local name target template
  template=$(cat "$ROOT/server/schema/raid_score.sql")
  while IFS=$'\t' read -r name target; do
    [ -n "$name" ] || continue
    if ! [[ $name =~ ^[A-Za-z][A-Za-z0-9_]{0,63}$ ]]; then
      say "skipping score table name that is not a plain name: $name"
      continue
    fi
    case "$target" in
      sub) target=$DB_SUB ;; subex) target=$DB_SUBEX ;; *) target=$DB_MAIN ;;
    esac
    admin "$target" <<<"${template//@TABLE@/$name}"
  done < <(admin -e "SELECT r.tablename,
      COALESCE(JSON_UNQUOTE(JSON_EXTRACT(a.server, CONCAT('\$.\"', r.tablename, '\"'))), 'main')
    FROM \`$DB_SUB\`.raidMasters r
    LEFT JOIN \`$DB_MAIN\`.appMasters a ON a.id = 1 AND JSON_VALID(a.server)
    WHERE r.tablename REGEXP '^[A-Za-z][A-Za-z0-9_]{0,63}$'")
}

write_config() {
  umask 077
  cat >"$CONF" <<EOF
# Written by scripts/db.sh; change the settings there, not here.
bind = "$BIND"
port-main = $PORT_MAIN
port-sub = $PORT_SUB
port-subex = $PORT_SUBEX
db-socket = "$SOCK"
db-main = "$DB_MAIN"
db-sub = "$DB_SUB"
db-subex = "$DB_SUBEX"
db-user-main = "ts_$DB_MAIN"
db-user-sub = "ts_$DB_SUB"
db-user-subex = "ts_$DB_SUBEX"
db-password-main = "$(password_of "$DB_MAIN")"
db-password-sub = "$(password_of "$DB_SUB")"
db-password-subex = "$(password_of "$DB_SUBEX")"
statement-time = $STATEMENT_TIME
assets = "$ASSETS"
pages = "$PAGES"
token-lifetime = $TOKEN_LIFETIME
threads = $THREADS
pid-file = "$TS_PID"
EOF
  # For the tests: they use the "_test" databases and their accounts.
  cat >"$ENV_FILE" <<EOF
TS_DB_SOCKET=$SOCK
TS_DB_HOST=127.0.0.1
TS_DB_PORT=$DB_PORT
TS_DB_MAIN=${DB_MAIN}_test
TS_DB_SUB=${DB_SUB}_test
TS_DB_SUBEX=${DB_SUBEX}_test
TS_DB_USER_MAIN=ts_${DB_MAIN}_test
TS_DB_USER_SUB=ts_${DB_SUB}_test
TS_DB_USER_SUBEX=ts_${DB_SUBEX}_test
TS_DB_PASSWORD_MAIN=$(password_of "${DB_MAIN}_test")
TS_DB_PASSWORD_SUB=$(password_of "${DB_SUB}_test")
TS_DB_PASSWORD_SUBEX=$(password_of "${DB_SUBEX}_test")
TS_STATEMENT_TIME=$STATEMENT_TIME
TS_URL_MAIN=http://$BIND:$PORT_MAIN
TS_URL_SUB=http://$BIND:$PORT_SUB
TS_URL_SUBEX=http://$BIND:$PORT_SUBEX
EOF
}

init() {
  local was_running=1 pair db schema
  db_running || was_running=0
  start_db
  # Each logical server's database, and a twin with "_test" for the tests.
  for pair in "$DB_MAIN:main" "$DB_SUB:sub" "$DB_SUBEX:subex" \
    "${DB_MAIN}_test:main" "${DB_SUB}_test:sub" "${DB_SUBEX}_test:subex"; do
    db=${pair%%:*}
    schema=${pair##*:}
    [[ $db =~ ^[A-Za-z0-9_]{1,48}$ ]] || die "database names are letters, digits and _: $db"
    admin -e "CREATE DATABASE IF NOT EXISTS \`$db\` CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin"
    admin "$db" <"$ROOT/server/schema/$schema.sql"
    sed "s|@PUBLIC_URL@|$PUBLIC_URL|g" "$ROOT/server/seed/$schema.sql" | admin "$db" >/dev/null
    grant "$db" "$(password_of "$db")"
  done
  admin -e "FLUSH PRIVILEGES"
  # The asset list of the served files, when the folder has one.
  if [ -f "$ASSETS/loadfiles.sql" ]; then admin "$DB_SUBEX" <"$ASSETS/loadfiles.sql" >/dev/null; fi
  raid_tables
  write_config
  say "databases $DB_MAIN, $DB_SUB, $DB_SUBEX ready (data in $DATA)"
  if [ "$was_running" = 0 ] && [ "${1:-}" != keep ]; then stop_pid "$DB_PID" MariaDB mariadbd mysqld; fi
}

start_server() {
  if ts_alive; then say "tableserver already runs (pid $(cat "$TS_PID"))"; return 0; fi
  # A pid file left by a tableserver that died (or a pid now used by
  # another program): start a new one.
  if [ ! -x "$TS_BIN" ]; then
    say "warning: $TS_BIN is not built; only the database runs (build it, or set TS_BIN)"
    return 0
  fi
  rm -f "$TS_PID"
  say "starting tableserver on $BIND:$PORT_MAIN, $PORT_SUB, $PORT_SUBEX"
  setsid "$TS_BIN" --config "$CONF" </dev/null >>"$LOGS/tableserver.log" 2>&1 &
  local pid=$! i
  for i in $(seq 1 100); do
    if [ -f "$TS_PID" ]; then return 0; fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  tail -n 20 "$LOGS/tableserver.log" >&2 || true
  die "tableserver did not start (log: $LOGS/tableserver.log)"
}

case "${1:-}" in
  init) init ;;
  start)
    init keep
    start_server
    ;;
  stop)
    stop_pid "$TS_PID" tableserver "$(basename "$TS_BIN")" tableserver
    stop_pid "$DB_PID" MariaDB mariadbd mysqld
    ;;
  status)
    rc=0
    if db_running; then say "MariaDB runs (pid $(cat "$DB_PID"), socket $SOCK)"; else say "MariaDB is stopped"; rc=3; fi
    if ts_alive; then say "tableserver runs (pid $(cat "$TS_PID"), ports $PORT_MAIN $PORT_SUB $PORT_SUBEX)"; else say "tableserver is stopped"; rc=3; fi
    exit $rc
    ;;
  load)
    [ $# -eq 3 ] || die "usage: scripts/db.sh load FILE DATABASE"
    db_running || die "MariaDB is not running (scripts/db.sh start)"
    # Not strict: the developer export writes '' for the ids the database assigns.
    admin --init-command="SET SESSION sql_mode='NO_ENGINE_SUBSTITUTION'" "$3" <"$2"
    ;;
  raid-tables)
    db_running || die "MariaDB is not running (scripts/db.sh start)"
    raid_tables
    ;;
  *)
    sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
