#!/usr/bin/env bash
# Saves of the schedule while the timer waits, on a clock moved by faketime:
# without --reload the event it waits for fires as planned, and the save is
# said once on the message row (in a terminal) or on stderr (without one),
# and by --status.
source "$(dirname "$0")/lib.sh"
FAKE=(env DONT_FAKE_MONOTONIC=1 TZ=EST5EDT "ASAN_OPTIONS=verify_asan_link_order=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}" faketime -f)
START='@2026-03-11 06:29:50'
ADDED='******* 06:30 130 N Added while waiting'
PLANNED='******* 06:31 120 N Daily backup'

# One timer in a terminal and one without, at once: each waits for 06:31,
# and 06:30 is added to its schedule while it waits.
dir=$(new_dir plain)
printf '%s\n' "$PLANNED" >"$dir/ZVTIMER.CFG"
headless=$(new_dir headless)
printf '%s\n' "$PLANNED" >"$headless/ZVTIMER.CFG"
start "$dir" "${FAKE[@]}" "'$START'"
(cd "$headless" && "${FAKE[@]}" "$START" "$ZV" </dev/null >out 2>err; echo $? >rc) &
wait_for_text "Next event" 5
wait_for_text_in "$headless/err" "zvtimer: waiting for" 5

printf '%s\n' "$ADDED" >>"$dir/ZVTIMER.CFG"  # appended in place
printf '%s\n%s\n' "$ADDED" "$PLANNED" >"$headless/ZVTIMER.CFG.new"
mv "$headless/ZVTIMER.CFG.new" "$headless/ZVTIMER.CFG"  # renamed into place
check "the message row says the schedule changed" \
  wait_for_text " ZVTIMER.CFG changed: it applies at the next start " 5 || screen >&2
check "stderr says it without a window" \
  wait_for_text_in "$headless/err" "zvtimer: ZVTIMER.CFG changed; it applies at the next start" 5
status=$(TZ=EST5EDT "$ZV" --status --dir "$dir")
check "--status says the schedule changed since the timer read it" \
  grep -qx "ZVTIMER.CFG changed since the timer read it" <<<"$status" || echo "$status" >&2
check "--status names the event planned" grep -q "^waiting for .* 06:31  exit 120 " <<<"$status"

# 06:30 passes: the event added does not fire.
past_0630() { on_screen " 11 Mar 06:30 "; }
wait_until 30 past_0630
sleep 3  # nothing may happen in these seconds
check "the event added does not fire" test ! -e "$dir/rc" -a ! -e "$headless/rc"
check "the timer still waits" test -e "$dir/ZVWAIT.SEM" -a -e "$headless/ZVWAIT.SEM"

wait_for_file "$dir/rc" 75
wait
check "the planned event fires (terminal)" test "$(cat "$dir/rc")" = 120
check "the planned event fires (headless)" test "$(cat "$headless/rc")" = 120
check "stderr said what the run waits for" \
  grep -q "^zvtimer: waiting for 2026-03-11 Wed 06:31  exit 120          Daily backup  (in " \
  "$headless/err"
check "stderr said the save once, between the wait and the event" \
  test "$(tail -n +2 "$headless/err")" = "zvtimer: ZVTIMER.CFG changed; it applies at the next start
zvtimer: event due: 2026-03-11 Wed 06:31  exit 120          Daily backup
zvtimer: ** Event abort **"

finish
