#!/usr/bin/env bash
# Measures the peak memory of a timer's start-up on a large schedule: writes
# a schedule of LINES lines (default 830000, about 50 MB), lets the built
# program start on it in a pseudo-terminal and end in its first pass through
# an abort semaphore that is already there, and reads the peak resident size
# from GNU time. Fails when it is above LIMIT_MB (default 64).
#   scripts/measure_startup_memory.sh build/zvtimer [LINES] [LIMIT_MB]
set -euo pipefail
zv=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
lines=${2:-830000}
limit_mb=${3:-64}
command -v script >/dev/null || { echo "needs script(1) (util-linux)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "needs GNU time in /usr/bin/time" >&2; exit 2; }
work=$(mktemp -d /tmp/zvmemory.XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"

printf 'Logging = N\nLogDirectory = none\n' > ZVTIMER.INI
for k in 1 2 3 4 5 6 7 8 9 10; do printf 'F%d = 0\n' "$k" >> ZVTIMER.INI; done
# One weekday per line, the days and times going round, so that the event
# list is about as long as the schedule.
awk -v n="$lines" 'BEGIN {
  split("*------ -*----- --*---- ---*--- ----*-- -----*- ------*", mask, " ");
  printf "; generated schedule\r\n";
  for (i = 0; i < n; i++) {
    m = i % 1440;
    printf "%s %02d:%02d %03d N Generated event number %07d of the list\r\n",
           mask[i % 7 + 1], int(m / 60), m % 60, i % 250 + 2, i;
  }
}' > ZVTIMER.CFG
: > ZVABORT.7

start=$(date +%s.%N)
set +e
TERM=xterm LC_ALL=C.UTF-8 script -qec "/usr/bin/time -o '$work/rss' -f '%M %x' '$zv'" /dev/null >/dev/null </dev/null
set -e
end=$(date +%s.%N)
# GNU time puts a line of its own in front when the exit code is not 0.
read -r kb code < <(tail -n 1 rss) || { echo "no measurement" >&2; exit 1; }
mb=$(( (kb + 1023) / 1024 ))
printf 'schedule: %s lines, %s bytes\n' "$lines" "$(stat -c %s ZVTIMER.CFG)"
printf 'peak memory: %s MB (limit %s MB); exit code %s; %s s\n' "$mb" "$limit_mb" "$code" \
  "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')"
[ "$code" = 7 ] || { echo "the run did not end through the abort semaphore" >&2; exit 1; }
[ "$mb" -le "$limit_mb" ] || { echo "peak memory above the limit" >&2; exit 1; }
