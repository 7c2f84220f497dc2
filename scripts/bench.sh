#!/bin/sh
# Builds a benchmark program (build-bench/, optimised with debug information) and runs it on one
# core. The first argument names the program, zv_bench_NAME (default sat: the SAT reader and
# writer); the other arguments go to it, e.g.
#   bash scripts/bench.sh --benchmark_filter=synthetic
#   bash scripts/bench.sh commands          # the cost of the driver's time limit on OCCT's checks
#   ZV_BENCH_SYNTHETIC_MB=100   zv_bench_sat's synthetic file's size (made once in build-bench/)
#   ZV_BENCH_CORE=N             the core to run on (default 0)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${ZV_BENCH_BUILD:-$ROOT/build-bench}
CORE=${ZV_BENCH_CORE:-0}
PROGRAM=sat
case ${1:-} in
  '' | -*) ;;
  *) PROGRAM=$1; shift ;;
esac
. "$ROOT/scripts/build-cache.sh"
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S "$ROOT/bench" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "$ZV_CCACHE_OPTION" >/dev/null
fi
cmake --build "$BUILD" --target "zv_bench_$PROGRAM" -j3 >/dev/null
cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')
echo "machine: $(nproc) cores ($cpu); running zv_bench_$PROGRAM on core $CORE"
exec taskset -c "$CORE" "$BUILD/zv_bench_$PROGRAM" --benchmark_min_time=2 \
  --benchmark_counters_tabular=true "$@"
