// Loop orientation: a face's loops measured in (u, v), curves' loops projected along a
// direction, and the oriented trim boundary of a face.
#include <algorithm>
#include <cmath>
#include <vector>

#include "QkBrepEditor.h"
#include "QkosInternal.h"
#include "QkGeomSupport.h"
#include "QkTopologySearch.h"
#include "qk/QkBrep.h"
#include "qk/QkCompositeCurve.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkPlane.h"
#include "qk/QkSurface.h"

using E = QkBrepEditor;

int32_t QkFace::ComputeLoopOrientation(const QkLoop* loop, QkOrTy& orientation,
                                       QkExtent2d* extent, int pass) const {
  // A null loop or a loop of another face is refused before any work on the UV loops.
  if (!loop || loop->GetFace() != this) return QKG_FAIL(1001, "not a loop of this face");
  std::vector<qksearch::UVLoop> loops;
  const int32_t rc = qksearch::FaceUVLoops(*this, pass ? 32 : 8, loops);
  if (rc != 1000) return rc;
  // The loop's place among the face's upward loops (vertex loops have none of their own).
  uint32_t index = 0;
  bool found = false;
  const QkTopology* l = m_faceuse->GetList();
  // loops is indexed by position in the face use's list of loop uses, so index is counted over
  // that same list.
  for (uint32_t i = 0; i < m_faceuse->GetSize() && l; ++i, l = l->GetNext()) {
    if (l == loop->GetUpwardLoopuse()) {
      found = true;
      break;
    }
    ++index;
  }
  // A loop that is not in the list, or that has no UV loop at that position, is refused like a
  // foreign loop.
  if (!found || index >= loops.size()) return QKG_FAIL(1001, "not a loop of this face");
  const qksearch::UVLoop& uv = loops[index];
  // The extent is filled before any early return, so callers get it even when the orientation
  // stays unknown.
  if (extent) {
    QkExtent2d box;
    for (const QkVector2d& p : uv.points) box.AddPoint2d(p);
    *extent = box;
  }
  // A wrapping loop or one with fewer than 3 points still returns success, with the orientation
  // left unknown.
  if (uv.wraps || uv.points.size() < 3) {
    orientation = QK_OR_UNKNOWN;
    return 1000;
  }
  QkExtent2d box;
  for (const QkVector2d& p : uv.points) box.AddPoint2d(p);
  const double twice = qksearch::TwiceArea(uv.points);
  const double size = box.GetSize().LengthSquared();
  // The area is compared with the squared diagonal of the box, so the test does not depend on
  // scale: a 1 x 1 box needs a twice-area above 2e-12.
  if (!(std::fabs(twice) > 1e-12 * size)) {
    orientation = QK_OR_UNKNOWN;
    return 1000;
  }
  // A counterclockwise loop in (u, v) is SAME when the face keeps its surface's sense and OPPOSITE
  // when it reverses it; a clockwise loop gives the other answer.
  const bool counterClockwise = twice > 0;
  const bool senseSame = m_sense != QK_OR_OPPOSITE;
  orientation = counterClockwise == senseSame ? QK_OR_SAME : QK_OR_OPPOSITE;
  return 1000;
}

int32_t QkCompositeCurve::ComputeProjectedLoopOrientation(const QkTA<QkCurve*>& curves,
                                                          const QkTA<int>& flags,
                                                          const QkVector3d& direction,
                                                          QkOrTy& orientation,
                                                          QkExtent2d* extent) {
  // Written with ! so that a NaN length is also refused.
  if (!(direction.Length() > 1e-12) || !qkg::Finite(direction))
    return QKG_FAIL(1007, "a zero direction");
  if (flags.GetSize() < curves.GetSize()) return QKG_FAIL(1007, "fewer flags than curves");
  // Axes of the projection plane: x and y themselves for +Z.
  QkVector3d z = direction / direction.Length(), x, y;
  // A direction along Z takes the x and y axes directly, with y flipped for -Z, so that x cross y
  // is still z.
  if (std::fabs(z.x) < 1e-15 && std::fabs(z.y) < 1e-15) {
    x = QkVector3d(1, 0, 0);
    y = QkVector3d(0, z.z > 0 ? 1 : -1, 0);
  } else {
    // Otherwise x is horizontal and perpendicular to z, and y = z cross x completes a right-handed
    // frame.
    x = QkVector3d(-z.y, z.x, 0);
    x = x / x.Length();
    y = z * x;
  }
  std::vector<QkVector2d> polygon;
  for (uint32_t i = 0; i < curves.GetSize(); ++i) {
    const QkCurve* c = curves[i];
    if (!c) return QKG_FAIL(1007, "a null curve");
    const QkExtent1d interval = c->GetNaturalInterval();
    QkTA<double> knots;
    // Each curve is sampled span by span between its interior knots, so every knot is itself a
    // sample.
    std::vector<double> ts{interval.GetMin()};
    if (c->GetKnots(knots, nullptr) == 1000)
      for (uint32_t k = 0; k < knots.GetSize(); ++k)
        if (knots[k] > interval.GetMin() && knots[k] < interval.GetMax()) ts.push_back(knots[k]);
    ts.push_back(interval.GetMax());
    std::vector<double> samples;
    // A curve without interior knots gets 64 samples, otherwise 16 per span; 3 spans give 48
    // samples plus the end point.
    const uint32_t per = ts.size() == 2 ? 64 : 16;
    for (size_t k = 0; k + 1 < ts.size(); ++k)
      for (uint32_t j = 0; j < per; ++j) samples.push_back(ts[k] + (ts[k + 1] - ts[k]) * j / per);
    samples.push_back(interval.GetMax());
    // Flag 2 walks the curve backwards to follow the loop; where adjacent curves meet the end
    // point appears twice, which adds no area.
    if (flags[i] == 2) std::reverse(samples.begin(), samples.end());
    for (double t : samples) {
      QkVector3d p;
      if (c->EvaluatePoint(t, p) != 1000) return QKG_FAIL(1001, "a curve does not evaluate");
      polygon.push_back(QkVector2d(p.Dot(x), p.Dot(y)));
    }
  }
  QkExtent2d box;
  for (const QkVector2d& p : polygon) box.AddPoint2d(p);
  if (extent) *extent = box;
  const double twice = qksearch::TwiceArea(polygon);
  if (polygon.size() < 3 || !(std::fabs(twice) > 1e-12 * box.GetSize().LengthSquared()))
    orientation = QK_OR_UNKNOWN;
  else
    orientation = twice > 0 ? QK_OR_SAME : QK_OR_OPPOSITE;
  return 1000;
}

