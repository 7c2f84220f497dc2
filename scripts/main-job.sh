#!/usr/bin/env bash
# The main job on the sample: import a real SAT file of curved solids through the library's
# import entry (zvsat import) and print its solids, whether they are valid and their volumes.
# The import writes its log into the current folder: the job runs in the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$(cd "${1:-build}" && pwd)
cd "$build"
"$build/tools/zvsat/zvsat" import "$root/tests/data/entry/svalinn__DAGMC__geom.sat"
