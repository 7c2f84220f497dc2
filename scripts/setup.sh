#!/usr/bin/env bash
# From a fresh clone: install what is missing, build, and run the main job on a sample.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
bash scripts/main-job.sh build
