// The kernel's polygon output callbacks: QkPolygonOutputCallback holds the tessellation
// settings and the two counters and receives the polygons, meshes and face wireframes of a
// tessellation; its subclasses write them as DXF, Wavefront OBJ, SLP or SLA text or into a
// kernel mesh. They are not kernel objects: they live on the ordinary heap.
//
// Decisions of the kernel interface layer:
// - The writing itself (OutputPolygon, OutputMesh, OutputFaceWireframe and the subclasses'
//   overrides of them and of CompletedPolygonOutput) is the kernel's; no caller needs it, and
//   the stand-in does not support it.
// - Each file output owns its stream object and deletes it; the file outputs are not copied.
//   A default-constructed file output has no stream.
#pragma once
#include <cstdint>
#include <new>
#include <ostream>

#include "qk/QkKernelTypes.h"
#include "qk/QkMesh.h"
#include "qk/QkSArray.h"
#include "qk/QkTArray.h"
#include "qk/QkVector2d.h"
#include "qk/QkVector3d.h"

class QkContext;
class QkFace;
class QkSurface;

// The form a tessellation is delivered in: 1 polygons (the default); 6 a kernel mesh (set by
// the mesh output's StartFaceTess). The other values are the kernel's.
enum QkPolygonOutputType : int32_t {
  QK_POLYGON_OUTPUT_POLYGONS = 1,
  QK_POLYGON_OUTPUT_MESH = 6,
};

class QkPolygonOutputCallback {
 public:
  QkPolygonOutputCallback()
      : m_outputType(QK_POLYGON_OUTPUT_POLYGONS), m_minFanTriangles(2), m_verticesOutput(0),
        m_polygonsOutput(0), m_generateNormals(1), m_eyePoint(0), m_graphicsFlagB(0),
        m_graphicsFlagA(1), m_graphicsFlagC(0), m_viewVector(0.0, 0.0, 0.0),
        m_values{0.05, 0.2, 0.05}, m_matID(1), m_smooth(0), m_currentFace(nullptr) {}
  // Every setting; both counters start at 0.
  QkPolygonOutputCallback(const QkPolygonOutputCallback& other)
      : m_outputType(other.m_outputType), m_minFanTriangles(other.m_minFanTriangles),
        m_verticesOutput(0), m_polygonsOutput(0), m_generateNormals(other.m_generateNormals),
        m_eyePoint(other.m_eyePoint), m_graphicsFlagB(other.m_graphicsFlagB),
        m_graphicsFlagA(other.m_graphicsFlagA), m_graphicsFlagC(other.m_graphicsFlagC),
        m_viewVector(other.m_viewVector),
        m_values{other.m_values[0], other.m_values[1], other.m_values[2]},
        m_matID(other.m_matID), m_smooth(other.m_smooth), m_currentFace(other.m_currentFace) {}
  // Every field, the counters included.
  QkPolygonOutputCallback& operator=(const QkPolygonOutputCallback&) = default;

  // Slot 1: a new plain callback made as by the copy constructor (whatever the class of this
  // one); null without memory. The context is not used.
  virtual QkPolygonOutputCallback* Copy(const QkContext& context) {
    (void)context;
    return new (std::nothrow) QkPolygonOutputCallback(*this);
  }
  // Slot 2: adds the counters of each callback (null entries skipped) to this one's.
  virtual void CombineResults(const QkTA<QkPolygonOutputCallback*>& others) {
    for (uint32_t i = 0; i < others.GetSize(); ++i) {
      const QkPolygonOutputCallback* other = others[i];
      if (!other) continue;
      m_polygonsOutput += other->m_polygonsOutput;
      m_verticesOutput += other->m_verticesOutput;
    }
  }
  // Slot 3.
  virtual ~QkPolygonOutputCallback() {}
  // Slots 4 to 6.
  virtual int32_t OutputPolygon(uint32_t count, uint32_t flags, QkVector3d* points, QkVector3d* normals, QkVector2d* uvs, QkSurface* surface);  // stub: none
  virtual int32_t OutputMesh(QkTA<uint32_t>& counts, QkTA<uint32_t>& indices, QkTA<QkVector3d>& points, QkTA<QkVector3d>& normals, QkTA<QkVector2d>& uvs, QkSurface* surface, QkTA<int>& flags);  // stub: none
  virtual int32_t OutputFaceWireframe(QkFace* face, const QkTA<uint32_t>& counts, QkTA<QkVector3d>& points);  // stub: none
  // Slots 7 to 11: nothing to do.
  virtual int32_t StartFace(QkFace* face) {
    (void)face;
    return 1000;
  }
  virtual int32_t EndFace() { return 1000; }
  virtual int32_t StartFaceTess(QkFace* face, QkFace* original) {
    (void)face;
    (void)original;
    return 1000;
  }
  virtual int32_t EndFaceTess(int flag) {
    (void)flag;
    return 1000;
  }
  virtual int32_t CompletedPolygonOutput() { return 1000; }

