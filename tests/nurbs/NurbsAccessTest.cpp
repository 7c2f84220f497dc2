// The record accessors and initialisers, and the refusal of null inputs by the approximation,
// projection, fitting, extension and clean-up functions (type 14, nothing changed).
#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>

#include "NurbsTestSupport.h"

using namespace nurbstest;

namespace {

TEST(NurbsAccess, AccessorsGiveTheRecordsOwnArrays) {
  Stack s;
  // The curve has degree 2, 7 knots, 4 poles and weights (1, 2, 1, 1).
  curve* c = BuildCurve(s(), 2, {0, 0, 0, 1, 2, 2, 2}, {Pt(0, 0), Pt(1, 1), Pt(2, 0), Pt(3, 1)},
                        {1, 2, 1, 1});
  ASSERT_NE(c, nullptr);
  int32_t n = 0, k = 0;
  int16_t p = 0;
  cpoint* P = nullptr;
  double* U = nullptr;
  ASSERT_EQ(U_curbre(c, &n, &P, &p, &k, &U), 0);
  // n is the last pole index (4 poles) and k is the last knot index (7 knots).
  EXPECT_EQ(n, 3);
  EXPECT_EQ(p, 2);
  EXPECT_EQ(k, 6);
  // The accessors hand out the record's own pointers, not copies, so the pointers are compared
  // directly.
  EXPECT_EQ(P, c->P);
  EXPECT_EQ(U, c->U);
  cpoint* P2 = nullptr;
  double* U2 = nullptr;
  ASSERT_EQ(U_curpwu(c, &P2, &U2), 0);
  EXPECT_EQ(P2, P);
  ASSERT_EQ(U_curpol(c, &n, &P2), 0);
  EXPECT_EQ(n, 3);
  ASSERT_EQ(U_curknt(c, &k, &U2), 0);
  EXPECT_EQ(U2, U);
  knotrec kr;
  ASSERT_EQ(U_curknp(c, &kr), 0);
  EXPECT_EQ(kr.m, 6);
  EXPECT_EQ(kr.U, U);
  ASSERT_EQ(U_curdeg(c, &p), 0);
  EXPECT_EQ(p, 2);
  ASSERT_EQ(U_curbre(c, nullptr, nullptr, &p, nullptr, nullptr), 0);  // outputs may be omitted
  // Writable: an edit through the arrays is the record's.
  P[1].x = 1.5;
  EXPECT_EQ(c->P[1].x, 1.5);
  double x, y, z;
  // The pole was built from two coordinates, so z reads back as 0.
  ASSERT_EQ(A_exteco(&P[1], &x, &y, &z), 0);
  EXPECT_EQ(x, 1.5);
  EXPECT_EQ(z, 0.0);

  // The surface has degrees 1 and 2 and a 2 by 3 net. n = 1 and m = 2 are the last pole indices,
  // and r = 3 and t = 5 are the last indices of the 4 and 6 knots.
  surface* f = BuildSurface(s(), 1, 2, {0, 0, 1, 1}, {0, 0, 0, 1, 1, 1},
                            {{Pt(0, 0), Pt(0, 1), Pt(0, 2)}, {Pt(1, 0), Pt(1, 1), Pt(1, 2)}});
  ASSERT_NE(f, nullptr);
  int32_t m = 0, r = 0, t = 0;
  int16_t q = 0;
  cpoint** net = nullptr;
  double* V = nullptr;
  ASSERT_EQ(U_surbre(f, &n, &m, &net, &p, &q, &r, &t, &U, &V), 0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(m, 2);
  EXPECT_EQ(p, 1);
  EXPECT_EQ(q, 2);
  EXPECT_EQ(r, 3);
  EXPECT_EQ(t, 5);
  EXPECT_EQ(net, f->P);
  cpoint** net2 = nullptr;
  ASSERT_EQ(U_surpwu(f, &net2, &U2, &V), 0);
  EXPECT_EQ(net2, net);
  ASSERT_EQ(U_surknt(f, &r, &t, &U2, &V), 0);
  EXPECT_EQ(V, f->V);
  ASSERT_EQ(U_surdeg(f, &p, &q), 0);
  EXPECT_EQ(q, 2);

  // Empty and null records: status 1, the pending error untouched.
  E_seterr(4, "KEEP");
  curve empty;
  // U_inicur marks the record empty with n = -1, and U_curbre then refuses it just as it refuses a
  // null record.
  U_inicur(&empty);
  EXPECT_EQ(empty.n, -1);
  EXPECT_EQ(U_curbre(&empty, &n, &P, &p, &k, &U), 1);
  EXPECT_EQ(U_curbre(nullptr, &n, &P, &p, &k, &U), 1);
  surface none;
  U_inisur(&none);
  EXPECT_EQ(none.P, nullptr);
  EXPECT_EQ(U_surdeg(&none, &p, &q), 1);
  // The rational test and the surface test return 0 for empty records rather than failing.
  EXPECT_EQ(U_iscurr(&empty), 0);
  EXPECT_EQ(U_issurc(&none, 1), 0);
  // The failed accessors did not overwrite error 4, which was set before them.
  EXPECT_TRUE(ErrorIs(4, "KEEP"));
  E_clrerr();

  cfunction fn;
  // Filling fn with a nonzero byte pattern means the checks pass only if U_inicfn itself wrote n
  // and c.
  std::memset(&fn, 0x5A, sizeof fn);
  ASSERT_EQ(U_inicfn(&fn), 0);
  EXPECT_EQ(fn.n, -1);
  EXPECT_EQ(fn.c, nullptr);
  gcprec g;
  ASSERT_EQ(U_inigcp(&g), 0);
  EXPECT_TRUE(std::isnan(g.start));
  EXPECT_EQ(g.samples, 0);
  point o;
  ASSERT_EQ(A_getpoi(1, 2, 3, &o), 0);
  EXPECT_EQ(o.z, 3.0);
}

// The curve record of the Gexa text format, written from a record through the accessors.
std::string WriteRecord(const curve* c) {
  // Every output of U_curbre is requested here, since the writer needs the counts, the poles and
  // the knots.
  int32_t n, k;
  int16_t p;
  cpoint* P;
  double* U;
  U_curbre(c, &n, &P, &p, &k, &U);
  const bool rational = U_iscurr(c) == 1, is3d = U_iscur3(c) == 1;
  char line[200];
  // The header holds the last pole index, the degree, a rational flag of 0 or 1, and the dimension
  // 2 or 3.
  std::snprintf(line, sizeof line, "%d %d %d %d\n", n, p, rational ? 1 : 0, is3d ? 3 : 2);
  std::string text = line;
  for (int32_t i = 0; i <= n; ++i) {
    double x, y, z, w;
    A_extcpc(&P[i], &x, &y, &z, &w);
    std::snprintf(line, sizeof line, "%18.16f %18.16f", x, y);
    text += line;
    // Through the comma operator, snprintf fills line first and line is then appended; z and w are
    // written only when the record has them.
    if (is3d) text += (std::snprintf(line, sizeof line, " %18.16f", z), line);
    if (rational) text += (std::snprintf(line, sizeof line, " %18.16f", w), line);
    text += "\n";
  }
  for (int32_t i = 0; i <= k; ++i)
    text += (std::snprintf(line, sizeof line, "%18.16f\n", U[i]), line);
  return text;
}

// Read back as the Gexa reader does: sized by U_curchk, poles through A_getcpt with the marks
// for what the record lacks.
curve* ReadRecord(const std::string& text, stacks* s) {
  std::istringstream in(text);
  int n, p, rational, dimension;
  in >> n >> p >> rational >> dimension;
  curve* c = S_getcus(s);
  // The last knot index n + p + 1 sizes the record. The reader returns null if the stack gives no
  // curve or U_curchk fails.
  if (!c || U_curchk(c, n, p, n + p + 1, "READER", s) != 0) return nullptr;
  cpoint* P;
  double* U;
  U_curpwu(c, &P, &U);
  for (int i = 0; i <= n; ++i) {
    // z and w start as the GX_NO_Z and GX_NO_WEIGHT marks, so a 2D or polynomial pole reaches
    // A_getcpt as the writer's input did.
    double x, y, z = GX_NO_Z, w = GX_NO_WEIGHT;
    in >> x >> y;
    if (dimension == 3) in >> z;
    if (rational == 1) in >> w;
    A_getcpt(x, y, z, w, &P[i]);
  }
  // n + p + 2 knots are read: 7 for n = 3 and p = 2.
  for (int i = 0; i <= n + p + 1; ++i) in >> U[i];
  return c;
}

TEST(NurbsAccess, RecordsOfAllFourKindsWriteReadAndWriteAlike) {
  Stack s;
  // 4 poles and degree 2 give a last knot index of 3 + 2 + 1 = 6, which is 7 knots.
  const std::vector<double> knots = {0, 0, 0, 0.25, 1, 1, 1};
  // Numbers that the 16 decimals of the text hold exactly, so that the records compare too.
  const std::vector<point> poles = {Pt(0.125, 0.25, 0.375), Pt(1.75, -2, 0.25), Pt(3, 0.375, -1),
                                    Pt(4.5, 0, 2)};
  // The loops cover all four record kinds: polynomial or rational, 2D or 3D.
  for (bool rational : {false, true})
    for (bool is3d : {false, true}) {
      SCOPED_TRACE(testing::Message() << rational << is3d);
      curve* c = BuildCurve(s(), 2, knots, poles,
                            rational ? std::vector<double>{1, 0.5, 2, 1} : std::vector<double>{});
      ASSERT_NE(c, nullptr);
      // The 2D case is made by reducing the 3D curve with U_cur3t2.
      if (!is3d) U_cur3t2(c);
      EXPECT_EQ(U_iscurr(c), rational ? 1 : 0);
      EXPECT_EQ(U_iscur3(c), is3d ? 1 : 0);
      const std::string first = WriteRecord(c);
      curve* back = ReadRecord(first, s());
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(WriteRecord(back), first);
      // A bytewise compare is used, so the poles must round-trip to the exact same bits and not
      // just to equal values.
      EXPECT_EQ(std::memcmp(back->P, c->P, sizeof(cpoint) * (c->n + 1)), 0) << first;
      EXPECT_EQ(std::memcmp(back->U, c->U, sizeof(double) * 7), 0);
    }
}

TEST(NurbsRefusal, NullInputsAnswerType14AndChangeNothing) {
  Stack s;
  curve* c = BuildCurve(s(), 1, {0, 0, 1, 1}, {Pt(0, 0), Pt(1, 0)});
  surface* f = BuildSurface(s(), 1, 1, {0, 0, 1, 1}, {0, 0, 1, 1},
                            {{Pt(0, 0), Pt(0, 1)}, {Pt(1, 0), Pt(1, 1)}});
  ASSERT_TRUE(c && f);
  // Copies taken before the calls allow a bytewise check that the refused calls wrote nothing to c
  // or f.
  const curve cBefore = *c;
  const surface fBefore = *f;
  curve* out = S_getcus(s());
  surface* sout = S_getsus(s());
  const point p = Pt(0.5, 0.5), v = Pt(0, 0, 1);
  point q;
  // Every scalar output starts at 7, so any write by a refused call would show.
  double a = 7, b = 7, d = 7;
  short flag = 7, type = 7;
  int32_t g = 7, h = 7;
  surface** patches = nullptr;
  cfunction fn;
  U_inicfn(&fn);
  gcprec rec;
  U_inigcp(&rec);
  double values[4] = {0, 1, 2, 3};
  const struct {
    const char* label;
    std::function<short()> call;
  } cases[] = {
      {"N_APPPCA",
       [&] {
         return N_apppca(nullptr, 0, 1, nullptr, 0, 3, 2, nullptr, 1e-3, 1.0, 1e-6, out, s());
       }},
      {"N_APPOCS", [&] { return N_appocs(nullptr, &v, 1.0, 3, 1, 1, 1e-3, out, s()); }},
      {"N_APPOSS", [&] { return N_apposs(nullptr, 1.0, 2, 2, 4, 1e-3, 1e-3, sout, s()); }},
      {"N_SURTYP",
       [&] {
         return N_surtyp(nullptr, 1e-3, &q, &q, &q, &a, &q, &b, &d, &a, &b, &q, &q, &flag, &flag, &type,
                         &flag, s());
       }},
      {"N_SURBOD", [&] { return N_surbod(nullptr, 1.0, &a, &b, &d); }},
      {"N_TOOSDC", [&] { return N_toosdc(nullptr, &patches, &g, &h, s()); }},
      {"N_ASCSWS",
       [&] { return N_ascsws(c, nullptr, &v, nullptr, nullptr, 0, 0.0, 3, 1, 1e-3, sout, s()); }},
      {"N_GPRSIN", [&] { return N_gprsin(nullptr, &p, 0.5, 0.5, 1e-3, 1e-3, &a, &b, &q); }},
      {"N_GPRGCP", [&] { return N_gprgcp(nullptr, &p, 1.0, 1e-3, 1e-5, &rec, &a, &q, &flag, s()); }},
      {"N_GPRPAL", [&] { return N_gprpal(nullptr, 0.5, 0.005, 1e-3, 2, &a, &b, s()); }},
      {"N_FITGFI", [&] { return N_fitgfi(nullptr, 3, 3, 2, &fn, s()); }},
      {"N_GPRCRP", [&] { return N_gprcrp(c, nullptr, out, s(), s()); }},
      {"N_KNTBAS", [&] { return N_kntbas(nullptr, 0, 1, 0.5, 1, &a); }},
      {"N_KNTAND", [&] { return N_kntand(nullptr, 1, values); }},
      {"N_FITCAE", [&] { return N_fitcae(nullptr, 2, 0, 2, 2, 1e-3, 1, out, s()); }},
      {"N_SURXSD", [&] { return N_surxsd(nullptr, 1.0, 1, 1, 6, s()); }},
      {"N_TOOCRA", [&] { return N_toocra(nullptr, 1e-3, s()); }},
      {"N_TOORDP", [&] { return N_toordp(nullptr, 1e-3, 3, s()); }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.label);
    // Each call must return nonzero and leave error 14 labelled with that function's name.
    EXPECT_NE(k.call(), 0);
    EXPECT_TRUE(ErrorIs(14, k.label));
  }
  EXPECT_EQ(std::memcmp(&cBefore, c, sizeof cBefore), 0);
  EXPECT_EQ(std::memcmp(&fBefore, f, sizeof fBefore), 0);
  // The curve and surface taken from the stack are still empty, at n = -1.
  EXPECT_EQ(out->n, -1);
  EXPECT_EQ(sout->n, -1);
  EXPECT_EQ(a, 7.0);
  EXPECT_EQ(type, 7);
  EXPECT_EQ(patches, nullptr);
  EXPECT_EQ(values[1], 1.0);
}

}  // namespace
