// A point of a surface-surface intersection chart: the 3D point and its parameters on the
// first and on the second surface. The containers copy it as plain words.
#pragma once
#include "qk/QkVector2d.h"
#include "qk/QkVector3d.h"

struct ZvSurfaceSurfaceIntersectionPoint {
  QkVector3d point;
  QkVector2d uvFirst;
  QkVector2d uvSecond;
};
