// The kernel's geometry of a body that the SAT reader handed over: for the probes that run the
// kernel stand-in on real files (zvsat kgeom, and the kernel probes after it). Every face
// surface of a Gexa B-rep or non-manifold B-rep becomes a kernel B-spline surface made from the
// surface's NURBS form (a surface that the store bounded to its face's loops, as it does every
// unbounded one, keeps those bounds), and every edge curve a kernel B-spline curve made from its
// exact NURBS form, running from the edge's start vertex to its end vertex over the record's
// interval. The faces, edges and vertices keep the store's topology: which faces use an edge,
// which vertices bound it. An item whose geometry cannot be made keeps the reason instead.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ZvsatTopology.h"
#include "qk/QkCurve.h"
#include "qk/QkSurface.h"
#include "qk/QkVector3d.h"

class QkContext;
class ZvGexaObject;
class ZvGexaSurface;

// Deletes a kernel object through its virtual destructor.
struct ZvsatKernelDelete {
  template <class T>
  void operator()(T* object) const { delete object; }
};

struct ZvsatKernelFace {
  std::string name;  // "face 3" or "face 3 of store 1", as the probes' views name it
  std::string kind;  // the Gexa surface's type string
  std::unique_ptr<QkBSplineSurface, ZvsatKernelDelete> surface;
  std::string why;   // why there is no surface; empty when there is one
  const ZvGexaSurface* gexa = nullptr;  // the Gexa surface it was made from (the reader's)
  bool sense = true;       // the face's normal runs with the surface's
  double tolerance = 0;    // the face's tolerance, within which the NURBS form was made
  std::vector<int> edges;  // the edges its loops use, each once
  // Its loops in the store's order: per edge use, the edge and whether the use runs with it
  // (vertex uses left out).
  std::vector<std::vector<std::pair<int, bool>>> loops;
};

// A shell of the body: its faces in order, and whether the store holds it as closed (a solid's
// boundary; `inverted` when the solid lies outside it, a cavity).
struct ZvsatKernelShell {
  std::vector<int> faces;
  bool closed = false;
  bool inverted = false;
};

struct ZvsatKernelEdge {
  std::string name;
  std::string kind;  // the Gexa curve's type string
  std::unique_ptr<QkBSplineCurve, ZvsatKernelDelete> curve;
  std::string why;
  int start = -1, end = -1;  // vertices
  std::vector<int> faces;    // the faces whose loops use it, each once
  double tolerance = 0;      // how far the file lets it lie from its faces (0: no more than resabs)
};

struct ZvsatKernelVertex {
  std::string name;
  QkVector3d point;
};

// The point moved onto the intersection of the two surfaces nearest it, where its feet on them
// lie farther than `tolerance` apart (an edge that lies off its faces, as an intersection
// approximated between its ends does): Newton steps onto both tangent planes at once, each
// foot found by the kernel's solve. False when a solve fails, the surfaces meet tangentially
// there, or the steps do not settle; a point whose feet already meet stays as it is.
bool ZvsatOntoIntersection(const QkSurface& a, const QkSurface& b, double tolerance,
                           QkVector3d& p);

class ZvsatKernelBody {
 public:
  // Makes the kernel geometry of every face and edge of `object` (a B-rep or non-manifold
  // B-rep; false for anything else, which adds nothing) in `context`, which must outlive the
  // body. Items are named after the store they come from, as ZvsatGexaBody names them.
  bool Make(const QkContext& context, const ZvGexaObject& object);

  // The diagonal of the box of the vertices and the edge curves; 1 when empty.
  double Size() const;

  // The foot of p on the face's Gexa surface and its distance, by the probes' own view of that
  // surface (ZvsatGexaTopology.h), not by the kernel: what a check of the kernel's solves and
  // drops compares them with where the file's own vertices and edges lie off their faces. False
  // when the face has no Gexa surface or the view finds no foot.
  bool OwnFoot(int face, const QkVector3d& p, QkVector3d& foot, double& distance) const;
  // The farthest the edge's curve lies from the face's surface at n points (its ends among them),
  // by the same view; 0 where that cannot be measured.
  double OwnOffset(int edge, int face, int n) const;
  // How far an edge whose ends lie on its faces (within `limit`) strays from them between its
  // ends, at n points (an intersection approximated between its ends, as files write them): the
  // larger of its own offsets from the faces; 0 for an edge whose ends miss a face (misplaced,
  // not approximated), and where the offsets cannot be measured.
  double StraysBetweenEnds(int edge, int faceA, int faceB, double limit, int n) const;
  // The index of an edge of the body.
  int EdgeIndex(const ZvsatKernelEdge& edge) const {
    return static_cast<int>(&edge - edges.data());
  }

  std::vector<ZvsatKernelVertex> vertices;
  std::vector<ZvsatKernelEdge> edges;
  std::vector<ZvsatKernelFace> faces;
  std::vector<ZvsatKernelShell> shells;

 private:
  // The views of the faces' surfaces, made when first asked for.
  mutable std::map<int, std::unique_ptr<ZvsatSurfaceView>> m_views;
};
