#!/usr/bin/env bash
# From a fresh clone: install every Debian package that the set-up and the test command need
# (the Windows toolchain and Wine included), build, and run the main job on a sample.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc); [ "$jobs" -gt 4 ] && jobs=4
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
bash scripts/main-job.sh build
