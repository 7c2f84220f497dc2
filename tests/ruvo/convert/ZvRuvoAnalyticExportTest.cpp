// Analytic geometry on the road out: kernel B-reps of planes, lines, cylinders, spheres and tori
// converted with analytic curves and surfaces on and written by the SAT creator with its
// analytic records on come out as "plane-surface", "cone-surface", "sphere-surface",
// "straight-curve" and "ellipse-curve" records (a torus stays a B-spline), and import again with
// their faces, validity and volume or area. With the creator's analytic records off, the same
// solids (converted with analytic curves) are written as B-splines only.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include "KernelTestSupport.h"
#include "qk/Varnex_Gexa_Fenn.h"
#include "QkSolidFixtures.h"
#include "qk/QkAxis2Placement.h"
#include "qk/QkSurfOfRevolution.h"
#include "ZvRuvoExportFixtures.h"
#include "ZvRuvoExportTestSupport.h"
#include "ZvSatGeometry.h"
#include "ZvSatTopology.h"
#include "ZvTestHooks.h"

namespace {

using namespace zvexporttest;

constexpr double kPi = 3.14159265358979323846;

// The number of records of each type word in a SAT text file.
std::map<std::string, int> RecordWords(const std::string& path) {
  std::ifstream in(path);
  std::map<std::string, int> words;
  std::string line;
  for (int n = 0; std::getline(in, line); ++n) {
    if (n < 3) continue;  // the header
    std::istringstream fields(line);
    std::string word;
    fields >> word;
    if (!word.empty() && word[0] == '-') fields >> word;
    if (!word.empty()) ++words[word];
  }
  return words;
}

QkAxis2Placement Frame() {
  QkAxis2Placement f;
  f.SetCanonical(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0));
  return f;
}

// An open B-rep of one face over the surface's natural domain.
QkBrep* OneFace(const QkContext& context, QkSurface* surface) {
  QkBrep* brep = new (context) QkBrep();
  brep->SetTolerance(1e-7);
  QkFace* face = nullptr;
  EXPECT_EQ(brep->CreateFaceFromSurface(surface, surface->GetNaturalUVDomain(), face), 1000);
  return brep;
}

// Faces of the written file on "plane-surface" and "sphere-surface" records whose outward
// normal, as SAT reads it (the record's normal, against it for a reversed face), points away
// from `inside`; and how many such faces there are.
std::pair<int, int> FacesFacingAwayFrom(const std::string& path, const QkVector3d& inside) {
  ZvSatFile file;
  EXPECT_EQ(sattest::ReadText(sattest::ReadWholeFile(path), file), ZV_OK);
  int away = 0, analytic = 0;
  for (const ZvSatData::Entry* e = file.BeginData(); e != file.EndData(); ++e) {
    if (e->second->GetType() != ZvSatEntityFace::kTag) continue;
    const ZvSatEntityFace* face = static_cast<const ZvSatEntityFace*>(e->second);
    const double sense = face->m_reversed ? -1.0 : 1.0;
    double along = 0.0;
    if (const ZvSatEntityPlane* plane = ZvSatEntityPlane::Get(file, face->m_surface)) {
      const ZvSatSurfacePlane& d = plane->m_definition;
      along = sense * (d.normal.x * (d.rootPoint.x - inside.x) +
                       d.normal.y * (d.rootPoint.y - inside.y) +
                       d.normal.z * (d.rootPoint.z - inside.z));
    } else if (const ZvSatEntitySphere* sphere = ZvSatEntitySphere::Get(file, face->m_surface)) {
      along = sense * sphere->m_definition.radius;
    } else {
      continue;
    }
    ++analytic;
    if (along > 0) ++away;
  }
  return {away, analytic};
}

struct AnalyticCase {
  const char* name;
  std::function<QkBrep*(const QkContext&)> make;
  std::map<std::string, int> words;  // records written with the analytic records on
  bool solid;
  double size;  // volume of a solid, else area
};

