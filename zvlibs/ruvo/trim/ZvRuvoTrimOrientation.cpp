// Loop orientation and containment: the sense of each loop of a face, the flips that make a
// face's first loop outer and the others inner, the orientation of UV loop lists, the UV
// extents of loops and which loop holds which.
#include "ZvRuvoTrimInternal.h"
#include "ZvRuvoTrimTrace.h"
#include "ZvRuvoTrimmingTools.h"
#include "qk/QkBrep.h"
#include "qk/QkCompositeCurve.h"
#include "qk/QkCurve.h"
#include "qk/QkExtent3d.h"
#include "qk/QkSurface.h"

namespace {

// The axis along which the (u, v) boundary loops are projected when their sense is read.
const QkVector3d kUp(0.0, 0.0, 1.0);

// Swaps SAME and OPPOSITE and passes any other value through unchanged, so a sense that could not
// be read stays unread when a face is flipped.
QkOrTy Other(QkOrTy o) {
  if (o == QK_OR_SAME) return QK_OR_OPPOSITE;
  if (o == QK_OR_OPPOSITE) return QK_OR_SAME;
  return o;
}

// Whether the loop use's senses must be measured: a loop with an edge the face does not use
// exactly twice, or a seam.
bool NeedsComputing(const QkFace* face, const QkLoopuse* loopuse) {
  // Stops at the first edge use that has no edge, is not used exactly twice by the face, or is a
  // seam. A loop use with no edge uses gives false.
  QkTA<QkEdgeuse*> uses;
  loopuse->GetEdgeuses(uses);
  for (uint32_t i = 0; i < uses.GetSize(); ++i) {
    const QkEdge* edge = uses[i]->GetEdge();
    if (!edge) return true;
    if (edge->GetNumberFaceOccurances(face) != 2 || edge->IsSeam(face->GetSurface(), 0))
      return true;
  }
  return false;
}

}  // namespace

namespace zvtrim {

// Reports the flip warning under the trim source name, tagged with the caller's source line
// (callers pass __LINE__).
void ReportFlip(uint32_t line) {
  qkos_ErrorMessage(ZV_RTR_FLIPPED_ORIENTATION, ZV_RUVO_TRIM, line,
                    ZvLookupErrorMessage(ZV_RTR_FLIPPED_ORIENTATION));
}

// Takes the loop's first two uses out of their face uses and puts each back at the front, so the
// loop comes first in both. Fewer than two uses, or a use without a face use, fails with the
// not-in-face code.
ZvResultCode MakeLoopFirst(QkLoop* loop) {
  ZV_RTR_REQUIRE(loop != nullptr);
  QkTA<QkLoopuse*> uses;
  ZV_RTR_CHECK(loop->GetLoopuses(uses));
  if (uses.GetSize() < 2) ZV_RTR_FAIL_WITH(ZV_RTR_NOT_IN_FACE);
  QkFaceuse* first = uses[0]->GetFaceuse();
  QkFaceuse* second = uses[1]->GetFaceuse();
  if (!first || !second) ZV_RTR_FAIL_WITH(ZV_RTR_NOT_IN_FACE);
  ZV_RTR_CHECK(first->Remove(uses[0]));
  ZV_RTR_CHECK(second->Remove(uses[1]));
  ZV_RTR_CHECK(first->PreInsert(uses[0]));
  ZV_RTR_CHECK(second->PreInsert(uses[1]));
  return ZV_OK;
}

}  // namespace zvtrim

