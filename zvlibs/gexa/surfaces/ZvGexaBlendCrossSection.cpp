// The cross section of blend surfaces.
#include "ZvGexaBlendCrossSection.h"

#include "ZvGexaBlendPartRecord.h"
#include "ZvGexaSurface.h"

namespace {

ZvGexaBlendCrossSection* MakeEmptyCrossSection() { return new ZvGexaBlendCrossSection; }

// The tag-to-factory table handed to ZvReadBlendPart; the cross-section tag is its only row.
const ZvBlendPartRow<ZvGexaBlendCrossSection> kCrossSectionRows[] = {
    {"ZvGexaBlendCrossSection", MakeEmptyCrossSection},
};

// The type words of the record, compared exactly when reading.
const char kCircular[] = "circular";
const char kThumbWeights[] = "thumbweights";
const char kRoundedChamfer[] = "rounded_chamfer";

}  // namespace

ZvGexaBlendCrossSection::ZvGexaBlendCrossSection()
    : m_type(kZvGexaCrossSectionCircular),
      m_firstWeight(0),
      m_secondWeight(0),
      m_chamferRadius(nullptr) {}

// The cross section owns its chamfer radius.
ZvGexaBlendCrossSection::~ZvGexaBlendCrossSection() { delete m_chamferRadius; }

ZvResultCode ZvGexaBlendCrossSection::SetCircular() {
  m_type = kZvGexaCrossSectionCircular;
  return ZV_OK;
}

ZvResultCode ZvGexaBlendCrossSection::SetThumbWeights(double first, double second) {
  m_firstWeight = first;
  m_secondWeight = second;
  m_type = kZvGexaCrossSectionThumbWeights;
  return ZV_OK;
}

ZvResultCode ZvGexaBlendCrossSection::SetRoundedChamfer(
    ZvStdAutoPtr<ZvGexaBlendRadiusBase>& radius) {
  m_type = kZvGexaCrossSectionRoundedChamfer;
  // The old chamfer radius is deleted before the new one is taken, so replacing a radius leaves
  // nothing behind.
  delete m_chamferRadius;
  m_chamferRadius = radius.release();
  return ZV_OK;
}

ZvResultCode ZvGexaBlendCrossSection::GetTypeString(ZvStdString& text) const {
  switch (m_type) {
    case kZvGexaCrossSectionCircular:
      ZV_CHECK(ZvGexaSetTypeString(text, "circular cross section"));
      return ZV_OK;
    case kZvGexaCrossSectionThumbWeights:
      ZV_CHECK(ZvGexaSetTypeString(text, "thumbweight cross section"));
      return ZV_OK;
    case kZvGexaCrossSectionRoundedChamfer: {
      if (!m_chamferRadius) {
        ZV_CHECK(ZvGexaSetTypeString(text, "rounded chamfer"));
        return ZV_OK;
      }
      ZvStdString radiusText;
      ZV_CHECK(m_chamferRadius->GetTypeString(radiusText));
      // The radius's own type string is appended after the fixed words; the out-of-memory check
      // covers both steps.
      text = "rounded chamfer with radius ";
      text += radiusText;
      if (text.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
      return ZV_OK;
    }
  }
  // Reached only for a type value outside the three enumerators.
  ZV_FAIL_WITH(ZV_FAIL);
}

ZvResultCode ZvGexaBlendCrossSection::MakeCopy(
    ZvStdAutoPtr<ZvGexaBlendCrossSection>& copy) const {
  ZvGexaBlendCrossSection* made = new ZvGexaBlendCrossSection;
  if (!made) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // The holder owns the new object before the switch, so a failed radius copy leaves it there for
  // the holder to delete.
  copy.reset(made);
  switch (m_type) {
    case kZvGexaCrossSectionCircular:
      // A circular copy keeps the default weights of 0 and no radius, whatever weights this one
      // still holds.
      return ZV_OK;
    case kZvGexaCrossSectionThumbWeights:
      made->SetThumbWeights(m_firstWeight, m_secondWeight);
      return ZV_OK;
    case kZvGexaCrossSectionRoundedChamfer: {
      ZvStdAutoPtr<ZvGexaBlendRadiusBase> radius;
      if (m_chamferRadius) ZV_CHECK(m_chamferRadius->MakeCopy(radius));
      made->SetRoundedChamfer(radius);
      return ZV_OK;
    }
  }
  ZV_FAIL_WITH(ZV_FAIL);
}

ZvResultCode ZvGexaBlendCrossSection::Serialize(ZvLowLevelAsciiOutput& output) const {
  ZvGexaRecordWriter writer(output);
  ZV_CHECK(writer.Tag("ZvGexaBlendCrossSection"));
  switch (m_type) {
    case kZvGexaCrossSectionCircular:
      // The circular word ends its line; thumbweights puts the word and both weights on one line.
      ZV_CHECK(writer.Tag(kCircular));
      return ZV_OK;
    case kZvGexaCrossSectionThumbWeights:
      ZV_CHECK(writer.Word(kThumbWeights));
      ZV_CHECK(writer.Real(m_firstWeight));
      ZV_CHECK(writer.Real(m_secondWeight));
      ZV_CHECK(writer.EndLine());
      return ZV_OK;
    case kZvGexaCrossSectionRoundedChamfer:
      ZV_CHECK(writer.Tag(kRoundedChamfer));
      // A missing radius is written as the null record, which UnSerialize reads back as an empty
      // holder.
      ZV_CHECK(::Serialize(m_chamferRadius, output));
      return ZV_OK;
  }
  ZV_FAIL_WITH(ZV_FAIL);
}

ZvResultCode ZvGexaBlendCrossSection::UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) {
  ZvGexaRecordReader fields(reader);
  ZvStdString word;
  // The type word is the first field after the tag line, which the object reader has already
  // consumed.
  ZV_CHECK(fields.Word(word));
  if (word == kCircular) {
    ZV_CHECK(SetCircular());
    return ZV_OK;
  }
  if (word == kThumbWeights) {
    double first = 0, second = 0;
    ZV_CHECK(fields.Real(first));
    ZV_CHECK(fields.Real(second));
    ZV_CHECK(SetThumbWeights(first, second));
    return ZV_OK;
  }
  if (word == kRoundedChamfer) {
    ZvStdAutoPtr<ZvGexaBlendRadiusBase> radius;
    // The nested radius is read with the raw reader, not the field reader, since it is a full
    // record with its own tag.
    ZV_CHECK(::UnSerialize(reader, stack, radius));
    ZV_CHECK(SetRoundedChamfer(radius));
    return ZV_OK;
  }
  // An unknown word fails without changing the cross section.
  ZV_FAIL_WITH(ZV_FAIL);
}

ZvResultCode Serialize(const ZvGexaBlendCrossSection* section, ZvLowLevelAsciiOutput& output) {
  ZV_CHECK(ZvWriteBlendPart(section, output));
  return ZV_OK;
}

ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack,
                         ZvStdAutoPtr<ZvGexaBlendCrossSection>& holder) {
  ZV_CHECK(ZvReadBlendPart(reader, stack, kCrossSectionRows, holder));
  return ZV_OK;
}
