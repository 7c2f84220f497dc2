// Helpers of the Gexa-kernel conversion tests: a logger that keeps its lines, a worker that opens
// its protected members to the tests, and small Gexa objects.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ZvGexaAttribute.h"
#include "ZvGexaBrep.h"
#include "ZvGexaCylinder.h"
#include "ZvGexaObjectToRuvo.h"
#include "ZvGexaPlane.h"
#include "ZvGexaShell.h"
#include "ZvMessageLogger.h"
#include "ZvRuvoTestSupport.h"

namespace zvconverttest {

// Keeps every line as "severity text".
class LineLogger : public ZvAbstractMessageLogger {
 public:
  using ZvAbstractMessageLogger::Send;
  ZvResultCode Send(ZvMessageSeverityClass severity, const ZvStdString& text) override {
    if (text.IsOkay() != ZV_OK) return ZV_OUT_OF_MEMORY;
    lines.push_back(std::to_string(severity) + " " + std::string(text.c_str()));
    return ZV_OK;
  }
  void SendBeginEntity(ZvMessageEntityType, const ZvAbstractIdentifier&) override {}
  ZvResultCode SendEntityCreated() override { return ZV_OK; }
  ZvResultCode SendEntityNotCreated(ZvResultCode) override { return ZV_OK; }
  void SendEndEntity() override {}

  std::vector<std::string> lines;
};

class TestWorker : public ZvGexaObjectToRuvo {
 public:
  using ZvGexaObjectToRuvo::ZvGexaObjectToRuvo;
  using ZvGexaObjectToRuvo::ConvertTrimmedSurfaceParameterLoops;
  using ZvGexaObjectToRuvo::TrimAroundClosedCurve;
  using ZvGexaObjectToRuvo::TrimCurve;
};

inline point P(double x, double y, double z) { return point{x, y, z}; }

// Two unit squares side by side on z = 0 sharing an edge, declared one closed shell, which the
// kernel refuses: a solid that goes the face-by-face rescue. The second face is named "Lid" and
// lies on `lid` (taken over), or on the first face's plane when it is null; the first face lies
// on `first` (taken over) when it is given. `brep` takes the shell.
inline void MakeRefusedSolid(ZvGexaSolidComponents& store, ZvGexaBrep& brep, ZvGexaSurface* lid,
                             ZvGexaSurface* first = nullptr) {
  const point corners[6] = {P(0, 0, 0), P(1, 0, 0), P(2, 0, 0), P(0, 1, 0), P(1, 1, 0),
                            P(2, 1, 0)};
  for (const point& c : corners) {
    uint32_t v = 0;
    ASSERT_EQ(store.AddVertex(c, v), ZV_OK);
  }
  const uint32_t ends[7][2] = {{0, 1}, {1, 4}, {4, 3}, {3, 0}, {1, 2}, {2, 5}, {5, 4}};
  uint32_t e[7];
  for (int i = 0; i < 7; ++i)
    ASSERT_EQ(store.AddStraightEdge(ends[i][0], ends[i][1], 1e-6, e[i]), ZV_OK);
  const std::vector<std::vector<std::pair<int, bool>>> loopsOf = {
      {{0, true}, {1, true}, {2, true}, {3, true}}, {{4, true}, {5, true}, {6, true}, {1, false}}};
  ZvGexaOrientedFaces faces;
  for (size_t f = 0; f < loopsOf.size(); ++f) {
    uint32_t loop = 0;
    ASSERT_EQ(store.AddLoop(loop), ZV_OK);
    for (const auto& use : loopsOf[f])
      ASSERT_EQ(store.AddLoopEdge(loop, true, e[use.first], use.second), ZV_OK);
    ZvStdVector<uint32_t> loops;
    loops.push_back(loop);
    ASSERT_EQ(loops.IsOkay(), ZV_OK);
    ZvGexaSurface* surface = f == 1 ? lid : first;
    if (!surface) {
      ZvGexaPlane* plane = new ZvGexaPlane;
      surface = plane;
      EXPECT_EQ(plane->SetPlane(P(0, 0, 0), P(0, 0, 1)), ZV_OK);
    }
    ZvGexaAttribute* name = nullptr;
    if (f == 1) {
      ZvGexaNameProperty* named = new ZvGexaNameProperty;
      ASSERT_EQ(named->SetName("Lid"), ZV_OK);
      name = named;
    }
    uint32_t index = 0;
    ASSERT_EQ(store.AddNewFace(surface, true, true, loops, 0.0, name, index), ZV_OK);
    faces.push_back(ZvStdPair<unsigned, bool>(index, true));
  }
  ASSERT_EQ(faces.IsOkay(), ZV_OK);
  ZvGexaShell* shell = new ZvGexaShell(store);
  ASSERT_EQ(shell->SetFaces(faces, true, true), ZV_OK);
  ASSERT_EQ(brep.Create(shell, true, false), ZV_OK);
}

// A lid for the refused solid (MakeRefusedSolid): a cylinder (axis along y, 1.2 below the
// squares, radius 1.25) that the lid's straight edges miss by up to 0.05, the first square's by
// up to 0.67, far more than the kernel lets a projected edge stray from its edge: the trimming
// cannot project them onto the cylinder (2323) and the face fails in the face-by-face rescue
// too, with a reason the log can name.
inline ZvGexaSurface* LidCylinder() {
  ZvGexaCylinder* cylinder = new ZvGexaCylinder;
  EXPECT_EQ(cylinder->SetCylinder(P(1.5, 0, -1.2), P(0, 1, 0), 1.25), ZV_OK);
  return cylinder;
}

// Counts trace entries with the code under the conversion's source name.
inline int CountTrace(int32_t code) {
  int n = 0;
  for (const QkosTraceEntry& e : qkos_GetTrace())
    if (e.code == code && e.file == "ZvRuvoGexaObject") ++n;
  return n;
}

// A worker test: the pooled kernel context, a worker over it with its 3D and UV tolerances set.
class ConvertTest : public zvruvotest::RuvoTest {
 protected:
  LineLogger logger;
  TestWorker worker{context, logger, nullptr};

