// The generic slots of the kernel's surface base, the offset surface and the periodic wrapper:
// they work on any surface, the system's own subclasses included, through its virtual
// evaluation (at most one derivative in each direction) and domain only.
#include <algorithm>
#include <cmath>
#include <vector>

#include "QkGeomSupport.h"
#include "QkSurfaceForm.h"
#include "qk/QkBrep.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkIsoCurve.h"
#include "qk/QkOffsetSurface.h"
#include "qk/QkSurface.h"

namespace {

// Copies the surface's natural uv domain into the output and returns the domain check's code.
// Callers go on only when it is 1000 and otherwise pass that code up unchanged.
int32_t NaturalDomain(const QkSurface& s, QkExtent2d& domain) {
  domain = s.GetNaturalUVDomain();
  return QKG_CHECK_DOMAIN(domain);
}

// Points over an (n + 1) x (n + 1) grid of the domain; false when one fails.
bool Grid(const QkSurface& s, const QkExtent2d& d, uint32_t n, std::vector<QkVector3d>& out) {
  // Cleared first, so a reused vector holds only this grid. When the function returns false the
  // vector is left partly filled, and callers must not use it.
  out.clear();
  // Row i fixes u and column j fixes v, so the points come out u-major at index i * (n + 1) + j; n
  // = 8 gives 81 points.
  for (uint32_t i = 0; i <= n; ++i)
    for (uint32_t j = 0; j <= n; ++j) {
      QkVector3d p;
      // The last row and column take the stored maximum itself rather than min plus the full
      // width, which can round off the bound. With u in [0, 3] and n = 8 the samples are 0, 0.375,
      // ..., 2.625 and then exactly 3.
      const QkVector2d uv(i == n ? d.GetMax().x : d.Evaluate(double(i) / n, 0).x,
                          j == n ? d.GetMax().y : d.Evaluate(0, double(j) / n).y);
      // A failed evaluation or a non-finite point ends the sampling at once, because a box taken
      // from only part of the grid would understate the surface.
      if (s.EvaluatePoint(uv, p) != 1000 || !qkg::Finite(p)) return false;
      out.push_back(p);
    }
  return true;
}

// Gives the length of the diagonal of the axis-aligned box around the points; an empty list gives
// 0 instead of the size of a box that was never filled.
double Size(const std::vector<QkVector3d>& points) {
  QkExtent3d box;
  for (const QkVector3d& p : points) box.AddPoint3d(p);
  return points.empty() ? 0.0 : box.GetSize().Length();
}

// What a plain B-spline surface measured over a domain last gave (its size, or whether it is
// closed in a direction and by what gap), kept per thread by the record's contents: the seam and
// pole tests ask it of the same surfaces face after face. Only for the plain class, whose points
// follow from its record alone.
struct KeptMeasure {
  // The key from qkg::PlainPrint. Zero marks a slot that is unused or a surface that is not
  // cached, and both FindMeasure and KeepMeasure skip it.
  uint64_t print = 0;
  int what = 0;  // 0 the size, 1 closed in u, 2 closed in v
  // The domain the measure was taken over, as min u, min v, max u, max v. A lookup hits only when
  // all four match exactly.
  double box[4] = {0, 0, 0, 0};
  // value holds the size, or the closed result as 0 or 1; gap holds the largest distance between
  // the two sides found by the closed test.
  double value = 0, gap = 0;
};
// A fixed number of slots per thread. qkg::MakeRoom picks the slot that a new measure overwrites,
// so older entries can drop out.
constexpr size_t kKeptMeasures = 16;
// thread_local, so each thread has its own table and threads never share or lock it.
thread_local KeptMeasure t_measures[kKeptMeasures];

// Matches on the key, the kind of measure and the exact domain bounds. A zero key returns nullptr
// at once, so surfaces without a plain print are always measured afresh.
const KeptMeasure* FindMeasure(uint64_t print, int what, const QkExtent2d& d) {
  if (print == 0) return nullptr;
  const double box[4] = {d.GetMin().x, d.GetMin().y, d.GetMax().x, d.GetMax().y};
  return qkg::FindKept(t_measures, [&](const KeptMeasure& k) {
    // An exact floating-point comparison: a domain that differs only in its last bit is a separate
    // entry.
    return k.print == print && k.what == what && std::equal(box, box + 4, k.box);
  });
}

// A zero key stores nothing. Otherwise the measure goes into whatever slot qkg::MakeRoom hands
// back.
void KeepMeasure(uint64_t print, int what, const QkExtent2d& d, double value, double gap) {
  if (print == 0) return;
  qkg::MakeRoom(t_measures) =
      KeptMeasure{print, what, {d.GetMin().x, d.GetMin().y, d.GetMax().x, d.GetMax().y}, value, gap};
}

// The size of the surface over the domain (1 when it cannot be sampled); found once while the
// surface is held constant by a scope, and kept for plain B-spline surfaces.
double SurfaceSize(const QkSurface& s, const QkExtent2d& d) {
  double size = 0.0;
  // A FormScope's stored size takes priority and applies to any surface kind, not only plain
  // B-splines.
  if (qkform::FormScope::KeptSize(s, d, size)) return size;
  // After that the per-thread table is tried, but only for surfaces with a nonzero plain print.
  const uint64_t print = qkg::PlainPrint(s);
  if (const KeptMeasure* k = FindMeasure(print, 0, d)) return k->value;
  std::vector<QkVector3d> points;
  // Samples an 8-step grid (81 points). If any point fails, the size becomes 1, so tolerances
  // scaled by max(1, size) behave as for a surface of unit size.
  size = Grid(s, d, 8, points) ? Size(points) : 1.0;
  // The size is written to both the scope and the table, so the next request in the same scope or
  // thread skips the sampling.
  qkform::FormScope::KeepSize(s, d, size);
  KeepMeasure(print, 0, d, size, 0.0);
  return size;
}

}  // namespace

