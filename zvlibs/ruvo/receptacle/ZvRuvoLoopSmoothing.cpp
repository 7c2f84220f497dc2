// The smoothing of chains of straight pieces.
#include "ZvRuvoLoopSmoothing.h"

#include <cmath>

#include "qk/QkAttribute.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkTArray.h"
#include "qk/Varnex_Gexa_Fenn.h"
#include "ZvGexaErrorStatus.h"
#include "ZvGexaStack.h"
#include "ZvRuvoGeneric.h"

namespace {

// The distance of p from the chord through a and b (from a when a and b coincide).
double DistanceFromChord(const QkVector3d& p, const QkVector3d& a, const QkVector3d& b) {
  // The cross product's length is the area of the parallelogram on ab and ap, so dividing by the
  // chord's length leaves the height. For a=(0,0,0), b=(2,0,0) and p=(1,1,0) the cross product is
  // (0,0,2), giving 2 / 2 = 1.
  const QkVector3d ab = b - a;
  const double length2 = ab.Dot(ab);
  if (length2 <= 0.0) return (p - a).Length();
  return (ab * (p - a)).Length() / std::sqrt(length2);
}

// Whether the curve is straight within the tolerance; its control polygon in `polygon`.
ZvResultCode IsStraight(const QkBSplineCurve& curve, double tolerance, QkTA<QkVector3d>& polygon,
                        bool& straight) {
  // Both outputs are reset first, so a failing kernel call leaves straight false and no points
  // from an earlier curve in the polygon.
  straight = false;
  polygon.ReSet();
  ZV_RUVO_CHECK(curve.GetPolygon(curve.GetNaturalInterval(), polygon));
  // A degree-1 curve counts as straight whatever the tolerance, and its polygon is kept for the
  // caller to collect.
  if (curve.GetDegree() == 1) {
    straight = true;
    return ZV_OK;
  }
  QkVector3d start, end;
  ZV_RUVO_CHECK(curve.GetEnds(start, end));
  for (uint32_t i = 0; i < polygon.GetSize(); ++i) {
    const double d = DistanceFromChord(polygon[i], start, end);
    // The negated comparison also rejects a NaN distance, so a degenerate polygon never passes as
    // straight.
    if (!(d >= 0.0) || d > tolerance) return ZV_OK;
  }
  straight = true;
  return ZV_OK;
}

// The fitted curves; deletes those it still holds (a kernel array keeps what it holds when it
// cannot grow).
class NewCurves {
 public:
  NewCurves() {}
  ~NewCurves() {
    for (uint32_t i = 0; i < m_curves.GetSize(); ++i) delete m_curves[i];
  }
  NewCurves(const NewCurves&) = delete;
  NewCurves& operator=(const NewCurves&) = delete;

  // Either the array holds the curve or the curve is deleted here, so the caller never keeps it
  // after calling Add.
  ZvResultCode Add(QkBSplineCurve* curve) {
    const uint32_t before = m_curves.GetSize();
    m_curves.Add(curve);
    if (m_curves.GetSize() != before + 1) {
      delete curve;
      return ZV_OUT_OF_MEMORY;
    }
    return ZV_OK;
  }
  const QkTA<QkBSplineCurve*>& Get() const { return m_curves; }
  // Empties the array without deleting anything, for when the curves have gone to another owner;
  // the destructor then deletes nothing.
  void Release() { m_curves.ReSet(); }

 private:
  QkTA<QkBSplineCurve*> m_curves;
};

class Smoother {
 public:
  Smoother(const QkContext& context, uint32_t dimension, double tolerance,
           const QkTA<QkVector3d>& points, NewCurves& out)
      : m_context(context), m_dimension(dimension), m_tolerance(tolerance), m_points(points),
        m_out(out) {}

