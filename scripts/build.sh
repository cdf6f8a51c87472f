#!/usr/bin/env bash
# Configures and builds the project into build/ (BUILD_DIR overrides); the
# arguments go to cmake's configure step. TARGETS builds only those targets.
# A new tree uses Ninja when it is installed.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
EXTRA=()
if [ -n "${CI:-}" ]; then EXTRA+=(-DWARNINGS_AS_ERRORS=ON); fi
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ] && command -v ninja >/dev/null; then EXTRA+=(-G Ninja); fi
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} "${EXTRA[@]}" "$@" >/dev/null
TARGET_ARGS=()
if [ -n "${TARGETS:-}" ]; then
  # shellcheck disable=SC2206
  TARGET_ARGS=(--target ${TARGETS})
fi
cmake --build "$BUILD_DIR" -j "${JOBS:-$(nproc)}" "${TARGET_ARGS[@]}"
