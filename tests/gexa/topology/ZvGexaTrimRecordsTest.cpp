// Text records of trim loops and trimmed surfaces.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZvGexaAttributeList.h"
#include "ZvGexaFixtures.h"
#include "ZvGexaPlane.h"
#include "ZvGexaStraight.h"
#include "ZvGexaTestSupport.h"
#include "ZvGexaTrimmedSurface.h"

using zvgexatest::ReadRecords;

namespace {

class ZvGexaTrimRecordsTest : public zvgexatest::GexaTest {};

// Serializes one object and returns its text; building from c_str() stops at the first NUL.
std::string Text(const ZvGexaObject* object) {
  ZvStdString text;
  EXPECT_EQ(SerializeToString(object, text), ZV_OK);
  return text.c_str();
}

// The record of the 0..2 by 0..1 plane that the tests below build, so expected strings can embed
// it verbatim.
std::string PlaneRecord() {
  ZvGexaPlane plane;
  EXPECT_EQ(plane.SetPlane(ZvCoordinateSystem(), 0, 2, 0, 1, 1), ZV_OK);
  return Text(&plane);
}

// The record of the straight from (0, 0, 0) to (2, 0, 0) used as the model curve below.
std::string StraightRecord() {
  ZvGexaStraight straight(0, 0, 0, 2, 0, 0);
  return Text(&straight);
}

// A name property for AddAttribute; the caller gives it away.
ZvGexaNameProperty* Name(const char* text) {
  ZvGexaNameProperty* name = new ZvGexaNameProperty;
  EXPECT_EQ(name->SetName(ZvStdString(text)), ZV_OK);
  return name;
}

// Layout of a trim loop record: class line, model curve record, "ZvGexaObjectNull" for the missing
// parameter curve, then the preference 2. Reading it and writing it again must give the same text.
TEST_F(ZvGexaTrimRecordsTest, ATrimLoopWithOnlyAModelSpaceCurve) {
  ZvGexaStraight model(0, 0, 0, 2, 0, 0);
  ZvGexaTrimLoop loop(&model, nullptr, 2, false);
  const std::string expected =
      "ZvGexaTrimLoop\n" + StraightRecord() + "ZvGexaObjectNull\n2\n";
  ASSERT_EQ(Text(&loop), expected);
  ZvGexaStack stack;
  std::vector<std::unique_ptr<ZvGexaObject>> objects;
  ASSERT_EQ(ReadRecords(expected, stack(), &objects), ZV_OK);
  ASSERT_EQ(objects.size(), 1u);
  const ZvGexaTrimLoop& read = static_cast<const ZvGexaTrimLoop&>(*objects[0]);
  EXPECT_NE(read.GetModelSpaceLoop(), nullptr);
  EXPECT_EQ(read.GetParameterSpaceLoop(), nullptr);
  EXPECT_EQ(read.GetPreference(), 2u);
  EXPECT_EQ(Text(&read), expected);
}

TEST_F(ZvGexaTrimRecordsTest, TrimmedSurfacesEndInANamingCommentThatIsNotReadBack) {
  ZvGexaPlane plane;
  ASSERT_EQ(plane.SetPlane(ZvCoordinateSystem(), 0, 2, 0, 1, 1), ZV_OK);
  ZvGexaTrimmedSurface face(&plane, false);
  // Marking the loops ordered writes the first flag as 1; the fourth field is the loop count, here
  // 0 (a later test writes 3 and follows it with three loop records).
  face.MarkTrimLoopsCorrectlyOrdered();
  face.AddAttribute(Name("lid"));
  // The name only appears inside the closing comment, which is why reading it back loses it.
  const std::string expected = "ZvGexaTrimmedSurface\n" + PlaneRecord() +
                               "1 0 0 0 0\n/* End ZvGexaTrimmedSurface lid*/";
  ASSERT_EQ(Text(&face), expected);
  // Two records meet on one line and read back one after the other.
  ZvGexaStack stack;
  std::vector<std::unique_ptr<ZvGexaObject>> objects;
  ASSERT_EQ(ReadRecords(expected + expected, stack(), &objects), ZV_OK);
  ASSERT_EQ(objects.size(), 2u);
  for (const auto& object : objects) {
    EXPECT_EQ(object->GetFirstAttribute(), nullptr);
    EXPECT_EQ(Text(object.get()), "ZvGexaTrimmedSurface\n" + PlaneRecord() +
                                      "1 0 0 0 0\n/* End ZvGexaTrimmedSurface */");
  }
}

TEST_F(ZvGexaTrimRecordsTest, ANameHoldingACommentEndStillReadsBack) {
  ZvGexaPlane plane;
  ASSERT_EQ(plane.SetPlane(ZvCoordinateSystem(), 0, 2, 0, 1, 1), ZV_OK);
  ZvGexaTrimmedSurface face(&plane, false);
  face.AddAttribute(Name("a*/b*/"));
  const std::string text = Text(&face);
  EXPECT_NE(text.find("/* End ZvGexaTrimmedSurface a* /b* /*/"), std::string::npos) << text;
  ZvGexaStack stack;
  std::vector<std::unique_ptr<ZvGexaObject>> objects;
  ASSERT_EQ(ReadRecords(text + text, stack(), &objects), ZV_OK);
  EXPECT_EQ(objects.size(), 2u);
}

// In the flags line "1 2 1 3 0", the 2 reads as false (outer loop not natural) and is written back
// as 0; the 3 is the count of the three loop records that follow.
TEST_F(ZvGexaTrimRecordsTest, FlagValuesOtherThanOneReadAsFalse) {
  ZvGexaStraight edge(0, 0, 0, 2, 0, 0);
  // One straight serves as both the model and the parameter curve, borrowed.
  ZvGexaTrimLoop loop(&edge, &edge, 1, false);
  const std::string loopText = Text(&loop);
  const std::string text = "ZvGexaTrimmedSurface\n" + PlaneRecord() + "1 2 1 3 0\n" + loopText +
                           loopText + loopText + "/* End ZvGexaTrimmedSurface */";
  ZvGexaStack stack;
  std::vector<std::unique_ptr<ZvGexaObject>> objects;
  ASSERT_EQ(ReadRecords(text, stack(), &objects), ZV_OK);
  const ZvGexaTrimmedSurface& face = static_cast<const ZvGexaTrimmedSurface&>(*objects[0]);
  EXPECT_TRUE(face.AreTrimLoopsCorrectlyOrdered());
  EXPECT_FALSE(face.IsOuterTrimLoopNatural());
  EXPECT_TRUE(face.AreTrimLoopsCorrectlyOriented());
  EXPECT_EQ(face.GetTrimLoops().size(), 3u);
  EXPECT_FALSE(face.NeedsInverting());
  EXPECT_EQ(Text(&face), "ZvGexaTrimmedSurface\n" + PlaneRecord() + "1 0 1 3 0\n" + loopText +
                             loopText + loopText + "/* End ZvGexaTrimmedSurface */");
}

// Each record names a class but cannot build it: a null surface, a null loop entry, a plane where
// a curve belongs, and a trim loop where a surface belongs. ReadRecords must give ZV_FAIL for
// every one.
TEST_F(ZvGexaTrimRecordsTest, RecordsThatCannotMakeAnObjectAreRefused) {
  ZvGexaStack stack;
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"null surface", "ZvGexaTrimmedSurface\nZvGexaObjectNull\n0 0 0 0 0\n/* End */"},
      {"null loop", "ZvGexaTrimmedSurface\n" + PlaneRecord() +
                        "0 0 0 1 0\nZvGexaObjectNull\n/* End */"},
      {"surface as a curve", "ZvGexaTrimLoop\n" + PlaneRecord() + "ZvGexaObjectNull\n2\n"},
      {"loop as a surface", "ZvGexaTrimmedSurface\nZvGexaTrimLoop\nZvGexaObjectNull\n"
                            "ZvGexaObjectNull\n2\n0 0 0 0 0\n/* End */"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadRecords(c.text, stack()), ZV_FAIL) << c.name;
  }
  // The typed reader refuses the other class.
  ZvGexaPlane plane;
  ASSERT_EQ(plane.SetPlane(ZvCoordinateSystem(), 0, 2, 0, 1, 1), ZV_OK);
  ZvGexaTrimmedSurface face(&plane, false);
  zvgexatest::TextSource source(Text(&face));
  ZvLowLevelAsciiReader reader(true);
  ASSERT_EQ(reader.AttachInput(source), ZV_OK);
  ZvStdAutoPtr<ZvGexaTrimLoop> loop;
  // Asking for a trim loop from a trimmed-surface record fails and leaves the pointer empty.
  EXPECT_EQ(UnSerialize(reader, stack(), loop), ZV_FAIL);
  EXPECT_EQ(loop.get(), nullptr);
}

// The fixture holds three records; writing them again must reproduce the file exactly, and the
// third one is flagged as needing inversion.
TEST_F(ZvGexaTrimRecordsTest, TheFixtureReadsAndWritesBackByteForByte) {
  const std::string fixture = zvgexatest::ReadFixture("trims.gexa");
  ZvGexaStack stack;
  std::vector<std::unique_ptr<ZvGexaObject>> objects;
  ASSERT_EQ(ReadRecords(fixture, stack(), &objects), ZV_OK);
  ASSERT_EQ(objects.size(), 3u);
  std::string written;
  for (const auto& object : objects) written += Text(object.get());
  EXPECT_EQ(written, fixture);
  const ZvGexaTrimmedSurface& last = static_cast<const ZvGexaTrimmedSurface&>(*objects[2]);
  EXPECT_TRUE(last.NeedsInverting());
}

}  // namespace
