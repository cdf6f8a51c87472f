#!/usr/bin/env bash
# Installs what is missing, builds, starts the database and the reference
# server, then the game against them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
if [ -x scripts/db.sh ]; then
  scripts/db.sh start
  trap 'scripts/db.sh stop || true' EXIT
fi
if [ -x "$BUILD_DIR/game" ]; then
  "$BUILD_DIR/game" "$@"
else
  echo "The game is not built yet; the tests run with scripts/test.sh."
fi
