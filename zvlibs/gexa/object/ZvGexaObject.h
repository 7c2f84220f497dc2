// The root of the neutral geometry model: every point, frame, annotation, transformed object,
// curve, surface and topology object is a ZvGexaObject. It gives each object its major type,
// the virtual operations (validity, copy, box, transform, text record) and its attribute chain.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvGexaAttribute.h"
#include "ZvGexaNurbs.h"

class ZvLowLevelAsciiOutput;
class ZvLowLevelAsciiReader;
class ZvCoordinateSystem;

// The family of an object. Callers dispatch on it and then cast to the family's base class
// (4: ZvGexaCurve, 5: ZvGexaSurface). No other value is ever returned.
enum ZvGexaObjectMajorType : int32_t {
  kZvGexaMajorTransformedObject = 0,
  kZvGexaMajorPoint = 1,
  kZvGexaMajorCoordinateSystem = 2,
  kZvGexaMajorAnnotation = 3,
  kZvGexaMajorCurve = 4,
  kZvGexaMajorSurface = 5,
  kZvGexaMajorTrimLoop = 6,
  kZvGexaMajorTrimmedSurface = 7,
  kZvGexaMajorShell = 8,
  kZvGexaMajorBrep = 9,
  kZvGexaMajorNMTBrep = 10,
  kZvGexaMajorIgesCollection = 11,
  kZvGexaMajorVdafsCollection = 12,
  kZvGexaMajorColoredCollection = 13,
  kZvGexaMajorAssemblyInstance = 14,
  kZvGexaMajorMesh = 15,
};

class ZvGexaObject : public ZvNewDelete {
 public:
  ZvGexaObject() : m_firstAttribute(nullptr) {}
  // Deletes the attribute chain.
  virtual ~ZvGexaObject();
  // Objects are copied only through MakeCopy.
  ZvGexaObject(const ZvGexaObject&) = delete;
  ZvGexaObject& operator=(const ZvGexaObject&) = delete;

  // 1000 when the object is usable, else the code of what is wrong.
  virtual ZvResultCode IsOkay() const;
  virtual ZvGexaObjectMajorType GetMajorType() const = 0;
  // A new object of the same class and geometry, owned by the caller. Whether the attributes
  // come along is each class's rule.
  virtual ZvResultCode MakeCopy(ZvGexaObject*& copy) const = 0;
  // An axis-aligned box containing the object (x min, x max, y min, y max, z min, z max).
  virtual ZvResultCode GetMinMaxBox(minmaxbox& box) const = 0;
  // Applies a 4 x 4 matrix to the geometry in place; the matrix lives only for the call.
  // Attributes are not touched.
  virtual ZvResultCode Transform(const rmatrix* matrix) = 0;
  // The text record, tag line first. The base writes nothing.
  virtual ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const;
  // Reads the fields after the tag into a default-constructed object, building NURBS records
  // on `stack`. The base reads nothing.
  virtual ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack);

  // ---- Attribute chain --------------------------------------------------------------------

  ZvGexaAttribute* GetFirstAttribute() { return m_firstAttribute; }
  const ZvGexaAttribute* GetFirstAttribute() const { return m_firstAttribute; }
  // Hands the whole chain to the caller; the object keeps none.
  ZvGexaAttribute* ReleaseAttributes();
  // Deletes the chain and takes `chain` (may be null) instead.
  void ResetAttributes(ZvGexaAttribute* chain);
  // Appends one attribute or a chain and takes ownership; a kind already present is reported
  // (2339) and appended all the same. Null ends the process.
  void AddAttribute(ZvGexaAttribute* attribute);
  // Unlinks one attribute without deleting it; the caller owns it. Nothing changes when it is
  // not in the chain. Null ends the process.
  void RemoveAttribute(ZvGexaAttribute* attribute);
  // Replaces the chain by a copy of `chain` (null deletes the chain). On failure the code is
  // returned and the chain is as it was.
  ZvResultCode MimicAttributes(const ZvGexaAttribute* chain);
  // The same with the other object's chain; `other` must not be null.
  ZvResultCode MimicAttributes(const ZvGexaObject* other);
  // Appends a copy of `chain` (null changes nothing). On failure the chain is as it was.
  ZvResultCode AddMimickedAttributes(const ZvGexaAttribute* chain);
  ZvResultCode AddMimickedAttributes(const ZvGexaObject* other);

  // Takes the object's coordinates as local coordinates of `frame` and moves the object into
  // global coordinates (through its own Transform).
  ZvResultCode SystemTransform(const ZvCoordinateSystem& frame);

 private:
  ZvGexaAttribute* m_firstAttribute;
};

// The last steps of a class's typed MakeCopy: `made` (null when its allocation failed: 1002) is
// handed to the caller, then receives a copy of the source's attributes, whose failure is
// returned with the copy already handed over.
template <class Object>
ZvResultCode ZvGexaHandOverCopy(Object* made, const ZvGexaObject& source, Object*& copy) {
  if (!made) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  copy = made;
  ZV_CHECK(made->MimicAttributes(&source));
  return ZV_OK;
}

// The object form of MakeCopy over the typed one: whatever the typed form handed over is handed
// on, also when its attributes failed.
template <class Object>
ZvResultCode ZvGexaForwardCopy(const Object& source, ZvGexaObject*& copy) {
  Object* typed = nullptr;
  ZvResultCode rc = source.MakeCopy(typed);
  if (typed) copy = typed;
  if (rc != ZV_OK) ZV_FAIL_WITH(rc);
  return ZV_OK;
}
