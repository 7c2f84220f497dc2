#!/usr/bin/env bash
# Writes the expectation files of the Windows build anew (tests/data/windows/): for each file of
# the SAT corpus beside the checkout, what the import entry gives in the Linux build (result
# code, counts, each B-rep's faces, regions, validity, volume and area, the log with its times
# masked). The Linux corpus test compares with them, and the Windows test host under Wine too.
# Run it after a change that alters what an import gives, and review the difference (git diff).
# Usage: scripts/update-windows-expectations.sh [build folder, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [ ! -d ../shared/sat-corpus ]; then
  echo "no corpus beside the checkout (../shared/sat-corpus)" >&2
  exit 1
fi
. scripts/build-cache.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$ZV_CCACHE_OPTION" >/dev/null
jobs=$(nproc); [ "$jobs" -gt 3 ] && jobs=3
cmake --build "$build" -j "$jobs" --target test_entry
mkdir -p tests/data/windows
rm -f tests/data/windows/*.sat.txt
# The cases run in parallel shards of the corpus; each writes its own file.
pids=()
for ((i = 0; i < jobs; i++)); do
  ZV_WRITE_WINDOWS_EXPECTATIONS=1 GTEST_TOTAL_SHARDS=$jobs GTEST_SHARD_INDEX=$i \
    "$build/tests/test_entry" --gtest_filter='Corpus/CImportDataCorpusTest.ImportsWithSuccess/*' \
    --gtest_brief=1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
echo "$(ls tests/data/windows/*.sat.txt | wc -l) expectation files in tests/data/windows"
exit $status
