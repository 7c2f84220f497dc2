// The probes' own reading of SAT geometry: straights, ellipses and intcurves, planes, cones,
// spheres, tori and spline surfaces evaluated from the fields of their records (B-spline blocks
// by an evaluator of the driver's own), with closest-point searches and the normals that the
// records define. The probes judge what the library makes of a file by these values, so nothing
// here calls the SAT-to-Gexa reader, the Gexa objects or the NURBS library.
//
// Conventions read from the records:
//   straight   P(t) = root + t d
//   ellipse    P(t) = c + M cos t + m sin t, m = ratio (n x M)
//   intcurve   its B-spline block; "reversed" runs against the block
//   plane      P(u, v) = root + u U + v (n x U) (v negated for reverse_v); normal n
//   sphere     centre and |r|; the normal points outwards, inwards for a negative radius
//   torus      P(u, v) = c + (R + r cos v)(cos u X + sin u Y) + r sin v Z with the radii's signs;
//              the normal cos v (cos u X + sin u Y) + sin v Z points away from the tube's centre
//              circle when r > 0 and towards it when r < 0, whatever the sign of R; a torus
//              that meets itself (|R| < |r|) is the sheet where R + r cos v >= 0 (the lemon for
//              a negative R, the apple for a positive one)
//   cone       P(s, v) = c + (1 + s sin / a)(M cos v + m sin v) + s cos n, a = |M|; the normal
//              P_v x P_s (away from the axis for a positive cosine), negated when "reversed"
//   spline     the block of its subtype; the normal P_u x P_v, negated when "reversed"
// A body's transform places every point: p' = s (x r1 + y r2 + z r3) + t.
#pragma once
#include <cmath>
#include <string>
#include <vector>

class ZvSatFile;
class ZvSatCurveBase;
class ZvSatSurfaceBase;
class ZvSatBSplineCurve;
class ZvSatBSplineSurface;
class ZvSatTransf;

