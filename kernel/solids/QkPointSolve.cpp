// Point solves of the kernel's curves and surfaces: the closest points of a model point over an
// interval or a UV box. Start points come from samples of every knot span and from OCCT's
// extrema on the bridged copy; each is polished by Newton steps on the object's own evaluation
// (Gauss-Newton where a class gives no second derivatives), kept inside the interval or box by
// fixing a parameter that runs into its bound. Minima that form a row of equal distances (a pole,
// a point on an axis of revolution, the centre of a circle) are given as the row's two ends.
#include <algorithm>
#include <cmath>
#include <limits>

#include "QkOcctGeometry.h"
#include "QkSurfaceForm.h"
#include "QkSearchSupport.h"
#include "qk/QkOffsetSurface.h"

namespace qks {

namespace {

constexpr int kSteps = 400;  // a start on the far side of a bend walks a long way
constexpr int kHalvings = 40;
constexpr uint32_t kCurvePerSpan = 8;
constexpr uint32_t kSurfacePerSpan = 6;
constexpr size_t kMostSeeds = 400;

double Dist(const QkVector3d& a, const QkVector3d& b) { return a.DistanceBetween(b); }

// A parameter step that is rounding only: within this share of the larger of the box's width
// and the parameter's own size (64 rounding units).
constexpr double kParameterRounding = 64.0 * std::numeric_limits<double>::epsilon();

// How far a distance between the two points can be off by rounding alone: a point evaluated on
// a curve or surface carries a few rounding units of its coordinates' size, whatever the
// distance. Far from the origin this is far more than a rounding unit of the distance itself.
double DistanceRounding(const QkVector3d& a, const QkVector3d& b) {
  const double size = std::fmax(std::fmax(std::fabs(a.x), std::fabs(a.y)),
                                std::fmax(std::fmax(std::fabs(a.z), std::fabs(b.x)),
                                          std::fmax(std::fabs(b.y), std::fabs(b.z))));
  return 16.0 * std::numeric_limits<double>::epsilon() * size;
}

// Whether a whole Newton step that the distance does not show nearer is still to be taken: the
// decrease it promises (`promised`, of half the squared distance) is below what the distances
// can tell apart, and the distance after it is not farther beyond that rounding. Newton's step
// is then better than anything the distance could choose; a halved step would stop short of the
// foot by as much as the step itself.
bool WithinRounding(const Foot& f, const Foot& next, double promised, const QkVector3d& P) {
  const double rounding = DistanceRounding(P, f.point);
  if (!(next.d <= f.d + rounding)) return false;
  return std::fabs(promised) <= rounding * std::fmax(f.d, rounding);
}

// Newton steps on |C(t) - P|^2 over [a, b]; a step that does not bring the point nearer is
// halved. Without derivatives from the curve, a golden-section search over [lo, hi].
void PolishCurve(const QkCurve& c, double a, double b, double lo, double hi, const QkVector3d& P,
                 Foot& f) {
  for (int it = 0; it < kSteps; ++it) {
    QkVector3d D[3];
    const int n = CurveDerivs(c, f.u, f.u < b ? 2 : 1, D);
    if (n < 0) return;
    if (n == 0) {
      // Golden section on the bracket.
      const double g = 0.5 * (std::sqrt(5.0) - 1.0);
      double x0 = lo, x1 = hi;
      for (int k = 0; k < 200 && x1 - x0 > 1e-15 * std::fmax(1.0, std::fabs(x0)); ++k) {
        const double m1 = x1 - g * (x1 - x0), m2 = x0 + g * (x1 - x0);
        QkVector3d p1, p2;
        if (c.EvaluatePoint(m1, p1) != 1000 || c.EvaluatePoint(m2, p2) != 1000) return;
        if (Dist(p1, P) < Dist(p2, P))
          x1 = m2;
        else
          x0 = m1;
      }
      Foot g2 = f;
      g2.u = 0.5 * (x0 + x1);
      if (c.EvaluatePoint(g2.u, g2.point) == 1000 && (g2.d = Dist(g2.point, P)) <= f.d) f = g2;
      return;
    }
    const QkVector3d r = D[0] - P;
    const double g = r.Dot(D[1]);
    double h = D[1].Dot(D[1]) + (n >= 2 ? r.Dot(D[2]) : 0.0);
    if (!(h > 0.0)) h = D[1].Dot(D[1]);
    if (!(h > 0.0) || g == 0.0) return;
    double step = -g / h;
    if (!std::isfinite(step)) return;
    const bool settled = std::fabs(step) <= 1e-15 * std::fmax(1.0, std::fabs(f.u));
    Foot next = f;
    bool nearer = false;
    for (int k = 0; k < kHalvings && !nearer; ++k, step *= 0.5) {
      next.u = std::clamp(f.u + step, a, b);
      if (c.EvaluatePoint(next.u, next.point) != 1000) return;
      next.d = Dist(next.point, P);
      nearer = next.d <= f.d * (1.0 + 1e-13) + 1e-300;
      if (!nearer && k == 0 && WithinRounding(f, next, 0.5 * g * (next.u - f.u), P)) {
        f = next;
        return;
      }
    }
    if (!nearer) return;
    // A step that rounds away to nothing leaves the foot where it is: the next would repeat it.
    const bool still = next.u == f.u;
    f = next;
    if (settled || still) return;
  }
}

// The same on a surface over the box; a parameter at its bound whose gradient points out of the
// box is held there.
void PolishSurface(const QkSurface& s, const QkExtent2d& box, const QkVector3d& P, Foot& f) {
  const QkVector2d lo = box.GetMin(), hi = box.GetMax();
  Foot before = f;  // the foot one step back
  for (int it = 0; it < kSteps; ++it) {
    QkVector3d D[6];
    const int n = SurfaceDerivs(s, QkVector2d(f.u, f.v), f.u < hi.x ? 2 : 1, f.v < hi.y ? 2 : 1, D);
    if (n < 1) return;
    const QkVector3d r = D[0] - P;
    const double gu = r.Dot(D[1]), gv = r.Dot(D[2]);
    const double suu = D[1].Dot(D[1]), svv = D[2].Dot(D[2]), suv = D[1].Dot(D[2]);
    // On a row that collapses to a point (a pole, an apex) a parameter along it moves the point
    // not at all: its derivatives there are rounding, and a step they ask for is noise (a
    // jump to the box's end along the row). It is held, and the other parameter steps off the
    // row along the line it lies on.
    const bool rowU = suu <= 1e-24 * svv, rowV = svv <= 1e-24 * suu;
    const bool fixU = (f.u <= lo.x && gu > 0) || (f.u >= hi.x && gu < 0) || lo.x == hi.x || rowU;
    const bool fixV = (f.v <= lo.y && gv > 0) || (f.v >= hi.y && gv < 0) || lo.y == hi.y || rowV;
    if (fixU && fixV) return;
    double huu = suu + (n >= 2 ? r.Dot(D[3]) : 0.0);
    double hvv = svv + (n >= 2 ? r.Dot(D[5]) : 0.0);
    double huv = suv + (n >= 2 ? r.Dot(D[4]) : 0.0);
    double du = 0.0, dv = 0.0;
    auto solve = [&](double a, double b, double c) {
      // [a c; c b] (du, dv) = -(gu, gv), with fixed parameters left out.
      if (fixU) {
        if (!(b > 0)) return false;
        dv = -gv / b;
        return true;
      }
      if (fixV) {
        if (!(a > 0)) return false;
        du = -gu / a;
        return true;
      }
      const double det = a * b - c * c;
      if (!(a > 0) || !(b > 0) || !(det > 1e-14 * a * b)) return false;
      du = -(b * gu - c * gv) / det;
      dv = -(a * gv - c * gu) / det;
      return true;
    };
    if (!solve(huu, hvv, huv) && !solve(suu, svv, suv)) {
      du = fixU || !(suu > 0) ? 0.0 : -gu / suu;
      dv = fixV || !(svv > 0) ? 0.0 : -gv / svv;
    }
    if (!std::isfinite(du) || !std::isfinite(dv) || (du == 0.0 && dv == 0.0)) return;
    const bool settled = std::fabs(du) <= 1e-15 * std::fmax(1.0, std::fabs(f.u)) &&
                         std::fabs(dv) <= 1e-15 * std::fmax(1.0, std::fabs(f.v));
    Foot next = f;
    bool nearer = false;
    int tries = 0;
    for (; tries < kHalvings && !nearer; ++tries, du *= 0.5, dv *= 0.5) {
      next.u = std::clamp(f.u + du, lo.x, hi.x);
      next.v = std::clamp(f.v + dv, lo.y, hi.y);
      if (s.EvaluatePoint(QkVector2d(next.u, next.v), next.point) != 1000) return;
      next.d = Dist(next.point, P);
      nearer = next.d <= f.d * (1.0 + 1e-13) + 1e-300;
      if (!nearer && tries == 0 &&
          WithinRounding(f, next, 0.5 * (gu * (next.u - f.u) + gv * (next.v - f.v)), P)) {
        f = next;
        return;
      }
    }
    if (!nearer) return;
    // Steps that lead nowhere end the polish. A whole step to the same point (to the rounding of
    // its coordinates) runs along a row that collapses to it (a pole): the derivative along the
    // row is rounding only, so the step spans the row and would come back the next time. A step
    // of the size of the box's rounding back to the parameters of the step before is rounding
    // going to and fro at the foot (larger steps to and fro still close in on it).
    if (tries == 1 && next.point.DistanceBetween(f.point) <= DistanceRounding(next.point, f.point))
      return;
    if (it > 0 && next.u == before.u && next.v == before.v &&
        std::fabs(next.u - f.u) <= kParameterRounding * std::fmax(hi.x - lo.x, std::fabs(f.u)) &&
        std::fabs(next.v - f.v) <= kParameterRounding * std::fmax(hi.y - lo.y, std::fabs(f.v))) {
      if (before.d < f.d) f = before;
      return;
    }
    const bool still = next.u == f.u && next.v == f.v;
    before = f;
    f = next;
    if (settled || still) return;
  }
}

// A parameter near a bound is put on it when the point there is as near (to rounding): a foot on
// a seam or a pole row lies there exactly, though the distance cannot tell the last digits.
// `at` evaluates a foot at its parameters.
template <class At>
void Snap(Foot& f, double Foot::*x, double lo, double hi, At at) {
  const double eps = 1e-6 * (hi - lo);
  for (double bound : {lo, hi}) {
    if (f.*x == bound || std::fabs(f.*x - bound) > eps) continue;
    Foot g = f;
    g.*x = bound;
    if (at(g) && g.d <= f.d * (1.0 + 1e-12) + 1e-300) {
      f = g;
      return;
    }
  }
}

// Orders the feet: nearest first, distances within `slack` of each other as ties broken by u,
// then v (insertion sort: the tie test is not transitive).
void Order(std::vector<Foot>& feet, double slack) {
  for (size_t i = 1; i < feet.size(); ++i) {
    Foot f = feet[i];
    size_t j = i;
    auto before = [&](const Foot& a, const Foot& b) {
      if (a.d < b.d - slack) return true;
      if (a.d > b.d + slack) return false;
      if (a.u != b.u) return a.u < b.u;
      return a.v < b.v;
    };
    while (j > 0 && before(f, feet[j - 1])) {
      feet[j] = feet[j - 1];
      --j;
    }
    feet[j] = f;
  }
}

// Drops feet that repeat another's parameters (within `eu`, `ev`), keeping the nearer.
void Unique(std::vector<Foot>& feet, double eu, double ev) {
  std::vector<Foot> kept;
  for (const Foot& f : feet) {
    bool seen = false;
    for (Foot& k : kept)
      if (std::fabs(k.u - f.u) <= eu && std::fabs(k.v - f.v) <= ev) {
        if (f.d < k.d) k = f;
        seen = true;
        break;
      }
    if (!seen) kept.push_back(f);
  }
  feet.swap(kept);
}

// Rows of equal minima along one parameter: feet on one line of the other parameter whose
// neighbours are joined by equal distances (tested at their midpoint) become the row's two ends,
// which run on to the bound when the stretch up to it is equally near. `along` 0 moves u (rows
// of constant v), 1 moves v. `at` gives the foot at (u, v).
template <class At>
void Rows(std::vector<Foot>& feet, int along, double lo, double hi, double eAcross, double best,
          double rowEps, At at) {
  auto key = [&](const Foot& f) { return along == 0 ? f.u : f.v; };
  auto across = [&](const Foot& f) { return along == 0 ? f.v : f.u; };
  auto flat = [&](double d) { return std::fabs(d - best) <= rowEps; };
  std::vector<Foot> sorted = feet;
  std::sort(sorted.begin(), sorted.end(), [&](const Foot& a, const Foot& b) {
    if (across(a) != across(b)) return across(a) < across(b);
    return key(a) < key(b);
  });
  std::vector<Foot> out;
  size_t i = 0;
  while (i < sorted.size()) {
    size_t j = i + 1;
    while (j < sorted.size() && std::fabs(across(sorted[j]) - across(sorted[i])) <= eAcross) ++j;
    // [i, j) share the line; join neighbours.
    size_t k = i;
    while (k < j) {
      size_t e = k;
      while (e + 1 < j && flat(sorted[e].d) && flat(sorted[e + 1].d)) {
        Foot mid;
        if (!at(0.5 * (key(sorted[e]) + key(sorted[e + 1])), across(sorted[e]), mid) || !flat(mid.d))
          break;
        ++e;
      }
      if (e > k) {
        Foot first = sorted[k], last = sorted[e];
        Foot end;
        if (key(first) > lo && at(lo, across(first), end) && flat(end.d)) {
          Foot mid;
          if (at(0.5 * (lo + key(first)), across(first), mid) && flat(mid.d)) first = end;
        }
        if (key(last) < hi && at(hi, across(last), end) && flat(end.d)) {
          Foot mid;
          if (at(0.5 * (hi + key(last)), across(last), mid) && flat(mid.d)) last = end;
        }
        out.push_back(first);
        out.push_back(last);
      } else {
        out.push_back(sorted[k]);
      }
      k = e + 1;
    }
    i = j;
  }
  feet.swap(out);
}

// Keeps what the request asks: within the tolerance of the best (requested 1) or the best only,
// none beyond the bound; ordered.
void Select(std::vector<Foot>& feet, double tolerance, double rowEps, const double* bound,
            int32_t requested) {
  if (feet.empty()) return;
  double best = feet[0].d;
  for (const Foot& f : feet) best = std::fmin(best, f.d);
  const double keep = std::fmax(tolerance, rowEps);
  std::vector<Foot> kept;
  for (const Foot& f : feet)
    if (f.d <= best + keep && (!bound || f.d <= *bound)) kept.push_back(f);
  Order(kept, rowEps);
  if (requested == 0 && kept.size() > 1) kept.resize(1);
  feet.swap(kept);
}

int32_t CheckRequest(const QkVector3d& point, double tolerance, const double* bound,
                     int32_t requested) {
  if (!qkg::Finite(point)) return QKG_FAIL(1001, "point not finite");
  if (!std::isfinite(tolerance)) return QKG_FAIL(1001, "tolerance not finite");
  if (bound && std::isnan(*bound)) return QKG_FAIL(1001, "bound not a number");
  if (requested != 0 && requested != 1) return QKG_FAIL(1007, "requested kind is not 0 or 1");
  return 1000;
}

// On a plane or a surface of revolution the foot near the start is known in closed form: it
// replaces the start when the two lie close (the point well inside the surface's curvature
// radii), and the polish only confirms it (to the last digits of the record's own evaluation).
void StartFromForm(const QkSurface& s, const QkExtent2d& box, const QkVector3d& point, Foot& f) {
  const qkform::Form* form = qkform::FormOf(s);
  if (!form) return;
  QkVector2d uv;
  double reach = HUGE_VAL;
  if (!qkform::Foot(*form, point, QkVector2d(f.u, f.v), uv, reach) || !(reach < 0.5)) return;
  const QkVector2d lo = box.GetMin(), hi = box.GetMax();
  uv.x = std::clamp(uv.x, lo.x, hi.x);
  uv.y = std::clamp(uv.y, lo.y, hi.y);
  if (std::fabs(uv.x - f.u) > 0.25 * (hi.x - lo.x) || std::fabs(uv.y - f.v) > 0.25 * (hi.y - lo.y))
    return;
  f.u = uv.x;
  f.v = uv.y;
}

// The nearest foot of the point in closed form on a plane or a surface of revolution (its copy
// nearest `near`: the grid's seeds and the rows along a seam find the others); false where the
// surface has no such form or the form gives no nearest foot (beyond the curvature's reach,
// outside the record's turn or generator).
bool FormFoot(const QkSurface& s, const QkVector3d& point, const QkVector2d& near,
              std::vector<QkVector2d>& feet) {
  const qkform::Form* form = qkform::FormOf(s);
  if (!form) return false;
  QkVector2d uv;
  double reach = HUGE_VAL;
  QkVector3d at = point;
  bool onAxis = false;
  if (form->shape == qkform::Form::kRevolution) {
    // On the axis every turn of the generator holds a foot, all as near (the generator's nearest
    // point in its half plane): the one in the half plane of `near`, from a point moved a
    // billionth of the surface's size towards it.
    const QkVector3d q = point - form->origin;
    onAxis = std::hypot(q.Dot(form->x), q.Dot(form->y)) <= 1e-12 * form->size;
    if (onAxis) {
      QkVector3d p;
      if (s.EvaluatePoint(near, p) != 1000) return false;
      QkVector3d out = (p - form->origin) - form->z * (p - form->origin).Dot(form->z);
      if (!(out.Length() > 1e-12 * form->size)) out = form->x;
      at = point + out * (1e-9 * form->size / out.Length());
    }
  }
  if (!qkform::Foot(*form, at, near, uv, reach) || !(onAxis || reach < 0.5)) return false;
  // The copy nearest `near` may lie a whole turn beyond the record's domain (`near` across the
  // seam from the foot): the copy inside it, which the caller would otherwise clamp onto the
  // seam, as far from the foot as the turn takes it.
  if (form->shape == qkform::Form::kRevolution && form->angle.closed) {
    const bool alongU = form->angleDir == 0;
    double& a = alongU ? uv.x : uv.y;
    const double lo = alongU ? form->domain.GetMin().x : form->domain.GetMin().y;
    const double hi = alongU ? form->domain.GetMax().x : form->domain.GetMax().y;
    if (a < lo) a += hi - lo;
    if (a > hi) a -= hi - lo;
  }
  feet.push_back(uv);
  return true;
}

// The samples of the last curves searched, kept per thread: a curve's points are often asked for
// one after another (a curve compared with another at many points), and its samples over the
// same interval are the same for each. Kept for plain B-spline curves only, whose points follow
// from their record alone; named by the curve, its record's print and the interval, so that a
// record edited in place or another curve at the same address is sampled afresh.
struct KeptCurveSamples {
  const QkCurve* curve = nullptr;
  uint64_t print = 0;
  double a = 0, b = 0;
  std::vector<double> ts;
  std::vector<QkVector3d> points;
};
// The most recently used first; samples longer than kMostKeptSamples are not kept.
constexpr size_t kKeptCurveSamples = 4;
constexpr size_t kMostKeptSamples = 1 << 16;
thread_local KeptCurveSamples t_keptCurveSamples[kKeptCurveSamples];

// The kept samples of the curve over [a, b], moved to the front, or null.
const KeptCurveSamples* FindSamples(const QkCurve& c, uint64_t print, double a, double b) {
  if (print == 0) return nullptr;
  return qkg::FindKept(t_keptCurveSamples, [&](const KeptCurveSamples& k) {
    return k.curve == &c && k.print == print && k.a == a && k.b == b;
  });
}

void KeepSamples(const QkCurve& c, uint64_t print, double a, double b,
                 const std::vector<double>& ts, const std::vector<Foot>& samples) {
  if (print == 0 || ts.size() > kMostKeptSamples) return;
  KeptCurveSamples& k = qkg::MakeRoom(t_keptCurveSamples);
  k.curve = &c;
  k.print = print;
  k.a = a;
  k.b = b;
  k.ts = ts;
  k.points.resize(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) k.points[i] = samples[i].point;
}

// The same for the sample grids of the last plain B-spline surfaces searched, named by the
// surface, its record's print and the box.
struct KeptSurfaceGrid {
  const QkSurface* surface = nullptr;
  uint64_t print = 0;
  double box[4] = {0, 0, 0, 0};
  std::vector<double> us, vs;
  std::vector<QkVector3d> points;
};
constexpr size_t kKeptSurfaceGrids = 4;
thread_local KeptSurfaceGrid t_keptSurfaceGrids[kKeptSurfaceGrids];

const KeptSurfaceGrid* FindGrid(const QkSurface& s, uint64_t print, const double box[4]) {
  if (print == 0) return nullptr;
  return qkg::FindKept(t_keptSurfaceGrids, [&](const KeptSurfaceGrid& k) {
    return k.surface == &s && k.print == print && std::equal(box, box + 4, k.box);
  });
}

void KeepGrid(const QkSurface& s, uint64_t print, const double box[4], const std::vector<double>& us,
              const std::vector<double>& vs, const std::vector<Foot>& grid) {
  if (print == 0 || grid.size() > kMostKeptSamples) return;
  KeptSurfaceGrid& k = qkg::MakeRoom(t_keptSurfaceGrids);
  k.surface = &s;
  k.print = print;
  std::copy(box, box + 4, k.box);
  k.us = us;
  k.vs = vs;
  k.points.resize(grid.size());
  for (size_t i = 0; i < grid.size(); ++i) k.points[i] = grid[i].point;
}

}  // namespace

int32_t CurveFeet(const QkCurve& c, const QkExtent1d& interval, const QkVector3d& point,
                  double tolerance, const double* bound, int32_t requested,
                  std::vector<Foot>& feet) {
  feet.clear();
  int32_t rc = CheckRequest(point, tolerance, bound, requested);
  if (rc != 1000) return rc;
  if ((rc = QKS_CHECK_CURVE(c)) != 1000) return rc;
  QkExtent1d range;
  if ((rc = ClipInterval(c, interval, range, __FILE__, __LINE__)) != 1000) return rc;
  if (!qkgeo::Available()) return QKGEO_UNAVAILABLE();
  const double a = range.GetMin(), b = range.GetMax();
  std::vector<double> ts;
  std::vector<Foot> samples;
  QkExtent3d box;
  const uint64_t print = qkg::PlainPrint(c);
  const KeptCurveSamples* kept = FindSamples(c, print, a, b);
  if (kept) {
    ts = kept->ts;
  } else {
    Budget budget(kSearchBudget);
    if ((rc = SpanSamples(c, range, kCurvePerSpan, 64, ts, budget)) != 1000) return rc;
  }
  samples.resize(ts.size());
  for (size_t i = 0; i < ts.size(); ++i) {
    samples[i].u = ts[i];
    if (kept) {
      samples[i].point = kept->points[i];
    } else if (c.EvaluatePoint(ts[i], samples[i].point) != 1000 || !qkg::Finite(samples[i].point)) {
      return QKG_FAIL(1001, "curve cannot be evaluated");
    }
    samples[i].d = Dist(samples[i].point, point);
    box.AddPoint3d(samples[i].point);
  }
  if (!kept) KeepSamples(c, print, a, b, ts, samples);
  const double size = box.GetSize().Length();
  // Start points: the ends, the samples nearer than their neighbours, OCCT's extrema.
  std::vector<std::pair<Foot, std::pair<double, double>>> seeds;
  for (size_t i = 0; i < samples.size(); ++i) {
    const bool local = (i == 0 || samples[i].d <= samples[i - 1].d) &&
                       (i + 1 == samples.size() || samples[i].d <= samples[i + 1].d);
    if (local || i == 0 || i + 1 == samples.size())
      seeds.push_back({samples[i], {ts[i == 0 ? 0 : i - 1], ts[i + 1 == ts.size() ? i : i + 1]}});
  }
  std::vector<double> occt;
  if ((rc = qkgeo::CurveFeet(c, range, point, tolerance, size, occt)) != 1000) return rc;
  for (double t : occt) {
    Foot f;
    f.u = std::clamp(t, a, b);
    if (c.EvaluatePoint(f.u, f.point) != 1000) continue;
    f.d = Dist(f.point, point);
    seeds.push_back({f, {std::fmax(a, f.u - (b - a) / 64), std::fmin(b, f.u + (b - a) / 64)}});
  }
  std::sort(seeds.begin(), seeds.end(),
            [](const auto& x, const auto& y) { return x.first.d < y.first.d; });
  if (seeds.size() > kMostSeeds) seeds.resize(kMostSeeds);
  for (auto& s : seeds) {
    PolishCurve(c, a, b, s.second.first, s.second.second, point, s.first);
    Snap(s.first, &Foot::u, a, b, [&](Foot& g) {
      if (c.EvaluatePoint(g.u, g.point) != 1000) return false;
      g.d = Dist(g.point, point);
      return true;
    });
    feet.push_back(s.first);
  }
  const double rowEps = 1e-9 * std::fmax(1.0, size);
  double best = feet.empty() ? 0.0 : feet[0].d;
  for (const Foot& f : feet) best = std::fmin(best, f.d);
  Unique(feet, 1e-9 * (b - a), 1.0);
  auto at = [&](double t, double, Foot& f) {
    f.u = t;
    f.v = 0.0;
    if (c.EvaluatePoint(t, f.point) != 1000) return false;
    f.d = Dist(f.point, point);
    return true;
  };
  Rows(feet, 0, a, b, 1.0, best, rowEps, at);
  Unique(feet, 1e-9 * (b - a), 1.0);
  Select(feet, tolerance, rowEps, bound, requested);
  return 1000;
}

int32_t SurfaceFeet(const QkSurface& s, const QkExtent2d& given, const QkVector3d& point,
                    double tolerance, const double* bound, int32_t requested,
                    std::vector<Foot>& feet) {
  feet.clear();
  int32_t rc = CheckRequest(point, tolerance, bound, requested);
  if (rc != 1000) return rc;
  if ((rc = QKS_CHECK_SURFACE(s)) != 1000) return rc;
  QkExtent2d box;
  if ((rc = ClipDomain(s, given, box, __FILE__, __LINE__)) != 1000) return rc;
  if (!qkgeo::Available()) return QKGEO_UNAVAILABLE();
  const QkVector2d lo = box.GetMin(), hi = box.GetMax();
  const double bounds[4] = {lo.x, hi.x, lo.y, hi.y};
  const uint64_t print = qkg::PlainPrint(s);
  std::vector<double> us, vs;
  std::vector<Foot> grid;
  QkExtent3d extent;
  const KeptSurfaceGrid* kept = FindGrid(s, print, bounds);
  if (kept) {
    us = kept->us;
    vs = kept->vs;
  } else {
    Budget budget(kSearchBudget);
    if (lo.x < hi.x) {
      if ((rc = SpanSamples(s, QK_U_PARAM, box, kSurfacePerSpan, 16, us, budget)) != 1000) return rc;
    } else {
      us.assign(1, lo.x);
    }
    if (lo.y < hi.y) {
      if ((rc = SpanSamples(s, QK_V_PARAM, box, kSurfacePerSpan, 16, vs, budget)) != 1000) return rc;
    } else {
      vs.assign(1, lo.y);
    }
    if (!budget.Spend(static_cast<int64_t>(us.size()) * static_cast<int64_t>(vs.size())))
      return QKS_OVER_BUDGET();
  }
  grid.resize(us.size() * vs.size());
  for (size_t i = 0; i < us.size(); ++i)
    for (size_t j = 0; j < vs.size(); ++j) {
      Foot& f = grid[i * vs.size() + j];
      f.u = us[i];
      f.v = vs[j];
      if (kept) {
        f.point = kept->points[i * vs.size() + j];
      } else if (s.EvaluatePoint(QkVector2d(f.u, f.v), f.point) != 1000 || !qkg::Finite(f.point)) {
        return QKG_FAIL(1001, "surface cannot be evaluated");
      }
      f.d = Dist(f.point, point);
      extent.AddPoint3d(f.point);
    }
  if (!kept) KeepGrid(s, print, bounds, us, vs, grid);
  const size_t nu = us.size(), nv = vs.size();
  const double size = extent.GetSize().Length();
  std::vector<Foot> seeds;
  for (size_t i = 0; i < nu; ++i)
    for (size_t j = 0; j < nv; ++j) {
      const double d = grid[i * nv + j].d;
      bool local = true;
      for (int di = -1; di <= 1 && local; ++di)
        for (int dj = -1; dj <= 1 && local; ++dj) {
          const long ii = long(i) + di, jj = long(j) + dj;
          if ((di || dj) && ii >= 0 && jj >= 0 && ii < long(nu) && jj < long(nv))
            local = d <= grid[ii * nv + jj].d;
        }
      if (local) seeds.push_back(grid[i * nv + j]);
    }
  // The corners always.
  for (size_t i : {size_t(0), nu - 1})
    for (size_t j : {size_t(0), nv - 1}) seeds.push_back(grid[i * nv + j]);
  // On a plane or a surface of revolution the nearest foot follows in closed form; elsewhere, or
  // where the form gives none, from OCCT's search.
  std::vector<QkVector2d> closest;
  const Foot* nearest = grid.empty() ? nullptr : &*std::min_element(grid.begin(), grid.end(),
      [](const Foot& x, const Foot& y) { return x.d < y.d; });
  if (!FormFoot(s, point, nearest ? QkVector2d(nearest->u, nearest->v) : box.Evaluate(0.5, 0.5), closest) &&
      (rc = qkgeo::SurfaceFeet(s, box, point, tolerance, size, closest)) != 1000)
    return rc;
  for (const QkVector2d& uv : closest) {
    Foot f;
    f.u = std::clamp(uv.x, lo.x, hi.x);
    f.v = std::clamp(uv.y, lo.y, hi.y);
    if (s.EvaluatePoint(QkVector2d(f.u, f.v), f.point) != 1000) continue;
    f.d = Dist(f.point, point);
    seeds.push_back(f);
  }
  std::sort(seeds.begin(), seeds.end(), [](const Foot& x, const Foot& y) { return x.d < y.d; });
  if (seeds.size() > kMostSeeds) seeds.resize(kMostSeeds);
  for (Foot& f : seeds) {
    PolishSurface(s, box, point, f);
    auto at = [&](Foot& g) {
      if (s.EvaluatePoint(QkVector2d(g.u, g.v), g.point) != 1000) return false;
      g.d = Dist(g.point, point);
      return true;
    };
    Snap(f, &Foot::u, lo.x, hi.x, at);
    Snap(f, &Foot::v, lo.y, hi.y, at);
    feet.push_back(f);
  }
  const double rowEps = 1e-9 * std::fmax(1.0, size);
  double best = feet.empty() ? 0.0 : feet[0].d;
  for (const Foot& f : feet) best = std::fmin(best, f.d);
  const double eu = 1e-9 * std::fmax(hi.x - lo.x, 1e-300), ev = 1e-9 * std::fmax(hi.y - lo.y, 1e-300);
  Unique(feet, eu, ev);
  // Only what can be kept takes part in the rows.
  const double keep = std::fmax(tolerance, rowEps);
  feet.erase(std::remove_if(feet.begin(), feet.end(),
                            [&](const Foot& f) { return f.d > best + keep; }),
             feet.end());
  auto atU = [&](double u, double v, Foot& f) {
    f.u = u;
    f.v = v;
    if (s.EvaluatePoint(QkVector2d(u, v), f.point) != 1000) return false;
    f.d = Dist(f.point, point);
    return true;
  };
  auto atV = [&](double v, double u, Foot& f) { return atU(u, v, f); };
  if (lo.x < hi.x) Rows(feet, 0, lo.x, hi.x, 1e3 * ev, best, rowEps, atU);
  if (lo.y < hi.y) Rows(feet, 1, lo.y, hi.y, 1e3 * eu, best, rowEps, atV);
  Unique(feet, eu, ev);
  Select(feet, tolerance, rowEps, bound, requested);
  return 1000;
}

void PolishOnCurve(const QkCurve& c, const QkExtent1d& interval, const QkVector3d& point, Foot& f) {
  const double a = interval.GetMin(), b = interval.GetMax();
  f.u = std::clamp(f.u, a, b);
  f.d = c.EvaluatePoint(f.u, f.point) == 1000 ? Dist(f.point, point) : HUGE_VAL;
  PolishCurve(c, a, b, std::fmax(a, f.u - (b - a) / 64), std::fmin(b, f.u + (b - a) / 64), point, f);
}

void PolishOnSurface(const QkSurface& s, const QkExtent2d& box, const QkVector3d& point, Foot& f) {
  f.u = std::clamp(f.u, box.GetMin().x, box.GetMax().x);
  f.v = std::clamp(f.v, box.GetMin().y, box.GetMax().y);
  StartFromForm(s, box, point, f);
  f.d = s.EvaluatePoint(QkVector2d(f.u, f.v), f.point) == 1000 ? Dist(f.point, point) : HUGE_VAL;
  PolishSurface(s, box, point, f);
}

double SeamCrossing(const QkSurface& s, const QkExtent2d& box, const QkCurve& c, double ta,
                    double tb, const QkVector2d& guessA, const QkVector2d& copyA,
                    const QkVector2d& guessB, const QkVector2d& copyB) {
  const QkVector2d lo = box.GetMin(), width = box.GetSize();
  // The foot polished from the guess (unwrapped) inside the copy, and the foot unwrapped into it.
  auto footNear = [&](const QkVector3d& p, const QkVector2d& guess, const QkVector2d& copy,
                      QkVector2d& unwrapped) {
    Foot f;
    f.u = guess.x - copy.x * width.x;
    f.v = guess.y - copy.y * width.y;
    PolishOnSurface(s, box, p, f);
    unwrapped = QkVector2d(f.u + copy.x * width.x, f.v + copy.y * width.y);
    return f;
  };
  // Where both polishes reach the same point (a surface whose closed form gives the foot
  // outright, a curve that sweeps round a pole between its samples), their distances tell
  // nothing: the better foot's parameter across the seam, unwrapped nearest the middle of the
  // feet at the bracket's ends, says which copy it lies in.
  const int d = copyA.x != copyB.x ? 0 : 1;
  const double w = d == 0 ? width.x : width.y, l = d == 0 ? lo.x : lo.y;
  const double ca = d == 0 ? copyA.x : copyA.y, cb = d == 0 ? copyB.x : copyB.y;
  QkVector2d endA = guessA, endB = guessB;
  for (int it = 0; it < 60 && tb - ta > 1e-15 * std::fmax(1.0, std::fabs(ta)); ++it) {
    const double tm = 0.5 * (ta + tb);
    QkVector3d p;
    if (c.EvaluatePoint(tm, p) != 1000) break;
    QkVector2d atA, atB;
    const Foot fa = footNear(p, endA, copyA, atA), fb = footNear(p, endB, copyB, atB);
    bool towardA = fa.d <= fb.d;
    const double scale = std::fmax(std::fmax(std::fabs(p.x), std::fabs(p.y)), std::fabs(p.z));
    if (std::isfinite(fa.d) && std::isfinite(fb.d) && Dist(fa.point, fb.point) <= 1e-9 * scale) {
      const Foot& better = fa.d <= fb.d ? fa : fb;
      const double middle = 0.5 * (d == 0 ? endA.x + endB.x : endA.y + endB.y);
      double x = d == 0 ? better.u : better.v;
      x += std::round((middle - x) / w) * w;
      const double copy = std::floor((x - l) / w);
      if (copy == ca || copy == cb) {
        towardA = copy == ca;
        (d == 0 ? atA.x : atA.y) = x;
        (d == 0 ? atB.x : atB.y) = x;
      }
    }
    if (towardA) {
      ta = tm;
      endA = atA;
    } else {
      tb = tm;
      endB = atB;
    }
  }
  return tb;
}

}  // namespace qks

