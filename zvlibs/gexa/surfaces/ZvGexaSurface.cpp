// The surface base class: its defaults, the walk through parameter wrappers and the NURBS
// utilities shared by the surface classes.
#include "ZvGexaSurface.h"

#include <cmath>
#include <functional>
#include <utility>

#include "ZvGexaBoxKnotWeight.h"
#include "ZvGexaParameterWrappers.h"
#include "ZvGexaRestrictedSurfaces.h"
#include "ZvGexaStack.h"

namespace {

// Used twice: as the tolerance of the NURBS form made for box and closure queries, and as the
// margin GetMinMaxBox adds on every side, so a form that strays from the surface by up to that
// much still leaves the surface inside the box.
constexpr double kBoxTolerance = 0.001;
// Largest absolute dot product MakePerpendicularAxes accepts between two directions it treats as
// square to each other.
constexpr double kPerpendicular = 1e-8;
// The points each way at which a surface's NURBS form is measured against the surface.
constexpr unsigned kMeasureGrid = 33;

// The five minor types that only rewrap another surface's parameters; offset, trimmed and extended
// surfaces are not among them, so the walk stops at those.
bool IsParameterWrapper(ZvGexaSurfaceMinorType type) {
  switch (type) {
    case kZvGexaSurfaceInverted:
    case kZvGexaSurfaceSwapped:
    case kZvGexaSurfaceReparameterized:
    case kZvGexaSurfacePeriodic:
    case kZvGexaSurfaceIgnoreParameterization:
      return true;
    default:
      return false;
  }
}

// The next surface of the walk, or null at a surface that is no wrapper (or holds no base).
const ZvGexaSurface* NextInWalk(const ZvGexaSurface* s) {
  // A wrapper type that holds no base gives null as well, which ends the walk at that wrapper.
  return IsParameterWrapper(s->GetMinorType()) ? s->GetWrappedSurface() : nullptr;
}

// Plain three-component dot product, used by the square check in MakePerpendicularAxes.
double Dot(const point& a, const point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

// ---- Defaults --------------------------------------------------------------------------------

ZvGexaSurface::~ZvGexaSurface() {}

ZvResultCode ZvGexaSurface::MakeCopy(ZvGexaObject*& copy) const {
  ZV_CHECK(ZvGexaForwardCopy(*this, copy));
  return ZV_OK;
}

// The NURBS record lives on the local stack and is gone when it unwinds; only the copied box
// leaves the method. Example: a form box of [0, 1] in x comes back as [-0.001, 1.001].
ZvResultCode ZvGexaSurface::GetMinMaxBox(minmaxbox& box) const {
  ZvGexaStack stack;
  surface* record = nullptr;
  ZV_CHECK(MakeNurbs(stack(), kBoxTolerance, record));
  minmaxbox nurbsBox;
  ZV_CHECK(ZvNurbsResult(N_surbox(record, &nurbsBox)));
  ExpandBoxAbsolute(nurbsBox, kBoxTolerance);
  box = nurbsBox;
  return ZV_OK;
}

bool ZvGexaSurface::CanEvaluate() const { return false; }

ZvResultCode ZvGexaSurface::Evaluate(double, double, point&) const { ZV_FAIL_WITH(ZV_FAIL); }

bool ZvGexaSurface::CanEvaluateDeriv() const { return false; }

ZvResultCode ZvGexaSurface::EvaluateDeriv(double, double, point&, point&, point&) const {
  ZV_FAIL_WITH(ZV_FAIL);
}

// True only when both evaluations that EvaluateUnitNormal calls are available.
bool ZvGexaSurface::CanEvaluateUnitNormal() const { return CanEvaluate() && CanEvaluateDeriv(); }

ZvResultCode ZvGexaSurface::EvaluateUnitNormal(double u, double v, point& p, point& n) const {
  point at, su, sv, suv;
  ZV_CHECK(Evaluate(u, v, at));
  ZV_CHECK(EvaluateDeriv(u, v, su, sv, suv));
  point normal;
  // The normal is Su x Sv, so its direction follows the class's own u and v order: exchanging them
  // flips it.
  G_veccro(&su, &sv, &normal);
  // G_vecnip normalises in place; a zero cross product at a degenerate point fails here with the
  // library's code, leaving p and n unwritten.
  ZV_CHECK(ZvNurbsResult(G_vecnip(&normal)));
  p = at;
  n = normal;
  return ZV_OK;
}

bool ZvGexaSurface::CanDropPoint() const { return false; }

ZvResultCode ZvGexaSurface::DropPoint(const point&, double&, double&) const {
  ZV_FAIL_WITH(ZV_FAIL);
}

bool ZvGexaSurface::CanCorrectForNurbsParameterization() const { return false; }

ZvResultCode ZvGexaSurface::CorrectForNurbsParameterization(double, double, double&,
                                                            double&) const {
  ZV_FAILURE("Cannot correct NURBS parameterization");
}

bool ZvGexaSurface::IsInfinite() const { return false; }

ZvResultCode ZvGexaSurface::BoundInfinite(double, double, double, double) {
  ZV_FAIL_WITH(ZV_FAIL);
}

ZvResultCode ZvGexaSurface::BoundInfinite(const minmaxbox* box, const ZvStdVector<point>&) {
  ZV_CHECK(BoundInfinite(box));
  return ZV_OK;
}

ZvResultCode ZvGexaSurface::BoundInfinite(const minmaxbox*) { ZV_FAIL_WITH(ZV_FAIL); }

ZvResultCode ZvGexaSurface::MakeNurbs(stacks* stack, double tol, double umin, double umax,
                                      double vmin, double vmax, surface*& record) const {
  // The range is in the class's parameters; when those are not the form's, the two corners (umin,
  // vmin) and (umax, vmax) are mapped separately before the cut.
  if (!NurbsParameterizationCorrect()) {
    // Without a correction the range cannot be placed on the form, so the call refuses with 1001
    // rather than reach the default corrector, which ends the process.
    if (!CanCorrectForNurbsParameterization()) ZV_FAIL_WITH(ZV_FAIL);
    double nu = 0, nv = 0;
    ZV_CHECK(CorrectForNurbsParameterization(umin, vmin, nu, nv));
    umin = nu;
    vmin = nv;
    ZV_CHECK(CorrectForNurbsParameterization(umax, vmax, nu, nv));
    umax = nu;
    vmax = nv;
  }
  surface* made = nullptr;
  ZV_CHECK(MakeNurbs(stack, tol, made));
  // The bounds pass through ZvAdjustParametersIfNearKnot before N_toossg, which is given the same
  // record as its input and its output, so the cut record stays on the caller's stack.
  ZvAdjustParametersIfNearKnot(made, umin, umax, vmin, vmax);
  ZV_CHECK(ZvNurbsResult(N_toossg(made, umin, umax, vmin, vmax, made, stack, stack)));
  record = made;
  return ZV_OK;
}

ZvResultCode ZvGexaSurface::MakeMeasuredNurbs(stacks* stack, double tol, surface*& record,
                                              double& deviation) const {
  surface* made = nullptr;
  ZV_CHECK(MakeNurbs(stack, tol, made));
  double measured = 0;
  // A failed measurement is not an error: the deviation falls back to tol and the form is still
  // handed over.
  if (ZvMeasureNurbsForm(*this, made, kMeasureGrid, measured) != ZV_OK) measured = tol;
  record = made;
  deviation = measured;
  return ZV_OK;
}

namespace {

// The distance of p from the surface, by the surface's own distance or by its projection.
ZvResultCode DistanceFrom(const ZvGexaSurface& s, const point& p, double& distance) {
  // The class's own distance comes first; otherwise the point is dropped onto the surface and
  // measured against the evaluated foot, and a failure in either step fails the whole measurement.
  if (s.CanFindDistanceToSurface()) return s.FindDistanceToSurface(p, distance);
  double u = 0, v = 0;
  point foot;
  if (s.DropPoint(p, u, v) != ZV_OK || s.Evaluate(u, v, foot) != ZV_OK) return ZV_FAIL;
  distance = Distance(p, foot);
  return ZV_OK;
}

// The form's points on a grid of its knot box measured by their distance from the surface.
ZvResultCode MeasureByDistance(const ZvGexaSurface& s, const surface* form, unsigned count,
                               double& deviation) {
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  // The grid spans the form's knot box, not the surface's parameters, since each form point is
  // judged only by its distance from the surface.
  if (U_surpar(form, &u0, &u1, &v0, &v1) != 0) return ZV_FAIL;
  double worst = 0;
  for (unsigned i = 0; i < count; ++i)
    for (unsigned j = 0; j < count; ++j) {
      // With count 33, i runs from 0 to 32 and u = u0 + (u1 - u0) * i / 32, so i = 0 and i = 32
      // land exactly on both ends.
      const double u = u0 + (u1 - u0) * i / (count - 1), v = v0 + (v1 - v0) * j / (count - 1);
      point at;
      double d = 0;
      // Each point is evaluated from below (1) except at the upper end of its direction (2), as
      // ZvCheckNurbsInLocalFrame does; any failing step or infinite distance fails the whole grid.
      if (N_surevn(form, u, v, u < u1 ? 1 : 2, v < v1 ? 1 : 2, &at) != 0 ||
          DistanceFrom(s, at, d) != ZV_OK || !std::isfinite(d))
        return ZV_FAIL;
      worst = std::fmax(worst, d);
    }
  deviation = worst;
  return ZV_OK;
}

}  // namespace

ZvResultCode ZvMeasureNurbsAtMappedParameters(
    const ZvGexaSurface& s, const surface* form, unsigned count,
    const std::function<ZvResultCode(double, double, double&, double&)>& map,
    double& deviation) {
  double a0 = 0, a1 = 0, b0 = 0, b1 = 0, u1 = 0, v1 = 0, unused = 0;
  // count must be at least 2 because count - 1 divides the step; both lower bounds of the form
  // land in one scratch variable, since only u1 and v1 choose the evaluation side.
  if (!form || count < 2 || s.GetParameterRange(a0, a1, b0, b1) != ZV_OK ||
      U_surpar(form, &unused, &u1, &unused, &v1) != 0)
    return ZV_FAIL;
  double worst = 0;
  for (unsigned i = 0; i < count; ++i)
    for (unsigned j = 0; j < count; ++j) {
      // The grid covers the surface's own rectangle; nu and nv start as u and v, so a map that
      // returns without writing them acts as the identity.
      const double u = a0 + (a1 - a0) * i / (count - 1), v = b0 + (b1 - b0) * j / (count - 1);
      double nu = u, nv = v;
      point on, at;
      if (map(u, v, nu, nv) != ZV_OK || s.Evaluate(u, v, on) != ZV_OK ||
          N_surevn(form, nu, nv, nu < u1 ? 1 : 2, nv < v1 ? 1 : 2, &at) != 0)
        return ZV_FAIL;
      const double d = Distance(on, at);
      if (!std::isfinite(d)) return ZV_FAIL;
      worst = std::fmax(worst, d);
    }
  deviation = worst;
  return ZV_OK;
}

ZvResultCode ZvMeasureNurbsForm(const ZvGexaSurface& s, const surface* form, unsigned count,
                                double& deviation) {
  if (!form || count < 2) return ZV_FAIL;
  // When the class's parameters are the form's, the map needs to do nothing.
  const bool same = s.NurbsParameterizationCorrect();
  // The parameter-grid way needs Evaluate plus either identical parameters or a correction;
  // otherwise the distance way is tried, which needs a distance function or DropPoint with
  // Evaluate.
  if (!s.CanEvaluate() || (!same && !s.CanCorrectForNurbsParameterization())) {
    if (!s.CanFindDistanceToSurface() && !(s.CanDropPoint() && s.CanEvaluate())) return ZV_FAIL;
    return MeasureByDistance(s, form, count, deviation);
  }
  return ZvMeasureNurbsAtMappedParameters(
      s, form, count,
      [&s, same](double u, double v, double& nu, double& nv) -> ZvResultCode {
        // Returning at once leaves nu and nv holding u and v.
        if (same) return ZV_OK;
        return s.CorrectForNurbsParameterization(u, v, nu, nv);
      },
      deviation);
}

ZvResultCode ZvGexaSurface::IsClosed(bool& inU, bool& inV) const {
  ZvGexaStack stack;
  surface* record = nullptr;
  ZV_CHECK(MakeNurbs(stack(), kBoxTolerance, record));
  // Only a result of exactly 1 counts as closed; direction 1 fills inU and 2 fills inV.
  inU = U_issurc(record, 1) == 1;
  inV = U_issurc(record, 2) == 1;
  return ZV_OK;
}

void ZvGexaSurface::CanOnlyEvaluateInParameterRange(bool& inU, bool& inV) const {
  inU = false;
  inV = false;
}

ZvResultCode ZvGexaSurface::FindSingularities(double tol, bool& atU0, bool& atU1, bool& atV0,
                                              bool& atV1) const {
  if (!CanEvaluate()) ZV_FAIL_WITH(ZV_FAIL);
  double umin = 0, umax = 0, vmin = 0, vmax = 0;
  ZV_CHECK(GetParameterRange(umin, umax, vmin, vmax));
  const double um = (umin + umax) / 2;
  const double vm = (vmin + vmax) / 2;
  // Each side: its first corner against the middle of the side.
  struct Side {
    double u0, v0, u1, v1;
    bool* flag;
  };
  // Each side is judged by two points only, its first corner and its midpoint. With range [0, 4] x
  // [0, 2], atU0 compares (0, 0) with (0, 1) and atV1 compares (0, 2) with (2, 2); a side
  // collapsed to a pole gives distance 0, below any positive tol.
  const Side sides[] = {{umin, vmin, umin, vm, &atU0},
                        {umax, vmin, umax, vm, &atU1},
                        {umin, vmin, um, vmin, &atV0},
                        {umin, vmax, um, vmax, &atV1}};
  for (const Side& side : sides) {
    point corner, middle;
    ZV_CHECK(Evaluate(side.u0, side.v0, corner));
    ZV_CHECK(Evaluate(side.u1, side.v1, middle));
    *side.flag = tol > Distance(corner, middle);
  }
  return ZV_OK;
}

uint32_t ZvGexaSurface::CanFindDistanceToSurface() const { return 0; }

ZvResultCode ZvGexaSurface::FindDistanceToSurface(point, double&) const {
  ZV_FAIL_WITH(ZV_FAIL);
}

void ZvGexaSurface::Draw() const { Draw(10, 10); }

void ZvGexaSurface::Draw(uint32_t, uint32_t) const {}

const ZvGexaSurface* ZvGexaSurface::GetWrappedSurface() const { return nullptr; }

ZvResultCode ZvGexaSetTypeString(ZvStdString& text, const char* words) {
  text = words;
  // A string left in its error state after the assignment is reported as ZV_OUT_OF_MEMORY.
  if (text.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

// ---- Wrapper walk ----------------------------------------------------------------------------

const ZvGexaSurface* GetBaseSurface(const ZvGexaSurface* s) {
  // The loop follows GetWrappedSurface only while the current surface has a wrapper type, ending
  // at the first non-wrapper or at a wrapper that holds no base.
  ZV_ASSERT(s != nullptr);
  while (const ZvGexaSurface* next = NextInWalk(s)) s = next;
  return s;
}

ZvGexaSurface* GetBaseSurface(ZvGexaSurface* s) {
  // The mutable form reuses the const walk and casts the result back for a caller that passed a
  // mutable surface.
  return const_cast<ZvGexaSurface*>(GetBaseSurface(static_cast<const ZvGexaSurface*>(s)));
}

ZvGexaSurfaceMinorType GetBaseType(const ZvGexaSurface* s) {
  return GetBaseSurface(s)->GetMinorType();
}

ZvGexaSurfaceMinorType GetBaseType(const ZvStdAutoPtr<ZvGexaSurface>& s) {
  return GetBaseType(s.get());
}

bool ContainsInvertedSurface(const ZvGexaSurface* s) {
  ZV_ASSERT(s != nullptr);
  // The test runs on every surface the walk visits, the final non-wrapper included.
  for (; s; s = NextInWalk(s))
    if (s->GetMinorType() == kZvGexaSurfaceInverted) return true;
  return false;
}

ZvResultCode CopyWithoutInvertedSurfaces(const ZvGexaSurface* s,
                                         ZvStdAutoPtr<ZvGexaSurface>& out) {
  ZV_ASSERT(s != nullptr);
  const ZvGexaSurface* base = s->GetWrappedSurface();
  const ZvGexaSurfaceMinorType type = s->GetMinorType();
  // A wrapper without a base falls through to the plain copy below like any other surface.
  if (IsParameterWrapper(type) && base) {
    // The chain below first; each wrapper but the inverted one rebuilds its own layer over it.
    ZV_CHECK(CopyWithoutInvertedSurfaces(base, out));
    switch (type) {
      case kZvGexaSurfaceSwapped:
        ZV_CHECK(ZvGexaSwappedSurface::SwapSurface(out));
        break;
      case kZvGexaSurfaceReparameterized: {
        // The static casts rest on the minor type matching the class, which the switch on
        // GetMinorType supplies.
        const auto* r = static_cast<const ZvGexaReparameterizedSurface*>(s);
        ZV_CHECK(ZvGexaReparameterizedSurface::ReparameterizeSurface(
            out, r->UScale(), r->UOffset(), r->VScale(), r->VOffset()));
        break;
      }
      case kZvGexaSurfacePeriodic: {
        const auto* p = static_cast<const ZvGexaPeriodicSurface*>(s);
        ZV_CHECK(
            ZvGexaPeriodicSurface::PeriodicSurface(out, p->GetPeriodicInU(), p->GetPeriodicInV()));
        break;
      }
      case kZvGexaSurfaceIgnoreParameterization:
        ZV_CHECK(ZvGexaIgnoreParameterizationSurface::MarkParameterizationBad(out));
        break;
      // Skipping the inverted layer leaves out holding the copy of everything beneath it.
      default:  // inverted: dropped
        break;
    }
    return ZV_OK;
  }
  ZvGexaSurface* copy = nullptr;
  ZvResultCode rc = s->MakeCopy(copy);
  // A copy handed back together with a failing code is still kept in out before the code is
  // returned.
  if (copy) out.reset(copy);
  if (rc != ZV_OK) ZV_FAIL_WITH(rc);
  return ZV_OK;
}

// ---- NURBS utilities -------------------------------------------------------------------------

namespace {

// Mirrors a knot vector: reversed, then every knot measured back from the old last knot.
void MirrorKnots(double* knots, int32_t last) {
  // Pairs i with last - i until they meet, so the middle knot of an odd count stays where it is.
  for (int32_t i = 0; i < last - i; ++i) std::swap(knots[i], knots[last - i]);
  const double c = knots[0];
  // After the reversal c is the old last knot. Example: {1, 1, 2, 4, 4} reverses to {4, 4, 2, 1,
  // 1} and becomes {0, 0, 2, 3, 3}, each knot now 4 minus its old value.
  for (int32_t i = 0; i <= last; ++i) knots[i] = c - knots[i];
}

}  // namespace

ZvResultCode ZvBreakUpSurface(const surface* record, ZvSurfaceNet& net) {
  // A non-zero library result becomes 1001; on success every field of net is filled from the
  // record.
  if (U_surbre(record, &net.n, &net.m, &net.P, &net.p, &net.q, &net.r, &net.t, &net.U, &net.V) !=
      0)
    ZV_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

ZvResultCode ZvReverseSurfaceU(surface*& record) {
  ZvSurfaceNet net;
  ZV_CHECK(ZvBreakUpSurface(record, net));
  for (int32_t j = 0; j <= net.m; ++j)
    for (int32_t i = 0; i < net.n - i; ++i) std::swap(net.P[i][j], net.P[net.n - i][j]);
  // The u knots are mirrored over r, the highest u knot index, so poles and knots reverse together
  // and u runs backwards over the same surface.
  MirrorKnots(net.U, net.r);
  return ZV_OK;
}

ZvResultCode ZvReverseSurfaceV(surface*& record) {
  ZvSurfaceNet net;
  ZV_CHECK(ZvBreakUpSurface(record, net));
  for (int32_t i = 0; i <= net.n; ++i)
    for (int32_t j = 0; j < net.m - j; ++j) std::swap(net.P[i][j], net.P[i][net.m - j]);
  MirrorKnots(net.V, net.t);
  return ZV_OK;
}

ZvResultCode TransformSurfaceToLocalFrame(const point& origin, const point& x, const point& y,
                                          const point& z, surface* record) {
  ZvGexaStack stack;
  rmatrix* matrix = nullptr;
  ZV_CHECK(MakeRawTransform(stack(), matrix));
  const point O = ZvMakePoint(0, 0, 0);
  const point X = ZvMakeVector(1, 0, 0);
  const point Y = ZvMakeVector(0, 1, 0);
  const point Z = ZvMakeVector(0, 0, 1);
  // G_traort builds the matrix from the given frame to the world frame built from O, X, Y, Z, so
  // N_surtra moves the record into the frame's local coordinates; the matrix lives only on the
  // local stack.
  ZV_CHECK(ZvNurbsResult(G_traort(&origin, &x, &y, &z, &O, &X, &Y, &Z, matrix, stack())));
  ZV_CHECK(ZvNurbsResult(N_surtra(record, matrix)));
  return ZV_OK;
}

ZvResultCode MakePerpendicularAxes(const point& d, point& x, point& y) {
  // The frame with d as its z axis chooses x and y the same way.
  ZvCoordinateSystem frame;
  ZV_CHECK(frame.SetSystemNormal(ZvMakePoint(0, 0, 0), d));
  const point& ax = frame.GetXAxis();
  const point& ay = frame.GetYAxis();
  point z;
  G_veccro(&ax, &ay, &z);
  // Accepts the axes when all three dot products are below 1e-8 and x x y points the same way as
  // d, making (x, y, d) right-handed; a frame failing the check stops before x and y are written.
  const bool square = std::fabs(Dot(ax, ay)) < kPerpendicular &&
                      std::fabs(Dot(ax, d)) < kPerpendicular &&
                      std::fabs(Dot(ay, d)) < kPerpendicular && ZvPointsSameWay(z, d);
  ZV_CHECK(zv_assert2(square, __FILE__, __LINE__, kZvFailsCorrectnessCheck));
  x = ax;
  y = ay;
  return ZV_OK;
}

ZvResultCode ZvMakeAxisFrame(const point& origin, const point& axis, ZvCoordinateSystem& frame) {
  point x, y;
  ZV_CHECK(MakePerpendicularAxes(axis, x, y));
  ZvCoordinateSystem made;
  // Built in a local frame and assigned at the end, so frame is unchanged when an axis or
  // SetSystem call fails.
  ZV_CHECK(made.SetSystem(origin, x, y, axis));
  frame = made;
  return ZV_OK;
}

ZvResultCode GetLocalZRangeOfBox(const minmaxbox* box, const ZvCoordinateSystem& frame,
                                 double& zMin, double& zMax) {
  double x[2], y[2], z[2];
  G_boxbre(box, &x[0], &x[1], &y[0], &y[1], &z[0], &z[1]);
  double lo = 1e50, hi = -1e50;
  // The bits of corner choose the bounds: bit 0 picks x, bit 1 y, bit 2 z, so corner 5 (binary
  // 101) is (x[1], y[0], z[1]). All eight corners replace the 1e50 starting values unless a
  // conversion fails first.
  for (int corner = 0; corner < 8; ++corner) {
    double a = 0, b = 0, c = 0;
    ZV_CHECK(frame.GlobalToLocal(ZvMakePoint(x[corner & 1], y[(corner >> 1) & 1],
                                             z[(corner >> 2) & 1]),
                                 a, b, c));
    if (c < lo) lo = c;
    if (c > hi) hi = c;
  }
  zMin = lo;
  zMax = hi;
  return ZV_OK;
}
