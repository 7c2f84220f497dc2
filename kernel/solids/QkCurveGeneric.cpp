// The generic slots of the kernel's curve base: they work on any curve, the system's own
// subclasses included, through its virtual evaluation and interval only. A subclass's interval
// is checked (finite, min < max) before it is sampled; an Evaluate that answers 1001 for a
// derivative is read as "cannot", and points alone are used then.
#include <algorithm>
#include <cmath>
#include <vector>

#include "QkGeomSupport.h"
#include "QkSearchSupport.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkIsoCurve.h"
#include "qk/QkSurface.h"

namespace {

// Nodes and weights of 5-point Gauss-Legendre quadrature on [-1, 1].
constexpr double kGaussX[5] = {-0.9061798459386640, -0.5384693101056831, 0.0,
                               0.5384693101056831, 0.9061798459386640};
// The five weights sum to 2, the length of [-1, 1], so scaling each by half of a span's length
// makes the rule integrate over that span.
constexpr double kGaussW[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889,
                               0.4786286704993665, 0.2369268850561891};

// Points of the curve at n + 1 equal steps over the interval; false when one fails.
bool Sample(const QkCurve& c, const QkExtent1d& interval, uint32_t n, std::vector<QkVector3d>& out) {
  // With n of 0 only the interval's maximum is sampled, since the end case comes before the
  // division by n.
  out.resize(n + 1);
  for (uint32_t i = 0; i <= n; ++i) {
    // The last sample is taken from GetMax itself rather than from the fraction 1, so it lands
    // exactly on the end whatever the rounding of Evaluate.
    const double t = i == n ? interval.GetMax() : interval.Evaluate(static_cast<double>(i) / n);
    // A non-finite point counts as a failure like a failed evaluation; out is then left partly
    // filled and callers must not read it.
    if (c.EvaluatePoint(t, out[i]) != 1000 || !qkg::Finite(out[i])) return false;
  }
  return true;
}

// The length of the diagonal of the samples' bounding box, used as the curve's size for relative
// tolerances; 0 when there are no points.
double Diagonal(const std::vector<QkVector3d>& points) {
  QkExtent3d box;
  for (const QkVector3d& p : points) box.AddPoint3d(p);
  return points.empty() ? 0.0 : box.GetSize().Length();
}

// The curve's natural interval, checked.
int32_t NaturalInterval(const QkCurve& c, QkExtent1d& interval) {
  interval = c.GetNaturalInterval();
  return QKG_CHECK_INTERVAL(interval);
}

// The lengths a plain B-spline curve gave last, kept per thread by its record's contents, the
// interval and the number of steps: a loop's checks ask each curve's length again and again.
// Only for the plain class, whose points follow from its record alone.
struct KeptLength {
  // print 0 stands for a curve that is not kept, so an empty entry never matches a real lookup.
  uint64_t print = 0;
  double a = 0, b = 0;
  uint32_t samples = 0;
  double length = 0;
};
// A fixed ring of entries per thread, so no locking is needed between threads asking for lengths.
constexpr size_t kKeptLengths = 64;
thread_local KeptLength t_lengths[kKeptLengths];

}  // namespace

