// The kernel's hash map from untyped pointers to untyped pointers. The map owns its entries,
// never the objects the keys and values point to.
#pragma once
#include <cstdint>

#include "qk/QkObject.h"
#include "qk/QkTArray.h"

struct QkMapPtrToPtrEntry;

class QkMapPtrToPtr : public QkObject {
 public:
  // `hashTableSize` buckets (at least 1); entries live in the pool of `context` (the default
  // memory when null).
  explicit QkMapPtrToPtr(uint32_t hashTableSize = 100, const QkContext* context = nullptr);
  // A map without context holding the same entries (in the same order).
  QkMapPtrToPtr(const QkMapPtrToPtr& other);
  QkMapPtrToPtr& operator=(const QkMapPtrToPtr& other);
  // Releases the entries, not the objects they point to.
  ~QkMapPtrToPtr() override;

  int32_t GetType() const override { return 12003; }
  int IsKindOf(int32_t id) const override { return id == 12003 || id == 11001; }
  void Dump() const override;

  uint32_t GetHashTableSize() const { return m_hashTableSize; }
  uint32_t GetCount() const { return m_count; }
  int IsEmpty() const { return m_count == 0; }
  // Null for an empty map, else the position with every bit set.
  void* GetStartPosition() const {
    return m_count == 0 ? nullptr : reinterpret_cast<void*>(~static_cast<uintptr_t>(0));
  }

  // The value slot of `key`, made (holding null) when missing. When no entry can be made,
  // 1002 is reported and the slot returned is a scratch slot outside the map.
  void*& operator[](void* key);
  void SetAt(void* key, void* value) { (*this)[key] = value; }
  // The value stored under `key`, or null.
  void* GetValueAt(void* key) const;
  // Appends every stored value to `values`, in the order the keys were first stored.
  // 1002 when the array cannot grow (the values appended so far stay).
  int32_t GetAllValues(QkTA<void*>& values) const;
  // Removes every entry; the objects pointed to are left alone.
  void RemoveAll();

 private:
  QkMapPtrToPtrEntry* Find(void* key, uint32_t& bucket) const;
  int32_t CopyEntriesFrom(const QkMapPtrToPtr& other);

  QkMapPtrToPtrEntry** m_buckets;  // made at the first insertion
  uint32_t m_hashTableSize;
  uint32_t m_count;
  QkMapPtrToPtrEntry* m_first;  // entries in insertion order
  QkMapPtrToPtrEntry* m_last;
  uint32_t m_reserved;
};