// Gives one entry per face loop, in the face's loop order. Vertex loops and loops that need no
// measuring are recorded as OPPOSITE without drawing curves from the boundary. Each measured loop
// takes the next count and that many curves from the oriented boundary. The deleter frees the
// boundary on every return.
ZvResultCode ZvRuvoTrimmingTools::ComputeLoopOrientations(const QkFace* face,
                                                          QkTA<QkOrTy>& orientations) {
  ZV_RTR_REQUIRE(face != nullptr && face->GetContext() != nullptr);
  QkTA<uint32_t> counts;
  QkTA<QkBSplineCurve*> boundary;
  zvtrim::CurveListDeleter<QkBSplineCurve> owned(boundary);
  ZV_RTR_CHECK(face->CreateOrientedTrimBoundary(*face->GetContext(), 1, 1, counts, boundary));
  uint32_t offset = 0, k = 0;
  QkTA<QkLoop*> loops;
  ZV_RTR_CHECK(face->GetLoops(loops));
  for (uint32_t i = 0; i < loops.GetSize(); ++i) {
    QkTA<QkLoopuse*> loopuses;
    ZV_RTR_CHECK(loops[i]->GetLoopuses(loopuses));
    ZV_RTR_REQUIRE(loopuses.GetSize() > 0);
    if (loopuses[0]->IsVertexLoopuse() || !NeedsComputing(face, loopuses[0])) {
      orientations.Add(QK_OR_OPPOSITE);
      continue;
    }
    // With counts {4, 3} and seven boundary curves, the second measured loop reads curves 4 to 6.
    // A third measured loop finds no count and fails.
    const uint32_t c = k < counts.GetSize() ? counts[k] : 0;
    if (c == 0 || offset + c > boundary.GetSize()) ZV_RTR_FAIL_WITH(ZV_FAIL);
    QkTA<QkCurve*> curves;
    QkTA<int> flags;
    for (uint32_t j = 0; j < c; ++j) {
      curves.Add(boundary[offset + j]);
      // Each boundary curve is read forwards (flag 1).
      flags.Add(1);
    }
    QkOrTy orientation = QK_OR_UNKNOWN;
    ZV_RTR_CHECK(QkCompositeCurve::ComputeProjectedLoopOrientation(curves, flags, kUp,
                                                                   orientation, nullptr));
    // The boundary runs in (u, v), and its turn there is the loop's sense only for a face used
    // along its surface's normal. A face used against it (sense 2) turns the other way about
    // its own normal, so the sense read in (u, v) is reversed for it here: taken as it stands,
    // every loop of such a face would be judged the wrong way round, its face flipped and its
    // holes turned into outer loops.
    if (face->GetSense() == QK_OR_OPPOSITE) orientation = Other(orientation);
    orientations.Add(orientation);
    offset += c;
    ++k;
  }
  return ZV_OK;
}

// Reads the sense of curves [start, end). A flag index past the end of the flag array counts as 1.
ZvResultCode ZvRuvoTrimmingTools::ComputeLoopOrientation(const QkTA<QkBSplineCurve*>& curves,
                                                         const QkTA<QkOrTy>& flags,
                                                         uint32_t start, uint32_t end,
                                                         QkOrTy& orientation) {
  ZV_RTR_REQUIRE(start <= end && end <= curves.GetSize());
  QkTA<QkCurve*> local;
  QkTA<int> localFlags;
  for (uint32_t j = start; j < end; ++j) {
    local.Add(curves[j]);
    localFlags.Add(j < flags.GetSize() ? static_cast<int>(flags[j]) : 1);
  }
  ZV_RTR_CHECK(QkCompositeCurve::ComputeProjectedLoopOrientation(local, localFlags, kUp,
                                                                 orientation, nullptr));
  return ZV_OK;
}

// The first loop must read SAME and every other loop OPPOSITE. A wrong first loop flips the whole
// face, and every recorded sense is swapped so that later loops are judged against the flipped
// face. A wrong later loop flips only that loop. The first loop must therefore be handled first.
ZvResultCode ZvRuvoTrimmingTools::FixTrimLoopOrientation(QkFace* face, uint32_t index,
                                                         QkLoop* loop, int isFirst,
                                                         QkTA<QkOrTy>& orientations,
                                                         int& flipped) {
  flipped = 0;
  ZV_RTR_REQUIRE(face != nullptr && loop != nullptr && index < orientations.GetSize());
  const QkOrTy expected = isFirst ? QK_OR_SAME : QK_OR_OPPOSITE;
  if (orientations[index] == expected) return ZV_OK;
  zvtrim::ReportFlip(__LINE__);
  if (isFirst) {
    ZV_RTR_CHECK(face->FlipFaceOrientation());
    for (uint32_t i = 0; i < orientations.GetSize(); ++i) orientations[i] = Other(orientations[i]);
  } else {
    ZV_RTR_CHECK(loop->FlipLoopOrientation());
  }
  flipped = 1;
  return ZV_OK;
}

