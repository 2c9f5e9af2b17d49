#!/usr/bin/env bash
# Events at the wall-clock time the schedule names, on the days the clocks
# change and with TZ unset: what fires when, and what the screen and the log
# show. The start instants are given as Unix times, so that a time the clock
# shows twice is no guess.
source "$(dirname "$0")/lib.sh"

# at_instant ZONE EPOCH: the command prefix that runs the timer from that
# instant in that zone ("-" for TZ unset). faketime preloads itself; a
# sanitizer build must let it.
at_instant() {
  local zone="-u TZ"
  [ "$1" = - ] || zone="TZ=$1"
  echo "env $zone DONT_FAKE_MONOTONIC=1 FAKETIME_FMT=%s" \
    "ASAN_OPTIONS=verify_asan_link_order=0${ASAN_OPTIONS:+:$ASAN_OPTIONS} faketime -f @$2"
}

# shows ROW COL LEN TEXT: the screen holds TEXT there. A check waits for it:
# "Next event" on the screen does not yet mean the row is drawn whole.
shows() { test "$(at "$1" "$2" "$3")" = "$4"; }

log_on() {
  sed -i 's/^Logging = N/Logging = Y/; s#^LogDirectory = none#LogDirectory = '"$1"'#' "$1/ZVTIMER.INI"
}

# Spring in Berlin, 29 March 2026: the clocks go from 02:00 to 03:00 at
# 01:00 UTC. A 02:30 event fires at 03:00, the first moment after the gap.
dir=$(new_dir spring)
log_on "$dir"
printf '******* 02:30 120 N Spring\n' > "$dir/ZVTIMER.CFG"
start "$dir" "$(at_instant Europe/Berlin 1774745992)"  # 01:59:52 CET
wait_for_text "Next event" 5
check "the gap's event is announced for 03:00" wait_until 5 shows 10 14 37 " Next event: 29 Mar 03:00 (unforced) "
check "the clock shows the time before the change" wait_until 5 shows 5 56 14 " 29 Mar 01:59 "
check "it fires" wait_for_text "** Event abort **" 15
wait_for_file "$dir/rc" 5
check "with its errorlevel" test "$(cat "$dir/rc")" = 120
check "at 03:00 CEST (01:00 UTC)" test "$(cat "$dir/LASTEVEN.DAT")" = "$(printf '1774746000 120 N Spring\r')"
check "the log's header shows the local start time" grep -q '^\*\* 29 Mar 2026 01:59:5[2-9]' "$dir/ZVTIMER.LOG"
check "the log shows it fired at 03:00" grep -q '^03:00:0[0-9] \*\* Event abort (errorlevel 120) \*\* ' "$dir/ZVTIMER.LOG"

# Autumn in New York, 1 November 2026: 01:00 to 02:00 comes twice, first in
# EDT, then in EST (from 06:00 UTC). A 01:30 event fires at the first 01:30
# only; the run started in the second 01:30 waits for the next day's.
dir=$(new_dir autumn)
printf '******* 01:30 120 N Overlap\n' > "$dir/ZVTIMER.CFG"
start "$dir" "$(at_instant America/New_York 1793510995)"  # 01:29:55 EDT
wait_for_text "Next event" 5
check "the overlap's event is announced" wait_until 5 shows 10 14 36 " Next event: 1 Nov 01:30 (unforced) "
check "it fires at the first 01:30" wait_for_text "** Event abort **" 15
wait_for_file "$dir/rc" 5
check "with its errorlevel" test "$(cat "$dir/rc")" = 120
check "at 01:30 EDT (05:30 UTC)" test "$(cat "$dir/LASTEVEN.DAT")" = "$(printf '1793511000 120 N Overlap\r')"
start "$dir" "$(at_instant America/New_York 1793514595)"  # 01:29:55 EST
wait_for_text "Next event" 5
check "the next run announces the next day's event" wait_until 5 shows 10 14 36 " Next event: 2 Nov 01:30 (unforced) "
# A pass checks for a due event before it shows the clock: once the clock
# shows 01:30, the check at the second 01:30 has been made.
clock_shows() { shows 5 56 13 "$1"; }
check "the clock has passed the second 01:30" wait_until 15 clock_shows " 1 Nov 01:30 "
check "and the event has not fired again" not_on_screen "Event abort"
check "nor has the run ended" test ! -e "$dir/rc"
keys Escape
wait_for_file "$dir/rc" 5
check "ESC ends that run" test "$(cat "$dir/rc")" = 2

# 5 April 2026 and the days around it, on which the old fixed daylight rule
# moved events by an hour: in UTC every event fires at its written time. With
# TZ unset the zone is the system's, which the test knows only on a host whose
# /etc/localtime is the UTC zone file; naming that file works everywhere.
utc_file=/usr/share/zoneinfo/UTC
for zone in ":$utc_file" -; do
  if [ "$zone" = - ] && ! cmp -s /etc/localtime "$utc_file"; then
    echo "skip: TZ unset: the system zone (/etc/localtime) is not UTC here, so its local times are not known"
    continue
  fi
  what="TZ=$zone"
  [ "$zone" = - ] && what="TZ unset"
  dir=$(new_dir "utc${zone//[^a-zA-Z]/}")
  log_on "$dir"
  printf '******* 02:30 120 N Night run\n' > "$dir/ZVTIMER.CFG"
  start "$dir" "$(at_instant "$zone" 1775356192)"  # 5 April 02:29:52 UTC
  wait_for_text "Next event" 5
  check "$what: announced at its written time" wait_until 5 shows 10 14 36 " Next event: 5 Apr 02:30 (unforced) "
  wait_for_file "$dir/rc" 15
  check "$what: it fires" test "$(cat "$dir/rc")" = 120
  check "$what: at 02:30 UTC" test "$(cat "$dir/LASTEVEN.DAT")" = "$(printf '1775356200 120 N Night run\r')"
  check "$what: the log shows 02:30" grep -q '^02:30:0[0-9] \*\* Event abort (errorlevel 120) \*\* ' "$dir/ZVTIMER.LOG"

  # Started on Saturday 4 April, a Monday 06:30 event is announced for 06:30.
  printf '*------ 06:30 120 N Monday\n' > "$dir/ZVTIMER.CFG"
  rm -f "$dir/LASTEVEN.DAT"
  start "$dir" "$(at_instant "$zone" 1775304000)"  # 4 April 12:00 UTC
  wait_for_text "Next event" 5
  check "$what: Monday's event at its written time" wait_until 5 shows 10 14 36 " Next event: 6 Apr 06:30 (unforced) " || screen >&2
  check "$what: the clock shows the written time" wait_until 5 shows 5 56 13 " 4 Apr 12:00 " || screen >&2
  keys Escape
  wait_for_file "$dir/rc" 5
done

finish
