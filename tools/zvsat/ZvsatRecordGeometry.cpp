/*
 * Evaluates the curve and surface records of a SAT file in closed form: lines, ellipses, planes,
 * spheres, tori, cones, and B-spline blocks, which it evaluates with its own basis functions.
 * ZvsatPlacement turns a SAT transform into a matrix and its inverse. Each record stores one
 * placement and applies it after raw evaluation, while the foot searches first unplace the query
 * point and then work in the record's own coordinates. ZvsatSplineCurve and ZvsatSplineSurface
 * check a block and store full knot vectors and weighted poles. The record classes choose a kind
 * in Make, or refuse with a reason in m_why, then evaluate, give normals, and find the nearest
 * parameter by closed forms, seeds and Gauss-Newton steps.
 */
#include "ZvsatRecordGeometry.h"

#include <algorithm>
#include <limits>

#include "ZvSatBSpline.h"
#include "ZvSatFile.h"
#include "ZvSatGeometry.h"
#include "ZvSatIntcurveSubtypes.h"
#include "ZvSatSurfaceSubtypes.h"
#include "ZvSatTransform.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

ZvsatVec V(const ZvSatPosition& p) { return {p.x, p.y, p.z}; }
ZvsatVec V(const ZvSatVector& p) { return {p.x, p.y, p.z}; }
ZvsatVec V(const ZvSatUnitVector& p) { return {p.x, p.y, p.z}; }

// A unit vector perpendicular to the unit z: `hint` made perpendicular, else any.
ZvsatVec Perpendicular(const ZvsatVec& z, const ZvsatVec& hint) {
  // Removes hint's component along z; z must be unit for this to work. If less than 1e-12 remains
  // (hint parallel to z, or zero), it uses the x axis, or the y axis when |z.x| >= 0.9. Example: z
  // = (0,0,1) and hint (1,1,1) give (1,1,0)/√2.
  ZvsatVec x = hint - Dot(hint, z) * z;
  if (Length(x) > 1e-12) return Unit(x);
  x = std::fabs(z.x) < 0.9 ? ZvsatVec{1, 0, 0} : ZvsatVec{0, 1, 0};
  return Unit(x - Dot(x, z) * z);
}

// t taken into [a, a + period).
double Wrap(double t, double a, double period) {
  // A non-positive period or a non-finite t is returned unchanged. Example: t = −0.5, a = 0,
  // period 2π: fmod gives −0.5, which becomes 2π − 0.5.
  if (period <= 0 || !std::isfinite(t)) return t;
  double w = std::fmod(t - a, period);
  if (w < 0) w += period;
  return a + w;
}

double Clamp(double t, double a, double b) { return std::min(std::max(t, a), b); }

// The v range of the sheet of a self-intersecting torus (|R| < |r|) that its faces lie on, where
// R + r cos v >= 0: the lemon for a negative R, the apple for a positive one. False for a torus
// whose whole tube is one sheet.
bool TorusSheet(double R, double r, double& v0, double& v1) {
  // Example: R = 1, r = 2 gives a = acos(−0.5) = 2π/3, so v runs over [−2π/3, 2π/3], where cos v ≥
  // −0.5. R = 1, r = −2 gives a = π/3 and v over [π/3, 5π/3], where 1 − 2 cos v ≥ 0.
  if (!(std::fabs(R) < std::fabs(r))) return false;
  const double a = std::acos(-R / r);
  v0 = r > 0 ? -a : a;
  v1 = r > 0 ? a : 2 * kPi - a;
  return true;
}

// Values from a to b, `n` per span between consecutive breaks.
std::vector<double> Seeds(const std::vector<double>& breaks, size_t perSpan, size_t cap) {
  std::vector<double> seeds;
  // Fewer than two breaks come back as they are, so one break gives a single seed and none gives
  // none.
  if (breaks.size() < 2) return breaks;
  const size_t spans = breaks.size() - 1;
  // perSpan is cut to cap / spans, but kept at least 1. Example: breaks {0, 1, 3} with perSpan 2
  // give 0, 0.5, 1, 2, 3.
  perSpan = std::max<size_t>(1, std::min(perSpan, cap / spans));
  // When there are more spans than cap, it spaces cap + 1 values evenly over the whole range
  // instead.
  if (spans > cap) {
    for (size_t i = 0; i <= cap; ++i)
      seeds.push_back(breaks.front() + (breaks.back() - breaks.front()) * i / cap);
    return seeds;
  }
  for (size_t s = 0; s < spans; ++s)
    for (size_t i = 0; i < perSpan; ++i)
      seeds.push_back(breaks[s] + (breaks[s + 1] - breaks[s]) * i / perSpan);
  seeds.push_back(breaks.back());
  return seeds;
}

// The full knot vector of a SAT knot list: each value as often as its multiplicity, with one
// more at each end (SAT leaves out the outermost knots, which no span of the domain uses).
bool Knots(const ZvStdVector<ZvSatKnot>& list, int degree, int count, std::vector<double>& knots,
           std::string& why) {
  // Example: degree 2, count 4 needs 7 knots. The list (0,2), (0.5,1), (1,2) gives 0, 0, 0.5, 1,
  // 1, and the end copies make 0, 0, 0, 0.5, 1, 1, 1.
  knots.clear();
  for (uint32_t i = 0; i < list.size(); ++i) {
    const double value = list[i].first;
    // Decreasing values and NaN or infinite values are refused; equal values are allowed, since
    // they form multiplicity.
    if (!std::isfinite(value) || (!knots.empty() && value < knots.back())) {
      why = "its knots are not finite and increasing";
      return false;
    }
    for (uint32_t k = 0; k < list[i].second; ++k) {
      knots.push_back(value);
      // Checking while filling stops a huge multiplicity early, before the two end copies are
      // added.
      if (knots.size() > static_cast<size_t>(count + degree + 1)) {
        why = "its knots do not match its control points";
        return false;
      }
    }
  }
  if (knots.empty()) {
    why = "it has no knots";
    return false;
  }
  knots.insert(knots.begin(), knots.front());
  knots.push_back(knots.back());
  if (knots.size() != static_cast<size_t>(count + degree + 1)) {
    why = "its knots do not match its control points";
    return false;
  }
  // The domain is [knots[degree], knots[count]]. With the example above that is [0, 1]; equal ends
  // are refused.
  if (!(knots[degree] < knots[count])) {
    why = "its parameter domain is empty";
    return false;
  }
  return true;
}

