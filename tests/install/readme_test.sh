#!/usr/bin/env bash
# The examples of the README and the guide work as written. Every block
# marked "<!-- checked: KIND [KEY=VALUE]... -->" is taken out:
# - ZVTIMER.INI and ZVTIMER.CFG blocks: each schedule with each settings
#   block passes `zvtimer --check` without a finding and is
#   run without a terminal, ended by an abort semaphore;
# - NAME.sh blocks must parse;
# - output blocks are run and compared byte for byte: each "$ " line is run
#   in one bash, in a directory $HOME/timer that holds the settings and
#   schedule blocks shown last before it (the README's where its own file
#   has none yet), with `zvtimer` on the PATH, stdout and stderr together.
#   Their keys: TZ=ZONE (UTC unless given); date=YYYY-MM-DDTHH:MM[:SS] (the
#   clock of each command starts there); FILE=NAME (FILE in the directory is
#   tests/install/doc_fixtures/NAME); waiting=DATE (a timer started without
#   a terminal at that moment waits in the directory); pid=N (that timer's
#   process id is shown as N). A fenced block that starts with "$ " and
#   has no marker fails the test.
#   tests/install/readme_test.sh path/to/zvtimer [FILE.md...]
set -u
zv=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shift
root=$(cd "$(dirname "$0")/../.." && pwd)
fixtures=$root/tests/install/doc_fixtures
if (($#)); then docs=("$@"); else docs=("$root/README.md" "$root"/doc/*.md); fi
work=$(mktemp -d /tmp/zvreadme.XXXXXX)
trap 'rm -rf "$work"' EXIT
fails=0
fail() { echo "FAIL: $*" >&2; fails=$((fails + 1)); }
mkdir "$work/bin" "$work/home"
ln -s "$zv" "$work/bin/zvtimer"

# Writes the blocks of one file to $work/blocks/F/N.KIND, with the marker's
# keys and the settings and schedule in effect in N.KIND.meta.
# extract F FILE DEFAULT_INI DEFAULT_CFG
extract() {
  mkdir -p "$work/blocks/$1"
  awk -v dir="$work/blocks/$1" -v ini="$3" -v cfg="$4" '
    /^<!-- checked: .* -->$/ { kind = $3; keys = ""; for (i = 4; i < NF; i++) keys = keys $i "\n"; next }
    kind != "" && /^```/ && !inside {
      inside = 1; n++; file = dir "/" sprintf("%03d", n) "." kind; printf "" > file
      if (kind == "ZVTIMER.INI") ini = file
      if (kind == "ZVTIMER.CFG") cfg = file
      printf "ini=%s\ncfg=%s\n%s", ini, cfg, keys > (file ".meta"); close(file ".meta"); next
    }
    inside && /^```$/ { inside = 0; kind = ""; close(file); next }
    inside { print > file }
  ' "$2"
}

# Names the blocks of FILE that show a command's output ("$ " first) but
# carry no marker, so that none is left unchecked.
unmarked() {
  awk '
    /^<!-- checked: .* -->$/ { marked = NR + 1; next }
    /^```/ && !fenced { fenced = 1; start = NR; first = 1; next }
    /^```$/ && fenced { fenced = 0; next }
    fenced && first { first = 0; if (/^\$ / && start != marked) print FILENAME ":" start }
  ' "$1"
}

# What faketime needs here, also under the sanitizers.
fake_env=(DONT_FAKE_MONOTONIC=1 FAKETIME_FMT=%s "ASAN_OPTIONS=verify_asan_link_order=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}")

# The Unix time of DATE (YYYY-MM-DDTHH:MM[:SS]) in zone TZ.
unix_time() { TZ=$1 date -d "${2/T/ } " +%s; }

# run_output BLOCK: runs an output block and compares what it prints.
run_output() {
  local block=$1 tz=UTC date='' waiting='' shown_pid='' key value
  local dir=$work/home/timer
  rm -rf "$dir" && mkdir -p "$dir"
  while IFS='=' read -r key value; do
    case $key in
      ini) [[ -n $value ]] && cp "$value" "$dir/ZVTIMER.INI" ;;
      cfg) [[ -n $value ]] && cp "$value" "$dir/ZVTIMER.CFG" ;;
      TZ) tz=$value ;;
      date) date=$value ;;
      waiting) waiting=$value ;;
      pid) shown_pid=$value ;;
      */* | ..*) fail "${block##*/}: $key is no file name of the directory" ;;
      *.*) cp "$fixtures/$value" "$dir/$key" || fail "${block##*/}: no fixture $value" ;;
      '') ;;
      *) fail "${block##*/}: unknown key $key" ;;
    esac
  done < "$block.meta"
  local faked=(env TZ="$tz" HOME="$work/home" PATH="$work/bin:$PATH")
  local timer_pid=''
  if [[ -n $waiting ]]; then
    (cd "$dir" && env TZ="$tz" "${fake_env[@]}" \
      faketime -f "@$(unix_time "$tz" "$waiting")" "$zv" < /dev/null > /dev/null 2>&1 &)
    # Waiting: its event chosen and its wait semaphore there.
    for _ in $(seq 100); do
      [[ -e $dir/ZVWAIT.SEM ]] && "$zv" --status --dir "$dir" > /dev/null 2>&1 && break
      sleep 0.1
    done
    read -r timer_pid _ < "$dir/ZVTIMER.LCK"
  fi
  [[ -n $date ]] && faked+=("${fake_env[@]}" faketime -f "@$(unix_time "$tz" "$date")")
  # Each "$ " line is shown, then run in the same shell with the status the
  # line before left.
  local line
  while IFS= read -r line; do
    [[ $line == '$ '* ]] || continue
    # shellcheck disable=SC2016 # the script's own $? and $zv_status
    printf 'zv_status=$?\nprintf "%%s\\n" %q\n(exit "$zv_status")\n{\n%s\n} 2>&1\n' "$line" "${line#\$ }"
  done < "$block" > "$work/script"
  (cd "$dir" && timeout 60 "${faked[@]}" bash "$work/script" > "$work/actual" 2>&1)
  if [[ -n $timer_pid ]]; then
    kill -TERM "$timer_pid" 2> /dev/null
    for _ in $(seq 100); do kill -0 "$timer_pid" 2> /dev/null || break; sleep 0.1; done
    [[ -n $shown_pid ]] && sed -i "s/process $timer_pid,/process $shown_pid,/; s/\"pid\":$timer_pid,/\"pid\":$shown_pid,/" "$work/actual"
  fi
  cmp -s "$block" "$work/actual" || fail "$what: the output differs (- shown, + printed):
