// Blend surfaces: blends rolling along a spine between two supports, and vertex blends closed by
// a list of boundaries.
#include <cstdint>
#include <new>

#include "ZvSatSurfaceRecordTools.h"
#include "ZvSatStream.h"
#include "ZvSatSurfaceSubtypes.h"

using zvsatrec::AppendOwned;
using zvsatrec::CopyWord;
using zvsatrec::ReadCount;
using zvsatrec::ReadOwnedCurve;
using zvsatrec::ReplaceByCopy;
using zvsatrec::WordIs;

namespace {

// Reads a blend support through the input's ReadBlendSupport into an owned place by means of the
// shared ReadOwned helper, so both supports are read the same way.
ZvResultCode ReadOwnedSupport(ZvSatAbstractInput& input, ZvSatBlendSupportBase*& place) {
  return zvsatrec::ReadOwned(input, &ZvSatAbstractInput::ReadBlendSupport, place);
}

// Which radius holders and whether the cross-section follow the radius form word.
bool HasLeftRadius(const ZvStdString& form) {
  // Worked cases: "two_radii" gives a left radius, a right radius and a cross-section.
  // "one_radius" or "single_radius" gives a left radius and a cross-section. "no_radius" gives
  // none of the three. Any other word gives only the cross-section.
  return WordIs(form, "one_radius") || WordIs(form, "single_radius") ||
         WordIs(form, "two_radii");
}

bool HasRightRadius(const ZvStdString& form) { return WordIs(form, "two_radii"); }

bool HasCrossSection(const ZvStdString& form) { return !WordIs(form, "no_radius"); }

}  // namespace

// ---- "blendsur" --------------------------------------------------------------------------------

ZV_SAT_RECORD_TYPE_BODIES(ZvSatSubtypeBlendsur, kZvSatTagSubtypeBlendsur, "blendsur",
                          kZvSatTagSubtype)
ZV_SAT_RECORD_COMMON_BODIES(ZvSatSubtypeBlendsur, ZvSatSubtype)

ZvSatSubtypeBlendsur::~ZvSatSubtypeBlendsur() {
  delete m_leftSupport;
  delete m_rightSupport;
  delete m_spine;
  // The added-curve slots are deleted too, whether or not a version-1500 read filled them.
  for (ZvSatCurveBase* curve : m_addedCurves) delete curve;
}

