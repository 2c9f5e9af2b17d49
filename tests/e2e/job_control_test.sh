#!/usr/bin/env bash
# The timer as a job of an interactive bash: started in the background, or
# suspended and continued there, it neither draws nor reads; brought to the
# foreground (bash's fg sends no SIGCONT to a job that runs) it takes the
# terminal back within about a second: raw keys and the whole window.
source "$(dirname "$0")/lib.sh"

dir=$(new_dir jobs)
new_pane "cd '$dir' && env -i PATH=/usr/bin:/bin TERM=xterm-256color HOME='$dir' PS1='$ ' bash --norc --noprofile -i"
wait_for_text '$' 5
# Before each fg the screen is cleared: what shows after it was drawn anew.
fg_and_record() {
  keys "clear" Enter
  wait_for_gone "Next event" 3
  keys "fg; echo \$? > rc" Enter
}

keys "'$ZV' &" Enter
# Its wait semaphore: through its start-up (where it would draw) and waiting.
check "in the background it starts up and waits (ZVWAIT.SEM)" wait_until 5 test -e "$dir/ZVWAIT.SEM"
check "a timer started in the background draws nothing" not_on_screen "Next event"
keys "echo \$((6 * 7))-from-the-shell" Enter
check "and reads nothing: the shell gets what is typed" wait_for_text "42-from-the-shell" 3
fg_and_record
check "brought to the foreground it draws the whole window within a second" \
  wait_for_text "Next event" 2
keys Escape
check "and reads ESC: exit code 2" wait_for_file "$dir/rc" 6
check "exit code 2 after fg" test "$(cat "$dir/rc" 2>/dev/null)" = 2

rm -f "$dir/rc"
keys "clear" Enter
keys "'$ZV'" Enter
check "a timer in the foreground draws" wait_for_text "Next event" 5
keys C-z
check "Ctrl-Z stops it" wait_for_text "Stopped" 3
keys "bg" Enter
# Continued in the background, where nothing on the screen shows that it
# runs: its process is no longer stopped (T) but waits (S).
pid=$("$ZV" --status --dir "$dir" | sed -n 's/.*: process \([0-9]*\),.*/\1/p')
running() { [ -n "$pid" ] && [ "$(cut -d' ' -f3 "/proc/$pid/stat" 2>/dev/null)" = S ]; }
check "bg continues it in the background (process $pid)" wait_until 5 running
fg_and_record
check "brought back by fg it draws the whole window within a second" \
  wait_for_text "Next event" 2
keys Escape
check "and reads ESC again" wait_for_file "$dir/rc" 6
check "exit code 2 after Ctrl-Z, bg, fg" test "$(cat "$dir/rc" 2>/dev/null)" = 2

finish
