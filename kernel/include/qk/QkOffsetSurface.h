// A surface offset from a base surface by a distance along its normal.
#pragma once
#include <cstdint>

#include "qk/QkSurface.h"

class QkOffsetSurface : public QkSurface {
 public:
  // Offset of `base` by `distance`; with ownsBase 1 the offset surface owns (and deletes) the
  // base.
  QkOffsetSurface(double distance, QkSurface* base, int ownsBase)
      : m_distance(distance), m_allowExtension(0), m_ownsBase(ownsBase), m_base(base),
        m_extendedBase(nullptr), m_offsetValues{0, 0} {}
  // The same distance and base, which the copy shares but does not own.
  QkOffsetSurface(const QkOffsetSurface& other)
      : QkSurface(other), m_distance(other.m_distance), m_allowExtension(other.m_allowExtension),
        m_ownsBase(0), m_base(other.m_base), m_extendedBase(nullptr),
        m_offsetValues{other.m_offsetValues[0], other.m_offsetValues[1]} {}
  QkOffsetSurface& operator=(const QkOffsetSurface&) = delete;
  // Deletes an owned base and the extended base.
  ~QkOffsetSurface() override;

  int32_t GetType() const override { return 15400; }
  int IsKindOf(int32_t id) const override {
    return id == 15400 || id == 15001 || id == 12060 || id == 11001;
  }
  // A deep copy: the copy owns a copy of the base.
  int32_t Copy(const QkContext& context, QkSurface*& copy) const override;
  int32_t CreateMirrorSurface(const QkContext& context, const QkVector3d& point, const QkVector3d& normal, QkSurface*& mirror) const override;  // stub: none
  int32_t CreateOffsetSurface(const QkContext& context, double distance, QkSurface*& offset) const override;  // stub: none
  // base + distance x unit normal of the base (the base's inside limit at its poles), with
  // its first derivatives: exact for a B-spline base, by differences for other bases.
  int32_t Evaluate(const QkVector2d& uv, uint32_t uDerivatives, uint32_t vDerivatives, int uSide, int vSide, int noMixed, QkVector3d* values) const override;
  int32_t EvaluateSimple(const QkVector2d& uv, QkVector3d& point, QkVector3d& du, QkVector3d& dv) const override;  // stub: none
  int32_t EvaluatePoint(const QkVector2d& uv, QkVector3d& point) const override;
  int32_t GetDegree(QkSurfParamType direction) const override {
    (void)direction;
    return 3;
  }
  // The base surface's knots.
  int32_t GetKnots(QkSurfParamType direction, QkTA<double>& knots, QkTA<uint32_t>* multiplicities) const override;
  // The natural domain of the extended base surface when there is one, else of the base.
  QkExtent2d GetNaturalUVDomain() const override {
    if (m_extendedBase) return m_extendedBase->GetNaturalUVDomain();
    return m_base ? m_base->GetNaturalUVDomain() : QkSurface::GetNaturalUVDomain();
  }
  // Reverse and SwapUV turn the base (a base the surface does not own is first copied, and
  // owned from then on); the distance is kept, so the offset moves to the other side unless the
  // caller negates it. TrimWithDomain trims the base the same way.
  int32_t Reverse(QkSurfParamType direction) override;
  int32_t SplitAt(QkSurfParamType direction, double value, QkSurface*& first, QkSurface*& second) override;  // stub: none
  int32_t SwapUV() override;
  // Moves a transformed copy of the base in (the surface owns it from then on; a base shared
  // with others stays where it is) and scales the distance, whose sign follows the base's
  // normal: where a mirror turns that normal against the image of the old one, the distance
  // changes sign, so that the surface is the image of what it was. A scale that is not uniform
  // is refused (1001), as is a base without a normal; a refusal leaves the surface unchanged.
  int32_t Transform(const QkMatrix& matrix) override;
  int32_t TrimWithDomain(const QkExtent2d& domain) override;

  // The closest points of `point` over the domain found through the base surface: the feet on
  // the base, moved along its normal by the distance (requested as GlobalPointSolve).
  int32_t ClosestPointUsingBaseSurface(const QkExtent2d& domain, const QkVector3d& point, double tolerance, int32_t requested, QkSolutionArray& solutions) const;

  double GetOffsetDistance() const { return m_distance; }
  void SetOffsetDistance(double distance) { m_distance = distance; }
  void SetAllowExtension(int allow) { m_allowExtension = allow; }
  const QkSurface* GetBaseSurface() const { return m_base; }
  QkSurface* GetExtendedBaseSurface() const { return m_extendedBase; }
  // Stores the surface as the base (not owned from then on).
  void SetBaseSurface(QkSurface* base) {
    if (m_ownsBase && base != m_base) delete m_base;
    m_base = base;
    m_ownsBase = 0;
  }

 private:
  // Makes the base the surface's own (a copy when it is shared); 1002 without memory.
  int32_t OwnBase();

  double m_distance;
  int m_allowExtension;
  int m_ownsBase;
  QkSurface* m_base;
  QkSurface* m_extendedBase;
  int32_t m_offsetValues[2];
};
