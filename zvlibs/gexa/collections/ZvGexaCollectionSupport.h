// What the collections share beyond their entries: the union of their objects' boxes.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvGexaObject.h"
#include "ZvGexaTopologySupport.h"

// The union of the boxes of the objects `objectAt(0)` to `objectAt(count - 1)` in that order,
// passing over null ones; six zeros when there is no object. The first failing box ends the walk
// with its code.
template <class ObjectAt>
ZvResultCode ZvUnionOfObjectBoxes(uint32_t count, ObjectAt objectAt, minmaxbox& box) {
  ZvGrowingBox grown;
  for (uint32_t i = 0; i < count; ++i) {
    const ZvGexaObject* object = objectAt(i);
    if (!object) continue;
    minmaxbox one;
    ZV_CHECK(object->GetMinMaxBox(one));
    grown.Add(one);
  }
  if (grown.IsEmpty())
    SetBoxToPoint(ZvMakePoint(0, 0, 0), box);
  else
    box = grown.Get();
  return ZV_OK;
}
