// The worker's tolerances and placements from matrices, the attribute conversion, and the
// kernel curves, surfaces and fillet laws that evaluate Gexa geometry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "qk/QkAttribute.h"
#include "qk/QkAxis2Placement.h"
#include "qk/QkCurve.h"
#include "qk/QkLine.h"
#include "ZvGexaAttribute.h"
#include "ZvGexaBlendRadius.h"
#include "ZvGexaCurveOnSurface.h"
#include "ZvGexaPlane.h"
#include "ZvGexaPoint.h"
#include "ZvGexaStraight.h"
#include "ZvIdentifier.h"
#include "ZvRuvoAttributes.h"
#include "ZvRuvoConvertTestSupport.h"
#include "ZvRuvoGexaEvaluators.h"

namespace {

using zvconverttest::ConvertTest;
using zvconverttest::CountTrace;
using zvconverttest::LineLogger;
using zvconverttest::P;
using zvconverttest::TestWorker;

using ZvGexaObjectToRuvoCoreTest = ConvertTest;

// Zero becomes 0.001, while a tiny or negative value is raised to the 1e-6 floor. Each case must
// log exactly one line.
TEST_F(ZvGexaObjectToRuvoCoreTest, TheThreeDToleranceHasAFloorAndIsLogged) {
  struct Case {
    double given, kept;
    const char* line;
  } cases[] = {
      {0.0, 0.001, "0 Using 3D tolerance 0.001"},
      {1e-9, 1e-6, "0 Using 3D tolerance 1e-06"},
      {-5.0, 1e-6, "0 Using 3D tolerance 1e-06"},
      {0.25, 0.25, "0 Using 3D tolerance 0.25"},
  };
  for (const Case& c : cases) {
    // Clearing the log first makes each case compare only its own line.
    logger.lines.clear();
    EXPECT_EQ(worker.Set3DTolerance(c.given), ZV_OK);
    EXPECT_EQ(worker.Get3dTolerance(), c.kept) << c.given;
    EXPECT_EQ(logger.lines, std::vector<std::string>{c.line});
  }
  logger.lines.clear();
  // Unlike the 3D tolerance, a UV tolerance of zero is kept as zero and logged as such.
  EXPECT_EQ(worker.SetUVTolerance(0.0), ZV_OK);
  EXPECT_EQ(worker.GetUVTolerance(), 0.0);
  EXPECT_EQ(logger.lines, std::vector<std::string>{"0 Using UV tolerance 0"});
}

// A 4 x 4 matrix record over the given rows.
struct Matrix {
  double values[4][4];
  // The record's row pointers point into this same object's values.
  double* rows[4];
  rmatrix record;
  explicit Matrix(std::initializer_list<std::initializer_list<double>> m) {
    int i = 0;
    for (auto row : m) {
      int j = 0;
      for (double v : row) values[i][j++] = v;
      rows[i] = values[i];
      ++i;
    }
    record = rmatrix{3, 3, rows, 0, 0};
  }
};

TEST_F(ZvGexaObjectToRuvoCoreTest, TransformationsBecomePlacementsWithScaleAndMirror) {
  struct Case {
    const char* name;
    Matrix m;
    ZvResultCode rc;
    double scale;
    bool mirrored;
  } cases[] = {
      {"half scale", Matrix({{1, 0, 0, 5}, {0, 1, 0, 6}, {0, 0, 1, 7}, {0, 0, 0, 2}}), ZV_OK, 0.5,
       false},
      {"z reflection", Matrix({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}}), ZV_OK,
       1.0, true},
      {"uniform scale 3", Matrix({{0, -3, 0, 0}, {3, 0, 0, 0}, {0, 0, 3, 0}, {0, 0, 0, 1}}),
       ZV_OK, 3.0, false},
      {"shear in the z column", Matrix({{1, 0, 0.5, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}),
       ZV_FAIL, 0, false},
      {"unequal scales", Matrix({{1, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}),
       ZV_FAIL, 0, false},
      {"shear", Matrix({{1, 0.5, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}), ZV_FAIL, 0,
       false},
      {"projective row", Matrix({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1e-20, 0, 0, 1}}),
       ZV_FAIL, 0, false},
      {"zero homogeneous scale", Matrix({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}}),
       ZV_FAIL, 0, false},
      {"zero first column", Matrix({{0, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}),
       ZV_FAIL, 0, false},
  };
  for (Case& c : cases) {
    QkAxis2Placement placement;
    // The outputs are preset to values no conversion gives (origin 9, mirrored true, scale -7), so
    // a failing case can show that they were left alone.
    placement.SetCanonical(QkVector3d(9, 9, 9), QkVector3d(0, 1, 0), QkVector3d(1, 0, 0));
    bool mirrored = true;
    QkVector3d scale(-7, -7, -7);
    ASSERT_EQ(worker.ConvertTransformation(c.m.record, placement, mirrored, scale), c.rc)
        << c.name;
    if (c.rc != ZV_OK) {
      // Outputs untouched on failure.
      EXPECT_EQ(scale.x, -7.0) << c.name;
      EXPECT_TRUE(mirrored) << c.name;
      EXPECT_EQ(placement.GetOrigin().x, 9.0) << c.name;
      continue;
    }
    // Only the x and z scale components are compared for each case.
    EXPECT_DOUBLE_EQ(scale.x, c.scale) << c.name;
    EXPECT_DOUBLE_EQ(scale.z, c.scale) << c.name;
    EXPECT_EQ(mirrored, c.mirrored) << c.name;
  }
  // The half-scale placement keeps the translation column as its origin.
  QkAxis2Placement placement;
  bool mirrored;
  QkVector3d scale;
  // The translation column (5, 6, 7) becomes the origin without division by the homogeneous 2, so
  // y stays 6 while the scale is 1 / 2 = 0.5.
  ASSERT_EQ(worker.ConvertTransformation(cases[0].m.record, placement, mirrored, scale), ZV_OK);
  EXPECT_EQ(placement.GetOrigin().y, 6.0);
  // A quarter turn about z: the x axis goes to y.
  ASSERT_EQ(worker.ConvertTransformation(cases[2].m.record, placement, mirrored, scale), ZV_OK);
  EXPECT_NEAR((placement.GetXAxis() - QkVector3d(0, 1, 0)).Length(), 0.0, 1e-12);
  // No rows: the identity.
  rmatrix none{3, 3, nullptr, 0, 0};
  ASSERT_EQ(worker.ConvertTransformation(none, placement, mirrored, scale), ZV_OK);
  EXPECT_FALSE(mirrored);
  EXPECT_EQ(scale.y, 1.0);
}

// ---- Attributes --------------------------------------------------------------------------------

TEST_F(ZvGexaObjectToRuvoCoreTest, EveryAttributeKindGivesItsKernelAttribute) {
  // Eight attributes are chained on the line. Seven come back, because the internal surface number
  // is dropped.
  ZvGexaStraight line(0, 0, 0, 1, 0, 0);
  line.AddAttribute(new ZvGexaColor(100, 50, 0));
  auto* name = new ZvGexaNameProperty;
  ASSERT_EQ(name->SetName("lid"), ZV_OK);
  line.AddAttribute(name);
  line.AddAttribute(new ZvGexaBlankedProperty);
  auto* face = new ZvGexaFaceNumberProperty;
  face->SetFaceNumber(7);
  line.AddAttribute(face);
  auto* internal = new ZvGexaInternalSurfaceNumberProperty;
  internal->SetInternalSurfaceNumber(3);
  line.AddAttribute(internal);
  auto* norla = new ZvGexaNorlaIntegerProperties;
  norla->SetElementId(11);
  norla->SetCategoryId(12);
  norla->SetMaterialId(13);
  norla->SetSubcategoryId(14);
  norla->SetMaterialOverriden(1);
  line.AddAttribute(norla);
  line.AddAttribute(new ZvGexaExplodedProperty);
  line.AddAttribute(new ZvGexaAnnotationProperty);

  ZvStdVector<QkAttribute*> made;
  ASSERT_EQ(worker.ConvertAttributes(line.GetFirstAttribute(), made), ZV_OK);
  // The internal surface number is not carried over.
  ASSERT_EQ(made.size(), 7u);
  std::vector<uint32_t> ids;
  for (QkAttribute* a : made) ids.push_back(a->GetAttributeID());
  // The ids follow chain order: colour, name, blanked, face number, the integer properties,
  // exploded and annotation.
  EXPECT_EQ(ids, (std::vector<uint32_t>{100, 9501, 9510, 9518, 9519, 9513, 9514}));
  QkVector3d colour = static_cast<QkVector3dAttribute*>(made[0])->GetValue();
  // Each colour component is divided by 100, so (100, 50, 0) becomes (1.0, 0.5, 0.0).
  EXPECT_EQ(colour.x, 1.0);
  EXPECT_EQ(colour.y, 0.5);
  EXPECT_EQ(colour.z, 0.0);
  EXPECT_STREQ(static_cast<ZvRuvoStringAttribute*>(made[1])->GetValue().c_str(), "lid");
  EXPECT_EQ(static_cast<QkLongAttribute*>(made[2])->GetValue(), 0);
  EXPECT_EQ(static_cast<QkLongAttribute*>(made[3])->GetValue(), 7);
  const ZvStdVector<int32_t>& values = static_cast<ZvRuvoLongsAttribute*>(made[4])->GetValue();
  ASSERT_EQ(values.size(), 5u);
  // The five values come in this order: overridden flag, material 13, subcategory 14, category 12
  // and element 11. This is not the order in which they were set.
  EXPECT_EQ((std::vector<int32_t>(values.begin(), values.end())),
            (std::vector<int32_t>{1, 13, 14, 12, 11}));
  // Every converted attribute carries behaviour 0.
  for (QkAttribute* a : made) EXPECT_EQ(static_cast<int>(a->GetBehavior()), 0);
  for (QkAttribute* a : made) delete a;

  // Attached to a kernel object, in chain order.
  QkLine* kernelLine = new (context) QkLine(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0));
  ASSERT_EQ(worker.ConvertAttributes(&line, kernelLine), ZV_OK);
  EXPECT_EQ(kernelLine->GetNumberAttributes(), 7u);
  delete kernelLine;
}

// The other rows of the attribute table, one attribute each: the kernel id and the value read
// back from the kernel attribute.
TEST_F(ZvGexaObjectToRuvoCoreTest, EachPropertyRowKeepsItsValue) {
  auto comment = new ZvGexaCommentProperty;
  ASSERT_EQ(comment->SetComment("note"), ZV_OK);
  const double rotation[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
  const double position[3] = {4, 5, 6};
  auto level = new ZvGexaLevel;
  ZvStdVector<unsigned int> levels;
  levels.push_back(3);
  levels.push_back(9);
  ASSERT_EQ(level->SetLevels(levels), ZV_OK);
  auto doubles = new ZvGexaDoublesProperty;
  ZvStdVector<double> values;
  values.push_back(2.5);
  ASSERT_EQ(doubles->SetDoubles(5001, values), ZV_OK);
  auto label = new ZvGexaLabel;
  ASSERT_EQ(label->SetLabel("L", 12), ZV_OK);
  auto weight = new ZvGexaLineWeight;
  weight->SetLineWeight(0.75);
  auto font = new ZvGexaLineFont;
  font->SetLineFont(4);
  auto size = new ZvGexaPlaneDisplaySize;
  size->SetPlaneDisplaySize(33.0);
  auto id = new ZvGexaIdProperty(new ZvNoIdentifier);
  // Chain position i corresponds to row i below. Each row gives the expected kernel id and the
  // text the value reads back as.
  ZvGexaAttribute* chain[] = {comment, new ZvGexaTransformProperty(rotation, position), level,
                              doubles, label, weight, font, id, size};
  struct Row {
    uint32_t id;
    std::string value;
  } rows[] = {{9502, "note"}, {9505, "-1 4"}, {9503, "3 9"}, {9504, "5001 2.5"},
              {9506, "L 12"}, {9507, "0.75"}, {9508, "4"}, {9511, "id"}, {9512, "33"}};
  // The loop indexes chain by the row count, so rows and chain must keep the same length and
  // order.
  for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
    QkAttribute* made = nullptr;
    ASSERT_EQ(worker.ConvertAttribute(chain[i], made), ZV_OK) << rows[i].id;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetAttributeID(), rows[i].id);
    std::ostringstream value;
    switch (rows[i].id) {
      case 9502:
      case 9501:
        value << static_cast<ZvRuvoStringAttribute*>(made)->GetValue().c_str();
        break;
      case 9505: {
        double r[3][3];
        static_cast<ZvRuvoTransformAttribute*>(made)->GetRotation(r);
        // For the quarter-turn rotation r[0][1] is -1, and the position's x is 4, giving "-1 4".
        value << r[0][1] << " " << static_cast<ZvRuvoTransformAttribute*>(made)->GetPosition().x;
        break;
      }
      case 9503: {
        const ZvStdVector<int32_t>& v = static_cast<ZvRuvoLongsAttribute*>(made)->GetValue();
        value << v[0] << " " << v[1];
        break;
      }
      case 9504:
        // The form number 5001 and the first of the doubles, 2.5, are read back.
        value << static_cast<ZvRuvoIgesDoublesAttribute*>(made)->GetForm() << " "
              << static_cast<ZvRuvoIgesDoublesAttribute*>(made)->GetDoubles()[0];
        break;
      case 9506:
        value << static_cast<ZvRuvoStringAndIntAttribute*>(made)->GetString().c_str() << " "
              << static_cast<ZvRuvoStringAndIntAttribute*>(made)->GetSubscript();
        break;
      case 9507:
      case 9512:
        value << static_cast<ZvRuvoDoubleAttribute*>(made)->GetValue();
        break;
      case 9508:
        value << static_cast<QkLongAttribute*>(made)->GetValue();
        break;
      case 9511:
        // A copy of the identifier, not the property's own.
        value << (static_cast<ZvRuvoIdAttribute*>(made)->GetId() != nullptr &&
                          static_cast<ZvRuvoIdAttribute*>(made)->GetId() != id->GetId()
                      ? "id"
                      : "none");
        break;
    }
    EXPECT_EQ(value.str(), rows[i].value) << rows[i].id;
    delete made;
  }
  // These attributes were never attached to an object, so the test deletes them itself.
  for (ZvGexaAttribute* a : chain) delete a;
}

