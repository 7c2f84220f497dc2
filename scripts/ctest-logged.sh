#!/usr/bin/env bash
# Runs ctest in a build folder, showing its output as it comes and keeping it in a log; exits
# with ctest's status.
#   ctest-logged.sh LOG FOLDER [CTEST ARGUMENTS...]
set -uo pipefail
log=$1 folder=$2
shift 2
(cd "$folder" && ctest "$@") 2>&1 | tee "$log"
exit "${PIPESTATUS[0]}"
