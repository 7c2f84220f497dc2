// Header information, layers and notes.
#include "ZvHeaderInfo.h"

#include "ZvStdAutoPtr.h"

// ---- ZvLayerInfo -----------------------------------------------------------------------------

ZvResultCode ZvLayerInfo::SetName(const ZvStdString& name) {
  if (name.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  m_name = name;
  if (m_name.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode ZvLayerInfo::MakeCopy(ZvLayerInfo*& copy) const {
  ZvStdAutoPtr<ZvLayerInfo> made(new ZvLayerInfo);
  if (made.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(made->SetName(m_name));
  made->SetIGESLevel(m_igesLevel);
  copy = made.release();
  return ZV_OK;
}

// ---- ZvHeaderInfo ----------------------------------------------------------------------------

ZvHeaderInfo::~ZvHeaderInfo() {
  if (m_notes.IsOkay() == ZV_OK) {
    for (uint32_t k = 0; k < m_notes.size(); ++k) delete m_notes[k];
  }
  DeleteLayers();
}

void ZvHeaderInfo::DeleteLayers() {
  if (m_layers.IsOkay() != ZV_OK) return;
  for (LayerEntry* entry = m_layers.begin(); entry != m_layers.end(); ++entry) {
    delete entry->second;
    entry->second = nullptr;
  }
  ZvStdMap<int32_t, ZvLayerInfo*> empty;
  m_layers.swap(empty);
}

ZvResultCode ZvHeaderInfo::SetGlobalTolerance(double tolerance) {
  m_tolerance = tolerance;
  return ZV_OK;
}

void ZvHeaderInfo::GetGlobalUnits(ZvUnits& units, double& factor) const {
  units = m_units.Get().first;
  factor = m_units.Get().second;
}

ZvResultCode ZvHeaderInfo::SetGlobalUnits(ZvUnits units, double factor) {
  m_units = ZvStdPair<ZvUnits, double>(units, factor);
  return ZV_OK;
}

#define ZV_TEXT_SETTER(Name, member)                           \
  ZvResultCode ZvHeaderInfo::Set##Name(const ZvStdString& text) { \
    ZV_CHECK(member.Set(text));                                \
    return ZV_OK;                                              \
  }

ZV_TEXT_SETTER(ProductName, m_productName)
ZV_TEXT_SETTER(SoftwareName, m_softwareName)
ZV_TEXT_SETTER(PreprocessorName, m_preprocessorName)
ZV_TEXT_SETTER(Author, m_author)
ZV_TEXT_SETTER(Organization, m_organization)
ZV_TEXT_SETTER(Date, m_date)

#undef ZV_TEXT_SETTER

ZvResultCode ZvHeaderInfo::AddNote(ZvGenericNote* note) {
  if (m_notes.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // A table that fails to grow forgets its elements: the notes held so far are kept in a second
  // list until the append has succeeded, so that none of them is lost.
  ZvStdVector<ZvGenericNote*> held(m_notes);
  if (held.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  m_notes.push_back(note);
  if (m_notes.IsOkay() != ZV_OK) {
    for (uint32_t k = 0; k < held.size(); ++k) delete held[k];
    ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  return ZV_OK;
}

bool ZvHeaderInfo::AreNotesPresent() const {
  return m_notes.IsOkay() == ZV_OK && m_notes.size() != 0;
}

ZvResultCode ZvHeaderInfo::AddLayer(int32_t number, ZvLayerInfo* layer) {
  if (m_layers.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  LayerEntry* existing = m_layers.find(number);
  if (existing != m_layers.end()) {
    if (existing->second != layer) delete existing->second;
    existing->second = layer;
    return ZV_OK;
  }
  // A table that fails to grow forgets its entries: the layers held so far are kept in a list
  // until the new entry is in, so that none of them is lost.
  ZvStdVector<ZvLayerInfo*> held;
  for (LayerEntry* entry = m_layers.begin(); entry != m_layers.end(); ++entry) {
    held.push_back(entry->second);
    if (held.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  ZvLayerInfo*& slot = m_layers[number];
  if (m_layers.IsOkay() != ZV_OK) {
    for (uint32_t k = 0; k < held.size(); ++k) delete held[k];
    ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  slot = layer;
  return ZV_OK;
}

const ZvLayerInfo* ZvHeaderInfo::GetLayer(int32_t number) const {
  if (m_layers.IsOkay() != ZV_OK) return nullptr;
  const LayerEntry* entry = m_layers.find(number);
  return entry == m_layers.end() ? nullptr : entry->second;
}

const ZvHeaderInfo::LayerEntry* ZvHeaderInfo::LayersBegin() const {
  (void)m_layers.IsOkay();
  return m_layers.begin();
}

const ZvHeaderInfo::LayerEntry* ZvHeaderInfo::LayersEnd() const {
  (void)m_layers.IsOkay();
  return m_layers.end();
}

namespace {

ZvResultCode CopyText(ZvOptional<ZvStdString>& target, const ZvOptional<ZvStdString>& source) {
  if (!source.IsDataPresent()) {
    target = source;  // absent now; the old text stays behind the cleared flag
    return ZV_OK;
  }
  ZV_CHECK(target.Set(source.Get()));
  return ZV_OK;
}

}  // namespace

ZvResultCode ZvHeaderInfo::CopyFrom(const ZvHeaderInfo& other) {
  if (&other == this) return ZV_OK;

  m_tolerance = other.m_tolerance;
  m_units = other.m_units;
  ZV_CHECK(CopyText(m_productName, other.m_productName));
  ZV_CHECK(CopyText(m_softwareName, other.m_softwareName));
  ZV_CHECK(CopyText(m_preprocessorName, other.m_preprocessorName));
  ZV_CHECK(CopyText(m_author, other.m_author));
  ZV_CHECK(CopyText(m_organization, other.m_organization));
  // The date is not copied: this header keeps its own.

  if (other.m_notes.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (uint32_t k = 0; k < other.m_notes.size(); ++k) {
    if (!other.m_notes[k]) continue;
    ZvGenericNote* copy = nullptr;
    ZV_CHECK(other.m_notes[k]->MakeCopy(copy));
    if (!copy) ZV_FAIL_WITH(ZV_FAIL);
    ZvResultCode rc = AddNote(copy);
    if (rc != ZV_OK) {
      delete copy;
      ZV_FAIL_WITH(rc);
    }
  }

  DeleteLayers();
  if (other.m_layers.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (const LayerEntry* entry = other.m_layers.begin(); entry != other.m_layers.end(); ++entry) {
    if (!entry->second) continue;
    ZvLayerInfo* copy = nullptr;
    ZV_CHECK(entry->second->MakeCopy(copy));
    ZvResultCode rc = AddLayer(entry->first, copy);
    if (rc != ZV_OK) {
      delete copy;
      ZV_FAIL_WITH(rc);
    }
  }
  return ZV_OK;
}
