// The wrapper surfaces: inverted, swapped, reparameterized and periodic surfaces, the
// ignore-parameterization, rectangular-trimmed and extended surfaces, the walk that copies a
// chain without its inverted layers, and their records.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "ZvGexaParameterWrappers.h"
#include "ZvGexaRestrictedSurfaces.h"
#include "ZvGexaSurfaceFixtures.h"

namespace {

using zvgexatest::GexaTest;
using zvgexatest::kPi;
using zvgexatest::Near;
using zvgexatest::P;

// The fixture holds the stack used by every form and record read; the helpers build the two bases
// shared by the tests.
class ZvGexaWrapperSurfaceTest : public GexaTest {
 protected:
  // The unit square of the plane z = 0, normal +z.
  static std::unique_ptr<ZvGexaPlane> UnitSquare() {
    auto plane = std::make_unique<ZvGexaPlane>();
    EXPECT_EQ(plane->SetPlane(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), 0, 1, 0, 1), ZV_OK);
    return plane;
  }
  // A bilinear NURBS patch over [u0, u1] x [0, 1]: x = u, y = v, z = u v.
  ZvGexaSURFACE* Bilinear(double u0, double u1) {
    // The poles are corners of the patch with x = u, y = v, z = u v; for example, Bilinear(2, 4)
    // at (4, 0.5) is (4, 0.5, 2).
    const std::vector<std::vector<cpoint>> net = {
        {{u0, 0, 0, GX_NO_WEIGHT}, {u0, 1, u0, GX_NO_WEIGHT}},
        {{u1, 0, 0, GX_NO_WEIGHT}, {u1, 1, u1, GX_NO_WEIGHT}}};
    // The knots {u0, u0, u1, u1} and {0, 0, 1, 1} make the patch degree 1 in both directions over
    // exactly [u0, u1] × [0, 1].
    return new ZvGexaSURFACE(
        zvgexatest::MakeSurfaceRecord(m_stack(), 1, 1, net, {u0, u0, u1, u1}, {0, 0, 1, 1}),
        m_stack());
  }
  // The type text names the wrapper layers from the outermost inward, ending with the base, as in
  // "swapped plane".
  static std::string TypeOf(const ZvGexaSurface& s) {
    ZvStdString text;
    EXPECT_EQ(s.GetTypeString(text), ZV_OK);
    return zvgexatest::Std(text);
  }

  ZvGexaStack m_stack;
};

point Minus(const point& p) { return ZvMakeVector(-p.x, -p.y, -p.z); }

TEST_F(ZvGexaWrapperSurfaceTest, InvertedAndSwappedKeepThePointsAndReverseTheNormal) {
  auto plane = UnitSquare();
  ZvGexaInvertedSurface inverted;
  ASSERT_EQ(inverted.SetBaseSurface(plane.get()), ZV_OK);
  ZvGexaSwappedSurface swapped;
  ASSERT_EQ(swapped.SetBaseSurface(plane.get()), ZV_OK);
  point p, n, q, m;
  ASSERT_EQ(plane->EvaluateUnitNormal(0.25, 0.75, p, n), ZV_OK);
  // Inversion keeps the point and only flips the normal.
  ASSERT_EQ(inverted.EvaluateUnitNormal(0.25, 0.75, q, m), ZV_OK);
  EXPECT_TRUE(Near(q, p));
  EXPECT_TRUE(Near(m, Minus(n)));
  ASSERT_TRUE(swapped.CanEvaluateUnitNormal());
  // The swapped surface at (0.75, 0.25) is the base at (0.25, 0.75); exchanging the derivatives
  // reverses su × sv, so the normal flips as well.
  ASSERT_EQ(swapped.EvaluateUnitNormal(0.75, 0.25, q, m), ZV_OK);
  EXPECT_TRUE(Near(q, p));
  EXPECT_TRUE(Near(m, Minus(n)));
  // The inverted surface has no derivatives and no NURBS form over a rectangle.
  EXPECT_FALSE(inverted.CanEvaluateDeriv());
  surface* record = nullptr;
  // Asking the inverted surface for a form over a rectangle fails, while the whole form below
  // succeeds.
  EXPECT_EQ(inverted.MakeNurbs(m_stack(), 1e-6, 0, 1, 0, 1, record), ZV_FAIL);
  // Its NURBS form is the base's reversed in u, so that its normal points the wrapper's way.
  ASSERT_EQ(inverted.MakeNurbs(m_stack(), 1e-6, record), ZV_OK);
  point at, normal;
  ASSERT_EQ(N_surnor(record, 0.5, 0.5, 1, 1, &at, &normal), 0);
  EXPECT_TRUE(Near(normal, P(0, 0, -1), 1e-12));
  // The swapped forms exchange the directions, over a rectangle too.
  std::unique_ptr<ZvGexaSURFACE> patch(Bilinear(0, 1));
  ASSERT_EQ(swapped.SetBaseSurface(patch.get()), ZV_OK);
  // The rectangle is in swapped parameters, so its corner (1, 0.25) is the patch at u = 0.25, v =
  // 1, which is (0.25, 1, 0.25).
  ASSERT_EQ(swapped.MakeNurbs(m_stack(), 1e-6, 0.5, 1, 0, 0.25, record), ZV_OK);
  ASSERT_EQ(N_surevn(record, 1, 0.25, 2, 2, &at), 0);
  EXPECT_TRUE(Near(at, P(0.25, 1, 0.25), 1e-12));
  ASSERT_EQ(swapped.MakeNurbs(m_stack(), 1e-6, record), ZV_OK);
  ASSERT_EQ(N_surevn(record, 0.75, 0.5, 1, 1, &at), 0);
  // The swapped point (0.75, 0.5) is the patch at (0.5, 0.75): z = 0.5 × 0.75 = 0.375.
  EXPECT_TRUE(Near(at, P(0.5, 0.75, 0.375), 1e-12));
  point su, sv, suv;
  ASSERT_EQ(swapped.EvaluateDeriv(0.75, 0.5, su, sv, suv), ZV_OK);
  // The swapped su is the patch's v derivative (0, 1, u) at u = 0.5, and the swapped sv is its u
  // derivative (1, 0, v) at v = 0.75.
  EXPECT_TRUE(Near(su, P(0, 1, 0.5), 1e-12));
  EXPECT_TRUE(Near(sv, P(1, 0, 0.75), 1e-12));
  // The plane is restored as the swapped surface's base so that the type text below reads "swapped
  // plane".
  ASSERT_EQ(swapped.SetBaseSurface(plane.get()), ZV_OK);
  EXPECT_EQ(TypeOf(inverted), "inverted plane");
  EXPECT_EQ(TypeOf(swapped), "swapped plane");
}

