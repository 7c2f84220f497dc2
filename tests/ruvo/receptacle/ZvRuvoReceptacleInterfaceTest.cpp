// The receptacle interface: its defaults consume what they are handed on every path, call the
// receptacle's own operations, and its pure queries and copy constructor end the process.
#include <gtest/gtest.h>

#include "ZvDeathRegex.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "qk/QkAssembly.h"
#include "qk/QkAttribute.h"
#include "qk/QkBrep.h"
#include "qk/QkCurve.h"
#include "qk/QkPoly.h"
#include "qk/QkSurface.h"
#include "ZvCoordinateSystem.h"
#include "ZvGexaAnnotation.h"
#include "ZvHeaderInfo.h"
#include "ZvRuvoConversions.h"
#include "ZvRuvoReceptacleInterface.h"
#include "ZvRuvoTestSupport.h"

// A receptacle that overrides only the pure queries: everything else is the interface's. As the
// interface's friend it also reaches the private copy constructor.
struct ZvRuvoReceptacleInterfaceCopyTest : ZvRuvoReceptacleInterface {
  ZvRuvoReceptacleInterfaceCopyTest() {}
  // Forwards to the interface's copy constructor; CopyingAReceptacleEndsTheProcess builds a copy
  // through it and expects the process to exit with code 1.
  ZvRuvoReceptacleInterfaceCopyTest(const ZvRuvoReceptacleInterfaceCopyTest& other)
      : ZvRuvoReceptacleInterface(other) {}
  // These fixed answers keep every test but the death tests from reaching the interface's own
  // bodies of these queries, which end the process.
  bool ShouldMakePoints() const override { return true; }
  bool ShouldMakeCurves() const override { return true; }
  bool ShouldMakeSurfaces() const override { return true; }
  bool ShouldMakeBreps() const override { return true; }
  bool ShouldAllSurfacesBeBreps() const override { return false; }
  bool ShouldAllSolidsBeSolids() const override { return true; }
  bool ShouldMakeComponentsOfFailedTrim() const override { return true; }
  bool ShouldPassExtendedCurves() const override { return false; }
  // Answers false and leaves the argument as it was.
  bool ShouldOverride3DTolerance(double&) const override { return false; }
};

namespace {

using zvruvotest::RuvoTest;

using QueriesOnly = ZvRuvoReceptacleInterfaceCopyTest;

// Records the calls that the defaults make on the receptacle's own operations, in order, and
// fails the `failAt`-th of them (counted from 1) with 1001. It consumes what it is handed as
// the defaults do.
class Recording : public QueriesOnly {
 public:
  using ZvRuvoReceptacleInterface::PassEntityCounts;
  using ZvRuvoReceptacleInterface::PassPoint;

  // One entry per call of an overridden operation, in call order; the tests compare the whole list
  // with the expected one.
  std::vector<std::string> calls;
  // Note compares this with the list size after a push, which is at least 1, so the default 0
  // never fails a call.
  int failAt = 0;

  // The tests reach this override through the six-count overload, so what is recorded shows how
  // the interface folds six counts into four.
  ZvResultCode PassEntityCounts(uint32_t points, uint32_t curves, uint32_t surfaces,
                                uint32_t breps) override {
    return Note("counts " + std::to_string(points) + " " + std::to_string(curves) + " " +
                std::to_string(surfaces) + " " + std::to_string(breps));
  }
  ZvResultCode PassPoint(const ZvAbstractIdentifier&, const QkVector3d& p) override {
    return Note("point " + Text(p));
  }
  // Each curve is evaluated at both ends of its natural interval and recorded as start-end. It is
  // then deleted and its slot nulled, so the caller sees every element consumed, as the defaults
  // leave them.
  ZvResultCode PassCurve(const ZvAbstractIdentifier&,
                         ZvStdVector<QkBSplineCurve*>& curves) override {
    std::string call = "curves";
    for (QkBSplineCurve*& curve : curves) {
      QkExtent1d interval = curve->GetNaturalInterval();
      QkVector3d start, end;
      EXPECT_EQ(curve->EvaluatePoint(interval.GetMin(), start), 1000);
      EXPECT_EQ(curve->EvaluatePoint(interval.GetMax(), end), 1000);
      call += " " + Text(start) + "-" + Text(end);
      delete curve;
      curve = nullptr;
    }
    return Note(call);
  }
  // PassTrimmedSurface on this receptacle records "brep", which shows that the default for trimmed
  // surfaces hands its B-rep on to this operation.
  ZvResultCode PassBrep(const ZvAbstractIdentifier&, QkBrep* brep) override {
    delete brep;
    return Note("brep");
  }

