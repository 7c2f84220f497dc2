// Copying an owned part of a surface definition into a holder.
#pragma once
#include "ZvCommon.h"
#include "ZvStdAutoPtr.h"

// A copy of `source` (a curve or surface, through its typed MakeCopy) replaces the content of
// `holder`; a null source empties it. On failure the holder is unchanged and a copy handed over
// before its attributes failed is deleted.
template <class Object>
ZvResultCode ZvGexaCopyInto(const Object* source, ZvStdAutoPtr<Object>& holder) {
  if (!source) {
    holder.reset();
    return ZV_OK;
  }
  Object* copy = nullptr;
  ZvResultCode rc = source->MakeCopy(copy);
  ZvStdAutoPtr<Object> made(copy);
  if (rc != ZV_OK) ZV_FAIL_WITH(rc);
  holder.reset(made.release());
  return ZV_OK;
}
