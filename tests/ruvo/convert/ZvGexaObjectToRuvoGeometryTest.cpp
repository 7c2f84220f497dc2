// Curves, trimmed curves and surfaces converted into kernel geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "qk/QkAttribute.h"
#include "qk/QkCurve.h"
#include "qk/QkLine.h"
#include "qk/QkOffsetSurface.h"
#include "qk/QkSurface.h"
#include "ZvCoordinateSystem.h"
#include "ZvFailureReason.h"
#include "ZvGexaAttribute.h"
#include "ZvGexaBlendSurface.h"
#include "ZvGexaCircle.h"
#include "ZvGexaCompositeCurve.h"
#include "ZvGexaCylinder.h"
#include "ZvGexaNSidedSurface.h"
#include "ZvGexaOffsetSurface.h"
#include "ZvGexaPlane.h"
#include "ZvGexaSphere.h"
#include "ZvGexaStraight.h"
#include "ZvGexaTrimmedCurves.h"
#include "ZvProgressTracker.h"
#include "ZvRuvoConvertTestSupport.h"

namespace {

using zvconverttest::ConvertTest;
using zvconverttest::CountTrace;
using zvconverttest::P;

using ZvGexaObjectToRuvoGeometryTest = ConvertTest;

// Pi to full double precision, used for the arc angles and the closed circle's sweep of [0, 2 pi]
// below.
const double kPi = 3.14159265358979323846;

// The worker's standard forms take any curve as a curve (the rich overloads of straights, arcs
// and composites are its own).
const ZvGexaCurve* Curve(const ZvGexaCurve* c) { return c; }

// Evaluates at the low end of the curve's natural interval; if evaluation does not give 1000 the
// test is marked failed, but the point is still returned so the caller's own check can report too.
QkVector3d Start(const QkCurve* c) {
  QkVector3d p;
  EXPECT_EQ(c->EvaluatePoint(c->GetNaturalInterval().GetMin(), p), 1000);
  return p;
}
// Same as Start, at the high end of the natural interval.
QkVector3d End(const QkCurve* c) {
  QkVector3d p;
  EXPECT_EQ(c->EvaluatePoint(c->GetNaturalInterval().GetMax(), p), 1000);
  return p;
}
// Evaluates at the midpoint of the parameter interval, which is the geometric middle only when the
// curve's parametrization is uniform, as for the straight segments here.
QkVector3d Middle(const QkCurve* c) {
  QkExtent1d i = c->GetNaturalInterval();
  QkVector3d p;
  EXPECT_EQ(c->EvaluatePoint((i.GetMin() + i.GetMax()) / 2, p), 1000);
  return p;
}
// Euclidean distance, compared against a tolerance in every check below.
double Gap(const QkVector3d& a, const QkVector3d& b) { return (a - b).Length(); }

// Deletes through QkCurve* because the rich forms put kernel curves that are not B-splines (such
// as lines) into the same vector type, so one helper frees both kinds; the vector is cleared so
// the caller can reuse it.
void DeleteAll(ZvStdVector<QkBSplineCurve*>& curves) {
  for (QkBSplineCurve* c : curves) delete reinterpret_cast<QkCurve*>(c);
  curves.clear();
}

// Colour of a kernel curve (red, green, blue fractions), or -1s when it has none.
QkVector3d ColourOf(const QkCurve* c) {
  // The found attribute is read as a three-component vector without a type check, so key 100 must
  // hold a QkVector3dAttribute; a stored colour of 100 reads back as 1.0.
  QkAttribute* a = c->FindAttribute(100);
  return a ? static_cast<QkVector3dAttribute*>(a)->GetValue() : QkVector3d(-1, -1, -1);
}

// ---- Curves ------------------------------------------------------------------------------------

TEST_F(ZvGexaObjectToRuvoGeometryTest, TheToleranceFollowsTheDimension) {
  ZvGexaStraight line(0, 0, 0, 1, 1, 0);
  // With the UV tolerance at zero, the two-dimensional conversion is refused in both forms while
  // the three-dimensional one below still succeeds.
  worker.SetUVTolerance(0.0);
  ZvStdVector<QkBSplineCurve*> curves;
  EXPECT_EQ(worker.ConvertCurve(2, Curve(&line), curves), ZV_ASSERT_FAILURE);
  EXPECT_EQ(curves.size(), 0u);
  // Seeded with a non-null pointer (the vector's address, never dereferenced) so that the null
  // check after the call proves the failing call clears the out-parameter rather than leaving it
  // as it was.
  QkBSplineCurve* one = reinterpret_cast<QkBSplineCurve*>(&curves);
  EXPECT_EQ(worker.ConvertCurve(2, Curve(&line), one), ZV_ASSERT_FAILURE);
  EXPECT_EQ(one, nullptr);
  ASSERT_EQ(worker.ConvertCurve(3, Curve(&line), curves), ZV_OK);
  ASSERT_EQ(curves.size(), 1u);
  // The list form gives one three-dimensional curve of the expected type whose end reproduces the
  // straight's end (1, 1, 0).
  EXPECT_EQ(curves[0]->GetType(), 14033);
  EXPECT_EQ(curves[0]->GetDim(), 3u);
  EXPECT_LT(Gap(End(curves[0]), QkVector3d(1, 1, 0)), 1e-12);
  DeleteAll(curves);
}

// Three straights making an open U path (0,0) to (1,0) to (1,1) to (0,1), so the joined curve must
// run from the first start to the last end.
TEST_F(ZvGexaObjectToRuvoGeometryTest, ACompositeGivesItsMembersOrOneJoinedCurve) {
  ZvGexaCompositeCurve composite;
  ASSERT_EQ(composite.AddCurve(new ZvGexaStraight(0, 0, 0, 1, 0, 0)), ZV_OK);
  ASSERT_EQ(composite.AddCurve(new ZvGexaStraight(1, 0, 0, 1, 1, 0)), ZV_OK);
  ASSERT_EQ(composite.AddCurve(new ZvGexaStraight(1, 1, 0, 0, 1, 0)), ZV_OK);
  ZvStdVector<QkBSplineCurve*> curves;
  // The list form gives one curve per member in member order: the second starts at (1, 0, 0), the
  // third ends at (0, 1, 0).
  ASSERT_EQ(worker.ConvertCurve(3, Curve(&composite), curves), ZV_OK);
  ASSERT_EQ(curves.size(), 3u);
  EXPECT_LT(Gap(Start(curves[1]), QkVector3d(1, 0, 0)), 1e-12);
  EXPECT_LT(Gap(End(curves[2]), QkVector3d(0, 1, 0)), 1e-12);
  DeleteAll(curves);
  QkBSplineCurve* one = nullptr;
  // The one-curve form joins all members into a single curve from (0, 0, 0) to (0, 1, 0);
  // DeleteAll above emptied the vector and it is not used again.
  ASSERT_EQ(worker.ConvertCurve(3, Curve(&composite), one), ZV_OK);
  ASSERT_NE(one, nullptr);
  EXPECT_LT(Gap(Start(one), QkVector3d(0, 0, 0)), 1e-12);
  EXPECT_LT(Gap(End(one), QkVector3d(0, 1, 0)), 1e-12);
  delete one;
}

// The composite is blue, its first member red, its second uncoloured; the two conversion forms
// pass colour down differently.
TEST_F(ZvGexaObjectToRuvoGeometryTest, CompositeMembersTakeTheCompositeColourOnlyInTheListForm) {
  ZvGexaCompositeCurve composite;
  composite.AddAttribute(new ZvGexaColor(0, 0, 100));
  auto* red = new ZvGexaStraight(0, 0, 0, 1, 0, 0);
  red->AddAttribute(new ZvGexaColor(100, 0, 0));
  ASSERT_EQ(composite.AddCurve(red), ZV_OK);
  ASSERT_EQ(composite.AddCurve(new ZvGexaStraight(1, 0, 0, 2, 0, 0)), ZV_OK);

  ZvStdVector<QkBSplineCurve*> list;
  ASSERT_EQ(worker.ConvertCurve(3, Curve(&composite), list), ZV_OK);
  ASSERT_EQ(list.size(), 2u);
  // In the list form even the red member reads z = 1.0, so the composite's colour overrides a
  // member's own.
  EXPECT_EQ(ColourOf(list[0]).z, 1.0);
  EXPECT_EQ(ColourOf(list[1]).z, 1.0);
  DeleteAll(list);

  ZvStdVector<QkBSplineCurve*> rich;
  // In the rich form the red member keeps x = 1.0 and the uncoloured member gets no colour at all,
  // so the composite's colour is not passed down.
  ASSERT_EQ(worker.ConvertCurveRichly(3, &composite, rich), ZV_OK);
  ASSERT_EQ(rich.size(), 2u);
  const QkCurve* first = reinterpret_cast<QkCurve*>(rich[0]);
  EXPECT_EQ(first->GetType(), 14010);  // a kernel line
  EXPECT_EQ(ColourOf(first).x, 1.0);
  EXPECT_EQ(ColourOf(reinterpret_cast<QkCurve*>(rich[1])).x, -1.0);
  DeleteAll(rich);
}

TEST_F(ZvGexaObjectToRuvoGeometryTest, RichlyAStraightIsALineAndAnArcAnEllipse) {
  ZvGexaStraight line(1, 2, 3, 4, 6, 3);
  ZvGexaCircle arc;
  ASSERT_EQ(arc.SetCircle(ZvCoordinateSystem(), 2.0, kPi / 2, kPi), ZV_OK);
  // Both calls append to the same vector, so rich[0] comes from the straight and rich[1] from the
  // arc.
  ZvStdVector<QkBSplineCurve*> rich;
  ASSERT_EQ(worker.ConvertCurveRichly(3, &line, rich), ZV_OK);
  ASSERT_EQ(worker.ConvertCurveRichly(3, &arc, rich), ZV_OK);
  ASSERT_EQ(rich.size(), 2u);
  const QkCurve* kernelLine = reinterpret_cast<QkCurve*>(rich[0]);
  EXPECT_EQ(kernelLine->GetType(), 14010);
  // The kernel line runs over [0, 1] even though the straight is 5 long (delta (3, 4, 0)).
  EXPECT_EQ(kernelLine->GetNaturalInterval().GetMin(), 0.0);
  EXPECT_EQ(kernelLine->GetNaturalInterval().GetMax(), 1.0);
  EXPECT_LT(Gap(End(kernelLine), QkVector3d(4, 6, 3)), 1e-12);
  const QkCurve* ellipse = reinterpret_cast<QkCurve*>(rich[1]);
  EXPECT_EQ(ellipse->GetType(), 14022);
  // Radius 2 at angle pi/2 gives (0, 2, 0); at pi it gives (-2, 0, 0).
  EXPECT_LT(Gap(Start(ellipse), QkVector3d(0, 2, 0)), 1e-12);
  EXPECT_LT(Gap(End(ellipse), QkVector3d(-2, 0, 0)), 1e-12);
  DeleteAll(rich);

  QkVector3d centre, x, y, start, end;
  double radius = 0, sweep = 0;
  // The returned frame is turned so the arc begins on its x axis: x = (0, 1, 0) points to the
  // start, y = (-1, 0, 0), and the sweep is pi - pi/2 = pi/2.
  ASSERT_EQ(ZvGexaObjectToRuvo::ConvertCircle(&arc, centre, x, y, radius, sweep), ZV_OK);
  EXPECT_LT(Gap(x, QkVector3d(0, 1, 0)), 1e-15);
  EXPECT_LT(Gap(y, QkVector3d(-1, 0, 0)), 1e-15);
  EXPECT_DOUBLE_EQ(sweep, kPi / 2);
  EXPECT_EQ(radius, 2.0);
  // Each of these helpers refuses a curve of the other kind with ZV_FAIL.
  EXPECT_EQ(ZvGexaObjectToRuvo::ConvertCircle(&line, centre, x, y, radius, sweep), ZV_FAIL);
  EXPECT_EQ(ZvGexaObjectToRuvo::ConvertLine(&arc, start, end), ZV_FAIL);
  ASSERT_EQ(ZvGexaObjectToRuvo::ConvertLine(&line, start, end), ZV_OK);
  // The start is the straight's first point (1, 2, 3).
  EXPECT_EQ(start.y, 2.0);
}

// A tracker whose Heartbeat returns the same code 2319 on every call.
class AbortingTracker : public ZvProgressTrackerInterface {
 public:
  ZvResultCode Heartbeat() override { return 2319; }
};

TEST_F(ZvGexaObjectToRuvoGeometryTest, AnAbortStopsTheOneCurveAndSurfaceForms) {
  AbortingTracker tracker;
  // A second worker on the same context and logger that polls the aborting tracker.
  zvconverttest::TestWorker aborting(context, logger, &tracker);
  aborting.Set3DTolerance(1e-3);
  ZvGexaStraight line(0, 0, 0, 1, 0, 0);
  QkBSplineCurve* one = nullptr;
  // The one-curve form returns the tracker's code unchanged and leaves the out-pointer null; the
  // surface form below does the same.
  EXPECT_EQ(aborting.ConvertCurve(3, Curve(&line), one), 2319);
  EXPECT_EQ(one, nullptr);
  ZvGexaPlane plane;
  ASSERT_EQ(plane.SetPlane(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), 0, 1, 0, 1), ZV_OK);
  QkSurface* surface = nullptr;
  EXPECT_EQ(aborting.ConvertSurface(&plane, surface), 2319);
  EXPECT_EQ(surface, nullptr);
}

