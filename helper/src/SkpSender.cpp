// The worker thread and everything the helper sends to its launcher.
#include <cstring>

#include "SkpHelperUi.h"

namespace pondrel {

namespace {

// SendMessageA waits until the launcher has handled the message. This call does not check whether
// the launcher is still alive.
LRESULT SendToLauncher(UINT message, WPARAM wParam, LPARAM lParam) {
  return SendMessageA(LauncherWindow(), message, wParam, lParam);
}

// The helper's window travels in wParam, as WM_COPYDATA requires. Because SendMessageA waits and
// the system copies lpData to the receiver, a local record stays valid long enough. The const_cast
// is needed only because lpData is not const.
void SendCopyData(HWND launcher, HWND helper, uint32_t kind, const void* data, size_t size) {
  COPYDATASTRUCT copy{};
  copy.dwData = kind;
  copy.cbData = static_cast<DWORD>(size);
  copy.lpData = const_cast<void*>(data);
  SendMessageA(launcher, WM_COPYDATA, reinterpret_cast<WPARAM>(helper), reinterpret_cast<LPARAM>(&copy));
}

// Sends one record after checking that the launcher is still there.
bool SendRecord(HWND helper, uint32_t kind, const void* data, size_t size) {
  // When the launcher is gone, the record is dropped and false is returned. The callers in this
  // file ignore that result.
  if (!IsLauncherAlive()) return false;
  SendCopyData(LauncherWindow(), helper, kind, data, size);
  return true;
}

// The whole struct is sent, padding included, which is why the records are built zero-initialised.
template <class Record>
bool SendRecord(HWND helper, uint32_t kind, const Record& record) {
  return SendRecord(helper, kind, &record, sizeof record);
}

// Sends count entries two to a record: fill(record, slot, entry) writes
// entry into slot; a final odd entry goes alone with Count 1.
template <class Record, class Fill>
void SendBatched(HWND helper, uint32_t kind, size_t count, Fill fill) {
  // Entries go two to a record, and Count holds the number of filled slots. For example, count 5
  // sends entries (0,1) and (2,3) with Count 2, then entry 4 alone with Count 1. The record is
  // reset after each pair, so the unused slot of a lone entry is zero. A count of 0 sends nothing.
  Record record{};
  for (size_t j = 0; j < count; ++j) {
    int slot = static_cast<int>(j % 2);
    fill(record, slot, j);
    record.Count = slot + 1;
    if (slot == 1) {
      SendRecord(helper, kind, record);
      record = Record{};
    }
  }
  if (count % 2 == 1) SendRecord(helper, kind, record);
}

void SendRenderingOptionsRecord(HWND helper, const SkpSceneReader& reader) {
  SkpRenderingOptionsRecord record = reader.RenderingOptions;
  // The padding is zeroed so that the bytes sent do not carry whatever the reader's copy held
  // there.
  std::memset(record.Pad1, 0, sizeof record.Pad1);
  std::memset(record.Pad2, 0, sizeof record.Pad2);
  SendRecord(helper, SKPCD_RENDERING_OPTIONS, record);
}

void SendMaterialRecords(HWND helper, const std::vector<SkpMaterialRecord>& list, uint8_t listId) {
  for (const SkpMaterialRecord& material : list) {
    SkpMaterialRecord record = material;
    // ListId tells the launcher which list a record belongs to: 0 for face materials and 1 for
    // edge colours, as passed in SendSceneToLauncher.
    record.ListId = listId;
    SendRecord(helper, SKPCD_MATERIAL, record);
  }
}

void SendLayerRecords(HWND helper, const SkpSceneReader& reader) {
  for (const SkpLayerRecord& layer : reader.Layers) SendRecord(helper, SKPCD_LAYER, layer);
}

void SendViewRecords(HWND helper, const SkpSceneReader& reader) {
  for (const SkpViewRecord& view : reader.Views) SendRecord(helper, SKPCD_VIEW, view);
}

void SendShadowInfoRecord(HWND helper, const SkpSceneReader& reader) {
  SendRecord(helper, SKPCD_SHADOW_INFO, reader.ShadowInfo);
}

void SendNodeRecord(HWND helper, const SkpNode& node) {
  SkpNodeRecord record{};
  std::memcpy(record.Transform, node.Transform, sizeof record.Transform);
  record.DefinitionIndex = node.DefinitionIndex;
  record.NodeId = node.Id;
  // The root node, which has no parent, is sent with ParentId -1.
  record.ParentId = node.Parent != nullptr ? node.Parent->Id : -1;
  SendRecord(helper, SKPCD_NODE, record);
}

void SendEdgeSetRecord(HWND helper, const SkpEdgeSet& set) {
  SkpEdgeSetRecord record{};
  SkpCopyField(record.Name, sizeof record.Name, set.Name);
  record.LayerIndex = set.LayerIndex;
  record.Visible = set.Visible;
  SendRecord(helper, SKPCD_EDGE_SET, record);
}

void SendEdgeSetIndices(HWND helper, const SkpEdgeSet& set) {
  SendBatched<SkpEdgeSetIndicesRecord>(
      helper, SKPCD_EDGE_SET_INDICES, set.ColourIndexes.size(),
      [&](SkpEdgeSetIndicesRecord& r, int slot, size_t j) { r.ColourIndex[slot] = set.ColourIndexes[j]; });
}

void SendEdgeSegments(HWND helper, const SkpEdgeSet& set) {
  for (const SkpSegment& segment : set.Segments) {
    SkpEdgeSegmentRecord record{};
    record.ColourSlot = segment.ColourSlot;
    record.Start[0] = segment.Start.x;
    record.Start[1] = segment.Start.y;
    record.Start[2] = segment.Start.z;
    record.End[0] = segment.End.x;
    record.End[1] = segment.End.y;
    record.End[2] = segment.End.z;
    SendRecord(helper, SKPCD_EDGE_SEGMENT, record);
  }
}

void SendFaceGroupRecord(HWND helper, const SkpFaceGroup& group) {
  SkpFaceGroupRecord record{};
  SkpCopyField(record.Name, sizeof record.Name, group.Name);
  record.LayerIndex = group.LayerIndex;
  record.Visible = group.Visible;
  record.TwoSided = group.TwoSided;
  record.MeshPerMaterialPair = group.MeshPerMaterialPair;
  SendRecord(helper, SKPCD_FACE_GROUP, record);
}

// The number of records follows the front list. Where the back list has no entry at j, that slot
// keeps the zero of the fresh record.
void SendFaceGroupIndices(HWND helper, const SkpFaceGroup& group) {
  SendBatched<SkpFaceGroupIndicesRecord>(helper, SKPCD_FACE_GROUP_INDICES, group.FrontMaterials.size(),
                                         [&](SkpFaceGroupIndicesRecord& r, int slot, size_t j) {
                                           r.FrontMaterial[slot] = group.FrontMaterials[j];
                                           if (j < group.BackMaterials.size())
                                             r.BackMaterial[slot] = group.BackMaterials[j];
                                         });
}

// This record announces which mesh the point lists and triangles that follow belong to.
void SendFaceValueRecord(HWND helper, const SkpMesh& mesh) {
  SkpFaceValueRecord record{};
  record.MeshIndex = mesh.Index;
  SendRecord(helper, SKPCD_FACE_VALUE, record);
}

void SendFacePointList(HWND helper, uint32_t kind, const SkpPointList& list) {
  const std::vector<SkpPoint>& points = list.Points();
  SendBatched<SkpFacePointsRecord>(helper, kind, points.size(), [&](SkpFacePointsRecord& r, int slot, size_t j) {
    r.Point[slot][0] = points[j].x;
    r.Point[slot][1] = points[j].y;
    r.Point[slot][2] = points[j].z;
  });
}

void SendFaceRecord(HWND helper, const SkpMesh& mesh) {
  SendBatched<SkpFaceRecord>(helper, SKPCD_FACE, mesh.Triangles.size(), [&](SkpFaceRecord& r, int slot, size_t j) {
    const SkpTriangle& t = mesh.Triangles[j];
    for (int c = 0; c < 3; ++c) {
      r.Position[slot][c] = t.Position[c];
      r.FrontUv[slot][c] = t.FrontUv[c];
      r.Normal[slot][c] = t.Normal[c];
      r.EdgeFlag[slot][c] = t.EdgeFlag[c];
      r.BackUv[slot][c] = t.BackUv[c];
    }
    r.FrontMaterial[slot] = t.FrontMaterial;
    r.BackMaterial[slot] = t.BackMaterial;
    r.MaterialSlot[slot] = t.MaterialSlot;
  });
}

// Only the coordinates are sent; the Visible flag of a point does not reach the launcher.
void SendPointRecords(HWND helper, const SkpSceneReader& reader) {
  for (const SkpPointItem& point : reader.PointItems) {
    SkpPointRecord record{};
    record.X = point.x;
    record.Y = point.y;
    record.Z = point.z;
    SendRecord(helper, SKPCD_POINT, record);
  }
}

// The node record is always sent, then this node's data, then its children in depth-first order.
// When the whole tree is empty, only the node records go out. Every face group advances
// runningIndex, even an empty one that is skipped, so the index counts up towards the face-group
// total sent before the tree. Each mesh goes out as its value record, then positions, normals,
// front UVs, back UVs, and finally the triangles.
void SendDefinitionTree(HWND helper, const SkpNode& node, bool treeHasContent, int32_t& runningIndex) {
  SendNodeRecord(helper, node);
  if (!treeHasContent) return;
  for (const auto& set : node.EdgeSets) {
    if (set->Segments.empty()) continue;
    SendEdgeSetRecord(helper, *set);
    SendEdgeSetIndices(helper, *set);
    SendEdgeSegments(helper, *set);
  }
  for (const auto& group : node.FaceGroups) {
    SendToLauncher(SKPMSG_ITEM_INDEX, 0, runningIndex++);
    if (group->TriangleCount() == 0) continue;
    SendFaceGroupRecord(helper, *group);
    SendFaceGroupIndices(helper, *group);
    for (const auto& mesh : group->Meshes) {
      SendFaceValueRecord(helper, *mesh);
      SendFacePointList(helper, SKPCD_FACE_POINTS, mesh->Positions);
      SendFacePointList(helper, SKPCD_FACE_NORMALS, mesh->Normals);
      SendFacePointList(helper, SKPCD_FACE_FRONT_UV, mesh->FrontUvs);
      SendFacePointList(helper, SKPCD_FACE_BACK_UV, mesh->BackUvs);
      SendFaceRecord(helper, *mesh);
    }
  }
  for (const auto& child : node.Children) SendDefinitionTree(helper, *child, treeHasContent, runningIndex);
}

}  // namespace

// Reader codes are turned into launcher messages. True is returned only when the launcher window
// is gone; any other code, such as 7, is ignored and returns false.
bool LoadCallBack::Notify(int32_t code, int32_t a, int32_t b, int32_t c) {
  HWND launcher = LauncherWindow();
  if (launcher == nullptr || !IsWindow(launcher)) return true;
  switch (code) {
    case 0:
      SendToLauncher(SKPMSG_STATUS, SKPSTATUS_MODEL_OPENED, 0);
      break;
    case 1:
      SendToLauncher(SKPMSG_STATUS, SKPSTATUS_LOADING, 0);
      break;
    case 2:
      SendToLauncher(SKPMSG_STATUS, SKPSTATUS_TEXTURE_FILE, a);
      break;
    case 3:
      SendToLauncher(SKPMSG_STATUS, SKPSTATUS_STEP_DONE, 0);
      break;
    case 4:
      SendToLauncher(SKPMSG_ITEM_INDEX, 0, a);
      SendToLauncher(SKPMSG_COUNTS, 0, b);
      SendToLauncher(SKPMSG_COUNTS, 1, c);
      break;
    case 5:
      SendToLauncher(SKPMSG_TOTAL, 0, a);
      break;
    // The texture path record is sent only when a path exists, but FILE_READY is sent in either
    // case.
    case 6: {
      std::string path = TheSceneReader().CurrentTextureFile();
      if (!path.empty()) {
        SkpTextureFileRecord record{};
        SkpCopyField(record.Path, sizeof record.Path, path);
        SendCopyData(launcher, m_HelperWindow, SKPCD_TEXTURE_FILE, &record, sizeof record);
      }
      SendToLauncher(SKPMSG_FILE_READY, 0, 0);
      break;
    }
    default:
      break;
  }
  return false;
}

// Everything sent here with SendMessageA has been handled before the posted SKPMSG_DONE is queued.
// The total sent is the face-group count, the same number that SendDefinitionTree steps through.
void SendSceneToLauncher(HWND helper) {
  SkpSceneReader& reader = TheSceneReader();
  SendToLauncher(SKPMSG_STATUS, SKPSTATUS_TRANSFER, 0);
  SendRenderingOptionsRecord(helper, reader);
  SendMaterialRecords(helper, reader.FaceMaterials, 0);
  SendMaterialRecords(helper, reader.EdgeColours, 1);
  SendLayerRecords(helper, reader);
  SendViewRecords(helper, reader);
  SendShadowInfoRecord(helper, reader);
  const SkpNode* root = reader.Root.get();
  SendToLauncher(SKPMSG_TOTAL, 0, root != nullptr ? static_cast<LPARAM>(root->FaceGroupCount(true)) : 0);
  if (root != nullptr) {
    bool content = root->FaceGroupCount(true) + root->EdgeSetCount(true) > 0;
    int32_t runningIndex = 0;
    SendDefinitionTree(helper, *root, content, runningIndex);
  }
  SendPointRecords(helper, reader);
  PostMessageA(LauncherWindow(), SKPMSG_DONE, 0, 0);
}

// Load runs with the final report suppressed. The liveness timer is stopped once loading ends. A
// failure reaches the launcher as its result code; success starts the transfer. In both cases the
// helper window is then closed.
DWORD WINAPI ReaderWorkerThread(LPVOID parameter) {
  HWND helper = static_cast<HWND>(parameter);
  int32_t result = TheSceneReader().Load(true);
  KillTimer(helper, SKP_LIVENESS_TIMER);
  if (result != SKPLOAD_OK)
    PostMessageA(LauncherWindow(), SKPMSG_ERROR, static_cast<WPARAM>(result), 0);
  else
    SendSceneToLauncher(helper);
  PostMessageA(helper, WM_CLOSE, 0, 0);
  return 0;
}

}  // namespace pondrel