const std::vector<AnalyticCase>& Cases() {
  static const std::vector<AnalyticCase> cases = {
      {"unit cube", [](const QkContext& c) { return solid::Build(c, solid::UnitCube()); },
       {{"plane-surface", 6}, {"straight-curve", 12}}, true, 1.0},
      // Every face of a mirrored B-rep runs against its surface.
      {"mirrored block with a hole",
       [](const QkContext& c) {
         QkBrep* b = solid::Build(c, solid::BlockWithHole());
         EXPECT_EQ(b->Mirror(Frame()), 1000);
         return b;
       },
       {{"plane-surface", 10}, {"straight-curve", 24}}, true, 840.0},
      {"cylinder r 2, h 10",
       [](const QkContext& c) {
         QkCylinder* s = new (c) QkCylinder(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0),
                                            QkVector3d(0, 1, 0), 2.0, 0, 0);
         QkExtent2d height(QkVector2d(0, 0), QkVector2d(360, 10));
         EXPECT_EQ(s->AdjustSTEPUVDomain(height), 1000);
         return OneFace(c, s);
       },
       {{"cone-surface", 1}, {"ellipse-curve", 2}, {"straight-curve", 1}}, false, 40 * kPi},
      {"hemisphere r 3",
       [](const QkContext& c) {
         return OneFace(c, new (c) QkSphere(Frame(), 3.0,
                                            QkExtent2d(QkVector2d(0, 0), QkVector2d(360, 90)), 0));
       },
       {{"sphere-surface", 1}, {"ellipse-curve", 2}}, false, 18 * kPi},
      // A torus has no analytic Gexa form on this road: it stays a B-spline.
      {"half torus 5, 1",
       [](const QkContext& c) {
         const QkAxis2Placement f = Frame();
         return OneFace(c, new (c) QkTorus(f.GetOrigin(), f.GetXAxis(), f.GetYAxis(),
                                           QkExtent2d(QkVector2d(0, 0), QkVector2d(180, 360)),
                                           5.0, 1.0, 0));
       },
       {{"spline-surface", 1}, {"ellipse-curve", 3}}, false, 10 * kPi * kPi},
  };
  return cases;
}

using ZvRuvoAnalyticExportTest = ExportTest;

TEST_F(ZvRuvoAnalyticExportTest, AnalyticKernelGeometryIsWrittenAsAnalyticRecords) {
  static const char* const kAnalyticWords[] = {"plane-surface", "cone-surface", "sphere-surface",
                                               "torus-surface", "straight-curve", "ellipse-curve"};
  for (const bool analytic : {true, false}) {
    for (const AnalyticCase& c : Cases()) {
      SCOPED_TRACE(std::string(c.name) + (analytic ? ", analytic records" : ", B-splines"));
      std::unique_ptr<QkBrep> brep(c.make(context));
      ASSERT_NE(brep, nullptr);
      const qkcheck::BrepCheck before = qkcheck::CheckBrep(*brep);
      ASSERT_EQ(before.solid, c.solid) << before.problem;
      const double size = before.solid ? before.nativeVolume : before.nativeArea;
      ASSERT_NEAR(size, c.size, 1e-6 * c.size);
      ZvRuvoToGexaObject converter(stack(), 1e-6);
      converter.SetRequiresSyncedUVCurves();
      converter.SetOutputAnalyticCurves();
      // A B-spline written for an analytic Gexa surface would need curves in (u, v) that its
      // loops do not carry.
      if (analytic) converter.SetOutputAnalyticSurfaces();
      ZvGexaAbstractSolid* solid = nullptr;
      const ZvResultCode rc = converter.ConvertQkBrep(brep.get(), solid);
      brep.reset();
      // With curves in (u, v), a loop running into a pole leaves a hole there that the repair
      // bridges, which the export reports (2352) while it keeps the solid.
      const bool pole = std::string(c.name).find("sphere") != std::string::npos;
      EXPECT_EQ(rc, !analytic && pole ? 2352 : ZV_OK) << DescribeTrace();
      ASSERT_NE(solid, nullptr);
      const std::string path = Scratch(std::string(c.name) + (analytic ? "-a" : "") + ".sat");
      EXPECT_EQ(WriteSolid(*solid, path, analytic), ZV_OK) << DescribeTrace();
      delete solid;

      const std::map<std::string, int> words = RecordWords(path);
      if (analytic) {
        for (const auto& [word, count] : c.words) {
          const auto at = words.find(word);
          EXPECT_EQ(at == words.end() ? 0 : at->second, count) << word;
        }
        // SAT faces face out of the cube, whichever way their records' normals point.
        if (std::string(c.name) == "unit cube") {
          EXPECT_EQ(FacesFacingAwayFrom(path, QkVector3d(0.5, 0.5, 0.5)), std::make_pair(6, 6));
        }
      } else {
        for (const char* word : kAnalyticWords) EXPECT_EQ(words.count(word), 0u) << word;
      }

      KeepingReceptacle back;
      ASSERT_EQ(ImportBreps(context, path, back), ZV_OK) << path;
      ASSERT_EQ(back.breps.size(), 1u) << path;
      const qkcheck::BrepCheck after = qkcheck::CheckBrep(*back.breps[0]);
      EXPECT_EQ(after.faces, before.faces) << path;
      EXPECT_TRUE(after.valid) << after.problem << " " << path;
      EXPECT_EQ(after.solid, before.solid) << path;
      const double sizeAfter = after.solid ? after.nativeVolume : after.nativeArea;
      EXPECT_NEAR(sizeAfter, size, 1e-7 * size) << path;
    }
  }
}


