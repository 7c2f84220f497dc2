// ZvRBTree<T>: red-black invariants after every insertion, agreement with std::multimap on
// random keys, bounds, iteration and allocation failures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "qk/qkos.h"
#include "ZvCommon.h"
#include "ZvRBTree.h"
#include "ZvStdPair.h"
#include "ZvTestHooks.h"

namespace {

// The key is `first`. `second` holds the insertion sequence, which the checker uses to order equal
// keys.
typedef ZvStdPair<double, unsigned int> Entry;
typedef ZvRBTree<Entry> Tree;
typedef Tree::Node Node;

// Checks every structural rule of the tree; returns "" or a description of the first breach.
// Values carry their insertion sequence in `second`, so equal keys must appear in ascending
// `second` order.
class InvariantChecker {
 public:
  // Holds a reference, so the tree must outlive the checker.
  explicit InvariantChecker(const Tree& tree) : m_tree(tree) {}

  // The header is a red sentinel. Its parent is the root, and its left and right point to the
  // leftmost and rightmost nodes. In an empty tree all three links lead back to the header itself.
  std::string Check() {
    const Node* header = m_tree.GetHeader();
    if (!header) return "no header";
    if (header->colour != Tree::kRed) return "header not red";
    const Node* root = header->parent;
    if (!root) {
      if (header->left != header || header->right != header) return "empty tree links";
      return m_tree.size() == 0 ? "" : "count of an empty tree";
    }
    if (root->parent != header) return "root parent is not the header";
    if (root->colour != Tree::kBlack) return "root not black";
    m_nodes = 0;
    m_inOrder.clear();
    int blackHeight = 0;
    // Walk fills m_inOrder and m_nodes, which the count, order and iterator checks below rely on.
    std::string error = Walk(root, blackHeight);
    if (!error.empty()) return error;
    if (m_nodes != m_tree.size()) return "count mismatch";
    const Node* leftmost = root;
    while (leftmost->left) leftmost = leftmost->left;
    const Node* rightmost = root;
    while (rightmost->right) rightmost = rightmost->right;
    if (header->left != leftmost) return "header left is not the leftmost node";
    if (header->right != rightmost) return "header right is not the rightmost node";
    // Adjacent pairs are compared. Ascending `second` among equal keys means InsertEqual places a
    // new equal key after the existing ones.
    for (size_t k = 1; k < m_inOrder.size(); ++k) {
      const Entry& a = m_inOrder[k - 1]->value;
      const Entry& b = m_inOrder[k]->value;
      if (b.first < a.first) return "keys out of order";
      if (a.first == b.first && b.second < a.second) return "equal keys out of insertion order";
    }
    // The iterator walk visits the same nodes in the same order and ends at the header.
    size_t k = 0;
    // The k bound stops the comparison from reading past m_inOrder when the iterator walk runs
    // longer than the tree.
    for (Tree::iterator it = m_tree.begin(); it != m_tree.end(); ++it, ++k) {
      if (k >= m_inOrder.size() || it.GetNode() != m_inOrder[k]) return "iterator walk differs";
    }
    if (k != m_inOrder.size()) return "iterator walk too short";
    return "";
  }

 private:
  // Walk returns, through blackHeight, the number of black nodes on a path down to a null child,
  // with the null child counted as 1. Example: a black node with two null children gets 1 from
  // each side, so its height is 1 + 1 = 2. A red node with two null children gets 1.
  std::string Walk(const Node* node, int& blackHeight) {
    if (!node) {
      blackHeight = 1;
      return "";
    }
    // The colour is validated first, so the red-child test below only ever sees known colours.
    if (node->colour != Tree::kRed && node->colour != Tree::kBlack) return "bad colour";
    if (node->left && node->left->parent != node) return "left child's parent link";
    if (node->right && node->right->parent != node) return "right child's parent link";
    if (node->colour == Tree::kRed) {
      if ((node->left && node->left->colour == Tree::kRed) ||
          (node->right && node->right->colour == Tree::kRed))
        return "red node with a red child";
    }
    int leftHeight = 0, rightHeight = 0;
    std::string error = Walk(node->left, leftHeight);
    if (!error.empty()) return error;
    // Pushing the node between its two subtree walks records the nodes in key order.
    m_inOrder.push_back(node);
    ++m_nodes;
    error = Walk(node->right, rightHeight);
    if (!error.empty()) return error;
    // Both subtrees must hold the same number of black nodes on every path.
    if (leftHeight != rightHeight) return "black heights differ";
    blackHeight = leftHeight + (node->colour == Tree::kBlack ? 1 : 0);
    return "";
  }

