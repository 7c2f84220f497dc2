// The SAT processor: turns the records of a SAT file that has been read into Gexa objects and
// hands the top-level ones to an importer. Every record conversion runs through one guard that
// logs it as a nested entity scope and refuses a record that refers back to itself.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvGexaNurbs.h"
#include "ZvStdAutoPtr.h"
#include "ZvStdMap.h"
#include "ZvStdString.h"
#include "ZvStdVector.h"

class ZvAbstractMessageLogger;
class ZvProgressTrackerInterface;
class ZvGexaImporterInterface;

class ZvSatFile;
class ZvSatEntityBase;
class ZvSatEntityBody;
class ZvSatEntityLump;
class ZvSatEntityShell;
class ZvSatEntityFace;
class ZvSatEntityLoop;
class ZvSatEntityCoedge;
class ZvSatEntityEdge;
class ZvSatEntityTEdge;
class ZvSatEntityPcurve;
class ZvSatEntityTCoedge;
class ZvSatEntityWire;
class ZvSatEntityPoint;
class ZvSatEntityIntcurve;
class ZvSatEntityPlane;
class ZvSatEntitySphere;
class ZvSatEntityTorus;
class ZvSatEntityCone;
class ZvSatEntitySpline;
class ZvSatCurveBase;
class ZvSatCurveIntcurve;
class ZvSatSurfaceBase;
class ZvSatSurfacePlane;
class ZvSatSurfaceSphere;
class ZvSatSurfaceTorus;
class ZvSatSurfaceCone;
class ZvSatSurfaceSpline;
class ZvSatBSplineCurve;
class ZvSatBSplineSurface;
struct ZvSatInterval;
class ZvSatSubtype;
class ZvSatSubtypeIntcur;
class ZvSatSubtypeOffSurfIntcur;
class ZvSatSubtypeSplsur;
class ZvSatSubtypeRotsur;
class ZvSatSubtypeOffsur;
class ZvSatSubtypeSumsur;
class ZvSatSubtypeSweepsur;
class ZvSatSubtypeNetsur;
class ZvSatSubtypePipesur;
class ZvSatSubtypeOrthosur;
class ZvSatSubtypeSweptTapersur;
class ZvSatSubtypeBlendsur;
class ZvSatSubtypeVertexBlendsur;
class ZvSatBlendSupportBase;
class ZvSatVarRadius;
class ZvSatVarCrossSection;
class ZvSatBoundaryGeomBase;
class ZvSatBoundaryGeomCircle;
class ZvSatEntityAttribBase;
class ZvSatEntityColor;
class ZvSatEntitySGColor;
class ZvSatEntityGSSLColor;
class ZvSatEntityTwickColor;
class ZvSatEntityTwickTrueColor;
class ZvSatEntityRVOColor;
class ZvSatEntityGSSLLayer;
class ZvSatEntityZVComment;
class ZvSatEntityZVFaceNumber;
class ZvSatEntityDisplayAttrib;

class ZvGexaObject;
class ZvGexaAttribute;
class ZvGexaColor;
class ZvGexaPoint;
class ZvGexaCurve;
class ZvGexaSurface;
class ZvGexaShell;
class ZvGexaBrep;
class ZvGexaAssemblyInstance;
class ZvGexaIgesCollection;
class ZvGexaBlendSupportBase;
class ZvGexaBlendRadiusBase;
class ZvGexaBlendCrossSection;
class ZvGexaNSidedSurface;

// The work record of one body conversion: its components store and what was made of its
// records (defined with the body conversion).
class ZvSatSolidComponentInfo;

// The progress of one record's conversion, as kept by the guard.
enum NameStatus : int32_t {
  NameStatusWorking = 0,
  NameStatusCreated = 1,
  NameStatusFailed = 3,
};

class ZvGexaSatProcessor {
  friend class ZvGexaSatProcessorTestAccess;

 public:
  ZvGexaSatProcessor(ZvSatFile& satFile, stacks* stack, ZvAbstractMessageLogger& logger,
                     ZvProgressTrackerInterface* progress);
  ~ZvGexaSatProcessor();
  ZvGexaSatProcessor(const ZvGexaSatProcessor&) = delete;
  ZvGexaSatProcessor& operator=(const ZvGexaSatProcessor&) = delete;

  stacks* GetStack() const { return stack; }
  ZvAbstractMessageLogger& GetLogger() const { return logger; }

