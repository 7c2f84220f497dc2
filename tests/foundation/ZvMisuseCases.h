// Misuses of the translator's containers that end the process through their assertions: each
// names the header and the line that the assertion text carries for the operation.
#pragma once
#include <gtest/gtest.h>

#include "ZvDeathRegex.h"

#include <cstddef>
#include <string>

struct ZvMisuseCase {
  const char* what;
  void (*misuse)();
  const char* header;  // the header's name without ".h"
  unsigned line;
};

// Each misuse ends the process with status 1 and the assertion line of its header and line.
template <size_t N>
void ExpectEachMisuseEndsTheProcess(const ZvMisuseCase (&cases)[N]) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const ZvMisuseCase& c : cases) {
    std::string expected = std::string("Assertation failure in .*") + c.header + "\\.h, line " +
                           std::to_string(c.line) + "\n";
    EXPECT_EXIT(c.misuse(), ::testing::ExitedWithCode(1), ZV_DEATH_RE(expected)) << c.what;
  }
}
