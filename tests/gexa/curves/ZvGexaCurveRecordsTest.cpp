// Curve records: the golden fixture (every kind of this share, several frames) is written byte
// for byte from curves built in code, reads back and writes again unchanged; a record per tag is
// checked field by field; hostile records end with a code.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZvGexaCurveTestSupport.h"

namespace {

using namespace zvgexatest;

typedef std::vector<std::unique_ptr<ZvGexaObject>> Objects;

// This joins the records in the order of the vector, matching the fixture's order byte for byte.
std::string RecordsOfCurves(const std::vector<std::unique_ptr<ZvGexaCurve>>& curves) {
  std::string text;
  for (const auto& c : curves) text += RecordOf(c.get());
  return text;
}

// Reads one record from the text; the code, with the object in `holder`.
ZvResultCode ReadOne(const std::string& text, stacks* stack, ZvStdAutoPtr<ZvGexaObject>& holder) {
  return UnSerializeFromString(Str(text), stack, holder);
}

class ZvGexaCurveRecordsTest : public GexaTest {};

// The 14 objects are two NURBS, one straight, three circles, two ellipses, a hyperbola, a
// parabola, two conics and two reparameterized curves, as built by FixtureCurveObjects.
TEST_F(ZvGexaCurveRecordsTest, TheFixtureIsWrittenReadAndRewrittenIdentically) {
  ZvGexaStack stack;
  const std::string golden = ReadFixture("curves.gexa");
  EXPECT_EQ(RecordsOfCurves(FixtureCurveObjects(stack())), golden);
  Objects read;
  ASSERT_EQ(ReadRecords(golden, stack(), &read), ZV_OK);
  ASSERT_EQ(read.size(), 14u);
  for (const auto& object : read) EXPECT_EQ(object->GetMajorType(), kZvGexaMajorCurve);
  EXPECT_EQ(RecordsOf(read), golden);
  // Copies write the same records as their sources.
  std::string copies;
  for (const auto& object : read) {
    ZvGexaObject* copy = nullptr;
    ASSERT_EQ(object->MakeCopy(copy), ZV_OK);
    std::unique_ptr<ZvGexaObject> owned(copy);
    copies += RecordOf(copy);
  }
  EXPECT_EQ(copies, golden);
}

TEST_F(ZvGexaCurveRecordsTest, EachTagReadsIntoItsClassWithItsFields) {
  ZvGexaStack stack;
  const std::string frame = "0 0 0\n1 0 0\n0 1 0\n0 0 1\n";
  struct Case {
    std::string text;
    ZvGexaCurveMinorType minor;
    const char* type;
    double t0, t1;
  };
  // In the second circle, a start of -1 is moved up by a full turn, giving 2π−1 ≈ 5.283 to 2π+1 ≈
  // 7.283. In the ellipse case, equal angles 1 and 1 read as a full turn from 1 to 1+2π.
  const Case cases[] = {
      {"ZvGexaStraight\n0 0 0\n3 4 0\n", kZvGexaCurveStraight, "straight", 0, 1},
      {"ZvGexaCircle\n" + frame + "2 0 3.14159265358979\n", kZvGexaCurveCircle, "circle", 0,
       3.14159265358979},
      {"ZvGexaCircle\n" + frame + "2 -1 1\n", kZvGexaCurveCircle, "circle", kPi * 2 - 1,
       kPi * 2 + 1},
      {"ZvGexaEllipse\n" + frame + "3 1 1 1\n", kZvGexaCurveEllipse, "ellipse", 1, 1 + 2 * kPi},
      {"ZvGexaHyperbola\n" + frame + "1 2 -1 1\n", kZvGexaCurveHyperbola, "hyperbola", -1, 1},
      {"ZvGexaParabola\n" + frame + "0.5 -1 2\n", kZvGexaCurveHyperbola, "parabola", -1, 2},
      {"ZvGexaConic_v2\n1 0 1 0 0 -1 0 1 0 0 1\n0\n0\n", kZvGexaCurveConic, "conic", 0, kPi / 2},
      {"ZvGexaReparameterizedCurve\nZvGexaStraight\n0 0 0\n1 0 0\n5 7\n",
       kZvGexaCurveReparameterized, "reparameterized straight", 5, 7},
      {"ZvGexaCURVE\n1 1 0 2\n0 0\n1 1\n0\n0\n2\n2\n", kZvGexaCurveNurbs, "NURBS curve", 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ZvStdAutoPtr<ZvGexaObject> holder;
    ASSERT_EQ(ReadOne(c.text, stack(), holder), ZV_OK);
    ASSERT_EQ(holder->GetMajorType(), kZvGexaMajorCurve);
    const ZvGexaCurve* curve = static_cast<const ZvGexaCurve*>(holder.get());
    EXPECT_EQ(curve->GetMinorType(), c.minor);
    ZvStdString type;
    ASSERT_EQ(curve->GetTypeString(type), ZV_OK);
    EXPECT_EQ(Std(type), c.type);
    double t0 = 0, t1 = 0;
    ASSERT_EQ(curve->GetParameterRange(t0, t1), ZV_OK);
    EXPECT_NEAR(t0, c.t0, 1e-14);
    EXPECT_NEAR(t1, c.t1, 1e-14);
    // Freshly read curves carry no attributes.
    EXPECT_EQ(curve->GetFirstAttribute(), nullptr);
  }
}

TEST_F(ZvGexaCurveRecordsTest, TheCircleOfRadiusTwoToPiEndsWithItsThreeNumbers) {
  ZvGexaCircle circle;
  ASSERT_EQ(circle.SetCircle(StandardFrame(), 2, 0, kPi), ZV_OK);
  const std::string record = RecordOf(&circle);
  // The range is written with 15 significant digits, so π appears as 3.14159265358979 after the
  // radius 2 and the start 0.
  EXPECT_EQ(record, "ZvGexaCircle\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n2 0 3.14159265358979\n");
}

TEST_F(ZvGexaCurveRecordsTest, TheConicRecordCarriesItsDataFlagAndTransformation) {
  ZvGexaStack stack;
  ZvGexaConic conic(1, 0, 4, 0, 0, -4, 0.5, 2, 0, 0, 1);
  // The record holds the 11 numbers, then the reverse flag 0, then 0 for no transformation.
  EXPECT_EQ(RecordOf(&conic), "ZvGexaConic_v2\n1 0 4 0 0 -4 0.5 2 0 0 1\n0\n0\n");
  conic.ToggleReverseFlag();
  // Reversing and rotating fill both trailing fields, so the round trip below checks the flag and
  // the 4 x 4 transform.
  ASSERT_EQ(conic.Transform(RotationZ(stack(), 90)), ZV_OK);
  const std::string record = RecordOf(&conic);
  ZvStdAutoPtr<ZvGexaObject> holder;
  ASSERT_EQ(ReadOne(record, stack(), holder), ZV_OK);
  const ZvGexaConic* read = static_cast<const ZvGexaConic*>(holder.get());
  EXPECT_TRUE(read->IsReversed());
  EXPECT_EQ(read->GetKind(), kZvGexaConicEllipse);
  EXPECT_TRUE(SameElements(*read->GetTransform(), *conic.GetTransform()));
  EXPECT_EQ(RecordOf(read), record);
  // The earlier record, the bare tag, held no data and stays unknown.
  EXPECT_EQ(ReadOne("ZvGexaConic\n", stack(), holder), ZV_FAIL);
}

TEST_F(ZvGexaCurveRecordsTest, RangesThatWouldNotReadBackAreNotWritten) {
  // Angles equal to 15 digits would read back as a full turn; a hyperbola's range as empty.
  ZvGexaCircle circle;
  ASSERT_EQ(circle.SetCircle(StandardFrame(), 1, 1, 1 + 1e-15), ZV_OK);
  ZvStdString text;
  EXPECT_EQ(SerializeToString(&circle, text), ZV_FAIL);
  ZvGexaHyperbola hyperbola;
  ASSERT_EQ(hyperbola.SetHyperbola(StandardFrame(), 1, 1, 0.5, 0.5 + 1e-16), ZV_OK);
  EXPECT_EQ(SerializeToString(&hyperbola, text), ZV_FAIL);
  ZvGexaReparameterizedCurve wrapper;
  ZvGexaStraight straight(0, 0, 0, 1, 0, 0);
  ASSERT_EQ(wrapper.Create(&straight, 3, 3 + 1e-15), ZV_OK);
  // A wrapper range from 3 to 3+1e-15 would read back as 3 to 3, the empty range refused among the
  // hostile records below.
  EXPECT_EQ(SerializeToString(&wrapper, text), ZV_FAIL);
}

TEST_F(ZvGexaCurveRecordsTest, HostileRecordsEndWithACode) {
  const std::string frame = "0 0 0\n1 0 0\n0 1 0\n0 0 1\n";
  struct Case {
    std::string text;
    ZvResultCode code;
    const char* why;
  };
  // Near 1e17 the spacing of doubles is 16, so adding or subtracting a turn of about 6.28 leaves
  // the angle as it was; such records end with ZV_FAIL. A range in the wrong order ends with
  // ZV_ASSERT_FAILURE instead.
  const Case cases[] = {
      {"ZvGexaCircle\n" + frame + "1 1e999 2\n", ZV_FAIL, "an angle beyond the doubles"},
      {"ZvGexaCircle\n" + frame + "1 1e17 0\n", ZV_FAIL, "turns no longer change the end"},
      {"ZvGexaCircle\n" + frame + "1 -1e17 0\n", ZV_FAIL, "turns no longer change the start"},
      {"ZvGexaEllipse\n" + frame + "1 2 0 -1e17\n", ZV_FAIL, "the same for an ellipse"},
      {"ZvGexaEllipse\n" + frame + "1 2 nan 1\n", ZV_FAIL, "not a number"},
      {"ZvGexaHyperbola\n" + frame + "1 1 2 1\n", ZV_ASSERT_FAILURE, "t0 above t1"},
      {"ZvGexaParabola\n" + frame + "1 2 2\n", ZV_ASSERT_FAILURE, "t0 equal to t1"},
      {"ZvGexaConic_v2\n1 0 1 0 0 -1 0 1 0 0\n", ZV_FAIL, "truncated in the numbers"},
      {"ZvGexaConic_v2\n1 0 1 0 0 -1 0 1 0 0 1\n2\n0\n", ZV_FAIL, "a flag that is not 0 or 1"},
      {"ZvGexaConic_v2\n1 0 1 0 0 -1 0 1 0 0 1\n0\n1\n2 2 3\n", ZV_FAIL, "a matrix not 4 x 4"},
      {"ZvGexaConic_v2\n1 0 1 0 0 -1 0 1 0 0 1\n0\n1\n3 3 4\n1 0 0\n", ZV_FAIL,
       "a truncated matrix"},
      {"ZvGexaReparameterizedCurve\nZvGexaObjectNull\n0 1\n", ZV_FAIL, "no base curve"},
      {"ZvGexaReparameterizedCurve\nZvGexaPoint\n0 0 0\n0 1\n", ZV_FAIL, "a base that is no curve"},
      {"ZvGexaReparameterizedCurve\nZvGexaStraight\n0 0 0\n1 0 0\n2 2\n", ZV_FAIL,
       "an empty range"},
      {"ZvGexaStraight\n0 0 0\n1 0\n", ZV_FAIL, "a truncated point"},
      {"ZvGexaCURVE\n1 1 0 2\n0 0\n1 0\n0\n1e-9\n0\n1\n", ZV_FAIL, "a knot below the one before"},
      {"ZvGexaReparameterizedCurve\nZvGexaCURVE\n1 1 0 2\n0 0\n1 0\n0\n0\n1\n0.5\n0 1\n", ZV_FAIL,
       "a falling knot vector in the base"},
  };
  for (const Case& c : cases) {
    ZvGexaStack stack;
    ZvStdAutoPtr<ZvGexaObject> holder;
    EXPECT_EQ(ReadOne(c.text, stack(), holder), c.code) << c.why;
    // Whatever was partly read can still be asked, copied and written without harm.
    if (ZvGexaObject* o = holder.get()) {
      minmaxbox box;
      o->GetMinMaxBox(box);
      ZvGexaObject* copy = nullptr;
      o->MakeCopy(copy);
      delete copy;
      RecordOf(o);
    }
  }
}

TEST_F(ZvGexaCurveRecordsTest, HostileFixturesEndWithTheirCodes) {
  struct Case {
    const char* fixture;
    ZvResultCode code;
  };
  const Case cases[] = {{"circle-angle-too-large.gexa", ZV_FAIL},
                        {"hyperbola-falling-range.gexa", ZV_ASSERT_FAILURE},
                        {"conic-truncated-matrix.gexa", ZV_FAIL}};
  for (const Case& c : cases) {
    ZvGexaStack stack;
    ZvStdAutoPtr<ZvGexaObject> holder;
    // Each hostile fixture file ends with the same code as its inline counterpart above.
    EXPECT_EQ(ReadOne(ReadFixture(c.fixture), stack(), holder), c.code) << c.fixture;
  }
  // The hyperbola read keeps the values it was given.
  ZvGexaStack stack;
  ZvStdAutoPtr<ZvGexaObject> holder;
  ASSERT_EQ(ReadOne(ReadFixture("hyperbola-falling-range.gexa"), stack(), holder),
            ZV_ASSERT_FAILURE);
  const ZvGexaHyperbola* hyperbola = static_cast<const ZvGexaHyperbola*>(holder.get());
  double t0 = 0, t1 = 0, a = 0, b = 0;
  hyperbola->GetParameterRange(t0, t1);
  hyperbola->GetRadius(a, b);
  // Even though the read ends with ZV_ASSERT_FAILURE, the hyperbola keeps its falling range 1.5 to
  // -0.5 and its radii 1 and 2 as given.
  EXPECT_EQ(t0, 1.5);
  EXPECT_EQ(t1, -0.5);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
}

TEST_F(ZvGexaCurveRecordsTest, TheFixtureCutAnywhereEndsWithACode) {
  const std::string golden = ReadFixture("curves.gexa");
  // The golden text is cut every 7 bytes, starting at the empty text. Each prefix must end with
  // one of the three known codes.
  for (size_t cut = 0; cut < golden.size(); cut += 7) {
    ZvGexaStack stack;
    ZvResultCode rc = ReadRecords(golden.substr(0, cut), stack());
    EXPECT_TRUE(rc == ZV_OK || rc == ZV_FAIL || rc == ZV_ASSERT_FAILURE) << cut << " " << rc;
  }
}

}  // namespace
