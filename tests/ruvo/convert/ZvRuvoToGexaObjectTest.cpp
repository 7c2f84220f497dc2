// The export converter's geometry and attributes: kernel curves and surfaces as Gexa curves and
// surfaces with analytic output off and on, arcs from points, NURBS copies cut at knots, composite
// members, and kernel attributes as Gexa attributes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "qk/QkAttribute.h"
#include "qk/QkAxis2Placement.h"
#include "qk/QkCompositeCurve.h"
#include "qk/QkEllipse.h"
#include "qk/QkIsoCurve.h"
#include "qk/QkLine.h"
#include "qk/QkPlane.h"
#include "qk/QkSurfOfRevolution.h"
#include "ZvGexaAttribute.h"
#include "ZvGexaCircle.h"
#include "ZvGexaCompositeCurve.h"
#include "ZvGexaCylinder.h"
#include "ZvGexaNurbsCurve.h"
#include "ZvGexaPlane.h"
#include "ZvGexaStraight.h"
#include "ZvIdentifier.h"
#include "ZvRuvoAttributes.h"
#include "ZvRuvoExportTestSupport.h"

namespace {

using namespace zvexporttest;

// Pi to double precision, used to turn the tests' degrees into radians.
constexpr double kPi = 3.14159265358979323846;

// A placement at the given origin built from the x and y unit vectors, so the circles and arcs
// built on it lie in a plane parallel to xy.
QkAxis2Placement Frame(const QkVector3d& origin) {
  QkAxis2Placement p;
  p.SetCanonical(origin, QkVector3d(1, 0, 0), QkVector3d(0, 1, 0));
  return p;
}

// Euclidean distance between a Gexa point and a kernel vector; the tests compare it with
// tolerances such as 1e-12.
double Gap(const point& a, const QkVector3d& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Each helper builds a new converter with tolerance 1e-6, so the analytic setting asked for by one
// call never carries into the next.
class ZvRuvoToGexaObjectTest : public ExportTest {
 protected:
  // Converts the curve over the interval with analytic curves as asked; the code in `rc`.
  std::unique_ptr<ZvGexaCurve> Curve(const QkCurve* c, const QkExtent1d& interval, bool analytic,
                                     ZvResultCode& rc) {
    ZvRuvoToGexaObject converter(stack(), 1e-6);
    if (analytic) converter.SetOutputAnalyticCurves();
    // The converter hands back a raw pointer; it starts null, so a conversion that writes nothing
    // yields an empty unique_ptr, as the refused-curve test checks.
    ZvGexaCurve* out = nullptr;
    rc = converter.ConvertQkCurve(c, interval, out);
    return std::unique_ptr<ZvGexaCurve>(out);
  }
  // Same pattern as Curve, for surfaces and the analytic-surface switch.
  std::unique_ptr<ZvGexaSurface> Surface(const QkSurface* s, bool analytic, ZvResultCode& rc) {
    ZvRuvoToGexaObject converter(stack(), 1e-6);
    if (analytic) converter.SetOutputAnalyticSurfaces();
    ZvGexaSurface* out = nullptr;
    rc = converter.ConvertQkSurface(s, out);
    return std::unique_ptr<ZvGexaSurface>(out);
  }
};

// Lines become straights from the interval's start to its end only with analytic curves on; a
// parameter-space curve stays NURBS either way.
TEST_F(ZvRuvoToGexaObjectTest, LinesAreStraightsOnlyWhenAsked) {
  QkLine line(QkVector3d(0, 0, 0), QkVector3d(4, 0, 0));
  QkBSplineCurve* flat = nullptr;
  // The 2 gives the two-dimensional segment the third row names; every kernel call here is checked
  // against 1000, its success code in these tests.
  ASSERT_EQ(QkBSplineCurve::CreateLineSegment(context, 2, QkVector3d(0, 0, 0),
                                              QkVector3d(1, 1, 0), flat, 0),
            1000);
  // Each row pairs a curve and the analytic switch with the Gexa minor type expected.
  struct Row {
    const char* name;
    const QkCurve* curve;
    bool analytic;
    ZvGexaCurveMinorType kind;
  } rows[] = {{"line", &line, false, kZvGexaCurveNurbs},
              {"line, analytic", &line, true, kZvGexaCurveStraight},
              {"2D segment, analytic", flat, true, kZvGexaCurveNurbs}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ZvResultCode rc = 0;
    // An interior interval, so the check below proves the output is cut to 0.25..0.75 and not
    // copied whole.
    const QkExtent1d interval(0.25, 0.75);
    std::unique_ptr<ZvGexaCurve> c = Curve(r.curve, interval, r.analytic, rc);
    ASSERT_EQ(rc, ZV_OK);
    EXPECT_EQ(c->GetMinorType(), r.kind);
    // The Gexa curve's own parameter range need not be 0.25..0.75, so its ends are read from that
    // range and compared with the kernel points at 0.25 and 0.75.
    double t0 = 0, t1 = 0;
    ASSERT_EQ(c->GetParameterRange(t0, t1), ZV_OK);
    point start{}, end{};
    ASSERT_EQ(c->Evaluate(t0, start), ZV_OK);
    ASSERT_EQ(c->Evaluate(t1, end), ZV_OK);
    QkVector3d a, b;
    r.curve->EvaluatePoint(0.25, a);
    r.curve->EvaluatePoint(0.75, b);
    EXPECT_LT(Gap(start, a), 1e-12);
    EXPECT_LT(Gap(end, b), 1e-12);
  }
  // The segment was made through an out pointer and is owned by the test.
  delete flat;
}

// Arcs from points: 350 to 10 degrees is a 20-degree arc; equal points give the full circle; a
// point on the axis is refused.
TEST_F(ZvRuvoToGexaObjectTest, ArcsRunCounterClockwiseFromStartToEnd) {
  // Arc points lie on a circle of radius 2 about (1, 2, 3) at height z = 3, given by their angle
  // in degrees.
  const QkAxis2Placement frame = Frame(QkVector3d(1, 2, 3));
  auto at = [](double degrees) {
    return QkVector3d(1 + 2 * std::cos(degrees * kPi / 180), 2 + 2 * std::sin(degrees * kPi / 180),
                      3);
  };
  struct Row {
    double from, to, sweep;  // degrees
  } rows[] = {{350, 10, 20}, {10, 350, 340}, {90, 90, 360}, {0, 180, 180}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.from) + " to " + std::to_string(r.to));
    ZvGexaCurve* arc = nullptr;
    ASSERT_EQ(MakeGexaArcFromPoints(frame, 2, at(r.from), at(r.to), arc), ZV_OK);
    // Owned before the assertions, so a failed assertion does not leak the arc.
    std::unique_ptr<ZvGexaCurve> owned(arc);
    ASSERT_EQ(arc->GetMinorType(), kZvGexaCurveCircle);
    double t0 = 0, t1 = 0;
    ASSERT_EQ(arc->GetParameterRange(t0, t1), ZV_OK);
    // The parameter span is the sweep in radians: 20 degrees is about 0.349.
    EXPECT_NEAR(t1 - t0, r.sweep * kPi / 180, 1e-12);
    point start{};
    ASSERT_EQ(arc->Evaluate(t0, start), ZV_OK);
    EXPECT_LT(Gap(start, at(r.from)), 1e-12);
  }
  ZvGexaCurve* arc = nullptr;
  // (1, 2, 7) shares x and y with the centre, so it lies on the frame's axis and has no angle; the
  // call fails and leaves the output null.
  EXPECT_EQ(MakeGexaArcFromPoints(frame, 2, QkVector3d(1, 2, 7), at(0), arc), ZV_FAIL);
  EXPECT_EQ(arc, nullptr);
}

