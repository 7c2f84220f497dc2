// The import worker's state, tolerance setters and placements from matrices, and the two small
// functions that every driver conversion shares.
#include "ZvGexaObjectToRuvo.h"

#include <cmath>

#include "qk/QkAObject.h"
#include "qk/QkAttribute.h"
#include "qk/QkAxis2Placement.h"
#include "qk/QkBrep.h"
#include "qk/QkCurve.h"
#include "ZvCoordinateSystem.h"
#include "ZvGexaAttribute.h"
#include "ZvIdentifier.h"
#include "ZvMessageLogger.h"
#include "ZvRuvoAttributes.h"
#include "ZvRuvoConversions.h"
#include "ZvRuvoConvertText.h"
#include "ZvRuvoConvertTrace.h"

// Both tolerances start at 0 and stay there until the driver calls the setters; the skinning
// algorithm starts at its default.
ZvGexaObjectToRuvo::ZvGexaObjectToRuvo(const QkContext& context, ZvAbstractMessageLogger& logger,
                                       ZvProgressTrackerInterface* tracker)
    : Context(context),
      Logger(logger),
      ProgressTracker(tracker),
      Tolerance3D(0.0),
      UVTolerance(0.0),
      SkinningAlgorithm(ZvSkinningDefault) {}

ZvGexaObjectToRuvo::~ZvGexaObjectToRuvo() {
  // The cache owns its copies of converted intersection curves, so each one is deleted here.
  for (auto& entry : IntersectionCurveCache) delete entry.second;
  // The blend map's surfaces live in this worker's context: none may outlive it.
  CleanBlendMap();
}

// The UV tolerance is stored exactly as given, without the clamping that Set3DTolerance applies.
// If formatting or logging fails, that code is returned, but UVTolerance has already changed.
ZvResultCode ZvGexaObjectToRuvo::SetUVTolerance(double tolerance) {
  UVTolerance = tolerance;
  ZvStdString text;
  ZV_RGO_CHECK(ZvRuvoFormatText(text, "Using UV tolerance %g", tolerance));
  ZV_RGO_CHECK(Logger.Send(ZvSeverityInfo, text));
  return ZV_OK;
}

ZvResultCode ZvGexaObjectToRuvo::Set3DTolerance(double tolerance) {
  // The zero test must come before the lower bound. Otherwise 0 would become 1e-6 instead of
  // 0.001. For example, 1e-8, NaN and any negative value become 1e-6, while 0.01 is kept.
  if (tolerance == 0.0) tolerance = 0.001;
  if (tolerance < 1e-6 || std::isnan(tolerance)) tolerance = 1e-6;
  Tolerance3D = tolerance;
  ZvStdString text;
  ZV_RGO_CHECK(ZvRuvoFormatText(text, "Using 3D tolerance %g", tolerance));
  ZV_RGO_CHECK(Logger.Send(ZvSeverityInfo, text));
  return ZV_OK;
}

ZvResultCode ZvGexaObjectToRuvo::ConvertTransformation(const rmatrix& matrix,
                                                       QkAxis2Placement& placement,
                                                       bool& mirrored, QkVector3d& scale) const {
  // A matrix without rows stands for no transformation: identity placement, no mirror, unit scale.
  if (matrix.rows == nullptr) {
    placement = QkAxis2Placement();
    mirrored = false;
    scale = QkVector3d(1.0, 1.0, 1.0);
    return ZV_OK;
  }
  // A 4 x 4 matrix is required to read it at all.
  if (matrix.nr < 3 || matrix.nc < 3) ZV_RGO_FAIL_WITH(ZV_FAIL);
  double m[4][4];
  for (int i = 0; i < 4; ++i) {
    if (matrix.rows[i] == nullptr) ZV_RGO_FAIL_WITH(ZV_FAIL);
    for (int j = 0; j < 4; ++j) m[i][j] = matrix.rows[i][j];
  }
  // Only affine matrices with a nonzero homogeneous scale stand for a placement; a zero (or
  // non-finite) m[3][3] would make every scale infinite.
  if (m[3][0] != 0.0 || m[3][1] != 0.0 || m[3][2] != 0.0) ZV_RGO_FAIL_WITH(ZV_FAIL);
  if (m[3][3] == 0.0 || !std::isfinite(m[3][3])) ZV_RGO_FAIL_WITH(ZV_FAIL);
  QkVector3d origin(m[0][3], m[1][3], m[2][3]);
  // Each scale is divided by the homogeneous weight. For example, m[3][3] = 2 with a first column
  // of length 6 gives a scale of 3 on every axis.
  double s = 1.0 / m[3][3];
  QkVector3d c0(m[0][0], m[1][0], m[2][0]);
  QkVector3d c1(m[0][1], m[1][1], m[2][1]);
  QkVector3d c2(m[0][2], m[1][2], m[2][2]);
  // The length of the first column is taken as the uniform scale. All three columns are divided by
  // it, so a uniformly scaled rotation leaves unit columns for the checks below.
  double length = c0.Length();
  if (!(length > 0.0) || !std::isfinite(length)) ZV_RGO_FAIL_WITH(ZV_FAIL);
  c0 = c0 / length;
  c1 = c1 / length;
  c2 = c2 / length;
  // The y direction is rebuilt from c0 and c1 and unitized, so the placement's x axis is c0. The
  // check below then tests whether c1 agrees with the y axis that was made.
  QkVector3d z = c0 * c1;
  QkVector3d y = z * c0;
  ZV_RGO_CHECK(y.Unitize());
  QkAxis2Placement made;
  ZV_RGO_CHECK(made.SetCanonical(origin, c0, y));
  // The second column must be the placement's y axis: a shear or unequal scales between the
  // first two columns are no placement either.
  if ((made.GetYAxis() - c1).Length() > 1e-5) ZV_RGO_FAIL_WITH(ZV_FAIL);
  // If the third column matches the placement's z axis, the frame is not mirrored. If it matches
  // the negated z axis, the frame is mirrored. Anything else, such as a shear or a different scale
  // in z, fails.
  QkVector3d axis = made.GetZAxis();
  bool mirror;
  if ((axis - c2).Length() <= 1e-5) {
    mirror = false;
  } else if ((axis + c2).Length() < 1e-5) {
    mirror = true;
  } else {
    ZV_RGO_FAIL_WITH(ZV_FAIL);
  }
  // The outputs are written only after every check has passed.
  placement = made;
  mirrored = mirror;
  scale = QkVector3d(s * length, s * length, s * length);
  return ZV_OK;
}

