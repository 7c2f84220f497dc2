// Every allocation of a conversion, failed in turn, in the translator's pool, the kernel's pool
// and the NURBS work stacks: each run ends with a code (never a crash) and gives back what it
// took; the run after the last failure converts.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "qk/QkCurve.h"
#include "qk/QkSurface.h"
#include "qk/Varnex_Gexa_Fenn.h"
#include "qk/QkBrep.h"
#include "qk/QkPoly.h"
#include "ZvGexaAssembly.h"
#include "ZvGexaAttribute.h"
#include "ZvGexaMesh.h"
#include "ZvGexaPoint.h"
#include "ZvGexaToRuvo.h"
#include "ZvGexaTrimLoop.h"
#include "ZvGexaTrimmedSurface.h"
#include "ZvGexaCircle.h"
#include "ZvGexaCompositeCurve.h"
#include "ZvGexaCurveOnSurface.h"
#include "ZvGexaOffsetSurface.h"
#include "ZvGexaPlane.h"
#include "ZvGexaStraight.h"
#include "ZvGexaTrimmedCurves.h"
#include "ZvRuvoConvertTestSupport.h"
#include "ZvTestHooks.h"

namespace {

using zvconverttest::ConvertTest;
using zvconverttest::P;

using ZvGexaObjectToRuvoAllocationTest = ConvertTest;

// Runs `convert` with the k-th allocation of each kind failing, for every k until it succeeds.
// `convert` answers its code and deletes what it made.
void Sweep(ZvGexaObjectToRuvoAllocationTest& test, const char* name,
           const std::function<ZvResultCode()>& convert, uint32_t blocksAtStart,
           const std::function<uint32_t()>& blocks) {
  // Kind 0 arms the translator's pool, kind 1 the kernel's pool and kind 2 the NURBS work stacks.
  // Each kind is swept on its own while the other two allocate normally.
  for (int kind = 0; kind < 3; ++kind) {
    // Nothing in the loop header bounds k. A run ends when the conversion first succeeds, that is,
    // when the k-th allocation of this kind is never reached. The assertion at 3000 stops a
    // conversion that never succeeds.
    for (uint32_t k = 1;; ++k) {
      if (kind == 0) ZvFailAllocationAfter(k);
      if (kind == 1) qkos_FailAllocationAfter(k);
      if (kind == 2) S_failnt(k);
      const ZvResultCode rc = convert();
      // All three are disarmed, not just the armed kind, so that the block count below and the
      // next run allocate freely.
      ZvFailAllocationAfter(0);
      qkos_FailAllocationAfter(0);
      S_failnt(0);
      // This is checked after every run, failed or not, so every failure path must give back each
      // block it took.
      EXPECT_EQ(blocks(), blocksAtStart) << name << " kind " << kind << " allocation " << k;
      if (rc == ZV_OK) {
        // The kernel pool is met by every conversion: its first allocation must have failed.
        if (kind == 1) {
          // A success at k = 1 would mean the kernel pool was never asked for anything.
          EXPECT_GT(k, 1u) << name;
        }
        break;
      }
      ASSERT_LT(k, 3000u) << name << " kind " << kind;
    }
  }
  (void)test;
}

TEST_F(ZvGexaObjectToRuvoAllocationTest, CurveAndSurfaceConversionsSurviveEveryFailure) {
  ZvGexaCompositeCurve composite;
  composite.AddAttribute(new ZvGexaColor(0, 0, 100));
  ASSERT_EQ(composite.AddCurve(new ZvGexaStraight(0, 0, 0, 1, 0, 0)), ZV_OK);
  auto* arc = new ZvGexaCircle;
  ASSERT_EQ(arc->SetCircle(P(1, 1, 0), P(0, -1, 0), P(1, 0, 0), 1.0, 0.0, 1.5), ZV_OK);
  ASSERT_EQ(composite.AddCurve(arc), ZV_OK);
  ZvGexaStraight base(0, 0, 0, 10, 0, 0);
  ZvGexa3DTrimmedCurve trimmed;
  ASSERT_EQ(trimmed.SetBaseCurve(&base, P(8, 0, 0), P(2, 0, 0)), ZV_OK);
  ZvGexaPlane plane;
  ASSERT_EQ(plane.SetPlane(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), 0, 4, 0, 4), ZV_OK);
  plane.AddAttribute(new ZvGexaColor(50, 0, 0));
  ZvGexaOffsetSurface offset;
  ASSERT_EQ(offset.Create(&plane, 2.0), ZV_OK);
  ZvGexaStraight uv(1, 1, 0, 3, 2, 0);
  ZvGexaCurveOnSurface onPlane;
  ASSERT_EQ(onPlane.SetCurveAndSurface(&uv, &plane), ZV_OK);