// The fields depend on the file version. At 400: the supports, spine and offsets; the form and its
// radii; intervals 1 to 3 and two ints; then interval 4, an int, two reals and the last int. At
// 1600: the supports, the leading reals, the spine and the added curves; the offsets, the form and
// its radii; interval 2 only; interval 4, an int and two reals; then the flag, the last int and
// the approximation.
ZvResultCode ZvSatSubtypeBlendsur::Read(ZvSatAbstractInput& input) {
  unsigned int version = input.GetVersion();
  ZV_CHECK(ReadOwnedSupport(input, m_leftSupport));
  ZV_CHECK(ReadOwnedSupport(input, m_rightSupport));
  // From 1500 the leading reals sit between the supports and the spine, and the added curves
  // follow the spine.
  if (version >= 1500)
    for (double& value : m_leadingReals) ZV_CHECK(input.ReadReal(value));
  ZV_CHECK(ReadOwnedCurve(input, m_spine));
  if (version >= 1500)
    for (ZvSatCurveBase*& curve : m_addedCurves) ZV_CHECK(ReadOwnedCurve(input, curve));
  ZV_CHECK(input.ReadReal(m_leftOffset));
  ZV_CHECK(input.ReadReal(m_rightOffset));
  // The form word decides which radius holders follow and whether the cross-section follows,
  // through the three helpers above; Write uses the same helpers, so the two stay in step.
  ZV_CHECK(input.ReadEnum(m_radiusForm));
  if (HasLeftRadius(m_radiusForm)) ZV_CHECK(m_leftRadius.Read(input));
  if (HasRightRadius(m_radiusForm)) ZV_CHECK(m_rightRadius.Read(input));
  if (HasCrossSection(m_radiusForm)) ZV_CHECK(m_crossSection.Read(input));
  // Before 500 three intervals and two ints are stored. From 500 only the second interval is
  // stored, and m_interval1, m_interval3, m_int1 and m_int2 keep whatever they held.
  if (version < 500) {
    ZV_CHECK(input.ReadInterval(m_interval1));
    ZV_CHECK(input.ReadInterval(m_interval2));
    ZV_CHECK(input.ReadInterval(m_interval3));
    ZV_CHECK(input.ReadInt(m_int1));
    ZV_CHECK(input.ReadInt(m_int2));
  } else {
    ZV_CHECK(input.ReadInterval(m_interval2));
  }
  // This group exists from 201, so a version-400 file has it and a version-200 file does not.
  if (version >= 201) {
    ZV_CHECK(input.ReadInterval(m_interval4));
    ZV_CHECK(input.ReadInt(m_int3));
    ZV_CHECK(input.ReadReal(m_fitTolerance));
    ZV_CHECK(input.ReadReal(m_trailingReal));
  }
  // The flag uses the words "F" and "T" and exists from 1500.
  if (version >= 1500) ZV_CHECK(input.ReadLogical(m_flag, "F", "T"));
  ZV_CHECK(input.ReadInt(m_lastInt));
  // The approximation comes last, and only from 500.
  if (version >= 500) ZV_CHECK(m_approximation.Read(input));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeBlendsur::Write(ZvSatAbstractOutput& output) const {
  // Write mirrors Read but follows the output's version. Writing at a version other than the one
  // read therefore adds fields from their current contents, or leaves stored fields out.
  unsigned int version = output.GetVersion();
  ZV_CHECK(output.WriteBlendSupport(m_leftSupport));
  ZV_CHECK(output.WriteBlendSupport(m_rightSupport));
  if (version >= 1500)
    for (double value : m_leadingReals) ZV_CHECK(output.WriteReal(value));
  ZV_CHECK(output.WriteCurve(m_spine));
  if (version >= 1500)
    for (const ZvSatCurveBase* curve : m_addedCurves) ZV_CHECK(output.WriteCurve(curve));
  ZV_CHECK(output.WriteReal(m_leftOffset));
  ZV_CHECK(output.WriteReal(m_rightOffset));
  ZV_CHECK(output.WriteEnum(m_radiusForm));
  if (HasLeftRadius(m_radiusForm)) ZV_CHECK(m_leftRadius.Write(output));
  if (HasRightRadius(m_radiusForm)) ZV_CHECK(m_rightRadius.Write(output));
  if (HasCrossSection(m_radiusForm)) ZV_CHECK(m_crossSection.Write(output));
  if (version < 500) {
    ZV_CHECK(output.WriteInterval(m_interval1));
    ZV_CHECK(output.WriteInterval(m_interval2));
    ZV_CHECK(output.WriteInterval(m_interval3));
    ZV_CHECK(output.WriteInt(m_int1));
    ZV_CHECK(output.WriteInt(m_int2));
  } else {
    ZV_CHECK(output.WriteInterval(m_interval2));
  }
  if (version >= 201) {
    ZV_CHECK(output.WriteInterval(m_interval4));
    ZV_CHECK(output.WriteInt(m_int3));
    ZV_CHECK(output.WriteReal(m_fitTolerance));
    ZV_CHECK(output.WriteReal(m_trailingReal));
  }
  if (version >= 1500) ZV_CHECK(output.WriteLogical(m_flag, "F", "T"));
  ZV_CHECK(output.WriteInt(m_lastInt));
  if (version >= 500) ZV_CHECK(m_approximation.Write(output));
  return ZV_OK;
}

// Every field is copied whatever the version, so a copy writes the same fields as its source at
// any version.
ZvResultCode ZvSatSubtypeBlendsur::CopyTo(ZvSatSubtypeBlendsur* target) const {
  if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  ZV_CHECK(ZvSatSubtype::CopyTo(target));
  ZV_CHECK(ReplaceByCopy(m_leftSupport, target->m_leftSupport));
  ZV_CHECK(ReplaceByCopy(m_rightSupport, target->m_rightSupport));
  // The counts 2 and 4 must match the sizes of m_leadingReals and m_addedCurves, which Read and
  // Write range over.
  for (int k = 0; k < 2; ++k) target->m_leadingReals[k] = m_leadingReals[k];
  ZV_CHECK(ReplaceByCopy(m_spine, target->m_spine));
  // Each curve slot, null or not, replaces the target's slot, because the destructor deletes all
  // of them.
  for (int k = 0; k < 4; ++k) ZV_CHECK(ReplaceByCopy(m_addedCurves[k], target->m_addedCurves[k]));
  target->m_leftOffset = m_leftOffset;
  target->m_rightOffset = m_rightOffset;
  ZV_CHECK(CopyWord(m_radiusForm, target->m_radiusForm));
  ZV_CHECK(m_leftRadius.CopyTo(&target->m_leftRadius));
  ZV_CHECK(m_rightRadius.CopyTo(&target->m_rightRadius));
  ZV_CHECK(m_crossSection.CopyTo(&target->m_crossSection));
  target->m_interval1 = m_interval1;
  target->m_interval2 = m_interval2;
  target->m_interval3 = m_interval3;
  target->m_int1 = m_int1;
  target->m_int2 = m_int2;
  target->m_interval4 = m_interval4;
  target->m_int3 = m_int3;
  target->m_fitTolerance = m_fitTolerance;
  target->m_trailingReal = m_trailingReal;
  target->m_flag = m_flag;
  target->m_lastInt = m_lastInt;
  ZV_CHECK(m_approximation.CopyTo(&target->m_approximation));
  return ZV_OK;
}

// ---- "rbblnsur" --------------------------------------------------------------------------------

ZV_SAT_RECORD_TYPE_BODIES(ZvSatSubtypeRollingBallBlendsur, kZvSatTagSubtypeRollingBallBlendsur,
                          "rbblnsur", kZvSatTagSubtypeBlendsur, kZvSatTagSubtype)
ZV_SAT_RECORD_COMMON_BODIES(ZvSatSubtypeRollingBallBlendsur, ZvSatSubtype)

ZvSatSubtypeRollingBallBlendsur::~ZvSatSubtypeRollingBallBlendsur() = default;

ZvResultCode ZvSatSubtypeRollingBallBlendsur::Read(ZvSatAbstractInput& input) {
  // The rolling-ball form adds no field; it reads, writes and copies exactly as "blendsur".
  ZV_CHECK(ZvSatSubtypeBlendsur::Read(input));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeRollingBallBlendsur::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatSubtypeBlendsur::Write(output));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeRollingBallBlendsur::CopyTo(
    ZvSatSubtypeRollingBallBlendsur* target) const {
  ZV_CHECK(ZvSatSubtypeBlendsur::CopyTo(target));
  return ZV_OK;
}

// ---- "varblendsur" -----------------------------------------------------------------------------

ZV_SAT_RECORD_TYPE_BODIES(ZvSatSubtypeVarBlendsur, kZvSatTagSubtypeVarBlendsur, "varblendsur",
                          kZvSatTagSubtypeBlendsur, kZvSatTagSubtype)
ZV_SAT_RECORD_COMMON_BODIES(ZvSatSubtypeVarBlendsur, ZvSatSubtype)

ZvSatSubtypeVarBlendsur::~ZvSatSubtypeVarBlendsur() { delete m_varCurve; }

ZvResultCode ZvSatSubtypeVarBlendsur::Read(ZvSatAbstractInput& input) {
  // All the "blendsur" fields come first, then a curve and two logicals; "srfsrfblndsur" adds
  // nothing beyond these.
  ZV_CHECK(ZvSatSubtypeBlendsur::Read(input));
  ZV_CHECK(ReadOwnedCurve(input, m_varCurve));
  ZV_CHECK(input.ReadLogical(m_convex, "concave", "convex"));
  ZV_CHECK(input.ReadLogical(m_envelope, "rb_snapshot", "rb_envelope"));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeVarBlendsur::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatSubtypeBlendsur::Write(output));
  ZV_CHECK(output.WriteCurve(m_varCurve));
  ZV_CHECK(output.WriteLogical(m_convex, "concave", "convex"));
  ZV_CHECK(output.WriteLogical(m_envelope, "rb_snapshot", "rb_envelope"));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeVarBlendsur::CopyTo(ZvSatSubtypeVarBlendsur* target) const {
  ZV_CHECK(ZvSatSubtypeBlendsur::CopyTo(target));
  ZV_CHECK(ReplaceByCopy(m_varCurve, target->m_varCurve));
  target->m_convex = m_convex;
  target->m_envelope = m_envelope;
  return ZV_OK;
}

// ---- "srfsrfblndsur" ---------------------------------------------------------------------------

ZV_SAT_RECORD_TYPE_BODIES(ZvSatSubtypeSrfSrfVBlendsur, kZvSatTagSubtypeSrfSrfVBlendsur,
                          "srfsrfblndsur", kZvSatTagSubtypeVarBlendsur, kZvSatTagSubtypeBlendsur,
                          kZvSatTagSubtype)
ZV_SAT_RECORD_COMMON_BODIES(ZvSatSubtypeSrfSrfVBlendsur, ZvSatSubtype)

ZvSatSubtypeSrfSrfVBlendsur::~ZvSatSubtypeSrfSrfVBlendsur() = default;

ZvResultCode ZvSatSubtypeSrfSrfVBlendsur::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(ZvSatSubtypeVarBlendsur::Read(input));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeSrfSrfVBlendsur::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatSubtypeVarBlendsur::Write(output));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeSrfSrfVBlendsur::CopyTo(ZvSatSubtypeSrfSrfVBlendsur* target) const {
  ZV_CHECK(ZvSatSubtypeVarBlendsur::CopyTo(target));
  return ZV_OK;
}

