# shellcheck shell=bash
# Helpers for the Windows end-to-end tests: zvtimer.exe under Wine in a tmux
# pane of 80x25 on a private server, driven with send-keys and read with
# capture-pane (characters) and read_console.exe (colours: Wine's output to
# the terminal drops some colour changes, the console itself keeps them).
set -u

BUILD=$(cd "$1" && pwd)
ZV="$BUILD/zvtimer.exe"
READ_CONSOLE="$BUILD/read_console.exe"
# shellcheck disable=SC2034 # for the scripts that source this one
CONSOLE_MODE="$BUILD/console_mode.exe"
# A Wine prefix of the tests' own, made once per build directory (the first
# start takes a while), never the user's ~/.wine.
export WINEPREFIX=${ZV_WINEPREFIX:-$BUILD/wineprefix}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
SOCK_BASE="zvwin-$$"
WORK=$(mktemp -d /tmp/zvwin.XXXXXX)
source "$(dirname "${BASH_SOURCE[0]}")/../tmux_harness.sh"

# Creates the prefix when it is missing.
prepare_wine() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "creating the Wine prefix $WINEPREFIX (once)"
    wineboot -i >/dev/null 2>&1
    wineserver -w
  fi
}
prepare_wine

# A fresh scratch directory with settings and a daily schedule.
new_dir() {
  local dir="$WORK/$1"
  mkdir -p "$dir"
  printf '%s\r\n' 'Logging = N' 'LogDirectory = none' 'F1 = 150' 'F2 = 0' 'F3 = 0' 'F4 = 0' 'F5 = 0' \
    'F6 = 0' 'F7 = 0' 'F8 = 0' 'F9 = 0' 'F10 = 200' > "$dir/ZVTIMER.INI"
  printf '******* 06:30 120 N Daily backup\r\n' > "$dir/ZVTIMER.CFG"
  echo "$dir"
}

# start DIR [COMMAND]: runs the command (default: the timer) under Wine in
# DIR in a new 80x25 pane; the exit code goes to DIR/rc.
start() {
  local dir=$1
  local command=${2:-"wine '$ZV'"}
  rm -f "$dir/rc"
  cat > "$dir/run.sh" <<RUN
cd "$dir"
# Ctrl-C reaches the whole foreground group: the shell must live on to
# record how the timer ended.
trap : INT
$command
echo \$? > rc
exec sleep 600
RUN
  new_pane "sh $dir/run.sh"
}

# Wine's console takes an ESC as the start of a sequence when another key
# follows it closely: keys go one at a time, with a pause after each.
keys() {
  local k
  for k in "$@"; do
    tmx send-keys "$k"
    sleep 1.2
  done
}

# The console as the timer's process holds it: rows 1-25 of characters in
# $WORK/console.txt lines 1-25, attributes (two hex digits a cell) in 26-50.
read_console() {
  rm -f "$WORK/console.txt"
  (cd "$WORK" && wine "$READ_CONSOLE" console.txt </dev/null >/dev/null 2>&1)
  test -s "$WORK/console.txt"
}
# attribute of the cell at column C, row N (1-based), as two hex digits
attr_at() {
  local line
  line=$(sed -n "$(($2 + 25))p" "$WORK/console.txt")
  printf '%s' "${line:$((($1 - 1) * 2)):2}"
}