// ---- Trimming ----------------------------------------------------------------------------------

// The closed unit circle as one kernel B-spline, over [0, 2 pi].
QkBSplineCurve* UnitCircle(ZvGexaObjectToRuvo& worker) {
  ZvGexaCircle circle;
  // EXPECT rather than ASSERT because the helper returns a value; a failed conversion yields
  // nullptr, which the caller's ASSERT_NE stops on.
  EXPECT_EQ(circle.SetCircle(ZvCoordinateSystem(), 1.0, 0.0, 2 * kPi), ZV_OK);
  QkBSplineCurve* curve = nullptr;
  EXPECT_EQ(worker.ConvertCurve(3, Curve(&circle), curve), ZV_OK);
  return curve;
}

QkBSplineCurve* Segment(const QkContext& context, double length) {
  QkBSplineCurve* curve = nullptr;
  // A straight B-spline from the origin along x, so a point (a, 0, 0) with 0 <= a <= length lies
  // on it.
  EXPECT_EQ(QkBSplineCurve::CreateLineSegment(context, 3, QkVector3d(0, 0, 0),
                                              QkVector3d(length, 0, 0), curve, 0),
            1000);
  return curve;
}

TEST_F(ZvGexaObjectToRuvoGeometryTest, TrimCurveCases) {
  // Worked cases: reversed start 8 and end 2 give a piece running 8 to 2 with one 2343 trace; on
  // the unit circle (0,-1) to (0,1) crosses parameter 0 so its middle is (1, 0, 0); equal points
  // give the whole circle, middle (-1, 0, 0), even when they lie 0.5 off it at (1.5, 0, 0); a trim
  // point 5 off the segment is projected to (2, 0, 0) with one 2350 trace; on a 5e-6 segment with
  // points 2e-5 off, both points are traced and the trim fails.
  struct Case {
    const char* name;
    bool closed;
    double length;  // of the open segment
    double tolerance;
    QkVector3d start, end;
    ZvResultCode rc;
    QkVector3d first, middle, last;  // of the piece; middle not checked when x is 99
    // Expected counts of trace entries 2343 and 2350; farPoints also equals the number of logged
    // lines.
    int reversals, farPoints;
  } cases[] = {
      {"whole open curve", false, 10, 1e-3, {0, 0, 0}, {10, 0, 0}, ZV_OK, {0, 0, 0}, {5, 0, 0},
       {10, 0, 0}, 0, 0},
      {"inner piece", false, 10, 1e-3, {2, 0, 0}, {8, 0, 0}, ZV_OK, {2, 0, 0}, {5, 0, 0},
       {8, 0, 0}, 0, 0},
      {"reversed", false, 10, 1e-3, {8, 0, 0}, {2, 0, 0}, ZV_OK, {8, 0, 0}, {5, 0, 0},
       {2, 0, 0}, 1, 0},
      {"over the seam", true, 0, 1e-3, {0, -1, 0}, {0, 1, 0}, ZV_OK, {0, -1, 0}, {1, 0, 0},
       {0, 1, 0}, 0, 0},
      {"end on the seam", true, 0, 1e-3, {0, 1, 0}, {1, 0, 0}, ZV_OK, {0, 1, 0}, {99, 0, 0},
       {1, 0, 0}, 0, 0},
      {"both at the seam", true, 0, 1e-3, {1, 0, 0}, {1, 0, 0}, ZV_OK, {1, 0, 0}, {-1, 0, 0},
       {1, 0, 0}, 0, 0},
      {"both off the seam, below it", true, 0, 1e-3, {1.5, -1e-9, 0}, {1.5, -1e-9, 0}, ZV_OK,
       {1, 0, 0}, {-1, 0, 0}, {1, 0, 0}, 0, 0},
      {"both off the seam", true, 0, 1e-3, {1.5, 0, 0}, {1.5, 0, 0}, ZV_OK, {1, 0, 0},
       {-1, 0, 0}, {1, 0, 0}, 0, 0},
      {"short curve to a segment", false, 5e-5, 1e-5, {2.5e-5, 1e-6, 0}, {2.5e-5, -1e-6, 0},
       ZV_OK, {2.5e-5, 1e-6, 0}, {2.5e-5, 0, 0}, {2.5e-5, -1e-6, 0}, 0, 0},
      {"shorter curve", false, 5e-6, 1e-5, {2.5e-6, 2e-5, 0}, {2.5e-6, -2e-5, 0}, ZV_FAIL, {},
       {}, {}, 0, 2},
      {"far trim point", false, 10, 1e-3, {2, 5, 0}, {8, 0, 0}, ZV_OK, {2, 0, 0}, {5, 0, 0},
       {8, 0, 0}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QkBSplineCurve* curve = c.closed ? UnitCircle(worker) : Segment(context, c.length);
    ASSERT_NE(curve, nullptr);
    // The logger and the trace are cleared before each call so the counts belong to this case
    // only.
    logger.lines.clear();
    qkos_ClearTrace();
    ZvStdVector<QkBSplineCurve*> pieces;
    // ASSERT so that a wrong code ends the case before the piece checks read a vector of
    // unexpected size.
    ASSERT_EQ(worker.TrimCurve(curve, c.start, c.end, c.tolerance, pieces), c.rc);
    EXPECT_EQ(CountTrace(2343), c.reversals);
    EXPECT_EQ(CountTrace(2350), c.farPoints);
    EXPECT_EQ(logger.lines.size(), static_cast<size_t>(c.farPoints));
    if (c.rc == ZV_OK) {
      ASSERT_EQ(pieces.size(), 1u);
      // Ends must be ten times tighter than the trim tolerance: 1e-4 for 1e-3, 1e-6 for the short
      // segments.
      const double close = c.tolerance / 10;
      EXPECT_LT(Gap(Start(pieces[0]), c.first), close);
      EXPECT_LT(Gap(End(pieces[0]), c.last), close);
      if (c.middle.x != 99) {
        EXPECT_LT(Gap(Middle(pieces[0]), c.middle), 1e-3);
      }
    } else {
      EXPECT_EQ(pieces.size(), 0u);
    }
    // The input curve is deleted separately from the pieces, so TrimCurve is treated as leaving
    // the input with the caller.
    DeleteAll(pieces);
    delete curve;
  }
}

TEST_F(ZvGexaObjectToRuvoGeometryTest, AFarTrimPointIsLoggedWithTheCurveLength) {
  QkBSplineCurve* curve = Segment(context, 10);
  ZvStdVector<QkBSplineCurve*> pieces;
  ASSERT_EQ(worker.TrimCurve(curve, QkVector3d(2, 5, 0), QkVector3d(8, 0, 0), 1e-3, pieces),
            ZV_OK);
  // The 5 is the distance of (2, 5, 0) from the segment and the 10 its length.
  EXPECT_EQ(logger.lines,
            std::vector<std::string>{"0 3D trimmed endpoint 5 from curve of app. length 10"});
  DeleteAll(pieces);
  delete curve;
}

TEST_F(ZvGexaObjectToRuvoGeometryTest, AReversedPieceKeepsItsInterval) {
  QkBSplineCurve* curve = Segment(context, 10);
  ZvStdVector<QkBSplineCurve*> forward, backward;
  ASSERT_EQ(worker.TrimCurve(curve, QkVector3d(2, 0, 0), QkVector3d(8, 0, 0), 1e-3, forward),
            ZV_OK);
  ASSERT_EQ(worker.TrimCurve(curve, QkVector3d(8, 0, 0), QkVector3d(2, 0, 0), 1e-3, backward),
            ZV_OK);
  // Trimming 8 to 2 gives the same natural interval as 2 to 8 to 1e-12, so reversing a piece does
  // not remap its parameters.
  EXPECT_NEAR(forward[0]->GetNaturalInterval().GetMin(),
              backward[0]->GetNaturalInterval().GetMin(), 1e-12);
  EXPECT_NEAR(forward[0]->GetNaturalInterval().GetMax(),
              backward[0]->GetNaturalInterval().GetMax(), 1e-12);
  DeleteAll(forward);
  DeleteAll(backward);
  delete curve;
}

TEST_F(ZvGexaObjectToRuvoGeometryTest, ATrimmedCurveGivesItsAttributesToItsOwnPiecesOnly) {
  ZvGexaStraight base(0, 0, 0, 10, 0, 0);
  ZvGexa3DTrimmedCurve trimmed;
  ASSERT_EQ(trimmed.SetBaseCurve(&base, P(2, 0, 0), P(8, 0, 0)), ZV_OK);
  trimmed.AddAttribute(new ZvGexaColor(0, 100, 0));
  ZvGexaStraight earlier(0, 0, 0, 0, 1, 0);
  ZvStdVector<QkBSplineCurve*> curves;
  // An earlier curve is converted into the same vector first, so the checks show the trimmed
  // curve's green goes only to the piece it appends.
  ASSERT_EQ(worker.ConvertCurve(3, Curve(&earlier), curves), ZV_OK);
  ASSERT_EQ(worker.ConvertCurve(3, Curve(&trimmed), curves), ZV_OK);
  ASSERT_EQ(curves.size(), 2u);
  EXPECT_EQ(ColourOf(curves[0]).y, -1.0);
  EXPECT_EQ(ColourOf(curves[1]).y, 1.0);
  // The piece is the base straight cut at the trim points (2, 0, 0) and (8, 0, 0).
  EXPECT_LT(Gap(Start(curves[1]), QkVector3d(2, 0, 0)), 1e-9);
  EXPECT_LT(Gap(End(curves[1]), QkVector3d(8, 0, 0)), 1e-9);
  DeleteAll(curves);
}

// ---- Surfaces ----------------------------------------------------------------------------------

TEST_F(ZvGexaObjectToRuvoGeometryTest, AnalyticSurfacesBecomeBSplineSurfaces) {
  ZvGexaPlane plane;
  // A plane with u over [0, 2] and v over [0, 3], a sphere of radius 3 and a cylinder, each
  // converted with and without keeping its parameters.
  ASSERT_EQ(plane.SetPlane(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), 0, 2, 0, 3), ZV_OK);
  ZvGexaSphere sphere;
  ASSERT_EQ(sphere.SetSphere(P(0, 0, 0), 3.0), ZV_OK);
  ZvGexaCylinder cylinder;
  ASSERT_EQ(cylinder.SetCylinder(ZvCoordinateSystem(), 2.0, 5.0, 1.0), ZV_OK);
  const ZvGexaSurface* surfaces[] = {&plane, &sphere, &cylinder};
  for (const ZvGexaSurface* s : surfaces) {
    for (bool keep : {true, false}) {
      QkSurface* made = nullptr;
      // The minor type and the keep flag are streamed so a failure names the combination.
      ASSERT_EQ(worker.ConvertSurface(s, keep, made), ZV_OK) << s->GetMinorType() << keep;
      EXPECT_EQ(made->GetType(), 15002);
      // Only when parameters are kept and the surface reports a correct NURBS parametrization must
      // the kernel surface at the Gexa middle parameters land within 1e-6 of the Gexa point.
      if (keep && s->NurbsParameterizationCorrect()) {
        // The Gexa parameters stay: the kernel point at the middle is the Gexa one.
        double u0, u1, v0, v1;
        ASSERT_EQ(s->GetParameterRange(u0, u1, v0, v1), ZV_OK);
        point g;
        ASSERT_EQ(s->Evaluate((u0 + u1) / 2, (v0 + v1) / 2, g), ZV_OK);
        QkVector3d k;
        ASSERT_EQ(made->EvaluatePoint(QkVector2d((u0 + u1) / 2, (v0 + v1) / 2), k), ZV_OK);
        EXPECT_LT(Gap(k, QkVector3d(g.x, g.y, g.z)), 1e-6) << s->GetMinorType();
      }
      delete made;
    }
  }
}