TEST_F(ZvGexaWrapperSurfaceTest, InvertingTwiceGivesAPlainCopy) {
  ZvStdAutoPtr<ZvGexaSurface> s(UnitSquare().release());
  // The first inversion wraps the plane; the second removes the layer, so the minor type is the
  // plane's again.
  ASSERT_EQ(ZvGexaInvertedSurface::InvertSurface(s), ZV_OK);
  EXPECT_EQ(s->GetMinorType(), kZvGexaSurfaceInverted);
  ASSERT_EQ(ZvGexaInvertedSurface::InvertSurface(s), ZV_OK);
  EXPECT_EQ(s->GetMinorType(), kZvGexaSurfacePlane);
}

TEST_F(ZvGexaWrapperSurfaceTest, ReparameterizedMapsEachDirectionLinearly) {
  auto plane = UnitSquare();
  ZvGexaReparameterizedSurface r;
  // A u scale of 1e-9 is refused, while the scale -1 below is accepted.
  EXPECT_EQ(r.Set(plane.get(), 1e-9, 0, 1, 0), ZV_FAIL);
  // The base u equals scale × u + offset, so with scale -1 and offset 0 the base's [0, 1] becomes
  // the wrapper's 0 down to -1.
  ASSERT_EQ(r.Set(plane.get(), -1, 0, 1, 0), ZV_OK);
  double u0, u1, v0, v1;
  ASSERT_EQ(r.GetParameterRange(u0, u1, v0, v1), ZV_OK);
  EXPECT_EQ(u0, 0);
  EXPECT_EQ(u1, -1);
  EXPECT_TRUE(r.SenseReversedU());
  // The parameterization is reported as not correct, so the form keeps its own u, which runs the
  // other way: 0.25 lands on x = 0.75.
  EXPECT_FALSE(r.NurbsParameterizationCorrect());
  surface* record = nullptr;
  ASSERT_EQ(r.MakeNurbs(m_stack(), 1e-6, record), ZV_OK);
  point at;
  ASSERT_EQ(N_surevn(record, 0.25, 0.5, 1, 1, &at), 0);
  EXPECT_TRUE(Near(at, P(0.75, 0.5, 0), 1e-12));

  // SetNewBounds carries [0, 10] onto the base's [2, 4].
  std::unique_ptr<ZvGexaSURFACE> patch(Bilinear(2, 4));
  // The mapping carries the wrapper's [0, 10] onto the base's [2, 4]: base u = 0.2 u + 2, so 10
  // maps to 4 and 5 maps to 3.
  ASSERT_EQ(r.SetNewBounds(patch.get(), 0, 10, 0, 1), ZV_OK);
  EXPECT_DOUBLE_EQ(r.UScale(), 0.2);
  EXPECT_DOUBLE_EQ(r.UOffset(), 2);
  point p, q;
  ASSERT_EQ(r.Evaluate(10, 0.5, p), ZV_OK);
  ASSERT_EQ(patch->Evaluate(4, 0.5, q), ZV_OK);
  EXPECT_TRUE(Near(p, q));
  point su, sv, suv, bu, bv, buv;
  ASSERT_EQ(r.EvaluateDeriv(5, 0.5, su, sv, suv), ZV_OK);
  ASSERT_EQ(patch->EvaluateDeriv(3, 0.5, bu, bv, buv), ZV_OK);
  // By the chain rule, the wrapper's u derivative is 0.2 times the base's.
  EXPECT_TRUE(Near(su, P(0.2 * bu.x, 0.2 * bu.y, 0.2 * bu.z)));
  double u = 0, v = 0;
  ASSERT_EQ(r.DropPoint(q, u, v), ZV_OK);
  // Dropping the base's point at u = 4 returns the wrapper parameter 10.
  EXPECT_NEAR(u, 10, 1e-9);
  // A correct parameterisation is re-knotted onto the wrapper's rectangle, whole and in part.
  ASSERT_TRUE(r.NurbsParameterizationCorrect());
  ASSERT_EQ(r.MakeNurbs(m_stack(), 1e-6, record), ZV_OK);
  double a0, a1, b0, b1;
  ASSERT_EQ(U_surpar(record, &a0, &a1, &b0, &b1), 0);
  EXPECT_DOUBLE_EQ(a0, 0);
  EXPECT_DOUBLE_EQ(a1, 10);
  // In the rectangle 5 to 10 by 0 to 0.5, the corner (10, 0.5) is q, the patch at (4, 0.5), which
  // is (4, 0.5, 2).
  ASSERT_EQ(r.MakeNurbs(m_stack(), 1e-6, 5, 10, 0, 0.5, record), ZV_OK);
  ASSERT_EQ(U_surpar(record, &a0, &a1, &b0, &b1), 0);
  EXPECT_DOUBLE_EQ(a0, 5);
  EXPECT_DOUBLE_EQ(a1, 10);
  EXPECT_DOUBLE_EQ(b1, 0.5);
  ASSERT_EQ(N_surevn(record, 10, 0.5, 2, 2, &at), 0);
  EXPECT_TRUE(Near(at, q, 1e-12));
  // New bounds only 1e-9 wide are refused, just as the tiny scale was.
  EXPECT_EQ(r.SetNewBounds(patch.get(), 0, 1e-9, 0, 1), ZV_FAIL);
}

