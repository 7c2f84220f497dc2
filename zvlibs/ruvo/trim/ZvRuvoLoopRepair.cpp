// Self-intersection removal and splitting at tangent breaks of trim loops.
#include "ZvRuvoLoopRepair.h"

#include <cmath>

#include "ZvGexaErrorStatus.h"
#include "ZvGexaStack.h"
#include "ZvRuvoTrimTrace.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkSolutionArray.h"
#include "qk/Varnex_Gexa_Fenn.h"

namespace {

// A pair where either curve has more control points than this is never intersected, so its
// crossings stay in the loop.
constexpr uint32_t kMostControlPointsTested = 50;
// The shortest parameter span kept. KeepPiece removes a curve whose kept span is below it, and
// SnipLoop splits a curve in two only when both outer pieces reach it.
constexpr double kShortestPiece = 1e-6;
constexpr int32_t kOverlapSolution = 3;
constexpr ZvResultCode kLoopIsAPoint = 2320;
constexpr ZvResultCode kHourglass = 2321;

double ClampTo(const QkExtent1d& interval, double t) {
  if (t < interval.GetMin()) return interval.GetMin();
  if (t > interval.GetMax()) return interval.GetMax();
  return t;
}

double PieceLength(const QkBSplineCurve* curve, double a, double b) {
  if (!(b > a)) return 0.0;
  return curve->ApproximateLength(QkExtent1d(a, b), 7);
}

// The length of the loop running forward from (i, a) to (j, b).
double ForwardLength(const ZvStdVector<QkBSplineCurve*>& curves, uint32_t i, double a,
                     uint32_t j, double b) {
  // Sums the tail of curve i from a, every whole curve strictly between, then the head of curve j
  // up to b. With n = 4, i = 3 and j = 1 that is 3's tail, all of 0 and 1's head. With i == j and
  // a > b it runs the whole way round.
  const uint32_t n = curves.size();
  if (i == j && a <= b) return PieceLength(curves[i], a, b);
  double length = PieceLength(curves[i], a, curves[i]->GetNaturalInterval().GetMax());
  for (uint32_t k = (i + 1) % n; k != j; k = (k + 1) % n)
    length += curves[k]->ApproximateLength(curves[k]->GetNaturalInterval(), 7);
  return length + PieceLength(curves[j], curves[j]->GetNaturalInterval().GetMin(), b);
}

void RemoveCurve(ZvStdVector<QkBSplineCurve*>& curves, uint32_t k) { ZvRuvoRemoveCurve(curves, k); }

// Trims curve k to [a, b], or removes it when that piece is shorter than 1e-6.
ZvResultCode KeepPiece(ZvStdVector<QkBSplineCurve*>& curves, uint32_t k, double a, double b,
                       bool& removed) {
  removed = false;
  // The negated test also removes the curve when a or b is NaN.
  if (!(b - a >= kShortestPiece)) {
    RemoveCurve(curves, k);
    removed = true;
    return ZV_OK;
  }
  const QkExtent1d whole = curves[k]->GetNaturalInterval();
  // A span covering the whole interval leaves the curve untouched instead of trimming it.
  if (a <= whole.GetMin() && b >= whole.GetMax()) return ZV_OK;
  QkExtent1d piece(a, b);
  ZV_RTR_CHECK(curves[k]->Trim(piece));
  return ZV_OK;
}

// Checks each curve against its predecessor, and past a short curve also the predecessor against
// the next one. It snips as Resolve decides until a full pass changes nothing.
class IntersectionRemover {
 public:
  IntersectionRemover(ZvRuvoContext& context, ZvStdVector<QkBSplineCurve*>& curves,
                      double tolerance, bool hourglassesAllowed)
      : m_context(context),
        m_curves(curves),
        m_tolerance(tolerance),
        m_hourglassesAllowed(hourglassesAllowed) {}

