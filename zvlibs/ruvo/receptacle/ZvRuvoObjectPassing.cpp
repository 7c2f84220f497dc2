// Unpacking carrier B-reps into a receptacle, the curve passing with its arc test, and the
// attributes of a B-rep pushed down onto its faces.
#include "ZvRuvoObjectPassing.h"

#include <cmath>
#include <cstdio>

#include "qk/QkAttribute.h"
#include "qk/QkBrep.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkPoly.h"
#include "qk/QkSurface.h"
#include "qk/QkTArray.h"
#include "ZvRuvoAttributes.h"
#include "ZvRuvoConversions.h"
#include "ZvRuvoGeneric.h"
#include "ZvRuvoLoopSmoothing.h"
#include "ZvStdAutoPtr.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The values of the kind attribute that choose how a carrier is unpacked; a kind not listed falls
// through to passing the whole object.
enum : int32_t {
  kKindPoint = 1,
  kKindFrame = 2,
  kKindCurve = 4,
  kKindSurface = 5,
  kKindTrimmedSurface = 7,
  kKindMesh = 15,
};

// Deletes the carrier when the scope ends, unless it was handed on.
class Carrier {
 public:
  // Owns the object from construction, so every return path deletes it unless HandOn gave it away
  // first.
  explicit Carrier(QkTopology* object) : m_object(object) {}
  ~Carrier() { delete m_object; }
  Carrier(const Carrier&) = delete;
  Carrier& operator=(const Carrier&) = delete;
  // Returns the object and forgets it, so the destructor deletes nothing.
  QkTopology* HandOn() {
    QkTopology* object = m_object;
    m_object = nullptr;
    return object;
  }

 private:
  QkTopology* m_object;
};

// Deletes the curves of a vector handed to the curve passing when the scope ends, except those
// handed on (their elements set to null first).
class ConsumedCurves {
 public:
  explicit ConsumedCurves(ZvStdVector<QkBSplineCurve*>& curves) : m_curves(curves) {}
  ~ConsumedCurves() {
    // A vector in error is not walked.
    if (m_curves.InError()) return;
    for (QkBSplineCurve*& c : m_curves) {
      delete c;
      c = nullptr;
    }
  }
  ConsumedCurves(const ConsumedCurves&) = delete;
  ConsumedCurves& operator=(const ConsumedCurves&) = delete;
  // Clears every element without deleting it, once the curves belong to someone else.
  void HandedOn() {
    for (QkBSplineCurve*& c : m_curves) c = nullptr;
  }

 private:
  ZvStdVector<QkBSplineCurve*>& m_curves;
};

// The value of the kind attribute 9515, or false without one.
bool FindKind(const QkTopology& object, int32_t& kind) {
  const QkAttribute* a = object.FindAttribute(ZV_ATTRIBUTE_GEXA_TYPE);
  // The attribute must hold exactly one long element; any other shape counts as no kind.
  if (!a || a->GetNumLongElements() != 1 || !a->GetLongElementsAddress()) return false;
  kind = a->GetLongElementsAddress()[0];
  return true;
}

// The identifier held by the identifier attribute 9511, or null.
const ZvAbstractIdentifier* FindIdentifier(const QkTopology& object) {
  const QkAttribute* a = object.FindAttribute(ZV_ATTRIBUTE_IDENTIFIER);
  // Only an attribute of the identifier attribute type is read. The identifier returned still
  // belongs to that attribute.
  if (!a || !a->IsKindOf(ZV_ID_ATTRIBUTE_TYPE)) return nullptr;
  return static_cast<const ZvRuvoIdAttribute*>(a)->GetId();
}

