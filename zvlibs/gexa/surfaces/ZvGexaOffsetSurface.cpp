// The offset surface and the memory estimate of its approximation.
#include "ZvGexaOffsetSurface.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "ZvCoordinateSystem.h"
#include "ZvGexaBoxKnotWeight.h"
#include "ZvGexaParameterWrappers.h"
#include "ZvGexaRecordText.h"
#include "ZvGexaStack.h"

namespace {

// Patches and cells of the estimate: the approximation is capped at this many cells.
constexpr double kMostCells = 10000;
// A cell count beyond this is held as this (it is far beyond any limit already).
constexpr double kLargestCount = 2147483647.0;
// The points each way at which the approximation is measured, and how far towards the middle of
// the box a point without a normal takes its normal from.
constexpr unsigned kMeasureGrid = 33;
// Fraction of the way towards the middle of the box that MeasureOffset moves to find a normal
// where the surface has none.
constexpr double kNudge = 1e-7;

}  // namespace

// ---- Estimate arithmetic -------------------------------------------------------------------

uint64_t ZvSaturatingAdd(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

uint64_t ZvSaturatingMul(uint64_t a, uint64_t b) {
  // This catches a product that would wrap. Example: a = 2³³ and b = 2³² give UINT64_MAX instead
  // of 0.
  if (a != 0 && b > UINT64_MAX / a) return UINT64_MAX;
  return a * b;
}

// Example g = 1, h = 2: T is 2 × 3 × 4 = 24 bytes, Q is 8 and R is 12, so 44 in all. Here rows =
// 8, columns = 12 and 8 × 3 + 8 + 12 = 44.
uint64_t ZvOffsetTableBytes(uint64_t g, uint64_t h) {
  // The table T of (g + 1) x (h + 1) cells, then Q of g + 1 and R of h + 1, 4 bytes each.
  const uint64_t rows = ZvSaturatingAdd(ZvSaturatingMul(4, g), 4);
  const uint64_t columns = ZvSaturatingAdd(ZvSaturatingMul(4, h), 4);
  uint64_t e = ZvSaturatingMul(rows, ZvSaturatingAdd(h, 1));
  e = ZvSaturatingAdd(e, rows);
  return ZvSaturatingAdd(e, columns);
}

// Example W = 1, U = 2: 96 × 3 = 288, plus 8 × 3 = 24, plus 16, gives 328. Every step saturates
// instead of wrapping.
uint64_t ZvOffsetNetBytes(uint64_t W, uint64_t U) {
  // (48 W + 48) (U + 1) + 8 (W + U) + 16.
  const uint64_t net = ZvSaturatingMul(ZvSaturatingAdd(ZvSaturatingMul(48, W), 48),
                                       ZvSaturatingAdd(U, 1));
  return ZvSaturatingAdd(ZvSaturatingAdd(net, ZvSaturatingMul(8, ZvSaturatingAdd(W, U))), 16);
}

ZvResultCode ZvCheckOffsetMemory(uint64_t estimate) {
  if (estimate > kZvOffsetMemoryLimit) {
    // The error is reported and also returned, so callers stop before allocating anything.
    qkos_ErrorMessage(kZvExcessiveOffsetMemory, __FILE__, __LINE__,
                      "Offset surface creation would require excessive memory");
    return kZvExcessiveOffsetMemory;
  }
  return ZV_OK;
}

ZvResultCode EstimateOffsetApproximationMemory(const surface* B, double d, int16_t du,
                                               int16_t dv, double tolU, double, uint64_t& estimate) {
  estimate = 0;
  ZvGexaStack local;
  point V = ZvMakeVector(0, 0, 0);
  short type = 0;
  {
    point origin, axis1, axis2, extra1, extra2;
    double r1 = 0, r2 = 0, angle = 0, uPeriod = 0, vPeriod = 0;
    short uClosed = 0, vClosed = 0, sense = 0;
    // Only the type code and V are used from this query; the other outputs are discarded when the
    // block ends.
    const short status = N_surtyp(B, tolU, &origin, &axis1, &axis2, &r1, &V, &r2, &angle,
                                  &uPeriod, &vPeriod, &extra1, &extra2, &uClosed, &vClosed, &type,
                                  &sense, local());
    ZV_CHECK(ZvNurbsResult(status));
  }
  const point zero = ZvMakeVector(0, 0, 0);
  // For these type codes the estimate stays 0 and the call succeeds without splitting the surface.
  if (type == 3 || type == 10 || (type >= 4 && type <= 8 && G_arepos(&V, &zero) == 0))
    return ZV_OK;
  int32_t r = 0, t = 0;
  double *knotsU = nullptr, *knotsV = nullptr;
  ZV_CHECK(ZvNurbsResult(U_surknt(B, &r, &t, &knotsU, &knotsV)));
  int16_t bu = 0, bv = 0;
  ZV_CHECK(ZvNurbsResult(U_surdeg(B, &bu, &bv)));
  // The cell count grows as (1/tol)^p. Example with p = 0.34 and tol = 0.001: f is 1000^0.34 ≈
  // 10.5. Called from Approximate, both degrees are at least 2, so p is 0.34 there.
  const double p = (du == 1 || dv == 1) ? 0.5 : 0.34;
  if (M_chkfop(1.0, tolU, 4) != 0) return ZV_OK;
  const double f = std::pow(1 / tolU, p);
  const double m = du > dv ? du : dv;
  surface** patches = nullptr;
  int32_t g = 0, h = 0;
  // The patches come back as a (g + 1) × (h + 1) grid, stored row by row: patch (i, k) is at index
  // i (h + 1) + k.
  ZV_CHECK(ZvNurbsResult(N_toosdc(B, &patches, &g, &h, local())));
  uint64_t e = 0;
  int32_t** T = S_geti2d(g + 1, h + 1, local());
  if (!T) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  int32_t* Q = S_geti1d(g + 1, local());
  if (!Q) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  int32_t* R = S_geti1d(h + 1, local());
  if (!R) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // The three tables are counted at the sizes just allocated, before any patch is examined.
  e = ZvSaturatingAdd(e, ZvOffsetTableBytes(static_cast<uint64_t>(g), static_cast<uint64_t>(h)));
  const double unit[4] = {0, 1, 0, 1};
  for (int32_t i = 0; i <= g; ++i) {
    for (int32_t k = 0; k <= h; ++k) {
      surface* patch = patches[i * (h + 1) + k];
      // Each patch is put on the unit square, so its bound is compared on a common parameter
      // scale.
      ZV_CHECK(ZvNurbsResult(U_surkts(patch, unit, 3)));
      double a = 0, b = 0, c = 0;
      ZV_CHECK(ZvNurbsResult(N_surbod(patch, d, &a, &b, &c)));
      // Example: w = 20 and f ≈ 10.5 give ceil(209.4) = 210 cells for this patch. A bound below 2m
      // is raised to 2m on the next line.
      double w = std::sqrt((a + c) * 0.125 + b * 0.25);
      if (!(w >= 2 * m)) w = 2 * m;  // a bound that is not a number counts as the least
      const double cells = std::ceil(w * f);
      // Values above 2147483647 are stored as 2147483647 so they fit the int32 table.
      T[i][k] = static_cast<int32_t>(cells < kLargestCount ? cells : kLargestCount);
    }
  }
  uint64_t U = 0, W = 0;
  // A row of the final grid needs the most cells of any patch in it: Q[i] is the row maximum, and
  // U sums the rows. R and W do the same for the columns.
  for (int32_t i = 0; i <= g; ++i) {
    Q[i] = 0;
    for (int32_t k = 0; k <= h; ++k)
      if (T[i][k] > Q[i]) Q[i] = T[i][k];
    U += static_cast<uint64_t>(Q[i]);
  }
  for (int32_t k = 0; k <= h; ++k) {
    R[k] = 0;
    for (int32_t i = 0; i <= g; ++i)
      if (T[i][k] > R[k]) R[k] = T[i][k];
    W += static_cast<uint64_t>(R[k]);
  }
  // Counted in double so that huge totals cannot wrap.
  const double cellsNow = (static_cast<double>(W) + 1) * (static_cast<double>(U) + 1);
  if (cellsNow > kMostCells) {
    // Scaling both directions by sqrt(10000 / cells) brings the product down to about 10000.
    // Example: 40000 cells give s = 0.5, halving every Q and R. Each count is then raised to at
    // least the base degree in its direction.
    const double s = std::sqrt(kMostCells / cellsNow);
    U = 0;
    for (int32_t i = 0; i <= g; ++i) {
      Q[i] = static_cast<int32_t>(s * Q[i]);
      if (Q[i] < bu) Q[i] = bu;
      U += static_cast<uint64_t>(Q[i]);
    }
    W = 0;
    for (int32_t k = 0; k <= h; ++k) {
      R[k] = static_cast<int32_t>(s * R[k]);
      if (R[k] < bv) R[k] = bv;
      W += static_cast<uint64_t>(R[k]);
    }
  }
  // The total adds the index tables and the control net of W by U cells.
  estimate = ZvSaturatingAdd(e, ZvOffsetNetBytes(W, U));
  return ZV_OK;
}

// ---- The surface ---------------------------------------------------------------------------

ZvGexaOffsetSurface::ZvGexaOffsetSurface()
    : m_normalExplicit(false), m_normal{DBL_MAX, DBL_MAX, DBL_MAX}, m_distance(DBL_MAX) {}

// Without an explicit normal the stored normal is zeroed.
ZvResultCode ZvGexaOffsetSurface::Create(const ZvGexaSurface* base, double distance) {
  ZV_CHECK(CopyBase(base));
  m_distance = distance;
  m_normalExplicit = false;
  m_normal[0] = m_normal[1] = m_normal[2] = 0;
  return ZV_OK;
}

ZvResultCode ZvGexaOffsetSurface::Create(const ZvGexaSurface* base, double nx, double ny,
                                         double nz, double distance) {
  ZV_CHECK(CopyBase(base));
  m_distance = distance;
  m_normalExplicit = true;
  m_normal[0] = nx;
  m_normal[1] = ny;
  m_normal[2] = nz;
  return ZV_OK;
}

void ZvGexaOffsetSurface::GetNormal(double& x, double& y, double& z) const {
  x = m_normal[0];
  y = m_normal[1];
  z = m_normal[2];
}

ZvResultCode ZvGexaOffsetSurface::GetMinMaxBox(minmaxbox& box) const {
  minmaxbox base;
  ZV_CHECK(m_base->GetMinMaxBox(base));
  // The offset lies within |d| of the base, so the base box widened by |d| holds it.
  ExpandBoxAbsolute(base, std::fabs(m_distance));
  box = base;
  return ZV_OK;
}

ZvResultCode ZvGexaOffsetSurface::Transform(const rmatrix* matrix) {
  ZV_CHECK(m_base->Transform(matrix));
  ZvCoordinateSystem world;
  // Transforming a standard coordinate system yields the matrix's scale factor s, which multiplies
  // the distance. Example: a uniform scale of 2 turns an offset of 3 into 6.
  ZV_CHECK(world.SetStandardGlobalSystem());
  double s = 1;
  ZV_CHECK(world.Transform(matrix, s));
  m_distance *= s;
  return ZV_OK;
}

ZvResultCode ZvGexaOffsetSurface::Serialize(ZvLowLevelAsciiOutput& output) const {
  ZV_CHECK(WriteTagAndBase(output, "ZvGexaOffsetSurface"));
  ZvGexaRecordWriter writer(output);
  // The flag is written first so the reader knows whether three normal values follow before the
  // distance.
  ZV_CHECK(writer.Int(m_normalExplicit ? 1 : 0));
  if (m_normalExplicit)
    for (double value : m_normal) ZV_CHECK(writer.Real(value));
  ZV_CHECK(writer.Real(m_distance));
  ZV_CHECK(writer.EndLine());
  return ZV_OK;
}

ZvResultCode ZvGexaOffsetSurface::UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) {
  ZvStdAutoPtr<ZvGexaSurface> base;
  // The base record precedes the offset's own fields, as WriteTagAndBase writes it.
  ZV_CHECK(ReadBase(reader, stack, base));
  ZvGexaRecordReader fields(reader);
  int32_t explicitNormal = 0;
  ZV_CHECK(fields.Int(explicitNormal));
  double normal[3] = {};
  if (explicitNormal != 0)
    for (double& value : normal) ZV_CHECK(fields.Real(value));
  double distance = 0;
  ZV_CHECK(fields.Real(distance));
  // Create is called only once every field has been read.
  if (explicitNormal != 0)
    ZV_CHECK(Create(base.get(), normal[0], normal[1], normal[2], distance));
  else
    ZV_CHECK(Create(base.get(), distance));
  return ZV_OK;
}