TEST_F(ZvGexaObjectToRuvoCoreTest, AnEmptyChainOrAnInternalNumberGivesNothing) {
  ZvStdVector<QkAttribute*> made;
  // A null chain converts to nothing and still answers ZV_OK.
  EXPECT_EQ(worker.ConvertAttributes(static_cast<const ZvGexaAttribute*>(nullptr), made), ZV_OK);
  ZvGexaInternalSurfaceNumberProperty internal;
  // The output is preset to a non-null pointer so the test can see the call reset it to nullptr.
  QkAttribute* one = reinterpret_cast<QkAttribute*>(&made);
  EXPECT_EQ(worker.ConvertAttribute(&internal, one), ZV_OK);
  EXPECT_EQ(one, nullptr);
  EXPECT_EQ(made.size(), 0u);
}

TEST_F(ZvGexaObjectToRuvoCoreTest, ObjectsGetTheirIdentifierAndMajorTypeTag) {
  ZvGexaStraight line(0, 0, 0, 1, 0, 0);
  const ZvAbstractIdentifier* id = nullptr;
  // The line carries no identifier of its own, so it is given the shared "no identifier" object.
  ZvFindObjectIdentifier(&line, id);
  ASSERT_NE(id, nullptr);
  const ZvAbstractIdentifier* again = nullptr;
  ZvFindObjectIdentifier(&line, again);
  EXPECT_EQ(id, again);  // one shared "no identifier"
  ZvFindObjectIdentifier(&line, id);
  EXPECT_EQ(id, again);  // a set identifier stays

  QkLine* kernelLine = new (context) QkLine(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0));
  // The major type tag is stored as a long attribute with id 9515.
  ASSERT_EQ(ZvAddMajorTypeAttribute(&line, kernelLine), ZV_OK);
  QkAttribute* tag = kernelLine->FindAttribute(9515);
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(static_cast<QkLongAttribute*>(tag)->GetValue(), 4);
  delete kernelLine;
}

