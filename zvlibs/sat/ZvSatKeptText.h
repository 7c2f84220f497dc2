// Text of a record or subtype whose type word no factory knows, kept as it was read, with the
// subtypes that stood inside it.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvStdString.h"
#include "ZvStdVector.h"

class ZvSatAbstractOutput;
class ZvSatRenumberer;
class ZvSatSubtype;

// The text runs between the subtypes that stood in it: subtype i stood at text offset
// GetSubtypeOffset(i) (offsets ascend). The subtypes belong to the file's subtype table and
// are written through the output's subtype writer, so a subtype met first here is written in
// full and later uses become references with the right numbers.
//
// Whitespace at the start, at the end and right after a subtype is not kept: the writer puts
// single blanks there, so that text read, written and read again stays the same.
class ZvSatKeptText {
 public:
  ZvSatKeptText() = default;
  ~ZvSatKeptText() = default;
  ZvSatKeptText(const ZvSatKeptText&) = delete;
  ZvSatKeptText& operator=(const ZvSatKeptText&) = delete;

  // Replaces the content by the given text, without subtypes.
  ZvResultCode Assign(const char* text, uint32_t length);
  // For the text of a whole record: whitespace at its end is kept, and the writer adds no
  // blank after it, so that the record's end comes back exactly as it stood (a record that
  // could not be read for want of a blank before its terminator must not read otherwise
  // once written back). Survives Clear.
  void SetExactEnd(bool exact) { m_exactEnd = exact; }
  bool HasExactEnd() const { return m_exactEnd; }
  // Records a subtype at an offset not below the last one (1001 otherwise).
  ZvResultCode AddSubtype(uint32_t offset, ZvSatSubtype* subtype);
  // Replaces the text and keeps the subtypes; 1001 when a subtype's offset lies past its end.
  ZvResultCode SetText(const char* text, uint32_t length);
  // Copies text, offsets and subtype pointers (the subtypes are shared, as every record shares
  // the subtypes it points to).
  ZvResultCode CopyFrom(const ZvSatKeptText& other);
  void Clear();

  const ZvStdString& GetText() const { return m_text; }
  uint32_t GetLength() const;
  uint32_t GetSubtypeCount() const;
  ZvSatSubtype* GetSubtype(uint32_t i) const;
  uint32_t GetSubtypeOffset(uint32_t i) const;

  // The text with each subtype written through the output's subtype writer, then one blank
  // (none when the text ends with a subtype, which ends with its own, or is empty).
  ZvResultCode Write(ZvSatAbstractOutput& output) const;
  // Renumbers every record pointer ("$" and an index) of the text outside counted strings.
  ZvResultCode RenumberPointers(const ZvSatRenumberer& renumberer);

 private:
  ZvStdString m_text;
  ZvStdVector<uint32_t> m_offsets;
  ZvStdVector<ZvSatSubtype*> m_subtypes;
  bool m_exactEnd = false;
};