// The loop of a hemisphere's face runs into the pole along its seam: in (u, v) it leaves a hole
// along the side that shrinks to the pole, which the repair bridges with a vertex use there. The
// export reports the bridged hole (2352) and keeps the solid, and the pole is written as a loop
// of one coedge on an edge without curve, so the body reads back whole.
TEST_F(ZvRuvoAnalyticExportTest, AHoleBridgedAtAPoleIsWrittenAsAVertexLoop) {
  std::unique_ptr<QkBrep> brep(OneFace(
      context,
      new (context) QkSphere(Frame(), 3.0, QkExtent2d(QkVector2d(0, 0), QkVector2d(360, 90)), 0)));
  ZvRuvoToGexaObject converter(stack(), 1e-6);
  converter.SetRequiresSyncedUVCurves();
  ZvGexaAbstractSolid* solid = nullptr;
  EXPECT_EQ(converter.ConvertQkBrep(brep.get(), solid), 2352) << DescribeTrace();
  ASSERT_NE(solid, nullptr);
  std::unique_ptr<ZvGexaAbstractSolid> owned(solid);
  const ZvGexaSolidComponents& store = solid->GetComponents();
  unsigned bridges = 0;
  for (uint32_t l = 0; l < store.GetNumberLoops(); ++l) {
    const ZvGexaSolidLoop* loop = store.GetLoop(l);
    if (loop->IsVertexLoop()) continue;
    for (const ZvGexaSolidEdgeUse* use : loop->p_edge_uses) bridges += use->p_is_edge ? 0 : 1;
  }
  EXPECT_EQ(bridges, 1u);
  const std::string path = Scratch("hemisphere.sat");
  ASSERT_EQ(WriteSolid(*solid, path), ZV_OK) << DescribeTrace();
  EXPECT_EQ(RecordWords(path)["loop"], 2);
  KeepingReceptacle back;
  ASSERT_EQ(ImportBreps(context, path, back), ZV_OK);
  ASSERT_EQ(back.breps.size(), 1u);
  const qkcheck::BrepCheck after = qkcheck::CheckBrep(*back.breps[0]);
  EXPECT_TRUE(after.valid) << after.problem;
  EXPECT_NEAR(after.nativeArea, 18 * kPi, 1e-7 * 18 * kPi);
}


// Memory running out at every allocation of the SAT creator, on its analytic road (the cube's
// planes and straights, the hemisphere's sphere, circle and pole loop) and on its B-spline road
// (the same solids with the analytic records off): every run ends with a code and frees what it
// made, the records of the file included (the sanitizer build checks the heap).
TEST_F(ZvRuvoAnalyticExportTest, EveryAllocationFailingInTheWriterEndsWithACode) {
  for (const char* name : {"unit cube", "hemisphere r 3"}) {
    const AnalyticCase* found = nullptr;
    for (const AnalyticCase& c : Cases())
      if (std::string(c.name) == name) found = &c;
    ASSERT_NE(found, nullptr);
    std::unique_ptr<QkBrep> brep(found->make(context));
    for (const bool analytic : {true, false}) {
      SCOPED_TRACE(std::string(name) + (analytic ? ", analytic records" : ", B-splines"));
      // Converted as for the other tests of each road: analytic surfaces for the analytic one.
      ZvRuvoToGexaObject converter(stack(), 1e-6);
      converter.SetRequiresSyncedUVCurves();
      converter.SetOutputAnalyticCurves();
      if (analytic) converter.SetOutputAnalyticSurfaces();
      ZvGexaAbstractSolid* made = nullptr;
      // The B-spline road bridges the hemisphere's pole in (u, v) and says so (2352).
      const ZvResultCode converted = converter.ConvertQkBrep(brep.get(), made);
      std::unique_ptr<ZvGexaAbstractSolid> solid(made);
      ASSERT_TRUE(converted == ZV_OK || (!analytic && converted == kZvExportedWithProblems))
          << converted;
      ASSERT_NE(made, nullptr);
      // One write with the injection's n-th allocation failing; 0 fails nothing.
      struct Injection {
        const char* name;
        void (*inject)(uint32_t);
        int64_t (*count)();
      };
      const Injection injections[] = {
          {"translator", [](uint32_t n) { ZvFailAllocationAfter(n); },
           [] { return static_cast<int64_t>(ZvAllocationCount()); }},
          {"NURBS stacks", [](uint32_t n) { S_failnt(static_cast<int64_t>(n)); }, S_allocs},
      };
      for (const Injection& injection : injections) {
        SCOPED_TRACE(injection.name);
        auto write = [&](uint32_t failAt) {
          ZvSatFile file;
          ZvGexaSatCreator creator(file, 1e-6, 700u);
          creator.SetStraightWriting(analytic);
          creator.SetCircleWriting(analytic);
          creator.SetAnalyticSurfaceWriting(analytic);
          ZvResultCode rc = creator.Prelude(ZvStdString("analytic.sat"));
          injection.inject(failAt);
          if (rc == ZV_OK) rc = creator.WriteBrep(static_cast<const ZvGexaBrep*>(solid.get()));
          if (rc == ZV_OK) rc = creator.Postlude();
          injection.inject(0);
          return rc;
        };
        const int64_t before = injection.count();
        ASSERT_EQ(write(0), ZV_OK);
        const int64_t allocations = injection.count() - before;
        // The analytic road makes no B-spline, and so may take nothing of the stacks.
        if (injection.count == S_allocs && allocations == 0) continue;
        ASSERT_GT(allocations, 10) << injection.name;
        int64_t failures = 0;
        for (int64_t n = 1; n <= allocations; ++n) {
          SCOPED_TRACE("allocation " + std::to_string(n));
          const ZvResultCode rc = write(static_cast<uint32_t>(n));
          if (rc != ZV_OK) ++failures;
        }
        // Most allocations are needed; a few (spare capacity) may fail unnoticed.
        EXPECT_GT(failures, allocations / 2);
      }
      qkos_ClearTrace();
    }
  }
}


