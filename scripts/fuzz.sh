#!/usr/bin/env bash
# Runs every fuzz target for a bounded count from the seed corpus in
# tests/fuzz/corpus, then the reference server's fuzzers when the tree has them.
#   scripts/fuzz.sh [RUNS]    mutations per target (default 20000)
# FUZZ_BUILD_DIR names a configured build tree (default: build-asan, the
# sanitizer tree, with libFuzzer when it is clang's; else build).
# Fails when a target crashes, leaks, trips a sanitizer or hangs; the input
# is kept in var/fuzz/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-20000}
ROOT=$PWD

if [ -z "${FUZZ_BUILD_DIR:-}" ]; then
  for d in build-asan build; do
    if [ -f "$d/CMakeCache.txt" ]; then FUZZ_BUILD_DIR=$d; break; fi
  done
fi
if [ -z "${FUZZ_BUILD_DIR:-}" ] || [ ! -f "$FUZZ_BUILD_DIR/CMakeCache.txt" ]; then
  echo "fuzz: no configured build tree (run scripts/build.sh first)" >&2
  exit 1
fi
export FUZZ_BUILD_DIR
cmake --build "$FUZZ_BUILD_DIR" --target fuzzers -j "${JOBS:-8}" >/dev/null

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
if [ -f "$ROOT/tests/sanitizers/lsan.supp" ]; then
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$ROOT/tests/sanitizers/lsan.supp:print_suppressions=0}
fi

failed=0
for target in "$(cd "$FUZZ_BUILD_DIR" && pwd)"/fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus=$ROOT/tests/fuzz/corpus/$name
  work=$ROOT/var/fuzz/$name
  rm -rf "$work" && mkdir -p "$work/new"
  # libFuzzer adds what it finds to the first folder: a scratch one, so the
  # repository's corpus stays as committed. The mutation driver takes the same flags.
  if (cd "$work" && "$target" -runs="$RUNS" -seed=1 -max_len=4096 -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=0 new "$corpus" >log 2>&1); then
    echo "fuzz: $name passed ($RUNS runs)"
    rm -rf "$work"
  else
    echo "fuzz: $name FAILED; log and input in $work" >&2
    tail -n 40 "$work/log" >&2
    failed=1
  fi
done

# The reference server's fuzzers, when the tree has them.
if [ -f server/fuzz/run.sh ]; then
  bash server/fuzz/run.sh "$RUNS" || failed=1
else
  echo "fuzz: no server/fuzz/run.sh in this tree, server fuzzers skipped"
fi
exit "$failed"
