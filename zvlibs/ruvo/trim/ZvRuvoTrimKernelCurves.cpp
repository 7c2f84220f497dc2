// The trimming tools' operations that have the kernel make UV trim curves and check edges: UV
// curves per face and B-rep, their re-making, the edge tolerances they imply, the B-rep
// tolerance that the kernel accepts, and the final checks of trimmed faces.
#include "ZvFailureReason.h"
#include "ZvRuvoTrimTrace.h"
#include "ZvRuvoTrimmingTools.h"
#include "qk/QkBrep.h"
#include "qk/QkCurve.h"
#include "qk/QkSurface.h"

// Has the kernel build the face's UV trim curves in mode 1; the six doubles receive outputs that
// are never read. A kernel ZV_FAIL becomes ZV_RTR_CANNOT_PROJECT, with the kernel's text attached
// only when it could be produced and is non-empty. Any other non-OK code is passed on unchanged.
ZvResultCode ZvRuvoTrimmingTools::CreateUVTrimCurves(QkFace* face) {
  ZV_RTR_REQUIRE(face != nullptr);
  double ignored[6] = {0, 0, 0, 0, 0, 0};
  const ZvFailureReason kernel;
  ZvResultCode rc = face->CreateTrimCurves(1, nullptr, nullptr, ignored[0], ignored[1], ignored[2],
                                           ignored[3], ignored[4], ignored[5]);
  if (rc == ZV_FAIL) {
    // The step's own code, with the kernel's reason (which edge and why) after its text.
    const ZvStdString because = kernel.Text(rc, false);
    rc = ZV_RTR_CANNOT_PROJECT;
    if (because.IsOkay() == ZV_OK && because.c_str()[0] != '\0')
      ZV_SOURCE_FAIL_BECAUSE(ZV_RUVO_TRIM, rc, because.c_str());
  }
  if (rc != ZV_OK) ZV_RTR_FAIL_WITH(rc);
  return ZV_OK;
}

// Works face by face and stops at the first face that fails, so earlier faces keep their new
// curves. A B-rep without faces succeeds.
ZvResultCode ZvRuvoTrimmingTools::CreateUVTrimCurves(QkBrep* brep) {
  ZV_RTR_REQUIRE(brep != nullptr);
  QkTA<QkFace*> faces;
  ZV_RTR_CHECK(brep->GetFaces(faces));
  for (uint32_t i = 0; i < faces.GetSize(); ++i) ZV_RTR_CHECK(CreateUVTrimCurves(faces[i]));
  return ZV_OK;
}

// The old curves are cleared before the new ones are made, so a failed creation leaves the face
// with no UV curves.
ZvResultCode ZvRuvoTrimmingTools::RedropUVTrimCurves(QkFace* face) {
  ClearUVTrimCurves(face);
  ZV_RTR_CHECK(CreateUVTrimCurves(face));
  return ZV_OK;
}

ZvResultCode ZvRuvoTrimmingTools::RedropUVTrimCurves(QkBrep* brep) {
  ClearUVTrimCurves(brep);
  ZV_RTR_CHECK(CreateUVTrimCurves(brep));
  return ZV_OK;
}

// Finds the largest edge tolerance and compares it with the B-rep's tolerance t. Up to 1000·t
// nothing changes. Between 1000·t and 100000·t the B-rep tolerance becomes m/900. For example,
// with t = 0.001 and m = 9 the tolerance becomes 0.01. Above 100000·t the call fails. Each edge's
// geometry is validated before its tolerance is read, and the first failure stops the scan.
ZvResultCode ZvRuvoTrimmingTools::AdjustBrepTolerance(QkBrep* brep) {
  ZV_RTR_REQUIRE(brep != nullptr);
  QkTA<QkEdge*> edges;
  ZV_RTR_CHECK(brep->GetEdges(edges));
  double m = 0.0;
  for (uint32_t i = 0; i < edges.GetSize(); ++i) {
    ZV_RTR_CHECK(edges[i]->ValidateGeometry(1));
    if (edges[i]->GetTolerance() > m) m = edges[i]->GetTolerance();
  }
  const double t = brep->GetTolerance();
  if (m > 100000.0 * t) ZV_RTR_FAIL_WITH(ZV_FAIL);
  if (m > 1000.0 * t) brep->SetTolerance(m / 900.0);
  return ZV_OK;
}

