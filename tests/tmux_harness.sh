# shellcheck shell=bash
# The part of the end-to-end harness that the POSIX and the Windows tests
# share: a private tmux server per run (an 80x25 pane), the screen read back
# with capture-pane, polling waits, and the tally of checks.
#
# The sourcing script sets SOCK_BASE (a prefix of its own) and WORK (its
# scratch directory) first.
set -u

SOCK="$SOCK_BASE-0"
STARTS=0
FAILS=0
export LC_ALL=C.UTF-8

tmx() { tmux -u -L "$SOCK" -f /dev/null "$@"; }

cleanup() {
  local i
  for ((i = 0; i <= STARTS; i++)); do tmux -L "$SOCK_BASE-$i" kill-server >/dev/null 2>&1; done
  rm -rf "$WORK"
}
trap cleanup EXIT

# new_pane COMMAND: a server of its own for every run, since a server being
# killed may still answer the next new-session.
new_pane() {
  tmx kill-server >/dev/null 2>&1
  STARTS=$((STARTS + 1))
  SOCK="$SOCK_BASE-$STARTS"
  tmx new-session -d -x 80 -y 25 "$1"
}

fail() {
  echo "FAIL: $*" >&2
  FAILS=$((FAILS + 1))
}

check() {  # check "what" command...
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else fail "$what"; return 1; fi
}

wait_until() {  # wait_until SECONDS command... : polls until the command succeeds
  local seconds=$1 i
  shift
  for ((i = 0; i < seconds * 20; i++)); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}

screen() { tmx capture-pane -p; }
# row N (1-based) of the screen
row() { screen | sed -n "${1}p"; }
# text at column C (1-based) of row N, LEN characters
at() {
  local r
  r=$(row "$1")
  printf '%s' "${r:$(($2 - 1)):$3}"
}

on_screen() { screen | grep -qF -- "$1"; }
not_on_screen() { ! on_screen "$1"; }
file_has() { grep -qF -- "$2" "$1" 2>/dev/null; }

wait_for_file() { wait_until "$2" test -s "$1"; }           # PATH SECONDS
wait_for_text() { wait_until "$2" on_screen "$1"; }          # TEXT SECONDS
wait_for_gone() { wait_until "$2" not_on_screen "$1"; }      # TEXT SECONDS
wait_for_text_in() { wait_until "$3" file_has "$1" "$2"; }   # FILE TEXT SECONDS

finish() {
  if [ "$FAILS" -ne 0 ]; then
    echo "$FAILS check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
}
