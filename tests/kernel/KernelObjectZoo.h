// One object of every kernel object class of the interface layer, with the identity each
// answers (its type and the ids IsKindOf accepts). Making the zoo meets stubs (the periodic
// wrapper asks its surface's closure); callers clear the trace after making one.
#pragma once
#include <cstdint>
#include <vector>

#include "QkBrepTestSupport.h"
#include "qk/QkAssembly.h"
#include "qk/QkCache.h"
#include "qk/QkCompositeCurve.h"
#include "qk/QkCrvOnSurf.h"
#include "qk/QkCurveClass.h"
#include "qk/QkEllipse.h"
#include "qk/QkFilletCorner.h"
#include "qk/QkFilletExecutive.h"
#include "qk/QkFilletSolver.h"
#include "qk/QkFilletTopology.h"
#include "qk/QkGrid.h"
#include "qk/QkHermiteCurve.h"
#include "qk/QkIsoCurve.h"
#include "qk/QkLine.h"
#include "qk/QkMapPtrToPtr.h"
#include "qk/QkMesh.h"
#include "qk/QkMeshContainer.h"
#include "qk/QkOffsetSurface.h"
#include "qk/QkPlane.h"
#include "qk/QkPoly.h"
#include "qk/QkShape.h"
#include "qk/QkSolutionArray.h"
#include "qk/QkSurfOfRevolution.h"
#include "qk/QkSurfaceCache.h"
#include "qk/QkSurfaceIntersector.h"
#include "qk/QkTList.h"
#include "qk/QkTree.h"
#include "qk/QkTriangleBag.h"
#include "qk/QkUserDefinedArc.h"

// One row of the identity table: a label, an object that lives inside the zoo, the id GetType is
// expected to return, and the ids IsKindOf is expected to accept. In every row the kinds list
// starts with the type itself and ends at 11001.
struct KernelIdentity {
  const char* name;
  // Points into the zoo that made the row, so a row is only usable while that zoo is alive.
  const QkObject* object;
  int32_t type;
  std::vector<int32_t> kinds;
};