struct ZvsatVec {
  double x = 0, y = 0, z = 0;
};
inline ZvsatVec operator+(const ZvsatVec& a, const ZvsatVec& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline ZvsatVec operator-(const ZvsatVec& a, const ZvsatVec& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline ZvsatVec operator*(double s, const ZvsatVec& a) { return {s * a.x, s * a.y, s * a.z}; }
inline double Dot(const ZvsatVec& a, const ZvsatVec& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline ZvsatVec Cross(const ZvsatVec& a, const ZvsatVec& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Length(const ZvsatVec& a) { return std::sqrt(Dot(a, a)); }
inline double Gap(const ZvsatVec& a, const ZvsatVec& b) { return Length(a - b); }
// The unit vector along a; a itself when it has no length.
inline ZvsatVec Unit(const ZvsatVec& a) {
  const double l = Length(a);
  return l > 0 ? (1 / l) * a : a;
}
inline bool Finite(const ZvsatVec& a) {
  return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z);
}

// The unit normal su x sv, or the zero vector where the parameterisation degenerates (one
// derivative vanishing beside the other, as at a pole or an apex).
inline ZvsatVec NormalOf(const ZvsatVec& su, const ZvsatVec& sv) {
  const double a = Length(su), b = Length(sv);
  const ZvsatVec n = Cross(su, sv);
  if (!(std::fmin(a, b) > 1e-8 * std::fmax(a, b)) || !(Length(n) > 1e-9 * a * b)) return {};
  return Unit(n);
}

// The largest of the values seen, where a NaN or an infinity wins and stays: a probe that meets
// one fails instead of dropping it as std::max and std::fmax do.
struct ZvsatWorst {
  double value = 0;
  void Add(double d) {
    if (std::isnan(value)) return;
    if (std::isnan(d) || d > value) value = d;
  }
  // True when the value is finite and at most `limit`.
  bool Within(double limit) const { return value <= limit && std::isfinite(value); }
};

// A body's transform, or none.
class ZvsatPlacement {
 public:
  ZvsatPlacement() = default;
  explicit ZvsatPlacement(const ZvSatTransf& transf);
  bool IsIdentity() const { return m_identity; }
  ZvsatVec Point(const ZvsatVec& p) const;
  ZvsatVec Vector(const ZvsatVec& v) const;   // a tangent
  ZvsatVec Normal(const ZvsatVec& n) const;   // a unit normal stays a unit normal
  ZvsatVec Unplace(const ZvsatVec& p) const;  // the point that Point takes to p

 private:
  bool m_identity = true;
  double m_m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // p' = m p + t
  double m_inverse[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  ZvsatVec m_t;
};

// A B-spline curve block (dimension 2 or 3) evaluated from its knots and control values.
class ZvsatSplineCurve {
 public:
  // False, with the reason, for a block whose numbers do not make a curve.
  bool Make(const ZvSatBSplineCurve& block, std::string& why);
  double First() const { return m_knots[m_degree]; }
  double Last() const { return m_knots[m_count]; }
  bool Periodic() const { return m_periodic; }
  // The point and first derivative at t, which is taken into [First, Last].
  void Evaluate(double t, ZvsatVec& p, ZvsatVec& d) const;
  // Distinct knot values within the domain.
  std::vector<double> Breaks() const;

 private:
  int m_degree = 0;
  int m_count = 0;  // control points
  bool m_periodic = false;
  std::vector<double> m_knots;  // count + degree + 1
  std::vector<double> m_poles;  // 4 per point: w x, w y, w z, w
};

// A B-spline surface block.
class ZvsatSplineSurface {
 public:
  bool Make(const ZvSatBSplineSurface& block, std::string& why);
  double FirstU() const { return m_u[m_pu]; }
  double LastU() const { return m_u[m_nu]; }
  double FirstV() const { return m_v[m_pv]; }
  double LastV() const { return m_v[m_nv]; }
  bool PeriodicU() const { return m_periodicU; }
  bool PeriodicV() const { return m_periodicV; }
  void Evaluate(double u, double v, ZvsatVec& p, ZvsatVec& pu, ZvsatVec& pv) const;
  std::vector<double> BreaksU() const;
  std::vector<double> BreaksV() const;

 private:
  int m_pu = 0, m_pv = 0, m_nu = 0, m_nv = 0;
  bool m_periodicU = false, m_periodicV = false;
  std::vector<double> m_u, m_v;
  std::vector<double> m_poles;  // 4 per point, u fastest
};

// A curve record as the probes read it.
class ZvsatRecordCurve {
 public:
  // The curve record at `index` (straight, ellipse or intcurve) of a file of the version. False
  // with Why() for a record that is missing, of another class, or of a kind not read here.
  bool Make(const ZvSatFile& file, int index, const ZvsatPlacement& placement);
  bool Make(const ZvSatCurveBase* definition, unsigned version, const ZvsatPlacement& placement);

  const std::string& Kind() const { return m_kind; }
  const std::string& Why() const { return m_why; }
  // The fit tolerance of an approximating block, 0 for an exact curve.
  double FitTolerance() const { return m_fitTolerance; }
  bool Periodic() const { return m_type == kEllipse || (m_type == kSpline && m_spline.Periodic()); }
  // The parameter domain; infinite ends for a straight.
  double First() const;
  double Last() const;
  // +1, or -1 for an intcurve that runs against its block's parameter.
  int Direction() const { return m_direction; }
  // A B-spline block's distinct knot values within its domain (none for other curves).
  std::vector<double> Breaks() const {
    return m_type == kSpline ? m_spline.Breaks() : std::vector<double>();
  }

  // The point and the derivative by the parameter, placed.
  void Evaluate(double t, ZvsatVec& p, ZvsatVec& d) const;
  ZvsatVec At(double t) const;
  // The parameter of the curve's point nearest to p, and its distance.
  double Foot(const ZvsatVec& p, double& t) const;

 private:
  enum Type { kNone, kStraight, kEllipse, kSpline };
  void Raw(double t, ZvsatVec& p, ZvsatVec& d) const;
  double Newton(const ZvsatVec& q, double& t) const;

  Type m_type = kNone;
  std::string m_kind;
  std::string m_why;
  double m_fitTolerance = 0;
  int m_direction = 1;
  ZvsatVec m_origin, m_a, m_b;  // straight: root, direction; ellipse: centre, M, m
  ZvsatSplineCurve m_spline;
  ZvsatPlacement m_placement;
};

// A surface record as the probes read it.
class ZvsatRecordSurface {
 public:
  bool Make(const ZvSatFile& file, int index, const ZvsatPlacement& placement);
  bool Make(const ZvSatSurfaceBase* definition, unsigned version, const ZvsatPlacement& placement);

  const std::string& Kind() const { return m_kind; }
  const std::string& Why() const { return m_why; }
  double FitTolerance() const { return m_fitTolerance; }
  // The period of a closed direction (0 for none) and the parameter domain (infinite ends where
  // the surface is unbounded).
  double PeriodU() const;
  double PeriodV() const;
  void Domain(double& u0, double& u1, double& v0, double& v1) const;

  void Evaluate(double u, double v, ZvsatVec& p, ZvsatVec& pu, ZvsatVec& pv) const;
  ZvsatVec At(double u, double v) const;
  // The unit normal as the record defines it (before a face's sense), placed.
  ZvsatVec Normal(double u, double v) const;
  // The parameters of the surface's point nearest to p, and its distance.
  double Foot(const ZvsatVec& p, double& u, double& v) const;

 private:
  enum Type { kNone, kPlane, kSphere, kTorus, kCone, kSpline };
  void Raw(double u, double v, ZvsatVec& p, ZvsatVec& pu, ZvsatVec& pv) const;
  ZvsatVec RawNormal(double u, double v) const;
  double RawFoot(const ZvsatVec& q, double& u, double& v) const;
  double Newton(const ZvsatVec& q, double& u, double& v) const;

  Type m_type = kNone;
  std::string m_kind;
  std::string m_why;
  double m_fitTolerance = 0;
  bool m_reversed = false;                // cone and spline: the normal negated
  ZvsatVec m_origin, m_x, m_y, m_z;       // frame: plane U, n x U, n; sphere, torus, cone axes
  double m_r1 = 0, m_r2 = 0;              // sphere radius; torus R, r; cone a and the ratio
  double m_sin = 0, m_cos = 1;            // cone
  ZvsatSplineSurface m_spline;
  ZvsatPlacement m_placement;
};