TEST_F(ZvGexaWrapperSurfaceTest, PeriodicShiftsByWholePeriodsAndEndsOnHostileValues) {
  ZvGexaSphere sphere;
  ASSERT_EQ(sphere.SetSphere(P(0, 0, 0), 2), ZV_OK);
  ZvGexaPeriodicSurface periodic;
  // Periodic in u only, over the sphere's u range.
  ASSERT_EQ(periodic.Set(&sphere, true, false), ZV_OK);
  const struct {
    double u, base;
  } cases[] = {{-kPi / 2, 3 * kPi / 2}, {5 * kPi, kPi}, {1, 1}, {4 * kPi, 2 * kPi}};
  for (const auto& c : cases) {
    point p, q;
    ASSERT_EQ(periodic.Evaluate(c.u, 0.3, p), ZV_OK) << c.u;
    ASSERT_EQ(sphere.Evaluate(c.base, 0.3, q), ZV_OK);
    EXPECT_TRUE(Near(p, q, 1e-12)) << c.u;
  }
  // A huge parameter is reduced in one step; one that is not finite gives a code.
  point p;
  EXPECT_EQ(periodic.Evaluate(1e300, 0.3, p), ZV_OK);
  EXPECT_EQ(periodic.Evaluate(NAN, 0.3, p), ZV_FAIL);
  bool inU = true, inV = true;
  // Periodic in u, the surface can be evaluated at any u, so inU is reported false.
  periodic.CanOnlyEvaluateInParameterRange(inU, inV);
  EXPECT_FALSE(inU);
  EXPECT_FALSE(periodic.CanDropPoint());
  // A periodic direction of zero length.
  ZvGexaPlane flat;
  // The u range runs from 1 to 1, so the period is zero.
  ASSERT_EQ(flat.SetPlane(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), 1, 1, 0, 1), ZV_OK);
  ASSERT_EQ(periodic.Set(&flat, true, false), ZV_OK);
  // With a zero period, a u outside the range cannot be shifted and fails, while u = 1 needs no
  // shift and succeeds.
  EXPECT_EQ(periodic.Evaluate(3, 0.5, p), ZV_FAIL);
  EXPECT_EQ(periodic.Evaluate(1, 0.5, p), ZV_OK);
}