 private:
  // %g drops trailing zeros, so (1, 2, 3) becomes "(1,2,3)" and the expected call lists can be
  // written as plain text.
  static std::string Text(const QkVector3d& p) {
    char text[96];
    std::snprintf(text, sizeof text, "(%g,%g,%g)", p.x, p.y, p.z);
    return text;
  }
  // Returns ZV_FAIL only on the call whose 1-based position equals failAt. With failAt 2 the first
  // call succeeds, the second fails, and a third would succeed again.
  ZvResultCode Note(const std::string& call) {
    calls.push_back(call);
    return static_cast<int>(calls.size()) == failAt ? ZV_FAIL : ZV_OK;
  }
};

// An annotation that counts its deletions.
class CountedAnnotation : public ZvGexaAnnotation {
 public:
  // Keeps a reference to the caller's counter, so the counter must outlive the annotation.
  explicit CountedAnnotation(int& deleted) : m_deleted(deleted) {}
  // The tests expect exactly 1 after a pass, which shows the annotation was deleted once and no
  // more.
  ~CountedAnnotation() override { ++m_deleted; }

 private:
  int& m_deleted;
};

// An annotation whose frame has its origin at (1, 1, 0), with the anchors.
CountedAnnotation* Annotation(int& deleted, const std::vector<point>& anchorPoints) {
  // Handed back as a raw pointer; PassAnnotation takes it over and deletes it.
  auto* annotation = new CountedAnnotation(deleted);
  ZvCoordinateSystem frame;
  // The frame origin becomes the start of every leader line, as in "curves (1,1,0)-(5,5,0)".
  EXPECT_EQ(frame.SetStandardSystem(ZvMakePoint(1, 1, 0)), ZV_OK);
  ZvStdVector<ZvGexaAnnotationText*> texts;
  ZvStdVector<point> anchors;
  for (const point& p : anchorPoints) anchors.push_back(p);
  ZvStdVector<ZvStdString> fdts;
  EXPECT_EQ(anchors.IsOkay(), ZV_OK);
  EXPECT_EQ(annotation->Set(4, frame, texts, anchors, 1, fdts), ZV_OK);
  return annotation;
}

// Attributes to hand over: a line font and a colour, made in the context.
void AddAttributes(const QkContext& context, ZvStdVector<QkAttribute*>& attributes) {
  attributes.push_back(new (context) QkLongAttribute(9508, 2, QK_ATTRIBUTE_COPY_AND_SPLIT));
  attributes.push_back(
      new (context) QkVector3dAttribute(100, QkVector3d(1, 0, 0), QK_ATTRIBUTE_COPY_AND_SPLIT));
  // The null slot makes the consumer meet a null entry. ExpectAllNull afterwards shows that the
  // two real attributes were taken.
  attributes.push_back(nullptr);
  ASSERT_EQ(attributes.IsOkay(), ZV_OK);
}

// Consumers null each slot they take and keep the vector's size, so all-null means every attribute
// was taken.
void ExpectAllNull(const ZvStdVector<QkAttribute*>& attributes) {
  for (QkAttribute* a : attributes) EXPECT_EQ(a, nullptr);
}

QkBSplineCurve* Line(const QkContext& context, const QkVector3d& a, const QkVector3d& b) {
  QkBSplineCurve* line = nullptr;
  // On failure the error is reported and null is returned, which the consuming calls also accept.
  EXPECT_EQ(QkBSplineCurve::CreateLineSegment(context, 3, a, b, line, 0), 1000);
  return line;
}

// The context comes from RuvoTest; its pool is expected to be back at its start when each test
// ends.
class ZvRuvoReceptacleInterfaceTest : public RuvoTest {
 protected:
  // Passed to every call; no test inspects it.
  ZvNoIdentifier id;
};

TEST_F(ZvRuvoReceptacleInterfaceTest, TheQueriesThatAreNotPureAnswerTheirDefaults) {
  QueriesOnly r;
  EXPECT_EQ(r.GetReceptacleType(), ZvTranslatorUnknown);
  EXPECT_TRUE(r.ShouldMakeCoordinateSystems());
  EXPECT_TRUE(r.ShouldMakeAnnotations());
  EXPECT_FALSE(r.ShouldAllSolidsBeExploded());
  EXPECT_TRUE(r.ShouldMakeFacesOfFailedBrep());
  EXPECT_FALSE(r.ShouldPreserveSingleCurves());
  // ShouldScale3DTolerance answers false and must leave the factor at 7.5.
  double factor = 7.5;
  EXPECT_FALSE(r.ShouldScale3DTolerance(factor));
  EXPECT_EQ(factor, 7.5);
  ZvHeaderInfo header;
  EXPECT_EQ(r.PassHeader(header), ZV_OK);
  // The four-count overload's default only answers ZV_OK.
  EXPECT_EQ(r.PassEntityCounts(1, 2, 3, 4), ZV_OK);
  EXPECT_EQ(r.PassPoint(id, QkVector3d(1, 2, 3)), ZV_OK);
  EXPECT_EQ(r.PassException(id, ZvEntityCurve, 1001), ZV_OK);
  EXPECT_EQ(r.StartAssembly("group"), ZV_OK);
  EXPECT_EQ(r.EndAssembly("group"), ZV_OK);
}

// A receptacle that overrides only the pure queries consumes every kernel object it is handed:
// the context's pool is back at its start when the test ends.
TEST_F(ZvRuvoReceptacleInterfaceTest, TheDefaultsConsumeWhatTheyAreHanded) {
  QueriesOnly r;
  // The first call hands a real line and the second a null one; both must answer ZV_OK.
  EXPECT_EQ(r.PassLine(id, Line(context, {0, 0, 0}, {1, 0, 0}), {0, 0, 0}, {1, 0, 0}), ZV_OK);
  EXPECT_EQ(r.PassLine(id, nullptr, {0, 0, 0}, {1, 0, 0}), ZV_OK);
  // Only consumption is checked here, so the curve handed as the circle is a line segment.
  EXPECT_EQ(r.PassCircle(id, Line(context, {0, 0, 0}, {1, 0, 0}), {0, 0, 0}, {1, 0, 0},
                         {0, 1, 0}, 1.0, 3.0),
            ZV_OK);
  EXPECT_EQ(r.PassCircle(id, nullptr, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1.0, 3.0), ZV_OK);

  ZvStdVector<QkBSplineCurve*> curves;
  curves.push_back(Line(context, {0, 0, 0}, {1, 0, 0}));
  // A null element sits between real curves; PassCurve must skip it and still take the ones after
  // it.
  curves.push_back(nullptr);
  curves.push_back(Line(context, {1, 0, 0}, {1, 1, 0}));
  curves.push_back(Line(context, {1, 1, 0}, {0, 0, 0}));
  ASSERT_EQ(curves.IsOkay(), ZV_OK);
  EXPECT_EQ(r.PassCurve(id, curves), ZV_OK);
  EXPECT_EQ(curves.size(), 4u);  // the vector stays the caller's; its elements are gone
  for (QkBSplineCurve* c : curves) EXPECT_EQ(c, nullptr);

  QkBSplineSurface* sphere = nullptr;
  ASSERT_EQ(ZvMakeSphere(context, QkVector3d(0, 0, 0), 1.0, sphere), ZV_OK);
  EXPECT_EQ(r.PassSurface(id, sphere), ZV_OK);
  EXPECT_EQ(r.PassSurface(id, nullptr), ZV_OK);

  EXPECT_EQ(r.PassBrep(id, zvruvotest::MakeVertexBrep(context, {{0, 0, 0}, {1, 0, 0}})), ZV_OK);
  EXPECT_EQ(r.PassBrep(id, nullptr), ZV_OK);
  // The trimmed surface takes the B-rep path, so its vertex B-rep must be released as well.
  EXPECT_EQ(r.PassTrimmedSurface(id, zvruvotest::MakeVertexBrep(context, {{0, 0, 0}})), ZV_OK);

  ZvStdVector<QkAttribute*> attributes;
  AddAttributes(context, attributes);
  EXPECT_EQ(r.PassPoint(id, QkVector3d(1, 2, 3), attributes), ZV_OK);
  ExpectAllNull(attributes);
  // The slots are null now; the vector is cleared and refilled so the coordinate-system call gets
  // live attributes.
  attributes.clear();
  AddAttributes(context, attributes);
  EXPECT_EQ(r.PassCoordinateSystem(id, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, attributes),
            ZV_OK);
  ExpectAllNull(attributes);

  // The polygon B-rep is released too (the interface used to keep it alive).
  EXPECT_EQ(r.PassPolyBrep(id, new (context) QkPolyBrep(1e-6, 50, 50, 30, 30, 30, 30, 30)),
            ZV_OK);
  EXPECT_EQ(r.PassPolyBrep(id, nullptr), ZV_OK);
}

TEST_F(ZvRuvoReceptacleInterfaceTest, TheDefaultsPassOnToTheReceptaclesOwnOperations) {
  Recording r;
  // (1,2,3,4,5,6) is recorded as "counts 1 2 3 9": the fourth and fifth counts add up to 9 and the
  // sixth is not passed on. In the next call 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 bits, but
  // it is recorded as 4294967295, the uint32_t maximum.
  EXPECT_EQ(r.PassEntityCounts(1, 2, 3, 4, 5, 6), ZV_OK);
  // Trimmed surfaces and B-reps counted together, never past the largest count.
  EXPECT_EQ(r.PassEntityCounts(0, 0, 0, 0xFFFFFFF0u, 0x20u, 1), ZV_OK);
  EXPECT_EQ(r.PassTrimmedSurface(id, zvruvotest::MakeVertexBrep(context, {{0, 0, 0}})), ZV_OK);
  ZvStdVector<QkAttribute*> attributes;
  AddAttributes(context, attributes);
  // The attributes are consumed while the call still reaches the receptacle's own PassPoint.
  EXPECT_EQ(r.PassPoint(id, QkVector3d(1, 2, 3), attributes), ZV_OK);
  ExpectAllNull(attributes);
  EXPECT_EQ(r.calls, (std::vector<std::string>{"counts 1 2 3 9", "counts 0 0 0 4294967295",
                                               "brep", "point (1,2,3)"}));
}

TEST_F(ZvRuvoReceptacleInterfaceTest, FailuresOfTheReceptaclesOwnOperationsAreReturned) {
  struct Case {
    const char* name;
    std::function<ZvResultCode(Recording&, const QkContext&, const ZvAbstractIdentifier&)> call;
  };
  // One case per default that calls one of the receptacle's own operations.
  const std::vector<Case> cases = {
      {"six counts",
       [](Recording& r, const QkContext&, const ZvAbstractIdentifier&) {
         return r.PassEntityCounts(1, 2, 3, 4, 5, 6);
       }},
      {"trimmed surface",
       [](Recording& r, const QkContext& context, const ZvAbstractIdentifier& id) {
         return r.PassTrimmedSurface(id, zvruvotest::MakeVertexBrep(context, {{0, 0, 0}}));
       }},
      {"point with attributes",
       [](Recording& r, const QkContext& context, const ZvAbstractIdentifier& id) {
         ZvStdVector<QkAttribute*> attributes;
         AddAttributes(context, attributes);
         ZvResultCode rc = r.PassPoint(id, QkVector3d(1, 2, 3), attributes);
         // The attributes must be taken even though PassPoint fails.
         ExpectAllNull(attributes);
         return rc;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recording r;
    // failAt 1 makes the first forwarded call fail.
    r.failAt = 1;
    // Clearing the trace first means TraceHas sees only what this call records.
    qkos_ClearTrace();
    EXPECT_EQ(c.call(r, context, id), ZV_FAIL);
    // A single recorded call shows that nothing more is attempted after the failure.
    EXPECT_EQ(r.calls.size(), 1u);
    EXPECT_TRUE(zvruvotest::TraceHas(ZV_FAIL, "ZvRuvoGeneric")) << zvruvotest::DescribeTrace();
  }
}

// ---- Annotations -------------------------------------------------------------------------------

TEST_F(ZvRuvoReceptacleInterfaceTest, AnAnnotationPassesALineAndAPointPerAnchor) {
  Recording r;
  int deleted = 0;
  ZvStdVector<QkAttribute*> attributes;
  AddAttributes(context, attributes);
  CountedAnnotation* annotation =
      Annotation(deleted, {ZvMakePoint(5, 5, 0), ZvMakePoint(6, 5, 0)});
  // Each anchor gives a leader curve from the frame origin to the anchor, then the anchor as a
  // point. Two anchors give the four calls below, in that order.
  EXPECT_EQ(r.PassAnnotation(id, annotation, attributes), ZV_OK);
  EXPECT_EQ(r.calls, (std::vector<std::string>{"curves (1,1,0)-(5,5,0)", "point (5,5,0)",
                                               "curves (1,1,0)-(6,5,0)", "point (6,5,0)"}));
  EXPECT_EQ(deleted, 1);
  ExpectAllNull(attributes);
}

TEST_F(ZvRuvoReceptacleInterfaceTest, AnAnnotationWithoutAnchorsPassesNothing) {
  Recording r;
  int deleted = 0;
  ZvStdVector<QkAttribute*> attributes;
  AddAttributes(context, attributes);
  // With no anchors no operation is called, yet the annotation is still deleted.
  EXPECT_EQ(r.PassAnnotation(id, Annotation(deleted, {}), attributes), ZV_OK);
  EXPECT_TRUE(r.calls.empty());
  EXPECT_EQ(deleted, 1);
  ExpectAllNull(attributes);
  // The attributes are already null here, so this checks only that a null annotation is accepted.
  EXPECT_EQ(r.PassAnnotation(id, nullptr, attributes), ZV_OK);
}

// Whichever call fails, the failure is returned, nothing is passed after it, and the annotation
// and its attributes are gone.
TEST_F(ZvRuvoReceptacleInterfaceTest, AFailingAnnotationStillConsumesWhatItWasHanded) {
  // failAt 1 to 4 covers each of the four calls that two anchors produce.
  for (int failAt = 1; failAt <= 4; ++failAt) {
    SCOPED_TRACE(failAt);
    Recording r;
    r.failAt = failAt;
    int deleted = 0;
    ZvStdVector<QkAttribute*> attributes;
    AddAttributes(context, attributes);
    EXPECT_EQ(r.PassAnnotation(id, Annotation(deleted, {ZvMakePoint(5, 5, 0), ZvMakePoint(6, 5, 0)}),
                               attributes),
              ZV_FAIL);
    // calls.size() == failAt shows the pass stopped right at the failing call.
    EXPECT_EQ(static_cast<int>(r.calls.size()), failAt);
    EXPECT_EQ(deleted, 1);
    ExpectAllNull(attributes);
  }
}

TEST_F(ZvRuvoReceptacleInterfaceTest, AnAnnotationThatRunsOutOfMemoryStillConsumesIt) {
  // One pass fails kernel allocations and the other fails the library's own allocations.
  for (auto inject : {qkos_FailAllocationAfter, ZvFailAllocationAfter}) {
    // n grows until PassAnnotation needs fewer allocations than n and succeeds.
    for (uint32_t n = 1;; ++n) {
      QueriesOnly r;
      int deleted = 0;
      ZvStdVector<QkAttribute*> attributes;
      AddAttributes(context, attributes);
      CountedAnnotation* annotation =
          Annotation(deleted, {ZvMakePoint(5, 5, 0), ZvMakePoint(6, 5, 0)});
      // Injection starts only after setup, so only allocations made inside PassAnnotation are
      // failed.
      inject(n);
      ZvResultCode rc = r.PassAnnotation(id, annotation, attributes);
      // Injection stops before the checks, so the EXPECT macros' own allocations are not failed.
      zvruvotest::StopInjecting();
      EXPECT_EQ(deleted, 1);
      ExpectAllNull(attributes);
      if (rc == ZV_OK) break;
      EXPECT_EQ(rc, ZV_OUT_OF_MEMORY) << "allocation " << n;
      // Stops the loop if PassAnnotation never succeeds within 100 allocations.
      ASSERT_LT(n, 100u);
    }
  }
}

// ---- Assembly instances ------------------------------------------------------------------------

// The instance is the receptacle's whether or not it could be taken apart.
TEST_F(ZvRuvoReceptacleInterfaceTest, AnAssemblyInstanceIsConsumedAlsoWhenTheWalkFails) {
  QueriesOnly r;
  QkAssembly* assembly = new (context) QkAssembly("parts");
  assembly->PostInsert(zvruvotest::MakeVertexBrep(context, {{0, 0, 0}}));
  // A component that is neither an instance nor a B-rep stops the walk (1001).
  assembly->PostInsert(new (context) QkAssembly("bare"));
  QkAssemblyInstance* instance = new (context)
      QkAssemblyInstance("placed", assembly, QkAxis2Placement(), QkVector3d(1, 1, 1), 0);
  // Nothing is deleted after the call. Only the pool check at the end of the test shows that the
  // instance, its assembly and the vertex B-rep were released.
  EXPECT_EQ(r.PassAssemblyInstance(id, instance), ZV_FAIL);
  EXPECT_TRUE(zvruvotest::TraceHas(ZV_FAIL, "ZvRuvoGeneric")) << zvruvotest::DescribeTrace();
}

// ---- Death tests -------------------------------------------------------------------------------

// Calls the interface's own body of a query that a receptacle must override.
class PureCaller : public ZvRuvoReceptacleInterfaceCopyTest {
 public:
  // The qualified calls bypass virtual dispatch, so they reach the interface's own bodies despite
  // the overrides inherited here. An unknown name returns false.
  bool Call(const std::string& name) const {
    // Gives ShouldOverride3DTolerance a place to write to, since it takes its argument by
    // reference.
    double tolerance = 0;
    if (name == "ShouldMakePoints") return ZvRuvoReceptacleInterface::ShouldMakePoints();
    if (name == "ShouldMakeCurves") return ZvRuvoReceptacleInterface::ShouldMakeCurves();
    if (name == "ShouldMakeSurfaces") return ZvRuvoReceptacleInterface::ShouldMakeSurfaces();
    if (name == "ShouldMakeBreps") return ZvRuvoReceptacleInterface::ShouldMakeBreps();
    if (name == "ShouldAllSurfacesBeBreps")
      return ZvRuvoReceptacleInterface::ShouldAllSurfacesBeBreps();
    if (name == "ShouldAllSolidsBeSolids")
      return ZvRuvoReceptacleInterface::ShouldAllSolidsBeSolids();
    if (name == "ShouldMakeComponentsOfFailedTrim")
      return ZvRuvoReceptacleInterface::ShouldMakeComponentsOfFailedTrim();
    if (name == "ShouldPassExtendedCurves")
      return ZvRuvoReceptacleInterface::ShouldPassExtendedCurves();
    if (name == "ShouldOverride3DTolerance")
      return ZvRuvoReceptacleInterface::ShouldOverride3DTolerance(tolerance);
    return false;
  }
};

using ZvRuvoReceptacleInterfaceDeathTest = ::testing::Test;

TEST_F(ZvRuvoReceptacleInterfaceDeathTest, EachPureQueryEndsTheProcessNamingItself) {
  const char* const names[] = {"ShouldMakePoints",
                               "ShouldMakeCurves",
                               "ShouldMakeSurfaces",
                               "ShouldMakeBreps",
                               "ShouldAllSurfacesBeBreps",
                               "ShouldAllSolidsBeSolids",
                               "ShouldMakeComponentsOfFailedTrim",
                               "ShouldPassExtendedCurves",
                               "ShouldOverride3DTolerance"};
  PureCaller r;
  for (const char* name : names) {
    SCOPED_TRACE(name);
    // [0-9]+ matches any line number, so only the source name and the query's name are fixed.
    const std::string expected =
        "Assertation failure in ZvRuvoGeneric, line [0-9]+:\n"
        "    Pure virtual function ZvRuvoReceptacleInterface::" +
        std::string(name) + " called\n";
    // Each EXPECT_EXIT runs the call in a child process, so the loop goes on after every death.
    EXPECT_EXIT(r.Call(name), ::testing::ExitedWithCode(1), ZV_DEATH_RE(expected));
  }
}

TEST_F(ZvRuvoReceptacleInterfaceDeathTest, CopyingAReceptacleEndsTheProcess) {
  ZvRuvoReceptacleInterfaceCopyTest r;
  // The copy is declared inside the death statement, so the constructor runs only in the child
  // process.
  EXPECT_EXIT(ZvRuvoReceptacleInterfaceCopyTest copy(r), ::testing::ExitedWithCode(1),
              ZV_DEATH_RE("Assertation failure in ZvRuvoGeneric, line [0-9]+:\n"
                          "    ZvRuvoReceptacleInterface private stub constructor executed!\n"));
}

}  // namespace