// Sums 5-point Gauss-Legendre quadrature of the speed over n equal spans; if any derivative fails
// or is not finite, the whole sum is dropped for chords through 16 n + 1 points. Example: one span
// over [0, 2] has half 1 and mid 1, so a constant speed v gives 2 v.
double QkCurve::ApproximateLength(const QkExtent1d& interval, uint32_t samples) const {
  if (QKG_CHECK_INTERVAL(interval) != 1000) return 0.0;
  // Zero samples is taken as one span.
  const uint32_t n = std::max<uint32_t>(samples, 1);
  const uint64_t print = qkg::PlainPrint(*this);
  // An entry matches only on the same print, the exact same ends and the same span count, so a
  // different sampling is measured afresh.
  if (print != 0)
    if (const KeptLength* kept = qkg::FindKept(t_lengths, [&](const KeptLength& k) {
          return k.print == print && k.a == interval.GetMin() && k.b == interval.GetMax() &&
                 k.samples == n;
        }))
      return kept->length;
  double length = 0.0;
  QkVector3d values[2];
  bool derivatives = true;
  for (uint32_t i = 0; i < n && derivatives; ++i) {
    const double a = interval.Evaluate(static_cast<double>(i) / n);
    // The last span ends exactly at the maximum, matching the samples of Sample.
    const double b = i + 1 == n ? interval.GetMax() : interval.Evaluate(static_cast<double>(i + 1) / n);
    const double half = 0.5 * (b - a), mid = 0.5 * (a + b);
    for (int k = 0; k < 5; ++k) {
      // values[1] holds the first derivative; its length is the speed at the Gauss node.
      if (Evaluate(mid + half * kGaussX[k], 1, 2, values) != 1000 || !qkg::Finite(values[1])) {
        derivatives = false;
        break;
      }
      length += kGaussW[k] * half * values[1].Length();
    }
  }
  // Only the quadrature result is kept; the chord fallback is recomputed each time.
  if (derivatives) {
    if (print != 0)
      qkg::MakeRoom(t_lengths) = KeptLength{print, interval.GetMin(), interval.GetMax(), n, length};
    return length;
  }
  // Points only: chords, 16 per span.
  std::vector<QkVector3d> points;
  // On failure the error is reported and 0.0 is returned, so a caller sees a zero length.
  if (!Sample(*this, interval, 16 * n, points)) {
    QKG_FAIL(1001, "curve cannot be evaluated");
    return 0.0;
  }
  // The partial quadrature sum from before the failing evaluation is discarded.
  length = 0.0;
  for (size_t i = 1; i < points.size(); ++i) length += points[i].DistanceBetween(points[i - 1]);
  return length;
}

// Samples 257 points, boxes them, widens the box and merges it into the caller's box, which is
// never reset here.
int32_t QkCurve::CalculateBoundingBox(const QkExtent1d& interval, QkExtent3d& box,
                                      QkPseudoBox* pseudoBox) const {
  int32_t rc = QKG_CHECK_INTERVAL(interval);
  if (rc != 1000) return rc;
  std::vector<QkVector3d> points;
  if (!Sample(*this, interval, 256, points)) return QKG_FAIL(1001, "curve cannot be evaluated");
  // The largest chord deviation a sampled curve can hide is about a few percent of a chord;
  // widen by the longest chord / 16.
  double chord = 0.0;
  for (size_t i = 1; i < points.size(); ++i)
    chord = std::fmax(chord, points[i].DistanceBetween(points[i - 1]));
  QkExtent3d local;
  for (const QkVector3d& p : points) local.AddPoint3d(p);
  // Example: a longest chord of 1.6 widens the box by 0.1.
  local.ExpandAbsolute(chord / 16.0);
  box.AddPoint3d(local.GetMin());
  box.AddPoint3d(local.GetMax());
  // The pseudo box gets the raw samples, without the widening.
  if (pseudoBox)
    for (const QkVector3d& p : points) pseudoBox->AddPoint3d(p);
  return 1000;
}

// Only the two ends of the natural interval, each with multiplicity degree + 1 (4 and 4 for a
// cubic), as for a single clamped Bezier span.
int32_t QkCurve::GetKnots(QkTA<double>& knots, QkTA<uint32_t>* multiplicities) const {
  QkExtent1d interval;
  const int32_t rc = NaturalInterval(*this, interval);
  if (rc != 1000) return rc;
  knots.ReSet();
  knots.Add(interval.GetMin());
  knots.Add(interval.GetMax());
  if (multiplicities) {
    multiplicities->ReSet();
    multiplicities->Add(GetDegree() + 1);
    multiplicities->Add(GetDegree() + 1);
  }
  // The sizes are checked after adding, so a failed allocation shows as a short array.
  if (knots.GetSize() != 2 || (multiplicities && multiplicities->GetSize() != 2))
    return QKG_FAIL(1002, "no memory for the knots");
  return 1000;
}

