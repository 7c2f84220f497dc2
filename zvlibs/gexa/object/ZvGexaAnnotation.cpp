// Annotations and their text items.
#include "ZvGexaAnnotation.h"

#include <cstdlib>
#include <cstring>

#include "ZvGexaBoxKnotWeight.h"
#include "ZvGexaRecords.h"

namespace {

// Serialize writes this tag ahead of the record.
const char kTag[] = "ZvGexaAnnotation_v2";

// A copy of a NUL-terminated text on the runtime heap; null for null or without memory.
template <class Unit>
Unit* CopyText(const Unit* text) {
  // Counts units up to the terminator, then copies n + 1 units to include it. For example, "ab"
  // gives n = 2 and copies 3 units.
  if (!text) return nullptr;
  size_t n = 0;
  while (text[n] != 0) ++n;
  Unit* copy = static_cast<Unit*>(std::malloc((n + 1) * sizeof(Unit)));
  if (copy) std::memcpy(copy, text, (n + 1) * sizeof(Unit));
  return copy;
}

// Copies `text` into `target`; false when a text was given but got no memory.
template <class Unit>
bool Copied(Unit*& target, const Unit* text) {
  target = CopyText(text);
  // A null text counts as copied, since there was nothing to take memory for.
  return target || !text;
}

// The fields of one text item as the record lists them. Writing fills it from an item (its
// texts borrowed), reading fills it with texts of its own, which it frees.
struct TextFields {
  // isWide is read as an integer; ReadText accepts only 0 (narrow) and 1 (wide).
  int32_t isWide = 0;
  char* text = nullptr;
  char16_t* wideText = nullptr;
  double height = 0, width = 0, rotation = 0, slant = 0;
  point location = ZvMakePoint(0, 0, 0);
  int32_t fontNumber = 0;
  char* font = nullptr;
  char16_t* wideFont = nullptr;
  int32_t colour = 0, level = 0;
  point direction = ZvMakePoint(0, 0, 0);
};

template <class Walk, class Fields>
ZvResultCode WalkTextFields(Walk& walk, Fields& f) {
  ZV_CHECK(walk.Int(f.isWide));
  ZV_CHECK(walk.Text(f.text));
  ZV_CHECK(walk.Text(f.wideText));
  ZV_CHECK(walk.EndLine());
  ZV_CHECK(walk.Real(f.height));
  ZV_CHECK(walk.Real(f.width));
  ZV_CHECK(walk.Real(f.rotation));
  ZV_CHECK(walk.Real(f.slant));
  ZV_CHECK(walk.EndLine());
  ZV_CHECK(ZvGexaWalkPoint(walk, f.location));
  ZV_CHECK(walk.Int(f.fontNumber));
  ZV_CHECK(walk.Text(f.font));
  ZV_CHECK(walk.Text(f.wideFont));
  ZV_CHECK(walk.Int(f.colour));
  ZV_CHECK(walk.Int(f.level));
  ZV_CHECK(walk.EndLine());
  ZV_CHECK(ZvGexaWalkPoint(walk, f.direction));
  return ZV_OK;
}

// Frees the texts a reader gave the fields.
struct ReadTextFields : TextFields {
  ReadTextFields() = default;
  // Copying is disabled so each text read is freed exactly once.
  ReadTextFields(const ReadTextFields&) = delete;
  ReadTextFields& operator=(const ReadTextFields&) = delete;
  ~ReadTextFields() {
    std::free(text);
    std::free(wideText);
    std::free(font);
    std::free(wideFont);
  }
};

// A line holding one integer (a type or a count).
ZvResultCode WriteLine(ZvGexaRecordWriter& writer, int32_t value) {
  ZV_CHECK(writer.Int(value));
  ZV_CHECK(writer.EndLine());
  return ZV_OK;
}

ZvResultCode WriteCount(ZvGexaRecordWriter& writer, uint32_t count) {
  // Counts are written as 32-bit integers, so a larger size gives 1001 instead of wrapping.
  if (count > INT32_MAX) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(WriteLine(writer, static_cast<int32_t>(count)));
  return ZV_OK;
}

}  // namespace

// ---- ZvGexaAnnotationText --------------------------------------------------------------------

ZvGexaAnnotationText::ZvGexaAnnotationText(bool isWide, const char* text, const char16_t* wideText,
                                           double height, double width, double rotation,
                                           double slant, point location, int fontNumber,
                                           const char* font, const char16_t* wideFont, int colour,
                                           int level, point direction)
    : m_isWide(isWide), m_text(nullptr), m_wideText(nullptr), m_height(height), m_width(width),
      m_rotation(rotation), m_slant(slant), m_location(location), m_fontNumber(fontNumber),
      m_font(nullptr), m_wideFont(nullptr), m_colour(colour), m_level(level),
      m_direction(direction), m_incomplete(false) {
  bool complete = true;
  // Only the text matching the flag is copied; the other stays null.
  if (isWide) {
    complete = Copied(m_wideText, wideText);
  } else {
    ZV_ASSERT(text != nullptr);
    complete = Copied(m_text, text);
  }
  // Copied is called before the && so both font copies are tried even after an earlier copy
  // failed.
  complete = Copied(m_font, font) && complete;
  complete = Copied(m_wideFont, wideFont) && complete;
  // A copy that got no memory is recorded here.
  m_incomplete = !complete;
}

