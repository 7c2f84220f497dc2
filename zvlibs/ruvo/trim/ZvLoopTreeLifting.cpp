// The loop tree's lift of an outer loop and its holes onto a surface above the XY plane.
#include "ZvLoopTree.h"
#include "ZvRuvoTrimTrace.h"
#include "ZvRuvoTrimmingTools.h"
#include "ZvXYLoopSupport.h"
#include "qk/QkCurve.h"
#include "qk/QkExtent1d.h"
#include "qk/QkSurface.h"

// The outer loop is lifted first, then each direct child as a hole; grandchildren are not lifted
// here. A root appends nothing for itself but still lifts its children. Each lifted loop adds one
// entry to `counts`, and the lift stops at the first loop that fails.
ZvResultCode ZvLoopTree::XYProjectLoopsToSurface(const QkBSplineSurface* surface,
                                                 bool takeFarthest, QkTA<QkCurve*>& curves,
                                                 QkTA<uint32_t>& counts) {
  ZV_RTR_CHECK(XYProjectToSurface(surface, takeFarthest, true, curves, counts));
  for (uint32_t i = 0; i < m_children.size(); ++i)
    ZV_RTR_CHECK(m_children[i]->XYProjectToSurface(surface, takeFarthest, false, curves, counts));
  return ZV_OK;
}

ZvResultCode ZvLoopTree::XYProjectToSurface(const QkBSplineSurface* surface, bool takeFarthest,
                                            bool isOuter, QkTA<QkCurve*>& curves,
                                            QkTA<uint32_t>& counts) {
  if (m_isRoot) return ZV_OK;
  ZV_RTR_REQUIRE(surface != nullptr && m_curves.GetSize() > 0);
  const uint32_t n = m_curves.GetSize();
  QkTA<QkOrTy> noFlags;
  QkOrTy orientation = QK_OR_SAME;
  ZV_RTR_CHECK(ZvRuvoTrimmingTools::ComputeLoopOrientation(m_curves, noFlags, 0, n, orientation));

  // The sense is read about the surface's normal where the loop starts.
  QkVector3d start, end;
  ZV_RTR_CHECK(m_curves[0]->GetEnds(start, end));
  QkVector2d uv;
  ZV_RTR_CHECK(ZvXYLoopSupport::LiftXYPointToSurface(
      surface, QkVector3d(start.x, start.y, 0.0), m_tolerance, takeFarthest, uv));
  QkVector3d normal;
  ZV_RTR_CHECK(surface->EvaluateNormal(uv, 1, 1, normal));
  // A normal that does not point up (z zero, negative or NaN) reverses the sense seen from the
  // surface's side.
  if (!(normal.z > 0.0)) orientation = orientation == QK_OR_SAME ? QK_OR_OPPOSITE : QK_OR_SAME;
  const QkOrTy wanted = isOuter ? QK_OR_SAME : QK_OR_OPPOSITE;
  // The loop is reversed in place and the node keeps it that way. For n = 4, slots 0 and 3 are
  // swapped, then 1 and 2; each curve's parameter is then reversed as well.
  if (orientation != wanted) {
    for (uint32_t a = 0, b = n; a + 1 < b; ++a, --b)
      ZvRuvoTrimmingTools::Swap(m_curves[a], m_curves[b - 1]);
    for (uint32_t i = 0; i < n; ++i) {
      QkExtent1d reversed;
      ZV_RTR_CHECK(m_curves[i]->ReverseParameterization(m_curves[i]->GetNaturalInterval(),
                                                        reversed));
    }
  }

  // One curve may lift to several pieces, so each loop's count is its total number of pieces. A
  // failure leaves pieces in `curves` with no count entry for them.
  uint32_t count = 0;
  for (uint32_t i = 0; i < n; ++i) {
    ZvStdVector<QkBSplineCurve*> lifted;
    const ZvResultCode rc = ZvXYLoopSupport::LiftXYCurveToSurface(
        *m_context, surface, m_curves[i], m_tolerance, takeFarthest, lifted, nullptr);
    // What was lifted is the caller's, also when the lift failed part-way.
    for (uint32_t k = 0; k < lifted.size(); ++k) {
      const uint32_t before = curves.GetSize();
      curves.Add(lifted[k]);
      if (curves.GetSize() != before + 1) {
        // The pieces not yet appended are deleted; those already in `curves` are the caller's.
        for (uint32_t j = k; j < lifted.size(); ++j) delete lifted[j];
        ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
      }
    }
    count += lifted.size();
    if (rc != ZV_OK) ZV_RTR_FAIL_WITH(rc);
  }
  counts.Add(count);
  return ZV_OK;
}
