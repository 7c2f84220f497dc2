// Realigning spheres and tori by their loops, spheres turned to keep their poles clear of their
// faces' edges, and face tolerances against loop distances.
#include "ZvGexaSurfaceRealign.h"

#include <algorithm>
#include <cmath>

#include "ZvGexaAngles.h"
#include "ZvGexaCompositeCurve.h"
#include "ZvGexaIntersectionCurve.h"
#include "ZvGexaReparameterizedCurve.h"
#include "ZvGexaTrimmedCurves.h"
#include "ZvParameterList.h"
#include "ZvStdAutoPtr.h"

namespace {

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

// The axis whose poles keep farthest from the directions, among axes that the directions
// themselves give: their mean, and for pairs of a spread of them (at most 48, taken evenly
// through them) the pair's bisectors and the normal of their great circle. Nothing but the
// directions and their order decides it, so that the same face placed, turned or mirrored gets
// the same axis placed, turned or mirrored with it; of axes whose clearances agree within
// rounding the first wins. `clearance` is the axis's.
point FarthestAxis(const ZvStdVector<point>& directions, double& clearance) {
  ZvStdVector<point> axes;
  point sum = ZvMakeVector(0, 0, 0);
  for (uint32_t i = 0; i < directions.size(); ++i)
    sum = ZvMakeVector(sum.x + directions[i].x, sum.y + directions[i].y, sum.z + directions[i].z);
  auto offer = [&axes](const point& v) {
    const double length = std::sqrt(Dot(v, v));
    if (length > 1e-6 && std::isfinite(length)) axes.push_back(Unit(v));
  };
  if (std::sqrt(Dot(sum, sum)) > 1e-3 * directions.size()) offer(sum);
  constexpr uint32_t kSpread = 48;
  const uint32_t n = directions.size();
  const uint32_t step = n > kSpread ? (n + kSpread - 1) / kSpread : 1;
  for (uint32_t i = 0; i < n; i += step)
    for (uint32_t j = i + step; j < n; j += step) {
      const point& a = directions[i];
      const point& b = directions[j];
      offer(ZvMakeVector(a.x + b.x, a.y + b.y, a.z + b.z));
      offer(ZvMakeVector(a.x - b.x, a.y - b.y, a.z - b.z));
      offer(Cross(a, b));
    }
  clearance = -1;
  point best = ZvMakeVector(0, 0, 1);
  if (axes.IsOkay() != ZV_OK) return best;
  // The best clearance first, then the first axis that reaches it within rounding.
  ZvStdVector<double> found;
  for (uint32_t k = 0; k < axes.size(); ++k) {
    const double c = PoleClearance(axes[k], directions, clearance);
    found.push_back(c);
    if (c > clearance) clearance = c;
  }
  if (found.IsOkay() != ZV_OK) return best;
  // (A clearance cut short lies above the axis's own: measured whole before it is taken.)
  for (uint32_t k = 0; k < axes.size(); ++k) {
    if (!(found[k] >= clearance - 1e-9)) continue;
    const double whole = PoleClearance(axes[k], directions);
    if (whole >= clearance - 1e-9) {
      clearance = whole;
      return axes[k];
    }
  }
  return best;
}

// The longitude about the unit axis, from the unit reference across it, of the middle of the
// widest gap between the directions' longitudes (directions within a thousandth of a radian of
// the poles have none); 0 when none has one.
double WidestGapLongitude(const point& axis, const point& reference,
                          const ZvStdVector<point>& directions) {
  const point across = Cross(axis, reference);
  ZvParameterList longitudes;
  for (uint32_t i = 0; i < directions.size(); ++i) {
    const point& d = directions[i];
    if (std::fabs(Dot(d, axis)) > std::cos(0.001)) continue;
    double u = std::atan2(Dot(d, across), Dot(d, reference));
    if (u < 0) u += kZvTwoPi;
    if (AppendValue(longitudes, u) != ZV_OK) return 0;
  }
  if (longitudes.size() == 0) return 0;
  double start = 0, end = 0;
  FindCoveredArc(longitudes, start, end);
  // The gap runs from `end` to `start` + 2 pi.
  return 0.5 * (end + start + kZvTwoPi);
}

}  // namespace

