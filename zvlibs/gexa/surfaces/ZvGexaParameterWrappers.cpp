// The inverted, swapped, reparameterized and periodic surfaces.
#include "ZvGexaParameterWrappers.h"

#include <cmath>
#include <utility>

#include "ZvGexaOffsetSurface.h"
#include "ZvGexaRecordText.h"

namespace {

// The smallest absolute scale, and the smallest parameter span, that reparameterization accepts;
// the checks are written as !(x >= limit) so a NaN is refused too.
constexpr double kSmallestScale = 1e-8;

// Swaps the record's u and v directions in place, using the given stack.
ZvResultCode SwapNurbs(stacks* stack, surface*& record) {
  ZV_CHECK(ZvNurbsResult(U_swapuv(record, stack)));
  return ZV_OK;
}

}  // namespace

// ---- Inverted ------------------------------------------------------------------------------

ZvResultCode ZvGexaInvertedSurface::MakeInvertedSurface(const ZvGexaSurface* s,
                                                        ZvGexaSurface*& inverse) {
  // Three cases: an offset surface is inverted by ZvGexaInvertOffsetSurface, an inverted surface
  // yields a copy of its base because two inversions cancel, and any other surface gets a new
  // inverted wrapper. The caller receives the result in inverse.
  if (!s) ZV_FAIL_WITH(ZV_FAIL);
  switch (s->GetMinorType()) {
    case kZvGexaSurfaceOffset:
      ZV_CHECK(ZvGexaInvertOffsetSurface(s, inverse));
      return ZV_OK;
    case kZvGexaSurfaceInverted: {
      // The static_cast relies on the minor type having identified the class.
      const ZvGexaSurface* base = static_cast<const ZvGexaInvertedSurface*>(s)->m_base;
      if (!base) ZV_FAIL_WITH(ZV_FAIL);
      ZvGexaSurface* copy = nullptr;
      // Whatever MakeCopy left in copy is deleted before its failure is returned, and inverse is
      // only written on success.
      const ZvResultCode rc = base->MakeCopy(copy);
      if (rc != ZV_OK) {
        delete copy;
        ZV_FAIL_WITH(rc);
      }
      inverse = copy;
      return ZV_OK;
    }
    default: {
      // ZvGexaWrapInto runs the setter on the new wrapper and hands the result to made, whose
      // pointer is then released to the caller.
      ZvStdAutoPtr<ZvGexaSurface> made;
      ZV_CHECK(ZvGexaWrapInto(
          new ZvGexaInvertedSurface,
          [s](ZvGexaInvertedSurface& w) { return w.SetBaseSurface(s); }, made));
      inverse = made.release();
      return ZV_OK;
    }
  }
}

// The same as above, with the result placed in an owning pointer instead of a raw one.
ZvResultCode ZvGexaInvertedSurface::MakeInvertedSurface(const ZvGexaSurface* s,
                                                        ZvStdAutoPtr<ZvGexaSurface>& inverse) {
  ZvGexaSurface* made = nullptr;
  ZV_CHECK(MakeInvertedSurface(s, made));
  inverse.reset(made);
  return ZV_OK;
}

// Afterwards s holds the inverse of the surface it held before.
ZvResultCode ZvGexaInvertedSurface::InvertSurface(ZvStdAutoPtr<ZvGexaSurface>& s) {
  ZvGexaSurface* made = nullptr;
  ZV_CHECK(MakeInvertedSurface(s.get(), made));
  s.reset(made);
  return ZV_OK;
}

// Inversion keeps every point (EvaluateUnitNormal returns the base point unchanged), so the base's
// box is this surface's box.
ZvResultCode ZvGexaInvertedSurface::GetMinMaxBox(minmaxbox& box) const {
  return m_base->GetMinMaxBox(box);
}

ZvResultCode ZvGexaInvertedSurface::Serialize(ZvLowLevelAsciiOutput& output) const {
  ZV_CHECK(WriteTagAndBase(output, "ZvGexaInvertedSurface"));
  return ZV_OK;
}

// The base is read first and then set; a failed read returns before SetBaseSurface is called.
ZvResultCode ZvGexaInvertedSurface::UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) {
  ZvStdAutoPtr<ZvGexaSurface> base;
  ZV_CHECK(ReadBase(reader, stack, base));
  ZV_CHECK(SetBaseSurface(base.get()));
  return ZV_OK;
}

