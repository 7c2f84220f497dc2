/*
 * Tests the free-formatted data record and its helpers: fields appended with their tags, copies
 * and comparison, state after failed allocations, the iterator's typed reads with defaults and
 * mismatch flags, and CreateStrings. CreateStrings turns each field into text through a converter
 * and passes lines of a fixed width to a receptacle. PlainConverter and Lines are the converter
 * and receptacle used here, so the produced lines can be compared with expected text. Calls return
 * 1000 on success and 1002 when an allocation fails.
 */
#include <gtest/gtest.h>

#include "ZvDeathRegex.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "qk/qkos.h"
#include "ZvFFD.h"
#include "ZvTestHooks.h"

namespace {

// Texts as they stand, integers and reals in plain decimal; strings whose text holds an H are
// splittable, as Hollerith strings are.
class PlainConverter : public ZvFFDDataToString {
 public:
  ZvStdString StringForm(const char* text) override { return ZvStdString(text); }
  ZvStdString IntegerForm(int value) override { return ZvStdString(std::to_string(value).c_str()); }
  ZvStdString RealForm(double value) override {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return ZvStdString(text);
  }
  // Runs the base conversion first, then marks a successfully converted string field as splittable
  // if its text holds an H. This lets plain test strings drive the split-after-count cases.
  ZvResultCode Make(ZvFFDTaggedDataType tag, const ZvFFDData& value, ZvStdString& text,
                    bool& splittable) override {
    ZvResultCode rc = ZvFFDDataToString::Make(tag, value, text, splittable);
    if (rc == 1000 && tag == ZvFFDString && text.find('H') != ZvStdString::npos) {
      splittable = true;
    }
    return rc;
  }
};

class Lines : public ZvFFDStringReceptacle {
 public:
  // Records every line and refuses the line whose 1-based number equals failAt by returning 1234;
  // with failAt 0 nothing is refused, because the count is at least 1 after the push.
  ZvResultCode PassString(const ZvStdString& line) override {
    EXPECT_EQ(line.IsOkay(), 1000);
    lines.push_back(line.c_str());
    return lines.size() == failAt ? 1234 : 1000;
  }
  std::vector<std::string> lines;
  size_t failAt = 0;
};

void AddStrings(ZvFreeFormattedData& data, std::vector<const char*> texts) {
  for (const char* t : texts) ASSERT_EQ(data.AddString(ZvStdString(t)), 1000);
}

// AddLogical and AddPointer store integer-tagged fields (true as 1, the pointer as -7).
// IncrementInteger changes only an integer field at a valid index.
TEST(ZvFreeFormattedDataTest, FieldsAndTheirTags) {
  ZvFreeFormattedData data;
  ZvFFDAssembler add(data);
  ASSERT_EQ(add.AddInteger(5), 1000);
  ASSERT_EQ(add.AddDefault(), 1000);
  ASSERT_EQ(add.AddReal(2.5), 1000);
  ASSERT_EQ(add.AddString(ZvStdString("abc")), 1000);
  ASSERT_EQ(add.AddLogical(true), 1000);
  ASSERT_EQ(add.AddPointer(-7), 1000);
  EXPECT_EQ(data.IsOkay(), 1000);
  ASSERT_EQ(data.Size(), 6u);
  const ZvFFDTaggedDataType tags[] = {ZvFFDInteger, ZvFFDDefault, ZvFFDReal,
                                      ZvFFDString,  ZvFFDInteger, ZvFFDInteger};
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(data.GetTag(i), tags[i]) << i;
  EXPECT_EQ(data.GetInteger(0), 5);
  EXPECT_EQ(data.GetReal(2), 2.5);
  EXPECT_STREQ(data.GetString(3), "abc");
  EXPECT_EQ(data.GetInteger(4), 1);
  EXPECT_EQ(data.GetInteger(5), -7);
  data.IncrementInteger(0);
  data.IncrementInteger(2);   // a real field: nothing
  data.IncrementInteger(99);  // outside: nothing
  EXPECT_EQ(data.GetInteger(0), 6);
  EXPECT_EQ(data.GetReal(2), 2.5);
}

TEST(ZvFreeFormattedDataTest, CopyOwnsItsTexts) {
  ZvFreeFormattedData data;
  AddStrings(data, {"one", "two"});
  ASSERT_EQ(data.AddReal(1.0), 1000);
  ZvFreeFormattedData copy(data);
  EXPECT_EQ(copy.IsOkay(), 1000);
  EXPECT_TRUE(copy == data);
  // Different pointers for equal texts: each record holds its own copy of every string.
  EXPECT_NE(copy.GetString(0), data.GetString(0));
  EXPECT_STREQ(copy.GetString(1), "two");
}

// Equality compares tags and values field by field; a NaN real makes records unequal even to
// themselves. The record with one integer orders before a, while a and c, which differ only in
// their string, order neither way.
TEST(ZvFreeFormattedDataTest, Equality) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  ZvFreeFormattedData a, b, c, d, e, f;
  ASSERT_EQ(a.AddString(ZvStdString("x")), 1000);
  ASSERT_EQ(a.AddDefault(), 1000);
  ASSERT_EQ(a.AddInteger(3), 1000);
  ASSERT_EQ(b.AddString(ZvStdString("x")), 1000);
  ASSERT_EQ(b.AddDefault(), 1000);
  ASSERT_EQ(b.AddInteger(3), 1000);
  ASSERT_EQ(c.AddString(ZvStdString("y")), 1000);
  ASSERT_EQ(c.AddDefault(), 1000);
  ASSERT_EQ(c.AddInteger(3), 1000);
  ASSERT_EQ(d.AddReal(nan), 1000);
  ASSERT_EQ(e.AddReal(nan), 1000);
  ASSERT_EQ(f.AddInteger(3), 1000);
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == c);
  EXPECT_FALSE(d == e);
  EXPECT_FALSE(d == d);
  EXPECT_FALSE(a == f);
  EXPECT_TRUE(f < a);
  EXPECT_FALSE(a < c);
  EXPECT_FALSE(c < a);
}

