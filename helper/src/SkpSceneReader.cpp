// Model loading, the version probe, the SDK binding and small helpers.
#include "SkpSceneReader.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "SkpHelperUi.h"

namespace pondrel {

using namespace sdk;

bool CopyRequestRecord(const void* data, size_t size, SkpSettings& settings) {
  if (data == nullptr || size < kRequestMinSize) return false;
  const char* bytes = static_cast<const char*>(data);
  auto readInt = [bytes](size_t offset) {
    int32_t value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
  };
  const char* folder = bytes + offsetof(SkpRequestRecord, TextureFolder);
  const void* folderEnd = std::memchr(folder, 0, kPathSize);
  const char* path = bytes + kRequestFixedSize;
  size_t pathRoom = size - kRequestFixedSize;
  if (pathRoom > kPathSize) pathRoom = kPathSize;
  const void* pathEnd = std::memchr(path, 0, pathRoom);
  if (folderEnd == nullptr || pathEnd == nullptr) return false;

  SkpSettings copy;
  copy.SkipHidden = readInt(offsetof(SkpRequestRecord, SkipHidden));
  copy.KeepOwnLayer = readInt(offsetof(SkpRequestRecord, KeepOwnLayer));
  copy.ReadViews = readInt(offsetof(SkpRequestRecord, ReadViews));
  copy.TextureFolder.assign(folder, static_cast<const char*>(folderEnd));
  copy.TwoSided = readInt(offsetof(SkpRequestRecord, TwoSided));
  copy.InheritParentLayer = readInt(offsetof(SkpRequestRecord, InheritParentLayer));
  copy.ReadEdges = readInt(offsetof(SkpRequestRecord, ReadEdges));
  copy.TextureCoordinates = readInt(offsetof(SkpRequestRecord, TextureCoordinates));
  copy.ReadMaterials = readInt(offsetof(SkpRequestRecord, ReadMaterials));
  copy.TextureFiles = readInt(offsetof(SkpRequestRecord, TextureFiles));
  copy.ReadPoints = readInt(offsetof(SkpRequestRecord, ReadPoints));
  copy.MeshPerMaterialPair = readInt(offsetof(SkpRequestRecord, MeshPerMaterialPair));
  copy.ModelPath.assign(path, static_cast<const char*>(pathEnd));
  settings = std::move(copy);
  return true;
}

std::string SkpTakeString(BSTR text) {
  std::string result;
  if (text != nullptr) {
    int length = static_cast<int>(SysStringLen(text));
    if (length > 0) {
      int needed = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
      if (needed > 0) {
        result.resize(static_cast<size_t>(needed));
        WideCharToMultiByte(CP_ACP, 0, text, length, result.data(), needed, nullptr, nullptr);
      }
    }
    SysFreeString(text);
  }
  // A name ends at its first zero, as in a fixed text field.
  size_t zero = result.find('\0');
  if (zero != std::string::npos) result.resize(zero);
  return result;
}

static BSTR MakeOleString(const std::string& text) {
  int needed = MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
  BSTR result = SysAllocStringLen(nullptr, static_cast<UINT>(needed > 0 ? needed : 0));
  if (result != nullptr && needed > 0)
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), result, needed);
  return result;
}

void SkpCopyField(char* field, size_t size, const std::string& text) {
  std::memset(field, 0, size);
  size_t length = text.size() < size ? text.size() : size - 1;
  std::memcpy(field, text.data(), length);
}

int32_t SkpEntityId(IUnknown* element) {
  if (element == nullptr) return -1;
  SkpRef<IUnknown> holder;
  element->AddRef();
  holder = SkpRef<IUnknown>::Adopt(element);
  SkpRef<ISkpEntity> entity = holder.Query<ISkpEntity>(IID_SkpEntity);
  if (!entity) return -1;
  long id = -1;
  entity->GetEntityId(&id);
  return static_cast<int32_t>(id);
}

int32_t ReadSkpVersion(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rt");
  if (file == nullptr) return 0;
  char buffer[64] = {};
  std::fread(buffer, 1, sizeof buffer, file);
  std::fclose(file);
  for (int i = 0; i < 62; ++i) {
    if (buffer[i] == '{') return static_cast<int32_t>(static_cast<signed char>(buffer[i + 2])) - '0';
  }
  return 0;
}

