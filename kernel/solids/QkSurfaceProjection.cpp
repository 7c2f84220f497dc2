// The kernel stand-in's parallel projection of a curve onto a surface: samples of the curve hit
// along the direction, chained by continuity into branches, each fitted through its exact
// projected points with their exact tangents and refined until it stays within the tolerance.
#include <algorithm>
#include <cmath>
#include <vector>

#include "QkGeomSupport.h"
#include "QkOcctGeometry.h"
#include "QkSearchSupport.h"
#include "QkSurfaceIntersectSupport.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkSurface.h"
#include "qk/qkos.h"

namespace {

// One projected point: the curve parameter t, the surface parameters uv of its foot, and the 3D
// point p on the surface.
struct Sample {
  double t;
  QkVector2d uv;
  QkVector3d p;
};

// The hits of the line through the curve's point at t along d, in line order.
int32_t HitsAt(const QkSurface& s, const QkExtent2d& domain, const QkCurve& c, double t,
               const QkVector3d& d, double tol, std::vector<Sample>& out) {
  QkVector3d q;
  int32_t rc = c.EvaluatePoint(t, q);
  // The curve's own error code is passed back unchanged when its point does not evaluate.
  if (rc != 1000) return rc;
  QkSolutionArray hits;
  if ((rc = s.GlobalLineIntersect(domain, q, d, nullptr, 0, tol, hits)) != 1000) return rc;
  for (uint32_t i = 0; i < hits.GetSize(); ++i) {
    const QkSolution h = hits.GetAt(i);
    // Each solution's first end holds five numbers: components 0 and 1 become the UV of the hit,
    // components 2 to 4 its 3D point. Every sample pushed here carries the same t.
    out.push_back({t, QkVector2d(h.m_ends[0][0], h.m_ends[0][1]),
                   QkVector3d(h.m_ends[0][2], h.m_ends[0][3], h.m_ends[0][4])});
  }
  return 1000;
}

// The projected point near `guess` of the curve's point at t: Newton on S(u, v) = C(t) + s d.
bool ProjectNear(const qki::SurfaceView& S, const QkCurve& c, double t, const QkVector3d& d,
                 Sample& guess, double size) {
  QkVector3d q;
  if (c.EvaluatePoint(t, q) != 1000) return false;
  QkVector2d uv = guess.uv;
  // The line offset s starts at the guess's position along d: (guess.p - q)·d / |d|². For example,
  // d = (0, 0, 2) and guess.p - q = (1, 0, 4) give s = 8 / 4 = 2.
  double s = (guess.p - q).Dot(d) / d.LengthSquared();
  for (int it = 0; it < 30; ++it) {
    QkVector3d p, su, sv;
    if (!S.Eval(uv, p, su, sv)) return false;
    const QkVector3d r = p - (q + d * s);
    // Row-major Jacobian of the residual S(u, v) - (q + s d) with respect to (u, v, s). Its
    // columns are su, sv and -d.
    double m[9] = {su.x, sv.x, -d.x, su.y, sv.y, -d.y, su.z, sv.z, -d.z};
    double b[3] = {-r.x, -r.y, -r.z};
    // Solve leaves the step in b, as the next lines use it. A singular system fails the
    // projection; d lying in the tangent plane gives one.
    if (!qki::Solve(3, m, b)) return false;
    uv = uv + QkVector2d(b[0], b[1]);
    s += b[2];
    // The test uses the residual from before this step, scaled by the size (at least 1). After 30
    // iterations the loop ends regardless, and the final check decides.
    if (r.Length() < 1e-14 * std::fmax(1.0, size)) break;
  }
  // guess takes the new t and uv before the final check, so a false return still leaves them
  // changed.
  guess.t = t;
  guess.uv = uv;
  // The point is accepted only when the surface at uv lies within 1e-9·max(1, size) of the line
  // point. That test is looser than the stopping test above.
  return S.Point(uv, guess.p) && guess.p.DistanceBetween(q + d * s) < 1e-9 * std::fmax(1.0, size);
}

// The tangent (by the curve's parameter) of the projected curve and of its UV image.
bool Tangents(const qki::SurfaceView& S, const QkCurve& c, const QkVector3d& d, const Sample& x,
              QkVector3d& t3, QkVector3d& t2) {
  QkVector3d v[2];
  // v[1] is the curve's first derivative at x.t, which the projected tangent is built from.
  if (c.Evaluate(x.t, 1, 2, v) != 1000) return false;
  QkVector3d p, su, sv;
  if (!S.Eval(x.uv, p, su, sv)) return false;
  // n, formed from su and sv, serves as the surface normal for the dot products below.
  const QkVector3d n = su * sv;
  const double dn = d.Dot(n);
  // Rejects a direction nearly within the tangent plane: |d·n| must exceed 1e-12·|n|·|d|. The
  // negated form also rejects NaN.
  if (!(std::fabs(dn) > 1e-12 * n.Length() * d.Length())) return false;
  // Slides the curve's derivative along d into the tangent plane, so that t3·n = 0. For example, n
  // = (0, 0, 1), d = (0, 0, 1) and C' = (1, 0, 3) give t3 = (1, 0, 0).
  t3 = v[1] - d * (v[1].Dot(n) / dn);
  // Normal equations for the (du, dv) whose su·du + sv·dv best matches t3. The matrix is the Gram
  // matrix of su and sv.
  double m[4] = {su.Dot(su), su.Dot(sv), su.Dot(sv), sv.Dot(sv)};
  double r[2] = {su.Dot(t3), sv.Dot(t3)};
  if (!qki::Solve(2, m, r)) return false;
  // The UV tangent is carried in a 3D vector with z = 0, matching the (u, v, 0) points the fit
  // uses.
  t2 = QkVector3d(r[0], r[1], 0);
  return true;
}

}  // namespace

