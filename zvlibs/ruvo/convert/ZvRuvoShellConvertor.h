// The shell convertor: one Gexa B-rep into one kernel B-rep. The Gexa topology is written once
// into the kernel's flat description (every face, edge and vertex of the store once, their
// curves and surfaces converted on the way, attributes gathered in one table), the kernel builds
// the B-rep from it, and seams, poles, trim curves, loop order and tolerances are repaired with
// the trimming tools. A B-rep of one face without loops goes through the one-face road instead.
#pragma once
#include <cstdint>

#include "qk/QkTArray.h"
#include "qk/QkVector3d.h"
#include "ZvCommon.h"
#include "ZvStdMap.h"
#include "ZvStdVector.h"

class QkAttribute;
class QkBrep;
class QkBrepData;
struct QkTopologyData;
class ZvGexaAttribute;
class ZvGexaBrep;
class ZvGexaObjectToRuvo;
class ZvGexaShell;
class ZvGexaSolidComponents;
class ZvGexaSolidFace;

class ZvRuvoShellConvertor {
 public:
  // Makes the description (with its arrays) in the worker's context; the maps, lists and the
  // attribute table start empty, the markup off.
  ZvRuvoShellConvertor(ZvGexaObjectToRuvo& worker, const ZvGexaSolidComponents& components);
  // Deletes the description (with whatever geometry and index lists it still holds) and the
  // attributes that no kernel object took.
  ~ZvRuvoShellConvertor();
  ZvRuvoShellConvertor(const ZvRuvoShellConvertor&) = delete;
  ZvRuvoShellConvertor& operator=(const ZvRuvoShellConvertor&) = delete;

  // Every edge and vertex record gets attribute 9509 holding its Gexa index.
  void MarkupEdgesAndVertices() { MarkupFlag = true; }

  // The kernel B-rep of the Gexa B-rep, built in the worker's context and repaired; null with
  // the failing code otherwise (a B-rep made before the failure is deleted).
  ZvResultCode ConvertBrep(const ZvGexaBrep* brep, QkBrep*& result);

  // The first half of ConvertBrep on its own, for inspection: the description of the B-rep at
  // the working tolerance with its edge uses paired, as the kernel would receive it.
  ZvResultCode DescribeBrep(const ZvGexaBrep* brep);
  const QkBrepData* GetData() const { return Data; }
  const QkTA<QkAttribute*>& GetAttributeTable() const { return AttributeTable; }
  double GetWorkingTolerance() const { return WorkingTolerance; }

 private:
  ZvResultCode ConvertBrep(const ZvGexaBrep* brep);
  // The closed shell whose box holds the boxes of all others; 1001 when none does.
  ZvResultCode FindOuterShell(const ZvGexaBrep* brep, uint32_t& outer);
  ZvResultCode ConvertShell(const ZvGexaShell* shell, bool bothSides, bool orientationFlag,
                            bool flip);
  ZvResultCode ConvertFace(unsigned face, unsigned& record);
  ZvResultCode ConvertFaceRecord(unsigned face, unsigned& record);
  ZvResultCode ConvertLoop(unsigned loop, bool unused, double tolerance);
  ZvResultCode ConvertEdge(unsigned edge, double tolerance, unsigned& record);
  ZvResultCode ConvertVertex(unsigned vertex, double tolerance, unsigned& record);
  ZvResultCode ConvertAttributes(const ZvGexaAttribute* chain, QkTopologyData& target);
  ZvResultCode AddAttribute(QkAttribute* attribute, QkTopologyData& target);
  ZvResultCode Markup(unsigned value, QkTopologyData& target);
  void FixVertexTolerance(unsigned record, double tolerance);
  // The one-face road: a B-rep of one face and no loops as a trimmed surface.
  ZvResultCode ConvertOneFace(const ZvGexaBrep* brep, QkBrep*& result);
  // Sews the B-rep, which makes each face set closed on itself a solid of its own; a failure
  // leaves it as it was.
  void DeriveClosedShells(QkBrep* brep);
  // Seams, poles, trim curves, loop order, checks and tolerances, in that order.
  ZvResultCode Repair(QkBrep* brep);

  ZvGexaObjectToRuvo& Worker;
  const ZvGexaSolidComponents& Components;
  QkBrepData* Data;
  QkTA<QkAttribute*> AttributeTable;
  ZvStdMap<unsigned, unsigned> FaceMap;
  ZvStdMap<unsigned, unsigned> EdgeMap;
  ZvStdMap<unsigned, unsigned> VertexMap;
  ZvStdVector<QkTA<uint32_t>*> IndexLists;
  bool MarkupFlag;
  double WorkingTolerance;
};

// Links the uses of each edge (kind-0 edge uses, grouped by edge): two uses a, b of opposite
// senses get (~a, ~b) and (a, b), of equal senses (~a, b) and (~b, a); a lone use (~a, a); the
// edge's first use is a. 1001 for an edge used more than twice.
ZvResultCode ZvPairEdgeUses(QkBrepData* data);

// The points of the face's vertices (ends of its loops' edges and its vertex uses), each vertex
// once, in ascending vertex index, appended to `points`.
ZvResultCode ZvCollectFaceVertexPoints(const ZvGexaSolidComponents& components,
                                       const ZvGexaSolidFace* face,
                                       ZvStdVector<QkVector3d>& points);
