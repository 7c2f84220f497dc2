#include "ZvsatGexaUvCurves.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "ZvCoordinateSystem.h"
#include "ZvGexaCurveApproximation.h"
#include "ZvGexaNurbsCurve.h"
#include "ZvGexaSatCreator.h"
#include "ZvGexaNurbsSurface.h"
#include "ZvGexaStack.h"

namespace {

constexpr int kSamples = 16;           // intervals of the sampled points of one use
constexpr int kCheckPoints = 33;       // points of the check along each curve
constexpr double kFitAccuracy = 1e-7;  // what a fit may add, in model space, at most
constexpr int kCloserFits = 3;         // fits, each ten times closer, after the first
constexpr int kNewtonSteps = 20;

// The limits of one supply, from the file's resolution (its resabs; 1e-6 when it has none): a
// curve must lie within it of its edge, or within the edge's tolerance; an edge that lies
// farther from its faces moves onto them; what a fit may add is a tenth of it (never more than
// kFitAccuracy).
struct Limits {
  double resolution = 1e-6;
  double accuracy = kFitAccuracy;

  explicit Limits(double resabs) {
    if (resabs > 0 && std::isfinite(resabs)) resolution = resabs;
    accuracy = std::fmin(kFitAccuracy, 0.1 * resolution);
  }
};

double ToleranceOr(double tolerance) { return tolerance == 0.0 ? 1e-6 : tolerance; }

point Sub(const point& a, const point& b) { return ZvMakePoint(a.x - b.x, a.y - b.y, a.z - b.z); }
double Dot(const point& a, const point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The NURBS form of one face surface with its parameter box and closed directions; evaluation
// takes parameters beyond the box of a closed direction back by whole periods.
struct Form {
  const ZvGexaSURFACE* surface = nullptr;  // over `record`, for its projection
  const ::surface* record = nullptr;
  double low[2] = {0, 0}, high[2] = {0, 0};
  bool closed[2] = {false, false};
  // A bilinear patch of equal weights that is a parallelogram: origin + du (u - u0) + dv (v - v0).
  bool planar = false;
  point origin{}, du{}, dv{};

  void FindPlane(const ::surface* record) {
    if (record->p != 1 || record->q != 1 || record->n != 1 || record->m != 1) return;
    const cpoint* P[2] = {record->P[0], record->P[1]};
    const double w = P[0][0].w;
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j)
        if (P[i][j].w != w) return;
    auto at = [&](int i, int j) { return ZvMakePoint(P[i][j].x, P[i][j].y, P[i][j].z); };
    const point p00 = at(0, 0), p10 = at(1, 0), p01 = at(0, 1), p11 = at(1, 1);
    const point far = Sub(Sub(p11, p10), Sub(p01, p00));
    const double size = Distance(p00, p11) + Distance(p10, p01);
    if (std::sqrt(Dot(far, far)) > 1e-12 * std::fmax(1.0, size)) return;
    if (!(high[0] > low[0]) || !(high[1] > low[1])) return;
    origin = p00;
    const point a = Sub(p10, p00), b = Sub(p01, p00);
    du = ZvMakePoint(a.x / (high[0] - low[0]), a.y / (high[0] - low[0]), a.z / (high[0] - low[0]));
    dv = ZvMakePoint(b.x / (high[1] - low[1]), b.y / (high[1] - low[1]), b.z / (high[1] - low[1]));
    const double det = Dot(du, du) * Dot(dv, dv) - Dot(du, dv) * Dot(du, dv);
    planar = det > 0;
  }

  double Period(int d) const { return high[d] - low[d]; }
  // The parameter inside the box: periodic directions reduced, others clamped.
  double Inside(int d, double x) const {
    if (closed[d] && Period(d) > 0) {
      double r = std::fmod(x - low[d], Period(d));
      if (r < 0) r += Period(d);
      return low[d] + r;
    }
    return std::clamp(x, low[d], high[d]);
  }
  // The library's evaluation, from inside the box (the side of its upper end there).
  ZvResultCode At(double u, double v, point& p) const {
    u = Inside(0, u);
    v = Inside(1, v);
    return ZvNurbsResult(N_surevn(record, u, v, Side(0, u), Side(1, v), &p));
  }
  ZvResultCode Derivatives(double u, double v, point& su, point& sv) const {
    u = Inside(0, u);
    v = Inside(1, v);
    point row0[2], row1[2];
    point* d[2] = {row0, row1};
    ZV_CHECK(ZvNurbsResult(N_surder(record, u, v, Side(0, u), Side(1, v), 0, 1, 1, d)));
    su = d[1][0];
    sv = d[0][1];
    return ZV_OK;
  }
  short Side(int d, double x) const { return x < high[d] ? 2 : 1; }
  // Whether the iso line through (u, v) across direction d collapses to one point there (a pole
  // or an apex), so that the parameter of direction d is free.
  bool Free(int d, double u, double v) const {
    point at;
    if (At(u, v, at) != ZV_OK) return false;
    for (int k = 0; k <= 4; ++k) {
      const double x = low[d] + Period(d) * k / 4;
      point other;
      if ((d == 0 ? At(x, v, other) : At(u, x, other)) != ZV_OK) return false;
      if (Distance(at, other) > 1e-9 * std::fmax(1.0, std::fabs(at.x) + std::fabs(at.y) +
                                                          std::fabs(at.z)))
        return false;
    }
    return true;
  }
  // Newton steps from (u, v) towards the foot of p in the box; a direction whose derivative
  // vanishes stays. Beyond a side of the box that is not closed (an edge that runs on past the
  // end of its face's surface) the foot lies on that side: the direction held there, the other
  // is solved alone, so that the feet run on along the side as the point runs on.
  void Polish(const point& p, double& u, double& v) const {
    for (int it = 0; it < kNewtonSteps; ++it) {
      point at, su, sv;
      if (At(u, v, at) != ZV_OK || Derivatives(u, v, su, sv) != ZV_OK) return;
      const point r = Sub(p, at);
      // Damped, so that a direction whose derivative vanishes (near a pole) keeps its value
      // instead of following the noise of the point's distance from the surface.
      const double damping = 1e-9 * std::fmax(Dot(su, su), Dot(sv, sv));
      const double a = Dot(su, su) + damping, b = Dot(su, sv), c = Dot(sv, sv) + damping;
      const double gu = Dot(r, su), gv = Dot(r, sv);
      const bool heldU = Held(0, u, gu), heldV = Held(1, v, gv);
      if (heldU && heldV) return;
      double du = 0, dv = 0;
      if (heldU) {
        dv = gv / c;
      } else if (heldV) {
        du = gu / a;
      } else {
        const double det = a * c - b * b;
        if (!(det > 0)) return;
        du = (c * gu - b * gv) / det;
        dv = (a * gv - b * gu) / det;
      }
      if (!closed[0]) du = std::clamp(u + du, low[0], high[0]) - u;
      if (!closed[1]) dv = std::clamp(v + dv, low[1], high[1]) - v;
      u += du;
      v += dv;
      // Settled when the step moves the point by a thousandth of what a fit may add.
      if (std::sqrt(a) * std::fabs(du) + std::sqrt(c) * std::fabs(dv) <= 1e-3 * kFitAccuracy)
        return;
    }
  }
  // Whether direction d, at x on a side of the box that is not closed, stays there: the point
  // lies beyond that side (the distance falls outwards, as `g`, the residual along the
  // direction's derivative, says).
  bool Held(int d, double x, double g) const {
    if (closed[d]) return false;
    return (x <= low[d] && g < 0) || (x >= high[d] && g > 0);
  }

  // The sides of the box that collapse to one point (a sphere's poles, a cone's apex, the points
  // where a spindle torus's tube meets its axis): side 2 e + k lies at the low (k 0) or high
  // (k 1) end of direction e, and direction 1 - e is free along it.
  bool collapsed[4] = {false, false, false, false};
  point pole[4] = {};
  bool freed[2] = {false, false};  // whether a collapsed side frees direction d

  void FindPoles() {
    for (int e = 0; e < 2; ++e)
      for (int k = 0; k < 2; ++k) {
        const double x = k == 0 ? low[e] : high[e];
        const int side = 2 * e + k;
        collapsed[side] = e == 0 ? Free(1, x, low[1]) : Free(0, low[0], x);
        if (collapsed[side] && At(e == 0 ? x : low[0], e == 0 ? low[1] : x, pole[side]) != ZV_OK)
          collapsed[side] = false;
        freed[1 - e] = freed[1 - e] || collapsed[side];
      }
  }
  bool HasPoles() const { return freed[0] || freed[1]; }
  // The collapsed side whose point lies nearest p (-1 for none), and how far.
  int NearestPole(const point& p, double& distance) const {
    int nearest = -1;
    distance = HUGE_VAL;
    for (int side = 0; side < 4; ++side) {
      const double off = collapsed[side] ? Distance(p, pole[side]) : HUGE_VAL;
      if (off < distance) {
        nearest = side;
        distance = off;
      }
    }
    return nearest;
  }
};

// The shift by whole periods of direction d that brings x nearest to `near`.
double NearestCopy(const Form& form, int d, double x, double near) {
  if (!form.closed[d] || form.Period(d) <= 0) return x;
  return x + std::round((near - x) / form.Period(d)) * form.Period(d);
}

// The copy of x (by whole periods of the direction that the collapsed side `side` of the form
// frees) that a loop reaches from `from` by running along the side: the way that keeps the face
// on the loop's left, as the SAT creator writes the form with the face's side (next to the side
// the box's inside is the face's). A full period where the loop leaves along the line it came in
// on (the face all round the point).
double AlongPole(const Form& form, int side, double x, double from) {
  const int e = side / 2, k = side % 2, d = 1 - e;
  if (!form.closed[d] || !(form.Period(d) > 0)) return x;
  // Along v at the high end of u, or along u at the low end of v, the inside is on the left.
  const bool increasing = (e == 0) == (k == 1);
  const double period = form.Period(d);
  double step = std::fmod(x - from, period);
  if (step < 0) step += period;
  if (increasing && step <= 1e-12 * period) step = period;
  if (!increasing && step >= period * (1 - 1e-12)) step = 0;
  if (!increasing) step -= period;
  return from + step;
}

// One sample of a use: its parameter, the parameters of its point's foot on the form, which of
// them are free there, the collapsed side of the form nearest the point and how far.
struct UseSample {
  double s = 0;
  double uv[2] = {0, 0};
  bool free[2] = {false, false};
  int pole = -1;  // none
  double poleOff = HUGE_VAL;
  bool even = false;  // one of the samples at equal steps
  bool paced = false;  // one added where the edge's points crowd into a short stretch
  point p = {};        // the edge's point
};

// One edge use of a loop: its edge's NURBS form and range, the direction, and the feet of its
// points on the face's form at samples of the use's parameter s (s runs over the edge's range;
// a reversed use meets the edge at t0 + t1 - s): at equal steps, and more where the feet swing
// round a collapsed side's point. Where the use runs through such a point (a passage, between
// two samples beside it, on either side), its feet turn there by whatever the free direction
// takes to carry on.
struct UseSamples {
  ZvGexaSolidEdgeUse* use = nullptr;  // none for an edge's own samples
  const curve* edge = nullptr;
  double t0 = 0, t1 = 0;
  bool forward = true;  // whether the use runs with its edge
  bool polish = false;  // whether the feet are polished after the surface's projection
  std::vector<UseSample> at;  // s increasing from t0 to t1
  struct Passage {
    size_t i;  // between samples i and i + 1
    int side;
  };
  std::vector<Passage> passages;

