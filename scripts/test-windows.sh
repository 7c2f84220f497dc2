#!/usr/bin/env bash
# Cross-builds the Windows helper Pondrel_x32 (32-bit: compile and link only;
# 64-bit: with the stand-in SDK library, the test launcher and the tests) and
# runs the tests under 64-bit Wine, headless, in a scratch Wine prefix.
# Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build="$root/build-win"

# The packages are installed by the set-up command (never wine32: it breaks Wine here).
bash scripts/deps.sh --check
. scripts/build-cache.sh

jobs=$(nproc); [ "$jobs" -gt 3 ] && jobs=3

# Scratch Wine prefix, headless (the null graphics driver is read by a new
# server only, hence the wait after setting it).
export WINEPREFIX="$build/wine-prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
mkdir -p "$build"
if [ ! -f "$WINEPREFIX/.pondrel-ready" ]; then
  rm -rf "$WINEPREFIX"
  wine wineboot --init </dev/null >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/.pondrel-ready"
fi

status=0
# 32-bit helper: compiled and linked only.
cmake -S helper -B "$build/x86" -G Ninja -DCMAKE_BUILD_TYPE=Release "$ZV_CCACHE_OPTION" \
  -DCMAKE_TOOLCHAIN_FILE="$root/helper/cmake/mingw-i686.cmake" -DPONDREL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build/x86" -j "$jobs"
# 64-bit build of everything, with the tests.
cmake -S helper -B "$build/x64" -G Ninja -DCMAKE_BUILD_TYPE=Release "$ZV_CCACHE_OPTION" \
  -DCMAKE_TOOLCHAIN_FILE="$root/helper/cmake/mingw-x86_64.cmake" \
  -DPONDREL_X86_EXE="$build/x86/bin/Pondrel_x32.exe" >/dev/null
cmake --build "$build/x64" -j "$jobs"

# One persistent server for the whole run, warmed up; stopped on every exit.
cleanup() { wineserver -k >/dev/null 2>&1 || true; }
trap cleanup EXIT
wineserver -p </dev/null >/dev/null 2>&1
wine wineboot </dev/null >/dev/null 2>&1 || true
# Wine now and then fails a test by chance on a loaded machine: a failed test runs once more,
# and every test that needed it is named on a line of its own.
log="$build/ctest.log"
bash scripts/ctest-logged.sh "$log.run" "$build/x64" --output-on-failure --timeout 120 \
  -j "$jobs" --repeat until-pass:2 </dev/null || status=1
# A test that failed and then passed: its failure line, and no entry in the final list.
failed_last=$(sed -n '/The following tests FAILED:/,$p' "$log.run" | sed -n 's/^[[:space:]]*[0-9]* - \([^ ]*\).*/\1/p')
for name in $(sed -n 's/.*Test *#[0-9]*: \([^ ]*\) .*\*\*\*.*/\1/p' "$log.run" | sort -u); do
  if ! printf '%s\n' $failed_last | grep -qx "$name"; then
    echo "rerun: $name failed once and passed when run again"
  fi
done | tee -a "$log.run"
mv "$log.run" "$log"
exit $status
