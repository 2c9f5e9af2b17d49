# Helpers for the Windows end-to-end tests: zvtimer.exe under Wine in a tmux
# pane of 80x25 on a private server, driven with send-keys and read with
# capture-pane (characters) and read_console.exe (colours: Wine's output to
# the terminal drops some colour changes, the console itself keeps them).
set -u

BUILD=$(cd "$1" && pwd)
ZV="$BUILD/zvtimer.exe"
READ_CONSOLE="$BUILD/read_console.exe"
CONSOLE_MODE="$BUILD/console_mode.exe"
# A Wine prefix of the tests' own, made once per build directory (the first
# start takes a while), never the user's ~/.wine.
export WINEPREFIX=${ZV_WINEPREFIX:-$BUILD/wineprefix}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
SOCK_BASE="zvwin-$$"
SOCK="$SOCK_BASE-0"
STARTS=0
WORK=$(mktemp -d /tmp/zvwin.XXXXXX)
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
  local command=${2:-wine "$ZV"}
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
  tmx kill-server >/dev/null 2>&1
  STARTS=$((STARTS + 1))
  SOCK="$SOCK_BASE-$STARTS"
  tmx new-session -d -x 80 -y 25 "sh $dir/run.sh"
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

wait_for_text_in() {  # wait_for_text_in FILE TEXT SECONDS
  local i
  for ((i = 0; i < $3 * 10; i++)); do
    grep -qF -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

wait_for_gone() {  # wait_for_gone TEXT SECONDS
  local i
  for ((i = 0; i < $2 * 10; i++)); do
    screen | grep -qF -- "$1" || return 0
    sleep 0.1
  done
  return 1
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

finish() {
  if [ "$FAILS" -ne 0 ]; then
    echo "$FAILS check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
}
