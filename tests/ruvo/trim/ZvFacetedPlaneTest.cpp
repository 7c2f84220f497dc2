// Faceted planes: one face on a plane trimmed by straight segments between given corners; the
// corners and sizes checked before any is read.
#include <cmath>
#include <memory>

#include "QkBrepCheck.h"
#include "ZvFacetedPlane.h"
#include "ZvRuvoTrimTestSupport.h"

namespace zvtrimtest {
namespace {

class FacetedPlaneTest : public RuvoTest {
 protected:
  QkTA<QkVector3d> Points(const std::vector<QkVector3d>& v) {
    QkTA<QkVector3d> a;
    for (const QkVector3d& p : v) a.Add(p);
    return a;
  }
  QkTA<uint32_t> Sizes(const std::vector<uint32_t>& v) {
    QkTA<uint32_t> a;
    for (uint32_t s : v) a.Add(s);
    return a;
  }
};

uint32_t LoopCount(const QkBrep& brep) {
  QkTA<QkLoop*> loops;
  FaceOf(brep, 0)->GetLoops(loops);
  return loops.GetSize();
}

// The unit square, the square with a square hole, both given either way round and off the XY
// plane: one face with its loops, the area of the polygon, valid to the check entry.
TEST_F(FacetedPlaneTest, PolygonsBecomeOneFace) {
  const QkVector3d o = P(0, 0, 0), x = P(1, 0, 0), y = P(0, 1, 0);
  const QkVector3d tx = P(0.6, 0.0, 0.8), ty = P(0.0, 1.0, 0.0), to = P(2, -1, 3);
  const struct {
    const char* name;
    QkVector3d origin, u, v;
    bool reversed;
    bool hole;
    double area;
  } cases[] = {
      {"square", o, x, y, false, false, 1.0},
      {"square clockwise", o, x, y, true, false, 1.0},
      {"square with hole", o, x, y, false, true, 0.75},
      {"square with hole, loops reversed", o, x, y, true, true, 0.75},
      {"tilted square with hole", to, tx, ty, false, true, 0.75},
  };
  for (const auto& c : cases) {
    auto at = [&](double a, double b) { return c.origin + c.u * a + c.v * b; };
    std::vector<QkVector3d> outer = {at(0, 0), at(1, 0), at(1, 1), at(0, 1)};
    std::vector<QkVector3d> hole = {at(0.25, 0.25), at(0.25, 0.75), at(0.75, 0.75),
                                    at(0.75, 0.25)};
    if (c.reversed) {
      std::reverse(outer.begin(), outer.end());
      std::reverse(hole.begin(), hole.end());
    }
    std::vector<QkVector3d> all = outer;
    std::vector<uint32_t> sizes = {4};
    if (c.hole) {
      all.insert(all.end(), hole.begin(), hole.end());
      sizes.push_back(4);
    }
    QkBrep* made = nullptr;
    ASSERT_EQ(CreateFacetedPlane(context, 1e-6, Points(all), Sizes(sizes), made), 1000)
        << c.name << DescribeTrace();
    std::unique_ptr<QkBrep> brep(made);
    QkTA<QkFace*> faces;
    brep->GetFaces(faces);
    ASSERT_EQ(faces.GetSize(), 1u) << c.name;
    QkTA<QkEdge*> edges;
    brep->GetEdges(edges);
    EXPECT_EQ(edges.GetSize(), c.hole ? 8u : 4u) << c.name;
    EXPECT_EQ(LoopCount(*brep), c.hole ? 2u : 1u) << c.name;
    EXPECT_EQ(ZvRuvoTrimmingTools::CheckFace(faces[0], 1e-6, 1e-6), 1000) << c.name;
    double area = 0;
    EXPECT_EQ(qkcheck::NativeArea(*brep, area), 1000) << c.name << DescribeTrace();
    EXPECT_NEAR(area, c.area, 1e-9 * c.area) << c.name;
    if (qkcheck::OcctAvailable()) {
      const qkcheck::BrepCheck check = qkcheck::CheckBrep(*brep);
      EXPECT_TRUE(check.valid) << c.name << " " << check.problem;
      EXPECT_NEAR(check.occtArea, c.area, 1e-9 * c.area) << c.name;
    }
    ExpectNoTrace();
  }
}

// Too few points, collinear points, and sizes that do not describe the points (0, a sum below
// or above the count, an empty list) give 1001 and nothing, before any point is read out of
// range (the sanitizer build watches the reads).
TEST_F(FacetedPlaneTest, BadInputGives1001) {
  const std::vector<QkVector3d> square = {P(0, 0), P(1, 0), P(1, 1), P(0, 1)};
  const struct {
    const char* name;
    std::vector<QkVector3d> points;
    std::vector<uint32_t> sizes;
  } cases[] = {
      {"no points", {}, {}},
      {"two points", {P(0, 0), P(1, 0)}, {2}},
      {"collinear", {P(0, 0), P(1, 0), P(2, 0), P(3, 0)}, {4}},
      {"size 0 first", square, {0, 4}},
      {"size 0 last", square, {4, 0}},
      {"sum above", square, {4, 4}},
      {"sum below", square, {3}},
      {"no sizes", square, {}},
      {"overflowing sum", square, {0xffffffffu, 5}},
  };
  for (const auto& c : cases) {
    QkBrep* made = reinterpret_cast<QkBrep*>(0x1);
    EXPECT_EQ(CreateFacetedPlane(context, 1e-6, Points(c.points), Sizes(c.sizes), made), 1001)
        << c.name;
    EXPECT_EQ(made, nullptr) << c.name;
    EXPECT_TRUE(TraceHas(1001, "ZvRuvoTrim")) << c.name << DescribeTrace();
    qkos_ClearTrace();
  }
}

// Every kernel-pool allocation failed in turn: each run ends with a code and no B-rep, or with
// a whole face; the fixture sees no leak.
TEST_F(FacetedPlaneTest, AllocationFailuresEndWithACode) {
  const QkTA<QkVector3d> points = Points({P(0, 0), P(1, 0), P(1, 1), P(0, 1), P(0.25, 0.25),
                                          P(0.25, 0.75), P(0.75, 0.75), P(0.75, 0.25)});
  const QkTA<uint32_t> sizes = Sizes({4, 4});
  for (uint32_t k = 1;; ++k) {
    qkos_ClearTrace();
    QkBrep* made = nullptr;
    qkos_FailAllocationAfter(k);
    const int32_t rc = CreateFacetedPlane(context, 1e-6, points, sizes, made);
    const bool reached = qkos_AllocationFailurePending() == 0;
    qkos_FailAllocationAfter(0);
    std::unique_ptr<QkBrep> brep(made);
    if (!reached) {
      EXPECT_EQ(rc, 1000) << k << DescribeTrace();
      EXPECT_GT(k, 1u);
      break;
    }
    // A failure the kernel gets round may still give the face; then it is whole.
    if (rc == 1000) {
      ASSERT_NE(made, nullptr) << k;
      EXPECT_EQ(made->ValidatePointers(), 1000) << k << DescribeTrace();
      EXPECT_EQ(LoopCount(*made), 2u) << k;
    } else {
      EXPECT_EQ(made, nullptr) << k;
    }
    ASSERT_LT(k, 2000u);
  }
  qkos_ClearTrace();
}

}  // namespace
}  // namespace zvtrimtest
