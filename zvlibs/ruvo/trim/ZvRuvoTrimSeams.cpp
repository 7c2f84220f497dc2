// Seams and poles: tiny UV gaps closed, seam curves moved to the right copy of the seam, bad
// drops across the seam re-spaced, straight replacements of curves, and edges split where they
// pass through a pole of the surface.
#include <cmath>

#include "ZvRuvoTrimInternal.h"
#include "ZvRuvoTrimTrace.h"
#include "ZvRuvoTrimmingTools.h"
#include "qk/QkBrep.h"
#include "qk/QkCurve.h"
#include "qk/QkSurface.h"

namespace {

// Reads coordinate j of a UV point: 0 picks x (u) and any other index picks y (v). Set below
// writes the same way, so callers pass l and 1 - l to name a direction and the one across it.
double Get(const QkVector2d& p, uint32_t j) { return j == 0 ? p.x : p.y; }
void Set(QkVector2d& p, uint32_t j, double value) {
  if (j == 0)
    p.x = value;
  else
    p.y = value;
}

// The B-rep's editing word, put back when the scope ends.
using zvtrim::SwitchesRestorer;

// The edge uses of the first use of each loop, with the face's surface closure and steps.
struct SeamFrame {
  const QkSurface* surface = nullptr;
  QkExtent2d domain;
  // Closure per direction, index 0 for u and 1 for v, as the surface reports it over its natural
  // domain.
  bool closed[2] = {false, false};
  // A thousandth of the domain's size in each direction. Two ends closer than this in one
  // coordinate count as lying on one iso line. For a domain of 6.28 by 1 this gives (0.00628,
  // 0.001).
  QkVector2d steps;
  // Half the smaller side of the domain (0.5 for the domain above). A gap between consecutive uses
  // wider than this is treated as a jump across the seam.
  double jump = 0.0;
};

// Returns true only when at least one direction is closed, and false when the face has no surface.
// Callers then leave the face alone and report no change.
bool MakeSeamFrame(const QkFace* face, SeamFrame& frame) {
  frame.surface = face->GetSurface();
  if (!frame.surface) return false;
  frame.domain = frame.surface->GetNaturalUVDomain();
  frame.closed[0] = frame.surface->IsClosed(frame.domain, QK_U_PARAM, nullptr) != 0;
  frame.closed[1] = frame.surface->IsClosed(frame.domain, QK_V_PARAM, nullptr) != 0;
  const QkVector2d size = frame.domain.GetSize();
  frame.steps = QkVector2d(size.x / 1000.0, size.y / 1000.0);
  frame.jump = 0.5 * std::fmin(size.x, size.y);
  return frame.closed[0] || frame.closed[1];
}

// Reads only the first loopuse of the loop and fails when the loop has none. For a vertex loop the
// list is left empty, so callers' joint loops run zero times.
ZvResultCode FirstUseEdgeuses(const QkLoop* loop, QkTA<QkEdgeuse*>& uses) {
  QkTA<QkLoopuse*> loopuses;
  ZV_RTR_CHECK(loop->GetLoopuses(loopuses));
  ZV_RTR_REQUIRE(loopuses.GetSize() > 0);
  // A vertex loop has no joints: nothing of it to repair.
  if (loopuses[0]->IsVertexLoopuse()) {
    uses.SetSize(0);
    return ZV_OK;
  }
  ZV_RTR_CHECK(loopuses[0]->GetEdgeuses(uses));
  return ZV_OK;
}

// True when s and e differ in coordinate j by less than that direction's step. The segment between
// them then runs along a line of constant j.
bool IsIsoIn(const QkVector2d& s, const QkVector2d& e, uint32_t j, const QkVector2d& steps) {
  return std::fabs(Get(s, j) - Get(e, j)) < Get(steps, j);
}

}  // namespace

