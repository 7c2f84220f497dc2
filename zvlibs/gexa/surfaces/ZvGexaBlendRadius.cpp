// The radius laws of blend surfaces.
#include "ZvGexaBlendRadius.h"

#include "ZvCoordinateSystem.h"
#include "ZvGexaBlendPartRecord.h"
#include "ZvGexaCopyInto.h"
#include "ZvGexaSerialize.h"
#include "ZvGexaStack.h"
#include "ZvGexaSurface.h"

namespace {

// The law the reader makes for this tag. UnSerialize then sets every field from the record,
// including the base line.
ZvGexaBlendRadiusBase* MakeEmptyConstant() {
  return new ZvGexaBlendRadiusConstant(true, 0, 0, 0);
}

// Both radii are set from the record by UnSerialize after the tag picks this class.
ZvGexaBlendRadiusBase* MakeEmptyTwoRadii() {
  return new ZvGexaBlendRadiusTwoRadii(true, 0, 0, 0, 0);
}

// Starts without a law curve; until UnSerialize gives it one, GetTypeString and Evaluate give
// 1001.
ZvGexaBlendRadiusBase* MakeEmptyNurbs() {
  ZvStdAutoPtr<ZvGexaCurve> none;
  return new ZvGexaBlendRadiusNurbs(true, 0, 0, none);
}

// Each tag matches the one the law's Serialize writes, so ZvReadBlendPart can pick the class from
// a record's first line; any other tag gives 1001.
const ZvBlendPartRow<ZvGexaBlendRadiusBase> kRadiusRows[] = {
    {"ZvGexaBlendRadiusConstant", MakeEmptyConstant},
    {"ZvGexaBlendRadiusTwoRadii", MakeEmptyTwoRadii},
    {"ZvGexaBlendRadiusNurbs", MakeEmptyNurbs},
};

// A new law in `copy` (1002 without memory).
ZvResultCode HandOver(ZvGexaBlendRadiusBase* made, ZvStdAutoPtr<ZvGexaBlendRadiusBase>& copy) {
  // `copy` takes the law only once it exists, so on failure it keeps its old content.
  if (!made) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  copy.reset(made);
  return ZV_OK;
}

// The tag line and the base line of a law.
ZvResultCode WriteHead(const char* tag, const ZvGexaBlendRadiusBase& law,
                       ZvLowLevelAsciiOutput& output) {
  // The tag goes on its own line before the base line, the order in which ZvReadBlendPart and
  // BaseUnSerialize read them back.
  ZvGexaRecordWriter writer(output);
  ZV_CHECK(writer.Tag(tag));
  ZV_CHECK(law.BaseSerialize(output));
  return ZV_OK;
}

// One line of reals.
template <size_t N>
ZvResultCode WriteReals(ZvLowLevelAsciiOutput& output, const double (&values)[N]) {
  // N comes from the braced list at the call: {m_radius} gives 1 real and {m_first, m_second}
  // gives 2, all on one line.
  ZvGexaRecordWriter writer(output);
  for (double v : values) ZV_CHECK(writer.Real(v));
  ZV_CHECK(writer.EndLine());
  return ZV_OK;
}

// The base line, then N reals.
template <size_t N>
ZvResultCode ReadReals(ZvGexaBlendRadiusBase& law, ZvLowLevelAsciiReader& reader, stacks* stack,
                       double (&values)[N]) {
  // Must read in the order the writer used: the base line first, then the reals in the order
  // WriteReals received them.
  ZV_CHECK(law.BaseUnSerialize(reader, stack));
  ZvGexaRecordReader fields(reader);
  for (double& v : values) ZV_CHECK(fields.Real(v));
  return ZV_OK;
}

}  // namespace

// ---- Base ------------------------------------------------------------------------------------

ZvGexaBlendRadiusBase::~ZvGexaBlendRadiusBase() {}

// Only the x factor sx decides; sy and sz are not used. If frame.Transform reports sx = 2, a
// constant radius of 5 becomes 10; with sx exactly 1, Scale is not called.
ZvResultCode ZvGexaBlendRadiusBase::Transform(const rmatrix* matrix) {
  ZvCoordinateSystem frame;
  ZV_CHECK(frame.SetStandardGlobalSystem());
  double sx = 0, sy = 0, sz = 0;
  ZV_CHECK(frame.Transform(matrix, sx, sy, sz));
  if (sx == 1.0) return ZV_OK;
  ZV_CHECK(Scale(sx));
  return ZV_OK;
}

