#!/usr/bin/env bash
# Files put in the timer's way by accident or on purpose: FIFOs, links to
# devices and to other files, a second timer, a record that cannot be read,
# an abort semaphore that cannot be deleted, a closed stderr, a full disk.
# The timer must end at once with a reason, and harm nothing.
source "$(dirname "$0")/lib.sh"
FAKE=(env DONT_FAKE_MONOTONIC=1 TZ=EST5EDT "ASAN_OPTIONS=verify_asan_link_order=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}" faketime -f)
# As root, mode bits bind nothing: a second user shows what they forbid.
# Any other user is bound by them itself, but cannot own a file apart.
runner=()
if [ "$(id -u)" = 0 ]; then
  second_user
  runner=("${AS_NOBODY[@]}")
else
  echo "skip: not root, so the cases of another user's file are not run"
fi

# headless DIR [prefix...]: runs the timer in DIR without a terminal, at most
# 15 seconds; exit code in DIR/rc, stderr in DIR/err.
headless() {
  local dir=$1
  shift
  (cd "$dir" && timeout -s KILL 15 "$@" "$ZV" > out 2> err < /dev/null; echo $? > rc)
}
logging_on() {
  sed -i 's/^Logging = N/Logging = Y/; s#^LogDirectory = none#LogDirectory = '"$1"'#' "$1/ZVTIMER.INI"
}

# A FIFO in place of a file the timer reads hangs nothing: each is the
# ordinary error of that file, with the reason.
while read -r name message; do
  dir=$(new_dir "fifo-$name")
  logging_on "$dir"
  rm -f "$dir/$name"
  mkfifo "$dir/$name"
  headless "$dir"
  check "a FIFO as $name ends the run with 1 (not a hang)" test "$(cat "$dir/rc")" = 1
  check "with its message" grep -qF -- "zvtimer: $message" "$dir/err"
  check "and the reason" grep -qF -- "$name: Not a regular file" "$dir/err"
done <<'CASES'
ZVTIMER.CFG Error: Failed to open ZVTIMER.CFG or EVENTS.TMP
ZVTIMER.INI Error: Could not open ZVTIMER.INI
LASTEVEN.DAT Error: LASTEVEN.DAT is not a readable file
ZVTIMER.LOG Error: Unable to open ZVTIMER.LOG (log file)
CASES

# In a terminal too, and the terminal comes back as it was.
dir=$(new_dir fifo-term)
rm "$dir/ZVTIMER.CFG"
mkfifo "$dir/ZVTIMER.CFG"
start "$dir"
check "a FIFO schedule in a terminal shows the error" wait_for_text "Error: Failed to open ZVTIMER.CFG" 5
wait_for_file "$dir/rc" 5
check "and exits with 1" test "$(cat "$dir/rc" 2>/dev/null)" = 1
check "terminal modes restored" cmp -s "$dir/stty.before" "$dir/stty.after"

# Links to endless devices are refused, not read without limit.
for name in ZVTIMER.CFG ZVTIMER.INI; do
  dir=$(new_dir "zero-$name")
  rm -f "$dir/$name"
  ln -s /dev/zero "$dir/$name"
  t0=$(date +%s)
  headless "$dir"
  check "$name linked to /dev/zero ends with 1 within seconds" \
    test "$(cat "$dir/rc")" = 1 -a $(( $(date +%s) - t0 )) -le 5
done

# The files the timer creates are never written through a link.
dir=$(new_dir links)
for f in ZVWAIT.SEM EVENTS.TMP NEXTEVEN.DAT; do
  echo "precious $f" > "$WORK/victim-$f"
  ln -s "$WORK/victim-$f" "$dir/$f"
done
headless "$dir" "${FAKE[@]}" '@2026-03-11 06:29:58'
check "the run with linked working files still ends with the event" test "$(cat "$dir/rc")" = 120
for f in ZVWAIT.SEM EVENTS.TMP NEXTEVEN.DAT; do
  check "the file $f linked to is untouched" test "$(cat "$WORK/victim-$f")" = "precious $f"
  check "and $f is gone" test ! -e "$dir/$f" -a ! -L "$dir/$f"