// Rewrites the curve in place as a two-point straight segment. Its two knots, each of multiplicity
// 2, are the old interval's ends, so the curve keeps its parameter range.
ZvResultCode ZvRuvoTrimmingTools::ReplaceCurveWithStraight(QkBSplineCurve* curve,
                                                           const QkVector3d& start,
                                                           const QkVector3d& end) {
  ZV_RTR_REQUIRE(curve != nullptr);
  const QkExtent1d interval = curve->GetNaturalInterval();
  QkTA<QkVector3d> points;
  points.Add(start);
  points.Add(end);
  QkTA<uint32_t> multiplicities;
  multiplicities.Add(2);
  multiplicities.Add(2);
  QkTA<double> knots;
  knots.Add(interval.GetMin());
  knots.Add(interval.GetMax());
  ZV_RTR_CHECK(curve->SetCanonical(3, 1, points, 0, multiplicities, knots, 0, nullptr, nullptr));
  return ZV_OK;
}

// The UV ends are lifted to z = 0, set as a 3D segment, then dropped back to 2D.
ZvResultCode ZvRuvoTrimmingTools::ReplaceCurveWithStraight(QkBSplineCurve* curve,
                                                           const QkVector2d& start,
                                                           const QkVector2d& end) {
  ZV_RTR_REQUIRE(curve != nullptr);
  const QkExtent1d interval = curve->GetNaturalInterval();
  QkTA<QkVector3d> points;
  points.Add(QkVector3d(start.x, start.y, 0.0));
  points.Add(QkVector3d(end.x, end.y, 0.0));
  QkTA<uint32_t> multiplicities;
  multiplicities.Add(2);
  multiplicities.Add(2);
  QkTA<double> knots;
  knots.Add(interval.GetMin());
  knots.Add(interval.GetMax());
  ZV_RTR_CHECK(curve->SetCanonical(2, 1, points, 0, multiplicities, knots, 0, nullptr, nullptr));
  ZV_RTR_CHECK(curve->ConvertTo2D());
  return ZV_OK;
}

// Walks each joint of the loop in order, pairing the first use with the last. A UV gap strictly
// between 0 and 2 * gapSize is closed by moving both ends to its midpoint. Example: ends (0.1,
// 0.2) and (0.1, 0.2004) with gapSize 0.001 give gap 0.0004, and both move to (0.1, 0.2002). Zero
// gaps and wider gaps stay as they are. With a single use, both ends of its own curve are joined.
ZvResultCode ZvRuvoTrimmingTools::FixTrimLoopTinyParameterSpaceGaps(QkLoop* loop,
                                                                    double gapSize,
                                                                    int& changed) {
  changed = 0;
  ZV_RTR_REQUIRE(loop != nullptr);
  QkTA<QkEdgeuse*> uses;
  ZV_RTR_CHECK(FirstUseEdgeuses(loop, uses));
  const uint32_t n = uses.GetSize();
  for (uint32_t i = 0; i < n; ++i) {
    QkEdgeuse* prev = uses[i == 0 ? n - 1 : i - 1];
    QkEdgeuse* cur = uses[i];
    QkVector2d pS, pE, cS, cE;
    ZV_RTR_CHECK(zvtrim::UseUVEnds(prev, pS, pE));
    ZV_RTR_CHECK(zvtrim::UseUVEnds(cur, cS, cE));
    const double gap = (cS - pE).Length();
    if (!(gap > 0.0 && gap < 2.0 * gapSize)) continue;
    const QkVector3d m((pE.x + cS.x) / 2.0, (pE.y + cS.y) / 2.0, 0.0);
    // End 1 moves the curve's start, 0 its end.
    ZV_RTR_CHECK(prev->GetUVTrimCurve()->EditEndPoint(
        m, prev->GetOrientation() == QK_OR_OPPOSITE ? 1 : 0, nullptr));
    // The current use begins the joint: its curve's start when it runs the same way as the curve,
    // its end otherwise.
    ZV_RTR_CHECK(cur->GetUVTrimCurve()->EditEndPoint(
        m, cur->GetOrientation() == QK_OR_SAME ? 1 : 0, nullptr));
    changed = 1;
  }
  return ZV_OK;
}