  // Body records into breps, face records into faces; the other counts are 0. Always 1000.
  ZvResultCode CountAll(unsigned& points, unsigned& curves, unsigned& surfaces,
                        unsigned& trimmedSurfaces, unsigned& breps, unsigned& faces) const;
  // The whole run: header, counts, tolerance, then every top-level object through PassObject.
  ZvResultCode SendToInterface(ZvGexaImporterInterface& importer);
  // Converts one top-level record and passes what it makes: 1000 when the record fails (it is
  // skipped); the code of an abort or of a pass that ran out of memory.
  ZvResultCode SendTopLevel(ZvGexaImporterInterface& importer, int index,
                            const ZvSatEntityBase* record);
  // Converts the record with this index (1001 when the file has none).
  ZvResultCode Process(int index, ZvStdAutoPtr<ZvGexaObject>& result);
  // Converts the given record under the given index.
  ZvResultCode Process(int index, const ZvSatEntityBase* entity,
                       ZvStdAutoPtr<ZvGexaObject>& result);

  // Hands the members of an IGES collection to the importer.
  ZvResultCode SendCollection(ZvGexaImporterInterface& importer,
                              const ZvGexaIgesCollection* collection);

 private:
  typedef ZvResultCode (ZvGexaSatProcessor::*ProcessFunction)(int index,
                                                              const ZvSatEntityBase* entity,
                                                              ZvStdAutoPtr<ZvGexaObject>& result);

  // ---- Set-up, guard and dispatch ----------------------------------------------------------
  // A referenced record that must make a point, a curve or a surface (else 1001).
  ZvResultCode Process(int index, ZvStdAutoPtr<ZvGexaPoint>& result);
  ZvResultCode Process(int index, ZvStdAutoPtr<ZvGexaCurve>& result);
  ZvResultCode Process(int index, ZvStdAutoPtr<ZvGexaSurface>& result);
  // The guard around every record conversion: status, recursion, log scope.
  ZvResultCode ProcessWrapper(ProcessFunction function, int index, const ZvSatEntityBase* entity,
                              ZvStdAutoPtr<ZvGexaObject>& result);
  // The dispatch on the record type.
  ZvResultCode ProcessInternal(int index, const ZvSatEntityBase* entity,
                               ZvStdAutoPtr<ZvGexaObject>& result);

  // ---- Bodies, lumps, shells and faces -----------------------------------------------------
  ZvResultCode ProcessBody(int index, const ZvSatEntityBody* body,
                           ZvStdAutoPtr<ZvGexaObject>& result);
  ZvResultCode ProcessBodyInternal(int index, const ZvSatEntityBody* body,
                                   ZvSatSolidComponentInfo& info,
                                   ZvStdAutoPtr<ZvGexaObject>& result);
  ZvResultCode ProcessLump(int index, const ZvSatEntityLump* lump, ZvSatSolidComponentInfo& info,
                           bool& failed, ZvStdVector<ZvGexaBrep*>& breps,
                           ZvStdVector<ZvGexaShell*>& shells, ZvStdVector<ZvGexaCurve*>& curves);
  ZvResultCode ProcessLumpInternal(int index, const ZvSatEntityLump* lump,
                                   ZvSatSolidComponentInfo& info, bool& failed,
                                   ZvStdVector<ZvGexaShell*>& shells,
                                   ZvStdVector<ZvGexaCurve*>& curves);
  ZvResultCode ProcessShell(int index, const ZvSatEntityShell* shell, ZvSatSolidComponentInfo& info,
                            bool& failed, ZvGexaShell*& result, ZvStdVector<ZvGexaCurve*>& curves);
  ZvResultCode ProcessFace(int index, const ZvSatEntityFace* face, ZvSatSolidComponentInfo& info,
                           unsigned& faceIndex, bool& orientation);
  ZvResultCode SortShellsIntoObject(ZvSatSolidComponentInfo& info,
                                    ZvStdVector<ZvGexaShell*>& shells,
                                    ZvStdAutoPtr<ZvGexaObject>& result);

