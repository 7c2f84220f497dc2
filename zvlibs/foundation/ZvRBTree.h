// ZvRBTree<T>: an ordered multiset kept as a red-black tree with a header node.
//
// Values are ordered by their `first` member (the key); equal keys are allowed and stay in the
// order of insertion. The tree only grows until it is cleared or destroyed. It keeps no error
// state: every operation that allocates returns its result code at once (1002 with a trace entry
// when there is no memory, naming this header with the lines the translator's trace has always
// given: 470 for the node allocation, 680 for InsertAt, 716 for InsertEqual). Nodes come from the
// runtime heap (ZvAllocate), not from the translator's pool.
//
// The header node is red; its parent is the root (null when empty), its left link the leftmost
// node and its right link the rightmost node (both the header itself when empty). The root's
// parent is the header, and the header is the end of every walk.
#pragma once
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "ZvCommon.h"

template <class T>
class ZvRBTree {
 public:
  typedef std::remove_cvref_t<decltype(std::declval<T&>().first)> KeyType;

  enum : unsigned char { kRed = 0, kBlack = 1 };

  struct Node {
    unsigned char colour;
    Node* parent;
    Node* left;
    Node* right;
    T value;
  };

  // A position in the tree; the header is the end.
  class iterator {
   public:
    iterator() : m_node(nullptr) {}
    explicit iterator(Node* node) : m_node(node) {}

    // Moves to the in-order successor; from the rightmost node to the header.
    iterator& operator++() {
      m_node = Successor(m_node);
      return *this;
    }
    iterator operator++(int) {
      iterator old = *this;
      m_node = Successor(m_node);
      return old;
    }
    bool operator==(const iterator& other) const { return m_node == other.m_node; }
    bool operator!=(const iterator& other) const { return m_node != other.m_node; }
    T& operator*() const { return m_node->value; }
    T* operator->() const { return &m_node->value; }
    Node* GetNode() const { return m_node; }

   private:
    Node* m_node;
  };

  // Allocates the header. When that fails 1002 is traced and GetHeader() stays null: the tree
  // is unusable and its owner treats it as out of memory.
  ZvRBTree() : m_header(nullptr), m_count(0) {
    Node* header = nullptr;
    if (AllocateNode(header) != ZV_OK) return;
    header->colour = kRed;
    header->parent = nullptr;
    header->left = header;
    header->right = header;
    m_header = header;
  }

  ~ZvRBTree() {
    clear();
    FreeNode(m_header);
  }

  ZvRBTree(const ZvRBTree&) = delete;
  ZvRBTree& operator=(const ZvRBTree&) = delete;

  Node* GetHeader() const { return m_header; }
  uint64_t size() const { return m_count; }

  iterator begin() const { return iterator(m_header ? m_header->left : nullptr); }
  iterator end() const { return iterator(m_header); }

  // Frees every value node; the header stays and the tree accepts insertions again.
  void clear() {
    if (m_count == 0) return;
    EraseSubtree(m_header->parent);
    m_header->parent = nullptr;
    m_header->left = m_header;
    m_header->right = m_header;
    m_count = 0;
  }

  // One node into `out`; 1002 (traced) when there is no memory.
  ZvResultCode AllocateNode(Node*& out) {
    void* memory = ZvAllocate(1, static_cast<uint32_t>(sizeof(Node)));
    if (!memory) {
      out = nullptr;
      ZV_REPORT_AT(ZV_OUT_OF_MEMORY, 470);
      return ZV_OUT_OF_MEMORY;
    }
    out = ::new (memory) Node;
    return ZV_OK;
  }

  // Links a new node holding a copy of `value` below `parent` (found by a descent), rebalances
  // and counts it. It becomes the left child when the parent is the header, when `hint` is set
  // or when its key is less than the parent's. The tree is unchanged on failure.
  ZvResultCode InsertAt(Node* hint, Node* parent, const T& value, Node*& out) {
    Node* node = nullptr;
    ZvResultCode rc = AllocateNode(node);
    if (rc != ZV_OK) {
      out = nullptr;
      ZV_REPORT_AT(rc, 680);
      return rc;
    }
    node->value = value;
    if (parent == m_header || hint != nullptr || node->value.first < parent->value.first) {
      parent->left = node;
      if (parent == m_header) {
        m_header->parent = node;
        m_header->right = node;
      } else if (parent == m_header->left) {
        m_header->left = node;
      }
    } else {
      parent->right = node;
      if (parent == m_header->right) m_header->right = node;
    }
    node->parent = parent;
    node->left = nullptr;
    node->right = nullptr;
    RebalanceAfterInsert(node, m_header->parent);
    ++m_count;
    out = node;
    return ZV_OK;
  }

