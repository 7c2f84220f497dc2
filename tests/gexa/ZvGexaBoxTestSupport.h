// The six values of a box in their record order, for comparing a box with a list at once.
#pragma once
#include <array>

#include "ZvGexaNurbs.h"

namespace zvgexatest {

typedef std::array<double, 6> BoxValues;

inline BoxValues ValuesOf(const minmaxbox& box) {
  return {box.xmin, box.xmax, box.ymin, box.ymax, box.zmin, box.zmax};
}

}  // namespace zvgexatest