// With noMixed set to 1, only the first three slots of the four-entry array are read here.
int32_t QkSurface::Evaluate1stDerivatives(const QkVector2d& uv, int uSide, int vSide,
                                          QkVector3d& point, QkVector3d& du,
                                          QkVector3d& dv) const {
  QkVector3d values[4];
  const int32_t rc = Evaluate(uv, 1, 1, uSide, vSide, 1, values);
  if (rc != 1000) return rc;
  point = values[0];
  // With one derivative each way, Evaluate returns the point, then the v derivative, then the u
  // derivative; the offset surface's Evaluate fills its slots the same way.
  dv = values[1];
  du = values[2];
  return 1000;
}

int32_t QkSurface::EvaluateNormal(const QkVector2d& uv, int uSide, int vSide,
                                  QkVector3d& normal) const {
  // Non-finite parameters are refused before evaluation, so a NaN normal can never come back with
  // success.
  if (!qkg::Finite(uv)) return QKG_FAIL(1001, "parameters not finite");
  QkVector3d p, du, dv;
  int32_t rc = Evaluate1stDerivatives(uv, uSide, vSide, p, du, dv);
  if (rc != 1000) return rc;
  // On vectors, * is the cross product (IsPeriodic uses it as one next to Dot). The normal's
  // orientation follows the order du, then dv.
  QkVector3d n = du * dv;
  // The test below compares |du x dv| with the square of the longer derivative, which makes it a
  // relative bound on the sine of the angle.
  const double scale = std::fmax(du.Length(), dv.Length());
  // Example: du and dv at right angles with lengths 2 and 1 give |n| = 2, well above 4e-12. If dv
  // shrinks to 1e-13, |n| = 2e-13 falls below 4e-12 and the limit search runs. The 1e-300 floor
  // avoids dividing by a denormal length.
  if (n.Length() > 1e-12 * scale * scale && n.Length() > 1e-300) {
    normal = n * (1.0 / n.Length());
    return 1000;
  }
  // A pole or a collapsed side: the limit from inside the domain, stepping off along the
  // direction whose derivative vanished (towards the domain's middle).
  QkExtent2d d;
  // The step size depends on the domain, so a domain that fails its check ends the call with the
  // check's code.
  if ((rc = NaturalDomain(*this, d)) != 1000) return rc;
  const QkVector2d size = d.GetSize(), mid = d.Evaluate(0.5, 0.5);
  // When du is no longer than dv the point moves in v; otherwise it moves in u.
  const bool stepV = du.Length() <= dv.Length();
  // Steps grow as fractions of the domain's width, and the first one that gives a nonzero cross
  // product wins. With v in [0, 2] the steps are 2e-9, 2e-7 and 2e-5.
  for (double f : {1e-9, 1e-7, 1e-5}) {
    QkVector2d q = uv;
    // The sign points toward the middle so the moved point stays inside the domain: up from v =
    // min, down from v = max.
    if (stepV)
      q.y += (uv.y <= mid.y ? 1.0 : -1.0) * f * size.y;
    else
      q.x += (uv.x <= mid.x ? 1.0 : -1.0) * f * size.x;
    // An evaluation failure at a moved point ends the search with that code; no larger step is
    // tried.
    if ((rc = Evaluate1stDerivatives(q, uSide, vSide, p, du, dv)) != 1000) return rc;
    n = du * dv;
    // Only the absolute floor applies here, because close to a pole the relative test above would
    // reject a small but usable normal.
    if (n.Length() > 1e-300) {
      normal = n * (1.0 / n.Length());
      return 1000;
    }
  }
  return QKG_FAIL(1001, "surface has no normal here");
}

