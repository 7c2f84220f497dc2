// The time limit on OCCT's part of a check changes nothing that finishes within it: every figure,
// count, code and text of a check is the same bounded as unbounded, whatever it measures, for
// whole B-reps and single faces, from one thread or several at once. A check that overruns its
// limit says so and leaves its validity unknown, with the native measures as they stand, and the
// next check is made in full.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../entry/EntryTestSupport.h"
#include "CImportData.h"
#include "QkBrepCheck.h"
#include "ZvProcessTestSupport.h"
#include "ZvTestPaths.h"
#include "qk/QkBrep.h"
#include "qk/QkContext.h"
#include "qk/qkos.h"

namespace {

using qkcheck::BrepCheck;
using qkcheck::Measures;

// A limit that every check of these fixtures finishes well within.
constexpr qkcheck::OcctTimeLimit kAmple = {60, 0, 0};
// A limit no check finishes within.
constexpr qkcheck::OcctTimeLimit kNone = {1e-9, 0, 0};

// Sets a limit for the scope, and none after it.
class BoundFor {
 public:
  explicit BoundFor(const qkcheck::OcctTimeLimit& limit) {
    EXPECT_TRUE(qkcheck::SetOcctTimeLimit(limit));
  }
  ~BoundFor() { qkcheck::SetOcctTimeLimit({}); }
  BoundFor(const BoundFor&) = delete;
  BoundFor& operator=(const BoundFor&) = delete;
};

// Every field of two checks alike, to the bit.
void ExpectSame(const BrepCheck& a, const BrepCheck& b, const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(a.nativeCode, b.nativeCode);
  EXPECT_EQ(a.occtCode, b.occtCode);
  EXPECT_EQ(a.problem, b.problem);
  EXPECT_EQ(a.solid, b.solid);
  EXPECT_EQ(a.valid, b.valid);
  EXPECT_EQ(a.bridgeFailed, b.bridgeFailed);
  EXPECT_EQ(a.occtChecked, b.occtChecked);
  EXPECT_EQ(a.occtAreaTaken, b.occtAreaTaken);
  EXPECT_EQ(a.occtVolumeTaken, b.occtVolumeTaken);
  EXPECT_EQ(a.occtTimedOut, b.occtTimedOut);
  const double figures[][2] = {{a.nativeVolume, b.nativeVolume}, {a.occtVolume, b.occtVolume},
                               {a.nativeArea, b.nativeArea}, {a.occtArea, b.occtArea}};
  for (const auto& f : figures) EXPECT_EQ(std::memcmp(&f[0], &f[1], sizeof f[0]), 0) << f[0];
  const uint32_t counts[][2] = {{a.faces, b.faces}, {a.edges, b.edges},
                                {a.vertices, b.vertices}, {a.occtSolids, b.occtSolids},
                                {a.occtShells, b.occtShells}, {a.occtFaces, b.occtFaces},
                                {a.occtEdges, b.occtEdges}, {a.occtVertices, b.occtVertices}};
  for (const auto& c : counts) EXPECT_EQ(c[0], c[1]);
}

// One fixture imported, its B-reps and their faces.
struct Imported {
  QkContext context;
  zventrytest::ImportOutputs outputs{context};
  std::vector<const QkFace*> faces;