  const Tree& m_tree;
  // Compared with size(), so the walk must count every node exactly once.
  uint64_t m_nodes = 0;
  std::vector<const Node*> m_inOrder;
};

// A fresh checker per call starts with an empty count and list.
std::string Invariants(const Tree& tree) { return InvariantChecker(tree).Check(); }

// Copies [from, to) into std::pair values so the result compares directly with a std::multimap
// range. `to` must be reachable from `from` by ++.
std::vector<std::pair<double, unsigned>> Range(Tree::iterator from, Tree::iterator to) {
  std::vector<std::pair<double, unsigned>> out;
  for (; from != to; ++from) out.emplace_back(from->first, from->second);
  return out;
}

// Counts the nodes on the longest downward path, with null as 0. The balance test uses it.
int Height(const Node* node) {
  return node ? 1 + std::max(Height(node->left), Height(node->right)) : 0;
}

class ZvRBTreeTest : public ::testing::Test {
 protected:
  void SetUp() override { qkos_ClearTrace(); }
  // Disarms the hook even when a failed assertion left a test early, so the next test's
  // allocations are not failed.
  void TearDown() override { ZvFailAllocationAfter(0); }
};

}  // namespace

TEST_F(ZvRBTreeTest, EmptyTree) {
  Tree tree;
  ASSERT_NE(tree.GetHeader(), nullptr);
  EXPECT_EQ(Invariants(tree), "");
  // LowerBound and UpperBound on an empty tree both give end().
  EXPECT_EQ(tree.LowerBound(1.0), tree.end());
  EXPECT_EQ(tree.UpperBound(1.0), tree.end());
  EXPECT_TRUE(Range(tree.LowerBound(-5), tree.UpperBound(5)).empty());
  EXPECT_EQ(tree.begin(), tree.end());
  tree.clear();  // nothing to do
  EXPECT_EQ(Invariants(tree), "");
}

TEST_F(ZvRBTreeTest, FirstInsertionIsRootLeftmostAndRightmost) {
  Tree tree;
  // The first node becomes a black root, and the header's left and right both point to it.
  ASSERT_EQ(tree.InsertEqual(Entry(2.5, 0)), ZV_OK);
  const Node* header = tree.GetHeader();
  const Node* root = header->parent;
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->colour, Tree::kBlack);
  EXPECT_EQ(header->left, root);
  EXPECT_EQ(header->right, root);
  Tree::iterator it = tree.begin();
  EXPECT_EQ(it->first, 2.5);
  // The postfix step returns the old position. One step from the only node reaches the header,
  // which is end().
  Tree::iterator old = it++;
  EXPECT_EQ(old.GetNode(), root);
  EXPECT_EQ(it, tree.end()) << "the only node steps to the header";
  EXPECT_EQ(Invariants(tree), "");
}

