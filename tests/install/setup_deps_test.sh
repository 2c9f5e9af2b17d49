#!/usr/bin/env bash
# scripts/setup-deps against a fake apt-get, dpkg-query, id and sudo: what it
# installs, how (root, sudo, neither), what it says when it cannot, and that
# it is silent when everything is there.
#   tests/install/setup_deps_test.sh [path/to/scripts/setup-deps]
set -u
script=${1:-$(cd "$(dirname "$0")/../.." && pwd)/scripts/setup-deps}
work=$(mktemp -d /tmp/zvsetup.XXXXXX)
trap 'rm -rf "$work"' EXIT
fails=0
fail() { echo "FAIL: $*" >&2; fails=$((fails + 1)); }

# fake_machine: a bin directory with only the given commands, a dpkg database
# with only the given packages, and an empty root for the file checks.
#   fake_machine NAME "commands" "installed packages" [apt|noapt] [sudo|nosudo]
fake_machine() {
  local dir=$work/$1 c
  mkdir -p "$dir/bin" "$dir/root"
  : > "$dir/log"
  local -a installed
  read -ra installed <<< "$3"
  printf '%s\n' "${installed[@]}" > "$dir/installed"
  for c in env sed; do ln -s "$(command -v $c)" "$dir/bin/$c"; done
  for c in $2; do printf '#!/bin/sh\n' > "$dir/bin/$c"; chmod +x "$dir/bin/$c"; done
  cat > "$dir/bin/id" <<'SH'
#!/bin/sh
echo "${FAKE_UID:-0}"
SH
  if [ "${4:-apt}" = apt ]; then
    cat > "$dir/bin/dpkg-query" <<SH
#!/bin/sh
# dpkg-query -W -f=FORMAT PACKAGE
for p; do :; done
PATH=/usr/bin:/bin grep -qx "\$p" "$dir/installed" || { echo "dpkg-query: no packages found matching \$p" >&2; exit 1; }
printf 'install ok installed'
SH
    cat > "$dir/bin/apt-get" <<SH
#!/bin/sh
echo "apt-get \$* [uid=\${FAKE_UID:-0} frontend=\${DEBIAN_FRONTEND:-}]" >> "$dir/log"
echo "apt-get \$1 ran"
[ -z "\${FAKE_APT_FAILS:-}" ] || exit 100
if [ "\$1" = install ]; then
  for a; do case \$a in -*|install) ;; *) echo "\$a" >> "$dir/installed" ;; esac; done
fi
SH
  fi
  if [ "${5:-nosudo}" = sudo ]; then
    cat > "$dir/bin/sudo" <<SH
#!/bin/sh
echo "sudo" >> "$dir/log"
FAKE_UID=0 exec "\$@"
SH
  fi
  chmod +x "$dir/bin/"*
}

# run NAME [args...]: runs the script on machine NAME; sets $out, $rc, $log.
run() {
  local dir=$work/$1
  shift
  out=$(PATH=$dir/bin ZV_SETUP_ROOT=$dir/root CXX='' /bin/sh "$script" "$@" 2>&1)
  rc=$?
  log=$(cat "$dir/log")
}

expect_installs() {  # expect_installs CASE "packages" (in the order asked)
  local want="apt-get install -y -qq --no-install-recommends $2"
  [[ $rc -eq 0 ]] || fail "$1: exit code $rc: $out"
  grep -q "^apt-get update" <<< "$log" || fail "$1: no apt-get update in: $log"
  grep -q "^$want \[" <<< "$log" || fail "$1: expected '$want' in: $log"
}

# Root on a bare Debian: everything for the demo, non-interactively.
fake_machine bare "" ""
run bare demo
expect_installs "bare demo" "g++ cmake make tzdata nlohmann-json3-dev"
grep -q "frontend=noninteractive" <<< "$log" || fail "bare demo: apt-get not non-interactive: $log"
grep -q sudo <<< "$log" && fail "bare demo: sudo used by root"
# What it installs, and why, is said before apt-get runs.
said=$(sed '/^apt-get update ran$/,$d' <<< "$out")
for want in "g\\+\\+ .*compiler.*: compiles the timer" "cmake .*: configures the build" \
  "make .*: runs the build steps" "tzdata .*time-zone database.*: the zone rules" \
  "nlohmann-json3-dev .*JSON.*: writes the JSON"; do
  grep -qE "^  $want" <<< "$said" || fail "bare demo: '$want' not said before the install: $out"
