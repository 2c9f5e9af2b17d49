#!/usr/bin/env bash
# The three pop-up panels in a real terminal: Alt-E, Alt-F and Alt-H open
# them, a key or the five-second timeout closes them, the window comes back
# as it was, and the key that closed a panel does nothing else.
source "$(dirname "$0")/lib.sh"

# The screen without row 5, whose clock may move on to the next minute.
snap() { screen | sed '5d'; }

still_running() { [ ! -e "$dir/rc" ]; }

dir=$(new_dir panels)
# The last event: 15 January 2026, 06:30 in TZ=EST5EDT (five hours west of
# UTC, no daylight time in January).
last=$(($(date -u -d '2026-01-15 06:30' +%s) + 18000))
printf '%s 140 Y Weekly report\r\n' "$last" > "$dir/LASTEVEN.DAT"
start "$dir" env TZ=EST5EDT
check "main window up" wait_for_text "Zorvane Event timer v1.1" 5
wait_for_text "Next event:" 5
before=$(snap)

# Alt-E, closed by a plain key.
keys M-e
check "Alt-E opens the Last event panel" wait_for_text " Last Event " 3
check "Last event title in the top border" test "$(at 11 37 12)" = " Last Event "
check "Last event text" test "$(at 13 15 37)" = " 15 Jan 06:30 (forced) Weekly report "
check "Last event hint" test "$(at 15 15 15)" = " Press any key "
check "Last event frame corner" test "$(at 11 13 1)" = "╔"
check "Last event shadow" test "$(at 16 12 56)" = "$(printf '█%.0s' $(seq 56))"
keys x
check "a key closes the Last event panel" wait_for_gone " Last Event " 3
check "screen after the Last event panel as before" test "$(snap)" = "$before"

# Alt-F, closed by F1: the key closes the panel and nothing else.
keys M-f
check "Alt-F opens the Function keys panel" wait_for_text " Function keys " 3
check "F1 and F6" test "$(at 9 42 25)" = "F1  = 150      F6  =     "
check "F5 and F10" test "$(at 13 42 25)" = "F5  =          F10 = 200 "
keys F1
check "F1 closes the Function keys panel" wait_for_gone " Function keys " 3
check "screen after the Function keys panel as before" test "$(snap)" = "$before"

# Alt-H, closed by ESC: the run goes on. Keys are read one a pass, in order:
# had F1 done more than close its panel, the run would have ended before
# Alt-H opened this one.
keys M-h
check "Alt-H opens the Alt keys panel" wait_for_text " Alt keys " 3
check "F1 on a panel does not end the run" still_running
check "no closing message after F1 on a panel" not_on_screen "Function key abort"
check "Alt keys help" test "$(at 11 42 19)" = "Alt-E  = Last event"
keys Escape
check "ESC closes the Alt keys panel" wait_for_gone " Alt keys " 3
check "screen after the Alt keys panel as before" test "$(snap)" = "$before"

# The timeout: about five seconds (91 ticks) without a key. The panel opens
# a pass after the ESC that closed the last one, which ended nothing.
keys M-h
wait_for_text " Alt keys " 3
opened=$(date +%s%N)
check "ESC on a panel does not end the run" still_running
check "no closing message after ESC on a panel" not_on_screen "User abort"
check "the Alt keys panel closes by itself" wait_for_gone " Alt keys " 10
shown=$((($(date +%s%N) - opened) / 1000000))
# Never early; late only as much as a loaded machine makes it.
check "it stayed about five seconds (${shown} ms)" test "$shown" -ge 4400 -a "$shown" -le 12000
check "screen after the timeout as before" test "$(snap)" = "$before"

# Without ZVTIMER.INI the Function keys panel does not open, and the run
# goes on.
mv "$dir/ZVTIMER.INI" "$dir/ZVTIMER.BAK"
keys M-f
# Alt-E is read a pass after Alt-F: once its panel is up, Alt-F has had its
# pass.
keys M-e
check "the key after Alt-F is read" wait_for_text " Last Event " 3
check "no Function keys panel without ZVTIMER.INI" not_on_screen " Function keys "
keys x
check "a key closes the Last event panel again" wait_for_gone " Last Event " 3
# The file moved away is a save the message row tells of; the rest of the
# screen stays as it was.
check "the row says the settings changed" \
  wait_for_text " ZVTIMER.INI changed: it applies at the next start " 3
check "screen unchanged but for that row" \
  test "$(snap | sed '15d')" = "$(sed '15d' <<<"$before")"
mv "$dir/ZVTIMER.BAK" "$dir/ZVTIMER.INI"

# After all of that the run still ends with ESC.
keys Escape
check "ESC then ends the run" wait_for_text "** User abort **" 3
wait_for_file "$dir/rc" 5
check "exit code 2" test "$(cat "$dir/rc")" = 2

# Without a last-event record the panel says so.
dir=$(new_dir nolast)
start "$dir"
wait_for_text "Next event:" 5
keys M-e
check "Alt-E without a record" wait_for_text " No last event information available " 3
keys Escape
wait_for_gone " Last Event " 3
keys Escape
wait_for_file "$dir/rc" 5
check "exit code 2 after the panel" test "$(cat "$dir/rc")" = 2

finish
