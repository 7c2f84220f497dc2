// The data that a blend surface carries: how its radius varies along the blend (the
// variable-radius forms), the shape of its cross-section, a holder of one radius definition,
// and the supports the blend rests on. None of them stands as a record of its own; they are
// read in place or as nested definitions (type word, then fields) inside blend subtypes.
//
// The fields are public data members. Classes that own nested objects cannot be copied by
// construction or assignment (a copy can fail): they are copied with MakeCopy or CopyTo.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvSatBSpline.h"
#include "ZvSatRecord.h"
#include "ZvSatSurfaceDefs.h"
#include "ZvSatValues.h"
#include "ZvStdString.h"

// The protocol of one concrete class over its family root.
#define ZV_SAT_BLEND_DATA_PROTOCOL(Class, Root)                        \
 public:                                                               \
  ZvSatTypeTag GetType() const override;                               \
  const char* GetTypeName() const override;                            \
  ZvResultCode Create(Root*& out) const override;                      \
  ZvResultCode MakeCopy(Root*& out) const override;                    \
  bool CanSafelyCastToType(ZvSatTypeTag tag) const override;           \
  ZvResultCode CopyTo(Class* target) const;                            \
  /* Never a record of the table: always null. */                      \
  static const Class* Get(const ZvSatFile& file, int index);

// ---- Variable radius --------------------------------------------------------------------------

// Root of the variable-radius forms: the fields that every form reads and writes first. Never
// created on its own ("var_radius" is not a registered word).
class ZvSatVarRadius {
  ZV_SAT_DEFINITION_ROOT_PROTOCOL(ZvSatVarRadius, kZvSatTagVarRadius, "var_radius")
  ZvSatVarRadius() = default;
  ZvSatVarRadius(const ZvSatVarRadius&) = default;
  ZvSatVarRadius& operator=(const ZvSatVarRadius&) = default;
  virtual ~ZvSatVarRadius() = default;

  bool m_calibrated = false;  // "uncalibrated" / "calibrated"
  double m_startParameter = 0.0;
  double m_endParameter = 0.0;
};

// "fixed_width": a constant radius.
class ZvSatVarRadiusFixedWidth : public ZvSatVarRadius {
  ZV_SAT_BLEND_DATA_PROTOCOL(ZvSatVarRadiusFixedWidth, ZvSatVarRadius)
  ZvResultCode Read(ZvSatAbstractInput& input) override;
  ZvResultCode Write(ZvSatAbstractOutput& output) const override;

  double m_width = 0.0;
};

// "functional": the radius as a function, a B-spline curve block of dimension 2.
class ZvSatVarRadiusFunctional : public ZvSatVarRadius {
  ZV_SAT_BLEND_DATA_PROTOCOL(ZvSatVarRadiusFunctional, ZvSatVarRadius)
  ZvSatVarRadiusFunctional() = default;
  ~ZvSatVarRadiusFunctional() override;
  ZvSatVarRadiusFunctional(const ZvSatVarRadiusFunctional&) = delete;
  ZvSatVarRadiusFunctional& operator=(const ZvSatVarRadiusFunctional&) = delete;
  ZvResultCode Read(ZvSatAbstractInput& input) override;
  ZvResultCode Write(ZvSatAbstractOutput& output) const override;

  ZvSatBSplineCurve* m_function = nullptr;  // owned; none is written "nullbs"
};

// "two_ends": a radius going linearly from the start radius to the end radius.
class ZvSatVarRadiusTwoEnds : public ZvSatVarRadius {
  ZV_SAT_BLEND_DATA_PROTOCOL(ZvSatVarRadiusTwoEnds, ZvSatVarRadius)
  ZvResultCode Read(ZvSatAbstractInput& input) override;
  ZvResultCode Write(ZvSatAbstractOutput& output) const override;

  double m_startRadius = 0.0;
  double m_endRadius = 0.0;
};

// "elliptical": six reals kept in their order and the side.
class ZvSatVarRadiusRotEllipse : public ZvSatVarRadius {
  ZV_SAT_BLEND_DATA_PROTOCOL(ZvSatVarRadiusRotEllipse, ZvSatVarRadius)
  ZvResultCode Read(ZvSatAbstractInput& input) override;
  ZvResultCode Write(ZvSatAbstractOutput& output) const override;

  double m_reals[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  bool m_left = false;  // "right" / "left"
};

// ---- Cross-section and radius holder ----------------------------------------------------------

// The cross-section of a blend: "circular", "thumbweights" (two weights), or "rnd_chamfer" /
// "rounded_chamfer" (optionally with a radius definition). Read in place, without a type word.
class ZvSatVarCrossSection {
 public:
  ZvSatVarCrossSection() = default;
  virtual ~ZvSatVarCrossSection();
  ZvSatVarCrossSection(const ZvSatVarCrossSection&) = delete;
  ZvSatVarCrossSection& operator=(const ZvSatVarCrossSection&) = delete;

