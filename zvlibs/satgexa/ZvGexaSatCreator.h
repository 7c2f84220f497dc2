// The SAT creator: the exporter that turns Gexa points, curves, surfaces and B-reps, and plain
// NURBS records, into SAT records inside a ZvSatFile its caller owns and writes. Every curve and
// surface becomes an exact B-spline ("intcurve-curve" with "exactcur", "spline-surface" with
// "exactsur"), unless analytic records were switched on for B-rep edges and faces; B-reps and
// curves become bodies, which Postlude moves to the front of the file. Attribute records follow
// their owner directly.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvGexaExporterInterface.h"
#include "ZvGexaSolidComponents.h"
#include "ZvSatBSpline.h"
#include "ZvStdAutoPtr.h"
#include "ZvStdMap.h"
#include "ZvStdSet.h"
#include "ZvStdString.h"

class ZvSatFile;
class ZvSatEntityBase;
class ZvSatEntityAttribBase;
class ZvSatEntityShell;
class ZvSatEntityFace;
class ZvSatEntityLoop;
class ZvSatEntityCoedge;
class ZvSatSubtype;
class ZvSatSubtypeIntcur;
class ZvSatSurfaceBase;
class ZvGexaAttribute;
class ZvGexaColor;
class ZvGexaCommentProperty;
class ZvGexaLevel;
class ZvGexaBlankedProperty;
class ZvGexaFaceNumberProperty;
class ZvGexaShell;
class ZvGexaSolidEdgeUse;
class ZvAbstractMessageLogger;

// A curve of a wire body that came from no wire (ZvGexaSatCreator::WriteWireBody).
constexpr uint32_t kZvNoWire = 0xFFFFFFFFu;

class ZvGexaSatCreator : public ZvGexaExporterInterface {
 public:
  // The SAT version written is the options' file version, else 500.
  ZvGexaSatCreator(ZvSatFile& satFile, double tolerance, const ZvExportOptions& options);
  ZvGexaSatCreator(ZvSatFile& satFile, double tolerance, unsigned int version);
  ~ZvGexaSatCreator() override;
  ZvGexaSatCreator(const ZvGexaSatCreator&) = delete;
  ZvGexaSatCreator& operator=(const ZvGexaSatCreator&) = delete;

  // ---- The file: header, prelude and postlude --------------------------------------------------

  ZvResultCode Prelude(const ZvStdString& fileName) override;
  // Counts, the date, and the bodies moved to the front (every index handed out before is
  // renumbered).
  ZvResultCode Postlude() override;
  ZvResultCode SetProductName(const ZvStdString& name) override;
  ZvResultCode SetFileName(const ZvStdString& name) override;
  ZvResultCode SetAuthor(const ZvStdString& name) override;
  ZvResultCode SetOrganization(const ZvStdString& name) override;
  // The header's product string.
  ZvResultCode SetSoftwareName(const ZvStdString& name) override;
  // The header's format-version string.
  ZvResultCode SetPreprocessorName(const ZvStdString& name) override;
  // Millimetres per unit into the header; -1 for no units.
  ZvResultCode SetUnits(ZvUnits units) override;
  void SetOffsetSurfaceWriting(bool write) override { p_offset_surface_writing = write; }
  // Analytic records, each off until switched on: edges along straights and circles as
  // "straight-curve" and "ellipse-curve", faces on planes, spheres and cylinders as
  // "plane-surface", "sphere-surface" and "cone-surface" (their coedges without parameter-space
  // curves, which would follow the B-spline form's parameters).
  void SetStraightWriting(bool write) override { p_straight_writing = write; }
  void SetCircleWriting(bool write) override { p_circle_writing = write; }
  void SetAnalyticSurfaceWriting(bool write) { p_analytic_surface_writing = write; }
  // Tolerant edges, off until switched on: an edge of a B-rep whose tolerance exceeds the file's
  // resabs goes out as a tolerant edge with that tolerance, its coedges tolerant coedges (see
  // WriteEdge). A reader takes such an edge's curve from its coedge's parameter-space curve, so
  // those must be as close to the edge as its own curve is to its faces.
  void SetTolerantEdgeWriting(bool write) { p_tolerant_edge_writing = write; }
  // Where the creator tells what the records it writes cannot say: an edge (with tolerant edges
  // on) or a vertex whose tolerance exceeds the file's resabs, written plain because the version
  // has no tolerant records (warnings that name it by position, with its tolerance). Null, the
  // default, tells nothing.
  void SetLogger(ZvAbstractMessageLogger* logger) { p_logger = logger; }
  // The first SAT version whose files hold tolerant edges, coedges and vertices.
  static constexpr unsigned int kFirstTolerantVersion = 500;
  ZvResultCode WriteTrimmedSurface(const ZvGexaTrimmedSurface* surface) override;
  bool InterfaceRequiresSyncedUVCurves() const override { return true; }

