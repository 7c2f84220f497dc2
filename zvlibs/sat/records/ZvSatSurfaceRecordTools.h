// Private helpers of the blend, boundary, curve and spline-surface subtype record classes: the
// common bodies of creation, copying and typed lookup, owned-member copies and reads, word tests
// and lists that grow as their items are read.
#pragma once
#include <cstdint>
#include <new>

#include "ZvCommon.h"
#include "ZvSatStream.h"
#include "ZvSatSurfaceDefs.h"
#include "ZvShieldedPointerVector.h"
#include "ZvStdAutoPtr.h"
#include "ZvStdString.h"
#include "ZvStdVector.h"

// Create and MakeCopy (through the class's CopyTo); out is left alone on failure.
#define ZV_SAT_CREATE_AND_COPY_BODIES(Class, Root)                   \
  ZvResultCode Class::Create(Root*& out) const {                     \
    out = new (std::nothrow) Class();                                \
    if (!out) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);                        \
    return ZV_OK;                                                    \
  }                                                                  \
  ZvResultCode Class::MakeCopy(Root*& out) const {                   \
    ZvStdAutoPtr<Class> copy(new (std::nothrow) Class());            \
    if (!copy.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);                 \
    ZV_CHECK(CopyTo(copy.get()));                                    \
    out = copy.release();                                            \
    return ZV_OK;                                                    \
  }

// The above and the typed lookup of a class that never stands in the record table.
#define ZV_SAT_RECORD_COMMON_BODIES(Class, Root) \
  ZV_SAT_CREATE_AND_COPY_BODIES(Class, Root)     \
  const Class* Class::Get(const ZvSatFile&, int) { return nullptr; }

// Type tag, type word and the tags a class may be cast to.
#define ZV_SAT_RECORD_TYPE_BODIES(Class, Tag, Word, ...)                       \
  ZvSatTypeTag Class::GetType() const { return Tag; }                          \
  const char* Class::GetTypeName() const { return Word; }                      \
  bool Class::CanSafelyCastToType(ZvSatTypeTag tag) const {                    \
    static const ZvSatTypeTag tags[] = {Tag, __VA_ARGS__};                     \
    for (ZvSatTypeTag t : tags)                                                \
      if (t == tag) return true;                                               \
    return false;                                                              \
  }

namespace zvsatrec {

// True when the word is usable and equal to the text.
inline bool WordIs(const ZvStdString& word, const char* text) {
  return word.IsOkay() == ZV_OK && word == text;
}

// Replaces the owned object in `target` by a deep copy of `source` (null stays null), for objects
// whose MakeCopy answers a pointer of their family root. On failure the target keeps what it held.
template <class T, class Root>
ZvResultCode ReplaceByRootCopy(const T* source, T*& target) {
  Root* copy = nullptr;
  if (source) {
    ZvResultCode rc = source->MakeCopy(copy);
    if (rc != ZV_OK) {
      ZV_REPORT(rc);
      return rc;
    }
  }
  T* old = target;
  target = static_cast<T*>(copy);
  delete old;
  return ZV_OK;
}

// As above for objects whose MakeCopy answers their own type.
template <class T>
ZvResultCode ReplaceByCopy(const T* source, T*& target) {
  return ReplaceByRootCopy<T, T>(source, target);
}

// Frees the owned object in `target` and puts a deep copy of `source` there (null stays null);
// on failure the target is left null.
template <class T>
ZvResultCode CopyOwned(const T* source, T*& target) {
  delete target;
  target = nullptr;
  if (!source) return ZV_OK;
  T* copy = nullptr;
  ZV_CHECK(source->MakeCopy(copy));
  target = copy;
  return ZV_OK;
}

// Assigns a string; 1002 when the copy is left in its error state.
inline ZvResultCode CopyWord(const ZvStdString& source, ZvStdString& target) {
  target = source;
  if (target.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

// Stores a freshly read nested object (also a partly read one) in its owned place.
template <class T>
void Adopt(T*& place, T* object) {
  if (place == object) return;
  T* old = place;
  place = object;
  delete old;
}

// Reads a nested object with the input's reader for its family into its owned place; a partly
// read one is kept there too.
template <class T>
ZvResultCode ReadOwned(ZvSatAbstractInput& input, ZvResultCode (ZvSatAbstractInput::*reader)(T*&),
                       T*& place) {
  T* object = nullptr;
  ZvResultCode rc = (input.*reader)(object);
  Adopt(place, object);
  ZV_CHECK(rc);
  return ZV_OK;
}

template <class Curve>
ZvResultCode ReadOwnedCurve(ZvSatAbstractInput& input, Curve*& place) {
  return ReadOwned(input, &ZvSatAbstractInput::ReadCurve, place);
}

template <class Surface>
ZvResultCode ReadOwnedSurface(ZvSatAbstractInput& input, Surface*& place) {
  return ReadOwned(input, &ZvSatAbstractInput::ReadSurface, place);
}

// Appends one value; 1002 when the list cannot grow.
template <class T>
ZvResultCode Append(ZvStdVector<T>& list, const T& value) {
  list.push_back(value);
  if (list.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

// Appends an owned object (null allowed); when the list cannot grow the object is deleted and
// the call answers 1002; the objects held so far stay held.
template <class T>
ZvResultCode AppendOwned(ZvShieldedPointerVector<T>& list, T* object) {
  if (list.PushBack(object) != ZV_OK) {
    delete object;
    ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  return ZV_OK;
}

// A count read from a file: at least zero, else 1001.
inline ZvResultCode ReadCount(ZvSatAbstractInput& input, int& count) {
  ZV_CHECK(input.ReadInt(count));
  if (count < 0) ZV_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

}  // namespace zvsatrec
