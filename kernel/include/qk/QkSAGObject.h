// The kernel's scene-graph object: base of B-reps, assemblies, assembly instances, mesh
// containers and polygon B-reps. It owns children like any owning topology, but answers to
// neither 16001 nor 16010.
#pragma once
#include <cstdint>

#include "qk/QkKernelTypes.h"
#include "qk/QkOwningTopology.h"

class QkSAGObject : public QkOwningTopology {
 public:
  // The first value 99999999, the rest 0.
  QkSAGObject() : m_sagValue(99999999), m_sagWords{}, m_arrayIndex(0), m_whichArray(0) {}
  QkSAGObject(const QkSAGObject&) = default;
  QkSAGObject& operator=(const QkSAGObject&) = default;
  ~QkSAGObject() override {}

  int32_t GetType() const override { return 16050; }
  int IsKindOf(int32_t id) const override { return id == 16050 || id == 12060 || id == 11001; }
  virtual int32_t BuildGraphicsStructure(const QkDisplayParameters& parameters, uint32_t& count);  // stub: none

  void SetArrayIndex(uint32_t index) { m_arrayIndex = index; }
  uint32_t GetArrayIndex() const { return m_arrayIndex; }
  void SetWhichArray(uint32_t which) { m_whichArray = which; }
  uint32_t GetWhichArray() const { return m_whichArray; }

 protected:
  uint32_t m_sagValue;
  uint64_t m_sagWords[7];
  uint32_t m_arrayIndex;
  uint32_t m_whichArray;
};
