// The simple receptacle and its face sorters: answers from arrays and options, arrival order,
// groups merged by visibility and colour, and every B-rep kept or deleted exactly once, also
// when merging fails or memory runs out (the fixture's pool check and LeakSanitizer).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "qk/QkAttribute.h"
#include "qk/QkBrep.h"
#include "qk/QkCurve.h"
#include "qk/QkPoly.h"
#include "QkSolidFixtures.h"
#include "ZvCoordinateSystem.h"
#include "ZvGexaAnnotation.h"
#include "ZvHeaderInfo.h"
#include "ZvOptions.h"
#include "ZvRuvoAttributes.h"
#include "ZvRuvoFaceSorters.h"
#include "ZvRuvoSimpleReceptacle.h"
#include "ZvRuvoTestSupport.h"

namespace {

using zvruvotest::RuvoTest;

// Counts the faces that GetFaces returns.
uint32_t FaceCount(const QkBrep* brep) {
  QkTA<QkFace*> faces;
  EXPECT_EQ(brep->GetFaces(faces), 1000);
  return faces.GetSize();
}

// The long value of the attribute on the object, or -1 without one.
int32_t LongValue(const QkAObject& object, uint32_t id) {
  const QkAttribute* a = object.FindAttribute(id);
  // -1 is also returned when the attribute exists but does not hold exactly one long element.
  return a && a->GetNumLongElements() == 1 ? a->GetLongElementsAddress()[0] : -1;
}

// Groups of B-reps that the sorters and receptacles build in breps are owned by the test.
class ZvRuvoSortTest : public RuvoTest {
 protected:
  QkTA<QkBrep*> breps;
  ZvNoIdentifier id;

  // The remaining B-reps are deleted before RuvoTest::TearDown, so the pool check that follows
  // sees them freed.
  void TearDown() override {
    for (uint32_t i = 0; i < breps.GetSize(); ++i) delete breps[i];
    breps.ReSet();
    RuvoTest::TearDown();
  }

  // A one-face square of side `side`, blanked or coloured when asked, in `in` (the test's
  // context when null).
  QkBrep* Face(double side, bool blanked = false, const QkVector3d* colour = nullptr,
               const QkContext* in = nullptr) {
    QkBrep* brep = solid::Build(in ? *in : context, solid::Square(side));
    // Attributes are allocated in the same context as the B-rep, which matters when another
    // context is given.
    const QkContext& c = in ? *in : context;
    if (blanked) {
      // The input B-rep is marked blanked with 1; the group it lands in is expected to carry 0.
      EXPECT_EQ(brep->AddAttribute(new (c) QkLongAttribute(ZV_ATTRIBUTE_BLANKED, 1,
                                                           QK_ATTRIBUTE_COPY_AND_SPLIT)),
                1000);
    }
    if (colour) {
      // Colour goes on as attribute 100, the same id that the colour checks below look up.
      EXPECT_EQ(brep->AddAttribute(new (c) QkVector3dAttribute(100, *colour,
                                                               QK_ATTRIBUTE_COPY_AND_SPLIT)),
                1000);
    }
    return brep;
  }
};

// The side of the square a group B-rep started from (its first face's box) and its face count.
std::string Describe(const QkBrep* brep) {
  QkExtent3d box;
  EXPECT_EQ(brep->CalculateBoundingBox(box, 0), 1000);
  // Gives the box's largest x, cut to an int, then the face count: merged squares of sides 1, 2
  // and 4 are expected as "4:3".
  return std::to_string(static_cast<int>(box.GetMax().x)) + ":" + std::to_string(FaceCount(brep));
}

// One entry per array element, in array order, so the expected lists also check where each group
// sits.
std::vector<std::string> Describe(const QkTA<QkBrep*>& breps) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < breps.GetSize(); ++i) out.push_back(Describe(breps[i]));
  return out;
}