TEST(ZvFreeFormattedDataTest, FailedAppendsLeaveARecordThatIsOnlyDestroyed) {
  // Each allocation in turn fails while fields are appended; the record reports 1002 and its
  // destruction releases every text, also with more tags than values.
  for (uint32_t n = 1;; ++n) {
    ASSERT_LT(n, 500u);
    ZvFreeFormattedData data;
    ZvResultCode rc = 1000;
    ZvFailAllocationAfter(n);
    for (int k = 0; k < 40 && rc == 1000; ++k) {
      // Alternates integer and string fields; each string append also allocates for its argument
      // ZvStdString.
      rc = (k % 2) ? data.AddString(ZvStdString("text")) : data.AddInteger(k);
    }
    ZvFailAllocationAfter(0);
    if (rc == 1000) {
      EXPECT_EQ(data.IsOkay(), 1000);
      break;
    }
    EXPECT_EQ(rc, 1002);
    // A failure before the first append (the argument string) leaves the record sound.
    const ZvResultCode state = data.IsOkay();
    EXPECT_TRUE(state == 1002 || state == 1000) << state;
    // A copy must carry the same state, whether sound or failed.
    ZvFreeFormattedData copy(data);
    EXPECT_EQ(copy.IsOkay(), state);
  }
}

// Fields: integer 5, default, real 2.5. The default field gives the caller's 7.0 with no mismatch.
// An integer read of the real gives the default 9 and sets the mismatch flag. Advancing past the
// last field returns 2021 and leaves the position at 3, where reads give their defaults.
TEST(ZvFFDIteratorTest, ReadsWithDefaultsAndMismatches) {
  ZvFreeFormattedData data;
  ASSERT_EQ(data.AddInteger(5), 1000);
  ASSERT_EQ(data.AddDefault(), 1000);
  ASSERT_EQ(data.AddReal(2.5), 1000);
  ZvFFDIterator it(data);
  EXPECT_EQ(it.GetInteger(0), 5);
  EXPECT_EQ(it++, 1000);
  EXPECT_EQ(it.GetReal(7.0), 7.0);
  EXPECT_EQ(it++, 1000);
  EXPECT_EQ(it.GetInteger(9), 9);
  EXPECT_TRUE(it.HasMismatch());
  EXPECT_EQ(it++, 2021);
  EXPECT_EQ(it.GetPosition(), 3u);
  EXPECT_EQ(it++, 2021);
  EXPECT_EQ(it.GetPosition(), 3u);
  EXPECT_EQ(it.GetInteger(4), 4);
  EXPECT_EQ(it.GetString(ZvStdString("d")).IsOkay(), 1000);
  it.Reset();
  EXPECT_FALSE(it.HasMismatch());
  EXPECT_EQ(it.GetPosition(), 0u);
}

