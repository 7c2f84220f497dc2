// The text of Gexa records: number formats, texts, string streams, and the locale.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>

#include "ZvGexaCommaLocale.h"
#include "ZvGexaRecordText.h"
#include "ZvGexaTestSupport.h"
#include "ZvInternalStringStream.h"

namespace {

using zvgexatest::GexaTest;
using zvgexatest::Std;
using zvgexatest::Str;

// What `write` puts on its lines.
std::string Written(const std::function<ZvResultCode(ZvGexaRecordWriter&)>& write) {
  // The text, output and writer exist only during this call; the callback's result must be ZV_OK
  // and the written text is returned as a std::string.
  ZvStdString text;
  ZvInternalStringOutput output(text);
  ZvGexaRecordWriter writer(output);
  EXPECT_EQ(write(writer), ZV_OK);
  return Std(text);
}

// Reference text: what the C library's snprintf makes of one double under the current locale.
std::string Printf(const char* format, double value) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// Runs `read` over a reader on `text` (block comments skipped, as records are read).
ZvResultCode ReadFrom(const std::string& text,
                      const std::function<ZvResultCode(ZvGexaRecordReader&)>& read) {
  // The source, input and readers live only for this call, so read must finish before it returns
  // and pass values out through captured variables.
  ZvStdString source = Str(text);
  ZvInternalStringInput input(source);
  ZvLowLevelAsciiReader reader(true);
  EXPECT_EQ(reader.AttachInput(input), ZV_OK);
  ZvGexaRecordReader fields(reader);
  return read(fields);
}

// The samples include both signed zeros, fractions with no exact binary form, the smallest
// subnormal, and a value just below the largest double whose 15-digit text still reads back
// finite.
const double kSamples[] = {0.0,
                           -0.0,
                           1.0,
                           0.1,
                           -2.0,
                           0.5,
                           1.0 / 3.0,
                           -123456.789,
                           1e-300,
                           6.02214076e23,
                           123456789012345678.0,
                           std::numeric_limits<double>::denorm_min(),
                           1.79769313486231e308,
                           -std::numeric_limits<double>::min()};

class ZvGexaRecordTextTest : public GexaTest {};

TEST_F(ZvGexaRecordTextTest, NumbersAreWrittenAsPrintfWritesThemInTheCLocale) {
  for (double v : kSamples) {
    // Real matches %.15g and NurbsReal %18.16f: width 18 with 16 decimals, so 0.5 gives
    // 0.5000000000000000, exactly 18 characters.
    EXPECT_EQ(Written([v](ZvGexaRecordWriter& w) {
                ZV_CHECK(w.Real(v));
                return w.EndLine();
              }),
              Printf("%.15g", v) + "\n");
    EXPECT_EQ(Written([v](ZvGexaRecordWriter& w) {
                ZV_CHECK(w.NurbsReal(v));
                return w.EndLine();
              }),
              Printf("%18.16f", v) + "\n");
  }
  // The smallest int32 is written without overflow; EndLineAfterBlank leaves a blank before the
  // newline, unlike EndLine.
  EXPECT_EQ(Written([](ZvGexaRecordWriter& w) {
              ZV_CHECK(w.Int(-2147483647 - 1));
              ZV_CHECK(w.Int(7));
              ZV_CHECK(w.Word("full"));
              return w.EndLineAfterBlank();
            }),
            "-2147483648 7 full \n");
  // Integral reals carry no decimal point: 1 and -2, not 1.0.
  EXPECT_EQ(Written([](ZvGexaRecordWriter& w) {
              ZV_CHECK(w.Real(1));
              ZV_CHECK(w.Real(0.1));
              ZV_CHECK(w.Real(-2));
              return w.EndLine();
            }),
            "1 0.1 -2\n");
  EXPECT_EQ(Written([](ZvGexaRecordWriter& w) {
              ZV_CHECK(w.NurbsReal(0.5));
              return w.EndLine();
            }),
            "0.5000000000000000\n");
}

TEST_F(ZvGexaRecordTextTest, NumbersAreTheSameUnderADecimalCommaLocale) {
  zvgexatest::CommaLocaleScope comma;
  if (!comma.Active()) GTEST_SKIP() << "no decimal-comma locale could be had on this machine";
  // Proves the comma locale is in force, so the dot in the writer's output and the reader's
  // parsing of "0.25" do not follow the locale.
  ASSERT_EQ(Printf("%.1f", 0.5), "0,5");  // the locale is in force
  EXPECT_EQ(Written([](ZvGexaRecordWriter& w) {
              ZV_CHECK(w.Real(0.25));
              ZV_CHECK(w.NurbsReal(-1.5));
              return w.EndLine();
            }),
            "0.25 -1.5000000000000000\n");
  double a = 0, b = 0;
  EXPECT_EQ(ReadFrom("0.25 -1.5e2 ", [&](ZvGexaRecordReader& r) {
              ZV_CHECK(r.Real(a));
              return r.Real(b);
            }),
            ZV_OK);
  EXPECT_EQ(a, 0.25);
  EXPECT_EQ(b, -150.0);
}

// %.15g drops digits (1/3 becomes 0.333333333333333), so the check is that the text, not the
// double, survives the round trip.
TEST_F(ZvGexaRecordTextTest, WrittenNumbersReadBackToTheSameText) {
  for (double v : kSamples) {
    std::string text = Written([v](ZvGexaRecordWriter& w) {
      ZV_CHECK(w.Real(v));
      ZV_CHECK(w.NurbsReal(v));
      return w.EndLine();
    });
    double real = 0, nurbs = 0;
    ASSERT_EQ(ReadFrom(text, [&](ZvGexaRecordReader& r) {
                ZV_CHECK(r.Real(real));
                return r.NurbsReal(nurbs);
              }),
              ZV_OK)
        << text;
    EXPECT_EQ(Written([&](ZvGexaRecordWriter& w) {
                ZV_CHECK(w.Real(real));
                ZV_CHECK(w.NurbsReal(nurbs));
                return w.EndLine();
              }),
              text);
  }
}

// A number whose text could not be read back is refused when it is written.
TEST_F(ZvGexaRecordTextTest, WritersRefuseNumbersThatWouldNotReadBack) {
  // Real refuses the largest double because its 15-digit text, 1.79769313486232e+308, exceeds it
  // and would read as infinity; NurbsReal writes every integer digit and accepts it.
  const double refused[] = {std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::max()};
  for (double v : refused) {
    ZvStdString text;
    ZvInternalStringOutput output(text);
    // A fresh writer for each value, so one refusal cannot affect the next.
    ZvGexaRecordWriter writer(output);
    EXPECT_EQ(writer.Real(v), ZV_FAIL) << v;
    if (std::isfinite(v)) {
      EXPECT_EQ(writer.NurbsReal(v), ZV_OK);
    } else {
      EXPECT_EQ(writer.NurbsReal(v), ZV_FAIL) << v;
    }
  }
}

TEST_F(ZvGexaRecordTextTest, ReadersRefuseWhatIsNotAFiniteNumberOrACount) {
  struct Case {
    const char* text;
    ZvResultCode real;
    ZvResultCode count;
  };
  // A count stops at the first character that is no digit: "1e999" counts 1, leaving "e999".
  const Case cases[] = {{"1e999 ", 1001, 1000},   {"-1e999 ", 1001, 1001}, {"x ", 1001, 1001},
                        {"2.5", 1001, 1000},      {"", 1001, 1001},        {"-1 ", 1000, 1001},
                        {"2147483648 ", 1000, 1001}, {"12 ", 1000, 1000},  {"/* c */ 3\t", 1000, 1000}};
  for (const Case& c : cases) {
    double v = 0;
    int32_t n = 0;
    EXPECT_EQ(ReadFrom(c.text, [&](ZvGexaRecordReader& r) { return r.Real(v); }), c.real) << c.text;
    EXPECT_EQ(ReadFrom(c.text, [&](ZvGexaRecordReader& r) { return r.Count(n); }), c.count)
        << c.text;
  }
}

TEST_F(ZvGexaRecordTextTest, TextsAreCountsAndHexadecimalUnits) {
  const char16_t wide[] = {0x48, 0x20AC, 0xD83D, 0xDE00, 0};
  // A text is its unit count then its units in hexadecimal, two digits per byte and four per
  // UTF-16 unit: "" gives 0 alone, a null pointer "-", the surrogate pair counts as two of the
  // four wide units, and the zero byte of "a\0b" is kept.
  EXPECT_EQ(Written([&](ZvGexaRecordWriter& w) {
              ZV_CHECK(w.Text("Hi!"));
              ZV_CHECK(w.Text(""));
              ZV_CHECK(w.Text(static_cast<const char*>(nullptr)));
              ZV_CHECK(w.Text(wide));
              ZV_CHECK(w.Text(Str(std::string("a\0b", 3))));
              return w.EndLine();
            }),
            "3 486921 0 - 4 004820acd83dde00 3 610062\n");
  EXPECT_EQ(zv_wstrlen(wide), 4u);
  EXPECT_EQ(zv_wstrlen(u""), 0u);

  char* narrow = nullptr;
  char* empty = nullptr;
  // missing starts non-null so the test shows that reading "-" sets the pointer to nullptr.
  char* missing = reinterpret_cast<char*>(1);
  char16_t* readWide = nullptr;
  ZvStdString bytes;
  // Upper-case hex digits (ACd8) read the same as lower-case ones.
  ASSERT_EQ(ReadFrom("3 486921 0 - 4 004820ACd83dde00 3 610062 ", [&](ZvGexaRecordReader& r) {
              ZV_CHECK(r.Text(narrow));
              ZV_CHECK(r.Text(empty));
              ZV_CHECK(r.Text(missing));
              ZV_CHECK(r.Text(readWide));
              return r.Text(bytes);
            }),
            ZV_OK);
  EXPECT_STREQ(narrow, "Hi!");
  EXPECT_STREQ(empty, "");
  EXPECT_EQ(missing, nullptr);
  EXPECT_EQ(std::u16string(readWide), std::u16string(wide));
  EXPECT_EQ(Std(bytes), std::string("a\0b", 3));
  // Read texts are allocated by the reader and released by the caller with free.
  std::free(narrow);
  std::free(empty);
  std::free(readWide);
}

TEST_F(ZvGexaRecordTextTest, MalformedTextsAreRefused) {
  // Refused: too few digits for the count, a digit left over, a non-hex digit, a one-unit text
  // whose unit is 00, a negative or non-numeric count, and texts that run into the end.
  for (const char* text : {"2 41 ", "2 414 ", "1 4g ", "1 00 ", "-1 ", "x ", "1", "1 41"}) {
    char* read = nullptr;
    EXPECT_EQ(ReadFrom(text, [&](ZvGexaRecordReader& r) { return r.Text(read); }), ZV_FAIL)
        << text;
    // A refused text leaves the pointer null, so the caller has nothing to free.
    EXPECT_EQ(read, nullptr);
  }
  ZvStdString s;
  // A ZvStdString refuses the "-" that a char pointer accepts as missing.
  EXPECT_EQ(ReadFrom("- ", [&](ZvGexaRecordReader& r) { return r.Text(s); }), ZV_FAIL);
  char16_t* wide = nullptr;
  // A wide unit needs four hex digits, so "41" is refused.
  EXPECT_EQ(ReadFrom("1 41 ", [&](ZvGexaRecordReader& r) { return r.Text(wide); }), ZV_FAIL);
}

// An output that fails from its n-th call on.
class FailingOutput : public ZvLowLevelAsciiOutput {
 public:
  explicit FailingOutput(int failFrom) : m_left(failFrom) {}
  ZvResultCode PutChar(char) override { return Next(); }
  ZvResultCode PutChars(const char*, uint32_t) override { return Next(); }
  // Counts down before comparing, so FailingOutput(2) lets the first call through (1 > 0) and
  // fails every later one with 2004.
  ZvResultCode Next() { return --m_left > 0 ? ZV_OK : 2004; }