  // Adds the record to the file (which owns it from the call on, also when the call fails) and
  // writes the attribute records of the chain right after it.
  ZvResultCode StoreEntity(ZvSatEntityBase* entity, const ZvGexaAttribute* attributes,
                           int& index);

  // ---- Geometry records --------------------------------------------------------------------

  using ZvGexaExporterInterface::WriteCurve;
  using ZvGexaExporterInterface::WritePoint;
  using ZvGexaExporterInterface::WriteSurface;
  ZvResultCode WritePoint(const point* p, const ZvGexaAttribute* attributes, int& index);
  ZvResultCode WritePoint(const point* p) override;
  ZvResultCode WritePoint(const ZvGexaPoint* p) override;
  ZvResultCode WriteCurve(const curve* c, const ZvGexaAttribute* attributes, double tolerance,
                          int& index);
  ZvResultCode WriteCurve(const ZvGexaCurve* c, double tolerance, int& index);
  ZvResultCode WriteCurve(const curve* c) override;
  ZvResultCode WriteSurface(const surface* s, const ZvGexaAttribute* attributes, double tolerance,
                            int& index);
  ZvResultCode WriteSurface(const ZvGexaSurface* s, double tolerance, int& index);
  ZvResultCode WriteSurface(const surface* s) override;
  ZvResultCode WriteSurface(const ZvGexaSurface* s) override;
  ZvResultCode MakeSubCurve(const curve* c, double tolerance, ZvSatSubtype*& out);
  ZvResultCode FillInIntcur(const curve* c, double tolerance, ZvSatSubtypeIntcur* subtype);
  ZvResultCode MakeBSplineCurve(const curve* c, unsigned int dimension,
                                ZvStdAutoPtr<ZvSatBSplineCurve>& out);
  ZvResultCode MakeSubSurface(const surface* s, double tolerance, ZvSatSubtype*& out);
  ZvResultCode MakeBSplineSurface(const surface* s, ZvStdAutoPtr<ZvSatBSplineSurface>& out);
  ZvResultCode MakeSubPcurve(const curve* c, double tolerance, ZvSatSurfaceBase* surface,
                             bool sameSense, ZvSatSubtype*& out);
  // The analytic record of a straight or a circle when its writing is on, with the edge
  // parameters of the curve's start and end on it; `written` false leaves the curve to the
  // B-spline form.
  ZvResultCode WriteAnalyticCurve(const ZvGexaCurve* c, int& index, double& start, double& end,
                                  bool& written);
  // The analytic record of a face's plane, sphere or cylinder (under any parameter wrappers)
  // when analytic surfaces are on; `flip` tells that the record's normal points against the
  // surface's. `written` false leaves the surface to the B-spline form.
  ZvResultCode WriteAnalyticSurface(const ZvGexaSurface* s, int& index, bool& flip,
                                    bool& written);

  // ---- Topology records --------------------------------------------------------------------

