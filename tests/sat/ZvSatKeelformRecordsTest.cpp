// Records of a current CAD program's Keelform files (22700 and 22600), as those files write them:
// a spline surface with a "sweep_sur" subtype, an "int_int_cur" and a "par_int_cur" intcurve, and
// rgb colours without the eighteen integers that attributes of other files carry. Each is read by
// its class, field by field, and written back in the form read.
#include "ZvTestPaths.h"
#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ZvSatAttributes.h"
#include "ZvSatCurveDefs.h"
#include "ZvSatDriverSupport.h"
#include "ZvSatGeometry.h"
#include "ZvSatIntcurveSubtypes.h"
#include "ZvSatSurfaceDefs.h"
#include "ZvSatSurfaceSubtypes.h"
#include "ZvSatTestUtil.h"
#include "ZvSatUnknown.h"

using namespace sattest;

namespace {

// Three records of a 22700 file: the sweep (record 0, subtype 0), the parameter curve on it
// (record 1, "{ ref 0 }") and the intersection of two cones (record 2), each exactly as written.
const char kRecords[] = "sat/keelform-records-22700.sat";
// A 22600 file whose lump carries two colours, the first exactly as written.
const char kColours[] = "sat/keelform-colour-22600.sat";

std::string Fixture(const char* name) {
  return ReadWholeFile(std::string(ZV_TEST_DATA_DIR) + "/" + name);
}

// The tokens of the records of a text, after the three header lines and up to the end marker,
// without record indices. A counted string is the same token with or without its at-sign.
std::vector<std::vector<std::string>> RecordTokens(const std::string& text) {
  size_t from = 0;
  for (int line = 0; line < 3; ++line) from = text.find('\n', from) + 1;
  std::vector<std::vector<std::string>> records(1);
  for (std::string token : Tokens(text.substr(from))) {
    if (token == "End-of-ACIS-data" || token == "End-of-ASM-data") break;
    if (records.back().empty() && token.size() > 1 && token[0] == '-' &&
        token.find_first_not_of("0123456789", 1) == std::string::npos)
      continue;
    if (token.size() > 1 && token[0] == '@') token.erase(0, 1);
    records.back().push_back(token);
    if (token == "#") records.emplace_back();
  }
  records.pop_back();
  return records;
}

// Tokens that stand for the same thing: the same text, or numbers of the same value (the writer
// gives every real the shortest text that reads back to it).
bool SameToken(const std::string& a, const std::string& b) {
  if (a == b) return true;
  double x = 0, y = 0;
  const char* ea = a.data() + a.size();
  const char* eb = b.data() + b.size();
  auto ra = std::from_chars(a.data() + (a[0] == '-'), ea, x);
  auto rb = std::from_chars(b.data() + (b[0] == '-'), eb, y);
  if (ra.ec != std::errc() || rb.ec != std::errc() || ra.ptr != ea || rb.ptr != eb) return false;
  return (a[0] == '-' ? -x : x) == (b[0] == '-' ? -y : y);
}

::testing::AssertionResult SameRecords(const std::string& source, const std::string& written) {
  const auto a = RecordTokens(source), b = RecordTokens(written);
  if (a.size() != b.size())
    return ::testing::AssertionFailure() << a.size() << " records read, " << b.size()
                                         << " written";
  for (size_t r = 0; r < a.size(); ++r) {
    if (a[r].size() != b[r].size())
      return ::testing::AssertionFailure() << "record " << r << ": " << a[r].size()
                                           << " tokens read, " << b[r].size() << " written";
    for (size_t k = 0; k < a[r].size(); ++k)
      if (!SameToken(a[r][k], b[r][k]))
        return ::testing::AssertionFailure() << "record " << r << " token " << k << ": read "
                                             << a[r][k] << ", written " << b[r][k];
  }
  return ::testing::AssertionSuccess();
}

// No record and no subtype of the file is unknown or kept whole.
::testing::AssertionResult EverythingTyped(const ZvSatFile& file) {
  for (const ZvSatData::Entry* e = file.BeginData(); e != file.EndData(); ++e)
    if (e->second->GetType() == kZvSatTagEntityUnknown)
      return ::testing::AssertionFailure()
             << "record " << e->first << " ("
             << Str(static_cast<const ZvSatEntityUnknown*>(e->second)->GetWord())
             << ") is unknown";
  for (ZvSatSubtype* const* s = file.GetSubtypes().Begin(); s != file.GetSubtypes().End(); ++s)
    if (!*s || (*s)->GetType() == kZvSatTagSubtypeUnknown)
      return ::testing::AssertionFailure() << "a subtype is unknown or was refused";
  return ::testing::AssertionSuccess();
}

template <class T>
const T* SubtypeOf(const ZvSatFile& file, int record, ZvSatTypeTag tag) {
  const ZvSatSubtype* subtype = nullptr;
  if (const ZvSatEntitySpline* spline = ZvSatEntitySpline::Get(file, record))
    subtype = spline->m_definition.subtype;
  if (const ZvSatEntityIntcurve* curve = ZvSatEntityIntcurve::Get(file, record))
    subtype = curve->m_definition.subtype;
  if (!subtype || subtype->GetType() != tag) return nullptr;
  return static_cast<const T*>(subtype);
}

TEST(ZvSatKeelformRecords, EachRecordIsReadByItsClassFieldByField) {
  ZvSatFile file;
  ASSERT_EQ(ReadText(Fixture(kRecords), file), ZV_OK);
  ASSERT_TRUE(EverythingTyped(file));
  EXPECT_EQ(file.GetSubtypes().GetCount(), 3u);

  // The sweep: its words and laws as they stand, its approximation in the full form.
  const auto* sweep = SubtypeOf<ZvSatSubtypeSweepsur>(file, 0, kZvSatTagSubtypeSweepsur);
  ASSERT_NE(sweep, nullptr);
  EXPECT_TRUE(sweep->m_longForm);
  EXPECT_STREQ(sweep->GetTypeName(), "sweep_sur");
  EXPECT_EQ(sweep->m_subtypeInteger, 22140);
  EXPECT_EQ(Str(sweep->m_leadingWord), "on_xy");
  EXPECT_EQ(sweep->m_leadingInteger, -2);
  ASSERT_NE(sweep->m_profile, nullptr);
  EXPECT_EQ(sweep->m_profile->GetType(), kZvSatTagCurveEllipse);
  EXPECT_TRUE(sweep->m_profileRange.lowBounded && sweep->m_profileRange.highBounded);
  EXPECT_EQ(sweep->m_profileRange.high, 0.8487899697669839538);
  EXPECT_EQ(Str(sweep->m_planarWord), "is_planar");
  EXPECT_EQ(sweep->m_profileStart.z, 0.06750039723477260778);
  EXPECT_EQ(sweep->m_frameOrigin.y, 0.1019044924262466206);
  EXPECT_EQ(sweep->m_frameZ.x, 1.0);
  EXPECT_EQ(Str(sweep->m_laws[0].m_text), "-(1.732050807568877*X)");
  EXPECT_EQ(sweep->m_pathRange.low, -0.01154700538379249686);
  EXPECT_EQ(sweep->m_pathInteger, 1);
  EXPECT_EQ(Str(sweep->m_pathWord), "no_z");
  ASSERT_NE(sweep->m_path, nullptr);
  EXPECT_EQ(sweep->m_path->GetType(), kZvSatTagCurveStraight);
  EXPECT_EQ(sweep->m_pathStart, -0.01154700538379249686);
  EXPECT_EQ(Str(sweep->m_scaleWord), "has_scale");
  EXPECT_EQ(Str(sweep->m_laws[1].m_text), "VEC(1,1,1)");
  EXPECT_EQ(Str(sweep->m_laws[2].m_text), "VEC(9.71445146547012e-16,0,1)");
  EXPECT_EQ(Str(sweep->m_twistWord), "no_twist_periodic");
  EXPECT_EQ(Str(sweep->m_approximation.m_formWord), "full");
  ASSERT_NE(sweep->m_approximation.m_fullSurface, nullptr);
  EXPECT_EQ(sweep->m_approximation.m_fullSurface->m_controlValues.size(), 16u * 10u * 3u);
  EXPECT_EQ(Str(sweep->m_approximation.m_fullSurface->m_singularityV), "high");
  EXPECT_EQ(sweep->m_approximation.m_fullTolerance, 7.90959388755581222e-07);
  EXPECT_FALSE(sweep->m_closingLogical);

  // The parameter curve on the sweep: its second logical after the surface choice, and the
  // real after the discontinuities.
  const auto* onSweep = SubtypeOf<ZvSatSubtypeParintcur>(file, 1, kZvSatTagSubtypeParintcur);
  ASSERT_NE(onSweep, nullptr);
  EXPECT_STREQ(onSweep->GetTypeName(), "par_int_cur");
  EXPECT_EQ(onSweep->m_subtypeInteger, 22140);
  ASSERT_NE(onSweep->m_fullCurve.get(), nullptr);
  EXPECT_EQ(onSweep->m_fullTolerance, 7.90959388755581222e-07);
  ASSERT_NE(onSweep->m_surface1, nullptr);
  ASSERT_EQ(onSweep->m_surface1->GetType(), kZvSatTagSurfaceSpline);
  EXPECT_EQ(static_cast<const ZvSatSurfaceSpline*>(onSweep->m_surface1)->subtype, sweep);
  EXPECT_EQ(onSweep->m_surface2, nullptr);
  ASSERT_NE(onSweep->m_pcurve1.get(), nullptr);
  EXPECT_EQ(onSweep->m_pcurve1->m_dimension, 2u);
  EXPECT_EQ(onSweep->m_pcurve2.get(), nullptr);
  EXPECT_FALSE(onSweep->m_range.lowBounded || onSweep->m_range.highBounded);
  EXPECT_EQ(onSweep->m_extraReal3, 0.0);
  EXPECT_TRUE(onSweep->m_surfaceChoice);
  EXPECT_FALSE(onSweep->m_secondLogical);

  // The intersection of two cones.
  const auto* cut = SubtypeOf<ZvSatSubtypeIntintcur>(file, 2, kZvSatTagSubtypeIntintcur);
  ASSERT_NE(cut, nullptr);
  EXPECT_STREQ(cut->GetTypeName(), "int_int_cur");
  EXPECT_EQ(cut->m_fullTolerance, 0.0003543911043273165499);
  ASSERT_NE(cut->m_surface1, nullptr);
  ASSERT_NE(cut->m_surface2, nullptr);
  ASSERT_EQ(cut->m_surface1->GetType(), kZvSatTagSurfaceCone);
  ASSERT_EQ(cut->m_surface2->GetType(), kZvSatTagSurfaceCone);
  const auto* cone = static_cast<const ZvSatSurfaceCone*>(cut->m_surface2);
  EXPECT_EQ(cone->base.centre.y, 0.1124999999999999334);
  EXPECT_EQ(cone->sineAngle, -0.8660254037844385966);
  EXPECT_EQ(cone->uScale, 0.1499038105676659127);
  EXPECT_EQ(cut->m_pcurve1.get(), nullptr);
  EXPECT_EQ(cut->m_pcurve2.get(), nullptr);
  EXPECT_EQ(cut->m_extraReal3, 0.0);
}

// Written back, every record gives its tokens as read (the numbers as the same values); and the
// text written reads back and writes again byte for byte.
TEST(ZvSatKeelformRecords, WrittenBackInTheFormRead) {
  for (const char* name : {kRecords, kColours}) {
    SCOPED_TRACE(name);
    const std::string source = Fixture(name);
    ZvSatFile file;
    ASSERT_EQ(ReadText(source, file), ZV_OK);
    ASSERT_TRUE(EverythingTyped(file));
    std::string once;
    ASSERT_EQ(WriteText(file, once), ZV_OK);
    EXPECT_TRUE(SameRecords(source, once)) << once;
    ZvSatFile again;
    ASSERT_EQ(ReadText(once, again), ZV_OK);
    std::string twice;
    ASSERT_EQ(WriteText(again, twice), ZV_OK);
    EXPECT_EQ(twice, once);
  }
}

// A copy of each subtype writes what the subtype writes (the subtypes that its nested
// definitions refer to are shared with the file, as every copy shares them).
TEST(ZvSatKeelformRecords, CopiesWriteWhatTheyWereCopiedFrom) {
  ZvSatFile file;
  ASSERT_EQ(ReadText(Fixture(kRecords), file), ZV_OK);
  unsigned copied = 0;
  for (ZvSatSubtype* const* s = file.GetSubtypes().Begin(); s != file.GetSubtypes().End(); ++s) {
    ZvSatSubtype* made = nullptr;
    ASSERT_EQ((*s)->MakeCopy(made), ZV_OK);
    std::unique_ptr<ZvSatSubtype> copy(made);
    EXPECT_TRUE(copy->m_longForm);
    TextOutput original(2700), again(2700);
    original.output.SetTarnwickKeelformFile();
    again.output.SetTarnwickKeelformFile();
    ASSERT_EQ((*s)->Write(original.output), ZV_OK);
    ASSERT_EQ(copy->Write(again.output), ZV_OK);
    EXPECT_EQ(again.Text(), original.Text());
    ++copied;
  }
  EXPECT_EQ(copied, 3u);
}

// Written at other versions and read back: typed, in the long forms, with the same fields (both
// written again at the file's own version give the same text).
TEST(ZvSatKeelformRecords, WrittenAtOtherVersionsTheyReadBackTheSame) {
  ZvSatFile file;
  ASSERT_EQ(ReadText(Fixture(kRecords), file), ZV_OK);
  const std::string own = WriteAt(file, 22700);
  for (int version : {400, 700, 1600, 2100, 3000, 21500, 21800, 22600}) {
    SCOPED_TRACE(version);
    const std::string text = WriteAt(file, version);
    ZvSatFile back;
    ASSERT_EQ(ReadText(text, back), ZV_OK) << text;
    ASSERT_TRUE(EverythingTyped(back)) << text;
    for (ZvSatSubtype* const* s = back.GetSubtypes().Begin(); s != back.GetSubtypes().End(); ++s)
      EXPECT_TRUE((*s)->m_longForm) << (*s)->GetTypeName();
    // Fields that other versions do not hold (the approximation's form word below 500, the
    // extra fields of files that are not Keelform files) come back as they were.
    EXPECT_EQ(WriteAt(back, 22700), own);
  }
}

// The colours of a 22600 file: the reals right after the owner, the opacity after blue.
TEST(ZvSatKeelformRecords, ColoursOfA22600FileHaveNoIntegersAfterTheirOwner) {
  ZvSatFile file;
  ASSERT_EQ(ReadText(Fixture(kColours), file), ZV_OK);
  ASSERT_TRUE(EverythingTyped(file));
  const ZvSatEntityColor* first = ZvSatEntityColor::Get(file, 2);
  const ZvSatEntityColor* second = ZvSatEntityColor::Get(file, 5);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->next, 5);
  EXPECT_EQ(first->previous, -1);
  EXPECT_EQ(first->owner, 1);
  EXPECT_EQ(first->red, 0.627450980392156854);
  EXPECT_EQ(first->blue, 0.627450980392156854);
  EXPECT_TRUE(first->hasOpacity);
  EXPECT_EQ(first->opacity, 1.0);
  EXPECT_EQ(second->previous, 2);
  EXPECT_EQ(second->green, 0.5);
  EXPECT_EQ(second->opacity, 0.5);
  for (int k = 0; k < kZvSatAttribKeptIntegers; ++k) EXPECT_EQ(first->keptIntegers[k], 0);
}

