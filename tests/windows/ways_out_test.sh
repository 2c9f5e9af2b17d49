#!/usr/bin/env bash
# zvtimer.exe in the Windows console: an event that comes due while the
# timer waits, a forced event caught up at start, an abort semaphore and
# Ctrl-C, each with its exit code and what it leaves on disk.
source "$(dirname "$0")/lib.sh"

# Due while waiting: an event two minute changes ahead, so that the clock
# is seen to move on before it.
dir=$(new_dir due)
now=$(date +%s)
next=$((now - now % 60 + 120))
due=$(date -d "@$next" +%H:%M)
minute_before=$(date -d "@$((next - 60))" +'%-d %b %H:%M')
printf '******* %s 120 N Daily backup\r\n' "$due" > "$dir/ZVTIMER.CFG"
start "$dir"
check "the event is announced" wait_for_text ":${due#*:} (unforced)" 20
check "the subject is shown" wait_for_text "Subject: Daily backup" 5
check "event abort shown when due" wait_for_text "** Event abort **" 150
# The due check comes before the clock's redraw in a pass.
check "the clock moved on to the minute before the event" grep -qF -- "$minute_before" <<<"$(at 5 56 14)"
wait_for_file "$dir/rc" 10
check "the due event exits with its errorlevel" test "$(cat "$dir/rc")" = 120
check "LASTEVEN.DAT holds the event line with CR LF" \
  grep -qE $'^[0-9]+ 120 N Daily backup\r$' "$dir/LASTEVEN.DAT"
for f in ZVWAIT.SEM EVENTS.TMP NEXTEVEN.DAT; do
  check "no $f after the event" test ! -e "$dir/$f"
done

# A forced event missed while no timer ran ends the next run at once.
dir=$(new_dir forced)
printf '******* %s 110 Y Clean-up\r\n' "$(date -d '-2 hours' +%H:%M)" > "$dir/ZVTIMER.CFG"
printf '%s 110 Y Clean-up\r\n' "$(( $(date +%s) - 7 * 86400 ))" > "$dir/LASTEVEN.DAT"
old=$(cat "$dir/LASTEVEN.DAT")
start "$dir"
wait_for_file "$dir/rc" 30
check "a missed forced event is caught up with its errorlevel" test "$(cat "$dir/rc")" = 110
check "LASTEVEN.DAT holds the caught-up event" grep -qE $'^[0-9]+ 110 Y Clean-up\r$' "$dir/LASTEVEN.DAT"
check "LASTEVEN.DAT was replaced" test "$(cat "$dir/LASTEVEN.DAT")" != "$old"
check "no temporary file of the record left" test -z "$(compgen -G "$dir/*[Tt][Mm][Pp]-*")"

# An abort semaphore ends the run with its extension as exit code.
dir=$(new_dir semaphore)
start "$dir"
wait_for_text "Next event" 20
: > "$dir/ZVABORT.7"
check "semaphore abort shown" wait_for_text "** Semaphore abort (errorlevel 7) **" 5
wait_for_file "$dir/rc" 10
check "ZVABORT.7 exits with 7" test "$(cat "$dir/rc")" = 7
check "the abort semaphore is deleted" test ! -e "$dir/ZVABORT.7"
check "no ZVWAIT.SEM after the semaphore" test ! -e "$dir/ZVWAIT.SEM"

# The same in lower case, as another Windows program may write it.
dir=$(new_dir semaphore-lower)
start "$dir"
wait_for_text "Next event" 20
: > "$dir/zvabort.9"
wait_for_file "$dir/rc" 10
check "zvabort.9 exits with 9" test "$(cat "$dir/rc")" = 9

# One timer per directory: a second one is refused and touches nothing of
# the first one's.
dir=$(new_dir second)
start "$dir"
wait_for_text "Next event" 20
(cd "$dir" && wine "$ZV" </dev/null >"$WORK/second.out" 2>"$WORK/second.err")
check "a second timer in the directory exits with 1" test $? = 1
check "and says why" grep -qF "Another timer is waiting in this directory" "$WORK/second.err"
for f in ZVWAIT.SEM EVENTS.TMP NEXTEVEN.DAT; do
  check "the first timer's $f is still there" test -f "$dir/$f"
done
check "the first timer still waits" test ! -e "$dir/rc"
keys Escape
wait_for_file "$dir/rc" 10
check "the first timer still ends with ESC" test "$(cat "$dir/rc")" = 2
check "ZVTIMER.LCK stays" test -f "$dir/ZVTIMER.LCK"
start "$dir"
check "the next timer in the directory runs" wait_for_text "Next event" 20
keys Escape
wait_for_file "$dir/rc" 10
check "and ends with ESC" test "$(cat "$dir/rc")" = 2

# Ctrl-C cleans up as the POSIX signals do, then ends the run the way
# Windows ends a console program on Ctrl-C.
dir=$(new_dir ctrlc)
start "$dir"
wait_for_text "Next event" 20
tmx send-keys C-c
wait_for_file "$dir/rc" 10
check "Ctrl-C ends the run with STATUS_CONTROL_C_EXIT's low byte" test "$(cat "$dir/rc")" = 58
for f in ZVWAIT.SEM EVENTS.TMP NEXTEVEN.DAT; do
  check "no $f after Ctrl-C" test ! -e "$dir/$f"
done

finish
