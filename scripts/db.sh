#!/usr/bin/env bash
# The reference server's private MariaDB instance and tableserver.
#
#   scripts/db.sh init        create the instance, databases, accounts, schema, seed rows
#   scripts/db.sh start       init, start MariaDB, then tableserver in the background
#   scripts/db.sh stop        stop tableserver and MariaDB
#   scripts/db.sh status      tell what runs (exit 0 when both run)
#   scripts/db.sh load FILE DATABASE   run an SQL file as the admin (exports, seed data)
#   scripts/db.sh raid-tables make the score table of every raidMasters row
#   scripts/db.sh load-export DIR      load the developer export's files (game --export DIR)
#   scripts/db.sh seed-export [DIR]    remake server/seed/sub.sql from the export (made afresh
#                             by the built game when DIR is not given)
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
# Temporary tables of this instance only: instances sharing /tmp have
# removed each other's files under load.
DB_TMP=$DB_DIR/tmp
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
REQUEST_DEADLINE=${TS_REQUEST_DEADLINE:-3000}
ACCOUNTS_PER_ADDRESS=${TS_ACCOUNTS_PER_ADDRESS:-1000000}
PROOF_TRIES_PER_ADDRESS=${TS_PROOF_TRIES_PER_ADDRESS:-1000000}
CODE_MISSES_PER_ADDRESS=${TS_CODE_MISSES_PER_ADDRESS:-1000000}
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
  mkdir -p "$DATA" "$RUN" "$LOGS" "$DB_TMP"
  cat >"$CNF" <<EOF
# Written by scripts/db.sh; change the settings there, not here.
[mariadbd]
datadir=$DATA
socket=$SOCK
port=$DB_PORT
bind-address=$DB_BIND
pid-file=$DB_PID
tmpdir=$DB_TMP
log-error=$LOGS/mariadb.err
skip-name-resolve
skip-log-bin
character-set-server=utf8mb4
collation-server=utf8mb4_nopad_bin
innodb_buffer_pool_size=128M
# An answered write is on disk: a power loss drops no acknowledged purchase.
# The binary log is off; were it turned on, it is synced with each commit too.
innodb_flush_log_at_trx_commit=1
sync_binlog=1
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
      --skip-test-db --skip-name-resolve --tmpdir="$DB_TMP" >"$LOGS/install-db.log" 2>&1 ||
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

# A file's whole text as an SQL literal: quotes and backslashes escaped.
sql_text() {  # file
  printf "'"
  sed -e 's/\\/\\\\/g' -e "s/'/\\\\'/g" "$1"
  printf "'"
}

# The master rows the export's JSON files fill, for the "sub" database. The score battle's
# period is set around the time of loading, its length kept, so a fresh server runs it.
export_master_sql() {  # export-dir
  local dir=$1 f pair n name rows=""
  for f in data_trade data_piece data_raid data_raid_boss data_raid_scoregift data_raid_rankgift; do
    [ -f "$dir/$f" ] || die "the export in $dir lacks $f (game --export $dir)"
  done
  echo "-- The arena's prize list and the shard exchange's offers."
  echo "INSERT INTO \`battleMasters\` (\`id\`, \`battleopen\`, \`tradeopen\`, \`trade\`)"
  echo "VALUES (1, 1, 1, $(sql_text "$dir/data_trade"))"
  echo "ON DUPLICATE KEY UPDATE \`battleopen\` = VALUES(\`battleopen\`),"
  echo "  \`tradeopen\` = VALUES(\`tradeopen\`), \`trade\` = VALUES(\`trade\`);"
  echo "INSERT INTO \`pieceMasters\` (\`id\`, \`open\`, \`data\`)"
  echo "VALUES (1, 1, $(sql_text "$dir/data_piece"))"
  echo "ON DUPLICATE KEY UPDATE \`open\` = VALUES(\`open\`), \`data\` = VALUES(\`data\`);"
  # The summons by number: 1 for friend points, 2 for diamonds, 3 the event.
  for pair in 1:normal 2:dia 3:event; do
    n=${pair%%:*}
    name=${pair#*:}
    [ -f "$dir/gacha_$name" ] || continue
    rows="$rows${rows:+,
}($n, 1, '$name', $(sql_text "$dir/gacha_$name"), 1, '1.00')"
  done
  if [ -n "$rows" ]; then
    echo "-- The summons."
    echo "INSERT INTO \`gachaMasters\` (\`id\`, \`flag\`, \`name\`, \`data\`, \`open\`, \`ver\`) VALUES"
    echo "$rows"
    echo "ON DUPLICATE KEY UPDATE \`flag\` = VALUES(\`flag\`), \`name\` = VALUES(\`name\`),"
    echo "  \`data\` = VALUES(\`data\`), \`open\` = VALUES(\`open\`), \`ver\` = VALUES(\`ver\`);"
  fi
  echo "-- The score battle, running from half its length before the load."
  echo "SET @raid = $(sql_text "$dir/data_raid");"
  echo "SET @raid_length = CAST(JSON_VALUE(@raid, '\$.endtime') AS SIGNED) - CAST(JSON_VALUE(@raid, '\$.starttime') AS SIGNED);"
  echo "SET @raid_start = UNIX_TIMESTAMP() - @raid_length DIV 2;"
  echo "INSERT INTO \`raidMasters\` (\`id\`, \`name\`, \`open\`, \`tablename\`, \`starttime\`, \`endtime\`,"
  echo "  \`power\`, \`turn\`, \`map\`, \`img\`, \`block\`, \`boss\`, \`scoregift\`, \`rankgift\`)"
  echo "VALUES (1, JSON_VALUE(@raid, '\$.name'), 1, 'raidScore1', @raid_start, @raid_start + @raid_length,"
  echo "  CAST(JSON_VALUE(@raid, '\$.power') AS SIGNED), CAST(JSON_VALUE(@raid, '\$.turn') AS SIGNED),"
  echo "  JSON_VALUE(@raid, '\$.map'), JSON_VALUE(@raid, '\$.img'),"
  echo "  CAST(JSON_VALUE(@raid, '\$.block') AS SIGNED),"
  echo "  $(sql_text "$dir/data_raid_boss"),"
  echo "  $(sql_text "$dir/data_raid_scoregift"),"
  echo "  $(sql_text "$dir/data_raid_rankgift"))"
  echo "ON DUPLICATE KEY UPDATE \`name\` = VALUES(\`name\`), \`open\` = VALUES(\`open\`),"
  echo "  \`tablename\` = VALUES(\`tablename\`), \`starttime\` = VALUES(\`starttime\`),"
  echo "  \`endtime\` = VALUES(\`endtime\`), \`power\` = VALUES(\`power\`), \`turn\` = VALUES(\`turn\`),"
  echo "  \`map\` = VALUES(\`map\`), \`img\` = VALUES(\`img\`), \`block\` = VALUES(\`block\`),"
  echo "  \`boss\` = VALUES(\`boss\`), \`scoregift\` = VALUES(\`scoregift\`), \`rankgift\` = VALUES(\`rankgift\`);"
}