int32_t QkSurface::CalculateBoundingBox(const QkExtent2d& domain, QkExtent3d& box,
                                        QkPseudoBox* pseudoBox, const QkMatrix* matrix) const {
  (void)matrix;
  // The matrix is never applied, so the box is in the surface's own coordinates.
  int32_t rc = QKG_CHECK_DOMAIN(domain);
  if (rc != 1000) return rc;
  std::vector<QkVector3d> points;
  // A 32-step grid, 1089 points in all.
  if (!Grid(*this, domain, 32, points)) return QKG_FAIL(1001, "surface cannot be evaluated");
  // Example for the margin below: samples whose box diagonal is 32 widen by 32 / 32 / 16 = 0.0625
  // on each side.
  QkExtent3d local;
  for (const QkVector3d& p : points) local.AddPoint3d(p);
  // A sampled surface can bulge between samples: widen by the grid step / 16.
  local.ExpandAbsolute(Size(points) / 32.0 / 16.0);
  // Only the two widened corners are added, so box keeps whatever it already held and grows to
  // include the surface.
  box.AddPoint3d(local.GetMin());
  box.AddPoint3d(local.GetMax());
  // The pseudo box gets the raw samples, without the margin.
  if (pseudoBox)
    for (const QkVector3d& p : points) pseudoBox->AddPoint3d(p);
  return 1000;
}

int32_t QkSurface::CalculateContinuities(QkSurfParamType direction, QkContinuityType& overall,
                                         QkTA<QkContinuityType>& perKnot) const {
  QkExtent2d d;
  int32_t rc = NaturalDomain(*this, d);
  if (rc != 1000) return rc;
  // Cleared before any step that can fail. After a failure it holds entries only for the knots
  // done so far.
  perKnot.ReSet();
  QkTA<double> knots;
  // The base GetKnots returns only the two ends, so a surface that does not override it has no
  // interior knots: perKnot stays empty and overall is C2.
  if ((rc = GetKnots(direction, knots, nullptr)) != 1000) return rc;
  // The size scales the tolerances inside qkg::JoinContinuity.
  const double size = SurfaceSize(*this, d);
  QkContinuityType least = QK_CONTINUITY_C2;
  const bool alongU = direction == QK_U_PARAM;
  // The range the derivatives across the knot lines reach over.
  const double span = alongU ? d.GetMax().x - d.GetMin().x : d.GetMax().y - d.GetMin().y;
  // Only interior knots are visited, from index 1 to size - 2, with exactly one perKnot entry for
  // each.
  for (uint32_t k = 1; k + 1 < knots.GetSize(); ++k) {
    QkContinuityType here = QK_CONTINUITY_C2;
    // Seven samples along the knot line, at 0, 1/6, ..., 1 of the other parameter's range.
    for (int j = 0; j <= 6; ++j) {
      const double s = alongU ? d.Evaluate(0, j / 6.0).y : d.Evaluate(j / 6.0, 0).x;
      const QkVector2d uv = alongU ? QkVector2d(knots[k], s) : QkVector2d(s, knots[k]);
      QkVector3d left[3], right[3];
      // Derivatives are taken only across the knot: one in u and none in v for a u knot, and the
      // reverse for a v knot.
      const uint32_t nu = alongU ? 1 : 0, nv = alongU ? 0 : 1;
      // Sides 1 and 2 give the limits from the two sides of the knot; SurfaceView::Eval uses side
      // 1 at a domain's upper end, where only the lower side exists.
      if ((rc = Evaluate(uv, nu, nv, 1, 1, 1, left)) != 1000) return rc;
      if ((rc = Evaluate(uv, nu, nv, 2, 2, 1, right)) != 1000) return rc;
      // Second derivatives are not asked of the surface: a smooth join counts as G1 here, and
      // the B-spline surface refines it from its record.
      left[2] = right[2] = QkVector3d(0, 0, 0);
      // The knot keeps the worst result over its seven samples.
      here = std::min(here,
                      static_cast<QkContinuityType>(qkg::JoinContinuity(left, right, size, span)));
    }
    // With the second derivatives zeroed, a C2 result cannot be confirmed, so it is lowered to G1.
    if (here == QK_CONTINUITY_C2) here = QK_CONTINUITY_G1;
    // Only objects that pass IsKindOf(15002) are read through the QkBSplineSurface record.
    if (IsKindOf(15002)) {
      // From the record: the second derivatives across the knot too.
      const surface* rec = static_cast<const QkBSplineSurface*>(this)->GetGwNurbPointer();
      // Only a knot rated G1 is re-checked from the record; a worse rating stands.
      if (rec && here == QK_CONTINUITY_G1) {
        here = QK_CONTINUITY_C2;
        // The loop stops at the first sample that falls below C2.
        for (int j = 0; j <= 6 && here == QK_CONTINUITY_C2; ++j) {
          const double s = alongU ? d.Evaluate(0, j / 6.0).y : d.Evaluate(j / 6.0, 0).x;
          const double u = alongU ? knots[k] : s, v = alongU ? s : knots[k];
          // N_surder fills a 3 x 3 grid of derivative rows. Only the row or column across the knot
          // is read below.
          point a[3][3], b[3][3];
          point* ra[3] = {a[0], a[1], a[2]};
          point* rb[3] = {b[0], b[1], b[2]};
          const short du = alongU ? 2 : 0, dv = alongU ? 0 : 2;
          // Side 1 and side 2 again give the two sides of the knot. Any nonzero return fails the
          // whole call.
          if (N_surder(rec, u, v, 1, 1, 0, du, dv, ra) != 0 ||
              N_surder(rec, u, v, 2, 2, 0, du, dv, rb) != 0)
            return QKG_NURBS_FAIL();
          QkVector3d left[3], right[3];
          for (int m = 0; m < 3; ++m) {
            // a[m][0] is the m-th u derivative with none in v, and a[0][m] the m-th v derivative,
            // so this picks the point, first and second derivatives across the knot.
            left[m] = qkg::ToVec(alongU ? a[m][0] : a[0][m]);
            right[m] = qkg::ToVec(alongU ? b[m][0] : b[0][m]);
          }
          here = std::min(
              here, static_cast<QkContinuityType>(qkg::JoinContinuity(left, right, size, span)));
        }
      }
    }
    perKnot.Add(here);
    least = std::min(least, here);
  }
  // overall is the least result over all knots, and C2 when there are none.
  overall = least;
  return 1000;
}

