#!/usr/bin/env bash
# zvtimer --json as another program reads it: every line parses (Python's
# json module), the list's objects say what its human lines say under a
# faked clock in several zones, and text from the files arrives as valid
# JSON with no raw control byte.
source "$(dirname "$0")/lib.sh"

# Reads JSON Lines and compares them with the human list: the same events,
# their times converted by the zone's own rules (zoneinfo).
cat >"$WORK/compare.py" <<'PY'
import datetime, json, sys, zoneinfo
human_file, json_file, zone_name = sys.argv[1:4]
zone = zoneinfo.ZoneInfo(zone_name)
human = open(human_file, encoding="utf-8").read().splitlines()
objects = [json.loads(line) for line in open(json_file, encoding="utf-8")]
assert len(human) == len(objects) > 0, (len(human), len(objects))
for line, o in zip(human, objects):
    assert list(o) == ["time", "unix", "day", "exit", "forced", "subject", "notes"], o
    written = datetime.datetime.fromisoformat(o["time"])
    assert written.timestamp() == o["unix"], o
    local = datetime.datetime.fromtimestamp(o["unix"], zone)
    assert written.utcoffset() == local.utcoffset(), (o, local)
    assert o["day"] == local.strftime("%a"), o
    head = "%s  exit %3d  %s  %s" % (local.strftime("%Y-%m-%d %a %H:%M"), o["exit"],
                                     "forced" if o["forced"] else "      ", o["subject"])
    notes = "".join("  (%s)" % n for n in o["notes"])
    assert line == head + notes, (line, head + notes)
PY

# zv_at TZ ARGS...: the program under a clock faked to Saturday 28 March
# 2026, 11:00 UTC, the day before Europe's spring change; stdout, stderr and
# the exit code in $WORK/out, $WORK/err and $WORK/rc.
zv_at() {
  local zone=$1
  shift
  (cd "$dir" && env TZ="$zone" DONT_FAKE_MONOTONIC=1 FAKETIME_FMT=%s \
    "ASAN_OPTIONS=verify_asan_link_order=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}" \
    faketime -f @1774695600 "$ZV" "$@" </dev/null >"$WORK/out" 2>"$WORK/err")
  echo $? >"$WORK/rc"
}
rc() { cat "$WORK/rc"; }
# No byte below 0x20 but the line ends, no DEL, no C1 control in UTF-8.
no_raw_control() { ! LC_ALL=C grep -qP '[\x00-\x09\x0b-\x1f\x7f]|\xc2[\x80-\x9f]' "$1"; }

dir=$(new_dir list)
printf '******* 02:30 110 Y Nightly clean-up\n*****-- 06:30 120 N Daily backup\n-----*- 09:00 300 N Weekly report\n' \
  >"$dir/ZVTIMER.CFG"
printf '%s 110 Y Nightly clean-up\r\n' 1774575000 >"$dir/LASTEVEN.DAT" # Friday 27 March, 02:30 CET
for zone in Europe/Berlin America/St_Johns Asia/Kolkata; do
  zv_at "$zone" --list 8
  cp "$WORK/out" "$WORK/human"
  zv_at "$zone" --list 8 --json
  check "$zone: --list --json exits 0, nothing on stderr" test "$(rc)" = 0 -a ! -s "$WORK/err"
  check "$zone: eight lines" test "$(wc -l <"$WORK/out")" = 8
  check "$zone: each object is its human line, at the zone's times" \
    python3 "$WORK/compare.py" "$WORK/human" "$WORK/out" "$zone"
done
# Berlin's list spans the change: a missed event due at once, the gap noted,
# and the offset going from +01:00 to +02:00.
zv_at Europe/Berlin --list 3 --json
check "Berlin: the list in JSON, to the byte" test "$(cat "$WORK/out")" = '{"time":"2026-03-28T02:30:00+01:00","unix":1774661400,"day":"Sat","exit":110,"forced":true,"subject":"Nightly clean-up","notes":["due at once: missed while no timer ran"]}
{"time":"2026-03-29T03:00:00+02:00","unix":1774746000,"day":"Sun","exit":110,"forced":true,"subject":"Nightly clean-up","notes":["02:30 does not exist on 2026-03-29; fires at 03:00"]}
{"time":"2026-03-30T02:30:00+02:00","unix":1774830600,"day":"Mon","exit":110,"forced":true,"subject":"Nightly clean-up","notes":[]}'

