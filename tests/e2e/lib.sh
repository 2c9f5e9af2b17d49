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
# pane's shell records stty before and after and the exit code in DIR/rc,
# the modes after first: once rc is there, so are they.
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
status=\$?
stty -a > stty.after
echo \$status > rc
exec sleep 600
RUN
  new_pane "sh $dir/run.sh"
  wait_for_file "$dir/pid" 5
}

# milliseconds since the epoch
now_ms() { echo $(($(date +%s%N) / 1000000)); }

keys() { tmx send-keys "$@"; }

# A second user, for the permission cases: as root, mode bits bind nothing.
AS_NOBODY=(setpriv --reuid=65534 --regid=65534 --clear-groups)
# second_user: lets that user run what the test runs. The build directory
# may lie where it cannot go (a clone in root's home, mode 0700), so the
# program is copied into a directory of WORK that every user may search
# (WORK lies under /tmp, never under TMPDIR, which may be in a home
# directory), and ZV names the copy from then on. faketime preloads a
# library into what it runs; where that user cannot read it (a faketime
# built in a home directory), the library is copied there too, and a
# faketime of the same -f form that preloads the copy comes first on PATH.
second_user() {
  local bin="$WORK/second-user" lib
  chmod 0755 "$WORK"
  mkdir -m 0755 "$bin"
  cp "$ZV" "$bin/zvtimer"
  chmod 0755 "$bin/zvtimer"
  ZV="$bin/zvtimer"
  lib=$(faketime -f +0 cat /proc/self/maps | grep -o '/[^ ]*libfaketime[^ ]*' | head -1)
  if [ -n "$lib" ] && ! "${AS_NOBODY[@]}" test -r "$lib"; then
    cp "$lib" "$bin/libfaketime.so.1"
    chmod 0755 "$bin/libfaketime.so.1"
    cat > "$bin/faketime" <<SH
#!/bin/sh
# faketime -f TIME COMMAND...: the clock of COMMAND faked from TIME.
[ "\$1" = -f ] && shift
FAKETIME=\$1
LD_PRELOAD='$bin/libfaketime.so.1'
export FAKETIME LD_PRELOAD
shift
exec "\$@"
SH
    chmod 0755 "$bin/faketime"
    PATH="$bin:$PATH"
  fi
  "${AS_NOBODY[@]}" test -x "$ZV" || { echo "FAIL: $ZV cannot be run by a second user" >&2; exit 1; }
}
