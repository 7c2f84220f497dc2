#!/bin/sh
# Runs a Windows test program under Wine (the tests' emulator), with its output kept in a file
# and shown when the program has ended.
#
# Wine starts some of its own processes on demand (the desktop process, the RPC service), and
# they inherit the output of the program that needed them. When that output is ctest's pipe,
# ctest waits for them to quit, which on a loaded machine can be long after the test has
# passed, until the test's time is up. With a file, they keep only the file.
out=$(mktemp "${TMPDIR:-/tmp}/pondrel-test.XXXXXX") || exit 1
wine "$@" >"$out" 2>&1 </dev/null
status=$?
cat "$out"
rm -f "$out"
exit $status
