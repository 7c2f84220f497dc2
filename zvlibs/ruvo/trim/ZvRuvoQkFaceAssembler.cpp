/*
 * Turns one trimmed surface and its loops into a kernel B-rep face and checks the result. Calls go
 * in order: SetSurface once, one SetLoops, optionally AdjustSurface, MakeFace once, then
 * CheckFace; ReleaseBrep hands the B-rep over. SetLoops flattens the loops into shared arrays of
 * curves, loop sizes and orientations, with flags for what the kernel must still order or orient.
 * MakeFace passes all of it to the trimming pipeline. Until MakeFace the assembler owns the
 * curves, and the destructor deletes them and any unreleased B-rep.
 */
#include "ZvRuvoQkFaceAssembler.h"

#include <cmath>

#include "ZvRuvoTrimTrace.h"
#include "ZvRuvoTrimmingTools.h"
#include "qk/QkBrep.h"
#include "qk/QkCurve.h"
#include "qk/QkGrid.h"
#include "qk/QkSurface.h"

namespace {

enum : ZvResultCode {
  kFailedChecks = 2201,        // "Failed post-creation face/loop checks"
  kNeitherOrderedNorOriented = 2203,
  kTwoOuterLoops = 2304,
  kNoOuterLoop = 2305,
};

}  // namespace

ZvRuvoQkFaceAssembler::ZvRuvoQkFaceAssembler(ZvRuvoContext& context)
    : m_context(&context),
      m_loopsSet(false),
      m_modelSpace(false),
      m_kernelOrients(false),
      m_unordered(false),
      m_ownsCurves(true),
      m_faceMade(false),
      m_brep(nullptr) {}

ZvRuvoQkFaceAssembler::~ZvRuvoQkFaceAssembler() {
  if (m_ownsCurves) DeleteCurves();
  delete m_brep;
}

void ZvRuvoQkFaceAssembler::DeleteCurves() {
  for (uint32_t i = 0; i < m_modelCurves.GetSize(); ++i) delete m_modelCurves[i];
  for (uint32_t i = 0; i < m_uvCurves.GetSize(); ++i) delete m_uvCurves[i];
  m_modelCurves.SetSize(0);
  m_uvCurves.SetSize(0);
}

void ZvRuvoQkFaceAssembler::SetSurface(ZvRuvoSurface* surface) {
  // A surface may be set once; reset takes ownership of it.
  zv_assert(m_surface.get() == nullptr, ZV_RUVO_TRIM, __LINE__);
  m_surface.reset(surface);
}

QkBrep* ZvRuvoQkFaceAssembler::ReleaseBrep() {
  QkBrep* brep = m_brep;
  m_brep = nullptr;
  return brep;
}

#if ZV_RUVO_HAVE_LOOP2D
ZvResultCode ZvRuvoQkFaceAssembler::SetLoops(ZvStdVector<ZvRuvoTrimLoop2d*>& loops, bool ordered,
                                             bool oriented) {
  ZV_RTR_REQUIRE(m_surface.get() != nullptr);
  ZV_RTR_REQUIRE(!m_loopsSet);
  // Loops given in no order must carry orientations, so that the outer one can be found by them.
  if (!ordered) {
    if (!oriented) ZV_RTR_FAIL_WITH(kNeitherOrderedNorOriented);
    if (loops.size() == 0) ZV_RTR_FAIL_WITH(kNoOuterLoop);
    uint32_t outer = loops.size();
    for (uint32_t i = 0; i < loops.size(); ++i) {
      ZvTTLLoopStatus status = ZvTTLLoopStatus(1);
      ZV_RTR_CHECK(loops[i]->FindOrientation(status));
      // Status 0 marks the outer loop; two such loops, or none, is a failure.
      if (status != ZvTTLLoopStatus(0)) continue;
      if (outer != loops.size()) ZV_RTR_FAIL_WITH(kTwoOuterLoops);
      outer = i;
    }
    if (outer == loops.size()) ZV_RTR_FAIL_WITH(kNoOuterLoop);
    // The outer loop is swapped to the front: with A, B, C and C outer, the order becomes C, B, A.
    if (outer != 0) {
      ZvRuvoTrimLoop2d* first = loops[0];
      loops[0] = loops[outer];
      loops[outer] = first;
    }
  } else if (!oriented) {
    ZV_RTR_REQUIRE(loops.size() > 0);
    // For ordered but unoriented loops, the first is made outer and every other one a hole.
    for (uint32_t i = 0; i < loops.size(); ++i)
      ZV_RTR_CHECK(loops[i]->SelectOrientation(i == 0 ? ZvTTLLoopStatus(0) : ZvTTLLoopStatus(1)));
  }
  // The flags are set before the transfer, so curves moved in by a loop that then fails still
  // belong to the assembler and go with its destructor.
  m_ownsCurves = true;
  m_loopsSet = true;
  m_modelSpace = false;
  for (uint32_t i = 0; i < loops.size(); ++i)
    ZV_RTR_CHECK(loops[i]->TransferLoop(m_loopSizes, m_uvCurves, m_orientations));
  return ZV_OK;
}
#endif

