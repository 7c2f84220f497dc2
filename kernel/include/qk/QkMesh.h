// QkMesh: the kernel's tessellated mesh as the mesh output fills it: points, normals, texture
// coordinates and polygon indices, with up to 100 further channels of per-point values. The
// mesh owns all of its arrays; they take the mesh's own context.
#pragma once
#include <cstdint>

#include "qk/QkObject.h"
#include "qk/QkSArray.h"
#include "qk/QkVector2d.h"
#include "qk/QkVector3d.h"

class QkMesh : public QkObject {
 public:
  static constexpr uint32_t kMaxChannels = 100;

  QkMesh() : m_channels{} { TakeOwnContext(); }
  QkMesh(const QkMesh&) = delete;
  QkMesh& operator=(const QkMesh&) = delete;
  ~QkMesh() override {
    for (QkSArray<QkVector3d>*& channel : m_channels) {
      delete channel;
      channel = nullptr;
    }
  }

  QkSArray<QkVector3d>& GetPoints() { return m_points; }
  QkSArray<QkVector3d>& GetNormals() { return m_normals; }
  QkSArray<QkVector2d>& GetTextureCoordinates() { return m_uvs; }
  QkSArray<uint32_t>& GetIndices() { return m_indices; }
  // Channel i, or null when it has not been made (or i is not below 100).
  QkSArray<QkVector3d>* GetChannel(uint32_t i) const {
    return i < kMaxChannels ? m_channels[i] : nullptr;
  }
  // Channel i, made empty in the mesh's context when missing; null when i is not below 100
  // or there is no memory.
  QkSArray<QkVector3d>* MakeChannel(uint32_t i) {
    if (i >= kMaxChannels) return nullptr;
    if (!m_channels[i]) {
      const QkContext* context = QkObject::GetContext();
      m_channels[i] = new (context) QkSArray<QkVector3d>();
      if (m_channels[i]) m_channels[i]->SetContext(context);
    }
    return m_channels[i];
  }

  // Empties every array and every channel that exists: each is checked (AssertValid) and its
  // storage released (size 0, capacity 0, no storage, not external).
  void Clear() {
    m_points.RemoveAll();
    m_normals.RemoveAll();
    m_uvs.RemoveAll();
    m_indices.RemoveAll();
    for (QkSArray<QkVector3d>* channel : m_channels)
      if (channel) channel->RemoveAll();
  }

 private:
  void TakeOwnContext() {
    QkSetContexts(QkObject::GetContext(), m_points, m_normals, m_uvs, m_indices);
  }

  QkSArray<QkVector3d> m_points;
  QkSArray<QkVector3d> m_normals;
  QkSArray<QkVector2d> m_uvs;
  QkSArray<uint32_t> m_indices;
  QkSArray<QkVector3d>* m_channels[kMaxChannels];
};