// ---- Kernel-side evaluators --------------------------------------------------------------------

TEST_F(ZvGexaObjectToRuvoCoreTest, TheCurveEvaluatorAnswersFromTheGexaCurve) {
  ZvGexaStraight line(0, 0, 0, 2, 0, 0);
  ZvRuvoCurveInternalGexa* curve = nullptr;
  // The degree passed in, 3, is the degree the evaluator reports.
  ASSERT_EQ(ZvRuvoCurveInternalGexa::Create(context, 3, &line, curve), ZV_OK);
  struct Kind {
    int32_t id;
    bool is;
  } kinds[] = {{14169, true}, {14001, true}, {12060, true}, {11001, true}, {14003, false},
               {15001, false}};
  // The evaluator answers true for four kind ids and false for two others.
  for (const Kind& k : kinds) EXPECT_EQ(curve->IsKindOf(k.id) != 0, k.is) << k.id;
  EXPECT_EQ(curve->GetType(), 14169);
  EXPECT_EQ(curve->GetDegree(), 3u);
  double t0, t1;
  ASSERT_EQ(line.GetParameterRange(t0, t1), ZV_OK);
  // The natural interval is the Gexa curve's own parameter range, unchanged.
  EXPECT_EQ(curve->GetNaturalInterval().GetMin(), t0);
  EXPECT_EQ(curve->GetNaturalInterval().GetMax(), t1);

  QkVector3d values[3];
  // One derivative at the end gives the end point (2, 0, 0) and a tangent pointing along +x.
  // Asking for two derivatives fails.
  ASSERT_EQ(curve->Evaluate(t1, 1, 0, values), ZV_OK);
  EXPECT_NEAR((values[0] - QkVector3d(2, 0, 0)).Length(), 0.0, 1e-12);
  EXPECT_GT(values[1].x, 0.0);
  EXPECT_EQ(curve->Evaluate(t0, 2, 0, values), ZV_FAIL);

  QkTA<double> knots;
  QkTA<uint32_t> multiplicities;
  // The knots are only the two ends of the range, each with multiplicity 4, which is one more than
  // the degree.
  ASSERT_EQ(curve->GetKnots(knots, &multiplicities), ZV_OK);
  ASSERT_EQ(knots.GetSize(), 2u);
  EXPECT_EQ(knots[1], t1);
  EXPECT_EQ(multiplicities[0], 4u);

  QkCurve* copy = nullptr;
  // The copy shares the same Gexa curve pointer rather than copying the curve.
  ASSERT_EQ(curve->Copy(context, copy), ZV_OK);
  EXPECT_EQ(copy->GetType(), 14169);
  EXPECT_EQ(static_cast<ZvRuvoCurveInternalGexa*>(copy)->GetGexaCurve(), &line);
  delete copy;
  delete curve;  // the Gexa curve lives on
  EXPECT_EQ(line.GetParameterRange(t0, t1), ZV_OK);

  // A curve without a range gives no evaluator, never an interval made of a failure code.
  ZvGexaCurveOnSurface empty;  // no parts
  ASSERT_NE(empty.GetParameterRange(t0, t1), ZV_OK);
  ZvRuvoCurveInternalGexa* none = nullptr;
  // Create passes on the range failure code itself and leaves the output null.
  EXPECT_EQ(ZvRuvoCurveInternalGexa::Create(context, 3, &empty, none),
            empty.GetParameterRange(t0, t1));
  EXPECT_EQ(none, nullptr);
}