// A closed circular edge becomes a full circle; a piece of a kernel circle an arc between the
// piece's end points.
TEST_F(ZvRuvoToGexaObjectTest, KernelCirclesBecomeCircles) {
  // Both semi-axes are 3, so the ellipse is a circle of radius 3.
  QkEllipse circle(Frame(QkVector3d(0, 0, 0)), 3, 3, QkExtent1d(0.0, 360.0));
  const QkExtent1d natural = circle.GetNaturalInterval();
  // t sits at 90 % of the natural interval, so the second interval is its last tenth.
  const double t = natural.GetMin() + 0.9 * (natural.GetMax() - natural.GetMin());
  const QkExtent1d intervals[] = {natural, QkExtent1d(t, natural.GetMax())};
  for (const QkExtent1d& interval : intervals) {
    ZvResultCode rc = 0;
    std::unique_ptr<ZvGexaCurve> c = Curve(&circle, interval, true, rc);
    ASSERT_EQ(rc, ZV_OK);
    ASSERT_EQ(c->GetMinorType(), kZvGexaCurveCircle);
    QkVector3d a, b;
    circle.EvaluatePoint(interval.GetMin(), a);
    circle.EvaluatePoint(interval.GetMax(), b);
    // For the natural interval both ends coincide, the difference is 0 and the loop below raises
    // it to 2π; for a piece running, say, from 324 to 360 degrees, atan2 gives -36 and 0, so the
    // sweep is 36 degrees.
    double sweep = std::atan2(b.y, b.x) - std::atan2(a.y, a.x);
    while (sweep <= 1e-12) sweep += 2 * kPi;
    double t0 = 0, t1 = 0;
    ASSERT_EQ(c->GetParameterRange(t0, t1), ZV_OK);
    EXPECT_NEAR(t1 - t0, sweep, 1e-9);
    // The static cast rests on the minor-type assertion above.
    EXPECT_NEAR(static_cast<ZvGexaCircle*>(c.get())->GetRadius(), 3, 1e-12);
  }
}

