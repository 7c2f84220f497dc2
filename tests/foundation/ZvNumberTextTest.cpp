// Number text and the per-thread locale switch.
#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>
#if !defined(_WIN32)
#include <langinfo.h>
#include <unistd.h>
#endif

#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

#include "qk/qkos.h"
#include "ZvTempLocale.h"
#include "ZvTestBuild.h"

namespace {

// The C runtime keeps a small block for every look-up of a locale under LOCPATH and never frees
// it; such look-ups run inside this scope so that the leak checker does not count them.
using RuntimeLocaleLookup = zvtest::LeaksIgnoredHere;

#if defined(_WIN32)
// Windows has one locale for the whole process (msvcrt): the names it knows with a decimal
// comma, tried as the process locale and put back.
const std::string& CommaLocale() {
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
bool HasDecimalComma(const char* name) {
  RuntimeLocaleLookup lookup;
  locale_t loc = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return false;
  bool comma = std::string(nl_langinfo_l(RADIXCHAR, loc)) == ",";
  freelocale(loc);
  return comma;
}

void RemoveFolder(const std::string& path) {
  if (std::system(("rm -rf '" + path + "'").c_str()) != 0)
    std::fprintf(stderr, "could not remove %s\n", path.c_str());
}

// Builds de_DE.UTF-8 into a shared scratch folder (kept for later runs) and points the runtime
// at it. Several test programs may do this at once: each builds in a folder of its own and
// moves it into place.
bool GenerateCommaLocale() {
  const std::string base = ::testing::TempDir() + "zv-test-locales";
  const std::string name = "de_DE.UTF-8";
  // The runtime remembers failed look-ups: look only once the files are in place.
  if (access((base + "/" + name).c_str(), F_OK) != 0) {
    std::string work = base + ".XXXXXX";
    if (!mkdtemp(work.data())) return false;
    std::string command = "localedef -i de_DE -f UTF-8 '" + work + "/" + name + "' >/dev/null 2>&1";
    int status = std::system(command.c_str());
    if (status == -1 || access((work + "/" + name).c_str(), F_OK) != 0) {
      RemoveFolder(work);
      return false;
    }
    if (std::rename(work.c_str(), base.c_str()) != 0) RemoveFolder(work);  // another run was first
  }
  setenv("LOCPATH", base.c_str(), 1);
  if (HasDecimalComma(name.c_str())) return true;
  unsetenv("LOCPATH");
  return false;
}

// A locale name with a decimal comma, or "" when none can be had on this machine.
const std::string& CommaLocale() {
  static const std::string name = []() -> std::string {
    for (const char* n : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8",
                          "nl_NL.UTF-8", "es_ES.UTF-8", "it_IT.UTF-8"})
      if (HasDecimalComma(n)) return n;
    return GenerateCommaLocale() ? "de_DE.UTF-8" : "";
  }();
  return name;
}
#endif

std::string Format(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::string ProcessLocale() {
  const char* name = setlocale(LC_ALL, nullptr);
  return name ? name : "";
}

class ZvNumberTextTest : public ::testing::Test {
 protected:
  void SetUp() override { qkos_ClearTrace(); }
  void TearDown() override { qkos_ClearTrace(); }
};

// Runs with a decimal-comma locale as the process locale (skipped when none can be had); the
// process locale of before is restored afterwards, also when a check fails half-way.
class ZvCommaLocaleTest : public ZvNumberTextTest {
 protected:
  void SetUp() override {
    ZvNumberTextTest::SetUp();
    if (CommaLocale().empty())
      GTEST_SKIP() << "no locale with a decimal comma on this machine and none could be generated";
    m_before = ProcessLocale();
    RuntimeLocaleLookup lookup;
    ASSERT_NE(setlocale(LC_ALL, CommaLocale().c_str()), nullptr);
    m_switched = true;
  }
  void TearDown() override {
    if (m_switched) {
      RuntimeLocaleLookup lookup;
      setlocale(LC_ALL, m_before.c_str());
    }
    ZvNumberTextTest::TearDown();
  }
  const std::string& Comma() const { return CommaLocale(); }
  const std::string& Before() const { return m_before; }

 private:
  std::string m_before;
  bool m_switched = false;
};

TEST_F(ZvNumberTextTest, DoubleToStringFormatsIntoTheBuffer) {
  struct Case {
    const char* format;
    double value;
    const char* text;
  };
  const Case cases[] = {{"%g ", 1.5, "1.5 "},
                        {"%.17g", 0.1, "0.10000000000000001"},
                        {"%g", -2.5e-300, "-2.5e-300"},
                        {"%.3f", 2.0 / 3.0, "0.667"},
                        {"%g", 0.0, "0"}};
  for (const Case& c : cases) {
    char buffer[64];
    EXPECT_EQ(ZvDoubleToString(buffer, c.format, c.value), ZV_OK);
    EXPECT_STREQ(buffer, c.text);
  }
  char wide[400];
  EXPECT_EQ(ZvDoubleToString(wide, "%f", 1e300), ZV_OK);
  EXPECT_EQ(std::string(wide).size(), 308u);  // 301 digits, the point and six decimals
  char exact[4];
  EXPECT_EQ(ZvDoubleToString(exact, "%g", 1.5), ZV_OK);
  EXPECT_STREQ(exact, "1.5");
  EXPECT_TRUE(qkos_GetTrace().empty());
}

TEST_F(ZvNumberTextTest, DoubleToStringNeverWritesPastTheBuffer) {
  char small[32];
  EXPECT_EQ(ZvDoubleToString(small, "%f", 1e300), ZV_FAIL);
  EXPECT_STREQ(small, "");  // no truncated number
  char tiny[3];
  EXPECT_EQ(ZvDoubleToString(tiny, "%g", 1.5), ZV_FAIL);
  EXPECT_STREQ(tiny, "");
  EXPECT_EQ(ZvDoubleToString(nullptr, 10, "%g", 1.5), ZV_FAIL);
  EXPECT_EQ(ZvDoubleToString(small, 0, "%g", 1.5), ZV_FAIL);
  ASSERT_EQ(qkos_GetTrace().size(), 4u);
  for (const QkosTraceEntry& e : qkos_GetTrace()) {
    EXPECT_EQ(e.code, ZV_FAIL);
    EXPECT_EQ(e.file, "ZvTempLocale.cpp");
  }
}

TEST_F(ZvNumberTextTest, StringToDoubleReadsTheLeadingNumber) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {{"1.5", 1.5},  {"1.5 ", 1.5},      {" \t-2.5e3xyz", -2500.0},
                        {"  .5", 0.5}, {"abc", 0.0},       {"", 0.0},
                        {"1,5", 1.0},  {"+7", 7.0},        {"0.1", 0.1},
                        {"-0", -0.0},  {"1e-320", 1e-320}, {nullptr, 0.0}};
  for (const Case& c : cases)
    EXPECT_EQ(ZvStringToDouble(c.text), c.value) << (c.text ? c.text : "null");
  EXPECT_TRUE(std::isinf(ZvStringToDouble("1e400")));
}

#if !defined(_WIN32)
TEST_F(ZvCommaLocaleTest, UnderADecimalCommaLocaleNumbersStillUseThePoint) {
  const std::string& comma = Comma();
  RuntimeLocaleLookup lookup;
  const std::string host = ProcessLocale();
  ASSERT_EQ(Format("%g", 1.5), "1,5");  // the host's locale is really in force

  {
    ZvTempLocale numbers;
    EXPECT_TRUE(numbers.IsSwitched());
    char buffer[32];
    ASSERT_EQ(ZvDoubleToString(buffer, "%g ", 1.5), ZV_OK);
    EXPECT_STREQ(buffer, "1.5 ");
    EXPECT_EQ(ZvStringToDouble(buffer), 1.5);
    EXPECT_EQ(ZvStringToDouble("1.5 "), 1.5);

    // Only this thread is switched: the process locale and other threads keep the comma.
    EXPECT_EQ(ProcessLocale(), host);
    std::string other;
    std::thread([&] { other = Format("%g", 1.5); }).join();
    EXPECT_EQ(other, "1,5");

    {
      ZvTempLocale inner(comma.c_str());  // nested switches restore in reverse order
      EXPECT_EQ(Format("%g", 2.5), "2,5");
      EXPECT_EQ(ZvStringToDouble("2,5"), 2.5);
      EXPECT_EQ(ZvCStringToDouble("2.5e1"), 25.0);  // the C reading whatever the thread's
      EXPECT_EQ(ZvCStringToDouble("2,5"), 2.0);
    }
    EXPECT_EQ(Format("%g", 2.5), "2.5");
  }

  EXPECT_EQ(ProcessLocale(), host);
  EXPECT_EQ(Format("%g", 1.5), "1,5");
  setlocale(LC_ALL, Before().c_str());
  EXPECT_EQ(ProcessLocale(), Before());
}
#endif

#if !defined(_WIN32)
TEST_F(ZvCommaLocaleTest, SwitchesMayEndInAnyOrder) {
  const std::string& comma = Comma();
  RuntimeLocaleLookup lookup;

  // The middle one ends first, then the newest, then the oldest.
  auto* a = new ZvTempLocale;
  auto* b = new ZvTempLocale(comma.c_str());
  EXPECT_EQ(Format("%g", 2.5), "2,5");
  auto* c = new ZvTempLocale;
  delete b;
  EXPECT_EQ(Format("%g", 2.5), "2.5");
  delete c;
  EXPECT_EQ(Format("%g", 2.5), "2.5");  // a is still in force
  delete a;
  EXPECT_EQ(Format("%g", 2.5), "2,5");
  EXPECT_EQ(uselocale(static_cast<locale_t>(0)), LC_GLOBAL_LOCALE);

  // The oldest ends first: the newest stays in force, and its end brings the host's back.
  a = new ZvTempLocale;
  b = new ZvTempLocale;
  delete a;
  EXPECT_EQ(Format("%g", 2.5), "2.5");
  delete b;
  EXPECT_EQ(Format("%g", 2.5), "2,5");
  EXPECT_EQ(uselocale(static_cast<locale_t>(0)), LC_GLOBAL_LOCALE);
}
#endif

#if defined(_WIN32)
// Windows: the switch cannot change the runtime's locale for one thread, so it gives the C
// convention to the library's own conversions, on its thread, for its lifetime.
TEST_F(ZvCommaLocaleTest, TheSwitchGivesTheConversionsThePointOnItsThreadOnly) {
  auto converted = [](const char* format, double value) {
    char buffer[64];
    return ZvDoubleToString(buffer, format, value) == ZV_OK ? std::string(buffer) : "failed";
  };
  ASSERT_EQ(Format("%g", 1.5), "1,5");  // the host's locale is really in force
  EXPECT_EQ(converted("%g ", 1.5), "1,5 ");  // no switch: the locale's decimal comma
  EXPECT_EQ(ZvStringToDouble("1,5"), 1.5);
  const std::string host = ProcessLocale();
  {
    ZvTempLocale numbers;
    EXPECT_TRUE(numbers.IsSwitched());
    struct Case {
      const char* format;
      double value;
      const char* text;
    };
    // A comma of the format's own stays; only the number's decimal point is turned back.
    const Case formats[] = {{"%g ", 1.5, "1.5 "},          {"x,%g", 2.25, "x,2.25"},
                            {"%g", 1e-6, "1e-06"},         {"%.17g", 0.1, "0.10000000000000001"},
                            {"%.3f;", 2.0 / 3.0, "0.667;"}, {"%%,%g,", -0.5, "%,-0.5,"},
                            {"%g", 3.0, "3"}};
    for (const Case& c : formats) EXPECT_EQ(converted(c.format, c.value), c.text) << c.format;
    struct Read {
      const char* text;
      double value;
    };
    const std::string longNumber = "0." + std::string(600, '0') + "1e601";
    const Read reads[] = {{"1.5 ", 1.5},  {"1,5", 1.0},     {" \t-2.5e3xyz", -2500.0},
                          {".5", 0.5},    {"0x1p3", 8.0},   {"1e-320", 1e-320},
                          {"abc", 0.0},   {longNumber.c_str(), 1.0}};
    for (const Read& r : reads) {
      EXPECT_EQ(ZvStringToDouble(r.text), r.value) << r.text;
      EXPECT_EQ(ZvCStringToDouble(r.text), r.value) << r.text;
    }
    EXPECT_TRUE(std::isinf(ZvStringToDouble("1e400")));
    // Other names than C cannot be had per thread: not switched, nothing changed.
    ZvTempLocale other(Comma().c_str());
    EXPECT_FALSE(other.IsSwitched());
    EXPECT_EQ(converted("%g", 2.5), "2.5");
    // Another thread, and the process, keep the comma.
    std::string elsewhere;
    std::thread([&] { elsewhere = converted("%g", 1.5); }).join();
    EXPECT_EQ(elsewhere, "1,5");
    EXPECT_EQ(ProcessLocale(), host);
  }
  EXPECT_EQ(converted("%g", 1.5), "1,5");
  // Without a switch the C reading still holds.
  EXPECT_EQ(ZvCStringToDouble("1.5"), 1.5);
  EXPECT_EQ(ZvCStringToDouble("1,5"), 1.0);
}

TEST_F(ZvCommaLocaleTest, SwitchesMayEndInAnyOrder) {
  auto point = [] {
    char buffer[16];
    return ZvDoubleToString(buffer, "%g", 2.5) == ZV_OK && std::string(buffer) == "2.5";
  };
  auto* a = new ZvTempLocale;
  auto* b = new ZvTempLocale;
  auto* c = new ZvTempLocale;
  delete b;
  EXPECT_TRUE(point());
  delete c;
  EXPECT_TRUE(point());  // a is still in force
  delete a;
  EXPECT_FALSE(point());
  a = new ZvTempLocale;
  b = new ZvTempLocale;
  delete a;
  EXPECT_TRUE(point());
  delete b;
  EXPECT_FALSE(point());
}
#endif

TEST_F(ZvNumberTextTest, UnknownOrNullLocaleNameChangesNothing) {
  const std::string before = ProcessLocale();
  {
    RuntimeLocaleLookup lookup;  // LOCPATH may be set by the test above
    ZvTempLocale unknown("xx_NOWHERE.none");
    EXPECT_FALSE(unknown.IsSwitched());
    ZvTempLocale none(nullptr);
    EXPECT_FALSE(none.IsSwitched());
    EXPECT_EQ(ProcessLocale(), before);
  }
  EXPECT_EQ(ProcessLocale(), before);
  ZvTempLocale c;
  EXPECT_TRUE(c.IsSwitched());
  EXPECT_EQ(Format("%g", 1.5), "1.5");
}

}  // namespace
