// The subtype table of a SAT file and the table of subtypes already written.
#include <cstdio>

#include "zv/ZvSatRecord.h"
#include "zv/ZvSatStream.h"
#include "zv/ZvSatSubtypeData.h"
#include "zv/ZvSatUnknown.h"

// ---- Reading side ----------------------------------------------------------------------------

ZvSatSubtypeData::~ZvSatSubtypeData() {
  m_subtypes.IsOkay();
  for (uint32_t i = 0; i < m_subtypes.size(); ++i) delete m_subtypes[i];
}

ZvResultCode ZvSatSubtypeData::AddSubtype(ZvSatSubtype* subtype, unsigned int& number) {
  ZV_CHECK(zv_assert2(subtype != nullptr, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  uint32_t count = m_subtypes.size();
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
    if (n >= count) {
      for (uint32_t i = 0; i < count; ++i) {
        if (m_subtypes[i])
          std::printf("ref %i = %s\n", static_cast<int>(i), m_subtypes[i]->GetTypeName());
        else
          std::printf("ref %i = NULL\n", static_cast<int>(i));
      }
      std::fflush(stdout);
      ZV_FAIL_WITH(ZV_FAIL);
    }
    // A subtype whose body is still being read cannot be used inside itself: that would make
    // it contain itself.
    if (IsOpen(n)) ZV_FAIL_WITH(ZV_FAIL);
    if (!m_subtypes[n]) ZV_FAIL_WITH(ZV_FAIL);
    result = m_subtypes[n];
  } else {
    ZV_CHECK(ReadDefinition(input, word, result));
  }
  ZV_CHECK(input.ReadSubtypeEnd());
  subtype = result;
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeData::ReadDefinition(ZvSatAbstractInput& input, const ZvStdString& word,
                                              ZvSatSubtype*& subtype) {
  subtype = nullptr;
  if (m_depth >= kMaxNesting) ZV_FAIL_WITH(ZV_FAIL);
  ZvSatSubtype* created = nullptr;
  ZV_CHECK(input.CreateSubtypeObjectFromName(word, created));
  unsigned int number = 0;
  ZvResultCode rc = AddSubtype(created, number);
  if (rc != ZV_OK) {
    delete created;
    ZV_FAIL_WITH(rc);
  }
  // Entered before its body is read: it takes the next number, the subtypes in its body the
  // numbers after it.
  m_open[m_depth++] = number;
  rc = created->Read(input);
  --m_depth;
  if (rc != ZV_OK) {
    delete created;
    m_subtypes[number] = nullptr;
    ZV_FAIL_WITH(rc);
  }
  subtype = created;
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
    ZV_CHECK(output.WriteWord(subtype->GetTypeName()));
    ZV_CHECK(subtype->Write(output));
  } else {
    ZV_CHECK(output.WriteWord("ref"));
    ZV_CHECK(output.WriteInt(static_cast<unsigned int>(found->second)));
  }
  ZV_CHECK(output.WriteSubtypeEnd());
  return ZV_OK;
}
