#!/usr/bin/env bash
# zvtimer --check and --list from a shell: what they print, their exit
# codes, the arguments they refuse, and that they write nothing.
source "$(dirname "$0")/lib.sh"

# run_zv DIR ARGS...: runs the program in DIR; stdout, stderr and the exit
# code land in $WORK/out, $WORK/err and $WORK/rc.
run_zv() {
  local dir=$1
  shift
  (cd "$dir" && timeout 10 "$ZV" "$@" </dev/null >"$WORK/out" 2>"$WORK/err")
  echo $? >"$WORK/rc"
}
out() { cat "$WORK/out"; }
err() { cat "$WORK/err"; }
rc() { cat "$WORK/rc"; }
# Every entry with its time, the directory's own included (a file created
# and removed again changes it); not its parent.
listing() { (cd "$1" && shopt -s dotglob nullglob && ls -lad --time-style=+%s.%N -- . *); }

# A good directory: both summaries, exit 0, nothing written.
dir=$(new_dir good)
before=$(listing "$dir")
run_zv "$dir" --check
check "--check of good files exits 0" test "$(rc)" = 0
check "--check prints a summary per file" test "$(out | head -2)" = "ZVTIMER.INI: 12 settings lines, 0 errors, 0 warnings
ZVTIMER.CFG: 1 event line, 0 errors, 0 warnings"
check "--check ends with the directory's summary" test "$(out | tail -1)" = ".: the directory, 0 errors, 0 warnings, 1 note"
check "--check writes nothing to stderr" test -z "$(err)"
check "--check writes no file" test "$(listing "$dir")" = "$before"

# The example of a bad time, on line 12, column 9.
dir=$(new_dir bad)
{ printf '; schedule\n'
  for i in $(seq 2 11); do printf '*****-- 06:%02d 120 N job %d\n' "$i" "$i"; done
  printf '*****-- 7:30 121 N late\n'
  printf -- '--*---- 18:00 122 N evening\n--*---- 09:00 123 N morning\n--*---- 20:00 002 N report\n'
} >"$dir/ZVTIMER.CFG"
TZ=Europe/Berlin run_zv "$dir" --check
check "--check of a refused schedule exits 1" test "$(rc)" = 1
# The guide's example of --check, to the byte.
check "--check prints the README's example" test "$(out)" = 'ZVTIMER.INI: 12 settings lines, 0 errors, 0 warnings
ZVTIMER.CFG:12:9: error: time "7:30" is not HH:MM
ZVTIMER.CFG:14:9: warning: 09:00 is listed after the later 18:00 of line 13 on Wednesday; it is passed over once that one fires
ZVTIMER.CFG:15:15: warning: errorlevel 2 is the timer'"'"'s own exit code for ESC
ZVTIMER.CFG: 14 event lines, 1 error, 2 warnings
TZ: note: local time is taken in "Europe/Berlin", which TZ names
.: the directory, 0 errors, 0 warnings, 1 note'
# A run on the same files refuses them too.
(cd "$dir" && timeout 10 "$ZV" </dev/null >/dev/null 2>"$WORK/runerr")
check "a run refuses the same files (exit $?)" test $? = 1
check "with the run's message" grep -qF "Error or no event found in ZVTIMER.CFG" "$WORK/runerr"

# --dir: file names as given, a relative log directory taken against DIR.
dir=$(new_dir elsewhere)
sed -i 's/^Logging = N/Logging=Y/; s/^LogDirectory = none/LogDirectory=logs/' "$dir/ZVTIMER.INI"
run_zv "$WORK" --check --dir "$dir"
check "--dir: the log directory is missing there (exit 1)" test "$(rc)" = 1
check "--dir: the error names the file in DIR" grep -qF "$dir/ZVTIMER.INI:2:14: error: the log file cannot be opened: $dir/logs/ZVTIMER.LOG: No such file or directory" "$WORK/out"
mkdir "$dir/logs"
run_zv "$WORK" --dir="$dir" --check
check "--dir: with DIR/logs there the files pass" test "$(rc)" = 0
check "--dir: the summaries name DIR" test "$(out | head -1)" = "$dir/ZVTIMER.INI: 12 settings lines, 0 errors, 0 warnings"
check "--dir: no log file is created" test ! -e "$dir/logs/ZVTIMER.LOG"
run_zv "$WORK" --check --dir "$WORK/nothing-here"
check "--dir of a missing directory exits 1" test "$(rc)" = 1
check "--dir of a missing directory says why" test "$(err)" = "zvtimer: $WORK/nothing-here: No such file or directory"