ZvResultCode ZvGexaBlendRadiusBase::BaseSerialize(ZvLowLevelAsciiOutput& output) const {
  ZvGexaRecordWriter writer(output);
  ZV_CHECK(writer.Word(m_calibrated ? "calibrated" : "uncalibrated"));
  ZV_CHECK(writer.Real(m_start));
  ZV_CHECK(writer.Real(m_end));
  ZV_CHECK(writer.EndLine());
  return ZV_OK;
}

ZvResultCode ZvGexaBlendRadiusBase::BaseUnSerialize(ZvLowLevelAsciiReader& reader, stacks*) {
  ZvGexaRecordReader fields(reader);
  ZvStdString word;
  double start = 0, end = 0;
  // All three fields go into locals first and are stored only after every read succeeded, so a
  // failed read leaves the law as it was.
  ZV_CHECK(fields.Word(word));
  ZV_CHECK(fields.Real(start));
  ZV_CHECK(fields.Real(end));
  m_calibrated = word == "calibrated";
  m_start = start;
  m_end = end;
  return ZV_OK;
}

// ---- Constant --------------------------------------------------------------------------------

ZvResultCode ZvGexaBlendRadiusConstant::GetTypeString(ZvStdString& text) const {
  ZV_CHECK(ZvGexaSetTypeString(text, "constant radius"));
  return ZV_OK;
}

// The calibrated flag and the interval are carried into the new law with the radius.
ZvResultCode ZvGexaBlendRadiusConstant::MakeCopy(ZvStdAutoPtr<ZvGexaBlendRadiusBase>& copy) const {
  ZV_CHECK(HandOver(new ZvGexaBlendRadiusConstant(IsCalibrated(), GetStartParameter(),
                                                  GetEndParameter(), m_radius),
                    copy));
  return ZV_OK;
}

ZvResultCode ZvGexaBlendRadiusConstant::Serialize(ZvLowLevelAsciiOutput& output) const {
  ZV_CHECK(WriteHead("ZvGexaBlendRadiusConstant", *this, output));
  ZV_CHECK(WriteReals(output, {m_radius}));
  return ZV_OK;
}

ZvResultCode ZvGexaBlendRadiusConstant::UnSerialize(ZvLowLevelAsciiReader& reader,
                                                    stacks* stack) {
  double values[1];
  // `values` is stored only on success: if the real fails, m_radius stays, though the base fields
  // may already be replaced.
  ZV_CHECK(ReadReals(*this, reader, stack, values));
  m_radius = values[0];
  return ZV_OK;
}

// The parameter is ignored, since the radius is the same everywhere.
ZvResultCode ZvGexaBlendRadiusConstant::Evaluate(double, double& radius) const {
  radius = m_radius;
  return ZV_OK;
}

ZvResultCode ZvGexaBlendRadiusConstant::Scale(double s) {
  m_radius *= s;
  return ZV_OK;
}

// ---- Two radii -------------------------------------------------------------------------------

ZvResultCode ZvGexaBlendRadiusTwoRadii::GetTypeString(ZvStdString& text) const {
  ZV_CHECK(ZvGexaSetTypeString(text, "two radii"));
  return ZV_OK;
}

ZvResultCode ZvGexaBlendRadiusTwoRadii::MakeCopy(ZvStdAutoPtr<ZvGexaBlendRadiusBase>& copy) const {
  ZV_CHECK(HandOver(new ZvGexaBlendRadiusTwoRadii(IsCalibrated(), GetStartParameter(),
                                                  GetEndParameter(), m_first, m_second),
                    copy));
  return ZV_OK;
}

ZvResultCode ZvGexaBlendRadiusTwoRadii::Serialize(ZvLowLevelAsciiOutput& output) const {
  ZV_CHECK(WriteHead("ZvGexaBlendRadiusTwoRadii", *this, output));
  ZV_CHECK(WriteReals(output, {m_first, m_second}));
  return ZV_OK;
}

ZvResultCode ZvGexaBlendRadiusTwoRadii::UnSerialize(ZvLowLevelAsciiReader& reader,
                                                    stacks* stack) {
  double values[2];
  ZV_CHECK(ReadReals(*this, reader, stack, values));
  m_first = values[0];
  m_second = values[1];
  return ZV_OK;
}

