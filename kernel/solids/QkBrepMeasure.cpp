// Native face areas and volumes, and the infinite region found from the signs of the regions'
// volumes.
//
// For a face on S(u, v) with the domain D inside its UV loops, both measures are surface
// integrals of the form  I = integral over D of f(u, v) du dv,  with f = |Su x Sv| (area) or
// f = (S - c) . (Su x Sv) / 3 (volume share). Green's theorem gives I = loop integral of
// F(u, v) dv,  F(u, v) = integral from u0 to u of f(s, v) ds,  taken along the upward loops
// (counter-clockwise in (u, v) for a face of sense 1; clockwise, and so -I, for sense 2). The
// outer integral runs along each UV curve (split at its knots), the inner one across u (split at
// the surface's u knots), both by adaptive Gauss-Kronrod 7-15 quadrature.
#include "QkBrepMeasure.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <typeinfo>
#include <vector>

#include "QkBrepEditor.h"
#include "QkGeomSupport.h"
#include "QkSurfaceForm.h"
#include "qk/QkCurve.h"
#include "qk/QkPlane.h"
#include "qk/QkSurface.h"
#include "qk/Varnex_Gexa_Fenn.h"

using E = QkBrepEditor;

namespace {

// ---- adaptive Gauss-Kronrod quadrature of a pair of values ----------------------------------

constexpr double kXk[8] = {0.991455371120812639206854697526329, 0.949107912342758524526189684047851,
                           0.864864423359769072789712788640926, 0.741531185599394439863864773280788,
                           0.586087235467691130294144845693013, 0.405845151377397166906606412076961,
                           0.207784955007898467600689403773245, 0.0};
constexpr double kWk[8] = {0.022935322010529224963732008058970, 0.063092092629978553290700663189204,
                           0.104790010322250183839876322541518, 0.140653259715525918745189590510238,
                           0.169004726639267902826583426598550, 0.190350578064785409913256402421014,
                           0.204432940075298892414161999234649, 0.209482141084727828012999174891714};
constexpr double kWg[4] = {0.129484966168869693270611432679082, 0.279705391489276667901467771423780,
                           0.381830050505118944950369775488975, 0.417959183673469387755102040816327};

constexpr double kRelTol = 1e-13;
// The noise floors against the integral of the magnitudes: the rounding of the integrand's
// values across u, and along a loop what the inner integrals' own errors leave.
constexpr double kInnerFloor = 1e-12;
constexpr double kOuterFloor = 1e-10;

// Two values with their magnitudes: the size of the terms that make up each value (|r| |n| for
// r . n), so that a value that is rounding noise around zero is known as such. The magnitudes
// are added and scaled by the absolute factor, never cancelled.
struct Pair {
  double a = 0, b = 0;
  double ma = 0, mb = 0;
  Pair operator+(const Pair& o) const { return {a + o.a, b + o.b, ma + o.ma, mb + o.mb}; }
  Pair operator*(double s) const {
    return {a * s, b * s, ma * std::fabs(s), mb * std::fabs(s)};
  }
};

struct Piece15 {
  double lo, hi;
  Pair k, err;
};

// One GK15 step over [lo, hi]; false when the integrand failed.
template <class F>
bool Step(F& f, double lo, double hi, Piece15& out) {
  const double c = 0.5 * (lo + hi), h = 0.5 * (hi - lo);
  Pair k, g;
  for (int i = 0; i < 8; ++i) {
    const int n = i == 7 ? 1 : 2;
    for (int sgn = 0; sgn < n; ++sgn) {
      const double x = c + (sgn ? -1.0 : 1.0) * h * kXk[i];
      Pair v;
      if (!f(x, v)) return false;
      k = k + v * kWk[i];
      if (i % 2 == 1) g = g + v * kWg[i / 2];
    }
  }
  out.lo = lo;
  out.hi = hi;
  out.k = k * h;
  g = g * h;
  out.err = {std::fabs(out.k.a - g.a), std::fabs(out.k.b - g.b), 0.0, 0.0};
  return true;
}

// An integral of f over [a, b] in progress: its pieces, first [a, b] split at the breaks
// (inside it), then split further where the error is largest.
struct Quadrature {
  std::vector<Piece15> pieces;
  double sign = 1.0;
  Pair Total() const {
    Pair total;
    for (const Piece15& p : pieces) total = total + p.k;
    return total * sign;
  }
};

// The first pieces of the integral of f over [a, b]; false when f fails.
template <class F>
bool Begin(F& f, double a, double b, const std::vector<double>& breaks, Quadrature& q) {
  q.pieces.clear();
  q.sign = a < b ? 1.0 : -1.0;
  if (a == b) return true;
  const double lo = std::min(a, b), hi = std::max(a, b);
  std::vector<double> cuts{lo};
  for (double t : breaks)
    if (t > lo && t < hi) cuts.push_back(t);
  cuts.push_back(hi);
  std::sort(cuts.begin(), cuts.end());
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    if (!(cuts[i + 1] > cuts[i])) continue;
    Piece15 p;
    if (!Step(f, cuts[i], cuts[i + 1], p)) return false;
    q.pieces.push_back(p);
  }
  return true;
}