ZvResultCode ClearSpherePoles(ZvGexaSphere* sphere, const ZvStdVector<point>& points,
                              bool& turned) {
  turned = false;
  const ZvCoordinateSystem& frame = sphere->GetSystem();
  const point& centre = frame.GetOrigin();
  ZvStdVector<point> directions;
  for (uint32_t i = 0; i < points.size(); ++i) {
    const point d = ZvMakeVector(points[i].x - centre.x, points[i].y - centre.y,
                                 points[i].z - centre.z);
    const double length = std::sqrt(Dot(d, d));
    if (!std::isfinite(length)) ZV_FAIL_WITH(ZV_INVALID_INPUT);
    if (!(length > 0)) continue;
    ZV_CHECK(AppendPoint(directions, Unit(d)));
  }
  if (directions.size() == 0) return ZV_OK;
  const point pole = Unit(frame.GetZAxis());
  const double present = PoleClearance(pole, directions);
  if (present >= kPoleClearance) return ZV_OK;
  double clearance = 0;
  const point axis = FarthestAxis(directions, clearance);
  if (!(clearance > present)) return ZV_OK;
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

ZvResultCode ClearSpherePoles(const ZvGexaSolidComponents& store, const ZvGexaSolidFace& face,
                              ZvGexaSphere* sphere, bool& turned) {
  turned = false;
  const ZvGexaSolidComponentsInternal& body = *store.GetInternal();
  // A face whose loops follow the file's own parameterisation keeps it: an edge that the face
  // uses twice (its seam, a slit up to a pole) or a vertex use (a pole) lies where the file's
  // frame puts its seam and poles, and in any other frame would lie inside the face.
  ZvStdVector<uint32_t> used;
  for (uint32_t l = 0; l < face.p_loop_indices.size(); ++l) {
    if (face.p_loop_indices[l] >= body.p_loops.size()) ZV_FAIL_WITH(ZV_INVALID_INPUT);
    const ZvGexaSolidLoop* loop = body.p_loops[face.p_loop_indices[l]];
    if (loop == nullptr) ZV_FAIL_WITH(ZV_INVALID_INPUT);
    for (uint32_t u = 0; u < loop->p_edge_uses.size(); ++u) {
      const ZvGexaSolidEdgeUse* use = loop->p_edge_uses[u];
      if (use == nullptr) ZV_FAIL_WITH(ZV_INVALID_INPUT);
      if (!use->p_is_edge) return ZV_OK;
      if (use->p_index >= body.p_edges.size() || body.p_edges[use->p_index].p_curve == nullptr)
        ZV_FAIL_WITH(ZV_INVALID_INPUT);
      used.push_back(use->p_index);
    }
  }
  ZvStdVector<uint32_t> sorted(used);
  if (used.IsOkay() != ZV_OK || sorted.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return ZV_OK;
  ZvStdVector<point> points;
  for (uint32_t i = 0; i < used.size(); ++i)
    ZV_CHECK(SampleBoundaryPoints(body.p_edges[used[i]].p_curve, points));
  ZV_CHECK(ClearSpherePoles(sphere, points, turned));
  return ZV_OK;
}

ZvResultCode ClearSpherePoles(const ZvGexaTrimmedSurface& trimmed, ZvGexaSphere* sphere,
                              bool& turned) {
  turned = false;
  // The loops' pieces, each sampled on its own.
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
  ZvStdVector<point> points;
  ZvStdVector<uint32_t> firsts;
  for (uint32_t i = 0; i < pieces.size(); ++i) {
    firsts.push_back(points.size());
    ZV_CHECK(SampleBoundaryPoints(pieces[i], points));
  }
  firsts.push_back(points.size());
  if (firsts.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // Loops that follow the file's own parameterisation keep it (as for a face of a B-rep): a
  // piece of no length (a pole) or two pieces that run along each other (a seam or a slit).
  double size = 0;
  for (uint32_t i = 0; i < points.size(); ++i)
    size = std::fmax(size, Distance(points[i], points[0]));
  const double near = 1e-9 * size;
  auto samples = [&](uint32_t i) { return firsts[i + 1] - firsts[i]; };
  for (uint32_t i = 0; i < pieces.size(); ++i) {
    const uint32_t n = samples(i);
    if (n == 0) continue;
    double length = 0;
    for (uint32_t k = 1; k < n; ++k)
      length += Distance(points[firsts[i] + k], points[firsts[i] + k - 1]);
    if (!(length > near)) return ZV_OK;
    for (uint32_t j = i + 1; j < pieces.size(); ++j) {
      if (samples(j) != n) continue;
      bool along = true, against = true;
      for (uint32_t k = 0; k < n && (along || against); ++k) {
        const point& p = points[firsts[i] + k];
        along = along && Distance(p, points[firsts[j] + k]) <= 1e-6 * size;
        against = against && Distance(p, points[firsts[j] + n - 1 - k]) <= 1e-6 * size;
      }
      if (along || against) return ZV_OK;
    }
  }
  ZV_CHECK(ClearSpherePoles(sphere, points, turned));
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
