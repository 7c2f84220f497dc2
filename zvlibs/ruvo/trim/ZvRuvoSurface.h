// The analysed surface of the trimming layer: it owns the kernel surface being trimmed and
// analyses it once, at set-up. Surfaces that fail the kernel's validity check or are
// discontinuous are refused, C0 surfaces are noted, narrow B-spline surfaces shrink the 3D
// tolerance of the context, and the degenerate (singular) sides are recorded. The UV gap filling
// can add singularities later (late singularities); the face assembler then trims the surface
// back to the loops' UV box.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvRuvoContext.h"
#include "ZvStdVector.h"
#include "qk/QkExtent2d.h"
#include "qk/QkKernelTypes.h"
#include "qk/QkTArray.h"
#include "qk/QkVector2d.h"
#include "qk/QkVector3d.h"
#include "qk/ZvPlane.h"

class QkBSplineCurve;
class QkSurface;

// One singular side of a surface: a side of the natural domain whose image is (next to) a point.
class ZvSingularity {
 public:
  ZvSingularity() : m_pole(), m_constant(QK_U_PARAM), m_value(0.0), m_start(0.0), m_end(0.0) {}
  ZvSingularity(const QkVector3d& pole, QkSurfParamType constant, double value, double start,
                double end)
      : m_pole(pole), m_constant(constant), m_value(value), m_start(start), m_end(end) {}

  // The UV point of the side nearest to uv: (value, clamped v) for a constant-u side,
  // (clamped u, value) for a constant-v side.
  QkVector2d NearestUVOnSide(const QkVector2d& uv) const;

  const QkVector3d& GetPole() const { return m_pole; }
  QkSurfParamType GetConstantParameter() const { return m_constant; }
  double GetValue() const { return m_value; }
  double GetRangeStart() const { return m_start; }
  double GetRangeEnd() const { return m_end; }

 private:
  QkVector3d m_pole;            // the surface point at the middle of the side
  QkSurfParamType m_constant;   // 0: a line of constant u; 1: of constant v
  double m_value;               // the value of the constant parameter
  double m_start;               // the stretch of the other parameter, start <= end
  double m_end;
};

class ZvRuvoSurface : public ZvNewDelete {
 public:
  explicit ZvRuvoSurface(ZvRuvoContext& context);
  ~ZvRuvoSurface();
  // Two objects would own one kernel surface: SetupSurface(other) makes the copy.
  ZvRuvoSurface(const ZvRuvoSurface&) = delete;
  ZvRuvoSurface& operator=(const ZvRuvoSurface&) = delete;

  // Takes ownership of the surface (whatever happens next) and analyses it: 1007 when it fails
  // the validity check, 1001 when it has a gap in either direction; a C0 surface is noted
  // ("Surface fails C1/G1 continuity check"); then its singularities are searched.
  ZvResultCode SetupSurface(QkSurface* surface);
  // A copy of another set-up surface: its kernel surface copied into this context's kernel
  // context, its C0 flag and singularities taken over (1005 when it is not set up).
  ZvResultCode SetupSurface(const ZvRuvoSurface& other);

  QkSurface* GetSurface() { return m_surface; }
  const QkSurface* GetSurface() const { return m_surface; }
  // The kernel surface; this object no longer owns it.
  QkSurface* ReleaseSurface();
  ZvRuvoContext& GetRuvoContext() const { return *m_context; }

  QkExtent2d GetNaturalUVDomain() const;
  // Closed in u over the natural domain, else whether closed in v.
  bool IsClosed() const;
  bool IsClosedU() const;
  bool IsClosedV() const;
  bool IsBSplineSurface() const;
  bool IsSurfaceNoBetterThanC0Continuous() const { return m_noBetterThanC0; }
  bool WereLateSingularitiesFound() const { return m_lateSingularities; }
  bool IsSetUp() const { return m_setUp; }

  // The singularities in the order found; asserts set-up (a fatal assertion).
  const ZvSingularity* BeginSingularities() const;
  const ZvSingularity* EndSingularities() const;
  uint32_t CountSingularities() const;

  // The kernel's iso-parametric curve at the value, within the 3D tolerance.
  ZvResultCode CreateIsoParametricCurve(QkSurfParamType type, double value,
                                        QkBSplineCurve*& curve) const;
  // Trims the kernel surface to the box's overlap with the natural domain.
  ZvResultCode Trim(const QkExtent2d& box);
  // Whether a B-spline surface is planar within the 3D tolerance, with its plane (origin at
  // the first control point, normal the way the surface's normal at the domain centre runs).
  ZvResultCode FindPlane(bool& isPlanar, ZvPlane& plane) const;
  // The distance to the nearest pole point; 1e51 without singularities; 1005 before set-up.
  ZvResultCode FindDistanceToSingularity(const QkVector3d& point, double& distance) const;
  // The 3D length of the image of the straight UV segment from a to b, as seven chords.
  ZvResultCode FindDistanceOnSurface(const QkVector2d& a, const QkVector2d& b,
                                     double& distance) const;
  // Records a late singularity along the iso-parametric UV segment from a to b; 1001 when the
  // segment is not iso-parametric within the UV tolerance (nothing recorded).
  ZvResultCode NoteSingularity(const QkVector2d& a, const QkVector2d& b);
  // The narrowness test over the part of the domain the loops use: a B-spline surface narrower
  // than (knot counts + 11) x the 3D tolerance shrinks the tolerance to width / that factor.
  ZvResultCode CheckSurfaceWidthUsed(const QkExtent2d& usedBox);

  // The steps of the analysis.
  ZvResultCode FindSingularities();
  ZvResultCode CheckAndImproveSingularity(bool constantU, double value,
                                          const QkTA<double>& values);
  ZvResultCode NoteAndImproveSingularity(bool constantU, double value, double a, double b);
  // The longest of the rungs at the values (of v when rungsAtV, else of u), measured across
  // [from, to] of the other parameter; with exactly two values the rung at their mean too.
  ZvResultCode FindLadderMaxWidth(bool rungsAtV, const QkTA<double>& values, double from,
                                  double to, double& width) const;
  // Raises `width` to the length of the iso-curve of constant v (atV) or u at the value over
  // [a, b] of the other parameter.
  ZvResultCode FindWidth(bool atV, double value, double a, double b, double& width) const;

 private:
  // The distinct knot values of a B-spline surface in u and in v.
  ZvResultCode GetKnotValues(QkTA<double>& uKnots, QkTA<double>& vKnots) const;
  // Shrinks the 3D tolerance to width / factor, with the two messages (the first one given).
  ZvResultCode ShrinkTolerance(const char* narrowMessage, double width, double factor);
  void DeleteSurface();

  ZvRuvoContext* m_context;
  QkSurface* m_surface;
  bool m_noBetterThanC0;
  bool m_setUp;
  ZvStdVector<ZvSingularity> m_singularities;
  uint32_t m_singularityRoom;  // the singularity list's slots, for appends that keep it on failure
  bool m_lateSingularities;
};
