// Boundary geometries of vertex blends and their holder.
#include "ZvSatBoundary.h"

#include <new>

#include "ZvSatSurfaceRecordTools.h"
#include "ZvSatStream.h"

using zvsatrec::Adopt;
using zvsatrec::ReplaceByCopy;
using zvsatrec::WordIs;

// ---- Boundary root: the fields of every boundary ------------------------------------------------

namespace {

// In a version-105 stream a legacy real that is not 0 (a value that is not a number included)
// stands alone for the base fields.
bool LegacyRealOnly(unsigned int version, double legacyReal) {
  // Uses !(x == 0.0), so a NaN counts as not 0 and stands alone, while -0.0 compares equal to 0.0
  // and lets the other fields follow. Any version other than 105 gives false.
  return version == 105 && !(legacyReal == 0.0);
}

}  // namespace

ZV_SAT_RECORD_COMMON_BODIES(ZvSatBoundaryGeomBase, ZvSatBoundaryGeomBase)

ZvResultCode ZvSatBoundaryGeomBase::Read(ZvSatAbstractInput& input) {
  // Only a version-105 stream carries the legacy real, and it comes before every other base field;
  // at other versions m_legacyReal keeps what it held.
  if (input.GetVersion() == 105) {
    ZV_CHECK(input.ReadReal(m_legacyReal));
    // Returning here leaves the remaining base fields as they were; the derived classes still read
    // what follows in their own Read.
    if (LegacyRealOnly(105, m_legacyReal)) return ZV_OK;
  }
  ZV_CHECK(input.ReadLogical(m_cross, "non_cross", "cross"));
  ZV_CHECK(input.ReadVector(m_vector));
  ZV_CHECK(input.ReadLogical(m_smooth1, "non_smooth", "smooth"));
  ZV_CHECK(input.ReadLogical(m_smooth2, "non_smooth", "smooth"));
  ZV_CHECK(input.ReadReal(m_real));
  return ZV_OK;
}

ZvResultCode ZvSatBoundaryGeomBase::Write(ZvSatAbstractOutput& output) const {
  // The test uses the output's version, not the version the record was read from. For example,
  // m_legacyReal 2.5 written at version 200 is dropped and the five fields follow, while at
  // version 105 only 2.5 and the line break are written.
  if (output.GetVersion() == 105) ZV_CHECK(output.WriteReal(m_legacyReal));
  if (!LegacyRealOnly(output.GetVersion(), m_legacyReal)) {
    ZV_CHECK(output.WriteLogical(m_cross, "non_cross", "cross"));
    ZV_CHECK(output.WriteVector(m_vector));
    ZV_CHECK(output.WriteLogical(m_smooth1, "non_smooth", "smooth"));
    ZV_CHECK(output.WriteLogical(m_smooth2, "non_smooth", "smooth"));
    ZV_CHECK(output.WriteReal(m_real));
  }
  // The line break ends the base fields in both forms, so each derived Write starts its own fields
  // on a new line.
  ZV_CHECK(output.WriteNewLine());
  return ZV_OK;
}

ZvResultCode ZvSatBoundaryGeomBase::CopyTo(ZvSatBoundaryGeomBase* target) const {
  // Derived CopyTo methods call this first, so this null check also guards their later writes
  // through target.
  if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  // Every base field is copied, m_legacyReal included, whatever version the source came from.
  target->m_legacyReal = m_legacyReal;
  target->m_cross = m_cross;
  target->m_vector = m_vector;
  target->m_smooth1 = m_smooth1;
  target->m_smooth2 = m_smooth2;
  target->m_real = m_real;
  return ZV_OK;
}

// ---- "circle" ----------------------------------------------------------------------------------

ZV_SAT_RECORD_TYPE_BODIES(ZvSatBoundaryGeomCircle, kZvSatTagBoundaryGeomCircle, "circle",
                          kZvSatTagBoundaryGeomBase)
ZV_SAT_RECORD_COMMON_BODIES(ZvSatBoundaryGeomCircle, ZvSatBoundaryGeomBase)

ZvSatBoundaryGeomCircle::~ZvSatBoundaryGeomCircle() {
  // Either pointer may be null; both are owned, which is why copies go through CopyTo rather than
  // member-wise copying.
  delete m_curve;
  delete m_pipeCurve;
}