// The span of t: the largest k in [degree, count - 1] with knots[k] <= t.
int Span(const std::vector<double>& knots, int degree, int count, double t) {
  // Example: knots 0, 0, 0, 0.5, 1, 1, 1 with degree 2 and count 4 give span 2 for t = 0 and span
  // 3 for t = 0.7. t = 1 is clamped into span 3, so the domain end stays in the last span.
  auto at = std::upper_bound(knots.begin() + degree, knots.begin() + count, t);
  int k = static_cast<int>(at - knots.begin()) - 1;
  return std::min(std::max(k, degree), count - 1);
}

// The degree + 1 basis functions that are not zero on the span, and their derivatives.
void Basis(const std::vector<double>& knots, int span, int degree, double t, double* n, double* d) {
  // The fixed 16 × 16 table holds degree at most 15, which both Make methods enforce.
  double ndu[16][16];
  double left[16], right[16];
  ndu[0][0] = 1;
  for (int j = 1; j <= degree; ++j) {
    left[j] = t - knots[span + 1 - j];
    right[j] = knots[span + j] - t;
    double saved = 0;
    for (int r = 0; r < j; ++r) {
      ndu[j][r] = right[r + 1] + left[j - r];
      // A zero knot difference comes from a repeated knot. It gives 0 instead of a division by
      // zero.
      const double temp = ndu[j][r] != 0 ? ndu[r][j - 1] / ndu[j][r] : 0;
      ndu[r][j] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    ndu[j][j] = saved;
  }
  // Each basis value is read from the last column. Its derivative is degree times the difference
  // of the two lower-degree neighbours, each divided by its knot width, and a zero width drops
  // that term.
  for (int r = 0; r <= degree; ++r) {
    n[r] = ndu[r][degree];
    double value = 0;
    if (degree > 0) {
      if (r >= 1 && ndu[degree][r - 1] != 0) value += ndu[r - 1][degree - 1] / ndu[degree][r - 1];
      if (r <= degree - 1 && ndu[degree][r] != 0) value -= ndu[r][degree - 1] / ndu[degree][r];
    }
    d[r] = degree * value;
  }
}

// The control values of a block as homogeneous points (w x, w y, w z, w); false for a
// non-finite value or a weight that is not positive.
bool Poles(const ZvStdVector<double>& values, uint64_t count, unsigned dimension, bool rational,
           std::vector<double>& poles, std::string& why) {
  // Example: a rational 3-D value (1, 2, 3, 0.5) becomes (0.5, 1, 1.5, 0.5). A 2-D block keeps z =
  // 0 from the zero fill.
  const unsigned per = dimension + (rational ? 1 : 0);
  if (values.size() != count * per) {
    why = "its control values do not match its knots";
    return false;
  }
  poles.assign(count * 4, 0.0);
  for (uint64_t i = 0; i < count; ++i) {
    const double w = rational ? values[static_cast<uint32_t>(i * per + dimension)] : 1.0;
    // The negated comparison also refuses a NaN weight.
    if (!(w > 0) || !std::isfinite(w)) {
      why = "a weight is not positive";
      return false;
    }
    for (unsigned c = 0; c < dimension; ++c) {
      const double x = values[static_cast<uint32_t>(i * per + c)];
      if (!std::isfinite(x)) {
        why = "a control value is not finite";
        return false;
      }
      poles[i * 4 + c] = w * x;
    }
    poles[i * 4 + 3] = w;
  }
  return true;
}

// Collects the distinct knot values over the domain. Example: 0, 0, 0, 0.5, 1, 1, 1 with degree 2
// and count 4 give {0, 0.5, 1}.
std::vector<double> Breaks(const std::vector<double>& knots, int degree, int count) {
  std::vector<double> breaks;
  for (int k = degree; k <= count; ++k)
    if (breaks.empty() || knots[k] > breaks.back()) breaks.push_back(knots[k]);
  return breaks;
}

// The block of a spline surface's subtype, with its fit tolerance (0 for an exact one).
const ZvSatSubtypeSplsur* SurfaceBlock(const ZvSatSubtype* subtype, double& fit) {
  // Only the approximating kinds get a fit tolerance: splsur and exactsur get 0, and a negative
  // tolerance becomes 0.
  fit = 0;
  const ZvSatSubtypeSplsur* block = nullptr;
  switch (subtype->GetType()) {
    case kZvSatTagSubtypeSplsur:
    case kZvSatTagSubtypeExactsur:
    case kZvSatTagSubtypeTubesur:
      block = static_cast<const ZvSatSubtypeSplsur*>(subtype);
      break;
#define ZVSAT_APPROXIMATED(Tag, Class) \
  case Tag:                            \
    block = &static_cast<const Class*>(subtype)->m_approximation;  \
    break;
      ZVSAT_APPROXIMATED(kZvSatTagSubtypeRotsur, ZvSatSubtypeRotsur)
      ZVSAT_APPROXIMATED(kZvSatTagSubtypeOffsur, ZvSatSubtypeOffsur)
      ZVSAT_APPROXIMATED(kZvSatTagSubtypeRulesur, ZvSatSubtypeRulesur)
      ZVSAT_APPROXIMATED(kZvSatTagSubtypeSumsur, ZvSatSubtypeSumsur)
      ZVSAT_APPROXIMATED(kZvSatTagSubtypeSweepsur, ZvSatSubtypeSweepsur)
      ZVSAT_APPROXIMATED(kZvSatTagSubtypeNetsur, ZvSatSubtypeNetsur)
      ZVSAT_APPROXIMATED(kZvSatTagSubtypeSkinsur, ZvSatSubtypeSkinsur)
      ZVSAT_APPROXIMATED(kZvSatTagSubtypeLawsur, ZvSatSubtypeLawsur)
#undef ZVSAT_APPROXIMATED
    default:
      // Blend and taper subtypes are matched by castability rather than by exact tag, so subtypes
      // that cast to them are found too.
      if (subtype->CanSafelyCastToType(kZvSatTagSubtypeBlendsur))
        block = &static_cast<const ZvSatSubtypeBlendsur*>(subtype)->m_approximation;
      else if (subtype->CanSafelyCastToType(kZvSatTagSubtypeTapersur))
        block = &static_cast<const ZvSatSubtypeTapersur*>(subtype)->m_approximation;
      break;
  }
  if (block && subtype->GetType() != kZvSatTagSubtypeExactsur &&
      subtype->GetType() != kZvSatTagSubtypeSplsur)
    fit = std::max(0.0, block->m_fullTolerance);
  return block;
}

}  // namespace

// ---- Placement --------------------------------------------------------------------------------