// A plane over [0, 1] x [0, 1] that points exactly where it is asked, inside or outside.
TEST_F(ZvGexaObjectToRuvoCoreTest, TheSurfaceEvaluatorClampsOnlyBeyondItsDomain) {
  ZvGexaPlane plane;
  ASSERT_EQ(plane.SetPlane(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), 0, 1, 0, 1), ZV_OK);
  ZvRuvoSurfaceInternalGexa surface(&plane);
  ASSERT_EQ(surface.GetStatus(), ZV_OK);
  QkVector3d p;
  // A point 1e-13 beyond the domain edge is evaluated as given, while one 1e-6 beyond is clamped
  // back to u = 1.
  ASSERT_EQ(surface.EvaluatePoint(QkVector2d(1 + 1e-13, 0.5), p), ZV_OK);
  EXPECT_EQ(p.x, 1 + 1e-13);
  ASSERT_EQ(surface.EvaluatePoint(QkVector2d(1 + 1e-6, 0.5), p), ZV_OK);
  EXPECT_EQ(p.x, 1.0);

  // Slots are filled as point, then dv, then du, then the mixed derivative. Slots left at (9, 9,
  // 9) are ones the call must not touch. With noMixed set, slot 3 stays unwritten; without it, the
  // plane's mixed derivative is zero.
  struct Case {
    uint32_t nu, nv;
    int noMixed;
    QkVector3d expected[4];
  } cases[] = {
      {1, 0, 0, {{0.5, 0.5, 0}, {1, 0, 0}, {9, 9, 9}, {9, 9, 9}}},
      {0, 1, 0, {{0.5, 0.5, 0}, {0, 1, 0}, {9, 9, 9}, {9, 9, 9}}},
      {1, 1, 1, {{0.5, 0.5, 0}, {0, 1, 0}, {1, 0, 0}, {9, 9, 9}}},
      {1, 1, 0, {{0.5, 0.5, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 0}}},
  };
  for (const Case& c : cases) {
    QkVector3d values[4] = {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}, {9, 9, 9}};
    ASSERT_EQ(surface.Evaluate(QkVector2d(0.5, 0.5), c.nu, c.nv, 0, 0, c.noMixed, values), ZV_OK);
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR((values[i] - c.expected[i]).Length(), 0.0, 1e-12)
          << c.nu << c.nv << c.noMixed << " slot " << i;
  }
  QkVector3d values[4];
  // A second derivative in u is refused.
  EXPECT_EQ(surface.Evaluate(QkVector2d(0.5, 0.5), 2, 0, 0, 0, 0, values), ZV_FAIL);
  QkTA<double> knots;
  // The v knots are just the two ends of the domain, 0 and 1.
  ASSERT_EQ(surface.GetKnots(QK_V_PARAM, knots, nullptr), ZV_OK);
  ASSERT_EQ(knots.GetSize(), 2u);
  EXPECT_EQ(knots[0], 0.0);
  EXPECT_EQ(knots[1], 1.0);
}

