// The topology base and the owners' circular child lists: random list operations against a
// model, the listing GetAll, marks, flags, identities, copies and deletion.
#include <algorithm>
#include <list>
#include <random>
#include <vector>

#include "KernelTestSupport.h"
#include "qk/QkAssembly.h"
#include "qk/QkBrep.h"
#include "qk/QkContext.h"
#include "qk/QkOwningTopology.h"
#include "qk/QkPoly.h"
#include "qk/QkTopology.h"

namespace {

class QkTopologyTest : public KernelTest {};

// Follows GetNext from GetList for at most GetSize steps and stops early at a null link, so a ring
// whose count is wrong still ends; for the ring a, b, c with size 3 it returns a, b, c, not a
// second a.
std::vector<QkTopology*> Walk(const QkOwningTopology& owner) {
  std::vector<QkTopology*> out;
  QkTopology* child = owner.GetList();
  for (uint32_t i = 0; i < owner.GetSize() && child; ++i, child = child->GetNext())
    out.push_back(child);
  return out;
}

// The list matches the model and every link, owner and count is right.
void ExpectRing(const QkOwningTopology& owner, const std::list<QkTopology*>& model) {
  // This ASSERT returns only from this helper; the caller must check HasFatalFailure itself.
  ASSERT_EQ(owner.GetSize(), model.size());
  EXPECT_EQ(owner.GetList() == nullptr, model.empty());
  std::vector<QkTopology*> expected(model.begin(), model.end());
  EXPECT_EQ(Walk(owner), expected);
  for (size_t i = 0; i < expected.size(); ++i) {
    QkTopology* c = expected[i];
    EXPECT_EQ(c->GetOwner(), &owner);
    // Wraps round with modulo: with children a, b, c, c's next must be a and a's last must be c; a
    // lone child must link to itself both ways.
    EXPECT_EQ(c->GetNext(), expected[(i + 1) % expected.size()]);
    EXPECT_EQ(c->GetLast(), expected[(i + expected.size() - 1) % expected.size()]);
  }
}

TEST_F(QkTopologyTest, RandomListOperationsMatchAModel) {
  QkOwningTopology owners[2];
  std::vector<QkTopology> nodes(24);
  std::list<QkTopology*> model[2];
  // The fixed seed makes all 4000 steps repeat exactly from run to run.
  std::mt19937 random(17);
  // Gives the model index holding the node, or -1 for a node in neither list; the model is the
  // reference that every result is checked against.
  auto ownerOf = [&](QkTopology* node) -> int {
    for (int k = 0; k < 2; ++k)
      if (std::find(model[k].begin(), model[k].end(), node) != model[k].end()) return k;
    return -1;
  };
  for (int step = 0; step < 4000; ++step) {
    QkTopology* node = &nodes[random() % nodes.size()];
    const int k = static_cast<int>(random() % 2);
    const int where = ownerOf(node);
    switch (random() % 5) {
      case 0:  // PreInsert a free node
        if (where >= 0) break;
        // 1000 is the success code throughout; a node already in a list is skipped, so no child is
        // ever inserted twice.
        ASSERT_EQ(owners[k].PreInsert(node), 1000);
        model[k].push_front(node);
        break;
      case 1:  // PostInsert a free node
        if (where >= 0) break;
        ASSERT_EQ(owners[k].PostInsert(node), 1000);
        model[k].push_back(node);
        break;
      case 2: {  // InsertAfter a linked node, into that node's owner
        // Only a free node is inserted, after a randomly chosen child of owner k; an empty owner
        // has no child to follow, so the step is skipped.
        if (where >= 0 || model[k].empty()) break;
        auto after = model[k].begin();
        std::advance(after, random() % model[k].size());
        ASSERT_EQ(owners[k].InsertAfter(node, *after), 1000);
        // The model places the node right after the chosen child; if that child is last, the node
        // goes at the end, which in the ring is just before the first.
        model[k].insert(std::next(after), node);
        break;
      }
      case 3:  // Remove a linked node
        if (where < 0) {
          // Removing a node that is in no list answers 1001 and changes neither owner.
          EXPECT_EQ(owners[k].Remove(node), 1001);
          break;
        }
        ASSERT_EQ(owners[where].Remove(node), 1000);
        model[where].remove(node);
        // A removed child keeps no owner and no links, so it can be inserted again as a free node.
        EXPECT_EQ(node->GetOwner(), nullptr);
        EXPECT_EQ(node->GetNext(), nullptr);
        EXPECT_EQ(node->GetLast(), nullptr);
        break;
      case 4:  // UpdateList from the second child: the ring rotates
        // With fewer than two children there is nothing to rotate: restarting from the current
        // first child must leave the list as it was.
        if (model[k].size() < 2) {
          ASSERT_EQ(owners[k].UpdateList(owners[k].GetList()), 1000);
          break;
        }
        // Restarting the list at the second child rotates it: a, b, c becomes b, c, a, which the
        // model matches by moving its front to the back.
        ASSERT_EQ(owners[k].UpdateList(owners[k].GetList()->GetNext()), 1000);
        model[k].push_back(model[k].front());
        model[k].pop_front();
        break;
    }
    ExpectRing(owners[0], model[0]);
    ExpectRing(owners[1], model[1]);
    // Stops at the first broken ring so one fault does not repeat through the remaining steps.
    if (HasFatalFailure()) return;
  }
  // Deleting linked children (here: destroying them) leaves the lists whole.
  for (int k = 0; k < 2; ++k) {
    while (!model[k].empty()) {
      QkTopology* first = model[k].front();
      // The child is destroyed while still linked and then rebuilt in place, so the vector still
      // holds a live object to destroy at its end; the ring check after each pop shows destruction
      // unlinked it.
      first->~QkTopology();
      ::new (static_cast<void*>(first)) QkTopology();
      model[k].pop_front();
      ExpectRing(owners[k], model[k]);
    }
  }
  ExpectNoTrace();
}

TEST_F(QkTopologyTest, ListCasesOfTheInterface) {
  QkOwningTopology owner;
  QkTopology p, q, r, loose;
  // A lone child's next and last are itself.
  EXPECT_EQ(owner.PreInsert(&p), 1000);
  EXPECT_EQ(p.GetNext(), &p);
  EXPECT_EQ(p.GetLast(), &p);
  EXPECT_EQ(owner.GetSize(), 1u);
  EXPECT_EQ(owner.PreInsert(&q), 1000);
  // PreInsert puts the new child first, ahead of p.
  EXPECT_EQ(Walk(owner), (std::vector<QkTopology*>{&q, &p}));
  EXPECT_EQ(owner.Remove(&q), 1000);
  EXPECT_EQ(owner.Remove(&p), 1000);
  EXPECT_EQ(owner.GetList(), nullptr);
  EXPECT_EQ(owner.GetSize(), 0u);

  for (QkTopology* t : {&p, &q, &r}) owner.PostInsert(t);
  EXPECT_EQ(Walk(owner), (std::vector<QkTopology*>{&p, &q, &r}));
  EXPECT_EQ(owner.Remove(&p), 1000);  // removing the first advances the first
  EXPECT_EQ(owner.GetList(), &q);
  owner.Remove(&q);
  owner.Remove(&r);
  for (QkTopology* t : {&p, &q, &r}) owner.PreInsert(t);
  EXPECT_EQ(Walk(owner), (std::vector<QkTopology*>{&r, &q, &p}));

  EXPECT_EQ(owner.Remove(&loose), 1001);  // in no list: no report
  ExpectNoTrace();
  EXPECT_EQ(owner.InsertAfter(&loose, nullptr), 1001);
  // Unlike removing a loose node, each null argument leaves a trace entry.
  EXPECT_EQ(owner.InsertAfter(nullptr, &p), 1001);
  ExpectTrace({{1001, "QkOwningTopology.h", ""}, {1001, "QkOwningTopology.h", ""}});

  // UpdateList: null empties; a broken back link stops with the count so far.
  QkOwningTopology other;
  EXPECT_EQ(other.UpdateList(nullptr), 1000);
  EXPECT_EQ(other.GetSize(), 0u);
  struct Linker : QkTopology {
    // Writes the protected back link directly, so the test can break a ring the public calls would
    // keep whole.
    static void SetLast(QkTopology& t, QkTopology* last) { static_cast<Linker&>(t).m_last = last; }
  };
  Linker::SetLast(p, &r);  // the ring is r, q, p: p's previous should be q
  // UpdateList recounts by walking from r; p's wrong back link stops the walk after r, leaving a
  // count of 1 and answering 1001.
  EXPECT_EQ(owner.UpdateList(&r), 1001);
  EXPECT_EQ(owner.GetSize(), 1u);
  ExpectTrace({{1001, "QkOwningTopology.h", ""}});
  Linker::SetLast(p, &q);
  // With p's back link restored, the walk covers r, q, p and the count is 3 again.
  EXPECT_EQ(owner.UpdateList(&r), 1000);
  EXPECT_EQ(owner.GetSize(), 3u);
}

TEST_F(QkTopologyTest, PreInsertIntoAListWithoutBackLinkLinksNothing) {
  QkOwningTopology owner;
  QkTopology first, child;
  owner.PreInsert(&first);
  // Corrupt the first child's previous link, as a broken list would have it.
  struct Breaker : QkTopology {
    static void ClearLast(QkTopology& t) { static_cast<Breaker&>(t).m_last = nullptr; }
  };
  Breaker::ClearLast(first);
  // PreInsert needs the first child's back link; without it, it asserts (1005), answers 1001 and
  // links nothing.
  EXPECT_EQ(owner.PreInsert(&child), 1001);
  ExpectTrace({{1005, "QkOwningTopology.h", "QK_ASSERT"}, {1001, "QkOwningTopology.h", ""}});
  EXPECT_EQ(child.GetOwner(), nullptr);
  EXPECT_EQ(child.GetNext(), nullptr);
  EXPECT_EQ(owner.GetSize(), 1u);
  EXPECT_EQ(owner.GetList(), &first);
  ExpectNoTrace();
}

TEST_F(QkTopologyTest, GetAllListsChildrenAndReportsALongRing) {
  QkOwningTopology owner;
  QkTA<QkTopology*> out;
  // Pre-sized to 5 to show that GetAll resets the array rather than appending to it.
  out.SetSize(5);
  EXPECT_EQ(owner.GetAll(out), 1000);
  EXPECT_EQ(out.GetSize(), 0u);
  EXPECT_EQ(out.GetDataSize(), 0u);  // no children: storage released

  QkTopology a, b, c;
  for (QkTopology* t : {&a, &b, &c}) owner.PostInsert(t);
  EXPECT_EQ(owner.GetAll(out), 1000);
  EXPECT_EQ(Elements(out), (std::vector<QkTopology*>{&a, &b, &c}));

  // A count below the ring: 1001 after the third child.
  struct Counter : QkOwningTopology {
    static void SetCount(QkOwningTopology& o, uint32_t n) { static_cast<Counter&>(o).m_size = n; }
  };
  Counter::SetCount(owner, 2);
  // With the count set to 2 against a ring of 3, GetAll still collects all three children but
  // answers 1001.
  EXPECT_EQ(owner.GetAll(out), 1001);
  EXPECT_EQ(out.GetSize(), 3u);
  ExpectTrace({{1001, "QkOwningTopology.h", ""}});
  // A count above it: an assertion, and the shorter list with 1000.
  Counter::SetCount(owner, 4);
  // With the count at 4, the walk comes back to the first child after three, asserts, and answers
  // 1000 with three entries.
  EXPECT_EQ(owner.GetAll(out), 1000);
  EXPECT_EQ(out.GetSize(), 3u);
  ExpectTrace({{1005, "QkOwningTopology.h", "QK_ASSERT"}});
  // Puts the count back to the real ring length before the owner and its children go out of scope.
  Counter::SetCount(owner, 3);
}

TEST_F(QkTopologyTest, MarksFlagsAndUserIndexes) {
  QkContext context;
  QkTopology t;
  t.SetContext(&context);
  // Marks are read against the context's current mark, so changing that value changes what
  // IsMarked answers without touching the object.
  context.SetCurrentMark(5);
  EXPECT_FALSE(t.IsMarked());
  t.Mark();
  EXPECT_TRUE(t.IsMarked());
  t.UnMark();
  EXPECT_FALSE(t.IsMarked());
  // UnMark on an object that is not marked with the current value leaves it alone; after unmarking
  // under mark 5, the object reads as marked once the current mark is 4.
  t.UnMark();  // not current: unchanged
  context.SetCurrentMark(4);
  EXPECT_TRUE(t.IsMarked());
  context.SetCurrentMark(0);
  QkTopology zero;
  zero.SetContext(&context);
  zero.Mark();
  // With current mark 0, UnMark changes nothing and the object stays marked.
  zero.UnMark();  // mark 0: unchanged
  EXPECT_TRUE(zero.IsMarked());
  context.SetCurrentMark2(9);
  t.Mark2();
  EXPECT_TRUE(t.IsMarked2());
  t.UnMark2();
  EXPECT_FALSE(t.IsMarked2());

  t.SetAllFlags(0xF0);
  // 0xF0 with 0x0F set gives 0xFF; clearing 0x3C then gives 0xC3; setting 0x100 and clearing 0x3
  // gives 0x1C0.
  t.SetFlag(0x0F, 1);
  EXPECT_EQ(t.GetAllFlags(), 0xFFu);
  t.SetFlag(0x3C, 0);
  EXPECT_EQ(t.GetAllFlags(), 0xC3u);
  t.SetFlag(0x100);
  t.ClearFlag(0x3);
  EXPECT_EQ(t.GetAllFlags(), 0x1C0u);
  EXPECT_TRUE(t.TestFlag(0x40));
  EXPECT_FALSE(t.TestFlag(0x3));
  t.ClearAllFlags();
  EXPECT_EQ(t.GetAllFlags(), 0u);
  t.SetUserIndex1(7);
  t.SetUserIndex2(8);
  EXPECT_EQ(t.GetUserIndex1(), 7u);
  EXPECT_EQ(t.GetUserIndex2(), 8u);
  ExpectNoTrace();
}

TEST_F(QkTopologyTest, IdentitiesAndDefaultNavigation) {
  QkContext context;
  QkLoop loop;
  EXPECT_EQ(loop.GetBrep(), nullptr);
  EXPECT_EQ(loop.GetShell(), nullptr);
  // A loop with no owners answers null for both queries and leaves one 1001 entry in the trace for
  // each.
  ExpectTrace({{1001, "QkTopology.h", ""}, {1001, "QkTopology.h", ""}});
  // Allocated through the context and deleted explicitly at the end; the other objects live on the
  // stack.
  QkBrep* brep = new (context) QkBrep();
  QkPolyBrep* poly = new (context) QkPolyBrep(0.001, 50, 50, 30, 30, 30, 30, 30);
  QkAssembly* assembly = new (context) QkAssembly("a");
  QkCEdge cedge;
  QkCFace cface;
  struct Case {
    const QkObject* object;
    int32_t type;
    std::vector<int32_t> kinds;
  };
  QkTopology topology;
  QkOwningTopology owning;
  QkSAGObject sag;
  QkRegion region;
  QkShell shell;
  QkFace face;
  QkFaceuse faceuse;
  QkVertex vertex;
  QkVertexuse vertexuse;
  QkEdgeuse edgeuse;
  // Each case gives the object's own type and the full chain of kinds it must report, from the
  // most specific one down to 11001.
  const Case cases[] = {
      {&topology, 16001, {16001, 12060, 11001}},
      {&owning, 16010, {16010, 16001, 12060, 11001}},
      {&sag, 16050, {16050, 12060, 11001}},
      {brep, 16011, {16011, 16050, 12060, 11001}},
      {&region, 16012, {16012, 16010, 16001, 12060, 11001}},
      {&shell, 16013, {16013, 16010, 16001, 12060, 11001}},
      {&face, 16002, {16002, 16001, 12060, 11001}},
      {&cface, 16023, {16023, 16002, 16001, 12060, 11001}},
      {&faceuse, 16022, {16022, 16010, 16001, 12060, 11001}},
      {&loop, 16003, {16003, 16001, 12060, 11001}},
      {&cedge, 16017, {16017, 16016, 16010, 16001, 12060, 11001}},
      {&edgeuse, 16005, {16005, 16001, 12060, 11001}},
      {&vertex, 16021, {16021, 16010, 16001, 12060, 11001}},
      {&vertexuse, 16006, {16006, 16001, 12060, 11001}},
      {assembly, 16055, {16055, 16050, 12060, 11001}},
      {poly, 18001, {18001, 16050, 12060, 11001}},
  };
  const int32_t all[] = {11001, 12060, 16001, 16002, 16003, 16005, 16006, 16010, 16011, 16012,
                         16013, 16016, 16017, 16021, 16022, 16023, 16050, 16055, 16056, 18001};
  for (const Case& c : cases) {
    EXPECT_EQ(c.object->GetType(), c.type);
    // Every id in the full list is tested against every object; 16056 appears in no case's chain,
    // so every object must answer no to it.
    for (int32_t id : all)
      EXPECT_EQ(c.object->IsKindOf(id) != 0,
                std::find(c.kinds.begin(), c.kinds.end(), id) != c.kinds.end())
          << c.type << " " << id;
  }
  delete assembly;
  delete poly;
  delete brep;
  ExpectNoTrace();
}

TEST_F(QkTopologyTest, CopiesCarryLinkValuesButLeaveTheRingAlone) {
  QkOwningTopology owner;
  QkTopology a, b;
  owner.PostInsert(&a);
  owner.PostInsert(&b);
  a.SetUserIndex1(3);
  {
    // The copy takes a's owner, links and user index, but it is never inserted, so the ring still
    // holds only a and b.
    QkTopology copy(a);
    EXPECT_EQ(copy.GetOwner(), &owner);
    EXPECT_EQ(copy.GetNext(), &b);
    EXPECT_EQ(copy.GetUserIndex1(), 3u);
    QkTopology assigned;
    assigned = b;
    EXPECT_EQ(assigned.GetNext(), &a);
  }  // the copies go without unlinking anything
  EXPECT_EQ(Walk(owner), (std::vector<QkTopology*>{&a, &b}));
  // The owner's copy shares the same first child and count, while each child still names the
  // original owner.
  QkOwningTopology ownerCopy(owner);
  EXPECT_EQ(ownerCopy.GetList(), &a);
  EXPECT_EQ(ownerCopy.GetSize(), 2u);
  ExpectNoTrace();
}

}  // namespace
