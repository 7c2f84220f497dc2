// The ortho surface.
#include "ZvGexaOrthoSurface.h"

#include "ZvGexaOffsetSurfaceCurve.h"
#include "ZvGexaRecordText.h"
#include "ZvGexaStack.h"

namespace {

// The points each way at which the NURBS form is measured against the surface.
constexpr unsigned kMeasureGrid = 33;

}  // namespace

// Scale and range are stored only after CopyMembers has copied all three objects, so a failed copy
// returns before they change.
ZvResultCode ZvGexaOrthoSurface::Set(const ZvGexaSurface* base, const ZvGexaCurve* curve,
                                     const ZvGexaCurve* uvCurve, double scale, double vStart,
                                     double vEnd) {
  ZV_CHECK(CopyMembers(base, curve, uvCurve));
  SetScaleAndRange(scale, vStart, vEnd);
  return ZV_OK;
}

// Writes the three member records first and then one line with scale, vStart and vEnd, in the
// order UnSerialize reads them back.
ZvResultCode ZvGexaOrthoSurface::Serialize(ZvLowLevelAsciiOutput& output) const {
  ZV_CHECK(WriteMembers(output, "ZvGexaOrthoSurface"));
  ZvGexaRecordWriter writer(output);
  for (double value : {GetScale(), GetVStart(), GetVEnd()}) ZV_CHECK(writer.Real(value));
  ZV_CHECK(writer.EndLine());
  return ZV_OK;
}

// Everything is read into locals before Set is called, so a failed read returns with this surface
// untouched; numbers holds scale, vStart and vEnd in Serialize's order.
ZvResultCode ZvGexaOrthoSurface::UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) {
  ZvStdAutoPtr<ZvGexaSurface> base;
  ZvStdAutoPtr<ZvGexaCurve> curve, uvCurve;
  ZV_CHECK(ReadMembers(reader, stack, base, curve, uvCurve));
  ZvGexaRecordReader fields(reader);
  double numbers[3] = {};
  for (double& value : numbers) ZV_CHECK(fields.Real(value));
  ZV_CHECK(Set(base.get(), curve.get(), uvCurve.get(), numbers[0], numbers[1], numbers[2]));
  return ZV_OK;
}

ZvResultCode ZvGexaOrthoSurface::GetTypeString(ZvStdString& text) const {
  ZV_CHECK(ZvGexaSetTypeString(text, "ortho surface"));
  return ZV_OK;
}

// The new surface gets this one's members through Set; if Set fails it is deleted and copy is left
// as it was.
ZvResultCode ZvGexaOrthoSurface::MakeCopy(ZvGexaSurface*& copy) const {
  ZvGexaOrthoSurface* made = new ZvGexaOrthoSurface;
  if (!made) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  const ZvResultCode rc = made->Set(GetBaseSurface(), GetInterpolatedCurve(), GetUVCurve(),
                                    GetScale(), GetVStart(), GetVEnd());
  if (rc != ZV_OK) {
    delete made;
    ZV_FAIL_WITH(rc);
  }
  copy = made;
  return ZV_OK;
}

// v is scaled before the move: with scale 2 and v = 0.5 the point lies 1 unit from the base point
// along the unit normal.
ZvResultCode ZvGexaOrthoSurface::Evaluate(double u, double v, point& p) const {
  point q, n;
  ZV_CHECK(NormalUnderCurve(u, q, n));
  const double d = v * GetScale();
  p = ZvMakePoint(q.x + d * n.x, q.y + d * n.y, q.z + d * n.z);
  return ZV_OK;
}

// Each rail is the offset-surface curve of the interpolated curve on the base at distance v *
// scale, made on the local stack; only the ruled surface from N_igs118 goes on the caller's stack.
// With va = 0, vb = 1 and scale 3 the rails lie at distances 0 and 3.
ZvResultCode ZvGexaOrthoSurface::MakeRuledForm(stacks* stack, double tol, bool wholeCurve,
                                               double ua, double ub, double va, double vb,
                                               surface*& record) const {
  // The UV curve is not needed here, but the base and the interpolated curve are.
  if (!GetBaseSurface() || !GetInterpolatedCurve()) ZV_FAIL_WITH(ZV_FAIL);
  ZvGexaStack local;
  ZvGexaOffsetSurfaceCurve offset;
  curve* rails[2] = {nullptr, nullptr};
  const double v[2] = {va, vb};
  for (int i = 0; i < 2; ++i) {
    ZV_CHECK(offset.SetCurveAndSurface(GetInterpolatedCurve(), GetBaseSurface(),
                                       v[i] * GetScale()));
    if (wholeCurve)
      ZV_CHECK(offset.MakeSingleNurbs(local(), kZvGexaNurbsExact, tol, rails[i]));
    else
      ZV_CHECK(offset.MakeSingleNurbs(local(), kZvGexaNurbsExact, ua, ub, tol, rails[i]));
  }
  surface* made = nullptr;
  ZV_CHECK(MakeRawSurface(stack, made));
  ZV_CHECK(ZvNurbsResult(N_igs118(rails[0], rails[1], made, local(), stack)));
  record = made;
  return ZV_OK;
}

ZvResultCode ZvGexaOrthoSurface::MakeNurbs(stacks* stack, double tol, double umin, double umax,
                                           double vmin, double vmax, surface*& record) const {
  ZV_CHECK(MakeRuledForm(stack, tol, false, umin, umax, vmin, vmax, record));
  return ZV_OK;
}

ZvResultCode ZvGexaOrthoSurface::MakeNurbs(stacks* stack, double tol, surface*& record) const {
  if (IsInfinite()) ZV_FAIL_WITH(kZvInfiniteSurface);
  // ua and ub are ignored when wholeCurve is true, so 0 is passed for both.
  ZV_CHECK(MakeRuledForm(stack, tol, true, 0, 0, GetVStart(), GetVEnd(), record));
  return ZV_OK;
}

ZvResultCode ZvGexaOrthoSurface::MakeMeasuredNurbs(stacks* stack, double tol, surface*& record,
                                                   double& deviation) const {
  surface* made = nullptr;
  ZV_CHECK(MakeNurbs(stack, tol, made));
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  ZV_CHECK(ZvNurbsResult(U_surpar(made, &u0, &u1, &v0, &v1)));
  const double a = GetVStart(), b = GetVEnd();
  // measured stays tol when the surface cannot evaluate, when vStart equals vEnd (the mapping
  // below would divide by zero) or when the measure fails.
  double measured = tol;
  if (CanEvaluate() && b != a &&
      ZvMeasureNurbsAtMappedParameters(
          *this, made, kMeasureGrid,
          [&](double u, double v, double& nu, double& nv) -> ZvResultCode {
            nu = u;
            // Maps the surface's v linearly onto the form's: with vStart 0, vEnd 2 and the form's
            // v range [0, 1], v = 1 becomes 0.5; u passes through unchanged.
            nv = v0 + (v - a) / (b - a) * (v1 - v0);
            return ZV_OK;
          },
          measured) != ZV_OK)
    measured = tol;
  record = made;
  deviation = measured;
  return ZV_OK;
}