  ZvResultCode Run() {
    if (m_curves.size() == 0) return ZV_OK;
    // A lone curve can only meet itself, so it takes the self-intersection pass.
    if (m_curves.size() == 1) return SingleCurvePass();
    // Every snip shortens the loop; the bound keeps hostile loops from running on.
    const uint64_t mostChecks = 64ull * (m_curves.size() + 16) * (m_curves.size() + 16);
    uint64_t checks = 0;
    bool changedInPass = true;
    while (changedInPass) {
      changedInPass = false;
      for (uint32_t i = 0; i < m_curves.size(); ++i) {
        // With 4 curves the bound is 64 * 20 * 20 = 25,600 pair checks over all passes.
        if (++checks > mostChecks) ZV_RTR_FAIL_WITH(ZV_FAIL);
        const uint32_t n = m_curves.size();
        // p wraps to the last curve when i is 0, so the closing joint is checked too.
        const uint32_t p = i == 0 ? n - 1 : i - 1;
        const uint32_t next = i + 1 == n ? 0 : i + 1;
        const bool shortCurve =
            m_curves[i]->ApproximateLength(m_curves[i]->GetNaturalInterval(), 3) <
            100.0 * m_tolerance;
        bool snipped = false;
        ZV_RTR_CHECK(PairCheck(p, i, snipped));
        // A curve is never checked against itself (in a loop of two curves the curve after a
        // short one is the one before it).
        if (!snipped && shortCurve && next != p && next != i && m_curves.size() == n)
          ZV_RTR_CHECK(PairCheck(p, next, snipped));
        if (m_curves.size() == 0) return ZV_OK;
        if (snipped) changedInPass = true;
        // A snip that removed or added a curve shifts every index, so the pass restarts: i becomes
        // the largest value and ++i wraps it to 0.
        if (m_curves.size() != n) {
          i = static_cast<uint32_t>(-1);  // the pass starts again
        }
      }
    }
    return ZV_OK;
  }

 private:
  ZvResultCode PairCheck(uint32_t ia, uint32_t ib, bool& snipped) {
    snipped = false;
    const QkBSplineCurve* a = m_curves[ia];
    const QkBSplineCurve* b = m_curves[ib];
    if (a->GetNumberControlPoints() > kMostControlPointsTested ||
        b->GetNumberControlPoints() > kMostControlPointsTested)
      return ZV_OK;
    QkSolutionArray solutions;
    ZV_RTR_CHECK(a->GlobalCurveIntersect(a->GetNaturalInterval(), *b, b->GetNaturalInterval(),
                                         m_tolerance, solutions));
    // Only the first snip per pair is taken, because it can change the curves and indices that the
    // remaining solutions refer to.
    for (uint32_t k = 0; k < solutions.GetSize() && !snipped; ++k) {
      const QkSolution s = solutions.GetAt(k);
      double pa = s.m_ends[0][0], pb = s.m_ends[0][1];
      const bool overlap = s.m_kind == kOverlapSolution;
      // For an overlap, the second end pair replaces the first in two cases: when the first pair's
      // parameter on a exceeds its parameter on b, or when the second pair's parameter on b
      // exceeds its parameter on a.
      if (overlap && (s.m_ends[0][0] > s.m_ends[0][1] || s.m_ends[1][1] > s.m_ends[1][0])) {
        pa = s.m_ends[1][0];
        pb = s.m_ends[1][1];
      }
      ZV_RTR_CHECK(Resolve(ia, pa, ib, pb, overlap, m_hourglassesAllowed, snipped));
    }
    return ZV_OK;
  }

