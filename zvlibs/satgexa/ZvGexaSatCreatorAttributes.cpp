// The SAT creator's attribute records: colours, comments, layers, blanking and face numbers,
// chained to each other and to their owner.
#include "ZvGexaAttribute.h"
#include "ZvGexaSatCreator.h"
#include "ZvSatAttributes.h"
#include "ZvSatFile.h"

namespace {

// Gexa colours are percentages, SAT colours fractions.
constexpr double kPercent = 100.0;

// The two-character forms of the characters a comment cannot carry as they are.
struct CommentEscape {
  char character;
  const char* written;
};
// Each character that a comment cannot carry, paired with its two-character replacement. '~' has
// its own escape, so every '~' in escaped text starts one of these pairs.
constexpr CommentEscape kCommentEscapes[] = {
    {'~', "~0"}, {'}', "~1"}, {'{', "~2"}, {'$', "~3"}, {'#', "~4"}, {'@', "~5"},
};

// Allocates the record, hands it out and stores it without attributes.
template <class Record>
ZvResultCode StoreAttributeRecord(ZvGexaSatCreator& creator, Record*& made,
                                  ZvSatEntityAttribBase*& record, int& index) {
  made = new Record;
  if (!made) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  record = made;
  // Stored with no attribute chain of its own, because the record is itself a link in its owner's
  // chain; WriteAttributes sets the links afterwards.
  ZvResultCode rc = creator.StoreEntity(made, nullptr, index);
  if (rc != ZV_OK) {
    record = nullptr;  // deleted by StoreEntity when the file did not take it
    ZV_FAIL_WITH(rc);
  }
  return ZV_OK;
}

}  // namespace

