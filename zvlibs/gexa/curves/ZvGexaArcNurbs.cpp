// Exact arcs and conic arcs as NURBS records.
#include "ZvGexaArcNurbs.h"

#include <cmath>

#include "ZvGexaCurveSupport.h"
#include "ZvGexaStack.h"

namespace {

constexpr double kSectorSlack = 1e-9;
constexpr double kFullTurn = 360.0;
// A sweep reaching this far beyond a full turn loses whole turns first.
constexpr double kTurnExcess = 360.1;
// A conic whose control triangle opens wider than this (the cosine of its angle at the middle
// pole) gets more segments.
constexpr double kOneSegmentCosine = 0.5;

double Dot(const point& a, const point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

point Minus(const point& a, const point& b) {
  point d;
  d.x = a.x - b.x;
  d.y = a.y - b.y;
  d.z = a.z - b.z;
  return d;
}

point Plus(const point& a, const point& b) {
  point d;
  d.x = a.x + b.x;
  d.y = a.y + b.y;
  d.z = a.z + b.z;
  return d;
}

point Scaled(double f, const point& a) {
  point d;
  d.x = f * a.x;
  d.y = f * a.y;
  d.z = f * a.z;
  return d;
}

// A division that the library would take as unsafe gives its error.
ZvResultCode CheckDivision(double numerator, double denominator) {
  const short status = M_chkfop(numerator, denominator, 4);
  if (status != 0) ZV_CHECK(ZvNurbsResult(status));
  return ZV_OK;
}

// The chord parameter alpha of the point where a line meets the chord gives the Bezier
// parameter u of that point on the arc: a = sqrt(alpha / (1 - alpha)), u = a / (1 + a).
ZvResultCode ChordParameter(double alpha, double& u) {
  // Example: alpha 0.5, the chord's midpoint, gives a = 1 and u = 0.5; alpha 0.2 gives a = 0.5 and
  // u = 1/3.
  ZV_CHECK(CheckDivision(alpha, 1 - alpha));
  const double a = std::sqrt(alpha / (1 - alpha));
  ZV_CHECK(CheckDivision(a, 1 + a));
  u = a / (1 + a);
  return ZV_OK;
}

// Intersects the lines; a library failure gives its error, a miss 1001.
ZvResultCode Meet(const line& l1, const line& l2, point& at, double& s, double& t) {
  int16_t found = 0;
  const short status = IntersectTwoLines(&l1, &l2, &at, &s, &t, &found);
  if (status != 0) ZV_CHECK(ZvNurbsResult(status));
  // A status that ZvNurbsResult lets through still fails here, as does a zero found flag.
  if (status != 0 || found == 0) ZV_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

// The point of the arc at `degrees`, and its tangent direction.
void ArcPoint(const point& centre, const point& x, const point& y, double r, double degrees,
              point& at, point& tangent) {
  // The point combines the centre with r·cos along x and r·sin along y. The tangent is the
  // derivative direction without the factor r, so 90 degrees gives the tangent -x.
  const double radians = degrees / kZvDegreesPerRadian;
  const double c = std::cos(radians), s = std::sin(radians);
  A_cirpoi(&centre, r * c, &x, r * s, &y, &at);
  tangent = Plus(Scaled(-s, x), Scaled(c, y));
}

void SetPole(cpoint& pole, const point& p, double w) { A_weight(&p, w, &pole); }

}  // namespace

uint32_t ZvArcSectorCount(double sweepDegrees) {
  // With the slack, 90 gives 1, 135 gives 2 and 360 gives 4. A NaN sweep fails every comparison,
  // and the negated test below then gives it 4.
  if (sweepDegrees <= 90.0 + kSectorSlack) return 1;
  if (sweepDegrees <= 180.0 + kSectorSlack) return 2;
  if (sweepDegrees <= 270.0 + kSectorSlack) return 3;
  if (!(sweepDegrees > kFullTurn + kSectorSlack)) return 4;
  // Beyond a turn: sectors of at most a quarter turn, the count held to what 32 bits hold.
  const double sectors = std::ceil((sweepDegrees - kSectorSlack) / 90.0);
  // Example: 450 gives ceil(449.999999999 / 90) = 5. An exact 720 gives 8, because the slack keeps
  // it from rounding up to a ninth sector.
  return sectors < 4294967295.0 ? static_cast<uint32_t>(sectors) : 4294967295u;
}

ZvResultCode ZvNormalizeArcDegrees(double& start, double& end) {
  if (!std::isfinite(start) || !std::isfinite(end)) ZV_FAIL_WITH(ZV_FAIL);
  double e = end;
  // Example: start 350, end 10 has its end raised to 370, a 20-degree sweep. Start 0, end 720 is
  // lowered to 360, which lies below start + 360.1, so one full turn is kept.
  ZV_CHECK(ZvRaiseAboveByTurns(start, e, kFullTurn));
  ZV_CHECK(ZvLowerBelowByTurns(start + kTurnExcess, e, kFullTurn));
  // A sweep the lowering left between 360 and 360.1 is cut to exactly one turn: 0 to 360.05 ends
  // at 360.
  if (e - start > kFullTurn) e = start + kFullTurn;
  end = e;
  return ZV_OK;
}

ZvResultCode MakeCircleArcNurbs(point centre, point xAxis, point yAxis, double r, double s,
                                double e, curve* record, stacks* stack) {
  ZV_CHECK(ZvNormalizeArcDegrees(s, e));
  ZV_CHECK(ZvMakeArcSectors(centre, xAxis, yAxis, r, s, e - s, record, stack));
  return ZV_OK;
}

ZvResultCode ZvMakeArcSectors(point centre, point xAxis, point yAxis, double r, double s,
                              double sweep, curve* record, stacks* stack) {
  if (!std::isfinite(s) || !std::isfinite(sweep) || !(sweep > 0)) ZV_FAIL_WITH(ZV_FAIL);
  const uint32_t sectors = ZvArcSectorCount(sweep);
  if (sectors > kZvMostArcSectors) ZV_FAIL_WITH(ZV_FAIL);
  const int32_t m = static_cast<int32_t>(sectors);
  // Degree 2, with poles indexed 0 to 2m and knots indexed 0 to 2m + 3, exactly what the loops
  // below fill; m = 2 gives 5 poles and 8 knots.
  ZV_CHECK(ZvNurbsResult(U_curchk(record, 2 * m, 2, 2 * m + 3, "MakeCircle", stack)));
  cpoint* poles = nullptr;
  double* knots = nullptr;
  if (U_curpwu(record, &poles, &knots) != 0) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(ZvNurbsResult(G_vecnip(&xAxis)));
  ZV_CHECK(ZvNurbsResult(G_vecnip(&yAxis)));
  // sector·π/360 is half the sector in radians. A sweep of 90 (m = 1) or 180 (m = 2) gives w = cos
  // 45° ≈ 0.7071.
  const double sector = sweep / m;
  const double w = std::cos(sector * kZvPi / 360.0);
  point from, fromTangent;
  ArcPoint(centre, xAxis, yAxis, r, s, from, fromTangent);
  SetPole(poles[0], from, 1.0);
  for (int32_t i = 1; i <= m; ++i) {
    point to, toTangent;
    ArcPoint(centre, xAxis, yAxis, r, s + i * sector, to, toTangent);
    line l1, l2;
    // The middle pole is where the tangents at the sector's ends meet. Sectors span at most 90
    // degrees plus the slack, so these tangents are not parallel; a failed or empty intersection
    // still ends in ZV_FAIL.
    G_makln2(&from, &fromTangent, 0, &l1);
    G_makln2(&to, &toTangent, 0, &l2);
    point middle;
    double a = 0, b = 0;
    short found = 0;
    if (G_intlnl(&l1, &l2, &middle, &a, &b, &found) != 0 || found == 0) ZV_FAIL_WITH(ZV_FAIL);
    SetPole(poles[2 * i - 1], middle, w);
    SetPole(poles[2 * i], to, 1.0);
    from = to;
    fromTangent = toTangent;
  }
  // Whole turns end exactly where they began.
  if (sweep >= kFullTurn && std::fmod(sweep, kFullTurn) == 0) poles[2 * m] = poles[0];
  int32_t next = 0;
  // The knots are clamped: m = 3 gives 0, 0, 0, 1/3, 1/3, 2/3, 2/3, 1, 1, 1, with each doubled
  // inner knot sitting on a shared sector end pole.
  for (int i = 0; i < 3; ++i) knots[next++] = 0;
  for (int32_t i = 1; i < m; ++i) {
    knots[next++] = static_cast<double>(i) / m;
    knots[next++] = static_cast<double>(i) / m;
  }
  for (int i = 0; i < 3; ++i) knots[next++] = 1;
  return ZV_OK;
}

ZvResultCode MakeEllipse(point centre, point xAxis, point yAxis, double a, double b, double s,
                         double e, curve* record, stacks* stack) {
  ZV_CHECK(ZvNurbsResult(G_vecnip(&xAxis)));
  ZV_CHECK(ZvNurbsResult(G_vecnip(&yAxis)));
  line axis;
  G_makln2(&centre, &xAxis, 0, &axis);
  ZV_CHECK(ZvNormalizeArcDegrees(s, e));
  ZV_CHECK(MakeCircleArcNurbs(centre, xAxis, yAxis, a, s, e, record, stack));
  ZV_CHECK(CheckDivision(b, a));
  const double k = b / a;
  int32_t n = 0;
  cpoint* poles = nullptr;
  if (U_curpol(record, &n, &poles) != 0) ZV_FAIL_WITH(ZV_FAIL);
  for (int32_t i = 0; i <= n; ++i) {
    point p, foot, pressed;
    double w = 1;
    // Each pole is split into point and weight. Only the point moves and the weight goes back
    // unchanged, which an affine squeeze of a rational curve allows.
    A_euclid(&poles[i], &p);
    A_extwei(&poles[i], &w);
    if (G_prjpln(&p, &axis, &foot) != 0) ZV_FAIL_WITH(ZV_FAIL);
    // k·p + (1 - k)·foot scales the distance from the x axis by k. With a = 2, b = 1, the pole 2
    // along y from the centre lands 1 along y.
    A_compoi(k, &p, 1 - k, &foot, &pressed);
    SetPole(poles[i], pressed, w);
  }
  return ZV_OK;
}

short IntersectTwoLines(const line* l1, const line* l2, point* at, double* s, double* t,
                        int16_t* found) {
  E_clrerr();
  point p1, d1, p2, d2;
  short bounded1 = 0, bounded2 = 0;
  // Each line is taken apart into point, direction and bounded flag; a failure here returns 1
  // without setting error 11.
  if (G_linbre(l1, &p1, &d1, &bounded1) != 0 || G_linbre(l2, &p2, &d2, &bounded2) != 0) return 1;
  double length1 = 0, length2 = 0;
  // The directions become unit length and their lengths are kept, so the parameters below are in
  // unit steps until they are divided by those lengths.
  if (G_vecnor(&d1, &length1) != 0 || G_vecnor(&d2, &length2) != 0) return 1;
  const point w = Minus(p2, p1);
  const double uu = Dot(d1, d1), vv = Dot(d2, d2), uv = Dot(d1, d2);
  const double uw = Dot(d1, w), vw = Dot(d2, w);
  // D is zero for parallel directions, which the division check rejects. Example: p1 = 0, d1 = x,
  // p2 = (2, -3, 0), d2 = y give D = 1, s = 2, t = 3, and both closest points are (2, 0, 0).
  const double D = uu * vv - uv * uv;
  const double sNumerator = uw * vv - vw * uv;
  const double tNumerator = uw * uv - vw * uu;
  auto unsafe = [](double numerator, double denominator) {
    return M_chkfop(numerator, denominator, 4) != 0;
  };
  if (unsafe(sNumerator, D) || unsafe(tNumerator, D)) {
    E_seterr(11, "G_INTLNL");
    return 1;
  }
  const double sClosest = sNumerator / D, tClosest = tNumerator / D;
  if (unsafe(sClosest, length1) || unsafe(tClosest, length2)) {
    E_seterr(11, "G_INTLNL");
    return 1;
  }
  const double sGiven = sClosest / length1, tGiven = tClosest / length2;
  // Only a bounded line limits its parameter. Outside [0, 1] the flag is 0, and the point and
  // parameters are left untouched.
  if ((bounded1 && (sGiven < 0 || sGiven > 1)) || (bounded2 && (tGiven < 0 || tGiven > 1))) {
    *found = 0;
    return 0;
  }
  const point q1 = Plus(p1, Scaled(sClosest, d1));
  const point q2 = Plus(p2, Scaled(tClosest, d2));
  // Skew lines still count as a hit: the result is the midpoint of the closest points, with no
  // test of their distance.
  at->x = 0.5 * (q1.x + q2.x);
  at->y = 0.5 * (q1.y + q2.y);
  at->z = 0.5 * (q1.z + q2.z);
  *s = sGiven;
  *t = tGiven;
  *found = 1;
  return 0;
}

ZvResultCode MakeOneConicArc(const point& P0, const point& T0, const point& P2, const point& T2,
                             const point& P, point& P1, double& w1) {
  line start, end, chord;
  G_makln2(&P0, &T0, 0, &start);
  G_makln2(&P2, &T2, 0, &end);
  G_makln1(&P0, &P2, 1, &chord);
  point meeting;
  double s = 0, t = 0;
  int16_t found = 0;
  const short status = IntersectTwoLines(&start, &end, &meeting, &s, &t, &found);
  // Tangents that the library reports as parallel end here with its error.
  if (status != 0) ZV_CHECK(ZvNurbsResult(status));
  point hit;
  if (status == 0) {
    // The tangents meet in the middle pole; the line from it through P meets the chord at the
    // Bezier parameter of P.
    line ray;
    G_makln1(&meeting, &P, 0, &ray);
    double alpha = 0, beta = 0;
    // Quarter circle: P0 = (1, 0), P2 = (0, 1) and P = (0.7071, 0.7071) give a meeting point of
    // (1, 1). The ray hits the chord halfway along, so alpha = 0.5 and u = 0.5.
    ZV_CHECK(Meet(chord, ray, hit, alpha, beta));
    double u = 0;
    ZV_CHECK(ChordParameter(alpha, u));
    const point toMiddle = Minus(meeting, P);
    // In the quarter-circle example both dot products are 0.1213, the numerator is 0.0607 and the
    // denominator 0.0858, so w1 ≈ 0.7071 = cos 45°.
    const double numerator = (1 - u) * (1 - u) * Dot(Minus(P, P0), toMiddle) +
                             u * u * Dot(Minus(P, P2), toMiddle);
    const double denominator = 2 * u * (1 - u) * Dot(toMiddle, toMiddle);
    ZV_CHECK(CheckDivision(numerator, denominator));
    P1 = meeting;
    w1 = numerator / denominator;
    return ZV_OK;
  }
  // Parallel tangents without a library report: the middle pole lies at infinity, a direction.
  line through;
  // The line through P along T0 meets the chord at alpha2, whose Bezier parameter sets how far the
  // stored direction reaches; weight 0 marks P1 as a direction.
  G_makln2(&P, &T0, 0, &through);
  double alpha0 = 0, alpha2 = 0;
  ZV_CHECK(Meet(through, chord, hit, alpha0, alpha2));
  double u = 0;
  ZV_CHECK(ChordParameter(alpha2, u));
  const double beta = 2 * u * (1 - u);
  ZV_CHECK(CheckDivision(-alpha0 * (1 - beta), beta));
  P1 = Scaled(-alpha0 * (1 - beta) / beta, T0);
  w1 = 0;
  return ZV_OK;
}

ZvResultCode MakeConicArcNurbs(const point& P0, const point& T0, const point& P2, const point& T2,
                               const point& P, curve* record, stacks* stack) {
  point P1;
  double w1 = 0;
  ZV_CHECK(MakeOneConicArc(P0, T0, P2, T2, P, P1, w1));
  // The further point lies outside the control triangle: no arc of one conic fits.
  if (w1 <= -1) ZV_FAIL_WITH(ZV_FAIL);
  double cosine = 0;
  // T0 points into the apex and T2 out of it, so negating their cosine gives the apex angle. The
  // quarter circle's (0, 1) and (-1, 0) give c = 0.
  ZV_CHECK(ZvNurbsResult(G_veccos(&T0, &T2, &cosine)));
  const double c = -cosine;  // the cosine of the triangle's angle at the middle pole
  int32_t segments = 0;
  // An elliptic w1 in (0, 1) stays one segment while the apex angle is at least 60 degrees. A
  // negative w1 takes 2 segments up to a 90-degree apex and 4 beyond that.
  if (w1 >= 1)
    segments = 1;  // hyperbola or parabola
  else if (w1 > 0)
    segments = c <= kOneSegmentCosine ? 1 : 2;
  else if (w1 == 0)
    segments = 2;  // a middle pole at infinity cannot be a pole of one segment
  else
    segments = c >= 0 ? 2 : 4;
  const int32_t n = 2 * segments;
  ZV_CHECK(ZvNurbsResult(U_curchk(record, n, 2, n + 3, "N_CONARC", stack)));
  cpoint* poles = nullptr;
  double* knots = nullptr;
  if (U_curpwu(record, &poles, &knots) != 0) ZV_FAIL_WITH(ZV_FAIL);
  SetPole(poles[0], P0, 1.0);
  SetPole(poles[n], P2, 1.0);
  for (int i = 0; i < 3; ++i) {
    knots[i] = 0;
    knots[n + 1 + i] = 1;
  }
  if (segments == 1) {
    SetPole(poles[1], P1, w1);
    return ZV_OK;
  }
  point Q1, S, R1;
  double wq = 0, wr = 0;
  // The conic is split at its middle into P0, Q1, S and S, R1, P2, with S at weight 1 and middle
  // weights wq and wr.
  ZV_CHECK(ZvNurbsResult(B_splcon(&P0, &P1, &P2, w1, &Q1, &S, &R1, &wq, &wr)));
  if (segments == 2) {
    SetPole(poles[1], Q1, wq);
    SetPole(poles[2], S, 1.0);
    SetPole(poles[3], R1, wr);
    knots[3] = knots[4] = 0.5;
    return ZV_OK;
  }
  // Each half split again: the quarters in order.
  const point halves[2][3] = {{P0, Q1, S}, {S, R1, P2}};
  const double halfWeights[2] = {wq, wr};
  // The pole order is P0, then the first half's q, m, r at 1 to 3, S at 4, the second half's q, m,
  // r at 5 to 7, and P2 at 8.
  int32_t next = 1;
  for (int h = 0; h < 2; ++h) {
    point q, m, r;
    double a = 0, b = 0;
    ZV_CHECK(ZvNurbsResult(
        B_splcon(&halves[h][0], &halves[h][1], &halves[h][2], halfWeights[h], &q, &m, &r, &a, &b)));
    SetPole(poles[next++], q, a);
    SetPole(poles[next++], m, 1.0);
    SetPole(poles[next++], r, b);
    if (h == 0) SetPole(poles[next++], S, 1.0);
  }
  const double inner[6] = {0.25, 0.25, 0.5, 0.5, 0.75, 0.75};
  for (int i = 0; i < 6; ++i) knots[3 + i] = inner[i];
  return ZV_OK;
}

ZvResultCode ZvMakeConicArcInFrame(const ZvCoordinateSystem& frame, const point (&local)[5],
                                   double t0, double t1, double sx, double sy, stacks* stack,
                                   curve*& record) {
  curve* made = nullptr;
  ZV_CHECK(MakeRawCurve(stack, made));
  ZV_CHECK(MakeConicArcNurbs(local[0], local[1], local[2], local[3], local[4], made, stack));
  ZV_CHECK(ZvSetKnotRange(made, t0, t1));
  int16_t degree = 0;
  int32_t n = 0, k = 0;
  cpoint* poles = nullptr;
  double* knots = nullptr;
  ZV_CHECK(ZvBreakUpRecord(made, degree, n, poles, k, knots));
  // Only x and y are scaled, leaving z and the weight alone, which makes a linear stretch of the
  // local plane before the frame's transform.
  for (int32_t i = 0; i <= n; ++i) {
    poles[i].x *= sx;
    poles[i].y *= sy;
  }
  ZvGexaStack work;
  rmatrix* matrix = nullptr;
  ZV_CHECK(frame.LocalToGlobalTransform(work(), matrix));
  ZV_CHECK(ZvNurbsResult(N_curtra(made, matrix)));
  record = made;
  return ZV_OK;
}