ZvResultCode ZvGexaObjectToRuvo::ConvertTransformation(const ZvCoordinateSystem& system,
                                                       QkAxis2Placement& placement) const {
  // The origin and both axes are converted point by point; a failure from SetCanonical is passed
  // on.
  ZV_RGO_CHECK(placement.SetCanonical(ZvConvertPoint(system.GetOrigin()),
                                      ZvConvertPoint(system.GetXAxis()),
                                      ZvConvertPoint(system.GetYAxis())));
  return ZV_OK;
}

void ZvFindObjectIdentifier(const ZvGexaObject* object, const ZvAbstractIdentifier*& id) {
  if (id != nullptr) return;
  if (object != nullptr) {
    // Only the first identifier attribute in the chain is considered. If its identifier is null,
    // the loop stops, and the shared "no identifier" is used.
    for (const ZvGexaAttribute* a = object->GetFirstAttribute(); a != nullptr;
         a = a->GetNextAttribute()) {
      if (a->GetType() == kZvGexaAttrId) {
        const ZvAbstractIdentifier* held = static_cast<const ZvGexaIdProperty*>(a)->GetId();
        if (held != nullptr) {
          id = held;
          return;
        }
        break;
      }
    }
  }
  // This static is shared by all callers and lives for the whole program, so the pointer handed
  // out stays valid.
  static const ZvNoIdentifier none;
  id = &none;
}

ZvResultCode ZvAddMajorTypeAttribute(const ZvGexaObject* object, QkAObject* target) {
  if (object == nullptr || target == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  // The attribute is allocated in the target's context and records the major type as a 32-bit
  // integer.
  QkLongAttribute* tag =
      new (target->GetContext()) QkLongAttribute(ZV_ATTRIBUTE_GEXA_TYPE,
                                                 static_cast<int32_t>(object->GetMajorType()),
                                                 QK_ATTRIBUTE_COPY_AND_SPLIT);
  if (tag == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  int32_t rc = target->AddAttribute(tag);
  // When AddAttribute refuses the tag, the target does not hold it, so it is deleted here.
  if (rc != ZV_OK) {
    delete tag;
    ZV_RGO_FAIL_WITH(rc);
  }
  return ZV_OK;
}

ZvResultCode ZvTagAndAppendBrep(const ZvGexaObject* object, QkBrep* brep,
                                ZvStdVector<QkTopology*>& out) {
  // A failed push_back shows up through IsOkay and is reported as out of memory. Either failure
  // deletes the B-rep, so the caller never owns it after an error.
  ZvResultCode rc = ZvAddMajorTypeAttribute(object, brep);
  if (rc == ZV_OK) {
    out.push_back(brep);
    if (out.IsOkay() != ZV_OK) rc = ZV_OUT_OF_MEMORY;
  }
  if (rc != ZV_OK) {
    delete brep;
    ZV_RGO_FAIL_WITH(rc);
  }
  return ZV_OK;
}
