// The repairs after an import: open B-reps sewn with the sequence of tolerances and option words
// the kernel is handed, closed ones left alone, and duplicate faces removed.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "EntryTestSupport.h"
#include "QkBrepCheck.h"
#include "QkSolidFixtures.h"
#include "ZvImportSewing.h"
#include "qk/QkBrep.h"
#include "qk/QkSew.h"

namespace {

using solid::V;
using zventrytest::EntryTest;

// One observed call: its kind, the tolerance the QkSew held, and its seven option words copied in
// order, so index 0 of words is word 1 and ExpectWords can compare by index.
struct SewCall {
  ZvSewingCall call;
  double tolerance;
  std::array<int32_t, 7> words;
};

// A file-level pointer because the observer is a plain function with no user data; while it is
// null, Record drops every call.
std::vector<SewCall>* g_calls = nullptr;

// Handed to ZvSetSewingObserver; copies the tolerance and words at the moment of each call and
// ignores the B-rep.
void Record(ZvSewingCall call, const QkSew& sew, const QkBrep*) {
  if (g_calls)
    g_calls->push_back({call, sew.GetSewingTolerance(),
                        {sew.m_word1, sew.m_word2, sew.m_word3, sew.m_word4, sew.m_word5,
                         sew.m_word6, sew.m_word7}});
}

// The unit cube as six faces that share nothing, each moved out along its normal by its offset
// (z-, z+, y-, x+, y+, x-).
solid::BodySpec LooseCube(const std::array<double, 6>& offsets) {
  // Row f holds face f's four corners in loop order, for the faces z-, z+, y-, x+, y+, x-; row f
  // of normals pairs with it.
  const std::array<std::array<QkVector3d, 4>, 6> corners = {{
      {V(0, 0, 0), V(0, 1, 0), V(1, 1, 0), V(1, 0, 0)},
      {V(0, 0, 1), V(1, 0, 1), V(1, 1, 1), V(0, 1, 1)},
      {V(0, 0, 0), V(1, 0, 0), V(1, 0, 1), V(0, 0, 1)},
      {V(1, 0, 0), V(1, 1, 0), V(1, 1, 1), V(1, 0, 1)},
      {V(1, 1, 0), V(0, 1, 0), V(0, 1, 1), V(1, 1, 1)},
      {V(0, 1, 0), V(0, 0, 0), V(0, 0, 1), V(0, 1, 1)},
  }};
  const std::array<QkVector3d, 6> normals = {V(0, 0, -1), V(0, 0, 1), V(0, -1, 0),
                                             V(1, 0, 0),  V(0, 1, 0), V(-1, 0, 0)};
  solid::BodySpec b;
  b.closed = false;
  for (uint32_t f = 0; f < 6; ++f) {
    // Every face gets four vertices of its own, so its edges refer to first to first+3 and no two
    // faces share a vertex.
    const uint32_t first = static_cast<uint32_t>(b.vertices.size());
    // For example, an offset of 0.007 on the z- face moves it to z = -0.007, opening a 0.007 gap
    // to the bottom edge of each side face.
    const QkVector3d shift = normals[f] * offsets[f];
    for (const QkVector3d& c : corners[f]) b.vertices.push_back(c + shift);
    std::vector<std::pair<uint32_t, uint32_t>> loop;
    for (uint32_t i = 0; i < 4; ++i) {
      loop.push_back({static_cast<uint32_t>(b.edges.size()), 1});
      // (i + 1) % 4 joins corner 3 back to corner 0; with four edges per face and none shared, the
      // body has 24 edges and is open.
      b.edges.push_back({first + i, first + (i + 1) % 4});
    }
    b.faces.push_back({corners[f][0] + shift, normals[f], {loop}});
  }
  return b;
}

class ZvImportSewingTest : public EntryTest {
 protected:
  std::vector<SewCall> calls;
  void SetUp() override {
    EntryTest::SetUp();
    g_calls = &calls;
    // g_calls is set first, so no call that reaches Record is lost.
    ZvSetSewingObserver(Record);
  }
  void TearDown() override {
    // The observer is removed before the pointer is cleared and before the base checks the pool.
    ZvSetSewingObserver(nullptr);
    g_calls = nullptr;
    EntryTest::TearDown();
  }
  // The tests expect 1 region for the loose block before sewing and 2 once it is a closed solid.
  static uint32_t Regions(const QkBrep& brep) {
    QkTA<QkRegion*> regions;
    brep.GetRegions(regions);
    return regions.GetSize();
  }
  static void ExpectWords(const SewCall& c, std::array<int32_t, 7> words) {
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(c.words[i], words[i]) << "word " << i + 1;
  }
};

TEST_F(ZvImportSewingTest, ABlockOfLooseFacesBecomesOneSolid) {
  QkBrep* brep = solid::Build(context, LooseCube({1e-5, 1e-5, 1e-5, 1e-5, 1e-5, 1e-5}));
  ASSERT_NE(brep, nullptr);
  EXPECT_EQ(Regions(*brep), 1u);
  // Read before sewing, because the second call is expected at a tenth of this value.
  const double tolerance = brep->GetTolerance();
  QkTA<QkBrep*> breps;
  breps.Add(brep);
  ASSERT_EQ(SewOpenBreps(breps), 1000);
  EXPECT_EQ(Regions(*brep), 2u);
  EXPECT_EQ(brep->IsManifoldSolid(), 1);
  const qkcheck::BrepCheck check = qkcheck::CheckBrep(*brep);
  EXPECT_TRUE(check.valid) << check.problem;
  EXPECT_NEAR(check.occtVolume, 1.0, 1e-4);
  EXPECT_EQ(brep->GetEditingWord(), 0u);
  // The edge-length sewing closed every gap: one call at a thousandth of the box diagonal, then
  // one pass at a tenth of the tolerance that finds nothing left.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].call, ZvSewingCall::EdgeLength);
  // The diagonal is sqrt(3) * (1 + 2e-5), about 1.73207, so the tolerance is about 0.00173, far
  // above the 1e-5 gaps.
  EXPECT_NEAR(calls[0].tolerance, std::sqrt(3.0) * (1 + 2e-5) / 1000, 1e-9);
  ExpectWords(calls[0], {0, 0, 1, 0, 0, 1, 0});
  EXPECT_EQ(calls[1].call, ZvSewingCall::Pass);
  EXPECT_DOUBLE_EQ(calls[1].tolerance, tolerance / 10);
  ExpectWords(calls[1], {0, 0, 0, 1, 0, 0, 0});
  delete brep;
}

// Gaps wider than the edge-length sewing reaches: passes four times wider each until one sews
// nothing, word 6 set from the third; a second edge-length call, with word 1, only when the
// first sewed nothing.
struct WideCase {
  const char* name;
  std::array<double, 6> offsets;
  std::vector<std::pair<ZvSewingCall, double>> calls;  // kind and tolerance (0: not compared)
};

class ZvImportSewingWideTest : public ZvImportSewingTest,
                               public ::testing::WithParamInterface<WideCase> {};

TEST_P(ZvImportSewingWideTest, CallsInOrder) {
  const WideCase& c = GetParam();
  QkBrep* brep = solid::Build(context, LooseCube(c.offsets));
  ASSERT_NE(brep, nullptr);
  // This tolerance sets the passes: the first at 0.2 / 10 = 0.02, then four times wider at 0.08
  // and 0.32, as the cases list.
  brep->SetTolerance(0.2);
  QkTA<QkBrep*> breps;
  breps.Add(brep);
  ASSERT_EQ(SewOpenBreps(breps), 1000);
  EXPECT_EQ(Regions(*brep), 2u);
  // Asserted first, so the loop never indexes past c.calls.
  ASSERT_EQ(calls.size(), c.calls.size());
  uint32_t pass = 0, edgeLength = 0;
  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE("call " + std::to_string(i));
    EXPECT_EQ(calls[i].call, c.calls[i].first);
    if (c.calls[i].second > 0) {
      EXPECT_NEAR(calls[i].tolerance, c.calls[i].second, 1e-15);
    }
    if (calls[i].call == ZvSewingCall::Pass)
      ExpectWords(calls[i], {0, 0, 0, 1, 0, ++pass > 2 ? 1 : 0, 0});
    else
      ExpectWords(calls[i], {edgeLength++ == 0 ? 0 : 1, 0, 1, 0, 0, 1, 0});
  }
  delete brep;
}

