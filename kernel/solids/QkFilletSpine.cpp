// The variable-radius fillet along a spine: at each station t of the spine the rolling ball of
// the law's radius r(t) touches both supports (its centre c = S_i + w_i r n_i on both offset
// sides, and in the spine's normal plane, (c - P(t)) . T(t) = 0), solved by Newton from
// point-solve seeds; the generator turns each station into a cross section (circular: the
// short arc about c between the contacts; linear: the chord), and the sections are skinned
// into one surface, u along the spine, v from the first contact (0) to the second (1).
//
// Station records handed to a generator's CreateSurface (QkTsectPnt): m_points[0..1] the
// contacts, m_uvs[0..1] their UVs on the supports, m_uvs[2] (t, r), m_vectors[0] the centre.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <vector>

#include "QkGeomSupport.h"
#include "QkOcctGeometry.h"
#include "QkosInternal.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkFilletSolver.h"
#include "qk/QkFilletTopology.h"
#include "qk/QkSurface.h"

namespace {

// Caps the station list: CalcSpineFillet allows at most 999 fixed steps, and insertMiddle refuses
// to grow the list past this.
constexpr uint32_t kMaxStations = 1000;
// Support degrees above this in u or v are refused before any solving starts.
constexpr int32_t kMaxDegree = 25;

// One solved station: the spine parameter t, radius r, contact UVs and points, the support normals
// there, and the ball centre.
struct Station {
  double t = 0.0;
  double r = 0.0;
  QkVector2d uv[2];
  QkVector3d contact[2];
  QkVector3d normal[2];
  QkVector3d centre;
};

// The rolling-ball problem of one solver.
struct Ball {
  // weight holds plus or minus 1 to pick the offset side; domain clamps the Newton iterates and
  // scales the finite-difference steps; range is passed to the law.
  const QkSurface* support[2];
  QkExtent2d domain[2];
  double weight[2];
  const QkCurve* spine;
  const QkFilletLaw* law;
  QkExtent1d range;

  // The point and unit normal of support i at uv.
  int32_t Offset(int i, const QkVector2d& uv, QkVector3d& point, QkVector3d& normal) const {
    int32_t rc = support[i]->EvaluatePoint(uv, point);
    if (rc != 1000) return rc;
    if ((rc = support[i]->EvaluateNormal(uv, 0, 0, normal)) != 1000) return rc;
    return 1000;
  }

  // F(x) for x = (u1, v1, u2, v2): the two centres' difference and the normal-plane condition.
  int32_t Residual(const double x[4], double r, const QkVector3d& P, const QkVector3d& T,
                   double F[4]) const {
    QkVector3d s[2], n[2];
    for (int i = 0; i < 2; ++i) {
      const int32_t rc = Offset(i, QkVector2d(x[2 * i], x[2 * i + 1]), s[i], n[i]);
      if (rc != 1000) return rc;
    }
    const QkVector3d c1 = s[0] + n[0] * (weight[0] * r), c2 = s[1] + n[1] * (weight[1] * r);
    const QkVector3d d = c1 - c2;
    F[0] = d.x;
    F[1] = d.y;
    F[2] = d.z;
    F[3] = (0.5 * (c1 + c2) - P).Dot(T);
    return 1000;
  }

  // The radius, spine point and unit tangent at t.
  int32_t Frame(double t, double& r, QkVector3d& P, QkVector3d& T) const {
    double values3[3] = {0.0, 0.0, 0.0};
    int32_t rc = law->Evaluate(t, range, 2, values3);
    if (rc != 1000) return QKG_FAIL(rc, "the fillet law fails at a station");
    r = values3[0];
    if (!std::isfinite(r) || !(r > 0.0)) return QKG_FAIL(1001, "the fillet law gives no positive radius");
    QkVector3d values[2];
    if ((rc = spine->Evaluate(t, 1, 0, values)) != 1000) return rc;
    P = values[0];
    T = values[1];
    if (!qkg::Finite(P) || T.Unitize() != 1000) return QKG_FAIL(1001, "the spine has no tangent at a station");
    return 1000;
  }

