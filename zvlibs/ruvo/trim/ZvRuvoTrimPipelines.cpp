// The trimming pipelines: a surface and its trim loops (UV curves or model-space curves) made
// into checked kernel faces, with the repairs of one model-space attempt.
#include "ZvRuvoTrimInternal.h"
#include "ZvRuvoTrimTrace.h"
#include "ZvRuvoTrimmingTools.h"
#include "qk/QkBrep.h"
#include "qk/QkCurve.h"
#include "qk/QkGrid.h"
#include "qk/QkSurface.h"

namespace {

// Deletes what a pipeline was given when it fails before the kernel's face builder takes it:
// the surface and every curve of the array (the array is emptied; the caller handed the
// curves over with it).
template <class T>
void DeleteGiven(QkSurface* surface, const QkTA<T*>& curves) {
  delete surface;
  QkTA<T*>& list = const_cast<QkTA<T*>&>(curves);
  for (uint32_t i = 0; i < list.GetSize(); ++i) delete list[i];
  list.SetSize(0);
}

// Deletes a working list of curves (not the caller's array).
void DeleteAll(QkTA<QkBSplineCurve*>& curves) {
  for (uint32_t i = 0; i < curves.GetSize(); ++i) delete curves[i];
  curves.SetSize(0);
}

bool IsIn(const QkTA<QkBSplineCurve*>& list, const QkBSplineCurve* curve) {
  for (uint32_t i = 0; i < list.GetSize(); ++i)
    if (list[i] == curve) return true;
  return false;
}

// The B-rep of the new-B-rep forms: made on the context with the tolerance and its infinite
// region; null (1002 reported) without memory.
QkBrep* NewBrep(const QkContext& context, double tolerance) {
  QkBrep* brep = new (context) QkBrep();
  if (brep && !brep->GetInfiniteRegion()) {
    delete brep;
    brep = nullptr;
  }
  if (!brep) {
    ZV_RTR_REPORT(ZV_OUT_OF_MEMORY);
    return nullptr;
  }
  brep->SetTolerance(tolerance);
  return brep;
}

}  // namespace

