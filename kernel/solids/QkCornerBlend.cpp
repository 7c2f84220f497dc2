// Corner filling: the patch (three or four sides) or the quad patches around the centre (more
// sides) that close a corner between blend surfaces, tangent to each side's support. The
// patches are OCCT's constrained fillings (Coons patches whose cross-boundary tangents follow
// the supports along the sides), brought back as records and checked at 20 points per side.
#include <cmath>
#include <vector>

#include "QkGeomSupport.h"
#include "QkOcctGeometry.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkSurface.h"

#if KERNEL_WITH_OCCT
#include <Adaptor3d_CurveOnSurface.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <GeomFill_BoundWithSurf.hxx>
#include <GeomFill_ConstrainedFilling.hxx>
#include <GeomFill_SimpleBound.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomPlate_BuildPlateSurface.hxx>
#include <GeomPlate_CurveConstraint.hxx>
#include <GeomPlate_MakeApprox.hxx>
#include <GeomPlate_Surface.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <gp_Trsf.hxx>

#include "OcctBridge.h"
#endif

#if KERNEL_WITH_OCCT
namespace {

constexpr uint32_t kMaxSides = 64;
constexpr int kCheckPoints = 20;
// The plate's aim, relative to the corner's size, and how many times that a side may stray.
constexpr double kPlateAccuracy = 1e-4;
constexpr double kPlateSlack = 10.0;
// The filling's accuracy, relative to the corner's size: the tolerance its boundaries are
// approximated to in the corner's frame. Its sides are held to twice that (the approximation
// meets its tolerance at its sample points and may pass it a little between them), or to the
// tolerance where that is looser, so that a patch off its side by more than the filling reaches
// is refused (docs/limits.md gives how far the tests' corners lie from their patches).
constexpr double kFillAccuracy = 1e-5;
constexpr double kFillSlack = 2.0;

// One side as given: its curve, orientation, UV curve and support.
struct Side {
  const QkCurve* curve;
  bool reversed;
  const QkBSplineCurve* uv;
  const QkBSplineSurface* support;
  QkExtent1d interval;
  // The side's point and parameter at fraction f of its run (orientation applied).
  double At(double f) const { return interval.Evaluate(reversed ? 1.0 - f : f); }
};

// Deletes the patches made so far unless released.
struct Made {
  std::vector<QkBSplineSurface*> patches;
  Made() = default;
  Made(const Made&) = delete;
  Made& operator=(const Made&) = delete;
  ~Made() {
    for (QkBSplineSurface* p : patches) delete p;
  }
};

// A side's point and the support's unit normal at fraction f.
int32_t SidePoint(const Side& side, double f, QkVector3d& point, QkVector3d& normal) {
  const double t = side.At(f);
  int32_t rc = side.curve->EvaluatePoint(t, point);
  if (rc != 1000) return rc;
  QkVector3d uv;
  if ((rc = side.uv->EvaluatePoint(t, uv)) != 1000) return rc;
  return side.support->EvaluateNormal(QkVector2d(uv.x, uv.y), 0, 0, normal);
}

// Every side's 20 points (the part from f0 to f1) lie within the tolerance of one of the patches
// and the patch's normal there is parallel to the support's within the angle.
int32_t CheckSide(const Side& side, double f0, double f1, const std::vector<QkBSplineSurface*>& patches,
                  double tolerance, double angle) {
  for (int k = 0; k < kCheckPoints; ++k) {
    const double f = f0 + (f1 - f0) * (k + 0.5) / kCheckPoints;
    QkVector3d p, n;
    int32_t rc = SidePoint(side, f, p, n);
    if (rc != 1000) return rc;
    double best = 1e300;
    QkVector3d bestNormal(0, 0, 0);
    for (const QkBSplineSurface* patch : patches) {
      int found = 0;
      QkVector2d uv;
      QkVector3d closest, normal;
      double distance = 0.0;
      if ((rc = patch->ClosestPoint(p, found, uv, closest, distance)) != 1000) return rc;
      if (!found || distance >= best) continue;
      if ((rc = patch->EvaluateNormal(uv, 0, 0, normal)) != 1000) return rc;
      best = distance;
      bestNormal = normal;
    }
    if (!(best <= tolerance)) return QKG_FAIL(1001, "a corner patch leaves its side");
    if (std::acos(std::fmin(1.0, std::fabs(bestNormal.Dot(n)))) > angle)
      return QKG_FAIL(1001, "a corner patch is not tangent to its support");
  }
  return 1000;
}

struct OcctSide {
  Handle(Geom2d_BSplineCurve) uv;
  Handle(GeomAdaptor_Surface) support;
};

// The boundary along the side's part from fraction f0 to f1, tangent to the support.
Handle(GeomFill_Boundary) SideBound(const Side& side, const OcctSide& occt, double f0, double f1,
                                    double tolerance, double angle) {
  double a = side.At(f0), b = side.At(f1);
  if (a > b) std::swap(a, b);
  Handle(Geom2dAdaptor_Curve) curve = new Geom2dAdaptor_Curve(occt.uv, a, b);
  Adaptor3d_CurveOnSurface onSurface(curve, occt.support);
  return new GeomFill_BoundWithSurf(onSurface, tolerance, angle);
}

// A free boundary: the cubic from `from` leaving along `direction` to `to` (the model's points
// taken into the corner's frame `local`).
Handle(GeomFill_Boundary) InnerBound(const QkVector3d& fromModel, const QkVector3d& direction,
                                     const QkVector3d& toModel, const gp_Trsf& local,
                                     double tolerance, double angle) {
  auto take = [&](const QkVector3d& p) {
    const gp_Pnt q = gp_Pnt(p.x, p.y, p.z).Transformed(local);
    return QkVector3d(q.X(), q.Y(), q.Z());
  };
  const QkVector3d from = take(fromModel), to = take(toModel);
  const double length = from.DistanceBetween(to);
  const QkVector3d p1 = from + direction * (length / 3.0);
  const QkVector3d p2 = to + (p1 - to) * (1.0 / 3.0);
  TColgp_Array1OfPnt poles(1, 4);
  poles(1) = gp_Pnt(from.x, from.y, from.z);
  poles(2) = gp_Pnt(p1.x, p1.y, p1.z);
  poles(3) = gp_Pnt(p2.x, p2.y, p2.z);
  poles(4) = gp_Pnt(to.x, to.y, to.z);
  TColStd_Array1OfReal knots(1, 2);
  knots(1) = 0.0;
  knots(2) = 1.0;
  TColStd_Array1OfInteger mults(1, 2);
  mults(1) = 4;
  mults(2) = 4;
  Handle(Geom_BSplineCurve) cubic = new Geom_BSplineCurve(poles, knots, mults, 3);
  Handle(GeomAdaptor_Curve) adaptor = new GeomAdaptor_Curve(cubic);
  return new GeomFill_SimpleBound(adaptor, tolerance, angle);
}

// The filling of three or four boundaries (in the corner's frame) as a kernel surface, taken back
// into the model by `model`.
int32_t Fill(const QkContext& context, const std::vector<Handle(GeomFill_Boundary)>& bounds,
             const gp_Trsf& model, QkBSplineSurface*& out) {
  Handle(Geom_BSplineSurface) filled;
  const short type = qkocct::Guard([&]() -> short {
    GeomFill_ConstrainedFilling filling(8, 20);
    if (bounds.size() == 3)
      filling.Init(bounds[0], bounds[1], bounds[2], Standard_False);
    else
      filling.Init(bounds[0], bounds[1], bounds[2], bounds[3], Standard_False);
    filled = filling.Surface();
    if (filled.IsNull()) return qkocct::kCalledRoutine;
    filled->Transform(model);
    return qkocct::kOk;
  });
  if (type == qkocct::kMemory) return QKG_FAIL(1002, "no memory for the corner filling");
  if (type != qkocct::kOk) return QKG_FAIL(1001, "the corner cannot be filled");
  qkg::WorkStack work;
  ::surface record;
  U_inisur(&record);
  const short back = qkocct::Guard([&] { return qkocct::FromOcct(filled, &record, work.get()); });
  if (back == qkocct::kMemory) return QKG_FAIL(1002, "no memory for the corner patch");
  if (back != qkocct::kOk) return QKG_FAIL(1001, "the corner patch cannot become a record");
  return qkg::NewSurface(context, &record, out);
}

// The sides checked and bridged, with each side's start, end, middle and support normal there;
// 1001 when they do not close within the tolerance.
// The OCCT side of a corner works in the corner's own frame: the model moved so that the centre
// of the sides' starts lies at the origin and scaled by the inverse of the corner's size (the
// largest distance between two of those starts), its tolerances with it. The filling then sees
// the same corner wherever it lies and whatever its size: in the model's coordinates, far from
// the origin or large, its numbers would differ by their rounding and its tolerances relative to
// the corner's size, and the patch with them.
struct Corner {
  std::vector<Side> sides;
  std::vector<OcctSide> occt;
  std::vector<QkVector3d> starts, ends, mids, midNormals;
  gp_Trsf local, model;  // into the corner's frame and back
  double size = 1.0;
};

int32_t PrepareCorner(const QkTA<QkCurve*>& curves, const QkTA<QkOrTy>& orientations,
                      const QkTA<QkBSplineCurve*>& uvCurves, const QkTA<QkSurface*>& surfaces,
                      double tolerance, double angle, Corner& corner) {
  const uint32_t n = curves.GetSize();
  if (n < 3) return QKG_FAIL(1001, "a corner needs at least 3 sides");
  if (n > kMaxSides) return QKG_FAIL(1001, "a corner takes at most 64 sides");
  if (orientations.GetSize() != n || uvCurves.GetSize() != n || surfaces.GetSize() != n)
    return QKG_FAIL(1001, "a corner needs one orientation, UV curve and support per side");
  if (!std::isfinite(tolerance) || !(tolerance > 0.0) || !std::isfinite(angle) || !(angle > 0.0))
    return QKG_FAIL(1001, "corner tolerance or angle not positive");
  std::vector<Side>& sides = corner.sides;
  std::vector<OcctSide>& occt = corner.occt;
  sides.resize(n);
  occt.resize(n);
  for (uint32_t i = 0; i < n; ++i) {
    Side& s = sides[i];
    s.curve = curves[i];
    s.uv = uvCurves[i];
    const QkSurface* support = surfaces[i];
    if (!s.curve || !s.uv || !support || !support->IsKindOf(15002))
      return QKG_FAIL(1001, "a corner side lacks its curve, UV curve or B-spline support");
    s.support = static_cast<const QkBSplineSurface*>(support);
    if (orientations[i] != QK_OR_SAME && orientations[i] != QK_OR_OPPOSITE)
      return QKG_FAIL(1001, "a corner side's orientation is unknown");
    s.reversed = orientations[i] == QK_OR_OPPOSITE;
    s.interval = s.curve->GetNaturalInterval();
    if (QKG_CHECK_INTERVAL(s.interval) != 1000) return 1001;
    const QkExtent1d uvInterval = s.uv->GetNaturalInterval();
    if (std::fabs(uvInterval.GetMin() - s.interval.GetMin()) > 1e-9 * std::fmax(1.0, s.interval.GetLength()) ||
        std::fabs(uvInterval.GetMax() - s.interval.GetMax()) > 1e-9 * std::fmax(1.0, s.interval.GetLength()))
      return QKG_FAIL(1001, "a corner side's UV curve runs over another interval");
  }
  // The sides close: each ends where the next begins.
  std::vector<QkVector3d>& starts = corner.starts;
  std::vector<QkVector3d>& ends = corner.ends;
  std::vector<QkVector3d>& mids = corner.mids;
  std::vector<QkVector3d>& midNormals = corner.midNormals;
  starts.resize(n), ends.resize(n), mids.resize(n), midNormals.resize(n);
  for (uint32_t i = 0; i < n; ++i) {
    QkVector3d normal;
    int32_t rc = SidePoint(sides[i], 0.0, starts[i], normal);
    if (rc == 1000) rc = SidePoint(sides[i], 1.0, ends[i], normal);
    if (rc == 1000) rc = SidePoint(sides[i], 0.5, mids[i], midNormals[i]);
    if (rc != 1000) return rc;
  }
  for (uint32_t i = 0; i < n; ++i)
    if (ends[i].DistanceBetween(starts[(i + 1) % n]) > tolerance)
      return QKG_FAIL(1001, "the corner's sides do not close");
  // The corner's frame, from its sides alone.
  QkVector3d centre(0, 0, 0);
  for (const QkVector3d& p : starts) centre = centre + p;
  centre = centre / static_cast<double>(n);
  double size = 0.0;
  for (const QkVector3d& p : starts)
    for (const QkVector3d& q : starts) size = std::fmax(size, p.DistanceBetween(q));
  if (!(size > 0.0) || !std::isfinite(size)) return QKG_FAIL(1001, "the corner has no size");
  corner.size = size;
  gp_Trsf shift, shrink;
  shift.SetTranslation(gp_Vec(-centre.x, -centre.y, -centre.z));
  shrink.SetScale(gp_Pnt(0, 0, 0), 1.0 / size);
  corner.local = shrink * shift;
  corner.model = corner.local.Inverted();
  for (uint32_t i = 0; i < n; ++i) {
    const curve* uvRecord = sides[i].uv->GetGwNurbPointer();
    const surface* supportRecord = sides[i].support->GetGwNurbPointer();
    if (!uvRecord || !supportRecord) return QKG_FAIL(1001, "a corner side without a record");
    Handle(Geom_BSplineSurface) g;
    const short type = qkocct::Guard([&]() -> short {
      short t = qkocct::ToOcct2d(uvRecord, occt[i].uv);
      if (t == qkocct::kOk) t = qkocct::ToOcct(supportRecord, g);
      if (t == qkocct::kOk) {
        g->Transform(corner.local);
        occt[i].support = new GeomAdaptor_Surface(g);
      }
      return t;
    });
    if (type == qkocct::kMemory) return QKG_FAIL(1002, "no memory for a corner side");
    if (type != qkocct::kOk) return QKG_FAIL(1001, "a corner side cannot be bridged");
  }
  return 1000;
}


// The plate through every side, tangent to its support, approximated within `target` as one
// B-spline surface over a box that holds the sides, its normal on the side round which the sides
// run counter-clockwise.
int32_t Plate(const QkContext& context, const Corner& corner, double target, double angle,
              QkBSplineSurface*& out) {
  const uint32_t n = static_cast<uint32_t>(corner.sides.size());
  // The vector area of the sides' run and their points' centre.
  QkVector3d area(0, 0, 0), centre(0, 0, 0), previous(0, 0, 0);
  const uint32_t perSide = 8;
  for (uint32_t i = 0; i < n; ++i) {
    for (uint32_t k = 0; k < perSide; ++k) {
      QkVector3d p, normal;
      const int32_t rc = SidePoint(corner.sides[i], static_cast<double>(k) / perSide, p, normal);
      if (rc != 1000) return rc;
      if (i + k > 0) area = area + previous * p;
      centre = centre + p;
      previous = p;
    }
  }
  area = area + previous * corner.starts[0];
  centre = centre / static_cast<double>(n * perSide);
  // The plate is built in the corner's frame, its aim with it.
  const gp_Pnt localCentre = gp_Pnt(centre.x, centre.y, centre.z).Transformed(corner.local);
  const double aim = target / corner.size;
  Handle(Geom_BSplineSurface) made;
  const short type = qkocct::Guard([&]() -> short {
    GeomPlate_BuildPlateSurface plate(3, 15, 3, 1e-5, aim, angle, 0.1, Standard_False);
    for (uint32_t i = 0; i < n; ++i) {
      const Side& side = corner.sides[i];
      Handle(Geom2dAdaptor_Curve) uv =
          new Geom2dAdaptor_Curve(corner.occt[i].uv, side.interval.GetMin(), side.interval.GetMax());
      Handle(Adaptor3d_CurveOnSurface) onSupport =
          new Adaptor3d_CurveOnSurface(uv, corner.occt[i].support);
      plate.Add(new GeomPlate_CurveConstraint(onSupport, 1, 20, aim, angle, 0.1));
    }
    plate.Perform();
    if (!plate.IsDone()) return qkocct::kCalledRoutine;
    GeomPlate_MakeApprox approx(plate.Surface(), aim, 16, 7, aim, 0, GeomAbs_C1, 1.1);
    made = approx.Surface();
    if (made.IsNull()) return qkocct::kCalledRoutine;
    GeomAPI_ProjectPointOnSurf projection(localCentre, made);
    if (!projection.IsDone() || projection.NbPoints() == 0) return qkocct::kCalledRoutine;
    double u = 0.0, v = 0.0;
    projection.LowerDistanceParameters(u, v);
    gp_Pnt point;
    gp_Vec du, dv;
    made->D1(u, v, point, du, dv);
    const gp_Vec normal = du.Crossed(dv);
    if (normal.X() * area.x + normal.Y() * area.y + normal.Z() * area.z < 0.0) made->UReverse();
    made->Transform(corner.model);
    return qkocct::kOk;
  });
  if (type == qkocct::kMemory) return QKG_FAIL(1002, "no memory for the corner's plate");
  if (type != qkocct::kOk) return QKG_FAIL(1001, "the corner's plate cannot be made");
  qkg::WorkStack work;
  ::surface record;
  U_inisur(&record);
  const short back = qkocct::Guard([&] { return qkocct::FromOcct(made, &record, work.get()); });
  if (back == qkocct::kMemory) return QKG_FAIL(1002, "no memory for the corner's plate");
  if (back != qkocct::kOk) return QKG_FAIL(1001, "the corner's plate cannot become a record");
  return qkg::NewSurface(context, &record, out);
}

}  // namespace
#endif

