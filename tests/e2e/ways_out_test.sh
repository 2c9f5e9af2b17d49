#!/usr/bin/env bash
# Every way a run ends, in a real terminal: a due event (with the next-event
# and subject rows shown before), a forced event caught up at start, function
# keys, an abort semaphore, a start-up error, and a run without a terminal.
source "$(dirname "$0")/lib.sh"
# faketime preloads itself; a sanitizer build must let it.
FAKE=(env DONT_FAKE_MONOTONIC=1 TZ=EST5EDT "ASAN_OPTIONS=verify_asan_link_order=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}" faketime -f)

# A due event: the rows, then the event-abort exit with the event's errorlevel.
dir=$(new_dir due)
start "$dir" "${FAKE[@]}" "'@2026-03-11 06:29:52'"
wait_for_text "Next event" 5
check "next-event row" test "$(at 10 14 37)" = " Next event: 11 Mar 06:30 (unforced) "
check "subject row" test "$(at 12 14 23)" = " Subject: Daily backup "
check "wait semaphore while waiting" test -f "$dir/ZVWAIT.SEM"
check "event abort shown" wait_for_text "** Event abort **" 15
wait_for_file "$dir/rc" 5
check "due event exits with its errorlevel" test "$(cat "$dir/rc")" = 120
check "LASTEVEN.DAT holds the event line" \
  test "$(cat "$dir/LASTEVEN.DAT")" = "$(printf '1773225000 120 N Daily backup\r')"
for f in ZVWAIT.SEM EVENTS.TMP NEXTEVEN.DAT; do
  check "no $f after the event" test ! -e "$dir/$f"
done

# A forced event missed while no timer ran ends the next run at its first pass.
dir=$(new_dir catchup)
printf '******* 04:00 110 Y Clean-up\n******* 06:30 120 N Daily backup\n' > "$dir/ZVTIMER.CFG"
printf '1773129600 110 Y Clean-up\r\n' > "$dir/LASTEVEN.DAT"  # 10 March 04:00 EDT
start "$dir" "${FAKE[@]}" "'@2026-03-11 05:50:00'"
wait_for_file "$dir/rc" 15
check "missed forced event caught up with its errorlevel" test "$(cat "$dir/rc" 2>/dev/null)" = 110 ||
  { echo "exit code: $(cat "$dir/rc" 2>/dev/null)"; screen; } >&2
check "LASTEVEN.DAT holds the caught-up event" \
  test "$(cat "$dir/LASTEVEN.DAT")" = "$(printf '1773216000 110 Y Clean-up\r')"

# An assigned function key, with the log on.
dir=$(new_dir fkey)
sed -i 's/^Logging = N/Logging = Y/; s#^LogDirectory = none#LogDirectory = '"$dir"'#' "$dir/ZVTIMER.INI"
start "$dir"
wait_for_text "Next event" 5
keys F1
wait_for_file "$dir/rc" 5
check "F1 exits with its errorlevel" test "$(cat "$dir/rc")" = 150
check "no ZVWAIT.SEM after F1" test ! -e "$dir/ZVWAIT.SEM"
check "the log holds F1's closing message" grep -qE '^[0-9]{2}:[0-9]{2}:[0-9]{2} \*\* Function key abort <F1> \*\* .$' "$dir/ZVTIMER.LOG"

# An unassigned function key does nothing: the ESC after it, read a pass
# later, is what ends the run.
dir=$(new_dir fnone)
start "$dir"
wait_for_text "Next event" 5
keys F3
keys Escape
wait_for_file "$dir/rc" 5
check "F3 (not assigned) keeps the timer waiting; ESC then ends it with 2" test "$(cat "$dir/rc")" = 2
check "no ZVWAIT.SEM after ESC" test ! -e "$dir/ZVWAIT.SEM"

# An abort semaphore created while the timer waits.
dir=$(new_dir semaphore)
start "$dir"
wait_for_text "Next event" 5
touch "$dir/zvabort.42"
t0=$(date +%s%N)
semaphore_gone() { [ ! -e "$dir/zvabort.42" ]; }
wait_until 10 semaphore_gone
t1=$(date +%s%N)
# Looked for once a second; the window allows for a loaded machine.
check "the semaphore is found within about a second ($(( (t1 - t0) / 1000000 )) ms)" \
  test $(( (t1 - t0) / 1000000 )) -le 4000
wait_for_file "$dir/rc" 5
check "semaphore exits with its number" test "$(cat "$dir/rc")" = 42
check "no ZVWAIT.SEM after the semaphore exit" test ! -e "$dir/ZVWAIT.SEM"

# A start-up error: the message stays readable, then exit code 1.
dir=$(new_dir error)
rm "$dir/ZVTIMER.CFG"
start "$dir"
check "start-up error shown" wait_for_text "Error: Failed to open ZVTIMER.CFG or EVENTS.TMP" 5
wait_for_file "$dir/rc" 5
check "start-up error exits with 1" test "$(cat "$dir/rc")" = 1
check "no ZVWAIT.SEM after the error" test ! -e "$dir/ZVWAIT.SEM"

# Without a terminal the whole job is done and the reason goes to stderr.
dir=$(new_dir noterm)
(cd "$dir" && "${FAKE[@]}" '@2026-03-11 06:29:58' "$ZV" > out 2> err < /dev/null; echo $? > rc)
check "without a terminal the event still ends the run" test "$(cat "$dir/rc")" = 120
check "nothing on stdout" test ! -s "$dir/out"
# The time left is 2 s, or 1 s when the start took longer than a second.
check "stderr: the event waited for and the time left" grep -qxE \
  "zvtimer: waiting for 2026-03-11 Wed 06:30  exit 120          Daily backup  \(in [12]s\)" "$dir/err"
check "stderr: the event due, the reason" test "$(tail -n +2 "$dir/err")" = "zvtimer: event due: 2026-03-11 Wed 06:30  exit 120          Daily backup
zvtimer: ** Event abort **"

# The command line: --help and --version on stdout, anything else refused.
# shellcheck disable=SC2016 # the inner shell expands them
check "--help prints the usage" bash -c '"$0" --help | grep -q "^Usage: zvtimer"' "$ZV"
# shellcheck disable=SC2016 # the inner shell expands them
check "--version prints the version" bash -c '[ "$("$0" --version)" = "zvtimer 1.1.0" ]' "$ZV"
"$ZV" --frobnicate > "$WORK/out" 2> "$WORK/err"
check "another argument is refused with exit code 1" test $? = 1
# shellcheck disable=SC2016 # the inner shell expands them
check "with one line on stderr and nothing on stdout" \
  bash -c '[ ! -s "$0/out" ] && [ "$(wc -l < "$0/err")" = 1 ]' "$WORK"

finish
