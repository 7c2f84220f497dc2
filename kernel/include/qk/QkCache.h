// The kernel's object caches and the small records its caches keep: the generic cache object
// and manager, the alternative-surface cache, the bounding planes of patch boundaries and the
// subdivision tolerances.
#pragma once
#include <cstdint>

#include "qk/QkObject.h"
#include "qk/QkVector3d.h"

// What a cache holds.
enum QkObjectCacheType : int32_t {
  QK_CACHE_NONE = 0,
  QK_CACHE_SURFACE = 1,
  QK_CACHE_ALTERNATIVE_SURFACE = 2,
};

class QkCacheObj : public QkObject {
 public:
  QkCacheObj() : m_values{0, 0} {}
  QkCacheObj(const QkCacheObj&) = default;
  QkCacheObj& operator=(const QkCacheObj&) = default;
  ~QkCacheObj() override {}

  uint32_t GetValue(uint32_t i) const { return m_values[i < 2 ? i : 1]; }

 private:
  uint32_t m_values[2];
};

class QkCacheMgr : public QkObject {
 public:
  QkCacheMgr() : m_cache(nullptr) {}
  QkCacheMgr(const QkCacheMgr&) = default;
  QkCacheMgr& operator=(const QkCacheMgr&) = default;
  ~QkCacheMgr() override {}

  // Slot 6: the cache of `object` of the given kind, made or revalidated.
  virtual int32_t CacheMakeOrValidate(QkObjectCacheType type, const QkObject* object, QkCacheObj* previous, QkCacheObj*& cache);  // stub: later

 private:
  QkObject* m_cache;
};

class QkAltSrfCache : public QkObject {
 public:
  QkAltSrfCache() : m_value(0), m_words{}, m_values{0, 0}, m_words2{} {}
  QkAltSrfCache(const QkAltSrfCache&) = default;
  QkAltSrfCache& operator=(const QkAltSrfCache&) = default;
  ~QkAltSrfCache() override {}

 private:
  int32_t m_value;
  uint64_t m_words[5];
  int32_t m_values[2];
  uint64_t m_words2[4];
};

class QkPatchBoundaryBoundingPlanes {
 public:
  QkPatchBoundaryBoundingPlanes()
      : m_words{}, m_value(0), m_points{}, m_normals{}, m_words2{}, m_values{} {}
  QkPatchBoundaryBoundingPlanes(const QkPatchBoundaryBoundingPlanes&) = default;
  QkPatchBoundaryBoundingPlanes& operator=(const QkPatchBoundaryBoundingPlanes&) = default;

 private:
  uint64_t m_words[5];
  int32_t m_value;
  QkVector3d m_points[4];
  QkVector3d m_normals[4];
  uint64_t m_words2[4];
  int32_t m_values[8];
};

// Six tolerances of surface subdivision, in the constructor's order.
class QkSubdivisionTolerances {
 public:
  QkSubdivisionTolerances() : QkSubdivisionTolerances(0.0, 20.0, 0.0, 0.0, 0.0, 0.001) {}
  QkSubdivisionTolerances(double t0, double t1, double t2, double t3, double t4, double t5)
      : m_values{t0, t1, t2, t3, t4, t5} {}
  QkSubdivisionTolerances(const QkSubdivisionTolerances&) = default;
  QkSubdivisionTolerances& operator=(const QkSubdivisionTolerances&) = default;
  ~QkSubdivisionTolerances() {}

  double GetValue(uint32_t i) const { return m_values[i < 6 ? i : 5]; }

 private:
  double m_values[6];
};
