#!/bin/sh
# Builds the SAT benchmarks (build-bench/, optimised with debug information) and runs them on
# one core. Extra arguments go to the benchmark program, e.g. --benchmark_filter=synthetic.
#   ZV_BENCH_SYNTHETIC_MB=100   size of the synthetic file (made once in build-bench/)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${ZV_BENCH_BUILD:-$ROOT/build-bench}
. "$ROOT/scripts/build-cache.sh"
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S "$ROOT/bench" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$ZV_CCACHE_OPTION" \
    >/dev/null
fi
cmake --build "$BUILD" --target zv_bench_sat -j3 >/dev/null
cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')
echo "machine: $(nproc) cores ($cpu); running on core 0"
exec taskset -c 0 "$BUILD/zv_bench_sat" --benchmark_min_time=2 --benchmark_counters_tabular=true \
  "$@"
