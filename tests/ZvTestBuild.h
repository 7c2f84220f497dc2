// What a test must know of the build it runs in. The test sources are the same text, compiled
// alike, in every build (the sanitizer build's libraries are instrumented, its test sources are
// not; see tests/CMakeLists.txt): these answers come from the one small source compiled for each
// build.
#pragma once

namespace zvtest {
// True in the sanitizer build (AddressSanitizer, LeakSanitizer, UndefinedBehaviorSanitizer).
bool Sanitized();
// The leak checker runs the leak check it would run at exit now and reports what it finds;
// answers 0 when nothing leaked and outside the sanitizer build.
int LeakCheckNow();

// Allocations made inside this scope are not counted as leaks (the C runtime's own blocks that
// it never frees); nothing outside the sanitizer build.
class LeaksIgnoredHere {
 public:
  LeaksIgnoredHere();
  ~LeaksIgnoredHere();
  LeaksIgnoredHere(const LeaksIgnoredHere&) = delete;
  LeaksIgnoredHere& operator=(const LeaksIgnoredHere&) = delete;
};
}  // namespace zvtest
