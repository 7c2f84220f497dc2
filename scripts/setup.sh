#!/usr/bin/env bash
# From a fresh clone: install every Debian package that the set-up and the test command need
# (the Windows toolchain and Wine included), make the compiler cache, cross-build Open CASCADE for
# the Windows builds from Debian's source package (once per machine: scripts/occt-mingw.sh), build
# the test command's normal, sanitizer and Windows builds (filling the compiler cache for all
# three), and run the main job on a sample.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# The compiler cache outside the checkout (one folder, whatever the clone; see build-cache.sh).
. scripts/build-cache.sh
mkdir -p "$ZV_CCACHE_DIR"
CCACHE_DIR="$ZV_CCACHE_DIR" ccache --max-size="$ZV_CCACHE_SIZE" >/dev/null
. scripts/build-cache.sh
# OCCT for MinGW-w64, outside the checkout: nothing to do when an earlier run made it.
bash scripts/occt-mingw.sh
jobs=$(nproc); [ "$jobs" -gt 4 ] && jobs=4
. scripts/build-options.sh
cmake -S . -B build -G Ninja "$ZV_CCACHE_OPTION" "${ZV_NORMAL_BUILD_OPTIONS[@]}" >/dev/null
cmake --build build -j "$jobs"
# The sanitizer build too, in the folder and with the options of the test command, whose first
# run on this machine then finds every compile of both Linux builds in the cache.
cmake -S . -B build-asan -G Ninja "$ZV_CCACHE_OPTION" "${ZV_SANITIZER_BUILD_OPTIONS[@]}" >/dev/null
cmake --build build-asan -j "$jobs"
# And the Windows builds, with the Wine prefix that their tests copy.
bash scripts/test-windows.sh --build-only
bash scripts/main-job.sh build
