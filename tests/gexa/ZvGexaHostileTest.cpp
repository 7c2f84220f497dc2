// Hostile record texts: truncated, malformed, oversized or nested too deep. Each must end with a
// result code; the sanitizer build of this program checks that nothing crashes or leaks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZvGexaFixtures.h"
#include "ZvGexaRecords.h"
#include "ZvInternalStringStream.h"

namespace {

using zvgexatest::GexaTest;
using zvgexatest::ReadFixture;
using zvgexatest::Str;
using zvgexatest::TextSource;

// Reads every record of the text (as a file is read); the first failure's code.
ZvResultCode ReadRecords(const std::string& text) {
  ZvGexaStack stack;
  return zvgexatest::ReadRecords(text, stack());
}

// Reads one record from a string, as the string entry point does.
ZvResultCode ReadFromString(const std::string& text) {
  ZvGexaStack stack;
  ZvStdAutoPtr<ZvGexaObject> holder;
  return UnSerializeFromString(Str(text), stack(), holder);
}

// Reads the fields of one NURBS curve record (after its tag).
ZvResultCode ReadCurveFields(const std::string& text) {
  ZvGexaStack stack;
  TextSource source(text);
  ZvLowLevelAsciiReader reader(true);
  ZV_CHECK(reader.AttachInput(source));
  curve* c = nullptr;
  ZV_CHECK(UnSerializeCurveFields(reader, stack(), c));
  return ZV_OK;
}

class ZvGexaHostileTest : public GexaTest {};

TEST_F(ZvGexaHostileTest, EveryFixtureTruncatedAnywhereEndsWithACode) {
  const std::string records = ReadFixture("records.gexa");
  for (size_t cut = 0; cut < records.size(); ++cut) {
    const std::string head = records.substr(0, cut);
    ZvResultCode rc = ReadRecords(head);
    // A cut after a whole record and its line end leaves whole records only.
    if (rc == ZV_OK) {
      EXPECT_TRUE(cut == 0 || records[cut - 1] == '\n') << cut;
    } else {
      EXPECT_EQ(rc, ZV_FAIL) << cut;
    }
    ZvResultCode single = ReadFromString(head);
    EXPECT_TRUE(single == ZV_OK || single == ZV_FAIL) << cut;
  }
  // Curve records (fields after the tag) cut anywhere.
  const std::string curves = ReadFixture("nurbs-curves.gexa");
  const std::string fields = curves.substr(curves.find('\n') + 1);
  for (size_t cut = 0; cut + 1 < fields.find("ZvGexaCURVE"); ++cut)
    EXPECT_EQ(ReadCurveFields(fields.substr(0, cut)), ZV_FAIL) << cut;
}

TEST_F(ZvGexaHostileTest, MalformedObjectRecordsAreRefused) {
  struct Case {
    const char* text;
    ZvResultCode code;
  };
  const Case cases[] = {
      {"zvgexapoint\n1 2 3\n", 1001},
      {"ZvGexaPoint\n1 2 3", 1001},
      {"ZvGexaPoint\n1 2\n", 1001},
      {"ZvGexaPoint\n1e999 2 3\n", 1001},
      {"ZvGexaPoint\n1 -1e999 3\n", 1001},
      {"ZvGexaPoint\nx 2 3\n", 1001},
      {"ZvGexaCoordinateSystem\n0 0 0\n1 0 0\n0 1 0\n0 0 -1\n", 1001},
      {"ZvGexaCoordinateSystem\n0 0 0\n0 0 0\n0 1 0\n0 0 1\n", 2161},
      {"ZvGexaTransformedObject\nZvGexaObjectNull\n5 5 0\n1 0 0 0 0 0\n", 1001},
      {"ZvGexaTransformedObject\nZvGexaObjectNull\n-1 3 4\nfull\n", 1001},
      {"ZvGexaTransformedObject\nZvGexaObjectNull\n3 3 4\n1 0 0\n", 1001},
      {"ZvGexaTransformedObject\nZvGexaObjectNull\n", 1001},
      {"ZvGexaTransformedObject\nZvGexaNoSuchThing\n3 3 4\n", 1001},
      {"ZvGexaAnnotation_v2\n0\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n-1\n", 1001},
      {"ZvGexaAnnotation_v2\n0\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n2147483647\n", 1001},
      {"ZvGexaAnnotation_v2\n0\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n1\n2 - -\n", 1001},
      {"ZvGexaAnnotation_v2\n0\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n1\n1 1 41 -\n1 1 1 1\n0 0 0\n"
       "0 - - 0 0\n1 0 0\n0\n0\n0\n",
       1001},
      {"ZvGexaAnnotation_v2\n0\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n1\n0 - -\n1 1 1 1\n0 0 0\n"
       "0 - - 0 0\n1 0 0\n0\n0\n0\n",
       1001},
      {"ZvGexaAnnotation_v2\n0\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n0\n0\n0\n1\n4 41\n", 1001},
      {"ZvGexaAnnotation_v2\n0\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n0\n0\n0\n1\n-\n", 1001},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadFromString(c.text), c.code) << c.text;
    EXPECT_EQ(ReadRecords(c.text), c.code) << c.text;
  }
}

TEST_F(ZvGexaHostileTest, MalformedCurveHeadersAreRefused) {
  struct Case {
    const char* text;
    ZvResultCode code;
  };
  const Case cases[] = {
      {"-1 3 0 2\n", 1001},           // negative n
      {"-5 -5 0 2\n", 1001},          //
      {"3 70000 0 2\n", 1001},        // 70000 would be 4464 in 16 bits
      {"3 65539 0 2\n", 1001},        // would be 3 in 16 bits
      {"3 0 0 2\n", 1001},            // no degree
      {"3 26 0 2\n", 1001},           // beyond the largest degree
      {"2 3 0 2\n", 1001},            // more degree than poles allow
      {"2147483647 3 0 2\n", 1001},   // the knot count would run past 32 bits
      {"20000000 3 0 2\n", 2151},     // more poles than the library holds
      {"3 3 0 2\n0 0\n1 1e999\n", 1001},
      {"1 1 0 3\n0 0\n", 1001},       // three-dimensional poles need a z
  };
  for (const Case& c : cases) EXPECT_EQ(ReadCurveFields(c.text), c.code) << c.text;
}

TEST_F(ZvGexaHostileTest, NestingBeyondAThousandRecordsIsRefused) {
  struct Case {
    int depth;
    ZvResultCode code;
  };
  const Case cases[] = {{999, 1000}, {1000, 1001}, {100000, 1001}};
  for (const Case& c : cases) {
    std::string text;
    for (int i = 0; i < c.depth; ++i) text += "ZvGexaTransformedObject\n";
    text += "ZvGexaObjectNull\n";
    for (int i = 0; i < c.depth; ++i) text += "3 3 4\n1 0 0 0\n0 1 0 0\n0 0 1 0\n0 0 0 1\nfull\n";
    EXPECT_EQ(ReadFromString(text), c.code) << c.depth;
  }
}

}  // namespace