ZvResultCode ZvGexaInvertedSurface::GetTypeString(ZvStdString& text) const {
  ZV_CHECK(PrefixTypeString("inverted ", text));
  return ZV_OK;
}

ZvResultCode ZvGexaInvertedSurface::MakeCopy(ZvGexaSurface*& copy) const {
  ZV_CHECK(ZvGexaCopyWrapper(
      *this, [this](ZvGexaInvertedSurface& w) { return w.SetBaseSurface(m_base); }, copy));
  return ZV_OK;
}

bool ZvGexaInvertedSurface::CanEvaluateUnitNormal() const {
  return m_base->CanEvaluateUnitNormal();
}

// Only the normal changes: a base normal of (0, 0, 1) becomes (0, 0, -1) at the same point.
ZvResultCode ZvGexaInvertedSurface::EvaluateUnitNormal(double u, double v, point& p,
                                                       point& n) const {
  point at, normal;
  ZV_CHECK(m_base->EvaluateUnitNormal(u, v, at, normal));
  p = at;
  n = ZvMakeVector(-normal.x, -normal.y, -normal.z);
  return ZV_OK;
}

// Uses the generic ZvGexaSurface version, not m_base's.
ZvResultCode ZvGexaInvertedSurface::EvaluateDeriv(double u, double v, point& su, point& sv,
                                                  point& suv) const {
  return ZvGexaSurface::EvaluateDeriv(u, v, su, sv, suv);
}

// Uses the generic ZvGexaSurface version, not m_base's.
ZvResultCode ZvGexaInvertedSurface::CorrectForNurbsParameterization(double u, double v,
                                                                    double& nu,
                                                                    double& nv) const {
  return ZvGexaSurface::CorrectForNurbsParameterization(u, v, nu, nv);
}

// The bounded form comes from the generic ZvGexaSurface version; only the whole form below is
// built from the base's form.
ZvResultCode ZvGexaInvertedSurface::MakeNurbs(stacks* stack, double tol, double umin,
                                              double umax, double vmin, double vmax,
                                              surface*& record) const {
  return ZvGexaSurface::MakeNurbs(stack, tol, umin, umax, vmin, vmax, record);
}

// Reversing the u direction of the base's form negates su x sv, so the form's normal turns the
// opposite way, as EvaluateUnitNormal's does.
ZvResultCode ZvGexaInvertedSurface::MakeNurbs(stacks* stack, double tol,
                                              surface*& record) const {
  surface* made = nullptr;
  ZV_CHECK(m_base->MakeNurbs(stack, tol, made));
  ZV_CHECK(ZvReverseSurfaceU(made));
  record = made;
  return ZV_OK;
}

// Reversing u moves no point, so the base's measured deviation holds for the reversed form as
// well.
ZvResultCode ZvGexaInvertedSurface::MakeMeasuredNurbs(stacks* stack, double tol, surface*& record,
                                                      double& deviation) const {
  surface* made = nullptr;
  double measured = 0;
  ZV_CHECK(m_base->MakeMeasuredNurbs(stack, tol, made, measured));
  ZV_CHECK(ZvReverseSurfaceU(made));
  record = made;
  deviation = measured;
  return ZV_OK;
}

// ---- Swapped -------------------------------------------------------------------------------

ZvResultCode ZvGexaSwappedSurface::SwapSurface(ZvStdAutoPtr<ZvGexaSurface>& s) {
  // The raw pointer is taken before ZvGexaWrapInto writes the new wrapper into s.
  const ZvGexaSurface* base = s.get();
  ZV_CHECK(ZvGexaWrapInto(
      new ZvGexaSwappedSurface, [base](ZvGexaSwappedSurface& w) { return w.SetBaseSurface(base); },
      s));
  return ZV_OK;
}

ZvResultCode ZvGexaSwappedSurface::Serialize(ZvLowLevelAsciiOutput& output) const {
  ZV_CHECK(WriteTagAndBase(output, "ZvGexaSwappedSurface"));
  return ZV_OK;
}

ZvResultCode ZvGexaSwappedSurface::UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) {
  ZvStdAutoPtr<ZvGexaSurface> base;
  ZV_CHECK(ReadBase(reader, stack, base));
  ZV_CHECK(SetBaseSurface(base.get()));
  return ZV_OK;
}

ZvResultCode ZvGexaSwappedSurface::GetTypeString(ZvStdString& text) const {
  ZV_CHECK(PrefixTypeString("swapped ", text));
  return ZV_OK;
}

