// What the IGES and VDAFS collections share: Gexa objects kept under keys of a file format, in
// key order, either owned by the collection or borrowed from the caller, with the typed getters,
// the box, the transform and the copy.
//
// The entries are a vector of (key, object) pairs kept sorted with unique keys; Begin and End
// walk them in key order. Adding never loses what the collection holds: when the vector must
// grow, the larger vector is built beside the current one and taken over only once complete, so
// a failure (1002) leaves every entry and object in place. An entry may hold no object (a null
// pointer); the box, the transform and the copy pass over such entries (a copy keeps them
// empty).
#pragma once
#include <cstdint>
#include <type_traits>

#include "ZvCommon.h"
#include "ZvGexaCollectionSupport.h"
#include "ZvGexaBrep.h"
#include "ZvGexaCurve.h"
#include "ZvGexaObject.h"
#include "ZvGexaShell.h"
#include "ZvGexaSurface.h"
#include "ZvGexaTopologySupport.h"
#include "ZvGexaTrimLoop.h"
#include "ZvGexaTrimmedSurface.h"
#include "ZvStdAutoPtr.h"
#include "ZvStdPair.h"
#include "ZvStdVector.h"

template <class Key>
class ZvGexaKeyedCollection : public ZvGexaObject {
 public:
  typedef ZvStdPair<Key, ZvGexaObject*> Entry;

  ~ZvGexaKeyedCollection() override {
    if (!m_owns || m_entries.InError()) return;
    m_entries.IsOkay();
    for (uint32_t i = 0; i < m_entries.size(); ++i) delete m_entries[i].second;
  }

  // The entries in key order.
  Entry* Begin() { return m_entries.begin(); }
  Entry* End() { return m_entries.end(); }
  const Entry* Begin() const { return m_entries.begin(); }
  const Entry* End() const { return m_entries.end(); }
  bool OwnsObjects() const { return m_owns; }

  // Clears the entries' unchecked flag; 1002 when they are in the error state.
  ZvResultCode IsOkay() const override { return m_entries.IsOkay(); }

  // The getters answer 1001, with the out-parameters untouched, for a missing key, an entry
  // without an object or an object of another major type. This form also takes a point (a
  // degenerate curve): the curve is then null and `isPoint` set.
  ZvResultCode GetCurve(const Key& key, ZvGexaCurve*& curve, bool& isPoint) const {
    isPoint = false;
    ZvGexaObject* object = FindObject(key);
    if (object && object->GetMajorType() == kZvGexaMajorPoint) {
      curve = nullptr;
      isPoint = true;
      return ZV_OK;
    }
    ZV_CHECK(GetTyped(key, kZvGexaMajorCurve, curve));
    return ZV_OK;
  }
  ZvResultCode GetSurface(const Key& key, ZvGexaSurface*& surface) const {
    return GetTyped(key, kZvGexaMajorSurface, surface);
  }
  ZvResultCode GetTrimLoop(const Key& key, ZvGexaTrimLoop*& loop) const {
    return GetTyped(key, kZvGexaMajorTrimLoop, loop);
  }
  ZvResultCode GetTrimmedSurface(const Key& key, ZvGexaTrimmedSurface*& surface) const {
    return GetTyped(key, kZvGexaMajorTrimmedSurface, surface);
  }
  ZvResultCode GetShell(const Key& key, ZvGexaShell*& shell) const {
    return GetTyped(key, kZvGexaMajorShell, shell);
  }
  ZvResultCode GetBrep(const Key& key, ZvGexaBrep*& brep) const {
    return GetTyped(key, kZvGexaMajorBrep, brep);
  }

  // The union of the objects' boxes in key order; six zeros without objects.
  ZvResultCode GetMinMaxBox(minmaxbox& box) const override {
    return ZvUnionOfObjectBoxes(
        m_entries.size(), [this](uint32_t i) { return m_entries[i].second; }, box);
  }

  // A borrowing collection first replaces every object by its copy and owns them from then on
  // (when a copy fails, the copies made are deleted and the collection is as it was); then
  // every object is transformed in key order, the first failure ending the walk.
  ZvResultCode Transform(const rmatrix* matrix) override {
    if (!m_owns) ZV_CHECK(TakeCopies());
    for (uint32_t i = 0; i < m_entries.size(); ++i)
      if (m_entries[i].second) ZV_CHECK(m_entries[i].second->Transform(matrix));
    return ZV_OK;
  }

 protected:
  explicit ZvGexaKeyedCollection(bool ownsObjects) : m_owns(ownsObjects), m_room(0) {}

  // The object under the key, or null when there is none.
  ZvGexaObject* FindObject(const Key& key) const {
    uint32_t at = 0;
    return Find(key, at) ? m_entries[at].second : nullptr;
  }
  bool HasEntry(const Key& key) const {
    uint32_t at = 0;
    return Find(key, at);
  }

