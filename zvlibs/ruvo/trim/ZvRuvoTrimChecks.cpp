// Small judgements about loops, UV curves and surfaces: joints that meet in model space, tiny
// closed edges, surface continuity, iso-parameter and seam curves, degenerate curves of UV loop
// lists, the ends of edge uses, and array tools.
#include "ZvMessageLogger.h"
#include "ZvRuvoAttributes.h"
#include "ZvRuvoDebugging.h"
#include "ZvRuvoTrimInternal.h"
#include "ZvRuvoTrimTrace.h"
#include "ZvRuvoTrimmingTools.h"
#include "ZvStdString.h"
#include "qk/QkBrep.h"
#include "qk/QkCurve.h"
#include "qk/QkSurface.h"

#include <cmath>

namespace zvtrim {

// Judges whether the straight UV segment from p to q stays near its ends on the surface, by
// comparing the 3D midpoint image with the end-to-end chord.
ZvResultCode IsUVSegmentLocal(const QkSurface* surface, const QkVector2d& p, const QkVector2d& q,
                              double tolerance, bool& result) {
  QkVector3d P, Q, M;
  ZV_RTR_CHECK(surface->EvaluatePoint(p, P));
  ZV_RTR_CHECK(surface->EvaluatePoint(q, Q));
  ZV_RTR_CHECK(surface->EvaluatePoint(QkVector2d((p.x + q.x) / 2.0, (p.y + q.y) / 2.0), M));
  double c = (Q - P).Length();
  // A chord under 1e-6 is replaced by the tolerance (itself at least 1e-6), so coincident ends do
  // not make every midpoint look far away.
  if (c < 1e-6) c = tolerance < 1e-6 ? 1e-6 : tolerance;
  // Local when the midpoint image lies within ten chords of P. Example: ends 1 apart with the
  // midpoint image 15 away means the segment crosses the surface, so it is not local.
  result = (M - P).Length() < 10.0 * c;
  return ZV_OK;
}

// UV ends of the use in loop direction, taken from the x and y of the trim curve's ends.
ZvResultCode UseUVEnds(const QkEdgeuse* use, QkVector2d& start, QkVector2d& end) {
  ZV_RTR_REQUIRE(use != nullptr);
  const QkBSplineCurve* uv = use->GetUVTrimCurve();
  ZV_RTR_REQUIRE(uv != nullptr);
  QkVector3d a, b;
  ZV_RTR_CHECK(uv->GetEnds(a, b));
  start = QkVector2d(a.x, a.y);
  end = QkVector2d(b.x, b.y);
  if (use->GetOrientation() == QK_OR_OPPOSITE) ZvRuvoTrimmingTools::Swap(start, end);
  return ZV_OK;
}

}  // namespace zvtrim

namespace {

using zvtrim::IsUVSegmentLocal;

// The UV point where the use starts (start = true) or ends in loop direction.
ZvResultCode UseEnd(const QkEdgeuse* use, bool start, QkVector2d& point) {
  const QkBSplineCurve* uv = use->GetUVTrimCurve();
  ZV_RTR_REQUIRE(uv != nullptr);
  QkVector3d a, b;
  ZV_RTR_CHECK(uv->GetEnds(a, b));
  const bool against = use->GetOrientation() == QK_OR_OPPOSITE;
  // Returns a for the start of a same-direction use or the end of an opposite one, and b
  // otherwise.
  const QkVector3d& p = (start != against) ? a : b;
  point = QkVector2d(p.x, p.y);
  return ZV_OK;
}

// u is read from x and v from y, the layout UV points use inside 3D vectors.
double Coordinate(const QkVector3d& p, QkSurfParamType direction) {
  return direction == QK_U_PARAM ? p.x : p.y;
}

}  // namespace

