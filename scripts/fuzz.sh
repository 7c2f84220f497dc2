#!/bin/sh
# Fuzzing of the SAT reader and writer with libFuzzer (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer), in its own build folder build-fuzz/.
#
#   scripts/fuzz.sh build                 build build-fuzz/zv_sat_fuzz
#   scripts/fuzz.sh run [SECONDS] [JOBS]  build, then fuzz (default 600 s, 2 processes); the
#                                         working corpus grows in build-fuzz/corpus, faults
#                                         land in build-fuzz/artifacts
#   scripts/fuzz.sh minimize FILE         shrinks a crashing input to build-fuzz/minimized-*
#   scripts/fuzz.sh replay FILE...        reruns inputs once (also done by test_fuzz-regressions)
#
# Seeds: the real files in ../shared/sat-corpus (when present), the SAT fixtures in
# tests/data/sat (with its records/ and eras/ folders: libFuzzer reads seed folders
# recursively) and the saved fault inputs in tests/data/fuzz.
#
# ZV_FUZZ_TARGET=gexa runs the same commands on the Gexa object reader (zv_gexa_fuzz), seeded
# with the record fixtures in tests/data/gexa; its working corpus grows in build-fuzz/corpus-gexa.
#
# ZV_FUZZ_TARGET=satgexa runs them on the SAT processor (zv_satgexa_fuzz: SAT text through the
# main SAT read form), seeded with tests/data/satgexa, its saved inputs in tests/data/fuzz-satgexa
# and the corpus files under 8 KB; its working corpus grows in build-fuzz/corpus-satgexa.
#
# ZV_FUZZ_TARGET=import runs them on the host's import entry (zv_import_fuzz: each input written
# to a scratch file and read through CImportData::ImportFile), with a 20 s timeout per input,
# seeded with the corpus files under 64 KB, the SAT fixtures of tests/data (entry, sat, satgexa)
# and its saved inputs in tests/data/fuzz-import; its working corpus grows in
# build-fuzz/corpus-import.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${ZV_FUZZ_BUILD:-$ROOT/build-fuzz}
TARGET=${ZV_FUZZ_TARGET:-sat}
FUZZER=$BUILD/zv_${TARGET}_fuzz
CORPUS_SEEDS=$ROOT/../shared/sat-corpus
MAX_LEN=${ZV_FUZZ_MAX_LEN:-65536}
TIMEOUT=10
[ "$TARGET" = import ] && TIMEOUT=20
OPTIONS="-max_len=$MAX_LEN -timeout=$TIMEOUT -rss_limit_mb=2048 -malloc_limit_mb=1024"
DICT=$ROOT/fuzz/$TARGET.dict
# The import reads SAT text: the SAT reader's words.
[ "$TARGET" = import ] && DICT=$ROOT/fuzz/sat.dict
# The SAT processor reads SAT text: its own words come on top of the SAT reader's.
if [ "$TARGET" = satgexa ]; then
  mkdir -p "$BUILD" && cat "$ROOT/fuzz/sat.dict" "$DICT" >"$BUILD/satgexa-all.dict"
  DICT=$BUILD/satgexa-all.dict
fi
OPTIONS="$OPTIONS -dict=$DICT"

. "$ROOT/scripts/build-cache.sh"

build() {
  if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S "$ROOT/fuzz" -B "$BUILD" -G Ninja -DCMAKE_C_COMPILER=clang \
      -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo "$ZV_CCACHE_OPTION" >/dev/null
  fi
  cmake --build "$BUILD" --target "zv_${TARGET}_fuzz" -j3
}

cmd=${1:-run}
case $cmd in
  build)
    build
    ;;
  run)
    seconds=${2:-600}
    jobs=${3:-2}
    build
    corpus=$BUILD/corpus
    [ "$TARGET" = gexa ] && corpus=$BUILD/corpus-gexa
    [ "$TARGET" = satgexa ] && corpus=$BUILD/corpus-satgexa
    mkdir -p "$corpus" "$BUILD/artifacts"
    # Saved fault inputs seed too, but not those whose fault is still open (pending/), which
    # would end every job at once.
    rm -rf "$BUILD/seeds-fuzz" && mkdir -p "$BUILD/seeds-fuzz"
    find "$ROOT/tests/data/fuzz" -maxdepth 1 -type f -name '*.sat' \
      -exec cp {} "$BUILD/seeds-fuzz/" \;
    seeds="$ROOT/tests/data/sat $BUILD/seeds-fuzz"
    [ -d "$CORPUS_SEEDS" ] && seeds="$seeds $CORPUS_SEEDS"
    [ "$TARGET" = gexa ] && seeds="$ROOT/tests/data/gexa"
    if [ "$TARGET" = satgexa ]; then
      # The processor's fixtures, the saved inputs and the corpus files under 8 KB.
      rm -rf "$BUILD/seeds-satgexa" && mkdir -p "$BUILD/seeds-satgexa"
      find "$ROOT/tests/data/fuzz-satgexa" -maxdepth 1 -type f -name '*.sat' \
        -exec cp {} "$BUILD/seeds-satgexa/" \;
      [ -d "$CORPUS_SEEDS" ] && find "$CORPUS_SEEDS" -maxdepth 1 -name '*.sat' -size -8k \
        -exec cp {} "$BUILD/seeds-satgexa/" \;
      seeds="$ROOT/tests/data/satgexa $BUILD/seeds-satgexa"
    fi
    if [ "$TARGET" = import ]; then
      corpus=$BUILD/corpus-import
      mkdir -p "$corpus"
      rm -rf "$BUILD/seeds-import" && mkdir -p "$BUILD/seeds-import"
      [ -d "$ROOT/tests/data/fuzz-import" ] && find "$ROOT/tests/data/fuzz-import" -maxdepth 1 \
        -type f -name '*.sat' -exec cp {} "$BUILD/seeds-import/" \;
      [ -d "$CORPUS_SEEDS" ] && find "$CORPUS_SEEDS" -maxdepth 1 -name '*.sat' -size -64k \
        -exec cp {} "$BUILD/seeds-import/" \;
      seeds="$ROOT/tests/data/entry $ROOT/tests/data/sat $ROOT/tests/data/satgexa $BUILD/seeds-import"
    fi
    cd "$BUILD"
    # Fork mode keeps fuzzing after a fault; every fault input is kept in artifacts/.
    # shellcheck disable=SC2086
    exec "$FUZZER" $OPTIONS -fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
      -max_total_time="$seconds" -artifact_prefix="$BUILD/artifacts/" -print_final_stats=1 \
      "$corpus" $seeds
    ;;
  minimize)
    [ $# -eq 2 ] || { echo "usage: $0 minimize FILE" >&2; exit 2; }
    build
    name=$(basename "$2")
    # shellcheck disable=SC2086
    "$FUZZER" $OPTIONS -minimize_crash=1 -runs=20000 \
      -exact_artifact_path="$BUILD/minimized-$name" "$2"
    ;;
  replay)
    shift
    build
    # shellcheck disable=SC2086
    "$FUZZER" $OPTIONS "$@"
    ;;
  *)
    echo "usage: $0 build | run [SECONDS] [JOBS] | minimize FILE | replay FILE..." >&2
    exit 2
    ;;
esac
