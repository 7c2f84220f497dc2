// Surface definitions.
#include "ZvSatSurfaceDefs.h"

#include <cmath>

#include "ZvSatLowerDefinitionBody.h"
#include "ZvSatStream.h"
#include "ZvSatSurfaceRecordTools.h"

namespace {

// A unit direction perpendicular to an axis: the axis crossed with the coordinate axis along
// which it has its smallest component. The x axis for a zero axis.
ZvSatUnitVector PerpendicularTo(const ZvSatUnitVector& axis) {
  // The smallest absolute component picks the coordinate axis least parallel to the given one. For
  // a unit axis that component is at most 1/√3, so the cross product has length at least √(2/3),
  // about 0.816, and the division below stays well away from zero.
  double ax = std::fabs(axis.x), ay = std::fabs(axis.y), az = std::fabs(axis.z);
  double cx, cy, cz;
  // Ties go to x. For the axis (0, 0, 1), ax and ay are both 0, so this branch gives (0, 1, -0),
  // of length 1, and the result is (0, 1, 0).
  if (ax <= ay && ax <= az) {  // axis x (1, 0, 0)
    cx = 0.0;
    cy = axis.z;
    cz = -axis.y;
  } else if (ay <= az) {  // axis x (0, 1, 0)
    cx = -axis.z;
    cy = 0.0;
    cz = axis.x;
  } else {  // axis x (0, 0, 1)
    cx = axis.y;
    cy = -axis.x;
    cz = 0.0;
  }
  double length = std::sqrt(cx * cx + cy * cy + cz * cz);
  // A NaN length fails the first test because every comparison with NaN is false, and an infinite
  // length fails the second, so both also fall back to the x axis.
  if (!(length > 0.0) || !std::isfinite(length)) return ZvSatUnitVector{1.0, 0.0, 0.0};
  // Dividing by the length makes the result unit even when the given axis was not normalised.
  return ZvSatUnitVector{cx / length, cy / length, cz / length};
}

}  // namespace

// ---- surface root ----------------------------------------------------------------------------

ZV_SAT_RECORD_COMMON_BODIES(ZvSatSurfaceBase, ZvSatSurfaceBase)

ZvResultCode ZvSatSurfaceBase::CopyTo(ZvSatSurfaceBase* target) const {
  // A null target fails before anything is copied.
  if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  // Only the root's two ranges are copied here; a derived definition's own fields are not touched
  // by this method.
  target->uRange = uRange;
  target->vRange = vRange;
  return ZV_OK;
}

// Below version 106 nothing is read and the ranges keep what they held, which for a fresh object
// is the unbounded default.
ZvResultCode ZvSatSurfaceBase::Read(ZvSatAbstractInput& input) {
  if (input.GetVersion() >= 106) {
    ZV_CHECK(input.ReadInterval(uRange));
    ZV_CHECK(input.ReadInterval(vRange));
  }
  return ZV_OK;
}

ZvResultCode ZvSatSurfaceBase::Write(ZvSatAbstractOutput& output) const {
  // Uses the same version test as Read, so a definition written at version v reads back field for
  // field at v. Below 106 the ranges are dropped, and reading back leaves them unbounded.
  if (output.GetVersion() >= 106) {
    ZV_CHECK(output.WriteInterval(uRange));
    ZV_CHECK(output.WriteInterval(vRange));
  }
  return ZV_OK;
}

// ---- plane -----------------------------------------------------------------------------------

ZV_SAT_LOWER_DEFINITION_BODY(ZvSatSurfacePlane, ZvSatSurfaceBase, kZvSatTagSurfacePlane, "plane")

ZvResultCode ZvSatSurfacePlane::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(input.ReadPosition(rootPoint));
  ZV_CHECK(input.ReadUnitVector(normal));
  // The test comes after the root point and normal, so an input below 103 has already consumed
  // both, and set rootPoint and normal, when the read fails with ZV_FAIL.
  if (input.GetVersion() < 103) ZV_FAIL_WITH(ZV_FAIL);
  // Read as a plain vector rather than a unit vector, so its length survives.
  ZV_CHECK(input.ReadVector(uDirection));
  ZV_CHECK(input.ReadLogical(reverseV, "forward_v", "reverse_v"));
  // The root's ranges come last, after every plane field.
  ZV_CHECK(ZvSatSurfaceBase::Read(input));
  return ZV_OK;
}

ZvResultCode ZvSatSurfacePlane::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(output.WritePosition(rootPoint));
  ZV_CHECK(output.WriteUnitVector(normal));
  // Below 103 the position and normal have already been written to the output when ZV_FAIL is
  // answered.
  if (output.GetVersion() < 103) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(output.WriteVector(uDirection));
  ZV_CHECK(output.WriteLogical(reverseV, "forward_v", "reverse_v"));
  ZV_CHECK(ZvSatSurfaceBase::Write(output));
  return ZV_OK;
}

// ---- sphere ----------------------------------------------------------------------------------

ZV_SAT_LOWER_DEFINITION_BODY(ZvSatSurfaceSphere, ZvSatSurfaceBase, kZvSatTagSurfaceSphere,
                             "sphere")

ZvResultCode ZvSatSurfaceSphere::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(input.ReadPosition(centre));
  ZV_CHECK(input.ReadReal(radius));
  // Example at version 102: only the centre and radius are read, since the ranges below also need
  // 106.
  if (input.GetVersion() >= 103) {
    ZV_CHECK(input.ReadUnitVector(uvOrigin));
    ZV_CHECK(input.ReadUnitVector(poleDirection));
    ZV_CHECK(input.ReadLogical(reverseV, "forward_v", "reverse_v"));
  } else {
    // The file carries no directions: take the ones a later version writes for such a sphere.
    uvOrigin = ZvSatUnitVector{1.0, 0.0, 0.0};
    poleDirection = ZvSatUnitVector{0.0, 0.0, 1.0};
    // All three are assigned rather than left alone, so an object read a second time keeps nothing
    // from an earlier read.
    reverseV = false;
  }
  ZV_CHECK(ZvSatSurfaceBase::Read(input));
  return ZV_OK;
}

