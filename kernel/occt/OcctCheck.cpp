// Cross-checks of the bridge: a record to OCCT and back, bit for bit, and both forms evaluated.
#include "OcctCheck.h"

#include <cmath>
#include <cstring>

#if KERNEL_WITH_OCCT
#include "OcctBridge.h"

namespace qkocct {

namespace {

// A work stack for one check.
class Scratch {
 public:
  // Each check opens its own stack and closes it when the check returns, by any path. Copying is
  // barred so that the stack is closed once.
  Scratch() { N_inurbs(&m_stack); }
  ~Scratch() { N_enurbs(&m_stack); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  stacks* get() { return &m_stack; }

 private:
  stacks m_stack;
};

// The comparison is by bytes, so -0 against 0, or two NaNs with different bits, count as
// different.
bool SameBits(const void* a, const void* b, size_t bytes) { return std::memcmp(a, b, bytes) == 0; }

// The box's diagonal sets the scale of the tolerance, so a large part is not held to an absolute
// 1e-12.
double Diagonal(const minmaxbox& b) {
  const double dx = b.xmax - b.xmin, dy = b.ymax - b.ymin, dz = b.zmax - b.zmin;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double Distance(const point& a, double x, double y, double z) {
  return std::sqrt((a.x - x) * (a.x - x) + (a.y - y) * (a.y - y) + (a.z - z) * (a.z - z));
}

// The fractional part of i times the golden ratio's inverse (and of its square): a sequence that
// covers [0, 1) x [0, 1) evenly.
double Spread(int i, double step) { return std::fmod(0.5 + i * step, 1.0); }

}  // namespace

CrossCheck CrossCheckCurve(const curve* c, int samples) {
  CrossCheck r;
  Scratch stack;
  curve back{};
  back.n = -1;
  // A two-dimensional record goes through Geom2d and is compared in the plane z = 0.
  const bool is3d = U_iscur3(c) != 0;
  Handle(Geom_BSplineCurve) g3;
  Handle(Geom2d_BSplineCurve) g2;
  // Both conversions run in one Guard. A refusal or an OCCT exception ends the check with its
  // type, and nothing is evaluated.
  r.type = Guard([&]() -> short {
    const short t = is3d ? ToOcct(c, g3) : ToOcct2d(c, g2);
    if (t != kOk) return t;
    return is3d ? FromOcct(g3, true, &back, stack.get()) : FromOcct(g2, &back, stack.get());
  });
  if (r.type != kOk) return r;
  // The comparison covers n + p + 2 knots and n + 1 whole cpoints, so a lost z or weight marker
  // counts as a mismatch.
  r.roundTrip = back.n == c->n && back.p == c->p &&
                SameBits(back.U, c->U, sizeof(double) * (size_t(c->n) + c->p + 2)) &&
                SameBits(back.P, c->P, sizeof(cpoint) * (size_t(c->n) + 1));
  minmaxbox box{};
  if (N_curbox(c, &box) != 0) {
    r.type = E_errtyp();
    return r;
  }
  // The floor keeps the tolerance above 0 even for a box of zero size.
  r.tolerance = std::fmax(1e-12 * Diagonal(box), 1e-300);
  double t0 = 0, t1 = 0;
  U_curpar(c, &t0, &t1);
  r.type = Guard([&]() -> short {
    for (int i = 0; i < samples; ++i) {
      // With 3 samples over [0, 2], t runs 0, 1, 2. One sample takes t0 alone, and 0 or fewer
      // samples compare nothing.
      const double t = samples > 1 ? t0 + (t1 - t0) * i / (samples - 1) : t0;
      point mine{};
      if (N_curevn(c, t, t < t1 ? 2 : 1, &mine) != 0) return E_errtyp();
      double d;
      if (is3d) {
        const gp_Pnt q = g3->Value(t);
        d = Distance(mine, q.X(), q.Y(), q.Z());
      } else {
        const gp_Pnt2d q = g2->Value(t);
        d = Distance(mine, q.X(), q.Y(), 0.0);
      }
      // Only the largest distance is kept. An evaluation error leaves the loop with the samples
      // done so far counted.
      r.deviation = std::fmax(r.deviation, d);
      ++r.samples;
    }
    return kOk;
  });
  return r;
}

CrossCheck CrossCheckSurface(const surface* s, int samples) {
  CrossCheck r;
  Scratch stack;
  surface back{};
  back.n = back.m = -1;
  Handle(Geom_BSplineSurface) g;
  r.type = Guard([&]() -> short {
    const short t = ToOcct(s, g);
    return t != kOk ? t : FromOcct(g, &back, stack.get());
  });
  if (r.type != kOk) return r;
  r.roundTrip = back.n == s->n && back.m == s->m && back.p == s->p && back.q == s->q &&
                SameBits(back.U, s->U, sizeof(double) * (size_t(s->n) + s->p + 2)) &&
                SameBits(back.V, s->V, sizeof(double) * (size_t(s->m) + s->q + 2));
  // Stops at the first pole that differs.
  for (int32_t i = 0; r.roundTrip && i <= s->n; ++i)
    for (int32_t j = 0; r.roundTrip && j <= s->m; ++j) {
      // A two-dimensional pole comes back with z 0: the surface's records are 3-D.
      cpoint want = s->P[i][j];
      if (want.z == GX_NO_Z) want.z = 0.0;
      r.roundTrip = SameBits(&back.P[i][j], &want, sizeof(cpoint));
    }
  minmaxbox box{};
  if (N_surbox(s, &box) != 0) {
    r.type = E_errtyp();
    return r;
  }
  r.tolerance = std::fmax(1e-12 * Diagonal(box), 1e-300);
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  U_surpar(s, &u0, &u1, &v0, &v1);
  r.type = Guard([&]() -> short {
    for (int i = 0; i < samples; ++i) {
      double a = Spread(i, 0.6180339887498949), b = Spread(i, 0.3819660112501051);
      // i from 0 to 3 gives (0,0), (1,0), (0,1), (1,1), taken from bits 0 and 1 of i.
      if (i < 4) {  // the corners first
        a = i & 1;
        b = i >> 1;
      }
      const double u = u0 + (u1 - u0) * a, v = v0 + (v1 - v0) * b;
      point mine{};
      if (N_surevn(s, u, v, u < u1 ? 2 : 1, v < v1 ? 2 : 1, &mine) != 0) return E_errtyp();
      const gp_Pnt q = g->Value(u, v);
      r.deviation = std::fmax(r.deviation, Distance(mine, q.X(), q.Y(), q.Z()));
      ++r.samples;
    }
    return kOk;
  });
  return r;
}

}  // namespace qkocct

#else  // no OCCT: the checks say so

namespace qkocct {

// Without OCCT, every check reports type 13 and converts nothing, so Passed is always false.
bool Available() { return false; }

CrossCheck CrossCheckCurve(const curve*, int) {
  CrossCheck r;
  r.type = 13;
  return r;
}

CrossCheck CrossCheckSurface(const surface*, int) {
  CrossCheck r;
  r.type = 13;
  return r;
}

// Without OCCT there is no guarded call to fail, so the hook does nothing.
void FailNextCall() {}

}  // namespace qkocct

#endif  // KERNEL_WITH_OCCT
