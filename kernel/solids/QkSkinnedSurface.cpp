// Skinning: one B-spline surface through compatible sections. Every column of poles (pole k of
// each section, in homogeneous form so that rational sections keep their weights) is
// interpolated across the sections at their parameters, with knots averaged from the
// parameters, so that the iso-curve at parameters[i] is section i exactly.
#include <cmath>
#include <vector>

#include "QkGeomSupport.h"
#include "QkOcctGeometry.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkSurface.h"

namespace {

constexpr uint32_t kMaxSections = 1000;

// True when degree, pole count and every knot agree, each knot to 1e-12 relative to max(1,
// |knot|). Example: knots 1000 and 1000 + 1e-10 agree, since the allowance there is 1e-9.
bool SameKnots(const curve* a, const curve* b) {
  if (a->n != b->n || a->p != b->p) return false;
  const int32_t m = a->n + a->p + 1;
  for (int32_t i = 0; i <= m; ++i) {
    const double scale = std::fmax(1.0, std::fabs(a->U[i]));
    if (std::fabs(a->U[i] - b->U[i]) > 1e-12 * scale) return false;
  }
  return true;
}

}  // namespace

// Every column of section poles is interpolated across the sections by one banded LU
// factorization, which is reused for all columns. The surface is built only on success; otherwise
// surface stays null.
int32_t QkBSplineSurface::CreateSkinnedSurface(const QkContext& context,
                                               const QkTA<QkBSplineCurve*>& sections,
                                               int compatible, QkSurfParamType direction,
                                               double tolerance,
                                               const QkBSplineCurve* startCurve,
                                               const QkBSplineCurve* endCurve, int flag,
                                               const QkTA<double>& parameters,
                                               QkSurface* slots[2], QkBSplineSurface*& surface,
                                               uint32_t degree) {
  surface = nullptr;
  if (!qkgeo::Available()) return QKGEO_UNAVAILABLE();
  // Only compatible sections with zero tolerance, no end curves, flag 0 and empty slots are taken.
  if (compatible != 1 || tolerance != 0.0 || startCurve || endCurve || flag != 0 ||
      (slots && (slots[0] || slots[1])))
    return QKG_FAIL(1001, "skinning supports compatible sections without end conditions only");
  if (direction != QK_U_PARAM && direction != QK_V_PARAM)
    return QKG_FAIL(1001, "skinning direction is neither u nor v");
  const uint32_t count = sections.GetSize();
  if (count < 2) return QKG_FAIL(1001, "skinning needs at least 2 sections");
  if (count > kMaxSections) return QKG_FAIL(1001, "skinning takes at most 1,000 sections");
  if (parameters.GetSize() != count)
    return QKG_FAIL(1001, "skinning needs one parameter per section");
  if (degree < 1 || degree > 25) return QKG_FAIL(1001, "skinning degree outside 1 to 25");
  for (uint32_t i = 0; i < count; ++i) {
    if (!std::isfinite(parameters[i])) return QKG_FAIL(1001, "skinning parameter not finite");
    // Parameters must rise strictly. Equal neighbours would give two equal rows in the collocation
    // matrix.
    if (i > 0 && !(parameters[i] > parameters[i - 1]))
      return QKG_FAIL(1001, "skinning parameters do not rise");
  }

  // The sections' records: one degree, one knot vector, finite poles and positive weights.
  std::vector<const curve*> records(count);
  bool rational = false;
  for (uint32_t i = 0; i < count; ++i) {
    const QkBSplineCurve* section = sections[i];
    const curve* c = section ? section->GetGwNurbPointer() : nullptr;
    if (!c || c->n < 1 || c->p < 1) return QKG_FAIL(1001, "skinning section without a record");
    // Every section is compared with the first, so all share its degree and knots.
    if (i > 0 && !SameKnots(records[0], c))
      return QKG_FAIL(1001, "skinning sections differ in degree or knots");
    for (int32_t k = 0; k <= c->n + c->p + 1; ++k)
      if (!std::isfinite(c->U[k])) return QKG_FAIL(1001, "skinning section knot not finite");
    for (int32_t k = 0; k <= c->n; ++k) {
      double x, y, z, w;
      A_extcpc(&c->P[k], &x, &y, &z, &w);
      if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z) || !std::isfinite(w) ||
          !(w > 0.0))
        return QKG_FAIL(1001, "skinning section pole not finite or weight not positive");
      // One weight other than 1 in any section makes the whole surface rational.
      if (w != 1.0) rational = true;
    }
    records[i] = c;
  }

  // Across: degree q on knots averaged from the parameters (clamped at the first and last).
  const uint32_t q = degree < count - 1 ? degree : count - 1;
  std::vector<double> V(count + q + 1);
  // q + 1 copies of the first and last parameters clamp the knot vector.
  for (uint32_t j = 0; j <= q; ++j) {
    V[j] = parameters[0];
    V[count + j] = parameters[count - 1];
  }
  // Each inner knot is the mean of q consecutive parameters. Example: parameters 0, 1, 3, 6 with q
  // = 2 give V = 0, 0, 0, 2, 6, 6, 6.
  for (uint32_t j = 1; j + q < count; ++j) {
    double sum = 0.0;
    for (uint32_t i = j; i < j + q; ++i) sum += parameters[i];
    V[j + q] = sum / q;
  }

  // The collocation matrix (banded, totally positive: eliminated without pivoting).
  std::vector<double> A(static_cast<size_t>(count) * count, 0.0);
  std::vector<double> N(q + 1);
  // Row i holds the q + 1 basis functions that are nonzero at parameters[i], in columns s - q to
  // s.
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t s = static_cast<uint32_t>(
        qkg::KnotSpan(V.data(), count - 1, static_cast<int>(q), parameters[i], false));
    qkg::BasisFunctions(V.data(), s, static_cast<int>(q), parameters[i], N.data());
    for (uint32_t r = 0; r <= q; ++r) A[static_cast<size_t>(i) * count + s - q + r] = N[r];
  }
  // In-place elimination limited to the band of width q. Row multipliers replace the eliminated
  // entries below the diagonal.
  for (uint32_t k = 0; k < count; ++k) {
    const double pivot = A[static_cast<size_t>(k) * count + k];
    // A pivot at or below 1e-14 in size, or NaN, rejects the system.
    if (!(std::fabs(pivot) > 1e-14)) return QKG_FAIL(1001, "skinning system is singular");
    for (uint32_t i = k + 1; i < count && i <= k + q; ++i) {
      const double f = A[static_cast<size_t>(i) * count + k] / pivot;
      if (f == 0.0) continue;
      for (uint32_t j = k; j < count && j <= k + q; ++j)
        A[static_cast<size_t>(i) * count + j] -= f * A[static_cast<size_t>(k) * count + j];
      A[static_cast<size_t>(i) * count + k] = f;  // the multiplier, kept for the right sides
    }
  }

  // Each column of homogeneous poles solved across.
  const curve* first = records[0];
  const uint32_t poles = static_cast<uint32_t>(first->n + 1);
  std::vector<point> P(static_cast<size_t>(poles) * count);
  std::vector<double> W(static_cast<size_t>(poles) * count, 1.0);
  std::vector<double> rhs(static_cast<size_t>(count) * 4);
  // The right sides are the homogeneous poles (w x, w y, w z, w), so the weights are interpolated
  // along with the points.
  for (uint32_t k = 0; k < poles; ++k) {
    for (uint32_t i = 0; i < count; ++i) {
      double x, y, z, w;
      A_extcpc(&records[i]->P[k], &x, &y, &z, &w);
      rhs[4 * i + 0] = w * x;
      rhs[4 * i + 1] = w * y;
      rhs[4 * i + 2] = w * z;
      rhs[4 * i + 3] = w;
    }
    // Forward substitution with the multipliers stored during elimination.
    for (uint32_t kk = 0; kk < count; ++kk)
      for (uint32_t i = kk + 1; i < count && i <= kk + q; ++i) {
        const double f = A[static_cast<size_t>(i) * count + kk];
        for (int c = 0; c < 4; ++c) rhs[4 * i + c] -= f * rhs[4 * kk + c];
      }
    // Back substitution from the last row up; the post-decrement test stops after row 0 without
    // unsigned wrap.
    for (uint32_t ii = count; ii-- > 0;) {
      for (uint32_t j = ii + 1; j < count && j <= ii + q; ++j) {
        const double a = A[static_cast<size_t>(ii) * count + j];
        for (int c = 0; c < 4; ++c) rhs[4 * ii + c] -= a * rhs[4 * j + c];
      }
      const double pivot = A[static_cast<size_t>(ii) * count + ii];
      for (int c = 0; c < 4; ++c) rhs[4 * ii + c] /= pivot;
    }
    for (uint32_t i = 0; i < count; ++i) {
      const double w = rhs[4 * i + 3];
      if (!(w > 0.0) || !std::isfinite(w))
        return QKG_FAIL(1001, "skinning gives a weight that is not positive");
      const point p{rhs[4 * i] / w, rhs[4 * i + 1] / w, rhs[4 * i + 2] / w};
      if (!qkg::Finite(qkg::ToVec(p))) return QKG_FAIL(1001, "skinning gives a pole not finite");
      P[static_cast<size_t>(k) * count + i] = p;
      // For a polynomial surface the stored weight is 1 regardless of the solved w.
      W[static_cast<size_t>(k) * count + i] = rational ? w : 1.0;
    }
  }

  // The record: sections along u (direction v) or along v (direction u).
  const bool alongU = direction == QK_V_PARAM;
  const uint32_t nu = alongU ? poles : count, nv = alongU ? count : poles;
  std::vector<point> net(static_cast<size_t>(nu) * nv);
  std::vector<double> weights(static_cast<size_t>(nu) * nv);
  std::vector<const point*> prow(nu);
  std::vector<const double*> wrow(nu);
  for (uint32_t i = 0; i < nu; ++i) {
    for (uint32_t j = 0; j < nv; ++j) {
      // P and W are stored pole-major (k * count + i), so the source index swaps with the layout.
      const size_t from = alongU ? static_cast<size_t>(i) * count + j
                                 : static_cast<size_t>(j) * count + i;
      net[static_cast<size_t>(i) * nv + j] = P[from];
      weights[static_cast<size_t>(i) * nv + j] = W[from];
    }
    prow[i] = &net[static_cast<size_t>(i) * nv];
    wrow[i] = &weights[static_cast<size_t>(i) * nv];
  }
  const std::vector<double> Usec(first->U, first->U + first->n + first->p + 2);
  const std::vector<double>& uk = alongU ? Usec : V;
  const std::vector<double>& vk = alongU ? V : Usec;
  const int32_t pu = alongU ? first->p : static_cast<int32_t>(q);
  const int32_t pv = alongU ? static_cast<int32_t>(q) : first->p;
  qkg::WorkStack work;
  ::surface record;
  U_inisur(&record);
  const int32_t K1 = static_cast<int32_t>(nu) - 1, K2 = static_cast<int32_t>(nv) - 1;
  // The record's domain runs from knot uk[pu] to uk[K1 + 1] in u and from vk[pv] to vk[K2 + 1] in
  // v.
  if (N_igs128(K1, K2, pu, pv, uk.data(), vk.data(), wrow.data(), prow.data(), uk[pu],
               uk[K1 + 1], vk[pv], vk[K2 + 1], &record, work.get()) != 0)
    return QKG_NURBS_FAIL();
  // Polynomial surfaces have their weights marked GX_NO_WEIGHT.
  if (!rational)
    for (int32_t i = 0; i <= record.n; ++i)
      for (int32_t j = 0; j <= record.m; ++j) record.P[i][j].w = GX_NO_WEIGHT;
  QkBSplineSurface* made = nullptr;
  const int32_t rc = qkg::NewSurface(context, &record, made);
  if (rc != 1000) return rc;
  surface = made;
  return 1000;
}