  QkPolygonOutputType GetOutputType() const { return m_outputType; }
  void SetOutputType(QkPolygonOutputType type) { m_outputType = type; }
  uint32_t GetMinFanTriangles() const { return m_minFanTriangles; }
  void SetMinFanTriangles(uint32_t n) { m_minFanTriangles = n; }
  int GetGenerateNormals() const { return m_generateNormals; }
  void SetGenerateNormals(int on) { m_generateNormals = on; }
  uint32_t GetSmooth() const { return m_smooth; }
  void SetSmooth(uint32_t smooth) { m_smooth = smooth; }
  uint32_t GetMatID() const { return m_matID; }
  void SetMatID(uint32_t id) { m_matID = id; }
  QkFace* GetCurrentFace() const { return m_currentFace; }
  void SetCurrentFace(QkFace* face) { m_currentFace = face; }
  void SetGraphicsFlags(int a, int b, int c) {
    m_graphicsFlagA = a;
    m_graphicsFlagB = b;
    m_graphicsFlagC = c;
  }
  // The view vector is a direction.
  void SetViewDirection(const QkVector3d& direction) {
    m_eyePoint = 0;
    m_viewVector = direction;
  }
  // The view vector is an eye point.
  void SetEyePoint(const QkVector3d& eye) {
    m_eyePoint = 1;
    m_viewVector = eye;
  }
  uint32_t GetPolygonsOutputCount() const { return m_polygonsOutput; }
  uint32_t GetNumVerticesOutput() const { return m_verticesOutput; }

 protected:
  QkPolygonOutputType m_outputType;
  uint32_t m_minFanTriangles;
  uint32_t m_verticesOutput;
  uint32_t m_polygonsOutput;
  int m_generateNormals;
  int m_eyePoint;       // 0: the view vector is a direction, 1: an eye point
  int m_graphicsFlagB;  // second argument of SetGraphicsFlags
  int m_graphicsFlagA;  // first argument
  int m_graphicsFlagC;  // third argument
  QkVector3d m_viewVector;
  double m_values[3];  // three further settings of the kernel's
  uint32_t m_matID;
  uint32_t m_smooth;
  QkFace* m_currentFace;
};

// The output of the file writers; the writer owns it (null: none).
using QkPolygonOutputStream = std::ostream;

class QkPolygonDXFOutput : public QkPolygonOutputCallback {
 public:
  QkPolygonDXFOutput() : m_stream(nullptr), m_values{0, 0} {}
  QkPolygonDXFOutput(const QkPolygonDXFOutput&) = delete;
  QkPolygonDXFOutput& operator=(const QkPolygonDXFOutput&) = delete;
  ~QkPolygonDXFOutput() override { delete m_stream; }

 protected:
  QkPolygonOutputStream* m_stream;
  int m_values[2];
};

class QkWavefrontOBJOutput : public QkPolygonOutputCallback {
 public:
  static constexpr uint32_t kBufferSize = 2566;
  QkWavefrontOBJOutput() : m_stream(nullptr), m_values{0, 0, 0}, m_buffer{} {}
  QkWavefrontOBJOutput(const QkWavefrontOBJOutput&) = delete;
  QkWavefrontOBJOutput& operator=(const QkWavefrontOBJOutput&) = delete;
  ~QkWavefrontOBJOutput() override { delete m_stream; }
  int32_t OutputMesh(QkTA<uint32_t>& counts, QkTA<uint32_t>& indices, QkTA<QkVector3d>& points, QkTA<QkVector3d>& normals, QkTA<QkVector2d>& uvs, QkSurface* surface, QkTA<int>& flags) override;  // stub: none
  int32_t CompletedPolygonOutput() override;  // stub: none

 protected:
  QkPolygonOutputStream* m_stream;
  int m_values[3];
  char m_buffer[kBufferSize];
};

class QkPolygonSLPOutput : public QkPolygonOutputCallback {
 public:
  QkPolygonSLPOutput() : m_stream(nullptr), m_words{0, 0, 0} {}
  QkPolygonSLPOutput(const QkPolygonSLPOutput&) = delete;
  QkPolygonSLPOutput& operator=(const QkPolygonSLPOutput&) = delete;
  ~QkPolygonSLPOutput() override { delete m_stream; }
  int32_t OutputPolygon(uint32_t count, uint32_t flags, QkVector3d* points, QkVector3d* normals, QkVector2d* uvs, QkSurface* surface) override;  // stub: none
  int32_t CompletedPolygonOutput() override;  // stub: none

