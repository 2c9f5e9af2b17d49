#!/usr/bin/env bash
# Runs every Windows end-to-end test against BUILD_DIR/zvtimer.exe under
# Wine; fails when any fails.
set -u
build=${1:?usage: run.sh BUILD_DIR}
failed=0
for t in "$(dirname "$0")"/*_test.sh; do
  echo "== $(basename "$t")"
  bash "$t" "$build" || failed=$((failed + 1))
done
# The tests' Wine server ends with them.
WINEPREFIX=${ZV_WINEPREFIX:-$(cd "$build" && pwd)/wineprefix} wineserver -k >/dev/null 2>&1
if [ "$failed" -ne 0 ]; then
  echo "$failed Windows test script(s) failed" >&2
  exit 1
fi
echo "all Windows tests passed"
