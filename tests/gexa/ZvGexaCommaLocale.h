// A process locale with a decimal comma for the duration of a test, generated into a scratch
// folder when the machine has none; the locale of before is back afterwards.
#pragma once
#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>
#if !defined(_WIN32)
#include <langinfo.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <string>

#include "ZvTestBuild.h"

namespace zvgexatest {

// The runtime keeps a small block for every look-up of a locale under LOCPATH and never frees
// it; look-ups run inside this scope so that the leak checker does not count them.
using LocaleLookup = zvtest::LeaksIgnoredHere;

#if defined(_WIN32)
// Windows has one locale for the whole process: the names it knows with a decimal comma, tried
// as the process locale and put back.
inline const std::string& CommaLocale() {
  static const std::string name = []() -> std::string {
    const std::string before = setlocale(LC_ALL, nullptr);
    std::string found;
    for (const char* n : {"German_Germany.1252", "German", "French_France.1252", "de-DE"}) {
      if (setlocale(LC_ALL, n) && std::string(localeconv()->decimal_point) == ",") {
        found = n;
        break;
      }
    }
    setlocale(LC_ALL, before.c_str());
    return found;
  }();
  return name;
}
#else
inline bool HasDecimalComma(const char* name) {
  LocaleLookup lookup;
  locale_t loc = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return false;
  bool comma = std::string(nl_langinfo_l(RADIXCHAR, loc)) == ",";
  freelocale(loc);
  return comma;
}

// de_DE.UTF-8 built into a scratch folder shared by the test programs (each builds in a folder
// of its own and moves it into place); false when localedef cannot make it.
inline bool GenerateCommaLocale() {
  const std::string base = ::testing::TempDir() + "zv-test-locales";
  const std::string name = "de_DE.UTF-8";
  if (access((base + "/" + name).c_str(), F_OK) != 0) {
    std::string work = base + ".XXXXXX";
    if (!mkdtemp(work.data())) return false;
    std::string command = "localedef -i de_DE -f UTF-8 '" + work + "/" + name + "' >/dev/null 2>&1";
    int status = std::system(command.c_str());
    bool made = status != -1 && access((work + "/" + name).c_str(), F_OK) == 0;
    if (!made || std::rename(work.c_str(), base.c_str()) != 0) {
      if (std::system(("rm -rf '" + work + "'").c_str()) != 0) std::perror("rm");
      if (!made) return false;
    }
  }
  setenv("LOCPATH", base.c_str(), 1);
  if (HasDecimalComma(name.c_str())) return true;
  unsetenv("LOCPATH");
  return false;
}

// A locale name with a decimal comma, or "" when none can be had.
inline const std::string& CommaLocale() {
  static const std::string name = []() -> std::string {
    for (const char* n : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"})
      if (HasDecimalComma(n)) return n;
    return GenerateCommaLocale() ? "de_DE.UTF-8" : "";
  }();
  return name;
}
#endif

inline std::string ProcessLocale() {
  const char* name = setlocale(LC_ALL, nullptr);
  return name ? name : "";
}

// Switches the process locale to a decimal-comma one while it lives (Active() false when none
// could be had); restores the former one, whatever happens in between.
class CommaLocaleScope {
 public:
  CommaLocaleScope() : m_before(ProcessLocale()) {
    if (CommaLocale().empty()) return;
    LocaleLookup lookup;
    m_active = setlocale(LC_ALL, CommaLocale().c_str()) != nullptr;
  }
  ~CommaLocaleScope() {
    if (!m_active) return;
    LocaleLookup lookup;
    setlocale(LC_ALL, m_before.c_str());
  }
  CommaLocaleScope(const CommaLocaleScope&) = delete;
  CommaLocaleScope& operator=(const CommaLocaleScope&) = delete;
  bool Active() const { return m_active; }
  const std::string& Before() const { return m_before; }

 private:
  std::string m_before;
  bool m_active = false;
};

}  // namespace zvgexatest
