#!/usr/bin/env bash
# The bash completion as an operator meets it: typed in an interactive bash
# in a terminal, with TAB. Options in full and by prefix, directories after
# --dir (never files), nothing but a number after --list; and the options it
# offers are those `zvtimer --help` shows.
source "$(dirname "$0")/lib.sh"
completion=$(cd "$(dirname "$0")/../.." && pwd)/packaging/zvtimer.bash

# The options offered for "-", called as bash calls the function.
# shellcheck disable=SC2016 # the inner shell expands them
offered=$(bash -c 'source "$1"; COMP_WORDS=(zvtimer -); COMP_CWORD=1; _zvtimer; printf "%s\n" "${COMPREPLY[@]}"' \
  bash "$completion" | grep -- '^--' | LC_ALL=C sort)
# The synopsis: the lines of --help before the first blank one.
in_help=$("$ZV" --help | sed '/^$/q' | grep -o -- '--[a-z][a-z]*' | LC_ALL=C sort -u)
check "the options offered are those of --help's synopsis" test "$offered" = "$in_help"

place=$WORK/place
mkdir -p "$place/logs" "$place/old runs"
touch "$place/ZVTIMER.CFG" "$place/lonely"
cat > "$WORK/bashrc" <<RC
PS1='$ '
bind 'set bell-style none'
PATH=$(dirname "$ZV"):\$PATH
cd "$place"
source "$completion"
RC
new_pane "env INPUTRC=/dev/null bash --noprofile --rcfile '$WORK/bashrc' -i"
wait_for_text '$ ' 5

# type KEYS...: the keys of one command line, and a Z behind them. Bash has
# answered every key once the Z is shown; it shows where a TAB left the
# cursor too (a blank behind a completed word).
type_line() {
  keys C-u C-l
  wait_until 5 test "$(screen | tr -d ' \n')" = '$'
  keys -- "$@" Z
  wait_until 5 ends_in_z
}
ends_in_z() { [[ $(last_line) == *Z ]]; }
last_line() { screen | sed '/^$/d' | tail -n 1; }

# completes TYPED LINE: one TAB behind TYPED leaves LINE (Z: the cursor).
completes() {
  type_line "$1" Tab
  check "$1<TAB> gives '$2' ($(last_line))" test "$(last_line)" = "\$ $2"
}
completes 'zvtimer --di' 'zvtimer --dir Z'
completes 'zvtimer --stat' 'zvtimer --status Z'
completes 'zvtimer --dir ol' 'zvtimer --dir old\ runs/Z'
completes 'zvtimer --dir=l' 'zvtimer --dir=logs/Z'
# a number after --list is taken as it stands, and an option may follow it,
# --json too
completes 'zvtimer --li 25' 'zvtimer --li 25 Z'
completes 'zvtimer --list --d' 'zvtimer --list --dir Z'
completes 'zvtimer --list --j' 'zvtimer --list --json Z'

# What two TABs list.
type_line 'zvtimer --dir ' Tab Tab
check "--dir <TAB><TAB> offers the directories" on_screen 'old runs/'
check "  and the other one" on_screen 'logs/'
check "  not the files" not_on_screen 'lonely'
type_line 'zvtimer --st' Tab Tab
check "--st<TAB><TAB> names both candidates" on_screen '--status'
check "  the other one" on_screen '--strict'
type_line 'zvtimer --list ' Tab Tab
check "--list <TAB><TAB> offers no file" not_on_screen 'lonely'
check "  nor a directory" not_on_screen 'logs'

finish