// The NURBS copy: whole for the natural interval; cut otherwise, an end within 1e-9 of a knot
// snapped onto it.
TEST_F(ZvRuvoToGexaObjectTest, NurbsCopiesAreCutAtSnappedKnots) {
  QkBSplineCurve* polyline = nullptr;
  // Three control points with knots 0, 0.5 and 1 of multiplicities 2, 1 and 2: a two-segment
  // polyline whose corner is at 0.5.
  const QkTA<QkVector3d> points = zvruvotest::MakeArray<QkVector3d>(
      {QkVector3d(0, 0, 0), QkVector3d(1, 0, 0), QkVector3d(1, 1, 0)});
  const QkTA<uint32_t> mults = zvruvotest::MakeArray<uint32_t>({2, 1, 2});
  const QkTA<double> knots = zvruvotest::MakeArray<double>({0.0, 0.5, 1.0});
  ASSERT_EQ(QkBSplineCurve::CreateCanonical(context, 3, 1, points, 0, mults, knots, 0, nullptr,
                                            nullptr, polyline),
            1000);
  struct Row {
    double t0, t1, from, to;
  } rows[] = {{0, 1, 0, 1}, {0.5 + 1e-10, 1, 0.5, 1}, {0.25, 0.5 - 1e-10, 0.25, 0.5},
              {0.25, 0.75, 0.25, 0.75}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.t0) + " " + std::to_string(r.t1));
    ZvResultCode rc = 0;
    std::unique_ptr<ZvGexaCurve> c = Curve(polyline, QkExtent1d(r.t0, r.t1), false, rc);
    ASSERT_EQ(rc, ZV_OK);
    ASSERT_EQ(c->GetMinorType(), kZvGexaCurveNurbs);
    double t0 = 0, t1 = 0;
    ASSERT_EQ(c->GetParameterRange(t0, t1), ZV_OK);
    // Exact equality, because a snapped end must equal the knot itself.
    EXPECT_EQ(t0, r.from);
    EXPECT_EQ(t1, r.to);
  }
  delete polyline;
}

// A composite's member used backwards comes reversed.
TEST_F(ZvRuvoToGexaObjectTest, CompositeMembersFollowTheirSenses) {
  // Both segments are deleted just after the conversion, before the Gexa composite is inspected.
  QkLine* first = new (context) QkLine(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0));
  QkLine* second = new (context) QkLine(QkVector3d(1, 1, 0), QkVector3d(1, 0, 0));
  QkCompositeCurve composite;
  ASSERT_EQ(composite.AppendSegment(first, 1), 1000);
  // The second segment is appended with sense 2 and taken backwards, so its Gexa member must run
  // from (1, 0, 0) to (1, 1, 0).
  ASSERT_EQ(composite.AppendSegment(second, 2), 1000);
  ZvResultCode rc = 0;
  std::unique_ptr<ZvGexaCurve> c = Curve(&composite, QkExtent1d(0, 1), false, rc);
  delete first;
  delete second;
  ASSERT_EQ(rc, ZV_OK);
  ASSERT_EQ(c->GetMinorType(), kZvGexaCurveComposite);
  const ZvGexaCompositeCurve& out = *static_cast<ZvGexaCompositeCurve*>(c.get());
  ASSERT_EQ(out.GetCount(), 2u);
  // The second member, the one used backwards.
  const ZvGexaCurve* member = out.Begin()[1];
  double t0 = 0, t1 = 0;
  ASSERT_EQ(member->GetParameterRange(t0, t1), ZV_OK);
  point start{}, end{};
  ASSERT_EQ(member->Evaluate(t0, start), ZV_OK);
  ASSERT_EQ(member->Evaluate(t1, end), ZV_OK);
  EXPECT_LT(Gap(start, QkVector3d(1, 0, 0)), 1e-12);
  EXPECT_LT(Gap(end, QkVector3d(1, 1, 0)), 1e-12);
}

