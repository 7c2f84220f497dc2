// Approximation of any curve by a kernel B-spline and lifting parameter-space curves onto
// surfaces, with the fit they share with the drop of curves into a surface's parameter space
// (QkCurveDrop.cpp). The fits follow the curve's own parameter (the NURBS library's parametric
// least squares, spans halved until the tolerance holds), one piece between each two breaks,
// joined with the breaks kept as knots; what a fit reaches is measured afresh at samples of
// every span.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "QkCurveFit.h"
#include "QkSearchSupport.h"
#include "qk/QkContext.h"

namespace {

// The function the NURBS library's fit calls: it has no user argument, so the function being
// fitted is handed over per thread (saved and restored around each fit).
thread_local const std::function<bool(double, QkVector3d&)>* t_fitted = nullptr;

int FittedPoint(double t, point* out) {
  QkVector3d p;
  if (!t_fitted || !(*t_fitted)(t, p) || !qkg::Finite(p)) return 1;
  *out = qkg::ToPoint(p);
  return 0;
}

// The points of a fitted function already found, by their exact parameter: an open-addressed
// table (a fit asks for thousands, round after round, most of them again), in one array that
// doubles as it fills instead of a node per point.
class Memo {
 public:
  bool Find(double t, QkVector3d& p) const {
    if (m_slots.empty()) return false;
    const uint64_t key = Key(t);
    for (size_t i = Hash(key) & m_mask;; i = (i + 1) & m_mask) {
      const Slot& s = m_slots[i];
      if (!s.used) return false;
      if (s.key == key) {
        p = s.value;
        return true;
      }
    }
  }
  void Add(double t, const QkVector3d& p) {
    if (2 * (m_count + 1) > m_slots.size()) Grow();
    const uint64_t key = Key(t);
    size_t i = Hash(key) & m_mask;
    while (m_slots[i].used && m_slots[i].key != key) i = (i + 1) & m_mask;
    if (!m_slots[i].used) ++m_count;
    m_slots[i] = Slot{key, p, true};
  }

 private:
  struct Slot {
    uint64_t key = 0;
    QkVector3d value;
    bool used = false;
  };
  static uint64_t Key(double t) {
    uint64_t key;
    std::memcpy(&key, &t, sizeof key);
    return key;
  }
  // The bits of a parameter mixed (nearby parameters differ in their low mantissa bits).
  static size_t Hash(uint64_t key) {
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdull;
    key ^= key >> 33;
    return static_cast<size_t>(key);
  }
  void Grow() {
    std::vector<Slot> larger(m_slots.empty() ? 256 : 2 * m_slots.size());
    const size_t mask = larger.size() - 1;
    for (const Slot& s : m_slots) {
      if (!s.used) continue;
      size_t i = Hash(s.key) & mask;
      while (larger[i].used) i = (i + 1) & mask;
      larger[i] = s;
    }
    m_slots.swap(larger);
    m_mask = mask;
  }
  std::vector<Slot> m_slots;
  size_t m_mask = 0, m_count = 0;
};

}  // namespace

