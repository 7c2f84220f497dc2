// Variable radii, cross-sections, radius holders and blend supports.
#include "ZvSatBlend.h"

#include <new>

#include "ZvSatSurfaceRecordTools.h"
#include "ZvFactory.h"
#include "ZvSatStream.h"

using zvsatrec::Adopt;
using zvsatrec::ReplaceByCopy;
using zvsatrec::ReplaceByRootCopy;
using zvsatrec::WordIs;

// ---- Variable radius ---------------------------------------------------------------------------

ZV_SAT_RECORD_COMMON_BODIES(ZvSatVarRadius, ZvSatVarRadius)

ZvResultCode ZvSatVarRadius::Read(ZvSatAbstractInput& input) {
  // Every variable-radius form's Read starts here, so these three fields always lead a definition;
  // Write below must emit them in the same order and with the same logical words, or a written
  // file will not read back.
  ZV_CHECK(input.ReadLogical(m_calibrated, "uncalibrated", "calibrated"));
  ZV_CHECK(input.ReadReal(m_startParameter));
  ZV_CHECK(input.ReadReal(m_endParameter));
  return ZV_OK;
}

ZvResultCode ZvSatVarRadius::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(output.WriteLogical(m_calibrated, "uncalibrated", "calibrated"));
  ZV_CHECK(output.WriteReal(m_startParameter));
  ZV_CHECK(output.WriteReal(m_endParameter));
  return ZV_OK;
}

// The derived CopyTo methods call this first and only then write through target, so this null test
// guards them as well; nothing here is owned, so the copy is field by field.
ZvResultCode ZvSatVarRadius::CopyTo(ZvSatVarRadius* target) const {
  if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  target->m_calibrated = m_calibrated;
  target->m_startParameter = m_startParameter;
  target->m_endParameter = m_endParameter;
  return ZV_OK;
}

// "fixed_width"
ZV_SAT_RECORD_TYPE_BODIES(ZvSatVarRadiusFixedWidth, kZvSatTagVarRadiusFixedWidth, "fixed_width",
                          kZvSatTagVarRadius)
ZV_SAT_RECORD_COMMON_BODIES(ZvSatVarRadiusFixedWidth, ZvSatVarRadius)

ZvResultCode ZvSatVarRadiusFixedWidth::Read(ZvSatAbstractInput& input) {
  // The base fields come first, then the single width; Write keeps the same order.
  ZV_CHECK(ZvSatVarRadius::Read(input));
  ZV_CHECK(input.ReadReal(m_width));
  return ZV_OK;
}

ZvResultCode ZvSatVarRadiusFixedWidth::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatVarRadius::Write(output));
  ZV_CHECK(output.WriteReal(m_width));
  return ZV_OK;
}

ZvResultCode ZvSatVarRadiusFixedWidth::CopyTo(ZvSatVarRadiusFixedWidth* target) const {
  // Runs before target is dereferenced below, so the base's null test covers this method too.
  ZV_CHECK(ZvSatVarRadius::CopyTo(target));
  target->m_width = m_width;
  return ZV_OK;
}

// "functional"
ZV_SAT_RECORD_TYPE_BODIES(ZvSatVarRadiusFunctional, kZvSatTagVarRadiusFunctional, "functional",
                          kZvSatTagVarRadius)
ZV_SAT_RECORD_COMMON_BODIES(ZvSatVarRadiusFunctional, ZvSatVarRadius)

ZvSatVarRadiusFunctional::~ZvSatVarRadiusFunctional() { delete m_function; }

ZvResultCode ZvSatVarRadiusFunctional::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(ZvSatVarRadius::Read(input));
  ZvSatBSplineCurve* function = nullptr;
  // The function block is read with dimension 2 and handed to m_function before the result is
  // checked, so a block made by a failing read is still owned here and freed by the destructor.
  ZvResultCode rc = ZvSatBSplineCurve::Read(input, 2, function);
  Adopt(m_function, function);
  ZV_CHECK(rc);
  return ZV_OK;
}

