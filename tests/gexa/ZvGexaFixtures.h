// The objects and NURBS curves of the record fixtures in tests/data/gexa, built in code.
#pragma once
#include "ZvTestPaths.h"
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ZvGexaAnnotation.h"
#include "ZvGexaCoordinateSystem.h"
#include "ZvGexaNurbsTestSupport.h"
#include "ZvGexaPoint.h"
#include "ZvGexaTestSupport.h"
#include "ZvGexaTransformedObject.h"

namespace zvgexatest {

inline std::string FixturePath(const char* name) {
  return std::string(ZV_TEST_DATA_DIR) + "/gexa/" + name;
}

inline std::string ReadFixture(const char* name) {
  std::ifstream in(FixturePath(name), std::ios::binary);
  EXPECT_TRUE(in.good()) << FixturePath(name);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An annotation with two text items (one wide), two anchors and one FDT name.
inline std::unique_ptr<ZvGexaAnnotation> FixtureAnnotation() {
  std::unique_ptr<ZvGexaAnnotation> a(new ZvGexaAnnotation);
  ZvCoordinateSystem frame;
  EXPECT_EQ(frame.SetStandardSystem(P(1, 1, 0)), ZV_OK);
  std::unique_ptr<ZvGexaAnnotationText> first(new ZvGexaAnnotationText(
      false, "A-1", nullptr, 2.5, 1, 0, 0, P(2, 0, 0), 3, "Arial", nullptr, 7, 2, P(1, 0, 0)));
  std::unique_ptr<ZvGexaAnnotationText> second(new ZvGexaAnnotationText(
      true, nullptr, u"\u20ac 5", 1, 2, 0.5, 0.1, P(3, 4, 0), 0, nullptr, u"Sym", 1, 0,
      P(0, 1, 0)));
  ZvStdVector<ZvGexaAnnotationText*> texts;
  texts.push_back(first.get());
  texts.push_back(second.get());
  ZvStdVector<point> anchors;
  anchors.push_back(P(5, 5, 0));
  anchors.push_back(P(6, 5, 0));
  ZvStdVector<ZvStdString> fdts;
  fdts.push_back(Str("FCF 12"));
  EXPECT_EQ(texts.IsOkay() + anchors.IsOkay() + fdts.IsOkay(), 3 * ZV_OK);
  EXPECT_EQ(a->Set(4, frame, texts, anchors, 1, fdts), ZV_OK);
  return a;
}

inline ZvGexaCoordinateSystem* FixtureFrame() {
  ZvGexaCoordinateSystem* frame = new ZvGexaCoordinateSystem;
  EXPECT_EQ(frame->SetSystem(P(1, 2, 3), P(0, 1, 0), P(-1, 0, 0), P(0, 0, 1)), ZV_OK);
  return frame;
}

// A transformed object owning `inner` (may be null), moved by `matrix`.
inline ZvGexaTransformedObject* Transformed(ZvGexaObject* inner, const rmatrix* matrix) {
  ZvGexaTransformedObject* t = new ZvGexaTransformedObject;
  ZvStdAutoPtr<ZvGexaObject> holder(inner);
  if (inner) t->AssumeObject(holder);
  EXPECT_EQ(t->Transform(matrix), ZV_OK);
  return t;
}

// The records of records.gexa, in order (null for the null record).
inline std::vector<std::unique_ptr<ZvGexaObject>> FixtureObjects() {
  ZvGexaStack stack;
  rmatrix* doubling = nullptr;
  EXPECT_EQ(MakeScalingTransform(stack(), 2, doubling), ZV_OK);
  std::vector<std::unique_ptr<ZvGexaObject>> objects;
  objects.emplace_back(new ZvGexaPoint(1, 0.1, -2));
  objects.emplace_back(FixtureFrame());
  objects.emplace_back(FixtureAnnotation().release());
  objects.emplace_back(new ZvGexaAnnotation);
  objects.emplace_back(
      Transformed(new ZvGexaPoint(1, 0.1, -2), Translation(stack(), 1, 2, 3)));
  objects.emplace_back(Transformed(nullptr, doubling));
  objects.emplace_back(Transformed(Transformed(FixtureFrame(), Translation(stack(), 10, 0, 0)),
                                   Translation(stack(), 0, 0, -1.5)));
  objects.emplace_back(nullptr);
  return objects;
}

// A curve record on the stack from poles (x, y, z, w: GX_NO_Z, GX_NO_WEIGHT for none) and
// knots.
inline curve* MakeCurve(stacks* stack, int16_t degree, const std::vector<cpoint>& poles,
                        const std::vector<double>& knots) {
  curve* c = nullptr;
  EXPECT_EQ(MakeRawCurve(stack, c), ZV_OK);
  const int32_t n = static_cast<int32_t>(poles.size()) - 1;
  EXPECT_EQ(U_curchk(c, n, degree, n + degree + 1, "test", stack), 0);
  for (size_t i = 0; i < poles.size(); ++i) c->P[i] = poles[i];
  for (size_t i = 0; i < knots.size(); ++i) c->U[i] = knots[i];
  return c;
}

// The curves of nurbs-curves.gexa: a planar cubic and a rational three-dimensional quadratic.
inline std::vector<curve*> FixtureCurves(stacks* stack) {
  const double none = GX_NO_Z;
  const double plain = GX_NO_WEIGHT;
  return {MakeCurve(stack, 3,
                    {{0, 0, none, plain}, {0.5, 1.5, none, plain}, {3, 2, none, plain},
                     {4, 0, none, plain}},
                    {0, 0, 0, 0, 1, 1, 1, 1}),
          MakeCurve(stack, 2,
                    {{1, 0, 0, 1}, {1, 1, 0.25, 0.7071067811865476}, {0, 1, -1, 1}},
                    {0, 0, 0, 2.5, 2.5, 2.5})};
}

}  // namespace zvgexatest
