// Transformed objects.
#include "ZvGexaTransformedObject.h"

#include "ZvCoordinateSystem.h"
#include "ZvGexaBoxKnotWeight.h"
#include "ZvGexaRecords.h"
#include "ZvGexaSerialize.h"

ZvGexaTransformedObject::ZvGexaTransformedObject(ZvGexaObject* object)
    : m_object(object), m_ownsObject(false) {
  M_inirma(&m_matrix);
}

ZvGexaTransformedObject::~ZvGexaTransformedObject() {
  if (m_ownsObject) delete m_object;
}

// When the holder already holds this object's own inner object, the check keeps it from being
// deleted before it is taken back; afterwards the object owns whatever the holder held, null
// included.
void ZvGexaTransformedObject::AssumeObject(ZvStdAutoPtr<ZvGexaObject>& object) {
  if (m_ownsObject && m_object != object.get()) delete m_object;
  m_object = object.release();
  m_ownsObject = true;
}

ZvResultCode ZvGexaTransformedObject::IsOkay() const {
  if (!m_object) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(m_object->IsOkay());
  return ZV_OK;
}

ZvResultCode ZvGexaTransformedObject::MakeCopy(ZvGexaObject*& copy) const {
  ZvStdAutoPtr<ZvGexaObject> inner;
  // An owned inner object is copied first, so the copy never shares it; a borrowed one is handed
  // to the new object below as a plain reference.
  if (m_ownsObject && m_object) {
    ZvGexaObject* innerCopy = nullptr;
    ZvResultCode rc = m_object->MakeCopy(innerCopy);
    inner.reset(innerCopy);
    if (rc != ZV_OK) ZV_FAIL_WITH(rc);
  }
  ZvStdAutoPtr<ZvGexaObject> holder(new ZvGexaTransformedObject(m_ownsObject ? nullptr : m_object));
  ZV_CHECK(holder.IsOkay());
  ZvGexaTransformedObject* made = static_cast<ZvGexaTransformedObject*>(holder.get());
  if (m_ownsObject) made->AssumeObject(inner);
  // The new object's matrix is unset, so this first Transform copies the matrix rather than
  // composing it; an unset matrix stays unset in the copy.
  if (!M_isrman(&m_matrix)) ZV_CHECK(made->Transform(&m_matrix));
  copy = holder.release();
  return ZV_OK;
}

ZvResultCode ZvGexaTransformedObject::GetMinMaxBox(minmaxbox& box) const {
  if (!m_object) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(m_object->GetMinMaxBox(box));
  // Only a set matrix moves the box; an unset one stands for no move.
  if (!M_isrman(&m_matrix)) TransformBox(box, &m_matrix);
  return ZV_OK;
}

ZvResultCode ZvGexaTransformedObject::Transform(const rmatrix* matrix) {
  ZV_CHECK(TransformTransform(m_matrix, matrix, m_stack()));
  return ZV_OK;
}

ZvResultCode ZvGexaTransformedObject::Serialize(ZvLowLevelAsciiOutput& output) const {
  ZvGexaRecordWriter writer(output);
  ZV_CHECK(writer.Tag("ZvGexaTransformedObject"));
  ZV_CHECK(::Serialize(m_object, output));
  ZV_CHECK(ZvGexaWriteMatrix(writer, m_matrix));
  return ZV_OK;
}

ZvResultCode ZvGexaTransformedObject::UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) {
  ZvStdAutoPtr<ZvGexaObject> inner;
  ZV_CHECK(::UnSerialize(reader, stack, inner));
  // The inner object is taken over before the matrix is read, so a failed matrix read still leaves
  // it owned and deleted with this object.
  AssumeObject(inner);
  // The record's entries go into 4 x 4 storage of the object's own.
  if (M_isrman(&m_matrix)) ZV_CHECK(ZvNurbsResult(M_getrma(&m_matrix, 3, 3, 0, 4, m_stack())));
  ZvGexaRecordReader fields(reader);
  ZV_CHECK(ZvGexaReadMatrix(fields, m_matrix));
  return ZV_OK;
}
