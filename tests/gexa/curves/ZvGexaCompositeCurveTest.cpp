// Composite curves: orientation repair, gap fillers, the joined NURBS form against the members
// at corrected parameters, empty composites, copies, the dump and the record.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "ZvGexaCompositeCurve.h"
#include "ZvGexaCurveTestSupport.h"
#include "ZvGexaStack.h"

namespace {

using namespace zvgexatest;

// Collects each member's start and end in member order, so the tests can check how the members
// chain. A failed GetEndPoints is only a non-fatal failure and the pair is still pushed, so index
// i always matches member i.
std::vector<std::pair<point, point>> EndsOfMembers(const ZvGexaCompositeCurve& c) {
  std::vector<std::pair<point, point>> out;
  for (ZvGexaCurve* const* m = c.Begin(); m != c.End(); ++m) {
    point s, e;
    EXPECT_EQ((*m)->GetEndPoints(s, e), ZV_OK);
    out.emplace_back(s, e);
  }
  return out;
}

// The unit square with the second and fourth sides stored backwards.
void Square(ZvGexaCompositeCurve& c) {
  // Walking the square counterclockwise, only the second member, from (1,1,0) down to (1,0,0), and
  // the fourth, from (0,0,0) up to (0,1,0), run against the walk.
  ASSERT_EQ(c.AddCurve(new ZvGexaStraight(P(0, 0, 0), P(1, 0, 0))), ZV_OK);
  ASSERT_EQ(c.AddCurve(new ZvGexaStraight(P(1, 1, 0), P(1, 0, 0))), ZV_OK);
  ASSERT_EQ(c.AddCurve(new ZvGexaStraight(P(1, 1, 0), P(0, 1, 0))), ZV_OK);
  ASSERT_EQ(c.AddCurve(new ZvGexaStraight(P(0, 0, 0), P(0, 1, 0))), ZV_OK);
}

TEST(ZvGexaCompositeCurveTest, FixupOrientationsReversesExactlyTheBackwardMembers) {
  ZvGexaCompositeCurve c;
  Square(c);
  // After the fixup, each member's end must be the next member's start, including the wrap from
  // the fourth member back to the first.
  ASSERT_EQ(c.FixupOrientations(), ZV_OK);
  EXPECT_TRUE(c.IsOrientationSuspect());
  const auto ends = EndsOfMembers(c);
  const point corners[] = {P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0)};
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(Near(ends[i].first, corners[i])) << i;
    EXPECT_TRUE(Near(ends[i].second, corners[(i + 1) % 4])) << i;
  }
  // The record is taken before a second fixup so the test can show that fixing a chain that is
  // already consistent changes nothing.
  const std::string before = RecordOf(&c);
  ASSERT_EQ(c.FixupOrientations(), ZV_OK);
  EXPECT_EQ(RecordOf(&c), before);

  ZvGexaCompositeCurve single, empty;
  ASSERT_EQ(single.AddCurve(new ZvGexaStraight(P(1, 0, 0), P(0, 0, 0))), ZV_OK);
  ASSERT_EQ(single.FixupOrientations(), ZV_OK);
  ASSERT_EQ(empty.FixupOrientations(), ZV_OK);
  // A lone member stored from (1,0,0) to (0,0,0) is not flagged as suspect, and neither is an
  // empty composite; the square above is flagged.
  EXPECT_FALSE(single.IsOrientationSuspect());
  EXPECT_FALSE(empty.IsOrientationSuspect());
}