ZvsatPlacement::ZvsatPlacement(const ZvSatTransf& transf) {
  // The scaled rows of the SAT matrix become the columns of m_m, so Vector applies the transform
  // in row-vector form.
  const double s = transf.m_scale;
  for (int j = 0; j < 3; ++j) {
    const ZvSatVector& row = transf.m_matrix.m_rows[j];
    m_m[0][j] = s * row.x;
    m_m[1][j] = s * row.y;
    m_m[2][j] = s * row.z;
  }
  m_t = V(transf.m_translation);
  // Only an exact identity with zero translation sets the flag. It lets the four mapping methods
  // return their input untouched.
  m_identity = m_t.x == 0 && m_t.y == 0 && m_t.z == 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m_identity = m_identity && m_m[i][j] == (i == j ? 1.0 : 0.0);
  const double (&a)[3][3] = m_m;
  const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                     a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                     a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  // A singular matrix leaves the inverse all zero, so Unplace then maps every point to the origin.
  const double f = det != 0 ? 1 / det : 0;
  // Each entry is a cofactor of the adjugate, transposed and divided by the determinant.
  m_inverse[0][0] = f * (a[1][1] * a[2][2] - a[1][2] * a[2][1]);
  m_inverse[0][1] = f * (a[0][2] * a[2][1] - a[0][1] * a[2][2]);
  m_inverse[0][2] = f * (a[0][1] * a[1][2] - a[0][2] * a[1][1]);
  m_inverse[1][0] = f * (a[1][2] * a[2][0] - a[1][0] * a[2][2]);
  m_inverse[1][1] = f * (a[0][0] * a[2][2] - a[0][2] * a[2][0]);
  m_inverse[1][2] = f * (a[0][2] * a[1][0] - a[0][0] * a[1][2]);
  m_inverse[2][0] = f * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  m_inverse[2][1] = f * (a[0][1] * a[2][0] - a[0][0] * a[2][1]);
  m_inverse[2][2] = f * (a[0][0] * a[1][1] - a[0][1] * a[1][0]);
}

ZvsatVec ZvsatPlacement::Vector(const ZvsatVec& v) const {
  if (m_identity) return v;
  return {m_m[0][0] * v.x + m_m[0][1] * v.y + m_m[0][2] * v.z,
          m_m[1][0] * v.x + m_m[1][1] * v.y + m_m[1][2] * v.z,
          m_m[2][0] * v.x + m_m[2][1] * v.y + m_m[2][2] * v.z};
}

ZvsatVec ZvsatPlacement::Point(const ZvsatVec& p) const {
  return m_identity ? p : Vector(p) + m_t;
}

ZvsatVec ZvsatPlacement::Normal(const ZvsatVec& n) const {
  if (m_identity) return n;
  // The inverse transposed keeps normals normal to the placed tangents.
  return Unit({m_inverse[0][0] * n.x + m_inverse[1][0] * n.y + m_inverse[2][0] * n.z,
               m_inverse[0][1] * n.x + m_inverse[1][1] * n.y + m_inverse[2][1] * n.z,
               m_inverse[0][2] * n.x + m_inverse[1][2] * n.y + m_inverse[2][2] * n.z});
}

ZvsatVec ZvsatPlacement::Unplace(const ZvsatVec& p) const {
  if (m_identity) return p;
  const ZvsatVec q = p - m_t;
  return {m_inverse[0][0] * q.x + m_inverse[0][1] * q.y + m_inverse[0][2] * q.z,
          m_inverse[1][0] * q.x + m_inverse[1][1] * q.y + m_inverse[1][2] * q.z,
          m_inverse[2][0] * q.x + m_inverse[2][1] * q.y + m_inverse[2][2] * q.z};
}

// ---- B-spline blocks --------------------------------------------------------------------------

bool ZvsatSplineCurve::Make(const ZvSatBSplineCurve& block, std::string& why) {
  if (block.m_summary) {
    why = "its block is a summary without control points";
    return false;
  }
  uint64_t count = 0;
  // Counts above 2^24 are refused, which keeps the int casts and the pole storage in bounds.
  if (block.GetControlPointCount(count) != ZV_OK || count > (1u << 24)) {
    why = "its knots give no control points";
    return false;
  }
  // The degree must lie in 1 to 15 to fit Basis's table, and there must be at least degree + 1
  // poles.
  if (block.m_degree < 1 || block.m_degree > 15 || count < block.m_degree + 1u) {
    why = "its degree does not fit its control points";
    return false;
  }
  if (block.m_dimension != 2 && block.m_dimension != 3) {
    why = "its dimension is neither 2 nor 3";
    return false;
  }
  m_degree = static_cast<int>(block.m_degree);
  m_count = static_cast<int>(count);
  m_periodic = block.m_periodic;
  // Knots runs before Poles, so why holds the first failure's text.
  return Knots(block.m_knots, m_degree, m_count, m_knots, why) &&
         Poles(block.m_controlValues, count, block.m_dimension, block.m_rational, m_poles, why);
}

void ZvsatSplineCurve::Evaluate(double t, ZvsatVec& p, ZvsatVec& d) const {
  // A parameter outside First() to Last() evaluates as the nearer end.
  t = Clamp(t, First(), Last());
  const int span = Span(m_knots, m_degree, m_count, t);
  double n[16], dn[16];
  Basis(m_knots, span, m_degree, t, n, dn);
  double a[4] = {0, 0, 0, 0}, b[4] = {0, 0, 0, 0};
  for (int j = 0; j <= m_degree; ++j) {
    // The degree + 1 poles that act on a span are those from span − degree up to span.
    const double* pole = &m_poles[static_cast<size_t>(span - m_degree + j) * 4];
    for (int c = 0; c < 4; ++c) {
      a[c] += n[j] * pole[c];
      b[c] += dn[j] * pole[c];
    }
  }
  // Divides by the weight sum. The quotient rule gives the derivative (b_xyz − b_w·p) / a_w.
  p = {a[0] / a[3], a[1] / a[3], a[2] / a[3]};
  d = (1 / a[3]) * (ZvsatVec{b[0], b[1], b[2]} - b[3] * p);
}

std::vector<double> ZvsatSplineCurve::Breaks() const {
  return ::Breaks(m_knots, m_degree, m_count);
}