ZvResultCode ZvGexaOffsetSurface::GetTypeString(ZvStdString& text) const {
  ZV_CHECK(PrefixTypeString(m_distance < 0 ? "negative offset " : "offset ", text));
  return ZV_OK;
}

ZvResultCode ZvGexaOffsetSurface::MakeCopy(ZvGexaSurface*& copy) const {
  ZV_CHECK(ZvGexaCopyWrapper(
      *this,
      [this](ZvGexaOffsetSurface& o) {
        // The copy keeps the original's normal mode, explicit or not.
        return m_normalExplicit
                   ? o.Create(m_base, m_normal[0], m_normal[1], m_normal[2], m_distance)
                   : o.Create(m_base, m_distance);
      },
      copy));
  return ZV_OK;
}

ZvResultCode ZvGexaOffsetSurface::GetParameterRange(double& umin, double& umax, double& vmin,
                                                    double& vmax) const {
  return m_base->GetParameterRange(umin, umax, vmin, vmax);
}

bool ZvGexaOffsetSurface::CanEvaluate() const { return m_base->CanEvaluateUnitNormal(); }

ZvResultCode ZvGexaOffsetSurface::Evaluate(double u, double v, point& p) const {
  point at, n;
  ZV_CHECK(m_base->EvaluateUnitNormal(u, v, at, n));
  // The offset point is the base point moved d along the base's unit normal.
  p = ZvMakePoint(at.x + m_distance * n.x, at.y + m_distance * n.y, at.z + m_distance * n.z);
  return ZV_OK;
}

