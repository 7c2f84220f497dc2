// Surface records: the fixture surfaces.gexa is written byte for byte from surfaces built in code
// and reads back to the same records (also under a decimal-comma locale); the typed surface
// reader; and hostile records, which end with a code and take no memory for what they promise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ZvGexaCommaLocale.h"
#include "ZvGexaSurfaceFixtures.h"
#include "ZvInternalStringStream.h"

namespace {

using zvgexatest::GexaTest;
using zvgexatest::ReadFixture;
using zvgexatest::RecordOf;
using zvgexatest::Str;
using zvgexatest::TextSource;

typedef std::vector<std::unique_ptr<ZvGexaObject>> Objects;

class ZvGexaSurfaceRecordsTest : public GexaTest {};

void CheckSurfaceRecords() {
  const std::string golden = ReadFixture("surfaces.gexa");
  ZvGexaStack stack;
  EXPECT_EQ(zvgexatest::RecordsOf(zvgexatest::SurfaceFixtureObjects(stack())), golden);
  Objects read;
  ASSERT_EQ(zvgexatest::ReadRecords(golden, stack(), &read), ZV_OK);
  EXPECT_EQ(zvgexatest::RecordsOf(read), golden);
  // Kinds and type words as read, and the torus flags kept.
  const char* const words[] = {"plane", "cylinder", "cylinder", "cone", "cone", "cone", "sphere",
                               "torus", "torus", "degenerate torus", "degenerate torus",
                               "NURBS surface", "NURBS surface"};
  ASSERT_EQ(read.size(), std::size(words));
  for (size_t i = 0; i < read.size(); ++i) {
    ASSERT_EQ(read[i]->GetMajorType(), kZvGexaMajorSurface);
    ZvStdString text;
    ASSERT_EQ(static_cast<const ZvGexaSurface&>(*read[i]).GetTypeString(text), ZV_OK);
    EXPECT_EQ(zvgexatest::Std(text), words[i]);
  }
  EXPECT_TRUE(static_cast<const ZvGexaTorus&>(*read[9]).GetSelectOuter());
  EXPECT_FALSE(static_cast<const ZvGexaTorus&>(*read[10]).GetSelectOuter());
}

TEST_F(ZvGexaSurfaceRecordsTest, TheFixtureIsWrittenAndReadBackUnchanged) { CheckSurfaceRecords(); }

TEST_F(ZvGexaSurfaceRecordsTest, RecordsAreTheSameUnderADecimalCommaLocale) {
  zvgexatest::CommaLocaleScope comma;
  if (!comma.Active()) GTEST_SKIP() << "no decimal-comma locale could be had on this machine";
  CheckSurfaceRecords();
}

TEST_F(ZvGexaSurfaceRecordsTest, TheNurbsRecordHasItsHeaderPointsAndKnots) {
  ZvGexaStack stack;
  ZvGexaSURFACE bicubic(zvgexatest::BicubicRecord(stack()), stack());
  ZvGexaSURFACE rational(zvgexatest::RationalRecord(stack()), stack());
  struct Case {
    const ZvGexaSURFACE* surface;
    const char* header;
    size_t pointLines, numbersPerPoint, knotLines;
  };
  const Case cases[] = {{&bicubic, "3 3 3 3 0", 16, 3, 16}, {&rational, "2 2 2 2 1", 9, 4, 12}};
  for (const Case& c : cases) {
    const std::string text = RecordOf(c.surface);
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
      lines.push_back(text.substr(at, end - at));
    ASSERT_EQ(lines.size(), 2 + c.pointLines + c.knotLines);
    EXPECT_EQ(lines[0], "ZvGexaSURFACE");
    EXPECT_EQ(lines[1], c.header);
    for (size_t i = 2; i < 2 + c.pointLines; ++i)
      EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), '.'), long(c.numbersPerPoint));
  }
  // The free writer writes the same record, and so does its file form.
  ZvStdString text;
  ZvInternalStringOutput output(text);
  ASSERT_EQ(Serialize(bicubic.GetSurface(), output), ZV_OK);
  EXPECT_EQ(zvgexatest::Std(text), RecordOf(&bicubic));
  const std::string path = ::testing::TempDir() + "zvgexa_surface_record";
  ASSERT_EQ(Serialize(bicubic.GetSurface(), Str(path)), ZV_OK);
  ZvStdAutoPtr<ZvGexaSurface> fromFile;
  ASSERT_EQ(UnSerialize(Str(path), stack(), fromFile), ZV_OK);
  EXPECT_EQ(RecordOf(fromFile.get()), RecordOf(&bicubic));
  std::remove(path.c_str());
  EXPECT_EQ(UnSerialize(Str(path), stack(), fromFile), ZV_FAIL);
  EXPECT_EQ(Serialize(static_cast<const surface*>(nullptr), output), ZV_FAIL);
}