bool ZvsatSplineSurface::Make(const ZvSatBSplineSurface& block, std::string& why) {
  uint64_t nu = 0, nv = 0, total = 0;
  // The same 2^24 bound applies to the total pole count of the surface.
  if (block.GetControlPointCounts(nu, nv, total) != ZV_OK || total > (1u << 24)) {
    why = "its knots give no control points";
    return false;
  }
  if (block.m_degreeU < 1 || block.m_degreeU > 15 || block.m_degreeV < 1 ||
      block.m_degreeV > 15 || nu < block.m_degreeU + 1u || nv < block.m_degreeV + 1u) {
    why = "its degrees do not fit its control points";
    return false;
  }
  m_pu = static_cast<int>(block.m_degreeU);
  m_pv = static_cast<int>(block.m_degreeV);
  m_nu = static_cast<int>(nu);
  m_nv = static_cast<int>(nv);
  m_periodicU = block.m_periodicU;
  m_periodicV = block.m_periodicV;
  // Both knot vectors must pass before the poles are read, always as 3-D.
  return Knots(block.m_knotsU, m_pu, m_nu, m_u, why) &&
         Knots(block.m_knotsV, m_pv, m_nv, m_v, why) &&
         Poles(block.m_controlValues, total, 3, block.m_rational, m_poles, why);
}

void ZvsatSplineSurface::Evaluate(double u, double v, ZvsatVec& p, ZvsatVec& pu,
                                  ZvsatVec& pv) const {
  u = Clamp(u, FirstU(), LastU());
  v = Clamp(v, FirstV(), LastV());
  const int su = Span(m_u, m_pu, m_nu, u), sv = Span(m_v, m_pv, m_nv, v);
  double nu[16], dnu[16], nv[16], dnv[16];
  Basis(m_u, su, m_pu, u, nu, dnu);
  Basis(m_v, sv, m_pv, v, nv, dnv);
  double a[4] = {0, 0, 0, 0}, au[4] = {0, 0, 0, 0}, av[4] = {0, 0, 0, 0};
  for (int j = 0; j <= m_pv; ++j)
    for (int i = 0; i <= m_pu; ++i) {
      // The poles are stored u fastest, in file order, so pole (i, j) sits at j·m_nu + i.
      const size_t index = static_cast<size_t>(sv - m_pv + j) * m_nu + (su - m_pu + i);
      const double* pole = &m_poles[index * 4];
      for (int c = 0; c < 4; ++c) {
        a[c] += nu[i] * nv[j] * pole[c];
        au[c] += dnu[i] * nv[j] * pole[c];
        av[c] += nu[i] * dnv[j] * pole[c];
      }
    }
  p = {a[0] / a[3], a[1] / a[3], a[2] / a[3]};
  pu = (1 / a[3]) * (ZvsatVec{au[0], au[1], au[2]} - au[3] * p);
  pv = (1 / a[3]) * (ZvsatVec{av[0], av[1], av[2]} - av[3] * p);
}

std::vector<double> ZvsatSplineSurface::BreaksU() const { return ::Breaks(m_u, m_pu, m_nu); }
std::vector<double> ZvsatSplineSurface::BreaksV() const { return ::Breaks(m_v, m_pv, m_nv); }

// ---- Curves -----------------------------------------------------------------------------------

bool ZvsatRecordCurve::Make(const ZvSatFile& file, int index, const ZvsatPlacement& placement) {
  // The record kinds are tried in turn; the first that matches the index builds the curve.
  if (const ZvSatEntityStraight* r = ZvSatEntityStraight::Get(file, index))
    return Make(&r->m_definition, file.GetVersion(), placement);
  if (const ZvSatEntityEllipse* r = ZvSatEntityEllipse::Get(file, index))
    return Make(&r->m_definition, file.GetVersion(), placement);
  if (const ZvSatEntityIntcurve* r = ZvSatEntityIntcurve::Get(file, index))
    return Make(&r->m_definition, file.GetVersion(), placement);
  const ZvSatEntityBase* record = file.GetEntity(index);
  m_kind = record ? record->GetTypeName() : "none";
  // For a missing or unread record only m_kind and m_why are set; m_type is left as it was.
  m_why = record ? "a " + m_kind + " record is no curve the probes read"
                 : "no record at $" + std::to_string(index);
  return false;
}

bool ZvsatRecordCurve::Make(const ZvSatCurveBase* definition, unsigned version,
                            const ZvsatPlacement& placement) {
  // Resetting the type first means a refused definition evaluates to NaN through Raw's default
  // branch.
  m_type = kNone;
  m_placement = placement;
  if (!definition) {
    m_kind = "null";
    m_why = "the curve is null";
    return false;
  }
  switch (definition->GetType()) {
    case kZvSatTagCurveStraight: {
      const auto* s = static_cast<const ZvSatCurveStraight*>(definition);
      m_kind = "straight";
      m_origin = V(s->rootPoint);
      m_a = V(s->direction);
      if (!Finite(m_origin) || !(Length(m_a) > 0) || !Finite(m_a)) {
        m_why = "its direction has no length";
        return false;
      }
      m_type = kStraight;
      return true;
    }
    case kZvSatTagCurveEllipse: {
      const auto* e = static_cast<const ZvSatCurveEllipse*>(definition);
      m_kind = "ellipse";
      m_origin = V(e->centre);
      m_a = V(e->majorAxis);
      // The minor axis is the normal crossed with the major axis, scaled by the ratio. Example:
      // major (2,0,0), normal (0,0,1) and ratio 0.5 give (0,1,0).
      m_b = e->radiusRatio * Cross(Unit(V(e->normal)), m_a);
      if (!Finite(m_origin) || !Finite(m_a) || !Finite(m_b) || !(Length(m_a) > 0) ||
          !(Length(m_b) > 0)) {
        m_why = "its axes are degenerate";
        return false;
      }
      m_type = kEllipse;
      return true;
    }
    case kZvSatTagCurveIntcurve: {
      const auto* c = static_cast<const ZvSatCurveIntcurve*>(definition);
      // The direction is stored before any check, so it is set even when the curve is refused.
      m_direction = c->reversed ? -1 : 1;
      if (!c->subtype) {
        m_kind = "intcurve";
        m_why = "it has no subtype";
        return false;
      }
      m_kind = std::string("intcurve ") + c->subtype->GetTypeName();
      if (!c->subtype->CanSafelyCastToType(kZvSatTagSubtypeIntcur)) {
        m_why = "its subtype is not read";
        return false;
      }
      const auto* data = static_cast<const ZvSatSubtypeIntcur*>(c->subtype);
      // Only a 3-D full block is read; a 2-D block lies in parameter space.
      if (!data->HasFullForm(version) || !data->m_fullCurve.get()) {
        m_why = "it carries no B-spline block";
        return false;
      }
      if (data->m_fullCurve->m_dimension != 3) {
        m_why = "its block is not in model space";
        return false;
      }
      if (!m_spline.Make(*data->m_fullCurve.get(), m_why)) return false;
      // Exactcur carries fit 0; any other intcur carries its tolerance, clamped at 0.
      m_fitTolerance = c->subtype->GetType() == kZvSatTagSubtypeExactcur
                           ? 0
                           : std::max(0.0, data->m_fullTolerance);
      m_type = kSpline;
      return true;
    }
    default:
      m_kind = definition->GetTypeName();
      m_why = "a " + m_kind + " curve is not read by the probes";
      return false;
  }
}