// A curve that is neither a composite nor a B-spline is refused with the continuing assertion.
TEST_F(ZvRuvoToGexaObjectTest, OtherCurveClassesAreRefused) {
  QkPlane plane(QkVector3d(0, 0, 0), QkVector3d(0, 0, 1));
  // An iso curve on a plane is neither a composite nor a B-spline, so even with analytic curves on
  // it is refused and nothing comes out.
  QkIsoCurve iso(plane, QK_U_PARAM, 0.5, 0);
  ZvResultCode rc = 0;
  std::unique_ptr<ZvGexaCurve> c = Curve(&iso, QkExtent1d(0, 1), true, rc);
  EXPECT_EQ(rc, ZV_ASSERT_FAILURE);
  EXPECT_EQ(c, nullptr);
}

// Surfaces with analytic output on: a plane bounded to its box, a cone without angle a
// cylinder, a cone with one and a torus NURBS, an inward sphere inverted; off, all NURBS.
TEST_F(ZvRuvoToGexaObjectTest, AnalyticSurfacesFaceTheKernelSurfacesWay) {
  // Revolution surfaces span 0..360 by 0..5; the sphere spans 0..360 by 0..180.
  const QkExtent2d revolution(QkVector2d(0, 0), QkVector2d(360, 5));
  const QkExtent2d sphereDomain(QkVector2d(0, 0), QkVector2d(360, 180));
  // The box (-1, -2)..(3, 4) set here is what the check at the end of the test expects back.
  QkPlane plane(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0), QkVector2d(1, 1),
                QkExtent2d(QkVector2d(-1, -2), QkVector2d(3, 4)));
  QkCone straight(Frame(QkVector3d(0, 0, 0)), 2, 0.0, revolution, 0);
  QkCone cone(Frame(QkVector3d(0, 0, 0)), 2, 10.0, revolution, 0);
  QkSphere outward(Frame(QkVector3d(0, 0, 0)), 2, sphereDomain, 0);
  // The last argument, 0 or 1, is what separates the outward sphere from the inward one.
  QkSphere inward(Frame(QkVector3d(0, 0, 0)), 2, sphereDomain, 1);
  QkTorus torus(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0),
                QkExtent2d(QkVector2d(0, 0), QkVector2d(360, 360)), 5, 1, 0);
  struct Row {
    const char* name;
    const QkSurface* surface;
    ZvGexaSurfaceMinorType analytic;
  } rows[] = {{"plane", &plane, kZvGexaSurfacePlane},
              {"cone of angle 0", &straight, kZvGexaSurfaceCylinder},
              {"cone", &cone, kZvGexaSurfaceNurbs},
              {"sphere", &outward, kZvGexaSurfaceSphere},
              {"inward sphere", &inward, kZvGexaSurfaceInverted},
              {"torus", &torus, kZvGexaSurfaceNurbs}};
  for (const Row& r : rows) {
    // Each surface is converted twice; with analytic output off every row must come out NURBS.
    for (bool analytic : {false, true}) {
      SCOPED_TRACE(std::string(r.name) + (analytic ? ", analytic" : ""));
      ZvResultCode rc = 0;
      std::unique_ptr<ZvGexaSurface> s = Surface(r.surface, analytic, rc);
      ASSERT_EQ(rc, ZV_OK);
      EXPECT_EQ(s->GetMinorType(), analytic ? r.analytic : kZvGexaSurfaceNurbs);
      // No output is infinite, not even the plane, which is bounded to its box.
      EXPECT_FALSE(s->IsInfinite());
      // The Gexa surface's normal at the point over the domain's centre is the kernel's.
      const QkVector2d centre = r.surface->GetNaturalUVDomain().Evaluate(0.5, 0.5);
      QkVector3d p, n;
      ASSERT_EQ(r.surface->EvaluatePoint(centre, p), 1000);
      ASSERT_EQ(r.surface->EvaluateNormal(centre, 1, 1, n), 1000);
      double u = 0, v = 0;
      // Projecting the kernel point onto the Gexa surface makes the normal comparison hold at the
      // same spot, whatever parameterisation the Gexa surface uses.
      ASSERT_EQ(s->DropPoint(point{p.x, p.y, p.z}, u, v), ZV_OK);
      point q{}, gn{};
      ASSERT_EQ(s->EvaluateUnitNormal(u, v, q, gn), ZV_OK);
      n.Unitize();
      // A dot product above 0.99 means the same side to within about 8 degrees, so the inverted
      // sphere passes only if its normal points inward like the kernel's.
      EXPECT_GT(gn.x * n.x + gn.y * n.y + gn.z * n.z, 0.99);
    }
  }
  // The plane is bounded to the kernel plane's box (Gexa boxes are grown a little).
  ZvResultCode rc = 0;
  std::unique_ptr<ZvGexaSurface> s = Surface(&plane, true, rc);
  ASSERT_EQ(rc, ZV_OK);
  minmaxbox box{};
  ASSERT_EQ(s->GetMinMaxBox(box), ZV_OK);
  // The 0.01 tolerance leaves room for the slight growth of Gexa boxes.
  EXPECT_NEAR(box.xmin, -1, 0.01);
  EXPECT_NEAR(box.xmax, 3, 0.01);
  EXPECT_NEAR(box.ymin, -2, 0.01);
  EXPECT_NEAR(box.ymax, 4, 0.01);
}