namespace zvtrim {

// Returns the first vertex use whose face use belongs to the face. A null argument, a failed query
// or no match gives null.
QkVertexuse* FindVertexuseOfFace(const QkVertex* vertex, const QkFace* face) {
  if (!face || !vertex) return nullptr;
  QkTA<QkVertexuse*> uses;
  uses.SetDataSize(32);
  if (vertex->GetVertexuses(uses) != ZV_OK) return nullptr;
  // Vertex uses without a face use are passed over.
  for (uint32_t i = 0; i < uses.GetSize(); ++i) {
    const QkFaceuse* faceuse = uses[i]->GetFaceuse();
    if (faceuse && faceuse->GetFace() == face) return uses[i];
  }
  return nullptr;
}

ZvResultCode ReportFaceSurfaceType(const QkFace* face) {
  ZvAbstractMessageLogger* logger = GetDebuggingMessageLoggerInterface();
  // Without a debugging logger or a face, nothing is sent and the call succeeds.
  if (!logger || !face) return ZV_OK;
  // Finds attribute id on the object, returning it only when it exists and is a string attribute,
  // so other attribute types are never cast.
  const auto text = [](const QkAObject* object, uint32_t id) -> const ZvRuvoStringAttribute* {
    const QkAttribute* a = object ? object->FindAttribute(id) : nullptr;
    if (!a || a->GetType() != ZV_STRING_ATTRIBUTE_TYPE) return nullptr;
    return static_cast<const ZvRuvoStringAttribute*>(a);
  };
  ZvStdString kind;
  if (const ZvRuvoStringAttribute* a = text(face->GetSurface(), 9517)) {
    kind = "Surface's Gexa type is ";
    kind += a->GetValue();
  } else {
    kind = "Surface's Gexa type is not available";
  }
  // The string is checked once after concatenation, so a failed allocation reports out of memory
  // instead of sending a broken message.
  if (kind.IsOkay() != ZV_OK) ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_RTR_CHECK(logger->Send(ZvMessageSeverityClass(0), kind));
  // The name line is sent only when the face carries the string attribute; no placeholder is sent.
  if (const ZvRuvoStringAttribute* a = text(face, 9501)) {
    ZvStdString name("Face's name is ");
    name += a->GetValue();
    if (name.IsOkay() != ZV_OK) ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
    ZV_RTR_CHECK(logger->Send(ZvMessageSeverityClass(0), name));
  }
  return ZV_OK;
}

}  // namespace zvtrim

// Walks the joints of the first loop use, from each edge use's UV end to the next one's UV start,
// wrapping from the last use to the first. Problems are sent as error messages and the walk goes
// on, so only failed kernel calls end the check with an error.
ZvResultCode ZvRuvoTrimmingTools::CheckLoop(const QkSurface* surface, const QkLoop* loop,
                                            double tolerance, double gapTolerance) {
  ZV_RTR_REQUIRE(surface != nullptr && loop != nullptr);
  QkTA<QkLoopuse*> loopuses;
  ZV_RTR_CHECK(loop->GetLoopuses(loopuses));
  ZV_RTR_REQUIRE(loopuses.GetSize() > 0);
  // A vertex loop (an apex, say) has no joints to check.
  if (loopuses[0]->IsVertexLoopuse()) return ZV_OK;
  // Only the first loop use of the loop is examined.
  QkTA<QkEdgeuse*> uses;
  ZV_RTR_CHECK(loopuses[0]->GetEdgeuses(uses));
  const uint32_t n = uses.GetSize();
  for (uint32_t i = 0; i < n; ++i) {
    // At i = 0 the previous use is the last one, which closes the loop.
    const QkEdgeuse* previous = uses[i == 0 ? n - 1 : i - 1];
    QkVector2d end, start;
    ZV_RTR_CHECK(UseEnd(previous, false, end));
    ZV_RTR_CHECK(UseEnd(uses[i], true, start));
    // Joints whose UV points coincide within 1e-10 need no further test.
    if ((start - end).Length() <= 1e-10) continue;
    QkVector3d a, b;
    ZV_RTR_CHECK(surface->EvaluatePoint(end, a));
    ZV_RTR_CHECK(surface->EvaluatePoint(start, b));
    const double g = (a - b).Length();
    // A gap is reported only when it exceeds both limits. Example: tolerance 0.01 and gap
    // tolerance 0.02 give 0.04 and 0.03, so only gaps over 0.04 are reported.
    if (g > 2.0 * gapTolerance && g > 3.0 * tolerance) {
      qkos_ErrorMessage(ZV_FAIL, ZV_RUVO_TRIM, __LINE__,
                        "the UV curves of a loop leave a gap in space at a joint");
      // A joint already reported as a gap is not also tested for a jump.
      continue;
    }
    // A joint that closes in space can still cross the surface in UV, as when the two points sit
    // on opposite sides of a closed surface's domain.
    bool local = false;
    ZV_RTR_CHECK(IsUVSegmentLocal(surface, start, end, tolerance, local));
    if (!local)
      qkos_ErrorMessage(ZV_FAIL, ZV_RUVO_TRIM, __LINE__,
                        "the UV curves of a loop jump across the surface at a joint");
  }
  return ZV_OK;
}

