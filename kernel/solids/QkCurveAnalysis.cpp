// Tessellation, plane crossings and intersections of the kernel's curves. Candidates come from
// samples of every knot span (and OCCT's tangential deflection and curve-curve extrema); each is
// refined on the curves' own evaluation and checked against the tolerance.
#include <algorithm>
#include <cmath>
#include <vector>

#include "QkOcctGeometry.h"
#include "QkSearchSupport.h"

namespace {

using qks::Foot;

constexpr double kDegree = 3.141592653589793 / 180.0;

double Turn(const QkVector3d& a, const QkVector3d& b) {
  const double la = a.Length(), lb = b.Length();
  if (!(la > 0) || !(lb > 0)) return 0.0;
  return std::atan2((a * b).Length(), a.Dot(b));
}

// Gauss-Newton on |A(s) - B(t)|^2 inside the intervals; s and t move together.
void PolishPair(const QkCurve& a, const QkExtent1d& ia, const QkCurve& b, const QkExtent1d& ib,
                double& s, double& t, double& d) {
  for (int it = 0; it < 100; ++it) {
    QkVector3d A[3], B[3];
    if (qks::CurveDerivs(a, s, s < ia.GetMax() ? 2 : 1, A) < 1 ||
        qks::CurveDerivs(b, t, t < ib.GetMax() ? 2 : 1, B) < 1)
      return;
    const QkVector3d r = A[0] - B[0];
    d = r.Length();
    // J = [A', -B']; (J^T J) (ds, dt) = -J^T r.
    const double aa = A[1].Dot(A[1]), bb = B[1].Dot(B[1]), ab = -A[1].Dot(B[1]);
    const double ga = A[1].Dot(r), gb = -B[1].Dot(r);
    const double det = aa * bb - ab * ab;
    double ds, dt;
    if (det > 1e-12 * aa * bb && aa > 0 && bb > 0) {
      ds = -(bb * ga - ab * gb) / det;
      dt = -(aa * gb - ab * ga) / det;
    } else {
      // Parallel tangents: move along the first curve only, onto the second's foot.
      ds = aa > 0 ? -ga / aa : 0.0;
      dt = bb > 0 ? -gb / bb : 0.0;
    }
    if (!std::isfinite(ds) || !std::isfinite(dt)) return;
    bool nearer = false;
    for (int k = 0; k < 40 && !nearer; ++k, ds *= 0.5, dt *= 0.5) {
      const double s2 = std::clamp(s + ds, ia.GetMin(), ia.GetMax());
      const double t2 = std::clamp(t + dt, ib.GetMin(), ib.GetMax());
      QkVector3d p, q;
      if (a.EvaluatePoint(s2, p) != 1000 || b.EvaluatePoint(t2, q) != 1000) return;
      const double d2 = p.DistanceBetween(q);
      if (d2 <= d * (1 + 1e-13) + 1e-300) {
        nearer = true;
        const bool settled = std::fabs(s2 - s) <= 1e-15 * std::fmax(1.0, std::fabs(s)) &&
                             std::fabs(t2 - t) <= 1e-15 * std::fmax(1.0, std::fabs(t));
        s = s2;
        t = t2;
        d = d2;
        if (settled) return;
      }
    }
    if (!nearer) return;
  }
}

struct Meet {
  double s, t, d;
  QkVector3d point;
  bool overlap = false;
  double s1 = 0, t1 = 0;
  QkVector3d point1;
};

int32_t AddMeet(QkSolutionArray& solutions, const Meet& m) {
  const double end0[6] = {m.s, m.t, m.point.x, m.point.y, m.point.z, m.d};
  if (!m.overlap) return qks::AddSolution(solutions, 1, end0, nullptr);
  const double end1[6] = {m.s1, m.t1, m.point1.x, m.point1.y, m.point1.z, 0.0};
  return qks::AddSolution(solutions, 3, end0, end1);
}

// Where curve a meets curve b within the tolerance: samples of a, each with its nearest point of
// b; runs of samples that all lie within the tolerance and whose middles do too are overlaps,
// lone nearest approaches crossings (refined by Gauss-Newton). `self` skips the stretch of b
// around each sample of a (the curve meeting itself there).
int32_t Meets(const QkCurve& a, const QkExtent1d& ia, const QkCurve& b, const QkExtent1d& ib,
              double tolerance, bool self, std::vector<Meet>& out) {
  qks::Budget budget(qks::kSearchBudget);
  std::vector<double> sa, sb;
  int32_t rc = qks::SpanSamples(a, ia, 16, 128, sa, budget);
  if (rc != 1000) return rc;
  if ((rc = qks::SpanSamples(b, ib, 16, 128, sb, budget)) != 1000) return rc;
  if (!budget.Spend(static_cast<int64_t>(sa.size()) + static_cast<int64_t>(sb.size())))
    return QKS_OVER_BUDGET();
  std::vector<QkVector3d> pa(sa.size()), pb(sb.size());
  for (size_t i = 0; i < sa.size(); ++i)
    if (a.EvaluatePoint(sa[i], pa[i]) != 1000) return QKG_FAIL(1001, "curve cannot be evaluated");
  for (size_t j = 0; j < sb.size(); ++j)
    if (b.EvaluatePoint(sb[j], pb[j]) != 1000) return QKG_FAIL(1001, "curve cannot be evaluated");
  QkExtent3d box;
  for (const QkVector3d& p : pa) box.AddPoint3d(p);
  for (const QkVector3d& p : pb) box.AddPoint3d(p);
  const double size = box.GetSize().Length();
  const double tol = std::fmax(tolerance, 1e-12 * std::fmax(1.0, size));
  // The sample spacing in parameter of a curve at s (for the self test).
  const double gapA = (ia.GetMax() - ia.GetMin()) / std::max<size_t>(sa.size() - 1, 1);
  // For each sample of a: the nearest point of b (from the nearest sample of b, polished). The
  // samples of b sorted along the box's longest side are searched outwards from the sample's
  // place until that side alone is farther than the nearest found, so that long curves cost
  // about as many distances as they have samples, not the square of it; the work is charged to
  // a budget of its own as it is done (a bounded multiple of the samples' budget).
  qks::Budget nearBudget(8 * qks::kSearchBudget);
  const QkVector3d extent = box.GetSize();
  const int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : (extent.y >= extent.z ? 1 : 2);
  auto along = [axis](const QkVector3d& p) { return axis == 0 ? p.x : (axis == 1 ? p.y : p.z); };
  std::vector<size_t> order(sb.size());
  for (size_t j = 0; j < order.size(); ++j) order[j] = j;
  std::sort(order.begin(), order.end(),
            [&](size_t x, size_t y) { return along(pb[x]) < along(pb[y]); });
  std::vector<double> sorted(order.size());
  for (size_t k = 0; k < order.size(); ++k) sorted[k] = along(pb[order[k]]);
  std::vector<Meet> near(sa.size());
  int64_t work = 0;
  for (size_t i = 0; i < sa.size(); ++i) {
    size_t best = sb.size();
    double bd = HUGE_VAL;
    const double x = along(pa[i]);
    const size_t at = static_cast<size_t>(std::lower_bound(sorted.begin(), sorted.end(), x) -
                                          sorted.begin());
    auto consider = [&](size_t k) {
      const size_t j = order[k];
      ++work;
      if (self && std::fabs(sb[j] - sa[i]) <= 4 * gapA) return;
      const double d = pa[i].DistanceBetween(pb[j]);
      if (d < bd) {
        bd = d;
        best = j;
      }
    };
    for (size_t k = at; k < sorted.size() && !(sorted[k] - x > bd); ++k) consider(k);
    for (size_t k = at; k > 0 && !(x - sorted[k - 1] > bd); --k) consider(k - 1);
    if (work > 65536) {
      if (!nearBudget.Spend(work)) return QKS_OVER_BUDGET();
      work = 0;
    }
    near[i].s = sa[i];
    near[i].t = best < sb.size() ? sb[best] : 0.0;
    near[i].d = bd;
    near[i].point = pa[i];
    if (best == sb.size()) continue;
    Foot f;
    f.u = sb[best];
    qks::PolishOnCurve(b, ib, pa[i], f);
    if (!self || std::fabs(f.u - sa[i]) > 2 * gapA) {
      near[i].t = f.u;
      near[i].d = f.d;
    }
  }
  // Candidates from OCCT's extrema between the curves.
  std::vector<std::pair<double, double>> extrema;
  if (!self && (rc = qkgeo::CurveCurveExtrema(a, ia, b, ib, tol, size, extrema)) != 1000) return rc;
  std::vector<Meet> found;
  size_t i = 0;
  while (i < near.size()) {
    if (!(near[i].d <= tol)) {
      // A nearest approach between samples that dips within the tolerance.
      const bool dip = i > 0 && i + 1 < near.size() && near[i].d <= near[i - 1].d &&
                       near[i].d <= near[i + 1].d && near[i].d <= 0.25 * size;
      if (dip) {
        Meet m = near[i];
        PolishPair(a, ia, b, ib, m.s, m.t, m.d);
        if (m.d <= tol && (!self || std::fabs(m.s - m.t) > 2 * gapA)) found.push_back(m);
      }
      ++i;
      continue;
    }
    size_t j = i;
    while (j + 1 < near.size() && near[j + 1].d <= tol) {
      // The middle between the two samples lies within the tolerance too?
      Foot f;
      f.u = 0.5 * (near[j].t + near[j + 1].t);
      QkVector3d mid;
      if (a.EvaluatePoint(0.5 * (near[j].s + near[j + 1].s), mid) != 1000) break;
      qks::PolishOnCurve(b, ib, mid, f);
      if (!(f.d <= tol)) break;
      ++j;
    }
    if (j > i + 1) {
      Meet m = near[i];
      m.overlap = true;
      m.s1 = near[j].s;
      m.t1 = near[j].t;
      m.point1 = near[j].point;
      found.push_back(m);
    } else {
      // One or two samples within the tolerance: a crossing near the nearer.
      Meet m = j > i && near[j].d < near[i].d ? near[j] : near[i];
      PolishPair(a, ia, b, ib, m.s, m.t, m.d);
      if (m.d <= tol && (!self || std::fabs(m.s - m.t) > 2 * gapA)) found.push_back(m);
    }
    i = j + 1;
  }
  for (const auto& e : extrema) {
    Meet m;
    m.s = std::clamp(e.first, ia.GetMin(), ia.GetMax());
    m.t = std::clamp(e.second, ib.GetMin(), ib.GetMax());
    QkVector3d p, q;
    if (a.EvaluatePoint(m.s, p) != 1000 || b.EvaluatePoint(m.t, q) != 1000) continue;
    m.d = p.DistanceBetween(q);
    PolishPair(a, ia, b, ib, m.s, m.t, m.d);
    if (m.d <= tol) found.push_back(m);
  }
  // The points once each (a crossing inside an overlap belongs to it).
  const double es = 1e-7 * (ia.GetMax() - ia.GetMin());
  for (Meet& m : found) {
    if (!m.overlap && a.EvaluatePoint(m.s, m.point) != 1000) continue;
    bool seen = false;
    for (const Meet& k : out) {
      if (k.overlap ? (m.s >= std::fmin(k.s, k.s1) - es && m.s <= std::fmax(k.s, k.s1) + es)
                    : (!m.overlap && std::fabs(k.s - m.s) <= es))
        seen = true;
    }
    if (!seen) out.push_back(m);
  }
  std::sort(out.begin(), out.end(), [](const Meet& x, const Meet& y) { return x.s < y.s; });
  // Neighbouring points of one touch (a tangent contact polishes slowly, to slightly different
  // parameters): one point, the nearest, when the curves stay within the tolerance between them.
  std::vector<Meet> merged;
  for (const Meet& m : out) {
    if (!merged.empty() && !m.overlap && !merged.back().overlap) {
      Meet& k = merged.back();
      QkVector3d mid;
      Foot f;
      f.u = 0.5 * (k.t + m.t);
      if (a.EvaluatePoint(0.5 * (k.s + m.s), mid) == 1000) {
        qks::PolishOnCurve(b, ib, mid, f);
        if (f.d <= tol && std::fabs(m.t - k.t) <= 0.01 * (ib.GetMax() - ib.GetMin())) {
          if (m.d < k.d) k = m;
          continue;
        }
      }
    }
    merged.push_back(m);
  }
  out.swap(merged);
  return 1000;
}

}  // namespace

