#!/usr/bin/env bash
# Builds and runs every test: a normal build, an AddressSanitizer + UndefinedBehaviorSanitizer
# build, and the Windows builds (the helper, the kernel stand-ins) under Wine. Installs and builds
# nothing heavy (the set-up command does: the packages, OCCT for MinGW-w64). Compiles
# go through the compiler cache when the set-up command has made it (scripts/build-cache.sh).
# Each stage ends with a summary line labelled with its build, giving its cases and its wall
# time, and a last line sums the three up with the total time. Exits non-zero when anything
# fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --check
. scripts/build-cache.sh
jobs=$(nproc); [ "$jobs" -gt 4 ] && jobs=4
. scripts/build-options.sh
status=0
summaries=()
started=$SECONDS

duration() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }

# The cases a build's ctest run covered: a test of its own per case, except the shards (label
# "shard"), each of which ran the cases its XML report lists.
count_cases() {
  local dir=$1 log=$2 total shards in_shards=0 n
  total=$(sed -nE 's/.* failed out of ([0-9]+)$/\1/p' "$log" | tail -1)
  shards=$(cd "$dir" && ctest -N -L '^shard$' | sed -nE 's/^Total Tests: ([0-9]+)/\1/p')
  for n in $(cat "$dir"/tests/shards/*.xml "$dir"/*/tests/shards/*.xml 2>/dev/null |
             sed -nE 's/^<testsuites tests="([0-9]+)".*/\1/p'); do
    in_shards=$((in_shards + n))
  done
  echo $((total - ${shards:-0} + in_shards))
}

# The labelled summary of a stage from its ctest log, and its count for the last line.
summarise() {
  local label=$1 log=$2 seconds=$3 dir=${4:-} line cases failed
  line=$(grep -E '^[0-9]+% tests passed' "$log" 2>/dev/null | tail -1 || true)
  if [ -n "$line" ]; then
    failed=$(echo "$line" | sed -E 's/.* ([0-9]+) tests? failed out of .*/\1/')
    if [ -n "$dir" ]; then
      cases=$(count_cases "$dir" "$log")
      line="$line; $cases cases"
      summaries+=("$label $cases cases, $failed tests failed")
    else
      summaries+=("$label $line")
    fi
  else
    line="did not run to the end"
    summaries+=("$label did not run to the end")
  fi
  echo "$label: $line; $(duration "$seconds")"
}

# run_suite LABEL FOLDER CMAKE-OPTIONS...: configure, build and test one Linux build.
run_suite() {
  local label=$1 dir=$2; shift 2
  local log="$dir/ctest.log" begun=$SECONDS
  mkdir -p "$dir"
  rm -rf "$log" "$dir/tests/shards"
  if cmake -S . -B "$dir" -G Ninja "$ZV_CCACHE_OPTION" "$@" >/dev/null &&
     cmake --build "$dir" -j "$jobs"; then
    bash scripts/ctest-logged.sh "$log" "$dir" --output-on-failure --timeout 600 -j "$jobs" ||
      status=1
  else
    echo "build failed" >"$log"
    status=1
  fi
  summarise "$label" "$log" $((SECONDS - begun)) "$dir"
}

# The normal build runs each test program as four processes that share its cases out (GoogleTest
# sharding), as the sanitizer build does: a process start costs about a tenth of a second of CPU
# (the loader binding OCCT's symbols), which one process per case paid some 3,500 times, and the
# cases of a process can share the corpus imports they all compare with. Four, not one per core,
# so that on two cores the longest shard stays well under half the stage.
run_suite "normal build" build "${ZV_NORMAL_BUILD_OPTIONS[@]}"
# The sanitizer build runs each test program as one process per core, each taking its share of
# the cases: a sanitizer start for every one of thousands of cases costs more than the cases.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite "sanitizer build" build-asan "${ZV_SANITIZER_BUILD_OPTIONS[@]}"
# The Windows deliverables: the helper's 32-bit build compiled and linked, the behaviour tests
# of the helper and of the kernel stand-ins on 64-bit builds under Wine.
rm -f build-win/ctest.log
begun=$SECONDS
bash scripts/test-windows.sh || status=1
summarise "Windows builds under Wine" build-win/ctest.log $((SECONDS - begun)) build-win
reruns=$(grep -c '^rerun: ' build-win/ctest.log 2>/dev/null || true)

echo
if [ $status -eq 0 ]; then result="passed"; else result="FAILED"; fi
echo "all three stages $result: ${summaries[0]}, ${summaries[1]}, ${summaries[2]};" \
  "Wine tests run once more: ${reruns:-0}; total $(duration $((SECONDS - started)))"
exit $status
