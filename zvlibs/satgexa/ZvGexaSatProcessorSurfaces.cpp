// The SAT processor's analytic surfaces: plane, sphere, torus, cone and cylinder, with the
// wrappers that carry SAT's parameterisations and normals onto the Gexa surfaces.
#include <cmath>

#include "ZvCoordinateSystem.h"
#include "ZvGexaCone.h"
#include "ZvGexaCylinder.h"
#include "ZvGexaParameterWrappers.h"
#include "ZvGexaPlane.h"
#include "ZvGexaRestrictedSurfaces.h"
#include "ZvGexaSatProcessor.h"
#include "ZvGexaSphere.h"
#include "ZvGexaTorus.h"
#include "ZvMessageLogger.h"
#include "ZvSatFile.h"
#include "ZvSatGeometry.h"
#include "ZvSatSurfaceDefs.h"

namespace {

// Degrees per radian: the Gexa cone and cylinder measure their angle in degrees.
constexpr double kDegreesPerRadian = 57.29577951308232;

template <class V>
point AsPoint(const V& v) {
  point p;
  p.x = v.x;
  p.y = v.y;
  p.z = v.z;
  return p;
}

// The surface that a record holds, made by `make`, moved into the object result.
template <class Record, class Make>
ZvResultCode ProcessSurfaceRecord(const Record* record, ZvStdAutoPtr<ZvGexaObject>& result,
                                  Make make) {
  if (record == nullptr) ZV_FAIL_WITH(ZV_FAIL);
  ZvStdAutoPtr<ZvGexaSurface> surface;
  ZV_CHECK(make(&record->m_definition, surface));
  result.reset(surface.release());
  return ZV_OK;
}

}  // namespace

ZvResultCode ZvGexaSatProcessor::MakePlane(const ZvSatSurfacePlane* plane,
                                           ZvStdAutoPtr<ZvGexaSurface>& result) const {
  if (plane == nullptr) ZV_FAIL_WITH(ZV_FAIL);
  ZvStdAutoPtr<ZvGexaPlane> gexaPlane(new ZvGexaPlane());
  ZV_CHECK(gexaPlane.IsOkay());
  const point root = AsPoint(plane->rootPoint);
  const point normal = AsPoint(plane->normal);
  const point u = AsPoint(plane->uDirection);
  if (satFile.GetVersion() < 103 ||
      (std::fabs(u.x) < 1e-12 && std::fabs(u.y) < 1e-12 && std::fabs(u.z) < 1e-12)) {
    ZV_CHECK(gexaPlane->SetPlane(root, normal));
    ZV_CHECK(ZvGexaIgnoreParameterizationSurface::MakeIgnoreParameterizationSurface(
        gexaPlane.get(), result));
    return ZV_OK;
  }
  double scale = 0.0;
  G_vecmag(&u, &scale);
  point y;
  G_veccro(&normal, &u, &y);
  ZvCoordinateSystem frame;
  ZV_CHECK(frame.SetSystem(root, u, y));
  ZV_CHECK(gexaPlane->SetPlane(frame, 0.0, 0.0, 0.0, 0.0, scale));
  if (plane->reverseV) {
    // reverse_v turns the v direction only: the plane's normal stays the record's, so the
    // normal that the turned parameters give (du x dv, now against it) is inverted back.
    ZvStdAutoPtr<ZvGexaReparameterizedSurface> reparameterized(new ZvGexaReparameterizedSurface());
    ZV_CHECK(reparameterized.IsOkay());
    ZV_CHECK(reparameterized->Set(gexaPlane.get(), 1.0, 0.0, -1.0, 0.0));
    ZvStdAutoPtr<ZvGexaSurface> made(reparameterized.release());
    ZV_CHECK(ZvGexaInvertedSurface::InvertSurface(made));
    result.reset(made.release());
    return ZV_OK;
  }
  result.reset(gexaPlane.release());
  return ZV_OK;
}

