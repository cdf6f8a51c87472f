#!/usr/bin/env bash
# Installs what is missing, builds, brings up the reference server's database
# and runs every test: all tests of the build, the unit test programs once
# more repeated and shuffled, the unit and integration tests of the
# AddressSanitizer/UndefinedBehaviorSanitizer build, the format check and
# the fuzz runs. Every step runs; the script fails at the end naming the
# steps that failed, and prints how long each step and the whole took.
# Settings: BUILD_DIR (build), ASAN_DIR (build-asan: the sanitizer tree, also
# the fuzz targets' with libFuzzer when clang is installed), JOBS (nproc),
# FUZZ_RUNS (100000 mutations per fuzz target), DEBUG_INFO (lines).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
bash scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
ASAN_DIR=${ASAN_DIR:-build-asan}
JOBS=${JOBS:-$(nproc)}
FUZZ_RUNS=${FUZZ_RUNS:-100000}
export JOBS
LOGS=$ROOT/var/test-logs
mkdir -p "$LOGS"

# Line tables are enough for the tests' stack traces; DEBUG_INFO=full keeps all of it.
CONFIG=(-DDEBUG_INFO="${DEBUG_INFO:-lines}")
if command -v ccache >/dev/null; then
  CONFIG+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Paths relative to the checkout, so a clone elsewhere hits the same cache entries;
  # the precompiled headers are cached only with these sloppiness settings.
  export CCACHE_BASEDIR=$ROOT CCACHE_NOHASHDIR=true
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
fi
if [ -n "${CI:-}" ]; then CONFIG+=(-DWARNINGS_AS_ERRORS=ON); fi
UNIT_PROGRAMS=(quest_tests platform_tests core_tests rules_tests data_tests story_tests title_tests screens_tests hud_tests
  services_tests units_tests art_tests tools_tests
  battle_tests server_tests)

failed=()
step() {
  local name=$1 began=$SECONDS
  shift
  if "$@"; then
    echo "test: $name passed ($((SECONDS - began)) s)"
  else
    echo "test: $name FAILED ($((SECONDS - began)) s)"
    failed+=("$name")
  fi
}
show_log() {  # the end of a step's log, when it failed
  echo "---- $1" && tail -n 60 "$1" && return 1
}

# The two trees build side by side: the main tree with all the JOBS (done
# first; its tests then run beside the other build), the sanitizer tree with
# half of them. The sanitizer tree builds only what it runs: the unit and
# integration tests and the fuzz targets. It is clang's when clang is
# installed (its instrumented code compiles three times faster than GCC's,
# and the same tree then holds the libFuzzer targets), else GCC's.
HALF=$(( (JOBS + 1) / 2 ))
build_asan() {
  local compiler=() fuzzing=()
  if command -v clang++ >/dev/null; then
    compiler=(env CC=clang CXX=clang++)
    fuzzing=(-DENABLE_FUZZING=ON)
  fi
  BUILD_DIR=$ASAN_DIR JOBS=$HALF TARGETS="${UNIT_PROGRAMS[*]} integration_tests fuzzers" \
    "${compiler[@]}" bash scripts/build.sh -DENABLE_SANITIZERS=ON "${fuzzing[@]}" \
    -DBUILD_BENCHMARKS=OFF "${CONFIG[@]}"
}
# On any exit: no build left running, the database stopped when it was started here.
db_started=
cleanup() {
  local pid
  if [ -n "${asan_pid:-}" ]; then kill -- "-$asan_pid" 2>/dev/null || true; fi
  if [ -n "$db_started" ]; then scripts/db.sh stop || true; fi
}
trap cleanup EXIT
start=$SECONDS
set -m  # each build in its own process group, so that cleanup can end it whole
BUILD_DIR=$BUILD_DIR bash scripts/build.sh "${CONFIG[@]}" >"$LOGS/build.log" 2>&1 &
main_pid=$!
build_asan >"$LOGS/build-asan.log" 2>&1 &
asan_pid=$!
set +m
if ! wait "$main_pid"; then
  show_log "$LOGS/build.log" || true
  echo "test: the build failed, nothing was tested"
  exit 1
fi
echo "test: build passed ($((SECONDS - start)) s)"

if [ -x scripts/db.sh ]; then
  db_started=1
  scripts/db.sh start
fi

# A case that fails runs once more on its own: one that passes then only
# failed under the load of the parallel run (its name is printed at the end,
# so a flaky case is seen); one that fails again fails the step and is named
# at the end.
flaky=()
run_ctest() {  # tree, then ctest's own arguments
  local dir=$1 list="$1/Testing/Temporary/LastTestsFailed.log" again=()
  shift
  ctest --test-dir "$dir" --output-on-failure -j "$JOBS" "$@" && return 0
  [ -s "$list" ] || return 1
  mapfile -t again < <(cut -d: -f2- "$list")
  echo "test: running again alone: ${again[*]}"
  if ctest --test-dir "$dir" --output-on-failure --rerun-failed -j 1; then
    flaky+=("${again[@]}")
    return 0
  fi
  sed 's/^[0-9]*:/test: failed case: /' "$list" >>"$LOGS/cases-failed.txt"
  return 1
}
rm -f "$LOGS/cases-failed.txt"
step "tests" run_ctest "$BUILD_DIR"

# A case that leans on what another left behind fails here.
repeat_shuffled() {
  local pids=() ok=0 p
  for p in "${UNIT_PROGRAMS[@]}"; do
    "$BUILD_DIR/tests/$p" --gtest_repeat=2 --gtest_shuffle --gtest_brief=1 \
      >"$LOGS/$p-shuffled.log" 2>&1 &
    pids+=($!)
  done
  for i in "${!pids[@]}"; do
    if ! wait "${pids[$i]}"; then
      show_log "$LOGS/${UNIT_PROGRAMS[$i]}-shuffled.log" || true
      grep -m1 "Randomizing tests' orders with a seed" "$LOGS/${UNIT_PROGRAMS[$i]}-shuffled.log" || true
      ok=1
    fi
  done
  return "$ok"
}
step "repeated and shuffled unit tests" repeat_shuffled

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$ROOT/tests/sanitizers/lsan.supp:print_suppressions=0}
asan_state=
asan_built() {  # waits for the sanitizer tree once; its log is shown once when it failed
  if [ -z "$asan_state" ]; then
    if wait "$asan_pid"; then asan_state=ok; else asan_state=failed; show_log "$LOGS/build-asan.log" || true; fi
    echo "test: sanitizer build ended ($((SECONDS - start)) s after the start)"
  fi
  [ "$asan_state" = ok ]
}
sanitized_tests() {
  asan_built || return 1
  run_ctest "$ASAN_DIR" -L 'unit|integration'
}
step "sanitizer build, unit and integration tests" sanitized_tests

step "format check" scripts/format.sh --check

fuzz_runs() {  # the sanitizer tree's targets (libFuzzer programs when it is clang's)
  asan_built || return 1
  FUZZ_BUILD_DIR=$ASAN_DIR scripts/fuzz.sh "$FUZZ_RUNS"
}
step "fuzz runs" fuzz_runs

echo "test: all steps took $((SECONDS - start)) s"
if [ ${#flaky[@]} -gt 0 ]; then
  printf 'test: failed in the parallel run, passed alone: %s\n' "${flaky[@]}"
fi
if [ -s "$LOGS/cases-failed.txt" ]; then cat "$LOGS/cases-failed.txt"; fi
if [ ${#failed[@]} -gt 0 ]; then
  printf 'test: failed: %s\n' "${failed[@]}"
  exit 1
fi
echo "test: every step passed"
