// Curve construction from bounded-curve descriptions.
#include "ZvGexaCurveConstruction.h"

#include <cmath>
#include <utility>

#include "ZvGexaCircle.h"
#include "ZvGexaCurveSupport.h"
#include "ZvGexaEllipse.h"
#include "ZvGexaNurbsCurve.h"
#include "ZvGexaReparameterizedCurve.h"
#include "ZvGexaStack.h"
#include "ZvGexaStraight.h"
#include "ZvGexaTrimmedCurves.h"

namespace {

// The direction is not normalised, so t is measured in units of its length.
point Along(const point& root, const point& direction, double t) {
  return ZvMakePoint(root.x + t * direction.x, root.y + t * direction.y, root.z + t * direction.z);
}

// The ellipse's point at angle t.
point EllipsePoint(const ZvCoordinateSystem& frame, double a, double b, double t) {
  point p;
  frame.LocalToGlobal(a * std::cos(t), b * std::sin(t), 0, p);
  return p;
}

// The angle of a trim end of an ellipse: from its point, else its parameter.
ZvResultCode EllipseAngle(const ZvCoordinateSystem& frame, double a, double b, bool usePoint,
                          const point& p, double param, bool radians, double& angle) {
  // A parameter is taken in degrees unless `radians` is set, so a parameter of 90 in degrees
  // becomes π/2.
  if (!usePoint) {
    angle = radians ? param : param / kZvDegreesPerRadian;
    return ZV_OK;
  }
  double x = 0, y = 0, z = 0;
  ZV_CHECK(frame.GlobalToLocal(p, x, y, z));
  // The local z is ignored; scaling by the axes gives the eccentric angle. For example, with a = 2
  // and b = 1, the local point (0, 1) gives π/2.
  angle = std::atan2(y / b, x / a);
  return ZV_OK;
}

// Lifts a negative start (and the end with it) by whole turns; a start still just below 0 is
// moved to 0 and the end lengthened by as much.
ZvResultCode LiftStart(double& h, double& l) {
  ZV_CHECK(ZvLiftByTurns(h, -1e-10, kZvTwoPi, &l));
  // A start still below 0 after the lift is clamped and the length kept. For example, h = −1e-11
  // and l = 1 become h = 0 and l = 1 + 1e-11.
  if (h < 0) {
    l += -h;
    h = 0;
  }
  return ZV_OK;
}

// Wraps the curve (deleted here) in a reparameterisation over the angles in degrees.
ZvResultCode InDegrees(ZvGexaCurve* curve, double h, double l, ZvGexaCurve*& result) {
  // `held` deletes the curve on every return, success included.
  ZvStdAutoPtr<ZvGexaCurve> held(curve);
  ZvStdAutoPtr<ZvGexaReparameterizedCurve> wrapper(new ZvGexaReparameterizedCurve);
  ZV_CHECK(wrapper.IsOkay());
  // The range is in degrees. For example, h = 0 and l = π/2 give a parameter range of 0 to 90.
  ZV_CHECK(wrapper->Create(held.get(), h * kZvDegreesPerRadian, l * kZvDegreesPerRadian));
  result = wrapper.release();
  return ZV_OK;
}

}  // namespace

// Each end is the given point, or else the point at its parameter along the line.
ZvResultCode MakeStraight(const point& root, const point& direction, bool useStart,
                          const point& start, double startParam, bool useEnd, const point& end,
                          double endParam, ZvGexaCurve*& result) {
  const point s = useStart ? start : Along(root, direction, startParam);
  const point e = useEnd ? end : Along(root, direction, endParam);
  ZvGexaStraight* made = new ZvGexaStraight(s, e);
  if (!made) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  result = made;
  return ZV_OK;
}

