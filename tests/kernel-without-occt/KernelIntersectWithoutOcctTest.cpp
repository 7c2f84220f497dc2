// The kernel stand-in's surface intersections without OCCT: tracing, line hits on a curved
// surface and parallel projection answer 1001 "not available in this build" and hand out
// nothing; a plane's line hit, which is closed form, still works.
#include <gtest/gtest.h>

#include <vector>

#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkPlane.h"
#include "qk/QkSurfOfRevolution.h"
#include "qk/QkSurface.h"
#include "qk/qkos.h"

namespace {

// A cylinder of radius 2 and the plane z = 1 are used. Each of the three curved-surface calls must
// leave exactly one trace entry.
TEST(KernelWithoutOcct, SurfaceIntersectionsAnswerNotAvailable) {
  QkContext context;
  QkCylinder cylinder(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0), 2.0, 0, 0);
  QkPlane plane(QkVector3d(0, 0, 1), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0), QkVector2d(1, 1),
                QkExtent2d(QkVector2d(-5, -5), QkVector2d(5, 5)));
  QkBSplineCurve* line = nullptr;
  ASSERT_EQ(QkBSplineCurve::CreateLineSegment(context, 3, QkVector3d(0, 0, 0), QkVector3d(1, 0, 0),
                                              line, 0), 1000);
  QkTA<QkVector2d> ua, ub;
  // Seed points for the tracing: ua gets (0, 0) and (0, 0.5), ub gets (2, 0) twice. The call is
  // refused, so they only need to be well formed.
  for (int i = 0; i < 2; ++i) {
    ua.Add(QkVector2d(0, 0.5 * i));
    ub.Add(QkVector2d(2, 0));
  }
  QkSolutionArray solutions;
  QkTA<QkCurve*> curves;
  QkBSplineCurve *c = nullptr, *ca = nullptr, *cb = nullptr;
  int32_t type = 0;
  double d = 0;
  // Clearing here means the count of three below covers these calls alone.
  qkos_ClearTrace();
  EXPECT_EQ(cylinder.PointBasedSurfaceIntersect(context, cylinder.GetNaturalUVDomain(), &plane,
                                                plane.GetNaturalUVDomain(), ua, ub, nullptr,
                                                nullptr, QkVector3d(0, 1, 0), 1e-7, 0.26, 1, c, ca,
                                                cb, type, d),
            1001);
  EXPECT_EQ(cylinder.GlobalLineIntersect(cylinder.GetNaturalUVDomain(), QkVector3d(0, 0, 0.5),
                                         QkVector3d(1, 0, 0), nullptr, 0, 1e-9, solutions),
            1001);
  EXPECT_EQ(cylinder.CreateParallelProjectionCurves(context, cylinder.GetNaturalUVDomain(), *line,
                                                    QkVector3d(0, 0, 1), nullptr, nullptr, nullptr,
                                                    curves, nullptr),
            1001);
  // Of the tracing outputs only c is checked.
  EXPECT_EQ(c, nullptr);
  EXPECT_EQ(solutions.GetSize(), 0u);
  EXPECT_EQ(curves.GetSize(), 0u);
  const std::vector<QkosTraceEntry> trace = qkos_GetTrace();
  // One entry per refused call.
  ASSERT_EQ(trace.size(), 3u);
  for (const QkosTraceEntry& e : trace) {
    EXPECT_EQ(e.code, 1001);
    EXPECT_EQ(e.text, "not available in this build");
  }
  qkos_ClearTrace();
  // The line through (1, 1, 0) along z meets z = 1 at (1, 1, 1), inside the ±5 extent. solutions
  // was empty beforehand, so the one hit comes from this call.
  EXPECT_EQ(plane.GlobalLineIntersect(plane.GetNaturalUVDomain(), QkVector3d(1, 1, 0),
                                      QkVector3d(0, 0, 1), nullptr, 0, 1e-9, solutions),
            1000);
  EXPECT_EQ(solutions.GetSize(), 1u);
  // Only the B-spline line was allocated; the cylinder and the plane live on the stack.
  delete line;
}

}  // namespace
