// Face adjacency of a boundary representation: connected components of faces and the test
// whether oriented faces bound a manifold solid, and whether it is closed.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvSingleList.h"
#include "ZvStdMap.h"
#include "ZvStdPair.h"
#include "ZvStdSet.h"
#include "ZvStdVector.h"

// Source of adjacency over faces, edges and vertices named by numbers of its own choice. The
// set arguments are added to, never cleared.
class ZvAbstractTopology {
 public:
  ZvAbstractTopology() = default;
  ZvAbstractTopology(const ZvAbstractTopology&) {}
  ZvAbstractTopology& operator=(const ZvAbstractTopology&) { return *this; }
  virtual ~ZvAbstractTopology() {}

  // The uses of the edge in the face's loops that run with the edge's direction and against it.
  virtual ZvResultCode CountEdgeUses(unsigned face, unsigned edge, unsigned& sameSense,
                                     unsigned& oppositeSense) const = 0;
  virtual ZvResultCode GetFaceEdges(unsigned face, ZvStdSet<unsigned>& edges) const = 0;
  virtual ZvResultCode GetFaceVertices(unsigned face, ZvStdSet<unsigned>& vertices) const = 0;
  virtual ZvResultCode GetEdgeVertices(unsigned edge, ZvStdSet<unsigned>& vertices) const = 0;
};

// A map from one number to a list of numbers (repeats allowed); it owns its lists.
class ZvIndexMultiMap : public ZvNewDelete {
 public:
  ZvIndexMultiMap() : m_heads(nullptr) {}
  ~ZvIndexMultiMap();
  ZvIndexMultiMap(const ZvIndexMultiMap&) = delete;
  ZvIndexMultiMap& operator=(const ZvIndexMultiMap&) = delete;

  ZvResultCode Add(unsigned key, unsigned value);
  // Adds every value of the key's list to the set; an absent key adds nothing.
  ZvResultCode CollectValues(unsigned key, ZvStdSet<unsigned>& values) const;
  // Each key on a line of its own on the standard output: four blanks, the key, a colon, then
  // its distinct values in increasing order, each after a blank.
  ZvResultCode Dump() const;

 private:
  typedef ZvSingleList<unsigned> Node;
  typedef ZvSingleList<Node*> HeadLink;

  // Frees every list.
  void Release();

  ZvStdMap<unsigned, Node*> m_map;
  // Every list head, kept apart from the map so that no list is lost when the map fails to grow.
  HeadLink* m_heads;
};

class ZvTopologyAnalyzer {
 public:
  // The topology is borrowed and must outlive the analyser.
  explicit ZvTopologyAnalyzer(const ZvAbstractTopology& topology);
  ~ZvTopologyAnalyzer();
  ZvTopologyAnalyzer(const ZvTopologyAnalyzer&) = delete;
  ZvTopologyAnalyzer& operator=(const ZvTopologyAnalyzer&) = delete;

  // Builds the edge-to-faces, vertex-to-faces and vertex-to-edges maps of the listed faces afresh.
  ZvResultCode BuildMaps(const ZvStdVector<unsigned>& faces);
  ZvResultCode BuildMaps(const ZvStdVector<ZvStdPair<unsigned, bool>>& faces);

  // Numbers the connected components of the listed faces from 1, in the order of their smallest
  // faces, and records each face's component in the map (which must come in empty). Faces that
  // share only a vertex are not joined.
  ZvResultCode SortFacesIntoConnectedComponents(const ZvStdVector<unsigned>& faces,
                                                ZvStdMap<unsigned, unsigned>& componentOfFace,
                                                unsigned& count) const;
  ZvResultCode SortFacesIntoConnectedComponents(
      const ZvStdVector<ZvStdPair<unsigned, bool>>& faces,
      ZvStdMap<unsigned, unsigned>& componentOfFace, unsigned& count) const;

  // Each pair is a face and whether it is used as it is (true) or reversed. The faces form a
  // manifold when every edge is used at most once in each direction, and a closed one when
  // every edge is used exactly once in each direction.
  ZvResultCode IsManifoldSolid(const ZvStdVector<ZvStdPair<unsigned, bool>>& faces,
                               bool& manifold, bool& closed) const;

  // The three maps on the standard output.
  ZvResultCode Dump() const;

 private:
  ZvResultCode AddToMaps(unsigned face);
  ZvResultCode AddNeighboringFaces(unsigned face, unsigned component,
                                   ZvStdVector<unsigned>& stack,
                                   ZvStdMap<unsigned, unsigned>& componentOfFace) const;
  void ReleaseMaps();

  const ZvAbstractTopology* m_topology;
  ZvIndexMultiMap* m_edgeToFaces;
  ZvIndexMultiMap* m_vertexToFaces;
  ZvIndexMultiMap* m_vertexToEdges;
};

// A triangle of a faceted surface.
class ZvFacet {
 public:
  ZvFacet(unsigned v0, unsigned v1, unsigned v2)
      : m_oriented(false), m_edges{0, 0, 0}, m_hasFaceNumber(false), m_faceNumber(0) {
    m_vertices[0] = v0;
    m_vertices[1] = v1;
    m_vertices[2] = v2;
  }
  explicit ZvFacet(const unsigned vertices[3]) : ZvFacet(vertices[0], vertices[1], vertices[2]) {}
  ZvFacet(const ZvFacet&) = default;
  ZvFacet& operator=(const ZvFacet&) = default;

  unsigned GetVertex(unsigned i) const { return m_vertices[i]; }
  bool IsOriented() const { return m_oriented; }
  void SetOriented(bool oriented) { m_oriented = oriented; }
  // The edge of side i (from vertex i to vertex (i + 1) mod 3): 0 for none yet, k > 0 for edge
  // k - 1 used forwards, k < 0 for edge -k - 1 used backwards.
  int32_t GetEdgeReference(unsigned i) const { return m_edges[i]; }
  void SetEdgeReference(unsigned i, int32_t reference) { m_edges[i] = reference; }
  bool HasFaceNumber() const { return m_hasFaceNumber; }
  unsigned GetFaceNumber() const { return m_faceNumber; }
  void SetFaceNumber(unsigned face) {
    m_faceNumber = face;
    m_hasFaceNumber = true;
  }
  // Reverses the facet by exchanging its first and third vertex.
  void SwitchOrientation() {
    unsigned first = m_vertices[0];
    m_vertices[0] = m_vertices[2];
    m_vertices[2] = first;
  }

 private:
  unsigned m_vertices[3];
  bool m_oriented;
  int32_t m_edges[3];
  bool m_hasFaceNumber;
  unsigned m_faceNumber;
};
