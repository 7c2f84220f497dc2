// Kernel geometry test cases shared by the geometry tests: a tilted frame and the exact
// cylinder, sphere, torus and cone in it, as their own classes or as plain B-spline surfaces,
// with their analytic distances and outward normals.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "KernelTestSupport.h"
#include "qk/QkAxis2Placement.h"
#include "qk/QkSurfOfRevolution.h"
#include "qk/QkSurface.h"
#include "qk/Varnex_Gexa_Fenn.h"

namespace qkcases {

// Deletes kernel objects through their own operator delete.
struct KernelDelete {
  void operator()(QkObject* object) const { delete object; }
};
template <class T>
using Owned = std::unique_ptr<T, KernelDelete>;

// A tilted frame: origin (1, 2, 3), X along (1, 1, 0), Y along (-1, 1, 1).
inline QkAxis2Placement Tilted() {
  QkAxis2Placement frame;
  frame.SetCanonical(QkVector3d(1, 2, 3), QkVector3d(1, 1, 0), QkVector3d(-1, 1, 1));
  return frame;
}

inline double Rel(const QkVector3d& a, const QkVector3d& b) {
  return a.DistanceBetween(b) / std::fmax(1.0, std::fmax(a.Length(), b.Length()));
}

// ---- The four exact surfaces -----------------------------------------------------------------

inline constexpr double kConeAngle = 30.0;
inline const double kConeApex = -1.0 / std::tan(kConeAngle * kPi / 180.0);  // bottom radius 1

struct SurfaceCase {
  const char* name;
  std::function<QkSurface*(const QkContext&)> make;
  double size;
  // Distance of a point from the analytic surface and its outward unit normal there.
  std::function<double(const QkVector3d& local)> distance;
  std::function<QkVector3d(const QkVector3d& local)> outward;
  bool closedU, closedV;
  // Sides of the natural domain that collapse: v at its start, v at its end.
  bool poleAtVMin, poleAtVMax;
};

inline std::vector<SurfaceCase> SurfaceCases() {
  const QkAxis2Placement f = Tilted();
  return {
      {"cylinder r 2",
       [f](const QkContext& c) {
         auto* s = new (c) QkCylinder(f.GetOrigin(), f.GetXAxis(), f.GetYAxis(), 2.0, 0, 0);
         QkExtent2d d(QkVector2d(0, -3), QkVector2d(360, 3));
         s->AdjustSTEPUVDomain(d);
         return s;
       },
       8.0, [](const QkVector3d& l) { return std::fabs(std::hypot(l.x, l.y) - 2.0); },
       [](const QkVector3d& l) { return QkVector3d(l.x, l.y, 0) * (1.0 / std::hypot(l.x, l.y)); },
       true, false, false, false},
      {"sphere r 3",
       [f](const QkContext& c) {
         return new (c) QkSphere(f, 3.0, QkExtent2d(QkVector2d(0, 0), QkVector2d(360, 180)), 0);
       },
       6.0, [](const QkVector3d& l) { return std::fabs(l.Length() - 3.0); },
       [](const QkVector3d& l) { return l * (1.0 / l.Length()); }, true, false, true, true},
      {"torus 5, 1",
       [f](const QkContext& c) {
         return new (c) QkTorus(f.GetOrigin(), f.GetXAxis(), f.GetYAxis(),
                                QkExtent2d(QkVector2d(0, 0), QkVector2d(360, 360)), 5.0, 1.0, 0);
       },
       12.0,
       [](const QkVector3d& l) {
         return std::fabs(std::hypot(std::hypot(l.x, l.y) - 5.0, l.z) - 1.0);
       },
       [](const QkVector3d& l) {
         const double rho = std::hypot(l.x, l.y);
         QkVector3d n(l.x * (rho - 5.0) / rho, l.y * (rho - 5.0) / rho, l.z);
         return n * (1.0 / n.Length());
       },
       true, true, false, false},
      {"cone half-angle 30",
       [f](const QkContext& c) {
         return new (c) QkCone(f, 1.0, kConeAngle,
                               QkExtent2d(QkVector2d(0, kConeApex), QkVector2d(360, 2)), 0);
       },
       6.0,
       [](const QkVector3d& l) {
         const double a = kConeAngle * kPi / 180.0;
         return std::fabs(std::hypot(l.x, l.y) - (1.0 + l.z * std::tan(a))) * std::cos(a);
       },
       [](const QkVector3d& l) {
         const double a = kConeAngle * kPi / 180.0, rho = std::hypot(l.x, l.y);
         return QkVector3d(l.x / rho * std::cos(a), l.y / rho * std::cos(a), -std::sin(a));
       },
       true, false, true, false},
  };
}

// An arc of radius r about the point centreX along the frame's X axis (in the plane of X and the
// frame's Z axis) from b0 to b1 degrees, turned about the Z axis by `sweep` degrees, as the
// import makes spheres and tori: a kernel B-spline surface on its record.
inline QkSurface* TurnedArc(const QkContext& context, const QkAxis2Placement& f, double centreX,
                            double r, double b0, double b1, double sweep) {
  auto P = [](const QkVector3d& v) { return point{v.x, v.y, v.z}; };
  stacks stk;
  N_inurbs(&stk);
  curve gen;
  U_inicur(&gen);
  surface s;
  U_inisur(&s);
  const point C = P(f.GetOrigin() + f.GetXAxis() * centreX);
  const point X = P(f.GetXAxis()), Z = P(f.GetZAxis()), A = P(f.GetOrigin());
  EXPECT_EQ(N_concir(&C, &X, &Z, r, b0, b1, 2, &gen, &stk), 0);
  EXPECT_EQ(N_cmsrev(&gen, &A, &Z, sweep, 2, &s, &stk), 0);
  QkSurface* made = new (context) QkBSplineSurface(&s);
  N_enurbs(&stk);
  return made;
}

// The surface itself, or a plain B-spline surface with a copy of its record.
inline Owned<QkSurface> MakeCase(const SurfaceCase& sc, const QkContext& context, bool plain) {
  Owned<QkSurface> exact(sc.make(context));
  if (!plain) return exact;
  QkBSplineSurface* nurb = nullptr;
  EXPECT_EQ(static_cast<QkBSplineSurface*>(exact.get())->MakeNurb(context, nurb), 1000);
  EXPECT_EQ(nurb->GetType(), 15002);
  return Owned<QkSurface>(nurb);
}

}  // namespace qkcases