ZvResultCode ZvRuvoTrimmingTools::EstimateTolerances(const QkBrep* brep) {
  ZV_RTR_REQUIRE(brep != nullptr);
  QkTA<QkFace*> faces;
  ZV_RTR_CHECK(brep->GetFaces(faces));
  for (uint32_t i = 0; i < faces.GetSize(); ++i) {
    const QkSurface* surface = faces[i]->GetSurface();
    ZV_RTR_REQUIRE(surface != nullptr && surface->GetOwner() != nullptr);
  }
  QkTA<QkEdge*> edges;
  ZV_RTR_CHECK(brep->GetEdges(edges));
  for (uint32_t i = 0; i < edges.GetSize(); ++i) {
    double t = brep->GetTolerance();
    QkTA<QkEdgeuse*> uses;
    ZV_RTR_CHECK(edges[i]->GetEdgeuses(uses));
    for (uint32_t k = 0; k < uses.GetSize(); ++k) {
      if (uses[k]->GetOrientation() != QK_OR_SAME) continue;
      double deviation = 0.0;
      QkBSplineCurve* curve = nullptr;
      if (uses[k]->CreateUVTrimCurve(deviation, curve, nullptr) != ZV_OK) continue;
      delete curve;
      if (2.0 * deviation > t) t = 2.0 * deviation;
    }
    edges[i]->SetTolerance(t);
  }
  for (uint32_t i = 0; i < faces.GetSize(); ++i) {
    QkSurface* surface = faces[i]->GetSurface();
    if (!surface->GetOwner()) surface->SetOwner(faces[i]);
  }
  return ZV_OK;
}

// Makes the UV curves first when they are missing, casting away const for that. A face with no
// loops fails with a message.
ZvResultCode ZvRuvoTrimmingTools::CheckFace(const QkFace* face, double tolerance,
                                            double gapTolerance) {
  ZV_RTR_REQUIRE(face != nullptr);
  if (!AreUVCurvesPresent(face)) ZV_RTR_CHECK(CreateUVTrimCurves(const_cast<QkFace*>(face)));
  QkTA<QkLoop*> loops;
  ZV_RTR_CHECK(face->GetLoops(loops));
  if (loops.GetSize() == 0) {
    qkos_ErrorMessage(ZV_FAIL, ZV_RUVO_TRIM, __LINE__, "a face without loops");
    return ZV_FAIL;
  }
  QkTA<QkOrTy> orientations;
  ZV_RTR_CHECK(ComputeLoopOrientations(face, orientations));
  // The orientations are matched to the loops by index, so the two lists must be the same length.
  ZV_RTR_REQUIRE(orientations.GetSize() == loops.GetSize());
  for (uint32_t i = 0; i < loops.GetSize(); ++i) {
    ZV_RTR_CHECK(CheckLoop(face->GetSurface(), loops[i], tolerance, gapTolerance));
    QkOrTy o = orientations[i];
    const QkOrTy expected = i == 0 ? QK_OR_SAME : QK_OR_OPPOSITE;
    // The first loop must run SAME and every later loop OPPOSITE. A mismatch is recomputed by the
    // face in mode 1 before it is judged, so only a confirmed mismatch fails.
    if (o != expected) ZV_RTR_CHECK(face->ComputeLoopOrientation(loops[i], o, nullptr, 1));
    if ((i == 0 && o != QK_OR_SAME) || (i > 0 && o == QK_OR_SAME)) {
      qkos_ErrorMessage(ZV_FAIL, ZV_RUVO_TRIM, __LINE__,
                        i == 0 ? "a face's outer loop does not run counter-clockwise in (u, v)"
                               : "an inner loop of a face runs counter-clockwise in (u, v)");
      return ZV_FAIL;
    }
  }
  return ZV_OK;
}

// Stops at the first face that fails the check.
ZvResultCode ZvRuvoTrimmingTools::CheckFaces(const QkTA<QkFace*>& faces, double tolerance,
                                             double gapTolerance) {
  for (uint32_t i = 0; i < faces.GetSize(); ++i)
    ZV_RTR_CHECK(CheckFace(faces[i], tolerance, gapTolerance));
  return ZV_OK;
}
