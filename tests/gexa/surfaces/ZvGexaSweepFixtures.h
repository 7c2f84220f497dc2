// The surfaces of the fixture file tests/data/gexa/swept-surfaces.gexa, built in code: a pipe, a
// swept surface, a swept taper and two ortho surfaces (bounded and not) over small parts.
#pragma once
#include <memory>
#include <vector>

#include "ZvGexaCircle.h"
#include "ZvGexaOrthoSurface.h"
#include "ZvGexaStraight.h"
#include "ZvGexaSurfaceFixtures.h"
#include "ZvGexaSweptSurface.h"
#include "ZvGexaSweptTaperSurface.h"

namespace zvgexatest {

inline std::vector<std::unique_ptr<ZvGexaObject>> SweepFixtureObjects() {
  std::vector<std::unique_ptr<ZvGexaObject>> objects;
  const ZvGexaStraight spine(P(1, 2, 3), P(4, 8, 9));
  auto pipe = std::make_unique<ZvGexaPipeSurface>();
  EXPECT_EQ(pipe->Create(&spine, 0.75), ZV_OK);
  objects.push_back(std::move(pipe));
  ZvCoordinateSystem start;
  EXPECT_EQ(start.SetSystem(P(5, 0, 0), P(0, 0, 1), P(1, 0, 0), P(0, 1, 0)), ZV_OK);
  ZvGexaCircle profile;
  EXPECT_EQ(profile.SetCircle(start, 1.25, 0, kPi), ZV_OK);
  ZvCoordinateSystem world;
  ZvGexaCircle path;
  EXPECT_EQ(path.SetCircle(world, 5, 0, kPi / 2), ZV_OK);
  auto swept = std::make_unique<ZvGexaSweptSurface>();
  EXPECT_EQ(swept->Create(&profile, &path, start), ZV_OK);
  objects.push_back(std::move(swept));
  // The parts of the normal sweeps: a cylinder with a circle around it and its line in (u, v).
  ZvGexaCylinder cylinder;
  EXPECT_EQ(cylinder.SetCylinder(TiltedFrame(), 2, 2, -1, 3, 1), ZV_OK);
  ZvGexaCircle around;
  EXPECT_EQ(around.SetCircle(TiltedFrame(), 2, 0.5, 2.5), ZV_OK);
  const ZvGexaStraight uv(P(28.6478897565412, 0, 0), P(143.239448782706, 0, 0));
  auto taper = std::make_unique<ZvGexaSweptTaperSurface>();
  EXPECT_EQ(taper->Set(&cylinder, &around, &uv, P(0.25, -0.5, 0.125), 0.1, 0.99498743710662, 1.5,
                       -2, 4),
            ZV_OK);
  objects.push_back(std::move(taper));
  for (double vEnd : {2.5, -1.0}) {
    auto ortho = std::make_unique<ZvGexaOrthoSurface>();
    EXPECT_EQ(ortho->Set(&cylinder, &around, &uv, 0.75, -1, vEnd), ZV_OK);
    objects.push_back(std::move(ortho));
  }
  return objects;
}

}  // namespace zvgexatest
