# shellcheck shell=bash
# Helpers for end-to-end tests: the built program in a real terminal (a tmux
# pane of 80x25 on a private server), driven with send-keys and read with
# capture-pane.
set -u

ZV=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
SOCK_BASE="zve2e-$$"
WORK=$(mktemp -d /tmp/zve2e.XXXXXX)
source "$(dirname "${BASH_SOURCE[0]}")/../tmux_harness.sh"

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
  new_pane "sh $dir/run.sh"
  wait_for_file "$dir/pid" 5
}

# milliseconds since the epoch
now_ms() { echo $(($(date +%s%N) / 1000000)); }

keys() { tmx send-keys "$@"; }
