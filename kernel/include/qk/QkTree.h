// QkTree: the kernel's spatial tree of QkTreeNode records, built by the kernel's subdivision
// (out of line). The nodes live in the tree's node store, a block manager; a second manager
// serves the kernel's own records. The tree owns both stores and is not copied.
#pragma once
#include <cstdint>

#include "qk/QkExtent3d.h"
#include "qk/QkMemBlockMgr.h"
#include "qk/QkObject.h"
#include "qk/QkTArray.h"

// A node of a kernel tree: four references of the kernel's, a bounding box, three values.
class QkTreeNode {
 public:
  QkTreeNode() : m_references{}, m_values{} {}
  QkTreeNode(const QkTreeNode&) = default;
  QkTreeNode& operator=(const QkTreeNode&) = default;
  ~QkTreeNode() {}

  const QkExtent3d& GetBox() const { return m_box; }

 protected:
  void* m_references[4];
  QkExtent3d m_box;
  uint32_t m_values[3];
};

class QkTree : public QkObject {
 public:
  // Ten elements per node, size ratio 100, node reduction 0.4545, no nodes.
  explicit QkTree(QkObject* owner)
      : m_maxElementsPerNode(10), m_minSizeRatio(100.0), m_nodeReduction(0.4545),
        m_topNode(nullptr), m_owner(owner) {}
  QkTree(const QkTree&) = delete;
  QkTree& operator=(const QkTree&) = delete;
  // The node stores give their blocks back.
  ~QkTree() override {}

  int32_t GetType() const override { return 12200; }
  int IsKindOf(int32_t id) const override { return id == 12200 || id == 11001; }
  void Dump() const override;  // stub: none

  QkTreeNode* GetTopNode() const { return m_topNode; }
  QkObject* GetOwner() const { return m_owner; }
  void SetMaxElementsPerNode(uint32_t n) { m_maxElementsPerNode = n; }
  void SetMinSizeRatio(double ratio) { m_minSizeRatio = ratio; }
  void SetNodeReduction(double reduction) { m_nodeReduction = reduction; }

  // `nodes` emptied (as ReSet), then given every node of the node store in its order (not in
  // tree order).
  void GetAllTreeNodes(QkTA<QkTreeNode*>& nodes) const {
    nodes.ReSet();
    QkTA<void*> active;
    m_nodeStore.GetActiveElements(active);
    for (uint32_t i = 0; i < active.GetSize(); ++i) nodes.Add(static_cast<QkTreeNode*>(active[i]));
  }

 protected:
  uint32_t m_maxElementsPerNode;
  double m_minSizeRatio;
  double m_nodeReduction;
  QkTreeNode* m_topNode;
  QkObject* m_owner;
  QkMemBlockMgr m_nodeStore;
  QkMemBlockMgr m_store;
};
