// The loop tree: closed loops in an XY plane nested by the kernel's point classification, the
// islands handed out, the loops released as counted lists, coincident loops.
#include <algorithm>
#include <array>
#include <memory>

#include "ZvLoopTree.h"
#include "ZvRuvoTrimTestSupport.h"

namespace zvtrimtest {
namespace {

class LoopTreeTest : public RuvoTest {
 protected:
  // The square [a, b]^2 at height z as four straights, anticlockwise unless `clockwise`.
  ZvLoopTree* Square(double a, double b, bool clockwise = false, double z = 0.0) {
    std::vector<QkVector3d> c = {P(a, a, z), P(b, a, z), P(b, b, z), P(a, b, z)};
    if (clockwise) std::reverse(c.begin(), c.end());
    QkTA<QkBSplineCurve*> curves;
    for (uint32_t i = 0; i < 4; ++i) curves.Add(Line(context, c[i], c[(i + 1) % 4], 3));
    return new ZvLoopTree(context, 1e-6, curves, 0, 4);
  }
};

// The square, its hole and the island in the hole, added in each of the six orders, always
// nest as root, outer, hole, island; the outer loop then hands out the island.
TEST_F(LoopTreeTest, NestingDoesNotDependOnTheOrderOfAdding) {
  std::array<int, 3> order = {0, 1, 2};
  int runs = 0;
  do {
    ZvLoopTree root(context, 1e-6);
    ZvLoopTree* loops[3] = {Square(0, 10), Square(2, 8, true), Square(4, 6)};
    for (int i : order) ASSERT_EQ(root.AddChild(loops[i]), 1000);
    ASSERT_EQ(root.SortChildren(), 1000) << DescribeTrace();
    ASSERT_EQ(root.GetChildren().size(), 1u) << runs;
    const ZvLoopTree* outer = root.GetChildren()[0];
    EXPECT_EQ(outer, loops[0]) << runs;
    ASSERT_EQ(outer->GetChildren().size(), 1u) << runs;
    const ZvLoopTree* hole = outer->GetChildren()[0];
    EXPECT_EQ(hole, loops[1]) << runs;
    ASSERT_EQ(hole->GetChildren().size(), 1u) << runs;
    EXPECT_EQ(hole->GetChildren()[0], loops[2]) << runs;
    EXPECT_EQ(loops[2]->GetChildren().size(), 0u) << runs;

    ZvStdVector<ZvLoopTree*> out;
    ASSERT_EQ(loops[0]->ExtractContainedOuterLoops(out), 1000);
    ASSERT_EQ(out.IsOkay(), 1000);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], loops[2]);
    EXPECT_EQ(hole->GetChildren().size(), 0u);
    delete out[0];
    ++runs;
  } while (std::next_permutation(order.begin(), order.end()));
  EXPECT_EQ(runs, 6);
  ExpectNoTrace();
}

// Two disjoint squares both stay below the root.
TEST_F(LoopTreeTest, DisjointLoopsAreBothOuter) {
  ZvLoopTree root(context, 1e-6);
  ASSERT_EQ(root.AddChild(Square(0, 1)), 1000);
  ASSERT_EQ(root.AddChild(Square(2, 3, true)), 1000);
  ASSERT_EQ(root.SortChildren(), 1000) << DescribeTrace();
  EXPECT_EQ(root.GetChildren().size(), 2u);
  for (const ZvLoopTree* c : root.GetChildren()) EXPECT_EQ(c->GetChildren().size(), 0u);
  ExpectNoTrace();
}

// An outer loop with two holes releases its curves as three counted loops of kinds 1, 2, 2; the
// tree deletes none of them afterwards (the caller does, and the sanitizer sees no double free).
TEST_F(LoopTreeTest, ReleaseLoopsHandsTheCurvesOver) {
  QkTA<QkBSplineCurve*> curves;
  QkTA<uint32_t> counts, kinds;
  {
    ZvLoopTree root(context, 1e-6);
    ASSERT_EQ(root.AddChild(Square(0, 10)), 1000);
    ASSERT_EQ(root.AddChild(Square(1, 3, true)), 1000);
    ASSERT_EQ(root.AddChild(Square(5, 7, true)), 1000);
    ASSERT_EQ(root.SortChildren(), 1000) << DescribeTrace();
    ASSERT_EQ(root.GetChildren().size(), 1u);
    ZvLoopTree* outer = root.GetChildren()[0];
    ASSERT_EQ(outer->ReleaseLoops(curves, counts, kinds, 1), 1000);
    EXPECT_EQ(outer->GetCurves().GetSize(), 0u);
  }
  ASSERT_EQ(counts.GetSize(), 3u);
  ASSERT_EQ(kinds.GetSize(), 3u);
  const uint32_t expectedKinds[] = {1, 2, 2};
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(counts[i], 4u);
    EXPECT_EQ(kinds[i], expectedKinds[i]);
  }
  ASSERT_EQ(curves.GetSize(), 12u);
  QkVector3d s, e;
  EXPECT_EQ(curves[0]->GetEnds(s, e), 1000);
  EXPECT_NEAR(s.x, 0.0, 1e-12);
  EXPECT_EQ(curves[4]->GetEnds(s, e), 1000);
  EXPECT_NEAR(s.x, 1.0, 1e-12);
  for (uint32_t i = 0; i < curves.GetSize(); ++i) delete curves[i];
  ExpectNoTrace();
}

// Loops that hold each other (the same square twice, or two sharing their first point) are
// never attached to each other: the sort ends, one below the other, and each is deleted once.
TEST_F(LoopTreeTest, CoincidentLoopsEndInBoundedTime) {
  const struct {
    double a1, b1, a2, b2;
  } cases[] = {{0, 4, 0, 4}, {0, 4, 0, 2}};
  for (const auto& c : cases) {
    ZvLoopTree root(context, 1e-6);
    ZvLoopTree* first = Square(c.a1, c.b1);
    ZvLoopTree* second = Square(c.a2, c.b2);
    ASSERT_EQ(root.AddChild(first), 1000);
    ASSERT_EQ(root.AddChild(second), 1000);
    ASSERT_EQ(root.SortChildren(), 1000) << DescribeTrace();
    ASSERT_EQ(root.GetChildren().size(), 1u) << c.b2;
    const ZvLoopTree* top = root.GetChildren()[0];
    ASSERT_EQ(top->GetChildren().size(), 1u) << c.b2;
    EXPECT_EQ(top->GetChildren()[0]->GetChildren().size(), 0u) << c.b2;
    ASSERT_EQ(root.SortChildren(), 1000) << DescribeTrace();
    qkos_ClearTrace();
  }
}

// The tree prints its serial numbers two spaces deeper per level.
TEST_F(LoopTreeTest, PrintTreeIndentsPerLevel) {
  ZvLoopTree root(context, 1e-6);
  ZvLoopTree* outer = Square(0, 10);
  ZvLoopTree* hole = Square(2, 8, true);
  ASSERT_EQ(root.AddChild(hole), 1000);
  ASSERT_EQ(root.AddChild(outer), 1000);
  ASSERT_EQ(root.SortChildren(), 1000) << DescribeTrace();
  testing::internal::CaptureStdout();
  root.PrintTree(0);
  const std::string text = testing::internal::GetCapturedStdout();
  const std::string expected = std::to_string(root.GetSerialNumber()) + "\n  " +
                               std::to_string(outer->GetSerialNumber()) + "\n    " +
                               std::to_string(hole->GetSerialNumber()) + "\n";
  EXPECT_EQ(text, expected);
}

}  // namespace
}  // namespace zvtrimtest