bool ZvGexaOffsetSurface::IsInfinite() const { return m_base->IsInfinite(); }

ZvResultCode ZvGexaOffsetSurface::BoundInfinite(double umin, double umax, double vmin,
                                                double vmax) {
  return m_base->BoundInfinite(umin, umax, vmin, vmax);
}

ZvResultCode ZvGexaOffsetSurface::BoundInfinite(const minmaxbox* box) {
  if (!box) ZV_FAIL_WITH(ZV_FAIL);
  minmaxbox wider = *box;
  // The base is bounded by a box widened by |d| so that its offset still reaches the given box.
  ExpandBoxAbsolute(wider, std::fabs(m_distance));
  ZV_CHECK(m_base->BoundInfinite(&wider));
  return ZV_OK;
}

namespace {

// The largest distance between the approximation and the offset of B it was made from: B's
// point moved by d along B's unit normal, at the same parameters, on a grid of count x count of
// B's box. Where B has no normal (a pole, a degenerate edge) the normal a little inside is
// taken, as the approximation takes it; a point with no normal near it is left out.
ZvResultCode MeasureOffset(const surface* B, const surface* made, double d, unsigned count,
                           double& deviation) {
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  ZV_CHECK(ZvNurbsResult(U_surpar(B, &u0, &u1, &v0, &v1)));
  double worst = 0;
  for (unsigned i = 0; i < count; ++i)
    for (unsigned j = 0; j < count; ++j) {
      // count must be at least 2. Example with count = 33: i = 16 gives the middle u, and i = 32
      // gives u1.
      const double u = u0 + (u1 - u0) * i / (count - 1), v = v0 + (v1 - v0) * j / (count - 1);
      // Side 2 is used only on the upper edge, where evaluating from below would leave the domain.
      const short us = u < u1 ? 1 : 2, vs = v < v1 ? 1 : 2;
      point at, normal, got;
      bool found = N_surnor(B, u, v, us, vs, &at, &normal) == 0;
      if (!found) {
        // The nudge moves 1e-7 of the way from the point towards the middle of the box. The normal
        // is taken there, while the point itself is taken from the exact parameters.
        const double nu = u + kNudge * ((u0 + u1) / 2 - u), nv = v + kNudge * ((v0 + v1) / 2 - v);
        point unused;
        found = N_surnor(B, nu, nv, us, vs, &unused, &normal) == 0 &&
                N_surevn(B, u, v, us, vs, &at) == 0;
      }
      if (!found) continue;
      ZV_CHECK(ZvNurbsResult(N_surevn(made, u, v, us, vs, &got)));
      const point want = ZvMakePoint(at.x + d * normal.x, at.y + d * normal.y, at.z + d * normal.z);
      worst = std::fmax(worst, Distance(want, got));
    }
  // Failed normal queries are tolerated above, so the library's error state is cleared before
  // success is reported.
  E_clrerr();
  deviation = worst;
  return ZV_OK;
}

}  // namespace

