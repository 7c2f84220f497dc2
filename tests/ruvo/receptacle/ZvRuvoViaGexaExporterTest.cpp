// The Gexa exporter adaptor over a recording Gexa exporter: one Gexa write per kernel object,
// the converter's warning 2352 passed on by WriteBrep and refused by WriteTrimmedSurface,
// trimmed surfaces as open faces or trimmed surfaces by the flag, a failing Gexa write returned,
// and two instances of one kernel assembly sharing one Gexa assembly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qk/QkAssembly.h"
#include "qk/QkAttribute.h"
#include "qk/QkLine.h"
#include "qk/QkPlane.h"
#include "QkSolidFixtures.h"
#include "ZvGexaAssembly.h"
#include "ZvGexaExporterInterface.h"
#include "ZvGexaPoint.h"
#include "ZvOptions.h"
#include "ZvRuvoAttributes.h"
#include "ZvRuvoExportFixtures.h"
#include "ZvRuvoTestSupport.h"
#include "ZvRuvoViaGexaExporter.h"

namespace {

using zvruvotest::RuvoTest;

// Records each Gexa write as one line; the call named `failing` answers 1001.
class RecordingGexaExporter : public ZvGexaExporterInterface {
 public:
  RecordingGexaExporter() : ZvGexaExporterInterface(1e-6) {}
  std::vector<std::string> calls;
  std::string failing;
  std::vector<const ZvGexaAssembly*> assemblies;

  ZvResultCode Note(const std::string& call) {
    calls.push_back(call);
    return call == failing ? ZV_FAIL : ZV_OK;
  }
  ZvResultCode WritePoint(const ZvGexaPoint* p) override {
    return Note(p->GetFirstAttribute() ? "WritePoint named" : "WritePoint");
  }
  ZvResultCode WriteCurve(const ZvGexaCurve*) override { return Note("WriteCurve"); }
  ZvResultCode WriteSurface(const ZvGexaSurface*) override { return Note("WriteSurface"); }
  ZvResultCode WriteCoordinateSystem(const ZvGexaCoordinateSystem*) override {
    return Note("WriteCoordinateSystem");
  }
  ZvResultCode WriteTrimmedSurface(const ZvGexaTrimmedSurface*) override {
    return Note("WriteTrimmedSurface");
  }
  ZvResultCode WriteBrep(const ZvGexaBrep*) override { return Note("WriteBrep"); }
  ZvResultCode WriteNMTBrep(const ZvGexaNMTBrep*) override { return Note("WriteNMTBrep"); }
  ZvResultCode WriteAssemblyInstance(const ZvGexaAssemblyInstance* instance) override {
    assemblies.push_back(instance->GetAssembly());
    return Note("WriteAssemblyInstance");
  }
  bool InterfaceRequiresSyncedUVCurves() const override { return true; }
};

using ZvRuvoViaGexaExporterTest = RuvoTest;

TEST_F(ZvRuvoViaGexaExporterTest, EachKernelObjectIsOneGexaWrite) {
  ZvExportOptions options;
  QkBrep* cube = solid::Build(context, solid::UnitCube());
  QkBrep* square = solid::Build(context, solid::Square(2));
  QkLine line(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0));
  QkPlane plane(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0), QkVector2d(1, 1),
                QkExtent2d(QkVector2d(0, 0), QkVector2d(1, 1)));
  ZvRuvoStringAttribute* name = new (context) ZvRuvoStringAttribute(9501, QK_ATTRIBUTE_COPY_AND_SPLIT);
  ASSERT_EQ(name->SetValue(ZvStdString("P")), ZV_OK);
  ZvStdVector<QkAttribute*> attributes;
  attributes.push_back(name);
  ASSERT_EQ(attributes.IsOkay(), ZV_OK);
  for (bool openFaces : {false, true}) {
    SCOPED_TRACE(openFaces ? "trimmed surfaces as open faces" : "as trimmed surfaces");
    RecordingGexaExporter gexa;
    ZvRuvoViaGexaExporter adaptor(gexa, options, openFaces);
    EXPECT_EQ(adaptor.WritePoint(QkVector3d(1, 2, 3), attributes), ZV_OK);
    EXPECT_EQ(adaptor.WriteCoordinateSystem(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0),
                                            QkVector3d(0, 1, 0), QkVector3d(0, 0, 1),
                                            ZvStdVector<QkAttribute*>()),
              ZV_OK);
    EXPECT_EQ(adaptor.WriteCurve(&line), ZV_OK);
    EXPECT_EQ(adaptor.WriteSurface(&plane), ZV_OK);
    EXPECT_EQ(adaptor.WriteBrep(cube), ZV_OK);
    EXPECT_EQ(adaptor.WriteTrimmedSurface(square), ZV_OK);
    EXPECT_EQ(gexa.calls, (std::vector<std::string>{
                              "WritePoint named", "WriteCoordinateSystem", "WriteCurve",
                              "WriteSurface", "WriteBrep",
                              openFaces ? "WriteBrep" : "WriteTrimmedSurface"}));
  }
  delete name;
  delete cube;
  delete square;
}

