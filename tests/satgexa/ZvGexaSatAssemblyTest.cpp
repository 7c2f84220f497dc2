// Bodies of several parts become assembly instances: the parts numbered in order, the body's
// record index and transform on the instance, a copy kept by the processor; the instance
// flattened through the importer's default; IGES collections sent to an importer; and the
// collecting read forms on a corpus cube.
#include "ZvTestPaths.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ZvGexaAssembly.h"
#include "ZvGexaAttributeList.h"
#include "ZvGexaIgesCollection.h"
#include "ZvGexaSatRead.h"
#include "ZvGexaVdafsCollection.h"
#include "ZvOptions.h"
#include "ZvSatGexaTestSupport.h"
#include "ZvSatIdentifier.h"
#include "ZvSatSolidText.h"

using namespace satgexatest;

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A body of two lumps: a unit cube (a solid lump) and a unit square at z = 3 (a sheet).
const std::string kTwoParts = std::string(ZV_TEST_DATA_DIR) + "/satgexa/two-parts.sat";

std::string IdName(const ZvGexaObject* object) {
  const ZvGexaIdProperty* id = FindIdProperty(object->GetFirstAttribute());
  return id && id->GetId() ? Text(id->GetId()->GetName()) : "";
}

const ZvGexaAssemblyInstance* AsInstance(const ZvStdAutoPtr<ZvGexaObject>& object) {
  if (!object.get() || object->GetMajorType() != kZvGexaMajorAssemblyInstance) return nullptr;
  return static_cast<const ZvGexaAssemblyInstance*>(object.get());
}

// One part: its kind, its faces and its identifier.
std::string Part(const ZvGexaObject* part) {
  std::string kind = std::to_string(part->GetMajorType());
  if (part->GetMajorType() == kZvGexaMajorBrep) {
    const ZvGexaBrep* brep = static_cast<const ZvGexaBrep*>(part);
    kind = std::string(brep->IsOpenShell() ? "open" : "solid") + " of " +
           std::to_string(brep->CountFaces());
  }
  if (part->GetMajorType() == kZvGexaMajorCurve) kind = "curve";
  return kind + " #" + IdName(part);
}

std::vector<std::string> Parts(const ZvGexaAssemblyInstance* instance) {
  std::vector<std::string> parts;
  for (ZvGexaObject* const* p = instance->Begin(); p != instance->End(); ++p)
    parts.push_back(Part(*p));
  return parts;
}

}  // namespace

TEST(SatAssemblies, BodyOfASolidAndASheetIsAnInstanceOfTwoNumberedParts) {
  const std::string text = ReadText(kTwoParts);
  ASSERT_FALSE(text.empty()) << kTwoParts;
  ProcessorFixture f(text);
  ASSERT_EQ(f.readResult, ZV_OK);
  ZvStdAutoPtr<ZvGexaObject> object;
  ASSERT_EQ(f.processor->Process(0, object), ZV_OK);
  const ZvGexaAssemblyInstance* instance = AsInstance(object);
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(IdName(instance), "0");  // the body's record
  EXPECT_TRUE(M_isrman(instance->GetTransform()));
  // The solid lump first, then the sheet sorted from the loose shells.
  EXPECT_EQ(Parts(instance), std::vector<std::string>({"solid of 6 #1", "open of 1 #2"}));
  // The instance and the processor's copy of it.
  EXPECT_EQ(instance->GetAssembly()->GetInstanceCount(), 2u);
  for (const std::string& line : f.logger.lines)
    EXPECT_EQ(line.find("Unable"), std::string::npos) << line;

  // Passed on, the parts arrive face by face between the assembly brackets, each under its
  // part number owned by the body.
  RecordingImporter importer;
  EXPECT_EQ(PassObject(importer, ZvSatIdentifier(0), object.get()), ZV_OK);
  std::vector<std::string> expected = {"StartAssembly "};
  for (int face = 0; face < 6; ++face) expected.push_back("PassTrimmedSurface 1 (0)");
  expected.push_back("PassTrimmedSurface 2 (0)");
  expected.push_back("EndAssembly ");
  EXPECT_EQ(importer.calls, expected);
}

TEST(SatAssemblies, TheCopyOutlivesTheInstanceUntilTheProcessorGoes) {
  ProcessorFixture f(ReadText(kTwoParts));
  ZvStdAutoPtr<ZvGexaObject> object;
  ASSERT_EQ(f.processor->Process(0, object), ZV_OK);
  ASSERT_NE(AsInstance(object), nullptr);
  const ZvGexaAssembly* assembly = AsInstance(object)->GetAssembly();
  object.reset(nullptr);
  EXPECT_EQ(assembly->GetInstanceCount(), 1u);
  EXPECT_EQ(assembly->End() - assembly->Begin(), 2);
  // The sanitizer build sees the assembly go with the processor.
}