int32_t QkSurface::GetDomainWithContinuity(int32_t continuity, QkExtent2d& domain) const {
  (void)continuity;
  QkExtent2d d;
  const int32_t rc = NaturalDomain(*this, d);
  if (rc != 1000) return rc;
  // The continuity asked for is ignored: the whole natural domain comes back whenever it passes
  // the check.
  domain = d;
  return 1000;
}

int32_t QkSurface::GetKnots(QkSurfParamType direction, QkTA<double>& knots,
                            QkTA<uint32_t>* multiplicities) const {
  QkExtent2d d;
  const int32_t rc = NaturalDomain(*this, d);
  if (rc != 1000) return rc;
  knots.ReSet();
  // Only the two ends of the domain in the requested direction.
  knots.Add(direction == QK_U_PARAM ? d.GetMin().x : d.GetMin().y);
  knots.Add(direction == QK_U_PARAM ? d.GetMax().x : d.GetMax().y);
  if (multiplicities) {
    const int32_t degree = GetDegree(direction);
    // Each end gets multiplicity degree + 1 when the degree is in 1..25, and 4 otherwise; degree 2
    // gives 3 and 3.
    const uint32_t m = degree >= 1 && degree <= 25 ? static_cast<uint32_t>(degree) + 1 : 4;
    multiplicities->ReSet();
    multiplicities->Add(m);
    multiplicities->Add(m);
  }
  return 1000;
}

int QkSurface::IsClosed(const QkExtent2d& domain, QkSurfParamType direction, double* gap) const {
  // A bad domain counts as not closed, and gap is left unwritten.
  if (QKG_CHECK_DOMAIN(domain) != 1000) return 0;
  // Closed in u: the sides u = min and u = max coincide point for point along v.
  const bool inU = direction == QK_U_PARAM;
  const uint64_t print = qkg::PlainPrint(*this);
  // Kinds 1 and 2 keep the u and v results apart in the table.
  if (const KeptMeasure* k = FindMeasure(print, inU ? 1 : 2, domain)) {
    if (gap) *gap = k->gap;
    return static_cast<int>(k->value);
  }
  double largest = 0.0;
  // Seventeen samples along the side, at 0, 1/16, ..., 1 of the other parameter's range.
  for (int j = 0; j <= 16; ++j) {
    const double s = inU ? domain.Evaluate(0, j / 16.0).y : domain.Evaluate(j / 16.0, 0).x;
    const QkVector2d a = inU ? QkVector2d(domain.GetMin().x, s) : QkVector2d(s, domain.GetMin().y);
    const QkVector2d b = inU ? QkVector2d(domain.GetMax().x, s) : QkVector2d(s, domain.GetMax().y);
    QkVector3d pa, pb;
    // A failed evaluation returns 0 with no gap written and nothing stored in the table.
    if (EvaluatePoint(a, pa) != 1000 || EvaluatePoint(b, pb) != 1000) return 0;
    largest = std::fmax(largest, pa.DistanceBetween(pb));
  }
  if (gap) *gap = largest;
  // The bound is relative to the surface's size but never below 1e-9: a surface of size 1000
  // counts as closed with gaps up to 1e-6, and one of size 0.01 only with gaps up to 1e-9.
  const int closed = largest <= 1e-9 * std::fmax(1.0, SurfaceSize(*this, domain)) ? 1 : 0;
  // Stored only for plain prints: the 0 or 1 result together with the largest gap.
  KeepMeasure(print, inU ? 1 : 2, domain, closed, largest);
  return closed;
}

