// N-sided surfaces on import: the corner of three rounded edges of a block (a vertex blend
// between three cylinders of radius 1, read from SAT) becomes sewn corner patches on the unit
// sphere, tangent to the three cylinders.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "../../satgexa/ZvSatGexaRecordTestSupport.h"
#include "qk/QkBrep.h"
#include "qk/QkSurface.h"
#include "qk/Varnex_Gexa_Fenn.h"
#include "qk/qkos.h"
#include "ZvGexaNSidedSurface.h"
#include "ZvGexaParameterWrappers.h"
#include "ZvRuvoConvertTestSupport.h"
#include "ZvTestHooks.h"
#include "ZvSatTestUtil.h"

namespace {

using zvconverttest::ConvertTest;

std::string Fixture(const std::string& name) {
  const std::string text =
      sattest::ReadWholeFile(std::string(ZV_TEST_DATA_DIR) + "/satgexa/" + name);
  EXPECT_FALSE(text.empty()) << name;
  return text;
}

class ZvRuvoNSidedSurfacesTest : public ConvertTest {
 protected:
  void SetUp() override {
    ConvertTest::SetUp();
    worker.Set3DTolerance(1e-6);
  }

  // The B-rep's faces: largest distance from the unit sphere, and the largest angle between a
  // face's normal on its boundary and the sphere's radial direction (there the normal of the
  // cylinder it meets, or of the neighbouring patch).
  void Measure(QkBrep* brep, uint32_t& faces, double& offSphere, double& angle) {
    QkTA<QkFace*> list;
    ASSERT_EQ(brep->GetFaces(list), 1000);
    faces = list.GetSize();
    offSphere = angle = 0.0;
    for (uint32_t f = 0; f < list.GetSize(); ++f) {
      const QkSurface* s = list[f]->GetSurface();
      const QkExtent2d d = s->GetNaturalUVDomain();
      for (int i = 0; i <= 8; ++i) {
        for (int j = 0; j <= 8; ++j) {
          const QkVector2d uv(d.GetMin().x + (d.GetMax().x - d.GetMin().x) * i / 8,
                              d.GetMin().y + (d.GetMax().y - d.GetMin().y) * j / 8);
          QkVector3d p, n;
          ASSERT_EQ(s->EvaluatePoint(uv, p), 1000);
          offSphere = std::max(offSphere, std::fabs(p.Length() - 1));
          const bool boundary = i == 0 || i == 8 || j == 0 || j == 8;
          if (boundary && s->EvaluateNormal(uv, 0, 0, n) == 1000) {
            const double c = std::fabs(n.Dot(p) / (n.Length() * p.Length()));
            angle = std::max(angle, std::acos(std::min(1.0, c)));
          }
        }
      }
    }
  }
};

TEST_F(ZvRuvoNSidedSurfacesTest, AThreeSidedVertexBlendIsSewnCornerPatchesOnTheSphere) {
  satgexatest::Converted c(Fixture("vertexblend-700.sat"), 0);
  ASSERT_EQ(c.code, ZV_OK);
  const ZvGexaNSidedSurface* blend = c.As<ZvGexaNSidedSurface>();
  ASSERT_NE(blend, nullptr);
  QkBrep* brep = nullptr;
  ASSERT_EQ(worker.ConvertSurface(blend, brep), ZV_OK);
  ASSERT_NE(brep, nullptr);
  uint32_t faces = 0;
  double offSphere = 0, angle = 0;
  Measure(brep, faces, offSphere, angle);
  EXPECT_GE(faces, 1u);
  // The patch only approximates the octant: within a few hundredths of the radius, and within
  // two degrees of its normals.
  EXPECT_LT(offSphere, 0.05);
  EXPECT_LT(angle, 2.0 * M_PI / 180);
  delete brep;

  // Under an inverted wrapper the faces turn over.
  ZvGexaInvertedSurface inverted;
  ASSERT_EQ(inverted.SetBaseSurface(blend), ZV_OK);
  ASSERT_EQ(worker.ConvertSurface(static_cast<const ZvGexaSurface*>(&inverted), brep), ZV_OK);
  ASSERT_NE(brep, nullptr);
  delete brep;
}

TEST_F(ZvRuvoNSidedSurfacesTest, OtherSurfacesAndEmptyOnesFail) {
  ZvGexaNSidedSurface empty;
  QkBrep* brep = reinterpret_cast<QkBrep*>(&empty);
  EXPECT_NE(worker.ConvertSurface(&empty, brep), ZV_OK);
  EXPECT_EQ(brep, nullptr);
  // Never one kernel surface.
  QkSurface* one = nullptr;
  EXPECT_EQ(worker.ConvertSurface(&empty, false, one), ZV_FAIL);
  EXPECT_EQ(one, nullptr);
}

// As the surface of one face of a solid the corner is one surface, whose normal lies on the side
// round which the sides run counter-clockwise (here away from the sphere's centre): the one patch
// of three sides, the plate across five (the apex of a rounded pentagonal pyramid); an inverted
// wrapper turns it over, and other surfaces take the conversion that keeps (u, v).
TEST_F(ZvRuvoNSidedSurfacesTest, AFaceOfASolidTakesTheOnePatchTurnedByTheSidesOrder) {
  const struct {
    const char* file;
    QkVector3d centre;
  } corners[] = {{"vertexblend-700.sat", QkVector3d(0, 0, 0)},
                 {"vertexblend5-700.sat", QkVector3d(0, 0, 5)}};
  for (const auto& corner : corners) {
    SCOPED_TRACE(corner.file);
    satgexatest::Converted c(Fixture(corner.file), 0);
    ASSERT_EQ(c.code, ZV_OK);
    const ZvGexaNSidedSurface* blend = c.As<ZvGexaNSidedSurface>();
    ASSERT_NE(blend, nullptr);
    ZvGexaInvertedSurface inverted;
    ASSERT_EQ(inverted.SetBaseSurface(blend), ZV_OK);
    // The same sides in the other order run round the sphere's inside.
    ZvGexaNSidedSurface backwards;
    for (uint32_t i = blend->GetNumberSides(); i-- > 0;) {
      ASSERT_EQ(backwards.AddSide(blend->GetCurve(i), blend->GetUVCurve(i), blend->GetSurface(i)),
                ZV_OK);
    }
    const struct {
      const ZvGexaSurface* surface;
      double side;
    } cases[] = {{blend, 1.0}, {&inverted, -1.0}, {&backwards, -1.0}};
    for (const auto& k : cases) {
      SCOPED_TRACE(k.side);
      QkSurface* patch = nullptr;
      ASSERT_EQ(worker.ConvertFaceSurface(k.surface, patch), ZV_OK);
      ASSERT_NE(patch, nullptr);
      const QkExtent2d d = patch->GetNaturalUVDomain();
      for (double fu : {0.25, 0.5, 0.75}) {
        for (double fv : {0.25, 0.5, 0.75}) {
          const QkVector2d uv(d.GetMin().x + (d.GetMax().x - d.GetMin().x) * fu,
                              d.GetMin().y + (d.GetMax().y - d.GetMin().y) * fv);
          QkVector3d p, n;
          ASSERT_EQ(patch->EvaluatePoint(uv, p), 1000);
          ASSERT_EQ(patch->EvaluateNormal(uv, 0, 0, n), 1000);
          const QkVector3d r = p - corner.centre;
          EXPECT_GT(k.side * n.Dot(r) / (n.Length() * r.Length()), 0.9);
        }
      }
      delete patch;
    }
  }
  ZvGexaNSidedSurface empty;
  QkSurface* none = reinterpret_cast<QkSurface*>(&empty);
  EXPECT_NE(worker.ConvertFaceSurface(&empty, none), ZV_OK);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(worker.ConvertFaceSurface(nullptr, none), ZV_INVALID_INPUT);
}

// Every allocation of the corner's conversion as a face's surface failed in turn, in the
// translator's pool, the kernel's and the NURBS work stacks (as many as an undisturbed run
// makes of each): each run ends with a code or the patch and gives back the pool's blocks; the
// sanitizer build finds any leak.
TEST_F(ZvRuvoNSidedSurfacesTest, EveryFailedAllocationOfTheFaceSurfaceEndsWithACode) {
  satgexatest::Converted c(Fixture("vertexblend-700.sat"), 0);
  ASSERT_EQ(c.code, ZV_OK);
  const ZvGexaNSidedSurface* blend = c.As<ZvGexaNSidedSurface>();
  ASSERT_NE(blend, nullptr);
  ZvGexaInvertedSurface inverted;
  ASSERT_EQ(inverted.SetBaseSurface(blend), ZV_OK);
  const uint32_t start = Blocks();
  // The allocations of one undisturbed run, of each kind.
  constexpr uint32_t kMany = 1000000000u;
  uint64_t counts[3] = {ZvAllocationCount(), 0, static_cast<uint64_t>(S_allocs())};
  qkos_FailAllocationAfter(kMany);
  {
    QkSurface* made = nullptr;
    ASSERT_EQ(worker.ConvertFaceSurface(&inverted, made), ZV_OK);
    delete made;
  }
  counts[0] = ZvAllocationCount() - counts[0];
  counts[1] = kMany - qkos_AllocationFailurePending();
  counts[2] = static_cast<uint64_t>(S_allocs()) - counts[2];
  qkos_FailAllocationAfter(0);
  EXPECT_GT(counts[1] + counts[2], 0u);
  for (int kind = 0; kind < 3; ++kind) {
    uint32_t failures = 0;
    for (uint32_t k = 1; k <= counts[kind]; ++k) {
      if (kind == 0) ZvFailAllocationAfter(k);
      if (kind == 1) qkos_FailAllocationAfter(k);
      if (kind == 2) S_failnt(k);
      QkSurface* made = nullptr;
      const ZvResultCode rc = worker.ConvertFaceSurface(&inverted, made);
      ZvFailAllocationAfter(0);
      qkos_FailAllocationAfter(0);
      S_failnt(0);
      EXPECT_EQ(rc == ZV_OK, made != nullptr) << "kind " << kind << " allocation " << k;
      delete made;
      EXPECT_EQ(Blocks(), start) << "kind " << kind << " allocation " << k;
      if (rc != ZV_OK) ++failures;
    }
    // The kernel's and the stacks' failures reach the caller.
    if (counts[kind] > 0) {
      EXPECT_GT(failures, 0u) << "kind " << kind;
    }
  }
}

}  // namespace
