// Repairs of the parameter-space curves of loops: closing the gaps between consecutive uses,
// bridging holes along singular sides of the surface, giving each curve its edge's range, and
// removing the curves before a surface changes its parameterisation.
#include <cmath>

#include "ZvGexaNurbsCurve.h"
#include "ZvGexaReparameterizedCurve.h"
#include "ZvGexaSolidComponents.h"
#include "ZvGexaStraight.h"
#include "ZvGexaTopologySupport.h"
#include "ZvStdAutoPtr.h"

namespace {

// A gap at least this wide in the parameter plane is a hole; a narrower one wider than
// kSnapGap is closed by moving a curve end.
constexpr double kHoleGap = 1e-6;
constexpr double kSnapGap = 1e-12;
// Sides of the surface closer to a point than this are singular.
constexpr double kSingularTolerance = 1e-6;
// Ranges differing by more than this at either end are reparameterised.
constexpr double kRangeTolerance = 1e-6;

// A loop none of whose uses has a curve in (u, v): it lies on a surface whose parameters are
// not those of its NURBS form, so there is nothing to repair.
bool HasNoParameterCurves(const ZvStdVector<ZvGexaSolidEdgeUse*>& uses) {
  for (uint32_t i = 0; i < uses.size(); ++i)
    if (uses[i]->p_uv_curves.size() != 0) return false;
  return true;
}

bool IsMovableCurve(const ZvGexaCurve* curve) {
  return curve->GetMinorType() == kZvGexaCurveNurbs ||
         curve->GetMinorType() == kZvGexaCurveStraight;
}

// Moves the start (true) or the end (false) of a NURBS curve or a straight; 1001 for others.
ZvResultCode ChangeCurveEndPoint(ZvGexaCurve* curve, bool atStart, const point& p) {
  switch (curve->GetMinorType()) {
    case kZvGexaCurveNurbs:
      ZV_CHECK(static_cast<ZvGexaCURVE*>(curve)->ChangeEndPoint(atStart, p));
      return ZV_OK;
    case kZvGexaCurveStraight:
      ZV_CHECK(static_cast<ZvGexaStraight*>(curve)->ChangeEndPoint(atStart, p));
      return ZV_OK;
    default:
      ZV_FAIL_WITH(ZV_FAIL);
  }
}

// Puts both ends of a gap on the singular side of the surface that both lie next to: A (from
// the gap's start E) and B (from its end S). 1001 when no singular side has both.
ZvResultCode SnapGapToSingularSide(const ZvGexaSurface* surface, const point& e, const point& s,
                                   point& a, point& b) {
  a = e;
  b = s;
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  ZV_CHECK(surface->GetParameterRange(u0, u1, v0, v1));
  bool atU0 = false, atU1 = false, atV0 = false, atV1 = false;
  ZV_CHECK(surface->FindSingularities(kSingularTolerance, atU0, atU1, atV0, atV1));
  const double um = (u0 + u1) / 2;
  const double vm = (v0 + v1) / 2;
  if (atU0 && e.x < um && s.x < um) {
    a.x = b.x = u0;
  } else if (atU1 && e.x > um && s.x > um) {
    a.x = b.x = u1;
  } else if (atV0 && e.y < vm && s.y < vm) {
    a.y = b.y = v0;
  } else if (atV1 && e.y > vm && s.y > vm) {
    a.y = b.y = v1;
  } else {
    ZV_FAIL_WITH(ZV_FAIL);
  }
  return ZV_OK;
}

// A vertex use at `vertex` whose only curve is the straight from a to b.
ZvResultCode MakeBridgeUse(uint32_t vertex, const point& a, const point& b,
                           ZvStdAutoPtr<ZvGexaSolidEdgeUse>& bridge) {
  ZvStdAutoPtr<ZvGexaSolidEdgeUse> made(new ZvGexaSolidEdgeUse);
  ZV_CHECK(made.IsOkay());
  made->p_is_edge = false;
  made->p_index = vertex;
  made->p_forward = true;
  ZvStdAutoPtr<ZvGexaCurve> straight(new ZvGexaStraight(a, b));
  ZV_CHECK(straight.IsOkay());
  ZV_CHECK(ZvAppendKeeping(made->p_uv_curves, straight.get()));
  straight.release();
  bridge.reset(made.release());
  return ZV_OK;
}

// Puts `use` into the list before position `at`; on 1002 the list is as it was.
ZvResultCode InsertUse(ZvStdVector<ZvGexaSolidEdgeUse*>& uses, uint32_t at,
                       ZvGexaSolidEdgeUse* use) {
  ZV_CHECK(ZvAppendKeeping(uses, use));
  for (uint32_t k = uses.size() - 1; k > at; --k) uses[k] = uses[k - 1];
  uses[at] = use;
  return ZV_OK;
}

double PlaneDistance(const point& p, const point& q) {
  return std::hypot(q.x - p.x, q.y - p.y);
}

// Whether the gap from e to s in the parameter plane closes within the tolerance of the vertex
// there: their points on the surface lie within twice that of each other.
bool IsTolerantJoint(const ZvGexaSurface* surface, const point& e, const point& s,
                     double tolerance) {
  if (!(tolerance > 0.0)) return false;
  point a, b;
  if (surface->Evaluate(e.x, e.y, a) != ZV_OK || surface->Evaluate(s.x, s.y, b) != ZV_OK)
    return false;
  return std::hypot(b.x - a.x, b.y - a.y, b.z - a.z) <= 2.0 * tolerance;
}

}  // namespace

