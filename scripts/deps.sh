#!/usr/bin/env bash
# The Debian packages that the README's two commands need: the build and its tests, the
# sanitizer build, and the Windows helper (MinGW-w64 cross compilers, 64-bit Wine and the
# GoogleTest sources it is tested with). Never wine32: it breaks Wine on these machines.
#
#   deps.sh            installs the missing ones (the set-up command)
#   deps.sh --check    installs nothing: fails, naming the missing ones, when any is missing
#                      (the test command)
set -euo pipefail
pkgs=(g++ cmake ninja-build libgtest-dev libgmock-dev libbenchmark-dev locales
      googletest g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine64)
# The compiler cache and the linker of the Linux builds (see cmake/ZvBuildCache.cmake and the
# linker choice in CMakeLists.txt).
pkgs+=(ccache mold)
# Open CASCADE for the kernel stand-ins' geometric algorithms (libtbb-dev is needed to link it).
pkgs+=(libocct-foundation-dev libocct-modeling-data-dev libocct-modeling-algorithms-dev libtbb-dev)
# valgrind's memcheck, under which a kernel test watches OCCT for reads of memory never written.
pkgs+=(valgrind)
# OCCT's STEP reader and writer, which the import benchmark times beside our import.
pkgs+=(libocct-data-exchange-dev)
# Unpacking Debian's OCCT source for the MinGW-w64 build (scripts/occt-mingw.sh).
pkgs+=(xz-utils)
check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi
pkgs+=("$@")
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ $check -eq 1 ]; then
  echo "missing packages: ${missing[*]}" >&2
  echo "run the set-up command first: bash scripts/setup.sh" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
