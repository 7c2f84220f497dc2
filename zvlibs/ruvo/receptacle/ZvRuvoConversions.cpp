// Point, vector and frame conversions, the marker frame, the sphere maker and the area query.
#include "ZvRuvoConversions.h"

#include <cmath>

#include "qk/QkAxis2Placement.h"
#include "qk/QkBrep.h"
#include "qk/QkContext.h"
#include "qk/QkSurface.h"
#include "ZvCoordinateSystem.h"
#include "ZvGexaStack.h"
#include "ZvRuvoGeneric.h"

QkVector3d ZvConvertPoint(const point& p) { return QkVector3d(p.x, p.y, p.z); }

point ZvConvertPoint(const QkVector3d& p) { return ZvMakePoint(p.x, p.y, p.z); }

QkVector3d ZvConvertVector(const point& v) { return QkVector3d(v.x, v.y, v.z); }

point ZvConvertVector(const QkVector3d& v) { return ZvMakeVector(v.x, v.y, v.z); }

ZvResultCode ZvConvertSystem(const QkAxis2Placement& placement, ZvCoordinateSystem& system) {
  QkVector3d origin, xAxis, yAxis;
  ZV_RUVO_CHECK(placement.GetCanonical(origin, xAxis, yAxis));
  ZV_RUVO_CHECK(system.SetSystem(ZvConvertPoint(origin), ZvConvertVector(xAxis),
                                 ZvConvertVector(yAxis)));
  return ZV_OK;
}

namespace {

// Two lengths agree when they differ by less than this.
constexpr double kMarkerLengthTolerance = 1e-5;

bool Agrees(double length, double expected) {
  return std::fabs(length - expected) < kMarkerLengthTolerance;
}

}  // namespace

ZvResultCode ConvertVerticesToSystem(const QkTA<QkVertex*>& vertices, QkVector3d& origin,
                                     QkVector3d& xAxis, QkVector3d& yAxis, QkVector3d& zAxis) {
  if (vertices.GetSize() != 4) ZV_RUVO_FAIL_WITH(ZV_FAIL);
  QkVector3d p[4];
  for (uint32_t i = 0; i < 4; ++i) {
    if (!vertices[i]) ZV_RUVO_FAIL_WITH(ZV_FAIL);
    p[i] = vertices[i]->GetPoint();
  }
  auto length = [&p](int a, int b) { return (p[a] - p[b]).Length(); };

  // The smallest of the six distances: the length of the y and z axes.
  double d = 1e50;
  for (int a = 0; a < 4; ++a)
    for (int b = a + 1; b < 4; ++b) d = std::fmin(d, length(a, b));
  auto nearOrTwice = [d](double l) { return Agrees(l, d) || Agrees(l, 2.0 * d); };

  // Only the origin lies at d or 2d from another vertex: of P0 and P1 one is the origin when
  // their distance is such a length, else one of P2 and P3 is.
  int g;
  if (nearOrTwice(length(0, 1)))
    g = nearOrTwice(length(0, 2)) ? 0 : 1;
  else
    g = nearOrTwice(length(2, 0)) ? 2 : 3;
  origin = p[g];

  int j = -1;
  for (int k = 0; k < 4; ++k)
    if (k != g && Agrees(length(k, g), 2.0 * d)) j = k;
  if (j < 0) ZV_RUVO_FAIL_WITH(ZV_FAIL);

  int rest[2];
  int n = 0;
  for (int k = 0; k < 4; ++k)
    if (k != g && k != j) rest[n++] = k;
  xAxis = (p[j] - origin) / 2.0;
  yAxis = p[rest[0]] - origin;
  zAxis = p[rest[1]] - origin;
  // The marker's y and z come in either order, and a placed marker may be scaled or mirrored:
  // the frame is made right-handed by the sign of (x × y) · z alone.
  if ((xAxis * yAxis).Dot(zAxis) < 0.0) {
    QkVector3d swap = yAxis;
    yAxis = zAxis;
    zAxis = swap;
  }
  ZV_RUVO_CHECK(xAxis.Unitize());
  ZV_RUVO_CHECK(yAxis.Unitize());
  ZV_RUVO_CHECK(zAxis.Unitize());
  return ZV_OK;
}

ZvResultCode ZvMakeSphere(const QkContext& context, const QkVector3d& centre, double radius,
                          QkBSplineSurface*& sphere) {
  ZvGexaStack stack;
  curve* halfCircle = nullptr;
  ZV_RUVO_CHECK(MakeRawCurve(stack(), halfCircle));
  const point o = ZvConvertPoint(centre);
  const point up = ZvMakeVector(0.0, 0.0, 1.0);
  const point east = ZvMakeVector(1.0, 0.0, 0.0);
  if (N_concir(&o, &up, &east, radius, 0.0, 180.0, 2, halfCircle, stack()) != 0) {
    ZvResultCode rc = ConvertGexaErrorToQkStatus();
    if (rc != ZV_OK) ZV_RUVO_FAIL_WITH(rc);
  }
  surface* record = nullptr;
  ZV_RUVO_CHECK(MakeRawSurface(stack(), record));
  const point top = ZvMakePoint(centre.x, centre.y, centre.z + 1.0);
  if (N_igs120(&o, &top, halfCircle, 0.0, 360.0, record, stack()) != 0) {
    ZvResultCode rc = ConvertGexaErrorToQkStatus();
    if (rc != ZV_OK) ZV_RUVO_FAIL_WITH(rc);
  }
  // The kernel surface takes a copy of the record; an empty one got no memory for it.
  QkBSplineSurface* made = new (context) QkBSplineSurface(record);
  if (!made) ZV_RUVO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  if (!made->GetGwNurbPointer()) {
    delete made;
    ZV_RUVO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  sphere = made;
  return ZV_OK;
}

ZvResultCode ZvTesselateBrepForArea(const QkBrep*, double& area) {
  area = -1.0;
  return ZV_OK;
}
