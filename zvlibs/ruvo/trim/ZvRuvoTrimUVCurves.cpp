// The UV trim curves of kernel faces: their removal, presence tests, the degenerate test of a
// UV curve, and the cut of a B-spline surface down to a parameter box.
#include "ZvCoordinateSystem.h"
#include "ZvGexaBoxKnotWeight.h"
#include "ZvGexaErrorStatus.h"
#include "ZvGexaStack.h"
#include "ZvRuvoTrimTrace.h"
#include "ZvRuvoTrimmingTools.h"
#include "qk/QkBrep.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkSurface.h"
#include "qk/Varnex_Gexa_Fenn.h"

// Walks every use of every edge of the face, so the uses that belong to neighbouring faces lose
// their UV curves too. A face whose edges cannot be listed is left untouched, and an edge whose
// uses cannot be listed is skipped while the others are still cleared.
void ZvRuvoTrimmingTools::ClearUVTrimCurves(QkFace* face) {
  if (!face) return;
  QkTA<QkEdge*> edges;
  if (face->GetEdges(edges) != ZV_OK) return;
  for (uint32_t i = 0; i < edges.GetSize(); ++i) {
    QkTA<QkEdgeuse*> uses;
    if (edges[i]->GetEdgeuses(uses) != ZV_OK) continue;
    for (uint32_t k = 0; k < uses.GetSize(); ++k) uses[k]->SetUVTrimCurve(nullptr, 0.0);
  }
}

// Stops quietly when the face list cannot be read. An edge shared by two faces is reached from
// both of them, so its uses are cleared twice.
void ZvRuvoTrimmingTools::ClearUVTrimCurves(QkBrep* brep) {
  if (!brep) return;
  QkTA<QkFace*> faces;
  if (brep->GetFaces(faces) != ZV_OK) return;
  for (uint32_t i = 0; i < faces.GetSize(); ++i) ClearUVTrimCurves(faces[i]);
}

// A null loop, or one without uses, counts as having its curves and gives 1. Only the first loop
// use is examined.
int ZvRuvoTrimmingTools::AreUVCurvesPresent(const QkLoop* loop) {
  if (!loop) return 1;
  QkTA<QkLoopuse*> loopuses;
  loop->GetLoopuses(loopuses);
  if (loopuses.GetSize() == 0) return 1;
  QkTA<QkEdgeuse*> uses;
  loopuses[0]->GetEdgeuses(uses);
  // The use of a vertex loop stands for its vertex: it has no edge and carries no curve.
  for (uint32_t i = 0; i < uses.GetSize(); ++i)
    if (uses[i]->GetEdge() && !uses[i]->GetUVTrimCurve()) return 0;
  return 1;
}

int ZvRuvoTrimmingTools::AreUVCurvesPresent(const QkFace* face) {
  if (!face) return 1;
  QkTA<QkLoop*> loops;
  face->GetLoops(loops);
  for (uint32_t i = 0; i < loops.GetSize(); ++i)
    if (!AreUVCurvesPresent(loops[i])) return 0;
  return 1;
}

int ZvRuvoTrimmingTools::AreUVCurvesPresent(const QkBrep* brep) {
  if (!brep) return 1;
  QkTA<QkFace*> faces;
  brep->GetFaces(faces);
  for (uint32_t i = 0; i < faces.GetSize(); ++i)
    if (!AreUVCurvesPresent(faces[i])) return 0;
  return 1;
}

// Two passes: a coarse 3-sample length decides quickly, and the 7-sample length is measured only
// when that is inconclusive. Example: tolerance 0.01 and l3 = 0.05 is not above 0.1, so l7 is
// measured; l7 = 0.008 gives degenerate 1. `degenerate` is written only when the measuring
// succeeds.
ZvResultCode ZvRuvoTrimmingTools::IsCurveOnSurfaceDegenerate(const QkBSplineCurve* uvCurve,
                                                             const QkSurface* surface,
                                                             double tolerance, int& degenerate) {
  double l3 = 0.0;
  ZV_RTR_CHECK(ApproximateLengthThroughSurface(uvCurve, surface, 3, l3));
  // A polyline through points of the curve is never longer than the curve's image, so a coarse
  // length above 10 times the tolerance already proves that the image is long.
  if (l3 > 10.0 * tolerance) {
    degenerate = 0;
    return ZV_OK;
  }
  double l7 = 0.0;
  ZV_RTR_CHECK(ApproximateLengthThroughSurface(uvCurve, surface, 7, l7));
  degenerate = l7 <= tolerance ? 1 : 0;
  return ZV_OK;
}

namespace {

// A NURBS-library status as a result code: 1000 for none.
ZvResultCode GexaStatus(short status) {
  return status == 0 ? ZvResultCode(ZV_OK) : ConvertGexaErrorToQkStatus();
}

}  // namespace

// All the work is done on a library copy of the surface's NURBS record, so the input surface is
// never changed. The same stack object is handed to each library call.
ZvResultCode ZvTrimWithDomain(const QkContext& context, const QkBSplineSurface* spline,
                              QkExtent2d& domain, QkBSplineSurface*& trimmed) {
  ZV_RTR_REQUIRE(spline != nullptr);
  const surface* record = spline->GetGwNurbPointer();
  ZV_RTR_REQUIRE(record != nullptr);
  ZvGexaStack stack;
  surface* copy = nullptr;
  ZV_RTR_CHECK(MakeRawSurface(stack(), copy));
  ZV_RTR_CHECK(GexaStatus(U_surcop(record, copy, stack())));
  double umin = domain.GetMin().x, umax = domain.GetMax().x;
  double vmin = domain.GetMin().y, vmax = domain.GetMax().y;
  // Snapping comes before the inversion test, so a box that is valid as given can still be refused
  // once it is snapped.
  ZvAdjustParametersIfNearKnot(copy, umin, umax, vmin, vmax);
  // An inverted box is refused before anything is cut.
  if (umin > umax || vmin > vmax) ZV_RTR_FAIL_WITH(ZV_INVALID_INPUT);
  ZV_RTR_CHECK(GexaStatus(N_igsscp(copy, umin, umax, vmin, vmax, stack())));
  // The caller's box is written back only after the cut succeeds, so every earlier failure leaves
  // it as it was.
  domain = QkExtent2d(QkVector2d(umin, vmin), QkVector2d(umax, vmax));
  // A new surface without a NURBS pointer counts as a failed allocation. The half-made object is
  // deleted so that the caller is never handed it.
  QkBSplineSurface* made = new (context) QkBSplineSurface(static_cast<const void*>(copy));
  if (!made) ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
  if (!made->GetGwNurbPointer()) {
    delete made;
    ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  trimmed = made;
  return ZV_OK;
}
