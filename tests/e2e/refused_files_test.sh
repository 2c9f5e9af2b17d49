#!/usr/bin/env bash
# A refused schedule or settings file: the window shows the run's message,
# and once the terminal is given back the check's errors for that file stay
# on the operator's screen; without a terminal they follow the message on
# stderr.
source "$(dirname "$0")/lib.sh"

TIME_ERROR='ZVTIMER.CFG:3:9: error: time "6:30" is not HH:MM'
# (The whole line is wider than the pane.)
NO_F7='ZVTIMER.INI: error: no F7 value (every key from F1 to F10 needs a line'

# A time without its leading zero on line 3, in a real terminal.
dir=$(new_dir schedule)
printf '; the morning\n******* 05:00 120 N Early\n******* 6:30 120 N Backup\n' > "$dir/ZVTIMER.CFG"
start "$dir"
check "the window shows the run's message" \
  wait_for_text " Error: Error or no event found in ZVTIMER.CFG " 5
check "the finding is not shown over the window" not_on_screen "$TIME_ERROR"
wait_for_file "$dir/rc" 10
check "a refused schedule exits with 1" test "$(cat "$dir/rc")" = 1
check "its error stays on the screen after the run" wait_for_text "$TIME_ERROR" 5 ||
  screen >&2
check "the terminal is given back as it was" cmp -s "$dir/stty.before" "$dir/stty.after"

# A settings file without F7.
dir=$(new_dir settings)
sed -i '/^F7 /d' "$dir/ZVTIMER.INI"
start "$dir"
check "the window shows the settings message" \
  wait_for_text " Error in ZVTIMER.INI (required value missing) " 5
wait_for_file "$dir/rc" 10
check "refused settings exit with 1" test "$(cat "$dir/rc")" = 1
check "the missing key is named on the screen after the run" wait_for_text "$NO_F7" 5 ||
  screen >&2

# Without a terminal: the message, then the findings, on stderr.
dir=$(new_dir headless)
printf '; the morning\n******* 05:00 120 N Early\n******* 6:30 120 N Backup\n' > "$dir/ZVTIMER.CFG"
(cd "$dir" && timeout 10 "$ZV" < /dev/null > out 2> err; echo $? > rc)
check "headless: exit 1" test "$(cat "$dir/rc")" = 1
check "headless: nothing on stdout" test ! -s "$dir/out"
check "headless: the message and the finding on stderr" test "$(cat "$dir/err")" = \
  "zvtimer: Error: Error or no event found in ZVTIMER.CFG
$TIME_ERROR"

# Many errors, in a directory given with --dir: the first five in line
# order, then how many more, each naming the file there.
dir=$(new_dir many)
for m in 0 1 2 3 4 5 6; do printf '******* 6:3%d 120 N Bad\n' "$m"; done > "$dir/ZVTIMER.CFG"
(cd "$WORK" && timeout 10 "$ZV" --dir "$dir" < /dev/null > /dev/null 2> "$dir/err"; echo $? > "$dir/rc")
check "many errors: exit 1" test "$(cat "$dir/rc")" = 1
check "many errors: five listed, the rest counted" test "$(cat "$dir/err")" = \
  "zvtimer: Error: Error or no event found in ZVTIMER.CFG
$dir/ZVTIMER.CFG:1:9: error: time \"6:30\" is not HH:MM
$dir/ZVTIMER.CFG:2:9: error: time \"6:31\" is not HH:MM
$dir/ZVTIMER.CFG:3:9: error: time \"6:32\" is not HH:MM
$dir/ZVTIMER.CFG:4:9: error: time \"6:33\" is not HH:MM
$dir/ZVTIMER.CFG:5:9: error: time \"6:34\" is not HH:MM
$dir/ZVTIMER.CFG: … and 2 more"

finish