// Compares only the first and last of 17 samples; the others serve only to size the default
// tolerance.
int QkCurve::IsClosed(const QkExtent1d& interval, double tolerance) const {
  if (QKG_CHECK_INTERVAL(interval) != 1000) return 0;
  std::vector<QkVector3d> points;
  if (!Sample(*this, interval, 16, points)) return 0;
  // A tolerance of 0 or below falls back to 1e-9 of the diagonal, at least 1e-9: a diagonal of 500
  // gives 5e-7, one of 0.2 gives 1e-9.
  const double tol = tolerance > 0.0 ? tolerance : 1e-9 * std::fmax(1.0, Diagonal(points));
  return points.front().DistanceBetween(points.back()) <= tol ? 1 : 0;
}

int QkCurve::IsPeriodic(const QkExtent1d& interval, int flag) const {
  (void)flag;
  // Periodic needs closed at the default tolerance plus matching tangent directions at both ends.
  if (!IsClosed(interval, 0.0)) return 0;
  QkVector3d start[2], end[2];
  // The start is evaluated from side 2 and the end from side 1, so each tangent comes from inside
  // the interval.
  if (Evaluate(interval.GetMin(), 1, 2, start) != 1000 ||
      Evaluate(interval.GetMax(), 1, 1, end) != 1000)
    return 0;
  const double a = start[1].Length(), b = end[1].Length();
  // A zero or non-finite speed at either end gives no direction and counts as not periodic.
  if (!(a > 0.0) || !(b > 0.0)) return 0;
  const QkVector3d ta = start[1] * (1.0 / a), tb = end[1] * (1.0 / b);
  // The angle from atan2 of the cross product's length and the dot product stays accurate near 0,
  // where acos of the dot would not; the limit is 1e-6 radians.
  return std::atan2((ta * tb).Length(), ta.Dot(tb)) <= 1e-6 ? 1 : 0;
}

// Returns 0 when the natural interval is not usable; otherwise 1 only when every pole, or else
// every sample and the length, stays within the tolerance.
int QkCurve::IsDegenerate(double tolerance) const {
  QkExtent1d interval;
  if (NaturalInterval(*this, interval) != 1000) return 0;
  if (IsKindOf(14033)) {
    // A B-spline whose poles all lie within the tolerance of the first.
    const curve* c = static_cast<const QkBSplineCurve*>(this)->GetGwNurbPointer();
    // Every pole within the tolerance of the first settles it at once; otherwise the sampled test
    // below still runs.
    if (c && c->n >= 0) {
      double x0, y0, z0;
      A_exteco(&c->P[0], &x0, &y0, &z0);
      bool small = true;
      for (int32_t i = 1; i <= c->n && small; ++i) {
        double x, y, z;
        A_exteco(&c->P[i], &x, &y, &z);
        small = QkVector3d(x, y, z).DistanceBetween(QkVector3d(x0, y0, z0)) <= tolerance;
      }
      if (small) return 1;
    }
  }
  std::vector<QkVector3d> points;
  if (!Sample(*this, interval, 32, points)) return 0;
  for (const QkVector3d& p : points)
    if (p.DistanceBetween(points.front()) > tolerance) return 0;
  // Samples near one point are not enough: a curve that leaves and comes back between samples
  // shows in its length.
  return ApproximateLength(interval, 16) <= tolerance ? 1 : 0;
}

// Returns 1 with the first sample and the unit chord direction when every sample lies within the
// tolerance of the chord's line and moves forward along it.
int QkCurve::IsLine(uint32_t samples, double tolerance, QkVector3d& point,
                    QkVector3d& direction) const {
  QkExtent1d interval;
  if (NaturalInterval(*this, interval) != 1000) return 0;
  std::vector<QkVector3d> points;
  // At least two spans, so there is at least one interior point to test.
  if (!Sample(*this, interval, std::max<uint32_t>(samples, 2), points)) return 0;
  const QkVector3d chord = points.back() - points.front();
  const double length = chord.Length();
  // A chord no longer than the tolerance (or 1e-12) gives no direction to test against.
  if (!(length > tolerance) || !(length > 1e-12)) return 0;
  const QkVector3d unit = chord * (1.0 / length);
  // Starting below 0 lets the first point, at 0 along, pass.
  double previous = -tolerance;
  for (const QkVector3d& p : points) {
    const QkVector3d d = p - points.front();
    const double along = d.Dot(unit);
    if ((d - unit * along).Length() > tolerance) return 0;
    // Example: with tolerance 0.01 and positions 0, 0.5, 0.48 along the chord, 0.48 is below 0.49
    // and the curve is rejected.
    if (along < previous - tolerance) return 0;  // runs back: not a simple straight
    previous = std::fmax(previous, along);
  }
  point = points.front();
  direction = unit;
  return 1;
}

