// Sweeps with projection-normal frames.
#include "ZvSweep.h"

#include "ZvRuvoPointProjection.h"

#include "qk/QkAxis2Placement.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkMatrix.h"
#include "qk/QkSurface.h"
#include "qk/ZvSampling.h"
#include "ZvCurveInterpolation.h"
#include "ZvRuvoKernelCopies.h"
#include "ZvRuvoMathCheck.h"
#include "ZvSkinning.h"

namespace {

// Moves the curve by the placement: local coordinates (a, b, c) go to origin + a X + b Y + c Z.
ZvResultCode TransformByPlacement(QkCurve* curve, const QkAxis2Placement& placement) {
  // The placement fills the four rows of a 4x4 matrix; a matrix that did not get four rows is
  // taken as an allocation failure.
  QkMatrix matrix(4, 4);
  if (matrix.GetNumRows() != 4) ZV_RMC_FAIL_WITH(ZV_OUT_OF_MEMORY);
  double* rows[4] = {matrix[0], matrix[1], matrix[2], matrix[3]};
  ZV_RMC_CHECK(placement.GetMatrix(rows));
  ZV_RMC_CHECK(curve->Transform(matrix));
  return ZV_OK;
}

}  // namespace

ZvResultCode MakeSweepSurface(const QkContext& context, QkBSplineCurve* profile,
                              QkBSplineCurve* rail, const QkAxis2Placement& placement,
                              ZvStdAutoPtr<QkBSplineSurface>& surface) {
  if (!profile || !rail) ZV_RMC_FAIL_WITH(ZV_INVALID_INPUT);
  // The section count is the rail's control-point count, knots minus degree minus one: degree 3
  // with 8 knots gives 4 sections.
  const uint32_t degree = rail->GetDegree();
  ZvStdVector<double> knots;
  ZV_RMC_CHECK(GetFullKnotVector(rail, knots));
  // Fewer knots than degree + 2 would leave no control point to count.
  if (knots.size() < degree + 2) ZV_RMC_FAIL_WITH(ZV_FAIL);
  const uint32_t count = knots.size() - degree - 1;
  ZvShieldedPointerVector<QkBSplineCurve> sections;
  ZvStdVector<double> parameters;
  ZV_RMC_CHECK(MakeSweepCurves(context, profile, rail, placement, count, sections, parameters));
  ZV_RMC_CHECK(SkinCompatiableCurves(context, sections.Get(), parameters, degree, knots, surface));
  return ZV_OK;
}

ZvResultCode MakeSweepCurves(const QkContext& context, QkBSplineCurve* profile,
                             QkBSplineCurve* rail, const QkAxis2Placement& placement,
                             uint32_t count, ZvShieldedPointerVector<QkBSplineCurve>& sections,
                             ZvStdVector<double>& parameters) {
  if (!profile || !rail) ZV_RMC_FAIL_WITH(ZV_INVALID_INPUT);
  QkAxis2Placement working;
  ZV_RMC_CHECK(working.SetCanonical(QkVector3d(0.0, 0.0, 0.0), QkVector3d(0.0, 1.0, 0.0),
                                    QkVector3d(0.0, 0.0, 1.0)));
  // back is the inverse of the inverse, the placement itself; applying workingInverse then back
  // undoes the inverse and working steps in reverse order.
  QkAxis2Placement inverse, workingInverse, back;
  ZV_RMC_CHECK(placement.Invert(inverse));
  ZV_RMC_CHECK(working.Invert(workingInverse));
  ZV_RMC_CHECK(inverse.Invert(back));
  // The profile and the rail are transformed in place, not copied.
  ZV_RMC_CHECK(TransformByPlacement(profile, inverse));
  ZV_RMC_CHECK(TransformByPlacement(profile, working));
  ZV_RMC_CHECK(TransformByPlacement(rail, inverse));
  ZV_RMC_CHECK(TransformByPlacement(rail, working));

  QkBSplineCurve* made = nullptr;
  // The normal curve is built in working coordinates starting along +z, and held so it is deleted
  // on every exit.
  ZV_RMC_CHECK(MakeNormalCurve(context, rail, QkVector3d(0.0, 0.0, 1.0), made));
  ZvStdAutoPtr<QkBSplineCurve> normalCurve(made);

  // Sections already in the vector before this call are left alone; only those from index first on
  // are carried back.
  const uint32_t first = sections.Size();
  for (uint32_t i = 0; i < count; ++i) {
    const double t = GetUniformSampleParameter(*rail, i, count - 1);
    QkAxis2Placement frame;
    ZV_RMC_CHECK(MakeFrameAtParameter(rail, normalCurve.get(), t, frame));
    QkBSplineCurve* copy = nullptr;
    ZV_RMC_CHECK(ZvRuvoCopyBSplineCurve(context, profile, copy));
    // The copy is guarded until PushBack succeeds; after that the vector holds it and the guard
    // lets go. A failing transform or push deletes it here.
    ZvStdAutoPtr<QkBSplineCurve> held(copy);
    ZV_RMC_CHECK(TransformByPlacement(copy, frame));
    ZV_RMC_CHECK(sections.PushBack(copy));
    held.release();
    parameters.push_back(t);
    ZV_RMC_CHECK(parameters.IsOkay());
  }
  // Back into the coordinates of the given curves and placement.
  for (uint32_t i = first; i < sections.Size(); ++i) {
    ZV_RMC_CHECK(TransformByPlacement(sections.Get(i), workingInverse));
    ZV_RMC_CHECK(TransformByPlacement(sections.Get(i), back));
  }
  return ZV_OK;
}