namespace qkfit {

int32_t Fit(const std::function<bool(double, QkVector3d&)>& f, const std::vector<double>& cuts,
            double tolerance, curve& out, stacks* stk,
            const std::vector<QkVector2d>* scales) {
  // Each round of the library's refinement samples every span afresh, also those it keeps: the
  // points already found are remembered by their exact parameter.
  Memo known;
  const std::function<bool(double, QkVector3d&)> remembered = [&](double t, QkVector3d& p) {
    if (known.Find(t, p)) return true;
    if (!f(t, p)) return false;
    known.Add(t, p);
    return true;
  };
  QkVector2d scale(1.0, 1.0);
  const std::function<bool(double, QkVector3d&)> scaled = [&](double t, QkVector3d& p) {
    if (!remembered(t, p)) return false;
    p = QkVector3d(p.x * scale.x, p.y * scale.y, p.z);
    return true;
  };
  const std::function<bool(double, QkVector3d&)>* saved = t_fitted;
  t_fitted = scales ? &scaled : &remembered;
  std::vector<curve> pieces(cuts.size() - 1);
  int32_t rc = 1000;
  for (size_t k = 0; k + 1 < cuts.size() && rc == 1000; ++k) {
    U_inicur(&pieces[k]);
    if (scales) scale = (*scales)[k];
    if (N_apppca(FittedPoint, cuts[k], cuts[k + 1], nullptr, 0, 3, 2, nullptr, tolerance, 0, 0,
                 &pieces[k], stk) != 0) {
      rc = QKG_NURBS_FAIL();
      break;
    }
    if (!scales) continue;
    curve& c = pieces[k];
    for (int32_t i = 0; i <= c.n; ++i) {
      c.P[i].x /= scale.x;
      c.P[i].y /= scale.y;
    }
    QkVector3d a, b;
    if (!remembered(cuts[k], a) || !remembered(cuts[k + 1], b)) {
      rc = QKG_FAIL(1001, "the fitted function cannot be evaluated");
      break;
    }
    c.P[0].x = a.x, c.P[0].y = a.y, c.P[0].z = a.z;
    c.P[c.n].x = b.x, c.P[c.n].y = b.y, c.P[c.n].z = b.z;
  }
  t_fitted = saved;
  if (rc != 1000) return rc;
  if (pieces.size() == 1) {
    out = pieces[0];
    return 1000;
  }
  std::vector<curve*> parts;
  for (curve& c : pieces) parts.push_back(&c);
  U_inicur(&out);
  if (N_igs102(static_cast<int32_t>(parts.size() - 1), parts.data(), 0, 2 * tolerance, &out, stk,
               stk) != 0)
    return QKG_NURBS_FAIL();
  const double range[2] = {cuts.front(), cuts.back()};
  if (U_curkts(&out, range) != 0) return QKG_NURBS_FAIL();
  return 1000;
}

std::vector<double> Cuts(double a, double b, const std::vector<double>& breaks) {
  std::vector<double> cuts{a};
  std::vector<double> inner = breaks;
  std::sort(inner.begin(), inner.end());
  const double eps = 1e-9 * (b - a);
  for (double t : inner)
    if (t > cuts.back() + eps && t < b - eps) cuts.push_back(t);
  cuts.push_back(b);
  return cuts;
}

int32_t CheckTolerance(double tolerance) {
  if (!std::isfinite(tolerance)) return QKG_FAIL(1001, "tolerance not finite");
  if (!(tolerance > 0.0)) return QKG_FAIL(1007, "tolerance not above 0");
  return 1000;
}

}  // namespace qkfit

namespace {

// The largest distance between the fit and f at 16 points of every span of the fit.
double Deviation(const curve& fit, const std::function<bool(double, QkVector3d&)>& f) {
  double worst = 0.0;
  const int32_t count = fit.n + fit.p + 2;
  for (int32_t k = fit.p; k + 1 < count && k <= fit.n; ++k) {
    const double a = fit.U[k], b = fit.U[k + 1];
    if (!(a < b)) continue;
    for (int i = 0; i <= 16; ++i) {
      const double t = a + (b - a) * i / 16;
      point p;
      QkVector3d q;
      if (N_curevn(&fit, t, t < b ? 2 : 1, &p) != 0 || !f(t, q)) return HUGE_VAL;
      worst = std::fmax(worst, qkg::ToVec(p).DistanceBetween(q));
    }
  }
  E_clrerr();
  return worst;
}

// A new kernel curve of the dimension from the fit, with `achieved` measured; 1001 when the fit
// misses the tolerance by more than half again.
int32_t Finish(const QkContext& context, uint32_t dimension, curve& fit,
               const std::function<bool(double, QkVector3d&)>& f, double tolerance,
               double& achieved, QkBSplineCurve*& result) {
  const double deviation = Deviation(fit, f);
  if (!(deviation <= 1.5 * tolerance))
    return QKG_FAIL(1001, "approximation misses the tolerance");
  if (dimension == 2 && U_cur3t2(&fit) != 0) return QKG_NURBS_FAIL();
  QkBSplineCurve* made = nullptr;
  const int32_t rc = qkg::NewCurve(context, dimension, &fit, made);
  if (rc != 1000) return rc;
  achieved = deviation;
  result = made;
  return 1000;
}

// A B-spline surface of degree 1 both ways, polynomial, whose every pole lies at its Greville
// point's image under the map from the corner poles (within 1e-12 of its size): the surface is
// origin + s * alongU + r * alongV with s, r the parameters scaled to [0, 1].
bool AffineSurface(const surface& rec, QkVector3d& origin, QkVector3d& alongU, QkVector3d& alongV) {
  if (rec.p != 1 || rec.q != 1 || rec.n < 1 || rec.m < 1 || !rec.U || !rec.V || !rec.P) return false;
  const double u0 = rec.U[0], u1 = rec.U[rec.n + 2], v0 = rec.V[0], v1 = rec.V[rec.m + 2];
  if (!(u1 > u0) || !(v1 > v0)) return false;
  auto at = [&](int32_t i, int32_t j) {
    const cpoint& c = rec.P[i][j];
    return QkVector3d(c.x, c.y, c.z == GX_NO_Z ? 0.0 : c.z);
  };
  origin = at(0, 0);
  alongU = at(rec.n, 0) - origin;
  alongV = at(0, rec.m) - origin;
  const double size = alongU.Length() + alongV.Length();
  if (!(size > 0) || !std::isfinite(size)) return false;
  for (int32_t i = 0; i <= rec.n; ++i)
    for (int32_t j = 0; j <= rec.m; ++j) {
      const double w = rec.P[i][j].w;
      if (w != GX_NO_WEIGHT && w != 1.0) return false;
      const QkVector3d want = origin + alongU * ((rec.U[i + 1] - u0) / (u1 - u0)) +
                              alongV * ((rec.V[j + 1] - v0) / (v1 - v0));
      if (!(at(i, j).DistanceBetween(want) <= 1e-12 * size)) return false;
    }
  return true;
}

}  // namespace

