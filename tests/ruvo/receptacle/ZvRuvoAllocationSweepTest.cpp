// Running out of memory at every allocation in turn, of the kernel, of the translator and of
// the NURBS stacks, while carriers of every kind pass into a sorting simple receptacle (an
// assembly instance taken apart on the way) and the arrays are exported: each run ends with a
// code, and nothing is leaked or deleted twice (the fixture's pool check; LeakSanitizer and
// AddressSanitizer in the sanitizer build).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "qk/QkAssembly.h"
#include "qk/QkAttribute.h"
#include "qk/QkBrep.h"
#include "qk/QkCurve.h"
#include "qk/QkSurface.h"
#include "QkSolidFixtures.h"
#include "ZvHeaderInfo.h"
#include "ZvOptions.h"
#include "ZvRuvoAttributes.h"
#include "ZvRuvoExport.h"
#include "ZvRuvoFaceSorters.h"
#include "ZvRuvoObjectPassing.h"
#include "ZvRuvoSimpleReceptacle.h"
#include "ZvRuvoTestSupport.h"
#include "ZvSatIdentifier.h"
#include "ZvTestHooks.h"

namespace {

using zvruvotest::RuvoTest;

class Sweep : public RuvoTest {
 protected:
  void Attach(QkAObject& object, QkAttribute* attribute) {
    ASSERT_EQ(object.AddAttribute(attribute), 1000);
  }
  QkAttribute* Kind(int32_t kind) {
    return new (context) QkLongAttribute(ZV_ATTRIBUTE_GEXA_TYPE, kind, QK_ATTRIBUTE_COPY_AND_SPLIT);
  }
  QkAttribute* Id(uint32_t n) {
    auto* a = new (context) ZvRuvoIdAttribute(ZV_ATTRIBUTE_IDENTIFIER, QK_ATTRIBUTE_COPY_AND_SPLIT);
    a->SetId(new ZvSatIdentifier(n));
    return a;
  }
  QkAttribute* Colour(double red) {
    return new (context) QkVector3dAttribute(100, QkVector3d(red, 0, 0), QK_ATTRIBUTE_COPY_AND_SPLIT);
  }
  QkAttribute* Name(const char* text) {
    auto* a = new (context) ZvRuvoStringAttribute(ZV_ATTRIBUTE_NAME, QK_ATTRIBUTE_COPY_AND_SPLIT);
    EXPECT_EQ(a->SetValue(text), ZV_OK);
    return a;
  }