  // The baseline is taken after the source objects are built, so only what a conversion leaves
  // behind moves the count.
  const uint32_t start = Blocks();
  auto blocks = [this] { return Blocks(); };
  // Each closure deletes every curve it got back before answering its code, as Sweep requires.
  auto list = [this](const ZvGexaCurve* curve) {
    return [this, curve] {
      ZvStdVector<QkBSplineCurve*> curves;
      ZvResultCode rc = worker.ConvertCurve(3, curve, curves);
      for (QkBSplineCurve* c : curves) delete c;
      return rc;
    };
  };
  Sweep(*this, "composite list", list(&composite), start, blocks);
  Sweep(*this, "trimmed list", list(&trimmed), start, blocks);
  Sweep(*this, "curve on plane", list(&onPlane), start, blocks);
  // This overload joins the composite into a single curve rather than a list.
  Sweep(*this, "composite joined", [this, &composite] {
    QkBSplineCurve* one = nullptr;
    ZvResultCode rc = worker.ConvertCurve(3, static_cast<const ZvGexaCurve*>(&composite), one);
    delete one;
    return rc;
  }, start, blocks);
  Sweep(*this, "composite richly", [this, &composite] {
    ZvStdVector<QkBSplineCurve*> curves;
    ZvResultCode rc = worker.ConvertCurveRichly(3, &composite, curves);
    for (QkBSplineCurve* c : curves) delete reinterpret_cast<QkCurve*>(c);
    return rc;
  }, start, blocks);
  // The same offset surface is converted with the flag set and cleared, and each is swept
  // separately.
  for (bool keep : {true, false}) {
    Sweep(*this, keep ? "offset kept" : "offset shape", [this, &offset, keep] {
      QkSurface* made = nullptr;
      ZvResultCode rc = worker.ConvertSurface(&offset, keep, made);
      delete made;
      return rc;
    }, start, blocks);
  }
}

// A receptacle that deletes what it is handed.
class DeletingReceptacle : public zvconverttest::RecordingReceptacle {};

