// The oracle's parameterised tests run in a scratch folder of their own, where the imports leave
// their logs; the folder goes at the end of the case, unless the variable named by the fixture
// is set (to look at what a case wrote).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "ZvTestPaths.h"

template <class Param>
class ZvInScratchFolder : public ::testing::TestWithParam<Param> {
 protected:
  explicit ZvInScratchFolder(const char* prefix, const char* keepVariable = nullptr)
      : m_prefix(prefix), m_keepVariable(keepVariable) {}
  void SetUp() override {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    m_previous = cwd;
    m_folder = zvtest::MakeScratchFolder(m_prefix);
    ASSERT_FALSE(m_folder.empty());
    ASSERT_EQ(chdir(m_folder.c_str()), 0);  // the imports' logs land here
  }
  void TearDown() override {
    if (!m_previous.empty()) {
      EXPECT_EQ(chdir(m_previous.c_str()), 0);
    }
    if (!m_folder.empty() && !(m_keepVariable && std::getenv(m_keepVariable)))
      std::system(("rm -rf '" + m_folder + "'").c_str());
  }
  std::string m_prefix;
  const char* m_keepVariable;
  std::string m_previous, m_folder;
};
