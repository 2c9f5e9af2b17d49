#!/usr/bin/env bash
# Measures the peak memory of every command on large schedules: a start-up
# (in a pseudo-terminal, ending in its first pass through an abort semaphore
# that is already there), --check, --check --json, --list 1, --list 1000
# and --list 1000 --json, each on a 50 MB schedule of 830,000 lines and on
# one of 1,000,000 lines. Reads the peak resident size and the time from GNU time. Fails when
# one is above LIMIT_MB (default 64), or when --list 1000 (either form) on
# the 1,000,000 lines takes 2 s or more.
#   scripts/measure_memory.sh build/zvtimer [LIMIT_MB]
set -euo pipefail
zv=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
limit_mb=${2:-64}
command -v script >/dev/null || { echo "needs script(1) (util-linux)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "needs GNU time in /usr/bin/time" >&2; exit 2; }
work=$(mktemp -d /tmp/zvmemory.XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"

printf 'Logging = N\nLogDirectory = none\n' > ZVTIMER.INI
for k in 1 2 3 4 5 6 7 8 9 10; do printf 'F%d = 0\n' "$k" >> ZVTIMER.INI; done

# One weekday per line, the days and times going round, so that the event
# list is about as long as the schedule and --check finds something to say
# about most lines.
write_schedule() {
  awk -v n="$1" 'BEGIN {
    split("*------ -*----- --*---- ---*--- ----*-- -----*- ------*", mask, " ");
    printf "; generated schedule\r\n";
    for (i = 0; i < n; i++) {
      m = i % 1440;
      printf "%s %02d:%02d %03d N Generated event number %07d of the list\r\n",
             mask[i % 7 + 1], int(m / 60), m % 60, i % 250 + 2, i;
    }
  }' > ZVTIMER.CFG
}

failed=0
# report NAME EXPECTED_EXIT TIME_LIMIT START: one line of the table, from
# what GNU time wrote to rss for a command started at START.
report() {
  local name=$1 expected=$2 time_limit=$3 start=$4
  local end kb code seconds mb
  end=$(date +%s.%N)
  # GNU time puts a line of its own in front when the exit code is not 0.
  read -r kb code < <(tail -n 1 rss) || { echo "$name: no measurement" >&2; failed=1; return; }
  mb=$(( (kb + 1023) / 1024 ))
  seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }')
  printf '  %-14s %4s MB  %6s s  exit %s\n' "$name" "$mb" "$seconds" "$code"
  if [ "$code" != "$expected" ]; then echo "  $name: exit code $code, not $expected" >&2; failed=1; fi
  if [ "$mb" -gt "$limit_mb" ]; then echo "  $name: above $limit_mb MB" >&2; failed=1; fi
  if [ -n "$time_limit" ] && awk -v s="$seconds" -v l="$time_limit" 'BEGIN { exit !(s >= l) }'; then
    echo "  $name: $time_limit s or more" >&2
    failed=1
  fi
}

# measure NAME TIME_LIMIT COMMAND...: a command that should exit 0.
measure() {
  local name=$1 time_limit=$2 start
  shift 2
  start=$(date +%s.%N)
  /usr/bin/time -o rss -f '%M %x' "$@" >/dev/null 2>&1 </dev/null || true
  report "$name" 0 "$time_limit" "$start"
}

for lines in 830000 1000000; do
  write_schedule "$lines"
  printf 'schedule: %s lines, %s bytes (limit %s MB)\n' "$lines" "$(stat -c %s ZVTIMER.CFG)" "$limit_mb"
  list_limit=
  [ "$lines" = 1000000 ] && list_limit=2
  : > ZVABORT.7
  # The run needs a terminal: script(1) gives it one, and GNU time inside
  # measures the timer alone.
  start=$(date +%s.%N)
  TERM=xterm LC_ALL=C.UTF-8 script -qec "/usr/bin/time -o '$work/rss' -f '%M %x' '$zv'" /dev/null \
    >/dev/null </dev/null || true
  report "start-up" 7 "" "$start"
  measure "--check" "" "$zv" --check
  measure "--check --json" "" "$zv" --check --json
  measure "--list 1" "" "$zv" --list 1
  measure "--list 1000" "$list_limit" "$zv" --list 1000
  measure "--list --json" "$list_limit" "$zv" --list 1000 --json
done
exit "$failed"