TEST_F(ZvGexaObjectToRuvoAllocationTest, MeshAssemblyAndTrimmedSurfaceConversionsSurviveEveryFailure) {
  const uint32_t start = Blocks();
  auto blocks = [this] { return Blocks(); };
  // The four corners of a unit square go into the shared vertex store; the returned index is not
  // used.
  ZvGexaSolidComponents store;
  for (const point& p : {P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0)}) {
    uint32_t index = 0;
    ASSERT_EQ(store.AddVertex(p, index), ZV_OK);
  }
  ZvGexaMesh mesh(store);
  // Two triangles, 0-1-2 and 0-2-3, cover the square. Each facet's first corner, vertex 0 both
  // times, gets a texture coordinate.
  for (std::initializer_list<unsigned> corners : {std::initializer_list<unsigned>{0, 1, 2},
                                                  std::initializer_list<unsigned>{0, 2, 3}}) {
    ZvStdVector<unsigned> list;
    for (unsigned c : corners) list.push_back(c);
    ASSERT_EQ(mesh.AddFacet(list), ZV_OK);
    ASSERT_EQ(mesh.SetTextureCoordinate(*corners.begin(), 0.5, 0.5), ZV_OK);
  }
  Sweep(*this, "mesh", [this, &mesh] {
    // The auto pointer frees the converted polygon B-rep when the closure returns, on success or
    // failure.
    ZvStdAutoPtr<QkPolyBrep> made;
    return worker.ConvertMesh(&mesh, made);
  }, start, blocks);

  // Every `new` is checked, so a failing translator allocation answers ZV_OUT_OF_MEMORY instead of
  // crashing. Once the instance exists, only the instance is deleted, so the block check also
  // covers the assembly it was built on.
  Sweep(*this, "assembly instance", [this]() -> ZvResultCode {
    DeletingReceptacle receptacle;
    ZvGexaAssembly* assembly = new ZvGexaAssembly;
    if (assembly == nullptr) return ZV_OUT_OF_MEMORY;
    ZvGexaAssemblyInstance* instance = new ZvGexaAssemblyInstance(assembly);
    if (instance == nullptr) {
      delete assembly;
      return ZV_OUT_OF_MEMORY;
    }
    ZvResultCode rc = assembly->SetName("parts");
    ZvGexaPoint* point = rc == ZV_OK ? new ZvGexaPoint(1, 2, 3) : nullptr;
    if (rc == ZV_OK) rc = point != nullptr ? assembly->AddObject(point) : ZV_OUT_OF_MEMORY;
    // The point is deleted here only when it was not handed to the assembly.
    if (rc != ZV_OK) delete point;
    if (rc == ZV_OK) {
      // A fresh driver and receptacle serve each run of the sweep.
      ZvGexaToRuvo driver(context, logger, receptacle, nullptr);
      ZvStdVector<QkTopology*> out;
      rc = driver.ConvertAssemblyInstance(instance, out);
      for (QkTopology* t : out) delete t;
    }
    delete instance;
    return rc;
  }, start, blocks);

  Sweep(*this, "plate with a hole", [this]() -> ZvResultCode {
    ZvGexaPlane* plane = new ZvGexaPlane;
    if (plane == nullptr) return ZV_OUT_OF_MEMORY;
    ZvResultCode rc = plane->SetPlane(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), 0, 10, 0, 10);
    ZvGexaTrimmedSurface trimmed(plane, true);
    ZvStdAutoPtr<ZvGexaCompositeCurve> square(new ZvGexaCompositeCurve);
    ZvStdAutoPtr<ZvGexaCircle> hole(new ZvGexaCircle);
    // Returning early lets the auto pointers free whichever of the two curves was made.
    if (square.get() == nullptr || hole.get() == nullptr) return ZV_OUT_OF_MEMORY;
    const point corners[] = {P(0, 0, 0), P(10, 0, 0), P(10, 10, 0), P(0, 10, 0)};
    for (int i = 0; i < 4 && rc == ZV_OK; ++i) {
      // The index wraps around, so side 3 runs from corner 3 back to corner 0 and closes the
      // square.
      ZvGexaStraight* side = new ZvGexaStraight(corners[i], corners[(i + 1) % 4]);
      rc = side != nullptr ? square->AddCurve(side) : ZV_OUT_OF_MEMORY;
      if (rc != ZV_OK) delete side;
    }
    // A full circle of radius 1 about (5, 5) lies inside the 10 x 10 square as the hole.
    if (rc == ZV_OK) rc = hole->SetCircle(P(5, 5, 0), P(1, 0, 0), P(0, -1, 0), 1.0, 0, 2 * M_PI);
    for (ZvGexaCurve* curve : {static_cast<ZvGexaCurve*>(square.get()),
                               static_cast<ZvGexaCurve*>(hole.get())}) {
      ZvGexaTrimLoop* loop = nullptr;
      // Once rc has failed, no loop is made and the loop breaks before ownership moves, so the
      // auto pointers still free both curves.
      if (rc == ZV_OK) rc = ZvGexaTrimLoop::MakeTrimLoop(curve, nullptr, 0, true, loop);
      if (rc != ZV_OK) break;
      // The loop owns its curve from here on, and the trimmed surface the loop.
      if (curve == square.get()) square.release();
      else hole.release();
      rc = trimmed.AddTrimLoop(loop, true);
    }
    trimmed.MarkTrimLoopsCorrectlyOrdered();
    QkBrep* brep = nullptr;
    // Conversion runs only when every step of building the plate succeeded.
    if (rc == ZV_OK) rc = worker.ConvertTrimmedSurface(&trimmed, brep);
    delete brep;
    return rc;
  }, start, blocks);
}

}  // namespace
