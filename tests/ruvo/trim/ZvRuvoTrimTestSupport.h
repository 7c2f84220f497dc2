// Helpers of the trimming-tool tests: UV and model-space straights, planes with counted or
// refused solves, hand-written planar bodies with exact UV curves, and the door to the tools'
// private members.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "QkSolidFixtures.h"
#include "ZvRuvoMathTestSupport.h"
#include "ZvRuvoTestSupport.h"
#include "qk/QkAxis2Placement.h"
#include "ZvRuvoTrimmingTools.h"
#include "qk/QkBrep.h"
#include "qk/QkCurve.h"
#include "qk/QkPlane.h"
#include "qk/QkSolutionArray.h"
#include "qk/QkSurface.h"

// The tools' private members, as the tests reach them.
struct ZvRuvoTrimmingToolsAccess {
  using T = ZvRuvoTrimmingTools;
  // Each wrapper forwards its arguments unchanged to the private member of ZvRuvoTrimmingTools
  // with the same name and returns its result, so the tests can call those members directly.
  static ZvResultCode OrientUVLoops(const QkTA<uint32_t>& c, QkTA<QkBSplineCurve*>& k,
                                    QkTA<QkOrTy>& f) {
    return T::OrientUVLoops(c, k, f);
  }
  static ZvResultCode LoopuseContainment(const QkLoopuse* a, const QkLoopuse* b, uint32_t& c) {
    return T::LoopuseContainment(a, b, c);
  }
  static ZvResultCode GetLoopuseUVExtent(const QkLoopuse* a, QkExtent2d& e) {
    return T::GetLoopuseUVExtent(a, e);
  }
  static ZvResultCode CheckOuterLoopContainsOthers(QkFace* f, int& changed) {
    return T::CheckOuterLoopContainsOthers(f, changed);
  }
  static ZvResultCode MirrorCurve(QkBSplineCurve* c, QkSurfParamType d, double a, double b) {
    return T::MirrorCurve(c, d, a, b);
  }
  static int IsIsoCurve(const QkBSplineCurve* c, QkSurfParamType d, double v, double t) {
    return T::IsIsoCurve(c, d, v, t);
  }
  // This overload takes the surface and reports the direction and the value through the references
  // d and v, where the other overload takes them as inputs.
  static int IsIsoCurve(const QkSurface* s, const QkBSplineCurve* c, QkSurfParamType& d,
                        double& v) {
    return T::IsIsoCurve(s, c, d, v);
  }
  static int IsIsoCurveOnSeam(const QkSurface* s, const QkBSplineCurve* c, QkSurfParamType& d,
                              double& v) {
    return T::IsIsoCurveOnSeam(s, c, d, v);
  }
  static ZvResultCode CopyNonDegenerate(const QkTA<uint32_t>& counts,
                                        const QkTA<QkBSplineCurve*>& curves,
                                        const QkTA<QkOrTy>& flags, const QkSurface* surface,
                                        double tolerance, QkTA<uint32_t>& newCounts,
                                        QkTA<QkBSplineCurve*>& newCurves,
                                        QkTA<QkOrTy>& newFlags) {
    return T::CopyNonDegenerate(counts, curves, flags, surface, tolerance, newCounts, newCurves,
                                newFlags);
  }
  static ZvResultCode CheckForMisplacedEdge(const QkSurface* s, QkBSplineCurve* c, bool forward,
                                            uint32_t l, const QkVector2d& a, const QkVector2d& b,
                                            const QkVector2d& n, const QkVector2d& step,
                                            QkVector2d lo, QkVector2d hi, int& changed) {
    return T::CheckForMisplacedEdge(s, c, forward, l, a, b, n, step, lo, hi, changed);
  }
  static ZvResultCode CheckForBackwardsEdge(QkBSplineCurve* c, uint32_t j, const QkVector2d& p,
                                            const QkVector2d& o, const QkVector2d& r,
                                            const QkVector2d& steps, QkVector2d lo,
                                            QkVector2d hi, int& changed) {
    return T::CheckForBackwardsEdge(c, j, p, o, r, steps, lo, hi, changed);
  }
  static ZvResultCode EnsureLastEdgeuseUVCorrect(const QkSurface* s, QkTA<QkEdgeuse*>& uses,
                                                 int& nothing) {
    return T::EnsureLastEdgeuseUVCorrect(s, uses, nothing);
  }
  static ZvResultCode ReplaceCurveWithStraight(QkBSplineCurve* c, const QkVector2d& a,
                                               const QkVector2d& b) {
    return T::ReplaceCurveWithStraight(c, a, b);
  }
  // The start and end indexes s and e go to ReverseArray as given, so the tests can exercise its
  // bounds.
  template <class E>
  static void ReverseArray(QkTA<E>& a, uint32_t s, uint32_t e) {
    T::ReverseArray(a, s, e);
  }
};

