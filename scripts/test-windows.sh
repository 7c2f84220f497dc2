#!/usr/bin/env bash
# Cross-builds the Windows deliverables with MinGW-w64 and runs their tests under 64-bit Wine,
# headless, in a scratch Wine prefix (build-win/wine-prefix):
#   build-win/x86      the helper Pondrel_x32, 32-bit: compiled and linked only
#   build-win/x64      the helper, 64-bit, with the stand-in SDK library, the test launcher and
#                      its tests
#   build-win/main     the main project (cmake/mingw-x86_64.cmake): the translation library and
#                      both kernel stand-ins as DLLs on Open CASCADE (the MinGW-w64 build that the
#                      set-up command makes, scripts/occt-mingw.sh), the plug-in module Fenn_Object
#                      with its stand-ins and test host (the import and export road through the
#                      Fenn_Tools descriptors, every corpus file against tests/data/windows/),
#                      and the library's and the kernel's test programs, the entry points' too
#                      (all but those that run the Linux-only driver, the reference goal's
#                      corpus program and the entry points' corpus cases)
# One ctest run in build-win covers both 64-bit builds. Installs and builds nothing heavy: without
# the packages or the OCCT build it names what is missing and stops. Exits non-zero when anything
# fails. With --build-only it makes the builds (and the Wine prefix) and runs no test: the set-up
# command's way to fill the compiler cache with the Windows compiles.
set -euo pipefail
build_only=0
[ "${1:-}" = "--build-only" ] && build_only=1
cd "$(dirname "$0")/.."
root=$(pwd)
build="$root/build-win"

# The packages and OCCT are installed by the set-up command (never wine32: it breaks Wine here).
bash scripts/deps.sh --check
bash scripts/occt-mingw.sh --check
. scripts/build-cache.sh

jobs=$(nproc); [ "$jobs" -gt 3 ] && jobs=3

# Scratch Wine prefix, headless (the null graphics driver is read by a new
# server only, hence the wait after setting it).
export WINEPREFIX="$build/wine-prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
mkdir -p "$build"
# A fresh prefix takes half a minute to make: the first run on a machine keeps a copy of it in
# the cache folder (per Wine version), which later clean clones copy in under a second. A change
# to the steps that make it needs a new name for the copy (the 1 in it).
wine_version=$(wine --version 2>/dev/null | head -n 1 | tr -c 'A-Za-z0-9.+~\n-' _)
wine_template="$ZV_CACHE_ROOT/wine-prefix-1-$WINEARCH-$wine_version"
if [ ! -f "$WINEPREFIX/.pondrel-ready" ]; then
  rm -rf "$WINEPREFIX"
  if [ -f "$wine_template/.pondrel-ready" ]; then
    cp -a "$wine_template" "$WINEPREFIX"
  else
    wine wineboot --init </dev/null >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.pondrel-ready"
    # Copied beside the template's place and renamed, so that a run beside this one never sees
    # half a copy; a copy that another run made first stays.
    if mkdir -p "$ZV_CACHE_ROOT" 2>/dev/null &&
       copy=$(mktemp -d "$wine_template.XXXXXX" 2>/dev/null); then
      if ! cp -a "$WINEPREFIX/." "$copy/" || ! mv -T "$copy" "$wine_template" 2>/dev/null; then
        rm -rf "$copy"
      fi
    fi
  fi
fi

status=0
# A build folder first configured with another toolchain file (one since moved) cannot take the
# new one: it starts afresh.
# The main project was built in build-win/kernel before the library joined it.
rm -rf "$build/kernel"
for pair in x86:mingw-i686 x64:mingw-x86_64 main:mingw-x86_64; do
  folder="$build/${pair%%:*}"
  if [ -f "$folder/CMakeCache.txt" ] &&
     ! cat "$folder"/CMakeFiles/*/CMakeSystem.cmake 2>/dev/null |
       grep -qF "$root/cmake/${pair#*:}.cmake"; then
    rm -rf "$folder"
  fi
done
# 32-bit helper: compiled and linked only.
cmake -S helper -B "$build/x86" -G Ninja -DCMAKE_BUILD_TYPE=Release "$ZV_CCACHE_OPTION" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DPONDREL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build/x86" -j "$jobs"
# 64-bit build of everything, with the tests.
cmake -S helper -B "$build/x64" -G Ninja -DCMAKE_BUILD_TYPE=Release "$ZV_CCACHE_OPTION" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" \
  -DPONDREL_X86_EXE="$build/x86/bin/Pondrel_x32.exe" >/dev/null
cmake --build "$build/x64" -j "$jobs"
# The main project and its tests. The test programs run in shards of their cases, as the
# sanitizer build's do, since every start of a program under Wine costs a fraction of a second.
cmake -S . -B "$build/main" -G Ninja -DCMAKE_BUILD_TYPE=Release "$ZV_CCACHE_OPTION" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" -DKERNEL_WITH_OCCT=ON \
  -DOpenCASCADE_DIR="$ZV_OCCT_MINGW_DIR/cmake" -DZV_TEST_SHARDS="$jobs" >/dev/null
cmake --build "$build/main" -j "$jobs"
[ $build_only -eq 1 ] && exit 0
rm -rf "$build/main/tests/shards"
printf '%s\n' "# Both 64-bit Windows builds, for one ctest run (scripts/test-windows.sh)." \
  'subdirs("x64")' 'subdirs("main")' >"$build/CTestTestfile.cmake"

# One persistent server for the whole run, warmed up; stopped on every exit.
cleanup() { wineserver -k >/dev/null 2>&1 || true; }
trap cleanup EXIT
wineserver -p </dev/null >/dev/null 2>&1
wine wineboot </dev/null >/dev/null 2>&1 || true
# Wine now and then fails a test by chance on a loaded machine: a failed test runs once more,
# and every test that needed it is named on a line of its own.
log="$build/ctest.log"
bash scripts/ctest-logged.sh "$log.run" "$build" --output-on-failure --timeout 120 \
  -j "$jobs" --repeat until-pass:2 </dev/null || status=1
# A test that failed and then passed: its failure line, and no entry in the final list.
failed_last=$(sed -n '/The following tests FAILED:/,$p' "$log.run" | sed -n 's/^[[:space:]]*[0-9]* - \([^ ]*\).*/\1/p')
# (A skipped case, "***Skipped", neither failed nor ran again.)
for name in $(grep -v '\*\*\*Skipped' "$log.run" |
              sed -n 's/.*Test *#[0-9]*: \([^ ]*\) .*\*\*\*.*/\1/p' | sort -u); do
  if ! printf '%s\n' $failed_last | grep -qx "$name"; then
    echo "rerun: $name failed once and passed when run again"
  fi
done | tee -a "$log.run"
mv "$log.run" "$log"
exit $status