  // A body for the B-rep, counted in the header.
  ZvResultCode WriteBrep(const ZvGexaBrep* brep) override;
  ZvResultCode WriteBody(const ZvGexaBrep* brep, int& index);
  ZvResultCode WriteShell(const ZvGexaSolidComponents& store, const ZvGexaShell* shell,
                          bool sense, unsigned int lumpIndex, ZvSatEntityShell*& record,
                          int& index);
  ZvResultCode WriteFace(const ZvGexaSolidComponents& store, unsigned int faceIndex, bool sense,
                         unsigned int shellIndex, ZvSatEntityFace*& record, int& index);
  ZvResultCode WriteLoop(const ZvGexaSolidComponents& store, unsigned int loopIndex,
                         unsigned int faceIndex, ZvSatSurfaceBase* surface, bool sense,
                         ZvSatEntityLoop*& record, int& index);
  // A coedge of a tolerant edge is a tolerant coedge, its range that of its pcurve.
  ZvResultCode WriteCoedge(const ZvGexaSolidComponents& store, const ZvGexaSolidEdgeUse* use,
                           unsigned int loopIndex, ZvSatSurfaceBase* surface, bool sense,
                           ZvSatEntityCoedge*& record, int& index);
  // A loop of one coedge along a degenerate edge at the vertex (no curve, no pcurve).
  ZvResultCode WriteVertexLoop(const ZvGexaSolidComponents& store, unsigned int vertexIndex,
                               unsigned int faceIndex, ZvSatEntityLoop*& record, int& index);
  // A coedge of the loop on an edge without curve at the vertex (no pcurve), ringed by the
  // caller.
  ZvResultCode WriteDegenerateCoedge(const ZvGexaSolidComponents& store, unsigned int vertexIndex,
                                     unsigned int loopIndex, ZvSatEntityCoedge*& coedge,
                                     int& index);
  // With tolerant edges on, an edge whose tolerance exceeds the file's resabs is written as a
  // tolerant edge with that tolerance, at a version with tolerant records, where its first use
  // carries a parameter-space curve (`surface`; a reader makes a tolerant edge's curve from its
  // coedge's).
  ZvResultCode WriteEdge(const ZvGexaSolidComponents& store, const ZvGexaSolidEdgeUse* use,
                         unsigned int coedgeIndex, ZvSatSurfaceBase* surface, int& index);
  // A vertex whose tolerance exceeds the file's resabs is a tolerant vertex, at a version with
  // tolerant records.
  ZvResultCode WriteVertex(const ZvGexaSolidComponents& store, unsigned int vertexIndex,
                           unsigned int edgeIndex, int& index);
  ZvResultCode WritePcurve(const ZvGexaSolidComponents& store, const ZvGexaSolidEdgeUse* use,
                           unsigned int coedgeIndex, ZvSatSurfaceBase* surface, bool sense,
                           bool forward, int& index);
  // A wire body for the curve, counted in the header.
  ZvResultCode WriteCurve(const ZvGexaCurve* c) override;
  ZvResultCode WriteBody(const ZvGexaCurve* c, int& index);
  ZvResultCode WriteWire(const ZvGexaCurve* c, int ownerIndex, int& index);
  ZvResultCode WriteCoedge(const ZvGexaCurve* c, unsigned int wireIndex,
                           ZvSatEntityCoedge*& record, int& index);
  ZvResultCode WriteEdge(const ZvGexaCurve* c, unsigned int coedgeIndex, int& index);
  ZvResultCode WriteVertex(const point& p, unsigned int edgeIndex, int& index);
  // An edge of a curve without coedge, carrying the curve's attributes.
  ZvResultCode WriteEdge(const ZvGexaCurve* c, int& index);
  // One wire body of several curves, counted in the header, with the attributes on its body.
  // `wires`, when given, names the wire each curve came from (kZvNoWire for none): the curves of
  // one wire make one wire in their order, whichever way they run where they meet, apart from
  // the other wires' curves even where those meet them end to start. Curves without a wire that
  // follow each other end to start make one wire. A wire that closes on itself is a ring, and
  // curve ends that meet within the edge tolerance share one vertex, so a frame of beams comes
  // back as the body of wires it was read from. Each curve's attributes go on its intcurve.
  ZvResultCode WriteWireBody(const ZvGexaCurve* const* curves, uint32_t count,
                             const ZvGexaAttribute* attributes, const uint32_t* wires = nullptr);
  // Takes the instance apart as the interface does, except that the curves of each instance
  // (a body of wires, as the SAT reader hands it over) become one wire body.
  ZvResultCode WriteAssemblyInstance(const ZvGexaAssemblyInstance* instance) override;

