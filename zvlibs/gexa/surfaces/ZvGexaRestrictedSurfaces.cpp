// The ignore-parameterization, rectangular-trimmed and extended surfaces.
#include "ZvGexaRestrictedSurfaces.h"

#include <algorithm>

#include "ZvGexaRecordText.h"

namespace {

// The four reals that follow the base in the rectangular-trimmed and extended records.
ZvResultCode WriteBox(ZvLowLevelAsciiOutput& output, double u0, double u1, double v0, double v1) {
  // Writes u0 u1 v0 v1 on one line; ReadBox reads the same four values in the same order.
  ZvGexaRecordWriter writer(output);
  for (double value : {u0, u1, v0, v1}) ZV_CHECK(writer.Real(value));
  ZV_CHECK(writer.EndLine());
  return ZV_OK;
}

ZvResultCode ReadBox(ZvLowLevelAsciiReader& reader, double (&box)[4]) {
  ZvGexaRecordReader fields(reader);
  // Stops at the first field that fails to read and returns its code.
  for (double& value : box) ZV_CHECK(fields.Real(value));
  return ZV_OK;
}

}  // namespace

// ---- Ignore-parameterization ---------------------------------------------------------------

ZvResultCode ZvGexaIgnoreParameterizationSurface::MakeIgnoreParameterizationSurface(
    const ZvGexaSurface* s, ZvStdAutoPtr<ZvGexaSurface>& made) {
  // Builds a new wrapper whose base is set from s by the callback; made receives the result
  // through ZvGexaWrapInto.
  ZV_CHECK(ZvGexaWrapInto(
      new ZvGexaIgnoreParameterizationSurface,
      [s](ZvGexaIgnoreParameterizationSurface& w) { return w.SetBaseSurface(s); }, made));
  return ZV_OK;
}

ZvResultCode ZvGexaIgnoreParameterizationSurface::MakeIgnoreParameterizationSurface(
    const ZvGexaSurface* s, ZvGexaSurface*& made) {
  ZvStdAutoPtr<ZvGexaSurface> holder;
  ZV_CHECK(MakeIgnoreParameterizationSurface(s, holder));
  // release hands ownership to the raw pointer, overwriting whatever made held without deleting
  // it.
  made = holder.release();
  return ZV_OK;
}

ZvResultCode ZvGexaIgnoreParameterizationSurface::MarkParameterizationBad(
    ZvStdAutoPtr<ZvGexaSurface>& s) {
  // The held surface is both the source of the wrapper's base and the holder in which the wrapper
  // replaces it.
  ZV_CHECK(MakeIgnoreParameterizationSurface(s.get(), s));
  return ZV_OK;
}

ZvResultCode ZvGexaIgnoreParameterizationSurface::Serialize(ZvLowLevelAsciiOutput& output) const {
  ZV_CHECK(WriteTagAndBase(output, "ZvGexaIgnoreParameterizationSurface"));
  return ZV_OK;
}

ZvResultCode ZvGexaIgnoreParameterizationSurface::UnSerialize(ZvLowLevelAsciiReader& reader,
                                                              stacks* stack) {
  ZvStdAutoPtr<ZvGexaSurface> base;
  // The base is read into a local holder that deletes it on return, so the wrapper keeps only what
  // SetBaseSurface takes from it.
  ZV_CHECK(ReadBase(reader, stack, base));
  ZV_CHECK(SetBaseSurface(base.get()));
  return ZV_OK;
}

ZvResultCode ZvGexaIgnoreParameterizationSurface::GetTypeString(ZvStdString& text) const {
  ZV_CHECK(PrefixTypeString("parameterization-blocked ", text));
  return ZV_OK;
}

ZvResultCode ZvGexaIgnoreParameterizationSurface::MakeCopy(ZvGexaSurface*& copy) const {
  // The copy's base is set from this wrapper's m_base through the same setter that reading uses.
  ZV_CHECK(ZvGexaCopyWrapper(
      *this,
      [this](ZvGexaIgnoreParameterizationSurface& w) { return w.SetBaseSurface(m_base); },
      copy));
  return ZV_OK;
}

