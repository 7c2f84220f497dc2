/*
 * Answers ZvTestBuild.h's questions for each build: with ZV_TEST_SANITIZED the leak check and the
 * ignored scope call LeakSanitizer's interface; otherwise they do nothing and report no leaks.
 */
#include "ZvTestBuild.h"

#if defined(ZV_TEST_SANITIZED)
#include <sanitizer/lsan_interface.h>
#endif

namespace zvtest {
#if defined(ZV_TEST_SANITIZED)
bool Sanitized() { return true; }
int LeakCheckNow() { return __lsan_do_recoverable_leak_check(); }
LeaksIgnoredHere::LeaksIgnoredHere() { __lsan_disable(); }
LeaksIgnoredHere::~LeaksIgnoredHere() { __lsan_enable(); }
#else
bool Sanitized() { return false; }
int LeakCheckNow() { return 0; }
LeaksIgnoredHere::LeaksIgnoredHere() {}
LeaksIgnoredHere::~LeaksIgnoredHere() {}
#endif
}  // namespace zvtest
