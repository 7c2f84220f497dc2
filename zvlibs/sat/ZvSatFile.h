// A SAT text file held in memory: header, record table and subtype table.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvSatRecord.h"
#include "ZvSatSubtypeData.h"
#include "ZvStdMap.h"
#include "ZvStdPair.h"
#include "ZvStdSet.h"
#include "ZvStdAutoPtr.h"
#include "ZvStdString.h"

class ZvProgressTrackerInterface;
class ZvSatAbstractInput;
class ZvSatAbstractOutput;

// The header lines of a SAT file.
//
// Files from version 2600 on carry a fourth header line: the word "T" or "F" alone, followed (in
// the files seen, always) by a counted string, for example "T @77 EB6YJ69E3Z...". It is
// recognised, at any version from 200, as a lone "T" or "F" word where the first record would
// start (no record has such a type word); a counted string follows it when the next token starts
// with "@" or a digit (a record starts with an index word or a type word). The line is kept and
// written back when the file is written at version 2600 or later, and left out below 2600.
class ZvSatHeader {
 public:
  ZvSatHeader() = default;
  ZvSatHeader(const ZvSatHeader& other);
  ZvSatHeader& operator=(const ZvSatHeader& other);
  ~ZvSatHeader() = default;

  ZvResultCode Read(ZvSatAbstractInput& input);
  ZvResultCode Write(ZvSatAbstractOutput& output) const;

  bool m_keelform = false;
  int32_t m_version = 0;
  int32_t m_recordCount = 0;
  int32_t m_bodyCount = 0;
  int32_t m_flags = 0;
  ZvStdString m_product;
  ZvStdString m_formatVersion;
  ZvStdString m_date;
  double m_units = -1.0;
  double m_resabs = 1e-6;
  double m_resnor = 1e-10;
  // The fourth line: its word ("T" or "F"; empty when the file has no such line) and its counted
  // string, when it has one.
  ZvStdString m_fourthLineWord;
  bool m_fourthLineHasText = false;
  ZvStdString m_fourthLineText;
};

// The first version whose files carry the fourth header line.
constexpr int32_t kZvSatFourthLineVersion = 2600;

// The versions whose rules the writer knows: 101 (below it no body can be written) to 3100 (the
// latest files seen), and Keelform files of those versions, whose header number is 20000 more.
constexpr int32_t kZvSatLowestWritableVersion = 101;
constexpr int32_t kZvSatHighestWritableVersion = 3100;
// True when the header number (version, plus 20000 for a Keelform file) is one of those.
inline bool ZvSatIsWritableVersion(int64_t headerNumber) {
  const int64_t version = headerNumber > 20000 ? headerNumber - 20000 : headerNumber;
  return version >= kZvSatLowestWritableVersion && version <= kZvSatHighestWritableVersion;
}

// The record table: record index to record, in ascending index order. Owns the records.
class ZvSatData {
 public:
  typedef ZvStdPair<unsigned int, ZvSatEntityBase*> Entry;

  ZvSatData() = default;
  ~ZvSatData();
  ZvSatData(const ZvSatData&) = delete;
  ZvSatData& operator=(const ZvSatData&) = delete;

  // Reads records under the record-count rule (0: up to the end marker or the end of the text).
  ZvResultCode Read(ZvSatAbstractInput& input, unsigned int count,
                    ZvProgressTrackerInterface* tracker);
  ZvResultCode Write(ZvSatAbstractOutput& output) const;

  // Stores the record under the index; a record stored there before is deleted. The table owns
  // the record once this answers 1000; on failure the caller keeps it.
  ZvResultCode AddEntity(int index, ZvSatEntityBase* record);
  // Stores the record under the largest index plus 1 (0 for an empty table).
  ZvResultCode AddEntity(ZvSatEntityBase* record, int& index);
  bool EntityPresent(int index) const;
  // The record under the index; a negative or missing index ends the process.
  const ZvSatEntityBase* GetEntity(int index) const;
  ZvSatEntityBase* GetEntity(int index);

  ZvResultCode RenumberData(const ZvSatRenumberer& renumberer);
  ZvResultCode MoveEntitiesUp(const ZvStdSet<unsigned int>& first);
  ZvResultCode ReportUnknownEntityTypes() const;

  const Entry* Begin() const;
  const Entry* End() const;
  unsigned int GetNumberEntities() const;

  // The end marker that the records read ended with: "End-of-ASM-data" (the marker of Keelform
  // files) is kept, anything else (no marker, or a table filled by a writer) is
  // "End-of-ACIS-data". The file is written back with it.
  // While and after reading: the index of the record being read, or the one that was to come
  // next when the text ended (-1 before the first).
  int64_t GetReadingIndex() const { return m_readingIndex; }

