#!/usr/bin/env bash
# zvtimer.exe in the Windows console: the window, its colours and clock at
# their cells, the Alt panels opening and closing, ESC and F1 ending the run
# with their exit codes, and a run whose output a batch file sends elsewhere.
source "$(dirname "$0")/lib.sh"

dir=$(new_dir window)
start "$dir"
check "title on row 5 at column 27" wait_for_text "Zorvane Event timer v1.1" 20
# Wine's console may show the window's rows a few at a time: the positions
# below are read once its last static row, the hints, is there.
check "the hints are drawn" wait_for_text "<Alt-H> for help" 20
check "title position" test "$(at 5 27 26)" = " Zorvane Event timer v1.1 "
check "frame corner" test "$(at 5 10 1)" = "╔"
check "abort hint on row 18" test "$(at 18 12 16)" = " <ESC> to abort "
check "help hint on row 18" test "$(at 18 52 18)" = " <Alt-H> for help "
check "next-event row" test "$(at 10 14 37)" = " Next event: $(date -d 'tomorrow' +'%-d %b') 06:30 (unforced) " -o \
  "$(at 10 14 37)" = " Next event: $(date +'%-d %b') 06:30 (unforced) "
label=$(date +'%-d %b %H:%M')
clock=$(at 5 56 14)
check "clock shows the date label ($clock)" grep -qF -- "$label" <<<"$clock"

check "the console can be read back" read_console
check "console holds the title" grep -qF " Zorvane Event timer v1.1 " "$WORK/console.txt"
check "frame in light grey on blue" test "$(attr_at 10 5)" = 17
check "title in white on blue" test "$(attr_at 30 5)" = 1f
check "clock in white on blue" test "$(attr_at 60 5)" = 1f
check "window body in light grey on blue" test "$(attr_at 20 8)" = 17
check "outside the window grey on black" test "$(attr_at 1 1)" = 07

before=$(screen)
keys M-e
check "Alt-E opens the Last event panel" wait_for_text " Last Event " 3
keys x
check "a key closes the Last event panel" wait_for_gone " Last Event " 3
keys M-f
check "Alt-F opens the Function keys panel" wait_for_text " Function keys " 3
check "F1 and F6" grep -qF "F1  = 150      F6  =     " <<<"$(screen)"
check "F10" grep -qF "F10 = 200 " <<<"$(screen)"
keys F1
check "F1 closes the Function keys panel" wait_for_gone " Function keys " 3
check "F1 on a panel does not end the run" test ! -e "$dir/rc"
keys M-h
check "Alt-H opens the Alt keys panel" wait_for_text " Alt keys " 3
check "Alt keys help" grep -qF "Alt-E  = Last event" <<<"$(screen)"
keys Escape
check "ESC closes the Alt keys panel" wait_for_gone " Alt keys " 3
check "ESC on a panel does not end the run" test ! -e "$dir/rc"
check "the screen after the panels as before" test "$(screen | sed -n 6,17p)" = "$(sed -n 6,17p <<<"$before")"

check "ZVWAIT.SEM while waiting" test -f "$dir/ZVWAIT.SEM"
keys Escape
check "ESC shows the user abort message" wait_for_text "** User abort **" 5
wait_for_file "$dir/rc" 10
check "ESC exits with 2" test "$(cat "$dir/rc")" = 2
for f in ZVWAIT.SEM EVENTS.TMP NEXTEVEN.DAT; do
  check "no $f after ESC" test ! -e "$dir/$f"
done
check "screen blank after exit" test -z "$(screen | tr -d ' \n')"

# Output sent elsewhere, as batch files do: the timer still runs at the
# console its keys come from.
dir=$(new_dir redirected)
start "$dir" "wine '$ZV' > out.txt"
check "with its output redirected the window is shown" wait_for_text "Zorvane Event timer v1.1" 20
# Sent without keys' pause after it: the closing message is shown for about
# a second only, which that pause could pass entirely.
tmx send-keys F1
check "F1 shows its closing message" wait_for_text "** Function key abort <F1> **" 15
wait_for_file "$dir/rc" 10
check "F1 exits with its errorlevel" test "$(cat "$dir/rc")" = 150
check "nothing went to the redirected output" test ! -s "$dir/out.txt"

# The console's modes and cursor as they were, after a run in the same
# console: the timer's own settings (no echo, no line input, no quick edit)
# are gone with it.
dir=$(new_dir modes)
cp "$ZV" "$dir/zvtimer.exe"
cp "$CONSOLE_MODE" "$dir/console_mode.exe"
start "$dir" "wine cmd /c 'console_mode.exe modes.txt & zvtimer.exe & console_mode.exe modes.txt'"
check "a run started from cmd shows its window" wait_for_text "Next event" 30
keys Escape
wait_for_file "$dir/rc" 15
check "the console's modes were read before and after" test "$(wc -l < "$dir/modes.txt")" = 2
check "the console's modes and cursor are as before the run" \
  test "$(sed -n 1p "$dir/modes.txt")" = "$(sed -n 2p "$dir/modes.txt")"

finish
