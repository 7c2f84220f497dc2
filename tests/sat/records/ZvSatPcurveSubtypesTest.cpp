// Parameter-curve subtypes: explicit and implicit pcurves and their abstract base.
#include <gtest/gtest.h>

#include <string>

#include "ZvSatBSplineTestUtil.h"
#include "ZvSatPcurveSubtypes.h"

using namespace bsplinetest;

namespace {

// Two-dimensional B-spline text shared by the exppc cases; Fields reads it back with m_dimension
// 2, so any change to this text must keep that.
const std::string kCurve2d = "nubs 1 open 2 0 1 1 1 0 0 1 1";
// Plane text in the 700 layout, with its four range words; it ends every filled exppc case.
const std::string kPlane = "plane 0 0 0 0 0 1 1 0 0 forward_v I I I I";
// An exactcur intcurve subtype in braces. After an imppc's sense word it is read as the nested
// subtype; at the head of a stream it is read on its own and takes number 0, which later { ref 0 }
// words point back to.
const std::string kIntcur700 =
    "{ exactcur full nullbs 0 null_surface null_surface nullbs nullbs I I 0 0 0 F 0 F 1 }";

// Each subtype is read, checked for its tag, then written at the same version and Keelform setting
// and compared word for word with the text it came from.
TEST(ZvSatSubtypePcurve, BodiesRoundTrip) {
  struct Case {
    const char* name;
    std::string text;
    unsigned version;
    bool keelform;
    ZvSatTypeTag tag;
  };
  // The exppc rows show the extra real 7 present at 1100, absent at 1099 and absent again in a
  // Keelform file at 1600; the imppc rows differ in whether a range follows the intcurve.
  const Case cases[] = {
      {"exppc at 1100: extra real", "{ exppc " + kCurve2d + " 0.001 7 " + kPlane + " }", 1100,
       false, kZvSatTagSubtypeExpParcur},
      {"exppc at 1099", "{ exppc " + kCurve2d + " 0.001 " + kPlane + " }", 1099, false,
       kZvSatTagSubtypeExpParcur},
      {"exppc at 1600, Keelform", "{ exppc " + kCurve2d + " 0.001 " + kPlane + " }", 1600, true,
       kZvSatTagSubtypeExpParcur},
      {"exppc with nothing", "{ exppc nullbs 0 null_surface }", 700, false,
       kZvSatTagSubtypeExpParcur},
      {"imppc at 106: range", "{ imppc reversed " + kIntcur700 + " F 0 F 1 surf2 }", 700, false,
       kZvSatTagSubtypeImpParcur},
      {"imppc at 105: no range", "{ imppc forward { exactcur nullbs 0 null_surface null_surface "
                                 "nullbs nullbs } surf1 }", 105, false,
       kZvSatTagSubtypeImpParcur},
      {"abstract base", "{ par_cur_abstract_base }", 700, false, kZvSatTagSubtypeParcur},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SubtypeRead r(c.text, c.version, c.keelform);
    ASSERT_EQ(r.rc, ZV_OK);
    ASSERT_NE(r.subtype, nullptr);
    EXPECT_EQ(r.subtype->GetType(), c.tag);
    // SameTokens has to ignore layout, since the writer puts a line break and indent after the fit
    // tolerance that these single-spaced texts lack.
    EXPECT_TRUE(SameTokens(c.text, WriteSubtype(r.subtype, c.version, c.keelform)));
  }
}

TEST(ZvSatSubtypePcurve, Fields) {
  SubtypeRead exp("{ exppc " + kCurve2d + " 0.001 7 " + kPlane + " }", 1100);
  ASSERT_EQ(exp.rc, ZV_OK);
  auto* e = static_cast<ZvSatSubtypeExpParcur*>(exp.subtype);
  ASSERT_NE(e->m_curve.get(), nullptr);
  EXPECT_EQ(e->m_curve->m_dimension, 2u);
  EXPECT_EQ(e->m_fitTolerance, 0.001);
  // m_extraReal is filled only because the version is 1100; the same text at 1099 does not carry
  // it.
  EXPECT_EQ(e->m_extraReal, 7.0);
  ASSERT_NE(e->m_surface, nullptr);
  EXPECT_EQ(e->m_surface->GetType(), kZvSatTagSurfacePlane);
  // One line break, after the fit tolerance.
  std::string text = WriteSubtype(exp.subtype, 1100);
  // The tolerance is written with eighteen decimals, then a space, a line break and four spaces of
  // indent before the extra real.
  EXPECT_NE(text.find("0.001000000000000000 \n    7 plane"), std::string::npos) << text;

  // nullbs and null_surface leave both owned pointers empty rather than holding empty objects.
  SubtypeRead nothing("{ exppc nullbs 0 null_surface }", 700);
  ASSERT_EQ(nothing.rc, ZV_OK);
  auto* n = static_cast<ZvSatSubtypeExpParcur*>(nothing.subtype);
  EXPECT_EQ(n->m_curve.get(), nullptr);
  EXPECT_EQ(n->m_surface, nullptr);

  SubtypeRead imp("{ imppc reversed " + kIntcur700 + " F 0 F 1 surf1 }", 700);
  ASSERT_EQ(imp.rc, ZV_OK);
  auto* i = static_cast<ZvSatSubtypeImpParcur*>(imp.subtype);
  // The sense word reversed sets the flag, the range F 0 F 1 after the intcurve bounds its high
  // end, and surf1 reads as a true m_surfaceChoice.
  EXPECT_TRUE(i->m_intcurve.reversed);
  EXPECT_TRUE(i->m_surfaceChoice);
  EXPECT_TRUE(i->m_intcurve.range.highBounded);
  ASSERT_NE(i->m_intcurve.subtype, nullptr);
  EXPECT_EQ(i->m_intcurve.subtype->GetType(), kZvSatTagSubtypeExactcur);
  // The intcurve subtype took the number after the imppc.
  EXPECT_EQ(imp.in.table.GetSubtype(1), i->m_intcurve.subtype);
}

// An imppc that refers to an intcurve subtype read before keeps pointing at it; writing writes
// the shared subtype once and then refers to it.
TEST(ZvSatSubtypePcurve, ImplicitPcurvesShareTheirIntcurve) {
  // One input holds three subtypes ended by #: the intcurve, numbered 0, then two imppcs whose {
  // ref 0 } resolve to that same object rather than to copies of it.
  SubtypeInput in(kIntcur700 + " { imppc forward { ref 0 } I I surf1 } { imppc forward { ref 0 } "
                               "I I surf2 } #",
                  700);
  ZvSatSubtype* intcur = nullptr;
  ZvSatSubtype* first = nullptr;
  ZvSatSubtype* second = nullptr;
  // The intcurve must be read first, or { ref 0 } would have nothing to point at, as the
  // dangling-reference failure case shows.
  ASSERT_EQ(in.In().ReadSubtype(intcur), ZV_OK);
  ASSERT_EQ(in.In().ReadSubtype(first), ZV_OK);
  ASSERT_EQ(in.In().ReadSubtype(second), ZV_OK);
  EXPECT_EQ(static_cast<ZvSatSubtypeImpParcur*>(first)->m_intcurve.subtype, intcur);
  EXPECT_EQ(static_cast<ZvSatSubtypeImpParcur*>(second)->m_intcurve.subtype, intcur);

  TextOutput out(700);
  // Output numbering starts afresh: the imppc is numbered first and the intcurve written in full
  // inside it becomes number 1, so the second imppc and the bare intcurve both come out as { ref 1
  // }.
  ASSERT_EQ(out.output.WriteSubtype(first), ZV_OK);
  ASSERT_EQ(out.output.WriteSubtype(second), ZV_OK);
  ASSERT_EQ(out.output.WriteSubtype(intcur), ZV_OK);
  std::string text = out.Text();
  EXPECT_TRUE(SameTokens("{ imppc forward " + kIntcur700 +
                             " I I surf1 } { imppc forward { ref 1 } I I surf2 } { ref 1 }",
                         text));

  // Copies share the intcurve subtype.
  ZvSatSubtype* copy = nullptr;
  // An imppc copy keeps the same intcurve pointer instead of copying the nested subtype.
  ASSERT_EQ(first->MakeCopy(copy), ZV_OK);
  EXPECT_EQ(static_cast<ZvSatSubtypeImpParcur*>(copy)->m_intcurve.subtype, intcur);
  delete copy;
}

TEST(ZvSatSubtypePcurve, CopiesOfExplicitPcurvesShareNothing) {
  SubtypeRead r("{ exppc " + kCurve2d + " 0.001 7 " + kPlane + " }", 1100);
  ASSERT_EQ(r.rc, ZV_OK);
  std::string before = WriteSubtype(r.subtype, 1100);
  ZvSatSubtype* copy = nullptr;
  ASSERT_EQ(r.subtype->MakeCopy(copy), ZV_OK);
  auto* a = static_cast<ZvSatSubtypeExpParcur*>(r.subtype);
  auto* b = static_cast<ZvSatSubtypeExpParcur*>(copy);
  // Both owned members of the copy are new objects, unlike the imppc's shared intcurve.
  EXPECT_NE(a->m_curve.get(), b->m_curve.get());
  EXPECT_NE(a->m_surface, b->m_surface);
  ZvSatSubtype* second = nullptr;
  // The second copy is taken from the first, which is then deleted; the second still writes the
  // original text, so it holds nothing of the first.
  ASSERT_EQ(copy->MakeCopy(second), ZV_OK);
  delete copy;
  EXPECT_EQ(WriteSubtype(second, 1100), before);
  delete second;
}

TEST(ZvSatSubtypePcurve, FailuresAreReported) {
  struct Case {
    const char* name;
    std::string text;
  };
  // The knot count 2147483648 is one past the largest 32-bit signed value, and the degree-4 row
  // uses the same knot data that reads at degree 1 in kCurve2d; every row must fail with ZV_FAIL
  // and no subtype.
  const Case cases[] = {
      {"bad sense word", "{ imppc sideways " + kIntcur700 + " I I surf1 }"},
      {"dangling reference", "{ imppc forward { ref 7 } I I surf1 }"},
      {"bad surface choice", "{ imppc forward " + kIntcur700 + " I I surf3 }"},
      {"knot count 2^31", "{ exppc nubs 1 open 2147483648 0 1 1 1 0 0 1 1 0.001 null_surface }"},
      {"degree above the multiplicities", "{ exppc nubs 4 open 2 0 1 1 1 0 0 1 1 0 null_surface }"},
      {"unknown surface", "{ exppc nullbs 0 blob }"},
      {"truncated", "{ exppc " + kCurve2d},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The trace is cleared for each case so TraceHasFrom can only see a failure recorded by this
    // read.
    qkos_ClearTrace();
    testing::internal::CaptureStdout();  // the listing of a bad reference
    SubtypeRead r(c.text, 700);
    // The captured text is thrown away; capturing only keeps the bad-reference listing off the
    // test output.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(r.rc, ZV_FAIL);
    EXPECT_EQ(r.subtype, nullptr);
    EXPECT_TRUE(TraceHasFrom(ZV_FAIL, "ZvSatPcurveSubtypes.cpp"));
  }
  // An imppc that was never filled has no subtype to write: refused, not written half.
  ZvSatSubtypeImpParcur empty;
  TextOutput out(700);
  // Only that the code is not ZV_OK is checked, not which code Write returns.
  EXPECT_NE(empty.Write(out.output), ZV_OK);
}

}  // namespace
