// The analytic forms of B-spline surface records: the planes and the surfaces of revolution that
// the import makes of every Gexa plane, cylinder, cone, sphere and torus (Gexa surfaces arrive as
// kernel B-spline surfaces through their NURBS forms). A plane is one bilinear span whose corners
// lie on a parallelogram: an affine map of (u, v). A surface of revolution has rows along one
// direction that are chains of rational quadratic circular arcs about one axis, turning one
// generator (a straight line of degree 1, or a chain of circular arcs) about it. Their
// parameterisation is known in closed form: a point's parameters follow from its projection, or
// from its angle about the axis and its place in the generator's half plane, with no search. The
// form is read from the record alone (whatever class holds it), kept in a small per-thread cache
// keyed by the record's contents, and found again when the record changes.
#pragma once
#include <cstdint>
#include <vector>

#include "qk/QkExtent2d.h"
#include "qk/QkVector2d.h"
#include "qk/QkVector3d.h"
#include "qk/Varnex_Gexa_Fenn.h"

class QkBSplineCurve;
class QkContext;
class QkCurve;
class QkExtent1d;
class QkSurface;

namespace qkform {

// A chain of rational quadratic circular arcs in a plane, in coordinates about its centre:
// the map between the angle about the centre and the chain's parameter. Angles rise with the
// parameter, from `start` through `total` (at most a whole turn).
struct ArcChain {
  struct Segment {
    double t0 = 0, t1 = 0;  // its parameter range
    double x[3] = {0, 0, 0}, y[3] = {0, 0, 0}, w[3] = {1, 1, 1};  // poles about the centre
    double from = 0, sweep = 0;  // its angles, from the chain's start
  };
  std::vector<Segment> segments;
  double start = 0;    // the angle of the first pole
  double total = 0;    // the sweep of the whole chain
  double radius = 0;
  bool closed = false;  // a whole turn
  // The parameter at an angle inside the chain (from its start, 0 .. total): false outside.
  bool ParameterAt(double fromStart, double& t) const;
  // The angle from the start at a parameter of the chain, and its derivative.
  bool AngleAt(double t, double& angle, double& rate) const;
};

// The form of a record. A plane: S = origin + (u - base.x) su + (v - base.y) sv. A surface of
// revolution: S = origin + rho * (cos a x + sin a y) + h z, the angle a along one parameter
// direction (`angleDir` 0: u, 1: v) and the generator (rho, h) along the other.
struct Form {
  enum Shape { kPlane, kRevolution } shape = kRevolution;
  QkVector3d su, sv;  // a plane's derivatives
  QkVector2d base;    // and the parameters of its origin
  QkVector3d origin, x, y, z;  // the axis' frame (z the axis; angles counted from x)
  int angleDir = 0;
  ArcChain angle;  // in the frame's (x, y) plane, about the axis
  // The generator in the half plane of angle `angle.start` (coordinates rho, h).
  enum Kind { kLine, kArc } kind = kLine;
  std::vector<double> knots;  // a line: the parameter of each pole
  std::vector<double> rho, h;  // a line: its poles
  ArcChain arc;  // an arc: about (rho0, h0), in (rho - rho0, arcSign * (h - h0))
  double rho0 = 0, h0 = 0, arcSign = 1;
  double size = 0;  // the largest distance of a pole from the axis' origin
  QkExtent2d domain;  // the record's natural domain
};

// The form of the surface when it is a B-spline plane or surface of revolution as above (the reading is
// cached per thread by the record's fingerprint, so that an edit of the record is seen); null
// for any other surface.
const Form* FormOf(const QkSurface& surface);

// While a scope lives, FormOf answers for its surface on this thread from the reading made when
// the scope began, without fingerprinting the record again: for work that leaves the surface as
// it is (scopes nest).
class FormScope {
 public:
  explicit FormScope(const QkSurface& surface);
  ~FormScope();
  FormScope(const FormScope&) = delete;
  FormScope& operator=(const FormScope&) = delete;
  const Form* Get() const { return m_read ? &m_form : nullptr; }
  const QkSurface* Surface() const { return m_surface; }
  // The size of the innermost scope's surface over a domain, as it was found the first time it
  // was asked for in the scope (the box of a grid of its points takes dozens of evaluations,
  // and the tests of seams and poles ask for it at every point they try): false when the
  // surface is not the scope's or the size is not kept; Keep remembers one (a few domains).
  static bool KeptSize(const QkSurface& surface, const QkExtent2d& domain, double& size);
  static void KeepSize(const QkSurface& surface, const QkExtent2d& domain, double size);

 private:
  const QkSurface* m_surface;
  FormScope* m_outer;
  Form m_form;
  bool m_read = false;
  struct SizeEntry {
    QkVector2d lo, hi;
    double size = 0;
  };
  static constexpr int kKeptSizes = 4;
  SizeEntry m_sizes[kKeptSizes];
  int m_sizeCount = 0;
};
// The reading itself (false when the record is neither).
bool Read(const surface& record, Form& form);

// The foot of `point` on the surface in closed form: its parameters (the copy across a closed
// direction's seam nearest `near`), and how far the point lies from the foot against the
// surface's curvature radii there (the foot is the nearest one only while that is below 1).
// False where the foot is not defined by the form: a point on the axis, a point whose angle or
// place along the generator lies outside the record's domain. A plane's foot is its projection
// (reach 0), wherever it lies.
bool Foot(const Form& form, const QkVector3d& point, const QkVector2d& near, QkVector2d& uv,
          double& reach);

// The face measures' inner integrals in closed form: across the first parameter from u0 to u at
// v, of the area density |Su x Sv| and the volume density (S - c) . (Su x Sv) / 3, each with the
// integral of its magnitude (for the volume density an upper bound of |S - c| |Su x Sv| / 3);
// `at` the densities themselves at (u, v). False where the form cannot give them (a generator
// that crosses the axis).
struct Densities {
  double area = 0, volume = 0, areaSize = 0, volumeSize = 0;
};
bool InnerIntegrals(const Form& form, double u0, double u, double v, const QkVector3d& centre,
                    Densities& integral, Densities& at);

// The drop of a curve over `range` into the parameters of the surface (whose form this is) over
// `box`, in closed form (QkFormDrop.cpp): on a plane the curve's poles projected; on a surface of
// revolution circles about the axis, meridians and generators as linear fractions of the curve's
// parameter, and on a cylinder its conics as rational cubics; several spans joined with their
// derivatives in common; one UV curve per stretch between seam crossings, each checked against
// the feet (to a hundredth of the tolerance, at most 1e-12 of the surface's size). 1000 with the
// curves in `made` (the caller's), `distance` the farthest the curve's samples lie from the
// surface and `second` the farthest the curves lifted back lie from the curve; 0 with nothing
// made where the closed form does not hold (the caller fits the feet instead); 1002 with nothing
// made when memory ran out.
int32_t ExactDrop(const QkContext& context, const QkSurface& s, const Form& form,
                  const QkExtent2d& box, const QkCurve& c, const QkExtent1d& range,
                  double tolerance, double& distance, double& second,
                  std::vector<QkBSplineCurve*>& made);

}  // namespace qkform