load_sql() {  # database (statements on standard input)
  # Not strict: the developer export writes '' for the ids the database assigns.
  admin --init-command="SET SESSION sql_mode='NO_ENGINE_SUBSTITUTION'" "$1"
}

load_export() {  # export-dir
  local dir=$1
  [ -d "$dir" ] || die "no export folder $dir (game --export $dir)"
  export_master_sql "$dir" | load_sql "$DB_SUB"
  local f
  for f in stagedata stagemasters; do
    [ -f "$dir/$f" ] || die "the export in $dir lacks $f"
    load_sql "$DB_SUB" <"$dir/$f"
  done
  # TS_EXPORT_ASSETS=0 leaves the asset list out (the tests' shared databases
  # keep the list their own cases set up).
  if [ "${TS_EXPORT_ASSETS:-1}" != 0 ] && [ -f "$dir/makeSQL" ]; then
    load_sql "$DB_SUBEX" <"$dir/makeSQL"
  fi
  admin "$DB_MAIN" -e "UPDATE appMasters SET raidId = 1 WHERE id = 1"
  raid_tables
  say "loaded the export of $dir into $DB_MAIN, $DB_SUB and $DB_SUBEX"
}

seed_export() {  # [export-dir]
  local dir=${1:-} made=""
  if [ -z "$dir" ]; then
    [ -x "$ROOT/$BUILD_DIR/game" ] || die "$ROOT/$BUILD_DIR/game is not built"
    dir=$(mktemp -d)
    made=$dir
    "$ROOT/$BUILD_DIR/game" --export "$dir" >/dev/null || { rm -rf "$made"; die "the export failed"; }
  fi
  local out=$ROOT/server/seed/sub.sql
  {
    echo "-- Seed rows of the \"sub\" server, made by scripts/db.sh seed-export from the"
    echo "-- developer export (game --export): the arena and shard shop switches and lists, the"
    echo "-- summons, the score battle (its period set around each load), and every quest area"
    echo "-- and stage with its scenes. Restored on every init; do not edit by hand."
    export_master_sql "$dir"
    echo "-- The stages."
    cat "$dir/stagedata"
    echo
    echo "-- The quest areas."
    cat "$dir/stagemasters"
    echo
  } >"$out.tmp"
  mv "$out.tmp" "$out"
  [ -n "$made" ] && rm -rf "$made"
  say "wrote $out"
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
request-deadline = $REQUEST_DEADLINE
# Every test and player here comes from loopback: the limits per address
# stand far above what the tests make.
accounts-per-address = $ACCOUNTS_PER_ADDRESS
proof-tries-per-address = $PROOF_TRIES_PER_ADDRESS
code-misses-per-address = $CODE_MISSES_PER_ADDRESS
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
  # The tests' twins get theirs too, before any server reads their tables; two
  # closed events of their own name the tables of the ranking's tests and
  # benchmark.
  admin "${DB_SUB}_test" -e "INSERT INTO raidMasters (id, name, open, tablename)
    VALUES (9001, 'ranking tests', 0, 'raidScoreRanking'),
      (9002, 'ranking benchmark', 0, 'raidScoreBench')
    ON DUPLICATE KEY UPDATE open = 0, tablename = VALUES(tablename)"
  DB_MAIN=${DB_MAIN}_test DB_SUB=${DB_SUB}_test DB_SUBEX=${DB_SUBEX}_test raid_tables
  # A table with a score table's columns that no event names: the server refuses it.
  admin "${DB_MAIN}_test" <<<"$(sed "s/@TABLE@/raidScoreStray/g" "$ROOT/server/schema/raid_score.sql")"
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
    load_sql "$3" <"$2"
    ;;
  load-export)
    [ $# -eq 2 ] || die "usage: scripts/db.sh load-export DIR"
    db_running || die "MariaDB is not running (scripts/db.sh start)"
    load_export "$2"
    ;;
  seed-export)
    [ $# -le 2 ] || die "usage: scripts/db.sh seed-export [DIR]"
    seed_export "${2:-}"
    ;;
  raid-tables)
    db_running || die "MariaDB is not running (scripts/db.sh start)"
    raid_tables
    ;;
  *)
    sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
