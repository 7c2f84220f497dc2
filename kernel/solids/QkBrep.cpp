// Stand-in for the kernel's B-rep: construction with the infinite region, deletion, and the
// navigation queries of its elements.
#include "qk/QkBrep.h"

#include "QkBrepBuilder.h"
#include "qk/QkCurve.h"
#include "qk/QkSurface.h"

namespace {

// At most this many steps along a loop's chain of edge uses: a longer chain is broken.
constexpr uint32_t kMaxChain = 100000000;

}  // namespace

// ---- QkBrep --------------------------------------------------------------------------------

QkBrep::QkBrep()
    : m_closed(0), m_brepValue(0), m_tolerance(0.0), m_faceHolder(nullptr), m_edgeHolder(nullptr),
      m_infiniteRegion(nullptr), m_brepWord5(0), m_vertexHolder(nullptr), m_brepWords{0, 0},
      m_deletedCurves(nullptr) {
  // MakeBasics creates the three holders and the infinite region. When it fails, the error is only
  // reported, so the object still exists and holds whatever was made before the failure.
  if (MakeBasics() != 1000) qkos_ErrorMessage(1002, __FILE__, __LINE__, nullptr);
}

// With `all` true, every region goes, the infinite one included, and so do the three holders.
QkBrep::~QkBrep() { QkBrepBuilder::DeleteTopology(*this, true); }

// Creates only what is missing, so a second call on a complete B-rep changes nothing and returns
// 1000. This lets MergeBrep, MakeShellVertex and the copies call it on any B-rep. On a failed
// allocation it returns 1002 at once, keeping what was already made.
int32_t QkBrep::MakeBasics() {
  const QkContext* context = GetContext();
  // The addresses of the members, so one loop can test and fill each of the three in turn.
  QkOwningTopology** holders[3] = {&m_faceHolder, &m_edgeHolder, &m_vertexHolder};
  for (QkOwningTopology** holder : holders) {
    if (*holder) continue;
    *holder = new (context) QkBrepHolder(this);
    // A null result from the context's new is treated as no memory.
    if (!*holder) return 1002;
  }
  if (!m_infiniteRegion) {
    QkRegion* region = new (context) QkRegion();
    if (!region) return 1002;
    region->m_kind = QkRegion::kInfinite;
    // The region is put in the B-rep's own list before the member is set. DeleteTopology later
    // finds it by walking that list and compares each region with the member to decide whether to
    // spare it.
    PreInsert(region);
    m_infiniteRegion = region;
  }
  return 1000;
}

int32_t QkBrep::MakeTopologyFromData(QkBrepData* data, QkTA<QkAttribute*>& attributes,
                                     int option1, int option2) {
  // Any other pair is refused before the B-rep or `data` is touched; only (0, 1) reaches the
  // builder.
  if (option1 != 0 || option2 != 1) {
    qkos_ErrorMessage(1001, __FILE__, __LINE__,
                      "build options other than (0, 1) not supported by the kernel stand-in");
    return 1001;
  }
  return QkBrepBuilder::Build(*this, data, attributes);
}

int32_t QkBrep::ValidatePointers() const { return QkBrepBuilder::Validate(*this); }


namespace {

// Clears `out` first, so an early return leaves it empty, and a missing holder counts as holding
// nothing and gives 1000. Each element is cast to T unchecked, so the holder must hold only T's.
// Otherwise the holder's GetAll code is returned.
template <class T>
int32_t HeldElements(const QkOwningTopology* holder, QkTA<T*>& out) {
  out.ReSet();
  if (!holder) return 1000;
  QkTA<QkTopology*> all;
  int32_t rc = holder->GetAll(all);
  for (uint32_t i = 0; i < all.GetSize(); ++i) out.Add(static_cast<T*>(all[i]));
  // Add reports nothing, so a size below the source's means `out` could not grow.
  if (out.GetSize() != all.GetSize()) {
    qkos_ErrorMessage(1002, __FILE__, __LINE__, nullptr);
    return 1002;
  }
  return rc;
}

// Appends `value` unless present; false when the array cannot grow.
template <class T>
bool AddOnce(QkTA<T*>& out, T* value) {
  uint32_t index;
  // A null value and one already present both count as success with nothing added: adding A to [A]
  // leaves [A] and returns true.
  if (!value || out.FindElement(value, index)) return true;
  uint32_t before = out.GetSize();
  out.Add(value);
  // Success only when the add grew the array by exactly one.
  return out.GetSize() == before + 1;
}

// The owner of an element when it is of the class with identifier `id`, else null.
template <class T>
T* OwnerAs(const QkTopology* element, int32_t id) {
  QkOwningTopology* owner = element->GetOwner();
  // The kind is checked before the cast, so an owner of another class yields null rather than a
  // wrongly typed pointer.
  return owner && owner->IsKindOf(id) ? static_cast<T*>(owner) : nullptr;
}

// Reports at the caller's place and returns 1002, so callers can write return NoMemory(__FILE__,
// __LINE__).
int32_t NoMemory(const char* file, uint32_t line) {
  qkos_ErrorMessage(1002, file, line, nullptr);
  return 1002;
}

}  // namespace

