// The sanitizer build checks the library's own loads and stores: its test sources are compiled
// uninstrumented, as in the normal build (tests/CMakeLists.txt), so a library compiled without the
// sanitizers would pass every test there unnoticed.
#include <gtest/gtest.h>

#include <cstdio>

#include "ZvStdString.h"
#include "ZvTestBuild.h"

namespace {

// A string freed, then asked for a character through the library: the first read of the freed
// string happens in the library's own code, never in the test's.
void FindInFreedString() {
  ZvStdString* text = new ZvStdString("abc");
  ZvStdString* volatile dangling = text;
  delete text;
  std::fprintf(stderr, "found at %u\n", dangling->find('b'));
}

TEST(ZvSanitizedLibraryDeathTest, AReadOfFreedMemoryInTheLibraryEndsTheProcess) {
  if (!zvtest::Sanitized()) GTEST_SKIP() << "only the sanitizer build instruments the library";
  EXPECT_DEATH(FindInFreedString(), "heap-use-after-free");
}

}  // namespace