int32_t QkBSplineSurface::CreateCornerBlend(const QkContext& context, const QkTA<QkCurve*>& curves,
                                            const QkTA<QkOrTy>& orientations,
                                            const QkTA<QkBSplineCurve*>& uvCurves,
                                            const QkTA<QkSurface*>& surfaces, double tolerance,
                                            double angle, QkTA<QkBSplineSurface*>& patches) {
  if (!qkgeo::Available()) return QKGEO_UNAVAILABLE();
#if KERNEL_WITH_OCCT
  Corner corner;
  int32_t prepared = PrepareCorner(curves, orientations, uvCurves, surfaces, tolerance, angle, corner);
  if (prepared != 1000) return prepared;
  const uint32_t n = curves.GetSize();
  const std::vector<Side>& sides = corner.sides;
  const std::vector<OcctSide>& occt = corner.occt;
  const std::vector<QkVector3d>& starts = corner.starts;
  const std::vector<QkVector3d>& ends = corner.ends;
  const std::vector<QkVector3d>& mids = corner.mids;
  const std::vector<QkVector3d>& midNormals = corner.midNormals;
  // The filling's accuracy is the corner's own (a fixed fraction of its size), so that a corner
  // comes out the same at every size; its sides are held to twice that, or to the tolerance
  // where it is looser.
  const double localTolerance = kFillAccuracy;
  const double hold = std::fmax(tolerance, kFillSlack * kFillAccuracy * corner.size);
  Made made;
  if (n <= 4) {
    std::vector<Handle(GeomFill_Boundary)> bounds;
    const short type = qkocct::Guard([&]() -> short {
      for (uint32_t i = 0; i < n; ++i)
        bounds.push_back(SideBound(sides[i], occt[i], 0.0, 1.0, localTolerance, angle));
      return qkocct::kOk;
    });
    if (type != qkocct::kOk) return QKG_FAIL(type == qkocct::kMemory ? 1002 : 1001, "a corner side cannot be bounded");
    QkBSplineSurface* patch = nullptr;
    const int32_t rc = Fill(context, bounds, corner.model, patch);
    if (rc != 1000) return rc;
    made.patches.push_back(patch);
  } else {
    // Around the centre: patch i fills the corner between side i and side i + 1.
    QkVector3d centre(0, 0, 0);
    for (const QkVector3d& m : mids) centre = centre + m;
    centre = centre / static_cast<double>(n);
    std::vector<QkVector3d> inward(n);
    for (uint32_t i = 0; i < n; ++i) {
      QkVector3d tangent = ends[i] - starts[i];
      QkVector3d d = midNormals[i] * tangent;
      if (d.Unitize() != 1000) return QKG_FAIL(1001, "a corner side has no inward direction");
      if (d.Dot(centre - mids[i]) < 0.0) d = -d;
      inward[i] = d;
    }
    // Lifted off the plane of the midpoints: half the height at which the sides' inward
    // tangent lines pass the centre's normal line (a sphere's cap within a few per cent).
    QkVector3d up(0, 0, 0);
    for (const QkVector3d& m : midNormals) up = up + m;
    if (up.Unitize() == 1000) {
      double height = 0.0;
      uint32_t counted = 0;
      for (uint32_t i = 0; i < n; ++i) {
        const double b = inward[i].Dot(up), denominator = 1.0 - b * b;
        if (!(denominator > 1e-6)) continue;
        const QkVector3d w0 = mids[i] - centre;
        height += (up.Dot(w0) - b * inward[i].Dot(w0)) / denominator;
        ++counted;
      }
      if (counted == n) centre = centre + up * (0.5 * height / n);
    }
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t j = (i + 1) % n;
      std::vector<Handle(GeomFill_Boundary)> bounds;
      const short type = qkocct::Guard([&]() -> short {
        bounds.push_back(SideBound(sides[i], occt[i], 0.5, 1.0, localTolerance, angle));
        bounds.push_back(SideBound(sides[j], occt[j], 0.0, 0.5, localTolerance, angle));
        bounds.push_back(
            InnerBound(mids[j], inward[j], centre, corner.local, localTolerance, angle));
        bounds.push_back(
            InnerBound(mids[i], inward[i], centre, corner.local, localTolerance, angle));
        return qkocct::kOk;
      });
      if (type != qkocct::kOk) return QKG_FAIL(type == qkocct::kMemory ? 1002 : 1001, "a corner side cannot be bounded");
      QkBSplineSurface* patch = nullptr;
      const int32_t rc = Fill(context, bounds, corner.model, patch);
      if (rc != 1000) return rc;
      made.patches.push_back(patch);
    }
  }
  for (uint32_t i = 0; i < n; ++i) {
    const int32_t rc = CheckSide(sides[i], 0.0, 1.0, made.patches, hold, angle);
    if (rc != 1000) return rc;
  }
  const uint32_t before = patches.GetSize();
  for (QkBSplineSurface* p : made.patches) patches.Add(p);
  if (patches.GetSize() != before + made.patches.size()) {
    patches.SetSize(before);
    return QKG_FAIL(1002, "no memory for the corner's patches");
  }
  made.patches.clear();
  return 1000;