  // Snips the lone curve's self-intersections, one per round. It stops when nothing is snipped or
  // the loop no longer holds exactly one curve. It also stops when one intersection remains over
  // two rounds, and it fails if a round finds more than the last.
  ZvResultCode SingleCurvePass() {
    int64_t before = -1;
    // Each round snips once; a curve cannot lose more pieces than the bound lets it.
    for (int round = 0; round < 10000; ++round) {
      QkSolutionArray solutions;
      const QkBSplineCurve* curve = m_curves[0];
      ZV_RTR_CHECK(curve->GlobalCurveSelfIntersect(curve->GetNaturalInterval(), m_tolerance,
                                                   solutions));
      const int64_t found = solutions.GetSize();
      if (found == 1 && before == 1) return ZV_OK;
      if (before >= 0 && found > before) ZV_RTR_FAIL_WITH(ZV_FAIL);
      before = found;
      bool snipped = false;
      for (uint32_t k = 0; k < solutions.GetSize() && !snipped; ++k) {
        const QkSolution s = solutions.GetAt(k);
        // Hourglasses are never allowed here, whatever the remover was given, so a self-crossing
        // with comparable parts fails with 2321.
        ZV_RTR_CHECK(Resolve(0, s.m_ends[0][0], 0, s.m_ends[0][1], false, false, snipped));
      }
      if (!snipped || m_curves.size() != 1) return ZV_OK;
    }
    ZV_RTR_FAIL_WITH(ZV_FAIL);
  }

  ZvResultCode Resolve(uint32_t i, double a, uint32_t j, double b, bool overlap,
                       bool hourglassesAllowed, bool& snipped) {
    // t is the context's 2D tolerance and serves only the end test below; m_tolerance measures the
    // parts.
    const double t = m_context.GetTolerance2d();
    const QkExtent1d ii = m_curves[i]->GetNaturalInterval();
    const QkExtent1d ij = m_curves[j]->GetNaturalInterval();
    // Only adjacent indices count as neighbours; the last and first curves do not.
    const bool neighbours = (i + 1 == j) || (j + 1 == i);
    if (neighbours) {
      auto nearEnd = [t](const QkExtent1d& r, double x) {
        return std::fabs(x - r.GetMin()) <= t || std::fabs(x - r.GetMax()) <= t;
      };
      const bool ends = nearEnd(ii, a) && nearEnd(ij, b);
      // Adjacent curves meeting at their ends form a normal joint, and its parts measure near zero
      // below. A closed curve also touches at its far end, where the forward part would be a whole
      // curve, so that hit is ignored.
      if (ends && (m_curves[i]->IsClosed(ii, 0.0) || m_curves[j]->IsClosed(ij, 0.0)))
        return ZV_OK;
    }
    a = ClampTo(ii, a);
    b = ClampTo(ij, b);
    // m: from (i, a) forward to (j, b); r: the rest of the loop.
    const double m = ForwardLength(m_curves, i, a, j, b);
    const double r = ForwardLength(m_curves, j, b, i, a);
    // The two parts make up the whole loop, so this means the loop is shorter than the tolerance.
    if (m_tolerance > m + r) {
      ZV_RTR_FAIL_WITH(kLoopIsAPoint);
    }
    // A part this short is a touch at one point, such as a shared end, and nothing is cut.
    if (m < m_tolerance / 100.0 || r < m_tolerance / 100.0) return ZV_OK;
    // With tolerance 0.01, m = 0.5 and r = 20: m is not below 0.02, but r exceeds 25 * 0.5 = 12.5,
    // so the forward part is snipped.
    if (m < 2.0 * m_tolerance || r > 25.0 * m || (overlap && m < r)) {
      ZV_RTR_CHECK(SnipLoop(m_context, m_curves, i, a, j, b));
      snipped = true;
      return ZV_OK;
    }
    // The same tests with the roles swapped cut the rest of the loop, from (j, b) forward to (i,
    // a).
    if (r < 2.0 * m_tolerance || m > 25.0 * r || (overlap && r < m)) {
      ZV_RTR_CHECK(SnipLoop(m_context, m_curves, j, b, i, a));
      snipped = true;
      return ZV_OK;
    }
    if (hourglassesAllowed) return ZV_OK;
    ZV_RTR_FAIL_WITH(kHourglass);
  }

  ZvRuvoContext& m_context;
  ZvStdVector<QkBSplineCurve*>& m_curves;
  double m_tolerance;
  bool m_hourglassesAllowed;
};

}  // namespace