  // Newton from the seeds: 1000, 1001 (not reported) when it does not converge inside both
  // domains, or the code of a failing evaluation (reported).
  int32_t Solve(double t, double r, const QkVector3d& P, const QkVector3d& T,
                const QkVector2d seeds[2], Station& out) const {
    int32_t rc = 1000;
    double x[4] = {seeds[0].x, seeds[0].y, seeds[1].x, seeds[1].y};
    // The tolerances are relative to the model size: with r = 5 and |P| = 200, scale is 200 and
    // convergence needs max |F| < 2e-11.
    const double scale = std::fmax(1.0, std::fmax(r, P.Length()));
    double h[4];
    for (int i = 0; i < 2; ++i) {
      // Central-difference steps are 1e-7 of the domain width, never below 1e-7.
      h[2 * i] = 1e-7 * std::fmax(1.0, domain[i].GetMax().x - domain[i].GetMin().x);
      h[2 * i + 1] = 1e-7 * std::fmax(1.0, domain[i].GetMax().y - domain[i].GetMin().y);
    }
    bool converged = false;
    for (int iteration = 0; iteration < 60 && !converged; ++iteration) {
      double F[4];
      if ((rc = Residual(x, r, P, T, F)) != 1000) return rc;
      double norm = 0.0;
      for (double f : F) norm = std::fmax(norm, std::fabs(f));
      if (!std::isfinite(norm)) return 1001;
      if (norm < 1e-13 * scale) {
        converged = true;
        break;
      }
      // J is the augmented 4 by 5 system with -F in column 4, so elimination and back substitution
      // give the Newton step from J dx = -F.
      double J[4][5];
      for (int k = 0; k < 4; ++k) {
        double xp[4], xm[4], Fp[4], Fm[4];
        std::copy(x, x + 4, xp);
        std::copy(x, x + 4, xm);
        xp[k] += h[k];
        xm[k] -= h[k];
        if ((rc = Residual(xp, r, P, T, Fp)) != 1000) return rc;
        if ((rc = Residual(xm, r, P, T, Fm)) != 1000) return rc;
        for (int e = 0; e < 4; ++e) J[e][k] = (Fp[e] - Fm[e]) / (2.0 * h[k]);
      }
      for (int e = 0; e < 4; ++e) J[e][4] = -F[e];
      for (int k = 0; k < 4; ++k) {  // Gaussian elimination with partial pivoting
        int best = k;
        for (int e = k + 1; e < 4; ++e)
          if (std::fabs(J[e][k]) > std::fabs(J[best][k])) best = e;
        // A vanishing pivot is treated as non-convergence (1001), so Station may retry from the
        // neighbour's UVs.
        if (!(std::fabs(J[best][k]) > 1e-300)) return 1001;
        std::swap(J[k], J[best]);
        for (int e = k + 1; e < 4; ++e) {
          const double f = J[e][k] / J[k][k];
          for (int c = k; c < 5; ++c) J[e][c] -= f * J[k][c];
        }
      }
      double dx[4];
      for (int k = 3; k >= 0; --k) {
        double s = J[k][4];
        for (int c = k + 1; c < 4; ++c) s -= J[k][c] * dx[c];
        dx[k] = s / J[k][k];
      }
      double stepNorm = 0.0;
      for (int k = 0; k < 4; ++k) {
        x[k] += dx[k];
        // Since h[k] is 1e-7 times the clamped width, this is |dx| / max(1, width): with width 10
        // and dx = 1e-16, stepNorm is 1e-17.
        stepNorm = std::fmax(stepNorm, std::fabs(dx[k]) / h[k] * 1e-7);
      }
      // Iterates are clamped into the supports' domains; a root outside one leaves x on its edge
      // with a large residual, ending as 1001.
      for (int i = 0; i < 2; ++i) {
        const QkVector2d clamped = domain[i].ClampPoint2d(QkVector2d(x[2 * i], x[2 * i + 1]));
        x[2 * i] = clamped.x;
        x[2 * i + 1] = clamped.y;
      }
      // A stalled step is accepted only if the residual passes the looser 1e-9 * scale test.
      if (stepNorm < 1e-15) {
        if ((rc = Residual(x, r, P, T, F)) != 1000) return rc;
        norm = 0.0;
        for (double f : F) norm = std::fmax(norm, std::fabs(f));
        converged = norm < 1e-9 * scale;
        break;
      }
    }
    if (!converged) return 1001;
    out.t = t;
    out.r = r;
    for (int i = 0; i < 2; ++i) {
      out.uv[i] = QkVector2d(x[2 * i], x[2 * i + 1]);
      if ((rc = Offset(i, out.uv[i], out.contact[i], out.normal[i])) != 1000) return rc;
    }
    // The two offset points agree to within the residual, so their average is taken as the centre.
    out.centre = 0.5 * (out.contact[0] + out.normal[0] * (weight[0] * r) + out.contact[1] +
                        out.normal[1] * (weight[1] * r));
    return 1000;
  }

