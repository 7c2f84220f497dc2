// Kernel curves and surfaces on their NURBS records: the exact surfaces and their plain
// B-spline copies evaluated against their analytic forms, canonical forms, continuity, closure,
// poles, validity, transforms, joins, re-knotting, trimming, iso-curves, placements, and
// hostile records and subclasses.
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "KernelTestSupport.h"
#include "QkGeometryCases.h"
#include "qk/QkAxis2Placement.h"
#include "qk/QkCompositeCurve.h"
#include "qk/QkCurve.h"
#include "qk/QkEllipse.h"
#include "qk/QkIsoCurve.h"
#include "qk/QkLine.h"
#include "qk/QkMatrix.h"
#include "qk/QkOffsetSurface.h"
#include "qk/QkPlane.h"
#include "qk/QkSurfOfRevolution.h"
#include "qk/QkSurface.h"
#include "qk/QkUserDefinedArc.h"
#include "qk/Varnex_Gexa_Fenn.h"
#include "qk/qkgu.h"

namespace {

using namespace qkcases;

// Every test below runs on this fixture and reaches its `context` member when it makes kernel
// objects; the class adds nothing to its base.
class QkGeometryCoreTest : public PooledKernelTest {};

// Each of the four cases is built twice, as its exact class and as a plain B-spline copy. Both are
// sampled at 1000 random parameters, and point, derivatives and normal are compared with the
// analytic forms in the frame. The worst error of each kind is kept, and only that value is
// checked after the loop.
TEST_F(QkGeometryCoreTest, ExactSurfacesAndTheirRecordsEvaluateOnTheAnalyticForm) {
  const QkAxis2Placement f = Tilted();
  // A fixed seed gives the same 1000 parameters on every run, so a failure can be reproduced.
  std::mt19937 random(11);
  for (const SurfaceCase& sc : SurfaceCases()) {
    for (bool plain : {false, true}) {
      SCOPED_TRACE(std::string(sc.name) + (plain ? " as a plain B-spline" : " as exact class"));
      Owned<QkSurface> s = MakeCase(sc, context, plain);
      // Parameters are drawn as fractions of this domain through d.Evaluate, so one loop serves
      // domains of any size.
      const QkExtent2d d = s->GetNaturalUVDomain();
      const QkVector2d size = d.GetSize();
      // The step hu is derived from size.x, so a zero width would make the u difference quotient
      // divide by zero.
      ASSERT_GT(size.x, 0.0);
      std::uniform_real_distribution<double> fu(0.0, 1.0);
      double worstPoint = 0.0, worstDerivative = 0.0, worstNormal = 0.0;
      for (int i = 0; i < 1000; ++i) {
        // Keep clear of the poles for the difference quotients.
        const QkVector2d uv = d.Evaluate(fu(random), 0.001 + 0.998 * fu(random));
        // values receives the point and its first derivatives from the call below; four slots are
        // reserved, though only three are read.
        QkVector3d p, values[4];
        ASSERT_EQ(s->EvaluatePoint(uv, p), 1000);
        // The analytic distance and normal in SurfaceCase are written in the frame's local
        // coordinates, so each sample is taken back into them first.
        const QkVector3d local = f.InvertPoint3d(p);
        // Dividing by the case's size makes the error relative: for the sphere, size 6 and the
        // 1e-12 limit allow 6e-12 in absolute distance.
        worstPoint = std::fmax(worstPoint, sc.distance(local) / sc.size);
        // With one derivative in u and one in v, the point lands in values[0], the v derivative in
        // values[1] and the u derivative in values[2]. The finite differences below check this
        // layout.
        ASSERT_EQ(s->Evaluate(uv, 1, 1, 2, 2, 0, values), 1000);
        // The point from the full evaluation must agree with EvaluatePoint to the last few bits,
        // scaled by the case's size.
        EXPECT_LE(values[0].DistanceBetween(p), 1e-14 * sc.size);
        // Steps are a millionth of each side of the domain: for a u side of 360 this gives hu =
        // 3.6e-4. A central quotient's error grows with the square of the step.
        const double hu = 1e-6 * size.x, hv = 1e-6 * size.y;
        QkVector3d a, b;
        s->EvaluatePoint(QkVector2d(uv.x - hu, uv.y), a);
        s->EvaluatePoint(QkVector2d(uv.x + hu, uv.y), b);
        // Central difference (b - a) / 2h. Its leading error term is of order h squared, far below
        // the 1e-6 limit for these smooth surfaces away from the poles.
        const QkVector3d du = (b - a) * (1.0 / (2 * hu));
        s->EvaluatePoint(QkVector2d(uv.x, uv.y - hv), a);
        s->EvaluatePoint(QkVector2d(uv.x, uv.y + hv), b);
        const QkVector3d dv = (b - a) * (1.0 / (2 * hv));
        // Rel divides by the larger length but never by less than 1, so short derivative vectors
        // are compared in absolute terms.
        worstDerivative = std::fmax(worstDerivative, Rel(values[2], du));
        worstDerivative = std::fmax(worstDerivative, Rel(values[1], dv));
        // One derivative asked: it is values[1].
        QkVector3d single[2];
        // Asking for the u derivative alone must give, bit for bit, the u derivative of the full
        // call; a zero distance is demanded, not a tolerance.
        ASSERT_EQ(s->Evaluate(uv, 1, 0, 2, 2, 1, single), 1000);
        EXPECT_EQ(single[1].DistanceBetween(values[2]), 0.0);
        // The v derivative alone is matched against values[1] in the same way.
        ASSERT_EQ(s->Evaluate(uv, 0, 1, 2, 2, 1, single), 1000);
        EXPECT_EQ(single[1].DistanceBetween(values[1]), 0.0);
        QkVector3d n;
        ASSERT_EQ(s->EvaluateNormal(uv, 2, 2, n), 1000);
        EXPECT_NEAR(n.Length(), 1.0, 1e-12);
        QkVector3d outward;
        // TransformVector carries the local outward direction into global space without the
        // frame's translation.
        f.TransformVector(sc.outward(local), outward);
        // Comparing against the outward vector checks direction as well as line, so a normal
        // pointing inward would show an error near 2.
        worstNormal = std::fmax(worstNormal, n.DistanceBetween(outward));
      }
      // The three limits are strict for points and normals and loose for derivatives, since the
      // derivative comparison carries the finite difference's own error.
      EXPECT_LE(worstPoint, 1e-12);
      EXPECT_LE(worstDerivative, 1e-6);
      EXPECT_LE(worstNormal, 1e-9);
      ExpectNoTrace();
    }
  }
}

// Normals at a collapsed side must equal the limit reached from inside at the same u. The check
// runs at three u fractions and at each pole side, for the exact class and for its plain copy.
TEST_F(QkGeometryCoreTest, NormalsAtPolesAreTheLimitFromInside) {
  const QkAxis2Placement f = Tilted();
  const std::vector<SurfaceCase> cases = SurfaceCases();
  for (const SurfaceCase& sc : cases) {
    // Only the sphere, with poles at both v ends, and the cone, with one at v min, pass this
    // filter; the cylinder and torus are skipped.
    if (!sc.poleAtVMin && !sc.poleAtVMax) continue;
    for (bool plain : {false, true}) {
      SCOPED_TRACE(sc.name);
      Owned<QkSurface> s = MakeCase(sc, context, plain);
      const QkExtent2d d = s->GetNaturalUVDomain();
      for (double fu : {0.1, 0.4, 0.77}) {
        for (int end = 0; end < 2; ++end) {
          if (end == 0 ? !sc.poleAtVMin : !sc.poleAtVMax) continue;
          // With v fraction 0 or 1, end picks the bottom or the top side of the domain.
          const QkVector2d pole = d.Evaluate(fu, end);
          QkVector3d n, nearby, inside;
          ASSERT_EQ(s->EvaluateNormal(pole, 2, 2, n), 1000);
          // The normal a little inside, at the same u.
          const QkVector2d in = d.Evaluate(fu, end == 0 ? 1e-6 : 1 - 1e-6);
          // The point 1e-6 in from the pole is regular, so its normal is well defined and serves
          // as the reference.
          ASSERT_EQ(s->EvaluateNormal(in, 2, 2, inside), 1000);
          EXPECT_NEAR(n.Length(), 1.0, 1e-12);
          // A tolerance of 1e-5 leaves room for the normal's turn across the 1e-6 step from the
          // pole.
          EXPECT_LT(n.DistanceBetween(inside), 1e-5);
          QkVector3d p;
          s->EvaluatePoint(in, p);
          // The analytic outward is taken at the inside point, not at the pole. The cone's formula
          // divides by rho, which is zero at its apex.
          f.TransformVector(sc.outward(f.InvertPoint3d(p)), nearby);
          EXPECT_LT(n.DistanceBetween(nearby), 1e-5);
        }
      }
    }
  }
  ExpectNoTrace();
}

// Each exact class is built on the tilted frame, and GetCanonical must give back that frame and
// the sizes it was given. An ellipse's record is also checked at one of its angles, and a line at
// one parameter.
TEST_F(QkGeometryCoreTest, CanonicalFormsGiveBackTheConstruction) {
  const QkAxis2Placement f = Tilted();
  // Only origin, X and Y are compared; Z follows from those two.
  auto samePlacement = [&](const QkAxis2Placement& p) {
    EXPECT_LE(p.GetOrigin().DistanceBetween(f.GetOrigin()), 1e-12);
    EXPECT_LE(p.GetXAxis().DistanceBetween(f.GetXAxis()), 1e-12);
    EXPECT_LE(p.GetYAxis().DistanceBetween(f.GetYAxis()), 1e-12);
  };
  QkAxis2Placement p;
  // r and r2 are reused for every shape; each check reads them right after the call that fills
  // them.
  double r = 0, r2 = 0;
  QkCylinder cylinder(f.GetOrigin(), f.GetXAxis(), f.GetYAxis(), 2.0, 0, 0);
  ASSERT_EQ(cylinder.GetCanonical(p, r), 1000);
  samePlacement(p);
  EXPECT_NEAR(r, 2.0, 1e-12);
  QkSphere sphere(f, 3.0, QkExtent2d(QkVector2d(0, 0), QkVector2d(360, 180)), 0);
  ASSERT_EQ(sphere.GetCanonical(p, r), 1000);
  samePlacement(p);
  EXPECT_NEAR(r, 3.0, 1e-12);
  QkTorus torus(f.GetOrigin(), f.GetXAxis(), f.GetYAxis(),
                QkExtent2d(QkVector2d(0, 0), QkVector2d(360, 360)), 5.0, 1.0, 0);
  // For the torus the two values are the radii in the order given to the constructor: 5 first,
  // then 1.
  ASSERT_EQ(torus.GetCanonical(p, r, r2), 1000);
  samePlacement(p);
  EXPECT_NEAR(r, 5.0, 1e-12);
  EXPECT_NEAR(r2, 1.0, 1e-12);
  QkCone cone(f, 1.0, 30.0, QkExtent2d(QkVector2d(0, 0), QkVector2d(360, 2)), 0);
  // The cone gives back the radius and the half-angle in degrees, both as passed to its
  // constructor.
  ASSERT_EQ(cone.GetCanonical(p, r, r2), 1000);
  samePlacement(p);
  EXPECT_NEAR(r, 1.0, 1e-12);
  EXPECT_NEAR(r2, 30.0, 1e-12);
  QkPlane plane(f.GetOrigin(), f.GetXAxis(), f.GetYAxis(), QkVector2d(1, 1),
                QkExtent2d(QkVector2d(0, 0), QkVector2d(1, 1)));
  ASSERT_EQ(plane.GetCanonical(p), 1000);
  samePlacement(p);
  // Equal radii 2 and 2 make IsCircle true; the ellipse below with 3 and 2 is not a circle.
  QkEllipse circle(f.GetOrigin(), f.GetXAxis(), f.GetYAxis(), QkExtent1d(0, kPi), 2.0, 2.0, 3);
  ASSERT_EQ(circle.GetCanonical(p, r, r2), 1000);
  samePlacement(p);
  EXPECT_TRUE(circle.IsCircle());
  QkEllipse ellipse(f.GetOrigin(), f.GetXAxis(), f.GetYAxis(), QkExtent1d(0, kPi), 3.0, 2.0, 3);
  EXPECT_FALSE(ellipse.IsCircle());
  // The ellipse's record runs over its interval, through the points of its angles.
  QkVector3d q, expected;
  // At angle pi the ellipse with radii 3 and 2 sits at local (3 cos pi, 2 sin pi, 0) = (-3, 0, 0),
  // which is mapped through the frame for the comparison.
  ASSERT_EQ(ellipse.EvaluatePoint(kPi, q), 1000);
  f.TransformPoint(QkVector3d(-3, 0, 0), expected);
  EXPECT_LE(q.DistanceBetween(expected), 1e-12);
  // The record's interval keeps the constructor's bounds exactly, so its end is pi, not a rescaled
  // value.
  EXPECT_DOUBLE_EQ(ellipse.GetNaturalInterval().GetMax(), kPi);
  // A line from the caller's form.
  QkLine line(QkVector3d(1, 0, 0), QkVector3d(0, 2, 0), QkExtent1d(1, 3), 0.5, 3);
  ASSERT_EQ(line.EvaluatePoint(3, q), 1000);
  // Only the point at parameter 3, the end of the interval [1, 3], is checked for the line.
  ExpectVec(q, 1, 3, 0);
  ExpectNoTrace();
}

// Random clamped records: knots with inner multiplicities up to the degree, weights in
// [0.5, 2], poles in [-10, 10].
struct RandomRecord {
  // Degree drawn in [1, 5].
  uint32_t degree;
  // Poles in [-10, 10]. Their count is the sum of mults minus degree minus 1, so the record is
  // consistent.
  QkTA<QkVector3d> points;
  // Parallel to knots: end entries are degree + 1 for a clamped record, inner ones are 1 to
  // degree.
  QkTA<uint32_t> mults;
  QkTA<double> knots;
  // Left empty for a non-rational record. The round trip then expects an empty weight array back.
  QkTA<double> weights;
};

// Builds the knot list by random steps from a random start and then derives the pole count. For
// example, degree 2 with one inner knot of multiplicity 1 gives mults 3, 1, 3, a total of 7 and 7
// - 3 = 4 poles.
RandomRecord MakeRandomRecord(std::mt19937& random, bool rational) {
  std::uniform_int_distribution<int> deg(1, 5), inner(0, 6);
  std::uniform_real_distribution<double> coord(-10, 10), weight(0.5, 2.0), step(0.1, 3.0);
  RandomRecord r;
  r.degree = static_cast<uint32_t>(deg(random));
  // The first knot is random, so domains need not start at 0.
  double t = coord(random);
  r.knots.Add(t);
  r.mults.Add(r.degree + 1);
  uint32_t total = r.degree + 1;
  const int n = inner(random);
  for (int i = 0; i < n; ++i) {
    // Each step is at least 0.1, so knot values rise strictly and no two entries are equal.
    t += step(random);
    r.knots.Add(t);
    // m falls in 1..degree; for degree 1 the remainder is always 0, so every inner multiplicity is
    // 1.
    const uint32_t m = 1 + static_cast<uint32_t>(random() % r.degree);
    r.mults.Add(m);
    total += m;
  }
  r.knots.Add(t + step(random));
  r.mults.Add(r.degree + 1);
  total += r.degree + 1;
  // The clamped B-spline relation: the number of poles equals the knot count with multiplicity
  // minus degree minus 1.
  const uint32_t count = total - r.degree - 1;
  for (uint32_t i = 0; i < count; ++i) {
    r.points.Add(QkVector3d(coord(random), coord(random), coord(random)));
    if (rational) r.weights.Add(weight(random));
  }
  return r;
}

// Compares two kernel arrays element by element and exactly. A size mismatch stops this helper
// alone, through gtest's fatal assert, and the calling test goes on.
template <class T>
void ExpectSameArray(const QkTA<T>& a, const QkTA<T>& b) {
  ASSERT_EQ(a.GetSize(), b.GetSize());
  for (uint32_t i = 0; i < a.GetSize(); ++i) EXPECT_EQ(a[i], b[i]) << i;
}

// Curves and surfaces created from random canonical data must give back the same degree, knots,
// multiplicities, weights and poles, compared with ==. The corner of each surface is also checked
// against the net's layout.
TEST_F(QkGeometryCoreTest, CanonicalDataRoundTripsBitForBit) {
  std::mt19937 random(3);
  for (int i = 0; i < 60; ++i) {
    // Even rounds are rational and odd rounds are not, so both paths are covered.
    const bool rational = i % 2 == 0;
    RandomRecord r = MakeRandomRecord(random, rational);
    QkBSplineCurve* made = nullptr;
    // The weight array is passed even when empty. IsRational below shows that an empty array gives
    // a non-rational curve.
    ASSERT_EQ(QkBSplineCurve::CreateCanonical(context, 3, r.degree, r.points, 0, r.mults, r.knots,
                                              0, &r.weights, nullptr, made),
              1000);
    Owned<QkBSplineCurve> curve(made);
    uint32_t degree = 0, count = 0;
    int32_t form = -1, knotType = -1;
    QkTA<QkVector3d> points;
    QkTA<uint32_t> mults;
    QkTA<double> knots, weights;
    ASSERT_EQ(curve->GetCanonical(degree, count, points, form, mults, knots, knotType, weights),
              1000);
    EXPECT_EQ(degree, r.degree);
    EXPECT_EQ(count, r.points.GetSize());
    // The curve is rational exactly when weights were supplied.
    EXPECT_EQ(curve->IsRational(), rational ? 1 : 0);
    ExpectSameArray(knots, r.knots);
    ExpectSameArray(mults, r.mults);
    ExpectSameArray(weights, r.weights);
    ASSERT_EQ(points.GetSize(), r.points.GetSize());
    // Component by component with ==, so any rounding in storage or retrieval fails the check.
    for (uint32_t k = 0; k < points.GetSize(); ++k) {
      EXPECT_EQ(points[k].x, r.points[k].x);
      EXPECT_EQ(points[k].y, r.points[k].y);
      EXPECT_EQ(points[k].z, r.points[k].z);
    }
  }
  // Surfaces: the u record's knots in u, a second record's in v, the net v fastest.
  for (int i = 0; i < 20; ++i) {
    const bool rational = i % 2 == 1;
    // Both records are drawn non-rational, and only their degrees, knots and multiplicities are
    // used; their poles only give the counts nu and nv. The surface's own weights are drawn
    // separately below.
    RandomRecord ru = MakeRandomRecord(random, false), rv = MakeRandomRecord(random, false);
    const uint32_t nu = ru.points.GetSize(), nv = rv.points.GetSize();
    QkTA<QkVector3d> net;
    QkTA<double> weights;
    std::uniform_real_distribution<double> coord(-10, 10), weight(0.5, 2.0);
    // nu * nv poles, stored in the order the canonical call takes them: v runs fastest.
    for (uint32_t k = 0; k < nu * nv; ++k) {
      net.Add(QkVector3d(coord(random), coord(random), coord(random)));
      if (rational) weights.Add(weight(random));
    }
    QkBSplineSurface* made = nullptr;
    ASSERT_EQ(QkBSplineSurface::CreateCanonical(context, ru.degree, rv.degree, net, 9, ru.mults,
                                                rv.mults, ru.knots, rv.knots, 1, &weights,
                                                nullptr, made),
              1000);
    Owned<QkBSplineSurface> s(made);
    uint32_t du, dv, cu, cv;
    int32_t form, knotType;
    QkTA<QkVector3d> points;
    QkTA<uint32_t> mu, mv;
    QkTA<double> ku, kv, w;
    ASSERT_EQ(s->GetCanonical(du, dv, cu, cv, points, form, mu, mv, ku, kv, knotType, w), 1000);
    EXPECT_EQ(du, ru.degree);
    EXPECT_EQ(dv, rv.degree);
    EXPECT_EQ(cu, nu);
    EXPECT_EQ(cv, nv);
    ExpectSameArray(ku, ru.knots);
    ExpectSameArray(kv, rv.knots);
    ExpectSameArray(mu, ru.mults);
    ExpectSameArray(mv, rv.mults);
    ExpectSameArray(w, weights);
    ASSERT_EQ(points.GetSize(), net.GetSize());
    // Poles are compared exactly, so the surface keeps them without any rounding.
    for (uint32_t k = 0; k < points.GetSize(); ++k) EXPECT_EQ(points[k].DistanceBetween(net[k]), 0.0);
    // Entry j + nv i is row i along u: the corner (u max, v min) is pole (nu - 1, 0).
    QkVector3d corner;
    const QkExtent2d d = s->GetNaturalUVDomain();
    // A clamped net passes through its corner poles, so the corner point must equal the pole with
    // zero distance.
    ASSERT_EQ(s->EvaluatePoint(QkVector2d(d.GetMax().x, d.GetMin().y), corner), 1000);
    // Row nu - 1 starts at entry nv * (nu - 1). With nu = 4 and nv = 3 that is entry 9.
    EXPECT_EQ(corner.DistanceBetween(net[nv * (nu - 1)]), 0.0);
  }
  ExpectNoTrace();
}

// ---- Continuity, closure, poles, validity ---------------------------------------------------

// A curve from control points over [0, 1] with the given degree and inner knots (simple unless
// repeated in the list).
Owned<QkBSplineCurve> MakeCurve(const QkContext& context, uint32_t degree,
                                const std::vector<QkVector3d>& poles,
                                const std::vector<double>& inner, uint32_t dimension = 3) {
  // The pole count must match the knots: a cubic with the single inner knot 0.5 has mults 4, 1, 4,
  // a total of 9, so 9 - 4 = 5 poles, as the five-pole cubics below supply.
  QkTA<QkVector3d> points;
  for (const QkVector3d& p : poles) points.Add(p);
  QkTA<uint32_t> mults;
  QkTA<double> knots;
  knots.Add(0.0);
  mults.Add(degree + 1);
  for (double t : inner) {
    // Only the most recent knot is compared, so inner values must come sorted for repeats to
    // merge. For example, {0.6, 0.6} becomes knot 0.6 with multiplicity 2.
    if (knots[knots.GetSize() - 1] == t) {
      mults[mults.GetSize() - 1] += 1;
    } else {
      knots.Add(t);
      mults.Add(1);
    }
  }
  knots.Add(1.0);
  mults.Add(degree + 1);
  QkBSplineCurve* made = nullptr;
  // EXPECT rather than ASSERT, since this helper returns a value; the caller receives whatever
  // pointer the call left in made.
  EXPECT_EQ(QkBSplineCurve::CreateCanonical(context, dimension, degree, points, 0, mults, knots, 0,
                                            nullptr, nullptr, made),
            1000);
  return Owned<QkBSplineCurve>(made);
}

// A surface whose record is made elsewhere: its sides below and above u = 0.5 do not meet.
class GappedSurface : public QkSurface {
 public:
  // The domain is the unit square. U has the inner knot 0.5, where the two halves are 0.1 apart.
  QkExtent2d GetNaturalUVDomain() const override {
    return QkExtent2d(QkVector2d(0, 0), QkVector2d(1, 1));
  }
  // U gets knots 0, 0.5 and 1; v gets only 0 and 1. The multiplicity array is left untouched.
  int32_t GetKnots(QkSurfParamType direction, QkTA<double>& knots,
                   QkTA<uint32_t>* multiplicities) const override {
    (void)multiplicities;
    knots.ReSet();
    knots.Add(0.0);
    if (direction == QK_U_PARAM) knots.Add(0.5);
    knots.Add(1.0);
    return 1000;
  }
  int32_t EvaluatePoint(const QkVector2d& uv, QkVector3d& p) const override {
    // Points with u above 0.5 are shifted 0.1 in x, so the surface jumps across u = 0.5.
    p = QkVector3d(uv.x + (uv.x > 0.5 ? 0.1 : 0.0), uv.y, 0);
    return 1000;
  }
  int32_t Evaluate(const QkVector2d& uv, uint32_t nu, uint32_t nv, int uSide, int, int,
                   QkVector3d* values) const override {
    // At u = 0.5 the side flag picks the half: side 2 gives (0.6, v, 0), any other side gives
    // (0.5, v, 0). Without it, the one-sided limits at the knot would agree.
    values[0] = QkVector3d(uv.x + ((uv.x > 0.5 || (uv.x == 0.5 && uSide == 2)) ? 0.1 : 0.0), uv.y, 0);
    // With both derivatives asked, v's goes to values[1] and u's to values[2], the same layout the
    // exact surfaces use.
    if (nu && nv) {
      values[1] = QkVector3d(0, 1, 0);
      values[2] = QkVector3d(1, 0, 0);
    } else if (nu || nv) {
      // With a single derivative asked, it lands in values[1] whichever direction it is.
      values[1] = nu ? QkVector3d(1, 0, 0) : QkVector3d(0, 1, 0);
    }
    return 1000;
  }
};

// The overall continuity grade must match the geometry. For curves this is a circle, a kinked
// polyline and a C2 cubic; for surfaces, the four exact cases in both directions and a surface
// whose halves do not meet.
TEST_F(QkGeometryCoreTest, ContinuityIsGeometric) {
  // Curves: a full circle, a kinked polyline, a C2 cubic.
  QkEllipse circle(Tilted().GetOrigin(), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0),
                   QkExtent1d(0, 2 * kPi), 2.0, 2.0, 3);
  // Degree 1 with inner knot 0.5 gives mults 2, 1, 2 and so 5 - 2 = 3 poles. Its legs, along x and
  // then along y, meet at a right angle.
  Owned<QkBSplineCurve> kinked =
      MakeCurve(context, 1, {QkVector3d(0, 0, 0), QkVector3d(1, 0, 0), QkVector3d(1, 1, 0)}, {0.5});
  // Six poles with two simple inner knots: 4 + 1 + 1 + 4 - 4 = 6. Simple knots in a cubic give C2
  // joins.
  Owned<QkBSplineCurve> cubic = MakeCurve(
      context, 3,
      {QkVector3d(0, 0, 0), QkVector3d(1, 2, 0), QkVector3d(2, -1, 1), QkVector3d(3, 1, 0),
       QkVector3d(4, 0, 2), QkVector3d(5, 1, 1)},
      {0.3, 0.7});
  // At the kink the side flag picks the one-sided derivative: 1 from below, 2 from above.
  QkVector3d below[2], above[2];
  // Each leg spans 0.5 in parameter for a unit move. The derivative from below is (1, 0, 0) / 0.5
  // = (2, 0, 0); from above it is (0, 2, 0).
  ASSERT_EQ(kinked->Evaluate(0.5, 1, 1, below), 1000);
  ASSERT_EQ(kinked->Evaluate(0.5, 1, 2, above), 1000);
  ExpectVec(below[1], 2, 0, 0);
  ExpectVec(above[1], 0, 2, 0);
  // The two sides share the same point, so the kink is C0, not a gap.
  EXPECT_EQ(below[0].DistanceBetween(above[0]), 0.0);
  // The circle is accepted anywhere from G1 to C2, while the other two must be exactly C0 and C2.
  // Passing &circle as a const QkBSplineCurve* needs QkEllipse to derive from QkBSplineCurve.
  const struct {
    const char* name;
    const QkBSplineCurve* curve;
    QkContinuityType least, most;
  } curves[] = {{"circle", &circle, QK_CONTINUITY_G1, QK_CONTINUITY_C2},
                {"kinked polyline", kinked.get(), QK_CONTINUITY_C0, QK_CONTINUITY_C0},
                {"C2 cubic", cubic.get(), QK_CONTINUITY_C2, QK_CONTINUITY_C2}};
  for (const auto& c : curves) {
    SCOPED_TRACE(c.name);
    // Initialised to the gap grade so that a call leaving it untouched would fail every lower
    // bound above the gap.
    QkContinuityType overall = QK_CONTINUITY_GAP;
    QkTA<QkContinuityType> perKnot;
    ASSERT_EQ(c.curve->CalculateContinuities(overall, perKnot), 1000);
    // The bounds compare enumerators with >= and <=, so they rely on the grades being ordered from
    // gap upward.
    EXPECT_GE(overall, c.least);
    EXPECT_LE(overall, c.most);
  }
  // Surfaces: the four exact ones in both directions, and a gapped one.
  for (const SurfaceCase& sc : SurfaceCases()) {
    for (bool plain : {false, true}) {
      SCOPED_TRACE(sc.name);
      Owned<QkSurface> s = MakeCase(sc, context, plain);
      for (QkSurfParamType dir : {QK_U_PARAM, QK_V_PARAM}) {
        QkContinuityType overall = QK_CONTINUITY_GAP;
        QkTA<QkContinuityType> perKnot;
        ASSERT_EQ(s->CalculateContinuities(dir, overall, perKnot), 1000);
        // Closed directions are included, so the seam of each case must be reported as at least
        // G1.
        EXPECT_GE(overall, QK_CONTINUITY_G1);
      }
    }
  }
  GappedSurface gapped;
  // Initialised to C2 so that the gap seen below must come from the call.
  QkContinuityType overall = QK_CONTINUITY_C2;
  QkTA<QkContinuityType> perKnot;
  ASSERT_EQ(gapped.CalculateContinuities(QK_U_PARAM, overall, perKnot), 1000);
  EXPECT_EQ(overall, QK_CONTINUITY_GAP);
  // U has one inner knot, 0.5, so one entry per inner knot gives exactly one.
  ASSERT_EQ(perKnot.GetSize(), 1u);
  // V has no inner knots and the surface is linear in v, so the grade is C2; perKnot is reused for
  // this call.
  ASSERT_EQ(gapped.CalculateContinuities(QK_V_PARAM, overall, perKnot), 1000);
  EXPECT_EQ(overall, QK_CONTINUITY_C2);
  ExpectNoTrace();
}