int32_t QkFace::CreateOrientedTrimBoundary(const QkContext& context, int mode, int flag,
                                           QkTA<uint32_t>& counts,
                                           QkTA<QkBSplineCurve*>& curves) const {
  // This comes before every check and allocation, so an injected failure leaves nothing to undo.
  if (qkos_MarkCall("QkFace::CreateOrientedTrimBoundary"))
    return QKG_FAIL(1001, "failure injected for a test");
  if (mode != 1 || flag != 1)
    return QKG_FAIL(1001, "trim boundaries other than (1, 1) not supported by the kernel "
                          "stand-in");
  if (!m_surface || !m_faceuse) return QKG_FAIL(1001, "a face without a surface or uses");
  // plane stays null for any other surface, and then an edge use without a UV curve fails the
  // whole call.
  const QkPlane* plane = m_surface->IsKindOf(15011) ? static_cast<const QkPlane*>(m_surface)
                                                    : nullptr;
  std::vector<uint32_t> localCounts;
  std::vector<QkBSplineCurve*> local;
  // drop deletes the copies made so far, which nothing else owns until they are appended to
  // curves.
  auto drop = [&]() {
    for (QkBSplineCurve* c : local) delete c;
  };
  const QkTopology* l = m_faceuse->GetList();
  for (uint32_t i = 0; i < m_faceuse->GetSize() && l; ++i, l = l->GetNext()) {
    const QkLoopuse* lu = static_cast<const QkLoopuse*>(l);
    if (lu->IsVertexLoopuse()) continue;
    const std::vector<QkEdgeuse*> chain = E::Chain(lu);
    // A loop is output only if one of its edges is not met twice by this face or is a seam on its
    // surface; other loops are skipped.
    bool needed = false;
    for (QkEdgeuse* e : chain) {
      const QkEdge* edge = e->GetEdge();
      if (edge && (edge->GetNumberFaceOccurances(this) != 2 || edge->IsSeam(m_surface, 0)))
        needed = true;
    }
    if (!needed) continue;
    uint32_t count = 0;
    for (QkEdgeuse* e : chain) {
      const QkEdge* edge = e->GetEdge();
      if (!edge) continue;
      QkBSplineCurve* copy = nullptr;
      int32_t rc = 1000;
      if (const QkBSplineCurve* uv = e->GetUVTrimCurve()) {
        QkCurve* c = nullptr;
        rc = uv->Copy(context, c);
        copy = static_cast<QkBSplineCurve*>(c);
      } else if (plane && edge->GetCurve()) {
        rc = E::PlanarUVCurve(context, *plane, *edge->GetCurve(), edge->GetInterval(), copy);
      } else {
        rc = QKG_FAIL(1001, "an edge use without a UV curve on a surface other than a plane");
      }
      // Uses opposite to their edge have their copy reversed over its own interval.
      if (rc == 1000 && e->GetOrientation() == QK_OR_OPPOSITE) {
        QkExtent1d result;
        rc = copy->ReverseParameterization(copy->GetNaturalInterval(), result);
      }
      // The current copy, which may be null, and all earlier copies are deleted, so a failure
      // leaves nothing behind.
      if (rc != 1000) {
        delete copy;
        drop();
        return rc;
      }
      local.push_back(copy);
      ++count;
    }
    localCounts.push_back(count);
  }
  // The lists are appended only after every loop has succeeded; if they did not grow by the full
  // counts they are cut back to their old sizes and the copies freed, so the caller's lists are
  // left as they were.
  const uint32_t countsBefore = counts.GetSize(), curvesBefore = curves.GetSize();
  for (uint32_t c : localCounts) counts.Add(c);
  for (QkBSplineCurve* c : local) curves.Add(c);
  if (counts.GetSize() != countsBefore + localCounts.size() ||
      curves.GetSize() != curvesBefore + local.size()) {
    counts.SetSize(countsBefore);
    curves.SetSize(curvesBefore);
    drop();
    return QKG_FAIL(1002, "the lists cannot grow");
  }
  return 1000;
}
