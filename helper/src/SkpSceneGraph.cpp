// The tree walk: nodes for groups and component instances, loose edges,
// point entities and the inheritance stacks.
#include "SkpSceneGraph.h"

#include <cstring>

namespace pondrel {

using namespace sdk;

// Matrices are 4×4 in column-major order, so the diagonal falls on indices 0, 5, 10 and 15,
// exactly those where i % 5 == 0.
void SkpIdentity(double m[16]) {
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

// Computes a × b with element (row r, column c) stored at 4c + r. The product builds in a local
// array first, so the result may be the same array as a or b, as PushElement does.
void SkpMultiply(const double a[16], const double b[16], double result[16]) {
  double product[16];
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k) sum += a[4 * k + r] * b[4 * c + k];
      product[4 * c + r] = sum;
    }
  }
  // Copying only after the whole product is built keeps inputs unchanged while they are still
  // being read when result aliases one of them.
  std::memcpy(result, product, sizeof product);
}

// A new node starts with the identity transform; ProcessNested then overwrites it with the
// accumulated transform.
SkpNode::SkpNode(int32_t id) : Id(id) { SkpIdentity(Transform); }

// Sets the back-pointer first, because the move then empties child; ownership passes to this
// node's Children.
void SkpNode::AddChild(std::unique_ptr<SkpNode> child) {
  child->Parent = this;
  Children.push_back(std::move(child));
}

// Segments are grouped into edge sets keyed by layer and visibility. The name is stored only when
// a set is created, so the first segment's name wins for that set. Each set's ColourIndexes stays
// sorted ascending with no duplicates.
void SkpNode::AddEdge(const SkpSegment& segment, const std::string& name, int32_t layer, uint8_t visible) {
  SkpEdgeSet* set = nullptr;
  for (auto& candidate : EdgeSets) {
    if (candidate->LayerIndex == layer && candidate->Visible == visible) {
      set = candidate.get();
      break;
    }
  }
  if (set == nullptr) {
    auto created = std::make_unique<SkpEdgeSet>();
    created->Name = name;
    created->LayerIndex = layer;
    created->Visible = visible;
    set = created.get();
    EdgeSets.push_back(std::move(created));
  }
  auto& colours = set->ColourIndexes;
  auto position = colours.begin();
  while (position != colours.end() && *position < segment.ColourIndex) ++position;
  // Inserts only when the colour is new. Example: with {-3, 5}, adding 2 stops at 5 and gives {-3,
  // 2, 5}; adding 5 again stops at the equal 5 and inserts nothing.
  if (position == colours.end() || *position != segment.ColourIndex) colours.insert(position, segment.ColourIndex);
  set->Segments.push_back(segment);
}

// A slot is the position of a segment's colour in its set's sorted list, for example colour 5 in
// {-3, 2, 5} gets slot 2. Later insertions shift positions, so this must run after every AddEdge
// for the node; a colour not found falls back to slot 0.
void SkpNode::AssignColourSlots() {
  for (auto& set : EdgeSets) {
    for (SkpSegment& segment : set->Segments) {
      segment.ColourSlot = 0;
      for (size_t i = 0; i < set->ColourIndexes.size(); ++i) {
        if (set->ColourIndexes[i] == segment.ColourIndex) {
          segment.ColourSlot = static_cast<int32_t>(i);
          break;
        }
      }
    }
  }
}

// Uses the same layer-and-visibility key as edge sets and returns the first match, or null when
// the node has none.
SkpFaceGroup* SkpNode::FindFaceGroup(int32_t layer, uint8_t visible) {
  for (auto& group : FaceGroups) {
    if (group->LayerIndex == layer && group->Visible == visible) return group.get();
  }
  return nullptr;
}

// With withDescendants set, adds every child's count recursively, so the result covers the whole
// subtree.
size_t SkpNode::FaceGroupCount(bool withDescendants) const {
  size_t count = FaceGroups.size();
  if (withDescendants) {
    for (const auto& child : Children) count += child->FaceGroupCount(true);
  }
  return count;
}

size_t SkpNode::EdgeSetCount(bool withDescendants) const {
  size_t count = EdgeSets.size();
  if (withDescendants) {
    for (const auto& child : Children) count += child->EdgeSetCount(true);
  }
  return count;
}