TEST_F(ZvGexaObjectToRuvoCoreTest, TheFilletLawDifferencesItsRadius) {
  ZvGexaBlendRadiusConstant constant(false, 0.0, 1.0, 2.5);
  ZvFilletLaw law(&constant);
  double r[3];
  // A constant radius of 2.5 gives zero first and second differences at every t, including t
  // outside [0, 1].
  for (double t : {-1.0, 0.0, 0.5, 1.0, 2.0}) {
    ASSERT_EQ(law.Evaluate(t, QkExtent1d(0.0, 1.0), 0, r), ZV_OK);
    EXPECT_EQ(r[0], 2.5);
    EXPECT_EQ(r[1], 0.0);
    EXPECT_EQ(r[2], 0.0);
  }
  // A constant law does not report itself as linear.
  EXPECT_EQ(law.IsLinearLaw(), 0);
  // A linear law r = 1 + 2 t: its slope forwards inside, backwards at the end.
  ZvGexaBlendRadiusTwoRadii linear(false, 0.0, 1.0, 1.0, 3.0);
  ZvFilletLaw slope(&linear);
  for (double t : {0.0, 1.0, 5.0}) {
    ASSERT_EQ(slope.Evaluate(t, QkExtent1d(0.0, 1.0), 0, r), ZV_OK);
    // Beyond t = 1 the radius stays at its end value: at t = 5 it is 1 + 2 * 1 = 3. The slope 2 is
    // matched only to 1e-6, since it comes from differences.
    EXPECT_NEAR(r[0], 1.0 + 2.0 * std::min(t, 1.0), 1e-12) << t;
    EXPECT_NEAR(r[1], 2.0, 1e-6) << t;
  }

  qkos_ClearDumpOutput();
  // The dump samples the law 101 times, from 0 to 1 in steps of 0.01, one line per sample.
  law.Dump(QkExtent1d(0.0, 1.0));
  std::istringstream dump(qkos_GetDumpOutput());
  std::vector<std::string> lines;
  for (std::string line; std::getline(dump, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 101u);
  EXPECT_EQ(lines[0], "Law [0.000000] = 2.500000,  0.000000,  0.000000");
  EXPECT_EQ(lines[1], "Law [0.010000] = 2.500000,  0.000000,  0.000000");
  // At the end of the law the differences run backwards.
  EXPECT_EQ(lines[100], "Law [1.000000] = 2.500000,  -0.000000,  -0.000000");
}

}  // namespace
