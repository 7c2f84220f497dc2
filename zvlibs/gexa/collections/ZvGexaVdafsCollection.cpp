// The VDAFS collection.
#include "ZvGexaVdafsCollection.h"

ZvResultCode ZvGexaVdafsCollection::GetObject(const ZvStdString& name,
                                              ZvGexaObject*& object) const {
  // The presence test comes first, so a name whose entry holds null still succeeds and hands back
  // that null.
  if (!HasEntry(name)) ZV_FAIL_WITH(ZV_FAIL);
  object = FindObject(name);
  return ZV_OK;
}

ZvResultCode ZvGexaVdafsCollection::MakeCopy(ZvGexaVdafsCollection*& copy) const {
  return CopyCollection(*this, copy);
}

ZvResultCode ZvGexaVdafsCollection::MakeCopy(ZvGexaObject*& copy) const {
  return ZvGexaForwardCopy(*this, copy);
}
