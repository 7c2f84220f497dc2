// Work stacks, the S_ allocators and the pending error.
#include <cfloat>
#include <cstring>
#include <thread>

#include "NurbsTestSupport.h"

using namespace nurbstest;

namespace {

TEST(NurbsStack, InitialiseReleaseAndReuse) {
  stacks s;
  std::memset(&s, 0xA5, sizeof s);  // garbage before N_inurbs
  EXPECT_EQ(N_inurbs(&s), 0);
  EXPECT_EQ(S_bytes(&s), 0u);
  point* p = S_getp1d(0, &s);  // the highest index: one point
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[0].x, 0.0);
  EXPECT_GT(S_bytes(&s), 0u);
  double* big = S_getr1d(1 << 20, &s);  // a block of its own beyond the chunk size
  ASSERT_NE(big, nullptr);
  for (int i = 0; i <= (1 << 20); ++i) ASSERT_EQ(big[i], 0.0);
  EXPECT_EQ(N_enurbs(&s), 0);
  EXPECT_EQ(S_bytes(&s), 0u);
  EXPECT_EQ(N_enurbs(&s), 0);           // twice is harmless
  EXPECT_NE(S_getr1d(3, &s), nullptr);  // and the stack is ready again
  EXPECT_EQ(N_enurbs(&s), 0);
}

// A stack takes from the system about what it holds: a record's own stack (one per kernel curve
// or surface, thousands in a large import) a kilobyte, not a whole chunk of 64 KB; a stack of many
// small blocks grows by chunks as large as what it holds, up to 64 KB.
TEST(NurbsStack, AStackTakesAboutWhatItHolds) {
  Stack small;
  ASSERT_NE(S_getp1d(8, small()), nullptr);  // the poles of a quadratic circle
  EXPECT_LE(S_bytes(small()), 2048u);
  Stack many;
  uint64_t held = 0;
  for (int i = 0; i < 4000; ++i) {
    double* block = S_getr1d(11, many());  // 96 bytes
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[11], 0.0);
    held += 96;
  }
  EXPECT_GE(S_bytes(many()), held);
  EXPECT_LE(S_bytes(many()), held + (uint64_t(1) << 16) + 4096);
}

TEST(NurbsStack, AllocatorsTakeTheHighestIndexAndZeroFill) {
  Stack s;
  point** pp = S_getp2d(1, 2, s());
  double** rr = S_getr2d(2, 0, s());
  int32_t** ii = S_geti2d(0, 3, s());
  int32_t* i1 = S_geti1d(4, s());
  curve** ca = S_getcua(2, s());
  surface** sa = S_getsua(1, s());
  ASSERT_TRUE(pp && rr && ii && i1 && ca && sa);
  for (int i = 0; i <= 1; ++i)
    for (int j = 0; j <= 2; ++j) EXPECT_EQ(pp[i][j].z, 0.0);
  for (int i = 0; i <= 2; ++i) EXPECT_EQ(rr[i][0], 0.0);
  for (int j = 0; j <= 3; ++j) EXPECT_EQ(ii[0][j], 0);
  EXPECT_EQ(i1[4], 0);
  EXPECT_EQ(ca[2], nullptr);
  EXPECT_EQ(sa[1], nullptr);
  pp[1][2].x = 7;  // rows are distinct storage
  EXPECT_EQ(pp[0][2].x, 0.0);
  curve* c = S_getcus(s());
  surface* f = S_getsus(s());
  ASSERT_TRUE(c && f);
  EXPECT_EQ(c->n, -1);
  EXPECT_EQ(f->n, -1);
  rmatrix* m = S_getrma(3, 3, 0, 4, s());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->nr, 3);
  EXPECT_EQ(m->size3, 4);
  EXPECT_EQ(M_isrman(m), 0);
  EXPECT_EQ(m->rows[3][3], 0.0);
}

