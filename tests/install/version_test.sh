#!/usr/bin/env bash
# One version everywhere: the project version CMake gives the program and
# the package, the manual page's footer (its .TH line), the latest entry of
# packaging/changelog, and what the built program answers to --version.
#   tests/install/version_test.sh path/to/zvtimer
set -u
zv=$1
src=$(cd "$(dirname "$0")/../.." && pwd)
fails=0
fail() { echo "FAIL: $*" >&2; fails=$((fails + 1)); }

# versions SOURCE_DIR: "what: version" for each place that names one.
versions() {
  echo "CMakeLists.txt project: $(sed -n 's/^project(zvtimer VERSION \([^ )]*\).*/\1/p' "$1/CMakeLists.txt")"
  echo "zvtimer.1 .TH footer: $(sed -n 's/^\.TH .*"zvtimer \([^"]*\)".*/\1/p' "$1/zvtimer.1")"
  echo "packaging/changelog: $(sed -n '1s/^zvtimer (\([^)]*\)).*/\1/p' "$1/packaging/changelog")"
}

# same_version SOURCE_DIR [PROGRAM]: every version found, none empty, all
# alike.
same_version() {
  local list
  list=$(versions "$1")
  [[ -n ${2:-} ]] && list+=$'\n'"zvtimer --version: $("$2" --version | sed -n 's/^zvtimer //p')"
  awk -F': ' '$2 == "" { empty = 1 } { seen[$2] = 1 } END { for (v in seen) n++; exit empty || n != 1 }' \
    <<< "$list" && return 0
  echo "$list"
  return 1
}

if list=$(same_version "$src" "$zv"); then
  echo "one version: $(versions "$src" | sed -n '1s/.*: //p')"
else
  fail "the versions differ:
$list"
fi

# The comparison itself: a changelog entry for another version, or a
# manual page whose footer names none, must be told.
work=$(mktemp -d /tmp/zvversion.XXXXXX)
trap 'rm -rf "$work"' EXIT
for broken in changelog footer; do
  mkdir -p "$work/$broken/packaging"
  cp "$src/CMakeLists.txt" "$src/zvtimer.1" "$work/$broken/"
  cp "$src/packaging/changelog" "$work/$broken/packaging/"
done
sed -i '1s/(\([^)]*\))/(\1.1)/' "$work/changelog/packaging/changelog"
sed -i '1s/"zvtimer [^"]*"/"zvtimer"/' "$work/footer/zvtimer.1"
same_version "$work/changelog" > /dev/null && fail "a changelog of another version was not told"
same_version "$work/footer" > /dev/null && fail "a footer without a version was not told"

if ((fails)); then exit 1; fi
echo "version: the project, the manual page, the changelog and the program agree"
