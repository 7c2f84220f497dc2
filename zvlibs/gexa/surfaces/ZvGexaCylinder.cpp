// The elliptic cylinder.
#include "ZvGexaCylinder.h"

#include <cmath>

#include "ZvGexaFramedRecord.h"

namespace {

// The tag written at the start of every cylinder record.
const char kTag[] = "ZvGexaCylinder";
// The fraction of the box's height that BoundInfinite adds below and above it.
constexpr double kBoxMargin = 0.1;

}  // namespace

ZvResultCode ZvGexaCylinder::SetCylinder(const ZvCoordinateSystem& frame, double r1, double r2,
                                         double vmin, double vmax, double scale) {
  // SetAxial stores every value as given; no radius, range or scale is checked, so this form
  // always returns success.
  SetAxial(frame, r1, r2, vmin, vmax, scale);
  return ZV_OK;
}

ZvResultCode ZvGexaCylinder::SetCylinder(const ZvCoordinateSystem& frame, double r1, double r2,
                                         double h, double scale) {
  // A half height h becomes the range [-h, h]: h = 3 gives [-3, 3], and h = 0 gives [0, 0], an
  // empty range, which makes the cylinder infinite.
  ZV_CHECK(SetCylinder(frame, r1, r2, -h, h, scale));
  return ZV_OK;
}

ZvResultCode ZvGexaCylinder::SetCylinder(const ZvCoordinateSystem& frame, double r) {
  // Circular, with half height 0 and scale 1, so the cylinder is infinite.
  ZV_CHECK(SetCylinder(frame, r, r, 0.0, 1.0));
  return ZV_OK;
}

ZvResultCode ZvGexaCylinder::SetCylinder(const ZvCoordinateSystem& frame, double r, double h,
                                         double scale) {
  ZV_CHECK(SetCylinder(frame, r, r, h, scale));
  return ZV_OK;
}

ZvResultCode ZvGexaCylinder::SetCylinder(const point& origin, const point& x, const point& y,
                                         const point& z, double r, double h, double scale) {
  ZvCoordinateSystem frame;
  // The frame is built before anything is stored; if it fails, the code returns early and the
  // cylinder keeps its values.
  ZV_CHECK(frame.SetSystem(origin, x, y, z));
  ZV_CHECK(SetCylinder(frame, r, h, scale));
  return ZV_OK;
}

ZvResultCode ZvGexaCylinder::SetCylinder(const point& origin, const point& x, const point& y,
                                         const point& z, double r) {
  ZV_CHECK(SetCylinder(origin, x, y, z, r, 0.0, 1.0));
  return ZV_OK;
}

ZvResultCode ZvGexaCylinder::SetCylinder(const point& origin, const point& axis, double r) {
  ZvCoordinateSystem frame;
  // A zero axis or an unbuildable frame returns here, before SetCylinder is reached.
  ZV_CHECK(ZvMakeAxisFrame(origin, axis, frame));
  ZV_CHECK(SetCylinder(frame, r));
  return ZV_OK;
}

ZvResultCode ZvGexaCylinder::ProjectToCylinder(const point& p, double& u, double& v) const {
  double x = 0, y = 0;
  // Local gives the local x and y and stores v directly.
  ZV_CHECK(Local(p, x, y, v));
  // Dividing by the radii maps the ellipse onto the unit circle before the angle is taken: with r1
  // = 1, r2 = 2 and local (0, 2), atan2(1, 0) is 90 degrees.
  u = std::atan2(y / m_r2, x / m_r1) * kZvDegreesPerRadian;
  return ZV_OK;
}

ZvResultCode ZvGexaCylinder::Transform(const rmatrix* matrix) {
  double s3 = 0;
  // TransformAxial moves the frame and updates the axial values.
  ZV_CHECK(TransformAxial(matrix, s3));
  return ZV_OK;
}

ZvResultCode ZvGexaCylinder::Serialize(ZvLowLevelAsciiOutput& output) const {
  // The five reals are written in the order that UnSerialize hands them to SetCylinder.
  const double numbers[] = {m_r1, m_r2, m_vmin, m_vmax, m_scale};
  ZV_CHECK(ZvGexaWriteFramedRecord(output, kTag, m_frame, numbers, 5));
  return ZV_OK;
}

ZvResultCode ZvGexaCylinder::UnSerialize(ZvLowLevelAsciiReader& reader, stacks*) {
  double n[5];
  ZvCoordinateSystem frame;
  // The values land in locals first, and SetCylinder runs only after the whole record has been
  // read.
  ZV_CHECK(ZvGexaReadFramedRecord(reader, frame, n, 5));
  ZV_CHECK(SetCylinder(frame, n[0], n[1], n[2], n[3], n[4]));
  return ZV_OK;
}

ZvResultCode ZvGexaCylinder::GetTypeString(ZvStdString& text) const {
  ZV_CHECK(ZvGexaSetTypeString(text, "cylinder"));
  return ZV_OK;
}

ZvResultCode ZvGexaCylinder::MakeCopy(ZvGexaSurface*& copy) const {
  ZvGexaCylinder* made = new ZvGexaCylinder;
  // The copy takes this cylinder's frame, radii, range and scale.
  if (made) made->SetCylinder(m_frame, m_r1, m_r2, m_vmin, m_vmax, m_scale);
  // The copy is given to ZvGexaHandOverCopy, which produces the result for the caller.
  ZV_CHECK(ZvGexaHandOverCopy<ZvGexaSurface>(made, *this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaCylinder::Evaluate(double u, double v, point& p) const {
  // Shape(0) selects the cylinder form of the shared axial formula.
  ZvAxialEvaluate(Shape(0), u, v, p);
  return ZV_OK;
}

ZvResultCode ZvGexaCylinder::EvaluateDeriv(double u, double v, point& su, point& sv,
                                           point& suv) const {
  ZvAxialEvaluateDeriv(Shape(0), u, v, su, sv, suv);
  return ZV_OK;
}

ZvResultCode ZvGexaCylinder::DropPoint(const point& p, double& u, double& v) const {
  ZV_CHECK(ProjectToCylinder(p, u, v));
  return ZV_OK;
}

ZvResultCode ZvGexaCylinder::BoundInfinite(const minmaxbox* box) {
  double zMin = 0, zMax = 0;
  ZV_CHECK(GetLocalZRangeOfBox(box, m_frame, zMin, zMax));
  // Local heights become v by dividing by the scale: zMin = 2, zMax = 12 and scale 2 give [1, 6];
  // a tenth of the height, 0.5, widens this to [0.5, 6.5], with u over [0, 360].
  const double a = zMin / m_scale;
  const double b = zMax / m_scale;
  const double margin = (b - a) * kBoxMargin;
  ZV_CHECK(BoundInfinite(0, 360, a - margin, b + margin));
  return ZV_OK;
}

ZvResultCode ZvGexaCylinder::MakeNurbs(stacks* stack, double, double umin, double umax,
                                       double vmin, double vmax, surface*& record) const {
  ZV_CHECK(ZvMakeAxialNurbs(*this, Shape(0), m_r1 / m_r2, 0, stack, umin, umax, vmin, vmax,
                            record));
  return ZV_OK;
}

ZvResultCode ZvGexaCylinder::FindDistanceToSurface(point p, double& distance) const {
  double u = 0, v = 0;
  ZV_CHECK(ProjectToCylinder(p, u, v));
  point q;
  // The distance is measured to the point evaluated at the projected (u, v).
  ZV_CHECK(Evaluate(u, v, q));
  distance = Distance(p, q);
  return ZV_OK;
}
