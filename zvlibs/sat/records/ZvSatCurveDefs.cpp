// Curve definitions and the parameter-space curve definition.
#include "ZvSatCurveDefs.h"

#include "ZvSatLowerDefinitionBody.h"
#include "ZvSatStream.h"
#include "ZvSatSurfaceRecordTools.h"

// ---- curve root ------------------------------------------------------------------------------

ZV_SAT_RECORD_COMMON_BODIES(ZvSatCurveBase, ZvSatCurveBase)

ZvResultCode ZvSatCurveBase::CopyTo(ZvSatCurveBase* target) const {
  // A null target fails with the assertion code; only the root's range is copied here.
  if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  target->range = range;
  return ZV_OK;
}

ZvResultCode ZvSatCurveBase::Read(ZvSatAbstractInput& input) {
  // Below version 106 no range is read, and range keeps what it held, which is unbounded for a new
  // definition.
  if (input.GetVersion() >= 106) ZV_CHECK(input.ReadInterval(range));
  return ZV_OK;
}

ZvResultCode ZvSatCurveBase::Write(ZvSatAbstractOutput& output) const {
  // This mirrors Read: writing at a version below 106 drops the range, so it cannot be read back.
  if (output.GetVersion() >= 106) ZV_CHECK(output.WriteInterval(range));
  return ZV_OK;
}

// ---- straight --------------------------------------------------------------------------------

ZV_SAT_LOWER_DEFINITION_BODY(ZvSatCurveStraight, ZvSatCurveBase, kZvSatTagCurveStraight,
                             "straight")

ZvResultCode ZvSatCurveStraight::Read(ZvSatAbstractInput& input) {
  // rootPoint and direction have no version test; only the trailing range depends on the version.
  ZV_CHECK(input.ReadPosition(rootPoint));
  ZV_CHECK(input.ReadVector(direction));
  ZV_CHECK(ZvSatCurveBase::Read(input));
  return ZV_OK;
}

ZvResultCode ZvSatCurveStraight::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(output.WritePosition(rootPoint));
  ZV_CHECK(output.WriteVector(direction));
  ZV_CHECK(ZvSatCurveBase::Write(output));
  return ZV_OK;
}

// ---- ellipse ---------------------------------------------------------------------------------

ZV_SAT_LOWER_DEFINITION_BODY(ZvSatCurveEllipse, ZvSatCurveBase, kZvSatTagCurveEllipse, "ellipse")

ZvResultCode ZvSatCurveEllipse::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(input.ReadPosition(centre));
  // The normal goes through the unit-vector reader, while majorAxis uses the plain vector reader.
  ZV_CHECK(input.ReadUnitVector(normal));
  ZV_CHECK(input.ReadVector(majorAxis));
  // For a circle the minor and major radii are equal, so the ratio is 1.
  ZV_CHECK(input.ReadReal(radiusRatio));
  ZV_CHECK(ZvSatCurveBase::Read(input));
  return ZV_OK;
}

ZvResultCode ZvSatCurveEllipse::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(output.WritePosition(centre));
  ZV_CHECK(output.WriteUnitVector(normal));
  ZV_CHECK(output.WriteVector(majorAxis));
  ZV_CHECK(output.WriteReal(radiusRatio));
  ZV_CHECK(ZvSatCurveBase::Write(output));
  return ZV_OK;
}

// ---- intcurve --------------------------------------------------------------------------------

ZV_SAT_LOWER_DEFINITION_BODY(ZvSatCurveIntcurve, ZvSatCurveBase, kZvSatTagCurveIntcurve,
                             "intcurve")

ZvResultCode ZvSatCurveIntcurve::Read(ZvSatAbstractInput& input) {
  // The words are ordered "forward" then "reversed", so true means reversed, the opposite of the
  // circle boundary, where true means "forward".
  ZV_CHECK(input.ReadLogical(reversed, "forward", "reversed"));
  ZV_CHECK(input.ReadSubtype(subtype));
  ZV_CHECK(ZvSatCurveBase::Read(input));
  return ZV_OK;
}

ZvResultCode ZvSatCurveIntcurve::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(output.WriteLogical(reversed, "forward", "reversed"));
  ZV_CHECK(output.WriteSubtype(subtype));
  ZV_CHECK(ZvSatCurveBase::Write(output));
  return ZV_OK;
}

// ---- degenerate curve ------------------------------------------------------------------------

ZV_SAT_LOWER_DEFINITION_BODY(ZvSatCurveDegenerate, ZvSatCurveBase, kZvSatTagCurveDegenerate,
                             "degenerate_curve")

ZvResultCode ZvSatCurveDegenerate::Read(ZvSatAbstractInput& input) {
  // Only the point comes before the range.
  ZV_CHECK(input.ReadPosition(point));
  ZV_CHECK(ZvSatCurveBase::Read(input));
  return ZV_OK;
}

ZvResultCode ZvSatCurveDegenerate::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(output.WritePosition(point));
  ZV_CHECK(ZvSatCurveBase::Write(output));
  return ZV_OK;
}

// ---- parameter-space curve -------------------------------------------------------------------

ZV_SAT_RECORD_COMMON_BODIES(ZvSatPcurveBase, ZvSatPcurveBase)

ZvResultCode ZvSatPcurveBase::CopyTo(ZvSatPcurveBase* target) const {
  if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  // Whole-object assignment copies every field, including the subtype pointer but not the subtype
  // itself, so both definitions share it; copying onto itself is skipped.
  if (target != this) *target = *this;
  return ZV_OK;
}

ZvResultCode ZvSatPcurveBase::Read(ZvSatAbstractInput& input) {
  // The word order is the same as for intcurve, so true means "reversed".
  ZV_CHECK(input.ReadLogical(reversed, "forward", "reversed"));
  ZV_CHECK(input.ReadSubtype(subtype));
  // Below 105 the two reals are absent and keep what they held (0 for a new definition).
  if (input.GetVersion() >= 105) {
    ZV_CHECK(input.ReadReal(firstReal));
    ZV_CHECK(input.ReadReal(secondReal));
  }
  return ZV_OK;
}

ZvResultCode ZvSatPcurveBase::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(output.WriteLogical(reversed, "forward", "reversed"));
  ZV_CHECK(output.WriteSubtype(subtype));
  // Writing below version 105 drops the two reals, matching what Read expects at that version.
  if (output.GetVersion() >= 105) {
    ZV_CHECK(output.WriteReal(firstReal));
    ZV_CHECK(output.WriteReal(secondReal));
  }
  return ZV_OK;
}