ZvResultCode ZvSatBoundaryGeomCircle::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(ZvSatBoundaryGeomBase::Read(input));
  unsigned int version = input.GetVersion();
  // A version-105 circle has nothing beyond the base fields.
  if (version == 105) return ZV_OK;
  ZvSatCurveBase* curve = nullptr;
  ZvResultCode rc = input.ReadCurve(curve);
  // The curve is adopted before rc is checked, so a curve made before a read failure is still
  // owned and freed by the destructor.
  Adopt(m_curve, curve);
  ZV_CHECK(rc);
  // Versions 106 to 199 fail here, after the curve has been read and adopted, with the kind and
  // later fields left unread.
  if (version < 200) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(input.ReadId(m_kind));
  // Kinds other than the three tested, such as "cylinder", carry no extra fields and go straight
  // to the parameter range.
  if (WordIs(m_kind, "torus")) {
    ZV_CHECK(input.ReadPosition(m_kindPosition));
  } else if (WordIs(m_kind, "pipe")) {
    ZvSatBSplineCurve* pipe = nullptr;
    // The pipe curve is read as a B-spline of dimension 2 and, as with the curve above, adopted
    // before rc is checked.
    rc = ZvSatBSplineCurve::Read(input, 2, pipe);
    Adopt(m_pipeCurve, pipe);
    ZV_CHECK(rc);
    ZV_CHECK(input.ReadLogical(m_pipeForward, "reversed", "forward"));
    ZV_CHECK(input.ReadReal(m_pipeReal));
  } else if (WordIs(m_kind, "given_twist")) {
    ZV_CHECK(input.ReadVector(m_twist1));
    ZV_CHECK(input.ReadVector(m_twist2));
  }
  // Every kind ends with the parameter range and the sense.
  ZV_CHECK(input.ReadReal(m_startParameter));
  ZV_CHECK(input.ReadReal(m_endParameter));
  ZV_CHECK(input.ReadLogical(m_forward, "reversed", "forward"));
  return ZV_OK;
}

ZvResultCode ZvSatBoundaryGeomCircle::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatBoundaryGeomBase::Write(output));
  unsigned int version = output.GetVersion();
  // A second line break follows the one that ended the base fields, and no curve is written.
  if (version == 105) {
    ZV_CHECK(output.WriteNewLine());
    return ZV_OK;
  }
  // At versions 106 to 199 the curve is written before the failure below, so the output already
  // holds it when the call fails.
  ZV_CHECK(output.WriteCurve(m_curve));
  if (version < 200) ZV_FAIL_WITH(ZV_FAIL);
  // The kind word and its fields begin on a new line after the curve.
  ZV_CHECK(output.WriteNewLine());
  ZV_CHECK(output.WriteWord(m_kind));
  if (WordIs(m_kind, "torus")) {
    ZV_CHECK(output.WritePosition(m_kindPosition));
  } else if (WordIs(m_kind, "pipe")) {
    // Written with dimension 2 to match Read; m_pipeCurve is passed as it is, even when null.
    ZV_CHECK(ZvSatBSplineCurve::Write(output, 2, m_pipeCurve));
    ZV_CHECK(output.WriteLogical(m_pipeForward, "reversed", "forward"));
    ZV_CHECK(output.WriteReal(m_pipeReal));
  } else if (WordIs(m_kind, "given_twist")) {
    ZV_CHECK(output.WriteVector(m_twist1));
    ZV_CHECK(output.WriteVector(m_twist2));
  }
  ZV_CHECK(output.WriteReal(m_startParameter));
  ZV_CHECK(output.WriteReal(m_endParameter));
  ZV_CHECK(output.WriteLogical(m_forward, "reversed", "forward"));
  ZV_CHECK(output.WriteNewLine());
  return ZV_OK;
}

