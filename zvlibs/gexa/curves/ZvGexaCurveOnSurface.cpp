// Curves on surfaces.
#include "ZvGexaCurveOnSurface.h"

#include <algorithm>

#include "ZvGexaBoxKnotWeight.h"
#include "ZvGexaCompositeCurve.h"
#include "ZvGexaCurveApproximation.h"
#include "ZvGexaIntersectionCurve.h"
#include "ZvGexaRecords.h"
#include "ZvGexaSerialize.h"
#include "ZvGexaStack.h"
#include "ZvGexaSurfaceCurveParts.h"

namespace {

// The UV curves are split at their breaks within this tolerance, whatever the caller's.
constexpr double kUVTolerance = 1e-5;
// The least width of the rectangle an infinite surface is bounded to.
constexpr double kLeastWidth = 0.001;

// The point of the kernel user-defined curve at t, which the approximation follows.
ZvResultCode AdapterPoint(const void* context, double t, point& p) {
  QkVector3d q;
  // The context is the adapter built in LiftCurve; a failure from its evaluation is passed on as
  // is, and p is then left unchanged.
  ZvResultCode rc = static_cast<const TempCurveEvalClass*>(context)->EvaluatePoint(t, q);
  if (rc != ZV_OK) return rc;
  p = ZvMakePoint(q.x, q.y, q.z);
  return ZV_OK;
}

}  // namespace

// The object owns both parts, so whatever AssumeCurveAndSurface or SetCurveAndSurface stored is
// deleted here.
ZvGexaCurveOnSurface::~ZvGexaCurveOnSurface() {
  delete m_surface;
  delete m_curve;
}