ZvResultCode ZvGexaIgnoreParameterizationSurface::GetParameterRange(double& umin, double& umax,
                                                                    double& vmin,
                                                                    double& vmax) const {
  // The range, boundedness, NURBS forms, closedness and distance below all come straight from the
  // base; the wrapper adds only its record tag and type-string prefix.
  return m_base->GetParameterRange(umin, umax, vmin, vmax);
}

bool ZvGexaIgnoreParameterizationSurface::IsInfinite() const { return m_base->IsInfinite(); }

ZvResultCode ZvGexaIgnoreParameterizationSurface::BoundInfinite(
    const minmaxbox* box, const ZvStdVector<point>& points) {
  return m_base->BoundInfinite(box, points);
}

ZvResultCode ZvGexaIgnoreParameterizationSurface::BoundInfinite(const minmaxbox* box) {
  return m_base->BoundInfinite(box);
}

ZvResultCode ZvGexaIgnoreParameterizationSurface::MakeNurbs(stacks* stack, double tol,
                                                            surface*& record) const {
  return m_base->MakeNurbs(stack, tol, record);
}

ZvResultCode ZvGexaIgnoreParameterizationSurface::MakeMeasuredNurbs(stacks* stack, double tol,
                                                                    surface*& record,
                                                                    double& deviation) const {
  return m_base->MakeMeasuredNurbs(stack, tol, record, deviation);
}

ZvResultCode ZvGexaIgnoreParameterizationSurface::IsClosed(bool& inU, bool& inV) const {
  return m_base->IsClosed(inU, inV);
}

uint32_t ZvGexaIgnoreParameterizationSurface::CanFindDistanceToSurface() const {
  return m_base->CanFindDistanceToSurface();
}

ZvResultCode ZvGexaIgnoreParameterizationSurface::FindDistanceToSurface(point p,
                                                                        double& distance) const {
  return m_base->FindDistanceToSurface(p, distance);
}

// ---- Rectangular-trimmed -------------------------------------------------------------------

ZvResultCode ZvGexaRectangularTrimmedSurface::Set(const ZvGexaSurface* base, double u0,
                                                  double u1, double v0, double v1) {
  // A null base fails before anything changes.
  if (!base) ZV_FAIL_WITH(ZV_FAIL);
  // A finite base clips the requested rectangle to its own range: with base [0, 10] x [0, 5], a
  // request of [-2, 4] x [3, 8] keeps [0, 4] x [3, 5], while a request of [12, 15] in u clips to
  // u0 = 12, u1 = 10 and fails below. An infinite base keeps the request as given.
  if (!base->IsInfinite()) {
    double b0 = 0, b1 = 0, c0 = 0, c1 = 0;
    ZV_CHECK(base->GetParameterRange(b0, b1, c0, c1));
    u0 = std::max(u0, b0);
    u1 = std::min(u1, b1);
    v0 = std::max(v0, c0);
    v1 = std::min(v1, c1);
  }
  // An empty rectangle has no surface to convert.
  if (!(u0 <= u1) || !(v0 <= v1)) ZV_FAIL_WITH(ZV_FAIL);
  // The emptiness test above, written negated, also rejects a NaN end, while equal ends pass; the
  // base is copied only after that test, and the four fields change only after CopyBase succeeds.
  ZV_CHECK(CopyBase(base));
  m_u0 = u0;
  m_u1 = u1;
  m_v0 = v0;
  m_v1 = v1;
  return ZV_OK;
}

ZvResultCode ZvGexaRectangularTrimmedSurface::Serialize(ZvLowLevelAsciiOutput& output) const {
  ZV_CHECK(WriteTagAndBase(output, "ZvGexaRectangularTrimmedSurface"));
  ZV_CHECK(WriteBox(output, m_u0, m_u1, m_v0, m_v1));
  return ZV_OK;
}

ZvResultCode ZvGexaRectangularTrimmedSurface::UnSerialize(ZvLowLevelAsciiReader& reader,
                                                          stacks* stack) {
  ZvStdAutoPtr<ZvGexaSurface> base;
  ZV_CHECK(ReadBase(reader, stack, base));
  double box[4] = {};
  ZV_CHECK(ReadBox(reader, box));
  // Set clips the read box against the base again, so a record whose box exceeds the base's range
  // reads back narrowed.
  ZV_CHECK(Set(base.get(), box[0], box[1], box[2], box[3]));
  return ZV_OK;
}

