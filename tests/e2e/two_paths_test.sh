#!/usr/bin/env bash
# One directory reached by two paths whose locks do not meet: directly and
# through a bindfs view, which keeps its locks to itself (as a share may keep
# them to each client). Whichever timer starts first, and when both start in
# the same second, exactly one waits and fires the event; the other ends with
# 1 at once and touches none of the first one's files. --status names the
# waiting timer through either path.
source "$(dirname "$0")/lib.sh"
FAKE=(env DONT_FAKE_MONOTONIC=1 TZ=EST5EDT "ASAN_OPTIONS=verify_asan_link_order=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}" faketime -f)
ANOTHER="zvtimer: Error: Another timer is waiting in this directory"

if [ ! -e /dev/fuse ]; then
  echo "skip: no /dev/fuse here"
  exit 0
fi
if ! command -v bindfs > /dev/null 2>&1; then
  echo "skip: bindfs is not installed (scripts/setup-deps fuse installs it)"
  exit 0
fi
if [ ! -r /dev/fuse ] || [ ! -w /dev/fuse ]; then
  echo "skip: this user may not open /dev/fuse"
  exit 0
fi

VIEWS=()
unmount_views() {
  local v
  for v in "${VIEWS[@]}"; do
    fusermount3 -u "$v" 2> /dev/null || fusermount -u "$v" 2> /dev/null || umount "$v" 2> /dev/null
  done
}
trap 'unmount_views; cleanup' EXIT

# with_view NAME: a fresh directory DIR with logging on, and VIEW, the same
# directory through bindfs. A mount that fails fails the test: with
# /dev/fuse and bindfs there, it is what the test is for.
with_view() {
  DIR=$(new_dir "$1")
  sed -i 's/^Logging = N/Logging = Y/' "$DIR/ZVTIMER.INI"
  VIEW="$DIR.view"
  mkdir "$VIEW"
  if ! bindfs "$DIR" "$VIEW" 2> "$WORK/bindfs.err"; then
    fail "bindfs cannot mount a view here: $(cat "$WORK/bindfs.err")"
    finish
  fi
  VIEWS+=("$VIEW")
}

# run_timer NAME PATH START: a timer without a terminal in PATH, its clock
# faked from START; its exit code goes to WORK/NAME.rc, its stderr to
# WORK/NAME.err.
run_timer() {
  rm -f "$WORK/$1.rc"
  (timeout -s KILL 40 "${FAKE[@]}" "$3" "$ZV" --dir "$2" > /dev/null 2> "$WORK/$1.err" < /dev/null
    echo $? > "$WORK/$1.rc") &
}
rc() { cat "$WORK/$1.rc" 2> /dev/null; }

# fired_once WHAT: the log shows one firing, LASTEVEN.DAT the event.
fired_once() {
  check "$1: the log shows one firing ($(grep -c 'Event abort' "$DIR/ZVTIMER.LOG"))" \
    test "$(grep -c 'Event abort (errorlevel 120)' "$DIR/ZVTIMER.LOG")" = 1
  check "$1: LASTEVEN.DAT records the event" grep -q ' 120 N Daily backup' "$DIR/LASTEVEN.DAT"
}

working_files_there() {
  test -e "$DIR/ZVWAIT.SEM" -a -e "$DIR/EVENTS.TMP" -a -e "$DIR/NEXTEVEN.DAT"
}

# One timer waits, then the second starts through the other path.
for first in direct view; do
  with_view "one-after-the-other-$first"
  if [ "$first" = direct ]; then a=$DIR b=$VIEW; else a=$VIEW b=$DIR; fi
  # Left by an earlier version: read as naming no live timer, and rewritten.
  printf '4242 1773200000\n' > "$DIR/ZVTIMER.LCK"
  run_timer first "$a" '@2026-03-11 06:29:50'
  check "$first first: the first timer waits" wait_until 10 test -e "$DIR/ZVWAIT.SEM"
  read -r pid _ < "$DIR/ZVTIMER.LCK"
  check "$first first: the record names the timer ($pid)" \
    test "$(readlink "/proc/$pid/exe")" = "$ZV"
  if [ "$first" = direct ]; then
    check "the view's locks do not meet the directory's" flock -n "$VIEW/ZVTIMER.LCK" true
  fi
  for path in "$DIR" "$VIEW"; do
    check "$first first: --status in ${path##*/} names the timer" \
      grep -q "^a timer is waiting in $path: process $pid, since 2026-03-11 06:29:5" \
      <(TZ=EST5EDT "$ZV" --status --dir "$path")
  done
  run_timer second "$b" '@2026-03-11 06:29:52'
  check "$first first: the second timer ends at once" wait_until 10 test -s "$WORK/second.rc"
  check "$first first: with 1 ($(rc second))" test "$(rc second)" = 1
  check "$first first: saying why" grep -qxF "$ANOTHER" "$WORK/second.err"
  check "$first first: the first timer's files are there" working_files_there
  check "$first first: the first timer fires" wait_until 20 test -s "$WORK/first.rc"
  check "$first first: with the event's code ($(rc first))" test "$(rc first)" = 120
  fired_once "$first first"
done

# Both start in the same second, one through each path, in both orders.
for round in 1 2 3 4; do
  with_view "same-second-$round"
  if [ $((round % 2)) = 1 ]; then
    run_timer a "$DIR" '@2026-03-11 06:29:54'
    run_timer b "$VIEW" '@2026-03-11 06:29:54'
  else
    run_timer b "$VIEW" '@2026-03-11 06:29:54'
    run_timer a "$DIR" '@2026-03-11 06:29:54'
  fi
  wait_until 10 test -s "$WORK/a.rc" -o -s "$WORK/b.rc"
  first_done=$(rc a)$(rc b)
  check "round $round: the one that gives way ends first, with 1 ($first_done)" test "$first_done" = 1
  check "round $round: leaving the other's files" working_files_there
  check "round $round: both end" wait_until 20 test -s "$WORK/a.rc" -a -s "$WORK/b.rc"
  codes="$(rc a) $(rc b)"
  check "round $round: one fires, one gives way ($codes)" test "$codes" = "1 120" -o "$codes" = "120 1"
  if [ "$(rc a)" = 1 ]; then loser=a; else loser=b; fi
  check "round $round: saying why" grep -qxF "$ANOTHER" "$WORK/$loser.err"
  fired_once "round $round"
done

finish