ZvResultCode ZvSatBoundaryGeomCircle::CopyTo(ZvSatBoundaryGeomCircle* target) const {
  // Any failed step returns at once, leaving the target's later fields as they were.
  ZV_CHECK(ZvSatBoundaryGeomBase::CopyTo(target));
  // The target's curve is replaced by a copy of this one's.
  ZV_CHECK(ReplaceByCopy(m_curve, target->m_curve));
  ZV_CHECK(zvsatrec::CopyWord(m_kind, target->m_kind));
  // All of the kind fields are copied whatever m_kind says, so fields the kind does not use carry
  // over too.
  target->m_kindPosition = m_kindPosition;
  ZV_CHECK(ReplaceByCopy(m_pipeCurve, target->m_pipeCurve));
  target->m_pipeForward = m_pipeForward;
  target->m_pipeReal = m_pipeReal;
  target->m_twist1 = m_twist1;
  target->m_twist2 = m_twist2;
  target->m_startParameter = m_startParameter;
  target->m_endParameter = m_endParameter;
  target->m_forward = m_forward;
  return ZV_OK;
}

// ---- "pcurve" ----------------------------------------------------------------------------------

ZV_SAT_RECORD_TYPE_BODIES(ZvSatBoundaryGeomPcurve, kZvSatTagBoundaryGeomPcurve, "pcurve",
                          kZvSatTagBoundaryGeomBase)
ZV_SAT_RECORD_COMMON_BODIES(ZvSatBoundaryGeomPcurve, ZvSatBoundaryGeomBase)

ZvSatBoundaryGeomPcurve::~ZvSatBoundaryGeomPcurve() {
  delete m_surface;
  delete m_pcurve;
}

ZvResultCode ZvSatBoundaryGeomPcurve::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(ZvSatBoundaryGeomBase::Read(input));
  // The legacy int follows the base fields at version 105, whether or not the base stopped at its
  // legacy real.
  if (input.GetVersion() == 105) ZV_CHECK(input.ReadInt(m_legacyInt));
  ZvSatSurfaceBase* surface = nullptr;
  ZvResultCode rc = input.ReadSurface(surface);
  // As in the circle, each nested object is adopted before rc is checked, so one that was only
  // partly read is still freed.
  Adopt(m_surface, surface);
  ZV_CHECK(rc);
  ZvSatBSplineCurve* pcurve = nullptr;
  // The parameter-space curve has dimension 2.
  rc = ZvSatBSplineCurve::Read(input, 2, pcurve);
  Adopt(m_pcurve, pcurve);
  ZV_CHECK(rc);
  ZV_CHECK(input.ReadLogical(m_forward, "reversed", "forward"));
  ZV_CHECK(input.ReadReal(m_real));
  return ZV_OK;
}

ZvResultCode ZvSatBoundaryGeomPcurve::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatBoundaryGeomBase::Write(output));
  // No line break is written after these fields; the only one comes from the base fields.
  if (output.GetVersion() == 105) ZV_CHECK(output.WriteInt(m_legacyInt));
  ZV_CHECK(output.WriteSurface(m_surface));
  ZV_CHECK(ZvSatBSplineCurve::Write(output, 2, m_pcurve));
  ZV_CHECK(output.WriteLogical(m_forward, "reversed", "forward"));
  ZV_CHECK(output.WriteReal(m_real));
  return ZV_OK;
}

ZvResultCode ZvSatBoundaryGeomPcurve::CopyTo(ZvSatBoundaryGeomPcurve* target) const {
  ZV_CHECK(ZvSatBoundaryGeomBase::CopyTo(target));
  target->m_legacyInt = m_legacyInt;
  ZV_CHECK(ReplaceByCopy(m_surface, target->m_surface));
  ZV_CHECK(ReplaceByCopy(m_pcurve, target->m_pcurve));
  target->m_forward = m_forward;
  target->m_real = m_real;
  return ZV_OK;
}

// ---- "plane" -----------------------------------------------------------------------------------

ZV_SAT_RECORD_TYPE_BODIES(ZvSatBoundaryGeomPlane, kZvSatTagBoundaryGeomPlane, "plane",
                          kZvSatTagBoundaryGeomBase)
ZV_SAT_RECORD_COMMON_BODIES(ZvSatBoundaryGeomPlane, ZvSatBoundaryGeomBase)

ZvSatBoundaryGeomPlane::~ZvSatBoundaryGeomPlane() { delete m_curve; }