// Builds the grown loop apart and swaps it in, so a failed allocation leaves curves as it was.
// With n = 3 and index 1, grown is c0, curve, c1, c2.
ZvResultCode ZvRuvoInsertCurve(ZvStdVector<QkBSplineCurve*>& curves, uint32_t index,
                               QkBSplineCurve* curve) {
  const uint32_t n = curves.size();
  ZV_RTR_REQUIRE(index <= n);
  ZvStdVector<QkBSplineCurve*> grown;
  grown.resize(n + 1);
  if (grown.IsOkay() != ZV_OK) ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (uint32_t k = 0, o = 0; k <= n; ++k) grown[k] = k == index ? curve : curves[o++];
  curves.swap(grown);
  return ZV_OK;
}

void ZvRuvoRemoveCurve(ZvStdVector<QkBSplineCurve*>& curves, uint32_t index) {
  delete curves[index];
  curves.erase(curves.begin() + index);
  // Moving pointers down cannot fail; the check clears the vector's flag.
  (void)curves.IsOkay();
}

ZvResultCode RemoveLoopIntersections(ZvRuvoContext& context, ZvStdVector<QkBSplineCurve*>& curves,
                                     double tolerance, bool hourglassesAllowed) {
  for (QkBSplineCurve* c : curves) ZV_RTR_REQUIRE(c != nullptr);
  IntersectionRemover remover(context, curves, tolerance, hourglassesAllowed);
  ZV_RTR_CHECK(remover.Run());
  return ZV_OK;
}

ZvResultCode SnipLoop(ZvRuvoContext& context, ZvStdVector<QkBSplineCurve*>& curves, uint32_t s1,
                      double x, uint32_t s2, double y) {
  ZV_RTR_REQUIRE(s1 < curves.size() && s2 < curves.size());
  // The snip is logged first; if logging fails, the loop is left unchanged.
  ZV_RTR_CHECK(ZvRuvoSendFormatted(
      context, kZvRuvoWarning,
      "Snipping loop from segment %d, parameter %g to segment %d, parameter %g",
      static_cast<int>(s1), x, static_cast<int>(s2), y));
  bool removed = false;
  if (s1 == s2) {
    const QkExtent1d whole = curves[s1]->GetNaturalInterval();
    const double start = whole.GetMin(), end = whole.GetMax();
    // With x at or past y, the forward part runs from x round to y, and this curve is cut to [y,
    // x].
    if (x >= y) return KeepPiece(curves, s1, y, x, removed);
    const bool first = x - start >= kShortestPiece, second = end - y >= kShortestPiece;
    // Both outer pieces survive. A copy inserted at s1 becomes [start, x] and the original, now at
    // s1 + 1, becomes [y, end]. On [0, 1] with x = 0.3 and y = 0.6 that gives [0, 0.3] then [0.6,
    // 1].
    if (first && second) {
      QkBSplineCurve* copy = new (context.GetContext()) QkBSplineCurve(*curves[s1]);
      if (!copy || !copy->GetGwNurbPointer()) {
        delete copy;
        ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
      }
      if (ZvRuvoInsertCurve(curves, s1, copy) != ZV_OK) {
        delete copy;
        ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
      }
      ZV_RTR_CHECK(KeepPiece(curves, s1, start, x, removed));
      ZV_RTR_CHECK(KeepPiece(curves, s1 + 1, y, end, removed));
      return ZV_OK;
    }
    if (first) return KeepPiece(curves, s1, start, x, removed);
    if (second) return KeepPiece(curves, s1, y, end, removed);
    RemoveCurve(curves, s1);
    return ZV_OK;
  }
  if (s1 < s2) {
    // Curve s2 first, so that s1 keeps its index.
    ZV_RTR_CHECK(KeepPiece(curves, s2, y, curves[s2]->GetNaturalInterval().GetMax(), removed));
    // Removing from s2 - 1 down to s1 + 1 keeps the lower indices still to be visited valid.
    for (uint32_t k = s2 - 1; k > s1; --k) RemoveCurve(curves, k);
    ZV_RTR_CHECK(KeepPiece(curves, s1, curves[s1]->GetNaturalInterval().GetMin(), x, removed));
    return ZV_OK;
  }
  // The part wraps past the end of the loop.
  while (curves.size() > s1 + 1) RemoveCurve(curves, curves.size() - 1);
  // With 5 curves, s1 = 3 and s2 = 1: curve 4 goes, 3 is cut to end at x, 0 goes, and the old
  // curve 1, now first, is cut to start at y.
  ZV_RTR_CHECK(KeepPiece(curves, s1, curves[s1]->GetNaturalInterval().GetMin(), x, removed));
  for (uint32_t k = 0; k < s2; ++k) RemoveCurve(curves, 0);
  if (curves.size() == 0) return ZV_OK;
  ZV_RTR_CHECK(KeepPiece(curves, 0, y, curves[0]->GetNaturalInterval().GetMax(), removed));
  return ZV_OK;
}