using qks::Foot;

int32_t QkCurve::GlobalPointSolve(const QkExtent1d& interval, int32_t operation,
                                  const QkVector3d& point, double tolerance, const double* bound,
                                  const QkVector3d* direction, int32_t requested,
                                  QkSolutionArray& solutions) const {
  if (operation != 3) return QKG_FAIL(1001, "point solve operation other than 3 not supported");
  if (direction) return QKG_FAIL(1001, "point solve along a direction not supported");
  std::vector<Foot> feet;
  int32_t rc = qks::CurveFeet(*this, interval, point, tolerance, bound, requested, feet);
  if (rc != 1000) return rc;
  solutions.ReSet();
  for (Foot& f : feet) {
    f.v = 0.0;
    if ((rc = qks::AddFoot(solutions, f)) != 1000) return rc;
  }
  return 1000;
}

int32_t QkSurface::GlobalPointSolve(const QkExtent2d& domain, int32_t operation,
                                    const QkVector3d& point, double tolerance, const double* bound,
                                    int32_t requested, QkSolutionArray& solutions) const {
  if (operation != 3) return QKG_FAIL(1001, "point solve operation other than 3 not supported");
  std::vector<Foot> feet;
  int32_t rc = qks::SurfaceFeet(*this, domain, point, tolerance, bound, requested, feet);
  if (rc != 1000) return rc;
  solutions.ReSet();
  for (const Foot& f : feet)
    if ((rc = qks::AddFoot(solutions, f)) != 1000) return rc;
  return 1000;
}