  // Carriers of every kind (made before memory runs out).
  void MakeCarriers(ZvStdVector<QkTopology*>& objects, QkAssemblyInstance*& instance) {
    QkBrep* point = zvruvotest::MakeVertexBrep(context, {});
    QkVertex* v = nullptr;
    ASSERT_EQ(point->MakeShellVertex({1, 2, 3}, v), 1000);
    Attach(*point, Kind(1));
    Attach(*point, Id(1));
    objects.push_back(point);

    QkBrep* frame = zvruvotest::MakeVertexBrep(context, {});
    for (const QkVector3d& p : std::vector<QkVector3d>{{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 0, 1}})
      ASSERT_EQ(frame->MakeShellVertex(p, v), 1000);
    Attach(*frame, Kind(2));
    Attach(*frame, Id(2));
    objects.push_back(frame);

    // A polyline of 24 wire edges along an arc, to be smoothed into one curve.
    QkBrep* wires = zvruvotest::MakeVertexBrep(context, {});
    for (int i = 0; i < 24; ++i) {
      const double a = 0.025 * i, b = 0.025 * (i + 1);
      QkBSplineCurve* line = nullptr;
      ASSERT_EQ(QkBSplineCurve::CreateLineSegment(context, 3, {std::cos(a), std::sin(a), 0},
                                                  {std::cos(b), std::sin(b), 0}, line, 0),
                1000);
      QkEdge* edge = nullptr;
      ASSERT_EQ(wires->CreateWireEdgeFromCurve(line, line->GetNaturalInterval(), edge), 1000);
    }
    Attach(*wires, Kind(4));
    Attach(*wires, Id(3));
    objects.push_back(wires);

    QkBrep* surface = solid::Build(context, solid::Square(1));
    Attach(*surface, Kind(5));
    objects.push_back(surface);

    for (int i = 0; i < 3; ++i) {
      QkBrep* face = solid::Build(context, solid::Square(1 + i));
      Attach(*face, Kind(7));
      Attach(*face, Colour(i % 2));
      objects.push_back(face);
    }
    QkBrep* solid = solid::Build(context, solid::UnitCube());
    Attach(*solid, Colour(1));
    objects.push_back(solid);
    ASSERT_EQ(objects.IsOkay(), ZV_OK);

    QkAssembly* inner = new (context) QkAssembly("inner");
    QkBrep* part = solid::Build(context, solid::UnitCube());
    Attach(*part, Name("part"));
    inner->PostInsert(part);
    QkAssembly* outer = new (context) QkAssembly("outer");
    outer->PostInsert(
        new (context) QkAssemblyInstance("in", inner, QkAxis2Placement(), {2, 2, 2}, 1));
    instance = new (context) QkAssemblyInstance("out", outer, QkAxis2Placement(), {1, 1, 1}, 0);
    Attach(*instance, Name("whole"));
  }
};

// Exports with an exporter that writes nothing but accepts everything.
class NullExporter : public ZvRuvoExporterInterface {
 public:
  NullExporter() : ZvRuvoExporterInterface(1e-6) {}
  ZvResultCode WritePoint(const QkVector3d&, const ZvStdVector<QkAttribute*>&) override {
    return ZV_OK;
  }
  ZvResultCode WriteCurve(const QkCurve*) override { return ZV_OK; }
  ZvResultCode WriteSurface(const QkSurface*) override { return ZV_OK; }
  ZvResultCode WriteTrimmedSurface(const QkBrep*) override { return ZV_OK; }
  ZvResultCode WriteBrep(const QkBrep*) override { return ZV_OK; }
};

TEST_F(Sweep, EveryAllocationFailingEndsWithACodeAndNoLeak) {
  // Each injection: how to fail the n-th allocation from now, and whether the run reached it
  // (the allocations counted from `start`).
  struct Injection {
    const char* name;
    std::function<uint64_t()> count;
    std::function<void(uint32_t)> inject;
    std::function<bool(uint32_t, uint64_t)> reached;
  };
  const std::vector<Injection> injections = {
      {"kernel", [] { return uint64_t(0); }, [](uint32_t n) { qkos_FailAllocationAfter(n); },
       [](uint32_t, uint64_t) { return qkos_AllocationFailurePending() == 0; }},
      {"translator", [] { return ZvAllocationCount(); },
       [](uint32_t n) { ZvFailAllocationAfter(n); },
       [](uint32_t n, uint64_t start) { return ZvAllocationCount() - start >= n - 1; }},
      {"NURBS stacks", [] { return static_cast<uint64_t>(S_allocs()); },
       [](uint32_t n) { S_failnt(static_cast<int64_t>(n)); },
       [](uint32_t n, uint64_t start) { return static_cast<uint64_t>(S_allocs()) - start >= n; }},
  };
  for (const Injection& injection : injections) {
    uint32_t failures = 0;
    for (uint32_t n = 1;; ++n) {
      SCOPED_TRACE(std::string(injection.name) + " allocation " + std::to_string(n));
      const uint32_t blocks = Blocks();
      QkTA<QkVector3d> points;
      QkTA<QkCurve*> curves;
      QkTA<QkSurface*> surfaces;
      QkTA<QkBrep*> breps;
      ZvStdVector<QkTopology*> objects;
      QkAssemblyInstance* instance = nullptr;
      MakeCarriers(objects, instance);
      ZvRuvoSimpleReceptacleColorSorter sorter;
      ZvImportOptions options;
      options.SortTrimmedSurfaces = true;
      options.SortBreps = true;
      options.FaceSorter = &sorter;
      options.AllSurfacesBeBreps = false;
      ZvHeaderInfo header;
      ZvResultCode rc = ZV_OK;
      uint64_t start = 0;
      bool reached = false;
      {
        ZvRuvoSimpleReceptacle r(options, header, &points, &curves, &surfaces, &breps, nullptr);
        ZvNoIdentifier id;
        start = injection.count();
        qkos_ClearTrace();
        injection.inject(n);
        rc = PassTopologyObjects(r, objects);
        const ZvResultCode walked = r.PassAssemblyInstance(id, instance);
        if (rc == ZV_OK) rc = walked;
        NullExporter exporter;
        const ZvResultCode exported = ZvRuvoExport(exporter, "out.sat", header, &points, &curves,
                                                   &surfaces, nullptr, &breps, nullptr, nullptr);
        if (rc == ZV_OK) rc = exported;
        reached = injection.reached(n, start);
        zvruvotest::StopInjecting();
      }
      for (QkTopology* o : objects) EXPECT_EQ(o, nullptr);
      for (uint32_t i = 0; i < curves.GetSize(); ++i) delete curves[i];
      for (uint32_t i = 0; i < surfaces.GetSize(); ++i) delete surfaces[i];
      for (uint32_t i = 0; i < breps.GetSize(); ++i) delete breps[i];
      const uint32_t arrived[4] = {points.GetSize(), curves.GetSize(), surfaces.GetSize(),
                                   breps.GetSize()};
      points.ReSet();
      curves.ReSet();
      surfaces.ReSet();
      breps.ReSet();
      ASSERT_EQ(Blocks(), blocks) << "kernel blocks left " << zvruvotest::DescribeTrace();
      if (!reached) {
        EXPECT_EQ(rc, ZV_OK) << zvruvotest::DescribeTrace();
        // Every kind arrived: one point, one smoothed curve, one surface, the colour groups
        // and the placed part.
        EXPECT_EQ(arrived[0], 1u);
        EXPECT_EQ(arrived[1], 1u);
        EXPECT_EQ(arrived[2], 1u);
        EXPECT_EQ(arrived[3], 3u);
        break;
      }
      // A failure reached ends with a code, or with 1000 where a step may fail quietly (a fit
      // that fails leaves a chain unsmoothed).
      failures += rc != ZV_OK;
      ASSERT_LT(n, 3000u);
    }
    EXPECT_GT(failures, 0u) << injection.name << ": no allocation was failed";
  }
}

}  // namespace
