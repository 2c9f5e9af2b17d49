#!/usr/bin/env bash
# The working directory removed under a waiting timer (rm -rf): noticed at
# the next wake-up, a minute's at the latest, and the run ends with 1 and
# says why on the screen, on stderr once the screen is gone, and in the log.
# The timer's output goes outside the directory, which takes no file once
# removed.
source "$(dirname "$0")/lib.sh"
FAKE=(env DONT_FAKE_MONOTONIC=1 TZ=EST5EDT "ASAN_OPTIONS=verify_asan_link_order=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}" faketime -f)
MESSAGE="Error: The working directory was removed"
# remove DIR: rm -rf until the directory is gone. A timer woken by the
# removal of its files takes its lock file again before it sees the
# directory go, which can leave rm's last rmdir with one entry to spare; an
# operator would run rm again.
remove() {
  local tries=0
  until rm -rf "$1" 2> /dev/null && ! test -e "$1"; do
    ((++tries < 50)) || return 1
    sleep 0.1
  done
}

# In a window, 10 seconds before a minute's wake-up; stderr is the terminal
# too, where the message is to stay once the screen is given back.
dir=$(new_dir window)
out="$WORK/window-out"
mkdir "$out"
sed -i 's/^Logging = N/Logging = Y/; s#^LogDirectory = none#LogDirectory = '"$out"'#' "$dir/ZVTIMER.INI"
cat > "$out/run.sh" <<RUN
cd "$dir"
${FAKE[*]} '@2026-03-11 05:50:50' "$ZV"
echo \$? > "$out/rc"
exec sleep 600
RUN
new_pane "sh '$out/run.sh'"
# Once the timer waits: until then it still creates its files.
wait_until 30 test -e "$dir/ZVWAIT.SEM"
remove "$dir"
removed=$(now_ms)
check "the message is shown" wait_for_text " $MESSAGE " 70
wait_for_file "$out/rc" 10
elapsed=$(($(now_ms) - removed))
check "the run ends within 65 s (${elapsed} ms)" test "$elapsed" -le 65000
check "with 1" test "$(cat "$out/rc")" = 1
check "and the message once on stderr after the screen" test "$(screen | grep -cxF "zvtimer: $MESSAGE")" = 1
check "and in the log" grep -qF " $MESSAGE " "$out/ZVTIMER.LOG"

# Without a terminal: the message once on stderr, after what the run waited for.
dir=$(new_dir headless)
out="$WORK/headless-out"
mkdir "$out"
(cd "$dir" && timeout -s KILL 70 "${FAKE[@]}" '@2026-03-11 05:50:55' "$ZV" > /dev/null 2> "$out/err" < /dev/null
  echo $? > "$out/rc") &
wait_for_text_in "$out/err" "waiting for" 30
wait_until 30 test -e "$dir/ZVWAIT.SEM"
remove "$dir"
wait_for_file "$out/rc" 70
check "headless: the run ends with 1" test "$(cat "$out/rc")" = 1
check "headless: the message once on stderr" test "$(grep -cxF "zvtimer: $MESSAGE" "$out/err")" = 1

finish
