// Model loading, the version probe, the SDK binding and small helpers.
#include "SkpSceneReader.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "SkpHelperUi.h"

namespace pondrel {

using namespace sdk;

// Integers are read by memcpy at the offsets of SkpRequestRecord, so the received buffer need not
// be aligned for int32_t. Settings is written only after both strings are found terminated, so a
// refused record leaves it as it was.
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
  // The model path follows the fixed part. Its zero is searched only in the bytes that actually
  // arrived, capped at kPathSize. For example, with size = kRequestFixedSize + 10, just those 10
  // bytes are searched, and a path with no zero among them refuses the record.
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

// The first WideCharToMultiByte call only measures the ANSI text and the second writes it. The
// BSTR is freed whenever it is non-null, including when it is empty.
std::string SkpTakeString(BSTR text, bool whole) {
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
  if (!whole && zero != std::string::npos) result.resize(zero);
  return result;
}

// The conversion is measured first, then written into a BSTR of exactly that many characters. An
// empty text gives needed 0 and so a zero-length string, not null, unless the allocation fails.
BSTR SkpMakeOleString(const std::string& text) {
  int needed = MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
  BSTR result = SysAllocStringLen(nullptr, static_cast<UINT>(needed > 0 ? needed : 0));
  if (result != nullptr && needed > 0)
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), result, needed);
  return result;
}