// Lines are unbounded, ellipses run over one turn from 0, and splines use their knot domain.
double ZvsatRecordCurve::First() const {
  switch (m_type) {
    case kEllipse: return 0;
    case kSpline: return m_spline.First();
    default: return -kInfinity;
  }
}

double ZvsatRecordCurve::Last() const {
  switch (m_type) {
    case kEllipse: return 2 * kPi;
    case kSpline: return m_spline.Last();
    default: return kInfinity;
  }
}

// Works in the record's own coordinates; Evaluate applies the placement afterwards.
void ZvsatRecordCurve::Raw(double t, ZvsatVec& p, ZvsatVec& d) const {
  switch (m_type) {
    case kStraight:
      p = m_origin + t * m_a;
      d = m_a;
      return;
    case kEllipse:
      p = m_origin + std::cos(t) * m_a + std::sin(t) * m_b;
      d = std::cos(t) * m_b - std::sin(t) * m_a;
      return;
    case kSpline:
      m_spline.Evaluate(t, p, d);
      return;
    default:
      p = d = ZvsatVec{NAN, NAN, NAN};
  }
}

// The point is placed with translation; the derivative is only rotated and scaled.
void ZvsatRecordCurve::Evaluate(double t, ZvsatVec& p, ZvsatVec& d) const {
  Raw(t, p, d);
  p = m_placement.Point(p);
  d = m_placement.Vector(d);
}

ZvsatVec ZvsatRecordCurve::At(double t) const {
  ZvsatVec p, d;
  Evaluate(t, p, d);
  return p;
}

// Gauss-Newton from t towards the foot of q (unplaced); answers the distance.
double ZvsatRecordCurve::Newton(const ZvsatVec& q, double& t) const {
  // Each step moves along the tangent by (q − p)·d / |d|². It is halved up to 30 times until the
  // distance does not grow. Periodic curves wrap the parameter and others clamp it.
  const bool periodic = Periodic();
  const double a = First(), b = Last();
  ZvsatVec p, d;
  Raw(t, p, d);
  double best = Gap(p, q);
  for (int i = 0; i < 60; ++i) {
    const double dd = Dot(d, d);
    if (!(dd > 0)) break;
    double step = Dot(q - p, d) / dd;
    if (m_type == kEllipse) {
      // Newton's full second derivative converges faster round the ellipse.
      const double second = dd - Dot(q - p, p - m_origin);
      if (second > 0) step = Dot(q - p, d) / second;
    }
    double next = t;
    double distance = best;
    for (int half = 0; half < 30; ++half, step /= 2) {
      next = t + step;
      next = periodic ? Wrap(next, a, b - a) : Clamp(next, a, b);
      ZvsatVec np, nd;
      Raw(next, np, nd);
      distance = Gap(np, q);
      if (distance <= best) {
        p = np;
        d = nd;
        break;
      }
    }
    // It stops when no halved step gets closer, or when the step is within 1e-15 of t relative to
    // its size.
    if (!(distance <= best)) break;
    const bool done = std::fabs(next - t) <= 1e-15 * (1 + std::fabs(t));
    t = next;
    best = distance;
    if (done) break;
  }
  return best;
}

double ZvsatRecordCurve::Foot(const ZvsatVec& point, double& t) const {
  // The search runs in the record's frame, but seeds are ranked and distances returned in placed
  // space through At.
  const ZvsatVec q = m_placement.Unplace(point);
  std::vector<double> seeds;
  switch (m_type) {
    case kStraight:
      // The line's foot comes in closed form, by projecting onto the direction.
      t = Dot(q - m_origin, m_a) / Dot(m_a, m_a);
      return Gap(At(t), point);
    case kEllipse: {
      const ZvsatVec r = q - m_origin;
      // The angle of q in the axis frame is exact for a circle. Seeds every π/4 from there keep an
      // elongated ellipse from trapping Newton.
      const double t0 = std::atan2(Dot(r, m_b) / Dot(m_b, m_b), Dot(r, m_a) / Dot(m_a, m_a));
      for (int k = 0; k < 8; ++k) seeds.push_back(Wrap(t0 + k * kPi / 4, 0, 2 * kPi));
      break;
    }
    case kSpline:
      // A spline gets 16 seeds per knot span, with at most 4096 in all.
      seeds = Seeds(m_spline.Breaks(), 16, 4096);
      break;
    default:
      t = 0;
      return NAN;
  }
  // The nearest seeds, each refined.
  std::vector<std::pair<double, double>> ranked;
  // Only the three nearest seeds are refined, which bounds the cost on long splines.
  for (double s : seeds) ranked.emplace_back(Gap(At(s), point), s);
  std::sort(ranked.begin(), ranked.end());
  double best = kInfinity;
  t = ranked.empty() ? 0 : ranked.front().second;
  for (size_t i = 0; i < ranked.size() && i < 3; ++i) {
    double s = ranked[i].second;
    Newton(q, s);
    const double distance = Gap(At(s), point);
    // A NaN distance is accepted and then kept, so an evaluation failure shows in the result.
    if (distance < best || std::isnan(distance)) {
      best = distance;
      t = s;
    }
  }
  return best;
}

// ---- Surfaces ---------------------------------------------------------------------------------

bool ZvsatRecordSurface::Make(const ZvSatFile& file, int index, const ZvsatPlacement& placement) {
  // Surface kinds are tried in turn, as for curves.
  const unsigned version = file.GetVersion();
  if (const ZvSatEntityPlane* r = ZvSatEntityPlane::Get(file, index))
    return Make(&r->m_definition, version, placement);
  if (const ZvSatEntitySphere* r = ZvSatEntitySphere::Get(file, index))
    return Make(&r->m_definition, version, placement);
  if (const ZvSatEntityTorus* r = ZvSatEntityTorus::Get(file, index))
    return Make(&r->m_definition, version, placement);
  if (const ZvSatEntityCone* r = ZvSatEntityCone::Get(file, index))
    return Make(&r->m_definition, version, placement);
  if (const ZvSatEntitySpline* r = ZvSatEntitySpline::Get(file, index))
    return Make(&r->m_definition, version, placement);
  const ZvSatEntityBase* record = file.GetEntity(index);
  m_kind = record ? record->GetTypeName() : "none";
  m_why = record ? "a " + m_kind + " record is no surface the probes read"
                 : "no record at $" + std::to_string(index);
  return false;
}

