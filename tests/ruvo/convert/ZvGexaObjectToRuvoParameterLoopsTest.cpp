// Trimmed surfaces by their parameter-space loops: the natural outer loop, holes, loops that are
// not ordered or not oriented, the iso-rectangle shortcut, and the refusals before any loop is
// built. Each face that comes back is one valid face of the loops' area.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "qk/QkBrep.h"
#include "qk/qkos.h"
#include "qk/Varnex_Gexa_Fenn.h"
#include "QkBrepCheck.h"
#include "ZvGexaCompositeCurve.h"
#include "ZvGexaOffsetSurface.h"
#include "ZvGexaPlane.h"
#include "ZvGexaRuledSurface.h"
#include "ZvGexaStraight.h"
#include "ZvGexaTrimLoop.h"
#include "ZvGexaTrimmedSurface.h"
#include "ZvRuvoConvertTestSupport.h"
#include "ZvTestHooks.h"

namespace {

using zvconverttest::ConvertTest;

struct UV {
  double u, v;
};

// The closed polygon through the corners as a composite of straights (z = 0).
ZvGexaCurve* Polygon(const std::vector<UV>& corners) {
  ZvGexaCompositeCurve* composite = new ZvGexaCompositeCurve;
  for (size_t i = 0; i < corners.size(); ++i) {
    const UV& a = corners[i];
    const UV& b = corners[(i + 1) % corners.size()];
    EXPECT_EQ(composite->AddCurve(new ZvGexaStraight(a.u, a.v, 0, b.u, b.v, 0)), ZV_OK);
  }
  return composite;
}

// The signed area of a polygon in (u, v): positive counter-clockwise.
double SignedArea(const std::vector<UV>& corners) {
  double twice = 0;
  for (size_t i = 0; i < corners.size(); ++i) {
    const UV& a = corners[i];
    const UV& b = corners[(i + 1) % corners.size()];
    twice += a.u * b.v - b.u * a.v;
  }
  return twice / 2;
}

std::vector<UV> Reversed(std::vector<UV> corners) {
  std::reverse(corners.begin(), corners.end());
  return corners;
}

enum class Base { Square, OffsetSquare, Plane };

// Surfaces of z = 0 whose (u, v) on [0, 1] x [0, 1] is (x, y) / 10: the ruled square keeps its
// parameters in its NURBS form, the offset lies 1 above it; the plane's NURBS form has other
// parameters and cannot carry UV curves.
ZvGexaSurface* MakeBase(Base base) {
  ZvGexaStraight bottom(0, 0, 0, 10, 0, 0);
  ZvGexaStraight top(0, 10, 0, 10, 10, 0);
  switch (base) {
    case Base::Square:
    case Base::OffsetSquare: {
      ZvGexaRuledSurface* ruled = new ZvGexaRuledSurface;
      EXPECT_EQ(ruled->Create(&bottom, &top, 0, 0), ZV_OK);
      if (base == Base::Square) return ruled;
      ZvGexaOffsetSurface* offset = new ZvGexaOffsetSurface;
      EXPECT_EQ(offset->Create(ruled, 1.0), ZV_OK);
      delete ruled;
      return offset;
    }
    case Base::Plane: {
      ZvGexaPlane* plane = new ZvGexaPlane;
      EXPECT_EQ(plane->SetPlane(point{0, 0, 0}, point{1, 0, 0}, point{0, 1, 0}, 0, 10, 0, 10),
                ZV_OK);
      return plane;
    }
  }
  return nullptr;
}

const std::vector<UV> kRectangle = {{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}};
const std::vector<UV> kPentagon = {{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.6}, {0.5, 0.9}, {0.1, 0.6}};
const std::vector<UV> kHole = {{0.4, 0.4}, {0.4, 0.5}, {0.5, 0.5}, {0.5, 0.4}};  // clockwise
const char* const kShortcutLine = "1 Outer loop was rectangle on iso curves, trimming back surface";

// The failure trace, one entry a line, to tell where a conversion stopped.
std::string TraceText() {
  std::string text;
  for (const QkosTraceEntry& e : qkos_GetTrace())
    text += std::to_string(e.code) + " " + e.file + " " + e.text + "\n";
  return text;
}

using ZvGexaObjectToRuvoParameterLoopsTest = ConvertTest;

TEST_F(ZvGexaObjectToRuvoParameterLoopsTest, LoopsBoundOneValidFaceOrAreRefused) {
  struct Case {
    const char* name;
    Base base;
    std::vector<std::vector<UV>> loops;
    bool natural, ordered, oriented;
    bool noUVCurve;   // the first loop has a model-space curve only
    ZvResultCode rc;
    double area;      // of the face in model space
    bool shortcut;    // the iso-rectangle line was logged
  } cases[] = {
      {"natural outer loop only", Base::Square, {}, true, true, false, false, ZV_OK, 100, false},
      {"a natural outer loop around a hole", Base::Square, {kHole}, true, true, false, false,
       ZV_OK, 99, false},
      {"one iso rectangle", Base::Square, {kRectangle}, false, true, false, false, ZV_OK, 36,
       true},
      {"an iso rectangle with a hole", Base::Square, {kRectangle, kHole}, false, true, false,
       false, ZV_OK, 35, false},
      {"an iso rectangle inside the natural outer loop", Base::Square, {Reversed(kRectangle)},
       true, true, false, false, ZV_OK, 64, false},
      {"a pentagon", Base::Square, {kPentagon}, false, true, false, false, ZV_OK,
       100 * SignedArea(kPentagon), false},
      {"a pentagon with a hole", Base::Square, {kPentagon, kHole}, false, true, false, false,
       ZV_OK, 100 * SignedArea(kPentagon) - 1, false},
      {"hole first, loops oriented but not ordered", Base::Square, {kHole, kPentagon}, false,
       false, true, false, ZV_OK, 100 * SignedArea(kPentagon) - 1, false},
      {"hole running as the outer loop, loops ordered but not oriented", Base::Square,
       {kPentagon, Reversed(kHole)}, false, true, false, false, ZV_OK,
       100 * SignedArea(kPentagon) - 1, false},
      {"an offset over a surface with right parameters", Base::OffsetSquare, {kPentagon}, false,
       true, false, false, ZV_OK, 100 * SignedArea(kPentagon), false},
      {"a loop without a UV curve", Base::Square, {kPentagon}, false, true, false, true, 2310, 0,
       false},
      {"parameters that cannot be corrected", Base::Plane, {kPentagon}, false, true, false, false,
       2312, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    logger.lines.clear();
    ZvGexaTrimmedSurface trimmed(MakeBase(c.base), true);
    for (size_t i = 0; i < c.loops.size(); ++i) {
      ZvGexaCurve* uv = Polygon(c.loops[i]);
      ZvGexaCurve* model = nullptr;
      if (i == 0 && c.noUVCurve) std::swap(uv, model);
      ZvGexaTrimLoop* loop = nullptr;
      ASSERT_EQ(ZvGexaTrimLoop::MakeTrimLoop(model, uv, 0, true, loop), ZV_OK);
      ASSERT_EQ(trimmed.AddTrimLoop(loop, true), ZV_OK);
    }
    if (c.natural) {
      ASSERT_EQ(trimmed.NaturalOuterTrimLoop(), ZV_OK);
    }
    if (c.ordered) trimmed.MarkTrimLoopsCorrectlyOrdered();
    if (c.oriented) trimmed.MarkTrimLoopsCorrectlyOriented();
    QkBrep* brep = nullptr;
    qkos_ClearTrace();
    const ZvResultCode rc = worker.ConvertTrimmedSurfaceParameterLoops(&trimmed, brep);
    EXPECT_EQ(rc, c.rc) << TraceText();
    const bool shortcut = std::find(logger.lines.begin(), logger.lines.end(), kShortcutLine) !=
                          logger.lines.end();
    EXPECT_EQ(shortcut, c.shortcut);
    if (c.rc != ZV_OK) {
      EXPECT_EQ(brep, nullptr);
      continue;
    }
    ASSERT_NE(brep, nullptr);
    qkcheck::BrepCheck check = qkcheck::CheckBrep(*brep);
    EXPECT_EQ(check.faces, 1u);
    // The check entry measures faces on B-spline surfaces only: an offset face counts alone.
    if (c.base != Base::OffsetSquare) {
      EXPECT_TRUE(check.valid) << check.problem;
      EXPECT_NEAR(check.nativeArea, c.area, 1e-6 * c.area);
    }
    delete brep;
  }
}

// Every allocation of the road failed in turn, in the translator's pool, the kernel's pool and
// the NURBS work stacks, for loops that are neither ordered first nor rectangles (a hole before
// its outer loop) and for loops inside the natural outer loop: each run ends with a code, nothing
// comes back on failure, and the pools are given back what they lent.
TEST_F(ZvGexaObjectToRuvoParameterLoopsTest, EveryFailedAllocationEndsWithACode) {
  const uint32_t start = Blocks();
  for (bool natural : {false, true}) {
    SCOPED_TRACE(natural ? "inside the natural outer loop" : "a hole before its outer loop");
    ZvGexaTrimmedSurface trimmed(MakeBase(Base::Square), true);
    const std::vector<std::vector<UV>> loops =
        natural ? std::vector<std::vector<UV>>{kHole} : std::vector<std::vector<UV>>{kHole, kPentagon};
    for (const std::vector<UV>& corners : loops) {
      ZvGexaTrimLoop* loop = nullptr;
      ASSERT_EQ(ZvGexaTrimLoop::MakeTrimLoop(nullptr, Polygon(corners), 0, true, loop), ZV_OK);
      ASSERT_EQ(trimmed.AddTrimLoop(loop, true), ZV_OK);
    }
    if (natural) {
      ASSERT_EQ(trimmed.NaturalOuterTrimLoop(), ZV_OK);
    } else {
      trimmed.MarkTrimLoopsCorrectlyOriented();
    }
    for (int kind = 0; kind < 3; ++kind) {
      uint32_t k = 1;
      for (;; ++k) {
        if (kind == 0) ZvFailAllocationAfter(k);
        if (kind == 1) qkos_FailAllocationAfter(k);
        if (kind == 2) S_failnt(k);
        QkBrep* brep = nullptr;
        const ZvResultCode rc = worker.ConvertTrimmedSurfaceParameterLoops(&trimmed, brep);
        ZvFailAllocationAfter(0);
        qkos_FailAllocationAfter(0);
        S_failnt(0);
        if (rc != ZV_OK) {
          EXPECT_EQ(brep, nullptr) << "kind " << kind << " allocation " << k;
        }
        delete brep;
        EXPECT_EQ(Blocks(), start) << "kind " << kind << " allocation " << k;
        if (rc == ZV_OK) break;
        ASSERT_LT(k, 20000u) << "kind " << kind;
      }
      // The kernel pool is met by every conversion: its first allocation must have failed.
      if (kind == 1) {
        EXPECT_GT(k, 1u);
      }
    }
  }
}

}  // namespace
