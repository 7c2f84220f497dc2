// A singly linked list of nodes allocated with the global operator new.
#pragma once
#include "ZvStdMap.h"

template <class T>
class ZvSingleList {
 public:
  // The value is the caller's to store.
  ZvSingleList() : next(nullptr) {}

  // Links `other` after the last node of the chain that starts here. The caller has set
  // other->next to null (or to the rest of a chain of its own).
  void Append(ZvSingleList* other) {
    ZvSingleList* last = this;
    while (last->next) last = last->next;
    last->next = other;
  }

  // Frees every node after this one, front to back, in constant stack space; this node stays
  // and ends the list. An owner frees a whole list with DeleteRest on the head, then deletes
  // the head.
  void DeleteRest() {
    ZvSingleList* node = next;
    next = nullptr;
    while (node) {
      ZvSingleList* following = node->next;
      delete node;
      node = following;
    }
  }

  T value;
  ZvSingleList* next;
};

// Destroy form of a map whose values are the head nodes of lists (the topology analyser's
// face lists): frees every list, head included, skipping null values, then releases the
// entries. The map is empty afterwards. Both unchecked flags must be clear.
template <class K, class T>
void ZvDeleteListsAndDestroy(ZvStdMap<K, ZvSingleList<T>*>& map) {
  for (ZvStdPair<K, ZvSingleList<T>*>* entry = map.begin(); entry != map.end(); ++entry) {
    ZvSingleList<T>* head = entry->second;
    entry->second = nullptr;
    if (!head) continue;
    head->DeleteRest();
    delete head;
  }
  ZvStdMap<K, ZvSingleList<T>*> released;
  released.swap(map);
}
