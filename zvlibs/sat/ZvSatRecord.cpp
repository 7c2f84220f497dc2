// The record roots, their common protocol and the renumberer.
#include <new>

#include "ZvFactory.h"
#include "ZvSatFile.h"
#include "ZvSatRecord.h"
#include "ZvSatStream.h"
#include "ZvSatUnknown.h"
#include "ZvStdAutoPtr.h"

// ---- Renumberer ------------------------------------------------------------------------------

ZvResultCode ZvSatRenumberer::EstablishMap(int oldIndex, int newIndex) {
  // Negative indices are refused with the assert failure code before the map is touched.
  ZV_CHECK(zv_assert2(oldIndex >= 0, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  ZV_CHECK(zv_assert2(newIndex >= 0, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  m_map[oldIndex] = newIndex;
  // The map reports a failed allocation only through IsOkay after the insert, so it is checked
  // here and returned as out of memory.
  if (m_map.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

bool ZvSatRenumberer::MappingPresent(int oldIndex) const {
  return m_map.find(oldIndex) != m_map.end();
}

ZvResultCode ZvSatRenumberer::LookupMapping(int oldIndex, int& newIndex) const {
  const auto* found = m_map.find(oldIndex);
  if (found == m_map.end()) ZV_FAIL_WITH(ZV_FAIL);
  newIndex = found->second;
  return ZV_OK;
}

ZvResultCode ZvSatRenumberer::Renumber(int& index) const {
  if (index < 0) return ZV_OK;
  // index serves as both key and result: the key is passed by value, so the write through the
  // reference comes only after the lookup has read it.
  ZV_CHECK(LookupMapping(index, index));
  return ZV_OK;
}

// ---- Entity root -----------------------------------------------------------------------------

ZvResultCode ZvSatEntityBase::Create(ZvSatEntityBase*& out) const {
  out = new (std::nothrow) ZvSatEntityBase();
  if (!out) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode ZvSatEntityBase::MakeCopy(ZvSatEntityBase*& out) const {
  // The auto pointer frees the copy if CopyTo fails; out is set only on success.
  ZvStdAutoPtr<ZvSatEntityBase> copy(new (std::nothrow) ZvSatEntityBase());
  if (!copy.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(CopyTo(copy.get()));
  out = copy.release();
  return ZV_OK;
}

ZvResultCode ZvSatEntityBase::CopyTo(ZvSatEntityBase* target) const {
  if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  target->m_attribute = m_attribute;
  target->m_history = m_history;
  return ZV_OK;
}

ZvResultCode ZvSatEntityBase::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(input.ReadPointer(m_attribute));
  // Files below version 700 carry no history number, so m_history keeps its earlier value (-1 for
  // a new record). Write tests the same version so that the fields line up when read back.
  if (input.GetVersion() >= 700) ZV_CHECK(input.ReadInt(m_history));
  return ZV_OK;
}

ZvResultCode ZvSatEntityBase::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(output.WritePointer(m_attribute));
  if (output.GetVersion() >= 700) ZV_CHECK(output.WriteInt(m_history));
  return ZV_OK;
}

ZvResultCode ZvSatEntityBase::RenumberSatPointers(const ZvSatRenumberer& renumberer) {
  // Only the attribute pointer is a record index; the history number is not renumbered.
  ZV_CHECK(renumberer.Renumber(m_attribute));
  return ZV_OK;
}

const ZvSatEntityBase* ZvSatEntityBase::Get(const ZvSatFile& file, int index) {
  return ZvSatLookupEntity(file, index, kZvSatTagEntityBase);
}

const ZvSatEntityBase* ZvSatLookupEntity(const ZvSatFile& file, int index, ZvSatTypeTag tag) {
  if (!file.EntityPresent(index)) return nullptr;
  const ZvSatEntityBase* record = file.GetEntity(index);
  // An unknown record stands for its inner record, so the tag test is made on that. A null inner
  // record gives null.
  if (record && record->GetType() == kZvSatTagEntityUnknown)
    record = static_cast<const ZvSatEntityUnknown*>(record)->GetInner();
  // For example, ZvSatEntityBase::Get passes kZvSatTagEntityBase, which a plain entity accepts;
  // any other tag it refuses gives null.
  if (record && record->CanSafelyCastToType(tag)) return record;
  return nullptr;
}

// ---- Subtype root ----------------------------------------------------------------------------

ZvResultCode ZvSatSubtype::Create(ZvSatSubtype*& out) const {
  out = new (std::nothrow) ZvSatSubtype();
  if (!out) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode ZvSatSubtype::MakeCopy(ZvSatSubtype*& out) const {
  ZvStdAutoPtr<ZvSatSubtype> copy(new (std::nothrow) ZvSatSubtype());
  if (!copy.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(CopyTo(copy.get()));
  out = copy.release();
  return ZV_OK;
}

ZvResultCode ZvSatSubtype::CopyTo(ZvSatSubtype* target) const {
  if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  target->m_subtypeInteger = m_subtypeInteger;
  target->m_longForm = m_longForm;
  return ZV_OK;
}

bool ZvSatSubtype::HasSubtypeInteger(unsigned int version) const {
  // A long form overrides the version: "exp_par_cur" answers false even from 2600 on, and
  // "int_int_cur" answers true below 2600. A tag without a table entry falls back to the version
  // test.
  if (m_longForm) {
    const ZvSatSubtypeLongForm* form = ZvSatFindSubtypeLongForm(GetType());
    if (form) return form->integerAfterWord;
  }
  return version >= kZvSatSubtypeIntegerVersion;
}

const ZvSatSubtypeLongForm* ZvSatFindSubtypeLongForm(ZvSatTypeTag tag) {
  // Linear scan of the four entries; the first entry with the tag wins.
  for (const ZvSatSubtypeLongForm& form : kZvSatSubtypeLongForms)
    if (form.tag == tag) return &form;
  return nullptr;
}

// The root reads and writes nothing itself: m_subtypeInteger and m_longForm are set and used
// around Read and Write, not by them.
ZvResultCode ZvSatSubtype::Read(ZvSatAbstractInput&) { return ZV_OK; }

ZvResultCode ZvSatSubtype::Write(ZvSatAbstractOutput&) const { return ZV_OK; }

const ZvSatSubtype* ZvSatSubtype::Get(const ZvSatFile&, int) { return nullptr; }