TEST(NurbsStack, ExhaustionAndRefusals) {
  Stack s;
  S_setlim(s(), 100000);
  E_clrerr();
  EXPECT_NE(S_getr1d(10, s()), nullptr);
  EXPECT_TRUE(NoError());  // a successful S_ call leaves the error alone
  E_seterr(4, "MINE");
  EXPECT_NE(S_getr1d(10, s()), nullptr);
  EXPECT_TRUE(ErrorIs(4, "MINE"));
  E_clrerr();
  EXPECT_EQ(S_getr1d(20000, s()), nullptr);  // 160 kB beyond the 100 kB limit
  EXPECT_TRUE(ErrorIs(9));
  EXPECT_EQ(S_getp1d(-2, s()), nullptr);  // a failing allocator sets its own error
  EXPECT_TRUE(ErrorIs(7, "S_GETP1D"));
  E_clrerr();
  EXPECT_EQ(S_getp2d(2147483646, 2147483646, s()), nullptr);  // sizes beyond 64 bits of bytes
  EXPECT_TRUE(ErrorIs(9));
  stacks never{};
  E_clrerr();
  EXPECT_EQ(S_getr1d(1, &never), nullptr);  // a stack that N_inurbs never readied
  EXPECT_TRUE(ErrorIs(14));
  E_clrerr();
  EXPECT_EQ(S_getr1d(1, nullptr), nullptr);
  EXPECT_TRUE(ErrorIs(14));
}

TEST(NurbsStack, AllocationHookFailsTheKthAllocation) {
  Stack s;
  const int64_t before = S_allocs();
  S_failnt(3);
  EXPECT_NE(S_getr1d(1, s()), nullptr);
  EXPECT_NE(S_getr1d(1, s()), nullptr);
  E_clrerr();
  EXPECT_EQ(S_getr1d(1, s()), nullptr);
  EXPECT_TRUE(ErrorIs(9));
  EXPECT_NE(S_getr1d(1, s()), nullptr);  // the hook fires once
  EXPECT_EQ(S_allocs() - before, 4);
  S_failnt(1);
  S_failnt(0);  // switched off again
  EXPECT_NE(S_getr1d(1, s()), nullptr);
}

TEST(NurbsError, ZeroVectorThenSuccess) {
  point zero = Pt(0, 0, 0);
  EXPECT_NE(G_vecnip(&zero), 0);
  EXPECT_EQ(E_errtyp() + 2150, 2161);
  EXPECT_TRUE(ErrorIs(11, "G_VECNIP"));
  point v = Pt(3, 0, 4);
  EXPECT_EQ(G_vecnip(&v), 0);  // a fallible call clears the error on entry
  EXPECT_EQ(E_errtyp(), -1150);
  EXPECT_EQ(v.x, 0.6);
  // Accessors, predicates and the A_ functions leave a pending error alone.
  EXPECT_NE(G_vecnip(&zero), 0);
  Stack s;
  curve* c = S_getcus(s());
  EXPECT_EQ(N_igs110(0, 0, 0, 1, 0, 0, c, s()), 0);
  EXPECT_NE(G_vecnip(&zero), 0);
  double t0, t1;
  EXPECT_EQ(U_curpar(c, &t0, &t1), 0);
  EXPECT_EQ(U_iscurr(c), 0);
  cpoint cp;
  EXPECT_EQ(A_getcpt(1, 2, 3, 4, &cp), 0);
  EXPECT_EQ(M_isrman(nullptr), 1);
  EXPECT_TRUE(ErrorIs(11));
  EXPECT_EQ(M_chkfop(1.0, 2.0, 4), 0);  // a safe division leaves it too
  EXPECT_TRUE(ErrorIs(11));
  E_clrerr();
  EXPECT_NE(M_chkfop(1.0, 0.0, 4), 0);
  EXPECT_TRUE(ErrorIs(11, "M_CHKFOP"));
  E_clrerr();
  EXPECT_NE(M_chkfop(DBL_MAX, 1e-300, 4), 0);  // the quotient overflows
  EXPECT_NE(M_chkfop(NAN, 1.0, 4), 0);
  E_clrerr();
}

// The error is per thread.
TEST(NurbsError, OnePendingErrorPerThread) {
  E_seterr(5, "MAIN");
  short other = 0;
  std::thread([&] { other = E_errtyp(); }).join();
  EXPECT_EQ(other, -1150);
  EXPECT_TRUE(ErrorIs(5, "MAIN"));
  E_clrerr();
}

}  // namespace