  double EdgeParameter(double s) const { return forward ? s : t0 + t1 - s; }
  void Shift(int d, double by) {
    for (UseSample& sample : at) sample.uv[d] += by;
  }
  // The sampled parameters of direction d at s, linearly between the samples.
  double Reference(int d, double s) const {
    if (at.size() < 2) return at[0].uv[d];
    const auto after = std::upper_bound(at.begin(), at.end(), s, [](double x, const UseSample& a) {
      return x < a.s;
    });
    const size_t i = std::clamp<size_t>(after - at.begin(), 1, at.size() - 1) - 1;
    const double f = std::clamp((s - at[i].s) / (at[i + 1].s - at[i].s), 0.0, 1.0);
    return at[i].uv[d] + (at[i + 1].uv[d] - at[i].uv[d]) * f;
  }
  // Whether direction d of the feet swings farther between samples i and i + 1 than the steps
  // of a use kept on one side of a collapsed side's point do (an eighth of the box).
  bool Swings(const Form& form, int d, size_t i) const {
    const double width = form.closed[d] ? form.Period(d) : form.high[d] - form.low[d];
    const double to = NearestCopy(form, d, at[i + 1].uv[d], at[i].uv[d]);
    return std::fabs(to - at[i].uv[d]) > 0.125 * width;
  }
};

// The shortest stretch of a use's parameter between samples, relative to the parameter (at least
// 1): knots closer than this are not told apart from rounding by the curve's users (OCCT).
double ShortestStep(double s) { return 1e-10 * std::fmax(1.0, std::fabs(s)); }

// The sample at s (`last` at the end of the range): the foot by the surface's own projection
// (polished when the samples ask). A parameter freed by a collapsed side is free only at its
// point, within a tenth of `reach`: beside it (within the rounding that Free allows on a large
// form) the parameter still says which way the point lies.
ZvResultCode Drop(const Form& form, const UseSamples& samples, double s, bool last, double reach,
                  UseSample& sample) {
  point& p = sample.p;
  ZV_CHECK(ZvNurbsResult(N_curevn(samples.edge, samples.EdgeParameter(s), last ? 1 : 2, &p)));
  sample.s = s;
  double* uv = sample.uv;
  ZV_CHECK(form.surface->DropPoint(p, uv[0], uv[1]));
  if (samples.polish) form.Polish(p, uv[0], uv[1]);
  sample.free[0] = form.Free(0, uv[0], uv[1]);
  sample.free[1] = form.Free(1, uv[0], uv[1]);
  sample.pole = form.NearestPole(p, sample.poleOff);
  if (sample.pole >= 0 && sample.poleOff > 0.1 * reach) sample.free[1 - sample.pole / 2] = false;
  return ZV_OK;
}

ZvResultCode InsertSample(const Form& form, UseSamples& samples, size_t at, double s,
                          double reach) {
  UseSample sample;
  ZV_CHECK(Drop(form, samples, s, false, reach, sample));
  samples.at.insert(samples.at.begin() + at, sample);
  return ZV_OK;
}

// At most this many samples of one use (a use that swings round a pole many times).
constexpr size_t kMostSamples = 4096;

// Whether samples i and i + 1 both lie within `reach` of the same collapsed side's point.
bool BesidePole(const UseSamples& samples, size_t i, double reach) {
  return samples.at[i].pole >= 0 && samples.at[i].pole == samples.at[i + 1].pole &&
         samples.at[i].poleOff <= reach && samples.at[i + 1].poleOff <= reach;
}

// Leaves out the samples (continuous along the use) that the refinement round collapsed sides'
// points added and that the samples kept round them tell within a tenth of `reach` in model
// space (by the form's derivatives there): those of a use that runs straight through the point,
// and the rounding in the free parameter of those next to it, which on a large form would leave
// the references between them too rough for a fit to follow. Those that tell how the feet swing
// round the point stay, and so do the samples at equal steps and the passages' samples. Where the
// sample beyond a passage's sample tells its free parameter within the same tenth, the passage's
// sample takes that value: it lies so near the point that rounding moves its own by more than a
// fit may.
ZvResultCode Thin(const Form& form, UseSamples& samples, double reach) {
  std::vector<UseSample>& at = samples.at;
  const size_t count = at.size();
  std::vector<bool> keep(count);
  for (size_t i = 0; i < count; ++i) keep[i] = at[i].even || at[i].paced;
  for (const UseSamples::Passage& p : samples.passages) keep[p.i] = keep[p.i + 1] = true;
  // The form's speed along each direction at each sample, found when first asked for (-1 until
  // then).
  std::vector<std::array<double, 2>> speed(count, {-1.0, -1.0});
  // How far the point of sample j lies from the straight run between samples a and b.
  auto off = [&](size_t a, size_t b, size_t j, double& moves) -> ZvResultCode {
    const double f = (at[j].s - at[a].s) / (at[b].s - at[a].s);
    if (speed[j][0] < 0) {
      point derivative[2];
      ZV_CHECK(form.Derivatives(at[j].uv[0], at[j].uv[1], derivative[0], derivative[1]));
      for (int d = 0; d < 2; ++d) speed[j][d] = std::sqrt(Dot(derivative[d], derivative[d]));
    }
    moves = 0;
    for (int d = 0; d < 2; ++d)
      moves += speed[j][d] *
               std::fabs(at[a].uv[d] + (at[b].uv[d] - at[a].uv[d]) * f - at[j].uv[d]);
    return ZV_OK;
  };
  // A sample goes when the run from the last one kept to the one after it tells it and every
  // sample left out since; the last sample is one at equal steps.
  size_t last = 0;  // the last sample kept
  for (size_t i = 1; i < count; ++i) {
    for (size_t j = last + 1; j <= i && !keep[i]; ++j) {
      double moves = 0;
      ZV_CHECK(off(last, i + 1, j, moves));
      keep[i] = moves > 0.1 * reach;
    }
    if (keep[i]) last = i;
  }
  std::vector<size_t> moved(count);  // where each kept sample goes
  size_t kept = 0;
  for (size_t i = 0; i < count; ++i)
    if (keep[i]) {
      moved[i] = kept;
      at[kept++] = at[i];
    }
  at.resize(kept);
  for (UseSamples::Passage& p : samples.passages) {
    p.i = moved[p.i];
    const int d = 1 - p.side / 2;
    const std::pair<size_t, size_t> ends[2] = {{p.i, p.i - 1}, {p.i + 1, p.i + 2}};
    for (const auto& [end, beyond] : ends) {
      if (beyond >= at.size()) continue;  // past an end of the use (p.i - 1 wraps round)
      point derivative[2];
      ZV_CHECK(form.Derivatives(at[end].uv[0], at[end].uv[1], derivative[0], derivative[1]));
      const double moves = std::sqrt(Dot(derivative[d], derivative[d])) *
                           std::fabs(at[beyond].uv[d] - at[end].uv[d]);
      if (moves <= 0.1 * reach) at[end].uv[d] = at[beyond].uv[d];
    }
  }
  return ZV_OK;
}

// More samples where the feet swing round a collapsed side's point, or lie at it (where their
// free parameter says nothing), until the samples on either side lie within `reach` of it or
// the shortest step apart: near such a point the feet's free parameter swings round within a
// short stretch, and through it jumps, which samples far apart cannot tell. The samples at the
// point itself then go (those inside the use; the ends keep theirs). Where the feet still jump
// between two samples beside the point the use passes it: the two samples move to either side
// of where it passes, as near as `reach` or half the shortest step allows, and the passage holds
// when they lie within `passageReach` of the point.
ZvResultCode SampleRoundPoles(const Form& form, UseSamples& samples, double reach,
                              double passageReach) {
  std::vector<UseSample>& at = samples.at;
  auto anyFree = [&](size_t i) { return at[i].free[0] || at[i].free[1]; };
  auto swings = [&](size_t i) {
    for (int d = 0; d < 2; ++d)
      if (form.freed[d] && !at[i].free[d] && !at[i + 1].free[d] && samples.Swings(form, d, i))
        return true;
    return false;
  };
  for (size_t i = 0; i + 1 < at.size() && at.size() < kMostSamples;) {
    const double a = at[i].s, b = at[i + 1].s;
    if ((anyFree(i) || anyFree(i + 1) || swings(i)) && !BesidePole(samples, i, reach) &&
        b - a > 2 * ShortestStep(b)) {
      ZV_CHECK(InsertSample(form, samples, i + 1, 0.5 * (a + b), reach));
      continue;
    }
    ++i;
  }
  for (size_t i = at.size() - 1; i-- > 1;)
    if (anyFree(i)) at.erase(at.begin() + i);
  for (size_t i = 0; i + 1 < at.size(); ++i) {
    if (!swings(i) || at[i].pole < 0 || at[i].pole != at[i + 1].pole) continue;
    // One passage through the samples that swing on beside the same point (one at the point
    // within the rounding of a large form, its free parameter saying nothing).
    size_t j = i + 1;
    while (j + 1 < at.size() && swings(j) && at[j + 1].pole == at[i].pole &&
           at[j + 1].s - at[i].s <= 4 * ShortestStep(at[j + 1].s))
      ++j;
    at.erase(at.begin() + i + 1, at.begin() + j);
    if (!BesidePole(samples, i, reach) && i > 0 && i + 2 < at.size()) {
      // Where the use passes the point, taking it to run straight through it (the samples at
      // the use's ends stay where they are).
      const double a = at[i].s, b = at[i + 1].s;
      const double offA = at[i].poleOff, offB = at[i + 1].poleOff;
      const double through = a + (b - a) * offA / (offA + offB);
      const double by = std::fmax(0.5 * ShortestStep(through), (b - a) * reach / (offA + offB));
      if (offA + offB > 0 && through - by > at[i - 1].s && through + by < at[i + 2].s) {
        at.erase(at.begin() + i, at.begin() + i + 2);
        ZV_CHECK(InsertSample(form, samples, i, through - by, reach));
        ZV_CHECK(InsertSample(form, samples, i + 1, through + by, reach));
      }
    }
    if (swings(i) && BesidePole(samples, i, passageReach))
      samples.passages.push_back({i, at[i].pole});
  }
  return ZV_OK;
}

// More samples where the edge's points crowd into a short stretch of its parameter: a conic
// written as one rational arc of heavy middle weight w (a hyperbola passing a cone's apex at d
// has w = r / d) runs through most of its points within about 1 / w of its ends. Between two
// samples at equal steps whose points lie more than four times their share of the edge's length
// apart, samples are taken half way, and in each half again while its points lie more than that
// share apart, so that the feet between samples (the references of the fit, and the values a
// free direction keeps) move at an even pace. They stay, as those at equal steps do, and the
// fit breaks at them.
ZvResultCode SampleCrowded(const Form& form, UseSamples& samples, double reach) {
  std::vector<UseSample>& at = samples.at;
  double length = 0;
  for (size_t i = 1; i < at.size(); ++i) length += Distance(at[i - 1].p, at[i].p);
  const double share = length / kSamples;
  if (!(share > 0)) return ZV_OK;
  // Whether the stretch from sample i to i + 1 lies in a crowded one.
  std::vector<bool> crowded(at.size() - 1);
  for (size_t i = 0; i + 1 < at.size(); ++i)
    crowded[i] = Distance(at[i].p, at[i + 1].p) > 4 * share;
  for (size_t i = 0; i + 1 < at.size() && at.size() < kMostSamples;) {
    const double a = at[i].s, b = at[i + 1].s;
    if (!crowded[i] || !(Distance(at[i].p, at[i + 1].p) > share) ||
        !(b - a > 2 * ShortestStep(b))) {
      ++i;
      continue;
    }
    ZV_CHECK(InsertSample(form, samples, i + 1, 0.5 * (a + b), reach));
    at[i + 1].paced = true;
    crowded.insert(crowded.begin() + i + 1, true);
  }
  return ZV_OK;
}

// Drops the use's points onto the form, continuous along the use (turning as a passage says
// where it passes a collapsed side's point), free parameters taken from the nearest sample where
// they are fixed. `reach` is how near a collapsed side's point the samples beside it come,
// `passageReach` how near they must lie for the use to pass it.
ZvResultCode Sample(const Form& form, UseSamples& samples, double reach, double passageReach) {
  std::vector<UseSample>& at = samples.at;
  at.assign(kSamples + 1, UseSample());
  samples.passages.clear();
  for (int i = 0; i <= kSamples; ++i) {
    ZV_CHECK(Drop(form, samples, samples.t0 + (samples.t1 - samples.t0) * i / kSamples,
                  i == kSamples, reach, at[i]));
    at[i].even = true;
  }
  ZV_CHECK(SampleCrowded(form, samples, reach));
  if (form.HasPoles()) ZV_CHECK(SampleRoundPoles(form, samples, reach, passageReach));
  const size_t count = at.size();
  std::vector<int> passageBefore(count, -1);  // the side a passage into sample i runs along
  for (const UseSamples::Passage& passage : samples.passages)
    passageBefore[passage.i + 1] = passage.side;
  for (int d = 0; d < 2; ++d) {
    size_t last = count;  // the last sample fixed in d
    for (size_t i = 0; i < count; ++i) {
      if (at[i].free[d]) continue;
      if (last < count) {
        const int side = passageBefore[i];
        at[i].uv[d] = side >= 0 && last + 1 == i && 1 - side / 2 == d
                          ? AlongPole(form, side, at[i].uv[d], at[last].uv[d])
                          : NearestCopy(form, d, at[i].uv[d], at[last].uv[d]);
      }
      last = i;
    }
    if (last == count) continue;  // free all along: leave it
    for (size_t i = 0; i < count; ++i) {
      if (!at[i].free[d]) continue;
      auto apart = [i](size_t j) { return j > i ? j - i : i - j; };
      size_t nearest = count;
      for (size_t j = 0; j < count; ++j)
        if (!at[j].free[d] && (nearest == count || apart(j) < apart(nearest))) nearest = j;
      at[i].uv[d] = at[nearest].uv[d];
    }
  }
  if (form.HasPoles()) ZV_CHECK(Thin(form, samples, reach));
  return ZV_OK;
}

// Whether every sample of direction d lies on the border of the box (a seam of a closed
// direction), and on which copy: the value.
bool OnSeam(const Form& form, const UseSamples& samples, int d) {
  if (!form.closed[d]) return false;
  const double slack = 1e-9 * std::fmax(1.0, form.Period(d));
  for (const UseSample& sample : samples.at) {
    const double r = form.Inside(d, sample.uv[d]);
    if (std::fabs(r - form.low[d]) > slack && std::fabs(r - form.high[d]) > slack) return false;
  }
  return true;
}

// The point function of the fit: the edge's point at s dropped onto the form near the samples.
// The fit runs in parameters scaled by the form's largest derivative in each direction, so that
// its accuracy is one in model space whichever direction it falls in (a direction in degrees and
// one over [0, 1] alike).
struct FitContext {
  const Form* form;
  const UseSamples* samples;
  double scale[2];
};

// How small a free direction's derivative, against the largest one, is where its foot takes the
// references' value: a thousandth, the ramp from there to twice that.
constexpr double kHeldDerivative = 1e-3;

// The foot of the use's point at s, polished from the references. Near a collapsed side's point
// the direction it frees says little about the point: a change there moves the point by its
// small derivative, and polishing leaves it where rounding and the steps' count happen to,
// which the fit (measuring every change by the largest derivative) would have to follow. There
// the direction takes the references' value (as near the point as the samples tell it), on a
// ramp to the polished one as its derivative grows from a thousandth of the largest to twice that.
ZvResultCode Foot(const FitContext& c, double s, double& u, double& v) {
  point p;
  ZV_CHECK(ZvNurbsResult(N_curevn(c.samples->edge, c.samples->EdgeParameter(s), 2, &p)));
  const double reference[2] = {c.samples->Reference(0, s), c.samples->Reference(1, s)};
  u = reference[0];
  v = reference[1];
  c.form->Polish(p, u, v);
  if (!c.form->HasPoles()) return ZV_OK;
  point derivative[2];
  ZV_CHECK(c.form->Derivatives(u, v, derivative[0], derivative[1]));
  double* x[2] = {&u, &v};
  for (int d = 0; d < 2; ++d) {
    if (!c.form->freed[d]) continue;
    const double ratio = std::sqrt(Dot(derivative[d], derivative[d])) / c.scale[d];
    const double w = std::clamp(ratio / kHeldDerivative - 1, 0.0, 1.0);
    *x[d] = reference[d] + w * (*x[d] - reference[d]);
  }
  return ZV_OK;
}

ZvResultCode FitPoint(const void* context, double s, point& out) {
  const FitContext& c = *static_cast<const FitContext*>(context);
  double u = 0, v = 0;
  ZV_CHECK(Foot(c, s, u, v));
  out = ZvMakePoint(u * c.scale[0], v * c.scale[1], 0.0);
  return ZV_OK;
}

// The largest distance from the edge of the form along the curve, at the check's points.
ZvResultCode Check(const Form& form, const UseSamples& samples, const curve* record,
                   double& deviation) {
  deviation = 0;
  for (int i = 0; i < kCheckPoints; ++i) {
    const double s = samples.t0 + (samples.t1 - samples.t0) * i / (kCheckPoints - 1);
    point uv, at, edge;
    ZV_CHECK(ZvNurbsResult(N_curevn(record, s, i + 1 == kCheckPoints ? 1 : 2, &uv)));
    ZV_CHECK(form.At(uv.x, uv.y, at));
    ZV_CHECK(ZvNurbsResult(
        N_curevn(samples.edge, samples.EdgeParameter(s), i + 1 == kCheckPoints ? 1 : 2, &edge)));
    deviation = std::fmax(deviation, Distance(at, edge));
  }
  return ZV_OK;
}

// The largest first derivatives of the form in each direction at the use's samples: how far a
// parameter error carries into model space.
ZvResultCode LargestDerivatives(const Form& form, const UseSamples& samples, double largest[2]) {
  largest[0] = largest[1] = 0;
  for (size_t i = 0; i < samples.at.size(); ++i) {
    point su, sv;
    ZV_CHECK(form.Derivatives(samples.at[i].uv[0], samples.at[i].uv[1], su, sv));
    largest[0] = std::fmax(largest[0], std::sqrt(Dot(su, su)));
    largest[1] = std::fmax(largest[1], std::sqrt(Dot(sv, sv)));
  }
  return ZV_OK;
}

// Places the uses of one loop: each after the first continues from the end of the one before
// (turning along a collapsed side where they meet at its point); a seam used twice gets its two
// sides; the loop is then moved so that its middle lies in the box.
void PlaceLoop(const Form& form, std::vector<UseSamples>& uses) {
  for (int d = 0; d < 2; ++d) {
    if (!form.closed[d]) continue;
    for (size_t k = 1; k < uses.size(); ++k) {
      const UseSample& end = uses[k - 1].at.back();
      const UseSample& start = uses[k].at.front();
      // Two uses that meet at a collapsed side's point turn there along the side as a use
      // that passes it does.
      const bool atPole = end.free[d] && start.free[d] && end.pole >= 0 &&
                          end.pole == start.pole && 1 - end.pole / 2 == d;
      const double to = atPole ? AlongPole(form, end.pole, start.uv[d], end.uv[d])
                               : NearestCopy(form, d, start.uv[d], end.uv[d]);
      uses[k].Shift(d, to - start.uv[d]);
    }
    for (size_t a = 0; a < uses.size(); ++a)
      for (size_t b = a + 1; b < uses.size(); ++b) {
        if (uses[a].use->p_index != uses[b].use->p_index) continue;
        if (!OnSeam(form, uses[a], d) || !OnSeam(form, uses[b], d)) continue;
        const double x = uses[a].at.front().uv[d];
        if (std::fabs(uses[b].at.front().uv[d] - x) > 0.5 * form.Period(d)) continue;
        // The other side of the box from the first use.
        const bool atLow = std::fabs(form.Inside(d, x) - form.low[d]) <
                           std::fabs(form.Inside(d, x) - form.high[d]);
        uses[b].Shift(d, atLow ? form.Period(d) : -form.Period(d));
      }
    double lowest = HUGE_VAL, highest = -HUGE_VAL;
    for (const UseSamples& u : uses)
      for (const UseSample& sample : u.at) {
        lowest = std::fmin(lowest, sample.uv[d]);
        highest = std::fmax(highest, sample.uv[d]);
      }
    const double middle = (lowest + highest) / 2;
    const double shift = form.Inside(d, middle) - middle;
    for (UseSamples& u : uses) u.Shift(d, shift);
  }
}

// Whether the foot at s lies on a side of the box that is not closed (where Polish holds it).
bool FootOnSide(const FitContext& context, double s) {
  double x[2] = {0, 0};
  if (Foot(context, s, x[0], x[1]) != ZV_OK) return false;
  const Form& form = *context.form;
  for (int d = 0; d < 2; ++d)
    if (!form.closed[d] && (x[d] <= form.low[d] || x[d] >= form.high[d])) return true;
  return false;
}

// Where the feet of the use's points over [from, to] reach a side of the box that is not closed,
// or leave it: an edge that runs on past the end of its face's surface (within its tolerance)
// has its feet turn there to run along the side, a corner in (u, v). Found between samples by
// bisection.
std::vector<double> SideCorners(const FitContext& context, double from, double to) {
  std::vector<double> corners;
  const int steps = 4 * kSamples;
  double before = from;
  bool side = FootOnSide(context, before);
  for (int i = 1; i <= steps; ++i) {
    const double s = from + (to - from) * i / steps;
    const bool now = FootOnSide(context, s);
    if (now != side) {
      double a = before, b = s;
      for (int k = 0; k < 60 && b - a > 1e-13 * (1 + std::fabs(a)); ++k) {
        const double m = 0.5 * (a + b);
        (FootOnSide(context, m) == side ? a : b) = m;
      }
      corners.push_back(0.5 * (a + b));
    }
    before = s;
    side = now;
  }
  return corners;
}

// The distinct knots of a NURBS direction (`knots` from 0 to `last`, degree `degree`) at which it
// is no more than once differentiable, inside (low, high).
std::vector<double> RoughKnots(const double* knots, int32_t last, int32_t degree, double low,
                               double high) {
  std::vector<double> rough;
  for (int32_t j = 0; j <= last;) {
    int32_t k = j;
    while (k + 1 <= last && knots[k + 1] == knots[j]) ++k;
    if (knots[j] > low && knots[j] < high && k - j + 1 >= degree - 1) rough.push_back(knots[j]);
    j = k + 1;
  }
  return rough;
}

// The knots of an edge's NURBS form inside (t0, t1) at which it is no more than once
// differentiable (the joints of a circle's arcs, or of a B-spline's Bezier pieces).
std::vector<double> EdgeJoints(const curve* edge, double t0, double t1) {
  return RoughKnots(edge->U, edge->n + edge->p + 1, edge->p, t0, t1);
}

// The joints sorted, those within the shortest step of the one before or of the ends left out.
std::vector<double> Spaced(std::vector<double> joints, double from, double to) {
  std::sort(joints.begin(), joints.end());
  std::vector<double> kept;
  for (double s : joints)
    if (s - (kept.empty() ? from : kept.back()) > ShortestStep(s) && to - s > ShortestStep(s))
      kept.push_back(s);
  return kept;
}

// Calls `each` with every copy of the line x strictly between low and high: one per period of a
// closed direction (`period` above 0), else x itself where it lies there.
template <class Each>
void ForEachCopy(double x, double low, double high, double period, Each each) {
  if (period > 0) x += std::ceil((low - x) / period) * period;
  for (; x < high; x += period) {
    if (x > low) each(x);
    if (!(period > 0)) break;
  }
}

// Where the feet over [from, to] cross a knot line of the form at which it is no more than once
// differentiable (the joint of two arcs of a circle), found between samples by bisection.
std::vector<double> KnotLineCrossings(const FitContext& context, double from, double to) {
  const Form& form = *context.form;
  const UseSamples& samples = *context.samples;
  const ::surface* record = form.record;
  const std::vector<double> lines[2] = {
      RoughKnots(record->U, record->n + record->p + 1, record->p, form.low[0], form.high[0]),
      RoughKnots(record->V, record->m + record->q + 1, record->q, form.low[1], form.high[1])};
  std::vector<double> crossings;
  for (size_t i = 0; i + 1 < samples.at.size(); ++i) {
    const double sa = std::fmax(samples.at[i].s, from), sb = std::fmin(samples.at[i + 1].s, to);
    if (!(sb > sa)) continue;
    double foot[2][2];
    if (Foot(context, sa, foot[0][0], foot[0][1]) != ZV_OK ||
        Foot(context, sb, foot[1][0], foot[1][1]) != ZV_OK)
      continue;
    for (int d = 0; d < 2; ++d) {
      const double a = foot[0][d], b = foot[1][d];
      const double period = form.closed[d] ? form.Period(d) : 0;
      for (double line : lines[d])
        ForEachCopy(line, std::fmin(a, b), std::fmax(a, b), period, [&](double x) {
          double lo = sa, hi = sb;
          for (int k = 0; k < 60 && hi - lo > 1e-13 * (1 + std::fabs(lo)); ++k) {
            const double m = 0.5 * (lo + hi);
            double at[2] = {0, 0};
            if (Foot(context, m, at[0], at[1]) != ZV_OK) break;
            ((at[d] < x) == (a < x) ? lo : hi) = m;
          }
          crossings.push_back(0.5 * (lo + hi));
        });
    }
  }
  return crossings;
}

// Where one curve twice differentiable throughout may not follow the feet over [from, to]: where
// they turn at a side of the box (SideCorners), at the knots where the edge's form is no more
// than once differentiable, and where they cross such a knot line of the face's form. There the
// feet's second derivative jumps, which a fit refined by halving follows only four times closer
// each time: on a form large against the accuracy (a circle of a torus thousands across) it ran
// out of spans. Sorted, each joint at least the shortest step from the next and from the ends.
std::vector<double> Joints(const FitContext& context, double from, double to) {
  const UseSamples& samples = *context.samples;
  std::vector<double> joints = SideCorners(context, from, to);
  for (double t : EdgeJoints(samples.edge, samples.t0, samples.t1)) {
    const double s = samples.forward ? t : samples.t0 + samples.t1 - t;
    if (s > from && s < to) joints.push_back(s);
  }
  const std::vector<double> crossings = KnotLineCrossings(context, from, to);
  joints.insert(joints.end(), crossings.begin(), crossings.end());
  // The samples taken where the edge's points crowd: the pace of the feet changes there.
  for (const UseSample& sample : samples.at)
    if (sample.paced && sample.s > from && sample.s < to) joints.push_back(sample.s);
  // The samples where the feet take the references' value (in part): the references turn there.
  const Form& form = *context.form;
  for (size_t i = 0; i < samples.at.size() && form.HasPoles(); ++i) {
    if (!(samples.at[i].s > from && samples.at[i].s < to)) continue;
    point derivative[2];
    if (form.Derivatives(samples.at[i].uv[0], samples.at[i].uv[1], derivative[0], derivative[1]) !=
        ZV_OK)
      continue;
    for (int d = 0; d < 2; ++d)
      if (form.freed[d] && std::sqrt(Dot(derivative[d], derivative[d])) <
                               2 * kHeldDerivative * context.scale[d]) {
        joints.push_back(samples.at[i].s);
        break;
      }
  }
  return Spaced(joints, from, to);
}

// Two curves of one degree without weights, the first ending where the second starts, as one
// curve through both: the joint a knot of full multiplicity less one (the curves meet there).
ZvResultCode Join(const curve* a, const curve* b, stacks* stack, curve*& joined) {
  if (a->p != b->p) ZV_FAIL_WITH(ZV_FAIL);
  const int32_t p = a->p, n = a->n + b->n;
  curve* made = nullptr;
  ZV_CHECK(MakeRawCurve(stack, made));
  ZV_CHECK(ZvNurbsResult(U_curchk(made, n, p, n + p + 1, "Join", stack)));
  int32_t k = 0;
  for (int32_t i = 0; i <= a->n + p; ++i) made->U[k++] = a->U[i];
  for (int32_t i = p + 1; i <= b->n + p + 1; ++i) made->U[k++] = b->U[i];
  for (int32_t i = 0; i <= a->n; ++i) made->P[i] = a->P[i];
  for (int32_t i = 1; i <= b->n; ++i) made->P[a->n + i] = b->P[i];
  joined = made;
  return ZV_OK;
}

// `piece` joined onto the end of `whole` (which it becomes when there is none yet).
ZvResultCode Append(curve*& whole, curve* piece, stacks* stack) {
  if (!whole) {
    whole = piece;
    return ZV_OK;
  }
  curve* joined = nullptr;
  ZV_CHECK(Join(whole, piece, stack, joined));
  whole = joined;
  return ZV_OK;
}

// The fit's degree, that of the approximation's pieces.
constexpr int32_t kFitDegree = 3;

// The straight run over [from, to] from the point function's point at `from` to its point at
// `to`, of the fit's degree.
ZvResultCode Straight(ZvGexaPointFunction function, const void* context, double from, double to,
                      stacks* stack, curve*& made) {
  point a, b;
  ZV_CHECK(function(context, from, a));
  ZV_CHECK(function(context, to, b));
  const int32_t p = kFitDegree;
  ZV_CHECK(MakeRawCurve(stack, made));
  ZV_CHECK(ZvNurbsResult(U_curchk(made, p, p, 2 * p + 1, "Straight", stack)));
  for (int32_t i = 0; i <= p; ++i) {
    made->U[i] = from;
    made->U[p + 1 + i] = to;
    const double f = static_cast<double>(i) / p;
    made->P[i] = {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f,
                  GX_NO_WEIGHT};
  }
  return ZV_OK;
}

// The point function over [from, to] approximated within `accuracy` in one piece, or, where one
// piece cannot follow it, piece by piece between the joints that `joints` finds there (sorted,
// inside the range, at least the shortest step apart), the pieces joined where they meet. A
// piece too short for the approximation's four first spans to keep the shortest step apart runs
// straight: so short a stretch of the function is straight within rounding.
ZvResultCode ApproximateInPieces(ZvGexaPointFunction function, const void* context, double from,
                                 double to,
                                 const std::function<std::vector<double>(double, double)>& joints,
                                 double accuracy, stacks* stack, curve*& fitted) {
  const ZvResultCode rc = ZvApproximatePointFunction(function, context, from, to, nullptr, 0,
                                                     accuracy, stack, fitted);
  if (rc == ZV_OK) return ZV_OK;
  const std::vector<double> inside = joints(from, to);
  if (inside.empty()) ZV_FAIL_WITH(rc);
  E_clrerr();
  curve* whole = nullptr;
  double start = from;
  for (size_t k = 0; k <= inside.size(); ++k) {
    const double end = k < inside.size() ? inside[k] : to;
    curve* piece = nullptr;
    if (end - start < 8 * ShortestStep(end))
      ZV_CHECK(Straight(function, context, start, end, stack, piece));
    else
      ZV_CHECK(ZvApproximatePointFunction(function, context, start, end, nullptr, 0, accuracy,
                                          stack, piece));
    ZV_CHECK(Append(whole, piece, stack));
    start = end;
  }
  fitted = whole;
  return ZV_OK;
}

// The feet over [from, to], in one piece or between their joints.
ZvResultCode FitStretch(const FitContext& context, double from, double to, double accuracy,
                        stacks* stack, curve*& fitted) {
  return ApproximateInPieces(
      FitPoint, &context, from, to,
      [&context](double a, double b) { return Joints(context, a, b); }, accuracy, stack, fitted);
}

// A planar form is an affine map of its parameters: the use's curve is the edge's NURBS form
// (run in the use's direction) with its poles taken back through that map, exactly. Other forms
// get the approximation of the dropped points, within `accuracy` in model space, over the
// stretches between the use's passages through collapsed sides' points, joined to the straight
// runs along those sides.
ZvResultCode Fit(const Form& form, const UseSamples& samples, double accuracy, stacks* stack,
                 curve*& fitted) {
  if (form.planar) {
    curve* made = nullptr;
    ZV_CHECK(MakeRawCurve(stack, made));
    ZV_CHECK(ZvNurbsResult(U_curcop(samples.edge, made, stack)));
    if (!samples.forward) ZV_CHECK(ZvNurbsResult(N_currev(made, made, stack)));
    const double a = Dot(form.du, form.du), b = Dot(form.du, form.dv), c = Dot(form.dv, form.dv);
    const double det = a * c - b * b;
    for (int32_t i = 0; i <= made->n; ++i) {
      cpoint& pole = made->P[i];
      const point r = Sub(ZvMakePoint(pole.x, pole.y, pole.z), form.origin);
      const double gu = Dot(r, form.du), gv = Dot(r, form.dv);
      pole.x = form.low[0] + (c * gu - b * gv) / det;
      pole.y = form.low[1] + (a * gv - b * gu) / det;
      pole.z = 0.0;
    }
    fitted = made;
    return ZV_OK;
  }
  double largest[2] = {0, 0};
  ZV_CHECK(LargestDerivatives(form, samples, largest));
  const FitContext context = {
      &form, &samples, {largest[0] > 0 ? largest[0] : 1.0, largest[1] > 0 ? largest[1] : 1.0}};
  curve* whole = nullptr;
  double from = samples.t0;
  for (const UseSamples::Passage& passage : samples.passages) {
    const double a = samples.at[passage.i].s, b = samples.at[passage.i + 1].s;
    curve* piece = nullptr;
    if (a > from) {
      ZV_CHECK(FitStretch(context, from, a, accuracy, stack, piece));
      ZV_CHECK(Append(whole, piece, stack));
    }
    // Where the use passes a collapsed side's point: straight along the side from the foot on
    // one side of the point to the foot on the other, whose points all lie as near the point as
    // those feet do.
    ZV_CHECK(Straight(FitPoint, &context, a, b, stack, piece));
    ZV_CHECK(Append(whole, piece, stack));
    from = b;
  }
  if (samples.t1 > from || !whole) {
    curve* piece = nullptr;
    ZV_CHECK(FitStretch(context, from, samples.t1, accuracy, stack, piece));
    ZV_CHECK(Append(whole, piece, stack));
  }
  for (int32_t i = 0; i <= whole->n; ++i) {
    whole->P[i].x /= context.scale[0];
    whole->P[i].y /= context.scale[1];
  }
  fitted = whole;
  return ZV_OK;
}

// The use's curve, fitted closer (each time ten times closer) while it lies farther than `limit`
// from the edge and a closer fit brings it nearer; `deviation` is the largest distance of the
// curve kept. A closer fit that fails (too many spans) leaves the last one.
ZvResultCode FitWithin(const Form& form, const UseSamples& samples, const Limits& limits,
                       double limit, stacks* stack, curve*& fitted, double& deviation) {
  ZV_CHECK(Fit(form, samples, limits.accuracy, stack, fitted));
  ZV_CHECK(Check(form, samples, fitted, deviation));
  double accuracy = limits.accuracy;
  for (int k = 0; k < kCloserFits && deviation > limit && !form.planar; ++k) {
    accuracy /= 10;
    curve* closer = nullptr;
    if (Fit(form, samples, accuracy, stack, closer) != ZV_OK) {
      E_clrerr();
      break;
    }
    double closerDeviation = 0;
    ZV_CHECK(Check(form, samples, closer, closerDeviation));
    if (!(closerDeviation < deviation)) break;
    fitted = closer;
    deviation = closerDeviation;
  }
  return ZV_OK;
}

// ---- Edges onto their faces -----------------------------------------------------------------

// One face's NURBS form, kept for the whole supply.
struct FaceForm {
  std::unique_ptr<ZvGexaSURFACE> nurbs;
  Form form;
};

// The feet of an edge's points on the forms of its faces (one or two), at the samples of its
// parameter range, continuous across the periods of closed directions and sampled more closely
// round collapsed sides' points (where feet started from samples far apart land on the wrong
// side of the point and seem to lie off the form).
struct EdgeOnForms {
  const curve* edge = nullptr;
  double t0 = 0, t1 = 0;
  // Where the faces meet tangentially: the edge moves midway between their forms (`between`),
  // each of which may lie `reach` from it.
  bool between = false;
  double reach = 0;
  std::vector<const Form*> forms;
  std::vector<UseSamples> feet;  // on each form