# A subject with a terminal's clipboard sequence (ESC ] 52 ... BEL), a
# vertical tab, U+009B, DEL and bytes that are no UTF-8.
dir=$(new_dir hostile)
printf '******* 06:30 120 N \033]52;c;aGk=\007 a\vb \302\2332J \177 \377\342\202 caf\303\251\n' >"$dir/ZVTIMER.CFG"
zv_at Europe/Berlin --list 2 --json
check "hostile subject: exit 0" test "$(rc)" = 0
check "hostile subject: no raw control byte" no_raw_control "$WORK/out"
check "hostile subject: the subject read back, U+FFFD for the bytes that are no UTF-8" \
  python3 -c '
import json, sys
for line in open(sys.argv[1], encoding="utf-8"):
    subject = json.loads(line)["subject"]
    assert subject == "\x1b]52;c;aGk=\x07 a\x0bb \x9b2J \x7f \ufffd\ufffd\ufffd caf\xe9", ascii(subject)
' "$WORK/out"

# --status --json against a timer waiting headless on the real clock: its
# process id, and the seconds left to its event by the clock of the look.
dir=$(new_dir status)
(cd "$dir" && exec "$ZV" </dev/null >/dev/null 2>"$WORK/timer-err") &
timer=$!
check "a headless timer starts waiting" wait_until 10 grep -q "^zvtimer: waiting for " "$WORK/timer-err"
(cd "$dir" && date +%s >"$WORK/before" && "$ZV" --status --json >"$WORK/out" 2>"$WORK/err"
  echo $? >"$WORK/rc" && date +%s >"$WORK/after")
check "--status --json of a waiting timer exits 0" test "$(rc)" = 0 -a ! -s "$WORK/err"
check "--status --json names its process, and the seconds left to its event" python3 -c '
import json, sys
lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
assert len(lines) == 1, lines
o = json.loads(lines[0])
assert list(o) == ["state", "pid", "since", "host", "next", "seconds_left", "changed"], o
assert o["changed"] == [], o
assert o["state"] == "waiting" and o["pid"] == int(sys.argv[2]) and o["host"] is None, o
assert o["next"]["subject"] == "Daily backup" and o["next"]["exit"] == 120, o
before, after = int(sys.argv[3]), int(sys.argv[4])
assert o["next"]["unix"] - after <= o["seconds_left"] <= o["next"]["unix"] - before, o
' "$WORK/out" "$timer" "$(cat "$WORK/before")" "$(cat "$WORK/after")"
(cd "$dir" && "$ZV" --status >"$WORK/out")
check "--status in words ends with the time left" \
  grep -qxE "waiting for .* Daily backup  \(in ([0-9]+h( [0-9]+m)?|[0-9]+m( [0-9]+s)?|[0-9]+s)\)" "$WORK/out"
kill -TERM "$timer"
wait "$timer"
(cd "$dir" && "$ZV" --status --json >"$WORK/out" 2>"$WORK/err"; echo $? >"$WORK/rc")
check "--status --json when none waits: exit 3, its record left over, no working file" \
  test "$(rc)" = 3 -a "$(cat "$WORK/out")" = '{"state":"none","leftovers":[],"stale_lock":true}'
# A timer killed outright leaves its working files.
(cd "$dir" && exec "$ZV" </dev/null >/dev/null 2>"$WORK/timer-err") &
timer=$!
wait_until 10 test -e "$dir/ZVWAIT.SEM"
kill -KILL "$timer"
wait "$timer"
(cd "$dir" && "$ZV" --status --json >"$WORK/out" 2>"$WORK/err"; echo $? >"$WORK/rc")
check "--status --json after SIGKILL: the files it left" \
  test "$(rc)" = 3 -a "$(cat "$WORK/out")" = '{"state":"none","leftovers":["ZVWAIT.SEM","EVENTS.TMP","NEXTEVEN.DAT"],"stale_lock":true}'

# --check --json on a broken schedule: the same findings and summaries as in
# words, a line each, with the line and column of each finding.
cat >"$WORK/compare_check.py" <<'PY'
import json, re, sys
human = open(sys.argv[1], encoding="utf-8").read().splitlines()
objects = [json.loads(line) for line in open(sys.argv[2], encoding="utf-8")]
assert len(human) == len(objects) > 0, (len(human), len(objects))
def counts(o, notes_always):
    text = "%d error%s, %d warning%s" % (o["errors"], "" if o["errors"] == 1 else "s",
                                         o["warnings"], "" if o["warnings"] == 1 else "s")
    if notes_always or o["notes"]:
        text += ", %d note%s" % (o["notes"], "" if o["notes"] == 1 else "s")
    return text
