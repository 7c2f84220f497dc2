// The SAT file: header, record table and the reading and writing of whole files.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "ZvProgressTracker.h"
#include "ZvSatFile.h"
#include "ZvSatStream.h"
#include "ZvSatUnknown.h"
#include "ZvStdAutoPtr.h"

namespace {

// Header versions above this mark a Keelform file; the offset is taken off.
constexpr int32_t kKeelformOffset = 20000;

// "-" followed by a digit: the index word of a record.
bool IsIndexWord(const ZvStdString& word) {
  return word.length() >= 2 && word[0] == '-' && word[1] >= '0' && word[1] <= '9';
}

// The end markers: the standard one, and the one that Keelform files end with.
bool IsAsmEndMarker(const ZvStdString& word) { return word == "End-of-ASM-data"; }
bool IsEndMarker(const ZvStdString& word) {
  return word == "End-of-ACIS-data" || IsAsmEndMarker(word);
}

// The fourth header line (see ZvSatHeader): a lone "T" or "F" where a record would start, and
// the counted string after it when the next token starts with "@" or a digit. Reads nothing
// when the line is not there.
ZvResultCode ReadFourthLine(ZvSatAbstractInput& input, ZvSatHeader& header) {
  char c = 0;
  if (input.AtEndOfInput() || input.PeekChar(c) != ZV_OK || (c != 'T' && c != 'F')) return ZV_OK;
  ZV_CHECK(input.PushMark());
  ZvResultCode rc = input.ReadWord(header.m_fourthLineWord);
  if (rc == ZV_OK && header.m_fourthLineWord != "T" && header.m_fourthLineWord != "F") {
    // A record after all: read again from its start.
    header.m_fourthLineWord = "";
    rc = input.RewindToMark();
  }
  input.PopMark();
  ZV_CHECK(rc);
  if (header.m_fourthLineWord.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  if (header.m_fourthLineWord.length() == 0) return ZV_OK;
  header.m_fourthLineHasText = !input.AtEndOfInput() && input.PeekChar(c) == ZV_OK &&
                               (c == '@' || (c >= '0' && c <= '9'));
  if (header.m_fourthLineHasText) ZV_CHECK(input.ReadString(header.m_fourthLineText));
  return ZV_OK;
}

// The number of an index word: the digits after the minus sign, up to the first non-digit.
// 1001 when it does not fit in 31 bits.
ZvResultCode IndexWordValue(const ZvStdString& word, int32_t& index) {
  int64_t value = 0;
  for (uint32_t i = 1; i < word.length(); ++i) {
    char c = word[i];
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    if (value > INT32_MAX) ZV_FAIL_WITH(ZV_FAIL);
  }
  index = static_cast<int32_t>(value);
  return ZV_OK;
}

ZvResultCode AssignEmpty(ZvStdString& s) {
  s = "";
  if (s.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

// A plain entity record with null attribute pointer and history number.
ZvSatEntityBase* NewPlainRecord() {
  ZvSatEntityBase* record = new (std::nothrow) ZvSatEntityBase();
  if (record) {
    record->SetAttributePointer(-1);
    record->SetHistoryNumber(-1);
  }
  return record;
}

}  // namespace

// ---- Header ----------------------------------------------------------------------------------

ZvSatHeader::ZvSatHeader(const ZvSatHeader& other)
    : m_keelform(other.m_keelform),
      m_version(other.m_version),
      m_recordCount(other.m_recordCount),
      m_bodyCount(other.m_bodyCount),
      m_flags(other.m_flags),
      m_product(other.m_product),
      m_formatVersion(other.m_formatVersion),
      m_date(other.m_date),
      m_units(other.m_units),
      m_resabs(other.m_resabs),
      m_resnor(other.m_resnor),
      m_fourthLineWord(other.m_fourthLineWord),
      m_fourthLineHasText(other.m_fourthLineHasText),
      m_fourthLineText(other.m_fourthLineText) {}

ZvSatHeader& ZvSatHeader::operator=(const ZvSatHeader& other) {
  if (this == &other) return *this;
  m_keelform = other.m_keelform;
  m_version = other.m_version;
  m_recordCount = other.m_recordCount;
  m_bodyCount = other.m_bodyCount;
  m_flags = other.m_flags;
  m_product = other.m_product;
  m_formatVersion = other.m_formatVersion;
  m_date = other.m_date;
  m_units = other.m_units;
  m_resabs = other.m_resabs;
  m_resnor = other.m_resnor;
  m_fourthLineWord = other.m_fourthLineWord;
  m_fourthLineHasText = other.m_fourthLineHasText;
  m_fourthLineText = other.m_fourthLineText;
  return *this;
}

ZvResultCode ZvSatHeader::Read(ZvSatAbstractInput& input) {
  int version = 0;
  ZV_CHECK(input.ReadInt(version));
  m_keelform = version > kKeelformOffset;
  m_version = m_keelform ? version - kKeelformOffset : version;
  ZV_CHECK(input.ReadInt(m_recordCount));
  ZV_CHECK(input.ReadInt(m_bodyCount));
  ZV_CHECK(input.ReadInt(m_flags));
  if (m_version >= 200) {
    ZV_CHECK(input.ReadString(m_product));
    ZV_CHECK(input.ReadString(m_formatVersion));
    ZV_CHECK(input.ReadString(m_date));
    ZV_CHECK(input.ReadReal(m_units));
    ZV_CHECK(input.ReadReal(m_resabs));
    ZV_CHECK(input.ReadReal(m_resnor));
    ZV_CHECK(AssignEmpty(m_fourthLineWord));
    m_fourthLineHasText = false;
    ZV_CHECK(ReadFourthLine(input, *this));
  } else {
    ZV_CHECK(AssignEmpty(m_product));
    ZV_CHECK(AssignEmpty(m_formatVersion));
    ZV_CHECK(AssignEmpty(m_date));
    m_units = -1.0;
    m_resabs = 1e-6;
    m_resnor = 1e-10;
  }
  if (m_version < 0) ZV_FAIL_WITH(ZV_FAIL);
  input.SetVersion(static_cast<unsigned int>(m_version));
  if (m_keelform) input.SetTarnwickKeelformFile();
  return ZV_OK;
}

ZvResultCode ZvSatHeader::Write(ZvSatAbstractOutput& output) const {
  // A Keelform file carries its version with the offset added, as the reader expects.
  int64_t written = static_cast<int64_t>(m_version) + (m_keelform ? kKeelformOffset : 0);
  if (written > INT32_MAX) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(output.WriteInt(static_cast<int>(written)));
  ZV_CHECK(output.WriteInt(static_cast<int>(m_recordCount)));
  ZV_CHECK(output.WriteInt(static_cast<int>(m_bodyCount)));
  ZV_CHECK(output.WriteInt(static_cast<int>(m_flags)));
  ZV_CHECK(output.WriteNewLine());
  if (m_version >= 200) {
    ZV_CHECK(output.WriteString(m_product));
    ZV_CHECK(output.WriteString(m_formatVersion));
    ZV_CHECK(output.WriteString(m_date));
    ZV_CHECK(output.WriteNewLine());
    ZV_CHECK(output.WriteReal(m_units));
    ZV_CHECK(output.WriteReal(m_resabs));
    ZV_CHECK(output.WriteReal(m_resnor));
    ZV_CHECK(output.WriteNewLine());
  }
  if (m_version >= kZvSatFourthLineVersion) {
    if (m_fourthLineWord.IsOkay() != ZV_OK || m_fourthLineText.IsOkay() != ZV_OK)
      ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    if (m_fourthLineWord.length() != 0) {
      ZV_CHECK(output.WriteWord(m_fourthLineWord));
      if (m_fourthLineHasText) ZV_CHECK(output.WriteString(m_fourthLineText));
      ZV_CHECK(output.WriteNewLine());
    }
  }
  if (m_version < 0) ZV_FAIL_WITH(ZV_FAIL);
  output.SetVersion(static_cast<unsigned int>(m_version));
  if (m_keelform) output.SetTarnwickKeelformFile();
  return ZV_OK;
}

// ---- Record table ----------------------------------------------------------------------------

ZvSatData::~ZvSatData() {
  if (m_map) {
    m_map->IsOkay();
    for (Entry* e = m_map->begin(); e != m_map->end(); ++e) delete e->second;
    delete m_map;
  }
  for (uint32_t i = 0; i < m_pendingCount; ++i) delete m_pending[i].record;
  std::free(m_pending);
}

ZvResultCode ZvSatData::EnsureMap() {
  if (m_map) return ZV_OK;
  m_map = new (std::nothrow) Map();
  if (!m_map) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

const ZvSatData::Entry* ZvSatData::Begin() const { return m_map ? m_map->begin() : nullptr; }

const ZvSatData::Entry* ZvSatData::End() const { return m_map ? m_map->end() : nullptr; }

unsigned int ZvSatData::GetNumberEntities() const { return m_map ? m_map->size() : 0; }

bool ZvSatData::EntityPresent(int index) const {
  if (index < 0 || !m_map) return false;
  const Entry* found = m_map->find(static_cast<unsigned int>(index));
  return found != m_map->end() && found->second != nullptr;
}

const ZvSatEntityBase* ZvSatData::GetEntity(int index) const {
  zv_assert(EntityPresent(index), __FILE__, __LINE__);
  return m_map->find(static_cast<unsigned int>(index))->second;
}

ZvSatEntityBase* ZvSatData::GetEntity(int index) {
  zv_assert(EntityPresent(index), __FILE__, __LINE__);
  return m_map->find(static_cast<unsigned int>(index))->second;
}

ZvResultCode ZvSatData::AddEntity(int index, ZvSatEntityBase* record) {
  ZV_CHECK(zv_assert2(index >= 0, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  ZV_CHECK(EnsureMap());
  const unsigned int key = static_cast<unsigned int>(index);
  Entry* found = m_map->find(key);
  if (found != m_map->end()) {
    // The record stored before is no longer held by anyone.
    if (found->second != record) delete found->second;
    found->second = record;
    return ZV_OK;
  }
  // A table whose block cannot grow drops every entry, and with them the only pointers to the
  // records held: when the new entry needs a new block, the larger table is built beside this
  // one and taken over only once it holds every entry, so that on 1002 the table is as it was.
  if (!m_map->HasRoomForOneMore()) {
    Map* grown = new (std::nothrow) Map();
    if (!grown) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    // Twice the room it needs, in one block: the table doubles, and the entries below go in
    // without another allocation.
    const uint32_t held = m_map->size();
    grown->reserve(held < 0x3FFFFFF0u ? 2 * (held + 1) : held + 2);
    for (const Entry* e = m_map->begin(); grown->IsOkay() == ZV_OK && e != m_map->end(); ++e) {
      (*grown)[e->first] = e->second;
      if (grown->IsOkay() != ZV_OK) break;
    }
    if (grown->IsOkay() == ZV_OK) (*grown)[key] = record;
    if (grown->IsOkay() != ZV_OK) {
      delete grown;  // holds pointers only: the records stay with this table
      ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    }
    delete m_map;
    m_map = grown;
    return ZV_OK;
  }
  (*m_map)[key] = record;
  if (m_map->IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode ZvSatData::AddEntity(ZvSatEntityBase* record, int& index) {
  int64_t next = 0;
  if (m_map && m_map->size() != 0) next = static_cast<int64_t>((m_map->end() - 1)->first) + 1;
  if (next > INT32_MAX) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(AddEntity(static_cast<int>(next), record));
  index = static_cast<int>(next);
  return ZV_OK;
}

ZvResultCode ZvSatData::Read(ZvSatAbstractInput& input, unsigned int count,
                             ZvProgressTrackerInterface* tracker) {
  // Records without an index word follow the index read last; the first follows the records
  // already held.
  m_lastIndex = -1;
  if (m_map && m_map->size() != 0) m_lastIndex = (m_map->end() - 1)->first;
  m_pendingCount = 0;
  m_pendingAscending = true;
  ZvResultCode rc = ZV_OK;
  if (count == 0) {
    bool end = false;
    while (!end) {
      rc = ReadEntity(input, end);
      if (rc != ZV_OK) break;
      if (tracker) {
        rc = tracker->Heartbeat();
        if (rc != ZV_OK) break;
      }
    }
  } else {
    ZvProgressTrackerCountdownWrapper countdown(tracker);
    rc = countdown.StartCountdown(count);
    bool end = false;
    unsigned int read = 0;
    while (rc == ZV_OK && read < count) {
      rc = ReadEntity(input, end);
      if (rc != ZV_OK || end) break;
      ++read;
      rc = countdown.Tick();
    }
    if (rc == ZV_OK && end && !m_endMarkerSeen) {
      // The text ended before the announced records and without the end marker: truncated.
      rc = ZV_FAIL;
      ZV_REPORT(rc);
    }
    ZvResultCode endRc = countdown.EndCountdown();
    if (rc == ZV_OK) rc = endRc;
  }
  // The records read so far go into the table, also when the reading failed.
  ZvResultCode stored = StorePending();
  if (rc == ZV_OK) rc = stored;
  if (rc != ZV_OK) ZV_FAIL_WITH(rc);
  return ZV_OK;
}

ZvResultCode ZvSatData::StorePending() {
  Pending* first = m_pending;
  Pending* last = m_pending + m_pendingCount;
  if (!m_pendingAscending) {
    // Equal indices keep the order of the file, so that the first of them is the one kept.
    std::stable_sort(first, last,
                     [](const Pending& a, const Pending& b) { return a.index < b.index; });
  }
  ZvResultCode rc = ZV_OK;
  for (Pending* e = first; e != last; ++e) {
    ZvSatEntityBase* record = e->record;
    e->record = nullptr;
    if (rc == ZV_OK && e != first && e->index == (e - 1)->index) {
      // One file gives every index once.
      rc = ZV_FAIL;
      ZV_REPORT(rc);
    }
    if (rc == ZV_OK) {
      rc = AddEntity(static_cast<int>(e->index), record);
      if (rc == ZV_OK) continue;
      ZV_REPORT(rc);
    }
    delete record;
  }
  m_pendingCount = 0;
  if (rc != ZV_OK) ZV_FAIL_WITH(rc);
  return ZV_OK;
}

ZvResultCode ZvSatData::StoreRead(int32_t index, ZvSatEntityBase* record) {
  ZvStdAutoPtr<ZvSatEntityBase> owned(record);
  if (index < 0) ZV_FAIL_WITH(ZV_FAIL);
  const unsigned int key = static_cast<unsigned int>(index);
  const uint32_t count = m_pendingCount;
  if (count >= kZvSatMaxRecordCount) ZV_FAIL_WITH(ZV_FAIL);
  if (count != 0 && key <= m_pending[count - 1].index) {
    // One file gives every index once: a repeated one that follows directly fails here, any
    // other when the records are stored.
    if (key == m_pending[count - 1].index) ZV_FAIL_WITH(ZV_FAIL);
    m_pendingAscending = false;
  }
  if (count == m_pendingCapacity) {
    // Grown by the runtime's heap, which keeps what it held when it cannot grow.
    uint32_t capacity = count ? count * 2 : 1024;
    Pending* grown = static_cast<Pending*>(std::realloc(m_pending, capacity * sizeof(Pending)));
    if (!grown) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    m_pending = grown;
    m_pendingCapacity = capacity;
  }
  m_pending[count].index = key;
  m_pending[count].record = owned.release();
  m_pendingCount = count + 1;
  m_lastIndex = index;
  return ZV_OK;
}

ZvResultCode ZvSatData::ReadEntity(ZvSatAbstractInput& input, bool& end) {
  end = false;
  m_endMarkerSeen = false;
  m_readingIndex = m_lastIndex + 1;
  if (input.AtEndOfInput()) {
    end = true;
    return ZV_OK;
  }
  // The default index follows the index read last.
  int64_t index = m_lastIndex + 1;
  m_readingIndex = index;
  ZvResultCode rc = input.ReadWord(m_word);
  if (rc == ZV_OUT_OF_MEMORY) ZV_FAIL_WITH(rc);
  if (m_word.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  if (rc != ZV_OK) {
    // A word the reader refused (too long) is no end of the input.
    if (!input.AtEndOfInput()) ZV_FAIL_WITH(rc);
    // The input ends inside the word: only an end marker may stand there.
    end = true;
    m_endMarkerSeen = IsEndMarker(m_word);
    if (m_endMarkerSeen) m_asmEndMarker = IsAsmEndMarker(m_word);
    return ZV_OK;
  }
  if (IsIndexWord(m_word)) {
    int32_t value = 0;
    ZV_CHECK(IndexWordValue(m_word, value));
    index = value;
    m_readingIndex = index;
    ZV_CHECK(input.ReadWord(m_word));
    if (m_word.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  if (IsEndMarker(m_word)) {
    end = true;
    m_endMarkerSeen = true;
    m_asmEndMarker = IsAsmEndMarker(m_word);
    return ZV_OK;
  }
  if (index > INT32_MAX) ZV_FAIL_WITH(ZV_FAIL);

  if (m_word == "#") {
    ZvSatEntityBase* plain = NewPlainRecord();
    if (!plain) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    ZV_CHECK(StoreRead(static_cast<int32_t>(index), plain));
    return ZV_OK;
  }

  ZvSatEntityBase* created = nullptr;
  ZV_CHECK(input.CreateEntityObjectFromName(m_word, created));
  ZvStdAutoPtr<ZvSatEntityBase> record(created);
  if (!record.get()) ZV_FAIL_WITH(ZV_FAIL);
  // The subtypes that the record enters follow those held now; its text can be read again
  // from here.
  ZvSatSubtypeData* subtypes = input.GetSubtypeData();
  const uint32_t subtypesBefore = subtypes ? subtypes->GetCount() : 0;
  ZV_CHECK(input.PushMark());
  input.ClearRefusal();
  rc = record->Read(input);
  if (rc != ZV_OK && rc != ZV_OUT_OF_MEMORY) {
    // A record whose fields cannot be read is kept whole: its word and its text, read again,
    // as an unknown record, so that it is written back as it came and pointers to its index
    // still find a record there; nothing it holds is taken for a value. The subtypes entered
    // by the failed reading go; those of the text take their numbers again. The trace names
    // the record and, where the reader can say, why.
    ReportKeptWhole(rc, index, input.GetRefusal());
    ZvStdString reason(input.GetRefusal());
    record.reset(nullptr);
    if (subtypes) subtypes->TruncateTo(subtypesBefore);
    rc = ReadWhole(input, record);
    if (rc == ZV_OK && reason.IsOkay() != ZV_OK) rc = ZV_OUT_OF_MEMORY;
    if (rc == ZV_OK)
      rc = static_cast<ZvSatEntityUnknown*>(record.get())->SetReadFailure(reason.c_str());
  }
  input.PopMark();
  if (rc != ZV_OK) {
    if (subtypes) subtypes->TruncateTo(subtypesBefore);
    ZV_FAIL_WITH(rc);
  }
  if (input.ReadTerminator() != ZV_OK) {
    // More fields than the class reads: the extra text is dropped (its subtypes still take
    // their numbers, kept whole when they cannot be read).
    ZvStdString skipped;
    input.SetSubtypeMode(ZvSatAbstractInput::kSubtypesRetried);
    rc = input.ReadUnknownData(skipped);
    input.SetSubtypeMode(ZvSatAbstractInput::kSubtypesTyped);
    ZV_CHECK(rc);
    ZV_CHECK(input.ReadTerminator());
  }
  ZV_CHECK(StoreRead(static_cast<int32_t>(index), record.release()));
  return ZV_OK;
}

void ZvSatData::ReportKeptWhole(ZvResultCode code, int64_t index, const char* reason) const {
  char text[400];
  m_word.IsOkay();
  std::snprintf(text, sizeof text, "record %lld (%.100s) kept whole: %s",
                static_cast<long long>(index), m_word.length() ? m_word.c_str() : "",
                reason && reason[0] ? reason : "its fields cannot be read");
  qkos_ErrorMessage(code, __FILE__, static_cast<uint32_t>(__LINE__), text);
}

ZvResultCode ZvSatData::ReadWhole(ZvSatAbstractInput& input,
                                  ZvStdAutoPtr<ZvSatEntityBase>& record) {
  ZvSatEntityUnknown* whole = new (std::nothrow) ZvSatEntityUnknown();
  if (!whole) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  record.reset(whole);
  ZV_CHECK(input.RewindToMark());
  input.SetSubtypeMode(ZvSatAbstractInput::kSubtypesRetried);
  ZvResultCode rc = whole->ReadWhole(m_word, input);
  input.SetSubtypeMode(ZvSatAbstractInput::kSubtypesTyped);
  if (rc != ZV_OK) ZV_FAIL_WITH(rc);
  return ZV_OK;
}

ZvResultCode ZvSatData::WriteEntity(ZvSatAbstractOutput& output, unsigned int index,
                                    const ZvSatEntityBase* record) const {
  ZV_CHECK(output.WriteSequenceNumber(index));
  // The word of an unknown record is written whole, whatever bytes it holds.
  if (record->GetType() == kZvSatTagEntityUnknown)
    ZV_CHECK(output.WriteWord(static_cast<const ZvSatEntityUnknown*>(record)->GetWord()));
  else
    ZV_CHECK(output.WriteWord(record->GetTypeName()));
  ZV_CHECK(record->Write(output));
  ZV_CHECK(output.WriteTerminator());
  return ZV_OK;
}

ZvResultCode ZvSatData::Write(ZvSatAbstractOutput& output) const {
  if (!m_map) return ZV_OK;
  for (const Entry* e = m_map->begin(); e != m_map->end(); ++e) {
    if (e->second) ZV_CHECK(WriteEntity(output, e->first, e->second));
  }
  return ZV_OK;
}

ZvResultCode ZvSatData::Replace(Map* fresh, const ZvSatRenumberer& renumberer) {
  // The records now live in the new table; the old one is discarded without deleting them.
  if (m_map) {
    m_map->swap(*fresh);
    delete fresh;
  } else {
    m_map = fresh;
  }
  for (Entry* e = m_map->begin(); e != m_map->end(); ++e) {
    if (e->second) ZV_CHECK(e->second->RenumberSatPointers(renumberer));
  }
  return ZV_OK;
}

ZvResultCode ZvSatData::RenumberData(const ZvSatRenumberer& renumberer) {
  if (!m_map) return ZV_OK;
  ZvStdAutoPtr<Map> fresh(new (std::nothrow) Map());
  if (!fresh.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (const Entry* e = m_map->begin(); e != m_map->end(); ++e) {
    int newIndex = 0;
    ZV_CHECK(renumberer.LookupMapping(static_cast<int>(e->first), newIndex));
    if (newIndex < 0) ZV_FAIL_WITH(ZV_FAIL);
    (*fresh.get())[static_cast<unsigned int>(newIndex)] = e->second;
    if (fresh->IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  // Two old indices mapped to one new index: the record of the higher old index is stored; the
  // other one is held by nobody any longer and is deleted.
  for (const Entry* e = m_map->begin(); e != m_map->end(); ++e) {
    int newIndex = 0;
    renumberer.LookupMapping(static_cast<int>(e->first), newIndex);
    const Entry* kept = fresh->find(static_cast<unsigned int>(newIndex));
    if (kept->second != e->second) delete e->second;
  }
  ZV_CHECK(Replace(fresh.release(), renumberer));
  return ZV_OK;
}

ZvResultCode ZvSatData::MoveEntitiesUp(const ZvStdSet<unsigned int>& first) {
  if (first.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(EnsureMap());
  ZvSatRenumberer renumberer;
  ZvStdAutoPtr<Map> fresh(new (std::nothrow) Map());
  if (!fresh.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  int32_t next = 0;
  for (const unsigned int* i = first.begin(); i != first.end(); ++i) {
    if (static_cast<int32_t>(*i) < 0 || !EntityPresent(static_cast<int>(*i)))
      ZV_FAIL_WITH(ZV_FAIL);
    (*fresh.get())[static_cast<unsigned int>(next)] = m_map->find(*i)->second;
    if (fresh->IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    ZV_CHECK(renumberer.EstablishMap(static_cast<int>(*i), next));
    ++next;
  }
  for (const Entry* e = m_map->begin(); e != m_map->end(); ++e) {
    if (first.find(e->first) != first.end()) continue;
    (*fresh.get())[static_cast<unsigned int>(next)] = e->second;
    if (fresh->IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    ZV_CHECK(renumberer.EstablishMap(static_cast<int>(e->first), next));
    ++next;
  }
  ZV_CHECK(Replace(fresh.release(), renumberer));
  return ZV_OK;
}

ZvResultCode ZvSatData::ReportUnknownEntityTypes() const {
  if (!m_map) return ZV_OK;
  ZvStdMap<ZvStdString, int32_t> counts;
  for (const Entry* e = m_map->begin(); e != m_map->end(); ++e) {
    if (!e->second || e->second->GetType() != kZvSatTagEntityUnknown) continue;
    const ZvStdString& word = static_cast<const ZvSatEntityUnknown*>(e->second)->GetWord();
    word.IsOkay();
    counts[word] += 1;
    if (counts.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  if (counts.size() == 0) return ZV_OK;
  std::printf("\nUnknown entities in file:\n");
  for (const auto* e = counts.begin(); e != counts.end(); ++e)
    std::printf("%s (%d times)\n", e->first.c_str(), static_cast<int>(e->second));
  std::fflush(stdout);
  return ZV_OK;
}

// ---- File ------------------------------------------------------------------------------------

ZvResultCode ZvSatFile::Read(ZvSatAbstractInput& input, ZvProgressTrackerInterface* tracker) {
  m_readStopIndex = -1;
  ZV_CHECK(m_header.Read(input));
  input.SetSubtypeData(&m_subtypes);
  if (m_header.m_recordCount < 0) ZV_FAIL_WITH(ZV_FAIL);
  ZvResultCode rc =
      m_data.Read(input, static_cast<unsigned int>(m_header.m_recordCount), tracker);
  if (rc != ZV_OK) {
    m_readStopIndex = m_data.GetReadingIndex() < 0 ? 0 : m_data.GetReadingIndex();
    ZV_FAIL_WITH(rc);
  }
  return ZV_OK;
}

ZvResultCode ZvSatFile::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(m_header.Write(output));
  ZV_CHECK(m_data.Write(output));
  ZV_CHECK(output.WriteWord(m_data.GetEndMarker()));
  ZV_CHECK(output.WriteNewLine());
  ZV_CHECK(output.Flush());
  return ZV_OK;
}

ZvResultCode ZvSatFile::ReportUnknownEntityTypes() const {
  ZvResultCode first = m_data.ReportUnknownEntityTypes();
  ZvResultCode second = m_subtypes.ReportUnknownEntityTypes();
  if (first != ZV_OK) ZV_FAIL_WITH(first);
  if (second != ZV_OK) ZV_FAIL_WITH(second);
  return ZV_OK;
}