// The new top transform is the current top times the element's own transform, which is identity
// when the element has none. On either failure nothing has been pushed yet, so the caller must not
// Pop.
bool CInheritanceManager::PushElement(IUnknown* element, const SkpRef<ISkpTransform>& transform) {
  double own[16];
  SkpIdentity(own);
  if (transform && FAILED(transform->GetElements(own))) return false;
  Matrix top;
  CurrentTransform(top.m);
  SkpMultiply(top.m, own, top.m);
  SkpRef<ISkpDrawingElement> drawing = SkpQuery<ISkpDrawingElement>(element, IID_SkpDrawingElement);
  SkpRef<ISkpMaterial> material;
  SkpRef<ISkpLayer> layer;
  if (drawing) {
    VARIANT_BOOL has = VARIANT_FALSE;
    drawing->GetHasMaterial(&has);
    // The material is read only when the element reports one; a reported material that cannot be
    // read fails the push, while a missing material leaves an empty entry.
    if (has != VARIANT_FALSE && FAILED(drawing->GetMaterial(material.Out()))) return false;
    drawing->GetLayer(layer.Out());
  }
  // All four stacks grow together and Pop shrinks them together, so an index always refers to the
  // same level in each.
  m_Transforms.push_back(top);
  m_Front.push_back(material);
  m_Back.push_back(material);
  m_Layers.push_back(layer);
  return true;
}

bool CInheritanceManager::PushGroup(ISkpGroup* group) {
  SkpRef<ISkpTransform> transform;
  group->GetTransform(transform.Out());
  return PushElement(group, transform);
}

bool CInheritanceManager::PushInstance(ISkpInstance* instance) {
  SkpRef<ISkpTransform> transform;
  instance->GetTransform(transform.Out());
  return PushElement(instance, transform);
}

// Pushes a level without changing the transform; the materials and layer come from the face
// itself. An inherited flag is true when the face has no material of its own on that side, so an
// enclosing level's material shows through.
void CInheritanceManager::PushFace(ISkpFace* face, bool& frontInherited, bool& backInherited) {
  Matrix top;
  CurrentTransform(top.m);
  SkpRef<ISkpMaterial> front, back;
  face->GetFrontMaterial(front.Out());
  face->GetBackMaterial(back.Out());
  SkpRef<ISkpLayer> layer;
  if (SkpRef<ISkpDrawingElement> drawing = SkpQuery<ISkpDrawingElement>(face, IID_SkpDrawingElement))
    drawing->GetLayer(layer.Out());
  frontInherited = !front;
  backInherited = !back;
  m_Transforms.push_back(top);
  m_Front.push_back(front);
  m_Back.push_back(back);
  m_Layers.push_back(layer);
}

// Does nothing when the stacks are empty, so an extra Pop cannot underflow them.
void CInheritanceManager::Pop() {
  if (m_Transforms.empty()) return;
  m_Transforms.pop_back();
  m_Front.pop_back();
  m_Back.pop_back();
  m_Layers.pop_back();
}

// An empty stack means the top level, where the transform is identity.
void CInheritanceManager::CurrentTransform(double out[16]) const {
  if (m_Transforms.empty())
    SkpIdentity(out);
  else
    std::memcpy(out, m_Transforms.back().m, sizeof(double) * 16);
}

// Searches from the innermost level outward and returns the first non-empty reference, or an empty
// one when every level is empty. A face's own material therefore overrides any group's, and empty
// levels let outer ones show through.
template <class T>
static SkpRef<T> Nearest(const std::vector<SkpRef<T>>& stack) {
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    if (*it) return *it;
  }
  return {};
}

SkpRef<ISkpMaterial> CInheritanceManager::EffectiveFrontMaterial() const { return Nearest(m_Front); }
SkpRef<ISkpMaterial> CInheritanceManager::EffectiveBackMaterial() const { return Nearest(m_Back); }
SkpRef<ISkpLayer> CInheritanceManager::EffectiveLayer() const { return Nearest(m_Layers); }

// Applies the column-major matrix, with translation in elements 12 to 14. Example: identity with
// t[12] = 5 maps (1, 2, 3) to (6, 2, 3).
SkpPoint SkpTransformPoint(const double t[16], const SkpPoint& p) {
  SkpPoint result{t[0] * p.x + t[4] * p.y + t[8] * p.z + t[12], t[1] * p.x + t[5] * p.y + t[9] * p.z + t[13],
                  t[2] * p.x + t[6] * p.y + t[10] * p.z + t[14]};
  // Element 15 is the homogeneous weight (a uniform scale is stored as its
  // inverse there), so the point is divided by it.
  if (t[15] != 0.0 && t[15] != 1.0) {
    // Skipped when the weight is 0, which would divide by zero, and when it is 1, which changes
    // nothing.
    result.x /= t[15];
    result.y /= t[15];
    result.z /= t[15];
  }
  return result;
}