TEST(ZvGexaCompositeCurveTest, FillersLandBeforeTheirMembers) {
  for (bool closed : {false, true}) {
    SCOPED_TRACE(closed);
    // An open U with a gap between its first two members.
    ZvGexaCompositeCurve c;
    // The first member ends at the origin but the second starts at (0.5,0,0), a gap of 0.5 that is
    // far above the 1e-6 tolerance; the second and third members meet at (1,0,0).
    ASSERT_EQ(c.AddCurve(new ZvGexaStraight(P(0, 1, 0), P(0, 0, 0))), ZV_OK);
    ASSERT_EQ(c.AddCurve(new ZvGexaStraight(P(0.5, 0, 0), P(1, 0, 0))), ZV_OK);
    ASSERT_EQ(c.AddCurve(new ZvGexaStraight(P(1, 0, 0), P(1, 1, 0))), ZV_OK);
    bool gaps = false;
    ASSERT_EQ(c.DoGapsExist(1e-6, gaps), ZV_OK);
    EXPECT_TRUE(gaps);
    // An open fill adds one filler before the second member, giving 4 members with the filler at
    // index 1. A closed fill also puts a filler from (1,1,0) to (0,1,0) before the first member,
    // which moves the inner filler to index 2 and gives 5 members.
    ASSERT_EQ(c.FillInGaps(1e-6, closed), ZV_OK);
    const auto ends = EndsOfMembers(c);
    ASSERT_EQ(ends.size(), closed ? 5u : 4u);
    const size_t inner = closed ? 2 : 1;
    EXPECT_TRUE(Near(ends[inner].first, P(0, 0, 0)));
    EXPECT_TRUE(Near(ends[inner].second, P(0.5, 0, 0)));
    if (closed) {
      EXPECT_TRUE(Near(ends[0].first, P(1, 1, 0)));
      EXPECT_TRUE(Near(ends[0].second, P(0, 1, 0)));
    }
    ASSERT_EQ(c.DoGapsExist(1e-6, gaps), ZV_OK);
    // The open fill still reports a gap, so DoGapsExist also counts the space from the last
    // member's end back to the first member's start.
    EXPECT_EQ(gaps, !closed);
  }
}

TEST(ZvGexaCompositeCurveTest, TheJoinedNurbsMeetsEachMemberAtTheCorrectedParameter) {
  auto quarter = std::make_unique<ZvGexaCircle>();
  // The members chain as follows: a quarter of the unit circle from (0,1,0) to (-1,0,0), a
  // straight down to (-1,-2,0), then a half circle about (0,-2,0) through (0,-3,0) to (1,-2,0).
  ASSERT_EQ(quarter->SetCircle(StandardFrame(), 1.0, kPi / 2, kPi), ZV_OK);
  ZvCoordinateSystem lower;
  ASSERT_EQ(lower.SetSystem(P(0, -2, 0), P(1, 0, 0), P(0, 1, 0)), ZV_OK);
  auto half = std::make_unique<ZvGexaCircle>();
  ASSERT_EQ(half->SetCircle(lower, 1.0, kPi, 2 * kPi), ZV_OK);
  ZvGexaCompositeCurve c;
  ASSERT_EQ(c.AddCurve(quarter.release()), ZV_OK);
  ASSERT_EQ(c.AddCurve(new ZvGexaStraight(P(-1, 0, 0), P(-1, -2, 0))), ZV_OK);
  ASSERT_EQ(c.AddCurve(half.release()), ZV_OK);
  ASSERT_TRUE(c.CanCorrectForNurbsParameterization());
  double t0 = 0, t1 = 0;
  ASSERT_EQ(c.GetParameterRange(t0, t1), ZV_OK);
  EXPECT_EQ(t0, 0.0);
  // The range adds up the members' own spans: π/2 for the quarter circle, 1 for the straight (its
  // parameter span, not its length of 2), and π for the half circle.
  EXPECT_NEAR(t1, kPi / 2 + 1 + kPi, 1e-15);
  ZvGexaStack stack;
  curve* joined = nullptr;
  ASSERT_EQ(c.MakeSingleNurbs(stack(), kZvGexaNurbsExact, 1e-6, joined), ZV_OK);
  for (int i = 0; i < 200; ++i) {
    const double t = t1 * i / 199;
    // The member and its own parameter.
    double s = 0;
    const ZvGexaCurve* member = nullptr;
    double local = 0;
    // s collects the spans of the members already passed. The member chosen is the first whose
    // span exceeds t - s, and the last member takes any remainder. For example, t = π/2 + 0.5
    // passes the quarter circle and lands in the straight at local 0.5.
    for (ZvGexaCurve* const* m = c.Begin(); m != c.End(); ++m) {
      double a = 0, b = 0;
      ASSERT_EQ((*m)->GetParameterRange(a, b), ZV_OK);
      if (b - a > t - s || m + 1 == c.End()) {
        member = *m;
        local = a + t - s;
        break;
      }
      s += b - a;
    }
    point expected;
    ASSERT_EQ(member->Evaluate(local, expected), ZV_OK);
    double corrected = 0;
    // The joined NURBS has its own parameterization, so the composite parameter is mapped through
    // the correction before the joined curve is evaluated.
    ASSERT_EQ(c.CorrectForNurbsParameterization(t, corrected), ZV_OK);
    EXPECT_TRUE(Near(At(joined, corrected), expected, 1e-9)) << t;
  }
  double same = 0;
  // A parameter below the range (-1) and the end of the range (t1) both come back unchanged.
  ASSERT_EQ(c.CorrectForNurbsParameterization(-1, same), ZV_OK);
  EXPECT_EQ(same, -1);
  ASSERT_EQ(c.CorrectForNurbsParameterization(t1, same), ZV_OK);
  EXPECT_EQ(same, t1);
}