int QkSurface::IsPeriodic(QkSurfParamType direction) const {
  QkExtent2d d;
  if (NaturalDomain(*this, d) != 1000) return 0;
  if (!IsClosed(d, direction, nullptr)) return 0;
  const bool inU = direction == QK_U_PARAM;
  // Seven samples, j = 1..7, so the two ends of the seam are skipped.
  for (int j = 1; j < 8; ++j) {
    const double s = inU ? d.Evaluate(0, j / 8.0).y : d.Evaluate(j / 8.0, 0).x;
    const QkVector2d a = inU ? QkVector2d(d.GetMin().x, s) : QkVector2d(s, d.GetMin().y);
    const QkVector2d b = inU ? QkVector2d(d.GetMax().x, s) : QkVector2d(s, d.GetMax().y);
    QkVector3d na, nb;
    // The min side is evaluated from side 2 and the max side from side 1, so each normal is the
    // limit from inside the domain.
    if (EvaluateNormal(a, 2, 2, na) != 1000 || EvaluateNormal(b, 1, 1, nb) != 1000) return 0;
    // atan2 of the cross product's length and the dot product gives the angle between the normals
    // and stays accurate for small angles. Above 1e-6 radians the surface counts as closed but not
    // periodic.
    if (std::atan2((na * nb).Length(), na.Dot(nb)) > 1e-6) return 0;
  }
  return 1;
}

int QkSurface::IsSingularity(const QkVector2d& uv, QkSurfParamType& direction) const {
  QkExtent2d d;
  if (NaturalDomain(*this, d) != 1000 || !qkg::Finite(uv)) return 0;
  // The surface's size only for a point on a side (most points are not, and it takes a grid).
  double size = -1.0;
  const QkVector2d lo = d.GetMin(), hi = d.GetMax(), span = d.GetSize();
  // The four sides: u = lo.x and u = hi.x (u constant), v = lo.y and v = hi.y (v constant).
  const struct {
    bool constU;
    double value;
  } sides[4] = {{true, lo.x}, {true, hi.x}, {false, lo.y}, {false, hi.y}};
  for (const auto& side : sides) {
    const double at = side.constU ? uv.x : uv.y;
    const double width = side.constU ? span.x : span.y;
    // The point is on a side when within 1e-9 of that side's width of it; a width of 2 allows
    // 2e-9.
    if (std::fabs(at - side.value) > 1e-9 * width) continue;
    // Measured once, at the first side the point lies on, and reused for any further side.
    if (size < 0.0) size = SurfaceSize(*this, d);
    QkVector3d first;
    bool collapsed = true;
    // Seventeen points along the side. The loop stops at the first one that lies apart from the
    // first point.
    for (int j = 0; j <= 16 && collapsed; ++j) {
      const QkVector2d q = side.constU ? QkVector2d(side.value, d.Evaluate(0, j / 16.0).y)
                                       : QkVector2d(d.Evaluate(j / 16.0, 0).x, side.value);
      QkVector3d p;
      // An evaluation failure returns 0 at once, without testing the remaining sides.
      if (EvaluatePoint(q, p) != 1000) return 0;
      if (j == 0) first = p;
      // The same relative bound as IsClosed: 1e-9 times the size, but never below 1e-9.
      collapsed = p.DistanceBetween(first) <= 1e-9 * std::fmax(1.0, size);
    }
    if (collapsed) {
      // direction names the parameter held constant on the collapsed side. At a corner, the first
      // collapsed side in the table's order decides.
      direction = side.constU ? QK_U_PARAM : QK_V_PARAM;
      return 1;
    }
  }
  return 0;
}

int QkSurface::PassesValidityCheck(QkValidityCheckType check, QkValidityCheckType& failed) const {
  // Any other check runs the same sampling. failed is written only when the check fails.
  if (check == QK_VALIDITY_NONE) return 1;
  QkExtent2d d;
  if (NaturalDomain(*this, d) != 1000) {
    failed = QK_VALIDITY_GEOMETRY;
    return 0;
  }
  // A 9 x 9 grid that includes the domain's edges.
  for (int i = 0; i <= 8; ++i)
    for (int j = 0; j <= 8; ++j) {
      QkVector3d p, du, dv;
      const QkVector2d uv = d.Evaluate(i / 8.0, j / 8.0);
      // Where derivatives cannot be evaluated, a finite point is enough; a sample fails only when
      // both evaluations fail or give non-finite values.
      const bool ok = Evaluate1stDerivatives(uv, 2, 2, p, du, dv) == 1000 ? qkg::Finite(p) &&
                                                                             qkg::Finite(du) &&
                                                                             qkg::Finite(dv)
                                                                       : EvaluatePoint(uv, p) == 1000 &&
                                                                             qkg::Finite(p);
      if (!ok) {
        failed = QK_VALIDITY_GEOMETRY;
        return 0;
      }
    }
  return 1;
}

