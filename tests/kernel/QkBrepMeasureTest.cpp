// The native measures where their integrals are hard to settle: prisms whose faces pass through
// the shell's centre or hold a loop edge along the middle of their (u, v) box, where the
// integrands cancel to rounding noise; and faces of a cone-like surface whose loop crosses the
// seam of a closed direction.
#include <cmath>
#include <string>
#include <vector>

#include "KernelTestSupport.h"
#include "QkBrepCheck.h"
#include "QkSolidFixtures.h"
#include "qk/QkBrep.h"

namespace {

// The prism over the polygon (counter-clockwise seen from +z) from z = 0 to z = h, moved by
// `shift`.
solid::BodySpec Prism(const std::vector<QkVector2d>& polygon, double h, const QkVector3d& shift) {
  solid::BodySpec b;
  const uint32_t n = static_cast<uint32_t>(polygon.size());
  for (double z : {0.0, h})
    for (const QkVector2d& p : polygon) b.vertices.push_back(QkVector3d(p.x, p.y, z) + shift);
  for (uint32_t i = 0; i < n; ++i) b.edges.push_back({i, (i + 1) % n});
  for (uint32_t i = 0; i < n; ++i) b.edges.push_back({n + i, n + (i + 1) % n});
  for (uint32_t i = 0; i < n; ++i) b.edges.push_back({i, n + i});
  solid::FaceSpec bottom{b.vertices[0], QkVector3d(0, 0, -1), {{}}};
  solid::FaceSpec top{b.vertices[n], QkVector3d(0, 0, 1), {{}}};
  for (uint32_t i = 0; i < n; ++i) {
    bottom.loops[0].push_back({n - 1 - i, 0});
    top.loops[0].push_back({n + i, 1});
  }
  b.faces = {bottom, top};
  for (uint32_t i = 0; i < n; ++i) {
    const QkVector2d d = polygon[(i + 1) % n] - polygon[i];
    solid::FaceSpec side{b.vertices[i], QkVector3d(d.y, -d.x, 0) * (1.0 / d.Length()),
                         {{{i, 1}, {2 * n + (i + 1) % n, 1}, {n + i, 0}, {2 * n + i, 0}}}};
    b.faces.push_back(side);
  }
  return b;
}

double PolygonArea(const std::vector<QkVector2d>& polygon) {
  double a = 0;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const QkVector2d& p = polygon[i];
    const QkVector2d& q = polygon[(i + 1) % polygon.size()];
    a += p.x * q.y - q.x * p.y;
  }
  return 0.5 * a;
}

class QkBrepMeasureTest : public PooledKernelTest {};

// An L-shaped prism, a block with a corner notched out as a CAD program writes it: its top face
// holds an edge along the middle of its box, and faces through the middle of the body make
// integrands that are nothing but rounding noise. Each case must still measure, and exactly.
TEST_F(QkBrepMeasureTest, PrismsWhoseIntegrandsCancelMeasureExactly) {
  struct Case {
    const char* name;
    double size, height;
    QkVector3d shift;
  };
  const Case cases[] = {
      {"L of 10 at the origin", 10.0, 10.0, QkVector3d(0, 0, 0)},
      {"L of 10.002 off the origin", 10.002, 10.0, QkVector3d(-5.001, -5.001, 0.3)},
      {"L of 0.3 far away", 0.3, 0.7, QkVector3d(1234.567, -89.1, 0.01)},
      {"L of 1e4", 1e4, 3e3, QkVector3d(0.1, 0.2, 0.3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double s = c.size, m = 0.5 * c.size;
    const std::vector<QkVector2d> polygon = {QkVector2d(0, 0), QkVector2d(s, 0), QkVector2d(s, m),
                                             QkVector2d(m, m), QkVector2d(m, s), QkVector2d(0, s)};
    QkBrep* brep = solid::Build(context, Prism(polygon, c.height, c.shift));
    ASSERT_NE(brep, nullptr) << DescribeTrace();
    ASSERT_EQ(solid::SetPlanarUVCurves(*brep), 1000) << DescribeTrace();
    const double expected = PolygonArea(polygon) * c.height;
    double volume = -1;
    EXPECT_EQ(qkcheck::NativeVolume(*brep, volume), 1000) << DescribeTrace();
    EXPECT_NEAR(volume, expected, 1e-10 * expected);
    delete brep;
  }
}

}  // namespace