  void SetUp() override {
    zvruvotest::RuvoTest::SetUp();
    worker.Set3DTolerance(1e-3);
    worker.SetUVTolerance(1e-6);
    logger.lines.clear();
    qkos_ClearTrace();
  }
};

// One way of making the k-th allocation fail, for sweeps over every allocation of a conversion
// back to Gexa: in the kernel, the translator, the Gexa attributes or the NURBS stacks.
struct AllocationInjection {
  const char* name;
  std::function<void(uint32_t)> inject;
  // Whether the injected failure was left unused by the run (the sweep ends there); without
  // it, the sweep ends at the first run that succeeds.
  std::function<bool()> unused;
};

inline std::vector<AllocationInjection> ConversionAllocationInjections() {
  return {
      {"kernel", [](uint32_t n) { qkos_FailAllocationAfter(n); },
       [] { return qkos_AllocationFailurePending() != 0; }},
      {"translator", [](uint32_t n) { ZvFailAllocationAfter(n); }, nullptr},
      {"Gexa attributes", [](uint32_t n) { ZvGexaFailAttributeAllocationAfter(n); }, nullptr},
      {"NURBS stacks", [](uint32_t n) { S_failnt(static_cast<int64_t>(n)); }, nullptr},
  };
}

}  // namespace zvconverttest

#include "qk/QkCurve.h"
#include "qk/QkSurface.h"
#include "ZvRuvoReceptacleInterface.h"

namespace zvconverttest {

// A receptacle whose answers are fields and which records each call as a line ("PassCurve 2",
// "PassException 4 1001" ...), deleting what it is given.
class RecordingReceptacle : public ZvRuvoReceptacleInterface {
 public:
  bool points = true, curves = true, surfaces = true, breps = true;
  bool allSurfacesBreps = false, allSolidsSolids = true, components = false, exploded = false;
  bool singleCurves = false, extended = false;
  bool overrides = false, scales = false;
  double overrideValue = 0.0, scaleFactor = 1.0;
  std::vector<std::string> calls;
  std::vector<uint32_t> counts;

  bool ShouldMakePoints() const override { return points; }
  bool ShouldMakeCurves() const override { return curves; }
  bool ShouldMakeSurfaces() const override { return surfaces; }
  bool ShouldMakeBreps() const override { return breps; }
  bool ShouldAllSurfacesBeBreps() const override { return allSurfacesBreps; }
  bool ShouldAllSolidsBeSolids() const override { return allSolidsSolids; }
  bool ShouldAllSolidsBeExploded() const override { return exploded; }
  bool ShouldMakeComponentsOfFailedTrim() const override { return components; }
  bool ShouldPassExtendedCurves() const override { return extended; }
  bool ShouldPreserveSingleCurves() const override { return singleCurves; }
  bool ShouldOverride3DTolerance(double& t) const override {
    if (overrides) t = overrideValue;
    return overrides;
  }
  bool ShouldScale3DTolerance(double& f) const override {
    if (scales) f = scaleFactor;
    return scales;
  }

  using ZvRuvoReceptacleInterface::PassEntityCounts;
  using ZvRuvoReceptacleInterface::PassPoint;
  ZvResultCode PassEntityCounts(uint32_t p, uint32_t c, uint32_t s, uint32_t t, uint32_t b,
                                uint32_t f) override {
    counts = {p, c, s, t, b, f};
    return ZV_OK;
  }
  ZvResultCode PassPoint(const ZvAbstractIdentifier&, const QkVector3d&,
                         ZvStdVector<QkAttribute*>& attributes) override {
    calls.push_back("PassPoint " + std::to_string(attributes.size()));
    for (QkAttribute* a : attributes) delete a;
    return ZV_OK;
  }
  ZvResultCode PassCurve(const ZvAbstractIdentifier&,
                         ZvStdVector<QkBSplineCurve*>& list) override {
    calls.push_back("PassCurve " + std::to_string(list.size()));
    for (QkBSplineCurve* c : list) delete c;
    return ZV_OK;
  }
  ZvResultCode PassLine(const ZvAbstractIdentifier&, QkBSplineCurve* curve, const QkVector3d&,
                        const QkVector3d&) override {
    calls.push_back("PassLine");
    delete curve;
    return ZV_OK;
  }
  ZvResultCode PassCircle(const ZvAbstractIdentifier&, QkBSplineCurve* curve, const QkVector3d&,
                          const QkVector3d&, const QkVector3d&, double, double) override {
    calls.push_back("PassCircle");
    delete curve;
    return ZV_OK;
  }
  ZvResultCode PassSurface(const ZvAbstractIdentifier&, QkSurface* surface) override {
    calls.push_back("PassSurface");
    delete surface;
    return ZV_OK;
  }
  ZvResultCode PassException(const ZvAbstractIdentifier&, ZvMessageEntityType kind,
                             ZvResultCode code) override {
    calls.push_back("PassException " + std::to_string(kind) + " " + std::to_string(code));
    return ZV_OK;
  }
};

}  // namespace zvconverttest
