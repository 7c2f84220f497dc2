// The fillet surface generators of the circular and linear cross sections: a section from the
// ball's centre and contacts (the short arc about the centre, or the chord), the fillet surface
// skinned from the sections of a solver's stations, and (circular) a fillet surface from its
// centre line and the two contact rails. Every section of one kind has the same degree and
// knots over [0, 1], so that sections skin without synchronising: the arc as two rational
// quadratic spans meeting at its middle, the chord as one straight span.
#include <algorithm>
#include <cmath>
#include <vector>

#include "QkGeomSupport.h"
#include "QkOcctGeometry.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkFilletSolver.h"
#include "qk/QkSurface.h"

namespace {

// Upper bound on the sections skinned into one surface; SkinStations and the doubling loop of
// CreateSurfaceFromCurves both fail rather than exceed it.
constexpr uint32_t kMaxSections = 1000;

// Builds a rational B-spline from poles, weights and a clamped knot vector through N_igs126, whose
// first argument is the last pole index (poles.size() - 1); the parameter range is taken from the
// first and last knot, so every section made here runs over [0, 1].
int32_t MakeCurve(const QkContext& context, int32_t degree, const std::vector<double>& knots,
                  const std::vector<double>& weights, const std::vector<point>& poles,
                  QkBSplineCurve*& out) {
  qkg::WorkStack work;
  ::curve record;
  U_inicur(&record);
  if (N_igs126(static_cast<int32_t>(poles.size()) - 1, degree, knots.data(), weights.data(),
               poles.data(), knots.front(), knots.back(), &record, work.get()) != 0)
    return QKG_NURBS_FAIL();
  return qkg::NewCurve(context, 3, &record, out);
}

// The short arc about `centre` from `a` to `b` of the radius.
int32_t MakeArc(const QkContext& context, const QkVector3d& centre, const QkVector3d& a,
                const QkVector3d& b, double radius, QkBSplineCurve*& out) {
  if (!qkg::Finite(centre) || !qkg::Finite(a) || !qkg::Finite(b) || !std::isfinite(radius) ||
      !(radius > 0.0))
    return QKG_FAIL(1001, "arc section data not finite or radius not positive");
  // The contact distances may differ from the radius by a relative slack: 1e-6 for a radius of
  // 0.5, 1e-4 for a radius of 100.
  const double slack = 1e-6 * std::fmax(1.0, radius);
  QkVector3d da = a - centre, db = b - centre;
  if (std::fabs(da.Length() - radius) > slack || std::fabs(db.Length() - radius) > slack)
    return QKG_FAIL(1001, "arc section contacts are not at the radius from the centre");
  da.Unitize();
  db.Unitize();
  // The clamp keeps acos defined when rounding pushes the dot product of the two unit directions
  // just past plus or minus 1.
  const double theta = std::acos(std::clamp(da.Dot(db), -1.0, 1.0));
  if (theta < 1e-9) return QKG_FAIL(1001, "arc section contacts coincide");
  // Near-opposite contacts are refused because da + db then nearly vanishes and the middle
  // direction dm could not be unitized.
  if (theta > 3.141592653589793 - 1e-6) return QKG_FAIL(1001, "arc section contacts are opposite");
  QkVector3d dm = da + db;
  dm.Unitize();
  // d1 and d2 bisect the two halves of the arc; each half sweeps theta / 2, so its middle pole
  // lies on that bisector at radius / cos(theta / 4) with weight cos(theta / 4), which makes each
  // rational quadratic span an exact circular arc.
  QkVector3d d1 = da + dm, d2 = dm + db;
  d1.Unitize();
  d2.Unitize();
  // For contacts 90 degrees apart, w = cos(22.5°) ≈ 0.924 and the two middle poles sit about 1.082
  // radii from the centre.
  const double w = std::cos(theta / 4.0);
  const std::vector<point> poles = {qkg::ToPoint(a), qkg::ToPoint(centre + d1 * (radius / w)),
                                    qkg::ToPoint(centre + dm * radius),
                                    qkg::ToPoint(centre + d2 * (radius / w)), qkg::ToPoint(b)};
  // The double knot at 0.5 makes the curve pass through its middle pole, centre + dm * radius, at
  // parameter 0.5, splitting the arc into two separate quadratic spans.
  return MakeCurve(context, 2, {0, 0, 0, 0.5, 0.5, 1, 1, 1}, {1, w, 1, w, 1}, poles, out);
}

int32_t MakeChord(const QkContext& context, const QkVector3d& a, const QkVector3d& b,
                  QkBSplineCurve*& out) {
  if (!qkg::Finite(a) || !qkg::Finite(b)) return QKG_FAIL(1001, "chord section ends not finite");
  // Ends closer than 1e-12 times the larger of 1 and |a| count as one point and are refused.
  if (a.DistanceBetween(b) <= 1e-12 * std::fmax(1.0, a.Length()))
    return QKG_FAIL(1001, "chord section ends coincide");
  // Degree 1 with unit weights and knots {0, 0, 1, 1}: a straight segment over [0, 1], the same
  // parameter range as the arc sections.
  return MakeCurve(context, 1, {0, 0, 1, 1}, {1, 1}, {qkg::ToPoint(a), qkg::ToPoint(b)}, out);
}

// Deletes the sections of a list.
struct Sections {
  // Owned section curves, deleted by the destructor; copying is disabled so that each curve is
  // deleted exactly once.
  QkTA<QkBSplineCurve*> curves;
  // The skinning parameter of each section, index-aligned with curves.
  QkTA<double> parameters;
  Sections() = default;
  Sections(const Sections&) = delete;
  Sections& operator=(const Sections&) = delete;
  ~Sections() {
    for (uint32_t i = 0; i < curves.GetSize(); ++i) delete curves[i];
  }
  // Takes ownership even on failure: if curves cannot grow, the curve is deleted here; if only
  // parameters fails, the curve stays in curves for the destructor. Returns 1000 on success.
  int32_t Add(QkBSplineCurve* curve, double t) {
    const uint32_t before = curves.GetSize();
    curves.Add(curve);
    if (curves.GetSize() != before + 1) {
      delete curve;
      return QKG_FAIL(1002, "no memory for the fillet's sections");
    }
    parameters.Add(t);
    if (parameters.GetSize() != before + 1) return QKG_FAIL(1002, "no memory for the fillet's sections");
    return 1000;
  }
};

// Sections of every station (m_uvs[2].x the spine parameter, m_vectors[0] the centre,
// m_points the contacts, m_uvs[2].y the radius), skinned with u along the stations.
int32_t SkinStations(QkFilletSurfaceGenerator& generator, const QkContext& context,
                     QkSurface* first, QkSurface* second, const QkTA<QkTsectPnt*>& points,
                     QkBSplineSurface*& out) {
  // Cleared first so that a caller never keeps a stale surface on failure.
  out = nullptr;
  if (points.GetSize() < 2) return QKG_FAIL(1001, "a fillet surface needs at least 2 stations");
  if (points.GetSize() > kMaxSections) return QKG_FAIL(1001, "the fillet needs more than 1,000 sections");
  Sections sections;
  for (uint32_t i = 0; i < points.GetSize(); ++i) {
    QkTsectPnt* p = points[i];
    if (!p) return QKG_FAIL(1001, "a fillet station is missing");
    // Copies are passed because CreateCrossSection takes the UVs through non-const pointers.
    QkVector2d uv0 = p->m_uvs[0], uv1 = p->m_uvs[1];
    QkBSplineCurve* section = nullptr;
    // Virtual call: the linear generator ignores the centre and radius and makes the chord, while
    // the circular one makes the short arc about the centre.
    int32_t rc = generator.CreateCrossSection(context, first, second, &uv0, &uv1, p->m_vectors[0],
                                              p->m_points[0], p->m_points[1], p->m_uvs[2].y,
                                              section);
    // On any early return, the Sections destructor deletes every section made so far.
    if (rc != 1000) return rc;
    // The spine parameter becomes the section's skinning parameter, so the surface's u is the
    // station's t.
    if ((rc = sections.Add(section, p->m_uvs[2].x)) != 1000) return rc;
  }
  QkSurface* slots[2] = {nullptr, nullptr};
  return QkBSplineSurface::CreateSkinnedSurface(context, sections.curves, 1, QK_U_PARAM, 0.0,
                                                nullptr, nullptr, 0, sections.parameters, slots,
                                                out, 3);
}

}  // namespace

