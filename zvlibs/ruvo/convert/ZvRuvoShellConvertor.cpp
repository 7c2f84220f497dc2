// The shell convertor: the Gexa B-rep written into the kernel's flat description, built by the
// kernel and repaired with the trimming tools.
#include "ZvRuvoShellConvertor.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "qk/QkAttribute.h"
#include "qk/QkBrep.h"
#include "qk/QkBrepData.h"
#include "qk/QkCurve.h"
#include "qk/QkGrid.h"
#include "qk/QkSew.h"
#include "qk/QkSurface.h"
#include "qk/Varnex_Gexa_Fenn.h"
#include "ZvGexaBrep.h"
#include "ZvGexaObjectToRuvo.h"
#include "ZvGexaShell.h"
#include "ZvGexaSolidComponents.h"
#include "ZvGexaStack.h"
#include "ZvGexaSurface.h"
#include "ZvGexaTrimmedSurface.h"
#include "ZvRuvoAttributes.h"
#include "ZvRuvoConversions.h"
#include "ZvRuvoConvertTrace.h"
#include "ZvRuvoTrimmingTools.h"
#include "ZvStdAutoPtr.h"

namespace {

// Appends a record; its index is the array's count before. 1002 when the array cannot grow.
template <class T>
ZvResultCode AppendRecord(QkSArray<T>* array, const T& record, unsigned& index) {
  index = array->GetSize();
  array->Add(record);
  // The array's Add returns no code, so a failed growth shows only as an unchanged count; the
  // index was taken before the Add, so on success it names the record just added.
  if (array->GetSize() != index + 1) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

// Works like AppendRecord for arrays of pointers; on failure the array does not hold the pointer,
// so the caller still owns it (ConvertFaceRecord and ConvertEdge delete theirs).
template <class T>
ZvResultCode AppendPointer(QkTA<T*>* array, T* value, unsigned& index) {
  index = array->GetSize();
  array->Add(value);
  if (array->GetSize() != index + 1) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

// Looks the key up; true with its value when the map holds it.
bool Lookup(const ZvStdMap<unsigned, unsigned>& map, unsigned key, unsigned& value) {
  const ZvStdPair<unsigned, unsigned>* entry = map.find(key);
  if (entry == map.end()) return false;
  value = entry->second;
  return true;
}

// An existing key is overwritten; the map reports a failed insertion only through IsOkay
// afterwards.
ZvResultCode Enter(ZvStdMap<unsigned, unsigned>& map, unsigned key, unsigned value) {
  map[key] = value;
  if (map.IsOkay() != ZV_OK) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

// The worker's list of face vertices, set aside for one face and put back on every path.
class ZvCurrentVerticesScope {
 public:
  // The swap leaves the worker's list empty for the face and keeps its old contents in Saved; the
  // destructor swaps them back, so the face's points are dropped and the earlier list returns,
  // even on an early return.
  explicit ZvCurrentVerticesScope(ZvStdVector<QkVector3d>& current) : Current(current) {
    Current.swap(Saved);
  }
  ~ZvCurrentVerticesScope() { Current.swap(Saved); }
  // A copy would swap back a second time, so copying is refused.
  ZvCurrentVerticesScope(const ZvCurrentVerticesScope&) = delete;
  ZvCurrentVerticesScope& operator=(const ZvCurrentVerticesScope&) = delete;

 private:
  ZvStdVector<QkVector3d>& Current;
  ZvStdVector<QkVector3d> Saved;
};

// Only the record's attribute index list is gathered, so the destructor can tell which lists the
// description already holds.
void CollectLists(const QkTopologyData& record, ZvStdVector<QkTA<uint32_t>*>& held) {
  if (record.m_attributeIndexes != nullptr) held.push_back(record.m_attributeIndexes);
}

template <class T>
void CollectLists(const QkSArray<T>* array, ZvStdVector<QkTA<uint32_t>*>& held) {
  if (array == nullptr) return;
  for (uint32_t i = 0; i < array->GetSize(); ++i) CollectLists(array->GetDataArray()[i], held);
}

}  // namespace

// The description is made in the worker's context; the attribute table uses the same context.
ZvRuvoShellConvertor::ZvRuvoShellConvertor(ZvGexaObjectToRuvo& worker,
                                           const ZvGexaSolidComponents& components)
    : Worker(worker),
      Components(components),
      Data(new (worker.GetContext()) QkBrepData(1)),
      AttributeTable(worker.GetContext()),
      MarkupFlag(false),
      WorkingTolerance(0.0) {
  // A description whose arrays could not be made is dropped, so DescribeBrep and ConvertBrep then
  // fail with out-of-memory instead of writing into missing arrays.
  if (Data != nullptr && !Data->HasArrays()) {
    delete Data;
    Data = nullptr;
  }
}

ZvRuvoShellConvertor::~ZvRuvoShellConvertor() {
  // Index lists that no record of the description holds (the description deletes the others).
  ZvStdVector<QkTA<uint32_t>*> held;
  if (Data != nullptr) {
    CollectLists(Data->m_regions, held);
    CollectLists(Data->m_shells, held);
    CollectLists(Data->m_faceuses, held);
    CollectLists(Data->m_faces, held);
    CollectLists(Data->m_loops, held);
    CollectLists(Data->m_edgeuses, held);
    CollectLists(Data->m_edges, held);
    CollectLists(Data->m_vertices, held);
  }
  // If the held list could not grow, no index list is deleted, since any of them might still
  // belong to a record that Data deletes.
  if (held.IsOkay() == ZV_OK) {
    // Every list here was made by AddAttribute; one still held by a record is left for Data to
    // delete.
    for (QkTA<uint32_t>* list : IndexLists) {
      if (std::find(held.begin(), held.end(), list) == held.end()) delete list;
    }
  }
  delete Data;
  // Attributes that no kernel object took (the build empties the table of those it placed).
  for (uint32_t i = 0; i < AttributeTable.GetSize(); ++i) {
    QkAttribute* a = AttributeTable.GetDataArray()[i];
    if (a == nullptr) continue;
    // AddAttribute appends each time it is called, so a pointer can appear more than once; only
    // its first entry is looked at, so it is deleted once at most.
    bool earlier = false;
    for (uint32_t k = 0; k < i && !earlier; ++k) earlier = AttributeTable.GetDataArray()[k] == a;
    if (earlier) continue;
    QkTA<QkAObject*> users;
    a->GetUsers(users);
    // An attribute with no users was never taken by a kernel object, so nothing else will delete
    // it.
    if (users.GetSize() == 0) delete a;
  }
}

// ---- The whole B-rep ---------------------------------------------------------------------------

ZvResultCode ZvRuvoShellConvertor::DescribeBrep(const ZvGexaBrep* brep) {
  // Null when the constructor could not make the description's arrays.
  if (Data == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  if (brep == nullptr || !Components.HasBody()) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  // The working tolerance: the 3D tolerance, kept within a thousandth and a millionth of the
  // box diagonal.
  minmaxbox box;
  ZV_RGO_CHECK(brep->GetMinMaxBox(box));
  double diagonal = 0.0;
  G_boxdia(&box, &diagonal);
  // A box beyond the doubles (coordinates near 1e308, or not numbers) has no working tolerance.
  if (!std::isfinite(diagonal)) {
    qkos_ErrorMessage(ZV_FAIL, ZV_RUVO_GEXA_OBJECT, static_cast<uint32_t>(__LINE__),
                      "the B-rep's box is not finite");
    return ZV_FAIL;
  }
  // A negative diagonal is treated as zero, which keeps both scaled bounds from going negative.
  if (diagonal < 0.0) diagonal = 0.0;
  // E.g. a diagonal of 100 with a 3D tolerance of 0.001 gives max(1e-4, min(0.001, 0.1)) = 0.001;
  // a 3D tolerance of 1 is cut to 0.1; one of 1e-9 is raised to 1e-4.
  WorkingTolerance =
      std::max(diagonal * 1e-6, std::min(Worker.Get3dTolerance(), diagonal / 1000.0));
  Data->m_tolerance = WorkingTolerance;
  // The region that ConvertBrep appends lands at this index, and the count goes from zero to one.
  Data->m_firstRegion = Data->m_regions->GetSize();
  Data->m_regionCount = 0;
  Data->m_closed = brep->IsOpenShell() ? 0 : 1;
  // All records are written first; edge uses can only be paired once every loop of every face is
  // known.
  ZV_RGO_CHECK(ConvertBrep(brep));
  ZV_RGO_CHECK(ZvPairEdgeUses(Data));
  return ZV_OK;
}

ZvResultCode ZvRuvoShellConvertor::ConvertBrep(const ZvGexaBrep* brep, QkBrep*& result) {
  result = nullptr;
  if (Data == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  if (brep == nullptr || !Components.HasBody()) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  // A single face with no loops in the components goes by the trimmed-surface path instead of the
  // flat description.
  if (brep->CountFaces() == 1 && Components.GetNumberLoops() == 0) {
    ZV_RGO_CHECK(ConvertOneFace(brep, result));
    return ZV_OK;
  }
  ZV_RGO_CHECK(DescribeBrep(brep));
  QkBrep* made = new (Worker.GetContext()) QkBrep;
  if (made == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // The build takes the description and the attribute table; the destructor later deletes only
  // those attributes that have no users.
  ZvResultCode rc = made->MakeTopologyFromData(Data, AttributeTable, 0, 1);
  // Each step runs only if the one before it succeeded: build, repair, pointer check, infinite
  // region, then the B-rep's own attributes.
  if (rc == ZV_OK) rc = Repair(made);
  if (rc == ZV_OK) rc = made->ValidatePointers();
  if (rc == ZV_OK) rc = made->FindAndSetInfiniteRegion(nullptr);
  if (rc == ZV_OK) rc = Worker.ConvertAttributes(brep, made);
  // On any failure the half-made B-rep is deleted and result stays null.
  if (rc != ZV_OK) {
    delete made;
    ZV_RGO_FAIL_WITH(rc);
  }
  result = made;
  return ZV_OK;
}

ZvResultCode ZvRuvoShellConvertor::Repair(QkBrep* brep) {
  const QkContext& context = Worker.GetContext();
  uint32_t turned = 0;
  ZV_RGO_CHECK(brep->FixBadEdgeOrientations(turned));
  {
    // The faces made by seam splitting are not used here; the list ends with its block.
    QkTA<QkFace*> split(context);
    ZV_RGO_CHECK(QkTrimmingTools::SplitAtSeams(context, WorkingTolerance, brep, split, 0));
  }
  ZV_RGO_CHECK(ZvRuvoTrimmingTools::SplitAtPoles(context, WorkingTolerance, brep));
  // The faces are gathered after both splits, so each face the splits made also gets its trim
  // curves and loop fixes.
  QkTA<QkFace*> faces(context);
  ZV_RGO_CHECK(brep->GetFaces(faces));
  for (uint32_t i = 0; i < faces.GetSize(); ++i) {
    QkFace* face = faces.GetDataArray()[i];
    // Reset for each face; both fixes take it.
    int changed = 0;
    ZV_RGO_CHECK(ZvRuvoTrimmingTools::CreateUVTrimCurves(face));
    ZV_RGO_CHECK(ZvRuvoTrimmingTools::FixMisplacedEdgeOnSeam(face, changed));
    ZV_RGO_CHECK(ZvRuvoTrimmingTools::FixTrimLoopOrder(face, changed));
  }
  ZV_RGO_CHECK(ZvRuvoTrimmingTools::CheckFaces(faces, WorkingTolerance, WorkingTolerance));
  ZV_RGO_CHECK(ZvRuvoTrimmingTools::AdjustBrepTolerance(brep));
  return ZV_OK;
}

void ZvRuvoShellConvertor::DeriveClosedShells(QkBrep* brep) {
  QkSewCallBack keepFirst;
  // The B-rep's own tolerance is used when it is positive, otherwise the working tolerance.
  QkSew sew(keepFirst, brep->GetTolerance() > 0.0 ? brep->GetTolerance() : WorkingTolerance, 0, 0);
  uint32_t vertices = 0, edges = 0;
  double least = 0.0, largest = 0.0;
  // Its trace stays; its code does not fail the face.
  (void)sew.DoSewing(brep, nullptr, nullptr, vertices, edges, least, largest);
}

ZvResultCode ZvRuvoShellConvertor::ConvertOneFace(const ZvGexaBrep* brep, QkBrep*& result) {
  ZvStdVector<ZvGexaTrimmedSurface*> trimmed;
  ZvResultCode rc = brep->MakeTrimmedSurfacesLog(trimmed, &Worker.GetLogger());
  // The brep must give exactly one trimmed surface; any other count fails before trimmed[0] is
  // read.
  if (rc == ZV_OK) rc = ZV_RGO_ASSERT2(trimmed.size() == 1);
  if (rc == ZV_OK) rc = Worker.ConvertTrimmedSurface(trimmed[0], result);
  // A conversion that reports success but makes nothing is a failure.
  if (rc == ZV_OK && result == nullptr) rc = ZV_FAIL;
  // The face comes as an open sheet. Beyond the face's conversion, a face closed on itself (a
  // whole sphere or torus) is given the solid it bounds, which the kernel's sewing derives;
  // left a sheet, a ball would arrive as a surface with nothing inside. Where sewing fails the
  // face stays a sheet.
  if (rc == ZV_OK) DeriveClosedShells(result);
  if (rc == ZV_OK) rc = result->FindAndSetInfiniteRegion(nullptr);
  // The trimmed surfaces are deleted whether or not the conversion succeeded.
  for (ZvGexaTrimmedSurface* t : trimmed) delete t;
  if (rc != ZV_OK) {
    // result may still be null here when the failure came before it was made.
    delete result;
    result = nullptr;
    ZV_RGO_FAIL_WITH(rc);
  }
  return ZV_OK;
}

// ---- Regions and shells ------------------------------------------------------------------------

ZvResultCode ZvRuvoShellConvertor::ConvertBrep(const ZvGexaBrep* brep) {
  // Shells are appended one after another, so the region's shells are those from this index to the
  // end.
  const unsigned firstShell = Data->m_shells->GetSize();
  QkRegionData region;
  if (brep->IsOpenShell()) {
    // Open shells are converted two-sided, so each face gets a use on each side.
    for (const ZvGexaShell* shell : brep->GetOpenShells())
      ZV_RGO_CHECK(ConvertShell(shell, true, true, false));
    region.m_twoSided = 1;
  } else {
    const auto& shells = brep->GetClosedShells();
    // The outer shell goes first. A B-rep that does not name it (the SAT reader's lumps with
    // cavities) has it found rather than being refused: the shell whose box holds every other
    // shell's box, as a lump's outer shell holds its cavities. Only shells none of which holds
    // the others are refused (1001).
    uint32_t outer = 0;
    // With one shell, or a B-rep that names its outer shell first, index 0 is taken as outer.
    if (shells.size() > 1 && !brep->IsOuterShellFirst())
      ZV_RGO_CHECK(FindOuterShell(brep, outer));
    // The second member of each entry is the shell's orientation flag.
    ZV_RGO_CHECK(ConvertShell(shells[outer].first, false, shells[outer].second, false));
    for (uint32_t i = 0; i < shells.size(); ++i) {
      if (i != outer)
        ZV_RGO_CHECK(ConvertShell(shells[i].first, false, shells[i].second, false));
    }
    region.m_twoSided = 0;
  }
  region.m_firstShell = firstShell;
  region.m_shellCount = Data->m_shells->GetSize() - firstShell;
  unsigned index = 0;
  ZV_RGO_CHECK(AppendRecord(Data->m_regions, region, index));
  ++Data->m_regionCount;
  return ZV_OK;
}

namespace {

bool BoxHolds(const minmaxbox& outer, const minmaxbox& inner, double slack) {
  // The slack widens the inner box: an outer xmin of 0 holds an inner xmin of -0.005 with slack
  // 0.01.
  return outer.xmin <= inner.xmin + slack && outer.ymin <= inner.ymin + slack &&
         outer.zmin <= inner.zmin + slack && outer.xmax >= inner.xmax - slack &&
         outer.ymax >= inner.ymax - slack && outer.zmax >= inner.zmax - slack;
}

// The box of the points of a shell's face surfaces on a grid of their parameters: near their
// true box, where the box of their poles may reach far past it (a sphere whose seam is turned
// about its axis has poles out to the corners of a square turned with it).
ZvResultCode SampledBox(const ZvGexaShell& shell, minmaxbox& box) {
  // The first point that evaluates seeds all six bounds; points after it only widen them.
  bool first = true;
  const ZvGexaSolidComponents& store = shell.GetComponents();
  for (uint32_t i = 0; i < shell.GetFaces().size(); ++i) {
    const ZvGexaSolidFace* face = store.GetFace(shell.GetFaces()[i].first);
    if (face == nullptr || face->p_surface == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
    ZvGexaStack stack;
    surface* record = nullptr;
    // The surface is made as a NURBS record on a stack that lives for this face only.
    ZV_RGO_CHECK(face->p_surface->MakeNurbs(stack(), 1e-6, record));
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    if (record == nullptr || U_surpar(record, &u0, &u1, &v0, &v1) != 0) ZV_RGO_FAIL_WITH(ZV_FAIL);
    // 32 steps give 33 by 33, or 1089, samples per face, corners and edges of the parameter range
    // included.
    constexpr int kSteps = 32;
    for (int a = 0; a <= kSteps; ++a)
      for (int b = 0; b <= kSteps; ++b) {
        const double u = u0 + (u1 - u0) * a / kSteps, v = v0 + (v1 - v0) * b / kSteps;
        point p;
        if (N_surevn(record, u, v, a < kSteps ? 2 : 1, b < kSteps ? 2 : 1, &p) != 0) {
          // A point that fails to evaluate clears the error state and is skipped; it neither fails
          // the shell nor enters the box.
          E_clrerr();
          continue;
        }
        if (first) {
          box.xmin = box.xmax = p.x;
          box.ymin = box.ymax = p.y;
          box.zmin = box.zmax = p.z;
          first = false;
        }
        box.xmin = std::min(box.xmin, p.x), box.xmax = std::max(box.xmax, p.x);
        box.ymin = std::min(box.ymin, p.y), box.ymax = std::max(box.ymax, p.y);
        box.zmin = std::min(box.zmin, p.z), box.zmax = std::max(box.zmax, p.z);
      }
  }
  // A shell with no face, or none of whose points evaluated, has no box and fails.
  if (first) ZV_RGO_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

}  // namespace

ZvResultCode ZvRuvoShellConvertor::FindOuterShell(const ZvGexaBrep* brep, uint32_t& outer) {
  // The boxes of the shells' points, not of their surfaces' poles: the poles of a sphere or
  // torus whose frame is turned reach out to the corners of a cube turned with it, past a shell
  // around it, so that a cavity's pole box can hold its lump's. A grid of samples may miss a
  // hundredth of each box's diagonal; of the shells whose box holds every other's within that,
  // the outer one is the largest (a cavity lies inside its lump, so its box is never larger,
  // whereas a thin wall can let a cavity's box hold its lump's within the slack).
  const auto& shells = brep->GetClosedShells();
  ZvStdVector<minmaxbox> boxes;
  for (const auto& entry : shells) {
    if (entry.first == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
    minmaxbox box;
    ZV_RGO_CHECK(SampledBox(*entry.first, box));
    boxes.push_back(box);
  }
  // Failed growth of the box list is reported before any box is read.
  ZV_RGO_CHECK(boxes.IsOkay());
  bool found = false;
  double largest = 0.0;
  for (uint32_t i = 0; i < boxes.size(); ++i) {
    bool holdsAll = true;
    for (uint32_t k = 0; k < boxes.size() && holdsAll; ++k) {
      double diagonal = 0.0;
      G_boxdia(&boxes[k], &diagonal);
      // Each inner box gets its own slack: the working tolerance plus a hundredth of its diagonal,
      // e.g. 0.1 more for a cavity whose box diagonal is 10.
      holdsAll = k == i || BoxHolds(boxes[i], boxes[k], WorkingTolerance + 1e-2 * diagonal);
    }
    double diagonal = 0.0;
    G_boxdia(&boxes[i], &diagonal);
    // Only a strictly larger diagonal replaces the choice, so among equal boxes the lowest index
    // wins.
    if (holdsAll && (!found || diagonal > largest)) {
      outer = i;
      largest = diagonal;
      found = true;
    }
  }
  if (found) return ZV_OK;
  // Several closed shells, none around the others.
  qkos_ErrorMessage(ZV_FAIL, ZV_RUVO_GEXA_OBJECT, static_cast<uint32_t>(__LINE__),
                    "several closed shells of a solid, none around the others");
  return ZV_FAIL;
}

ZvResultCode ZvRuvoShellConvertor::ConvertShell(const ZvGexaShell* shell, bool bothSides,
                                                bool orientationFlag, bool flip) {
  if (shell == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  const unsigned firstUse = Data->m_faceuses->GetSize();
  // With the orientation flag set, senses are inverted only when flip is true; without it they are
  // inverted only when flip is false, as for every closed shell given a false flag.
  const bool invert = orientationFlag ? flip : !flip;
  for (const auto& entry : shell->GetFaces()) {
    unsigned record = 0;
    ZV_RGO_CHECK(ConvertFace(entry.first, record));
    QkFaceuseData use;
    use.m_face = record;
    // The second member of each face entry is the face's own sense in the shell.
    const bool sense = invert ? !entry.second : entry.second;
    use.m_orientation = sense ? 1 : 0;
    unsigned index = 0;
    ZV_RGO_CHECK(AppendRecord(Data->m_faceuses, use, index));
    // The second use, with the opposite orientation, is appended right after the first, so a
    // two-sided shell has twice as many uses as faces.
    if (bothSides) {
      use.m_orientation = sense ? 0 : 1;
      ZV_RGO_CHECK(AppendRecord(Data->m_faceuses, use, index));
    }
  }
  QkShellData record;
  // Attributes go onto the shell record before it is appended, since the record is copied into the
  // array.
  ZV_RGO_CHECK(ConvertAttributes(shell->GetFirstAttribute(), record));
  record.m_firstFaceuse = firstUse;
  record.m_faceuseCount = Data->m_faceuses->GetSize() - firstUse;
  unsigned index = 0;
  ZV_RGO_CHECK(AppendRecord(Data->m_shells, record, index));
  return ZV_OK;
}

// ---- Faces, loops, edges and vertices ----------------------------------------------------------

ZvResultCode ZvRuvoShellConvertor::ConvertFace(unsigned face, unsigned& record) {
  // A face shared by several shells is converted once; later shells reuse its record.
  if (Lookup(FaceMap, face, record)) return ZV_OK;
  if (face >= Components.GetNumberFaces() || Components.GetFace(face) == nullptr)
    ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  // During the face's conversion the worker's vertex list holds only this face's points.
  ZvCurrentVerticesScope scope(Worker.GetCurrentVerticesReference());
  ZV_RGO_CHECK(ConvertFaceRecord(face, record));
  return ZV_OK;
}

ZvResultCode ZvRuvoShellConvertor::ConvertFaceRecord(unsigned face, unsigned& record) {
  const ZvGexaSolidFace* gexaFace = Components.GetFace(face);
  ZV_RGO_CHECK(ZvCollectFaceVertexPoints(Components, gexaFace,
                                         Worker.GetCurrentVerticesReference()));
  // A sphere whose poles lie near the face's edges, or a periodic surface whose seam passes a
  // hair beside a vertex, goes to the kernel in a frame of its own.
  ZvStdAutoPtr<ZvGexaSurface> turned;
  // turned stays empty when the face can keep its own surface frame.
  ZV_RGO_CHECK(ZvClearPolesAndSeamOfFace(Components, *gexaFace, WorkingTolerance, turned));
  QkSurface* surface = nullptr;
  ZV_RGO_CHECK(Worker.ConvertFaceSurface(turned.get() ? turned.get() : gexaFace->p_surface,
                                         surface));
  if (surface == nullptr) ZV_RGO_FAIL_WITH(ZV_FAIL);
  QkFaceData data;
  // A face tolerance no larger than the 3D tolerance is written as zero.
  data.m_tolerance = gexaFace->p_tolerance > Worker.Get3dTolerance() ? gexaFace->p_tolerance : 0.0;
  data.m_domain = surface->GetNaturalUVDomain();
  unsigned surfaceIndex = 0;
  // On failure the description does not hold the surface, so it is deleted here.
  ZvResultCode rc = AppendPointer(Data->m_surfaces, surface, surfaceIndex);
  if (rc != ZV_OK) {
    delete surface;
    ZV_RGO_FAIL_WITH(rc);
  }
  data.m_surface = surfaceIndex;
  // ConvertLoop appends exactly one loop record per call and edges and vertices add none, so this
  // face's loops are contiguous from here.
  data.m_firstLoop = Data->m_loops->GetSize();
  // The loops, the first ordinary loop first unless the face says they are ordered.
  ZvStdVector<uint32_t> loops(gexaFace->p_loop_indices);
  ZV_RGO_CHECK(loops.IsOkay());
  for (uint32_t loop : loops) {
    if (loop >= Components.GetNumberLoops() || Components.GetLoop(loop) == nullptr)
      ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  }
  // The first loop that is not a vertex loop is swapped to the front: [v, a, b] with v a vertex
  // loop becomes [a, v, b]; a face of vertex loops only keeps its order.
  if (!gexaFace->p_first_loop_is_outer) {
    for (uint32_t i = 0; i < loops.size(); ++i) {
      if (Components.GetLoop(loops[i])->IsVertexLoop()) continue;
      if (i != 0) std::swap(loops[0], loops[i]);
      break;
    }
  }
  // The face's tolerance, zero or not, is passed down to every edge and vertex of its loops.
  for (uint32_t loop : loops) ZV_RGO_CHECK(ConvertLoop(loop, false, data.m_tolerance));
  data.m_loopCount = loops.size();
  ZV_RGO_CHECK(ConvertAttributes(gexaFace->p_attribute, data));
  // The index is the count before the append, the same one AppendRecord sets, so the map holds it
  // before the record is added.
  record = Data->m_faces->GetSize();
  ZV_RGO_CHECK(Enter(FaceMap, face, record));
  ZV_RGO_CHECK(AppendRecord(Data->m_faces, data, record));
  return ZV_OK;
}

ZvResultCode ZvRuvoShellConvertor::ConvertLoop(unsigned loop, bool, double tolerance) {
  const ZvGexaSolidLoop* gexaLoop = Components.GetLoop(loop);
  // A vertex loop becomes one edge use of kind 1 and a loop record that names both the vertex and
  // that use.
  if (gexaLoop->IsVertexLoop()) {
    unsigned vertex = 0;
    // The vertex is the index of the loop's first element.
    ZV_RGO_CHECK(ConvertVertex(gexaLoop->p_edge_uses[0]->p_index, tolerance, vertex));
    QkEUData use;
    use.m_kind = 1;
    use.m_vertex = vertex;
    // The edge use is appended before its loop, so it names the index the loop record will get
    // next.
    use.m_loop = Data->m_loops->GetSize();
    use.m_sense = 1;
    unsigned useIndex = 0;
    ZV_RGO_CHECK(AppendRecord(Data->m_edgeuses, use, useIndex));
    QkLoopData record;
    record.m_vertexLoop = 1;
    record.m_vertex = vertex;
    record.m_firstEdgeuse = useIndex;
    record.m_edgeuseCount = 1;
    unsigned index = 0;
    ZV_RGO_CHECK(AppendRecord(Data->m_loops, record, index));
    return ZV_OK;
  }
  QkLoopData record;
  record.m_vertexLoop = 0;
  // ConvertEdge and ConvertVertex append no edge uses, so this loop's uses are contiguous from
  // this index.
  record.m_firstEdgeuse = Data->m_edgeuses->GetSize();
  record.m_edgeuseCount = gexaLoop->p_edge_uses.size();
  unsigned loopIndex = 0;
  // The loop is appended before its uses so that each use can name its index.
  ZV_RGO_CHECK(AppendRecord(Data->m_loops, record, loopIndex));
  // An empty loop fails after its record is already appended; the whole conversion fails with it.
  if (gexaLoop->p_edge_uses.size() == 0) ZV_RGO_FAIL_WITH(ZV_FAIL);
  const bool several = gexaLoop->p_edge_uses.size() > 1;
  for (const ZvGexaSolidEdgeUse* element : gexaLoop->p_edge_uses) {
    if (element == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
    QkEUData use;
    if (element->p_is_edge) {
      use.m_kind = 0;
      ZV_RGO_CHECK(ConvertEdge(element->p_index, tolerance, use.m_edge));
    } else {
      // A vertex element of a loop with other elements is kind 3; alone it is kind 1.
      use.m_kind = several ? 3 : 1;
      ZV_RGO_CHECK(ConvertVertex(element->p_index, tolerance, use.m_vertex));
    }
    use.m_loop = loopIndex;
    use.m_sense = element->p_forward ? 1 : 0;
    unsigned index = 0;
    ZV_RGO_CHECK(AppendRecord(Data->m_edgeuses, use, index));
  }
  return ZV_OK;
}

ZvResultCode ZvRuvoShellConvertor::ConvertEdge(unsigned edge, double tolerance, unsigned& record) {
  if (Lookup(EdgeMap, edge, record)) {
    QkEdgeData& known = Data->m_edges->GetDataArray()[record];
    // A shared edge takes the largest tolerance of the faces that use it, and its two vertices are
    // raised with it: an edge made at 0.001 and met again at 0.01 ends at 0.01, with both ends at
    // least that.
    if (known.m_tolerance < tolerance) {
      known.m_tolerance = tolerance;
      FixVertexTolerance(known.m_startVertex, tolerance);
      FixVertexTolerance(known.m_endVertex, tolerance);
    }
    return ZV_OK;
  }
  if (edge >= Components.GetNumberEdges()) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  const ZvGexaSolidEdge& gexaEdge = Components.GetEdge(edge);
  if (gexaEdge.p_curve == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  QkBSplineCurve* curve = nullptr;
  ZV_RGO_CHECK(Worker.ConvertCurve(3, gexaEdge.p_curve, curve));
  if (curve == nullptr) ZV_RGO_FAIL_WITH(ZV_FAIL);
  QkEdgeData data;
  // A tolerance that is not finite counts as zero, so the face tolerance decides.
  const double gexaTolerance = std::isfinite(gexaEdge.p_tolerance) ? gexaEdge.p_tolerance : 0.0;
  // The edge takes the larger of its own tolerance and the face's.
  data.m_tolerance = std::max(gexaTolerance, tolerance);
  unsigned curveIndex = 0;
  // On failure the description does not hold the curve, so it is deleted here.
  ZvResultCode rc = AppendPointer(Data->m_curves, static_cast<QkCurve*>(curve), curveIndex);
  if (rc != ZV_OK) {
    delete curve;
    ZV_RGO_FAIL_WITH(rc);
  }
  data.m_curve = curveIndex;
  data.m_interval = curve->GetNaturalInterval();
  // The vertices get the edge's tolerance, so neither end lies below its edge's.
  ZV_RGO_CHECK(ConvertVertex(gexaEdge.p_start_vertex, data.m_tolerance, data.m_startVertex));
  ZV_RGO_CHECK(ConvertVertex(gexaEdge.p_end_vertex, data.m_tolerance, data.m_endVertex));
  // The markup attribute carries the Gexa edge index.
  if (MarkupFlag) ZV_RGO_CHECK(Markup(edge, data));
  record = Data->m_edges->GetSize();
  ZV_RGO_CHECK(Enter(EdgeMap, edge, record));
  ZV_RGO_CHECK(AppendRecord(Data->m_edges, data, record));
  return ZV_OK;
}

ZvResultCode ZvRuvoShellConvertor::ConvertVertex(unsigned vertex, double tolerance,
                                                 unsigned& record) {
  // A shared vertex keeps the largest tolerance of those it was reached with.
  if (Lookup(VertexMap, vertex, record)) {
    FixVertexTolerance(record, tolerance);
    return ZV_OK;
  }
  if (vertex >= Components.GetNumberVertices()) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  QkVertexData data;
  data.m_tolerance = tolerance;
  data.m_point = ZvConvertPoint(Components.GetVertex(vertex));
  if (MarkupFlag) ZV_RGO_CHECK(Markup(vertex, data));
  record = Data->m_vertices->GetSize();
  ZV_RGO_CHECK(Enter(VertexMap, vertex, record));
  ZV_RGO_CHECK(AppendRecord(Data->m_vertices, data, record));
  return ZV_OK;
}

void ZvRuvoShellConvertor::FixVertexTolerance(unsigned record, double tolerance) {
  QkVertexData& vertex = Data->m_vertices->GetDataArray()[record];
  // Tolerances only grow; a smaller one leaves the vertex as it was.
  if (vertex.m_tolerance < tolerance) vertex.m_tolerance = tolerance;
}

// ---- Attributes --------------------------------------------------------------------------------

ZvResultCode ZvRuvoShellConvertor::ConvertAttributes(const ZvGexaAttribute* chain,
                                                     QkTopologyData& target) {
  // A missing chain adds nothing and is no failure.
  if (chain == nullptr) return ZV_OK;
  ZvStdVector<QkAttribute*> attributes;
  ZvResultCode rc = Worker.ConvertAttributes(chain, attributes);
  uint32_t taken = 0;
  // Attributes are added in order and adding stops at the first failure.
  for (; rc == ZV_OK && taken < attributes.size(); ++taken)
    rc = AddAttribute(attributes[taken], target);
  if (rc != ZV_OK) {
    // AddAttribute keeps the attribute it failed on in the table when it got there.
    for (uint32_t i = taken; i < attributes.size(); ++i) {
      QkAttribute* a = attributes[i];
      bool inTable = false;
      for (uint32_t k = 0; k < AttributeTable.GetSize() && !inTable; ++k)
        inTable = AttributeTable.GetDataArray()[k] == a;
      if (!inTable) delete a;
    }
    ZV_RGO_FAIL_WITH(rc);
  }
  return ZV_OK;
}

ZvResultCode ZvRuvoShellConvertor::AddAttribute(QkAttribute* attribute, QkTopologyData& target) {
  unsigned index = 0;
  // The table gets the attribute first; the record's list then holds the attribute's index in the
  // table, not the pointer.
  ZV_RGO_CHECK(AppendPointer(&AttributeTable, attribute, index));
  // The record's list is made on its first attribute and also kept in IndexLists, so the
  // destructor can delete it if no record ends up holding it.
  if (target.m_attributeIndexes == nullptr) {
    QkTA<uint32_t>* list = new (Worker.GetContext()) QkTA<uint32_t>(Worker.GetContext());
    if (list == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
    IndexLists.push_back(list);
    // A list that IndexLists could not keep is deleted before any record is given it.
    if (IndexLists.IsOkay() != ZV_OK) {
      delete list;
      ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
    }
    target.m_attributeIndexes = list;
  }
  const uint32_t before = target.m_attributeIndexes->GetSize();
  target.m_attributeIndexes->Add(index);
  // As with the arrays, only the count shows whether Add succeeded.
  if (target.m_attributeIndexes->GetSize() != before + 1) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode ZvRuvoShellConvertor::Markup(unsigned value, QkTopologyData& target) {
  // The value is the Gexa index of the edge or vertex, stored as a 32-bit signed value.
  QkLongAttribute* markup = new (Worker.GetContext())
      QkLongAttribute(ZV_ATTRIBUTE_SHELL_MARKUP, static_cast<int32_t>(value),
                      QK_ATTRIBUTE_COPY_AND_SPLIT);
  if (markup == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZvResultCode rc = AddAttribute(markup, target);
  // The markup is deleted unless the table already holds it, in which case the destructor deals
  // with it.
  if (rc != ZV_OK) {
    bool inTable = false;
    for (uint32_t k = 0; k < AttributeTable.GetSize() && !inTable; ++k)
      inTable = AttributeTable.GetDataArray()[k] == markup;
    if (!inTable) delete markup;
    ZV_RGO_FAIL_WITH(rc);
  }
  return ZV_OK;
}

// ---- Free functions ----------------------------------------------------------------------------

ZvResultCode ZvPairEdgeUses(QkBrepData* data) {
  if (data == nullptr || !data->HasArrays()) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  const uint32_t edgeCount = data->m_edges->GetSize();
  const uint32_t useCount = data->m_edgeuses->GetSize();
  QkEUData* uses = data->m_edgeuses->GetDataArray();
  QkEdgeData* edges = data->m_edges->GetDataArray();
  // The first two uses of each edge, in edge-use order.
  ZvStdVector<int64_t> first;
  ZvStdVector<int64_t> second;
  for (uint32_t e = 0; e < edgeCount; ++e) {
    first.push_back(-1);
    second.push_back(-1);
  }
  if (first.IsOkay() != ZV_OK || second.IsOkay() != ZV_OK) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (uint32_t u = 0; u < useCount; ++u) {
    // Only kind 0 uses name an edge; vertex uses are left without links.
    if (uses[u].m_kind != 0) continue;
    const uint32_t e = uses[u].m_edge;
    if (e >= edgeCount) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
    if (first[e] < 0) {
      first[e] = u;
    } else if (second[e] < 0) {
      second[e] = u;
    } else {
      // A third use of one edge fails the whole pairing.
      ZV_RGO_FAIL_WITH(ZV_FAIL);
    }
  }
  for (uint32_t e = 0; e < edgeCount; ++e) {
    if (first[e] < 0) continue;
    const int32_t a = static_cast<int32_t>(first[e]);
    if (second[e] < 0) {
      // A lone use links only to itself: for a = 5 its links are ~5 = -6 and 5.
      uses[a].m_firstLink = ~a;
      uses[a].m_secondLink = a;
    } else {
      const int32_t b = static_cast<int32_t>(second[e]);
      // Uses of opposite senses: the first links to the complements of both indices, the second to
      // both plain indices. Uses of the same sense: each links to its own complement and to the
      // other's plain index.
      if (uses[a].m_sense != uses[b].m_sense) {
        uses[a].m_firstLink = ~a;
        uses[a].m_secondLink = ~b;
        uses[b].m_firstLink = a;
        uses[b].m_secondLink = b;
      } else {
        uses[a].m_firstLink = ~a;
        uses[a].m_secondLink = b;
        uses[b].m_firstLink = ~b;
        uses[b].m_secondLink = a;
      }
    }
    // The edge's first use is its earliest use in edge-use order; an edge no use names keeps its
    // field unchanged.
    edges[e].m_firstEdgeuse = static_cast<uint32_t>(a);
  }
  return ZV_OK;
}

ZvResultCode ZvCollectFaceVertexPoints(const ZvGexaSolidComponents& components,
                                       const ZvGexaSolidFace* face,
                                       ZvStdVector<QkVector3d>& points) {
  if (face == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  ZvStdVector<uint32_t> vertices;
  for (uint32_t loopIndex : face->p_loop_indices) {
    if (loopIndex >= components.GetNumberLoops()) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
    const ZvGexaSolidLoop* loop = components.GetLoop(loopIndex);
    if (loop == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
    for (const ZvGexaSolidEdgeUse* use : loop->p_edge_uses) {
      if (use == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
      if (use->p_is_edge) {
        if (use->p_index >= components.GetNumberEdges()) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
        const ZvGexaSolidEdge& edge = components.GetEdge(use->p_index);
        // An edge use gives both end vertices of its edge; a vertex element gives its own index.
        vertices.push_back(edge.p_start_vertex);
        vertices.push_back(edge.p_end_vertex);
      } else {
        vertices.push_back(use->p_index);
      }
    }
  }
  ZV_RGO_CHECK(vertices.IsOkay());
  // Sorting and removing repeats lists each vertex once, in index order, however many edges share
  // it.
  std::sort(vertices.begin(), vertices.end());
  uint32_t* last = std::unique(vertices.begin(), vertices.end());
  for (uint32_t* v = vertices.begin(); v != last; ++v) {
    if (*v >= components.GetNumberVertices()) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
    // The points are appended to whatever the list already holds; ConvertFace's scope hands in an
    // empty one.
    points.push_back(ZvConvertPoint(components.GetVertex(*v)));
  }
  ZV_RGO_CHECK(points.IsOkay());
  return ZV_OK;
}
