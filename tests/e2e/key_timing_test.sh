#!/usr/bin/env bash
# Keys typed during the run loop's one-second pause: ESC followed a moment
# later by another key is still ESC, however the pause and the keys fall.
source "$(dirname "$0")/lib.sh"

# ESC then Enter, and ESC then h (which right after ESC reads as Alt-H when
# the two are taken as one sequence), a tenth of a second apart.
for second in Enter h; do
  for attempt in 1 2 3; do
    dir=$(new_dir "esc-$second-$attempt")
    start "$dir"
    wait_for_text "Next event" 5
    # Land the keys at a different moment of the pass each time.
    sleep "0.$((attempt * 3))"
    keys Escape
    sleep 0.1
    keys "$second"
    wait_for_file "$dir/rc" 5
    check "ESC then $second ends with 2 (attempt $attempt)" test "$(cat "$dir/rc" 2>/dev/null)" = 2
  done
done

finish