// ---- Linear cross sections -------------------------------------------------------------------

int32_t QkLinearCrossSectionFSG::CreateCrossSection(const QkContext& context, QkSurface*,
                                                    QkSurface*, QkVector2d*, QkVector2d*,
                                                    QkVector3d, QkVector3d firstPoint,
                                                    QkVector3d secondPoint, double,
                                                    QkBSplineCurve*& out) {
  if (!qkgeo::Available()) return QKGEO_UNAVAILABLE();
  QkBSplineCurve* made = nullptr;
  const int32_t rc = MakeChord(context, firstPoint, secondPoint, made);
  // out is written only on success, so the caller's pointer stays untouched on failure.
  if (rc == 1000) out = made;
  return rc;
}

int32_t QkLinearCrossSectionFSG::CreateSurface(QkFilletSolver& solver, QkBSplineCurve*,
                                               QkBSplineCurve*, QkBSplineCurve*,
                                               const QkTA<QkTsectPnt*>& points, QkSurface* first,
                                               QkBSplineCurve*, QkSurface* second,
                                               QkBSplineCurve*, QkBSplineSurface*& out) {
  if (!qkgeo::Available()) return QKGEO_UNAVAILABLE();
  QkBSplineSurface* made = nullptr;
  // Shares SkinStations with the circular generator; the virtual CreateCrossSection is the only
  // difference between the two.
  const int32_t rc = SkinStations(*this, solver.GetCreationContext(), first, second, points, made);
  if (rc == 1000) out = made;
  return rc;
}

