#!/usr/bin/env bash
# Text from outside the program (a schedule's subject, a log directory, an
# abort file's name) holding terminal escapes, line ends and C1 controls; a
# disk that fails a read partway through a file; a standard output that
# cannot be written.
source "$(dirname "$0")/lib.sh"
FAKE=(env DONT_FAKE_MONOTONIC=1 TZ=EST5EDT "ASAN_OPTIONS=verify_asan_link_order=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}" faketime -f)
# The undeletable file must be another user's, and only root can be one.
if [ "$(id -u)" = 0 ]; then
  second_user
else
  echo "skip: not root, so the case of another user's abort file is not run"
fi

# The hostile pieces: the terminal's clipboard set, the screen cleared, a
# line end, and CSI as the C1 control U+009B.
OSC52=$'\e]52;c;aGk=\a'
CLEAR=$'\e[2J'
CSI=$'\xc2\x9b'

headless() {  # headless DIR [prefix...]: exit code in DIR/rc, stderr in DIR/err
  local dir=$1
  shift
  (cd "$dir" && timeout -s KILL 15 "$@" "$ZV" > out 2> err < /dev/null; echo $? > rc)
}
# clean FILE: valid UTF-8 with no control but the line end (CR LF in the
# log), no DEL and no C1 control.
clean() {
  iconv -f UTF-8 -t UTF-8 "$1" > /dev/null 2>&1 &&
    ! LC_ALL=C grep -aqP '[\x00-\x09\x0b\x0c\x0e-\x1f\x7f]|\r(?!$)|\xc2[\x80-\x9f]' "$1"
}
settings_logging_to() {  # settings_logging_to DIR LOGDIR
  sed -i 's/^Logging = N/Logging = Y/' "$1/ZVTIMER.INI"
  printf '%s\n' "/^LogDirectory/c\\" "LogDirectory = $2" > "$WORK/sed"
  sed -i -f "$WORK/sed" "$1/ZVTIMER.INI"
}

# A log directory holding escapes: the reason line names the log file, and
# --check its finding, without a raw control byte.
dir=$(new_dir logdir)
settings_logging_to "$dir" "/nowhere/x${OSC52}${CLEAR}${CSI}y"
headless "$dir"
check "a log directory that is not there: exit 1" test "$(cat "$dir/rc")" = 1
check "stderr holds no raw control" clean "$dir/err"
check "and shows the escapes" grep -qF 'zvtimer: /nowhere/x^[]52;c;aGk=^G^[[2J\u009By/ZVTIMER.LOG: No such file or directory' "$dir/err"
(cd "$dir" && "$ZV" --check > check.out 2> check.err)
check "--check of it exits 1" test $? = 1
check "--check's output holds no raw control" clean "$dir/check.out"
check "--check names the log file as shown" grep -qF '/nowhere/x^[]52;c;aGk=^G^[[2J\u009By/ZVTIMER.LOG' "$dir/check.out"
(cd "$WORK" && "$ZV" --check --dir "$dir/../x${CLEAR}" > "$dir/dir.out" 2> "$dir/dir.err")
check "a --dir that is not there: stderr holds no raw control" clean "$dir/dir.err"

# In a terminal, the reason line comes after the terminal is given back.
start "$dir"
wait_for_file "$dir/rc" 10
check "in a terminal the reason line shows the escapes as text" \
  wait_for_text 'zvtimer: /nowhere/x^[]52;c;aGk=^G^[[2J' 5

# A subject and a time with escapes: --list and --check show them as text.
dir=$(new_dir subject)
printf '******* 06:30 122 N x%s%sy%s\n******* 08:00 120 N ab\n******* 2%s 121 N cd\n' \
  "$OSC52" "$CSI" "$CLEAR" "$CLEAR" > "$dir/ZVTIMER.CFG"
(cd "$dir" && "$ZV" --check > check.out 2> check.err)
check "--check of the hostile schedule holds no raw control" clean "$dir/check.out"
check "its order warning shows the time as text" grep -qF 'ZVTIMER.CFG:3:9: warning: 2^[[2J is listed after' "$dir/check.out"
(cd "$dir" && "${FAKE[@]}" '@2026-03-11 05:50:00' "$ZV" --list 3 > list.out 2> list.err)
check "--list of the hostile schedule holds no raw control" clean "$dir/list.out"
check "and shows the subject's controls as text" grep -qF 'exit 122          x^[]52;c;aGk=^G' "$dir/list.out"

