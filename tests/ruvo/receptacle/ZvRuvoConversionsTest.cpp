// Point, vector and frame conversions, the marker frame, the sphere maker, the area query and
// the debugging hooks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "qk/QkAxis2Placement.h"
#include "qk/QkCurve.h"
#include "qk/QkSurface.h"
#include "qk/QkVector2d.h"
#include "ZvCoordinateSystem.h"
#include "ZvMessageLogger.h"
#include "ZvRuvoConversions.h"
#include "ZvRuvoDebugging.h"
#include "ZvRuvoTestSupport.h"

namespace {

using zvruvotest::Distance;
using zvruvotest::RuvoTest;

// Passes when the Euclidean distance from the test support is at most the tolerance, so a
// tolerance of 0 demands the two vectors be equal; on failure both vectors are printed.
void ExpectNear(const QkVector3d& a, const QkVector3d& b, double tolerance) {
  EXPECT_LE(Distance(a, b), tolerance) << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                       << b.x << ", " << b.y << ", " << b.z << ")";
}

using ZvRuvoConversionTest = RuvoTest;

TEST_F(ZvRuvoConversionTest, PointsAndVectorsCopyTheirCoordinates) {
  const point p = ZvMakePoint(1, 2, 3);
  const QkVector3d v(1, 2, 3);
  // Both the point form and the vector form of each conversion must give back 1, 2, 3 unchanged,
  // in each direction.
  for (const QkVector3d& q : {ZvConvertPoint(p), ZvConvertVector(p)}) {
    EXPECT_EQ(q.x, 1);
    EXPECT_EQ(q.y, 2);
    EXPECT_EQ(q.z, 3);
  }
  for (const point& q : {ZvConvertPoint(v), ZvConvertVector(v)}) {
    EXPECT_EQ(q.x, 1);
    EXPECT_EQ(q.y, 2);
    EXPECT_EQ(q.z, 3);
  }
  // Nothing is scaled or normalised.
  const QkVector3d big(-1e300, 4e-310, 7.5);
  // -1e300 sits near the top of the double range and 4e-310 is subnormal; both must come through
  // equal, not flushed or rescaled.
  const point b = ZvConvertVector(big);
  EXPECT_EQ(b.x, big.x);
  EXPECT_EQ(b.y, big.y);
  EXPECT_EQ(ZvConvertPoint(b).z, 7.5);
}

TEST_F(ZvRuvoConversionTest, APlacementBecomesTheFrameOfItsOriginAndAxes) {
  QkAxis2Placement placement;
  // 1000 is the kernel's success answer throughout these tests; the y direction (-3, 1, 0) is not
  // perpendicular to x (0, 2, 0).
  ASSERT_EQ(placement.SetCanonical(QkVector3d(1, 2, 3), QkVector3d(0, 2, 0), QkVector3d(-3, 1, 0)),
            1000);
  ZvCoordinateSystem frame;
  ASSERT_EQ(ZvConvertSystem(placement, frame), ZV_OK);
  // The origin must match exactly; the axes are unitized and orthogonalised: x = (0,2,0)/2 =
  // (0,1,0), y = (-3,1,0) less its part along x = (-3,0,0), unitized to (-1,0,0), and z = x cross
  // y = (0,0,1).
  ExpectNear(ZvConvertPoint(frame.GetOrigin()), QkVector3d(1, 2, 3), 0);
  ExpectNear(ZvConvertVector(frame.GetXAxis()), QkVector3d(0, 1, 0), 1e-15);
  ExpectNear(ZvConvertVector(frame.GetYAxis()), QkVector3d(-1, 0, 0), 1e-15);
  ExpectNear(ZvConvertVector(frame.GetZAxis()), QkVector3d(0, 0, 1), 1e-15);
}

// ---- The marker frame --------------------------------------------------------------------------

// The marker of the frame (origin, x, y, z unit axes) at the scale: O, O + 2sX, O + sY, O + sZ.
std::array<QkVector3d, 4> Marker(const QkVector3d& o, const QkVector3d& x, const QkVector3d& y,
                                 const QkVector3d& z, double s) {
  // Only the x arm is twice as long, which is what lets the x axis be told apart from y and z.
  return {o, o + 2.0 * s * x, o + s * y, o + s * z};
}

// Receives the origin and three axes written by ConvertVerticesToSystem.
struct Frame {
  QkVector3d origin, x, y, z;
};

// The vertices belong to the brep, so the conversion runs before the brep is deleted; the brep is
// deleted whether or not the conversion succeeds.
ZvResultCode FrameOf(const QkContext& context, const std::vector<QkVector3d>& points, Frame& f) {
  QkBrep* brep = zvruvotest::MakeVertexBrep(context, points);
  QkTA<QkVertex*> vertices;
  EXPECT_EQ(brep->GetVertices(vertices), 1000);
  ZvResultCode rc = ConvertVerticesToSystem(vertices, f.origin, f.x, f.y, f.z);
  delete brep;
  return rc;
}

// Reflection in the plane x = 0, applied to points and axes alike.
QkVector3d MirrorX(const QkVector3d& v) { return QkVector3d(-v.x, v.y, v.z); }

// The marker of a tilted frame, in each of the 24 orders of its vertices, at scales 0.1, 1 and
// 10, and mirrored (as an instance may place it): always the one right-handed frame whose x axis
// is the marker's long arm.
TEST_F(ZvRuvoConversionTest, AMarkerGivesOneRightHandedFrameInEveryVertexOrderAndScale) {
  const QkVector3d o(1, -2, 3);
  QkVector3d x(1, 1, 0), y(-1, 1, 1);
  ASSERT_EQ(x.Unitize(), 1000);
  ASSERT_EQ(y.Unitize(), 1000);
  // Gram-Schmidt step: removes y's part along x; for these inputs y.x is already 0, so y is
  // unchanged, but the step keeps the frame orthonormal if the inputs change.
  y = y - y.Dot(x) * x;
  ASSERT_EQ(y.Unitize(), 1000);
  // The operator * on two vectors is the cross product here, giving the right-handed z; the
  // triple-product check below relies on it.
  const QkVector3d z = x * y;
  for (bool mirrored : {false, true}) {
    for (double scale : {0.1, 1.0, 10.0}) {
      std::array<QkVector3d, 4> marker = Marker(o, x, y, z, scale);
      Frame expected{o, x, y, z};
      if (mirrored) {
        for (QkVector3d& p : marker) p = MirrorX(p);
        // A mirror turns the marker left-handed: its y and z arms swap places in the frame.
        expected = Frame{MirrorX(o), MirrorX(x), MirrorX(z), MirrorX(y)};
      }
      // Starting from the sorted order lets next_permutation visit all 24 orders before it returns
      // false.
      std::array<int, 4> order = {0, 1, 2, 3};
      int orders = 0;
      do {
        SCOPED_TRACE("scale " + std::to_string(scale) + (mirrored ? ", mirrored" : "") +
                     ", order " + std::to_string(order[0]) + std::to_string(order[1]) +
                     std::to_string(order[2]) + std::to_string(order[3]));
        std::vector<QkVector3d> points;
        for (int i : order) points.push_back(marker[i]);
        Frame f;
        ASSERT_EQ(FrameOf(context, points, f), ZV_OK) << zvruvotest::DescribeTrace();
        ExpectNear(f.origin, expected.origin, 1e-12);
        ExpectNear(f.x, expected.x, 1e-12);
        ExpectNear(f.y, expected.y, 1e-12);
        ExpectNear(f.z, expected.z, 1e-12);
        // A triple product of 1 holds only for an orthonormal, right-handed frame, so a
        // left-handed answer fails even if each axis were near.
        EXPECT_NEAR((f.x * f.y).Dot(f.z), 1.0, 1e-12);
        ++orders;
      } while (std::next_permutation(order.begin(), order.end()));
      EXPECT_EQ(orders, 24);
    }
  }
}

TEST_F(ZvRuvoConversionTest, MarkersThatAreNoFrameAreRefused) {
  struct Case {
    const char* name;
    std::vector<QkVector3d> points;
    ZvResultCode code;
  };
  // The square has sides 1 and diagonals of about 1.414, so no vertex lies at 2; four coincident
  // points give a different code, ZV_INVALID_INPUT.
  const std::vector<Case> cases = {
      {"three vertices", {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}}, ZV_FAIL},
      {"five vertices", {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 5, 5}}, ZV_FAIL},
      {"no vertex at twice the smallest distance", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
       ZV_FAIL},
      {"one point four times", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, ZV_INVALID_INPUT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frame f;
    EXPECT_EQ(FrameOf(context, c.points, f), c.code);
  }
  // An empty vertex array also fails and leaves a ZV_FAIL entry in the trace under
  // "ZvRuvoGeneric".
  QkTA<QkVertex*> none;
  Frame f;
  EXPECT_EQ(ConvertVerticesToSystem(none, f.origin, f.x, f.y, f.z), ZV_FAIL);
  EXPECT_TRUE(zvruvotest::TraceHas(ZV_FAIL, "ZvRuvoGeneric")) << zvruvotest::DescribeTrace();
}

