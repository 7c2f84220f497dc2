// The fit tolerance the SAT creator writes with a surface's NURBS form: the deviation the form
// achieves, measured, never the tolerance asked when the form is made.
#include <gtest/gtest.h>

#include <cmath>

#include "ZvGexaCircle.h"
#include "ZvGexaPlane.h"
#include "ZvGexaSatCreator.h"
#include "ZvGexaStack.h"
#include "ZvGexaSweptSurface.h"
#include "ZvGexaTorus.h"
#include "ZvSatFile.h"
#include "ZvSatGeometry.h"
#include "ZvSatSurfaceSubtypes.h"

namespace {

// The fit tolerance of the spline record the creator wrote for the surface at `tol`.
double WrittenFitTolerance(const ZvGexaSurface& s, double tol) {
  ZvSatFile file;
  ZvGexaSatCreator creator(file, 1e-6, 700u);
  EXPECT_EQ(creator.Prelude(ZvStdString("deviation.sat")), ZV_OK);
  int index = -1;
  EXPECT_EQ(creator.WriteSurface(&s, tol, index), ZV_OK);
  const ZvSatEntityBase* record = file.GetEntity(index);
  if (!record || !record->CanSafelyCastToType(kZvSatTagEntitySpline)) return -1;
  const ZvSatSubtype* subtype = static_cast<const ZvSatEntitySpline*>(record)->m_definition.subtype;
  if (!subtype || subtype->GetType() != kZvSatTagSubtypeExactsur) return -1;
  return static_cast<const ZvSatSubtypeExactsur*>(subtype)->m_fullTolerance;
}

TEST(ZvGexaSatCreatorDeviationTest, TheFitToleranceWrittenIsTheDeviationMeasured) {
  ZvCoordinateSystem frame;
  // A pipe of radius 1 around a quarter of the circle of radius 5: its form lies farther from
  // the tube than the tolerance asked, since the sweep works to 100 times it.
  ZvGexaCircle arc;
  ASSERT_EQ(arc.SetCircle(frame, 5, 0, 1.5707963267948966), ZV_OK);
  ZvGexaPipeSurface pipe;
  ASSERT_EQ(pipe.Create(&arc, 1), ZV_OK);
  ZvGexaPlane plane;
  ASSERT_EQ(plane.SetPlane(ZvMakePoint(0, 0, 0), ZvMakeVector(1, 0, 0), ZvMakeVector(0, 1, 0), 0,
                           2, 0, 3),
            ZV_OK);
  ZvGexaTorus torus;
  ASSERT_EQ(torus.SetTorus(frame, 5, 1), ZV_OK);
  const double tol = 1e-6;
  for (const ZvGexaSurface* s : {static_cast<const ZvGexaSurface*>(&pipe),
                                 static_cast<const ZvGexaSurface*>(&plane),
                                 static_cast<const ZvGexaSurface*>(&torus)}) {
    SCOPED_TRACE(s->GetMinorType());
    ZvGexaStack stack;
    surface* form = nullptr;
    double measured = -1;
    ASSERT_EQ(s->MakeMeasuredNurbs(stack(), tol, form, measured), ZV_OK);
    const double written = WrittenFitTolerance(*s, tol);
    EXPECT_EQ(written, measured);
    EXPECT_NE(written, tol);
    if (s == &pipe) {
      // The pipe's form, checked against the tube: the fit tolerance holds every point.
      double u0 = 0, u1 = 0, v0 = 0, v1 = 0, worst = 0;
      ASSERT_EQ(U_surpar(form, &u0, &u1, &v0, &v1), 0);
      for (int i = 0; i <= 100; ++i)
        for (int j = 0; j <= 100; ++j) {
          point p;
          ASSERT_EQ(N_surevn(form, u0 + (u1 - u0) * i / 100, v0 + (v1 - v0) * j / 100,
                             i < 100 ? 1 : 2, j < 100 ? 1 : 2, &p),
                    0);
          worst = std::fmax(worst, std::fabs(std::hypot(std::hypot(p.x, p.y) - 5, p.z) - 1));
        }
      EXPECT_GT(written, tol);
      EXPECT_LE(worst, written * (1 + 1e-6));
    } else {
      EXPECT_LT(written, 1e-12);  // exact forms
    }
  }
}

}  // namespace