// Holds most objects as members built in place. The cube B-rep, its record set and the poly B-rep
// live on the context's heap and belong to the zoo. The edge, edgeuse and loopuse are borrowed
// from the cube.
class KernelObjectZoo {
 public:
  // Members are built in declaration order, not in the order of this list. Several initializers
  // rely on that order: data before brep, frame before the conics and quadrics, plane before iso
  // and surfaceCache, surface before periodic, surfaceCache before surfaceHierarchy, brep before
  // executive, and law before sSpine. Moving a field declaration can hand a constructor an object
  // that has not been built yet.
  explicit KernelObjectZoo(const QkContext& context)
      : brep(cube::BuildCube(context, data)),
        poly(new (context) QkPolyBrep(0, 1, 1, 1, 1, 1, 1, 1)),
        plane(QkVector3d(0, 0, 0), QkVector3d(0, 0, 1)),
        offsetMap(1, 0, 0, 0, 0, 0),
        curve(3),
        line(QkVector3d(0, 0, 0), QkVector3d(1, 1, 1)),
        ellipse(frame, 1, 2, QkExtent1d(0, 90)),
        arc(3, 0, 0, frame, 1, 0, 90),
        iso(plane, QK_U_PARAM, 0.5, 0),
        revolution(frame, nullptr, QkExtent2d()),
        cone(frame, 1, 5, QkExtent2d(), 0),
        cylinder(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0), 1, 0, 0),
        sphere(frame, 1, QkExtent2d(), 0),
        torus(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0), QkExtent2d(), 2, 1,
              0),
        offset(1, nullptr, 0),
        periodic(surface, QkExtent2d()),
        records(0),
        classification(nullptr, QkExtent1d(0, 1), nullptr, 0, 0, nullptr),
        side(nullptr, QkExtent1d(0, 1), nullptr, 0, 0, nullptr),
        polyVertex(QkVector3d(0, 0, 0), 0),
        polyFace(0, nullptr, nullptr, nullptr),
        composite(0, nullptr),
        polyRegion(nullptr),
        tree(nullptr),
        surfaceCache(plane),
        hermite(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0), QkVector3d(1, 0, 0),
                QkVector3d(1, 0, 0), 3),
        grid(QkExtent3d(QkVector3d(0, 0, 0), QkVector3d(1, 1, 1)), 1, 1, 1),
        grid2D(QkExtent2d(QkVector2d(0, 0), QkVector2d(1, 1)), 1, 1),
        hierarchy(0.5),
        surfaceHierarchy(&plane, &surfaceCache, 0.5),
        merge(context, nullptr, nullptr, 0, 0),
        executive(context, brep),
        c1x1(Corner<QkFillet1x1Corner>(context)),
        c2x2(Corner<QkFillet2x2Corner>(context)),
        c3x2(Corner<QkFillet3x2Corner>(context)),
        cMixed(Corner<QkFillet3x2MixedConvexityCorner>(context)),
        c4x2(Corner<QkFillet4x2Corner>(context)),
        c4x3(Corner<QkFillet4x3Corner>(context)),
        cClosed(Corner<QkFilletNx1ClosedCorner>(context)),
        cNx1(Corner<QkFilletNx1Corner>(context)),
        cOpen(Corner<QkFilletOpenCorner>(context)),
        cDegenerate(Corner<QkFilletDegenerateCorner>(context)),
        cConvex(Corner<QkFilletConvexNxNCorner>(context)),
        cConcave(Corner<QkFilletConcaveNxNCorner>(context)),
        sRadius(context, 1e-6, 0.5, 0.01),
        sAssisted(context, 1e-6, 0.5, 0.01),
        sDistance(context, 1e-6, 0.5, 0.01),
        sCurve(context, 1e-6, 0.5, 0.01),
        sVariable(context, 1e-6, 0.5, 0.01),
        sSpine(context, 1e-6, 0.5, 0.01, nullptr, nullptr, -1, -1, nullptr, law, 0),
        sSurfaces(context, 1e-6, 0.5, 0.01),
        linearLaw(1, 2),
        splineLaw(nullptr),
        curveBlend(0.5),
        surfaceBlend(0.5) {
    // The first edge of the cube stands in for the edge rows. It is a live edge inside a real
    // B-rep, not a standalone member. GetEdges is assumed to return a non-empty array here,
    // because index 0 is read without a check.
    QkTA<QkEdge*> edges;
    brep->GetEdges(edges);
    edge = edges[0];
    // Edgeuse and loopuse come from the same edge, so all three topology rows share one connected
    // piece of the cube. They are not owned and go away when brep is deleted.
    edgeuse = edge->GetPrimaryEdgeuse();
    loopuse = edgeuse->GetLoopuse();
  }
  // Only the three heap objects are deleted here; every other object is a member and is destroyed
  // with the zoo. The B-rep is deleted before its record set, the same order CubeColourReadsBack
  // uses. The borrowed edge pointers dangle once brep is gone, which is harmless at this point.
  ~KernelObjectZoo() {
    delete poly;
    delete brep;
    delete data;
  }
  // Copying is ruled out: a copy would delete poly, brep and data a second time, and the identity
  // rows of a copy would point into the wrong object.
  KernelObjectZoo(const KernelObjectZoo&) = delete;
  KernelObjectZoo& operator=(const KernelObjectZoo&) = delete;

  // Builds a fresh table on every call, holding addresses of this zoo's members. Pointer fields
  // such as brep, poly, edge, edgeuse and loopuse go in as they are, without taking their address.
  // Some classes answer a base class's identity: the user-defined arc answers as a plain curve
  // (14001), and the periodic surface answers as a plain surface (15001). Many helper classes
  // answer only 11001.
  std::vector<KernelIdentity> Identities() const {
    // Shared by the two rows that answer as a plain curve. surfaceKinds is shared in the same way
    // by the two rows that answer as a plain surface.
    const std::vector<int32_t> curveKinds = {14001, 12060, 11001};
    const std::vector<int32_t> surfaceKinds = {15001, 12060, 11001};
    return {
        {"QkObject", &object, 11001, {11001}},
        {"QkAObject", &attributed, 12060, {12060, 11001}},
        {"QkAttribute", &attribute, 12070, {12070, 11001}},
        {"QkLongAttribute", &longA, 12071, {12071, 12070, 11001}},
        {"QkVector3dAttribute", &vectorA, 12072, {12072, 12070, 11001}},
        {"QkGenericAttribute", &generic, 12073, {12073, 12070, 11001}},
        {"QkPointerAttribute", &pointerA, 12074, {12074, 12070, 11001}},
        {"QkTagAttribute", &tag, 12076, {12076, 12070, 11001}},
        {"QkDrawingAttribute", &drawing, 12077, {12077, 12070, 11001}},
        {"QkOffsetMapAttribute", &offsetMap, 14200, {14200, 12070, 11001}},
        {"QkTA<QkOrTy>", &orientations, 12040, {12040, 11001}},
        {"QkSArray<QkGridElement*>", &gridElements, 12040, {12040, 11001}},
        {"QkSolutionArray", &solutions, 12020, {12020, 11001}},
        {"QkMapPtrToPtr", &map, 12003, {12003, 11001}},
        {"QkCurve", &curve, 14001, curveKinds},
        {"QkBSplineCurve", &spline, 14033, {14033, 14001, 12060, 11001}},
        {"QkLine", &line, 14010, {14010, 14033, 14001, 12060, 11001}},
        {"QkEllipse", &ellipse, 14022, {14022, 14033, 14001, 12060, 11001}},
        {"QkUserDefinedArc", &arc, 14001, curveKinds},
        {"QkIsoCurve", &iso, 15200, {15200, 14001, 12060, 11001}},
        {"QkSurface", &surface, 15001, surfaceKinds},
        {"QkPeriodicSurface", &periodic, 15001, surfaceKinds},
        {"QkBSplineSurface", &splineSurface, 15002, {15002, 15001, 12060, 11001}},
        {"QkPlane", &plane, 15011, {15011, 15002, 15001, 12060, 11001}},
        {"QkSurfOfRevolution", &revolution, 15020, {15020, 15002, 15001, 12060, 11001}},
        {"QkCone", &cone, 15012, {15012, 15020, 15002, 15001, 12060, 11001}},
        {"QkCylinder", &cylinder, 15013, {15013, 15012, 15020, 15002, 15001, 12060, 11001}},
        {"QkSphere", &sphere, 15014, {15014, 15020, 15002, 15001, 12060, 11001}},
        {"QkTorus", &torus, 15015, {15015, 15020, 15002, 15001, 12060, 11001}},
        {"QkOffsetSurface", &offset, 15400, {15400, 15001, 12060, 11001}},
        {"QkTopology", &topology, 16001, {16001, 12060, 11001}},
        {"QkOwningTopology", &owning, 16010, {16010, 16001, 12060, 11001}},
        {"QkSAGObject", &sag, 16050, {16050, 12060, 11001}},
        {"QkBrep", brep, 16011, {16011, 16050, 12060, 11001}},
        {"QkRegion", &region, 16012, {16012, 16010, 16001, 12060, 11001}},
        {"QkShell", &shell, 16013, {16013, 16010, 16001, 12060, 11001}},
        {"QkFace", &face, 16002, {16002, 16001, 12060, 11001}},
        {"QkCFace", &cface, 16023, {16023, 16002, 16001, 12060, 11001}},
        {"QkFaceuse", &faceuse, 16022, {16022, 16010, 16001, 12060, 11001}},
        {"QkLoop", &loop, 16003, {16003, 16001, 12060, 11001}},
        {"QkLoopuse", loopuse, 16004, {16004, 16001, 12060, 11001}},
        {"QkEdge", edge, 16016, {16016, 16010, 16001, 12060, 11001}},
        {"QkCEdge", &cedge, 16017, {16017, 16016, 16010, 16001, 12060, 11001}},
        {"QkEdgeuse", edgeuse, 16005, {16005, 16001, 12060, 11001}},
        {"QkVertex", &vertex, 16021, {16021, 16010, 16001, 12060, 11001}},
        {"QkVertexuse", &vertexuse, 16006, {16006, 16001, 12060, 11001}},
        {"QkAssembly", &assembly, 16055, {16055, 16050, 12060, 11001}},
        {"QkAssemblyInstance", &instance, 16056, {16056, 16050, 12060, 11001}},
        {"QkAssemblyData", &assemblyData, 11001, {11001}},
        {"QkMeshContainer", &meshes, 16050, {16050, 12060, 11001}},
        {"QkShape", &shape, 16500, {16500, 11001}},
        {"QkBrepData", &records, 11001, {11001}},
        {"QkCurveClass", &classification, 16200, {16200, 11001}},
        {"QkFilletSideEdgeCurveClass", &side, 16200, {16200, 11001}},
        {"QkPolyBrep", poly, 18001, {18001, 16050, 12060, 11001}},
        {"QkPolyRegion", &polyRegion, 18002, {18002, 16010, 16001, 12060, 11001}},
        {"QkPolyShell", &polyShell, 18003, {18003, 16010, 16001, 12060, 11001}},
        {"QkCPolyFace", &composite, 18004, {18004, 18005, 16010, 16001, 12060, 11001}},
        {"QkPolyFace", &polyFace, 18005, {18005, 16010, 16001, 12060, 11001}},
        {"QkPolyLoop", &polyLoop, 18006, {18006, 16010, 16001, 12060, 11001}},
        {"QkPolyEdge", &polyEdge, 18007, {18007, 16001, 12060, 11001}},
        {"QkPolyVertex", &polyVertex, 18008, {18008, 16001, 12060, 11001}},
        {"QkPolyVertAuxData", &aux, 11001, {11001}},
        {"QkCacheObj", &cacheObject, 11001, {11001}},
        {"QkCacheMgr", &cacheManager, 11001, {11001}},
        {"QkAltSrfCache", &alternative, 11001, {11001}},
        {"QkTree", &tree, 12200, {12200, 11001}},
        {"QkSurfaceCache", &surfaceCache, 15100, {15100, 11001}},
        {"QkHermiteCurve", &hermite, 14034, {14034, 14001, 12060, 11001}},
        {"QkCrvOnSurf", &onSurface, 15210, {15210, 14033, 14001, 12060, 11001}},
        {"QkTangentField", &tangentField, 15211, {15211, 15210, 14033, 14001, 12060, 11001}},
        {"QkCompositeCurve", &compositeCurve, 14032, {14032, 14001, 12060, 11001}},
        {"QkCompositeCurveRegion", &compositeRegion, 14038, {14038, 12060, 11001}},
        {"QkTList<QkVertexList>", &vertexList, 11001, {11001}},
        {"QkTList<QkCurveList>", &curveList, 11001, {11001}},
        {"QkTList<QkTsectPnt>", &marchList, 11001, {11001}},
        {"QkGrid", &grid, 11001, {11001}},
        {"QkGrid2D", &grid2D, 11001, {11001}},
        {"QkHierarchyElement", &hierarchy, 11001, {11001}},
        {"QkSurfaceHierarchyElement", &surfaceHierarchy, 11001, {11001}},
        {"QkTriangleBag", &bag, 12060, {12060, 11001}},
        {"QkMesh", &mesh, 11001, {11001}},
        {"QkFilletVertexuse", &filletVertexuse, 16006, {16006, 16001, 12060, 11001}},
        {"QkFilletVertex", &filletVertex, 16021, {16021, 16010, 16001, 12060, 11001}},
        {"QkFilletEdgeuse", &filletEdgeuse, 16005, {16005, 16001, 12060, 11001}},
        {"QkFilletEdge", &filletEdge, 16016, {16016, 16010, 16001, 12060, 11001}},
        {"QkFilletBrep", &filletBrep, 16011, {16011, 16050, 12060, 11001}},
        {"QkMerge", &merge, 11001, {11001}},
        {"QkFilletExecutive", &executive, 11001, {11001}},
        {"QkFillet1x1Corner", &c1x1, 11001, {11001}},
        {"QkFillet2x2Corner", &c2x2, 11001, {11001}},
        {"QkFillet3x2Corner", &c3x2, 11001, {11001}},
        {"QkFillet3x2MixedConvexityCorner", &cMixed, 11001, {11001}},
        {"QkFillet4x2Corner", &c4x2, 11001, {11001}},
        {"QkFillet4x3Corner", &c4x3, 11001, {11001}},
        {"QkFilletNx1ClosedCorner", &cClosed, 11001, {11001}},
        {"QkFilletNx1Corner", &cNx1, 11001, {11001}},
        {"QkFilletOpenCorner", &cOpen, 11001, {11001}},
        {"QkFilletDegenerateCorner", &cDegenerate, 11001, {11001}},
        {"QkFilletConvexNxNCorner", &cConvex, 11001, {11001}},
        {"QkFilletConcaveNxNCorner", &cConcave, 11001, {11001}},
        {"QkConstantRadiusFS", &sRadius, 11001, {11001}},
        {"QkConstantRadiusAssistedFS", &sAssisted, 11001, {11001}},
        {"QkConstantDistanceFS", &sDistance, 11001, {11001}},
        {"QkCurveBasedFS", &sCurve, 11001, {11001}},
        {"QkVariableRadiusFS", &sVariable, 11001, {11001}},
        {"QkVariableRadiusSpineFS", &sSpine, 11001, {11001}},
        {"QkVariableRadiusSurfaceSurfaceFS", &sSurfaces, 11001, {11001}},
        {"QkFilletSurfaceGenerator", &generator, 11001, {11001}},
        {"QkLinearCrossSectionFSG", &linearGenerator, 11001, {11001}},
        {"QkCircularCrossSectionFSG", &circularGenerator, 11001, {11001}},
        {"QkBlendCurveCrossSectionFSG", &blendGenerator, 11001, {11001}},
        {"QkFilletLaw", &law, 11001, {11001}},
        {"QkLinearFilletLaw", &linearLaw, 11001, {11001}},
        {"QkBSplineFilletLaw", &splineLaw, 11001, {11001}},
        {"QkMakeCurveBlendSIH", &curveBlend, 11001, {11001}},
        {"QkMakeSurfaceBlendSIH", &surfaceBlend, 11001, {11001}},
    };
  }

 private:
  // Every corner class is made with the same arguments: the context, four null pointers, then 1e-6
  // and 0.01. Changing them here changes all twelve corners at once.
  template <class C>
  static C Corner(const QkContext& context) {
    return C(context, nullptr, nullptr, nullptr, nullptr, 1e-6, 0.01);
  }

  // Must be declared before brep. It is then already null when BuildCube runs, and BuildCube
  // receives it and fills it with the cube's records. The destructor deletes it after brep.
  QkBrepData* data = nullptr;
  // Made by BuildCube in the context. It is the source of edge, edgeuse and loopuse, and it is
  // handed to executive.
  QkBrep* brep;
  // Made with placement new in the context and deleted by the destructor.
  QkPolyBrep* poly;
  // Set in the constructor body from brep, together with edgeuse and loopuse. All three are
  // borrowed, never deleted here.
  QkEdge* edge = nullptr;
  QkEdgeuse* edgeuse = nullptr;
  QkLoopuse* loopuse = nullptr;
  // Default-constructed placement shared by the ellipse, arc, revolution, cone and sphere. It must
  // stay declared above them.
  QkAxis2Placement frame;
  // Shared by iso, surfaceCache and, by address, surfaceHierarchy. It must stay declared above all
  // three.
  QkPlane plane;
  // Passed to sSpine's constructor, so it has to be declared before the fillet solvers.
  QkFilletLaw law;
  // The main road.
  QkObject object;
  QkAObject attributed;
  QkAttribute attribute;
  QkLongAttribute longA;
  QkPointerAttribute pointerA;
  QkVector3dAttribute vectorA;
  QkGenericAttribute generic;
  QkTagAttribute tag;
  QkDrawingAttribute drawing;
  QkOffsetMapAttribute offsetMap;
  QkTA<QkOrTy> orientations;
  QkSArray<QkGridElement*> gridElements;
  QkSolutionArray solutions;
  QkMapPtrToPtr map;
  QkCurve curve;
  QkBSplineCurve spline;
  QkLine line;
  QkEllipse ellipse;
  QkUserDefinedArc arc;
  QkIsoCurve iso;
  // The surface the periodic wrapper is built around. It is declared before periodic so that it
  // exists when the wrapper is made.
  QkSurface surface;
  QkBSplineSurface splineSurface;
  QkSurfOfRevolution revolution;
  QkCone cone;
  QkCylinder cylinder;
  QkSphere sphere;
  QkTorus torus;
  QkOffsetSurface offset;
  QkPeriodicSurface periodic;
  QkTopology topology;
  QkOwningTopology owning;
  QkSAGObject sag;
  QkRegion region;
  QkShell shell;
  QkFace face;
  QkCFace cface;
  QkFaceuse faceuse;
  QkLoop loop;
  QkCEdge cedge;
  QkVertex vertex;
  QkVertexuse vertexuse;
  QkAssembly assembly;
  QkAssemblyInstance instance;
  QkAssemblyData assemblyData;
  QkMeshContainer meshes;
  QkShape shape;
  // A second record set, separate from data. It is built with 0 and is only listed as the
  // QkBrepData row, never filled by a B-rep.
  QkBrepData records;
  QkCurveClass classification;
  QkFilletSideEdgeCurveClass side;
  QkPolyVertAuxData aux;
  QkPolyVertex polyVertex;
  QkPolyEdge polyEdge;
  QkPolyLoop polyLoop;
  QkPolyFace polyFace;
  QkCPolyFace composite;
  QkPolyShell polyShell;
  QkPolyRegion polyRegion;
  QkCacheObj cacheObject;
  QkCacheMgr cacheManager;
  QkAltSrfCache alternative;
  // The periphery.
  QkTree tree;
  // Built over plane. surfaceHierarchy keeps the addresses of both plane and this cache, so
  // neither may move or be declared after it.
  QkSurfaceCache surfaceCache;
  QkHermiteCurve hermite;
  QkCrvOnSurf onSurface;
  QkTangentField tangentField;
  QkCompositeCurve compositeCurve;
  QkCompositeCurveRegion compositeRegion;
  QkTList<QkVertexList> vertexList;
  QkTList<QkCurveList> curveList;
  QkTList<QkTsectPnt> marchList;
  QkGrid grid;
  QkGrid2D grid2D;
  QkHierarchyElement hierarchy;
  QkSurfaceHierarchyElement surfaceHierarchy;
  QkTriangleBag bag;
  QkMesh mesh;
  QkFilletVertexuse filletVertexuse;
  QkFilletVertex filletVertex;
  QkFilletEdgeuse filletEdgeuse;
  QkFilletEdge filletEdge;
  QkFilletBrep filletBrep;
  // Built with the context, two null pointers and two zeros. It exists only to answer its
  // identity.
  QkMerge merge;
  // Takes the cube B-rep, which the initializer list builds first because brep is declared near
  // the top.
  QkFilletExecutive executive;
  QkFillet1x1Corner c1x1;
  QkFillet2x2Corner c2x2;
  QkFillet3x2Corner c3x2;
  QkFillet3x2MixedConvexityCorner cMixed;
  QkFillet4x2Corner c4x2;
  QkFillet4x3Corner c4x3;
  QkFilletNx1ClosedCorner cClosed;
  QkFilletNx1Corner cNx1;
  QkFilletOpenCorner cOpen;
  QkFilletDegenerateCorner cDegenerate;
  QkFilletConvexNxNCorner cConvex;
  QkFilletConcaveNxNCorner cConcave;
  QkConstantRadiusFS sRadius;
  QkConstantRadiusAssistedFS sAssisted;
  QkConstantDistanceFS sDistance;
  QkCurveBasedFS sCurve;
  QkVariableRadiusFS sVariable;
  // The only solver with extra arguments, including law. This is the reason law is declared among
  // the first fields.
  QkVariableRadiusSpineFS sSpine;
  QkVariableRadiusSurfaceSurfaceFS sSurfaces;
  QkFilletSurfaceGenerator generator;
  QkLinearCrossSectionFSG linearGenerator;
  QkCircularCrossSectionFSG circularGenerator;
  QkBlendCurveCrossSectionFSG blendGenerator;
  QkLinearFilletLaw linearLaw;
  QkBSplineFilletLaw splineLaw;
  QkMakeCurveBlendSIH curveBlend;
  QkMakeSurfaceBlendSIH surfaceBlend;
};
