// Parameter-space curves for the edge uses of bodies read from SAT, which arrive without them:
// the SAT creator writes one pcurve per coedge and needs exactly one curve per edge use. Each
// curve lies on the NURBS form that the creator writes for the face, and is checked against the
// edge at 17 points.
#pragma once
#include <string>

#include "ZvCommon.h"
#include "ZvGexaNurbs.h"
#include "ZvGexaSolidComponents.h"

// What the supply did for one body.
struct ZvsatUvReport {
  unsigned curves = 0;     // curves supplied
  unsigned beyond = 0;     // curves whose check found more than 1e-6
  double deviation = 0;    // the largest distance the checks found
  unsigned moved = 0;      // edges moved onto their faces
  double movedBy = 0;      // the farthest an edge lay from its faces before it moved
};

// Gives every edge use of the listed faces' loops one parameter-space curve on the NURBS form of
// its face's surface (made with the face's tolerance, 1e-6 when it has none): the edge's points,
// taken in the use's direction, dropped onto that form, kept continuous across the period of a
// closed direction, a seam's two uses on the two sides that continue the loop, and approximated
// over the edge curve's parameter range. The edge's points are those of the form the SAT creator
// writes for it (ZvSatEdgeWriteTolerance with the file's `resabs`). Curves the uses held before
// are deleted. The new curves' records live on `stack`, which must outlive the store. A loop
// listed by several faces gets the curves of the first. Answers the first failure's code.
//
// An edge of one or two of the listed faces that lies farther than 1e-6 from their forms (the
// approximation of an intersection that a file stores with its fit tolerance, say) is moved onto
// them first: its curve is replaced by one whose points are its own carried onto the face's
// form, or onto the intersection of its two faces' forms, at the same parameters (within 1e-7),
// so that the curves of its uses meet it; `report` counts such edges. An edge that cannot be
// moved so (faces that meet tangentially along it) keeps its curve.
ZvResultCode ZvsatSupplyUvCurves(ZvGexaSolidComponents& store, const ZvStdVector<uint32_t>& faces,
                                 double resabs, stacks* stack, ZvsatUvReport& report);