// Appends to text rather than replacing it, so text should start empty if it is to hold only the
// escaped comment. For example, "a{b~" becomes "a~2b~0".
ZvResultCode EscapeCommentText(const ZvStdString& comment, ZvStdString& text) {
  if (comment.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (uint32_t i = 0; i < comment.length(); ++i) {
    const char c = comment[i];
    const char* written = nullptr;
    // Every entry is checked; the characters in the table are distinct, so at most one matches.
    for (const CommentEscape& escape : kCommentEscapes)
      if (escape.character == c) written = escape.written;
    if (written)
      text += written;
    else
      text += c;
  }
  // Checked once at the end, where any failed append shows.
  if (text.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode ZvGexaSatCreator::WriteAttributes(const ZvGexaAttribute* chain,
                                               unsigned int ownerIndex, int& ownerAttribute) {
  // records and indices are kept in step: one record and its index for each attribute that got a
  // SAT form, in chain order.
  ZvStdVector<ZvSatEntityAttribBase*> records;
  ZvStdVector<int> indices;
  for (const ZvGexaAttribute* attribute = chain; attribute;
       attribute = attribute->GetNextAttribute()) {
    ZvSatEntityAttribBase* record = nullptr;
    int index = -1;
    ZV_CHECK(WriteAttribute(attribute, ownerIndex, record, index));
    // Attributes with no SAT form leave record null and are skipped, so they make no gap in the
    // links.
    if (!record) continue;
    records.push_back(record);
    indices.push_back(index);
    if (records.IsOkay() != ZV_OK || indices.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  const uint32_t count = records.size();
  // With no attribute written, the owner gets -1, the same value that ends a chain.
  if (count == 0) {
    ownerAttribute = -1;
    return ZV_OK;
  }
  // Doubly links the records in the order written. With indices 7, 9 and 12, the first gets
  // previous -1 and next 9, the middle previous 7 and next 12, and the last previous 9 and next
  // -1.
  for (uint32_t i = 0; i < count; ++i) {
    records[i]->previous = i == 0 ? -1 : indices[i - 1];
    records[i]->next = i + 1 == count ? -1 : indices[i + 1];
  }
  ownerAttribute = indices[0];
  return ZV_OK;
}

ZvResultCode ZvGexaSatCreator::WriteAttributes(const ZvGexaAttribute* chain,
                                               unsigned int ownerIndex, ZvSatEntityBase* owner) {
  if (!owner) ZV_FAIL_WITH(ZV_FAIL);
  int first = -1;
  ZV_CHECK(WriteAttributes(chain, ownerIndex, first));
  // The owner receives the first record's index, or -1 when nothing was written.
  owner->SetAttributePointer(first);
  return ZV_OK;
}

ZvResultCode ZvGexaSatCreator::WriteAttribute(const ZvGexaAttribute* attribute,
                                              unsigned int ownerIndex,
                                              ZvSatEntityAttribBase*& record, int& index) {
  record = nullptr;
  // Each writer fills in record and index. Types without a case return at once, leaving record
  // null so that the caller skips them.
  switch (attribute->GetType()) {
    case kZvGexaAttrColor:
      ZV_CHECK(WriteColor(static_cast<const ZvGexaColor*>(attribute), record, index));
      break;
    case kZvGexaAttrComment:
      ZV_CHECK(WriteComment(static_cast<const ZvGexaCommentProperty*>(attribute), record, index));
      break;
    case kZvGexaAttrLevel:
      ZV_CHECK(WriteLayer(static_cast<const ZvGexaLevel*>(attribute), record, index));
      break;
    case kZvGexaAttrBlanked:
      ZV_CHECK(WriteBlanked(static_cast<const ZvGexaBlankedProperty*>(attribute), record, index));
      break;
    case kZvGexaAttrFaceNumber:
      ZV_CHECK(WriteFaceNumber(static_cast<const ZvGexaFaceNumberProperty*>(attribute), record,
                               index));
      break;
    default:
      return ZV_OK;  // no SAT form
  }
  // Every record written is given its owner's index, cast to the signed field.
  if (record) record->owner = static_cast<int32_t>(ownerIndex);
  return ZV_OK;
}

ZvResultCode ZvGexaSatCreator::WriteColor(const ZvGexaColor* color,
                                          ZvSatEntityAttribBase*& record, int& index) {
  ZvSatEntityColor* made = nullptr;
  ZV_CHECK(StoreAttributeRecord(*this, made, record, index));
  // Percentages become fractions: a red of 50 becomes 0.5.
  made->red = color->GetRed() / kPercent;
  made->green = color->GetGreen() / kPercent;
  made->blue = color->GetBlue() / kPercent;
  // Written only where the colour has one, so that colours without it keep their old text.
  made->hasOpacity = color->HasOpacity();
  made->opacity = color->GetOpacity();
  return ZV_OK;
}

ZvResultCode ZvGexaSatCreator::WriteComment(const ZvGexaCommentProperty* comment,
                                            ZvSatEntityAttribBase*& record, int& index) {
  ZvSatEntityZVComment* made = nullptr;
  ZV_CHECK(StoreAttributeRecord(*this, made, record, index));
  // The comment's text is escaped by EscapeCommentText before it goes into the record.
  ZV_CHECK(EscapeCommentText(comment->GetComment(), made->comment));
  return ZV_OK;
}

ZvResultCode ZvGexaSatCreator::WriteLayer(const ZvGexaLevel* level,
                                          ZvSatEntityAttribBase*& record, int& index) {
  ZvSatEntityGSSLLayer* made = nullptr;
  ZV_CHECK(StoreAttributeRecord(*this, made, record, index));
  const ZvStdVector<unsigned int>& levels = level->GetLevels();
  // The count is stored alongside the levels, which are copied one by one with a cast to the
  // signed field.
  made->levelCount = static_cast<int32_t>(levels.size());
  made->levelFlag = 1;
  for (uint32_t i = 0; i < levels.size(); ++i) made->levels.push_back(static_cast<int32_t>(levels[i]));
  if (made->levels.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode ZvGexaSatCreator::WriteBlanked(const ZvGexaBlankedProperty*,
                                            ZvSatEntityAttribBase*& record, int& index) {
  ZvSatEntityDisplayAttrib* made = nullptr;
  ZV_CHECK(StoreAttributeRecord(*this, made, record, index));
  // The blanked property itself is not read, so every blanked attribute gives the same record.
  made->displayFlag = 0;
  return ZV_OK;
}

ZvResultCode ZvGexaSatCreator::WriteFaceNumber(const ZvGexaFaceNumberProperty* number,
                                               ZvSatEntityAttribBase*& record, int& index) {
  ZvSatEntityZVFaceNumber* made = nullptr;
  ZV_CHECK(StoreAttributeRecord(*this, made, record, index));
  made->faceNumber = number->GetFaceNumber();
  return ZV_OK;
}