// The begun integral refined until its error is below kRelTol of its value, below `noise` times
// the integral of the magnitudes (an error there is rounding noise: a value that cancels to about
// zero, a face through the reference point, converges there), or below `allowed` (absolute, per
// value: what the caller's sum of such integrals may carry). 1001 when f fails or the error does
// not come down within the budget of pieces.
template <class F>
int32_t Refine(F& f, Quadrature& q, uint32_t budget, double noise, const Pair& allowed,
               Pair& result) {
  result = Pair();
  std::vector<Piece15>& pieces = q.pieces;
  if (pieces.empty()) return 1000;
  for (;;) {
    Pair total, err;
    for (const Piece15& p : pieces) {
      total = total + p.k;
      err = err + p.err;
    }
    const double floorA = std::max(noise * total.ma, allowed.a);
    const double floorB = std::max(noise * total.mb, allowed.b);
    // The piece to split: the one whose error is largest against what its value may carry.
    size_t worst = 0;
    double worstErr = -1;
    for (size_t i = 0; i < pieces.size(); ++i) {
      const double e = std::max(pieces[i].err.a / std::max(std::fabs(total.a) + floorA, 1e-300),
                                pieces[i].err.b / std::max(std::fabs(total.b) + floorB, 1e-300));
      if (e > worstErr) {
        worstErr = e;
        worst = i;
      }
    }
    const bool doneA = err.a <= std::max(kRelTol * std::fabs(total.a), floorA);
    const bool doneB = err.b <= std::max(kRelTol * std::fabs(total.b), floorB);
    if ((doneA && doneB) || pieces.size() >= budget) {
      if (!(doneA && doneB)) {
        // Out of budget: good enough only within 1e-8.
        if (err.a > std::max(1e-8 * std::fabs(total.a), 1e3 * floorA) ||
            err.b > std::max(1e-8 * std::fabs(total.b), 1e3 * floorB))
          return 1001;
      }
      result = total * q.sign;
      return 1000;
    }
    const Piece15 w = pieces[worst];
    const double mid = 0.5 * (w.lo + w.hi);
    if (!(mid > w.lo && mid < w.hi)) {
      // Cannot split further: accept what there is.
      pieces[worst].err = Pair();
      continue;
    }
    Piece15 left, right;
    if (!Step(f, w.lo, mid, left) || !Step(f, mid, w.hi, right)) return 1001;
    pieces[worst] = left;
    pieces.push_back(right);
  }
}

// The integral of f over [a, b] split first at the breaks (inside it), with the integral of the
// magnitudes, refined as above with nothing allowed beyond the noise.
template <class F>
int32_t Integrate(F& f, double a, double b, const std::vector<double>& breaks, uint32_t budget,
                  double noise, Pair& result) {
  result = Pair();
  Quadrature q;
  if (!Begin(f, a, b, breaks, q)) return 1001;
  return Refine(f, q, budget, noise, Pair(), result);
}

// The integral of f over [a, b] by the 7-point Gauss rule on each piece between the breaks (the
// Kronrod rule's Gauss nodes), with no error estimate and no refinement: a rough value, for a
// sign that the caller holds against the magnitudes.
template <class F>
bool Rough(F& f, double a, double b, const std::vector<double>& breaks, Pair& result) {
  result = Pair();
  if (a == b) return true;
  const double lo = std::min(a, b), hi = std::max(a, b);
  double from = lo;
  // The breaks come sorted (a curve's or a surface's knots).
  for (size_t i = 0; i <= breaks.size(); ++i) {
    const double to = i < breaks.size() ? breaks[i] : hi;
    if (i < breaks.size() && !(to > from && to < hi)) continue;
    const double c = 0.5 * (from + to), h = 0.5 * (to - from);
    Pair piece;
    for (int k = 1; k < 8; k += 2) {
      const int n = k == 7 ? 1 : 2;
      for (int sgn = 0; sgn < n; ++sgn) {
        Pair v;
        if (!f(c + (sgn ? -1.0 : 1.0) * h * kXk[k], v)) return false;
        piece = piece + v * kWg[k / 2];
      }
    }
    result = result + piece * h;
    from = to;
  }
  if (b < a) result = result * -1.0;
  return true;
}

// ---- a plain B-spline surface along u at a fixed v ---------------------------------------------

// The inner integrals run across u at one v: the poles' rows contracted with the basis in v once
// (each row's homogeneous point and its derivative in v, made when a span first needs the row),
// and each point then needs only the basis in u. The same spans and the same polynomial
// extension beyond the knots as the library's derivatives (the span on the lower side at a knot).
// Points come relative to the first pole (the poles taken about it, which is exact for poles
// near it): a face far from the origin is then evaluated with the rounding of its own size, not
// of its distance, where the derivatives' sums of large poles would cancel to noise that a face's
// collapsed side (a normal of no length) cannot carry.
class RowsAtV {
 public:
  static constexpr int kMaxOrder = GX_MAX_DEGREE + 1;

  explicit RowsAtV(const surface& record) : m_s(record), m_origin(FirstPole(record)) {
    m_made.assign(static_cast<size_t>(record.n) + 1, 0);
    m_rows.resize(static_cast<size_t>(record.n) + 1);
  }

  // The point that the rows' points are given about.
  const QkVector3d& Origin() const { return m_origin; }

  // Whether the record can be read this way: poles, knots and degrees in range.
  static bool Usable(const surface* r) {
    return r && r->n >= 0 && r->m >= 0 && r->p >= 0 && r->q >= 0 && r->p <= GX_MAX_DEGREE &&
           r->q <= GX_MAX_DEGREE && r->n >= r->p && r->m >= r->q && r->U && r->V && r->P;
  }

  void SetV(double v) {
    if (v == m_v && m_haveV) return;
    m_v = v;
    m_haveV = true;
    m_kv = static_cast<int32_t>(qkg::KnotSpan(m_s.V, m_s.m, m_s.q, v, true));
    Basis(m_s.V, m_kv, m_s.q, v, m_nv, m_dnv);
    std::fill(m_made.begin(), m_made.end(), 0);
  }

  // S - origin, Sv and Su at (u, v) (the order of the surface's Evaluate with one derivative each
  // way); false when a value is not finite.
  bool At(double u, QkVector3d d[3]) {
    const int p = m_s.p;
    const int32_t ku = static_cast<int32_t>(qkg::KnotSpan(m_s.U, m_s.n, p, u, true));
    double nu[kMaxOrder], dnu[kMaxOrder];
    Basis(m_s.U, ku, p, u, nu, dnu);
    double a[4] = {0, 0, 0, 0}, au[4] = {0, 0, 0, 0}, av[4] = {0, 0, 0, 0};
    for (int i = 0; i <= p; ++i) {
      const Row& r = RowAt(ku - p + i);
      for (int c = 0; c < 4; ++c) {
        a[c] += nu[i] * r.h[c];
        au[c] += dnu[i] * r.h[c];
        av[c] += nu[i] * r.dh[c];
      }
    }
    const double w = a[3];
    const QkVector3d point(a[0] / w, a[1] / w, a[2] / w);
    d[0] = point;
    d[1] = QkVector3d((av[0] - av[3] * point.x) / w, (av[1] - av[3] * point.y) / w,
                      (av[2] - av[3] * point.z) / w);
    d[2] = QkVector3d((au[0] - au[3] * point.x) / w, (au[1] - au[3] * point.y) / w,
                      (au[2] - au[3] * point.z) / w);
    return qkg::Finite(d[0]) && qkg::Finite(d[1]) && qkg::Finite(d[2]);
  }