ZvResultCode ZvGexaSwappedSurface::MakeCopy(ZvGexaSurface*& copy) const {
  ZV_CHECK(ZvGexaCopyWrapper(
      *this, [this](ZvGexaSwappedSurface& w) { return w.SetBaseSurface(m_base); }, copy));
  return ZV_OK;
}

// The base's v range becomes u and its u range becomes v: base u in [0, 1] and v in [0, 5] give u
// in [0, 5] and v in [0, 1].
ZvResultCode ZvGexaSwappedSurface::GetParameterRange(double& umin, double& umax, double& vmin,
                                                     double& vmax) const {
  return m_base->GetParameterRange(vmin, vmax, umin, umax);
}

ZvResultCode ZvGexaSwappedSurface::Evaluate(double u, double v, point& p) const {
  return m_base->Evaluate(v, u, p);
}

ZvResultCode ZvGexaSwappedSurface::EvaluateDeriv(double u, double v, point& su, point& sv,
                                                 point& suv) const {
  // The outputs are swapped with the inputs; the mixed derivative keeps its place because it is
  // the same either way.
  return m_base->EvaluateDeriv(v, u, sv, su, suv);
}

ZvResultCode ZvGexaSwappedSurface::DropPoint(const point& p, double& u, double& v) const {
  return m_base->DropPoint(p, v, u);
}

ZvResultCode ZvGexaSwappedSurface::CorrectForNurbsParameterization(double u, double v,
                                                                   double& nu,
                                                                   double& nv) const {
  // Inputs and outputs are both swapped, so the base sees its own order and the caller sees this
  // surface's order.
  return m_base->CorrectForNurbsParameterization(v, u, nv, nu);
}

ZvResultCode ZvGexaSwappedSurface::BoundInfinite(double umin, double umax, double vmin,
                                                 double vmax) {
  return m_base->BoundInfinite(vmin, vmax, umin, umax);
}

// The base is asked for its form over the swapped box; SwapNurbs then turns the record around so
// its u and v match this surface's.
ZvResultCode ZvGexaSwappedSurface::MakeNurbs(stacks* stack, double tol, double umin, double umax,
                                             double vmin, double vmax, surface*& record) const {
  surface* made = nullptr;
  ZV_CHECK(m_base->MakeNurbs(stack, tol, vmin, vmax, umin, umax, made));
  ZV_CHECK(SwapNurbs(stack, made));
  record = made;
  return ZV_OK;
}

ZvResultCode ZvGexaSwappedSurface::MakeNurbs(stacks* stack, double tol, surface*& record) const {
  surface* made = nullptr;
  ZV_CHECK(m_base->MakeNurbs(stack, tol, made));
  ZV_CHECK(SwapNurbs(stack, made));
  record = made;
  return ZV_OK;
}

// Closure flags are swapped just as the parameters are.
ZvResultCode ZvGexaSwappedSurface::IsClosed(bool& inU, bool& inV) const {
  return m_base->IsClosed(inV, inU);
}

void ZvGexaSwappedSurface::CanOnlyEvaluateInParameterRange(bool& inU, bool& inV) const {
  m_base->CanOnlyEvaluateInParameterRange(inV, inU);
}

// ---- Reparameterized -----------------------------------------------------------------------

ZvResultCode ZvGexaReparameterizedSurface::Set(const ZvGexaSurface* base, double su, double ou,
                                               double sv, double ov) {
  // All checks come before CopyBase, and the members are set only after it succeeds, so a refused
  // scale or a failed copy leaves the surface unchanged. Each scale needs an absolute value of at
  // least 1e-8, and all four numbers must be finite.
  if (!(std::fabs(su) >= kSmallestScale) || !(std::fabs(sv) >= kSmallestScale) ||
      !std::isfinite(su) || !std::isfinite(sv) || !std::isfinite(ou) || !std::isfinite(ov))
    ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(CopyBase(base));
  m_su = su;
  m_ou = ou;
  m_sv = sv;
  m_ov = ov;
  return ZV_OK;
}