int32_t QkCurve::DropPoint(const QkExtent1d& interval, const QkVector3d& point,
                           const QkVector3d* direction, double tolerance, const double* guess,
                           int& found, double& t, double& distance) const {
  if (direction) return QKG_FAIL(1001, "a drop along a direction is not supported");
  if (guess && !std::isfinite(*guess)) return QKG_FAIL(1001, "guess not finite");
  std::vector<Foot> feet;
  const int32_t rc = qks::CurveFeet(*this, interval, point, tolerance, nullptr, 1, feet);
  if (rc != 1000) return rc;
  found = feet.empty() ? 0 : 1;
  if (feet.empty()) return 1000;
  // Of equally near feet, the one nearest the guess.
  size_t pick = 0;
  if (guess)
    for (size_t i = 1; i < feet.size(); ++i)
      if (std::fabs(feet[i].d - feet[0].d) <= 1e-12 * std::fmax(1.0, feet[0].d) &&
          std::fabs(feet[i].u - *guess) < std::fabs(feet[pick].u - *guess))
        pick = i;
  t = feet[pick].u;
  distance = feet[pick].d;
  return 1000;
}

int32_t QkSurface::ClosestPoint(const QkVector3d& point, int& found, QkVector2d& uv,
                                QkVector3d& closest, double& distance) const {
  std::vector<Foot> feet;
  const int32_t rc =
      qks::SurfaceFeet(*this, GetNaturalUVDomain(), point, 0.0, nullptr, 0, feet);
  if (rc != 1000) return rc;
  found = feet.empty() ? 0 : 1;
  if (feet.empty()) return 1000;
  uv = QkVector2d(feet[0].u, feet[0].v);
  closest = feet[0].point;
  distance = feet[0].d;
  return 1000;
}