int32_t QkCurve::Tessellate(const QkExtent1d& interval, double chord, double angle, uint32_t count,
                            QkTA<double>* parameters, QkTA<QkVector3d>& points) const {
  int32_t rc = QKS_CHECK_CURVE(*this);
  if (rc != 1000) return rc;
  if (!std::isfinite(chord) || !std::isfinite(angle))
    return QKG_FAIL(1001, "tessellation tolerance not finite");
  QkExtent1d range;
  if ((rc = qks::ClipInterval(*this, interval, range, __FILE__, __LINE__)) != 1000) return rc;
  const double a = range.GetMin(), b = range.GetMax();
  const double size = qks::CurveSize(*this, range);
  std::vector<double> ts;
  if ((rc = qkgeo::Deflection(*this, range, chord, angle > 0 ? angle * kDegree : 0.0, count, size, ts)) != 1000)
    return rc;
  ts.push_back(a);
  ts.push_back(b);
  // At least `count` + 1 points, evenly spread.
  for (uint32_t i = 1; i < count; ++i) ts.push_back(a + (b - a) * i / count);
  std::sort(ts.begin(), ts.end());
  ts.erase(std::unique(ts.begin(), ts.end()), ts.end());
  ts.erase(std::remove_if(ts.begin(), ts.end(), [&](double t) { return t < a || t > b; }), ts.end());
  // Checked on the curve itself: a chord whose sagitta or whose turn against its neighbours is
  // too large is halved until both hold.
  std::vector<QkVector3d> ps(ts.size());
  for (size_t i = 0; i < ts.size(); ++i)
    if (EvaluatePoint(ts[i], ps[i]) != 1000) return QKG_FAIL(1001, "curve cannot be evaluated");
  const double turnLimit = angle > 0 ? angle * kDegree : HUGE_VAL;
  const double minimum = 1e-12 * std::fmax(1.0, size);
  for (int round = 0; round < 60; ++round) {
    std::vector<char> split(ts.size(), 0);
    bool any = false;
    for (size_t i = 0; i + 1 < ts.size(); ++i) {
      const QkVector3d c = ps[i + 1] - ps[i];
      if (c.Length() <= minimum && ts[i + 1] - ts[i] <= 1e-12 * (b - a)) continue;
      bool bad = false;
      if (chord > 0) {
        for (int k = 1; k < 8 && !bad; ++k) {
          QkVector3d q;
          if (EvaluatePoint(ts[i] + (ts[i + 1] - ts[i]) * k / 8, q) != 1000)
            return QKG_FAIL(1001, "curve cannot be evaluated");
          const double along = c.Length() > 0 ? (q - ps[i]).Dot(c) / c.Dot(c) : 0.0;
          bad = (q - (ps[i] + c * along)).Length() > chord;
        }
      }
      if (!bad && i + 2 < ts.size()) bad = Turn(c, ps[i + 2] - ps[i + 1]) > turnLimit;
      if (bad) {
        split[i] = 1;
        any = true;
        if (i + 2 < ts.size() && Turn(c, ps[i + 2] - ps[i + 1]) > turnLimit) split[i + 1] = 1;
      }
    }
    if (!any) break;
    if (ts.size() > 1000000) return QKS_OVER_BUDGET();
    std::vector<double> nt;
    std::vector<QkVector3d> np;
    for (size_t i = 0; i < ts.size(); ++i) {
      nt.push_back(ts[i]);
      np.push_back(ps[i]);
      if (i + 1 < ts.size() && split[i]) {
        const double m = 0.5 * (ts[i] + ts[i + 1]);
        QkVector3d q;
        if (EvaluatePoint(m, q) != 1000) return QKG_FAIL(1001, "curve cannot be evaluated");
        nt.push_back(m);
        np.push_back(q);
      }
    }
    ts.swap(nt);
    ps.swap(np);
  }
  points.ReSet();
  if (parameters) parameters->ReSet();
  for (size_t i = 0; i < ts.size(); ++i) {
    const uint32_t before = points.GetSize();
    points.Add(ps[i]);
    if (points.GetSize() != before + 1) return QKG_FAIL(1002, "no memory for the points");
    if (parameters) {
      parameters->Add(ts[i]);
      if (parameters->GetSize() != before + 1) return QKG_FAIL(1002, "no memory for the parameters");
    }
  }
  return 1000;
}

