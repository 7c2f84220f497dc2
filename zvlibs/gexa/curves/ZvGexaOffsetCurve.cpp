// Offset curves.
#include "ZvGexaOffsetCurve.h"

#include <initializer_list>

#include "ZvCoordinateSystem.h"
#include "ZvGexaCurveApproximation.h"
#include "ZvGexaRecords.h"
#include "ZvGexaSerialize.h"

namespace {

// What the offset evaluator needs: the base NURBS, the plane normal and the distance law.
struct OffsetLaw {
  // The base in NURBS form, set once MakeSingleNurbs has converted it.
  const curve* base;
  // Plane normal V, which is crossed with the tangent.
  point normal;
  ZvGexaOffsetCurveDistanceType type;
  double D1, TD1, D2, TD2;
  // The function curve in NURBS form, used only for type 2.
  const curve* function;
  // 1, 2 or 3 picks x, y or z of the function curve's point.
  uint32_t coordinate;
};

ZvResultCode Distance(const OffsetLaw& law, double t, double& d) {
  if (law.type == kZvGexaOffsetLinear) {
    // E.g. D1 = 1 at TD1 = 0 and D2 = 3 at TD2 = 2 give d = 2 at t = 1; Create refuses TD1 = TD2,
    // which would divide by zero.
    d = (law.D2 - law.D1) * (t - law.TD1) / (law.TD2 - law.TD1) + law.D1;
    return ZV_OK;
  }
  double f0 = 0, f1 = 0;
  ZV_CHECK(ZvNurbsResult(U_curpar(law.function, &f0, &f1)));
  point f;
  // The function is evaluated at the base parameter t, with side 2 only at or past its end.
  ZV_CHECK(ZvNurbsResult(N_curevn(law.function, t, t < f1 ? 1 : 2, &f)));
  switch (law.coordinate) {
    case 1: d = f.x; return ZV_OK;
    case 2: d = f.y; return ZV_OK;
    case 3: d = f.z; return ZV_OK;
    // A coordinate outside 1 to 3 fails.
    default: ZV_FAIL_WITH(ZV_FAIL);
  }
}

// B(t) + d · unit(V × B'(t)).
ZvResultCode OffsetPoint(const void* context, double t, point& p) {
  const OffsetLaw& law = *static_cast<const OffsetLaw*>(context);
  double t0 = 0, t1 = 0;
  ZV_CHECK(ZvNurbsResult(U_curpar(law.base, &t0, &t1)));
  point derivatives[2];
  ZV_CHECK(ZvNurbsResult(N_curder(law.base, t, t < t1 ? 1 : 2, 1, derivatives)));
  point n;
  // V × B'(t) lies in the plane and is perpendicular to the tangent; its length is normalised
  // next, and a failure there is returned.
  G_veccro(&law.normal, &derivatives[1], &n);
  ZV_CHECK(ZvNurbsResult(G_vecnip(&n)));
  double d = 0;
  ZV_CHECK(Distance(law, t, d));
  // derivatives[0] is the base point B(t).
  p.x = derivatives[0].x + d * n.x;
  p.y = derivatives[0].y + d * n.y;
  p.z = derivatives[0].z + d * n.z;
  return ZV_OK;
}

// A copy of `source` into `target`, replacing what it held.
ZvResultCode ReplaceByCopy(const ZvGexaCurve* source, ZvGexaCurve*& target) {
  ZvGexaCurve* copy = nullptr;
  // The target is deleted only after the copy succeeds; on failure it stays as it was and any
  // partial copy is freed.
  ZvResultCode rc = source->MakeCopy(copy);
  if (rc != ZV_OK) {
    delete copy;
    ZV_FAIL_WITH(rc);
  }
  delete target;
  target = copy;
  return ZV_OK;
}

}  // namespace

ZvGexaOffsetCurve::ZvGexaOffsetCurve()
    : m_base(nullptr),
      m_type(kZvGexaOffsetUndefined),
      m_function(nullptr),
      m_coordinate(0),
      m_arcLengthLaw(false),
      m_D1(0), m_TD1(0), m_D2(0), m_TD2(0),
      m_VX(0), m_VY(0), m_VZ(0),
      m_TT1(0), m_TT2(0),
      m_reversed(false) {
  // Initialised so that M_isrman sees no recorded transform until Transform is called.
  M_inirma(&m_transform);
}

