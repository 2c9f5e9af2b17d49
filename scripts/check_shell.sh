#!/usr/bin/env bash
# Every shell script of the repository passes shellcheck (settings in
# .shellcheckrc). A script is a tracked file named *.sh or *.bash, or one
# whose first line starts a POSIX shell or bash, so that none is left out
# for want of an extension (run-tests, scripts/setup-deps, .ci/run).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts=()
while IFS= read -r -d '' f; do
  [ -f "$f" ] || continue  # deleted but not yet committed
  case $f in
    *.sh | *.bash) scripts+=("$f") ;;
    *)
      first=$(head -c 128 -- "$f" | head -n 1 | tr -d '\0')
      if [[ $first =~ ^\#!.*[/\ ](ba|da|k)?sh([\ ]|$) ]]; then scripts+=("$f"); fi
      ;;
  esac
done < <(git ls-files -z)

if [ ${#scripts[@]} -eq 0 ]; then
  echo "check_shell: no shell script found (not in a git checkout?)" >&2
  exit 1
fi
shellcheck -- "${scripts[@]}"
echo "check_shell: ${#scripts[@]} shell scripts pass shellcheck"
