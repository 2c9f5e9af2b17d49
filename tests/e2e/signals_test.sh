#!/usr/bin/env bash
# The signals that stop programs (a closed window, systemd, tmux, Ctrl-C):
# the run ends within a second, cleans up, completes its log and ends by the
# same signal; a signal during a closing pause keeps that path's exit code.
source "$(dirname "$0")/lib.sh"

ms_since() { echo $(( ($(date +%s%N) - $1) / 1000000 )); }

for sig in TERM HUP; do
  dir=$(new_dir "log$sig")
  sed -i 's/^Logging = N/Logging = Y/; s#^LogDirectory = none#LogDirectory = '"$dir"'#' "$dir/ZVTIMER.INI"
  start "$dir"
  wait_for_text "Next event" 5
  t0=$(date +%s%N)
  kill -s "$sig" "$(cat "$dir/pid")"
  wait_for_file "$dir/rc" 5
  ms=$(ms_since "$t0")
  check "SIG$sig ends the run within a second ($ms ms)" test "$ms" -le 1000
  check "by the signal itself" test "$(cat "$dir/rc")" = $((128 + $(kill -l "$sig")))
  check "leaving none of the working files" \
    test ! -e "$dir/ZVWAIT.SEM" -a ! -e "$dir/EVENTS.TMP" -a ! -e "$dir/NEXTEVEN.DAT"
  check "a complete log: header, the signal's line, the run's end" \
    grep -qzP '^\*\* [0-9]+ \w{3} [0-9]{4} [0-9:]{8}\r\n[0-9:]{8} \*\* Interrupted by SIG'"$sig"' \*\* \r\n\r\n\r\n$' "$dir/ZVTIMER.LOG"
  check "terminal modes restored" cmp -s "$dir/stty.before" "$dir/stty.after"
done

# Without a terminal as well (a service), and the reason on stderr.
dir=$(new_dir headless)
(cd "$dir" && exec "$ZV" > out 2> err < /dev/null) &
pid=$!
for _ in $(seq 50); do [ -e "$dir/ZVWAIT.SEM" ] && break; sleep 0.1; done
kill -TERM "$pid"
wait "$pid"
rc=$?
check "headless SIGTERM ends by the signal" test "$rc" = $((128 + 15))
check "headless: the reason on stderr" grep -qF "zvtimer: ** Interrupted by SIGTERM **" "$dir/err"
check "headless: no working file left" test ! -e "$dir/ZVWAIT.SEM" -a ! -e "$dir/EVENTS.TMP"

# A signal during the closing pause of ESC ends the pause, not the exit code.
dir=$(new_dir pause)
start "$dir"
wait_for_text "Next event" 5
keys Escape
wait_for_text "User abort" 3
t0=$(date +%s%N)
kill -TERM "$(cat "$dir/pid")"
wait_for_file "$dir/rc" 5
ms=$(ms_since "$t0")
check "a signal in the closing pause ends it at once ($ms ms)" test "$ms" -le 700
check "and the run still ends with ESC's code" test "$(cat "$dir/rc")" = 2

finish
