#!/usr/bin/env bash
# The main job on the sample: import a real SAT file of curved solids through the library's
# import entry (zvsat import) and print its solids, whether they are valid and their volumes;
# then export those solids back to SAT through the library's export entry and read the written
# file again, comparing it body for body with what was imported (zvsat export --check).
# The import writes its log into the current folder: the job runs in the build folder, and the
# exported file lands there too (main-job-export.sat).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$(cd "${1:-build}" && pwd)
cd "$build"
sample="$root/tests/data/entry/svalinn__DAGMC__geom.sat"
"$build/tools/zvsat/zvsat" import "$sample"
echo
"$build/tools/zvsat/zvsat" export "$sample" "$build/main-job-export.sat" --check
