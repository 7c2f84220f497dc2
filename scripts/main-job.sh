#!/usr/bin/env bash
# The main job on the sample: read a SAT file and report what it holds.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
"$build/tools/zvsat/zvsat" info tests/data/sat/block.sat