TEST(ZvGexaCompositeCurveTest, EmptyCompositesCopiesDumpAndRecord) {
#if defined(_WIN32)
  GTEST_SKIP() << "the library's std::cout is its own in the Windows build (each DLL carries "
                  "libstdc++), so this program cannot capture what it prints";
#endif
  ZvGexaCompositeCurve empty;
  ZvStdString text;
  ASSERT_EQ(empty.GetTypeString(text), ZV_OK);
  EXPECT_EQ(Std(text), "composite curve ()");
  // Both ends are preset to 1 so the check shows that the empty composite writes an upper end of
  // 0.
  double t0 = 1, t1 = 1;
  ASSERT_EQ(empty.GetParameterRange(t0, t1), ZV_OK);
  EXPECT_EQ(t1, 0.0);
  point p;
  minmaxbox box;
  ZvGexaStack stack;
  curve* record = nullptr;
  // An empty composite has no end points and no box (assertion failure) and no single NURBS (plain
  // failure), and it refuses a null member.
  EXPECT_EQ(empty.GetEndPoints(p, p), ZV_ASSERT_FAILURE);
  EXPECT_EQ(empty.GetMinMaxBox(box), ZV_ASSERT_FAILURE);
  EXPECT_EQ(empty.MakeSingleNurbs(stack(), kZvGexaNurbsExact, 1e-6, record), ZV_FAIL);
  EXPECT_EQ(empty.AddCurve(nullptr), ZV_FAIL);

  ZvGexaCompositeCurve c;
  ASSERT_EQ(c.AddCurve(new ZvGexaStraight(P(0, 0, 0), P(1, 0, 0))), ZV_OK);
  ASSERT_EQ(c.AddCurve(new ZvGexaStraight(P(1, 0, 0), P(1, 2, 0))), ZV_OK);
  ASSERT_EQ(c.AddCurve(new ZvGexaStraight(P(1, 2, 0), P(0, 2, 0))), ZV_OK);
  ZvGexaCurve* reversed = nullptr;
  // The reversed copy flips both the member order and each member's direction, so it starts at
  // (0,2,0), where the original ends.
  ASSERT_EQ(c.MakeReversedCopy(reversed), ZV_OK);
  std::unique_ptr<ZvGexaCurve> held(reversed);
  const auto ends = EndsOfMembers(*static_cast<ZvGexaCompositeCurve*>(reversed));
  ASSERT_EQ(ends.size(), 3u);
  EXPECT_TRUE(Near(ends[0].first, P(0, 2, 0)));
  EXPECT_TRUE(Near(ends[2].second, P(0, 0, 0)));

  std::ostringstream captured;
  // std::cout writes into the string stream until DumpCurve returns; the old buffer is then put
  // back before anything is compared.
  std::streambuf* before = std::cout.rdbuf(captured.rdbuf());
  ZvGexaCompositeCurve two;
  ASSERT_EQ(two.AddCurve(new ZvGexaStraight(P(0, 0, 0), P(1, 0, 0))), ZV_OK);
  ASSERT_EQ(two.AddCurve(new ZvGexaStraight(P(1, 0, 0), P(1, 0.5, 0))), ZV_OK);
  ZvResultCode rc = DumpCurve(&two, 0);
  std::cout.rdbuf(before);
  EXPECT_EQ(rc, ZV_OK);
  // The dump is one line naming the composite and its member types, then each member's own dump
  // indented two spaces.
  EXPECT_EQ(captured.str(),
            "composite curve (straight, straight)\n"
            "  straight\n  (0, 0, 0) ==> (1, 0, 0)\n"
            "  straight\n  (1, 0, 0) ==> (1, 0.5, 0)\n");

  ZvGexaCompositeCurve square;
  Square(square);
  ASSERT_EQ(square.FixupOrientations(), ZV_OK);
  // Both the repaired square and the empty composite must read back into one object whose record
  // is identical.
  for (const ZvGexaObject* object : {static_cast<const ZvGexaObject*>(&square),
                                     static_cast<const ZvGexaObject*>(&empty)}) {
    const std::string written = RecordOf(object);
    std::vector<std::unique_ptr<ZvGexaObject>> read;
    ASSERT_EQ(ReadRecords(written, stack(), &read), ZV_OK);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(RecordOf(read[0].get()), written);
  }
  // The square's record opens with its class name and then the line "4 1". A record with the line
  // "1 0" followed by a null object is refused.
  EXPECT_EQ(RecordOf(&square).rfind("ZvGexaCompositeCurve\n4 1\n", 0), 0u);
  std::vector<std::unique_ptr<ZvGexaObject>> read;
  EXPECT_EQ(ReadRecords("ZvGexaCompositeCurve\n1 0\nZvGexaObjectNull\n", stack(), &read),
            ZV_FAIL);

  ZvStdVector<ZvGexaCurve*> list;
  ZvStdAutoPtr<ZvGexaCurve> absorbed;
  // An empty list is an assertion failure. One curve comes back as that straight itself, and two
  // curves come back as a composite.
  EXPECT_EQ(ZvGexaCompositeCurve::AbsorbCurvesIntoSingle(list, absorbed), ZV_ASSERT_FAILURE);
  list.push_back(new ZvGexaStraight(P(0, 0, 0), P(1, 0, 0)));
  ASSERT_EQ(list.IsOkay(), ZV_OK);
  ASSERT_EQ(ZvGexaCompositeCurve::AbsorbCurvesIntoSingle(list, absorbed), ZV_OK);
  EXPECT_EQ(absorbed->GetMinorType(), kZvGexaCurveStraight);
  // The result owns the listed curves; the list is only forgotten.
  list.clear();
  list.push_back(new ZvGexaStraight(P(0, 0, 0), P(1, 0, 0)));
  list.push_back(new ZvGexaStraight(P(1, 0, 0), P(2, 0, 0)));
  ASSERT_EQ(list.IsOkay(), ZV_OK);
  ASSERT_EQ(ZvGexaCompositeCurve::AbsorbCurvesIntoSingle(list, absorbed), ZV_OK);
  EXPECT_EQ(absorbed->GetMinorType(), kZvGexaCurveComposite);
}

}  // namespace
