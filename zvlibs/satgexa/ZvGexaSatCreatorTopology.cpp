// The SAT creator's topology records: B-reps as bodies of lumps, shells, faces, loops and
// coedges over shared edges and vertices, and curves as wire bodies.
#include <algorithm>
#include <cmath>

#include "ZvGexaAssembly.h"
#include "ZvGexaBrep.h"
#include "ZvGexaCurve.h"
#include "ZvGexaNurbs.h"
#include "ZvGexaSatCreator.h"
#include "ZvGexaStack.h"
#include "ZvMessageLogger.h"
#include "ZvSatFile.h"
#include "ZvSatGeometry.h"
#include "ZvSatIntcurveSubtypes.h"
#include "ZvSatTopology.h"
#include "ZvShieldedPointerVector.h"
#include "ZvStdAutoPtr.h"
#include "ZvStringAccumulator.h"
#include "ZvTempLocale.h"

namespace {

constexpr double kDefaultTolerance = 1e-6;
// Wire bodies hang from a lump and shell above this version; coedge senses are logicals above
// the other.
constexpr unsigned int kLastVersionWithoutWireShell = 106;

double ToleranceOr(double tolerance) { return tolerance == 0.0 ? kDefaultTolerance : tolerance; }

// The file's resabs, as far as it says one.
double FileResabs(const ZvSatFile& file) { return file.GetHeader().m_resabs; }

// Whether a tolerance is coarser than the file's resabs, so that the item needs a tolerant
// record to say so: a reader then joins the edges that end apart at a tolerant vertex, and the
// curves in (u, v) of the loops through it, and takes a tolerant edge's curves to lie within its
// tolerance of each other, as the B-rep did.
bool BeyondResabs(double tolerance, double resabs) {
  const double ceiling = resabs > 0.0 && std::isfinite(resabs) ? resabs : kDefaultTolerance;
  return std::isfinite(tolerance) && tolerance > ceiling;
}

// Records made by one builder, with their indices, in order.
template <class Record>
struct RecordList {
  ZvStdVector<Record*> records;
  ZvStdVector<int> indices;