$(diff -u "$block" "$work/actual" | tail -n +3)"
}

readme_ini='' readme_cfg=''
shopt -s nullglob
inis=() cfgs=() shells=() outputs=0
for ((f = 0; f < ${#docs[@]}; f++)); do
  doc=${docs[f]}
  extract "$f" "$doc" "$readme_ini" "$readme_cfg"
  while read -r where; do
    fail "$where: a command's output shown without a checked marker"
  done < <(unmarked "$doc")
  file_inis=("$work/blocks/$f"/*.ZVTIMER.INI)
  file_cfgs=("$work/blocks/$f"/*.ZVTIMER.CFG)
  if ((f == 0)); then
    ((${#file_inis[@]} && ${#file_cfgs[@]})) || fail "no checked settings or schedule block in $doc"
    readme_ini=${file_inis[-1]} readme_cfg=${file_cfgs[-1]}
  fi
  inis+=("${file_inis[@]}")
  cfgs+=("${file_cfgs[@]}")
  shells+=("$work/blocks/$f"/*.sh)
  for block in "$work/blocks/$f"/*.output; do
    what="${doc##*/}, block ${block##*/}"
    run_output "$block"
    outputs=$((outputs + 1))
  done
done

for ini in "${inis[@]}"; do
  for cfg in "${cfgs[@]}"; do
    what="${ini#"$work"/blocks/} with ${cfg#"$work"/blocks/}"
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

# The commands the documents' command lines (indented by four blanks) tell
# a newcomer to run are there: the scripts at the root, and the make targets.
commands=$(cat "${docs[@]}" | grep -E '^    [^ ]' | sed 's/#.*//')
while read -r cmd; do
  [[ -x $root/$cmd ]] || fail "the documents run $cmd, which is no executable in $root"
done < <(grep -oE '^ *\./[a-z][a-z-]*' <<< "$commands" | sort -u)
while read -r target; do
  make -C "$root" -n "$target" > /dev/null 2>&1 || fail "the documents run make $target, which the Makefile lacks"
done < <(grep -oE '(^ *|&& |sudo )make [a-z]+' <<< "$commands" | awk '{ print $NF }' | sort -u)

if ((fails)); then exit 1; fi
echo "${#docs[@]} documents: ${#inis[@]} settings, ${#cfgs[@]} schedule, ${#shells[@]} shell and $outputs output blocks checked"
