// The message pattern of a death test, read the same way on every platform. GoogleTest reads it
// as a POSIX extended regular expression on Linux; its Windows build has only a simple form
// without brackets, groups or alternatives, so there the pattern goes through std::regex in
// its POSIX extended grammar, found anywhere in the message as GoogleTest does.
#pragma once
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <ostream>
#include <regex>
#include <string>

namespace zvtest {

class DeathRegexMatcher : public ::testing::MatcherInterface<const std::string&> {
 public:
  explicit DeathRegexMatcher(std::string pattern)
      : m_pattern(std::move(pattern)), m_regex(m_pattern, std::regex::extended) {}
  bool MatchAndExplain(const std::string& text, ::testing::MatchResultListener*) const override {
    return std::regex_search(text, m_regex);
  }
  void DescribeTo(std::ostream* os) const override {
    *os << "contains regular expression \"" << m_pattern << "\"";
  }

 private:
  std::string m_pattern;
  std::regex m_regex;
};

inline ::testing::Matcher<const std::string&> DeathRegex(const std::string& pattern) {
  return ::testing::MakeMatcher(new DeathRegexMatcher(pattern));
}

}  // namespace zvtest

#define ZV_DEATH_RE(pattern) ::zvtest::DeathRegex(pattern)
#else
#define ZV_DEATH_RE(pattern) (pattern)
#endif