ZvResultCode ZvSatVarRadiusFunctional::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatVarRadius::Write(output));
  // A null m_function is passed on to the block writer, which writes none as "nullbs", a word Read
  // also accepts.
  ZV_CHECK(ZvSatBSplineCurve::Write(output, 2, m_function));
  return ZV_OK;
}

ZvResultCode ZvSatVarRadiusFunctional::CopyTo(ZvSatVarRadiusFunctional* target) const {
  ZV_CHECK(ZvSatVarRadius::CopyTo(target));
  // The target's pointer is replaced through ReplaceByCopy rather than assigned, because each
  // destructor deletes its own m_function.
  ZV_CHECK(ReplaceByCopy(m_function, target->m_function));
  return ZV_OK;
}

// "two_ends"
ZV_SAT_RECORD_TYPE_BODIES(ZvSatVarRadiusTwoEnds, kZvSatTagVarRadiusTwoEnds, "two_ends",
                          kZvSatTagVarRadius)
ZV_SAT_RECORD_COMMON_BODIES(ZvSatVarRadiusTwoEnds, ZvSatVarRadius)

ZvResultCode ZvSatVarRadiusTwoEnds::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(ZvSatVarRadius::Read(input));
  ZV_CHECK(input.ReadReal(m_startRadius));
  ZV_CHECK(input.ReadReal(m_endRadius));
  return ZV_OK;
}

ZvResultCode ZvSatVarRadiusTwoEnds::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatVarRadius::Write(output));
  ZV_CHECK(output.WriteReal(m_startRadius));
  ZV_CHECK(output.WriteReal(m_endRadius));
  return ZV_OK;
}

ZvResultCode ZvSatVarRadiusTwoEnds::CopyTo(ZvSatVarRadiusTwoEnds* target) const {
  ZV_CHECK(ZvSatVarRadius::CopyTo(target));
  target->m_startRadius = m_startRadius;
  target->m_endRadius = m_endRadius;
  return ZV_OK;
}

// "elliptical"
ZV_SAT_RECORD_TYPE_BODIES(ZvSatVarRadiusRotEllipse, kZvSatTagVarRadiusRotEllipse, "elliptical",
                          kZvSatTagVarRadius)
ZV_SAT_RECORD_COMMON_BODIES(ZvSatVarRadiusRotEllipse, ZvSatVarRadius)

ZvResultCode ZvSatVarRadiusRotEllipse::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(ZvSatVarRadius::Read(input));
  // The six reals are read in array order, m_reals[0] first, and then the side word; Write and
  // CopyTo go through the array the same way.
  for (double& value : m_reals) ZV_CHECK(input.ReadReal(value));
  ZV_CHECK(input.ReadLogical(m_left, "right", "left"));
  return ZV_OK;
}

ZvResultCode ZvSatVarRadiusRotEllipse::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatVarRadius::Write(output));
  for (double value : m_reals) ZV_CHECK(output.WriteReal(value));
  ZV_CHECK(output.WriteLogical(m_left, "right", "left"));
  return ZV_OK;
}

ZvResultCode ZvSatVarRadiusRotEllipse::CopyTo(ZvSatVarRadiusRotEllipse* target) const {
  ZV_CHECK(ZvSatVarRadius::CopyTo(target));
  // The bound 6 is the size of m_reals, copied element by element.
  for (int k = 0; k < 6; ++k) target->m_reals[k] = m_reals[k];
  target->m_left = m_left;
  return ZV_OK;
}

// ---- Cross-section -----------------------------------------------------------------------------

namespace {

// kOther stands for any word not named in KindOf; Read and Write both fail on it.
enum class SectionKind { kCircular, kThumbweights, kChamfer, kOther };

SectionKind KindOf(const ZvStdString& kind) {
  if (WordIs(kind, "circular")) return SectionKind::kCircular;
  if (WordIs(kind, "thumbweights")) return SectionKind::kThumbweights;
  // Both spellings select the same layout; m_kind keeps the word itself, so the spelling that was
  // read is the one written back.
  if (WordIs(kind, "rnd_chamfer") || WordIs(kind, "rounded_chamfer")) return SectionKind::kChamfer;
  return SectionKind::kOther;
}

}  // namespace

ZvSatVarCrossSection::~ZvSatVarCrossSection() { delete m_radius; }

