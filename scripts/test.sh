#!/usr/bin/env bash
# Installs what is missing, builds, brings up the reference server's database
# and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}

if [ -x scripts/db.sh ]; then
  scripts/db.sh start
  trap 'scripts/db.sh stop || true' EXIT
fi

ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)"