TEST_F(ZvGexaWrapperSurfaceTest, ShiftIntoPeriodMatchesRepeatedAdditionAndSubtraction) {
  const struct {
    double t, expected;
  } cases[] = {{-1, 3}, {-4, 0}, {-8, 0}, {7, 3}, {8, 4}, {12, 4}, {2, 2}, {-0.5, 3.5}};
  for (const auto& c : cases) {
    double t = c.t;
    ASSERT_EQ(ZvShiftIntoPeriod(0, 4, t), ZV_OK) << c.t;
    EXPECT_DOUBLE_EQ(t, c.expected) << c.t;
  }
  double t = 5;
  // A zero-length period fails, and so does an infinite value.
  EXPECT_EQ(ZvShiftIntoPeriod(1, 1, t), ZV_FAIL);
  t = INFINITY;
  EXPECT_EQ(ZvShiftIntoPeriod(0, 1, t), ZV_FAIL);
}

TEST_F(ZvGexaWrapperSurfaceTest, CopyWithoutInvertedSurfacesRebuildsTheOtherLayers) {
  {
    // inverted(swapped(reparameterized(plane))) gives swapped(reparameterized(copy of the plane)).
    auto plane = UnitSquare();
    ZvStdAutoPtr<ZvGexaSurface> chain(UnitSquare().release());
    // Each static helper wraps the held surface in one more outer layer, so the layers are applied
    // from the inside out.
    ASSERT_EQ(ZvGexaReparameterizedSurface::ReparameterizeSurface(chain, 2, 0, 1, 0), ZV_OK);
    ASSERT_EQ(ZvGexaSwappedSurface::SwapSurface(chain), ZV_OK);
    ASSERT_EQ(ZvGexaInvertedSurface::InvertSurface(chain), ZV_OK);
    ZvStdAutoPtr<ZvGexaSurface> out(UnitSquare().release());
    // The copy replaces whatever out held before, which here is a unit square.
    ASSERT_EQ(CopyWithoutInvertedSurfaces(chain.get(), out), ZV_OK);
    EXPECT_EQ(TypeOf(*out.get()), "swapped reparameterized plane");
    // The copy's base is a new object, but it writes the same record as a plain unit square.
    EXPECT_NE(GetBaseSurface(out.get()), GetBaseSurface(chain.get()));
    EXPECT_EQ(zvgexatest::RecordOf(GetBaseSurface(out.get())), zvgexatest::RecordOf(plane.get()));
  }
  ZvStdAutoPtr<ZvGexaSurface> chain(UnitSquare().release());
  ASSERT_EQ(ZvGexaReparameterizedSurface::ReparameterizeSurface(chain, 2, 1, 1, 0), ZV_OK);
  // The arguments are (u, v), so this layer is periodic in v only.
  ASSERT_EQ(ZvGexaPeriodicSurface::PeriodicSurface(chain, false, true), ZV_OK);
  ASSERT_EQ(ZvGexaInvertedSurface::InvertSurface(chain), ZV_OK);
  ASSERT_EQ(ZvGexaSwappedSurface::SwapSurface(chain), ZV_OK);
  ASSERT_EQ(ZvGexaIgnoreParameterizationSurface::MarkParameterizationBad(chain), ZV_OK);
  ASSERT_EQ(ZvGexaInvertedSurface::InvertSurface(chain), ZV_OK);
  // GetBaseType looks through all the layers to the plane at the bottom.
  EXPECT_EQ(GetBaseType(chain), kZvGexaSurfacePlane);
  EXPECT_TRUE(ContainsInvertedSurface(chain.get()));
  EXPECT_EQ(TypeOf(*chain.get()),
            "inverted parameterization-blocked swapped inverted periodic reparameterized plane");
  ZvStdAutoPtr<ZvGexaSurface> copy;
  ASSERT_EQ(CopyWithoutInvertedSurfaces(chain.get(), copy), ZV_OK);
  // Both inverted layers are dropped, and the other four keep their order.
  EXPECT_EQ(TypeOf(*copy.get()), "parameterization-blocked swapped periodic reparameterized plane");
  EXPECT_FALSE(ContainsInvertedSurface(copy.get()));
  const ZvGexaSurface* s = copy.get();
  // Three steps inward pass the blocked, swapped and periodic layers, reaching the reparameterized
  // one.
  for (int i = 0; i < 3; ++i) s = s->GetWrappedSurface();
  const auto* r = static_cast<const ZvGexaReparameterizedSurface*>(s);
  // The reparameterized layer keeps its scale of 2 and offset of 1.
  EXPECT_EQ(r->UScale(), 2);
  EXPECT_EQ(r->UOffset(), 1);
  const auto* periodic =
      static_cast<const ZvGexaPeriodicSurface*>(copy->GetWrappedSurface()->GetWrappedSurface());
  // The periodic layer keeps periodicity in v only.
  EXPECT_TRUE(periodic->GetPeriodicInV());
  EXPECT_FALSE(periodic->GetPeriodicInU());
}

