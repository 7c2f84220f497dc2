// The shell exporter: one kernel B-rep as the Gexa solid the SAT writer consumes.
//
// It walks the kernel's regions and shells from the infinite region: a two-sided shell there is
// an open sheet (one open-face body, or one-face bodies where it is not manifold); a one-sided
// shell bounds solids on its far side, each becoming a body with its outer shell and the voids
// of its simple cavities, the content of those cavities sorted in turn (bodies found inside a
// cavity come before the solid that holds them); faces sticking out of a solid become one-face
// bodies. One body gives a ZvGexaBrep, several (or non-manifold shells) a ZvGexaNMTBrep. Every
// kernel face, edge and vertex becomes exactly one Gexa record of one shared components store,
// so two solids sharing a face share its Gexa face. When the walk fails, the B-rep is written
// again as an exploded body (one open shell per face, no edge or vertex shared) with the
// warning 2352.
//
// Gexa faces run in the sense of their surfaces: a kernel face whose sense is 2 (its normal
// against its surface's) gets its loops reversed and each use of it flipped in the shells.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvGexaBrep.h"
#include "ZvGexaSolidComponents.h"
#include "ZvStdAutoPtr.h"
#include "ZvStdMap.h"
#include "ZvStdPair.h"
#include "ZvStdVector.h"

class QkBrep;
class QkContext;
class QkEdge;
class QkFace;
class QkLoopuse;
class QkRegion;
class QkShell;
class QkVertex;
class ZvGexaSurface;
class ZvRuvoToGexaObject;

class ZvRuvoShellExporter {
 public:
  // The context is not used; the converter is borrowed for the exporter's life.
  ZvRuvoShellExporter(const QkContext& context, ZvRuvoToGexaObject& converter);
  ~ZvRuvoShellExporter();
  ZvRuvoShellExporter(const ZvRuvoShellExporter&) = delete;
  ZvRuvoShellExporter& operator=(const ZvRuvoShellExporter&) = delete;

  // The Gexa solid of the B-rep with the B-rep's attributes. 1000, or 2352 with the solid
  // handed out all the same (the walk failed and the faces came out exploded, a face sticking
  // out of a solid was lost, or the parameter-space repair filled or left a hole); any other
  // code without a solid.
  ZvResultCode ConvertBrep(const QkBrep* brep, ZvGexaAbstractSolid*& solid);

  // The store every record goes to (shared with the solids made).
  const ZvGexaSolidComponents& GetComponents() const { return components; }

 private:
  typedef ZvStdVector<ZvStdPair<ZvGexaShell*, bool>> ShellList;
  typedef ZvStdVector<ZvGexaBrep*> BodyList;

  ZvResultCode ConvertBrepInternal(const QkBrep* brep, ZvStdAutoPtr<ZvGexaAbstractSolid>& out);
  ZvResultCode ConvertExplodedBrep(const QkBrep* brep, ZvStdAutoPtr<ZvGexaAbstractSolid>& out);
  ZvResultCode SortThroughVoidRegion(const QkRegion* region, const QkShell* leftOut,
                                     BodyList& bodies, ShellList& shells);
  ZvResultCode ProcessClosedShellInVoidRegion(const QkRegion* region, const QkShell* shell,
                                              BodyList& bodies, ShellList& shells);
  ZvResultCode ProcessNMTFaces(const QkRegion* region, const QkShell* shell, BodyList& bodies);
  ZvResultCode WalkThroughShellToFlipRegion(const QkShell* shell,
                                            ZvStdVector<const QkRegion*>& regions,
                                            ZvStdVector<const QkShell*>& shells);
  ZvResultCode ConvertClosedShell(const QkShell* shell, ZvStdAutoPtr<ZvGexaShell>& out);
  ZvResultCode ConvertNMTShell(const QkShell* shell, ZvStdAutoPtr<ZvGexaShell>& out);
  ZvResultCode ConvertShellFaces(const QkShell* shell, bool skipConverted,
                                 ZvStdAutoPtr<ZvGexaShell>& out);
  ZvResultCode ConvertOpenShell(const QkShell* shell, ZvStdVector<ZvGexaShell*>& shells);
  ZvResultCode ConvertNMTShellToManifoldShells(ZvGexaShell* shell, BodyList& bodies);
  ZvResultCode ConvertFace(const QkFace* face, unsigned int& index);
  // `flip`: the face runs against its surface, so the loop is taken backwards.
  ZvResultCode ConvertLoop(const QkLoopuse* loopuse, const ZvGexaSurface* surface, bool flip,
                           unsigned int& index);
  ZvResultCode ConvertEdge(const QkEdge* edge, unsigned int& index);
  ZvResultCode ConvertVertex(const QkVertex* vertex, unsigned int& index);

  ZvRuvoToGexaObject& converter;
  ZvGexaSolidComponents components;
  ZvStdMap<const QkFace*, unsigned int> faceMap;
  ZvStdMap<const QkEdge*, unsigned int> edgeMap;
  ZvStdMap<const QkVertex*, unsigned int> vertexMap;
  // A face sticking out of a solid could not be converted and is missing from the result.
  bool p_lost_faces;
};

// True when every face use of the shell has its mate in the same shell (an open sheet lying in
// its region). 1005 for a shell that is not a shell of face uses.
ZvResultCode IsTwoSidedShell(const QkShell* shell, bool& answer);
bool HaveSameFaceuseCount(const QkShell* a, const QkShell* b);
// Appends a one-face body of the face (closed: a solid of it, else an open body).
ZvResultCode MakeOneFaceBrep(const ZvGexaSolidComponents& store, unsigned int face,
                             bool orientation, ZvStdVector<ZvGexaBrep*>& bodies);
