// Stand-in for the kernel's polygon B-rep: construction of faces, loops and edges with their
// radial rings and normals, face deletion, and the B-rep's destruction.
#include "qk/QkPoly.h"

#include <cmath>

#include "QkosInternal.h"
#include "qk/QkContext.h"

void* qkos_AllocatePolyElement(size_t size, const QkPolyBrep* brep) noexcept {
  return qkos_AllocateObject(size, brep ? brep->GetContext() : nullptr);
}

namespace {

// Logs the code with this file's name and the given line, then returns the same code so callers
// can write return Report(...). Throughout, 1000 is success, 1001 goes with a bad argument and
// 1002 with a failed allocation or insertion.
int32_t Report(int32_t code, uint32_t line, const char* text) {
  qkos_ErrorMessage(code, __FILE__, line, text);
  return code;
}

// The end vertex of an edge whose loop is closed.
QkPolyVertex* EndOf(const QkPolyEdge* edge) {
  // Edges of a loop chain counterclockwise, so one edge ends where its successor starts; with no
  // successor the result is null.
  const QkPolyEdge* next = edge->GetCCWPolyEdge();
  return next ? next->GetStartVertex() : nullptr;
}

}  // namespace

// ---- loops ------------------------------------------------------------------------------------

QkPolyLoop::QkPolyLoop(QkPolyFace* face)
    : m_orientation(QK_OR_SAME), m_loopValue(0), m_pendingEnd(nullptr) {
  // The loop joins the end of the face's loop list only when a face is given.
  if (face) face->PostInsert(this);
}

// Searches the edges that start at end for one in another loop that runs back to edge's start,
// which is the same segment traversed the other way. It splices edge into that edge's radial ring
// right after it, so a lone ring A->A becomes A->edge->A. Returns false and leaves edge untouched
// when there is no partner.
bool QkPolyLoop::JoinRadial(QkPolyEdge* edge, QkPolyVertex* end) {
  const QkPolyLoop* loop = edge->GetPolyLoop();
  for (QkPolyEdge* e = end->GetFirstPolyEdge(); e; e = e->GetNextEdgeAtV()) {
    // Skipping the edge's own loop keeps a loop from pairing with itself.
    if (e == edge || e->GetPolyLoop() == loop) continue;
    if (EndOf(e) != edge->GetStartVertex()) continue;
    edge->m_radial = e->m_radial;
    e->m_radial = edge;
    return true;
  }
  return false;
}

// Appends one edge. Its start is startVertex, else the end remembered from the previous call, else
// a new vertex at start registered in the B-rep. The edge is pushed at the head of that vertex's
// edge list, which is where JoinRadial later looks for partners.
int32_t QkPolyLoop::AddEdge(double tolerance, const QkVector3d& start, const QkVector3d& end,
                            QkPolyVertex* startVertex, QkPolyVertex* endVertex,
                            QkPolyBrep* brep, QkPolyEdge*& newEdge, QkVector3d& normalSum,
                            QkPolyVertex*& vertex) {
  if (!brep) return Report(1001, __LINE__, "AddEdge without a polygon B-rep");
  QkPolyVertex* from = startVertex ? startVertex : m_pendingEnd;
  bool madeVertex = false;
  if (!from) {
    from = new (brep) QkPolyVertex(start, tolerance);
    if (!from) return Report(1002, __LINE__, nullptr);
    // A vertex the B-rep refused is freed before reporting, so it does not leak.
    if (brep->AddVertex(from) != 1000) {
      delete from;
      return Report(1002, __LINE__, nullptr);
    }
    madeVertex = true;
  }
  // The edge is allocated from the loop's context, while a new vertex goes through the B-rep.
  QkPolyEdge* edge = new (GetContext()) QkPolyEdge();
  if (!edge) {
    if (madeVertex) delete from;
    return Report(1002, __LINE__, nullptr);
  }
  edge->m_tolerance = tolerance;
  edge->m_start = from;
  edge->m_nextAtV = from->m_firstEdge;
  from->m_firstEdge = edge;
  PostInsert(edge);
  // The given end becomes the next call's default start, so a null endVertex makes the next call
  // take startVertex or create a vertex.
  m_pendingEnd = endVertex;
  // Pairing is tried now only if the end is known; lamina edges get another try in FinishEdgeLoop.
  if (endVertex) JoinRadial(edge, endVertex);
  // Newell's sum: twice the area vector of the polygon.
  normalSum.x += (start.y - end.y) * (start.z + end.z);
  // For the counterclockwise unit square (0,0),(1,0),(1,1),(0,1) in the xy plane, only the edge
  // (1,1)->(0,1) adds to z, giving (1-0)*(1+1) = 2 in total. That is twice the area, and it points
  // along +z.
  normalSum.y += (start.z - end.z) * (start.x + end.x);
  normalSum.z += (start.x - end.x) * (start.y + end.y);
  // The perimeter gives GetNormal a tolerance that scales with the face's size.
  if (QkPolyFace* face = GetPolyFace()) face->m_perimeter += start.DistanceBetween(end);
  newEdge = edge;
  vertex = from;
  return 1000;
}

