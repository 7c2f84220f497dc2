// The kernel's selection records: the auxiliary data of a selection and the tag that names one
// selected entity. Their inline members are also compiled and exported by the host plug-in
// module (QK_SELECTION_API, see QkSelectionApi.h); the destructors are the kernel's.
#pragma once
#include <cstdint>

#include "qk/QkObject.h"
#include "qk/QkSelectionApi.h"

class QK_SELECTION_API QkSelectionAuxData {
 public:
  QK_SELECTION_INLINE QkSelectionAuxData() : m_words{0, 0, 0}, m_values{0, 0, 0, 0, 0} {}
  QK_SELECTION_INLINE QkSelectionAuxData(const QkSelectionAuxData& other) {
    for (int i = 0; i < 3; ++i) m_words[i] = other.m_words[i];
    for (int i = 0; i < 5; ++i) m_values[i] = other.m_values[i];
  }
  QkSelectionAuxData& operator=(const QkSelectionAuxData&) = default;

  // The eight words, for the kernel's selection code.
  uint32_t GetWord(int i) const { return m_words[i]; }
  void SetWord(int i, uint32_t value) { m_words[i] = value; }
  uint64_t GetValue(int i) const { return m_values[i]; }
  void SetValue(int i, uint64_t value) { m_values[i] = value; }

 private:
  uint32_t m_words[3];
  uint64_t m_values[5];
};

class QK_SELECTION_API QkSelectionTag : public QkObject {
 public:
  QkSelectionTag() : m_id(0), m_words{0, 0, 0}, m_values{0, 0} {}
  // A fresh kernel object (the context of its own allocation, else the source's) holding every
  // value of the source.
  QK_SELECTION_INLINE QkSelectionTag(const QkSelectionTag& other)
      : QkObject(),
        m_id(other.m_id),
        m_words{other.m_words[0], other.m_words[1], other.m_words[2]},
        m_auxData(other.m_auxData),
        m_values{other.m_values[0], other.m_values[1]} {
    if (!m_context) m_context = other.m_context;
  }
  QkSelectionTag& operator=(const QkSelectionTag&) = default;
  ~QkSelectionTag() override;

  QK_SELECTION_INLINE void SetID(uint32_t id) { m_id = id; }
  uint32_t GetID() const { return m_id; }
  QK_SELECTION_INLINE QkSelectionAuxData& GetAuxData() { return m_auxData; }
  uint32_t GetWord(int i) const { return m_words[i]; }
  void SetWord(int i, uint32_t value) { m_words[i] = value; }
  uint64_t GetValue(int i) const { return m_values[i]; }
  void SetValue(int i, uint64_t value) { m_values[i] = value; }

 private:
  uint32_t m_id;
  uint32_t m_words[3];
  QkSelectionAuxData m_auxData;
  uint64_t m_values[2];
};
