// Builders and record helpers of the blend and N-sided surface tests.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ZvGexaBlendSurface.h"
#include "ZvGexaCircle.h"
#include "ZvGexaCylinder.h"
#include "ZvGexaFixtures.h"
#include "ZvGexaNSidedSurface.h"
#include "ZvGexaNurbsSurface.h"
#include "ZvGexaPlane.h"
#include "ZvGexaStraight.h"
#include "ZvInternalStringStream.h"

namespace zvgexatest {

// The record of a blend part written by its free writer (null: the null record).
template <class Part>
std::string PartText(const Part* part) {
  ZvStdString text;
  ZvInternalStringOutput output(text);
  EXPECT_EQ(Serialize(part, output), ZV_OK);
  return Std(text);
}

// Reads one part record of the text through the family's free reader.
template <class Part>
ZvResultCode ReadPart(const std::string& text, stacks* stack, ZvStdAutoPtr<Part>& holder) {
  TextSource source(text);
  ZvLowLevelAsciiReader reader(true);
  ZV_CHECK(reader.AttachInput(source));
  ZV_CHECK(UnSerialize(reader, stack, holder));
  return ZV_OK;
}

// One object record of the text.
inline ZvResultCode ReadObject(const std::string& text, stacks* stack,
                               ZvStdAutoPtr<ZvGexaObject>& holder) {
  TextSource source(text);
  ZvLowLevelAsciiReader reader(true);
  ZV_CHECK(reader.AttachInput(source));
  ZV_CHECK(UnSerialize(reader, stack, holder));
  return ZV_OK;
}

inline minmaxbox Box(double x0, double x1, double y0, double y1, double z0, double z1) {
  minmaxbox b;
  b.xmin = x0;
  b.xmax = x1;
  b.ymin = y0;
  b.ymax = y1;
  b.zmin = z0;
  b.zmax = z1;
  return b;
}

// The unbounded plane z = c (standard axes).
inline ZvGexaPlane* PlaneZ(double c = 0) {
  ZvGexaPlane* plane = new ZvGexaPlane;
  EXPECT_EQ(plane->SetPlane(P(0, 0, c), P(1, 0, 0), P(0, 1, 0)), ZV_OK);
  return plane;
}

// The plane z = 0 bounded to the square 0..side.
inline ZvGexaPlane* FinitePlane(double side) {
  ZvGexaPlane* plane = PlaneZ();
  EXPECT_EQ(plane->BoundInfinite(0, side, 0, side), ZV_OK);
  return plane;
}

// A cylinder of radius 1 about the z axis, 0 <= z <= 4.
inline ZvGexaCylinder* FiniteCylinder() {
  ZvGexaCylinder* cylinder = new ZvGexaCylinder;
  ZvCoordinateSystem frame;
  EXPECT_EQ(frame.SetStandardSystem(P(0, 0, 0)), ZV_OK);
  EXPECT_EQ(cylinder->SetCylinder(frame, 1, 1, 0, 4, 1), ZV_OK);
  return cylinder;
}

// A quarter circle of radius r about the origin in the plane z = 0.
inline ZvGexaCircle* Circle(double r) {
  ZvGexaCircle* circle = new ZvGexaCircle;
  EXPECT_EQ(circle->SetCircle(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), r, 0, 1.5707963267948966),
            ZV_OK);
  return circle;
}

// New supports owning the surface or curve (may be null).
inline ZvGexaBlendSupportBase* SurfaceSupport(ZvGexaSurface* surface) {
  ZvStdAutoPtr<ZvGexaSurface> held(surface);
  return new ZvGexaBlendSupportSurface(held);
}

inline ZvGexaBlendSupportBase* CurveSupport(ZvGexaCurve* curve) {
  ZvStdAutoPtr<ZvGexaCurve> held(curve);
  return new ZvGexaBlendSupportCurve(held);
}

// The parts a blend is created from, with defaults that tests change before Make.
struct BlendParts {
  ZvStdAutoPtr<ZvGexaBlendSupportBase> left, right;
  std::unique_ptr<ZvGexaCurve> spine;
  bool infiniteSpine = false, spineReversed = false;
  double leftOffset = 1, rightOffset = 2, fitTolerance = 0.01;
  ZvStdAutoPtr<ZvGexaBlendRadiusBase> leftRadius, rightRadius;
  ZvStdAutoPtr<ZvGexaBlendCrossSection> crossSection;

  ZvResultCode Create(ZvGexaBlendSurface& blend) {
    return blend.Create(left, right, spine.get(), infiniteSpine, spineReversed, leftOffset,
                        rightOffset, leftRadius, rightRadius, crossSection, fitTolerance);
  }
  std::unique_ptr<ZvGexaBlendSurface> Make() {
    std::unique_ptr<ZvGexaBlendSurface> blend(new ZvGexaBlendSurface);
    EXPECT_EQ(Create(*blend), ZV_OK);
    return blend;
  }
};

// A blend between a finite plane and a finite cylinder along a straight spine, with a
// two-radii law on the left, a NURBS law on the right and a thumbweight cross section.
inline std::unique_ptr<ZvGexaBlendSurface> VariableBlend() {
  BlendParts parts;
  parts.left.reset(SurfaceSupport(FinitePlane(10)));
  parts.right.reset(SurfaceSupport(FiniteCylinder()));
  parts.spine.reset(new ZvGexaStraight(P(0, 0, 0), P(5, 0, 0)));
  ZvStdAutoPtr<ZvGexaCurve> law(new ZvGexaStraight(P(1, 0, 0), P(3, 0, 0)));
  parts.leftRadius.reset(new ZvGexaBlendRadiusTwoRadii(true, 0, 10, 1, 3));
  parts.rightRadius.reset(new ZvGexaBlendRadiusNurbs(false, 0, 1, law));
  parts.crossSection.reset(new ZvGexaBlendCrossSection);
  parts.crossSection->SetThumbWeights(0.25, 0.75);
  return parts.Make();
}

}  // namespace zvgexatest
