// Arcs and surfaces of revolution: the sector rule of N_concir, elliptic arcs, the polynomial
// circle, conic arcs, the conic splitter, spheres, tori, elliptic cylinders and cones.
#include <cmath>
#include <cstring>

#include "NurbsTestSupport.h"

using namespace nurbstest;

namespace {

// A tilted frame: centre, unit x and unit y.
const point kO = Pt(1.5, -2, 0.25);
// Both axes have length one and are orthogonal (their dot product is −4/9 + 2/9 + 2/9 = 0), so
// projecting an offset onto them gives plane coordinates without normalising.
const point kX = Pt(2.0 / 3, 2.0 / 3, 1.0 / 3);
const point kY = Pt(-2.0 / 3, 1.0 / 3, 2.0 / 3);

// The offset from kO is projected onto kX and kY and fed to atan2, so results lie in (−180, 180];
// a point at kO + kY reads 90 and one at kO − kY reads −90.
double LocalAngle(const point& p) {  // degrees from kX towards kY
  const point d = Pt(p.x - kO.x, p.y - kO.y, p.z - kO.z);
  return std::atan2(d.x * kY.x + d.y * kY.y + d.z * kY.z, d.x * kX.x + d.y * kX.y + d.z * kX.z) *
         180 / kPi;
}

// Each sector covers at most 90 degrees, and the 1e-9 slack keeps an exact 90, 180 or 270 in the
// lower count; 300 and 360 both give 4, and 270 gives 3.
int SectorsOf(double sweep) {
  return sweep <= 90 + 1e-9 ? 1 : sweep <= 180 + 1e-9 ? 2 : sweep <= 270 + 1e-9 ? 3 : 4;
}

TEST(NurbsArcs, SectorsWeightsKnotsAndSamplesOfCircularArcs) {
  const double r = 2.5;
  struct Arc {
    double a0, a1;
  };
  std::vector<Arc> arcs;
  // Three start angles times six sweeps give eighteen arcs, including sweeps that end exactly on a
  // sector boundary.
  for (double start : {-45.0, 0.0, 180.0})
    for (double sweep : {30.0, 90.0, 180.0, 270.0, 300.0, 360.0})
      arcs.push_back({start, start + sweep});
  // A full turn starting at 180 ends at 540, beyond one revolution, so the end angle must be taken
  // modulo 360.
  arcs.push_back({180, 540});
  for (const Arc& arc : arcs) {
    SCOPED_TRACE(testing::Message() << arc.a0 << " to " << arc.a1);
    Stack s;
    curve* c = S_getcus(s());
    ASSERT_EQ(N_concir(&kO, &kX, &kY, r, arc.a0, arc.a1, 2, c, s()), 0) << E_errtyp();
    ASSERT_TRUE(ValidRecord(c));
    const double sweep = arc.a1 - arc.a0;
    const int m = SectorsOf(sweep);
    ASSERT_EQ(c->p, 2);
    // n is the index of the last pole, so m sectors give 2m + 1 poles, with neighbouring sectors
    // sharing their end pole.
    ASSERT_EQ(c->n, 2 * m);
    // The middle pole of each sector has weight cos of half the sector angle; for a 300-degree
    // sweep, m = 4, each sector spans 75 degrees, and w = cos 37.5°.
    const double w = std::cos(sweep / m / 2 * kPi / 180);
    // Even-indexed poles are sector ends with weight exactly 1, and the odd ones must match the
    // cosine bit for bit.
    for (int i = 0; i <= 2 * m; ++i) EXPECT_EQ(c->P[i].w, i % 2 ? w : 1.0) << i;
    std::vector<double> knots = {0, 0, 0};
    // Each inner knot i/m appears twice, so each sector is its own Bezier piece; for m = 3 the
    // vector is 0,0,0,1/3,1/3,2/3,2/3,1,1,1.
    for (int i = 1; i < m; ++i) knots.insert(knots.end(), {double(i) / m, double(i) / m});
    knots.insert(knots.end(), {1, 1, 1});
    for (size_t i = 0; i < knots.size(); ++i) EXPECT_EQ(c->U[i], knots[i]) << i;
    if (sweep == 360) {
      // For a full turn, the first and last poles must be byte-identical, so the circle closes
      // exactly rather than only to a tolerance.
      EXPECT_EQ(std::memcmp(&c->P[0], &c->P[2 * m], sizeof(cpoint)), 0);
    }
    double previous = -1e9;
    for (int i = 0; i <= 1000; ++i) {
      const double t = i / 1000.0;
      const point p = At(c, t);
      EXPECT_NEAR(Dist(p, kO), r, 1e-12 * r) << t;
      const point d = Pt(p.x - kO.x, p.y - kO.y, p.z - kO.z);
      // The plane normal is the cross product kX × kY; the next check requires every sample's
      // offset to be perpendicular to it.
      const point n =
          Pt(kX.y * kY.z - kX.z * kY.y, kX.z * kY.x - kX.x * kY.z, kX.x * kY.y - kX.y * kY.x);
      EXPECT_NEAR(d.x * n.x + d.y * n.y + d.z * n.z, 0.0, 1e-12 * r);
      // The angle runs forward from a0 to a1.
      double a = LocalAngle(p);
      while (a < arc.a0 - 1e-7) a += 360;
      while (a > arc.a0 + 360 + 1e-7) a -= 360;
      // After the folding above, the end of a full circle lands back on a0, so 360 is added to
      // compare it with a1.
      if (i == 1000 && sweep == 360) a += 360;
      if (i > 0 && i < 1000) {
        EXPECT_GT(a, previous) << t;
      }
      previous = a;
      if (i == 0) {
        EXPECT_NEAR(a, arc.a0, 1e-10);
      } else if (i == 1000) {
        EXPECT_NEAR(a, arc.a1, 1e-10);
      }
    }
  }
  // Radian sweeps converted to degrees keep their sector counts.
  const double radians[3] = {kPi / 2, kPi, 3 * kPi / 2};
  // Sweep k is k + 1 quarter turns, so c->n must be 2, 4 and 6 even if the round trip through
  // radians lands slightly off 90, 180 or 270.
  for (int k = 0; k < 3; ++k) {
    Stack s;
    curve* c = S_getcus(s());
    ASSERT_EQ(N_concir(&kO, &kX, &kY, r, 0, radians[k] * 180 / kPi, 2, c, s()), 0);
    EXPECT_EQ(c->n, 2 * (k + 1));
  }
}

TEST(NurbsArcs, SweepRefusalsAndOneTurn) {
  Stack s;
  curve* c = S_getcus(s());
  // The sweep exceeds 360 by 5e-10 and is still taken as one turn of four sectors, while the 0.01
  // excess below is refused with type 6.
  EXPECT_EQ(N_concir(&kO, &kX, &kY, 1, 10, 370 + 5e-10, 2, c, s()), 0);  // one turn
  EXPECT_EQ(c->n, 8);
  EXPECT_NE(N_concir(&kO, &kX, &kY, 1, 10, 370.01, 2, c, s()), 0);
  EXPECT_TRUE(ErrorIs(6, "N_CONCIR"));
  // A zero sweep and a negative radius are both type 6, a zero axis is type 11, and a NaN radius
  // is type 14.
  EXPECT_NE(N_concir(&kO, &kX, &kY, 1, 10, 10, 2, c, s()), 0);
  EXPECT_TRUE(ErrorIs(6));
  EXPECT_NE(N_concir(&kO, &kX, &kY, -1, 10, 20, 2, c, s()), 0);
  EXPECT_TRUE(ErrorIs(6));
  const point zero = Pt(0, 0, 0);
  EXPECT_NE(N_concir(&kO, &zero, &kY, 1, 10, 20, 2, c, s()), 0);
  EXPECT_TRUE(ErrorIs(11));
  EXPECT_NE(N_concir(&kO, &kX, &kY, NAN, 10, 20, 2, c, s()), 0);
  EXPECT_TRUE(ErrorIs(14));
}

TEST(NurbsArcs, EllipticArcsAndThePolynomialCircle) {
  Stack s;
  curve* e = S_getcus(s());
  // A 300-degree sweep from 200 to 500 needs four sectors, so n is 8.
  ASSERT_EQ(N_conell(&kO, &kX, &kY, 3, 1.5, 200, 500, 2, e, s()), 0);
  EXPECT_EQ(e->n, 8);
  for (int i = 0; i <= 500; ++i) {
    const point p = At(e, i / 500.0);
    const point d = Pt(p.x - kO.x, p.y - kO.y, p.z - kO.z);
    // Dividing the plane coordinates by the semi-axes 3 and 1.5 turns the ellipse into the unit
    // circle, checked next.
    const double a = (d.x * kX.x + d.y * kX.y + d.z * kX.z) / 3,
                 b = (d.x * kY.x + d.y * kY.y + d.z * kY.z) / 1.5;
    EXPECT_NEAR(a * a + b * b, 1.0, 1e-13);
  }
  point start;
  N_curevn(e, 0, 2, &start);
  const point expected = Pt(
      kO.x + 3 * std::cos(200 * kPi / 180) * kX.x + 1.5 * std::sin(200 * kPi / 180) * kY.x, 0, 0);
  EXPECT_NEAR(start.x, expected.x, 1e-14);

  for (double tol : {1e-3, 1e-7, 1e-10}) {
    curve* c = S_getcus(s());
    // The result is checked to be non-rational, of degree 3, and within tol of the radius 4 at
    // 2001 samples.
    ASSERT_EQ(N_appcir(&kO, &kX, &kY, 4.0, 30, 300, nullptr, nullptr, 4, tol, 1, c, s()), 0);
    ASSERT_TRUE(ValidRecord(c));
    EXPECT_EQ(c->p, 3);
    EXPECT_EQ(U_iscurr(c), 0);
    double worst = 0;
    for (int i = 0; i <= 2000; ++i)
      worst = std::fmax(worst, std::fabs(Dist(At(c, i / 2000.0), kO) - 4.0));
    EXPECT_LE(worst, tol);
    double* iv;
    int32_t count;
    ASSERT_EQ(N_curg1s(c, 1, &iv, &count, s()), 0);
    EXPECT_EQ(count, 0);  // smooth
    point a0, a1;
    N_curevn(c, 0, 2, &a0);
    EXPECT_NEAR(LocalAngle(a0), 30, 1e-12);
    N_curevn(c, 1, 1, &a1);
    // The end angle of 300 degrees reads as −60 because LocalAngle returns values in (−180, 180].
    EXPECT_NEAR(LocalAngle(a1), -60, 1e-12);
  }
  curve* c = S_getcus(s());
  // A tolerance of 1e-300 cannot be met and is refused with type 19.
  EXPECT_NE(N_appcir(&kO, &kX, &kY, 4.0, 0, 90, nullptr, nullptr, 4, 1e-300, 1, c, s()), 0);
  EXPECT_TRUE(ErrorIs(19, "N_APPCIR"));
}

// Distance of p from the conic given by its implicit function, scaled by the gradient.
TEST(NurbsArcs, ConicArcsFromEndTangents) {
  Stack s;
  // The hyperboloid's arc of 3.123: z^2 / c^2 - x^2 / a^2 = 1 from the apex to the top.
  const double a = 2, c = 1.5, h = 6, m = (h + c) / 2;
  const point V = Pt(0, 0, c), t0 = Pt(a, 0, 0);
  // On z²/c² − x²/a² = 1, a tangent is (z/c², x/a²); scaling by a·c at T gives t1. At the apex V,
  // the tangent t0 is horizontal.
  const point T = Pt(a * std::sqrt(h * h / (c * c) - 1), 0, h), t1 = Pt(a * h / c, 0, c * T.x / a);
  const point M = Pt(a * std::sqrt(m * m / (c * c) - 1), 0, m);
  curve* arc = S_getcus(s());
  ASSERT_EQ(N_conarc(&V, &t0, &T, &t1, &M, arc, s()), 0) << E_errtyp();
  EXPECT_EQ(arc->n, 2);  // a hyperbola is one segment
  // A middle weight above 1 marks a hyperbola.
  EXPECT_GT(arc->P[1].w, 1.0);
  for (int i = 0; i <= 400; ++i) {
    const point p = At(arc, i / 400.0);
    EXPECT_NEAR(p.z * p.z / (c * c) - p.x * p.x / (a * a), 1.0, 1e-12);
  }
  EXPECT_EQ(At(arc, 0).z, c);
  EXPECT_EQ(At(arc, 1).z, h);
  // A parabola y = x^2 from -1 to 2: weight 1.
  const point p0 = Pt(-1, 1), d0 = Pt(1, -2), p2 = Pt(2, 4), d2 = Pt(1, 4), mid = Pt(0.5, 0.25);
  ASSERT_EQ(N_conarc(&p0, &d0, &p2, &d2, &mid, arc, s()), 0);
  EXPECT_NEAR(arc->P[1].w, 1.0, 1e-15);
  for (int i = 0; i <= 100; ++i) {
    const point p = At(arc, i / 100.0);
    EXPECT_NEAR(p.y, p.x * p.x, 1e-13);
  }
  // Three quarters of an ellipse: the tangents meet behind at a right angle, two segments; at
  // 300 degrees, four.
  const point e0 = Pt(2, 0), g0 = Pt(0, 1), e2 = Pt(0, -1), g2 = Pt(1, 0);
  const point on = Pt(2 * std::cos(3 * kPi / 4), std::sin(3 * kPi / 4), 0);
  ASSERT_EQ(N_conarc(&e0, &g0, &e2, &g2, &on, arc, s()), 0) << E_errtyp();
  EXPECT_EQ(arc->n, 4);
  auto onEllipse = [&] {  // x^2 / 4 + y^2 = 1
    ASSERT_TRUE(ValidRecord(arc));
    for (int i = 0; i <= 400; ++i) {
      const point p = At(arc, i / 400.0);
      EXPECT_NEAR(p.x * p.x / 4 + p.y * p.y, 1.0, 1e-13);
    }
  };
  onEllipse();
  const double e = 300 * kPi / 180, o = 150 * kPi / 180;
  // g3 is the derivative of (2 cos θ, sin θ) at 300 degrees, and on3 is the point at 150 degrees.
  const point e3 = Pt(2 * std::cos(e), std::sin(e)), g3 = Pt(-2 * std::sin(e), std::cos(e));
  const point on3 = Pt(2 * std::cos(o), std::sin(o));
  ASSERT_EQ(N_conarc(&e0, &g0, &e3, &g3, &on3, arc, s()), 0) << E_errtyp();
  EXPECT_EQ(arc->n, 8);
  onEllipse();
  // A half ellipse: parallel tangents (a point at infinity), two segments.
  const point f2 = Pt(-2, 0), k2 = Pt(0, -1), top = Pt(0, 1);
  ASSERT_EQ(N_conarc(&e0, &g0, &f2, &k2, &top, arc, s()), 0) << E_errtyp();
  EXPECT_EQ(arc->n, 4);
  onEllipse();
  EXPECT_GE(At(arc, 0.25).y, 0.0);  // the upper half
  EXPECT_GE(At(arc, 0.75).y, 0.0);
  // No conic through a point outside the tangent triangle.
  const point outside = Pt(5, 5);
  EXPECT_NE(N_conarc(&p0, &d0, &p2, &d2, &outside, arc, s()), 0);
  EXPECT_TRUE(ErrorIs(17, "N_CONARC"));
}

TEST(NurbsArcs, ConicSplitterKeepsTheArc) {
  // These are the poles of the unit quarter circle, with middle weight cos 45°; splitting at the
  // middle gives S = (√½, √½) and new middle weights cos 22.5° = cos(π/8), equal on both halves by
  // symmetry.
  const point P0 = Pt(1, 0), P1 = Pt(1, 1), P2 = Pt(0, 1);
  const double w = std::sqrt(0.5);
  point Q1, S, R1;
  double wq, wr;
  ASSERT_EQ(B_splcon(&P0, &P1, &P2, w, &Q1, &S, &R1, &wq, &wr), 0);
  EXPECT_NEAR(Len(S), 1.0, 1e-15);  // the middle of the quarter circle
  EXPECT_NEAR(S.x, std::sqrt(0.5), 1e-15);
  EXPECT_NEAR(wq, std::cos(kPi / 8), 1e-15);
  EXPECT_EQ(wq, wr);
  EXPECT_NE(B_splcon(&P0, &P1, &P2, -1.0, &Q1, &S, &R1, &wq, &wr), 0);
  EXPECT_TRUE(ErrorIs(5, "B_SPLCON"));
}

// Samples and corners of a surface record against an implicit residual scaled by `size`.
template <class Residual>
void ExpectOn(const surface* f, double size, Residual residual) {
  double u0, u1, v0, v1;
  U_surpar(f, &u0, &u1, &v0, &v1);
  for (int i = 0; i <= 40; ++i)
    for (int j = 0; j <= 40; ++j) {
      // A 41 × 41 grid covers the whole parameter domain, including its edges.
      const point p = AtS(f, u0 + (u1 - u0) * i / 40, v0 + (v1 - v0) * j / 40);
      // The bound scales with `size`, so the 1e-12 is relative to the surface's extent.
      EXPECT_LE(std::fabs(residual(p)), 1e-12 * size) << i << " " << j;
    }
  // Each corner is evaluated with side flag 1 at the lower bound and 2 at the upper.
  for (short su : {1, 2})
    for (short sv : {1, 2}) {
      point p;
      ASSERT_EQ(N_surevn(f, su == 1 ? u0 : u1, sv == 1 ? v0 : v1, su, sv, &p), 0);
      EXPECT_LE(std::fabs(residual(p)), 1e-12 * size);
    }
}

TEST(NurbsRevolve, SpheresFromBothBuilders) {
  const double r = 3;
  const point O = Pt(1, 2, -1), Z = Pt(0, 0, 1), X = Pt(1, 0, 0);
  const point top = Pt(1, 2, 0);
  auto sphere = [&](const point& p) { return Dist(p, O) - r; };
  auto away = [&](const point& p) { return Pt(p.x - O.x, p.y - O.y, p.z - O.z); };
  {
    Stack s;
    curve* half = S_getcus(s());
    // With Z as the local x axis and X as the local y axis, the half circle runs from O + rZ
    // through O + rX to O − rZ.
    ASSERT_EQ(N_concir(&O, &Z, &X, r, 0, 180, 2, half, s()), 0);
    surface* f = S_getsus(s());
    ASSERT_EQ(N_cmsrev(half, &O, &Z, 360, 2, f, s()), 0) << E_errtyp();
    double u0, u1, v0, v1;
    U_surpar(f, &u0, &u1, &v0, &v1);
    EXPECT_EQ(u1, 360.0);  // u the angle over [0, angle]
    EXPECT_EQ(v1, 1.0);
    ASSERT_EQ(N_surrev(f, 1, f, s()), 0);  // u reversed: outward
    ExpectOn(f, r, sphere);
    ExpectOutward(f, away);
    // The sphere is closed in u, the angle, but not in v, which runs from pole to pole.
    EXPECT_EQ(U_issurc(f, 1), 1);
    EXPECT_EQ(U_issurc(f, 2), 0);
    ASSERT_TRUE(ValidRecord(f));
  }
  {
    Stack s;
    curve* half = S_getcus(s());
    ASSERT_EQ(N_concir(&O, &Z, &X, r, 0, 180, 2, half, s()), 0);
    surface* f = S_getsus(s());
    // The axis runs from O to top, which is O + Z.
    ASSERT_EQ(N_igs120(&O, &top, half, 0, 360, f, s()), 0) << E_errtyp();
    double u0, u1, v0, v1;
    U_surpar(f, &u0, &u1, &v0, &v1);
    EXPECT_EQ(v1, 360.0);  // v the angle
    ExpectOn(f, r, sphere);
    ExpectOutward(f, away);
    EXPECT_EQ(U_issurc(f, 2), 1);
    EXPECT_EQ(U_issurc(f, 1), 0);
  }
}

TEST(NurbsRevolve, ToriOrdinaryEqualAndDegenerate) {
  const point O = Pt(-1, 0.5, 2), X = Pt(0, 1, 0), Y = Pt(-1, 0, 0), Z = Pt(0, 0, 1);
  struct Torus {
    double R, r, a0, a1;
    short closedV;
  };
  // The constant is degrees per radian, so a = 120.
  const double a = std::acos(-1.0 / 2.0) * 57.29577951308232;  // 120 degrees
  // The second profile touches the axis at its start angle of 180. For the third, x = R + r cos θ
  // ≥ 0 only for |θ| ≤ 120, so the profile spans 240 to 480 (at 240, x = 1 + 2 cos 240 = 0) and
  // ends on the axis, leaving v open.
  const Torus tori[] = {{3, 1, 0, 360, 1}, {1, 1, 180, 540, 1}, {1, 2, 360 - a, 360 + a, 0}};
  for (const Torus& t : tori) {
    SCOPED_TRACE(testing::Message() << t.R << ", " << t.r);
    Stack s;
    // C is the profile centre, at distance R along X, and the profile lies in the plane of X and
    // Z.
    const point C = Pt(O.x + t.R * X.x, O.y + t.R * X.y, O.z + t.R * X.z);
    curve* circle = S_getcus(s());
    ASSERT_EQ(N_concir(&C, &X, &Z, t.r, t.a0, t.a1, 2, circle, s()), 0);
    surface* f = S_getsus(s());
    ASSERT_EQ(N_cmsrev(circle, &O, &Z, 360, 2, f, s()), 0) << E_errtyp();
    auto local = [&](const point& p, double& x, double& y, double& z) {
      const point d = Pt(p.x - O.x, p.y - O.y, p.z - O.z);
      x = d.x * X.x + d.y * X.y + d.z * X.z;
      y = d.x * Y.x + d.y * Y.y + d.z * Y.z;
      z = d.z;
    };
    ExpectOn(f, t.R + t.r, [&](const point& p) {
      double x, y, z;
      local(p, x, y, z);
      const double rho = std::sqrt(x * x + y * y) - t.R;
      // The residual is the distance from the core circle of radius R in the XY plane, minus r.
      return std::sqrt(rho * rho + z * z) - t.r;
    });
    ExpectOutward(f, [&](const point& p) {  // away from the nearest point of the core circle
      double x, y, z;
      local(p, x, y, z);
      const double rho = std::sqrt(x * x + y * y);
      const point core =
          Pt(O.x + t.R * (x * X.x + y * Y.x) / rho, O.y + t.R * (x * X.y + y * Y.y) / rho, O.z);
      return Pt(p.x - core.x, p.y - core.y, p.z - core.z);
    });
    EXPECT_EQ(U_issurc(f, 1), 1);
    EXPECT_EQ(U_issurc(f, 2), t.closedV);
  }
}

// The parameter of the rational quadratic sector (poles at angles 0, s/2, s, middle weight
// cos(s/2)) at which it reaches `angle`, by bisection.
double SectorParameter(double sectorDeg, double angleDeg) {
  const double h = sectorDeg / 2 * kPi / 180, w = std::cos(h);
  double lo = 0, hi = 1;
  for (int i = 0; i < 200; ++i) {
    const double t = 0.5 * (lo + hi), b0 = (1 - t) * (1 - t), b1 = 2 * t * (1 - t) * w, b2 = t * t;
    // The middle pole is (cos h, sin h)/w, multiplied by b1, which already carries w. The sum of
    // weights is not divided out because atan2 is unchanged by positive scaling.
    const double x = b0 + b1 * std::cos(h) / w + b2 * std::cos(2 * h);
    const double y = b1 * std::sin(h) / w + b2 * std::sin(2 * h);
    // The angle rises with t, so bisection applies, and 200 halvings exceed double precision.
    if (std::atan2(y, x) * 180 / kPi < angleDeg)
      lo = t;
    else
      hi = t;
  }
  return 0.5 * (lo + hi);
}

TEST(NurbsRevolve, Iges120AtTheCorrectedAngle) {
  Stack s;
  const point A = Pt(0.5, -1, 0), B = Pt(0.5, -1, 4);  // the axis, right-handed about A -> B
  const point q0 = Pt(2.5, -1, 0.5), q1 = Pt(1.5, 0, 3);
  curve* line = S_getcus(s());
  ASSERT_EQ(N_igs110(q0.x, q0.y, q0.z, q1.x, q1.y, q1.z, line, s()), 0);
  surface* f = S_getsus(s());
  // The sweep of 220 degrees exceeds 180, so three sectors of 73.33 degrees each are used.
  ASSERT_EQ(N_igs120(&A, &B, line, 30, 250, f, s()), 0);
  ASSERT_TRUE(ValidRecord(f));
  const int sectors = 3;
  const double d = (250.0 - 30.0) / sectors;
  for (int i = 0; i <= 10; ++i)
    for (int j = 0; j <= 22; ++j) {
      const double u = i / 10.0, v = 30 + 10.0 * j;  // v, the true angle in degrees
      // k is the sector holding v; at v = 250, k computes to 3 and is clamped to the last sector,
      // 2.
      int k = static_cast<int>((v - 30) / d);
      if (k == sectors) k = sectors - 1;
      // Within a sector, the angle is not linear in the parameter, so the true angle is mapped to
      // v through the rational sector's own parameter.
      const double vprime = 30 + k * d + SectorParameter(d, v - 30 - k * d) * d;
      const point g =
          Pt(q0.x + u * (q1.x - q0.x), q0.y + u * (q1.y - q0.y), q0.z + u * (q1.z - q0.z));
      const double c = std::cos(v * kPi / 180), sn = std::sin(v * kPi / 180);
      // The axis is vertical through A, so the expected point is g rotated about it in the XY
      // plane with z unchanged.
      const point expected = Pt(A.x + c * (g.x - A.x) - sn * (g.y - A.y),
                                A.y + sn * (g.x - A.x) + c * (g.y - A.y), g.z);
      EXPECT_LT(Dist(AtS(f, u, vprime), expected), 1e-9) << u << " " << v;
    }
}

TEST(NurbsRevolve, EllipticCylinderAndConeFromRuledArcs) {
  Stack s;
  const point O = Pt(0.25, 0.5, -1), X = Pt(0, 1, 0), Y = Pt(-1, 0, 0);
  const double a = 3, b = 1.25, h = 4;
  const point top = Pt(O.x, O.y, O.z + h);
  // k scales the top ellipse: 1 gives a cylinder, and 0.5 a truncated cone.
  for (double k : {1.0, 0.5}) {  // cylinder, cone
    SCOPED_TRACE(k);
    curve* c0 = S_getcus(s());
    curve* c1 = S_getcus(s());
    ASSERT_EQ(N_conell(&O, &X, &Y, a, b, 0, 360, 2, c0, s()), 0);
    ASSERT_EQ(N_conell(&top, &X, &Y, k * a, k * b, 0, 360, 2, c1, s()), 0);
    surface* f = S_getsus(s());
    ASSERT_EQ(N_cmsrls(c0, c1, 2, f, s(), s()), 0) << E_errtyp();
    auto local = [&](const point& p, double& x, double& y, double& z) {
      const point d = Pt(p.x - O.x, p.y - O.y, p.z - O.z);
      x = d.x * X.x + d.y * X.y + d.z * X.z;
      y = d.x * Y.x + d.y * Y.y + d.z * Y.z;
      z = d.z;
    };
    ExpectOn(f, a, [&](const point& p) {
      double x, y, z;
      local(p, x, y, z);
      // The scale runs linearly from 1 at z = 0 to k at z = h; for k = 0.5 at z = 2, it is 0.75.
      const double scale = 1 + (k - 1) * z / h;
      return (x * x / (a * a) + y * y / (b * b)) / (scale * scale) - 1;
    });
    ExpectOutward(f, [&](const point& p) {
      double x, y, z;
      local(p, x, y, z);
      // The in-plane gradient of x²/a² + y²/b² points outward for both surfaces; its z part is
      // dropped.
      return Pt(x / (a * a) * X.x + y / (b * b) * Y.x, x / (a * a) * X.y + y / (b * b) * Y.y, 0);
    });
    // The surface is closed along the ellipses but open along the rulings.
    EXPECT_EQ(U_issurc(f, 1), 1);
    EXPECT_EQ(U_issurc(f, 2), 0);
  }
}

}  // namespace