bool ZvsatRecordSurface::Make(const ZvSatSurfaceBase* definition, unsigned,
                              const ZvsatPlacement& placement) {
  m_type = kNone;
  m_placement = placement;
  if (!definition) {
    m_kind = "null";
    m_why = "the surface is null";
    return false;
  }
  // Clearing the type on refusal makes the fields already filled count for nothing.
  auto refuse = [&](const char* why) {
    m_why = why;
    m_type = kNone;
    return false;
  };
  switch (definition->GetType()) {
    case kZvSatTagSurfacePlane: {
      const auto* s = static_cast<const ZvSatSurfacePlane*>(definition);
      m_kind = "plane";
      m_origin = V(s->rootPoint);
      m_z = Unit(V(s->normal));
      m_x = V(s->uDirection);
      // A zero u direction is replaced by one perpendicular to the normal. reverseV flips y, which
      // turns the surface's handedness.
      if (!(Length(m_x) > 1e-12)) m_x = Perpendicular(m_z, {1, 0, 0});
      m_y = Cross(m_z, m_x);
      if (s->reverseV) m_y = -1 * m_y;
      if (!Finite(m_origin) || !(Length(m_z) > 0) || !Finite(m_x) || !(Length(m_y) > 0))
        return refuse("its normal or u direction is degenerate");
      m_type = kPlane;
      return true;
    }
    case kZvSatTagSurfaceSphere: {
      const auto* s = static_cast<const ZvSatSurfaceSphere*>(definition);
      m_kind = "sphere";
      m_origin = V(s->centre);
      m_z = Unit(V(s->poleDirection));
      // The u origin is made perpendicular to the pole, so the frame is orthonormal.
      m_x = Perpendicular(m_z, V(s->uvOrigin));
      m_y = Cross(m_z, m_x);
      // The radius keeps its sign; Raw uses its magnitude, and RawNormal uses its sign to point
      // the normal.
      m_r1 = s->radius;
      if (!Finite(m_origin) || !(Length(m_z) > 0) || !(std::fabs(m_r1) > 0) || !std::isfinite(m_r1))
        return refuse("its radius or pole is degenerate");
      m_type = kSphere;
      return true;
    }
    case kZvSatTagSurfaceTorus: {
      const auto* s = static_cast<const ZvSatSurfaceTorus*>(definition);
      m_kind = "torus";
      m_origin = V(s->centre);
      m_z = Unit(V(s->normal));
      m_x = Perpendicular(m_z, V(s->uvOrigin));
      m_y = Cross(m_z, m_x);
      m_r1 = s->majorRadius;
      m_r2 = s->minorRadius;
      if (!Finite(m_origin) || !(Length(m_z) > 0) || !std::isfinite(m_r1) ||
          !(std::fabs(m_r2) > 0) || !std::isfinite(m_r2))
        return refuse("its radii or axis are degenerate");
      m_type = kTorus;
      return true;
    }
    case kZvSatTagSurfaceCone: {
      const auto* s = static_cast<const ZvSatSurfaceCone*>(definition);
      // A sine below 1e-10 names the surface a cylinder. Sine and cosine are normalised, so 0.6
      // and 0.8 stay as they are, while 3 and 4 become 0.6 and 0.8.
      m_kind = std::fabs(s->sineAngle) < 1e-10 ? "cylinder" : "cone";
      m_origin = V(s->base.centre);
      m_z = Unit(V(s->base.normal));
      const ZvsatVec major = V(s->base.majorAxis);
      m_r1 = Length(major);
      m_r2 = s->base.radiusRatio;
      m_x = Unit(major);
      m_y = Cross(m_z, m_x);
      const double h = std::hypot(s->sineAngle, s->cosineAngle);
      m_sin = h > 0 ? s->sineAngle / h : 0;
      m_cos = h > 0 ? s->cosineAngle / h : 0;
      m_reversed = s->reversed;
      if (!Finite(m_origin) || !(Length(m_z) > 0) || !(m_r1 > 0) || !std::isfinite(m_r1) ||
          !(m_r2 > 0) || !std::isfinite(m_r2) || !(h > 0) || !std::isfinite(h))
        return refuse("its base ellipse or angle is degenerate");
      m_type = kCone;
      return true;
    }
    case kZvSatTagSurfaceSpline: {
      const auto* s = static_cast<const ZvSatSurfaceSpline*>(definition);
      m_reversed = s->reversed;
      if (!s->subtype) {
        m_kind = "spline";
        return refuse("it has no subtype");
      }
      m_kind = std::string("spline ") + s->subtype->GetTypeName();
      // SurfaceBlock writes the fit tolerance as a side effect.
      const ZvSatSubtypeSplsur* block = SurfaceBlock(s->subtype, m_fitTolerance);
      if (!block || !block->m_fullSurface) return refuse("it carries no B-spline block");
      if (!m_spline.Make(*block->m_fullSurface, m_why)) return false;
      m_type = kSpline;
      return true;
    }
    default:
      m_kind = definition->GetTypeName();
      m_why = "a " + m_kind + " surface is not read by the probes";
      return false;
  }
}

double ZvsatRecordSurface::PeriodU() const {
  // Cones and planes have no u period, since u runs along the generator or across the plane.
  if (m_type == kSphere || m_type == kTorus) return 2 * kPi;
  if (m_type == kSpline && m_spline.PeriodicU()) return m_spline.LastU() - m_spline.FirstU();
  return 0;
}

double ZvsatRecordSurface::PeriodV() const {
  double v0 = 0, v1 = 0;
  // A self-intersecting torus has no v period, because its faces lie on one bounded sheet.
  if (m_type == kTorus && TorusSheet(m_r1, m_r2, v0, v1)) return 0;
  if (m_type == kTorus || m_type == kCone) return 2 * kPi;
  if (m_type == kSpline && m_spline.PeriodicV()) return m_spline.LastV() - m_spline.FirstV();
  return 0;
}

