// Merging a body that lies inside another solid's cavity: its outside shell goes into the
// cavity's region (whichever of the two B-reps is merged into the other), one beside the solid
// stays outside, and nested cavities take the innermost. The merged B-rep passes the pointer
// check and OCCT's, with the volume of the outer solid less its cavity plus the inner body.
#include <functional>
#include <string>
#include <vector>

#include "KernelTestSupport.h"
#include "QkBrepCheck.h"
#include "QkCurvedFixtures.h"
#include "qk/QkMerge.h"

namespace {

class QkCavityMergeTest : public PooledKernelTest {};

// The box [lo, hi]^3 with the box [clo, chi]^3 as its cavity.
QkBrep* HollowBox(const QkContext& c, double lo, double hi, double clo, double chi) {
  curved::Body b;
  curved::Box(c, b, QkVector3d(lo, lo, lo), QkVector3d(hi, hi, hi));
  curved::Box(c, b, QkVector3d(clo, clo, clo), QkVector3d(chi, chi, chi));
  for (size_t f = 6; f < 12; ++f) b.faces[f].inward = true;
  b.shellStarts = {0, 6};
  return curved::Build(c, b);
}

QkBrep* Box(const QkContext& c, const QkVector3d& lo, const QkVector3d& hi) {
  curved::Body b;
  curved::Box(c, b, lo, hi);
  return curved::Build(c, b);
}

// The region on the outside of the B-rep's closed shell that holds the vertex at `corner`.
const QkRegion* RegionOutside(const QkBrep& brep, const QkVector3d& corner) {
  QkTA<QkFace*> faces;
  brep.GetFaces(faces);
  for (uint32_t i = 0; i < faces.GetSize(); ++i) {
    QkTA<QkVertex*> vertices;
    faces[i]->GetVertices(vertices);
    bool at = false;
    for (uint32_t k = 0; k < vertices.GetSize(); ++k)
      at = at || (vertices[k]->GetPoint() - corner).Length() < 1e-12;
    if (!at) continue;
    QkFaceuse* up = nullptr;
    QkFaceuse* down = nullptr;
    faces[i]->GetFaceuses(up, down);
    const QkRegion* a = up->GetShell()->GetRegion();
    const QkRegion* b = down->GetShell()->GetRegion();
    // The solid's own region holds its outer shell's faces on the material side.
    return a->IsVoid() || a->IsInfinite() ? a : b;
  }
  return nullptr;
}

TEST_F(QkCavityMergeTest, ABodyInsideACavityIsBoundedByTheCavitysRegion) {
  struct Case {
    const char* name;
    std::function<QkBrep*()> target, source;
    QkVector3d innerCorner;  // a corner of the body whose place is checked
    bool inCavity;
    uint32_t regions;
    double volume;
  };
  const QkContext& c = context;
  const Case cases[] = {
      {"inner body merged into the hollow block", [&] { return HollowBox(c, 0, 10, 4, 6); },
       [&] { return Box(c, QkVector3d(4.5, 4.5, 4.5), QkVector3d(5.5, 5.5, 5.5)); },
       QkVector3d(4.5, 4.5, 4.5), true, 4, 1000 - 8 + 1},
      {"hollow block merged into the inner body",
       [&] { return Box(c, QkVector3d(4.5, 4.5, 4.5), QkVector3d(5.5, 5.5, 5.5)); },
       [&] { return HollowBox(c, 0, 10, 4, 6); }, QkVector3d(4.5, 4.5, 4.5), true, 4,
       1000 - 8 + 1},
      {"a body beside the hollow block stays outside", [&] { return HollowBox(c, 0, 10, 4, 6); },
       [&] { return Box(c, QkVector3d(12, 4.5, 4.5), QkVector3d(13, 5.5, 5.5)); },
       QkVector3d(12, 4.5, 4.5), false, 4, 1000 - 8 + 1},
      {"a body in the inner cavity of nested hollow blocks",
       [&] {
         QkBrep* outer = HollowBox(c, 0, 10, 2, 8);
         QkBrep* middle = HollowBox(c, 3, 7, 4, 6);
         EXPECT_EQ(outer->MergeBrep(middle, 0, 0, 0), 1000);
         delete middle;
         return outer;
       },
       [&] { return Box(c, QkVector3d(4.5, 4.5, 4.5), QkVector3d(5.5, 5.5, 5.5)); },
       QkVector3d(4.5, 4.5, 4.5), true, 6, 1000 - 216 + 64 - 8 + 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    QkBrep* target = k.target();
    QkBrep* source = k.source();
    ASSERT_TRUE(target && source);
    ASSERT_EQ(target->MergeBrep(source, 0, 0, 0), 1000) << DescribeTrace();
    delete source;
    EXPECT_EQ(target->ValidatePointers(), 1000) << DescribeTrace();
    QkTA<QkRegion*> regions;
    target->GetRegions(regions);
    EXPECT_EQ(regions.GetSize(), k.regions);
    const QkRegion* place = RegionOutside(*target, k.innerCorner);
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->IsVoid() != 0, k.inCavity);
    EXPECT_EQ(place->IsInfinite() != 0, !k.inCavity);
    if (k.inCavity) {
      // The cavity's region: the one on the far side of the innermost cavity's walls.
      const QkRegion* cavity = RegionOutside(*target, QkVector3d(4, 4, 4));
      EXPECT_EQ(place, cavity);
    }
    const qkcheck::BrepCheck check = qkcheck::CheckBrep(*target);
    EXPECT_EQ(check.nativeCode, 1000) << check.problem;
    EXPECT_NEAR(check.nativeVolume, k.volume, 1e-9 * k.volume);
    if (qkcheck::OcctAvailable()) {
      EXPECT_TRUE(check.valid) << check.problem;
      EXPECT_NEAR(check.occtVolume, k.volume, 1e-7 * k.volume);
    }
    // The shells of the merged B-rep decide its outside as before.
    EXPECT_EQ(target->FindAndSetInfiniteRegion(nullptr), 1000) << DescribeTrace();
    delete target;
  }
  ExpectNoTrace();
}

// The general fuse of the hollow block and the body in its cavity: the kernel builds both solids
// from one description, and the inner one's outside faces the cavity there too.
TEST_F(QkCavityMergeTest, TheGeneralFuseKeepsABodyInTheCavity) {
  if (!qkcheck::OcctAvailable()) GTEST_SKIP() << "the general fuse runs on OCCT";
  QkBrep* hollow = HollowBox(context, 0, 10, 4, 6);
  QkBrep* inner = Box(context, QkVector3d(4.5, 4.5, 4.5), QkVector3d(5.5, 5.5, 5.5));
  ASSERT_TRUE(hollow && inner);
  {
    QkMerge merge(context, hollow, inner, hollow->GetTolerance(), 20 * kPi / 180);
    QkBrep* result = nullptr;
    ASSERT_EQ(merge.PiecewiseMerge(QK_SURFACE_RELATION_NONE, 1, 1, result), 1000)
        << DescribeTrace();
    EXPECT_EQ(result, hollow);
  }
  delete inner;
  EXPECT_EQ(hollow->ValidatePointers(), 1000) << DescribeTrace();
  const QkRegion* place = RegionOutside(*hollow, QkVector3d(4.5, 4.5, 4.5));
  ASSERT_NE(place, nullptr);
  EXPECT_TRUE(place->IsVoid());
  EXPECT_EQ(place, RegionOutside(*hollow, QkVector3d(4, 4, 4)));
  const qkcheck::BrepCheck check = qkcheck::CheckBrep(*hollow);
  EXPECT_TRUE(check.valid) << check.problem;
  EXPECT_NEAR(check.nativeVolume, 993.0, 1e-9 * 993.0);
  EXPECT_NEAR(check.occtVolume, 993.0, 1e-7 * 993.0);
  delete hollow;
  ExpectNoTrace();
}

}  // namespace