int32_t QkCurve::CreatePlaneProjection(const QkContext& context, int kind,
                                       const QkVector3d& point, const QkVector3d& normal,
                                       const QkVector3d& direction, QkCurve*& curve) const {
  (void)kind;
  if (!qkg::Finite(point) || !qkg::Finite(normal) || !qkg::Finite(direction))
    return QKG_FAIL(1001, "projection input not finite");
  const double nn = normal.Length();
  if (!(nn > 1e-12)) return QKG_FAIL(1007, "zero plane normal");
  const QkVector3d n = normal * (1.0 / nn);
  const double dn = direction.Dot(n);
  // A direction within 1e-12 of the plane, relative to its length when above 1, has no
  // intersection to project along.
  if (!(std::fabs(dn) > 1e-12 * std::fmax(1.0, direction.Length())))
    return QKG_FAIL(1007, "projection direction parallel to the plane");
  // A curve of another class is approximated first (within 1e-9 of its size, its knots kept
  // as breaks), as its iso-curves are, and the approximation projected.
  QkBSplineCurve* approximation = nullptr;
  if (!IsKindOf(14033)) {
    const QkExtent1d range = GetNaturalInterval();
    if (QKG_CHECK_INTERVAL(range) != 1000) return 1001;
    QkTA<double> breaks;
    QkTA<double> knots;
    // Knots are kept as breaks only up to 200 of them; with fewer than two, the interval's ends
    // are used.
    if (GetKnots(knots, nullptr) == 1000 && knots.GetSize() <= 200)
      for (uint32_t i = 0; i < knots.GetSize(); ++i) breaks.Add(knots[i]);
    if (breaks.GetSize() < 2) {
      breaks.ReSet();
      breaks.Add(range.GetMin());
      breaks.Add(range.GetMax());
    }
    const double tolerance = 1e-9 * std::fmax(1.0, qks::CurveSize(*this, range));
    double achieved = 0.0;
    const int32_t rc = ApproximateCurve(context, 0, breaks, tolerance, achieved, approximation, 0);
    if (rc != 1000) return rc;
  }
  // Owns the approximation, deleting it on every return below, on success as well; the result is a
  // separate new curve.
  struct Dropped {
    QkBSplineCurve* curve;
    ~Dropped() { delete curve; }
  } dropped{approximation};
  // p -> p - ((p - O) . n / (d . n)) d is affine: projecting the poles projects the curve.
  QkMatrix m(4, 4);
  // Column c is the image of axis c under the linear part: axis - d (axis . n) / (d . n).
  for (int c = 0; c < 3; ++c) {
    QkVector3d axis(c == 0, c == 1, c == 2);
    const QkVector3d image = axis - direction * (axis.Dot(n) / dn);
    m.SetAt(0, c, image.x);
    m.SetAt(1, c, image.y);
    m.SetAt(2, c, image.z);
  }
  // The constant part: the map is p - d (p . n) / dn + d (O . n) / dn.
  const QkVector3d shift = direction * (point.Dot(n) / dn);
  m.SetAt(0, 3, shift.x);
  m.SetAt(1, 3, shift.y);
  m.SetAt(2, 3, shift.z);
  m.SetAt(3, 0, 0.0);
  m.SetAt(3, 1, 0.0);
  m.SetAt(3, 2, 0.0);
  m.SetAt(3, 3, 1.0);
  // The projection is singular (rank 2): apply it to the poles directly.
  const QkBSplineCurve* self =
      approximation ? approximation : static_cast<const QkBSplineCurve*>(this);
  const ::curve* src = self->GetGwNurbPointer();
  if (!src || U_curval(src) != 0) return src ? QKG_NURBS_FAIL() : QKG_FAIL(1001, "no record");
  qkg::WorkStack work;
  ::curve out;
  U_inicur(&out);
  if (U_curcop(src, &out, work.get()) != 0 || U_cur2t3(&out) != 0) return QKG_NURBS_FAIL();
  // The map is affine, so changing the Cartesian poles and keeping the weights maps rational
  // curves as well.
  for (int32_t i = 0; i <= out.n; ++i) {
    cpoint& P = out.P[i];
    const QkVector3d p(P.x, P.y, P.z);
    P.x = m.GetAt(0, 0) * p.x + m.GetAt(0, 1) * p.y + m.GetAt(0, 2) * p.z + m.GetAt(0, 3);
    P.y = m.GetAt(1, 0) * p.x + m.GetAt(1, 1) * p.y + m.GetAt(1, 2) * p.z + m.GetAt(1, 3);
    P.z = m.GetAt(2, 0) * p.x + m.GetAt(2, 1) * p.y + m.GetAt(2, 2) * p.z + m.GetAt(2, 3);
  }
  QkBSplineCurve* made = nullptr;
  const int32_t rc = qkg::NewCurve(context, 3, &out, made);
  if (rc == 1000) curve = made;
  return rc;
}