// Closure, periodicity and poles reported by each case must match the flags in SurfaceCase, for
// the exact class and for its plain copy. Iso-curves along the pole side must be degenerate.
TEST_F(QkGeometryCoreTest, ClosureAndPolesOfTheExactSurfaces) {
  for (const SurfaceCase& sc : SurfaceCases()) {
    for (bool plain : {false, true}) {
      SCOPED_TRACE(sc.name);
      Owned<QkSurface> s = MakeCase(sc, context, plain);
      const QkExtent2d d = s->GetNaturalUVDomain();
      // Starts at -1 so that the >= 0 check proves the call wrote a gap.
      double gap = -1.0;
      EXPECT_EQ(s->IsClosed(d, QK_U_PARAM, &gap), sc.closedU ? 1 : 0);
      EXPECT_GE(gap, 0.0);
      // A null gap pointer is accepted when the caller does not need it.
      EXPECT_EQ(s->IsClosed(d, QK_V_PARAM, nullptr), sc.closedV ? 1 : 0);
      // What a B-spline surface measured is kept by its record's contents: an edit in place is
      // seen at once (the side u = max moved off the side u = min, and back).
      if (plain && sc.closedU) {
        // The record is edited in place through the pointer the surface exposes, with no copy
        // made.
        surface* rec = static_cast<QkBSplineSurface*>(s.get())->GetGwNurbPointer();
        // Every pole of the last u row, index n, over all v indices up to m, is lifted 0.5 in z.
        // The side u = max then lies 0.5 from u = min, and the gap must come out as 0.5.
        for (int32_t j = 0; j <= rec->m; ++j) rec->P[rec->n][j].z += 0.5;
        EXPECT_EQ(s->IsClosed(d, QK_U_PARAM, &gap), 0);
        EXPECT_NEAR(gap, 0.5, 1e-12);
        // Undoing the lift must bring closure back, which shows the answer is read from the record
        // each time and is not kept from an earlier call.
        for (int32_t j = 0; j <= rec->m; ++j) rec->P[rec->n][j].z -= 0.5;
        EXPECT_EQ(s->IsClosed(d, QK_U_PARAM, &gap), 1);
      }
      EXPECT_EQ(s->IsPeriodic(QK_U_PARAM), sc.closedU ? 1 : 0);
      QkSurfParamType dir = QK_U_PARAM;
      // At v min the side flag comes back as the v direction when there is a pole.
      EXPECT_EQ(s->IsSingularity(d.Evaluate(0.3, 0.0), dir), sc.poleAtVMin ? 1 : 0);
      if (sc.poleAtVMin) {
        EXPECT_EQ(dir, QK_V_PARAM);
      }
      EXPECT_EQ(s->IsSingularity(d.Evaluate(0.6, 1.0), dir), sc.poleAtVMax ? 1 : 0);
      // A point in the middle of the domain, and one on the u seam at mid v, are not singular: a
      // seam is not a pole.
      EXPECT_EQ(s->IsSingularity(d.Evaluate(0.6, 0.5), dir), 0);
      EXPECT_EQ(s->IsSingularity(d.Evaluate(0.0, 0.5), dir), 0);
      // A pole side's iso-curve is degenerate; a middle one is not.
      QkIsoCurve middle(*s, QK_V_PARAM, d.Evaluate(0, 0.5).y, 0);
      EXPECT_EQ(middle.IsDegenerate(1e-12), 0);
      QkIsoCurve bottom(*s, QK_V_PARAM, d.GetMin().y, 0);
      EXPECT_EQ(bottom.IsDegenerate(1e-12), sc.poleAtVMin ? 1 : 0);
    }
  }
  ExpectNoTrace();
}