namespace zvtrimtest {

using zvruvotest::RuvoTest;
using zvruvotest::TraceHas;

// z defaults to 0, so UV points and control points of curves of dimension 2 are written as P(u,
// v).
inline QkVector3d P(double x, double y, double z = 0.0) { return QkVector3d(x, y, z); }

// A straight B-spline from a to b over [0, 1] (dimension 2 keeps z 0).
inline QkBSplineCurve* Line(const QkContext& context, const QkVector3d& a, const QkVector3d& b,
                            uint32_t dimension = 2) {
  QkBSplineCurve* c = nullptr;
  // 1000 is the success code throughout these tests; EXPECT_EQ is non-fatal, so on failure the
  // test goes on and the caller may receive a null curve.
  EXPECT_EQ(QkBSplineCurve::CreateLineSegment(context, dimension, a, b, c, 0), 1000);
  return c;
}

// The plane z = 0 with u along x and v along y over [-10, 10]^2.
inline QkPlane* FloorPlane(const QkContext& context) {
  // The plane is allocated in the context and returned to the caller, who owns it; the tests hold
  // it in a unique_ptr.
  return new (context) QkPlane(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), QkVector2d(1, 1),
                               QkExtent2d(QkVector2d(-10, -10), QkVector2d(10, 10)));
}

// The floor plane counting its point evaluations.
class CountingPlane : public QkPlane {
 public:
  CountingPlane()
      : QkPlane(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), QkVector2d(1, 1),
                QkExtent2d(QkVector2d(-10, -10), QkVector2d(10, 10))) {}
  // The counter goes up before the call is delegated, so every evaluation is counted whatever its
  // result.
  int32_t EvaluatePoint(const QkVector2d& uv, QkVector3d& point) const override {
    ++evaluations;
    return QkPlane::EvaluatePoint(uv, point);
  }
  // The counter is mutable because EvaluatePoint is const; tests reset it to 0 before each case
  // and compare the totals.
  mutable int evaluations = 0;
};

// The floor plane whose point solves find nothing.
class BlindPlane : public QkPlane {
 public:
  BlindPlane()
      : QkPlane(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), QkVector2d(1, 1),
                QkExtent2d(QkVector2d(-10, -10), QkVector2d(10, 10))) {}
  // The solve empties the solutions and still returns success, so callers see a solve that
  // succeeded yet found no point.
  int32_t GlobalPointSolve(const QkExtent2d&, int32_t, const QkVector3d&, double, const double*,
                           int32_t, QkSolutionArray& solutions) const override {
    solutions.RemoveAll();
    return 1000;
  }
};

// The body built with exact UV curves on its planar faces; null on failure.
inline QkBrep* BuildWithUV(const QkContext& context, const solid::BodySpec& body) {
  // If the build fails the test only records a failure, the null is returned, and no UV curves are
  // set.
  QkBrep* brep = solid::Build(context, body);
  EXPECT_NE(brep, nullptr) << DescribeTrace();
  if (brep) {
    EXPECT_EQ(solid::SetPlanarUVCurves(*brep), 1000) << DescribeTrace();
  }
  return brep;
}

// An index past the last face gives null instead of reading out of range; faces are numbered in
// the order GetFaces lists them.
inline QkFace* FaceOf(const QkBrep& brep, uint32_t i) {
  QkTA<QkFace*> faces;
  brep.GetFaces(faces);
  return i < faces.GetSize() ? faces[i] : nullptr;
}

inline QkLoop* LoopOf(const QkFace* face, uint32_t i) {
  QkTA<QkLoop*> loops;
  face->GetLoops(loops);
  return i < loops.GetSize() ? loops[i] : nullptr;
}

// The orientations are copied into ints so EXPECT_EQ can compare them with a std::vector<int>
// literal.
inline std::vector<int> Orientations(const QkFace* face) {
  QkTA<QkOrTy> o;
  EXPECT_EQ(ZvRuvoTrimmingTools::ComputeLoopOrientations(face, o), 1000) << DescribeTrace();
  std::vector<int> v;
  for (uint32_t i = 0; i < o.GetSize(); ++i) v.push_back(o[i]);
  return v;
}

