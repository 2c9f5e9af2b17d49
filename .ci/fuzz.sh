#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time on
# a copy of its seed corpus (the repository stays clean). A crash, a
# sanitizer report, a hang, a leak or running out of memory fails the run.
#
#   FUZZ_SECONDS  time per target (default 60)
#   FUZZ_TARGETS  the targets to run (default: all that were built)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-60}
build="$PWD/build-fuzz"

cmake --preset fuzz -B "$build" -G Ninja -DZV_WERROR=ON >/dev/null
cmake --build "$build" -j2

if [ -n "${FUZZ_TARGETS:-}" ]; then
  read -r -a targets <<<"$FUZZ_TARGETS"
else
  targets=()
  for f in "$build"/*_fuzz; do [ -x "$f" ] && targets+=("$(basename "$f")"); done
fi
if ((${#targets[@]} == 0)); then
  echo "fuzz: no targets built" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/zvfuzz-ci.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$build/artifacts"

# Leaks count as faults; any sanitizer report ends the run at once.
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=1:allocator_may_return_null=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

failed=()
for t in "${targets[@]}"; do
  corpus="$work/$t"
  mkdir -p "$corpus"
  if [ -d "fuzz/corpus/$t" ]; then
    cp -R "fuzz/corpus/$t/." "$corpus/"
  else
    echo "fuzz: warning: no seed corpus for $t" >&2
  fi
  log="$build/artifacts/$t.log"
  printf 'fuzz: %s for %ss ... ' "$t" "$seconds"
  status=0
  # The targets work in scratch directories of their own under TMPDIR.
  TMPDIR="$work" "$build/$t" "$corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -detect_leaks=1 -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" >"$log" 2>&1 ||
    status=$?
  # A report that did not end the process still counts.
  if ((status == 0)) && grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:' "$log"; then
    status=1
  fi
  if ((status != 0)); then
    echo "FAILED (exit $status)"
    grep -E 'ERROR:|runtime error:|invariant broken|SUMMARY:|Test unit written' -A2 "$log" | head -40 || true
    tail -30 "$log"
    failed+=("$t")
  else
    grep -E '^stat::number_of_executed_units' "$log" | awk '{printf "ok (%s runs)\n", $2}' || echo ok
  fi
done

if ((${#failed[@]})); then
  echo "fuzz: failed: ${failed[*]} (logs and inputs in $build/artifacts/)" >&2
  exit 1
fi
echo "fuzz: all ${#targets[@]} targets passed"