// An iso-curve at fixed u on the sphere must span the whole v range, lie on the sphere in one
// plane through the axis, and agree with the B-spline curve the sphere creates for the same u. The
// row at the top pole must be degenerate.
TEST_F(QkGeometryCoreTest, TheSpheresIsoCurveIsItsMeridian) {
  const QkAxis2Placement f = Tilted();
  QkSphere sphere(f, 3.0, QkExtent2d(QkVector2d(0, 0), QkVector2d(360, 180)), 0);
  const QkExtent2d d = sphere.GetNaturalUVDomain();
  const double u = d.Evaluate(0.3, 0).x;
  QkIsoCurve meridian(sphere, QK_U_PARAM, u, 0);
  const QkExtent1d interval = meridian.GetNaturalInterval();
  // The meridian's interval is the v side of the domain, compared exactly.
  EXPECT_EQ(interval.GetMin(), d.GetMin().y);
  EXPECT_EQ(interval.GetMax(), d.GetMax().y);
  // The meridian's plane holds the axis and the point at the middle.
  QkVector3d mid, q;
  ASSERT_EQ(meridian.EvaluatePoint(interval.Evaluate(0.5), mid), 1000);
  // The plane's normal is formed from the frame's Z axis and the middle point's offset from the
  // origin; every sample's offset must have no part along it.
  const QkVector3d normal = f.GetZAxis() * (mid - f.GetOrigin());
  for (int i = 0; i <= 20; ++i) {
    ASSERT_EQ(meridian.EvaluatePoint(interval.Evaluate(i / 20.0), q), 1000);
    EXPECT_NEAR((q - f.GetOrigin()).Length(), 3.0, 1e-12);
    EXPECT_NEAR((q - f.GetOrigin()).Dot(normal) / normal.Length(), 0.0, 1e-12);
    QkVector3d values[2];
    // Evaluate with one derivative must put the same point as EvaluatePoint into slot 0.
    ASSERT_EQ(meridian.Evaluate(interval.Evaluate(i / 20.0), 1, 2, values), 1000);
    EXPECT_LE(values[0].DistanceBetween(q), 1e-14);
  }
  // The pole row.
  QkIsoCurve pole(sphere, QK_V_PARAM, d.GetMax().y, 0);
  EXPECT_EQ(pole.IsDegenerate(1e-12), 1);
  // The exact iso-curve as a kernel B-spline along the same meridian.
  QkBSplineCurve* made = nullptr;
  // A tolerance of 1e-6 is passed, yet the samples below must agree to 1e-12 at the same
  // parameters.
  ASSERT_EQ(sphere.CreateIsoParametricCurve(context, QK_U_PARAM, u, 1e-6, made, nullptr), 1000);
  Owned<QkBSplineCurve> exact(made);
  for (int i = 0; i <= 20; ++i) {
    QkVector3d a, b;
    exact->EvaluatePoint(interval.Evaluate(i / 20.0), a);
    meridian.EvaluatePoint(interval.Evaluate(i / 20.0), b);
    EXPECT_LE(a.DistanceBetween(b), 1e-12);
  }
  ExpectNoTrace();
}

// A valid cubic record to break: four poles over [0, 1] with one inner knot.
struct BreakCase {
  const char* name;
  // Spoils a valid record in place; each case gets a fresh curve.
  std::function<void(curve&)> breakIt;
};

// Five kinds of damage to a valid cubic record must make the geometry check fail with one trace.
// Trim and ReverseParameterization must then refuse with 1001, and a new curve built from the
// record must stay empty.
TEST_F(QkGeometryCoreTest, ValidityCheckRefusesBrokenRecords) {
  const BreakCase cases[] = {
      {"decreasing knots", [](curve& c) { c.U[4] = 0.9, c.U[5] = 0.2; }},
      {"a zero weight", [](curve& c) { c.P[2].w = 0.0; }},
      {"a NaN pole", [](curve& c) { c.P[1].y = std::nan(""); }},
      {"degree 26", [](curve& c) { c.p = 26; }},
      {"an inner multiplicity above the degree", [](curve& c) { c.U[5] = c.U[4]; c.U[6] = c.U[4]; }},
  };
  for (const BreakCase& bc : cases) {
    SCOPED_TRACE(bc.name);
    Owned<QkBSplineCurve> c = MakeCurve(context, 3,
                                        {QkVector3d(0, 0, 0), QkVector3d(1, 1, 0), QkVector3d(2, 1, 0),
                                         QkVector3d(3, 0, 1), QkVector3d(4, 0, 0)},
                                        {0.5});
    QkValidityCheckType failed = QK_VALIDITY_NONE;
    // The curve passes before anything is broken, so the failure below comes from the spoil alone.
    EXPECT_EQ(c->PassesValidityCheck(QK_VALIDITY_GEOMETRY, failed), 1);
    curve* record = c->GetGwNurbPointer();
    ASSERT_NE(record, nullptr);
    record->P[2].w = 1.0;  // rational, so that a weight can be broken
    // Once one weight is set, every pole still marked with no weight gets weight 1, so the whole
    // record is rational and the zero-weight case breaks just one value.
    for (int32_t i = 0; i <= record->n; ++i)
      if (record->P[i].w == GX_NO_WEIGHT) record->P[i].w = 1.0;
    bc.breakIt(*record);
    // The check returns 0 and reports which check failed through its out parameter.
    EXPECT_EQ(c->PassesValidityCheck(QK_VALIDITY_GEOMETRY, failed), 0);
    EXPECT_EQ(failed, QK_VALIDITY_GEOMETRY);
    // Exactly one trace entry, code 1001, whose text carries the library's error type.
    ASSERT_EQ(qkos_GetTrace().size(), 1u);
    EXPECT_EQ(qkos_GetTrace()[0].code, 1001);
    EXPECT_NE(qkos_GetTrace()[0].text.find("NURBS library error type"), std::string::npos);
    // Clearing here lets the next block count only its own entries.
    qkos_ClearTrace();
    // Heavy members refuse the record the same way; nothing throws.
    QkExtent1d whole(0.0, 1.0);
    // Trim and reverse run over the whole interval [0, 1] and must both refuse without throwing.
    EXPECT_EQ(c->Trim(whole), 1001);
    EXPECT_EQ(c->ReverseParameterization(whole, whole), 1001);
    EXPECT_FALSE(qkos_GetTrace().empty());
    qkos_ClearTrace();
    // A record in the same state is refused by the constructor: the curve is empty.
    QkBSplineCurve other(3, record);
    EXPECT_EQ(other.GetGwNurbPointer(), nullptr);
    QkVector3d p(7, 7, 7);
    EXPECT_EQ(other.EvaluatePoint(0.5, p), 1001);
    // (7, 7, 7) is a sentinel: the failed evaluation must leave p untouched.
    ExpectVec(p, 7, 7, 7);
    // The refusals above leave trace entries that are not counted.
    qkos_ClearTrace();
  }
}

// ---- Transforms, joins and edits -------------------------------------------------------------

// The matrix of p -> O + X sx x + Y sy y + Z sz z for the frame.
QkMatrix ScaledFrame(const QkAxis2Placement& f, double sx, double sy, double sz) {
  // The map is affine, so its bottom row is (0, 0, 0, 1).
  QkMatrix m(4, 4);
  // The columns are the frame's axes scaled by sx, sy and sz, with the origin last. The matrix
  // treats incoming coordinates as local to the frame. With all factors 1, the point (0, 0, 0)
  // goes to the origin (1, 2, 3) of the tilted frame.
  const QkVector3d columns[4] = {f.GetXAxis() * sx, f.GetYAxis() * sy, f.GetZAxis() * sz,
                                 f.GetOrigin()};
  for (int c = 0; c < 4; ++c) {
    m.SetAt(0, c, columns[c].x);
    m.SetAt(1, c, columns[c].y);
    m.SetAt(2, c, columns[c].z);
    m.SetAt(3, c, c == 3 ? 1.0 : 0.0);
  }
  return m;
}

// The same map as ScaledFrame, written directly, so tests can compare a transformed surface with
// where each old point should go.
QkVector3d Apply(const QkAxis2Placement& f, double sx, double sy, double sz, const QkVector3d& p) {
  return f.GetOrigin() + f.GetXAxis() * (sx * p.x) + f.GetYAxis() * (sy * p.y) +
         f.GetZAxis() * (sz * p.z);
}

// Each exact surface is moved by the tilted frame with a non-uniform scale, a uniform one and a
// mirror. Every sample on a 7 by 7 grid must land on the image of its old point, and the
// parameters must stay. The sphere keeps its canonical form only under the two similarities.
TEST_F(QkGeometryCoreTest, ScalingInATiltedPlacementMovesEverySample) {
  const QkAxis2Placement f = Tilted();
  // uniform marks the moves where every factor has the same magnitude: (2, 2, 2) and the mirror
  // (-1, 1, 1).
  const struct {
    double sx, sy, sz;
    bool uniform;
  } scales[] = {{2, 3, 4, false}, {2, 2, 2, true}, {-1, 1, 1, true}};
  for (const auto& sc : scales) {
    for (const SurfaceCase& c : SurfaceCases()) {
      SCOPED_TRACE(std::string(c.name) + " scaled " + std::to_string(sc.sx) + " " +
                   std::to_string(sc.sy) + " " + std::to_string(sc.sz));
      // Only the exact classes; their plain copies are not moved here.
      Owned<QkSurface> s = MakeCase(c, context, false);
      const QkExtent2d d = s->GetNaturalUVDomain();
      std::vector<QkVector3d> before;
      // The grid includes the domain's edges, so seams and poles are moved too.
      for (int i = 0; i <= 6; ++i)
        for (int j = 0; j <= 6; ++j) {
          QkVector3d p;
          ASSERT_EQ(s->EvaluatePoint(d.Evaluate(i / 6.0, j / 6.0), p), 1000);
          before.push_back(p);
        }
      ASSERT_EQ(s->Transform(ScaledFrame(f, sc.sx, sc.sy, sc.sz)), 1000);
      const QkExtent2d after = s->GetNaturalUVDomain();
      EXPECT_EQ(after.GetMin().x, d.GetMin().x);  // parameters are kept
      EXPECT_EQ(after.GetMax().y, d.GetMax().y);
      size_t k = 0;
      for (int i = 0; i <= 6; ++i)
        for (int j = 0; j <= 6; ++j) {
          QkVector3d p;
          ASSERT_EQ(s->EvaluatePoint(d.Evaluate(i / 6.0, j / 6.0), p), 1000);
          // Point k after the move is compared with Apply of point k before, in the same i, j
          // order as the first pass.
          EXPECT_LE(Rel(p, Apply(f, sc.sx, sc.sy, sc.sz, before[k++])), 1e-12);
        }
    }
    // The sphere's canonical form survives a similarity only.
    QkSphere sphere(f, 3.0, QkExtent2d(QkVector2d(0, 0), QkVector2d(360, 180)), 0);
    ASSERT_EQ(sphere.Transform(ScaledFrame(f, sc.sx, sc.sy, sc.sz)), 1000);
    QkAxis2Placement p;
    double r = 0;
    if (sc.uniform) {
      ASSERT_EQ(sphere.GetCanonical(p, r), 1000);
      // The radius scales by the magnitude of the factor: 6 under (2, 2, 2), and 3 under the
      // mirror.
      EXPECT_NEAR(r, 3.0 * std::fabs(sc.sx), 1e-12);
      // The centre was at the frame's origin (1, 2, 3), so it must move to that point's image.
      EXPECT_LE(p.GetOrigin().DistanceBetween(Apply(f, sc.sx, sc.sy, sc.sz, f.GetOrigin())), 1e-12);
    } else {
      // After a non-uniform scale the canonical read fails with a trace, but the surface still
      // evaluates.
      EXPECT_EQ(sphere.GetCanonical(p, r), 1001);
      ExpectTrace({{1001, "QkAnalytic.cpp", "the surface is no longer an exact sphere"}});
      QkVector3d q;
      EXPECT_EQ(sphere.EvaluatePoint(sphere.GetNaturalUVDomain().Evaluate(0.2, 0.7), q), 1000);
    }
  }
  // A curve and a line too.
  QkEllipse ellipse(f.GetOrigin(), f.GetXAxis(), f.GetYAxis(), QkExtent1d(0, 2), 3.0, 2.0, 3);
  QkVector3d p0;
  ellipse.EvaluatePoint(1.3, p0);
  // A non-uniform scale of an ellipse; the point at parameter 1.3 must still land on the image of
  // its old point.
  ASSERT_EQ(ellipse.Transform(ScaledFrame(f, 2, 3, 4)), 1000);
  QkVector3d p1;
  ellipse.EvaluatePoint(1.3, p1);
  EXPECT_LE(Rel(p1, Apply(f, 2, 3, 4, p0)), 1e-12);
  QkAxis2Placement placement;
  double r1, r2;
  // After that scale the ellipse's canonical form is refused with 1001; its trace is cleared
  // without being checked.
  EXPECT_EQ(ellipse.GetCanonical(placement, r1, r2), 1001);
  qkos_ClearTrace();
}

