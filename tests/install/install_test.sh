#!/usr/bin/env bash
# `cmake --install` of a build, staged with DESTDIR: the files and where they
# go, the installed program runs, the manual page and changelog are valid
# gzip files, the bash completion is the repository's, the service unit
# names the prefix's program and passes systemd-analyze verify (where there
# is one), and the installed loop runs headless as the service runs it and
# stops as the service is stopped.
#   tests/install/install_test.sh BUILD_DIR VERSION
set -u
build=$1
version=$2
src=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d /tmp/zvinstall.XXXXXX)
trap 'rm -rf "$work"' EXIT
fails=0
fail() { echo "FAIL: $*" >&2; fails=$((fails + 1)); }

for prefix in /usr /opt/zvt; do
  stage=$work/stage${prefix//\//_}
  DESTDIR=$stage cmake --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1 ||
    { fail "install into $prefix: $(cat "$work/install.log")"; continue; }
  p=${prefix#/}
  expected="$p/bin/zvtimer
$p/share/bash-completion/completions/zvtimer
$p/share/doc/zvtimer/README.md
$p/share/doc/zvtimer/changelog.gz
$p/share/doc/zvtimer/copyright
$p/share/doc/zvtimer/doc/commands.md
$p/share/doc/zvtimer/doc/operating.md
$p/share/doc/zvtimer/doc/performance.md
$p/share/doc/zvtimer/doc/windows.md
$p/share/doc/zvtimer/examples/ZVTIMER.CFG
$p/share/doc/zvtimer/examples/ZVTIMER.INI
$p/share/doc/zvtimer/examples/zvloop.sh
$p/share/doc/zvtimer/examples/zvtimer-loop.service
$p/share/man/man1/zvtimer.1.gz"
  got=$(cd "$stage" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
  [[ $got == "$expected" ]] || fail "files under $prefix:
$(diff <(echo "$expected") <(echo "$got"))"

  unit=$stage$prefix/share/doc/zvtimer/examples/zvtimer-loop.service
  grep -qx "Environment=ZVTIMER=$prefix/bin/zvtimer" "$unit" ||
    fail "unit under $prefix does not run $prefix/bin/zvtimer: $(grep ZVTIMER= "$unit")"
done

stage=$work/stage_usr
[[ -x $stage/usr/share/doc/zvtimer/examples/zvloop.sh ]] || fail "zvloop.sh installed without its run bit"
[[ -x $stage/usr/share/doc/zvtimer/examples/ZVTIMER.CFG ]] && fail "ZVTIMER.CFG installed executable"
[[ $("$stage/usr/bin/zvtimer" --version) == "zvtimer $version" ]] || fail "installed --version"
docs=$stage/usr/share/doc/zvtimer
zcat "$stage/usr/share/man/man1/zvtimer.1.gz" | cmp -s - "$src/zvtimer.1" || fail "manual page is not zvtimer.1"
cmp -s "$stage/usr/share/bash-completion/completions/zvtimer" "$src/packaging/zvtimer.bash" ||
  fail "bash completion is not packaging/zvtimer.bash"
[[ $(zcat "$docs/changelog.gz" | head -1) == "zvtimer ($version) "* ]] ||
  fail "changelog does not begin with version $version: $(zcat "$docs/changelog.gz" | head -1)"
grep -qx "Copyright: [0-9]* the zvtimer authors" "$docs/copyright" || fail "copyright holder"
grep -qx "License: Expat" "$docs/copyright" || fail "copyright license name"
# Every line of the license text is in the copyright file.
sed -n '/^Permission/,$p' "$src/LICENSE" | grep -v '^$' | while IFS= read -r line; do
  grep -qxF " $line" "$docs/copyright" || { fail "license line missing: $line"; exit 1; }
done || fails=$((fails + 1))

unit=$docs/examples/zvtimer-loop.service
if command -v systemd-analyze > /dev/null; then
  # MANPATH lets it find the staged manual page the unit documents itself with.
  out=$(MANPATH=$stage/usr/share/man systemd-analyze verify "$unit" 2>&1) ||
    fail "systemd-analyze verify: $out"
else
  echo "no systemd-analyze here: unit not verified"
fi
grep -qx "Restart=on-failure" "$unit" || fail "unit does not restart on failure"

# The loop the unit starts, run the same way: no terminal, in a directory
# with the example files; an abort semaphore with exit code 2 ends the loop
# as ESC would, after one run of the staged timer.
run=$work/run
mkdir -p "$run/logs"
cp "$docs/examples/"{ZVTIMER.INI,ZVTIMER.CFG,zvloop.sh} "$run/"
: > "$run/ZVABORT.2"
# The unit's command line, split into words as systemd splits it (it holds
# no quotes).
read -ra exec_start <<< "$(sed -n 's/^ExecStart=//p' "$unit")"
(cd "$run" && ZVTIMER=$stage/usr/bin/zvtimer timeout 30 "${exec_start[@]}" < /dev/null > out 2> err)
rc=$?
[[ $rc -eq 0 ]] || fail "loop headless: exit code $rc: $(cat "$run/out" "$run/err")"
grep -q "Stopped by the operator" "$run/out" || fail "loop headless: $(cat "$run/out")"
grep -q "Semaphore abort (errorlevel 2)" "$run/err" || fail "no closing message on stderr: $(cat "$run/err")"
[[ -s $run/logs/ZVTIMER.LOG ]] || fail "loop headless: no log"

# Stopped as `systemctl stop` stops it: SIGTERM to every process of the
# service while the timer waits. The timer cleans up on the way out.
stop=$work/stop
mkdir -p "$stop/logs"
cp "$docs/examples/"{ZVTIMER.INI,ZVTIMER.CFG,zvloop.sh} "$stop/"
(cd "$stop" && ZVTIMER=$stage/usr/bin/zvtimer exec setsid "${exec_start[@]}" < /dev/null > out 2> err) &
group=$!
for ((i = 0; i < 200; i++)); do [[ -e $stop/ZVWAIT.SEM ]] && break; sleep 0.05; done
[[ -e $stop/ZVWAIT.SEM ]] || fail "service-like loop: the timer never waited: $(cat "$stop/err")"
kill -TERM -- "-$group"
wait "$group"
# systemd waits for every process of the service to end (the timer takes up
# to a second); so does this, by their process group.
group_alive() {
  local stat fields
  for stat in /proc/[0-9]*/stat; do
    fields=$(cat "$stat" 2> /dev/null) || continue
    read -r _ _ pgrp _ <<< "${fields##*) }"
    [[ $pgrp == "$group" ]] && return 0
  done
  return 1
}
for ((i = 0; i < 200; i++)); do group_alive || break; sleep 0.05; done
group_alive && fail "stopped by SIGTERM: still running after 10 s"
for left in ZVWAIT.SEM EVENTS.TMP NEXTEVEN.DAT; do
  [[ ! -e $stop/$left ]] || fail "stopped by SIGTERM: $left left behind"
done
grep -q "Interrupted by SIGTERM" "$stop/logs/ZVTIMER.LOG" || fail "stopped by SIGTERM: not in the log"

if ((fails)); then exit 1; fi
echo "install: layout, program, documents, unit and loop checked"