// ---- Circular cross sections -----------------------------------------------------------------

int32_t QkCircularCrossSectionFSG::CreateCrossSection(const QkContext& context, QkSurface*,
                                                      QkSurface*, QkVector2d*, QkVector2d*,
                                                      QkVector3d point, QkVector3d firstPoint,
                                                      QkVector3d secondPoint, double radius,
                                                      QkBSplineCurve*& out) {
  if (!qkgeo::Available()) return QKGEO_UNAVAILABLE();
  QkBSplineCurve* made = nullptr;
  const int32_t rc = MakeArc(context, point, firstPoint, secondPoint, radius, made);
  if (rc == 1000) out = made;
  return rc;
}

int32_t QkCircularCrossSectionFSG::CreateSurface(QkFilletSolver& solver, QkBSplineCurve*,
                                                 QkBSplineCurve*, QkBSplineCurve*,
                                                 const QkTA<QkTsectPnt*>& points,
                                                 QkSurface* first, QkBSplineCurve*,
                                                 QkSurface* second, QkBSplineCurve*,
                                                 QkBSplineSurface*& out) {
  if (!qkgeo::Available()) return QKGEO_UNAVAILABLE();
  QkBSplineSurface* made = nullptr;
  const int32_t rc = SkinStations(*this, solver.GetCreationContext(), first, second, points, made);
  if (rc == 1000) out = made;
  return rc;
}

