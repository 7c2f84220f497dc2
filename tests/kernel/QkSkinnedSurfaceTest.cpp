// Skinning compatible sections into one B-spline surface: each section reproduced at its
// parameter, the surface between them as interpolation makes it, and every refusal leaving the
// output null with 1001 (1002 for a failed allocation), nothing left behind.
#include <cmath>
#include <functional>
#include <vector>

#include "KernelTestSupport.h"
#include "QkGeometryCases.h"
#include "QkOcctGeometry.h"
#include "qk/QkAxis2Placement.h"
#include "qk/QkCurve.h"
#include "qk/QkSurface.h"

using qkcases::Owned;

namespace {

// Fixture that owns `sections` and `params`, filled by MakeCircles and read by Skin; TearDown
// deletes whatever curves `sections` holds at the end, so any test that swaps one in must put the
// originals back.
class QkSkinnedSurfaceTest : public PooledKernelTest {
 protected:
  // Nine circles of radius 1 + 0.1 i at z = i about the z axis, knots synchronised.
  void MakeCircles(uint32_t n = 9) {
    // Circle i is centred at z = i with radius 1 + 0.1 i, and its skinning parameter is i; for
    // example, i = 4 gives radius 1.4 at z = 4 and parameter 4.
    for (uint32_t i = 0; i < n; ++i) {
      QkAxis2Placement frame;
      ASSERT_EQ(frame.SetCanonical(QkVector3d(0, 0, i), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0)), 1000);
      QkBSplineCurve* circle = nullptr;
      uint32_t count = 0;
      ASSERT_EQ(QkBSplineCurve::ApproximateArc(context, 3, count, frame, 1.0 + 0.1 * i, 0, 360, 0,
                                               circle),
                1000);
      sections.Add(circle);
      params.Add(static_cast<double>(i));
    }
    // Skinning refuses sections that differ in degree or knots, so the approximated arcs are
    // brought onto shared knots here first.
    ASSERT_EQ(QkBSplineCurve::SyncronizeKnotsOfCurves(sections, 1e-8, 0.0), 1000);
  }
  // The curves are deleted before the base TearDown runs.
  void TearDown() override {
    for (uint32_t i = 0; i < sections.GetSize(); ++i) delete sections[i];
    sections.RemoveAll();
    params.RemoveAll();
    PooledKernelTest::TearDown();
  }
  // Passes the fixture's sections and parameters with two empty surface slots; `degree` is the
  // degree asked for across the sections.
  int32_t Skin(QkBSplineSurface*& out, QkSurfParamType direction = QK_V_PARAM, uint32_t degree = 3) {
    QkSurface* slots[2] = {nullptr, nullptr};
    return QkBSplineSurface::CreateSkinnedSurface(context, sections, 1, direction, 0.0, nullptr,
                                                  nullptr, 0, params, slots, out, degree);
  }
  QkTA<QkBSplineCurve*> sections;
  QkTA<double> params;
};

TEST_F(QkSkinnedSurfaceTest, NineCirclesGiveTheConeAndEachCircleAtItsParameter) {
  MakeCircles();
  for (QkSurfParamType direction : {QK_V_PARAM, QK_U_PARAM}) {
    SCOPED_TRACE(direction);
    QkBSplineSurface* made = nullptr;
    ASSERT_EQ(Skin(made, direction), 1000) << DescribeTrace();
    Owned<QkBSplineSurface> skin(made);
    EXPECT_EQ(skin->GetDegree(direction), 3);
    const QkExtent2d d = skin->GetNaturalUVDomain();
    const QkExtent1d across = direction == QK_V_PARAM ? QkExtent1d(d.GetMin().y, d.GetMax().y)
                                                      : QkExtent1d(d.GetMin().x, d.GetMax().x);
    // The domain across the sections runs from the first parameter to the last: 0 to 8 for nine
    // circles.
    EXPECT_DOUBLE_EQ(across.GetMin(), 0.0);
    EXPECT_DOUBLE_EQ(across.GetMax(), 8.0);
    const QkExtent1d along = sections[0]->GetNaturalInterval();
    double onCone = 0, onSection = 0;
    for (int a = 0; a <= 200; ++a) {
      const double s = along.Evaluate(a / 200.0);
      for (int b = 0; b <= 160; ++b) {
        const double t = 8.0 * b / 160.0;
        QkVector3d p;
        ASSERT_EQ(skin->EvaluatePoint(direction == QK_V_PARAM ? QkVector2d(s, t) : QkVector2d(t, s), p), 1000);
        // Radius 1 + 0.1 z is linear in z, so interpolating through the circles should stay on
        // that cone; at z = 2.5 the distance from the axis should be 1.25.
        onCone = std::fmax(onCone, std::fabs(std::hypot(p.x, p.y) - (1.0 + 0.1 * p.z)));
      }
      for (uint32_t i = 0; i < sections.GetSize(); ++i) {
        QkVector3d p, q;
        // At parameter i across, the surface should give back section i point for point.
        ASSERT_EQ(skin->EvaluatePoint(direction == QK_V_PARAM ? QkVector2d(s, i) : QkVector2d(i, s), p), 1000);
        ASSERT_EQ(sections[i]->EvaluatePoint(s, q), 1000);
        onSection = std::fmax(onSection, p.DistanceBetween(q));
      }
    }
    EXPECT_LT(onCone, 1e-6);
    EXPECT_LT(onSection, 1e-9);
  }
  ExpectNoTrace();
}

