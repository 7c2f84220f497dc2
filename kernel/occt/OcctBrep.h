// The topology bridge from kernel B-reps to OCCT shapes, the stand-in's oracle: one face or one
// B-rep at a time, with identity maps from the kernel's faces, edges and vertices to OCCT's.
// Curves and surfaces go over as the B-splines of their NURBS records; UV trim curves become
// pcurves (a plane's face without them gets its edges' exact images), a seam one edge with two
// pcurves, a gap in (u, v) along a collapsed side a degenerated edge; wires come from the upward
// loop uses, solids from closed solid regions. BRepLib::SameParameter runs on the bridged
// shape only; the B-rep is only read. Included by the stand-in's sources only (OCCT types).
#pragma once
#if KERNEL_WITH_OCCT
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Vertex.hxx>
#include <string>
#include <unordered_map>

class QkBrep;
class QkEdge;
class QkFace;
class QkVertex;

namespace qkocct {

// The kernel's elements and their OCCT counterparts. A face maps to the OCCT face whose normal
// is its surface's (FORWARD on the surface), whatever the face's sense.
struct BrepMaps {
  std::unordered_map<const QkFace*, TopoDS_Face> faces;
  std::unordered_map<const QkEdge*, TopoDS_Edge> edges;
  std::unordered_map<const QkVertex*, TopoDS_Vertex> vertices;
};

// The B-rep as a compound of solids, open shells, wire edges and shell vertices. 1000, or 1001
// with `why` (OCCT's failures are caught).
int32_t BridgeBrep(const QkBrep& brep, TopoDS_Shape& shape, BrepMaps& maps, std::string& why);
// One face, oriented by the face's sense (its normal the face's normal).
int32_t BridgeFace(const QkFace& face, TopoDS_Face& shape, BrepMaps& maps, std::string& why);

}  // namespace qkocct
#endif