  // The sampled parameters of form k in direction d at t, linearly between the samples.
  double Reference(size_t k, int d, double t) const { return feet[k].Reference(d, t); }
};

ZvResultCode EdgePoint(const curve* edge, double t, double t1, point& p, point* tangent) {
  const short side = t < t1 ? 2 : 1;
  if (!tangent) return ZvNurbsResult(N_curevn(edge, t, side, &p));
  point d[2];
  ZV_CHECK(ZvNurbsResult(N_curder(edge, t, side, 1, d)));
  p = d[0];
  *tangent = d[1];
  return ZV_OK;
}

// Drops the edge's samples onto each form, polished; round a collapsed side's point they come
// within `reach` of it, and the edge passes it where they lie within `passageReach`.
ZvResultCode SampleOnForms(EdgeOnForms& e, double reach, double passageReach) {
  e.feet.assign(e.forms.size(), UseSamples());
  for (size_t k = 0; k < e.forms.size(); ++k) {
    UseSamples& feet = e.feet[k];
    feet.edge = e.edge;
    feet.t0 = e.t0;
    feet.t1 = e.t1;
    feet.polish = true;
    ZV_CHECK(Sample(*e.forms[k], feet, reach, passageReach));
  }
  return ZV_OK;
}

// The point of both forms nearest p across the edge (in the plane through p normal to the
// tangent): Newton on the parameters of both from x; false when it does not settle.
bool OnBothForms(const Form& a, const Form& b, const point& p, const point& tangent, double x[4],
                 point& out) {
  const double scale = std::fmax(1.0, std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z));
  const double length = std::sqrt(Dot(tangent, tangent));
  if (!(length > 0)) return false;
  const point T = ZvMakePoint(tangent.x / length, tangent.y / length, tangent.z / length);
  const Form* forms[2] = {&a, &b};
  for (int it = 0; it < 30; ++it) {
    point S[2], Su[2], Sv[2];
    for (int k = 0; k < 2; ++k)
      if (forms[k]->At(x[2 * k], x[2 * k + 1], S[k]) != ZV_OK ||
          forms[k]->Derivatives(x[2 * k], x[2 * k + 1], Su[k], Sv[k]) != ZV_OK)
        return false;
    const point gap = Sub(S[0], S[1]);
    const double F[4] = {gap.x, gap.y, gap.z, Dot(Sub(S[0], p), T)};
    if (std::fmax(std::sqrt(Dot(gap, gap)), std::fabs(F[3])) <= 1e-13 * scale) {
      out = S[0];
      return true;
    }
    const point columns[4] = {Su[0], Sv[0], ZvMakePoint(-Su[1].x, -Su[1].y, -Su[1].z),
                              ZvMakePoint(-Sv[1].x, -Sv[1].y, -Sv[1].z)};
    double J[4][5];
    for (int c = 0; c < 4; ++c) {
      J[0][c] = columns[c].x;
      J[1][c] = columns[c].y;
      J[2][c] = columns[c].z;
      J[3][c] = c < 2 ? Dot(columns[c], T) : 0.0;
    }
    for (int e = 0; e < 4; ++e) J[e][4] = -F[e];
    for (int c = 0; c < 4; ++c) {  // elimination with partial pivoting
      int best = c;
      for (int e = c + 1; e < 4; ++e)
        if (std::fabs(J[e][c]) > std::fabs(J[best][c])) best = e;
      if (!(std::fabs(J[best][c]) > 1e-300)) return false;
      std::swap(J[c], J[best]);
      for (int e = c + 1; e < 4; ++e) {
        const double f = J[e][c] / J[c][c];
        for (int k = c; k < 5; ++k) J[e][k] -= f * J[c][k];
      }
    }
    double dx[4];
    for (int c = 3; c >= 0; --c) {
      double sum = J[c][4];
      for (int k = c + 1; k < 4; ++k) sum -= J[c][k] * dx[k];
      dx[c] = sum / J[c][c];
    }
    for (int k = 0; k < 4; ++k) {
      const Form& form = *forms[k / 2];
      const int d = k % 2;
      x[k] += dx[k];
      if (!form.closed[d]) x[k] = std::clamp(x[k], form.low[d], form.high[d]);
    }
  }
  return false;
}

