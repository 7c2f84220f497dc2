// The kernel's triangle soup: QkTriangle (three corner points) and QkTriangleBag, which keeps
// triangles allocated from its own block manager with their bounding box. The bag owns its
// triangle store and is not copied; its array lists the triangles without owning them.
#pragma once
#include <cstdint>

#include "qk/QkAObject.h"
#include "qk/QkExtent3d.h"
#include "qk/QkMemBlockMgr.h"
#include "qk/QkTArray.h"
#include "qk/QkVector3d.h"

class QkTriangle {
 public:
  // The kernel leaves the corners unset; here they are 0.
  QkTriangle() : m_points{} {}
  QkTriangle(const QkTriangle&) = default;
  QkTriangle& operator=(const QkTriangle&) = default;

  QkVector3d m_points[3];
};

class QkTriangleBag : public QkAObject {
 public:
  // A bag whose store takes `perBlock` triangles per block, in the bag's context.
  explicit QkTriangleBag(uint32_t perBlock);
  QkTriangleBag() : QkTriangleBag(1000) {}
  QkTriangleBag(const QkTriangleBag&) = delete;
  QkTriangleBag& operator=(const QkTriangleBag&) = delete;
  // The store gives its blocks back (the triangles go with them).
  ~QkTriangleBag() override {}

  uint32_t GetNumberTriangles() const { return m_triangles.GetSize(); }
  QkExtent3d GetBBox() const { return m_box; }

 protected:
  QkTA<QkTriangle*> m_triangles;
  QkMemBlockMgr m_store;
  QkExtent3d m_box;
};