// Reads the fields after the tag into an existing object.
ZvResultCode ReadFieldsInto(ZvGexaObject& object, const std::string& fields, stacks* stack) {
  TextSource source(fields);
  ZvLowLevelAsciiReader reader(true);
  ZV_CHECK(reader.AttachInput(source));
  ZV_CHECK(object.UnSerialize(reader, stack));
  return ZV_OK;
}

TEST_F(ZvGexaSurfaceRecordsTest, AnalyticRecordsCutShortLeaveTheSurfaceUnchanged) {
  ZvGexaStack stack;
  for (const zvgexatest::AnalyticRow& row : zvgexatest::AnalyticTable()) {
    const std::string record = RecordOf(row.surface.get());
    const std::string fields = record.substr(record.find('\n') + 1);
    // Cut in every number of the last line (after the frame) and in the frame.
    for (size_t cut = 0; cut + 1 < fields.size(); ++cut) {
      ZvGexaSurface* copy = nullptr;
      ASSERT_EQ(row.surface->MakeCopy(copy), ZV_OK);
      std::unique_ptr<ZvGexaSurface> target(copy);
      EXPECT_EQ(ReadFieldsInto(*target, fields.substr(0, cut), stack()), ZV_FAIL) << row.name;
      EXPECT_EQ(RecordOf(target.get()), record) << row.name << " " << cut;
    }
  }
  // The plane stops after its third number: the read's code, the plane as it was.
  ZvGexaPlane plane;
  plane.SetPlane(zvgexatest::TiltedFrame(), 1, 2, 3, 4, 5);
  const std::string before = RecordOf(&plane);
  EXPECT_EQ(ReadFieldsInto(plane, "0 0 0\n1 0 0\n0 1 0\n0 0 1\n7 8 9", stack()), ZV_FAIL);
  EXPECT_EQ(RecordOf(&plane), before);
  // A frame that breaks the frame rule is refused the same way.
  EXPECT_EQ(ReadFieldsInto(plane, "0 0 0\n1 0 0\n0 1 0\n0 0 -1\n7 8 9 10 11\n", stack()), ZV_FAIL);
  EXPECT_EQ(RecordOf(&plane), before);
  // A torus record with a radius that is not positive.
  ZvGexaTorus torus;
  ASSERT_EQ(torus.SetTorus(ZvCoordinateSystem(), 3, 1), ZV_OK);
  EXPECT_EQ(ReadFieldsInto(torus, "0 0 0\n1 0 0\n0 1 0\n0 0 1\n3 -1 1\n", stack()), ZV_FAIL);
  EXPECT_EQ(torus.GetMinorRadius(), 1);
}

TEST_F(ZvGexaSurfaceRecordsTest, TheTypedReaderTakesSurfacesAndTheNullRecordOnly) {
  ZvGexaStack stack;
  ZvGexaPlane plane;
  plane.SetPlane(ZvCoordinateSystem(), 0, 1, 0, 1, 1);
  struct Case {
    std::string text;
    ZvResultCode code;
    bool emptied;  // else the holder keeps the plane it had
  };
  const Case cases[] = {{"ZvGexaPoint\n1 2 3\n", ZV_FAIL, false},
                        {"ZvGexaCoordinateSystem\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n", ZV_FAIL, false},
                        {"ZvGexaSphere\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n", ZV_FAIL, false},
                        {"ZvGexaObjectNull\n", ZV_OK, true}};
  for (const Case& c : cases) {
    ZvStdAutoPtr<ZvGexaSurface> holder(new ZvGexaPlane);
    ZvGexaSurface* before = holder.get();
    TextSource source(c.text);
    ZvLowLevelAsciiReader reader(true);
    ASSERT_EQ(reader.AttachInput(source), ZV_OK);
    EXPECT_EQ(UnSerialize(reader, stack(), holder), c.code) << c.text;
    EXPECT_EQ(holder.get(), c.emptied ? nullptr : before) << c.text;
  }
  // A NURBS surface read without a stack has nowhere to keep its record.
  {
    ZvStdAutoPtr<ZvGexaObject> object;
    EXPECT_EQ(UnSerializeFromString(Str(RecordOf(zvgexatest::SurfaceFixtureObjects(stack())[11]
                                                     .get())),
                                    nullptr, object),
              ZV_FAIL);
  }
  ZvStdAutoPtr<ZvGexaSurface> holder;
  TextSource source(RecordOf(&plane));
  ZvLowLevelAsciiReader reader(true);
  ASSERT_EQ(reader.AttachInput(source), ZV_OK);
  ASSERT_EQ(UnSerialize(reader, stack(), holder), ZV_OK);
  ASSERT_NE(holder.get(), nullptr);
  EXPECT_EQ(holder->GetMinorType(), kZvGexaSurfacePlane);
}

