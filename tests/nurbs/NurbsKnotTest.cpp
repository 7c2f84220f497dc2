// Knot editing and the record utilities: cutting curves and surfaces, iso-curves, reversal,
// G1 pieces, moving an end, re-knotting, dimension and direction changes, copies, closure.
#include <cstring>

#include "NurbsTestSupport.h"

using namespace nurbstest;

namespace {

// Each cut of WavyCurve, whose domain is [0, 3], must give a valid record whose range is exactly
// the requested pair and whose trace matches the source. The cuts include a sliver 1e-7 wide,
// pieces at either domain end, the whole domain, and a pair lying 1e-13 inside the knots 0.5 and
// 1.75.
TEST(NurbsCut, PiecesKeepGeometryAndRange) {
  Stack s;
  curve* c = WavyCurve(s());
  ASSERT_NE(c, nullptr);
  const struct {
    double t0, t1;
  } cuts[] = {{0.3, 2.6}, {0.5, 1.75}, {1.0, 1.0000001},           {0.0, 0.2},
              {2.9, 3.0}, {0.0, 3.0},  {0.5 + 1e-13, 1.75 - 1e-13}};
  for (const auto& cut : cuts) {
    SCOPED_TRACE(cut.t0);
    // Every cut writes into a fresh record taken from the same stack, so earlier pieces stay alive
    // until the Stack is destroyed.
    curve* piece = S_getcus(s());
    ASSERT_EQ(N_toocsg(c, cut.t0, cut.t1, piece, s(), s()), 0) << E_errtyp();
    ASSERT_TRUE(ValidRecord(piece));
    double a, b;
    Range(piece, a, b);
    // Parameters within 1e-12 of a knot take the knot.
    const double e0 = cut.t0 == 0.5 + 1e-13 ? 0.5 : cut.t0,
                 e1 = cut.t1 == 1.75 - 1e-13 ? 1.75 : cut.t1;
    EXPECT_EQ(a, e0);
    EXPECT_EQ(b, e1);
    for (int i = 0; i <= 50; ++i) {
      // Samples run over the piece's own range, so each t lies in both domains: for the cut 0.3 ..
      // 2.6 the step is 0.046.
      const double t = a + (b - a) * i / 50;
      // The bound grows with the point's size, so a point of length 9 may differ by up to 1e-11.
      EXPECT_LT(Dist(At(piece, t), At(c, t)), 1e-12 * (1 + Len(At(c, t)))) << t;
    }
  }
}

TEST(NurbsCut, InPlaceDomainEdgesAndRefusals) {
  Stack own, other;
  curve* c = WavyCurve(own());
  ASSERT_NE(c, nullptr);
  // Taken before the in-place cut: 1.2 lies inside [1, 2], so the same point must still be there
  // afterwards.
  const point mid = At(c, 1.2);
  // In place with another result stack: the new arrays come from the record's own stack.
  const uint64_t otherBefore = S_bytes(other());
  // Source and destination are the same record, while both result stacks are the second Stack.
  ASSERT_EQ(N_toocsg(c, 1.0, 2.0, c, other(), other()), 0);
  // An unchanged byte count on the other stack shows that the cut allocated nothing there.
  EXPECT_EQ(S_bytes(other()), otherBefore);
  EXPECT_EQ(c->stk, own());
  EXPECT_LT(Dist(At(c, 1.2), mid), 1e-12);
  // A parameter within 1e-9 beyond the domain is its end; further out is type 6.
  curve* piece = S_getcus(own());
  // After the in-place cut c spans [1, 2], so 1.0 - 5e-10 lies within 1e-9 of its start and
  // becomes exactly 1.0.
  ASSERT_EQ(N_toocsg(c, 1.0 - 5e-10, 1.5, piece, own(), own()), 0);
  double a, b;
  Range(piece, a, b);
  EXPECT_EQ(a, 1.0);
  // A byte copy of the record itself, so a later memcmp detects any change of a field or of an
  // array pointer.
  const curve before = *c;
  // 0.9 lies 0.1 before the new start, far beyond the 1e-9 allowance.
  EXPECT_NE(N_toocsg(c, 0.9, 1.5, c, own(), own()), 0);
  EXPECT_TRUE(ErrorIs(6, "N_TOOCSG"));
  EXPECT_NE(N_toocsg(c, 1.5, 1.2, c, own(), own()), 0);  // inverted
  EXPECT_TRUE(ErrorIs(6));
  // A NaN parameter is reported as type 14, not as a range error.
  EXPECT_NE(N_toocsg(c, NAN, 1.2, c, own(), own()), 0);
  EXPECT_TRUE(ErrorIs(14));
  EXPECT_EQ(std::memcmp(&before, c, sizeof before), 0);  // refused: unchanged
}

// WavyPatch spans u in [0, 1] and v in [-1, 2]; the cut keeps u 0.2 .. 0.9 and v 0 .. 1.5, and the
// same patch is then cut again in place.
TEST(NurbsCut, SurfacePatchesAndTheFaultOfAnInvertedRange) {
  Stack s;
  surface* f = WavyPatch(s());
  ASSERT_NE(f, nullptr);
  surface* g = S_getsus(s());
  ASSERT_EQ(N_toossg(f, 0.2, 0.9, 0.0, 1.5, g, s(), s()), 0) << E_errtyp();
  ASSERT_TRUE(ValidRecord(g));
  double u0, u1, v0, v1;
  U_surpar(g, &u0, &u1, &v0, &v1);
  EXPECT_EQ(u0, 0.2);
  EXPECT_EQ(v1, 1.5);
  for (int i = 0; i <= 10; ++i)
    for (int j = 0; j <= 10; ++j) {
      // The grid steps 0.07 in u and 0.15 in v, covering the cut range exactly, from (0.2, 0) to
      // (0.9, 1.5).
      const double u = 0.2 + 0.07 * i, v = 0.15 * j;
      EXPECT_LT(Dist(AtS(g, u, v), AtS(f, u, v)), 1e-12);
    }
  const surface before = *f;
  EXPECT_NE(N_igsscp(f, 0.9, 0.2, -1, 2, s()), 0);  // the range before the caller checks it
  EXPECT_TRUE(ErrorIs(6, "N_IGSSCP"));
  EXPECT_EQ(std::memcmp(&before, f, sizeof before), 0);
  // The in-place cut leaves u in [0.1, 0.5] and v in [0.5, 2].
  ASSERT_EQ(N_igsscp(f, 0.1, 0.5, 0.5, 2, s()), 0);
  U_surpar(f, &u0, &u1, &v0, &v1);
  EXPECT_EQ(u1, 0.5);
  EXPECT_EQ(v0, 0.5);
  // (0.3, 1.0) lies inside both the first cut g and the reduced f, so both must reproduce the same
  // point of the original patch.
  EXPECT_LT(Dist(AtS(f, 0.3, 1.0), AtS(g, 0.3, 1.0)), 1e-12);
}

TEST(NurbsIsoCurve, BoundaryPolesBitForBitAndInteriorValues) {
  Stack s;
  surface* f = WavyPatch(s());
  ASSERT_NE(f, nullptr);
  curve* iso = S_getcus(s());
  // Direction 1 at v = -1 gives the first column of poles; memcmp shows they are copied bit for
  // bit, with no recomputation.
  ASSERT_EQ(N_tooscx(f, -1.0, 1, iso, s()), 0);  // along u at the low v boundary
  ASSERT_EQ(iso->n, f->n);
  for (int32_t i = 0; i <= f->n; ++i)
    EXPECT_EQ(std::memcmp(&iso->P[i], &f->P[i][0], sizeof(cpoint)), 0) << i;
  // Direction 2 at u = 1.0 takes the last row, f->P[f->n][j].
  ASSERT_EQ(N_tooscx(f, 1.0, 2, iso, s()), 0);  // along v at the high u boundary
  for (int32_t j = 0; j <= f->m; ++j)
    EXPECT_EQ(std::memcmp(&iso->P[j], &f->P[f->n][j], sizeof(cpoint)), 0);
  // An interior iso-curve is checked at 13 values of v, from -1 to 2.
  ASSERT_EQ(N_tooscx(f, 0.55, 2, iso, s()), 0);
  for (int j = 0; j <= 12; ++j) {
    const double v = -1 + 0.25 * j;
    EXPECT_LT(Dist(At(iso, v), AtS(f, 0.55, v)), 1e-13) << v;
  }
  // Direction 3 gives type 7, and u = 2.5, beyond the domain, gives type 6.
  EXPECT_NE(N_tooscx(f, 0.5, 3, iso, s()), 0);
  EXPECT_TRUE(ErrorIs(7));
  EXPECT_NE(N_tooscx(f, 2.5, 1, iso, s()), 0);
  EXPECT_TRUE(ErrorIs(6));
}

// The reversed curve keeps the range [0, 3], with r(t) = c(3 - t), and its first pole is c's last
// pole, bit for bit.
TEST(NurbsReverse, CurvesAndSurfacesKeepTheirRange) {
  Stack s;
  curve* c = WavyCurve(s());
  curve* r = S_getcus(s());
  ASSERT_EQ(N_currev(c, r, s()), 0);
  ASSERT_TRUE(ValidRecord(r));
  double a, b;
  Range(r, a, b);
  EXPECT_EQ(a, 0.0);
  EXPECT_EQ(b, 3.0);
  for (int i = 0; i <= 30; ++i) {
    const double t = 0.1 * i;
    EXPECT_LT(Dist(At(r, t), At(c, 3.0 - t)), 1e-12);
  }
  EXPECT_EQ(std::memcmp(&r->P[0], &c->P[c->n], sizeof(cpoint)), 0);
  surface* f = WavyPatch(s());
  surface* g = S_getsus(s());
  // Reversing v over [-1, 2] sends -0.5 to 1.5; the in-place reversal of u over [0, 1] then sends
  // 0.3 to 0.7.
  ASSERT_EQ(N_surrev(f, 2, g, s()), 0);
  EXPECT_LT(Dist(AtS(g, 0.3, -0.5), AtS(f, 0.3, 1.5)), 1e-12);
  ASSERT_EQ(N_surrev(g, 1, g, s()), 0);  // in place
  EXPECT_LT(Dist(AtS(g, 0.3, -0.5), AtS(f, 0.7, 1.5)), 1e-12);
  // Direction 0 is refused with type 7.
  EXPECT_NE(N_surrev(g, 0, g, s()), 0);
  EXPECT_TRUE(ErrorIs(7));
}

TEST(NurbsG1, PiecesOfASquareAndOfACircle) {
  Stack s;
  // A closed degree-1 square: each inner knot is a 90-degree corner, so there are three breaks,
  // and iv receives a (start, end) pair for each of the four intervals.
  curve* sq =
      BuildCurve(s(), 1, {0, 0, 1, 2, 3, 4, 4}, {Pt(0, 0), Pt(1, 0), Pt(1, 1), Pt(0, 1), Pt(0, 0)});
  ASSERT_NE(sq, nullptr);
  double* iv = nullptr;
  int32_t count = -1;
  ASSERT_EQ(N_curg1s(sq, 1, &iv, &count, s()), 0);
  ASSERT_EQ(count, 3);  // four intervals
  const double expected[8] = {0, 1, 1, 2, 2, 3, 3, 4};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(iv[i], expected[i]);
  curve* circle = S_getcus(s());
  const point o = Pt(0, 0), x = Pt(1, 0), y = Pt(0, 1);
  ASSERT_EQ(N_concir(&o, &x, &y, 2.0, 0, 360, 2, circle, s()), 0);
  // A full circle has no break: count 0 and the single interval [0, 1].
  ASSERT_EQ(N_curg1s(circle, 1, &iv, &count, s()), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(iv[0], 0.0);
  EXPECT_EQ(iv[1], 1.0);
  // A collinear corner (double knot, poles on one line) is no break; a small turn is.
  curve* straight = BuildCurve(s(), 2, {0, 0, 0, 1, 1, 2, 2, 2},
                               {Pt(0, 0), Pt(1, 0), Pt(2, 0), Pt(3, 0), Pt(4, 1e-5)});
  // The double knot at 1 puts the curve at the pole (2, 0), and the poles on either side lie on
  // one line, so the tangent keeps its direction even though the last pole leaves the line.
  ASSERT_EQ(N_curg1s(straight, 1, &iv, &count, s()), 0);
  EXPECT_EQ(count, 0);
  curve* bent = BuildCurve(s(), 2, {0, 0, 0, 1, 1, 2, 2, 2},
                           {Pt(0, 0), Pt(1, 0), Pt(2, 0), Pt(3, 1e-5), Pt(4, 1e-5)});
  // Raising the pole (3, 0) to (3, 1e-5) turns the tangent by about 1e-5 at t = 1, and this is
  // reported as one break ending the first interval at 1.0.
  ASSERT_EQ(N_curg1s(bent, 1, &iv, &count, s()), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(iv[1], 1.0);
}

TEST(NurbsEdits, MoveEndReknotDimensionsCopiesAndClosure) {
  Stack s;
  curve* c = WavyCurve(s());
  curve* moved = S_getcus(s());
  const point p = Pt(9.5, 0.5, 3.5);
  // End 2 moves the point at t = 3 onto p, and N_curevn confirms that x is now 9.5.
  ASSERT_EQ(N_curmep(c, &p, 2, 123.0, 1, &p, 1, moved, s(), s()), 0);
  point e;
  N_curevn(moved, 3.0, 1, &e);
  EXPECT_EQ(e.x, 9.5);
  EXPECT_EQ(moved->P[moved->n].w, c->P[c->n].w);                 // the weight stays
  EXPECT_EQ(c->P[c->n].x, 9.0);                                  // the source is untouched
  ASSERT_EQ(N_curmep(c, &p, 1, 0.0, 1, &p, 1, c, s(), s()), 0);  // in place, the start
  EXPECT_EQ(c->P[0].z, 3.5);
  // End 3 is refused with type 7.
  EXPECT_NE(N_curmep(c, &p, 3, 0.0, 1, &p, 1, c, s(), s()), 0);
  EXPECT_TRUE(ErrorIs(7));

  const double range[2] = {-2, 10};
  const point before = At(c, 1.2);
  // Mapping [0, 3] onto [-2, 10] scales parameters by 4: t = 1.2 moves to -2 + 4.8 = 2.8, where
  // the same point must still be found.
  ASSERT_EQ(U_curkts(c, range), 0);
  double a, b;
  Range(c, a, b);
  EXPECT_EQ(a, -2.0);
  EXPECT_EQ(b, 10.0);
  EXPECT_LT(Dist(At(c, -2 + 1.2 * 4), before), 1e-12);
  // A range with equal ends is refused with type 6.
  const double inverted[2] = {1, 1};
  EXPECT_NE(U_curkts(c, inverted), 0);
  EXPECT_TRUE(ErrorIs(6, "U_CURKTS"));

  curve* copy = S_getcus(s());
  ASSERT_EQ(U_curcop(c, copy, s()), 0);
  // The copy has its own pole array holding the same bytes.
  EXPECT_NE(copy->P, c->P);
  EXPECT_EQ(std::memcmp(copy->P, c->P, sizeof(cpoint) * (c->n + 1)), 0);
  EXPECT_EQ(U_iscur3(copy), 1);
  // Converting to 2D writes GX_NO_Z into z and makes U_iscur3 return 0; converting back sets z to
  // 0.0.
  ASSERT_EQ(U_cur3t2(copy), 0);
  EXPECT_EQ(U_iscur3(copy), 0);
  EXPECT_EQ(copy->P[3].z, GX_NO_Z);
  ASSERT_EQ(U_cur2t3(copy), 0);
  EXPECT_EQ(copy->P[3].z, 0.0);
  EXPECT_EQ(U_iscurr(copy), 1);
  EXPECT_EQ(U_iscurc(copy), 0);
  const point start = EuclidOf(copy->P[0]);
  // Moving the end onto the first pole's Euclidean point makes U_iscurc report closure.
  ASSERT_EQ(N_curmep(copy, &start, 2, 0, 1, &start, 1, copy, s(), s()), 0);
  EXPECT_EQ(U_iscurc(copy), 1);

  surface* f = WavyPatch(s());
  const point q = AtS(f, 0.3, 0.8);
  const double box[4] = {5, 6, 10, 20};
  // Direction 1 rescales u alone, to [5, 6], and v keeps its start at -1.
  ASSERT_EQ(U_surkts(f, box, 1), 0);  // u only
  double u0, u1, v0, v1;
  U_surpar(f, &u0, &u1, &v0, &v1);
  EXPECT_EQ(u0, 5.0);
  EXPECT_EQ(v0, -1.0);
  // The swap exchanges the parameters: the old (0.3, 0.8) became (5.3, 0.8) after the rescaling
  // and is now (0.8, 5.3), and the u degree becomes 3.
  ASSERT_EQ(U_swapuv(f, s()), 0);
  EXPECT_LT(Dist(AtS(f, 0.8, 5.3), q), 1e-12);
  EXPECT_EQ(f->p, 3);
  // Direction 4 is refused with type 7.
  EXPECT_NE(U_surkts(f, box, 4), 0);
  EXPECT_TRUE(ErrorIs(7));
  EXPECT_EQ(U_issurc(f, 1), 0);
  EXPECT_EQ(U_issurr(f), 1);
}

}  // namespace