ZvResultCode ZvRuvoTrimmingTools::TrimSurfaceWithParameterSpaceCurves(
    const QkContext& context, QkRegion* region, double tolerance,
    const QkTA<uint32_t>& loopSizes, const QkTA<QkBSplineCurve*>& uvCurves,
    const QkTA<QkOrTy>& orientations, const QkTA<QkVector3d>& points, QkSurface* surface,
    const QkExtent2d& domain, QkOrTy faceOrientation, int ordered, int oriented,
    double gapTolerance) {
  (void)context;
  QkBrep* brep = region ? region->GetBrep() : nullptr;
  if (!brep) {
    DeleteGiven(surface, uvCurves);
    ZV_RTR_FAIL_WITH(ZV_RTR_NOT_IN_FACE);
  }
  if (!(tolerance > 0.0)) {
    DeleteGiven(surface, uvCurves);
    ZV_RTR_FAIL_WITH(ZV_INVALID_INPUT);
  }
  ZV_RTR_QK_ASSERT(ordered || oriented);

  // The working copy: from here on the curves are ours until the face builder takes them.
  QkTA<QkBSplineCurve*> working;
  for (uint32_t i = 0; i < uvCurves.GetSize(); ++i) working.Add(uvCurves[i]);
  if (working.GetSize() != uvCurves.GetSize()) {
    DeleteGiven(surface, uvCurves);
    working.SetSize(0);
    ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  const_cast<QkTA<QkBSplineCurve*>&>(uvCurves).SetSize(0);

  QkTA<uint32_t> sizes;
  QkTA<QkBSplineCurve*> kept;
  QkTA<QkOrTy> flags;
  ZvResultCode rc = CopyNonDegenerate(loopSizes, working, orientations, surface, tolerance, sizes,
                                      kept, flags);
  if (rc != ZV_OK) {
    DeleteAll(working);
    delete surface;
    ZV_RTR_FAIL_WITH(rc);
  }
  // The curves left out as degenerate are ours alone: nothing else refers to them.
  for (uint32_t i = 0; i < working.GetSize(); ++i)
    if (!IsIn(kept, working[i])) delete working[i];
  working.SetSize(0);

  if (!oriented) {
    rc = OrientUVLoops(sizes, kept, flags);
    if (rc != ZV_OK) {
      DeleteAll(kept);
      delete surface;
      ZV_RTR_FAIL_WITH(rc);
    }
  }
  int smooth = 1;
  rc = SurfaceContinuityCheck(surface, smooth);
  if (rc != ZV_OK) {
    DeleteAll(kept);
    delete surface;
    ZV_RTR_FAIL_WITH(rc);
  }

  // The B-rep owns the surface and the curves from the face builder on.
  QkTA<QkFace*> faces;
  if (smooth) {
    QkRegion* regionOut = nullptr;
    QkShell* shellOut = nullptr;
    QkFace* face = nullptr;
    ZV_RTR_CHECK(brep->MakeFaceWithCurves(region, sizes, nullptr, &kept, flags, points, surface,
                                          domain, faceOrientation, regionOut, shellOut, face));
    faces.Add(face);
  } else {
    ZV_RTR_CHECK(brep->MakeFacesWithCurves(region, sizes, nullptr, &kept, flags, points, surface,
                                           domain, faceOrientation, faces));
    for (uint32_t i = 0; i < faces.GetSize(); ++i) {
      int changed = 0;
      ZV_RTR_CHECK(RedropUVTrimCurves(faces[i]));
      ZV_RTR_CHECK(FixTrimLoopTinyParameterSpaceGaps(faces[i], 1e-6, changed));
    }
    // Redropping a face clears its neighbours' uses of the edges they share (the crease
    // edges): the faces redropped before it make those again.
    for (uint32_t i = 0; i < faces.GetSize(); ++i)
      if (!AreUVCurvesPresent(faces[i])) ZV_RTR_CHECK(CreateUVTrimCurves(faces[i]));
  }
  for (uint32_t i = 0; i < faces.GetSize(); ++i) {
    ZV_RTR_CHECK(CleanGeneratedEdgeCurves(faces[i]));
    if (oriented) {
      int changed = 0;
      ZV_RTR_CHECK(FixTrimLoopOrder(faces[i], changed));
    } else {
      uint32_t flips = 0;
      ZV_RTR_CHECK(FixTrimLoopOrientation(faces[i], flips));
    }
  }
  ZV_RTR_CHECK(CheckFaces(faces, tolerance, gapTolerance));
  return ZV_OK;
}

ZvResultCode ZvRuvoTrimmingTools::TrimSurfaceWithParameterSpaceCurves(
    const QkContext& context, double tolerance, const QkTA<uint32_t>& loopSizes,
    const QkTA<QkBSplineCurve*>& uvCurves, const QkTA<QkOrTy>& orientations,
    const QkTA<QkVector3d>& points, QkSurface* surface, const QkExtent2d& domain,
    QkOrTy faceOrientation, int ordered, int oriented, double gapTolerance, QkBrep*& brep) {
  brep = nullptr;
  QkBrep* made = NewBrep(context, tolerance);
  if (!made) {
    DeleteGiven(surface, uvCurves);
    return ZV_OUT_OF_MEMORY;
  }
  const ZvResultCode rc = TrimSurfaceWithParameterSpaceCurves(
      context, made->GetInfiniteRegion(), tolerance, loopSizes, uvCurves, orientations, points,
      surface, domain, faceOrientation, ordered, oriented, gapTolerance);
  if (rc != ZV_OK) {
    delete made;
    ZV_RTR_FAIL_WITH(rc);
  }
  brep = made;
  return ZV_OK;
}

ZvResultCode ZvRuvoTrimmingTools::TrimSurfaceWithModelSpaceCurves(
    const QkContext& context, QkRegion* region, double tolerance,
    const QkTA<uint32_t>& loopSizes, const QkTA<QkCurve*>& curves,
    const QkTA<QkOrTy>& orientations, const QkTA<QkVector3d>& points, QkSurface* surface,
    const QkExtent2d& domain, QkOrTy faceOrientation, int ordered, int oriented,
    int splitAtSeams, double gapTolerance) {
  QkBrep* brep = region ? region->GetBrep() : nullptr;
  if (!brep) {
    DeleteGiven(surface, curves);
    ZV_RTR_FAIL_WITH(ZV_RTR_NOT_IN_FACE);
  }
  // A tolerance that is not positive would run no attempt at all.
  if (!(tolerance > 0.0)) {
    DeleteGiven(surface, curves);
    ZV_RTR_FAIL_WITH(ZV_INVALID_INPUT);
  }
  ZV_RTR_QK_ASSERT(ordered || oriented);
  ZV_RTR_QK_ASSERT(!splitAtSeams || oriented);
  brep->SetTolerance(tolerance);

  int smooth = 1;
  ZvResultCode rc = SurfaceContinuityCheck(surface, smooth);
  if (rc == ZV_OK && !smooth && !oriented) rc = ZV_FAIL;
  if (rc != ZV_OK) {
    DeleteGiven(surface, curves);
    ZV_RTR_FAIL_WITH(rc);
  }

  // The B-rep owns the surface and the curves from the face builder on.
  QkTA<QkCurve*>& given = const_cast<QkTA<QkCurve*>&>(curves);
  QkTA<QkFace*> faces;
  if (smooth) {
    QkRegion* regionOut = nullptr;
    QkShell* shellOut = nullptr;
    QkFace* face = nullptr;
    rc = brep->MakeFaceWithCurves(region, loopSizes, &curves, nullptr, orientations, points,
                                  surface, domain, faceOrientation, regionOut, shellOut, face);
    given.SetSize(0);
    ZV_RTR_CHECK(rc);
    faces.Add(face);
  } else {
    rc = brep->MakeFacesWithCurves(region, loopSizes, &curves, nullptr, orientations, points,
                                   surface, domain, faceOrientation, faces);
    given.SetSize(0);
    ZV_RTR_CHECK(rc);
    // The UV curves are made afresh in the first attempt.
    for (uint32_t i = 0; i < faces.GetSize(); ++i) ClearUVTrimCurves(faces[i]);
  }

  ZvResultCode check = ZV_FAIL;
  for (double g = tolerance; g < 500.0 * tolerance; g *= 10.0) {
    ZV_RTR_CHECK(CleanUpModelTrim(context, brep, g, ordered, oriented, splitAtSeams, faces));
    check = CheckFaces(faces, tolerance, gapTolerance);
    if (check == ZV_OK) break;
  }
  if (check != ZV_OK) ZV_RTR_FAIL_WITH(check);
  ZV_RTR_CHECK(AdjustBrepTolerance(brep));
  return ZV_OK;
}

ZvResultCode ZvRuvoTrimmingTools::TrimSurfaceWithModelSpaceCurves(
    const QkContext& context, double tolerance, const QkTA<uint32_t>& loopSizes,
    const QkTA<QkCurve*>& curves, const QkTA<QkOrTy>& orientations,
    const QkTA<QkVector3d>& points, QkSurface* surface, const QkExtent2d& domain,
    QkOrTy faceOrientation, int ordered, int oriented, int splitAtSeams, double gapTolerance,
    QkBrep*& brep) {
  brep = nullptr;
  QkBrep* made = NewBrep(context, tolerance);
  if (!made) {
    DeleteGiven(surface, curves);
    return ZV_OUT_OF_MEMORY;
  }
  const ZvResultCode rc = TrimSurfaceWithModelSpaceCurves(
      context, made->GetInfiniteRegion(), tolerance, loopSizes, curves, orientations, points,
      surface, domain, faceOrientation, ordered, oriented, splitAtSeams, gapTolerance);
  if (rc != ZV_OK) {
    delete made;
    ZV_RTR_FAIL_WITH(rc);
  }
  brep = made;
  return ZV_OK;
}

ZvResultCode ZvRuvoTrimmingTools::CleanUpModelTrim(const QkContext& context, QkBrep* brep,
                                                   double g, int ordered, int oriented,
                                                   int splitAtSeams, QkTA<QkFace*>& faces) {
  (void)ordered;
  ZV_RTR_REQUIRE(brep != nullptr);
  uint32_t fixed = 0;
  ZV_RTR_CHECK(brep->FixBadEdgeOrientations(fixed));
  if (splitAtSeams) {
    QkTA<QkFace*> split;
    const uint32_t count = faces.GetSize();
    for (uint32_t i = 0; i < count; ++i)
      ZV_RTR_CHECK(QkTrimmingTools::SplitAtSeams(context, g, faces[i], split, 0));
    for (uint32_t i = 0; i < split.GetSize(); ++i) faces.Add(split[i]);
  }
  ZV_RTR_CHECK(SplitAtPoles(context, g, brep));
  for (uint32_t i = 0; i < faces.GetSize(); ++i) {
    QkFace* face = faces[i];
    if (!AreUVCurvesPresent(face)) ZV_RTR_CHECK(CreateUVTrimCurves(face));
    int changed = 0;
    if (oriented) {
      ZV_RTR_CHECK(FixBadDropOnSeam(face, changed));
      ZV_RTR_CHECK(FixMisplacedEdgeOnSeam(face, changed));
      ZV_RTR_CHECK(FixTrimLoopTinyParameterSpaceGaps(face, 1e-6, changed));
      ZV_RTR_CHECK(FixTrimLoopOrder(face, changed));
    } else {
      ZV_RTR_CHECK(FixBackwardsOuterLoopOnSeam(face, changed));
      ZV_RTR_CHECK(FixTrimLoopTinyParameterSpaceGaps(face, 1e-6, changed));
      ZV_RTR_CHECK(CheckOuterLoopContainsOthers(face, changed));
      uint32_t flips = 0;
      ZV_RTR_CHECK(FixTrimLoopOrientation(face, flips));
    }
  }
  return ZV_OK;
}