 private:
  struct Row {
    double h[4], dh[4];  // the homogeneous point and its derivative in v
  };

  static QkVector3d FirstPole(const surface& record) {
    const cpoint& c = record.P[0][0];
    return QkVector3d(c.x, c.y, c.z != GX_NO_Z ? c.z : 0.0);
  }

  // The p + 1 basis functions of degree p that do not vanish in span k, and their derivatives,
  // from those of degree p - 1 (a term over an empty knot interval counts nothing).
  static void Basis(const double* U, int32_t k, int p, double t, double* n, double* dn) {
    if (p == 0) {
      n[0] = 1.0;
      dn[0] = 0.0;
      return;
    }
    double lower[kMaxOrder];  // lower[r]: the function of degree p - 1 that starts at k - p + 1 + r
    qkg::BasisFunctions(U, k, p - 1, t, lower);
    for (int a = 0; a <= p; ++a) {
      const int32_t i = k - p + a;  // the function N_i of degree p
      double value = 0.0, slope = 0.0;
      if (a >= 1) {  // N_i of degree p - 1, over [U[i], U[i + p]]
        const double width = U[i + p] - U[i];
        if (width != 0.0) {
          value += (t - U[i]) / width * lower[a - 1];
          slope += p * lower[a - 1] / width;
        }
      }
      if (a <= p - 1) {  // N_(i + 1) of degree p - 1, over [U[i + 1], U[i + p + 1]]
        const double width = U[i + p + 1] - U[i + 1];
        if (width != 0.0) {
          value += (U[i + p + 1] - t) / width * lower[a];
          slope -= p * lower[a] / width;
        }
      }
      n[a] = value;
      dn[a] = slope;
    }
  }

  const Row& RowAt(int32_t i) {
    Row& row = m_rows[static_cast<size_t>(i)];
    if (m_made[static_cast<size_t>(i)]) return row;
    m_made[static_cast<size_t>(i)] = 1;
    const int q = m_s.q;
    for (int c = 0; c < 4; ++c) row.h[c] = row.dh[c] = 0.0;
    const cpoint* poles = m_s.P[i] + (m_kv - q);
    for (int j = 0; j <= q; ++j) {
      const cpoint& c = poles[j];
      const double w = c.w != GX_NO_WEIGHT ? c.w : 1.0;
      const double z = c.z != GX_NO_Z ? c.z : 0.0;
      const double h[4] = {w * (c.x - m_origin.x), w * (c.y - m_origin.y), w * (z - m_origin.z), w};
      for (int e = 0; e < 4; ++e) {
        row.h[e] += m_nv[j] * h[e];
        row.dh[e] += m_dnv[j] * h[e];
      }
    }
    return row;
  }

  const surface& m_s;
  const QkVector3d m_origin;
  std::vector<Row> m_rows;
  std::vector<char> m_made;
  double m_v = 0;
  bool m_haveV = false;
  int32_t m_kv = 0;
  double m_nv[kMaxOrder], m_dnv[kMaxOrder];
};

// ---- the loops of a face as pieces in (u, v) -------------------------------------------------

struct UVPoint {
  double u, v, du, dv;  // the point and its derivative along the piece's parameter
};

// A piece of a loop in (u, v): a UV curve (reversed when its use runs against its edge), a plane
// face's edge curve projected onto the plane, or a straight gap along a collapsed side.
struct LoopPiece {
  enum Kind { kCurve, kProjected, kGap } kind = kCurve;
  const QkCurve* curve = nullptr;
  double a = 0, b = 0;  // the parameter range, run from a to b
  std::vector<double> breaks;
  QkVector2d p{0.0, 0.0}, q{0.0, 0.0};  // a gap's ends
};

class FaceIntegrator {
 public:
  // With `solidAngle` the second integrand is (x - reference) . n / |x - reference|^3, the solid
  // angle under which the face is seen from the reference, instead of the volume share.
  FaceIntegrator(const QkFace& face, const QkVector3d& reference, bool solidAngle = false)
      : m_face(face), m_reference(reference), m_solidAngle(solidAngle) {}

  // Rough values instead: each loop piece and each inner integral by the 7-point Gauss rule
  // per knot span, nothing refined; with the integral of the volume share's magnitude, against
  // which the caller judges whether the rough volume's sign can be trusted.
  void SetRough() { m_rough = true; }
  double VolumeMagnitude() const { return m_volumeMagnitude; }