// Chooses scales and offsets so that su * u0 + ou = b0 and su * u1 + ou = b1. For a base u range
// of [0, 10] and new bounds [0, 1], su = 10 and ou = 0; for new bounds [1, 0], su = -10 and ou =
// 10.
ZvResultCode ZvGexaReparameterizedSurface::SetNewBounds(const ZvGexaSurface* base, double u0,
                                                        double u1, double v0, double v1) {
  // This span check keeps the divisions below from dividing by zero; a base range of zero width
  // gives a zero scale, which Set refuses.
  if (!(std::fabs(u1 - u0) >= kSmallestScale) || !(std::fabs(v1 - v0) >= kSmallestScale))
    ZV_FAIL_WITH(ZV_FAIL);
  if (!base) ZV_FAIL_WITH(ZV_FAIL);
  double b0 = 0, b1 = 0, c0 = 0, c1 = 0;
  ZV_CHECK(base->GetParameterRange(b0, b1, c0, c1));
  const double su = (b0 - b1) / (u0 - u1);
  const double sv = (c0 - c1) / (v0 - v1);
  ZV_CHECK(Set(base, su, b0 - su * u0, sv, c0 - sv * v0));
  return ZV_OK;
}

ZvResultCode ZvGexaReparameterizedSurface::ReparameterizeSurface(
    ZvStdAutoPtr<ZvGexaSurface>& s, double su, double ou, double sv, double ov) {
  // As in SwapSurface, the pointer is captured before s is overwritten.
  const ZvGexaSurface* base = s.get();
  ZV_CHECK(ZvGexaWrapInto(
      new ZvGexaReparameterizedSurface,
      [=](ZvGexaReparameterizedSurface& w) { return w.Set(base, su, ou, sv, ov); }, s));
  return ZV_OK;
}

ZvResultCode ZvGexaReparameterizedSurface::Serialize(ZvLowLevelAsciiOutput& output) const {
  ZV_CHECK(WriteTagAndBase(output, "ZvGexaReparameterizedSurface"));
  ZvGexaRecordWriter writer(output);
  // Written as m_su, m_ou, m_sv, m_ov, the order UnSerialize passes them to Set.
  for (double value : {m_su, m_ou, m_sv, m_ov}) ZV_CHECK(writer.Real(value));
  ZV_CHECK(writer.EndLine());
  return ZV_OK;
}

ZvResultCode ZvGexaReparameterizedSurface::UnSerialize(ZvLowLevelAsciiReader& reader,
                                                       stacks* stack) {
  ZvStdAutoPtr<ZvGexaSurface> base;
  ZV_CHECK(ReadBase(reader, stack, base));
  ZvGexaRecordReader fields(reader);
  double numbers[4] = {};
  for (double& value : numbers) ZV_CHECK(fields.Real(value));
  ZV_CHECK(Set(base.get(), numbers[0], numbers[1], numbers[2], numbers[3]));
  return ZV_OK;
}

ZvResultCode ZvGexaReparameterizedSurface::GetTypeString(ZvStdString& text) const {
  ZV_CHECK(PrefixTypeString("reparameterized ", text));
  return ZV_OK;
}

ZvResultCode ZvGexaReparameterizedSurface::MakeCopy(ZvGexaSurface*& copy) const {
  ZV_CHECK(ZvGexaCopyWrapper(
      *this,
      [this](ZvGexaReparameterizedSurface& w) { return w.Set(m_base, m_su, m_ou, m_sv, m_ov); },
      copy));
  return ZV_OK;
}

ZvResultCode ZvGexaReparameterizedSurface::GetParameterRange(double& umin, double& umax,
                                                             double& vmin, double& vmax) const {
  double b0 = 0, b1 = 0, c0 = 0, c1 = 0;
  ZV_CHECK(m_base->GetParameterRange(b0, b1, c0, c1));
  // The ends are mapped back in order and not sorted, unlike the translated ends in MakeNurbs.
  umin = InvertU(b0);
  umax = InvertU(b1);
  vmin = InvertV(c0);
  vmax = InvertV(c1);
  return ZV_OK;
}

ZvResultCode ZvGexaReparameterizedSurface::Evaluate(double u, double v, point& p) const {
  return m_base->Evaluate(TranslateU(u), TranslateV(v), p);
}

ZvResultCode ZvGexaReparameterizedSurface::EvaluateDeriv(double u, double v, point& su,
                                                         point& sv, point& suv) const {
  point a, b, c;
  ZV_CHECK(m_base->EvaluateDeriv(TranslateU(u), TranslateV(v), a, b, c));
  // Each first derivative is multiplied by its direction's scale and the mixed one by both: with
  // m_su = 2 and m_sv = 3, suv is multiplied by 6.
  su = ZvMakeVector(a.x * m_su, a.y * m_su, a.z * m_su);
  sv = ZvMakeVector(b.x * m_sv, b.y * m_sv, b.z * m_sv);
  const double s = m_su * m_sv;
  suv = ZvMakeVector(c.x * s, c.y * s, c.z * s);
  return ZV_OK;
}

