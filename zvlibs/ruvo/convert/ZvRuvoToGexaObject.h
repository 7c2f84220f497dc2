// The export converter: kernel points, curves, surfaces, faces, B-reps and attributes become
// Gexa objects for the Gexa exporters (the SAT creator).
//
// Two switches shape the geometry: with analytic curves on, kernel curves that are straight or
// circular within the tolerance become straights and circles (else every curve is a NURBS
// copy); with analytic surfaces on, kernel planes, spheres, cylinders and cones of angle 0
// become Gexa planes, spheres and cylinders facing the kernel surface's way (else NURBS
// copies). Parameter-space curves always stay NURBS.
//
// Every NURBS record the converter makes lives on the work stacks given at construction, which
// must outlive every Gexa object made here. Every operation returns a result code (1000
// success); an out parameter receives a new object, owned by the caller, only on success (and
// with the warning 2352 where it says so). Failures are traced under
// "ZVLibs\src\ZvRuvoGexaObject".
#pragma once
#include <cstdint>

#include "qk/QkExtent1d.h"
#include "qk/QkVector3d.h"
#include "ZvCommon.h"
#include "ZvGexaNurbs.h"
#include "ZvStdAutoPtr.h"
#include "ZvStdMap.h"
#include "ZvStdVector.h"

class QkAObject;
class QkAssembly;
class QkAssemblyInstance;
class QkSAGObject;
class QkAttribute;
class QkBrep;
class QkCompositeCurve;
class QkCurve;
class QkFace;
class QkLoopuse;
class QkPolyBrep;
class QkSurface;
class ZvGexaAbstractSolid;
class ZvGexaAssembly;
class ZvGexaAssemblyInstance;
class ZvGexaAttribute;
class ZvGexaCurve;
class ZvGexaMesh;
class ZvGexaObject;
class ZvGexaPoint;
class ZvGexaSurface;
class ZvGexaTrimLoop;

// The warning of an export that delivered its result with problems: "Data was exported, but
// there were significant problems doing so, which may lead to missing or incorrect topology".
constexpr ZvResultCode kZvExportedWithProblems = 2352;

class ZvRuvoToGexaObject {
 public:
  // The records go onto `stack` (borrowed); `tolerance` is the working tolerance, also that of
  // the recognition of lines and arcs.
  ZvRuvoToGexaObject(stacks* stack, double tolerance);
  ~ZvRuvoToGexaObject();
  ZvRuvoToGexaObject(const ZvRuvoToGexaObject&) = delete;
  ZvRuvoToGexaObject& operator=(const ZvRuvoToGexaObject&) = delete;

  double GetTolerance() const { return tolerance; }
  stacks* GetStacks() const { return p_stacks; }
  // The writer needs parameter-space curves in step with the model-space ones (the shell
  // exporter then repairs them).
  void SetRequiresSyncedUVCurves() { requiresSyncedUVCurves = true; }
  bool GetRequiresSyncedUVCurves() const { return requiresSyncedUVCurves; }
  // One way: there is no switching back.
  void SetOutputAnalyticCurves() { outputAnalyticCurves = true; }
  void SetOutputAnalyticSurfaces() { outputAnalyticSurfaces = true; }
  bool GetOutputAnalyticCurves() const { return outputAnalyticCurves; }
  bool GetOutputAnalyticSurfaces() const { return outputAnalyticSurfaces; }

  // ---- Geometry ------------------------------------------------------------------------------
  // A Gexa point at the coordinates, without attributes.
  ZvResultCode ConvertQkPoint(const QkVector3d& point, ZvGexaPoint*& gexaPoint);
  // The curve over its natural interval.
  ZvResultCode ConvertQkCurve(const QkCurve* curve, ZvGexaCurve*& gexaCurve);
  // The curve over the interval: a composite member by member, a B-spline as a straight, a
  // circle or a NURBS copy cut to the interval (its ends snapped to knots within 1e-9
  // relative). 1005 for a curve of another class.
  ZvResultCode ConvertQkCurve(const QkCurve* curve, const QkExtent1d& interval,
                              ZvGexaCurve*& gexaCurve);
  // Member by member (each over its natural interval, reversed where it runs against the
  // composite); the interval is not used.
  ZvResultCode ConvertQkCurve(const QkCompositeCurve* curve, const QkExtent1d& interval,
                              ZvGexaCurve*& gexaCurve);
  // An analytic Gexa surface (bounded when infinite, inverted when it would face the other way)
  // or a NURBS copy; an offset surface over its converted base. 1001 for another class.
  ZvResultCode ConvertQkSurface(const QkSurface* surface, ZvGexaSurface*& gexaSurface);
  // The surface of a face: as ConvertQkSurface, except that an unbounded kernel plane (whose
  // record spans only [0, 1]^2) is first bounded to the face's extent in its parameters.
  ZvResultCode ConvertQkFaceSurface(const QkFace* face, ZvGexaSurface*& gexaSurface);