  // A station from point-solve seeds, else from the neighbour's contacts.
  int32_t Station(double t, const ::Station* neighbour, ::Station& out) const {
    QkVector3d P;
    int32_t rc = spine->EvaluatePoint(t, P);
    if (rc != 1000) return rc;
    QkVector2d seeds[2];
    for (int i = 0; i < 2; ++i) {
      int found = 0;
      QkVector3d closest;
      double distance = 0.0;
      if ((rc = support[i]->ClosestPoint(P, found, seeds[i], closest, distance)) != 1000) return rc;
      if (!found) {
        if (!neighbour) return QKG_FAIL(1001, "the spine point has no foot on a support");
        seeds[i] = neighbour->uv[i];
      }
    }
    double r = 0.0;
    QkVector3d T;
    if ((rc = Frame(t, r, P, T)) != 1000) return rc;
    rc = Solve(t, r, P, T, seeds, out);
    if (rc == 1001 && neighbour) {
      const QkVector2d again[2] = {neighbour->uv[0], neighbour->uv[1]};
      rc = Solve(t, r, P, T, again, out);
    }
    // Newton's silent 1001 becomes a reported failure here; codes from failing evaluations were
    // reported already and are passed on.
    if (rc == 1001) return QKG_FAIL(1001, "the ball cannot touch both supports at a station");
    return rc;
  }
};

// The angle between two vectors (0 when either vanishes).
double Angle(const QkVector3d& a, const QkVector3d& b) {
  const double la = a.Length(), lb = b.Length();
  if (!(la > 0.0) || !(lb > 0.0)) return 0.0;
  // The clamp guards acos against a rounded cosine just beyond plus or minus 1.
  return std::acos(std::clamp(a.Dot(b) / (la * lb), -1.0, 1.0));
}

// The stations as march points for the generator.
int32_t ToPoints(const std::vector<Station>& stations, std::vector<QkTsectPnt>& store,
                 QkTA<QkTsectPnt*>& points) {
  // store is sized before any address is taken, so no reallocation can invalidate the pointers in
  // points; store must outlive every use of points.
  store.assign(stations.size(), QkTsectPnt());
  for (size_t i = 0; i < stations.size(); ++i) {
    QkTsectPnt& p = store[i];
    p.m_points[0] = stations[i].contact[0];
    p.m_points[1] = stations[i].contact[1];
    p.m_uvs[0] = stations[i].uv[0];
    p.m_uvs[1] = stations[i].uv[1];
    p.m_uvs[2] = QkVector2d(stations[i].t, stations[i].r);
    p.m_vectors[0] = stations[i].centre;
    // The support normals go to m_vectors[1] and m_vectors[2].
    p.m_vectors[1] = stations[i].normal[0];
    p.m_vectors[2] = stations[i].normal[1];
    const uint32_t before = points.GetSize();
    points.Add(&p);
    if (points.GetSize() != before + 1) return QKG_FAIL(1002, "no memory for the fillet's stations");
  }
  return 1000;
}

}  // namespace