// Walks groups, then instances, then points, then edges, then faces, and stops at the first
// non-zero result. A null list counts as empty and succeeds.
int32_t SkpTreeWalk::ProcessEntities(ISkpEntities* entities, const std::string& name, SkpNode& node, int32_t depth,
                                     int32_t instanceDepth, int32_t parentLayer, bool parentVisible) {
  if (entities == nullptr) return SKPLOAD_OK;
  // Nested results (stopped, out of memory, too deep, SDK failure) travel up
  // unchanged.
  if (int32_t result = ProcessGroups(entities, node, depth, instanceDepth, parentVisible)) return result;
  if (int32_t result = ProcessInstances(entities, node, depth, instanceDepth, parentVisible)) return result;
  // Points and edges report only success or failure, so their failures become SKPLOAD_SDK_FAILURE
  // here.
  if (m_Reader.Settings.ReadPoints && !ProcessPoints(entities, node, depth, parentVisible)) return SKPLOAD_SDK_FAILURE;
  if (m_Reader.Settings.ReadEdges && !ProcessEdges(entities, name, node, depth, parentLayer, parentVisible))
    return SKPLOAD_SDK_FAILURE;
  return ProcessFaces(entities, name, node, depth, parentLayer, parentVisible);
}

// Refuses when the identity query fails, when the path already holds more than kMaxNestingDepth
// lists, or when this list is already on the path, which is a definition that contains itself.
bool SkpNestingPath::Enter(IUnknown* entities) {
  // COM identity: the same object answers the same IUnknown pointer.
  SkpRef<IUnknown> identity = SkpQuery<IUnknown>(entities, IID_IUnknown);
  if (!identity || m_Lists.size() > static_cast<size_t>(kMaxNestingDepth)) return false;
  // The comparison is by IUnknown identity against every list already entered, so a second
  // interface pointer to the same object is still caught.
  for (const SkpRef<IUnknown>& entered : m_Lists) {
    if (entered.Get() == identity.Get()) return false;
  }
  m_Lists.push_back(std::move(identity));
  return true;
}

// Visits each group or each instance of the list in order. An item that is null, hidden while
// SkipHidden is set, or without entities is skipped. The first non-zero result from visit stops
// the loop and is returned.
int32_t SkpSceneReader::ForEachNested(ISkpEntities* entities, NestedKind kind, int32_t depth, bool parentVisible,
                                      const std::function<int32_t(const SkpNested&)>& visit) {
  // The count stays 0 when the collection is missing, so the loop then does nothing.
  long count = 0;
  SkpRef<ISkpGroups> groups;
  SkpRef<ISkpInstances> instances;
  if (kind == NestedKind::Groups) {
    entities->GetGroups(groups.Out());
    if (groups) groups->GetCount(&count);
  } else {
    entities->GetInstances(instances.Out());
    if (instances) instances->GetCount(&count);
  }
  for (long i = 0; i < count; ++i) {
    SkpNested nested;
    IUnknown* element = nullptr;
    if (kind == NestedKind::Groups) {
      groups->GetItem(i, nested.Group.Out());
      element = nested.Group.Get();
    } else {
      instances->GetItem(i, nested.Instance.Out());
      element = nested.Instance.Get();
    }
    if (element == nullptr) continue;
    // Layer and visibility are decided before looking up the entities, so a hidden item is dropped
    // without further SDK calls.
    nested.Layer = LayerOf(element);
    nested.Visible = IsVisible(element, nested.Layer, depth, parentVisible);
    if (Settings.SkipHidden && !nested.Visible) continue;
    if (kind == NestedKind::Groups) {
      nested.Entities = nested.Group.Query<ISkpEntities>(IID_SkpEntities);
    } else {
      nested.Instance->GetDefinition(nested.Definition.Out());
      // An instance walks its definition's entities, so every instance of one definition walks the
      // same list, each under its own transform.
      nested.Entities = nested.Definition.Query<ISkpEntities>(IID_SkpEntities);
    }
    if (!nested.Entities) continue;
    if (int32_t result = visit(nested)) return result;
  }
  return SKPLOAD_OK;
}