  // ---- Loops, coedges, edges, vertices and wires -------------------------------------------
  ZvResultCode ProcessLoop(int index, const ZvSatEntityLoop* loop, ZvSatSolidComponentInfo& info,
                           unsigned& loopIndex);
  ZvResultCode ProcessCoedge(int index, const ZvSatEntityCoedge* coedge, unsigned loopIndex,
                             ZvSatSolidComponentInfo& info);
  ZvResultCode ProcessEdge(int index, const ZvSatEntityEdge* edge, ZvSatSolidComponentInfo& info,
                           unsigned& edgeIndex);
  ZvResultCode ProcessVertex(int index, ZvSatSolidComponentInfo& info, unsigned& vertexIndex);
  ZvResultCode GetVertex(unsigned index, point& position);
  // With both ends given, the parameters are the edge's (from version 401) and `endAllowance`
  // how far its vertices may lie from the curve's ends (their own tolerances).
  ZvResultCode CreateAndTrimCurveProcessEdge(const ZvSatCurveBase* curve, bool hasStart,
                                             const point& start, double startParameter, bool hasEnd,
                                             const point& end, double endParameter, bool reversed,
                                             ZvStdAutoPtr<ZvGexaCurve>& result, double& tolerance,
                                             double endAllowance = 0.0);
  ZvResultCode GetCurveFromTEdge(const ZvSatEntityTEdge* tedge, ZvStdAutoPtr<ZvGexaCurve>& result,
                                 double& tolerance);
  ZvResultCode GetCurveFromTCoedge(const ZvSatEntityTCoedge* tcoedge,
                                   ZvStdAutoPtr<ZvGexaCurve>& result);
  // A tolerant coedge's curve from a pcurve record that names one of the parameter-space curves
  // of an intcurve record (its type 1 or 2, negative when reversed) instead of holding one.
  ZvResultCode GetCurveFromIntcurvePcurve(const ZvSatEntityTCoedge* tcoedge,
                                          const ZvSatEntityPcurve* pcurve,
                                          ZvStdAutoPtr<ZvGexaCurve>& result);
  ZvResultCode CheckCurveMatchesVertices(const ZvSatEntityTEdge* tedge, const ZvGexaCurve* curve,
                                         double tolerance, bool& matches);
  // Raises a tolerant edge's tolerance to that of a tolerant vertex from which its curve ends
  // farther than the edge's own tolerance, within the vertex's: the file says the edge ends there.
  ZvResultCode RaiseToVertexTolerances(const ZvSatEntityTEdge* tedge, const point& start,
                                       const point& end, const ZvGexaCurve* curve,
                                       double& tolerance);
  ZvResultCode ProcessWire(int index, const ZvSatEntityWire* wire, ZvSatSolidComponentInfo& info,
                           ZvStdVector<ZvGexaCurve*>& curves);
  ZvResultCode ProcessWires(int index, ZvSatSolidComponentInfo& info,
                            ZvStdVector<ZvGexaCurve*>& curves);
  // Copies a record's attributes onto an object.
  ZvResultCode ProcessAttributes(const ZvSatEntityBase* entity, ZvGexaObject* object);

  // ---- Points, transforms and curves -------------------------------------------------------
  ZvResultCode ProcessPoint(int index, const ZvSatEntityPoint* record,
                            ZvStdAutoPtr<ZvGexaObject>& result);
  ZvResultCode ProcessIntcurve(int index, const ZvSatEntityIntcurve* record,
                               ZvStdAutoPtr<ZvGexaObject>& result);
  ZvResultCode MakeTransform(int index, rmatrix*& result);
  ZvResultCode MakeCurve(const ZvSatCurveBase* curve, ZvStdAutoPtr<ZvGexaCurve>& result);
  // `span`, when given, is a stretch of the intcurve's own parameters (an edge's): a curve made
  // from a stored B-spline is made over it instead of over the subtype's range (a writer may
  // bound a curve just inside its knots and run an edge to the knots' end). A curve made from
  // surfaces and parameter-space curves does not take it.
  ZvResultCode MakeCurve(const ZvSatCurveIntcurve* curve, ZvStdAutoPtr<ZvGexaCurve>& result,
                         const ZvSatInterval* span = nullptr);
  ZvResultCode MakeCurve(const ZvSatSubtypeIntcur* subtype, bool reversed,
                         ZvStdAutoPtr<ZvGexaCurve>& result, const ZvSatInterval* span = nullptr);
  ZvResultCode MakeCurve(const ZvSatSubtypeIntcur* subtype, bool onSurface1, bool reversed,
                         ZvStdAutoPtr<ZvGexaCurve>& result, const ZvSatInterval* span = nullptr);
  ZvResultCode MakeCurve(const ZvSatSubtypeOffSurfIntcur* subtype, bool reversed,
                         ZvStdAutoPtr<ZvGexaCurve>& result, const ZvSatInterval* span = nullptr);
  ZvResultCode MakeCurve(const ZvSatSurfaceBase* surface, const ZvSatBSplineCurve* parameterCurve,
                         bool reversed, ZvStdAutoPtr<ZvGexaCurve>& result);
  ZvResultCode MakeCurve(const ZvSatBSplineCurve* bspline, const ZvSatInterval& range,
                         bool reversed, ZvStdAutoPtr<ZvGexaCurve>& result);
  ZvResultCode MakeCurve(const ZvSatBSplineCurve* bspline, const double* start, const double* end,
                         curve*& result);

