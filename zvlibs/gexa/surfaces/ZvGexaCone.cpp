// The cone.
#include "ZvGexaCone.h"

#include "ZvFailureReason.h"
#include "ZvGexaFramedRecord.h"

namespace {

// The tag line that opens and identifies the cone's framed record.
const char kTag[] = "ZvGexaCone";
// A radius or r2 whose magnitude is below this counts as zero: the projection then gives u = 0,
// and the NURBS form uses a y scale of 1.
constexpr double kTinyRadius = 1e-12;
// A point whose v lies within this distance of the apex does not choose a sheet in the point form
// of BoundInfinite.
constexpr double kOffApex = 1e-6;
// A one-sided range is stretched to the apex when the apex point lies closer than this many box
// diagonals to the range's nearer end.
constexpr double kNearApexDiagonals = 5;

}  // namespace

// Every other SetCone form ends here. SetAxial stores the frame, radii, range and scale, then the
// semi-angle is set, so this form always returns OK.
ZvResultCode ZvGexaCone::SetCone(const ZvCoordinateSystem& frame, double r1, double r2,
                                 double alpha, double vmin, double vmax, double scale) {
  SetAxial(frame, r1, r2, vmin, vmax, scale);
  m_alpha = alpha;
  return ZV_OK;
}

ZvResultCode ZvGexaCone::SetCone(const ZvCoordinateSystem& frame, double r, double alpha,
                                 double vmin, double vmax, double scale) {
  ZV_CHECK(SetCone(frame, r, r, alpha, vmin, vmax, scale));
  return ZV_OK;
}

// A range of 0, 0 with scale 1 is the infinite form described for the forms without a range.
ZvResultCode ZvGexaCone::SetCone(const ZvCoordinateSystem& frame, double r, double alpha) {
  ZV_CHECK(SetCone(frame, r, r, alpha, 0, 0, 1.0));
  return ZV_OK;
}

ZvResultCode ZvGexaCone::SetCone(const point& origin, const point& x, const point& y,
                                 const point& z, double r, double alpha, double vmin,
                                 double vmax, double scale) {
  ZvCoordinateSystem frame;
  ZV_CHECK(frame.SetSystem(origin, x, y, z));
  ZV_CHECK(SetCone(frame, r, r, alpha, vmin, vmax, scale));
  return ZV_OK;
}

ZvResultCode ZvGexaCone::SetCone(const point& origin, const point& x, const point& y,
                                 const point& z, double r, double alpha) {
  ZV_CHECK(SetCone(origin, x, y, z, r, alpha, 0, 0, 1.0));
  return ZV_OK;
}

ZvResultCode ZvGexaCone::SetCone(const point& origin, const point& axis, double r, double alpha) {
  ZvCoordinateSystem frame;
  ZV_CHECK(ZvMakeAxisFrame(origin, axis, frame));
  ZV_CHECK(SetCone(frame, r, alpha));
  return ZV_OK;
}

// The semi-angle comes from the radius change over the height. For example, rStart 1, rEnd 3 and
// height 2 give atan2(2, 2) = 45 degrees, so the radius at height 2 is 1 + 2 * 1 = 3.
ZvResultCode ZvGexaCone::SetCone(const point& origin, const point& x, const point& y,
                                 const point& z, double rStart, double rEnd, double height) {
  ZV_CHECK(SetCone(origin, x, y, z, rStart, std::atan2(rEnd - rStart, height), 0, height, 1.0));
  return ZV_OK;
}

// The radius r1 + h tan(alpha) is zero at h = -r1 / tan(alpha), and v = h / scale. For example, r1
// = 2, alpha = 45 degrees and scale 1 give v = -2.
double ZvGexaCone::GetApexV() const { return -(m_r1 / std::tan(m_alpha)) / m_scale; }

ZvResultCode ZvGexaCone::GetApexPoint(point& apex) const {
  ZV_CHECK(Evaluate(0, GetApexV(), apex));
  return ZV_OK;
}

// A cone whose radii differ (an elliptic one) has no evaluator here.
constexpr char kElliptic[] = "the cone is elliptic: its points cannot be evaluated";

ZvResultCode ZvGexaCone::ProjectToCone(const point& p, double& u, double& v) const {
  if (!IsCircular()) ZV_FAIL_BECAUSE(ZV_FAIL, kElliptic);
  double x = 0, y = 0, z = 0;
  ZV_CHECK(m_frame.GlobalToLocal(p, x, y, z));
  // This is the signed radius at local height z. Dividing x and y by it turns the angle half a
  // turn below the apex, where rho is negative, so u matches the evaluator's point on the far side
  // of the axis.
  const double rho = std::tan(m_alpha) * z + m_r1;
  u = std::fabs(rho) < kTinyRadius ? 0 : std::atan2(y / rho, x / rho) * kZvDegreesPerRadian;
  v = z / m_scale;
  return ZV_OK;
}

ZvResultCode ZvGexaCone::GetMinMaxV(const minmaxbox* box, double& vmin, double& vmax) const {
  double x[2], y[2], z[2];
  G_boxbre(box, &x[0], &x[1], &y[0], &y[1], &z[0], &z[1]);
  double lo = 1e50, hi = -1e50;
  // The bits of the corner index pick the box limits: bit 0 chooses x, bit 1 chooses y and bit 2
  // chooses z. Local's third output is the v of that corner.
  for (int corner = 0; corner < 8; ++corner) {
    double a = 0, b = 0, v = 0;
    ZV_CHECK(Local(ZvMakePoint(x[corner & 1], y[(corner >> 1) & 1], z[(corner >> 2) & 1]), a, b,
                   v));
    lo = std::fmin(lo, v);
    hi = std::fmax(hi, v);
  }
  vmin = lo;
  vmax = hi;
  return ZV_OK;
}