TEST(SatAssemblies, TheBodysTransformPlacesTheInstance) {
  // A transform record moving by (10, 0, 0), named by the body.
  std::string text = ReadText(kTwoParts);
  ASSERT_FALSE(text.empty());
  const size_t end = text.find("End-of-ACIS-data");
  const int transform = static_cast<int>(std::count(text.begin(), text.begin() + end, '\n')) - 3;
  text.insert(end, "transform $-1 -1 1 0 0 0 1 0 0 0 1 10 0 0 1 no_rotate no_reflect no_shear #\n");
  const std::string body = "body $-1 -1 $-1 ";
  const size_t at = text.find(body);
  ASSERT_NE(at, std::string::npos);
  const size_t last = text.find(" #", at);
  const size_t before = text.rfind(' ', last - 1);
  text.replace(before + 1, last - before - 1, "$" + std::to_string(transform));
  ProcessorFixture f(text);
  ZvStdAutoPtr<ZvGexaObject> object;
  ASSERT_EQ(f.processor->Process(0, object), ZV_OK);
  const ZvGexaAssemblyInstance* instance = AsInstance(object);
  ASSERT_NE(instance, nullptr);
  ASSERT_FALSE(M_isrman(instance->GetTransform()));
  minmaxbox box;
  ASSERT_EQ(instance->GetMinMaxBox(box), ZV_OK);
  // Boxes of straight edges are grown by 0.001.
  EXPECT_NEAR(box.xmin, 10, 0.0021);
  EXPECT_NEAR(box.xmax, 11, 0.0021);
  EXPECT_NEAR(box.zmax, 3, 0.0021);
}

TEST(SatAssemblies, WireBodyOfSeveralEdgesIsAnAssemblyOfCurves) {
  SatSolidText text;
  text.WireBody({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  ProcessorFixture f(text.Text());
  ZvStdAutoPtr<ZvGexaObject> object;
  ASSERT_EQ(f.processor->Process(0, object), ZV_OK);
  const ZvGexaAssemblyInstance* instance = AsInstance(object);
  ASSERT_NE(instance, nullptr);
  // Each curve keeps its coedge's index and gains its part number as owner; the body's index
  // goes on the instance.
  EXPECT_EQ(Parts(instance),
            std::vector<std::string>({"curve #2 (1)", "curve #3 (2)", "curve #4 (3)"}));
  EXPECT_EQ(IdName(instance), "0");
}

TEST(SatAssemblies, SendCollectionPassesTheKindsItKnowsUnderTheirNumbers) {
  ProcessorFixture f(ReadText(kTwoParts));
  ZvGexaIgesCollection inner(true);
  ASSERT_EQ(inner.AddObject(7, new ZvGexaPoint(7, 0, 0)), ZV_OK);
  ZvGexaIgesCollection outer(false);
  ZvGexaPoint p(1, 0, 0);
  ZvGexaVdafsCollection notSent;  // a kind that is not sent
  ASSERT_EQ(outer.AddObject(40, &notSent), ZV_OK);
  ASSERT_EQ(outer.AddObject(30, &inner), ZV_OK);
  ASSERT_EQ(outer.AddObject(10, &p), ZV_OK);
  ASSERT_EQ(outer.AddObject(20, nullptr), ZV_OK);
  RecordingImporter importer;
  EXPECT_EQ(f.processor->SendCollection(importer, &outer), ZV_OK);
  EXPECT_EQ(importer.calls, std::vector<std::string>({"PassPoint 10", "PassPoint 7"}));
  importer.answer = 2319;
  EXPECT_EQ(f.processor->SendCollection(importer, &outer), 2319);
  EXPECT_EQ(importer.calls.size(), 3u);
}

// ---- The collecting read forms on a corpus cube -----------------------------------------------

namespace {

class SatCubeReadTest : public ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    m_cube = std::string(ZV_CORPUS_DIR) + "/vijaysm__MOAB2__cube.sat";
    if (!std::ifstream(m_cube).good()) GTEST_SKIP() << "no SAT corpus at " << ZV_CORPUS_DIR;
  }
  std::string m_cube;
};


}  // namespace

TEST_F(SatCubeReadTest, FormsTwoToFourGiveTheBrepItsFacesOrTheirRecords) {
  ZvGexaStack stack;
  {
    // Form 3: no B-rep vector, so the faces arrive as trimmed surfaces.
    CollectedRead read;
    EXPECT_EQ(read.ReadFaces(m_cube.c_str(), stack()), ZV_OK);
    EXPECT_EQ(read.trimmed.list.size(), 6u);
    EXPECT_EQ(read.points.list.size() + read.curves.list.size() + read.surfaces.list.size(), 0u);
  }
  {
    // Form 2: one B-rep of six faces.
    CollectedRead read;
    EXPECT_EQ(read.ReadBreps(m_cube.c_str(), stack()), ZV_OK);
    ASSERT_EQ(read.breps.list.size(), 1u);
    EXPECT_EQ(read.breps.list[0]->CountFaces(), 6u);
    EXPECT_FALSE(read.breps.list[0]->IsOpenShell());
    EXPECT_EQ(read.trimmed.list.size(), 0u);
    EXPECT_GT(read.tolerance, 0.0);
  }
  // Form 4: the faces' surfaces as NURBS records.
  double tolerance = 0;
  int32_t pointCount = -1, curveCount = -1, surfaceCount = -1;
  point* points = nullptr;
  curve** curves = nullptr;
  surface** surfaces = nullptr;
  EXPECT_EQ(ZvGexaSatRead(m_cube.c_str(), stack(), &tolerance, &pointCount, &points, &curveCount,
                          &curves, &surfaceCount, &surfaces),
            0);
  EXPECT_EQ(pointCount, 0);
  EXPECT_EQ(surfaceCount, 6);
  ASSERT_NE(surfaces, nullptr);
  for (int32_t i = 0; i < surfaceCount; ++i) EXPECT_NE(surfaces[i], nullptr);
  EXPECT_GE(curveCount, 0);
  EXPECT_NE(ReadFile("ZvGexaSat.msg").find("vijaysm__MOAB2__cube.sat"), std::string::npos);
}
