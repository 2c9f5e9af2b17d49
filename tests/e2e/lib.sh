# Helpers for end-to-end tests: the built program in a real terminal (a tmux
# pane of 80x25 on a private server), driven with send-keys and read with
# capture-pane.
set -u

ZV=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
SOCK_BASE="zve2e-$$"
SOCK="$SOCK_BASE-0"
STARTS=0
WORK=$(mktemp -d /tmp/zve2e.XXXXXX)
FAILS=0
export LC_ALL=C.UTF-8

tmx() { tmux -u -L "$SOCK" -f /dev/null "$@"; }

cleanup() {
  local i
  for ((i = 0; i <= STARTS; i++)); do tmux -L "$SOCK_BASE-$i" kill-server >/dev/null 2>&1; done
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  FAILS=$((FAILS + 1))
}

check() {  # check "what" command...
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else fail "$what"; fi
}

# A fresh scratch directory with example settings and a schedule.
new_dir() {
  local dir="$WORK/$1"
  mkdir -p "$dir"
  cat > "$dir/ZVTIMER.INI" <<'INI'
Logging = N
LogDirectory = none
F1 = 150
F2 = 0
F3 = 0
F4 = 0
F5 = 0
F6 = 0
F7 = 0
F8 = 0
F9 = 0
F10 = 200
INI
  printf '******* 06:30 120 N Daily backup\n' > "$dir/ZVTIMER.CFG"
  echo "$dir"
}

# start DIR [prefix...]: runs the timer in DIR in a new 80x25 pane; the
# pane's shell records stty before and after and the exit code in DIR/rc.
start() {
  local dir=$1
  shift
  rm -f "$dir/rc" "$dir/pid"
  cat > "$dir/run.sh" <<RUN
cd "$dir"
# Ctrl-C goes to the whole foreground group: the shell must live on to record
# how the timer ended.
trap : INT
stty -a > stty.before
sh -c 'echo \$\$ > pid; exec "\$@"' sh $* "$ZV"
echo \$? > rc
stty -a > stty.after
exec sleep 600
RUN
  # A server of its own for every run: a server being killed may still
  # answer the next new-session.
  tmx kill-server >/dev/null 2>&1
  STARTS=$((STARTS + 1))
  SOCK="$SOCK_BASE-$STARTS"
  tmx new-session -d -x 80 -y 25 "sh $dir/run.sh"
  wait_for_file "$dir/pid" 5
}

wait_for_file() {  # wait_for_file PATH SECONDS
  local i
  for ((i = 0; i < $2 * 20; i++)); do
    [ -s "$1" ] && return 0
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

wait_for_text() {  # wait_for_text TEXT SECONDS
  local i
  for ((i = 0; i < $2 * 10; i++)); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  return 1
}

wait_for_gone() {  # wait_for_gone TEXT SECONDS
  local i
  for ((i = 0; i < $2 * 20; i++)); do
    screen | grep -qF -- "$1" || return 0
    sleep 0.05
  done
  return 1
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

# milliseconds since the epoch
now_ms() { echo $(($(date +%s%N) / 1000000)); }

keys() { tmx send-keys "$@"; }

finish() {
  if [ "$FAILS" -ne 0 ]; then
    echo "$FAILS check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
}
