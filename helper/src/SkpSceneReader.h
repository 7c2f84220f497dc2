// The scene reader: loads one SketchUp model through the SDK into the
// transfer structures that are then streamed to the launcher.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "SkpRef.h"
#include "SkpProtocol.h"
#include "SkpSdk.h"

namespace pondrel {

// Results of loading (the same numbers travel as SKPMSG_ERROR codes).
enum SkpLoadResult : int32_t {
  SKPLOAD_OK = 0,
  SKPLOAD_STOPPED = SKPERR_STOPPED,
  SKPLOAD_NO_SDK = SKPERR_NO_SDK,
  SKPLOAD_VERSION = SKPERR_VERSION,
  SKPLOAD_OUT_OF_MEMORY = SKPERR_OUT_OF_MEMORY,
  SKPLOAD_NOT_OPENED = SKPERR_MODEL_NOT_OPENED,
  SKPLOAD_SDK_FAILURE = SKPERR_SDK_FAILURE,
  SKPLOAD_TOO_DEEP = SKPERR_TOO_DEEP,
};

// Groups and instances nested deeper than this end the load.
inline constexpr int32_t kMaxNestingDepth = 64;

// The request switches held by the reader.
struct SkpSettings {
  int32_t SkipHidden = 0;
  int32_t KeepOwnLayer = 1;
  int32_t ReadViews = 1;
  std::string TextureFolder;
  int32_t TwoSided = 0;
  int32_t InheritParentLayer = 1;
  int32_t ReadEdges = 1;
  int32_t TextureCoordinates = 1;
  int32_t ReadMaterials = 1;
  int32_t TextureFiles = 1;
  int32_t ReadPoints = 1;
  int32_t MeshPerMaterialPair = 1;
  std::string ModelPath;
};

// Copies a request record of size bytes into settings. Refuses (returns
// false, settings unchanged) a record too short for the fields it carries or
// a string that is not terminated within its field.
bool CopyRequestRecord(const void* data, size_t size, SkpSettings& settings);

// Progress sink of the scene reader.
class SketchUpSceneLoadCallback {
 public:
  virtual ~SketchUpSceneLoadCallback() = default;
  // Returns true when the launcher is gone.
  virtual bool Notify(int32_t code, int32_t a, int32_t b, int32_t c) = 0;
};

struct SkpPoint {
  double x = 0.0, y = 0.0, z = 0.0;
};

struct SkpSegment {
  SkpPoint Start;
  SkpPoint End;
  int32_t ColourIndex = 0;
  int32_t ColourSlot = 0;
  uint8_t Matched = 0;
};

struct SkpEdgeSet {
  std::vector<int32_t> ColourIndexes;  // ascending, distinct
  std::vector<SkpSegment> Segments;
  std::string Name;
  int32_t LayerIndex = -1;
  uint8_t Visible = 1;
};

struct SkpTriangle {
  int32_t Position[3] = {0, 0, 0};
  int32_t FrontUv[3] = {0, 0, 0};
  int32_t Normal[3] = {0, 0, 0};
  int32_t EdgeFlag[3] = {0, 0, 0};
  int32_t BackUv[3] = {0, 0, 0};
  int32_t FrontMaterial = -1;
  int32_t BackMaterial = -2;
  int32_t MaterialSlot = 0;
};

// A list of distinct points, indexed by their formatted key.
class SkpPointList {
 public:
  // Returns the point's position in the list; *added tells whether it is new.
  int32_t Add(const SkpPoint& point, bool* added = nullptr);
  const std::vector<SkpPoint>& Points() const { return m_Points; }

 private:
  std::vector<SkpPoint> m_Points;
  std::unordered_map<std::string, int32_t> m_Index;
};

// The key under which two points are the same point of a list.
std::string SkpPointKey(const SkpPoint& point);

struct SkpMesh {
  std::vector<SkpTriangle> Triangles;
  SkpPointList Positions, Normals, FrontUvs, BackUvs;
  int32_t Index = 0;
};

class SkpFaceGroup {
 public:
  void SelectMaterialPair(int32_t front, int32_t back);
  void AddTriangle(SkpTriangle triangle);
  size_t TriangleCount() const;

  std::string Name;
  SkpMesh* CurrentMesh = nullptr;
  std::vector<int32_t> FrontMaterials;
  std::vector<int32_t> BackMaterials;
  std::vector<std::unique_ptr<SkpMesh>> Meshes;
  int32_t LayerIndex = -1;
  uint8_t Visible = 1;
  uint8_t TwoSided = 0;
  uint8_t MeshPerMaterialPair = 0;
};

class SkpNode {
 public:
  SkpNode(int32_t id);
  SkpNode(const SkpNode&) = delete;
  SkpNode& operator=(const SkpNode&) = delete;