// Worked example: senses {OPPOSITE, OPPOSITE, SAME}. Loop 0 flips the face, giving {SAME, SAME,
// OPPOSITE}. Loop 1 is then flipped and loop 2 is left as it is, so count is 2.
ZvResultCode ZvRuvoTrimmingTools::FixTrimLoopOrientation(QkFace* face, uint32_t& count) {
  count = 0;
  ZV_RTR_REQUIRE(face != nullptr);
  QkTA<QkOrTy> orientations;
  ZV_RTR_CHECK(ComputeLoopOrientations(face, orientations));
  QkTA<QkLoop*> loops;
  ZV_RTR_CHECK(face->GetLoops(loops));
  // ComputeLoopOrientations adds one entry for each loop it walks.
  ZV_RTR_REQUIRE(orientations.GetSize() == loops.GetSize());
  for (uint32_t i = 0; i < loops.GetSize(); ++i) {
    int flipped = 0;
    ZV_RTR_CHECK(FixTrimLoopOrientation(face, i, loops[i], i == 0, orientations, flipped));
    count += static_cast<uint32_t>(flipped);
  }
  return ZV_OK;
}

// The counts cut the curves into consecutive loops; counts {3, 2} give curves 0 to 2 and 3 to 4. A
// first loop reading OPPOSITE, or a later loop reading SAME, is reversed: its curve order and
// flags are reversed, and each flag is swapped so the same geometry runs backwards.
ZvResultCode ZvRuvoTrimmingTools::OrientUVLoops(const QkTA<uint32_t>& counts,
                                                QkTA<QkBSplineCurve*>& curves,
                                                QkTA<QkOrTy>& flags) {
  uint32_t s = 0;
  for (uint32_t i = 0; i < counts.GetSize(); ++i) {
    const uint32_t e = s + counts[i];
    // Checking e >= s catches an unsigned wrap of s plus the count.
    ZV_RTR_REQUIRE(e >= s && e <= curves.GetSize() && e <= flags.GetSize());
    QkOrTy orientation = QK_OR_UNKNOWN;
    ZV_RTR_CHECK(ComputeLoopOrientation(curves, flags, s, e, orientation));
    const bool reverse =
        (i == 0 && orientation == QK_OR_OPPOSITE) || (i > 0 && orientation == QK_OR_SAME);
    if (reverse) {
      ReverseArray(curves, s, e);
      ReverseArray(flags, s, e);
      for (uint32_t j = s; j < e; ++j)
        flags[j] = flags[j] == QK_OR_SAME ? QK_OR_OPPOSITE : QK_OR_SAME;
    }
    s = e;
  }
  return ZV_OK;
}

// Tessellates each edge's UV curve for this face, at a step of about a hundredth of its length,
// and grows the box over the points. The first point starts the box, so a loop that yields no
// point leaves the extent as the caller passed it.
ZvResultCode ZvRuvoTrimmingTools::GetLoopUVExtent(const QkFace* face, const QkLoop* loop,
                                                  QkExtent2d& extent) {
  ZV_RTR_REQUIRE(face != nullptr && loop != nullptr);
  if (!AreUVCurvesPresent(loop)) return ZV_RTR_ASSERT2(false);
  QkTA<QkEdge*> edges;
  ZV_RTR_CHECK(loop->GetEdges(edges));
  bool first = true;
  for (uint32_t i = 0; i < edges.GetSize(); ++i) {
    const QkEdgeuse* use = edges[i]->GetEdgeuseOfFace(face);
    const QkBSplineCurve* uv = use ? use->GetUVTrimCurve() : nullptr;
    ZV_RTR_REQUIRE(uv != nullptr);
    const QkExtent1d interval = uv->GetNaturalInterval();
    const double length = uv->ApproximateLength(interval, 5);
    QkTA<QkVector3d> points;
    points.SetDataSize(32);
    ZV_RTR_CHECK(uv->Tessellate(interval, length / 100.0, 20.0, 0, nullptr, points));
    for (uint32_t k = 0; k < points.GetSize(); ++k) {
      const QkVector2d p(points[k].x, points[k].y);
      if (first) {
        extent = QkExtent2d(p);
        first = false;
      } else {
        extent.AddPoint2d(p);
      }
    }
  }
  return ZV_OK;
}

