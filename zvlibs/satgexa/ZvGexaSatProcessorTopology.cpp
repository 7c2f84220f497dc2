// The SAT processor's topology: a body record with its lumps, shells, faces, loops, coedges,
// edges and vertices becomes one components store and the object made of it (a B-rep, a
// non-manifold B-rep, a wire curve or an assembly of such parts), with the exploded B-rep of the
// faces that could be made as the last resort; wires become loose curves.
//
// Every ring of records (the lumps of a body, shells of a lump, faces of a shell, loops of a
// face, coedges of a loop or wire, wires of a body or shell) is walked with the set of records
// already visited: a ring closes back at its first record, and one that runs back into any other
// record is broken (1001, logged), so that no file makes a walk run for ever.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ZvFailureReason.h"
#include "ZvGexaAssembly.h"
#include "ZvGexaBrep.h"
#include "ZvGexaCurveConstruction.h"
#include "ZvGexaCurveOnSurface.h"
#include "ZvGexaExplodedBrep.h"
#include "ZvGexaIgesCollection.h"
#include "ZvGexaNurbsCurve.h"
#include "ZvGexaImporterInterface.h"
#include "ZvGexaParameterWrappers.h"
#include "ZvGexaPoint.h"
#include "ZvGexaReparameterizedCurve.h"
#include "ZvGexaSatProcessor.h"
#include "ZvGexaShellSorter.h"
#include "ZvGexaStack.h"
#include "ZvGexaTopologySupport.h"
#include "ZvMessageLogger.h"
#include "ZvProgressTracker.h"
#include "ZvSatFile.h"
#include "ZvSatGeometry.h"
#include "ZvSatIdentifier.h"
#include "ZvSatIntcurveSubtypes.h"
#include "ZvSatPcurveSubtypes.h"
#include "ZvSatSolidComponentInfo.h"
#include "ZvSatSurfaceSubtypes.h"
#include "ZvSatTopology.h"
#include "ZvStdSet.h"

namespace {

constexpr ZvResultCode kZvUserAbortCode = 2319;  // "User signaled an abort"

// How far a tolerant edge's curve may end from one of its vertices: the edge's own tolerance, or
// the vertex's where it is a tolerant vertex with a larger one (the ball within which every edge
// at the vertex ends).
double EndAllowance(const ZvSatFile& file, int vertexIndex, double tolerance) {
  const ZvSatEntityVertex* vertex = ZvSatEntityVertex::Get(file, vertexIndex);
  if (!vertex || !vertex->CanSafelyCastToType(kZvSatTagEntityTVertex)) return tolerance;
  const double own = static_cast<const ZvSatEntityTVertex*>(vertex)->m_tolerance;
  return std::isfinite(own) && own > tolerance ? own : tolerance;
}

// The tolerant coedge's range on the curve its pcurve follows. The range is the pcurve's own,
// along the coedge; a pcurve that runs that curve backwards (`flipped`) is parameterised by the
// curve's parameters negated.
ZvSatInterval CoedgeRangeOnCurve(const ZvSatEntityTCoedge* tcoedge, bool flipped) {
  ZvSatInterval range;
  range.lowBounded = true;
  range.highBounded = true;
  range.low = flipped ? -tcoedge->m_rangeEnd : tcoedge->m_rangeStart;
  range.high = flipped ? -tcoedge->m_rangeStart : tcoedge->m_rangeEnd;
  return range;
}

// Deletes every element of a list of owned objects at the end of its scope, unless released.
template <class T>
class ZvOwnedElements {
 public:
  explicit ZvOwnedElements(ZvStdVector<T*>& list) : m_list(list), m_armed(true) {}
  ~ZvOwnedElements() {
    if (!m_armed || m_list.InError()) return;
    m_list.IsOkay();
    for (uint32_t i = 0; i < m_list.size(); ++i) delete m_list[i];
    m_list.clear();
  }
  ZvOwnedElements(const ZvOwnedElements&) = delete;
  ZvOwnedElements& operator=(const ZvOwnedElements&) = delete;
  void Release() { m_armed = false; }