// The rule of the eighteen integers: files above version 1500 that are not Keelform files carry
// them; Keelform files carry none at any version. A colour written by the rule of one file reads
// in that file, and not in a file of the other rule.
TEST(ZvSatKeelformRecords, AttributeIntegersFollowTheVersionAndTheKeelformFlag) {
  struct Case {
    int header;  // the header's number, 20000 more for a Keelform file
    bool integers;
  };
  const Case cases[] = {{1500, false}, {1501, true},   {1600, true},   {1900, true},
                        {2100, true},  {3000, true},   {20800, false}, {21500, false},
                        {21600, false}, {22600, false}, {22700, false}};
  const std::string integers = " 1 1 1 1 1 1 1 1 1 1 1 1 0 1 0 1 1 1";
  for (const Case& c : cases) {
    for (bool withIntegers : {false, true}) {
      SCOPED_TRACE(std::to_string(c.header) + (withIntegers ? " with" : " without"));
      const std::string text =
          std::to_string(c.header) + " 0 1 0 \n@1 x @1 y @1 z \n1 1e-06 1e-10 \n" +
          "body $1 -1 $-1 $-1 $-1 $-1 #\n" + "rgb_color-st-attrib $-1 -1 $-1 $-1 $0" +
          (withIntegers ? integers : "") + " 0.25 0.5 1 1 #\nEnd-of-ACIS-data \n";
      ZvSatFile file;
      ASSERT_EQ(ReadText(text, file), ZV_OK);
      const ZvSatEntityColor* colour = ZvSatEntityColor::Get(file, 1);
      if (withIntegers != c.integers) {
        // The fields do not fit: the record is kept whole, or its integers are taken for the
        // colour.
        EXPECT_TRUE(!colour || colour->green != 0.5);
        continue;
      }
      ASSERT_NE(colour, nullptr);
      ASSERT_NE(file.GetEntity(1)->GetType(), kZvSatTagEntityUnknown);
      EXPECT_EQ(colour->owner, 0);
      EXPECT_EQ(colour->green, 0.5);
      EXPECT_EQ(colour->keptIntegers[12], 0);
      EXPECT_EQ(colour->keptIntegers[0], c.integers ? 1 : 0);
      std::string out;
      ASSERT_EQ(WriteText(file, out), ZV_OK);
      EXPECT_TRUE(SameRecords(text, out)) << out;
    }
  }
}

// zvsat info types every record of the files that hold them: none is an unknown entity or
// subtype.
TEST(ZvSatKeelformRecords, InfoTypesEveryRecord) {
  if (DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  for (const char* name : {kRecords, kColours, "satgexa/keelform-records-22700.sat"}) {
    SCOPED_TRACE(name);
    const DriverRun run = RunDriver("info " + std::string(ZV_TEST_DATA_DIR) + "/" + name);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("Records per type word:"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Unknown"), std::string::npos) << run.out;
  }
}

}  // namespace