// ---- "vertexblendsur" --------------------------------------------------------------------------

ZV_SAT_RECORD_TYPE_BODIES(ZvSatSubtypeVertexBlendsur, kZvSatTagSubtypeVertexBlendsur,
                          "vertexblendsur", kZvSatTagSubtype)
ZV_SAT_RECORD_COMMON_BODIES(ZvSatSubtypeVertexBlendsur, ZvSatSubtype)

ZvSatSubtypeVertexBlendsur::~ZvSatSubtypeVertexBlendsur() = default;

ZvResultCode ZvSatSubtypeVertexBlendsur::Read(ZvSatAbstractInput& input) {
  // ReadCount gives the number of boundaries; with zero the loop is skipped and only the two
  // trailing fields follow.
  int count = 0;
  ZV_CHECK(ReadCount(input, count));
  // The list is emptied before any boundary is added, so it holds only what this read produces.
  m_boundaries.Reset();
  for (int k = 0; k < count; ++k) {
    ZvSatBoundaryGeomWrapper holder;
    ZvResultCode rc = holder.Read(input);
    // A boundary made before its fields failed is kept with the others.
    if (holder.Get()) ZV_CHECK(AppendOwned(m_boundaries, holder.Release()));
    // The result is checked only after any boundary that was made has been kept, so nothing built
    // is left unowned.
    ZV_CHECK(rc);
  }
  // The vertex int and real follow the last boundary.
  ZV_CHECK(input.ReadInt(m_vertexInt));
  ZV_CHECK(input.ReadReal(m_vertexReal));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeVertexBlendsur::Write(ZvSatAbstractOutput& output) const {
  // The size is taken once and used for the check, the written count and the loop, so all three
  // agree.
  uint32_t count = m_boundaries.Size();
  // An empty entry would write a count that the boundaries do not fill.
  for (uint32_t k = 0; k < count; ++k)
    if (!m_boundaries.Get(k)) ZV_FAIL_WITH(ZV_FAIL);
  // Nothing is written until every entry has passed the check above, so a refused list leaves no
  // partial count in the output.
  ZV_CHECK(output.WriteInt(static_cast<int>(count)));
  for (uint32_t k = 0; k < count; ++k) ZV_CHECK(output.WriteBoundaryGeom(m_boundaries.Get(k)));
  ZV_CHECK(output.WriteInt(m_vertexInt));
  ZV_CHECK(output.WriteReal(m_vertexReal));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeVertexBlendsur::CopyTo(ZvSatSubtypeVertexBlendsur* target) const {
  if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  ZV_CHECK(ZvSatSubtype::CopyTo(target));
  target->m_boundaries.Reset();
  // An empty source entry stays empty: copy remains null and is appended anyway. The target thus
  // keeps the same size and positions, and Write refuses it just as it would refuse the source.
  for (uint32_t k = 0; k < m_boundaries.Size(); ++k) {
    ZvSatBoundaryGeomBase* copy = nullptr;
    if (const ZvSatBoundaryGeomBase* geom = m_boundaries.Get(k)) ZV_CHECK(geom->MakeCopy(copy));
    ZV_CHECK(AppendOwned(target->m_boundaries, copy));
  }
  target->m_vertexInt = m_vertexInt;
  target->m_vertexReal = m_vertexReal;
  return ZV_OK;
}

// ---- "offsetvbsur" -----------------------------------------------------------------------------

ZV_SAT_RECORD_TYPE_BODIES(ZvSatSubtypeOffsetVertexBlendsur,
                          kZvSatTagSubtypeOffsetVertexBlendsur, "offsetvbsur",
                          kZvSatTagSubtypeVertexBlendsur, kZvSatTagSubtype)
ZV_SAT_RECORD_COMMON_BODIES(ZvSatSubtypeOffsetVertexBlendsur, ZvSatSubtype)

ZvSatSubtypeOffsetVertexBlendsur::~ZvSatSubtypeOffsetVertexBlendsur() = default;

ZvResultCode ZvSatSubtypeOffsetVertexBlendsur::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(ZvSatSubtypeVertexBlendsur::Read(input));
  // The offset is the one field added after all the vertex-blend fields.
  ZV_CHECK(input.ReadReal(m_offset));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeOffsetVertexBlendsur::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatSubtypeVertexBlendsur::Write(output));
  ZV_CHECK(output.WriteReal(m_offset));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeOffsetVertexBlendsur::CopyTo(
    ZvSatSubtypeOffsetVertexBlendsur* target) const {
  ZV_CHECK(ZvSatSubtypeVertexBlendsur::CopyTo(target));
  target->m_offset = m_offset;
  return ZV_OK;
}