 private:
  ZvStdVector<T*>& m_list;
  bool m_armed;
};

// Appends an owned object to a list of owned objects; when the list cannot grow the object is
// deleted and 1002 returned, the list keeping what it held.
template <class T>
ZvResultCode AppendOwned(ZvStdVector<T*>& list, T* object) {
  if (ZvAppendKeeping(list, object) != ZV_OK) {
    delete object;
    ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  return ZV_OK;
}

// Takes element `i` out of a list of owned objects, leaving null in its place.
template <class T>
T* TakeElement(ZvStdVector<T*>& list, uint32_t i) {
  T* taken = list[i];
  list[i] = nullptr;
  return taken;
}

// The end of a walk over a ring of records.
enum class ZvRingEnd {
  // A missing record, or one of another class, ends the walk quietly.
  kMissingEnds,
  // A missing record, or one of another class, fails the walk with 1001.
  kMissingFails,
};

// Walks the ring of `Record`s linked through `next` from `first`, handing each record once to
// `visit` (its index and the record); a code other than 1000 from it ends the walk and is
// returned. The walk ends at -1 and back at the first record; a record met again anywhere else
// is a broken ring: logged at severity 5 with `what`, 1001.
template <class Record, class Next, class Visit>
ZvResultCode WalkRing(const ZvSatFile& file, ZvAbstractMessageLogger& logger, const char* what,
                      int first, ZvRingEnd missing, Next next, Visit visit) {
  ZvStdSet<int> visited;
  int index = first;
  while (index != -1) {
    const Record* record = Record::Get(file, index);
    if (!record) {
      if (missing == ZvRingEnd::kMissingFails) ZV_FAIL_WITH(ZV_FAIL);
      return ZV_OK;
    }
    if (visited.find(index) != visited.end()) {
      char text[160];
      std::snprintf(text, sizeof text, "The %s from #%d runs back into #%d", what, first, index);
      ZV_CHECK(logger.Send(ZvSeverityError, text));
      ZV_FAIL_WITH(ZV_FAIL);
    }
    visited.insert(index);
    if (visited.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    ZV_CHECK(visit(index, record));
    index = next(record);
    if (index == first) break;
  }
  return ZV_OK;
}

point ToPoint(const ZvSatPosition& p) { return ZvMakePoint(p.x, p.y, p.z); }
point ToPoint(const ZvSatVector& v) { return ZvMakeVector(v.x, v.y, v.z); }
point ToPoint(const ZvSatUnitVector& v) { return ZvMakeVector(v.x, v.y, v.z); }

point Cross(const point& a, const point& b) {
  return ZvMakeVector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

bool IsFormWord(const ZvStdString& word, const char* form) {
  return word.IsOkay() == ZV_OK && word == form;
}

// The spl_sur data a spline surface's subtype carries for its fit tolerance, or null.
const ZvSatSubtypeSplsur* FitToleranceData(const ZvSatSubtype* subtype) {
  switch (subtype->GetType()) {
    case kZvSatTagSubtypeSplsur:
    case kZvSatTagSubtypeExactsur:
      return static_cast<const ZvSatSubtypeSplsur*>(subtype);
    case kZvSatTagSubtypeRotsur:
      return &static_cast<const ZvSatSubtypeRotsur*>(subtype)->m_approximation;
    case kZvSatTagSubtypeSkinsur:
      return &static_cast<const ZvSatSubtypeSkinsur*>(subtype)->m_approximation;
    default:
      return nullptr;
  }
}

// The detail line that names the type of a curve that did not fit its vertices.
ZvResultCode SendCurveType(ZvAbstractMessageLogger& logger, const ZvGexaCurve* curve) {
  ZvStdString type;
  ZV_CHECK(curve->GetTypeString(type));
  ZvStdString line("    Curve was type ");
  line += type;
  if (line.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(logger.Send(ZvSeverityInfo, line));
  return ZV_OK;
}

// A body of several parts (wire curves, solids, sheets) becomes an assembly of them, numbered 1,
// 2, 3 ... in list order, placed by one instance with an unset placement, so that the parts keep
// their positions. The assembly takes the parts out of the list as it adds them; on a failure
// it goes with the parts it took, and the list keeps the others. A copy of the instance joins
// `copies` (the processor's, kept until it is destroyed).
ZvResultCode MakeAssemblyOfParts(ZvStdVector<ZvGexaObject*>& parts,
                                 ZvStdVector<ZvGexaAssemblyInstance*>& copies,
                                 ZvStdAutoPtr<ZvGexaObject>& result) {
  ZvStdAutoPtr<ZvGexaAssembly> assembly(new ZvGexaAssembly);
  if (!assembly.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (uint32_t i = 0; i < parts.size(); ++i) {
    ZV_CHECK(AddSatIdentifier(static_cast<int>(i + 1), parts[i]));
    ZV_CHECK(assembly->AddObject(parts[i]));
    parts[i] = nullptr;
  }
  // From here the instance owns the assembly: the last instance to go deletes it.
  ZvStdAutoPtr<ZvGexaAssemblyInstance> instance(new ZvGexaAssemblyInstance(assembly.get()));
  if (!instance.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  assembly.release();
  ZvGexaAssemblyInstance* copy = nullptr;
  const ZvResultCode rc = instance->MakeCopy(copy);
  if (rc != ZV_OK) {
    delete copy;
    ZV_FAIL_WITH(rc);
  }
  ZV_CHECK(AppendOwned(copies, copy));
  result.reset(instance.release());
  return ZV_OK;
}

}  // namespace

// ---- Fit tolerances -------------------------------------------------------------------------

double GetIntcurFitTolerance(unsigned version, const ZvSatCurveIntcurve* curve) {
  if (!curve || !curve->subtype) return 0.0;
  switch (curve->subtype->GetType()) {
    case kZvSatTagSubtypeIntcur:
    case kZvSatTagSubtypeExactcur:
    case kZvSatTagSubtypeIntintcur:
    case kZvSatTagSubtypeParintcur:
    case kZvSatTagSubtypeSurfintcur:
      break;
    default:
      return 0.0;
  }
  const ZvSatSubtypeIntcur* data = static_cast<const ZvSatSubtypeIntcur*>(curve->subtype);
  if (data->HasFullForm(version)) return data->m_fullTolerance;
  if (IsFormWord(data->m_formWord, "summary")) return data->m_summaryTolerance;
  return 0.0;
}

double GetSplsurFitTolerance(unsigned version, const ZvSatSubtypeSplsur* splineData) {
  if (!splineData || version < 103) return 0.0;
  if (splineData->GetForm(version) == ZvSatSubtypeSplsur::kFullForm)
    return splineData->m_fullTolerance;
  return 0.0;
}

double GetSplineSurfaceFitTolerance(unsigned version, const ZvSatEntityBase* surface,
                                    double resabs) {
  if (!surface || !surface->CanSafelyCastToType(kZvSatTagEntitySpline)) return 0.0;
  const ZvSatEntitySpline* spline = static_cast<const ZvSatEntitySpline*>(surface);
  const ZvSatSubtype* subtype = spline->m_definition.subtype;
  if (!subtype) return 0.0;
  if (subtype->GetType() == kZvSatTagSubtypeSweepsur) return resabs * 100.0;
  return GetSplsurFitTolerance(version, FitToleranceData(subtype));
}

// ---- Bodies ---------------------------------------------------------------------------------

ZvResultCode ZvGexaSatProcessor::ProcessBody(int index, const ZvSatEntityBody* body,
                                             ZvStdAutoPtr<ZvGexaObject>& result) {
  ZvSatSolidComponentInfo info;
  if (!info.HasStore()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  rmatrix* matrix = nullptr;
  if (body->m_transform >= 0) ZV_CHECK(MakeTransform(body->m_transform, matrix));

  ZvStdAutoPtr<ZvGexaObject> made;
  const ZvFailureReason why;
  ZvResultCode rc = ProcessBodyInternal(index, body, info, made);
  // An abort ends the whole run: no fallback, nothing passed on.
  if (rc == kZvUserAbortCode) ZV_FAIL_WITH(rc);
  if (rc != ZV_OK) {
    made.reset(nullptr);
    // The body failed: the log says why.
    const ZvStdString reason = why.Text(rc);
    ZV_CHECK(reason.IsOkay());
    ZV_CHECK(logger.SendWithReason(ZvSeverityError, "Unable to create brep", rc, reason));
    if (info.GetComponents().GetNumberFaces() != 0) {
      ZV_CHECK(logger.Send(ZvSeverityInfo,
                           "Creating exploded open shell B-rep from working faces"));
      ZvStdAutoPtr<ZvGexaAbstractSolid> exploded;
      ZV_CHECK(MakeExplodedBrep(info.GetComponents(), exploded));
      ZV_CHECK(ProcessAttributes(body, exploded.get()));
      made.reset(exploded.release());
    } else {
      ZV_CHECK(logger.Send(ZvSeverityInfo, "No faces successfully created"));
    }
  }
  if (made.get()) {
    if (matrix) ZV_CHECK(made->Transform(matrix));
    ZV_CHECK(AddSatIdentifier(index, made.get()));
    result.reset(made.release());
  }
  return ZV_OK;
}

ZvResultCode ZvGexaSatProcessor::ProcessBodyInternal(int index, const ZvSatEntityBody* body,
                                                     ZvSatSolidComponentInfo& info,
                                                     ZvStdAutoPtr<ZvGexaObject>& result) {
  (void)index;
  ZvStdVector<ZvGexaBrep*> breps;
  ZvOwnedElements<ZvGexaBrep> brepsGuard(breps);
  ZvStdVector<ZvGexaShell*> shells;
  ZvOwnedElements<ZvGexaShell> shellsGuard(shells);
  ZvStdVector<ZvGexaCurve*> curves;
  ZvOwnedElements<ZvGexaCurve> curvesGuard(curves);

  bool anyFailed = false;
  ZV_CHECK(WalkRing<ZvSatEntityLump>(
      satFile, logger, "lump ring", body->m_lump, ZvRingEnd::kMissingEnds,
      [](const ZvSatEntityLump* lump) { return lump->m_next; },
      [&](int lumpIndex, const ZvSatEntityLump* lump) -> ZvResultCode {
        bool failed = false;
        ZV_CHECK(ProcessLump(lumpIndex, lump, info, failed, breps, shells, curves));
        if (failed) anyFailed = true;
        return ZV_OK;
      }));
  // A part that failed said why as it failed: that is the body's reason too.
  if (anyFailed) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(ProcessWires(body->m_wire, info, curves));

  ZvStdAutoPtr<ZvGexaObject> sorted;
  if (shells.size() != 0) ZV_CHECK(SortShellsIntoObject(info, shells, sorted));

  const uint32_t parts = curves.size() + breps.size() + (sorted.get() ? 1 : 0);
  ZvStdAutoPtr<ZvGexaObject> made;
  if (parts > 1) {
    // The parts in their order: wire curves, lump B-reps, the sorted shells' object.
    ZvStdVector<ZvGexaObject*> list;
    ZvOwnedElements<ZvGexaObject> listGuard(list);
    for (uint32_t i = 0; i < curves.size(); ++i)
      ZV_CHECK(AppendOwned<ZvGexaObject>(list, TakeElement(curves, i)));
    for (uint32_t i = 0; i < breps.size(); ++i)
      ZV_CHECK(AppendOwned<ZvGexaObject>(list, TakeElement(breps, i)));
    if (sorted.get()) ZV_CHECK(AppendOwned<ZvGexaObject>(list, sorted.release()));
    ZV_CHECK(MakeAssemblyOfParts(list, instanceCopies, made));
  } else if (curves.size() == 1) {
    made.reset(TakeElement(curves, 0));
  } else if (sorted.get()) {
    made.reset(sorted.release());
  } else if (breps.size() == 1) {
    made.reset(TakeElement(breps, 0));
  } else {
    qkos_ErrorMessage(ZV_FAIL, __FILE__, static_cast<uint32_t>(__LINE__),
                      "the body holds nothing to make");
    return ZV_FAIL;
  }
  ZV_CHECK(ProcessAttributes(body, made.get()));
  result.reset(made.release());
  return ZV_OK;
}

// ---- Lumps and shells -----------------------------------------------------------------------

ZvResultCode ZvGexaSatProcessor::ProcessLump(int index, const ZvSatEntityLump* lump,
                                             ZvSatSolidComponentInfo& info, bool& failed,
                                             ZvStdVector<ZvGexaBrep*>& breps,
                                             ZvStdVector<ZvGexaShell*>& shells,
                                             ZvStdVector<ZvGexaCurve*>& curves) {
  ZvStdVector<ZvGexaShell*> made;
  ZvOwnedElements<ZvGexaShell> madeGuard(made);
  ZV_CHECK(ProcessLumpInternal(index, lump, info, failed, made, curves));
  if (failed || made.size() == 0) return ZV_OK;

  bool solid = true;
  for (uint32_t i = 0; i < made.size(); ++i)
    if (!made[i]->IsManifold() || !made[i]->IsClosed()) solid = false;
  if (!solid) {
    for (uint32_t i = 0; i < made.size(); ++i) ZV_CHECK(AppendOwned(shells, TakeElement(made, i)));
    return ZV_OK;
  }
  ZvStdAutoPtr<ZvGexaBrep> brep(new ZvGexaBrep(info.GetComponents()));
  if (!brep.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (uint32_t i = 0; i < made.size(); ++i) {
    // The B-rep takes the shell, also when it refuses it.
    ZV_CHECK(brep->AddVoidShell(TakeElement(made, i), true, false));
  }
  ZV_CHECK(AppendOwned(breps, brep.release()));
  return ZV_OK;
}

ZvResultCode ZvGexaSatProcessor::ProcessLumpInternal(int index, const ZvSatEntityLump* lump,
                                                     ZvSatSolidComponentInfo& info, bool& failed,
                                                     ZvStdVector<ZvGexaShell*>& shells,
                                                     ZvStdVector<ZvGexaCurve*>& curves) {
  (void)index;
  failed = false;
  ZV_CHECK(WalkRing<ZvSatEntityShell>(
      satFile, logger, "shell ring", lump->m_shell, ZvRingEnd::kMissingEnds,
      [](const ZvSatEntityShell* shell) { return shell->m_next; },
      [&](int shellIndex, const ZvSatEntityShell* shell) -> ZvResultCode {
        bool shellFailed = false;
        ZvGexaShell* made = nullptr;
        ZvResultCode rc = ProcessShell(shellIndex, shell, info, shellFailed, made, curves);
        if (rc == kZvUserAbortCode) ZV_FAIL_WITH(rc);
        if (rc != ZV_OK || shellFailed) {
          delete made;
          failed = true;
          return ZV_OK;
        }
        if (made) ZV_CHECK(AppendOwned(shells, made));
        return ZV_OK;
      }));
  return ZV_OK;
}

ZvResultCode ZvGexaSatProcessor::ProcessShell(int index, const ZvSatEntityShell* shell,
                                              ZvSatSolidComponentInfo& info, bool& failed,
                                              ZvGexaShell*& result,
                                              ZvStdVector<ZvGexaCurve*>& curves) {
  (void)index;
  failed = false;
  result = nullptr;
  ZvGexaOrientedFaces faces;
  ZV_CHECK(WalkRing<ZvSatEntityFace>(
      satFile, logger, "face ring", shell->m_face, ZvRingEnd::kMissingEnds,
      [](const ZvSatEntityFace* face) { return face->m_next; },
      [&](int faceIndex, const ZvSatEntityFace* face) -> ZvResultCode {
        unsigned made = 0;
        bool orientation = true;
        const ZvFailureReason why;
        ZvResultCode rc = ProcessFace(faceIndex, face, info, made, orientation);
        if (rc == kZvUserAbortCode) ZV_FAIL_WITH(rc);
        if (rc != ZV_OK) {
          char text[64];
          std::snprintf(text, sizeof text, "Unable to make face #%d", faceIndex);
          const ZvStdString reason = why.Text(rc);
          ZV_CHECK(reason.IsOkay());
          ZV_CHECK(logger.SendWithReason(ZvSeverityError, text, rc, reason));
          // The body that fails for it names the face and its reason.
          ZvStdString traced;
          char head[64];
          std::snprintf(head, sizeof head, "face #%d cannot be made: ", faceIndex);
          traced = head;
          traced += reason;
          ZV_CHECK(traced.IsOkay());
          qkos_ErrorMessage(rc, __FILE__, static_cast<uint32_t>(__LINE__), traced.c_str());
          failed = true;
          return ZV_OK;
        }
        faces.push_back(ZvStdPair<unsigned, bool>(made, orientation));
        if (faces.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
        return ZV_OK;
      }));
  if (shell->m_wire != -1) ZV_CHECK(ProcessWires(shell->m_wire, info, curves));
  if (failed || faces.size() == 0) return ZV_OK;

  ZvStdAutoPtr<ZvGexaShell> made(new ZvGexaShell(info.GetComponents()));
  if (!made.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(made->SetFaces(faces));
  result = made.release();
  return ZV_OK;
}

// ---- Faces ----------------------------------------------------------------------------------

ZvResultCode ZvGexaSatProcessor::ProcessFace(int index, const ZvSatEntityFace* face,
                                             ZvSatSolidComponentInfo& info, unsigned& faceIndex,
                                             bool& orientation) {
  (void)index;
  ZvStdVector<uint32_t> loops;
  ZV_CHECK(WalkRing<ZvSatEntityLoop>(
      satFile, logger, "loop ring", face->m_loop, ZvRingEnd::kMissingEnds,
      [](const ZvSatEntityLoop* loop) { return loop->m_next; },
      [&](int loopRecord, const ZvSatEntityLoop* loop) -> ZvResultCode {
        unsigned loopIndex = 0;
        ZV_CHECK(ProcessLoop(loopRecord, loop, info, loopIndex));
        loops.push_back(loopIndex);
        if (loops.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
        return ZV_OK;
      }));

  ZvStdAutoPtr<ZvGexaSurface> surface;
  ZV_CHECK(Process(face->m_surface, surface));
  orientation = true;
  if (face->m_reversed) ZV_CHECK(ZvGexaInvertedSurface::InvertSurface(surface));

  ZvGexaAttribute* chain = nullptr;
  ZV_CHECK(ProcessAttributes(face, chain));
  ZvStdAutoPtr<ZvGexaAttribute> attribute(chain);
  const ZvSatHeader& header = satFile.GetHeader();
  const double tolerance = GetSplineSurfaceFitTolerance(
      satFile.GetVersion(), ZvSatEntityBase::Get(satFile, face->m_surface), header.m_resabs);
  ZV_CHECK(info.GetComponents().GetInternal()->AddFace(surface.release(), true, false, loops,
                                                      attribute.release(), tolerance, faceIndex));
  if (progress) {
    ZvResultCode rc = progress->Tick();
    if (rc != ZV_OK) ZV_FAIL_WITH(rc);
  }
  return ZV_OK;
}

// ---- Sorting shells -------------------------------------------------------------------------

ZvResultCode ZvGexaSatProcessor::SortShellsIntoObject(ZvSatSolidComponentInfo& info,
                                                      ZvStdVector<ZvGexaShell*>& shells,
                                                      ZvStdAutoPtr<ZvGexaObject>& result) {
  ZvStdVector<ZvGexaShell*> closed;
  ZvStdVector<ZvGexaShell*> open;
  ZvGexaShellsAndSenses nonManifold;
  ZV_CHECK(SortShellsIntoClasses(shells, closed, open, nonManifold));
  ZvGexaSolidComponents& store = info.GetComponents();
  const ZvGexaShellsAndSenses noVoids;

  if (closed.size() == 1 && open.size() == 0 && nonManifold.size() == 0) {
    ZvStdAutoPtr<ZvGexaBrep> brep(new ZvGexaBrep(store));
    if (!brep.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    ZV_CHECK(brep->Create(closed[0], true, noVoids));
    result.reset(brep.release());
    return ZV_OK;
  }
  if (closed.size() == 0 && open.size() != 0 && nonManifold.size() == 0) {
    ZvStdAutoPtr<ZvGexaBrep> brep(new ZvGexaBrep(store));
    if (!brep.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    ZV_CHECK(brep->CreateOpenShell(open, true));
    result.reset(brep.release());
    return ZV_OK;
  }
  if (closed.size() == 0 && open.size() == 0 && nonManifold.size() != 0) {
    ZvStdAutoPtr<ZvGexaNMTBrep> brep(new ZvGexaNMTBrep(store));
    if (!brep.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    ZV_CHECK(brep->Create(ZvStdVector<ZvGexaBrep*>(), nonManifold));
    result.reset(brep.release());
    return ZV_OK;
  }

  // Any other mix: one part per closed shell, per open shell, and one for the non-manifold ones.
  ZvStdVector<ZvGexaObject*> parts;
  ZvOwnedElements<ZvGexaObject> partsGuard(parts);
  for (uint32_t i = 0; i < closed.size(); ++i) {
    ZvStdAutoPtr<ZvGexaBrep> brep(new ZvGexaBrep(store));
    if (!brep.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    ZV_CHECK(brep->Create(closed[i], true, noVoids));
    ZV_CHECK(AppendOwned<ZvGexaObject>(parts, brep.release()));
  }
  for (uint32_t i = 0; i < open.size(); ++i) {
    ZvStdAutoPtr<ZvGexaBrep> brep(new ZvGexaBrep(store));
    if (!brep.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    ZV_CHECK(brep->CreateOpenShell(open[i]));
    ZV_CHECK(AppendOwned<ZvGexaObject>(parts, brep.release()));
  }
  if (nonManifold.size() != 0) {
    ZvStdAutoPtr<ZvGexaNMTBrep> brep(new ZvGexaNMTBrep(store));
    if (!brep.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    ZV_CHECK(brep->Create(ZvStdVector<ZvGexaBrep*>(), nonManifold));
    ZV_CHECK(AppendOwned<ZvGexaObject>(parts, brep.release()));
  }
  ZV_CHECK(MakeAssemblyOfParts(parts, instanceCopies, result));
  return ZV_OK;
}

// ---- Loops and coedges ----------------------------------------------------------------------

ZvResultCode ZvGexaSatProcessor::ProcessLoop(int index, const ZvSatEntityLoop* loop,
                                             ZvSatSolidComponentInfo& info, unsigned& loopIndex) {
  (void)index;
  uint32_t made = 0;
  ZV_CHECK(info.GetComponents().AddLoop(made));
  loopIndex = made;
  ZV_CHECK(WalkRing<ZvSatEntityCoedge>(
      satFile, logger, "coedge ring", loop->m_coedge, ZvRingEnd::kMissingFails,
      [](const ZvSatEntityCoedge* coedge) { return coedge->m_next; },
      [&](int coedgeIndex, const ZvSatEntityCoedge* coedge) -> ZvResultCode {
        ZV_CHECK(ProcessCoedge(coedgeIndex, coedge, made, info));
        return ZV_OK;
      }));
  return ZV_OK;
}

ZvResultCode ZvGexaSatProcessor::ProcessCoedge(int index, const ZvSatEntityCoedge* coedge,
                                               unsigned loopIndex,
                                               ZvSatSolidComponentInfo& info) {
  (void)index;
  const ZvSatEntityEdge* edge = ZvSatEntityEdge::Get(satFile, coedge->m_edge);
  if (!edge) ZV_FAIL_WITH(ZV_FAIL);
  if (edge->m_curve == -1) {
    // A loop that shrinks to a point, such as the tip of a cone.
    unsigned vertex = 0;
    ZV_CHECK(ProcessVertex(edge->m_startVertex, info, vertex));
    ZV_CHECK(info.GetComponents().AddLoopEdge(loopIndex, false, vertex, true));
    return ZV_OK;
  }
  unsigned edgeIndex = 0;
  ZV_CHECK(ProcessEdge(coedge->m_edge, edge, info, edgeIndex));
  ZV_CHECK(info.GetComponents().AddLoopEdge(loopIndex, true, edgeIndex, !coedge->m_reversed));
  return ZV_OK;
}

// ---- Edges and vertices ---------------------------------------------------------------------

ZvResultCode ZvGexaSatProcessor::ProcessEdge(int index, const ZvSatEntityEdge* edge,
                                             ZvSatSolidComponentInfo& info, unsigned& edgeIndex) {
  uint32_t shared = 0;
  if (info.FindEdge(index, shared)) {
    edgeIndex = shared;
    return ZV_OK;
  }
  unsigned start = 0;
  unsigned end = 0;
  ZV_CHECK(ProcessVertex(edge->m_startVertex, info, start));
  ZV_CHECK(ProcessVertex(edge->m_endVertex, info, end));
  const point p0 = info.GetComponents().GetVertex(start);
  const point p1 = info.GetComponents().GetVertex(end);

  ZvStdAutoPtr<ZvGexaCurve> curve;
  double tolerance = 0.0;
  if (edge->CanSafelyCastToType(kZvSatTagEntityTEdge)) {
    ZV_CHECK(GetCurveFromTEdge(static_cast<const ZvSatEntityTEdge*>(edge), curve, tolerance));
  } else {
    const ZvSatCurveBase* definition = nullptr;
    if (const ZvSatEntityIntcurve* intcurve = ZvSatEntityIntcurve::Get(satFile, edge->m_curve))
      definition = &intcurve->m_definition;
    else if (const ZvSatEntityStraight* straight = ZvSatEntityStraight::Get(satFile, edge->m_curve))
      definition = &straight->m_definition;
    else if (const ZvSatEntityEllipse* ellipse = ZvSatEntityEllipse::Get(satFile, edge->m_curve))
      definition = &ellipse->m_definition;
    if (!definition) ZV_FAIL_WITH(ZV_FAIL);
    // The vertices trim the curve; the edge's parameters, where the file has them, say which
    // stretch of an intcurve that is.
    const unsigned version = satFile.GetVersion();
    const bool parameters = version < 101 || version >= 401;
    const double allowance = std::max(EndAllowance(satFile, edge->m_startVertex, 0.0),
                                      EndAllowance(satFile, edge->m_endVertex, 0.0));
    ZV_CHECK(CreateAndTrimCurveProcessEdge(definition, true, p0,
                                           parameters ? edge->m_startParameter : 0.0, true, p1,
                                           parameters ? edge->m_endParameter : 0.0,
                                           edge->m_reversed, curve, tolerance, allowance));
  }
  uint32_t made = 0;
  ZV_CHECK(info.GetComponents().AddEdge(start, curve.release(), true, end, tolerance, made));
  edgeIndex = made;
  ZV_CHECK(info.SetEdgeIndex(index, made));
  return ZV_OK;
}

ZvResultCode ZvGexaSatProcessor::ProcessVertex(int index, ZvSatSolidComponentInfo& info,
                                               unsigned& vertexIndex) {
  uint32_t shared = 0;
  if (info.FindVertex(index, shared)) {
    vertexIndex = shared;
    return ZV_OK;
  }
  point position;
  ZV_CHECK(GetVertex(index, position));
  uint32_t made = 0;
  ZV_CHECK(info.GetComponents().AddVertex(position, made));
  vertexIndex = made;
  ZV_CHECK(info.SetVertexIndex(index, made));
  return ZV_OK;
}

ZvResultCode ZvGexaSatProcessor::GetVertex(unsigned index, point& position) {
  const ZvSatEntityVertex* vertex = ZvSatEntityVertex::Get(satFile, static_cast<int>(index));
  if (!vertex) ZV_FAIL_WITH(ZV_FAIL);
  ZvStdAutoPtr<ZvGexaPoint> made;
  ZV_CHECK(Process(vertex->m_point, made));
  position = made->GetPoint();
  return ZV_OK;
}

// ---- Edge curves ----------------------------------------------------------------------------

ZvResultCode ZvGexaSatProcessor::CreateAndTrimCurveProcessEdge(
    const ZvSatCurveBase* curve, bool hasStart, const point& start, double startParameter,
    bool hasEnd, const point& end, double endParameter, bool reversed,
    ZvStdAutoPtr<ZvGexaCurve>& result, double& tolerance, double endAllowance) {
  tolerance = 0.0;
  if (!curve) ZV_FAIL_WITH(ZV_FAIL);
  ZvGexaCurve* made = nullptr;
  switch (curve->GetType()) {
    case kZvSatTagCurveIntcurve: {
      const ZvSatCurveIntcurve* intcurve = static_cast<const ZvSatCurveIntcurve*>(curve);
      ZvStdAutoPtr<ZvGexaCurve> whole;
      ZV_CHECK(MakeCurve(intcurve, whole));
      if (!hasStart && !hasEnd) {
        double t0 = 0.0;
        double t1 = 0.0;
        ZV_CHECK(whole->GetParameterRange(t0, t1));
        // A range that ends where the curve starts lies on the reversed curve.
        if (startParameter < t0 && std::fabs(endParameter - t0) < 1e-8) {
          reversed = !reversed;
          const double s = startParameter;
          startParameter = -endParameter;
          endParameter = -s;
        }
      }
      tolerance = GetIntcurFitTolerance(satFile.GetVersion(), intcurve);
      if (tolerance > 0.0 && tolerance < 1e-6) {
        tolerance = 1e-6;
      } else if (tolerance == 0.0) {
        tolerance = satFile.GetHeader().m_resabs;
        if (tolerance < 1e-6) tolerance = 1e-6;
      }
      if (hasStart && hasEnd && startParameter < endParameter) {
        // Trimmed at its vertices, the edge's curve is made over the edge's own stretch of the
        // intcurve (its parameters, negated for an edge that runs against the curve) where that
        // stretch ends at the vertices, within their tolerances: a writer may bound a curve just
        // inside its knots and run an edge to the knots' end, past the bound, and on a closed
        // curve the vertices alone do not say which way round the edge runs.
        ZvSatInterval span;
        span.lowBounded = span.highBounded = true;
        span.low = reversed ? -endParameter : startParameter;
        span.high = reversed ? -startParameter : endParameter;
        ZvStdAutoPtr<ZvGexaCurve> piece;
        point first;
        point last;
        const double allowed = std::max(tolerance, endAllowance);
        if (MakeCurve(intcurve, piece, &span) == ZV_OK &&
            piece->GetEndPoints(first, last) == ZV_OK) {
          if (reversed) std::swap(first, last);
          const double gap = std::max(Distance(first, start), Distance(last, end));
          if (gap <= allowed) {
            // Its vertices' tolerances let the curve end that far from them: its ends are moved
            // onto them, within the edge's tolerance raised to theirs, so that the edges at a
            // vertex meet there.
            if (gap > tolerance && piece->GetMinorType() == kZvGexaCurveNurbs) {
              ZvGexaCURVE* nurbs = static_cast<ZvGexaCURVE*>(piece.get());
              ZV_CHECK(nurbs->ChangeEndPoint(true, reversed ? end : start));
              ZV_CHECK(nurbs->ChangeEndPoint(false, reversed ? start : end));
            }
            whole.reset(piece.release());
            if (gap > tolerance) tolerance = allowed;
          }
        }
      }
      ZV_CHECK(CreateTrimmedCopy(whole.get(), hasStart, start, startParameter, hasEnd, end,
                                 endParameter, !reversed, tolerance, stack, made));
      result.reset(made);
      return ZV_OK;
    }
    case kZvSatTagCurveStraight: {
      const ZvSatCurveStraight* straight = static_cast<const ZvSatCurveStraight*>(curve);
      ZV_CHECK(MakeStraight(ToPoint(straight->rootPoint), ToPoint(straight->direction), hasStart,
                            start, startParameter, hasEnd, end, endParameter, made));
      result.reset(made);
      if (!hasStart && !hasEnd)
        ZV_CHECK(ZvGexaReparameterizedCurve::ReparameterizeCurve(result, startParameter,
                                                                 endParameter));
      return ZV_OK;
    }
    case kZvSatTagCurveEllipse: {
      const ZvSatCurveEllipse* ellipse = static_cast<const ZvSatCurveEllipse*>(curve);
      const point x = ToPoint(ellipse->majorAxis);
      point z = ToPoint(ellipse->normal);
      if (reversed) z = ZvMakeVector(-z.x, -z.y, -z.z);
      ZvCoordinateSystem frame;
      ZV_CHECK(frame.SetSystem(ToPoint(ellipse->centre), x, Cross(z, x), z));
      const double major = ellipse->majorAxis.GetLength();
      ZV_CHECK(MakeEllipse(frame, major, major * ellipse->radiusRatio, hasStart, start,
                           startParameter, hasEnd, end, endParameter, true, made));
      result.reset(made);
      return ZV_OK;
    }
    default:
      ZV_FAIL_WITH(ZV_FAIL);
  }
}

ZvResultCode StraightenCurveOnPlane(ZvStdAutoPtr<ZvGexaCurve>& holder, const point& start,
                                    const point& end, double tolerance) {
  if (!holder.get() || holder->GetMinorType() != kZvGexaCurveOnSurface) return ZV_OK;
  const ZvGexaCurveOnSurface* onSurface = static_cast<const ZvGexaCurveOnSurface*>(holder.get());
  if (GetBaseType(onSurface->GetSurface()) != kZvGexaSurfacePlane) return ZV_OK;
  const ZvGexaCurve* uvCurve = onSurface->GetCurve();
  if (!uvCurve || uvCurve->GetMinorType() != kZvGexaCurveNurbs) return ZV_OK;

  ZvGexaStack work;
  curve* record = nullptr;
  ZV_CHECK(uvCurve->MakeSingleNurbs(work(), kZvGexaNurbsExact, tolerance, record));
  int32_t n = 0;
  cpoint* poles = nullptr;
  int16_t degree = 0;
  int32_t k = 0;
  double* knots = nullptr;
  if (U_curbre(record, &n, &poles, &degree, &k, &knots) != 0) ZV_FAIL_WITH(ZV_FAIL);
  if (n != 1 || degree != 1) return ZV_OK;

  point e0;
  point e1;
  ZV_CHECK(holder->GetEndPoints(e0, e1));
  ZvGexaCurve* straight = nullptr;
  ZV_CHECK(MakeStraight(e0, ZvMakeVector(e1.x - e0.x, e1.y - e0.y, e1.z - e0.z), true, start,
                        0.0, true, end, 0.0, straight));
  holder.reset(straight);
  return ZV_OK;
}

ZvResultCode ZvGexaSatProcessor::CheckCurveMatchesVertices(const ZvSatEntityTEdge* tedge,
                                                           const ZvGexaCurve* curve,
                                                           double tolerance, bool& matches) {
  matches = true;
  point p0;
  point p1;
  ZV_CHECK(GetVertex(static_cast<unsigned>(tedge->m_startVertex), p0));
  ZV_CHECK(GetVertex(static_cast<unsigned>(tedge->m_endVertex), p1));
  point e0;
  point e1;
  ZV_CHECK(curve->GetEndPoints(e0, e1));
  const double a0 = EndAllowance(satFile, tedge->m_startVertex, tolerance);
  const double a1 = EndAllowance(satFile, tedge->m_endVertex, tolerance);
  if (Distance(e0, p0) > a0 && Distance(e0, p1) > a1) matches = false;
  if (Distance(e1, p0) > a0 && Distance(e1, p1) > a1) matches = false;
  return ZV_OK;
}

ZvResultCode ZvGexaSatProcessor::GetCurveFromTEdge(const ZvSatEntityTEdge* tedge,
                                                   ZvStdAutoPtr<ZvGexaCurve>& result,
                                                   double& tolerance) {
  tolerance = tedge->m_tolerance;
  point p0;
  point p1;
  ZV_CHECK(GetVertex(static_cast<unsigned>(tedge->m_startVertex), p0));
  ZV_CHECK(GetVertex(static_cast<unsigned>(tedge->m_endVertex), p1));
  const ZvSatEntityCoedge* coedge = ZvSatEntityCoedge::Get(satFile, tedge->m_coedge);
  if (!coedge || !coedge->CanSafelyCastToType(kZvSatTagEntityTCoedge)) ZV_FAIL_WITH(ZV_FAIL);
  const ZvSatEntityTCoedge* tcoedge = static_cast<const ZvSatEntityTCoedge*>(coedge);
  ZvStdAutoPtr<ZvGexaCurve> curve;
  ZV_CHECK(GetCurveFromTCoedge(tcoedge, curve));
  ZV_CHECK(StraightenCurveOnPlane(curve, p0, p1, tolerance));
  bool matches = false;
  ZvResultCode rc = CheckCurveMatchesVertices(tedge, curve.get(), tolerance, matches);
  if (rc != ZV_OK || !matches) {
    ZV_CHECK(logger.Send(ZvSeverityWarning, "Problem processing TCOEDGE"));
    ZV_CHECK(SendCurveType(logger, curve.get()));
    ZvLogIndent indent(logger);
    const ZvSatEntityCoedge* partner = ZvSatEntityCoedge::Get(satFile, tcoedge->m_partner);
    if (!partner) {
      ZV_CHECK(logger.Send(ZvSeverityInfo, "No partner TCOEDGE found"));
      ZV_CHECK(RaiseToVertexTolerances(tedge, p0, p1, curve.get(), tolerance));
      result.reset(curve.release());
      return ZV_OK;
    }
    ZV_CHECK(logger.Send(ZvSeverityInfo, "Attempting to use the partner TCOEDGE instead"));
    if (!partner->CanSafelyCastToType(kZvSatTagEntityTCoedge)) ZV_FAIL_WITH(ZV_FAIL);
    ZvStdAutoPtr<ZvGexaCurve> other;
    ZV_CHECK(GetCurveFromTCoedge(static_cast<const ZvSatEntityTCoedge*>(partner), other));
    bool otherMatches = false;
    ZV_CHECK(CheckCurveMatchesVertices(tedge, other.get(), tolerance, otherMatches));
    if (otherMatches) {
      ZV_CHECK(logger.Send(ZvSeverityInfo, "Using partner TCOEDGE"));
      curve.reset(other.release());
    } else {
      ZV_CHECK(logger.Send(ZvSeverityInfo, "Partner TCOEDGE also bad"));
      ZV_CHECK(SendCurveType(logger, other.get()));
    }
  }
  point e0;
  point e1;
  ZV_CHECK(curve->GetEndPoints(e0, e1));
  const double a0 = EndAllowance(satFile, tedge->m_startVertex, tolerance);
  if (Distance(p0, e0) > a0 && Distance(p0, e1) < a0) {
    ZV_CHECK(logger.Send(ZvSeverityInfo, "Reversing curve to match vertex"));
    ZV_CHECK(ReverseCurve(curve));
  }
  ZV_CHECK(RaiseToVertexTolerances(tedge, p0, p1, curve.get(), tolerance));
  result.reset(curve.release());
  return ZV_OK;
}

ZvResultCode ZvGexaSatProcessor::RaiseToVertexTolerances(const ZvSatEntityTEdge* tedge,
                                                         const point& start, const point& end,
                                                         const ZvGexaCurve* curve,
                                                         double& tolerance) {
  const point p[2] = {start, end};
  point e[2];
  ZV_CHECK(curve->GetEndPoints(e[0], e[1]));
  const int vertices[2] = {tedge->m_startVertex, tedge->m_endVertex};
  const double edgeTolerance = tolerance;
  for (int k = 0; k < 2; ++k) {
    const double allowed = EndAllowance(satFile, vertices[k], edgeTolerance);
    const double gap = Distance(p[k], e[k]);
    if (gap > edgeTolerance && gap <= allowed) tolerance = std::max(tolerance, allowed);
  }
  return ZV_OK;
}

ZvResultCode ZvGexaSatProcessor::GetCurveFromTCoedge(const ZvSatEntityTCoedge* tcoedge,
                                                     ZvStdAutoPtr<ZvGexaCurve>& result) {
  const ZvSatEntityPcurve* pcurve = ZvSatEntityPcurve::Get(satFile, tcoedge->m_pcurve);
  if (!pcurve) ZV_FAIL_WITH(ZV_FAIL);
  if (pcurve->m_form != 0) {
    ZV_CHECK(GetCurveFromIntcurvePcurve(tcoedge, pcurve, result));
    return ZV_OK;
  }
  if (!pcurve->m_definition.subtype) ZV_FAIL_WITH(ZV_FAIL);
  const ZvSatSubtype* subtype = pcurve->m_definition.subtype;
  if (subtype->CanSafelyCastToType(kZvSatTagSubtypeExpParcur)) {
    const ZvSatSubtypeExpParcur* exppc = static_cast<const ZvSatSubtypeExpParcur*>(subtype);
    const ZvSatEntityLoop* loop = ZvSatEntityLoop::Get(satFile, tcoedge->m_owner);
    const ZvSatEntityFace* face = loop ? ZvSatEntityFace::Get(satFile, loop->m_face) : nullptr;
    if (!face || !exppc->m_curve.get()) ZV_FAIL_WITH(ZV_FAIL);
    ZvStdAutoPtr<ZvGexaSurface> surface;
    ZV_CHECK(Process(face->m_surface, surface));
    // A reversed pcurve runs its B-spline backwards: with the coedge's own turn, the curve runs
    // along the edge.
    const bool flipped = pcurve->m_definition.reversed;
    ZvStdAutoPtr<ZvGexaCurve> uvCurve;
    ZV_CHECK(MakeCurve(exppc->m_curve.get(), CoedgeRangeOnCurve(tcoedge, flipped),
                       flipped != tcoedge->m_reversed, uvCurve));
    ZV_CHECK(ZvGexaCurveOnSurface::CreateByAssuming(surface, uvCurve, result));
    return ZV_OK;
  }
  if (subtype->CanSafelyCastToType(kZvSatTagSubtypeImpParcur)) {
    const ZvSatSubtypeImpParcur* imppc = static_cast<const ZvSatSubtypeImpParcur*>(subtype);
    const ZvSatSubtype* data = imppc->m_intcurve.subtype;
    if (!data || !data->CanSafelyCastToType(kZvSatTagSubtypeIntcur)) ZV_FAIL_WITH(ZV_FAIL);
    ZV_CHECK(MakeCurve(static_cast<const ZvSatSubtypeIntcur*>(data), imppc->m_surfaceChoice,
                       tcoedge->m_reversed, result));
    return ZV_OK;
  }
  ZV_FAIL_WITH(ZV_FAIL);
}

// A pcurve record of type 1 or 2 names parameter-space curve 1 or 2 of the intcurve record it
// refers to, as an imppc names one of its int_cur; a negative type runs it the other way. The
// pcurve, like the tolerant coedge's range, runs along the coedge and is parameterised as the
// intcurve is, negated where the intcurve or the type reverses it. The curve is read over the
// tolerant coedge's range and turned to run along the edge, as an explicit parameter-space curve
// is: on the intcurve's surface of that number (the face's surface when the intcurve has none),
// or the intcurve's own model-space curve when it carries no such parameter-space curve. The two
// reals after the reference move the curve by whole periods of a periodic surface and leave its
// points where they are.
ZvResultCode ZvGexaSatProcessor::GetCurveFromIntcurvePcurve(const ZvSatEntityTCoedge* tcoedge,
                                                            const ZvSatEntityPcurve* pcurve,
                                                            ZvStdAutoPtr<ZvGexaCurve>& result) {
  if (pcurve->m_form != 1 && pcurve->m_form != -1 && pcurve->m_form != 2 && pcurve->m_form != -2)
    ZV_FAIL_WITH(ZV_FAIL);
  const ZvSatEntityIntcurve* intcurve = ZvSatEntityIntcurve::Get(satFile, pcurve->m_reference);
  const ZvSatSubtype* subtype = intcurve ? intcurve->m_definition.subtype : nullptr;
  if (!subtype || !subtype->CanSafelyCastToType(kZvSatTagSubtypeIntcur)) ZV_FAIL_WITH(ZV_FAIL);
  const ZvSatSubtypeIntcur* data = static_cast<const ZvSatSubtypeIntcur*>(subtype);
  const bool first = pcurve->m_form == 1 || pcurve->m_form == -1;
  const ZvSatBSplineCurve* parameterCurve =
      first ? data->m_pcurve1.get() : data->m_pcurve2.get();
  const ZvSatSurfaceBase* lower = first ? data->m_surface1 : data->m_surface2;
  const ZvSatBSplineCurve* bspline = parameterCurve;
  if (!bspline && data->HasFullForm(satFile.GetVersion())) bspline = data->m_fullCurve.get();
  if (!bspline) ZV_FAIL_WITH(ZV_FAIL);

  const bool flipped = intcurve->m_definition.reversed != (pcurve->m_form < 0);
  ZvStdAutoPtr<ZvGexaCurve> curve;
  ZV_CHECK(MakeCurve(bspline, CoedgeRangeOnCurve(tcoedge, flipped), flipped != tcoedge->m_reversed,
                     curve));
  if (!parameterCurve) {
    result.reset(curve.release());
    return ZV_OK;
  }
  ZvStdAutoPtr<ZvGexaSurface> surface;
  if (lower) {
    ZV_CHECK(MakeSurface(lower, surface));
  } else {
    const ZvSatEntityLoop* loop = ZvSatEntityLoop::Get(satFile, tcoedge->m_owner);
    const ZvSatEntityFace* face = loop ? ZvSatEntityFace::Get(satFile, loop->m_face) : nullptr;
    if (!face) ZV_FAIL_WITH(ZV_FAIL);
    ZV_CHECK(Process(face->m_surface, surface));
  }
  ZV_CHECK(ZvGexaCurveOnSurface::CreateByAssuming(surface, curve, result));
  return ZV_OK;
}

// ---- Wires ----------------------------------------------------------------------------------

ZvResultCode ZvGexaSatProcessor::ProcessWire(int index, const ZvSatEntityWire* wire,
                                             ZvSatSolidComponentInfo& info,
                                             ZvStdVector<ZvGexaCurve*>& curves) {
  (void)index;
  // The wire's coedges in their order: those its first coedge reaches back along the previous
  // pointers, then the first and those after it along the next ones. A wire may name any of its
  // coedges first, and the coedge at a free end points to itself.
  ZvStdSet<int> visited;
  ZvStdVector<int> before, after;
  // The coedges from `from` on along one kind of pointer, up to a missing or visited one.
  auto walk = [&](int from, bool next, ZvStdVector<int>& found) -> ZvResultCode {
    for (int c = from; c != -1 && visited.find(c) == visited.end();) {
      const ZvSatEntityCoedge* coedge = ZvSatEntityCoedge::Get(satFile, c);
      if (!coedge) break;
      visited.insert(c);
      found.push_back(c);
      if (visited.IsOkay() != ZV_OK || found.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
      c = next ? coedge->m_next : coedge->m_previous;
    }
    return ZV_OK;
  };
  const ZvSatEntityCoedge* first = ZvSatEntityCoedge::Get(satFile, wire->m_coedge);
  ZV_CHECK(walk(wire->m_coedge, true, after));
  ZV_CHECK(walk(first ? first->m_previous : -1, false, before));
  for (uint32_t k = 0; k < before.size() + after.size(); ++k) {
    const int coedgeIndex =
        k < before.size() ? before[before.size() - 1 - k] : after[k - before.size()];
    const ZvSatEntityCoedge* coedge = ZvSatEntityCoedge::Get(satFile, coedgeIndex);
    const ZvSatEntityEdge* edge = ZvSatEntityEdge::Get(satFile, coedge->m_edge);
    if (!edge) ZV_FAIL_WITH(ZV_FAIL);
    if (edge->m_curve == -1) continue;
    unsigned edgeIndex = 0;
    ZV_CHECK(ProcessEdge(coedge->m_edge, edge, info, edgeIndex));
    const ZvGexaCurve* stored = info.GetComponents().GetEdge(edgeIndex).p_curve;
    ZvGexaCurve* copy = nullptr;
    ZvResultCode rc = coedge->m_reversed ? stored->MakeReversedCopy(copy) : stored->MakeCopy(copy);
    ZvStdAutoPtr<ZvGexaCurve> held(copy);
    if (rc != ZV_OK) ZV_FAIL_WITH(rc);
    ZV_CHECK(AddSatIdentifier(coedgeIndex, held.get()));
    ZV_CHECK(AppendOwned(curves, held.release()));
  }
  return ZV_OK;
}

ZvResultCode ZvGexaSatProcessor::ProcessWires(int index, ZvSatSolidComponentInfo& info,
                                              ZvStdVector<ZvGexaCurve*>& curves) {
  ZV_CHECK(WalkRing<ZvSatEntityWire>(
      satFile, logger, "wire ring", index, ZvRingEnd::kMissingEnds,
      [](const ZvSatEntityWire* wire) { return wire->m_next; },
      [&](int wireIndex, const ZvSatEntityWire* wire) -> ZvResultCode {
        ZV_CHECK(ProcessWire(wireIndex, wire, info, curves));
        return ZV_OK;
      }));
  return ZV_OK;
}

// ---- Attributes of bodies -------------------------------------------------------------------

ZvResultCode ZvGexaSatProcessor::ProcessAttributes(const ZvSatEntityBase* entity,
                                                   ZvGexaObject* object) {
  ZvGexaAttribute* chain = nullptr;
  ZV_CHECK(ProcessAttributes(entity, chain));
  if (chain) object->AddAttribute(chain);
  return ZV_OK;
}

void ZvDeleteAssemblyInstanceCopy(ZvGexaAssemblyInstance* instance) { delete instance; }

// ---- IGES collections -----------------------------------------------------------------------

ZvResultCode ZvGexaSatProcessor::SendCollection(ZvGexaImporterInterface& importer,
                                                const ZvGexaIgesCollection* collection) {
  if (!collection) ZV_FAIL_WITH(ZV_FAIL);
  for (const ZvGexaIgesCollection::Entry* entry = collection->Begin(); entry != collection->End();
       ++entry) {
    const ZvGexaObject* object = entry->second;
    if (!object) continue;
    const ZvSatIdentifier id(entry->first);
    switch (object->GetMajorType()) {
      case kZvGexaMajorPoint:
        ZV_CHECK(importer.PassPoint(id, static_cast<const ZvGexaPoint*>(object)));
        break;
      case kZvGexaMajorCurve:
        ZV_CHECK(importer.PassCurve(id, static_cast<const ZvGexaCurve*>(object)));
        break;
      case kZvGexaMajorSurface:
        ZV_CHECK(importer.PassSurface(id, static_cast<const ZvGexaSurface*>(object)));
        break;
      case kZvGexaMajorBrep:
        ZV_CHECK(importer.PassBrep(id, static_cast<const ZvGexaBrep*>(object)));
        break;
      case kZvGexaMajorNMTBrep:
        ZV_CHECK(importer.PassNMTBrep(id, static_cast<const ZvGexaNMTBrep*>(object)));
        break;
      case kZvGexaMajorIgesCollection:
        ZV_CHECK(SendCollection(importer, static_cast<const ZvGexaIgesCollection*>(object)));
        break;
      default:
        break;  // other kinds are not sent
    }
  }
  return ZV_OK;
}