// Clears the pending end first, so the next loop never inherits this loop's last vertex, even when
// the closure check fails.
int32_t QkPolyLoop::FinishEdgeLoop(QkPolyBrep* brep, const QkVector3d& normalSum) {
  (void)brep;
  QkPolyEdge* first = GetFirstPolyEdge();
  QkPolyVertex* pending = m_pendingEnd;
  m_pendingEnd = nullptr;
  // An empty loop, or one whose last end was never given, passes the check.
  if (first && pending && pending != first->GetStartVertex())
    return Report(1001, __LINE__, "the loop's last edge ends at another vertex than its first starts");
  QkTopology* e = GetList();
  // The walk stops at GetSize() links or at a null link, whichever comes first.
  for (uint32_t i = 0; i < GetSize() && e; ++i, e = e->GetNext()) {
    QkPolyEdge* edge = static_cast<QkPolyEdge*>(e);
    if (edge->IsLamina()) {
      if (QkPolyVertex* end = EndOf(edge)) JoinRadial(edge, end);
    }
  }
  // The sum is added rather than stored, so a face with several loops carries the total of all
  // their sums.
  if (QkPolyFace* face = GetPolyFace()) face->m_normalSum = face->m_normalSum + normalSum;
  return 1000;
}

// ---- faces ------------------------------------------------------------------------------------

QkPolyFace::QkPolyFace(double tolerance, QkPolyBrep* brep, QkPolyRegion* region,
                       QkPolyShell* shell)
    : m_composite(nullptr), m_original(nullptr), m_tolerance(tolerance), m_faceWords{},
      m_maxDeviation(0.0), m_faceWords2{}, m_faceValues{}, m_normalSum(0.0, 0.0, 0.0),
      m_perimeter(0.0) {
  // A face given a B-rep but no shell gets a new shell under region. The region falls back to the
  // B-rep's first region, or to a new one. On a failed allocation the face stays unattached.
  if (!shell && brep) {
    if (!region) {
      region = static_cast<QkPolyRegion*>(brep->GetList());
      if (!region) {
        region = new (brep->GetContext()) QkPolyRegion(brep);
        if (!region) {
          Report(1002, __LINE__, nullptr);
          return;
        }
      }
    }
    shell = new (brep->GetContext()) QkPolyShell(region);
    if (!shell) {
      Report(1002, __LINE__, nullptr);
      return;
    }
  }
  // With neither shell nor B-rep, as in QkCPolyFace, the face joins no shell.
  if (shell) shell->PostInsert(this);
}

// The box covers only the edges' start points, and it is left unchanged when the edges can't be
// gathered.
int32_t QkPolyFace::CalculateBoundingBox(QkExtent3d& box) const {
  QkExtent3d result;
  QkTA<QkPolyEdge*> edges;
  int32_t rc = GetPolyEdges(edges);
  if (rc != 1000) return rc;
  for (uint32_t i = 0; i < edges.GetSize(); ++i) result.AddPoint3d(edges[i]->GetStartPoint());
  box = result;
  return 1000;
}

int32_t QkPolyFace::GetFacesOfComposite(QkTA<QkPolyFace*>& faces) const {
  // A member of a composite answers with the composite's whole face list; a lone face answers with
  // itself.
  if (m_composite) return m_composite->GetFacesOfComposite(faces);
  faces.ReSet();
  faces.Add(const_cast<QkPolyFace*>(this));
  if (faces.GetSize() != 1) return Report(1002, __LINE__, nullptr);
  return 1000;
}