ZvResultCode MakeEllipse(const ZvCoordinateSystem& frame, double a, double b, bool useStart,
                         const point& start, double startParam, bool useEnd, const point& end,
                         double endParam, bool radians, ZvGexaCurve*& result) {
  double h = 0, l = 0;
  ZV_CHECK(EllipseAngle(frame, a, b, useStart, start, startParam, radians, h));
  ZV_CHECK(EllipseAngle(frame, a, b, useEnd, end, endParam, radians, l));
  // The end above the start by more than 1e-13, in whole turns.
  double above = h + 1e-13;
  // Non-finite angles are rejected before the whole-turn steps run on them.
  if (!std::isfinite(above) || !std::isfinite(l)) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(ZvRaiseAboveByTurns(above, l, kZvTwoPi));
  ZV_CHECK(LiftStart(h, l));
  // An arc whose angular length scaled by a is below 1e-9 is taken as a full turn. For example, h
  // = l = 1 with a = 2 gives l = 1 + 2π.
  if (std::fabs(h - l) * a < 1e-9) l = h + kZvTwoPi;
  // A very short arc whose middle lies within 1e-5 of its chord's midpoint becomes a straight
  // between its ends. This straight is returned without the degree wrapper.
  if (std::fabs(h - l) < 1e-6) {
    const point ph = EllipsePoint(frame, a, b, h);
    const point pl = EllipsePoint(frame, a, b, l);
    const point middle = EllipsePoint(frame, a, b, (h + l) / 2);
    const point chord = ZvMakePoint((ph.x + pl.x) / 2, (ph.y + pl.y) / 2, (ph.z + pl.z) / 2);
    if (Distance(middle, chord) < 1e-5) {
      ZvGexaStraight* straight = new ZvGexaStraight(ph, pl);
      if (!straight) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
      result = straight;
      return ZV_OK;
    }
  }
  // More than one turn is cut back to exactly one.
  if (l - h > kZvTwoPi) l = h + kZvTwoPi;
  ZvStdAutoPtr<ZvGexaEllipse> ellipse(new ZvGexaEllipse);
  ZV_CHECK(ellipse.IsOkay());
  ZV_CHECK(ellipse->SetEllipse(frame, a, b, h, l));
  // Radians need no wrapper; otherwise the ellipse is wrapped so that the caller's degree
  // parameters reach the same points.
  if (radians) {
    result = ellipse.release();
    return ZV_OK;
  }
  ZV_CHECK(InDegrees(ellipse.release(), h, l, result));
  return ZV_OK;
}

ZvResultCode LocalPointInNormalFrame(const point& origin, const point& normal,
                                     const point& xDirection, const point& p, point& local) {
  ZvGexaStack own;
  point x = xDirection, n = normal, y;
  // y = n × x, then all three are normalised. The transform maps the frame (origin, x, y, n) onto
  // the standard axes, so p comes out in frame coordinates. The matrix lives on the local stack
  // `own`.
  G_veccro(&n, &x, &y);
  ZV_CHECK(ZvNurbsResult(G_vecnip(&x)));
  ZV_CHECK(ZvNurbsResult(G_vecnip(&y)));
  ZV_CHECK(ZvNurbsResult(G_vecnip(&n)));
  rmatrix* matrix = nullptr;
  ZV_CHECK(MakeRawTransform(own(), matrix));
  const point o = ZvMakePoint(0, 0, 0), ex = ZvMakeVector(1, 0, 0), ey = ZvMakeVector(0, 1, 0),
              ez = ZvMakeVector(0, 0, 1);
  ZV_CHECK(ZvNurbsResult(G_traort(&origin, &x, &y, &n, &o, &ex, &ey, &ez, matrix, own())));
  point mapped;
  if (A_trapoi(&p, matrix, &mapped) != 0) ZV_FAIL_WITH(ZV_FAIL);
  local = mapped;
  return ZV_OK;
}

// The radius is not used. The angle is measured from xDirection about the normal; for example, a
// local point (0, 1) gives π/2.
ZvResultCode CircleAngleOfPoint(const point& centre, const point& normal, const point& xDirection,
                                double, const point& p, double& angle) {
  point local;
  ZV_CHECK(LocalPointInNormalFrame(centre, normal, xDirection, p, local));
  angle = std::atan2(local.y, local.x);
  return ZV_OK;
}

ZvResultCode MakeSTEPCircle(const ZvCoordinateSystem& frame, double radius, bool useStart,
                            const point& start, double startDegrees, bool useEnd,
                            const point& end, double endDegrees, bool sense,
                            ZvStdAutoPtr<ZvGexaCurve>& result) {
  const point O = frame.GetOrigin();
  point X = frame.GetXAxis();
  point N = frame.GetZAxis();
  // With `sense` false the normal is flipped, so angles from points run the other way around. Y =
  // N × X then flips too, which keeps the circle's frame right-handed about the flipped normal.
  if (!sense) N = ZvMakeVector(-N.x, -N.y, -N.z);
  double h = 0, l = 0;
  if (useStart)
    ZV_CHECK(CircleAngleOfPoint(O, N, X, radius, start, h));
  else
    h = startDegrees / kZvDegreesPerRadian;
  if (useEnd)
    ZV_CHECK(CircleAngleOfPoint(O, N, X, radius, end, l));
  else
    l = endDegrees / kZvDegreesPerRadian;
  if (!std::isfinite(h) || !std::isfinite(l)) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(ZvRaiseAboveByTurns(h, l, kZvTwoPi));
  ZV_CHECK(LiftStart(h, l));
  point Y;
  G_veccro(&N, &X, &Y);
  ZV_CHECK(ZvNurbsResult(G_vecnip(&X)));
  ZV_CHECK(ZvNurbsResult(G_vecnip(&Y)));
  ZvCoordinateSystem circleFrame;
  ZV_CHECK(circleFrame.SetSystemTolerantly(O, X, Y));
  ZvStdAutoPtr<ZvGexaCircle> circle(new ZvGexaCircle);
  ZV_CHECK(circle.IsOkay());
  ZV_CHECK(circle->SetCircle(circleFrame, radius, h, l));
  ZvGexaCurve* made = nullptr;
  // The circle is always wrapped, so its parameters are in degrees, like the startDegrees and
  // endDegrees inputs.
  ZV_CHECK(InDegrees(circle.release(), h, l, made));
  result.reset(made);
  return ZV_OK;
}