  // The area and the volume share.
  int32_t Run(double& area, double& volume) {
    m_surface = m_face.GetSurface();
    if (!m_surface) return QKG_FAIL(1001, "a face without a surface");
    int32_t rc = Setup();
    if (rc != 1000) return rc;
    if (!m_solidAngle) {
      if (const qkform::Form* form = qkform::FormOf(*m_surface)) {
        m_form = *form;
        m_haveForm = true;
      }
    }
    if (!m_haveForm && typeid(*m_surface) == typeid(QkBSplineSurface)) {
      const surface* record = static_cast<const QkBSplineSurface*>(m_surface)->GetGwNurbPointer();
      if (RowsAtV::Usable(record)) {
        m_rows.reset(new RowsAtV(*record));
        m_rowsToReference = m_rows->Origin() - m_reference;
      }
    }
    QkTA<double> knots;
    if (m_surface->GetKnots(QK_U_PARAM, knots, nullptr) == 1000)
      for (uint32_t i = 0; i < knots.GetSize(); ++i) m_uKnots.push_back(knots[i]);
    // Each piece's loop integral begun; what every piece may then carry is kRelTol of the
    // whole face's magnitude, so that a piece whose share is small against the face (one that
    // runs almost along an iso line of v) is not refined to a precision the face never needs.
    auto outerOf = [&](const LoopPiece& piece) {
      return [&piece, this](double t, Pair& value) -> bool {
        UVPoint p;
        if (!At(piece, t, p)) return false;
        // Along an iso line of v the fitted UV curve's v' is rounding noise: nothing to add
        // (and noise the quadrature could never settle).
        if (std::fabs(p.dv) <= 1e-10 * std::fabs(p.du)) {
          value = Pair();
          return true;
        }
        Pair inner;
        if (Inner(p.u, p.v, inner) != 1000) return false;
        value = inner * p.dv;
        return true;
      };
    };
    std::vector<const LoopPiece*> measured;
    std::vector<Quadrature> begun;
    Pair magnitude, rough;
    for (const LoopPiece& piece : m_pieces) {
      // A piece along an iso line of v whose v' is noise all along adds nothing. Decided for
      // the whole piece, since noise that grows along it would cross the test below part way and
      // leave the quadrature a step it could never settle.
      bool along = true;
      for (int k = 0; k <= 16 && along; ++k) {
        UVPoint p;
        along = At(piece, piece.a + (piece.b - piece.a) * k / 16.0, p) &&
                std::fabs(p.dv) <= 1e-9 * std::fabs(p.du);
      }
      if (along) continue;
      auto outer = outerOf(piece);
      if (m_rough) {
        Pair part;
        if (!Rough(outer, piece.a, piece.b, piece.breaks, part))
          return QKG_FAIL(1001, "the loop integral did not converge");
        rough = rough + part;
        continue;
      }
      Quadrature q;
      if (!Begin(outer, piece.a, piece.b, piece.breaks, q))
        return QKG_FAIL(1001, "the loop integral did not converge");
      const Pair t = q.Total();
      magnitude.ma += t.ma;
      magnitude.mb += t.mb;
      measured.push_back(&piece);
      begun.push_back(std::move(q));
    }
    const double sense = m_face.GetSense() == QK_OR_OPPOSITE ? -1.0 : 1.0;
    if (m_rough) {
      area = sense * rough.a;
      volume = rough.b;
      m_volumeMagnitude = rough.mb;
      return 1000;
    }
    const Pair allowed{kRelTol * magnitude.ma, kRelTol * magnitude.mb, 0.0, 0.0};
    Pair total;
    for (size_t i = 0; i < measured.size(); ++i) {
      auto outer = outerOf(*measured[i]);
      Pair part;
      rc = Refine(outer, begun[i], 4000, kOuterFloor, allowed, part);
      if (rc != 1000) return QKG_FAIL(rc, "the loop integral did not converge");
      total = total + part;
    }
    area = sense * total.a;
    volume = total.b;
    return 1000;
  }

