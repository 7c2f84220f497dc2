// The import's steps after the read: the unit factors, the scale it applies, the layer names it
// hands over, and what scaling does to B-reps, points, curves and surfaces.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "CImportData.h"
#include "EntryTestSupport.h"
#include "QkBrepCheck.h"
#include "QkSolidFixtures.h"
#include "ZvHeaderInfo.h"
#include "ZvImportSteps.h"
#include "qk/QkAttribute.h"
#include "qk/QkBrep.h"
#include "qk/QkExtent3d.h"
#include "qk/QkLine.h"

namespace {

using zventrytest::EntryTest;

// The factors array is indexed by unit code. Codes 4 and 10 both map to 1.0, and codes outside 0
// to 10 also give 1.0.
TEST(ZvUnitsFactorTest, EveryCodeAndTheFactorsBetweenThem) {
  const double factors[] = {0.0254, 0.001, 0.0254 * 12, 0.0254 * 12 * 5280, 1.0, 1000.0,
                            2.54e-5, 1e-6, 0.01, 2.54e-8, 1.0};
  // The foot and the mile are the products as written, one unit in the last place below the
  // nearest doubles of 0.3048 and 1609.344.
  EXPECT_EQ(ZvUnitsFactor(2), 0.30479999999999996);
  EXPECT_EQ(ZvUnitsFactor(3), 1609.3439999999998);
  for (int32_t code : {-3, 11, 1000}) EXPECT_EQ(ZvUnitsFactor(code), 1.0) << code;
  for (int32_t from = 0; from <= 10; ++from) {
    EXPECT_EQ(ZvUnitsFactor(from), factors[from]) << from;
    for (int32_t to = 0; to <= 10; ++to)
      EXPECT_EQ(ZvUnitsConversionFactor(from, to), factors[to] / factors[from])
          << from << " -> " << to;
  }
  // A from-code of -1 counts as factor 1.0, so converting to millimetres gives 0.001 / 1.
  EXPECT_EQ(ZvUnitsConversionFactor(-1, 1), 0.001);
}

TEST(CImportDataTest, DefaultsAndAssignment) {
  CImportData a;
  EXPECT_EQ(a.targetUnits, 10);
  EXPECT_EQ(a.userScale, 1.0);
  EXPECT_EQ(a.groupFaces, 0);
  EXPECT_EQ(a.sewOpenBreps, 0);
  EXPECT_EQ(a.toleranceScale, 1.0);
  EXPECT_EQ(a.skipInstances, 1);
  EXPECT_EQ(a.removeDuplicateFaces, 0);
  CImportData b;
  b.targetUnits = 3;
  b.userScale = 2.5;
  b.colourSort = 1;
  // The assignment is expected to carry the changed fields over.
  a = b;
  EXPECT_EQ(a.targetUnits, 3);
  EXPECT_EQ(a.userScale, 2.5);
  EXPECT_EQ(a.colourSort, 1);
}

struct ScaleCase {
  const char* name;
  // When this is false, SetGlobalUnits is never called and the header has no units.
  bool headerUnits;
  ZvUnits units;
  double factor;
  int32_t target;
  double userScale;
  double scale;
  int32_t fileUnits;
};

class ZvImportScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ZvImportScaleTest, ScaleAndFileUnits) {
  const ScaleCase& c = GetParam();
  ZvHeaderInfo header;
  if (c.headerUnits) {
    ASSERT_EQ(header.SetGlobalUnits(c.units, c.factor), 1000);
  }
  // A sentinel of -7, so the test sees ZvImportScale write fileUnits.
  int32_t fileUnits = -7;
  EXPECT_DOUBLE_EQ(ZvImportScale(c.target, c.userScale, header, fileUnits), c.scale);
  EXPECT_EQ(fileUnits, c.fileUnits);
}