  // ---- Topology ------------------------------------------------------------------------------
  // The Gexa solid of the B-rep (a ZvGexaBrep or a ZvGexaNMTBrep), after the B-rep's missing
  // parameter-space curves were made (the B-rep gains them). 2352 hands out the solid with a
  // warning.
  ZvResultCode ConvertQkBrep(const QkBrep* brep, ZvGexaAbstractSolid*& solid);
  // One self-contained trimmed surface for the face; its loops run in the sense of its
  // surface (outer counter-clockwise, holes clockwise in (u, v)); the face gains its missing
  // parameter-space curves.
  ZvResultCode ConvertQkFace(const QkFace* face, ZvGexaObject*& trimmedSurface);
  // One trim loop of the loop use's edges (in reverse order, each reversed, when `reverse`):
  // a model-space composite and, when asked, a parameter-space composite.
  ZvResultCode ConvertQkLoop(const QkLoopuse* loopuse, bool reverse, bool makeParameterCurves,
                             ZvGexaTrimLoop*& loop);

  // ---- Meshes --------------------------------------------------------------------------------
  // A Gexa mesh of the poly-B-rep's faces over a new store, vertices closer than the tolerance
  // merged, vertex normals longer than 0.001 and texture coordinates from the corners. `mesh`
  // holds the mesh from the start, also on failure (1001 for a face with other than one loop).
  ZvResultCode ConvertQkPolyBrep(const QkPolyBrep* polyBrep, ZvStdAutoPtr<ZvGexaMesh>& mesh);

  // ---- Assemblies ----------------------------------------------------------------------------
  // A Gexa instance of the Gexa form of the instance's assembly (one per kernel assembly, kept
  // by the converter), placed, mirrored and scaled as the kernel instance places, mirrors and
  // scales (its matrix), with its attributes and name. 1001 for an instance without an
  // assembly or with a scale component of 0.
  ZvResultCode ConvertQkAssemblyInstance(const QkAssemblyInstance* instance,
                                         ZvGexaAssemblyInstance*& gexaInstance);
  // The Gexa assembly of the kernel assembly, made on first use; the converter holds one
  // reference on it until it is destroyed.
  ZvResultCode ConvertQkAssembly(const QkAssembly* assembly, ZvGexaAssembly*& gexaAssembly);
  // Converts one component into the Gexa assembly (which owns it): an instance; a B-rep marking
  // a point (9515 = 1), a coordinate system (2) or curves (4); any other B-rep as a body. 1001
  // for another kind and for a point marker without a vertex.
  ZvResultCode AddAssemblyComponent(const QkSAGObject* component, ZvGexaAssembly* assembly);

  // ---- Attributes ----------------------------------------------------------------------------
  // The Gexa form of one kernel attribute; null with 1000 when it has none. A generic kernel
  // attribute is first rebuilt as the translator's own class.
  ZvResultCode ConvertQkAttribute(const QkAttribute* attribute, ZvGexaAttribute*& gexaAttribute);
  // Every attribute of the object with a Gexa form, in the kernel's order, as one chain (null
  // when none) or attached to the target. The first failure stops; what came before stays.
  ZvResultCode ConvertQkAttributes(const QkAObject* object, ZvGexaAttribute*& chain);
  ZvResultCode ConvertQkAttributes(const QkAObject* object, ZvGexaObject* target);

 private:
  // Bounds an infinite surface, turns it to face the kernel surface's way and attaches the
  // kernel surface's attributes; takes `gexaSurface` whatever the outcome.
  ZvResultCode FinishUpSurfaceConversion(const QkSurface* surface, ZvGexaSurface* gexaSurface,
                                         ZvGexaSurface*& result);
  // A NURBS copy of the B-spline's record over the interval.
  ZvResultCode CopyNurbsCurve(const QkCurve* curve, const QkExtent1d& interval,
                              ZvGexaCurve*& gexaCurve);
  // The analytic form of a three-dimensional B-spline over the interval, or null with 1000.
  ZvResultCode TryAnalyticCurve(const QkCurve* curve, const QkExtent1d& interval,
                                ZvGexaCurve*& gexaCurve);
  ZvResultCode TryAnalyticSurface(const QkSurface* surface, ZvGexaSurface*& gexaSurface);

  // The converted curve with the kernel curve's attributes, or deleted with the code.
  ZvResultCode AttachAndHandOut(const QkAObject* source, ZvGexaCurve* made,
                                ZvGexaCurve*& gexaCurve);

  stacks* p_stacks;
  // Converted assembly definitions (one per kernel assembly), each holding a reference that is
  // released when the converter goes.
  ZvStdMap<const QkAssembly*, ZvGexaAssembly*> assemblyMap;
  // The assemblies being converted, outermost first (an assembly inside itself is refused).
  ZvStdVector<const QkAssembly*> p_converting;
  double tolerance;
  bool requiresSyncedUVCurves;
  bool outputAnalyticCurves;
  bool outputAnalyticSurfaces;
};

// A circle of the radius in the placement's x-y plane from `startDegrees` to `endDegrees`.
class QkAxis2Placement;
ZvResultCode MakeGexaCircle(const QkAxis2Placement& placement, double radius,
                            double startDegrees, double endDegrees, ZvGexaCurve*& circle);
// The arc of the circle about the placement's z axis from the start point to the end point,
// counter-clockwise; equal points give the full circle. 1001 for a point on the axis.
ZvResultCode MakeGexaArcFromPoints(const QkAxis2Placement& placement, double radius,
                                   const QkVector3d& start, const QkVector3d& end,
                                   ZvGexaCurve*& arc);
// Bounds an infinite Gexa surface by the kernel surface's box over its natural domain.
ZvResultCode BoundInfiniteGexaSurface(const QkSurface* surface, ZvGexaSurface* gexaSurface);
