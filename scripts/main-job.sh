#!/usr/bin/env bash
# The main job on a sample. Until the SAT reader lands this is a short run of the foundation.
set -euo pipefail
build=${1:-build}
"$build/tests/test_foundation" --gtest_brief=1