// ---- Attributes ------------------------------------------------------------------------------

TEST_F(ZvRuvoToGexaObjectTest, KernelColoursBecomePercentages) {
  QkLine line(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0));
  // A colour under id 100 with components 0.25, 0.5 and 1.0.
  line.AddAttribute(new (context) QkVector3dAttribute(100, QkVector3d(0.25, 0.5, 1.0),
                                                      QK_ATTRIBUTE_COPY_AND_SPLIT));
  ZvRuvoToGexaObject converter(stack(), 1e-6);
  ZvGexaAttribute* chain = nullptr;
  ASSERT_EQ(converter.ConvertQkAttributes(&line, chain), ZV_OK);
  // Owned before the null assertion, so a failed assertion does not leak the chain.
  std::unique_ptr<ZvGexaAttribute> owned(chain);
  ASSERT_NE(chain, nullptr);
  ASSERT_EQ(chain->GetType(), static_cast<uint32_t>(kZvGexaAttrColor));
  const ZvGexaColor* colour = static_cast<const ZvGexaColor*>(chain);
  // Fractions are scaled by 100: 0.25 becomes 25.
  EXPECT_DOUBLE_EQ(colour->GetRed(), 25);
  EXPECT_DOUBLE_EQ(colour->GetGreen(), 50);
  EXPECT_DOUBLE_EQ(colour->GetBlue(), 100);
  // Exactly one attribute comes out.
  EXPECT_EQ(chain->GetNextAttribute(), nullptr);
}

// Only ids with a Gexa form and the class their id stands for come out: a name does; Norla
// integers, the major type and a comment id on a long attribute do not.
TEST_F(ZvRuvoToGexaObjectTest, OnlyAttributesWithAGexaFormComeOut) {
  QkLine line(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0));
  // Of the four attributes added, only this string under 9501 has a Gexa form.
  ZvRuvoStringAttribute* name = new (context) ZvRuvoStringAttribute(9501, QK_ATTRIBUTE_COPY_AND_SPLIT);
  ASSERT_EQ(name->SetValue(ZvStdString("Alpha")), ZV_OK);
  line.AddAttribute(name);
  line.AddAttribute(new (context) ZvRuvoLongsAttribute(9519, QK_ATTRIBUTE_COPY_AND_SPLIT));
  line.AddAttribute(new (context) QkLongAttribute(9515, 4, QK_ATTRIBUTE_COPY_AND_SPLIT));
  line.AddAttribute(new (context) QkLongAttribute(9502, 7, QK_ATTRIBUTE_COPY_AND_SPLIT));
  ZvRuvoToGexaObject converter(stack(), 1e-6);
  ZvGexaAttribute* chain = nullptr;
  ASSERT_EQ(converter.ConvertQkAttributes(&line, chain), ZV_OK);
  std::unique_ptr<ZvGexaAttribute> owned(chain);
  ASSERT_NE(chain, nullptr);
  // The name heads the chain and nothing follows it.
  ASSERT_EQ(chain->GetType(), static_cast<uint32_t>(kZvGexaAttrName));
  EXPECT_STREQ(static_cast<const ZvGexaNameProperty*>(chain)->GetName().c_str(), "Alpha");
  EXPECT_EQ(chain->GetNextAttribute(), nullptr);
}