#else
  (void)context, (void)curves, (void)orientations, (void)uvCurves, (void)surfaces;
  (void)tolerance, (void)angle, (void)patches;
  return QKGEO_UNAVAILABLE();
#endif
}

int32_t QkBSplineSurface::CreateCornerBlendSurface(const QkContext& context,
                                                   const QkTA<QkCurve*>& curves,
                                                   const QkTA<QkOrTy>& orientations,
                                                   const QkTA<QkBSplineCurve*>& uvCurves,
                                                   const QkTA<QkSurface*>& surfaces,
                                                   double tolerance, double angle,
                                                   QkBSplineSurface*& surface) {
  if (!qkgeo::Available()) return QKGEO_UNAVAILABLE();
#if KERNEL_WITH_OCCT
  if (curves.GetSize() <= 4) {
    QkTA<QkBSplineSurface*> patches;
    const int32_t rc = CreateCornerBlend(context, curves, orientations, uvCurves, surfaces,
                                         tolerance, angle, patches);
    if (rc != 1000) return rc;
    if (patches.GetSize() != 1) {
      for (uint32_t i = 0; i < patches.GetSize(); ++i) delete patches[i];
      return QKG_FAIL(1001, "the corner's filling is not one patch");
    }
    surface = patches[0];
    return 1000;
  }
  Corner corner;
  int32_t rc = PrepareCorner(curves, orientations, uvCurves, surfaces, tolerance, angle, corner);
  if (rc != 1000) return rc;
  // The plate aims at a ten-thousandth of the corner's size and must hold its sides within a
  // thousandth (what the face builder takes of an edge off its surface).
  double size = 0.0;
  for (const QkVector3d& p : corner.starts)
    for (const QkVector3d& q : corner.starts) size = std::fmax(size, p.DistanceBetween(q));
  const double target = std::fmax(tolerance, kPlateAccuracy * size);
  Made made;
  QkBSplineSurface* plate = nullptr;
  if ((rc = Plate(context, corner, target, angle, plate)) != 1000) return rc;
  made.patches.push_back(plate);
  for (const Side& side : corner.sides) {
    if ((rc = CheckSide(side, 0.0, 1.0, made.patches, kPlateSlack * target, angle)) != 1000) return rc;
  }
  made.patches.clear();
  surface = plate;
  return 1000;
#else
  (void)context, (void)curves, (void)orientations, (void)uvCurves, (void)surfaces;
  (void)tolerance, (void)angle, (void)surface;
  return QKGEO_UNAVAILABLE();
#endif
}
