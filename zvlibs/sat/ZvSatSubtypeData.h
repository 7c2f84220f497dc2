// The subtype table of a SAT file (reading side) and the table of subtypes already written
// (writing side).
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvStdMap.h"
#include "ZvStdString.h"
#include "ZvStdVector.h"

class ZvSatAbstractInput;
class ZvSatAbstractOutput;
class ZvSatSubtype;

// Every subtype of a file, numbered in the order of their opening braces from 0. Owns them.
class ZvSatSubtypeData {
 public:
  // Deepest nesting of subtype definitions that a file may use.
  static constexpr uint32_t kMaxNesting = 200;

  ZvSatSubtypeData() = default;
  ~ZvSatSubtypeData();
  ZvSatSubtypeData(const ZvSatSubtypeData&) = delete;
  ZvSatSubtypeData& operator=(const ZvSatSubtypeData&) = delete;

  // Appends the subtype (the table owns it from now on) and answers its number.
  ZvResultCode AddSubtype(ZvSatSubtype* subtype, unsigned int& number);
  ZvSatSubtype* const* Begin() const;
  ZvSatSubtype* const* End() const;
  uint32_t GetCount() const;
  // Entry n (null for an emptied entry); n must be below the count.
  ZvSatSubtype* GetSubtype(uint32_t n) const;

  // Reads one subtype in braces: a definition, entered here before its body is read, or a
  // reference "ref n" to an entry already read and complete. While the input keeps failed
  // subtypes, a definition whose fields cannot be read is read again as an unknown subtype
  // with its whole body, under the same number.
  ZvResultCode ReadSubtype(ZvSatAbstractInput& input, ZvSatSubtype*& subtype);
  // Deletes the entries from number `count` on (those that a record entered before its
  // reading failed).
  void TruncateTo(uint32_t count);
  // Prints the type words of the unknown subtypes with their counts.
  ZvResultCode ReportUnknownEntityTypes() const;

 private:
  ZvResultCode ReadDefinition(ZvSatAbstractInput& input, const ZvStdString& word,
                              ZvSatSubtype*& subtype);
  ZvResultCode ReadBody(ZvSatAbstractInput& input, uint32_t number);
  ZvResultCode ReadAgainAsUnknown(ZvSatAbstractInput& input, uint32_t number);
  bool IsOpen(uint32_t n) const;

  ZvStdVector<ZvSatSubtype*> m_subtypes;
  // Numbers of the definitions whose bodies are being read, outermost first.
  uint32_t m_open[kMaxNesting] = {};
  uint32_t m_depth = 0;
  // Word after an opening brace.
  ZvStdString m_word;
};

// The subtypes written so far by one output, with their numbers. Owns nothing.
class ZvSatSubtypeDataExporter {
 public:
  ZvSatSubtypeDataExporter() = default;
  ~ZvSatSubtypeDataExporter() = default;
  ZvSatSubtypeDataExporter(const ZvSatSubtypeDataExporter&) = delete;
  ZvSatSubtypeDataExporter& operator=(const ZvSatSubtypeDataExporter&) = delete;

  // Writes the subtype in full the first time, as "ref n" afterwards.
  ZvResultCode WriteSubtype(ZvSatAbstractOutput& output, const ZvSatSubtype* subtype);

 private:
  ZvStdMap<const ZvSatSubtype*, int32_t> m_numbers;
};
