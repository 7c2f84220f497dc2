// Face groups and their meshes: the face step of the tree walk.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "SkpSceneGraph.h"

namespace pondrel {

using namespace sdk;

// Eight decimals means points differing only past the eighth decimal share a key and merge. The
// 132-byte buffer covers ordinary values; longer output, such as coordinates near 1e300, is
// formatted again into a string sized by the first call's length. A negative length, meaning a
// formatting error, gives an empty key.
std::string SkpPointKey(const SkpPoint& point) {
  // The key has no length limit, so distinct large coordinates never share
  // a cut key.
  const char* format = "x%.8fy%.8fz%.8f";
  char buffer[132];
  int length = std::snprintf(buffer, sizeof buffer, format, point.x, point.y, point.z);
  if (length < 0) return {};
  if (static_cast<size_t>(length) < sizeof buffer) return std::string(buffer, static_cast<size_t>(length));
  // One extra byte for the terminator snprintf writes, then trimmed off by resize.
  std::string key(static_cast<size_t>(length) + 1, '\0');
  std::snprintf(key.data(), key.size(), format, point.x, point.y, point.z);
  key.resize(static_cast<size_t>(length));
  return key;
}

// Deduplicates on the text key. A repeated point returns its first position and sets *added to
// false, and a new point gets the next 0-based position. added may be null.
int32_t SkpPointList::Add(const SkpPoint& point, bool* added) {
  std::string key = SkpPointKey(point);
  auto found = m_Index.find(key);
  if (found != m_Index.end()) {
    if (added != nullptr) *added = false;
    return found->second;
  }
  int32_t position = static_cast<int32_t>(m_Points.size());
  m_Index.emplace(std::move(key), position);
  m_Points.push_back(point);
  if (added != nullptr) *added = true;
  return position;
}

// With MeshPerMaterialPair, each distinct pair (back compared only when TwoSided) gets its own
// mesh, reused when the pair recurs. Otherwise every call appends the pair to the lists, so
// repeats are listed twice, and all pairs share the first mesh ever created.
void SkpFaceGroup::SelectMaterialPair(int32_t front, int32_t back) {
  if (MeshPerMaterialPair) {
    for (size_t i = 0; i < FrontMaterials.size() && i < Meshes.size(); ++i) {
      if (FrontMaterials[i] == front && (!TwoSided || BackMaterials[i] == back)) {
        CurrentMesh = Meshes[i].get();
        return;
      }
    }
  }
  // A new mesh's Index is its pair's position in FrontMaterials, which AddTriangle later copies
  // into MaterialSlot.
  int32_t pairsBefore = static_cast<int32_t>(FrontMaterials.size());
  FrontMaterials.push_back(front);
  if (TwoSided) BackMaterials.push_back(back);
  // Without per-pair meshes, CurrentMesh stays on the single existing mesh.
  if (!MeshPerMaterialPair && !Meshes.empty()) return;
  auto mesh = std::make_unique<SkpMesh>();
  mesh->Index = pairsBefore;
  // Both uv lists start with a (0,0,0) entry at position 0, so mapped coordinates added later land
  // at position 1 or above.
  mesh->FrontUvs.Add({0.0, 0.0, 0.0});
  mesh->BackUvs.Add({0.0, 0.0, 0.0});
  CurrentMesh = mesh.get();
  Meshes.push_back(std::move(mesh));
}

// Ignored until a pair has been selected. Per-pair mode takes the slot from the current mesh;
// otherwise the first matching pair's position is used, and with no match the triangle's slot is
// left as it was.
void SkpFaceGroup::AddTriangle(SkpTriangle triangle) {
  if (CurrentMesh == nullptr) return;
  if (MeshPerMaterialPair) {
    triangle.MaterialSlot = CurrentMesh->Index;
  } else {
    for (size_t i = 0; i < FrontMaterials.size(); ++i) {
      if (FrontMaterials[i] == triangle.FrontMaterial && (!TwoSided || BackMaterials[i] == triangle.BackMaterial)) {
        triangle.MaterialSlot = static_cast<int32_t>(i);
        break;
      }
    }
  }
  CurrentMesh->Triangles.push_back(triangle);
}

size_t SkpFaceGroup::TriangleCount() const {
  size_t count = 0;
  for (const auto& mesh : Meshes) count += mesh->Triangles.size();
  return count;
}

namespace {

#ifdef PONDREL_TEST_SEAMS
// Test seam: PONDREL_FAIL_FACE_GROUP=n makes the n-th face group allocation
// fail as if memory ran out.
bool TestSeamFailsFaceGroup() {
  // Read once on the first call and then counted down, so only the n-th call returns true; zero,
  // negative or unset never fails.
  static int remaining = [] {
    const char* setting = std::getenv("PONDREL_FAIL_FACE_GROUP");
    return setting != nullptr ? std::atoi(setting) : 0;
  }();
  return remaining > 0 && --remaining == 0;
}
#endif

// Chains holds directed segments from the edge chains, and Loops holds segments between
// consecutive loop vertices; MatchEdge compares loop segments in either direction.
struct FaceEdgeLists {
  std::vector<SkpSegment> Chains;  // list A
  std::vector<SkpSegment> Loops;   // list B
};

// Per-axis tolerance of 0.001, so (0,0,0) and (0.0005,0,0.001) count as the same point.
bool SamePoint(const SkpPoint& a, const SkpPoint& b) {
  return std::fabs(a.x - b.x) <= 0.001 && std::fabs(a.y - b.y) <= 0.001 && std::fabs(a.z - b.z) <= 0.001;
}

// Returns 1 for the first unmatched segment equal to p to q and marks it, so each segment matches
// at most one triangle edge. Chain segments are tried first and only forward; loop segments match
// either way. Returns 0 when none fits.
int32_t MatchEdge(FaceEdgeLists& lists, const SkpPoint& p, const SkpPoint& q) {
  for (SkpSegment& segment : lists.Chains) {
    if (!segment.Matched && SamePoint(segment.Start, p) && SamePoint(segment.End, q)) {
      segment.Matched = 1;
      return 1;
    }
  }
  for (SkpSegment& segment : lists.Loops) {
    if (!segment.Matched && ((SamePoint(segment.Start, p) && SamePoint(segment.End, q)) ||
                             (SamePoint(segment.Start, q) && SamePoint(segment.End, p)))) {
      segment.Matched = 1;
      return 1;
    }
  }
  return 0;
}

SkpPoint ToPoint(const SkpPoint3d& p) { return {p.x, p.y, p.z}; }

// Pops the face's inheritance entry on every way out.
struct FacePop {
  CInheritanceManager& Manager;
  ~FacePop() { Manager.Pop(); }
};

}  // namespace

// Any call that Strict rejects aborts with false. Null items are skipped and null collections
// count as empty.
static bool BuildFaceEdgeLists(SkpSceneReader& reader, ISkpFace* face, FaceEdgeLists& lists) {
  SkpRef<ISkpEdgeChains> chains;
  if (!reader.Strict(face->GetEdgeChains(chains.Out()))) return false;
  long chainCount = 0;
  if (chains && !reader.Strict(chains->GetCount(&chainCount))) return false;
  for (long i = 0; i < chainCount; ++i) {
    SkpRef<ISkpEdgeChain> chain;
    if (!reader.Strict(chains->GetItem(i, chain.Out()))) return false;
    if (!chain) continue;
    SkpRef<ISkpSegments> segments;
    if (!reader.Strict(chain->GetSegments(segments.Out()))) return false;
    long segmentCount = 0;
    if (segments && !reader.Strict(segments->GetCount(&segmentCount))) return false;
    for (long k = 0; k < segmentCount; ++k) {
      SkpRef<ISkpSegment> segment;
      if (!reader.Strict(segments->GetItem(k, segment.Out()))) return false;
      if (!segment) continue;
      SkpPoint3d start{}, end{};
      if (!reader.Strict(segment->GetStart(&start)) || !reader.Strict(segment->GetEnd(&end))) return false;
      SkpSegment item;
      item.Start = ToPoint(start);
      item.End = ToPoint(end);
      lists.Chains.push_back(item);
    }
  }
  SkpRef<ISkpLoops> loops;
  if (!reader.Strict(face->GetLoops(loops.Out()))) return false;
  long loopCount = 0;
  if (loops && !reader.Strict(loops->GetCount(&loopCount))) return false;
  for (long i = 0; i < loopCount; ++i) {
    SkpRef<ISkpLoop> loop;
    if (!reader.Strict(loops->GetItem(i, loop.Out()))) return false;
    if (!loop) continue;
    long vertexCount = 0;
    if (!reader.Strict(loop->GetVertexCount(&vertexCount))) return false;
    std::vector<SkpPoint> points;
    for (long k = 0; k < vertexCount; ++k) {
      SkpRef<ISkpVertex> vertex;
      loop->GetVertex(k, vertex.Out());
      SkpPoint point;
      if (vertex && (!reader.Strict(vertex->GetX(&point.x)) || !reader.Strict(vertex->GetY(&point.y)) ||
                     !reader.Strict(vertex->GetZ(&point.z))))
        return false;
      points.push_back(point);
    }
    // Closes each loop, last point back to first; a single-point loop yields one segment from the
    // point to itself.
    for (size_t k = 0; k < points.size(); ++k) {
      SkpSegment item;
      item.Start = points[k];
      item.End = points[(k + 1) % points.size()];
      lists.Loops.push_back(item);
    }
  }
  return true;
}

int32_t SkpTreeWalk::ProcessFaces(ISkpEntities* entities, const std::string& name, SkpNode& node, int32_t depth,
                                  int32_t parentLayer, bool parentVisible) {
  SkpSceneReader& reader = m_Reader;
  const SkpSettings& settings = reader.Settings;
  SkpRef<ISkpFaces> faces;
  if (!reader.Strict(entities->GetFaces(faces.Out()))) return SKPLOAD_SDK_FAILURE;
  long count = 0;
  if (faces && !reader.Strict(faces->GetCount(&count))) return SKPLOAD_SDK_FAILURE;
  for (long i = 0; i < count; ++i) {
    ++reader.FacesProcessed;
    ++reader.FacesSinceReport;
    // Progress is reported once more than ReportStep faces have passed since the last report. A
    // sink returning true, or Aborted, stops the walk before the counter is reset.
    if (reader.FacesSinceReport > reader.ReportStep) {
      if (reader.ProgressSink != nullptr &&
          reader.ProgressSink->Notify(4, reader.FacesProcessed, reader.VerticesStored, reader.TrianglesStored))
        return SKPLOAD_STOPPED;
      if (reader.Aborted()) return SKPLOAD_STOPPED;
      reader.FacesSinceReport = 0;
    }
    SkpRef<ISkpFace> face;
    if (!reader.Strict(faces->GetItem(i, face.Out()))) return SKPLOAD_SDK_FAILURE;
    if (!face) continue;

    bool frontInherited = true, backInherited = true;
    // The flags say whether each side's material was inherited. The FacePop built right after
    // guarantees the matching Pop on every continue and return below.
    reader.Inheritance.PushFace(face.Get(), frontInherited, backInherited);
    FacePop pop{reader.Inheritance};
    int32_t layer = SkpEntityId(reader.Inheritance.EffectiveLayer().Get());
    bool visible = reader.IsVisible(face.Get(), layer, depth, parentVisible);
    if (settings.SkipHidden && !visible) continue;
    // Nested faces take the parent's layer unless KeepOwnLayer is set.
    if (depth > 0 && settings.InheritParentLayer && !settings.KeepOwnLayer) layer = parentLayer;

    uint8_t visibleFlag = visible ? 1 : 0;
    // Faces of one node share a group per layer and visibility.
    SkpFaceGroup* group = node.FindFaceGroup(layer, visibleFlag);
    if (group == nullptr) {
      // nothrow new, so running out of memory returns SKPLOAD_OUT_OF_MEMORY instead of throwing.
      std::unique_ptr<SkpFaceGroup> created(new (std::nothrow) SkpFaceGroup);
#ifdef PONDREL_TEST_SEAMS
      if (TestSeamFailsFaceGroup()) created.reset();
#endif
      if (!created) return SKPLOAD_OUT_OF_MEMORY;
      created->TwoSided = settings.TwoSided == 1 ? 1 : 0;
      created->MeshPerMaterialPair = settings.MeshPerMaterialPair == 1 ? 1 : 0;
      // The node's name wins; an unnamed node falls back to the layer name.
      created->Name = !name.empty() ? name : reader.LayerName(layer);
      created->LayerIndex = layer;
      created->Visible = visibleFlag;
      group = created.get();
      node.FaceGroups.push_back(std::move(created));
    }

    // The effective material of one side: its index, whether it is
    // textured, and its texture file written once.
    auto resolve = [&](const SkpRef<ISkpMaterial>& material, int32_t& index, bool& textured) {
      // A null material leaves the index and textured flag at their defaults; textured is only
      // queried when TextureCoordinates is on.
      if (!material) return;
      if (settings.TextureCoordinates) {
        VARIANT_BOOL isTextured = VARIANT_FALSE;
        material->GetTextured(&isTextured);
        textured = isTextured != VARIANT_FALSE;
      }
      index = SkpEntityId(material.Get());
      reader.WriteMaterialTexture(material.Get(), reader.FindMaterial(index));
    };
    // Distinct defaults for a side with no material: front -1, back -2.
    int32_t front = -1, back = -2;
    bool frontTextured = false, backTextured = false;
    resolve(reader.Inheritance.EffectiveFrontMaterial(), front, frontTextured);
    resolve(reader.Inheritance.EffectiveBackMaterial(), back, backTextured);

    // When only one side has its own material and its record has SharedSides, the other side takes
    // the same index. Its uv is then copied from the owning side's mapping, and its textured flag
    // is cleared so it gets no mapping of its own. Back copies front only when TwoSided; front
    // copies back in either mode.
    bool backFollowsFront = false, frontFollowsBack = false;
    bool ownFront = !frontInherited, ownBack = !backInherited;
    if (settings.TwoSided && ownFront && !ownBack) {
      const SkpMaterialRecord* record = reader.FindMaterial(front);
      if (record != nullptr && record->SharedSides) {
        back = front;
        backFollowsFront = true;
        backTextured = false;
      }
    }
    if (ownBack && !ownFront) {
      const SkpMaterialRecord* record = reader.FindMaterial(back);
      if (record != nullptr && record->SharedSides) {
        front = back;
        frontFollowsBack = true;
        frontTextured = false;
      }
    }
    // Must run before target is read below, since it sets the group's CurrentMesh.
    group->SelectMaterialPair(front, back);
    reader.MarkUsedOnFront(front);
    if (settings.TwoSided) reader.MarkUsedOnBack(back);

    SkpRef<ISkpUvMapper> mapper;
    SkpRef<ISkpMesh> mesh;
    if (frontTextured || backTextured) {
      if (!reader.Strict(face->GetUvMapper(frontTextured ? VARIANT_TRUE : VARIANT_FALSE,
                                           backTextured ? VARIANT_TRUE : VARIANT_FALSE, reader.TextureWriter.Get(),
                                           mapper.Out())))
        return SKPLOAD_SDK_FAILURE;
      // 4 is always set, plus 1 for a textured front and 2 for a textured back; both textured
      // gives 7.
      long flags = 4 + (frontTextured ? 1 : 0) + (backTextured ? 2 : 0);
      if (!reader.Strict(face->GetMappedMesh(flags, mapper.Get(), mesh.Out()))) return SKPLOAD_SDK_FAILURE;
    } else if (!reader.Strict(face->GetMesh(4, reader.TextureWriter.Get(), mesh.Out()))) {
      return SKPLOAD_SDK_FAILURE;
    }
    FaceEdgeLists lists;
    if (!BuildFaceEdgeLists(reader, face.Get(), lists)) return SKPLOAD_SDK_FAILURE;
    long polygons = 0;
    if (mesh && !reader.Strict(mesh->GetPolygonCount(&polygons))) return SKPLOAD_SDK_FAILURE;
    reader.TrianglesStored += static_cast<int32_t>(polygons);
    SkpMesh* target = group->CurrentMesh;
    // Mesh polygons and corners are 1-based; a null target means no mesh was selected, so nothing
    // is stored.
    for (long p = 1; p <= polygons && target != nullptr; ++p) {
      SkpTriangle triangle;
      triangle.FrontMaterial = front;
      if (settings.TwoSided) triangle.BackMaterial = back;
      for (long c = 1; c <= 3; ++c) {
        SkpPoint3d rawP{}, rawQ{};
        // Each corner's edge runs to the next corner, with corner 3 wrapping to 1, so EdgeFlag[c -
        // 1] tells whether edge c lies on a face edge.
        if (!reader.Strict(mesh->GetPoint(p, c, &rawP)) || !reader.Strict(mesh->GetPoint(p, c == 3 ? 1 : c + 1, &rawQ)))
          return SKPLOAD_SDK_FAILURE;
        SkpPoint point = ToPoint(rawP);
        bool added = false;
        triangle.Position[c - 1] = target->Positions.Add(point, &added);
        if (added) ++reader.VerticesStored;
        triangle.EdgeFlag[c - 1] = MatchEdge(lists, point, ToPoint(rawQ));
        long normalIndex = 0;
        // The normal is looked up by the corner's point index, not by its corner number.
        if (!reader.Strict(mesh->GetPointIndex(p, c, &normalIndex))) return SKPLOAD_SDK_FAILURE;
        SkpRef<ISkpVector> normal;
        if (!reader.Strict(mesh->GetNormal(normalIndex, normal.Out()))) return SKPLOAD_SDK_FAILURE;
        SkpPoint n;
        if (normal && !reader.Strict(normal->Get(&n.x, &n.y, &n.z))) return SKPLOAD_SDK_FAILURE;
        triangle.Normal[c - 1] = target->Normals.Add(n);
        // Without a mapper this corner gets no uv indexes.
        if (!mapper) continue;
        // (u / q, v / q, 0) of one side at the corner; an inherited material
        // is scaled by its texture size.
        auto mapped = [&](bool frontSide, bool inherited, int32_t material, SkpPoint& uv) {
          double u = 0.0, v = 0.0, q = 1.0;
          HRESULT hr = frontSide ? mapper->GetFrontUvq(point.x, point.y, point.z, &u, &v, &q)
                                 : mapper->GetBackUvq(point.x, point.y, point.z, &u, &v, &q);
          if (!reader.Strict(hr)) return false;
          if (inherited) {
            if (const SkpMaterialRecord* record = reader.FindMaterial(material)) {
              // A texture 128 wide turns u = 64 into 0.5 before the division by q.
              u /= record->TextureWidth;
              v /= record->TextureHeight;
            }
          }
          // u = 6, v = 4, q = 2 give (3, 2, 0).
          uv = {u / q, v / q, 0.0};
          return true;
        };
        SkpPoint uv;
        // The front mapping serves the front side and, when the back follows the front, is stored
        // for the back as well.
        if (backFollowsFront || frontTextured) {
          if (!mapped(true, frontInherited, front, uv)) return SKPLOAD_SDK_FAILURE;
          if (backFollowsFront) triangle.BackUv[c - 1] = target->BackUvs.Add(uv);
          triangle.FrontUv[c - 1] = target->FrontUvs.Add(uv);
        }
        if (frontFollowsBack || backTextured) {
          if (!mapped(false, backInherited, back, uv)) return SKPLOAD_SDK_FAILURE;
          if (frontFollowsBack) triangle.FrontUv[c - 1] = target->FrontUvs.Add(uv);
          // Back coordinates are stored only when TwoSided.
          if (settings.TwoSided) triangle.BackUv[c - 1] = target->BackUvs.Add(uv);
        }
      }
      group->AddTriangle(triangle);
    }
    // A layer counts as used only once its group holds triangles, counting all faces added to the
    // group so far.
    if (group->TriangleCount() > 0) reader.MarkLayerUsed(group->LayerIndex);
  }
  return SKPLOAD_OK;
}

}  // namespace pondrel
