// The exact tube of constant radius around a kernel spine, as a kernel surface: u the fraction
// of the spine's natural interval, v the angle around the spine from its seam curve. The seam
// curve carries one x direction from section to section along the spine (the moving frame that
// the skinned pipe of the blend conversion uses too); MakeV0Curve must make it before the
// surface is evaluated.
#pragma once
#include <cstdint>

#include "qk/QkAxis2Placement.h"
#include "qk/QkSurface.h"
#include "ZvCommon.h"
#include "ZvStdVector.h"

class QkBSplineCurve;
class QkContext;

// The 101 placements of the moving frame at the fractions i / 100 of the spine's interval: the
// first from the spine's start and direction, each next with the previous x axis carried onto
// the spine's normal plane there. `fractions` receives i / 100.
ZvResultCode ZvPipeMovingFrame(const QkBSplineCurve* spine, ZvStdVector<QkAxis2Placement>& frames,
                               ZvStdVector<double>& fractions);

class ZvRuvoIdealPipeSurface : public QkSurface {
 public:
  // The spine is not owned and must outlive the surface.
  ZvRuvoIdealPipeSurface(const QkBSplineCurve* spine, double radius)
      : m_spine(spine), m_radius(radius), m_seam(nullptr) {}
  // Spine and seam curve are shared, not copied.
  ZvRuvoIdealPipeSurface(const ZvRuvoIdealPipeSurface& other) = default;
  ZvRuvoIdealPipeSurface& operator=(const ZvRuvoIdealPipeSurface& other) = default;
  // The seam curve is the caller's to delete (GetV0Curve).
  ~ZvRuvoIdealPipeSurface() override {}

  // The seam curve through the moving frame's points at (radius, 0, 0), interpolated at the
  // fractions; the previous one is not deleted.
  ZvResultCode MakeV0Curve(const QkContext& context);
  const QkBSplineCurve* GetV0Curve() const { return m_seam; }

  // Point and first derivatives (kernel order); 1001 for second derivatives or before
  // MakeV0Curve.
  int32_t Evaluate(const QkVector2d& uv, uint32_t uDerivatives, uint32_t vDerivatives, int uSide,
                   int vSide, int noMixed, QkVector3d* values) const override;
  // 1001 before MakeV0Curve.
  int32_t EvaluatePoint(const QkVector2d& uv, QkVector3d& point) const override;
  int32_t GetDegree(QkSurfParamType) const override { return 3; }
  int32_t GetDomainWithContinuity(int32_t continuity, QkExtent2d& domain) const override;
  // The domain's two ends in the direction, multiplicities 4 and 4.
  int32_t GetKnots(QkSurfParamType direction, QkTA<double>& knots,
                   QkTA<uint32_t>* multiplicities) const override;
  // [0, 1] x [0, 2 pi].
  QkExtent2d GetNaturalUVDomain() const override;

 private:
  double SpineParameter(double u) const;

  const QkBSplineCurve* m_spine;
  double m_radius;
  QkBSplineCurve* m_seam;
};
