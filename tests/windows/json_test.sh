#!/usr/bin/env bash
# zvtimer.exe --json as a program on Windows reads it: every line parses,
# each time agrees with its Unix time, a hostile subject arrives with no raw
# control byte, and --status tells of a waiting timer.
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
check "--status --json with no timer: exit 3, nothing left over" \
  test "$(cat "$WORK/rc")" = 3 -a "$(tr -d '\r' <"$WORK/out")" = '{"state":"none","leftovers":[],"stale_lock":false}'
# A timer waiting in its console: the status names its event and the
# seconds left to it (its process id cannot be read on Windows while it
# holds its lock file).
start "$dir"
check "a timer waits" wait_for_text "Next event" 30
date +%s >"$WORK/before"
zv "$dir" --status --json
date +%s >"$WORK/after"
check "--status --json of a waiting timer exits 0" test "$(cat "$WORK/rc")" = 0
check "its event and the seconds left to it" python3 -c '
import json, sys
o = json.loads(open(sys.argv[1], encoding="utf-8").read())
assert o["state"] == "waiting" and o["pid"] is None, o
assert o["next"]["subject"] == "Daily backup", o
before, after = int(sys.argv[2]), int(sys.argv[3])
assert o["next"]["unix"] - after <= o["seconds_left"] <= o["next"]["unix"] - before, o
' "$WORK/out" "$(cat "$WORK/before")" "$(cat "$WORK/after")"
keys Escape
check "the timer ends with ESC" wait_for_file "$dir/rc" 10

# The check of a broken schedule, with the place of each finding.
printf '******* 7:30 120 N late\r\n' >"$dir/ZVTIMER.CFG"
zv "$dir" --check --json
check "--check --json of a refused schedule exits 1" test "$(cat "$WORK/rc")" = 1
check "its findings and summaries in JSON" python3 -c '
import json, sys
objects = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8")]
assert [o["type"] for o in objects if o["type"] != "finding"] == ["file", "file", "directory"], objects
error = [o for o in objects if o["type"] == "finding" and o["severity"] == "error"]
assert [(o["file"], o["line"], o["column"]) for o in error] == [("ZVTIMER.CFG", 1, 9)], error
' "$WORK/out"

zv "$dir" --json
check "--json alone is refused (exit 1)" test "$(cat "$WORK/rc")" = 1 -a ! -s "$WORK/out"

finish