// The three getters share HeldElements, so each returns its holder's elements in GetAll's order,
// and an empty list when the holder is missing.
int32_t QkBrep::GetFaces(QkTA<QkFace*>& faces) const { return HeldElements(m_faceHolder, faces); }
int32_t QkBrep::GetEdges(QkTA<QkEdge*>& edges) const { return HeldElements(m_edgeHolder, edges); }
int32_t QkBrep::GetVertices(QkTA<QkVertex*>& vertices) const {
  return HeldElements(m_vertexHolder, vertices);
}

// ---- QkBrepBuilder: holders and deletion ----------------------------------------------------

QkBrep* QkBrepBuilder::BrepOfHeld(const QkTopology* element) {
  // dynamic_cast, unlike OwnerAs, checks the owner's real type: an element owned by anything but a
  // QkBrepHolder yields null.
  const QkBrepHolder* holder = dynamic_cast<const QkBrepHolder*>(element->GetOwner());
  return holder ? holder->m_brep : nullptr;
}

namespace {

// Deletes the edge uses of a loop use's chain with their vertex uses and UV curves.
void DeleteChain(QkEdgeuse* first) {
  // `next` is read before `e` is deleted. The walk ends at a null link, at the return to `first`,
  // or after kMaxChain steps on a chain that never closes. Example: for a→b→a, a goes, then b,
  // then next equals first and the loop stops. After its deletion `first` is only compared by
  // address, never read.
  QkEdgeuse* e = first;
  for (uint32_t steps = 0; e && steps < kMaxChain; ++steps) {
    QkEdgeuse* next = e->GetNextInLoop();
    delete e->GetVertexuse();
    // The mate lies on the other loop use and may be deleted later, so its link back to this use
    // is cleared first.
    if (QkEdgeuse* mate = e->GetMate()) QkBrepBuilder::ForgetMate(mate);
    QkBrepBuilder::DeleteSlot(e);
    delete e;
    if (next == first) break;
    e = next;
  }
}

}  // namespace

void QkBrepBuilder::ForgetMate(QkEdgeuse* use) { use->m_mate = nullptr; }

void QkBrepBuilder::DeleteSlot(QkEdgeuse* use) {
  delete use->m_uvCurve;
  // The slot is emptied so the use keeps no pointer to the freed curve.
  use->m_uvCurve = nullptr;
}

void QkBrepBuilder::DeleteLoopuse(QkLoopuse* loopuse) {
  // The chain goes first, while the loop use still knows its first edge use.
  DeleteChain(loopuse->m_first);
  loopuse->m_first = nullptr;
  // Of a loop's two uses, the first one deleted only unhooks itself from its mate. The second
  // finds no mate and deletes the loop, so the loop goes once, whichever use goes first.
  if (loopuse->m_mate)
    loopuse->m_mate->m_mate = nullptr;
  else
    delete loopuse->m_loop;
  delete loopuse;
}