ZvResultCode ZvGexaBlendRadiusTwoRadii::Evaluate(double t, double& radius) const {
  // Example: start 0, end 10, radii 2 and 6. At t = 5 the radius is 4; at t = 15 it is
  // extrapolated to 8.
  const double start = GetStartParameter();
  const double end = GetEndParameter();
  // An empty interval has no slope: the law is its first radius.
  radius = end == start ? m_first : (t - start) / (end - start) * (m_second - m_first) + m_first;
  return ZV_OK;
}

ZvResultCode ZvGexaBlendRadiusTwoRadii::Scale(double s) {
  // Both radii scale and the interval stays, so the law keeps its shape in t.
  m_first *= s;
  m_second *= s;
  return ZV_OK;
}

// ---- NURBS law -------------------------------------------------------------------------------

ZvGexaBlendRadiusNurbs::ZvGexaBlendRadiusNurbs(bool calibrated, double start, double end,
                                               ZvStdAutoPtr<ZvGexaCurve>& law)
    : ZvGexaBlendRadiusBase(calibrated, start, end), m_law(law.release()) {}

ZvGexaBlendRadiusNurbs::~ZvGexaBlendRadiusNurbs() { delete m_law; }

ZvResultCode ZvGexaBlendRadiusNurbs::GetTypeString(ZvStdString& text) const {
  if (!m_law) ZV_FAIL_WITH(ZV_FAIL);
  ZvStdString lawText;
  ZV_CHECK(m_law->GetTypeString(lawText));
  text = "nurbs radius with curve type ";
  text += lawText;
  // Catches a failed allocation in the assignments above, which return no code of their own.
  if (text.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode ZvGexaBlendRadiusNurbs::MakeCopy(ZvStdAutoPtr<ZvGexaBlendRadiusBase>& copy) const {
  ZvStdAutoPtr<ZvGexaCurve> law;
  // The new law owns its own copy of the curve; the constructor takes it out of `law`.
  ZV_CHECK(ZvGexaCopyInto<ZvGexaCurve>(m_law, law));
  ZV_CHECK(HandOver(
      new ZvGexaBlendRadiusNurbs(IsCalibrated(), GetStartParameter(), GetEndParameter(), law),
      copy));
  return ZV_OK;
}

ZvResultCode ZvGexaBlendRadiusNurbs::Serialize(ZvLowLevelAsciiOutput& output) const {
  ZV_CHECK(WriteHead("ZvGexaBlendRadiusNurbs", *this, output));
  // The curve follows the base line as a complete object record, written by the global object
  // writer.
  ZV_CHECK(::Serialize(m_law, output));
  return ZV_OK;
}

ZvResultCode ZvGexaBlendRadiusNurbs::UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) {
  ZV_CHECK(BaseUnSerialize(reader, stack));
  ZvStdAutoPtr<ZvGexaCurve> law;
  ZV_CHECK(::UnSerialize(reader, stack, law));
  // The old curve is deleted only after the new one has been read, but the base fields are already
  // replaced by then.
  delete m_law;
  m_law = law.release();
  return ZV_OK;
}

ZvResultCode ZvGexaBlendRadiusNurbs::Evaluate(double t, double& radius) const {
  if (!m_law) ZV_FAIL_WITH(ZV_FAIL);
  point p;
  ZV_CHECK(m_law->Evaluate(t, p));
  // Only x is used; the other coordinates of the law curve's point play no part.
  radius = p.x;
  return ZV_OK;
}

ZvResultCode ZvGexaBlendRadiusNurbs::Scale(double s) {
  // With no curve there is nothing to scale, and that counts as success.
  if (!m_law) return ZV_OK;
  ZvGexaStack stack;
  rmatrix* scaling = nullptr;
  // The scaling matrix is made with the local ZvGexaStack and applied to the whole law curve.
  ZV_CHECK(MakeScalingTransform(stack(), s, scaling));
  ZV_CHECK(m_law->Transform(scaling));
  return ZV_OK;
}

// ---- Free writer and reader ------------------------------------------------------------------

ZvResultCode Serialize(const ZvGexaBlendRadiusBase* radius, ZvLowLevelAsciiOutput& output) {
  ZV_CHECK(ZvWriteBlendPart(radius, output));
  return ZV_OK;
}

ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack,
                         ZvStdAutoPtr<ZvGexaBlendRadiusBase>& holder) {
  // kRadiusRows decides which tags are accepted.
  ZV_CHECK(ZvReadBlendPart(reader, stack, kRadiusRows, holder));
  return ZV_OK;
}