  // ---- Analytic surfaces -------------------------------------------------------------------
  ZvResultCode MakePlane(const ZvSatSurfacePlane* plane, ZvStdAutoPtr<ZvGexaSurface>& result) const;
  ZvResultCode MakeSphere(const ZvSatSurfaceSphere* sphere,
                          ZvStdAutoPtr<ZvGexaSurface>& result) const;
  ZvResultCode MakeTorus(const ZvSatSurfaceTorus* torus, ZvStdAutoPtr<ZvGexaSurface>& result) const;
  ZvResultCode MakeCone(const ZvSatSurfaceCone* cone, ZvStdAutoPtr<ZvGexaSurface>& result) const;
  ZvResultCode ProcessPlane(int index, const ZvSatEntityPlane* record,
                            ZvStdAutoPtr<ZvGexaObject>& result);
  ZvResultCode ProcessSphere(int index, const ZvSatEntitySphere* record,
                             ZvStdAutoPtr<ZvGexaObject>& result);
  ZvResultCode ProcessTorus(int index, const ZvSatEntityTorus* record,
                            ZvStdAutoPtr<ZvGexaObject>& result);
  ZvResultCode ProcessCone(int index, const ZvSatEntityCone* record,
                           ZvStdAutoPtr<ZvGexaObject>& result);

  // ---- Spline surface subtypes -------------------------------------------------------------
  ZvResultCode ProcessSpline(int index, const ZvSatEntitySpline* record,
                             ZvStdAutoPtr<ZvGexaObject>& result);
  ZvResultCode MakeSurface(const ZvSatSurfaceBase* surface, ZvStdAutoPtr<ZvGexaSurface>& result);
  ZvResultCode MakeSpline(const ZvSatSurfaceSpline* spline, ZvStdAutoPtr<ZvGexaSurface>& result);
  ZvResultCode ProcessSplineSubtype(const ZvSatSubtype* subtype,
                                    ZvStdAutoPtr<ZvGexaSurface>& result);
  ZvResultCode MakeSurface(const ZvSatSubtypeSplsur* splsur, ZvStdAutoPtr<ZvGexaSurface>& result);
  ZvResultCode MakeSurface(const ZvSatBSplineSurface* bspline, ZvStdAutoPtr<ZvGexaSurface>& result);
  ZvResultCode ProcessRotsur(const ZvSatSubtypeRotsur* subtype,
                             ZvStdAutoPtr<ZvGexaSurface>& result);
  ZvResultCode ProcessOffsur(const ZvSatSubtypeOffsur* subtype,
                             ZvStdAutoPtr<ZvGexaSurface>& result);
  ZvResultCode ProcessSumsur(const ZvSatSubtypeSumsur* subtype,
                             ZvStdAutoPtr<ZvGexaSurface>& result);
  ZvResultCode ProcessSweepsur(const ZvSatSubtypeSweepsur* subtype,
                               ZvStdAutoPtr<ZvGexaSurface>& result);
  ZvResultCode ProcessNetsur(const ZvSatSubtypeNetsur* subtype,
                             ZvStdAutoPtr<ZvGexaSurface>& result);
  ZvResultCode ProcessPipesur(const ZvSatSubtypePipesur* subtype,
                              ZvStdAutoPtr<ZvGexaSurface>& result);
  ZvResultCode ProcessOrthosur(const ZvSatSubtypeOrthosur* subtype,
                               ZvStdAutoPtr<ZvGexaSurface>& result);
  ZvResultCode ProcessSweptTapersur(const ZvSatSubtypeSweptTapersur* subtype,
                                    ZvStdAutoPtr<ZvGexaSurface>& result);