// Each `while (x = owner->GetList())` below ends only when deleting a child takes it out of its
// owner's list, which these loops rely on.
void QkBrepBuilder::DeleteTopology(QkBrep& brep, bool all) {
  // Regions, with their shells, face uses, loop uses and edge uses; a loop goes with the
  // second of its two uses. Wire and vertex shells hold their loop uses directly.
  uint32_t regions = brep.GetSize();
  // The count and the next link, both read before the region is deleted, bound and drive the walk.
  QkTopology* r = brep.GetList();
  for (uint32_t i = 0; i < regions && r; ++i) {
    QkTopology* nextRegion = r->GetNext();
    QkRegion* region = static_cast<QkRegion*>(r);
    while (QkShell* shell = static_cast<QkShell*>(region->GetList())) {
      if (!shell->IsFaceuseShell()) {
        while (QkTopology* child = shell->GetList()) DeleteLoopuse(static_cast<QkLoopuse*>(child));
      }
      while (shell->IsFaceuseShell() && shell->GetList()) {
        QkFaceuse* faceuse = static_cast<QkFaceuse*>(shell->GetList());
        // Whichever use of a face is met first only unhooks its loop uses' mates. The other use's
        // loop uses, met later in this shell or another, then delete the loops.
        while (QkLoopuse* loopuse = static_cast<QkLoopuse*>(faceuse->GetList()))
          DeleteLoopuse(loopuse);
        // The face's other use may sit in another shell or region, so its link back is cleared and
        // it is never left pointing at a deleted use.
        if (faceuse->m_mate) faceuse->m_mate->m_mate = nullptr;
        delete faceuse;
      }
      delete shell;
    }
    // Without `all`, the infinite region survives, emptied of its shells, as the one region a
    // reset B-rep keeps.
    if (all || region != brep.m_infiniteRegion) delete region;
    r = nextRegion;
  }
  if (all) brep.m_infiniteRegion = nullptr;

  // Faces with their surfaces, edges with their curves, vertices.
  if (brep.m_faceHolder) {
    // Faces go only after every face use is gone, since the uses point at them.
    while (QkFace* face = static_cast<QkFace*>(brep.m_faceHolder->GetList())) {
      delete face->m_surface;
      delete face;
    }
  }
  if (brep.m_edgeHolder) {
    while (QkEdge* edge = static_cast<QkEdge*>(brep.m_edgeHolder->GetList())) {
      // Uses left in the ring (not reached from a loop) go with their edge.
      while (QkTopology* use = edge->GetList()) {
        DeleteSlot(static_cast<QkEdgeuse*>(use));
        delete use;
      }
      delete edge->m_curve;
      delete edge;
    }
  }
  if (brep.m_vertexHolder) {
    while (QkVertex* vertex = static_cast<QkVertex*>(brep.m_vertexHolder->GetList())) {
      while (QkTopology* use = vertex->GetList()) delete use;
      delete vertex;
    }
  }
  // Without `all`, the empty holders stay, so the B-rep can be filled again without MakeBasics
  // allocating.
  if (all) {
    delete brep.m_faceHolder;
    delete brep.m_edgeHolder;
    delete brep.m_vertexHolder;
    brep.m_faceHolder = brep.m_edgeHolder = brep.m_vertexHolder = nullptr;
  }
}

// ---- Navigation --------------------------------------------------------------------------

QkBrep* QkRegion::GetBrep() const { return OwnerAs<QkBrep>(this, 16011); }

// Gathers the faces of every shell, each once: a face whose two uses lie in two shells of this
// region is listed once.
int32_t QkRegion::GetFaces(QkTA<QkFace*>& faces) const {
  faces.ReSet();
  QkTA<QkShell*> shells;
  GetShells(shells);
  QkTA<QkFace*> shellFaces;
  for (uint32_t i = 0; i < shells.GetSize(); ++i) {
    // Each shell's GetFaces clears `shellFaces` first, so one array serves every shell.
    shells[i]->GetFaces(shellFaces);
    for (uint32_t k = 0; k < shellFaces.GetSize(); ++k)
      if (!AddOnce(faces, shellFaces[k])) return NoMemory(__FILE__, __LINE__);
  }
  return 1000;
}

QkBrep* QkShell::GetBrep() const {
  QkRegion* region = GetRegion();
  return region ? region->GetBrep() : nullptr;
}

QkRegion* QkShell::GetRegion() const { return OwnerAs<QkRegion>(this, 16012); }

// A face with both of its uses in this shell appears once.
int32_t QkShell::GetFaces(QkTA<QkFace*>& faces) const {
  faces.ReSet();
  QkTA<QkFaceuse*> faceuses;
  GetFaceuses(faceuses);
  for (uint32_t i = 0; i < faceuses.GetSize(); ++i)
    if (!AddOnce(faces, faceuses[i]->GetFace())) return NoMemory(__FILE__, __LINE__);
  return 1000;
}

QkBrep* QkFace::GetBrep() const { return QkBrepBuilder::BrepOfHeld(this); }

int32_t QkFace::GetUpwardLoopuses(QkTA<QkLoopuse*>& loopuses) const {
  // A face without an upward use gives an empty list and 1000, not an error.
  if (!m_faceuse) {
    loopuses.ReSet();
    return 1000;
  }
  return m_faceuse->GetLoopuses(loopuses);
}