TEST_F(ZvGexaWrapperSurfaceTest, IgnoreParameterizationRefusesEvaluationButConverts) {
  ZvStdAutoPtr<ZvGexaSurface> s(new ZvGexaSphere);
  ASSERT_EQ(static_cast<ZvGexaSphere*>(s.get())->SetSphere(P(1, 2, 3), 2), ZV_OK);
  // Marking the parameterization bad wraps the sphere and turns off evaluation.
  ASSERT_EQ(ZvGexaIgnoreParameterizationSurface::MarkParameterizationBad(s), ZV_OK);
  EXPECT_FALSE(s->CanEvaluate());
  EXPECT_FALSE(s->NurbsParameterizationCorrect());
  point p;
  EXPECT_EQ(s->Evaluate(0, 0, p), ZV_FAIL);
  surface* record = nullptr;
  // The whole form is still produced, while a form over a rectangle, and finding singularities,
  // both fail.
  ASSERT_EQ(s->MakeNurbs(m_stack(), 1e-6, record), ZV_OK);
  EXPECT_EQ(s->MakeNurbs(m_stack(), 1e-6, 0, 1, 0, 1, record), ZV_FAIL);
  bool a, b, c, d;
  EXPECT_EQ(s->FindSingularities(1e-6, a, b, c, d), ZV_FAIL);
}

TEST_F(ZvGexaWrapperSurfaceTest, RectangularTrimIntersectsWithTheBaseRange) {
  auto square = UnitSquare();
  ZvGexaRectangularTrimmedSurface trimmed;
  // The requested u range of -1 to 5 is clipped to the square's [0, 1]; the v range of 0.2 to 0.8
  // fits inside and is kept.
  ASSERT_EQ(trimmed.Set(square.get(), -1, 5, 0.2, 0.8), ZV_OK);
  double u0, u1, v0, v1;
  ASSERT_EQ(trimmed.GetParameterRange(u0, u1, v0, v1), ZV_OK);
  EXPECT_EQ(u0, 0);
  EXPECT_EQ(u1, 1);
  EXPECT_EQ(v0, 0.2);
  EXPECT_EQ(v1, 0.8);
  // Evaluation outside the rectangle is the base's.
  point p;
  // v = 0.9 lies outside the trim, yet evaluation still returns the plane's point there.
  ASSERT_EQ(trimmed.Evaluate(0.5, 0.9, p), ZV_OK);
  EXPECT_TRUE(Near(p, P(0.5, 0.9, 0)));
  // Its NURBS form is the base's over the rectangle (the plane's form keeps no parameters).
  surface* record = nullptr;
  EXPECT_EQ(trimmed.MakeNurbs(m_stack(), 1e-6, record), ZV_FAIL);
  std::unique_ptr<ZvGexaSURFACE> patch(Bilinear(0, 1));
  ZvGexaRectangularTrimmedSurface nurbsTrim;
  // Over the patch, the form's v knots are the trim's 0.2 and 0.8.
  ASSERT_EQ(nurbsTrim.Set(patch.get(), -1, 5, 0.2, 0.8), ZV_OK);
  ASSERT_EQ(nurbsTrim.MakeNurbs(m_stack(), 1e-6, record), ZV_OK);
  double a0, a1, b0, b1;
  ASSERT_EQ(U_surpar(record, &a0, &a1, &b0, &b1), 0);
  EXPECT_DOUBLE_EQ(b0, 0.2);
  EXPECT_DOUBLE_EQ(b1, 0.8);
  // An infinite base keeps the rectangle as given.
  ZvGexaPlane infinite;
  // A plane given only by a point and a normal has no range, so it is infinite.
  ASSERT_EQ(infinite.SetPlane(P(0, 0, 0), P(0, 0, 1)), ZV_OK);
  ASSERT_TRUE(infinite.IsInfinite());
  // With no base range to clip against, the rectangle is kept exactly as given.
  ASSERT_EQ(trimmed.Set(&infinite, -1, 5, 0.2, 0.8), ZV_OK);
  ASSERT_EQ(trimmed.GetParameterRange(u0, u1, v0, v1), ZV_OK);
  EXPECT_EQ(u0, -1);
  EXPECT_EQ(u1, 5);
  EXPECT_FALSE(trimmed.IsInfinite());
  // A rectangle that misses the base is refused and the wrapper keeps what it had.
  EXPECT_EQ(trimmed.Set(square.get(), 2, 3, 0, 1), ZV_FAIL);
  EXPECT_EQ(trimmed.Set(square.get(), 0, 1, 0.7, 0.3), ZV_FAIL);
  ASSERT_EQ(trimmed.GetParameterRange(u0, u1, v0, v1), ZV_OK);
  // After both failures, the u range from the infinite base, -1, is still in place.
  EXPECT_EQ(u0, -1);
  EXPECT_EQ(trimmed.GetBaseSurface()->GetMinorType(), kZvGexaSurfacePlane);
}