  // Fits the run [s, e]; false when the fit failed (kernel or library), with the code in rc.
  bool Fit(uint32_t s, uint32_t e, ZvResultCode& rc) {
    // A run of one point, or an empty one, yields no curve and counts as success.
    rc = ZV_OK;
    if (s >= e) return true;
    if (e - s == 1) {
      // A two-point run shorter than the tolerance is dropped without a curve; a longer one
      // becomes a straight line segment.
      if ((m_points[e] - m_points[s]).Length() < m_tolerance) return true;
      QkBSplineCurve* line = nullptr;
      rc = QkBSplineCurve::CreateLineSegment(m_context, m_dimension, m_points[s], m_points[e],
                                             line, 0);
      if (rc != ZV_OK) return false;
      rc = m_out.Add(line);
      return rc == ZV_OK;
    }
    ZvGexaStack stack;
    point* points = S_getp1d(static_cast<int32_t>(e - s), stack());
    curve* record = S_getcus(stack());
    if (!points || !record) {
      rc = ZV_OUT_OF_MEMORY;
      return false;
    }
    for (uint32_t i = s; i <= e; ++i) {
      points[i - s].x = m_points[i].x;
      points[i - s].y = m_points[i].y;
      points[i - s].z = m_points[i].z;
    }
    // Only the run that spans the whole chain can be fitted closed, so a chain split into runs
    // never is, even when it ends where it began.
    const uint32_t last = m_points.GetSize() - 1;
    const bool closed = s == 0 && e == last && (m_points[last] - m_points[0]).Length() <= m_tolerance;
    if (N_fitcae(points, static_cast<int32_t>(e - s), closed ? 1 : 0, 2, 2, m_tolerance, 1, record,
                 stack()) != 0) {
      // The library's error is mapped to a result code. If the mapping gives 1000, ZV_FAIL takes
      // its place so that a failed fit never reads as success.
      rc = ConvertGexaErrorToQkStatus();
      if (rc == ZV_OK) rc = ZV_FAIL;
      return false;
    }
    const bool three = U_iscur3(record) != 0;
    // The fitted record is converted to the dimension the caller asked for before the kernel curve
    // is built around it.
    if (m_dimension == 2 && three) U_cur3t2(record);
    if (m_dimension == 3 && !three) U_cur2t3(record);
    QkBSplineCurve* fitted = new (m_context) QkBSplineCurve(m_dimension, record);
    // A curve built without its underlying record is deleted and treated as out of memory.
    if (!fitted || !fitted->GetGwNurbPointer()) {
      delete fitted;
      rc = ZV_OUT_OF_MEMORY;
      return false;
    }
    rc = m_out.Add(fitted);
    return rc == ZV_OK;
  }

 private:
  const QkContext& m_context;
  uint32_t m_dimension;
  double m_tolerance;
  // A reference to the caller's collected points, which must outlive the smoother.
  const QkTA<QkVector3d>& m_points;
  NewCurves& m_out;
};

// The angle at b between the directions to a and c lies in [171, 189] degrees.
bool NearlyStraightOn(const QkVector3d& a, const QkVector3d& b, const QkVector3d& c) {
  // Both directions point away from b, so a straight continuation gives cosine -1 (180 degrees)
  // and a right angle gives 0. A side of zero length counts as a bend.
  const QkVector3d u = a - b;
  const QkVector3d v = c - b;
  const double lu = u.Length();
  const double lv = v.Length();
  if (!(lu > 0.0) || !(lv > 0.0)) return false;
  const double cosine = u.Dot(v) / (lu * lv);
  // 171 to 189 degrees: the cosine at most cos(171 degrees).
  return cosine <= std::cos(171.0 * 3.14159265358979323846 / 180.0);
}

}  // namespace

