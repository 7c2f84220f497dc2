// Gexa text records: writing one object to an output, a file or a string, and the object
// reader that maps a record's tag to its class and reads it back.
//
// A record is a tag line (the class name) followed by the class's fields; a missing object is
// the null record "ZvGexaObjectNull\n". Records carry geometry only, no attributes. The reader
// is token-based: blanks, tabs, line ends (LF or CR LF), blank lines and block comments may
// stand between tokens; every token, the last one included, must be followed by whitespace.
// Records nest (a transformed object holds its inner object's record); nesting deeper than
// 1,000 records is refused with 1001.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvGexaObject.h"
#include "ZvLowLevelAscii.h"
#include "ZvStdAutoPtr.h"
#include "ZvStdString.h"

// The deepest nesting of records that the reader accepts.
constexpr uint32_t kZvGexaMaxRecordNesting = 1000;

// Writes one record (the null record for a null object).
ZvResultCode Serialize(const ZvGexaObject* object, ZvLowLevelAsciiOutput& output);
// Writes one record to the file of that name, replacing it (2004 when it cannot be opened).
ZvResultCode Serialize(const ZvGexaObject* object, const ZvStdString& fileName);
// Appends one record to `text` (which is not cleared first).
ZvResultCode SerializeToString(const ZvGexaObject* object, ZvStdString& text);

// The object reader: one record of any class into `holder` (emptied by the null record).
// An unknown tag gives 1001 with the holder unchanged; a tag whose class cannot be read here
// gives 1001 too. When a class's reader fails, its code is returned and the partly read
// object stays in the holder for the caller to discard.
ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack,
                         ZvStdAutoPtr<ZvGexaObject>& holder);
// The same, giving the tag that was read (also when reading fails after it).
ZvResultCode UnSerializeTagged(ZvLowLevelAsciiReader& reader, stacks* stack,
                               ZvStdAutoPtr<ZvGexaObject>& holder, ZvStdString& tag);
// The next record of a sequence of records (a file of records one after another): `end` turns
// true, with nothing read, when only whitespace and comments are left. The source must report
// its end as files do (a string source fails at its end instead).
ZvResultCode ZvGexaReadNextRecord(ZvLowLevelAsciiReader& reader, stacks* stack,
                                  ZvStdAutoPtr<ZvGexaObject>& holder, ZvStdString& tag,
                                  bool& end);
// One record from the file of that name (1001 when it cannot be opened).
ZvResultCode UnSerialize(const ZvStdString& fileName, stacks* stack,
                         ZvStdAutoPtr<ZvGexaObject>& holder);
// The first record of the text; what follows it is ignored.
ZvResultCode UnSerializeFromString(const ZvStdString& text, stacks* stack,
                                   ZvStdAutoPtr<ZvGexaObject>& holder);

// One record that must be of the given major type (a null record gives an empty holder): the
// curve and surface readers. Another major type gives 1001 and leaves `holder` unchanged;
// so does every failure.
ZvResultCode ZvGexaReadObjectOfMajorType(ZvLowLevelAsciiReader& reader, stacks* stack,
                                         ZvGexaObjectMajorType majorType,
                                         ZvStdAutoPtr<ZvGexaObject>& holder);