// A whole sphere as a one-face sheet: the face closes on itself, so it cannot be an open shell;
// it comes out as a one-face body closed on itself (the export used to refuse it with 2333).
TEST_F(ZvRuvoAnalyticExportTest, ASheetClosedOnItselfIsAOneFaceBody) {
  for (const bool analytic : {false, true}) {
    SCOPED_TRACE(analytic ? "a sphere record" : "a B-spline record");
    std::unique_ptr<QkBrep> brep(OneFace(
        context, new (context) QkSphere(Frame(), 3.0,
                                        QkExtent2d(QkVector2d(0, 0), QkVector2d(360, 180)), 0)));
    ASSERT_FALSE(qkcheck::CheckBrep(*brep).solid);
    ZvRuvoToGexaObject converter(stack(), 1e-6);
    converter.SetRequiresSyncedUVCurves();
    if (analytic) {
      converter.SetOutputAnalyticCurves();
      converter.SetOutputAnalyticSurfaces();
    }
    ZvGexaAbstractSolid* solid = nullptr;
    // The B-spline road bridges the holes at the poles in (u, v) and reports them (2352).
    EXPECT_EQ(converter.ConvertQkBrep(brep.get(), solid), analytic ? ZV_OK : 2352)
        << DescribeTrace();
    ASSERT_NE(solid, nullptr);
    std::unique_ptr<ZvGexaAbstractSolid> owned(solid);
    ASSERT_EQ(solid->GetMajorType(), kZvGexaMajorBrep);
    const ZvGexaBrep& body = *static_cast<const ZvGexaBrep*>(solid);
    ASSERT_EQ(body.GetClosedShells().size(), 1u);
    EXPECT_EQ(body.CountFaces(), 1u);
    const std::string path = Scratch(analytic ? "sphere-a.sat" : "sphere.sat");
    ASSERT_EQ(WriteSolid(*solid, path, analytic), ZV_OK) << DescribeTrace();
    EXPECT_EQ(RecordWords(path)["sphere-surface"], analytic ? 1 : 0);
    if (analytic) {
      EXPECT_EQ(FacesFacingAwayFrom(path, QkVector3d(0, 0, 0)), std::make_pair(1, 1));
    }
    KeepingReceptacle back;
    ASSERT_EQ(ImportBreps(context, path, back), ZV_OK);
    ASSERT_EQ(back.breps.size(), 1u);
    // Read back as the ball it bounds, facing outwards.
    const qkcheck::BrepCheck after = qkcheck::CheckBrep(*back.breps[0]);
    EXPECT_EQ(after.faces, 1u);
    EXPECT_TRUE(after.valid) << after.problem;
    EXPECT_TRUE(after.solid);
    EXPECT_NEAR(after.nativeVolume, 36 * kPi, 1e-7 * 36 * kPi);
  }
}

}  // namespace