// Fewer sections than the degree needs: their count less one across (two sections: ruled).
TEST_F(QkSkinnedSurfaceTest, TwoSectionsGiveARuledSurface) {
  MakeCircles(2);
  QkBSplineSurface* made = nullptr;
  ASSERT_EQ(Skin(made), 1000) << DescribeTrace();
  Owned<QkBSplineSurface> skin(made);
  // With two sections the degree across drops to one, the section count less one.
  EXPECT_EQ(skin->GetDegree(QK_V_PARAM), 1);
  QkVector3d p;
  // Halfway between radius 1 at z = 0 and radius 1.1 at z = 1, the start of the circle lies on the
  // x axis, so x = 1.05 and z = 0.5.
  ASSERT_EQ(skin->EvaluatePoint(QkVector2d(sections[0]->GetNaturalInterval().GetMin(), 0.5), p), 1000);
  EXPECT_NEAR(p.x, 1.05, 1e-12);
  EXPECT_NEAR(p.z, 0.5, 1e-12);
}

TEST_F(QkSkinnedSurfaceTest, RefusalsLeaveTheOutputNullWith1001) {
  MakeCircles();
  QkBSplineCurve* odd = nullptr;
  uint32_t count = 0;
  // A quarter arc of radius 2, approximated on its own and not synchronised with the circles.
  ASSERT_EQ(QkBSplineCurve::ApproximateArc(context, 3, count, QkAxis2Placement(), 2.0, 0, 90, 0, odd), 1000);
  Owned<QkBSplineCurve> incompatible(odd);
  const struct {
    const char* name;
    std::function<void()> spoil;
    const char* text;
  } cases[] = {
      {"incompatible section", [&] { sections.SetAt(4, odd); }, "skinning sections differ in degree or knots"},
      {"parameters that fall", [&] { params.SetAt(3, 5.0); }, "skinning parameters do not rise"},
      {"a NaN parameter", [&] { params.SetAt(0, std::nan("")); }, "skinning parameter not finite"},
      {"one parameter short", [&] { params.RemoveLast(); }, "skinning needs one parameter per section"},
      {"a null section", [&] { sections.SetAt(2, nullptr); }, "skinning section without a record"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The intact sets are copied before each spoil and restored after it, so every case damages a
    // clean set and TearDown deletes the original curves.
    QkTA<QkBSplineCurve*> keep;
    keep.Append(sections);
    QkTA<double> keepParams;
    keepParams.Append(params);
    c.spoil();
    // A non-null value that is never dereferenced, so the check below shows that the refusal
    // itself writes null.
    QkBSplineSurface* made = reinterpret_cast<QkBSplineSurface*>(&keep);  // must be cleared
    EXPECT_EQ(Skin(made), 1001);
    EXPECT_EQ(made, nullptr);
    ExpectTrace({{1001, "QkSkinnedSurface.cpp", c.text}});
    sections.ReSet();
    sections.Append(keep);
    params.ReSet();
    params.Append(keepParams);
  }
}

// 10^4 sections are refused at once; the sections themselves are never read.
TEST_F(QkSkinnedSurfaceTest, TenThousandSectionsAreRefused) {
  MakeCircles(2);
  QkTA<QkBSplineCurve*> many;
  QkTA<double> manyParams;
  // The two circles are reused alternately, and the parameters rise, so the only fault is the
  // count.
  for (uint32_t i = 0; i < 10000; ++i) {
    many.Add(sections[i % 2]);
    manyParams.Add(i);
  }
  QkSurface* slots[2] = {nullptr, nullptr};
  QkBSplineSurface* made = nullptr;
  EXPECT_EQ(QkBSplineSurface::CreateSkinnedSurface(context, many, 1, QK_V_PARAM, 0.0, nullptr,
                                                   nullptr, 0, manyParams, slots, made, 3),
            1001);
  EXPECT_EQ(made, nullptr);
  ExpectTrace({{1001, "QkSkinnedSurface.cpp", "skinning takes at most 1,000 sections"}});
}

// Every pool allocation failing in turn: 1002 and nothing made, until the skin succeeds.
TEST_F(QkSkinnedSurfaceTest, EveryFailedPoolAllocationAnswers1002) {
  MakeCircles();
  const uint32_t before = InUse();
  bool succeeded = false;
  uint32_t failures = 0;
  // Allocation k fails, with k rising until a skin succeeds; each failure must leave the pool at
  // its starting use.
  for (uint32_t k = 1; k < 200 && !succeeded; ++k) {
    QkBSplineSurface* made = nullptr;
    qkos_FailAllocationAfter(k);
    const int32_t rc = Skin(made);
    qkos_FailAllocationAfter(0);
    ASSERT_TRUE(rc == 1000 || rc == 1002) << k << ": " << rc << "\n" << DescribeTrace();
    succeeded = rc == 1000;
    if (succeeded) {
      EXPECT_NE(made, nullptr);
      delete made;
    } else {
      ++failures;
      EXPECT_EQ(made, nullptr);
      EXPECT_EQ(InUse(), before) << k;
    }
    qkos_ClearTrace();
  }
  EXPECT_TRUE(succeeded);
  EXPECT_GE(failures, 1u);
}

TEST_F(QkSkinnedSurfaceTest, WithoutOcctItIsNotAvailable) {
  MakeCircles(3);
  // Availability is restored right after the call, so nothing after it runs with OCCT reported as
  // missing.
  qkgeo::SetAvailableForTests(false);
  QkBSplineSurface* made = nullptr;
  const int32_t rc = Skin(made);
  qkgeo::SetAvailableForTests(true);
  EXPECT_EQ(rc, 1001);
  EXPECT_EQ(made, nullptr);
  ExpectTrace({{1001, "QkSkinnedSurface.cpp", "not available in this build"}});
}

}  // namespace