namespace {

// The polynomial of the Bezier segment (homogeneous poles H over [u0, u1]) over [from, to]:
// the blossom at (from^(p-i), to^i).
void Reblossom(const std::vector<cpoint>& bez, bool rational, double u0, double u1, double from,
               double to, std::vector<cpoint>& out) {
  // Each output pole i is the blossom at p - i copies of from and i copies of to, which makes it
  // the Bezier pole of the same polynomial over [from, to].
  const size_t p = bez.size() - 1;
  out.resize(p + 1);
  for (size_t i = 0; i <= p; ++i) {
    // The homogeneous poles are rebuilt for every i, because de Casteljau's levels overwrite them.
    std::vector<double> h(4 * (p + 1));
    for (size_t k = 0; k <= p; ++k) {
      double x, y, z, w;
      A_extcpc(&bez[k], &x, &y, &z, &w);
      if (!rational) w = 1.0;
      h[4 * k] = w * x;
      h[4 * k + 1] = w * y;
      h[4 * k + 2] = w * z;
      h[4 * k + 3] = w;
    }
    for (size_t level = 1; level <= p; ++level) {
      // Example: p of 3 and i of 1 run levels at from, from, to, giving the blossom at (from,
      // from, to).
      const double t = level <= p - i ? from : to;
      const double s = (t - u0) / (u1 - u0);
      for (size_t k = 0; k + level <= p; ++k)
        for (int c = 0; c < 4; ++c) h[4 * k + c] = (1.0 - s) * h[4 * k + c] + s * h[4 * (k + 1) + c];
    }
    // Dividing by the weight gives Cartesian poles; a non-rational segment had weight 1 and gets
    // no weight.
    const double w = h[3];
    out[i].x = h[0] / w;
    out[i].y = h[1] / w;
    out[i].z = h[2] / w;
    out[i].w = rational ? w : GX_NO_WEIGHT;
  }
}

}  // namespace

