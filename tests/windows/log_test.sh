#!/usr/bin/env bash
# The log directory with drive letters, as a Windows operator writes it:
# "Z:\dir" from the drive's root, "Z:logs" against that drive's current
# directory, and a drive that does not exist refused; the log in CR LF.
source "$(dirname "$0")/lib.sh"

# settings_with_log DIR VALUE: logging on into VALUE.
settings_with_log() {
  printf '%s\r\n' 'Logging = Y' "LogDirectory = $2" 'F1 = 150' 'F2 = 0' 'F3 = 0' 'F4 = 0' 'F5 = 0' \
    'F6 = 0' 'F7 = 0' 'F8 = 0' 'F9 = 0' 'F10 = 200' > "$1/ZVTIMER.INI"
}
# Wine shows the Unix root as drive Z:.
winpath() { printf 'Z:%s' "${1//\//\\}"; }

run_and_escape() {  # run_and_escape DIR [COMMAND]
  start "$@"
  wait_for_text "Next event" 20 || return 1
  keys Escape
  wait_for_file "$1/rc" 10 && test "$(cat "$1/rc")" = 2
}

dir=$(new_dir absolute)
mkdir "$dir/logs"
settings_with_log "$dir" "$(winpath "$dir/logs")"
check "a run logging to Z:\\...\\logs ends with ESC" run_and_escape "$dir"
check "the log is in that directory" test -f "$dir/logs/ZVTIMER.LOG"
check "the log's lines end in CR LF" grep -qE $'^[0-9]{2}:[0-9]{2}:[0-9]{2} \\*\\* User abort \\*\\* \r$' \
  "$dir/logs/ZVTIMER.LOG"
check "the header line" grep -qE $'^\\*\\* [0-9]+ [A-Z][a-z]{2} [0-9]{4} [0-9:]{8}\r$' "$dir/logs/ZVTIMER.LOG"

# The current drive is Z: (Wine's root): "Z:logs" is the working directory's.
dir=$(new_dir relative)
mkdir "$dir/zlogs"
settings_with_log "$dir" "Z:zlogs"
check "a run logging to Z:zlogs ends with ESC" run_and_escape "$dir"
check "Z:zlogs is against drive Z's current directory" test -f "$dir/zlogs/ZVTIMER.LOG"

# Another drive's current directory, as cmd keeps it after "cd /d".
dir=$(new_dir other-drive)
settings_with_log "$dir" "C:clogs"
mkdir -p "$WINEPREFIX/drive_c/users/zvtest/clogs"
rm -f "$WINEPREFIX/drive_c/users/zvtest/clogs/ZVTIMER.LOG"
cp "$ZV" "$dir/zvtimer.exe"
check "a run logging to C:clogs ends with ESC" \
  run_and_escape "$dir" "wine cmd /c 'cd /d C:\\users\\zvtest & cd /d $(winpath "$dir") & zvtimer.exe'"
check "C:clogs is against drive C's current directory" \
  test -f "$WINEPREFIX/drive_c/users/zvtest/clogs/ZVTIMER.LOG"
check "and not the working directory's" test ! -e "$dir/clogs"

# Ctrl-C is logged like an interrupting signal.
dir=$(new_dir ctrlc)
settings_with_log "$dir" "Z:."
start "$dir"
wait_for_text "Next event" 20
tmx send-keys C-c
wait_for_file "$dir/rc" 10
check "Ctrl-C ends the run" test "$(cat "$dir/rc")" = 58
check "the log says Ctrl-C ended it" grep -qE $'^[0-9:]{8} \\*\\* Interrupted by Ctrl-C \\*\\* \r$' "$dir/ZVTIMER.LOG"

dir=$(new_dir no-drive)
settings_with_log "$dir" "Q:logs"
start "$dir"
check "a relative path on a drive that does not exist is refused" \
  wait_for_text "Error in ZVTIMER.INI (illegal value LogDirectory)" 20
wait_for_file "$dir/rc" 10
check "with exit code 1" test "$(cat "$dir/rc")" = 1

finish