// ---- The sphere --------------------------------------------------------------------------------

TEST_F(ZvRuvoConversionTest, ASphereLiesAtItsRadiusWithItsPolesOnTheVerticalAxis) {
  const QkVector3d centre(1, 2, 3);
  QkBSplineSurface* sphere = nullptr;
  ASSERT_EQ(ZvMakeSphere(context, centre, 2.0, sphere), ZV_OK);
  ASSERT_NE(sphere, nullptr);
  EXPECT_EQ(sphere->GetContext(), &context);
  const QkExtent2d domain = sphere->GetNaturalUVDomain();
  // 1,000 samples over the domain, its edges included.
  const int nu = 40, nv = 25;
  double worst = 0.0;
  for (int i = 0; i < nu; ++i) {
    for (int j = 0; j < nv; ++j) {
      QkVector3d p;
      ASSERT_EQ(sphere->EvaluatePoint(domain.Evaluate(i / (nu - 1.0), j / (nv - 1.0)), p), 1000);
      // The worst radial error over the grid, as the absolute difference of each sample's distance
      // from the centre and the radius 2.
      worst = std::max(worst, std::fabs(Distance(p, centre) - 2.0));
    }
  }
  EXPECT_LE(worst, 1e-12);
  // The poles: the ends of the half circle (u), whatever the turn (v).
  for (double fu : {0.0, 1.0}) {
    // Seven turns from v = 0 to v = 1 at each pole; the poles sit at z = 1 or z = 5, directly
    // above or below the centre.
    for (int j = 0; j < 7; ++j) {
      QkVector3d p;
      ASSERT_EQ(sphere->EvaluatePoint(domain.Evaluate(fu, j / 6.0), p), 1000);
      EXPECT_NEAR(p.x, 1.0, 1e-12);
      EXPECT_NEAR(p.y, 2.0, 1e-12);
      EXPECT_NEAR(std::fabs(p.z - 3.0), 2.0, 1e-12);
    }
  }
  // The equator passes through centre + radius along x.
  QkVector3d east;
  ASSERT_EQ(sphere->EvaluatePoint(domain.Evaluate(0.5, 0.0), east), 1000);
  ExpectNear(east, QkVector3d(3, 2, 3), 1e-12);
  delete sphere;
}

