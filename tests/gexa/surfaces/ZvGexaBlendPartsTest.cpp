// The parts of blend surfaces: supports and the clipping of their lines, radius laws, cross
// sections, and the records of all of them through the free writers and readers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZvGexaBlendTestSupport.h"

namespace {

using zvgexatest::Box;
using zvgexatest::CurveSupport;
using zvgexatest::GexaTest;
using zvgexatest::P;
using zvgexatest::PartText;
using zvgexatest::ReadPart;
using zvgexatest::Std;
using zvgexatest::SurfaceSupport;

// Fixture with no members of its own, so the blend part tests run under GexaTest's setup alone.
class ZvGexaBlendPartsTest : public GexaTest {};

// Compares a point field by field with a tolerance of 1e-12, and reports each axis as its own
// failure.
void ExpectPoint(const point& p, double x, double y, double z) {
  EXPECT_NEAR(p.x, x, 1e-12);
  EXPECT_NEAR(p.y, y, 1e-12);
  EXPECT_NEAR(p.z, z, 1e-12);
}

// ---- Supports --------------------------------------------------------------------------------

TEST_F(ZvGexaBlendPartsTest, ALineSupportIsClippedToTheBoxAndItsCopyIsInfiniteAgain) {
  // A line from x = -5 to 15 at y = z = 5 is clipped to the box's 0..10 along x. Its copy is
  // infinite again yet writes the same record as the clipped source, so the bounded state is
  // carried by neither the copy nor the record.
  ZvStdAutoPtr<ZvGexaBlendSupportBase> support(CurveSupport(new ZvGexaStraight(P(-5, 5, 5), P(15, 5, 5))));
  EXPECT_TRUE(support->IsInfinite());
  const minmaxbox box = Box(0, 10, 0, 10, 0, 10);
  ASSERT_EQ(support->BoundInfinite(&box), ZV_OK);
  EXPECT_FALSE(support->IsInfinite());
  // The casts rely on CurveSupport building a ZvGexaBlendSupportCurve and on the minor type
  // checked on the next line.
  const ZvGexaCurve* line = static_cast<const ZvGexaBlendSupportCurve&>(*support.get()).GetCurve();
  ASSERT_EQ(line->GetMinorType(), kZvGexaCurveStraight);
  ExpectPoint(static_cast<const ZvGexaStraight*>(line)->GetStart(), 0, 5, 5);
  ExpectPoint(static_cast<const ZvGexaStraight*>(line)->GetEnd(), 10, 5, 5);
  ZvStdAutoPtr<ZvGexaBlendSupportBase> copy;
  ASSERT_EQ(support->MakeCopy(copy), ZV_OK);
  EXPECT_TRUE(copy->IsInfinite());
  EXPECT_EQ(PartText(copy.get()), PartText(support.get()));
}

TEST_F(ZvGexaBlendPartsTest, LinesThatCannotBeClippedFailAndStayInfinite) {
  const minmaxbox box = Box(0, 10, 0, 10, 0, 10);
  struct Row {
    const char* name;
    point p0, p1;
  };
  const Row rows[] = {
      // Entering through x = 0 at y = 20 and leaving y <= 10 before that.
      {"an oblique line missing the box", P(0, 20, 5), P(1, 21, 5)},
      {"a degenerate line", P(1, 1, 1), P(1, 1, 1 + 1e-11)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ZvStdAutoPtr<ZvGexaBlendSupportBase> support(CurveSupport(new ZvGexaStraight(row.p0, row.p1)));
    // The trace is cleared first, so the count below only sees what this BoundInfinite call
    // records.
    qkos_ClearTrace();
    EXPECT_EQ(support->BoundInfinite(&box), ZV_FAIL);
    EXPECT_TRUE(support->IsInfinite());
    const auto* line = static_cast<const ZvGexaStraight*>(
        static_cast<const ZvGexaBlendSupportCurve&>(*support.get()).GetCurve());
    // A failed clip leaves the line's start where it was.
    ExpectPoint(line->GetStart(), row.p0.x, row.p0.y, row.p0.z);
    EXPECT_GT(zvgexatest::CountInTrace(ZV_FAIL), 0);
  }
}

TEST_F(ZvGexaBlendPartsTest, ALineParallelToAnAxisBesideTheBoxIsClippedByItsOwnAxisAlone) {
  const minmaxbox box = Box(0, 10, 0, 10, 0, 10);
  ZvStdAutoPtr<ZvGexaBlendSupportBase> support(CurveSupport(new ZvGexaStraight(P(-5, 20, 5), P(15, 20, 5))));
  ASSERT_EQ(support->BoundInfinite(&box), ZV_OK);
  const auto* line = static_cast<const ZvGexaStraight*>(
      static_cast<const ZvGexaBlendSupportCurve&>(*support.get()).GetCurve());
  ExpectPoint(line->GetStart(), 0, 20, 5);
  ExpectPoint(line->GetEnd(), 10, 20, 5);
}

TEST_F(ZvGexaBlendPartsTest, ACircleSupportIsNeverInfinite) {
  // A circle support is bounded from the start. BoundInfinite still succeeds but leaves the record
  // unchanged.
  ZvStdAutoPtr<ZvGexaBlendSupportBase> support(CurveSupport(zvgexatest::Circle(2)));
  EXPECT_FALSE(support->IsInfinite());
  const std::string before = PartText(support.get());
  const minmaxbox box = Box(0, 1, 0, 1, 0, 1);
  EXPECT_EQ(support->BoundInfinite(&box), ZV_OK);
  EXPECT_EQ(PartText(support.get()), before);
}

TEST_F(ZvGexaBlendPartsTest, ASurfaceSupportAnswersThroughItsSurface) {
  // The support gives the plane's type string and is unbounded like the plane. Bounding it to x
  // 0..3 and y 0..4 gives a box that sits at the plane's height of 2.
  ZvStdAutoPtr<ZvGexaBlendSupportBase> support(SurfaceSupport(zvgexatest::PlaneZ(2)));
  EXPECT_EQ(support->GetType(), kZvGexaBlendSupportSurface);
  EXPECT_TRUE(support->IsInfinite());
  ZvStdString text;
  ASSERT_EQ(support->GetTypeString(text), ZV_OK);
  EXPECT_EQ(Std(text), "plane");
  const minmaxbox box = Box(0, 3, 0, 4, 0, 5);
  ASSERT_EQ(support->BoundInfinite(&box), ZV_OK);
  EXPECT_FALSE(support->IsInfinite());
  minmaxbox bounded;
  ASSERT_EQ(support->GetMinMaxBox(bounded), ZV_OK);
  EXPECT_NEAR(bounded.xmax, 3, 0.01);
  EXPECT_NEAR(bounded.ymax, 4, 0.01);
  EXPECT_NEAR(bounded.zmin, 2, 0.01);
}

TEST_F(ZvGexaBlendPartsTest, ASupportWithoutItsGeometryRefusesWhatNeedsIt) {
  // Both kinds of support are built without geometry. Queries that need geometry fail, while
  // transform and copy still succeed and the copy writes the same record.
  for (bool curve : {false, true}) {
    SCOPED_TRACE(curve ? "curve support" : "surface support");
    ZvStdAutoPtr<ZvGexaBlendSupportBase> support(curve ? CurveSupport(nullptr)
                                                       : SurfaceSupport(nullptr));
    EXPECT_FALSE(support->HasGeometry());
    EXPECT_FALSE(support->IsInfinite());
    ZvStdString text;
    EXPECT_EQ(support->GetTypeString(text), ZV_FAIL);
    minmaxbox box;
    EXPECT_EQ(support->GetMinMaxBox(box), ZV_FAIL);
    ZvGexaStack stack;
    rmatrix* doubling = nullptr;
    ASSERT_EQ(MakeScalingTransform(stack(), 2, doubling), ZV_OK);
    EXPECT_EQ(support->Transform(doubling), ZV_OK);
    ZvStdAutoPtr<ZvGexaBlendSupportBase> copy;
    ASSERT_EQ(support->MakeCopy(copy), ZV_OK);
    EXPECT_EQ(PartText(copy.get()), PartText(support.get()));
  }
}

// ---- Radius laws -----------------------------------------------------------------------------

TEST_F(ZvGexaBlendPartsTest, RadiusLawsEvaluateWithoutClamping) {
  // The two-radii law goes linearly from 1 at t = 0 to 3 at t = 10 and is not clamped. So t = 20
  // gives 1 + 2 * 2 = 5 and t = -5 gives 1 - 1 = 0. An empty interval 4..4 gives the first radius
  // at any t. The NURBS law gives the straight line's x, which is 2 halfway from x = 1 to 3.
  ZvStdAutoPtr<ZvGexaCurve> law(new ZvGexaStraight(P(1, 7, 0), P(3, 7, 0)));
  const ZvGexaBlendRadiusTwoRadii two(true, 0, 10, 1, 3);
  const ZvGexaBlendRadiusTwoRadii empty(true, 4, 4, 1.5, 3);
  const ZvGexaBlendRadiusConstant constant(true, 0, 1, 2.5);
  const ZvGexaBlendRadiusNurbs nurbs(true, 0, 1, law);
  struct Row {
    const char* name;
    const ZvGexaBlendRadiusBase& law;
    double t, radius;
  };
  const Row rows[] = {
      {"two radii inside", two, 5, 2},       {"two radii beyond the end", two, 20, 5},
      {"two radii before the start", two, -5, 0},
      {"an empty interval gives the first radius", empty, 4, 1.5},
      {"an empty interval anywhere", empty, 9, 1.5},
      {"constant", constant, 7, 2.5},       {"the law curve's x", nurbs, 0.5, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // r is primed with -1, so a call that does not write it fails the comparison.
    double r = -1;
    ASSERT_EQ(row.law.Evaluate(row.t, r), ZV_OK);
    EXPECT_DOUBLE_EQ(r, row.radius);
  }
}

TEST_F(ZvGexaBlendPartsTest, AScaleOfTwoDoublesTheRadiiAndAScaleOfOneChangesNothing) {
  ZvGexaStack stack;
  rmatrix* doubling = nullptr;
  rmatrix* unit = nullptr;
  ASSERT_EQ(MakeScalingTransform(stack(), 2, doubling), ZV_OK);
  ASSERT_EQ(MakeScalingTransform(stack(), 1, unit), ZV_OK);
  ZvStdAutoPtr<ZvGexaCurve> law(new ZvGexaStraight(P(1, 7, 0), P(3, 7, 0)));
  ZvGexaBlendRadiusConstant constant(true, 0, 1, 2.5);
  ZvGexaBlendRadiusTwoRadii two(false, 0, 10, 1, 3);
  ZvGexaBlendRadiusNurbs nurbs(true, 0, 1, law);
  const std::string before[] = {PartText<ZvGexaBlendRadiusBase>(&constant),
                                PartText<ZvGexaBlendRadiusBase>(&two),
                                PartText<ZvGexaBlendRadiusBase>(&nurbs)};
  // Scaling by 1 leaves all three records exactly as they were.
  for (ZvGexaBlendRadiusBase* r : {static_cast<ZvGexaBlendRadiusBase*>(&constant),
                                   static_cast<ZvGexaBlendRadiusBase*>(&two),
                                   static_cast<ZvGexaBlendRadiusBase*>(&nurbs)})
    ASSERT_EQ(r->Transform(unit), ZV_OK);
  EXPECT_EQ(PartText<ZvGexaBlendRadiusBase>(&constant), before[0]);
  EXPECT_EQ(PartText<ZvGexaBlendRadiusBase>(&two), before[1]);
  EXPECT_EQ(PartText<ZvGexaBlendRadiusBase>(&nurbs), before[2]);
  for (ZvGexaBlendRadiusBase* r : {static_cast<ZvGexaBlendRadiusBase*>(&constant),
                                   static_cast<ZvGexaBlendRadiusBase*>(&two),
                                   static_cast<ZvGexaBlendRadiusBase*>(&nurbs)})
    ASSERT_EQ(r->Transform(doubling), ZV_OK);
  // Doubling scales the radii (2.5 to 5, 1 and 3 to 2 and 6) but not the end parameter of 10. The
  // law's curve is doubled in every coordinate, so halfway its x is 4.
  EXPECT_DOUBLE_EQ(constant.GetRadius(), 5);
  EXPECT_DOUBLE_EQ(two.GetFirstRadius(), 2);
  EXPECT_DOUBLE_EQ(two.GetSecondRadius(), 6);
  EXPECT_DOUBLE_EQ(two.GetEndParameter(), 10);
  const auto* line = static_cast<const ZvGexaStraight*>(nurbs.GetCurve());
  ExpectPoint(line->GetStart(), 2, 14, 0);
  ExpectPoint(line->GetEnd(), 6, 14, 0);
  double r = 0;
  ASSERT_EQ(nurbs.Evaluate(0.5, r), ZV_OK);
  EXPECT_DOUBLE_EQ(r, 4);
}

TEST_F(ZvGexaBlendPartsTest, TypeStringsNameTheLawsAndCrossSections) {
  ZvStdAutoPtr<ZvGexaCurve> law(new ZvGexaStraight(P(1, 7, 0), P(3, 7, 0)));
  ZvStdAutoPtr<ZvGexaBlendRadiusBase> chamfer(new ZvGexaBlendRadiusConstant(true, 0, 1, 1));
  ZvStdAutoPtr<ZvGexaBlendRadiusBase> none;
  const ZvGexaBlendRadiusConstant constant(true, 0, 1, 2.5);
  const ZvGexaBlendRadiusTwoRadii two(false, 0, 10, 1, 3);
  const ZvGexaBlendRadiusNurbs nurbs(true, 0, 1, law);
  ZvGexaBlendCrossSection circular, thumb, rounded, bare;
  thumb.SetThumbWeights(0.5, 0.5);
  rounded.SetRoundedChamfer(chamfer);
  bare.SetRoundedChamfer(none);
  struct Row {
    std::string words;
    ZvResultCode (*get)(const void*, ZvStdString&);
    const void* part;
  };
  // These lambdas capture nothing, so they convert to the plain function pointer that Row holds.
  // Each one casts the void pointer back to the exact type its rows stored.
  auto radius = [](const void* p, ZvStdString& t) {
    return static_cast<const ZvGexaBlendRadiusBase*>(p)->GetTypeString(t);
  };
  auto section = [](const void* p, ZvStdString& t) {
    return static_cast<const ZvGexaBlendCrossSection*>(p)->GetTypeString(t);
  };
  // Radius rows store a pointer to the base class, so the void pointer goes back to the type the
  // radius lambda casts to.
  const Row rows[] = {
      {"constant radius", radius, static_cast<const ZvGexaBlendRadiusBase*>(&constant)},
      {"two radii", radius, static_cast<const ZvGexaBlendRadiusBase*>(&two)},
      {"nurbs radius with curve type straight", radius,
       static_cast<const ZvGexaBlendRadiusBase*>(&nurbs)},
      {"circular cross section", section, &circular},
      {"thumbweight cross section", section, &thumb},
      {"rounded chamfer with radius constant radius", section, &rounded},
      {"rounded chamfer", section, &bare},
  };
  for (const Row& row : rows) {
    ZvStdString text;
    ASSERT_EQ(row.get(row.part, text), ZV_OK) << row.words;
    EXPECT_EQ(Std(text), row.words);
  }
}

// ---- Records ---------------------------------------------------------------------------------

// Reads a part back from its record and writes it again.
template <class Part>
std::string Rewritten(const std::string& record) {
  ZvGexaStack stack;
  ZvStdAutoPtr<Part> read;
  EXPECT_EQ(ReadPart(record, stack(), read), ZV_OK) << record;
  return PartText(read.get());
}

TEST_F(ZvGexaBlendPartsTest, SupportRecordsRoundTrip) {
  const std::unique_ptr<ZvGexaBlendSupportBase> supports[] = {
      std::unique_ptr<ZvGexaBlendSupportBase>(SurfaceSupport(zvgexatest::FinitePlane(3))),
      std::unique_ptr<ZvGexaBlendSupportBase>(
          CurveSupport(new ZvGexaStraight(P(-5, 5, 5), P(15, 5, 5)))),
      std::unique_ptr<ZvGexaBlendSupportBase>(CurveSupport(zvgexatest::Circle(2))),
      std::unique_ptr<ZvGexaBlendSupportBase>(CurveSupport(nullptr)),
      std::unique_ptr<ZvGexaBlendSupportBase>()};
  // A support without geometry writes its tag followed by the null record, and an empty holder
  // writes the null record alone.
  EXPECT_EQ(PartText(supports[3].get()), "ZvGexaBlendSupportCurve\nZvGexaObjectNull\n");
  EXPECT_EQ(PartText(supports[4].get()), "ZvGexaObjectNull\n");
  for (const auto& support : supports) {
    const std::string record = PartText(support.get());
    EXPECT_EQ(Rewritten<ZvGexaBlendSupportBase>(record), record);
  }
  // The line read back is an unclipped line again.
  ZvGexaStack stack;
  ZvStdAutoPtr<ZvGexaBlendSupportBase> read;
  // Reading the line's record gives an unbounded line, because no clipping was ever written.
  ASSERT_EQ(ReadPart(PartText(supports[1].get()), stack(), read), ZV_OK);
  EXPECT_TRUE(read->IsInfinite());
}

TEST_F(ZvGexaBlendPartsTest, RadiusAndCrossSectionRecordsRoundTrip) {
  ZvStdAutoPtr<ZvGexaCurve> law(new ZvGexaStraight(P(1, 7, 0), P(3, 7, 0)));
  ZvStdAutoPtr<ZvGexaBlendRadiusBase> radii[] = {
      ZvStdAutoPtr<ZvGexaBlendRadiusBase>(new ZvGexaBlendRadiusConstant(true, 0.5, 1.5, 2.25)),
      ZvStdAutoPtr<ZvGexaBlendRadiusBase>(new ZvGexaBlendRadiusTwoRadii(false, 0, 10, 1, 3)),
      ZvStdAutoPtr<ZvGexaBlendRadiusBase>(new ZvGexaBlendRadiusNurbs(true, -1, 1, law)),
      ZvStdAutoPtr<ZvGexaBlendRadiusBase>()};
  // The record is the tag, then the calibration word and the parameter interval, then the radii. A
  // false flag is written as "uncalibrated".
  EXPECT_EQ(PartText(radii[1].get()),
            "ZvGexaBlendRadiusTwoRadii\nuncalibrated 0 10\n1 3\n");
  for (const auto& radius : radii) {
    const std::string record = PartText(radius.get());
    EXPECT_EQ(Rewritten<ZvGexaBlendRadiusBase>(record), record);
  }

  ZvStdAutoPtr<ZvGexaBlendCrossSection> sections[4];
  for (auto& s : sections) s.reset(new ZvGexaBlendCrossSection);
  sections[1]->SetThumbWeights(0.25, 0.75);
  ZvStdAutoPtr<ZvGexaBlendRadiusBase> chamfer(new ZvGexaBlendRadiusTwoRadii(true, 0, 1, 2, 4));
  sections[2]->SetRoundedChamfer(chamfer);
  ZvStdAutoPtr<ZvGexaBlendRadiusBase> none;
  sections[3]->SetRoundedChamfer(none);
  const char* const texts[] = {
      "ZvGexaBlendCrossSection\ncircular\n",
      "ZvGexaBlendCrossSection\nthumbweights 0.25 0.75\n",
      "ZvGexaBlendCrossSection\nrounded_chamfer\nZvGexaBlendRadiusTwoRadii\ncalibrated 0 1\n2 4\n",
      "ZvGexaBlendCrossSection\nrounded_chamfer\nZvGexaObjectNull\n"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(PartText(sections[i].get()), texts[i]);
    EXPECT_EQ(Rewritten<ZvGexaBlendCrossSection>(texts[i]), texts[i]);
  }
  ZvGexaStack stack;
  ZvStdAutoPtr<ZvGexaBlendCrossSection> read;
  // A chamfer whose radius record is null reads back as a rounded chamfer with no radius, rather
  // than failing.
  ASSERT_EQ(ReadPart(std::string(texts[3]), stack(), read), ZV_OK);
  EXPECT_EQ(read->GetType(), kZvGexaCrossSectionRoundedChamfer);
  EXPECT_EQ(read->GetChamferRadius(), nullptr);
}

TEST_F(ZvGexaBlendPartsTest, AnyBaseWordButCalibratedReadsAsUncalibrated) {
  // None of these words is exactly "calibrated", so each one is written back as "uncalibrated".
  for (const char* word : {"Calibrated", "calibrated_", "0", "yes"}) {
    const std::string record =
        std::string("ZvGexaBlendRadiusConstant\n") + word + " 0 1\n2\n";
    EXPECT_EQ(Rewritten<ZvGexaBlendRadiusBase>(record),
              "ZvGexaBlendRadiusConstant\nuncalibrated 0 1\n2\n")
        << word;
  }
}

// The null record replaces each holder's contents with null, even when a part was held.
TEST_F(ZvGexaBlendPartsTest, TheNullRecordEmptiesEachHolder) {
  ZvGexaStack stack;
  ZvStdAutoPtr<ZvGexaBlendSupportBase> support(CurveSupport(nullptr));
  ZvStdAutoPtr<ZvGexaBlendRadiusBase> radius(new ZvGexaBlendRadiusConstant(true, 0, 1, 1));
  ZvStdAutoPtr<ZvGexaBlendCrossSection> section(new ZvGexaBlendCrossSection);
  EXPECT_EQ(ReadPart("ZvGexaObjectNull\n", stack(), support), ZV_OK);
  EXPECT_EQ(ReadPart("ZvGexaObjectNull\n", stack(), radius), ZV_OK);
  EXPECT_EQ(ReadPart("ZvGexaObjectNull\n", stack(), section), ZV_OK);
  EXPECT_EQ(support.get(), nullptr);
  EXPECT_EQ(radius.get(), nullptr);
  EXPECT_EQ(section.get(), nullptr);
}

// Hostile part records: every one ends with a code, none with a crash or a leak.
TEST_F(ZvGexaBlendPartsTest, BrokenPartRecordsEndWithACode) {
  struct Row {
    const char* name;
    const char* text;
    // Selects which holder type the row's text is read into.
    int family;  // 0 support, 1 radius, 2 cross section
  };
  const Row rows[] = {
      {"unknown support tag", "ZvGexaBlendSupportPoint\nZvGexaObjectNull\n", 0},
      {"a radius where a support belongs", "ZvGexaBlendRadiusConstant\ncalibrated 0 1\n2\n", 0},
      {"a support surface that is a curve", "ZvGexaBlendSupportSurface\nZvGexaStraight\n0 0 0\n1 0 0\n", 0},
      {"a support curve that is a surface", "ZvGexaBlendSupportCurve\nZvGexaPlane\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n0 0 0 0 1\n", 0},
      {"a truncated support", "ZvGexaBlendSupportCurve\nZvGexaStraight\n0 0 0\n1 0", 0},
      {"a support tag alone", "ZvGexaBlendSupportSurface", 0},
      {"unknown radius tag", "ZvGexaBlendRadiusCubic\ncalibrated 0 1\n2\n", 1},
      {"a truncated base line", "ZvGexaBlendRadiusTwoRadii\ncalibrated 0", 1},
      {"a word for a radius", "ZvGexaBlendRadiusConstant\ncalibrated 0 1\nbig\n", 1},
      {"an infinite radius", "ZvGexaBlendRadiusTwoRadii\ncalibrated 0 1\n1 1e999\n", 1},
      {"a NURBS law without its curve record", "ZvGexaBlendRadiusNurbs\ncalibrated 0 1\n", 1},
      {"unknown cross-section word", "ZvGexaBlendCrossSection\nelliptic\n", 2},
      {"thumbweights without weights", "ZvGexaBlendCrossSection\nthumbweights 0.5", 2},
      {"a chamfer whose radius is unknown", "ZvGexaBlendCrossSection\nrounded_chamfer\nZvGexaPoint\n1 2 3\n", 2},
      {"unknown cross-section tag", "ZvGexaBlendCrossSections\ncircular\n", 2},
      {"empty text", "", 2},
  };
  // Each row reads into a fresh stack and a fresh empty holder. Each one must return a code other
  // than ZV_OK and leave an entry in the trace.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ZvGexaStack stack;
    ZvResultCode rc = ZV_OK;
    if (row.family == 0) {
      ZvStdAutoPtr<ZvGexaBlendSupportBase> holder;
      rc = ReadPart(std::string(row.text), stack(), holder);
    } else if (row.family == 1) {
      ZvStdAutoPtr<ZvGexaBlendRadiusBase> holder;
      rc = ReadPart(std::string(row.text), stack(), holder);
    } else {
      ZvStdAutoPtr<ZvGexaBlendCrossSection> holder;
      rc = ReadPart(std::string(row.text), stack(), holder);
    }
    EXPECT_NE(rc, ZV_OK);
    EXPECT_FALSE(qkos_GetTrace().empty());
  }
}

// Copies own their parts: the source deleted, the copy writes the source's record.
TEST_F(ZvGexaBlendPartsTest, CopiesOutliveTheirSources) {
  std::vector<std::string> records;
  std::vector<std::unique_ptr<ZvGexaBlendSupportBase>> supportCopies;
  {
    const std::unique_ptr<ZvGexaBlendSupportBase> sources[] = {
        std::unique_ptr<ZvGexaBlendSupportBase>(SurfaceSupport(zvgexatest::FinitePlane(3))),
        std::unique_ptr<ZvGexaBlendSupportBase>(CurveSupport(zvgexatest::Circle(2)))};
    for (auto& s : sources) {
      records.push_back(PartText(s.get()));
      ZvStdAutoPtr<ZvGexaBlendSupportBase> copy;
      ASSERT_EQ(s->MakeCopy(copy), ZV_OK);
      // Ownership moves from the library's pointer to the vector, so the copy outlives the block.
      supportCopies.emplace_back(copy.release());
    }
  }
  for (size_t i = 0; i < supportCopies.size(); ++i)
    EXPECT_EQ(PartText(supportCopies[i].get()), records[i]);

  std::string lawRecord, sectionRecord;
  ZvStdAutoPtr<ZvGexaBlendRadiusBase> lawCopy;
  ZvStdAutoPtr<ZvGexaBlendCrossSection> sectionCopy;
  {
    ZvStdAutoPtr<ZvGexaCurve> law(new ZvGexaStraight(P(1, 7, 0), P(3, 7, 0)));
    ZvGexaBlendRadiusNurbs nurbs(false, 0, 1, law);
    lawRecord = PartText<ZvGexaBlendRadiusBase>(&nurbs);
    ASSERT_EQ(nurbs.MakeCopy(lawCopy), ZV_OK);
    ZvStdAutoPtr<ZvGexaBlendRadiusBase> chamfer;
    // A second copy of the law becomes the chamfer radius, so the section's record nests a NURBS
    // law.
    ASSERT_EQ(nurbs.MakeCopy(chamfer), ZV_OK);
    ZvGexaBlendCrossSection section;
    section.SetRoundedChamfer(chamfer);
    sectionRecord = PartText(&section);
    ASSERT_EQ(section.MakeCopy(sectionCopy), ZV_OK);
  }
  EXPECT_EQ(PartText(lawCopy.get()), lawRecord);
  EXPECT_EQ(PartText(sectionCopy.get()), sectionRecord);
}

}  // namespace