// Where the faces meet tangentially their forms' crossing is no single point near p, and
// OnBothForms does not settle: the point midway between the feet of p on the two forms instead;
// true when the forms lie within `reach` of it. `x` holds the feet's parameters, polished from
// where they are.
bool BetweenForms(const Form& a, const Form& b, const point& p, double x[4], double reach,
                  point& out) {
  a.Polish(p, x[0], x[1]);
  b.Polish(p, x[2], x[3]);
  point fa, fb;
  if (a.At(x[0], x[1], fa) != ZV_OK || b.At(x[2], x[3], fb) != ZV_OK) return false;
  out = ZvMakePoint(0.5 * (fa.x + fb.x), 0.5 * (fa.y + fb.y), 0.5 * (fa.z + fb.z));
  return 0.5 * Distance(fa, fb) <= reach;
}

// The point function of the moved edge: the edge's point at t carried onto its face's form, or
// onto the intersection of its two faces' forms.
ZvResultCode MovedEdgePoint(const void* context, double t, point& out) {
  const EdgeOnForms& e = *static_cast<const EdgeOnForms*>(context);
  point p, tangent;
  ZV_CHECK(EdgePoint(e.edge, t, e.t1, p, &tangent));
  double x[4] = {};
  for (size_t k = 0; k < e.forms.size(); ++k) {
    x[2 * k] = e.Reference(k, 0, t);
    x[2 * k + 1] = e.Reference(k, 1, t);
    e.forms[k]->Polish(p, x[2 * k], x[2 * k + 1]);
  }
  if (e.forms.size() == 1) return e.forms[0]->At(x[0], x[1], out);
  const bool found = e.between ? BetweenForms(*e.forms[0], *e.forms[1], p, x, e.reach, out)
                               : OnBothForms(*e.forms[0], *e.forms[1], p, tangent, x, out);
  if (!found) ZV_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

// The largest distance of the point of the edge (`edge`, over the range of `e`) at t from the
// forms.
ZvResultCode OffFormsAt(const EdgeOnForms& e, const curve* edge, double t, double& off) {
  point p;
  ZV_CHECK(EdgePoint(edge, t, e.t1, p, nullptr));
  off = 0;
  for (size_t k = 0; k < e.forms.size(); ++k) {
    double u = e.Reference(k, 0, t), v = e.Reference(k, 1, t);
    e.forms[k]->Polish(p, u, v);
    point at;
    ZV_CHECK(e.forms[k]->At(u, v, at));
    off = std::fmax(off, Distance(at, p));
  }
  return ZV_OK;
}

// The largest distance of the edge from the forms at the check's points.
ZvResultCode EdgeOffForms(const EdgeOnForms& e, const curve* edge, double& off) {
  off = 0;
  for (int i = 0; i < kCheckPoints; ++i) {
    double at = 0;
    ZV_CHECK(OffFormsAt(e, edge, e.t0 + (e.t1 - e.t0) * i / (kCheckPoints - 1), at));
    off = std::fmax(off, at);
  }
  return ZV_OK;
}

// Where to measure how far the edge lies off its forms, in order: many even steps, the edge's
// own knots, and where its feet cross a knot line of a form (an approximated face may leave the
// edge most at one of its knots), found between the samples by linear interpolation.
std::vector<double> GapParameters(const EdgeOnForms& e) {
  std::vector<double> at;
  const int steps = 8 * kSamples;
  for (int i = 0; i <= steps; ++i) at.push_back(e.t0 + (e.t1 - e.t0) * i / steps);
  for (int32_t i = 0; i <= e.edge->n + e.edge->p + 1; ++i)
    if (e.edge->U[i] > e.t0 && e.edge->U[i] < e.t1) at.push_back(e.edge->U[i]);
  for (size_t k = 0; k < e.forms.size(); ++k) {
    const Form& form = *e.forms[k];
    for (int d = 0; d < 2; ++d) {
      const double* knots = d == 0 ? form.record->U : form.record->V;
      const int32_t last = d == 0 ? form.record->n + form.record->p + 1
                                  : form.record->m + form.record->q + 1;
      const double period = form.closed[d] ? form.Period(d) : 0;
      const UseSamples& feet = e.feet[k];
      for (size_t i = 0; i + 1 < feet.at.size(); ++i) {
        const double a = feet.at[i].uv[d], b = feet.at[i + 1].uv[d];
        const double low = std::fmin(a, b), high = std::fmax(a, b);
        if (!(high > low)) continue;
        for (int32_t j = 0; j <= last; ++j) {
          if (j > 0 && knots[j] == knots[j - 1]) continue;
          ForEachCopy(knots[j], low, high, period, [&](double x) {
            at.push_back(feet.at[i].s + (feet.at[i + 1].s - feet.at[i].s) * (x - a) / (b - a));
          });
        }
      }
    }
  }
  std::sort(at.begin(), at.end());
  at.erase(std::unique(at.begin(), at.end()), at.end());
  return at;
}

// How far the edge lies off its forms: the largest distance of its points from each at the
// parameters of GapParameters, sharpened by a golden-section search about the largest.
ZvResultCode GapOnForms(const EdgeOnForms& e, double& gap) {
  const std::vector<double> at = GapParameters(e);
  gap = 0;
  size_t largest = 0;
  for (size_t i = 0; i < at.size(); ++i) {
    double off = 0;
    ZV_CHECK(OffFormsAt(e, e.edge, at[i], off));
    if (off > gap) gap = off, largest = i;
  }
  double a = at[largest > 0 ? largest - 1 : 0], b = at[std::min(largest + 1, at.size() - 1)];
  const double golden = 0.5 * (std::sqrt(5.0) - 1);
  for (int it = 0; it < 30 && b > a; ++it) {
    const double c = b - golden * (b - a), d = a + golden * (b - a);
    double fc = 0, fd = 0;
    ZV_CHECK(OffFormsAt(e, e.edge, c, fc));
    ZV_CHECK(OffFormsAt(e, e.edge, d, fd));
    gap = std::fmax(gap, std::fmax(fc, fd));
    (fc > fd ? b : a) = fc > fd ? d : c;
  }
  return ZV_OK;
}

// The largest distance between the points of two curves over the same parameter range at the
// same parameters.
ZvResultCode Apart(const curve* a, const curve* b, double t0, double t1, double& apart) {
  apart = 0;
  const int steps = 4 * kSamples;
  for (int i = 0; i <= steps; ++i) {
    const double t = t0 + (t1 - t0) * i / steps;
    point p, q;
    ZV_CHECK(EdgePoint(a, t, t1, p, nullptr));
    ZV_CHECK(EdgePoint(b, t, t1, q, nullptr));
    apart = std::fmax(apart, Distance(p, q));
  }
  return ZV_OK;
}

// Moves an edge that lies off the forms of its faces beyond the file's resolution onto them: its
// points carried onto the face's form, or onto the intersection of its two faces' forms, at the
// same parameters, approximated within what a fit may add. Where the two meet tangentially the
// edge runs midway between them, when that lies within the resolution of both, or within the
// edge's `tolerance` (a tolerant edge whose faces the file lets lie that far apart). The edge
// keeps its curve when it lies on them, or when the moved curve would not. `off` is how far the
// edge lay from the forms, `moved` how far it moved.
ZvResultCode MoveEdgeOntoForms(EdgeOnForms& e, double tolerance, const Limits& limits,
                               stacks* stack, curve*& made, double& off, ZvsatMovedEdge& moved) {
  made = nullptr;
  e.reach = std::fmax(0.25 * limits.resolution, tolerance);
  ZV_CHECK(SampleOnForms(e, limits.accuracy, std::fmax(limits.resolution, tolerance)));
  off = 0;
  ZV_CHECK(EdgeOffForms(e, e.edge, off));
  if (off <= limits.resolution) return ZV_OK;
  curve* onForms = nullptr;
  e.between = false;
  // In pieces between the edge's joints where it has them: the moved points' second derivative
  // jumps there as the edge's does.
  const auto joints = [&e](double a, double b) { return Spaced(EdgeJoints(e.edge, a, b), a, b); };
  if (ApproximateInPieces(MovedEdgePoint, &e, e.t0, e.t1, joints, limits.accuracy, stack,
                          onForms) != ZV_OK) {
    E_clrerr();
    e.between = e.forms.size() == 2;
    if (!e.between || ApproximateInPieces(MovedEdgePoint, &e, e.t0, e.t1, joints,
                                          limits.accuracy, stack, onForms) != ZV_OK) {
      E_clrerr();
      return ZV_OK;
    }
  }
  double after = 0;
  ZV_CHECK(EdgeOffForms(e, onForms, after));
  if (after > std::fmax(0.5 * limits.resolution, tolerance)) return ZV_OK;
  ZV_CHECK(EdgePoint(e.edge, e.t0, e.t1, moved.start, nullptr));
  ZV_CHECK(EdgePoint(e.edge, 0.5 * (e.t0 + e.t1), e.t1, moved.middle, nullptr));
  ZV_CHECK(EdgePoint(e.edge, e.t1, e.t1, moved.end, nullptr));
  ZV_CHECK(Apart(e.edge, onForms, e.t0, e.t1, moved.by));
  made = onForms;
  return ZV_OK;
}

// Gives an edge that stays off its faces, beyond the resolution and its own tolerance, a
// tolerance that covers the gap and what a fit may add. `figures` gets the edge's place and
// figures; the tolerance stays where it covers the gap.
ZvResultCode TolerateEdge(ZvGexaSolidEdge& edge, const EdgeOnForms& e, const Limits& limits,
                          bool& tolerated, ZvsatTolerantEdge& figures) {
  tolerated = false;
  double gap = 0;
  ZV_CHECK(GapOnForms(e, gap));
  if (!(gap > std::fmax(limits.resolution, edge.p_tolerance))) return ZV_OK;
  edge.p_tolerance = gap + limits.accuracy;
  ZV_CHECK(EdgePoint(e.edge, e.t0, e.t1, figures.start, nullptr));
  ZV_CHECK(EdgePoint(e.edge, 0.5 * (e.t0 + e.t1), e.t1, figures.middle, nullptr));
  ZV_CHECK(EdgePoint(e.edge, e.t1, e.t1, figures.end, nullptr));
  figures.gap = gap;
  figures.tolerance = edge.p_tolerance;
  tolerated = true;
  return ZV_OK;
}

// How far the curve of a use may lie from its edge: within the file's resolution, or within
// the edge's tolerance or that of a vertex it ends at.
double UseLimit(const ZvGexaSolidComponents& store, const ZvGexaSolidEdgeUse& use,
                const Limits& limits) {
  const ZvGexaSolidEdge& edge = store.GetEdge(use.p_index);
  return std::max({limits.resolution, edge.p_tolerance,
                   store.GetVertexTolerance(edge.p_start_vertex),
                   store.GetVertexTolerance(edge.p_end_vertex)});
}

// The tolerance each vertex of the use needs: the distance at which the ends of its curves lie
// from it (the edge's, and the use's curve lifted onto the form), where that exceeds the
// resolution and the edge's own tolerance, and what a fit may add; into `needs` where larger
// than what it holds. A reader then finds the curves ending at their vertices (an edge moved
// onto its faces ends where it was moved to; a tolerant edge's curve is taken from its
// coedge's) within the larger of the edge's and the vertex's tolerances.
ZvResultCode CoverEnds(const Form& form, const UseSamples& samples, const curve* fitted,
                       const Limits& limits, const ZvGexaSolidComponents& store,
                       std::map<uint32_t, double>& needs) {
  const ZvGexaSolidEdge& edge = store.GetEdge(samples.use->p_index);
  const double covered = std::fmax(limits.resolution, edge.p_tolerance);
  double s0 = 0, s1 = 0;
  ZV_CHECK(ZvNurbsResult(U_curpar(fitted, &s0, &s1)));
  for (int end = 0; end < 2; ++end) {
    // The use's start is the edge's start where the use runs with the edge.
    const uint32_t vertex =
        (end == 0) == samples.forward ? edge.p_start_vertex : edge.p_end_vertex;
    const point at = store.GetVertex(vertex);
    point uv, lifted, own;
    ZV_CHECK(ZvNurbsResult(N_curevn(fitted, end == 0 ? s0 : s1, end == 0 ? 2 : 1, &uv)));
    ZV_CHECK(form.At(uv.x, uv.y, lifted));
    const double s = end == 0 ? samples.t0 : samples.t1;
    ZV_CHECK(ZvNurbsResult(N_curevn(samples.edge, samples.EdgeParameter(s),
                                    samples.EdgeParameter(s) < samples.t1 ? 2 : 1, &own)));
    const double needed = std::fmax(Distance(at, lifted), Distance(at, own));
    if (needed > covered) needs[vertex] = std::fmax(needs[vertex], needed + limits.accuracy);
  }
  return ZV_OK;
}

}  // namespace