// ---- The solver ------------------------------------------------------------------------------

namespace qkfillet {

// Deletes the records the solver made (their surfaces are the caller's).
void DeleteRecords(QkTA<QkFilletGeom*>& geoms, int32_t& owns) {
  // The list is emptied and the flag cleared whether or not the records were deleted, so the next
  // KeepCalculation starts from an empty, unowned list.
  if (owns)
    for (uint32_t i = 0; i < geoms.GetSize(); ++i) delete geoms[i];
  geoms.RemoveAll();
  owns = 0;
}

}  // namespace qkfillet

// Drops the previous records, then computes with steps 0, which is the adaptive mode. When
// qkos_MarkCall returns nonzero the calculation is skipped with a failure; either way
// KeepCalculation records the outcome.
int32_t QkCurveBasedFS::CalcSurfaceFilletGeomWSpine(const QkExtent1d& interval) {
  qkfillet::DeleteRecords(m_geoms, m_values[0]);
  QkBSplineSurface* surface = nullptr;
  const int32_t rc = qkos_MarkCall("QkCurveBasedFS::CalcSurfaceFilletGeomWSpine")
                         ? QKG_FAIL(1001, "failure injected for a test")
                         : CalcSpineFillet(interval, 0, surface);
  return KeepCalculation(rc, surface);
}

// A step count of 0 is refused here because CalcSpineFillet would read it as the adaptive mode;
// when the geometry layer is unavailable, its code is returned instead of the step error.
int32_t QkCurveBasedFS::CalcSurfaceFilletGeomWSpineSteping(const QkExtent1d& interval,
                                                          uint32_t steps) {
  qkfillet::DeleteRecords(m_geoms, m_values[0]);
  QkBSplineSurface* surface = nullptr;
  int32_t rc = 1000;
  if (qkos_MarkCall("QkCurveBasedFS::CalcSurfaceFilletGeomWSpineSteping"))
    rc = QKG_FAIL(1001, "failure injected for a test");
  else if (steps == 0)
    rc = qkgeo::Available() ? QKG_FAIL(1001, "the stepping fillet needs at least one step")
                            : QKGEO_UNAVAILABLE();
  else
    rc = CalcSpineFillet(interval, steps, surface);
  return KeepCalculation(rc, surface);
}

// Always leaves exactly one record: with the surface on success, or with no geometry and a failed
// status otherwise. It returns rc unchanged, so callers see the calculation's own code.
int32_t QkCurveBasedFS::KeepCalculation(int32_t rc, QkBSplineSurface* surface) {
  if (rc != 1000) {
    delete surface;
    surface = nullptr;
  }
  QkFilletGeom* record = new (std::nothrow) QkFilletGeom();
  if (!record) {
    delete surface;
    return QKG_FAIL(1002, "no memory for a fillet record");
  }
  record->SetFilletGeomType(surface ? QK_FILLET_GEOM_SURFACE : QK_FILLET_GEOM_NONE);
  record->SetFilletSurface(surface);
  record->SetStatus(surface ? QK_FIL_STATUS_PROCESSED : QK_FIL_STATUS_FAILED);
  m_geoms.Add(record);
  // The size test relies on DeleteRecords having emptied m_geoms first.
  if (m_geoms.GetSize() != 1) {
    delete record;
    delete surface;
    return QKG_FAIL(1002, "no memory for the fillet's records");
  }
  // Marks the record as this solver's, so the destructor and DeleteRecords will delete it.
  m_values[0] = 1;
  m_status = record->GetStatus();
  return rc;
}