// Fails with ZV_FAIL when the loop holds a closed edge, whose one vertex is both start and end,
// with a curve shorter than 0.001 (11 samples).
ZvResultCode ZvRuvoTrimmingTools::CheckLoopForMiniHourglass(const QkLoop* loop) {
  ZV_RTR_REQUIRE(loop != nullptr);
  QkTA<QkEdge*> edges;
  ZV_RTR_CHECK(loop->GetEdges(edges));
  // A loop with a single edge is left alone, even if that edge is closed and short.
  if (edges.GetSize() < 2) return ZV_OK;
  for (uint32_t i = 0; i < edges.GetSize(); ++i) {
    const QkEdge* edge = edges[i];
    const QkVertex* v = edge->GetVertex(0);
    // Open edges and edges without a curve are skipped.
    if (edge->GetOtherVertex(v) != v || !edge->GetCurve()) continue;
    if (edge->GetCurve()->ApproximateLength(edge->GetInterval(), 11) < 0.001)
      ZV_RTR_FAIL_WITH(ZV_FAIL);
  }
  return ZV_OK;
}

// Sets smooth to 0 when either direction is only C0, else 1. A gap in either direction fails with
// ZV_FAIL and leaves smooth unset.
ZvResultCode ZvRuvoTrimmingTools::SurfaceContinuityCheck(const QkSurface* surface, int& smooth) {
  ZV_RTR_REQUIRE(surface != nullptr);
  QkContinuityType u = QK_CONTINUITY_C2, v = QK_CONTINUITY_C2;
  QkTA<QkContinuityType> perKnot;
  ZV_RTR_CHECK(surface->CalculateContinuities(QK_U_PARAM, u, perKnot));
  // The per-knot list is emptied so the v pass does not append to the u results.
  perKnot.SetSize(0);
  ZV_RTR_CHECK(surface->CalculateContinuities(QK_V_PARAM, v, perKnot));
  if (u == QK_CONTINUITY_GAP || v == QK_CONTINUITY_GAP) ZV_RTR_FAIL_WITH(ZV_FAIL);
  smooth = (u == QK_CONTINUITY_C0 || v == QK_CONTINUITY_C0) ? 0 : 1;
  return ZV_OK;
}

// Reflects every control point's u (or v) about the middle of [a, b]: x becomes a + b - x, so a =
// 0, b = 1 maps 0.2 to 0.8 and swaps the ends of the range.
ZvResultCode ZvRuvoTrimmingTools::MirrorCurve(QkBSplineCurve* curve, QkSurfParamType direction,
                                              double a, double b) {
  ZV_RTR_REQUIRE(curve != nullptr);
  uint32_t degree = 0, count = 0;
  QkTA<QkVector3d> points;
  int32_t form = 0, knotType = 0;
  QkTA<uint32_t> multiplicities;
  QkTA<double> knots, weights;
  ZV_RTR_CHECK(curve->GetCanonical(degree, count, points, form, multiplicities, knots, knotType,
                                   weights));
  for (uint32_t i = 0; i < points.GetSize(); ++i) {
    QkVector3d p = points[i];
    if (direction == QK_U_PARAM)
      p.x = b - (p.x - a);
    else
      p.y = b - (p.y - a);
    // When the curve has weights, each mirrored point is divided by its weight before the data is
    // handed back with those weights.
    if (i < weights.GetSize()) p = p * (1.0 / weights[i]);
    points[i] = p;
  }
  ZV_RTR_CHECK(curve->SetCanonical(curve->GetDim(), degree, points, form, multiplicities, knots,
                                   knotType, weights.GetSize() ? &weights : nullptr, nullptr));
  // The curve is set back to 2D after SetCanonical, which was given the dimension it had.
  ZV_RTR_CHECK(curve->ConvertTo2D());
  return ZV_OK;
}