# An abort file that cannot be deleted (another user's, in a sticky shared
# directory) whose name holds a line end: no line of the log is forged.
if [ "$(id -u)" = 0 ]; then
  dir=$(new_dir abort)
  chmod 1777 "$dir"
  chmod 0644 "$dir"/ZVTIMER.*
  settings_logging_to "$dir" "$dir"
  name=$'ZVABORT.\n07:00:00 ** Event abort (errorlevel 120) **'"$CSI"
  touch "$dir/$name"
  headless "$dir" "${AS_NOBODY[@]}"
  check "an undeletable abort file with a line end in its name: exit 1" test "$(cat "$dir/rc")" = 1
  check "the log holds no raw control" clean "$dir/ZVTIMER.LOG"
  check "and no forged line" test "$(grep -c '^07:00:00 \*\* Event abort' "$dir/ZVTIMER.LOG")" = 0
  check "the log names the file with its line end shown" grep -qF 'Error: Unable to delete ZVABORT.^J07:00:00' "$dir/ZVTIMER.LOG"
  check "stderr holds no raw control" clean "$dir/err"
  check "stderr names the file and why" grep -qF 'ZVABORT.^J07:00:00 ** Event abort (errorlevel 120) **\u009B: Operation not permitted' "$dir/err"
  rm -f "$dir/$name"
fi

# A read that fails partway through the schedule is an error, not its end:
# the event behind the first 64 KiB must not be lost for the wrong one.
if ! command -v strace > /dev/null 2>&1; then
  echo "skip: strace is not installed (scripts/setup-deps strace); the read-error cases are not run"
elif ! strace -o /dev/null true 2> /dev/null; then
  echo "skip: strace cannot trace here (ptrace not permitted); the read-error cases are not run"
else
  dir=$(new_dir eio)
  # Wednesday 11 March 2026: the event before the failure is Saturday's.
  { printf -- '-----*- 23:59 130 N the wrong event\n'
    head -c 70000 /dev/zero | tr '\0' ';'
    printf '\n******* 06:30 120 N the right event\n'
  } > "$dir/ZVTIMER.CFG"
  # The file is read in pieces of 64 KiB: the second read of it fails.
  # LeakSanitizer cannot run under ptrace: a sanitizer build leaves leak
  # checks out of these runs only.
  EIO=(env "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
    strace -o /dev/null -P "$dir/ZVTIMER.CFG" -e trace=read -e inject=read:error=EIO:when=2)
  headless "$dir" "${EIO[@]}"
  check "EIO partway through ZVTIMER.CFG: exit 1, not a wait" test "$(cat "$dir/rc")" = 1
  check "with the schedule's message and the reason" test "$(cat "$dir/err")" = "zvtimer: Error: Failed to open ZVTIMER.CFG or EVENTS.TMP
zvtimer: ZVTIMER.CFG: Input/output error"
  (cd "$dir" && "${EIO[@]}" "$ZV" --check > check.out 2> check.err)
  check "--check with the same failure exits 1" test $? = 1
  check "--check says the file cannot be read" grep -qxF "ZVTIMER.CFG: error: cannot be read: Input/output error" "$dir/check.out"
  (cd "$dir" && "${EIO[@]}" "$ZV" --list > list.out 2> list.err)
  check "--list with the same failure exits 1 with the reason" \
    grep -qxF "zvtimer: ZVTIMER.CFG: Input/output error" "$dir/list.err"
  headless "$dir" "${FAKE[@]}" '@2026-03-11 06:29:58'
  check "without the failure the run takes the event behind it" test "$(cat "$dir/rc")" = 120
fi

# Output that cannot be written fails, with a message on stderr.
dir=$(new_dir full)
for args in --help --version --check --list; do
  (cd "$dir" && "$ZV" "$args" > /dev/full 2> "$WORK/full.err")
  check "$args into /dev/full exits 1" test $? = 1
  check "$args into /dev/full says why" test "$(cat "$WORK/full.err")" = "zvtimer: write error: No space left on device"
done

finish