ZV_SAT_RECORD_COMMON_BODIES(ZvSatVarCrossSection, ZvSatVarCrossSection)

ZvResultCode ZvSatVarCrossSection::BuildObjectFactory(ZvFactory<ZvSatVarCrossSection>&) {
  return ZV_OK;
}

ZvResultCode ZvSatVarCrossSection::Read(ZvSatAbstractInput& input) {
  // The kind word is stored before it is judged, so an unknown word is consumed and kept in m_kind
  // even though the read then fails.
  ZV_CHECK(input.ReadEnum(m_kind));
  switch (KindOf(m_kind)) {
    case SectionKind::kCircular:
      return ZV_OK;
    case SectionKind::kThumbweights:
      ZV_CHECK(input.ReadReal(m_thumbWeight1));
      ZV_CHECK(input.ReadReal(m_thumbWeight2));
      return ZV_OK;
    case SectionKind::kChamfer: {
      // With "no_radius" the method ends here and m_radius is left as it was, which is null on a
      // freshly made section.
      ZV_CHECK(input.ReadLogical(m_hasRadius, "no_radius", "radius"));
      if (!m_hasRadius) return ZV_OK;
      ZvSatVarRadius* radius = nullptr;
      // The radius is adopted before the result is checked, so a definition made by a failing read
      // is freed by the destructor.
      ZvResultCode rc = input.ReadVarRadius(radius);
      Adopt(m_radius, radius);
      ZV_CHECK(rc);
      return ZV_OK;
    }
    case SectionKind::kOther:
      break;
  }
  ZV_FAIL_WITH(ZV_FAIL);
}

ZvResultCode ZvSatVarCrossSection::Write(ZvSatAbstractOutput& output) const {
  // The word is written first; for an unknown kind the method fails after it, and the word is left
  // in the output.
  ZV_CHECK(output.WriteEnum(m_kind));
  switch (KindOf(m_kind)) {
    case SectionKind::kCircular:
      return ZV_OK;
    case SectionKind::kThumbweights:
      ZV_CHECK(output.WriteReal(m_thumbWeight1));
      ZV_CHECK(output.WriteReal(m_thumbWeight2));
      return ZV_OK;
    case SectionKind::kChamfer:
      ZV_CHECK(output.WriteLogical(m_hasRadius, "no_radius", "radius"));
      // The flag, not the pointer, decides whether a radius definition follows; this is the same
      // test Read uses.
      if (m_hasRadius) ZV_CHECK(output.WriteVarRadius(m_radius));
      return ZV_OK;
    case SectionKind::kOther:
      break;
  }
  ZV_FAIL_WITH(ZV_FAIL);
}

ZvResultCode ZvSatVarCrossSection::CopyTo(ZvSatVarCrossSection* target) const {
  if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  ZV_CHECK(zvsatrec::CopyWord(m_kind, target->m_kind));
  // All fields are copied whatever the kind, including m_radius when the flag is off, so the
  // target matches this section exactly.
  target->m_thumbWeight1 = m_thumbWeight1;
  target->m_thumbWeight2 = m_thumbWeight2;
  target->m_hasRadius = m_hasRadius;
  ZV_CHECK(ReplaceByCopy(m_radius, target->m_radius));
  return ZV_OK;
}

// ---- Radius holder -----------------------------------------------------------------------------

ZvSatRadius::~ZvSatRadius() { delete m_radius; }

ZV_SAT_RECORD_COMMON_BODIES(ZvSatRadius, ZvSatRadius)

ZvResultCode ZvSatRadius::BuildObjectFactory(ZvFactory<ZvSatRadius>&) { return ZV_OK; }

ZvResultCode ZvSatRadius::Read(ZvSatAbstractInput& input) {
  // Before version 200 the holder does not exist, so the read fails before consuming anything;
  // Write applies the same test to the output's version.
  if (input.GetVersion() < 200) ZV_FAIL_WITH(ZV_FAIL);
  ZvSatVarRadius* radius = nullptr;
  // The definition is read as a nested definition with its own type word, and it is adopted before
  // the result is checked.
  ZvResultCode rc = input.ReadVarRadius(radius);
  Adopt(m_radius, radius);
  ZV_CHECK(rc);
  return ZV_OK;
}