// Stops at the first loop that fails. changed is 1 when any earlier loop moved an end.
ZvResultCode ZvRuvoTrimmingTools::FixTrimLoopTinyParameterSpaceGaps(QkFace* face,
                                                                    double gapSize,
                                                                    int& changed) {
  changed = 0;
  ZV_RTR_REQUIRE(face != nullptr);
  QkTA<QkLoop*> loops;
  ZV_RTR_CHECK(face->GetLoops(loops));
  for (uint32_t i = 0; i < loops.GetSize(); ++i) {
    int loopChanged = 0;
    ZV_RTR_CHECK(FixTrimLoopTinyParameterSpaceGaps(loops[i], gapSize, loopChanged));
    if (loopChanged) changed = 1;
  }
  return ZV_OK;
}

// Here l is the direction in which a to b is iso, k the one across it, and n the neighbouring
// use's end at a.
ZvResultCode ZvRuvoTrimmingTools::CheckForMisplacedEdge(const QkSurface* surface,
                                                        QkBSplineCurve* curve, bool forward,
                                                        uint32_t l, const QkVector2d& a,
                                                        const QkVector2d& b, const QkVector2d& n,
                                                        const QkVector2d& step, QkVector2d lo,
                                                        QkVector2d hi, int& changed) {
  const uint32_t k = 1 - l;
  // Nothing is moved unless n and a agree across the seam direction within a step.
  if (std::fabs(Get(a, k) - Get(n, k)) > Get(step, k)) return ZV_OK;
  bool local = false;
  ZV_RTR_CHECK(zvtrim::IsUVSegmentLocal(surface, a, n, 0.0, local));
  if (local) return ZV_OK;
  // A tenth of the span in l. Both ends within this band of one seam copy are moved to the other
  // copy. Example: u in [0, 6.28] gives w = 0.628, so a.u = 6.2 and b.u = 6.25 both become 0.
  const double w = (Get(hi, l) - Get(lo, l)) / 10.0;
  QkVector2d ma = a, mb = b;
  if (std::fabs(Get(a, l) - Get(hi, l)) < w && std::fabs(Get(b, l) - Get(hi, l)) < w) {
    Set(ma, l, Get(lo, l));
    Set(mb, l, Get(lo, l));
  } else if (std::fabs(Get(a, l) - Get(lo, l)) < w && std::fabs(Get(b, l) - Get(lo, l)) < w) {
    Set(ma, l, Get(hi, l));
    Set(mb, l, Get(hi, l));
  } else {
    return ZV_OK;
  }
  // The moved points are written in curve order. The result is straight even when the old curve
  // was not.
  if (forward)
    ZV_RTR_CHECK(ReplaceCurveWithStraight(curve, ma, mb));
  else
    ZV_RTR_CHECK(ReplaceCurveWithStraight(curve, mb, ma));
  changed = 1;
  return ZV_OK;
}

// Checks joints of every loop whose gap exceeds the jump. For each closed direction it tries the
// current use, then the previous one.
ZvResultCode ZvRuvoTrimmingTools::FixMisplacedEdgeOnSeam(QkFace* face, int& changed) {
  changed = 0;
  ZV_RTR_REQUIRE(face != nullptr);
  SeamFrame frame;
  if (!MakeSeamFrame(face, frame)) return ZV_OK;
  QkTA<QkLoop*> loops;
  ZV_RTR_CHECK(face->GetLoops(loops));
  for (uint32_t li = 0; li < loops.GetSize(); ++li) {
    QkTA<QkEdgeuse*> uses;
    ZV_RTR_CHECK(FirstUseEdgeuses(loops[li], uses));
    const uint32_t n = uses.GetSize();
    for (uint32_t i = 0; i < n; ++i) {
      const QkEdgeuse* prev = uses[i == 0 ? n - 1 : i - 1];
      const QkEdgeuse* cur = uses[i];
      QkVector2d pS, pE, cS, cE;
      ZV_RTR_CHECK(zvtrim::UseUVEnds(prev, pS, pE));
      ZV_RTR_CHECK(zvtrim::UseUVEnds(cur, cS, cE));
      if (!((cS - pE).Length() > frame.jump)) continue;
      for (uint32_t l = 0; l < 2; ++l) {
        if (!frame.closed[l]) continue;
        int repaired = 0;
        if (IsIsoIn(cS, cE, l, frame.steps)) {
          ZV_RTR_CHECK(CheckForMisplacedEdge(frame.surface, cur->GetUVTrimCurve(),
                                             cur->GetOrientation() == QK_OR_SAME, l, cS, cE, pE,
                                             frame.steps, frame.domain.GetMin(),
                                             frame.domain.GetMax(), repaired));
          if (repaired) {
            changed = 1;
            // Once one curve is rewritten, the ends read above are stale, so the other direction
            // is not tried for this joint.
            break;
          }
        }
        if (IsIsoIn(pS, pE, l, frame.steps)) {
          ZV_RTR_CHECK(CheckForMisplacedEdge(frame.surface, prev->GetUVTrimCurve(),
                                             prev->GetOrientation() != QK_OR_SAME, l, pE, pS, cS,
                                             frame.steps, frame.domain.GetMin(),
                                             frame.domain.GetMax(), repaired));
          if (repaired) {
            changed = 1;
            break;
          }
        }
      }
    }
  }
  return ZV_OK;
}

