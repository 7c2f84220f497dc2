// Tessellation grids: the cell of a point and the box of a cell (the Parts' cases, the far
// face, points off the box, axes the grid cannot divide), the element records, and the
// tessellation callback's defaults with EdgeChopping's halving for default and derived
// callbacks, including the distances that would never end it.
#include <cmath>
#include <limits>
#include <vector>

#include "KernelTestSupport.h"
#include "qk/QkGrid.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class QkGridTest : public PooledKernelTest {};

TEST_F(QkGridTest, VoxelAddressOfPoints) {
  // 4 cells along x over [0, 8], 2 along y over [0, 1], 5 along z over [-5, 5].
  QkGrid grid(QkExtent3d(QkVector3d(0, 0, -5), QkVector3d(8, 1, 5)), 4, 2, 5);
  struct Case {
    QkVector3d p;
    int32_t idx[3];
    int outside;
  };
  const Case cases[] = {
      {{0, 0, -5}, {0, 0, 0}, 0},      // the minimum corner
      {{8, 1, 5}, {3, 1, 4}, 0},       // the maximum corner: the last cells
      {{2, 0.5, 0}, {1, 1, 2}, 0},     // on inner cell faces: the upper cell
      {{1.999, 0.49, -3.01}, {0, 0, 0}, 0},
      {{9, 0.5, 0}, {3, 1, 2}, 1},     // beyond x: the border cell
      {{-0.5, 0.25, 0}, {0, 0, 2}, 1}, // below x
      {{4, 0.75, 99}, {2, 1, 4}, 1},   // beyond z
      {{kInf, -kInf, 0}, {3, 0, 2}, 1},
  };
  for (const Case& c : cases) {
    int32_t idx[3] = {-1, -1, -1};
    int outside = -1;
    EXPECT_EQ(grid.GetVoxelAddress(c.p, idx, outside), 1000);
    EXPECT_EQ(std::vector<int32_t>(idx, idx + 3), std::vector<int32_t>(c.idx, c.idx + 3))
        << c.p.x << " " << c.p.y << " " << c.p.z;
    EXPECT_EQ(outside, c.outside) << c.p.x << " " << c.p.y << " " << c.p.z;
  }
  const int32_t cell[3] = {1, 0, 0};
  QkExtent3d box = grid.GetVoxelBBox(cell);
  ExpectVec(box.GetMin(), 2, 0, -5);
  ExpectVec(box.GetMax(), 4, 0.5, -3);
  const int32_t last[3] = {3, 1, 4};
  box = grid.GetVoxelBBox(last);
  ExpectVec(box.GetMax(), 8, 1, 5);
  ExpectNoTrace();
}

TEST_F(QkGridTest, AxesTheGridCannotDivide) {
  // x has zero size at 2.
  QkGrid grid(QkExtent3d(QkVector3d(2, 0, 0), QkVector3d(2, 1, 1)), 3, 3, 3);
  struct Case {
    QkVector3d p;
    int32_t idx[3];
    int outside;
  };
  const Case cases[] = {
      {{2, 0.5, 0.5}, {0, 1, 1}, 0},      // on the zero-size axis: inside
      {{2.5, 0.5, 0.5}, {0, 1, 1}, 1},    // beside it
      {{kNaN, 0.5, 0.5}, {0, 1, 1}, 1},   // not a number
      {{2, kNaN, 0.5}, {0, 0, 1}, 1},
  };
  for (const Case& c : cases) {
    int32_t idx[3];
    int outside = -1;
    grid.GetVoxelAddress(c.p, idx, outside);
    EXPECT_EQ(std::vector<int32_t>(idx, idx + 3), std::vector<int32_t>(c.idx, c.idx + 3));
    EXPECT_EQ(outside, c.outside);
  }
  // The empty box (negative sizes), an infinite size, counts below 1.
  QkGrid empty(QkExtent3d(), 2, 2, 2);
  QkGrid infinite(QkExtent3d(QkVector3d(0, 0, 0), QkVector3d(kInf, 1, 1)), 2, 2, 2);
  QkGrid noCells(QkExtent3d(QkVector3d(0, 0, 0), QkVector3d(1, 1, 1)), 0, -2, 1);
  for (const QkGrid* g : {&empty, &infinite, &noCells}) {
    int32_t idx[3];
    int outside = -1;
    g->GetVoxelAddress(QkVector3d(0.5, 0.5, 0.5), idx, outside);
    EXPECT_EQ(idx[0], 0);
    EXPECT_GE(idx[1], 0);
    EXPECT_GE(idx[2], 0);
    EXPECT_EQ(outside, g == &noCells ? 0 : 1);
  }
  const int32_t anyCell[3] = {0, 0, 0};
  EXPECT_EQ(noCells.GetVoxel(anyCell), nullptr);  // the stand-in makes no cells
  ExpectNoTrace();
}