// An offset surface over every kind of base, exact class or plain B-spline, moved by a rigid
// motion, a uniform scale, a mirror and a scaled mirror: at every parameter the point is the
// image of the point before (a mirror turns a base's normal over, and the distance's sign goes
// with it), the distance is scaled, and a base shared with another surface stays where it was.
// A scale that is not uniform is refused and leaves the surface as it was.
TEST_F(QkGeometryCoreTest, AnOffsetSurfaceMovesAsTheImageOfItself) {
  // An offset surface of distance 0.5 is built over every case, as exact class and as plain copy,
  // and moved four ways. Its points must follow the move and its base must be replaced, while the
  // surface shared as the base stays where it was.
  const QkAxis2Placement f = Tilted();
  // The last move, (0.5, -0.5, 0.5), has one negative factor, so it is a mirror with uniform
  // magnitude 0.5.
  const struct {
    double sx, sy, sz;
  } moves[] = {{1, 1, 1}, {2.5, 2.5, 2.5}, {-1, 1, 1}, {0.5, -0.5, 0.5}};
  for (const SurfaceCase& sc : SurfaceCases())
    for (bool plain : {false, true})
      for (const auto& m : moves) {
        SCOPED_TRACE(std::string(sc.name) + (plain ? " plain" : "") + " moved " +
                     std::to_string(m.sx) + " " + std::to_string(m.sy) + " " +
                     std::to_string(m.sz));
        // The base is owned by the test and passed to the offset by pointer. The checks below show
        // the offset stops using it after a move.
        Owned<QkSurface> shared = MakeCase(sc, context, plain);
        QkOffsetSurface offset(0.5, shared.get(), 0);
        const QkExtent2d d = offset.GetNaturalUVDomain();
        std::vector<QkVector2d> uvs;
        std::vector<QkVector3d> before, base;
        // Only the interior fractions 1/6 to 5/6, so no sample falls on a domain edge or a pole.
        for (int i = 1; i < 6; ++i)
          for (int j = 1; j < 6; ++j) {
            uvs.push_back(d.Evaluate(i / 6.0, j / 6.0));
            QkVector3d p, q;
            ASSERT_EQ(offset.EvaluatePoint(uvs.back(), p), 1000);
            ASSERT_EQ(shared->EvaluatePoint(uvs.back(), q), 1000);
            before.push_back(p);
            base.push_back(q);
          }
        ASSERT_EQ(offset.Transform(ScaledFrame(f, m.sx, m.sy, m.sz)), 1000);
        // Only the magnitude is checked, since a mirror may turn the distance's sign: 2.5 gives
        // 1.25, and the scaled mirror gives 0.25.
        EXPECT_NEAR(std::fabs(offset.GetOffsetDistance()), 0.5 * std::fabs(m.sx), 1e-15);
        // The moved offset must work on a new base, not on the shared one.
        EXPECT_NE(offset.GetBaseSurface(), shared.get());
        for (size_t k = 0; k < uvs.size(); ++k) {
          QkVector3d p, q;
          ASSERT_EQ(offset.EvaluatePoint(uvs[k], p), 1000);
          EXPECT_LE(Rel(p, Apply(f, m.sx, m.sy, m.sz, before[k])), 1e-12);
          ASSERT_EQ(shared->EvaluatePoint(uvs[k], q), 1000);
          // The shared base must not have moved at all.
          EXPECT_EQ(q.DistanceBetween(base[k]), 0.0);
        }
      }
  ExpectNoTrace();
  // This sphere base is allocated in the context and never deleted here; its last constructor
  // argument differs from the loop above.
  QkSphere* base = new (context) QkSphere(f, 1.0, QkExtent2d(QkVector2d(0, 0), QkVector2d(360, 180)), 0);
  QkOffsetSurface offset(0.5, base, 1);
  QkVector3d o0, o1;
  offset.EvaluatePoint(QkVector2d(1, 0.3), o0);
  // A non-uniform scale is refused, and the point at (1, 0.3), the base, and the distance 0.5 must
  // all be exactly as before.
  EXPECT_EQ(offset.Transform(ScaledFrame(f, 2, 3, 4)), 1001);
  offset.EvaluatePoint(QkVector2d(1, 0.3), o1);
  EXPECT_EQ(o0.DistanceBetween(o1), 0.0);
  EXPECT_EQ(offset.GetBaseSurface(), base);
  EXPECT_EQ(offset.GetOffsetDistance(), 0.5);
  ExpectTrace({{1001, "QkSurfaceGeneric.cpp",
                "an offset surface does not follow a scale that is not uniform"}});
}

// Cylinders of radius 2e-6 and 2e3 must be the radius-2 cylinder scaled about the frame's origin
// by k = radius / 2, sample by sample at the same domain fractions, with equal normals. They must
// also stay closed in u.
TEST_F(QkGeometryCoreTest, TinyAndHugeCylindersAreTheUnitOneScaled) {
  const QkAxis2Placement f = Tilted();
  QkCylinder unit(f.GetOrigin(), f.GetXAxis(), f.GetYAxis(), 2.0, 0, 0);
  for (double radius : {2e-6, 2e3}) {
    SCOPED_TRACE(radius);
    // k is 1e-6 for the tiny cylinder and 1e3 for the huge one.
    const double k = radius / 2.0;
    QkCylinder scaled(f.GetOrigin(), f.GetXAxis(), f.GetYAxis(), radius, 0, 0);
    // The v side of the scaled cylinder's domain is set to k, and points are compared at equal
    // fractions of the two natural domains.
    QkExtent2d d(QkVector2d(0, 0), QkVector2d(360, k));
    ASSERT_EQ(scaled.AdjustSTEPUVDomain(d), 1000);
    const QkExtent2d du = unit.GetNaturalUVDomain(), ds = scaled.GetNaturalUVDomain();
    for (int i = 0; i <= 10; ++i)
      for (int j = 0; j <= 10; ++j) {
        QkVector3d a, b, na, nb;
        ASSERT_EQ(unit.EvaluatePoint(du.Evaluate(i / 10.0, j / 10.0), a), 1000);
        ASSERT_EQ(scaled.EvaluatePoint(ds.Evaluate(i / 10.0, j / 10.0), b), 1000);
        const QkVector3d expected = f.GetOrigin() + (a - f.GetOrigin()) * k;
        // The tolerance scales with the radius: 2e-15 for the tiny cylinder and 2e-6 for the huge
        // one.
        EXPECT_LE(b.DistanceBetween(expected), 1e-9 * radius);
        ASSERT_EQ(unit.EvaluateNormal(du.Evaluate(i / 10.0, j / 10.0), 2, 2, na), 1000);
        ASSERT_EQ(scaled.EvaluateNormal(ds.Evaluate(i / 10.0, j / 10.0), 2, 2, nb), 1000);
        // Scaling about the origin keeps every direction, so the normals must agree in absolute
        // terms.
        EXPECT_LE(na.DistanceBetween(nb), 1e-9);
      }
    // Closure in u is reported at both sizes.
    EXPECT_EQ(scaled.IsClosed(ds, QK_U_PARAM, nullptr), 1);
  }
  ExpectNoTrace();
}

// Samples of a curve at fractions of its natural interval.
std::vector<QkVector3d> Samples(const QkCurve& c, int n = 40) {
  // Returns n + 1 points, both ends included: 41 for the default.
  std::vector<QkVector3d> out;
  const QkExtent1d interval = c.GetNaturalInterval();
  for (int i = 0; i <= n; ++i) {
    QkVector3d p;
    EXPECT_EQ(c.EvaluatePoint(interval.Evaluate(double(i) / n), p), 1000);
    out.push_back(p);
  }
  return out;
}

// The largest distance of the points from the curve, by dense sampling and local refinement.
double DistanceFromCurve(const QkCurve& c, const std::vector<QkVector3d>& points) {
  // For each point, 2001 evenly spaced samples find the nearest parameter. A golden-section search
  // then refines within one sample step on each side of it. The worst of the per-point distances
  // is returned.
  const QkExtent1d interval = c.GetNaturalInterval();
  double worst = 0.0;
  for (const QkVector3d& p : points) {
    double best = 1e300, bestT = interval.GetMin();
    for (int i = 0; i <= 2000; ++i) {
      const double t = interval.Evaluate(i / 2000.0);
      QkVector3d q;
      c.EvaluatePoint(t, q);
      // The comma operator updates the best distance and its parameter together.
      if (q.DistanceBetween(p) < best) best = q.DistanceBetween(p), bestT = t;
    }
    // Golden-section refinement around the best sample.
    double a = std::fmax(interval.GetMin(), bestT - interval.GetLength() / 2000);
    double b = std::fmin(interval.GetMax(), bestT + interval.GetLength() / 2000);
    for (int it = 0; it < 200; ++it) {
      // The two inner points sit at about 0.382 and 0.618 of the bracket, the golden-section
      // ratios, and each pass keeps 0.618 of it. Two hundred passes shrink it far below double
      // precision. Both points are evaluated afresh each time.
      const double m1 = a + (b - a) * 0.381966, m2 = a + (b - a) * 0.618034;
      QkVector3d q1, q2;
      c.EvaluatePoint(m1, q1);
      c.EvaluatePoint(m2, q2);
      if (q1.DistanceBetween(p) < q2.DistanceBetween(p)) b = m2; else a = m1;
    }
    QkVector3d q;
    c.EvaluatePoint(0.5 * (a + b), q);
    // Taking the smaller of the coarse and refined distances guards against the refinement ending
    // worse than the best sample.
    worst = std::fmax(worst, std::fmin(best, q.DistanceBetween(p)));
  }
  return worst;
}

// Two cubic approximations of quarter arcs of radius 2, 0 to 90 and 90 to 180 degrees, are joined.
// The result must be the upper half circle from angle 0 to 180, and the appended piece must stay
// unchanged. A piece far from the end must be refused, leaving the curve as it was.
TEST_F(QkGeometryCoreTest, JoiningTwoQuarterCirclesGivesAHalfCircle) {
  const QkAxis2Placement f = Tilted();
  // The pole count is passed by reference; after the second call b's pole count must equal it.
  uint32_t count = 60;
  QkBSplineCurve *first = nullptr, *second = nullptr;
  ASSERT_EQ(QkBSplineCurve::ApproximateArc(context, 3, count, f, 2.0, 0, 90, 1, first), 1000);
  ASSERT_EQ(QkBSplineCurve::ApproximateArc(context, 3, count, f, 2.0, 90, 180, 1, second), 1000);
  Owned<QkBSplineCurve> a(first), b(second);
  EXPECT_EQ(count, b->GetNumberControlPoints());
  // The piece's polygon is recorded before the join so it can be checked unchanged afterwards.
  QkTA<QkVector3d> pieceBefore;
  ASSERT_EQ(b->GetPolygon(b->GetNaturalInterval(), pieceBefore), 1000);
  // The checks that follow show a's end moving to the second arc's end, so b is appended after a.
  ASSERT_EQ(a->JoinWith(1, b.get(), 0, 0), 1000);
  // The piece is unchanged.
  QkTA<QkVector3d> pieceAfter;
  ASSERT_EQ(b->GetPolygon(b->GetNaturalInterval(), pieceAfter), 1000);
  ASSERT_EQ(pieceAfter.GetSize(), pieceBefore.GetSize());
  for (uint32_t i = 0; i < pieceAfter.GetSize(); ++i) EXPECT_EQ(pieceAfter[i].DistanceBetween(pieceBefore[i]), 0.0);
  // The joined curve is the half circle: on the circle, from angle 0 to 180.
  QkVector3d start, end;
  ASSERT_EQ(a->GetEnds(start, end), 1000);
  QkVector3d expected;
  f.TransformPoint(QkVector3d(2, 0, 0), expected);
  EXPECT_LE(start.DistanceBetween(expected), 1e-12);
  f.TransformPoint(QkVector3d(-2, 0, 0), expected);
  EXPECT_LE(end.DistanceBetween(expected), 1e-12);
  for (const QkVector3d& p : Samples(*a, 100)) {
    const QkVector3d l = f.InvertPoint3d(p);
    EXPECT_NEAR(std::hypot(l.x, l.y), 2.0, 1e-12);
    EXPECT_NEAR(l.z, 0.0, 1e-12);
    // Every sample lies in the upper half of the frame's XY plane, allowing a margin of 1e-12.
    EXPECT_GE(l.y, -1e-12);
  }
  QkAxis2Placement arc;
  double radius = 0, a0 = 0, a1 = 0;
  // IsArc must recognise the joined curve as one arc of radius 2 spanning 180 degrees.
  ASSERT_EQ(a->IsArc(20, 1e-9, arc, radius, a0, a1), 1);
  EXPECT_NEAR(radius, 2.0, 1e-9);
  EXPECT_NEAR(a1 - a0, 180.0, 1e-7);
  // A gap larger than the join closes is refused, the curve unchanged.
  Owned<QkBSplineCurve> far = MakeCurve(context, 1, {QkVector3d(9, 9, 9), QkVector3d(10, 9, 9)}, {});
  EXPECT_EQ(a->JoinWith(1, far.get(), 0, 0), 1001);
  // The refusal leaves a trace, which is cleared so the final check sees nothing new.
  qkos_ClearTrace();
  ASSERT_EQ(a->GetEnds(start, end), 1000);
  EXPECT_LE(end.DistanceBetween(expected), 1e-12);
  ExpectNoTrace();
}

// A line, a cubic arc from 10 to 250 degrees and a cubic are brought to one degree and one knot
// list. Each must keep its shape, judged by old samples lying on the new curve, and keep its ends.
TEST_F(QkGeometryCoreTest, SynchronisedCurvesShareDegreeAndKnotsAndKeepTheirShape) {
  const QkAxis2Placement f = Tilted();
  Owned<QkBSplineCurve> line = MakeCurve(context, 1, {QkVector3d(0, 0, 0), QkVector3d(4, 1, 0)}, {});
  uint32_t count = 0;
  QkBSplineCurve* arcMade = nullptr;
  ASSERT_EQ(QkBSplineCurve::ApproximateArc(context, 3, count, f, 2.0, 10, 250, 1, arcMade), 1000);
  Owned<QkBSplineCurve> arc(arcMade);
  Owned<QkBSplineCurve> cubic = MakeCurve(
      context, 3,
      {QkVector3d(0, 0, 1), QkVector3d(1, 2, 1), QkVector3d(2, -1, 1), QkVector3d(3, 1, 0),
       QkVector3d(4, 0, 2)},
      {0.25});
  std::vector<std::vector<QkVector3d>> before = {Samples(*line), Samples(*arc), Samples(*cubic)};
  QkTA<QkBSplineCurve*> list;
  list.Add(line.get());
  list.Add(arc.get());
  list.Add(cubic.get());
  // 1e-8 and 0.0 are the tolerances the call takes.
  ASSERT_EQ(QkBSplineCurve::SyncronizeKnotsOfCurves(list, 1e-8, 0.0), 1000);
  QkTA<double> k0, k;
  QkTA<uint32_t> m0, m;
  // The line's knots after synchronising serve as the reference every curve must equal.
  ASSERT_EQ(line->GetKnots(k0, &m0), 1000);
  for (uint32_t i = 0; i < list.GetSize(); ++i) {
    // The shared degree is 3, the highest of the three inputs, which have degrees 1, 3 and 3.
    EXPECT_EQ(list[i]->GetDegree(), 3u);
    ASSERT_EQ(list[i]->GetKnots(k, &m), 1000);
    ExpectSameArray(k, k0);
    ExpectSameArray(m, m0);
    // Same shape: the old samples lie on the new curve, and the ends are where they were.
    EXPECT_LE(DistanceFromCurve(*list[i], before[i]), 1e-12);
    const std::vector<QkVector3d> after = Samples(*list[i]);
    EXPECT_LE(after.front().DistanceBetween(before[i].front()), 1e-12);
    EXPECT_LE(after.back().DistanceBetween(before[i].back()), 1e-12);
  }
  ExpectNoTrace();
}