// Edges come loop by loop in loop order. On failure, edges holds only the part gathered so far.
int32_t QkPolyFace::GetPolyEdges(QkTA<QkPolyEdge*>& edges) const {
  edges.ReSet();
  QkTA<QkPolyLoop*> loops;
  GetPolyLoops(loops);
  QkTA<QkPolyEdge*> loopEdges;
  for (uint32_t i = 0; i < loops.GetSize(); ++i) {
    loops[i]->GetPolyEdges(loopEdges);
    uint32_t before = edges.GetSize();
    edges.Append(loopEdges);
    if (edges.GetSize() != before + loopEdges.GetSize()) return Report(1002, __LINE__, nullptr);
  }
  return 1000;
}

// Corner i is the start of the i-th edge in GetPolyEdges order; an index out of range yields the
// zero vector.
QkVector3d QkPolyFace::GetPoint(int32_t i) const {
  QkTA<QkPolyEdge*> edges;
  GetPolyEdges(edges);
  if (i < 0 || static_cast<uint32_t>(i) >= edges.GetSize()) {
    Report(1001, __LINE__, "corner index out of range");
    return QkVector3d(0.0, 0.0, 0.0);
  }
  return edges[static_cast<uint32_t>(i)]->GetStartPoint();
}

// Both arguments are ignored. For the unit square the sum has length 2 and the perimeter is 4, so
// the cutoff is 1.6e-11 and the result is (0,0,1).
QkVector3d QkPolyFace::GetNormal(int, int) const {
  const double length = m_normalSum.Length();
  // Written as a negated comparison so that a NaN length also gives the zero vector.
  if (!(length > 1e-12 * m_perimeter * m_perimeter) || !std::isfinite(length))
    return QkVector3d(0.0, 0.0, 0.0);
  return m_normalSum / length;
}

// The base constructor attaches the composite to no shell, so the B-rep keeps it in its composite
// holder, and the destructor deletes it from there.
QkCPolyFace::QkCPolyFace(double tolerance, QkPolyBrep* brep)
    : QkPolyFace(tolerance, nullptr, nullptr, nullptr) {
  m_faces.SetContext(GetContext());
  if (brep && brep->MakeHolders()) brep->m_cfaceHolder->PostInsert(this);
}

int32_t QkCPolyFace::GetFacesOfComposite(QkTA<QkPolyFace*>& faces) const {
  faces.ReSet();
  faces.Append(m_faces);
  if (faces.GetSize() != m_faces.GetSize()) return Report(1002, __LINE__, nullptr);
  return 1000;
}

// Duplicates are not checked. After the call, the face's GetFacesOfComposite returns this
// composite's list.
int32_t QkCPolyFace::AddFace(QkPolyFace* face) {
  uint32_t before = m_faces.GetSize();
  m_faces.Add(face);
  if (m_faces.GetSize() != before + 1) return Report(1002, __LINE__, nullptr);
  face->m_composite = this;
  return 1000;
}

// ---- shells, regions ----------------------------------------------------------------------------

QkPolyShell::QkPolyShell(QkPolyRegion* region) {
  if (region) region->PostInsert(this);
}

QkPolyRegion::QkPolyRegion(QkPolyBrep* brep) {
  if (brep) brep->PostInsert(this);
}

// ---- the B-rep --------------------------------------------------------------------------------

QkPolyBrep::QkPolyBrep(double tolerance, uint32_t size1, uint32_t size2, uint32_t size3,
                       uint32_t size4, uint32_t size5, uint32_t size6, uint32_t size7)
    : m_tolerance(tolerance), m_vertexHolder(nullptr), m_cfaceHolder(nullptr),
      m_useBlockManager(0), m_deletedFaces(nullptr),
      m_sizes{size1, size2, size3, size4, size5, size6, size7} {
  // A failure here is only reported; AddVertex and QkCPolyFace call MakeHolders again.
  if (!MakeHolders()) Report(1002, __LINE__, nullptr);
}

// Creates only the holders that are missing, so repeated calls are harmless. Returns true only
// when both exist.
bool QkPolyBrep::MakeHolders() {
  if (!m_vertexHolder) m_vertexHolder = new (GetContext()) QkOwningTopology();
  if (!m_cfaceHolder) m_cfaceHolder = new (GetContext()) QkOwningTopology();
  return m_vertexHolder && m_cfaceHolder;
}