ZvResultCode ZvRuvoQkFaceAssembler::SetLoops(ZvStdVector<ZvRuvoTrimLoop3d*>& loops, bool ordered,
                                             bool oriented) {
  ZV_RTR_REQUIRE(m_surface.get() != nullptr);
  ZV_RTR_REQUIRE(!m_loopsSet);
  if (!ordered) {
    if (!oriented) ZV_RTR_FAIL_WITH(kNeitherOrderedNorOriented);
    // Unlike the 2D form, unordered 3D loops are not rearranged here; the pipeline is told they
    // are unordered.
    m_unordered = true;
  }
  if (!oriented) {
    // On a surface no better than C0 the orientation is set here, which needs the loops in order;
    // otherwise it is left to the kernel.
    if (m_surface->IsSurfaceNoBetterThanC0Continuous()) {
      ZV_RTR_REQUIRE(ordered);
      ZV_RTR_REQUIRE(loops.size() > 0);
      for (uint32_t i = 0; i < loops.size(); ++i)
        ZV_RTR_CHECK(
            loops[i]->SelectOrientation(i == 0 ? ZvTTLLoopStatus(0) : ZvTTLLoopStatus(1)));
    } else {
      m_kernelOrients = true;
    }
  }
  m_ownsCurves = true;
  m_loopsSet = true;
  m_modelSpace = true;
  for (uint32_t i = 0; i < loops.size(); ++i)
    ZV_RTR_CHECK(loops[i]->TransferLoop(m_loopSizes, m_modelCurves, m_orientations));
  return ZV_OK;
}

ZvResultCode ZvRuvoQkFaceAssembler::AdjustSurface() {
  ZV_RTR_REQUIRE(m_loopsSet);
  // Only parameter-space loops fill m_uvCurves, so model-space loops never narrow the surface.
  if (!m_surface->WereLateSingularitiesFound() || m_uvCurves.GetSize() == 0) return ZV_OK;
  QkExtent2d box;
  for (uint32_t i = 0; i < m_uvCurves.GetSize(); ++i) {
    QkExtent3d extent;
    const QkBSplineCurve* c = m_uvCurves[i];
    ZV_RTR_CHECK(c->CalculateBoundingBox(c->GetNaturalInterval(), extent, nullptr));
    // The u, v extent is read from the x and y of each curve's 3D bounding box.
    box.AddPoint2d(QkVector2d(extent.GetMin().x, extent.GetMin().y));
    box.AddPoint2d(QkVector2d(extent.GetMax().x, extent.GetMax().y));
  }
  QkExtent2d used;
  // The surface is trimmed to the part of its domain the loops reach.
  ZV_RTR_CHECK(box.Intersect(m_surface->GetNaturalUVDomain(), used));
  ZV_RTR_CHECK(m_surface->Trim(used));
  return ZV_OK;
}