 private:
  // The pieces of every upward loop, with the gaps closed along collapsed sides.
  int32_t Setup() {
    QkTA<QkLoopuse*> loopuses;
    if (m_face.GetUpwardLoopuses(loopuses) != 1000)
      return QKG_FAIL(1002, "no memory for the face's loop uses");
    const QkPlane* plane = m_surface->IsKindOf(15011) ? static_cast<const QkPlane*>(m_surface)
                                                      : nullptr;
    if (plane) {
      // The affine map of the plane from space to (u, v).
      QkVector2d o, ex, ey, ez;
      if (plane->ProjectPointToUVDomain(QkVector3d(0, 0, 0), o) != 1000 ||
          plane->ProjectPointToUVDomain(QkVector3d(1, 0, 0), ex) != 1000 ||
          plane->ProjectPointToUVDomain(QkVector3d(0, 1, 0), ey) != 1000 ||
          plane->ProjectPointToUVDomain(QkVector3d(0, 0, 1), ez) != 1000)
        return QKG_FAIL(1001, "the plane does not map points to (u, v)");
      m_planeOrigin = o;
      m_planeJ[0] = ex - o;
      m_planeJ[1] = ey - o;
      m_planeJ[2] = ez - o;
    }
    QkExtent2d box;
    std::vector<std::vector<const QkVertex*>> joints;  // the vertex each use of a loop ends at
    for (uint32_t l = 0; l < loopuses.GetSize(); ++l) {
      if (loopuses[l]->IsVertexLoopuse()) continue;
      std::vector<LoopPiece> loop;
      std::vector<const QkVertex*> vertices;
      for (QkEdgeuse* e : E::Chain(loopuses[l])) {
        QkEdge* edge = e->GetEdge();
        if (!edge) continue;
        vertices.push_back(E::EndOf(e));
        LoopPiece piece;
        const bool reversed = e->GetOrientation() == QK_OR_OPPOSITE;
        if (const QkBSplineCurve* uv = e->GetUVTrimCurve()) {
          piece.kind = LoopPiece::kCurve;
          piece.curve = uv;
          const QkExtent1d i = uv->GetNaturalInterval();
          piece.a = reversed ? i.GetMax() : i.GetMin();
          piece.b = reversed ? i.GetMin() : i.GetMax();
        } else if (plane && edge->GetCurve()) {
          piece.kind = LoopPiece::kProjected;
          piece.curve = edge->GetCurve();
          const QkExtent1d i = edge->GetInterval();
          piece.a = reversed ? i.GetMax() : i.GetMin();
          piece.b = reversed ? i.GetMin() : i.GetMax();
        } else {
          return QKG_FAIL(1001, "an edge use without a UV curve on a surface other than a plane");
        }
        QkTA<double> knots;
        if (piece.curve->GetKnots(knots, nullptr) == 1000)
          for (uint32_t k = 0; k < knots.GetSize(); ++k) piece.breaks.push_back(knots[k]);
        loop.push_back(piece);
      }
      if (loop.empty()) continue;
      // Ends in (u, v), and the box of the loop.
      std::vector<QkVector2d> starts, ends;
      for (const LoopPiece& piece : loop) {
        UVPoint s, t, m;
        if (!At(piece, piece.a, s) || !At(piece, piece.b, t) ||
            !At(piece, 0.5 * (piece.a + piece.b), m))
          return QKG_FAIL(1001, "a loop curve does not evaluate");
        starts.push_back(QkVector2d(s.u, s.v));
        ends.push_back(QkVector2d(t.u, t.v));
        box.AddPoint2d(starts.back());
        box.AddPoint2d(ends.back());
        box.AddPoint2d(QkVector2d(m.u, m.v));
      }
      m_loops.push_back(loop);
      joints.push_back(vertices);
      m_starts.push_back(starts);
      m_ends.push_back(ends);
    }
    if (m_loops.empty()) return 1000;
    const QkVector2d size = box.GetSize();
    const double uvScale = std::max(size.x, size.y);
    m_u0 = 0.5 * (box.GetMin().x + box.GetMax().x);
    // The face's size in space, for the collapse test of gaps.
    double spaceSize = 0;
    {
      QkVector3d lo, hi;
      if (m_surface->EvaluatePoint(box.GetMin(), lo) == 1000 &&
          m_surface->EvaluatePoint(box.GetMax(), hi) == 1000)
        spaceSize = (hi - lo).Length();
      QkVector3d mid;
      if (m_surface->EvaluatePoint(QkVector2d(m_u0, box.GetMin().y), mid) == 1000)
        spaceSize = std::max(spaceSize, (mid - lo).Length());
    }
    const double gapTol = 1e-9 * std::max(uvScale, 1e-300);
    const double collapseTol = 1e-7 * std::max(spaceSize, 1e-300);
    // A closed surface: a loop may step across its seam from one side of the domain to the
    // other (a vertex on the seam). The parts of the face on either side are closed along the
    // seam lines. Across v those are lines of constant v, which add nothing to the integral of
    // F dv: the step adds nothing. Across u the step from q to p is taken along the seam lines
    // through a common v: from q along its side to vRef, and from vRef along the other side to
    // p; the crossings at vRef cancel in pairs when the loop does not wind around u.
    // (Asked only when there is a gap, and never of an unbounded domain such as a plane's.)
    QkExtent2d domain;
    int closed[2] = {-1, -1};
    auto isClosed = [&](int d) {
      if (closed[d] < 0) {
        domain = m_surface->GetNaturalUVDomain();
        const QkVector2d size = domain.GetSize();
        const bool bounded = !plane && qkg::Finite(domain.GetMin()) &&
                             qkg::Finite(domain.GetMax()) && size.x > 0 && size.y > 0 &&
                             size.x < 1e19 && size.y < 1e19;
        closed[d] = bounded && m_surface->IsClosed(domain, d == 0 ? QK_U_PARAM : QK_V_PARAM,
                                                   nullptr) != 0;
      }
      return closed[d] > 0;
    };
    auto across = [&](int d, const QkVector2d& q, const QkVector2d& p) {
      if (!isClosed(d)) return false;
      const double lo = d == 0 ? domain.GetMin().x : domain.GetMin().y;
      const double hi = d == 0 ? domain.GetMax().x : domain.GetMax().y;
      const double tol = 1e-9 * std::max(hi - lo, 1e-300);
      const double qd = d == 0 ? q.x : q.y, pd = d == 0 ? p.x : p.y;
      const double qo = d == 0 ? q.y : q.x, po = d == 0 ? p.y : p.x;
      return std::fabs(qo - po) <= gapTol &&
             ((std::fabs(qd - hi) <= tol && std::fabs(pd - lo) <= tol) ||
              (std::fabs(qd - lo) <= tol && std::fabs(pd - hi) <= tol));
    };
    auto tolerant = [&](const QkVector2d& q, const QkVector2d& p, const QkVertex* vertex) {
      const bool closedIn[2] = {isClosed(0), isClosed(1)};
      return E::TolerantJoint(*m_surface, vertex, q, p, closedIn, domain);
    };
    auto push = [&](const QkVector2d& from, const QkVector2d& to) {
      LoopPiece gap;
      gap.kind = LoopPiece::kGap;
      gap.p = from;
      gap.q = to;
      gap.a = 0.0;
      gap.b = 1.0;
      m_pieces.push_back(gap);
    };
    bool haveRef = false;
    double vRef = 0;
    for (size_t l = 0; l < m_loops.size(); ++l) {
      const size_t n = m_loops[l].size();
      int uSteps = 0;  // +1 for each step from the low u side to the high one
      for (size_t i = 0; i < n; ++i) {
        m_pieces.push_back(m_loops[l][i]);
        const QkVector2d q = m_ends[l][i], p = m_starts[l][(i + 1) % n];
        if ((p - q).Length() <= gapTol) continue;
        QkVector3d a, b, c;
        if (m_surface->EvaluatePoint(q, a) != 1000 || m_surface->EvaluatePoint(p, b) != 1000 ||
            m_surface->EvaluatePoint((p + q) * 0.5, c) != 1000)
          return QKG_FAIL(1001, "a gap in (u, v) does not evaluate");
        const bool same = (a - b).Length() <= collapseTol;
        // A gap along a side that collapses to a point (a pole) is taken straight.
        if (same && (a - c).Length() <= collapseTol) {
          push(q, p);
          continue;
        }
        if (same && across(1, q, p)) continue;
        // Tolerant edges that end apart at their vertex: the gap closed straight as well.
        if (!same && tolerant(q, p, joints[l][i])) {
          push(q, p);
          continue;
        }
        if (same && across(0, q, p)) {
          if (!haveRef) {
            haveRef = true;
            vRef = q.y;
          }
          uSteps += p.x > q.x ? 1 : -1;
          push(q, QkVector2d(q.x, vRef));
          push(QkVector2d(p.x, vRef), p);
          continue;
        }
        return QKG_FAIL(1001, "a gap in (u, v) between consecutive uses, not along a collapsed "
                              "side");
      }
      if (uSteps != 0)
        return QKG_FAIL(1001, "a loop that winds around the closed u direction by steps across "
                              "its seam");
    }
    return 1000;
  }

  // The limit from inside the piece's range (from above in its lower half).
  static int Side(const LoopPiece& piece, double t) {
    return t < 0.5 * (piece.a + piece.b) ? 2 : 1;
  }

