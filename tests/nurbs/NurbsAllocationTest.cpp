// Every allocating function with the k-th allocation failing, for every k its successful run
// makes: a failure with type 9 that leaves the output record as it was. The sanitizer build
// runs the same sweep under LeakSanitizer.
#include <functional>
#include <string>

#include "NurbsTestSupport.h"

using namespace nurbstest;

namespace {

// Inputs shared by the cases, built before the hook is armed.
struct Inputs {
  curve* cubic;
  curve* line;
  curve* arc;
  curve* square;
  surface* patch;
  rmatrix turn;
};

// Builds every shared input on the given stack. OneRun calls it in its constructor, before the
// test reads S_allocs and before S_failnt arms the failure, so these allocations are neither
// counted nor made to fail. Return codes are not checked here; the clean counting run is what
// exposes a bad input.
Inputs Build(stacks* s) {
  Inputs in;
  // The cubic has 9 knots and 5 poles, since 9 - 3 - 1 = 5, and one weight per pole, the fourth
  // being 0.5.
  in.cubic = BuildCurve(s, 3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1},
                        {Pt(0, 0), Pt(1, 2), Pt(2, -1), Pt(3, 1), Pt(4, 0)}, {1, 2, 1, 0.5, 1});
  in.line = S_getcus(s);
  N_igs110(0, 0, 0, 1, 1, 1, in.line, s);
  const point O = Pt(0, 0), X = Pt(1, 0), Y = Pt(0, 1), Z = Pt(0, 0, 1);
  in.arc = S_getcus(s);
  // The arc has radius 1 about the origin in the x-y plane. The second file's circle test reads
  // the fourth argument of N_concir as this radius.
  N_concir(&O, &X, &Y, 1, 0, 200, 2, in.arc, s);
  // The square is a degree-1 curve of 7 knots and 5 poles whose last pole repeats the first.
  in.square =
      BuildCurve(s, 1, {0, 0, 1, 2, 3, 4, 4}, {Pt(0, 0), Pt(1, 0), Pt(1, 1), Pt(0, 1), Pt(0, 0)});
  // The net holds 4 x 3 poles with z = i * j. Its u knots (7 at degree 2) give 7 - 3 = 4 poles and
  // its v knots (6) give 3, matching the grid's sizes.
  std::vector<std::vector<point>> P(4, std::vector<point>(3));
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) P[i][j] = Pt(i, j, i * j);
  in.patch = BuildSurface(s, 2, 2, {0, 0, 0, 0.5, 1, 1, 1}, {0, 0, 0, 1, 1, 1}, P);
  // `turn` must be initialised by M_inirma before G_tragnr fills it.
  M_inirma(&in.turn);
  G_tragnr(&O, &Z, 30, &in.turn, s);
  return in;
}

// The test matches `name` against literal names to decide which output checks apply to the case.
struct Case {
  const char* name;
  // Runs the call on the stack; answers its status. `fresh` records are made before the run.
  std::function<short(Inputs&, stacks*, curve*, surface*, rmatrix*)> run;
};

const point kO = Pt(0, 0), kX = Pt(1, 0), kY = Pt(0, 1), kZ = Pt(0, 0, 1), kFar = Pt(0, 0, 3);

