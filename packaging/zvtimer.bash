# shellcheck shell=bash
# Bash completion for zvtimer, installed as
# share/bash-completion/completions/zvtimer: the options, directories after
# --dir, and nothing but a number after --list. It needs nothing of the
# bash-completion package, so that it also works sourced on its own.

_zvtimer() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()

  # bash splits "--dir=DIR" at the "=": the option is the word before it.
  if [[ $prev == = ]] && ((COMP_CWORD > 1)); then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  fi

  # The option a word names: in full, or by a unique prefix as zvtimer
  # takes it.
  case $prev in
    --d | --di | --dir)
      compopt -o filenames 2> /dev/null
      mapfile -t COMPREPLY < <(compgen -d -- "$cur")
      return 0
      ;;
    --l | --li | --lis | --list)
      # A count of events: a number written in full is taken as it stands.
      # An option may follow instead (the count is optional).
      if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "--dir --json" -- "$cur")
      elif [[ -n $cur && $cur != *[!0-9]* ]]; then
        COMPREPLY=("$cur")
      fi
      return 0
      ;;
  esac

  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "--check --dir --help --json --list --reload --status --strict --version -h -V" -- "$cur")
  fi
  return 0
}
complete -F _zvtimer zvtimer