// Continues the end span's own polynomial to the parameter to, so the curve is unchanged on its
// interval and as smooth across the joint as inside a span.
int32_t QkCurve::CreateExtendedCurve(const QkContext& context, double to, int32_t continuity,
                                     QkCurve*& extended, int flag) const {
  (void)continuity;
  (void)flag;
  if (!IsKindOf(14033))
    return QKG_FAIL(1001, "extension of this curve class not built yet in the kernel stand-in");
  if (!std::isfinite(to)) return QKG_FAIL(1001, "extension parameter not finite");
  const curve* src = static_cast<const QkBSplineCurve*>(this)->GetGwNurbPointer();
  if (!src || U_curval(src) != 0) return src ? QKG_NURBS_FAIL() : QKG_FAIL(1001, "no record");
  double a, b;
  U_curpar(src, &a, &b);
  // to must lie strictly outside [a, b]; its side picks which end is extended.
  if (to >= a && to <= b) return QKG_FAIL(1007, "extension parameter inside the curve");
  const bool atEnd = to > b;
  qkg::WorkStack work;
  // The end span as a Bezier segment.
  const int32_t count = src->n + src->p + 2;
  double s0 = a, s1 = b;
  // The end span runs from the last knot below b, or from a to the first knot above a.
  if (atEnd) {
    for (int32_t i = count - 1; i >= 0; --i)
      if (src->U[i] < b) {
        s0 = src->U[i];
        break;
      }
  } else {
    for (int32_t i = 0; i < count; ++i)
      if (src->U[i] > a) {
        s1 = src->U[i];
        break;
      }
  }
  curve span;
  U_inicur(&span);
  if (N_toocsg(src, s0, s1, &span, work.get(), work.get()) != 0) return QKG_NURBS_FAIL();
  const bool rational = U_iscurr(&span) != 0;
  std::vector<cpoint> bez(span.P, span.P + span.n + 1), ext;
  // Example: a cubic on [0, 1] whose last interior knot is 0.75, extended to 1.5: the span [0.75,
  // 1] is reblossomed over [1, 1.5].
  Reblossom(bez, rational, s0, s1, atEnd ? b : to, atEnd ? to : a, ext);
  const int p = span.p;
  // T clamps both ends with p + 1 copies, here {1, 1, 1, 1, 1.5, 1.5, 1.5, 1.5}, making the piece
  // a single Bezier span.
  std::vector<double> T(2 * p + 2), W(p + 1);
  std::vector<point> P(p + 1);
  for (int i = 0; i <= p; ++i) {
    T[i] = atEnd ? b : to;
    T[p + 1 + i] = atEnd ? to : a;
    P[i] = point{ext[i].x, ext[i].y, ext[i].z};
    W[i] = rational ? ext[i].w : 1.0;
  }
  curve piece;
  U_inicur(&piece);
  if (N_igs126(p, p, T.data(), W.data(), P.data(), T[p], T[p + 1], &piece, work.get()) != 0)
    return QKG_NURBS_FAIL();
  curve whole;
  U_inicur(&whole);
  if (U_curcop(src, &whole, work.get()) != 0 || U_cur2t3(&whole) != 0) return QKG_NURBS_FAIL();
  // The piece goes before the whole curve when the start is extended.
  curve* parts[2] = {atEnd ? &whole : &piece, atEnd ? &piece : &whole};
  curve joined;
  U_inicur(&joined);
  if (N_igs102(1, parts, 0, 1e-9 * std::fmax(1.0, std::fabs(to)), &joined, work.get(),
               work.get()) != 0)
    return QKG_NURBS_FAIL();
  // The joined curve is put on [a, to] or [to, b], so the original part keeps its own parameters.
  const double range[2] = {atEnd ? a : to, atEnd ? to : b};
  if (U_curkts(&joined, range) != 0) return QKG_NURBS_FAIL();
  if (GetDim() == 2 && U_cur3t2(&joined) != 0) return QKG_NURBS_FAIL();
  QkBSplineCurve* made = nullptr;
  const int32_t rc = qkg::NewCurve(context, GetDim(), &joined, made);
  if (rc == 1000) extended = made;
  return rc;
}

// ---- User-defined and iso-parametric curves --------------------------------------------------

