// Curves dropped into a surface's parameter space: in closed form on planes and surfaces of
// revolution (QkFormDrop.cpp), otherwise fitted through the feet of the curve's points. The fit's
// road (QkSurface::DropCurve, at the end): samples of the curve, each dropped onto its foot and
// unwrapped across the seams; samples added half way where the feet swing round a side of the
// box that collapses to a point, and where the curve passes through such a point; the samples on
// such a side given the limit of the feet beside them; the curve cut into pieces at the seam
// crossings and the passages; each piece fitted as a UV curve following the curve's parameter,
// in stretches between the places where its feet lose smoothness or move fast.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "QkCurveFit.h"
#include "QkOcctGeometry.h"
#include "QkSearchSupport.h"
#include "QkSurfaceForm.h"
#include "qk/QkContext.h"

namespace {

using qks::Foot;

// The most samples taken half way between two samples whose feet swing apart, and the most
// breaks a failed fit takes where its feet move fast: a bound that keeps damaged input short.
constexpr int kMostAdded = 1024;

// A sample of the curve dropped onto the surface.
struct DropSample {
  double t = 0.0;          // the curve's parameter
  QkVector3d point{};      // the curve's point there
  double d = 0.0;          // how far its foot lies
  QkVector2d found{};      // its best foot, inside the box
  QkVector2d uv{};         // that foot unwrapped next to the sample before (on a pole, the limit)
  int pole = 0;            // 1 on a pole row along u, 2 along v
  bool inserted = false;   // taken half way between two samples whose feet swing apart
  bool poleCut = false;    // the second of a sample on a pole taken twice (a passage through it)
};

// A stretch of the curve whose feet keep to one copy of the domain, between seam crossings or
// passages through a pole.
struct Piece {
  double a, b;
  std::pair<double, double> copy;
  size_t first, last;  // its samples
};

// What the fit of every piece shares.
struct FitMeasure {
  // The surface's largest speed in each direction (model-space length per unit of the
  // parameter): the fit's measure of the parameters.
  QkVector2d scale;
  double uvTolerance;
  // Where the curve and the surface are less than twice differentiable: the curve's knots of
  // multiplicity at least its degree less one, and the surface's knot lines of the same along u
  // and along v, each strictly inside.
  std::vector<double> curveBreaks;
  std::vector<double> surfaceLines[2];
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
                    const Foot& foot, const DropSample& before) {
  if (!(foot.d <= before.d + p.DistanceBetween(before.point))) return false;
  return NormalFoot(s, box, p, foot);
}

bool NearSeam(double x, double a, double b) {
  return std::fabs(x - a) <= 1e-9 * (b - a) || std::fabs(b - x) <= 1e-9 * (b - a);
}

// The parameter of the curve's point nearest `point` between a and b, by golden sections.
double NearestOnCurve(const QkCurve& curve, double a, double b, const QkVector3d& point) {
  auto gap = [&](double t) {
    QkVector3d q;
    return curve.EvaluatePoint(t, q) == 1000 ? q.DistanceBetween(point) : HUGE_VAL;
  };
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
  return 0.5 * (a + b);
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

void Discard(std::vector<QkBSplineCurve*>& made) {
  for (QkBSplineCurve* c : made) delete c;
}

// On a plane or a surface of revolution, lines and circles drop in closed form: 1000 with the
// curves handed over, 0 where the form does not hold, else a failure.
int32_t DropInClosedForm(const QkContext& context, const QkSurface& surface,
                         const qkform::FormScope& formScope, const QkExtent2d& box,
                         const QkCurve& curve, const QkExtent1d& range, double tolerance,
                         double& distance, double& second, QkTA<QkBSplineCurve*>& uvCurves) {
  const qkform::Form* form = formScope.Get();
  if (!form) return 0;
  std::vector<QkBSplineCurve*> exact;
  double d = 0.0, s2 = 0.0;
  int32_t rc =
      qkform::ExactDrop(context, surface, *form, box, curve, range, tolerance, d, s2, exact);
  if (rc != 1000) return rc;  // 0, or no memory for the curves
  if ((rc = HandOver(exact, uvCurves)) != 1000) return rc;
  distance = d;
  second = s2;
  return 1000;
}

// A foot on a seam, beside its twin across the seam.
enum class Twin { kNone, kNearer, kEqual, kFarther };

// The surface and its box, its seams and the sides of the box that collapse to a point (a
// sphere's poles, a cone's apex, a spindle torus's points on its axis), with that point: along
// such a side the other parameter (its free one) moves the point not at all, and near it very
// little. The drop's steps are its members.
class Drop {
 public:
  Drop(const QkSurface& surface, const QkCurve& curve, const QkExtent2d& box, double tolerance)
      : s(surface),
        c(curve),
        box(box),
        lo(box.GetMin()),
        hi(box.GetMax()),
        width(box.GetSize()),
        tolerance(tolerance),
        closedU(surface.IsClosed(box, QK_U_PARAM, nullptr) != 0),
        closedV(surface.IsClosed(box, QK_V_PARAM, nullptr) != 0) {}

  // The steps, in the order the drop takes them (each described where it is defined).
  int32_t TakeSamples(const QkExtent1d& range, std::vector<DropSample>& samples) const;
  void FindCollapsedSides();
  int32_t DropSamples(std::vector<DropSample>& samples, double& far);
  void AddPassages(const QkExtent1d& range, std::vector<DropSample>& samples) const;
  int32_t SettlePoles(std::vector<DropSample>& samples) const;
  std::vector<Piece> CutIntoPieces(const std::vector<DropSample>& samples) const;
  FitMeasure Measure(const QkExtent1d& range) const;

  // Whether a foot lies on a side that collapses to a point.
  bool OnSide(const Foot& f) const;
  // The surface's speed along u and along v at a foot (inside the box): 0 where it cannot be
  // evaluated.
  QkVector2d SpeedAt(QkVector2d uv) const;
  // Whether two feet lie more than a sixteenth of the box apart in either parameter.
  bool SixteenthApart(double ax, double ay, double bx, double by) const {
    return std::fabs(bx - ax) > 0.0625 * width.x || std::fabs(by - ay) > 0.0625 * width.y;
  }

  const QkSurface& s;
  const QkCurve& c;
  const QkExtent2d box;
  const QkVector2d lo, hi, width;
  const double tolerance;
  const bool closedU, closedV;
  // The collapsed sides: [constant direction][side] of each of the four, whether it collapses
  // and its point, and the free parameters of those that do (u, v).
  static constexpr int kPoleSides[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
  bool anyPole = false;
  QkVector3d polePoint[4];
  int poleKnown[4] = {0, 0, 0, 0};
  bool freeDirection[2] = {false, false};

 private:
  void Follow(const DropSample& before, const QkVector3d& p, std::vector<Foot>& feet) const;
  Foot PolishedFrom(const QkVector2d& uv, const QkVector3d& p) const;
  int32_t Search(const QkVector3d& p, std::vector<Foot>& feet) const;
  QkVector2d Unwrap(const std::vector<Foot>& feet, const QkVector3d& p,
                    const QkVector2d& before) const;
  bool SwingsFrom(const DropSample& before, int onPole, const QkVector2d& uv,
                  const QkVector3d& p) const;
  bool FarOff(const QkVector3d& p);
  Twin SeamTwin(const QkVector3d& p, const Foot& f, Foot& twin) const;
  bool NearPoint(const Foot& f) const;
  bool PoleLimit(const DropSample& sample, bool forwards, const QkVector2d& near,
                 double surfaceSize, QkVector2d& out) const;

  // The surface's box in model space, found on first need (1 found, -1 not to be had).
  QkExtent3d m_box3d;
  int m_boxKnown = 0;
};

// The samples of the curve, by its spans, with their parameters.
int32_t Drop::TakeSamples(const QkExtent1d& range, std::vector<DropSample>& samples) const {
  qks::Budget budget(qks::kSearchBudget);
  std::vector<double> ts;
  const int32_t rc = qks::SpanSamples(c, range, 16, 64, ts, budget);
  if (rc != 1000) return rc;
  samples.resize(ts.size());
  for (size_t i = 0; i < ts.size(); ++i) samples[i].t = ts[i];
  return 1000;
}

// The sides of the box that collapse to a point, with that point and their free parameters.
void Drop::FindCollapsedSides() {
  for (int k = 0; k < 4; ++k) {
    const int cd = kPoleSides[k][0], side = kPoleSides[k][1];
    const QkVector2d mid = box.Evaluate(0.5, 0.5);
    const QkVector2d at = cd == 0 ? QkVector2d(side ? hi.x : lo.x, mid.y)
                                  : QkVector2d(mid.x, side ? hi.y : lo.y);
    QkSurfParamType constant = QK_U_PARAM;
    if (s.IsSingularity(at, constant) &&
        (constant == QK_U_PARAM) == (cd == 0) && s.EvaluatePoint(at, polePoint[k]) == 1000 &&
        qkg::Finite(polePoint[k])) {
      poleKnown[k] = 1, anyPole = true;
      freeDirection[cd == 0 ? 1 : 0] = true;
    }
  }
}

// Each sample dropped onto the surface: the first onto its best foot, the others onto the foot
// nearest the one before in parameters, unwrapped across seams. Near a side that collapses to a
// point a curve that passes it at a small distance swings round it: its feet's free parameter
// runs through half a turn along a stretch of the curve not much longer than that distance.
// Where a parameter moves by more than a sixteenth of the box between two samples off the side,
// a sample is taken half way, until the feet follow the swing (so that each is unwrapped the
// right way round and each seam crossing is seen), one falls on the side, or the two points lie
// within the tolerance of each other (a passage through the side itself, cut there below). A
// bound on the samples added keeps damaged input from running long. `far`: the largest distance
// of a foot.
int32_t Drop::DropSamples(std::vector<DropSample>& samples, double& far) {
  int added = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    QkVector3d p;
    if (c.EvaluatePoint(samples[i].t, p) != 1000)
      return QKG_FAIL(1001, "curve cannot be evaluated");
    std::vector<Foot> feet;
    if (i > 0) Follow(samples[i - 1], p, feet);
    // So far off the surface that any foot on it is as near as the nearest to well below a
    // billionth of the distance: the foot polished from the one before stands for it, with
    // no search of the whole surface (a damaged curve thrown far away).
    if (feet.empty() && i > 0 && FarOff(p)) feet.push_back(PolishedFrom(samples[i - 1].found, p));
    int32_t rc;
    if (feet.empty() && (rc = Search(p, feet)) != 1000) return rc;
    DropSample& here = samples[i];
    here.found = QkVector2d(feet[0].u, feet[0].v);
    here.point = p;
    here.d = feet[0].d;
    const QkVector2d best =
        i > 0 ? Unwrap(feet, p, samples[i - 1].uv) : QkVector2d(feet[0].u, feet[0].v);
    QkSurfParamType constant = QK_U_PARAM;
    const int onPole = s.IsSingularity(QkVector2d(feet[0].u, feet[0].v), constant)
                           ? (constant == QK_V_PARAM ? 1 : 2)
                           : 0;
    if (i > 0 && added < kMostAdded && SwingsFrom(samples[i - 1], onPole, best, p)) {
      const double tm = 0.5 * (samples[i - 1].t + here.t);
      if (tm > samples[i - 1].t && tm < here.t) {
        // This sample is taken again after the one inserted before it.
        DropSample half;
        half.t = tm;
        half.inserted = true;
        samples.insert(samples.begin() + static_cast<std::ptrdiff_t>(i), half);
        ++added;
        --i;
        continue;
      }
    }
    here.uv = best;
    far = std::fmax(far, feet[0].d);
    here.pole = onPole;
  }
  return 1000;
}

// A curve that lies on the surface is followed: the foot polished from the one before, taken
// when the point lies on the surface there. On a seam the other copy counts as well: the foot
// on the seam's lower side first, then its twin on the upper side (a curve along a seam needs
// no search of the whole surface at each of its samples), or the twin alone when it is the
// nearer. Elsewhere (no feet) every foot is searched for.
void Drop::Follow(const DropSample& before, const QkVector3d& p, std::vector<Foot>& feet) const {
  Foot local = PolishedFrom(before.found, p);
  Foot twin;
  // A polish that ends on a side that collapses to a point short of the point itself may
  // have stopped there (its free parameter moves nothing): the search decides.
  const bool held = OnSide(local) && local.d > 1e-3 * tolerance;
  if (!held && local.d > 0.5 * tolerance && OffSurfaceFoot(s, box, p, local, before)) {
    feet.push_back(local);
  } else if (!held && local.d <= 0.5 * tolerance) {
    const Twin which = SeamTwin(p, local, twin);
    if (which == Twin::kNone || which == Twin::kFarther) {
      feet.push_back(local);
    } else if (which == Twin::kNearer) {
      if (twin.d <= 0.5 * tolerance) feet.push_back(twin);
    } else {
      Foot low = local, high = local;
      if (closedU && NearSeam(local.u, lo.x, hi.x)) {
        low.u = lo.x;
        high.u = hi.x;
      }
      if (closedV && NearSeam(local.v, lo.y, hi.y)) {
        low.v = lo.y;
        high.v = hi.y;
      }
      for (Foot* f : {&low, &high})
        if (s.EvaluatePoint(QkVector2d(f->u, f->v), f->point) == 1000 && qkg::Finite(f->point)) {
          f->d = f->point.DistanceBetween(p);
          if (f->d <= 0.5 * tolerance) feet.push_back(*f);
        }
      // Both copies, or a search.
      if (feet.size() != 2) feet.clear();
    }
  }
}

// The foot of p polished from the foot at uv.
Foot Drop::PolishedFrom(const QkVector2d& uv, const QkVector3d& p) const {
  Foot local;
  local.u = uv.x;
  local.v = uv.y;
  qks::PolishOnSurface(s, box, p, local);
  return local;
}

// Every foot of p searched for, the nearest first.
int32_t Drop::Search(const QkVector3d& p, std::vector<Foot>& feet) const {
  const int32_t rc = qks::SurfaceFeet(s, box, p, tolerance, nullptr, 1, feet);
  if (rc != 1000) return rc;
  if (feet.empty()) return QKG_FAIL(1001, "a point of the curve has no foot on the surface");
  // The search's feet on a seam ranked by their rounding with their twins (within a
  // billionth of the surface's size): a twin nearer beyond rounding takes its place.
  for (Foot& f : feet) {
    Foot twin;
    if (SeamTwin(p, f, twin) == Twin::kNearer) f = twin;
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
  return 1000;
}

// The copy of a foot (of the first, or of another as near) nearest the unwrapped foot before,
// among the copies of each foot around that one's.
QkVector2d Drop::Unwrap(const std::vector<Foot>& feet, const QkVector3d& p,
                        const QkVector2d& before) const {
  QkVector2d best(feet[0].u, feet[0].v);
  const double pu = closedU ? std::floor((before.x - lo.x) / width.x) : 0.0;
  const double pv = closedV ? std::floor((before.y - lo.y) / width.y) : 0.0;
  double nearest = HUGE_VAL;
  // A foot on or beside a side that collapses to a point, within the tolerance of its point,
  // stands for a foot anywhere round it: one near the foot before in its parameters would
  // be taken for it wherever the curve passes within the tolerance of the point. It is
  // kept only where it is the nearest.
  const double slack = 1e-14 * p.Length() + 1e-13 * feet[0].d;
  for (const Foot& f : feet) {
    if (&f != &feet[0] && f.d > feet[0].d + slack && NearPoint(f)) continue;
    for (int ku = -1; ku <= 1; ++ku)
      for (int kv = -1; kv <= 1; ++kv) {
        if ((ku && !closedU) || (kv && !closedV)) continue;
        const QkVector2d copy(f.u + (pu + ku) * width.x, f.v + (pv + kv) * width.y);
        const double gap =
            std::hypot((copy.x - before.x) / width.x, (copy.y - before.y) / width.y);
        if (gap < nearest) {
          nearest = gap;
          best = copy;
        }
      }
  }
  return best;
}

// Whether the feet swing round a side that collapses to a point between the sample before and
// this one (off the side, its unwrapped foot uv, its point p): they lie more than a sixteenth
// of the box apart while the points lie farther apart than the tolerance.
bool Drop::SwingsFrom(const DropSample& before, int onPole, const QkVector2d& uv,
                      const QkVector3d& p) const {
  return !onPole && !before.pole && anyPole &&
         SixteenthApart(before.uv.x, before.uv.y, uv.x, uv.y) &&
         before.point.DistanceBetween(p) > tolerance;
}

// Whether a point lies farther from the surface's box than a billion times the box's
// diagonal: then every point of the surface is as far from it to within a billionth, since
// two points of the surface lie at most the diagonal apart. The box is found on first need.
bool Drop::FarOff(const QkVector3d& p) {
  if (!m_boxKnown)
    m_boxKnown = s.CalculateBoundingBox(box, m_box3d, nullptr, nullptr) == 1000 &&
                         qkg::Finite(m_box3d.GetMin()) && qkg::Finite(m_box3d.GetMax())
                     ? 1
                     : -1;
  if (m_boxKnown < 0) return false;
  const QkVector3d lo3 = m_box3d.GetMin(), hi3 = m_box3d.GetMax();
  const double dx = std::fmax(0.0, std::fmax(lo3.x - p.x, p.x - hi3.x));
  const double dy = std::fmax(0.0, std::fmax(lo3.y - p.y, p.y - hi3.y));
  const double dz = std::fmax(0.0, std::fmax(lo3.z - p.z, p.z - hi3.z));
  const double diagonal = m_box3d.GetSize().Length();
  return std::sqrt(dx * dx + dy * dy + dz * dz) > 1e9 * std::fmax(diagonal, tolerance);
}

// A foot on a seam may only be held there by the box's end (no polish passes it) while the
// nearest foot lies just across, in the other copy: its twin there, polished. Which is the foot
// tells apart only to second order in how far it lies across for a point off the surface (a
// curve within its tolerance of the surface crossing the seam), so the twins count as equally
// near only within the rounding of their distances.
Twin Drop::SeamTwin(const QkVector3d& p, const Foot& f, Foot& twin) const {
  const bool seamU = closedU && NearSeam(f.u, lo.x, hi.x);
  const bool seamV = closedV && NearSeam(f.v, lo.y, hi.y);
  if (!seamU && !seamV) return Twin::kNone;
  twin = f;
  if (seamU) twin.u = f.u - lo.x < hi.x - f.u ? hi.x : lo.x;
  if (seamV) twin.v = f.v - lo.y < hi.y - f.v ? hi.y : lo.y;
  qks::PolishOnSurface(s, box, p, twin);
  if (!qkg::Finite(twin.point) || !std::isfinite(twin.d)) return Twin::kFarther;
  const double slack = 1e-14 * p.Length() + 1e-13 * std::fmax(f.d, twin.d);
  return twin.d < f.d - slack ? Twin::kNearer : twin.d > f.d + slack ? Twin::kFarther : Twin::kEqual;
}

// Whether a foot lies within the tolerance of a collapsed side's point.
bool Drop::NearPoint(const Foot& f) const {
  for (int k = 0; k < 4; ++k)
    if (poleKnown[k] && f.point.DistanceBetween(polePoint[k]) <= tolerance) return true;
  return false;
}

bool Drop::OnSide(const Foot& f) const {
  for (int k = 0; k < 4; ++k) {
    if (!poleKnown[k]) continue;
    const bool alongV = kPoleSides[k][0] == 0;  // u constant
    const double at = alongV ? f.u : f.v;
    const double side = kPoleSides[k][1] ? (alongV ? hi.x : hi.y) : (alongV ? lo.x : lo.y);
    if (std::fabs(at - side) <= 1e-9 * (alongV ? width.x : width.y)) return true;
  }
  return false;
}

// A curve may pass through a pole between two samples: its feet then jump along the pole's
// row (by half a turn round a sphere's pole). The passage is found (the curve's point nearest
// the pole) and becomes a sample on the pole.
void Drop::AddPassages(const QkExtent1d& range, std::vector<DropSample>& samples) const {
  const double curveSize = qks::CurveSize(c, range);
  for (size_t i = 1; anyPole && i < samples.size(); ++i) {
    if (samples[i - 1].pole || samples[i].pole) continue;
    for (int k = 0; k < 4; ++k) {
      if (!poleKnown[k]) continue;
      const int cd = kPoleSides[k][0];
      // The free parameter along the pole's row jumps by more than a quarter of its width.
      const QkVector2d& uv0 = samples[i - 1].uv;
      const QkVector2d& uv1 = samples[i].uv;
      const double free0 = cd == 0 ? uv0.y : uv0.x;
      const double free1 = cd == 0 ? uv1.y : uv1.x;
      const double freeWidth = cd == 0 ? width.y : width.x;
      if (!(std::fabs(free1 - free0) > 0.25 * freeWidth)) continue;
      const double tp = NearestOnCurve(c, samples[i - 1].t, samples[i].t, polePoint[k]);
      QkVector3d at;
      if (c.EvaluatePoint(tp, at) != 1000) continue;
      const double gp = at.DistanceBetween(polePoint[k]);
      if (!(gp <= std::fmax(tolerance, 1e-12 * curveSize))) continue;
      DropSample onPole;
      onPole.t = tp;
      onPole.uv = uv0;
      const double constant =
          kPoleSides[k][1] ? (cd == 0 ? hi.x : hi.y) : (cd == 0 ? lo.x : lo.y);
      (cd == 0 ? onPole.uv.x : onPole.uv.y) = constant;
      onPole.found = onPole.uv;
      onPole.pole = cd == 0 ? 2 : 1;
      onPole.point = at;
      onPole.d = gp;
      samples.insert(samples.begin() + static_cast<std::ptrdiff_t>(i), onPole);
      break;
    }
  }
}

// A foot on a side that collapses to a point (a pole) has any value of the parameter along
// that side: it takes the value the curve comes with or leaves with, the limit of its feet
// along the direction in which it arrives or leaves. A curve that passes through a pole is
// cut there into two pieces, the sample on the pole taken twice, once with each limit.
int32_t Drop::SettlePoles(std::vector<DropSample>& samples) const {
  size_t firstOff = 0;
  while (firstOff < samples.size() && samples[firstOff].pole) ++firstOff;
  if (firstOff == samples.size()) return QKG_FAIL(1001, "the curve lies on a pole of the surface");
  const double surfaceSize = qks::SurfaceSize(s, box);
  for (size_t i = 0; i < samples.size(); ++i) {
    const int pole = samples[i].pole;
    if (!pole) continue;
    const QkVector2d& from = samples[i < firstOff ? firstOff : i - 1].uv;
    const bool through =
        i > 0 && i + 1 < samples.size() && !samples[i - 1].pole && !samples[i + 1].pole;
    QkVector2d before = samples[i].uv;
    if (pole == 1)
      before.x = from.x;
    else
      before.y = from.y;
    // The limit where it differs from the neighbour's value (a curve that is no meridian):
    // along a meridian the neighbour's value is exact, the limit as found only near it.
    auto differs = [&](const QkVector2d& a, const QkVector2d& b) {
      return pole == 1 ? std::fabs(a.x - b.x) > 1e-6 * width.x
                       : std::fabs(a.y - b.y) > 1e-6 * width.y;
    };
    QkVector2d limit;
    if (i > 0 && !samples[i - 1].pole &&
        PoleLimit(samples[i], false, samples[i - 1].uv, surfaceSize, limit) &&
        differs(limit, before))
      before = limit;
    if (i == 0 && samples.size() > 1 && !samples[1].pole &&
        PoleLimit(samples[i], true, samples[1].uv, surfaceSize, limit) && differs(limit, before))
      before = limit;
    samples[i].uv = before;
    if (!through) continue;
    QkVector2d after = samples[i + 1].uv;
    (pole == 1 ? after.y : after.x) = pole == 1 ? before.y : before.x;
    const QkVector2d next = after;
    if (PoleLimit(samples[i], true, samples[i + 1].uv, surfaceSize, limit) && differs(limit, next))
      after = limit;
    DropSample cut = samples[i];
    cut.uv = after;
    cut.inserted = false;
    cut.poleCut = true;
    samples.insert(samples.begin() + static_cast<std::ptrdiff_t>(i + 1), cut);
    ++i;
  }
  return 1000;
}

// The free parameter of the foot of the pole moved by eta along the curve's tangent at the
// sample (forwards or backwards), unwrapped near `near`: the limit of the curve's feet there.
bool Drop::PoleLimit(const DropSample& sample, bool forwards, const QkVector2d& near,
                     double surfaceSize, QkVector2d& out) const {
  QkVector3d v[2], p;
  if (c.Evaluate(sample.t, 1, forwards ? 2 : 1, v) != 1000 || !qkg::Finite(v[1]) ||
      !(v[1].Length() > 0))
    return false;
  const double eta = 1e-4 * std::fmax(surfaceSize, 1e-300);
  p = v[0] + v[1] * ((forwards ? eta : -eta) / v[1].Length());
  Foot ft;
  ft.u = near.x - (closedU ? std::floor((near.x - lo.x) / width.x) * width.x : 0.0);
  ft.v = near.y - (closedV ? std::floor((near.y - lo.y) / width.y) * width.y : 0.0);
  qks::PolishOnSurface(s, box, p, ft);
  if (!std::isfinite(ft.u) || !std::isfinite(ft.v)) return false;
  out = sample.uv;
  if (sample.pole == 1) {
    out.x = ft.u + (closedU ? std::round((near.x - ft.u) / width.x) * width.x : 0.0);
  } else {
    out.y = ft.v + (closedV ? std::round((near.y - ft.v) / width.y) * width.y : 0.0);
  }
  return true;
}

// Pieces between seam crossings: the stretches where the unwrapped parameters keep to one
// copy of the domain, and cut where the curve passes through a pole.
std::vector<Piece> Drop::CutIntoPieces(const std::vector<DropSample>& samples) const {
  auto copyOf = [&](const QkVector2d& uv) {
    const double ku = closedU ? std::floor((uv.x - lo.x) / width.x) : 0.0;
    const double kv = closedV ? std::floor((uv.y - lo.y) / width.y) : 0.0;
    return std::make_pair(ku, kv);
  };
  // A sample on a seam belongs to the copies on both sides of it: it joins a neighbour's.
  const size_t count = samples.size();
  std::vector<std::pair<double, double>> copies(count);
  std::vector<std::pair<bool, bool>> onSeam(count);
  for (size_t i = 0; i < count; ++i) {
    const QkVector2d& uv = samples[i].uv;
    copies[i] = copyOf(uv);
    auto seam = [](double x, double low, double w) {
      const double f = (x - low) / w - std::floor((x - low) / w);
      return f <= 1e-9 || f >= 1.0 - 1e-9;
    };
    onSeam[i] = std::make_pair(closedU && seam(uv.x, lo.x, width.x),
                               closedV && seam(uv.y, lo.y, width.y));
  }
  qks::JoinSeamCopies(onSeam, copies);
  std::vector<Piece> pieces;
  size_t start = 0;
  double from = samples[0].t;
  for (size_t i = 1; i <= count; ++i) {
    if (i < count && copies[i] == copies[start] && !samples[i].poleCut) continue;
    if (i == count) {
      pieces.push_back({from, samples.back().t, copies[start], start, count - 1});
      break;
    }
    if (samples[i].poleCut) {
      // Through a pole: the piece ends at the sample taken twice, the next starts there.
      pieces.push_back({from, samples[i].t, copies[start], start, i - 1});
      from = samples[i].t;
      start = i;
      continue;
    }
    // A crossing between samples i - 1 and i: the parameter where the foot leaves the copy of
    // sample i - 1 for that of sample i (the nearer of the two polished feet; each guess inside
    // its own copy, which on a seam is the one it joined).
    const auto k = copies[i - 1];
    const double tb = qks::SeamCrossing(s, box, c, samples[i - 1].t, samples[i].t,
                                        samples[i - 1].uv, QkVector2d(k.first, k.second),
                                        samples[i].uv,
                                        QkVector2d(copies[i].first, copies[i].second));
    pieces.push_back({from, tb, k, start, i - 1});
    from = tb;
    start = i;
  }
  // A piece at either end that the curve runs through within half the tolerance (a seam
  // crossed a hair from the curve's end, as the coordinates' rounding may put it far from the
  // origin) is none: that end stays in its neighbour's copy, on the seam, and no fit is asked
  // to follow a stretch of the parameter as short as its rounding (whose knots no kernel can
  // tell apart).
  auto negligible = [&](const Piece& p) {
    QkVector3d a, m, b;
    return c.EvaluatePoint(p.a, a) == 1000 && c.EvaluatePoint(0.5 * (p.a + p.b), m) == 1000 &&
           c.EvaluatePoint(p.b, b) == 1000 && a.DistanceBetween(m) <= 0.5 * tolerance &&
           a.DistanceBetween(b) <= 0.5 * tolerance;
  };
  if (pieces.size() > 1 && !samples[pieces.back().first].poleCut && negligible(pieces.back())) {
    Piece& before = pieces[pieces.size() - 2];
    before.b = pieces.back().b;
    before.last = pieces.back().last;
    pieces.pop_back();
  }
  if (pieces.size() > 1 && !samples[pieces[1].first].poleCut && negligible(pieces.front())) {
    pieces[1].a = pieces[0].a;
    pieces[1].first = pieces[0].first;
    pieces.erase(pieces.begin());
  }
  return pieces;
}

// Each piece is fitted as a UV curve following the curve's parameter, inside the domain. The fit
// runs in parameters scaled by the surface's largest speed in each direction (model-space
// length per unit of the parameter), so that each direction is held to what the tolerance
// means in space: a direction measured in degrees beside one measured in [0, 1] would
// otherwise be held to far less than its feet can be found to.
FitMeasure Drop::Measure(const QkExtent1d& range) const {
  FitMeasure m;
  const double size = qks::SurfaceSize(s, box);
  QkVector2d speed(0.0, 0.0);
  for (int i = 0; i <= 8; ++i)
    for (int j = 0; j <= 8; ++j) {
      QkVector3d d[3];
      if (s.Evaluate(box.Evaluate(i / 8.0, j / 8.0), 1, 1, 1, 1, 1, d) != 1000) continue;
      const double su = d[2].Length(), sv = d[1].Length();
      if (std::isfinite(su)) speed.x = std::fmax(speed.x, su);
      if (std::isfinite(sv)) speed.y = std::fmax(speed.y, sv);
    }
  // A direction whose speed cannot be found: the surface's size over its width.
  auto fallback = [&](double w) { return std::fmax(size, 1e-300) / (w > 0.0 && w < 1e19 ? w : 1.0); };
  m.scale = QkVector2d(speed.x > 0.0 ? speed.x : fallback(width.x),
                       speed.y > 0.0 ? speed.y : fallback(width.y));
  m.uvTolerance = 0.25 * tolerance;
  QkTA<double> knots;
  QkTA<uint32_t> mults;
  const uint32_t degree = c.GetDegree();
  if (c.GetKnots(knots, &mults) == 1000 && mults.GetSize() == knots.GetSize())
    for (uint32_t i = 0; i < knots.GetSize(); ++i)
      if (mults[i] + 1 >= degree && knots[i] > range.GetMin() && knots[i] < range.GetMax())
        m.curveBreaks.push_back(knots[i]);
  for (int d = 0; d < 2; ++d) {
    const QkSurfParamType dir = d == 0 ? QK_U_PARAM : QK_V_PARAM;
    const int32_t sd = s.GetDegree(dir);
    const double low = d == 0 ? lo.x : lo.y, high = d == 0 ? hi.x : hi.y;
    knots.ReSet();
    mults.ReSet();
    if (s.GetKnots(dir, knots, &mults) != 1000 || mults.GetSize() != knots.GetSize()) continue;
    for (uint32_t i = 0; i < knots.GetSize(); ++i)
      if (static_cast<int32_t>(mults[i]) + 1 >= sd && knots[i] > low && knots[i] < high)
        m.surfaceLines[d].push_back(knots[i]);
  }
  E_clrerr();
  return m;
}

QkVector2d Drop::SpeedAt(QkVector2d uv) const {
  uv.x = std::clamp(uv.x, lo.x, hi.x);
  uv.y = std::clamp(uv.y, lo.y, hi.y);
  QkVector3d d[3];
  if (s.Evaluate(uv, 1, 1, uv.x < hi.x ? 2 : 1, uv.y < hi.y ? 2 : 1, 1, d) != 1000 ||
      !qkg::Finite(d[1]) || !qkg::Finite(d[2]))
    return QkVector2d(0.0, 0.0);
  return QkVector2d(d[2].Length(), d[1].Length());
}

// The feet of a piece that its fit follows: for a parameter, the foot polished from a guess
// between the sampled feet on either side of it, in the piece's copy, kept smooth where a
// parameter barely moves the point.
class PieceFeet {
 public:
  PieceFeet(const Drop& drop, const std::vector<DropSample>& samples, const Piece& piece)
      : m_drop(drop),
        m_samples(samples),
        m_shift(piece.copy.first * drop.width.x, piece.copy.second * drop.width.y),
        // The piece's samples and their neighbours, but not across a pole (whose sample is
        // taken twice, once in each piece).
        m_lowest(piece.first > 0 && !samples[piece.first].poleCut ? piece.first - 1
                                                                   : piece.first),
        m_highest(piece.last + 1 < samples.size() && !samples[piece.last + 1].poleCut
                      ? piece.last + 1
                      : piece.last) {}

  bool At(double t, QkVector3d& out) const;
  // Where the piece's copy lies: whole widths along u and v.
  const QkVector2d& Shift() const { return m_shift; }

 private:
  size_t Index(double t) const;
  QkVector2d GuessAt(double t) const;
  size_t Bracket(double t) const;
  bool NearEnough(double t, const Foot& ft) const;
  bool FootFrom(double t, const QkVector3d& p, const QkVector2d& g, Foot& ft) const;

  const Drop& m_drop;
  const std::vector<DropSample>& m_samples;
  const QkVector2d m_shift;
  const size_t m_lowest, m_highest;
};

// The foot polished from the guess. A parameter that barely moves the point (the one along
// a pole's row near the pole) keeps the guess's value where that moves the foot by at most a
// thousandth of the tolerance, or by no more than the rounding of the point's coordinates
// (a short edge near a pole is held to less than they can tell): the foot is then as smooth
// as the curve, not as the search's noise.
bool PieceFeet::At(double t, QkVector3d& out) const {
  const double tolerance = m_drop.tolerance;
  QkVector3d p;
  if (m_drop.c.EvaluatePoint(t, p) != 1000) return false;
  const QkVector2d g = GuessAt(t) - m_shift;
  Foot ft;
  ft.u = g.x;
  ft.v = g.y;
  qks::PolishOnSurface(m_drop.s, m_drop.box, p, ft);
  if (!std::isfinite(ft.d)) return false;
  if (ft.d > tolerance && m_drop.OnSide(ft) && !NearEnough(t, ft) && !FootFrom(t, p, g, ft))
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
    if (m_drop.s.EvaluatePoint(keep, q) == 1000 && q.DistanceBetween(ft.point) <= unseen) {
      ft.u = keep.x;
      ft.v = keep.y;
      ft.point = q;
      ft.d = q.DistanceBetween(p);
    }
  }
  out = QkVector3d(ft.u, ft.v, 0.0);
  return true;
}

// The first of the piece's samples and neighbours at t or beyond.
size_t PieceFeet::Index(double t) const {
  const auto first = m_samples.begin() + static_cast<std::ptrdiff_t>(m_lowest);
  const auto last = m_samples.begin() + static_cast<std::ptrdiff_t>(m_highest) + 1;
  const auto at = std::lower_bound(first, last, t,
                                   [](const DropSample& s, double value) { return s.t < value; });
  return static_cast<size_t>(at - m_samples.begin());
}

// The guess for a parameter: the sampled feet on either side of it, interpolated, in the
// piece's copy.
QkVector2d PieceFeet::GuessAt(double t) const {
  const QkVector2d lo = m_drop.lo, hi = m_drop.hi;
  const size_t j = Index(t);
  QkVector2d g = m_samples[std::min(j, m_highest)].uv;
  if (j > m_lowest && j <= m_highest && m_samples[j].t > m_samples[j - 1].t) {
    const double w = (t - m_samples[j - 1].t) / (m_samples[j].t - m_samples[j - 1].t);
    g = m_samples[j - 1].uv * (1.0 - w) + m_samples[j].uv * w;
  }
  g.x = std::clamp(g.x, lo.x + m_shift.x, hi.x + m_shift.x);
  g.y = std::clamp(g.y, lo.y + m_shift.y, hi.y + m_shift.y);
  return g;
}

// No foot farther than the tolerance is handed to the fit where the samples on either side
// lie nearer (a polish from a guess between feet that swing apart may stop on a side that
// collapses to a point, or on a seam, short of the foot): it is polished again from those
// samples' feet, and the nearest of the three taken where it is a foot where the normal
// points at the point (a curve that strays from the surface between its samples); failing
// that a search finds it, the foot nearest the guess of those as near as the nearest.
size_t PieceFeet::Bracket(double t) const {
  const size_t j = Index(t);
  return std::clamp(j, m_lowest + 1 <= m_highest ? m_lowest + 1 : m_lowest, m_highest);
}

bool PieceFeet::NearEnough(double t, const Foot& ft) const {
  const size_t j = Bracket(t);
  const double nearest = std::fmax(m_samples[j].d, j > m_lowest ? m_samples[j - 1].d : 0.0);
  return ft.d <= nearest + m_drop.tolerance;
}

bool PieceFeet::FootFrom(double t, const QkVector3d& p, const QkVector2d& g, Foot& ft) const {
  const QkSurface& s = m_drop.s;
  const QkVector2d width = m_drop.width;
  const double tolerance = m_drop.tolerance;
  const size_t j = Bracket(t);
  for (size_t k : {j > m_lowest ? j - 1 : j, j}) {
    Foot other;
    other.u = m_samples[k].uv.x - m_shift.x;
    other.v = m_samples[k].uv.y - m_shift.y;
    qks::PolishOnSurface(s, m_drop.box, p, other);
    if (std::isfinite(other.d) && other.d < ft.d) ft = other;
  }
  if (ft.d <= tolerance || NearEnough(t, ft) || NormalFoot(s, m_drop.box, p, ft)) return true;
  std::vector<Foot> feet;
  if (qks::SurfaceFeet(s, m_drop.box, p, tolerance, nullptr, 1, feet) != 1000 || feet.empty())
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
}

// The fit of one piece: its feet fitted in stretches between breaks, each stretch held in the
// fit's measure or, where the feet move slowly near a side that collapses to a point, in its own.
class PieceFit {
 public:
  PieceFit(const Drop& drop, const std::vector<DropSample>& samples, const Piece& piece,
           const FitMeasure& measure)
      : m_drop(drop),
        m_samples(samples),
        m_piece(piece),
        m_measure(measure),
        m_feet(drop, samples, piece),
        m_f([this](double t, QkVector3d& out) { return m_feet.At(t, out); }) {}
  PieceFit(const PieceFit&) = delete;
  PieceFit& operator=(const PieceFit&) = delete;

  // The piece's UV curve appended to `made` and its distance from the curve raised into
  // `second`; on failure every curve made is deleted.
  int32_t Run(const QkContext& context, double& second, std::vector<QkBSplineCurve*>& made);

 private:
  void FindKnotLineCrossings(int d);
  bool FindSlowStretches();
  void CutTowardsPoleEnds();
  int32_t FitStretches(::curve& fit, stacks* stk);
  int32_t InStretches(bool local, ::curve& fit, stacks* stk);
  int32_t InStretchesOrLocal(bool local, ::curve& fit, stacks* stk);
  void MeasureSlowStretches(const std::vector<double>& cuts,
                            std::vector<QkVector2d>& scales) const;
  bool FindQuickCuts();
  int32_t Finish(const QkContext& context, ::curve& fit, double& second,
                 std::vector<QkBSplineCurve*>& made) const;
  // Whether the piece's sample j lies within the piece's parameters.
  bool Within(size_t j) const {
    return m_samples[j].t >= m_piece.a && m_samples[j].t <= m_piece.b;
  }

  const Drop& m_drop;
  const std::vector<DropSample>& m_samples;
  const Piece& m_piece;
  const FitMeasure& m_measure;
  const PieceFeet m_feet;
  const std::function<bool(double, QkVector3d&)> m_f;  // the feet, as the fit takes them
  std::vector<double> m_breaks;     // the curve's knots, the feet's crossings of knot lines
  std::vector<double> m_cutsAdded;  // the samples taken half way
  std::vector<double> m_speedCuts;  // where the feet's speed passes into another octave
  // Per sample of the piece, in order: the feet's speed, and whether it is of the largest class
  // (none where no sample is slow).
  std::vector<std::pair<QkVector2d, bool>> m_fastAt;
  double m_swing = 0.0;             // how far the free parameter swings where it is slow
  std::vector<double> m_quickCuts;  // where the feet move fast; found when a fit fails
};

int32_t PieceFit::Run(const QkContext& context, double& second,
                      std::vector<QkBSplineCurve*>& made) {
  // The fit breaks where the feet lose smoothness, so that each stretch it fits is smooth: at
  // the curve's knots and where the feet cross the surface's knot lines, wherever either is
  // less than twice differentiable. (Where the two parameterisations differ, a rational circle
  // on a rational cylinder whose seams lie apart, the feet's second derivative jumps there, and
  // a fit across it would need a thousand spans.)
  m_breaks = m_measure.curveBreaks;
  for (int d = 0; d < 2; ++d)
    if (!m_measure.surfaceLines[d].empty()) FindKnotLineCrossings(d);
  // The fit breaks at the samples taken half way (where the feet move fast: a swing round a
  // side that collapses to a point, or a stretch the curve runs through quickly), so that it
  // fits each stretch between them on its own instead of halving its way down to them.
  for (size_t j = m_piece.first; j <= m_piece.last; ++j)
    if (m_samples[j].inserted && m_samples[j].t > m_piece.a && m_samples[j].t < m_piece.b)
      m_cutsAdded.push_back(m_samples[j].t);
  if (m_drop.anyPole && FindSlowStretches()) CutTowardsPoleEnds();
  qkg::WorkStack work;
  ::curve fit;
  const int32_t rc = FitStretches(fit, work.get());
  if (rc != 1000) {
    Discard(made);
    return rc;
  }
  return Finish(context, fit, second, made);
}

// Where the piece's feet cross the surface's knot lines along direction d, found by bisection
// between the samples on either side: breaks of the fit.
void PieceFit::FindKnotLineCrossings(int d) {
  auto coordinate = [&](double t, double& x) {
    QkVector3d uv;
    if (!m_f(t, uv)) return false;
    QkSurfParamType dir = QK_U_PARAM;
    if (m_drop.s.IsSingularity(QkVector2d(uv.x, uv.y), dir)) return false;
    x = d == 0 ? uv.x : uv.y;
    return true;
  };
  std::vector<double> at{m_piece.a};
  for (const DropSample& sample : m_samples)
    if (sample.t > m_piece.a && sample.t < m_piece.b) at.push_back(sample.t);
  at.push_back(m_piece.b);
  double ta = at[0], xa = 0.0;
  bool known = coordinate(ta, xa);
  for (size_t i = 1; i < at.size(); ++i) {
    const double tb = at[i];
    double xb = 0.0;
    const bool knownB = coordinate(tb, xb);
    // Only a real crossing: a curve along a knot line (its feet's rounding about the
    // line) crosses nothing.
    const double noise = 1e-9 * (d == 0 ? m_drop.width.x : m_drop.width.y);
    for (double line : m_measure.surfaceLines[d]) {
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
      m_breaks.push_back(0.5 * (lo + hi));
    }
    ta = tb;
    xa = xb;
    known = knownB;
  }
}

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
// which the largest speed holds as well as any. Answers whether any sample is slow.
bool PieceFit::FindSlowStretches() {
  const bool* freeDirection = m_drop.freeDirection;
  const QkVector2d scale = m_measure.scale, width = m_drop.width;
  // The class of a speed: 0 at a sixteenth of the largest or more, else 1 + its octave
  // below that.
  auto octave = [](double speed, double largest) {
    const double r = speed / largest;
    if (!(r < 0.0625)) return 0.0;
    return 1.0 + std::floor(-std::log2(16.0 * std::fmax(r, 1e-12)));
  };
  bool slowBefore = false, any = false;
  QkVector2d before(-1.0, -1.0);
  for (size_t j = m_piece.first; j <= m_piece.last; ++j) {
    if (!Within(j)) continue;
    const QkVector2d& uv = m_samples[j].uv;
    const QkVector2d speed = m_drop.SpeedAt(uv - m_feet.Shift());
    const QkVector2d k(freeDirection[0] ? octave(speed.x, scale.x) : 0.0,
                       freeDirection[1] ? octave(speed.y, scale.y) : 0.0);
    const bool slow = k.x > 0.0 || k.y > 0.0;
    if (j > m_piece.first && (slow || slowBefore) && !m_samples[j].pole &&
        !m_samples[j - 1].pole) {
      const QkVector2d& uvBefore = m_samples[j - 1].uv;
      m_swing += (freeDirection[0] ? std::fabs(uv.x - uvBefore.x) / width.x : 0.0) +
                 (freeDirection[1] ? std::fabs(uv.y - uvBefore.y) / width.y : 0.0);
    }
    slowBefore = slow;
    any = any || slow;
    if (before.x >= 0.0 && (k.x != before.x || k.y != before.y))
      m_speedCuts.push_back(m_samples[j].t);
    before = k;
    m_fastAt.push_back({speed, !slow});
  }
  if (!any) m_fastAt.clear();
  return any;
}

// Towards an end on the side itself (a curve that ends at the point, or passes it within
// the tolerance and is cut there) the feet may still swing round within the last stretch,
// by as much as the curve passes beside the point: the fit breaks in halves towards that
// end until the curve's points lie within the tolerance of it.
void PieceFit::CutTowardsPoleEnds() {
  for (int end = 0; end < 2; ++end) {
    const size_t j = end == 0 ? m_piece.first : m_piece.last;
    const size_t k = end == 0 ? m_piece.first + 1 : m_piece.last - 1;
    const double tj = m_samples[j].t;
    if (!m_samples[j].pole || m_piece.first == m_piece.last ||
        tj != (end == 0 ? m_piece.a : m_piece.b))
      continue;
    QkVector3d at;
    if (m_drop.c.EvaluatePoint(tj, at) != 1000) continue;
    double step = 0.5 * (m_samples[k].t - tj);
    for (int n = 0; n < 60; ++n, step *= 0.5) {
      const double t = tj + step;
      QkVector3d q;
      if (t == tj || m_drop.c.EvaluatePoint(t, q) != 1000 ||
          !(q.DistanceBetween(at) > m_drop.tolerance))
        break;
      m_speedCuts.push_back(t);
    }
  }
}

// The fit of the piece: in the fit's measure; in stretches where samples were taken half way or
// the free parameter swings where it is slow, each slow one in its own measure; failing those,
// broken further where the feet move fast.
int32_t PieceFit::FitStretches(::curve& fit, stacks* stk) {
  const QkVector2d scale = m_measure.scale;
  const bool local = !m_fastAt.empty() && m_swing > 1.0 / 64.0;
  // A piece cut where the curve passes through the point (or within the tolerance of it).
  const bool passage = m_samples[m_piece.first].poleCut ||
                       (m_piece.last + 1 < m_samples.size() && m_samples[m_piece.last + 1].poleCut);
  int32_t rc;
  if (m_cutsAdded.empty() && !local) {
    const std::function<bool(double, QkVector3d&)> scaled = [&](double t, QkVector3d& out) {
      QkVector3d uv;
      if (!m_f(t, uv)) return false;
      out = QkVector3d(uv.x * scale.x, uv.y * scale.y, 0.0);
      return true;
    };
    rc = qkfit::Fit(scaled, qkfit::Cuts(m_piece.a, m_piece.b, m_breaks), m_measure.uvTolerance,
                    fit, stk);
    if (rc == 1000) {
      // Back to the surface's parameters (a B-spline scaled is its poles scaled).
      for (int32_t i = 0; i <= fit.n; ++i) {
        fit.P[i].x /= scale.x;
        fit.P[i].y /= scale.y;
      }
    } else if (!m_fastAt.empty() && passage) {
      qkos_ClearTrace();
      rc = InStretches(true, fit, stk);
    }
  } else {
    rc = InStretchesOrLocal(local, fit, stk);
  }
  // A curve whose parameter runs through most of its points within a short stretch of it (a
  // conic written as one rational arc with a heavy middle weight, a hyperbola passing near a
  // cone's apex): between two samples its feet cross most of the box, and the fit's halving
  // stalls long before its spans come down to that stretch. The fit breaks there, and each
  // stretch between the breaks is then fitted on its own.
  if (rc != 1000 && FindQuickCuts() && !m_quickCuts.empty()) {
    qkos_ClearTrace();
    rc = InStretchesOrLocal(local, fit, stk);
  }
  return rc;
}

// The fit in stretches, each in its own measure where it is slow (`local`).
int32_t PieceFit::InStretches(bool local, ::curve& fit, stacks* stk) {
  std::vector<double> all = m_breaks;
  all.insert(all.end(), m_cutsAdded.begin(), m_cutsAdded.end());
  all.insert(all.end(), m_quickCuts.begin(), m_quickCuts.end());
  if (local) all.insert(all.end(), m_speedCuts.begin(), m_speedCuts.end());
  const std::vector<double> cuts = qkfit::Cuts(m_piece.a, m_piece.b, all);
  std::vector<QkVector2d> scales(cuts.size() - 1, m_measure.scale);
  if (local) MeasureSlowStretches(cuts, scales);
  return qkfit::Fit(m_f, cuts, m_measure.uvTolerance, fit, stk, &scales);
}

// In stretches; where that fails and some stretch is slow, each slow one in its own measure.
int32_t PieceFit::InStretchesOrLocal(bool local, ::curve& fit, stacks* stk) {
  int32_t r = InStretches(local, fit, stk);
  if (r != 1000 && !local && !m_fastAt.empty()) {
    qkos_ClearTrace();
    r = InStretches(true, fit, stk);
  }
  return r;
}

// Each slow stretch's measure: the largest speed at the samples within it and at its ends (a
// sample on a cut belongs to both stretches).
void PieceFit::MeasureSlowStretches(const std::vector<double>& cuts,
                                    std::vector<QkVector2d>& scales) const {
  const bool* freeDirection = m_drop.freeDirection;
  const QkVector2d scale = m_measure.scale;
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
      if (m_f(t, uv)) widen(k, m_drop.SpeedAt(QkVector2d(uv.x, uv.y)));
    }
  // (Measured only where some sample is slow: m_fastAt holds every sample's speed.)
  size_t at = 0;
  for (size_t j = m_piece.first; j <= m_piece.last; ++j) {
    if (!Within(j)) continue;
    const size_t k = stretchOf(m_samples[j].t);
    const auto& [speed, isFast] = m_fastAt[at++];
    widen(k, speed);
    if (k > 0 && m_samples[j].t == cuts[k]) widen(k - 1, speed);
    if (isFast) fast[k] = true;
  }
  for (size_t k = 0; k < scales.size(); ++k) {
    if (fast[k]) continue;
    if (freeDirection[0]) scales[k].x = std::clamp(2.0 * largest[k].x, 1e-9 * scale.x, scale.x);
    if (freeDirection[1]) scales[k].y = std::clamp(2.0 * largest[k].y, 1e-9 * scale.y, scale.y);
  }
}

// The breaks where the feet move fast: between each two samples of the piece whose feet lie
// more than a sixteenth of the box apart (and whose points lie farther apart than the
// tolerance), half way, and so on in each half, until they do not. False where a foot or a
// point cannot be had at a sample.
bool PieceFit::FindQuickCuts() {
  std::vector<double> at{m_piece.a};
  for (size_t j = m_piece.first; j <= m_piece.last; ++j)
    if (m_samples[j].t > m_piece.a && m_samples[j].t < m_piece.b) at.push_back(m_samples[j].t);
  at.push_back(m_piece.b);
  struct Stop {
    double t;
    QkVector3d uv, p;
  };
  auto stop = [&](double t, Stop& s) {
    s.t = t;
    return m_f(t, s.uv) && m_drop.c.EvaluatePoint(t, s.p) == 1000;
  };
  auto apart = [&](const Stop& a, const Stop& b) {
    return m_drop.SixteenthApart(a.uv.x, a.uv.y, b.uv.x, b.uv.y) &&
           a.p.DistanceBetween(b.p) > m_drop.tolerance;
  };
  std::vector<std::pair<Stop, Stop>> open;
  Stop a;
  bool known = stop(at[0], a);
  for (size_t j = 1; known && j < at.size(); ++j) {
    Stop b;
    if (!(known = stop(at[j], b))) break;
    open.push_back({a, b});
    // Halved depth first, so that a bound on the breaks keeps damaged input short.
    while (!open.empty() && m_quickCuts.size() < static_cast<size_t>(kMostAdded)) {
      const auto [l, r] = open.back();
      open.pop_back();
      if (!apart(l, r)) continue;
      Stop m;
      const double tm = 0.5 * (l.t + r.t);
      if (!(tm > l.t && tm < r.t) || !stop(tm, m)) continue;
      m_quickCuts.push_back(tm);
      open.push_back({m, r});
      open.push_back({l, m});
    }
    open.clear();
    a = b;
  }
  return known;
}

// The fit kept inside the domain, measured against the curve and made a kernel curve.
int32_t PieceFit::Finish(const QkContext& context, ::curve& fit, double& second,
                         std::vector<QkBSplineCurve*>& made) const {
  const QkVector2d lo = m_drop.lo, hi = m_drop.hi;
  // How far the UV curve lifted back lies from the curve; with `inside`, whether its points lie
  // in the box as well (to a millionth of its widths). False where it cannot be evaluated.
  const QkVector2d slack = m_drop.width * 1e-6;
  auto measure = [&](double& worst, bool* inside) {
    worst = 0.0;
    if (inside) *inside = true;
    for (int i = 0; i <= 32; ++i) {
      const double t = m_piece.a + (m_piece.b - m_piece.a) * i / 32;
      point uv;
      QkVector3d on, p;
      if (N_curevn(&fit, t, t < m_piece.b ? 2 : 1, &uv) != 0 ||
          m_drop.s.EvaluatePoint(QkVector2d(uv.x, uv.y), on) != 1000 ||
          m_drop.c.EvaluatePoint(t, p) != 1000 || !qkg::Finite(on)) {
        E_clrerr();
        return false;
      }
      worst = std::fmax(worst, on.DistanceBetween(p));
      if (inside)
        *inside = *inside && uv.x >= lo.x - slack.x && uv.x <= hi.x + slack.x &&
                  uv.y >= lo.y - slack.y && uv.y <= hi.y + slack.y;
    }
    return true;
  };
  // Inside the domain: the poles kept in the box (the curve lies in their hull), where that
  // leaves the curve where the fit put it. Feet that run close inside the box's edge (an arc in
  // a plane bounded tightly round its loops) may need poles beyond it: brought in, they would
  // pull the curve off its edge by about as far as they stick out, so there they stay.
  bool beyond = false;
  for (int32_t i = 0; i <= fit.n && !beyond; ++i)
    beyond = fit.P[i].x < lo.x || fit.P[i].x > hi.x || fit.P[i].y < lo.y || fit.P[i].y > hi.y;
  std::vector<cpoint> fitted;
  if (beyond) fitted.assign(fit.P, fit.P + fit.n + 1);
  for (int32_t i = 0; i <= fit.n; ++i) {
    fit.P[i].x = std::clamp(fit.P[i].x, lo.x, hi.x);
    fit.P[i].y = std::clamp(fit.P[i].y, lo.y, hi.y);
  }
  double worst = 0.0;
  if (!measure(worst, nullptr)) {
    Discard(made);
    return QKG_FAIL(1001, "dropped curve cannot be evaluated");
  }
  if (beyond) {
    std::vector<cpoint> clamped(fit.P, fit.P + fit.n + 1);
    std::copy(fitted.begin(), fitted.end(), fit.P);
    double free = 0.0;
    bool inside = false;
    if (measure(free, &inside) && inside && worst > free + m_drop.tolerance) {
      worst = free;
    } else {
      std::copy(clamped.begin(), clamped.end(), fit.P);
    }
  }
  second = std::fmax(second, worst);
  if (U_cur3t2(&fit) != 0) {
    Discard(made);
    return QKG_NURBS_FAIL();
  }
  QkBSplineCurve* uvCurve = nullptr;
  const int32_t rc = qkg::NewCurve(context, 2, &fit, uvCurve);
  if (rc != 1000) {
    Discard(made);
    return rc;
  }
  made.push_back(uvCurve);
  return 1000;
}

}  // namespace