// A nonzero steps gives steps + 1 equally spaced stations and no refinement; steps 0 starts from 8
// steps and refines by turning angle, then by deviation from the midpoint sections.
int32_t QkCurveBasedFS::CalcSpineFillet(const QkExtent1d& interval, uint32_t steps,
                                        QkBSplineSurface*& result) {
  if (!qkgeo::Available()) return QKGEO_UNAVAILABLE();
  // Only the variable-radius spine solver is handled; this type check is what the static_cast
  // below relies on to reach GetLaw.
  if (GetSolverType() != QK_VARIABLE_RADIUS_SPINE_FS)
    return QKG_FAIL(1001, "not supported by the kernel stand-in");
  const QkVariableRadiusSpineFS& self = static_cast<const QkVariableRadiusSpineFS&>(*this);
  QkFilletSurfaceGenerator* generator = m_generator;
  if (!generator || !self.GetLaw() || !m_originalCurve || !m_supports[0] || !m_supports[1] ||
      !m_creationContext)
    return QKG_FAIL(1001, "the fillet solver lacks its generator, law, spine or supports");
  if (!std::isfinite(interval.GetMin()) || !std::isfinite(interval.GetMax()) ||
      !(interval.GetMin() < interval.GetMax()))
    return QKG_FAIL(1001, "the fillet's spine range is empty or not finite");
  const QkExtent1d spineRange = m_originalCurve->GetNaturalInterval();
  const double slack = 1e-9 * std::fmax(1.0, spineRange.GetLength());
  // The range may overrun the spine's natural interval by 1e-9 of its length (at least 1e-9).
  if (interval.GetMin() < spineRange.GetMin() - slack || interval.GetMax() > spineRange.GetMax() + slack)
    return QKG_FAIL(1001, "the fillet's range runs beyond the spine");
  // Keeps steps + 1 stations within kMaxStations.
  if (steps > kMaxStations - 1) return QKG_FAIL(1001, "more fillet steps than 999");
  for (int i = 0; i < 2; ++i)
    for (QkSurfParamType d : {QK_U_PARAM, QK_V_PARAM})
      if (m_supports[i]->GetDegree(d) > kMaxDegree)
        return QKG_FAIL(1001, "a fillet support's degree is above 25");
  if (!std::isfinite(m_orientations[0]) || !std::isfinite(m_orientations[1]))
    return QKG_FAIL(1001, "the fillet's side weights are not finite");

  Ball ball;
  for (int i = 0; i < 2; ++i) {
    ball.support[i] = m_supports[i];
    ball.domain[i] = m_supports[i]->GetNaturalUVDomain();
    ball.weight[i] = m_orientations[i] < 0.0 ? -1.0 : 1.0;
  }
  ball.spine = m_originalCurve;
  ball.law = self.GetLaw();
  ball.range = interval;
  // Non-positive settings fall back to fixed defaults: 1e-6 for the deviation test, and the
  // constant below for the turning test.
  const double approximation = m_approximationTolerance > 0.0 ? m_approximationTolerance : 1e-6;
  const double turn = m_angleTolerance > 0.0 ? m_angleTolerance : 0.5235987755982988;

  // Stations: the given number of equal steps, or equal steps refined until each section turns
  // by at most the angle setting from its neighbour.
  std::vector<Station> stations;
  const uint32_t initial = steps ? steps : 8;
  for (uint32_t i = 0; i <= initial; ++i) {
    Station s;
    // The last station uses the exact maximum rather than Evaluate(1), which could round.
    const double t = i == initial ? interval.GetMax() : interval.Evaluate(static_cast<double>(i) / initial);
    // Each station is seeded from the one before it.
    const int32_t rc = ball.Station(t, stations.empty() ? nullptr : &stations.back(), s);
    if (rc != 1000) return rc;
    stations.push_back(s);
  }
  // Inserts a station at the parameter midpoint of stations i and i + 1, seeded from station i; it
  // fails once the list has reached kMaxStations.
  auto insertMiddle = [&](size_t i) -> int32_t {
    if (stations.size() >= kMaxStations) return QKG_FAIL(1001, "the fillet needs more than 1,000 sections");
    Station s;
    const int32_t rc = ball.Station(0.5 * (stations[i].t + stations[i + 1].t), &stations[i], s);
    if (rc != 1000) return rc;
    stations.insert(stations.begin() + static_cast<std::ptrdiff_t>(i) + 1, s);
    return 1000;
  };
  if (!steps) {
    // After an insertion, i is not advanced, so the new left pair is tested again. With turn = 0.5
    // and a pair turning 0.8, a middle station is added and (i, middle) is re-tested until each
    // pair turns no more than turn.
    for (size_t i = 0; i + 1 < stations.size();) {
      const Station &a = stations[i], &b = stations[i + 1];
      const double angle = std::fmax(Angle(a.contact[0] - a.centre, b.contact[0] - b.centre),
                                     Angle(a.contact[1] - a.centre, b.contact[1] - b.centre));
      if (angle > turn) {
        const int32_t rc = insertMiddle(i);
        if (rc != 1000) return rc;
      } else {
        ++i;
      }
    }
  }

  // The surface, refined (adaptive form) until every middle section lies within the setting.
  const QkContext& context = *m_creationContext;
  QkBSplineSurface* surface = nullptr;
  // Fixed-step mode keeps the first surface; the adaptive mode stops once every midpoint passes or
  // after round 8, keeping the last surface even if some midpoints still deviate.
  for (int round = 0;; ++round) {
    std::vector<QkTsectPnt> store;
    QkTA<QkTsectPnt*> points;
    int32_t rc = ToPoints(stations, store, points);
    if (rc != 1000) return rc;
    rc = generator->CreateSurface(*this, nullptr, nullptr, nullptr, points,
                                  m_supports[0], nullptr, m_supports[1], nullptr, surface);
    if (rc != 1000) return rc;
    if (steps || round >= 8) break;
    // Middle sections against the surface.
    std::vector<size_t> coarse;
    for (size_t i = 0; i + 1 < stations.size(); ++i) {
      Station mid;
      if ((rc = ball.Station(0.5 * (stations[i].t + stations[i + 1].t), &stations[i], mid)) != 1000)
        break;
      QkBSplineCurve* section = nullptr;
      QkVector2d uv0 = mid.uv[0], uv1 = mid.uv[1];
      if ((rc = generator->CreateCrossSection(context, m_supports[0], m_supports[1], &uv0, &uv1,
                                              mid.centre, mid.contact[0], mid.contact[1], mid.r,
                                              section)) != 1000)
        break;
      double deviation = 0.0;
      for (int k = 0; k <= 8 && rc == 1000; ++k) {
        QkVector3d p, q;
        const double v = k / 8.0;
        // The section is sampled through its own natural interval, while the surface is sampled at
        // (mid.t, v), because the surface's u is the spine parameter.
        rc = section->EvaluatePoint(section->GetNaturalInterval().Evaluate(v), p);
        if (rc == 1000) rc = surface->EvaluatePoint(QkVector2d(mid.t, v), q);
        deviation = std::fmax(deviation, p.DistanceBetween(q));
      }
      delete section;
      if (rc != 1000) break;
      if (deviation > approximation) coarse.push_back(i);
    }
    // An evaluation failure deletes the surface just built; an empty coarse list keeps it.
    if (rc != 1000 || coarse.empty()) {
      if (rc != 1000) {
        delete surface;
        return rc;
      }
      break;
    }
    delete surface;
    surface = nullptr;
    // Insertion runs from the back, so earlier indices stay valid. With coarse = {1, 4}, inserting
    // after 4 first leaves index 1 naming the same station.
    for (size_t k = coarse.size(); k-- > 0;)
      if ((rc = insertMiddle(coarse[k])) != 1000) return rc;
  }

  // The normal points away from the supports' normal side at the first contacts.
  const Station& middle = stations[stations.size() / 2];
  QkVector3d n;
  int32_t rc = surface->EvaluateNormal(QkVector2d(middle.t, 0.0), 0, 0, n);
  // If the surface normal at the first contact of the middle station has a positive dot product
  // with the first support's normal, u is reversed, which flips the surface normal.
  if (rc == 1000 && n.Dot(middle.normal[0]) > 0.0) rc = surface->Reverse(QK_U_PARAM);
  if (rc != 1000) {
    delete surface;
    return rc;
  }

  result = surface;
  return 1000;
}
