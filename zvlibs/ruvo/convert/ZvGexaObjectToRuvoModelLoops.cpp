// Trimmed surfaces by their model-space loops: an N-sided surface trimmed along its own sides is
// taken whole, a planar surface becomes a plane bounded to its loops, and otherwise the loops are
// cleaned on the surface and the face is made from them. While this runs, the worker's current
// vertices are sample points of the loops.
#include "qk/QkBrep.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkSurface.h"
#include "ZvGexaBoxKnotWeight.h"
#include "ZvGexaCompositeCurve.h"
#include "ZvGexaNSidedSurface.h"
#include "ZvGexaObjectToRuvo.h"
#include "ZvGexaParameterWrappers.h"
#include "ZvGexaPlane.h"
#include "ZvGexaTrimLoop.h"
#include "ZvGexaTrimmedSurface.h"
#include "ZvMessageLogger.h"
#include "ZvRuvoConversions.h"
#include "ZvRuvoConvertTrace.h"
#include "ZvRuvoContext.h"
#include "ZvRuvoQkFaceAssembler.h"
#include "ZvRuvoSurface.h"
#include "ZvRuvoTrimLoop3d.h"

namespace {

// Keeps the worker's current vertices for the length of a scope: the list starts empty and
// the old contents come back on every path.
class CurrentVerticesScope {
 public:
  // Swapping with the empty m_saved hands the worker an empty list and parks its old contents here
  // until the destructor.
  explicit CurrentVerticesScope(ZvStdVector<QkVector3d>& vertices) : m_vertices(vertices) {
    m_saved.swap(m_vertices);
  }
  // The swap back returns the old contents and moves whatever was added during the scope into
  // m_saved, which is destroyed with this object, so those points are dropped.
  ~CurrentVerticesScope() { m_saved.swap(m_vertices); }
  CurrentVerticesScope(const CurrentVerticesScope&) = delete;
  CurrentVerticesScope& operator=(const CurrentVerticesScope&) = delete;

 private:
  // A reference to the worker's list, so the list must outlive this scope.
  ZvStdVector<QkVector3d>& m_vertices;
  ZvStdVector<QkVector3d> m_saved;
};

void DeleteCurves(ZvStdVector<QkBSplineCurve*>& curves) {
  for (QkBSplineCurve* c : curves) delete c;
  curves.clear();
}

void DeleteLoops(ZvStdVector<ZvRuvoTrimLoop3d*>& loops) {
  for (ZvRuvoTrimLoop3d* loop : loops) delete loop;
  loops.clear();
}

}  // namespace