  ZvResultCode Add(Record* record, int index) {
    records.push_back(record);
    indices.push_back(index);
    if (records.IsOkay() != ZV_OK || indices.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    return ZV_OK;
  }
  // Record i's next is record i + 1, the last one's -1; `first` gets record 0.
  ZvResultCode Chain(int32_t& first) {
    const uint32_t n = records.size();
    ZV_CHECK(zv_assert2(n != 0, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
    for (uint32_t i = 0; i < n; ++i) records[i]->m_next = i + 1 < n ? indices[i + 1] : -1;
    first = indices[0];
    return ZV_OK;
  }
};

ZvResultCode SetConvexityWords(ZvSatEntityEdge& edge) {
  edge.m_convexityLength = ZvSatEntityEdge::kDefaultConvexityLength;
  edge.m_convexity = ZvSatEntityEdge::kDefaultConvexity;
  if (edge.m_convexityLength.IsOkay() != ZV_OK || edge.m_convexity.IsOkay() != ZV_OK)
    ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

// Whether the loop has a use along an edge: a loop of vertex uses alone makes no coedge.
bool HasEdgeUse(const ZvGexaSolidLoop* loop) {
  for (uint32_t i = 0; i < loop->p_edge_uses.size(); ++i)
    if (loop->p_edge_uses[i]->p_is_edge) return true;
  return false;
}

}  // namespace

double ZvSatEdgeWriteTolerance(double edgeTolerance, double resabs) {
  const double ceiling = resabs > 0.0 && std::isfinite(resabs) ? resabs : kDefaultTolerance;
  const double own = edgeTolerance > 0.0 && std::isfinite(edgeTolerance) ? edgeTolerance
                                                                           : kDefaultTolerance;
  return std::fmin(own, ceiling);
}

template <class Record>
Record* ZvGexaSatCreator::RecordAt(int index) {
  if (index < 0 || !p_sat_file->EntityPresent(index)) return nullptr;
  ZvSatEntityBase* entity = p_sat_file->GetEntity(index);
  if (!entity || !entity->CanSafelyCastToType(Record::kTag)) return nullptr;
  return static_cast<Record*>(entity);
}

// ---- B-reps ---------------------------------------------------------------------------------

ZvResultCode ZvGexaSatCreator::WriteBrep(const ZvGexaBrep* brep) {
  if (!brep) ZV_FAIL_WITH(ZV_FAIL);
  p_components.Reset(brep->GetComponents());
  ZvStdMap<unsigned int, int> noEdges, noVertices;
  p_edge_records.swap(noEdges);
  p_vertex_records.swap(noVertices);
  int index = -1;
  ZV_CHECK(WriteBody(brep, index));
  p_top_level_records.insert(static_cast<unsigned int>(index));
  if (p_top_level_records.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode ZvGexaSatCreator::WriteBody(const ZvGexaBrep* brep, int& index) {
  ZvSatEntityBody* body = new ZvSatEntityBody;
  if (!body) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(StoreEntity(body, brep->GetFirstAttribute(), index));
  const ZvGexaSolidComponents& store = brep->GetComponents();
  if (brep->IsOpenShell()) {
    // One lump per open shell.
    RecordList<ZvSatEntityLump> lumps;
    const ZvStdVector<ZvGexaShell*>& shells = brep->GetOpenShells();
    for (uint32_t i = 0; i < shells.size(); ++i) {
      ZvSatEntityLump* lump = new ZvSatEntityLump;
      int lumpIndex = -1;
      ZV_CHECK(StoreEntity(lump, nullptr, lumpIndex));
      ZvSatEntityShell* shell = nullptr;
      int shellIndex = -1;
      ZV_CHECK(WriteShell(store, shells[i], true, static_cast<unsigned int>(lumpIndex), shell,
                          shellIndex));
      lump->m_shell = shellIndex;
      shell->m_next = -1;
      lump->m_next = -1;
      lump->m_body = index;
      ZV_CHECK(lumps.Add(lump, lumpIndex));
    }
    ZV_CHECK(lumps.Chain(body->m_lump));
    return ZV_OK;
  }
  // A solid: one lump holding every closed shell.
  ZvSatEntityLump* lump = new ZvSatEntityLump;
  int lumpIndex = -1;
  ZV_CHECK(StoreEntity(lump, nullptr, lumpIndex));
  RecordList<ZvSatEntityShell> shells;
  const ZvGexaShellsAndSenses& closed = brep->GetClosedShells();
  for (uint32_t i = 0; i < closed.size(); ++i) {
    ZvSatEntityShell* shell = nullptr;
    int shellIndex = -1;
    ZV_CHECK(WriteShell(store, closed[i].first, closed[i].second,
                        static_cast<unsigned int>(lumpIndex), shell, shellIndex));
    ZV_CHECK(shells.Add(shell, shellIndex));
  }
  ZV_CHECK(shells.Chain(lump->m_shell));
  lump->m_next = -1;
  lump->m_body = index;
  body->m_lump = lumpIndex;
  return ZV_OK;
}

ZvResultCode ZvGexaSatCreator::WriteShell(const ZvGexaSolidComponents& store,
                                          const ZvGexaShell* shell, bool sense,
                                          unsigned int lumpIndex, ZvSatEntityShell*& record,
                                          int& index) {
  record = new ZvSatEntityShell;
  if (!record) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(StoreEntity(record, shell->GetFirstAttribute(), index));
  record->m_subshell = -1;
  record->m_wire = -1;
  record->m_lump = static_cast<int32_t>(lumpIndex);
  const ZvGexaOrientedFaces& faces = shell->GetFaces();
  if (faces.size() == 0) ZV_FAIL_WITH(ZV_FAIL);
  RecordList<ZvSatEntityFace> written;
  for (uint32_t i = 0; i < faces.size(); ++i) {
    ZvSatEntityFace* face = nullptr;
    int faceIndex = -1;
    const bool faceSense = sense ? faces[i].second : !faces[i].second;
    ZV_CHECK(WriteFace(store, faces[i].first, faceSense, static_cast<unsigned int>(index), face,
                       faceIndex));
    ZV_CHECK(written.Add(face, faceIndex));
  }
  ZV_CHECK(written.Chain(record->m_face));
  return ZV_OK;
}

ZvResultCode ZvGexaSatCreator::WriteFace(const ZvGexaSolidComponents& store,
                                         unsigned int faceIndex, bool sense,
                                         unsigned int shellIndex, ZvSatEntityFace*& record,
                                         int& index) {
  if (faceIndex >= store.GetNumberFaces()) ZV_FAIL_WITH(ZV_FAIL);
  const ZvGexaSolidFace* face = store.GetFace(faceIndex);
  record = new ZvSatEntityFace;
  if (!record) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(StoreEntity(record, face->p_attribute, index));
  record->m_shell = static_cast<int32_t>(shellIndex);
  record->m_subshell = -1;
  int surfaceIndex = -1;
  bool analytic = false, flip = false;
  ZV_CHECK(WriteAnalyticSurface(face->p_surface, surfaceIndex, flip, analytic));
  if (!analytic)
    ZV_CHECK(WriteSurface(face->p_surface, ToleranceOr(face->p_tolerance), surfaceIndex));
  record->m_surface = surfaceIndex;
  // The coedges of a face on an analytic record carry no parameter-space curves.
  ZvSatEntitySpline* spline = RecordAt<ZvSatEntitySpline>(surfaceIndex);
  ZV_CHECK(zv_assert2(analytic || spline != nullptr, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  ZvSatSurfaceBase* pcurveSurface = analytic ? nullptr : &spline->m_definition;
  // The loops follow the face's side; an analytic record facing the other way turns the face.
  record->m_reversed = sense == flip;
  record->m_doubleSided = false;
  record->m_containmentIn = false;
  const ZvStdVector<uint32_t>& loops = face->p_loop_indices;
  RecordList<ZvSatEntityLoop> written;
  for (uint32_t i = 0; i < loops.size(); ++i) {
    if (loops[i] >= store.GetNumberLoops()) ZV_FAIL_WITH(ZV_FAIL);
    // A loop of vertex uses alone is written after the others.
    if (!HasEdgeUse(store.GetLoop(loops[i]))) continue;
    ZvSatEntityLoop* loop = nullptr;
    int loopIndex = -1;
    ZV_CHECK(WriteLoop(store, loops[i], static_cast<unsigned int>(index), pcurveSurface, sense,
                       loop, loopIndex));
    ZV_CHECK(written.Add(loop, loopIndex));
  }
  // A face without loops, or with vertex loops only, is the whole of its surface (a closed
  // sphere or torus): SAT writes it with no loop.
  if (written.records.size() == 0) {
    record->m_loop = -1;
    return ZV_OK;
  }
  // Beside loops of edges, a loop of one vertex (the apex of a cone) is a loop of one coedge
  // along a degenerate edge at that vertex, without a curve, as SAT writes an apex. So is a
  // vertex use inside a loop of edges (where the loop meets a side of the surface that shrinks
  // to a point), once per point of the face: loops of one vertex first.
  ZvStdVector<point> apexes;
  const double apart = ToleranceOr(face->p_tolerance);
  for (uint32_t pass = 0; pass < 2; ++pass) {
    for (uint32_t i = 0; i < loops.size(); ++i) {
      const ZvGexaSolidLoop* someLoop = store.GetLoop(loops[i]);
      if (HasEdgeUse(someLoop) != (pass == 1)) continue;
      for (uint32_t k = 0; k < someLoop->p_edge_uses.size(); ++k) {
        const ZvGexaSolidEdgeUse* use = someLoop->p_edge_uses[k];
        if (use->p_is_edge || use->p_index >= store.GetNumberVertices()) continue;
        const point at = store.GetVertex(use->p_index);
        bool known = false;
        for (uint32_t a = 0; a < apexes.size() && !known; ++a)
          known = std::hypot(at.x - apexes[a].x, at.y - apexes[a].y, at.z - apexes[a].z) <= apart;
        if (known) continue;
        apexes.push_back(at);
        if (apexes.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
        ZvSatEntityLoop* loop = nullptr;
        int loopIndex = -1;
        ZV_CHECK(WriteVertexLoop(store, use->p_index, static_cast<unsigned int>(index), loop,
                                 loopIndex));
        ZV_CHECK(written.Add(loop, loopIndex));
      }
    }
  }
  ZV_CHECK(written.Chain(record->m_loop));
  return ZV_OK;
}

ZvResultCode ZvGexaSatCreator::WriteVertexLoop(const ZvGexaSolidComponents& store,
                                               unsigned int vertexIndex, unsigned int faceIndex,
                                               ZvSatEntityLoop*& record, int& index) {
  record = new ZvSatEntityLoop;
  if (!record) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(StoreEntity(record, nullptr, index));
  record->m_face = static_cast<int32_t>(faceIndex);
  ZvSatEntityCoedge* coedge = nullptr;
  int coedgeIndex = -1;
  ZV_CHECK(WriteDegenerateCoedge(store, vertexIndex, static_cast<unsigned int>(index), coedge,
                                 coedgeIndex));
  coedge->m_next = coedge->m_previous = coedgeIndex;
  record->m_coedge = coedgeIndex;
  return ZV_OK;
}

ZvResultCode ZvGexaSatCreator::WriteDegenerateCoedge(const ZvGexaSolidComponents& store,
                                                     unsigned int vertexIndex,
                                                     unsigned int loopIndex,
                                                     ZvSatEntityCoedge*& coedge, int& index) {
  coedge = new ZvSatEntityCoedge;
  if (!coedge) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(StoreEntity(coedge, nullptr, index));
  coedge->m_partner = -1;
  coedge->SetReversed(false);
  coedge->m_owner = static_cast<int32_t>(loopIndex);
  coedge->m_pcurve = -1;
  ZvSatEntityEdge* edge = new ZvSatEntityEdge;
  if (!edge) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  int edgeIndex = -1;
  ZV_CHECK(StoreEntity(edge, nullptr, edgeIndex));
  coedge->m_edge = edgeIndex;
  ZV_CHECK(WriteVertex(store, vertexIndex, static_cast<unsigned int>(edgeIndex),
                       edge->m_startVertex));
  edge->m_endVertex = edge->m_startVertex;
  edge->m_startParameter = edge->m_endParameter = 0.0;
  edge->m_coedge = index;
  edge->m_curve = -1;
  edge->m_reversed = false;
  ZV_CHECK(SetConvexityWords(*edge));
  return ZV_OK;
}

ZvResultCode ZvGexaSatCreator::WriteLoop(const ZvGexaSolidComponents& store,
                                         unsigned int loopIndex, unsigned int faceIndex,
                                         ZvSatSurfaceBase* surface, bool sense,
                                         ZvSatEntityLoop*& record, int& index) {
  if (loopIndex >= store.GetNumberLoops()) ZV_FAIL_WITH(ZV_FAIL);
  const ZvGexaSolidLoop* loop = store.GetLoop(loopIndex);
  record = new ZvSatEntityLoop;
  if (!record) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(StoreEntity(record, nullptr, index));
  record->m_face = static_cast<int32_t>(faceIndex);
  const uint32_t useCount = loop->p_edge_uses.size();
  if (useCount == 0) ZV_FAIL_WITH(ZV_FAIL);
  ZvStdVector<ZvGexaSolidEdgeUse*> uses(loop->p_edge_uses);
  if (uses.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  if (!sense)
    for (uint32_t i = 0, j = useCount - 1; i < j; ++i, --j) {
      ZvGexaSolidEdgeUse* swap = uses[i];
      uses[i] = uses[j];
      uses[j] = swap;
    }
  RecordList<ZvSatEntityCoedge> coedges;
  for (uint32_t i = 0; i < useCount; ++i) {
    ZvSatEntityCoedge* coedge = nullptr;
    int coedgeIndex = -1;
    // A vertex use between edges (the loop passing through a cone's apex or a pole) is
    // written by the face as a loop of its own.
    if (!uses[i]->p_is_edge) continue;
    ZV_CHECK(WriteCoedge(store, uses[i], static_cast<unsigned int>(index), surface, sense, coedge,
                         coedgeIndex));
    ZV_CHECK(coedges.Add(coedge, coedgeIndex));
  }
  const uint32_t n = coedges.records.size();
  if (n == 0) ZV_FAIL_WITH(ZV_FAIL);
  for (uint32_t i = 0; i < n; ++i) {
    coedges.records[i]->m_next = coedges.indices[(i + 1) % n];
    coedges.records[i]->m_previous = coedges.indices[(i + n - 1) % n];
  }
  record->m_coedge = coedges.indices[0];
  return ZV_OK;
}

bool ZvGexaSatCreator::IsTolerantEdgeUse(const ZvGexaSolidComponents& store,
                                         const ZvGexaSolidEdgeUse* use,
                                         const ZvSatSurfaceBase* surface) {
  if (!use->p_is_edge) return false;
  const ZvStdPair<unsigned int, int>* known = p_edge_records.find(use->p_index);
  if (known != p_edge_records.end()) return RecordAt<ZvSatEntityTEdge>(known->second) != nullptr;
  if (!p_tolerant_edge_writing || use->p_index >= store.GetNumberEdges()) return false;
  return HeaderVersion() >= kFirstTolerantVersion && surface != nullptr &&
         BeyondResabs(store.GetEdge(use->p_index).p_tolerance, FileResabs(*p_sat_file));
}

ZvResultCode ZvGexaSatCreator::SayWrittenPlain(const char* what, const point* ends, int count,
                                               double tolerance) {
  if (!p_logger) return ZV_OK;
  ZvTempLocale numbers("C");
  char number[32];
  // "Edge from (x, y, z) to (x, y, z) lies up to T off its faces", "Vertex at (x, y, z) joins
  // its edges within T".
  ZvStringAccumulator text;
  ZV_CHECK(text += what);
  for (int k = 0; k < count; ++k) {
    ZV_CHECK(text += k == 0 ? (count == 1 ? " at (" : " from (") : " to (");
    const double xyz[3] = {ends[k].x, ends[k].y, ends[k].z};
    for (int i = 0; i < 3; ++i) {
      ZV_CHECK(ZvDoubleToString(number, "%.6g", xyz[i]));
      if (i != 0) ZV_CHECK(text += ", ");
      ZV_CHECK(text += number);
    }
    ZV_CHECK(text += ")");
  }
  ZV_CHECK(ZvDoubleToString(number, "%.3g", tolerance));
  ZV_CHECK(text += count == 1 ? " joins its edges within " : " lies up to ");
  ZV_CHECK(text += number);
  if (count != 1) ZV_CHECK(text += " off its faces");
  const double resabs = FileResabs(*p_sat_file);
  ZV_CHECK(ZvDoubleToString(number, "%.3g", resabs > 0.0 ? resabs : kDefaultTolerance));
  ZV_CHECK(text += ", beyond the file's resabs of ");
  ZV_CHECK(text += number);
  ZV_CHECK(text += ", but goes out plain: ");
  if (HeaderVersion() < kFirstTolerantVersion) {
    ZV_CHECK(ZvDoubleToString(number, "%.0f", static_cast<double>(HeaderVersion())));
    ZV_CHECK(text += "version ");
    ZV_CHECK(text += number);
    ZV_CHECK(text += " has no tolerant records");
  } else {
    ZV_CHECK(text += "its first face is written without parameter-space curves");
  }
  const ZvStdString message(text.c_str());
  if (message.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(p_logger->Send(ZvSeverityWarning, message));
  return ZV_OK;
}

ZvResultCode ZvGexaSatCreator::WriteCoedge(const ZvGexaSolidComponents& store,
                                           const ZvGexaSolidEdgeUse* use, unsigned int loopIndex,
                                           ZvSatSurfaceBase* surface, bool sense,
                                           ZvSatEntityCoedge*& record, int& index) {
  const bool tolerantUse = IsTolerantEdgeUse(store, use, surface);
  ZvSatEntityTCoedge* tolerant = tolerantUse ? new ZvSatEntityTCoedge : nullptr;
  record = tolerantUse ? tolerant : new ZvSatEntityCoedge;
  if (!record) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(StoreEntity(record, nullptr, index));
  record->m_partner = -1;
  int edgeIndex = -1;
  ZV_CHECK(WriteEdge(store, use, static_cast<unsigned int>(index), surface, edgeIndex));
  record->m_edge = edgeIndex;
  const bool forward = sense ? use->p_forward : !use->p_forward;
  // Both forms: the writer picks the integer or the logical by the file's version.
  record->SetReversed(!forward);
  record->m_owner = static_cast<int32_t>(loopIndex);
  if (tolerant) {
    // Without a pcurve (WritePcurve sets the range of one), the edge's own range, along the
    // coedge.
    const ZvSatEntityEdge* edge = RecordAt<ZvSatEntityEdge>(edgeIndex);
    ZV_CHECK(zv_assert2(edge != nullptr, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
    tolerant->m_rangeStart = (forward ? edge->m_startParameter : -edge->m_endParameter) + 0.0;
    tolerant->m_rangeEnd = (forward ? edge->m_endParameter : -edge->m_startParameter) + 0.0;
  }
  int pcurveIndex = -1;
  if (surface)
    ZV_CHECK(WritePcurve(store, use, static_cast<unsigned int>(index), surface, sense, forward,
                         pcurveIndex));
  record->m_pcurve = pcurveIndex;
  return ZV_OK;
}

ZvResultCode ZvGexaSatCreator::WriteEdge(const ZvGexaSolidComponents& store,
                                         const ZvGexaSolidEdgeUse* use, unsigned int coedgeIndex,
                                         ZvSatSurfaceBase* surface, int& index) {
  if (!use->p_is_edge) ZV_FAIL_WITH(ZV_FAIL);
  const ZvStdPair<unsigned int, int>* known = p_edge_records.find(use->p_index);
  const bool existing = known != p_edge_records.end();
  if (existing) {
    index = known->second;
  } else {
    if (use->p_index >= store.GetNumberEdges()) ZV_FAIL_WITH(ZV_FAIL);
    const ZvGexaSolidEdge& edge = store.GetEdge(use->p_index);
    const bool tolerant = IsTolerantEdgeUse(store, use, surface);
    ZvSatEntityEdge* record = nullptr;
    if (tolerant) {
      ZvSatEntityTEdge* made = new ZvSatEntityTEdge;
      if (made) made->m_tolerance = edge.p_tolerance;
      record = made;
    } else {
      record = new ZvSatEntityEdge;
    }
    if (!record) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    ZV_CHECK(StoreEntity(record, nullptr, index));
    const double tolerance = ZvSatEdgeWriteTolerance(edge.p_tolerance, FileResabs(*p_sat_file));
    ZvGexaStack stack;
    curve* nurbs = nullptr;
    double start = 0.0, end = 0.0;
    int curveIndex = -1;
    bool analytic = false;
    ZV_CHECK(WriteAnalyticCurve(edge.p_curve, curveIndex, start, end, analytic));
    if (!analytic) {
      ZV_CHECK(edge.p_curve->MakeSingleNurbs(stack(), kZvGexaNurbsExact, tolerance, nurbs));
      U_curpar(nurbs, &start, &end);
    }
    ZV_CHECK(WriteVertex(store, edge.p_start_vertex, static_cast<unsigned int>(index),
                         record->m_startVertex));
    record->m_startParameter = start;
    ZV_CHECK(WriteVertex(store, edge.p_end_vertex, static_cast<unsigned int>(index),
                         record->m_endVertex));
    record->m_endParameter = end;
    record->m_coedge = static_cast<int32_t>(coedgeIndex);
    if (analytic) {
      record->m_curve = curveIndex;
    } else {
      ZV_CHECK(WriteCurve(nurbs, edge.p_curve->GetFirstAttribute(), tolerance, record->m_curve));
    }
    record->m_reversed = false;
    ZV_CHECK(SetConvexityWords(*record));
    if (p_tolerant_edge_writing && !tolerant &&
        BeyondResabs(edge.p_tolerance, FileResabs(*p_sat_file))) {
      const point ends[2] = {store.GetVertex(edge.p_start_vertex),
                             store.GetVertex(edge.p_end_vertex)};
      ZV_CHECK(SayWrittenPlain("Edge", ends, 2, edge.p_tolerance));
    }
    ZV_CHECK(zv_assert2(index >= 0, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
    p_edge_records[use->p_index] = index;
    if (p_edge_records.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  ZvSatEntityEdge* edge = RecordAt<ZvSatEntityEdge>(index);
  ZV_CHECK(zv_assert2(edge != nullptr, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  if (existing) {
    // The second use: the two coedges become partners; a third use cannot be written.
    ZvSatEntityCoedge* first = RecordAt<ZvSatEntityCoedge>(edge->m_coedge);
    ZV_CHECK(zv_assert2(first != nullptr && first->m_partner == -1, __FILE__, __LINE__,
                        ZV_ASSERT_FAILURE));
    ZvSatEntityCoedge* second = RecordAt<ZvSatEntityCoedge>(static_cast<int>(coedgeIndex));
    ZV_CHECK(zv_assert2(second != nullptr && second->m_partner == -1, __FILE__, __LINE__,
                        ZV_ASSERT_FAILURE));
    first->m_partner = static_cast<int32_t>(coedgeIndex);
    second->m_partner = edge->m_coedge;
  }
  // An intcurve records the surfaces of its faces, first the one of the face that wrote it.
  ZvSatEntityIntcurve* curveRecord = RecordAt<ZvSatEntityIntcurve>(edge->m_curve);
  if (!curveRecord) {
    ZV_CHECK(zv_assert2(RecordAt<ZvSatEntityCurve>(edge->m_curve) != nullptr, __FILE__, __LINE__,
                        ZV_ASSERT_FAILURE));
    return ZV_OK;
  }
  ZvSatSubtype* subtype = curveRecord ? curveRecord->m_definition.subtype : nullptr;
  ZV_CHECK(zv_assert2(subtype != nullptr && subtype->CanSafelyCastToType(kZvSatTagSubtypeIntcur),
                      __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  ZvSatSubtypeIntcur* intcur = static_cast<ZvSatSubtypeIntcur*>(subtype);
  if (surface) {
    if (!intcur->m_surface1)
      ZV_CHECK(surface->MakeCopy(intcur->m_surface1));
    else if (!intcur->m_surface2)
      ZV_CHECK(surface->MakeCopy(intcur->m_surface2));
  }
  return ZV_OK;
}

ZvResultCode ZvGexaSatCreator::WriteVertex(const ZvGexaSolidComponents& store,
                                           unsigned int vertexIndex, unsigned int edgeIndex,
                                           int& index) {
  const ZvStdPair<unsigned int, int>* known = p_vertex_records.find(vertexIndex);
  if (known != p_vertex_records.end()) {
    index = known->second;
    return ZV_OK;
  }
  if (vertexIndex >= store.GetNumberVertices()) ZV_FAIL_WITH(ZV_FAIL);
  const double tolerance = store.GetVertexTolerance(vertexIndex);
  const point position = store.GetVertex(vertexIndex);
  ZvSatEntityVertex* record = nullptr;
  if (BeyondResabs(tolerance, FileResabs(*p_sat_file))) {
    if (HeaderVersion() >= kFirstTolerantVersion) {
      ZvSatEntityTVertex* tolerant = new ZvSatEntityTVertex;
      if (tolerant) tolerant->m_tolerance = tolerance;
      record = tolerant;
    } else {
      ZV_CHECK(SayWrittenPlain("Vertex", &position, 1, tolerance));
    }
  }
  if (!record) record = new ZvSatEntityVertex;
  if (!record) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(StoreEntity(record, nullptr, index));
  ZV_CHECK(WritePoint(&position, nullptr, record->m_point));
  record->m_edge = static_cast<int32_t>(edgeIndex);
  ZV_CHECK(zv_assert2(index >= 0, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  p_vertex_records[vertexIndex] = index;
  if (p_vertex_records.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode ZvGexaSatCreator::WritePcurve(const ZvGexaSolidComponents& store,
                                           const ZvGexaSolidEdgeUse* use,
                                           unsigned int coedgeIndex, ZvSatSurfaceBase* surface,
                                           bool sense, bool forward, int& index) {
  if (!use->p_is_edge || use->p_index >= store.GetNumberEdges()) ZV_FAIL_WITH(ZV_FAIL);
  ZvSatEntityPcurve* record = new ZvSatEntityPcurve;
  if (!record) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(StoreEntity(record, nullptr, index));
  const double tolerance =
      ZvSatEdgeWriteTolerance(store.GetEdge(use->p_index).p_tolerance, FileResabs(*p_sat_file));
  if (use->p_uv_curves.size() != 1) ZV_FAIL_WITH(ZV_FAIL);
  ZvGexaStack stack;
  curve* nurbs = nullptr;
  ZV_CHECK(use->p_uv_curves[0]->MakeSingleNurbs(stack(), kZvGexaNurbsExact, tolerance, nurbs));
  // On an analytic edge curve the parameters are the record's own (a straight's run from 0 to
  // its length): the curve in (u, v) takes them on.
  const ZvStdPair<unsigned int, int>* known = p_edge_records.find(use->p_index);
  const ZvSatEntityEdge* edge =
      known != p_edge_records.end() ? RecordAt<ZvSatEntityEdge>(known->second) : nullptr;
  if (edge && !RecordAt<ZvSatEntityIntcurve>(edge->m_curve) &&
      edge->m_endParameter > edge->m_startParameter) {
    const double range[2] = {edge->m_startParameter, edge->m_endParameter};
    ZV_CHECK(ZvNurbsResult(U_curkts(nurbs, range)));
  }
  if (!sense) ZV_CHECK(ZvNurbsResult(N_currev(nurbs, nurbs, stack())));
  if (!forward) {
    double start = 0.0, end = 0.0;
    U_curpar(nurbs, &start, &end);
    const double range[2] = {-end, -start};
    ZV_CHECK(ZvNurbsResult(U_curkts(nurbs, range)));
  }
  // A tolerant coedge's range is its pcurve's, along the coedge (a zero without its sign).
  if (ZvSatEntityTCoedge* tolerant = RecordAt<ZvSatEntityTCoedge>(static_cast<int>(coedgeIndex))) {
    double start = 0.0, end = 0.0;
    U_curpar(nurbs, &start, &end);
    tolerant->m_rangeStart = start + 0.0;
    tolerant->m_rangeEnd = end + 0.0;
  }
  record->m_form = 0;
  record->m_definition.reversed = false;
  ZV_CHECK(MakeSubPcurve(nurbs, tolerance, surface, sense, record->m_definition.subtype));
  record->m_definition.firstReal = 0.0;
  record->m_definition.secondReal = 0.0;
  return ZV_OK;
}

// ---- Wire bodies ----------------------------------------------------------------------------

ZvResultCode ZvGexaSatCreator::WriteCurve(const ZvGexaCurve* c) {
  if (!c) ZV_FAIL_WITH(ZV_FAIL);
  int index = -1;
  ZV_CHECK(WriteBody(c, index));
  p_top_level_records.insert(static_cast<unsigned int>(index));
  if (p_top_level_records.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode ZvGexaSatCreator::WriteBody(const ZvGexaCurve* c, int& index) {
  ZvSatEntityBody* body = new ZvSatEntityBody;
  if (!body) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(StoreEntity(body, c->GetFirstAttribute(), index));
  if (HeaderVersion() > kLastVersionWithoutWireShell) {
    ZvSatEntityLump* lump = new ZvSatEntityLump;
    int lumpIndex = -1;
    ZV_CHECK(StoreEntity(lump, nullptr, lumpIndex));
    lump->m_next = -1;
    lump->m_body = index;
    body->m_lump = lumpIndex;
    ZvSatEntityShell* shell = new ZvSatEntityShell;
    int shellIndex = -1;
    ZV_CHECK(StoreEntity(shell, nullptr, shellIndex));
    shell->m_next = -1;
    shell->m_lump = lumpIndex;
    lump->m_shell = shellIndex;
    ZV_CHECK(WriteWire(c, shellIndex, shell->m_wire));
  } else {
    ZV_CHECK(WriteWire(c, index, body->m_wire));
  }
  return ZV_OK;
}

ZvResultCode ZvGexaSatCreator::WriteWire(const ZvGexaCurve* c, int ownerIndex, int& index) {
  ZvSatEntityWire* wire = new ZvSatEntityWire;
  if (!wire) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(StoreEntity(wire, nullptr, index));
  ZvSatEntityCoedge* coedge = nullptr;
  ZV_CHECK(WriteCoedge(c, static_cast<unsigned int>(index), coedge, wire->m_coedge));
  wire->m_next = -1;
  wire->m_owner = ownerIndex;
  if (HeaderVersion() > kLastVersionWithoutWireShell) {
    wire->m_subshell = -1;
    wire->m_side = ZvSatEntityWire::kDefaultSide;
    if (wire->m_side.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  return ZV_OK;
}

ZvResultCode ZvGexaSatCreator::WriteCoedge(const ZvGexaCurve* c, unsigned int wireIndex,
                                           ZvSatEntityCoedge*& record, int& index) {
  record = new ZvSatEntityCoedge;
  if (!record) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(StoreEntity(record, nullptr, index));
  record->m_partner = -1;
  ZV_CHECK(WriteEdge(c, static_cast<unsigned int>(index), record->m_edge));
  record->SetReversed(false);
  record->m_owner = static_cast<int32_t>(wireIndex);
  record->m_pcurve = -1;
  return ZV_OK;
}

namespace {

// The edge record of a curve with the curve's exact NURBS form as its curve. A vertex record
// given (not negative) is used, otherwise a new one is written and handed back. `edgeAttributes`
// go on the edge, `curveAttributes` on its intcurve.
ZvResultCode FillCurveEdge(ZvGexaSatCreator& creator, const ZvGexaCurve* c, double tolerance,
                           ZvSatEntityEdge* record, int index,
                           const ZvGexaAttribute* curveAttributes, int32_t& startVertex,
                           int32_t& endVertex) {
  ZvGexaStack stack;
  curve* nurbs = nullptr;
  ZV_CHECK(c->MakeSingleNurbs(stack(), kZvGexaNurbsExact, tolerance, nurbs));
  point startPoint, endPoint;
  ZV_CHECK(c->GetEndPoints(startPoint, endPoint));
  double start = 0.0, end = 0.0;
  U_curpar(nurbs, &start, &end);
  if (startVertex < 0)
    ZV_CHECK(creator.WriteVertex(startPoint, static_cast<unsigned int>(index), startVertex));
  record->m_startVertex = startVertex;
  record->m_startParameter = start;
  if (endVertex < 0)
    ZV_CHECK(creator.WriteVertex(endPoint, static_cast<unsigned int>(index), endVertex));
  record->m_endVertex = endVertex;
  record->m_endParameter = end;
  ZV_CHECK(creator.WriteCurve(nurbs, curveAttributes, tolerance, record->m_curve));
  record->m_reversed = false;
  ZV_CHECK(SetConvexityWords(*record));
  return ZV_OK;
}

}  // namespace

ZvResultCode ZvGexaSatCreator::WriteEdge(const ZvGexaCurve* c, unsigned int coedgeIndex,
                                         int& index) {
  ZvSatEntityEdge* record = new ZvSatEntityEdge;
  if (!record) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(StoreEntity(record, nullptr, index));
  record->m_coedge = static_cast<int32_t>(coedgeIndex);
  const double tolerance = ZvSatEdgeWriteTolerance(p_write_tolerance, FileResabs(*p_sat_file));
  int32_t start = -1, end = -1;
  ZV_CHECK(FillCurveEdge(*this, c, tolerance, record, index, c->GetFirstAttribute(), start, end));
  return ZV_OK;
}

ZvResultCode ZvGexaSatCreator::WriteEdge(const ZvGexaCurve* c, int& index) {
  ZvSatEntityEdge* record = new ZvSatEntityEdge;
  if (!record) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(StoreEntity(record, c->GetFirstAttribute(), index));
  record->m_coedge = -1;
  const double tolerance = ZvSatEdgeWriteTolerance(p_write_tolerance, FileResabs(*p_sat_file));
  int32_t start = -1, end = -1;
  ZV_CHECK(FillCurveEdge(*this, c, tolerance, record, index, nullptr, start, end));
  return ZV_OK;
}

ZvResultCode ZvGexaSatCreator::WriteVertex(const point& p, unsigned int edgeIndex, int& index) {
  ZvSatEntityVertex* record = new ZvSatEntityVertex;
  if (!record) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(StoreEntity(record, nullptr, index));
  ZV_CHECK(WritePoint(&p, nullptr, record->m_point));
  record->m_edge = static_cast<int32_t>(edgeIndex);
  return ZV_OK;
}

// ---- Wire bodies of several curves ----------------------------------------------------------

namespace {

// One end of curve k of a wire body: slot 2k for its start, 2k + 1 for its end.
struct CurveEnd {
  point p;
  uint32_t slot;
};

// Numbers the ends of the curves so that ends within `tolerance` of each other share a number:
// in the order of x, each end takes the number of the first earlier end within reach, else a
// new one. `vertexOfSlot` gets one number per slot, `count` how many there are.
ZvResultCode NumberCurveEnds(const ZvGexaCurve* const* curves, uint32_t count, double tolerance,
                             ZvStdVector<uint32_t>& vertexOfSlot, uint32_t& vertices) {
  ZvStdVector<CurveEnd> ends;
  for (uint32_t k = 0; k < count; ++k) {
    CurveEnd start, end;
    ZV_CHECK(curves[k]->GetEndPoints(start.p, end.p));
    start.slot = 2 * k;
    end.slot = 2 * k + 1;
    ends.push_back(start);
    ends.push_back(end);
    vertexOfSlot.push_back(0);
    vertexOfSlot.push_back(0);
  }
  if (ends.IsOkay() != ZV_OK || vertexOfSlot.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  std::sort(ends.begin(), ends.end(),
            [](const CurveEnd& a, const CurveEnd& b) { return a.p.x < b.p.x; });
  vertices = 0;
  for (uint32_t i = 0; i < ends.size(); ++i) {
    const point& p = ends[i].p;
    // A point that is not finite meets nothing.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) ZV_FAIL_WITH(ZV_FAIL);
    bool found = false;
    for (uint32_t j = i; j-- > 0 && p.x - ends[j].p.x <= tolerance;) {
      if (Distance(p, ends[j].p) > tolerance) continue;
      vertexOfSlot[ends[i].slot] = vertexOfSlot[ends[j].slot];
      found = true;
      break;
    }
    if (!found) vertexOfSlot[ends[i].slot] = vertices++;
  }
  return ZV_OK;
}

// The runs of curves that make the wires of a wire body: `runOfCurve` the run of each curve,
// `runs` how many there are. Curves of a wire (`wires`, kZvNoWire for none) make one run per
// wire, numbered in the order the wires first appear, whichever way the curves run where they
// meet; the others make runs of curves that follow each other end to start.
ZvResultCode WireRuns(uint32_t count, const uint32_t* wires,
                      const ZvStdVector<uint32_t>& vertexOfSlot, ZvStdVector<uint32_t>& runOfCurve,
                      uint32_t& runs) {
  ZvStdMap<uint32_t, uint32_t> runOfWire;
  runs = 0;
  bool carriedBefore = true;  // whether the curve before belongs to a wire
  for (uint32_t k = 0; k < count; ++k) {
    const uint32_t wire = wires ? wires[k] : kZvNoWire;
    const bool carried = wire != kZvNoWire;
    uint32_t run = runs;
    if (carried) {
      const ZvStdPair<uint32_t, uint32_t>* known = runOfWire.find(wire);
      if (known != runOfWire.end()) {
        run = known->second;
      } else {
        runOfWire[wire] = run;
        if (runOfWire.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
      }
    } else if (k > 0 && !carriedBefore && vertexOfSlot[2 * (k - 1) + 1] == vertexOfSlot[2 * k]) {
      run = runOfCurve[k - 1];  // runs on from the curve before
    }
    if (run == runs) ++runs;
    runOfCurve.push_back(run);
    if (runOfCurve.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    carriedBefore = carried;
  }
  return ZV_OK;
}

// Whether a run closes on itself: every vertex of it the meeting of two of its curve ends.
bool RunIsRing(const ZvStdVector<uint32_t>& run, const ZvStdVector<uint32_t>& vertexOfSlot) {
  for (uint32_t i = 0; i < run.size(); ++i)
    for (int side = 0; side < 2; ++side) {
      const uint32_t vertex = vertexOfSlot[2 * run[i] + side];
      uint32_t ends = 0;
      for (uint32_t j = 0; j < run.size(); ++j)
        ends += (vertexOfSlot[2 * run[j]] == vertex) + (vertexOfSlot[2 * run[j] + 1] == vertex);
      if (ends != 2) return false;
    }
  return true;
}

}  // namespace

ZvResultCode ZvGexaSatCreator::WriteWireCoedge(const ZvGexaCurve* c, unsigned int wireIndex,
                                               int32_t& startVertex, int32_t& endVertex,
                                               ZvSatEntityCoedge*& record, int& index) {
  record = new ZvSatEntityCoedge;
  if (!record) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(StoreEntity(record, nullptr, index));
  record->m_partner = -1;
  ZvSatEntityEdge* edge = new ZvSatEntityEdge;
  if (!edge) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(StoreEntity(edge, nullptr, record->m_edge));
  edge->m_coedge = index;
  const double tolerance = ZvSatEdgeWriteTolerance(p_write_tolerance, FileResabs(*p_sat_file));
  ZV_CHECK(FillCurveEdge(*this, c, tolerance, edge, record->m_edge, c->GetFirstAttribute(),
                         startVertex, endVertex));
  record->SetReversed(false);
  record->m_owner = static_cast<int32_t>(wireIndex);
  record->m_pcurve = -1;
  return ZV_OK;
}

ZvResultCode ZvGexaSatCreator::WriteWireBody(const ZvGexaCurve* const* curves, uint32_t count,
                                             const ZvGexaAttribute* attributes,
                                             const uint32_t* wires) {
  if (count == 0 || !curves) ZV_FAIL_WITH(ZV_FAIL);
  for (uint32_t k = 0; k < count; ++k)
    if (!curves[k]) ZV_FAIL_WITH(ZV_FAIL);
  const double tolerance = ZvSatEdgeWriteTolerance(p_write_tolerance, FileResabs(*p_sat_file));
  ZvStdVector<uint32_t> vertexOfSlot;
  uint32_t vertices = 0;
  ZV_CHECK(NumberCurveEnds(curves, count, tolerance, vertexOfSlot, vertices));
  // The vertex record of each number, once written.
  ZvStdVector<int32_t> vertexRecords;
  for (uint32_t v = 0; v < vertices; ++v) vertexRecords.push_back(-1);
  if (vertexRecords.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);

  ZvSatEntityBody* body = new ZvSatEntityBody;
  if (!body) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  int bodyIndex = -1;
  ZV_CHECK(StoreEntity(body, attributes, bodyIndex));
  const bool shelled = HeaderVersion() > kLastVersionWithoutWireShell;
  int32_t* firstWire = &body->m_wire;
  int owner = bodyIndex;
  if (shelled) {
    ZvSatEntityLump* lump = new ZvSatEntityLump;
    if (!lump) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    int lumpIndex = -1;
    ZV_CHECK(StoreEntity(lump, nullptr, lumpIndex));
    lump->m_next = -1;
    lump->m_body = bodyIndex;
    body->m_lump = lumpIndex;
    ZvSatEntityShell* shell = new ZvSatEntityShell;
    if (!shell) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    int shellIndex = -1;
    ZV_CHECK(StoreEntity(shell, nullptr, shellIndex));
    shell->m_next = -1;
    shell->m_lump = lumpIndex;
    lump->m_shell = shellIndex;
    firstWire = &shell->m_wire;
    owner = shellIndex;
  }

  ZvStdVector<uint32_t> runOfCurve;
  uint32_t runs = 0;
  ZV_CHECK(WireRuns(count, wires, vertexOfSlot, runOfCurve, runs));
  // The curves of each run in their order, run after run.
  ZvStdVector<uint32_t> firstOfRun, next, order;
  firstOfRun.resize(runs + 1);
  next.resize(runs);
  order.resize(count);
  if (firstOfRun.IsOkay() != ZV_OK || next.IsOkay() != ZV_OK || order.IsOkay() != ZV_OK)
    ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (uint32_t r = 0; r <= runs; ++r) firstOfRun[r] = 0;
  for (uint32_t k = 0; k < count; ++k) ++firstOfRun[runOfCurve[k] + 1];
  for (uint32_t r = 0; r < runs; ++r) {
    firstOfRun[r + 1] += firstOfRun[r];
    next[r] = firstOfRun[r];
  }
  for (uint32_t k = 0; k < count; ++k) order[next[runOfCurve[k]]++] = k;
  RecordList<ZvSatEntityWire> written;
  for (uint32_t r = 0; r < runs; ++r) {
    ZvStdVector<uint32_t> run;
    run.insert(run.begin(), order.begin() + firstOfRun[r], order.begin() + firstOfRun[r + 1]);
    if (run.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    ZvSatEntityWire* wire = new ZvSatEntityWire;
    if (!wire) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    int wireIndex = -1;
    ZV_CHECK(StoreEntity(wire, nullptr, wireIndex));
    wire->m_owner = owner;
    if (shelled) {
      wire->m_subshell = -1;
      wire->m_side = ZvSatEntityWire::kDefaultSide;
      if (wire->m_side.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    }
    RecordList<ZvSatEntityCoedge> coedges;
    for (uint32_t i = 0; i < run.size(); ++i) {
      const uint32_t k = run[i];
      ZvSatEntityCoedge* coedge = nullptr;
      int coedgeIndex = -1;
      int32_t& start = vertexRecords[vertexOfSlot[2 * k]];
      int32_t& end = vertexRecords[vertexOfSlot[2 * k + 1]];
      ZV_CHECK(WriteWireCoedge(curves[k], static_cast<unsigned int>(wireIndex), start, end, coedge,
                               coedgeIndex));
      ZV_CHECK(coedges.Add(coedge, coedgeIndex));
    }
    // An open wire's coedges run from one free end to the other; a wire that closes on itself
    // is a ring.
    const uint32_t n = coedges.records.size();
    const bool ring = RunIsRing(run, vertexOfSlot);
    const int32_t after = ring ? coedges.indices[0] : -1, before = ring ? coedges.indices[n - 1] : -1;
    for (uint32_t i = 0; i < n; ++i) {
      coedges.records[i]->m_next = i + 1 < n ? coedges.indices[i + 1] : after;
      coedges.records[i]->m_previous = i > 0 ? coedges.indices[i - 1] : before;
    }
    wire->m_coedge = coedges.indices[0];
    ZV_CHECK(written.Add(wire, wireIndex));
  }
  ZV_CHECK(written.Chain(*firstWire));
  p_top_level_records.insert(static_cast<unsigned int>(bodyIndex));
  if (p_top_level_records.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

namespace {

// The creator's way through an assembly instance: the curves of each instance, nested ones
// apart, are kept until the instance ends and then written as one wire body; everything else is
// written as it arrives, as the interface's own walk writes it.
class WireBodyCollector : public ZvGexaAssemblyEntityReceptacle {
 public:
  explicit WireBodyCollector(ZvGexaSatCreator& creator) : m_creator(creator) {}
  ~WireBodyCollector() {
    for (uint32_t i = 0; i < m_groups.size(); ++i) delete m_groups[i];
  }
  WireBodyCollector(const WireBodyCollector&) = delete;
  WireBodyCollector& operator=(const WireBodyCollector&) = delete;

  bool KeepsEntities() override { return true; }

  ZvResultCode ReceiveEntity(ZvGexaObject* object) override {
    if (!object) ZV_FAIL_WITH(ZV_FAIL);
    const uint32_t groups = m_groups.size();
    if (object->GetMajorType() == kZvGexaMajorCurve && groups != 0) {
      ZV_CHECK(m_groups[groups - 1]->curves.PushBack(static_cast<ZvGexaCurve*>(object)));
      return ZV_OK;
    }
    // Written and dropped; on a failure the walk deletes it.
    ZvGEIAssemblyEntityReceptacle writer(m_creator);
    ZV_CHECK(writer.ReceiveEntity(object));
    delete object;
    return ZV_OK;
  }

  ZvResultCode StartAssembly(const ZvGexaAssemblyInstance* instance) override {
    Group* group = new Group;
    if (!group) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    group->attributes = instance ? instance->GetFirstAttribute() : nullptr;
    m_groups.push_back(group);
    if (m_groups.IsOkay() != ZV_OK) {
      delete group;
      ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    }
    return ZV_OK;
  }

  ZvResultCode EndAssembly(const ZvGexaAssemblyInstance*) override {
    const uint32_t groups = m_groups.size();
    if (groups == 0) ZV_FAIL_WITH(ZV_FAIL);
    ZvStdAutoPtr<Group> group(m_groups[groups - 1]);
    m_groups.pop_back();
    const ZvStdVector<ZvGexaCurve*>& curves = group->curves.Get();
    if (curves.size() != 0)
      ZV_CHECK(m_creator.WriteWireBody(curves.begin(), curves.size(), group->attributes));
    return ZV_OK;
  }

 private:
  struct Group : public ZvNewDelete {
    const ZvGexaAttribute* attributes = nullptr;
    ZvShieldedPointerVector<ZvGexaCurve> curves;
  };

  ZvGexaSatCreator& m_creator;
  ZvStdVector<Group*> m_groups;
};

}  // namespace

ZvResultCode ZvGexaSatCreator::WriteAssemblyInstance(const ZvGexaAssemblyInstance* instance) {
  if (!instance) ZV_FAIL_WITH(ZV_FAIL);
  WireBodyCollector collector(*this);
  ZV_CHECK(DisassembleAssemblyInstance(instance, collector));
  return ZV_OK;
}