ZvResultCode ZvGexaSatProcessor::MakeSphere(const ZvSatSurfaceSphere* sphere,
                                            ZvStdAutoPtr<ZvGexaSurface>& result) const {
  if (sphere == nullptr) ZV_FAIL_WITH(ZV_FAIL);
  ZvStdAutoPtr<ZvGexaSphere> gexaSphere(new ZvGexaSphere());
  ZV_CHECK(gexaSphere.IsOkay());
  const point centre = AsPoint(sphere->centre);
  const double radius = std::fabs(sphere->radius);
  ZvStdAutoPtr<ZvGexaSurface> made;
  if (satFile.GetVersion() < 103) {
    ZV_CHECK(gexaSphere->SetSphere(centre, radius));
    made.reset(gexaSphere.release());
    ZV_CHECK(ZvGexaIgnoreParameterizationSurface::MarkParameterizationBad(made));
  } else {
    ZvCoordinateSystem frame;
    ZV_CHECK(frame.SetSystemNormal(centre, AsPoint(sphere->poleDirection),
                                   AsPoint(sphere->uvOrigin)));
    ZV_CHECK(gexaSphere->SetSphere(frame, radius));
    made.reset(gexaSphere.release());
    ZV_CHECK(ZvGexaSwappedSurface::SwapSurface(made));
    ZV_CHECK(ZvGexaInvertedSurface::InvertSurface(made));
  }
  if (sphere->radius < 0.0) ZV_CHECK(ZvGexaInvertedSurface::InvertSurface(made));
  result.reset(made.release());
  return ZV_OK;
}

ZvResultCode ZvGexaSatProcessor::MakeTorus(const ZvSatSurfaceTorus* torus,
                                           ZvStdAutoPtr<ZvGexaSurface>& result) const {
  if (torus == nullptr) ZV_FAIL_WITH(ZV_FAIL);
  const bool modern = satFile.GetVersion() >= 103;
  const point centre = AsPoint(torus->centre);
  const point normal = AsPoint(torus->normal);
  ZvCoordinateSystem frame;
  if (modern) {
    ZV_CHECK(frame.SetSystemNormal(centre, normal, AsPoint(torus->uvOrigin)));
  } else {
    ZV_CHECK(frame.SetSystemNormal(centre, normal));
  }
  ZvStdAutoPtr<ZvGexaTorus> gexaTorus(new ZvGexaTorus());
  ZV_CHECK(gexaTorus.IsOkay());
  const double a = std::fabs(torus->majorRadius);
  const double b = std::fabs(torus->minorRadius);
  const bool negativeMajor = torus->majorRadius < 0.0;
  const bool degenerate = a < b;
  if (degenerate) {
    // A positive major radius keeps the outer sheet (an apple), a negative one the inner sheet
    // (a lemon).
    ZV_CHECK(gexaTorus->SetDegenerateTorus(frame, a, b, !negativeMajor));
  } else {
    ZV_CHECK(gexaTorus->SetTorus(frame, a, b, false));
  }
  ZvStdAutoPtr<ZvGexaSurface> made(gexaTorus.release());
  // SAT's point at (u, v) is the centre + (R + r cos v) e(u) + r sin v n with both radii
  // signed. With R = -a it is the Gexa torus's point at (u + pi, pi - v), and with r = -b as
  // well at (u + pi, -v); with r = -b alone at (u, v + pi). So a negative radius keeps SAT's
  // parameterisation through that map, and parameter-space curves stay where the file puts
  // them. The Gexa torus's normal Su x Sv leaves the tube's centre circle on the outer sheet and
  // on a whole torus and points at it on the inner sheet; the map's turn of v turns it around.
  const double pi = std::acos(-1.0);
  const bool negativeMinor = torus->minorRadius < 0.0;
  if (negativeMajor) {
    ZV_CHECK(ZvGexaReparameterizedSurface::ReparameterizeSurface(made, 1.0, pi, -1.0,
                                                                 negativeMinor ? 0.0 : pi));
  } else if (negativeMinor) {
    ZV_CHECK(ZvGexaReparameterizedSurface::ReparameterizeSurface(made, 1.0, 0.0, 1.0, pi));
  }
  // SAT's normal leaves the tube's centre circle when the minor radius is positive, whatever
  // the sign of the major radius.
  const bool leavesCentre = !negativeMajor || degenerate;
  if (leavesCentre == negativeMinor) {
    ZV_CHECK(ZvGexaInvertedSurface::InvertSurface(made));
  }
  if (modern) {
    ZV_CHECK(ZvGexaInvertedSurface::InvertSurface(made));
    ZV_CHECK(ZvGexaSwappedSurface::SwapSurface(made));
  } else {
    ZV_CHECK(ZvGexaIgnoreParameterizationSurface::MarkParameterizationBad(made));
  }
  result.reset(made.release());
  return ZV_OK;
}