ZvResultCode ZvGexaOffsetSurface::MakeNurbs(stacks* stack, double tol, surface*& record) const {
  // No deviation is wanted, so Approximate skips the measuring.
  ZV_CHECK(Approximate(stack, tol, record, nullptr));
  return ZV_OK;
}

ZvResultCode ZvGexaOffsetSurface::MakeMeasuredNurbs(stacks* stack, double tol, surface*& record,
                                                    double& deviation) const {
  ZV_CHECK(Approximate(stack, tol, record, &deviation));
  return ZV_OK;
}

ZvResultCode ZvGexaOffsetSurface::Approximate(stacks* stack, double tol, surface*& record,
                                              double* deviation) const {
  // B lives on this local stack and is released on return. Only `made` goes on the caller's stack.
  ZvGexaStack local;
  surface* B = nullptr;
  double baseDeviation = 0;
  if (deviation)
    ZV_CHECK(m_base->MakeMeasuredNurbs(local(), tol, B, baseDeviation));
  else
    ZV_CHECK(m_base->MakeNurbs(local(), tol, B));
  int16_t du = 0, dv = 0;
  ZV_CHECK(ZvNurbsResult(U_surdeg(B, &du, &dv)));
  // Degrees below 2 are raised to 2 for the approximation.
  if (du < 2) du = 2;
  if (dv < 2) dv = 2;
  uint64_t estimate = 0;
  ZV_CHECK(EstimateOffsetApproximationMemory(B, m_distance, du, dv, tol, tol, estimate));
  // The memory check runs before anything is allocated on the caller's stack.
  ZV_CHECK(ZvCheckOffsetMemory(estimate));
  surface* made = nullptr;
  ZV_CHECK(MakeRawSurface(stack, made));
  ZV_CHECK(ZvNurbsResult(N_apposs(B, m_distance, du, dv, 4, tol, tol, made, stack)));
  double box[4] = {};
  ZV_CHECK(ZvNurbsResult(U_surpar(B, &box[0], &box[1], &box[2], &box[3])));
  // The approximation is given B's parameter domain, so MeasureOffset compares both surfaces at
  // the same (u, v).
  ZV_CHECK(ZvNurbsResult(U_surkts(made, box, 3)));
  if (deviation) {
    double measured = 0;
    ZV_CHECK(MeasureOffset(B, made, m_distance, kMeasureGrid, measured));
    *deviation = measured + baseDeviation;
  }
  record = made;
  return ZV_OK;
}

