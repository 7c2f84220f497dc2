// Face adjacency: connected components and the manifold test.
#include "ZvTopology.h"

#include <cstdio>
#include <new>

// ---- ZvIndexMultiMap -------------------------------------------------------------------------

ZvIndexMultiMap::~ZvIndexMultiMap() { Release(); }

// Each key's list hangs from one HeadLink; freeing through m_heads rather than the map reaches
// every list, including one whose key never made it into the map.
void ZvIndexMultiMap::Release() {
  while (m_heads) {
    HeadLink* next = m_heads->next;
    Node* head = m_heads->value;
    head->DeleteRest();
    delete head;
    delete m_heads;
    m_heads = next;
  }
  // Swapping with an empty map leaves no key pointing at a freed list.
  ZvStdMap<unsigned, Node*> empty;
  m_map.swap(empty);
}

ZvResultCode ZvIndexMultiMap::Add(unsigned key, unsigned value) {
  if (m_map.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  Node* node = new (std::nothrow) Node;
  if (!node) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  node->value = value;

  Node** found = nullptr;
  auto entry = m_map.find(key);
  if (entry != m_map.end()) found = &entry->second;
  // An existing key keeps its head; the node joins that list and needs no new HeadLink.
  if (found) {
    (*found)->Append(node);
    return ZV_OK;
  }

  HeadLink* link = new (std::nothrow) HeadLink;
  if (!link) {
    delete node;
    ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  link->value = node;
  link->next = m_heads;
  // The head is linked into m_heads before the map insert, so if the map cannot grow the node is
  // still freed by Release.
  m_heads = link;
  Node*& slot = m_map[key];
  if (m_map.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  slot = node;
  return ZV_OK;
}

// Values go into a set, so repeats in the list collapse and the set's earlier contents stay.
ZvResultCode ZvIndexMultiMap::CollectValues(unsigned key, ZvStdSet<unsigned>& values) const {
  if (m_map.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  auto entry = m_map.find(key);
  if (entry == m_map.end()) return ZV_OK;
  for (const Node* node = entry->second; node; node = node->next) {
    values.insert(node->value);
    if (values.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  return ZV_OK;
}

ZvResultCode ZvIndexMultiMap::Dump() const {
  if (m_map.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (auto entry = m_map.begin(); entry != m_map.end(); ++entry) {
    ZvStdSet<unsigned> values;
    ZV_CHECK(CollectValues(entry->first, values));
    std::printf("    %u:", entry->first);
    for (const unsigned* v = values.begin(); v != values.end(); ++v) std::printf(" %u", *v);
    std::printf("\n");
  }
  std::fflush(stdout);
  return ZV_OK;
}

// ---- ZvTopologyAnalyzer ----------------------------------------------------------------------

ZvTopologyAnalyzer::ZvTopologyAnalyzer(const ZvAbstractTopology& topology)
    : m_topology(&topology),
      m_edgeToFaces(nullptr),
      m_vertexToFaces(nullptr),
      m_vertexToEdges(nullptr) {}

ZvTopologyAnalyzer::~ZvTopologyAnalyzer() { ReleaseMaps(); }

// Pointers are nulled so a later call, including the one in the destructor, deletes nothing twice.
void ZvTopologyAnalyzer::ReleaseMaps() {
  delete m_edgeToFaces;
  delete m_vertexToFaces;
  delete m_vertexToEdges;
  m_edgeToFaces = nullptr;
  m_vertexToFaces = nullptr;
  m_vertexToEdges = nullptr;
}

ZvResultCode ZvTopologyAnalyzer::BuildMaps(const ZvStdVector<unsigned>& faces) {
  ReleaseMaps();
  m_edgeToFaces = new ZvIndexMultiMap;
  m_vertexToFaces = new ZvIndexMultiMap;
  m_vertexToEdges = new ZvIndexMultiMap;
  if (!m_edgeToFaces || !m_vertexToFaces || !m_vertexToEdges) {
    ReleaseMaps();
    ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  if (faces.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // A failing face ends the build with the faces before it already in the maps.
  for (uint32_t k = 0; k < faces.size(); ++k) ZV_CHECK(AddToMaps(faces[k]));
  return ZV_OK;
}

// Orientation plays no part in the maps, so only the face numbers are passed on.
ZvResultCode ZvTopologyAnalyzer::BuildMaps(const ZvStdVector<ZvStdPair<unsigned, bool>>& faces) {
  if (faces.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZvStdVector<unsigned> numbers;
  for (uint32_t k = 0; k < faces.size(); ++k) {
    numbers.push_back(faces[k].first);
    if (numbers.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  ZV_CHECK(BuildMaps(numbers));
  return ZV_OK;
}

// Each edge of the face gets the face, each end of that edge gets the edge, and each vertex of the
// face gets the face.
ZvResultCode ZvTopologyAnalyzer::AddToMaps(unsigned face) {
  ZvStdSet<unsigned> edges;
  ZV_CHECK(m_topology->GetFaceEdges(face, edges));
  if (edges.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (const unsigned* edge = edges.begin(); edge != edges.end(); ++edge) {
    ZV_CHECK(m_edgeToFaces->Add(*edge, face));
    ZvStdSet<unsigned> ends;
    ZV_CHECK(m_topology->GetEdgeVertices(*edge, ends));
    if (ends.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    for (const unsigned* vertex = ends.begin(); vertex != ends.end(); ++vertex) {
      // An edge shared by two faces is added to each end vertex twice, once per face;
      // CollectValues and Dump show it once.
      ZV_CHECK(m_vertexToEdges->Add(*vertex, *edge));
    }
  }
  ZvStdSet<unsigned> vertices;
  ZV_CHECK(m_topology->GetFaceVertices(face, vertices));
  if (vertices.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (const unsigned* vertex = vertices.begin(); vertex != vertices.end(); ++vertex) {
    ZV_CHECK(m_vertexToFaces->Add(*vertex, face));
  }
  return ZV_OK;
}

ZvResultCode ZvTopologyAnalyzer::SortFacesIntoConnectedComponents(
    const ZvStdVector<unsigned>& faces, ZvStdMap<unsigned, unsigned>& componentOfFace,
    unsigned& count) const {
  if (faces.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (uint32_t k = 0; k < faces.size(); ++k) {
    // Each face is set to 0 (not yet reached) even if the map already held it, hence the empty-map
    // rule; a face listed twice gets one entry.
    unsigned& slot = componentOfFace[faces[k]];
    if (componentOfFace.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    slot = 0;
  }
  unsigned component = 1;
  // The map is walked by position in key order, so components are numbered in order of their
  // smallest faces; the walk adds no entries, so positions stay valid.
  for (uint32_t k = 0; k < componentOfFace.size(); ++k) {
    ZvStdPair<unsigned, unsigned>& entry = componentOfFace.begin()[k];
    if (entry.second != 0) continue;
    // A face is marked when it is pushed, not when it is popped, so no face enters the stack
    // twice.
    entry.second = component;
    ZvStdVector<unsigned> stack;
    stack.push_back(entry.first);
    if (stack.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    while (stack.size() != 0) {
      unsigned face = stack.back();
      stack.pop_back();
      ZV_CHECK(AddNeighboringFaces(face, component, stack, componentOfFace));
    }
    ++component;
  }
  // After two components the counter stands at 3, giving a count of 2; an empty list gives 0.
  count = component - 1;
  return ZV_OK;
}

ZvResultCode ZvTopologyAnalyzer::SortFacesIntoConnectedComponents(
    const ZvStdVector<ZvStdPair<unsigned, bool>>& faces,
    ZvStdMap<unsigned, unsigned>& componentOfFace, unsigned& count) const {
  if (faces.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZvStdVector<unsigned> numbers;
  for (uint32_t k = 0; k < faces.size(); ++k) {
    numbers.push_back(faces[k].first);
    if (numbers.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  ZV_CHECK(SortFacesIntoConnectedComponents(numbers, componentOfFace, count));
  return ZV_OK;
}

ZvResultCode ZvTopologyAnalyzer::AddNeighboringFaces(
    unsigned face, unsigned component, ZvStdVector<unsigned>& stack,
    ZvStdMap<unsigned, unsigned>& componentOfFace) const {
  ZV_ASSERT(m_edgeToFaces != nullptr && m_vertexToFaces != nullptr);
  ZvStdSet<unsigned> edges;
  ZV_CHECK(m_topology->GetFaceEdges(face, edges));
  if (edges.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZvStdSet<unsigned> neighbours;
  for (const unsigned* edge = edges.begin(); edge != edges.end(); ++edge) {
    // Only shared edges join faces; the face itself comes back through its own edges and is
    // skipped as already marked.
    ZV_CHECK(m_edgeToFaces->CollectValues(*edge, neighbours));
  }
  if (neighbours.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (const unsigned* other = neighbours.begin(); other != neighbours.end(); ++other) {
    ZvStdPair<unsigned, unsigned>* entry = componentOfFace.find(*other);
    // A neighbour found in the maps but not in the map of components means the maps were built
    // from faces outside this list.
    if (entry == componentOfFace.end()) ZV_FAIL_WITH(ZV_FAIL);
    if (entry->second != 0) continue;  // already in this component
    entry->second = component;
    stack.push_back(*other);
    if (stack.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  return ZV_OK;
}

ZvResultCode ZvTopologyAnalyzer::IsManifoldSolid(
    const ZvStdVector<ZvStdPair<unsigned, bool>>& faces, bool& manifold, bool& closed) const {
  // Both outputs start false, so an early failure or the non-manifold return leaves them so.
  manifold = false;
  closed = false;
  ZV_ASSERT(m_edgeToFaces != nullptr);
  if (faces.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);

  ZvStdMap<unsigned, bool> orientation;
  ZvStdSet<unsigned> edges;
  for (uint32_t k = 0; k < faces.size(); ++k) {
    bool& flag = orientation[faces[k].first];
    if (orientation.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    flag = faces[k].second;
    // The edge set is never cleared, so it gathers the union of all listed faces' edges.
    ZV_CHECK(m_topology->GetFaceEdges(faces[k].first, edges));
    if (edges.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }

  bool allClosed = true;
  for (const unsigned* edge = edges.begin(); edge != edges.end(); ++edge) {
    ZvStdSet<unsigned> users;
    ZV_CHECK(m_edgeToFaces->CollectValues(*edge, users));
    // An edge absent from the maps has no users and makes the solid open without failing the test.
    if (users.size() == 0) {
      allClosed = false;
      continue;
    }
    uint64_t forward = 0;
    uint64_t reverse = 0;
    for (const unsigned* face = users.begin(); face != users.end(); ++face) {
      const ZvStdPair<unsigned, bool>* flag = orientation.find(*face);
      if (flag == orientation.end()) continue;  // not in the list
      unsigned same = 0;
      unsigned opposite = 0;
      ZV_CHECK(m_topology->CountEdgeUses(*face, *edge, same, opposite));
      // Example: face A as it is uses edge e once with its sense, face B reversed also once with
      // its sense; B's use counts as reverse, giving forward 1 and reverse 1, so e is closed. With
      // B as it is, forward would be 2 and the test would stop.
      if (flag->second) {
        forward += same;
        reverse += opposite;
      } else {
        forward += opposite;
        reverse += same;
      }
    }
    if (forward > 1 || reverse > 1) return ZV_OK;  // an edge used twice in one direction
    // An edge used in one direction only is a boundary: still manifold, but not closed.
    if (forward == 0 || reverse == 0) allClosed = false;
  }
  manifold = true;
  closed = allClosed;
  return ZV_OK;
}

ZvResultCode ZvTopologyAnalyzer::Dump() const {
  // All three maps must exist, so BuildMaps must have run.
  ZV_ASSERT(m_edgeToFaces != nullptr && m_vertexToFaces != nullptr &&
            m_vertexToEdges != nullptr);
  std::printf("Edges to faces:\n");
  ZV_CHECK(m_edgeToFaces->Dump());
  std::printf("\nVertices to faces:\n");
  ZV_CHECK(m_vertexToFaces->Dump());
  std::printf("\nVertices to edges:\n");
  ZV_CHECK(m_vertexToEdges->Dump());
  std::printf("\n");
  std::fflush(stdout);
  return ZV_OK;
}