ZvResultCode ZvGexaSatProcessor::MakeCone(const ZvSatSurfaceCone* cone,
                                          ZvStdAutoPtr<ZvGexaSurface>& result) const {
  if (cone == nullptr) ZV_FAIL_WITH(ZV_FAIL);
  const ZvSatCurveEllipse& base = cone->base;
  const point major = AsPoint(base.majorAxis);
  const double a = std::sqrt(major.x * major.x + major.y * major.y + major.z * major.z);
  const double b = a * base.radiusRatio;
  ZvCoordinateSystem frame;
  ZV_CHECK(frame.SetSystemNormal(AsPoint(base.centre), AsPoint(base.normal), major));
  const bool trueCone = std::fabs(cone->sineAngle) >= 1e-10;
  ZvStdAutoPtr<ZvGexaSurface> axial;
  bool flip = false;
  if (trueCone) {
    const double theta = std::atan2(cone->sineAngle, cone->cosineAngle);
    ZvStdAutoPtr<ZvGexaCone> gexaCone(new ZvGexaCone());
    ZV_CHECK(gexaCone.IsOkay());
    ZV_CHECK(gexaCone->SetCone(frame, a, b, theta, 0.0, 0.0, std::cos(theta) * cone->uScale));
    axial.reset(gexaCone.release());
    flip = cone->cosineAngle < 0.0;
  } else {
    ZvStdAutoPtr<ZvGexaCylinder> cylinder(new ZvGexaCylinder());
    ZV_CHECK(cylinder.IsOkay());
    ZV_CHECK(cylinder->SetCylinder(frame, a, b, 0.0, cone->uScale));
    axial.reset(cylinder.release());
  }
  if (cone->reversed) flip = !flip;
  ZvStdAutoPtr<ZvGexaReparameterizedSurface> degrees(new ZvGexaReparameterizedSurface());
  ZV_CHECK(degrees.IsOkay());
  ZV_CHECK(degrees->Set(axial.get(), kDegreesPerRadian, 0.0, flip ? -1.0 : 1.0, 0.0));
  ZvStdAutoPtr<ZvGexaSwappedSurface> swapped(new ZvGexaSwappedSurface());
  ZV_CHECK(swapped.IsOkay());
  ZV_CHECK(swapped->SetBaseSurface(degrees.get()));
  ZvStdAutoPtr<ZvGexaSurface> made;
  if (trueCone || cone->cosineAngle >= 0.0) {
    ZV_CHECK(ZvGexaInvertedSurface::MakeInvertedSurface(swapped.get(), made));
  } else {
    made.reset(swapped.release());
  }
  if (flip) ZV_CHECK(ZvGexaInvertedSurface::InvertSurface(made));
  result.reset(made.release());
  return ZV_OK;
}

ZvResultCode ZvGexaSatProcessor::ProcessPlane(int, const ZvSatEntityPlane* record,
                                              ZvStdAutoPtr<ZvGexaObject>& result) {
  ZV_CHECK(ProcessSurfaceRecord(record, result, [this](auto* s, auto& out) {
    return MakePlane(s, out);
  }));
  return ZV_OK;
}

ZvResultCode ZvGexaSatProcessor::ProcessSphere(int, const ZvSatEntitySphere* record,
                                               ZvStdAutoPtr<ZvGexaObject>& result) {
  ZV_CHECK(ProcessSurfaceRecord(record, result, [this](auto* s, auto& out) {
    return MakeSphere(s, out);
  }));
  return ZV_OK;
}

ZvResultCode ZvGexaSatProcessor::ProcessTorus(int, const ZvSatEntityTorus* record,
                                              ZvStdAutoPtr<ZvGexaObject>& result) {
  ZV_CHECK(ProcessSurfaceRecord(record, result, [this](auto* s, auto& out) {
    return MakeTorus(s, out);
  }));
  return ZV_OK;
}

ZvResultCode ZvGexaSatProcessor::ProcessCone(int, const ZvSatEntityCone* record,
                                             ZvStdAutoPtr<ZvGexaObject>& result) {
  ZV_CHECK(ProcessSurfaceRecord(record, result, [this](auto* s, auto& out) {
    return MakeCone(s, out);
  }));
  return ZV_OK;
}