  bool At(const LoopPiece& piece, double t, UVPoint& out) const {
    switch (piece.kind) {
      case LoopPiece::kGap:
        out = {piece.p.x + t * (piece.q.x - piece.p.x), piece.p.y + t * (piece.q.y - piece.p.y),
               piece.q.x - piece.p.x, piece.q.y - piece.p.y};
        return true;
      case LoopPiece::kCurve: {
        QkVector3d v[2];
        if (piece.curve->Evaluate(t, 1, Side(piece, t), v) != 1000) return false;
        out = {v[0].x, v[0].y, v[1].x, v[1].y};
        return qkg::Finite(v[0]) && qkg::Finite(v[1]);
      }
      case LoopPiece::kProjected: {
        QkVector3d v[2];
        if (piece.curve->Evaluate(t, 1, Side(piece, t), v) != 1000) return false;
        const QkVector2d uv = m_planeOrigin + m_planeJ[0] * v[0].x + m_planeJ[1] * v[0].y +
                              m_planeJ[2] * v[0].z;
        const QkVector2d d = m_planeJ[0] * v[1].x + m_planeJ[1] * v[1].y + m_planeJ[2] * v[1].z;
        out = {uv.x, uv.y, d.x, d.y};
        return qkg::Finite(v[0]) && qkg::Finite(v[1]);
      }
    }
    return false;
  }

  // F(u, v): the integrals of both integrands across u from u0 to u.
  int32_t Inner(double u, double v, Pair& out) const {
    if (m_haveForm && ClosedInner(u, v, out)) return 1000;
    if (m_rows) m_rows->SetV(v);
    auto f = [&](double s, Pair& value) -> bool {
      QkVector3d d[3];
      if (m_rows ? !m_rows->At(s, d)
                 : m_surface->Evaluate(QkVector2d(s, v), 1, 1, 1, 1, 1, d) != 1000)
        return false;
      const QkVector3d n = d[2] * d[1];  // du x dv
      value.a = n.Length();
      value.ma = value.a;
      // The rows give the point about their own origin, near the face.
      const QkVector3d r = m_rows ? d[0] + m_rowsToReference : d[0] - m_reference;
      const double l = r.Length();
      if (m_solidAngle) {
        value.b = l > 0 ? r.Dot(n) / (l * l * l) : 0.0;
        value.mb = l > 0 ? value.a / (l * l) : 0.0;
      } else {
        value.b = r.Dot(n) / 3.0;
        value.mb = l * value.a / 3.0;
      }
      return qkg::Finite(d[0]) && std::isfinite(value.a) && std::isfinite(value.b);
    };
    if (m_rough) {
      if (!Rough(f, m_u0, u, m_uKnots, out)) return 1001;
      return 1000;
    }
    const int32_t rc = Integrate(f, m_u0, u, m_uKnots, 400, kInnerFloor, out);
    if (rc != 1000) return rc;
    // F carries the rounding of its end u: along a loop piece at u about u0 its values are noise
    // of that size, which the outer integral must know as such.
    Pair end;
    if (!f(u, end)) return 1001;
    const double spread = std::fabs(u) + std::fabs(m_u0);
    out.ma += spread * end.ma;
    out.mb += spread * end.mb;
    return 1000;
  }

  // F(u, v) on a plane or a surface of revolution, in closed form: the same integrals and
  // magnitudes, with the same share of the end's rounding.
  bool ClosedInner(double u, double v, Pair& out) const {
    qkform::Densities integral, at;
    if (!qkform::InnerIntegrals(m_form, m_u0, u, v, m_reference, integral, at)) return false;
    out = {integral.area, integral.volume, integral.areaSize, integral.volumeSize};
    const double spread = std::fabs(u) + std::fabs(m_u0);
    out.ma += spread * at.areaSize;
    out.mb += spread * at.volumeSize;
    return true;
  }

  const QkFace& m_face;
  const QkVector3d m_reference;
  const bool m_solidAngle;
  bool m_rough = false;
  double m_volumeMagnitude = 0;
  const QkSurface* m_surface = nullptr;
  std::vector<std::vector<LoopPiece>> m_loops;
  std::vector<std::vector<QkVector2d>> m_starts, m_ends;
  std::vector<LoopPiece> m_pieces;
  std::vector<double> m_uKnots;
  double m_u0 = 0;
  qkform::Form m_form;  // the surface's form when it is a plane or a surface of revolution
  bool m_haveForm = false;
  std::unique_ptr<RowsAtV> m_rows;  // a plain B-spline surface's rows at the inner integral's v
  QkVector3d m_rowsToReference{0.0, 0.0, 0.0};  // the rows' origin about the reference
  QkVector2d m_planeOrigin;
  QkVector2d m_planeJ[3];
};


// A point near the middle of the shell's vertices (the reference of its volume integrals).
QkVector3d CentreOf(const QkShell& shell) {
  QkExtent3d box;
  for (QkFaceuse* fu : E::Children<QkFaceuse>(&shell))
    for (QkVertex* v : E::VerticesOf(fu->GetFace())) box.AddPoint3d(v->GetPoint());
  if (!(box.GetMin().x <= box.GetMax().x)) return QkVector3d(0, 0, 0);
  return (box.GetMin() + box.GetMax()) * 0.5;
}

}  // namespace

namespace qkmeasure {

int32_t FaceArea(const QkFace& face, double& area) {
  double volume = 0;
  return FaceIntegrator(face, QkVector3d(0, 0, 0)).Run(area, volume);
}

int32_t FaceVolume(const QkFace& face, const QkVector3d& reference, double& volume) {
  double area = 0;
  return FaceIntegrator(face, reference).Run(area, volume);
}

bool IsClosedShell(const QkShell& shell) {
  if (!shell.IsFaceuseShell()) return false;
  std::vector<const QkFace*> faces;
  std::vector<const QkEdge*> uses;
  for (QkFaceuse* fu : E::Children<QkFaceuse>(&shell)) {
    faces.push_back(fu->GetFace());
    for (QkTopology* l = fu->GetList(); l; l = l->GetNext()) {
      for (QkEdgeuse* e : E::Chain(static_cast<QkLoopuse*>(l)))
        if (e->GetEdge()) uses.push_back(e->GetEdge());
      if (l->GetNext() == fu->GetList()) break;
    }
  }
  std::sort(faces.begin(), faces.end());
  if (std::adjacent_find(faces.begin(), faces.end()) != faces.end()) return false;
  if (uses.empty()) return false;
  std::sort(uses.begin(), uses.end());
  for (size_t a = 0; a < uses.size();) {
    size_t b = a;
    while (b < uses.size() && uses[b] == uses[a]) ++b;
    if (b - a != 2) return false;
    a = b;
  }
  return true;
}

}  // namespace qkmeasure