// Reads the fields of a NURBS surface record after its tag; the bytes the stack took.
ZvResultCode ReadNurbsFields(const std::string& text, uint64_t& taken) {
  ZvGexaStack stack;
  TextSource source(text);
  ZvLowLevelAsciiReader reader(true);
  ZV_CHECK(reader.AttachInput(source));
  surface* record = nullptr;
  ZvResultCode rc = UnSerializeSurfaceFields(reader, stack(), record);
  taken = S_bytes(stack());
  return rc;
}

TEST_F(ZvGexaSurfaceRecordsTest, HostileNurbsHeadersEndWithACodeAndTakeNothing) {
  struct Case {
    const char* text;
    ZvResultCode code;
  };
  const Case cases[] = {
      {"-1 3 3 3 0\n", 1001},                  // negative sizes
      {"3 -5 3 3 0\n", 1001},                  //
      {"-2147483648 -2147483648 1 1 0\n", 1001},
      {"3 3 70000 3 0\n", 1001},               // would be 4464 in 16 bits
      {"3 3 3 65539 0\n", 1001},               // would be 3 in 16 bits
      {"3 3 0 3 0\n", 1001},                   // no degree
      {"30 30 26 3 0\n", 1001},                // beyond the largest degree
      {"2 3 3 3 0\n", 1001},                   // more degree than poles allow
      {"3 2 3 3 0\n", 1001},
      {"65536 65536 3 3 0\n", 1001},           // a net of more than 2^32 poles
      {"2147483647 1 3 1 0\n", 1001},          // the knot count would pass 32 bits
      {"1000000 1000000 3 3 0\n", 1001},
      {"10000 10000 3 3 0\n0 0 0\n", 1001},    // 10^8 poles promised, one given
      {"20000000 1 3 1 0\n", 1001},            // the text ends long before
      {"3 3 3 3 0\n", 1001},                   // no net at all
      {"3 3 3 3 0\n0 0 0\n0 0 1e999\n", 1001}, // a number that is no finite double
      {"1 1 1 1 1\n0 0 0\n", 1001},            // a rational net needs weights
      {"3 3 3 3", 1001},                       // the header itself cut short
      {"1 1 1 1 0\n0 0 0\n0 1 0\n1 0 0\n1 1 0\n0\n0\n1\n1\n0\n1\n0.5\n1\n", 1001},  // v knots fall
  };
  for (const Case& c : cases) {
    uint64_t taken = 1;
    EXPECT_EQ(ReadNurbsFields(c.text, taken), c.code) << c.text;
    EXPECT_EQ(taken, 0u) << c.text;
  }
  // A whole record takes its memory once it has been read; one knot short, it takes none.
  std::string text = "1 1 1 1 0\n";
  for (int i = 0; i < 4; ++i) text += "0 0 0\n";
  text += "0\n0\n1\n1\n0\n0\n1\n";
  uint64_t taken = 1;
  EXPECT_EQ(ReadNurbsFields(text, taken), ZV_FAIL);
  EXPECT_EQ(taken, 0u);
  EXPECT_EQ(ReadNurbsFields(text + "1\n", taken), ZV_OK);
  EXPECT_GT(taken, 0u);
}

TEST_F(ZvGexaSurfaceRecordsTest, EveryRecordTruncatedAnywhereEndsWithACode) {
  ZvGexaStack stack;
  for (const auto& object : zvgexatest::SurfaceFixtureObjects(stack())) {
    const std::string record = RecordOf(object.get());
    for (size_t cut = 1; cut < record.size(); ++cut) {
      ZvGexaStack reading;
      EXPECT_EQ(zvgexatest::ReadRecords(record.substr(0, cut), reading()), ZV_FAIL)
          << record.substr(0, cut);
    }
  }
}

}  // namespace