int32_t QkSurface::DropCurve(const QkContext& context, const QkExtent2d& domain,
                             const QkCurve& curve3d, const QkExtent1d& interval, double tolerance,
                             double& distance, double& second,
                             QkTA<QkBSplineCurve*>& uvCurves) const {
  int32_t rc = qkfit::CheckTolerance(tolerance);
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
  // On a plane or a surface of revolution, lines and circles drop in closed form.
  rc = DropInClosedForm(context, *this, formScope, box, curve3d, range, tolerance, distance,
                        second, uvCurves);
  if (rc != 0) return rc;
  // Samples of the curve, each dropped onto the surface and unwrapped across seams; more where
  // the feet swing round a side that collapses to a point, and where the curve passes through
  // that point; the samples on such a side given the limits of the feet beside them.
  Drop drop(*this, curve3d, box, tolerance);
  std::vector<DropSample> samples;
  if ((rc = drop.TakeSamples(range, samples)) != 1000) return rc;
  drop.FindCollapsedSides();
  double far = 0.0;
  if ((rc = drop.DropSamples(samples, far)) != 1000) return rc;
  drop.AddPassages(range, samples);
  if ((rc = drop.SettlePoles(samples)) != 1000) return rc;
  // The pieces between seam crossings and passages, each fitted as a UV curve.
  const std::vector<Piece> pieces = drop.CutIntoPieces(samples);
  const FitMeasure measure = drop.Measure(range);
  std::vector<QkBSplineCurve*> made;
  second = 0.0;
  for (const Piece& piece : pieces) {
    if (!(piece.b > piece.a)) continue;
    PieceFit fit(drop, samples, piece, measure);
    if ((rc = fit.Run(context, second, made)) != 1000) return rc;
  }
  if ((rc = HandOver(made, uvCurves)) != 1000) return rc;
  distance = far;
  return 1000;
}
