// The subtype table of a SAT file and the table of subtypes already written.
#include <cstdio>
#include <new>

#include "ZvSatRecord.h"
#include "ZvSatStream.h"
#include "ZvSatSubtypeData.h"
#include "ZvSatUnknown.h"

// ---- Reading side ----------------------------------------------------------------------------

ZvSatSubtypeData::~ZvSatSubtypeData() {
  m_subtypes.IsOkay();
  for (uint32_t i = 0; i < m_subtypes.size(); ++i) delete m_subtypes[i];
}

ZvResultCode ZvSatSubtypeData::AddSubtype(ZvSatSubtype* subtype, unsigned int& number) {
  ZV_CHECK(zv_assert2(subtype != nullptr, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  uint32_t count = m_subtypes.size();
  if (!m_subtypes.HasRoomFor(count + 1)) {
    // A vector that cannot grow drops what it holds, here the only pointers to the subtypes:
    // the larger table is built beside this one and taken over once it holds them all, so
    // that on 1002 the table is as it was.
    ZvStdVector<ZvSatSubtype*> grown;
    grown.reserve(count < 0x3FFFFFF0u ? 2 * (count + 1) : count + 2);
    if (grown.IsOkay() == ZV_OK) grown.insert(grown.end(), m_subtypes.begin(), m_subtypes.end());
    if (grown.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    m_subtypes.swap(grown);
  }
  m_subtypes.push_back(subtype);
  if (m_subtypes.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  number = count;
  return ZV_OK;
}

ZvSatSubtype* const* ZvSatSubtypeData::Begin() const { return m_subtypes.begin(); }

ZvSatSubtype* const* ZvSatSubtypeData::End() const { return m_subtypes.end(); }

uint32_t ZvSatSubtypeData::GetCount() const { return m_subtypes.size(); }

ZvSatSubtype* ZvSatSubtypeData::GetSubtype(uint32_t n) const { return m_subtypes[n]; }

bool ZvSatSubtypeData::IsOpen(uint32_t n) const {
  for (uint32_t i = 0; i < m_depth; ++i) {
    if (m_open[i] == n) return true;
  }
  return false;
}

ZvResultCode ZvSatSubtypeData::ReadSubtype(ZvSatAbstractInput& input, ZvSatSubtype*& subtype) {
  subtype = nullptr;
  ZV_CHECK(input.ReadSubtypeStart());
  // The word is done with before a definition reads its body, so one string serves every
  // level of nesting.
  ZvStdString& word = m_word;
  ZV_CHECK(input.ReadWord(word));
  if (word.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZvSatSubtype* result = nullptr;
  if (word == "ref") {
    unsigned int n = 0;
    ZV_CHECK(input.ReadInt(n));
    const uint32_t count = m_subtypes.size();
    // The listing is printed once, when the record is first read.
    if (n >= count && input.GetSubtypeMode() == ZvSatAbstractInput::kSubtypesTyped) {
      for (uint32_t i = 0; i < count; ++i) {
        if (m_subtypes[i])
          std::printf("ref %i = %s\n", static_cast<int>(i), m_subtypes[i]->GetTypeName());
        else
          std::printf("ref %i = NULL\n", static_cast<int>(i));
      }
      std::fflush(stdout);
    }
    if (n >= count) ZV_FAIL_WITH(ZV_FAIL);
    // A subtype whose body is still being read cannot be used inside itself: that would make
    // it contain itself.
    if (IsOpen(n)) ZV_FAIL_WITH(ZV_FAIL);
    if (!m_subtypes[n]) ZV_FAIL_WITH(ZV_FAIL);
    result = m_subtypes[n];
    ZV_CHECK(input.ReadSubtypeEnd());
  } else {
    ZV_CHECK(ReadDefinition(input, word, result));
  }
  subtype = result;
  return ZV_OK;
}

void ZvSatSubtypeData::TruncateTo(uint32_t count) {
  if (m_subtypes.IsOkay() != ZV_OK) return;
  while (m_subtypes.size() > count) {
    delete m_subtypes[m_subtypes.size() - 1];
    m_subtypes.pop_back();
  }
}

// The body of entry `number`, entered before its body is read: it has the next number, the
// subtypes in its body the numbers after it.
ZvResultCode ZvSatSubtypeData::ReadBody(ZvSatAbstractInput& input, uint32_t number) {
  ZvSatSubtype* subtype = m_subtypes[number];
  // The integer after the word of a known subtype; an unknown one keeps it in its body.
  if (subtype->GetType() != kZvSatTagSubtypeUnknown &&
      subtype->HasSubtypeInteger(input.GetVersion()))
    ZV_CHECK(input.ReadInt(subtype->m_subtypeInteger));
  m_open[m_depth++] = number;
  ZvResultCode rc = subtype->Read(input);
  --m_depth;
  if (rc != ZV_OK) ZV_FAIL_WITH(rc);
  return ZV_OK;
}

// Entry `number` failed: the subtypes its reading entered go, and its body, read again from the
// mark before it, is kept whole by an unknown subtype of the same word.
ZvResultCode ZvSatSubtypeData::ReadAgainAsUnknown(ZvSatAbstractInput& input, uint32_t number) {
  TruncateTo(number + 1);
  ZvStdString word(m_subtypes[number]->GetTypeName());
  if (word.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZvSatSubtypeUnknown* unknown = new (std::nothrow) ZvSatSubtypeUnknown();
  if (!unknown) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  delete m_subtypes[number];
  m_subtypes[number] = unknown;
  ZV_CHECK(unknown->SetWord(word));
  unknown->KeepExactEnd();
  ZV_CHECK(input.RewindToMark());
  // The subtypes in the body are kept whole as well: trying their classes again would cost
  // as much once more at every level of nesting.
  input.SetSubtypeMode(ZvSatAbstractInput::kSubtypesKeptWhole);
  ZvResultCode rc = ReadBody(input, number);
  input.SetSubtypeMode(ZvSatAbstractInput::kSubtypesRetried);
  ZV_CHECK(rc);
  ZV_CHECK(input.ReadSubtypeEnd());
  return ZV_OK;
}

// A definition: its body and its closing brace.
ZvResultCode ZvSatSubtypeData::ReadDefinition(ZvSatAbstractInput& input, const ZvStdString& word,
                                              ZvSatSubtype*& subtype) {
  subtype = nullptr;
  if (m_depth >= kMaxNesting) ZV_FAIL_WITH(ZV_FAIL);
  if (m_subtypes.size() >= kZvSatMaxRecordCount) ZV_FAIL_WITH(ZV_FAIL);
  const ZvSatAbstractInput::SubtypeMode mode = input.GetSubtypeMode();
  ZvSatSubtype* created = nullptr;
  if (mode == ZvSatAbstractInput::kSubtypesKeptWhole) {
    ZvSatSubtypeUnknown* unknown = new (std::nothrow) ZvSatSubtypeUnknown();
    if (!unknown) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    created = unknown;
    unknown->KeepExactEnd();
    ZvResultCode rc = unknown->SetWord(word);
    if (rc != ZV_OK) {
      delete created;
      ZV_FAIL_WITH(rc);
    }
  } else {
    ZV_CHECK(input.CreateSubtypeObjectFromName(word, created));
  }
  unsigned int number = 0;
  ZvResultCode rc = AddSubtype(created, number);
  if (rc != ZV_OK) {
    delete created;
    ZV_FAIL_WITH(rc);
  }
  // Read again as unknown only what might read so: an unknown subtype fails the same way.
  if (mode != ZvSatAbstractInput::kSubtypesRetried ||
      created->GetType() == kZvSatTagSubtypeUnknown) {
    rc = ReadBody(input, number);
    if (rc != ZV_OK) {
      delete created;
      m_subtypes[number] = nullptr;
      ZV_FAIL_WITH(rc);
    }
    ZV_CHECK(input.ReadSubtypeEnd());
    subtype = created;
    return ZV_OK;
  }
  // Kept whole if need be: the body is read again from here.
  rc = input.PushMark();
  if (rc == ZV_OK) {
    rc = ReadBody(input, number);
    if (rc == ZV_OK) rc = input.ReadSubtypeEnd();
    if (rc != ZV_OK && rc != ZV_OUT_OF_MEMORY) {
      ZV_REPORT(rc);
      rc = ReadAgainAsUnknown(input, number);
    }
    input.PopMark();
  }
  if (rc != ZV_OK) {
    TruncateTo(number + 1);
    delete m_subtypes[number];
    m_subtypes[number] = nullptr;
    ZV_FAIL_WITH(rc);
  }
  subtype = m_subtypes[number];
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeData::ReportUnknownEntityTypes() const {
  ZvStdMap<ZvStdString, int32_t> counts;
  for (uint32_t i = 0; i < m_subtypes.size(); ++i) {
    const ZvSatSubtype* subtype = m_subtypes[i];
    if (!subtype || subtype->GetType() != kZvSatTagSubtypeUnknown) continue;
    const ZvStdString& word = static_cast<const ZvSatSubtypeUnknown*>(subtype)->GetWord();
    word.IsOkay();
    counts[word] += 1;
    if (counts.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  if (counts.size() == 0) return ZV_OK;
  std::printf("\nUnknown subtypes in file:\n");
  for (const auto* e = counts.begin(); e != counts.end(); ++e)
    std::printf("%s (%d times)\n", e->first.c_str(), static_cast<int>(e->second));
  std::fflush(stdout);
  return ZV_OK;
}

// ---- Writing side ----------------------------------------------------------------------------

ZvResultCode ZvSatSubtypeDataExporter::WriteSubtype(ZvSatAbstractOutput& output,
                                                    const ZvSatSubtype* subtype) {
  ZV_CHECK(zv_assert2(subtype != nullptr, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  ZV_CHECK(output.WriteSubtypeStart());
  const auto* found = m_numbers.find(subtype);
  if (found == m_numbers.end()) {
    int32_t number = static_cast<int32_t>(m_numbers.size());
    m_numbers[subtype] = number;
    if (m_numbers.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    // The word of an unknown subtype is written whole, whatever bytes it holds.
    if (subtype->GetType() == kZvSatTagSubtypeUnknown)
      ZV_CHECK(output.WriteWord(static_cast<const ZvSatSubtypeUnknown*>(subtype)->GetWord()));
    else
      ZV_CHECK(output.WriteWord(subtype->GetTypeName()));
    if (subtype->GetType() != kZvSatTagSubtypeUnknown &&
        subtype->HasSubtypeInteger(output.GetVersion()))
      ZV_CHECK(output.WriteInt(static_cast<int>(subtype->m_subtypeInteger)));
    ZV_CHECK(subtype->Write(output));
  } else {
    ZV_CHECK(output.WriteWord("ref"));
    ZV_CHECK(output.WriteInt(static_cast<unsigned int>(found->second)));
  }
  ZV_CHECK(output.WriteSubtypeEnd());
  return ZV_OK;
}