int32_t QkOffsetSurface::ClosestPointUsingBaseSurface(const QkExtent2d& domain,
                                                      const QkVector3d& point, double tolerance,
                                                      int32_t requested,
                                                      QkSolutionArray& solutions) const {
  const QkSurface* base = m_extendedBase ? m_extendedBase : m_base;
  if (!base) return QKG_FAIL(1001, "offset surface without a base");
  // The normal line through a foot on the base meets the offset at its foot: the base's feet
  // (every minimum, so that the offset's own order decides), moved along the normal.
  std::vector<Foot> feet;
  int32_t rc = qks::SurfaceFeet(*base, domain, point, tolerance, nullptr, 1, feet);
  if (rc != 1000) return rc;
  for (Foot& f : feet) {
    QkVector3d values[4];
    if ((rc = Evaluate(QkVector2d(f.u, f.v), 0, 0, 2, 2, 1, values)) != 1000) return rc;
    f.point = values[0];
    f.d = f.point.DistanceBetween(point);
  }
  double best = 0;
  for (size_t i = 0; i < feet.size(); ++i) best = i ? std::fmin(best, feet[i].d) : feet[i].d;
  std::vector<Foot> kept;
  for (const Foot& f : feet)
    if (f.d <= best + std::fmax(tolerance, 1e-12 * std::fmax(1.0, best))) kept.push_back(f);
  std::stable_sort(kept.begin(), kept.end(), [](const Foot& a, const Foot& b) { return a.d < b.d; });
  if (requested == 0 && kept.size() > 1) kept.resize(1);
  solutions.ReSet();
  for (const Foot& f : kept)
    if ((rc = qks::AddFoot(solutions, f)) != 1000) return rc;
  return 1000;
}
