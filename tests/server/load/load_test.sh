#!/usr/bin/env bash
# Many players against a tableserver of its own; arguments go to the load
# client (tableserver_load), e.g. --clients 200 --seconds 60.
#   tests/server/load/load_test.sh build/tests/tableserver_load --clients 200 --seconds 60
set -euo pipefail
LOAD=$1
shift
OFFSET=1000
source "$(dirname "$0")/private_instance.sh"
"$LOAD" --config "$CONFIG" "$@"