ZvResultCode SplitCurvesAtDiscontinuities(const QkContext& context, uint32_t dimension,
                                          ZvStdVector<QkBSplineCurve*>& curves) {
  // The pieces of every curve gather here in order, so the loop itself changes only once all
  // curves have split.
  ZvStdVector<QkBSplineCurve*> pieces;
  uint32_t room = 0;
  ZvResultCode rc = ZV_OK;
  auto addPiece = [&](const curve* record) -> ZvResultCode {
    QkBSplineCurve* piece = new (context) QkBSplineCurve(dimension, record);
    if (!piece || !piece->GetGwNurbPointer()) {
      delete piece;
      return ZV_OUT_OF_MEMORY;
    }
    if (ZvAppendKeepingOnFailure(pieces, room, piece) != ZV_OK) {
      delete piece;
      return ZV_OUT_OF_MEMORY;
    }
    return ZV_OK;
  };
  for (uint32_t k = 0; k < curves.size() && rc == ZV_OK; ++k) {
    const curve* record = curves[k]->GetGwNurbPointer();
    if (!record) {
      rc = ZV_ASSERT_FAILURE;
      break;
    }
    ZvGexaStack stack;
    double* ranges = nullptr;
    int32_t count = 0;
    // ranges comes back as count + 1 parameter pairs, read below as ranges[2r] and ranges[2r + 1].
    if (N_curg1s(record, 1, &ranges, &count, stack()) != 0) {
      rc = ConvertGexaErrorToQkStatus();
      // A failing call whose error converts to ZV_OK is still a failure.
      if (rc == ZV_OK) rc = ZV_FAIL;
      break;
    }
    // With no pairs, the curve stays whole as a single copied piece.
    if (count <= 0) {
      curve* copy = S_getcus(stack());
      if (!copy || U_curcop(record, copy, stack()) != 0) {
        rc = copy ? ConvertGexaErrorToQkStatus() : ZV_OUT_OF_MEMORY;
        if (rc == ZV_OK) rc = ZV_FAIL;
        break;
      }
      rc = addPiece(copy);
      continue;
    }
    for (int32_t r = 0; r <= count && rc == ZV_OK; ++r) {
      curve* piece = S_getcus(stack());
      if (!piece) {
        rc = ZV_OUT_OF_MEMORY;
        break;
      }
      if (N_toocsg(record, ranges[2 * r], ranges[2 * r + 1], piece, stack(), stack()) != 0) {
        rc = ConvertGexaErrorToQkStatus();
        if (rc == ZV_OK) rc = ZV_FAIL;
        break;
      }
      rc = addPiece(piece);
    }
  }
  if (rc != ZV_OK) {
    for (QkBSplineCurve* c : pieces) delete c;
    ZV_RTR_FAIL_WITH(rc);
  }
  curves.swap(pieces);
  // After the swap, pieces holds the original curves, which the loop owned, so they are deleted
  // here.
  for (QkBSplineCurve* c : pieces) delete c;
  return ZV_OK;
}