ZvResultCode ZvGexaCone::Transform(const rmatrix* matrix) {
  double s3 = 0;
  ZV_CHECK(TransformAxial(matrix, s3));
  // A negative third factor mirrors the axis, so the semi-angle is negated with it.
  if (s3 < 0) m_alpha = -m_alpha;
  return ZV_OK;
}

ZvResultCode ZvGexaCone::Serialize(ZvLowLevelAsciiOutput& output) const {
  // The order of these numbers must match the parameters of the main SetCone, which UnSerialize
  // passes them to.
  const double numbers[] = {m_r1, m_r2, m_alpha, m_vmin, m_vmax, m_scale};
  ZV_CHECK(ZvGexaWriteFramedRecord(output, kTag, m_frame, numbers, 6));
  return ZV_OK;
}

ZvResultCode ZvGexaCone::UnSerialize(ZvLowLevelAsciiReader& reader, stacks*) {
  double n[6];
  ZvCoordinateSystem frame;
  // The fields are read into locals, and SetCone runs only after the read succeeds.
  ZV_CHECK(ZvGexaReadFramedRecord(reader, frame, n, 6));
  ZV_CHECK(SetCone(frame, n[0], n[1], n[2], n[3], n[4], n[5]));
  return ZV_OK;
}

ZvResultCode ZvGexaCone::GetTypeString(ZvStdString& text) const {
  ZV_CHECK(ZvGexaSetTypeString(text, "cone"));
  return ZV_OK;
}

ZvResultCode ZvGexaCone::MakeCopy(ZvGexaSurface*& copy) const {
  ZvGexaCone* made = new ZvGexaCone;
  if (made) made->SetCone(m_frame, m_r1, m_r2, m_alpha, m_vmin, m_vmax, m_scale);
  ZV_CHECK(ZvGexaHandOverCopy<ZvGexaSurface>(made, *this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaCone::Evaluate(double u, double v, point& p) const {
  if (!IsCircular()) ZV_FAIL_BECAUSE(ZV_FAIL, kElliptic);
  ZvAxialEvaluate(ConeShape(), u, v, p);
  return ZV_OK;
}

ZvResultCode ZvGexaCone::EvaluateDeriv(double u, double v, point& su, point& sv,
                                       point& suv) const {
  if (!IsCircular()) ZV_FAIL_BECAUSE(ZV_FAIL, kElliptic);
  ZvAxialEvaluateDeriv(ConeShape(), u, v, su, sv, suv);
  return ZV_OK;
}

ZvResultCode ZvGexaCone::DropPoint(const point& p, double& u, double& v) const {
  ZV_CHECK(ProjectToCone(p, u, v));
  return ZV_OK;
}

ZvResultCode ZvGexaCone::BoundInfinite(const minmaxbox* box) {
  double a = 0, b = 0;
  ZV_CHECK(GetMinMaxV(box, a, b));
  // The full turn in u is used, with the v range of the box corners.
  ZV_CHECK(BoundInfinite(0, 360, a, b));
  return ZV_OK;
}

ZvResultCode ZvGexaCone::BoundInfinite(const minmaxbox* box, const ZvStdVector<point>& points) {
  double a = 0, b = 0;
  ZV_CHECK(GetMinMaxV(box, a, b));
  const double apex = GetApexV();
  // Suppose a = -5, b = 5 and the apex is at 0. A first off-apex point with v = 3 gives [0, 5].
  // When every point is near the apex, [a, b] stays.
  if (a < apex && apex < b) {
    // Both sheets are in the box: the first point off the apex chooses.
    for (uint32_t i = 0; i < points.size(); ++i) {
      double x = 0, y = 0, v = 0;
      ZV_CHECK(Local(points[i], x, y, v));
      if (std::fabs(v - apex) <= kOffApex) continue;
      if (apex > v)
        b = apex;
      else
        a = apex;
      break;
    }
  } else if (a > apex || b < apex) {
    // The range reaches on to the apex when the apex is near the box.
    const double diagonal = Distance(ZvMakePoint(box->xmax, box->ymax, box->zmax),
                                     ZvMakePoint(box->xmin, box->ymin, box->zmin));
    // This is the range end nearer the apex. For example, with a diagonal of 10 and an end 30 from
    // the apex point at u = 0, the test 30 < 50 moves that end onto the apex.
    double& end = a > apex ? a : b;
    point atEnd, atApex;
    ZV_CHECK(Evaluate(0, end, atEnd));
    ZV_CHECK(Evaluate(0, apex, atApex));
    if (Distance(atEnd, atApex) < kNearApexDiagonals * diagonal) end = apex;
  }
  ZV_CHECK(BoundInfinite(0, 360, a, b));
  return ZV_OK;
}

ZvResultCode ZvGexaCone::MakeNurbs(stacks* stack, double, double umin, double umax, double vmin,
                                   double vmax, surface*& record) const {
  const double apex = GetApexV();
  // Suppose vmin = -1, vmax = 4 and the apex is at 0. Since 4 > 1, vmin becomes 0 and only [0, 4]
  // is converted.
  if (vmin < apex && apex < vmax) {
    if (std::fabs(vmax - apex) > std::fabs(vmin - apex))
      vmin = apex;
    else
      vmax = apex;
  }
  const double yScale = std::fabs(m_r2) > kTinyRadius ? m_r1 / m_r2 : 1;
  ZV_CHECK(ZvMakeAxialNurbs(*this, ConeShape(), yScale, 1, stack, umin, umax, vmin, vmax, record));
  return ZV_OK;
}