// The trace is only read, not cleared, so repeated calls see the same entries.
inline int CountTrace(int32_t code) {
  int n = 0;
  for (const QkosTraceEntry& e : qkos_GetTrace())
    if (e.code == code) ++n;
  return n;
}

// A square sheet of side s in z = 0 (open, one face) with a square hole [a, b]^2 when a < b,
// the hole listed first when `holeFirst`.
inline solid::BodySpec SquareWithHole(double s, double a, double b, bool holeFirst = false) {
  using solid::V;
  // Vertices 0 to 3 are the sheet's corners and 4 to 7 the hole's; an open body, so the single
  // face needs no partner.
  solid::BodySpec body;
  body.closed = false;
  body.vertices = {V(0, 0, 0), V(s, 0, 0), V(s, s, 0), V(0, s, 0),
                   V(a, a, 0), V(b, a, 0), V(b, b, 0), V(a, b, 0)};
  // Edges 0 to 3 run around the sheet and edges 4 to 7 around the hole, each from its first vertex
  // to its second.
  body.edges = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}};
  // The outer loop takes edges 0 to 3 in order with the value 1; the hole takes 7 down to 4 with
  // 0, walking its boundary the other way.
  std::vector<std::pair<uint32_t, uint32_t>> outer = {{0, 1}, {1, 1}, {2, 1}, {3, 1}};
  std::vector<std::pair<uint32_t, uint32_t>> hole = {{7, 0}, {6, 0}, {5, 0}, {4, 0}};
  solid::FaceSpec face{V(0, 0, 0), V(0, 0, 1), {}};
  // Listing the hole first lets tests check code that must not assume the outer loop comes first.
  if (holeFirst)
    face.loops = {hole, outer};
  else
    face.loops = {outer, hole};
  body.faces = {face};
  return body;
}

// A sphere of radius r about the origin (poles on the z axis) as two hemispheres x >= 0 and
// x <= 0 bounded by one closed edge: the great circle in x = 0 through both poles, starting
// at (0, r, 0).
inline std::unique_ptr<QkBrep> HalfSpheres(const QkContext& context, double r) {
  // One vertex and one edge that starts and ends at it make the single closed edge shared by both
  // faces.
  solid::BodySpec body;
  body.vertices = {solid::V(0, r, 0)};
  body.edges = {{0, 0}};
  // Both faces use edge 0, one with the value 1 and the other with 0, so they run along it in
  // opposite senses.
  body.faces = {{solid::V(0, 0, 0), solid::V(1, 0, 0), {{{0, 1}}}},
                {solid::V(0, 0, 0), solid::V(-1, 0, 0), {{{0, 0}}}}};
  QkTA<QkAttribute*> attributes;
  QkBrepData* data = solid::MakeData(context, body, attributes);
  QkAxis2Placement placement;
  // The arc's plane is set by the origin and the directions (0, 1, 0) and (0, 0, 1), which puts
  // the circle in x = 0 and starts it at (0, r, 0), on the vertex.
  EXPECT_EQ(placement.SetCanonical(P(0, 0, 0), P(0, 1, 0), P(0, 0, 1)), 1000);
  QkBSplineCurve* circle = nullptr;
  uint32_t count = 0;
  // Degree 3 over 0 to 360 degrees gives a closed circle; count receives a value the fixture does
  // not use.
  EXPECT_EQ(QkBSplineCurve::ApproximateArc(context, 3, count, placement, r, 0, 360, 0, circle),
            1000);
  // The curve made from the spec is deleted before being overwritten, and the edge's interval is
  // set to the circle's own, so the edge spans the whole new curve.
  delete (*data->m_curves)[0];
  (*data->m_curves)[0] = circle;
  (*data->m_edges)[0].m_interval = circle->GetNaturalInterval();
  for (uint32_t i = 0; i < 2; ++i) {
    // Each face gets its own sphere, whose old surface is deleted first.
    delete (*data->m_surfaces)[i];
    (*data->m_surfaces)[i] = zvmathtest::MakeSphere(context, P(0, 0, 0), r);
  }
  std::unique_ptr<QkBrep> brep(new (context) QkBrep());
  EXPECT_EQ(brep->MakeTopologyFromData(data, attributes, 0, 1), 1000) << DescribeTrace();
  // The data is deleted once the topology has been made from it.
  delete data;
  // The trace is cleared so that tests which call ExpectNoTrace see only what their own calls
  // report.
  qkos_ClearTrace();
  return brep;
}

}  // namespace zvtrimtest
