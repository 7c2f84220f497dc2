// Carriers unpacked into a receptacle, the curve passing with its arc test and smoothing, and a
// B-rep's attributes moved onto its faces. Every carrier and curve handed over ends with the
// receptacle: the context's pool is back at its start after each test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "qk/QkAttribute.h"
#include "qk/QkBrep.h"
#include "qk/QkCurve.h"
#include "qk/QkPoly.h"
#include "qk/QkSurface.h"
#include "qk/Varnex_Gexa_Fenn.h"
#include "QkSolidFixtures.h"
#include "ZvGexaStack.h"
#include "ZvSatIdentifier.h"
#include "ZvRuvoAttributes.h"
#include "ZvRuvoObjectPassing.h"
#include "ZvRuvoTestSupport.h"

namespace {

using zvruvotest::RuvoTest;
constexpr double kPi = 3.14159265358979323846;

// The `+ 0.0` turns a negative zero into positive zero, so a coordinate such as -0.0 prints as
// "0". `%.9g` drops trailing zeros, so (1,2,3) prints as "(1,2,3)", which is what the expected
// call strings depend on.
std::string Text(const QkVector3d& p) {
  char text[128];
  std::snprintf(text, sizeof text, "(%.9g,%.9g,%.9g)", p.x + 0.0, p.y + 0.0, p.z + 0.0);
  return text;
}

// Any identifier that is not a ZvIdentifierNumbers prints as "-", as the expected "poly -" and
// "point - (1,2,3)" strings show.
std::string Name(const ZvAbstractIdentifier& id) {
  const auto* numbers = dynamic_cast<const ZvIdentifierNumbers*>(&id);
  return numbers ? "#" + std::to_string(numbers->GetDE()) : "-";
}

// Attribute identifiers an object carries, in order, as "id" or "id=value" for long values.
std::string AttributeText(const QkAObject& object) {
  QkTA<QkAttribute*> attributes;
  EXPECT_EQ(object.GetAttributes(attributes), 1000);
  std::string text;
  for (uint32_t i = 0; i < attributes.GetSize(); ++i) {
    const QkAttribute* a = attributes[i];
    // Identifiers are separated by single spaces with no trailing space. Recorder::Attributes
    // instead leaves a space before its "]", which is why the expected strings differ between
    // "[9515=4 9511 9508=7]" and "[9515 9511 9508 ]".
    text += (text.empty() ? "" : " ") + std::to_string(a->GetAttributeID());
    // Only attributes with exactly one long element get "=value". Font(context, 3) shows as
    // "9508=3", while the identifier attribute shows as a bare 9511.
    if (a->GetNumLongElements() == 1) text += "=" + std::to_string(a->GetLongElementsAddress()[0]);
  }
  return text;
}

// Records every passing call and deletes what it is handed, as a keeping receptacle would own
// it; the `failing` call's name answers 1001.
class Recorder : public ZvRuvoReceptacleInterface {
 public:
  // One formatted string per passing call, in call order; a failing call is recorded too, because
  // Note pushes before it answers.
  std::vector<std::string> calls;
  // The name given to Note by each Pass method ("point", "frame", "curves", "line", "circle",
  // "surface", "trimmed", "brep", "poly"). None of these is empty, so an empty value never fails a
  // call.
  std::string failing;
  // When false, the straight spline test sees one "curves" call where it would otherwise see
  // "line", and no log message.
  bool extended = true;
  bool surfacesAsBreps = false;

  bool ShouldMakePoints() const override { return true; }
  bool ShouldMakeCurves() const override { return true; }
  bool ShouldMakeSurfaces() const override { return true; }
  bool ShouldMakeBreps() const override { return true; }
  bool ShouldAllSurfacesBeBreps() const override { return surfacesAsBreps; }
  bool ShouldAllSolidsBeSolids() const override { return true; }
  bool ShouldMakeComponentsOfFailedTrim() const override { return true; }
  bool ShouldPassExtendedCurves() const override { return extended; }
  bool ShouldOverride3DTolerance(double&) const override { return false; }