ZvResultCode ZvSatRadius::Write(ZvSatAbstractOutput& output) const {
  if (output.GetVersion() < 200) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(output.WriteVarRadius(m_radius));
  return ZV_OK;
}

ZvResultCode ZvSatRadius::CopyTo(ZvSatRadius* target) const {
  if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  ZV_CHECK(ReplaceByCopy(m_radius, target->m_radius));
  return ZV_OK;
}

// ---- Blend supports ----------------------------------------------------------------------------

ZV_SAT_RECORD_COMMON_BODIES(ZvSatBlendSupportBase, ZvSatBlendSupportBase)

ZvSatBlendSupportBase::~ZvSatBlendSupportBase() {
  delete m_surface;
  delete m_curve;
  delete m_pcurve;
}

// The four parts are read in a fixed order: surface, curve, parameter-space curve of dimension 2,
// then position. Each owned part is adopted before its result is checked, so whatever was made is
// freed by the destructor even when a later step fails.
ZvResultCode ZvSatBlendSupportBase::Read(ZvSatAbstractInput& input) {
  ZvSatSurfaceBase* surface = nullptr;
  ZvResultCode rc = input.ReadSurface(surface);
  Adopt(m_surface, surface);
  ZV_CHECK(rc);
  ZvSatCurveBase* curve = nullptr;
  rc = input.ReadCurve(curve);
  Adopt(m_curve, curve);
  ZV_CHECK(rc);
  ZvSatBSplineCurve* pcurve = nullptr;
  rc = ZvSatBSplineCurve::Read(input, 2, pcurve);
  Adopt(m_pcurve, pcurve);
  ZV_CHECK(rc);
  ZV_CHECK(input.ReadPosition(m_position));
  return ZV_OK;
}

// Writes the same four parts in the order Read expects them.
ZvResultCode ZvSatBlendSupportBase::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(output.WriteSurface(m_surface));
  ZV_CHECK(output.WriteCurve(m_curve));
  ZV_CHECK(ZvSatBSplineCurve::Write(output, 2, m_pcurve));
  ZV_CHECK(output.WritePosition(m_position));
  return ZV_OK;
}

ZvResultCode ZvSatBlendSupportBase::CopyTo(ZvSatBlendSupportBase* target) const {
  if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  // The surface and curve are copied through their root types, and each copy replaces the target's
  // pointer, because both destructors delete what they hold.
  ZV_CHECK((ReplaceByRootCopy<ZvSatSurfaceBase, ZvSatSurfaceBase>(m_surface, target->m_surface)));
  ZV_CHECK((ReplaceByRootCopy<ZvSatCurveBase, ZvSatCurveBase>(m_curve, target->m_curve)));
  ZV_CHECK(ReplaceByCopy(m_pcurve, target->m_pcurve));
  target->m_position = m_position;
  return ZV_OK;
}

// The three support forms add no field. Their CopyTo therefore only forwards to the base, and
// their type bodies name kZvSatTagBlendSupportBase as parent; Read and Write are inherited from
// the base.
#define ZV_SAT_BLEND_SUPPORT_BODIES(Class, Tag, Word)                                    \
  ZV_SAT_RECORD_TYPE_BODIES(Class, Tag, Word, kZvSatTagBlendSupportBase)                 \
  ZV_SAT_RECORD_COMMON_BODIES(Class, ZvSatBlendSupportBase)                              \
  ZvResultCode Class::CopyTo(Class* target) const {                                      \
    ZV_CHECK(ZvSatBlendSupportBase::CopyTo(target));                                     \
    return ZV_OK;                                                                        \
  }

ZV_SAT_BLEND_SUPPORT_BODIES(ZvSatBlendSupportSurface, kZvSatTagBlendSupportSurface, "blendsupsur")
ZV_SAT_BLEND_SUPPORT_BODIES(ZvSatBlendSupportCurve, kZvSatTagBlendSupportCurve, "blendsupcur")
ZV_SAT_BLEND_SUPPORT_BODIES(ZvSatBlendSupportZRO, kZvSatTagBlendSupportZRO, "blendsupzro")
