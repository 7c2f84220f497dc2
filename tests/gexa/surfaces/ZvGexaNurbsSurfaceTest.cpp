// The NURBS surface: parameters snapped onto the rectangle and the side of its middle, the
// evaluation beyond the rectangle, reversal, the rectangle form of the conversion, copies and
// the basis functions.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ZvGexaSurfaceFixtures.h"
#include "ZvInternalStringStream.h"

namespace {

using zvgexatest::GexaTest;
using zvgexatest::MakeSurfaceRecord;
using zvgexatest::Near;
using zvgexatest::P;

class ZvGexaNurbsSurfaceTest : public GexaTest {};

// The reference value: the record evaluated directly by the library. The side arguments are the
// ones the crease test below calls below (1) and above (2).
point Library(const surface* s, double u, double v, short uSide, short vSide) {
  point p;
  EXPECT_EQ(N_surevn(s, u, v, uSide, vSide, &p), 0);
  return p;
}

// A bicubic record of 7 x 5 poles with a crease at u = 1 (a knot of multiplicity 3), over
// [0, 2] x [0, 1] with two spans in v; not rational.
surface* CreasedRecord(stacks* stack) {
  // Poles lie at x = 0.4 i and y = 0.3 j. Row i = 3 is lifted to z = 1 - 0.05 j². The u knot 1 has
  // multiplicity 3, the cubic's degree, so at u = 1 the surface passes through that row and has a
  // crease there. The knot counts match: 7 + 3 + 1 = 11 in u and 5 + 3 + 1 = 9 in v.
  std::vector<std::vector<cpoint>> net;
  for (int i = 0; i < 7; ++i) {
    net.emplace_back();
    for (int j = 0; j < 5; ++j)
      net.back().push_back(
          {0.4 * i, 0.3 * j, (i == 3 ? 1.0 : 0.1 * i * j) - 0.05 * j * j, GX_NO_WEIGHT});
  }
  return MakeSurfaceRecord(stack, 3, 3, net, {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2},
                           {0, 0, 0, 0, 0.5, 1, 1, 1, 1});
}

TEST_F(ZvGexaNurbsSurfaceTest, ParametersJustOutsideAreSnappedOntoTheRectangle) {
  ZvGexaStack stack;
  const surface* record = zvgexatest::BicubicRecord(stack());
  ZvGexaSURFACE s(const_cast<surface*>(record), stack());
  double umin = 0, umax = 0, vmin = 0, vmax = 0;
  ASSERT_EQ(s.GetParameterRange(umin, umax, vmin, vmax), ZV_OK);
  EXPECT_EQ(umin, 0);
  EXPECT_EQ(vmax, 1);
  struct Case {
    double u, v;        // asked
    double atU, atV;    // what the library is asked for
  };
  // An overshoot of up to 0.0009 past an end is snapped onto it, while 0.0011 or more is passed on
  // unchanged. So u = -0.0005 becomes 0 and 2.0009 becomes 2, but -0.002 and 2.0011 stay, and v =
  // -1.0009 becomes -1 but -1.0012 stays.
  const Case cases[] = {{-0.0005, 0.3, 0, 0.3},   {-0.002, 0.3, -0.002, 0.3},
                        {2.0009, -1.0009, 2, -1}, {2.0011, 1.0005, 2.0011, 1},
                        {1.2, -1.0012, 1.2, -1.0012}};
  for (const Case& c : cases) {
    point p;
    ASSERT_EQ(s.Evaluate(c.u, c.v, p), ZV_OK);
    // The tolerance 0 asks for identical results. The wrapper must query the library with exactly
    // these parameters, taking the lower side below the middle of each range (1 in u, 0 in v) and
    // the upper side from the middle on.
    EXPECT_TRUE(Near(p, Library(record, c.atU, c.atV, c.atU < 1 ? 1 : 2, c.atV < 0 ? 1 : 2), 0))
        << c.u << " " << c.v;
  }
  point inside, beyond;
  ASSERT_EQ(s.Evaluate(0, 0.3, inside), ZV_OK);
  ASSERT_EQ(s.Evaluate(-0.002, 0.3, beyond), ZV_OK);
  // u = -0.002 is evaluated beyond the edge, not clamped, so it differs from the point at u = 0.
  EXPECT_FALSE(Near(inside, beyond, 1e-6));
  bool inU = false, inV = false;
  s.CanOnlyEvaluateInParameterRange(inU, inV);
  EXPECT_TRUE(inU && inV);
}

TEST_F(ZvGexaNurbsSurfaceTest, AtTheMiddleTheLimitIsTakenFromAbove) {
  ZvGexaStack stack;
  const surface* record = CreasedRecord(stack());
  ZvGexaSURFACE s(const_cast<surface*>(record), stack());
  // Each 1 x 1 array holds derivatives up to order one in u and v, indexed [u order][v order].
  point** below = S_getp2d(1, 1, stack());
  point** above = S_getp2d(1, 1, stack());
  ASSERT_EQ(N_surder(record, 1, 0.3, 1, 1, 0, 1, 1, below), 0);
  ASSERT_EQ(N_surder(record, 1, 0.3, 2, 1, 0, 1, 1, above), 0);
  // The u derivatives on the two sides of u = 1 differ, which confirms the crease is there.
  ASSERT_FALSE(Near(below[1][0], above[1][0], 1e-3));  // the crease
  point su, sv, suv;
  // u = 1 is the middle of [0, 2], so the wrapper takes the upper side; all three derivatives
  // match it exactly.
  ASSERT_EQ(s.EvaluateDeriv(1, 0.3, su, sv, suv), ZV_OK);
  EXPECT_TRUE(Near(su, above[1][0], 0));
  EXPECT_TRUE(Near(sv, above[0][1], 0));
  EXPECT_TRUE(Near(suv, above[1][1], 0));
  // Just below the middle the side is the lower one.
  ASSERT_EQ(N_surder(record, 0.999, 0.3, 1, 1, 0, 1, 1, below), 0);
  ASSERT_EQ(s.EvaluateDeriv(0.999, 0.3, su, sv, suv), ZV_OK);
  EXPECT_TRUE(Near(su, below[1][0], 0));
}

// The cubic through four samples of a polynomial piece, continued to t (Lagrange form).
point Continue(const double (&nodes)[4], const point (&values)[4], double t) {
  // Lagrange form: each sample is weighted by the product of (t - node k) / (node i - node k) over
  // the other nodes. The creased record is not rational, so one piece is a cubic polynomial and
  // four samples inside it give that cubic exactly, wherever t lies.
  point p = P(0, 0, 0);
  for (int i = 0; i < 4; ++i) {
    double l = 1;
    for (int k = 0; k < 4; ++k)
      if (k != i) l *= (t - nodes[k]) / (nodes[i] - nodes[k]);
    p = P(p.x + l * values[i].x, p.y + l * values[i].y, p.z + l * values[i].z);
  }
  return p;
}

TEST_F(ZvGexaNurbsSurfaceTest, ExtendedEvaluationFollowsTheEndPieces) {
  ZvGexaStack stack;
  ZvGexaSURFACE creased(CreasedRecord(stack()), stack());
  ZvGexaSURFACE rational(zvgexatest::RationalRecord(stack()), stack());
  ZvGexaSURFACE bicubic(zvgexatest::BicubicRecord(stack()), stack());
  // Inside, the same as Evaluate.
  for (const ZvGexaSURFACE* s : {&creased, &rational, &bicubic}) {
    double umin = 0, umax = 0, vmin = 0, vmax = 0;
    ASSERT_EQ(s->GetParameterRange(umin, umax, vmin, vmax), ZV_OK);
    for (const double fu : {0.0, 0.3, 0.5, 0.8, 1.0})
      for (const double fv : {0.0, 0.45, 1.0}) {
        const double u = umin + (umax - umin) * fu, v = vmin + (vmax - vmin) * fv;
        point e, x, su, sv, suv, xu, xv, xuv;
        ASSERT_EQ(s->Evaluate(u, v, e), ZV_OK);
        ASSERT_EQ(s->ExtendedEvaluate(u, v, x), ZV_OK);
        EXPECT_TRUE(Near(e, x, 1e-12)) << u << " " << v;
        // fu 0.5 is the crease at u = 1 for the creased record, and fu 1.0 and fv 1.0 are ends.
        // Derivatives there may be taken from different sides, so they are compared only away from
        // them.
        if (fu == 0.5 || fu == 1.0 || fv == 1.0) continue;  // knots: sides may differ
        ASSERT_EQ(s->EvaluateDeriv(u, v, su, sv, suv), ZV_OK);
        ASSERT_EQ(s->ExtendedEvaluateDeriv(u, v, xu, xv, xuv), ZV_OK);
        EXPECT_TRUE(Near(su, xu, 1e-10)) << u << " " << v;
        EXPECT_TRUE(Near(sv, xv, 1e-10)) << u << " " << v;
        EXPECT_TRUE(Near(suv, xuv, 1e-10)) << u << " " << v;
      }
  }
  // At umax + 1 (and vmin - 1) the last (first) piece's polynomial goes on: the cubic through
  // four points of that piece.
  const double nodesU[] = {1.2, 1.45, 1.7, 1.95};
  point samples[4];
  for (int i = 0; i < 4; ++i) ASSERT_EQ(creased.Evaluate(nodesU[i], 0.2, samples[i]), ZV_OK);
  point beyond;
  ASSERT_EQ(creased.ExtendedEvaluate(3, 0.2, beyond), ZV_OK);
  EXPECT_TRUE(Near(beyond, Continue(nodesU, samples, 3), 1e-9));
  const double nodesV[] = {0.05, 0.2, 0.35, 0.45};
  for (int i = 0; i < 4; ++i) ASSERT_EQ(creased.Evaluate(0.6, nodesV[i], samples[i]), ZV_OK);
  ASSERT_EQ(creased.ExtendedEvaluate(0.6, -1, beyond), ZV_OK);
  EXPECT_TRUE(Near(beyond, Continue(nodesV, samples, -1), 1e-9));
  // Its derivatives beyond the rectangle are those of the continued surface.
  for (const ZvGexaSURFACE* s : {&creased, &rational}) {
    // (2.6, -0.4) lies outside both ranges. The first derivatives are checked by central
    // differences with step h, and the mixed one by (a - b - c + d) / (4h²).
    const double u = 2.6, v = -0.4, h = 1e-4;
    point su, sv, suv, a, b, c, d;
    ASSERT_EQ(s->ExtendedEvaluateDeriv(u, v, su, sv, suv), ZV_OK);
    ASSERT_EQ(s->ExtendedEvaluate(u + h, v, a), ZV_OK);
    ASSERT_EQ(s->ExtendedEvaluate(u - h, v, b), ZV_OK);
    EXPECT_TRUE(Near(su, P((a.x - b.x) / (2 * h), (a.y - b.y) / (2 * h), (a.z - b.z) / (2 * h)),
                     1e-6));
    ASSERT_EQ(s->ExtendedEvaluate(u, v + h, a), ZV_OK);
    ASSERT_EQ(s->ExtendedEvaluate(u, v - h, b), ZV_OK);
    EXPECT_TRUE(Near(sv, P((a.x - b.x) / (2 * h), (a.y - b.y) / (2 * h), (a.z - b.z) / (2 * h)),
                     1e-6));
    ASSERT_EQ(s->ExtendedEvaluate(u + h, v + h, a), ZV_OK);
    ASSERT_EQ(s->ExtendedEvaluate(u + h, v - h, b), ZV_OK);
    ASSERT_EQ(s->ExtendedEvaluate(u - h, v + h, c), ZV_OK);
    ASSERT_EQ(s->ExtendedEvaluate(u - h, v - h, d), ZV_OK);
    const double k = 1 / (4 * h * h);
    EXPECT_TRUE(Near(suv,
                     P(k * (a.x - b.x - c.x + d.x), k * (a.y - b.y - c.y + d.y),
                       k * (a.z - b.z - c.z + d.z)),
                     1e-5));
  }
}

TEST_F(ZvGexaNurbsSurfaceTest, BasisFunctionsSumToOneInsideAndOutside) {
  // Eleven knots with last index 6 and degree 3 give seven functions, N_0 to N_6. Their sum must
  // be 1 and their derivatives' sum 0, even at t = -3 and t = 7, outside [0, 2].
  double knots[] = {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2};
  for (const double t : {-3.0, 0.0, 0.5, 1.0, 1.5, 2.0, 7.0}) {
    ZvBasisFunctions basis(t, knots, 6, 3);
    double sum = 0, derivatives = 0;
    for (int i = 0; i <= 6; ++i) {
      double n = 0, d = 0;
      ASSERT_EQ(basis.N(i, 3, n), ZV_OK);
      ASSERT_EQ(basis.dN(i, 3, d), ZV_OK);
      sum += n;
      derivatives += d;
    }
    EXPECT_NEAR(sum, 1, 1e-12) << t;
    EXPECT_NEAR(derivatives, 0, 1e-10) << t;
  }
}

TEST_F(ZvGexaNurbsSurfaceTest, ReversalMirrorsTheKnotsAndTheNet) {
  ZvGexaStack stack;
  std::vector<std::vector<cpoint>> net = {{{0, 0, 0, GX_NO_WEIGHT}, {0, 1, 0, GX_NO_WEIGHT}},
                                          {{1, 0, 1, GX_NO_WEIGHT}, {1, 1, 2, GX_NO_WEIGHT}}};
  // A bilinear patch with u knots {2, 2, 5, 5} and v knots {-1, -1, 1, 1}. The unreversed copy is
  // kept for comparison.
  surface* record = MakeSurfaceRecord(stack(), 1, 1, net, {2, 2, 5, 5}, {-1, -1, 1, 1});
  surface* original = nullptr;
  ASSERT_EQ(MakeRawSurface(stack(), original), ZV_OK);
  ASSERT_EQ(U_surcop(record, original, stack()), 0);
  ASSERT_EQ(ZvReverseSurfaceU(record), ZV_OK);
  // Reversal maps u to 5 - u, which mirrors the knots and moves them to start at 0: {0, 0, 3, 3}.
  // The pole rows swap, so P[0][1].z goes from 0 to 2 and P[1][1].z from 2 to 0.
  EXPECT_EQ(std::vector<double>(record->U, record->U + 4), (std::vector<double>{0, 0, 3, 3}));
  EXPECT_EQ(record->P[0][1].z, 2);
  EXPECT_EQ(record->P[1][1].z, 0);
  for (const double s : {0.0, 1.0, 3.0})
    EXPECT_TRUE(Near(Library(record, s, 0.5, 1, 1), Library(original, 5 - s, 0.5, 1, 1), 1e-15));
  ASSERT_EQ(ZvReverseSurfaceV(record), ZV_OK);
  // In v the map is v to 1 - v, giving {0, 0, 2, 2}. The reversed point at (1, 0.5) is therefore
  // the original's at (5 - 1, 1 - 0.5) = (4, 0.5).
  EXPECT_EQ(std::vector<double>(record->V, record->V + 4), (std::vector<double>{0, 0, 2, 2}));
  EXPECT_TRUE(Near(Library(record, 1, 0.5, 1, 1), Library(original, 4, 0.5, 1, 1), 1e-15));
  surface* empty = nullptr;
  // A null record is refused.
  EXPECT_EQ(ZvReverseSurfaceU(empty), ZV_FAIL);
}

TEST_F(ZvGexaNurbsSurfaceTest, TheRectangleFormCutsTheRecord) {
  ZvGexaStack stack;
  ZvGexaSURFACE s(CreasedRecord(stack()), stack());
  struct Case {
    double umin, umax, vmin, vmax;      // asked
    double cutU0, cutU1, cutV0, cutV1;  // cut
  };
  // The first case is cut exactly where asked. In the second, ends within 1e-12 of 0, 1 and the
  // knot 0.5 are snapped onto them, and v = -5 is cut back to the start of the range, 0.
  const Case cases[] = {{0.25, 1.5, 0.1, 0.7, 0.25, 1.5, 0.1, 0.7},
                        {-1e-12, 1 + 1e-12, -5, 0.5 - 1e-13, 0, 1, 0, 0.5}};
  for (const Case& c : cases) {
    surface* cut = nullptr;
    ASSERT_EQ(s.MakeNurbs(stack(), 0.001, c.umin, c.umax, c.vmin, c.vmax, cut), ZV_OK);
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    ASSERT_EQ(U_surpar(cut, &u0, &u1, &v0, &v1), 0);
    EXPECT_EQ(u0, c.cutU0);
    EXPECT_EQ(u1, c.cutU1);
    EXPECT_EQ(v0, c.cutV0);
    EXPECT_EQ(v1, c.cutV1);
    point p;
    ASSERT_EQ(s.Evaluate(0.4, 0.3, p), ZV_OK);
    // (0.4, 0.3) lies inside both cuts, so the cut record must give the uncut surface's point
    // there.
    EXPECT_TRUE(Near(Library(cut, 0.4, 0.3, 1, 1), p, 1e-14));
  }
}

TEST_F(ZvGexaNurbsSurfaceTest, CopiesTransformsAndBoxes) {
  ZvGexaStack stack;
  ZvGexaSURFACE s(zvgexatest::RationalRecord(stack()), stack());
  s.AddAttribute(zvgexatest::Named("quarter"));
  ZvGexaSurface* copy = nullptr;
  ASSERT_EQ(s.MakeCopy(copy), ZV_OK);
  std::unique_ptr<ZvGexaSurface> owned(copy);
  auto* c = static_cast<ZvGexaSURFACE*>(copy);
  // The copy has its own record, yet it serializes the same and carries attributes of the same
  // types. Copying through the base interface gives the same record.
  EXPECT_NE(c->GetSurface(), s.GetSurface());
  EXPECT_EQ(zvgexatest::RecordOf(c), zvgexatest::RecordOf(&s));
  EXPECT_EQ(zvgexatest::Types(c->GetFirstAttribute()), zvgexatest::Types(s.GetFirstAttribute()));
  ZvGexaObject* object = nullptr;
  ASSERT_EQ(static_cast<const ZvGexaObject&>(s).MakeCopy(object), ZV_OK);
  std::unique_ptr<ZvGexaObject> ownedObject(object);
  EXPECT_EQ(zvgexatest::RecordOf(object), zvgexatest::RecordOf(&s));

  // A translation moves the copy only.
  ASSERT_EQ(c->Transform(zvgexatest::Translation(stack(), 1, 2, 3)), ZV_OK);
  point p, q;
  ASSERT_EQ(s.Evaluate(0.5, 0.5, p), ZV_OK);
  ASSERT_EQ(c->Evaluate(0.5, 0.5, q), ZV_OK);
  EXPECT_TRUE(Near(q, P(p.x + 1, p.y + 2, p.z + 3), 1e-14));

  // The box is the pole box widened by 0.001; the quarter cylinder is closed in neither
  // direction.
  minmaxbox box;
  ASSERT_EQ(s.GetMinMaxBox(box), ZV_OK);
  EXPECT_EQ(box.xmin, -0.001);
  EXPECT_EQ(box.xmax, 2.001);
  EXPECT_EQ(box.ymax, 3.001);
  EXPECT_EQ(box.zmin, -0.001);
  bool inU = true, inV = true;
  ASSERT_EQ(s.IsClosed(inU, inV), ZV_OK);
  EXPECT_FALSE(inU);
  EXPECT_FALSE(inV);
  ZvStdString type;
  ASSERT_EQ(s.GetTypeString(type), ZV_OK);
  EXPECT_EQ(zvgexatest::Std(type), "NURBS surface");

  // A surface without a record (as the reader makes it) refuses what needs one.
  ZvGexaSURFACE empty(nullptr, stack());
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  EXPECT_EQ(empty.GetParameterRange(u0, u1, v0, v1), ZV_FAIL);
  EXPECT_EQ(empty.Evaluate(0, 0, p), ZV_FAIL);
  // Without a record, the box query returns this specific code rather than the general failure.
  EXPECT_EQ(empty.GetMinMaxBox(box), 2164);
  ZvStdString text;
  ZvInternalStringOutput output(text);
  EXPECT_EQ(empty.Serialize(output), ZV_FAIL);
}

TEST_F(ZvGexaNurbsSurfaceTest, PointsOffThePatchDropToTheirFeet) {
  ZvGexaStack stack;
  for (surface* record : {zvgexatest::BicubicRecord(stack()), zvgexatest::RationalRecord(stack())}) {
    ZvGexaSURFACE s(record, stack());
    double umin = 0, umax = 0, vmin = 0, vmax = 0;
    ASSERT_EQ(s.GetParameterRange(umin, umax, vmin, vmax), ZV_OK);
    for (const double fu : {0.1, 0.35, 0.5, 0.8})
      for (const double fv : {0.2, 0.5, 0.9})
        for (const double off : {0.0, 0.05, -0.05}) {
          const double u = umin + (umax - umin) * fu, v = vmin + (vmax - vmin) * fv;
          point foot, normal;
          ASSERT_EQ(s.EvaluateUnitNormal(u, v, foot, normal), ZV_OK);
          // The point is moved along the unit normal by 0 or ±0.05. A point on the normal line
          // drops back to the foot's parameters, within 1e-9.
          const point p = P(foot.x + off * normal.x, foot.y + off * normal.y,
                            foot.z + off * normal.z);
          double du = 0, dv = 0;
          ASSERT_EQ(s.DropPoint(p, du, dv), ZV_OK);
          EXPECT_NEAR(du, u, 1e-9) << fu << " " << fv << " " << off;
          EXPECT_NEAR(dv, v, 1e-9) << fu << " " << fv << " " << off;
        }
  }
  // A point beyond an edge drops onto the edge.
  ZvGexaSURFACE quarter(zvgexatest::RationalRecord(stack()), stack());
  double u = 0, v = 0;
  // This point lies past an edge of the quarter cylinder, and its parameters come out on that
  // edge, v = 1.
  ASSERT_EQ(quarter.DropPoint(P(1.2, 5, 1.6), u, v), ZV_OK);
  EXPECT_NEAR(v, 1, 1e-9);
}

}  // namespace
