#!/usr/bin/env bash
# The service manager's notification socket. A datagram socket stands in
# for the manager as NOTIFY_SOCKET, by a path and in the abstract namespace:
# the timer says it is ready and what it waits for, then how it ended, and
# never that it is stopping; it keeps no socket open while it waits.
# Without NOTIFY_SOCKET it opens no socket at all (strace sees every one).
source "$(dirname "$0")/lib.sh"

# manager ADDRESS OUT: takes the datagrams sent to ADDRESS ("@name" in the
# abstract namespace) into OUT, each followed by a line "--", until it is
# killed or two minutes pass without one; its process id in MANAGER.
manager() {
  [[ $1 == /* ]] && rm -f "$1"
  rm -f "$2" "$2.bound"
  python3 - "$1" "$2" <<'PY' &
import socket
import sys

address, out = sys.argv[1], sys.argv[2]
s = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
s.bind("\0" + address[1:] if address.startswith("@") else address)
s.settimeout(120)  # a test that failed half-way leaves no listener behind for long
open(out + ".bound", "w").close()
with open(out, "a") as f:
    while True:
        f.write(s.recv(4096).decode("utf-8", "replace") + "--\n")
        f.flush()
PY
  MANAGER=$!
  wait_until 5 test -e "$2.bound"
}

lacks() { ! grep -q -- "$1" "$2"; }  # lacks TEXT FILE
# sockets PID: how many sockets the process has open.
sockets() { find "/proc/$1/fd" -lname 'socket:*' 2> /dev/null | wc -l; }

# What the manager heard, the day of the event (today's or tomorrow's) as
# DAY.
heard() { sed 's/ at [A-Z][a-z][a-z] / at DAY /' "$WORK/heard"; }
expected='READY=1
STATUS=Waiting for Daily backup at DAY 06:30 (exit 120)
--
STATUS=** Semaphore abort (errorlevel 5) **
--'
for address in "$WORK/notify" "@zvtimer-test-$$"; do
  dir=$(new_dir "run${address//[^a-z0-9]/_}")
  manager "$address" "$WORK/heard"
  (cd "$dir" && NOTIFY_SOCKET=$address exec "$ZV" < /dev/null > out 2> err) &
  timer=$!
  check "$address: READY=1 and what it waits for, once it waits" \
    wait_until 10 grep -q '^READY=1$' "$WORK/heard"
  check "$address: the wait semaphore is there by then" test -e "$dir/ZVWAIT.SEM"
  check "$address: no socket kept open while it waits" test "$(sockets "$timer")" = 0
  touch "$dir/ZVABORT.5"
  wait "$timer"
  check "$address: the semaphore ended it" test $? = 5
  wait_until 5 grep -q '^STATUS=\*\*' "$WORK/heard"
  kill "$MANAGER"
  wait "$MANAGER" 2> /dev/null
  check "$address: the manager heard the wait, then the ending ($(heard))" \
    test "$(heard)" = "$expected"
  check "$address: never STOPPING=1" lacks STOPPING "$WORK/heard"
done

# Every socket the timer opens, with NOTIFY_SOCKET and without.
traced() {  # traced TRACE [VAR=value]: a run that a semaphore ends, under strace
  local trace=$1 dir
  shift
  dir=$(new_dir "traced$#")
  (cd "$dir" && exec env -u NOTIFY_SOCKET "$@" strace -f -qq -e trace=socket -o "$trace" "$ZV" \
    < /dev/null > out 2> err) &
  wait_until 10 test -e "$dir/ZVWAIT.SEM"
  touch "$dir/ZVABORT.5"
  wait $!
}
manager "$WORK/notify" "$WORK/heard"
traced "$WORK/trace.notify" NOTIFY_SOCKET="$WORK/notify"
kill "$MANAGER"
check "strace sees the sockets of a run with NOTIFY_SOCKET" grep -q 'socket(AF_UNIX' "$WORK/trace.notify"
traced "$WORK/trace.none"
check "without NOTIFY_SOCKET no socket is opened ($(cat "$WORK/trace.none"))" \
  lacks 'socket(' "$WORK/trace.none"

finish