// The expected scale is the header factor times the user scale times the file unit's metres over
// the target's metres; for example, feet with factor 2 and user scale 3 into millimetres gives 2 *
// 3 * 0.3048 / 0.001, about 1828.8. A target of 10 or 42 keeps only the user scale, and no header
// units reports fileUnits 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZvImportScaleTest,
    ::testing::Values(
        ScaleCase{"MillimetresToInches", true, ZvUnitsMillimeters, 1.0, 0, 1.0, 0.001 / 0.0254, 1},
        ScaleCase{"NoTargetKeepsUserScale", true, ZvUnitsMillimeters, 1.0, 10, 2.5, 2.5, 1},
        ScaleCase{"HeaderFactorAndUserScale", true, ZvUnitsFeet, 2.0, 1, 3.0,
                  2.0 * 3.0 * 0.30479999999999996 / 0.001, 2},
        ScaleCase{"NoHeaderUnits", false, ZvUnitsMeters, 1.0, 1, 4.0, 4.0, 10},
        ScaleCase{"TargetOutsideTheTable", true, ZvUnitsMeters, 1.0, 42, 1.0, 1.0, 4}),
    [](const ::testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

TEST(ZvImportScaleTest, AScaleWithin1e12OfOneIsNotApplied) {
  EXPECT_FALSE(ZvScaleIsApplied(1.0));
  EXPECT_FALSE(ZvScaleIsApplied(1.0 + 1e-13));
  // The threshold lies between 1e-13 and 1e-11 from one. A negative scale counts as applied.
  EXPECT_TRUE(ZvScaleIsApplied(1.0 + 1e-11));
  EXPECT_TRUE(ZvScaleIsApplied(0.0254));
  EXPECT_TRUE(ZvScaleIsApplied(-1.0));
}

using ZvCopyLayerNamesTest = EntryTest;

TEST_F(ZvCopyLayerNamesTest, NumbersUpTo1000AtTheirPlaces) {
  ZvHeaderInfo header;
  // The numbers 1001 and -3 fall outside what is copied. The test deletes none of the layers it
  // hands to the header.
  for (int32_t number : {7, 2, 1000, 1001, -3}) {
    ZvLayerInfo* layer = new ZvLayerInfo;
    ASSERT_EQ(layer->SetName(ZvStdString(("layer " + std::to_string(number)).c_str())), 1000);
    ASSERT_EQ(header.AddLayer(number, layer), 1000);
  }
  {
    QkTA<char*> names;
    ZvHeaderInfo small;
    for (int32_t number : {2, 7, 1001, -3}) {
      ZvLayerInfo* layer = new ZvLayerInfo;
      ASSERT_EQ(layer->SetName(ZvStdString("n")), 1000);
      ASSERT_EQ(small.AddLayer(number, layer), 1000);
    }
    // Only numbers 2 and 7 survive, so there are 8 slots (0 to 7), with null at every number that
    // has no layer.
    ZvCopyLayerNames(context, small, names);
    ASSERT_EQ(names.GetSize(), 8u);
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(names[i] != nullptr, i == 2 || i == 7) << i;
    // The names come from the context's pool; freeing them lets TearDown find the pool back at its
    // start.
    for (uint32_t i = 0; i < names.GetSize(); ++i)
      if (names[i]) qkos_Free(names[i], context.GetMemPool());
  }
  QkTA<char*> names;
  ZvCopyLayerNames(context, header, names);
  ASSERT_EQ(names.GetSize(), 1001u);
  EXPECT_STREQ(names[2], "layer 2");
  EXPECT_STREQ(names[7], "layer 7");
  EXPECT_STREQ(names[1000], "layer 1000");
  for (uint32_t i = 0; i < names.GetSize(); ++i)
    if (names[i]) qkos_Free(names[i], context.GetMemPool());
}

// A unit cube scaled so that its tolerance lands at the given fraction of its diagonal.
struct ToleranceCase {
  double before;  // the tolerance as a fraction of the scaled diagonal
  double after;
};

class ZvScaleImportedObjectsTest : public EntryTest {
 protected:
  QkBrep* Cube() { return solid::Build(context, solid::UnitCube()); }
  static double Diagonal(const QkBrep& brep) {
    QkExtent3d box;
    EXPECT_EQ(brep.CalculateBoundingBox(box, 1), 1000);
    return box.GetSize().Length();
  }
};

TEST_F(ZvScaleImportedObjectsTest, ToleranceIsKeptWithinItsBand) {
  // Pairs of the tolerance as a fraction of the diagonal before and after: 1e-9 is raised to 1e-6,
  // 1e-2 is lowered to 1e-5, and 1e-4 is kept.
  const ToleranceCase cases[] = {{1e-9, 1e-6}, {1e-2, 1e-5}, {1e-4, 1e-4}};
  const double scale = 25.4;
  for (const ToleranceCase& c : cases) {
    SCOPED_TRACE(c.before);
    QkBrep* brep = Cube();
    ASSERT_NE(brep, nullptr);
    const double diagonal = std::sqrt(3.0) * scale;
    // The tolerance grows with the scale: set it so that it lands at the fraction after.
    brep->SetTolerance(c.before * diagonal / scale);
    QkTA<QkBrep*> breps;
    breps.Add(brep);
    ASSERT_EQ(ZvScaleImportedObjects(scale, breps, nullptr, nullptr, nullptr), 1000);
    EXPECT_NEAR(Diagonal(*brep), diagonal, 1e-9 * diagonal);
    EXPECT_NEAR(brep->GetTolerance() / diagonal, c.after, 1e-9 * c.after);
    delete brep;
  }
}

TEST_F(ZvScaleImportedObjectsTest, FlagsAttribute311AndRegionsAfterScaling) {
  QkBrep* brep = Cube();
  ASSERT_NE(brep, nullptr);
  QkTA<QkFace*> faces;
  brep->GetFaces(faces);
  // A stale attribute 311 on one face and flags 6 on another, so the test can see that scaling
  // clears both.
  QkAttribute* stale = new (context) QkLongAttribute(311, 5, QK_ATTRIBUTE_COPY_AND_SPLIT);
  ASSERT_EQ(faces[0]->AddAttribute(stale), 1000);
  faces[1]->SetAllFlags(6);
  QkTA<QkRegion*> regions;
  brep->GetRegions(regions);
  ASSERT_EQ(regions.GetSize(), 2u);
  QkTA<QkBrep*> breps;
  breps.Add(brep);
  ASSERT_EQ(ZvScaleImportedObjects(2.0, breps, nullptr, nullptr, nullptr), 1000);
  EXPECT_EQ(faces[0]->FindAttribute(311), nullptr);
  EXPECT_EQ(faces[1]->GetAllFlags(), 0u);
  for (uint32_t i = 0; i < regions.GetSize(); ++i)
    EXPECT_EQ(regions[i]->IsVoid(), 0) << "the solid region stays material";
  double volume = 0.0;
  EXPECT_EQ(qkcheck::NativeVolume(*brep, volume), 1000);
  // Scaling by 2 multiplies the unit cube's volume by 2^3.
  EXPECT_NEAR(volume, 8.0, 1e-12);
  delete brep;
}

// A cavity stays a cavity: only the regions that were material are marked material again.
TEST_F(ZvScaleImportedObjectsTest, AVoidRegionStaysVoid) {
  QkBrep* brep = Cube();
  ASSERT_NE(brep, nullptr);
  QkTA<QkRegion*> regions;
  brep->GetRegions(regions);
  // Takes whichever region is not the infinite one, since the order GetRegions returns is not
  // assumed.
  QkRegion* inner = regions[0] == brep->GetInfiniteRegion() ? regions[1] : regions[0];
  inner->SetIsVoid(1);
  QkTA<QkBrep*> breps;
  breps.Add(brep);
  ASSERT_EQ(ZvScaleImportedObjects(2.0, breps, nullptr, nullptr, nullptr), 1000);
  EXPECT_EQ(inner->IsVoid(), 1);
  EXPECT_EQ(brep->GetInfiniteRegion()->IsInfinite(), 1);
  delete brep;
}

TEST_F(ZvScaleImportedObjectsTest, AFailingTransformIsReturned) {
  QkBrep* brep = Cube();
  ASSERT_NE(brep, nullptr);
  QkTA<QkBrep*> breps;
  breps.Add(brep);
  // A scale of 0 is expected to fail with 1007.
  EXPECT_EQ(ZvScaleImportedObjects(0.0, breps, nullptr, nullptr, nullptr), 1007);
  qkos_ClearTrace();
  delete brep;
}

TEST_F(ZvScaleImportedObjectsTest, PointsCurvesAndSurfacesScaleAboutTheOrigin) {
  QkTA<QkVector3d> points;
  points.Add(QkVector3d(1, 2, 3));
  QkTA<QkCurve*> curves;
  curves.Add(new (context) QkLine(QkVector3d(0, 0, 0), QkVector3d(1, 1, 0)));
  QkTA<QkBrep*> none;
  // Scaling is about the origin: (1, 2, 3) becomes (3, 6, 9), and the line's end (1, 1, 0) becomes
  // (3, 3, 0).
  ASSERT_EQ(ZvScaleImportedObjects(3.0, none, &points, &curves, nullptr), 1000);
  EXPECT_EQ(points[0].x, 3.0);
  EXPECT_EQ(points[0].y, 6.0);
  EXPECT_EQ(points[0].z, 9.0);
  QkVector3d end;
  curves[0]->EvaluatePoint(curves[0]->GetNaturalInterval().GetMax(), end);
  EXPECT_NEAR(end.x, 3.0, 1e-12);
  EXPECT_NEAR(end.y, 3.0, 1e-12);
  delete curves[0];
}

}  // namespace
