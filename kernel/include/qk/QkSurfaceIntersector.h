// The kernel's marching intersector of two surfaces: QkSurfaceIntersector and its refinement
// QkAdvSurfaceIntersector, a subdivision solver that marches along the intersection, keeping
// its march points (QkTsectPnt) in three lists and allocating them from its point store. Also
// the fillet radius law QkFilletLaw, which the intersector evaluates while marching a fillet.
//
// Decisions of the kernel interface layer:
// - An intersector owns its point store and is not copied.
// - The marching, stepping and solving members are the kernel's; no caller needs them, and
//   the stand-in does not support them.
#pragma once
#include <cstdint>

#include "qk/QkDefs.h"
#include "qk/QkExtent1d.h"
#include "qk/QkExtent2d.h"
#include "qk/QkGlobalSolver.h"
#include "qk/QkMemBlockMgr.h"
#include "qk/QkObject.h"
#include "qk/QkTArray.h"
#include "qk/QkTList.h"
#include "qk/QkVector2d.h"
#include "qk/QkVector3d.h"

class QkBSplineCurve;
class QkCurve;

// A march point of an intersection. Its links come first (for QkTList<QkTsectPnt>); the
// kernel's solver reads and writes the rest. Copies carry the links (a copy is in no list but
// names its source's neighbours).
struct QkTsectPnt {
  QkTsectPnt* m_next = nullptr;
  QkTsectPnt* m_previous = nullptr;
  uint64_t m_word = 0;
  QkVector3d m_points[2]{};
  QkVector2d m_uvs[4]{};
  QkVector3d m_vectors[18]{};
  uint64_t m_words[2]{};
  int32_t m_value = 0;
  uint64_t m_words2[6]{};
};

// The radius of a variable-radius fillet along its spine. The evaluation is a derived law's.
class QkFilletLaw : public QkObject {
 public:
  // Every field 0.
  QkFilletLaw();
  // The four fields (not the context).
  QkFilletLaw(const QkFilletLaw& other)
      : QkObject(other), m_words{other.m_words[0], other.m_words[1]},
        m_edgeArcLength(other.m_edgeArcLength), m_extendedEdgeCurve(other.m_extendedEdgeCurve) {}
  // The context and the four fields.
  QkFilletLaw& operator=(const QkFilletLaw& other) {
    QkObject::operator=(other);
    m_words[0] = other.m_words[0];
    m_words[1] = other.m_words[1];
    m_edgeArcLength = other.m_edgeArcLength;
    m_extendedEdgeCurve = other.m_extendedEdgeCurve;
    return *this;
  }
  ~QkFilletLaw() override;

  // Slot 6: the radius at t and its requested derivatives into `out`; a law that does not
  // replace this answers 1001 and leaves `out` untouched.
  virtual int32_t Evaluate(double t, const QkExtent1d& interval, int derivatives,
                           double* out) const {
    (void)t;
    (void)interval;
    (void)derivatives;
    (void)out;
    QK_REPORT(1001, 77);
    return 1001;
  }
  // Slot 7.
  virtual int IsLinearLaw() const { return 0; }

  void SetEdgeArcLength(double length) { m_edgeArcLength = length; }
  double GetEdgeArcLength() const { return m_edgeArcLength; }
  void SetExtendedEdgeCurve(QkBSplineCurve* curve) { m_extendedEdgeCurve = curve; }
  QkBSplineCurve* GetExtendedEdgeCurve() const { return m_extendedEdgeCurve; }

 protected:
  uint64_t m_words[2];
  double m_edgeArcLength;
  QkBSplineCurve* m_extendedEdgeCurve;  // not owned
};

// Kinds of the curves an intersection yields; the values are the kernel's.
enum QkIntersectionCurveType : int32_t {
  QK_INTERSECTION_CURVE_NONE = 0,
};

class QkSurfaceIntersector : public QkGlobalSolver {
 public:
  static constexpr uint32_t kPointsPerBlock = 64;
  // Nothing to march yet; the point store is ready for march points (no pool).
  QkSurfaceIntersector()
      : m_words{}, m_useSurfaceEdges{0, 0}, m_words2{}, m_extensionDistance(0.0), m_values{},
        m_allowCurveCrossSeam(0), m_values2{}, m_words3{} {
    m_points.Initialize(sizeof(QkTsectPnt), kPointsPerBlock, nullptr);
  }
  QkSurfaceIntersector(const QkSurfaceIntersector&) = delete;
  QkSurfaceIntersector& operator=(const QkSurfaceIntersector&) = delete;
  // The lists (their points go with the store), the store, the domains.
  ~QkSurfaceIntersector() override {}