int32_t QkUserDefinedCurve::Evaluate(double t, uint32_t derivatives, int side,
                                     QkVector3d* values) const {
  if (!values) return QKG_FAIL(1007, "no output");
  if (!std::isfinite(t)) return QKG_FAIL(1001, "parameter not finite");
  if (derivatives > 1) return QKG_FAIL(1001, "more than one derivative of a user-defined curve");
  int32_t rc = QKG_CHECK_INTERVAL(m_interval);
  if (rc != 1000) return rc;
  if ((rc = EvaluatePoint(t, values[0])) != 1000) return rc;
  if (derivatives == 0) return 1000;
  // Differences inside the interval: central, or one-sided at an end and on the side asked.
  const double length = m_interval.GetLength();
  // The step is 1e-5 of the interval's length: 1e-4 on an interval of length 10.
  const double h = 1e-5 * length;
  double t0 = t - h, t1 = t + h;
  // Side 1 or a step past the maximum takes the two steps to the left; a step below the minimum
  // takes them to the right; otherwise t is the centre.
  if (side == 1 || t + h > m_interval.GetMax()) {
    t0 = t - 2.0 * h;
    t1 = t;
  } else if (t - h < m_interval.GetMin()) {
    t0 = t;
    t1 = t + 2.0 * h;
  }
  QkVector3d p0, pm, p1;
  const double tm = 0.5 * (t0 + t1);
  if ((rc = EvaluatePoint(t0, p0)) != 1000 || (rc = EvaluatePoint(tm, pm)) != 1000 ||
      (rc = EvaluatePoint(t1, p1)) != 1000)
    return rc;
  const double step = 0.5 * (t1 - t0);
  // Second-order differences about tm, shifted to t by the second derivative.
  const QkVector3d second = (p1 - pm * 2.0 + p0) * (1.0 / (step * step));
  // The central difference about tm, moved to t by the second difference: example t of 10 on [0,
  // 10] gives points at 9.9998, 9.9999, 10 and adds second times 1e-4; at a centred t the
  // correction is 0.
  const QkVector3d first = (p1 - p0) * (1.0 / (2.0 * step)) + second * (t - tm);
  values[1] = first;
  return 1000;
}

int32_t QkUserDefinedCurve::GetKnots(QkTA<double>& knots, QkTA<uint32_t>* multiplicities) const {
  return QkCurve::GetKnots(knots, multiplicities);
}

// A curve of constant u runs along v, so its interval is the domain's y range; otherwise the x
// range.
QkExtent1d QkIsoCurve::GetNaturalInterval() const {
  const QkExtent2d domain = m_surface->GetNaturalUVDomain();
  QkExtent1d interval;
  if (m_direction == QK_U_PARAM)
    interval.SetMinMax(domain.GetMin().y, domain.GetMax().y);
  else
    interval.SetMinMax(domain.GetMin().x, domain.GetMax().x);
  return interval;
}

int32_t QkIsoCurve::EvaluatePoint(double t, QkVector3d& point) const {
  // m_value fills the held parameter and t the free one.
  const QkVector2d uv = m_direction == QK_U_PARAM ? QkVector2d(m_value, t) : QkVector2d(t, m_value);
  return m_surface->EvaluatePoint(uv, point);
}

int32_t QkIsoCurve::Evaluate(double t, uint32_t derivatives, int side, QkVector3d* values) const {
  if (!values) return QKG_FAIL(1007, "no output");
  if (derivatives > 1) return QKG_FAIL(1001, "more than one derivative of an iso-curve");
  const bool constU = m_direction == QK_U_PARAM;
  const QkVector2d uv = constU ? QkVector2d(m_value, t) : QkVector2d(t, m_value);
  if (derivatives == 0) return m_surface->EvaluatePoint(uv, values[0]);
  // Asks the surface for one derivative along the free parameter only (v when u is held), with the
  // same side for both parameters.
  return m_surface->Evaluate(uv, constU ? 0 : 1, constU ? 1 : 0, side, side, 1, values);
}

int32_t QkIsoCurve::Copy(const QkContext& context, QkCurve*& copy) const {
  // The copy is placed with the context's allocator; a null result is reported as out of memory.
  QkIsoCurve* made = new (context) QkIsoCurve(*this);
  if (!made) return QKG_FAIL(1002, "no memory for a curve");
  copy = made;
  return 1000;
}

// Without an interval the natural one is measured; the length comes from ApproximateLength over 64
// spans.
int32_t QkCurve::Length(double& length, const QkExtent1d* interval) const {
  const QkExtent1d range = interval ? *interval : GetNaturalInterval();
  const int32_t rc = QKG_CHECK_INTERVAL(range);
  if (rc != 1000) return rc;
  const double value = ApproximateLength(range, 64);
  // A non-finite length is reported and leaves length unchanged.
  if (!std::isfinite(value)) return QKG_FAIL(1001, "length not finite");
  length = value;
  return 1000;
}