done

# One timer per directory: a second one says so, logs it and harms nothing.
dir=$(new_dir two)
logging_on "$dir"
start "$dir"
wait_for_text "Next event" 5
cp "$dir/NEXTEVEN.DAT" "$WORK/first-next"
headless "$dir"
check "a second timer exits with 1" test "$(cat "$dir/rc")" = 1
check "saying why" grep -qF "zvtimer: Error: Another timer is waiting in this directory" "$dir/err"
check "in the log too" grep -qF " Error: Another timer is waiting in this directory " "$dir/ZVTIMER.LOG"
check "the first one's ZVWAIT.SEM stays" test -e "$dir/ZVWAIT.SEM"
check "and its EVENTS.TMP" test -s "$dir/EVENTS.TMP"
check "and its NEXTEVEN.DAT" cmp -s "$dir/NEXTEVEN.DAT" "$WORK/first-next"
check "the first one still waits" test -n "$(screen | grep -F 'Next event')"
keys Escape
# Its exit code replaces the second timer's 1 in the same file.
wait_until 10 grep -qx 2 "$dir/rc"
check "and ends by ESC as usual" test "$(cat "$dir/rc")" = 2
check "the lock file stays" test -f "$dir/ZVTIMER.LCK"

# An abort semaphore the timer may not delete (another user's, in a shared
# sticky directory) is an error, not its value: a calling loop would spin.
if [ "$(id -u)" = 0 ]; then
  dir=$(new_dir sticky)
  chmod 1777 "$dir"
  chmod 0644 "$dir"/ZVTIMER.*
  touch "$dir/ZVABORT.7"
  headless "$dir" "${AS_NOBODY[@]}"
  check "an undeletable abort semaphore ends with 1, not 7" test "$(cat "$dir/rc")" = 1
  check "saying which file" grep -qF "zvtimer: Error: Unable to delete ZVABORT.7" "$dir/err"
  check "and why" grep -qF "zvtimer: ZVABORT.7: Operation not permitted" "$dir/err"
fi

# --dir naming a directory the user may reach but not search is refused
# with the reason, as changing into it was, before any file is looked at;
# a run and a command alike.
dir=$(new_dir unsearchable)
# Another user's private directory; or this user's own, with no search right.
if [ "$(id -u)" = 0 ]; then chmod 0700 "$dir"; else chmod 0600 "$dir"; fi
for command in "" --check; do
  (cd "$WORK" && timeout -s KILL 15 "${runner[@]}" "$ZV" --dir "$dir" $command \
    > "$WORK/out" 2> "$WORK/err" < /dev/null; echo $? > "$WORK/rc")
  check "an unsearchable --dir${command:+ with $command}: exit 1" test "$(cat "$WORK/rc")" = 1
  check "an unsearchable --dir${command:+ with $command}: the reason alone" \
    test "$(cat "$WORK/err")" = "zvtimer: $dir: Permission denied" -a ! -s "$WORK/out"
done
chmod 0700 "$dir"

# A record that is there but cannot be read stops the start.
dir=$(new_dir record-dir)
mkdir "$dir/LASTEVEN.DAT"
headless "$dir"
check "LASTEVEN.DAT a directory: exit 1" test "$(cat "$dir/rc")" = 1
check "LASTEVEN.DAT a directory: message and reason" \
  test "$(cat "$dir/err")" = "zvtimer: Error: LASTEVEN.DAT is not a readable file
zvtimer: LASTEVEN.DAT: Is a directory"

dir=$(new_dir record-link)
printf '1773133200 110 Y Clean-up\r\n' > "$WORK/record-target"
ln -s "$WORK/record-target" "$dir/LASTEVEN.DAT"
headless "$dir" "${FAKE[@]}" '@2026-03-11 06:29:58'
check "LASTEVEN.DAT a symlink: exit 1" test "$(cat "$dir/rc")" = 1
check "LASTEVEN.DAT a symlink: refused" grep -qF "LASTEVEN.DAT is not a readable file" "$dir/err"
check "the file it names is untouched" test "$(cat "$WORK/record-target")" = "$(printf '1773133200 110 Y Clean-up\r')"
check "the link stays a link" test -L "$dir/LASTEVEN.DAT"

