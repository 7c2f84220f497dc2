// The type-word factories of the SAT reader and the families' registrations.
#include <cstring>
#include <new>

#include "ZvSatBlend.h"
#include "ZvSatBoundary.h"
#include "ZvSatFactories.h"
#include "ZvSatRegistrations.h"
#include "ZvSatUnknown.h"
#include "ZvStdAutoPtr.h"

// ---- Registrations ---------------------------------------------------------------------------
// Each family registers one prototype per type word of its record classes, in the order of the
// family's word table. Words that no family registers are read as unknown records (entities,
// subtypes) or refused (nested definitions).

ZvResultCode ZvSatEntityBase::BuildObjectFactory(ZvFactory<ZvSatEntityBase>& factory) {
  ZV_CHECK(ZvSatRegisterTopologyRecords(factory));
  ZV_CHECK(ZvSatRegisterAttributeRecords(factory));
  return ZV_OK;
}

ZvResultCode ZvSatSubtype::BuildObjectFactory(ZvFactory<ZvSatSubtype>& factory) {
  ZV_CHECK(ZvSatRegisterIntcurveSubtypes(factory));
  ZV_CHECK(ZvSatRegisterSurfaceSubtypes(factory));
  ZV_CHECK(ZvSatRegisterPcurveSubtypes(factory));
  // The long forms of words: a prototype of the short word's class under each.
  for (const ZvSatSubtypeLongForm& form : kZvSatSubtypeLongForms) {
    ZvSatSubtype* prototype = nullptr;
    ZV_CHECK(factory.Create(ZvStdString(form.shortWord), prototype));
    if (!prototype) ZV_FAIL_WITH(ZV_FAIL);
    ZV_CHECK(factory.Register(ZvStdString(form.longWord), prototype));
  }
  return ZV_OK;
}

ZvResultCode ZvSatCurveBase::BuildObjectFactory(ZvFactory<ZvSatCurveBase>& factory) {
  ZV_CHECK(ZvSatRegisterCurveDefinitions(factory));
  return ZV_OK;
}

// The pcurve family has no words of its own: pcurve definitions are read in place.
ZvResultCode ZvSatPcurveBase::BuildObjectFactory(ZvFactory<ZvSatPcurveBase>&) { return ZV_OK; }

ZvResultCode ZvSatSurfaceBase::BuildObjectFactory(ZvFactory<ZvSatSurfaceBase>& factory) {
  ZV_CHECK(ZvSatRegisterSurfaceDefinitions(factory));
  return ZV_OK;
}

ZvResultCode ZvSatBlendSupportBase::BuildObjectFactory(ZvFactory<ZvSatBlendSupportBase>& factory) {
  ZV_CHECK(ZvSatRegisterBlendSupports(factory));
  return ZV_OK;
}

ZvResultCode ZvSatBoundaryGeomBase::BuildObjectFactory(ZvFactory<ZvSatBoundaryGeomBase>& factory) {
  ZV_CHECK(ZvSatRegisterBoundaryGeoms(factory));
  return ZV_OK;
}

ZvResultCode ZvSatVarRadius::BuildObjectFactory(ZvFactory<ZvSatVarRadius>& factory) {
  ZV_CHECK(ZvSatRegisterVarRadii(factory));
  return ZV_OK;
}

// ---- The set ---------------------------------------------------------------------------------

namespace {

// Fills an empty factory from its family's registrations, then looks the word up.
template <class T>
ZvResultCode Lookup(ZvFactory<T>& factory, const ZvStdString& word, T*& out) {
  out = nullptr;
  if (factory.IsEmpty()) ZV_CHECK(T::BuildObjectFactory(factory));
  ZV_CHECK(factory.Create(word, out));
  return ZV_OK;
}

// The word is the given text (the word must have been checked).
bool WordIs(const ZvStdString& word, const char* text) { return word == text; }

}  // namespace

ZvSatObjectFactories::~ZvSatObjectFactories() = default;

