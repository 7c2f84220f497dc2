#!/usr/bin/env bash
# Open CASCADE for the 64-bit Windows builds of the kernel stand-ins: Debian ships no MinGW-w64
# build of it, so this cross-builds the modeling toolkits from Debian's own source package with
# the project's MinGW-w64 toolchain (cmake/mingw-x86_64.cmake), through the compiler cache, and
# installs them into $ZV_OCCT_MINGW_DIR (scripts/build-cache.sh: outside the checkout, keyed by
# the OCCT version), where every later run and every clone on this machine finds them.
#
#   occt-mingw.sh           build it unless it is there (the set-up command; needs root for the
#                           source entry of apt and the download)
#   occt-mingw.sh --check   build nothing: exit 1 naming what is missing unless it is there
#
# The build runs in a scratch folder beside the target and is renamed into place only once
# installed and checked, so an interrupted build never leaves a folder that looks complete. Jobs:
# ZV_OCCT_JOBS (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
. scripts/build-cache.sh
dest=$ZV_OCCT_MINGW_DIR
# What the folder must hold for the Windows build: the headers, the import libraries, the DLLs and
# the CMake package files.
toolkits=(TKernel TKMath TKG2d TKG3d TKGeomBase TKBRep TKGeomAlgo TKTopAlgo TKPrim TKBO
          TKShHealing TKMesh TKBool TKFillet TKOffset)
# installed [FOLDER]: true when the folder (default $dest) holds all of it.
installed() {
  local dir=${1:-$dest} tk
  for tk in "${toolkits[@]}"; do
    [ -f "$dir/win64/gcc/bin/lib$tk.dll" ] && [ -f "$dir/win64/gcc/lib/lib$tk.dll.a" ] || return 1
  done
  [ -f "$dir/inc/Standard_Failure.hxx" ] && [ -f "$dir/cmake/OpenCASCADEConfig.cmake" ]
}
# The stamp is written last, once the build is checked, and the folder renamed into place after.
complete() { [ -f "$dest/.complete" ] && installed; }

if [ "${1:-}" = "--check" ]; then
  complete && exit 0
  echo "missing: Open CASCADE $ZV_OCCT_VERSION for MinGW-w64 in $dest" >&2
  echo "run the set-up command first: bash scripts/setup.sh" >&2
  exit 1
fi
if complete; then
  exit 0
fi

mkdir -p "$ZV_CACHE_ROOT"
# One build at a time on this machine (clones share the folder).
exec 9>"$dest.lock"
flock 9
complete && exit 0

SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
# The source package: bookworm's deb-src entry, next to the binary entries of the machine.
sources=/etc/apt/sources.list.d/zvsat-deb-src.sources
if ! apt-get source --print-uris opencascade 2>/dev/null |
     grep -q "opencascade_$ZV_OCCT_VERSION"; then
  printf '%s\n' "Types: deb-src" "URIs: http://deb.debian.org/debian" "Suites: bookworm" \
    "Components: main" "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" |
    $SUDO tee "$sources" >/dev/null
  $SUDO apt-get update -qq
fi

work=$dest.partial
rm -rf "$work"
mkdir -p "$work/download"
started=$SECONDS
# apt checks the downloaded files against the signed index of the archive.
# (Downloaded as root: the sandbox user of apt cannot reach a folder in root's home.)
(cd "$work/download" && apt-get -o APT::Sandbox::User=root source --download-only -qq opencascade)
tarball=$(ls "$work"/download/opencascade_"$ZV_OCCT_VERSION"*.orig.tar.xz)
mkdir "$work/source"
tar -xJf "$tarball" -C "$work/source"
src=$(find "$work/source" -mindepth 1 -maxdepth 1 -type d)
if [ -z "$src" ] || [ ! -f "$src/CMakeLists.txt" ]; then
  echo "no OCCT sources in $tarball" >&2
  exit 1
fi

# Compiles go through the project's compiler cache, with paths hashed relative to the scratch
# folder, so that a rebuild anywhere reuses them.
launcher=()
if [ -d "$ZV_CCACHE_DIR" ] && command -v ccache >/dev/null 2>&1; then
  cached="env;CCACHE_DIR=$ZV_CCACHE_DIR;CCACHE_BASEDIR=$work;CCACHE_NOHASHDIR=true;ccache"
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER="$cached" -DCMAKE_CXX_COMPILER_LAUNCHER="$cached")
fi
jobs=${ZV_OCCT_JOBS:-$(nproc)}
cmake -S "$src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" "${launcher[@]}" \
  -DINSTALL_DIR="$work/install" -DBUILD_LIBRARY_TYPE=Shared \
  -DBUILD_MODULE_Visualization=OFF -DBUILD_MODULE_ApplicationFramework=OFF \
  -DBUILD_MODULE_DataExchange=OFF -DBUILD_MODULE_Draw=OFF -DUSE_FREETYPE=OFF -DUSE_TK=OFF \
  -DUSE_TCL=OFF -DUSE_FREEIMAGE=OFF -DUSE_OPENGL=OFF -DUSE_GLES2=OFF -DUSE_D3D=OFF -DUSE_VTK=OFF \
  -DUSE_TBB=OFF -DUSE_RAPIDJSON=OFF -DUSE_DRACO=OFF -Wno-dev >"$work/configure.log" 2>&1 ||
  { tail -30 "$work/configure.log" >&2; exit 1; }
cmake --build "$work/build" -j "$jobs" --target install >"$work/build.log" ||
  { grep -m5 -B2 -A10 'error' "$work/build.log" >&2 || tail -30 "$work/build.log" >&2; exit 1; }

# Only the installed tree is kept; the stamp names what it was built from.
if ! installed "$work/install"; then
  echo "the OCCT build did not install every toolkit (see $work/build.log)" >&2
  exit 1
fi
{ echo "Open CASCADE $ZV_OCCT_VERSION, $(basename "$work"/download/*.dsc), MinGW-w64 x86_64"
  echo "built in $((SECONDS - started)) s with $jobs jobs"; } >"$work/install/.complete"
rm -rf "$dest"
mv "$work/install" "$dest"
rm -rf "$work"
echo "Open CASCADE $ZV_OCCT_VERSION for MinGW-w64 in $dest ($(du -sh "$dest" | cut -f1))"