  void AddChild(std::unique_ptr<SkpNode> child);
  void AddEdge(const SkpSegment& segment, const std::string& name, int32_t layer, uint8_t visible);
  void AssignColourSlots();
  SkpFaceGroup* FindFaceGroup(int32_t layer, uint8_t visible);
  size_t FaceGroupCount(bool withDescendants) const;
  size_t EdgeSetCount(bool withDescendants) const;

  int32_t Id;
  int32_t DefinitionIndex = -1;
  double Transform[16];
  SkpNode* Parent = nullptr;
  std::vector<std::unique_ptr<SkpNode>> Children;
  std::vector<std::unique_ptr<SkpFaceGroup>> FaceGroups;
  std::vector<std::unique_ptr<SkpEdgeSet>> EdgeSets;
};

void SkpIdentity(double m[16]);
// result = a * b in the SDK's element order (element 4c + r is column c, row r).
void SkpMultiply(const double a[16], const double b[16], double result[16]);

// Stacks of transforms, materials and layers that nested elements inherit.
class CInheritanceManager {
 public:
  virtual ~CInheritanceManager() = default;

  // Each returns false when a strict SDK operation failed (nothing pushed).
  bool PushGroup(sdk::ISkpGroup* group);
  bool PushInstance(sdk::ISkpInstance* instance);
  // frontInherited/backInherited: the face has no own front/back material.
  void PushFace(sdk::ISkpFace* face, bool& frontInherited, bool& backInherited);
  void Pop();
  void CurrentTransform(double out[16]) const;
  SkpRef<sdk::ISkpMaterial> EffectiveFrontMaterial() const;
  SkpRef<sdk::ISkpMaterial> EffectiveBackMaterial() const;
  SkpRef<sdk::ISkpLayer> EffectiveLayer() const;
  size_t Depth() const { return m_Transforms.size(); }

 private:
  bool PushElement(IUnknown* element, const SkpRef<sdk::ISkpTransform>& transform);
  struct Matrix {
    double m[16];
  };
  std::vector<Matrix> m_Transforms;
  std::vector<SkpRef<sdk::ISkpMaterial>> m_Front, m_Back;
  std::vector<SkpRef<sdk::ISkpLayer>> m_Layers;
};

// The entity lists entered on the way from the model down to the current
// one. An entity list that is already on the way (a component that contains
// itself) or a way deeper than kMaxNestingDepth is not entered again.
class SkpNestingPath {
 public:
  // False (nothing entered) for a list already on the way or one too deep.
  bool Enter(IUnknown* entities);
  void Leave() { m_Lists.pop_back(); }

 private:
  std::vector<SkpRef<IUnknown>> m_Lists;  // identities, held while on the way
};

// A group or component instance that offers entities of its own, with its
// layer and visibility.
struct SkpNested {
  SkpRef<sdk::ISkpGroup> Group;            // a group, or
  SkpRef<sdk::ISkpInstance> Instance;      // a component instance ...
  SkpRef<sdk::ISkpDefinition> Definition;  // ... with its definition
  SkpRef<sdk::ISkpEntities> Entities;
  int32_t Layer = -1;
  bool Visible = true;
};

struct SkpTextureEntry {
  std::string Path;
  int32_t Accepted = 0;
};

struct SkpPointItem {
  double x = 0.0, y = 0.0, z = 0.0;
  uint8_t Visible = 1;
};

// Texture file name formed from the name the SDK reports; empty when the
// reported name gives none.
std::string SkpTextureFileName(const std::string& reported);
// Folder and name joined; false when together they do not fit in 259
// characters (such a texture gets no file).
bool SkpJoinTexturePath(const std::string& folder, const std::string& name, std::string& path);

class SkpSceneReader {
 public:
  SkpSceneReader();
  ~SkpSceneReader();
  SkpSceneReader(const SkpSceneReader&) = delete;
  SkpSceneReader& operator=(const SkpSceneReader&) = delete;

  int32_t Load(bool suppressFinalReport);
  int32_t LoadModel();
  void Abort() { m_Abort.store(1); }
  bool Aborted() const { return m_Abort.load() != 0; }

  // Texture hand-shake: the window thread records the launcher's answer only
  // while the worker waits for it.
  void BeginAcknowledgeWait() {
    m_Acknowledged.store(0);
    m_AwaitingAck.store(1);
  }
  int32_t EndAcknowledgeWait() {
    m_AwaitingAck.store(0);
    return m_Acknowledged.load();
  }
  void AcknowledgeCurrentItem() {
    if (m_AwaitingAck.load()) m_Acknowledged.store(1);
  }
  std::string CurrentTextureFile() const;

