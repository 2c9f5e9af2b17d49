#!/usr/bin/env bash
# examples/zvloop.bat under Wine's cmd: three runs of the timer, each ended
# another way, and the batch file branching on IF ERRORLEVEL after each.
source "$(dirname "$0")/lib.sh"

EXAMPLES=$(cd "$(dirname "$0")/../../examples" && pwd)
dir=$(new_dir loop)
cp "$ZV" "$dir/zvtimer.exe"
cp "$EXAMPLES/zvloop.bat" "$dir/"
# The batch file's own output goes to a file; the timer shows its window at
# the console its keys come from.
start "$dir" "wine cmd /c zvloop.bat > out.txt"

check "first run waits" wait_for_text "Next event" 30
keys F1
check "the batch file took F1's branch" wait_for_text_in "$dir/out.txt" "F1 pressed: running the job at once..." 15
check "second run waits" wait_for_text "Next event" 20
: > "$dir/ZVABORT.7"
check "the batch file took the branch of any other errorlevel" wait_for_text_in "$dir/out.txt" "Errorlevel 7" 15
check "third run waits" wait_for_text "Next event" 20
keys Escape
check "the batch file took ESC's branch" wait_for_text_in "$dir/out.txt" "Stopped by the operator (ESC)" 15
wait_for_file "$dir/rc" 15
check "the batch file ended after ESC with 0" test "$(cat "$dir/rc")" = 0
check "in that order, once each" test "$(tr -d '\r' < "$dir/out.txt")" = "$(printf '%s\n' \
  'F1 pressed: running the job at once...' 'Errorlevel 7' 'Stopped by the operator (ESC)')"

finish