  // Sets the entry of the key to the object (inserted in key order when new). With
  // `deleteReplaced`, an owning collection deletes the object held before, unless it is the
  // object given. On failure (1002) the collection is unchanged and has not taken the object.
  ZvResultCode SetObject(const Key& key, ZvGexaObject* object, bool deleteReplaced) {
    uint32_t at = 0;
    if (Find(key, at)) {
      ZvGexaObject*& held = m_entries[at].second;
      if (held == object) return ZV_OK;
      if (deleteReplaced && m_owns) delete held;
      held = object;
      return ZV_OK;
    }
    ZV_CHECK(Insert(at, key, object));
    return ZV_OK;
  }

  template <class Typed>
  ZvResultCode GetTyped(const Key& key, ZvGexaObjectMajorType type, Typed*& typed) const {
    ZvGexaObject* object = FindObject(key);
    if (!object || object->GetMajorType() != type) ZV_FAIL_WITH(ZV_FAIL);
    typed = static_cast<Typed*>(object);
    return ZV_OK;
  }

  // The typed copy of a collection class: an owning collection with copies of the objects
  // under the same keys, then the attributes.
  template <class Collection>
  static ZvResultCode CopyCollection(const Collection& source, Collection*& copy) {
    ZvStdAutoPtr<Collection> made(new Collection(true));
    if (!made.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    ZvGexaKeyedCollection& target = *made.get();
    const ZvGexaKeyedCollection& from = source;
    for (uint32_t i = 0; i < from.m_entries.size(); ++i) {
      ZvStdAutoPtr<ZvGexaObject> object;
      ZV_CHECK(CopyOne(from.m_entries[i].second, object));
      ZV_CHECK(target.SetObject(from.m_entries[i].first, object.get(), false));
      object.release();
      ZV_CHECK(target.IsOkay());
    }
    ZV_CHECK(ZvGexaHandOverCopy(made.release(), source, copy));
    return ZV_OK;
  }

 private:
  // A copy of the object (none for none); a copy handed over before a failure is deleted.
  static ZvResultCode CopyOne(const ZvGexaObject* object, ZvStdAutoPtr<ZvGexaObject>& copy) {
    if (!object) return ZV_OK;
    ZvGexaObject* made = nullptr;
    ZvResultCode rc = object->MakeCopy(made);
    copy.reset(made);
    if (rc != ZV_OK) ZV_FAIL_WITH(rc);
    return ZV_OK;
  }

  // Whether the key is present; `at` is its entry or the place where it belongs.
  bool Find(const Key& key, uint32_t& at) const {
    uint32_t low = 0, count = m_entries.size();
    while (count != 0) {
      uint32_t half = count >> 1;
      if (m_entries[low + half].first < key) {
        low += half + 1;
        count -= half + 1;
      } else {
        count = half;
      }
    }
    at = low;
    return low < m_entries.size() && m_entries[low].first == key;
  }

  ZvResultCode Insert(uint32_t at, const Key& key, ZvGexaObject* object) {
    const uint32_t count = m_entries.size();
    Entry entry;
    entry.first = key;
    entry.second = object;
    if (ZvStoredStatus(entry.first) != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    // Keys whose copies cannot fail move in place while the block has room.
    if constexpr (std::is_trivially_copyable_v<Key>) {
      if (count + 1 < m_room) {
        m_entries.insert(m_entries.begin() + at, entry);
        ZV_CHECK(m_entries.IsOkay());
        return ZV_OK;
      }
    }
    ZvStdVector<Entry> grown;
    grown.resize(count + 1);
    if (grown.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    for (uint32_t k = 0; k <= count; ++k) {
      Entry& slot = grown[k];
      slot = k < at ? m_entries[k] : k == at ? entry : m_entries[k - 1];
      if (ZvStoredStatus(slot.first) != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    }
    m_entries.swap(grown);
    uint32_t slots = 16;
    while (slots < count + 1) slots *= 2;
    m_room = slots;
    return ZV_OK;
  }

  ZvResultCode TakeCopies() {
    const uint32_t count = m_entries.size();
    ZvStdVector<ZvGexaObject*> copies;
    copies.resize(count);
    if (copies.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    for (uint32_t i = 0; i < count; ++i) copies[i] = nullptr;
    for (uint32_t i = 0; i < count; ++i) {
      ZvStdAutoPtr<ZvGexaObject> copy;
      ZvResultCode rc = CopyOne(m_entries[i].second, copy);
      if (rc != ZV_OK) {
        for (uint32_t k = 0; k < i; ++k) delete copies[k];
        ZV_FAIL_WITH(rc);
      }
      copies[i] = copy.release();
    }
    for (uint32_t i = 0; i < count; ++i) m_entries[i].second = copies[i];
    m_owns = true;
    return ZV_OK;
  }

  bool m_owns;
  ZvStdVector<Entry> m_entries;
  // Slots of the entries' block (see Insert).
  uint32_t m_room;
};