namespace {

// Something of each edge use of a face's upward loops, each once, in loop order.
template <class T, class Of>
int32_t CollectOverUpwardUses(const QkFace& face, QkTA<T*>& out, Of of) {
  // Results of `of` are added in loop order, then chain order. A null result, such as the edge of
  // an edgeless use, is skipped by AddOnce, and a vertex met by two loops is kept once.
  out.ReSet();
  QkTA<QkLoopuse*> loopuses;
  face.GetUpwardLoopuses(loopuses);
  QkTA<QkEdgeuse*> uses;
  for (uint32_t i = 0; i < loopuses.GetSize(); ++i) {
    loopuses[i]->GetEdgeuses(uses);
    for (uint32_t k = 0; k < uses.GetSize(); ++k)
      if (!AddOnce(out, of(uses[k]))) return NoMemory(__FILE__, __LINE__);
  }
  return 1000;
}

}  // namespace

int32_t QkFace::GetVertices(QkTA<QkVertex*>& vertices) const {
  // Takes the start vertex of each use with its orientation applied: a triangle's three uses give
  // its three corners, once each.
  return CollectOverUpwardUses(*this, vertices, [](QkEdgeuse* u) { return u->GetStartVertex(); });
}

int32_t QkFace::GetEdges(QkTA<QkEdge*>& edges) const {
  return CollectOverUpwardUses(*this, edges, [](QkEdgeuse* u) { return u->GetEdge(); });
}

void QkFace::GetFaceuses(QkFaceuse*& first, QkFaceuse*& second) const {
  first = m_faceuse;
  // The second is null when the face has no upward use.
  second = m_faceuse ? m_faceuse->GetOtherFaceuse() : nullptr;
}

int32_t QkFace::GetLoops(QkTA<QkLoop*>& loops) const {
  loops.ReSet();
  QkTA<QkLoopuse*> loopuses;
  GetUpwardLoopuses(loopuses);
  for (uint32_t i = 0; i < loopuses.GetSize(); ++i)
    if (!AddOnce(loops, loopuses[i]->GetLoop())) return NoMemory(__FILE__, __LINE__);
  return 1000;
}

QkShell* QkFaceuse::GetShell() const { return OwnerAs<QkShell>(this, 16013); }

// The upward use, then its mate; a missing mate is skipped, giving a one-entry list.
int32_t QkLoop::GetLoopuses(QkTA<QkLoopuse*>& loopuses) const {
  loopuses.ReSet();
  if (!m_loopuse) return 1000;
  if (!AddOnce(loopuses, m_loopuse) || !AddOnce(loopuses, m_loopuse->GetMate()))
    return NoMemory(__FILE__, __LINE__);
  return 1000;
}

// Takes the edges of the upward use's chain only, each once, even when one edge appears twice in
// the chain.
int32_t QkLoop::GetEdges(QkTA<QkEdge*>& edges) const {
  edges.ReSet();
  if (!m_loopuse) return 1000;
  QkTA<QkEdgeuse*> uses;
  m_loopuse->GetEdgeuses(uses);
  for (uint32_t i = 0; i < uses.GetSize(); ++i)
    if (!AddOnce(edges, uses[i]->GetEdge())) return NoMemory(__FILE__, __LINE__);
  return 1000;
}

QkFace* QkLoop::GetFace() const {
  QkFaceuse* faceuse = m_loopuse ? m_loopuse->GetFaceuse() : nullptr;
  return faceuse ? faceuse->GetFace() : nullptr;
}

// A loop use of a face use reaches its shell through that face use; a wire or vertex shell owns
// its loop uses directly.
QkShell* QkLoopuse::GetShell() const {
  if (QkFaceuse* faceuse = GetFaceuse()) return faceuse->GetShell();
  return OwnerAs<QkShell>(this, 16013);
}

QkFaceuse* QkLoopuse::GetFaceuse() const { return OwnerAs<QkFaceuse>(this, 16022); }

// Walks from m_first until the chain returns to it or ends at null. A chain that has not returned
// after kMaxChain steps gives 1001, and the uses gathered so far stay in the list. A vertex loop,
// whose one use links to itself, yields one entry.
int32_t QkLoopuse::GetEdgeuses(QkTA<QkEdgeuse*>& edgeuses) const {
  edgeuses.ReSet();
  QkEdgeuse* e = m_first;
  for (uint32_t steps = 0; e; ++steps) {
    if (steps >= kMaxChain) {
      qkos_ErrorMessage(1001, __FILE__, __LINE__, "the loop's chain of edge uses does not close");
      return 1001;
    }
    uint32_t before = edgeuses.GetSize();
    edgeuses.Add(e);
    // Add reports nothing; an array that did not grow by one means no memory.
    if (edgeuses.GetSize() != before + 1) return NoMemory(__FILE__, __LINE__);
    e = e->GetNextInLoop();
    if (e == m_first) break;
  }
  return 1000;
}

