#!/usr/bin/env bash
# What the operator sees in terminals smaller and larger than the window,
# without colours (NO_COLOR), and with a subject in UTF-8.
source "$(dirname "$0")/lib.sh"

size() { tmx resize-window -x "$1" -y "$2"; }
row_is() { test "$(row "$1")" = "$2"; }
subject='Sauvegarde 日本 été'
# Row 12 as the terminal shows it: frame, subject (30 cells: each wide
# character takes two) and shade to the right border in column 71.
shade=$(printf '░%.0s' $(seq 27))
subject_row="         ║░░░ Subject: $subject $shade║"
# stty -a without the terminal's size, which the tests change.
modes() { grep -v rows "$1"; }

dir=$(new_dir sizes)
printf '******* 06:30 120 N %s\n' "$subject" > "$dir/ZVTIMER.CFG"
start "$dir"
check "80x25: the window" wait_for_text "Zorvane Event timer v1.1" 5
check "80x25: the UTF-8 subject as written, the frame's border in place" test "$(row 12)" = "$subject_row"
size 60 20
check "60x20: the notice in place of the window" wait_until 5 row_is 1 "zvtimer needs 80x25; this terminal is 60x20"
check "60x20: nothing of the window" test -z "$(screen | sed 1d | tr -d ' \n')"
size 10 3
check "10x3: the notice cut to the width" wait_until 5 row_is 1 "zvtimer ne"
size 132 43
check "132x43: the window whole again" wait_for_text "Zorvane Event timer v1.1" 5
check "132x43: at its place, with its subject" test "$(row 12)" = "$subject_row"
check "132x43: and its hints" test "$(at 18 52 18)" = " <Alt-H> for help "
size 60 20
wait_until 5 row_is 1 "zvtimer needs 80x25; this terminal is 60x20"
# The timer still takes keys; the closing message takes the notice's place.
keys Escape
check "60x20: ESC's closing message in the notice's place" wait_until 5 row_is 1 "zvtimer: ** User abort **"
wait_for_file "$dir/rc" 5
check "60x20: ESC still ends the run with 2" test "$(cat "$dir/rc")" = 2
check "60x20: the terminal blank after the run" test -z "$(screen | tr -d ' \n')"
check "terminal modes restored" cmp -s <(modes "$dir/stty.before") <(modes "$dir/stty.after")

# A terminal whose character set is ASCII: stand-ins only for what it
# cannot show, two for a wide character.
dir=$(new_dir ascii)
printf '******* 06:30 120 N %s\n' "$subject" > "$dir/ZVTIMER.CFG"
start "$dir" env LC_ALL=C
check "ASCII terminal: the window" wait_for_text "Next event" 5
check "ASCII terminal: the subject with stand-ins" \
  test "$(row 12)" = "         |... Subject: Sauvegarde ???? ?t? ${shade//░/.}|"
keys Escape
wait_for_file "$dir/rc" 5

# NO_COLOR: the terminal's own colours; bold and reverse video set the
# fields apart.
colours() { tmx capture-pane -p -e; }
# An SGR sequence that sets a foreground or background colour.
has_colour() { grep -qE $'\e\\[([0-9]+;)*([34][0-7]|9[0-7]|10[0-7])(;[0-9]+)*m' <<<"$1"; }
no_colour() { ! has_colour "$1"; }
dir=$(new_dir nocolour)
start "$dir" env NO_COLOR=1
check "NO_COLOR: the window" wait_for_text "Zorvane Event timer v1.1" 5
window=$(colours)
check "NO_COLOR: no colour anywhere" no_colour "$window"
check "NO_COLOR: the title in bold" grep -qF $'\e[1m Zorvane Event timer v1.1 ' <<<"$window"
keys M-h
check "NO_COLOR: the help panel" wait_for_text "Alt keys" 3
check "NO_COLOR: the panel in reverse video" grep -qF $'\e[7m' <<<"$(colours)"
check "NO_COLOR: still no colour" no_colour "$(colours)"
keys Escape
wait_for_gone "Alt keys" 3
keys Escape
wait_for_file "$dir/rc" 8
check "NO_COLOR: ESC ends the run with 2" test "$(cat "$dir/rc")" = 2

# The same without NO_COLOR, and with NO_COLOR empty: colours.
dir=$(new_dir colour)
start "$dir" env NO_COLOR=
check "NO_COLOR empty: the window" wait_for_text "Zorvane Event timer v1.1" 5
check "NO_COLOR empty: in colour" has_colour "$(colours)"
keys Escape
wait_for_file "$dir/rc" 5

finish
