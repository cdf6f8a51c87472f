#!/usr/bin/env bash
# Faults under load, on a MariaDB and tableserver of their own: the server
# killed and started again, the database frozen and resumed, costly requests
# and a flood of sockets from another address, strangers' saves, idle and
# slow clients, oversized and chunked bodies. No confirmed save may be lost.
#   tests/server/load/fault_test.sh build/tests/tableserver_load
set -euo pipefail
LOAD=$1
OFFSET=1500
source "$(dirname "$0")/private_instance.sh"

step() { echo "== $*"; }

# Waits until `pid` is no tableserver any more. A killed process may stay a
# zombie a while, or its number go to another process at once; a pid file
# naming either would make db.sh think the server still runs, so it goes.
gone() {
  local pid=$1 i
  for i in $(seq 1 50); do
    if ! tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q tableserver; then
      [ "$(cat "$TS_PID_FILE" 2>/dev/null)" = "$pid" ] && rm -f "$TS_PID_FILE"
      return 0
    fi
    sleep 0.1
  done
  echo "FAIL: tableserver $pid did not end"
  exit 1
}

step "tableserver killed (-9) mid-load, then db.sh start"
"$LOAD" --config "$CONFIG" --clients 40 --seconds 10 --think-ms 20 --allow-errors &
client=$!
sleep 3
victim=$(cat "$TS_PID_FILE")
kill -9 "$victim"
gone "$victim"
bash "$DB_SH" start >/dev/null
wait "$client"
kill -0 "$(cat "$TS_PID_FILE")" || { echo "FAIL: tableserver is not running"; exit 1; }

step "MariaDB frozen for 3 s mid-load, then resumed"
"$LOAD" --config "$CONFIG" --clients 40 --seconds 10 --think-ms 20 --allow-errors &
client=$!
sleep 3
kill -STOP "$(cat "$DB_PID_FILE")"
sleep 3
kill -CONT "$(cat "$DB_PID_FILE")"
wait "$client"
kill -0 "$(cat "$TS_PID_FILE")" || { echo "FAIL: tableserver is not running"; exit 1; }

# Devices give up after 5 s and save again; the server drops what has waited
# 3 s for the database, so an abandoned save never lands after a newer one.
step "MariaDB frozen for 10 s under 100 saving clients that give up after 5 s"
"$LOAD" --config "$CONFIG" --clients 100 --seconds 20 --think-ms 20 --timeout-ms 5000 \
  --allow-errors --expect-late &
client=$!
sleep 3
kill -STOP "$(cat "$DB_PID_FILE")"
sleep 10
kill -CONT "$(cat "$DB_PID_FILE")"
wait "$client"

# From another address: the dearest requests a client can write over 100,000
# profiles, and 4,050 sockets trickling header lines; from the players' own
# devices, saves of each other's rows. No error, no row taken, p99 under 50 ms.
step "costly requests, a flood of sockets and strangers' saves beside 100 players"
"$LOAD" --config "$CONFIG" --clients 100 --seconds 12 --think-ms 20 --costly --flood 4050 \
  --strangers --max-p99 50

step "idle and slow clients beside active ones (no errors allowed)"
"$LOAD" --config "$CONFIG" --clients 40 --seconds 8 --think-ms 50 --idle 400 --slow 40

step "oversized and chunked bodies beside active ones (no errors allowed)"
rss() { awk '/VmRSS/ {print $2}' "/proc/$(cat "$TS_PID_FILE")/status"; }
before=$(rss)
"$LOAD" --config "$CONFIG" --clients 20 --seconds 6 --think-ms 50 --hostile
after=$(rss)
echo "tableserver memory: ${before} kB before, ${after} kB after"
# Every body is cut at the limit (1 MiB): the server must not hold them.
if [ "$after" -gt $(( before + 200000 )) ]; then
  echo "FAIL: the server kept the bodies"
  exit 1
fi
echo "PASS"