ZvResultCode ZvGexaReparameterizedSurface::DropPoint(const point& p, double& u,
                                                     double& v) const {
  double bu = 0, bv = 0;
  ZV_CHECK(m_base->DropPoint(p, bu, bv));
  u = InvertU(bu);
  v = InvertV(bv);
  return ZV_OK;
}

bool ZvGexaReparameterizedSurface::NurbsParameterizationCorrect() const {
  // Holds only when both scales are positive, because Finish reverses any direction with a
  // negative scale.
  return m_base->NurbsParameterizationCorrect() && m_su > 0 && m_sv > 0;
}

ZvResultCode ZvGexaReparameterizedSurface::CorrectForNurbsParameterization(double u, double v,
                                                                           double& nu,
                                                                           double& nv) const {
  double bu = 0, bv = 0;
  ZV_CHECK(m_base->CorrectForNurbsParameterization(TranslateU(u), TranslateV(v), bu, bv));
  nu = InvertU(bu);
  nv = InvertV(bv);
  return ZV_OK;
}

ZvResultCode ZvGexaReparameterizedSurface::BoundInfinite(double umin, double umax, double vmin,
                                                         double vmax) {
  return m_base->BoundInfinite(TranslateU(umin), TranslateU(umax), TranslateV(vmin),
                               TranslateV(vmax));
}

// Takes a form made from the base. U_surkts receives this surface's box only when
// NurbsParameterizationCorrect holds, which requires both scales to be positive; each direction
// with a negative scale is then reversed.
ZvResultCode ZvGexaReparameterizedSurface::Finish(double u0, double u1, double v0, double v1,
                                                  surface*& record) const {
  if (NurbsParameterizationCorrect()) {
    const double box[4] = {u0, u1, v0, v1};
    ZV_CHECK(ZvNurbsResult(U_surkts(record, box, 3)));
  }
  if (m_su < 0) ZV_CHECK(ZvReverseSurfaceU(record));
  if (m_sv < 0) ZV_CHECK(ZvReverseSurfaceV(record));
  return ZV_OK;
}

ZvResultCode ZvGexaReparameterizedSurface::MakeNurbs(stacks* stack, double tol, double umin,
                                                     double umax, double vmin, double vmax,
                                                     surface*& record) const {
  double bu0 = TranslateU(umin), bu1 = TranslateU(umax);
  double bv0 = TranslateV(vmin), bv1 = TranslateV(vmax);
  // A negative scale can reverse the translated ends, so they are sorted before the base is asked
  // for its form.
  if (bu0 > bu1) std::swap(bu0, bu1);
  if (bv0 > bv1) std::swap(bv0, bv1);
  surface* made = nullptr;
  ZV_CHECK(m_base->MakeNurbs(stack, tol, bu0, bu1, bv0, bv1, made));
  ZV_CHECK(Finish(umin, umax, vmin, vmax, made));
  record = made;
  return ZV_OK;
}

ZvResultCode ZvGexaReparameterizedSurface::MakeNurbs(stacks* stack, double tol,
                                                     surface*& record) const {
  surface* made = nullptr;
  ZV_CHECK(m_base->MakeNurbs(stack, tol, made));
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  // The whole form is finished with this surface's own range from GetParameterRange.
  ZV_CHECK(GetParameterRange(u0, u1, v0, v1));
  ZV_CHECK(Finish(u0, u1, v0, v1, made));
  record = made;
  return ZV_OK;
}

// ---- Periodic ------------------------------------------------------------------------------

ZvResultCode ZvShiftIntoPeriod(double t0, double t1, double& t) {
  // A non-finite t fails at once, and a t inside [t0, t1] returns untouched even if the range has
  // zero width.
  if (!std::isfinite(t)) ZV_FAIL_WITH(ZV_FAIL);
  if (t >= t0 && t <= t1) return ZV_OK;
  const double period = t1 - t0;
  if (!(period > 0) || !std::isfinite(period)) ZV_FAIL_WITH(ZV_FAIL);
  if (t < t0) {
    // Shifts t by whole periods. With t0 = 0 and t1 = 10: t = -3 gives r = 3 and t = 7; t = -10
    // gives r = 0 and t = t0 = 0.
    const double r = std::fmod(t0 - t, period);
    t = r == 0 ? t0 : t0 + (period - r);
  } else {
    // From above: t = 23 gives r = 3 and t = 10 - 7 = 3; t = 20 gives r = 0 and t = t1 = 10.
    const double r = std::fmod(t - t1, period);
    t = r == 0 ? t1 : t1 - (period - r);
  }
  return ZV_OK;
}