# Refused combinations: a clear message on stderr, nothing on stdout, exit 1.
refused() {  # refused "message" ARGS...
  local message=$1
  shift
  run_zv "$WORK" "$@"
  check "zvtimer $* is refused" test "$(rc)" = 1 -a -z "$(out)" -a "$(err)" = "zvtimer: $message; try 'zvtimer --help'"
}
refused "--check takes no argument ('5')" --check 5
refused "--check takes no argument ('extra')" --check extra
refused "--check and --list go one at a time" --check --list
refused "--list given twice" --list 20 --list 3
refused "unknown option '-x'" -x
refused "--strict goes with --check" --list --strict
refused "--help takes no other argument" --help --check
refused "--list takes a number of events from 1 to 1000, not '0'" --list 0
refused "--list takes a number of events from 1 to 1000, not '1001'" --list 1001
refused "unknown option '--chek' (did you mean '--check'?)" --chek
refused "ambiguous option '--st': could be '--status' or '--strict'" --st
# A long option by a unique prefix, as GNU tools take it.
run_zv "$WORK" --stat --di "$WORK"
check "--stat --di DIR is --status --dir DIR" test "$(rc)" = 3 -a "$(out)" = "no timer is waiting in $WORK"

# --list: the events a timer started now would fire, under a faked clock in
# Berlin on the Saturday before the spring change (12:00 CET, 28 March 2026).
FAKE=(env TZ=Europe/Berlin DONT_FAKE_MONOTONIC=1 FAKETIME_FMT=%s "ASAN_OPTIONS=verify_asan_link_order=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}" faketime -f @1774695600)
dir=$(new_dir list)
printf '******* 02:30 110 Y Nightly clean-up\n*****-- 06:30 120 N Daily backup\n' >"$dir/ZVTIMER.CFG"
before=$(listing "$dir")
(cd "$dir" && "${FAKE[@]}" "$ZV" --list 4 </dev/null >"$WORK/out" 2>"$WORK/err")
check "--list exits 0" test $? = 0
check "--list prints the coming events, the gap noted" test "$(out)" = "2026-03-29 Sun 03:00  exit 110  forced  Nightly clean-up  (02:30 does not exist on 2026-03-29; fires at 03:00)
2026-03-30 Mon 02:30  exit 110  forced  Nightly clean-up
2026-03-30 Mon 06:30  exit 120          Daily backup
2026-03-31 Tue 02:30  exit 110  forced  Nightly clean-up"
check "--list writes nothing" test "$(listing "$dir")" = "$before"
# A forced event missed while no timer ran is due at once.
printf '%s 110 Y Nightly clean-up\r\n' 1774575000 >"$dir/LASTEVEN.DAT"  # Friday 27 March, 02:30
(cd "$dir" && "${FAKE[@]}" "$ZV" --list 4 </dev/null >"$WORK/out" 2>"$WORK/err")
check "--list marks a missed forced event due at once" test "$(out)" = "2026-03-28 Sat 02:30  exit 110  forced  Nightly clean-up  (due at once: missed while no timer ran)
2026-03-29 Sun 03:00  exit 110  forced  Nightly clean-up  (02:30 does not exist on 2026-03-29; fires at 03:00)
2026-03-30 Mon 02:30  exit 110  forced  Nightly clean-up
2026-03-30 Mon 06:30  exit 120          Daily backup"
# A run without a window says on stderr which event it takes, as --list
# names it, and that it fired.
headless=$WORK/headless
cp -r "$dir" "$headless"
(cd "$headless" && "${FAKE[@]}" "$ZV" </dev/null >"$WORK/out" 2>"$WORK/err")
check "a headless run ends with the event's exit code" test $? = 110
check "a headless run names the event it takes and that it fired" test "$(err)" = "zvtimer: due at once: 2026-03-28 Sat 02:30  exit 110  forced  Nightly clean-up
zvtimer: event due: 2026-03-28 Sat 02:30  exit 110  forced  Nightly clean-up
zvtimer: ** Event abort **"
(cd "$headless" && "${FAKE[@]}" "$ZV" </dev/null >"$WORK/out" 2>"$WORK/err" &
  wait_until 5 grep -q "^zvtimer: waiting for " "$WORK/err"
  # faketime runs the timer as its child: the timer itself is stopped, by
  # the process id its lock file names, and then waited for.
  read -r pid _ <"$headless/ZVTIMER.LCK"
  kill -TERM "$pid"
  wait)