  ZvResultCode PassPoint(const ZvAbstractIdentifier& id, const QkVector3d& p,
                         ZvStdVector<QkAttribute*>& attributes) override {
    // Attributes(attributes) deletes every handed attribute and nulls its slot, so the ids must be
    // read inside it rather than afterwards.
    std::string call = "point " + Name(id) + " " + Text(p) + Attributes(attributes);
    return Note("point", call);
  }
  ZvResultCode PassCoordinateSystem(const ZvAbstractIdentifier& id, const QkVector3d& o,
                                    const QkVector3d& x, const QkVector3d& y, const QkVector3d& z,
                                    ZvStdVector<QkAttribute*>& attributes) override {
    return Note("frame", "frame " + Name(id) + " " + Text(o) + Text(x) + Text(y) + Text(z) +
                             Attributes(attributes));
  }
  // Takes every curve: ends and attribute text are read first, then the curve is deleted and its
  // slot nulled. Pass checks for those nulls after each call.
  ZvResultCode PassCurve(const ZvAbstractIdentifier& id,
                         ZvStdVector<QkBSplineCurve*>& curves) override {
    std::string call = "curves " + Name(id);
    for (QkBSplineCurve*& c : curves) {
      QkVector3d start, end;
      EXPECT_EQ(c->GetEnds(start, end), 1000);
      call += " " + Text(start) + "-" + Text(end) + "[" + AttributeText(*c) + "]";
      // Overwritten for each curve, so it reflects only the last curve in the vector.
      lastCurveClosed = c->IsClosed(c->GetNaturalInterval(), 1e-9) != 0;
      delete c;
      c = nullptr;
    }
    return Note("curves", call);
  }
  // The call string uses the ends handed in, not the curve's own ends, so the expected "line
  // (0,0,0)-(4,4,4)" checks the ends computed by the passing code.
  ZvResultCode PassLine(const ZvAbstractIdentifier&, QkBSplineCurve* curve, const QkVector3d& s,
                        const QkVector3d& e) override {
    delete curve;
    return Note("line", "line " + Text(s) + "-" + Text(e));
  }
  // Keeps the circle's geometry for the arc assertions; its call string is just "circle".
  ZvResultCode PassCircle(const ZvAbstractIdentifier&, QkBSplineCurve* curve, const QkVector3d& c,
                          const QkVector3d& x, const QkVector3d& y, double r,
                          double sweep) override {
    delete curve;
    arcCentre = c;
    arcX = x;
    arcY = y;
    arcRadius = r;
    arcSweep = sweep;
    return Note("circle", "circle");
  }
  ZvResultCode PassSurface(const ZvAbstractIdentifier& id, QkSurface* surface) override {
    // A surface still carries its attributes, so its text is read from the object itself, unlike
    // points and frames, which receive theirs as a detached vector.
    std::string call = "surface " + Name(id) + " [" + AttributeText(*surface) + "]";
    delete surface;
    return Note("surface", call);
  }
  ZvResultCode PassTrimmedSurface(const ZvAbstractIdentifier& id, QkBrep* brep) override {
    delete brep;
    return Note("trimmed", "trimmed " + Name(id));
  }
  ZvResultCode PassBrep(const ZvAbstractIdentifier& id, QkBrep* brep) override {
    delete brep;
    return Note("brep", "brep " + Name(id));
  }
  ZvResultCode PassPolyBrep(const ZvAbstractIdentifier& id, QkPolyBrep* polyBrep) override {
    delete polyBrep;
    return Note("poly", "poly " + Name(id));
  }

  // Written only by PassCircle, holding the values from the latest circle call.
  QkVector3d arcCentre, arcX, arcY;
  double arcRadius = 0, arcSweep = 0;
  bool lastCurveClosed = false;

