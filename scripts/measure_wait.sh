#!/usr/bin/env bash
# Measures what a waiting timer costs and how soon it notices things.
#
#   scripts/measure_wait.sh [--headless] PROGRAM [SECONDS]
#       runs the built program in an 80x25 tmux pane (--headless: with stdin
#       from /dev/null and no terminal), lets it settle, then over SECONDS
#       (default 30) reads from /proc the CPU time it used, how often it woke
#       up (voluntary context switches) and how many bytes it wrote.
#   scripts/measure_wait.sh --snooze [SECONDS]
#       the same for snooze(1) waiting for a moment a day away.
#   scripts/measure_wait.sh --event PROGRAM [RUNS]
#       RUNS (default 10) runs started 3 to 4 s before an event on a clock
#       moved with faketime: how long after the event's second began the wait
#       semaphore was deleted; with PROGRAM "snooze", how long after it snooze
#       ran its command (rm of the same file).
#   scripts/measure_wait.sh --abort PROGRAM [--fuse]
#       how long after ZVABORT.7 is created the timer deletes its wait
#       semaphore: in a local directory, or (--fuse) in a bindfs mount with
#       the file written into the backing directory, as another machine's
#       write to a share would come.
#
# The limits (used by tests/e2e/wait_cost_test.sh) are printed beside the
# figures: wake-ups at most one a minute boundary (one more with the window,
# and one spare), no CPU tick; an event or a local semaphore within 0.2 s; one
# through FUSE within 2 s.
set -euo pipefail