// A curve counts as iso-parametric only if every control point's u (or v) is within tolerance of
// value. NaN coordinates fail the negated test.
int ZvRuvoTrimmingTools::IsIsoCurve(const QkBSplineCurve* curve, QkSurfParamType direction,
                                    double value, double tolerance) {
  if (!curve) return 0;
  uint32_t degree = 0, count = 0;
  QkTA<QkVector3d> points;
  int32_t form = 0, knotType = 0;
  QkTA<uint32_t> multiplicities;
  QkTA<double> knots, weights;
  const ZvResultCode rc =
      curve->GetCanonical(degree, count, points, form, multiplicities, knots, knotType, weights);
  if (rc != ZV_OK) {
    // An unreadable curve is no iso-curve: its code must not be taken for a yes.
    ZV_RTR_REPORT(rc);
    return 0;
  }
  for (uint32_t i = 0; i < points.GetSize(); ++i) {
    const double c = direction == QK_U_PARAM ? points[i].x : points[i].y;
    if (!(std::fabs(c - value) <= tolerance)) return 0;
  }
  return 1;
}

// The tolerance is 1/1000 of the domain's size in each direction, and u is tried before v.
// Example: u from 0 to 10 gives 0.01, and ends at x 2.001 and 2.005 try value 2.003.
int ZvRuvoTrimmingTools::IsIsoCurve(const QkSurface* surface, const QkBSplineCurve* curve,
                                    QkSurfParamType& direction, double& value) {
  if (!surface || !curve) return 0;
  const QkExtent2d w = surface->GetNaturalUVDomain();
  QkVector3d start, end;
  if (curve->GetEnds(start, end) != ZV_OK) {
    ZV_RTR_REPORT(ZV_FAIL);
    return 0;
  }
  const QkVector2d size = w.GetSize();
  const QkSurfParamType directions[2] = {QK_U_PARAM, QK_V_PARAM};
  for (QkSurfParamType d : directions) {
    const double e = (d == QK_U_PARAM ? size.x : size.y) / 1000.0;
    const double s = Coordinate(start, d), t = Coordinate(end, d);
    if (std::fabs(s - t) < e) {
      direction = d;
      // direction and value are written before the control-point test, so they may hold a
      // candidate even when 0 is returned.
      value = (s + t) / 2.0;
      if (IsIsoCurve(curve, d, value, e)) return 1;
    }
  }
  return 0;
}

// 1 only for an iso-curve on a surface closed in that direction, whose value lies within 1/1000 of
// the domain extent from either end of the domain.
int ZvRuvoTrimmingTools::IsIsoCurveOnSeam(const QkSurface* surface, const QkBSplineCurve* curve,
                                          QkSurfParamType& direction, double& value) {
  if (!IsIsoCurve(surface, curve, direction, value)) return 0;
  const QkExtent2d w = surface->GetNaturalUVDomain();
  double lo = direction == QK_U_PARAM ? w.GetMin().x : w.GetMin().y;
  double hi = direction == QK_U_PARAM ? w.GetMax().x : w.GetMax().y;
  // A reversed domain is reported and then put in order, so the end test still works.
  if (hi < lo) {
    ZV_RTR_REPORT(ZV_FAIL);
    Swap(lo, hi);
  }
  if (!surface->IsClosed(w, direction, nullptr)) return 0;
  const double e = (hi - lo) / 1000.0;
  return (std::fabs(value - lo) < e || std::fabs(value - hi) < e) ? 1 : 0;
}

