// Type-word factory: maps the type words of one record family to prototype objects.
#pragma once
#include <new>

#include "ZvCommon.h"
#include "ZvStdMap.h"
#include "ZvStdString.h"

// A factory over the root class T of one record family. T offers
// `ZvResultCode Create(T*& out) const`, which makes a new default object of the same class.
// The factory owns its prototypes.
template <class T>
class ZvFactory {
 public:
  ZvFactory() = default;
  ~ZvFactory() {
    while (m_owned) {
      Owned* next = m_owned->next;
      delete m_owned->prototype;
      delete m_owned;
      m_owned = next;
    }
  }
  ZvFactory(const ZvFactory&) = delete;
  ZvFactory& operator=(const ZvFactory&) = delete;

  // Stores the prototype under the word; the factory owns the prototype from now on, also when
  // the registration fails. A word registered twice keeps the later prototype.
  ZvResultCode Register(const ZvStdString& word, T* prototype) {
    if (word.IsOkay() != ZV_OK) {
      delete prototype;
      ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    }
    if (!prototype) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    // Ownership is kept apart from the word map, so that a map that runs out of memory (and
    // drops its entries) loses no prototype.
    Owned* node = new (std::nothrow) Owned{prototype, m_owned};
    if (!node) {
      delete prototype;
      ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    }
    m_owned = node;
    if (m_map.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    auto* found = m_map.find(word);
    if (found != m_map.end()) {
      T* replaced = found->second;
      found->second = prototype;
      Release(replaced);
      return ZV_OK;
    }
    m_map[word] = prototype;
    if (m_map.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    return ZV_OK;
  }

  // Registers a new default object of class C under a NUL-terminated word.
  template <class C>
  ZvResultCode RegisterNew(const char* word) {
    ZvStdString w(word);
    ZV_CHECK(Register(w, new (std::nothrow) C()));
    return ZV_OK;
  }

  // A new object of the prototype's class for the word, or null when the word is not
  // registered (still 1000).
  ZvResultCode Create(const ZvStdString& word, T*& out) const {
    out = nullptr;
    if (word.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    if (m_map.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    const auto* found = m_map.find(word);
    if (found == m_map.end()) return ZV_OK;
    ZV_CHECK(found->second->Create(out));
    return ZV_OK;
  }

  // No word is registered (also after the map ran out of memory).
  bool IsEmpty() const {
    m_map.IsOkay();
    return m_map.size() == 0;
  }
  uint32_t GetCount() const {
    m_map.IsOkay();
    return m_map.size();
  }

 private:
  // Deletes a prototype that no word names any longer (nothing when it is the newest one, which
  // the word names again).
  void Release(T* prototype) {
    if (prototype == m_owned->prototype) {
      Owned* head = m_owned;
      m_owned = head->next;
      delete head;
      return;
    }
    for (Owned** link = &m_owned->next; *link; link = &(*link)->next) {
      if ((*link)->prototype == prototype) {
        Owned* gone = *link;
        *link = gone->next;
        delete gone->prototype;
        delete gone;
        return;
      }
    }
  }

  struct Owned {
    T* prototype;
    Owned* next;
  };

  ZvStdMap<ZvStdString, T*> m_map;
  // Every prototype ever registered (replaced ones included, until the factory goes).
  Owned* m_owned = nullptr;
};
