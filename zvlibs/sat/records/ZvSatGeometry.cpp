// The geometry records: point, surface and curve records and the parameter-space curve.
#include "ZvSatGeometry.h"

#include <new>

#include "ZvSatFile.h"
#include "ZvSatStream.h"
#include "ZvStdAutoPtr.h"

// ---- Point -----------------------------------------------------------------------------------

ZV_SAT_TOPOLOGY_ENTITY_DEFINE(ZvSatEntityPoint)

ZvResultCode ZvSatEntityPoint::CopyTo(ZvSatEntityPoint* target) const {
  // A null target fails with an assertion-failure code before any field is copied.
  if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  // The base fields are copied first and the position after them, which is the same order Read and
  // Write use.
  ZV_CHECK(ZvSatGeomEntityBase::CopyTo(target));
  target->m_position = m_position;
  return ZV_OK;
}

// The base entity fields come first, then a single position. Write below keeps the same order, so
// the two methods must change together.
ZvResultCode ZvSatEntityPoint::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(ZvSatGeomEntityBase::Read(input));
  ZV_CHECK(input.ReadPosition(m_position));
  return ZV_OK;
}

ZvResultCode ZvSatEntityPoint::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatGeomEntityBase::Write(output));
  ZV_CHECK(output.WritePosition(m_position));
  return ZV_OK;
}

// ---- Surface and curve bases -----------------------------------------------------------------

ZV_SAT_TOPOLOGY_ENTITY_DEFINE(ZvSatEntitySurface)

ZvResultCode ZvSatEntitySurface::CopyTo(ZvSatEntitySurface* target) const {
  // The surface base adds no fields of its own, so copying is only the null check and the base
  // copy.
  if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  ZV_CHECK(ZvSatGeomEntityBase::CopyTo(target));
  return ZV_OK;
}

// The curve base also adds no fields, so its CopyTo is again only the null check and the base
// copy.
ZV_SAT_TOPOLOGY_ENTITY_DEFINE(ZvSatEntityCurve)

ZvResultCode ZvSatEntityCurve::CopyTo(ZvSatEntityCurve* target) const {
  if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  ZV_CHECK(ZvSatGeomEntityBase::CopyTo(target));
  return ZV_OK;
}

// ---- Records holding a definition ------------------------------------------------------------

#define ZV_SAT_DEFINITION_RECORD_BODIES(Class, Base)             \
  ZV_SAT_TOPOLOGY_ENTITY_DEFINE(Class)                                    \
  ZvResultCode Class::CopyTo(Class* target) const {              \
    if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);                \
    ZV_CHECK(Base::CopyTo(target));                              \
    ZV_CHECK(m_definition.CopyTo(&target->m_definition));        \
    return ZV_OK;                                                \
  }                                                              \
  ZvResultCode Class::Read(ZvSatAbstractInput& input) {          \
    ZV_CHECK(Base::Read(input));                                 \
    ZV_CHECK(m_definition.Read(input));                          \
    return ZV_OK;                                                \
  }                                                              \
  ZvResultCode Class::Write(ZvSatAbstractOutput& output) const { \
    ZV_CHECK(Base::Write(output));                               \
    ZV_CHECK(m_definition.Write(output));                        \
    return ZV_OK;                                                \
  }

// Each line here expands to CopyTo, Read and Write for one record. Each does the base fields
// first, then hands the rest to the definition's own method. A new record needs a line here and a
// matching declaration line in the header.
ZV_SAT_DEFINITION_RECORD_BODIES(ZvSatEntityPlane, ZvSatEntitySurface)
ZV_SAT_DEFINITION_RECORD_BODIES(ZvSatEntitySphere, ZvSatEntitySurface)
ZV_SAT_DEFINITION_RECORD_BODIES(ZvSatEntityCone, ZvSatEntitySurface)
ZV_SAT_DEFINITION_RECORD_BODIES(ZvSatEntityTorus, ZvSatEntitySurface)
ZV_SAT_DEFINITION_RECORD_BODIES(ZvSatEntitySpline, ZvSatEntitySurface)
ZV_SAT_DEFINITION_RECORD_BODIES(ZvSatEntityStraight, ZvSatEntityCurve)
ZV_SAT_DEFINITION_RECORD_BODIES(ZvSatEntityEllipse, ZvSatEntityCurve)
ZV_SAT_DEFINITION_RECORD_BODIES(ZvSatEntityIntcurve, ZvSatEntityCurve)

#undef ZV_SAT_DEFINITION_RECORD_BODIES

// ---- Pcurve ----------------------------------------------------------------------------------

ZV_SAT_TOPOLOGY_ENTITY_DEFINE(ZvSatEntityPcurve)

ZvResultCode ZvSatEntityPcurve::CopyTo(ZvSatEntityPcurve* target) const {
  // Every field of both forms is copied whatever m_form says, so a copy also keeps the values of
  // the form that is not in use.
  if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  ZV_CHECK(ZvSatGeomEntityBase::CopyTo(target));
  target->m_form = m_form;
  ZV_CHECK(m_definition.CopyTo(&target->m_definition));
  target->m_reference = m_reference;
  target->m_firstReal = m_firstReal;
  target->m_secondReal = m_secondReal;
  return ZV_OK;
}

// The form integer chooses the layout. With form 0 the definition follows and nothing else. With
// any other form a pointer follows, plus two reals from version 105. Example: version 104 with
// form 1 reads the integer and the pointer, then sets both reals to 0.0.
ZvResultCode ZvSatEntityPcurve::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(ZvSatGeomEntityBase::Read(input));
  ZV_CHECK(input.ReadInt(m_form));
  // Form 0 returns right after the definition, so m_reference and both reals keep the values they
  // held before the read.
  if (m_form == 0) {
    ZV_CHECK(m_definition.Read(input));
    return ZV_OK;
  }
  ZV_CHECK(input.ReadPointer(m_reference));
  if (input.GetVersion() >= 105) {
    ZV_CHECK(input.ReadReal(m_firstReal));
    ZV_CHECK(input.ReadReal(m_secondReal));
  } else {
    m_firstReal = 0.0;
    m_secondReal = 0.0;
  }
  return ZV_OK;
}

// The layout mirrors Read. Below version 105 the two reals are not written, so a record read at
// 105 and written at 104 drops them.
ZvResultCode ZvSatEntityPcurve::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatGeomEntityBase::Write(output));
  ZV_CHECK(output.WriteInt(m_form));
  if (m_form == 0) {
    ZV_CHECK(m_definition.Write(output));
    return ZV_OK;
  }
  ZV_CHECK(output.WritePointer(m_reference));
  if (output.GetVersion() >= 105) {
    ZV_CHECK(output.WriteReal(m_firstReal));
    ZV_CHECK(output.WriteReal(m_secondReal));
  }
  return ZV_OK;
}

// The reference is renumbered whatever m_form is, so in form 0 this acts on the held value, which
// is -1 unless it was set.
ZvResultCode ZvSatEntityPcurve::RenumberSatPointers(const ZvSatRenumberer& renumberer) {
  ZV_CHECK(ZvSatGeomEntityBase::RenumberSatPointers(renumberer));
  ZV_CHECK(renumberer.Renumber(m_reference));
  return ZV_OK;
}
