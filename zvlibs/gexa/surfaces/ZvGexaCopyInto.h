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

// A copy of `source` (which must be given: null gives 1001) replaces and deletes the object that
// the raw owning pointer `slot` held; on failure the slot is unchanged.
template <class Object>
ZvResultCode ZvGexaCopyMember(const Object* source, Object*& slot) {
  if (!source) ZV_FAIL_WITH(ZV_FAIL);
  ZvStdAutoPtr<Object> holder;
  ZV_CHECK(ZvGexaCopyInto(source, holder));
  delete slot;
  slot = holder.release();
  return ZV_OK;
}
