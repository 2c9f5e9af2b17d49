#!/usr/bin/env bash
# Checks that the modules under src/ depend one way: a file may include
# headers of its own module and of the layers below it, never of its own
# layer's other modules or of a layer above.
#   text  <  platform  <  console, dos  <  settings, schedule, semaphore, log  <  screen  <  run
# The test kit (testing) is for tests alone: tests, benchmarks and fuzz
# targets may include it, and it and they may include any layer; nothing of
# the program includes it.
# Prints every offending include as FILE:LINE: error: ... and fails if any.
#
#   scripts/check_layers.sh [ROOT]     checks ROOT/src (default: this tree)
#   scripts/check_layers.sh --self-test
#     plants includes the order forbids (one pointing up, one sideways, the
#     test kit in the program) in copies of src/, one at a time, and fails
#     unless the check fails on each and passes on the clean copy
set -euo pipefail
self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
cd "$(dirname "$0")/.."

if [ "${1:-}" = --self-test ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  failed=0
  # plant NAME FILE INCLUDE EXPECTED: a copy of src/ with INCLUDE added to
  # FILE; the check must fail naming FILE with EXPECTED ("" for a clean copy,
  # which must pass).
  plant() {
    local name=$1 file=$2 include=$3 expected=$4 out rc
    rm -rf "${work:?}/$name"
    mkdir -p "$work/$name"
    cp -R src "$work/$name/src"
    [ -z "$include" ] || printf '#include "%s"\n' "$include" >>"$work/$name/src/$file"
    rc=0
    out=$(bash "$self" "$work/$name" 2>&1) || rc=$?
    if [ -z "$expected" ]; then
      if ((rc != 0)); then echo "self-test: the clean tree fails the check: $out" >&2; failed=1; fi
    elif ((rc == 0)) || ! grep -qF "src/$file:" <<<"$out" || ! grep -qF "$expected" <<<"$out"; then
      echo "self-test: $name was not caught (exit $rc): $out" >&2
      failed=1
    fi
  }
  plant clean "" "" ""
  plant upward text/decimal.cpp platform/files.h "text (layer 0) includes platform (layer 1)"
  plant sideways console/console.cpp dos/text_file.h "console (layer 2) includes dos (layer 2)"
  plant domain settings/settings.cpp schedule/schedule_file.h "settings (layer 3) includes schedule (layer 3)"
  plant kit run/driver.cpp testing/test_fakes.h "run includes the test kit"
  if ((failed == 0)); then echo "layers self-test: an upward, a sideways and a test-kit include are caught"; fi
  exit $failed
fi
[ -z "${1:-}" ] || cd "$1"

layer_of() {
  case $1 in
    text) echo 0 ;;
    platform) echo 1 ;;
    console | dos) echo 2 ;;
    settings | schedule | semaphore | log) echo 3 ;;
    screen) echo 4 ;;
    run) echo 5 ;;
    testing) echo 9 ;;
    *) echo "" ;;
  esac
}

is_test() {
  case $1 in
    src/testing/* | *_test.cpp | *_bench.cpp | *_fuzz.cpp) return 0 ;;
    *) return 1 ;;
  esac
}

status=0
while IFS= read -r file; do
  module=${file#src/}
  module=${module%%/*}
  own=$(layer_of "$module")
  if [ -z "$own" ]; then
    echo "$file:1: error: module '$module' belongs to no layer" >&2
    status=1
    continue
  fi
  while IFS=: read -r line target; do
    [ -n "$line" ] || continue
    theirs=$(layer_of "$target")
    if [ -z "$theirs" ]; then
      echo "$file:$line: error: includes \"$target/...\", which belongs to no layer" >&2
      status=1
    elif is_test "$file"; then
      continue
    elif [ "$target" = testing ]; then
      echo "$file:$line: error: $module includes the test kit (testing), which only tests may" >&2
      status=1
    elif [ "$target" != "$module" ] && [ "$theirs" -ge "$own" ]; then
      echo "$file:$line: error: $module (layer $own) includes $target (layer $theirs)" >&2
      status=1
    fi
  done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]+/' "$file" |
           sed -E 's/^([0-9]+):[^"]*"([^"/]+)\/.*/\1:\2/')
done < <(find src -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

if ((status == 0)); then echo "layers: every include points down"; fi
exit $status