// Unions the bounding boxes of the UV curves, flattened to (u, v). Edge uses without a UV curve
// are skipped. The extent starts empty and counts as empty while its minimum x exceeds its maximum
// x.
ZvResultCode ZvRuvoTrimmingTools::GetLoopuseUVExtent(const QkLoopuse* loopuse,
                                                     QkExtent2d& extent) {
  ZV_RTR_REQUIRE(loopuse != nullptr);
  extent = QkExtent2d();
  QkTA<QkEdgeuse*> uses;
  ZV_RTR_CHECK(loopuse->GetEdgeuses(uses));
  for (uint32_t i = 0; i < uses.GetSize(); ++i) {
    const QkBSplineCurve* uv = uses[i]->GetUVTrimCurve();
    if (!uv) continue;
    QkExtent3d box;
    ZV_RTR_CHECK(uv->CalculateBoundingBox(uv->GetNaturalInterval(), box, nullptr));
    const QkExtent2d flat(box);
    if (extent.GetMin().x > extent.GetMax().x)
      extent = flat;
    else
      extent.Union(flat, extent);
  }
  return ZV_OK;
}

// Compares only boxes. The result is 1 when the second lies in the first, 2 when the first lies in
// the second, and 0 otherwise. The check for 1 comes first.
ZvResultCode ZvRuvoTrimmingTools::LoopuseContainment(const QkLoopuse* first,
                                                     const QkLoopuse* second,
                                                     uint32_t& containment) {
  QkExtent2d a, b;
  ZV_RTR_CHECK(GetLoopuseUVExtent(first, a));
  ZV_RTR_CHECK(GetLoopuseUVExtent(second, b));
  if (b.IsContainedBy(a))
    containment = 1;
  else if (a.IsContainedBy(b))
    containment = 2;
  else
    containment = 0;
  return ZV_OK;
}

// When the first upward loop's box holds the second's, nothing changes. Otherwise the first loop
// found whose box holds the first loop's box becomes the outer loop: its uses are set to SAME, the
// old outer loop's uses to OPPOSITE, and it is moved to the front. The search then stops and
// changed is set.
ZvResultCode ZvRuvoTrimmingTools::CheckOuterLoopContainsOthers(QkFace* face, int& changed) {
  changed = 0;
  ZV_RTR_REQUIRE(face != nullptr);
  QkTA<QkLoopuse*> uses;
  ZV_RTR_CHECK(face->GetUpwardLoopuses(uses));
  if (uses.GetSize() < 2) return ZV_OK;
  uint32_t containment = 0;
  ZV_RTR_CHECK(LoopuseContainment(uses[0], uses[1], containment));
  if (containment == 1) return ZV_OK;
  for (uint32_t i = 1; i < uses.GetSize(); ++i) {
    ZV_RTR_CHECK(LoopuseContainment(uses[0], uses[i], containment));
    if (containment != 2) continue;
    QkTA<QkLoopuse*> inner, outer;
    ZV_RTR_CHECK(uses[i]->GetLoop()->GetLoopuses(inner));
    ZV_RTR_CHECK(uses[0]->GetLoop()->GetLoopuses(outer));
    for (uint32_t k = 0; k < inner.GetSize(); ++k) inner[k]->SetOrientation(QK_OR_SAME);
    for (uint32_t k = 0; k < outer.GetSize(); ++k) outer[k]->SetOrientation(QK_OR_OPPOSITE);
    ZV_RTR_CHECK(zvtrim::MakeLoopFirst(uses[i]->GetLoop()));
    changed = 1;
    return ZV_OK;
  }
  return ZV_OK;
}