TEST_F(QkGridTest, TwoDimensionalGrid) {
  QkGrid2D grid(QkExtent2d(QkVector2d(0, 0), QkVector2d(8, 4)), 4, 2);
  int32_t idx[2];
  int outside = -1;
  grid.GetVoxelAddress(QkVector2d(8, 4), idx, outside);
  EXPECT_EQ(idx[0], 3);
  EXPECT_EQ(idx[1], 1);
  EXPECT_EQ(outside, 0);
  grid.GetVoxelAddress(QkVector2d(1.999, -1), idx, outside);
  EXPECT_EQ(idx[0], 0);
  EXPECT_EQ(idx[1], 0);
  EXPECT_EQ(outside, 1);
  grid.GetVoxelAddress(QkVector2d(kNaN, 2), idx, outside);
  EXPECT_EQ(idx[0], 0);
  EXPECT_EQ(idx[1], 1);
  EXPECT_EQ(outside, 1);
  const int32_t cell[2] = {1, 1};
  QkExtent2d box = grid.GetVoxelBBox(cell);
  ExpectVec(box.GetMin(), 2, 2);
  ExpectVec(box.GetMax(), 4, 4);
  EXPECT_EQ(grid.GetVoxel(cell), nullptr);
  ExpectVec(grid.GetBoundingBox().GetMax(), 8, 4);
  ExpectNoTrace();
}

TEST_F(QkGridTest, ElementRecords) {
  QkGridElement element;
  QkExtent3d box(QkVector3d(0, 0, 0), QkVector3d(1, 2, 3));
  element.SetBox(box);
  int target = 0;
  element.SetElement(&target);
  element.Init();  // keeps the box
  EXPECT_EQ(element.GetElement(), nullptr);
  ExpectVec(element.GetBox().GetMax(), 1, 2, 3);
  QkGrid2DElement element2;
  element2.SetBox(QkExtent2d(QkVector2d(0, 0), QkVector2d(1, 1)));
  element2.Init();
  ExpectVec(element2.GetBox().GetMax(), 1, 1);
  QkGrid2DList node;
  node.Init(nullptr, &element2);
  EXPECT_EQ(node.GetElement(), &element2);
  EXPECT_EQ(node.GetNext(), nullptr);
  QkGrid grid(box, 1, 1, 1);
  QkVoxel voxel;
  voxel.Init(&grid);
  EXPECT_EQ(voxel.GetGrid(), &grid);
  QkSArray<QkGridElement*> elements;
  elements.Add(&element);
  EXPECT_EQ(elements[0], &element);
  QkSurfaceHierarchyElement surfaceElement(nullptr, nullptr, 2.5);
  EXPECT_EQ(surfaceElement.GetValue(), 2.5);
  EXPECT_EQ(surfaceElement.GetSurface(), nullptr);
  EXPECT_EQ(surfaceElement.GetGridElement().GetElement(), nullptr);
  ExpectNoTrace();
}