ZvGexaOffsetCurve::~ZvGexaOffsetCurve() {
  // The object owns the copies that Create made of the base and the function curve.
  delete m_function;
  delete m_base;
}

ZvResultCode ZvGexaOffsetCurve::Base() const {
  if (!m_base) ZV_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

ZvResultCode ZvGexaOffsetCurve::Create(const ZvGexaCurve* base,
                                       ZvGexaOffsetCurveDistanceType type,
                                       const ZvGexaCurve* function, uint32_t coordinate,
                                       bool arcLengthLaw, double D1, double TD1, double D2,
                                       double TD2, double VX, double VY, double VZ, double TT1,
                                       double TT2) {
  if (!base) ZV_FAIL_WITH(ZV_FAIL);
  // The base is copied first, so a later refusal leaves the new base and then the new type stored.
  ZV_CHECK(ReplaceByCopy(base, m_base));
  m_type = type;
  if (type == kZvGexaOffsetFunction) {
    if (!function) ZV_FAIL_WITH(ZV_FAIL);
    ZV_CHECK(ReplaceByCopy(function, m_function));
  } else if (function) {
    ZV_FAIL_WITH(ZV_FAIL);
  }
  if (type == kZvGexaOffsetLinear && TD1 == TD2) ZV_FAIL_WITH(ZV_FAIL);
  m_coordinate = coordinate;
  m_arcLengthLaw = arcLengthLaw;
  m_D1 = D1;
  m_TD1 = TD1;
  m_D2 = D2;
  m_TD2 = TD2;
  m_VX = VX;
  m_VY = VY;
  m_VZ = VZ;
  m_TT1 = TT1;
  m_TT2 = TT2;
  return ZV_OK;
}

ZvResultCode ZvGexaOffsetCurve::Transform(const rmatrix* matrix) {
  // The composed matrix is stored on the object's own stack, so it lives as long as the object.
  ZV_CHECK(TransformTransform(m_transform, matrix, m_stack()));
  return ZV_OK;
}

ZvResultCode ZvGexaOffsetCurve::Serialize(ZvLowLevelAsciiOutput& output) const {
  ZvGexaRecordWriter writer(output);
  // Without a base the curve is what the earlier record stands for.
  if (!m_base) {
    ZV_CHECK(writer.Tag("ZvGexaOffsetCurve"));
    return ZV_OK;
  }
  ZV_CHECK(writer.Tag("ZvGexaOffsetCurve_v2"));
  ZV_CHECK(::Serialize(m_base, output));
  ZV_CHECK(writer.Int(m_type));
  ZV_CHECK(writer.Int(static_cast<int32_t>(m_coordinate)));
  ZV_CHECK(writer.Int(m_arcLengthLaw ? 1 : 0));
  ZV_CHECK(writer.EndLine());
  // Writes the null record when there is no function, keeping the field order fixed for
  // UnSerialize.
  ZV_CHECK(::Serialize(m_function, output));
  const std::initializer_list<double> lines[] = {
      {m_D1, m_TD1, m_D2, m_TD2}, {m_VX, m_VY, m_VZ}, {m_TT1, m_TT2}};
  for (const std::initializer_list<double>& line : lines) {
    for (double value : line) ZV_CHECK(writer.Real(value));
    ZV_CHECK(writer.EndLine());
  }
  ZV_CHECK(writer.Int(m_reversed ? 1 : 0));
  ZV_CHECK(writer.EndLine());
  // The matrix follows only when it differs from the no-transform matrix; UnSerialize reads the
  // same 0 or 1 first.
  const bool transformed = !M_isrman(&m_transform);
  ZV_CHECK(writer.Int(transformed ? 1 : 0));
  ZV_CHECK(writer.EndLine());
  if (transformed) ZV_CHECK(ZvGexaWriteMatrix(writer, m_transform));
  return ZV_OK;
}

ZvResultCode ZvGexaOffsetCurve::UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) {
  ZvStdAutoPtr<ZvGexaCurve> base, function;
  ZV_CHECK(::UnSerialize(reader, stack, base));
  if (!base.get()) ZV_FAIL_WITH(ZV_FAIL);
  ZvGexaRecordReader fields(reader);
  int32_t type = 0, coordinate = 0, arcLength = 0;
  ZV_CHECK(fields.Int(type));
  ZV_CHECK(fields.Int(coordinate));
  ZV_CHECK(fields.Int(arcLength));
  // Rejects a type outside 0 to 3, a negative coordinate and flags other than 0 or 1 before
  // anything is stored.
  if (type < kZvGexaOffsetConstant || type > kZvGexaOffsetUndefined || coordinate < 0 ||
      (arcLength != 0 && arcLength != 1))
    ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(::UnSerialize(reader, stack, function));
  double v[9];
  // The nine numbers come in written order: D1 TD1 D2 TD2, VX VY VZ, TT1 TT2.
  for (double& value : v) ZV_CHECK(fields.Real(value));
  int32_t reversed = 0, transformed = 0;
  ZV_CHECK(fields.Int(reversed));
  ZV_CHECK(fields.Int(transformed));
  if ((reversed != 0 && reversed != 1) || (transformed != 0 && transformed != 1))
    ZV_FAIL_WITH(ZV_FAIL);
  // Create stores copies, so the curves read here are freed when the holders go out of scope.
  ZV_CHECK(Create(base.get(), static_cast<ZvGexaOffsetCurveDistanceType>(type), function.get(),
                  static_cast<uint32_t>(coordinate), arcLength == 1, v[0], v[1], v[2], v[3], v[4],
                  v[5], v[6], v[7], v[8]));
  m_reversed = reversed == 1;
  rmatrix matrix;
  M_inirma(&matrix);
  if (transformed) {
    // The matrix storage is taken from the object's own stack before the entries are read into it.
    ZV_CHECK(ZvNurbsResult(M_getrma(&matrix, 3, 3, 0, 4, m_stack())));
    ZV_CHECK(ZvGexaReadMatrix(fields, matrix));
  }
  // Replaces any earlier transform, even when none was read.
  m_transform = matrix;
  return ZV_OK;
}