int32_t QkCurve::ApproximateCurve(const QkContext& context, int32_t algorithm,
                                  const QkTA<double>& breaks, double tolerance, double& achieved,
                                  QkBSplineCurve*& curve, int flag) const {
  (void)algorithm;
  (void)flag;
  int32_t rc = qkfit::CheckTolerance(tolerance);
  if (rc != 1000) return rc;
  if ((rc = QKS_CHECK_CURVE(*this)) != 1000) return rc;
  std::vector<double> given;
  for (uint32_t i = 0; i < breaks.GetSize(); ++i) {
    if (!std::isfinite(breaks[i])) return QKG_FAIL(1001, "break not finite");
    given.push_back(breaks[i]);
  }
  // The range: from the first break to the last (the natural interval without two).
  QkExtent1d range = GetNaturalInterval();
  if (given.size() >= 2) {
    const auto mm = std::minmax_element(given.begin(), given.end());
    if ((rc = qks::ClipInterval(*this, QkExtent1d(*mm.first, *mm.second), range, __FILE__,
                                __LINE__)) != 1000)
      return rc;
  }
  const std::vector<double> cuts = qkfit::Cuts(range.GetMin(), range.GetMax(), given);
  const std::function<bool(double, QkVector3d&)> f = [this](double t, QkVector3d& p) {
    return EvaluatePoint(t, p) == 1000;
  };
  qkg::WorkStack work;
  ::curve fit;
  if ((rc = qkfit::Fit(f, cuts, tolerance, fit, work.get())) != 1000) return rc;
  return Finish(context, GetDim() == 2 ? 2 : 3, fit, f, tolerance, achieved, curve);
}