bool SkpEqualNoCase(std::string_view a, std::string_view b) {
  // Letters folded in ASCII only: a linguistic comparison would ignore some
  // characters (hyphens, apostrophes) and depend on the user's locale.
  if (a.size() != b.size()) return false;
  auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  for (size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

// The whole field is zeroed first and at most size - 1 bytes are copied, so the last byte stays
// zero. For example, size 8 and text "abcdefghij" store "abcdefg" followed by a zero.
void SkpCopyField(char* field, size_t size, const std::string& text) {
  std::memset(field, 0, size);
  size_t length = text.size() < size ? text.size() : size - 1;
  std::memcpy(field, text.data(), length);
}

// Null elements and elements without the entity interface give -1. The result of GetEntityId is
// not checked, so a call that leaves id untouched also reports -1.
int32_t SkpEntityId(IUnknown* element) {
  SkpRef<ISkpEntity> entity = SkpQuery<ISkpEntity>(element, IID_SkpEntity);
  if (!entity) return -1;
  long id = -1;
  entity->GetEntityId(&id);
  return static_cast<int32_t>(id);
}

// Only the first 64 bytes are read, and the buffer starts zeroed. The loop stops at 62 so that
// buffer[i + 2] stays inside the buffer. For example, if the bytes after '{' are "x7", the result
// is 7. A file with no '{' in that range gives 0.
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

// If the library cannot be loaded, the system error text is allocated by FormatMessageA, shown
// with its code, and freed. A missing entry point returns empty without any message. The library
// handle is never released here, so the SDK stays loaded for as long as the returned object is
// used.
SkpRef<ISkpApplication> LoadSketchUpSdk() {
  HMODULE library = LoadLibraryA(kSdkLibraryName);
  if (library == nullptr) {
    DWORD error = GetLastError();
    // The system's text in a buffer of its own size, so that a long text is
    // cut below rather than lost.
    char* system = nullptr;
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   error, 0, reinterpret_cast<char*>(&system), 0, nullptr);
    char text[256];  // at most 255 characters
    std::snprintf(text, sizeof text, "The error was: %d\n%s", static_cast<int>(error), system != nullptr ? system : "");
    if (system != nullptr) LocalFree(system);
    ShowHelperMessageBox(text, "Lumora Sketchup Importer");
    return {};
  }
  auto entry =
      reinterpret_cast<GetSketchUpSkpApplicationFn>(reinterpret_cast<void*>(GetProcAddress(library, kSdkEntryName)));
  if (entry == nullptr) return {};
  void* raw = nullptr;
  entry(&raw);
  // Adopt takes over the reference that the entry point wrote into raw, the same way SkpQuery
  // hands over the reference it adds. A null raw gives an empty result.
  return SkpRef<ISkpApplication>::Adopt(static_cast<ISkpApplication*>(raw));
}

// The diagonal starts at 1000, so a model that reports no bounding box still has a nonzero extent
// in ShadowInfo.
SkpSceneReader::SkpSceneReader() { ShadowInfo.BoxDiagonal = 1000.0f; }

SkpSceneReader::~SkpSceneReader() = default;

// The failure flag is sticky. Once set, CountFaces stops walking, and LoadModel and CountAndWalk
// turn their result into SKPLOAD_SDK_FAILURE. Calls not passed through Strict do not set it.
bool SkpSceneReader::Strict(HRESULT hr) {
  if (FAILED(hr)) {
    m_SdkFailed = true;
    return false;
  }
  return true;
}

// The final report (code 7) is sent only on success and only when the caller does not suppress it.
int32_t SkpSceneReader::Load(bool suppressFinalReport) {
  int32_t result = LoadModel();
  if (!suppressFinalReport && result == SKPLOAD_OK && ProgressSink != nullptr) ProgressSink->Notify(7, 0, 0, 0);
  return result;
}

// GetLayer's result is not checked. A layer left empty goes through SkpEntityId and yields -1, as
// a non-drawing element does.
int32_t SkpSceneReader::LayerOf(IUnknown* element) const {
  SkpRef<ISkpDrawingElement> drawing = SkpQuery<ISkpDrawingElement>(element, IID_SkpDrawingElement);
  if (!drawing) return -1;
  SkpRef<ISkpLayer> layer;
  drawing->GetLayer(layer.Out());
  return SkpEntityId(layer.Get());
}

// A hidden parent hides everything below it. Inside any group or instance (depth > 0), the first
// layer of the list counts as visible whatever its own setting. After that, the element's own flag
// decides, and an element that is not a drawing element stays at VARIANT_FALSE, so it is treated
// as hidden.
bool SkpSceneReader::IsVisible(IUnknown* element, int32_t layer, int32_t depth, bool parentVisible) const {
  if (!parentVisible) return false;
  bool visible = LayerVisible(layer);
  if (!Layers.empty() && layer == Layers.front().LayerIndex && depth > 0) visible = true;
  if (!visible) return false;
  SkpRef<ISkpDrawingElement> drawing = SkpQuery<ISkpDrawingElement>(element, IID_SkpDrawingElement);
  VARIANT_BOOL own = VARIANT_FALSE;
  if (drawing) drawing->GetVisible(&own);
  return own != VARIANT_FALSE;
}

// Nested groups, then instances, are counted before this list's own faces. A nested list is
// counted again each time it is reached, so a definition used by three instances adds its faces
// three times. The faces of every list that is reached are counted; ForEachNested decides which
// nested lists are reached.
void SkpSceneReader::CountFaces(ISkpEntities* entities, int32_t& counter, bool parentVisible, int32_t depth) {
  if (Aborted() || entities == nullptr || m_SdkFailed) return;
  // A list that cannot be entered (a component that contains itself) is
  // not counted; the walk reports it.
  auto count = [&](const SkpNested& nested) -> int32_t {
    // Returning 1 makes ForEachNested stop, and that non-zero result ends this call before the
    // local faces are added.
    if (Aborted()) return 1;
    if (Nesting.Enter(nested.Entities.Get())) {
      CountFaces(nested.Entities.Get(), counter, nested.Visible, depth + 1);
      Nesting.Leave();
    }
    return 0;
  };
  if (ForEachNested(entities, NestedKind::Groups, depth, parentVisible, count) != 0) return;
  if (ForEachNested(entities, NestedKind::Instances, depth, parentVisible, count) != 0) return;
  SkpRef<ISkpFaces> faces;
  if (!Strict(entities->GetFaces(faces.Out()))) return;
  long faceCount = 0;
  // A successful GetFaces that returns no object adds nothing.
  if (faces && !Strict(faces->GetCount(&faceCount))) return;
  counter += static_cast<int32_t>(faceCount);
}

// The order of steps matters here. The version probe refuses files above 7 before the SDK opens
// them. The texture writer is fetched before the model is checked, so a failure to fetch it wins
// over SKPLOAD_NOT_OPENED. A missing opener leaves Model empty.
int32_t SkpSceneReader::LoadModel() {
  if (ProgressSink != nullptr) ProgressSink->Notify(1, 0, 0, 0);
  if (!Application) return SKPLOAD_NO_SDK;
  FileVersion = ReadSkpVersion(Settings.ModelPath);
  if (FileVersion > 7) return SKPLOAD_VERSION;

  SkpRef<ISkpModelOpener> opener = Application.Query<ISkpModelOpener>(IID_SkpModelOpener);
  if (opener) {
    BSTR path = SkpMakeOleString(Settings.ModelPath);
    if (FAILED(opener->OpenModel(path, Model.Out()))) Model.Reset();
    SysFreeString(path);
  }
  SkpRef<IUnknown> writer;
  if (!Strict(Application->GetTextureWriter(writer.Out()))) return SKPLOAD_SDK_FAILURE;
  TextureWriter = writer.Query<IUnknown>(IID_SkpTextureWriter);
  // A model that cannot be opened is an error, not an empty scene.
  if (!Model) return SKPLOAD_NOT_OPENED;

  // The counters are reset so that the progress of this load starts from zero.
  FacesProcessed = FacesSinceReport = VerticesStored = TrianglesStored = 0;
  ReadRenderingOptions();
  if (ProgressSink != nullptr) ProgressSink->Notify(0, 0, 0, 0);
  if (!Aborted()) ReadNamedViews();
  if (!Aborted()) ReadLayerList();
  if (!Aborted()) ReadMaterialLists();
  // ReadRenderingOptions and ReadShadowInfo run even after an abort; only the three reads in
  // between are skipped.
  ReadShadowInfo();
  if (m_SdkFailed) return SKPLOAD_SDK_FAILURE;

  SkpRef<ISkpBoundingBox> box;
  if (!Strict(Model->GetBoundingBox(box.Out()))) return SKPLOAD_SDK_FAILURE;
  if (box) {
    SkpPoint3d a{}, b{};
    if (!Strict(box->GetMin(&a)) || !Strict(box->GetMax(&b))) return SKPLOAD_SDK_FAILURE;
    ShadowInfo.BoxCorner[0] = a.x;
    ShadowInfo.BoxCorner[1] = a.y;
    // The corner keeps the box's x and y but is put at z = 0. The diagonal is the length of the
    // whole box; for example, min (0,0,0) and max (3,4,12) give sqrt(9 + 16 + 144) = 13.
    ShadowInfo.BoxCorner[2] = 0.0;
    double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    ShadowInfo.BoxDiagonal = static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
  }
  if (Aborted()) return SKPLOAD_STOPPED;

  SkpRef<ISkpEntities> entities = Model.Query<ISkpEntities>(IID_SkpEntities);
  // The model's own list is the first one on the way down.
  bool entered = Nesting.Enter(entities.Get());
  int32_t result = CountAndWalk(entities.Get());
  // Leave is called only when Enter succeeded, which keeps the nesting path balanced.
  if (entered) Nesting.Leave();
  return result;
}

// The faces are counted first so that the launcher gets the total (code 5) before the walk begins.
int32_t SkpSceneReader::CountAndWalk(ISkpEntities* entities) {
  FaceTotal = 0;
  CountFaces(entities, FaceTotal, true, 0);
  if (m_SdkFailed) return SKPLOAD_SDK_FAILURE;
  // The interval between progress reports is the total divided by 340; for example, 6800 faces
  // give 20. A total below 340 gives 0.
  ReportStep = FaceTotal / 340;
  if (ProgressSink != nullptr) {
    ProgressSink->Notify(3, 0, 0, 0);
    ProgressSink->Notify(4, FacesProcessed, VerticesStored, TrianglesStored);
    ProgressSink->Notify(5, FaceTotal, 0, 0);
  }
  if (Aborted()) return SKPLOAD_STOPPED;

  Root = std::make_unique<SkpNode>(NextNodeId++);
  int32_t result = WalkModelEntities(*this, entities);
  // A walk that succeeds while a strict call failed along the way still ends as
  // SKPLOAD_SDK_FAILURE.
  if (result == SKPLOAD_OK && m_SdkFailed) result = SKPLOAD_SDK_FAILURE;
  return result;
}

}  // namespace pondrel