ZvResultCode ZvRuvoQkFaceAssembler::MakeFace() {
  ZV_RTR_REQUIRE(m_surface.get() != nullptr);
  // The curves and the kernel surface went with the first face: a second one would hand them
  // over again.
  ZV_RTR_REQUIRE(!m_faceMade && m_surface->GetSurface() != nullptr);
  QkTA<QkVector3d> points;
  const QkExtent2d domain = m_surface->GetNaturalUVDomain();
  // Cleared before the pipeline runs, so even a failed MakeFace leaves the destructor none of the
  // curves to delete.
  m_ownsCurves = false;
  m_faceMade = true;
  QkSurface* surface = m_surface->ReleaseSurface();
  const QkContext& kernel = m_context->GetContext();
  const double tolerance = m_context->GetTolerance3d();
  const double gap = m_context->GetSingularityWidth();
  QkBrep* brep = nullptr;
  ZvResultCode rc;
  // The flags become the pipeline's ordered and oriented arguments: unordered loops pass false,
  // and loops left for the kernel to orient pass false.
  if (m_modelSpace) {
    rc = ZvRuvoTrimmingTools::TrimSurfaceWithModelSpaceCurves(
        kernel, tolerance, m_loopSizes, m_modelCurves, m_orientations, points, surface, domain,
        QkOrTy(1), !m_unordered, !m_kernelOrients, !m_kernelOrients, gap, brep);
  } else {
    rc = ZvRuvoTrimmingTools::TrimSurfaceWithParameterSpaceCurves(
        kernel, tolerance, m_loopSizes, m_uvCurves, m_orientations, points, surface, domain,
        QkOrTy(1), !m_unordered, !m_kernelOrients, gap, brep);
  }
  // The pipeline owns the curves now, whatever its result.
  m_modelCurves.SetSize(0);
  m_uvCurves.SetSize(0);
  if (rc != ZV_OK) ZV_RTR_FAIL_WITH(rc);
  delete m_brep;
  m_brep = brep;
  return ZV_OK;
}

// Walks the loop's edgeuses in turn and compares where each previous trim curve ends with where
// the next one starts, swapping the ends for orientation 2. A gap under half the domain in both u
// and v passes without evaluation; a larger jump in (u, v) is judged in 3D.
ZvResultCode ZvRuvoQkFaceAssembler::CheckLoop(const QkSurface* surface, const QkLoop* loop,
                                              bool& ok) {
  ok = false;
  const QkExtent2d domain = surface->GetNaturalUVDomain();
  const double hu = (domain.GetMax().x - domain.GetMin().x) / 2.0;
  const double hv = (domain.GetMax().y - domain.GetMin().y) / 2.0;
  const double t = m_context->GetTolerance3d();
  const double w = m_context->GetSingularityWidth();
  QkTA<QkLoopuse*> loopuses;
  ZV_RTR_CHECK(loop->GetLoopuses(loopuses));
  if (loopuses.GetSize() == 0) ZV_RTR_FAIL_WITH(ZV_FAIL);
  QkTA<QkEdgeuse*> uses;
  ZV_RTR_CHECK(loopuses[0]->GetEdgeuses(uses));
  const uint32_t n = uses.GetSize();
  const bool closed = surface->IsClosed(domain, QK_U_PARAM, nullptr) != 0 ||
                      surface->IsClosed(domain, QK_V_PARAM, nullptr) != 0;
  for (uint32_t i = 0; i < n; ++i) {
    const QkEdgeuse* previous = uses[i == 0 ? n - 1 : i - 1];
    const QkEdgeuse* current = uses[i];
    const QkBSplineCurve* pc = previous->GetUVTrimCurve();
    const QkBSplineCurve* cc = current->GetUVTrimCurve();
    if (!pc || !cc) ZV_RTR_FAIL_WITH(ZV_ASSERT_FAILURE);
    QkVector3d ps, pe, cs, ce;
    ZV_RTR_CHECK(pc->GetEnds(ps, pe));
    ZV_RTR_CHECK(cc->GetEnds(cs, ce));
    const QkVector3d e = previous->GetOrientation() == QkOrTy(2) ? ps : pe;
    const QkVector3d s = current->GetOrientation() == QkOrTy(2) ? ce : cs;
    if (std::fabs(e.x - s.x) <= hu && std::fabs(e.y - s.y) <= hv) continue;
    QkVector3d pointE, pointS;
    ZV_RTR_CHECK(surface->EvaluatePoint(QkVector2d(e.x, e.y), pointE));
    ZV_RTR_CHECK(surface->EvaluatePoint(QkVector2d(s.x, s.y), pointS));
    // On a closed surface, a large (u, v) jump is accepted only when both 3D points lie within the
    // tolerance of one singularity's pole.
    if (closed) {
      bool atPole = false;
      for (const ZvSingularity* z = m_surface->BeginSingularities();
           z != m_surface->EndSingularities(); ++z) {
        if (z->GetPole().DistanceBetween(pointE) < t && z->GetPole().DistanceBetween(pointS) < t) {
          atPole = true;
          break;
        }
      }
      if (!atPole) return ZV_OK;
      continue;
    }
    // On an open surface, the jump fails only when it exceeds both twice the singularity width and
    // three tolerances. With t = 0.01 and w = 0, a 0.05 gap fails and a 0.02 gap passes.
    const double jump = pointE.DistanceBetween(pointS);
    if (jump > 2.0 * w && jump > 3.0 * t) return ZV_OK;
  }
  ok = true;
  return ZV_OK;
}

