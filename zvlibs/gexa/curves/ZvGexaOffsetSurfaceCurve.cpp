// Offset-surface curves.
#include "ZvGexaOffsetSurfaceCurve.h"

#include <cmath>

#include "ZvGexaBoxKnotWeight.h"
#include "ZvGexaCurveApproximation.h"
#include "ZvGexaRecords.h"
#include "ZvGexaSerialize.h"
#include "ZvGexaSurfaceCurveParts.h"

// Both parts start null, so Parts() fails and every method that calls it returns ZV_FAIL until
// AssumeCurveAndSurface or SetCurveAndSurface supplies them.
ZvGexaOffsetSurfaceCurve::ZvGexaOffsetSurfaceCurve()
    : m_curve(nullptr), m_surface(nullptr), m_offset(0) {}

// The object owns both parts; deleting a null pointer does nothing, so an object that never
// received its parts is destroyed without trouble.
ZvGexaOffsetSurfaceCurve::~ZvGexaOffsetSurfaceCurve() {
  delete m_surface;
  delete m_curve;
}

// Called first by most methods before they dereference the parts; it fails when either pointer is
// null.
ZvResultCode ZvGexaOffsetSurfaceCurve::Parts() const {
  if (!m_curve || !m_surface) ZV_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

void ZvGexaOffsetSurfaceCurve::AssumeCurveAndSurface(ZvGexaCurve* curve, ZvGexaSurface* surface,
                                                     double offset) {
  // The pointer comparisons let a caller pass back a part this object already holds without it
  // being deleted before it is stored again; any part passed in is taken over either way.
  if (curve != m_curve) delete m_curve;
  if (surface != m_surface) delete m_surface;
  m_curve = curve;
  m_surface = surface;
  m_offset = offset;
}

ZvResultCode ZvGexaOffsetSurfaceCurve::SetCurveAndSurface(const ZvGexaCurve* curve,
                                                          const ZvGexaSurface* surface,
                                                          double offset) {
  ZvStdAutoPtr<ZvGexaCurve> curveCopy;
  ZvStdAutoPtr<ZvGexaSurface> surfaceCopy;
  // Both copies go into local holders before anything is assigned, so if either copy fails the
  // current parts and offset stay as they were and the holders free whatever copy was already
  // made.
  ZV_CHECK(ZvCopyCurveAndSurface(curve, surface, curveCopy, surfaceCopy));
  // release moves ownership out of the holders, so the holders do not delete the parts this object
  // now keeps.
  AssumeCurveAndSurface(curveCopy.release(), surfaceCopy.release(), offset);
  return ZV_OK;
}

ZvResultCode ZvGexaOffsetSurfaceCurve::CreateByAssuming(ZvStdAutoPtr<ZvGexaSurface>& surface,
                                                        ZvStdAutoPtr<ZvGexaCurve>& curve,
                                                        double offset,
                                                        ZvStdAutoPtr<ZvGexaCurve>& result) {
  // Checked before any release, so on this failure both holders still own their parts.
  if (!surface.get() || !curve.get()) ZV_FAIL_WITH(ZV_FAIL);
  ZvGexaOffsetSurfaceCurve* made = new ZvGexaOffsetSurfaceCurve;
  if (!made) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // Curve and surface are passed here in the opposite order from this function's own parameters.
  made->AssumeCurveAndSurface(curve.release(), surface.release(), offset);
  // reset deletes whatever object the result held before.
  result.reset(made);
  return ZV_OK;
}

ZvResultCode ZvGexaOffsetSurfaceCurve::IsOkay() const {
  ZV_CHECK(Parts());
  ZV_CHECK(m_curve->IsOkay());
  ZV_CHECK(m_surface->IsOkay());
  return ZV_OK;
}

ZvResultCode ZvGexaOffsetSurfaceCurve::GetMinMaxBox(minmaxbox& box) const {
  ZV_CHECK(Parts());
  minmaxbox made;
  ZV_CHECK(m_curve->GetMinMaxBox(made));
  // Example: a base box from (0,0,0) to (2,1,0) with offset −0.5 becomes (−0.5,−0.5,−0.5) to
  // (2.5,1.5,0.5).
  ExpandBoxAbsolute(made, std::fabs(m_offset));
  // The output is written only after the box was computed, so a failure leaves the caller's box
  // untouched.
  box = made;
  return ZV_OK;
}

ZvResultCode ZvGexaOffsetSurfaceCurve::Transform(const rmatrix* matrix) {
  ZV_CHECK(Parts());
  ZV_CHECK(m_surface->Transform(matrix));
  ZV_CHECK(m_curve->Transform(matrix));
  return ZV_OK;
}

ZvResultCode ZvGexaOffsetSurfaceCurve::Serialize(ZvLowLevelAsciiOutput& output) const {
  ZV_CHECK(Parts());
  ZvGexaRecordWriter writer(output);
  ZV_CHECK(writer.Tag("ZvGexaOffsetSurfaceCurve"));
  // The global ::Serialize writes each part's complete record; the offset follows on its own line,
  // the order UnSerialize reads back.
  ZV_CHECK(::Serialize(m_curve, output));
  ZV_CHECK(::Serialize(m_surface, output));
  ZV_CHECK(writer.Real(m_offset));
  ZV_CHECK(writer.EndLine());
  return ZV_OK;
}

ZvResultCode ZvGexaOffsetSurfaceCurve::UnSerialize(ZvLowLevelAsciiReader& reader,
                                                   stacks* stack) {
  ZvStdAutoPtr<ZvGexaCurve> curve;
  ZvStdAutoPtr<ZvGexaSurface> surface;
  // Reads the nested curve and surface records first, as Serialize wrote them, before the offset
  // field.
  ZV_CHECK(ZvReadCurveAndSurface(reader, stack, curve, surface));
  ZvGexaRecordReader fields(reader);
  double offset = 0;
  ZV_CHECK(fields.Real(offset));
  // The parts and offset replace the current ones only after every field was read, so a read
  // failure leaves the object unchanged.
  AssumeCurveAndSurface(curve.release(), surface.release(), offset);
  return ZV_OK;
}

ZvResultCode ZvGexaOffsetSurfaceCurve::GetTypeString(ZvStdString& text) const {
  // No Parts() check here; the possibly null pointers go straight to the shared helper.
  ZV_CHECK(ZvCurveAndSurfaceTypeString(m_curve, m_surface, "curve on offset surface: ", " on a ",
                                       " then offset", text));
  return ZV_OK;
}

ZvResultCode ZvGexaOffsetSurfaceCurve::MakeCopy(ZvGexaCurve*& copy) const {
  // SetCurveAndSurface copies both parts, so the copy shares no objects with this curve.
  ZvStdAutoPtr<ZvGexaOffsetSurfaceCurve> made(new ZvGexaOffsetSurfaceCurve);
  ZV_CHECK(made.IsOkay());
  ZV_CHECK(made->SetCurveAndSurface(m_curve, m_surface, m_offset));
  copy = made.release();
  return ZV_OK;
}

ZvResultCode ZvGexaOffsetSurfaceCurve::MakeReversedCopy(ZvGexaCurve*& copy) const {
  ZV_CHECK(Parts());
  ZvGexaCurve* reversed = nullptr;
  ZvResultCode rc = m_curve->MakeReversedCopy(reversed);
  // Held before rc is checked so the reversed curve is freed on both paths; SetCurveAndSurface
  // stores its own copy of it.
  ZvStdAutoPtr<ZvGexaCurve> held(reversed);
  if (rc != ZV_OK) ZV_FAIL_WITH(rc);
  ZvStdAutoPtr<ZvGexaOffsetSurfaceCurve> made(new ZvGexaOffsetSurfaceCurve);
  ZV_CHECK(made.IsOkay());
  // Only the base curve is reversed; the same surface and offset give the same path traced from
  // the other end.
  ZV_CHECK(made->SetCurveAndSurface(reversed, m_surface, m_offset));
  copy = made.release();
  return ZV_OK;
}

ZvResultCode ZvGexaOffsetSurfaceCurve::GetParameterRange(double& t0, double& t1) const {
  ZV_CHECK(Parts());
  // The parameter is the base curve's, so its range is taken unchanged.
  ZV_CHECK(m_curve->GetParameterRange(t0, t1));
  return ZV_OK;
}

bool ZvGexaOffsetSurfaceCurve::CanEvaluate() const {
  // Evaluate needs all three steps: a point on the base curve, dropping it onto the surface, and
  // the unit normal there.
  return m_curve && m_surface && m_curve->CanEvaluate() && m_surface->CanEvaluateUnitNormal() &&
         m_surface->CanDropPoint();
}

ZvResultCode ZvGexaOffsetSurfaceCurve::Evaluate(double t, point& p) const {
  ZV_CHECK(Parts());
  point onCurve;
  ZV_CHECK(m_curve->Evaluate(t, onCurve));
  double u = 0, v = 0;
  // DropPoint yields the surface parameters (u, v) for the base curve's point.
  ZV_CHECK(m_surface->DropPoint(onCurve, u, v));
  point s, n;
  ZV_CHECK(m_surface->EvaluateUnitNormal(u, v, s, n));
  // Moves the surface point along its unit normal; e.g. s = (1,2,0), n = (0,0,1) and offset 0.25
  // give p = (1,2,0.25), and a negative offset moves against the normal.
  p.x = s.x + m_offset * n.x;
  p.y = s.y + m_offset * n.y;
  p.z = s.z + m_offset * n.z;
  return ZV_OK;
}

ZvResultCode ZvGexaOffsetSurfaceCurve::MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode,
                                                       double t0, double t1, double tolerance,
                                                       curve*& record) const {
  ZV_CHECK(Parts());
  // The mode is ignored: the NURBS form comes from sampling Evaluate over [t0, t1] to the
  // tolerance.
  ZV_CHECK(ZvApproximateByEvaluation(this, t0, t1, tolerance, stack, record));
  return ZV_OK;
}

ZvResultCode ZvGexaOffsetSurfaceCurve::MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode,
                                                       double tolerance, curve*& record) const {
  double t0 = 0, t1 = 0;
  ZV_CHECK(GetParameterRange(t0, t1));
  ZV_CHECK(MakeSingleNurbs(stack, mode, t0, t1, tolerance, record));
  return ZV_OK;
}

ZvResultCode ZvGexaOffsetSurfaceCurve::GetEndPoints(point& start, point& end) const {
  // Checked before the range is read, so a curve that lacks any of the three capabilities fails
  // with ZV_FAIL before any evaluation.
  if (!CanEvaluate()) ZV_FAIL_WITH(ZV_FAIL);
  double t0 = 0, t1 = 0;
  ZV_CHECK(GetParameterRange(t0, t1));
  point a, b;
  ZV_CHECK(Evaluate(t0, a));
  ZV_CHECK(Evaluate(t1, b));
  // The outputs are written only after both end points were evaluated.
  start = a;
  end = b;
  return ZV_OK;
}