ZvResultCode ZvGexaPeriodicSurface::Set(const ZvGexaSurface* base, bool periodicInU,
                                        bool periodicInV) {
  // The flags are set only after CopyBase succeeds.
  ZV_CHECK(CopyBase(base));
  m_periodicInU = periodicInU;
  m_periodicInV = periodicInV;
  return ZV_OK;
}

ZvResultCode ZvGexaPeriodicSurface::PeriodicSurface(ZvStdAutoPtr<ZvGexaSurface>& s,
                                                    bool periodicInU, bool periodicInV) {
  const ZvGexaSurface* base = s.get();
  ZV_CHECK(ZvGexaWrapInto(
      new ZvGexaPeriodicSurface,
      [=](ZvGexaPeriodicSurface& w) { return w.Set(base, periodicInU, periodicInV); }, s));
  return ZV_OK;
}

ZvResultCode ZvGexaPeriodicSurface::Serialize(ZvLowLevelAsciiOutput& output) const {
  ZV_CHECK(WriteTagAndBase(output, "ZvGexaPeriodicSurface"));
  ZvGexaRecordWriter writer(output);
  ZV_CHECK(writer.Int(m_periodicInU ? 1 : 0));
  ZV_CHECK(writer.Int(m_periodicInV ? 1 : 0));
  ZV_CHECK(writer.EndLine());
  return ZV_OK;
}

ZvResultCode ZvGexaPeriodicSurface::UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) {
  ZvStdAutoPtr<ZvGexaSurface> base;
  ZV_CHECK(ReadBase(reader, stack, base));
  ZvGexaRecordReader fields(reader);
  int32_t inU = 0, inV = 0;
  ZV_CHECK(fields.Int(inU));
  ZV_CHECK(fields.Int(inV));
  // Only exactly 1 reads as periodic; any other integer reads as not periodic.
  ZV_CHECK(Set(base.get(), inU == 1, inV == 1));
  return ZV_OK;
}

ZvResultCode ZvGexaPeriodicSurface::GetTypeString(ZvStdString& text) const {
  ZV_CHECK(PrefixTypeString("periodic ", text));
  return ZV_OK;
}

ZvResultCode ZvGexaPeriodicSurface::MakeCopy(ZvGexaSurface*& copy) const {
  ZV_CHECK(ZvGexaCopyWrapper(
      *this,
      [this](ZvGexaPeriodicSurface& w) { return w.Set(m_base, m_periodicInU, m_periodicInV); },
      copy));
  return ZV_OK;
}

// The base's own range serves as the period in each direction; a direction that is not periodic is
// passed through unshifted.
ZvResultCode ZvGexaPeriodicSurface::FixParameters(double& u, double& v) const {
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  ZV_CHECK(m_base->GetParameterRange(u0, u1, v0, v1));
  if (m_periodicInU) ZV_CHECK(ZvShiftIntoPeriod(u0, u1, u));
  if (m_periodicInV) ZV_CHECK(ZvShiftIntoPeriod(v0, v1, v));
  return ZV_OK;
}

ZvResultCode ZvGexaPeriodicSurface::Evaluate(double u, double v, point& p) const {
  ZV_CHECK(FixParameters(u, v));
  return m_base->Evaluate(u, v, p);
}

ZvResultCode ZvGexaPeriodicSurface::EvaluateDeriv(double u, double v, point& su, point& sv,
                                                  point& suv) const {
  ZV_CHECK(FixParameters(u, v));
  return m_base->EvaluateDeriv(u, v, su, sv, suv);
}

ZvResultCode ZvGexaPeriodicSurface::DropPoint(const point& p, double& u, double& v) const {
  // Uses the generic ZvGexaSurface version, not m_base's.
  return ZvGexaSurface::DropPoint(p, u, v);
}

// A periodic direction is shifted into range before evaluation, so it is never limited to the
// range, whatever the base reports.
void ZvGexaPeriodicSurface::CanOnlyEvaluateInParameterRange(bool& inU, bool& inV) const {
  m_base->CanOnlyEvaluateInParameterRange(inU, inV);
  if (m_periodicInU) inU = false;
  if (m_periodicInV) inV = false;
}
