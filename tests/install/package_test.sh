#!/usr/bin/env bash
# The Debian package built by `make package`: its file list, control fields,
# documents and stripped program; lintian (where it is installed) finds
# nothing but the placeholder maintainer address; and, as root on a machine
# where zvtimer is not installed yet, it installs, runs and removes cleanly.
#   tests/install/package_test.sh path/to/zvtimer_VERSION_ARCH.deb
set -u
deb=$1
src=$(cd "$(dirname "$0")/../.." && pwd)
version=$(sed -n 's/^project(zvtimer VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
work=$(mktemp -d /tmp/zvpackage.XXXXXX)
trap 'rm -rf "$work"' EXIT
fails=0
fail() { echo "FAIL: $*" >&2; fails=$((fails + 1)); }
field() { dpkg-deb -f "$deb" "$1"; }

# Every entry with its mode and owner.
expected="drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/bin/
-rwxr-xr-x root/root ./usr/bin/zvtimer
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/bash-completion/
drwxr-xr-x root/root ./usr/share/bash-completion/completions/
-rw-r--r-- root/root ./usr/share/bash-completion/completions/zvtimer
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root ./usr/share/doc/zvtimer/
-rw-r--r-- root/root ./usr/share/doc/zvtimer/README.md
-rw-r--r-- root/root ./usr/share/doc/zvtimer/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/zvtimer/copyright
drwxr-xr-x root/root ./usr/share/doc/zvtimer/doc/
-rw-r--r-- root/root ./usr/share/doc/zvtimer/doc/commands.md
-rw-r--r-- root/root ./usr/share/doc/zvtimer/doc/operating.md
-rw-r--r-- root/root ./usr/share/doc/zvtimer/doc/performance.md
-rw-r--r-- root/root ./usr/share/doc/zvtimer/doc/windows.md
drwxr-xr-x root/root ./usr/share/doc/zvtimer/examples/
-rw-r--r-- root/root ./usr/share/doc/zvtimer/examples/ZVTIMER.CFG
-rw-r--r-- root/root ./usr/share/doc/zvtimer/examples/ZVTIMER.INI
-rwxr-xr-x root/root ./usr/share/doc/zvtimer/examples/zvloop.sh
-rw-r--r-- root/root ./usr/share/doc/zvtimer/examples/zvtimer-loop.service
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man1/
-rw-r--r-- root/root ./usr/share/man/man1/zvtimer.1.gz"
got=$(dpkg-deb -c "$deb" | awk '{ print $1, $2, $6 }' | LC_ALL=C sort -k3)
[[ $got == "$expected" ]] || fail "file list:
$(diff <(echo "$expected") <(echo "$got"))"

[[ $(field Package) == zvtimer ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version $(field Version), not $version"
[[ $(field Section) == utils && $(field Priority) == optional ]] || fail "Section/Priority"
depends=$(field Depends)
for want in tzdata libc6 libstdc++6 libgcc-s1; do
  [[ ", $depends," == *", $want "* || ", $depends," == *", $want,"* ]] ||
    fail "Depends lacks $want: $depends"
done
[[ $(field Description | wc -l) -ge 4 ]] || fail "no long description: $(field Description)"
[[ -n $(field Maintainer) ]] || fail "no Maintainer"

dpkg-deb -x "$deb" "$work/root"
[[ $("$work/root/usr/bin/zvtimer" --version) == "zvtimer $version" ]] || fail "--version"
if command -v file > /dev/null; then
  file -L "$work/root/usr/bin/zvtimer" | grep -q ', stripped' || fail "program not stripped: $(file "$work/root/usr/bin/zvtimer")"
fi
doc=$work/root/usr/share/doc/zvtimer
[[ $(zcat "$doc/changelog.gz" | head -1) == "zvtimer ($version) "* ]] || fail "changelog version"
grep -q "^Copyright: .* the zvtimer authors$" "$doc/copyright" || fail "copyright"

if command -v lintian > /dev/null; then
  # --allow-root: CI runs as root; the address is a placeholder on purpose.
  lintian --allow-root "$deb" > "$work/lintian" 2>&1
  cat "$work/lintian"
  if grep -E '^[EW]: ' "$work/lintian" | grep -vE 'maintainer|mail-address' | grep -q .; then
    fail "lintian found errors or warnings"
  fi
else
  echo "no lintian here: not run"
fi

if [[ $(id -u) -eq 0 ]] && command -v dpkg > /dev/null; then
  if dpkg -s zvtimer > /dev/null 2>&1; then
    echo "zvtimer is installed on this machine: install and removal not tried"
  else
    dpkg -i "$deb" > "$work/dpkg" 2>&1 || fail "dpkg -i: $(cat "$work/dpkg")"
    [[ $(zvtimer --version 2>&1) == "zvtimer $version" ]] || fail "installed zvtimer --version"
    [[ $(command -v zvtimer) == /usr/bin/zvtimer ]] || fail "not in /usr/bin: $(command -v zvtimer)"
    man -w zvtimer > /dev/null 2>&1 || ! command -v man > /dev/null || fail "man -w zvtimer"
    dpkg -r zvtimer > "$work/dpkg" 2>&1 || fail "dpkg -r: $(cat "$work/dpkg")"
    dpkg -P zvtimer > /dev/null 2>&1
    for gone in /usr/bin/zvtimer /usr/share/doc/zvtimer /usr/share/man/man1/zvtimer.1.gz \
      /usr/share/bash-completion/completions/zvtimer; do
      [[ ! -e $gone ]] || fail "$gone left after removal"
    done
    dpkg -s zvtimer > /dev/null 2>&1 && fail "still known to dpkg after purge"
  fi
fi

if ((fails)); then exit 1; fi
echo "package: $deb checked"