# 14 hours ahead of the faked clock: 13h 59m once its first second has gone.
check "a headless run says what it waits for and the time left" grep -qxE \
  "zvtimer: waiting for 2026-03-29 Sun 03:00  exit 110  forced  Nightly clean-up  \(in (14h|13h 59m)\)" \
  <(err | head -1)
(cd "$dir" && "${FAKE[@]}" "$ZV" --dir "$dir" --list </dev/null >"$WORK/out" 2>"$WORK/err")
check "--list takes --dir and lists ten by default" test "$(out | wc -l)" = 10
printf '******* 7:30 120 N late\n' >"$dir/ZVTIMER.CFG"
run_zv "$dir" --list
check "--list of refused files exits 1" test "$(rc)" = 1 -a -z "$(out)"
check "--list of refused files says the run's message and the error" test "$(err)" = 'zvtimer: Error: Error or no event found in ZVTIMER.CFG
ZVTIMER.CFG:1:9: error: time "7:30" is not HH:MM'
refused "--list takes a number of events from 1 to 1000, not 'x'" --list x
refused "unexpected argument '3'" --list 2 3

run_zv "$WORK" --help
check "--help names --check" grep -qF -- "--check [--strict] [--json] [--dir DIR]" "$WORK/out"
check "--help names --list" grep -qF -- "--list [N] [--json] [--dir DIR]" "$WORK/out"
run_zv "$WORK" -h
check "-h is --help" test "$(rc)" = 0 -a "$(out | head -1)" = "Usage: zvtimer [--reload] [--dir DIR]"
run_zv "$WORK" -V
check "-V is --version" test "$(rc)" = 0 -a "$(out | cut -d' ' -f1)" = zvtimer

# The other forms of the options, and --dir naming the directory a file of
# which is missing.
dir=$(new_dir forms)
run_zv "$WORK" --list=3 --dir="$dir"
check "--list=3 --dir=DIR lists three events" test "$(rc)" = 0 -a "$(out | wc -l)" = 3
run_zv "$WORK" --dir "$dir" --list -- 2
check "-- ends the options" test "$(rc)" = 0 -a "$(out | wc -l)" = 2
rm "$dir/ZVTIMER.INI"
run_zv "$WORK" --dir "$dir" --list
check "--dir DIR --list names DIR's missing file" test "$(err | head -2)" = "zvtimer: Error: Could not open ZVTIMER.INI
zvtimer: $dir/ZVTIMER.INI: No such file or directory"
check "and where the example files and the manual are" grep -qE "^zvtimer: example files to start from (are in|come with) .*; the manual: man " "$WORK/err"
printf 'Logging = N\n' >"$dir/zvtimer.ini"
run_zv "$WORK" --dir "$dir" --list
check "a zvtimer.ini is named" test "$(err | tail -1)" = "zvtimer: zvtimer.ini is there, but the timer's files are named in upper case: rename it ZVTIMER.INI"

# --strict: a warning fails the check.
dir=$(new_dir strict)
printf '******* 06:30 120 Yes Daily backup\n' >"$dir/ZVTIMER.CFG"
run_zv "$dir" --check
check "a warning alone passes --check" test "$(rc)" = 0
run_zv "$dir" --check --strict
check "a warning fails --check --strict" test "$(rc)" = 1

# A run in another directory: it works there and leaves the current one alone.
dir=$(new_dir run-elsewhere)
here=$(new_dir run-here)
rm "$here/ZVTIMER.INI" "$here/ZVTIMER.CFG"
touch "$dir/ZVABORT.7"
(cd "$here" && timeout 10 "$ZV" --dir "$dir" </dev/null >/dev/null 2>"$WORK/err")
check "--dir DIR: a run takes DIR's abort semaphore" test $? = 7 -a ! -e "$dir/ZVABORT.7"
check "--dir DIR: nothing is left in the current directory" test -z "$(ls -A "$here")"

# Files saved by Windows Notepad: a byte-order mark and CR LF.
dir=$(new_dir notepad)
for f in ZVTIMER.INI ZVTIMER.CFG; do
  { printf '\357\273\277'; sed 's/$/\r/' "$dir/$f"; } >"$dir/$f.new" && mv "$dir/$f.new" "$dir/$f"
done
run_zv "$dir" --check
check "a byte-order mark and CR LF pass --check" test "$(rc)" = 0 -a "$(out | head -2)" = "ZVTIMER.INI: 12 settings lines, 0 errors, 0 warnings
ZVTIMER.CFG: 1 event line, 0 errors, 0 warnings"
run_zv "$dir" --list 1
check "a byte-order mark and CR LF pass --list" test "$(rc)" = 0 -a "$(out | wc -l)" = 1

finish