TEST(ZvFFDIteratorTest, TypedReadsTable) {
  ZvFreeFormattedData data;
  ASSERT_EQ(data.AddInteger(2), 1000);      // 0
  ASSERT_EQ(data.AddInteger(-3), 1000);     // 1
  ASSERT_EQ(data.AddInteger(1), 1000);      // 2
  ASSERT_EQ(data.AddReal(1e60), 1000);      // 3
  ASSERT_EQ(data.AddReal(-1.5), 1000);      // 4
  ASSERT_EQ(data.AddString(ZvStdString("s")), 1000);  // 5
  ASSERT_EQ(data.AddDefault(), 1000);       // 6
  const struct {
    uint32_t field;
    char read;  // l logical, u unsigned, r real, i integer
    double expected;
    bool mismatch;
  } rows[] = {
      {0, 'l', 1, true},        // 2 is no logical: the default (true)
      {2, 'l', 1, false},       {4, 'l', 0, true},  // a real: false, not the default
      {1, 'u', 8, true},        // negative: the default
      {0, 'u', 2, false},       {5, 'u', 0, true},  // a string: 0, not the default
      {3, 'r', 1e60, true},     // out of range, but the value
      {4, 'r', -1.5, false},    {1, 'r', -3, false},
      {5, 'r', 7, true},        {6, 'r', 7, false},
      {5, 'i', 9, true},        {6, 'u', 8, false},  {6, 'l', 1, false},
  };
  for (const auto& row : rows) {
    // A fresh iterator for each row, so one row's mismatch flag cannot leak into the next.
    ZvFFDIterator it(data);
    if (row.field) {
      ASSERT_EQ(it += static_cast<int>(row.field), 1000);
    }
    double got = 0;
    switch (row.read) {
      case 'l': got = it.GetLogical(true); break;
      case 'u': got = it.GetUnsignedInteger(8); break;
      case 'r': got = it.GetReal(7.0); break;
      default: got = it.GetInteger(9); break;
    }
    EXPECT_EQ(got, row.expected) << row.field << row.read;
    EXPECT_EQ(it.HasMismatch(), row.mismatch) << row.field << row.read;
  }
  ZvFFDIterator it(data);
  ASSERT_EQ(it += 5, 1000);
  ZvStdString s = it.GetString(ZvStdString("default"));
  ASSERT_EQ(s.IsOkay(), 1000);
  EXPECT_STREQ(s.c_str(), "s");
}

// A move happens only when the target lies within 0 to Size - 1; otherwise the position stays, yet
// the call still returns 1000. From 3, +1 would reach 4, the size; from 1, -2 would reach -1.
TEST(ZvFFDIteratorTest, MovingByAnOffset) {
  ZvFreeFormattedData data;
  for (int k = 0; k < 4; ++k) ASSERT_EQ(data.AddInteger(k), 1000);
  ZvFFDIterator it(data);
  EXPECT_EQ(it += 3, 1000);
  EXPECT_EQ(it.GetPosition(), 3u);
  EXPECT_EQ(it += 1, 1000);  // would reach the end: stays
  EXPECT_EQ(it.GetPosition(), 3u);
  EXPECT_EQ(it += -2, 1000);
  EXPECT_EQ(it.GetPosition(), 1u);
  EXPECT_EQ(it += -2, 1000);  // would be negative: stays
  EXPECT_EQ(it.GetPosition(), 1u);
}