  virtual ZvSatTypeTag GetType() const { return kZvSatTagVarCrossSection; }
  virtual const char* GetTypeName() const { return "var_cross_section"; }
  virtual ZvResultCode Create(ZvSatVarCrossSection*& out) const;
  virtual ZvResultCode MakeCopy(ZvSatVarCrossSection*& out) const;
  virtual bool CanSafelyCastToType(ZvSatTypeTag tag) const {
    return tag == kZvSatTagVarCrossSection;
  }
  // A kind other than the four named ones fails with 1001 after the word.
  virtual ZvResultCode Read(ZvSatAbstractInput& input);
  virtual ZvResultCode Write(ZvSatAbstractOutput& output) const;

  ZvResultCode CopyTo(ZvSatVarCrossSection* target) const;
  static const ZvSatVarCrossSection* Get(const ZvSatFile& file, int index);
  static ZvResultCode BuildObjectFactory(ZvFactory<ZvSatVarCrossSection>& factory);

  ZvStdString m_kind;
  double m_thumbWeight1 = 0.0;
  double m_thumbWeight2 = 0.0;
  bool m_hasRadius = false;  // "no_radius" / "radius"
  ZvSatVarRadius* m_radius = nullptr;  // owned
};

// A holder of one radius definition, read in place; it exists from version 200 (1001 below).
class ZvSatRadius {
 public:
  ZvSatRadius() = default;
  virtual ~ZvSatRadius();
  ZvSatRadius(const ZvSatRadius&) = delete;
  ZvSatRadius& operator=(const ZvSatRadius&) = delete;

  virtual ZvSatTypeTag GetType() const { return kZvSatTagRadius; }
  virtual const char* GetTypeName() const { return "generic_radius"; }
  virtual ZvResultCode Create(ZvSatRadius*& out) const;
  virtual ZvResultCode MakeCopy(ZvSatRadius*& out) const;
  virtual bool CanSafelyCastToType(ZvSatTypeTag tag) const { return tag == kZvSatTagRadius; }
  virtual ZvResultCode Read(ZvSatAbstractInput& input);
  virtual ZvResultCode Write(ZvSatAbstractOutput& output) const;

  ZvResultCode CopyTo(ZvSatRadius* target) const;
  static const ZvSatRadius* Get(const ZvSatFile& file, int index);
  static ZvResultCode BuildObjectFactory(ZvFactory<ZvSatRadius>& factory);

  ZvSatVarRadius* m_radius = nullptr;  // owned
};

// ---- Blend supports ---------------------------------------------------------------------------

// Root of the blend supports, whose three forms add no field: the support surface, the support
// curve, a parameter-space curve and a position. Never created on its own ("zv-blendsup" is not
// a registered word).
class ZvSatBlendSupportBase {
  ZV_SAT_DEFINITION_ROOT_PROTOCOL(ZvSatBlendSupportBase, kZvSatTagBlendSupportBase, "zv-blendsup")
  ZvSatBlendSupportBase() = default;
  virtual ~ZvSatBlendSupportBase();
  ZvSatBlendSupportBase(const ZvSatBlendSupportBase&) = delete;
  ZvSatBlendSupportBase& operator=(const ZvSatBlendSupportBase&) = delete;

  ZvSatSurfaceBase* m_surface = nullptr;  // owned, may be null ("null_surface")
  ZvSatCurveBase* m_curve = nullptr;      // owned, may be null ("null_curve")
  ZvSatBSplineCurve* m_pcurve = nullptr;  // owned, dimension 2, may be null ("nullbs")
  ZvSatPosition m_position;
};

// "blendsupsur".
class ZvSatBlendSupportSurface : public ZvSatBlendSupportBase {
  ZV_SAT_BLEND_DATA_PROTOCOL(ZvSatBlendSupportSurface, ZvSatBlendSupportBase)
};

// "blendsupcur".
class ZvSatBlendSupportCurve : public ZvSatBlendSupportBase {
  ZV_SAT_BLEND_DATA_PROTOCOL(ZvSatBlendSupportCurve, ZvSatBlendSupportBase)
};

// "blendsupzro".
class ZvSatBlendSupportZRO : public ZvSatBlendSupportBase {
  ZV_SAT_BLEND_DATA_PROTOCOL(ZvSatBlendSupportZRO, ZvSatBlendSupportBase)
};

#undef ZV_SAT_BLEND_DATA_PROTOCOL