ZvResultCode ZvGexaOffsetCurve::UnSerialize_v1(ZvLowLevelAsciiReader&, stacks*,
                                               ZvStdAutoPtr<ZvGexaObject>& holder) {
  // The reader is not consulted: the result has type 3 and no base, so Serialize writes this tag
  // again.
  ZvGexaOffsetCurve* made = new ZvGexaOffsetCurve;
  if (!made) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  holder.reset(made);
  return ZV_OK;
}

ZvResultCode ZvGexaOffsetCurve::GetTypeString(ZvStdString& text) const {
  ZV_CHECK(Base());
  ZvStdString base;
  // E.g. a NURBS base gives "offset NURBS curve".
  ZV_CHECK(m_base->GetTypeString(base));
  text = "offset ";
  text += base;
  ZV_CHECK(text.IsOkay());
  return ZV_OK;
}

ZvResultCode ZvGexaOffsetCurve::MakeCopy(ZvGexaCurve*& copy) const {
  ZV_CHECK(Base());
  ZvStdAutoPtr<ZvGexaOffsetCurve> made(new ZvGexaOffsetCurve);
  ZV_CHECK(made.IsOkay());
  // Create copies the base and the function again, so the copy shares no curves with this object.
  ZV_CHECK(made->Create(m_base, m_type, m_function, m_coordinate, m_arcLengthLaw, m_D1, m_TD1,
                        m_D2, m_TD2, m_VX, m_VY, m_VZ, m_TT1, m_TT2));
  made->m_reversed = m_reversed;
  // Composing this object's transform into the new object's empty one reproduces it.
  if (!M_isrman(&m_transform)) ZV_CHECK(made->Transform(&m_transform));
  ZV_CHECK(ZvGexaHandOverCopy<ZvGexaCurve>(made.release(), *this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaOffsetCurve::MakeReversedCopy(ZvGexaCurve*& copy) const {
  ZvGexaCurve* made = nullptr;
  ZvResultCode rc = MakeCopy(made);
  // The flag is toggled instead of reversing any geometry; MakeSingleNurbs applies it when the
  // offset is built.
  if (made) static_cast<ZvGexaOffsetCurve*>(made)->ToggleReverseFlag();
  if (made) copy = made;
  if (rc != ZV_OK) ZV_FAIL_WITH(rc);
  return ZV_OK;
}

ZvResultCode ZvGexaOffsetCurve::GetParameterRange(double& t0, double& t1) const {
  t0 = m_TT1;
  t1 = m_TT2;
  return ZV_OK;
}

ZvResultCode ZvGexaOffsetCurve::MakeSingleNurbs(stacks*, ZvGexaCurveNurbsMode, double, double,
                                                double, curve*&) const {
  ZV_FAIL_WITH(ZV_FAIL);
}

ZvResultCode ZvGexaOffsetCurve::MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode,
                                                double tolerance, curve*& record) const {
  // Only modes 0 and 1 are served; arc-length and polynomial requests fail with 1001.
  if (mode != kZvGexaNurbsExact && mode != kZvGexaNurbsSplitAtBreaks) ZV_FAIL_WITH(ZV_FAIL);
  if (m_type == kZvGexaOffsetUndefined) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(Base());
  ZvGexaStack work;
  curve* made = nullptr;
  if (m_type == kZvGexaOffsetConstant) {
    curve* base = nullptr;
    // The constant offset uses the base's NURBS form over [TT1, TT2] on the work stack, and
    // N_appocs builds the offset at D1 with the base's degree.
    ZV_CHECK(m_base->MakeSingleNurbs(work(), kZvGexaNurbsSplitAtBreaks, m_TT1, m_TT2, tolerance,
                                     base));
    int16_t degree = 0;
    ZV_CHECK(ZvNurbsResult(U_curdeg(base, &degree)));
    ZV_CHECK(MakeRawCurve(stack, made));
    const point normal = ZvMakeVector(m_VX, m_VY, m_VZ);
    ZV_CHECK(ZvNurbsResult(N_appocs(base, &normal, m_D1, degree, 1, 1, tolerance, made, stack)));
  } else {
    const ZvGexaCurveNurbsMode baseMode =
        m_arcLengthLaw ? kZvGexaNurbsArcLength : kZvGexaNurbsPolynomial;
    OffsetLaw law = {nullptr, ZvMakeVector(m_VX, m_VY, m_VZ), m_type, m_D1, m_TD1, m_D2, m_TD2,
                     nullptr, m_coordinate};
    curve* base = nullptr;
    ZV_CHECK(m_base->MakeSingleNurbs(work(), baseMode, m_TT1, m_TT2, tolerance, base));
    law.base = base;
    double a0 = 0, a1 = 0;
    // The offset is approximated over the converted base's own range, which after arc-length
    // conversion is 0 to its length.
    ZV_CHECK(ZvNurbsResult(U_curpar(base, &a0, &a1)));
    if (m_type == kZvGexaOffsetFunction) {
      if (!m_function) ZV_FAIL_WITH(ZV_FAIL);
      curve* function = nullptr;
      ZV_CHECK(m_function->MakeSingleNurbs(work(), kZvGexaNurbsPolynomial, tolerance, function));
      law.function = function;
    }
    // OffsetPoint is sampled through the law within the tolerance; the result goes on the caller's
    // stack, while the base and function forms vanish with the work stack.
    ZV_CHECK(ZvApproximatePointFunction(OffsetPoint, &law, a0, a1, nullptr, 0, tolerance, stack,
                                        made));
  }
  // Reversal is applied before the transform and in place.
  if (m_reversed) ZV_CHECK(ZvNurbsResult(N_currev(made, made, stack)));
  if (!M_isrman(&m_transform)) N_curtra(made, &m_transform);
  record = made;
  return ZV_OK;
}