// Each edit runs on a fresh five-pole cubic with inner knot 0.25. The interval must stay [0, 1].
// Shape-keeping edits must leave samples in place, and end-point edits must move only the chosen
// end.
TEST_F(QkGeometryCoreTest, EditsKeepTheCurveWhereTheyPromise) {
  const std::vector<QkVector3d> poles = {QkVector3d(0, 0, 0), QkVector3d(1, 2, 0), QkVector3d(2, -1, 1),
                                         QkVector3d(3, 1, 0), QkVector3d(4, 0, 2)};
  const struct {
    const char* name;
    std::function<int32_t(QkBSplineCurve&)> edit;
    bool keepsShape;
  } cases[] = {
      {"InsertKnots",
       [](QkBSplineCurve& c) {
         QkTA<double> knots;
         knots.Add(0.1);
         knots.Add(0.6);
         knots.Add(0.6);
         knots.Add(0.25);  // already a knot: left alone
         knots.Add(7.0);   // outside: left out
         const uint32_t before = c.GetNumberControlPoints();
         const int32_t rc = c.InsertKnots(knots);
         // Two new poles are expected, so among the insertions 0.1, 0.6 and 0.6 only two count.
         EXPECT_EQ(c.GetNumberControlPoints(), before + 2);
         return rc;
       },
       true},
      {"DegreeElevate", [](QkBSplineCurve& c) {
         // Raises the degree from 3 to 5.
         const int32_t rc = c.DegreeElevate(5);
         EXPECT_EQ(c.GetDegree(), 5u);
         return rc;
       }, true},
      {"DegreeElevate to a lower degree", [](QkBSplineCurve& c) { return c.DegreeElevate(2); }, true},
      {"EditEndPoint at the end",
       [](QkBSplineCurve& c) { return c.EditEndPoint(QkVector3d(5, 5, 5), 0, nullptr); }, false},
      {"EditEndPoint at the start",
       [](QkBSplineCurve& c) { return c.EditEndPoint(QkVector3d(-1, -1, -1), 1, nullptr); }, false},
  };
  // EditEndPoint's middle argument picks the end: 0 moves the last point and 1 moves the first, as
  // the checks below show.
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    Owned<QkBSplineCurve> c = MakeCurve(context, 3, poles, {0.25});
    QkVector3d s0, e0;
    c->GetEnds(s0, e0);
    const std::vector<QkVector3d> before = Samples(*c);
    // Every edit in the table must succeed before any shape check.
    ASSERT_EQ(tc.edit(*c), 1000);
    EXPECT_EQ(c->GetNaturalInterval().GetMin(), 0.0);
    EXPECT_EQ(c->GetNaturalInterval().GetMax(), 1.0);
    QkVector3d s1, e1;
    c->GetEnds(s1, e1);
    if (tc.keepsShape) {
      const std::vector<QkVector3d> after = Samples(*c);
      // Shape-keeping edits are compared at the same parameters, so the parameterisation must also
      // stay.
      for (size_t i = 0; i < after.size(); ++i) EXPECT_LE(after[i].DistanceBetween(before[i]), 1e-12);
    } else if (std::string(tc.name).find("end") != std::string::npos &&
               std::string(tc.name).find("start") == std::string::npos) {
      // The branch keys on the name. Only "at the end" contains a lowercase "end", so the start
      // case falls through to the last branch.
      ExpectVec(e1, 5, 5, 5);
      // The untouched start must not move at all.
      EXPECT_EQ(s1.DistanceBetween(s0), 0.0);
    } else {
      ExpectVec(s1, -1, -1, -1);
      EXPECT_EQ(e1.DistanceBetween(e0), 0.0);
    }
  }
  ExpectNoTrace();
}

// Trim takes an interval in and out: inside is used as given, one reaching outside is clipped,
// empty keeps the whole curve, and zero length or fully outside is refused. A reversed extent is
// swapped when built.
TEST_F(QkGeometryCoreTest, TrimClipsSwapsAndRefusesAZeroLengthInterval) {
  const struct {
    const char* name;
    QkExtent1d interval;
    int32_t rc;
    double lo, hi;  // the natural interval afterwards
  } cases[] = {
      {"inside", QkExtent1d(0.2, 0.7), 1000, 0.2, 0.7},
      {"clipped to the curve", QkExtent1d(-3.0, 0.5), 1000, 0.0, 0.5},
      {"the empty interval keeps the whole curve", QkExtent1d(), 1000, 0.0, 1.0},
      {"zero length", QkExtent1d(0.4), 1001, 0.0, 1.0},
      {"outside", QkExtent1d(2.0, 3.0), 1001, 0.0, 1.0},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    // Quadratic with inner knot 0.5: 3 + 1 + 3 - 3 = 4 poles.
    Owned<QkBSplineCurve> c = MakeCurve(
        context, 2, {QkVector3d(0, 0, 0), QkVector3d(1, 2, 0), QkVector3d(2, 0, 0), QkVector3d(3, 1, 0)},
        {0.5});
    const std::vector<QkVector3d> before = Samples(*c);
    // A copy is used because Trim writes the interval it used back into its argument.
    QkExtent1d interval = tc.interval;
    EXPECT_EQ(c->Trim(interval), tc.rc);
    EXPECT_EQ(c->GetNaturalInterval().GetMin(), tc.lo);
    EXPECT_EQ(c->GetNaturalInterval().GetMax(), tc.hi);
    if (tc.rc == 1000) {
      EXPECT_EQ(interval.GetMin(), tc.lo);
      EXPECT_EQ(interval.GetMax(), tc.hi);
      QkVector3d p, q;
      // The trimmed curve's point at its new start must match an untrimmed curve at the same
      // parameter, so trimming keeps parameters.
      c->EvaluatePoint(tc.lo, p);
      Owned<QkBSplineCurve> fresh = MakeCurve(
          context, 2, {QkVector3d(0, 0, 0), QkVector3d(1, 2, 0), QkVector3d(2, 0, 0), QkVector3d(3, 1, 0)},
          {0.5});
      fresh->EvaluatePoint(tc.lo, q);
      EXPECT_LE(p.DistanceBetween(q), 1e-14);
    } else {
      // A refused trim leaves exactly one trace, and the curve must be unchanged sample for
      // sample.
      ASSERT_EQ(qkos_GetTrace().size(), 1u);
      const std::vector<QkVector3d> after = Samples(*c);
      for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].DistanceBetween(before[i]), 0.0);
    }
    qkos_ClearTrace();
  }
  // A reported reversed interval (a caller's pair given the wrong way round) is swapped.
  Owned<QkBSplineCurve> c = MakeCurve(context, 1, {QkVector3d(0, 0, 0), QkVector3d(1, 0, 0)}, {});
  QkExtent1d reversed(0.8, 0.3);  // reported by the extent (1001) and swapped
  ExpectTrace({{1001, "QkExtent1d.h", ""}});
  // The extent already holds 0.3 to 0.8 in order, so the trim succeeds.
  ASSERT_EQ(c->Trim(reversed), 1000);
  EXPECT_EQ(c->GetNaturalInterval().GetMin(), 0.3);
  EXPECT_EQ(c->GetNaturalInterval().GetMax(), 0.8);
  qkos_ClearTrace();
}

// A system curve whose range read failed: its interval is [code, code].
class UnreadableCurve : public QkCurve {
 public:
  // A curve of dimension 3 whose only behaviour is a degenerate interval and a counting evaluator.
  UnreadableCurve() : QkCurve(3) {}
  // The interval [1001, 1001] has zero length.
  QkExtent1d GetNaturalInterval() const override { return QkExtent1d(1001.0, 1001.0); }
  int32_t EvaluatePoint(double t, QkVector3d& p) const override {
    ++calls;
    p = QkVector3d(t, 0, 0);
    return 1000;
  }
  // mutable so the const EvaluatePoint can count its calls.
  mutable int calls = 0;
};

// Six generic methods each get a zero-length interval. Each must refuse with its neutral answer
// and one trace, without evaluating a single point.
TEST_F(QkGeometryCoreTest, GenericSlotsRefuseAnIntervalThatIsNotOne) {
  UnreadableCurve c;
  const QkExtent1d natural = c.GetNaturalInterval();
  // The refused length comes back as 0.0.
  EXPECT_EQ(c.ApproximateLength(natural, 5), 0.0);
  EXPECT_EQ(c.IsClosed(natural, 0.0), 0);
  QkExtent3d box;
  EXPECT_EQ(c.CalculateBoundingBox(natural, box, nullptr), 1001);
  QkVector3d p, d;
  // IsLine takes no interval; it refuses on the curve's natural one.
  EXPECT_EQ(c.IsLine(17, 1e-8, p, d), 0);
  EXPECT_EQ(c.IsDegenerate(1e-12), 0);
  QkTA<double> knots;
  EXPECT_EQ(c.GetKnots(knots, nullptr), 1001);
  EXPECT_EQ(c.calls, 0);  // never sampled
  for (const QkosTraceEntry& e : qkos_GetTrace()) {
    EXPECT_EQ(e.code, 1001);
    EXPECT_EQ(e.text, "interval not finite or empty");
  }
  // One entry for each of the six calls above.
  EXPECT_EQ(qkos_GetTrace().size(), 6u);
  qkos_ClearTrace();
}

// A B-spline curve's lengths are kept by its record's contents, its interval and the steps: an
// edit of the record in place gives the new length at once.
TEST_F(QkGeometryCoreTest, ALengthFollowsAnEditOfTheCurvesRecord) {
  // Line from (0, 0, 0) to (3, 4, 0): length 5 over the whole interval and 2.5 over the first
  // half. The 7 passed to ApproximateLength is the step count.
  QkBSplineCurve* made = nullptr;
  ASSERT_EQ(QkBSplineCurve::CreateLineSegment(context, 3, QkVector3d(0, 0, 0), QkVector3d(3, 4, 0), made, 0), 1000);
  Owned<QkBSplineCurve> line(made);
  const QkExtent1d whole = line->GetNaturalInterval();
  const QkExtent1d half(whole.GetMin(), whole.Evaluate(0.5));
  EXPECT_NEAR(line->ApproximateLength(whole, 7), 5.0, 1e-12);
  EXPECT_NEAR(line->ApproximateLength(half, 7), 2.5, 1e-12);
  // The second pole moves to (6, 4, 0), so the length becomes sqrt(36 + 16) = sqrt(52) and the
  // half is 0.5 sqrt(52).
  line->GetGwNurbPointer()->P[1].x += 3.0;
  EXPECT_NEAR(line->ApproximateLength(whole, 7), std::sqrt(52.0), 1e-12);
  EXPECT_NEAR(line->ApproximateLength(half, 7), 0.5 * std::sqrt(52.0), 1e-12);
  ExpectNoTrace();
}

// A user-defined arc of radius 2 from 0 to 90 degrees, in a default frame, has length 2 x pi / 2 =
// pi. Its box must reach the extents checked below. It is neither a line nor closed, and the full
// 360-degree arc is both closed and periodic.
TEST_F(QkGeometryCoreTest, GenericSlotsServeASubclassWithPointsAndOneDerivative) {
  // The user-defined arc gives one derivative: lengths integrate it; a subclass without
  // derivatives falls back to chords.
  QkAxis2Placement frame;
  QkUserDefinedArc arc(3, 0, 0, frame, 2.0, 0.0, 90.0);
  EXPECT_NEAR(arc.ApproximateLength(arc.GetNaturalInterval(), 5), kPi, 1e-9);
  QkExtent3d box;
  ASSERT_EQ(arc.CalculateBoundingBox(arc.GetNaturalInterval(), box, nullptr), 1000);
  EXPECT_LE(box.GetMin().x, 1e-12);
  EXPECT_GE(box.GetMax().x, 2.0);
  EXPECT_GE(box.GetMax().y, 2.0);
  QkVector3d p, d;
  EXPECT_EQ(arc.IsLine(17, 1e-8, p, d), 0);
  EXPECT_EQ(arc.IsClosed(arc.GetNaturalInterval(), 0.0), 0);
  QkUserDefinedArc full(3, 0, 0, frame, 2.0, 0.0, 360.0);
  EXPECT_EQ(full.IsClosed(full.GetNaturalInterval(), 0.0), 1);
  EXPECT_EQ(full.IsPeriodic(full.GetNaturalInterval(), 0), 1);
  // A straight user curve is a line.
  Owned<QkBSplineCurve> line = MakeCurve(context, 3, {QkVector3d(0, 0, 0), QkVector3d(1, 1, 0),
                                                      QkVector3d(2, 2, 0), QkVector3d(3, 3, 0)}, {});
  ASSERT_EQ(line->IsLine(17, 1e-8, p, d), 1);
  ExpectVec(p, 0, 0, 0);
  // d must be the unit direction of (1, 1, 0), whose x is sqrt(0.5).
  EXPECT_NEAR(d.x, std::sqrt(0.5), 1e-15);
  // The generic user-defined derivative.
  QkVector3d values[2];
  // The qualified call bypasses the arc's own Evaluate and runs the generic one in
  // QkUserDefinedCurve. Its first derivative need only match the exact one within 1e-6.
  ASSERT_EQ(static_cast<const QkUserDefinedCurve&>(arc).QkUserDefinedCurve::Evaluate(0.5, 1, 2, values), 1000);
  QkVector3d exact[2];
  arc.Evaluate(0.5, 1, 2, exact);
  EXPECT_LE(values[1].DistanceBetween(exact[1]), 1e-6);
  // Asking the generic method for a second derivative is refused.
  EXPECT_EQ(static_cast<const QkUserDefinedCurve&>(arc).QkUserDefinedCurve::Evaluate(0.5, 2, 2, values), 1001);
  qkos_ClearTrace();
}

