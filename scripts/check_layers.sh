#!/usr/bin/env bash
# Checks that the modules under src/ depend one way: a file may include
# headers of its own module and of the layers below it, never of its own
# layer's other modules or of a layer above.
#   support  <  settings, schedule, semaphore, log  <  screen  <  run
# Prints every offending include as FILE:LINE: error: ... and fails if any.
set -euo pipefail
cd "$(dirname "$0")/.."

layer_of() {
  case $1 in
    support) echo 0 ;;
    settings | schedule | semaphore | log) echo 1 ;;
    screen) echo 2 ;;
    run) echo 3 ;;
    *) echo "" ;;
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
    elif [ "$target" != "$module" ] && [ "$theirs" -ge "$own" ]; then
      echo "$file:$line: error: $module (layer $own) includes $target (layer $theirs)" >&2
      status=1
    fi
  done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]+/' "$file" |
           sed -E 's/^([0-9]+):[^"]*"([^"/]+)\/.*/\1:\2/')
done < <(find src -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

if ((status == 0)); then echo "layers: every include points down"; fi
exit $status