INSTANTIATE_TEST_SUITE_P(
    Gaps, ZvImportSewingWideTest,
    ::testing::Values(
        WideCase{"SidesMeetTopAndBottomApart",
                 {0.007, 0.05, 0, 0, 0, 0},
                 {{ZvSewingCall::EdgeLength, 0},
                  {ZvSewingCall::Pass, 0.02},
                  {ZvSewingCall::Pass, 0.08},
                  {ZvSewingCall::Pass, 0.32}}},
        WideCase{"EveryFaceApart",
                 {0.007, 0.007, 0.007, 0.007, 0.007, 0.007},
                 {{ZvSewingCall::EdgeLength, 0},
                  {ZvSewingCall::EdgeLength, 0},
                  {ZvSewingCall::Pass, 0.02},
                  {ZvSewingCall::Pass, 0.08}}}),
    [](const ::testing::TestParamInfo<WideCase>& info) { return std::string(info.param.name); });

TEST_F(ZvImportSewingTest, AClosedBrepIsNeverSewn) {
  QkBrep* brep = solid::Build(context, solid::UnitCube());
  ASSERT_NE(brep, nullptr);
  // A value other than 0 that the test expects to find unchanged, showing the word was not
  // touched.
  brep->SetEditingWord(2);
  QkTA<QkBrep*> breps;
  breps.Add(brep);
  ASSERT_EQ(SewOpenBreps(breps), 1000);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(brep->GetEditingWord(), 2u);
  delete brep;
}

