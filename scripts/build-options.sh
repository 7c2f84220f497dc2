# Sourced by the scripts that build the Linux test builds (bash): the CMake options of the test
# command's two Linux builds, so that the set-up command warms the compiler cache with exactly the
# compiles the test command then asks for. Both take -g1 (line tables and function names, enough for
# backtraces and the sanitizers' stack traces, at a fraction of full debug information's compile
# time); the sanitizer build is a Debug build (assertions on) whose libraries and programs are
# compiled at -O1 (its tests take a third to a half less time), the test programs' own sources as
# in the normal build, uninstrumented, so that the compiler cache serves them from its compiles.
# Needs $jobs (the sanitizer build's processes per test program).
ZV_NORMAL_BUILD_OPTIONS=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_DEBUG_INFO=-g1 -DZV_TEST_SHARDS=4)
ZV_SANITIZER_BUILD_OPTIONS=(-DCMAKE_BUILD_TYPE=Debug -DZV_SANITIZE=ON -DZV_SANITIZE_OPTIMIZATION=-O1
                            -DZV_DEBUG_INFO=-g1 -DZV_TEST_SHARDS="$jobs")
