#!/usr/bin/env bash
# zvtimer.exe and a save of its schedule while it waits: told by the
# directory's change notification, without --reload said on the message row,
# with --reload planned anew.
source "$(dirname "$0")/lib.sh"

# An event three hours from now is waited for; the save adds one an hour
# from now.
later=$(date -d '+3 hours' +%H:%M)
planned="******* $later 120 N Daily backup"
soon=$(date -d '+1 hour' +%H:%M)
added="******* $soon 130 N Added"

dir=$(new_dir plain)
printf '%s\r\n' "$planned" >"$dir/ZVTIMER.CFG"
start "$dir"
check "the timer waits" wait_for_text "Next event" 20
printf '%s\r\n' "$added" >>"$dir/ZVTIMER.CFG"
check "without --reload the row says the schedule changed" \
  wait_for_text " ZVTIMER.CFG changed: it applies at the next start " 10 || screen >&2
check "and the event stays" on_screen ":${later#*:} (unforced)"
keys Escape
wait_for_file "$dir/rc" 10
check "ESC still ends it" test "$(cat "$dir/rc")" = 2

dir=$(new_dir reload)
printf '%s\r\n' "$planned" >"$dir/ZVTIMER.CFG"
start "$dir" "wine '$ZV' --reload"
check "the timer waits (--reload)" wait_for_text "Next event" 20
printf '%s\r\n' "$added" "$planned" >"$dir/ZVTIMER.CFG.new"
mv "$dir/ZVTIMER.CFG.new" "$dir/ZVTIMER.CFG"
check "with --reload the event saved is the one waited for" \
  wait_for_text ":${soon#*:} (unforced)" 10 || screen >&2
check "its subject is shown" wait_for_text "Subject: Added" 5
keys Escape
wait_for_file "$dir/rc" 10
check "ESC ends it" test "$(cat "$dir/rc")" = 2

finish