int32_t QkCurve::GlobalPropertyAnalysis(const QkExtent1d& interval, int32_t property,
                                        double constant, const QkVector3d& normal,
                                        double tolerance, QkSolutionArray& solutions) const {
  if (property != 16) return QKG_FAIL(1001, "property analysis other than 16 not supported");
  if (!qkg::Finite(normal) || !std::isfinite(constant) || !std::isfinite(tolerance))
    return QKG_FAIL(1001, "plane not finite");
  const double nn = normal.Length();
  if (!(nn > 0.0)) return QKG_FAIL(1007, "zero plane normal");
  int32_t rc = QKS_CHECK_CURVE(*this);
  if (rc != 1000) return rc;
  QkExtent1d range;
  if ((rc = qks::ClipInterval(*this, interval, range, __FILE__, __LINE__)) != 1000) return rc;
  qks::Budget budget(qks::kSearchBudget);
  std::vector<double> ts;
  if ((rc = qks::SpanSamples(*this, range, 16, 256, ts, budget)) != 1000) return rc;
  // Signed distance from the plane.
  auto f = [&](double t, double& value) {
    QkVector3d p;
    if (EvaluatePoint(t, p) != 1000) return false;
    value = (normal.Dot(p) + constant) / nn;
    return true;
  };
  std::vector<double> fs(ts.size());
  for (size_t i = 0; i < ts.size(); ++i)
    if (!f(ts[i], fs[i])) return QKG_FAIL(1001, "curve cannot be evaluated");
  const double tol = std::fmax(tolerance, 0.0);
  std::vector<double> roots;
  for (size_t i = 0; i < ts.size(); ++i) {
    if (fs[i] == 0.0 || ((i == 0 || i + 1 == ts.size()) && std::fabs(fs[i]) <= tol)) {
      // On the plane at a sample, or within the tolerance at an end of the interval.
      roots.push_back(ts[i]);
      continue;
    }
    if (i + 1 < ts.size() && fs[i + 1] != 0.0 && (fs[i] < 0) != (fs[i + 1] < 0)) {
      // A crossing: bisection, then the nearer end.
      double x0 = ts[i], x1 = ts[i + 1], f0 = fs[i];
      for (int k = 0; k < 200 && x1 - x0 > 1e-15 * std::fmax(1.0, std::fabs(x0)); ++k) {
        const double m = 0.5 * (x0 + x1);
        double fm;
        if (!f(m, fm)) return QKG_FAIL(1001, "curve cannot be evaluated");
        if (fm == 0.0) {
          x0 = x1 = m;
          break;
        }
        if ((fm < 0) == (f0 < 0)) {
          x0 = m;
          f0 = fm;
        } else {
          x1 = m;
        }
      }
      roots.push_back(0.5 * (x0 + x1));
    } else if (i > 0 && i + 1 < ts.size() && std::fabs(fs[i]) <= std::fabs(fs[i - 1]) &&
               std::fabs(fs[i]) <= std::fabs(fs[i + 1]) && (fs[i - 1] < 0) == (fs[i] < 0) &&
               (fs[i + 1] < 0) == (fs[i] < 0)) {
      // A touch: the nearest approach between the neighbours, kept within the tolerance.
      double x0 = ts[i - 1], x1 = ts[i + 1];
      const double g = 0.5 * (std::sqrt(5.0) - 1.0);
      for (int k = 0; k < 200 && x1 - x0 > 1e-15 * std::fmax(1.0, std::fabs(x0)); ++k) {
        const double m1 = x1 - g * (x1 - x0), m2 = x0 + g * (x1 - x0);
        double f1, f2;
        if (!f(m1, f1) || !f(m2, f2)) return QKG_FAIL(1001, "curve cannot be evaluated");
        if (std::fabs(f1) < std::fabs(f2))
          x1 = m2;
        else
          x0 = m1;
      }
      double fm;
      const double m = 0.5 * (x0 + x1);
      if (f(m, fm) && std::fabs(fm) <= tol) roots.push_back(m);
    }
  }
  std::sort(roots.begin(), roots.end());
  const double eps = 1e-12 * (range.GetMax() - range.GetMin());
  solutions.ReSet();
  double last = -HUGE_VAL;
  for (double t : roots) {
    if (t - last <= eps) continue;
    last = t;
    QkVector3d p;
    double value;
    if (EvaluatePoint(t, p) != 1000 || !f(t, value)) return QKG_FAIL(1001, "curve cannot be evaluated");
    const double end[6] = {t, 0.0, p.x, p.y, p.z, std::fabs(value)};
    if ((rc = qks::AddSolution(solutions, 1, end, nullptr)) != 1000) return rc;
  }
  return 1000;
}