ZvResultCode ZvGexaSolidLoop::FixUVHoles(ZvGexaSolidComponents& store,
                                         const ZvGexaSurface* surface, bool& unfixed,
                                         ZvStdSet<uint32_t>* tolerantJoints) {
  unfixed = false;
  // A loop of one vertex (an apex) has no curves in (u, v) and no gap to close.
  if (p_edge_uses.size() == 1 && !p_edge_uses[0]->p_is_edge) return ZV_OK;
  if (HasNoParameterCurves(p_edge_uses)) return ZV_OK;
  // The count is read anew on every pass: a bridged hole adds a use.
  for (uint32_t i = 0; i < p_edge_uses.size(); ++i) {
    const uint32_t n = i + 1 == p_edge_uses.size() ? 0 : i + 1;
    ZvGexaSolidEdgeUse* use = p_edge_uses[i];
    ZvGexaSolidEdgeUse* next = p_edge_uses[n];
    if (use->p_uv_curves.size() == 0 || next->p_uv_curves.size() == 0) ZV_FAIL_WITH(ZV_FAIL);
    ZvGexaCurve* ending = use->p_uv_curves[use->p_uv_curves.size() - 1];
    ZvGexaCurve* starting = next->p_uv_curves[0];
    point ignored, e, s;
    ZV_CHECK(ending->GetEndPoints(ignored, e));
    ZV_CHECK(starting->GetEndPoints(s, ignored));
    const double d = PlaneDistance(e, s);
    if (d < kHoleGap) {
      if (d > kSnapGap) ZV_CHECK(ChangeCurveEndPoint(ending, false, s));
      continue;
    }
    if (!use->p_is_edge) ZV_FAIL_WITH(ZV_FAIL);
    const ZvGexaSolidEdge& edge = store.GetEdge(use->p_index);
    const uint32_t joint = use->p_forward ? edge.p_end_vertex : edge.p_start_vertex;
    point a, b;
    if (SnapGapToSingularSide(surface, e, s, a, b) != ZV_OK) {
      if (IsTolerantJoint(surface, e, s, store.GetVertexTolerance(joint))) {
        if (tolerantJoints) {
          tolerantJoints->insert(joint);
          if (tolerantJoints->IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
        }
        continue;
      }
      unfixed = true;
      return ZV_OK;
    }
    // Everything that can fail is done before the loop changes.
    if (!IsMovableCurve(ending) || !IsMovableCurve(starting)) ZV_FAIL_WITH(ZV_FAIL);
    ZvStdAutoPtr<ZvGexaSolidEdgeUse> bridge;
    ZV_CHECK(MakeBridgeUse(joint, a, b, bridge));
    ZV_CHECK(ChangeCurveEndPoint(ending, false, a));
    ZV_CHECK(ChangeCurveEndPoint(starting, true, b));
    ZV_CHECK(InsertUse(p_edge_uses, i + 1, bridge.get()));
    bridge.release();
    // The next pass checks the bridge against use n, which it meets exactly.
  }
  return ZV_OK;
}

ZvResultCode ZvGexaSolidLoop::FixUVParameterization(ZvGexaSolidComponents& store) {
  if (HasNoParameterCurves(p_edge_uses)) return ZV_OK;
  for (uint32_t i = 0; i < p_edge_uses.size(); ++i) {
    ZvGexaSolidEdgeUse* use = p_edge_uses[i];
    if (!use->p_is_edge) continue;
    if (use->p_uv_curves.size() != 1) ZV_FAIL_WITH(ZV_FAIL);
    double t0 = 0, t1 = 0, s0 = 0, s1 = 0;
    ZV_CHECK(store.GetEdge(use->p_index).p_curve->GetParameterRange(t0, t1));
    ZV_CHECK(use->p_uv_curves[0]->GetParameterRange(s0, s1));
    if (std::fabs(t0 - s0) <= kRangeTolerance && std::fabs(t1 - s1) <= kRangeTolerance) continue;
    ZvStdAutoPtr<ZvGexaReparameterizedCurve> made(new ZvGexaReparameterizedCurve);
    ZV_CHECK(made.IsOkay());
    ZV_CHECK(made->Create(use->p_uv_curves[0], t0, t1));
    delete use->p_uv_curves[0];
    use->p_uv_curves[0] = made.release();
  }
  return ZV_OK;
}

void ZvGexaSolidLoop::RemoveParameterCurves() {
  for (uint32_t i = 0; i < p_edge_uses.size(); ++i) {
    ZvStdVector<ZvGexaCurve*>& curves = p_edge_uses[i]->p_uv_curves;
    for (uint32_t k = 0; k < curves.size(); ++k) delete curves[k];
    curves.clear();
  }
}

ZvResultCode ZvGexaSolidComponents::FixUVHoles(bool& unfixed,
                                               ZvStdSet<uint32_t>* tolerantJoints) {
  unfixed = false;
  for (uint32_t f = 0; f < GetNumberFaces(); ++f) {
    const ZvGexaSolidFace* face = GetFace(f);
    for (uint32_t l = 0; l < face->p_loop_indices.size(); ++l) {
      bool loopUnfixed = false;
      ZvGexaSolidLoop* loop = p_internal->p_loops[face->p_loop_indices[l]];
      if (loop->FixUVHoles(*this, face->p_surface, loopUnfixed, tolerantJoints) != ZV_OK)
        ZV_FAIL_WITH(ZV_FAIL);
      if (loopUnfixed) unfixed = true;
    }
  }
  return ZV_OK;
}

ZvResultCode ZvGexaSolidComponents::FixUVParameterization() {
  for (uint32_t f = 0; f < GetNumberFaces(); ++f) {
    const ZvGexaSolidFace* face = GetFace(f);
    for (uint32_t l = 0; l < face->p_loop_indices.size(); ++l)
      ZV_CHECK(p_internal->p_loops[face->p_loop_indices[l]]->FixUVParameterization(*this));
  }
  return ZV_OK;
}
