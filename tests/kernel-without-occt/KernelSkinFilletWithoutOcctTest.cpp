// Skinning, corner filling and the fillet solver built without OCCT: each answers 1001 "not
// available in this build" and leaves its outputs as they were.
#include <gtest/gtest.h>

#include <string>

#include "qk/QkAxis2Placement.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkFilletSolver.h"
#include "qk/QkFilletTopology.h"
#include "qk/QkPlane.h"
#include "qk/QkSurface.h"
#include "qk/qkos.h"

namespace {

// Passes only if exactly one trace entry is present, so each refused call must be followed by this
// check before the next one. It clears the trace on the way out.
void ExpectNotAvailable(const char* what) {
  const std::vector<QkosTraceEntry>& trace = qkos_GetTrace();
  ASSERT_EQ(trace.size(), 1u) << what;
  EXPECT_EQ(trace[0].code, 1001) << what;
  EXPECT_EQ(trace[0].text, std::string("not available in this build")) << what;
  qkos_ClearTrace();
}

// Three straight sections at z = 0, 1 and 2, with section parameters 0, 1 and 2.
TEST(KernelSkinFilletWithoutOcct, SkinningIsNotAvailable) {
  QkContext context;
  QkTA<QkBSplineCurve*> sections;
  QkTA<double> params;
  for (int i = 0; i < 3; ++i) {
    QkBSplineCurve* line = nullptr;
    ASSERT_EQ(QkBSplineCurve::CreateLineSegment(context, 3, QkVector3d(0, 0, i), QkVector3d(1, 0, i),
                                                line, 0),
              1000);
    sections.Add(line);
    params.Add(i);
  }
  // The trace is cleared after the sections are built, so only the skinning call can fill it.
  qkos_ClearTrace();
  QkSurface* slots[2] = {nullptr, nullptr};
  QkBSplineSurface* made = nullptr;
  EXPECT_EQ(QkBSplineSurface::CreateSkinnedSurface(context, sections, 1, QK_V_PARAM, 0.0, nullptr,
                                                   nullptr, 0, params, slots, made, 3),
            1001);
  EXPECT_EQ(made, nullptr);
  ExpectNotAvailable("CreateSkinnedSurface");
  // The test owns the sections and deletes them itself.
  for (uint32_t i = 0; i < sections.GetSize(); ++i) delete sections[i];
}

TEST(KernelSkinFilletWithoutOcct, CornerFillingIsNotAvailable) {
  QkContext context;
  QkTA<QkCurve*> curves;
  QkTA<QkOrTy> orientations;
  QkTA<QkBSplineCurve*> uvCurves;
  QkTA<QkSurface*> supports;
  QkTA<QkBSplineSurface*> patches;
  // Every input list is empty; the call answers 1001 just the same and leaves patches empty.
  EXPECT_EQ(QkBSplineSurface::CreateCornerBlend(context, curves, orientations, uvCurves, supports,
                                                1e-5, 0.03490658503988659, patches),
            1001);
  EXPECT_EQ(patches.GetSize(), 0u);
  ExpectNotAvailable("CreateCornerBlend");
  QkBSplineSurface* surface = nullptr;
  EXPECT_EQ(QkBSplineSurface::CreateCornerBlendSurface(context, curves, orientations, uvCurves,
                                                       supports, 1e-5, 0.03490658503988659, surface),
            1001);
  EXPECT_EQ(surface, nullptr);
  ExpectNotAvailable("CreateCornerBlendSurface");
}

// A constant radius of 1.
class UnitLaw : public QkFilletLaw {
 public:
  int32_t Evaluate(double, const QkExtent1d&, int, double* out) const override {
    // The value is 1, and the two further slots are zeroed.
    out[0] = 1.0;
    out[1] = out[2] = 0.0;
    return 1000;
  }
};

TEST(KernelSkinFilletWithoutOcct, TheFilletSolverAndItsGeneratorsAreNotAvailable) {
  QkContext context;
  // This plane lies in x = 0 and the next in y = 0. They meet along the z axis, where the spine
  // runs from z = 0 to z = 10.
  QkPlane xPlane(QkVector3d(0, -4, 0), QkVector3d(0, 1, 0), QkVector3d(0, 0, 1), QkVector2d(1, 1),
                 QkExtent2d(QkVector2d(0, 0), QkVector2d(4, 10)));
  QkPlane yPlane(QkVector3d(-4, 0, 0), QkVector3d(0, 0, 1), QkVector3d(1, 0, 0), QkVector2d(1, 1),
                 QkExtent2d(QkVector2d(0, 0), QkVector2d(10, 4)));
  QkBSplineCurve* spine = nullptr;
  ASSERT_EQ(QkBSplineCurve::CreateLineSegment(context, 3, QkVector3d(0, 0, 0), QkVector3d(0, 0, 10),
                                              spine, 0),
            1000);
  UnitLaw law;
  QkCircularCrossSectionFSG circular(0, 1e-3, 0, 0);
  QkLinearCrossSectionFSG linear;
  qkos_ClearTrace();
  // Both generators go through the same checks.
  for (QkFilletSurfaceGenerator* generator : {static_cast<QkFilletSurfaceGenerator*>(&circular),
                                              static_cast<QkFilletSurfaceGenerator*>(&linear)}) {
    // A fresh solver is built for each generator, so GetFilletGeoms sees only the records of this
    // iteration.
    QkVariableRadiusSpineFS solver(context, 1e-5, 0.5235987755982988, 0.017453292519943295,
                                   &xPlane, &yPlane, -1, -1, spine, law, 0);
    solver.SetFilletSurfaceGenerator(generator);
    EXPECT_EQ(solver.CalcSurfaceFilletGeomWSpine(QkExtent1d(0, 1)), 1001);
    ExpectNotAvailable("CalcSurfaceFilletGeomWSpine");
    EXPECT_EQ(solver.CalcSurfaceFilletGeomWSpineSteping(QkExtent1d(0, 1), 100), 1001);
    ExpectNotAvailable("CalcSurfaceFilletGeomWSpineSteping");
    // The failed calculation leaves its one record, without a surface.
    QkTA<QkFilletGeom*> geoms;
    // Both failed calculations together leave a single record, marked failed and without a
    // surface.
    EXPECT_EQ(solver.GetFilletGeoms(geoms), 1000);
    ASSERT_EQ(geoms.GetSize(), 1u);
    EXPECT_EQ(geoms[0]->GetFilletSurface(), nullptr);
    EXPECT_EQ(geoms[0]->GetStatus(), QK_FIL_STATUS_FAILED);
    geoms.RemoveAll();
    QkBSplineCurve* section = nullptr;
    EXPECT_EQ(generator->CreateCrossSection(context, &xPlane, &yPlane, nullptr, nullptr,
                                            QkVector3d(-1, -1, 0), QkVector3d(0, -1, 0),
                                            QkVector3d(-1, 0, 0), 1.0, section),
              1001);
    EXPECT_EQ(section, nullptr);
    ExpectNotAvailable("CreateCrossSection");
    QkTA<QkTsectPnt*> points;
    QkBSplineSurface* made = nullptr;
    // The solver is passed by reference, and only the two planes are given among the optional
    // inputs.
    EXPECT_EQ(generator->CreateSurface(solver, nullptr, nullptr, nullptr, points, &xPlane, nullptr,
                                       &yPlane, nullptr, made),
              1001);
    EXPECT_EQ(made, nullptr);
    ExpectNotAvailable("CreateSurface");
  }
  QkBSplineSurface* made = nullptr;
  // The spine is passed in all three curve positions. Only the circular generator is tried here.
  EXPECT_EQ(circular.CreateSurfaceFromCurves(context, *spine, *spine, *spine, 1e-6, 0, nullptr,
                                             nullptr, nullptr, nullptr, made),
            1001);
  EXPECT_EQ(made, nullptr);
  ExpectNotAvailable("CreateSurfaceFromCurves");
  // The spine is deleted last, after every solver that referred to it has gone out of scope.
  delete spine;
}

}  // namespace