  const char* GetEndMarker() const {
    return m_asmEndMarker ? "End-of-ASM-data" : "End-of-ACIS-data";
  }
  void SetAsmEndMarker(bool asmMarker) { m_asmEndMarker = asmMarker; }

 private:
  typedef ZvStdMap<unsigned int, ZvSatEntityBase*> Map;

  ZvResultCode ReadEntity(ZvSatAbstractInput& input, bool& end);
  ZvResultCode WriteEntity(ZvSatAbstractOutput& output, unsigned int index,
                           const ZvSatEntityBase* record) const;
  ZvResultCode StoreRead(int32_t index, ZvSatEntityBase* record);
  // Moves the records read into the table, in ascending index order.
  ZvResultCode StorePending();
  // Traces a record whose fields cannot be read, with its index, its word and the reason.
  void ReportKeptWhole(ZvResultCode code, int64_t index, const char* reason) const;
  // Reads the current record again, from its mark, as a record kept whole under its word.
  ZvResultCode ReadWhole(ZvSatAbstractInput& input, ZvStdAutoPtr<ZvSatEntityBase>& record);
  ZvResultCode Replace(Map* map, const ZvSatRenumberer& renumberer);
  ZvResultCode EnsureMap();

  Map* m_map = nullptr;
  // While reading: index of the record read last (-1 before the first), and the records read,
  // in the order of the file (whether their indices ascend), stored in the table at the end,
  // so that a file in any order costs no more than sorting it.
  struct Pending {
    uint32_t index;
    ZvSatEntityBase* record;
  };
  int64_t m_lastIndex = -1;
  int64_t m_readingIndex = -1;
  bool m_endMarkerSeen = false;
  bool m_asmEndMarker = false;
  Pending* m_pending = nullptr;
  uint32_t m_pendingCount = 0;
  uint32_t m_pendingCapacity = 0;
  bool m_pendingAscending = true;
  ZvStdString m_word;
};

// One SAT file.
class ZvSatFile {
 public:
  ZvSatFile() = default;
  ~ZvSatFile() = default;
  ZvSatFile(const ZvSatFile&) = delete;
  ZvSatFile& operator=(const ZvSatFile&) = delete;

  ZvResultCode Read(ZvSatAbstractInput& input, ZvProgressTrackerInterface* tracker);
  // Where the last Read stopped when it failed: -1 in the header, else the index of the record
  // being read (or the one that was to come next when the text ended too early).
  int64_t GetReadStopIndex() const { return m_readStopIndex; }
  // Writes the header, every record and the end marker.
  ZvResultCode Write(ZvSatAbstractOutput& output) const;
  // Prints the type words of unknown records, then those of unknown subtypes.
  ZvResultCode ReportUnknownEntityTypes() const;

  bool EntityPresent(int index) const { return m_data.EntityPresent(index); }
  const ZvSatEntityBase* GetEntity(int index) const { return m_data.GetEntity(index); }
  ZvSatEntityBase* GetEntity(int index) { return m_data.GetEntity(index); }
  ZvResultCode AddEntity(ZvSatEntityBase* record, int& index) {
    return m_data.AddEntity(record, index);
  }
  ZvResultCode AddEntity(int index, ZvSatEntityBase* record) {
    return m_data.AddEntity(index, record);
  }
  ZvResultCode AddSubtype(ZvSatSubtype* subtype, unsigned int& number) {
    return m_subtypes.AddSubtype(subtype, number);
  }
  ZvResultCode RenumberData(const ZvSatRenumberer& renumberer) {
    return m_data.RenumberData(renumberer);
  }
  ZvResultCode MoveEntitiesUp(const ZvStdSet<unsigned int>& first) {
    return m_data.MoveEntitiesUp(first);
  }

  unsigned int GetVersion() const { return static_cast<unsigned int>(m_header.m_version); }
  double GetTolerance3d() const { return m_header.m_resabs; }
  const ZvSatHeader& GetHeader() const { return m_header; }
  ZvSatHeader& GetHeader() { return m_header; }
  const ZvSatSubtypeData& GetSubtypes() const { return m_subtypes; }
  const ZvSatData::Entry* BeginData() const { return m_data.Begin(); }
  const ZvSatData::Entry* EndData() const { return m_data.End(); }
  unsigned int GetNumberEntities() const { return m_data.GetNumberEntities(); }

 private:
  // Destroyed in reverse order: records first, then subtypes, then the header.
  ZvSatHeader m_header;
  ZvSatSubtypeData m_subtypes;
  ZvSatData m_data;
  int64_t m_readStopIndex = -1;
};
