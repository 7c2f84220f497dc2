// Points, vectors, lines, boxes and matrices: the A_, G_ and M_ functions, the transforms the
// library builds and their application to points and records.
#include <cfloat>
#include <cstring>

#include "NurbsTestSupport.h"

using namespace nurbstest;

namespace {

TEST(NurbsPoints, ControlPointsKeepTheirMarks) {
  // Four kinds: 2-D / 3-D, polynomial / rational; extraction resolves the marks, and rebuilding
  // with the marks for what the kind lacks gives the same bytes.
  const cpoint kinds[4] = {{1.5, -2.25, GX_NO_Z, GX_NO_WEIGHT},
                           {1.5, -2.25, 0.125, GX_NO_WEIGHT},
                           {1.5, -2.25, GX_NO_Z, 0.75},
                           {1.5, -2.25, 7.0, 3.0}};
  for (const cpoint& c : kinds) {
    double x, y, z, w;
    ASSERT_EQ(A_extcpc(&c, &x, &y, &z, &w), 0);
    EXPECT_EQ(z, c.z == GX_NO_Z ? 0.0 : c.z);
    EXPECT_EQ(w, c.w == GX_NO_WEIGHT ? 1.0 : c.w);
    cpoint back;
    A_getcpt(x, y, c.z == GX_NO_Z ? DBL_MAX : z, c.w == GX_NO_WEIGHT ? -DBL_MAX : w, &back);
    EXPECT_EQ(std::memcmp(&back, &c, sizeof c), 0);
    point e;
    double we;
    A_euccpt(&c, &e, &we);
    EXPECT_EQ(we, w);
    EXPECT_EQ(e.z, z);
  }
  point p = Pt(1, 2, 3);
  cpoint poly, weighted;
  A_poicpt(&p, &poly);
  A_weight(&p, 2.5, &weighted);
  EXPECT_EQ(poly.w, GX_NO_WEIGHT);
  EXPECT_EQ(weighted.w, 2.5);
  point q;
  A_cirpoi(&p, 2, &p, -1, &p, &q);  // p + 2p - p
  EXPECT_EQ(q.y, 4.0);
  A_compoi(0.25, &p, 0.75, &q, &q);
  EXPECT_EQ(q.x, 0.25 * 1 + 0.75 * 2);
  A_updpoi(&q, 2.0, &p);
  EXPECT_EQ(q.z, 0.25 * 3 + 0.75 * 6 + 6);
  double w;
  EXPECT_EQ(A_extwei(nullptr, &w), 1);  // null: status 1, no error set
}

TEST(NurbsVectors, ProductsLengthsAndDistances) {
  const point a = Pt(1, 0, 0), b = Pt(0, 2, 0);
  point c;
  double d;
  G_veccro(&a, &b, &c);
  EXPECT_EQ(c.z, 2.0);
  G_vecdot(&a, &b, &d);
  EXPECT_EQ(d, 0.0);
  G_vecmag(&b, &d);
  EXPECT_EQ(d, 2.0);
  G_vecscp(&b, -0.5, &c);
  EXPECT_EQ(c.y, -1.0);
  G_vecpfv(&a, &b, &c);
  EXPECT_EQ(c.x + c.y, 3.0);
  G_vecmak(1, 2, 3, &c);
  EXPECT_EQ(c.z, 3.0);
  point n = Pt(0, 0, -5);
  EXPECT_EQ(G_vecnor(&n, &d), 0);
  EXPECT_EQ(d, 5.0);
  EXPECT_EQ(n.z, -1.0);
  EXPECT_EQ(G_veccos(&a, &b, &d), 0);
  EXPECT_EQ(d, 0.0);
  const point zero = Pt(0, 0, 0);
  EXPECT_NE(G_veccos(&a, &zero, &d), 0);
  EXPECT_TRUE(ErrorIs(11, "G_VECCOS"));
  EXPECT_EQ(G_arepos(&zero, &zero), 1);
  const point tiny = Pt(1e-16, 0, 0), small = Pt(1e-14, 0, 0);
  EXPECT_EQ(G_arepos(&tiny, &zero), 1);
  EXPECT_EQ(G_arepos(&small, &zero), 0);
  EXPECT_EQ(G_dispop(&a, &b, &d), 0);
  EXPECT_DOUBLE_EQ(d, std::sqrt(5.0));
  const point p = Pt(5, 3, 0);
  G_dispab(&p, &zero, &a, &d);  // beyond the segment's end: to the end point
  EXPECT_DOUBLE_EQ(d, 5.0);
  EXPECT_EQ(G_disqab(&p, &zero, &a, &d), 0);  // the unbounded line
  EXPECT_EQ(d, 3.0);
  EXPECT_NE(G_disqab(&p, &a, &a, &d), 0);
  EXPECT_TRUE(ErrorIs(11));
  const cpoint c1 = {0, 0, GX_NO_Z, 2.0}, c2 = {3, 4, GX_NO_Z, GX_NO_WEIGHT};
  G_discpp(&c1, &c2, &d);
  EXPECT_EQ(d, 5.0);
  EXPECT_NE(G_veccro(nullptr, &b, &c), 0);
  EXPECT_TRUE(ErrorIs(14, "G_VECCRO"));
}

TEST(NurbsLines, IntersectionsAndProjections) {
  line l1, l2;
  const point o = Pt(0, 0, 0), x = Pt(2, 0, 0), p = Pt(1, -1, 0), up = Pt(0, 4, 0);
  G_makln2(&o, &x, 0, &l1);   // the x axis, direction length 2
  G_makln2(&p, &up, 0, &l2);  // x = 1
  point at;
  double s, t;
  short found;
  ASSERT_EQ(G_intlnl(&l1, &l2, &at, &s, &t, &found), 0);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(at.x, 1.0);
  EXPECT_EQ(s, 0.5);   // in units of the direction (2, 0, 0)
  EXPECT_EQ(t, 0.25);  // in units of (0, 4, 0)
  // Bounded lines that do not reach each other: flag 0.
  const point far = Pt(5, -1, 0), far2 = Pt(5, 1, 0);
  G_makln1(&o, &x, 1, &l1);
  G_makln1(&far, &far2, 1, &l2);
  ASSERT_EQ(G_intlnl(&l1, &l2, &at, &s, &t, &found), 0);
  EXPECT_EQ(found, 0);
  // Parallel lines: status 1, error 11 labelled G_INTLNL.
  G_makln2(&p, &x, 0, &l2);
  EXPECT_NE(G_intlnl(&l1, &l2, &at, &s, &t, &found), 0);
  EXPECT_TRUE(ErrorIs(11, "G_INTLNL"));
  point foot;
  const point q = Pt(3, 7, 1);
  G_makln2(&o, &x, 0, &l1);
  ASSERT_EQ(G_prjpln(&q, &l1, &foot), 0);
  EXPECT_EQ(foot.x, 3.0);
  EXPECT_EQ(foot.y, 0.0);
  double d;
  line axis{o, Pt(0, 0, 1), 0};  // a record made by hand, as the callers do
  ASSERT_EQ(G_displn(&q, &axis, &d), 0);
  EXPECT_DOUBLE_EQ(d, std::sqrt(58.0));
  line degenerate{o, Pt(0, 0, 0), 0};
  EXPECT_NE(G_prjpln(&q, &degenerate, &foot), 0);
  EXPECT_TRUE(ErrorIs(11));
  point bp, bd;
  short bounded;
  G_makln1(&o, &x, 1, &l1);
  G_linbre(&l1, &bp, &bd, &bounded);
  EXPECT_EQ(bounded, 1);
  EXPECT_EQ(bd.x, 2.0);
}

TEST(NurbsBoxes, BoundsAndDiagonal) {
  const minmaxbox b{-1, 2, 0, 4, 5, 5};
  double v[6], d;
  G_boxbre(&b, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
  EXPECT_EQ(v[1], 2.0);
  EXPECT_EQ(v[4], 5.0);
  G_boxdia(&b, &d);
  EXPECT_EQ(d, 5.0);
}

TEST(NurbsMatrices, UnsetStorageAndProducts) {
  Stack s;
  rmatrix a, b, c;
  M_inirma(&a);
  EXPECT_EQ(M_isrman(&a), 1);
  EXPECT_EQ(M_rmarmp(&a), nullptr);
  point p = Pt(1, 2, 3), q;
  EXPECT_EQ(A_trapoi(&p, &a, &q), 0);  // unset: the identity
  EXPECT_EQ(q.z, 3.0);
  ASSERT_EQ(M_getrma(&a, 3, 3, 0, 4, s()), 0);
  EXPECT_EQ(M_isrman(&a), 0);
  EXPECT_EQ(a.size3, 4);
  // a: translation by (1, 0, 0); b: scale x by 2 (rows). a * b applies b first.
  for (int i = 0; i < 4; ++i) a.rows[i][i] = 1;
  a.rows[0][3] = 1;
  M_inirma(&b);
  ASSERT_EQ(M_getrma(&b, 3, 3, 0, 4, s()), 0);
  for (int i = 0; i < 4; ++i) b.rows[i][i] = 1;
  b.rows[0][0] = 2;
  M_inirma(&c);
  ASSERT_EQ(M_rmamul(&a, &b, &c, s()), 0);
  A_trapoi(&p, &c, &q);
  EXPECT_EQ(q.x, 3.0);                      // 2 * 1 + 1
  ASSERT_EQ(M_rmamul(&b, &a, &b, s()), 0);  // into one of its factors
  A_trapoi(&p, &b, &q);
  EXPECT_EQ(q.x, 4.0);  // (1 + 1) * 2
  rmatrix unset;
  M_inirma(&unset);
  ASSERT_EQ(M_rmamul(&unset, &a, &c, s()), 0);  // identity * a
  EXPECT_EQ(c.rows[0][3], 1.0);
  rmatrix both;
  M_inirma(&both);
  ASSERT_EQ(M_rmamul(&unset, &unset, &both, s()), 0);
  EXPECT_EQ(M_isrman(&both), 1);
  // The scaling of the homogeneous weight: element [3][3] = 1 / s divides.
  a.rows[0][3] = 0;
  a.rows[3][3] = 0.5;
  A_trapoi(&p, &a, &q);
  EXPECT_EQ(q.y, 4.0);
  rmatrix odd;
  M_inirma(&odd);
  ASSERT_EQ(M_getrma(&odd, 2, 1, 0, 0, s()), 0);
  EXPECT_NE(M_rmamul(&a, &odd, &c, s()), 0);  // 4 x 4 times 3 x 2
  EXPECT_TRUE(ErrorIs(14));
  EXPECT_NE(M_getrma(&odd, 3, 3, 7, 4, s()), 0);  // no storage kind 7
  EXPECT_TRUE(ErrorIs(14));
}

TEST(NurbsMatrices, FrameRotationTranslationAndIges124) {
  Stack s;
  rmatrix m;
  M_inirma(&m);
  // The frame at (1, 2, 3) with axes y, -x, z carried onto the standard frame: a point at local
  // coordinates (a, b, c) of it ends at (a, b, c).
  const point o = Pt(1, 2, 3), x = Pt(0, 2, 0), y = Pt(-1, 0, 0), z = Pt(0, 0, 5);
  const point O = Pt(0, 0, 0), X = Pt(1, 0, 0), Y = Pt(0, 1, 0), Z = Pt(0, 0, 1);
  ASSERT_EQ(G_traort(&o, &x, &y, &z, &O, &X, &Y, &Z, &m, s()), 0);
  const point local =
      Pt(1 + 0.5 * 0 - 2 * 1, 2 + 0.5 * 1 + 2 * 0, 3 + 7);  // o + .5 x' - 2 y' + 7 z'
  point q;
  A_trapoi(&local, &m, &q);
  EXPECT_NEAR(q.x, 0.5, 1e-15);
  EXPECT_NEAR(q.y, 2.0, 1e-15);
  EXPECT_NEAR(q.z, 7.0, 1e-15);
  const point bad = Pt(0, 0, 0);
  EXPECT_NE(G_traort(&o, &bad, &y, &z, &O, &X, &Y, &Z, &m, s()), 0);
  EXPECT_TRUE(ErrorIs(11, "G_TRAORT"));
  // A quarter turn about the vertical axis through (1, 0, 0), right-handed.
  rmatrix r;
  M_inirma(&r);
  const point c = Pt(1, 0, 0), up = Pt(0, 0, 2), p = Pt(2, 0, 5);
  ASSERT_EQ(G_tragnr(&c, &up, 90, &r, s()), 0);
  A_trapoi(&p, &r, &q);
  EXPECT_EQ(q.x, 1.0);
  EXPECT_EQ(q.y, 1.0);
  EXPECT_EQ(q.z, 5.0);
  rmatrix t;
  M_inirma(&t);
  ASSERT_EQ(G_tratrl(&c, &p, &t, s()), 0);
  A_trapoi(&O, &t, &q);
  EXPECT_EQ(q.x, 1.0);
  EXPECT_EQ(q.z, 5.0);
  const double M[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 2}}, T[3] = {10, 20, 30};
  rmatrix g;
  M_inirma(&g);
  ASSERT_EQ(N_igs124(M, T, &g, s()), 0);
  A_trapoi(&p, &g, &q);
  EXPECT_EQ(q.x, 10.0);
  EXPECT_EQ(q.y, 22.0);
  EXPECT_EQ(q.z, 40.0);
}

TEST(NurbsMatrices, RecordsFollowTheirTransforms) {
  Stack s;
  curve* line = S_getcus(s());
  ASSERT_EQ(N_igs110(0, 0, 0, 1, 1, 0, line, s()), 0);
  U_cur3t2(line);  // a 2-D record
  rmatrix m;
  M_inirma(&m);
  EXPECT_EQ(N_curtra(line, &m), 0);  // unset: nothing moves
  const point c = Pt(0, 0, 0), z = Pt(0, 0, 1), x = Pt(1, 0, 0);
  ASSERT_EQ(G_tragnr(&c, &z, 90, &m, s()), 0);
  ASSERT_EQ(N_curtra(line, &m), 0);
  EXPECT_EQ(U_iscur3(line), 0);  // turning in the plane keeps it 2-D
  EXPECT_EQ(line->P[1].x, -1.0);
  ASSERT_EQ(G_tragnr(&c, &x, 90, &m, s()), 0);
  ASSERT_EQ(N_curtra(line, &m), 0);
  EXPECT_EQ(U_iscur3(line), 1);  // a z became nonzero
  EXPECT_EQ(line->P[1].z, 1.0);
  // A projective row scales the weights so that the geometry follows exactly.
  rmatrix pr;
  M_inirma(&pr);
  ASSERT_EQ(M_getrma(&pr, 3, 3, 0, 4, s()), 0);
  for (int i = 0; i < 4; ++i) pr.rows[i][i] = 1;
  pr.rows[3][0] = 0.5;
  curve* seg = S_getcus(s());
  ASSERT_EQ(N_igs110(0, 0, 0, 2, 0, 0, seg, s()), 0);
  ASSERT_EQ(N_curtra(seg, &pr), 0);
  EXPECT_EQ(U_iscurr(seg), 1);
  point mid;
  N_curevn(seg, 0.5, 2, &mid);
  point expected = Pt(1, 0, 0);
  A_trapoi(&expected, &pr, &expected);
  EXPECT_NEAR(mid.x, expected.x, 1e-15);
  surface* sf = S_getsus(s());
  ASSERT_EQ(U_surchk(sf, 1, 1, 1, 1, 3, 3, "TEST", s()), 0);
  const double U[4] = {0, 0, 1, 1};
  std::memcpy(sf->U, U, sizeof U);
  std::memcpy(sf->V, U, sizeof U);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) A_getcpt(i, j, 1, GX_NO_WEIGHT, &sf->P[i][j]);
  const point f = Pt(2, 3, 4);
  ASSERT_EQ(N_sursca(sf, &f), 0);
  EXPECT_EQ(sf->P[1][1].x, 2.0);
  EXPECT_EQ(sf->P[1][1].y, 3.0);
  EXPECT_EQ(sf->P[1][1].z, 4.0);
  ASSERT_EQ(N_surtra(sf, &m), 0);  // a quarter turn about x
  EXPECT_EQ(sf->P[1][1].y, -4.0);
}

}  // namespace