ZvGexaAnnotationText::~ZvGexaAnnotationText() {
  std::free(m_text);
  std::free(m_wideText);
  std::free(m_font);
  std::free(m_wideFont);
}

ZvResultCode ZvGexaAnnotationText::MakeCopy(ZvGexaAnnotationText*& copy) const {
  copy = nullptr;
  ZvGexaAnnotationText* made =
      new ZvGexaAnnotationText(m_isWide, m_text, m_wideText, m_height, m_width, m_rotation,
                               m_slant, m_location, m_fontNumber, m_font, m_wideFont, m_colour,
                               m_level, m_direction);
  if (!made) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // A copy with a failed text is deleted and reported as 1002; `copy` stays null.
  if (made->IsOkay() != ZV_OK) {
    delete made;
    ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  copy = made;
  return ZV_OK;
}

// ---- ZvGexaAnnotation ------------------------------------------------------------------------

ZvGexaAnnotation::ZvGexaAnnotation() : m_type(0), m_placementType(0) {}

ZvResultCode ZvGexaAnnotation::AppendTexts(const ZvStdVector<ZvGexaAnnotationText*>& texts) {
  // Each item is copied, so the caller keeps ownership of its own items. Items appended before a
  // failure stay in the list.
  for (ZvGexaAnnotationText* const* item = texts.begin(); item != texts.end(); ++item) {
    ZvGexaAnnotationText* copy = nullptr;
    ZV_CHECK((*item)->MakeCopy(copy));
    if (m_texts.PushBack(copy) != ZV_OK) {
      delete copy;
      ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    }
  }
  return ZV_OK;
}

ZvResultCode ZvGexaAnnotation::Set(int type, const ZvCoordinateSystem& frame,
                                   const ZvStdVector<ZvGexaAnnotationText*>& texts,
                                   const ZvStdVector<point>& anchors, int placementType,
                                   const ZvStdVector<ZvStdString>& fdts) {
  // Fields are assigned in order, so a failure leaves the earlier ones already set. Texts are
  // appended to any already held.
  m_type = type;
  m_frame = frame;
  ZV_CHECK(AppendTexts(texts));
  m_anchors = anchors;
  // The copied list's status is checked through ZvGexaListStatus.
  ZV_CHECK(ZvGexaListStatus(m_anchors));
  m_placementType = placementType;
  m_fdts = fdts;
  ZV_CHECK(ZvGexaListStatus(m_fdts));
  return ZV_OK;
}

ZvResultCode ZvGexaAnnotation::MakeCopy(ZvGexaAnnotation*& copy) const {
  // The holder deletes a half-built copy on any failure; it is released only at the end.
  ZvStdAutoPtr<ZvGexaAnnotation> made(new ZvGexaAnnotation);
  ZV_CHECK(made.IsOkay());
  ZV_CHECK(made->Set(m_type, m_frame, GetText(), m_anchors, m_placementType, m_fdts));
  ZV_CHECK(made->MimicAttributes(this));
  copy = made.release();
  return ZV_OK;
}

ZvResultCode ZvGexaAnnotation::MakeCopy(ZvGexaObject*& copy) const {
  ZV_CHECK(ZvGexaForwardCopy(*this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaAnnotation::GetMinMaxBox(minmaxbox& box) const {
  // The box is the frame origin alone.
  SetBoxToPoint(m_frame.GetOrigin(), box);
  return ZV_OK;
}

ZvResultCode ZvGexaAnnotation::Transform(const rmatrix* matrix) {
  double sx = 0, sy = 0, sz = 0;
  // The scales the frame reports are not used. Anchors are moved in place with the full matrix,
  // translation included; a failure part-way leaves the earlier ones moved.
  ZV_CHECK(m_frame.Transform(matrix, sx, sy, sz));
  for (point* anchor = m_anchors.begin(); anchor != m_anchors.end(); ++anchor)
    if (A_trapoi(anchor, matrix, anchor) != 0) ZV_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

ZvResultCode ZvGexaAnnotation::Serialize(ZvLowLevelAsciiOutput& output) const {
  ZvGexaRecordWriter writer(output);
  // The order here — tag, type, frame, texts, anchors, placement type, names — is the order
  // UnSerialize reads after the tag.
  ZV_CHECK(writer.Tag(kTag));
  ZV_CHECK(WriteLine(writer, m_type));
  ZV_CHECK(ZvGexaWriteFrame(writer, m_frame));
  const ZvStdVector<ZvGexaAnnotationText*>& texts = GetText();
  ZV_CHECK(WriteCount(writer, texts.size()));
  for (const ZvGexaAnnotationText* const* item = texts.begin(); item != texts.end(); ++item) {
    const ZvGexaAnnotationText& t = **item;
    TextFields f;
    f.isWide = t.GetIsWChar() ? 1 : 0;
    // The item's texts are only borrowed for writing; plain TextFields frees nothing.
    f.text = const_cast<char*>(t.GetText());
    f.wideText = const_cast<char16_t*>(t.GetWText());
    f.height = t.GetHeight();
    f.width = t.GetWidth();
    f.rotation = t.GetRotation();
    f.slant = t.GetSlant();
    f.location = t.GetLocation();
    f.fontNumber = t.GetFontNumber();
    f.font = const_cast<char*>(t.GetFont());
    f.wideFont = const_cast<char16_t*>(t.GetWFont());
    f.colour = t.GetColor();
    f.level = t.GetLevel();
    f.direction = t.GetDirection();
    // A const view makes WalkTextFields only read the fields.
    const TextFields& fields = f;
    ZV_CHECK(WalkTextFields(writer, fields));
  }
  ZV_CHECK(WriteCount(writer, m_anchors.size()));
  for (const point* anchor = m_anchors.begin(); anchor != m_anchors.end(); ++anchor)
    ZV_CHECK(ZvGexaWalkPoint(writer, *anchor));
  ZV_CHECK(WriteLine(writer, m_placementType));
  ZV_CHECK(WriteCount(writer, m_fdts.size()));
  for (const ZvStdString* name = m_fdts.begin(); name != m_fdts.end(); ++name) {
    ZV_CHECK(writer.Text(*name));
    ZV_CHECK(writer.EndLine());
  }
  return ZV_OK;
}

ZvResultCode ZvGexaAnnotation::ReadText(ZvGexaRecordReader& fields) {
  ReadTextFields f;
  ZV_CHECK(WalkTextFields(fields, f));
  // The flag says which text the item holds: that one must be there.
  if (f.isWide != 0 && f.isWide != 1) ZV_FAIL_WITH(ZV_FAIL);
  if (f.isWide ? !f.wideText : !f.text) ZV_FAIL_WITH(ZV_FAIL);
  // The constructor copies the texts, and ReadTextFields frees the read ones when it returns.
  ZvGexaAnnotationText* item = new ZvGexaAnnotationText(
      f.isWide == 1, f.text, f.wideText, f.height, f.width, f.rotation, f.slant, f.location,
      f.fontNumber, f.font, f.wideFont, f.colour, f.level, f.direction);
  if (!item) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // A failed item is deleted; items read earlier stay in m_texts.
  if (item->IsOkay() != ZV_OK || m_texts.PushBack(item) != ZV_OK) {
    delete item;
    ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  return ZV_OK;
}

ZvResultCode ZvGexaAnnotation::UnSerialize(ZvLowLevelAsciiReader& reader, stacks*) {
  ZvGexaRecordReader fields(reader);
  // One count is reused for the three lists.
  int32_t count = 0;
  ZV_CHECK(fields.Int(m_type));
  ZV_CHECK(ZvGexaReadFrame(fields, m_frame));
  // Every counted element is read before it is stored: a count larger than the record
  // allocates nothing ahead and ends with the record.
  ZV_CHECK(fields.Count(count));
  for (int32_t i = 0; i < count; ++i) ZV_CHECK(ReadText(fields));
  ZV_CHECK(fields.Count(count));
  for (int32_t i = 0; i < count; ++i) {
    point anchor;
    ZV_CHECK(ZvGexaWalkPoint(fields, anchor));
    // The status is checked after each append.
    m_anchors.push_back(anchor);
    ZV_CHECK(ZvGexaListStatus(m_anchors));
  }
  ZV_CHECK(fields.Int(m_placementType));
  ZV_CHECK(fields.Count(count));
  for (int32_t i = 0; i < count; ++i) {
    ZvStdString name;
    ZV_CHECK(fields.Text(name));
    m_fdts.push_back(name);
    ZV_CHECK(ZvGexaListStatus(m_fdts));
  }
  return ZV_OK;
}

ZvResultCode ZvGexaAnnotation::UnSerialize_v1(ZvLowLevelAsciiReader&, stacks*,
                                              ZvStdAutoPtr<ZvGexaObject>& holder) {
  // No fields are read; the holder gets an empty annotation of type 0.
  ZvGexaAnnotation* made = new ZvGexaAnnotation;
  if (!made) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  holder.reset(made);
  return ZV_OK;
}