mode=window
case ${1:-} in
  --headless | --snooze | --event | --abort) mode=${1#--}; shift ;;
esac

work=$(mktemp -d /tmp/zvmeasure.XXXXXX)
sock="zvmeasure-$$"
tmx() { tmux -u -L "$sock" -f /dev/null "$@"; }
mounted=""
cleanup() {
  tmx kill-server >/dev/null 2>&1 || true
  [ -z "$pid_started" ] || kill "$pid_started" 2>/dev/null || true
  [ -z "$mounted" ] || fusermount3 -u "$mounted" 2>/dev/null || fusermount -u "$mounted" 2>/dev/null || true
  rm -rf "$work"
}
pid_started=""
trap cleanup EXIT

program() {
  [ -n "${1:-}" ] || { echo "usage: see the head of $0" >&2; exit 2; }
  if [ "$1" = snooze ]; then echo snooze; else echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; fi
}

# settings DIR: a run's files in DIR, with an event a week away unless
# the schedule is written afterwards.
settings() {
  printf 'Logging = N\nLogDirectory = none\n' > "$1/ZVTIMER.INI"
  for k in 1 2 3 4 5 6 7 8 9 10; do printf 'F%d = 0\n' "$k" >> "$1/ZVTIMER.INI"; done
  printf '******* 23:59 120 N Nothing today\n' > "$1/ZVTIMER.CFG"
}

now_ns() { date +%s%N; }

# wait_gone FILE SECONDS: polls until FILE is gone; the time it went, in ns.
wait_gone() {
  local i
  for ((i = 0; i < $2 * 200; i++)); do
    [ -e "$1" ] || { now_ns; return 0; }
    sleep 0.005
  done
  return 1
}

wait_file() {
  local i
  for ((i = 0; i < $2 * 100; i++)); do
    [ -s "$1" ] && return 0
    sleep 0.01
  done
  return 1
}

read_stat() {  # ticks hz voluntary-switches bytes-written, of $pid
  local hz ticks switches written
  hz=$(getconf CLK_TCK)
  ticks=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  switches=$(awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$pid/status")
  written=$(awk '/^wchar/ {print $2}' "/proc/$pid/io")
  echo "$ticks $hz $switches $written"
}

# measure_cost EXTRA: over $seconds, of $pid. The timer wakes once at each
# minute boundary, so the wake-ups allowed are the boundaries the measured
# span really crossed (two in 120 s, three when reading /proc on a loaded
# machine stretched the span over a third) plus EXTRA, plus one that the
# timer does not ask for: a CI run in parallel with other tests once counted
# a third wake-up in a span that crossed two boundaries, which a trace of
# the same wait under load never showed again. A timer that woke on a beat
# would count 120. "-" for no limit.
measure_cost() {
  local t0 hz s0 w0 t1 s1 w1 cpu_ms settled before i m0 m1 limit
  # After start-up: at least 3 s, and until it has slept on for 2 s (a
  # loaded machine may take longer to start).
  sleep 3
  settled=$(read_stat)
  for ((i = 0; i < 10; i++)); do
    before=$settled
    sleep 2
    settled=$(read_stat)
    [ "${settled#* * }" != "${before#* * }" ] || break
  done
  m0=$(date +%s)
  read -r t0 hz s0 w0 < <(read_stat)
  sleep "$seconds"
  read -r t1 _ s1 w1 < <(read_stat)
  m1=$(date +%s)
  limit="(none)"
  [ "$1" = - ] || limit=$((m1 / 60 - m0 / 60 + $1 + 1))
  cpu_ms=$(( (t1 - t0) * 1000 / hz ))
  echo "waited:            ${seconds} s ($mode)"
  echo "CPU time:          $((t1 - t0)) ticks, ${cpu_ms} ms (limit: 0 ticks)"
  echo "wake-ups:          $((s1 - s0)) ($(awk -v n="$((s1 - s0))" -v s="$seconds" 'BEGIN {printf "%.2f", n / s}') a second; limit: $limit)"
  echo "bytes written:     $((w1 - w0))"
}

case $mode in
  window | headless)
    zv=$(program "${1:-}")
    seconds=${2:-30}
    settings "$work"
    cd "$work"
    if [ "$mode" = window ]; then
      # The program's path may hold blanks: quoted for the pane's shell.
      tmx new-session -d -x 80 -y 25 \
        "cd $(printf %q "$work") && LC_ALL=C.UTF-8 sh -c 'echo \$\$ > pid; exec \"\$0\"' $(printf %q "$zv")"
      wait_file pid 5
      pid=$(cat pid)
      measure_cost 1
    else
      "$zv" < /dev/null > out 2>&1 &
      pid=$!
      pid_started=$pid
      measure_cost 0
    fi
    ;;

  snooze)
    seconds=${1:-30}
    # A day away: it only waits.
    snooze -H "$(date -d '-1 hour' +%H)" true &
    pid=$!
    pid_started=$pid
    measure_cost -
    ;;

  event)
    zv=$(program "${1:-}")
    runs=${2:-10}
    # The event at 06:30:00 UTC on a Wednesday. Each run's clock is the real
    # one moved by whole seconds, so that the event's second begins on a
    # real second boundary 3 to 4 s after the start: what is measured is
    # then the delay itself, not the time a start takes.
    event=1773210600
    worst=0
    for ((run = 1; run <= runs; run++)); do
      dir="$work/event$run"
      mkdir -p "$dir"
      settings "$dir"
      printf '******* 06:30 120 N Measured\n' > "$dir/ZVTIMER.CFG"
      real_event=$(( $(date +%s) + 4 ))
      fake="env TZ=UTC DONT_FAKE_MONOTONIC=1 faketime -f $((event - real_event))"
      if [ "$zv" = snooze ]; then
        : > "$dir/ZVWAIT.SEM"
        (cd "$dir" && exec $fake snooze -H 6 -M 30 -S 0 rm ZVWAIT.SEM) &
        pid_started=$!
      else
        (cd "$dir" && exec $fake "$zv" < /dev/null > out 2>&1) &
        pid_started=$!
        wait_file "$dir/NEXTEVEN.DAT" 3
        # The last file of the start-up: then the timer waits.
        for ((i = 0; i < 300; i++)); do [ -e "$dir/ZVWAIT.SEM" ] && break; sleep 0.01; done
      fi
      gone=$(wait_gone "$dir/ZVWAIT.SEM" 10) || { echo "run $run: the event did not end the wait"; exit 1; }
      wait "$pid_started" || true
      pid_started=""
      ms=$(( (gone - real_event * 1000000000) / 1000000 ))
      echo "run $run: ${ms} ms after the event's second began"
      [ "$ms" -le "$worst" ] || worst=$ms
    done
    echo "worst of $runs: ${worst} ms (limit: 200 ms)"
    ;;

  abort)
    zv=$(program "${1:-}")
    dir="$work/run"
    write="$dir"
    mkdir -p "$dir"
    if [ "${2:-}" = --fuse ]; then
      mkdir -p "$work/backing"
      bindfs "$work/backing" "$dir"
      mounted=$dir
      write="$work/backing"
    fi
    settings "$dir"
    (cd "$dir" && exec "$zv" < /dev/null > out 2>&1) &
    pid_started=$!
    wait_file "$dir/NEXTEVEN.DAT" 5
    sleep 2.3  # between two of the once-a-second looks, if there are any
    t0=$(now_ns)
    : > "$write/ZVABORT.7"
    gone=$(wait_gone "$dir/ZVWAIT.SEM" 10) || { echo "the semaphore did not end the wait"; exit 1; }
    wait "$pid_started" && rc=0 || rc=$?
    pid_started=""
    limit=200
    [ -z "$mounted" ] || limit=2000
    echo "abort semaphore seen after: $(( (gone - t0) / 1000000 )) ms (exit code $rc; limit: $limit ms)"
    ;;
esac
