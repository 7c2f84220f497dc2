#!/usr/bin/env bash
# Builds and runs every test: a normal build, an AddressSanitizer + UndefinedBehaviorSanitizer
# build, and the Windows helper under Wine. Installs nothing (the set-up command does). Each
# stage ends with a summary line labelled with its build, and a last line sums the three up.
# Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --check
jobs=$(nproc); [ "$jobs" -gt 4 ] && jobs=4
status=0
summaries=()

# The labelled summary of a stage from its ctest log, and its count for the last line.
summarise() {
  local label=$1 log=$2 line failed total
  line=$(grep -E '^[0-9]+% tests passed' "$log" 2>/dev/null | tail -1 || true)
  if [ -n "$line" ]; then
    failed=$(echo "$line" | sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+)/\1/')
    total=$(echo "$line" | sed -E 's/.* failed out of ([0-9]+)/\1/')
    summaries+=("$label $((total - failed))/$total passed")
  else
    line="did not run to the end"
    summaries+=("$label did not run to the end")
  fi
  echo "$label: $line"
}

run_suite() {
  local label=$1 dir=$2; shift 2
  local log="$dir/ctest.log"
  mkdir -p "$dir"
  rm -f "$log"
  if cmake -S . -B "$dir" -G Ninja "$@" >/dev/null && cmake --build "$dir" -j "$jobs"; then
    bash scripts/ctest-logged.sh "$log" "$dir" --output-on-failure --timeout 600 -j "$jobs" ||
      status=1
  else
    echo "build failed" >"$log"
    status=1
  fi
  summarise "$label" "$log"
}

run_suite "normal build" build -DCMAKE_BUILD_TYPE=RelWithDebInfo
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite "sanitizer build" build-asan -DCMAKE_BUILD_TYPE=Debug -DZV_SANITIZE=ON
# The Windows helper: 32-bit build compiled and linked, behaviour tests on the 64-bit build
# under Wine.
rm -f build-win/ctest.log
bash scripts/test-windows.sh || status=1
summarise "Windows helper under Wine" build-win/ctest.log
reruns=$(grep -c '^rerun: ' build-win/ctest.log 2>/dev/null || true)

echo
if [ $status -eq 0 ]; then result="passed"; else result="FAILED"; fi
echo "all three stages $result: ${summaries[0]}, ${summaries[1]}, ${summaries[2]};" \
  "Wine tests run once more: ${reruns:-0}"
exit $status
