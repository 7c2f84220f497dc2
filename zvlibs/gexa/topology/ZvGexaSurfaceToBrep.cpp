// One untrimmed surface as a one-face B-rep.
#include "ZvGexaSurfaceToBrep.h"

#include "ZvCoordinateSystem.h"
#include "ZvGexaNurbsCurve.h"
#include "ZvGexaStack.h"
#include "ZvGexaStraight.h"

namespace {

constexpr double kSurfaceToBrepTolerance = 1e-6;
constexpr short kAlongU = 1;  // an iso-curve at constant v
constexpr short kAlongV = 2;  // an iso-curve at constant u

// What one side of the loop became: an edge or a vertex, by index.
struct ZvSideUse {
  bool isEdge;
  uint32_t index;
};

point ParameterCorner(double a, double b) {
  point q;
  q.x = a;
  q.y = b;
  q.z = 0.0;
  return q;
}

// Appends a use to the loop carrying the parameter-space line from q0 to q1 (the store owns
// the line from the call on).
ZvResultCode AddUseWithLine(ZvGexaSolidComponents& store, uint32_t loop, bool isEdge,
                            uint32_t index, bool forward, const point& q0, const point& q1) {
  ZvGexaStraight* line = new ZvGexaStraight(q0, q1);
  if (!line) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZvStdVector<ZvGexaCurve*> curves;
  curves.push_back(line);
  if (curves.IsOkay() != ZV_OK) {
    delete line;
    ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  ZV_CHECK(store.AddLoopEdge(loop, isEdge, index, forward, curves, true));
  return ZV_OK;
}

// One side of the loop: a vertex use when the side is singular, else an edge along the
// iso-curve of `nurbs` at `value` from `start` to `end`.
ZvResultCode AddIsoSide(stacks* stack, ZvGexaSolidComponents& store, const surface* nurbs,
                        uint32_t loop, bool singular, double value, short direction,
                        uint32_t start, uint32_t end, const point& q0, const point& q1,
                        bool reverse, ZvSideUse& use) {
  if (singular) {
    if (start != end) ZV_FAIL_WITH(ZV_FAIL);
    use.isEdge = false;
    use.index = start;
    ZV_CHECK(AddUseWithLine(store, loop, false, start, true, q0, q1));
    return ZV_OK;
  }
  curve* record = nullptr;
  ZV_CHECK(MakeRawCurve(stack, record));
  ZV_CHECK(ZvNurbsResult(N_tooscx(nurbs, value, direction, record, stack)));
  if (reverse) ZV_CHECK(ZvNurbsResult(N_currev(record, record, stack)));
  ZvGexaCURVE* edgeCurve = new ZvGexaCURVE(record, stack);
  if (!edgeCurve) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  uint32_t edge = 0;
  ZV_CHECK(store.AddEdge(start, edgeCurve, true, end, 0.0, edge));
  use.isEdge = true;
  use.index = edge;
  ZV_CHECK(AddUseWithLine(store, loop, true, edge, true, q0, q1));
  return ZV_OK;
}

// The second use of an earlier side's edge or vertex, running the other way.
ZvResultCode AddSeamUse(ZvGexaSolidComponents& store, uint32_t loop, const point& q0,
                        const point& q1, const ZvSideUse& earlier) {
  ZV_CHECK(AddUseWithLine(store, loop, earlier.isEdge, earlier.index, false, q0, q1));
  return ZV_OK;
}

ZvResultCode BuildSurfaceBrep(stacks* stack, stacks* local, ZvGexaSolidComponents& store,
                              const ZvGexaSurface* source, ZvStdAutoPtr<ZvGexaBrep>& result) {
  surface* nurbs = nullptr;
  ZV_CHECK(source->MakeNurbs(local, kSurfaceToBrepTolerance, nurbs));
  bool singularU0 = false, singularU1 = false, singularV0 = false, singularV1 = false;
  ZV_CHECK(source->FindSingularities(kSurfaceToBrepTolerance, singularU0, singularU1,
                                      singularV0, singularV1));
  if (GetBaseType(source) == kZvGexaSurfaceSphere)
    ZV_CHECK(ZvNurbsResult(N_surrev(nurbs, singularU0 ? 1 : 2, nurbs, local)));

  double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
  ZV_CHECK(ZvNurbsResult(U_surpar(nurbs, &u0, &u1, &v0, &v1)));
  const double cornerU[4] = {u0, u1, u1, u0};
  const double cornerV[4] = {v0, v0, v1, v1};
  uint32_t vertex[4];  // V00, V10, V11, V01
  for (int i = 0; i < 4; ++i) {
    point p;
    ZV_CHECK(ZvNurbsResult(N_surevn(nurbs, cornerU[i], cornerV[i], 2, 2, &p)));
    ZV_CHECK(store.FindOrAddVertex(p, kSurfaceToBrepTolerance, vertex[i]));
  }
  const uint32_t V00 = vertex[0], V10 = vertex[1], V11 = vertex[2], V01 = vertex[3];

  uint32_t loop = 0;
  ZV_CHECK(store.AddLoop(loop));
  double a0 = 0.0, a1 = 0.0, b0 = 0.0, b1 = 0.0;
  ZV_CHECK(source->GetParameterRange(a0, a1, b0, b1));
  const point Q00 = ParameterCorner(a0, b0), Q10 = ParameterCorner(a1, b0);
  const point Q11 = ParameterCorner(a1, b1), Q01 = ParameterCorner(a0, b1);
  bool closedU = false, closedV = false;
  ZV_CHECK(source->IsClosed(closedU, closedV));

  // Down u = u0, along v = v0, up u = u1, back along v = v1: counter-clockwise in (u, v).
  ZvSideUse side1 = {false, 0}, side2 = {false, 0}, side3 = {false, 0}, side4 = {false, 0};
  ZV_CHECK(AddIsoSide(stack, store, nurbs, loop, singularU0, u0, kAlongV, V01, V00, Q01, Q00,
                      true, side1));
  ZV_CHECK(AddIsoSide(stack, store, nurbs, loop, singularV0, v0, kAlongU, V00, V10, Q00, Q10,
                      false, side2));
  if (closedU)
    ZV_CHECK(AddSeamUse(store, loop, Q10, Q11, side1));
  else
    ZV_CHECK(AddIsoSide(stack, store, nurbs, loop, singularU1, u1, kAlongV, V10, V11, Q10, Q11,
                        false, side3));
  if (closedV)
    ZV_CHECK(AddSeamUse(store, loop, Q11, Q01, side2));
  else
    ZV_CHECK(AddIsoSide(stack, store, nurbs, loop, singularV1, v1, kAlongU, V11, V01, Q11, Q01,
                        true, side4));

  ZvStdVector<uint32_t> loops;
  loops.push_back(loop);
  if (loops.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  uint32_t face = 0;
  // The store keeps a copy: take is false.
  ZV_CHECK(store.AddNewFace(const_cast<ZvGexaSurface*>(source), false, true, loops, 0.0, face));

  ZvStdAutoPtr<ZvGexaShell> shell(new ZvGexaShell(store));
  if (!shell.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(shell->AddFace(face, true));
  ZvGexaBrep* brep = new ZvGexaBrep(store);
  if (!brep) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  result.reset(brep);
  if (shell->IsClosed())
    ZV_CHECK(brep->Create(shell.release(), true, false));
  else
    ZV_CHECK(brep->CreateOpenShell(shell.get()));
  return ZV_OK;
}

}  // namespace

ZvResultCode SurfaceToBrep(stacks* stack, const ZvGexaSurface* surface,
                           ZvStdAutoPtr<ZvGexaBrep>& result) {
  if (!stack || !surface) ZV_FAIL_WITH(ZV_FAIL);
  // The call's own handle on the new store: shell and B-rep take theirs, and the store goes
  // with this handle when nothing else holds it.
  ZvGexaSolidComponents store;
  if (!store.HasBody()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // The NURBS form lives on this stack, released on every way out.
  ZvGexaStack local;
  ZV_CHECK(BuildSurfaceBrep(stack, local(), store, surface, result));
  return ZV_OK;
}
