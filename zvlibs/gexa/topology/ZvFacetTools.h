// Tools over triangle lists whose corners index the vertices of a components store: whether a
// closed set faces outward, making neighbours agree in direction, and turning a run of triangles
// into planar faces of the store wrapped in a shell.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvGexaSolidComponents.h"
#include "ZvStdVector.h"
#include "ZvTopology.h"

class ZvGexaShell;

class ZvFacetTools {
 public:
  // Whether the triangle at the extreme -x of the set points its normal towards -x; 1005 for an
  // empty list.
  static ZvResultCode IsOrientationCorrect(ZvGexaSolidComponents& store,
                                           ZvStdVector<ZvFacet*>& facets, bool& correct);
  // Flips triangles, from the first one on through shared sides, until every pair of
  // neighbours runs its shared side in opposite directions, and marks them oriented. 1001 when
  // neighbours cannot agree or the list is not one piece; 1005 for an empty list.
  static ZvResultCode MakeOrientationsAgree(ZvStdVector<ZvFacet*>& facets);
  // Turns the triangles at positions start to end - 1 into planar faces, straight edges and
  // loops of the store and hands out a new shell over them. When the faces are not one
  // connected piece the shell is handed out all the same, without faces, with 2334.
  static ZvResultCode MakeShell(ZvGexaSolidComponents& store, ZvStdVector<ZvFacet*>& facets,
                                unsigned start, unsigned end, ZvGexaShell*& shell);

 private:
  static void FindAdjacentFacet(const ZvFacet* facet, const ZvStdVector<ZvFacet*>& facets,
                                unsigned a, unsigned b, ZvFacet*& neighbour, bool& agrees);
  static void FindFacetMinimumX(const ZvGexaSolidComponents& store, const ZvFacet* facet,
                                double& leastX, double& ratio);
  static ZvResultCode OrientNeighbourFacet(ZvFacet* neighbour, bool agrees,
                                           ZvStdVector<ZvFacet*>& stack);
  static ZvResultCode AddTriangleFace(ZvGexaSolidComponents& store,
                                      ZvStdVector<ZvFacet*>& facets, ZvFacet* facet,
                                      uint32_t& face);
};
