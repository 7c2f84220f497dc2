// Internal support of the kernel stand-in's surface intersections and projections: surfaces seen
// over a domain with their periods, small dense solves, points solved onto two surfaces, and
// C1 cubic curves through points with their tangents.
#pragma once
#include <cstdint>
#include <vector>

#include "qk/QkCurve.h"
#include "qk/QkExtent2d.h"
#include "qk/QkSurface.h"
#include "qk/QkVector2d.h"
#include "qk/QkVector3d.h"

namespace qki {

// A surface over a domain. Parameters run on beyond the seams of a closed surface: they are
// wrapped into its natural domain by whole periods before every evaluation.
struct SurfaceView {
  SurfaceView(const QkSurface& s, const QkExtent2d& domain);
  const QkSurface* surface;
  QkExtent2d box, natural;
  double periodU = 0, periodV = 0;
  QkVector2d Wrap(const QkVector2d& uv) const;
  // uv moved by whole periods next to `previous`.
  QkVector2d Near(const QkVector2d& uv, const QkVector2d& previous) const;
  bool Eval(const QkVector2d& uv, QkVector3d& p, QkVector3d& du, QkVector3d& dv) const;
  bool Point(const QkVector2d& uv, QkVector3d& p) const;
  bool Normal(const QkVector2d& uv, QkVector3d& n) const;
};

// Solves the n x n row-major system in place (b receives the solution); false when singular.
bool Solve(int n, double* a, double* b);

// Newton from (a, b) to a point on both surfaces in the plane through q normal to t; false when
// it does not converge.
bool PolishPair(const SurfaceView& A, const SurfaceView& B, const QkVector3d& q,
                const QkVector3d& t, QkVector2d& a, QkVector2d& b, double size);

// The unit direction of the intersection (the normals' cross product); tangential when the
// normals are within about 0.06 degrees.
QkVector3d Direction(const SurfaceView& A, const SurfaceView& B, const QkVector2d& a,
                     const QkVector2d& b, bool& tangential);

// The cubic Hermite piece from p0 (tangent t0) to p1 (tangent t1) over a span of length h, at
// the fraction f.
inline QkVector3d HermiteAt(const QkVector3d& p0, const QkVector3d& t0, const QkVector3d& p1,
                            const QkVector3d& t1, double h, double f) {
  const double f2 = f * f, f3 = f2 * f;
  return p0 * (2 * f3 - 3 * f2 + 1) + t0 * (h * (f3 - 2 * f2 + f)) + p1 * (-2 * f3 + 3 * f2) +
         t1 * (h * (f3 - f2));
}

// The C1 cubic through the points with the tangents (derivatives by the parameters) at the
// increasing parameters: one Bezier piece per span, inner knots doubled.
int32_t HermiteCurve(const QkContext& context, uint32_t dimension,
                     const std::vector<QkVector3d>& points,
                     const std::vector<QkVector3d>& tangents, const std::vector<double>& params,
                     QkBSplineCurve*& curve);

}  // namespace qki