namespace {

// The volume shares already measured, by face and reference point, with the areas the same
// integrals gave. A closed shell and its mate shell on the other side hold the same faces about
// the same centre: with this memo each face is integrated once for both, and both sums add the
// very same shares as before. A rough memo holds rough shares with their magnitudes.
class FaceVolumeMemo {
 public:
  explicit FaceVolumeMemo(bool rough = false) : m_rough(rough) {}
  int32_t Get(const QkFace& face, const QkVector3d& reference, double& volume,
              double* magnitude = nullptr) {
    for (const Entry& e : m_entries)
      if (e.face == &face && e.reference.x == reference.x && e.reference.y == reference.y &&
          e.reference.z == reference.z) {
        volume = e.volume;
        if (magnitude) *magnitude = e.magnitude;
        return 1000;
      }
    double area = 0;
    FaceIntegrator integrator(face, reference);
    if (m_rough) integrator.SetRough();
    const int32_t rc = integrator.Run(area, volume);
    const double size = m_rough ? integrator.VolumeMagnitude() : 0.0;
    if (magnitude) *magnitude = size;
    if (rc == 1000) m_entries.push_back({&face, reference, volume, area, size});
    return rc;
  }
  // The face's area when one of its shares was measured, else null.
  const double* AreaOf(const QkFace& face) const {
    for (const Entry& e : m_entries)
      if (e.face == &face) return &e.area;
    return nullptr;
  }

 private:
  struct Entry {
    const QkFace* face;
    QkVector3d reference;
    double volume, area, magnitude;
  };
  const bool m_rough;
  std::vector<Entry> m_entries;
};

// About `reference` when given, else about the shell's own centre; with a rough memo the sum of
// the shares' magnitudes is added to `magnitude`.
int32_t ShellVolumeWith(const QkShell& shell, FaceVolumeMemo* memo, double& volume,
                        const QkVector3d* reference = nullptr, double* magnitude = nullptr) {
  volume = 0;
  if (!shell.IsFaceuseShell()) return 1000;
  const QkVector3d centre = reference ? *reference : CentreOf(shell);
  double sum = 0;
  for (QkFaceuse* fu : E::Children<QkFaceuse>(&shell)) {
    double v = 0, m = 0;
    const int32_t rc = memo ? memo->Get(*fu->GetFace(), centre, v, &m)
                            : qkmeasure::FaceVolume(*fu->GetFace(), centre, v);
    if (rc != 1000) return rc;
    sum += fu->GetOrientation() == QK_OR_OPPOSITE ? v : -v;
    if (magnitude) *magnitude += m;
  }
  volume = sum;
  return 1000;
}

int32_t RegionVolumeWith(const QkRegion& region, FaceVolumeMemo* memo, double& volume,
                         uint32_t& closedShells, const QkVector3d* reference = nullptr,
                         double* magnitude = nullptr) {
  volume = 0;
  closedShells = 0;
  if (magnitude) *magnitude = 0;
  for (QkShell* shell : E::Children<QkShell>(&region)) {
    if (!qkmeasure::IsClosedShell(*shell)) continue;
    double v = 0;
    const int32_t rc = ShellVolumeWith(*shell, memo, v, reference, magnitude);
    if (rc != 1000) return rc;
    volume += v;
    ++closedShells;
  }
  return 1000;
}

}  // namespace

namespace qkmeasure {

int32_t ShellVolume(const QkShell& shell, double& volume) {
  return ShellVolumeWith(shell, nullptr, volume);
}

int32_t ShellWinding(const QkShell& shell, const QkVector3d& point, double& winding) {
  winding = 0;
  if (!shell.IsFaceuseShell()) return 1000;
  double sum = 0;
  for (QkFaceuse* fu : E::Children<QkFaceuse>(&shell)) {
    double area = 0, angle = 0;
    const int32_t rc = FaceIntegrator(*fu->GetFace(), point, true).Run(area, angle);
    if (rc != 1000) return rc;
    sum += fu->GetOrientation() == QK_OR_OPPOSITE ? angle : -angle;
  }
  winding = sum / (4.0 * 3.14159265358979323846);
  return 1000;
}

int32_t RegionVolume(const QkRegion& region, double& volume, uint32_t& closedShells) {
  return RegionVolumeWith(region, nullptr, volume, closedShells);
}

int32_t BrepVolume(const QkBrep& brep, double& volume) {
  volume = 0;
  for (QkRegion* region : E::Children<QkRegion>(&brep)) {
    if (region->IsInfinite() || region->IsVoid()) continue;
    double v = 0;
    uint32_t closed = 0;
    const int32_t rc = RegionVolume(*region, v, closed);
    if (rc != 1000) return rc;
    volume += v;
  }
  return 1000;
}

int32_t BrepMeasures(const QkBrep& brep, const QkVector3d* reference, double& area,
                     double* volume) {
  area = 0;
  if (volume) *volume = 0;
  QkTA<QkFace*> faces;
  if (brep.GetFaces(faces) != 1000) return QKG_FAIL(1002, "no memory for the list of faces");
  // The solid regions' volumes first: each face of their closed shells integrated once, about
  // the reference (or its shell's centre), which gives its area too.
  FaceVolumeMemo memo;
  if (volume) {
    for (QkRegion* region : E::Children<QkRegion>(&brep)) {
      if (region->IsInfinite() || region->IsVoid()) continue;
      double v = 0;
      uint32_t closed = 0;
      const int32_t rc = RegionVolumeWith(*region, &memo, v, closed, reference);
      if (rc != 1000) return rc;
      *volume += v;
    }
  }
  for (uint32_t i = 0; i < faces.GetSize(); ++i) {
    double a = 0;
    if (const double* known = memo.AreaOf(*faces[i])) {
      a = *known;
    } else {
      const int32_t rc = FaceArea(*faces[i], a);
      if (rc != 1000) return rc;
    }
    area += a;
  }
  return 1000;
}

int32_t BrepArea(const QkBrep& brep, double& area) {
  area = 0;
  QkTA<QkFace*> faces;
  if (brep.GetFaces(faces) != 1000) return QKG_FAIL(1002, "no memory for the list of faces");
  for (uint32_t i = 0; i < faces.GetSize(); ++i) {
    double a = 0;
    const int32_t rc = FaceArea(*faces[i], a);
    if (rc != 1000) return rc;
    area += a;
  }
  return 1000;
}

}  // namespace qkmeasure