ZvResultCode MakeNormalCurve(const QkContext& context, const QkBSplineCurve* rail,
                             const QkVector3d& start, QkBSplineCurve*& normalCurve) {
  if (!rail) ZV_RMC_FAIL_WITH(ZV_INVALID_INPUT);
  const uint32_t degree = rail->GetDegree();
  ZvStdVector<double> knots;
  ZV_RMC_CHECK(GetFullKnotVector(rail, knots));
  if (knots.size() < degree + 2) ZV_RMC_FAIL_WITH(ZV_FAIL);
  // One parameter per rail control point, evenly spaced, the last set to the interval end exactly:
  // interval [0, 2] with n = 4 gives 0, 2/3, 4/3, 2. With n = 1 it is the end alone.
  const uint32_t n = knots.size() - degree - 1;
  const QkExtent1d interval = rail->GetNaturalInterval();
  const double s = interval.GetMin(), e = interval.GetMax();
  ZvStdVector<double> parameters;
  for (uint32_t i = 0; i + 1 < n; ++i) {
    parameters.push_back(s + (e - s) * static_cast<double>(i) / static_cast<double>(n - 1));
    ZV_RMC_CHECK(parameters.IsOkay());
  }
  parameters.push_back(e);
  ZV_RMC_CHECK(parameters.IsOkay());
  ZvStdVector<QkVector3d> normals;
  // The normals are solved for control vectors with the rail's degree and knots at these
  // parameters.
  ZV_RMC_CHECK(ComputeProjectionNormalVectors(rail, start, parameters, normals));
  ZvStdVector<QkVector3d> controlVectors;
  ZV_RMC_CHECK(SolveForControlPoints(normals, parameters, degree, knots, controlVectors));
  ZV_RMC_CHECK(MakeQkBSpline(context, 3, degree, controlVectors, knots, normalCurve));
  return ZV_OK;
}

ZvResultCode ComputeProjectionNormalVectors(const QkBSplineCurve* rail, const QkVector3d& start,
                                            const ZvStdVector<double>& parameters,
                                            ZvStdVector<QkVector3d>& normals) {
  if (!rail) ZV_RMC_FAIL_WITH(ZV_INVALID_INPUT);
  ZV_RMC_CHECK(parameters.IsOkay());
  // start is appended as it is, not projected against the tangent at the first parameter; normals
  // is appended to, not cleared.
  QkVector3d previous = start;
  normals.push_back(previous);
  ZV_RMC_CHECK(normals.IsOkay());
  for (uint32_t i = 1; i < parameters.size(); ++i) {
    QkVector3d values[2];
    // values[1] is read as the first derivative at the parameter.
    ZV_RMC_CHECK(rail->Evaluate(parameters[i], 1, 1, values));
    QkVector3d tangent = values[1];
    ZV_RMC_CHECK(tangent.Unitize());
    // Each normal projects the previous one, not start: previous (0, 0, 1) with unit tangent (0,
    // 0.6, 0.8) gives (0, -0.48, 0.36), made unit (0, -0.8, 0.6).
    QkVector3d normal = previous - tangent * tangent.Dot(previous);
    ZV_RMC_CHECK(normal.Unitize());
    normals.push_back(normal);
    ZV_RMC_CHECK(normals.IsOkay());
    previous = normal;
  }
  return ZV_OK;
}
