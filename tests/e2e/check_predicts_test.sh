#!/usr/bin/env bash
# What the timer says is true: the last schedule line counts without its
# line end, --check foresees what stops a run (a directory this user may not
# write) and names what is there (a timer waiting, the files a killed one
# left) without waking a waiting timer, --list is a preview beside a log
# that cannot be opened, a refusal leaves its reason on the terminal, and a
# first run points to the examples and the manual.
source "$(dirname "$0")/lib.sh"
FAKE=(env DONT_FAKE_MONOTONIC=1 TZ=EST5EDT "ASAN_OPTIONS=verify_asan_link_order=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}" faketime -f)

# headless DIR [prefix...]: runs the timer in DIR without a terminal, at most
# 30 seconds; exit code in DIR/rc, stderr in DIR/err.
headless() {
  local dir=$1
  shift
  (cd "$dir" && timeout -s KILL 30 "$@" "$ZV" > out 2> err < /dev/null; echo $? > rc)
}
# zv DIR ARGS...: a command in DIR; its output in $WORK/out and $WORK/err,
# its exit code in $WORK/rc (outside DIR, which it must leave as it was).
zv() {
  local dir=$1
  shift
  (cd "$dir" && timeout 10 "$ZV" "$@" > "$WORK/out" 2> "$WORK/err" < /dev/null; echo $? > "$WORK/rc")
}
listing() { (cd "$1" && shopt -s dotglob nullglob && ls -lad --time-style=+%s.%N -- . *); }

# The last line without its line end fires; a Ctrl-Z after the last line is
# no line.
for ending in '' '\r\n\032'; do
  dir=$(new_dir "unterminated${ending:+-ctrl-z}")
  printf '; one event\n******* 06:30 120 N Daily backup%b' "$ending" > "$dir/ZVTIMER.CFG"
  zv "$dir" --check --strict
  check "--check --strict passes the last line${ending:+ and the Ctrl-Z}" test "$(cat "$WORK/rc")" = 0
  headless "$dir" "${FAKE[@]}" '@2026-03-11 06:29:58'
  check "its event fires${ending:+ (Ctrl-Z at the end)}" test "$(cat "$dir/rc")" = 120
  check "and is recorded as written" grep -q ' 120 N Daily backup.$' "$dir/LASTEVEN.DAT"
done

# A first run in an empty directory points to the example files and the
# manual; a settings file named in lower case is named.
dir="$WORK/empty"
mkdir "$dir"
headless "$dir"
check "a first run ends with 1" test "$(cat "$dir/rc")" = 1
check "naming the missing settings" grep -qxF "zvtimer: ZVTIMER.INI: No such file or directory" "$dir/err"
check "and where the examples and the manual are ($(tail -1 "$dir/err"))" \
  grep -qE "^zvtimer: example files to start from (are in|come with) .*; the manual: man " "$dir/err"
printf 'Logging = N\n' > "$dir/zvtimer.ini"
headless "$dir"
check "a zvtimer.ini is named" grep -qxF "zvtimer: zvtimer.ini is there, but the timer's files are named in upper case: rename it ZVTIMER.INI" "$dir/err"

# --list with a log directory that is not there: the list, and on stderr
# what a run would stop at.
dir=$(new_dir list-log)
sed -i 's/^Logging = N/Logging = Y/; s#^LogDirectory = none#LogDirectory = logs#' "$dir/ZVTIMER.INI"
before=$(listing "$dir")
zv "$dir" --list 3
check "--list 3 with no log directory exits 0" test "$(cat "$WORK/rc")" = 0
check "and lists three events" test "$(wc -l < "$WORK/out")" = 3
check "naming the log file a run could not open ($(cat "$WORK/err"))" test "$(cat "$WORK/err")" = \
  "zvtimer: a run would stop: the log file cannot be opened: logs/ZVTIMER.LOG: No such file or directory"
check "it writes nothing" test "$(listing "$dir")" = "$before"

# A timer killed while it waited leaves its working files: noted, never
# failing --strict; --status names them too.
dir=$(new_dir killed)
: > "$dir/ZVWAIT.SEM"
zv "$dir" --check --strict
check "--check --strict with a ZVWAIT.SEM left over exits 0" test "$(cat "$WORK/rc")" = 0
check "and notes it" grep -qxF "ZVWAIT.SEM: note: left by a timer that did not end cleanly; the next start replaces it" "$WORK/out"
zv "$dir" --status
check "--status names it" grep -qxF "ZVWAIT.SEM is left by a timer that did not end cleanly; the next start replaces it" "$WORK/out"

# A waiting timer: --check creates nothing there, does not wake it, and
# names it. Its event is hours away, so that it sleeps to the next minute.
dir=$(new_dir waiting)
printf '******* %s 120 N Far away\n' "$(date -d '+3 hours' +%H:%M)" > "$dir/ZVTIMER.CFG"
(cd "$dir" && sh -c 'echo $$ > pid; exec "$@"' sh "$ZV" > out 2> err < /dev/null &)
wait_until 10 test -e "$dir/ZVWAIT.SEM"
timer=$(cat "$dir/pid")
# Clear of a minute's turn, at which it wakes to show the clock.
wait_until 20 test "$(date +%S)" -lt 50
switches() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$timer/status"; }
sleep 1
before=$(listing "$dir")
woken=$(switches)
(cd "$dir" && "$ZV" --check > "$WORK/check.out" 2>&1)
check "--check beside a waiting timer exits 0" test $? = 0
sleep 0.5
check "it does not wake the timer" test "$(switches)" = "$woken"
check "it creates nothing there" test "$(listing "$dir")" = "$before"
check "it names the waiting timer" grep -qF "ZVTIMER.LCK: note: a timer is waiting here: process $timer, since " "$WORK/check.out"

# A second timer in a window: refused, and once its window is gone the
# terminal says which timer waits there.
start "$dir"
wait_for_file "$dir/rc" 10
check "a second timer is refused with 1" test "$(cat "$dir/rc")" = 1
check "its terminal names the first timer" \
  wait_for_text "zvtimer: another timer is waiting in this directory: process $timer, since " 5
kill -TERM "$timer"
wait_until 5 test ! -e "/proc/$timer" 2> /dev/null

# A user who may not write the directory: --check says a run could not start.
dir=$(new_dir read-only)
if [ "$(id -u)" = 0 ]; then
  second_user
  chmod 0755 "$dir"
  (cd "$dir" && "${AS_NOBODY[@]}" "$ZV" --check > "$WORK/ro.out" 2>&1; echo $? > "$WORK/ro.rc")
else
  chmod 0555 "$dir"
  (cd "$dir" && "$ZV" --check > "$WORK/ro.out" 2>&1; echo $? > "$WORK/ro.rc")
  chmod 0755 "$dir"
fi
check "--check as a user who may not write the directory exits 1" test "$(cat "$WORK/ro.rc")" = 1
check "saying why ($(grep error "$WORK/ro.out"))" grep -qxF ".: error: this user may not create files in the directory (Permission denied): a run locks it and writes its working files there" "$WORK/ro.out"

finish
