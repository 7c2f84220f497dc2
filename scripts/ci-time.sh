#!/usr/bin/env bash
# Times `.ci/run` as CI runs it: on a clean clone of the committed HEAD, on two cores
# (taskset -c 0,1). Twice: cold, with an empty compiler cache, then warm, on a second clean clone
# in another folder with the cache the first run filled. The clones sit beside this checkout, so
# that the real SAT files at ../shared/sat-corpus are found as in CI. Both runs use a scratch
# cache folder of their own: the machine's cache is neither used nor touched. OCCT for MinGW-w64
# is part of the set-up, as the installed packages are: both runs use the machine's build of it
# (a link in their cache folder). Prints both times; exits non-zero when either run fails.
#   scripts/ci-time.sh [CORES]     CORES for taskset (default 0,1)
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cores=${1:-0,1}
# The clones must sit directly beside the checkout (../shared/sat-corpus), readable by every
# user (a driver test runs the driver as another user).
work=$(mktemp -d "$(dirname "$top")/ci-time.XXXXXX")
chmod 755 "$work"
trap 'rm -rf "$work" "$work"-cold "$work"-warm' EXIT
machine_occt=$(. "$top/scripts/build-cache.sh" && echo "$ZV_OCCT_MINGW_DIR")
bash "$top/scripts/occt-mingw.sh" --check || exit 1
export ZV_CACHE_ROOT="$work/cache"
mkdir -p "$ZV_CACHE_ROOT/ccache"
ln -s "$machine_occt" "$ZV_CACHE_ROOT/$(basename "$machine_occt")"
CCACHE_DIR="$ZV_CACHE_ROOT/ccache" ccache --max-size=6G >/dev/null

# run NAME: clone into $work-NAME, run .ci/run there on the chosen cores; prints its time.
run() {
  local name=$1 begun
  git clone -q "$top" "$work-$name" || return 1
  begun=$(date +%s)
  (cd "$work-$name" && taskset -c "$cores" .ci/run) >"$work/$name.log" 2>&1
  local rc=$?
  local seconds=$(($(date +%s) - begun))
  printf '%s: %dm%02ds (exit %d); its stages:\n' "$name" $((seconds / 60)) $((seconds % 60)) $rc
  grep -E '^(normal build|sanitizer build|Windows builds under Wine|all three stages)' \
    "$work/$name.log" | sed 's/^/  /'
  [ $rc -eq 0 ] || { echo "--- end of the $name log:"; tail -40 "$work/$name.log"; }
  return $rc
}

echo "timing .ci/run of $(git -C "$top" rev-parse --short HEAD) on cores $cores"
status=0
run cold || status=1
run warm || status=1
exit $status
