#!/usr/bin/env bash
# Names one way: constants are UPPER_CASE (NOT_ASSIGNED, TICKS_PER_DAY), never
# kName. scripts/rename_constants.py turns the old form into the new one.
set -u
cd "$(dirname "$0")/.." || exit 1
found=$(git grep -nE '(^|[^A-Za-z0-9_])k[A-Z][A-Za-z0-9]*\b' -- '*.cpp' '*.h' |
  grep -vE 'benchmark::k(Millisecond|Microsecond|Nanosecond|Second)\b')
if [ -n "$found" ]; then
  printf '%s\n' "$found"
  echo "check_names: constants are UPPER_CASE; run scripts/rename_constants.py" >&2
  exit 1
fi
echo "check_names: constants named one way"