 protected:
  QkPolygonOutputStream* m_stream;
  uint64_t m_words[3];
};

class QkPolygonSLAOutput : public QkPolygonOutputCallback {
 public:
  QkPolygonSLAOutput() : m_stream(nullptr), m_words{0, 0}, m_values{0, 0} {}
  QkPolygonSLAOutput(const QkPolygonSLAOutput&) = delete;
  QkPolygonSLAOutput& operator=(const QkPolygonSLAOutput&) = delete;
  // The stream, then the point array (by its own destructor).
  ~QkPolygonSLAOutput() override { delete m_stream; }
  int32_t OutputPolygon(uint32_t count, uint32_t flags, QkVector3d* points, QkVector3d* normals, QkVector2d* uvs, QkSurface* surface) override;  // stub: none
  // Counts the polygons (entries of `counts`) and the points; writes nothing.
  int32_t OutputMesh(QkTA<uint32_t>& counts, QkTA<uint32_t>& indices, QkTA<QkVector3d>& points,
                     QkTA<QkVector3d>& normals, QkTA<QkVector2d>& uvs, QkSurface* surface,
                     QkTA<int>& flags) override {
    (void)indices;
    (void)normals;
    (void)uvs;
    (void)surface;
    (void)flags;
    m_polygonsOutput += counts.GetSize();
    m_verticesOutput += points.GetSize();
    return 1000;
  }
  int32_t CompletedPolygonOutput() override;  // stub: none

 protected:
  QkPolygonOutputStream* m_stream;
  uint64_t m_words[2];
  int m_values[2];
  QkTA<QkVector3d> m_points;
};

// The output that fills a kernel mesh. It does not own the mesh, the UVW projectors or their
// array.
class QkPolygonToMESHOutput : public QkPolygonOutputCallback {
 public:
  QkPolygonToMESHOutput()
      : m_words{}, m_mesh(nullptr), m_words2{}, m_values{}, m_parameterization(0),
        m_values2{}, m_faceTessValue(0), m_words3{}, m_value(0), m_uvwProjectors(nullptr),
        m_maxChannel(0), m_word(0) {}
  // The base copy (counters 0), then every field.
  QkPolygonToMESHOutput(const QkPolygonToMESHOutput&) = default;
  QkPolygonToMESHOutput& operator=(const QkPolygonToMESHOutput&) = default;
  ~QkPolygonToMESHOutput() override {}

  int32_t OutputMesh(QkTA<uint32_t>& counts, QkTA<uint32_t>& indices, QkTA<QkVector3d>& points, QkTA<QkVector3d>& normals, QkTA<QkVector2d>& uvs, QkSurface* surface, QkTA<int>& flags) override;  // stub: none
  int32_t CompletedPolygonOutput() override;  // stub: none
  using QkPolygonOutputCallback::EndFaceTess;
  using QkPolygonOutputCallback::StartFaceTess;
  // Slot 12: starts filling `mesh` (emptied first); `value` is kept for the face's
  // tessellation; no UVW projectors, maximum channel 0, output type 6.
  virtual int32_t StartFaceTess(QkMesh* mesh, int value) {
    m_mesh = mesh;
    if (mesh) mesh->Clear();
    m_faceTessValue = value;
    m_uvwProjectors = nullptr;
    m_maxChannel = 0;
    m_outputType = QK_POLYGON_OUTPUT_MESH;
    return 1000;
  }
  // Slot 13.
  virtual int32_t EndFaceTess();  // stub: none

  void SetUVWProjectors(QkSArray<QkUVWProjector*>* projectors) { m_uvwProjectors = projectors; }
  void SetMaxChannel(uint32_t channel) { m_maxChannel = channel; }
  void SetParameterization(uint32_t parameterization) { m_parameterization = parameterization; }
  QkMesh* GetMesh() const { return m_mesh; }
  QkSArray<QkUVWProjector*>* GetUVWProjectors() const { return m_uvwProjectors; }
  uint32_t GetMaxChannel() const { return m_maxChannel; }
  uint32_t GetParameterization() const { return m_parameterization; }
  int GetFaceTessValue() const { return m_faceTessValue; }

 protected:
  uint64_t m_words[6];
  QkMesh* m_mesh;  // the mesh being filled
  uint64_t m_words2[2];
  uint32_t m_values[4];
  uint32_t m_parameterization;
  uint32_t m_values2[2];
  int32_t m_faceTessValue;  // the value passed with the mesh to StartFaceTess
  uint64_t m_words3[5];
  uint32_t m_value;
  QkSArray<QkUVWProjector*>* m_uvwProjectors;
  uint32_t m_maxChannel;
  uint64_t m_word;
};