TEST_F(ZvGexaWrapperSurfaceTest, ExtendedEvaluatesBeyondItsBaseByExtension) {
  ZvStdAutoPtr<ZvGexaSurface> held(UnitSquare().release());
  // A plane cannot be extended; the call fails and leaves the held plane as it was.
  EXPECT_EQ(ZvGexaExtendedSurface::MakeExtendedSurface(held, -1, 2, -1, 2), ZV_FAIL);
  EXPECT_EQ(held->GetMinorType(), kZvGexaSurfacePlane);
  held.reset(Bilinear(0, 1));
  // The bilinear patch over [0, 1] × [0, 1] is extended to [-1, 2] × [-1, 2].
  ASSERT_EQ(ZvGexaExtendedSurface::MakeExtendedSurface(held, -1, 2, -1, 2), ZV_OK);
  ASSERT_EQ(held->GetMinorType(), kZvGexaSurfaceExtended);
  const struct {
    double u, v;
  } at[] = {{0.5, 0.5}, {1.2, 0.5}, {1, 1}, {-0.5, 1.5}};
  for (const auto& a : at) {
    point p;
    ASSERT_EQ(held->Evaluate(a.u, a.v, p), ZV_OK);
    EXPECT_TRUE(Near(p, P(a.u, a.v, a.u * a.v), 1e-12)) << a.u << " " << a.v;
  }
  // An extended surface is not infinite, yet it has no box and cannot be bounded.
  EXPECT_FALSE(held->IsInfinite());
  minmaxbox box;
  EXPECT_EQ(held->GetMinMaxBox(box), ZV_FAIL);
  EXPECT_EQ(held->BoundInfinite(0, 1, 0, 1), ZV_FAIL);
}

// Every wrapper kind once, over small bases: the objects of wrapper-surfaces.gexa.
std::vector<std::unique_ptr<ZvGexaObject>> WrapperObjects(stacks* stack) {
  std::vector<std::unique_ptr<ZvGexaObject>> objects;
  ZvGexaPlane plane;
  EXPECT_EQ(plane.SetPlane(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), 0, 1, 0, 1), ZV_OK);
  const std::vector<std::vector<cpoint>> net = {{{0, 0, 0, GX_NO_WEIGHT}, {0, 1, 0, GX_NO_WEIGHT}},
                                                {{1, 0, 0, GX_NO_WEIGHT}, {1, 1, 1, GX_NO_WEIGHT}}};
  ZvGexaSURFACE patch(zvgexatest::MakeSurfaceRecord(stack, 1, 1, net, {0, 0, 1, 1}, {0, 0, 1, 1}),
                      stack);
  // Each wrapper is handed to a unique_ptr in objects, while the bases it wraps are the locals
  // above.
  auto add = [&](ZvGexaSurface* s) { objects.emplace_back(s); };
  auto* inverted = new ZvGexaInvertedSurface;
  EXPECT_EQ(inverted->SetBaseSurface(&plane), ZV_OK);
  add(inverted);
  auto* swapped = new ZvGexaSwappedSurface;
  // The swapped wrapper's base is the inverted wrapper, so one record nests two layers.
  EXPECT_EQ(swapped->SetBaseSurface(inverted), ZV_OK);
  add(swapped);
  auto* reparameterized = new ZvGexaReparameterizedSurface;
  // A negative u scale, a nonzero u offset and a v scale of 2 put every field of the
  // reparameterized record to use.
  EXPECT_EQ(reparameterized->Set(&plane, -0.5, 0.25, 2, -1), ZV_OK);
  add(reparameterized);
  auto* periodic = new ZvGexaPeriodicSurface;
  EXPECT_EQ(periodic->Set(&patch, true, false), ZV_OK);
  add(periodic);
  auto* blocked = new ZvGexaIgnoreParameterizationSurface;
  EXPECT_EQ(blocked->SetBaseSurface(&plane), ZV_OK);
  add(blocked);
  auto* trimmed = new ZvGexaRectangularTrimmedSurface;
  EXPECT_EQ(trimmed->Set(&plane, 0.125, 0.75, 0.2, 0.8), ZV_OK);
  add(trimmed);
  auto* extended = new ZvGexaExtendedSurface;
  EXPECT_EQ(extended->Set(&patch, -0.5, 1.5, 0, 2), ZV_OK);
  add(extended);
  return objects;
}

