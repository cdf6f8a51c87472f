#!/usr/bin/env bash
# Builds the fuzz targets of the server's parsers of outside input and runs
# each for COUNT inputs from the seed corpus in server/fuzz/corpus/. Uses
# libFuzzer when clang has it, else the mutation driver; exits non-zero when
# a target crashes, hangs or finds an oracle broken.
#
#   server/fuzz/run.sh [COUNT]      (default 20000; FUZZ_BUILD_DIR, FUZZ_SEED)
set -euo pipefail
COUNT=${1:-20000}
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
OUT=${FUZZ_BUILD_DIR:-$ROOT/build-fuzz}/server
mkdir -p "$OUT"
# Absolute: the targets run from inside it.
OUT=$(cd "$OUT" && pwd)
SOURCES=(sql_lexer.cpp sql_parser.cpp catalog.cpp statement_shapes.cpp table_request.cpp
  form_codec.cpp write_policy.cpp http_range.cpp)
TARGETS=(statement condition table_request form range)
COMMON=(-std=c++20 -O1 -g -I"$ROOT/server/src" -DFUZZ_SCHEMA_DIR="\"$ROOT/server/schema\"")

probe() {  # compiler flags...
  local cc=$1
  shift
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
    >"$OUT/probe.cpp"
  "$cc" "$@" "$OUT/probe.cpp" -o "$OUT/probe" >/dev/null 2>&1
}

CLANG=${FUZZ_CLANG:-$(command -v clang++ || command -v clang++-14 || true)}
if [ -n "$CLANG" ] && probe "$CLANG" -fsanitize=fuzzer,address,undefined; then
  MODE=libfuzzer
  CXX_FUZZ=$CLANG
  FLAGS=(-fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
else
  MODE=driver
  CXX_FUZZ=${CXX:-c++}
  FLAGS=(-fsanitize=address,undefined -fno-sanitize-recover=undefined)
  printf 'int main() { return 0; }\n' >"$OUT/probe.cpp"
  "$CXX_FUZZ" "${FLAGS[@]}" "$OUT/probe.cpp" -o "$OUT/probe" >/dev/null 2>&1 || FLAGS=()
fi
echo "fuzz: $MODE with $CXX_FUZZ, $COUNT inputs per target"

LIB_OBJS=()
for s in "${SOURCES[@]}"; do
  o="$OUT/${s%.cpp}.o"
  "$CXX_FUZZ" "${COMMON[@]}" "${FLAGS[@]/-fsanitize=fuzzer,/-fsanitize=fuzzer-no-link,}" \
    -c "$ROOT/server/src/$s" -o "$o"
  LIB_OBJS+=("$o")
done

failed=0
for t in "${TARGETS[@]}"; do
  bin="$OUT/fuzz_$t"
  extra=()
  [ "$MODE" = driver ] && extra=("$HERE/driver.cpp")
  "$CXX_FUZZ" "${COMMON[@]}" "${FLAGS[@]}" "$HERE/fuzz_$t.cpp" "${extra[@]}" "${LIB_OBJS[@]}" -o "$bin"
  seeds="$HERE/corpus/$t"
  work="$OUT/corpus/$t"
  mkdir -p "$work"
  if [ "$MODE" = libfuzzer ]; then
    if ! (cd "$OUT" && "$bin" -runs="$COUNT" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
      -seed="${FUZZ_SEED:-1}" -print_final_stats=0 -artifact_prefix="$OUT/$t-" \
      "$work" "$seeds" >"$OUT/$t.log" 2>&1); then
      echo "fuzz: $t FAILED (log $OUT/$t.log)"
      tail -n 30 "$OUT/$t.log"
      failed=1
      continue
    fi
  elif ! (cd "$OUT" && timeout 600 "$bin" "$COUNT" "$seeds" >"$OUT/$t.log" 2>&1); then
    echo "fuzz: $t FAILED (log $OUT/$t.log, input $OUT/fuzz-crash-input)"
    tail -n 30 "$OUT/$t.log"
    failed=1
    continue
  fi
  echo "fuzz: $t passed"
done
exit $failed