for line, o in zip(human, objects):
    if o["type"] == "finding":
        where = o["file"] + "".join(":%d" % o[k] for k in ("line", "column") if k in o)
        assert "column" not in o or "line" in o, o
        assert line == "%s: %s: %s" % (where, o["severity"], o["message"]), (line, o)
    elif o["type"] == "file":
        kind = "settings line" if o["file"].endswith("INI") else "event line"
        assert line == "%s: %d %s%s, %s" % (o["file"], o["lines"], kind,
                                            "" if o["lines"] == 1 else "s", counts(o, False)), (line, o)
    else:
        assert o["type"] == "directory", o
        assert line == "%s: the directory, %s" % (o["directory"], counts(o, True)), (line, o)
print(json.dumps([[o.get("file"), o.get("line"), o.get("column"), o.get("severity")]
                  for o in objects if o["type"] == "finding" and o["severity"] != "note"]))
PY
dir=$(new_dir check)
{ printf '; schedule\n'
  for i in $(seq 2 11); do printf '*****-- 06:%02d 120 N job %d\n' "$i" "$i"; done
  printf '*****-- 7:30 121 N late\n'
  printf -- '--*---- 18:00 122 N evening\n--*---- 09:00 123 N morning\n--*---- 20:00 002 N report\n'
} >"$dir/ZVTIMER.CFG"
zv_at Europe/Berlin --check
cp "$WORK/out" "$WORK/human"
zv_at Europe/Berlin --check --json
check "--check --json of a refused schedule exits 1" test "$(rc)" = 1 -a ! -s "$WORK/err"
check "--check --json says in JSON what --check says in words, with each place" \
  test "$(python3 "$WORK/compare_check.py" "$WORK/human" "$WORK/out")" = \
  '[["ZVTIMER.CFG", 12, 9, "error"], ["ZVTIMER.CFG", 14, 9, "warning"], ["ZVTIMER.CFG", 15, 15, "warning"]]'
check "--check --json: a file object for each file, then the directory's" test \
  "$(python3 -c 'import json,sys; print(" ".join(o.get("file", o.get("directory", "")) for o in map(json.loads, sys.stdin) if o["type"] != "finding"))' <"$WORK/out")" = \
  "ZVTIMER.INI ZVTIMER.CFG ."
# A settings file with an escape in a value, a LASTEVEN.DAT that is a
# directory: still valid JSON, no raw control byte, and --strict as in words.
printf '******* 06:30 120 Yes Daily backup\n' >"$dir/ZVTIMER.CFG"
sed -i 's/^F2 = 0/F2 = 1\x1b[2J0/' "$dir/ZVTIMER.INI"
mkdir "$dir/LASTEVEN.DAT"
zv_at Europe/Berlin --check --dir "$dir"
cp "$WORK/out" "$WORK/human"
zv_at Europe/Berlin --check --json --dir "$dir"
check "--check --json: exit 1 for the unreadable record" test "$(rc)" = 1
check "--check --json: no raw control byte" no_raw_control "$WORK/out"
check "--check --json with --dir: the same as in words" \
  python3 "$WORK/compare_check.py" "$WORK/human" "$WORK/out"
rmdir "$dir/LASTEVEN.DAT"
sed -i 's/^F2 = .*/F2 = 0/' "$dir/ZVTIMER.INI"
zv_at Europe/Berlin --check --json
check "a warning alone passes --check --json" test "$(rc)" = 0
zv_at Europe/Berlin --check --strict --json
check "a warning fails --check --strict --json" test "$(rc)" = 1

# --json goes with the commands only; a refused command line stays a
# message for people.
dir=$(new_dir refused)
zv_at UTC --json
check "--json alone is refused (exit 1)" test "$(rc)" = 1 -a ! -s "$WORK/out"
check "--json alone: the reason on stderr" test "$(cat "$WORK/err")" = "zvtimer: --json goes with --check, --list or --status; try 'zvtimer --help'"
zv_at UTC --list 0 --json
check "--list 0 --json: a human message, exit 1" test "$(rc)" = 1 -a ! -s "$WORK/out" -a \
  "$(cat "$WORK/err")" = "zvtimer: --list takes a number of events from 1 to 1000, not '0'; try 'zvtimer --help'"
# A run that would refuse the files says so in words on stderr, as without
# --json, and writes no JSON.
rm "$dir/ZVTIMER.INI"
zv_at UTC --list --json
check "--list --json of refused files: exit 1, nothing on stdout" test "$(rc)" = 1 -a ! -s "$WORK/out"
check "--list --json of refused files: the run's message" grep -qxF "zvtimer: Error: Could not open ZVTIMER.INI" "$WORK/err"

finish
