#!/usr/bin/env bash
# Measures what a waiting timer costs: runs the built program in an 80x25
# tmux pane, lets it settle, then over SECONDS (default 30) reads from /proc
# the CPU time it used, how often it woke up and how many bytes it wrote to
# its terminal.
#   scripts/measure_wait.sh build/zvtimer [SECONDS]
set -euo pipefail
zv=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
seconds=${2:-30}
work=$(mktemp -d /tmp/zvmeasure.XXXXXX)
sock="zvmeasure-$$"
tmx() { tmux -u -L "$sock" -f /dev/null "$@"; }
trap 'tmx kill-server >/dev/null 2>&1; rm -rf "$work"' EXIT

cd "$work"
printf 'Logging = N\nLogDirectory = none\n' > ZVTIMER.INI
for k in 1 2 3 4 5 6 7 8 9 10; do printf 'F%d = 0\n' "$k" >> ZVTIMER.INI; done
# An event a week away: the timer only waits.
printf '******* 23:59 120 N Nothing today\n' > ZVTIMER.CFG
tmx new-session -d -x 80 -y 25 "cd $work && LC_ALL=C.UTF-8 sh -c 'echo \$\$ > pid; exec $zv'"
for _ in $(seq 50); do [ -s pid ] && break; sleep 0.1; done
pid=$(cat pid)
sleep 3

read_stat() {
  local hz ticks switches written
  hz=$(getconf CLK_TCK)
  ticks=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  switches=$(awk '/^voluntary_ctxt_switches|^nonvoluntary_ctxt_switches/ {s += $2} END {print s}' "/proc/$pid/status")
  written=$(awk '/^wchar/ {print $2}' "/proc/$pid/io")
  echo "$ticks $hz $switches $written"
}

read -r t0 hz s0 w0 < <(read_stat)
sleep "$seconds"
read -r t1 _ s1 w1 < <(read_stat)

cpu_ms=$(( (t1 - t0) * 1000 / hz ))
echo "waited:            ${seconds} s"
echo "CPU time:          ${cpu_ms} ms ($(awk -v c="$cpu_ms" -v s="$seconds" 'BEGIN {printf "%.3f", c / (s * 10)}')% of a core)"
echo "wake-ups:          $((s1 - s0)) ($(awk -v n="$((s1 - s0))" -v s="$seconds" 'BEGIN {printf "%.2f", n / s}') a second)"
echo "bytes to terminal: $((w1 - w0))"
