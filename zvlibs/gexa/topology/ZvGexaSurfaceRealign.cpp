// Realigning spheres and tori by their loops, and face tolerances against loop distances.
#include "ZvGexaSurfaceRealign.h"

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

// Points along the curve: composites member by member, wrapped curves through their base, an
// intersection curve's chart, and ten evenly spaced parameters of any other curve (the last at
// the end of the range); 1001 for a curve that cannot be evaluated.
ZvResultCode SampleCurvePoints(const ZvGexaCurve* curve, ZvStdVector<point>& points) {
  switch (curve->GetMinorType()) {
    case kZvGexaCurveComposite: {
      const ZvGexaCompositeCurve* composite = static_cast<const ZvGexaCompositeCurve*>(curve);
      for (ZvGexaCurve* const* m = composite->Begin(); m != composite->End(); ++m)
        ZV_CHECK(SampleCurvePoints(*m, points));
      return ZV_OK;
    }
    case kZvGexaCurveReparameterized:
      ZV_CHECK(SampleCurvePoints(
          static_cast<const ZvGexaReparameterizedCurve*>(curve)->GetBaseCurve(), points));
      return ZV_OK;
    case kZvGexaCurve3DTrimmed:
      ZV_CHECK(SampleCurvePoints(static_cast<const ZvGexa3DTrimmedCurve*>(curve)->GetBaseCurve(),
                                 points));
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
  for (int i = 0; i <= 9; ++i) {
    point p;
    ZV_CHECK(curve->Evaluate(i == 9 ? t1 : t0 + (t1 - t0) * i / 9.0, p));
    ZV_CHECK(AppendPoint(points, p));
  }
  return ZV_OK;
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