  // Material and layer lists (also used by the tree walk).
  void ReadMaterialLists();
  void ReadLayerList();
  SkpMaterialRecord* FindMaterial(int32_t index);
  void MarkUsedOnFront(int32_t index);
  void MarkUsedOnBack(int32_t index);
  bool MarkUsedOnEdges(int32_t index);
  bool LayerVisible(int32_t layer) const;
  std::string LayerName(int32_t layer) const;
  void MarkLayerUsed(int32_t layer);
  void WriteMaterialTexture(sdk::ISkpMaterial* material, SkpMaterialRecord* record);
  bool IsNewTextureFile(const std::string& path, int32_t& accepted) const;

  void ReadRenderingOptions();
  void ReadShadowInfo();
  void ReadNamedViews();

  // Records a failed strict SDK operation; returns true when hr succeeded.
  bool Strict(HRESULT hr);
  bool SdkFailed() const { return m_SdkFailed; }

  void CountFaces(sdk::ISkpEntities* entities, int32_t& counter, bool parentVisible, int32_t depth);
  // Calls visit for each group (instances: each component instance) of
  // entities that is not left out as hidden and offers entities; stops at
  // the first non-zero result of visit and returns it.
  enum class NestedKind { Groups, Instances };
  int32_t ForEachNested(sdk::ISkpEntities* entities, NestedKind kind, int32_t depth, bool parentVisible,
                        const std::function<int32_t(const SkpNested&)>& visit);
  // Entity identifier of the element's layer, -1 when it has none.
  int32_t LayerOf(IUnknown* element) const;
  bool IsVisible(IUnknown* element, int32_t layer, int32_t depth, bool parentVisible) const;

  SkpSettings Settings;
  SkpRef<sdk::ISkpApplication> Application;
  SketchUpSceneLoadCallback* ProgressSink = nullptr;

  SkpRenderingOptionsRecord RenderingOptions{};
  SkpShadowInfoRecord ShadowInfo{};  // extent fields filled by loading
  SkpRef<sdk::ISkpModel> Model;
  SkpRef<IUnknown> TextureWriter;
  CInheritanceManager Inheritance;
  SkpNestingPath Nesting;
  std::vector<SkpTextureEntry> TextureFilesWritten;
  std::vector<SkpMaterialRecord> FaceMaterials;
  std::vector<SkpMaterialRecord> EdgeColours;
  std::vector<SkpLayerRecord> Layers;
  std::vector<SkpViewRecord> Views;
  std::vector<SkpPointItem> PointItems;
  std::unique_ptr<SkpNode> Root;
  int32_t FileVersion = 0;
  int32_t FaceTotal = 0;
  int32_t NextNodeId = 0;
  int32_t FacesProcessed = 0;
  int32_t FacesSinceReport = 0;
  int32_t ReportStep = 0;
  int32_t VerticesStored = 0;
  int32_t TrianglesStored = 0;

 private:
  // The rest of LoadModel: counts the faces, reports the total and walks
  // the tree.
  int32_t CountAndWalk(sdk::ISkpEntities* entities);

  std::atomic<int32_t> m_Abort{0};
  std::atomic<int32_t> m_AwaitingAck{0};
  std::atomic<int32_t> m_Acknowledged{0};
  bool m_SdkFailed = false;
};

// Walks the model's top-level entities into the reader's root node.
int32_t WalkModelEntities(SkpSceneReader& reader, sdk::ISkpEntities* entities);

// The element seen through another interface; empty when it offers none.
template <class T>
SkpRef<T> SkpQuery(IUnknown* element, const GUID& iid) {
  if (element == nullptr) return {};
  element->AddRef();
  return SkpRef<IUnknown>::Adopt(element).Query<T>(iid);
}

// Entity identifier of an element, -1 when it offers none.
int32_t SkpEntityId(IUnknown* element);
// Text of an OLE string in the ANSI code page; frees the string. The text
// ends at the string's first zero unless whole is set.
std::string SkpTakeString(BSTR text, bool whole = false);
// A new OLE string (free it with SysFreeString); null when out of memory.
BSTR SkpMakeOleString(const std::string& text);
// Equal when the texts differ at most in the letter case of A to Z.
bool SkpEqualNoCase(std::string_view a, std::string_view b);
// Copies text into a fixed field, cut to fit and always terminated.
void SkpCopyField(char* field, size_t size, const std::string& text);

// Breaks seconds since 1970-01-01 00:00 UTC down into the record's
// Year, Month (1 to 12), Day, Hour and Minute.
void SkpBreakDownTime(int64_t seconds, SkpShadowInfoRecord& record);

// Version digit of a .skp file (0 when it cannot be read or has none).
int32_t ReadSkpVersion(const std::string& path);

// Loads the SDK library and returns its application object, empty on
// failure (with a message box when the library itself is missing).
SkpRef<sdk::ISkpApplication> LoadSketchUpSdk();

}  // namespace pondrel
