/*
 * Tests ZvSingleList, a singly linked node that holds a value and a next pointer. Append links a
 * node at the end of the chain, DeleteRest frees every node after the head and leaves the head
 * with a null next, and ZvDeleteListsAndDestroy frees every list held as a map value and then
 * empties the map. Nodes are made with nothrow new, and each test deletes its head itself.
 */
#include "ZvSingleList.h"

#include <gtest/gtest.h>

#include <new>

namespace {

typedef ZvSingleList<unsigned> FaceList;

FaceList* NewNode(unsigned value) {
  FaceList* node = new (std::nothrow) FaceList;
  // nothrow new gives null on failure, so the value is set only on a real node; the tests that
  // check the result assert that it is non-null.
  if (node) node->value = value;
  return node;
}

TEST(ZvSingleListTest, AppendLinksAtTheEnd) {
  FaceList* head = NewNode(1);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->next, nullptr);
  FaceList* second = NewNode(2);
  head->Append(second);
  EXPECT_EQ(head->next, second);
  FaceList* third = NewNode(3);
  head->Append(third);
  EXPECT_EQ(second->next, third);
  EXPECT_EQ(third->next, nullptr);

  unsigned expected = 1;
  for (FaceList* n = head; n; n = n->next) EXPECT_EQ(n->value, expected++);
  head->DeleteRest();
  EXPECT_EQ(head->next, nullptr);
  EXPECT_EQ(head->value, 1u);
  delete head;
}

TEST(ZvSingleListTest, DeleteRestOnASingleNodeDoesNothing) {
  FaceList* head = NewNode(4);
  head->DeleteRest();
  EXPECT_EQ(head->next, nullptr);
  EXPECT_EQ(head->value, 4u);
  delete head;
}

// A long list is freed without recursion: a million nodes would overflow the stack otherwise.
TEST(ZvSingleListTest, DeleteRestFreesAMillionNodes) {
  const unsigned count = 1000000;
  FaceList* head = NewNode(0);
  ASSERT_NE(head, nullptr);
  // tail tracks the last node, so the million-node chain is built by direct links rather than
  // through Append.
  FaceList* tail = head;
  for (unsigned i = 1; i < count; ++i) {
    FaceList* node = NewNode(i);
    ASSERT_NE(node, nullptr);
    tail->next = node;
    tail = node;
  }
  head->DeleteRest();
  EXPECT_EQ(head->next, nullptr);
  delete head;
}

// The topology analyser keeps face lists under edge indices and frees them all at the end.
TEST(ZvSingleListTest, ListMapDestroyFreesEveryListAndSkipsNulls) {
  ZvStdMap<unsigned, FaceList*> faces;
  const unsigned lengths[] = {1, 3, 0, 50};
  for (unsigned key = 0; key < 4; ++key) {
    FaceList* head = nullptr;
    for (unsigned k = 0; k < lengths[key]; ++k) {
      FaceList* node = NewNode(k);
      ASSERT_NE(node, nullptr);
      if (head) head->Append(node); else head = node;
    }
    // Lengths 1, 3, 0 and 50 land under keys 0, 10, 20 and 30.
    faces[key * 10] = head;  // key 20 keeps a null value
    ASSERT_EQ(faces.IsOkay(), ZV_OK);
  }
  ZvDeleteListsAndDestroy(faces);
  EXPECT_EQ(faces.size(), 0u);
  // The map can be used again.
  faces[1] = nullptr;
  ASSERT_EQ(faces.IsOkay(), ZV_OK);
  EXPECT_EQ(faces.size(), 1u);
}

TEST(ZvSingleListTest, ListMapDestroyOfAnEmptyMap) {
  ZvStdMap<unsigned, FaceList*> faces;
  ZvDeleteListsAndDestroy(faces);
  EXPECT_EQ(faces.size(), 0u);
}

}  // namespace