// Looks only at the first loop, and only at same-way, non-rational UV curves with at least 30
// control points.
ZvResultCode ZvRuvoTrimmingTools::FixBadDropOnSeam(QkFace* face, int& changed) {
  changed = 0;
  ZV_RTR_REQUIRE(face != nullptr);
  SeamFrame frame;
  if (!MakeSeamFrame(face, frame)) return ZV_OK;
  QkTA<QkLoop*> loops;
  ZV_RTR_CHECK(face->GetLoops(loops));
  ZV_RTR_REQUIRE(loops.GetSize() > 0);
  QkTA<QkEdgeuse*> uses;
  ZV_RTR_CHECK(FirstUseEdgeuses(loops[0], uses));
  const uint32_t n = uses.GetSize();
  for (uint32_t i = 0; i < n; ++i) {
    const QkEdgeuse* prev = uses[i == 0 ? n - 1 : i - 1];
    const QkEdgeuse* cur = uses[i];
    QkVector2d pS, pE, cS, cE;
    ZV_RTR_CHECK(zvtrim::UseUVEnds(prev, pS, pE));
    ZV_RTR_CHECK(zvtrim::UseUVEnds(cur, cS, cE));
    // t is the joint's gap; it is reused below as the bound for the control points' distances.
    const double t = (cS - pE).Length();
    if (!(t > frame.jump)) continue;
    QkBSplineCurve* uv = cur->GetUVTrimCurve();
    if (cur->GetOrientation() == QK_OR_OPPOSITE || uv->IsRational()) continue;
    uint32_t degree = 0, count = 0;
    QkTA<QkVector3d> cp;
    int32_t form = 0, knotType = 0;
    QkTA<uint32_t> multiplicities;
    QkTA<double> knots, weights;
    ZV_RTR_CHECK(uv->GetCanonical(degree, count, cp, form, multiplicities, knots, knotType,
                                  weights));
    if (cp.GetSize() < 30) continue;
    const QkVector3d p(pE.x, pE.y, 0.0);
    const double d4 = (cp[4] - p).Length(), d5 = (cp[5] - p).Length(), d6 = (cp[6] - p).Length();
    // Requires control points 4, 5 and 6 to lie closer to the previous end than the gap, and in
    // rising order of distance.
    if (!(d4 < t && d5 < t && d6 < t && d4 < d5 && d5 < d6)) continue;
    // The coordinate re-spaced is the one in which control points 0 and 1 differ more.
    const bool inU = std::fabs(cp[0].x - cp[1].x) > std::fabs(cp[0].y - cp[1].y);
    // Control points 0 to 3 are spread evenly from p toward point 4 in that coordinate. Example:
    // p.x = 0 and cp[4].x = 0.4 give s = 0.1, so the x values become 0, 0.1, 0.2 and 0.3. The
    // other coordinate keeps its value.
    const double s = ((inU ? cp[4].x : cp[4].y) - (inU ? p.x : p.y)) / 4.0;
    QkVector3d moved[4];
    for (uint32_t m = 0; m < 4; ++m) {
      moved[m] = cp[m];
      if (inU)
        moved[m].x = p.x + m * s;
      else
        moved[m].y = p.y + m * s;
    }
    // moved[0] matches p only in the chosen coordinate. The edit is skipped when its remaining
    // offset exceeds the spacing of points 5 and 6.
    if ((moved[0] - p).Length() > (cp[5] - cp[6]).Length()) continue;
    for (uint32_t m = 0; m < 4; ++m) ZV_RTR_CHECK(uv->SetControlPoint(m, 0, moved[m], 0.0));
    changed = 1;
  }
  return ZV_OK;
}