// ---- The infinite region ------------------------------------------------------------------------

int32_t QkBrep::FindAndSetInfiniteRegion(QkShell* shell) {
  if (MakeBasics() != 1000) return QKG_FAIL(1002, "no memory for the B-rep's holders");
  // Makes the region the outside: the former outside's wire and vertex shells move to it.
  auto makeOutside = [&](QkRegion* outside) {
    QkRegion* former = m_infiniteRegion;
    if (outside == former) return;
    for (QkShell* s : E::Children<QkShell>(former))
      if (!s->IsFaceuseShell()) {
        former->Remove(s);
        outside->PostInsert(s);
      }
    E::KindOf(former) = QkRegion::kSolid;
    E::KindOf(outside) = QkRegion::kInfinite;
    m_infiniteRegion = outside;
    Remove(outside);
    PreInsert(outside);
  };
  if (shell) {
    // The shell is known to face the outside: its region becomes the infinite one, unless the
    // shell is closed and bounds its region (a positive volume seen from it).
    QkRegion* region = shell->GetRegion();
    if (!region || region->GetBrep() != this || !shell->IsFaceuseShell())
      return QKG_FAIL(1001, "not a shell of faces of this B-rep");
    if (qkmeasure::IsClosedShell(*shell)) {
      double v = 0.0;
      const int32_t rc = qkmeasure::ShellVolume(*shell, v);
      if (rc != 1000) return QKG_FAIL(rc, "the shell's volume cannot be measured");
      if (v > 0.0) return QKG_FAIL(1001, "the shell bounds its region, which is not the outside");
    }
    makeOutside(region);
    return 1000;
  }
  std::vector<QkRegion*> regions = E::Children<QkRegion>(this);
  std::vector<double> volume(regions.size(), 0.0);
  std::vector<uint32_t> closed(regions.size(), 0);
  bool any = false;
  double scale = 0;
  // Every region's volume through the memo, with the magnitudes of its shares when asked; false
  // when one cannot be measured.
  std::vector<double> magnitude(regions.size(), 0.0);
  auto measure = [&](FaceVolumeMemo& memo, bool withMagnitudes, int32_t& rc) {
    any = false;
    scale = 0;
    for (size_t i = 0; i < regions.size(); ++i) {
      rc = RegionVolumeWith(*regions[i], &memo, volume[i], closed[i], nullptr,
                            withMagnitudes ? &magnitude[i] : nullptr);
      if (rc != 1000) return false;
      any = any || closed[i] > 0;
      scale = std::max(scale, std::fabs(volume[i]));
    }
    return true;
  };
  // Only the volumes' signs are read. Rough volumes serve where each is clear of zero by far
  // more than a rough value's error can be: a thousandth of the magnitude of its shares, and a
  // millionth of the largest volume; otherwise every volume is measured in full.
  int32_t rc = 1000;
  FaceVolumeMemo rough(true);
  bool clear = measure(rough, true, rc);
  for (size_t i = 0; i < regions.size() && clear; ++i)
    clear = !closed[i] || (std::isfinite(volume[i]) && std::isfinite(magnitude[i]) &&
                           std::fabs(volume[i]) > 1e-3 * magnitude[i] &&
                           std::fabs(volume[i]) > 1e-6 * scale);
  if (!clear) {
    FaceVolumeMemo memo;
    if (!measure(memo, false, rc)) return QKG_FAIL(rc, "the regions' volumes cannot be measured");
  }
  if (!any) return 1000;  // open shells only: nothing to decide
  const double zero = 1e-12 * scale;
  // Whether an assignment reads well: the outside not bounded, every other region bounded.
  auto reads = [&](size_t infinite, double sign) {
    for (size_t i = 0; i < regions.size(); ++i) {
      if (!closed[i]) continue;
      const double v = sign * volume[i];
      if (i == infinite ? v > zero : v <= zero) return false;
    }
    return true;
  };
  size_t current = 0;
  for (size_t i = 0; i < regions.size(); ++i)
    if (regions[i] == m_infiniteRegion) current = i;
  if (reads(current, 1.0)) return 1000;
  if (reads(current, -1.0)) {
    // Given inside out: each closed shell takes its mate shell's uses and the other way round.
    std::vector<std::pair<QkShell*, QkShell*>> pairs;
    for (size_t i = 0; i < regions.size(); ++i)
      for (QkShell* s : E::Children<QkShell>(regions[i])) {
        if (!qkmeasure::IsClosedShell(*s)) continue;
        QkShell* mate = nullptr;
        for (QkFaceuse* fu : E::Children<QkFaceuse>(s)) {
          QkShell* m = fu->GetOtherFaceuse()->GetShell();
          if (mate && m != mate) mate = reinterpret_cast<QkShell*>(-1);
          if (!mate) mate = m;
        }
        if (!mate || mate == reinterpret_cast<QkShell*>(-1) || mate == s)
          return QKG_FAIL(1001, "a closed shell whose mate uses lie in several shells");
        bool seen = false;
        for (auto& p : pairs) seen = seen || p.first == mate;
        if (!seen) pairs.push_back({s, mate});
      }
    for (auto& p : pairs) {
      std::vector<QkFaceuse*> a = E::Children<QkFaceuse>(p.first), b = E::Children<QkFaceuse>(p.second);
      for (QkFaceuse* fu : a) p.first->Remove(fu);
      for (QkFaceuse* fu : b) p.second->Remove(fu);
      for (QkFaceuse* fu : b) p.first->PostInsert(fu);
      for (QkFaceuse* fu : a) p.second->PostInsert(fu);
    }
    E::OrderRings(E::Children<QkEdge>(m_edgeHolder));
    return 1000;
  }
  // One other region alone unbounded: it is the outside.
  size_t negative = regions.size();
  uint32_t negatives = 0;
  for (size_t i = 0; i < regions.size(); ++i)
    if (closed[i] && volume[i] < -zero) {
      negative = i;
      ++negatives;
    }
  if (negatives == 1 && negative != current && reads(negative, 1.0)) {
    makeOutside(regions[negative]);
    return 1000;
  }
  return QKG_FAIL(1001, "the regions' volumes fit no reading of which region is outside");
}