TEST_F(ZvImportSewingTest, SewBrepRestoresTheEditingWord) {
  QkBrep* brep = solid::Build(context, solid::TwoSquares());
  ASSERT_NE(brep, nullptr);
  brep->SetEditingWord(2);
  // Starts at 99 so the test sees SewBrep write 0 for two squares that share no edge.
  uint32_t sewn = 99;
  ASSERT_EQ(SewBrep(brep, 123.0, sewn), 1000);
  EXPECT_EQ(sewn, 0u);
  EXPECT_EQ(brep->GetEditingWord(), 2u);
  delete brep;
}

TEST_F(ZvImportSewingTest, AFaceListedTwiceIsRemoved) {
  solid::BodySpec twice = solid::Square(1.0);
  // The same square again with vertices and edges of its own.
  solid::BodySpec copy = solid::Square(1.0);
  // The copy's vertices and edges are appended after the first square's four, so its indices shift
  // by 4.
  for (const QkVector3d& v : copy.vertices) twice.vertices.push_back(v);
  for (auto e : copy.edges) twice.edges.push_back({e.first + 4, e.second + 4});
  solid::FaceSpec face = copy.faces[0];
  for (auto& use : face.loops[0]) use.first += 4;
  twice.faces.push_back(face);
  QkBrep* brep = solid::Build(context, twice);
  ASSERT_NE(brep, nullptr);
  QkBrep* cube = solid::Build(context, solid::UnitCube());
  ASSERT_NE(cube, nullptr);
  QkTA<QkBrep*> breps;
  breps.Add(brep);
  breps.Add(cube);
  ASSERT_EQ(RemoveDuplicateFaces(breps), 1000);
  QkTA<QkFace*> faces;
  brep->GetFaces(faces);
  EXPECT_EQ(faces.GetSize(), 1u);
  cube->GetFaces(faces);
  EXPECT_EQ(faces.GetSize(), 6u);
  // The test expects one duplicate search per B-rep, the closed cube included.
  ASSERT_EQ(calls.size(), 2u);
  for (const SewCall& c : calls) {
    EXPECT_EQ(c.call, ZvSewingCall::DuplicateSearch);
    ExpectWords(c, {1, 1, 0, 0, 0, 1, 0});
  }
  // The first search runs at the tolerance of the B-rep it searches.
  EXPECT_DOUBLE_EQ(calls[0].tolerance, brep->GetTolerance());
  delete brep;
  delete cube;
}

TEST_F(ZvImportSewingTest, AFailingDuplicateSearchIsReturned) {
  QkBrep* brep = solid::Build(context, solid::UnitCube());
  ASSERT_NE(brep, nullptr);
  brep->SetTolerance(0.0);  // the search refuses a tolerance that is not above 0
  QkTA<QkBrep*> breps;
  breps.Add(brep);
  EXPECT_EQ(RemoveDuplicateFaces(breps), 1001);
  qkos_ClearTrace();
  delete brep;
}

}  // namespace