  // Inserts a copy of `value` after every value with an equal key.
  ZvResultCode InsertEqual(const T& value) {
    if (!m_header) {
      ZV_REPORT_AT(ZV_OUT_OF_MEMORY, 716);
      return ZV_OUT_OF_MEMORY;
    }
    Node* parent = m_header;
    Node* current = m_header->parent;
    while (current) {
      parent = current;
      current = value.first < current->value.first ? current->left : current->right;
    }
    Node* inserted = nullptr;
    ZvResultCode rc = InsertAt(nullptr, parent, value, inserted);
    if (rc != ZV_OK) {
      ZV_REPORT_AT(rc, 716);
      return rc;
    }
    return ZV_OK;
  }

  // The first node whose key is not less than `key`; end() when there is none.
  iterator LowerBound(const KeyType& key) const {
    if (!m_header) return iterator(nullptr);
    Node* result = m_header;
    Node* current = m_header->parent;
    while (current) {
      if (current->value.first < key) {
        current = current->right;
      } else {
        result = current;
        current = current->left;
      }
    }
    return iterator(result);
  }

  // The first node whose key is greater than `key`; end() when there is none.
  iterator UpperBound(const KeyType& key) const {
    if (!m_header) return iterator(nullptr);
    Node* result = m_header;
    Node* current = m_header->parent;
    while (current) {
      if (key < current->value.first) {
        result = current;
        current = current->left;
      } else {
        current = current->right;
      }
    }
    return iterator(result);
  }

  // ---- Structure ------------------------------------------------------------------------------

  static void RotateLeft(Node* x, Node*& root) {
    Node* y = x->right;
    x->right = y->left;
    if (y->left) y->left->parent = x;
    y->parent = x->parent;
    if (x == root)
      root = y;
    else if (x == x->parent->left)
      x->parent->left = y;
    else
      x->parent->right = y;
    y->left = x;
    x->parent = y;
  }

  static void RotateRight(Node* x, Node*& root) {
    Node* y = x->left;
    x->left = y->right;
    if (y->right) y->right->parent = x;
    y->parent = x->parent;
    if (x == root)
      root = y;
    else if (x == x->parent->right)
      x->parent->right = y;
    else
      x->parent->left = y;
    y->right = x;
    x->parent = y;
  }

  static void RebalanceAfterInsert(Node* x, Node*& root) {
    x->colour = kRed;
    while (x != root && x->parent->colour == kRed) {
      Node* p = x->parent;
      Node* g = p->parent;
      if (p == g->left) {
        Node* uncle = g->right;
        if (uncle && uncle->colour == kRed) {
          p->colour = kBlack;
          uncle->colour = kBlack;
          g->colour = kRed;
          x = g;
        } else {
          if (x == p->right) {
            x = p;
            RotateLeft(x, root);
          }
          x->parent->colour = kBlack;
          x->parent->parent->colour = kRed;
          RotateRight(x->parent->parent, root);
        }
      } else {
        Node* uncle = g->left;
        if (uncle && uncle->colour == kRed) {
          p->colour = kBlack;
          uncle->colour = kBlack;
          g->colour = kRed;
          x = g;
        } else {
          if (x == p->left) {
            x = p;
            RotateRight(x, root);
          }
          x->parent->colour = kBlack;
          x->parent->parent->colour = kRed;
          RotateLeft(x->parent->parent, root);
        }
      }
    }
    root->colour = kBlack;
  }

  // Frees x and everything below it: recursion to the right only, so the depth is the tree's
  // height.
  void EraseSubtree(Node* x) {
    while (x) {
      EraseSubtree(x->right);
      Node* left = x->left;
      FreeNode(x);
      x = left;
    }
  }

 private:
  static void FreeNode(Node* node) {
    if (!node) return;
    node->~Node();
    ZvFree(node);
  }

  static Node* Successor(Node* node) {
    if (node->right) {
      node = node->right;
      while (node->left) node = node->left;
      return node;
    }
    Node* y = node->parent;
    while (node == y->right) {
      node = y;
      y = y->parent;
    }
    if (node->right != y) node = y;
    return node;
  }

  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
                "value alignment exceeds what ZvAllocate guarantees");

  Node* m_header;
  uint64_t m_count;
};