done
# ... and a second run is silent, quick and installs nothing.
: > "$work/bare/log"
start=$(date +%s%N)
run bare demo
took=$((($(date +%s%N) - start) / 1000000))
[[ $rc -eq 0 && -z $out && -z $log ]] || fail "second run: rc=$rc out='$out' log='$log'"
((took < 1000)) || fail "second run took ${took} ms"

# No argument means the demo.
fake_machine noarg "" ""
run noarg
expect_installs "no argument" "g++ cmake make tzdata nlohmann-json3-dev"

# The tests add GoogleTest, tmux, faketime and Python; what is there, as a command
# (cmake), as a package (make) or as a file (the zone database), is left.
fake_machine some "cmake tmux" "make libgmock-dev nlohmann-json3-dev"
mkdir -p "$work/some/root/usr/share/zoneinfo" && : > "$work/some/root/usr/share/zoneinfo/UTC"
run some tests
expect_installs "tests" "g++ libgtest-dev faketime python3"

# A compiler is found under any of its usual names.
for cxx in c++ g++ clang++; do
  fake_machine "cxx-$cxx" "$cxx cmake make" "tzdata nlohmann-json3-dev"
  run "cxx-$cxx" demo
  [[ $rc -eq 0 && -z $out && -z $log ]] || fail "compiler $cxx not found: rc=$rc out='$out' log='$log'"
done

# Headers installed by hand count as GoogleTest and the JSON library.
fake_machine gtest-local "g++ cmake make tmux faketime python3" "tzdata"
for h in gtest/gtest.h gmock/gmock.h nlohmann/json.hpp; do
  mkdir -p "$work/gtest-local/root/usr/local/include/${h%/*}"
  : > "$work/gtest-local/root/usr/local/include/$h"
done
run gtest-local tests
[[ $rc -eq 0 && -z $log ]] || fail "headers in /usr/local: rc=$rc log='$log' out='$out'"

# Extra Debian packages (as CI asks for them) are checked by name.
fake_machine extra "g++ cmake make" "tzdata nlohmann-json3-dev ninja-build"
run extra demo ninja-build libbenchmark-dev
expect_installs "extra packages" "libbenchmark-dev"

# The package build adds dpkg-dev and file.
fake_machine package "g++ cmake make" "tzdata nlohmann-json3-dev"
run package package
expect_installs "package" "dpkg-dev file"

# Not root, with sudo: both apt-get calls go through sudo.
fake_machine sudo "" "" apt sudo
FAKE_UID=1000 run sudo demo
expect_installs "sudo" "g++ cmake make tzdata nlohmann-json3-dev"
[[ $(grep -c '^sudo$' <<< "$log") -eq 2 ]] || fail "sudo: expected two sudo calls: $log"
grep -q "uid=0 frontend=noninteractive" <<< "$log" || fail "sudo: apt-get not as root or interactive: $log"

# Not root, no sudo: nothing is tried, the message names the exact packages.
fake_machine nosudo "cmake" "" apt nosudo
FAKE_UID=1000 run nosudo tests
[[ $rc -ne 0 ]] || fail "no sudo: exit code 0"
[[ -z $log ]] || fail "no sudo: apt-get called: $log"
grep -qF "apt-get install g++ make tzdata nlohmann-json3-dev libgtest-dev libgmock-dev tmux faketime python3" <<< "$out" ||
  fail "no sudo: message without the package list: $out"

# A failing install says so, with the list.
fake_machine aptfails "" ""
FAKE_APT_FAILS=1 run aptfails demo
[[ $rc -ne 0 ]] || fail "failed install: exit code 0"
grep -qF "apt-get install g++ cmake make tzdata nlohmann-json3-dev" <<< "$out" || fail "failed install: no list: $out"

# Another system: no apt-get; says what is missing in words, and only that.
fake_machine other "g++ make" "" noapt
run other tests
[[ $rc -ne 0 && -z $log ]] || fail "other system: rc=$rc log='$log'"
for want in "CMake 3.20" "time-zone database" "JSON for Modern C++" "GoogleTest" "tmux" "faketime" "Python 3"; do
  grep -qF "$want" <<< "$out" || fail "other system: '$want' not named: $out"
done
grep -qiE "compiler|make\$" <<< "$out" && fail "other system: names what is there: $out"

# Wrong arguments are refused before anything is installed.
fake_machine args "" ""
for bad in --yes "Foo" "a;b" "-"; do
  run args "$bad"
  [[ $rc -eq 2 && -z $log ]] || fail "argument '$bad': rc=$rc log='$log'"
done

if ((fails)); then exit 1; fi
echo "setup-deps: all cases passed"