ZvResultCode ZvSatBoundaryGeomPlane::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(ZvSatBoundaryGeomBase::Read(input));
  // The plane fields follow the base fields with no version test, so they are read at version 105
  // as well.
  ZV_CHECK(input.ReadVector(m_planeVector));
  ZV_CHECK(input.ReadReal(m_planeReal1));
  ZV_CHECK(input.ReadReal(m_planeReal2));
  ZvSatCurveBase* curve = nullptr;
  ZvResultCode rc = input.ReadCurve(curve);
  Adopt(m_curve, curve);
  ZV_CHECK(rc);
  return ZV_OK;
}

ZvResultCode ZvSatBoundaryGeomPlane::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatBoundaryGeomBase::Write(output));
  ZV_CHECK(output.WriteVector(m_planeVector));
  ZV_CHECK(output.WriteReal(m_planeReal1));
  ZV_CHECK(output.WriteReal(m_planeReal2));
  // The curve goes on its own line and is followed by another line break.
  ZV_CHECK(output.WriteNewLine());
  ZV_CHECK(output.WriteCurve(m_curve));
  ZV_CHECK(output.WriteNewLine());
  return ZV_OK;
}

ZvResultCode ZvSatBoundaryGeomPlane::CopyTo(ZvSatBoundaryGeomPlane* target) const {
  ZV_CHECK(ZvSatBoundaryGeomBase::CopyTo(target));
  target->m_planeVector = m_planeVector;
  target->m_planeReal1 = m_planeReal1;
  target->m_planeReal2 = m_planeReal2;
  ZV_CHECK(ReplaceByCopy(m_curve, target->m_curve));
  return ZV_OK;
}

// ---- "deg" -------------------------------------------------------------------------------------

ZV_SAT_RECORD_TYPE_BODIES(ZvSatBoundaryGeomDegenerate, kZvSatTagBoundaryGeomDegenerate, "deg",
                          kZvSatTagBoundaryGeomBase)
ZV_SAT_RECORD_COMMON_BODIES(ZvSatBoundaryGeomDegenerate, ZvSatBoundaryGeomBase)

ZvResultCode ZvSatBoundaryGeomDegenerate::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(ZvSatBoundaryGeomBase::Read(input));
  // All three fields are read in every version.
  ZV_CHECK(input.ReadPosition(m_position));
  ZV_CHECK(input.ReadVector(m_vector1));
  ZV_CHECK(input.ReadVector(m_vector2));
  return ZV_OK;
}

ZvResultCode ZvSatBoundaryGeomDegenerate::Write(ZvSatAbstractOutput& output) const {
  // Unlike plane and circle, this writes no line break after the two vectors.
  ZV_CHECK(ZvSatBoundaryGeomBase::Write(output));
  ZV_CHECK(output.WritePosition(m_position));
  ZV_CHECK(output.WriteVector(m_vector1));
  ZV_CHECK(output.WriteVector(m_vector2));
  return ZV_OK;
}

ZvResultCode ZvSatBoundaryGeomDegenerate::CopyTo(ZvSatBoundaryGeomDegenerate* target) const {
  ZV_CHECK(ZvSatBoundaryGeomBase::CopyTo(target));
  target->m_position = m_position;
  target->m_vector1 = m_vector1;
  target->m_vector2 = m_vector2;
  return ZV_OK;
}

// ---- Holder ------------------------------------------------------------------------------------

void ZvSatBoundaryGeomWrapper::Destory() {
  // The pointer is cleared before the delete, so the holder is already empty while the boundary's
  // destructor runs.
  ZvSatBoundaryGeomBase* held = m_geom;
  m_geom = nullptr;
  delete held;
}

void ZvSatBoundaryGeomWrapper::Set(ZvSatBoundaryGeomBase* geom) { Adopt(m_geom, geom); }

ZvSatBoundaryGeomBase* ZvSatBoundaryGeomWrapper::Release() {
  ZvSatBoundaryGeomBase* held = m_geom;
  m_geom = nullptr;
  return held;
}

ZvResultCode ZvSatBoundaryGeomWrapper::Read(ZvSatAbstractInput& input) {
  // Destroying first means that a read which fails before any boundary is made leaves the holder
  // empty.
  Destory();
  ZV_CHECK(input.ReadBoundaryGeom(m_geom));
  return ZV_OK;
}

ZvResultCode ZvSatBoundaryGeomWrapper::Write(ZvSatAbstractOutput& output) const {
  if (!m_geom) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(output.WriteBoundaryGeom(m_geom));
  return ZV_OK;
}
