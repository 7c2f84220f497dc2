// QkSurfaceCache: the kernel's cache of a surface's Bezier patches, with the trees and
// tolerances the kernel builds them with (out of line). The patches live in the first of four
// block managers, so that its element count is the patch count and patch (i, j) of the patch
// grid is element j + i x (second grid dimension). The cache owns its managers and is not
// copied; it does not own its surface or the continuity lists.
//
// The kernel's building, testing and drawing members have no caller; the stand-in does not
// support them.
#pragma once
#include <cstdint>

#include "qk/QkBezierPatch.h"
#include "qk/QkCache.h"
#include "qk/QkDefs.h"
#include "qk/QkExtent2d.h"
#include "qk/QkKernelTypes.h"
#include "qk/QkMemBlockMgr.h"
#include "qk/QkTArray.h"
#include "qk/QkVector2d.h"

class QkObject;
class QkSurface;
class QkTree;
class QkTreeNode;

// How the cache tessellates; the values are the kernel's.
enum QkTessAlgorithmType : int32_t {
  QK_TESS_ALGORITHM_NONE = 0,
};

// A cubic Bezier surface: its sixteen control points, row by row.
class QkCubicBezierSurface {
 public:
  QkCubicBezierSurface() : m_points{} {}
  QkVector3d m_points[16];
};

class QkSurfaceCache : public QkCacheObj {
 public:
  // The cache of `surface`: no patches yet (its patch store is ready for them, in the cache's
  // context), an empty UV domain, no continuity lists.
  explicit QkSurfaceCache(const QkSurface& surface)
      : m_algorithm(QK_TESS_ALGORITHM_NONE), m_value(0), m_words{}, m_surface(&surface),
        m_uContinuities(nullptr), m_vContinuities(nullptr), m_values{}, m_gridSize{0, 0},
        m_words2{}, m_word(0), m_words3{}, m_flags{}, m_words4{} {
    const QkContext* context = QkObject::GetContext();
    m_patches.Initialize(sizeof(QkBezierPatch), 16, context);
    m_surfaces.SetContext(context);
  }
  QkSurfaceCache(const QkSurfaceCache&) = delete;
  QkSurfaceCache& operator=(const QkSurfaceCache&) = delete;
  ~QkSurfaceCache() override {}

  int32_t GetType() const override { return 15100; }
  int IsKindOf(int32_t id) const override { return id == 15100 || id == 11001; }
  void Dump() const override;  // stub: none
  // Slot 6: every point passes (result 1).
  virtual int32_t PointTest(const QkVector2d& uv, int& result) const {
    (void)uv;
    result = 1;
    return 1000;
  }
  // Slot 7: no classification here (1001; the outputs untouched).
  virtual int32_t PointClassify(const QkVector2d& uv, QkPointClassType& type,
                                QkObject*& object) const {
    (void)uv;
    (void)type;
    (void)object;
    QK_REPORT(1001, 557);
    return 1001;
  }
  // Slots 8 to 15.
  virtual uint32_t GetMemoryUsed() const;  // stub: none
  virtual int32_t SubdivideToTolerances(QkTree* tree, QkTreeNode* node);  // stub: none
  virtual int32_t SubdivideToTolerancesFast(QkTree* tree, QkTreeNode* node, QkCubicBezierSurface& bezier);  // stub: none
  virtual int32_t TestAgainstTolerances(QkTree* tree, QkTreeNode* node, int& passes, QkSurfParamType& direction);  // stub: none
  virtual int32_t BuildTree();  // stub: none
  virtual int32_t BuildTreeBase(QkTA<QkTreeNode*>& nodes);  // stub: none
  virtual int32_t BuildTreeTop(QkTA<QkTreeNode*>& nodes);  // stub: none
  virtual void Draw(int mode) const;  // stub: none

  void SetTessellationAlgorithm(QkTessAlgorithmType algorithm) { m_algorithm = algorithm; }
  void SetProcessBoundaryCurves(int on) { m_flags[2] = on; }
  int GetProcessBoundaryCurves() const { return m_flags[2]; }
  QkExtent2d GetUVDomain() const { return m_uvDomain; }
  const QkSurface& GetSurface() const { return *m_surface; }
  // The continuity lists (empty ones while the cache has none).
  const QkTA<QkContinuityType>& GetUContinuitiesArray() const {
    return m_uContinuities ? *m_uContinuities : NoContinuities();
  }
  const QkTA<QkContinuityType>& GetVContinuitiesArray() const {
    return m_vContinuities ? *m_vContinuities : NoContinuities();
  }
  QkPatchBoundaryBoundingPlanes& GetPatchBoundaryBoundingPlanes() { return m_planes; }
  uint32_t GetPatchCount() const { return m_patches.GetNumActiveElements(); }
  // Patch i of the patch store (an index beyond the patches is reported first).
  QkBezierPatch* GetAt(uint32_t i) {
    QK_ASSERT(i < GetPatchCount(), 437);
    return static_cast<QkBezierPatch*>(m_patches.GetAt(i));
  }
  // Patch (i, j) of the patch grid (indices beyond the grid or the patches are reported
  // first).
  QkBezierPatch* GetPatchAt(uint32_t i, uint32_t j) {
    QK_ASSERT(i < m_gridSize[0] && j < m_gridSize[1], 441);
    uint32_t index = j + i * m_gridSize[1];
    QK_ASSERT(index < GetPatchCount(), 443);
    return static_cast<QkBezierPatch*>(m_patches.GetAt(index));
  }

 protected:
  static const QkTA<QkContinuityType>& NoContinuities() {
    static const QkTA<QkContinuityType> none;
    return none;
  }

  QkTessAlgorithmType m_algorithm;
  int32_t m_value;
  uint64_t m_words[6];
  const QkSurface* m_surface;
  QkExtent2d m_uvDomain;
  QkTA<QkContinuityType>* m_uContinuities;
  QkTA<QkContinuityType>* m_vContinuities;
  QkMemBlockMgr m_patches;  // the surface's patches
  QkMemBlockMgr m_stores[3];
  int32_t m_values[2];
  uint32_t m_gridSize[2];
  uint64_t m_words2[8];
  uint64_t m_word;
  uint64_t m_words3[5];
  QkTA<QkSurface*> m_surfaces;
  QkPatchBoundaryBoundingPlanes m_planes;
  int32_t m_flags[5];  // the third: process boundary curves
  uint64_t m_words4[2];
};