  // Slot 8: no delta here (1001, nothing reported, the outputs untouched).
  virtual int32_t ComputePointValuesDelta(QkTA<QkVector2d>& first, QkTA<QkVector2d>& second,
                                          QkTsectPnt& from, QkTsectPnt& to) {
    (void)first;
    (void)second;
    (void)from;
    (void)to;
    return 1001;
  }
  // Slots 9 to 16.
  virtual int32_t EvaluateLawPoint(double t, const QkVector2d& first, const QkVector2d& second, const QkFilletLaw& law, int derivatives, const QkExtent1d& interval, QkTA<double>& values, const QkVector3d& point, const QkVector3d& direction, double& radius, QkTA<QkVector2d>& uvs);  // stub: none
  virtual int32_t FlushCurve(QkTA<QkCurve*>& curves, QkTA<QkCurve*>& firstUVCurves, QkTA<QkCurve*>& secondUVCurves, QkTA<QkIntersectionCurveType>& kinds, QkTA<double>& values);  // stub: none
  virtual int32_t FindInteriorCurves(QkTA<QkCurve*>& curves, QkTA<QkCurve*>& firstUVCurves, QkTA<QkCurve*>& secondUVCurves, QkTA<QkIntersectionCurveType>& kinds, QkTA<double>& values);  // stub: none
  virtual int32_t ComputeStepSize(const QkTsectPnt& point, double tolerance, double& step);  // stub: none
  virtual int32_t ComputePointValues(QkTA<QkVector2d>& uvs, QkTsectPnt& point, QkTsectPnt* previous, double* values);  // stub: none
  virtual int32_t ComputeSingularityPoint(QkTA<QkVector2d>& uvs, QkTsectPnt& point);  // stub: none
  virtual int32_t ComputeNextPoint(QkTsectPnt& point, double step, QkTsectPnt& next, int& status, double& first, double& second, int& crossed, int& ended);  // stub: none
  virtual int32_t TestSpanAccuracy(QkTsectPnt& first, QkTsectPnt& second, QkTsectPnt* middle, int& accurate, double& deviation, double& step);  // stub: none

  void SetUseSurfaceEdges(int first, int second) {
    m_useSurfaceEdges[0] = first;
    m_useSurfaceEdges[1] = second;
  }
  void SetExtensionDistance(double d) { m_extensionDistance = d; }
  void SetAllowCurveCrossSeam(int allow) { m_allowCurveCrossSeam = allow; }
  // A new march point of the point store (zero); it goes with the store. Null without memory.
  QkTsectPnt* GetNewTsectPnt() { return static_cast<QkTsectPnt*>(m_points.GetNewElement()); }

 protected:
  uint64_t m_words[3];
  QkExtent2d m_domains[2];
  int32_t m_useSurfaceEdges[2];
  uint64_t m_words2[5];
  double m_extensionDistance;
  int32_t m_values[7];
  int32_t m_allowCurveCrossSeam;
  int32_t m_values2[5];
  QkMemBlockMgr m_points;
  uint64_t m_words3[2];
  QkTList<QkTsectPnt> m_lists[3];
};

class QkAdvSurfaceIntersector : public QkSurfaceIntersector {
 public:
  QkAdvSurfaceIntersector() : m_word(0), m_uvs{}, m_words4{}, m_value(0) {}
  QkAdvSurfaceIntersector(const QkAdvSurfaceIntersector&) = delete;
  QkAdvSurfaceIntersector& operator=(const QkAdvSurfaceIntersector&) = delete;
  ~QkAdvSurfaceIntersector() override {}

  int32_t SolveBranch(QkTA<QkTreeNode*>& nodes) override;  // stub: none
  int32_t FindBestSubdivisionNode(QkTA<QkTreeNode*>& nodes, uint32_t& index, int& found) const override;  // stub: none
  int32_t LocalSolve(QkTA<QkTreeNode*>& nodes, int& solved) override;  // stub: none
  int32_t FindInteriorCurves(QkTA<QkCurve*>& curves, QkTA<QkCurve*>& firstUVCurves, QkTA<QkCurve*>& secondUVCurves, QkTA<QkIntersectionCurveType>& kinds, QkTA<double>& values) override;  // stub: none
  int32_t ComputeSingularityPoint(QkTA<QkVector2d>& uvs, QkTsectPnt& point) override;  // stub: none

 protected:
  uint64_t m_word;
  QkVector2d m_uvs[2];
  uint64_t m_words4[2];
  int32_t m_value;
};
