// The cross section of a blend surface: circular, thumbweights (two weights) or a rounded
// chamfer (with an optional radius law of its own).
//
// Record: "ZvGexaBlendCrossSection", then "circular", "thumbweights w1 w2", or
// "rounded_chamfer" followed by the chamfer radius's record (the null record when absent).
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvGexaBlendRadius.h"
#include "ZvGexaNurbs.h"
#include "ZvLowLevelAscii.h"
#include "ZvStdAutoPtr.h"
#include "ZvStdString.h"

enum ZvGexaBlendCrossSectionType : int32_t {
  kZvGexaCrossSectionCircular = 0,
  kZvGexaCrossSectionThumbWeights = 1,
  kZvGexaCrossSectionRoundedChamfer = 2,
};

class ZvGexaBlendCrossSection : public ZvNewDelete {
 public:
  // Circular, weights 0, no chamfer radius.
  ZvGexaBlendCrossSection();
  virtual ~ZvGexaBlendCrossSection();
  // Cross sections are copied only through MakeCopy.
  ZvGexaBlendCrossSection(const ZvGexaBlendCrossSection&) = delete;
  ZvGexaBlendCrossSection& operator=(const ZvGexaBlendCrossSection&) = delete;

  // Type 0; the weights and the chamfer radius stay as they are.
  ZvResultCode SetCircular();
  ZvResultCode SetThumbWeights(double first, double second);
  // Type 2, taking the radius out of the holder (an empty holder: no chamfer radius).
  ZvResultCode SetRoundedChamfer(ZvStdAutoPtr<ZvGexaBlendRadiusBase>& radius);

  double GetFirstThumbWeight() const { return m_firstWeight; }
  double GetSecondThumbWeight() const { return m_secondWeight; }
  // Null when the rounded chamfer has no radius of its own.
  const ZvGexaBlendRadiusBase* GetChamferRadius() const { return m_chamferRadius; }

  virtual ZvGexaBlendCrossSectionType GetType() const { return m_type; }
  // "circular cross section", "thumbweight cross section", "rounded chamfer" or "rounded
  // chamfer with radius " and the radius's type string.
  virtual ZvResultCode GetTypeString(ZvStdString& text) const;
  // A new cross section of the same type and values replaces the content of `copy`.
  virtual ZvResultCode MakeCopy(ZvStdAutoPtr<ZvGexaBlendCrossSection>& copy) const;
  virtual ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const;
  // The fields after the tag line; an unknown type word gives 1001.
  virtual ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack);

 private:
  ZvGexaBlendCrossSectionType m_type;
  double m_firstWeight;
  double m_secondWeight;
  ZvGexaBlendRadiusBase* m_chamferRadius;
};

// Writes the cross section's record, or the null record for a null one.
ZvResultCode Serialize(const ZvGexaBlendCrossSection* section, ZvLowLevelAsciiOutput& output);
// Reads one cross-section record into the holder (emptied by the null record); as the support
// reader.
ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack,
                         ZvStdAutoPtr<ZvGexaBlendCrossSection>& holder);
