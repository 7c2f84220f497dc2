// The SAT token writer: the exact text of every token, and reals that read back.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "ZvSatTestUtil.h"
#include "ZvOptions.h"
#include "ZvSatRecord.h"
#include "ZvSatUnknown.h"

using namespace sattest;

namespace {

// Each case writes one real into a fresh output and compares the whole text, including the space
// that follows every token. Integral values come out with no point (1234567.0 as "1234567"),
// except 1e300, which is written short. Other values get sixteen significant digits: 0.5 gives
// "0.5000000000000000" and 123.456 gives "123.4560000000000". Small ones take exponent form, so
// 1e-5 gives "1.000000000000000e-05".
TEST(ZvSatTokenOutput, RealTexts) {
  struct Case {
    double value;
    const char* text;
  };
  // The sign of negative zero is kept in the text ("-0 "), so zero and negative zero do not share
  // a token.
  const Case cases[] = {
      {1.0, "1 "},
      {-3.0, "-3 "},
      {-0.0, "-0 "},
      {0.0, "0 "},
      {12.0, "12 "},
      {0.5, "0.5000000000000000 "},
      {0.1, "0.1000000000000000 "},
      {2.5, "2.500000000000000 "},
      {123.456, "123.4560000000000 "},
      {1e-5, "1.000000000000000e-05 "},
      {1e300, "1e+300 "},
      // Integral values that "%g" would shorten are written in full.
      {1234567.0, "1234567 "},
      {-98765432.0, "-98765432 "},
      // Values that sixteen digits do not carry get seventeen.
      {0.30000000000000004, "0.30000000000000004 "},
  };
  for (const Case& c : cases) {
    // A new output per case makes Text() hold this value's token alone, with nothing left over
    // from the case before.
    TextOutput out;
    ASSERT_EQ(out.output.WriteReal(c.value), ZV_OK) << c.value;
    EXPECT_EQ(out.Text(), c.text);
  }
}

// Covers extremes, subnormals, thirds, a large power of two and long fractions. Each is written,
// then read back through the SAT reader, and must give the very same double.
TEST(ZvSatTokenOutput, RealsReadBackToTheSameValue) {
  const double values[] = {1234567.0,
                           1e300,
                           0.1,
                           -0.0,
                           4.9406564584124654e-324,
                           2.2250738585072009e-308,
                           1.0 / 3.0,
                           1152921504606846976.0,
                           DBL_MAX,
                           -DBL_MAX,
                           DBL_MIN,
                           6.02214076e23,
                           25.39999999999999858,
                           9.9999999999999995e-07,
                           -1.263668839378835e-13};
  for (double v : values) {
    TextOutput out;
    ASSERT_EQ(out.output.WriteReal(v), ZV_OK) << v;
    TextInput in(out.Text());
    double back = 0.0;
    ASSERT_EQ(in.input.ReadReal(back), ZV_OK) << out.Text();
    // Equality cannot tell 0.0 from -0.0, so the sign bit is compared on its own line below.
    EXPECT_EQ(back, v) << out.Text();
    EXPECT_EQ(std::signbit(back), std::signbit(v)) << out.Text();
  }
}

// Infinities and NaN have no SAT text: WriteReal returns ZV_FAIL, leaves the output empty and
// records a ZV_FAIL trace entry.
TEST(ZvSatTokenOutput, NonFiniteRealsAreRefused) {
  const double values[] = {std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};
  for (double v : values) {
    // The trace is cleared for each value, so TraceHas sees only the entry from this write.
    qkos_ClearTrace();
    TextOutput out;
    EXPECT_EQ(out.output.WriteReal(v), ZV_FAIL);
    EXPECT_EQ(out.Text(), "");
    EXPECT_TRUE(TraceHas(ZV_FAIL));
  }
}

// Every token ends in one space. A string is its length, then its characters ("5 hello"), so the
// empty string becomes "0" and an empty text, giving two spaces. Pointers take a "$" and a
// sequence number takes a "-".
TEST(ZvSatTokenOutput, TokenTexts) {
  TextOutput out;
  ZvStdString hello("hello"), empty(""), word("exactcur");
  ASSERT_EQ(out.output.WriteString(hello), ZV_OK);
  ASSERT_EQ(out.output.WriteString(empty), ZV_OK);
  ASSERT_EQ(out.output.WritePointer(-1), ZV_OK);
  ASSERT_EQ(out.output.WritePointer(12), ZV_OK);
  ASSERT_EQ(out.output.WriteInt(3u), ZV_OK);
  ASSERT_EQ(out.output.WriteInt(-4), ZV_OK);
  // Spelled as -2147483647 - 1 so the literal stays an int; the written text "-2147483648" shows
  // the smallest int is not clipped.
  ASSERT_EQ(out.output.WriteLong(-2147483647 - 1), ZV_OK);
  ASSERT_EQ(out.output.WriteWord(word), ZV_OK);
  // WriteWord, WriteId and WriteEnum all write the bare word here, with no count or marker.
  ASSERT_EQ(out.output.WriteId(word), ZV_OK);
  ASSERT_EQ(out.output.WriteEnum(word), ZV_OK);
  ASSERT_EQ(out.output.WriteSequenceNumber(12), ZV_OK);
  EXPECT_EQ(out.Text(),
            "5 hello 0  $-1 $12 3 -4 -2147483648 exactcur exactcur exactcur -12 ");
}

// A string that the reader refuses unmarked is written with "@", and reads back.
TEST(ZvSatTokenOutput, StringsThatCouldEndARecordAreMarked) {
  // Per these cases, the "@" mark is added when "#" is last or is followed by a line end. A "#"
  // inside the text, or a line end alone, is written with the plain count.
  struct Case {
    std::string value;
    const char* written;
  } cases[] = {
      {"a#b", "3 a#b "},
      {"ab#", "@3 ab# "},
      {"a#\nb", "@4 a#\nb "},
      {"a\nb", "3 a\nb "},
  };
  for (const Case& c : cases) {
    TextOutput out;
    ASSERT_EQ(out.output.WriteString(ZvStdString(c.value.c_str())), ZV_OK);
    std::string text = out.Text();
    EXPECT_EQ(text, c.written);
    TextInput in(text);
    ZvStdString back;
    // Reading back must strip the "@" and give the stored characters only, line end included.
    ASSERT_EQ(in.input.ReadString(back), ZV_OK) << text;
    EXPECT_EQ(Str(back), c.value);
  }
}

TEST(ZvSatTokenOutput, LogicalsAndBooleans) {
  // An output built with 106 writes booleans as "1" and "0". One built with 700 refuses WriteBool
  // with ZV_FAIL.
  TextOutput out(106);
  ZvStdString f("forward"), t("reversed");
  // true picks the third argument and false the second, so the two calls write "reversed" then
  // "forward".
  ASSERT_EQ(out.output.WriteLogical(true, f, t), ZV_OK);
  ASSERT_EQ(out.output.WriteLogical(false, f, t), ZV_OK);
  ASSERT_EQ(out.output.WriteBool(true), ZV_OK);
  ASSERT_EQ(out.output.WriteBool(false), ZV_OK);
  EXPECT_EQ(out.Text(), "reversed forward 1 0 ");

  TextOutput later(700);
  EXPECT_EQ(later.output.WriteBool(true), ZV_FAIL);
  // A string built from a null pointer makes WriteLogical return ZV_OUT_OF_MEMORY, and nothing
  // reaches the text.
  ZvStdString bad(static_cast<const char*>(nullptr));
  EXPECT_EQ(later.output.WriteLogical(true, f, bad), ZV_OUT_OF_MEMORY);
  EXPECT_EQ(later.Text(), "");
}

// An empty word is refused in every form: an empty ZvStdString, an empty literal, a null pointer,
// and a logical whose chosen word is empty.
TEST(ZvSatTokenOutput, EmptyWordsAreNeverWritten) {
  TextOutput out;
  ZvStdString empty("");
  EXPECT_EQ(out.output.WriteWord(empty), ZV_FAIL);
  EXPECT_EQ(out.output.WriteWord(""), ZV_FAIL);
  EXPECT_EQ(out.output.WriteWord(static_cast<const char*>(nullptr)), ZV_FAIL);
  EXPECT_EQ(out.output.WriteLogical(true, "forward", ""), ZV_FAIL);
  EXPECT_EQ(out.Text(), "");
}

// An unbounded end is written "I" and a bounded one "F" then its value, low end first. Only a high
// of 2.5 gives "I F 2.500000000000000"; a default interval gives "I I".
TEST(ZvSatTokenOutput, Intervals) {
  TextOutput out;
  ZvSatInterval upper;
  upper.highBounded = true;
  upper.high = 2.5;
  ASSERT_EQ(out.output.WriteInterval(upper), ZV_OK);
  ASSERT_EQ(out.output.WriteInterval(ZvSatInterval()), ZV_OK);
  ZvSatInterval both;
  both.lowBounded = both.highBounded = true;
  both.low = -1.0;
  both.high = 1.0;
  ASSERT_EQ(out.output.WriteInterval(both), ZV_OK);
  EXPECT_EQ(out.Text(), "I F 2.500000000000000 I I F -1 F 1 ");
}

// "{ " and "} " change the subtype depth, which must return to zero after a balanced pair. After a
// line end the next tokens are indented four spaces, both at depth one and at depth three.
TEST(ZvSatTokenOutput, SubtypeBracesAndIndentation) {
  TextOutput out;
  ASSERT_EQ(out.output.WriteSubtypeStart(), ZV_OK);
  ASSERT_EQ(out.output.WriteWord("ref"), ZV_OK);
  ASSERT_EQ(out.output.WriteInt(3u), ZV_OK);
  ASSERT_EQ(out.output.WriteSubtypeEnd(), ZV_OK);
  EXPECT_EQ(out.output.GetSubtypeDepth(), 0u);
  ASSERT_EQ(out.output.WriteNewLine(), ZV_OK);
  ASSERT_EQ(out.output.WriteSubtypeStart(), ZV_OK);
  ASSERT_EQ(out.output.WriteNewLine(), ZV_OK);
  ASSERT_EQ(out.output.WriteSubtypeStart(), ZV_OK);
  ASSERT_EQ(out.output.WriteSubtypeStart(), ZV_OK);
  ASSERT_EQ(out.output.WriteNewLine(), ZV_OK);
  // The terminator writes "#" and a line end with no trailing space, and the depth reads zero
  // afterwards even with three braces open.
  ASSERT_EQ(out.output.WriteTerminator(), ZV_OK);
  ASSERT_EQ(out.output.WriteSequenceNumber(1), ZV_OK);
  EXPECT_EQ(out.Text(), "{ ref 3 } \n{ \n    { { \n    #\n-1 ");
  EXPECT_EQ(out.output.GetSubtypeDepth(), 0u);
}

// The first write of a subtype object gives its full text. A later write of the same pointer gives
// "{ ref N }", with N numbering the distinct objects written: a is 0 and b is 1.
TEST(ZvSatTokenOutput, SubtypesAreWrittenOnceThenReferenced) {
  ZvSatSubtypeUnknown a, b;
  ASSERT_EQ(a.SetWord("exactcur"), ZV_OK);
  ASSERT_EQ(b.SetWord("exactcur"), ZV_OK);
  TextOutput out;
  ASSERT_EQ(out.output.WriteSubtype(&a), ZV_OK);
  ASSERT_EQ(out.output.WriteSubtype(&a), ZV_OK);
  ASSERT_EQ(out.output.WriteSubtype(&b), ZV_OK);  // equal but not the same object
  ASSERT_EQ(out.output.WriteSubtype(&b), ZV_OK);
  EXPECT_EQ(out.Text(), "{ exactcur } { ref 0 } { exactcur } { ref 1 } ");
  qkos_ClearTrace();
  // A null subtype returns ZV_ASSERT_FAILURE and records it in the trace.
  EXPECT_EQ(out.output.WriteSubtype(nullptr), ZV_ASSERT_FAILURE);
  EXPECT_TRUE(TraceHas(ZV_ASSERT_FAILURE));
}

// A null curve or surface is written as "null_curve" or "null_surface". The other four definition
// writers return ZV_ASSERT_FAILURE for null and write nothing.
TEST(ZvSatTokenOutput, NestedDefinitionWriters) {
  TextOutput out;
  ASSERT_EQ(out.output.WriteCurve(nullptr), ZV_OK);
  ASSERT_EQ(out.output.WriteSurface(nullptr), ZV_OK);
  EXPECT_EQ(out.output.WritePcurve(nullptr), ZV_ASSERT_FAILURE);
  EXPECT_EQ(out.output.WriteBlendSupport(nullptr), ZV_ASSERT_FAILURE);
  EXPECT_EQ(out.output.WriteBoundaryGeom(nullptr), ZV_ASSERT_FAILURE);
  EXPECT_EQ(out.output.WriteVarRadius(nullptr), ZV_ASSERT_FAILURE);
  EXPECT_EQ(out.Text(), "null_curve null_surface ");
}

// With OpenOutput set, Open writes into the given sink, so the path, whose folder does not exist,
// is never opened.
TEST(ZvSatTokenOutput, OptionsCarryTheSink) {
  StringOutput sink;
  {
    ZvExportOptions options;
    options.OpenOutput = &sink;
    ZvSatStandardASCIIOutput output;
    ASSERT_EQ(output.Open(ZvStdString("/nonexistent/not/used.sat"), options), ZV_OK);
    ASSERT_EQ(output.WriteWord("body"), ZV_OK);
  }
  // The buffered word has reached the sink by the time the output is destroyed at the end of the
  // block.
  EXPECT_EQ(sink.m_text, "body ");
  ASSERT_EQ(sink.PutChar('x'), ZV_OK);  // still usable after the output is gone
}

// The sink takes three characters and then fails, so only "bod" arrives. WriteWord only buffers
// and succeeds; Flush reports the sink failure as 2004, and later writes keep returning 2004.
TEST(ZvSatTokenOutput, SinkFailuresAreReported) {
  StringOutput sink;
  sink.m_failAfter = 3;
  ZvSatStandardASCIIOutput output;
  output.AttachOutput(sink);
  ASSERT_EQ(output.WriteWord("body"), ZV_OK);  // still buffered
  qkos_ClearTrace();
  EXPECT_EQ(output.Flush(), 2004);
  EXPECT_EQ(output.WriteWord("lump"), 2004);
  EXPECT_TRUE(TraceHas(2004));
  EXPECT_EQ(sink.m_text, "bod");

  // An output never opened still buffers words, but flushing them returns 2004. Opening a path in
  // a missing folder returns 2004 too.
  ZvSatStandardASCIIOutput unopened;
  ASSERT_EQ(unopened.WriteWord("x"), ZV_OK);
  EXPECT_EQ(unopened.Flush(), 2004);

  ZvSatStandardASCIIOutput folder;
  EXPECT_EQ(folder.Open(ZvStdString("/nonexistent/folder/out.sat")), 2004);
}

}  // namespace
