// Approximation of any curve by a kernel B-spline, lifting parameter-space curves onto surfaces
// and dropping model-space curves into a surface's parameter space. The fits follow the curve's
// own parameter (the NURBS library's parametric least squares, spans halved until the tolerance
// holds), one piece between each two breaks, joined with the breaks kept as knots; what a fit
// reaches is measured afresh at samples of every span.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "QkOcctGeometry.h"
#include "QkSurfaceForm.h"
#include "QkSearchSupport.h"
#include "qk/QkContext.h"

namespace {

using qks::Foot;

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

// A polynomial cubic following f over [a, b] within the tolerance, one fit per stretch between
// the breaks, joined at them with the break a knot of multiplicity 3. Into `out` (from `stk`).
// With `scales` (one per stretch), each stretch is fitted to f scaled by its own factors (x and
// y; a direction held to the tolerance in its own measure), then scaled back and its ends put
// on f's own values, so that the stretches meet exactly.
int32_t Fit(const std::function<bool(double, QkVector3d&)>& f, const std::vector<double>& cuts,
            double tolerance, curve& out, stacks* stk,
            const std::vector<QkVector2d>* scales = nullptr) {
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

// The sorted distinct cuts: the ends and the breaks strictly inside.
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

// The curves made appended to the caller's array; the ones handed over stay with the caller
// when the array cannot grow, the rest are deleted (1002).
int32_t HandOver(const std::vector<QkBSplineCurve*>& made, QkTA<QkBSplineCurve*>& uvCurves) {
  for (size_t i = 0; i < made.size(); ++i) {
    const uint32_t before = uvCurves.GetSize();
    uvCurves.Add(made[i]);
    if (uvCurves.GetSize() != before + 1) {
      for (size_t j = i; j < made.size(); ++j) delete made[j];
      return QKG_FAIL(1002, "no memory for the dropped curves");
    }
  }
  return 1000;
}

int32_t CheckTolerance(double tolerance) {
  if (!std::isfinite(tolerance)) return QKG_FAIL(1001, "tolerance not finite");
  if (!(tolerance > 0.0)) return QKG_FAIL(1007, "tolerance not above 0");
  return 1000;
}

}  // namespace

int32_t QkCurve::ApproximateCurve(const QkContext& context, int32_t algorithm,
                                  const QkTA<double>& breaks, double tolerance, double& achieved,
                                  QkBSplineCurve*& curve, int flag) const {
  (void)algorithm;
  (void)flag;
  int32_t rc = CheckTolerance(tolerance);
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
  const std::vector<double> cuts = Cuts(range.GetMin(), range.GetMax(), given);
  const std::function<bool(double, QkVector3d&)> f = [this](double t, QkVector3d& p) {
    return EvaluatePoint(t, p) == 1000;
  };
  qkg::WorkStack work;
  ::curve fit;
  if ((rc = Fit(f, cuts, tolerance, fit, work.get())) != 1000) return rc;
  return Finish(context, GetDim() == 2 ? 2 : 3, fit, f, tolerance, achieved, curve);
}

int32_t QkSurface::LiftCurve(const QkContext& context, const QkExtent2d& domain,
                             const QkBSplineCurve& uvCurve, const QkExtent1d& interval,
                             double tolerance, double& achieved, QkBSplineCurve*& curve,
                             int flag) const {
  (void)flag;
  int32_t rc = CheckTolerance(tolerance);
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
  if ((rc = Fit(f, Cuts(t0, t1, inner), tolerance, fit, work.get())) != 1000) return rc;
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

namespace {

// A sample of a curve dropped onto a surface: its point and how far its foot lies.
struct Sample {
  QkVector3d point;
  double d = 0.0;
};

// Whether the foot of a point off the surface is one where the surface's normal points at the
// point, inside the box (a foot held on the box's side, a seam's or a boundary's, or on a side
// that collapses to a point, is not one).
bool NormalFoot(const QkSurface& s, const QkExtent2d& box, const QkVector3d& p, const Foot& foot) {
  if (!(foot.d > 0.0) || !std::isfinite(foot.d)) return false;
  const QkVector2d lo = box.GetMin(), hi = box.GetMax(), w = box.GetSize();
  if (!(foot.u > lo.x + 1e-9 * w.x && foot.u < hi.x - 1e-9 * w.x && foot.v > lo.y + 1e-9 * w.y &&
        foot.v < hi.y - 1e-9 * w.y))
    return false;
  QkVector3d d[3];
  if (s.Evaluate(QkVector2d(foot.u, foot.v), 1, 1, 1, 1, 1, d) != 1000) return false;
  const QkVector3d r = p - d[0];
  const double su = d[2].Length(), sv = d[1].Length(), rl = r.Length();
  if (!(su > 0.0 && sv > 0.0 && rl > 0.0)) return false;
  return std::fabs(r.Dot(d[2])) <= 1e-6 * rl * su && std::fabs(r.Dot(d[1])) <= 1e-6 * rl * sv;
}

// Whether the foot polished from the one before stands for the nearest foot of a curve that
// lies off the surface (a tolerant edge): a foot where the surface's normal points at the point,
// inside the box, and no farther than the foot before plus the step between the two points,
// which is as far as the nearest foot can have moved away. (A foot held on the box's side, a
// seam's or a boundary's, is not one: the curve may have passed it.) Such a curve then needs no
// search of the whole surface at every sample.
bool OffSurfaceFoot(const QkSurface& s, const QkExtent2d& box, const QkVector3d& p,
                    const Foot& foot, const Sample& before) {
  if (!(foot.d <= before.d + p.DistanceBetween(before.point))) return false;
  return NormalFoot(s, box, p, foot);
}

}  // namespace

int32_t QkSurface::DropCurve(const QkContext& context, const QkExtent2d& domain,
                             const QkCurve& curve3d, const QkExtent1d& interval, double tolerance,
                             double& distance, double& second,
                             QkTA<QkBSplineCurve*>& uvCurves) const {
  int32_t rc = CheckTolerance(tolerance);
  if (rc != 1000) return rc;
  if ((rc = QKS_CHECK_CURVE(curve3d)) != 1000) return rc;
  if ((rc = QKS_CHECK_SURFACE(*this)) != 1000) return rc;
  if (!qkgeo::Available()) return QKGEO_UNAVAILABLE();
  // The surface stays as it is throughout: its closed form (if any) is read once.
  const qkform::FormScope formScope(*this);
  QkExtent1d range;
  if ((rc = qks::ClipInterval(curve3d, interval, range, __FILE__, __LINE__)) != 1000) return rc;
  QkExtent2d box;
  if ((rc = qks::ClipDomain(*this, domain, box, __FILE__, __LINE__)) != 1000) return rc;
  const QkVector2d lo = box.GetMin(), hi = box.GetMax(), width = box.GetSize();
  // On a plane or a surface of revolution, lines and circles drop in closed form.
  if (const qkform::Form* form = formScope.Get()) {
    std::vector<QkBSplineCurve*> exact;
    double d = 0.0, s2 = 0.0;
    rc = qkform::ExactDrop(context, *this, *form, box, curve3d, range, tolerance, d, s2, exact);
    if (rc != 0 && rc != 1000) return rc;  // no memory for the curves
    if (rc == 1000) {
      if ((rc = HandOver(exact, uvCurves)) != 1000) return rc;
      distance = d;
      second = s2;
      return 1000;
    }
    rc = 1000;
  }
  const bool closedU = IsClosed(box, QK_U_PARAM, nullptr) != 0;
  const bool closedV = IsClosed(box, QK_V_PARAM, nullptr) != 0;
  // Samples of the curve, each dropped onto the surface: the first onto its best foot, the
  // others onto the foot nearest the one before in parameters, unwrapped across seams.
  qks::Budget budget(qks::kSearchBudget);
  std::vector<double> ts;
  if ((rc = qks::SpanSamples(curve3d, range, 16, 64, ts, budget)) != 1000) return rc;
  std::vector<QkVector2d> uvs(ts.size());  // unwrapped
  std::vector<int> pole(ts.size(), 0);      // 1 on a pole row along u, 2 along v
  std::vector<QkVector2d> found(ts.size());  // the best foot of each, inside the box
  std::vector<Sample> previous(ts.size());  // each sample's point and its foot's distance
  double far = 0.0;
  // Whether a point lies farther from the surface's box than a billion times the box's
  // diagonal: then every point of the surface is as far from it to within a billionth, since
  // two points of the surface lie at most the diagonal apart. The box is found on first need.
  QkExtent3d box3d;
  int boxKnown = 0;  // 1 found, -1 not to be had
  auto FarOff = [&](const QkVector3d& p) {
    if (!boxKnown)
      boxKnown = CalculateBoundingBox(box, box3d, nullptr, nullptr) == 1000 &&
                         qkg::Finite(box3d.GetMin()) && qkg::Finite(box3d.GetMax())
                     ? 1
                     : -1;
    if (boxKnown < 0) return false;
    const QkVector3d lo3 = box3d.GetMin(), hi3 = box3d.GetMax();
    const double dx = std::fmax(0.0, std::fmax(lo3.x - p.x, p.x - hi3.x));
    const double dy = std::fmax(0.0, std::fmax(lo3.y - p.y, p.y - hi3.y));
    const double dz = std::fmax(0.0, std::fmax(lo3.z - p.z, p.z - hi3.z));
    const double diagonal = box3d.GetSize().Length();
    return std::sqrt(dx * dx + dy * dy + dz * dz) > 1e9 * std::fmax(diagonal, tolerance);
  };
  auto nearSeam = [](double x, double a, double b) {
    return std::fabs(x - a) <= 1e-9 * (b - a) || std::fabs(b - x) <= 1e-9 * (b - a);
  };
  // A foot on a seam may only be held there by the box's end (no polish passes it) while the
  // nearest foot lies just across, in the other copy: its twin there, polished. Which is the foot
  // tells apart only to second order in how far it lies across for a point off the surface (a
  // curve within its tolerance of the surface crossing the seam), so the twins count as equally
  // near only within the rounding of their distances.
  enum class Twin { kNone, kNearer, kEqual, kFarther };
  auto seamTwin = [&](const QkVector3d& p, const Foot& f, Foot& twin) {
    const bool seamU = closedU && nearSeam(f.u, lo.x, hi.x);
    const bool seamV = closedV && nearSeam(f.v, lo.y, hi.y);
    if (!seamU && !seamV) return Twin::kNone;
    twin = f;
    if (seamU) twin.u = f.u - lo.x < hi.x - f.u ? hi.x : lo.x;
    if (seamV) twin.v = f.v - lo.y < hi.y - f.v ? hi.y : lo.y;
    qks::PolishOnSurface(*this, box, p, twin);
    if (!qkg::Finite(twin.point) || !std::isfinite(twin.d)) return Twin::kFarther;
    const double slack = 1e-14 * p.Length() + 1e-13 * std::fmax(f.d, twin.d);
    return twin.d < f.d - slack ? Twin::kNearer : twin.d > f.d + slack ? Twin::kFarther : Twin::kEqual;
  };
  // The sides of the box that collapse to a point (a sphere's poles, a cone's apex, a spindle
  // torus's points on its axis), with that point: along such a side the other parameter (its
  // free one) moves the point not at all, and near it very little.
  const int poleSides[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};  // [constant direction][side]
  bool anyPole = false;
  QkVector3d polePoint[4];
  int poleKnown[4] = {0, 0, 0, 0};
  bool freeDirection[2] = {false, false};  // u, v: the free parameter of a collapsed side
  for (int k = 0; k < 4; ++k) {
    const int cd = poleSides[k][0], side = poleSides[k][1];
    const QkVector2d mid = box.Evaluate(0.5, 0.5);
    const QkVector2d at = cd == 0 ? QkVector2d(side ? hi.x : lo.x, mid.y)
                                  : QkVector2d(mid.x, side ? hi.y : lo.y);
    QkSurfParamType constant = QK_U_PARAM;
    if (IsSingularity(at, constant) &&
        (constant == QK_U_PARAM) == (cd == 0) && EvaluatePoint(at, polePoint[k]) == 1000 &&
        qkg::Finite(polePoint[k])) {
      poleKnown[k] = 1, anyPole = true;
      freeDirection[cd == 0 ? 1 : 0] = true;
    }
  }
  // Near such a side a curve that passes it at a small distance swings round it: its feet's
  // free parameter runs through half a turn along a stretch of the curve not much longer than
  // that distance. Where a parameter moves by more than a sixteenth of the box between two
  // samples off the side, a sample is taken half way, until the feet follow the swing (so that
  // each is unwrapped the right way round and each seam crossing is seen), one falls on the
  // side, or the two points lie within the tolerance of each other (a passage through the side
  // itself, cut there below). A bound on the samples added keeps damaged input from running
  // long.
  auto sixteenthApart = [&](double ax, double ay, double bx, double by) {
    return std::fabs(bx - ax) > 0.0625 * width.x || std::fabs(by - ay) > 0.0625 * width.y;
  };
  auto swings = [&](const QkVector2d& a, const QkVector2d& b) {
    return anyPole && sixteenthApart(a.x, a.y, b.x, b.y);
  };
  // Whether a foot lies within the tolerance of such a side's point.
  auto nearPoint = [&](const Foot& f) {
    for (int k = 0; k < 4; ++k)
      if (poleKnown[k] && f.point.DistanceBetween(polePoint[k]) <= tolerance) return true;
    return false;
  };
  // Whether a foot lies on such a side.
  auto onSide = [&](const Foot& f) {
    for (int k = 0; k < 4; ++k) {
      if (!poleKnown[k]) continue;
      const bool alongV = poleSides[k][0] == 0;  // u constant
      const double at = alongV ? f.u : f.v;
      const double side = poleSides[k][1] ? (alongV ? hi.x : hi.y) : (alongV ? lo.x : lo.y);
      if (std::fabs(at - side) <= 1e-9 * (alongV ? width.x : width.y)) return true;
    }
    return false;
  };
  constexpr int kMostAdded = 1024;
  int added = 0;
  std::vector<bool> inserted(ts.size(), false);  // the samples taken half way
  for (size_t i = 0; i < ts.size(); ++i) {
    QkVector3d p;
    if (curve3d.EvaluatePoint(ts[i], p) != 1000) return QKG_FAIL(1001, "curve cannot be evaluated");
    std::vector<Foot> feet;
    // A curve that lies on the surface is followed: the foot polished from the one before,
    // taken when the point lies on the surface there. On a seam the other copy counts as well:
    // the foot on the seam's lower side first, then its twin on the upper side (a curve along a
    // seam needs no search of the whole surface at each of its samples), or the twin alone when
    // it is the nearer. Elsewhere every foot is searched for.
    if (i > 0) {
      Foot local;
      local.u = found[i - 1].x;
      local.v = found[i - 1].y;
      qks::PolishOnSurface(*this, box, p, local);
      Foot twin;
      // A polish that ends on a side that collapses to a point short of the point itself may
      // have stopped there (its free parameter moves nothing): the search decides.
      const bool held = onSide(local) && local.d > 1e-3 * tolerance;
      if (!held && local.d > 0.5 * tolerance &&
          OffSurfaceFoot(*this, box, p, local, previous[i - 1])) {
        feet.push_back(local);
      } else if (!held && local.d <= 0.5 * tolerance) {
        const Twin which = seamTwin(p, local, twin);
        if (which == Twin::kNone || which == Twin::kFarther) {
          feet.push_back(local);
        } else if (which == Twin::kNearer) {
          if (twin.d <= 0.5 * tolerance) feet.push_back(twin);
        } else {
          Foot low = local, high = local;
          if (closedU && nearSeam(local.u, lo.x, hi.x)) {
            low.u = lo.x;
            high.u = hi.x;
          }
          if (closedV && nearSeam(local.v, lo.y, hi.y)) {
            low.v = lo.y;
            high.v = hi.y;
          }
          for (Foot* f : {&low, &high})
            if (EvaluatePoint(QkVector2d(f->u, f->v), f->point) == 1000 && qkg::Finite(f->point)) {
              f->d = f->point.DistanceBetween(p);
              if (f->d <= 0.5 * tolerance) feet.push_back(*f);
            }
          // Both copies, or a search.
          if (feet.size() != 2) feet.clear();
        }
      }
    }
    if (feet.empty() && i > 0 && FarOff(p)) {
      // So far off the surface that any foot on it is as near as the nearest to well below a
      // billionth of the distance: the foot polished from the one before stands for it, with
      // no search of the whole surface (a damaged curve thrown far away).
      Foot local;
      local.u = found[i - 1].x;
      local.v = found[i - 1].y;
      qks::PolishOnSurface(*this, box, p, local);
      feet.push_back(local);
    }
    if (feet.empty()) {
      if ((rc = qks::SurfaceFeet(*this, box, p, tolerance, nullptr, 1, feet)) != 1000) return rc;
      if (feet.empty()) return QKG_FAIL(1001, "a point of the curve has no foot on the surface");
      // The search's feet on a seam ranked by their rounding with their twins (within a
      // billionth of the surface's size): a twin nearer beyond rounding takes its place.
      for (Foot& f : feet) {
        Foot twin;
        if (seamTwin(p, f, twin) == Twin::kNearer) f = twin;
      }
      // The search ranks feet within a billionth of the surface's size of each other as ties
      // (in order of their parameters): those farther than this drop's tolerance from the
      // nearest are no feet of it (a foot held on a seam beside the curve's passage round a
      // point on the axis, 1.6e-9 off where a tolerance of 1e-9 is asked).
      double nearest = HUGE_VAL;
      for (const Foot& f : feet) nearest = std::fmin(nearest, f.d);
      feet.erase(std::remove_if(feet.begin(), feet.end(),
                                [&](const Foot& f) { return f.d > nearest + tolerance; }),
                 feet.end());
      // Near a side that collapses to a point every foot within the tolerance of the point is
      // as good as any there: the nearest comes first.
      if (anyPole)
        std::stable_partition(feet.begin(), feet.end(), [&](const Foot& f) {
          return f.d <= nearest + 1e-14 * p.Length() + 1e-13 * nearest;
        });
    }
    found[i] = QkVector2d(feet[0].u, feet[0].v);
    previous[i] = {p, feet[0].d};
    QkVector2d best(feet[0].u, feet[0].v);
    if (i > 0) {
      // Copies of each foot around the copy of the one before.
      const double pu = closedU ? std::floor((uvs[i - 1].x - lo.x) / width.x) : 0.0;
      const double pv = closedV ? std::floor((uvs[i - 1].y - lo.y) / width.y) : 0.0;
      double nearest = HUGE_VAL;
      // A foot on or beside a side that collapses to a point, within the tolerance of its point,
      // stands for a foot anywhere round it: one near the foot before in its parameters would
      // be taken for it wherever the curve passes within the tolerance of the point. It is
      // kept only where it is the nearest.
      const double slack = 1e-14 * p.Length() + 1e-13 * feet[0].d;
      for (const Foot& f : feet) {
        if (&f != &feet[0] && f.d > feet[0].d + slack && nearPoint(f)) continue;
        for (int ku = -1; ku <= 1; ++ku)
          for (int kv = -1; kv <= 1; ++kv) {
            if ((ku && !closedU) || (kv && !closedV)) continue;
            const QkVector2d c(f.u + (pu + ku) * width.x, f.v + (pv + kv) * width.y);
            const double gap = std::hypot((c.x - uvs[i - 1].x) / width.x, (c.y - uvs[i - 1].y) / width.y);
            if (gap < nearest) {
              nearest = gap;
              best = c;
            }
          }
      }
    }
    QkSurfParamType constant = QK_U_PARAM;
    const int onPole = IsSingularity(QkVector2d(feet[0].u, feet[0].v), constant)
                           ? (constant == QK_V_PARAM ? 1 : 2)
                           : 0;
    if (i > 0 && !onPole && !pole[i - 1] && added < kMostAdded && swings(uvs[i - 1], best) &&
        previous[i - 1].point.DistanceBetween(p) > tolerance) {
      const double tm = 0.5 * (ts[i - 1] + ts[i]);
      if (tm > ts[i - 1] && tm < ts[i]) {
        // This sample is taken again after the one inserted before it.
        const auto at = static_cast<std::ptrdiff_t>(i);
        ts.insert(ts.begin() + at, tm);
        uvs.insert(uvs.begin() + at, QkVector2d());
        pole.insert(pole.begin() + at, 0);
        found.insert(found.begin() + at, QkVector2d());
        previous.insert(previous.begin() + at, Sample());
        inserted.insert(inserted.begin() + at, true);
        ++added;
        --i;
        continue;
      }
    }
    uvs[i] = best;
    far = std::fmax(far, feet[0].d);
    pole[i] = onPole;
  }
  // A curve may pass through a pole between two samples: its feet then jump along the pole's
  // row (by half a turn round a sphere's pole). The passage is found (the curve's point nearest
  // the pole) and becomes a sample on the pole.
  const double curveSize = qks::CurveSize(curve3d, range);
  for (size_t i = 1; anyPole && i < ts.size(); ++i) {
    if (pole[i - 1] || pole[i]) continue;
    for (int k = 0; k < 4; ++k) {
      if (!poleKnown[k]) continue;
      const int cd = poleSides[k][0];
      // The free parameter along the pole's row jumps by more than a quarter of its width.
      const double free0 = cd == 0 ? uvs[i - 1].y : uvs[i - 1].x;
      const double free1 = cd == 0 ? uvs[i].y : uvs[i].x;
      const double freeWidth = cd == 0 ? width.y : width.x;
      if (!(std::fabs(free1 - free0) > 0.25 * freeWidth)) continue;
      // The parameter of the curve's point nearest the pole, by golden sections.
      auto gap = [&](double t) {
        QkVector3d q;
        return curve3d.EvaluatePoint(t, q) == 1000 ? q.DistanceBetween(polePoint[k]) : HUGE_VAL;
      };
      double a = ts[i - 1], b = ts[i];
      const double g = 0.5 * (std::sqrt(5.0) - 1.0);
      double c = b - g * (b - a), d = a + g * (b - a), gc = gap(c), gd = gap(d);
      for (int it = 0; it < 100 && b - a > 1e-15 * std::fmax(1.0, std::fabs(a)); ++it) {
        if (gc < gd) {
          b = d, d = c, gd = gc;
          c = b - g * (b - a), gc = gap(c);
        } else {
          a = c, c = d, gc = gd;
          d = a + g * (b - a), gd = gap(d);
        }
      }
      const double tp = 0.5 * (a + b);
      QkVector3d at;
      if (curve3d.EvaluatePoint(tp, at) != 1000) continue;
      const double gp = at.DistanceBetween(polePoint[k]);
      if (!(gp <= std::fmax(tolerance, 1e-12 * curveSize))) continue;
      QkVector2d onPole = uvs[i - 1];
      const double constant = poleSides[k][1] ? (cd == 0 ? hi.x : hi.y) : (cd == 0 ? lo.x : lo.y);
      (cd == 0 ? onPole.x : onPole.y) = constant;
      ts.insert(ts.begin() + static_cast<std::ptrdiff_t>(i), tp);
      uvs.insert(uvs.begin() + static_cast<std::ptrdiff_t>(i), onPole);
      found.insert(found.begin() + static_cast<std::ptrdiff_t>(i), onPole);
      pole.insert(pole.begin() + static_cast<std::ptrdiff_t>(i), cd == 0 ? 2 : 1);
      previous.insert(previous.begin() + static_cast<std::ptrdiff_t>(i), Sample{at, gp});
      inserted.insert(inserted.begin() + static_cast<std::ptrdiff_t>(i), false);
      break;
    }
  }
  // A foot on a side that collapses to a point (a pole) has any value of the parameter along
  // that side: it takes the value the curve comes with or leaves with, the limit of its feet
  // along the direction in which it arrives or leaves. A curve that passes through a pole is
  // cut there into two pieces, the sample on the pole taken twice, once with each limit.
  size_t firstOff = 0;
  while (firstOff < ts.size() && pole[firstOff]) ++firstOff;
  if (firstOff == ts.size()) return QKG_FAIL(1001, "the curve lies on a pole of the surface");
  const double surfaceSize = qks::SurfaceSize(*this, box);
  // The free parameter of the foot of the pole moved by eta along the curve's tangent at t
  // (forwards or backwards), unwrapped near `near`: the limit of the curve's feet there.
  auto poleLimit = [&](size_t i, bool forwards, const QkVector2d& near, QkVector2d& out) {
    QkVector3d v[2], p;
    if (curve3d.Evaluate(ts[i], 1, forwards ? 2 : 1, v) != 1000 || !qkg::Finite(v[1]) ||
        !(v[1].Length() > 0))
      return false;
    const double eta = 1e-4 * std::fmax(surfaceSize, 1e-300);
    p = v[0] + v[1] * ((forwards ? eta : -eta) / v[1].Length());
    Foot ft;
    ft.u = near.x - (closedU ? std::floor((near.x - lo.x) / width.x) * width.x : 0.0);
    ft.v = near.y - (closedV ? std::floor((near.y - lo.y) / width.y) * width.y : 0.0);
    qks::PolishOnSurface(*this, box, p, ft);
    if (!std::isfinite(ft.u) || !std::isfinite(ft.v)) return false;
    out = uvs[i];
    if (pole[i] == 1) {
      out.x = ft.u + (closedU ? std::round((near.x - ft.u) / width.x) * width.x : 0.0);
    } else {
      out.y = ft.v + (closedV ? std::round((near.y - ft.v) / width.y) * width.y : 0.0);
    }
    return true;
  };
  std::vector<bool> poleCut(ts.size(), false);  // the second of a sample taken twice
  for (size_t i = 0; i < ts.size(); ++i) {
    if (!pole[i]) continue;
    const QkVector2d& from = uvs[i < firstOff ? firstOff : i - 1];
    const bool through = i > 0 && i + 1 < ts.size() && !pole[i - 1] && !pole[i + 1];
    QkVector2d before = uvs[i];
    if (pole[i] == 1)
      before.x = from.x;
    else
      before.y = from.y;
    // The limit where it differs from the neighbour's value (a curve that is no meridian):
    // along a meridian the neighbour's value is exact, the limit as found only near it.
    auto differs = [&](const QkVector2d& a, const QkVector2d& b) {
      return pole[i] == 1 ? std::fabs(a.x - b.x) > 1e-6 * width.x
                          : std::fabs(a.y - b.y) > 1e-6 * width.y;
    };
    QkVector2d limit;
    if (i > 0 && !pole[i - 1] && poleLimit(i, false, uvs[i - 1], limit) && differs(limit, before))
      before = limit;
    if (i == 0 && ts.size() > 1 && !pole[1] && poleLimit(i, true, uvs[1], limit) &&
        differs(limit, before))
      before = limit;
    uvs[i] = before;
    if (!through) continue;
    QkVector2d after = uvs[i + 1];
    (pole[i] == 1 ? after.y : after.x) = pole[i] == 1 ? before.y : before.x;
    const QkVector2d next = after;
    if (poleLimit(i, true, uvs[i + 1], limit) && differs(limit, next)) after = limit;
    ts.insert(ts.begin() + static_cast<std::ptrdiff_t>(i + 1), ts[i]);
    uvs.insert(uvs.begin() + static_cast<std::ptrdiff_t>(i + 1), after);
    found.insert(found.begin() + static_cast<std::ptrdiff_t>(i + 1), found[i]);
    pole.insert(pole.begin() + static_cast<std::ptrdiff_t>(i + 1), pole[i]);
    previous.insert(previous.begin() + static_cast<std::ptrdiff_t>(i + 1), previous[i]);
    inserted.insert(inserted.begin() + static_cast<std::ptrdiff_t>(i + 1), false);
    poleCut.insert(poleCut.begin() + static_cast<std::ptrdiff_t>(i + 1), true);
    ++i;
  }
  // Pieces between seam crossings: the stretches where the unwrapped parameters keep to one
  // copy of the domain.
  auto copyOf = [&](const QkVector2d& uv) {
    const double ku = closedU ? std::floor((uv.x - lo.x) / width.x) : 0.0;
    const double kv = closedV ? std::floor((uv.y - lo.y) / width.y) : 0.0;
    return std::make_pair(ku, kv);
  };
  // A sample on a seam belongs to the copies on both sides of it: it joins a neighbour's.
  std::vector<std::pair<double, double>> copies(ts.size());
  std::vector<std::pair<bool, bool>> onSeam(ts.size());
  for (size_t i = 0; i < ts.size(); ++i) {
    copies[i] = copyOf(uvs[i]);
    auto seam = [](double x, double low, double w) {
      const double f = (x - low) / w - std::floor((x - low) / w);
      return f <= 1e-9 || f >= 1.0 - 1e-9;
    };
    onSeam[i] = std::make_pair(closedU && seam(uvs[i].x, lo.x, width.x),
                               closedV && seam(uvs[i].y, lo.y, width.y));
  }
  qks::JoinSeamCopies(onSeam, copies);
  struct Piece {
    double a, b;
    std::pair<double, double> copy;
    size_t first, last;  // its samples
  };
  std::vector<Piece> pieces;
  size_t start = 0;
  double from = ts[0];
  for (size_t i = 1; i <= ts.size(); ++i) {
    if (i < ts.size() && copies[i] == copies[start] && !poleCut[i]) continue;
    if (i == ts.size()) {
      pieces.push_back({from, ts.back(), copies[start], start, ts.size() - 1});
      break;
    }
    if (poleCut[i]) {
      // Through a pole: the piece ends at the sample taken twice, the next starts there.
      pieces.push_back({from, ts[i], copies[start], start, i - 1});
      from = ts[i];
      start = i;
      continue;
    }
    // A crossing between samples i - 1 and i: the parameter where the foot leaves the copy of
    // sample i - 1 for that of sample i (the nearer of the two polished feet; each guess inside
    // its own copy, which on a seam is the one it joined).
    const auto k = copies[i - 1];
    const double tb = qks::SeamCrossing(*this, box, curve3d, ts[i - 1], ts[i], uvs[i - 1],
                                        QkVector2d(k.first, k.second), uvs[i],
                                        QkVector2d(copies[i].first, copies[i].second));
    pieces.push_back({from, tb, k, start, i - 1});
    from = tb;
    start = i;
  }
  // Each piece fitted as a UV curve following the curve's parameter, inside the domain. The fit
  // runs in parameters scaled by the surface's largest speed in each direction (model-space
  // length per unit of the parameter), so that each direction is held to what the tolerance
  // means in space: a direction measured in degrees beside one measured in [0, 1] would
  // otherwise be held to far less than its feet can be found to.
  const double size = qks::SurfaceSize(*this, box);
  QkVector2d speed(0.0, 0.0);
  for (int i = 0; i <= 8; ++i)
    for (int j = 0; j <= 8; ++j) {
      QkVector3d d[3];
      if (Evaluate(box.Evaluate(i / 8.0, j / 8.0), 1, 1, 1, 1, 1, d) != 1000) continue;
      const double su = d[2].Length(), sv = d[1].Length();
      if (std::isfinite(su)) speed.x = std::fmax(speed.x, su);
      if (std::isfinite(sv)) speed.y = std::fmax(speed.y, sv);
    }
  // A direction whose speed cannot be found: the surface's size over its width.
  auto fallback = [&](double w) { return std::fmax(size, 1e-300) / (w > 0.0 && w < 1e19 ? w : 1.0); };
  const QkVector2d scale(speed.x > 0.0 ? speed.x : fallback(width.x),
                         speed.y > 0.0 ? speed.y : fallback(width.y));
  const double uvTolerance = 0.25 * tolerance;
  // Where the curve and the surface are less than twice differentiable: the curve's knots of
  // multiplicity at least its degree less one, and the surface's knot lines of the same, each
  // strictly inside.
  std::vector<double> curveBreaks;
  std::vector<double> surfaceLines[2];
  {
    QkTA<double> knots;
    QkTA<uint32_t> mults;
    const uint32_t degree = curve3d.GetDegree();
    if (curve3d.GetKnots(knots, &mults) == 1000 && mults.GetSize() == knots.GetSize())
      for (uint32_t i = 0; i < knots.GetSize(); ++i)
        if (mults[i] + 1 >= degree && knots[i] > range.GetMin() && knots[i] < range.GetMax())
          curveBreaks.push_back(knots[i]);
    for (int d = 0; d < 2; ++d) {
      const QkSurfParamType dir = d == 0 ? QK_U_PARAM : QK_V_PARAM;
      const int32_t sd = GetDegree(dir);
      const double low = d == 0 ? lo.x : lo.y, high = d == 0 ? hi.x : hi.y;
      knots.ReSet();
      mults.ReSet();
      if (GetKnots(dir, knots, &mults) != 1000 || mults.GetSize() != knots.GetSize()) continue;
      for (uint32_t i = 0; i < knots.GetSize(); ++i)
        if (static_cast<int32_t>(mults[i]) + 1 >= sd && knots[i] > low && knots[i] < high)
          surfaceLines[d].push_back(knots[i]);
    }
    E_clrerr();
  }
  // The surface's speed along u and along v at a foot (inside the box): 0 where it cannot be
  // evaluated.
  auto speedAt = [&](QkVector2d uv) {
    uv.x = std::clamp(uv.x, lo.x, hi.x);
    uv.y = std::clamp(uv.y, lo.y, hi.y);
    QkVector3d d[3];
    if (Evaluate(uv, 1, 1, uv.x < hi.x ? 2 : 1, uv.y < hi.y ? 2 : 1, 1, d) != 1000 ||
        !qkg::Finite(d[1]) || !qkg::Finite(d[2]))
      return QkVector2d(0.0, 0.0);
    return QkVector2d(d[2].Length(), d[1].Length());
  };
  std::vector<QkBSplineCurve*> made;
  auto cleanup = [&]() {
    for (QkBSplineCurve* c : made) delete c;
  };
  second = 0.0;
  for (const Piece& piece : pieces) {
    if (!(piece.b > piece.a)) continue;
    const QkVector2d shift(piece.copy.first * width.x, piece.copy.second * width.y);
    // The guess for a parameter: the sampled foot nearest it, in the piece's copy.
    // The guess for a parameter: the sampled feet on either side of it, interpolated, in the
    // piece's copy.
    // The piece's samples and their neighbours, but not across a pole (whose sample is taken
    // twice, once in each piece).
    const size_t lowest = piece.first > 0 && !poleCut[piece.first] ? piece.first - 1 : piece.first;
    const size_t highest =
        piece.last + 1 < ts.size() && !poleCut[piece.last + 1] ? piece.last + 1 : piece.last;
    const auto first = ts.begin() + static_cast<std::ptrdiff_t>(lowest);
    const auto last = ts.begin() + static_cast<std::ptrdiff_t>(highest) + 1;
    auto guessAt = [&](double t) {
      const size_t j = static_cast<size_t>(std::lower_bound(first, last, t) - ts.begin());
      QkVector2d g = uvs[std::min(j, highest)];
      if (j > lowest && j <= highest && ts[j] > ts[j - 1]) {
        const double w = (t - ts[j - 1]) / (ts[j] - ts[j - 1]);
        g = uvs[j - 1] * (1.0 - w) + uvs[j] * w;
      }
      g.x = std::clamp(g.x, lo.x + shift.x, hi.x + shift.x);
      g.y = std::clamp(g.y, lo.y + shift.y, hi.y + shift.y);
      return g;
    };
    // No foot farther than the tolerance is handed to the fit where the samples on either side
    // lie nearer (a polish from a guess between feet that swing apart may stop on a side that
    // collapses to a point, or on a seam, short of the foot): it is polished again from those
    // samples' feet, and the nearest of the three taken where it is a foot where the normal
    // points at the point (a curve that strays from the surface between its samples); failing
    // that a search finds it, the foot nearest the guess of those as near as the nearest.
    auto bracket = [&](double t) {
      const size_t j = static_cast<size_t>(std::lower_bound(first, last, t) - ts.begin());
      return std::clamp(j, lowest + 1 <= highest ? lowest + 1 : lowest, highest);
    };
    auto nearEnough = [&](double t, const Foot& ft) {
      const size_t j = bracket(t);
      const double nearest = std::fmax(previous[j].d, j > lowest ? previous[j - 1].d : 0.0);
      return ft.d <= nearest + tolerance;
    };
    auto footFrom = [&](double t, const QkVector3d& p, const QkVector2d& g, Foot& ft) {
      const size_t j = bracket(t);
      for (size_t k : {j > lowest ? j - 1 : j, j}) {
        Foot other;
        other.u = uvs[k].x - shift.x;
        other.v = uvs[k].y - shift.y;
        qks::PolishOnSurface(*this, box, p, other);
        if (std::isfinite(other.d) && other.d < ft.d) ft = other;
      }
      if (ft.d <= tolerance || nearEnough(t, ft) || NormalFoot(*this, box, p, ft)) return true;
      std::vector<Foot> feet;
      if (qks::SurfaceFeet(*this, box, p, tolerance, nullptr, 1, feet) != 1000 || feet.empty())
        return false;
      double nearest = HUGE_VAL;
      for (const Foot& h : feet) nearest = std::fmin(nearest, h.d);
      double closest = HUGE_VAL;
      for (const Foot& h : feet) {
        const double gap = std::hypot((h.u - g.x) / width.x, (h.v - g.y) / width.y);
        if (h.d <= nearest + tolerance && gap < closest) {
          closest = gap;
          ft = h;
        }
      }
      return true;
    };
    // The foot polished from the guess. A parameter that barely moves the point (the one along
    // a pole's row near the pole) keeps the guess's value where that moves the foot by at most a
    // thousandth of the tolerance, or by no more than the rounding of the point's coordinates
    // (a short edge near a pole is held to less than they can tell): the foot is then as smooth
    // as the curve, not as the search's noise.
    const std::function<bool(double, QkVector3d&)> f = [&](double t, QkVector3d& out) {
      QkVector3d p;
      if (curve3d.EvaluatePoint(t, p) != 1000) return false;
      const QkVector2d g = guessAt(t) - shift;
      Foot ft;
      ft.u = g.x;
      ft.v = g.y;
      qks::PolishOnSurface(*this, box, p, ft);
      if (!std::isfinite(ft.d)) return false;
      if (ft.d > tolerance && onSide(ft) && !nearEnough(t, ft) && !footFrom(t, p, g, ft))
        return false;
      const double rounding = 16.0 * std::numeric_limits<double>::epsilon() *
                              std::fmax(std::fabs(p.x), std::fmax(std::fabs(p.y), std::fabs(p.z)));
      const double unseen = std::fmax(1e-3 * tolerance, rounding);
      for (int side = 0; side < 2; ++side) {
        const QkVector2d keep = side == 0 ? QkVector2d(g.x, ft.v) : QkVector2d(ft.u, g.y);
        // A parameter the polish left at the guess's value is kept as it is (its point is the
        // foot's own): most feet of a curve along an iso line keep one.
        if (keep.x == ft.u && keep.y == ft.v) continue;
        QkVector3d q;
        if (EvaluatePoint(keep, q) == 1000 && q.DistanceBetween(ft.point) <= unseen) {
          ft.u = keep.x;
          ft.v = keep.y;
          ft.point = q;
          ft.d = q.DistanceBetween(p);
        }
      }
      out = QkVector3d(ft.u, ft.v, 0.0);
      return true;
    };
    const std::function<bool(double, QkVector3d&)> scaled = [&](double t, QkVector3d& out) {
      QkVector3d uv;
      if (!f(t, uv)) return false;
      out = QkVector3d(uv.x * scale.x, uv.y * scale.y, 0.0);
      return true;
    };
    // The fit breaks where the feet lose smoothness, so that each stretch it fits is smooth: at
    // the curve's knots and where the feet cross the surface's knot lines, wherever either is
    // less than twice differentiable. (Where the two parameterisations differ, a rational circle
    // on a rational cylinder whose seams lie apart, the feet's second derivative jumps there, and
    // a fit across it would need a thousand spans.)
    std::vector<double> breaks = curveBreaks;
    for (int d = 0; d < 2; ++d) {
      if (surfaceLines[d].empty()) continue;
      auto coordinate = [&](double t, double& x) {
        QkVector3d uv;
        if (!f(t, uv)) return false;
        QkSurfParamType dir = QK_U_PARAM;
        if (IsSingularity(QkVector2d(uv.x, uv.y), dir)) return false;
        x = d == 0 ? uv.x : uv.y;
        return true;
      };
      std::vector<double> at{piece.a};
      for (double t : ts)
        if (t > piece.a && t < piece.b) at.push_back(t);
      at.push_back(piece.b);
      double ta = at[0], xa = 0.0;
      bool known = coordinate(ta, xa);
      for (size_t i = 1; i < at.size(); ++i) {
        const double tb = at[i];
        double xb = 0.0;
        const bool knownB = coordinate(tb, xb);
        // Only a real crossing: a curve along a knot line (its feet's rounding about the
        // line) crosses nothing.
        const double noise = 1e-9 * (d == 0 ? width.x : width.y);
        for (double line : surfaceLines[d]) {
          if (!known || !knownB || !((xa - line) * (xb - line) < 0.0) ||
              std::fabs(xa - line) <= noise || std::fabs(xb - line) <= noise)
            continue;
          double lo = ta, hi = tb;
          for (int it = 0; it < 60 && hi - lo > 1e-15 * std::fmax(1.0, std::fabs(lo)); ++it) {
            const double tm = 0.5 * (lo + hi);
            double xm = 0.0;
            if (!coordinate(tm, xm)) break;
            if ((xm - line) * (xa - line) > 0.0)
              lo = tm;
            else
              hi = tm;
          }
          breaks.push_back(0.5 * (lo + hi));
        }
        ta = tb;
        xa = xb;
        known = knownB;
      }
    }
    // The fit breaks at the samples taken half way (where the feet move fast: a swing round a
    // side that collapses to a point, or a stretch the curve runs through quickly), so that it
    // fits each stretch between them on its own instead of halving its way down to them.
    std::vector<double> cutsAdded;
    for (size_t j = piece.first; j <= piece.last; ++j)
      if (inserted[j] && ts[j] > piece.a && ts[j] < piece.b) cutsAdded.push_back(ts[j]);
    // Near a side that collapses to a point the free parameter moves the point by far less than
    // the surface's largest speed says: held to the tolerance by that, a curve passing near the
    // point would need its feet's swing fitted far more closely than they can be told (and than
    // their polish and the guesses they keep give them). Where the feet's speed along the free
    // parameter falls below a sixteenth of the largest, the fit breaks wherever that speed passes
    // into another octave, and each stretch there is held in a measure of its own: twice the
    // largest speed at its samples and ends. So where the free parameter swings round there, by
    // more than a sixty-fourth of the box in all between samples off the side, and where the fit
    // held by the largest speed fails; elsewhere (a meridian, an edge along the box's side into
    // a corner that collapses) the parameter keeps one value but for the noise of its feet,
    // which the largest speed holds as well as any.
    std::vector<double> speedCuts;
    // Per sample of the piece, in order: the feet's speed, and whether it is of the largest class
    // (none where no sample is slow).
    std::vector<std::pair<QkVector2d, bool>> fastAt;
    double swing = 0.0;
    if (anyPole) {
      // The class of a speed: 0 at a sixteenth of the largest or more, else 1 + its octave
      // below that.
      auto octave = [](double speed, double largest) {
        const double r = speed / largest;
        if (!(r < 0.0625)) return 0.0;
        return 1.0 + std::floor(-std::log2(16.0 * std::fmax(r, 1e-12)));
      };
      bool slowBefore = false, any = false;
      QkVector2d before(-1.0, -1.0);
      for (size_t j = piece.first; j <= piece.last; ++j) {
        if (!(ts[j] >= piece.a && ts[j] <= piece.b)) continue;
        const QkVector2d speed = speedAt(uvs[j] - shift);
        const QkVector2d k(freeDirection[0] ? octave(speed.x, scale.x) : 0.0,
                           freeDirection[1] ? octave(speed.y, scale.y) : 0.0);
        const bool slow = k.x > 0.0 || k.y > 0.0;
        if (j > piece.first && (slow || slowBefore) && !pole[j] && !pole[j - 1])
          swing += (freeDirection[0] ? std::fabs(uvs[j].x - uvs[j - 1].x) / width.x : 0.0) +
                   (freeDirection[1] ? std::fabs(uvs[j].y - uvs[j - 1].y) / width.y : 0.0);
        slowBefore = slow;
        any = any || slow;
        if (before.x >= 0.0 && (k.x != before.x || k.y != before.y)) speedCuts.push_back(ts[j]);
        before = k;
        fastAt.push_back({speed, !slow});
      }
      if (!any) fastAt.clear();
      // Towards an end on the side itself (a curve that ends at the point, or passes it within
      // the tolerance and is cut there) the feet may still swing round within the last stretch,
      // by as much as the curve passes beside the point: the fit breaks in halves towards that
      // end until the curve's points lie within the tolerance of it.
      for (int end = 0; end < 2 && any; ++end) {
        const size_t j = end == 0 ? piece.first : piece.last;
        const size_t k = end == 0 ? piece.first + 1 : piece.last - 1;
        if (!pole[j] || piece.first == piece.last || ts[j] != (end == 0 ? piece.a : piece.b))
          continue;
        QkVector3d at;
        if (curve3d.EvaluatePoint(ts[j], at) != 1000) continue;
        double step = 0.5 * (ts[k] - ts[j]);
        for (int n = 0; n < 60; ++n, step *= 0.5) {
          const double t = ts[j] + step;
          QkVector3d q;
          if (t == ts[j] || curve3d.EvaluatePoint(t, q) != 1000 ||
              !(q.DistanceBetween(at) > tolerance))
            break;
          speedCuts.push_back(t);
        }
      }
    }
    // The fit in stretches, each in its own measure where it is slow.
    qkg::WorkStack work;
    ::curve fit;
    std::vector<double> quickCuts;  // where the feet move fast; found when a fit fails
    auto inStretches = [&](bool local) {
      std::vector<double> all = breaks;
      all.insert(all.end(), cutsAdded.begin(), cutsAdded.end());
      all.insert(all.end(), quickCuts.begin(), quickCuts.end());
      if (local) all.insert(all.end(), speedCuts.begin(), speedCuts.end());
      const std::vector<double> cuts = Cuts(piece.a, piece.b, all);
      std::vector<QkVector2d> scales(cuts.size() - 1, scale);
      if (local) {
        // Each slow stretch's measure: the largest speed at the samples within it and at its
        // ends (a sample on a cut belongs to both stretches).
        std::vector<QkVector2d> largest(scales.size(), QkVector2d(0.0, 0.0));
        std::vector<bool> fast(scales.size(), false);
        auto stretchOf = [&](double t) {
          const size_t k =
              static_cast<size_t>(std::upper_bound(cuts.begin(), cuts.end(), t) - cuts.begin());
          return std::min(k == 0 ? 0 : k - 1, scales.size() - 1);
        };
        auto widen = [&](size_t k, const QkVector2d& speed) {
          largest[k].x = std::fmax(largest[k].x, speed.x);
          largest[k].y = std::fmax(largest[k].y, speed.y);
        };
        for (size_t k = 0; k < scales.size(); ++k)
          for (double t : {cuts[k], cuts[k + 1]}) {
            QkVector3d uv;
            if (f(t, uv)) widen(k, speedAt(QkVector2d(uv.x, uv.y)));
          }
        // (Measured only where some sample is slow: fastAt holds every sample's speed.)
        size_t at = 0;
        for (size_t j = piece.first; j <= piece.last; ++j) {
          if (!(ts[j] >= piece.a && ts[j] <= piece.b)) continue;
          const size_t k = stretchOf(ts[j]);
          const auto& [speed, isFast] = fastAt[at++];
          widen(k, speed);
          if (k > 0 && ts[j] == cuts[k]) widen(k - 1, speed);
          if (isFast) fast[k] = true;
        }
        for (size_t k = 0; k < scales.size(); ++k) {
          if (fast[k]) continue;
          if (freeDirection[0])
            scales[k].x = std::clamp(2.0 * largest[k].x, 1e-9 * scale.x, scale.x);
          if (freeDirection[1])
            scales[k].y = std::clamp(2.0 * largest[k].y, 1e-9 * scale.y, scale.y);
        }
      }
      return Fit(f, cuts, uvTolerance, fit, work.get(), &scales);
    };
    const bool local = !fastAt.empty() && swing > 1.0 / 64.0;
    // In stretches; where that fails and some stretch is slow, each slow one in its own measure.
    auto inStretchesOrLocal = [&] {
      int32_t r = inStretches(local);
      if (r != 1000 && !local && !fastAt.empty()) {
        qkos_ClearTrace();
        r = inStretches(true);
      }
      return r;
    };
    // A piece cut where the curve passes through the point (or within the tolerance of it).
    const bool passage = poleCut[piece.first] ||
                         (piece.last + 1 < ts.size() && poleCut[piece.last + 1]);
    if (cutsAdded.empty() && !local) {
      rc = Fit(scaled, Cuts(piece.a, piece.b, breaks), uvTolerance, fit, work.get());
      if (rc == 1000) {
        // Back to the surface's parameters (a B-spline scaled is its poles scaled).
        for (int32_t i = 0; i <= fit.n; ++i) {
          fit.P[i].x /= scale.x;
          fit.P[i].y /= scale.y;
        }
      } else if (!fastAt.empty() && passage) {
        qkos_ClearTrace();
        rc = inStretches(true);
      }
    } else {
      rc = inStretchesOrLocal();
    }
    // A curve whose parameter runs through most of its points within a short stretch of it (a
    // conic written as one rational arc with a heavy middle weight, a hyperbola passing near a
    // cone's apex): between two samples its feet cross most of the box, and the fit's halving
    // stalls long before its spans come down to that stretch. The fit breaks there: between each
    // two samples of the piece whose feet lie more than a sixteenth of the box apart (and whose
    // points lie farther apart than the tolerance), half way, and so on in each half, until
    // they do not; each stretch between the breaks is then fitted on its own.
    if (rc != 1000) {
      std::vector<double> at{piece.a};
      for (size_t j = piece.first; j <= piece.last; ++j)
        if (ts[j] > piece.a && ts[j] < piece.b) at.push_back(ts[j]);
      at.push_back(piece.b);
      struct Stop {
        double t;
        QkVector3d uv, p;
      };
      auto stop = [&](double t, Stop& s) {
        s.t = t;
        return f(t, s.uv) && curve3d.EvaluatePoint(t, s.p) == 1000;
      };
      auto apart = [&](const Stop& a, const Stop& b) {
        return sixteenthApart(a.uv.x, a.uv.y, b.uv.x, b.uv.y) &&
               a.p.DistanceBetween(b.p) > tolerance;
      };
      std::vector<std::pair<Stop, Stop>> open;
      Stop a;
      bool known = stop(at[0], a);
      for (size_t j = 1; known && j < at.size(); ++j) {
        Stop b;
        if (!(known = stop(at[j], b))) break;
        open.push_back({a, b});
        // Halved depth first, so that a bound on the breaks keeps damaged input short.
        while (!open.empty() && quickCuts.size() < static_cast<size_t>(kMostAdded)) {
          const auto [l, r] = open.back();
          open.pop_back();
          if (!apart(l, r)) continue;
          Stop m;
          const double tm = 0.5 * (l.t + r.t);
          if (!(tm > l.t && tm < r.t) || !stop(tm, m)) continue;
          quickCuts.push_back(tm);
          open.push_back({m, r});
          open.push_back({l, m});
        }
        open.clear();
        a = b;
      }
      if (known && !quickCuts.empty()) {
        qkos_ClearTrace();
        rc = inStretchesOrLocal();
      }
    }
    if (rc != 1000) {
      cleanup();
      return rc;
    }
    // Inside the domain: the poles kept in the box (the curve lies in their hull).
    for (int32_t i = 0; i <= fit.n; ++i) {
      fit.P[i].x = std::clamp(fit.P[i].x, lo.x, hi.x);
      fit.P[i].y = std::clamp(fit.P[i].y, lo.y, hi.y);
    }
    // How far the UV curve lifted back lies from the curve.
    for (int i = 0; i <= 32; ++i) {
      const double t = piece.a + (piece.b - piece.a) * i / 32;
      point uv;
      QkVector3d on, p;
      if (N_curevn(&fit, t, t < piece.b ? 2 : 1, &uv) != 0 ||
          EvaluatePoint(QkVector2d(uv.x, uv.y), on) != 1000 || curve3d.EvaluatePoint(t, p) != 1000) {
        E_clrerr();
        cleanup();
        return QKG_FAIL(1001, "dropped curve cannot be evaluated");
      }
      second = std::fmax(second, on.DistanceBetween(p));
    }
    if (U_cur3t2(&fit) != 0) {
      cleanup();
      return QKG_NURBS_FAIL();
    }
    QkBSplineCurve* uvCurve = nullptr;
    if ((rc = qkg::NewCurve(context, 2, &fit, uvCurve)) != 1000) {
      cleanup();
      return rc;
    }
    made.push_back(uvCurve);
  }
  if ((rc = HandOver(made, uvCurves)) != 1000) return rc;
  distance = far;
  return 1000;
}
