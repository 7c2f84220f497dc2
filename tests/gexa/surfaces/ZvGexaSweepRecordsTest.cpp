// Records of the swept-surface family: the fixture swept-surfaces.gexa is written byte for byte
// from the surfaces built in code and reads back to the same records, copies write the same
// text, and hostile records (null members, records cut anywhere, bad numbers) end with a code.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZvGexaSweepFixtures.h"

namespace {

using zvgexatest::GexaTest;

// Each test gets its own stack through this member, passed to the readers as m_stack(); every
// object read within one test shares it.
class ZvGexaSweepRecordsTest : public GexaTest {
 protected:
  ZvGexaStack m_stack;
};

// The golden text must equal what the built surfaces write, and reading it back must write the
// same text again, so writer and reader are both held to the fixture byte for byte.
TEST_F(ZvGexaSweepRecordsTest, TheFixtureIsWrittenAndReadBackUnchanged) {
  const std::string golden = zvgexatest::ReadFixture("swept-surfaces.gexa");
  const auto built = zvgexatest::SweepFixtureObjects();
  EXPECT_EQ(zvgexatest::RecordsOf(built), golden);
  std::vector<std::unique_ptr<ZvGexaObject>> read;
  // An ASSERT, because the checks below index into read by position.
  ASSERT_EQ(zvgexatest::ReadRecords(golden, m_stack(), &read), ZV_OK);
  EXPECT_EQ(zvgexatest::RecordsOf(read), golden);
  // Sizes must match before built[i] is indexed; the fixture order is pipe, swept, taper, then the
  // ortho surfaces built with v ends 2.5 and -1.
  ASSERT_EQ(read.size(), built.size());
  for (size_t i = 0; i < read.size(); ++i) {
    const auto& s = static_cast<const ZvGexaSurface&>(*read[i]);
    EXPECT_EQ(s.GetMinorType(), static_cast<const ZvGexaSurface&>(*built[i]).GetMinorType());
    // MakeCopy hands back a raw pointer the caller owns; owned deletes it at the end of each pass.
    ZvGexaObject* copy = nullptr;
    ASSERT_EQ(read[i]->MakeCopy(copy), ZV_OK);
    std::unique_ptr<ZvGexaObject> owned(copy);
    EXPECT_EQ(zvgexatest::RecordOf(copy), zvgexatest::RecordOf(read[i].get()));
  }
  // The swept surface keeps its curves in their roles: the path is the quarter circle.
  const auto& swept = static_cast<const ZvGexaSweptSurface&>(*read[1]);
  // The profile spans 0 to pi and the path 0 to pi/2, so the two range widths tell the roles apart
  // after the read.
  double t0 = 0, t1 = 0;
  ASSERT_EQ(swept.GetPathCurve()->GetParameterRange(t0, t1), ZV_OK);
  EXPECT_NEAR(t1 - t0, zvgexatest::kPi / 2, 1e-13);
  ASSERT_EQ(swept.GetProfileCurve()->GetParameterRange(t0, t1), ZV_OK);
  EXPECT_NEAR(t1 - t0, zvgexatest::kPi, 1e-13);
  // The taper's numbers and the ortho surfaces' ranges, the second one unbounded.
  ASSERT_EQ(read.size(), 5u);
  const auto& taper = static_cast<const ZvGexaSweptTaperSurface&>(*read[2]);
  // The draft is compared with a tolerance, while the sine and scale are expected back exactly as
  // written.
  EXPECT_TRUE(zvgexatest::Near(taper.GetDraftAngle(), zvgexatest::P(0.25, -0.5, 0.125)));
  EXPECT_EQ(taper.GetSineAngle(), 0.1);
  EXPECT_EQ(taper.GetScale(), 1.5);
  EXPECT_EQ(taper.GetBaseSurface()->GetMinorType(), kZvGexaSurfaceCylinder);
  EXPECT_EQ(taper.GetUVCurve()->GetMinorType(), kZvGexaCurveStraight);
  // Index 3 was built with v end 2.5; index 4 with v end -1, the same value as the number before
  // it, and it is expected to read back as infinite.
  EXPECT_FALSE(static_cast<const ZvGexaSurface&>(*read[3]).IsInfinite());
  EXPECT_TRUE(static_cast<const ZvGexaSurface&>(*read[4]).IsInfinite());
}

// Every proper prefix is tried, so cuts fall inside tags, numbers and member records; each attempt
// reads into a fresh stack.
TEST_F(ZvGexaSweepRecordsTest, EveryRecordCutAnywhereEndsWithACode) {
  for (const auto& object : zvgexatest::SweepFixtureObjects()) {
    const std::string record = zvgexatest::RecordOf(object.get());
    for (size_t cut = 1; cut < record.size(); ++cut) {
      ZvGexaStack reading;
      // The prefix itself is printed on failure, to show where the cut fell.
      EXPECT_EQ(zvgexatest::ReadRecords(record.substr(0, cut), reading()), ZV_FAIL)
          << record.substr(0, cut);
    }
  }
}

// Each case is a record with one piece broken: line is a whole straight record for curve members,
// frame the identity frame, plane a whole plane record, and null the null record.
TEST_F(ZvGexaSweepRecordsTest, HostileRecordsEndWithACode) {
  const std::string line = zvgexatest::RecordOf(
      std::make_unique<ZvGexaStraight>(zvgexatest::P(0, 0, 0), zvgexatest::P(1, 0, 0)).get());
  const std::string frame = "0 0 0\n1 0 0\n0 1 0\n0 0 1\n";
  const std::string plane = "ZvGexaPlane\n" + frame + "0 1 0 1 1\n";
  const std::string null = "ZvGexaObjectNull\n";
  // The name is only streamed when a case does not fail.
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"pipe over nothing", "ZvGexaPipeSurface\nZvGexaObjectNull\n1\n"},
      {"pipe, radius missing", "ZvGexaPipeSurface\n" + line},
      {"pipe, radius not a number", "ZvGexaPipeSurface\n" + line + "x\n"},
      {"pipe, radius beyond the doubles", "ZvGexaPipeSurface\n" + line + "1e999\n"},
      {"pipe around a point", "ZvGexaPipeSurface\nZvGexaPoint\n1 2 3\n1\n"},
      {"pipe around a plane", "ZvGexaPipeSurface\nZvGexaPlane\n" + frame + "0 1 0 1 1\n1\n"},
      {"swept without a path", "ZvGexaSweptSurface\nZvGexaObjectNull\n" + line + frame},
      {"swept without a profile", "ZvGexaSweptSurface\n" + line + "ZvGexaObjectNull\n" + frame},
      {"swept, frame cut short", "ZvGexaSweptSurface\n" + line + line + "0 0 0\n1 0 0\n"},
      {"swept, frame not right-handed",
       "ZvGexaSweptSurface\n" + line + line + "0 0 0\n1 0 0\n0 1 0\n0 0 -1\n"},
      {"ortho without a base", "ZvGexaOrthoSurface\n" + null + line + line + "1 0 1\n"},
      {"ortho without a curve", "ZvGexaOrthoSurface\n" + plane + null + line + "1 0 1\n"},
      {"ortho without a UV curve", "ZvGexaOrthoSurface\n" + plane + line + null + "1 0 1\n"},
      {"ortho over a curve", "ZvGexaOrthoSurface\n" + line + line + line + "1 0 1\n"},
      {"ortho, range cut short", "ZvGexaOrthoSurface\n" + plane + line + line + "1 0\n"},
      {"ortho, scale not a number", "ZvGexaOrthoSurface\n" + plane + line + line + "nan 0 1\n"},
      {"taper without a base",
       "ZvGexaSweptTaperSurface\n" + null + line + line + "0 0 0\n0 1 1 0 1\n"},
      {"taper without a UV curve",
       "ZvGexaSweptTaperSurface\n" + plane + line + null + "0 0 0\n0 1 1 0 1\n"},
      {"taper, draft cut short", "ZvGexaSweptTaperSurface\n" + plane + line + line + "0 0\n"},
      {"taper, numbers cut short",
       "ZvGexaSweptTaperSurface\n" + plane + line + line + "0 0 0\n0 1 1 0\n"},
      {"taper, number beyond the doubles",
       "ZvGexaSweptTaperSurface\n" + plane + line + line + "0 0 0\n0 1 1e400 0 1\n"},
  };
  // Only the code is checked; what the holder holds afterwards is not.
  for (const auto& c : cases) {
    ZvStdAutoPtr<ZvGexaObject> holder;
    EXPECT_EQ(UnSerializeFromString(zvgexatest::Str(c.text), m_stack(), holder), ZV_FAIL)
        << c.name;
  }
}

}  // namespace