// A B-rep that converts with the warning 2352 is written by WriteBrep, which passes the warning
// on, and not by WriteTrimmedSurface; a failing Gexa write is returned.
TEST_F(ZvRuvoViaGexaExporterTest, WarningsAndFailuresOfTheWrites) {
  ZvExportOptions options;
  QkBrep* split = solid::Build(context, zvexporttest::TwoCubesInOneShell());
  QkBrep* cube = solid::Build(context, solid::UnitCube());
  {
    RecordingGexaExporter gexa;
    ZvRuvoViaGexaExporter adaptor(gexa, options, false);
    EXPECT_EQ(adaptor.WriteBrep(split), 2352);
    EXPECT_EQ(adaptor.WriteTrimmedSurface(split), 2352);
    EXPECT_EQ(gexa.calls, (std::vector<std::string>{"WriteBrep"}));
  }
  {
    RecordingGexaExporter gexa;
    gexa.failing = "WriteBrep";
    ZvRuvoViaGexaExporter adaptor(gexa, options, true);
    EXPECT_EQ(adaptor.WriteBrep(cube), ZV_FAIL);
    // Every face is written, the failure returned.
    EXPECT_EQ(adaptor.WriteTrimmedSurface(cube), ZV_FAIL);
    EXPECT_EQ(gexa.calls.size(), 7u);
  }
  delete split;
  delete cube;
}

// Two instances of one kernel assembly reach the Gexa exporter as instances of one Gexa
// assembly, which lives as long as the adaptor needs it.
TEST_F(ZvRuvoViaGexaExporterTest, InstancesOfOneAssemblyShareIt) {
  ZvExportOptions options;
  QkAssembly* assembly = new (context) QkAssembly("part");
  assembly->PostInsert(solid::Build(context, solid::UnitCube()));
  QkAssemblyInstance* first =
      new (context) QkAssemblyInstance("a", assembly, QkAxis2Placement(), {1, 1, 1}, 0);
  QkAssemblyInstance* second =
      new (context) QkAssemblyInstance("b", assembly, QkAxis2Placement(), {2, 2, 2}, 1);
  {
    RecordingGexaExporter gexa;
    ZvRuvoViaGexaExporter adaptor(gexa, options, false);
    EXPECT_EQ(adaptor.WriteAssemblyInstance(first), ZV_OK);
    EXPECT_EQ(adaptor.WriteAssemblyInstance(second), ZV_OK);
    ASSERT_EQ(gexa.assemblies.size(), 2u);
    EXPECT_EQ(gexa.assemblies[0], gexa.assemblies[1]);
  }
  delete first;
  delete second;
}

}  // namespace
