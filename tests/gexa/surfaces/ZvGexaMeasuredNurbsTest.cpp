// The deviation a surface reports with its NURBS form: measured on the form, so that an exact
// form reports no more than rounding, an approximation what it achieves, and a form that strays
// from its surface is seen to stray.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ZvGexaSurfaceFixtures.h"
#include "ZvGexaTestSupport.h"

namespace {

using zvgexatest::GexaTest;
using zvgexatest::P;

class ZvGexaMeasuredNurbsTest : public GexaTest {};

// Every surface of the fixture files that converts reports a deviation it measured: never the
// tolerance asked (an odd value that no measure meets by chance), rounding for the exact forms,
// and for the approximated ones (the sweep at 100 times the tolerance, the ortho surface's
// offset curves) a deviation within what their conversion allows.
TEST_F(ZvGexaMeasuredNurbsTest, EveryFixtureSurfaceReportsADeviationItMeasured) {
  const double tol = 1.2345e-3;
  unsigned measured = 0;
  for (const char* name : {"surfaces.gexa", "revolved-extruded.gexa", "wrapper-surfaces.gexa",
                           "sweep-samples.gexa"}) {
    ZvGexaStack stack;
    std::vector<std::unique_ptr<ZvGexaObject>> objects;
    ASSERT_EQ(zvgexatest::ReadRecords(zvgexatest::ReadFixture(name), stack(), &objects), ZV_OK);
    for (const auto& object : objects) {
      if (!object || object->GetMajorType() != kZvGexaMajorSurface) continue;
      const auto& s = static_cast<const ZvGexaSurface&>(*object);
      ZvStdString words;
      ASSERT_EQ(s.GetTypeString(words), ZV_OK);
      const std::string type = zvgexatest::Std(words);
      SCOPED_TRACE(std::string(name) + ": " + type);
      surface* form = nullptr;
      double deviation = -1;
      if (s.MakeMeasuredNurbs(stack(), tol, form, deviation) != ZV_OK) {
        // Only the kinds that make no form at all.
        EXPECT_TRUE(type == "rectangular trimmed plane" || type == "extended NURBS surface");
        continue;
      }
      ++measured;
      EXPECT_NE(deviation, tol);
      minmaxbox box;
      ASSERT_EQ(N_surbox(form, &box), 0);
      double size = 0;
      G_boxdia(&box, &size);
      if (type == "swept surface" || type == "ortho surface") {
        EXPECT_GT(deviation, 0);
        EXPECT_LE(deviation, 100 * tol);
      } else {
        EXPECT_LE(deviation, 1e-13 * std::fmax(1, size));
      }
    }
  }
  EXPECT_EQ(measured, 25u);
}

// A plane (measured by the distance of the form's points from it) and a NURBS surface (measured
// at equal parameters) whose forms are spoiled on purpose: one pole moved by 0.01 shows.
template <class Base>
class Spoiled : public Base {
 public:
  using Base::Base;
  ZvResultCode MakeNurbs(stacks* stack, double tol, surface*& record) const override {
    ZV_CHECK(Base::MakeNurbs(stack, tol, record));
    record->P[record->n / 2][record->m / 2].z += 0.01 * WeightOf(record->P[record->n / 2][record->m / 2]);
    return ZV_OK;
  }

 private:
  static double WeightOf(const cpoint& c) {
    double w = 1;
    A_extwei(&c, &w);
    return w;
  }
};

TEST_F(ZvGexaMeasuredNurbsTest, AFormThatStraysFromItsSurfaceIsMeasuredAsStraying) {
  ZvGexaStack stack;
  Spoiled<ZvGexaPlane> plane;
  ASSERT_EQ(plane.SetPlane(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), 0, 2, 0, 3), ZV_OK);
  std::vector<std::vector<cpoint>> net;
  for (int i = 0; i < 4; ++i) {
    net.emplace_back();
    for (int j = 0; j < 4; ++j) net.back().push_back({double(i), double(j), 0.1 * i * j, GX_NO_WEIGHT});
  }
  surface* record =
      zvgexatest::MakeSurfaceRecord(stack(), 3, 3, net, {0, 0, 0, 0, 1, 1, 1, 1},
                                    {0, 0, 0, 0, 1, 1, 1, 1});
  ASSERT_NE(record, nullptr);
  Spoiled<ZvGexaSURFACE> patch(record, stack());
  for (const ZvGexaSurface* s : {static_cast<const ZvGexaSurface*>(&plane),
                                 static_cast<const ZvGexaSurface*>(&patch)}) {
    surface* form = nullptr;
    double deviation = -1;
    ASSERT_EQ(s->MakeMeasuredNurbs(stack(), 1e-3, form, deviation), ZV_OK);
    EXPECT_GT(deviation, 1e-3) << s->GetMinorType();
    EXPECT_LE(deviation, 0.01) << s->GetMinorType();
  }
}

}  // namespace