SkpRef<ISkpApplication> LoadSketchUpSdk() {
  HMODULE library = LoadLibraryA(kSdkLibraryName);
  if (library == nullptr) {
    DWORD error = GetLastError();
    char system[256] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, system, sizeof system,
                   nullptr);
    char text[256];
    std::snprintf(text, sizeof text, "The error was: %d\n%s", static_cast<int>(error), system);
    ShowHelperMessageBox(text, "Lumora Sketchup Importer");
    return {};
  }
  auto entry =
      reinterpret_cast<GetSketchUpSkpApplicationFn>(reinterpret_cast<void*>(GetProcAddress(library, kSdkEntryName)));
  if (entry == nullptr) return {};
  void* raw = nullptr;
  entry(&raw);
  return SkpRef<ISkpApplication>::Adopt(static_cast<ISkpApplication*>(raw));
}

SkpSceneReader::SkpSceneReader() { ShadowInfo.BoxDiagonal = 1000.0f; }

SkpSceneReader::~SkpSceneReader() = default;

bool SkpSceneReader::Strict(HRESULT hr) {
  if (FAILED(hr)) {
    m_SdkFailed = true;
    return false;
  }
  return true;
}

int32_t SkpSceneReader::Load(bool suppressFinalReport) {
  int32_t result = LoadModel();
  if (!suppressFinalReport && result == SKPLOAD_OK && ProgressSink != nullptr) ProgressSink->Notify(7, 0, 0, 0);
  return result;
}

int32_t SkpSceneReader::LayerOf(IUnknown* element) const {
  SkpRef<IUnknown> holder;
  element->AddRef();
  holder = SkpRef<IUnknown>::Adopt(element);
  SkpRef<ISkpDrawingElement> drawing = holder.Query<ISkpDrawingElement>(IID_SkpDrawingElement);
  if (!drawing) return -1;
  SkpRef<ISkpLayer> layer;
  drawing->GetLayer(layer.Out());
  return SkpEntityId(layer.Get());
}

bool SkpSceneReader::IsVisible(IUnknown* element, int32_t layer, int32_t depth, bool parentVisible) const {
  if (!parentVisible) return false;
  bool visible = LayerVisible(layer);
  if (!Layers.empty() && layer == Layers.front().LayerIndex && depth > 0) visible = true;
  if (!visible) return false;
  SkpRef<IUnknown> holder;
  element->AddRef();
  holder = SkpRef<IUnknown>::Adopt(element);
  SkpRef<ISkpDrawingElement> drawing = holder.Query<ISkpDrawingElement>(IID_SkpDrawingElement);
  VARIANT_BOOL own = VARIANT_FALSE;
  if (drawing) drawing->GetVisible(&own);
  return own != VARIANT_FALSE;
}

void SkpSceneReader::CountFaces(ISkpEntities* entities, int32_t& counter, bool parentVisible, int32_t depth) {
  if (Aborted() || entities == nullptr || m_SdkFailed) return;
  // A component that contains itself is caught by the walk; counting stops
  // at the same depth so that it ends too.
  if (depth > kMaxNestingDepth) return;
  SkpRef<ISkpGroups> groups;
  entities->GetGroups(groups.Out());
  long count = 0;
  if (groups) groups->GetCount(&count);
  for (long i = 0; i < count && !Aborted(); ++i) {
    SkpRef<ISkpGroup> group;
    groups->GetItem(i, group.Out());
    if (!group) continue;
    bool visible = IsVisible(group.Get(), LayerOf(group.Get()), depth, parentVisible);
    if (Settings.SkipHidden && !visible) continue;
    SkpRef<ISkpEntities> inner = group.Query<ISkpEntities>(IID_SkpEntities);
    if (inner) CountFaces(inner.Get(), counter, visible, depth + 1);
  }
  SkpRef<ISkpInstances> instances;
  entities->GetInstances(instances.Out());
  count = 0;
  if (instances) instances->GetCount(&count);
  for (long i = 0; i < count && !Aborted(); ++i) {
    SkpRef<ISkpInstance> instance;
    instances->GetItem(i, instance.Out());
    if (!instance) continue;
    bool visible = IsVisible(instance.Get(), LayerOf(instance.Get()), depth, parentVisible);
    if (Settings.SkipHidden && !visible) continue;
    SkpRef<ISkpDefinition> definition;
    instance->GetDefinition(definition.Out());
    SkpRef<ISkpEntities> inner = definition.Query<ISkpEntities>(IID_SkpEntities);
    if (inner) CountFaces(inner.Get(), counter, visible, depth + 1);
  }
  SkpRef<ISkpFaces> faces;
  if (!Strict(entities->GetFaces(faces.Out()))) return;
  count = 0;
  if (faces && !Strict(faces->GetCount(&count))) return;
  counter += static_cast<int32_t>(count);
}