// A callback that finds no edge short enough and counts its calls.
class NeverShortEnough : public QkTessCallback {
 public:
  int IsEdgeShortEnough(const QkVector3d&, const QkVector3d&, double) override {
    ++m_asked;
    return 0;
  }
  int m_asked = 0;
};

// A callback whose edges are short enough below a length.
class ShortBelow : public QkTessCallback {
 public:
  explicit ShortBelow(double limit) : m_limit(limit) {}
  int IsEdgeShortEnough(const QkVector3d& a, const QkVector3d& b, double) override {
    return a.DistanceBetween(b) < m_limit;
  }
  double m_limit;
};

TEST_F(QkGridTest, TessellationCallbackDefaults) {
  QkTessCallback callback;
  QkVector3d p(1, 2, 3), d(1, 0, 0);
  double t = -1;
  ExpectVec(callback.EdgeChopping(0.1, 4, 0.5, p, d, t), 5, 2, 3);  // at once: short enough
  EXPECT_EQ(t, 4);
  ExpectVec(callback.Get3DPoint(p), 1, 2, 3);
  EXPECT_DOUBLE_EQ(callback.Get3DLength(p, QkVector3d(4, 6, 3)), 5);
  ExpectVec(callback.PointAt3DDistInUV(p, d, 2), 3, 2, 3);
  EXPECT_EQ(callback.GetAge(nullptr), 0);
  EXPECT_EQ(callback.GetInitialAge(nullptr), 0);
  QkTessGridPoint g;
  EXPECT_EQ(callback.Tweak(p, QkVector3d(7, 8, 9), p, p, g), 1000);
  ExpectVec(g.GetPoint(), 7, 8, 9);
  EXPECT_EQ(g.GetValue(0), 0);
  QkTessGridPoint g2;
  g2.SetPoint(QkVector3d(4, 4, 4));
  QkVector3d out1, out2;
  EXPECT_EQ(callback.TweakQuad(p, g, p, g2, 0.5, 0.5, out1, out2), 1000);
  ExpectVec(out1, 7, 8, 9);
  ExpectVec(out2, 4, 4, 4);
  uint32_t a = 5, b = 6;
  ExpectVec(callback.FindPointNear(p, a, b), 1, 2, 3);
  EXPECT_EQ(a + b, 0u);
  ExpectVec(callback.GetNormal(nullptr), 0, 0, 0);
  callback.Draw();
  ExpectNoTrace();
}

TEST_F(QkGridTest, EdgeChoppingHalvesUntilShortEnoughOrTooShort) {
  QkVector3d p(0, 0, 0), d(1, 0, 0);
  ShortBelow shortBelow(1.1);
  double t = 0;
  ExpectVec(shortBelow.EdgeChopping(0.001, 8, 0, p, d, t), 1, 0, 0);  // 8, 4, 2, 1
  EXPECT_EQ(t, 1);
  NeverShortEnough never;
  ExpectVec(never.EdgeChopping(1, 8, 0, p, d, t), 0.0078125, 0, 0);  // until t < 0.01
  EXPECT_EQ(t, 0.0078125);
  // Distances that would halve for ever: d1 of 0, negative or not a number; d2 infinite or
  // not a number. Each ends with its last point.
  struct Case {
    double d1, d2;
  };
  const Case cases[] = {{0, 8}, {-1, 8}, {kNaN, 8}, {1, kInf}, {1, kNaN}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.d1 << " " << c.d2);
    NeverShortEnough callback;
    QkVector3d q = callback.EdgeChopping(c.d1, c.d2, 0, p, d, t);
    EXPECT_TRUE(t == 0 || !std::isfinite(t));
    EXPECT_LT(callback.m_asked, 1200);
    if (std::isfinite(t)) ExpectVec(q, 0, 0, 0);
  }
  ExpectNoTrace();
}

}  // namespace