int32_t QkSurface::CreateIsoParametricCurve(const QkContext& context, QkSurfParamType direction,
                                            double value, double tolerance,
                                            QkBSplineCurve*& curve,
                                            const QkExtent1d* interval) const {
  // Other surfaces: the iso-curve approximated within the tolerance.
  QkIsoCurve iso(*this, direction, value, 0);
  QkExtent1d range = iso.GetNaturalInterval();
  // A given interval replaces the iso-curve's own range.
  if (interval) range = *interval;
  // A bad range returns 1001 without a message of its own.
  if (QKG_CHECK_INTERVAL(range) != 1000) return 1001;
  QkTA<double> breaks;
  // Only the two ends of the range are given as breaks.
  breaks.Add(range.GetMin());
  breaks.Add(range.GetMax());
  double achieved = 0.0;
  // The achieved deviation is not passed back to the caller.
  return iso.ApproximateCurve(context, 0, breaks, tolerance, achieved, curve, 0);
}

// ---- The offset surface ----------------------------------------------------------------------

int32_t QkOffsetSurface::OwnBase() {
  if (!m_base) return QKG_FAIL(1001, "offset surface without a base");
  // Nothing to do when the base is already owned.
  if (m_ownsBase) return 1000;
  QkSurface* copy = nullptr;
  // The offset's own context is preferred, then the base's.
  const QkContext* context = GetContext() ? GetContext() : m_base->GetContext();
  if (!context) return QKG_FAIL(1001, "offset surface without a context for its base");
  // If the copy fails, m_base still points to the shared base and ownership is unchanged.
  const int32_t rc = m_base->Copy(*context, copy);
  if (rc != 1000) return rc;
  // The previous base is not deleted, because m_ownsBase was 0.
  m_base = copy;
  m_ownsBase = 1;
  return 1000;
}

int32_t QkOffsetSurface::EvaluatePoint(const QkVector2d& uv, QkVector3d& point) const {
  QkVector3d values[4];
  // Point only, from side 2 in both directions.
  const int32_t rc = Evaluate(uv, 0, 0, 2, 2, 1, values);
  if (rc == 1000) point = values[0];
  return rc;
}

int32_t QkOffsetSurface::Evaluate(const QkVector2d& uv, uint32_t uDerivatives,
                                  uint32_t vDerivatives, int uSide, int vSide, int noMixed,
                                  QkVector3d* values) const {
  // The extended base is used whenever it is set.
  const QkSurface* base = m_extendedBase ? m_extendedBase : m_base;
  if (!base) return QKG_FAIL(1001, "offset surface without a base");
  if (!values) return QKG_FAIL(1007, "no output");
  if (!qkg::Finite(uv)) return QKG_FAIL(1001, "parameters not finite");
  // Only 0 or 1 derivatives per direction; anything more is refused rather than computed.
  if (uDerivatives > 1 || vDerivatives > 1)
    return QKG_FAIL(1001, "more than one derivative in a direction");
  QkVector3d n;
  // The normal is fetched first and then the point, and either failure returns its code.
  int32_t rc = base->EvaluateNormal(uv, uSide, vSide, n);
  if (rc != 1000) return rc;
  QkVector3d p;
  if ((rc = base->EvaluatePoint(uv, p)) != 1000) return rc;
  // The offset point is the base point plus m_distance times the unit normal.
  values[0] = p + n * m_distance;
  if (uDerivatives == 0 && vDerivatives == 0) return 1000;
  QkVector3d du, dv, duv;
  // Derivatives come from the record only when the base passes IsKindOf(15002).
  const surface* rec = base->IsKindOf(15002)
                           ? static_cast<const QkBSplineSurface*>(base)->GetGwNurbPointer()
                           : nullptr;
  point r[3][3];
  point* rows[3] = {r[0], r[1], r[2]};
  // Side 1 stays 1 and any other side becomes 2. Up to two derivatives each way are asked for, so
  // that the normal's derivatives can be formed.
  if (rec && N_surder(rec, uv.x, uv.y, uSide == 1 ? 1 : 2, vSide == 1 ? 1 : 2, 0, 2, 2, rows) == 0) {
    const QkVector3d Su = qkg::ToVec(r[1][0]), Sv = qkg::ToVec(r[0][1]);
    const QkVector3d Suu = qkg::ToVec(r[2][0]), Suv = qkg::ToVec(r[1][1]), Svv = qkg::ToVec(r[0][2]);
    // When N is not degenerate, n from EvaluateNormal equals N / len, and the formula below relies
    // on that.
    const QkVector3d N = Su * Sv;
    const double len = N.Length();
    if (len > 1e-300) {
      // The derivatives of the unit normal: (N' - n (n . N')) / |N|.
      const QkVector3d Nu = Suu * Sv + Su * Suv, Nv = Suv * Sv + Su * Svv;
      const QkVector3d nu = (Nu - n * n.Dot(Nu)) * (1.0 / len);
      const QkVector3d nv = (Nv - n * n.Dot(Nv)) * (1.0 / len);
      // The offset's u derivative is Su + m_distance * n_u, and likewise for v.
      du = Su + nu * m_distance;
      dv = Sv + nv * m_distance;
      duv = qkg::ToVec(r[1][1]);  // the base's (the offset's own needs third derivatives)
    } else {
      // A degenerate normal drops to the difference path below.
      rec = nullptr;
    }
  } else {
    rec = nullptr;
  }
  if (!rec) {
    // Differences of offset points, inside the domain.
    const QkExtent2d d = base->GetNaturalUVDomain();
    if ((rc = QKG_CHECK_DOMAIN(d)) != 1000) return rc;
    const QkVector2d h = d.GetSize() * 1e-6;
    auto at = [&](double u, double v, QkVector3d& out) {
      QkVector3d values2[4];
      // The nested call asks for no derivatives and returns after the point, so it never reaches
      // this path again.
      const int32_t code = Evaluate(QkVector2d(u, v), 0, 0, uSide, vSide, 1, values2);
      out = values2[0];
      return code;
    };
    QkVector3d a, b;
    const double u0 = std::fmax(d.GetMin().x, uv.x - h.x), u1 = std::fmin(d.GetMax().x, uv.x + h.x);
    const double v0 = std::fmax(d.GetMin().y, uv.y - h.y), v1 = std::fmin(d.GetMax().y, uv.y + h.y);
    if ((rc = at(u0, uv.y, a)) != 1000 || (rc = at(u1, uv.y, b)) != 1000) return rc;
    du = (b - a) * (1.0 / (u1 - u0));
    if ((rc = at(uv.x, v0, a)) != 1000 || (rc = at(uv.x, v1, b)) != 1000) return rc;
    dv = (b - a) * (1.0 / (v1 - v0));
    // On this path the mixed derivative is zero.
    duv = QkVector3d(0, 0, 0);
  }
  // Same layout as the base: point, dv, du, then the mixed derivative unless noMixed is set.
  if (uDerivatives == 1 && vDerivatives == 1) {
    values[1] = dv;
    values[2] = du;
    if (!noMixed) values[3] = duv;
  } else {
    // With one derivative asked for, slot 1 holds whichever it is.
    values[1] = uDerivatives == 1 ? du : dv;
  }
  return 1000;
}

