#!/usr/bin/env bash
# A directory other users can write: what another user plants there must not
# make a root timer write outside it or hand on planted mode bits, and a lock
# file deleted under a waiting timer must not let two timers fire one event.
source "$(dirname "$0")/lib.sh"
FAKE=(env DONT_FAKE_MONOTONIC=1 TZ=EST5EDT "ASAN_OPTIONS=verify_asan_link_order=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}" faketime -f)
if [ "$(id -u)" != 0 ]; then
  echo "skip: needs root, to be a second user"
  finish
  exit 0
fi
second_user
umask 022

# headless DIR [prefix...]: runs the timer in DIR without a terminal, at most
# 30 seconds; exit code in DIR/rc, stderr in DIR/err.
headless() {
  local dir=$1
  shift
  (cd "$dir" && timeout -s KILL 30 "$@" "$ZV" > out 2> err < /dev/null; echo $? > rc)
}
# shared DIR MODE: the directory as another user could leave it.
shared() {
  chmod 0644 "$1"/ZVTIMER.*
  chmod "$2" "$1"
}

for mode in 0777 1777; do
  # Another user links the log to a file outside; root's timer starts.
  dir=$(new_dir "log-link-$mode")
  sed -i 's/^Logging = N/Logging = Y/; s#^LogDirectory = none#LogDirectory = '"$dir"'#' "$dir/ZVTIMER.INI"
  shared "$dir" "$mode"
  echo "precious" > "$WORK/victim-$mode"
  "${AS_NOBODY[@]}" ln -s "$WORK/victim-$mode" "$dir/ZVTIMER.LOG"
  headless "$dir"
  check "$mode: another user's link as the log ends the run with 1" test "$(cat "$dir/rc")" = 1
  check "$mode: with the log message and the reason" test "$(cat "$dir/err")" = "zvtimer: Error: Unable to open ZVTIMER.LOG (log file)
zvtimer: $dir/ZVTIMER.LOG: Symbolic link of another user in a directory others can write"
  check "$mode: the file linked to is untouched" test "$(cat "$WORK/victim-$mode")" = precious

  # Another user plants the record with every mode bit; root's timer records
  # the event over it.
  dir=$(new_dir "record-$mode")
  shared "$dir" "$mode"
  # shellcheck disable=SC2016 # expanded by the inner shell
  "${AS_NOBODY[@]}" sh -c 'printf "1773133200 110 Y Clean-up\r\n" > "$1/LASTEVEN.DAT" && chmod 6777 "$1/LASTEVEN.DAT"' sh "$dir"
  headless "$dir" "${FAKE[@]}" '@2026-03-11 06:29:58'
  check "$mode: the event over a planted record ends with its code" test "$(cat "$dir/rc")" = 120
  check "$mode: the record is root's, without planted bits ($(stat -c '%A %U' "$dir/LASTEVEN.DAT"))" \
    test "$(stat -c '%a %U' "$dir/LASTEVEN.DAT")" = "644 root"
done

# Another user links a directory on the log's path to one only root may
# write: root's timer and --check refuse, naming the link, and nothing is
# written where it leads.
for mode in 0777 1777; do
  for logdir in logs a/b/logs; do
    link=${logdir%%/*}
    dir=$(new_dir "path-link-$mode-$link")
    sed -i 's/^Logging = N/Logging = Y/; s#^LogDirectory = none#LogDirectory = '"$logdir"'#' "$dir/ZVTIMER.INI"
    target="$WORK/root-only-$mode-$link"
    mkdir -p "$target${logdir#"$link"}"
    shared "$dir" "$mode"
    "${AS_NOBODY[@]}" ln -s "$target" "$dir/$link"
    why="$link: Symbolic link of another user in a directory others can write"
    headless "$dir"
    check "$mode, $logdir: another user's link at $link ends the run with 1" test "$(cat "$dir/rc")" = 1
    check "$mode, $logdir: with the log message and the link named" test "$(cat "$dir/err")" = "zvtimer: Error: Unable to open ZVTIMER.LOG (log file)
zvtimer: $why"
    check "$mode, $logdir: nothing written where the link leads" test -z "$(find "$target" -type f)"
    (cd "$dir" && "$ZV" --check > out; echo $? > rc)
    check "$mode, $logdir: --check exits 1" test "$(cat "$dir/rc")" = 1
    check "$mode, $logdir: naming the link" grep -qF "error: the log file cannot be opened: $why" "$dir/out"
  done
done
# Root's own link in root's directory is followed.
dir=$(new_dir path-link-root)
sed -i 's/^Logging = N/Logging = Y/; s#^LogDirectory = none#LogDirectory = logs#' "$dir/ZVTIMER.INI"
mkdir "$WORK/root-logs"
ln -s "$WORK/root-logs" "$dir/logs"
headless "$dir" "${FAKE[@]}" '@2026-03-11 06:29:58'
check "root's link in root's directory: the event ends the run" test "$(cat "$dir/rc")" = 120
check "and is logged where the link leads" grep -qF "** Event abort (errorlevel 120) **" "$WORK/root-logs/ZVTIMER.LOG"

# The lock file deleted under a waiting timer; a second timer, of another
# user, starts in the same directory: it is refused, and the first fires.
dir=$(new_dir lock-deleted)
shared "$dir" 1777
start "$dir" "${FAKE[@]}" "'@2026-03-11 06:29:48'"
wait_for_text "Next event" 5
rm "$dir/ZVTIMER.LCK"
headless "$dir" "${AS_NOBODY[@]}"
check "a second timer after the lock file was deleted exits with 1" test "$(cat "$dir/rc")" = 1
check "saying why" grep -qF "zvtimer: Error: Another timer is waiting in this directory" "$dir/err"
wait_until 25 grep -qx 120 "$dir/rc"
check "the first timer fires the event" test "$(cat "$dir/rc")" = 120

# Where the second timer cannot lock the directory (as on a network share;
# here it may not read it), it takes a new lock file; the first timer,
# stopped meanwhile so that it cannot take the file first, then leaves it the
# directory, and still only one fires.
dir=$(new_dir lock-replaced)
shared "$dir" 0773
start "$dir" "${FAKE[@]}" "'@2026-03-11 06:29:46'"
wait_for_text "Next event" 5
first=$(cat "$dir/pid")
kill -STOP "$first"
rm "$dir/ZVTIMER.LCK"
mkdir "$WORK/second"
(cd "$dir" && timeout -s KILL 30 "${AS_NOBODY[@]}" "${FAKE[@]}" '@2026-03-11 06:29:48' "$ZV" \
  > /dev/null 2> "$WORK/second/err" < /dev/null; echo $? > "$WORK/second/rc") &
second=$!
owned_by_nobody() { test "$(stat -c %U "$1" 2>/dev/null)" = nobody; }
check "the second timer waits beside the stopped first" wait_until 10 owned_by_nobody "$dir/ZVWAIT.SEM"
kill -CONT "$first"
check "the first timer ends, leaving the directory to the second" \
  wait_for_text "Error: Another timer is waiting in this directory" 5
wait $second
check "the second timer fires the event" test "$(cat "$WORK/second/rc")" = 120
check "the first one had ended with 1" test "$(cat "$dir/rc")" = 1
check "the record is the second timer's" owned_by_nobody "$dir/LASTEVEN.DAT"

finish
