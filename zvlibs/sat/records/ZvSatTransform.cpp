// The matrix and transf data and the "transform" record.
#include "ZvSatTransform.h"

#include <new>

#include "ZvSatFile.h"
#include "ZvSatStream.h"
#include "ZvStdAutoPtr.h"

// ---- Matrix ----------------------------------------------------------------------------------

ZvResultCode ZvSatMatrix::Create(ZvSatMatrix*& out) const {
  // A new default matrix, not a copy of this one; the caller owns it.
  out = new (std::nothrow) ZvSatMatrix();
  if (!out) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode ZvSatMatrix::MakeCopy(ZvSatMatrix*& out) const {
  // The auto pointer frees the new matrix if CopyTo fails, so `out` is set only on success.
  ZvStdAutoPtr<ZvSatMatrix> copy(new (std::nothrow) ZvSatMatrix());
  if (!copy.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(CopyTo(copy.get()));
  out = copy.release();
  return ZV_OK;
}

ZvResultCode ZvSatMatrix::CopyTo(ZvSatMatrix* target) const {
  if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  for (int i = 0; i < 3; ++i) target->m_rows[i] = m_rows[i];
  return ZV_OK;
}

ZvResultCode ZvSatMatrix::Read(ZvSatAbstractInput& input) {
  // Three vectors in row order; Write emits them in the same order, so a written matrix reads back
  // unchanged.
  for (int i = 0; i < 3; ++i) ZV_CHECK(input.ReadVector(m_rows[i]));
  return ZV_OK;
}

ZvResultCode ZvSatMatrix::Write(ZvSatAbstractOutput& output) const {
  for (int i = 0; i < 3; ++i) ZV_CHECK(output.WriteVector(m_rows[i]));
  return ZV_OK;
}

const ZvSatMatrix* ZvSatMatrix::Get(const ZvSatFile&, int) { return nullptr; }

ZvResultCode ZvSatMatrix::BuildObjectFactory(ZvFactory<ZvSatMatrix>&) { return ZV_OK; }

// ---- Transf ----------------------------------------------------------------------------------

ZvResultCode ZvSatTransf::Create(ZvSatTransf*& out) const {
  // A new default transf, with scale 1 and all flags false, not a copy; the caller owns it.
  out = new (std::nothrow) ZvSatTransf();
  if (!out) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode ZvSatTransf::MakeCopy(ZvSatTransf*& out) const {
  ZvStdAutoPtr<ZvSatTransf> copy(new (std::nothrow) ZvSatTransf());
  if (!copy.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(CopyTo(copy.get()));
  out = copy.release();
  return ZV_OK;
}

ZvResultCode ZvSatTransf::CopyTo(ZvSatTransf* target) const {
  if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  // The matrix goes through its own CopyTo; the vector, scale and flags are copied by assignment.
  ZV_CHECK(m_matrix.CopyTo(&target->m_matrix));
  target->m_translation = m_translation;
  target->m_scale = m_scale;
  target->m_rotate = m_rotate;
  target->m_reflect = m_reflect;
  target->m_shear = m_shear;
  return ZV_OK;
}

ZvResultCode ZvSatTransf::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(m_matrix.Read(input));
  ZV_CHECK(input.ReadVector(m_translation));
  ZV_CHECK(input.ReadReal(m_scale));
  // Each flag is one of two words, the word for false given first. Read and Write must keep these
  // six fields in the same order.
  ZV_CHECK(input.ReadLogical(m_rotate, "no_rotate", "rotate"));
  ZV_CHECK(input.ReadLogical(m_reflect, "no_reflect", "reflect"));
  ZV_CHECK(input.ReadLogical(m_shear, "no_shear", "shear"));
  return ZV_OK;
}

ZvResultCode ZvSatTransf::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(m_matrix.Write(output));
  ZV_CHECK(output.WriteVector(m_translation));
  ZV_CHECK(output.WriteReal(m_scale));
  ZV_CHECK(output.WriteLogical(m_rotate, "no_rotate", "rotate"));
  ZV_CHECK(output.WriteLogical(m_reflect, "no_reflect", "reflect"));
  ZV_CHECK(output.WriteLogical(m_shear, "no_shear", "shear"));
  return ZV_OK;
}

const ZvSatTransf* ZvSatTransf::Get(const ZvSatFile&, int) { return nullptr; }

ZvResultCode ZvSatTransf::BuildObjectFactory(ZvFactory<ZvSatTransf>&) { return ZV_OK; }

// ---- Transform record ------------------------------------------------------------------------

ZV_SAT_TOPOLOGY_ENTITY_DEFINE(ZvSatEntityTransform)

ZvResultCode ZvSatEntityTransform::CopyTo(ZvSatEntityTransform* target) const {
  // A null target counts as an assertion failure, not as bad input.
  if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  ZV_CHECK(ZvSatEntityBase::CopyTo(target));
  ZV_CHECK(m_transf.CopyTo(&target->m_transf));
  return ZV_OK;
}

ZvResultCode ZvSatEntityTransform::Read(ZvSatAbstractInput& input) {
  // The entity root's fields come first in the record and the transf follows; Write keeps the same
  // order.
  ZV_CHECK(ZvSatEntityBase::Read(input));
  ZV_CHECK(m_transf.Read(input));
  return ZV_OK;
}

ZvResultCode ZvSatEntityTransform::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatEntityBase::Write(output));
  ZV_CHECK(m_transf.Write(output));
  return ZV_OK;
}