int32_t SkpTreeWalk::ProcessGroups(ISkpEntities* entities, SkpNode& node, int32_t depth, int32_t instanceDepth,
                                   bool parentVisible) {
  return m_Reader.ForEachNested(entities, SkpSceneReader::NestedKind::Groups, depth, parentVisible,
                                [&](const SkpNested& nested) -> int32_t {
                                  BSTR rawName = nullptr;
                                  nested.Group->GetName(&rawName);
                                  std::string name = SkpTakeString(rawName);
                                  if (name.empty()) name = "_G_";
                                  // PushGroup pushes nothing when it fails, so returning here
                                  // without Pop keeps the stacks balanced; on success
                                  // ProcessNested pops.
                                  if (!m_Reader.Inheritance.PushGroup(nested.Group.Get())) return SKPLOAD_SDK_FAILURE;
                                  // A group at the top level belongs to no component definition.
                                  int32_t definition = instanceDepth > 0 ? SkpEntityId(nested.Group.Get()) : -1;
                                  return ProcessNested(nested, name, definition, node, depth, instanceDepth);
                                });
}

int32_t SkpTreeWalk::ProcessInstances(ISkpEntities* entities, SkpNode& node, int32_t depth, int32_t instanceDepth,
                                      bool parentVisible) {
  return m_Reader.ForEachNested(
      entities, SkpSceneReader::NestedKind::Instances, depth, parentVisible, [&](const SkpNested& nested) -> int32_t {
        BSTR rawName = nullptr;
        nested.Definition->GetName(&rawName);
        std::string name = SkpTakeString(rawName);
        if (!m_Reader.Inheritance.PushInstance(nested.Instance.Get())) return SKPLOAD_SDK_FAILURE;
        // Passes instanceDepth + 1, so groups anywhere below an instance get their own entity id
        // as definition index instead of -1.
        return ProcessNested(nested, name, SkpEntityId(nested.Definition.Get()), node, depth, instanceDepth + 1);
      });
}

int32_t SkpTreeWalk::ProcessNested(const SkpNested& nested, const std::string& name, int32_t definition,
                                   SkpNode& parent, int32_t depth, int32_t instanceDepth) {
  // Pushed by the caller; popped here on every way out.
  if (!m_Reader.Nesting.Enter(nested.Entities.Get())) {
    m_Reader.Inheritance.Pop();
    return SKPLOAD_TOO_DEEP;
  }
  // Node ids come from one counter in walk order, and each new node takes the current value before
  // it is incremented.
  auto child = std::make_unique<SkpNode>(m_Reader.NextNodeId++);
  child->DefinitionIndex = definition;
  m_Reader.Inheritance.CurrentTransform(child->Transform);
  // The reference stays valid after the move because the node lives in its own allocation, even
  // when Children reallocates.
  SkpNode& added = *child;
  parent.AddChild(std::move(child));
  int32_t result =
      ProcessEntities(nested.Entities.Get(), name, added, depth + 1, instanceDepth, nested.Layer, nested.Visible);
  // Leaves in the reverse order of entry: nesting path first, then the inheritance level the
  // caller pushed.
  m_Reader.Nesting.Leave();
  m_Reader.Inheritance.Pop();
  return result;
}

// Every SDK call goes through Strict, and a false result aborts the whole point list. Each point
// is moved into world coordinates with the node's transform and added to the reader's flat
// PointItems list, not to the node, with visibility stored as 1 or 0.
bool SkpTreeWalk::ProcessPoints(ISkpEntities* entities, SkpNode& node, int32_t depth, bool parentVisible) {
  SkpRef<ISkpPointEntities> points;
  if (!m_Reader.Strict(entities->GetPointEntities(points.Out()))) return false;
  long count = 0;
  if (points && !m_Reader.Strict(points->GetCount(&count))) return false;
  for (long i = 0; i < count; ++i) {
    SkpRef<ISkpPointEntity> point;
    if (!m_Reader.Strict(points->GetItem(i, point.Out()))) return false;
    if (!point) continue;
    int32_t layer = m_Reader.LayerOf(point.Get());
    bool visible = m_Reader.IsVisible(point.Get(), layer, depth, parentVisible);
    if (m_Reader.Settings.SkipHidden && !visible) continue;
    SkpPoint3d position{};
    if (!m_Reader.Strict(point->GetPosition(&position))) return false;
    SkpPoint world = SkpTransformPoint(node.Transform, {position.x, position.y, position.z});
    m_Reader.PointItems.push_back({world.x, world.y, world.z, static_cast<uint8_t>(visible ? 1 : 0)});
  }
  return true;
}