ZvResultCode ZvRuvoTrimmingTools::SplitAtPoles(const QkContext& /*context*/, double tolerance,
                                               QkFace* face) {
  ZV_RTR_REQUIRE(face != nullptr);
  const QkSurface* surface = face->GetSurface();
  if (!surface) ZV_RTR_FAIL_WITH(ZV_FAIL);
  ClearUVTrimCurves(face);
  QkBrep* brep = face->GetBrep();
  ZV_RTR_REQUIRE(brep != nullptr);
  const QkExtent2d domain = surface->GetNaturalUVDomain();
  // The midpoints of the domain's four sides: u at min and max, then v at min and max.
  const QkVector2d sides[4] = {domain.Evaluate(0.0, 0.5), domain.Evaluate(1.0, 0.5),
                               domain.Evaluate(0.5, 0.0), domain.Evaluate(0.5, 1.0)};
  for (const QkVector2d& side : sides) {
    QkSurfParamType direction = QK_U_PARAM;
    if (!surface->IsSingularity(side, direction)) continue;
    QkVector3d pole;
    ZV_RTR_CHECK(surface->EvaluatePoint(side, pole));
    QkTA<QkEdge*> edges;
    // Edges are read again for each side, so edges made by earlier splits are seen. Edges made
    // within this pass are not visited in it.
    ZV_RTR_CHECK(face->GetEdges(edges));
    for (uint32_t i = 0; i < edges.GetSize(); ++i) {
      QkEdge* edge = edges[i];
      const QkCurve* curve = edge->GetCurve();
      if (!curve) continue;
      const QkExtent1d interval = edge->GetInterval();
      const double f = interval.GetMin(), g = interval.GetMax();
      int found = 0;
      double t = 0.0, distance = 0.0;
      ZV_RTR_CHECK(curve->DropPoint(interval, pole, nullptr, tolerance, nullptr, found, t,
                                    distance));
      // A split needs the pole within 10 * tolerance of the curve and a parameter strictly inside
      // the interval.
      if (!found || distance > 10.0 * tolerance || !(f + 1e-12 <= t && t + 1e-12 <= g)) continue;
      // Both pieces must be at least 2 * tolerance long by a coarse length estimate, so no sliver
      // edge is made.
      if (curve->ApproximateLength(QkExtent1d(f, t), 2) < 2.0 * tolerance ||
          curve->ApproximateLength(QkExtent1d(t, g), 2) < 2.0 * tolerance)
        continue;
      SwitchesRestorer restore(brep);
      brep->SetFirstSwitch(1);
      QkVertex* vertex = nullptr;
      QkEdge* newEdge = nullptr;
      QkEdgeuse* newUse = nullptr;
      ZV_RTR_CHECK(brep->SplitEdge(edge, t, vertex, newEdge, newUse));
    }
  }
  return ZV_OK;
}

// Every face is checked for a surface with an owner before any is touched. A failure while
// splitting leaves earlier faces already split.
ZvResultCode ZvRuvoTrimmingTools::SplitAtPoles(const QkContext& context, double tolerance,
                                               QkBrep* brep) {
  ZV_RTR_REQUIRE(brep != nullptr);
  QkTA<QkFace*> faces;
  ZV_RTR_CHECK(brep->GetFaces(faces));
  for (uint32_t i = 0; i < faces.GetSize(); ++i) {
    const QkSurface* surface = faces[i]->GetSurface();
    if (!surface || !surface->GetOwner()) ZV_RTR_FAIL_WITH(ZV_FAIL);
  }
  for (uint32_t i = 0; i < faces.GetSize(); ++i)
    ZV_RTR_CHECK(SplitAtPoles(context, tolerance, faces[i]));
  return ZV_OK;
}