// A generic kernel attribute (a translator attribute that lost its class) is rebuilt from its
// arrays: a name under 9501; nothing under 9519 or an id the translator does not know.
TEST_F(ZvRuvoToGexaObjectTest, GenericAttributesAreRebuilt) {
  // This attribute only serves to give the character array that encodes "Beta" in the translator's
  // form.
  ZvRuvoStringAttribute source(9501, QK_ATTRIBUTE_COPY_AND_SPLIT);
  ASSERT_EQ(source.SetValue(ZvStdString("Beta")), ZV_OK);
  const QkTA<int32_t> longs;
  const QkTA<double> doubles;
  QkTA<char> chars;
  // The characters are copied one by one into the array the generic attribute is built from.
  for (uint32_t i = 0; i < source.GetNumCharacterElements(); ++i)
    chars.Add(source.GetCharacterElementsAddress()[i]);
  struct Row {
    uint32_t id;
    bool named;
  } rows[] = {{9501, true}, {9519, false}, {9600, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    QkGenericAttribute* generic = new (context)
        QkGenericAttribute(r.id, QK_ATTRIBUTE_COPY_AND_SPLIT, longs, doubles, chars);
    ZvRuvoToGexaObject converter(stack(), 1e-6);
    ZvGexaAttribute* made = nullptr;
    // The result code is ZV_OK even when no attribute is made.
    EXPECT_EQ(converter.ConvertQkAttribute(generic, made), ZV_OK);
    // The generic attribute is deleted before the result is inspected.
    delete generic;
    std::unique_ptr<ZvGexaAttribute> owned(made);
    if (!r.named) {
      EXPECT_EQ(made, nullptr);
      continue;
    }
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->GetType(), static_cast<uint32_t>(kZvGexaAttrName));
    EXPECT_STREQ(static_cast<const ZvGexaNameProperty*>(made)->GetName().c_str(), "Beta");
  }
}

// The value of a Gexa attribute as text, for the kinds that carry one.
std::string Value(const ZvGexaAttribute& a) {
  // Kinds without a listed case (transform, blanked, exploded, annotation) give an empty string,
  // so for them only the type is compared.
  std::ostringstream out;
  switch (a.GetType()) {
    case kZvGexaAttrColor: {
      const auto& c = static_cast<const ZvGexaColor&>(a);
      out << c.GetRed() << " " << c.GetGreen() << " " << c.GetBlue();
      break;
    }
    case kZvGexaAttrName:
      out << static_cast<const ZvGexaNameProperty&>(a).GetName().c_str();
      break;
    case kZvGexaAttrComment:
      out << static_cast<const ZvGexaCommentProperty&>(a).GetComment().c_str();
      break;
    case kZvGexaAttrLevel:
      // Each level is followed by a space, so levels 3 and 9 read "3 9 ".
      for (unsigned level : static_cast<const ZvGexaLevel&>(a).GetLevels()) out << level << " ";
      break;
    case kZvGexaAttrDoubles: {
      const auto& d = static_cast<const ZvGexaDoublesProperty&>(a);
      out << d.GetForm();
      for (double v : d.GetDoubles()) out << " " << v;
      break;
    }
    case kZvGexaAttrLabel: {
      const auto& l = static_cast<const ZvGexaLabel&>(a);
      out << l.GetLabel().c_str() << " " << l.GetSubscript();
      break;
    }
    case kZvGexaAttrLineWeight:
      out << static_cast<const ZvGexaLineWeight&>(a).GetLineWeight();
      break;
    case kZvGexaAttrLineFont:
      out << static_cast<const ZvGexaLineFont&>(a).GetLineFont();
      break;
    case kZvGexaAttrId:
      // Only whether an identifier is present is compared, written as 1 or 0.
      out << (static_cast<const ZvGexaIdProperty&>(a).GetId() != nullptr);
      break;
    case kZvGexaAttrPlaneDisplaySize:
      out << static_cast<const ZvGexaPlaneDisplaySize&>(a).GetPlaneDisplaySize();
      break;
    case kZvGexaAttrFaceNumber:
      out << static_cast<const ZvGexaFaceNumberProperty&>(a).GetFaceNumber();
      break;
    default:
      break;
  }
  return out.str();
}

