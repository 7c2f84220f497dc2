// The surfaces of the fixture file tests/data/gexa/swept-surfaces.gexa, built in code: a pipe and
// a swept surface over small curves.
#pragma once
#include <memory>
#include <vector>

#include "ZvGexaCircle.h"
#include "ZvGexaStraight.h"
#include "ZvGexaSurfaceFixtures.h"
#include "ZvGexaSweptSurface.h"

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
  return objects;
}

}  // namespace zvgexatest
