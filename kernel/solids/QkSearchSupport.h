// Internal support of the kernel stand-in's searches on curves and surfaces (point solves,
// drops, lifts, approximation, tessellation, intersections, property analysis): checks on entry,
// the work budget, sampling at the knots, evaluation with as many derivatives as a class gives,
// and the closest-point core that the members share.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "QkGeomSupport.h"
#include "qk/QkCurve.h"
#include "qk/QkSolutionArray.h"
#include "qk/QkSurface.h"

namespace qks {

// A work budget in evaluations: a search that would need more ends in 1001.
class Budget {
 public:
  explicit Budget(int64_t evaluations) : m_left(evaluations) {}
  // False (reported as 1001 by the caller) once the budget is spent.
  bool Spend(int64_t n) {
    m_left -= n;
    return m_left >= 0;
  }

 private:
  int64_t m_left;
};
constexpr int64_t kSearchBudget = 4000000;
int32_t OverBudget(const char* file, uint32_t line);
#define QKS_OVER_BUDGET() qks::OverBudget(__FILE__, __LINE__)

// The checks on entry of a heavy member: a record-backed class's record passes the evaluators'
// checks (degree 1 .. 25, enough poles, finite non-decreasing clamped knots, inner multiplicity
// at most the degree, finite poles, positive weights); 1001 with the NURBS library's reason.
// Other classes: a finite interval or domain with min < max.
int32_t CheckCurve(const QkCurve& c, const char* file, uint32_t line);
int32_t CheckSurface(const QkSurface& s, const char* file, uint32_t line);
#define QKS_CHECK_CURVE(c) qks::CheckCurve((c), __FILE__, __LINE__)
#define QKS_CHECK_SURFACE(s) qks::CheckSurface((s), __FILE__, __LINE__)

// The interval clipped to the curve's natural interval (a reversed one swapped): 1001 when it is
// not finite or nothing is left.
int32_t ClipInterval(const QkCurve& c, const QkExtent1d& given, QkExtent1d& out, const char* file,
                     uint32_t line);
int32_t ClipDomain(const QkSurface& s, const QkExtent2d& given, QkExtent2d& out, const char* file,
                   uint32_t line);

// Parameters over [a, b]: its ends, the curve's distinct knots inside it, and `perSpan` - 1
// points inside each span, at least `least` spans in all.
int32_t SpanSamples(const QkCurve& c, const QkExtent1d& interval, uint32_t perSpan,
                    uint32_t least, std::vector<double>& out, Budget& budget);
// The same for one direction of a surface over the domain.
int32_t SpanSamples(const QkSurface& s, QkSurfParamType direction, const QkExtent2d& domain,
                    uint32_t perSpan, uint32_t least, std::vector<double>& out, Budget& budget);

// Point and derivatives at t: out[0] the point, out[1], out[2] the first and second derivatives
// where the class gives them (a record's own; other classes one derivative through Evaluate).
// Answers the number of derivatives found (0 .. 2), or -1 when the point cannot be evaluated.
int CurveDerivs(const QkCurve& c, double t, int side, QkVector3d out[3]);
// The same on a surface: out[0] the point, out[1] du, out[2] dv, out[3] duu, out[4] duv,
// out[5] dvv.
int SurfaceDerivs(const QkSurface& s, const QkVector2d& uv, int uSide, int vSide,
                  QkVector3d out[6]);

// A foot of a point solve: parameters (u alone on a curve), the point and its distance.
struct Foot {
  double u = 0, v = 0;
  QkVector3d point;
  double d = 0;
};

// The closest points of `point` on the curve over the interval (clipped), as the point solves
// answer them: requested 1 every global minimum within the tolerance of the best (a row of equal
// minima as its two ends), 0 the best only; best first, ties by parameter; those farther than
// *bound dropped. An empty list is a miss (1000).
int32_t CurveFeet(const QkCurve& c, const QkExtent1d& interval, const QkVector3d& point,
                  double tolerance, const double* bound, int32_t requested,
                  std::vector<Foot>& feet);
// The same on a surface over the UV box (ties by u then v).
int32_t SurfaceFeet(const QkSurface& s, const QkExtent2d& box, const QkVector3d& point,
                    double tolerance, const double* bound, int32_t requested,
                    std::vector<Foot>& feet);

// Newton steps from the foot's parameters to the nearest foot of `point` nearby, inside the
// interval or box (the foot's point and distance are set).
void PolishOnCurve(const QkCurve& c, const QkExtent1d& interval, const QkVector3d& point, Foot& f);
void PolishOnSurface(const QkSurface& s, const QkExtent2d& box, const QkVector3d& point, Foot& f);

// Where a curve dropped onto a surface with closed directions crosses a seam between two samples
// at ta and tb: the parameter (by bisection) where the foot of the curve's point, polished from
// the foot at the bracket's end in copy `copyA` of the box (whole widths along u and v; `guessA`
// to begin with), is no longer nearer than the one polished from its end in copy `copyB`; where
// both reach one point (a closed form's foot), where that foot's parameter, unwrapped between
// the two ends, passes from one copy into the other.
double SeamCrossing(const QkSurface& s, const QkExtent2d& box, const QkCurve& c, double ta,
                    double tb, const QkVector2d& guessA, const QkVector2d& copyA,
                    const QkVector2d& guessB, const QkVector2d& copyB);

// Appends a solution of type 1 (a point) or 3 (an overlap, end 1 its far end): 1002 when the
// array cannot grow.
int32_t AddSolution(QkSolutionArray& solutions, int32_t kind, const double end0[6],
                    const double* end1);
int32_t AddFoot(QkSolutionArray& solutions, const Foot& f);

// The copies (whole widths along u and v from the box) of a drop's samples, those on a seam given
// to a side of it: `onSeam[i]` says whether sample i lies on the seam of u (first) and of v
// (second), within rounding. Samples on a seam at the curve's start take the copy of the first
// sample off it (the side the curve runs into; a curve cut where it crosses a seam starts on
// it, and a span a hair long there holds several samples on it), every other the copy of the
// sample before it; so no piece of no length is cut off at the start or the end.
void JoinSeamCopies(const std::vector<std::pair<bool, bool>>& onSeam,
                    std::vector<std::pair<double, double>>& copies);

// The size of a curve over an interval, or of a surface over a box (the diagonal of the box of
// samples; 1 when it cannot be sampled).
double CurveSize(const QkCurve& c, const QkExtent1d& interval);
double SurfaceSize(const QkSurface& s, const QkExtent2d& box);

}  // namespace qks
