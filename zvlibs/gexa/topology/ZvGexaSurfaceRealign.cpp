// Realigning spheres and tori by their loops, spheres turned to keep their poles clear of their
// faces' edges, periodic surfaces' seams turned off their faces' vertices, and face tolerances
// against loop distances.
#include "ZvGexaSurfaceRealign.h"

#include <algorithm>
#include <cmath>

#include "ZvGexaAngles.h"
#include "ZvGexaCompositeCurve.h"
#include "ZvGexaCone.h"
#include "ZvGexaCylinder.h"
#include "ZvGexaIntersectionCurve.h"
#include "ZvGexaReparameterizedCurve.h"
#include "ZvGexaTrimmedCurves.h"
#include "ZvParameterList.h"
#include "ZvStdAutoPtr.h"

namespace {

// The angle (radians) less whole turns, within [0, 2 pi): the remainder of its division by a
// turn, which is exact, raised by a turn where it is negative; 0 where that raise rounds to a
// whole turn (a remainder within half a unit in the last place of 2 pi below 0).
double WrapIntoOneTurn(double angle) {
  const double remainder = std::fmod(angle, kZvTwoPi);
  const double wrapped = remainder < 0 ? remainder + kZvTwoPi : remainder;
  return wrapped == kZvTwoPi ? 0.0 : wrapped;
}

ZvResultCode AppendPoint(ZvStdVector<point>& points, const point& p) {
  points.push_back(p);
  if (points.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode AppendValue(ZvParameterList& list, double value) {
  list.push_back(value);
  if (list.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

// The curve's points at `intervals` + 1 evenly spaced parameters of [t0, t1] (the last at t1).
ZvResultCode SampleEvenly(const ZvGexaCurve* curve, double t0, double t1, int intervals,
                          ZvStdVector<point>& points) {
  for (int i = 0; i <= intervals; ++i) {
    point p;
    ZV_CHECK(curve->Evaluate(i == intervals ? t1 : t0 + (t1 - t0) * i / intervals, p));
    ZV_CHECK(AppendPoint(points, p));
  }
  return ZV_OK;
}

// Points along the curve: composites member by member, wrapped curves through their base, an
// intersection curve's chart, and `intervals` + 1 evenly spaced parameters of any other curve
// (the last at the end of the range); 1001 for a curve that cannot be evaluated.
ZvResultCode SampleCurvePoints(const ZvGexaCurve* curve, ZvStdVector<point>& points,
                               int intervals = 9) {
  switch (curve->GetMinorType()) {
    case kZvGexaCurveComposite: {
      const ZvGexaCompositeCurve* composite = static_cast<const ZvGexaCompositeCurve*>(curve);
      for (ZvGexaCurve* const* m = composite->Begin(); m != composite->End(); ++m)
        ZV_CHECK(SampleCurvePoints(*m, points, intervals));
      return ZV_OK;
    }
    case kZvGexaCurveReparameterized:
      ZV_CHECK(SampleCurvePoints(
          static_cast<const ZvGexaReparameterizedCurve*>(curve)->GetBaseCurve(), points,
          intervals));
      return ZV_OK;
    case kZvGexaCurve3DTrimmed:
      ZV_CHECK(SampleCurvePoints(static_cast<const ZvGexa3DTrimmedCurve*>(curve)->GetBaseCurve(),
                                 points, intervals));
      return ZV_OK;
    case kZvGexaCurveIntersection: {
      const ZvStdVector<point>& chart =
          static_cast<const ZvGexaIntersectionCurve*>(curve)->GetChart();
      for (uint32_t i = 0; i < chart.size(); ++i) ZV_CHECK(AppendPoint(points, chart[i]));
      return ZV_OK;
    }
    default:
      break;
  }
  if (!curve->CanEvaluate()) ZV_FAIL_WITH(ZV_FAIL);
  double t0 = 0, t1 = 0;
  ZV_CHECK(curve->GetParameterRange(t0, t1));
  return SampleEvenly(curve, t0, t1, intervals, points);
}

// Samples of the loop projected onto the surface: `project` gives (u, v) of a point and whether
// its u counts.
template <class Project>
ZvResultCode ProjectLoop(const ZvGexaCurve* loop, Project project, ZvParameterList& us,
                         ZvParameterList& vs) {
  ZvStdVector<point> points;
  ZV_CHECK(SampleCurvePoints(loop, points));
  for (uint32_t i = 0; i < points.size(); ++i) {
    double u = 0, v = 0;
    bool keepU = true;
    ZV_CHECK(project(points[i], u, v, keepU));
    if (keepU) ZV_CHECK(AppendValue(us, u));
    ZV_CHECK(AppendValue(vs, v));
  }
  return ZV_OK;
}

// The measure of a projected loop: a longitude over 0 .. 2 pi and a latitude within
// -pi/2 .. pi/2.
ZvResultCode FindListBox(ZvParameterList& us, ZvParameterList& vs, double& u0, double& u1,
                         double& v0, double& v1) {
  ZV_CHECK(us.FindPeriodicRange(0, kZvTwoPi, u0, u1));
  ZV_CHECK(vs.FindRange(-kZvHalfPi, kZvHalfPi, v0, v1));
  return ZV_OK;
}

auto ProjectToSphere(const ZvGexaSphere* sphere) {
  return [sphere](const point& p, double& u, double& v, bool& keepU) {
    ZV_CHECK(sphere->ProjectToSphere(p, u, v));
    // Points within a thousandth of a radian of a pole have no longitude worth keeping.
    keepU = std::fabs(v) < kZvHalfPi - 0.001;
    return ZvResultCode(ZV_OK);
  };
}

auto ProjectToTorus(const ZvGexaTorus* torus) {
  return [torus](const point& p, double& u, double& v, bool& keepU) {
    ZV_CHECK(torus->ProjectToTorus(p, u, v));
    keepU = true;
    return ZvResultCode(ZV_OK);
  };
}

// The arc of angles that the values cover, from `start` forwards to `end` (end - start below
// 2 pi): everything but the largest gap between neighbours round the circle. No values cover
// nothing (start = end = 0).
void FindCoveredArc(ZvParameterList& values, double& start, double& end) {
  values.SortValues();
  uint32_t n = values.size();
  start = end = 0;
  if (n == 0) return;
  start = values[0];
  end = values[n - 1];
  double largest = values[0] + kZvTwoPi - values[n - 1];
  for (uint32_t i = 1; i < n; ++i) {
    if (values[i] - values[i - 1] > largest) {
      largest = values[i] - values[i - 1];
      start = values[i];
      end = values[i - 1] + kZvTwoPi;
    }
  }
}

// The widest loop seen so far, offered loop by loop (strictly wider wins): the arc its
// longitudes cover and its latitude margin as the loop box measures it.
struct WidestLoop {
  bool chosen = false;
  double start = 0, end = 0, v0 = 0, v1 = 0;
  template <class Project>
  ZvResultCode Offer(const ZvGexaCurve* loop, Project project) {
    ZvParameterList us, vs;
    ZV_CHECK(ProjectLoop(loop, project, us, vs));
    double u0 = 0, u1 = 0, a0 = 0, a1 = 0, b0 = 0, b1 = 0;
    FindCoveredArc(us, a0, a1);
    ZV_CHECK(FindListBox(us, vs, u0, u1, b0, b1));
    if (a1 - a0 > end - start) {
      chosen = true;
      start = a0;
      end = a1;
      v0 = b0;
      v1 = b1;
    }
    return ZV_OK;
  }
  // The sphere's seam (longitude 0) goes to the middle of the arc the widest loop leaves free.
  // Without a loop of some width the frame is rebuilt where it is.
  ZvResultCode RealignSphere(ZvGexaSphere* sphere) const {
    if (!chosen)
      ZV_CHECK(sphere->Realign(0, 0, 0, 0));
    else
      ZV_CHECK(sphere->Realign(end, start + kZvTwoPi, v0, v1));
    return ZV_OK;
  }
  // The torus's seam lies at u = pi, opposite u = 0, which goes to the middle of the loop.
  ZvResultCode RealignTorus(ZvGexaTorus* torus) const {
    ZV_CHECK(torus->Realign(start, end));
    return ZV_OK;
  }
};

// Offers every loop of the face to `widest` (`project` maps points to parameters). `found` turns
// false, with nothing to realign, when a loop's range cannot be found.
template <class Project>
ZvResultCode FindWidestFaceLoop(const ZvGexaSolidComponentsInternal& store,
                                const ZvGexaSolidFace& face, Project project,
                                WidestLoop& widest, bool& found) {
  found = true;
  for (uint32_t l = 0; l < face.p_loop_indices.size(); ++l) {
    ZvStdAutoPtr<ZvGexaTrimLoop> loop;
    ZV_CHECK(store.MakeLoop(nullptr, face.p_loop_indices[l], loop));
    if (!loop.get()) continue;
    if (widest.Offer(loop->GetModelSpaceLoop(), project) != ZV_OK) {
      found = false;
      return ZV_OK;
    }
  }
  return ZV_OK;
}

// The parameter-space curves of every use of the face's loops go: they no longer fit the
// realigned surface.
void RemoveFaceParameterCurves(ZvGexaSolidComponentsInternal& store, const ZvGexaSolidFace& face) {
  for (uint32_t l = 0; l < face.p_loop_indices.size(); ++l)
    store.p_loops[face.p_loop_indices[l]]->RemoveParameterCurves();
}

}  // namespace

namespace {

template <class Project>
ZvResultCode MeasureLoop(const ZvGexaCurve* loop, Project project, double& u0, double& u1,
                         double& v0, double& v1) {
  ZvParameterList us, vs;
  ZV_CHECK(ProjectLoop(loop, project, us, vs));
  ZV_CHECK(FindListBox(us, vs, u0, u1, v0, v1));
  return ZV_OK;
}

// Every range first; the face's parameter-space curves go only before a realignment that runs.
template <class Project, class Realign>
ZvResultCode RealignByWidestLoop(ZvGexaSolidComponentsInternal& store,
                                 const ZvGexaSolidFace& face, Project project, Realign realign) {
  WidestLoop widest;
  bool found = false;
  ZV_CHECK(FindWidestFaceLoop(store, face, project, widest, found));
  if (!found) return ZV_OK;
  RemoveFaceParameterCurves(store, face);
  ZV_CHECK(realign(widest));
  return ZV_OK;
}

}  // namespace

ZvResultCode FindSphereLoopBox(const ZvGexaSphere* sphere, const ZvGexaCurve* loop, double& u0,
                               double& u1, double& v0, double& v1) {
  ZV_CHECK(MeasureLoop(loop, ProjectToSphere(sphere), u0, u1, v0, v1));
  return ZV_OK;
}

ZvResultCode FindTorusLoopBox(const ZvGexaTorus* torus, const ZvGexaCurve* loop, double& u0,
                              double& u1, double& v0, double& v1) {
  ZV_CHECK(MeasureLoop(loop, ProjectToTorus(torus), u0, u1, v0, v1));
  return ZV_OK;
}

ZvResultCode ZvGexaSolidComponentsInternal::RealignSphere(const ZvGexaSolidFace* face,
                                                          ZvGexaSphere* sphere) {
  ZV_CHECK(RealignByWidestLoop(*this, *face, ProjectToSphere(sphere),
                               [sphere](const WidestLoop& w) { return w.RealignSphere(sphere); }));
  return ZV_OK;
}

ZvResultCode ZvGexaSolidComponentsInternal::RealignTorus(const ZvGexaSolidFace* face,
                                                         ZvGexaTorus* torus) {
  ZV_CHECK(RealignByWidestLoop(*this, *face, ProjectToTorus(torus),
                               [torus](const WidestLoop& w) { return w.RealignTorus(torus); }));
  return ZV_OK;
}

ZvResultCode RealignSphere(ZvGexaTrimmedSurface* trimmed, ZvGexaSphere* sphere) {
  WidestLoop widest;
  const ZvStdVector<ZvGexaTrimLoop*>& loops = trimmed->GetTrimLoops();
  for (uint32_t i = 0; i < loops.size(); ++i)
    if (widest.Offer(loops[i]->GetModelSpaceLoop(), ProjectToSphere(sphere)) != ZV_OK)
      return ZV_OK;
  ZV_CHECK(widest.RealignSphere(sphere));
  trimmed->InvalidateParameterSpaceLoops();
  return ZV_OK;
}

namespace {

// A sphere's poles keep at least this angle (seen from the centre) from every edge of its face,
// or as far from them as the face leaves room for: near a pole the longitude swings round within
// a short stretch of an edge passing it, which the kernel's drops and fits follow only with many
// more samples and spans than anywhere else.
constexpr double kPoleClearance = 10.0 * kZvRadiansPerDegree;
// Samples of each edge curve for the clearance: an arc of a half turn is seen within 1.5 degrees.
constexpr int kPoleSampleIntervals = 64;

// Points along the curve at `intervals` + 1 evenly spaced parameters of its range where it
// evaluates, else as SampleCurvePoints takes them.
ZvResultCode SampleBoundaryPoints(const ZvGexaCurve* curve, ZvStdVector<point>& points) {
  double t0 = 0, t1 = 0;
  if (!curve->CanEvaluate() || curve->GetParameterRange(t0, t1) != ZV_OK || !std::isfinite(t0) ||
      !std::isfinite(t1)) {
    ZV_CHECK(SampleCurvePoints(curve, points, kPoleSampleIntervals));
    return ZV_OK;
  }
  return SampleEvenly(curve, t0, t1, kPoleSampleIntervals, points);
}

point Unit(const point& v) {
  const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return ZvMakeVector(v.x / length, v.y / length, v.z / length);
}

double Dot(const point& a, const point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

point Cross(const point& a, const point& b) {
  return ZvMakeVector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// a cos(angle) + b sin(angle) for unit a and b at right angles: a turned by the angle towards b.
point Towards(const point& a, const point& b, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return Unit(ZvMakeVector(a.x * c + b.x * s, a.y * c + b.y * s, a.z * c + b.z * s));
}

// The least angle between the line through the centre along the unit axis (both its poles) and
// the unit directions, or (given a `floor` above 0) a value no greater than the floor as soon as
// the angle is seen to lie below it.
double PoleClearance(const point& axis, const ZvStdVector<point>& directions,
                     double floor = 0) {
  const double ceiling = std::cos(floor);
  double nearest = 0;
  for (uint32_t i = 0; i < directions.size() && nearest <= ceiling; ++i)
    nearest = std::fmax(nearest, std::fabs(Dot(axis, directions[i])));
  return std::acos(std::fmin(1.0, nearest));
}

// The candidate axis whose poles keep farthest from the directions, with that clearance as
// measured over every direction; of axes whose clearances agree within rounding the first
// wins. `found` is false when no candidate clears them at all.
ZvResultCode FarthestAxis(const ZvStdVector<point>& directions, const ZvStdVector<uint32_t>& firsts,
                          const ZvStdVector<point>& corners, point& axis, double& clearance,
                          bool& found) {
  found = false;
  clearance = 0;
  ZvStdVector<point> axes;
  ZV_CHECK(SpherePoleCandidates(directions, firsts, corners, axes));
  // The best clearance first: each candidate measured until it is seen to fall short of the
  // best so far (a value then below that best), else whole.
  ZvStdVector<double> measured;
  double best = 0;
  for (uint32_t k = 0; k < axes.size(); ++k) {
    const double c = PoleClearance(axes[k], directions, best);
    measured.push_back(c);
    if (c > best) best = c;
  }
  if (measured.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  if (!(best > 0)) return ZV_OK;
  // Then the first axis that reaches it within rounding, measured whole.
  for (uint32_t k = 0; k < axes.size(); ++k) {
    if (!(measured[k] >= best - 1e-9)) continue;
    const double whole = PoleClearance(axes[k], directions);
    if (whole >= best - 1e-9) {
      axis = axes[k];
      clearance = whole;
      found = true;
      return ZV_OK;
    }
  }
  return ZV_OK;
}

// An angle about an axis (radians) and the place in the face's order of what it was measured
// on.
struct Bearing {
  double angle;
  uint32_t order;
  double across = 0;  // the distance from the axis, where it matters
};

// The widest gap between the bearings round the circle, from `start` forwards by `width` (2 pi
// for a single bearing); false when there are none. Of gaps within rounding of the widest, the
// one that starts at the bearing first in order wins: the choice follows the face, not where
// its angles are counted from. The bearings are sorted by angle (within 0 .. 2 pi), and the
// gap begins at bearing number `first` of them.
bool WidestGap(ZvStdVector<Bearing>& bearings, double& start, double& width, uint32_t& first) {
  const uint32_t n = bearings.size();
  if (n == 0) return false;
  for (Bearing& b : bearings) b.angle = WrapIntoOneTurn(b.angle);
  std::sort(bearings.begin(), bearings.end(),
            [](const Bearing& a, const Bearing& b) { return a.angle < b.angle; });
  auto gapAfter = [&](uint32_t i) {
    return i + 1 < n ? bearings[i + 1].angle - bearings[i].angle
                     : bearings[0].angle + kZvTwoPi - bearings[i].angle;
  };
  double widest = 0;
  for (uint32_t i = 0; i < n; ++i) widest = std::fmax(widest, gapAfter(i));
  uint32_t chosen = n;
  for (uint32_t i = 0; i < n; ++i)
    if (gapAfter(i) >= widest - 1e-9 && (chosen == n || bearings[i].order < bearings[chosen].order))
      chosen = i;
  start = bearings[chosen].angle;
  width = gapAfter(chosen);
  first = chosen;
  return true;
}

// The longitude about the unit axis, from the unit reference across it, of the middle of the
// widest gap between the directions' longitudes (directions within a thousandth of a radian of
// the poles have none); 0 when none has one.
double WidestGapLongitude(const point& axis, const point& reference,
                          const ZvStdVector<point>& directions) {
  const point across = Cross(axis, reference);
  ZvStdVector<Bearing> longitudes;
  for (uint32_t i = 0; i < directions.size(); ++i) {
    const point& d = directions[i];
    if (std::fabs(Dot(d, axis)) > std::cos(0.001)) continue;
    longitudes.push_back({std::atan2(Dot(d, across), Dot(d, reference)), i});
  }
  double start = 0, width = 0;
  uint32_t first = 0;
  if (longitudes.IsOkay() != ZV_OK || !WidestGap(longitudes, start, width, first)) return 0;
  return start + 0.5 * width;
}

}  // namespace

namespace {

// The unit directions from the centre to the points; `complete` is false where a point lies at
// the centre (it has none).
ZvResultCode Directions(const point& centre, const ZvStdVector<point>& points,
                        ZvStdVector<point>& directions, bool& complete) {
  complete = false;
  for (uint32_t i = 0; i < points.size(); ++i) {
    const point d = ZvMakeVector(points[i].x - centre.x, points[i].y - centre.y,
                                 points[i].z - centre.z);
    const double length = std::sqrt(Dot(d, d));
    if (!std::isfinite(length)) ZV_FAIL_WITH(ZV_INVALID_INPUT);
    if (!(length > 0)) return ZV_OK;
    ZV_CHECK(AppendPoint(directions, Unit(d)));
  }
  complete = true;
  return ZV_OK;
}

}  // namespace

ZvResultCode SpherePoleCandidates(const ZvStdVector<point>& directions,
                                  const ZvStdVector<uint32_t>& firsts,
                                  const ZvStdVector<point>& corners, ZvStdVector<point>& axes) {
  axes.clear();
  const uint32_t edges = firsts.size() == 0 ? 0 : firsts.size() - 1;
  for (uint32_t e = 0; e < edges; ++e)
    if (firsts[e] > firsts[e + 1] || firsts[e + 1] > directions.size())
      ZV_FAIL_WITH(ZV_INVALID_INPUT);
  auto offer = [&axes](const point& v) {
    const double length = std::sqrt(Dot(v, v));
    if (length > 1e-6 && std::isfinite(length)) axes.push_back(Unit(v));
  };
  // The mean direction along the edges, each stretch between samples weighed by its length: the
  // same however the edges' parameters run.
  point mean = ZvMakeVector(0, 0, 0);
  double length = 0;
  for (uint32_t e = 0; e < edges; ++e)
    for (uint32_t k = firsts[e] + 1; k < firsts[e + 1]; ++k) {
      const point& a = directions[k - 1];
      const point& b = directions[k];
      const double w = 0.5 * Distance(a, b);
      mean = ZvMakeVector(mean.x + w * (a.x + b.x), mean.y + w * (a.y + b.y),
                          mean.z + w * (a.z + b.z));
      length += 2 * w;
    }
  if (std::sqrt(Dot(mean, mean)) > 1e-3 * length) offer(mean);
  // Up to 16 corners, taken evenly through them, and 48 samples: as many from each edge at even
  // steps through its samples (half a turn apart on a circle), or where there are more edges
  // the middle sample of as many edges taken evenly through them.
  ZvStdVector<point> picked;
  const uint32_t cornerStep = corners.size() > 16 ? (corners.size() + 15) / 16 : 1;
  for (uint32_t i = 0; i < corners.size(); i += cornerStep) picked.push_back(corners[i]);
  constexpr uint32_t kSamples = 48;
  const uint32_t edgeStep = edges > kSamples ? (edges + kSamples - 1) / kSamples : 1;
  const uint32_t perEdge = edges >= kSamples ? 1 : kSamples / std::max(edges, 1u);
  for (uint32_t e = 0; e < edges; e += edgeStep) {
    const uint32_t n = firsts[e + 1] - firsts[e];
    if (n == 0) continue;
    if (perEdge == 1) {
      picked.push_back(directions[firsts[e] + n / 2]);
      continue;
    }
    for (uint32_t k = 0; k < perEdge; ++k)
      picked.push_back(directions[firsts[e] + static_cast<uint32_t>(
                                                  static_cast<uint64_t>(k) * (n - 1) / perEdge)]);
  }
  if (picked.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (uint32_t i = 0; i < picked.size(); ++i)
    for (uint32_t j = i + 1; j < picked.size(); ++j) {
      const point& a = picked[i];
      const point& b = picked[j];
      offer(ZvMakeVector(a.x + b.x, a.y + b.y, a.z + b.z));
      offer(ZvMakeVector(a.x - b.x, a.y - b.y, a.z - b.z));
      offer(Cross(a, b));
    }
  if (axes.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode ClearSpherePoles(ZvGexaSphere* sphere, const ZvStdVector<point>& points,
                              const ZvStdVector<uint32_t>& firsts,
                              const ZvStdVector<point>& corners, bool& turned) {
  turned = false;
  const ZvCoordinateSystem& frame = sphere->GetSystem();
  const point& centre = frame.GetOrigin();
  ZvStdVector<point> directions, cornerDirections;
  bool complete = false, cornersComplete = false;
  ZV_CHECK(Directions(centre, points, directions, complete));
  ZV_CHECK(Directions(centre, corners, cornerDirections, cornersComplete));
  if (!complete || !cornersComplete || directions.size() == 0) return ZV_OK;
  const point pole = Unit(frame.GetZAxis());
  const double present = PoleClearance(pole, directions);
  if (present >= kPoleClearance) return ZV_OK;
  point axis = pole;
  double clearance = 0;
  bool found = false;
  ZV_CHECK(FarthestAxis(directions, firsts, cornerDirections, axis, clearance, found));
  if (!found || !(clearance > present)) return ZV_OK;
  // The seam through the widest gap of the longitudes about the new axis, counted from the old
  // reference direction brought across it.
  point reference = frame.GetXAxis();
  const double along = Dot(reference, axis);
  reference = ZvMakeVector(reference.x - along * axis.x, reference.y - along * axis.y,
                           reference.z - along * axis.z);
  if (!(std::sqrt(Dot(reference, reference)) > 1e-3))
    reference = Cross(axis, std::fabs(axis.x) < 0.9 ? ZvMakeVector(1, 0, 0)
                                                    : ZvMakeVector(0, 1, 0));
  reference = Unit(reference);
  const double seam = WidestGapLongitude(axis, reference, directions);
  const point x = Towards(reference, Cross(axis, reference), seam);
  ZvCoordinateSystem turnedFrame;
  ZV_CHECK(turnedFrame.SetSystem(centre, x, Cross(axis, x), axis));
  ZV_CHECK(sphere->SetSphere(turnedFrame, sphere->GetRadius()));
  turned = true;
  return ZV_OK;
}

namespace {

// A face's boundary as the frame choices read it: samples of each of its edges (or loop pieces),
// each edge's from `firsts[i]` to `firsts[i + 1]`, and its vertices (the edges' ends and the
// vertex uses, each once). The loops follow the file's own parameterisation where an edge is
// used twice (a seam, a slit up to a pole) or two pieces run along each other (`ownSeam`), or
// where a vertex is used alone or a piece has no length (`ownPole`): those lie where the file's
// frame puts its seam and poles.
struct Boundary {
  // Of each edge: its vertices (indices into `vertices`, kNone for a loop piece's) and the
  // tolerance the file gives it.
  struct Edge {
    uint32_t vertices[2];
    double tolerance;
  };
  static constexpr uint32_t kNone = UINT32_MAX;
  ZvStdVector<point> points;
  ZvStdVector<uint32_t> firsts;
  ZvStdVector<Edge> edges;
  ZvStdVector<point> vertices;
  bool ownSeam = false, ownPole = false;
  double tolerance = 0;  // the largest tolerance the file gives the edges
  double size = 0;       // of a trimmed surface's pieces: the farthest sample from the first

  ZvResultCode AddCurve(const ZvGexaCurve* curve, Edge edge = {{kNone, kNone}, 0.0}) {
    firsts.push_back(points.size());
    edges.push_back(edge);
    if (firsts.IsOkay() != ZV_OK || edges.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    ZV_CHECK(SampleBoundaryPoints(curve, points));
    tolerance = std::fmax(tolerance, edge.tolerance);
    return ZV_OK;
  }
  ZvResultCode Close() {
    firsts.push_back(points.size());
    if (firsts.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    return ZV_OK;
  }
  uint32_t Curves() const { return firsts.size() == 0 ? 0 : firsts.size() - 1; }
};

// The edges of the face's loops, each once in loop order, with their vertices.
ZvResultCode CollectBoundary(const ZvGexaSolidComponentsInternal& body, const ZvGexaSolidFace& face,
                             Boundary& boundary) {
  // The vertices taken, each once, in the order of `boundary.vertices`: the vertex uses first,
  // then the edges' ends, which the edges index.
  ZvStdVector<uint32_t> listed;
  auto list = [&](uint32_t v, uint32_t& index) -> ZvResultCode {
    if (v >= body.p_vertices.size()) ZV_FAIL_WITH(ZV_INVALID_INPUT);
    const uint32_t* at = std::find(listed.begin(), listed.end(), v);
    index = static_cast<uint32_t>(at - listed.begin());
    if (at != listed.end()) return ZV_OK;
    listed.push_back(v);
    if (listed.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    ZV_CHECK(AppendPoint(boundary.vertices, body.p_vertices[v]));
    return ZV_OK;
  };
  ZvStdVector<uint32_t> used;
  for (uint32_t l = 0; l < face.p_loop_indices.size(); ++l) {
    if (face.p_loop_indices[l] >= body.p_loops.size()) ZV_FAIL_WITH(ZV_INVALID_INPUT);
    const ZvGexaSolidLoop* loop = body.p_loops[face.p_loop_indices[l]];
    if (loop == nullptr) ZV_FAIL_WITH(ZV_INVALID_INPUT);
    for (uint32_t u = 0; u < loop->p_edge_uses.size(); ++u) {
      const ZvGexaSolidEdgeUse* use = loop->p_edge_uses[u];
      if (use == nullptr) ZV_FAIL_WITH(ZV_INVALID_INPUT);
      if (!use->p_is_edge) {
        boundary.ownPole = true;
        uint32_t index = 0;
        ZV_CHECK(list(use->p_index, index));
        continue;
      }
      if (use->p_index >= body.p_edges.size() || body.p_edges[use->p_index].p_curve == nullptr)
        ZV_FAIL_WITH(ZV_INVALID_INPUT);
      used.push_back(use->p_index);
    }
  }
  ZvStdVector<uint32_t> sorted(used);
  if (used.IsOkay() != ZV_OK || sorted.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  std::sort(sorted.begin(), sorted.end());
  boundary.ownSeam = std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
  for (uint32_t i = 0; i < used.size(); ++i) {
    const ZvGexaSolidEdge& edge = body.p_edges[used[i]];
    Boundary::Edge ends{{0, 0}, std::isfinite(edge.p_tolerance) ? edge.p_tolerance : 0.0};
    ZV_CHECK(list(edge.p_start_vertex, ends.vertices[0]));
    ZV_CHECK(list(edge.p_end_vertex, ends.vertices[1]));
    ZV_CHECK(boundary.AddCurve(edge.p_curve, ends));
  }
  ZV_CHECK(boundary.Close());
  return ZV_OK;
}

// The pieces of the trimmed surface's model-space loops, each sampled on its own, with their
// starts as vertices; `complete` is false where a loop has no model-space curve.
ZvResultCode CollectBoundary(const ZvGexaTrimmedSurface& trimmed, Boundary& boundary,
                             bool& complete) {
  complete = false;
  ZvStdVector<const ZvGexaCurve*> pieces;
  const ZvStdVector<ZvGexaTrimLoop*>& loops = trimmed.GetTrimLoops();
  for (uint32_t i = 0; i < loops.size(); ++i) {
    const ZvGexaCurve* loop = loops[i] != nullptr ? loops[i]->GetModelSpaceLoop() : nullptr;
    if (loop == nullptr) return ZV_OK;
    if (loop->GetMinorType() == kZvGexaCurveComposite) {
      const ZvGexaCompositeCurve* composite = static_cast<const ZvGexaCompositeCurve*>(loop);
      for (ZvGexaCurve* const* m = composite->Begin(); m != composite->End(); ++m)
        pieces.push_back(*m);
    } else {
      pieces.push_back(loop);
    }
  }
  if (pieces.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (uint32_t i = 0; i < pieces.size(); ++i) ZV_CHECK(boundary.AddCurve(pieces[i]));
  ZV_CHECK(boundary.Close());
  const ZvStdVector<point>& points = boundary.points;
  const ZvStdVector<uint32_t>& firsts = boundary.firsts;
  // A piece of no length (a pole) or two pieces that run along each other (a seam or a slit).
  double& size = boundary.size;
  for (uint32_t i = 0; i < points.size(); ++i)
    size = std::fmax(size, Distance(points[i], points[0]));
  const double near = 1e-9 * size;
  auto samples = [&](uint32_t i) { return firsts[i + 1] - firsts[i]; };
  for (uint32_t i = 0; i < pieces.size(); ++i) {
    const uint32_t n = samples(i);
    if (n == 0) continue;
    // Each piece's start: the end of the piece before it in its loop.
    ZV_CHECK(AppendPoint(boundary.vertices, points[firsts[i]]));
    double length = 0;
    for (uint32_t k = 1; k < n; ++k)
      length += Distance(points[firsts[i] + k], points[firsts[i] + k - 1]);
    if (!(length > near)) boundary.ownPole = true;
    for (uint32_t j = i + 1; j < pieces.size(); ++j) {
      if (samples(j) != n) continue;
      bool along = true, against = true;
      for (uint32_t k = 0; k < n && (along || against); ++k) {
        const point& p = points[firsts[i] + k];
        along = along && Distance(p, points[firsts[j] + k]) <= 1e-6 * size;
        against = against && Distance(p, points[firsts[j] + n - 1 - k]) <= 1e-6 * size;
      }
      if (along || against) boundary.ownSeam = true;
    }
  }
  complete = true;
  return ZV_OK;
}

}  // namespace

namespace {

// A seam that passes a vertex of its face closely runs beside the edges there: where it crosses
// one near the vertex (or crosses an edge twice close together) the cut splits it into a piece
// that short, and where it runs alongside one it cuts a sliver off the face. Pieces and slivers
// narrower than the tolerance, or not much wider, are where the kernel's drops and cuts fail
// (seams turned 1e-8 degrees beside a vertex among them). A seam keeps this many tolerances
// from the vertices and from its crossings, or passes through them: a crossing at a vertex that
// the seam passes through to the numbers' rounding (within kSeamThrough about the axis; the
// crossing within the tolerance of it, where a curve ends that far off its vertex), and a vertex
// within kSeamAlongside, a fifth of the angle (a billionth of the period) within which the
// kernel takes an edge alongside the seam to lie on it.
constexpr double kSeamClearance = 5.0;
constexpr double kSeamThrough = 1e-12;   // radians
constexpr double kSeamAlongside = 1e-9;  // radians
// A seam within this angle of a vertex may turn onto it: the rounding of the writer's numbers.
constexpr double kSeamSnap = 1e-6;  // radians

// The base surface whose seam can turn, under parameter wrappers that keep its points where they
// are: a circular cylinder or cone, a sphere or a torus, with its frame. The seam about the axis
// is where u = 0 in that frame: the half-plane from the axis (z) through x, and for a sphere the
// half meridian there.
// A torus that closes along its tube has a second seam, round the tube (`tube`): the circle at
// the tube's angle v = `tubeSeam`, seen from the tube's centre circle (radius `major`).
struct SeamBase {
  ZvGexaSurface* surface = nullptr;
  ZvCoordinateSystem frame;
  bool tube = false;
  double tubeSeam = 0, major = 0;

  // The bearing of p about the seam's axis, from the seam, and its distance from that axis (the
  // tube's centre circle for the seam round the tube).
  Bearing Of(const point& p, uint32_t order) const {
    const point origin = frame.GetOrigin();
    const point d = ZvMakeVector(p.x - origin.x, p.y - origin.y, p.z - origin.z);
    const double a = Dot(d, Unit(frame.GetXAxis())), b = Dot(d, Unit(frame.GetYAxis()));
    if (!tube) return Bearing{std::atan2(b, a), order, std::hypot(a, b)};
    const double out = std::hypot(a, b) - major, up = Dot(d, Unit(frame.GetZAxis()));
    return Bearing{std::atan2(up, out) - tubeSeam, order, std::hypot(out, up)};
  }
};

// The seam about the axis, or with `tube` round a torus's tube, of the surface's base; false
// where it has none that can turn.
bool FindSeamBase(ZvGexaSurface* surface, bool tube, SeamBase& base) {
  surface = GetBaseSurface(surface);
  switch (surface->GetMinorType()) {
    case kZvGexaSurfaceCylinder:
    case kZvGexaSurfaceCone: {
      const ZvGexaAxialSurface* axial = static_cast<const ZvGexaAxialSurface*>(surface);
      if (tube || !axial->IsCircular()) return false;
      base.frame = axial->GetSystem();
      break;
    }
    case kZvGexaSurfaceSphere:
      if (tube) return false;
      base.frame = static_cast<const ZvGexaSphere*>(surface)->GetSystem();
      break;
    case kZvGexaSurfaceTorus: {
      const ZvGexaTorus* torus = static_cast<const ZvGexaTorus*>(surface);
      if (tube && !torus->ClosesAlongTube()) return false;
      base.frame = torus->GetSystem();
      base.tubeSeam = torus->GetTubeSeam();
      base.major = torus->GetMajorRadius();
      break;
    }
    default:
      return false;
  }
  base.surface = surface;
  base.tube = tube;
  return true;
}

// Turns the base's seam by `angle` (radians): the frame about its axis, or a torus's seam round
// its tube; the same points, the seam where the bearing was that angle.
ZvResultCode TurnSeamBase(SeamBase& base, double angle) {
  if (base.tube) {
    ZvGexaTorus* torus = static_cast<ZvGexaTorus*>(base.surface);
    torus->SetTubeSeam(torus->GetTubeSeam() + angle);
    base.tubeSeam = torus->GetTubeSeam();
    return ZV_OK;
  }
  const point x = Unit(base.frame.GetXAxis()), z = Unit(base.frame.GetZAxis());
  const point turnedX = Towards(x, Cross(z, x), angle);
  ZvCoordinateSystem frame;
  ZV_CHECK(frame.SetSystem(base.frame.GetOrigin(), turnedX, Cross(z, turnedX), z));
  ZvGexaSurface* surface = base.surface;
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  switch (surface->GetMinorType()) {
    case kZvGexaSurfaceCylinder: {
      ZvGexaCylinder* cylinder = static_cast<ZvGexaCylinder*>(surface);
      ZV_CHECK(cylinder->GetParameterRange(u0, u1, v0, v1));
      ZV_CHECK(cylinder->SetCylinder(frame, cylinder->GetRadius(), cylinder->GetMinorRadius(), v0,
                                     v1, cylinder->GetVScale()));
      break;
    }
    case kZvGexaSurfaceCone: {
      ZvGexaCone* cone = static_cast<ZvGexaCone*>(surface);
      ZV_CHECK(cone->GetParameterRange(u0, u1, v0, v1));
      ZV_CHECK(cone->SetCone(frame, cone->GetRadius(), cone->GetMinorRadius(),
                             cone->GetSemiAngle(), v0, v1, cone->GetVScale()));
      break;
    }
    case kZvGexaSurfaceSphere: {
      ZvGexaSphere* sphere = static_cast<ZvGexaSphere*>(surface);
      ZV_CHECK(sphere->SetSphere(frame, sphere->GetRadius()));
      break;
    }
    case kZvGexaSurfaceTorus: {
      ZvGexaTorus* torus = static_cast<ZvGexaTorus*>(surface);
      ZV_CHECK(torus->SetTorus(frame, torus->GetMajorRadius(), torus->GetMinorRadius(),
                               torus->GetSelectOuter()));
      break;
    }
    default:
      ZV_FAIL_WITH(ZV_FAIL);
  }
  base.frame = frame;
  return ZV_OK;
}

// The boundary seen about the base's axis: each sample's and vertex's bearing from the base's
// seam and distance from the axis. Points on the axis or beside it within a thousandth of the
// boundary's largest distance from it have no bearing worth keeping.
struct Bearings {
  ZvStdVector<Bearing> samples, vertices;
  double offAxis = 0;

  ZvResultCode Measure(const SeamBase& base, const Boundary& boundary) {
    double widest = 0;
    for (uint32_t i = 0; i < boundary.points.size(); ++i) {
      const Bearing b = base.Of(boundary.points[i], i);
      samples.push_back(b);
      widest = std::fmax(widest, b.across);
    }
    for (uint32_t i = 0; i < boundary.vertices.size(); ++i) {
      const Bearing b = base.Of(boundary.vertices[i], i);
      vertices.push_back(b);
      widest = std::fmax(widest, b.across);
    }
    if (samples.IsOkay() != ZV_OK || vertices.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    if (!std::isfinite(widest)) ZV_FAIL_WITH(ZV_INVALID_INPUT);
    offAxis = 1e-3 * widest;
    return ZV_OK;
  }
  bool OffAxis(const Bearing& b) const { return b.across > offAxis; }
};

// The distance of a vertex from the seam's half-plane at `angle` about the axis (from the axis,
// its edge, where the vertex lies a quarter turn or more away).
double OffSeam(const Bearing& vertex, double angle) {
  const double apart = std::fabs(std::remainder(vertex.angle - angle, kZvTwoPi));
  return apart >= 0.5 * kZvPi ? vertex.across : vertex.across * std::sin(apart);
}

// Whether the crossing `at` of edge `c` lies at one of the edge's vertices that the seam at
// `angle` passes through to rounding, within the tolerance (the edge's own or `tolerance`): an
// edge's curve may end that far off its vertex, on either side of the seam.
bool AtThroughVertex(const Boundary& boundary, const Bearings& bearings, uint32_t c,
                     const point& at, double angle, double tolerance) {
  const Boundary::Edge& edge = boundary.edges[c];
  for (const uint32_t v : edge.vertices) {
    if (v == Boundary::kNone) continue;
    const Bearing& b = bearings.vertices[v];
    if (std::fabs(std::remainder(b.angle - angle, kZvTwoPi)) <= kSeamThrough &&
        Distance(at, boundary.vertices[v]) <= std::fmax(edge.tolerance, tolerance))
      return true;
  }
  return false;
}

// Whether a seam at `angle` about the axis keeps clear (kSeamClearance times `tolerance`) of
// every vertex that it does not pass through, and crosses each edge of the boundary only where
// it leaves a piece at least that long on either side, up to the next crossing or the edge's
// end (see kSeamClearance). An edge that ends on the seam (to rounding) does not cross it
// there; samples on the axis, or behind it (a quarter turn or more away), neither cross nor part
// crossings.
bool SeamClear(const Boundary& boundary, const Bearings& bearings, double angle,
               double tolerance) {
  const double clear = kSeamClearance * tolerance;
  for (uint32_t i = 0; i < bearings.vertices.size(); ++i) {
    const Bearing& v = bearings.vertices[i];
    if (bearings.OffAxis(v) &&
        std::fabs(std::remainder(v.angle - angle, kZvTwoPi)) > kSeamAlongside &&
        OffSeam(v, angle) < clear)
      return false;
  }
  // The side of the seam a sample lies on: -1 or +1, 0 on it, 2 not beside it.
  auto side = [&](uint32_t k, double& off) {
    const Bearing& b = bearings.samples[k];
    off = std::remainder(b.angle - angle, kZvTwoPi);
    if (!bearings.OffAxis(b) || std::fabs(off) >= 0.5 * kZvPi) return 2;
    if (std::fabs(off) <= kSeamThrough) return 0;
    return off < 0 ? -1 : 1;
  };
  for (uint32_t c = 0; c < boundary.Curves(); ++c) {
    const uint32_t first = boundary.firsts[c], end = boundary.firsts[c + 1];
    if (end - first < 2) continue;
    const point& start = boundary.points[first];
    const point& last = boundary.points[end - 1];
    bool crossed = false;
    point previous;
    int before = 0;        // the side of the last sample beside the seam, 0 for none
    uint32_t from = first;  // that sample
    double offFrom = 0;
    for (uint32_t k = first; k < end; ++k) {
      double off = 0;
      const int now = side(k, off);
      if (now == 2) before = 0;
      if (now == 2 || now == 0) continue;
      if (before != 0 && now != before) {
        // Between the two samples, at the share their offsets give.
        const double f = offFrom / (offFrom - off);
        const point& a = boundary.points[from];
        const point& b = boundary.points[k];
        const point at =
            ZvMakeVector(a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z));
        if (!AtThroughVertex(boundary, bearings, c, at, angle, tolerance) &&
            (Distance(at, start) < clear || Distance(at, last) < clear))
          return false;
        if (crossed && Distance(at, previous) < clear) return false;
        crossed = true;
        previous = at;
      }
      before = now;
      from = k;
      offFrom = off;
    }
  }
  return true;
}

// The arcs of bearings that the face's boundary passes, each stretch between two samples of an
// edge the short way round, and each vertex (samples and vertices on the axis, or beside it, have
// none): where the face does not close round its axis, the face lies within them, and the widest
// gap between them lies outside it. `found` is false, with nothing found, when they leave no gap.
struct Arc {
  double from, length;
};

ZvResultCode WidestUncoveredArc(const Boundary& boundary, const Bearings& bearings, bool& found,
                                double& start, double& width) {
  found = false;
  ZvStdVector<Arc> arcs;
  auto add = [&arcs](double from, double length) {
    arcs.push_back({WrapIntoOneTurn(from), length});
  };
  for (uint32_t c = 0; c < boundary.Curves(); ++c) {
    for (uint32_t k = boundary.firsts[c]; k + 1 < boundary.firsts[c + 1]; ++k) {
      const Bearing& a = bearings.samples[k];
      const Bearing& b = bearings.samples[k + 1];
      if (!bearings.OffAxis(a) || !bearings.OffAxis(b)) continue;
      const double step = std::remainder(b.angle - a.angle, kZvTwoPi);
      add(step >= 0 ? a.angle : b.angle, std::fabs(step));
    }
  }
  for (uint32_t i = 0; i < bearings.vertices.size(); ++i)
    if (bearings.OffAxis(bearings.vertices[i])) add(bearings.vertices[i].angle, 0.0);
  if (arcs.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  if (arcs.size() == 0) return ZV_OK;
  std::sort(arcs.begin(), arcs.end(), [](const Arc& a, const Arc& b) { return a.from < b.from; });
  // Walk round from the first arc's start: the gaps between the reach so far and the next arc's
  // start. An arc that runs on past a full turn (from 350 degrees over 32 covers 0 to 22 degrees)
  // covers the start of the walk too: the reach starts at the farthest of their ends a turn back
  // (one that ends at a full turn adds nothing).
  double reach = arcs[0].from + arcs[0].length;
  for (const Arc& arc : arcs) reach = std::fmax(reach, arc.from + arc.length - kZvTwoPi);
  width = 0;
  for (size_t i = 1; i <= arcs.size(); ++i) {
    const double next = i < arcs.size() ? arcs[i].from : arcs[0].from + kZvTwoPi;
    if (next - reach > width) {
      width = next - reach;
      start = reach;
    }
    if (i < arcs.size()) reach = std::fmax(reach, arcs[i].from + arcs[i].length);
  }
  found = width > 0;
  return ZV_OK;
}

// Whether the bearing lies within the face's arcs (see WidestUncoveredArc), `hasGap` saying
// whether they leave a gap and `gapStart` and `gapWidth` giving the widest: a seam there cuts the
// face (the gap's ends count as inside).
bool InsideTheFace(double angle, bool hasGap, double gapStart, double gapWidth) {
  if (!hasGap) return true;
  const double into = WrapIntoOneTurn(angle - gapStart);
  return !(into > 0 && into < gapWidth);
}

// Whether a seam at `angle` about the axis cuts the face, whose arcs leave the widest gap from
// `gapStart` forwards by `gapWidth` (see WidestUncoveredArc): false where it lies within the gap
// (its ends included), or where it runs along the face's edge round the axis, every sample and
// vertex of the face on one side of it within `tolerance` of the seam's half-plane (a vertex
// at the face's extreme whose edges' curves end that far beyond it).
bool CutsTheFace(const Bearings& bearings, double angle, double gapStart, double gapWidth,
                 double tolerance) {
  const double into = WrapIntoOneTurn(angle - gapStart);
  if (into <= gapWidth) return false;
  // The face lies on either side of the seam: forwards up to the gap's start, and backwards down
  // to its end. Each side is only a sliver where no point on it lies farther from the seam.
  const double forwards = kZvTwoPi - into;
  bool thickForwards = false, thickBackwards = false;
  for (const ZvStdVector<Bearing>* points : {&bearings.samples, &bearings.vertices})
    for (uint32_t i = 0; i < points->size() && !(thickForwards && thickBackwards); ++i) {
      const Bearing& p = (*points)[i];
      if (!bearings.OffAxis(p) || OffSeam(p, angle) <= tolerance) continue;
      const double ahead = WrapIntoOneTurn(p.angle - angle);
      if (ahead <= forwards)
        thickForwards = true;
      else
        thickBackwards = true;
    }
  return thickForwards && thickBackwards;
}

// The seam the face gives itself where its file's crosses an edge near a vertex: through the
// vertex nearest the file's seam, where that lies within the rounding of the writer's numbers;
// else the middle of the widest gap between the vertices' bearings where that lies outside the
// face, or the middle of the widest gap the face leaves round its axis where it does not (a face
// that spans more than half a turn); else through a vertex, first those that leave the face
// whole (where the face does not close round its axis, the vertices at its extremes round it;
// see CutsTheFace) in the face's order, then the vertex that begins the vertices' gap, then the
// first vertex in the face's order: the first of these that keeps clear. Beyond the file's
// rounding every choice depends on the face alone. `found` is false when the face has no vertex
// off the axis, or when none of them keeps clear: the file's seam then stays.
ZvResultCode ChooseSeam(const Boundary& boundary, const Bearings& bearings, double tolerance,
                        double& seam, bool& found) {
  found = false;
  ZvStdVector<Bearing> near, corners;
  for (uint32_t i = 0; i < bearings.vertices.size(); ++i) {
    const Bearing& v = bearings.vertices[i];
    if (!bearings.OffAxis(v)) continue;
    corners.push_back(v);
    if (std::fabs(std::remainder(v.angle, kZvTwoPi)) <= kSeamSnap) near.push_back(v);
  }
  if (near.IsOkay() != ZV_OK || corners.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  std::sort(near.begin(), near.end(), [](const Bearing& a, const Bearing& b) {
    const double da = std::fabs(std::remainder(a.angle, kZvTwoPi));
    const double db = std::fabs(std::remainder(b.angle, kZvTwoPi));
    return da != db ? da < db : a.order < b.order;
  });
  // Takes the seam at `angle` where it keeps clear.
  auto take = [&](double angle) {
    found = SeamClear(boundary, bearings, angle, tolerance);
    if (found) seam = angle;
    return found;
  };
  for (const Bearing& v : near)
    if (take(v.angle)) return ZV_OK;
  double start = 0, width = 0;
  uint32_t first = 0;
  if (!WidestGap(corners, start, width, first)) return ZV_OK;
  bool hasGap = false;
  double gapStart = 0, gapWidth = 0;
  ZV_CHECK(WidestUncoveredArc(boundary, bearings, hasGap, gapStart, gapWidth));
  double middle = start + 0.5 * width;
  if (hasGap && InsideTheFace(middle, hasGap, gapStart, gapWidth))
    middle = gapStart + 0.5 * gapWidth;
  if (take(middle)) return ZV_OK;
  if (hasGap)
    for (uint32_t i = 0; i < bearings.vertices.size(); ++i) {
      const Bearing& v = bearings.vertices[i];
      if (bearings.OffAxis(v) && !CutsTheFace(bearings, v.angle, gapStart, gapWidth, tolerance) &&
          take(v.angle))
        return ZV_OK;
    }
  if (take(start)) return ZV_OK;
  for (uint32_t i = 0; i < bearings.vertices.size(); ++i) {
    const Bearing& v = bearings.vertices[i];
    if (bearings.OffAxis(v) && take(v.angle)) return ZV_OK;
  }
  return ZV_OK;
}

// Turns the seam of the surface's base where it crosses the face's edges close to a vertex or
// twice close together (see ChooseSeam). `tolerance` is the working one of the surface's B-rep.
ZvResultCode ClearSeam(ZvGexaSurface* surface, const Boundary& boundary, double tolerance,
                       bool& turned) {
  turned = false;
  const double tol = std::fmax(tolerance, boundary.tolerance);
  if (!(tol > 0) || !std::isfinite(tol)) return ZV_OK;
  // The seam about the axis, then a torus's seam round its tube.
  for (const bool tube : {false, true}) {
    SeamBase base;
    if (!FindSeamBase(surface, tube, base)) continue;
    Bearings bearings;
    ZV_CHECK(bearings.Measure(base, boundary));
    if (SeamClear(boundary, bearings, 0, tol)) continue;
    double seam = 0;
    bool found = false;
    ZV_CHECK(ChooseSeam(boundary, bearings, tol, seam, found));
    if (!found) continue;
    ZV_CHECK(TurnSeamBase(base, seam));
    turned = true;
  }
  return ZV_OK;
}

// The import's own frame for the surface (under parameter wrappers) of a face whose boundary is
// given: a sphere's poles cleared of the edges, then the seam cleared of the vertices. A face
// that follows the file's seam (an edge used twice) keeps its frame, and one that follows the
// file's pole (a vertex use, a piece of no length) keeps its sphere's poles.
ZvResultCode ClearPolesAndSeam(const Boundary& boundary, ZvGexaSurface* surface,
                               double tolerance, bool& turned) {
  turned = false;
  // In any other frame, a seam or pole of the file's that the loops follow would lie inside the
  // face.
  if (boundary.ownSeam) return ZV_OK;
  ZvGexaSurface* base = GetBaseSurface(surface);
  bool poles = false, seam = false;
  if (base->GetMinorType() == kZvGexaSurfaceSphere && !boundary.ownPole)
    ZV_CHECK(ClearSpherePoles(static_cast<ZvGexaSphere*>(base), boundary.points, boundary.firsts,
                              boundary.vertices, poles));
  ZV_CHECK(ClearSeam(surface, boundary, tolerance, seam));
  turned = poles || seam;
  return ZV_OK;
}

}  // namespace

ZvResultCode ClearPolesAndSeam(const ZvGexaSolidComponents& store, const ZvGexaSolidFace& face,
                               ZvGexaSurface* surface, double tolerance, bool& turned) {
  turned = false;
  Boundary boundary;
  ZV_CHECK(CollectBoundary(*store.GetInternal(), face, boundary));
  ZV_CHECK(ClearPolesAndSeam(boundary, surface, tolerance, turned));
  return ZV_OK;
}

ZvResultCode ClearPolesAndSeam(const ZvGexaTrimmedSurface& trimmed, ZvGexaSurface* surface,
                               double tolerance, bool& turned) {
  turned = false;
  Boundary boundary;
  bool complete = false;
  ZV_CHECK(CollectBoundary(trimmed, boundary, complete));
  if (!complete) return ZV_OK;
  // The loops' own tolerance, a millionth of their size, as a B-rep's working one.
  ZV_CHECK(
      ClearPolesAndSeam(boundary, surface, std::fmax(tolerance, 1e-6 * boundary.size), turned));
  return ZV_OK;
}

namespace {

// The points of one use measured against a surface: the edge's vertices, its curve's ends and,
// when its range is known, the curve at a quarter, half and three quarters of it; or the vertex.
ZvResultCode CollectUsePoints(const ZvGexaSolidComponentsInternal& store,
                              const ZvGexaSolidEdgeUse& use, ZvStdVector<point>& points) {
  if (!use.p_is_edge) {
    ZV_CHECK(AppendPoint(points, store.p_vertices[use.p_index]));
    return ZV_OK;
  }
  const ZvGexaSolidEdge& edge = store.p_edges[use.p_index];
  ZV_CHECK(AppendPoint(points, store.p_vertices[edge.p_start_vertex]));
  ZV_CHECK(AppendPoint(points, store.p_vertices[edge.p_end_vertex]));
  point start, end;
  ZV_CHECK(edge.p_curve->GetEndPoints(start, end));
  ZV_CHECK(AppendPoint(points, start));
  ZV_CHECK(AppendPoint(points, end));
  double t0 = 0, t1 = 0;
  if (edge.p_curve->CanEvaluate() && edge.p_curve->GetParameterRange(t0, t1) == ZV_OK) {
    for (double f : {0.25, 0.5, 0.75}) {
      point p;
      ZV_CHECK(edge.p_curve->Evaluate(t0 + f * (t1 - t0), p));
      ZV_CHECK(AppendPoint(points, p));
    }
  }
  return ZV_OK;
}

}  // namespace

ZvResultCode FindMaxLoopDistanceToFace(const ZvGexaSolidComponents& store, double& distance) {
  distance = 0;
  ZvGexaSolidComponentsInternal& body = *store.GetInternal();
  for (uint32_t f = 0; f < body.p_faces.size(); ++f) {
    ZvGexaSolidFace* face = body.p_faces[f];
    if (!face->p_surface->CanFindDistanceToSurface()) continue;
    distance = 0;
    for (uint32_t l = 0; l < face->p_loop_indices.size(); ++l) {
      const ZvGexaSolidLoop* loop = body.p_loops[face->p_loop_indices[l]];
      for (uint32_t u = 0; u < loop->p_edge_uses.size(); ++u) {
        ZvStdVector<point> points;
        ZV_CHECK(CollectUsePoints(body, *loop->p_edge_uses[u], points));
        for (uint32_t i = 0; i < points.size(); ++i) {
          double d = 0;
          ZV_CHECK(face->p_surface->FindDistanceToSurface(points[i], d));
          if (d > distance) distance = d;
        }
      }
    }
    // Tolerances grow to cover the loops and never shrink.
    if (2 * distance > 1e-6 && 2 * distance > face->p_tolerance) face->p_tolerance = 2 * distance;
  }
  distance = 0;
  return ZV_OK;
}
