# Sourced by the scripts that build (POSIX sh). The caches that outlive a checkout live in one
# folder outside it, shared by every clone on this machine:
#   ZV_CACHE_ROOT        the folder (default ~/.cache/zvsat)
#   $ZV_CACHE_ROOT/ccache   the compiler cache; the set-up command makes and sizes it
# ZV_CCACHE_OPTION is the CMake option that hands the compiler cache to a build: the folder when
# it exists and ccache is installed, else empty, so that a build without it still works.
ZV_CACHE_ROOT=${ZV_CACHE_ROOT:-${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/zvsat}
ZV_CCACHE_DIR=$ZV_CACHE_ROOT/ccache
ZV_CCACHE_SIZE=6G
if [ -d "$ZV_CCACHE_DIR" ] && command -v ccache >/dev/null 2>&1; then
  ZV_CCACHE_OPTION="-DZV_CCACHE_DIR=$ZV_CCACHE_DIR"
else
  ZV_CCACHE_OPTION="-DZV_CCACHE_DIR="
fi
#   $ZV_CACHE_ROOT/occt-VERSION-mingw64   Open CASCADE cross-built for 64-bit Windows from
#                           Debian's source package (scripts/occt-mingw.sh; the set-up command
#                           builds it, the Windows tests link it)
ZV_OCCT_VERSION=7.6.3
ZV_OCCT_MINGW_DIR=$ZV_CACHE_ROOT/occt-$ZV_OCCT_VERSION-mingw64
