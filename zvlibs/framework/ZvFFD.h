// Free-formatted data: a record of string, real, integer and empty fields, a reader over it that
// supplies defaults and notices type mismatches, an appender, and the formatter that writes a
// record as delimited text lines of a fixed width.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvStdString.h"
#include "ZvStdVector.h"

// The tag of a field.
enum ZvFFDTaggedDataType : uint8_t {
  ZvFFDDefault = 0,     // an empty field
  ZvFFDString = 1,
  ZvFFDReal = 2,
  ZvFFDInteger = 3,
  ZvFFDLostString = 4,  // a string field whose text could not be copied with its record
};

// One value cell: an integer, a double or a pointer to NUL-terminated text, by the field's tag.
class ZvFFDData {
 public:
  ZvFFDData() {}
  explicit ZvFFDData(int value) { m_cell.integer = value; }
  explicit ZvFFDData(double value) { m_cell.real = value; }
  // Stores the pointer; the text is not copied.
  explicit ZvFFDData(const char* text) { m_cell.text = text; }

  int GetInteger() const { return m_cell.integer; }
  double GetReal() const { return m_cell.real; }
  const char* GetString() const { return m_cell.text; }
  void IncrementInteger() { ++m_cell.integer; }

 private:
  union Cell {
    int integer;
    double real;
    const char* text;
  } m_cell;
};

class ZvFFDDataToString;
class ZvFFDStringReceptacle;

// An ordered list of fields. The record owns the texts of its string fields.
class ZvFreeFormattedData {
 public:
  ZvFreeFormattedData();
  // Copies every field with a fresh copy of each text. A text that cannot be copied leaves its
  // field with tag 4; tags that cannot be copied leave the values uncopied. IsOkay tells.
  ZvFreeFormattedData(const ZvFreeFormattedData& other);
  ZvFreeFormattedData& operator=(const ZvFreeFormattedData&) = delete;
  ~ZvFreeFormattedData();

  uint32_t Size() const;
  ZvFFDTaggedDataType GetTag(uint32_t i) const { return m_tags[i]; }
  int GetInteger(uint32_t i) const { return m_values[i].GetInteger(); }
  double GetReal(uint32_t i) const { return m_values[i].GetReal(); }
  const char* GetString(uint32_t i) const { return m_values[i].GetString(); }
  // Adds 1 to field i when it is an integer field.
  void IncrementInteger(uint32_t i);

  // Each appends one field, tag first, then value; 1002 when either append fails.
  ZvResultCode AddDefault();
  ZvResultCode AddInteger(int value);
  ZvResultCode AddReal(double value);
  ZvResultCode AddString(const ZvStdString& text);

  // 1002 when the tags or the values are in the error state, 1001 when a text was lost in a
  // copy, else 1000.
  ZvResultCode IsOkay() const;

  bool operator==(const ZvFreeFormattedData& other) const;
  // Fewer fields orders first; contents play no part.
  bool operator<(const ZvFreeFormattedData& other) const;

  // Writes the record as lines of at most `width` characters (a field too long for a line of
  // its own passes it): the first line starts with `prefix`, fields are separated by
  // `delimiter`, the last is followed by `terminator` unless it is NUL.
  ZvResultCode CreateStrings(const ZvStdString& prefix, ZvFFDDataToString& converter,
                             uint32_t width, char delimiter, char terminator,
                             ZvFFDStringReceptacle& receptacle) const;

 private:
  // A text owned by the record. The texts are chained apart from the field tables, so that
  // every one is released whatever state the tables are in.
  struct OwnedText {
    OwnedText* next;
    char* text;
  };
  // A new owned copy of `length` bytes at `text` followed by a NUL, or null.
  char* AdoptCopy(const char* text, uint32_t length);
  void ReleaseTexts();

  ZvStdVector<ZvFFDTaggedDataType> m_tags;
  ZvStdVector<ZvFFDData> m_values;
  OwnedText* m_texts;
};

// Reads the fields of a record one by one. A read that meets a field of the wrong kind or out of
// range raises the mismatch flag and returns the default; ++ and += then answer 2021.
class ZvFFDIterator {
 public:
  explicit ZvFFDIterator(const ZvFreeFormattedData& data)
      : m_data(&data), m_position(0), m_mismatch(false) {}
  void Reset() {
    m_position = 0;
    m_mismatch = false;
  }

  int GetInteger(int defaultValue);
  int GetPointer(int defaultValue) { return GetInteger(defaultValue); }
  unsigned GetUnsignedInteger(unsigned defaultValue);
  bool GetLogical(bool defaultValue);
  double GetReal(double defaultValue);
  ZvStdString GetString(ZvStdString defaultValue);

  // Moves to the next field (it can reach the end and stays there).
  ZvResultCode operator++(int);
  // Moves by n when the new position lies inside the record; otherwise stays.
  ZvResultCode operator+=(int n);

  uint32_t GetPosition() const { return m_position; }
  bool HasMismatch() const { return m_mismatch; }

 private:
  // True at the end or on an empty field: the reads then return the caller's default.
  bool Default() const;
  ZvFFDTaggedDataType Tag() const { return m_data->GetTag(m_position); }
  ZvResultCode Result() const;

  const ZvFreeFormattedData* m_data;
  uint32_t m_position;
  bool m_mismatch;
};

// Appends fields to a record, with a few typed shorthands.
class ZvFFDAssembler {
 public:
  explicit ZvFFDAssembler(ZvFreeFormattedData& data) : m_data(data) {}
  ZvResultCode AddDefault() { return m_data.AddDefault(); }
  ZvResultCode AddInteger(int value) { return m_data.AddInteger(value); }
  ZvResultCode AddReal(double value) { return m_data.AddReal(value); }
  ZvResultCode AddString(const ZvStdString& text) { return m_data.AddString(text); }
  ZvResultCode AddLogical(bool value) { return m_data.AddInteger(value ? 1 : 0); }
  ZvResultCode AddPointer(int value) { return m_data.AddInteger(value); }

 private:
  ZvFreeFormattedData& m_data;
};

// Converts one field to its text; supplied by the caller.
class ZvFFDDataToString {
 public:
  ZvFFDDataToString() = default;
  ZvFFDDataToString(const ZvFFDDataToString&) {}
  ZvFFDDataToString& operator=(const ZvFFDDataToString&) { return *this; }
  virtual ~ZvFFDDataToString() {}

  virtual ZvStdString StringForm(const char* text) = 0;
  virtual ZvStdString IntegerForm(int value) = 0;
  virtual ZvStdString RealForm(double value) = 0;
  // The text of a field by its tag (empty for a default field); `splittable` says whether the
  // text may be broken across lines, which this base never says.
  virtual ZvResultCode Make(ZvFFDTaggedDataType tag, const ZvFFDData& value, ZvStdString& text,
                            bool& splittable);
};

// Receives finished lines; supplied by the caller. An answer other than 1000 stops the
// formatter.
class ZvFFDStringReceptacle {
 public:
  ZvFFDStringReceptacle() = default;
  ZvFFDStringReceptacle(const ZvFFDStringReceptacle&) {}
  ZvFFDStringReceptacle& operator=(const ZvFFDStringReceptacle&) { return *this; }
  virtual ~ZvFFDStringReceptacle() {}
  virtual ZvResultCode PassString(const ZvStdString& line) = 0;
};
