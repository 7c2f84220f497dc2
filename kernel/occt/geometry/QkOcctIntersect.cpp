// The solids stand-in's intersection searches on Open CASCADE.
#include "QkOcctIntersect.h"

#include <cmath>

#include "QkOcctGeometry.h"
#include "qk/QkSurface.h"
#include "qk/qkos.h"

#if KERNEL_WITH_OCCT
#include <Adaptor3d_TopolTool.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_Line.hxx>
#include <IntCurveSurface_HInter.hxx>
#include <IntCurveSurface_IntersectionPoint.hxx>
#include <IntPatch_Intersection.hxx>
#include <IntPatch_WLine.hxx>
#include <IntSurf_LineOn2S.hxx>
#include <IntSurf_PntOn2S.hxx>
#include <gp_Dir.hxx>
#include <gp_Lin.hxx>
#include <gp_Pnt.hxx>

#include "QkOcctGeometryPrivate.h"
#endif

namespace qkgeo {

#if KERNEL_WITH_OCCT

namespace {
// Most points of all branches of one walk: beyond it the walk is refused (work budget).
constexpr int kMostBranchPoints = 200000;
}  // namespace

// Walks the intersection of the two surfaces from the given start parameters and appends each
// walked line as a branch of paired UV points, one on each surface. It returns 1000 when at least
// one branch is found. It returns 1001 when the walk fails, finds nothing or goes over the point
// budget.
int32_t WalkIntersection(const QkSurface& a, const QkExtent2d& boxA, const QkSurface& b,
                         const QkExtent2d& boxB, const QkVector2d& startA,
                         const QkVector2d& startB, double tolerance, double diagonal,
                         std::vector<std::vector<BranchPoint>>& branches) {
  // This check runs before any scaling or guarded call, so a test that switches OCCT off gets the
  // unavailable answer.
  if (!Available()) return QKGEO_UNAVAILABLE();
  const double scale = WorkingScale(tolerance, diagonal);
  return GuardCall(__FILE__, __LINE__, [&]() -> int32_t {
    Handle(Adaptor3d_Surface) sa = SurfaceOver(a, boxA, scale);
    Handle(Adaptor3d_Surface) sb = SurfaceOver(b, boxB, scale);
    Handle(Adaptor3d_TopolTool) da = new Adaptor3d_TopolTool(sa);
    Handle(Adaptor3d_TopolTool) db = new Adaptor3d_TopolTool(sb);
    IntPatch_Intersection walk;
    // The tolerance is floored at 1e-9 of the diagonal, then moved into the scaled copies' units.
    // For example, tolerance 1e-12 with diagonal 100 gives 1e-7 before scaling.
    const double tol = std::fmax(tolerance, 1e-9 * diagonal) * scale;
    // Steps of at most 1/200 of the box and a sag of at most 1e-4 of the size: a dense walk that
    // keeps distinct branches apart.
    walk.SetTolerances(tol, tol, 0.005, 1e-4 * diagonal * scale);
    // The start is given as parameters on each surface's own UV box, so the walk is anchored to
    // that point pair.
    walk.Perform(sa, da, sb, db, startA.x, startA.y, startB.x, startB.y, tol, tol);
    if (!walk.IsDone()) {
      qkos_ErrorMessage(1001, __FILE__, __LINE__, "OCCT: the walking intersection failed");
      return 1001;
    }
    int total = 0;
    for (int i = 1; i <= walk.NbLines(); ++i) {
      Handle(IntPatch_WLine) line = Handle(IntPatch_WLine)::DownCast(walk.Line(i));
      if (line.IsNull()) continue;
      const int n = line->NbPnts();
      total += n;
      // The budget counts the points of every walked line so far, including lines later dropped
      // for having one point. Throwing lets the guard report it as 1001 with this text.
      if (total > kMostBranchPoints) throw Standard_Failure("work budget: too many branch points");
      std::vector<BranchPoint> branch;
      branch.reserve(n);
      for (int k = 1; k <= n; ++k) {
        const IntSurf_PntOn2S& p = line->Point(k);
        double u1, v1, u2, v2;
        p.Parameters(u1, v1, u2, v2);
        branch.push_back({QkVector2d(u1, v1), QkVector2d(u2, v2)});
      }
      if (branch.size() > 1) branches.push_back(std::move(branch));
    }
    // This tests the whole vector, so branches the caller passed in also count as found.
    if (branches.empty()) {
      qkos_ErrorMessage(1001, __FILE__, __LINE__, "OCCT: no intersection branch from the start");
      return 1001;
    }
    return 1000;
  });
}

// Intersects the infinite line through `point` along `direction` with the surface over the box.
// Each hit is appended with its UV and its line parameter t, where point + t·direction is the hit.
int32_t LineHits(const QkSurface& s, const QkExtent2d& box, const QkVector3d& point,
                 const QkVector3d& direction, double tolerance, double diagonal,
                 std::vector<LineHit>& hits) {
  if (!Available()) return QKGEO_UNAVAILABLE();
  const double scale = WorkingScale(tolerance, diagonal);
  return GuardCall(__FILE__, __LINE__, [&]() -> int32_t {
    Handle(Adaptor3d_Surface) sa = SurfaceOver(s, box, scale);
    const double len = direction.Length();
    // gp_Dir normalises the direction, so OCCT's line parameter is a distance along a unit vector
    // in scaled units. A zero direction makes gp_Dir throw, which the guard turns into 1001.
    const gp_Lin lin(gp_Pnt(point.x * scale, point.y * scale, point.z * scale),
                     gp_Dir(direction.x, direction.y, direction.z));
    // The line as far as the box of the surface can reach (its diagonal beyond the point's
    // distance from the surface is enough).
    const double reach = (std::fmax(1.0, diagonal) * 4.0 + point.Length()) * scale;
    Handle(Geom_Line) gl = new Geom_Line(lin);
    // Hits farther than `reach` from the point are not searched. For example, diagonal 0.5 and a
    // point at the origin give reach 4 before scaling.
    Handle(GeomAdaptor_Curve) curve = new GeomAdaptor_Curve(gl, -reach, reach);
    IntCurveSurface_HInter inter;
    inter.Perform(curve, sa);
    if (!inter.IsDone()) {
      qkos_ErrorMessage(1001, __FILE__, __LINE__, "OCCT: the line intersection failed");
      return 1001;
    }
    for (int i = 1; i <= inter.NbPoints(); ++i) {
      const IntCurveSurface_IntersectionPoint& p = inter.Point(i);
      // W is undone by the scale and the direction's length. For example, with scale 10 and a
      // direction of length 2, a hit 6 units away has W 60, and 60/10/2 gives t = 3.
      hits.push_back({QkVector2d(p.U(), p.V()), p.W() / scale / len});
    }
    return 1000;
  });
}

#else

// Without OCCT, this reports 1001 and leaves `branches` untouched.
int32_t WalkIntersection(const QkSurface&, const QkExtent2d&, const QkSurface&, const QkExtent2d&,
                         const QkVector2d&, const QkVector2d&, double, double,
                         std::vector<std::vector<BranchPoint>>&) {
  return QKGEO_UNAVAILABLE();
}

// Without OCCT, this reports 1001 and leaves `hits` untouched.
int32_t LineHits(const QkSurface&, const QkExtent2d&, const QkVector3d&, const QkVector3d&,
                 double, double, std::vector<LineHit>&) {
  return QKGEO_UNAVAILABLE();
}

#endif

}  // namespace qkgeo