ZvResultCode ZvSatObjectFactories::EnsureCreated(ZvSatObjectFactories*& factories) {
  if (factories) return ZV_OK;
  factories = new (std::nothrow) ZvSatObjectFactories();
  if (!factories) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode ZvSatObjectFactories::CreateEntity(const ZvStdString& word, ZvSatEntityBase*& out) {
  ZV_CHECK(Lookup(m_entities, word, out));
  if (out) return ZV_OK;

  // Unknown word: strip leading parts up to the nearest registered word.
  if (word.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  const char* text = word.c_str();
  const uint32_t length = word.length();
  ZvStdAutoPtr<ZvSatEntityBase> inner;
  uint32_t start = 0;
  // With nothing registered no stripped part can be found.
  if (m_entities.IsEmpty()) start = length;
  while (!inner.get()) {
    const void* dash = start < length ? std::memchr(text + start, '-', length - start) : nullptr;
    start = dash ? static_cast<uint32_t>(static_cast<const char*>(dash) - text) + 1 : length;
    if (start >= length) {
      inner.reset(new (std::nothrow) ZvSatEntityBase());
      if (!inner.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
      break;
    }
    ZvStdString part(text + start, length - start);
    if (part.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    ZvSatEntityBase* found = nullptr;
    ZV_CHECK(m_entities.Create(part, found));
    inner.reset(found);
  }
  ZvStdAutoPtr<ZvSatEntityUnknown> unknown(new (std::nothrow) ZvSatEntityUnknown());
  if (!unknown.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(unknown->Initialise(word, inner.release()));
  out = unknown.release();
  return ZV_OK;
}

ZvResultCode ZvSatObjectFactories::CreateSubtype(const ZvStdString& word, ZvSatSubtype*& out) {
  ZV_CHECK(Lookup(m_subtypes, word, out));
  if (out) {
    // A long form is remembered, so that the subtype is written back in it.
    for (const ZvSatSubtypeLongForm& form : kZvSatSubtypeLongForms)
      if (word == form.longWord) out->m_longForm = true;
    return ZV_OK;
  }
  ZvStdAutoPtr<ZvSatSubtypeUnknown> unknown(new (std::nothrow) ZvSatSubtypeUnknown());
  if (!unknown.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(unknown->SetWord(word));
  out = unknown.release();
  return ZV_OK;
}

ZvResultCode ZvSatObjectFactories::CreateSurface(const ZvStdString& word,
                                                 ZvSatSurfaceBase*& out) {
  ZV_CHECK(Lookup(m_surfaces, word, out));
  if (out) return ZV_OK;
  if (word.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  if (WordIs(word, "null_surface")) return ZV_OK;
  ZV_FAIL_WITH(ZV_FAIL);
}

ZvResultCode ZvSatObjectFactories::CreateCurve(const ZvStdString& word, ZvSatCurveBase*& out) {
  ZV_CHECK(Lookup(m_curves, word, out));
  if (out) return ZV_OK;
  if (word.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  if (WordIs(word, "null_curve")) return ZV_OK;
  ZV_FAIL_WITH(ZV_FAIL);
}

ZvResultCode ZvSatObjectFactories::CreatePcurve(const ZvStdString& word, ZvSatPcurveBase*& out) {
  ZV_CHECK(Lookup(m_pcurves, word, out));
  if (out) return ZV_OK;
  ZV_FAIL_WITH(ZV_FAIL);
}

ZvResultCode ZvSatObjectFactories::CreateBlendSupport(const ZvStdString& word,
                                                      ZvSatBlendSupportBase*& out) {
  ZV_CHECK(Lookup(m_blendSupports, word, out));
  if (out) return ZV_OK;
  ZV_FAIL_WITH(ZV_FAIL);
}

ZvResultCode ZvSatObjectFactories::CreateBoundaryGeom(const ZvStdString& word,
                                                      ZvSatBoundaryGeomBase*& out) {
  ZV_CHECK(Lookup(m_boundaryGeoms, word, out));
  if (out) return ZV_OK;
  ZV_FAIL_WITH(ZV_FAIL);
}

ZvResultCode ZvSatObjectFactories::CreateVarRadius(const ZvStdString& word,
                                                   ZvSatVarRadius*& out) {
  ZV_CHECK(Lookup(m_varRadii, word, out));
  if (out) return ZV_OK;
  ZV_FAIL_WITH(ZV_FAIL);
}