int32_t QkOffsetSurface::GetKnots(QkSurfParamType direction, QkTA<double>& knots,
                                  QkTA<uint32_t>* multiplicities) const {
  if (!m_base) return QKG_FAIL(1001, "offset surface without a base");
  // The knots are the base's as they stand.
  return m_base->GetKnots(direction, knots, multiplicities);
}

int32_t QkOffsetSurface::Copy(const QkContext& context, QkSurface*& copy) const {
  if (!m_base) return QKG_FAIL(1001, "offset surface without a base");
  QkSurface* base = nullptr;
  // The base is copied deeply, and the new offset owns the copy (the last constructor argument is
  // 1).
  int32_t rc = m_base->Copy(context, base);
  if (rc != 1000) return rc;
  QkOffsetSurface* made = new (context) QkOffsetSurface(m_distance, base, 1);
  if (!made) {
    // If the allocation fails, the base copy is freed so nothing leaks.
    delete base;
    return QKG_FAIL(1002, "no memory for a surface");
  }
  made->m_allowExtension = m_allowExtension;
  copy = made;
  return 1000;
}

int32_t QkOffsetSurface::Reverse(QkSurfParamType direction) {
  // Owning a copy first means a base the offset did not own is never changed in place.
  int32_t rc = OwnBase();
  if (rc != 1000) return rc;
  return m_base->Reverse(direction);
}

int32_t QkOffsetSurface::SwapUV() {
  int32_t rc = OwnBase();
  if (rc != 1000) return rc;
  return m_base->SwapUV();
}

int32_t QkOffsetSurface::TrimWithDomain(const QkExtent2d& domain) {
  int32_t rc = OwnBase();
  if (rc != 1000) return rc;
  return m_base->TrimWithDomain(domain);
}

namespace {

// A point of the surface's domain where it has a normal, with that normal: the middle first,
// then points of a grid inside the domain.
bool SomeNormal(const QkSurface& s, QkVector2d& uv, QkVector3d& normal) {
  const QkExtent2d d = s.GetNaturalUVDomain();
  if (!qkg::Finite(d.GetMin()) || !qkg::Finite(d.GetMax())) return false;
  // Seven fractions in each direction, 49 points, tried from the middle outward.
  const double at[] = {0.5, 0.25, 0.75, 0.1, 0.9, 0.4, 0.6};
  for (double a : at)
    for (double b : at) {
      uv = d.Evaluate(a, b);
      QkVector3d du, dv, p;
      if (s.Evaluate1stDerivatives(uv, 2, 2, p, du, dv) != 1000) continue;
      const QkVector3d n = du * dv;
      // A relative test on the sine of the angle between du and dv. The negated comparisons also
      // reject NaN lengths.
      if (!(n.Length() > 1e-9 * du.Length() * dv.Length()) || !(n.Length() > 1e-300)) continue;
      normal = n * (1.0 / n.Length());
      return true;
    }
  return false;
}

}  // namespace

