// The SAT token reader: the exact grammar of every token.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "ZvSatTestUtil.h"
#include "ZvSatKeptText.h"
#include "ZvSatRecord.h"
#include "ZvSatUnknown.h"

using namespace sattest;

namespace {

// Shared by the integer and pointer tests; value is checked only when rc is ZV_OK.
struct IntCase {
  const char* text;
  ZvResultCode rc;
  int value;
};

TEST(ZvSatTokenInput, Integers) {
  // Reading stops at the first character that cannot continue the number, so "12abc" gives 12.
  // "+-5" gives 0 because the "+" is a token by itself, and the next read starts at "-" (see
  // IntegerLeavesTheNextCharacter).
  const IntCase cases[] = {
      {"12 ", ZV_OK, 12},
      {"  -7\n", ZV_OK, -7},
      {"+5 ", ZV_OK, 5},
      {"12abc", ZV_OK, 12},
      {"+-5 ", ZV_OK, 0},  // the sign alone is the token
      {"2147483647 ", ZV_OK, 2147483647},
      {"-2147483648 ", ZV_OK, INT32_MIN},
      {"2147483648 ", ZV_FAIL, 0},  // outside 32 bits
      {"99999999999999999999999 ", ZV_FAIL, 0},
      {"x1 ", ZV_FAIL, 0},
      {"12", ZV_FAIL, 0},  // a number needs a character after it
      {"", ZV_FAIL, 0},
  };
  for (const IntCase& c : cases) {
    TextInput in(c.text);
    int value = 0;
    EXPECT_EQ(in.input.ReadInt(value), c.rc) << c.text;
    if (c.rc == ZV_OK) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

// The unsigned overload refuses a negative value and leaves its target untouched.
TEST(ZvSatTokenInput, UnsignedRefusesNegative) {
  TextInput in("-3 ");
  unsigned value = 77;
  EXPECT_EQ(in.input.ReadInt(value), ZV_FAIL);
  EXPECT_EQ(value, 77u);
}

TEST(ZvSatTokenInput, IntegerLeavesTheNextCharacter) {
  TextInput in("+-5 ");
  int value = 1;
  ASSERT_EQ(in.input.ReadInt(value), ZV_OK);
  EXPECT_EQ(value, 0);
  ASSERT_EQ(in.input.ReadInt(value), ZV_OK);
  EXPECT_EQ(value, -5);
}

// Each case gives a text and what ReadReal must return for it.
struct RealCase {
  const char* text;
  ZvResultCode rc;
  double value;
  // Why a refused number was refused, as the reader tells the record reader; empty when it
  // has nothing to add to its code.
  const char* refusal;
};

TEST(ZvSatTokenInput, Reals) {
  // The first invalid character ends a real ("1.2.3" gives 1.2). The smallest denormal reads
  // exactly, and "1e-400" underflows to 0 without failing, unlike the infinite cases below.
  const RealCase cases[] = {
      {"1.5 ", ZV_OK, 1.5, ""},
      {"l.5 ", ZV_OK, 1.5, ""},  // a first "l" is the digit 1
      {".5 ", ZV_OK, 0.5, ""},
      {"1e5 ", ZV_OK, 100000.0, ""},
      {"1.2.3 ", ZV_OK, 1.2, ""},
      {"-2.5E-3 ", ZV_OK, -2.5e-3, ""},
      {"4.9406564584124654e-324 ", ZV_OK, 4.9406564584124654e-324, ""},
      {"1e-400 ", ZV_OK, 0.0, ""},
      {"1.7976931348623157e308 ", ZV_OK, std::numeric_limits<double>::max(), ""},
      {"e5 ", ZV_FAIL, 0.0, ""},
      {"x ", ZV_FAIL, 0.0, ""},
      {"1.5", ZV_FAIL, 0.0, ""},
      // No number at all: a sign or a point starts a word, which must not be read as 0.
      {"-spline ", ZV_FAIL, 0.0, ""},
      {"- ", ZV_FAIL, 0.0, ""},
      {". ", ZV_FAIL, 0.0, ""},
      {"+-5 ", ZV_FAIL, 0.0, ""},
      {"-e5 ", ZV_FAIL, 0.0, ""},
      // Numbers that are not finite never reach a record.
      {"1e400 ", ZV_FAIL, 0.0, "the number \"1e400\" is not finite"},
      {"-1e999 ", ZV_FAIL, 0.0, "the number \"-1e999\" is not finite"},
      {"1.#INF ", ZV_FAIL, 0.0, "the number \"1.#INF\" is not finite"},
      {"-1.#IND ", ZV_FAIL, 0.0, "the number \"-1.#IND\" is not finite"},
      {"1.#QNAN}", ZV_FAIL, 0.0, "the number \"1.#QNAN\" is not finite"},
      {"inf ", ZV_FAIL, 0.0, "the number \"inf\" is not finite"},
      {"-Infinity ", ZV_FAIL, 0.0, "the number \"-Infinity\" is not finite"},
      {"nan ", ZV_FAIL, 0.0, "the number \"nan\" is not finite"},
      {"+NaN ", ZV_FAIL, 0.0, "the number \"+NaN\" is not finite"},
      {"info ", ZV_FAIL, 0.0, ""},
      {"-nano ", ZV_FAIL, 0.0, ""},
  };
  // Unlike integers, a sign or point alone fails. Only whole words such as "inf" or "nan" carry a
  // refusal naming the token, so "info" and "-nano" fail without one.
  for (const RealCase& c : cases) {
    SCOPED_TRACE(c.text);
    TextInput in(c.text);
    double value = 0.0;
    EXPECT_EQ(in.input.ReadReal(value), c.rc);
    // Checked in every case: a reader that has refused nothing reports an empty refusal.
    EXPECT_STREQ(in.input.GetRefusal(), c.refusal);
    if (c.rc == ZV_OK) {
      EXPECT_EQ(value, c.value);
    } else {
      EXPECT_EQ(value, 0.0) << "a refused number leaves its target as it was";
    }
  }
  // Every form of a real: position, vector, unit vector, interval bound.
  {
    // The third coordinate is not finite: the read fails, the refusal from ReadReal passes up, and
    // z keeps its old value.
    TextInput in("1 2 1e999 ");
    ZvSatPosition position{7, 7, 7};
    EXPECT_EQ(in.input.ReadPosition(position), ZV_FAIL);
    EXPECT_STREQ(in.input.GetRefusal(), "the number \"1e999\" is not finite");
    EXPECT_EQ(position.z, 7.0);
  }
  // A bound that is not finite fails the interval in both forms: a written "1e999" bound or a
  // "-inf" word.
  for (const char* text : {"F 0 F 1e999 ", "F -inf I "}) {
    TextInput in(text);
    ZvSatInterval interval;
    EXPECT_EQ(in.input.ReadInterval(interval), ZV_FAIL) << text;
  }
  {
    TextInput in("0 1.#INF 0 ");
    ZvSatVector vector{};
    EXPECT_EQ(in.input.ReadVector(vector), ZV_FAIL);
    // ClearRefusal empties the message, so a later refusal is not mixed with this one.
    in.input.ClearRefusal();
    EXPECT_STREQ(in.input.GetRefusal(), "");
  }
  // "-0" is read as a real with its sign: equal to zero but with the sign bit set.
  TextInput negativeZero("-0 ");
  double value = 1.0;
  ASSERT_EQ(negativeZero.input.ReadReal(value), ZV_OK);
  EXPECT_EQ(value, 0.0);
  EXPECT_TRUE(std::signbit(value));
}

TEST(ZvSatTokenInput, Pointers) {
  // A space may follow the "$", and a "#" ends the number. A number without "$" is no pointer.
  const IntCase cases[] = {
      {"$-1 ", ZV_OK, -1},
      {"$ 7 ", ZV_OK, 7},
      {"  $12#", ZV_OK, 12},
      {"7 ", ZV_FAIL, 0},
      {"$x ", ZV_FAIL, 0},
  };
  for (const IntCase& c : cases) {
    TextInput in(c.text);
    int value = 0;
    EXPECT_EQ(in.input.ReadPointer(value), c.rc) << c.text;
    if (c.rc == ZV_OK) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

// value is null for the cases that must fail.
struct StringCase {
  const char* text;
  ZvResultCode rc;
  const char* value;
};

TEST(ZvSatTokenInput, CountedStrings) {
  // A length, then one separator, then exactly that many characters. A newline can be the
  // separator. Zero or negative lengths give an empty string. A "#" inside the text is allowed
  // when it is neither last nor before a line end, as in "a#}" and "a\n#b".
  const StringCase cases[] = {
      {"5 hello ", ZV_OK, "hello"},
      {"@5 hello ", ZV_OK, "hello"},
      {"5\nhello", ZV_OK, "hello"},     // the newline is the separator
      {"5 \nhello", ZV_OK, "hello"},    // a line end before the text is skipped
      {"5 \r\nhello", ZV_OK, "hello"},
      {"0 ", ZV_OK, ""},
      {"-3 ", ZV_OK, ""},
      {"3 a#}", ZV_OK, "a#}"},
      // Unmarked, a "#" may not end the string nor come before a line end: it could be the
      // terminator of its record. Marked, it may.
      {"3 ab# ", ZV_FAIL, nullptr},
      {"4 a#\nb ", ZV_FAIL, nullptr},
      {"4 a#\rb ", ZV_FAIL, nullptr},
      {"@3 ab# ", ZV_OK, "ab#"},
      {"@4 a#\nb ", ZV_OK, "a#\nb"},
      {"4 a\nb# x", ZV_FAIL, nullptr},
      {"4 a\n#b ", ZV_OK, "a\n#b"},
      // "@" marks a length only before a digit.
      {"@+3 abc ", ZV_FAIL, nullptr},
      {"@ 3 abc ", ZV_FAIL, nullptr},
      {"5hello", ZV_FAIL, nullptr},
      {"5 hel", ZV_FAIL, nullptr},     // the input ends inside the text
      {"@2147483647 abc", ZV_FAIL, nullptr},
      {"x ", ZV_FAIL, nullptr},
  };
  for (const StringCase& c : cases) {
    TextInput in(c.text);
    ZvStdString value;
    EXPECT_EQ(in.input.ReadString(value), c.rc) << c.text;
    if (c.rc == ZV_OK) {
      EXPECT_EQ(Str(value), c.value) << c.text;
    }
  }
}

// ReadWord skips leading whitespace and stops at a tab as at a space.
TEST(ZvSatTokenInput, Words) {
  TextInput in("  exactcur\tnext");
  ZvStdString word;
  ASSERT_EQ(in.input.ReadWord(word), ZV_OK);
  EXPECT_EQ(Str(word), "exactcur");
  // A word at the very end of the input has no whitespace after it.
  EXPECT_EQ(in.input.ReadWord(word), ZV_FAIL);
  // The failed read still leaves the word in its target.
  EXPECT_EQ(Str(word), "next");
  EXPECT_EQ(in.input.ReadWord(word), ZV_FAIL);
}

// A "#" ends a word as it ends a record, unless a "." comes before it; at the start it is a word
// of its own. "@" glued to the token before it marks no length.
TEST(ZvSatTokenInput, WordsEndAtATerminator) {
  // Traced: in "2#l" the "#" ends "2" and is then a word by itself. "1.#INF" stays whole because
  // of its point. In "a##", each "#" is its own word.
  struct Case {
    const char* text;
    std::vector<std::string> words;
  } cases[] = {
      {"2#l x ", {"2", "#", "l", "x"}},
      {"#abc x ", {"#", "abc", "x"}},
      {"1.#INF x ", {"1.#INF", "x"}},
      {"I#\n-1 ", {"I", "#", "-1"}},
      {"a## ", {"a", "#", "#"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TextInput in(c.text);
    std::vector<std::string> words;
    ZvStdString word;
    while (!in.input.AtEndOfInput() && in.input.ReadWord(word) == ZV_OK) words.push_back(Str(word));
    EXPECT_EQ(words, c.words);
  }
  // After "$5" the "@3" is glued to the pointer, so it marks no length, and reading a string from
  // there fails.
  TextInput glued("$5@3 abc ");
  int pointer = 0;
  ZvStdString value;
  ASSERT_EQ(glued.input.ReadPointer(pointer), ZV_OK);
  EXPECT_EQ(glued.input.ReadString(value), ZV_FAIL);
}

struct LogicalCase {
  const char* text;
  const char* falseWord;
  const char* trueWord;
  ZvResultCode rc;
  bool value;
};

// A logical is read as either given word, as 0 or 1, or as F or T. "reversed_v" is also taken as
// true when the true word is "reverse_v".
TEST(ZvSatTokenInput, Logicals) {
  const LogicalCase cases[] = {
      {"forward ", "forward", "reversed", ZV_OK, false},
      {"0 ", "forward", "reversed", ZV_OK, false},
      {"F ", "forward", "reversed", ZV_OK, false},
      {"reversed ", "forward", "reversed", ZV_OK, true},
      {"1 ", "forward", "reversed", ZV_OK, true},
      {"T ", "forward", "reversed", ZV_OK, true},
      {"backward ", "forward", "reversed", ZV_FAIL, false},
      {"reversed_v ", "forward_v", "reverse_v", ZV_OK, true},
      {"reverse_v ", "forward_v", "reverse_v", ZV_OK, true},
  };
  for (const LogicalCase& c : cases) {
    TextInput in(c.text);
    // Starting from the opposite value shows whether the read wrote the target.
    bool value = !c.value;
    ZvStdString f(c.falseWord), t(c.trueWord);
    EXPECT_EQ(in.input.ReadLogical(value, f, t), c.rc) << c.text;
    if (c.rc == ZV_OK) {
      EXPECT_EQ(value, c.value) << c.text;
    } else {
      EXPECT_EQ(value, !c.value) << "unchanged on failure: " << c.text;
    }
  }
  TextInput in("forward ");
  bool value = true;
  ZvStdString bad(static_cast<const char*>(nullptr));
  ZvStdString t("reversed");
  // A word built from a null pointer makes the read fail with ZV_OUT_OF_MEMORY.
  EXPECT_EQ(in.input.ReadLogical(value, bad, t), ZV_OUT_OF_MEMORY);
}

TEST(ZvSatTokenInput, Booleans) {
  struct Case {
    unsigned version;
    const char* text;
    ZvResultCode rc;
    bool value;
  };
  // At version 106 a boolean is an integer, and any nonzero value is true (3 gives true). At 700
  // it is a word: the "no_" words read false, while "shear" and "1" fail.
  const Case cases[] = {
      {106, "0 ", ZV_OK, false},      {106, "3 ", ZV_OK, true},
      {700, "no_shear ", ZV_OK, false}, {700, "no_rotate ", ZV_OK, false},
      {700, "no_reflect ", ZV_OK, false}, {700, "shear ", ZV_FAIL, false},
      {700, "1 ", ZV_FAIL, false},
  };
  for (const Case& c : cases) {
    TextInput in(c.text, c.version);
    bool value = !c.value;
    EXPECT_EQ(in.input.ReadBool(value), c.rc) << c.text;
    if (c.rc == ZV_OK) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

// A default interval is unbounded at both ends; "I" marks an unbounded end and "F" marks an end
// followed by its value.
TEST(ZvSatTokenInput, Intervals) {
  ZvSatInterval def;
  EXPECT_FALSE(def.lowBounded);
  EXPECT_FALSE(def.highBounded);
  {
    TextInput in("I I ");
    ZvSatInterval v;
    v.lowBounded = v.highBounded = true;
    ASSERT_EQ(in.input.ReadInterval(v), ZV_OK);
    EXPECT_FALSE(v.lowBounded);
    EXPECT_FALSE(v.highBounded);
  }
  {
    TextInput in("F 0 F 1 ");
    ZvSatInterval v;
    ASSERT_EQ(in.input.ReadInterval(v), ZV_OK);
    EXPECT_TRUE(v.lowBounded && v.highBounded);
    EXPECT_EQ(v.low, 0.0);
    EXPECT_EQ(v.high, 1.0);
  }
  {
    TextInput in("F 0 X ");
    ZvSatInterval v;
    v.low = 9.0;
    EXPECT_EQ(in.input.ReadInterval(v), ZV_FAIL);
    // The read does not roll back: the low end it read stays in place after the high end fails.
    EXPECT_TRUE(v.lowBounded);  // the low end read before the failure stays
    EXPECT_EQ(v.low, 0.0);
  }
}

TEST(ZvSatTokenInput, PositionsAndVectors) {
  // The vector (3, 4, 0) has length 5, exactly representable, so the equality holds.
  TextInput in("1 2 3 3 4 0 0 0 1 ");
  ZvSatPosition p;
  ZvSatVector v;
  ZvSatUnitVector u;
  ASSERT_EQ(in.input.ReadPosition(p), ZV_OK);
  ASSERT_EQ(in.input.ReadVector(v), ZV_OK);
  ASSERT_EQ(in.input.ReadUnitVector(u), ZV_OK);
  EXPECT_EQ(p.z, 3.0);
  EXPECT_EQ(v.GetLength(), 5.0);
  EXPECT_EQ(u.z, 1.0);
}

TEST(ZvSatTokenInput, Punctuation) {
  // The "{" glued to the word and the "}#" glued together each still read as their own tokens.
  TextInput in("{exactcur }# ");
  EXPECT_EQ(in.input.ReadSubtypeStart(), ZV_OK);
  ZvStdString word;
  ASSERT_EQ(in.input.ReadWord(word), ZV_OK);
  EXPECT_EQ(Str(word), "exactcur");
  EXPECT_EQ(in.input.ReadSubtypeStart(), ZV_FAIL);  // a "}" stands there
  EXPECT_EQ(in.input.ReadSubtypeEnd(), ZV_OK);
  EXPECT_EQ(in.input.ReadTerminator(), ZV_OK);
  EXPECT_EQ(in.input.ReadTerminator(), ZV_FAIL);  // end of input
}

TEST(ZvSatTokenInput, UnknownDataStopsAtTheTerminator) {
  struct Case {
    const char* text;
    const char* kept;
  };
  // The data is kept up to the terminator, which is not consumed, so ReadTerminator succeeds
  // afterwards. Counted strings are taken whole ("@5 ab#cd", "@3 #}{"), so a "#" or brace inside
  // them ends nothing.
  const Case cases[] = {
      {"1 2 1.#INF 3 #", "1 2 1.#INF 3 "},
      {"#", ""},
      {" $1 @5 ab#cd 7 #", " $1 @5 ab#cd 7 "},  // a "#" inside a counted string is text
      {" @3 #}{ x#", " @3 #}{ x"},
      {" x@3 #", " x@3 "},                     // "@" inside a word starts no string
  };
  for (const Case& c : cases) {
    TextInput in(c.text);
    ZvStdString text;
    ASSERT_EQ(in.input.ReadUnknownData(text), ZV_OK) << c.text;
    EXPECT_EQ(Str(text), c.kept) << c.text;
    EXPECT_EQ(in.input.ReadTerminator(), ZV_OK) << c.text;
  }
  // The counted string wants 9 characters but the input ends after 3, so the read fails.
  TextInput truncated(" 1 2 @9 ab#");
  ZvStdString text;
  EXPECT_EQ(truncated.input.ReadUnknownData(text), ZV_FAIL);
}

TEST(ZvSatTokenInput, UnknownSubtypeDataReadsNestedSubtypesThroughTheTable) {
  ZvSatSubtypeData table;
  unsigned number = 0;
  // The table already holds subtype 0, so "ref 0" has something to name.
  ASSERT_EQ(table.AddSubtype(new ZvSatSubtype(), number), ZV_OK);
  TextInput in("abc { ref 0 } def }");
  in.input.SetSubtypeData(&table);
  ZvStdString text;
  ASSERT_EQ(in.input.ReadUnknownSubtypeData(text), ZV_OK);
  // The reading stops before the closing "}", which ReadSubtypeEnd then consumes.
  EXPECT_EQ(Str(text), "abc { def ");
  EXPECT_EQ(table.GetCount(), 1u);  // a reference defines nothing
  EXPECT_EQ(in.input.ReadSubtypeEnd(), ZV_OK);
}

TEST(ZvSatTokenInput, KeptTextHoldsTheNestedSubtypes) {
  ZvSatSubtypeData table;
  // The ZvSatKeptText overload takes the nested subtypes out of the text and records where each
  // stood. Whitespace is trimmed to single spaces: "one two three", where offset 4 follows "one "
  // and offset 8 follows "two ".
  TextInput in("  one { inner 5 }   two { ref 0 } three  }");
  in.input.SetSubtypeData(&table);
  ZvSatKeptText kept;
  ASSERT_EQ(in.input.ReadUnknownSubtypeData(kept), ZV_OK);
  EXPECT_EQ(Str(kept.GetText()), "one two three");
  ASSERT_EQ(kept.GetSubtypeCount(), 2u);
  EXPECT_EQ(kept.GetSubtypeOffset(0), 4u);
  EXPECT_EQ(kept.GetSubtypeOffset(1), 8u);
  // The definition of "inner" and its later "ref 0" point at the same table entry.
  EXPECT_EQ(kept.GetSubtype(0), kept.GetSubtype(1));
  EXPECT_EQ(table.GetCount(), 1u);
  EXPECT_STREQ(table.GetSubtype(0)->GetTypeName(), "inner");
}

TEST(ZvSatTokenInput, PeekAndEnd) {
  // PeekChar skips the whitespace and shows '@' without consuming it.
  TextInput in("  @x");
  char c = 0;
  ASSERT_EQ(in.input.PeekChar(c), ZV_OK);
  EXPECT_EQ(c, '@');
  EXPECT_FALSE(in.input.AtEndOfInput());
  // Input that holds only whitespace already counts as ended, and peeking fails.
  TextInput empty(" \n\t ");
  EXPECT_TRUE(empty.input.AtEndOfInput());
  EXPECT_EQ(empty.input.PeekChar(c), ZV_FAIL);
}

TEST(ZvSatTokenInput, OpenReportsMissingFiles) {
  ZvSatStandardASCIIInput input;
  ZvStdString name("/nonexistent/folder/file.sat");
  // A missing file makes Open fail, while a name built from null makes it fail with
  // ZV_OUT_OF_MEMORY.
  EXPECT_EQ(input.Open(name), ZV_FAIL);
  ZvStdString bad(static_cast<const char*>(nullptr));
  EXPECT_EQ(input.Open(bad), ZV_OUT_OF_MEMORY);
  int value = 0;
  // With no source attached, every read fails.
  EXPECT_EQ(input.ReadInt(value), ZV_FAIL);  // nothing to read from
}

TEST(ZvSatTokenInput, ReadsLongTextsAcrossItsBuffer) {
  // Tokens that straddle the reader's internal blocks read whole.
  std::string text;
  // 5000 pairs of 25 characters each make 125000 characters, so tokens cross block boundaries at
  // many points.
  for (int i = 0; i < 5000; ++i) text += "12345.678 @10 abcdefghij ";
  TextInput in(text);
  for (int i = 0; i < 5000; ++i) {
    double r = 0;
    ZvStdString s;
    ASSERT_EQ(in.input.ReadReal(r), ZV_OK) << i;
    ASSERT_EQ(r, 12345.678);
    ASSERT_EQ(in.input.ReadString(s), ZV_OK) << i;
    ASSERT_EQ(Str(s), "abcdefghij");
  }
  // After the last pair only whitespace remains, which counts as the end.
  EXPECT_TRUE(in.input.AtEndOfInput());
}

}  // namespace
