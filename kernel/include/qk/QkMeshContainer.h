// A scene-graph container of tessellated meshes (not owned) with their materials (owned; a
// copy owns a copy of them).
#pragma once
#include <cstdint>

#include "qk/QkExtent3d.h"
#include "qk/QkKernelTypes.h"
#include "qk/QkSAGObject.h"
#include "qk/QkSArray.h"
#include "qk/QkTArray.h"

// A material of a mesh: nine words the kernel defines, copied whole.
struct QkMeshMaterial {
  uint64_t m_words[9];
};

class QkMeshContainer : public QkSAGObject {
 public:
  QkMeshContainer()
      : m_containerValue(0), m_word(0), m_words{}, m_angle(30.0), m_words2{}, m_values{},
        m_size(5.0), m_word2(0) {
    TakeOwnContext();
  }
  QkMeshContainer(const QkMeshContainer& other)
      : QkSAGObject(other), m_containerValue(other.m_containerValue), m_box(other.m_box),
        m_word(other.m_word), m_angle(other.m_angle), m_size(other.m_size),
        m_word2(other.m_word2) {
    TakeOwnContext();
    m_meshes.Append(other.m_meshes);
    m_materials.Copy(other.m_materials);
    CopyWords(other);
  }
  QkMeshContainer& operator=(const QkMeshContainer& other) {
    QkSAGObject::operator=(other);
    m_meshes.ReSet();
    m_meshes.Append(other.m_meshes);
    m_containerValue = other.m_containerValue;
    m_box = other.m_box;
    if (&other != this) m_materials.Copy(other.m_materials);
    m_word = other.m_word;
    m_angle = other.m_angle;
    m_size = other.m_size;
    m_word2 = other.m_word2;
    CopyWords(other);
    return *this;
  }
  // Destroys the materials, then the meshes array.
  ~QkMeshContainer() override {}

  QkTA<QkMesh*>& GetMeshes() { return m_meshes; }
  QkSArray<QkMeshMaterial>& GetMaterials() { return m_materials; }
  const QkExtent3d& GetBox() const { return m_box; }

  QK_CONTEXT_ALLOCATION

 private:
  // The arrays take the container's own context (none for a local).
  void TakeOwnContext() {
    m_meshes.SetContext(GetContext());
    m_materials.SetContext(GetContext());
  }
  void CopyWords(const QkMeshContainer& other) {
    for (int i = 0; i < 5; ++i) m_words[i] = other.m_words[i];
    for (int i = 0; i < 4; ++i) m_words2[i] = other.m_words2[i];
    for (int i = 0; i < 7; ++i) m_values[i] = other.m_values[i];
  }

  QkTA<QkMesh*> m_meshes;
  uint32_t m_containerValue;
  QkExtent3d m_box;
  QkSArray<QkMeshMaterial> m_materials;
  uint64_t m_word;
  uint64_t m_words[5];
  double m_angle;
  uint64_t m_words2[4];
  uint32_t m_values[7];
  double m_size;
  uint64_t m_word2;
};