void ZvsatUvReport::Add(const ZvsatUvReport& other) {
  curves += other.curves;
  beyond += other.beyond;
  deviation = std::fmax(deviation, other.deviation);
  moved += other.moved;
  movedBy = std::fmax(movedBy, other.movedBy);
  movedEdges.insert(movedEdges.end(), other.movedEdges.begin(), other.movedEdges.end());
  tolerantEdges.insert(tolerantEdges.end(), other.tolerantEdges.begin(),
                       other.tolerantEdges.end());
}

ZvResultCode ZvsatSupplyUvCurves(ZvGexaSolidComponents& store, const ZvStdVector<uint32_t>& faces,
                                 double resabs, const ZvsatVertexTolerance& vertexTolerance,
                                 bool moveEdges, stacks* stack, ZvsatUvReport& report) {
  const Limits limits(resabs);
  ZvGexaSolidComponentsInternal* body = store.GetInternal();
  if (!body) ZV_FAIL_WITH(ZV_FAIL);
  ZvGexaStack work;  // the NURBS forms of surfaces and edges, for this call
  // The forms of the faces, and the face each loop takes its curves from (its first).
  std::vector<std::unique_ptr<FaceForm>> forms;
  std::vector<int64_t> loopFace(store.GetNumberLoops(), -1);
  for (uint32_t f = 0; f < faces.size(); ++f) {
    if (faces[f] >= store.GetNumberFaces()) ZV_FAIL_WITH(ZV_FAIL);
    const ZvGexaSolidFace* face = store.GetFace(faces[f]);
    if (!face->p_surface) ZV_FAIL_WITH(ZV_FAIL);
    surface* record = nullptr;
    ZV_CHECK(face->p_surface->MakeNurbs(work(), ToleranceOr(face->p_tolerance), record));
    auto made = std::make_unique<FaceForm>();
    made->nurbs = std::make_unique<ZvGexaSURFACE>(record, work());
    Form& form = made->form;
    form.surface = made->nurbs.get();
    form.record = record;
    ZV_CHECK(ZvNurbsResult(U_surpar(record, &form.low[0], &form.high[0], &form.low[1],
                                    &form.high[1])));
    form.closed[0] = U_issurc(record, 1) == 1;
    form.closed[1] = U_issurc(record, 2) == 1;
    form.FindPlane(record);
    form.FindPoles();
    forms.push_back(std::move(made));
    for (uint32_t loopIndex : face->p_loop_indices) {
      if (loopIndex >= store.GetNumberLoops()) ZV_FAIL_WITH(ZV_FAIL);
      if (loopFace[loopIndex] < 0) loopFace[loopIndex] = static_cast<int64_t>(forms.size()) - 1;
    }
  }

  // The form the creator writes for each edge, and the faces it bounds.
  std::map<uint32_t, const curve*> edgeForms;
  std::map<uint32_t, std::vector<size_t>> edgeFaces;
  for (uint32_t loopIndex = 0; loopIndex < loopFace.size(); ++loopIndex) {
    if (loopFace[loopIndex] < 0) continue;
    for (ZvGexaSolidEdgeUse* use : body->p_loops[loopIndex]->p_edge_uses) {
      if (!use->p_is_edge) continue;
      if (use->p_index >= store.GetNumberEdges()) ZV_FAIL_WITH(ZV_FAIL);
      const ZvGexaSolidEdge& edge = store.GetEdge(use->p_index);
      if (!edge.p_curve) ZV_FAIL_WITH(ZV_FAIL);
      if (!edgeForms.count(use->p_index)) {
        curve* edgeForm = nullptr;
        ZV_CHECK(edge.p_curve->MakeSingleNurbs(
            work(), kZvGexaNurbsExact, ZvSatEdgeWriteTolerance(edge.p_tolerance, resabs),
            edgeForm));
        edgeForms.emplace(use->p_index, edgeForm);
      }
      std::vector<size_t>& its = edgeFaces[use->p_index];
      const size_t face = static_cast<size_t>(loopFace[loopIndex]);
      if (std::find(its.begin(), its.end(), face) == its.end()) its.push_back(face);
    }
  }

  // The file's tolerances of the vertices, where larger than their own.
  for (const auto& entry : edgeFaces) {
    const ZvGexaSolidEdge& edge = store.GetEdge(entry.first);
    for (uint32_t vertex : {edge.p_start_vertex, edge.p_end_vertex}) {
      const double tolerance = vertexTolerance(store.GetVertex(vertex));
      if (tolerance > store.GetVertexTolerance(vertex))
        ZV_CHECK(store.SetVertexTolerance(vertex, tolerance));
    }
  }

  // Edges that lie off the forms of their faces (the approximation of an intersection, say)
  // move onto them, so that their parameter-space curves can meet them; those that cannot move
  // take a tolerance that says how far off they lie.
  for (auto& [index, faceList] : edgeFaces) {
    if (faceList.size() > 2 || !moveEdges) continue;
    EdgeOnForms e;
    e.edge = edgeForms[index];
    ZV_CHECK(ZvNurbsResult(U_curpar(e.edge, &e.t0, &e.t1)));
    for (size_t face : faceList) e.forms.push_back(&forms[face]->form);
    curve* moved = nullptr;
    double by = 0;
    ZvsatMovedEdge figures;
    ZV_CHECK(MoveEdgeOntoForms(e, store.GetEdge(index).p_tolerance, limits, stack, moved, by,
                               figures));
    if (!moved && by > limits.resolution) {
      const double before = ZvSatEdgeWriteTolerance(store.GetEdge(index).p_tolerance, resabs);
      bool tolerated = false;
      ZvsatTolerantEdge off;
      ZV_CHECK(TolerateEdge(store.GetEdge(index), e, limits, tolerated, off));
      if (tolerated) report.tolerantEdges.push_back(off);
      // The form the creator writes follows the edge's tolerance below the resabs.
      const ZvGexaSolidEdge& edge = store.GetEdge(index);
      const double after = ZvSatEdgeWriteTolerance(edge.p_tolerance, resabs);
      if (after != before) {
        curve* remade = nullptr;
        ZV_CHECK(edge.p_curve->MakeSingleNurbs(work(), kZvGexaNurbsExact, after, remade));
        edgeForms[index] = remade;
      }
    }
    if (!moved) continue;
    ZvGexaSolidEdge& edge = store.GetEdge(index);
    ZvStdAutoPtr<ZvGexaCurve> curve(new ZvGexaCURVE(moved, stack));
    if (!curve.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    ZV_CHECK(curve->MimicAttributes(edge.p_curve));
    delete edge.p_curve;
    edge.p_curve = curve.release();
    edgeForms[index] = moved;
    ++report.moved;
    report.movedBy = std::fmax(report.movedBy, by);
    report.movedEdges.push_back(figures);
  }

  // The tolerances the vertices need, raised once every curve is made against the ones they
  // held.
  std::map<uint32_t, double> needs;
  for (uint32_t loopIndex = 0; loopIndex < loopFace.size(); ++loopIndex) {
    if (loopFace[loopIndex] < 0) continue;
    const Form& form = forms[static_cast<size_t>(loopFace[loopIndex])]->form;
    std::vector<UseSamples> uses;
    for (ZvGexaSolidEdgeUse* use : body->p_loops[loopIndex]->p_edge_uses) {
      if (!use->p_is_edge) continue;
      UseSamples samples;
      samples.use = use;
      samples.forward = use->p_forward;
      samples.edge = edgeForms[use->p_index];
      ZV_CHECK(ZvNurbsResult(U_curpar(samples.edge, &samples.t0, &samples.t1)));
      ZV_CHECK(Sample(form, samples, limits.accuracy, UseLimit(store, *use, limits)));
      uses.push_back(std::move(samples));
    }
    PlaceLoop(form, uses);
    for (UseSamples& samples : uses) {
      const double limit = UseLimit(store, *samples.use, limits);
      curve* fitted = nullptr;
      double deviation = 0;
      ZV_CHECK(FitWithin(form, samples, limits, limit, stack, fitted, deviation));
      ZV_CHECK(CoverEnds(form, samples, fitted, limits, store, needs));
      ++report.curves;
      if (!(deviation <= limit)) ++report.beyond;
      report.deviation = std::fmax(report.deviation, deviation);
      ZvStdAutoPtr<ZvGexaCurve> made(new ZvGexaCURVE(fitted, stack));
      if (!made.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
      ZvStdVector<ZvGexaCurve*>& held = samples.use->p_uv_curves;
      for (uint32_t i = 0; i < held.size(); ++i) delete held[i];
      held.clear();
      held.push_back(made.get());
      if (held.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
      made.release();
    }
  }
  for (const auto& [vertex, needed] : needs)
    if (needed > store.GetVertexTolerance(vertex))
      ZV_CHECK(store.SetVertexTolerance(vertex, needed));
  return ZV_OK;
}