  // ---- Blend surfaces ----------------------------------------------------------------------
  ZvResultCode ProcessBlendsur(const ZvSatSubtypeBlendsur* blend,
                               ZvStdAutoPtr<ZvGexaSurface>& result);
  ZvResultCode ProcessBlendSupport(const ZvSatBlendSupportBase* support,
                                   ZvStdAutoPtr<ZvGexaBlendSupportBase>& result);
  ZvResultCode ProcessBlendRadius(const ZvSatVarRadius* radius,
                                  ZvStdAutoPtr<ZvGexaBlendRadiusBase>& result);
  ZvResultCode ProcessBlendCrossSection(const ZvSatVarCrossSection& section,
                                        ZvStdAutoPtr<ZvGexaBlendCrossSection>& result);
  ZvResultCode ProcessVertexBlendsur(const ZvSatSubtypeVertexBlendsur* blend,
                                     ZvStdAutoPtr<ZvGexaSurface>& result);
  ZvResultCode ProcessBoundaryGeom(const ZvSatBoundaryGeomBase* boundary,
                                   ZvGexaNSidedSurface* surface);
  ZvResultCode ProcessBoundaryGeomCircle(const ZvSatBoundaryGeomCircle* circle,
                                         ZvGexaNSidedSurface* surface);

  // ---- Attributes and colours --------------------------------------------------------------
  // The Gexa attribute chain of a record (null when nothing results); the caller owns it.
  ZvResultCode ProcessAttributes(const ZvSatEntityBase* entity, ZvGexaAttribute*& chain);
  ZvResultCode ProcessAttribute(const ZvSatEntityAttribBase* record, ZvGexaAttribute*& attribute);
  ZvResultCode ProcessColor(const ZvSatEntityColor* record, ZvGexaAttribute*& attribute);
  ZvResultCode ProcessColor(const ZvSatEntitySGColor* record, ZvGexaAttribute*& attribute);
  ZvResultCode ProcessColor(const ZvSatEntityGSSLColor* record, ZvGexaAttribute*& attribute);
  ZvResultCode ProcessColor(const ZvSatEntityTwickColor* record, ZvGexaAttribute*& attribute);
  ZvResultCode ProcessColor(const ZvSatEntityTwickTrueColor* record, ZvGexaAttribute*& attribute);
  ZvResultCode ProcessColor(const ZvSatEntityRVOColor* record, ZvGexaAttribute*& attribute);
  ZvResultCode ProcessLayer(const ZvSatEntityGSSLLayer* record, ZvGexaAttribute*& attribute);
  ZvResultCode ProcessZVComment(const ZvSatEntityZVComment* record, ZvGexaAttribute*& attribute);
  ZvResultCode ProcessZVFaceNumber(const ZvSatEntityZVFaceNumber* record,
                                   ZvGexaAttribute*& attribute);
  ZvResultCode ProcessDisplayAttribute(const ZvSatEntityDisplayAttrib* record,
                                       ZvGexaAttribute*& attribute);
  ZvResultCode BuildColorIndexPalette(int colorIndex, ZvGexaColor*& color);

  ZvSatFile& satFile;
  stacks* stack;
  ZvAbstractMessageLogger& logger;
  ZvProgressTrackerInterface* progress;
  // Record index to NameStatus of every record the conversion has touched.
  ZvStdMap<int, int> nameStatus;
  // A copy of every assembly instance the body conversion made; owned.
  ZvStdVector<ZvGexaAssemblyInstance*> instanceCopies;
};

// Gives `object` the SAT identifier of record `number` (or records the number as an owner of
// the identifier it has). 1002 without memory.
ZvResultCode AddSatIdentifier(int number, ZvGexaObject* object);

// Frees one of the processor's assembly instance copies (defined with the body conversion).
void ZvDeleteAssemblyInstanceCopy(ZvGexaAssemblyInstance* instance);

// Fit tolerances of spline surfaces and intcurves.
double GetSplineSurfaceFitTolerance(unsigned version, const ZvSatEntityBase* surface,
                                    double resabs);
double GetSplsurFitTolerance(unsigned version, const ZvSatSubtypeSplsur* splineData);
double GetIntcurFitTolerance(unsigned version, const ZvSatCurveIntcurve* curve);
// Replaces a curve on a plane whose ends are the given points by the straight between them
// when it lies within tolerance of it.
ZvResultCode StraightenCurveOnPlane(ZvStdAutoPtr<ZvGexaCurve>& curve, const point& start,
                                    const point& end, double tolerance);
// Undoes the escapes of a comment attribute's text.
ZvResultCode UnescapeCommentText(const ZvStdString& text, ZvStdString& result);