// Fills in each face's trim curves, then requires loops, well-formed joins, an outer loop first
// and holes after it. Each failure is noted through the logger and ends with ok false but a
// successful result.
ZvResultCode ZvRuvoQkFaceAssembler::CheckFace(bool& ok) {
  ok = false;
  ZV_RTR_REQUIRE(m_brep != nullptr);
  QkTA<QkFace*> faces;
  ZV_RTR_CHECK(m_brep->GetFaces(faces));
  for (uint32_t f = 0; f < faces.GetSize(); ++f) {
    QkFace* face = faces[f];
    ZV_RTR_CHECK(ZvRuvoTrimmingTools::CreateUVTrimCurves(face));
    QkTA<QkLoop*> loops;
    ZV_RTR_CHECK(face->GetLoops(loops));
    if (loops.GetSize() == 0) {
      ZV_RTR_CHECK(m_context->Send(kZvRuvoNote, "Loops are missing!"));
      return ZV_OK;
    }
    QkTA<QkOrTy> orientations;
    ZV_RTR_CHECK(ZvRuvoTrimmingTools::ComputeLoopOrientations(face, orientations));
    for (uint32_t j = 0; j < loops.GetSize(); ++j) {
      bool loopOk = false;
      ZV_RTR_CHECK(CheckLoop(face->GetSurface(), loops[j], loopOk));
      if (!loopOk) {
        ZV_RTR_CHECK(m_context->Send(kZvRuvoNote, "Loop is ill-formed"));
        return ZV_OK;
      }
      // A loop counts as outer only when its computed orientation is 1; a missing orientation
      // counts as a hole.
      const bool outer = j < orientations.GetSize() && orientations[j] == QkOrTy(1);
      if ((j == 0) != outer) {
        ZV_RTR_CHECK(m_context->Send(kZvRuvoNote, "Loop orientation is wrong"));
        return ZV_OK;
      }
    }
  }
  ok = true;
  return ZV_OK;
}

// A face that fails the checks is split at its seams with ten times the B-rep's tolerance and
// checked once more; failing again gives 2201.
ZvResultCode ZvRuvoQkFaceAssembler::CheckFace() {
  bool ok = false;
  ZV_RTR_CHECK(CheckFace(ok));
  if (ok) return ZV_OK;
  QkTA<QkFace*> newFaces;
  const QkContext* kernel = m_brep->GetContext();
  ZV_RTR_CHECK(QkTrimmingTools::SplitAtSeams(kernel ? *kernel : m_context->GetContext(),
                                             10.0 * m_brep->GetTolerance(), m_brep, newFaces, 0));
  ZV_RTR_CHECK(CheckFace(ok));
  if (ok) return ZV_OK;
  ZV_RTR_FAIL_WITH(kFailedChecks);
}