TEST_F(ZvGexaWrapperSurfaceTest, RecordsAreGoldenAndReadBackUnchanged) {
  const std::string golden = zvgexatest::ReadFixture("wrapper-surfaces.gexa");
  // Writing must match the fixture, and reading the fixture back must write it unchanged.
  EXPECT_EQ(zvgexatest::RecordsOf(WrapperObjects(m_stack())), golden);
  std::vector<std::unique_ptr<ZvGexaObject>> read;
  ASSERT_EQ(zvgexatest::ReadRecords(golden, m_stack(), &read), ZV_OK);
  EXPECT_EQ(zvgexatest::RecordsOf(read), golden);
  // Copies are records alike.
  for (const auto& object : read) {
    ZvGexaObject* copy = nullptr;
    ASSERT_EQ(object->MakeCopy(copy), ZV_OK);
    std::unique_ptr<ZvGexaObject> owned(copy);
    EXPECT_EQ(zvgexatest::RecordOf(copy), zvgexatest::RecordOf(object.get()));
  }
}

TEST_F(ZvGexaWrapperSurfaceTest, HostileRecordsEndWithACode) {
  const std::string plane = zvgexatest::RecordOf(UnitSquare().get());
  // Valid plane and patch records are reused so that each case breaks only the wrapper part.
  const std::string patch = zvgexatest::RecordOf(std::unique_ptr<ZvGexaSURFACE>(Bilinear(0, 1)).get());
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"inverted over nothing", "ZvGexaInvertedSurface\nZvGexaObjectNull\n"},
      {"swapped over nothing", "ZvGexaSwappedSurface\nZvGexaObjectNull\n"},
      {"blocked over nothing", "ZvGexaIgnoreParameterizationSurface\nZvGexaObjectNull\n"},
      {"reparameterized over nothing", "ZvGexaReparameterizedSurface\nZvGexaObjectNull\n1 0 1 0\n"},
      {"periodic over nothing", "ZvGexaPeriodicSurface\nZvGexaObjectNull\n1 1\n"},
      {"trimmed over nothing", "ZvGexaRectangularTrimmedSurface\nZvGexaObjectNull\n0 1 0 1\n"},
      {"extended over nothing", "ZvGexaExtendedSurface\nZvGexaObjectNull\n0 1 0 1\n"},
      {"inverted over a point", "ZvGexaInvertedSurface\nZvGexaPoint\n1 2 3\n"},
      {"reparameterized, zero scale", "ZvGexaReparameterizedSurface\n" + plane + "0 0 1 0\n"},
      {"reparameterized, truncated", "ZvGexaReparameterizedSurface\n" + plane + "1 0 1\n"},
      {"periodic, truncated", "ZvGexaPeriodicSurface\n" + plane + "1\n"},
      {"trimmed, empty", "ZvGexaRectangularTrimmedSurface\n" + plane + "0 1 0.8 0.2\n"},
      {"trimmed, not a number", "ZvGexaRectangularTrimmedSurface\n" + plane + "0 1 x 0.2\n"},
      {"extended over a plane", "ZvGexaExtendedSurface\n" + plane + "0 1 0 1\n"},
      {"extended, truncated", "ZvGexaExtendedSurface\n" + patch + "0 1\n"},
      {"swapped, truncated base", "ZvGexaSwappedSurface\nZvGexaPlane\n0 0 0\n"},
  };
  for (const auto& c : cases) {
    ZvStdAutoPtr<ZvGexaObject> holder;
    // Every case must end in a failing code: a null or non-surface base, a zero scale, cut or
    // non-numeric numbers, an empty trim, or a plane under an extension.
    EXPECT_NE(UnSerializeFromString(zvgexatest::Str(c.text), m_stack(), holder), ZV_OK) << c.name;
  }
  // A periodic flag other than 1 reads as not periodic.
  ZvStdAutoPtr<ZvGexaObject> holder;
  // The two flags are u then v: 2 for u, 1 for v.
  ASSERT_EQ(UnSerializeFromString(zvgexatest::Str("ZvGexaPeriodicSurface\n" + plane + "2 1\n"),
                                  m_stack(), holder),
            ZV_OK);
  const auto* periodic = static_cast<const ZvGexaPeriodicSurface*>(holder.get());
  EXPECT_FALSE(periodic->GetPeriodicInU());
  EXPECT_TRUE(periodic->GetPeriodicInV());
}

}  // namespace