int32_t QkOffsetSurface::Transform(const QkMatrix& matrix) {
  qkg::Affine affine;
  // The matrix is read into an affine form; a matrix that cannot be read returns that code.
  int32_t rc = QKG_READ_AFFINE(matrix, affine);
  if (rc != 1000) return rc;
  // Only similarities are accepted, because a uniform scale keeps the offset an offset.
  if (!affine.similarity)
    return QKG_FAIL(1001, "an offset surface does not follow a scale that is not uniform");
  if (!m_base) return QKG_FAIL(1001, "offset surface without a base");
  QkVector2d uv;
  QkVector3d before;
  // The normal before the move, at a point where one exists, is compared below with the normal
  // after.
  if (!SomeNormal(*m_base, uv, before))
    return QKG_FAIL(1001, "the base of an offset surface has no normal to follow");
  // The base moves as a copy, so that a failure leaves the surface as it was.
  const QkContext* context = GetContext() ? GetContext() : m_base->GetContext();
  if (!context) return QKG_FAIL(1001, "offset surface without a context for its base");
  QkSurface* moved[2] = {nullptr, nullptr};
  // The base, and the extended base when there is one, are copied and moved together.
  QkSurface* const from[2] = {m_base, m_extendedBase};
  // The loop stops at the first failure, leaving later copies unmade.
  for (int k = 0; k < 2 && rc == 1000; ++k) {
    if (!from[k]) continue;
    rc = from[k]->Copy(*context, moved[k]);
    if (rc == 1000) rc = moved[k]->Transform(matrix);
  }
  // The image of the offset is the offset of the image: the distance scales, and its sign
  // follows the base's normal, which a mirror may turn against the image of the old one.
  QkVector3d after;
  // The moved base's normal at the same parameters.
  if (rc == 1000) rc = moved[0]->EvaluateNormal(uv, 2, 2, after);
  if (rc != 1000) {
    // On failure both copies are deleted (deleting null does nothing), and the surface keeps its
    // old bases and distance.
    delete moved[0];
    delete moved[1];
    return rc;
  }
  // A negative dot product with the mapped old normal flips the sign.
  const double side = after.Dot(affine.Vector(before)) < 0.0 ? -1.0 : 1.0;
  // The old base is deleted only if it was owned; the extended base is always deleted.
  if (m_ownsBase) delete m_base;
  delete m_extendedBase;
  m_base = moved[0];
  m_ownsBase = 1;
  m_extendedBase = moved[1];
  // Example: distance 2 under a scale of 3, with a mirror that turns the normal, becomes -6.
  m_distance *= side * affine.maxScale;
  return 1000;
}

// ---- The periodic wrapper --------------------------------------------------------------------

QkVector2d QkPeriodicSurface::Wrap(const QkVector2d& uv) const {
  // The domain is read anew on every call.
  const QkExtent2d d = m_surface->GetNaturalUVDomain();
  QkVector2d out = uv;
  const QkVector2d lo = d.GetMin(), size = d.GetSize();
  // Only values outside the domain move, so both ends stay as they are. With lo 0 and size 4, u =
  // 9 becomes 9 - 4 * 2 = 1, and u = -1 becomes -1 + 4 = 3.
  if (m_closedInU && size.x > 0.0 && (uv.x < lo.x || uv.x > lo.x + size.x))
    out.x = uv.x - size.x * std::floor((uv.x - lo.x) / size.x);
  if (m_closedInV && size.y > 0.0 && (uv.y < lo.y || uv.y > lo.y + size.y))
    out.y = uv.y - size.y * std::floor((uv.y - lo.y) / size.y);
  return out;
}

int32_t QkPeriodicSurface::Evaluate(const QkVector2d& uv, uint32_t uDerivatives,
                                    uint32_t vDerivatives, int uSide, int vSide, int noMixed,
                                    QkVector3d* values) const {
  if (!qkg::Finite(uv)) return QKG_FAIL(1001, "parameters not finite");
  // Derivatives are those at the wrapped point, unchanged by the shift.
  return m_surface->Evaluate(Wrap(uv), uDerivatives, vDerivatives, uSide, vSide, noMixed, values);
}

int32_t QkPeriodicSurface::EvaluatePoint(const QkVector2d& uv, QkVector3d& point) const {
  if (!qkg::Finite(uv)) return QKG_FAIL(1001, "parameters not finite");
  return m_surface->EvaluatePoint(Wrap(uv), point);
}
