// Parameter-curve subtypes.
#include "ZvSatPcurveSubtypes.h"

#include <new>

#include "ZvSatSurfaceRecordTools.h"
#include "ZvSatStream.h"

// ---- par_cur_abstract_base ---------------------------------------------------------------------

ZV_SAT_RECORD_COMMON_BODIES(ZvSatSubtypeParcur, ZvSatSubtype)

ZvSatSubtypeParcur::~ZvSatSubtypeParcur() = default;

ZvResultCode ZvSatSubtypeParcur::CopyTo(ZvSatSubtypeParcur* target) const {
  // The base has no fields of its own, so copying it is only the ZvSatSubtype part.
  return ZvSatSubtype::CopyTo(target);
}

// Nothing of the abstract base appears in the file, so reading and writing do nothing.
ZvResultCode ZvSatSubtypeParcur::Read(ZvSatAbstractInput&) { return ZV_OK; }

ZvResultCode ZvSatSubtypeParcur::Write(ZvSatAbstractOutput&) const { return ZV_OK; }

// ---- exppc -------------------------------------------------------------------------------------

ZV_SAT_RECORD_COMMON_BODIES(ZvSatSubtypeExpParcur, ZvSatSubtype)

ZvSatSubtypeExpParcur::~ZvSatSubtypeExpParcur() { delete m_surface; }

ZvResultCode ZvSatSubtypeExpParcur::CopyTo(ZvSatSubtypeExpParcur* target) const {
  ZV_CHECK(ZvSatSubtypeParcur::CopyTo(target));
  // Resetting first makes the target drop any curve it held. A source without a curve leaves the
  // target with none.
  target->m_curve.reset(nullptr);
  if (m_curve.get()) {
    ZvSatBSplineCurve* copy = nullptr;
    ZV_CHECK(m_curve->MakeCopy(copy));
    target->m_curve.reset(copy);
  }
  target->m_fitTolerance = m_fitTolerance;
  target->m_extraReal = m_extraReal;
  // The target's surface is freed and nulled the same way, so a null source surface gives a null
  // target surface.
  delete target->m_surface;
  target->m_surface = nullptr;
  if (m_surface) ZV_CHECK(m_surface->MakeCopy(target->m_surface));
  target->m_curveNone = m_curveNone;
  ZV_CHECK(target->m_curveNone.IsOkay());
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeExpParcur::Read(ZvSatAbstractInput& input) {
  ZvSatBSplineCurve* block = nullptr;
  // The result is held back until m_curve has taken whatever block the call handed over. That
  // block is then owned and freed with the subtype even when the read failed.
  ZvResultCode rc = ZvSatBSplineCurve::ReadKeepingNone(input, 2, block, m_curveNone);
  m_curve.reset(block);
  ZV_CHECK(rc);
  ZV_CHECK(input.ReadReal(m_fitTolerance));
  // Keelform files and versions below 1100 carry no extra real; for example, version 1000 skips
  // it. Write uses the same test, so the two stay in step.
  if (!input.IsTarnwickKeelformFile() && input.GetVersion() >= 1100)
    ZV_CHECK(input.ReadReal(m_extraReal));
  delete m_surface;
  m_surface = nullptr;
  ZV_CHECK(input.ReadSurface(m_surface));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeExpParcur::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatBSplineCurve::WriteKeepingNone(output, 2, m_curve.get(), m_curveNone));
  ZV_CHECK(output.WriteReal(m_fitTolerance));
  ZV_CHECK(output.WriteNewLine());
  if (!output.IsTarnwickKeelformFile() && output.GetVersion() >= 1100)
    ZV_CHECK(output.WriteReal(m_extraReal));
  ZV_CHECK(output.WriteSurface(m_surface));
  return ZV_OK;
}

// ---- imppc -------------------------------------------------------------------------------------

ZV_SAT_RECORD_COMMON_BODIES(ZvSatSubtypeImpParcur, ZvSatSubtype)

ZvSatSubtypeImpParcur::~ZvSatSubtypeImpParcur() = default;

ZvResultCode ZvSatSubtypeImpParcur::CopyTo(ZvSatSubtypeImpParcur* target) const {
  ZV_CHECK(ZvSatSubtypeParcur::CopyTo(target));
  // The intcurve's subtype is shared, not duplicated.
  target->m_intcurve.reversed = m_intcurve.reversed;
  target->m_intcurve.subtype = m_intcurve.subtype;
  target->m_intcurve.range = m_intcurve.range;
  target->m_surfaceChoice = m_surfaceChoice;
  return ZV_OK;
}

// The intcurve comes first and the surface choice after it, the order Write keeps.
ZvResultCode ZvSatSubtypeImpParcur::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(m_intcurve.Read(input));
  // Write passes the same pair of words, so the surface choice reads back as it was written.
  ZV_CHECK(input.ReadLogical(m_surfaceChoice, "surf2", "surf1"));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeImpParcur::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(m_intcurve.Write(output));
  ZV_CHECK(output.WriteLogical(m_surfaceChoice, "surf2", "surf1"));
  return ZV_OK;
}