TEST_F(ZvRuvoSortTest, TheBlankedSorterKeepsVisibleInFrontAndBlankedBehind) {
  ZvRuvoSimpleReceptacleBlankedSorter sorter;
  // V1 (side 1), V2, K1 (blanked, side 3), V3: V2 and V3 merge into V1.
  ASSERT_EQ(sorter.SortIntoPosition(breps, Face(1)), ZV_OK);
  ASSERT_EQ(sorter.SortIntoPosition(breps, Face(2)), ZV_OK);
  ASSERT_EQ(sorter.SortIntoPosition(breps, Face(3, true)), ZV_OK);
  ASSERT_EQ(sorter.SortIntoPosition(breps, Face(4)), ZV_OK);
  // The visible group is at index 0 and the blanked group after it.
  EXPECT_EQ(Describe(breps), (std::vector<std::string>{"4:3", "3:1"}));
  EXPECT_EQ(LongValue(*breps[1], ZV_ATTRIBUTE_BLANKED), 0);
  // -1 here means the visible group carries no blanked mark at all.
  EXPECT_EQ(LongValue(*breps[0], ZV_ATTRIBUTE_BLANKED), -1);
  // A second blanked one merges and leaves the group's mark alone.
  ASSERT_EQ(sorter.SortIntoPosition(breps, Face(5, true)), ZV_OK);
  // The blanked group grew to two faces, and its box now reaches side 5.
  EXPECT_EQ(Describe(breps), (std::vector<std::string>{"4:3", "5:2"}));
  EXPECT_EQ(LongValue(*breps[1], ZV_ATTRIBUTE_BLANKED), 0);
}

TEST_F(ZvRuvoSortTest, TheColourSorterGroupsByColour) {
  ZvRuvoSimpleReceptacleColorSorter sorter;
  const QkVector3d red(1, 0, 0), green(0, 1, 0);
  ASSERT_EQ(sorter.SortIntoPosition(breps, Face(1, false, &red)), ZV_OK);
  ASSERT_EQ(sorter.SortIntoPosition(breps, Face(2, false, &green)), ZV_OK);
  ASSERT_EQ(sorter.SortIntoPosition(breps, Face(3, false, &red)), ZV_OK);
  // Green is at index 0 with one face; the two reds merged at index 1 and their box reaches side
  // 3.
  EXPECT_EQ(Describe(breps), (std::vector<std::string>{"2:1", "3:2"}));
  // The colour went onto the faces.
  QkTA<QkFace*> faces;
  ASSERT_EQ(breps[1]->GetFaces(faces), 1000);
  for (uint32_t i = 0; i < faces.GetSize(); ++i) EXPECT_NE(faces[i]->FindAttribute(100), nullptr);
  // The colour is on each face but not on the group B-rep itself.
  EXPECT_EQ(breps[1]->FindAttribute(100), nullptr);

  // Without colour: one group in front; blanked red: a group of its own at the end.
  ASSERT_EQ(sorter.SortIntoPosition(breps, Face(4)), ZV_OK);
  ASSERT_EQ(sorter.SortIntoPosition(breps, Face(5)), ZV_OK);
  ASSERT_EQ(sorter.SortIntoPosition(breps, Face(6, true, &red)), ZV_OK);
  // The uncoloured pair merged and now sits in front; the blanked red one starts its own group at
  // the end, apart from the visible red group.
  EXPECT_EQ(Describe(breps), (std::vector<std::string>{"5:2", "2:1", "3:2", "6:1"}));
  EXPECT_EQ(LongValue(*breps[3], ZV_ATTRIBUTE_BLANKED), 0);
}

