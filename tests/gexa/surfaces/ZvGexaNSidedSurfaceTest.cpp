// The N-sided surface: its sides are copies, its box spans the side curves, and its record
// keeps records that hold one distinct and unreadable instead of misread.
#include <gtest/gtest.h>

#include "ZvDeathRegex.h"

#include <memory>
#include <string>
#include <vector>

#include "ZvGexaBlendTestSupport.h"

namespace {

using zvgexatest::GexaTest;
using zvgexatest::P;
using zvgexatest::RecordOf;
using zvgexatest::Std;

class ZvGexaNSidedSurfaceTest : public GexaTest {};

// A side along x from x0 to x1 at y = 0, its parameter line and a cylinder beyond it.
struct Side {
  // The model-space curve runs along x between the given ends. The parameter line always runs from
  // (0, 0) to (1, 0), whatever x0 and x1 are.
  std::unique_ptr<ZvGexaCurve> curve, uv;
  std::unique_ptr<ZvGexaSurface> surface;
  explicit Side(double x0, double x1)
      : curve(new ZvGexaStraight(P(x0, 0, 0), P(x1, 0, 0))),
        uv(new ZvGexaStraight(P(0, 0, 0), P(1, 0, 0))),
        surface(zvgexatest::FiniteCylinder()) {}
  // Only borrowed pointers are passed; the Side keeps its three objects, so the surface has to
  // copy them to keep them.
  ZvResultCode AddTo(ZvGexaNSidedSurface& n) const {
    return n.AddSide(curve.get(), uv.get(), surface.get());
  }
};

// The first side runs from shift to 1 and the second from 5 to 6. A shift of 0.5 changes only the
// first curve's start, which gives a second surface whose record must differ.
std::unique_ptr<ZvGexaNSidedSurface> TwoSided(double shift = 0) {
  std::unique_ptr<ZvGexaNSidedSurface> n(new ZvGexaNSidedSurface);
  EXPECT_EQ(Side(0 + shift, 1).AddTo(*n), ZV_OK);
  EXPECT_EQ(Side(5, 6).AddTo(*n), ZV_OK);
  return n;
}

TEST_F(ZvGexaNSidedSurfaceTest, AddSideCopiesTheThreeObjects) {
  ZvGexaNSidedSurface n;
  std::string records;
  {
    // The side dies at the end of this block, so the reads after it show that the surface's copies
    // outlive the objects they came from.
    Side side(0, 1);
    records = RecordOf(side.curve.get()) + RecordOf(side.uv.get()) + RecordOf(side.surface.get());
    ASSERT_EQ(side.AddTo(n), ZV_OK);
    // A different pointer with the same record (checked below) means a copy, not the caller's
    // object.
    EXPECT_NE(n.GetCurve(0), side.curve.get());
  }
  ASSERT_EQ(n.GetNumberSides(), 1u);
  EXPECT_EQ(RecordOf(n.GetCurve(0)) + RecordOf(n.GetUVCurve(0)) + RecordOf(n.GetSurface(0)),
            records);
}

TEST_F(ZvGexaNSidedSurfaceTest, CreateAppendsCopiesOfTheGivenSides) {
  std::unique_ptr<ZvGexaNSidedSurface> n = TwoSided();
  std::unique_ptr<ZvGexaNSidedSurface> three(new ZvGexaNSidedSurface);
  // Three more sides, at x = 10, 20 and 30, so appending them to the two-sided surface gives 2 + 3
  // = 5 sides.
  for (double x : {10.0, 20.0, 30.0}) ASSERT_EQ(Side(x, x + 1).AddTo(*three), ZV_OK);
  ZvStdVector<ZvGexaPatchSide*> sides;
  std::vector<std::unique_ptr<ZvGexaPatchSide>> owned;
  for (uint32_t i = 0; i < three->GetNumberSides(); ++i) {
    owned.emplace_back(new ZvGexaPatchSide);
    ASSERT_EQ(owned.back()->Fill(three->GetCurve(i), three->GetUVCurve(i), three->GetSurface(i)),
              ZV_OK);
    sides.push_back(owned.back().get());
  }
  // The vector reports its own state; it must be good before it is handed to Create.
  ASSERT_EQ(sides.IsOkay(), ZV_OK);
  ASSERT_EQ(n->Create(sides), ZV_OK);
  ASSERT_EQ(n->GetNumberSides(), 5u);
  // The patch sides and their source surface are destroyed before side 4 is read, so its start x =
  // 30 can only come from a copy made by Create. Index 4 is the last of the three appended sides.
  owned.clear();
  three.reset();
  EXPECT_DOUBLE_EQ(static_cast<const ZvGexaStraight*>(n->GetCurve(4))->GetStart().x, 30);
}

TEST_F(ZvGexaNSidedSurfaceTest, ASideNeedsAllThreeObjects) {
  Side side(0, 1);
  ZvGexaNSidedSurface n;
  // Each call lacks exactly one of the three objects. Every one is refused, and a refused call
  // adds no side, so the count stays 0.
  EXPECT_EQ(n.AddSide(side.curve.get(), nullptr, side.surface.get()), ZV_FAIL);
  EXPECT_EQ(n.AddSide(nullptr, side.uv.get(), side.surface.get()), ZV_FAIL);
  EXPECT_EQ(n.AddSide(side.curve.get(), side.uv.get(), nullptr), ZV_FAIL);
  EXPECT_EQ(n.GetNumberSides(), 0u);
}

TEST_F(ZvGexaNSidedSurfaceTest, TheBoxSpansTheSideCurvesOnly) {
  std::unique_ptr<ZvGexaNSidedSurface> n = TwoSided();
  minmaxbox box, first, second;
  ASSERT_EQ(n->GetMinMaxBox(box), ZV_OK);
  ASSERT_EQ(n->GetCurve(0)->GetMinMaxBox(first), ZV_OK);
  ASSERT_EQ(n->GetCurve(1)->GetMinMaxBox(second), ZV_OK);
  // The box's x range comes from the first curve's start (0) and the second curve's end (6). The
  // near checks allow for a small padding of the curve boxes.
  EXPECT_DOUBLE_EQ(box.xmin, first.xmin);
  EXPECT_DOUBLE_EQ(box.xmax, second.xmax);
  EXPECT_NEAR(box.xmin, 0, 0.01);
  EXPECT_NEAR(box.xmax, 6, 0.01);
  // The cylinders reach up to z = 4; the box does not.
  EXPECT_LT(box.zmax, 0.01);
  ZvGexaNSidedSurface none;
  qkos_ClearTrace();
  // A surface with no sides has no box; this is reported as an assertion-failure code rather than
  // as an empty box.
  EXPECT_EQ(none.GetMinMaxBox(box), ZV_ASSERT_FAILURE);
}

TEST_F(ZvGexaNSidedSurfaceTest, ATranslationMovesCurvesAndSurfacesButNotTheParameterCurves) {
  std::unique_ptr<ZvGexaNSidedSurface> n = TwoSided();
  // The UV record is taken before the move so that it can be compared after it.
  const std::string uv = RecordOf(n->GetUVCurve(1));
  ZvGexaStack stack;
  // A shift of 7 in z lifts the second curve's end to z = 7 and the second cylinder's box to start
  // near 7. Parameter curves live in UV space and are left as they were.
  ASSERT_EQ(n->Transform(zvgexatest::Translation(stack(), 0, 0, 7)), ZV_OK);
  EXPECT_DOUBLE_EQ(static_cast<const ZvGexaStraight*>(n->GetCurve(1))->GetEnd().z, 7);
  minmaxbox box;
  ASSERT_EQ(n->GetSurface(1)->GetMinMaxBox(box), ZV_OK);
  EXPECT_NEAR(box.zmin, 7, 0.01);
  EXPECT_EQ(RecordOf(n->GetUVCurve(1)), uv);
}

TEST_F(ZvGexaNSidedSurfaceTest, ACopyOutlivesItsSourceAndWritesTheSameRecord) {
  std::unique_ptr<ZvGexaNSidedSurface> n = TwoSided();
  // Unlike a bare copy, this copy keeps the attribute; the record is taken after adding it and
  // must match the copy's once the source is gone.
  n->AddAttribute(zvgexatest::Named("patch"));
  const std::string record = RecordOf(n.get());
  ZvGexaSurface* copy = nullptr;
  ASSERT_EQ(n->MakeCopy(copy), ZV_OK);
  std::unique_ptr<ZvGexaSurface> owned(copy);
  n.reset();
  EXPECT_EQ(RecordOf(owned.get()), record);
  EXPECT_NE(owned->GetFirstAttribute(), nullptr);
}

TEST_F(ZvGexaNSidedSurfaceTest, AnNSidedSurfaceIsNoGeometricSurface) {
  std::unique_ptr<ZvGexaNSidedSurface> n = TwoSided();
  EXPECT_EQ(n->GetMinorType(), kZvGexaSurfaceNSided);
  ZvStdString text;
  ASSERT_EQ(n->GetTypeString(text), ZV_OK);
  EXPECT_EQ(Std(text), "N-sided surface");
  EXPECT_FALSE(n->IsInfinite());
  EXPECT_FALSE(n->CanEvaluate());
  double u0, u1, v0, v1;
  // With no single parameterization, the range and closure queries fail instead of inventing
  // values, and bounding by a box is refused.
  EXPECT_EQ(n->GetParameterRange(u0, u1, v0, v1), ZV_FAIL);
  bool inU, inV;
  EXPECT_EQ(n->IsClosed(inU, inV), ZV_FAIL);
  const minmaxbox box = zvgexatest::Box(0, 1, 0, 1, 0, 1);
  EXPECT_EQ(n->BoundInfinite(&box), ZV_FAIL);
}

TEST_F(ZvGexaNSidedSurfaceTest, TheRecordHoldsTheSidesAndKeepsRecordsApart) {
  std::unique_ptr<ZvGexaNSidedSurface> a = TwoSided();
  std::unique_ptr<ZvGexaNSidedSurface> b = TwoSided(0.5);
  const std::string record = RecordOf(a.get());
  // rfind with position 0 is a starts-with test: the class name, the side count 2, then the first
  // side's curve as a straight.
  EXPECT_EQ(record.rfind("ZvGexaNSidedSurface\n2\nZvGexaStraight\n", 0), 0u) << record;
  // The layout is the header and the count, then for each side in order its curve, its UV curve
  // and its surface.
  EXPECT_EQ(record, "ZvGexaNSidedSurface\n2\n" + RecordOf(a->GetCurve(0)) +
                        RecordOf(a->GetUVCurve(0)) + RecordOf(a->GetSurface(0)) +
                        RecordOf(a->GetCurve(1)) + RecordOf(a->GetUVCurve(1)) +
                        RecordOf(a->GetSurface(1)));
  // The key of a record that holds one (as an intersection curve holds its surfaces).
  EXPECT_NE(record, RecordOf(b.get()));
  // With no sides the record is just the header and a count of 0.
  EXPECT_EQ(RecordOf(std::unique_ptr<ZvGexaNSidedSurface>(new ZvGexaNSidedSurface).get()),
            "ZvGexaNSidedSurface\n0\n");
}

TEST_F(ZvGexaNSidedSurfaceTest, ItsRecordIsRefusedInsteadOfTakingTheNextRecord) {
  const std::string record = RecordOf(TwoSided().get());
  const std::string plane =
      RecordOf(std::unique_ptr<ZvGexaPlane>(zvgexatest::FinitePlane(1)).get());
  struct Row {
    const char* name;
    std::string text;
  };
  // Both rows put a plane record right after the N-sided record: once alone, and once inside a
  // blend whose left support is the N-sided surface and whose right support is the plane.
  const Row rows[] = {
      {"alone, followed by a plane", record + plane},
      {"as a blend support", "ZvGexaBlendSurface_v4\nZvGexaBlendSupportSurface\n" + record +
                                 "ZvGexaBlendSupportSurface\n" + plane +
                                 "ZvGexaObjectNull\nZvGexaObjectNull\nZvGexaObjectNull\n"
                                 "ZvGexaObjectNull\nfin 0 1 2 0\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ZvGexaStack stack;
    ZvStdAutoPtr<ZvGexaObject> read;
    EXPECT_EQ(zvgexatest::ReadObject(row.text, stack(), read), ZV_FAIL);
    // Reading must fail. Any object left behind must not be the plane, which shows the reader did
    // not skip the N-sided record and take the next one.
    EXPECT_TRUE(read.get() == nullptr ||
                static_cast<ZvGexaSurface*>(read.get())->GetMinorType() != kZvGexaSurfacePlane);
  }
}

TEST(ZvGexaNSidedSurfaceDeathTest, ASideIndexBeyondTheSidesEndsTheProcess) {
  std::unique_ptr<ZvGexaNSidedSurface> n = TwoSided();
  // Two sides means valid indices 0 and 1; index 2 stops the process with the assertion message.
  EXPECT_DEATH(n->GetCurve(2), ZV_DEATH_RE("Assertation failure"));
}

}  // namespace
