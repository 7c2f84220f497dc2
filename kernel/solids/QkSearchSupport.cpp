// Internal support of the kernel stand-in's searches on curves and surfaces.
#include "QkSearchSupport.h"

#include <algorithm>
#include <cmath>

#include "qk/QkContext.h"

namespace qks {

int32_t OverBudget(const char* file, uint32_t line) {
  qkos_ErrorMessage(1001, file, line, "work budget of the search spent");
  return 1001;
}

int32_t CheckCurve(const QkCurve& c, const char* file, uint32_t line) {
  if (c.IsKindOf(14033)) {
    const curve* rec = static_cast<const QkBSplineCurve&>(c).GetGwNurbPointer();
    if (!rec) return qkg::Fail(1001, file, line, "curve without a record");
    if (U_curval(rec) != 0) return qkg::NurbsFailure(file, line);
  }
  return qkg::CheckInterval(c.GetNaturalInterval(), file, line);
}

int32_t CheckSurface(const QkSurface& s, const char* file, uint32_t line) {
  if (s.IsKindOf(15002)) {
    const surface* rec = static_cast<const QkBSplineSurface&>(s).GetGwNurbPointer();
    if (!rec) return qkg::Fail(1001, file, line, "surface without a record");
    if (U_surval(rec) != 0) return qkg::NurbsFailure(file, line);
  }
  return qkg::CheckDomain(s.GetNaturalUVDomain(), file, line);
}

// The given ends are swapped if reversed, then clipped to the natural interval. For example, [5,
// 2] on a curve whose natural interval is [0, 4] becomes [2, 5], then [2, 4]. Because the test is
// strictly a < b, a clip that leaves a single point, such as [4, 6] becoming [4, 4], fails.
int32_t ClipInterval(const QkCurve& c, const QkExtent1d& given, QkExtent1d& out, const char* file,
                     uint32_t line) {
  double a = given.GetMin(), b = given.GetMax();
  if (!qkg::Finite(a) || !qkg::Finite(b)) return qkg::Fail(1001, file, line, "interval not finite");
  if (a > b) std::swap(a, b);
  const QkExtent1d natural = c.GetNaturalInterval();
  a = std::fmax(a, natural.GetMin());
  b = std::fmin(b, natural.GetMax());
  if (!(a < b)) return qkg::Fail(1001, file, line, "interval outside the curve");
  out.SetMinMax(a, b);
  return 1000;
}

int32_t ClipDomain(const QkSurface& s, const QkExtent2d& given, QkExtent2d& out, const char* file,
                   uint32_t line) {
  QkVector2d lo = given.GetMin(), hi = given.GetMax();
  if (!qkg::Finite(lo) || !qkg::Finite(hi)) return qkg::Fail(1001, file, line, "UV box not finite");
  const QkExtent2d natural = s.GetNaturalUVDomain();
  const QkVector2d nlo = natural.GetMin(), nhi = natural.GetMax();
  // Each axis is sorted with fmin and fmax and then clipped on its own. For example, u given as
  // [0.8, 0.2] on a natural [0, 1] gives u0 0.2 and u1 0.8.
  const double u0 = std::fmax(std::fmin(lo.x, hi.x), nlo.x), u1 = std::fmin(std::fmax(lo.x, hi.x), nhi.x);
  const double v0 = std::fmax(std::fmin(lo.y, hi.y), nlo.y), v1 = std::fmin(std::fmax(lo.y, hi.y), nhi.y);
  // A box flat in one direction (u0 == u1 with v0 < v1) passes. Only a box reduced to a single UV
  // point, or one that misses the domain, fails.
  if (!(u0 <= u1) || !(v0 <= v1) || (u0 == u1 && v0 == v1))
    return qkg::Fail(1001, file, line, "UV box outside the surface");
  out = QkExtent2d(QkVector2d(u0, v0), QkVector2d(u1, v1));
  return 1000;
}

namespace {

// Spans of [a, b] cut at the knots strictly inside it, each cut into `per` pieces, at least
// `least` pieces in all.
int32_t Spans(const QkTA<double>& knots, double a, double b, uint32_t per, uint32_t least,
              std::vector<double>& out, Budget& budget) {
  std::vector<double> cuts{a};
  // Knots within 1e-12 of the width of [a, b] from either end are not cuts, so no sliver span is
  // made at an end.
  const double eps = 1e-12 * (b - a);
  for (uint32_t i = 0; i < knots.GetSize(); ++i)
    if (knots[i] > a + eps && knots[i] < b - eps) cuts.push_back(knots[i]);
  cuts.push_back(b);
  // cuts always holds a and b, so spans is at least 1 and the division on the next line is never
  // by zero.
  const size_t spans = cuts.size() - 1;
  uint32_t pieces = std::max<uint32_t>(per, 1);
  // For example, 3 spans with per 2 and least 10 give 6 < 10, so pieces becomes ceil(10 / 3) = 4.
  // That is 12 pieces and 13 samples.
  if (spans * pieces < least) pieces = static_cast<uint32_t>((least + spans - 1) / spans);
  // The whole sampling is charged before anything is written. On failure, out keeps its old
  // contents.
  if (!budget.Spend(static_cast<int64_t>(spans) * pieces)) return QKS_OVER_BUDGET();
  out.clear();
  out.reserve(spans * pieces + 1);
  for (size_t k = 0; k < spans; ++k)
    for (uint32_t i = 0; i < pieces; ++i)
      out.push_back(cuts[k] + (cuts[k + 1] - cuts[k]) * i / pieces);
  out.push_back(b);
  return 1000;
}

}  // namespace

int32_t SpanSamples(const QkCurve& c, const QkExtent1d& interval, uint32_t perSpan,
                    uint32_t least, std::vector<double>& out, Budget& budget) {
  QkTA<double> knots;
  // A failing code from GetKnots is returned unchanged, and out is left as it was.
  const int32_t rc = c.GetKnots(knots, nullptr);
  if (rc != 1000) return rc;
  return Spans(knots, interval.GetMin(), interval.GetMax(), perSpan, least, out, budget);
}

int32_t SpanSamples(const QkSurface& s, QkSurfParamType direction, const QkExtent2d& domain,
                    uint32_t perSpan, uint32_t least, std::vector<double>& out, Budget& budget) {
  QkTA<double> knots;
  const int32_t rc = s.GetKnots(direction, knots, nullptr);
  if (rc != 1000) return rc;
  const bool u = direction == QK_U_PARAM;
  return Spans(knots, u ? domain.GetMin().x : domain.GetMin().y,
               u ? domain.GetMax().x : domain.GetMax().y, perSpan, least, out, budget);
}

int CurveDerivs(const QkCurve& c, double t, int side, QkVector3d out[3]) {
  if (c.IsKindOf(14033)) {
    const curve* rec = static_cast<const QkBSplineCurve&>(c).GetGwNurbPointer();
    point d[3];
    // The record path gives the point and two derivatives. A 2-D curve has its z components zeroed
    // so callers can treat it as lying in the z = 0 plane.
    if (rec && N_curder(rec, t, static_cast<short>(side), 2, d) == 0) {
      for (int k = 0; k < 3; ++k) out[k] = qkg::ToVec(d[k]);
      if (c.GetDim() == 2)
        for (int k = 0; k < 3; ++k) out[k].z = 0.0;
      return 2;
    }
    // E_clrerr is reached whenever the record path gives no answer, including when the record is
    // null, before the generic evaluators are tried.
    E_clrerr();
  }
  // Fallbacks in order: point and first derivative (1), then the point alone (0). When fewer than
  // 2 derivatives are found, out[2] is not written, and out[1] is not written either when only the
  // point is found.
  QkVector3d values[2];
  if (c.Evaluate(t, 1, side, values) == 1000 && qkg::Finite(values[0]) && qkg::Finite(values[1])) {
    out[0] = values[0];
    out[1] = values[1];
    return 1;
  }
  if (c.EvaluatePoint(t, out[0]) == 1000 && qkg::Finite(out[0])) return 0;
  return -1;
}

int SurfaceDerivs(const QkSurface& s, const QkVector2d& uv, int uSide, int vSide,
                  QkVector3d out[6]) {
  if (s.IsKindOf(15002)) {
    const surface* rec = static_cast<const QkBSplineSurface&>(s).GetGwNurbPointer();
    point r[3][3];
    // The library takes rows of derivatives, where r[i][j] is i times in u and j times in v. Only
    // entries with i + j <= 2 are copied, in the header's order.
    point* rows[3] = {r[0], r[1], r[2]};
    if (rec && N_surder(rec, uv.x, uv.y, static_cast<short>(uSide), static_cast<short>(vSide), 0,
                        2, 2, rows) == 0) {
      out[0] = qkg::ToVec(r[0][0]);
      out[1] = qkg::ToVec(r[1][0]);
      out[2] = qkg::ToVec(r[0][1]);
      out[3] = qkg::ToVec(r[2][0]);
      out[4] = qkg::ToVec(r[1][1]);
      out[5] = qkg::ToVec(r[0][2]);
      return 2;
    }
    E_clrerr();
  }
  QkVector3d values[4];
  // Evaluate puts the v derivative before the u one, so values[2] goes to out[1] and values[1] to
  // out[2]. values[3] is not read.
  if (s.Evaluate(uv, 1, 1, uSide, vSide, 1, values) == 1000 && qkg::Finite(values[0]) &&
      qkg::Finite(values[1]) && qkg::Finite(values[2])) {
    out[0] = values[0];
    out[1] = values[2];
    out[2] = values[1];
    return 1;
  }
  if (s.EvaluatePoint(uv, out[0]) == 1000 && qkg::Finite(out[0])) return 0;
  return -1;
}

int32_t AddSolution(QkSolutionArray& solutions, int32_t kind, const double end0[6],
                    const double* end1) {
  QkSolution s;
  s.m_kind = kind;
  for (int i = 0; i < 6; ++i) s.m_ends[0].m_values[i] = end0[i];
  // When end1 is null, m_ends[1] keeps its default values, as a point solution needs.
  if (end1)
    for (int i = 0; i < 6; ++i) s.m_ends[1].m_values[i] = end1[i];
  const uint32_t before = solutions.GetSize();
  solutions.Add(s);
  // Add returns no status, so failure to grow is detected by comparing the size before and after.
  if (solutions.GetSize() != before + 1) return QKG_FAIL(1002, "no memory for a solution");
  return 1000;
}

int32_t AddFoot(QkSolutionArray& solutions, const Foot& f) {
  // The six values are u, v, the point's x, y, z, and the distance. On a curve, v is whatever the
  // foot holds, 0 by default.
  const double end[6] = {f.u, f.v, f.point.x, f.point.y, f.point.z, f.d};
  return AddSolution(solutions, 1, end, nullptr);
}

double CurveSize(const QkCurve& c, const QkExtent1d& interval) {
  QkExtent3d box;
  bool any = false;
  for (int i = 0; i <= 16; ++i) {
    QkVector3d p;
    // The 17th sample is taken at the interval's exact maximum rather than through Evaluate(1.0).
    // Points that fail or are not finite are skipped, and 1 is returned when none remain.
    if (c.EvaluatePoint(i == 16 ? interval.GetMax() : interval.Evaluate(i / 16.0), p) == 1000 &&
        qkg::Finite(p)) {
      box.AddPoint3d(p);
      any = true;
    }
  }
  return any ? box.GetSize().Length() : 1.0;
}

void JoinSeamCopies(const std::vector<std::pair<bool, bool>>& onSeam,
                    std::vector<std::pair<double, double>>& copies) {
  const size_t n = copies.size();
  // Sample i takes the copy of sample j in each direction where it sits on the seam between the
  // two copies.
  auto join = [&](size_t i, size_t j) {
    // Only a difference of exactly one whole width is joined, so copies further apart are left
    // alone.
    if (onSeam[i].first && std::fabs(copies[j].first - copies[i].first) == 1.0)
      copies[i].first = copies[j].first;
    if (onSeam[i].second && std::fabs(copies[j].second - copies[i].second) == 1.0)
      copies[i].second = copies[j].second;
  };
  if (n < 2) return;
  for (int d = 0; d < 2; ++d) {
    auto on = [&](size_t i) { return d == 0 ? onSeam[i].first : onSeam[i].second; };
    size_t off = 0;
    while (off < n && on(off)) ++off;
    // When every sample is on the seam, sample 0 takes sample 1's copy; n >= 2 here, so index 1
    // exists.
    if (off == n) off = 1;
    for (size_t i = 0; i < off; ++i) {
      double& mine = d == 0 ? copies[i].first : copies[i].second;
      const double theirs = d == 0 ? copies[off].first : copies[off].second;
      if (on(i) && std::fabs(theirs - mine) == 1.0) mine = theirs;
    }
  }
  // This forward pass runs after the start was fixed, so a run of samples on the seam picks up the
  // adjusted copy of each predecessor in turn.
  for (size_t i = 1; i < n; ++i) join(i, i - 1);
}

double SurfaceSize(const QkSurface& s, const QkExtent2d& d) {
  QkExtent3d box;
  bool any = false;
  // A 9 by 9 grid of 81 UV samples over the box, including its edges.
  for (int i = 0; i <= 8; ++i)
    for (int j = 0; j <= 8; ++j) {
      QkVector3d p;
      if (s.EvaluatePoint(d.Evaluate(i / 8.0, j / 8.0), p) == 1000 && qkg::Finite(p)) {
        box.AddPoint3d(p);
        any = true;
      }
    }
  return any ? box.GetSize().Length() : 1.0;
}

}  // namespace qks