// A valid record, made by the two library calls on a local stack, is spoiled four ways. Each
// spoiled copy must be refused by the constructor and by SetFromGwNurb with a trace. Non-finite
// parameters and end points, and non-affine or non-finite matrices, must also be refused.
TEST_F(QkGeometryCoreTest, HostileRecordsAndInputsAreRefusedWithATrace) {
  stacks stk;
  N_inurbs(&stk);
  curve good;
  U_inicur(&good);
  ASSERT_EQ(N_igs110(0, 0, 0, 1, 1, 1, &good, &stk), 0);
  ASSERT_EQ(N_curdel(&good, 3, &good, &stk), 0);
  const struct {
    const char* name;
    std::function<void(curve&)> spoil;
  } cases[] = {
      {"degree 30", [](curve& c) { c.p = 30; }},
      {"a multiplicity above the degree", [](curve& c) { c.U[1] = 0.0; c.U[4] = 0.0; }},
      {"a NaN pole", [](curve& c) { c.P[1].x = std::nan(""); }},
      {"an infinite knot", [](curve& c) { c.U[7] = INFINITY; }},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    curve bad;
    U_inicur(&bad);
    // Each case copies the good record afresh, so the spoils never combine.
    ASSERT_EQ(U_curcop(&good, &bad, &stk), 0);
    tc.spoil(bad);
    QkBSplineCurve c(3, &bad);
    EXPECT_EQ(c.GetGwNurbPointer(), nullptr);
    ASSERT_GE(qkos_GetTrace().size(), 1u);
    EXPECT_EQ(qkos_GetTrace()[0].code, 1001);
    EXPECT_FALSE(qkos_GetTrace()[0].text.empty());
    qkos_ClearTrace();
    // Loading it into a good curve leaves that curve as it was.
    QkBSplineCurve target(3, &good);
    EXPECT_EQ(target.SetFromGwNurb(&bad, 3), 1001);
    EXPECT_NE(target.GetGwNurbPointer(), nullptr);
    EXPECT_EQ(target.GetNumberControlPoints(), 4u);
    qkos_ClearTrace();
  }
  // Parameters and points that are not finite.
  QkBSplineCurve c(3, &good);
  // (4, 4, 4) is a sentinel; the refused evaluation must not write p.
  QkVector3d p(4, 4, 4), values[2];
  EXPECT_EQ(c.EvaluatePoint(std::nan(""), p), 1001);
  EXPECT_EQ(c.Evaluate(INFINITY, 1, 1, values), 1001);
  EXPECT_EQ(c.EditEndPoint(QkVector3d(std::nan(""), 0, 0), 0, nullptr), 1001);
  ExpectVec(p, 4, 4, 4);
  // Three traces, one per refused call above, in call order.
  ExpectTrace({{1001, "QkBSplineCurve.cpp", "parameter not finite"},
               {1001, "QkBSplineCurve.cpp", "parameter not finite"},
               {1001, "QkBSplineCurve.cpp", "end point not finite"}});
  QkSphere sphere(Tilted(), 3.0, QkExtent2d(QkVector2d(0, 0), QkVector2d(360, 180)), 0);
  EXPECT_EQ(sphere.EvaluatePoint(QkVector2d(std::nan(""), 0), p), 1001);
  EXPECT_EQ(sphere.EvaluateNormal(QkVector2d(0, INFINITY), 2, 2, p), 1001);
  QkMatrix bad(4, 4);
  bad.SetAt(0, 0, std::nan(""));
  EXPECT_EQ(sphere.Transform(bad), 1007);
  // An identity with 0.5 in the bottom row's first column maps w to 0.5x + 1, a projective map.
  QkMatrix projective(4, 4);
  for (int i = 0; i < 4; ++i) projective.SetAt(i, i, 1.0);
  projective.SetAt(3, 0, 0.5);
  EXPECT_EQ(sphere.Transform(projective), 1007);
  // Two non-finite parameters and two matrices make four traces.
  EXPECT_EQ(qkos_GetTrace().size(), 4u);
  qkos_ClearTrace();
  // Closes the stack opened at the top with N_inurbs.
  N_enurbs(&stk);
}

// Copies of the four exact surfaces and a plane must keep their type and have their own records.
// Copies made under allocation failure must answer 1002 and give no object. An in-place edit of a
// plane's record must change its points and make its frame unreadable.
TEST_F(QkGeometryCoreTest, CopiesAreDeepKeepTheirClassAndFailCleanlyWithoutMemory) {
  const QkAxis2Placement f = Tilted();
  std::vector<Owned<QkSurface>> surfaces;
  for (const SurfaceCase& sc : SurfaceCases()) surfaces.push_back(MakeCase(sc, context, false));
  surfaces.emplace_back(new (context) QkPlane(f.GetOrigin(), f.GetXAxis(), f.GetYAxis(),
                                              QkVector2d(1, 2), QkExtent2d(QkVector2d(0, 0), QkVector2d(1, 1))));
  for (const Owned<QkSurface>& s : surfaces) {
    SCOPED_TRACE(s->GetType());
    QkSurface* copy = nullptr;
    ASSERT_EQ(s->Copy(context, copy), 1000);
    Owned<QkSurface> owned(copy);
    EXPECT_EQ(copy->GetType(), s->GetType());
    // Deep: editing the copy's record leaves the source alone.
    surface* rec = static_cast<QkBSplineSurface*>(copy)->GetGwNurbPointer();
    // The static casts assume every surface here is a QkBSplineSurface. A copy sharing the
    // source's record would fail here before the edit.
    ASSERT_NE(rec, static_cast<QkBSplineSurface*>(s.get())->GetGwNurbPointer());
    // The corner pole of a clamped net is the corner point, so the copy's corner moves exactly 1
    // in x while the source's does not.
    rec->P[0][0].x += 1.0;
    QkVector3d a, b;
    const QkVector2d corner = s->GetNaturalUVDomain().GetMin();
    s->EvaluatePoint(corner, a);
    copy->EvaluatePoint(corner, b);
    EXPECT_NEAR(b.x - a.x, 1.0, 1e-12);
    // Without memory: 1002 and nothing left behind (the fixture checks the pool).
    for (uint32_t k = 1; k <= 3; ++k) {
      // For k = 1, 2 and 3, failure is switched on just before the copy and off right after, so
      // only the copy runs under it.
      qkos_FailAllocationAfter(k);
      QkSurface* failed = nullptr;
      const int32_t rc = s->Copy(context, failed);
      qkos_FailAllocationAfter(0);
      // A copy that finished anyway is deleted; otherwise the answer must be 1002 with no object.
      if (rc == 1000) {
        delete failed;
      } else {
        EXPECT_EQ(rc, 1002);
        EXPECT_EQ(failed, nullptr);
      }
    }
    qkos_ClearTrace();
  }
  // Editing the live record through GetGwNurbPointer changes what the surface answers.
  QkVector3d before, after;
  QkBSplineSurface* plane = static_cast<QkBSplineSurface*>(surfaces.back().get());
  plane->EvaluatePoint(QkVector2d(0, 0), before);
  QkAxis2Placement frame;
  // The frame is readable before the edit.
  ASSERT_EQ(static_cast<QkPlane*>(plane)->GetCanonical(frame), 1000);
  // The domain starts at (0, 0), so raising the corner pole by 2 raises the point there by exactly
  // 2.
  plane->GetGwNurbPointer()->P[0][0].z += 2.0;
  plane->EvaluatePoint(QkVector2d(0, 0), after);
  EXPECT_NEAR(after.z - before.z, 2.0, 1e-12);
  // ... and the plane's frame no longer describes it.
  EXPECT_EQ(static_cast<QkPlane*>(plane)->GetCanonical(frame), 1001);
  ExpectTrace({{1001, "QkAnalytic.cpp", "the surface is no longer an exact plane"}});
  qkos_ClearTrace();
}

// ---- Placements, knot lists, extensions and the other exact helpers -------------------------

TEST_F(QkGeometryCoreTest, PlacementsInvertGiveTheirMatrixAndTakeAStepFrame) {
  // The tilted frame must invert exactly, give its 4 by 4 matrix, and report its canonical origin.
  // SetSTEPCanonical builds a frame from a location, an axis and a reference direction, and
  // refuses degenerate input. CCWAngleBetween is checked over a table of vectors.
  const QkAxis2Placement f = Tilted();
  QkAxis2Placement inverse;
  ASSERT_EQ(f.Invert(inverse), 1000);
  std::mt19937 random(8);
  std::uniform_real_distribution<double> c(-5, 5);
  for (int i = 0; i < 50; ++i) {
    const QkVector3d local(c(random), c(random), c(random));
    QkVector3d global, back;
    f.TransformPoint(local, global);
    inverse.TransformPoint(global, back);
    // 50 random local points go out through the frame and back through its inverse.
    EXPECT_LE(back.DistanceBetween(local), 1e-13);
  }
  double storage[4][4];
  // GetMatrix fills rows through pointers, so a plain 4 by 4 array is handed over as four row
  // pointers.
  double* rows[4] = {storage[0], storage[1], storage[2], storage[3]};
  ASSERT_EQ(f.GetMatrix(rows), 1000);
  const QkVector3d local(1, 2, 3);
  QkVector3d global;
  f.TransformPoint(local, global);
  for (int r = 0; r < 3; ++r)
    EXPECT_NEAR(rows[r][0] * 1 + rows[r][1] * 2 + rows[r][2] * 3 + rows[r][3], global[r], 1e-13);
  EXPECT_EQ(rows[3][3], 1.0);
  EXPECT_EQ(rows[3][0], 0.0);
  QkVector3d o, x, y;
  ASSERT_EQ(f.GetCanonical(o, x, y), 1000);
  ExpectVec(o, 1, 2, 3);
  QkAxis2Placement step;
  // The axis (0, 0, 2) normalises to Z = (0, 0, 1). The reference (1, 0, 5) minus its part along Z
  // is (1, 0, 0), which is X, and Y = Z x X = (0, 1, 0).
  ASSERT_EQ(step.SetSTEPCanonical(QkVector3d(0, 0, 1), QkVector3d(0, 0, 2), QkVector3d(1, 0, 5)),
            1000);
  ExpectVec(step.GetZAxis(), 0, 0, 1);
  ExpectVec(step.GetXAxis(), 1, 0, 0);
  ExpectVec(step.GetYAxis(), 0, 1, 0);
  // A reference parallel to the axis, and a zero axis below, are refused.
  EXPECT_EQ(step.SetSTEPCanonical(QkVector3d(0, 0, 0), QkVector3d(0, 0, 1), QkVector3d(0, 0, 3)),
            1007);
  EXPECT_EQ(step.SetSTEPCanonical(QkVector3d(0, 0, 0), QkVector3d(0, 0, 0), QkVector3d(1, 0, 0)),
            1007);
  ExpectVec(step.GetOrigin(), 0, 0, 1);  // unchanged by the refused calls
  EXPECT_EQ(qkos_GetTrace().size(), 2u);
  qkos_ClearTrace();
  // Counter-clockwise angles about an axis, in [0, 2 pi).
  const QkVector3d z(0, 0, 3);
  const struct {
    QkVector3d from, to;
    double angle;
  } angles[] = {{QkVector3d(1, 0, 0), QkVector3d(0, 1, 0), kPi / 2},
                {QkVector3d(0, 1, 0), QkVector3d(1, 0, 0), 3 * kPi / 2},
                {QkVector3d(1, 0, 7), QkVector3d(-1, 0, -2), kPi},
                {QkVector3d(2, 0, 0), QkVector3d(5, 0, 1), 0.0},
                {QkVector3d(0, 0, 1), QkVector3d(1, 0, 0), 0.0}};
  for (const auto& a : angles) EXPECT_NEAR(z.CCWAngleBetween(a.from, a.to), a.angle, 1e-15);
  // Turning the axis over reverses the sense: a quarter turn becomes 3 pi / 2.
  EXPECT_NEAR(QkVector3d(0, 0, -1).CCWAngleBetween(QkVector3d(1, 0, 0), QkVector3d(0, 1, 0)),
              3 * kPi / 2, 1e-15);
  ExpectNoTrace();
}

// qkgu_DampenKnots with 2.5 and an insert count. The table gives the knot lists expected back, and
// each keeps every old value and both ends. {0, 1, 2, 10} with 1 gains 6, and with 2 gains 4 and
// 6. {0, 1, 2, 3} and {0, 10} are unchanged. {0, 8, 9} gains 4.
TEST_F(QkGeometryCoreTest, DampenedKnotListsKeepTheirValuesAndEnds) {
  const struct {
    std::vector<double> in;
    uint32_t count;
    std::vector<double> out;
  } cases[] = {
      {{0, 1, 2, 10}, 1, {0, 1, 2, 6, 10}},
      {{0, 1, 2, 10}, 2, {0, 1, 2, 4, 6, 10}},
      {{0, 1, 2, 3}, 3, {0, 1, 2, 3}},
      {{0, 10}, 1, {0, 10}},
      {{0, 8, 9}, 1, {0, 4, 8, 9}},
  };
  for (const auto& tc : cases) {
    QkTA<double> knots, inserted;
    for (double v : tc.in) knots.Add(v);
    ASSERT_EQ(qkgu_DampenKnots(knots, 2.5, tc.count, &inserted), 1000);
    std::vector<double> got;
    for (uint32_t i = 0; i < knots.GetSize(); ++i) got.push_back(knots[i]);
    EXPECT_EQ(got, tc.out);
  }
  QkTA<double> unsorted;
  unsorted.Add(2);
  unsorted.Add(1);
  // An unsorted list is refused, once for each call, leaving two traces.
  EXPECT_EQ(qkgu_DampenKnots(unsorted, 2.5, 1, nullptr), 1007);
  EXPECT_EQ(qkgu_DampenKnots(unsorted, 1.0, 1, nullptr), 1007);
  EXPECT_EQ(qkos_GetTrace().size(), 2u);
  qkos_ClearTrace();
}

// A cubic arc and a cubic are each extended 0.3 past the end and 0.2 before the start. The old
// part must keep its parameters and points. The join must be at least G1, and the new part must
// match the original record evaluated past its own interval.
TEST_F(QkGeometryCoreTest, ExtendedCurvesRunTheirEndPolynomialOn) {
  uint32_t count = 0;
  QkBSplineCurve* made = nullptr;
  QkAxis2Placement frame;
  ASSERT_EQ(QkBSplineCurve::ApproximateArc(context, 3, count, frame, 2.0, 0, 90, 1, made), 1000);
  Owned<QkBSplineCurve> arc(made);
  Owned<QkBSplineCurve> cubic = MakeCurve(context, 3,
                                          {QkVector3d(0, 0, 0), QkVector3d(1, 2, 0),
                                           QkVector3d(2, -1, 1), QkVector3d(3, 1, 0),
                                           QkVector3d(4, 0, 2)},
                                          {0.25});
  for (const QkBSplineCurve* c : {arc.get(), cubic.get()}) {
    const QkExtent1d natural = c->GetNaturalInterval();
    for (double to : {natural.GetMax() + 0.3, natural.GetMin() - 0.2}) {
      SCOPED_TRACE(to);
      QkCurve* extended = nullptr;
      // The extension is built out to the parameter `to`.
      ASSERT_EQ(c->CreateExtendedCurve(context, to, 3, extended, 0), 1000);
      Owned<QkCurve> e(extended);
      const QkExtent1d range = e->GetNaturalInterval();
      // The range grows only on the side `to` lies on.
      EXPECT_EQ(range.GetMin(), std::fmin(to, natural.GetMin()));
      EXPECT_EQ(range.GetMax(), std::fmax(to, natural.GetMax()));
      // The old part keeps its parameters; the new part continues smoothly.
      for (int i = 0; i <= 20; ++i) {
        const double t = natural.Evaluate(i / 20.0);
        QkVector3d a, b;
        c->EvaluatePoint(t, a);
        e->EvaluatePoint(t, b);
        EXPECT_LE(a.DistanceBetween(b), 1e-12);
      }
      QkContinuityType overall;
      QkTA<QkContinuityType> perKnot;
      ASSERT_EQ(static_cast<QkBSplineCurve*>(extended)->CalculateContinuities(overall, perKnot), 1000);
      EXPECT_GE(overall, QK_CONTINUITY_G1);
      // Beyond the end: the end span's own polynomial, as the record extrapolates it.
      QkVector3d beyond, extrapolated;
      e->EvaluatePoint(to, beyond);
      // The original curve is evaluated outside its interval, where its end span's polynomial
      // continues.
      c->EvaluatePoint(to, extrapolated);
      EXPECT_LE(beyond.DistanceBetween(extrapolated), 1e-9);
    }
  }
  QkCurve* none = nullptr;
  // A target inside the interval, 0.5 of [0, 1], is refused.
  EXPECT_EQ(cubic->CreateExtendedCurve(context, 0.5, 3, none, 0), 1007);
  QkUserDefinedArc user(3, 0, 0, frame, 1.0, 0, 90);
  // A user-defined arc cannot be extended; the call answers 1001 and leaves none null.
  EXPECT_EQ(user.CreateExtendedCurve(context, 2.0, 3, none, 0), 1001);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(qkos_GetTrace().size(), 2u);
  qkos_ClearTrace();
}