// Appends to points without clearing them. A composite adds only its segments' points, not its own
// ends. Any other curve that can be evaluated, unless it is a 3D trimmed curve, adds up to ten
// interior samples at t0 + k(t1 - t0)/11: a range [0, 11] gives t = 1 … 10. Every non-composite
// curve then adds both of its end points.
ZvResultCode CollectCurveTestPoints(const ZvGexaCurve* curve, ZvStdVector<QkVector3d>& points) {
  if (curve == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  if (curve->GetMinorType() == kZvGexaCurveComposite) {
    const ZvGexaCompositeCurve* composite = static_cast<const ZvGexaCompositeCurve*>(curve);
    for (ZvGexaCurve* const* it = composite->Begin(); it != composite->End(); ++it)
      ZV_RGO_CHECK(CollectCurveTestPoints(*it, points));
    return ZV_OK;
  }
  if (curve->CanEvaluate() && curve->GetMinorType() != kZvGexaCurve3DTrimmed) {
    double t0 = 0.0, t1 = 0.0;
    ZV_RGO_CHECK(curve->GetParameterRange(t0, t1));
    ZV_RGO_CHECK(ZV_RGO_ASSERT2(t1 > t0));
    const double step = (t1 - t0) / 11.0;
    for (int k = 1; k <= 10; ++k) {
      const double t = t0 + step * k;
      // Stops if rounding puts a sample at or past t1, so no interior sample repeats the end
      // point.
      if (!(t < t1)) break;
      point p;
      ZV_RGO_CHECK(curve->Evaluate(t, p));
      points.push_back(ZvConvertPoint(p));
    }
  }
  point start, end;
  ZV_RGO_CHECK(curve->GetEndPoints(start, end));
  points.push_back(ZvConvertPoint(start));
  points.push_back(ZvConvertPoint(end));
  if (points.IsOkay() != ZV_OK) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

// All points must lie strictly within tolerance of at least one side, so an empty point list
// passes and an empty side list fails any points. The test stops at the first point that no side
// takes.
ZvResultCode ArePointsOnNSidedSides(const ZvGexaNSidedSurface* surface,
                                    const ZvStdVector<QkVector3d>& points, double tolerance,
                                    bool& onBoundary) {
  onBoundary = false;
  if (surface == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  // A world of its own that ends with the test.
  QkContext context(1000, 200, 200, 200);
  ZvNullLogger logger;
  ZvStdVector<QkBSplineCurve*> sides;
  ZvResultCode rc = ZV_OK;
  {
    // The worker lives only in this block. The sides it made stay in sides and are freed on every
    // return below.
    ZvGexaObjectToRuvo worker(context, logger, nullptr);
    worker.Set3DTolerance(tolerance);
    worker.SetUVTolerance(1e-8);
    // The loop stops at the first side that fails to convert.
    for (uint32_t i = 0; i < surface->GetNumberSides() && rc == ZV_OK; ++i)
      rc = worker.ConvertCurve(3, surface->GetCurve(i), sides);
  }
  if (rc != ZV_OK) {
    DeleteCurves(sides);
    ZV_RGO_FAIL_WITH(rc);
  }
  bool all = true;
  for (const QkVector3d& p : points) {
    bool taken = false;
    for (const QkBSplineCurve* side : sides) {
      int found = 0;
      double t = 0.0, distance = 0.0;
      const int32_t code =
          side->DropPoint(side->GetNaturalInterval(), p, nullptr, tolerance, nullptr, found, t,
                          distance);
      // Only 1000 is treated as success. Any other code is returned as the failure once the sides
      // are freed.
      if (code != 1000) {
        DeleteCurves(sides);
        ZV_RGO_FAIL_WITH(code);
      }
      if (found && distance < tolerance) {
        taken = true;
        break;
      }
    }
    if (!taken) {
      all = false;
      break;
    }
  }
  DeleteCurves(sides);
  onBoundary = all;
  return ZV_OK;
}

// N-sided surfaces are tested directly. An inverted surface is tested through its base,
// recursively, so nested inversions also reach an N-sided base. Every other type leaves onBoundary
// false.
ZvResultCode ArePointsOnNSidedBoundary(const ZvGexaSurface* surface,
                                       const ZvStdVector<QkVector3d>& points, double tolerance,
                                       bool& onBoundary) {
  onBoundary = false;
  if (surface == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  switch (surface->GetMinorType()) {
    case kZvGexaSurfaceNSided:
      ZV_RGO_CHECK(ArePointsOnNSidedSides(static_cast<const ZvGexaNSidedSurface*>(surface),
                                          points, tolerance, onBoundary));
      return ZV_OK;
    case kZvGexaSurfaceInverted:
      ZV_RGO_CHECK(ArePointsOnNSidedBoundary(
          static_cast<const ZvGexaInvertedSurface*>(surface)->GetBaseSurface(), points,
          tolerance, onBoundary));
      return ZV_OK;
    default:
      return ZV_OK;
  }
}

// With a natural outer loop, the surface counts as untrimmed only when no other loops exist.
// Otherwise there must be exactly one loop with a model-space curve, and all of its test points
// must lie on the N-sided boundary.
ZvResultCode IsUntrimmedNSidedSurface(const ZvGexaTrimmedSurface* trimmed, double tolerance,
                                      bool& untrimmed) {
  untrimmed = false;
  if (trimmed == nullptr || trimmed->GetSurface() == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  const ZvGexaSurface* surface = trimmed->GetSurface();
  if (GetBaseType(surface) != kZvGexaSurfaceNSided) return ZV_OK;
  const ZvStdVector<ZvGexaTrimLoop*>& loops = trimmed->GetTrimLoops();
  if (trimmed->IsOuterTrimLoopNatural()) {
    untrimmed = loops.size() == 0;
    return ZV_OK;
  }
  if (loops.size() != 1 || loops[0] == nullptr || loops[0]->GetModelSpaceLoop() == nullptr)
    return ZV_OK;
  ZvStdVector<QkVector3d> points;
  ZV_RGO_CHECK(CollectCurveTestPoints(loops[0]->GetModelSpaceLoop(), points));
  ZV_RGO_CHECK(ArePointsOnNSidedBoundary(surface, points, tolerance, untrimmed));
  return ZV_OK;
}

ZvResultCode ZvGexaObjectToRuvo::ConvertSurfaceModelOnly(const ZvGexaSurface* surface,
                                                         QkSurface*& kernelSurface) {
  ZV_RGO_CHECK(ConvertSurface(surface, false, kernelSurface));
  return ZV_OK;
}

ZvResultCode ZvGexaObjectToRuvo::ConvertTrimmedSurfaceModelLoops(
    const ZvGexaTrimmedSurface* trimmed, QkBrep*& brep) {
  brep = nullptr;
  if (trimmed == nullptr || trimmed->GetSurface() == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  const ZvStdVector<ZvGexaTrimLoop*>& gexaLoops = trimmed->GetTrimLoops();
  for (const ZvGexaTrimLoop* loop : gexaLoops)
    if (loop == nullptr || loop->GetModelSpaceLoop() == nullptr) ZV_RGO_FAIL_WITH(2311);

  bool untrimmed = false;
  // The boundary test allows twenty times the 3D tolerance: 0.001 gives 0.02.
  ZV_RGO_CHECK(IsUntrimmedNSidedSurface(trimmed, 20.0 * Tolerance3D, untrimmed));
  if (untrimmed) {
    ZV_RGO_CHECK(ConvertSurface(trimmed->GetSurface(), brep));
    return ZV_OK;
  }

  // For the rest of this call, CurrentVertices holds the test points of all loops. The untrimmed
  // N-sided path above returns before they are gathered.
  CurrentVerticesScope vertices(CurrentVertices);
  for (const ZvGexaTrimLoop* loop : gexaLoops)
    ZV_RGO_CHECK(CollectCurveTestPoints(loop->GetModelSpaceLoop(), CurrentVertices));

  ZvRuvoContext context(Context, Logger, Tolerance3D, UVTolerance);
  ZvStdAutoPtr<ZvRuvoSurface> surface(new ZvRuvoSurface(context));
  if (surface.get() == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  QkSurface* kernelSurface = nullptr;
  ZV_RGO_CHECK(ConvertSurface(trimmed->GetSurface(), false, kernelSurface));
  ZV_RGO_CHECK(surface->SetupSurface(kernelSurface));

  bool planar = false;
  ZvPlane plane(QkVector3d(0.0, 0.0, 0.0), QkVector3d(0.0, 0.0, 1.0));
  ZV_RGO_CHECK(surface->FindPlane(planar, plane));
  // A natural outer loop keeps the original surface even when it is planar.
  if (planar && !trimmed->IsOuterTrimLoopNatural()) {
    // The plane bounded to the loops' box stands in for the surface.
    ZvStdAutoPtr<ZvGexaPlane> bounded(new ZvGexaPlane);
    if (bounded.get() == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
    const QkVector3d o = plane.GetPoint(), n = plane.GetNormal();
    ZV_RGO_CHECK(bounded->SetPlane(point{o.x, o.y, o.z}, point{n.x, n.y, n.z}));
    ZV_RGO_CHECK(ZV_RGO_ASSERT2(gexaLoops.size() != 0));
    minmaxbox box;
    ZV_RGO_CHECK(gexaLoops[0]->GetMinMaxBox(box));
    // The plane is bounded by the union of every loop's min-max box, so no loop falls outside it.
    for (uint32_t i = 1; i < gexaLoops.size(); ++i) {
      minmaxbox more;
      ZV_RGO_CHECK(gexaLoops[i]->GetMinMaxBox(more));
      AccumlateBoxes(box, more);
    }
    ZV_RGO_CHECK(bounded->BoundInfinite(&box));
    // Resetting deletes the surface set up from the original Gexa surface. The bounded plane's
    // surface takes its place.
    surface.reset(new ZvRuvoSurface(context));
    if (surface.get() == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
    kernelSurface = nullptr;
    ZV_RGO_CHECK(ConvertSurface(bounded.get(), false, kernelSurface));
    ZV_RGO_CHECK(surface->SetupSurface(kernelSurface));
  }

  ZV_RGO_CHECK(ZV_RGO_ASSERT2(gexaLoops.size() != 0 || trimmed->IsOuterTrimLoopNatural()));
  ZvStdVector<ZvRuvoTrimLoop3d*> loops;
  ZvResultCode rc = ZV_OK;
  // The natural outer loop is built and cleaned first, so it is always loops[0].
  if (trimmed->IsOuterTrimLoopNatural()) {
    ZvRuvoTrimLoop3d* natural = new ZvRuvoTrimLoop3d(context, surface.get());
    if (natural == nullptr) rc = ZV_OUT_OF_MEMORY;
    if (rc == ZV_OK) rc = natural->SetupNaturalOuterTrimLoop();
    if (rc == ZV_OK) rc = natural->CleanUp(false);
    if (rc == ZV_OK) {
      loops.push_back(natural);
      if (loops.IsOkay() != ZV_OK) rc = ZV_OUT_OF_MEMORY;
    }
    if (rc != ZV_OK) delete natural;
  }
  const bool ordered = trimmed->AreTrimLoopsCorrectlyOrdered();
  for (uint32_t i = 0; i < gexaLoops.size() && rc == ZV_OK; ++i) {
    ZvRuvoTrimLoop3d* loop = new ZvRuvoTrimLoop3d(context, surface.get());
    if (loop == nullptr) {
      rc = ZV_OUT_OF_MEMORY;
      break;
    }
    ZvStdVector<QkBSplineCurve*> curves;
    rc = ConvertCurve(3, gexaLoops[i]->GetModelSpaceLoop(), curves);
    if (rc == ZV_OK) rc = loop->SetupTrimLoop(curves);
    // Curves are freed here only when conversion or setup fails.
    if (rc != ZV_OK) DeleteCurves(curves);
    // Cleanup gets true only for loops known to be inner when the loops are ordered. With a
    // natural outer loop that is every given loop; otherwise it is every loop but the first. For
    // example, ordered and not natural gives i = 0 → false and i = 1 → true.
    if (rc == ZV_OK) rc = loop->CleanUp(ordered && (trimmed->IsOuterTrimLoopNatural() || i > 0));
    if (rc == ZV_OK) {
      loops.push_back(loop);
      if (loops.IsOkay() != ZV_OK) rc = ZV_OUT_OF_MEMORY;
    }
    if (rc != ZV_OK) delete loop;
  }
  // A face cannot be assembled without at least one loop.
  if (rc == ZV_OK && loops.size() == 0) rc = ZV_FAIL;
  if (rc != ZV_OK) {
    DeleteLoops(loops);
    ZV_RGO_FAIL_WITH(rc);
  }
  ZvRuvoQkFaceAssembler assembler(context);
  // The assembler takes the surface, so the auto pointer no longer deletes it.
  assembler.SetSurface(surface.release());
  rc = assembler.SetLoops(loops, ordered, trimmed->AreTrimLoopsCorrectlyOriented());
  // The loop objects are deleted right after SetLoops, before its result is checked, on both
  // success and failure.
  DeleteLoops(loops);
  ZV_RGO_CHECK(rc);
  ZV_RGO_CHECK(assembler.MakeFace());
  ZV_RGO_CHECK(assembler.CheckFace());
  brep = assembler.ReleaseBrep();
  // A missing brep after a passing face check is still reported as a failure.
  if (brep == nullptr) ZV_RGO_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}
