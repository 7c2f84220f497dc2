#!/usr/bin/env bash
# From a fresh clone: install every Debian package that the set-up and the test command need
# (the Windows toolchain and Wine included), make the compiler cache, cross-build Open CASCADE for
# the Windows builds from Debian's source package (once per machine: scripts/occt-mingw.sh), build,
# and run the main job on a sample.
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
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$ZV_CCACHE_OPTION" >/dev/null
cmake --build build -j "$jobs"
bash scripts/main-job.sh build
