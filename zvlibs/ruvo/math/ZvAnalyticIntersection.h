// Points exactly on the common curve of two implicit surfaces, and a spline curve through
// them: a minimum-norm Newton projection onto {F_A = 0, F_B = 0}, a curve parameterised by the
// normalised chord length of a rough polyline along the intersection whose points the
// projection pulls onto both surfaces, and a cubic interpolated through samples of it.
#pragma once
#include "ZvAnalyticSurface.h"
#include "ZvCommon.h"
#include "ZvStdAutoPtr.h"
#include "ZvStdVector.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkMatrix.h"
#include "qk/QkTArray.h"
#include "qk/QkVector3d.h"

// Projects points onto the intersection of two implicit surfaces (not owned; they must outlive
// it). Its work areas make it usable by one caller at a time.
class ZvAnalyticIntersecter {
 public:
  ZvAnalyticIntersecter(const ZvAnalyticSurface& a, const ZvAnalyticSurface& b);
  // Copies the work areas and shares the two surfaces.
  ZvAnalyticIntersecter(const ZvAnalyticIntersecter&) = default;
  ZvAnalyticIntersecter& operator=(const ZvAnalyticIntersecter&) = delete;

  // Newton steps x += J^T (J J^T)^-1 (-F_A, -F_B) from `start` until a step is shorter than
  // 1e-7 (1000) or 50 steps have run (1001). `result` holds the last iterate after every step.
  // A value, gradient or step that is not finite ends with 1001; a singular J J^T (parallel
  // gradients) with the solver's code.
  ZvResultCode GetIntersectionPoint(const QkVector3d& start, QkVector3d& result);

 private:
  QkMatrix m_J;
  QkMatrix m_Jt;
  QkMatrix m_JJt;
  QkTA<double> m_point;
  QkTA<double> m_solution;
  QkTA<double> m_spare;
  const ZvAnalyticSurface& m_a;
  const ZvAnalyticSurface& m_b;
};

// A polyline along an intersection, parameterised by normalised chord length over [0, 1], whose
// points the owned intersecter pulls onto the intersection. Not copyable.
class ZvAnalyticIntersectionCurve {
 public:
  ZvAnalyticIntersectionCurve() : m_length(0.0) {}
  ZvAnalyticIntersectionCurve(const ZvAnalyticIntersectionCurve&) = delete;
  ZvAnalyticIntersectionCurve& operator=(const ZvAnalyticIntersectionCurve&) = delete;

  // Takes the intersecter over (the holder is left empty; a previous one is deleted) and keeps
  // the polyline. Fewer than two points, or a polyline whose length is 0 or not finite, is
  // refused with 1001 and changes nothing; 1002 without memory.
  ZvResultCode SetCurve(ZvStdAutoPtr<ZvAnalyticIntersecter>& intersecter,
                        const ZvStdVector<QkVector3d>& points);
  // The polyline point at the chord parameter t; below 0 and above 1 the first and last
  // segments are extended.
  ZvResultCode LinearEvaluate(double t, QkVector3d& point) const;
  // The polyline point at t pulled onto the intersection.
  ZvResultCode Evaluate(double t, QkVector3d& point) const;
  double GetLinearLength() const { return m_length; }

 private:
  ZvStdAutoPtr<ZvAnalyticIntersecter> m_intersecter;
  ZvStdVector<QkVector3d> m_points;
  ZvStdVector<double> m_parameters;
  double m_length;
};

// The cubic through min(max(5 x samples, 2 x floor(length)), 1000) exact points of the
// intersection, taken at even chord parameters of the sample polyline; `curve` is written only
// on success and belongs to the caller. The tolerance has no effect.
ZvResultCode IntersectSurfacesToGetCurve(const QkContext& context, const ZvAnalyticSurface& a,
                                         const ZvAnalyticSurface& b, double tolerance,
                                         const ZvStdVector<QkVector3d>& samples,
                                         QkBSplineCurve*& curve);

// target := source transposed; 1005 when target's shape does not fit.
ZvResultCode TransposeMatrix(const QkMatrix& source, QkMatrix& target);
