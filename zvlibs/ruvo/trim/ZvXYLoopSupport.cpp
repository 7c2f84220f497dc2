// Lifting XY curves onto a B-spline surface along +Z: points by the kernel's line hits, curves
// by its parallel projection, the projected pieces of the chosen sheet cleaned, oriented along
// the XY curve and chained over its parameter range.
#include "ZvXYLoopSupport.h"

#include <algorithm>
#include <cmath>

#include "ZvCoordinateSystem.h"
#include "ZvGexaErrorStatus.h"
#include "ZvGexaStack.h"
#include "ZvRuvoTrimTrace.h"
#include "qk/QkCurve.h"
#include "qk/QkExtent1d.h"
#include "qk/QkSolutionArray.h"
#include "qk/QkSurface.h"

namespace {

// These values are passed to the kernel's solves as named. kParameterTolerance is the slack
// allowed in XY-curve parameters when pieces are chained and their coverage is checked.
constexpr int32_t kClosestPointOperation = 3;
constexpr int32_t kRequestEveryMinimum = 1;
// Compared with each projected curve's GetType() before it is cast to a B-spline curve.
constexpr int32_t kBSplineCurveType = 14033;
constexpr double kParameterTolerance = 1e-5;

// The line direction used to lift points and the projection direction used for curves, so lifting
// only ever changes z.
const QkVector3d kUp(0.0, 0.0, 1.0);

// Drops the height so that solves and comparisons against the XY curve look at x and y only.
QkVector3d OnXYPlane(const QkVector3d& p) { return QkVector3d(p.x, p.y, 0.0); }

// The parameter of the point's closest point on the curve (1001 when the solve finds none).
ZvResultCode FindPointParameter(const QkCurve* curve, const QkVector3d& point, double tolerance,
                                double& parameter) {
  // Of several minima, the first one the kernel reports is taken; there is no tie-break here,
  // unlike FindXYPointParameter.
  QkSolutionArray solutions;
  ZV_RTR_CHECK(curve->GlobalPointSolve(curve->GetNaturalInterval(), kClosestPointOperation,
                                       point, tolerance, nullptr, nullptr, kRequestEveryMinimum,
                                       solutions));
  if (solutions.GetSize() == 0) ZV_RTR_FAIL_WITH(ZV_FAIL);
  parameter = solutions[0].m_ends[0][0];
  return ZV_OK;
}

// The parameter of the point's foot on the XY plane on the curve; of several equal closest
// points (the two ends of a closed curve) the one nearest to `hint`.
ZvResultCode FindXYPointParameter(const QkCurve* curve, const QkVector3d& point,
                                  double tolerance, double hint, double& parameter) {
  QkSolutionArray solutions;
  ZV_RTR_CHECK(curve->GlobalPointSolve(curve->GetNaturalInterval(), kClosestPointOperation,
                                       OnXYPlane(point), tolerance, nullptr, nullptr,
                                       kRequestEveryMinimum, solutions));
  if (solutions.GetSize() == 0) ZV_RTR_FAIL_WITH(ZV_FAIL);
  parameter = solutions[0].m_ends[0][0];
  // Tie-break among equal closest points. Example: a closed XY curve on [0,1] and a point at its
  // seam give solutions 0 and 1; hint 0.02 selects 0, and hint 0.97 selects 1.
  for (uint32_t i = 1; i < solutions.GetSize(); ++i) {
    const double t = solutions[i].m_ends[0][0];
    if (std::fabs(t - hint) < std::fabs(parameter - hint)) parameter = t;
  }
  return ZV_OK;
}

// The XY-curve parameters over the piece's ends. Where an end lies over both ends of a closed
// XY curve, the one on the piece's side is taken: a point of the piece a little inside that
// end decides.
ZvResultCode FindXYEndParameters(const QkCurve* xyCurve, const QkBSplineCurve* piece,
                                 double tolerance, double& start, double& end) {
  // The inner points lie 1% of the piece's interval away from each end. Example: for an interval
  // of [0,2] they are evaluated at 0.02 and 1.98.
  const QkExtent1d interval = piece->GetNaturalInterval();
  const double a = interval.GetMin(), b = interval.GetMax();
  QkVector3d ps, pe, inS, inE;
  ZV_RTR_CHECK(piece->GetEnds(ps, pe));
  ZV_RTR_CHECK(piece->EvaluatePoint(a + 0.01 * (b - a), inS));
  ZV_RTR_CHECK(piece->EvaluatePoint(b - 0.01 * (b - a), inE));
  double hintS = 0.0, hintE = 0.0;
  // `mid` holds the start of the XY curve's interval; it only breaks ties for the two inner
  // points.
  const double mid = xyCurve->GetNaturalInterval().GetMin();
  ZV_RTR_CHECK(FindXYPointParameter(xyCurve, inS, tolerance, mid, hintS));
  ZV_RTR_CHECK(FindXYPointParameter(xyCurve, inE, tolerance, mid, hintE));
  // Each end is resolved nearest to the parameter of its own inner point. A piece that ends at the
  // seam of a closed curve therefore gets the parameter on the side it comes from, not the other
  // end of the interval.
  ZV_RTR_CHECK(FindXYPointParameter(xyCurve, ps, tolerance, hintS, start));
  ZV_RTR_CHECK(FindXYPointParameter(xyCurve, pe, tolerance, hintE, end));
  return ZV_OK;
}

// A NURBS-library status as a result code: 1000 for none.
ZvResultCode GexaStatus(short status) {
  return status == 0 ? ZvResultCode(ZV_OK) : ConvertGexaErrorToQkStatus();
}

// Replaces the piece by a copy whose removable knots (within the tolerance) are gone.
ZvResultCode CleanUpLiftedPiece(const QkContext& context, QkBSplineCurve*& piece,
                                double tolerance) {
  // The caller's piece is deleted and replaced only after the new curve exists with a NURBS
  // pointer. On any earlier failure the caller keeps, and still owns, the original piece.
  const curve* record = piece->GetGwNurbPointer();
  ZV_RTR_REQUIRE(record != nullptr);
  ZvGexaStack stack;
  curve* copy = nullptr;
  ZV_RTR_CHECK(MakeRawCurve(stack(), copy));
  ZV_RTR_CHECK(GexaStatus(U_curcop(record, copy, stack())));
  ZV_RTR_CHECK(GexaStatus(N_toocra(copy, tolerance, stack())));
  QkBSplineCurve* clean = new (context) QkBSplineCurve(3, static_cast<const void*>(copy));
  if (!clean) ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
  if (!clean->GetGwNurbPointer()) {
    delete clean;
    ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  delete piece;
  piece = clean;
  return ZV_OK;
}

// The piece to chain after the XY parameter x: among the sorted pieces, the one reaching
// farthest beyond x of those that start no later than x (within 1e-5) once a first candidate
// was found; -1 for none.
int32_t FindNextPiece(const ZvStdVector<Curve3dAndXYParameters>& pieces, double x) {
  // The pieces are sorted by XYStart, which allows the early break. Before any candidate is found,
  // pieces that start past x are still accepted, so a gap is crossed to the first piece reaching
  // beyond x. Example: [0,0.4], [0.3,0.7], [0.35,0.5], [0.8,1] with x = 0.4 gives [0.3,0.7];
  // [0.8,1] starts after 0.40001 and breaks the loop. With x = 0.7 the first three do not end
  // beyond x, so [0.8,1] is returned.
  int32_t candidate = -1;
  for (uint32_t i = 0; i < pieces.size(); ++i) {
    const Curve3dAndXYParameters& piece = pieces[i];
    if (candidate >= 0 && piece.XYStart > x + kParameterTolerance) break;
    if (piece.XYEnd > x && (candidate < 0 || piece.XYEnd > pieces[candidate].XYEnd))
      candidate = static_cast<int32_t>(i);
  }
  return candidate;
}

// Deletes the pieces' curves that are still theirs and empties the list.
void DeletePieces(ZvStdVector<Curve3dAndXYParameters>& pieces) {
  // Curves handed on to a result are set to null first, so the curves deleted here are the ones
  // the pieces still hold.
  for (uint32_t i = 0; i < pieces.size(); ++i) delete pieces[i].Curve;
  pieces.clear();
}

// Scope guard that empties its list on every return path, including success. Copying is disabled
// so that the list is cleaned only once.
class PiecesDeleter {
 public:
  explicit PiecesDeleter(ZvStdVector<Curve3dAndXYParameters>& pieces) : m_pieces(pieces) {}
  ~PiecesDeleter() { DeletePieces(m_pieces); }
  PiecesDeleter(const PiecesDeleter&) = delete;
  PiecesDeleter& operator=(const PiecesDeleter&) = delete;

 private:
  ZvStdVector<Curve3dAndXYParameters>& m_pieces;
};

}  // namespace

ZvResultCode ZvXYLoopSupport::LiftXYPointToSurface(const QkBSplineSurface* surface,
                                                   const QkVector3d& xy, double tolerance,
                                                   bool takeFarthest, QkVector3d& lifted) {
  ZV_RTR_REQUIRE(surface != nullptr);
  QkSolutionArray solutions;
  // The vertical line through xy is intersected with the surface over its whole natural domain.
  ZV_RTR_CHECK(surface->GlobalLineIntersect(surface->GetNaturalUVDomain(), xy, kUp, nullptr, 0,
                                            tolerance, solutions));
  if (solutions.GetSize() == 0) ZV_RTR_FAIL_WITH(ZV_FAIL);
  // The seventh entry of each solution is used as the offset along +Z from xy. takeFarthest picks
  // the hit with the largest absolute offset, otherwise the smallest. Example: hits at -2 and 5
  // give 5 when farthest and -2 when nearest.
  double best = solutions[0].m_ends[0][6];
  for (uint32_t i = 1; i < solutions.GetSize(); ++i) {
    const double t = solutions[i].m_ends[0][6];
    if (takeFarthest ? std::fabs(t) > std::fabs(best) : std::fabs(t) < std::fabs(best)) best = t;
  }
  lifted = QkVector3d(xy.x, xy.y, xy.z + best);
  return ZV_OK;
}

ZvResultCode ZvXYLoopSupport::LiftXYPointToSurface(const QkBSplineSurface* surface,
                                                   const QkVector3d& xy, double tolerance,
                                                   bool takeFarthest, QkVector2d& uv) {
  QkVector3d lifted;
  ZV_RTR_CHECK(LiftXYPointToSurface(surface, xy, tolerance, takeFarthest, lifted));
  QkSolutionArray solutions;
  // The lifted point is projected back onto the surface to find its UV. Of several minima the
  // first reported is used.
  ZV_RTR_CHECK(surface->GlobalPointSolve(surface->GetNaturalUVDomain(), kClosestPointOperation,
                                         lifted, tolerance, nullptr, kRequestEveryMinimum,
                                         solutions));
  if (solutions.GetSize() == 0) ZV_RTR_FAIL_WITH(ZV_FAIL);
  uv = QkVector2d(solutions[0].m_ends[0][0], solutions[0].m_ends[0][1]);
  return ZV_OK;
}

ZvResultCode ZvXYLoopSupport::GetSurfaceOrientation(const QkBSplineSurface* surface,
                                                    const QkVector3d& xy, double tolerance,
                                                    bool takeFarthest, bool& upward) {
  QkVector2d uv;
  ZV_RTR_CHECK(LiftXYPointToSurface(surface, xy, tolerance, takeFarthest, uv));
  QkVector3d normal;
  ZV_RTR_CHECK(surface->EvaluateNormal(uv, 1, 1, normal));
  // The sheet faces up where the surface normal at the lifted point has a positive z.
  upward = normal.z > 0.0;
  return ZV_OK;
}

// Orders pieces by XYStart alone, so pieces with equal starts compare equal. std::sort does not
// keep the relative order of such ties.
int ZvXYLoopSupport::ComparePieces(const Curve3dAndXYParameters& a,
                                   const Curve3dAndXYParameters& b) {
  if (a.XYStart < b.XYStart) return -1;
  if (a.XYStart > b.XYStart) return 1;
  return 0;
}

ZvResultCode ZvXYLoopSupport::XYParameterTo3dParameter(const QkBSplineSurface* surface,
                                                       bool takeFarthest,
                                                       const QkBSplineCurve* xyCurve,
                                                       const QkBSplineCurve* liftedCurve,
                                                       double xyParameter, double tolerance,
                                                       double& parameter) {
  // Maps an XY-curve parameter to the lifted curve's parameter: the XY point is lifted onto the
  // chosen sheet, then located on the lifted curve by its closest point.
  QkVector3d p, lifted;
  ZV_RTR_CHECK(xyCurve->EvaluatePoint(xyParameter, p));
  ZV_RTR_CHECK(LiftXYPointToSurface(surface, p, tolerance, takeFarthest, lifted));
  ZV_RTR_CHECK(FindPointParameter(liftedCurve, lifted, tolerance, parameter));
  return ZV_OK;
}

ZvResultCode ZvXYLoopSupport::TrimCurve3dAndXYParameters(const QkBSplineSurface* surface,
                                                         bool takeFarthest,
                                                         const QkBSplineCurve* xyCurve,
                                                         Curve3dAndXYParameters& piece,
                                                         double start, double end,
                                                         double tolerance) {
  double p = 0.0, q = 0.0;
  ZV_RTR_CHECK(XYParameterTo3dParameter(surface, takeFarthest, xyCurve, piece.Curve, start,
                                        tolerance, p));
  ZV_RTR_CHECK(XYParameterTo3dParameter(surface, takeFarthest, xyCurve, piece.Curve, end,
                                        tolerance, q));
  // The two mapped parameters are ordered, so Trim receives a valid range whichever way the lifted
  // curve runs.
  QkExtent1d range(std::min(p, q), std::max(p, q));
  ZV_RTR_CHECK(piece.Curve->Trim(range));
  // The XY range is set to the requested values rather than measured from the trimmed curve.
  piece.XYStart = start;
  piece.XYEnd = end;
  return ZV_OK;
}

ZvResultCode ZvXYLoopSupport::VerifyXYEndpointsLiftToSurface(const QkBSplineSurface* surface,
                                                             const QkBSplineCurve* xyCurve,
                                                             double tolerance,
                                                             bool takeFarthest) {
  QkVector3d ends[2];
  ZV_RTR_CHECK(xyCurve->GetEnds(ends[0], ends[1]));
  for (const QkVector3d& p : ends) {
    QkVector3d lifted;
    // An end with no surface hit below or above it fails through the lift (1001).
    ZV_RTR_CHECK(LiftXYPointToSurface(surface, p, tolerance, takeFarthest, lifted));
    if (std::hypot(lifted.x - p.x, lifted.y - p.y) > tolerance) ZV_RTR_FAIL_WITH(ZV_FAIL);
  }
  return ZV_OK;
}

ZvResultCode ZvXYLoopSupport::VerifyLiftedCurvesAgree(const QkBSplineCurve* xyCurve, double T,
                                                      const ZvStdVector<QkBSplineCurve*>& curves,
                                                      uint32_t first, uint32_t end) {
  // Checks only curves[first, end); a range that is empty or runs past the list is an assertion
  // (1005).
  ZV_RTR_REQUIRE(first < end && end <= curves.size());
  QkVector3d S, E, a, b;
  ZV_RTR_CHECK(xyCurve->GetEnds(S, E));
  ZV_RTR_CHECK(curves[first]->GetEnds(a, b));
  // The chain's ends are compared with the XY curve's ends in plan only. Consecutive curves must
  // meet in 3D within T.
  if ((OnXYPlane(a) - OnXYPlane(S)).Length() > T) ZV_RTR_FAIL_WITH(ZV_FAIL);
  ZV_RTR_CHECK(curves[end - 1]->GetEnds(a, b));
  if ((OnXYPlane(b) - OnXYPlane(E)).Length() > T) ZV_RTR_FAIL_WITH(ZV_FAIL);
  for (uint32_t i = first + 1; i < end; ++i) {
    QkVector3d s0, e0, s1, e1;
    ZV_RTR_CHECK(curves[i - 1]->GetEnds(s0, e0));
    ZV_RTR_CHECK(curves[i]->GetEnds(s1, e1));
    if ((e0 - s1).Length() > T) ZV_RTR_FAIL_WITH(ZV_FAIL);
  }
  return ZV_OK;
}

ZvResultCode ZvXYLoopSupport::TweakCurveEndsTogether(const QkBSplineSurface* surface,
                                                     double tolerance, bool takeFarthest,
                                                     QkBSplineCurve* first,
                                                     QkBSplineCurve* second) {
  ZV_RTR_REQUIRE(first != nullptr && second != nullptr);
  QkVector3d s1, e1, s2, e2;
  ZV_RTR_CHECK(first->GetEnds(s1, e1));
  ZV_RTR_CHECK(second->GetEnds(s2, e2));
  // The meeting point is the XY midpoint of the first curve's end and the second curve's start,
  // lifted onto the chosen sheet.
  const QkVector3d m((e1.x + s2.x) / 2.0, (e1.y + s2.y) / 2.0, 0.0);
  QkVector3d p;
  ZV_RTR_CHECK(LiftXYPointToSurface(surface, m, tolerance, takeFarthest, p));
  for (QkBSplineCurve* c : {first, second})
    if (c->GetDegree() == 1) ZV_RTR_CHECK(c->DegreeElevate(3));
  ZV_RTR_CHECK(first->EditEndPoint(p, 0, nullptr));
  ZV_RTR_CHECK(second->EditEndPoint(p, 1, nullptr));
  return ZV_OK;
}

ZvResultCode ZvXYLoopSupport::ChainPieces(const QkBSplineSurface* surface, bool takeFarthest,
                                          const QkBSplineCurve* xyCurve, double tolerance,
                                          ZvStdVector<Curve3dAndXYParameters>& pieces,
                                          ZvStdVector<QkBSplineCurve*>& lifted,
                                          ZvStdVector<double>* parameters) {
  // Declared first so that every piece left out of the chain is deleted on every exit.
  PiecesDeleter deleter(pieces);  // the pieces that do not join the chain
  if (pieces.size() == 0) ZV_RTR_FAIL_WITH(ZV_FAIL);
  // `lifted` and `parameters` may already hold earlier results. The checks below cover only the
  // entries appended here.
  const uint32_t firstLifted = lifted.size();
  const uint32_t firstParameter = parameters ? parameters->size() : 0;

  // Moves the piece's curve to the result (with its start parameter).
  auto append = [&](Curve3dAndXYParameters& piece) -> ZvResultCode {
    // The piece gives up its curve only after the push succeeds. On a failed push the curve stays
    // with the piece, and the deleter frees it.
    lifted.push_back(piece.Curve);
    if (lifted.IsOkay() != ZV_OK) return ZV_OUT_OF_MEMORY;
    piece.Curve = nullptr;
    if (parameters) {
      parameters->push_back(piece.XYStart);
      if (parameters->IsOkay() != ZV_OK) return ZV_OUT_OF_MEMORY;
    }
    return ZV_OK;
  };

  // The chain starts from the piece reaching farthest among those that start at the smallest
  // XYStart (within 1e-5).
  int32_t current = FindNextPiece(pieces, pieces[0].XYStart);
  if (current < 0) ZV_RTR_FAIL_WITH(ZV_FAIL);
  ZV_RTR_CHECK(append(pieces[current]));
  // The chained piece's own pointer is null after append, so its curve is tracked here.
  QkBSplineCurve* currentCurve = lifted.back();
  for (;;) {
    const int32_t next = FindNextPiece(pieces, pieces[current].XYEnd);
    if (next < 0) break;
    Curve3dAndXYParameters& a = pieces[current];
    Curve3dAndXYParameters& b = pieces[next];
    const double s1 = a.XYStart, e1 = a.XYEnd, s2 = b.XYStart, e2 = b.XYEnd;
    // Overlapping pieces are cut so that the one with the longer exclusive part keeps the overlap.
    // Example: a = [0,0.6], b = [0.2,1]: 0.4 > 0.2, so b is cut to [0.6,1]. With b = [0.5,1]: 0.4
    // < 0.5, so a is cut to [0,0.5].
    if (std::min(e1, e2) - std::max(s1, s2) > kParameterTolerance) {
      if (e2 - e1 > s2 - s1) {
        ZV_RTR_CHECK(TrimCurve3dAndXYParameters(surface, takeFarthest, xyCurve, b, e1, e2,
                                                tolerance));
      } else {
        // The current piece is already in the result: it is cut there.
        Curve3dAndXYParameters chained{currentCurve, s1, e1};
        ZV_RTR_CHECK(TrimCurve3dAndXYParameters(surface, takeFarthest, xyCurve, chained, s1, s2,
                                                tolerance));
        a.XYStart = chained.XYStart;
        a.XYEnd = chained.XYEnd;
      }
    }
    ZV_RTR_CHECK(append(b));
    currentCurve = lifted.back();
    current = next;
  }

  // The chain is verified at 10 times the tolerance, over the newly appended curves only.
  ZV_RTR_CHECK(VerifyLiftedCurvesAgree(xyCurve, 10.0 * tolerance, lifted, firstLifted,
                                       lifted.size()));
  if (parameters) {
    // One more parameter than curves: each curve's start, then the last curve's end. Example:
    // curves over [0,0.5] and [0.5,1] give 0, 0.5, 1.
    parameters->push_back(pieces[current].XYEnd);
    if (parameters->IsOkay() != ZV_OK) ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
    const ZvStdVector<double>& values = *parameters;
    bool rising = true;
    for (uint32_t i = firstParameter + 1; i < values.size(); ++i)
      rising = rising && values[i] > values[i - 1];
    ZV_RTR_CHECK(ZV_RTR_ASSERT2(rising));
    const QkExtent1d interval = xyCurve->GetNaturalInterval();
    ZV_RTR_CHECK(ZV_RTR_ASSERT2(std::fabs(values[firstParameter] - interval.GetMin()) <=
                                kParameterTolerance));
    ZV_RTR_CHECK(
        ZV_RTR_ASSERT2(std::fabs(values.back() - interval.GetMax()) <= kParameterTolerance));
  }
  return ZV_OK;
}

ZvResultCode ZvXYLoopSupport::LiftXYCurveToSurface(const QkContext& context,
                                                   const QkBSplineSurface* surface,
                                                   const QkBSplineCurve* xyCurve,
                                                   double tolerance, bool takeFarthest,
                                                   ZvStdVector<QkBSplineCurve*>& lifted,
                                                   ZvStdVector<double>* parameters) {
  ZV_RTR_REQUIRE(surface != nullptr && xyCurve != nullptr);
  // The XY ends are checked before any projection, so an XY curve whose ends miss the surface
  // fails before any curves are made.
  ZV_RTR_CHECK(VerifyXYEndpointsLiftToSurface(surface, xyCurve, tolerance, takeFarthest));
  // T serves as the projection's tolerance and as the knot-cleanup tolerance.
  const double T = 10.0 * tolerance;

  QkTA<QkCurve*> projected;
  // rc is checked only after the guard below exists, so curves made by a failing projection are
  // still freed.
  ZvResultCode rc = surface->CreateParallelProjectionCurves(
      context, surface->GetNaturalUVDomain(), *xyCurve, kUp, nullptr, &T, nullptr, projected,
      nullptr);
  // Whatever the projection made is ours; each curve leaves this list when it is taken.
  struct ProjectedDeleter {
    QkTA<QkCurve*>& list;
    ~ProjectedDeleter() {
      for (uint32_t i = 0; i < list.GetSize(); ++i) delete list[i];
    }
  } projectedDeleter{projected};
  if (rc != ZV_OK) ZV_RTR_FAIL_WITH(rc);
  if (projected.GetSize() == 0) ZV_RTR_FAIL_WITH(ZV_FAIL);

  ZvStdVector<Curve3dAndXYParameters> pieces;
  PiecesDeleter piecesDeleter(pieces);
  for (uint32_t i = 0; i < projected.GetSize(); ++i) {
    // A curve that is not a B-spline fails with 1005; the projected curves not yet taken are freed
    // by the guard.
    if (projected[i]->GetType() != kBSplineCurveType) ZV_RTR_FAIL_WITH(ZV_ASSERT_FAILURE);
    QkBSplineCurve* piece = static_cast<QkBSplineCurve*>(projected[i]);
    // Ownership moves to the piece list before the push, so a failed push has to delete the curve
    // here.
    projected[i] = nullptr;
    Curve3dAndXYParameters record{piece, 0.0, 0.0};
    pieces.push_back(record);
    if (pieces.IsOkay() != ZV_OK) {
      delete piece;
      ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
    }
    Curve3dAndXYParameters& kept = pieces.back();
    QkVector3d start, end, onSheet;
    ZV_RTR_CHECK(piece->GetEnds(start, end));
    ZV_RTR_CHECK(LiftXYPointToSurface(surface, OnXYPlane(start), tolerance, takeFarthest,
                                      onSheet));
    // Pieces lying on another sheet are dropped: the start's plan position is lifted onto the
    // chosen sheet and compared with the start itself. Example: with tolerance 0.001, a distance
    // of 0.5 is above 0.1, so the piece is dropped.
    if ((start - onSheet).Length() > 100.0 * tolerance) {
      // On another sheet of the surface.
      delete kept.Curve;
      pieces.pop_back();
      continue;
    }
    // The piece is cleaned before its XY end parameters are measured on the cleaned curve.
    ZV_RTR_CHECK(CleanUpLiftedPiece(context, kept.Curve, T));
    ZV_RTR_CHECK(FindXYEndParameters(xyCurve, kept.Curve, tolerance, kept.XYStart, kept.XYEnd));
    // Reversed pieces are turned to run with the XY curve. The swap keeps XYStart ≤ XYEnd, which
    // the sorting and FindNextPiece rely on.
    if (kept.XYEnd < kept.XYStart) {
      QkExtent1d reversed;
      ZV_RTR_CHECK(kept.Curve->ReverseParameterization(kept.Curve->GetNaturalInterval(),
                                                       reversed));
      std::swap(kept.XYStart, kept.XYEnd);
    }
  }
  if (pieces.size() == 0) ZV_RTR_FAIL_WITH(ZV_FAIL);
  // The sort by XY start lets FindNextPiece stop at the first piece that starts too late.
  std::sort(pieces.begin(), pieces.end(),
            [](const Curve3dAndXYParameters& a, const Curve3dAndXYParameters& b) {
              return ComparePieces(a, b) < 0;
            });
  ZV_RTR_CHECK(ChainPieces(surface, takeFarthest, xyCurve, tolerance, pieces, lifted,
                           parameters));
  return ZV_OK;
}