// Each method that dereferences the parts calls this first and fails with ZV_FAIL when either is
// still null, as on a freshly constructed object.
ZvResultCode ZvGexaCurveOnSurface::Parts() const {
  if (!m_curve || !m_surface) ZV_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

ZvResultCode ZvGexaCurveOnSurface::AssumeCurveAndSurface(ZvGexaCurve* curve,
                                                         ZvGexaSurface* surface) {
  // The check comes before any deletion, so a refused surface leaves the held parts in place and
  // the new ones with the caller.
  ZV_CHECK(zv_assert2(!ContainsInvertedSurface(surface), __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  // Passing a part that is already held keeps it alive instead of deleting the object that is
  // about to be stored.
  if (curve != m_curve) delete m_curve;
  if (surface != m_surface) delete m_surface;
  m_curve = curve;
  m_surface = surface;
  return ZV_OK;
}

ZvResultCode ZvGexaCurveOnSurface::SetCurveAndSurface(const ZvGexaCurve* curve,
                                                      const ZvGexaSurface* surface) {
  ZvStdAutoPtr<ZvGexaCurve> curveCopy;
  ZvStdAutoPtr<ZvGexaSurface> surfaceCopy;
  // Both copies are made before the old parts are deleted, so a failed copy leaves this object
  // unchanged.
  ZV_CHECK(ZvCopyCurveAndSurface(curve, surface, curveCopy, surfaceCopy));
  delete m_curve;
  delete m_surface;
  m_curve = curveCopy.release();
  m_surface = surfaceCopy.release();
  return ZV_OK;
}

ZvResultCode ZvGexaCurveOnSurface::CreateByAssuming(ZvStdAutoPtr<ZvGexaSurface>& surface,
                                                    ZvStdAutoPtr<ZvGexaCurve>& curve,
                                                    ZvStdAutoPtr<ZvGexaCurve>& result) {
  if (!surface.get() || !curve.get()) ZV_FAIL_WITH(ZV_FAIL);
  // The UV curve's box bounds the surface. For example, u from 2 to 2.0004 is narrower than 0.001,
  // so xmax becomes 2.0014. Blend surfaces are never bounded this way.
  if (surface->IsInfinite() && GetBaseType(surface.get()) != kZvGexaSurfaceBlend) {
    minmaxbox uv;
    ZV_CHECK(curve->GetMinMaxBox(uv));
    if (uv.xmax - uv.xmin < kLeastWidth) uv.xmax += kLeastWidth;
    if (uv.ymax - uv.ymin < kLeastWidth) uv.ymax += kLeastWidth;
    ZV_CHECK(surface->BoundInfinite(uv.xmin, uv.xmax, uv.ymin, uv.ymax));
  }
  // AssumeCurveAndSurface refuses inverted surfaces, so the surface is swapped for a copy without
  // them before the parts are handed over.
  if (ContainsInvertedSurface(surface.get())) {
    ZvStdAutoPtr<ZvGexaSurface> plain;
    ZV_CHECK(CopyWithoutInvertedSurfaces(surface.get(), plain));
    surface.reset(plain.release());
  }
  ZvGexaCurveOnSurface* made = new ZvGexaCurveOnSurface;
  if (!made) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // If AssumeCurveAndSurface fails it has stored nothing, so deleting `made` leaves the caller's
  // parts untouched.
  ZvStdAutoPtr<ZvGexaCurve> held(made);
  ZV_CHECK(made->AssumeCurveAndSurface(curve.get(), surface.get()));
  // Ownership is released only after the new object holds the parts; releasing earlier would leak
  // them on failure.
  curve.release();
  surface.release();
  result.reset(held.release());
  return ZV_OK;
}

ZvResultCode ZvGexaCurveOnSurface::IsOkay() const {
  ZV_CHECK(Parts());
  ZV_CHECK(m_curve->IsOkay());
  ZV_CHECK(m_surface->IsOkay());
  return ZV_OK;
}

// Clamps each coordinate only in the directions where the surface evaluates only inside its range.
// For example, with u in [0, 1], u = 1.2 becomes 1. When neither direction is limited, the range
// is never fetched.
ZvResultCode ZvGexaCurveOnSurface::MoveUVToSurface(point& uv) const {
  bool inU = false, inV = false;
  m_surface->CanOnlyEvaluateInParameterRange(inU, inV);
  if (!inU && !inV) return ZV_OK;
  double umin = 0, umax = 0, vmin = 0, vmax = 0;
  ZV_CHECK(m_surface->GetParameterRange(umin, umax, vmin, vmax));
  if (inU) uv.x = std::min(std::max(uv.x, umin), umax);
  if (inV) uv.y = std::min(std::max(uv.y, vmin), vmax);
  return ZV_OK;
}

ZvResultCode ZvGexaCurveOnSurface::Lift(const point& onUVCurve, point& p) const {
  point uv = onUVCurve;
  ZV_CHECK(MoveUVToSurface(uv));
  ZV_CHECK(m_surface->Evaluate(uv.x, uv.y, p));
  return ZV_OK;
}

ZvResultCode ZvGexaCurveOnSurface::GetApproximateMinMaxBox(const ZvGexaCurveOnSurface& source,
                                                           minmaxbox& box) {
  ZvStdVector<point> samples;
  // With no samples, the box stays the default-constructed one.
  ZV_CHECK(ZvSampleCurveForBox(source.m_curve, samples));
  minmaxbox made;
  for (uint32_t i = 0; i < samples.size(); ++i) {
    point p;
    ZV_CHECK(source.Lift(samples[i], p));
    if (i == 0)
      SetBoxToPoint(p, made);
    else
      AddPointToBox(p, made);
  }
  box = made;
  return ZV_OK;
}

ZvResultCode ZvGexaCurveOnSurface::GetMinMaxBox(minmaxbox& box) const {
  ZV_CHECK(Parts());
  minmaxbox made;
  if (m_curve->CanEvaluate() && m_surface->CanEvaluate()) {
    ZV_CHECK(GetApproximateMinMaxBox(*this, made));
    // The box is built from samples and can miss extremes that lie between them, so it is grown.
    ExpandBoxRelative(made, 1);
  } else {
    ZV_CHECK(m_surface->GetMinMaxBox(made));
  }
  box = made;
  return ZV_OK;
}

ZvResultCode ZvGexaCurveOnSurface::Transform(const rmatrix* matrix) {
  ZV_CHECK(Parts());
  // The UV curve lives in the surface's parameter plane, so moving the surface alone moves the
  // lifted curve.
  ZV_CHECK(m_surface->Transform(matrix));
  return ZV_OK;
}

ZvResultCode ZvGexaCurveOnSurface::Serialize(ZvLowLevelAsciiOutput& output) const {
  ZV_CHECK(Parts());
  ZvGexaRecordWriter writer(output);
  ZV_CHECK(writer.Tag("ZvGexaCurveOnSurface"));
  // The curve record comes before the surface record; ZvReadCurveAndSurface in UnSerialize reads
  // them in that order.
  ZV_CHECK(::Serialize(m_curve, output));
  ZV_CHECK(::Serialize(m_surface, output));
  return ZV_OK;
}

ZvResultCode ZvGexaCurveOnSurface::UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) {
  ZvStdAutoPtr<ZvGexaCurve> curve;
  ZvStdAutoPtr<ZvGexaSurface> surface;
  ZV_CHECK(ZvReadCurveAndSurface(reader, stack, curve, surface));
  // The auto pointers delete the parts if AssumeCurveAndSurface fails; they release them only once
  // this object owns them.
  ZV_CHECK(AssumeCurveAndSurface(curve.get(), surface.get()));
  curve.release();
  surface.release();
  return ZV_OK;
}

ZvResultCode ZvGexaCurveOnSurface::GetTypeString(ZvStdString& text) const {
  ZV_CHECK(ZvCurveAndSurfaceTypeString(m_curve, m_surface, "curve on surface: ", " lifted onto ",
                                       "", text));
  return ZV_OK;
}

ZvResultCode ZvGexaCurveOnSurface::MakeCopy(ZvGexaCurve*& copy) const {
  ZvStdAutoPtr<ZvGexaCurveOnSurface> made(new ZvGexaCurveOnSurface);
  ZV_CHECK(made.IsOkay());
  ZV_CHECK(made->SetCurveAndSurface(m_curve, m_surface));
  copy = made.release();
  return ZV_OK;
}

ZvResultCode ZvGexaCurveOnSurface::MakeReversedCopy(ZvGexaCurve*& copy) const {
  ZV_CHECK(Parts());
  ZvGexaCurve* reversed = nullptr;
  ZvResultCode rc = m_curve->MakeReversedCopy(reversed);
  // `held` deletes the reversed UV curve on every path. SetCurveAndSurface stores its own copy,
  // and the surface is copied unchanged.
  ZvStdAutoPtr<ZvGexaCurve> held(reversed);
  if (rc != ZV_OK) ZV_FAIL_WITH(rc);
  ZvStdAutoPtr<ZvGexaCurveOnSurface> made(new ZvGexaCurveOnSurface);
  ZV_CHECK(made.IsOkay());
  ZV_CHECK(made->SetCurveAndSurface(reversed, m_surface));
  copy = made.release();
  return ZV_OK;
}

ZvResultCode ZvGexaCurveOnSurface::GetParameterRange(double& t0, double& t1) const {
  ZV_CHECK(Parts());
  // The parameter is that of the UV curve, because Evaluate feeds t to it directly.
  ZV_CHECK(m_curve->GetParameterRange(t0, t1));
  return ZV_OK;
}

bool ZvGexaCurveOnSurface::CanEvaluate() const {
  return m_curve && m_surface && m_curve->CanEvaluate() && m_surface->CanEvaluate();
}

ZvResultCode ZvGexaCurveOnSurface::Evaluate(double t, point& p) const {
  if (!CanEvaluate()) ZV_FAIL_WITH(ZV_FAIL);
  point uv;
  ZV_CHECK(m_curve->Evaluate(t, uv));
  ZV_CHECK(Lift(uv, p));
  return ZV_OK;
}

bool ZvGexaCurveOnSurface::CanEvaluateDeriv() const {
  return m_curve && m_surface && m_curve->CanEvaluateDeriv() && m_surface->CanEvaluateDeriv();
}

// By the chain rule, dC/dt = S_u·du/dt + S_v·dv/dt. For example, su = (1,0,0), sv = (0,2,0) and
// duv = (3,4) give (3,8,0). The surface derivatives are taken at the clamped UV point, while duv
// is not clamped.
ZvResultCode ZvGexaCurveOnSurface::EvaluateDeriv(double t, point& v) const {
  if (!CanEvaluateDeriv()) ZV_FAIL_WITH(ZV_FAIL);
  point uv, duv;
  ZV_CHECK(m_curve->Evaluate(t, uv));
  ZV_CHECK(m_curve->EvaluateDeriv(t, duv));
  ZV_CHECK(MoveUVToSurface(uv));
  point su, sv, suv;
  ZV_CHECK(m_surface->EvaluateDeriv(uv.x, uv.y, su, sv, suv));
  v = ZvMakeVector(su.x * duv.x + sv.x * duv.y, su.y * duv.x + sv.y * duv.y,
                   su.z * duv.x + sv.z * duv.y);
  return ZV_OK;
}

// A NURBS form over a sub-range is not supported; this overload always fails with ZV_FAIL.
ZvResultCode ZvGexaCurveOnSurface::MakeSingleNurbs(stacks*, ZvGexaCurveNurbsMode, double, double,
                                                   double, curve*&) const {
  ZV_FAIL_WITH(ZV_FAIL);
}

ZvResultCode ZvGexaCurveOnSurface::MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode,
                                                   double tolerance, curve*& record) const {
  ZV_CHECK(MakeSingleNurbsFromPieces(this, stack, mode, tolerance, record));
  return ZV_OK;
}

ZvResultCode ZvGexaCurveOnSurface::LiftCurve(stacks* stack, double tolerance, const curve* piece,
                                             curve*& record) const {
  double t0 = 0, t1 = 0;
  // The piece's own parameter range bounds the adapter. The approximation then samples this curve
  // over exactly that range, to within `tolerance`.
  ZV_CHECK(ZvNurbsResult(U_curpar(piece, &t0, &t1)));
  // The kernel's view of this curve over the piece's range; the approximation keeps the piece's
  // ends as its knots.
  const TempCurveEvalClass adapter(this, QkExtent1d(t0, t1));
  ZV_CHECK(ZvApproximatePointFunction(AdapterPoint, &adapter, t0, t1, nullptr, 0, tolerance, stack,
                                      record));
  return ZV_OK;
}

ZvResultCode ZvGexaCurveOnSurface::MakeNurbs(stacks* stack, ZvGexaCurveNurbsMode mode,
                                             double tolerance,
                                             ZvStdVector<curve*>& records) const {
  ZV_CHECK(Parts());
  // A UV curve that cannot evaluate (a composite, an offset or intersection curve) cannot be
  // lifted point by point.
  if (!CanEvaluate()) ZV_FAIL_WITH(ZV_FAIL);
  // The mode only gates the call; the UV curve is always split with mode
  // kZvGexaNurbsSplitAtBreaks.
  if (mode != kZvGexaNurbsExact && mode != kZvGexaNurbsSplitAtBreaks) ZV_FAIL_WITH(ZV_FAIL);
  ZvGexaStack work;
  ZvStdVector<curve*> pieces;
  // The UV pieces live on a scratch stack and are split at a fixed UV tolerance. Each piece is
  // lifted separately, so a break in the UV curve stays a break in the result.
  ZV_CHECK(m_curve->MakeNurbs(work(), kZvGexaNurbsSplitAtBreaks, kUVTolerance, pieces));
  for (curve* piece : pieces) {
    curve* lifted = nullptr;
    ZV_CHECK(LiftCurve(stack, tolerance, piece, lifted));
    // Lifted records are appended to whatever `records` already held. If a later piece fails, the
    // earlier ones stay in the vector.
    records.push_back(lifted);
    if (records.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  return ZV_OK;
}

ZvResultCode ZvGexaCurveOnSurface::GetEndPoints(point& start, point& end) const {
  ZV_CHECK(Parts());
  // Only the surface must evaluate. The UV ends come from the UV curve's own GetEndPoints, which
  // can succeed where its Evaluate cannot.
  if (!m_surface->CanEvaluate()) ZV_FAIL_WITH(ZV_FAIL);
  point uvStart, uvEnd, a, b;
  ZV_CHECK(m_curve->GetEndPoints(uvStart, uvEnd));
  ZV_CHECK(Lift(uvStart, a));
  ZV_CHECK(Lift(uvEnd, b));
  // The outputs are written only after both lifts succeed, so a failure leaves start and end
  // unchanged.
  start = a;
  end = b;
  return ZV_OK;
}