ZvResultCode ZvGexaRectangularTrimmedSurface::GetTypeString(ZvStdString& text) const {
  ZV_CHECK(PrefixTypeString("rectangular trimmed ", text));
  return ZV_OK;
}

ZvResultCode ZvGexaRectangularTrimmedSurface::MakeCopy(ZvGexaSurface*& copy) const {
  ZV_CHECK(ZvGexaCopyWrapper(
      *this,
      [this](ZvGexaRectangularTrimmedSurface& w) {
        // The stored box already lies inside the base's range, so clipping it again in Set changes
        // nothing.
        return w.Set(m_base, m_u0, m_u1, m_v0, m_v1);
      },
      copy));
  return ZV_OK;
}

ZvResultCode ZvGexaRectangularTrimmedSurface::GetParameterRange(double& umin, double& umax,
                                                                double& vmin,
                                                                double& vmax) const {
  umin = m_u0;
  umax = m_u1;
  vmin = m_v0;
  vmax = m_v1;
  return ZV_OK;
}

bool ZvGexaRectangularTrimmedSurface::CanEvaluate() const { return m_base->CanEvaluate(); }

ZvResultCode ZvGexaRectangularTrimmedSurface::Evaluate(double u, double v, point& p) const {
  // (u, v) goes to the base unchanged; the trimming box is not consulted here.
  return m_base->Evaluate(u, v, p);
}

bool ZvGexaRectangularTrimmedSurface::NurbsParameterizationCorrect() const {
  return m_base->NurbsParameterizationCorrect();
}

bool ZvGexaRectangularTrimmedSurface::CanCorrectForNurbsParameterization() const {
  return m_base->CanCorrectForNurbsParameterization();
}

ZvResultCode ZvGexaRectangularTrimmedSurface::CorrectForNurbsParameterization(
    double u, double v, double& nu, double& nv) const {
  return m_base->CorrectForNurbsParameterization(u, v, nu, nv);
}

ZvResultCode ZvGexaRectangularTrimmedSurface::MakeNurbs(stacks* stack, double tol,
                                                        surface*& record) const {
  // Uses the base's rectangle form over the trimmed box, not its full form.
  return m_base->MakeNurbs(stack, tol, m_u0, m_u1, m_v0, m_v1, record);
}

// ---- Extended ------------------------------------------------------------------------------

ZvResultCode ZvGexaExtendedSurface::Set(const ZvGexaSURFACE* base, double u0, double u1,
                                        double v0, double v1) {
  // Unlike the trimmed surface, the box is stored as given, with no clipping and no order check.
  ZV_CHECK(CopyBase(base));
  m_u0 = u0;
  m_u1 = u1;
  m_v0 = v0;
  m_v1 = v1;
  return ZV_OK;
}

ZvResultCode ZvGexaExtendedSurface::MakeExtendedSurface(ZvStdAutoPtr<ZvGexaSurface>& s,
                                                        double u0, double u1, double v0,
                                                        double v1) {
  // Only a NURBS-typed surface may be extended; this check is what the static_cast below relies
  // on, and an empty holder fails before reaching it.
  if (!s.get() || s->GetMinorType() != kZvGexaSurfaceNurbs) ZV_FAIL_WITH(ZV_FAIL);
  const ZvGexaSURFACE* base = static_cast<const ZvGexaSURFACE*>(s.get());
  // Captures base and the box by value; s is both the source of the wrapper's base and the holder
  // that receives the wrapper.
  ZV_CHECK(ZvGexaWrapInto(
      new ZvGexaExtendedSurface,
      [=](ZvGexaExtendedSurface& w) { return w.Set(base, u0, u1, v0, v1); }, s));
  return ZV_OK;
}

ZvResultCode ZvGexaExtendedSurface::Serialize(ZvLowLevelAsciiOutput& output) const {
  ZV_CHECK(WriteTagAndBase(output, "ZvGexaExtendedSurface"));
  ZV_CHECK(WriteBox(output, m_u0, m_u1, m_v0, m_v1));
  return ZV_OK;
}

