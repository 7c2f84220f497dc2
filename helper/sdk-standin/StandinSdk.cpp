// Stand-in SketchUpReader.dll: the application object, face geometry
// (triangle meshes, edge chains, loops, texture coordinates) and texture
// files.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "StandinObjects.h"

namespace standin {

// Converts through the ANSI code page in two passes: the first call only measures the wide length,
// SysAllocStringLen reserves that many characters plus a terminator, and the second call fills
// them. Empty or unconvertible text yields an allocated zero-length BSTR rather than null, unless
// the allocation itself fails.
BSTR MakeBstr(const std::string& text) {
  int needed = MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
  BSTR result = SysAllocStringLen(nullptr, static_cast<UINT>(needed > 0 ? needed : 0));
  if (result != nullptr && needed > 0)
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), result, needed);
  return result;
}

// Reverse of MakeBstr. A null BSTR gives an empty string, and the length comes from SysStringLen,
// so embedded null characters are converted too instead of ending the text.
static std::string FromBstr(BSTR text) {
  if (text == nullptr) return {};
  int length = static_cast<int>(SysStringLen(text));
  int needed = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<size_t>(needed > 0 ? needed : 0), '\0');
  if (needed > 0) WideCharToMultiByte(CP_ACP, 0, text, length, result.data(), needed, nullptr, nullptr);
  return result;
}

// Type picks the variant kind: 'u' unsigned, 'b' boolean, 'd' double, 's' string, and any other
// letter a signed long. Integers parse with base 0, so "0x10" gives 16 and "010" gives 8, while
// unparsable text gives 0.
void Value::ToVariant(VARIANT* out) const {
  VariantInit(out);
  switch (Type) {
    case 'u':
      out->vt = VT_UI4;
      out->ulVal = static_cast<ULONG>(std::strtoul(Text.c_str(), nullptr, 0));
      break;
    case 'b':
      out->vt = VT_BOOL;
      // Only exactly "1" or "true" count as true; "TRUE" or "yes" give false.
      out->boolVal = (Text == "1" || Text == "true") ? VARIANT_TRUE : VARIANT_FALSE;
      break;
    case 'd':
      out->vt = VT_R8;
      out->dblVal = std::strtod(Text.c_str(), nullptr);
      break;
    case 's':
      out->vt = VT_BSTR;
      // The variant holds the only reference to this new BSTR, so whoever receives it releases it
      // with VariantClear.
      out->bstrVal = MakeBstr(Text);
      break;
    default:
      out->vt = VT_I4;
      out->lVal = static_cast<LONG>(std::strtol(Text.c_str(), nullptr, 0));
      break;
  }
}

// Writes a single text line naming the texture rather than image data. WriteFails returns E_FAIL
// before any file is opened or created.
HRESULT STDMETHODCALLTYPE Texture::WriteToFile(BSTR path) {
  if (WriteFails) return E_FAIL;
  std::string target = FromBstr(path);
  // Binary mode with truncation, so an existing file at the path is replaced.
  FILE* file = std::fopen(target.c_str(), "wb");
  if (file == nullptr) return E_FAIL;
  std::fprintf(file, "texture %s\n", FileName.c_str());
  std::fclose(file);
  return S_OK;
}

namespace {

class Vector final : public ISkpVector {
  STANDIN_UNKNOWN(ISkpVector)
  SkpPoint3d V{};
  HRESULT STDMETHODCALLTYPE Get(double* x, double* y, double* z) override {
    *x = V.x;
    *y = V.y;
    *z = V.z;
    return S_OK;
  }