  // ---- Attribute records -------------------------------------------------------------------

  ZvResultCode WriteAttributes(const ZvGexaAttribute* chain, unsigned int ownerIndex,
                               int& ownerAttribute);
  ZvResultCode WriteAttributes(const ZvGexaAttribute* chain, unsigned int ownerIndex,
                               ZvSatEntityBase* owner);
  ZvResultCode WriteAttribute(const ZvGexaAttribute* attribute, unsigned int ownerIndex,
                              ZvSatEntityAttribBase*& record, int& index);
  ZvResultCode WriteColor(const ZvGexaColor* color, ZvSatEntityAttribBase*& record, int& index);
  ZvResultCode WriteComment(const ZvGexaCommentProperty* comment, ZvSatEntityAttribBase*& record,
                            int& index);
  ZvResultCode WriteLayer(const ZvGexaLevel* level, ZvSatEntityAttribBase*& record, int& index);
  ZvResultCode WriteBlanked(const ZvGexaBlankedProperty* blanked, ZvSatEntityAttribBase*& record,
                            int& index);
  ZvResultCode WriteFaceNumber(const ZvGexaFaceNumberProperty* number,
                               ZvSatEntityAttribBase*& record, int& index);

 private:
  // The version the record builders test: the header's.
  unsigned int HeaderVersion() const;
  // The record at `index` made into the given record class, or null.
  template <class Record>
  Record* RecordAt(int index);
  // The coedge of a wire body's curve and its edge; each vertex record given (not negative) is
  // used, each other one written and handed back.
  ZvResultCode WriteWireCoedge(const ZvGexaCurve* c, unsigned int wireIndex, int32_t& startVertex,
                               int32_t& endVertex, ZvSatEntityCoedge*& record, int& index);
  // Whether the use's edge goes out as a tolerant edge: the record already written for it, or
  // the one WriteEdge will write from this use.
  bool IsTolerantEdgeUse(const ZvGexaSolidComponents& store, const ZvGexaSolidEdgeUse* use,
                         const ZvSatSurfaceBase* surface);
  // Tells the logger that an item whose tolerance exceeds the file's resabs goes out plain.
  ZvResultCode SayWrittenPlain(const char* what, const point* ends, int count, double tolerance);

  ZvSatFile* p_sat_file;
  double p_write_tolerance;
  int32_t p_sat_version;
  bool p_offset_surface_writing;
  bool p_straight_writing = false;
  bool p_circle_writing = false;
  bool p_analytic_surface_writing = false;
  bool p_tolerant_edge_writing = false;
  ZvAbstractMessageLogger* p_logger = nullptr;
  ZvGexaSolidComponents p_components;
  ZvStdMap<unsigned int, int> p_edge_records;
  ZvStdMap<unsigned int, int> p_vertex_records;
  ZvStdSet<unsigned int> p_top_level_records;
};

// The tolerance within which the creator writes an edge's curve and the parameter-space curves
// of its uses where they need an approximation: the edge's own tolerance (1e-6 when it has none),
// never coarser than the file's resabs (1e-6 when that is not positive), so that an edge comes
// back no farther from its faces than it was. Exact curves are written exactly whatever it is.
double ZvSatEdgeWriteTolerance(double edgeTolerance, double resabs);

// Run-length coding of knots[0 .. lastIndex] by exact equality, one copy fewer at each end.
ZvResultCode MakeKnotsWithMultiplicities(int32_t lastIndex, const double* knots,
                                         ZvStdVector<ZvSatKnot>& out);
// Which sides of the NURBS surface collapse to a point (strictly) within the tolerance.
ZvResultCode FindNurbsSurfaceSingularities(const surface* s, double tolerance, bool& lowU,
                                           bool& highU, bool& lowV, bool& highV);
// "both", "low", "high" or "none".
ZvResultCode MakeSingularityWord(bool low, bool high, ZvStdString& word);
// Appends the comment to `text` with ~ } { $ # @ written as ~0 to ~5.
ZvResultCode EscapeCommentText(const ZvStdString& comment, ZvStdString& text);
