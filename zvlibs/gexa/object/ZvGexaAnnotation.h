// Annotations (major type 3): a frame, text items, anchor points and the names of associated
// feature control frames.
//
// Record: the tag "ZvGexaAnnotation_v2", then
//   type
//   the frame (four point lines)
//   the number of text items, then per item:
//     wide flag, 8-bit text, 16-bit text
//     height, width, rotation, slant
//     location (a point line)
//     font number, font, 16-bit font, colour, level
//     direction (a point line)
//   the number of anchor points, then one point line each
//   placement type
//   the number of FDT names, then one name per line
// Texts are written as counts and hexadecimal units (ZvGexaRecordText.h). Records of the
// earlier tag "ZvGexaAnnotation" hold the tag alone and read as an empty annotation.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvCoordinateSystem.h"
#include "ZvGexaObject.h"
#include "ZvGexaRecordText.h"
#include "ZvShieldedPointerVector.h"
#include "ZvStdAutoPtr.h"
#include "ZvStdString.h"
#include "ZvStdVector.h"

// One text item. Its strings are copies on the runtime heap, freed with the item.
class ZvGexaAnnotationText : public ZvNewDelete {
 public:
  // Copies the wide text when isWide (else the 8-bit text, which must not be null then), and
  // the font and wide font when they are not null. A copy that gets no memory stays null, and
  // IsOkay() then answers 1002.
  ZvGexaAnnotationText(bool isWide, const char* text, const char16_t* wideText, double height,
                       double width, double rotation, double slant, point location,
                       int fontNumber, const char* font, const char16_t* wideFont, int colour,
                       int level, point direction);
  ~ZvGexaAnnotationText();
  ZvGexaAnnotationText(const ZvGexaAnnotationText&) = delete;
  ZvGexaAnnotationText& operator=(const ZvGexaAnnotationText&) = delete;

  // 1002 when a string could not be copied.
  ZvResultCode IsOkay() const { return m_incomplete ? ZV_OUT_OF_MEMORY : ZV_OK; }
  // A new item from this item's values (its strings copied again); 1002 and no copy when the
  // item or one of its strings cannot be allocated.
  ZvResultCode MakeCopy(ZvGexaAnnotationText*& copy) const;

  bool GetIsWChar() const { return m_isWide; }
  const char* GetText() const { return m_text; }
  const char16_t* GetWText() const { return m_wideText; }
  double GetHeight() const { return m_height; }
  double GetWidth() const { return m_width; }
  double GetRotation() const { return m_rotation; }
  double GetSlant() const { return m_slant; }
  point GetLocation() const { return m_location; }
  int GetFontNumber() const { return m_fontNumber; }
  const char* GetFont() const { return m_font; }
  const char16_t* GetWFont() const { return m_wideFont; }
  int GetColor() const { return m_colour; }
  int GetLevel() const { return m_level; }
  point GetDirection() const { return m_direction; }

 private:
  bool m_isWide;
  char* m_text;
  char16_t* m_wideText;
  double m_height;
  double m_width;
  double m_rotation;
  double m_slant;
  point m_location;
  int32_t m_fontNumber;
  char* m_font;
  char16_t* m_wideFont;
  int32_t m_colour;
  int32_t m_level;
  point m_direction;
  bool m_incomplete;
};

class ZvGexaAnnotation : public ZvGexaObject {
 public:
  // Type and placement 0, the standard global frame, no items.
  ZvGexaAnnotation();

  // Stores type, frame and placement, appends copies of the text items to those held, and
  // replaces the anchors and the FDT names. Steps that ran before a failure keep their effect.
  ZvResultCode Set(int type, const ZvCoordinateSystem& frame,
                   const ZvStdVector<ZvGexaAnnotationText*>& texts,
                   const ZvStdVector<point>& anchors, int placementType,
                   const ZvStdVector<ZvStdString>& fdts);
  int GetType() const { return m_type; }
  const ZvCoordinateSystem& GetSystem() const { return m_frame; }
  const ZvStdVector<ZvGexaAnnotationText*>& GetText() const { return m_texts.Get(); }
  const ZvStdVector<point>& GetAnchorPoints() const { return m_anchors; }
  int GetPlacementType() const { return m_placementType; }
  const ZvStdVector<ZvStdString>& GetAssociatedFDTs() const { return m_fdts; }
  // A copy with copies of the items and the attributes; on failure the caller's pointer is
  // left as it was.
  ZvResultCode MakeCopy(ZvGexaAnnotation*& copy) const;

  ZvGexaObjectMajorType GetMajorType() const override { return kZvGexaMajorAnnotation; }
  ZvResultCode MakeCopy(ZvGexaObject*& copy) const override;
  // Both corners at the frame's origin.
  ZvResultCode GetMinMaxBox(minmaxbox& box) const override;
  // Moves the frame and the anchors; the text items stay.
  ZvResultCode Transform(const rmatrix* matrix) override;
  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  // The fields after the tag "ZvGexaAnnotation_v2".
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;
  // The earlier record, whose tag stands alone: an empty annotation in `holder`.
  static ZvResultCode UnSerialize_v1(ZvLowLevelAsciiReader& reader, stacks* stack,
                                     ZvStdAutoPtr<ZvGexaObject>& holder);

 private:
  // Appends copies of the items, keeping those held when memory runs out.
  ZvResultCode AppendTexts(const ZvStdVector<ZvGexaAnnotationText*>& texts);
  ZvResultCode ReadText(ZvGexaRecordReader& fields);

  int32_t m_type;
  ZvCoordinateSystem m_frame;
  ZvShieldedPointerVector<ZvGexaAnnotationText> m_texts;
  ZvStdVector<point> m_anchors;
  int32_t m_placementType;
  ZvStdVector<ZvStdString> m_fdts;
};