 private:
  // Every handed attribute must already be detached from all users before it is deleted; the ids
  // are joined with a trailing space before "]".
  static std::string Attributes(ZvStdVector<QkAttribute*>& attributes) {
    std::string text = " [";
    for (QkAttribute*& a : attributes) {
      QkTA<QkAObject*> users;
      EXPECT_EQ(a->GetUsers(users), 1000);
      EXPECT_EQ(users.GetSize(), 0u) << "handed on still attached";
      text += std::to_string(a->GetAttributeID()) + " ";
      delete a;
      a = nullptr;
    }
    return text + "]";
  }
  // The call is recorded before the answer, so a test sees the failing call as the last entry in
  // calls.
  ZvResultCode Note(const std::string& name, const std::string& call) {
    calls.push_back(call);
    return name == failing ? ZV_FAIL : ZV_OK;
  }
};

// A logger that keeps its messages.
class KeepingLogger : public ZvAbstractMessageLogger {
 public:
  // Each line is "severity text" with the severity as an integer. The tests expect 0 for the
  // "passed as" messages and 1 for the loop replacement.
  std::vector<std::string> lines;
  using ZvAbstractMessageLogger::Send;
  ZvResultCode Send(ZvMessageSeverityClass severity, const ZvStdString& text) override {
    // A string that failed to allocate is answered with ZV_OUT_OF_MEMORY instead of being read.
    if (text.IsOkay() != ZV_OK) return ZV_OUT_OF_MEMORY;
    lines.push_back(std::to_string(static_cast<int>(severity)) + " " + text.c_str());
    return ZV_OK;
  }
  void SendBeginEntity(ZvMessageEntityType, const ZvAbstractIdentifier&) override {}
  ZvResultCode SendEntityCreated() override { return ZV_OK; }
  ZvResultCode SendEntityNotCreated(ZvResultCode) override { return ZV_OK; }
  void SendEndEntity() override {}
};

// A kernel curve of the NURBS record that `make` builds on a stack.
QkBSplineCurve* Curve(const QkContext& context, const std::function<short(curve*, stacks*)>& make) {
  ZvGexaStack stack;
  curve* record = S_getcus(stack());
  EXPECT_NE(record, nullptr);
  // `make` fills the record allocated on the stack and must answer 0; the kernel curve is then
  // built from that record.
  EXPECT_EQ(make(record, stack()), 0);
  return new (context) QkBSplineCurve(3, record);
}

// Angles a0 and a1 are in degrees: the cases pass 0 to 360 and expect a sweep of 2π. The centre is
// always (1,2,3), in the plane z = 3.
QkBSplineCurve* Arc(const QkContext& context, double r, double a0, double a1, double lift = 0) {
  return Curve(context, [&](curve* c, stacks* s) {
    point o{1, 2, 3}, x{1, 0, 0}, y{0, 1, 0};
    short rc = N_concir(&o, &x, &y, r, a0, a1, 2, c, s);
    // P[c->n] is the last pole, because n is the highest pole index (Spline hands N_igs126 the
    // pole count minus one). Lifting it moves only the end point off the arc's plane.
    c->P[c->n].z += lift;  // the end pole (and so the end point) off the plane
    return rc;
  });
}

// The range runs from knots[degree] to knots[size - degree - 1]. For degree 2 and knots
// {0.5,0.5,0.5,1,2,2,2}, that is knots[2] = 0.5 to knots[4] = 2.
QkBSplineCurve* Spline(const QkContext& context, int degree, const std::vector<double>& knots,
                       const std::vector<point>& poles) {
  return Curve(context, [&](curve* c, stacks* s) {
    std::vector<double> w(poles.size(), 1.0);
    return N_igs126(static_cast<int32_t>(poles.size()) - 1, degree, knots.data(), w.data(),
                    poles.data(), knots[degree], knots[knots.size() - degree - 1], c, s);
  });
}

void Attach(QkAObject& object, QkAttribute* attribute) {
  // ASSERT in a void helper returns only from Attach; the calling test goes on running.
  ASSERT_EQ(object.AddAttribute(attribute), 1000);
}

// The identifier attribute holding number identifier `n`.
QkAttribute* IdAttribute(const QkContext& context, uint32_t n) {
  // Appears in attribute text as a bare 9511, since it holds no long value.
  auto* a = new (context) ZvRuvoIdAttribute(ZV_ATTRIBUTE_IDENTIFIER, QK_ATTRIBUTE_COPY_AND_SPLIT);
  a->SetId(new ZvSatIdentifier(n));
  return a;
}

QkAttribute* Kind(const QkContext& context, int32_t kind) {
  // Appears as 9515=kind. The kind chooses the passing operation: 1 point, 2 frame, 4 curves, 5
  // surface, 7 trimmed, 9 solid, 15 mesh.
  return new (context) QkLongAttribute(ZV_ATTRIBUTE_GEXA_TYPE, kind, QK_ATTRIBUTE_COPY_AND_SPLIT);
}

QkAttribute* Font(const QkContext& context, int32_t font) {
  // Appears as 9508=font.
  return new (context) QkLongAttribute(ZV_ATTRIBUTE_LINE_FONT, font, QK_ATTRIBUTE_COPY_AND_SPLIT);
}

class ZvRuvoPassCurveTest : public RuvoTest {
 protected:
  // Prints as "#5" in every curves call these tests expect.
  ZvSatIdentifier id{5};
  KeepingLogger logger;
  Recorder r;

