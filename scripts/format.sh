#!/usr/bin/env bash
# Formats the C++ sources of platform/, src/, tests/ and server/ with the
# repository's .clang-format.
#   scripts/format.sh          rewrite the files in place
#   scripts/format.sh --check  change nothing; list the files that differ and fail
set -euo pipefail
cd "$(dirname "$0")/.."
CLANG_FORMAT=${CLANG_FORMAT:-clang-format}
JOBS=${JOBS:-8}

mode=apply
case "${1:-}" in
  "") ;;
  --check) mode=check ;;
  *) echo "usage: scripts/format.sh [--check]" >&2; exit 2 ;;
esac

if ! command -v "$CLANG_FORMAT" >/dev/null; then
  echo "format: $CLANG_FORMAT not found (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

# Tracked files and new ones git does not ignore; build trees stay out.
files() {
  git ls-files -z --cached --others --exclude-standard -- platform src tests server |
    grep -zE '\.(c|cc|cpp|h|hpp)$' || true
}

if [ "$mode" = apply ]; then
  files | xargs -0 -r -P "$JOBS" -n 16 "$CLANG_FORMAT" -i --style=file
  exit 0
fi

differ=$(files | xargs -0 -r -P "$JOBS" -n 1 sh -c \
  '"$0" --style=file "$1" | cmp -s - "$1" || printf "%s\n" "$1"' "$CLANG_FORMAT" | sort)
if [ -n "$differ" ]; then
  echo "format: these files are not formatted (run scripts/format.sh):" >&2
  sed "s|^|  |" <<<"$differ" >&2
  exit 1
fi
echo "format: all files formatted"