namespace {

// A lofted surface: five wavy sections (rows along u) of six poles each, cubic both ways, folded
// enough that the nearest of the projection's samples often lies on another fold or on an edge.
surface* Loft(stacks* stack, int k) {
  // There are five rows along u and six poles per row; 5 + 4 = 9 u knots and 6 + 4 = 10 v knots
  // suit cubics in both directions.
  const int nu = 5, nv = 6;
  const double U[] = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
  const double V[] = {0, 0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 1, 1, 1};
  point** P = S_getp2d(nu - 1, nv - 1, stack);
  double** W = S_getr2d(nu - 1, nv - 1, stack);
  surface* record = S_getsus(stack);
  if (!P || !W || !record) return nullptr;
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) {
      // The angle sweeps 0 to 1.6π across a row, so each section curls most of a turn.
      const double a = 1.6 * kPi * j / (nv - 1);
      const double r = 3 + 2.5 * std::sin(1.7 * k + 2.3 * i + 0.9 * j);
      P[i][j] = point{r * std::cos(a) + 2 * std::sin(k + 3.1 * i * j),
                      r * std::sin(a) + 2 * std::cos(0.7 * k + i + 2.0 * j),
                      2.0 * i + 3 * std::sin(0.3 * k + 1.3 * i - 0.8 * j)};
      // All weights are 1, so the surface is polynomial.
      W[i][j] = 1;
    }
  // Any failed allocation or a nonzero return from N_igs128 gives nullptr, which the test asserts
  // against.
  return N_igs128(nu - 1, nv - 1, 3, 3, U, V, W, P, 0, 1, 0, 1, record, stack) == 0 ? record
                                                                                    : nullptr;
}

}  // namespace

// The points of an inverted lofted surface's form, dropped onto the surface, come back to
// themselves: the projection finds the foot on the right fold, also at the edges, never a
// sample beside it. Points lifted off the surface along its normal find their foot again.
TEST_F(ZvGexaWrapperSurfaceTest, DropPointOnAnInvertedLoftFindsTheFoot) {
  // Each k gives a different fold pattern from the same formulas.
  for (int k : {0, 7, 13, 32, 36, 49}) {
    SCOPED_TRACE(k);
    surface* record = Loft(m_stack(), k);
    ASSERT_NE(record, nullptr);
    ZvGexaSURFACE loft(record, m_stack());
    ZvStdAutoPtr<ZvGexaSurface> inverted;
    ASSERT_EQ(ZvGexaInvertedSurface::MakeInvertedSurface(&loft, inverted), ZV_OK);
    ASSERT_TRUE(inverted->CanDropPoint());
    surface* form = nullptr;
    ASSERT_EQ(inverted->MakeNurbs(m_stack(), 1e-6, form), ZV_OK);
    double worst = 0, worstLifted = 0;
    for (int i = 0; i <= 11; ++i)
      for (int j = 0; j <= 11; ++j) {
        point p;
        // 12 × 12 samples of the inverted form, including all four edges, with side flag 2 at the
        // upper ends.
        ASSERT_EQ(N_surevn(form, i / 11.0, j / 11.0, i < 11 ? 1 : 2, j < 11 ? 1 : 2, &p), 0);
        double u = 0, v = 0;
        ASSERT_EQ(inverted->DropPoint(p, u, v), ZV_OK);
        point foot;
        ASSERT_EQ(inverted->Evaluate(u, v, foot), ZV_OK);
        // A sample that is on the surface must come back to itself, so worst measures the distance
        // from each sample to its foot.
        worst = std::fmax(worst, Distance(p, foot));
        // Inside, a little off the surface along its normal: the foot is where it was lifted
        // from (or a point at least as near).
        if (i == 0 || i == 11 || j == 0 || j == 11) continue;
        point at, n;
        // The inverted form is the base reversed in u, so the form's sample i / 11 sits over the
        // loft's 1 - i / 11.
        ASSERT_EQ(loft.EvaluateUnitNormal(1 - i / 11.0, j / 11.0, at, n), ZV_OK);
        const double lift = 1e-3;
        const point off = P(at.x + lift * n.x, at.y + lift * n.y, at.z + lift * n.z);
        ASSERT_EQ(inverted->DropPoint(off, u, v), ZV_OK);
        ASSERT_EQ(inverted->Evaluate(u, v, foot), ZV_OK);
        // A foot exactly where the point was lifted from is at distance lift, adding 0; a nearer
        // foot adds a negative amount, so only a farther foot can push past 1e-9.
        worstLifted = std::fmax(worstLifted, Distance(off, foot) - lift);
      }
    EXPECT_LT(worst, 1e-9);
    EXPECT_LT(worstLifted, 1e-9);
  }
}