// Each loop takes the current list head again, so it ends only as deleting an element removes it
// from its parent's list. Vertices are left in the B-rep.
void QkPolyBrep::DeleteFaceContents(QkPolyFace* face, bool unlinkEdges) {
  while (QkPolyLoop* loop = static_cast<QkPolyLoop*>(face->GetList())) {
    while (QkPolyEdge* edge = static_cast<QkPolyEdge*>(loop->GetList())) {
      // Unlinking is needed only when other faces survive; the destructor skips it because every
      // edge goes.
      if (unlinkEdges) {
        // Out of the radial ring and out of the start vertex's list.
        QkPolyEdge* p = edge;
        while (p->m_radial != edge) p = p->m_radial;
        p->m_radial = edge->m_radial;
        edge->m_radial = edge;
        if (QkPolyVertex* v = edge->m_start) {
          // Walks by pointer-to-link so that removing the head and removing an inner edge take the
          // same step.
          QkPolyEdge** link = &v->m_firstEdge;
          while (*link && *link != edge) link = &(*link)->m_nextAtV;
          if (*link) *link = edge->m_nextAtV;
        }
      }
      // Releases the edge's hold on m_aux before the edge is deleted.
      if (edge->m_aux) edge->m_aux->RemoveUser();
      edge->m_aux = nullptr;
      delete edge;
    }
    delete loop;
  }
}

QkPolyBrep::~QkPolyBrep() {
  // Shell faces go first, then composite faces, then vertices, which edges point at, and the
  // holders themselves last.
  while (QkPolyRegion* region = static_cast<QkPolyRegion*>(GetList())) {
    while (QkPolyShell* shell = static_cast<QkPolyShell*>(region->GetList())) {
      while (QkPolyFace* face = static_cast<QkPolyFace*>(shell->GetList())) {
        DeleteFaceContents(face, false);
        delete face;
      }
      delete shell;
    }
    delete region;
  }
  if (m_cfaceHolder) {
    while (QkTopology* face = m_cfaceHolder->GetList()) {
      DeleteFaceContents(static_cast<QkPolyFace*>(face), false);
      delete face;
    }
  }
  if (m_vertexHolder) {
    while (QkTopology* vertex = m_vertexHolder->GetList()) delete vertex;
  }
  delete m_cfaceHolder;
  delete m_vertexHolder;
}

// Returns PostInsert's code; AddEdge treats anything but 1000 as failure.
int32_t QkPolyBrep::AddVertex(QkPolyVertex* vertex) {
  if (!vertex) return Report(1001, __LINE__, "null vertex");
  if (!MakeHolders()) return Report(1002, __LINE__, nullptr);
  return m_vertexHolder->PostInsert(vertex);
}

void QkPolyBrep::GetPolyVertices(QkTA<QkPolyVertex*>& vertices) const {
  vertices.ReSet();
  QkTA<QkTopology*> all;
  if (m_vertexHolder) m_vertexHolder->GetAll(all);
  for (uint32_t i = 0; i < all.GetSize(); ++i) vertices.Add(static_cast<QkPolyVertex*>(all[i]));
}

void QkPolyBrep::GetCPolyFaces(QkTA<QkCPolyFace*>& faces) const {
  faces.ReSet();
  QkTA<QkTopology*> all;
  if (m_cfaceHolder) m_cfaceHolder->GetAll(all);
  for (uint32_t i = 0; i < all.GetSize(); ++i) faces.Add(static_cast<QkCPolyFace*>(all[i]));
}

// Faces come in region, shell, face order; composite faces are kept in their own holder and are
// not included.
int32_t QkPolyBrep::GetPolyFaces(QkTA<QkPolyFace*>& faces) const {
  faces.ReSet();
  QkTA<QkPolyRegion*> regions;
  GetPolyRegions(regions);
  QkTA<QkPolyShell*> shells;
  QkTA<QkPolyFace*> shellFaces;
  for (uint32_t r = 0; r < regions.GetSize(); ++r) {
    regions[r]->GetPolyShells(shells);
    for (uint32_t s = 0; s < shells.GetSize(); ++s) {
      shells[s]->GetPolyFaces(shellFaces);
      uint32_t before = faces.GetSize();
      faces.Append(shellFaces);
      if (faces.GetSize() != before + shellFaces.GetSize()) return Report(1002, __LINE__, nullptr);
    }
  }
  return 1000;
}

// Unlinks the face's edges from neighbours' radial rings and vertex lists so the remaining faces
// stay consistent. Vertices stay in the B-rep even if now unused.
int32_t QkPolyBrep::DeletePolyFace(QkPolyFace* face) {
  if (!face) return Report(1001, __LINE__, "null face");
  DeleteFaceContents(face, true);
  delete face;  // leaves its shell
  return 1000;
}