  // Every slot must be null afterwards, whatever the result: the receptacle owns every curve
  // handed over, on success and on failure alike.
  ZvResultCode Pass(std::vector<QkBSplineCurve*> pieces) {
    ZvStdVector<QkBSplineCurve*> curves;
    for (QkBSplineCurve* c : pieces) curves.push_back(c);
    EXPECT_EQ(curves.IsOkay(), ZV_OK);
    ZvResultCode rc = PassCurve(context, r, logger, 1e-6, id, curves);
    for (QkBSplineCurve* c : curves) EXPECT_EQ(c, nullptr);
    return rc;
  }
};

TEST_F(ZvRuvoPassCurveTest, CircularArcsArePassedAsCircles) {
  struct Case {
    const char* name;
    double a0, a1, sweep;
  };
  const Case cases[] = {{"full circle", 0, 360, 2 * kPi},
                        {"quarter", 30, 120, kPi / 2},
                        {"three quarters", 0, 270, 1.5 * kPi}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    r.calls.clear();
    logger.lines.clear();
    ASSERT_EQ(Pass({Arc(context, 2.0, c.a0, c.a1)}), ZV_OK);
    EXPECT_EQ(r.calls, std::vector<std::string>{"circle"});
    // The message has severity 0.
    EXPECT_EQ(logger.lines, std::vector<std::string>{"0 Curve passed as circular arc"});
    EXPECT_NEAR(r.arcSweep, c.sweep, 1e-9);
    EXPECT_NEAR(r.arcRadius, 2.0, 1e-9);
    EXPECT_LT(zvruvotest::Distance(r.arcCentre, {1, 2, 3}), 1e-9);
    // The x axis points from the centre to the start point.
    const double a = c.a0 * kPi / 180;
    EXPECT_LT(zvruvotest::Distance(r.arcX, {std::cos(a), std::sin(a), 0}), 1e-9);
    // For a0 = 30°, x is about (0.866, 0.5, 0) and y about (-0.5, 0.866, 0), the start direction
    // turned 90° in the plane.
    EXPECT_LT(zvruvotest::Distance(r.arcY, {-std::sin(a), std::cos(a), 0}), 1e-9);
  }
}

TEST_F(ZvRuvoPassCurveTest, CurvesThatAreNotOneArcArePassedAsCurves) {
  struct Case {
    const char* name;
    std::function<QkBSplineCurve*(const QkContext&)> make;
  };
  const std::vector<Case> cases = {
      {"ellipse piece",
       [](const QkContext& context) {
         return Curve(context, [](curve* c, stacks* s) {
           point o{0, 0, 0}, x{1, 0, 0}, y{0, 1, 0};
           return N_conell(&o, &x, &y, 3.0, 2.0, 0.0, 120.0, 2, c, s);
         });
       }},
      // Four spans: the end span starts after the sample that fixes the plane.
      {"end 2e-6 above", [](const QkContext& context) { return Arc(context, 2, 0, 300, 2e-6); }},
      {"end 2e-6 below", [](const QkContext& context) { return Arc(context, 2, 0, 300, -2e-6); }},
      {"wavy", [](const QkContext& context) {
         return Spline(context, 3, {0, 0, 0, 0, 1, 1, 1, 1},
                       {{0, 0, 0}, {1, 1, 0}, {2, -1, 0}, {3, 0, 0}});
       }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    r.calls.clear();
    logger.lines.clear();
    ASSERT_EQ(Pass({c.make(context)}), ZV_OK);
    ASSERT_EQ(r.calls.size(), 1u);
    // rfind at position 0 checks only that the call starts with "curves #5 ".
    EXPECT_EQ(r.calls[0].rfind("curves #5 ", 0), 0u) << r.calls[0];
    EXPECT_TRUE(logger.lines.empty());
  }
}

TEST_F(ZvRuvoPassCurveTest, AnArcWhoseEndLiesWithinTheToleranceOfItsPlaneIsStillAnArc) {
  // A lift of 5e-7 is inside the 1e-6 tolerance, so a circle is still passed, with a 300° sweep
  // (5π/3).
  ASSERT_EQ(Pass({Arc(context, 2, 0, 300, 5e-7)}), ZV_OK);
  EXPECT_EQ(r.calls, std::vector<std::string>{"circle"});
  EXPECT_NEAR(r.arcSweep, 300 * kPi / 180, 1e-6);
}

TEST_F(ZvRuvoPassCurveTest, AStraightSplineIsPassedAsALineWithItsEnds) {
  // Degree 2, collinear poles, natural interval [0.5, 2].
  auto straight = [&] {
    // The end knots repeat degree + 1 times, so the curve starts at the first pole (0,0,0) and
    // ends at the last pole (4,4,4). All poles lie on the line along (1,1,1).
    return Spline(context, 2, {0.5, 0.5, 0.5, 1, 2, 2, 2},
                  {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {4, 4, 4}});
  };
  ASSERT_EQ(Pass({straight()}), ZV_OK);
  EXPECT_EQ(r.calls, std::vector<std::string>{"line (0,0,0)-(4,4,4)"});
  EXPECT_EQ(logger.lines, std::vector<std::string>{"0 Curve passed as line"});

  // Without the extended interface the same curve is one curve, without a segment count.
  r.calls.clear();
  logger.lines.clear();
  // The same curve is passed again with ShouldPassExtendedCurves answering false.
  r.extended = false;
  ASSERT_EQ(Pass({straight()}), ZV_OK);
  // Empty brackets: the curve carries no attributes.
  EXPECT_EQ(r.calls, std::vector<std::string>{"curves #5 (0,0,0)-(4,4,4)[]"});
  EXPECT_TRUE(logger.lines.empty());
}

// Twelve straight pieces along a gentle arc (each a degree-1 curve of three collinear poles, so
// that no segment is long against the whole) become one smooth open curve from the first point
// to the last.
TEST_F(ZvRuvoPassCurveTest, AnOpenPolylineArrivesAsOneSmoothOpenCurve) {
  std::vector<QkVector3d> points;
  for (int i = 0; i <= 12; ++i) {
    // Thirteen points on a radius-10 circle at z = 1, from 10° to 70° in 5° steps, giving twelve
    // pieces of 5° each.
    const double a = (10.0 + 5.0 * i) * kPi / 180;
    points.push_back({10 * std::cos(a), 10 * std::sin(a), 1});
  }
  std::vector<QkBSplineCurve*> pieces;
  for (int i = 0; i < 12; ++i) {
    const QkVector3d& a = points[i];
    const QkVector3d& b = points[i + 1];
    const QkVector3d m = (a + b) * 0.5;
    // Knots {0,0,0.5,1,1} put the midpoint pole exactly at parameter 0.5, so each piece is
    // straight.
    pieces.push_back(
        Spline(context, 1, {0, 0, 0.5, 1, 1}, {{a.x, a.y, a.z}, {m.x, m.y, m.z}, {b.x, b.y, b.z}}));
  }
  // The font sits on the first piece only, yet it appears on the replacement curve as "[9508=3]".
  Attach(*pieces[0], Font(context, 3));
  ASSERT_EQ(Pass(pieces), ZV_OK);
  ASSERT_EQ(r.calls.size(), 1u);
  EXPECT_EQ(r.calls[0], "curves #5 " + Text(points[0]) + "-" + Text(points[12]) + "[9508=3]");
  EXPECT_FALSE(r.lastCurveClosed);
  EXPECT_EQ(logger.lines, std::vector<std::string>{"1 Loop replaced with smooth approximation"});
}

TEST_F(ZvRuvoPassCurveTest, SeveralPiecesAreCountedAndAFailingReceptacleStillOwnsThem) {
  r.failing = "curves";
  // Two quarter arcs of radius 1 meet at 90°; the receptacle answers ZV_FAIL for the curves call,
  // and Pass still requires both slots to be null.
  EXPECT_EQ(Pass({Arc(context, 1, 0, 90), Arc(context, 1, 90, 180)}), ZV_FAIL);
  // The segment count is logged before the receptacle is called, so it appears even though the
  // call fails.
  EXPECT_EQ(logger.lines, std::vector<std::string>{"0 Curve passed as 2 segments"});
  EXPECT_TRUE(zvruvotest::TraceHas(ZV_FAIL, "ZvRuvoGeneric"));
}

TEST(ZvRuvoMeasureArcTest, ANearlyStraightOrShortCurveIsNoArc) {
  QkContext context;
  {
    QkBSplineCurve* line = nullptr;
    ASSERT_EQ(QkBSplineCurve::CreateLineSegment(context, 3, {0, 0, 0}, {1, 0, 0}, line, 0), 1000);
    // Starting at true shows that MeasureArc itself sets the flag to false for a straight segment.
    bool isArc = true;
    ZvRuvoArc arc;
    EXPECT_EQ(MeasureArc(*line, isArc, arc), ZV_OK);
    EXPECT_FALSE(isArc);
    delete line;
  }
}

// ---- Carriers --------------------------------------------------------------------------------

class ZvRuvoPassTopologyTest : public RuvoTest {
 protected:
  Recorder r;

  QkBrep* Marker(const std::vector<QkVector3d>& points, int32_t kind, uint32_t n) {
    // The points as shell vertices, as the conversion makes markers.
    QkBrep* brep = zvruvotest::MakeVertexBrep(context, {});
    for (const QkVector3d& p : points) {
      QkVertex* vertex = nullptr;
      EXPECT_EQ(brep->MakeShellVertex(p, vertex), 1000);
    }
    Attach(*brep, Kind(context, kind));
    // n = 0 leaves out the identifier attribute, which gives "point -" and no 9511 in the expected
    // text.
    if (n) Attach(*brep, IdAttribute(context, n));
    Attach(*brep, Font(context, 2));
    return brep;
  }
  QkBrep* Faces(const solid::BodySpec& body, int32_t kind) {
    QkBrep* brep = solid::Build(context, body);
    // Kind 0 attaches no kind attribute; the "no kind" case still expects "brep #8".
    if (kind) Attach(*brep, Kind(context, kind));
    Attach(*brep, IdAttribute(context, 8));
    Attach(*brep, Font(context, 4));
    return brep;
  }
  QkBrep* Wires(int count) {
    QkBrep* brep = zvruvotest::MakeVertexBrep(context, {});
    // count vertical unit wire edges, one at each x = i, which pass as one curve each in a single
    // curves call.
    for (int i = 0; i < count; ++i) {
      QkBSplineCurve* line = nullptr;
      EXPECT_EQ(QkBSplineCurve::CreateLineSegment(context, 3, {double(i), 0, 0},
                                                  {double(i), 1, 0}, line, 0),
                1000);
      QkEdge* edge = nullptr;
      EXPECT_EQ(brep->CreateWireEdgeFromCurve(line, line->GetNaturalInterval(), edge), 1000);
    }
    Attach(*brep, Kind(context, 4));
    Attach(*brep, IdAttribute(context, 9));
    Attach(*brep, Font(context, 7));
    return brep;
  }
};

TEST_F(ZvRuvoPassTopologyTest, EachKindReachesItsPassingOperation) {
  struct Case {
    const char* name;
    std::function<QkTopology*()> make;
    bool surfacesAsBreps;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"point", [&] { return Marker({{1, 2, 3}}, 1, 4); }, false,
       "point #4 (1,2,3) [9515 9511 9508 ]"},
      {"point without identifier", [&] { return Marker({{1, 2, 3}}, 1, 0); }, false,
       "point - (1,2,3) [9515 9508 ]"},
      {"frame",
       [&] { return Marker({{0, 0, 1}, {0, 2, 1}, {0, 0, 2}, {2, 0, 1}}, 2, 4); },
       false,
       "frame #4 (0,0,1)(1,0,0)(0,1,0)(0,0,1) [9515 9511 9508 ]"},
      {"curves", [&] { return Wires(3); }, false,
       "curves #9 (0,0,0)-(0,1,0)[9515=4 9511 9508=7] (1,0,0)-(1,1,0)[9515=4 9511 9508=7] "
       "(2,0,0)-(2,1,0)[9515=4 9511 9508=7]"},
      {"surface", [&] { return Faces(solid::Square(1), 5); }, false,
       "surface #8 [9515=5 9511 9508=4]"},
      {"surface as a B-rep", [&] { return Faces(solid::Square(1), 5); }, true, "brep #8"},
      {"surface of two faces", [&] { return Faces(solid::TwoSquares(), 5); }, false, "brep #8"},
      {"trimmed surface", [&] { return Faces(solid::Square(1), 7); }, false, "trimmed #8"},
      {"solid", [&] { return Faces(solid::UnitCube(), 9); }, false, "brep #8"},
      {"no kind", [&] { return Faces(solid::UnitCube(), 0); }, false, "brep #8"},
      {"mesh", [&] {
         QkPolyBrep* poly = new (context) QkPolyBrep(1e-6, 50, 50, 30, 30, 30, 30, 30);
         Attach(*poly, Kind(context, 15));
         return poly;
       },
       false, "poly -"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    r.calls.clear();
    r.surfacesAsBreps = c.surfacesAsBreps;
    // On failure, the trace is printed to show which step failed.
    EXPECT_EQ(PassTopologyObject(r, c.make()), ZV_OK) << zvruvotest::DescribeTrace();
    EXPECT_EQ(r.calls, std::vector<std::string>{c.expected});
  }
}

// Whatever fails, the carrier and what was made from it are gone (the fixture's pool check).
TEST_F(ZvRuvoPassTopologyTest, AFailingCarrierIsConsumed) {
  struct Case {
    const char* name;
    std::function<QkTopology*()> make;
    const char* failing;
    ZvResultCode code;
  };
  const std::vector<Case> cases = {
      {"point without vertex", [&] { return Marker({}, 1, 4); }, "", ZV_FAIL},
      {"frame of three vertices", [&] { return Marker({{0, 0, 0}, {2, 0, 0}, {0, 1, 0}}, 2, 4); },
       "", ZV_FAIL},
      {"failing point", [&] { return Marker({{1, 2, 3}}, 1, 4); }, "point", ZV_FAIL},
      {"failing frame",
       [&] { return Marker({{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 2, 4); }, "frame",
       ZV_FAIL},
      {"failing curves", [&] { return Wires(2); }, "curves", ZV_FAIL},
      {"failing surface", [&] { return Faces(solid::Square(1), 5); }, "surface", ZV_FAIL},
      {"mesh kind on a B-rep", [&] { return Faces(solid::Square(1), 15); }, "", ZV_ASSERT_FAILURE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    r.failing = c.failing;
    // Cleared for each case so that TraceHas sees only this case's entries.
    qkos_ClearTrace();
    EXPECT_EQ(PassTopologyObject(r, c.make()), c.code);
    EXPECT_TRUE(zvruvotest::TraceHas(c.code, "ZvRuvoGeneric")) << zvruvotest::DescribeTrace();
  }
  // A null carrier gives ZV_FAIL.
  EXPECT_EQ(PassTopologyObject(r, nullptr), ZV_FAIL);
}

TEST_F(ZvRuvoPassTopologyTest, PassingStopsAtTheFirstFailureAndReleasesTheRest) {
  ZvStdVector<QkTopology*> objects;
  objects.push_back(Marker({{1, 1, 1}}, 1, 1));
  objects.push_back(Faces(solid::UnitCube(), 9));
  objects.push_back(Marker({{2, 2, 2}}, 1, 2));
  ASSERT_EQ(objects.IsOkay(), ZV_OK);
  r.failing = "brep";
  EXPECT_EQ(PassTopologyObjects(r, objects), ZV_FAIL);
  // The third marker is never passed, but its slot is still nulled and it counts against the pool
  // check.
  EXPECT_EQ(r.calls, (std::vector<std::string>{"point #1 (1,1,1) [9515 9511 9508 ]", "brep #8"}));
  for (QkTopology* o : objects) EXPECT_EQ(o, nullptr);
}

// The default receptacle consumes every carrier kind too.
TEST_F(ZvRuvoPassTopologyTest, TheInterfaceDefaultsConsumeEveryCarrier) {
  // Only the Should queries are overridden, so every Pass operation runs the interface's own
  // default. The test checks only the result, and the fixture checks the pool.
  struct Defaults : ZvRuvoReceptacleInterface {
    bool ShouldMakePoints() const override { return true; }
    bool ShouldMakeCurves() const override { return true; }
    bool ShouldMakeSurfaces() const override { return true; }
    bool ShouldMakeBreps() const override { return true; }
    bool ShouldAllSurfacesBeBreps() const override { return false; }
    bool ShouldAllSolidsBeSolids() const override { return true; }
    bool ShouldMakeComponentsOfFailedTrim() const override { return true; }
    bool ShouldPassExtendedCurves() const override { return true; }
    bool ShouldOverride3DTolerance(double&) const override { return false; }
  } d;
  ZvStdVector<QkTopology*> objects;
  objects.push_back(Marker({{1, 1, 1}}, 1, 1));
  objects.push_back(Marker({{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 2, 4));
  objects.push_back(Wires(3));
  objects.push_back(Faces(solid::Square(1), 5));
  objects.push_back(Faces(solid::Square(1), 7));
  objects.push_back(Faces(solid::UnitCube(), 9));
  ASSERT_EQ(objects.IsOkay(), ZV_OK);
  EXPECT_EQ(PassTopologyObjects(d, objects), ZV_OK);
}

TEST_F(ZvRuvoPassTopologyTest, BrepAttributesMoveOntoFacesWhereTheFaceHasNoneOfItsOwn) {
  QkBrep* brep = solid::Build(context, solid::TwoSquares());
  QkTA<QkFace*> faces;
  ASSERT_EQ(brep->GetFaces(faces), 1000);
  ASSERT_EQ(faces.GetSize(), 2u);
  Attach(*faces[0], Font(context, 1));
  Attach(*brep, Font(context, 9));
  Attach(*brep, Kind(context, 9));
  EXPECT_EQ(MoveBrepAttributesToFaces(brep), ZV_OK);
  EXPECT_EQ(AttributeText(*brep), "");
  // The first face keeps its own font 1 and gains the B-rep's kind, with its own attribute listed
  // first.
  EXPECT_EQ(AttributeText(*faces[0]), "9508=1 9515=9");
  // The second face had no attributes, so it receives both of the B-rep's, in the B-rep's order:
  // font, then kind.
  EXPECT_EQ(AttributeText(*faces[1]), "9508=9 9515=9");
  delete brep;
}

}  // namespace