// Cases that return a pointer, such as S_getp2d, S_getcus and S_getrma, turn it into a status of 0
// when it is non-null and 1 when it is null. That lets every case answer a short status.
std::vector<Case> Cases() {
  return {
      {"S_getp2d",
       [](Inputs&, stacks* s, curve*, surface*, rmatrix*) -> short {
         return S_getp2d(3, 4, s) ? 0 : 1;
       }},
      {"S_getcus",
       [](Inputs&, stacks* s, curve*, surface*, rmatrix*) -> short { return S_getcus(s) ? 0 : 1; }},
      {"S_getrma",
       [](Inputs&, stacks* s, curve*, surface*, rmatrix*) -> short {
         return S_getrma(3, 3, 0, 4, s) ? 0 : 1;
       }},
      {"M_getrma",
       [](Inputs&, stacks* s, curve*, surface*, rmatrix* m) { return M_getrma(m, 3, 3, 0, 4, s); }},
      {"M_rmamul", [](Inputs& in, stacks* s, curve*, surface*,
                      rmatrix* m) { return M_rmamul(&in.turn, &in.turn, m, s); }},
      {"G_traort",
       [](Inputs&, stacks* s, curve*, surface*, rmatrix* m) {
         return G_traort(&kO, &kX, &kY, &kZ, &kFar, &kY, &kX, &kZ, m, s);
       }},
      {"G_tragnr", [](Inputs&, stacks* s, curve*, surface*,
                      rmatrix* m) { return G_tragnr(&kO, &kZ, 10, m, s); }},
      {"G_tratrl",
       [](Inputs&, stacks* s, curve*, surface*, rmatrix* m) { return G_tratrl(&kO, &kFar, m, s); }},
      {"N_igs124",
       [](Inputs&, stacks* s, curve*, surface*, rmatrix* m) {
         // M is the identity and T is a translation of (1, 2, 3).
         const double M[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, T[3] = {1, 2, 3};
         return N_igs124(M, T, m, s);
       }},
      {"N_curtra", [](Inputs& in, stacks*, curve*, surface*,
                      rmatrix*) { return N_curtra(in.cubic, &in.turn); }},
      {"N_surtra", [](Inputs& in, stacks*, curve*, surface*,
                      rmatrix*) { return N_surtra(in.patch, &in.turn); }},
      {"U_curchk", [](Inputs&, stacks* s, curve* c, surface*,
                      rmatrix*) { return U_curchk(c, 4, 3, 8, "T", s); }},
      {"U_surchk", [](Inputs&, stacks* s, curve*, surface* f,
                      rmatrix*) { return U_surchk(f, 3, 2, 2, 1, 6, 4, "T", s); }},
      {"U_curcop", [](Inputs& in, stacks* s, curve* c, surface*,
                      rmatrix*) { return U_curcop(in.cubic, c, s); }},
      {"U_surcop", [](Inputs& in, stacks* s, curve*, surface* f,
                      rmatrix*) { return U_surcop(in.patch, f, s); }},
      {"U_swapuv",
       [](Inputs& in, stacks* s, curve*, surface* f, rmatrix*) {
         // The case copies the patch into f before working on it. A failure in that copy answers
         // 2, so a failed copy still gives a non-zero status. Because the copy writes f, the test
         // does not check f against its fresh state for this case.
         if (U_surcop(in.patch, f, s)) return short(2);
         return U_swapuv(f, s);
       }},
      {"N_currev", [](Inputs& in, stacks* s, curve* c, surface*,
                      rmatrix*) { return N_currev(in.cubic, c, s); }},
      {"N_surrev", [](Inputs& in, stacks* s, curve*, surface* f,
                      rmatrix*) { return N_surrev(in.patch, 2, f, s); }},
      {"N_toocsg", [](Inputs& in, stacks* s, curve* c, surface*,
                      rmatrix*) { return N_toocsg(in.cubic, 0.2, 0.7, c, s, s); }},
      {"N_toossg", [](Inputs& in, stacks* s, curve*, surface* f,
                      rmatrix*) { return N_toossg(in.patch, 0.1, 0.8, 0.2, 0.6, f, s, s); }},
      {"N_igsscp",
       [](Inputs& in, stacks* s, curve*, surface* f, rmatrix*) {
         if (U_surcop(in.patch, f, s)) return short(2);
         return N_igsscp(f, 0.1, 0.8, 0.2, 0.6, s);
       }},
      {"N_tooscx", [](Inputs& in, stacks* s, curve* c, surface*,
                      rmatrix*) { return N_tooscx(in.patch, 0.3, 1, c, s); }},
      {"N_curg1s",
       [](Inputs& in, stacks* s, curve*, surface*, rmatrix*) {
         // iv and n only receive N_curg1s's results, which are ignored.
         double* iv;
         int32_t n;
         return N_curg1s(in.square, 1, &iv, &n, s);
       }},
      {"N_curmep", [](Inputs& in, stacks* s, curve* c, surface*,
                      rmatrix*) { return N_curmep(in.cubic, &kFar, 2, 0, 1, &kFar, 1, c, s, s); }},
      {"N_concir", [](Inputs&, stacks* s, curve* c, surface*,
                      rmatrix*) { return N_concir(&kO, &kX, &kY, 2, 0, 300, 2, c, s); }},
      {"N_conell", [](Inputs&, stacks* s, curve* c, surface*,
                      rmatrix*) { return N_conell(&kO, &kX, &kY, 2, 1, 0, 300, 2, c, s); }},
      {"N_appcir",
       [](Inputs&, stacks* s, curve* c, surface*, rmatrix*) {
         return N_appcir(&kO, &kX, &kY, 2, 0, 300, nullptr, nullptr, 4, 1e-6, 1, c, s);
       }},
      {"N_conarc",
       [](Inputs&, stacks* s, curve* c, surface*, rmatrix*) {
         const point p0 = Pt(-1, 1), d0 = Pt(1, -2), p2 = Pt(2, 4), d2 = Pt(1, 4),
                     m = Pt(0.5, 0.25);
         return N_conarc(&p0, &d0, &p2, &d2, &m, c, s);
       }},
      {"N_cmsrev", [](Inputs& in, stacks* s, curve*, surface* f,
                      rmatrix*) { return N_cmsrev(in.arc, &kO, &kY, 360, 2, f, s); }},
      {"N_igs120", [](Inputs& in, stacks* s, curve*, surface* f,
                      rmatrix*) { return N_igs120(&kO, &kY, in.cubic, 10, 300, f, s); }},
      {"N_igs118", [](Inputs& in, stacks* s, curve*, surface* f,
                      rmatrix*) { return N_igs118(in.line, in.arc, f, s, s); }},
      {"N_cmsrls", [](Inputs& in, stacks* s, curve*, surface* f,
                      rmatrix*) { return N_cmsrls(in.cubic, in.arc, 2, f, s, s); }},
      {"N_igs122", [](Inputs& in, stacks* s, curve*, surface* f,
                      rmatrix*) { return N_igs122(in.cubic, &kFar, f, s); }},
      {"N_igs110", [](Inputs&, stacks* s, curve* c, surface*,
                      rmatrix*) { return N_igs110(0, 0, 0, 1, 2, 3, c, s); }},
      {"N_igs106",
       [](Inputs&, stacks* s, curve* c, surface*, rmatrix*) {
         const point p[3] = {kO, kX, kY};
         return N_igs106(2, p, 6, c, s);
       }},
      {"N_igs104", [](Inputs&, stacks* s, curve* c, surface*,
                      rmatrix*) { return N_igs104(1, 0, 1, 0, 0, -1, 0, 1, 0, 1, 0, 2, c, s); }},
      {"N_igs126",
       [](Inputs&, stacks* s, curve* c, surface*, rmatrix*) {
         const double T[8] = {0, 1, 2, 3, 4, 5, 6, 7}, W[4] = {1, 2, 1, 1};
         const point P[4] = {kO, kX, kY, kFar};
         return N_igs126(3, 3, T, W, P, 3, 3.5, c, s);
       }},
      {"N_igs128",
       [](Inputs&, stacks* s, curve*, surface* f, rmatrix*) {
         const double U[6] = {0, 1, 2, 3, 4, 5}, V[4] = {0, 0, 1, 1}, w[2] = {1, 2};
         const point r[2] = {kO, kX};
         // All four rows share the same two weights and the same two poles.
         const double* W[4] = {w, w, w, w};
         const point* P[4] = {r, r, r, r};
         return N_igs128(3, 1, 1, 1, U, V, W, P, 1.5, 3.5, 0, 1, f, s);
       }},
      {"N_igs102",
       [](Inputs& in, stacks* s, curve* c, surface*, rmatrix*) {
         curve* pieces[2] = {in.cubic, in.square};
         // P[n] is the cubic's last pole and P[0] is the square's first. EuclidOf turns these
         // poles into plain points.
         const point end = EuclidOf(in.cubic->P[in.cubic->n]), start = EuclidOf(in.square->P[0]);
         curve* moved = S_getcus(s);
         const double T[4] = {0, 0, 1, 1}, W[2] = {1, 1};
         const point P[2] = {end, start};
         // The degree-1 segment runs from the cubic's end to the square's start, through knots {0,
         // 0, 1, 1} with unit weights. Replacing the second piece with it makes the pieces meet
         // end to start before N_igs102 joins them. A failure in this setup answers 2 and is still
         // expected to leave error type 9.
         if (!moved || N_igs126(1, 1, T, W, P, 0, 1, moved, s)) return short(2);
         pieces[1] = moved;
         return N_igs102(1, pieces, 6, 0, c, s, s);
       }},
      {"N_apppca",
       [](Inputs&, stacks* s, curve* c, surface*, rmatrix*) {
         // The evaluator never fails, so every failure in this case comes from allocation.
         auto wave = [](double t, point* out) {
           *out = Pt(t, std::sin(t), 0);
           return 0;
         };
         return N_apppca(wave, 0, 3, nullptr, 0, 3, 2, nullptr, 1e-4, 1.0, 1e-6, c, s);
       }},
      {"N_appocs", [](Inputs& in, stacks* s, curve* c, surface*,
                      rmatrix*) { return N_appocs(in.arc, &kZ, 0.25, 2, 1, 1, 1e-5, c, s); }},
      {"N_apposs", [](Inputs& in, stacks* s, curve*, surface* f,
                      rmatrix*) { return N_apposs(in.patch, 0.1, 2, 2, 4, 1e-2, 1e-2, f, s); }},
      {"N_toosdc",
       [](Inputs& in, stacks* s, curve*, surface*, rmatrix*) {
         surface** patches;
         int32_t g, h;
         return N_toosdc(in.patch, &patches, &g, &h, s);
       }},
      {"N_ascsws",
       [](Inputs& in, stacks* s, curve*, surface* f, rmatrix*) {
         return N_ascsws(in.line, in.arc, &kZ, nullptr, nullptr, 0, 0.0, 3, 1, 1e-6, f, s);
       }},
      {"N_fitgfi",
       [](Inputs&, stacks* s, curve*, surface*, rmatrix*) {
         const double v[6] = {0, 0.1, 0.3, 0.6, 0.8, 1};
         cfunction fn;
         // fn must be initialised by U_inicfn before N_fitgfi fills it.
         U_inicfn(&fn);
         return N_fitgfi(v, 5, 3, 2, &fn, s);
       }},
      {"N_gprcrp",
       [](Inputs& in, stacks* s, curve* c, surface*, rmatrix*) {
         double U[8] = {0, 0, 0, 0, 1, 1, 1, 1}, coef[4] = {0, 0.2, 0.6, 1};
         // fn points at the local arrays U (8 knots) and coef (4 values), which live until
         // N_gprcrp returns.
         const cfunction fn{3, 3, U, coef, nullptr};
         return N_gprcrp(in.cubic, &fn, c, s, s);
       }},
      {"N_fitcae",
       [](Inputs&, stacks* s, curve* c, surface*, rmatrix*) {
         point ring[12];
         // The ring holds 12 points on the unit circle, pi/6 apart.
         for (int i = 0; i < 12; ++i) ring[i] = Pt(std::cos(i * kPi / 6), std::sin(i * kPi / 6));
         return N_fitcae(ring, 11, 1, 2, 2, 1e-3, 1, c, s);
       }},
      {"N_surxsd",
       [](Inputs& in, stacks* s, curve*, surface* f, rmatrix*) {
         if (U_surcop(in.patch, f, s)) return short(2);
         return N_surxsd(f, 0.5, 1, 2, 6, s);
       }},
      {"N_toocra",
       [](Inputs& in, stacks* s, curve* c, surface*, rmatrix*) {
         // The cubic is split at 0.3 and then rejoined into c with N_igs102. N_toocra then works
         // on c, so c is written during setup and is exempted from the fresh-output check.
         curve* pieces[2] = {S_getcus(s), S_getcus(s)};
         if (!pieces[0] || !pieces[1] || N_toocsg(in.cubic, 0, 0.3, pieces[0], s, s) ||
             N_toocsg(in.cubic, 0.3, 1, pieces[1], s, s) ||
             N_igs102(1, pieces, 6, 1e-9, c, s, s))
           return short(2);
         return N_toocra(c, 1e-6, s);
       }},
  };
}

// The inputs and fresh outputs of one run, on a stack of its own.
struct OneRun {
  // s is declared first so that it is constructed before in, c and f, which all allocate from it.
  // Members are initialised in declaration order.
  Stack s;
  Inputs in;
  curve* c;
  surface* f;
  rmatrix m;
  // c and f start as fresh records. The test treats an n of -1 as their untouched state.
  OneRun() : in(Build(s())), c(S_getcus(s())), f(S_getsus(s())) { M_inirma(&m); }
  short operator()(const Case& k) { return k.run(in, s(), c, f, &m); }
};

// Each case runs twice over. A clean run counts the allocations the case makes, then one run per
// allocation index fails exactly that allocation.
TEST(NurbsAllocation, EveryAllocationFailureIsType9) {
  for (const Case& k : Cases()) {
    SCOPED_TRACE(k.name);
    int64_t needed;
    {
      // The scope destroys the counting run's stack before the sweep begins.
      OneRun run;
      // The count starts after OneRun is built, so only the case's own allocations are counted.
      // For example, if S_allocs goes from 40 to 43, needed is 3 and the sweep fails allocations
      // 1, 2 and 3 in turn.
      const int64_t before = S_allocs();
      ASSERT_EQ(run(k), 0) << E_errtyp() << " " << E_errlab();
      needed = S_allocs() - before;
      // A case that makes no allocation would leave the sweep empty and test nothing.
      ASSERT_GT(needed, 0);
    }
    for (int64_t n = 1; n <= needed; ++n) {
      // Every index gets a fresh OneRun, so records written by an earlier failed run cannot hide
      // whether this run changed them.
      OneRun run;
      curve* c = run.c;
      surface* f = run.f;
      rmatrix& m = run.m;
      // The hook is armed only around the call and disarmed before the checks. That way the next
      // iteration's OneRun allocates normally.
      S_failnt(n);
      const short status = run(k);
      S_failnt(0);
      EXPECT_NE(status, 0) << "allocation " << n << " of " << needed;
      EXPECT_TRUE(ErrorIs(9)) << "allocation " << n;
      // The name is copied into a std::string so that the != and == tests below compare text
      // rather than pointers.
      const std::string name = k.name;
      // These work on a copy made first.
      if (name != "U_swapuv" && name != "N_igsscp" && name != "N_surxsd" && name != "N_toocra") {
        EXPECT_EQ(c->n, -1) << "allocation " << n;  // the outputs stay as they were
        EXPECT_EQ(f->n, -1) << "allocation " << n;
      }
      // These cases write the matrix m. After a failed run, m must still be recognised by M_isrman
      // (an answer of 1), as it was after the M_inirma call in the constructor.
      if (name[0] == 'M' || name[0] == 'G' || name == "N_igs124") {
        EXPECT_EQ(M_isrman(&m), 1) << "allocation " << n;
      }
    }
  }
}

}  // namespace
