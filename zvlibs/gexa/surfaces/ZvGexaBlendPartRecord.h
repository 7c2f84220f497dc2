// The record frame shared by the parts of a blend surface (supports, radius laws, cross
// sections): a possibly absent part is written as the null record, and a part is read by its
// tag line into a holder.
#pragma once
#include <cstddef>

#include "ZvCommon.h"
#include "ZvGexaRecordText.h"
#include "ZvLowLevelAscii.h"
#include "ZvStdAutoPtr.h"
#include "ZvStdString.h"

// One tag of a part family and the maker of its empty part (null without memory).
template <class Part>
struct ZvBlendPartRow {
  const char* tag;
  Part* (*make)();
};

template <class Part>
ZvResultCode ZvWriteBlendPart(const Part* part, ZvLowLevelAsciiOutput& output) {
  if (!part) {
    ZvGexaRecordWriter writer(output);
    ZV_CHECK(writer.Tag("ZvGexaObjectNull"));
    return ZV_OK;
  }
  ZV_CHECK(part->Serialize(output));
  return ZV_OK;
}

// The null record empties the holder; a tag of the table replaces its content by a new part,
// which then reads its fields (on failure the holder keeps the partly read part); any other tag
// gives 1001 with the holder unchanged.
template <class Part, size_t N>
ZvResultCode ZvReadBlendPart(ZvLowLevelAsciiReader& reader, stacks* stack,
                             const ZvBlendPartRow<Part> (&rows)[N], ZvStdAutoPtr<Part>& holder) {
  ZvStdString tag;
  ZV_CHECK(reader.SkipWhitespace());
  ZV_CHECK(reader.ReadWord(tag));
  if (tag == "ZvGexaObjectNull") {
    holder.reset();
    return ZV_OK;
  }
  const ZvBlendPartRow<Part>* row = nullptr;
  for (const ZvBlendPartRow<Part>& r : rows)
    if (tag == r.tag) row = &r;
  if (!row) ZV_FAIL_WITH(ZV_FAIL);
  holder.reset(row->make());
  if (!holder.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(holder->UnSerialize(reader, stack));
  return ZV_OK;
}