TEST_F(ZvRuvoSortTest, ColoursShareAGroupOnlyWhenNearlyEqual) {
  struct Case {
    double offset;
    std::vector<std::string> expected;
  };
  // An offset of 1e-13 in one component still merges into one group; 1e-9 gives two groups in
  // arrival order.
  const Case cases[] = {{1e-13, {"2:2"}}, {1e-9, {"2:1", "1:1"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    ZvRuvoSimpleReceptacleColorSorter sorter;
    const QkVector3d a(0.5, 0.5, 0.5), b(0.5, 0.5, 0.5 + c.offset);
    ASSERT_EQ(sorter.SortIntoPosition(breps, Face(1, false, &a)), ZV_OK);
    ASSERT_EQ(sorter.SortIntoPosition(breps, Face(2, false, &b)), ZV_OK);
    EXPECT_EQ(Describe(breps), c.expected);
    // Each case cleans up itself, since TearDown runs only once after both cases.
    for (uint32_t i = 0; i < breps.GetSize(); ++i) delete breps[i];
    breps.ReSet();
  }
}

TEST_F(ZvRuvoSortTest, MergingGivesBothTheLargerTolerance) {
  for (bool targetSmaller : {true, false}) {
    SCOPED_TRACE(targetSmaller);
    QkBrep* target = Face(1);
    QkBrep* source = Face(2);
    target->SetTolerance(targetSmaller ? 1e-6 : 1e-4);
    source->SetTolerance(targetSmaller ? 1e-4 : 1e-6);
    ASSERT_EQ(ZvRuvoSimpleReceptacleFaceSorter::MergeIntoBrep(target, source), ZV_OK);
    // Whichever of the two is smaller, the target ends with 1e-4.
    EXPECT_EQ(target->GetTolerance(), 1e-4);
    EXPECT_EQ(FaceCount(target), 2u);
    // Only the target is deleted here; the pool check at the end of the test covers the source
    // that MergeIntoBrep was handed.
    delete target;
  }
}

// A B-rep of another context cannot be merged: it stays whole in the array, the code is
// returned, and nothing is lost or leaked.
TEST_F(ZvRuvoSortTest, ABrepWhoseMergeFailsIsKeptUnmerged) {
  // Declared outside the loop, so it outlives every B-rep made in it; those are deleted inside the
  // loop.
  QkContext other;
  for (int colour = 0; colour < 2; ++colour) {
    SCOPED_TRACE(colour);
    ZvRuvoSimpleReceptacleBlankedSorter blanked;
    ZvRuvoSimpleReceptacleColorSorter coloured;
    // The same steps run once for each kind of sorter through the base reference.
    ZvRuvoSimpleReceptacleFaceSorter& sorter =
        colour ? static_cast<ZvRuvoSimpleReceptacleFaceSorter&>(coloured) : blanked;
    ASSERT_EQ(sorter.SortIntoPosition(breps, Face(1)), ZV_OK);
    qkos_ClearTrace();
    // The B-rep from the other context is handed over; the call answers ZV_FAIL and records the
    // failure in the trace.
    EXPECT_EQ(sorter.SortIntoPosition(breps, Face(2, false, nullptr, &other)), ZV_FAIL);
    EXPECT_TRUE(zvruvotest::TraceHas(ZV_FAIL, "ZvRuvoGeneric"));
    EXPECT_EQ(Describe(breps), (std::vector<std::string>{"1:1", "2:1"}));
    // The group goes on merging.
    ASSERT_EQ(sorter.SortIntoPosition(breps, Face(3)), ZV_OK);
    // Side 3 merges into the first group, and the unmerged B-rep stays where it was.
    EXPECT_EQ(Describe(breps), (std::vector<std::string>{"3:2", "2:1"}));
    for (uint32_t i = 0; i < breps.GetSize(); ++i) delete breps[i];
    breps.ReSet();
  }
}

// Failing each kernel allocation in turn while a blanked B-rep starts its group: either it is
// placed with its mark or it is deleted and nothing changed (1002).
TEST_F(ZvRuvoSortTest, RunningOutOfMemoryLeavesNoOrphan) {
  for (int colour = 0; colour < 2; ++colour) {
    for (uint32_t n = 1;; ++n) {
      SCOPED_TRACE(std::to_string(colour) + " allocation " + std::to_string(n));
      ZvRuvoSimpleReceptacleBlankedSorter blanked;
      ZvRuvoSimpleReceptacleColorSorter coloured;
      ZvRuvoSimpleReceptacleFaceSorter& sorter =
          colour ? static_cast<ZvRuvoSimpleReceptacleFaceSorter&>(coloured) : blanked;
      ASSERT_EQ(sorter.SortIntoPosition(breps, Face(1)), ZV_OK);
      // A blanked B-rep finds no blanked group yet, so it has to start one; that is the path whose
      // allocations are failed.
      QkBrep* k = Face(2, true);
      // Both injectors are armed with the same n, so whichever allocation comes nth fails.
      qkos_FailAllocationAfter(n);
      ZvFailAllocationAfter(n);
      const ZvResultCode rc = sorter.SortIntoPosition(breps, k);
      zvruvotest::StopInjecting();
      if (rc == ZV_OK) {
        EXPECT_EQ(Describe(breps), (std::vector<std::string>{"1:1", "2:1"}));
        EXPECT_EQ(LongValue(*breps[1], ZV_ATTRIBUTE_BLANKED), 0);
      } else {
        // On failure k is deleted by the sorter and the array holds only the visible group.
        EXPECT_EQ(rc, ZV_OUT_OF_MEMORY);
        EXPECT_EQ(Describe(breps), (std::vector<std::string>{"1:1"}));
        // Memory back: the next blanked B-rep starts the group.
        ASSERT_EQ(sorter.SortIntoPosition(breps, Face(3, true)), ZV_OK);
        EXPECT_EQ(Describe(breps), (std::vector<std::string>{"1:1", "3:1"}));
      }
      for (uint32_t i = 0; i < breps.GetSize(); ++i) delete breps[i];
      breps.ReSet();
      // Break only after cleanup, so the successful round's groups are deleted too.
      if (rc == ZV_OK) break;
      ASSERT_LT(n, 200u);
    }
  }
}

// ---- The simple receptacle ----------------------------------------------------------------

// A colour sorter that counts its deletions.
class CountedSorter : public ZvRuvoSimpleReceptacleColorSorter {
 public:
  explicit CountedSorter(int& deleted) : m_deleted(deleted) {}
  // The tests expect 1 only once the sorter itself goes out of scope.
  ~CountedSorter() override { ++m_deleted; }

 private:
  int& m_deleted;
};

TEST_F(ZvRuvoSortTest, TheReceptacleAnswersFromItsArraysAndTolerance) {
  QkTA<QkVector3d> points;
  double tolerance = 0.01;
  // Points and breps arrays are given, but no tolerance and no curve or surface arrays.
  // ShouldMakePoints and ShouldMakeBreps answer true; ShouldMakeCurves and ShouldMakeSurfaces
  // answer false.
  ZvRuvoSimpleReceptacle none(nullptr, false, false, &points, nullptr, nullptr, &breps);
  double value = 7;
  // Without a tolerance pointer the answer is false and value stays 7.
  EXPECT_FALSE(none.ShouldOverride3DTolerance(value));
  EXPECT_EQ(value, 7);
  EXPECT_FALSE(none.ShouldScale3DTolerance(value));
  EXPECT_TRUE(none.ShouldMakePoints());
  EXPECT_FALSE(none.ShouldMakeCurves());
  EXPECT_FALSE(none.ShouldMakeSurfaces());
  EXPECT_TRUE(none.ShouldMakeBreps());
  EXPECT_FALSE(none.ShouldAllSurfacesBeBreps());
  EXPECT_TRUE(none.ShouldAllSolidsBeSolids());
  EXPECT_TRUE(none.ShouldMakeComponentsOfFailedTrim());
  EXPECT_TRUE(none.ShouldMakeFacesOfFailedBrep());
  EXPECT_FALSE(none.ShouldPassExtendedCurves());
  EXPECT_FALSE(none.ShouldPreserveSingleCurves());
  EXPECT_FALSE(none.ShouldAlwaysPassTopology());
  EXPECT_EQ(none.GetReceptacleType(), ZvTranslatorUnknown);
  // A given tolerance is written into the argument, and the first flag true turns
  // ShouldAllSurfacesBeBreps on.
  ZvRuvoSimpleReceptacle given(&tolerance, true, false, nullptr, nullptr, nullptr, nullptr);
  EXPECT_TRUE(given.ShouldOverride3DTolerance(value));
  EXPECT_EQ(value, 0.01);
  EXPECT_TRUE(given.ShouldAllSurfacesBeBreps());
}

TEST_F(ZvRuvoSortTest, OptionsSetTheAnswers) {
  ZvHeaderInfo header;
  {
    ZvImportOptions options;
    // The only array is breps; default options leave the tolerance queries false.
    ZvRuvoSimpleReceptacle r(options, header, nullptr, nullptr, nullptr, &breps, nullptr);
    double value = 3;
    EXPECT_FALSE(r.ShouldOverride3DTolerance(value));
    EXPECT_FALSE(r.ShouldScale3DTolerance(value));
    EXPECT_TRUE(r.ShouldAllSurfacesBeBreps());
    EXPECT_TRUE(r.ShouldAllSolidsBeSolids());
    EXPECT_TRUE(r.ShouldMakeComponentsOfFailedTrim());
    EXPECT_TRUE(r.ShouldMakeFacesOfFailedBrep());
    EXPECT_FALSE(r.ShouldPreserveSingleCurves());
    // Sorting is off: arrival order.
    ZvNoIdentifier id;
    EXPECT_EQ(r.PassBrep(id, Face(1)), ZV_OK);
    // Even a blanked trimmed surface is appended in arrival order when sorting is off.
    EXPECT_EQ(r.PassTrimmedSurface(id, Face(2, true)), ZV_OK);
    EXPECT_EQ(r.PassBrep(id, Face(3)), ZV_OK);
    EXPECT_EQ(Describe(breps), (std::vector<std::string>{"1:1", "2:1", "3:1"}));
  }
  struct Case {
    bool present, value, preserved;
  };
  // PreserveSingleCurves true gives ShouldPreserveSingleCurves false, and false gives true.
  for (const Case& c : {Case{true, true, false}, Case{true, false, true}}) {
    ZvImportOptions options;
    options.PreserveSingleCurves = c.value;
    options.Override3DTolerance = 0.5;
    options.Scale3DTolerance = 2.0;
    // ExplodeSolids true makes ShouldAllSolidsBeSolids answer false.
    options.ExplodeSolids = true;
    options.AllSurfacesBeBreps = false;
    options.MakeComponentsOfFailedTrim = false;
    options.MakeFacesOfFailedBrep = false;
    ZvRuvoSimpleReceptacle r(options, header, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(r.ShouldPreserveSingleCurves(), c.preserved);
    double value = 0;
    EXPECT_TRUE(r.ShouldOverride3DTolerance(value));
    EXPECT_EQ(value, 0.5);
    EXPECT_TRUE(r.ShouldScale3DTolerance(value));
    EXPECT_EQ(value, 2.0);
    EXPECT_FALSE(r.ShouldAllSolidsBeSolids());
    EXPECT_FALSE(r.ShouldAllSurfacesBeBreps());
    EXPECT_FALSE(r.ShouldMakeComponentsOfFailedTrim());
    EXPECT_FALSE(r.ShouldMakeFacesOfFailedBrep());
  }
}

TEST_F(ZvRuvoSortTest, SortingBrepsMakesABlankedSorterOfItsOwn) {
  // The third flag true turns sorting on without a given sorter, so the receptacle uses a blanked
  // sorter of its own.
  ZvRuvoSimpleReceptacle r(nullptr, true, true, nullptr, nullptr, nullptr, &breps);
  ZvNoIdentifier id;
  EXPECT_EQ(r.PassBrep(id, Face(1, true)), ZV_OK);
  EXPECT_EQ(r.PassBrep(id, Face(2)), ZV_OK);
  EXPECT_EQ(r.PassTrimmedSurface(id, Face(3)), ZV_OK);
  // Sides 2 and 3 merged in front even though the blanked side-1 B-rep arrived first.
  EXPECT_EQ(Describe(breps), (std::vector<std::string>{"3:2", "1:1"}));
}

// The receptacle deletes only the sorter it made; a given one is its caller's.
TEST_F(ZvRuvoSortTest, EachSorterIsDeletedOnceByItsOwner) {
  int deleted = 0;
  ZvNoIdentifier id;
  {
    CountedSorter given(deleted);
    ZvImportOptions options;
    options.SortTrimmedSurfaces = true;
    // The given sorter is a CountedSorter, so its deletions can be counted.
    options.FaceSorter = &given;
    ZvHeaderInfo header;
    {
      ZvRuvoSimpleReceptacle r(options, header, nullptr, nullptr, nullptr, &breps, nullptr);
      const QkVector3d red(1, 0, 0);
      EXPECT_EQ(r.PassTrimmedSurface(id, Face(1, false, &red)), ZV_OK);
      EXPECT_EQ(r.PassTrimmedSurface(id, Face(2, false, &red)), ZV_OK);
      // The two red faces merged into one group, so the given sorter was used.
      EXPECT_EQ(Describe(breps), (std::vector<std::string>{"2:2"}));
    }
    // The receptacle is gone but the given sorter is not deleted.
    EXPECT_EQ(deleted, 0);
  }
  // Deleted once, by its own scope.
  EXPECT_EQ(deleted, 1);
}

// What arrives for a kind that is not wanted is deleted; a B-rep without a B-rep array is
// refused (1005) and deleted too.
TEST_F(ZvRuvoSortTest, WhatArrivesWithoutItsArrayIsDeleted) {
  // Only the first flag is set; no arrays are given.
  ZvRuvoSimpleReceptacle r(nullptr, true, false, nullptr, nullptr, nullptr, nullptr);
  ZvNoIdentifier id;
  EXPECT_EQ(r.PassPoint(id, QkVector3d(1, 2, 3)), ZV_OK);
  ZvStdVector<QkBSplineCurve*> curves;
  QkBSplineCurve* line = nullptr;
  ASSERT_EQ(QkBSplineCurve::CreateLineSegment(context, 3, {0, 0, 0}, {1, 0, 0}, line, 0), 1000);
  curves.push_back(line);
  ASSERT_EQ(curves.IsOkay(), ZV_OK);
  EXPECT_EQ(r.PassCurve(id, curves), ZV_OK);
  // The unwanted curve is deleted and its slot nulled.
  EXPECT_EQ(curves[0], nullptr);
  QkBrep* carrier = Face(1);
  QkTA<QkFace*> faces;
  ASSERT_EQ(carrier->GetFaces(faces), 1000);
  QkSurface* surface = nullptr;
  // The surface is copied into the context and the carrier deleted, so the copy is the only live
  // object handed over.
  ASSERT_EQ(faces[0]->GetSurface()->Copy(context, surface), 1000);
  delete carrier;
  EXPECT_EQ(r.PassSurface(id, surface), ZV_OK);
  EXPECT_EQ(r.PassPolyBrep(id, new (context) QkPolyBrep(1e-6, 50, 50, 30, 30, 30, 30, 30)),
            ZV_OK);
  EXPECT_EQ(r.PassBrep(id, Face(2)), ZV_ASSERT_FAILURE);
  EXPECT_EQ(r.PassTrimmedSurface(id, Face(3)), ZV_ASSERT_FAILURE);
}

// The interface's annotation passing hands leader lines and anchor points on without asking what
// is wanted: without curve and point arrays they are deleted; with them they land there.
TEST_F(ZvRuvoSortTest, AnnotationsReachTheArraysOrAreDropped) {
  for (bool wanted : {false, true}) {
    SCOPED_TRACE(wanted);
    QkTA<QkVector3d> points;
    QkTA<QkCurve*> curves;
    // Arrays are given only when wanted is true.
    ZvRuvoSimpleReceptacle r(nullptr, true, false, wanted ? &points : nullptr,
                             wanted ? &curves : nullptr, nullptr, nullptr);
    // PassAnnotation takes this annotation over; the test never deletes it.
    auto* annotation = new ZvGexaAnnotation;
    ZvCoordinateSystem frame;
    ASSERT_EQ(frame.SetStandardSystem(ZvMakePoint(1, 1, 0)), ZV_OK);
    ZvStdVector<ZvGexaAnnotationText*> texts;
    ZvStdVector<point> anchors;
    anchors.push_back(ZvMakePoint(5, 5, 0));
    anchors.push_back(ZvMakePoint(6, 5, 0));
    ZvStdVector<ZvStdString> fdts;
    ASSERT_EQ(anchors.IsOkay(), ZV_OK);
    ASSERT_EQ(annotation->Set(4, frame, texts, anchors, 1, fdts), ZV_OK);
    ZvStdVector<QkAttribute*> attributes;
    ZvNoIdentifier id;
    EXPECT_EQ(r.PassAnnotation(id, annotation, attributes), ZV_OK);
    // Two anchors give two points and two leader curves when the arrays exist.
    EXPECT_EQ(points.GetSize(), wanted ? 2u : 0u);
    EXPECT_EQ(curves.GetSize(), wanted ? 2u : 0u);
    // The test owns the curve pointers in its array; the points are held by value.
    for (uint32_t i = 0; i < curves.GetSize(); ++i) delete curves[i];
  }
}

TEST_F(ZvRuvoSortTest, WantedKindsLandInTheirArrays) {
  QkTA<QkVector3d> points;
  QkTA<QkCurve*> curves;
  QkTA<QkSurface*> surfaces;
  QkTA<QkPolyBrep*> polys;
  ZvImportOptions options;
  ZvHeaderInfo header, given;
  ASSERT_EQ(given.SetGlobalTolerance(0.25), ZV_OK);
  // Eight arguments: the point, curve, surface, B-rep and polygon arrays follow the header.
  ZvRuvoSimpleReceptacle r(options, header, &points, &curves, &surfaces, &breps, &polys,
                           nullptr);
  ZvNoIdentifier id;
  EXPECT_EQ(r.PassHeader(given), ZV_OK);
  // After PassHeader the receptacle's header reports given's 0.25.
  EXPECT_EQ(header.GetGlobalTolerance(), 0.25);
  EXPECT_EQ(r.PassPoint(id, QkVector3d(1, 2, 3)), ZV_OK);
  ZvStdVector<QkBSplineCurve*> pieces;
  for (int i = 0; i < 2; ++i) {
    QkBSplineCurve* line = nullptr;
    ASSERT_EQ(QkBSplineCurve::CreateLineSegment(context, 3, {0, 0, 0}, {1, 0, double(i)}, line, 0),
              1000);
    pieces.push_back(line);
  }
  ASSERT_EQ(pieces.IsOkay(), ZV_OK);
  // Each curve in the vector lands in the array as an entry of its own.
  EXPECT_EQ(r.PassCurve(id, pieces), ZV_OK);
  EXPECT_EQ(r.PassPolyBrep(id, new (context) QkPolyBrep(1e-6, 50, 50, 30, 30, 30, 30, 30)),
            ZV_OK);
  ASSERT_EQ(points.GetSize(), 1u);
  EXPECT_EQ(curves.GetSize(), 2u);
  ASSERT_EQ(polys.GetSize(), 1u);
  // The curve and polygon arrays hold pointers the test must delete.
  for (uint32_t i = 0; i < curves.GetSize(); ++i) delete curves[i];
  delete polys[0];
}

}  // namespace