ZvResultCode ZvGexaOffsetSurface::IsClosed(bool& inU, bool& inV) const {
  return m_base->IsClosed(inU, inV);
}

// ---- Inversion -----------------------------------------------------------------------------

ZvResultCode ZvGexaInvertOffsetSurface(const ZvGexaSurface* s, ZvGexaSurface*& inverse) {
  // The caller must pass an offset surface; the downcast is not checked.
  const auto* offset = static_cast<const ZvGexaOffsetSurface*>(s);
  ZvStdAutoPtr<ZvGexaSurface> base;
  ZV_CHECK(ZvGexaInvertedSurface::MakeInvertedSurface(offset->GetBaseSurface(), base));
  ZvStdAutoPtr<ZvGexaSurface> made;
  double nx = 0, ny = 0, nz = 0;
  offset->GetNormal(nx, ny, nz);
  // The distance is negated, and an explicit normal is negated too.
  const double d = -offset->GetOffsetDistance();
  const ZvGexaSurface* invertedBase = base.get();
  ZV_CHECK(ZvGexaWrapInto(
      new ZvGexaOffsetSurface,
      [&](ZvGexaOffsetSurface& o) {
        return offset->IsNormalExplicit() ? o.Create(invertedBase, -nx, -ny, -nz, d)
                                          : o.Create(invertedBase, d);
      },
      made));
  // Ownership of the new surface passes to the caller.
  inverse = made.release();
  return ZV_OK;
}