TEST_F(ZvRBTreeTest, EqualKeysKeepInsertionOrderBetweenTheBounds) {
  Tree tree;
  // Key 2.0 is inserted three times, as sequence 1, 2 and 4, with other keys in between.
  const Entry entries[] = {{1.0, 0}, {2.0, 1}, {2.0, 2}, {0.5, 3}, {2.0, 4}, {3.0, 5}};
  for (const Entry& e : entries) {
    ASSERT_EQ(tree.InsertEqual(e), ZV_OK);
    ASSERT_EQ(Invariants(tree), "");
  }
  using V = std::vector<std::pair<double, unsigned>>;
  // LowerBound gives the first key not less than 2.0 and UpperBound the first key greater than it.
  // The range is therefore all three 2.0 entries, in insertion order.
  EXPECT_EQ(Range(tree.LowerBound(2.0), tree.UpperBound(2.0)), (V{{2.0, 1}, {2.0, 2}, {2.0, 4}}));
  // 2.5 is not in the tree, so UpperBound(2.5) stops at 3.0. The range runs from 1.0 through the
  // last 2.0.
  EXPECT_EQ(Range(tree.LowerBound(1.0), tree.UpperBound(2.5)),
            (V{{1.0, 0}, {2.0, 1}, {2.0, 2}, {2.0, 4}}));
  // Both bounds lie past the last key, so both are end() and the range is empty.
  EXPECT_EQ(Range(tree.LowerBound(3.5), tree.UpperBound(9.0)), V{});
  EXPECT_EQ(Range(tree.begin(), tree.end()).size(), 6u);
  Tree::iterator last = tree.LowerBound(3.0);
  ++last;
  EXPECT_EQ(last, tree.end()) << "the rightmost node steps to the header";
}

TEST_F(ZvRBTreeTest, AscendingAndDescendingInsertionsStayBalanced) {
  // Negated keys make the descending pass grow the tree on the other side, so rotations are tested
  // in both directions.
  for (int direction : {1, -1}) {
    Tree tree;
    const unsigned n = 1000;
    for (unsigned k = 0; k < n; ++k) {
      ASSERT_EQ(tree.InsertEqual(Entry(direction * static_cast<double>(k), k)), ZV_OK);
      ASSERT_EQ(Invariants(tree), "") << k;
    }
    // A red-black tree of n nodes is at most 2*log2(n+1) high.
    EXPECT_LE(Height(tree.GetHeader()->parent), 2 * std::log2(n + 1.0));
    EXPECT_EQ(tree.size(), n);
  }
}

TEST_F(ZvRBTreeTest, RandomKeysAgreeWithMultimap) {
  for (uint32_t seed : {3u, 11u, 4242u}) {
    std::mt19937 rng(seed);
    // Only 201 distinct keys over 1500 insertions, so each key repeats about 7 times on average.
    std::uniform_int_distribution<int> keyOf(0, 200);  // many equal keys
    Tree tree;
    std::multimap<double, unsigned> reference;
    for (unsigned k = 0; k < 1500; ++k) {
      // Quarters are exact in a double, so equal keys compare exactly equal.
      double key = keyOf(rng) * 0.25;
      ASSERT_EQ(tree.InsertEqual(Entry(key, k)), ZV_OK);
      reference.emplace(key, k);
      ASSERT_EQ(Invariants(tree), "") << "seed " << seed << " step " << k;

      // low falls between -1.0 and 49.0, and high lies 0 to 2.75 above it. Queries therefore also
      // start below every key and fall between keys.
      double low = keyOf(rng) * 0.25 - 1.0;
      double high = low + (rng() % 12) * 0.25;
      // std::multimap also keeps equal keys in insertion order, so both sides must agree on the
      // order of duplicates.
      std::vector<std::pair<double, unsigned>> expected(reference.lower_bound(low),
                                                        reference.upper_bound(high));
      ASSERT_EQ(Range(tree.LowerBound(low), tree.UpperBound(high)), expected) << low << " " << high;
    }
    std::vector<std::pair<double, unsigned>> all(reference.begin(), reference.end());
    EXPECT_EQ(Range(tree.begin(), tree.end()), all);
    tree.clear();
    EXPECT_EQ(Invariants(tree), "");
    ASSERT_EQ(tree.InsertEqual(Entry(1.0, 0)), ZV_OK);  // usable again after clear
    EXPECT_EQ(Invariants(tree), "");
  }
}