dir=$(new_dir record-unreadable)
if [ "$(id -u)" = 0 ]; then chown -R 65534:65534 "$dir"; fi
printf '1773133200 110 Y Clean-up\r\n' > "$dir/LASTEVEN.DAT"
chmod 000 "$dir/LASTEVEN.DAT"
headless "$dir" "${runner[@]}"
check "an unreadable LASTEVEN.DAT: exit 1, not a skipped record" test "$(cat "$dir/rc")" = 1
check "with the reason" grep -qF "zvtimer: LASTEVEN.DAT: Permission denied" "$dir/err"

# A closed stderr: nothing meant for it lands in the log.
dir=$(new_dir nostderr)
logging_on "$dir"
rm "$dir/ZVTIMER.CFG"
(cd "$dir" && timeout -s KILL 15 "$ZV" > out 2>&- < /dev/null; echo $? > rc)
check "closed stderr: exit 1" test "$(cat "$dir/rc")" = 1
check "the log holds the error line" grep -qF " Error: Failed to open ZVTIMER.CFG or EVENTS.TMP " "$dir/ZVTIMER.LOG"
# shellcheck disable=SC2016 # the inner shell expands them
check "and nothing meant for stderr" bash -c '! grep -q "zvtimer:" "$0"' "$dir/ZVTIMER.LOG"

# The reason line names the real file and the system's reason.
dir=$(new_dir reason)
rm "$dir/ZVTIMER.CFG"
headless "$dir"
check "a missing schedule: the message, then the reason" \
  test "$(head -2 "$dir/err")" = "zvtimer: Error: Failed to open ZVTIMER.CFG or EVENTS.TMP
zvtimer: ZVTIMER.CFG: No such file or directory"

# A large working directory is not read through every second, yet an abort
# semaphore created there is still found at once.
dir=$(new_dir large)
(cd "$dir" && seq 5000 | sed 's/^/JOB/' | xargs touch)
start "$dir"
wait_for_text "Next event" 5
sleep 4  # the directory has settled: its time is no longer recent
touch "$dir/ZVABORT.9"
t0=$(date +%s%N)
until [ ! -e "$dir/ZVABORT.9" ] || (( $(date +%s%N) - t0 > 3000000000 )); do sleep 0.05; done
ms=$(( ($(date +%s%N) - t0) / 1000000 ))
check "a semaphore in a directory of 5000 files is found within about a second ($ms ms)" test "$ms" -le 1500
wait_for_file "$dir/rc" 5
check "and ends the run with its number" test "$(cat "$dir/rc")" = 9

# A full disk when the event is recorded.
dir=$(new_dir full)
if mount -t tmpfs -o size=64k tmpfs "$dir" 2>/dev/null; then
  new_dir full > /dev/null  # the settings and schedule, now on the small disk
  start "$dir" "${FAKE[@]}" "'@2026-03-11 06:29:55'"
  wait_for_text "Next event" 5
  dd if=/dev/zero of="$dir/fill" bs=4k 2>/dev/null
  check "a full disk at the event shows the message scripts know" \
    wait_for_text "Error: Failed to open LASTEVEN.TMP" 15
  wait_for_file "$dir/rc" 5
  check "and ends with 1" test "$(cat "$dir/rc")" = 1
  check "then names the real file and why" wait_for_text "zvtimer: LASTEVEN.DAT: No space left on device" 2
  tmx kill-server >/dev/null 2>&1
  # The pane's shell may take a moment to leave the directory.
  for _ in 1 2 3 4 5 6 7 8 9 10; do umount "$dir" 2>/dev/null && break; sleep 0.3; done
else
  echo "skip: cannot mount a small tmpfs here"
fi

finish