TEST_F(ZvRuvoConversionTest, ASphereThatCannotBeMadeIsNotHandedOut) {
  // A radius of zero makes no circle.
  QkBSplineSurface* unset = reinterpret_cast<QkBSplineSurface*>(&context);
  QkBSplineSurface* sphere = unset;
  EXPECT_NE(ZvMakeSphere(context, QkVector3d(0, 0, 0), 0.0, sphere), ZV_OK);
  EXPECT_EQ(sphere, unset);
  // Running out of kernel memory or of NURBS work stack: the failure's code, nothing made.
  for (auto inject : {+[](uint32_t n) { qkos_FailAllocationAfter(n); },
                      +[](uint32_t n) { S_failnt(n); }}) {
    // Fails the n-th allocation for n = 1, 2, ... until the sphere is made, so every allocation
    // point is hit once; n below 1000 bounds the loop.
    for (uint32_t n = 1;; ++n) {
      sphere = unset;
      inject(n);
      ZvResultCode rc = ZvMakeSphere(context, QkVector3d(0, 0, 0), 1.0, sphere);
      // Injection stops right after the call, so the delete and the next iteration run without
      // injected failures.
      zvruvotest::StopInjecting();
      if (rc == ZV_OK) {
        delete sphere;
        break;
      }
      EXPECT_NE(rc, ZV_OK);
      ASSERT_EQ(sphere, unset) << "allocation " << n;
      ASSERT_LT(n, 1000u);
    }
  }
}