int QkLoopuse::IsVertexLoopuse() const {
  // A vertex loop use is one edgeless use whose next use is itself.
  return m_first && !m_first->GetEdge() && m_first->GetNextInLoop() == m_first ? 1 : 0;
}

QkBrep* QkEdge::GetBrep() const { return QkBrepBuilder::BrepOfHeld(this); }

// The first use of the edge's ring; which use that is depends on the ring's order.
QkEdgeuse* QkEdge::GetPrimaryEdgeuse() const { return static_cast<QkEdgeuse*>(GetList()); }

// Counts the uses whose loop use lies on the face's upward use, so an edge used twice by one face
// counts 2. The walk is bounded by the ring's size.
uint32_t QkEdge::GetNumberFaceOccurances(const QkFace* face) const {
  if (!face) return 0;
  uint32_t count = 0;
  const QkTopology* use = GetList();
  for (uint32_t i = 0; i < GetSize() && use; ++i, use = use->GetNext()) {
    const QkLoopuse* loopuse = static_cast<const QkEdgeuse*>(use)->GetLoopuse();
    if (loopuse && loopuse->GetFaceuse() && loopuse->GetFaceuse() == face->GetUpwardFaceuse())
      ++count;
  }
  return count;
}

// Returns the first such use in ring order, or null when the face's upward use holds none.
QkEdgeuse* QkEdge::GetEdgeuseOfFace(const QkFace* face) const {
  if (!face) return nullptr;
  QkTopology* use = GetList();
  for (uint32_t i = 0; i < GetSize() && use; ++i, use = use->GetNext()) {
    QkEdgeuse* e = static_cast<QkEdgeuse*>(use);
    QkLoopuse* loopuse = e->GetLoopuse();
    if (loopuse && loopuse->GetFaceuse() && loopuse->GetFaceuse() == face->GetUpwardFaceuse())
      return e;
  }
  return nullptr;
}

QkShell* QkEdgeuse::GetShell() const { return m_loopuse ? m_loopuse->GetShell() : nullptr; }

QkEdge* QkEdgeuse::GetEdge() const { return OwnerAs<QkEdge>(this, 16016); }

QkVertex* QkEdgeuse::GetStartVertex() const {
  // A use against the edge starts at the edge's end. An edgeless use of a vertex loop starts at
  // its vertex use's vertex.
  if (QkEdge* edge = GetEdge())
    return m_orientation == QK_OR_OPPOSITE ? edge->GetEndVertex() : edge->GetStartVertex();
  return m_vertexuse ? m_vertexuse->GetVertex() : nullptr;
}

// When the use has a mate and its face use's orientation is not QK_OR_SAME, the mate's slot is
// returned, so the pair shares one UV curve stored once. A use with no mate, or on a face use
// oriented SAME, gets its own slot.
QkBSplineCurve* const* QkEdgeuse::SharedCurveSlot() const {
  const QkFaceuse* faceuse = m_loopuse ? m_loopuse->GetFaceuse() : nullptr;
  if (m_mate && faceuse && faceuse->GetOrientation() != QK_OR_SAME) return &m_mate->m_uvCurve;
  return &m_uvCurve;
}

QkBrep* QkVertex::GetBrep() const { return QkBrepBuilder::BrepOfHeld(this); }

QkShell* QkVertexuse::GetShell() const {
  QkEdgeuse* use = GetEdgeuse();
  return use ? use->GetShell() : nullptr;
}

QkVertex* QkVertexuse::GetVertex() const { return OwnerAs<QkVertex>(this, 16021); }

QkEdgeuse* QkVertexuse::GetEdgeuse() const {
  // The property is checked by kind before the cast; a property of any other kind yields null.
  return m_property && m_property->IsKindOf(16005) ? static_cast<QkEdgeuse*>(m_property)
                                                   : nullptr;
}

QkFaceuse* QkVertexuse::GetFaceuse() const {
  QkEdgeuse* use = GetEdgeuse();
  QkLoopuse* loopuse = use ? use->GetLoopuse() : nullptr;
  return loopuse ? loopuse->GetFaceuse() : nullptr;
}