// The prefix starts the first line, a separator follows each field, and the terminator ends the
// last. A field that does not fit starts a new line, which can leave an empty first line.
// Splittable fields break at the width: "ab,11HHELLO WORLD;" becomes "ab,11HHE", "LLO WORL", "D;".
// The count and its H are never broken apart: "abcdef,3H" would need 9 columns, so "3HXYZ" moves
// whole to the next line.
TEST(ZvFFDCreateStringsTest, LinesOfFixedWidth) {
  const struct {
    const char* name;
    std::vector<const char*> fields;
    const char* prefix;
    uint32_t width;
    char terminator;
    std::vector<std::string> lines;
  } rows[] = {
      {"no fields", {}, "P", 8, ';', {"P;"}},
      {"no fields, no terminator", {}, "P", 8, '\0', {"P"}},
      {"three short texts", {"a", "bb", "ccc"}, "", 8, ';', {"a,bb,", "ccc;"}},
      {"field as wide as a line", {"a", "12345678", "b"}, "", 8, ';', {"a,", "12345678,", "b;"}},
      {"wide field first", {"123456789"}, "", 8, ';', {"", "123456789;"}},
      {"prefix on the first line only", {"abc", "def"}, "PFX", 8, ';', {"PFXabc,", "def;"}},
      {"split after the count", {"ab", "11HHELLO WORLD"}, "", 8, ';',
       {"ab,11HHE", "LLO WORL", "D;"}},
      {"count stays whole on its line", {"abcde", "3HXYZ"}, "", 8, ';', {"abcde,3H", "XYZ;"}},
      {"count moves whole to a new line", {"abcdef", "3HXYZ"}, "", 8, ';', {"abcdef,", "3HXYZ;"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ZvFreeFormattedData data;
    AddStrings(data, row.fields);
    PlainConverter converter;
    Lines out;
    EXPECT_EQ(data.CreateStrings(ZvStdString(row.prefix), converter, row.width, ',',
                                 row.terminator, out),
              1000);
    EXPECT_EQ(out.lines, row.lines);
  }
}

TEST(ZvFFDCreateStringsTest, MixedFieldsAndFailures) {
  ZvFreeFormattedData data;
  ASSERT_EQ(data.AddInteger(12), 1000);
  ASSERT_EQ(data.AddDefault(), 1000);
  ASSERT_EQ(data.AddReal(2.5), 1000);
  PlainConverter converter;
  Lines out;
  // Prefix "110", then "12", an empty default field and "2.5", each followed by a separator or the
  // terminator: 11 characters, well within width 20.
  EXPECT_EQ(data.CreateStrings(ZvStdString("110"), converter, 20, ',', ';', out), 1000);
  EXPECT_EQ(out.lines, (std::vector<std::string>{"11012,,2.5;"}));

  // A prefix as long as the width is refused before any line.
  Lines none;
  qkos_ClearTrace();
  // An 8-character prefix at width 8 leaves no room for any field: the call returns 1005 and no
  // line reaches the receptacle.
  EXPECT_EQ(data.CreateStrings(ZvStdString("12345678"), converter, 8, ',', ';', none), 1005);
  EXPECT_TRUE(none.lines.empty());

  // A receptacle that refuses a line stops the formatter.
  ZvFreeFormattedData many;
  AddStrings(many, {"aaaa", "bbbb", "cccc"});
  Lines refusing;
  refusing.failAt = 1;
  // Width 6 fits only "aaaa," on the first line; the receptacle refuses it, and CreateStrings
  // returns that 1234 without passing further lines.
  EXPECT_EQ(many.CreateStrings(ZvStdString(""), converter, 6, ',', ';', refusing), 1234);
  EXPECT_EQ(refusing.lines.size(), 1u);
}

using ZvFFDDeathTest = ::testing::Test;

// Converting a field with the ZvFFDLostString tag ends the process with exit code 1 and a message
// naming GetStringForm.
TEST_F(ZvFFDDeathTest, UnknownTagEndsTheProcess) {
  PlainConverter converter;
  ZvStdString text;
  bool splittable = false;
  EXPECT_EXIT(converter.Make(ZvFFDLostString, ZvFFDData(0), text, splittable),
              ::testing::ExitedWithCode(1), ZV_DEATH_RE("ZvFFDData::GetStringForm hit random state"));
}

}  // namespace
