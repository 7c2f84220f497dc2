// How the faces of a components store hang together: the store read through the framework's
// face-adjacency analyser, and the manifold and closed flags of each edge-connected component of
// an oriented face list.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvGexaSolidComponents.h"
#include "ZvStdPair.h"
#include "ZvStdSet.h"
#include "ZvStdVector.h"
#include "ZvTopology.h"

// Lets the analyser read a store. Lives for one computation; the handle is borrowed. Face and
// edge numbers are store indices (out of range ends the process).
class ZvGexaTopology : public ZvAbstractTopology {
 public:
  explicit ZvGexaTopology(const ZvGexaSolidComponents& store) : p_components(&store) {}

  // The uses of the edge in the face's loops running forward and reversed; always 1000.
  ZvResultCode CountEdgeUses(unsigned face, unsigned edge, unsigned& forward,
                             unsigned& reverse) const override;
  ZvResultCode GetFaceEdges(unsigned face, ZvStdSet<unsigned>& edges) const override;
  // Both vertices of every edge use and the vertex of every vertex use.
  ZvResultCode GetFaceVertices(unsigned face, ZvStdSet<unsigned>& vertices) const override;
  ZvResultCode GetEdgeVertices(unsigned edge, ZvStdSet<unsigned>& vertices) const override;

 private:
  const ZvGexaSolidComponents* p_components;
};

// Appends one (manifold, closed) pair per edge-connected component of the oriented face list, in
// the order of the components' smallest faces; 1001 for an empty list.
ZvResultCode CalculateManifoldStatus(const ZvGexaSolidComponents& store,
                                     const ZvStdVector<ZvStdPair<unsigned, bool>>& faces,
                                     ZvStdVector<ZvStdPair<bool, bool>>& status);
