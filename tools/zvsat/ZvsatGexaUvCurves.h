// Parameter-space curves for the edge uses of bodies read from SAT, which arrive without them:
// the SAT creator writes one pcurve per coedge and needs exactly one curve per edge use. Each
// curve lies on the NURBS form that the creator writes for the face, and is checked against the
// edge at 33 points.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "ZvCommon.h"
#include "ZvGexaNurbs.h"
#include "ZvGexaSolidComponents.h"

// An edge moved onto its faces: its curve's ends and middle before the move, and the largest
// distance between its points before and after the move at the same parameters.
struct ZvsatMovedEdge {
  point start{}, middle{}, end{};
  double by = 0;
};

// An edge that cannot be moved onto its faces: its curve's ends and middle, how far it lies from
// them (the largest distance of its points from each face's form) and the tolerance it now
// carries.
struct ZvsatTolerantEdge {
  point start{}, middle{}, end{};
  double gap = 0, tolerance = 0;
};

// How far the edges that end at the vertex at a position may lie off their faces (the file's
// tolerance of that vertex; 0 for none).
using ZvsatVertexTolerance = std::function<double(const point&)>;

// What the supply did for one body.
struct ZvsatUvReport {
  unsigned curves = 0;     // curves supplied
  unsigned beyond = 0;     // curves that lie farther from their edges than the limit allows
  double deviation = 0;    // the largest distance the checks found
  unsigned moved = 0;      // edges moved onto their faces
  double movedBy = 0;      // the farthest an edge lay from its faces before it moved
  std::vector<ZvsatMovedEdge> movedEdges;
  // Edges left off their faces beyond the resolution, given a tolerance that covers the gap.
  std::vector<ZvsatTolerantEdge> tolerantEdges;

  // Adds another body's figures to these.
  void Add(const ZvsatUvReport& other);
};

// Gives every edge use of the listed faces' loops one parameter-space curve on the NURBS form of
// its face's surface (made with the face's tolerance, 1e-6 when it has none): the edge's points,
// taken in the use's direction, dropped onto that form, kept continuous across the period of a
// closed direction, a seam's two uses on the two sides that continue the loop, and approximated
// over the edge curve's parameter range (where one piece cannot follow them, in pieces joined at
// the knots where the edge's form, or the face's form along the points, is no more than once
// differentiable, and where the points run past a side of the form's box, an edge that runs on past
// the end of its face's surface). Where the points pass the point to which a side of the form's box
// collapses (a sphere's pole, a cone's apex, a point where a spindle torus's tube meets its axis),
// as near as the curve must keep to its edge, the curve runs straight along that side from the
// points on one side of it to those on the other, the way that keeps the face on the loop's left,
// and so does a loop whose uses meet there. Round such a point the points are sampled until those
// on either side of it are told apart, and the direction that the side frees keeps the samples'
// values where a change in it moves the point by less than a thousandth of what it moves it by
// elsewhere. The edge's points are those of the form the SAT creator writes for it
// (ZvSatEdgeWriteTolerance with the file's `resabs`). Each curve must lie within the file's
// resolution (its `resabs`, 1e-6 when it has none) of its edge, or within the tolerance of the edge
// or of a vertex it ends at (each vertex first takes the file's tolerance of it, `vertexTolerance`,
// where that is larger than its own, so that the file's tolerant vertices go out tolerant); a curve
// that does not is fitted again, closer, and `report` counts those that still do not. A vertex from
// which the ends of the curves of an edge (its own, and those of its uses lifted onto the forms)
// lie farther than the resolution and the edge's tolerance then takes that distance as its
// tolerance (raised, never lowered), so that a reader finds every curve ending at it. Curves the
// uses held before are deleted. The new curves' records live on `stack`, which must outlive the
// store. A loop listed by several faces gets the curves of the first. Answers the first failure's
// code.
//
// An edge of one or two of the listed faces that lies farther than the resolution from their forms
// (the approximation of an intersection that a file stores with its fit tolerance, say) is moved
// onto them first: its curve is replaced by one whose points are its own carried onto the face's
// form, or onto the intersection of its two faces' forms, at the same parameters (within a tenth of
// the resolution, at most 1e-7; in pieces between the edge's knots where its form is no more than
// once differentiable, where one piece cannot follow them), so that the curves of its uses meet it;
// its points' feet on the forms are sampled round the forms' collapsed sides as the curves' are.
// Where the two faces meet tangentially the edge runs midway between their forms instead, when they
// lie within a quarter of the resolution of that, or within the edge's tolerance. `report` lists
// such edges. An edge that cannot be moved so keeps its curve and says how far off its faces it
// lies: where the gap (the largest distance of its points from each face's form, measured at many
// points, at every knot line of the forms it crosses and at its own knots) exceeds the resolution
// and the edge's tolerance, that tolerance becomes the gap and what a fit may add, so that the SAT
// creator (with tolerant edges on) writes it as a tolerant edge. `report` lists those edges too.
// With `moveEdges` false (a test hook) no edge moves or takes a tolerance, so that curves that
// cannot meet their edges can be seen to fail the limit.
ZvResultCode ZvsatSupplyUvCurves(ZvGexaSolidComponents& store, const ZvStdVector<uint32_t>& faces,
                                 double resabs, const ZvsatVertexTolerance& vertexTolerance,
                                 bool moveEdges, stacks* stack, ZvsatUvReport& report);
