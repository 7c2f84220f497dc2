#!/usr/bin/env bash
# Runs one shard of a test program (ctest sets GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX) and
# prints only what matters: when it passes, its closing counts; when it fails, the whole output of
# every failing case with the closing list; when the program dies inside a case (a sanitizer
# report, a signal, or a hang stopped after ZV_SHARD_SECONDS, default 2900, inside ctest's own
# limit), that case's name and everything printed since it started. Exits with the program's
# status.
#   run-shard.sh PROGRAM [ARGUMENTS...]
out=$(mktemp)
trap 'rm -f "$out"' EXIT
timeout --kill-after=10 "${ZV_SHARD_SECONDS:-2900}" "$@" >"$out" 2>&1
status=$?
if [ $status -eq 0 ]; then
  grep -E '^\[  (PASSED|SKIPPED) \]' "$out" | tr -d '\r'
  exit 0
fi
awk '
  { sub(/\r$/, "") }
  /^\[ RUN      \] / { inside = 1; kept = $0 "\n"; next }
  inside && /^\[       OK \] / { inside = 0; kept = ""; next }
  inside && /^\[  FAILED  \] .* \([0-9]+ ms\)$/ { inside = 0; printf "%s%s\n", kept, $0; next }
  inside && /^\[  SKIPPED \] .* \([0-9]+ ms\)$/ { inside = 0; kept = ""; next }
  inside { kept = kept $0 "\n"; next }
  /^\[==========\] [0-9]+ tests? from .* ran/ { closing = 1 }
  closing || /^\[  FAILED  \]/ { print }
  END {
    if (inside) printf "the program ended inside this case:\n%s", kept
  }
' "$out"
echo "exit status $status"
exit $status
