// The blend surface: creation and bounding, box, transform, copies, type string, the blend
// classification, and its records in all four versions (the older ones rewritten as version 4).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZvGexaBlendTestSupport.h"

namespace {

using zvgexatest::BlendParts;
using zvgexatest::Box;
using zvgexatest::CurveSupport;
using zvgexatest::GexaTest;
using zvgexatest::P;
using zvgexatest::PartText;
using zvgexatest::ReadFixture;
using zvgexatest::RecordOf;
using zvgexatest::Std;
using zvgexatest::SurfaceSupport;

// Owning list of the objects read back from one record text; each is freed with the vector.
typedef std::vector<std::unique_ptr<ZvGexaObject>> Objects;

// Adds nothing of its own; every test here runs under GexaTest's setup and teardown.
class ZvGexaBlendSurfaceTest : public GexaTest {};

// EXPECT records a wrong kind without stopping the test, and the cast still runs, so callers pass
// only curves the test already knows are straight lines.
const ZvGexaStraight& LineOf(const ZvGexaCurve* curve) {
  EXPECT_EQ(curve->GetMinorType(), kZvGexaCurveStraight);
  return static_cast<const ZvGexaStraight&>(*curve);
}

// Same check-then-cast pattern as LineOf, for a support that must hold a curve; the curve stays
// owned by the support.
const ZvGexaCurve* SupportCurve(const ZvGexaBlendSupportBase* support) {
  EXPECT_EQ(support->GetType(), kZvGexaBlendSupportCurve);
  return static_cast<const ZvGexaBlendSupportCurve*>(support)->GetCurve();
}

// ---- Creation and bounding -------------------------------------------------------------------

// A blend between a finite plane and a finite cylinder whose spine, the line through p0 and p1,
// is flagged as infinite.
std::unique_ptr<ZvGexaBlendSurface> FlaggedSpine(BlendParts& parts, const point& p0,
                                                 const point& p1) {
  // FinitePlane(10) is the plane z = 0 bounded to the square 0..10, so both supports are finite
  // and only the spine flag makes the blend infinite.
  parts.left.reset(SurfaceSupport(zvgexatest::FinitePlane(10)));
  parts.right.reset(SurfaceSupport(zvgexatest::FiniteCylinder()));
  parts.spine.reset(new ZvGexaStraight(p0, p1));
  // Passed to Create with the spine; the test below shows the blend keeps it as IsInfinite even
  // with two finite supports.
  parts.infiniteSpine = true;
  return parts.Make();
}

TEST_F(ZvGexaBlendSurfaceTest, FiniteSupportsAreNotBoundedAndKeepTheSpineFlag) {
  BlendParts parts;
  std::unique_ptr<ZvGexaBlendSurface> blend = FlaggedSpine(parts, P(0, 0, 0), P(1, 0, 0));
  // Create takes the left support out of its holder, so the caller's holder is empty afterwards
  // even though the blend now owns that support.
  EXPECT_EQ(parts.left.get(), nullptr);
  EXPECT_TRUE(blend->IsInfinite());
  EXPECT_FALSE(blend->IsVariable());
  EXPECT_EQ(blend->GetCrossSection(), nullptr);
  EXPECT_EQ(blend->GetOrigSurface(), nullptr);
  // The spine is a copy: the caller's stays its own.
  EXPECT_NE(blend->GetSpine(), parts.spine.get());
  EXPECT_EQ(RecordOf(blend->GetSpine()), RecordOf(parts.spine.get()));

  // The spine lies on the x axis, so clipping it to this box gives start x = -2 and end x = 3, and
  // a successful bound clears the infinite flag.
  const minmaxbox box = Box(-2, 3, -1, 1, -1, 1);
  ASSERT_EQ(blend->BoundInfinite(&box), ZV_OK);
  EXPECT_FALSE(blend->IsInfinite());
  EXPECT_NEAR(LineOf(blend->GetSpine()).GetStart().x, -2, 1e-12);
  EXPECT_NEAR(LineOf(blend->GetSpine()).GetEnd().x, 3, 1e-12);
}

// The spine runs through y = 20 + x at z = 5; for x from 0 to 10 its y goes from 20 to 30, so it
// never enters the 0..10 box.
TEST_F(ZvGexaBlendSurfaceTest, ASpineLineMissingTheBoxFailsAndStaysInfinite) {
  BlendParts parts;
  std::unique_ptr<ZvGexaBlendSurface> blend = FlaggedSpine(parts, P(0, 20, 5), P(1, 21, 5));
  // Taken before the bound so the comparison afterwards proves that a failed BoundInfinite leaves
  // the whole record as it was.
  const std::string before = RecordOf(blend.get());
  const minmaxbox box = Box(0, 10, 0, 10, 0, 10);
  EXPECT_EQ(blend->BoundInfinite(&box), ZV_FAIL);
  EXPECT_TRUE(blend->IsInfinite());
  EXPECT_EQ(RecordOf(blend.get()), before);
}

TEST_F(ZvGexaBlendSurfaceTest, AnInfiniteLineSupportIsClippedToTheSpineBoxWidenedTwice) {
  BlendParts parts;
  // The line support reaches far past the spine and is cut to the spine box widened by 1 and then
  // by 3; with a spine box from x = 0 to 10 the clipped line would run from -4 to 14.
  parts.left.reset(CurveSupport(new ZvGexaStraight(P(-100, 0, 0), P(100, 0, 0))));
  parts.right.reset(SurfaceSupport(zvgexatest::FinitePlane(10)));
  parts.spine.reset(new ZvGexaStraight(P(0, 0, 0), P(10, 0, 0)));
  // The sign of an offset does not matter for the widening; only its absolute value is added.
  parts.leftOffset = -1;
  parts.rightOffset = 2;
  std::unique_ptr<ZvGexaBlendSurface> blend = parts.Make();
  EXPECT_FALSE(blend->IsInfinite());
  minmaxbox spineBox;
  ASSERT_EQ(blend->GetSpine()->GetMinMaxBox(spineBox), ZV_OK);
  // Create widens the spine box by |left| = 1, BoundInfinite by |left| + |right| = 3 more.
  const ZvGexaStraight& clipped = LineOf(SupportCurve(blend->GetLeftSupport()));
  EXPECT_NEAR(clipped.GetStart().x, spineBox.xmin - 4, 1e-9);
  EXPECT_NEAR(clipped.GetEnd().x, spineBox.xmax + 4, 1e-9);
}

// Two unbounded planes z = 0 and z = 3 with no spine: Create still succeeds, but nothing finite
// exists to bound either support, so the blend stays infinite and has no box.
TEST_F(ZvGexaBlendSurfaceTest, TwoInfiniteSurfacesWithoutSpineGiveNoBoxAndStayInfinite) {
  BlendParts parts;
  parts.left.reset(SurfaceSupport(zvgexatest::PlaneZ(0)));
  parts.right.reset(SurfaceSupport(zvgexatest::PlaneZ(3)));
  std::unique_ptr<ZvGexaBlendSurface> blend = parts.Make();
  EXPECT_TRUE(blend->IsInfinite());
  EXPECT_EQ(blend->GetSpine(), nullptr);
  minmaxbox box;
  EXPECT_EQ(blend->GetMinMaxBox(box), ZV_FAIL);
}

TEST_F(ZvGexaBlendSurfaceTest, WithoutSpineAFiniteSupportBoundsTheOther) {
  BlendParts parts;
  // The left support is the unbounded plane z = 2, the right the 0..4 square; Create bounds the
  // left one from the right, as the box read below shows.
  parts.left.reset(SurfaceSupport(zvgexatest::PlaneZ(2)));
  parts.right.reset(SurfaceSupport(zvgexatest::FinitePlane(4)));
  parts.leftOffset = 0.5;
  parts.rightOffset = -0.5;
  std::unique_ptr<ZvGexaBlendSurface> blend = parts.Make();
  EXPECT_FALSE(blend->IsInfinite());
  minmaxbox left;
  ASSERT_EQ(blend->GetLeftSupport()->GetMinMaxBox(left), ZV_OK);
  // The right plane's box, widened by |left offset| + |right offset| = 1 only (no spine).
  EXPECT_NEAR(left.xmin, -1, 0.01);
  EXPECT_NEAR(left.xmax, 5, 0.01);
}

// ZvBoxAlongDirectionOntoPlane slides every corner of the directrix box along the direction until
// it meets the plane z = 0 and reports whether that was possible.
TEST_F(ZvGexaBlendSurfaceTest, AnExtrusionBoxIsTheDirectrixBoxMovedOntoThePlane) {
  std::unique_ptr<ZvGexaPlane> plane(zvgexatest::PlaneZ(0));
  const minmaxbox directrix = Box(1, 2, 3, 4, 5, 6);
  struct Row {
    const char* name;
    point direction;
    bool found;
    minmaxbox box;
  };
  // Oblique row traced: along (1, 0, 1) a point reaches z = 0 at x - z, so x 1..2 with z 5..6
  // gives xmin 1 - 6 = -5 and xmax 2 - 5 = -3; y is untouched. The -z row shows neither length nor
  // sign of the direction changes the result.
  const Row rows[] = {
      {"along z", P(0, 0, 1), true, Box(1, 2, 3, 4, 0, 0)},
      {"along -z", P(0, 0, -2), true, Box(1, 2, 3, 4, 0, 0)},
      {"oblique", P(1, 0, 1), true, Box(-5, -3, 3, 4, 0, 0)},
      {"parallel to the plane", P(1, 1, 0), false, Box(7, 7, 7, 7, 7, 7)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Seeding the box with 7s and found with the opposite of the expected value catches a call
    // that never writes them; for the parallel row the 7s must survive, so no box is written when
    // found is false.
    minmaxbox box = Box(7, 7, 7, 7, 7, 7);
    bool found = !row.found;
    // The call returns ZV_OK even when no projection exists; only found tells the two cases apart.
    ASSERT_EQ(ZvBoxAlongDirectionOntoPlane(*plane, directrix, row.direction, box, found), ZV_OK);
    EXPECT_EQ(found, row.found);
    const double got[] = {box.xmin, box.xmax, box.ymin, box.ymax, box.zmin, box.zmax};
    const double want[] = {row.box.xmin, row.box.xmax, row.box.ymin,
                           row.box.ymax, row.box.zmin, row.box.zmax};
    // The index is streamed so a failure names which of the six bounds differs.
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << i;
  }
}

TEST_F(ZvGexaBlendSurfaceTest, AMissingSupportIsRefusedWithNothingChanged) {
  // missing = 0 gives no supports at all, 1 a left plane with a right curve support holding a null
  // curve, 2 a left plane with no right support.
  for (int missing = 0; missing < 3; ++missing) {
    SCOPED_TRACE(missing);
    // Starting from a complete blend lets the record comparison prove that a refused Create
    // neither clears nor half-replaces the existing blend.
    std::unique_ptr<ZvGexaBlendSurface> blend = zvgexatest::VariableBlend();
    const std::string before = RecordOf(blend.get());
    BlendParts parts;
    if (missing != 0) parts.left.reset(SurfaceSupport(zvgexatest::FinitePlane(1)));
    if (missing == 1) parts.right.reset(CurveSupport(nullptr));
    parts.leftRadius.reset(new ZvGexaBlendRadiusConstant(true, 0, 1, 1));
    EXPECT_EQ(parts.Create(*blend), ZV_FAIL);
    EXPECT_EQ(RecordOf(blend.get()), before);
    // The left radius law is still in its holder, so a refused Create takes none of the parts it
    // was given.
    EXPECT_NE(parts.leftRadius.get(), nullptr);
  }
}

// ---- Box, transform, type string -------------------------------------------------------------

TEST_F(ZvGexaBlendSurfaceTest, TheBoxIsAFiniteSupportsBoxGrownByBothOffsets) {
  BlendParts parts;
  parts.left.reset(CurveSupport(zvgexatest::Circle(2)));
  parts.right.reset(SurfaceSupport(zvgexatest::FinitePlane(30)));
  parts.spine.reset(new ZvGexaStraight(P(50, 50, 50), P(60, 50, 50)));
  // The box grows by |-1| + |0.5| = 1.5 on every side of the circle's box; the spine far off at x
  // 50..60 takes no part in it.
  parts.leftOffset = -1;
  parts.rightOffset = 0.5;
  std::unique_ptr<ZvGexaBlendSurface> blend = parts.Make();
  minmaxbox circle, box;
  // The left support's box, whatever the spine and the other support.
  ASSERT_EQ(blend->GetLeftSupport()->GetMinMaxBox(circle), ZV_OK);
  ASSERT_EQ(blend->GetMinMaxBox(box), ZV_OK);
  EXPECT_DOUBLE_EQ(box.xmin, circle.xmin - 1.5);
  EXPECT_DOUBLE_EQ(box.zmax, circle.zmax + 1.5);
}

TEST_F(ZvGexaBlendSurfaceTest, AScaleOfTwoDoublesOffsetsAndToleranceButNotTheRadii) {
  std::unique_ptr<ZvGexaBlendSurface> blend = zvgexatest::VariableBlend();
  const std::string radii = PartText(blend->GetLeftRadius()) + PartText(blend->GetRightRadius()) +
                            PartText(blend->GetCrossSection());
  ZvGexaStack stack;
  // Filled by MakeScalingTransform from the test's stack; Transform is applied while that stack is
  // still alive.
  rmatrix* doubling = nullptr;
  ASSERT_EQ(MakeScalingTransform(stack(), 2, doubling), ZV_OK);
  ASSERT_EQ(blend->Transform(doubling), ZV_OK);
  // Worked numbers: offsets 1 and 2 become 2 and 4, the fit tolerance 0.01 becomes 0.02 and the
  // spine end at x = 5 moves to x = 10.
  EXPECT_DOUBLE_EQ(blend->GetLeftOffset(), 2);
  EXPECT_DOUBLE_EQ(blend->GetRightOffset(), 4);
  EXPECT_DOUBLE_EQ(blend->GetFitTolerance(), 0.02);
  EXPECT_NEAR(LineOf(blend->GetSpine()).GetEnd().x, 10, 1e-12);
  // The radius laws and cross section keep the same record text, so they are not scaled with the
  // geometry.
  EXPECT_EQ(PartText(blend->GetLeftRadius()) + PartText(blend->GetRightRadius()) +
                PartText(blend->GetCrossSection()),
            radii);
}

TEST_F(ZvGexaBlendSurfaceTest, TheTypeStringNamesBothSupports) {
  BlendParts parts;
  parts.left.reset(SurfaceSupport(zvgexatest::FinitePlane(1)));
  parts.right.reset(SurfaceSupport(zvgexatest::FinitePlane(2)));
  std::unique_ptr<ZvGexaBlendSurface> blend = parts.Make();
  ZvStdString text;
  ASSERT_EQ(blend->GetTypeString(text), ZV_OK);
  EXPECT_EQ(Std(text), "blend surface supported by plane and plane");
  // The same text is reused; the second call must replace its contents rather than append to them.
  ASSERT_EQ(zvgexatest::VariableBlend()->GetTypeString(text), ZV_OK);
  EXPECT_EQ(Std(text), "blend surface supported by plane and cylinder");
}

TEST_F(ZvGexaBlendSurfaceTest, ABlendIsNoGeometricSurface) {
  std::unique_ptr<ZvGexaBlendSurface> blend = zvgexatest::VariableBlend();
  EXPECT_EQ(blend->GetMinorType(), kZvGexaSurfaceBlend);
  EXPECT_TRUE(blend->IsVariable());
  EXPECT_FALSE(blend->CanEvaluate());
  EXPECT_FALSE(blend->NurbsParameterizationCorrect());
  double u0, u1, v0, v1;
  // A blend gives no parameter range and neither MakeNurbs overload builds a NURBS record from it.
  EXPECT_EQ(blend->GetParameterRange(u0, u1, v0, v1), ZV_FAIL);
  ZvGexaStack stack;
  surface* record = nullptr;
  EXPECT_EQ(blend->MakeNurbs(stack(), 0.001, record), ZV_FAIL);
  EXPECT_EQ(blend->MakeNurbs(stack(), 0.001, 0, 1, 0, 1, record), ZV_FAIL);
  // Seeded true so the check proves IsClosed writes false for both directions.
  bool inU = true, inV = true;
  EXPECT_EQ(blend->IsClosed(inU, inV), ZV_OK);
  EXPECT_FALSE(inU || inV);
  int handle = 0;
  // The original-surface pointer is only stored and compared here; the copy must carry the same
  // address, not a copy of what it points to.
  blend->SetOrigSurface(&handle);
  ZvGexaSurface* copy = nullptr;
  ASSERT_EQ(blend->MakeCopy(copy), ZV_OK);
  std::unique_ptr<ZvGexaSurface> owned(copy);
  EXPECT_EQ(static_cast<ZvGexaBlendSurface*>(copy)->GetOrigSurface(), &handle);
}

// ---- Classification --------------------------------------------------------------------------

// A parameter wrapper over another surface, as the wrapper walk sees one.
class WrapperOver : public ZvGexaSurface {
 public:
  // Owns its base surface; only the minor type and the wrapped surface carry meaning, and every
  // other override fails.
  WrapperOver(ZvGexaSurfaceMinorType type, ZvGexaSurface* base) : m_type(type), m_base(base) {}
  ZvGexaSurfaceMinorType GetMinorType() const override { return m_type; }
  const ZvGexaSurface* GetWrappedSurface() const override { return m_base.get(); }
  ZvResultCode GetTypeString(ZvStdString& text) const override {
    return ZvGexaSetTypeString(text, "wrapper");
  }
  ZvResultCode MakeCopy(ZvGexaSurface*&) const override { return ZV_FAIL; }
  ZvResultCode GetParameterRange(double&, double&, double&, double&) const override {
    return ZV_FAIL;
  }
  bool NurbsParameterizationCorrect() const override { return false; }
  ZvResultCode MakeNurbs(stacks*, double, surface*&) const override { return ZV_FAIL; }
  ZvResultCode Transform(const rmatrix*) override { return ZV_FAIL; }
  using ZvGexaSurface::MakeCopy;
  using ZvGexaSurface::MakeNurbs;

 private:
  ZvGexaSurfaceMinorType m_type;
  // Owning pointer, so each wrapper frees the surface it wraps.
  std::unique_ptr<ZvGexaSurface> m_base;
};

TEST_F(ZvGexaBlendSurfaceTest, TheClassFollowsTheKindsOfTheSupports) {
  // Every builder below is a captureless lambda, so each converts to this plain function pointer
  // for the table.
  typedef ZvGexaBlendSupportBase* (*Make)();
  auto plane = [] { return SurfaceSupport(zvgexatest::FinitePlane(1)); };
  auto cylinder = [] { return SurfaceSupport(zvgexatest::FiniteCylinder()); };
  auto blend = [] {
    // Released so the new support takes sole ownership of the blend.
    ZvGexaSurface* made = zvgexatest::VariableBlend().release();
    return SurfaceSupport(made);
  };
  auto nurbs = [] {
    // The NURBS surface keeps its record on this stack, which must outlive the blends.
    static ZvGexaStack stack;
    surface* record = nullptr;
    std::unique_ptr<ZvGexaPlane> patch(zvgexatest::FinitePlane(1));
    EXPECT_EQ(patch->MakeNurbs(stack(), 0.001, record), ZV_OK);
    // ZvGexaSURFACE wraps the NURBS record; MakeCopy gives a surface the support can own while the
    // wrapper itself goes out of scope.
    ZvGexaSURFACE wrapped(record, stack());
    ZvGexaSurface* copy = nullptr;
    EXPECT_EQ(wrapped.MakeCopy(copy), ZV_OK);
    return SurfaceSupport(copy);
  };
  // The row for this builder expects the analytic class, so classification looks through the
  // wrapper to the cylinder beneath it.
  auto invertedCylinder = [] {
    return SurfaceSupport(new WrapperOver(kZvGexaSurfaceInverted, zvgexatest::FiniteCylinder()));
  };
  // A blend hidden under a swapped wrapper still counts as blend on blend, whichever side it is
  // on.
  auto swappedBlend = [] {
    return SurfaceSupport(
        new WrapperOver(kZvGexaSurfaceSwapped, zvgexatest::VariableBlend().release()));
  };
  auto curve = [] { return CurveSupport(zvgexatest::Circle(1)); };
  struct Row {
    const char* name;
    Make left, right;
    ZvGexaBlendClass blendClass;
  };
  const Row rows[] = {
      {"plane and cylinder", plane, cylinder, kZvGexaBlendAnalytic},
      {"plane and blend", plane, blend, kZvGexaBlendOnBlend},
      {"plane and NURBS surface", plane, nurbs, kZvGexaBlendOther},
      {"plane and inverted cylinder", plane, invertedCylinder, kZvGexaBlendAnalytic},
      {"blend under a wrapper and plane", swappedBlend, plane, kZvGexaBlendOnBlend},
      {"curve and blend", curve, blend, kZvGexaBlendOnBlend},
      {"curve and plane", curve, plane, kZvGexaBlendOther},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    BlendParts parts;
    parts.left.reset(row.left());
    parts.right.reset(row.right());
    std::unique_ptr<ZvGexaBlendSurface> made = parts.Make();
    ZvGexaBlendClass blendClass = kZvGexaBlendOther;
    ASSERT_EQ(GetBlendClass(made.get(), blendClass), ZV_OK);
    EXPECT_EQ(blendClass, row.blendClass);
  }
  ZvGexaBlendClass blendClass;
  // A default-constructed blend has no supports, and classifying it fails.
  ZvGexaBlendSurface empty;
  EXPECT_EQ(GetBlendClass(&empty, blendClass), ZV_FAIL);
}

// ---- Copies ----------------------------------------------------------------------------------

TEST_F(ZvGexaBlendSurfaceTest, ACopyOutlivesItsSourceAndWritesTheSameRecord) {
  std::vector<std::unique_ptr<ZvGexaBlendSurface>> sources;
  sources.push_back(zvgexatest::VariableBlend());
  {
    BlendParts parts;
    parts.left.reset(CurveSupport(new ZvGexaStraight(P(-100, 0, 0), P(100, 0, 0))));
    parts.right.reset(SurfaceSupport(zvgexatest::PlaneZ(0)));
    parts.spine.reset(new ZvGexaStraight(P(0, 0, 0), P(10, 0, 0)));
    // The constant law becomes the cross section's rounded chamfer through SetRoundedChamfer.
    ZvStdAutoPtr<ZvGexaBlendRadiusBase> chamfer(new ZvGexaBlendRadiusConstant(false, 0, 1, 2));
    parts.crossSection.reset(new ZvGexaBlendCrossSection);
    parts.crossSection->SetRoundedChamfer(chamfer);
    sources.push_back(parts.Make());
  }
  for (auto& source : sources) {
    // The record is taken before the attribute is added and the copy must still match it, so the
    // record text does not carry attributes; GetFirstAttribute then shows the copy got the
    // attribute anyway.
    const std::string record = RecordOf(source.get());
    ZvGexaSurface* copy = nullptr;
    source->AddAttribute(zvgexatest::Named("blend"));
    ASSERT_EQ(source->MakeCopy(copy), ZV_OK);
    std::unique_ptr<ZvGexaSurface> owned(copy);
    // The source is destroyed before the copy is read, so the copy must not rely on any part the
    // source frees.
    source.reset();
    EXPECT_EQ(RecordOf(owned.get()), record);
    EXPECT_NE(owned->GetFirstAttribute(), nullptr);
  }
}

// ---- Records ---------------------------------------------------------------------------------

Objects ReadAll(const std::string& text, stacks* stack) {
  Objects read;
  // EXPECT rather than ASSERT: a failed read still returns what was read, and each caller's size
  // check then stops the test.
  EXPECT_EQ(zvgexatest::ReadRecords(text, stack, &read), ZV_OK);
  return read;
}

// Check-then-cast like LineOf: a wrong kind is reported but the cast still happens.
const ZvGexaBlendSurface& AsBlend(const std::unique_ptr<ZvGexaObject>& object) {
  EXPECT_EQ(object->GetMajorType(), kZvGexaMajorSurface);
  EXPECT_EQ(static_cast<const ZvGexaSurface&>(*object).GetMinorType(), kZvGexaSurfaceBlend);
  return static_cast<const ZvGexaBlendSurface&>(*object);
}

TEST_F(ZvGexaBlendSurfaceTest, AVersionFourRecordIsRewrittenByteForByte) {
  const std::string text = ReadFixture("blend-v4.gexa");
  ZvGexaStack stack;
  Objects read = ReadAll(text, stack());
  // The fixture holds two blend records, and writing both back must reproduce the file text
  // exactly.
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(zvgexatest::RecordsOf(read), text);
  // The last line "inf 1 ..." sets both flags.
  const ZvGexaBlendSurface& flagged = AsBlend(read[0]);
  EXPECT_TRUE(flagged.IsInfinite());
  EXPECT_TRUE(flagged.WasSpineReversed());
  EXPECT_TRUE(flagged.IsVariable());
  EXPECT_EQ(flagged.GetLeftRadius()->GetType(), kZvGexaBlendRadiusTwoRadii);
  EXPECT_EQ(flagged.GetRightRadius()->GetType(), kZvGexaBlendRadiusNurbs);
  EXPECT_EQ(flagged.GetCrossSection()->GetType(), kZvGexaCrossSectionThumbWeights);
  // The second record is the variable blend of the tests.
  EXPECT_EQ(RecordOf(read[1].get()), RecordOf(zvgexatest::VariableBlend().get()));
}

TEST_F(ZvGexaBlendSurfaceTest, OlderVersionsReadWithTheirFlagsAndRewriteAsVersionFour) {
  ZvGexaStack stack;
  Objects v1 = ReadAll(ReadFixture("blend-v1.gexa"), stack());
  Objects v2 = ReadAll(ReadFixture("blend-v2.gexa"), stack());
  Objects v3 = ReadAll(ReadFixture("blend-v3.gexa"), stack());
  // Version 1 holds two records, versions 2 and 3 one each; all four rewritten in order must equal
  // the version-4 fixture.
  ASSERT_EQ(v1.size(), 2u);
  ASSERT_EQ(v2.size(), 1u);
  ASSERT_EQ(v3.size(), 1u);
  EXPECT_EQ(zvgexatest::RecordsOf(v1) + zvgexatest::RecordsOf(v2) + zvgexatest::RecordsOf(v3),
            ReadFixture("blend-as-v4.gexa"));

  // Version 1 with P = 0: two surface supports, the offsets, no fit tolerance.
  const ZvGexaBlendSurface& plain = AsBlend(v1[0]);
  EXPECT_EQ(plain.GetLeftSupport()->GetType(), kZvGexaBlendSupportSurface);
  EXPECT_EQ(plain.GetRightSupport()->GetType(), kZvGexaBlendSupportSurface);
  EXPECT_TRUE(plain.WasSpineReversed());
  EXPECT_DOUBLE_EQ(plain.GetLeftOffset(), 1);
  EXPECT_DOUBLE_EQ(plain.GetRightOffset(), -2);
  EXPECT_DOUBLE_EQ(plain.GetFitTolerance(), 0);
  // Version 1 with P = 1 over a blend: a curve support made from that blend's spine.
  const ZvGexaBlendSurface& parasolid = AsBlend(v1[1]);
  const ZvGexaCurve* spine = SupportCurve(parasolid.GetLeftSupport());
  ASSERT_EQ(spine->GetMinorType(), kZvGexaCurveCircle);
  // The circle's radius 3 comes from the blend the version-1 record was built over.
  EXPECT_DOUBLE_EQ(static_cast<const ZvGexaCircle*>(spine)->GetRadius(), 3);
  EXPECT_EQ(parasolid.GetRightSupport()->GetType(), kZvGexaBlendSupportSurface);
  // Version 2: a curve support; version 3 without a flag word: "1" is the integer.
  EXPECT_EQ(AsBlend(v2[0]).GetRightSupport()->GetType(), kZvGexaBlendSupportCurve);
  const ZvGexaBlendSurface& wordless = AsBlend(v3[0]);
  EXPECT_FALSE(wordless.IsInfinite());
  EXPECT_TRUE(wordless.WasSpineReversed());
  EXPECT_DOUBLE_EQ(wordless.GetLeftOffset(), 0.5);
  EXPECT_DOUBLE_EQ(wordless.GetFitTolerance(), 0.001);
}

TEST_F(ZvGexaBlendSurfaceTest, TheFlagWordIsOptional) {
  struct Row {
    const char* line;
    bool infinite, reversed;
    const char* written;
  };
  // The word before the integer is optional; with it, only 1 sets reversal ("fin 7" reads as not
  // reversed and is written as 0). Without it, "1", "+1", "1x" and "01" count as reversed while
  // "10", "x1" and an overflowing number do not. Every flag line is written back with a word,
  // "fin" when none was given.
  const Row rows[] = {
      {"inf 1 1 2 0", true, true, "inf 1 1 2 0"},
      {"inf 0 1 2 0", true, false, "inf 0 1 2 0"},
      {"fin 1 1 2 0", false, true, "fin 1 1 2 0"},
      {"fin 7 1 2 0", false, false, "fin 0 1 2 0"},
      {"1 1 2 0", false, true, "fin 1 1 2 0"},
      {"+1 1 2 0", false, true, "fin 1 1 2 0"},
      {"1x 1 2 0", false, true, "fin 1 1 2 0"},
      {"01 1 2 0", false, true, "fin 1 1 2 0"},
      {"10 1 2 0", false, false, "fin 0 1 2 0"},
      {"x1 1 2 0", false, false, "fin 0 1 2 0"},
      {"99999999999999999999 1 2 0", false, false, "fin 0 1 2 0"},
  };
  const std::unique_ptr<ZvGexaPlane> first(zvgexatest::FinitePlane(1));
  const std::unique_ptr<ZvGexaPlane> second(zvgexatest::FinitePlane(2));
  // Everything before the flag line: the version-4 tag, two plane supports, a straight spine and
  // three null parts, the third in the cross-section slot.
  const std::string head =
      "ZvGexaBlendSurface_v4\nZvGexaBlendSupportSurface\n" + RecordOf(first.get()) +
      "ZvGexaBlendSupportSurface\n" + RecordOf(second.get()) +
      "ZvGexaStraight\n0 0 0\n1 0 0\nZvGexaObjectNull\nZvGexaObjectNull\nZvGexaObjectNull\n";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    ZvGexaStack stack;
    ZvStdAutoPtr<ZvGexaObject> read;
    ASSERT_EQ(zvgexatest::ReadObject(head + row.line + "\n", stack(), read), ZV_OK);
    const auto& blend = static_cast<const ZvGexaBlendSurface&>(*read.get());
    EXPECT_EQ(blend.IsInfinite(), row.infinite);
    EXPECT_EQ(blend.WasSpineReversed(), row.reversed);
    // The written record must equal the head plus the expected flag line, so reading the flag line
    // changes nothing else.
    EXPECT_EQ(RecordOf(read.get()), head + row.written + "\n");
  }
}

TEST_F(ZvGexaBlendSurfaceTest, BrokenBlendRecordsEndWithACode) {
  // The plane record is built once and reused in every broken row.
  const std::string plane = RecordOf(std::unique_ptr<ZvGexaPlane>(zvgexatest::FinitePlane(1)).get());
  const std::string support = "ZvGexaBlendSupportSurface\n" + plane;
  const std::string spine = "ZvGexaStraight\n0 0 0\n1 0 0\n";
  // A well-formed ending: three null parts, then the word, the reversal integer, both offsets and
  // the fit tolerance.
  const std::string tail = "ZvGexaObjectNull\nZvGexaObjectNull\nZvGexaObjectNull\nfin 0 1 2 0\n";
  const std::string v4 = "ZvGexaBlendSurface_v4\n";
  struct Row {
    const char* name;
    std::string text;
  };
  const Row rows[] = {
      {"a null left support", v4 + "ZvGexaObjectNull\n" + support + spine + tail},
      {"a null right support", v4 + support + "ZvGexaObjectNull\n" + spine + tail},
      {"a support without its surface",
       v4 + support + "ZvGexaBlendSupportSurface\nZvGexaObjectNull\n" + spine + tail},
      {"a version-1 record with a null surface",
       "ZvGexaBlendSurface\n" + plane + "ZvGexaObjectNull\nZvGexaObjectNull\nZvGexaObjectNull\n" +
           spine + "fin 0 1 2\n0\n"},
      {"a curve for a spine that is a surface", v4 + support + support + plane + tail},
      {"an unknown support tag", v4 + "ZvGexaBlendSupportPoint\n" + support + spine + tail},
      {"an unknown cross-section word",
       v4 + support + support + spine +
           "ZvGexaObjectNull\nZvGexaObjectNull\nZvGexaBlendCrossSection\noval\nfin 0 1 2 0\n"},
      {"a missing fit tolerance", v4 + support + support + spine +
                                      "ZvGexaObjectNull\nZvGexaObjectNull\nZvGexaObjectNull\nfin 0 1 2\n"},
      {"a truncated flag line", v4 + support + support + spine +
                                    "ZvGexaObjectNull\nZvGexaObjectNull\nZvGexaObjectNull\ninf"},
      {"an infinite offset", v4 + support + support + spine +
                                 "ZvGexaObjectNull\nZvGexaObjectNull\nZvGexaObjectNull\nfin 0 1e999 2 0\n"},
      {"an infinite spine to clip that is missing",
       v4 + "ZvGexaBlendSupportSurface\n" +
           RecordOf(std::unique_ptr<ZvGexaPlane>(zvgexatest::PlaneZ(0)).get()) + support +
           "ZvGexaObjectNull\n" + "ZvGexaObjectNull\nZvGexaObjectNull\nZvGexaObjectNull\ninf 0 1 2 0\n"},
      {"a truncated version-3 record", "ZvGexaBlendSurface_v3\n" + support + support + spine + "fin 0 1"},
      {"a tag alone", v4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ZvGexaStack stack;
    ZvStdAutoPtr<ZvGexaObject> read;
    // Cleared before each row so a non-empty trace afterwards belongs to that row's failed read.
    qkos_ClearTrace();
    EXPECT_NE(zvgexatest::ReadObject(row.text, stack(), read), ZV_OK);
    // Each broken record must both fail and leave a message in the trace.
    EXPECT_FALSE(qkos_GetTrace().empty());
  }
}

}  // namespace