int32_t QkCircularCrossSectionFSG::CreateSurfaceFromCurves(
    const QkContext& context, QkBSplineCurve& centerLine, QkBSplineCurve& firstRail,
    QkBSplineCurve& secondRail, double tolerance, int, QkSurface*, QkBSplineCurve*, QkSurface*,
    QkBSplineCurve*, QkBSplineSurface*& out) {
  if (!qkgeo::Available()) return QKGEO_UNAVAILABLE();
  const QkExtent1d range = centerLine.GetNaturalInterval();
  if (QKG_CHECK_INTERVAL(range) != 1000) return 1001;
  if (!std::isfinite(tolerance) || !(tolerance > 0.0))
    return QKG_FAIL(1001, "fillet surface tolerance not positive");
  // Equal steps, doubled until every middle section lies within the tolerance of the surface.
  for (uint32_t steps = 8;; steps *= 2) {
    // Steps run 8, 16, ..., 512; at 1024 the 1025 sections would exceed the cap, so at most seven
    // rounds are tried before failing.
    if (steps + 1 > kMaxSections) return QKG_FAIL(1001, "the fillet needs more than 1,000 sections");
    // Evaluates all three curves at the same t, so the rails must share the centre line's
    // parameterisation. The radius is the mean of the two contact distances, and MakeArc still
    // refuses if either distance strays from it by more than its slack.
    auto section = [&](double t, QkBSplineCurve*& arc) -> int32_t {
      QkVector3d c, a, b;
      int32_t rc = centerLine.EvaluatePoint(t, c);
      if (rc == 1000) rc = firstRail.EvaluatePoint(t, a);
      if (rc == 1000) rc = secondRail.EvaluatePoint(t, b);
      if (rc != 1000) return rc;
      return MakeArc(context, c, a, b, 0.5 * (a.DistanceBetween(c) + b.DistanceBetween(c)), arc);
    };
    // Declared inside the loop, so each round's sections are deleted when that round ends.
    Sections sections;
    for (uint32_t i = 0; i <= steps; ++i) {
      // The last parameter is the exact maximum rather than range.Evaluate(1), which could round.
      const double t = i == steps ? range.GetMax() : range.Evaluate(static_cast<double>(i) / steps);
      QkBSplineCurve* arc = nullptr;
      int32_t rc = section(t, arc);
      if (rc != 1000) return rc;
      if ((rc = sections.Add(arc, t)) != 1000) return rc;
    }
    QkSurface* slots[2] = {nullptr, nullptr};
    QkBSplineSurface* made = nullptr;
    int32_t rc = QkBSplineSurface::CreateSkinnedSurface(context, sections.curves, 1, QK_U_PARAM,
                                                        0.0, nullptr, nullptr, 0,
                                                        sections.parameters, slots, made, 3);
    if (rc != 1000) return rc;
    double deviation = 0.0;
    // Each interval's midpoint section is compared with the surface at nine equally spaced v
    // values. Arc and surface share v because every arc runs over [0, 1]. With 8 steps, the checks
    // fall at (i + 0.5) / 8 of the range for i = 0..7.
    for (uint32_t i = 0; i < steps && rc == 1000; ++i) {
      const double t = range.Evaluate((i + 0.5) / steps);
      QkBSplineCurve* arc = nullptr;
      if ((rc = section(t, arc)) != 1000) break;
      for (int k = 0; k <= 8 && rc == 1000; ++k) {
        QkVector3d p, q;
        rc = arc->EvaluatePoint(k / 8.0, p);
        if (rc == 1000) rc = made->EvaluatePoint(QkVector2d(t, k / 8.0), q);
        deviation = std::fmax(deviation, p.DistanceBetween(q));
      }
      // The check section is not held in Sections, so it is deleted here.
      delete arc;
    }
    if (rc != 1000) {
      delete made;
      return rc;
    }
    // Only the largest deviation over all midpoints is tested; a passing surface is handed over,
    // otherwise it is deleted and the step count doubles.
    if (deviation <= tolerance) {
      out = made;
      return 1000;
    }
    delete made;
  }
}