TEST_F(ZvGexaObjectToRuvoGeometryTest, AnOffsetOfAnOffsetIsOneOffsetSurface) {
  ZvGexaPlane plane;
  ASSERT_EQ(plane.SetPlane(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), 0, 1, 0, 1), ZV_OK);
  plane.AddAttribute(new ZvGexaColor(100, 0, 0));
  ZvGexaOffsetSurface inner;
  // Offsets of 1.5 and then 2.0 over the plane must fold into one kernel offset of 3.5 whose base
  // is no longer an offset.
  ASSERT_EQ(inner.Create(&plane, 1.5), ZV_OK);
  ZvGexaOffsetSurface outer;
  ASSERT_EQ(outer.Create(&inner, 2.0), ZV_OK);
  QkSurface* made = nullptr;
  bool correct = false;
  ASSERT_EQ(worker.ConvertSurface(&outer, made, correct), ZV_OK);
  // The kind check guards the static_cast below.
  ASSERT_TRUE(made->IsKindOf(15400));
  QkOffsetSurface* offset = static_cast<QkOffsetSurface*>(made);
  EXPECT_EQ(offset->GetOffsetDistance(), 3.5);
  EXPECT_FALSE(offset->GetBaseSurface()->IsKindOf(15400));
  // Inverting the kernel surface negates the offset distance, 3.5 to -3.5, seen through the same
  // object.
  ASSERT_EQ(ZvInvertKernelSurface(made), ZV_OK);
  EXPECT_EQ(offset->GetOffsetDistance(), -3.5);
  delete made;
}