// A plane must project points back to their parameters, evaluate exactly outside its domain and
// turn its normal over when u and v are swapped. An unbounded plane is bounded by trimming.
// Bilinear patches and projections of curves onto a plane along a direction are checked too.
TEST_F(QkGeometryCoreTest, PlanesProjectionsAndBilinearPatches) {
  const QkAxis2Placement f = Tilted();
  QkPlane plane(f.GetOrigin(), f.GetXAxis(), f.GetYAxis(), QkVector2d(2, 0.5),
                QkExtent2d(QkVector2d(-1, -1), QkVector2d(1, 1)));
  QkVector3d p;
  plane.EvaluatePointFast(QkVector2d(0.3, -0.7), p);
  QkVector2d uv;
  // The point is raised 4 along the normal, and projecting it must give back (0.3, -0.7).
  ASSERT_EQ(plane.ProjectPointToUVDomain(p + f.GetZAxis() * 4.0, uv), 1000);
  EXPECT_NEAR(uv.x, 0.3, 1e-14);
  EXPECT_NEAR(uv.y, -0.7, 1e-14);
  QkVector3d q;
  // (5, 7) lies outside the domain [-1, 1] by [-1, 1].
  ASSERT_EQ(plane.EvaluatePoint(QkVector2d(5, 7), q), 1000);  // the record is exact outside too
  plane.EvaluatePointFast(QkVector2d(5, 7), p);
  EXPECT_LE(q.DistanceBetween(p), 1e-12);
  QkVector3d n;
  ASSERT_EQ(plane.EvaluateNormal(QkVector2d(0, 0), 2, 2, n), 1000);
  EXPECT_LE(n.DistanceBetween(f.GetZAxis()), 1e-15);
  EXPECT_EQ(plane.IsBounded(), 1);
  // Swapping u and v turns the normal over and keeps the frame readable.
  ASSERT_EQ(plane.SwapUV(), 1000);
  QkAxis2Placement swapped;
  ASSERT_EQ(plane.GetCanonical(swapped), 1000);
  EXPECT_LE(swapped.GetZAxis().DistanceBetween(-f.GetZAxis()), 1e-14);
  ASSERT_EQ(plane.EvaluateNormal(QkVector2d(0, 0), 2, 2, n), 1000);
  EXPECT_LE(n.DistanceBetween(-f.GetZAxis()), 1e-14);
  // An unbounded plane takes the domain it is trimmed to.
  QkPlane open(QkVector3d(0, 0, 2), QkVector3d(0, 0, 1));
  EXPECT_EQ(open.IsBounded(), 0);
  // The unbounded plane, given by a point and a normal, takes the trim's domain: its v side ends
  // at 4.
  ASSERT_EQ(open.TrimWithDomain(QkExtent2d(QkVector2d(0, 0), QkVector2d(3, 4))), 1000);
  EXPECT_EQ(open.IsBounded(), 1);
  EXPECT_EQ(open.GetNaturalUVDomain().GetMax().y, 4.0);
  // A bilinear patch through four corners.
  QkBSplineSurface* made = nullptr;
  // The checks show the third corner at (u, v) = (1, 0), so corners are given at (0, 0), (0, 1),
  // (1, 0) and (1, 1).
  ASSERT_EQ(QkBSplineSurface::CreateBilinearSurface(context, QkVector3d(0, 0, 1), QkVector3d(0, 2, 1),
                                                    QkVector3d(3, 0, 1), QkVector3d(3, 2, 1), made),
            1000);
  Owned<QkBSplineSurface> patch(made);
  ASSERT_EQ(patch->EvaluatePoint(QkVector2d(1, 0), p), 1000);
  ExpectVec(p, 3, 0, 1);
  // The middle point is the average of the four corners: (1.5, 1, 1).
  ASSERT_EQ(patch->EvaluatePoint(QkVector2d(0.5, 0.5), p), 1000);
  ExpectVec(p, 1.5, 1, 1);
  EXPECT_EQ(patch->GetNumberControlPoints(QK_U_PARAM), 2u);
  // Curves projected along a direction onto a plane: a B-spline exactly, a curve of another
  // class (an arc whose points its subclass computes) through its approximation; each a
  // B-spline curve on the same parameter.
  Owned<QkBSplineCurve> c = MakeCurve(context, 2, {QkVector3d(0, 0, 5), QkVector3d(1, 2, 7), QkVector3d(3, 1, 9)}, {});
  const QkUserDefinedArc arc(3, 0, 0, Tilted(), 2.0, 10.0, 250.0);
  const QkVector3d dir(1, 0, 1);
  const struct {
    const char* name;
    const QkCurve* curve;
    double within;
  } projections[] = {{"B-spline", c.get(), 1e-12}, {"user-defined arc", &arc, 1e-8}};
  for (const auto& pc : projections) {
    SCOPED_TRACE(pc.name);
    QkCurve* projected = nullptr;
    // The plane goes through (0, 0, 1) with normal (0, 0, 1), and the direction is (1, 0, 1).
    ASSERT_EQ(pc.curve->CreatePlaneProjection(context, 0, QkVector3d(0, 0, 1), QkVector3d(0, 0, 1), dir, projected), 1000);
    Owned<QkCurve> pr(projected);
    EXPECT_TRUE(pr->IsKindOf(14033));
    const QkExtent1d range = pc.curve->GetNaturalInterval();
    EXPECT_EQ(pr->GetNaturalInterval().GetMin(), range.GetMin());
    EXPECT_EQ(pr->GetNaturalInterval().GetMax(), range.GetMax());
    for (int i = 0; i <= 100; ++i) {
      QkVector3d a, b;
      ASSERT_EQ(pc.curve->EvaluatePoint(range.Evaluate(i / 100.0), a), 1000);
      ASSERT_EQ(pr->EvaluatePoint(range.Evaluate(i / 100.0), b), 1000);
      EXPECT_NEAR(b.z, 1.0, 1e-14);
      // a - b runs along the direction, and its foot on the plane is b.
      const QkVector3d foot = a - dir * ((a.z - 1.0) / dir.z);
      EXPECT_LE(foot.DistanceBetween(b), pc.within) << i;
    }
  }
  ExpectNoTrace();
  QkCurve* refused = nullptr;
  // A direction of (1, 0, 0) lies in the plane, so there is nothing to project along.
  EXPECT_EQ(c->CreatePlaneProjection(context, 0, QkVector3d(0, 0, 1), QkVector3d(0, 0, 1),
                                     QkVector3d(1, 0, 0), refused),
            1007);
  EXPECT_EQ(refused, nullptr);
  ExpectTrace({{1007, "QkCurveGeneric.cpp", "projection direction parallel to the plane"}});
}

// An offset of 0.5 over a sphere of radius 3 must be the concentric sphere of radius 3.5, with
// derivatives scaled by 3.5 / 3. A copy must carry a base of its own. A periodic wrapper around a
// torus must map parameters whole periods away onto the same point.
TEST_F(QkGeometryCoreTest, OffsetAndPeriodicSurfacesEvaluateThroughTheirBase) {
  const QkAxis2Placement f = Tilted();
  QkSphere* base = new (context) QkSphere(f, 3.0, QkExtent2d(QkVector2d(0, 0), QkVector2d(360, 180)), 0);
  QkOffsetSurface offset(0.5, base, 1);
  const QkExtent2d d = offset.GetNaturalUVDomain();
  for (int i = 0; i <= 8; ++i)
    for (int j = 0; j <= 8; ++j) {
      const QkVector2d uv = d.Evaluate(i / 8.0, j / 8.0);
      QkVector3d p, values[4];
      ASSERT_EQ(offset.EvaluatePoint(uv, p), 1000);
      EXPECT_NEAR((p - f.GetOrigin()).Length(), 3.5, 1e-12);  // poles included: inside limit
      // The v ends are the poles, so derivatives are compared only inside.
      if (j == 0 || j == 8) continue;
      ASSERT_EQ(offset.Evaluate(uv, 1, 1, 2, 2, 0, values), 1000);
      // The offset sphere's derivatives are the base's times 3.5 / 3.
      QkVector3d b[4];
      ASSERT_EQ(base->Evaluate(uv, 1, 1, 2, 2, 0, b), 1000);
      // Same parameters on a concentric sphere: each derivative is the base's times the ratio of
      // radii, 3.5 / 3.
      EXPECT_LE(values[1].DistanceBetween(b[1] * (3.5 / 3.0)), 1e-12);
      EXPECT_LE(values[2].DistanceBetween(b[2] * (3.5 / 3.0)), 1e-12);
    }
  // A copy owns a copy of the base.
  QkSurface* copy = nullptr;
  ASSERT_EQ(offset.Copy(context, copy), 1000);
  Owned<QkSurface> owned(copy);
  EXPECT_NE(static_cast<QkOffsetSurface*>(copy)->GetBaseSurface(), base);
  // The periodic wrapper takes parameters beyond the domain round by whole periods.
  QkTorus torus(f.GetOrigin(), f.GetXAxis(), f.GetYAxis(),
                QkExtent2d(QkVector2d(0, 0), QkVector2d(360, 360)), 5.0, 1.0, 0);
  const QkExtent2d td = torus.GetNaturalUVDomain();
  const QkExtent2d wide(td.GetMin() - td.GetSize(), td.GetMax() + td.GetSize());
  QkPeriodicSurface wrapper(torus, td);
  EXPECT_EQ(wrapper.IsClosedInU(), 1);
  EXPECT_EQ(wrapper.IsClosedInV(), 1);
  QkVector3d a, b;
  ASSERT_EQ(torus.EvaluatePoint(td.Evaluate(0.3, 0.6), a), 1000);
  // One period added in both directions; below, two are taken away.
  ASSERT_EQ(wrapper.EvaluatePoint(td.Evaluate(0.3, 0.6) + td.GetSize(), b), 1000);
  EXPECT_LE(a.DistanceBetween(b), 1e-12);
  ASSERT_EQ(wrapper.EvaluatePoint(td.Evaluate(0.3, 0.6) - td.GetSize() * 2.0, b), 1000);
  EXPECT_LE(a.DistanceBetween(b), 1e-12);
  (void)wide;
  ExpectNoTrace();
}

// A line in two dimensions must stay 2D under a map that keeps z = 0 and become 3D under one that
// lifts it. It can be converted back and forth, and two UV lines joined by CreateByJoining must
// stay 2D.
TEST_F(QkGeometryCoreTest, ParameterSpaceCurvesStayTwoDimensional) {
  QkBSplineCurve* made = nullptr;
  ASSERT_EQ(QkBSplineCurve::CreateLineSegment(context, 2, QkVector3d(0, 0, 0), QkVector3d(2, 1, 0),
                                              made, 0),
            1000);
  Owned<QkBSplineCurve> line(made);
  EXPECT_EQ(line->GetDim(), 2u);
  EXPECT_EQ(U_iscur3(line->GetGwNurbPointer()), 0);
  QkVector3d p;
  ASSERT_EQ(line->EvaluatePoint(0.5, p), 1000);
  // The midpoint of (0, 0) to (2, 1) is (1, 0.5), reported with z = 0.
  ExpectVec(p, 1, 0.5, 0);
  // A map that keeps z = 0 keeps it two-dimensional; one that lifts it makes it 3D.
  QkMatrix shift(4, 4);
  for (int i = 0; i < 4; ++i) shift.SetAt(i, i, 1.0);
  shift.SetAt(0, 3, 3.0);
  ASSERT_EQ(line->Transform(shift), 1000);
  EXPECT_EQ(line->GetDim(), 2u);
  ASSERT_EQ(line->EvaluatePoint(0.0, p), 1000);
  // A shift of 3 in x moves the start from (0, 0) to (3, 0).
  ExpectVec(p, 3, 0, 0);
  // The matrix still carries the x shift of 3 and now also lifts z by 1. The start goes to (6, 0,
  // 1), so the curve becomes 3D.
  shift.SetAt(2, 3, 1.0);
  ASSERT_EQ(line->Transform(shift), 1000);
  EXPECT_EQ(line->GetDim(), 3u);
  ASSERT_EQ(line->ConvertTo2D(), 1000);
  EXPECT_EQ(line->GetDim(), 2u);
  ASSERT_EQ(line->EvaluatePoint(0.0, p), 1000);
  // ConvertTo2D drops z, leaving (6, 0, 0).
  ExpectVec(p, 6, 0, 0);
  ASSERT_EQ(line->ConvertTo3D(), 1000);
  EXPECT_EQ(U_iscur3(line->GetGwNurbPointer()), 1);
  // Joining two UV lines gives a UV polyline over the first one's start and both lengths.
  QkBSplineCurve* second = nullptr;
  ASSERT_EQ(QkBSplineCurve::CreateLineSegment(context, 2, QkVector3d(1, 1, 0), QkVector3d(1, 3, 0),
                                              second, 0),
            1000);
  QkBSplineCurve* first = nullptr;
  ASSERT_EQ(QkBSplineCurve::CreateLineSegment(context, 2, QkVector3d(0, 0, 0), QkVector3d(1, 1, 0),
                                              first, 0),
            1000);
  Owned<QkBSplineCurve> a(first), b(second);
  QkTA<QkBSplineCurve*> list;
  list.Add(a.get());
  list.Add(b.get());
  // The list runs from (0, 0) to (1, 1) and then from (1, 1) to (1, 3), in that order, although
  // the second line was made first.
  QkBSplineCurve* joined = nullptr;
  ASSERT_EQ(QkBSplineCurve::CreateByJoining(context, list, nullptr, joined), 1000);
  Owned<QkBSplineCurve> j(joined);
  EXPECT_EQ(j->GetDim(), 2u);
  EXPECT_EQ(j->GetNaturalInterval().GetMin(), 0.0);
  EXPECT_EQ(j->GetNaturalInterval().GetMax(), 2.0);
  QkVector3d s, e;
  ASSERT_EQ(j->GetEnds(s, e), 1000);
  ExpectVec(s, 0, 0, 0);
  ExpectVec(e, 1, 3, 0);
  QkContinuityType overall;
  QkTA<QkContinuityType> perKnot;
  ASSERT_EQ(j->CalculateContinuities(overall, perKnot), 1000);
  // The two legs meet at a corner, so the joined curve is C0.
  EXPECT_EQ(overall, QK_CONTINUITY_C0);
  ExpectNoTrace();
}