int32_t QkSurface::CreateParallelProjectionCurves(const QkContext& context,
                                                  const QkExtent2d& domain, const QkCurve& curve,
                                                  const QkVector3d& direction,
                                                  const double* tolerance1,
                                                  const double* tolerance2,
                                                  const double* tolerance3,
                                                  QkTA<QkCurve*>& curves,
                                                  QkTA<QkCurve*>* uvCurves) const {
  (void)tolerance1;
  (void)tolerance3;
  if (!qkgeo::Available()) return QKGEO_UNAVAILABLE();
  // The negated comparison also rejects a NaN length.
  if (!qkg::Finite(direction) || !(direction.Length() > 0))
    return QKG_FAIL(1001, "the direction is not finite or zero");
  int32_t rc = QKS_CHECK_SURFACE(*this);
  if (rc == 1000) rc = QKS_CHECK_CURVE(curve);
  if (rc != 1000) return rc;
  QkExtent2d box;
  if ((rc = qks::ClipDomain(*this, domain, box, __FILE__, __LINE__)) != 1000) return rc;
  const double size = qks::SurfaceSize(*this, box);
  // tolerance2 is used when it is positive and finite. Otherwise the tolerance is 1e-6 of the
  // surface size, at least 1e-6: a size of 500 gives 5e-4. tolerance1 and tolerance3 are not read.
  const double tol = tolerance2 && *tolerance2 > 0 && std::isfinite(*tolerance2)
                         ? *tolerance2
                         : 1e-6 * std::fmax(1.0, size);
  const qki::SurfaceView S(*this, box);
  const QkExtent1d interval = curve.GetNaturalInterval();
  const double a = interval.GetMin(), b = interval.GetMax();
  // Written negated so that NaN ends are rejected as well as an empty or reversed interval.
  if (!(a < b)) return QKG_FAIL(1001, "the curve's interval is empty");

  // Samples along the curve, each with its hits; hits chained to the nearest open branch.
  const uint32_t count = 128;
  // Each branch holds its samples in increasing t. open holds the indexes of the branches extended
  // or started at the previous sample; only those may take a hit at the next sample.
  std::vector<std::vector<Sample>> branches;
  std::vector<size_t> open;
  QkVector3d previous(0, 0, 0);
  for (uint32_t i = 0; i <= count; ++i) {
    // 129 evenly spaced parameters, both ends included.
    const double t = a + (b - a) * i / count;
    std::vector<Sample> hits;
    if ((rc = HitsAt(*this, box, curve, t, direction, tol, hits)) != 1000) return rc;
    QkVector3d q;
    if ((rc = curve.EvaluatePoint(t, q)) != 1000) return rc;
    // The chord travelled by the curve since the previous sample sets how far a branch may jump.
    // It is 0 at the first sample, where no branch is open yet.
    const double step = i == 0 ? 0.0 : q.DistanceBetween(previous);
    previous = q;
    std::vector<size_t> next;
    // Each open branch takes at most one hit per sample.
    std::vector<bool> taken(open.size(), false);
    // Greedy in hit order: each hit takes the nearest open branch not yet taken, which is not
    // necessarily the best matching overall.
    for (const Sample& h : hits) {
      size_t best = open.size();
      double bestGap = 1e300;
      for (size_t k = 0; k < open.size(); ++k) {
        if (taken[k]) continue;
        const double gap = branches[open[k]].back().p.DistanceBetween(h.p);
        if (gap < bestGap) {
          bestGap = gap;
          best = k;
        }
      }
      // A hit joins when its gap is at most ten steps plus the tolerance: a step of 0.2 and tol
      // 1e-3 allow 2.001. A branch that gets no hit here drops out of open for good, and a later
      // hit starts a new branch.
      if (best < open.size() && bestGap <= 10.0 * step + tol) {
        taken[best] = true;
        Sample x = h;
        // Only the stored uv comes from S.Near against the branch's last uv; the 3D point is the
        // hit's own.
        x.uv = S.Near(h.uv, branches[open[best]].back().uv);
        branches[open[best]].push_back(x);
        next.push_back(open[best]);
      } else {
        branches.push_back({h});
        next.push_back(branches.size() - 1);
      }
    }
    open.swap(next);
  }

  // Each branch fitted within the tolerance: points inserted where the fit strays.
  std::vector<QkBSplineCurve*> made, madeUV;
  // Deletes every curve made so far; called before each failing return of the fitting stage.
  auto discard = [&]() {
    for (QkBSplineCurve* c : made) delete c;
    for (QkBSplineCurve* c : madeUV) delete c;
  };
  for (std::vector<Sample>& br : branches) {
    // A branch of one sample yields no curve.
    if (br.size() < 2) continue;
    std::vector<QkVector3d> pts, t3s, uvs, t2s;
    std::vector<double> params;
    bool failed = false;
    const char* why = "a projected branch cannot be fitted within the tolerance";
    // Each round rebuilds the exact points and tangents from br, then tests every span. At most 12
    // rounds are run.
    for (int round = 0; round < 12 && !failed; ++round) {
      pts.clear();
      t3s.clear();
      uvs.clear();
      t2s.clear();
      params.clear();
      for (const Sample& x : br) {
        QkVector3d t3, t2;
        if (!Tangents(S, curve, direction, x, t3, t2)) {
          why = "no tangent at a projected point";
          failed = true;
          break;
        }
        pts.push_back(x.p);
        uvs.push_back(QkVector3d(x.uv.x, x.uv.y, 0));
        t3s.push_back(t3);
        t2s.push_back(t2);
        params.push_back(x.t);
      }
      if (failed) break;
      std::vector<Sample> refined;
      bool inserted = false;
      for (size_t k = 0; k + 1 < br.size(); ++k) {
        refined.push_back(br[k]);
        // h is the span's parameter width, passed so the Hermite segment uses the t-tangents at
        // their true scale.
        const double h = params[k + 1] - params[k];
        // The fit at a quarter, three quarters and the middle of the span against the exact
        // projection; the middle's projected point is inserted where it strays.
        bool strays = false;
        Sample x;
        // The middle is tested last, so after the loop x holds the middle's projection. That is
        // what gets inserted, even when only a quarter point strayed.
        for (const double f : {0.25, 0.75, 0.5}) {
          const QkVector3d mid = qki::HermiteAt(pts[k], t3s[k], pts[k + 1], t3s[k + 1], h, f);
          const QkVector3d muv = qki::HermiteAt(uvs[k], t2s[k], uvs[k + 1], t2s[k + 1], h, f);
          // The Hermite point and UV seed the Newton start at that parameter.
          x = Sample{params[k] + h * f, QkVector2d(muv.x, muv.y), mid};
          if (!ProjectNear(S, curve, x.t, direction, x, size)) {
            why = "a point of the curve cannot be projected near its neighbours";
            failed = true;
            break;
          }
          QkVector3d onUV;
          const bool uvOk = S.Point(QkVector2d(muv.x, muv.y), onUV);
          // Both fits are held to a tenth of the tolerance: the 3D fit against the exact
          // projection, and the surface point at the UV fit against the 3D fit. A UV fit that does
          // not evaluate also strays.
          if (x.p.DistanceBetween(mid) > 0.1 * tol || !uvOk || onUV.DistanceBetween(mid) > 0.1 * tol)
            strays = true;
        }
        if (failed) break;
        if (strays) {
          refined.push_back(x);
          inserted = true;
        }
      }
      if (failed) break;
      refined.push_back(br.back());
      // No insertion means pts, tangents and params already match br, so they are fitted as they
      // stand.
      if (!inserted) break;
      // Caps the samples a branch may reach.
      if (refined.size() > 20000) {
        why = "a projected branch cannot be fitted within the tolerance";
        failed = true;
        break;
      }
      br.swap(refined);
    }
    if (failed) {
      discard();
      return QKG_FAIL(1001, why);
    }
    QkBSplineCurve *c3 = nullptr, *c2 = nullptr;
    rc = qki::HermiteCurve(context, 3, pts, t3s, params, c3);
    // The UV curve is built only when the caller asked for UV curves, from the same parameters.
    if (rc == 1000 && uvCurves) rc = qki::HermiteCurve(context, 2, uvs, t2s, params, c2);
    if (rc != 1000) {
      // c3 may still be null here; deleting a null pointer does nothing.
      delete c3;
      discard();
      return rc;
    }
    made.push_back(c3);
    if (c2) madeUV.push_back(c2);
  }
  // In curve order: by the curve parameter where each branch starts (already so), handed out.
  for (size_t i = 0; i < made.size(); ++i) {
    const uint32_t before = curves.GetSize();
    curves.Add(made[i]);
    // Success of Add is judged by the size growing by one. On failure the list is set back, the
    // unhanded curves and all UV curves are deleted, and curves already added stay in the list.
    if (curves.GetSize() != before + 1) {
      curves.SetSize(before);
      for (size_t k = i; k < made.size(); ++k) delete made[k];
      for (QkBSplineCurve* c : madeUV) delete c;
      return QKG_FAIL(1002, "no memory for the list of curves");
    }
  }
  if (uvCurves)
    for (size_t i = 0; i < madeUV.size(); ++i) {
      const uint32_t before = uvCurves->GetSize();
      uvCurves->Add(madeUV[i]);
      // On failure the UV curves already added stay in the list; only those not yet handed out are
      // deleted.
      if (uvCurves->GetSize() != before + 1) {
        for (size_t k = i; k < madeUV.size(); ++k) delete madeUV[k];
        return QKG_FAIL(1002, "no memory for the list of curves");
      }
    }
  return 1000;
}