// A point or frame: the carrier's own attributes, detached from it, go with the values.
ZvResultCode PassMarker(ZvRuvoReceptacleInterface& receptacle, QkBrep& carrier, int32_t kind,
                        const ZvAbstractIdentifier& id) {
  QkTA<QkVertex*> vertices;
  ZV_RUVO_CHECK(carrier.GetShellVertices(vertices));
  QkVector3d origin(0, 0, 0), xAxis(1, 0, 0), yAxis(0, 1, 0), zAxis(0, 0, 1);
  // A point takes the first vertex's position, while a frame is derived from all the vertices by
  // ConvertVerticesToSystem.
  if (kind == kKindPoint) {
    if (vertices.GetSize() == 0) {
      qkos_ErrorMessage(ZV_FAIL, ZV_RUVO_GENERIC, __LINE__, "a point carrier holds no vertex");
      return ZV_FAIL;
    }
    origin = vertices[0]->GetPoint();
  } else {
    ZV_RUVO_CHECK(ConvertVerticesToSystem(vertices, origin, xAxis, yAxis, zAxis));
  }

  // The carrier's attributes are collected into the vector before any is detached. Room is
  // reserved and checked first, and the pushes are checked after.
  QkTA<QkAttribute*> own;
  ZV_RUVO_CHECK(carrier.GetAttributes(own));
  ZvStdVector<QkAttribute*> attributes;
  attributes.reserve(own.GetSize());
  ZV_RUVO_CHECK(attributes.IsOkay());
  for (uint32_t i = 0; i < own.GetSize(); ++i) attributes.push_back(own[i]);
  ZV_RUVO_CHECK(attributes.IsOkay());
  for (uint32_t i = 0; i < own.GetSize(); ++i) {
    // Each attribute is detached so that deleting the carrier later does not take it along.
    const ZvResultCode rc = carrier.RemoveAttribute(own[i], 1);
    if (rc != ZV_OK) {
      // Those detached already are nobody's but ours now.
      for (uint32_t k = 0; k < i; ++k) delete own[k];
      ZV_RUVO_FAIL_WITH(rc);
    }
  }

  // The detached attributes go to the receptacle in the vector, and the receptacle deletes or
  // keeps them.
  if (kind == kKindPoint) {
    ZV_RUVO_CHECK(receptacle.PassPoint(id, origin, attributes));
  } else {
    ZV_RUVO_CHECK(receptacle.PassCoordinateSystem(id, origin, xAxis, yAxis, zAxis, attributes));
  }
  return ZV_OK;
}

// A curve carrier: copies of its wire edges' curves, each with copies of its attributes.
ZvResultCode PassCurveCarrier(ZvRuvoReceptacleInterface& receptacle, QkBrep& carrier,
                              const ZvAbstractIdentifier& id) {
  const QkContext* context = carrier.GetContext();
  if (!context) ZV_RUVO_FAIL_WITH(ZV_FAIL);
  QkTA<QkEdge*> edges;
  ZV_RUVO_CHECK(carrier.GetWireEdges(edges));
  ZvStdVector<QkBSplineCurve*> curves;
  // Guards the copies, so any early return below deletes those collected so far.
  ConsumedCurves consumed(curves);
  // Room for all first: a vector that cannot grow loses what it holds.
  curves.reserve(edges.GetSize());
  ZV_RUVO_CHECK(curves.IsOkay());
  for (uint32_t i = 0; i < edges.GetSize(); ++i) {
    const QkCurve* curve = edges[i]->GetCurve();
    // Edges without a curve are skipped, so the vector may end up empty and is still passed.
    if (!curve) continue;
    QkCurve* copy = nullptr;
    ZvResultCode rc = curve->Copy(*context, copy);
    // A copy that is not of kind 14033 is refused and deleted below.
    if (rc == ZV_OK && copy && !copy->IsKindOf(14033)) {
      qkos_ErrorMessage(ZV_FAIL, ZV_RUVO_GENERIC, __LINE__,
                        "a curve carrier's edge holds a curve that is not a B-spline");
      rc = ZV_FAIL;
    }
    // A call that succeeds without giving a copy is taken as out of memory.
    if (rc == ZV_OK && !copy) rc = ZV_OUT_OF_MEMORY;
    if (rc != ZV_OK) {
      delete copy;
      ZV_RUVO_FAIL_WITH(rc);
    }
    carrier.CopyAttributesTo(copy);
    curves.push_back(static_cast<QkBSplineCurve*>(copy));
    // When the push fails the copy is not in the vector, so it is deleted here.
    if (curves.IsOkay() != ZV_OK) {
      delete copy;
      ZV_RUVO_FAIL_WITH(ZV_OUT_OF_MEMORY);
    }
  }
  // Notes from the curve passing are dropped, and the smoothing runs with a tolerance of 1e-6.
  ZvNullLogger logger;
  // PassCurve owns the curves from here and leaves every element null, so consumed deletes nothing
  // afterwards.
  ZV_RUVO_CHECK(PassCurve(*context, receptacle, logger, 1e-6, id, curves));
  return ZV_OK;
}

