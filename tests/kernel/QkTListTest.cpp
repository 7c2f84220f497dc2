// The intrusive list on each of its three node types: random edits checked against std::list,
// shared nodes between copies, the reports of failed preconditions, and walks over broken
// rings.
#include <algorithm>
#include <functional>
#include <list>
#include <random>
#include <vector>

#include "KernelTestSupport.h"
#include "qk/QkSurfaceIntersector.h"
#include "qk/QkTList.h"

namespace {

template <class T>
class QkTListTest : public KernelTest {
 protected:
  // Nodes owned by the test, links null.
  std::vector<T> nodes = std::vector<T>(12);
  T* Node(size_t i) { return &nodes[i]; }

  // The list walked both ways matches the model; the first node's previous is the last.
  static void ExpectMatches(const QkTList<T>& list, const std::list<T*>& model) {
    std::vector<T*> expected(model.begin(), model.end());
    QkTA<T*> all;
    list.GetAllNodes(all);
    EXPECT_EQ(Elements(all), expected);
    if (expected.empty()) {
      EXPECT_EQ(list.GetFirstNode(), nullptr);
      EXPECT_EQ(list.GetLastNode(), nullptr);
      return;
    }
    EXPECT_EQ(list.GetFirstNode(), expected.front());
    EXPECT_EQ(list.GetLastNode(), expected.back());
    // The list is a ring through m_previous: the first node's previous is the last.
    EXPECT_EQ(list.GetFirstNode()->m_previous, expected.back());
    T* node = list.GetFirstNode();
    for (size_t i = 0; i < expected.size(); ++i, node = list.GetNextNode(node))
      ASSERT_EQ(node, expected[i]);
    // After size steps forward, the walk wraps back to the first node.
    EXPECT_EQ(node, expected.front());
    node = list.GetLastNode();
    for (size_t i = expected.size(); i-- > 0; node = list.GetPrevNode(node))
      ASSERT_EQ(node, expected[i]);
    // Walking backward wraps to the last node.
    EXPECT_EQ(node, expected.back());
  }
};

using NodeTypes = ::testing::Types<QkVertexList, QkCurveList, QkTsectPnt>;
TYPED_TEST_SUITE(QkTListTest, NodeTypes);

TYPED_TEST(QkTListTest, RandomEditsMatchAStandardList) {
  using T = TypeParam;
  // The seed differs by node size, so each node type sees its own sequence.
  std::mt19937 random(1900 + sizeof(T));
  QkTList<T> list;
  std::list<T*> model;
  std::vector<bool> inList(this->nodes.size(), false);
  // Returns a random index whose membership equals wanted, or -1 when there is none.
  auto pick = [&](bool wanted) -> int {
    std::vector<int> candidates;
    for (size_t i = 0; i < inList.size(); ++i)
      if (inList[i] == wanted) candidates.push_back(static_cast<int>(i));
    if (candidates.empty()) return -1;
    return candidates[random() % candidates.size()];
  };
  for (int step = 0; step < 2000; ++step) {
    int op = static_cast<int>(random() % 5);
    // Both candidates are drawn on every step, and an operation runs only when the ones it needs
    // exist.
    int free = pick(false), used = pick(true);
    if (op == 0 && free >= 0) {
      list.Append(this->Node(free));
      model.push_back(this->Node(free));
      inList[free] = true;
    } else if (op == 1 && free >= 0) {
      list.Prepend(this->Node(free));
      model.push_front(this->Node(free));
      inList[free] = true;
    } else if (op == 2 && free >= 0 && used >= 0) {
      list.InsertAfter(this->Node(free), this->Node(used));
      // The model inserts right after the position of used.
      model.insert(std::next(std::find(model.begin(), model.end(), this->Node(used))),
                   this->Node(free));
      inList[free] = true;
    } else if (op == 3 && used >= 0) {
      list.Remove(this->Node(used));
      model.remove(this->Node(used));
      inList[used] = false;
    } else if (op == 4 && used >= 0) {
      T* last = model.back();
      list.RemoveLast();
      model.pop_back();
      // The node's index is its pointer difference from the first node.
      inList[last - this->Node(0)] = false;
    }
    this->ExpectMatches(list, model);
    // Nodes outside the list must have both links null, so every removal path clears them.
    for (size_t i = 0; i < inList.size(); ++i) {
      if (inList[i]) continue;
      EXPECT_EQ(this->nodes[i].m_next, nullptr) << i;
      EXPECT_EQ(this->nodes[i].m_previous, nullptr) << i;
    }
    // Stops at the first failing step rather than repeating the failure for the remaining steps.
    if (this->HasFailure()) {
      FAIL() << "at step " << step;
    }
  }
  ExpectNoTrace();
}

TYPED_TEST(QkTListTest, CopiesShareTheirNodes) {
  QkContext context;
  QkTList<TypeParam> list;
  list.SetContext(&context);
  list.Append(this->Node(0));
  list.Append(this->Node(1));
  QkTList<TypeParam> copy(list);
  // A copy shares the first node but not the context.
  EXPECT_EQ(copy.GetContext(), nullptr);
  EXPECT_EQ(copy.GetFirstNode(), this->Node(0));
  copy.Append(this->Node(2));  // linked before the shared first node: both lists see it
  this->ExpectMatches(list, {this->Node(0), this->Node(1), this->Node(2)});
  list.Prepend(this->Node(3));  // moves only this list's first node
  this->ExpectMatches(list, {this->Node(3), this->Node(0), this->Node(1), this->Node(2)});
  EXPECT_EQ(copy.GetFirstNode(), this->Node(0));
  QkTList<TypeParam> assigned;
  assigned = list;
  // Unlike copy construction, assignment carries the context over.
  EXPECT_EQ(assigned.GetContext(), &context);
  EXPECT_EQ(assigned.GetFirstNode(), this->Node(3));
  {
    QkTList<TypeParam> goes(list);
  }  // destroying a list leaves its nodes linked
  this->ExpectMatches(list, {this->Node(3), this->Node(0), this->Node(1), this->Node(2)});
  // Init forgets the nodes without unlinking them, so their links stay as they were.
  list.Init();
  EXPECT_EQ(list.GetFirstNode(), nullptr);
  EXPECT_EQ(this->Node(3)->m_next, this->Node(0));
  ExpectNoTrace();
}

TYPED_TEST(QkTListTest, FailedPreconditionsReportAndChangeNothing) {
  using T = TypeParam;
  QkTList<T> list, empty;
  list.Append(this->Node(0));
  list.Append(this->Node(1));
  T* loose = this->Node(5);
  struct Case {
    const char* what;
    std::function<void()> call;
    std::vector<TraceExpect> trace;
  };
  // Each case makes one call with a null argument or an empty list, expects exactly its report,
  // and then checks that both lists and the loose node are unchanged.
  const std::vector<Case> cases = {
      {"next of null", [&] { EXPECT_EQ(list.GetNextNode(nullptr), nullptr); },
       {{1001, "QkTList.h", "", 108}}},
      {"previous of null", [&] { EXPECT_EQ(list.GetPrevNode(nullptr), nullptr); },
       {{1001, "QkTList.h", "", 120}}},
      {"append null", [&] { list.Append(nullptr); }, {{1005, "QkTList.h", "QK_ASSERT", 142}}},
      {"prepend null", [&] { list.Prepend(nullptr); }, {{1005, "QkTList.h", "QK_ASSERT", 159}}},
      {"remove null", [&] { list.Remove(nullptr); }, {{1005, "QkTList.h", "QK_ASSERT", 177}}},
      {"remove from empty", [&] { empty.Remove(loose); }, {{1005, "QkTList.h", "QK_ASSERT", 178}}},
      {"insert null", [&] { list.InsertAfter(nullptr, this->Node(0)); },
       {{1005, "QkTList.h", "QK_ASSERT", 198}}},
      {"insert after null", [&] { list.InsertAfter(loose, nullptr); },
       {{1005, "QkTList.h", "QK_ASSERT", 199}}},
      {"insert into empty", [&] { empty.InsertAfter(loose, this->Node(0)); },
       {{1005, "QkTList.h", "QK_ASSERT", 200}}},
      {"remove last of empty", [&] { empty.RemoveLast(); },
       {{1005, "QkTList.h", "QK_ASSERT", 210}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.call();
    ExpectTrace(c.trace);
    this->ExpectMatches(list, {this->Node(0), this->Node(1)});
    this->ExpectMatches(empty, {});
    EXPECT_EQ(loose->m_next, nullptr);
    EXPECT_EQ(loose->m_previous, nullptr);
  }
  // Removing from an empty list clears the node's links (and only those).
  loose->m_next = loose->m_previous = this->Node(7);
  empty.Remove(loose);
  ExpectTrace({{1005, "QkTList.h", "QK_ASSERT", 178}});
  EXPECT_EQ(loose->m_next, nullptr);
  EXPECT_EQ(loose->m_previous, nullptr);
  this->ExpectMatches(empty, {});
}

TYPED_TEST(QkTListTest, WalksOverBrokenRingsEnd) {
  using T = TypeParam;
  QkTList<T> list;
  for (int i = 0; i < 4; ++i) list.Append(this->Node(i));
  QkTA<T*> all;
  this->Node(3)->m_next = this->Node(1);  // a ring that never comes back to the first node
  list.GetAllNodes(all);
  // With 4 nodes, the walk over the broken ring must still end, within 8 entries, and report.
  EXPECT_GE(all.GetSize(), 4u);
  EXPECT_LE(all.GetSize(), 8u);
  ExpectTrace({{1001, "QkTList.h", ""}});
  this->Node(3)->m_next = this->Node(3);  // a node looping on itself
  list.GetAllNodes(all);
  EXPECT_LE(all.GetSize(), 8u);
  ExpectTrace({{1001, "QkTList.h", ""}});
  this->Node(2)->m_next = nullptr;  // a broken link ends the walk quietly
  list.GetAllNodes(all);
  EXPECT_EQ(Elements(all), (std::vector<T*>{this->Node(0), this->Node(1), this->Node(2)}));
  ExpectNoTrace();
}

TEST(QkTListStatic, ListsAreCopyableKernelObjects) {
  QkTList<QkVertexList> list;
  // The list's type code is 11001, and it is not a kind of 12040.
  EXPECT_EQ(list.GetType(), 11001);
  EXPECT_TRUE(list.IsKindOf(11001));
  EXPECT_FALSE(list.IsKindOf(12040));
  static_assert(std::is_copy_constructible_v<QkTList<QkTsectPnt>>);
}

}  // namespace