 private:
  int m_left;
};

TEST_F(ZvGexaRecordTextTest, AFailingOutputStopsTheRecordAtOnce) {
  FailingOutput output(2);
  ZvGexaRecordWriter writer(output);
  EXPECT_EQ(writer.Tag("first"), ZV_OK);
  // The first tag needed only one output call; the second tag's first call fails and its code
  // comes back unchanged.
  EXPECT_EQ(writer.Tag("second"), 2004);
}

TEST_F(ZvGexaRecordTextTest, StringInputFailsOnceItRunsPastTheEnd) {
  ZvStdString text = Str("ab");
  ZvInternalStringInput input(text);
  char c = 0;
  EXPECT_EQ(input.GetChar(c), ZV_OK);
  EXPECT_EQ(input.GetChar(c), ZV_OK);
  EXPECT_EQ(c, 'b');
  EXPECT_FALSE(input.EndOfFile());
  // EndOfFile becomes true only after a read fails past the end, not after the last character is
  // read, and further reads keep failing.
  EXPECT_EQ(input.GetChar(c), ZV_FAIL);
  EXPECT_TRUE(input.EndOfFile());
  EXPECT_EQ(input.GetChar(c), ZV_FAIL);
  EXPECT_FALSE(input.IsPutBackCharAvailable());
}

TEST_F(ZvGexaRecordTextTest, StringOutputAppendsAndReportsMemory) {
  ZvStdString text = Str("x");
  ZvInternalStringOutput output(text);
  EXPECT_EQ(output.PutChar('y'), ZV_OK);
  EXPECT_EQ(output.PutString(Str("zz")), ZV_OK);
  EXPECT_EQ(output.PutChars("12", 2), ZV_OK);
  EXPECT_EQ(Std(text), "xyzz12");
  // Allocation is made to fail from here on, so growing the text by 100 characters reports
  // ZV_OUT_OF_MEMORY.
  ZvFailAllocationAfter(1);
  EXPECT_EQ(output.PutString(Str(std::string(100, 'q'))), ZV_OUT_OF_MEMORY);
}

}  // namespace