void ZvsatRecordSurface::Domain(double& u0, double& u1, double& v0, double& v1) const {
  // Planes and any unset kind stay unbounded in both directions.
  u0 = v0 = -kInfinity;
  u1 = v1 = kInfinity;
  switch (m_type) {
    case kSphere:
      // Sphere v is latitude, from the south pole to the north pole.
      u0 = -kPi, u1 = kPi, v0 = -kPi / 2, v1 = kPi / 2;
      break;
    case kTorus:
      u0 = v0 = -kPi, u1 = v1 = kPi;
      // For a self-intersecting torus the sheet's range replaces [−π, π] in v.
      TorusSheet(m_r1, m_r2, v0, v1);
      break;
    case kCone:
      v0 = -kPi, v1 = kPi;
      break;
    case kSpline:
      u0 = m_spline.FirstU(), u1 = m_spline.LastU(), v0 = m_spline.FirstV(), v1 = m_spline.LastV();
      break;
    default:
      break;
  }
}

void ZvsatRecordSurface::Raw(double u, double v, ZvsatVec& p, ZvsatVec& pu, ZvsatVec& pv) const {
  switch (m_type) {
    case kPlane:
      p = m_origin + u * m_x + v * m_y;
      pu = m_x;
      pv = m_y;
      return;
    case kSphere: {
      // u is longitude round the pole and v is latitude.
      const double r = std::fabs(m_r1);
      const ZvsatVec e = std::cos(u) * m_x + std::sin(u) * m_y;
      const ZvsatVec de = std::cos(u) * m_y - std::sin(u) * m_x;
      p = m_origin + r * (std::cos(v) * e + std::sin(v) * m_z);
      pu = (r * std::cos(v)) * de;
      pv = r * (std::cos(v) * m_z - std::sin(v) * e);
      return;
    }
    case kTorus: {
      const ZvsatVec e = std::cos(u) * m_x + std::sin(u) * m_y;
      const ZvsatVec de = std::cos(u) * m_y - std::sin(u) * m_x;
      // The radial distance from the axis; it turns negative on the inner part of a
      // self-intersecting torus.
      const double radial = m_r1 + m_r2 * std::cos(v);
      p = m_origin + radial * e + (m_r2 * std::sin(v)) * m_z;
      pu = radial * de;
      pv = (m_r2 * std::cos(v)) * m_z - (m_r2 * std::sin(v)) * e;
      return;
    }
    case kCone: {
      // u runs along the generator, v round the axis.
      const ZvsatVec ellipse = (m_r1 * std::cos(v)) * m_x + (m_r1 * m_r2 * std::sin(v)) * m_y;
      const ZvsatVec tangent = (m_r1 * m_r2 * std::cos(v)) * m_y - (m_r1 * std::sin(v)) * m_x;
      // The base ellipse is scaled by f while the point rises by u·cos. Example: r1 = 2, sin 0.6,
      // cos 0.8 and u = 5 give f = 2.5 and a height of 4; a cylinder keeps f = 1.
      const double f = 1 + u * m_sin / m_r1;
      p = m_origin + f * ellipse + (u * m_cos) * m_z;
      pu = (m_sin / m_r1) * ellipse + m_cos * m_z;
      pv = f * tangent;
      return;
    }
    case kSpline:
      m_spline.Evaluate(u, v, p, pu, pv);
      return;
    default:
      p = pu = pv = ZvsatVec{NAN, NAN, NAN};
  }
}

void ZvsatRecordSurface::Evaluate(double u, double v, ZvsatVec& p, ZvsatVec& pu,
                                  ZvsatVec& pv) const {
  Raw(u, v, p, pu, pv);
  p = m_placement.Point(p);
  pu = m_placement.Vector(pu);
  pv = m_placement.Vector(pv);
}

ZvsatVec ZvsatRecordSurface::At(double u, double v) const {
  ZvsatVec p, pu, pv;
  Evaluate(u, v, p, pu, pv);
  return p;
}

ZvsatVec ZvsatRecordSurface::RawNormal(double u, double v) const {
  ZvsatVec p, pu, pv;
  // Plane, sphere and torus use closed forms, with the sphere's sign taken from its radius. Cone
  // and spline normals come from the derivatives: the cone crosses them as (pv, pu) and the spline
  // as (pu, pv), and m_reversed flips both.
  switch (m_type) {
    case kPlane:
      return m_z;
    case kSphere: {
      const ZvsatVec e = std::cos(u) * m_x + std::sin(u) * m_y;
      return (m_r1 < 0 ? -1.0 : 1.0) * (std::cos(v) * e + std::sin(v) * m_z);
    }
    case kTorus:
      return std::cos(v) * (std::cos(u) * m_x + std::sin(u) * m_y) + std::sin(v) * m_z;
    case kCone:
    case kSpline: {
      // No normal where the parameterisation degenerates (an apex, a pole).
      Raw(u, v, p, pu, pv);
      return (m_reversed ? -1.0 : 1.0) * (m_type == kCone ? NormalOf(pv, pu) : NormalOf(pu, pv));
    }
    default:
      return {NAN, NAN, NAN};
  }
}

ZvsatVec ZvsatRecordSurface::Normal(double u, double v) const {
  // The normal goes through the inverse transpose, which keeps it perpendicular under non-uniform
  // scale.
  return m_placement.Normal(RawNormal(u, v));
}

// Gauss-Newton from (u, v) towards the foot of q (unplaced), halving steps that do not bring
// the point nearer; answers the distance.
double ZvsatRecordSurface::Newton(const ZvsatVec& q, double& u, double& v) const {
  double u0, u1, v0, v1;
  Domain(u0, u1, v0, v1);
  const double pu0 = PeriodU(), pv0 = PeriodV();
  auto keep = [&](double& a, double& b) {
    // Periodic directions wrap into their period and others clamp to the domain, which for a plane
    // is unbounded.
    a = pu0 > 0 ? Wrap(a, u0, pu0) : Clamp(a, u0, u1);
    b = pv0 > 0 ? Wrap(b, v0, pv0) : Clamp(b, v0, v1);
  };
  ZvsatVec p, su, sv;
  Raw(u, v, p, su, sv);
  double best = Gap(p, q);
  for (int i = 0; i < 60; ++i) {
    const ZvsatVec r = q - p;
    const double a11 = Dot(su, su), a12 = Dot(su, sv), a22 = Dot(sv, sv);
    const double det = a11 * a22 - a12 * a12;
    double du = 0, dv = 0;
    // When the derivatives are nearly parallel (for example at a pole), it steps along the one
    // that does not vanish, and stops when both vanish.
    if (det > 1e-30 * (a11 * a22 + 1e-300)) {
      du = (Dot(su, r) * a22 - Dot(sv, r) * a12) / det;
      dv = (a11 * Dot(sv, r) - a12 * Dot(su, r)) / det;
    } else if (a11 > 0) {
      du = Dot(su, r) / a11;
    } else if (a22 > 0) {
      dv = Dot(sv, r) / a22;
    } else {
      break;
    }
    double nu = u, nv = v, distance = best;
    bool better = false;
    for (int half = 0; half < 30; ++half, du /= 2, dv /= 2) {
      nu = u + du;
      nv = v + dv;
      keep(nu, nv);
      ZvsatVec np, nsu, nsv;
      Raw(nu, nv, np, nsu, nsv);
      distance = Gap(np, q);
      if (distance <= best) {
        p = np, su = nsu, sv = nsv;
        better = true;
        break;
      }
    }
    // It ends when even a step halved 30 times gets no closer.
    if (!better) break;
    const bool done = std::fabs(nu - u) <= 1e-15 * (1 + std::fabs(u)) &&
                      std::fabs(nv - v) <= 1e-15 * (1 + std::fabs(v));
    u = nu, v = nv, best = distance;
    if (done) break;
  }
  return best;
}