int32_t QkCurve::GlobalCurveIntersect(const QkExtent1d& interval, const QkCurve& other,
                                      const QkExtent1d& otherInterval, double tolerance,
                                      QkSolutionArray& solutions) const {
  if (!std::isfinite(tolerance)) return QKG_FAIL(1001, "tolerance not finite");
  int32_t rc = QKS_CHECK_CURVE(*this);
  if (rc != 1000) return rc;
  if ((rc = QKS_CHECK_CURVE(other)) != 1000) return rc;
  if (!qkgeo::Available()) return QKGEO_UNAVAILABLE();
  QkExtent1d ia, ib;
  if ((rc = qks::ClipInterval(*this, interval, ia, __FILE__, __LINE__)) != 1000) return rc;
  if ((rc = qks::ClipInterval(other, otherInterval, ib, __FILE__, __LINE__)) != 1000) return rc;
  std::vector<Meet> meets;
  if ((rc = Meets(*this, ia, other, ib, tolerance, false, meets)) != 1000) return rc;
  solutions.ReSet();
  for (const Meet& m : meets)
    if ((rc = AddMeet(solutions, m)) != 1000) return rc;
  return 1000;
}

int32_t QkCurve::GlobalCurveSelfIntersect(const QkExtent1d& interval, double tolerance,
                                          QkSolutionArray& solutions) const {
  if (!std::isfinite(tolerance)) return QKG_FAIL(1001, "tolerance not finite");
  int32_t rc = QKS_CHECK_CURVE(*this);
  if (rc != 1000) return rc;
  if (!qkgeo::Available()) return QKGEO_UNAVAILABLE();
  QkExtent1d range;
  if ((rc = qks::ClipInterval(*this, interval, range, __FILE__, __LINE__)) != 1000) return rc;
  std::vector<Meet> meets;
  if ((rc = Meets(*this, range, *this, range, tolerance, true, meets)) != 1000) return rc;
  // Each crossing once (s before t), the ends of a closed curve not counted.
  const double a = range.GetMin(), b = range.GetMax(), eps = 1e-7 * (b - a);
  std::vector<Meet> once;
  for (Meet m : meets) {
    if (m.overlap) continue;
    if (m.s > m.t) std::swap(m.s, m.t);
    if (m.s - a <= eps && b - m.t <= eps) continue;
    bool seen = false;
    for (const Meet& k : once) seen = seen || (std::fabs(k.s - m.s) <= eps && std::fabs(k.t - m.t) <= eps);
    if (!seen) once.push_back(m);
  }
  solutions.ReSet();
  for (const Meet& m : once)
    if ((rc = AddMeet(solutions, m)) != 1000) return rc;
  return 1000;
}
