#!/usr/bin/env bash
# The README's examples work as written: every block marked
# "<!-- checked: NAME -->" is taken out, the settings and schedule blocks are
# run through the timer (each schedule with each settings block, without a
# terminal, ended by an abort semaphore: a file the timer refuses ends it
# with exit code 1 instead), and shell blocks must parse.
#   tests/install/readme_test.sh path/to/zvtimer [README.md]
set -u
zv=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
readme=${2:-$(dirname "$0")/../../README.md}
work=$(mktemp -d /tmp/zvreadme.XXXXXX)
trap 'rm -rf "$work"' EXIT
fails=0
fail() { echo "FAIL: $*" >&2; fails=$((fails + 1)); }

# Writes block N of the README to $work/blocks/N.NAME.
mkdir "$work/blocks"
awk -v dir="$work/blocks" '
  /^<!-- checked: [^ ]+ -->$/ { name = $3; next }
  name != "" && /^```/ && !inside { inside = 1; n++; file = dir "/" n "." name; printf "" > file; next }
  inside && /^```$/ { inside = 0; name = ""; close(file); next }
  inside { print > file }
' "$readme"

shopt -s nullglob
inis=("$work"/blocks/*.ZVTIMER.INI)
cfgs=("$work"/blocks/*.ZVTIMER.CFG)
shells=("$work"/blocks/*.sh)
((${#inis[@]} && ${#cfgs[@]})) || fail "no checked settings or schedule block in $readme"

for ini in "${inis[@]}"; do
  for cfg in "${cfgs[@]}"; do
    what="${ini##*/} with ${cfg##*/}"
    dir=$work/run
    rm -rf "$dir" && mkdir "$dir"
    cp "$ini" "$dir/ZVTIMER.INI"
    cp "$cfg" "$dir/ZVTIMER.CFG"
    # The examples are right as they stand: the check finds nothing in them.
    (cd "$dir" && timeout 30 "$zv" --check > check 2>&1) ||
      fail "$what: zvtimer --check refuses them: $(cat "$dir/check")"
    [[ $(grep -c ' 0 errors, 0 warnings$' "$dir/check") -eq 2 ]] ||
      fail "$what: zvtimer --check finds something: $(cat "$dir/check")"
    : > "$dir/ZVABORT.7"
    (cd "$dir" && timeout 30 "$zv" < /dev/null > out 2> err)
    rc=$?
    [[ $rc -eq 7 ]] || fail "$what: exit code $rc, not 7 (the abort): $(cat "$dir/err")"
    [[ -e $dir/ZVWAIT.SEM ]] && fail "$what: wait semaphore left behind"
  done
done

for sh in "${shells[@]}"; do
  sh -n "$sh" || fail "${sh##*/} does not parse"
done

# The commands the README's command lines (indented by four blanks) tell a
# newcomer to run are there: the scripts at the root, and the make targets.
root=$(cd "$(dirname "$readme")" && pwd)
commands=$(grep -E '^    [^ ]' "$readme" | sed 's/#.*//')
while read -r cmd; do
  [[ -x $root/$cmd ]] || fail "README runs $cmd, which is no executable in $root"
done < <(grep -oE '^ *\./[a-z][a-z-]*' <<< "$commands" | sort -u)
while read -r target; do
  make -C "$root" -n "$target" > /dev/null 2>&1 || fail "README runs make $target, which the Makefile lacks"
done < <(grep -oE '(^ *|&& |sudo )make [a-z]+' <<< "$commands" | awk '{ print $NF }' | sort -u)

if ((fails)); then exit 1; fi
echo "README: ${#inis[@]} settings, ${#cfgs[@]} schedule and ${#shells[@]} shell blocks checked"