// A one-face surface carrier: a copy of the face's surface with copies of the attributes.
ZvResultCode PassSurfaceCarrier(ZvRuvoReceptacleInterface& receptacle, QkBrep& carrier,
                                const QkFace& face, const ZvAbstractIdentifier& id) {
  const QkContext* context = carrier.GetContext();
  const QkSurface* surface = face.GetSurface();
  if (!context || !surface) ZV_RUVO_FAIL_WITH(ZV_FAIL);
  QkSurface* copy = nullptr;
  ZvResultCode rc = surface->Copy(*context, copy);
  if (rc == ZV_OK && !copy) rc = ZV_OUT_OF_MEMORY;
  if (rc != ZV_OK) {
    delete copy;
    ZV_RUVO_FAIL_WITH(rc);
  }
  // The copy carries the carrier's attributes, not the face's. The receptacle owns the copy from
  // the next call, and the carrier itself is deleted by the caller's guard.
  carrier.CopyAttributesTo(copy);
  ZV_RUVO_CHECK(receptacle.PassSurface(id, copy));
  return ZV_OK;
}

// The local coordinates of p in the frame at `origin` with the orthonormal axes x, y, z.
QkVector3d Local(const QkVector3d& p, const QkVector3d& origin, const QkVector3d& x,
                 const QkVector3d& y, const QkVector3d& z) {
  // The coordinates are dot products with the axes, which are local coordinates only when the axes
  // are orthonormal.
  const QkVector3d d = p - origin;
  return QkVector3d(d.Dot(x), d.Dot(y), d.Dot(z));
}

}  // namespace