int32_t QkSurface::LiftCurve(const QkContext& context, const QkExtent2d& domain,
                             const QkBSplineCurve& uvCurve, const QkExtent1d& interval,
                             double tolerance, double& achieved, QkBSplineCurve*& curve,
                             int flag) const {
  (void)flag;
  int32_t rc = qkfit::CheckTolerance(tolerance);
  if (rc != 1000) return rc;
  if ((rc = QKS_CHECK_CURVE(uvCurve)) != 1000) return rc;
  if ((rc = QKS_CHECK_SURFACE(*this)) != 1000) return rc;
  if (!qkg::Finite(domain.GetMin()) || !qkg::Finite(domain.GetMax()))
    return QKG_FAIL(1001, "UV domain not finite");
  QkExtent1d range;
  if ((rc = qks::ClipInterval(uvCurve, interval, range, __FILE__, __LINE__)) != 1000) return rc;
  const double t0 = range.GetMin(), t1 = range.GetMax();
  auto uvAt = [&](double t, QkVector2d& uv) {
    QkVector3d q;
    if (uvCurve.EvaluatePoint(t, q) != 1000 || !qkg::Finite(q)) return false;
    uv = QkVector2d(q.x, q.y);
    return true;
  };
  qkg::WorkStack work;
  // An iso line of a B-spline surface (a straight UV line along u or v, run at a constant
  // speed): the surface's own iso-curve, exactly, re-knotted onto the line's parameter.
  QkVector2d a, b;
  if (IsKindOf(15002) && uvAt(t0, a) && uvAt(t1, b)) {
    const QkExtent2d natural = GetNaturalUVDomain();
    const double eu = 1e-12 * natural.GetSize().x, ev = 1e-12 * natural.GetSize().y;
    const bool constU = std::fabs(b.x - a.x) <= eu && std::fabs(b.y - a.y) > ev;
    const bool constV = std::fabs(b.y - a.y) <= ev && std::fabs(b.x - a.x) > eu;
    bool linear = constU || constV;
    for (int i = 1; i < 16 && linear; ++i) {
      QkVector2d m;
      const double s = i / 16.0;
      linear = uvAt(t0 + (t1 - t0) * s, m) && std::fabs(m.x - (a.x + (b.x - a.x) * s)) <= 1e3 * eu &&
               std::fabs(m.y - (a.y + (b.y - a.y) * s)) <= 1e3 * ev;
    }
    if (linear) {
      const surface* rec = static_cast<const QkBSplineSurface*>(this)->GetGwNurbPointer();
      ::curve iso;
      U_inicur(&iso);
      const double from = constU ? a.y : a.x, to = constU ? b.y : b.x;
      if (N_tooscx(rec, constU ? a.x : a.y, constU ? 2 : 1, &iso, work.get()) != 0 ||
          N_toocsg(&iso, std::fmin(from, to), std::fmax(from, to), &iso, work.get(), work.get()) != 0)
        return QKG_NURBS_FAIL();
      if (to < from && N_currev(&iso, &iso, work.get()) != 0) return QKG_NURBS_FAIL();
      const double knots[2] = {t0, t1};
      if (U_curkts(&iso, knots) != 0 || U_cur2t3(&iso) != 0) return QKG_NURBS_FAIL();
      const std::function<bool(double, QkVector3d&)> f = [&](double t, QkVector3d& p) {
        QkVector2d uv;
        return uvAt(t, uv) && EvaluatePoint(uv, p) == 1000;
      };
      return Finish(context, 3, iso, f, tolerance, achieved, curve);
    }
  }
  // Otherwise the composition t -> S(uv(t)).
  const std::function<bool(double, QkVector3d&)> f = [&](double t, QkVector3d& p) {
    QkVector2d uv;
    return uvAt(t, uv) && EvaluatePoint(uv, p) == 1000;
  };
  // On a B-spline plane of degree 1 whose poles lie on its affine map (as planes arrive), the
  // lift is exact: the UV curve's poles mapped, weights kept. A fit would need thousands of
  // spans to hold a long rational arc to a tight tolerance.
  if (IsKindOf(15002)) {
    const surface* rec = static_cast<const QkBSplineSurface*>(this)->GetGwNurbPointer();
    QkVector3d origin, alongU, alongV;
    ::curve lifted;
    U_inicur(&lifted);
    if (rec && AffineSurface(*rec, origin, alongU, alongV) &&
        N_toocsg(uvCurve.GetGwNurbPointer(), t0, t1, &lifted, work.get(), work.get()) == 0) {
      const double u0 = rec->U[0], u1 = rec->U[rec->n + 2];
      const double v0 = rec->V[0], v1 = rec->V[rec->m + 2];
      for (int32_t i = 0; i <= lifted.n; ++i) {
        const QkVector3d p = origin + alongU * ((lifted.P[i].x - u0) / (u1 - u0)) +
                             alongV * ((lifted.P[i].y - v0) / (v1 - v0));
        lifted.P[i].x = p.x;
        lifted.P[i].y = p.y;
        lifted.P[i].z = p.z;
      }
      return Finish(context, 3, lifted, f, tolerance, achieved, curve);
    }
    E_clrerr();
  }
  // Fitted between the UV curve's knots.
  QkTA<double> knots;
  if ((rc = uvCurve.GetKnots(knots, nullptr)) != 1000) return rc;
  std::vector<double> inner;
  if (knots.GetSize() < 200)
    for (uint32_t i = 0; i < knots.GetSize(); ++i) inner.push_back(knots[i]);
  ::curve fit;
  if ((rc = qkfit::Fit(f, qkfit::Cuts(t0, t1, inner), tolerance, fit, work.get())) != 1000)
    return rc;
  return Finish(context, 3, fit, f, tolerance, achieved, curve);
}

int32_t QkPeriodicSurface::LiftCurve(const QkContext& context, const QkExtent2d& domain,
                                     const QkBSplineCurve& uvCurve, const QkExtent1d& interval,
                                     double tolerance, double& achieved, QkBSplineCurve*& curve,
                                     int flag) const {
  // The wrapper evaluates past its wrapped surface's seams by whole periods: the generic lift
  // through its own evaluation.
  return QkSurface::LiftCurve(context, domain, uvCurve, interval, tolerance, achieved, curve, flag);
}