  explicit Imported(const char* file) {
    const std::string path = std::string(ZV_TEST_DATA_DIR) + "/" + file;
    CImportData request;
    EXPECT_EQ(outputs.Import(request, path.c_str()), 1000) << path;
    qkos_ClearTrace();
    for (uint32_t i = 0; i < outputs.breps.GetSize(); ++i) {
      QkTA<QkFace*> f;
      outputs.breps[i]->GetFaces(f);
      for (uint32_t k = 0; k < f.GetSize(); ++k) faces.push_back(f[k]);
    }
  }
};

// Fixtures of every kind of geometry and shape the check meets: planes, a sphere and cavities; a
// torus; B-spline blends round a box; tolerant edges; coloured faces; open faces beside a solid.
const char* const kFixtures[] = {
    "entry/svalinn__DAGMC__geom.sat", "seams/spindle-apple-band.sat", "poles/rounded-box.sat",
    "seams/frustum-tolerant-edges.sat", "entry/coloured-block.sat", "entry/loose-faces-block.sat",
};

class ZvBoundedCheck : public ::testing::TestWithParam<const char*> {};

TEST_P(ZvBoundedCheck, GivesWhatTheUnboundedCheckGives) {
  if (!qkcheck::OcctAvailable()) GTEST_SKIP() << "no OCCT in this build";
  Imported in(GetParam());
  ASSERT_GT(in.outputs.breps.GetSize(), 0u);
  const Measures kinds[] = {Measures::kAll, Measures::kSummary, Measures::kValidity};
  // Every check unbounded, then every check again under the limit.
  std::vector<BrepCheck> free;
  for (uint32_t i = 0; i < in.outputs.breps.GetSize(); ++i)
    for (Measures m : kinds) free.push_back(qkcheck::CheckBrep(*in.outputs.breps[i], m));
  for (const QkFace* face : in.faces) free.push_back(qkcheck::CheckFace(*face));
  BoundFor bound(kAmple);
  size_t k = 0;
  for (uint32_t i = 0; i < in.outputs.breps.GetSize(); ++i)
    for (Measures m : kinds) {
      EXPECT_EQ(free[k].occtCode, 1000) << free[k].problem;
      ExpectSame(free[k++], qkcheck::CheckBrep(*in.outputs.breps[i], m),
                 "B-rep " + std::to_string(i) + " measures " + std::to_string(int(m)));
    }
  for (size_t f = 0; f < in.faces.size(); ++f)
    ExpectSame(free[k++], qkcheck::CheckFace(*in.faces[f]), "face " + std::to_string(f));
  qkos_ClearTrace();
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ZvBoundedCheck, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// Checks from several threads at once take turns on OCCT's bounded part, each getting its own.
TEST(ZvBoundedCheckThreads, ChecksAtOnceEachGetTheirOwn) {
  if (!qkcheck::OcctAvailable()) GTEST_SKIP() << "no OCCT in this build";
  Imported in("entry/svalinn__DAGMC__geom.sat");
  const uint32_t n = in.outputs.breps.GetSize();
  ASSERT_EQ(n, 3u);
  std::vector<BrepCheck> free(n), bounded(n);
  for (uint32_t i = 0; i < n; ++i) free[i] = qkcheck::CheckBrep(*in.outputs.breps[i]);
  {
    BoundFor bound(kAmple);
    std::vector<std::thread> threads;
    for (int round = 0; round < 4; ++round) {
      for (uint32_t i = 0; i < n; ++i)
        threads.emplace_back([&, i] { bounded[i] = qkcheck::CheckBrep(*in.outputs.breps[i]); });
      for (std::thread& t : threads) t.join();
      threads.clear();
      for (uint32_t i = 0; i < n; ++i)
        ExpectSame(free[i], bounded[i], "round " + std::to_string(round) + " B-rep " +
                                            std::to_string(i));
    }
  }
  qkos_ClearTrace();
}

// A check process ended between checks from outside (by a job manager, or by the system short of
// memory) is started again by the next check, which is made in full.
TEST(ZvBoundedCheckWorker, OneEndedBetweenChecksIsStartedAgain) {
  if (!qkcheck::OcctAvailable()) GTEST_SKIP() << "no OCCT in this build";
  Imported in("entry/svalinn__DAGMC__geom.sat");
  const QkBrep& brep = *in.outputs.breps[2];
  const BrepCheck free = qkcheck::CheckBrep(brep);
  BoundFor bound(kAmple);
  const std::vector<pid_t> workers = zvtest::ChildrenOf(getpid());
  ASSERT_EQ(workers.size(), 1u) << "one check process, started with the limit";
  ExpectSame(free, qkcheck::CheckBrep(brep), "the first check");
  ASSERT_EQ(kill(workers[0], SIGKILL), 0);
  for (int wait = 0; wait < 10000 && !zvtest::Gone(workers[0]); ++wait) usleep(1000);
  ASSERT_TRUE(zvtest::Gone(workers[0])) << "the check process outlived SIGKILL by 10 s";
  ExpectSame(free, qkcheck::CheckBrep(brep), "the check after the check process ended");
  const std::vector<pid_t> now = zvtest::ChildrenOf(getpid());
  EXPECT_EQ(now.size(), 1u) << "the ended check process is reaped, another serves";
  EXPECT_TRUE(now.empty() || now[0] != workers[0]);
  qkos_ClearTrace();
}

// A check that does not finish within its limit keeps the native measures, says what OCCT did
// not finish within how long, and leaves the validity unknown, never invalid; the check after it
// is made in full.
TEST(ZvBoundedCheckOverrun, LeavesTheValidityUnknownAndTheNextCheckWhole) {
  if (!qkcheck::OcctAvailable()) GTEST_SKIP() << "no OCCT in this build";
  Imported in("entry/svalinn__DAGMC__geom.sat");
  const QkBrep& brep = *in.outputs.breps[0];
  const BrepCheck free = qkcheck::CheckBrep(brep);
  ASSERT_EQ(free.GetValidity(), BrepCheck::Validity::kValid) << free.problem;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    BrepCheck late;
    {
      BoundFor bound(kNone);
      late = qkcheck::CheckBrep(brep);
    }
    EXPECT_TRUE(late.occtTimedOut);
    EXPECT_EQ(late.occtCode, 1001);
    EXPECT_FALSE(late.occtChecked);
    EXPECT_EQ(late.GetValidity(), BrepCheck::Validity::kUnknown);
    EXPECT_EQ(late.problem, "OCCT's validity check did not finish within 1e-09 s");
    EXPECT_FALSE(late.HasOcctMeasure());
    EXPECT_EQ(late.nativeCode, 1000);
    EXPECT_EQ(late.nativeVolume, free.nativeVolume);
    EXPECT_EQ(late.nativeArea, free.nativeArea);
    BoundFor bound(kAmple);
    ExpectSame(free, qkcheck::CheckBrep(brep), "the check after it");
  }
  qkos_ClearTrace();
}

}  // namespace