// counts splits curves and flags into consecutive loops. Each loop's curves that are not
// degenerate on the surface are appended to the new arrays, which are not cleared first.
ZvResultCode ZvRuvoTrimmingTools::CopyNonDegenerate(
    const QkTA<uint32_t>& counts, const QkTA<QkBSplineCurve*>& curves, const QkTA<QkOrTy>& flags,
    const QkSurface* surface, double tolerance, QkTA<uint32_t>& newCounts,
    QkTA<QkBSplineCurve*>& newCurves, QkTA<QkOrTy>& newFlags) {
  uint32_t s = 0;
  for (uint32_t i = 0; i < counts.GetSize(); ++i) {
    const uint32_t e = s + counts[i];
    // Checks that the running end did not wrap around and stays within both input arrays.
    ZV_RTR_REQUIRE(e >= s && e <= curves.GetSize() && e <= flags.GetSize());
    uint32_t kept = 0;
    for (uint32_t j = s; j < e; ++j) {
      int degenerate = 0;
      ZV_RTR_CHECK(IsCurveOnSurfaceDegenerate(curves[j], surface, tolerance, degenerate));
      if (degenerate) continue;
      // The curve pointer itself is appended, so the old and new arrays share the same curve
      // objects.
      newCurves.Add(curves[j]);
      newFlags.Add(flags[j]);
      ++kept;
    }
    // A loop whose every curve is degenerate fails the whole copy with ZV_FAIL, and earlier loops
    // stay appended.
    if (kept == 0) ZV_RTR_FAIL_WITH(ZV_FAIL);
    newCounts.Add(kept);
    s = e;
  }
  return ZV_OK;
}

// UV end points and curve parameters in loop direction: for an opposite use, both pairs are
// swapped together so each point keeps its parameter.
ZvResultCode ZvRuvoTrimmingTools::GetEdgeUVExtremes(const QkEdgeuse* edgeuse,
                                                    QkVector2d& startPoint,
                                                    double& startParameter, QkVector2d& endPoint,
                                                    double& endParameter) {
  ZV_RTR_REQUIRE(edgeuse != nullptr);
  const QkBSplineCurve* uv = edgeuse->GetUVTrimCurve();
  ZV_RTR_REQUIRE(uv != nullptr);
  QkVector3d a, b;
  double ta = 0.0, tb = 0.0;
  ZV_RTR_CHECK(uv->GetEnds(a, b, &ta, &tb));
  startPoint = QkVector2d(a.x, a.y);
  endPoint = QkVector2d(b.x, b.y);
  startParameter = ta;
  endParameter = tb;
  if (edgeuse->GetOrientation() == QK_OR_OPPOSITE) {
    Swap(startPoint, endPoint);
    Swap(startParameter, endParameter);
  }
  return ZV_OK;
}

// Same as the overload above, with the parameters dropped.
ZvResultCode ZvRuvoTrimmingTools::GetEdgeUVExtremes(const QkEdgeuse* edgeuse,
                                                    QkVector2d& startPoint,
                                                    QkVector2d& endPoint) {
  double s = 0.0, e = 0.0;
  ZV_RTR_CHECK(GetEdgeUVExtremes(edgeuse, startPoint, s, endPoint, e));
  return ZV_OK;
}

// Model-space ends in loop direction, from the edge's start vertex and its other vertex, swapped
// for an opposite use.
ZvResultCode ZvRuvoTrimmingTools::GetEdge3DExtremes(const QkEdgeuse* edgeuse, QkVector3d& start,
                                                    QkVector3d& end) {
  ZV_RTR_REQUIRE(edgeuse != nullptr);
  const QkEdge* edge = edgeuse->GetEdge();
  ZV_RTR_REQUIRE(edge != nullptr);
  const QkVertex* first = edge->GetStartVertex();
  const QkVertex* other = edge->GetOtherVertex(first);
  ZV_RTR_REQUIRE(first != nullptr && other != nullptr);
  start = first->GetPoint();
  end = other->GetPoint();
  if (edgeuse->GetOrientation() == QK_OR_OPPOSITE) Swap(start, end);
  return ZV_OK;
}

void ZvRuvoTrimmingTools::RotateArray(QkTA<QkEdgeuse*>& array, uint32_t n) {
  const uint32_t size = array.GetSize();
  // n must be below the size, so an empty array or a full turn asserts and leaves the array
  // unchanged.
  if (n >= size) {
    ZV_RTR_QK_ASSERT(false);
    return;
  }
  // A rotation by three reversals: if each call reverses [from, to), [a b c d e] with n = 2
  // becomes [c d e a b], so the element at n comes first.
  ReverseArray(array, 0, size);
  ReverseArray(array, 0, size - n);
  ReverseArray(array, size - n, size);
}