// A surface refused as degenerate: one that does not move along a direction at the middle of its
// domain, weighed against its own extent, not against a fixed speed. A patch a ten-thousandth
// across over parameters in degrees (as a small torus's tube runs) moves 3e-7 per unit and is
// kept; a point, and a strip a thousand long that moves a ten-millionth across, are refused with
// why.
TEST_F(ZvGexaObjectToRuvoGeometryTest, ADegenerateSurfaceIsRefused) {
  auto V = [](double x, double y, double z) { return QkVector3d(x, y, z); };
  const struct {
    const char* name;
    QkVector3d corner[4];  // at (0, 0), (0, 1), (1, 0), (1, 1)
    double width;          // of the domain, in both directions
    ZvResultCode code;
    const char* why;
  } cases[] = {
      {"a point", {V(1, 1, 1), V(1, 1, 1), V(1, 1, 1), V(1, 1, 1)}, 1, ZV_FAIL,
       "a degenerate surface: it does not move along u at its middle"},
      {"a unit patch", {V(0, 0, 0), V(0, 1, 0), V(1, 0, 0), V(1, 1, 1)}, 1, ZV_OK, ""},
      {"a patch 1e-4 across in degrees",
       {V(0, 0, 0), V(0, 1e-4, 0), V(1e-4, 0, 0), V(1e-4, 1e-4, 1e-4)}, 360, ZV_OK, ""},
      {"the same 5,000 out",
       {V(5e3, 0, 0), V(5e3, 1e-4, 0), V(5e3 + 1e-4, 0, 0), V(5e3 + 1e-4, 1e-4, 1e-4)}, 360,
       ZV_OK, ""},
      {"a strip 1e-7 across", {V(0, 0, 0), V(0, 1e3, 0), V(1e-7, 0, 0), V(1e-7, 1e3, 0)}, 1,
       ZV_FAIL, "a degenerate surface: it does not move along u at its middle"},
      {"the strip the other way", {V(0, 0, 0), V(0, 1e-7, 0), V(1e3, 0, 0), V(1e3, 1e-7, 0)}, 1,
       ZV_FAIL, "a degenerate surface: it does not move along v at its middle"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QkBSplineSurface* made = nullptr;
    // A bilinear patch through the four corners, then reparameterized to [0, width] in both
    // directions, so its speed along a parameter is its extent divided by width: 1e-4 / 360 is
    // about 2.8e-7.
    ASSERT_EQ(QkBSplineSurface::CreateBilinearSurface(context, c.corner[0], c.corner[1],
                                                      c.corner[2], c.corner[3], made),
              1000);
    std::unique_ptr<QkBSplineSurface> patch(made);
    ASSERT_EQ(patch->Reparameterize(QkExtent2d(QkVector2d(0, 0), QkVector2d(c.width, c.width))),
              1000);
    const ZvFailureReason why;
    // The check returns the code; the reason text for ZV_OK is empty, and for a refusal it names
    // the direction that does not move, u for the thin-in-x strip and v for the rotated one.
    EXPECT_EQ(ZvCheckSurfaceDerivatives(patch.get()), c.code);
    const ZvStdString reason = why.Text(c.code, false);
    ASSERT_EQ(reason.IsOkay(), ZV_OK);
    EXPECT_STREQ(reason.c_str(), c.why);
    // Clears trace entries a refused case may leave, so the next case starts empty.
    qkos_ClearTrace();
  }
}

}  // namespace
