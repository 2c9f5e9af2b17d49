#!/usr/bin/env bash
# What a waiting timer costs, with nothing happening for two minutes: one
# wake-up at each minute boundary the span crossed (for the clock), one more
# with the window shown, one spare, and no CPU tick; and an abort semaphore
# on a FUSE mount (bindfs, standing in for a network share that a watch
# cannot see), written into the backing directory, still ends the wait
# within two seconds.
#   tests/e2e/wait_cost_test.sh PROGRAM [SECONDS]
set -u
here=$(dirname "$0")
zv=$1
seconds=${2:-120}
fails=0
out=$(mktemp -d /tmp/zvcost.XXXXXX)
trap 'rm -rf "$out"' EXIT

check() {  # check "what" command...
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAIL: $what" >&2; fails=$((fails + 1)); fi
}
figure() { sed -n "s/^$1: *\([0-9]*\).*/\1/p" "$2"; }

# Both at once: the two minutes are spent once.
bash "$here/../../scripts/measure_wait.sh" "$zv" "$seconds" > "$out/window" 2>&1 &
window=$!
bash "$here/../../scripts/measure_wait.sh" --headless "$zv" "$seconds" > "$out/headless" 2>&1 &
headless=$!

if [ ! -e /dev/fuse ]; then
  echo "skip: no /dev/fuse here: the abort semaphore on a FUSE mount is not measured"
elif ! command -v bindfs >/dev/null 2>&1; then
  echo "skip: bindfs is not installed (scripts/setup-deps tests installs it)"
elif ! bash "$here/../../scripts/measure_wait.sh" --abort "$zv" --fuse > "$out/fuse" 2>&1 &&
  grep -q "bindfs\|fuse" "$out/fuse"; then
  echo "skip: bindfs cannot mount here: $(head -1 "$out/fuse")"
else
  cat "$out/fuse"
  ms=$(sed -n 's/^abort semaphore seen after: \([0-9]*\) ms (exit code \([0-9]*\).*/\1 \2/p' "$out/fuse")
  check "on a FUSE mount the semaphore ends the wait within 2 s (${ms% *} ms)" \
    test -n "$ms" -a "${ms% *}" -le 2000
  check "with its exit code" test "${ms#* }" = 7
fi

wait "$window" "$headless"
cat "$out/window" "$out/headless"
for what in window headless; do
  wakes=$(figure "wake-ups" "$out/$what")
  limit=$(sed -n 's/^wake-ups:.*limit: \([0-9]*\))$/\1/p' "$out/$what")
  ticks=$(figure "CPU time" "$out/$what")
  check "$what: at most $limit wake-ups in $seconds s ($wakes)" test -n "$wakes" -a -n "$limit" -a "${wakes:-99}" -le "${limit:-0}"
  check "$what: no CPU tick ($ticks)" test "${ticks:-1}" = 0
done

[ "$fails" = 0 ] || { echo "$fails check(s) failed" >&2; exit 1; }
echo "all passed"