// Keeps only loose edges, those used by no face. Edges below the top level take the parent's layer
// when InheritParentLayer is set and KeepOwnLayer is not. Visibility is decided from the edge's
// own layer before that replacement.
bool SkpTreeWalk::ProcessEdges(ISkpEntities* entities, const std::string& name, SkpNode& node, int32_t depth,
                               int32_t parentLayer, bool parentVisible) {
  SkpRef<ISkpEdges> edges;
  if (!m_Reader.Strict(entities->GetEdges(edges.Out()))) return false;
  long count = 0;
  if (edges && !m_Reader.Strict(edges->GetCount(&count))) return false;
  const SkpSettings& settings = m_Reader.Settings;
  for (long i = 0; i < count; ++i) {
    SkpRef<ISkpEdge> edge;
    if (!m_Reader.Strict(edges->GetItem(i, edge.Out()))) return false;
    if (!edge) continue;
    int32_t layer = m_Reader.LayerOf(edge.Get());
    bool visible = m_Reader.IsVisible(edge.Get(), layer, depth, parentVisible);
    if (settings.SkipHidden && !visible) continue;
    if (depth > 0 && settings.InheritParentLayer && !settings.KeepOwnLayer) layer = parentLayer;
    SkpRef<ISkpFaces> users;
    if (!m_Reader.Strict(edge->GetFaces(users.Out()))) return false;
    long userCount = 0;
    if (users && !m_Reader.Strict(users->GetCount(&userCount))) return false;
    // Edges bounding a face are dropped here, so each kept segment stands alone.
    if (userCount > 0) continue;
    SkpPoint3d start{}, end{};
    if (!m_Reader.Strict(edge->GetStart(&start)) || !m_Reader.Strict(edge->GetEnd(&end))) return false;
    SkpSegment segment;
    segment.Start = {start.x, start.y, start.z};
    segment.End = {end.x, end.y, end.z};
    // -3 is the colour index kept whenever neither colour mode below assigns another.
    segment.ColourIndex = -3;
    // Mode 0 colours by the edge's own material entity id; mode 2 marks lines parallel to one
    // axis; any other mode keeps -3.
    int32_t mode = m_Reader.RenderingOptions.EdgeColorMode;
    if (mode == 0) {
      if (SkpRef<ISkpDrawingElement> drawing = SkpQuery<ISkpDrawingElement>(edge.Get(), IID_SkpDrawingElement)) {
        VARIANT_BOOL has = VARIANT_FALSE;
        drawing->GetHasMaterial(&has);
        SkpRef<ISkpMaterial> material;
        if (has != VARIANT_FALSE && !m_Reader.Strict(drawing->GetMaterial(material.Out()))) return false;
        if (material) segment.ColourIndex = SkpEntityId(material.Get());
      }
    } else if (mode == 2) {
      // Exact comparison: an edge from (0,0,0) to (5,0,0) keeps y and z equal and gets -4; one
      // along y gets -5 and one along z gets -6; an edge off every axis keeps -3.
      if (start.y == end.y && start.z == end.z)
        segment.ColourIndex = -4;
      else if (start.x == end.x && start.z == end.z)
        segment.ColourIndex = -5;
      else if (start.x == end.x && start.y == end.y)
        segment.ColourIndex = -6;
    }
    m_Reader.MarkUsedOnEdges(segment.ColourIndex);
    // A named group or instance names its edge sets; at the top level, where the name is empty,
    // the layer's name is used.
    std::string setName = !name.empty() ? name : m_Reader.LayerName(layer);
    node.AddEdge(segment, setName, layer, static_cast<uint8_t>(visible ? 1 : 0));
    m_Reader.MarkLayerUsed(layer);
  }
  // Slots are assigned once after every edge is added, because each insertion into a colour list
  // can shift earlier positions.
  node.AssignColourSlots();
  return true;
}

int32_t WalkModelEntities(SkpSceneReader& reader, ISkpEntities* entities) {
  SkpTreeWalk walk(reader);
  // Starts at the root with depth 0, instance depth 0, layer 0, visible and no name; an empty name
  // makes edge sets take their layer's name.
  return walk.ProcessEntities(entities, std::string(), *reader.Root, 0, 0, 0, true);
}

}  // namespace pondrel