TEST_F(ZvRBTreeTest, BothBoundsAreInclusiveOfTheTolerance) {
  // The vertex index looks up [a - tol, a + tol]: keys exactly on either end are visited.
  Tree tree;
  // 1.0 ± 0.25 gives exactly 0.75 and 1.25, so both ends of the query fall on stored keys.
  for (const Entry& e : {Entry(0.75, 0), Entry(1.0, 1), Entry(1.25, 2), Entry(1.5, 3)})
    ASSERT_EQ(tree.InsertEqual(e), ZV_OK);
  using V = std::vector<std::pair<double, unsigned>>;
  // LowerBound keeps a key equal to low, and UpperBound drops only keys above high: 1.25 is in,
  // 1.5 is out.
  EXPECT_EQ(Range(tree.LowerBound(1.0 - 0.25), tree.UpperBound(1.0 + 0.25)),
            (V{{0.75, 0}, {1.0, 1}, {1.25, 2}}));
}

TEST_F(ZvRBTreeTest, AllocationFailuresLeaveTheTreeUnchanged) {
  // Header allocation fails: the tree has no header and reports 1002.
  {
    // With n = 1 the constructor's header allocation fails.
    ZvFailAllocationAfter(1);
    Tree broken;
    ZvFailAllocationAfter(0);
    EXPECT_EQ(broken.GetHeader(), nullptr);
    ASSERT_EQ(qkos_GetTrace().size(), 1u);
    EXPECT_EQ(qkos_GetTrace()[0].code, ZV_OUT_OF_MEMORY);
    EXPECT_EQ(qkos_GetTrace()[0].file, "ZvRBTree.h");
    EXPECT_EQ(qkos_GetTrace()[0].line, 470u);
    // A tree without a header still gives end() from LowerBound, and InsertEqual returns
    // ZV_OUT_OF_MEMORY.
    EXPECT_EQ(broken.LowerBound(0.0), broken.end());
    EXPECT_EQ(broken.InsertEqual(Entry(1.0, 0)), ZV_OUT_OF_MEMORY);
  }
  // Node allocation fails somewhere in a run of insertions.
  for (uint32_t n = 1; n <= 40; n += 3) {
    Tree tree;
    ZvFailAllocationAfter(n);
    unsigned inserted = 0;
    ZvResultCode rc = ZV_OK;
    qkos_ClearTrace();
    for (unsigned k = 0; k < 50; ++k) {
      // 7 and 50 share no factor, so for k < 50 the keys are 0..49, each once, in a mixed order.
      rc = tree.InsertEqual(Entry(static_cast<double>((k * 7) % 50), k));
      if (rc != ZV_OK) break;
      ++inserted;
    }
    ZvFailAllocationAfter(0);
    EXPECT_EQ(rc, ZV_OUT_OF_MEMORY) << n;
    // Example: with n = 4, insertions 1 to 3 succeed and the 4th fails.
    EXPECT_EQ(inserted, n - 1) << n;
    EXPECT_EQ(tree.size(), inserted);
    // The failed insertion leaves the tree valid and its size unchanged.
    EXPECT_EQ(Invariants(tree), "") << n;
    // One entry from the allocation, one from the linking step, one from the insertion, with
    // the lines that the translator's trace has always given them.
    const auto& trace = qkos_GetTrace();
    ASSERT_EQ(trace.size(), 3u) << n;
    // The expected lines in trace order: the allocation's entry comes first, then the linking
    // step's, then the insertion's.
    const uint32_t lines[] = {470, 680, 716};
    for (size_t k = 0; k < trace.size(); ++k) {
      EXPECT_EQ(trace[k].code, ZV_OUT_OF_MEMORY);
      EXPECT_EQ(trace[k].file, "ZvRBTree.h");
      EXPECT_EQ(trace[k].line, lines[k]);
    }
    // With the hook disarmed, the tree must accept a new entry after the failure.
    ASSERT_EQ(tree.InsertEqual(Entry(0.0, 99)), ZV_OK) << "the tree goes on after a failure";
    EXPECT_EQ(Invariants(tree), "");
  }
}