ZvResultCode ZvGexaExtendedSurface::UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) {
  ZvStdAutoPtr<ZvGexaSurface> base;
  ZV_CHECK(ReadBase(reader, stack, base));
  // The minor type is checked before the cast in the Set call below, matching MakeExtendedSurface.
  if (base->GetMinorType() != kZvGexaSurfaceNurbs) ZV_FAIL_WITH(ZV_FAIL);
  double box[4] = {};
  ZV_CHECK(ReadBox(reader, box));
  ZV_CHECK(Set(static_cast<const ZvGexaSURFACE*>(base.get()), box[0], box[1], box[2], box[3]));
  return ZV_OK;
}

ZvResultCode ZvGexaExtendedSurface::GetTypeString(ZvStdString& text) const {
  ZV_CHECK(PrefixTypeString("extended ", text));
  return ZV_OK;
}

ZvResultCode ZvGexaExtendedSurface::MakeCopy(ZvGexaSurface*& copy) const {
  ZV_CHECK(ZvGexaCopyWrapper(
      *this,
      [this](ZvGexaExtendedSurface& w) { return w.Set(Nurbs(), m_u0, m_u1, m_v0, m_v1); },
      copy));
  return ZV_OK;
}

ZvResultCode ZvGexaExtendedSurface::GetParameterRange(double& umin, double& umax, double& vmin,
                                                      double& vmax) const {
  umin = m_u0;
  umax = m_u1;
  vmin = m_v0;
  vmax = m_v1;
  return ZV_OK;
}

bool ZvGexaExtendedSurface::CanEvaluate() const { return m_base->CanEvaluate(); }

ZvResultCode ZvGexaExtendedSurface::InsideBase(double u, double v, bool& inside) const {
  double b0 = 0, b1 = 0, c0 = 0, c1 = 0;
  ZV_CHECK(m_base->GetParameterRange(b0, b1, c0, c1));
  // Both intervals are closed, so the base's own edges are evaluated by the base; a NaN parameter
  // counts as outside.
  inside = b0 <= u && u <= b1 && c0 <= v && v <= c1;
  return ZV_OK;
}

ZvResultCode ZvGexaExtendedSurface::Evaluate(double u, double v, point& p) const {
  bool inside = false;
  ZV_CHECK(InsideBase(u, v, inside));
  // Example: over a base range of [0, 1] x [0, 1], (0.5, 1) goes to the base and (1.2, 0.5) goes
  // to ExtendedEvaluate.
  if (inside) return m_base->Evaluate(u, v, p);
  ZV_CHECK(Nurbs()->ExtendedEvaluate(u, v, p));
  return ZV_OK;
}

bool ZvGexaExtendedSurface::CanEvaluateDeriv() const { return m_base->CanEvaluateDeriv(); }

ZvResultCode ZvGexaExtendedSurface::EvaluateDeriv(double u, double v, point& su, point& sv,
                                                  point& suv) const {
  bool inside = false;
  ZV_CHECK(InsideBase(u, v, inside));
  // Same inside test as Evaluate, so for a given (u, v) the point and its derivatives come from
  // the same side.
  if (inside) return m_base->EvaluateDeriv(u, v, su, sv, suv);
  ZV_CHECK(Nurbs()->ExtendedEvaluateDeriv(u, v, su, sv, suv));
  return ZV_OK;
}

bool ZvGexaExtendedSurface::NurbsParameterizationCorrect() const {
  return m_base->NurbsParameterizationCorrect();
}

bool ZvGexaExtendedSurface::CanCorrectForNurbsParameterization() const {
  return m_base->CanCorrectForNurbsParameterization();
}

ZvResultCode ZvGexaExtendedSurface::CorrectForNurbsParameterization(double u, double v,
                                                                    double& nu,
                                                                    double& nv) const {
  return m_base->CorrectForNurbsParameterization(u, v, nu, nv);
}

ZvResultCode ZvGexaExtendedSurface::MakeNurbs(stacks*, double, surface*&) const {
  // Always fails with ZV_FAIL, whatever the arguments; the extended surface gives no NURBS form of
  // its own.
  ZV_FAIL_WITH(ZV_FAIL);
}
