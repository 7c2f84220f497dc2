// Tools through OCCT: a surface split into Bezier patches, and a curve cleaned of the knots that
// can be removed within a tolerance.
#include <algorithm>

#include "NurbsOcct.h"

#if KERNEL_WITH_OCCT
#include <GeomConvert_BSplineSurfaceToBezierSurface.hxx>
#include <Geom_BezierSurface.hxx>
#include <TColGeom_Array2OfBezierSurface.hxx>
#endif

using namespace gx;

extern "C" {

// The Bezier patches of the surface, each a record over its own span (rational when the surface
// is), all from s: (g + 1) x (h + 1) of them, row i (along u) at index i * (h + 1).
short N_toosdc(const surface* sf, surface*** patches, int32_t* g, int32_t* h, stacks* s) {
  Routine r("N_TOOSDC");
#if KERNEL_WITH_OCCT
  Surface data;
  if (!ReadChecked(sf, data)) return 1;
  if (!patches || !g || !h) return Fail(kCorrupt);
  surface** list = nullptr;
  int32_t nu = 0, nv = 0;
  if (!Occt([&]() -> short {
        Handle(Geom_BSplineSurface) gs;
        short type = qkocct::ToOcct(sf, gs);
        if (type != 0) return type;
        GeomConvert_BSplineSurfaceToBezierSurface split(gs);
        nu = split.NbUPatches();
        nv = split.NbVPatches();
        TColGeom_Array2OfBezierSurface bez(1, nu, 1, nv);
        split.Patches(bez);
        TColStd_Array1OfReal uk(1, nu + 1), vk(1, nv + 1);
        split.UKnots(uk);
        split.VKnots(vk);
        list = S_getsua(nu * nv - 1, s);
        if (!list) return E_errtyp();
        for (int i = 1; i <= nu; ++i)
          for (int j = 1; j <= nv; ++j) {
            const Handle(Geom_BezierSurface)& b = bez(i, j);
            const int p = b->UDegree(), q = b->VDegree();
            surface* rec = S_getsus(s);
            if (!rec || U_surchk(rec, p, q, p, q, 2 * p + 1, 2 * q + 1, nullptr, s) != 0)
              return E_errtyp();
            for (int k = 0; k <= p; ++k) {
              rec->U[k] = uk(i);
              rec->U[p + 1 + k] = uk(i + 1);
            }
            for (int k = 0; k <= q; ++k) {
              rec->V[k] = vk(j);
              rec->V[q + 1 + k] = vk(j + 1);
            }
            for (int a = 1; a <= p + 1; ++a)
              for (int c = 1; c <= q + 1; ++c) {
                const gp_Pnt pt = b->Pole(a, c);
                rec->P[a - 1][c - 1] =
                    cpoint{pt.X(), pt.Y(), pt.Z(), data.rational ? b->Weight(a, c) : GX_NO_WEIGHT};
              }
            list[(i - 1) * nv + (j - 1)] = rec;
          }
        return 0;
      }))
    return 1;
  *patches = list;
  *g = nu - 1;
  *h = nv - 1;
  return 0;
#else
  (void)sf, (void)patches, (void)g, (void)h, (void)s;
  return Fail(kCalledRoutine);
#endif
}

// Removes the knots that OCCT can remove within tol / 4 each (inner knots, from the last), and
// keeps the result only when its trace stays within tol of the curve's at samples of every
// span; otherwise the curve is left as it was, which is allowed. New arrays come from the
// record's own stack (else s).
short N_toocra(curve* c, double tol, stacks* s) {
  Routine r("N_TOOCRA");
#if KERNEL_WITH_OCCT
  Curve data;
  if (!ReadChecked(c, data)) return 1;
  if (!Finite(tol)) return Fail(kCorrupt);
  if (!(tol > 0)) return 0;
  TempStack tmp;
  curve cleaned{};
  cleaned.n = -1;
  bool removed = false;
  if (!Occt([&]() -> short {
        Handle(Geom_BSplineCurve) g;
        const short type = qkocct::ToOcct(c, g);
        if (type != 0) return type;
        for (int i = g->NbKnots() - 1; i >= 2; --i) {
          int m = g->Multiplicity(i);
          while (m > 0 && i <= g->NbKnots() - 1 && g->RemoveKnot(i, m - 1, 0.25 * tol)) {
            --m;
            removed = true;
          }
        }
        return removed ? qkocct::FromOcct(g, data.is3d, &cleaned, tmp.get()) : 0;
      }))
    return 1;
  if (!removed) return 0;
  Curve result;
  if (!ReadCurve(&cleaned, result)) return 1;
  for (int32_t k = data.p; k <= data.n; ++k) {
    const double a = data.U[k], b = data.U[k + 1];
    if (!(a < b)) continue;
    for (int i = 0; i <= 16; ++i) {
      const double t = a + (b - a) * i / 16;
      point was, now;
      EvalCurve(data, t, 2, was);
      EvalCurve(result, t, 2, now);
      if (Norm(Sub(was, now)) > tol) return 0;
    }
  }
  return StoreCurve(result, c, ResultStack(c, c, c->stk, s)) ? 0 : 1;
#else
  (void)c, (void)tol, (void)s;
  return Fail(kCalledRoutine);
#endif
}

}  // extern "C"
