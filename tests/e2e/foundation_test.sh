#!/usr/bin/env bash
# The main window in a real terminal, and every way out leaves the terminal
# as it was.
source "$(dirname "$0")/lib.sh"

dir=$(new_dir esc)
start "$dir"
check "title on row 5 at column 27" wait_for_text "Zorvane Event timer v1.1" 5
check "title position" test "$(at 5 27 26)" = " Zorvane Event timer v1.1 "
check "abort hint on row 18" test "$(at 18 12 16)" = " <ESC> to abort "
check "help hint on row 18" test "$(at 18 52 18)" = " <Alt-H> for help "
# Read between two readings of the date: a minute may change in between.
before=$(date +'%-d %b %H:%M')
clock=$(at 5 56 14)
after=$(date +'%-d %b %H:%M')
# shellcheck disable=SC2016 # the inner shell expands them
check "clock shows the date label ($clock)" bash -c 'grep -qF -- "$1" <<<"$0" || grep -qF -- "$2" <<<"$0"' \
  "$clock" "$before" "$after"
check "frame corner" test "$(at 5 10 1)" = "╔"
# A smaller terminal shows a notice instead and the timer keeps working;
# back at 80x25 the whole window is repainted.
tmx resize-window -x 50 -y 12
small_notice() { test "$(row 1)" = "zvtimer needs 80x25; this terminal is 50x12"; }
check "a 50x12 terminal shows a notice in place of the window" wait_until 10 small_notice
tmx resize-window -x 80 -y 25
hints_back() { test "$(at 18 52 18)" = " <Alt-H> for help "; }
check "back at 80x25 the hints are repainted" wait_until 10 hints_back
check "and the clock" grep -qF -- "$(date +'%-d %b')" <<<"$(at 5 56 14)"
t0=$(date +%s%N)
keys Escape
check "ESC shows the user abort message" wait_for_text "** User abort **" 3
wait_for_file "$dir/rc" 5
ms=$(( ($(date +%s%N) - t0) / 1000000 ))
# Keys are read once a second, then the closing pause is 36 ticks (~2 s):
# never sooner, and later only as much as a loaded machine makes it.
check "ESC ends the run about two seconds later ($ms ms)" test "$ms" -ge 1800 -a "$ms" -le 10000
check "ESC exits with 2" test "$(cat "$dir/rc")" = 2
check "screen blank after exit" test -z "$(screen | tr -d ' \n')"
check "terminal modes restored after ESC" cmp -s "$dir/stty.before" "$dir/stty.after"

for sig in TERM INT HUP; do
  dir=$(new_dir "sig$sig")
  start "$dir"
  wait_for_text "Zorvane Event timer" 5
  kill -s "$sig" "$(cat "$dir/pid")"
  wait_for_file "$dir/rc" 5
  check "SIG$sig ends the run by the signal" test "$(cat "$dir/rc")" = $((128 + $(kill -l "$sig")))
  check "terminal modes restored after SIG$sig" cmp -s "$dir/stty.before" "$dir/stty.after"
  check "SIG$sig cleans up the working files" test ! -e "$dir/ZVWAIT.SEM" -a ! -e "$dir/EVENTS.TMP"
done

dir=$(new_dir ctrlc)
start "$dir"
wait_for_text "Zorvane Event timer" 5
keys C-c
wait_for_file "$dir/rc" 5
check "Ctrl-C ends the run" test "$(cat "$dir/rc")" -gt 128
check "terminal modes restored after Ctrl-C" cmp -s "$dir/stty.before" "$dir/stty.after"

finish
