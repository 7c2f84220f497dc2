// The kernel's patch records: QkAuxData (the data every patch carries, with its lists of
// vertices and curves) and QkBezierPatch, one Bezier patch of a surface cache with its two
// bounding boxes. The kernel computes and reads their plain fields.
#pragma once
#include <cstdint>

#include "qk/QkExtent2d.h"
#include "qk/QkPseudoBox.h"
#include "qk/QkTList.h"

class QkAuxData {
 public:
  // The UV box empty, both lists empty. The kernel leaves the other fields unset; here they
  // are 0.
  QkAuxData() : m_values{}, m_words{}, m_values2{} {}
  // The lists share the source's nodes.
  QkAuxData(const QkAuxData&) = default;
  QkAuxData& operator=(const QkAuxData&) = default;
  // The lists go; their nodes are left alone.
  ~QkAuxData() {}

  const QkExtent2d& GetUVBox() const { return m_uvBox; }
  QkTList<QkVertexList>& GetVertexList() { return m_vertexList; }
  QkTList<QkCurveList>& GetCurveList() { return m_curveList; }

 protected:
  uint32_t m_values[2];
  uint64_t m_words[3];
  uint32_t m_values2[2];
  QkExtent2d m_uvBox;
  QkTList<QkVertexList> m_vertexList;
  QkTList<QkCurveList> m_curveList;
};

class QkBezierPatch : public QkAuxData {
 public:
  // Both boxes as their default constructions make them; the kernel leaves the other fields
  // unset; here they are 0.
  QkBezierPatch() : m_patchValues{}, m_word(0), m_words{} {}
  QkBezierPatch(const QkBezierPatch&) = default;
  QkBezierPatch& operator=(const QkBezierPatch&) = default;
  ~QkBezierPatch() {}

  const QkPseudoBox& GetPseudoBox() const { return m_pseudoBox; }
  const QkPolarBox& GetPolarBox() const { return m_polarBox; }
  // The address of the last of the patch's thirteen closing words.
  void* GetBezierPtr() { return &m_words[12]; }

 protected:
  uint32_t m_patchValues[7];
  QkPseudoBox m_pseudoBox;
  QkPolarBox m_polarBox;
  uint64_t m_word;
  uint64_t m_words[13];
};
