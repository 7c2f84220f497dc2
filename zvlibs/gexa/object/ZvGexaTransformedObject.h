// A transformed object (major type 0): another object together with a 4 x 4 matrix; it stands
// for its inner object moved by the matrix, which the consumer applies.
//
// Record: the tag "ZvGexaTransformedObject", the inner object's complete record (the null
// record when there is none), then the matrix record (an unset matrix is written as the
// identity). Only 4 x 4 matrices ("3 3 ...") are read.
#pragma once
#include "ZvCommon.h"
#include "ZvGexaObject.h"
#include "ZvGexaStack.h"
#include "ZvStdAutoPtr.h"

class ZvGexaTransformedObject : public ZvGexaObject {
 public:
  // Refers to `object` (may be null) without owning it; the matrix is unset.
  explicit ZvGexaTransformedObject(ZvGexaObject* object = nullptr);
  // Deletes the inner object when it owns it.
  ~ZvGexaTransformedObject() override;

  const ZvGexaObject* GetObject() const { return m_object; }
  // The matrix; unset (M_isrman) until the first Transform.
  const rmatrix* GetTransform() const { return &m_matrix; }
  bool OwnsObject() const { return m_ownsObject; }
  // Deletes the inner object when owned and takes over the holder's object.
  void AssumeObject(ZvStdAutoPtr<ZvGexaObject>& object);

  // The inner object's; 1001 without one.
  ZvResultCode IsOkay() const override;
  ZvGexaObjectMajorType GetMajorType() const override { return kZvGexaMajorTransformedObject; }
  // A copy with the same matrix and no attributes. It refers to the same inner object, which
  // must outlive it, unless this object owns its inner object: the copy then owns a copy.
  ZvResultCode MakeCopy(ZvGexaObject*& copy) const override;
  // The inner object's box, moved by the matrix when it is set; 1001 without an inner object.
  ZvResultCode GetMinMaxBox(minmaxbox& box) const override;
  // The first matrix is copied, each later one composed after it (matrix = m · matrix).
  ZvResultCode Transform(const rmatrix* matrix) override;
  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;

 private:
  ZvGexaObject* m_object;
  bool m_ownsObject;
  ZvGexaStack m_stack;  // the matrix's storage
  rmatrix m_matrix;
};