double ZvsatRecordSurface::RawFoot(const ZvsatVec& q, double& u, double& v) const {
  ZvsatVec p, pu, pv;
  switch (m_type) {
    case kPlane: {
      const ZvsatVec r = q - m_origin;
      const double a11 = Dot(m_x, m_x), a12 = Dot(m_x, m_y), a22 = Dot(m_y, m_y);
      const double det = a11 * a22 - a12 * a12;
      // Solves the 2 × 2 normal equations because m_x need not be unit. The plane distance is
      // simply |r·z|.
      u = (Dot(m_x, r) * a22 - Dot(m_y, r) * a12) / det;
      v = (a11 * Dot(m_y, r) - a12 * Dot(m_x, r)) / det;
      return std::fabs(Dot(r, m_z));
    }
    case kSphere: {
      const ZvsatVec r = q - m_origin;
      u = std::atan2(Dot(r, m_y), Dot(r, m_x));
      // The latitude comes from atan2 against the axial distance. The gap is |‖r‖ − |r1||.
      v = std::atan2(Dot(r, m_z), std::hypot(Dot(r, m_x), Dot(r, m_y)));
      return std::fabs(Length(r) - std::fabs(m_r1));
    }
    case kTorus: {
      // The foot lies in the meridian plane of q, on one of its two tube circles.
      const ZvsatVec r = q - m_origin;
      const double h = Dot(r, m_z);
      const double rho = std::hypot(Dot(r, m_x), Dot(r, m_y));
      const double phi = std::atan2(Dot(r, m_y), Dot(r, m_x));
      double best = kInfinity;
      double s0 = 0, s1 = 0;
      const bool sheet = TorusSheet(m_r1, m_r2, s0, s1);
      for (int side = 0; side < 2; ++side) {
        // Both half-planes of q's meridian are tried. On the far one the radial coordinate is
        // negated.
        const double a = side == 0 ? phi : Wrap(phi + kPi, -kPi, 2 * kPi);
        const double radial = side == 0 ? rho : -rho;
        // Dividing both arguments by r2 flips the angle when the minor radius is negative.
        double b = std::atan2(h / m_r2, (radial - m_r1) / m_r2);
        // On a self-intersecting torus the foot stays on the face's sheet.
        if (sheet) {
          // Wraps into [s0, s0 + 2π) and moves a value beyond s1 to the nearer sheet end. Example:
          // s0 = −2π/3, s1 = 2π/3 and b = 2.5 snap to s1.
          b = Wrap(b, s0, 2 * kPi);
          if (b > s1) b = b - s1 <= s0 + 2 * kPi - b ? s1 : s0;
        }
        Raw(a, b, p, pu, pv);
        const double d = Gap(p, q);
        if (d < best) best = d, u = a, v = b;
      }
      return best;
    }
    case kCone: {
      const ZvsatVec r = q - m_origin;
      // v is q's angle round the base ellipse. u projects the radial excess and the height onto
      // the generator (sin, cos), and Newton then refines both.
      const double ex = Dot(r, m_x) / m_r1, ey = Dot(r, m_y) / (m_r1 * m_r2);
      v = std::atan2(ey, ex);
      const double rho = m_r1 * std::hypot(ex, ey);
      u = (rho - m_r1) * m_sin + Dot(r, m_z) * m_cos;
      return Newton(q, u, v);
    }
    case kSpline: {
      // Six seeds per span in each direction, capped at 64 spans, give at most 65 × 65 seeds.
      const std::vector<double> su = Seeds(m_spline.BreaksU(), 6, 64);
      const std::vector<double> sv = Seeds(m_spline.BreaksV(), 6, 64);
      struct Seed {
        double gap, u, v;
        ZvsatVec at;
      };
      std::vector<Seed> seeds;
      double extent = 0;
      for (double a : su)
        for (double b : sv) {
          Raw(a, b, p, pu, pv);
          seeds.push_back({Gap(p, q), a, b, p});
          if (std::isfinite(p.x))
            extent = std::max({extent, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
        }
      // Newton from the three nearest seeds at different points: the seeds of a side that
      // shrinks to a pole are one point, from which Newton steps along one parameter line only,
      // so three of them would be as one seed.
      const double apart = 1e-12 * std::max(1.0, extent);
      std::vector<ZvsatVec> tried;
      double best = kInfinity;
      for (int k = 0; k < 3; ++k) {
        const Seed* next = nullptr;
        for (const Seed& seed : seeds) {
          // Each pass picks the nearest seed whose point lies more than apart from every point
          // already tried.
          if (next && !(seed.gap < next->gap)) continue;
          bool same = false;
          for (const ZvsatVec& t : tried) same = same || Gap(t, seed.at) <= apart;
          if (!same) next = &seed;
        }
        if (!next) break;
        tried.push_back(next->at);
        double a = next->u, b = next->v;
        const double d = Newton(q, a, b);
        if (d < best || std::isnan(d)) best = d, u = a, v = b;
      }
      return best;
    }
    default:
      u = v = 0;
      return NAN;
  }
}

double ZvsatRecordSurface::Foot(const ZvsatVec& point, double& u, double& v) const {
  // RawFoot's own distance is in unplaced units, so the distance is measured again in placed
  // space.
  RawFoot(m_placement.Unplace(point), u, v);
  return Gap(At(u, v), point);
}
