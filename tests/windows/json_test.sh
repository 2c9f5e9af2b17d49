#!/usr/bin/env bash
# zvtimer.exe --json as a program on Windows reads it: every line parses,
# each time agrees with its Unix time, and a hostile subject arrives with no
# raw control byte.
source "$(dirname "$0")/lib.sh"

# zv DIR ARGS...: zvtimer.exe in DIR; stdout, stderr and the exit code in
# $WORK/out, $WORK/err and $WORK/rc.
zv() {
  local dir=$1
  shift
  (cd "$dir" && timeout 60 wine "$ZV" "$@" </dev/null >"$WORK/out" 2>"$WORK/err")
  echo $? >"$WORK/rc"
}

dir=$(new_dir list)
printf '******* 06:30 120 N Daily backup\r\n******* 18:00 300 Y \033]52;c;aGk=\007 \302\233 \377 x\r\n' \
  >"$dir/ZVTIMER.CFG"
zv "$dir" --list 4 --json
check "--list 4 --json exits 0" test "$(cat "$WORK/rc")" = 0
check "four lines" test "$(wc -l <"$WORK/out")" = 4
# No byte below 0x20 but the line ends (CR LF here), no DEL, no C1 control.
no_raw_control() { ! LC_ALL=C grep -qP '[\x00-\x09\x0b\x0c\x0e-\x1f\x7f]|\xc2[\x80-\x9f]' "$1"; }
check "no raw control byte but the line ends" no_raw_control "$WORK/out"
check "each line is JSON, its time its Unix time, the events as written" python3 -c '
import datetime, json, sys
subjects = {120: "Daily backup", 44: "\x1b]52;c;aGk=\x07 \x9b \ufffd x"}
for line in open(sys.argv[1], encoding="utf-8"):
    o = json.loads(line)
    assert datetime.datetime.fromisoformat(o["time"]).timestamp() == o["unix"], o
    assert o["subject"] == subjects[o["exit"]], o
    assert o["forced"] == (o["exit"] == 44), o
' "$WORK/out"

zv "$dir" --status --json
check "--json without --list is refused (exit 1)" test "$(cat "$WORK/rc")" = 1 -a ! -s "$WORK/out"

finish