TEST_F(ZvRuvoConversionTest, TheAreaOfABrepIsNotComputed) {
  // The area is preset to 5 so the test sees it overwritten with -1, both for a null brep and for
  // a real one, while the call still answers ZV_OK.
  double area = 5.0;
  EXPECT_EQ(ZvTesselateBrepForArea(nullptr, area), ZV_OK);
  EXPECT_EQ(area, -1.0);
  QkBrep* brep = zvruvotest::MakeVertexBrep(context, {{0, 0, 0}});
  area = 5.0;
  EXPECT_EQ(ZvTesselateBrepForArea(brep, area), ZV_OK);
  EXPECT_EQ(area, -1.0);
  delete brep;
}

// ---- Debugging hooks ---------------------------------------------------------------------------

ZvResultCode NoWriter(const char*, ZvAbstractMessageLogger&, const ZvExportOptions&,
                      ZvHeaderInfo&, QkTA<QkVector3d>*, QkTA<QkCurve*>*, QkTA<QkSurface*>*,
                      QkTA<QkBrep*>*, QkTA<QkBrep*>*, QkTA<QkAssemblyInstance*>*,
                      ZvProgressTrackerInterface*) {
  // Matches the hook's function type and does nothing.
  return ZV_OK;
}

// The hook is global state; the test puts it back to nullptr so later tests start from the
// default.
TEST(ZvRuvoDebuggingTest, TheCadExportHookIsNullUntilSet) {
  EXPECT_EQ(GetDebuggingCadExportInterface(), nullptr);
  SetDebuggingCadExportInterface(NoWriter);
  EXPECT_EQ(GetDebuggingCadExportInterface(), &NoWriter);
  SetDebuggingCadExportInterface(nullptr);
  EXPECT_EQ(GetDebuggingCadExportInterface(), nullptr);
}

// Each ZvSetDebuggingMessageLogger installs its logger while it lives and restores the previous
// one when it is destroyed, so nested scopes unwind in reverse order, and a nullptr scope clears
// the logger only inside it.
TEST(ZvRuvoDebuggingTest, NestedLoggerScopesRestoreInOrder) {
  ZvNullLogger a, b, c;
  ZvAbstractMessageLogger* start = GetDebuggingMessageLoggerInterface();
  EXPECT_EQ(start, nullptr);
  {
    ZvSetDebuggingMessageLogger outer(&a);
    EXPECT_EQ(GetDebuggingMessageLoggerInterface(), &a);
    {
      ZvSetDebuggingMessageLogger inner(&b);
      EXPECT_EQ(GetDebuggingMessageLoggerInterface(), &b);
      {
        ZvSetDebuggingMessageLogger innermost(&c);
        EXPECT_EQ(GetDebuggingMessageLoggerInterface(), &c);
      }
      EXPECT_EQ(GetDebuggingMessageLoggerInterface(), &b);
    }
    EXPECT_EQ(GetDebuggingMessageLoggerInterface(), &a);
    {
      ZvSetDebuggingMessageLogger none(nullptr);
      EXPECT_EQ(GetDebuggingMessageLoggerInterface(), nullptr);
    }
    EXPECT_EQ(GetDebuggingMessageLoggerInterface(), &a);
  }
  EXPECT_EQ(GetDebuggingMessageLoggerInterface(), start);
}

}  // namespace
