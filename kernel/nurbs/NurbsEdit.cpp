// Record checks, degree elevation and knot insertion as public functions of the library, for
// the kernel's B-spline classes.
#include <cmath>

#include "NurbsInternal.h"

using namespace gx;

// Returns 0 when ReadChecked accepts the record and 1 when it does not; the Routine guard clears
// the pending error on entry and puts the caller's label back on return.
short U_curval(const curve* c) {
  Routine r("U_CURVAL");
  Curve data;
  return ReadChecked(c, data) ? 0 : 1;
}

short U_surval(const surface* sf) {
  Routine r("U_SURVAL");
  Surface data;
  return ReadChecked(sf, data) ? 0 : 1;
}

short N_curdel(const curve* in, short q, curve* out, stacks* s) {
  Routine r("N_CURDEL");
  Curve data;
  if (!ReadChecked(in, data)) return 1;
  if (!out) return Fail(kCorrupt);
  // The degree may only rise: a target below the current degree or above kMaxDegree is refused.
  if (q < data.p || q > kMaxDegree) return Fail(kDegree);
  if (q == data.p) {
    if (in == out) return 0;
    return StoreCurve(data, out, s) ? 0 : 1;
  }
  TempStack tmp;
  Curve raised;
  // The raised curve lives in tmp, so it has to be stored before tmp is released on return.
  if (!ElevateDegree(data, q, raised, tmp.get())) return 1;
  return StoreCurve(raised, out, ResultStack(in, out, in->stk, s)) ? 0 : 1;
}

short N_curkni(const curve* in, double t, short mult, curve* out, stacks* s) {
  Routine r("N_CURKNI");
  Curve data;
  if (!ReadChecked(in, data)) return 1;
  if (!out) return Fail(kCorrupt);
  if (!Finite(t)) return Fail(kCorrupt);
  const double a = data.U[data.p], b = data.U[data.n + 1];
  // t must lie strictly inside the domain; a value at either end is refused.
  if (!(t > a && t < b)) return Fail(kParameter);
  if (mult < 1) return Fail(kMultiplicity);
  // A value within the snap distance of a knot is that knot.
  for (int32_t i = data.p; i <= data.n + 1; ++i)
    if (std::fabs(data.U[i] - t) <= Snap(t)) t = data.U[i];
  TempStack tmp;
  Curve more;
  if (!InsertKnot(data, t, mult, more, tmp.get())) return 1;
  // Nothing to store when out is in and more still shares the input's knot array.
  if (in == out && more.U == data.U) return 0;
  return StoreCurve(more, out, ResultStack(in, out, in->stk, s)) ? 0 : 1;
}
