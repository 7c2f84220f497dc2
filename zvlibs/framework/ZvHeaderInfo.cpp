// Header information, layers and notes.
#include "ZvHeaderInfo.h"

#include "ZvStdAutoPtr.h"

// ---- ZvLayerInfo -----------------------------------------------------------------------------

ZvResultCode ZvLayerInfo::SetName(const ZvStdString& name) {
  // A name in the error state is refused before the assignment, so m_name keeps its old text.
  if (name.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  m_name = name;
  if (m_name.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode ZvLayerInfo::MakeCopy(ZvLayerInfo*& copy) const {
  // The auto pointer deletes the new layer if SetName fails; release hands it to the caller only
  // once name and level are set.
  ZvStdAutoPtr<ZvLayerInfo> made(new ZvLayerInfo);
  if (made.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(made->SetName(m_name));
  made->SetIGESLevel(m_igesLevel);
  copy = made.release();
  return ZV_OK;
}

// ---- ZvHeaderInfo ----------------------------------------------------------------------------

ZvHeaderInfo::~ZvHeaderInfo() {
  // Deleting a null entry does nothing, so null notes need no check.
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
  // Swapping with an empty map releases the old block, and a room of 0 makes the next AddLayer
  // rebuild the table.
  ZvStdMap<int32_t, ZvLayerInfo*> empty;
  m_layers.swap(empty);
  m_layerRoom = 0;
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

// Each setter passes on the failure of ZvOptional::Set, which leaves the present flag as Set
// leaves it.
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
  // A table that fails to grow would forget its notes: the larger table is built beside it.
  ZvResultCode rc = ZvAppendKeepingOnFailure(m_notes, m_noteRoom, note);
  if (rc != ZV_OK) ZV_FAIL_WITH(rc);
  return ZV_OK;
}

bool ZvHeaderInfo::AreNotesPresent() const {
  return m_notes.IsOkay() == ZV_OK && m_notes.size() != 0;
}

ZvResultCode ZvHeaderInfo::AddLayer(int32_t number, ZvLayerInfo* layer) {
  if (m_layers.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // The same pointer stored again is not deleted, so it stays valid in the table.
  LayerEntry* existing = m_layers.find(number);
  if (existing != m_layers.end()) {
    if (existing->second != layer) delete existing->second;
    existing->second = layer;
    return ZV_OK;
  }
  const uint32_t count = m_layers.size();
  // For example, with room 16 and 14 layers the fifteenth goes in here; with 15 layers the
  // sixteenth rebuilds the table.
  if (count + 1 < m_layerRoom) {
    // The table has room: the new entry goes in without an allocation.
    m_layers[number] = layer;
    if (m_layers.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    return ZV_OK;
  }
  // A table that fails to grow would forget its layers: the larger table is built beside it and
  // taken over only when it holds every layer. Its block doubles, so n additions cost O(n)
  // entry copies in all.
  ZvStdMap<int32_t, ZvLayerInfo*> grown;
  for (const LayerEntry* entry = m_layers.begin(); entry != m_layers.end(); ++entry) {
    grown[entry->first] = entry->second;
    // Returning here leaves m_layers and the room untouched, and `layer` stays the caller's.
    if (grown.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  grown[number] = layer;
  if (grown.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  m_layers.swap(grown);
  // Starts at 16 and doubles until it is at least count + 1: count 0 or 15 gives 16, count 16
  // gives 32.
  uint32_t slots = 16;
  while (slots < count + 1) slots *= 2;
  m_layerRoom = slots;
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
    // Copying the absent optional clears the flag without allocating, so this branch cannot fail.
    target = source;  // absent now; the old text stays behind the cleared flag
    return ZV_OK;
  }
  ZV_CHECK(target.Set(source.Get()));
  return ZV_OK;
}

}  // namespace

ZvResultCode ZvHeaderInfo::CopyFrom(const ZvHeaderInfo& other) {
  // Without this check DeleteLayers would empty the very table the loop below reads from.
  if (&other == this) return ZV_OK;

  // A failure on any step below leaves the fields copied before it in place, so the header is then
  // partly copied.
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
    // Null notes of `other` are skipped rather than copied.
    if (!other.m_notes[k]) continue;
    ZvGenericNote* copy = nullptr;
    ZV_CHECK(other.m_notes[k]->MakeCopy(copy));
    // A MakeCopy that reports success but gives no note becomes ZV_FAIL.
    if (!copy) ZV_FAIL_WITH(ZV_FAIL);
    ZvResultCode rc = AddNote(copy);
    if (rc != ZV_OK) {
      // AddNote leaves the note with the caller on failure, so it is deleted here.
      delete copy;
      ZV_FAIL_WITH(rc);
    }
  }

  // The old layers go before copying, so the table is replaced rather than merged; they are gone
  // even if `other`'s table then proves to be in the error state.
  DeleteLayers();
  if (other.m_layers.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (const LayerEntry* entry = other.m_layers.begin(); entry != other.m_layers.end(); ++entry) {
    if (!entry->second) continue;
    ZvLayerInfo* copy = nullptr;
    // On failure MakeCopy gives no layer back, so there is nothing to delete.
    ZV_CHECK(entry->second->MakeCopy(copy));
    ZvResultCode rc = AddLayer(entry->first, copy);
    if (rc != ZV_OK) {
      // AddLayer leaves the layer with the caller on failure, so it is deleted here.
      delete copy;
      ZV_FAIL_WITH(rc);
    }
  }
  return ZV_OK;
}