// Each edit runs on a fresh copy with stack allocation k made to fail, for k = 1 up to 40, until
// one run succeeds. Every failed run must answer 1002 and leave the copy's samples exactly as
// before. A constructor run under the same failure must leave an empty curve.
TEST_F(QkGeometryCoreTest, EditsThatRunOutOfStackMemoryAnswer1002AndKeepTheCurve) {
  Owned<QkBSplineCurve> c = MakeCurve(context, 3,
                                      {QkVector3d(0, 0, 0), QkVector3d(1, 2, 0), QkVector3d(2, -1, 1),
                                       QkVector3d(3, 1, 0), QkVector3d(4, 0, 2)},
                                      {0.25});
  const std::vector<QkVector3d> before = Samples(*c);
  const struct {
    const char* name;
    std::function<int32_t(QkBSplineCurve&)> edit;
  } edits[] = {
      {"Trim", [](QkBSplineCurve& k) { QkExtent1d i(0.1, 0.9); return k.Trim(i); }},
      {"DegreeElevate", [](QkBSplineCurve& k) { return k.DegreeElevate(4); }},
      {"InsertKnots", [](QkBSplineCurve& k) { QkTA<double> t; t.Add(0.5); return k.InsertKnots(t); }},
      {"ReverseParameterization", [](QkBSplineCurve& k) { QkExtent1d r; return k.ReverseParameterization(k.GetNaturalInterval(), r); }},
      {"EditEndPoint", [](QkBSplineCurve& k) { return k.EditEndPoint(QkVector3d(9, 9, 9), 0, nullptr); }},
  };
  for (const auto& e : edits) {
    SCOPED_TRACE(e.name);
    // Every stack allocation of the edit failing in turn: 1002 and the curve as it was, until
    // the edit needs no more and succeeds on a copy.
    int64_t succeeded = 0;
    for (int64_t k = 1; k <= 40 && !succeeded; ++k) {
      QkCurve* copy = nullptr;
      ASSERT_EQ(c->Copy(context, copy), 1000);
      Owned<QkBSplineCurve> work(static_cast<QkBSplineCurve*>(copy));
      // S_failnt(k) is set only around the edit, so the copy above and the sampling below run
      // without it.
      S_failnt(k);
      const int32_t rc = e.edit(*work);
      S_failnt(0);
      if (rc == 1000) {
        succeeded = k;
        break;
      }
      EXPECT_EQ(rc, 1002) << k;
      const std::vector<QkVector3d> after = Samples(*work);
      for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].DistanceBetween(before[i]), 0.0);
      qkos_ClearTrace();
    }
    // Success at k = 1 would mean the edit used no stack at all.
    EXPECT_GT(succeeded, 1);  // the first allocation at least was refused
    qkos_ClearTrace();
  }
  // A record copied in without stack memory leaves the curve empty.
  S_failnt(1);
  // The curve is built from c's live record while the first stack allocation fails.
  QkBSplineCurve empty(3, c->GetGwNurbPointer());
  S_failnt(0);
  EXPECT_EQ(empty.GetGwNurbPointer(), nullptr);
  ASSERT_FALSE(qkos_GetTrace().empty());
  EXPECT_EQ(qkos_GetTrace()[0].code, 1002);
  qkos_ClearTrace();
}

// Two segments are appended with senses 1 and 2. A null segment and a sense of 3 are refused.
// GetCanonical must list the same pointers with their senses.
TEST_F(QkGeometryCoreTest, CompositeCurvesListTheirMembersWithTheirSenses) {
  Owned<QkBSplineCurve> a = MakeCurve(context, 1, {QkVector3d(0, 0, 0), QkVector3d(1, 0, 0)}, {});
  Owned<QkBSplineCurve> b = MakeCurve(context, 1, {QkVector3d(0, 1, 0), QkVector3d(1, 0, 0)}, {});
  // The composite stores the given pointers, as GetCanonical returns them. It is declared after a
  // and b, so it is destroyed before them.
  QkCompositeCurve composite;
  ASSERT_EQ(composite.AppendSegment(a.get(), 1), 1000);
  ASSERT_EQ(composite.AppendSegment(b.get(), 2), 1000);
  EXPECT_EQ(composite.AppendSegment(nullptr, 1), 1007);
  EXPECT_EQ(composite.AppendSegment(a.get(), 3), 1007);
  EXPECT_EQ(qkos_GetTrace().size(), 2u);
  qkos_ClearTrace();
  uint32_t count = 0;
  int flag = -1;
  QkTA<QkCurve*> curves;
  QkTA<int32_t> senses;
  ASSERT_EQ(composite.GetCanonical(count, curves, flag, senses), 1000);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(composite.GetNumSegments(), 2u);
  ASSERT_EQ(curves.GetSize(), 2u);
  EXPECT_EQ(curves[0], a.get());
  EXPECT_EQ(curves[1], b.get());
  EXPECT_EQ(senses[0], 1);
  EXPECT_EQ(senses[1], 2);
  // 0 is the flag read back for two segments appended in this way.
  EXPECT_EQ(flag, 0);
}

// Swapping the cone's u and v, reversing the sphere in v, and trimming and reparameterising the
// torus must each leave the canonical form readable. The cone's points must stay on the cone with
// its normal turned inward, and a plane reversed in u must keep a frame with its normal turned
// over.
TEST_F(QkGeometryCoreTest, EditsThatKeepTheSurfaceKeepItsCanonicalForm) {
  const QkAxis2Placement f = Tilted();
  QkCone cone(f, 1.0, 30.0, QkExtent2d(QkVector2d(0, 0), QkVector2d(360, 2)), 0);
  QkSphere sphere(f, 3.0, QkExtent2d(QkVector2d(0, 0), QkVector2d(360, 180)), 0);
  QkTorus torus(f.GetOrigin(), f.GetXAxis(), f.GetYAxis(),
                QkExtent2d(QkVector2d(0, 0), QkVector2d(360, 360)), 5.0, 1.0, 0);
  ASSERT_EQ(cone.SwapUV(), 1000);
  EXPECT_EQ(cone.GetSwapUV(), 1);
  ASSERT_EQ(sphere.Reverse(QK_V_PARAM), 1000);
  const QkExtent2d td = torus.GetNaturalUVDomain();
  ASSERT_EQ(torus.TrimWithDomain(QkExtent2d(td.Evaluate(0.1, 0.2), td.Evaluate(0.6, 0.9))), 1000);
  // The torus's domain is remapped to the unit square after the trim.
  ASSERT_EQ(torus.Reparameterize(QkExtent2d(QkVector2d(0, 0), QkVector2d(1, 1))), 1000);
  QkAxis2Placement p;
  double r = 0, a = 0;
  ASSERT_EQ(cone.GetCanonical(p, r, a), 1000);
  EXPECT_NEAR(a, 30.0, 1e-12);
  ASSERT_EQ(sphere.GetCanonical(p, r), 1000);
  EXPECT_NEAR(r, 3.0, 1e-12);
  ASSERT_EQ(torus.GetCanonical(p, r, a), 1000);
  // Only the second value, the torus's radius 1, is checked here; r is not.
  EXPECT_NEAR(a, 1.0, 1e-12);
  // The swapped cone's normal turned over; its points are still on the cone.
  QkVector3d q, n;
  const QkExtent2d cd = cone.GetNaturalUVDomain();
  ASSERT_EQ(cone.EvaluatePoint(cd.Evaluate(0.3, 0.4), q), 1000);
  ASSERT_EQ(cone.EvaluateNormal(cd.Evaluate(0.3, 0.4), 2, 2, n), 1000);
  const QkVector3d l = f.InvertPoint3d(q);
  // With a half-angle of pi / 6, the radius at height l.z is 1 + l.z tan(pi / 6).
  EXPECT_NEAR(std::hypot(l.x, l.y), 1.0 + l.z * std::tan(kPi / 6), 1e-12);
  QkVector3d outward;
  f.TransformVector(QkVector3d(l.x / std::hypot(l.x, l.y) * std::cos(kPi / 6),
                               l.y / std::hypot(l.x, l.y) * std::cos(kPi / 6), -std::sin(kPi / 6)),
                    outward);
  // After the swap the normal must be the inward one, minus the outward formula from SurfaceCases.
  EXPECT_LE(n.DistanceBetween(-outward), 1e-9);
  // A plane reversed in u keeps a readable frame with its normal turned over.
  QkPlane plane(f.GetOrigin(), f.GetXAxis(), f.GetYAxis(), QkVector2d(1, 1),
                QkExtent2d(QkVector2d(0, 0), QkVector2d(2, 1)));
  ASSERT_EQ(plane.Reverse(QK_U_PARAM), 1000);
  ASSERT_EQ(plane.GetCanonical(p), 1000);
  EXPECT_LE(p.GetZAxis().DistanceBetween(-f.GetZAxis()), 1e-14);
  ASSERT_EQ(plane.EvaluatePoint(QkVector2d(0, 0), q), 1000);
  QkVector3d expected;
  plane.EvaluatePointFast(QkVector2d(0, 0), expected);
  EXPECT_LE(q.DistanceBetween(expected), 1e-14);
  ExpectNoTrace();
}

// Knots and multiplicities of a quadratic are read back. Control points are read and written in
// Euclidean and weighted forms. A knot is inserted, then removed by RemoveExtraKnots, which must
// leave the shape within 1e-9.
TEST_F(QkGeometryCoreTest, ControlPointsKnotsAndKnotRemoval) {
  Owned<QkBSplineCurve> c = MakeCurve(context, 2,
                                      {QkVector3d(0, 0, 0), QkVector3d(1, 2, 0), QkVector3d(2, 0, 0),
                                       QkVector3d(3, 1, 0)},
                                      {0.5});
  QkTA<double> knots;
  QkTA<uint32_t> mults;
  ASSERT_EQ(c->GetKnots(knots, &mults), 1000);
  // Three poles' worth of end knots plus the inner 0.5: mults 3, 1, 3 over {0, 0.5, 1}.
  EXPECT_EQ(Elements(knots), (std::vector<double>{0.0, 0.5, 1.0}));
  EXPECT_EQ(Elements(mults), (std::vector<uint32_t>{3, 1, 3}));
  EXPECT_EQ(c->GetNumberNaturalKnots(), 3u);
  // Control points: Euclidean (form 0) or multiplied by the weight (form 1).
  QkVector3d p;
  double w = 0;
  ASSERT_EQ(c->GetControlPoint(1, 0, p, w), 1000);
  ExpectVec(p, 1, 2, 0);
  EXPECT_EQ(w, 1.0);
  // Form 1 takes the point already multiplied by its weight, so (2, 4, 0) at weight 2 stores (1,
  // 2, 0) and makes the curve rational.
  ASSERT_EQ(c->SetControlPoint(1, 1, QkVector3d(2, 4, 0), 2.0), 1000);  // (1, 2, 0) at weight 2
  EXPECT_EQ(c->IsRational(), 1);
  ASSERT_EQ(c->GetControlPoint(1, 0, p, w), 1000);
  ExpectVec(p, 1, 2, 0);
  EXPECT_EQ(w, 2.0);
  ASSERT_EQ(c->GetControlPoint(1, 1, p, w), 1000);
  ExpectVec(p, 2, 4, 0);
  ASSERT_EQ(c->SetControlPoint(2, 0, QkVector3d(2, -1, 0), 0.0), 1000);  // the weight kept
  ASSERT_EQ(c->GetControlPoint(2, 0, p, w), 1000);
  ExpectVec(p, 2, -1, 0);
  EXPECT_EQ(w, 1.0);
  // The curve has four poles, indices 0 to 3, so indices 4 and 9 are refused.
  EXPECT_EQ(c->SetControlPoint(4, 0, p, 1.0), 1007);
  EXPECT_EQ(c->GetControlPoint(9, 0, p, w), 1007);
  EXPECT_EQ(qkos_GetTrace().size(), 2u);
  qkos_ClearTrace();
  // A knot inserted and removed again leaves the curve as it was.
  const std::vector<QkVector3d> before = Samples(*c);
  QkTA<double> extra;
  extra.Add(0.3);
  ASSERT_EQ(c->InsertKnots(extra), 1000);
  // One new knot adds one pole: four become five.
  EXPECT_EQ(c->GetNumberControlPoints(), 5u);
  // Knot removal runs through Open CASCADE; a build without it keeps the knot.
  stacks probeStack;
  N_inurbs(&probeStack);
  curve probe;
  U_inicur(&probe);
  ASSERT_EQ(U_curcop(c->GetGwNurbPointer(), &probe, &probeStack), 0);
  // The same removal is run on a copy through the library, so the expected count, 4 or 5, follows
  // what this build does.
  const bool removes = N_toocra(&probe, 1e-9, &probeStack) == 0 || E_errtyp() != 13;
  N_enurbs(&probeStack);
  ASSERT_EQ(c->RemoveExtraKnots(1e-9), 1000);
  // If the probe removed the knot, the pole count returns to 4; otherwise the extra knot stays and
  // it remains 5.
  EXPECT_EQ(c->GetNumberControlPoints(), removes ? 4u : 5u);
  const std::vector<QkVector3d> after = Samples(*c);
  for (size_t i = 0; i < after.size(); ++i) EXPECT_LE(after[i].DistanceBetween(before[i]), 1e-9);
  ExpectNoTrace();
}

// A cubic with a million poles is built, evaluated and trimmed. Inserting 999 knots into it must
// then be refused with 1001 and a trace, leaving the pole count unchanged.
TEST_F(QkGeometryCoreTest, KnotEditsBeyondTheWorkBudgetEndIn1001) {
  // A curve of 10^6 poles: copied, evaluated and cut at once; inserting 10^3 knots into it one
  // by one is beyond the budget and refused before any work.
  const int32_t n = 1000000;
  std::vector<QkVector3d> poles;
  poles.reserve(n);
  for (int32_t i = 0; i < n; ++i) poles.emplace_back(i * 1e-3, std::sin(i * 1e-3), 0.0);
  std::vector<double> inner;
  // n - 4 simple inner knots with clamped ends give 4 + (n - 4) + 4 - 4 = n poles, matching the
  // million poles supplied.
  for (int32_t i = 1; i < n - 3; ++i) inner.push_back(static_cast<double>(i) / (n - 3));
  Owned<QkBSplineCurve> big = MakeCurve(context, 3, poles, inner);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->GetNumberControlPoints(), static_cast<uint32_t>(n));
  QkVector3d p;
  ASSERT_EQ(big->EvaluatePoint(0.5, p), 1000);
  QkExtent1d half(0.25, 0.75);
  // Trimmed to [0.25, 0.75].
  ASSERT_EQ(big->Trim(half), 1000);
  QkTA<double> knots;
  // 999 values spread over the trimmed interval, each shifted by 1e-9.
  for (int i = 1; i < 1000; ++i) knots.Add(0.25 + 0.5 * i / 1000.0 + 1e-9);
  const uint32_t before = big->GetNumberControlPoints();
  EXPECT_EQ(big->InsertKnots(knots), 1001);
  // The refused insertion leaves the curve's pole count as it was.
  EXPECT_EQ(big->GetNumberControlPoints(), before);
  ExpectTrace({{1001, "QkBSplineCurve.cpp", "knot insertion beyond the work budget"}});
}

}  // namespace