int32_t SkpSceneReader::LoadModel() {
  if (ProgressSink != nullptr) ProgressSink->Notify(1, 0, 0, 0);
  if (!Application) return SKPLOAD_NO_SDK;
  FileVersion = ReadSkpVersion(Settings.ModelPath);
  if (FileVersion > 7) return SKPLOAD_VERSION;

  SkpRef<ISkpModelOpener> opener = Application.Query<ISkpModelOpener>(IID_SkpModelOpener);
  if (opener) {
    BSTR path = MakeOleString(Settings.ModelPath);
    if (FAILED(opener->OpenModel(path, Model.Out()))) Model.Reset();
    SysFreeString(path);
  }
  SkpRef<IUnknown> writer;
  if (!Strict(Application->GetTextureWriter(writer.Out()))) return SKPLOAD_SDK_FAILURE;
  TextureWriter = writer.Query<IUnknown>(IID_SkpTextureWriter);
  // A model that cannot be opened is an error, not an empty scene.
  if (!Model) return SKPLOAD_NOT_OPENED;

  FacesProcessed = FacesSinceReport = VerticesStored = TrianglesStored = 0;
  ReadRenderingOptions();
  if (ProgressSink != nullptr) ProgressSink->Notify(0, 0, 0, 0);
  if (!Aborted()) ReadNamedViews();
  if (!Aborted()) ReadLayerList();
  if (!Aborted()) ReadMaterialLists();
  ReadShadowInfo();
  if (m_SdkFailed) return SKPLOAD_SDK_FAILURE;

  SkpRef<ISkpBoundingBox> box;
  if (!Strict(Model->GetBoundingBox(box.Out()))) return SKPLOAD_SDK_FAILURE;
  if (box) {
    SkpPoint3d a{}, b{};
    if (!Strict(box->GetMin(&a)) || !Strict(box->GetMax(&b))) return SKPLOAD_SDK_FAILURE;
    ShadowInfo.BoxCorner[0] = a.x;
    ShadowInfo.BoxCorner[1] = a.y;
    ShadowInfo.BoxCorner[2] = 0.0;
    double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    ShadowInfo.BoxDiagonal = static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
  }
  if (Aborted()) return SKPLOAD_STOPPED;

  SkpRef<ISkpEntities> entities = Model.Query<ISkpEntities>(IID_SkpEntities);
  FaceTotal = 0;
  CountFaces(entities.Get(), FaceTotal, true, 0);
  if (m_SdkFailed) return SKPLOAD_SDK_FAILURE;
  ReportStep = FaceTotal / 340;
  if (ProgressSink != nullptr) {
    ProgressSink->Notify(3, 0, 0, 0);
    ProgressSink->Notify(4, FacesProcessed, VerticesStored, TrianglesStored);
    ProgressSink->Notify(5, FaceTotal, 0, 0);
  }
  if (Aborted()) return SKPLOAD_STOPPED;

  Root = std::make_unique<SkpNode>(NextNodeId++);
  int32_t result = WalkModelEntities(*this, entities.Get());
  if (result == SKPLOAD_OK && m_SdkFailed) result = SKPLOAD_SDK_FAILURE;
  return result;
}

}  // namespace pondrel
