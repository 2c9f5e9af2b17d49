#!/usr/bin/env bash
# Checks that the modules under src/ depend one way: a file may include
# headers of its own module and of the layers below it, never of its own
# layer's other modules or of a layer above.
#   text  <  platform  <  console, dos  <  settings, schedule, semaphore, log  <  screen  <  run
# The test kit (testing) is for tests alone: tests, benchmarks and fuzz
# targets may include it, and it and they may include any layer; nothing of
# the program includes it.
# Prints every offending include as FILE:LINE: error: ... and fails if any.
set -euo pipefail
cd "$(dirname "$0")/.."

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
