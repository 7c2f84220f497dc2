// Stand-in for the kernel's pointer map: a chained hash table with a fixed number of buckets
// whose entries also form a list in insertion order. Buckets and entries come from the pool of
// the map's context.
#include "qk/QkMapPtrToPtr.h"

#include <cstdio>

// Each entry sits in two chains at once. One is a singly linked bucket chain used by Find, with
// the newest entry first. The other is a doubly linked insertion-order list that copying,
// GetAllValues and RemoveAll walk from m_first.
struct QkMapPtrToPtrEntry {
  void* key;
  void* value;
  QkMapPtrToPtrEntry* nextInBucket;
  QkMapPtrToPtrEntry* prevInOrder;
  QkMapPtrToPtrEntry* nextInOrder;
};

namespace {

// Mixes the pointer bits with shifts and a multiply, then reduces the result modulo the bucket
// count. The constructor forces that count to be at least 1, so the modulo never divides by zero.
uint32_t BucketOf(void* key, uint32_t buckets) {
  uint64_t k = reinterpret_cast<uintptr_t>(key);
  k ^= k >> 29;
  k *= 0xBF58476D1CE4E5B9ull;
  k ^= k >> 32;
  return static_cast<uint32_t>(k % buckets);
}

}  // namespace

// The bucket array is not allocated here. The first insertion through operator[] allocates it.
QkMapPtrToPtr::QkMapPtrToPtr(uint32_t hashTableSize, const QkContext* context)
    : m_buckets(nullptr),
      m_hashTableSize(hashTableSize ? hashTableSize : 1),
      m_count(0),
      m_first(nullptr),
      m_last(nullptr),
      m_reserved(0) {
  m_context = context;
}

QkMapPtrToPtr::QkMapPtrToPtr(const QkMapPtrToPtr& other)
    : QkObject(other),
      m_buckets(nullptr),
      m_hashTableSize(other.m_hashTableSize),
      m_count(0),
      m_first(nullptr),
      m_last(nullptr),
      m_reserved(0) {
  // Entries are re-inserted through operator[] in the source's insertion order, so the copy keeps
  // that order. If an insertion fails, the error is reported and the map keeps only the entries
  // copied so far.
  if (CopyEntriesFrom(other) != 1000) qkos_ErrorMessage(1002, __FILE__, __LINE__, nullptr);
}

QkMapPtrToPtr& QkMapPtrToPtr::operator=(const QkMapPtrToPtr& other) {
  if (&other == this) return *this;
  RemoveAll();
  // The bucket array is sized by the old m_hashTableSize, so it is dropped here and operator[]
  // reallocates it at the new size.
  if (m_buckets) {
    qkos_Free(m_buckets, GetMemPool());
    m_buckets = nullptr;
  }
  QkObject::operator=(other);
  m_hashTableSize = other.m_hashTableSize;
  if (CopyEntriesFrom(other) != 1000) qkos_ErrorMessage(1002, __FILE__, __LINE__, nullptr);
  return *this;
}

QkMapPtrToPtr::~QkMapPtrToPtr() {
  RemoveAll();
  if (m_buckets) qkos_Free(m_buckets, GetMemPool());
}

// Returns 1000 when every entry was inserted and 1002 at the first failure. A failure shows up as
// m_count not growing, because operator[] then hands back the scratch slot.
int32_t QkMapPtrToPtr::CopyEntriesFrom(const QkMapPtrToPtr& other) {
  for (QkMapPtrToPtrEntry* e = other.m_first; e; e = e->nextInOrder) {
    uint32_t before = m_count;
    void*& slot = (*this)[e->key];
    if (m_count == before) return 1002;
    slot = e->value;
  }
  return 1000;
}

// The bucket index is always written, even when no table exists yet, so operator[] can link a new
// entry into that bucket after allocating the array.
QkMapPtrToPtrEntry* QkMapPtrToPtr::Find(void* key, uint32_t& bucket) const {
  bucket = BucketOf(key, m_hashTableSize);
  if (!m_buckets) return nullptr;
  for (QkMapPtrToPtrEntry* e = m_buckets[bucket]; e; e = e->nextInBucket)
    if (e->key == key) return e;
  return nullptr;
}

void*& QkMapPtrToPtr::operator[](void* key) {
  uint32_t bucket;
  if (QkMapPtrToPtrEntry* e = Find(key, bucket)) return e->value;
  // On any failure the caller gets a per-thread dummy slot, reset to null on each call. A write
  // through the returned reference then changes nothing in the map and is lost.
  static thread_local void* scratch;
  scratch = nullptr;
  if (!m_buckets) {
    m_buckets = static_cast<QkMapPtrToPtrEntry**>(
        qkos_Calloc(m_hashTableSize, sizeof(QkMapPtrToPtrEntry*), GetMemPool()));
    if (!m_buckets) {
      qkos_ErrorMessage(1002, __FILE__, __LINE__, nullptr);
      return scratch;
    }
  }
  if (m_count == 0xFFFFFFFFu) {
    qkos_ErrorMessage(1002, __FILE__, __LINE__, nullptr);
    return scratch;
  }
  auto* e = static_cast<QkMapPtrToPtrEntry*>(
      qkos_Calloc(1, sizeof(QkMapPtrToPtrEntry), GetMemPool()));
  if (!e) {
    qkos_ErrorMessage(1002, __FILE__, __LINE__, nullptr);
    return scratch;
  }
  e->key = key;
  e->value = nullptr;
  // The new entry is pushed onto the front of its bucket chain and appended to the tail of the
  // order list, so later lookups of recent keys stop early.
  e->nextInBucket = m_buckets[bucket];
  m_buckets[bucket] = e;
  e->prevInOrder = m_last;
  e->nextInOrder = nullptr;
  if (m_last) m_last->nextInOrder = e;
  else m_first = e;
  m_last = e;
  ++m_count;
  return e->value;
}

// Returns null both for a missing key and for a key mapped to null; the two cases cannot be told
// apart here.
void* QkMapPtrToPtr::GetValueAt(void* key) const {
  uint32_t bucket;
  QkMapPtrToPtrEntry* e = Find(key, bucket);
  return e ? e->value : nullptr;
}

// Appends to whatever values already holds, in insertion order. A failed Add is detected by the
// size not growing, and the values added before it stay in the array.
int32_t QkMapPtrToPtr::GetAllValues(QkTA<void*>& values) const {
  for (QkMapPtrToPtrEntry* e = m_first; e; e = e->nextInOrder) {
    uint32_t before = values.GetSize();
    values.Add(e->value);
    if (values.GetSize() == before) {
      qkos_ErrorMessage(1002, __FILE__, __LINE__, nullptr);
      return 1002;
    }
  }
  return 1000;
}

// Entries are freed by walking the order list. The bucket array is kept but cleared, so the next
// insertion reuses it without reallocating.
void QkMapPtrToPtr::RemoveAll() {
  QkMapPtrToPtrEntry* e = m_first;
  while (e) {
    QkMapPtrToPtrEntry* next = e->nextInOrder;
    qkos_Free(e, GetMemPool());
    e = next;
  }
  m_first = m_last = nullptr;
  m_count = 0;
  if (m_buckets) {
    for (uint32_t i = 0; i < m_hashTableSize; ++i) m_buckets[i] = nullptr;
  }
}

void QkMapPtrToPtr::Dump() const {
  char text[96];
  std::snprintf(text, sizeof text, "QkMapPtrToPtr hash table size=%u, count=%u  ",
                static_cast<unsigned>(m_hashTableSize), static_cast<unsigned>(m_count));
  qkos_WriteBuffer(text);
  QkObject::Dump();
}
