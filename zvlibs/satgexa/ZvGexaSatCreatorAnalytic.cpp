// The SAT creator's analytic records, written only when asked for: straights and circles as
// "straight-curve" and "ellipse-curve", planes, spheres and circular or elliptic cylinders as
// "plane-surface", "sphere-surface" and "cone-surface". Everything else stays an exact
// B-spline.
#include <cmath>

#include "ZvCoordinateSystem.h"
#include "ZvGexaCircle.h"
#include "ZvGexaCylinder.h"
#include "ZvGexaPlane.h"
#include "ZvGexaSatCreator.h"
#include "ZvGexaSphere.h"
#include "ZvGexaStraight.h"
#include "ZvGexaSurface.h"
#include "ZvSatGeometry.h"
#include "ZvStdAutoPtr.h"

namespace {

ZvSatPosition Position(const point& p) {
  ZvSatPosition s;
  s.x = p.x;
  s.y = p.y;
  s.z = p.z;
  return s;
}

// Multiplies each coordinate by scale. A unit axis times a length gives a vector of that length,
// and a vector times 1/length gives a unit vector.
ZvSatVector Vector(const point& p, double scale) {
  ZvSatVector s;
  s.x = p.x * scale;
  s.y = p.y * scale;
  s.z = p.z * scale;
  return s;
}

// Copies the components as they are, without normalising, so the callers pass frame axes that are
// meant to be unit already.
ZvSatUnitVector Direction(const point& p) {
  ZvSatUnitVector s;
  s.x = p.x;
  s.y = p.y;
  s.z = p.z;
  return s;
}

// Plain vector helpers on point: the dot product, the difference a − b and the Euclidean length.
double Dot(const point& a, const point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

point Minus(const point& a, const point& b) {
  point d;
  d.x = a.x - b.x;
  d.y = a.y - b.y;
  d.z = a.z - b.z;
  return d;
}

double Length(const point& p) { return std::sqrt(Dot(p, p)); }

// The normal that SAT gives the analytic surface (not reversed, positive radius) at p: the
// plane's normal, away from a sphere's centre, away from a cylinder's axis.
point SatNormal(const ZvGexaSurface* base, const point& p) {
  // Only the sign of the result is used by WriteAnalyticSurface, so the sphere and cylinder
  // normals are left unnormalised. Every type other than plane and sphere is taken as a cylinder,
  // and WriteAnalyticSurface filters the types before it calls this.
  switch (base->GetMinorType()) {
    case kZvGexaSurfacePlane:
      return static_cast<const ZvGexaPlane*>(base)->GetSystem().GetZAxis();
    case kZvGexaSurfaceSphere:
      return Minus(p, static_cast<const ZvGexaSphere*>(base)->GetSystem().GetOrigin());
    default: {
      const ZvCoordinateSystem& frame = static_cast<const ZvGexaCylinder*>(base)->GetSystem();
      const point d = Minus(p, frame.GetOrigin());
      const point& z = frame.GetZAxis();
      // Removes the axial part, d − (d·z)z, treating z as unit. With the origin at 0, z = (0,0,1)
      // and p = (3,4,7), along is 7 and radial is (3,4,0).
      const double along = Dot(d, z);
      point radial;
      radial.x = d.x - along * z.x;
      radial.y = d.y - along * z.y;
      radial.z = d.z - along * z.z;
      return radial;
    }
  }
}

}  // namespace

// Cleared first so that every early return tells the caller nothing was written, and the caller
// can fall back to the B-spline form.
ZvResultCode ZvGexaSatCreator::WriteAnalyticCurve(const ZvGexaCurve* c, int& index,
                                                  double& start, double& end, bool& written) {
  written = false;
  if (!c) ZV_FAIL_WITH(ZV_FAIL);
  // Straights are written analytically only when p_straight_writing is set; otherwise control
  // falls through to the circle test and then to the final return.
  if (c->GetMinorType() == kZvGexaCurveStraight && p_straight_writing) {
    const ZvGexaStraight* straight = static_cast<const ZvGexaStraight*>(c);
    const point along = Minus(straight->GetEnd(), straight->GetStart());
    const double length = Length(along);
    // A straight of no length has no direction: its B-spline form is written.
    if (!(length > 0.0) || !std::isfinite(length)) return ZV_OK;
    ZvStdAutoPtr<ZvSatEntityStraight> record(new ZvSatEntityStraight);
    if (!record.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    record->m_definition.rootPoint = Position(straight->GetStart());
    // Normalises along. A start of (1,0,0) and an end of (4,4,0) give along (3,4,0), length 5,
    // direction (0.6,0.8,0) and a parameter range of 0 to 5.
    record->m_definition.direction = Vector(along, 1.0 / length);
    // StoreEntity is given the record together with the curve's attribute chain and returns the
    // record's index.
    ZV_CHECK(StoreEntity(record.release(), c->GetFirstAttribute(), index));
    // The parameter is the distance from the start.
    start = 0.0;
    end = length;
    written = true;
    return ZV_OK;
  }
  if (c->GetMinorType() == kZvGexaCurveCircle && p_circle_writing) {
    const ZvGexaCircle* circle = static_cast<const ZvGexaCircle*>(c);
    const ZvCoordinateSystem& frame = circle->GetSystem();
    ZvStdAutoPtr<ZvSatEntityEllipse> record(new ZvSatEntityEllipse);
    if (!record.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    record->m_definition.centre = Position(frame.GetOrigin());
    // The normal and major axis come from the circle's frame, and radiusRatio 1 makes the ellipse
    // a circle. A radius of 2 and an X axis of (1,0,0) give majorAxis (2,0,0).
    record->m_definition.normal = Direction(frame.GetZAxis());
    record->m_definition.majorAxis = Vector(frame.GetXAxis(), circle->GetRadius());
    record->m_definition.radiusRatio = 1.0;
    double t0 = 0.0, t1 = 0.0;
    // The range is read before the record is released, so if reading it fails, the auto pointer
    // still deletes the record and nothing is stored.
    ZV_CHECK(circle->GetParameterRange(t0, t1));
    ZV_CHECK(StoreEntity(record.release(), c->GetFirstAttribute(), index));
    // The parameter is the angle from the major axis, as the circle's own.
    start = t0;
    end = t1;
    written = true;
    return ZV_OK;
  }
  // Any other curve, or a type whose option is off, leaves written false.
  return ZV_OK;
}

ZvResultCode ZvGexaSatCreator::WriteAnalyticSurface(const ZvGexaSurface* s, int& index,
                                                    bool& flip, bool& written) {
  // Both outputs are reset, so any early return reports no record and no flip.
  written = false;
  flip = false;
  if (!s) ZV_FAIL_WITH(ZV_FAIL);
  if (!p_analytic_surface_writing) return ZV_OK;
  // The type comes from the base surface returned by GetBaseSurface, while the facing test below
  // evaluates s itself; only planes, spheres and cylinders get a record.
  const ZvGexaSurface* base = GetBaseSurface(s);
  const ZvGexaSurfaceMinorType type = base->GetMinorType();
  if (type != kZvGexaSurfacePlane && type != kZvGexaSurfaceSphere &&
      type != kZvGexaSurfaceCylinder)
    return ZV_OK;
  // Which way the face's surface faces against the record's own normal, at its middle.
  if (!s->CanEvaluateUnitNormal()) return ZV_OK;
  // The normal is evaluated at the centre of the parameter box: u in [0,2] and v in [1,3] give
  // (1,2).
  double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
  ZV_CHECK(s->GetParameterRange(u0, u1, v0, v1));
  point p, n;
  ZV_CHECK(s->EvaluateUnitNormal((u0 + u1) / 2, (v0 + v1) / 2, p, n));
  // Positive when the face's normal agrees with the record's own normal, negative when it runs
  // opposite; only its sign is used.
  const double agreement = Dot(n, SatNormal(base, p));
  // On a sphere's centre or a cylinder's axis (a degenerate middle) nothing can be told.
  if (!(std::fabs(agreement) > 0.0)) return ZV_OK;

  ZvSatEntityBase* made = nullptr;
  if (type == kZvGexaSurfacePlane) {
    const ZvGexaPlane* plane = static_cast<const ZvGexaPlane*>(base);
    const ZvCoordinateSystem& frame = plane->GetSystem();
    ZvSatEntityPlane* record = new ZvSatEntityPlane;
    if (!record) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    record->m_definition.rootPoint = Position(frame.GetOrigin());
    record->m_definition.normal = Direction(frame.GetZAxis());
    // A non-positive plane scale falls back to 1, so the u direction always has the X axis's sense
    // and a positive length factor.
    const double scale = plane->GetScale() > 0.0 ? plane->GetScale() : 1.0;
    record->m_definition.uDirection = Vector(frame.GetXAxis(), scale);
    made = record;
  } else if (type == kZvGexaSurfaceSphere) {
    const ZvGexaSphere* sphere = static_cast<const ZvGexaSphere*>(base);
    const ZvCoordinateSystem& frame = sphere->GetSystem();
    ZvSatEntitySphere* record = new ZvSatEntitySphere;
    if (!record) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    record->m_definition.centre = Position(frame.GetOrigin());
    record->m_definition.radius = sphere->GetRadius();
    // The frame's X axis sets where the sphere's parameters start, and its Z axis sets the pole.
    record->m_definition.uvOrigin = Direction(frame.GetXAxis());
    record->m_definition.poleDirection = Direction(frame.GetZAxis());
    made = record;
  } else {
    const ZvGexaCylinder* cylinder = static_cast<const ZvGexaCylinder*>(base);
    const ZvCoordinateSystem& frame = cylinder->GetSystem();
    const double major = cylinder->GetRadius();
    // A non-positive minor radius means the section is circular, so the minor radius takes the
    // major one and the ratio below becomes 1.
    const double minor = cylinder->GetMinorRadius() > 0.0 ? cylinder->GetMinorRadius() : major;
    // Checked before anything is allocated. A non-positive major radius would make minor/major
    // undefined, so such a cylinder keeps its B-spline form.
    if (!(major > 0.0)) return ZV_OK;
    ZvSatEntityCone* record = new ZvSatEntityCone;
    if (!record) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    record->m_definition.base.centre = Position(frame.GetOrigin());
    record->m_definition.base.normal = Direction(frame.GetZAxis());
    record->m_definition.base.majorAxis = Vector(frame.GetXAxis(), major);
    // A major radius of 4 and a minor radius of 2 give a majorAxis of 4 times the X axis and a
    // ratio of 0.5.
    record->m_definition.base.radiusRatio = minor / major;
    // Sine 0 and cosine 1 make the cone's angle zero, so it does not taper and describes a
    // cylinder.
    record->m_definition.sineAngle = 0.0;
    record->m_definition.cosineAngle = 1.0;
    record->m_definition.uScale = major;
    made = record;
  }
  ZV_CHECK(StoreEntity(made, s->GetFirstAttribute(), index));
  // Set only after StoreEntity succeeds, so a failed store leaves flip false. True tells the
  // caller that the face runs opposite to the record's normal.
  flip = agreement < 0.0;
  written = true;
  return ZV_OK;
}
