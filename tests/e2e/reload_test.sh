#!/usr/bin/env bash
# Saves of the schedule while a timer started with --reload waits, on a
# clock moved by faketime: a good save plans anew (in place or renamed into
# place), a broken one keeps the plan and says why, a save whose quiet second
# spans the planned event lets that event fire once, and a forced event saved
# into the past is not taken at once. Several timers wait at once, each in a
# directory of its own, one of them in a terminal.
source "$(dirname "$0")/lib.sh"
FAKE=(env DONT_FAKE_MONOTONIC=1 TZ=EST5EDT "ASAN_OPTIONS=verify_asan_link_order=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}" faketime -f)
START='@2026-03-11 06:29:30'
AT_0630='******* 06:30 120 N Daily backup'
AT_0631='******* 06:31 120 N Daily backup'
ADDED='******* 06:30 130 N Added'
ADDED_EVENT='2026-03-11 Wed 06:30  exit 130          Added'
BROKEN='******* 6:40 140 N Broken'
FINDING='ZVTIMER.CFG:1:9: error: time "6:40" is not HH:MM'

# schedule DIR LINE...: the directory's schedule, one line each.
schedule() {
  local dir=$1
  shift
  printf '%s\n' "$@" >"$dir/ZVTIMER.CFG"
}
# headless DIR: a timer with --reload and without a terminal in DIR, in the
# background; its stderr in DIR/err, its exit code in DIR/rc.
headless() {
  (cd "$1" && "${FAKE[@]}" "$START" "$ZV" --reload </dev/null >out 2>err; echo $? >rc) &
}
err() { cat "$1/err"; }

# In a terminal: a broken save, then a good one renamed into place that adds
# an event at 06:30 ahead of the planned 06:31.
term=$(new_dir terminal)
schedule "$term" "$AT_0631"
# Broken, and left so: the planned 06:30 fires.
broken=$(new_dir broken)
schedule "$broken" "$AT_0630"
# An event added at 06:30 by an append; the one planned is tomorrow's.
append=$(new_dir append)
schedule "$append" '---*--- 06:30 120 N Thursday backup'
# A save half a second before the planned event.
span=$(new_dir span)
schedule "$span" "$AT_0630"
# A forced event saved into the past, after yesterday's 06:31.
forced=$(new_dir forced)
schedule "$forced" "$AT_0631"
printf '1773138660 120 N Daily backup\r\n' >"$forced/LASTEVEN.DAT"

reload=$WORK/zvtimer-reload
printf '#!/bin/sh\nexec "%s" --reload "$@"\n' "$ZV" >"$reload"
chmod +x "$reload"
plain=$ZV
ZV=$reload start "$term" "${FAKE[@]}" "'$START'"
ZV=$plain
for dir in "$broken" "$append" "$forced"; do headless "$dir"; done
# The save of the span case comes from a shell on the same faked clock,
# 29.5 s after its start: at 06:29:59.5.
# shellcheck disable=SC2016 # expanded by the inner shell, on the faked clock
(cd "$span" && "${FAKE[@]}" "$START" sh -c '"$1" --reload </dev/null >out 2>err &
  sleep 29.5
  printf "%s\n" "******* 06:31 130 N Later" >>ZVTIMER.CFG
  wait $!
  echo $? >rc' sh "$ZV") &
wait_for_text "Next event" 5
for dir in "$broken" "$append" "$forced" "$span"; do
  wait_for_text_in "$dir/err" "zvtimer: waiting for" 5
done

# The saves.
printf '%s\n' "$BROKEN" >>"$term/ZVTIMER.CFG"
printf '%s\n' "$BROKEN" >"$broken/ZVTIMER.CFG.new"
mv "$broken/ZVTIMER.CFG.new" "$broken/ZVTIMER.CFG"
printf '%s\n' "$ADDED" >>"$append/ZVTIMER.CFG"
schedule "$forced" '******* 05:00 110 Y Forced' "$AT_0631"

check "a broken save is named on the message row" \
  wait_for_text " ZVTIMER.CFG changed, has errors: zvtimer --check " 5 || screen >&2
check "the plan is kept" on_screen " Next event: 11 Mar 06:31 (unforced) "
check "without a window, stderr names it and the first finding" \
  wait_for_text_in "$broken/err" "zvtimer: $FINDING" 5
check "an append plans anew" \
  wait_for_text_in "$append/err" "zvtimer: ZVTIMER.CFG read again; waiting for $ADDED_EVENT" 5 ||
  err "$append" >&2
check "a forced event saved into the past is not due at once" wait_for_text_in "$forced/err" \
  "zvtimer: ZVTIMER.CFG read again; waiting for 2026-03-11 Wed 06:31  exit 120          Daily backup" 5

# The terminal's schedule mended and renamed into place.
mv "$term/ZVTIMER.CFG" "$term/ZVTIMER.CFG~"
printf '%s\n' "$ADDED" "$AT_0631" >"$term/ZVTIMER.CFG.new"
mv "$term/ZVTIMER.CFG.new" "$term/ZVTIMER.CFG"
check "a good save renamed into place plans anew" \
  wait_for_text " Next event: 11 Mar 06:30 (unforced) " 5 || screen >&2
check "and empties the message row" wait_for_gone "has errors" 2
status=$(TZ=EST5EDT "$ZV" --status --dir "$term")
check "--status names the event planned anew" grep -q "^waiting for $ADDED_EVENT  (" <<<"$status" ||
  echo "$status" >&2

sleep 3  # nothing may happen in these seconds
check "the forced event saved into the past has not fired" test ! -e "$forced/rc"
read -r pid _ <"$forced/ZVTIMER.LCK"
kill -TERM "$pid"
wait_for_file "$forced/rc" 10  # it has let go of the directory
(cd "$forced" && "${FAKE[@]}" '@2026-03-11 06:29:50' "$ZV" --list 1 </dev/null >list 2>&1)
check "the next start takes it at once" test "$(cat "$forced/list")" = \
  "2026-03-11 Wed 05:00  exit 110  forced  Forced  (due at once: missed while no timer ran)" ||
  cat "$forced/list" >&2

wait_for_file "$term/rc" 40
wait
check "the event added fires at its time (terminal)" test "$(cat "$term/rc")" = 130
check "the event added fires at its time (append)" test "$(cat "$append/rc")" = 130
check "a broken save lets the planned event fire" test "$(cat "$broken/rc")" = 120
check "stderr named the broken save once" test "$(grep -c 'has errors' "$broken/err")" = 1
check "the event of a save's quiet second fires" test "$(cat "$span/rc")" = 120
check "it fires once, and no new plan is taken in its stead" \
  test "$(cat "$span/LASTEVEN.DAT")" = "$(printf '1773225000 120 N Daily backup\r')" -a \
  "$(grep -c 'read again' "$span/err")" = 0 || err "$span" >&2
(cd "$span" && "${FAKE[@]}" '@2026-03-11 06:30:05' "$ZV" --list 1 </dev/null >list 2>&1)
check "the next start waits for the event saved" test "$(cat "$span/list")" = \
  "2026-03-11 Wed 06:31  exit 130          Later"

finish