ZvResultCode PassTopologyObject(ZvRuvoReceptacleInterface& receptacle, QkTopology* object) {
  if (!object) ZV_RUVO_FAIL_WITH(ZV_FAIL);
  // From here the carrier is deleted on every return unless it is handed on.
  Carrier carrier(object);
  // The identifier lives in an attribute of the carrier, which the receptacle may delete (with
  // the carrier, or among the attributes handed over) before it is done with the identifier:
  // the receptacle gets a copy that lives through the call.
  ZvStdAutoPtr<ZvAbstractIdentifier> copied;
  if (const ZvAbstractIdentifier* borrowed = FindIdentifier(*object)) {
    ZvAbstractIdentifier* copy = nullptr;
    // The copy goes into the smart pointer before its result is checked, so a copy left by a
    // failing call is still freed.
    const ZvResultCode rc = borrowed->MakeCopy(copy);
    copied.reset(copy);
    ZV_RUVO_CHECK(rc);
    if (!copy) ZV_RUVO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  ZvNoIdentifier none;
  // Without an identifier attribute, ZvNoIdentifier none is passed instead. Both objects live
  // until this function returns.
  const ZvAbstractIdentifier& id = copied.get() ? *copied.get() : none;
  // The kernel kinds 16011 and 18001 pick the B-rep and polygon B-rep paths below.
  const bool isBrep = object->IsKindOf(16011) != 0;
  const bool isPolyBrep = object->IsKindOf(18001) != 0;
  QkBrep* brep = isBrep ? static_cast<QkBrep*>(object) : nullptr;

  int32_t kind = 0;
  const bool hasKind = FindKind(*object, kind);
  // The tests run in order: markers, curve carriers, single-face surfaces, trimmed surfaces,
  // meshes, then any B-rep or polygon B-rep. A marker or curve carrier is deleted here once its
  // content has been passed.
  if (hasKind && isBrep && (kind == kKindPoint || kind == kKindFrame)) {
    ZV_RUVO_CHECK(PassMarker(receptacle, *brep, kind, id));
    return ZV_OK;
  }
  if (hasKind && isBrep && kind == kKindCurve) {
    ZV_RUVO_CHECK(PassCurveCarrier(receptacle, *brep, id));
    return ZV_OK;
  }
  // A surface carrier with any face count other than one, or one whose receptacle wants every
  // surface as a B-rep, falls through to PassBrep.
  if (hasKind && isBrep && kind == kKindSurface && !receptacle.ShouldAllSurfacesBeBreps()) {
    QkTA<QkFace*> faces;
    ZV_RUVO_CHECK(brep->GetFaces(faces));
    if (faces.GetSize() == 1) {
      ZV_RUVO_CHECK(PassSurfaceCarrier(receptacle, *brep, *faces[0], id));
      return ZV_OK;
    }
  }
  if (hasKind && kind == kKindTrimmedSurface && isBrep) {
    ZV_RUVO_CHECK(receptacle.PassTrimmedSurface(id, static_cast<QkBrep*>(carrier.HandOn())));
    return ZV_OK;
  }
  if (hasKind && kind == kKindMesh) {
    // A mesh kind on an object that is not a polygon B-rep reports and returns 1005, and the guard
    // deletes the carrier.
    ZV_RUVO_CHECK(ZV_RUVO_ASSERT2(isPolyBrep));
    ZV_RUVO_CHECK(receptacle.PassPolyBrep(id, static_cast<QkPolyBrep*>(carrier.HandOn())));
    return ZV_OK;
  }
  if (isBrep) {
    ZV_RUVO_CHECK(receptacle.PassBrep(id, static_cast<QkBrep*>(carrier.HandOn())));
    return ZV_OK;
  }
  if (isPolyBrep) {
    ZV_RUVO_CHECK(receptacle.PassPolyBrep(id, static_cast<QkPolyBrep*>(carrier.HandOn())));
    return ZV_OK;
  }
  // Reached only by an object that is neither a B-rep nor a polygon B-rep, which the guard
  // deletes.
  qkos_ErrorMessage(ZV_FAIL, ZV_RUVO_GENERIC, __LINE__,
                    "the object is neither a B-rep nor a polygon B-rep");
  return ZV_FAIL;
}

ZvResultCode PassTopologyObjects(ZvRuvoReceptacleInterface& receptacle,
                                 ZvStdVector<QkTopology*>& objects) {
  ZV_RUVO_CHECK(objects.IsOkay());
  ZvResultCode result = ZV_OK;
  for (QkTopology*& object : objects) {
    // The element is nulled before the pass, so the vector never points at an object the
    // receptacle now owns.
    QkTopology* handed = object;
    object = nullptr;
    // Once a pass has failed, each later object is deleted unpassed and result keeps the first
    // failure.
    if (result != ZV_OK) {
      delete handed;
      continue;
    }
    result = PassTopologyObject(receptacle, handed);
    if (result != ZV_OK) ZV_RUVO_REPORT(result);
  }
  return result;
}

ZvResultCode MeasureArc(const QkCurve& curve, bool& isArc, ZvRuvoArc& arc) {
  isArc = false;
  const QkExtent1d interval = curve.GetNaturalInterval();
  const double t0 = interval.GetMin();
  const double t1 = interval.GetMax();
  // Seventeen samples are taken at t0 + (t1 - t0) k / 17 for k = 0 to 16. The last one lies short
  // of t1, so the end is evaluated separately below.
  QkVector3d p[17];
  for (int k = 0; k < 17; ++k) ZV_RUVO_CHECK(curve.EvaluatePoint(t0 + (t1 - t0) * k / 17.0, p[k]));

  // The circle is fitted through samples 0, 6 and 12. A near-zero cross product of their chords
  // means the three are nearly collinear, so the curve is not an arc.
  const QkVector3d chord = p[6] - p[0];
  const QkVector3d normal = chord * (p[12] - p[0]);
  if (normal.Length() < 1e-6) return ZV_OK;
  const double d = chord.Length();
  // u runs along the chord, n is the plane's unit normal and w = u × n lies in the plane at right
  // angles to u; a and b are the coordinates of sample 12 in (u, w).
  const QkVector3d u = chord * (1.0 / d);
  const QkVector3d n = normal * (1.0 / normal.Length());
  const QkVector3d w = u * n;
  const double a = (p[12] - p[0]).Dot(u);
  const double b = (p[12] - p[0]).Dot(w);
  if (std::fabs(b) < 1e-6) return ZV_OK;
  // The centre lies on the chord's perpendicular bisector, d/2 along u, at h = (a(a - d) + b^2) /
  // (2b) along w, which is equally far from samples 0 and 12. For samples (0,0,0), (2,0,0) and
  // (1,1,0): n = (0,0,1), w = (0,-1,0), d = 2, a = 1, b = -1 and h = 0, so the centre is (1,0,0)
  // with radius 1.
  const QkVector3d centre = p[0] + (d / 2.0) * u + ((a * (a - d) + b * b) / (2.0 * b)) * w;

  // x points from the centre to the start, and y = n × x lies in the plane, so z = x × y comes out
  // as n.
  QkVector3d xAxis = p[0] - centre;
  const double radius = xAxis.Length();
  QkVector3d yAxis = n * xAxis;
  ZV_RUVO_CHECK(xAxis.Unitize());
  ZV_RUVO_CHECK(yAxis.Unitize());
  const QkVector3d zAxis = xAxis * yAxis;

  QkVector3d end;
  ZV_RUVO_CHECK(curve.EvaluatePoint(t1, end));
  const QkVector3d e = Local(end, centre, xAxis, yAxis, zAxis);
  if (std::fabs(e.z) > 1e-6) return ZV_OK;
  double sweep = std::atan2(e.y, e.x);
  // The end's angle from x. A negative angle, or one below 1e-10, gets 2 pi added, so a half
  // circle gives pi, an end at -pi/2 gives 3 pi/2, and a full circle ending at its start gives 2
  // pi.
  if (sweep < 1e-10) sweep += 2.0 * kPi;

  // Each sample must lie on the plane, on the circle within an absolute 1e-6, and at a strictly
  // larger angle than the sample before it, with angles below 0 shifted by 2 pi. The first
  // sample's angle of 0 is above the starting -1.
  double previous = -1.0;
  for (int k = 0; k < 17; ++k) {
    const QkVector3d q = Local(p[k], centre, xAxis, yAxis, zAxis);
    if (std::fabs(q.z) > 1e-6) return ZV_OK;
    if (std::fabs(q.Length() - radius) > 1e-6) return ZV_OK;
    double angle = std::atan2(q.y, q.x);
    if (angle < -1e-10) angle += 2.0 * kPi;
    if (!(angle > previous)) return ZV_OK;
    previous = angle;
  }
  // The outputs are written only after every test has passed; on any earlier 1000, arc keeps its
  // values.
  arc.centre = centre;
  arc.xAxis = xAxis;
  arc.yAxis = yAxis;
  arc.radius = radius;
  arc.sweepAngle = sweep;
  isArc = true;
  return ZV_OK;
}

ZvResultCode PassCurve(const QkContext& context, ZvRuvoReceptacleInterface& receptacle,
                       ZvAbstractMessageLogger& logger, double tolerance,
                       const ZvAbstractIdentifier& id, ZvStdVector<QkBSplineCurve*>& curves) {
  ZV_RUVO_CHECK(curves.IsOkay());
  // From here every curve not handed on is deleted on every return, failures included.
  ConsumedCurves consumed(curves);
  if (curves.size() == 1 && curves[0] && receptacle.ShouldPassExtendedCurves()) {
    QkBSplineCurve* curve = curves[0];
    QkVector3d point, direction;
    // Before HandedOn is called, a failing logger or evaluation returns, and the guard deletes the
    // curve.
    if (curve->IsLine(17, 1e-8, point, direction)) {
      ZV_RUVO_CHECK(logger.Send(ZvSeverityInfo, "Curve passed as line"));
      const QkExtent1d interval = curve->GetNaturalInterval();
      QkVector3d start, end;
      ZV_RUVO_CHECK(curve->EvaluatePoint(interval.GetMin(), start));
      ZV_RUVO_CHECK(curve->EvaluatePoint(interval.GetMax(), end));
      // The curve is handed on before the call, so the receptacle owns it whatever PassLine
      // answers.
      consumed.HandedOn();
      ZV_RUVO_CHECK(receptacle.PassLine(id, curve, start, end));
      return ZV_OK;
    }
    bool isArc = false;
    ZvRuvoArc arc;
    // A failing arc measurement is returned, and the guard deletes the curve.
    ZV_RUVO_CHECK(MeasureArc(*curve, isArc, arc));
    if (isArc) {
      ZV_RUVO_CHECK(logger.Send(ZvSeverityInfo, "Curve passed as circular arc"));
      consumed.HandedOn();
      ZV_RUVO_CHECK(receptacle.PassCircle(id, curve, arc.centre, arc.xAxis, arc.yAxis,
                                          arc.radius, arc.sweepAngle));
      return ZV_OK;
    }
  }
  // The smoothing may replace the vector's curves. It also runs on a single curve that is neither
  // a line nor an arc, and whenever the receptacle does not want extended curves.
  ZV_RUVO_CHECK(DetectAndSmoothPiecewiseLinearLoop(context, 3, logger, curves, tolerance));
  if (curves.size() > 1) {
    char text[64];
    std::snprintf(text, sizeof text, "Curve passed as %d segments",
                  static_cast<int>(curves.size()));
    ZV_RUVO_CHECK(logger.Send(ZvSeverityInfo, text));
  }
  // The receptacle takes the curves over, whatever it answers.
  const ZvResultCode rc = receptacle.PassCurve(id, curves);
  consumed.HandedOn();
  ZV_RUVO_CHECK(rc);
  return ZV_OK;
}

ZvResultCode MoveBrepAttributesToFaces(QkBrep* brep) {
  if (!brep) ZV_RUVO_FAIL_WITH(ZV_FAIL);
  QkTA<QkAttribute*> attributes;
  QkTA<QkFace*> faces;
  ZV_RUVO_CHECK(brep->GetAttributes(attributes));
  ZV_RUVO_CHECK(brep->GetFaces(faces));
  for (uint32_t i = 0; i < attributes.GetSize(); ++i) {
    QkAttribute* a = attributes[i];
    for (uint32_t f = 0; f < faces.GetSize(); ++f) {
      // A face that already has an attribute with this identifier keeps its own and gets no copy.
      if (faces[f]->FindAttribute(a->GetAttributeID())) continue;
      ZV_RUVO_CHECK(a->Copy(brep, faces[f]));
    }
    // Each attribute is taken off the B-rep once every face has been served. The array is a
    // snapshot taken before any removal.
    ZV_RUVO_CHECK(brep->RemoveAttribute(a, 0));
  }
  return ZV_OK;
}