ZvResultCode DetectAndSmoothPiecewiseLinearLoop(const QkContext& context, uint32_t dimension,
                                                ZvAbstractMessageLogger& logger,
                                                ZvStdVector<QkBSplineCurve*>& curves,
                                                double tolerance) {
  // The vector must be usable. On every early 1000 below, the curves are left untouched.
  ZV_RUVO_CHECK(curves.IsOkay());
  const uint32_t count = curves.size();
  if (count == 0) return ZV_OK;
  QkTA<QkVector3d> points;
  QkTA<QkVector3d> polygon;
  for (uint32_t k = 0; k < count; ++k) {
    QkBSplineCurve* c = curves[k];
    if (!c) return ZV_OK;
    bool straight = false;
    ZV_RUVO_CHECK(IsStraight(*c, tolerance, polygon, straight));
    if (!straight) return ZV_OK;
    QkTA<QkVector3d> ends;
    const QkTA<QkVector3d>* source = &polygon;
    // A straight curve of higher degree contributes only its two ends, because IsStraight found
    // its inner control points within tolerance of the chord.
    if (c->GetDegree() != 1) {
      QkVector3d start, end;
      ZV_RUVO_CHECK(c->GetEnds(start, end));
      ends.Add(start);
      ends.Add(end);
      if (ends.GetSize() != 2) ZV_RUVO_FAIL_WITH(ZV_OUT_OF_MEMORY);
      source = &ends;
    }
    for (uint32_t i = 0; i < source->GetSize(); ++i) {
      const QkVector3d& p = (*source)[i];
      const uint32_t n = points.GetSize();
      // A point within tolerance of the last kept one is dropped, so pieces that share an end add
      // it only once.
      if (n == 0 || (p - points[n - 1]).Length() > tolerance) {
        points.Add(p);
        if (points.GetSize() != n + 1) ZV_RUVO_FAIL_WITH(ZV_OUT_OF_MEMORY);
      }
    }
  }
  const uint32_t n = points.GetSize();
  if (n < 10) return ZV_OK;

  // The polyline's total length, against which each segment is judged long or not.
  double length = 0.0;
  for (uint32_t i = 1; i < n; ++i) length += (points[i] - points[i - 1]).Length();

  NewCurves made;
  Smoother smoother(context, dimension, tolerance, points, made);
  ZvResultCode rc = ZV_OK;
  bool fitted = true;
  uint32_t c = 0;
  for (uint32_t i = 1; i < n && fitted; ++i) {
    // A segment longer than 8 % of the total ends the current run just before it and becomes its
    // own straight piece, and the next run starts at its far end. With a total of 100 and a
    // segment of 20 from point 4 to point 5, the code calls Fit(c, 4), then Fit(4, 5), and c
    // becomes 5.
    if ((points[i] - points[i - 1]).Length() > 0.08 * length) {
      fitted = smoother.Fit(c, i - 1, rc) && smoother.Fit(i - 1, i, rc);
      c = i;
    } else if (i + 1 < n && !NearlyStraightOn(points[i - 1], points[i], points[i + 1])) {
      fitted = smoother.Fit(c, i, rc);
      c = i;
    }
  }
  // The run still open when the loop ends reaches the last point.
  if (fitted) fitted = smoother.Fit(c, n - 1, rc);
  if (!fitted) {
    // The loop keeps its curves; only running out of memory is a failure of the smoothing.
    if (rc == ZV_OUT_OF_MEMORY) ZV_RUVO_FAIL_WITH(rc);
    return ZV_OK;
  }
  const QkTA<QkBSplineCurve*>& pieces = made.Get();
  // Every run may be too short to produce a curve, and then the loop stays as it was.
  if (pieces.GetSize() == 0) return ZV_OK;

  QkTA<QkAttribute*> attributes;
  // curves[0] is not null here, because any null curve returned earlier.
  ZV_RUVO_CHECK(curves[0]->GetAttributes(attributes));
  for (uint32_t i = 0; i < pieces.GetSize(); ++i)
    for (uint32_t a = 0; a < attributes.GetSize(); ++a)
      ZV_RUVO_CHECK(attributes[a]->Copy(curves[0], pieces[i]));

  ZvStdVector<QkBSplineCurve*> fresh;
  fresh.reserve(pieces.GetSize());
  ZV_RUVO_CHECK(fresh.IsOkay());
  for (uint32_t i = 0; i < pieces.GetSize(); ++i) fresh.push_back(pieces[i]);
  ZV_RUVO_CHECK(fresh.IsOkay());
  // The pieces stay with made until every one is in fresh, so a failed push lets made delete them.
  made.Release();
  curves.swap(fresh);
  // After the swap, fresh holds the old curves, which are deleted here.
  for (QkBSplineCurve* old : fresh) delete old;
  // A failing logger is returned after the curves were already replaced.
  ZV_RUVO_CHECK(logger.Send(ZvSeverityInfoDetail, "Loop replaced with smooth approximation"));
  return ZV_OK;
}