// Every Gexa attribute kind from 1 to 15 goes into the kernel (the import's conversion) and comes
// back as the same kind with the same value.
TEST_F(ZvRuvoToGexaObjectTest, GexaAttributesSurviveTheKernel) {
  auto* name = new ZvGexaNameProperty;
  ASSERT_EQ(name->SetName("Alpha"), ZV_OK);
  auto* comment = new ZvGexaCommentProperty;
  ASSERT_EQ(comment->SetComment("note"), ZV_OK);
  // A 90-degree rotation about z, with a translation of (4, 5, 6).
  const double rotation[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
  const double position[3] = {4, 5, 6};
  auto* level = new ZvGexaLevel;
  ZvStdVector<unsigned int> levels;
  levels.push_back(3);
  levels.push_back(9);
  ASSERT_EQ(level->SetLevels(levels), ZV_OK);
  auto* doubles = new ZvGexaDoublesProperty;
  ZvStdVector<double> values;
  values.push_back(2.5);
  ASSERT_EQ(doubles->SetDoubles(5001, values), ZV_OK);
  auto* label = new ZvGexaLabel;
  ASSERT_EQ(label->SetLabel("L", 12), ZV_OK);
  auto* weight = new ZvGexaLineWeight;
  weight->SetLineWeight(0.75);
  auto* font = new ZvGexaLineFont;
  font->SetLineFont(4);
  auto* size = new ZvGexaPlaneDisplaySize;
  size->SetPlaneDisplaySize(33.0);
  auto* face = new ZvGexaFaceNumberProperty;
  face->SetFaceNumber(17);
  // The array order is the chain order, and the comparison loop expects the attributes back in
  // that same order.
  ZvGexaAttribute* kinds[15] = {new ZvGexaColor(25, 50, 100), name, comment,
                                new ZvGexaTransformProperty(rotation, position), level, doubles,
                                label, weight, font, new ZvGexaBlankedProperty,
                                new ZvGexaIdProperty(new ZvNoIdentifier), size,
                                new ZvGexaExplodedProperty, new ZvGexaAnnotationProperty, face};
  // The colour heads the chain; the other fourteen are appended behind it.
  std::unique_ptr<ZvGexaAttribute> chain(kinds[0]);
  for (int k = 1; k < 15; ++k) chain->AddAttribute(kinds[k]);

  zvconverttest::LineLogger logger;
  zvconverttest::TestWorker worker{context, logger, nullptr};
  QkLine line(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0));
  // Gexa to kernel first, the import direction, onto a plain line.
  ASSERT_EQ(worker.ConvertAttributes(chain.get(), &line), ZV_OK);
  ZvRuvoToGexaObject converter(stack(), 1e-6);
  ZvGexaAttribute* back = nullptr;
  // Then kernel to Gexa, the conversion under test.
  ASSERT_EQ(converter.ConvertQkAttributes(&line, back), ZV_OK);
  std::unique_ptr<ZvGexaAttribute> owned(back);
  const ZvGexaAttribute* a = chain.get();
  const ZvGexaAttribute* b = back;
  // Both chains are walked in step, kind by kind.
  for (int k = 0; k < 15; ++k) {
    ASSERT_NE(b, nullptr) << "kind " << k + 1;
    EXPECT_EQ(b->GetType(), a->GetType());
    EXPECT_EQ(Value(*b), Value(*a)) << "kind " << a->GetType();
    a = a->GetNextAttribute();
    b = b->GetNextAttribute();
  }
  // The returned chain must not be longer than the original.
  EXPECT_EQ(b, nullptr);
}

}  // namespace
