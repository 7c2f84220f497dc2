// Reparameterised curves.
#include "ZvGexaReparameterizedCurve.h"

#include <cmath>
#include <limits>

#include "ZvGexaCurveSupport.h"
#include "ZvGexaRecords.h"
#include "ZvGexaSerialize.h"

namespace {

// A new wrapper over `curve` with the range, handed to `copy` with the source's attributes.
ZvResultCode MakeWrapper(const ZvGexaCurve* curve, double t0, double t1,
                         const ZvGexaObject& source, ZvGexaCurve*& copy) {
  // Create copies the curve, so the caller keeps ownership of the curve it passed.
  ZvStdAutoPtr<ZvGexaReparameterizedCurve> made(new ZvGexaReparameterizedCurve);
  ZV_CHECK(made.IsOkay());
  ZV_CHECK(made->Create(curve, t0, t1));
  ZV_CHECK(ZvGexaHandOverCopy<ZvGexaCurve>(made.release(), source, copy));
  return ZV_OK;
}

}  // namespace

ZvGexaReparameterizedCurve::~ZvGexaReparameterizedCurve() { delete m_base; }

ZvResultCode ZvGexaReparameterizedCurve::Base() const {
  if (!m_base) ZV_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

ZvResultCode ZvGexaReparameterizedCurve::Create(const ZvGexaCurve* curve, double t0, double t1) {
  // t0 > t1 passes these checks and gives a map running the base backwards: s = t0 still maps to
  // b0.
  if (!curve || !std::isfinite(t0) || !std::isfinite(t1) || t0 == t1) ZV_FAIL_WITH(ZV_FAIL);
  ZvGexaCurve* copy = nullptr;
  ZvResultCode rc = curve->MakeCopy(copy);
  if (rc != ZV_OK) {
    // MakeCopy may have set copy before failing; deleting it here keeps that partial result from
    // leaking.
    delete copy;
    ZV_FAIL_WITH(rc);
  }
  // The old base is deleted only once the new copy exists.
  delete m_base;
  m_base = copy;
  m_t0 = t0;
  m_t1 = t1;
  return ZV_OK;
}

ZvResultCode ZvGexaReparameterizedCurve::ReparameterizeCurve(ZvStdAutoPtr<ZvGexaCurve>& holder,
                                                             double t0, double t1) {
  ZvStdAutoPtr<ZvGexaReparameterizedCurve> wrapper(new ZvGexaReparameterizedCurve);
  ZV_CHECK(wrapper.IsOkay());
  // A null held curve makes Create fail and leaves the holder as it was; on success reset deletes
  // the original, and the wrapper owns a copy of it.
  ZV_CHECK(wrapper->Create(holder.get(), t0, t1));
  holder.reset(wrapper.release());
  return ZV_OK;
}

ZvResultCode ZvGexaReparameterizedCurve::MapParameter(double s, double& b) const {
  ZV_CHECK(Base());
  double b0 = 0, b1 = 0;
  ZV_CHECK(m_base->GetParameterRange(b0, b1));
  // Example: base range [0, 10] and wrapper range [1, 3] map s = 2 to b = 0 + 10·(2 − 1)/2 = 5.
  b = b0 + (b1 - b0) * (s - m_t0) / (m_t1 - m_t0);
  return ZV_OK;
}

double ZvGexaReparameterizedCurve::BaseParameter(double s) const {
  double b = std::numeric_limits<double>::quiet_NaN();
  // Any failure of MapParameter, including a missing base, gives NaN rather than a code.
  if (MapParameter(s, b) != ZV_OK) return std::numeric_limits<double>::quiet_NaN();
  return b;
}

ZvResultCode ZvGexaReparameterizedCurve::IsOkay() const {
  ZV_CHECK(Base());
  ZV_CHECK(m_base->IsOkay());
  return ZV_OK;
}

ZvResultCode ZvGexaReparameterizedCurve::GetMinMaxBox(minmaxbox& box) const {
  ZV_CHECK(Base());
  // The geometry is the base's, so its box is this curve's box.
  ZV_CHECK(m_base->GetMinMaxBox(box));
  return ZV_OK;
}

ZvResultCode ZvGexaReparameterizedCurve::Transform(const rmatrix* matrix) {
  ZV_CHECK(Base());
  // Only the geometry changes; the ranges and therefore the map are unaffected.
  ZV_CHECK(m_base->Transform(matrix));
  return ZV_OK;
}

ZvResultCode ZvGexaReparameterizedCurve::Serialize(ZvLowLevelAsciiOutput& output) const {
  // A range that would read back empty could not be read again.
  if (ZvGexaRealAsRead(m_t0) == ZvGexaRealAsRead(m_t1)) ZV_FAIL_WITH(ZV_FAIL);
  ZvGexaRecordWriter writer(output);
  ZV_CHECK(writer.Tag("ZvGexaReparameterizedCurve"));
  // The base's complete record comes before the range, the order UnSerialize reads back.
  ZV_CHECK(::Serialize(m_base, output));
  ZV_CHECK(writer.Real(m_t0));
  ZV_CHECK(writer.Real(m_t1));
  ZV_CHECK(writer.EndLine());
  return ZV_OK;
}

ZvResultCode ZvGexaReparameterizedCurve::UnSerialize(ZvLowLevelAsciiReader& reader,
                                                     stacks* stack) {
  ZvStdAutoPtr<ZvGexaCurve> base;
  ZV_CHECK(::UnSerialize(reader, stack, base));
  if (!base.get()) ZV_FAIL_WITH(ZV_FAIL);
  ZvGexaRecordReader fields(reader);
  double t0 = 0, t1 = 0;
  ZV_CHECK(fields.Real(t0));
  ZV_CHECK(fields.Real(t1));
  // Create copies the base that was read, and the holder deletes the read one at return.
  ZV_CHECK(Create(base.get(), t0, t1));
  return ZV_OK;
}

ZvResultCode ZvGexaReparameterizedCurve::GetTypeString(ZvStdString& text) const {
  ZV_CHECK(Base());
  ZvStdString base;
  ZV_CHECK(m_base->GetTypeString(base));
  text = "reparameterized ";
  text += base;
  ZV_CHECK(text.IsOkay());
  return ZV_OK;
}

ZvResultCode ZvGexaReparameterizedCurve::MakeCopy(ZvGexaCurve*& copy) const {
  ZV_CHECK(Base());
  // MakeWrapper's Create copies the base again, so the copy owns its own base.
  ZV_CHECK(MakeWrapper(m_base, m_t0, m_t1, *this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaReparameterizedCurve::MakeReversedCopy(ZvGexaCurve*& copy) const {
  ZV_CHECK(Base());
  ZvGexaCurve* reversed = nullptr;
  ZvResultCode rc = m_base->MakeReversedCopy(reversed);
  // Held before rc is checked so the reversed base is freed on both paths after MakeWrapper has
  // copied it.
  ZvStdAutoPtr<ZvGexaCurve> held(reversed);
  if (rc != ZV_OK) ZV_FAIL_WITH(rc);
  // The same range over the reversed base makes s = t0 map to the reversed base's start, the
  // original's end.
  ZV_CHECK(MakeWrapper(reversed, m_t0, m_t1, *this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaReparameterizedCurve::GetParameterRange(double& t0, double& t1) const {
  t0 = m_t0;
  t1 = m_t1;
  return ZV_OK;
}

bool ZvGexaReparameterizedCurve::CanEvaluate() const { return m_base && m_base->CanEvaluate(); }

ZvResultCode ZvGexaReparameterizedCurve::Evaluate(double s, point& p) const {
  double b = 0;
  ZV_CHECK(MapParameter(s, b));
  ZV_CHECK(m_base->Evaluate(b, p));
  return ZV_OK;
}

bool ZvGexaReparameterizedCurve::CanEvaluateDeriv() const {
  return m_base && m_base->CanEvaluateDeriv();
}

ZvResultCode ZvGexaReparameterizedCurve::EvaluateDeriv(double s, point& v) const {
  double b = 0;
  ZV_CHECK(MapParameter(s, b));
  double b0 = 0, b1 = 0;
  ZV_CHECK(m_base->GetParameterRange(b0, b1));
  ZV_CHECK(m_base->EvaluateDeriv(b, v));
  // Chain rule: ds to db scales by (b1 − b0)/(t1 − t0); base [0, 10] over [1, 3] gives slope 5, so
  // (1,0,0) becomes (5,0,0).
  const double slope = (b1 - b0) / (m_t1 - m_t0);
  v.x *= slope;
  v.y *= slope;
  v.z *= slope;
  return ZV_OK;
}

bool ZvGexaReparameterizedCurve::CanOnlyEvaluateInParameterRange() const {
  return !m_base || m_base->CanOnlyEvaluateInParameterRange();
}

bool ZvGexaReparameterizedCurve::NurbsParameterizationCorrect() const {
  return m_base && m_base->NurbsParameterizationCorrect();
}

ZvResultCode ZvGexaReparameterizedCurve::MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode,
                                                         double s0, double s1, double tolerance,
                                                         curve*& record) const {
  double b0 = 0, b1 = 0;
  // MapParameter fails without a base, so no separate Base() check is needed before m_base is
  // used.
  ZV_CHECK(MapParameter(s0, b0));
  ZV_CHECK(MapParameter(s1, b1));
  curve* made = nullptr;
  ZV_CHECK(m_base->MakeSingleNurbs(stack, mode, b0, b1, tolerance, made));
  // The base's knots over its mapped parameters are relabelled onto [s0, s1], so the record's
  // parameter is this curve's.
  ZV_CHECK(ZvSetKnotRange(made, s0, s1));
  record = made;
  return ZV_OK;
}

ZvResultCode ZvGexaReparameterizedCurve::MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode,
                                                         double tolerance, curve*& record) const {
  ZV_CHECK(Base());
  curve* made = nullptr;
  ZV_CHECK(m_base->MakeSingleNurbs(stack, mode, tolerance, made));
  // Same relabelling for the whole range, from the base's full range onto [t0, t1].
  ZV_CHECK(ZvSetKnotRange(made, m_t0, m_t1));
  record = made;
  return ZV_OK;
}

ZvResultCode ZvGexaReparameterizedCurve::GetEndPoints(point& start, point& end) const {
  ZV_CHECK(Base());
  // Evaluate(t0) maps to b0 and Evaluate(t1) to b1 whatever the order of t0 and t1, so the base's
  // end points are this curve's.
  ZV_CHECK(m_base->GetEndPoints(start, end));
  return ZV_OK;
}