ZvResultCode ZvSatSurfaceSphere::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(output.WritePosition(centre));
  ZV_CHECK(output.WriteReal(radius));
  // Below 103 the directions and reverseV are not written. Reading such output back gives the x
  // and z axes and false, whatever this sphere held.
  if (output.GetVersion() >= 103) {
    ZV_CHECK(output.WriteUnitVector(uvOrigin));
    ZV_CHECK(output.WriteUnitVector(poleDirection));
    ZV_CHECK(output.WriteLogical(reverseV, "forward_v", "reverse_v"));
  }
  ZV_CHECK(ZvSatSurfaceBase::Write(output));
  return ZV_OK;
}

// ---- torus -----------------------------------------------------------------------------------

ZV_SAT_LOWER_DEFINITION_BODY(ZvSatSurfaceTorus, ZvSatSurfaceBase, kZvSatTagSurfaceTorus, "torus")

ZvResultCode ZvSatSurfaceTorus::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(input.ReadPosition(centre));
  ZV_CHECK(input.ReadUnitVector(normal));
  ZV_CHECK(input.ReadReal(majorRadius));
  ZV_CHECK(input.ReadReal(minorRadius));
  if (input.GetVersion() >= 103) {
    ZV_CHECK(input.ReadUnitVector(uvOrigin));
    ZV_CHECK(input.ReadLogical(reverseV, "forward_v", "reverse_v"));
  } else {
    // The file carries no origin direction: any direction across the axis will do.
    uvOrigin = PerpendicularTo(normal);
    reverseV = false;
  }
  ZV_CHECK(ZvSatSurfaceBase::Read(input));
  return ZV_OK;
}

ZvResultCode ZvSatSurfaceTorus::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(output.WritePosition(centre));
  ZV_CHECK(output.WriteUnitVector(normal));
  ZV_CHECK(output.WriteReal(majorRadius));
  ZV_CHECK(output.WriteReal(minorRadius));
  // Below 103 uvOrigin and reverseV are dropped, and reading back recomputes uvOrigin from the
  // normal.
  if (output.GetVersion() >= 103) {
    ZV_CHECK(output.WriteUnitVector(uvOrigin));
    ZV_CHECK(output.WriteLogical(reverseV, "forward_v", "reverse_v"));
  }
  ZV_CHECK(ZvSatSurfaceBase::Write(output));
  return ZV_OK;
}

// ---- cone ------------------------------------------------------------------------------------

ZV_SAT_LOWER_DEFINITION_BODY(ZvSatSurfaceCone, ZvSatSurfaceBase, kZvSatTagSurfaceCone, "cone")

ZvResultCode ZvSatSurfaceCone::Read(ZvSatAbstractInput& input) {
  // The base ellipse comes first, read by ZvSatCurveEllipse::Read straight into the member held by
  // value.
  ZV_CHECK(base.Read(input));
  ZV_CHECK(input.ReadReal(sineAngle));
  ZV_CHECK(input.ReadReal(cosineAngle));
  // Example field order at version 300: ellipse, sine, cosine, the logical, then the ranges. At
  // 105 the ranges go too, and at 102 the logical as well.
  if (input.GetVersion() >= 400)
    ZV_CHECK(input.ReadReal(uScale));
  else
    uScale = 1.0;
  // Assigning false below 103, like 1.0 for uScale below 400, keeps an object read twice from
  // holding an earlier value.
  if (input.GetVersion() >= 103)
    ZV_CHECK(input.ReadLogical(reversed, "forward", "reversed"));
  else
    reversed = false;
  ZV_CHECK(ZvSatSurfaceBase::Read(input));
  return ZV_OK;
}

ZvResultCode ZvSatSurfaceCone::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(base.Write(output));
  ZV_CHECK(output.WriteReal(sineAngle));
  ZV_CHECK(output.WriteReal(cosineAngle));
  // Below 400 uScale is not written, so a cone with a u scale of 2.0 written at 300 reads back
  // with 1.0.
  if (output.GetVersion() >= 400) ZV_CHECK(output.WriteReal(uScale));
  if (output.GetVersion() >= 103)
    ZV_CHECK(output.WriteLogical(reversed, "forward", "reversed"));
  ZV_CHECK(ZvSatSurfaceBase::Write(output));
  return ZV_OK;
}

// ---- spline ----------------------------------------------------------------------------------

ZV_SAT_LOWER_DEFINITION_BODY(ZvSatSurfaceSpline, ZvSatSurfaceBase, kZvSatTagSurfaceSpline,
                             "spline")

ZvResultCode ZvSatSurfaceSpline::Read(ZvSatAbstractInput& input) {
  // None of the spline's own fields depends on the version; only the root's ranges that follow do.
  ZV_CHECK(input.ReadLogical(reversed, "forward", "reversed"));
  // Overwrites the pointer without deleting what it held, since this definition does not own it.
  ZV_CHECK(input.ReadSubtype(subtype));
  ZV_CHECK(ZvSatSurfaceBase::Read(input));
  return ZV_OK;
}

ZvResultCode ZvSatSurfaceSpline::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(output.WriteLogical(reversed, "forward", "reversed"));
  // The subtype goes out in the place Read expects it, between the logical and the ranges.
  ZV_CHECK(output.WriteSubtype(subtype));
  ZV_CHECK(ZvSatSurfaceBase::Write(output));
  return ZV_OK;
}