 private:
  void* Offer(REFIID) { return nullptr; }
};

// The outline triangulated as a fan around its first point.
class Mesh final : public ISkpMesh {
  STANDIN_UNKNOWN(ISkpMesh)
  std::vector<SkpPoint3d> Points;
  SkpPoint3d Normal{0, 0, 1};
  // A fan over n outline points has n - 2 triangles, e.g. 5 points give 3 polygons. Fewer than
  // three points give zero, and every index lookup then fails.
  HRESULT STDMETHODCALLTYPE GetPolygonCount(long* count) override {
    *count = Points.size() >= 3 ? static_cast<long>(Points.size() - 2) : 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPoint(long polygon, long corner, SkpPoint3d* point) override {
    long index = 0;
    HRESULT hr = GetPointIndex(polygon, corner, &index);
    if (FAILED(hr)) return hr;
    *point = Points[static_cast<size_t>(index - 1)];
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPointIndex(long polygon, long corner, long* index) override {
    long count = 0;
    GetPolygonCount(&count);
    // Polygons and corners are 1-based. Corner 1 is always point 1, the fan centre, and corners 2
    // and 3 are points polygon + 1 and polygon + 2: polygon 2, corner 3 gives index 4, which
    // GetPoint reads as Points[3].
    if (polygon < 1 || polygon > count || corner < 1 || corner > 3) return E_INVALIDARG;
    *index = corner == 1 ? 1 : polygon + corner - 1;
    return S_OK;
  }
  // The index is only range-checked against 1..Points.size(); every valid index gets a new Vector
  // carrying the same face normal.
  HRESULT STDMETHODCALLTYPE GetNormal(long index, ISkpVector** normal) override {
    if (index < 1 || static_cast<size_t>(index) > Points.size()) return E_INVALIDARG;
    Vector* vector = new Vector;
    vector->V = Normal;
    *normal = vector;
    return S_OK;
  }

 private:
  void* Offer(REFIID) { return nullptr; }
};

class UvMapper final : public ISkpUvMapper {
  STANDIN_UNKNOWN(ISkpUvMapper)
  // Front: (x, y) with q = 1; back: (2y, 2x) with q = 2.
  HRESULT STDMETHODCALLTYPE GetFrontUvq(double x, double y, double, double* u, double* v, double* q) override {
    *u = x;
    *v = y;
    *q = 1.0;
    return S_OK;
  }
  // Once ProcessFaces divides u and v by q, the back side resolves to (y, x).
  HRESULT STDMETHODCALLTYPE GetBackUvq(double x, double y, double, double* u, double* v, double* q) override {
    *u = 2.0 * y;
    *v = 2.0 * x;
    *q = 2.0;
    return S_OK;
  }

 private:
  void* Offer(REFIID) { return nullptr; }
};

class Segment final : public ISkpSegment {
  STANDIN_UNKNOWN(ISkpSegment)
  SkpPoint3d Start{}, End{};
  HRESULT STDMETHODCALLTYPE GetStart(SkpPoint3d* point) override {
    *point = Start;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetEnd(SkpPoint3d* point) override {
    *point = End;
    return S_OK;
  }

 private:
  void* Offer(REFIID) { return nullptr; }
};

class EdgeChain final : public ISkpEdgeChain {
  STANDIN_UNKNOWN(ISkpEdgeChain)
  std::vector<SkpRef<ISkpSegment>> Segments;
  HRESULT STDMETHODCALLTYPE GetSegments(ISkpSegments** segments) override { return HandOutList(Segments, segments); }

 private:
  void* Offer(REFIID) { return nullptr; }
};

class Vertex final : public ISkpVertex {
  STANDIN_UNKNOWN(ISkpVertex)
  SkpPoint3d P{};
  HRESULT STDMETHODCALLTYPE GetX(double* x) override {
    *x = P.x;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetY(double* y) override {
    *y = P.y;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetZ(double* z) override {
    *z = P.z;
    return S_OK;
  }

 private:
  void* Offer(REFIID) { return nullptr; }
};

class Loop final : public ISkpLoop {
  STANDIN_UNKNOWN(ISkpLoop)
  std::vector<SkpPoint3d> Points;
  HRESULT STDMETHODCALLTYPE GetVertexCount(long* count) override {
    *count = static_cast<long>(Points.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetVertex(long index, ISkpVertex** vertex) override {
    // Unlike the mesh, loop vertex indexes are 0-based, 0..size-1.
    if (index < 0 || static_cast<size_t>(index) >= Points.size()) return E_INVALIDARG;
    Vertex* created = new Vertex;
    created->P = Points[static_cast<size_t>(index)];
    *vertex = created;
    return S_OK;
  }

 private:
  void* Offer(REFIID) { return nullptr; }
};

class TextureWriter final : public ISkpTextureWriter {
  STANDIN_UNKNOWN(ISkpTextureWriter)

 private:
  void* Offer(REFIID iid) {
    // Answers only IID_SkpTextureWriter; the object adds no methods beyond that interface.
    if (IsEqualGUID(iid, IID_SkpTextureWriter)) return static_cast<ISkpTextureWriter*>(this);
    return nullptr;
  }
};

// One object serves as both the application and the model opener; Offer maps each interface id to
// the matching base.
class Application final : public ISkpApplication, public ISkpModelOpener {
  STANDIN_UNKNOWN(ISkpApplication)
  bool WriterFails = false;
  HRESULT STDMETHODCALLTYPE GetTextureWriter(IUnknown** writer) override {
    if (WriterFails) return E_FAIL;
    *writer = static_cast<ISkpTextureWriter*>(new TextureWriter);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OpenModel(BSTR path, ISkpModel** model) override {
    if (model == nullptr) return E_POINTER;
    *model = nullptr;
    Model* read = ReadFixture(FromBstr(path));
    if (read == nullptr) return E_FAIL;
    WriterFails = read->Fail.TextureWriter;
    *model = static_cast<ISkpModel*>(read);
    return S_OK;
  }

 private:
  void* Offer(REFIID iid) {
    if (IsEqualGUID(iid, IID_SkpApplication)) return static_cast<ISkpApplication*>(this);
    if (IsEqualGUID(iid, IID_SkpModelOpener)) return static_cast<ISkpModelOpener*>(this);
    return nullptr;
  }
};

}  // namespace

// Builds one closed chain from the outline: each point joins the next and the last wraps to the
// first, so 4 points give 4 segments. NoChains or fewer than two points yield an empty list.
HRESULT STDMETHODCALLTYPE Face::GetEdgeChains(ISkpEdgeChains** chains) {
  std::vector<SkpRef<ISkpEdgeChain>> list;
  if (!NoChains && Outline.size() >= 2) {
    EdgeChain* chain = new EdgeChain;
    for (size_t i = 0; i < Outline.size(); ++i) {
      Segment* segment = new Segment;
      segment->Start = Outline[i];
      segment->End = Outline[(i + 1) % Outline.size()];
      chain->Segments.push_back(SkpRef<ISkpSegment>::Adopt(segment));
    }
    list.push_back(SkpRef<ISkpEdgeChain>::Adopt(chain));
  }
  return HandOutList(list, chains);
}

// Always exactly one loop holding the whole outline, even when the outline is empty.
HRESULT STDMETHODCALLTYPE Face::GetLoops(ISkpLoops** loops) {
  Loop* loop = new Loop;
  loop->Points = Outline;
  std::vector<SkpRef<ISkpLoop>> list{SkpRef<ISkpLoop>::Adopt(loop)};
  return HandOutList(list, loops);
}

// The level and writer arguments are ignored. The normal is the normalized cross product of the
// first two edges from point 0: a=(0,0,0), b=(1,0,0), c=(0,1,0) give (0,0,1). Collinear or fewer
// than three points keep the default (0,0,1).
HRESULT STDMETHODCALLTYPE Face::GetMesh(long, IUnknown*, ISkpMesh** mesh) {
  Mesh* created = new Mesh;
  created->Points = Outline;
  if (Outline.size() >= 3) {
    const SkpPoint3d& a = Outline[0];
    const SkpPoint3d& b = Outline[1];
    const SkpPoint3d& c = Outline[2];
    double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    SkpPoint3d n{uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
    double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (length > 0) created->Normal = {n.x / length, n.y / length, n.z / length};
  }
  *mesh = created;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE Face::GetUvMapper(VARIANT_BOOL, VARIANT_BOOL, IUnknown*, ISkpUvMapper** mapper) {
  *mapper = new UvMapper;
  return S_OK;
}

// The mapper is only checked for null; the mesh is the plain fan, and texture coordinates come
// from querying the mapper itself.
HRESULT STDMETHODCALLTYPE Face::GetMappedMesh(long flags, ISkpUvMapper* mapper, ISkpMesh** mesh) {
  if (mapper == nullptr) return E_POINTER;
  return GetMesh(flags, nullptr, mesh);
}

Model::~Model() {
  // The destructor body runs before members are destroyed, so every definition is cleared while
  // the model is still whole.
  for (auto& definition : Definitions) definition->Clear();
}

}  // namespace standin

#ifndef STANDIN_WITHOUT_ENTRY
// Exported entry point: hands out a new Application as its application interface, or E_POINTER for
// a null out-pointer.
extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE GetSketchUpSkpApplication(void** application) {
  if (application == nullptr) return E_POINTER;
  *application = static_cast<pondrel::sdk::ISkpApplication*>(new standin::Application);
  return S_OK;
}
#else
// A library without the entry point, for the test of a broken installation.
extern "C" __declspec(dllexport) int StandinWithoutEntry() { return 0; }
#endif
