#!/usr/bin/env bash
# Where the screen goes: to the terminal the keys come from whatever stdout
# is, nowhere on a dumb terminal (keys still read), and keys typed before the
# start are kept for the run loop.
source "$(dirname "$0")/lib.sh"

# stdout redirected, as a batch file's "> run.txt": drawn and read all the same.
dir=$(new_dir redirected)
printf 'exec "$@" > run.txt\n' > "$dir/redirect.sh"
start "$dir" sh "$dir/redirect.sh"
check "with stdout redirected the window is drawn on the terminal" wait_for_text "Zorvane Event timer v1.1" 5
check "and the next event shown" wait_for_text "Next event" 3
keys Escape
wait_for_file "$dir/rc" 5
check "ESC is read and ends the run with 2" test "$(cat "$dir/rc")" = 2
check "nothing of the screen went to stdout" test ! -s "$dir/run.txt"
check "terminal modes restored" cmp -s "$dir/stty.before" "$dir/stty.after"

# TERM=dumb: nothing drawn, keys still read.
dir=$(new_dir dumb)
start "$dir" env TERM=dumb
# Its wait semaphore: through its start-up (where it would draw) and waiting.
check "TERM=dumb: it starts up and waits (ZVWAIT.SEM)" wait_until 5 test -e "$dir/ZVWAIT.SEM"
# shellcheck disable=SC2016 # the inner shell expands them
check "TERM=dumb draws no window" bash -c '! grep -q "Zorvane\|Next event\|╔" <<<"$0"' "$(screen)"
# shellcheck disable=SC2016 # the inner shell expands them
check "no colour either" bash -c '! grep -q $'"'"'\e\['"'"' <<<"$0"' "$(tmx capture-pane -p -e)"
keys Escape
wait_for_file "$dir/rc" 5
check "ESC still ends it with 2" test "$(cat "$dir/rc")" = 2
check "terminal modes restored" cmp -s "$dir/stty.before" "$dir/stty.after"

# ESC typed while the previous event's job still ran is not thrown away:
# that job (a sleep) runs once start returns, and the timer after it.
dir=$(new_dir typeahead)
printf 'sleep 1.5\nexec "$@"\n' > "$dir/late.sh"
start "$dir" sh "$dir/late.sh"
keys Escape
wait_for_file "$dir/rc" 8
check "ESC typed before the start ends the run with 2" test "$(cat "$dir/rc" 2>/dev/null)" = 2

finish