ZvResultCode CreateTrimmedCopy(const ZvGexaCurve* source, bool useStart, const point& start,
                               double startParam, bool useEnd, const point& end, double endParam,
                               bool sense, double tolerance, stacks* stack, ZvGexaCurve*& result) {
  if (!source) ZV_FAIL_WITH(ZV_FAIL);
  const bool nurbsCorrect = source->NurbsParameterizationCorrect();
  // Trimming by parameter on the exact NURBS form is possible only when both ends are parameters
  // and those parameters can be carried into the NURBS form, directly or through the correction.
  if (!useStart && !useEnd && (nurbsCorrect || source->CanCorrectForNurbsParameterization())) {
    double s = startParam, e = endParam;
    if (!nurbsCorrect) {
      ZV_CHECK(source->CorrectForNurbsParameterization(startParam, s));
      ZV_CHECK(source->CorrectForNurbsParameterization(endParam, e));
    }
    curve* record = nullptr;
    ZV_CHECK(source->MakeSingleNurbs(stack, kZvGexaNurbsExact, tolerance, record));
    double t0 = 0, t1 = 0;
    ZV_CHECK(ZvNurbsResult(U_curpar(record, &t0, &t1)));
    // The record is cut only when an end differs by more than 1e-8. For example, a range of [0, 1]
    // with s = 0 and e = 0.5 is cut.
    if (std::fabs(t0 - s) > 1e-8 || std::fabs(t1 - e) > 1e-8)
      ZV_CHECK(ZvNurbsResult(N_toocsg(record, s, e, record, stack, stack)));
    // Reversing after the cut makes the piece run from e to s.
    if (!sense) ZV_CHECK(ZvNurbsResult(N_currev(record, record, stack)));
    ZvGexaCURVE* made = new ZvGexaCURVE(record, stack);
    if (!made) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    result = made;
    return ZV_OK;
  }
  point s = start, e = end;
  if (!useStart || !useEnd) {
    // A missing trim point has to be evaluated, which needs CanEvaluate.
    if (!source->CanEvaluate()) ZV_FAIL_WITH(ZV_FAIL);
    if (!useStart) ZV_CHECK(source->Evaluate(startParam, s));
    if (!useEnd) ZV_CHECK(source->Evaluate(endParam, e));
  }
  // The trim points at the curve's own ends: a copy. A curve without end points (a curve on a
  // surface that cannot evaluate) skips the test.
  point first, last;
  if (source->GetEndPoints(first, last) == ZV_OK) {
    // Swapping compares the trim points with the ends in the requested direction.
    if (!sense) std::swap(first, last);
    if (Distance(s, first) < tolerance && Distance(e, last) < tolerance) {
      ZvGexaCurve* copy = nullptr;
      ZvResultCode rc = sense ? source->MakeCopy(copy) : source->MakeReversedCopy(copy);
      // A copy handed back with a failure code is deleted here.
      if (rc != ZV_OK) {
        delete copy;
        ZV_FAIL_WITH(rc);
      }
      result = copy;
      return ZV_OK;
    }
  }
  ZvStdAutoPtr<ZvGexa3DTrimmedCurve> trimmed(new ZvGexa3DTrimmedCurve);
  ZV_CHECK(trimmed.IsOkay());
  // Otherwise the source is trimmed between the two points, reversed when `sense` is false.
  if (sense)
    ZV_CHECK(trimmed->SetBaseCurve(source, s, e));
  else
    ZV_CHECK(trimmed->SetReversedBaseCurve(source, s, e));
  result = trimmed.release();
  return ZV_OK;
}
