// The shell exporter: kernel regions and shells as Gexa bodies and shells.
#include "ZvRuvoShellExporter.h"

#include "qk/QkBrep.h"
#include "qk/QkCurve.h"
#include "qk/QkTArray.h"
#include "ZvGexaCurve.h"
#include "ZvGexaShellSorter.h"
#include "ZvGexaSurface.h"
#include "ZvRuvoConversions.h"
#include "ZvRuvoExportTrace.h"
#include "ZvRuvoToGexaObject.h"
#include "ZvRuvoTrimmingTools.h"
#include "ZvShieldVector.h"
#include "ZvStdSet.h"

namespace {

// The container's growth status, traced when it failed.
template <class Container>
ZvResultCode Grown(const Container& container) {
  // IsOkay reports whether the container's last growth succeeded; any failure code it gives is
  // traced and returned as ZV_OUT_OF_MEMORY, so each push_back or insert below is followed by this
  // check.
  ZvResultCode rc = container.IsOkay();
  if (rc != ZV_OK) ZV_RTG_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

// The face's uses are written flipped when the face runs against its surface: its Gexa face
// runs with the surface.
bool RunsAgainstSurface(const QkFace* face) { return face->GetSense() == QK_OR_OPPOSITE; }

// The total number of loop uses of the store, to see whether a repair added any.
uint32_t CountLoopUses(const ZvGexaSolidComponents& store) {
  // Sums the edge uses of every loop in the store; loops of 4 and 3 uses give 7. A repair that
  // bridges a hole adds uses, so a larger count afterwards shows that it did.
  uint32_t count = 0;
  for (uint32_t i = 0; i < store.GetNumberLoops(); ++i)
    count += store.GetLoop(i)->p_edge_uses.size();
  return count;
}

// Only the vertices at which the loops' curves in (u, v) end apart, within their tolerance,
// keep it: every other vertex is written exact, as it was before tolerant joints were kept.
ZvResultCode KeepJointTolerances(ZvGexaSolidComponents& store,
                                 const ZvStdSet<uint32_t>& joints) {
  // Every vertex not named in `joints` is set to tolerance 0, overwriting what ConvertVertex
  // copied from the kernel. With an empty set, which is what the caller passes when no (u, v)
  // repair ran, every vertex ends up exact.
  for (uint32_t v = 0; v < store.GetNumberVertices(); ++v)
    if (joints.find(v) == joints.end()) ZV_RTG_CHECK(store.SetVertexTolerance(v, 0.0));
  return ZV_OK;
}

template <class Map>
void Empty(Map& map) {
  // Swapping with a fresh local map leaves `map` empty; the old entries are destroyed with the
  // local on return.
  Map empty;
  map.swap(empty);
}

}  // namespace

// The context is not used; only the converter reference and the lost-face flag are kept.
ZvRuvoShellExporter::ZvRuvoShellExporter(const QkContext& context, ZvRuvoToGexaObject& conv)
    : converter(conv), p_lost_faces(false) {
  (void)context;
}

ZvRuvoShellExporter::~ZvRuvoShellExporter() {}

// `answer` is true only when every face use's mate exists and lies in this same shell, as for a
// sheet whose two sides both bound one region. It stops at the first use whose mate is missing or
// elsewhere. A shell with no face uses gives true. The shell must be a face-use shell.
ZvResultCode IsTwoSidedShell(const QkShell* shell, bool& answer) {
  ZV_RTG_REQUIRE(shell && shell->IsFaceuseShell());
  QkTA<QkFaceuse*> uses;
  ZV_RTG_CHECK(shell->GetFaceuses(uses));
  answer = true;
  for (uint32_t i = 0; i < uses.GetSize(); ++i) {
    const QkFaceuse* mate = uses[i]->GetOtherFaceuse();
    if (!mate || mate->GetShell() != shell) {
      answer = false;
      return ZV_OK;
    }
  }
  return ZV_OK;
}

// Only the numbers of face uses are compared, not which faces they belong to.
bool HaveSameFaceuseCount(const QkShell* a, const QkShell* b) {
  QkTA<QkFaceuse*> ua, ub;
  a->GetFaceuses(ua);
  b->GetFaceuses(ub);
  return ua.GetSize() == ub.GetSize();
}

// Wraps one face, with the given sense, in a shell and then in a body. The body is a solid when
// that single face closes on itself, and otherwise an open shell. It is appended to `bodies`.
ZvResultCode MakeOneFaceBrep(const ZvGexaSolidComponents& store, unsigned int face,
                             bool orientation, ZvStdVector<ZvGexaBrep*>& bodies) {
  ZvStdAutoPtr<ZvGexaShell> shell(new ZvGexaShell(store));
  if (!shell.get()) ZV_RTG_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZvGexaOrientedFaces records;
  records.push_back(ZvStdPair<unsigned, bool>(face, orientation));
  ZV_RTG_CHECK(Grown(records));
  ZV_RTG_CHECK(shell->SetFaces(records));
  ZvStdAutoPtr<ZvGexaBrep> body(new ZvGexaBrep(store));
  if (!body.get()) ZV_RTG_FAIL_WITH(ZV_OUT_OF_MEMORY);
  if (shell->IsClosed()) {
    ZV_RTG_CHECK(body->Create(shell.get(), true, true));
  } else {
    ZV_RTG_CHECK(body->CreateOpenShell(shell.get()));
  }
  // The body leaves its guard only after the list has accepted it.
  bodies.push_back(body.get());
  ZV_RTG_CHECK(Grown(bodies));
  body.release();
  return ZV_OK;
}

// Tries the shell-by-shell conversion first and falls back to writing every face on its own. It
// then copies the B-rep's attributes, runs the (u, v) repairs if the converter asks for synced
// curves, and resets vertex tolerances. Each call starts with the lost-face flag cleared.
ZvResultCode ZvRuvoShellExporter::ConvertBrep(const QkBrep* brep, ZvGexaAbstractSolid*& solid) {
  if (!brep) ZV_RTG_FAIL_WITH(ZV_FAIL);
  if (!components.HasBody()) ZV_RTG_FAIL_WITH(ZV_OUT_OF_MEMORY);
  p_lost_faces = false;
  ZvStdAutoPtr<ZvGexaAbstractSolid> made;
  bool exploded = false;
  // Any failure of the structured conversion discards its partial solid and takes the face-by-face
  // road.
  if (ConvertBrepInternal(brep, made) != ZV_OK) {
    made.reset();
    ZV_RTG_CHECK(ConvertExplodedBrep(brep, made));
    QkTA<QkFace*> faces;
    brep->GetFaces(faces);
    // A B-rep with faces that had to be written face by face lost its shells.
    exploded = faces.GetSize() > 0;
  }
  ZV_RTG_CHECK(converter.ConvertQkAttributes(brep, made.get()));
  bool holes = false;
  ZvGexaSolidComponents& store = made->GetComponents();
  // FixUVHoles fills this set with the tolerant joints it keeps. When the repair branch is skipped
  // the set stays empty.
  ZvStdSet<uint32_t> joints;
  if (converter.GetRequiresSyncedUVCurves() && ZvRuvoTrimmingTools::AreUVCurvesPresent(brep)) {
    // Any hole the repair had to bridge or could not close is reported (2352), the solid kept:
    // the kernel's loops did not close in (u, v) as they came.
    const uint32_t before = CountLoopUses(store);
    bool unfixed = false;
    ZV_RTG_CHECK(store.FixUVHoles(unfixed, &joints));
    // A hole counts as a problem if the repair left one unfixed or if it added loop uses; 12 uses
    // before and 13 after means a bridge was inserted.
    holes = unfixed || CountLoopUses(store) != before;
    ZV_RTG_CHECK(store.FixUVParameterization());
  }
  ZV_RTG_CHECK(KeepJointTolerances(store, joints));
  // The solid is handed out before the warning, so the caller owns it even when
  // kZvExportedWithProblems is returned.
  solid = made.release();
  if (exploded || holes || p_lost_faces) {
    ZV_RTG_REPORT(kZvExportedWithProblems);
    return kZvExportedWithProblems;
  }
  return ZV_OK;
}

// Sorting starts from the B-rep's infinite region. No bodies and no shells is a failure. A single
// body with no loose shells is returned as it is. Any other mix is gathered into one non-manifold
// B-rep over the components of the first body, or of the first shell when there are no bodies.
ZvResultCode ZvRuvoShellExporter::ConvertBrepInternal(const QkBrep* brep,
                                                      ZvStdAutoPtr<ZvGexaAbstractSolid>& out) {
  BodyList bodies;
  ShellList shells;
  ZvShieldVector<ZvGexaBrep> bodiesGuard(bodies);
  ZvShieldVectorShellAndFlag shellsGuard(shells);
  ZV_RTG_CHECK(SortThroughVoidRegion(brep->GetInfiniteRegion(), nullptr, bodies, shells));
  if (bodies.size() == 0 && shells.size() == 0) ZV_RTG_FAIL_WITH(ZV_FAIL);
  if (bodies.size() == 1 && shells.size() == 0) {
    out.reset(bodies[0]);
    bodiesGuard.Release();
    return ZV_OK;
  }
  const ZvGexaSolidComponents& store =
      bodies.size() > 0 ? bodies[0]->GetComponents() : shells[0].first->GetComponents();
  ZvStdAutoPtr<ZvGexaNMTBrep> nmt(new ZvGexaNMTBrep(store));
  if (!nmt.get()) ZV_RTG_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_RTG_CHECK(nmt->Create(bodies, shells));
  out.reset(nmt.release());
  return ZV_OK;
}

// Each face becomes an open face of one body. The face, edge and vertex maps are emptied before
// every face, so an edge shared by two faces is written twice and the faces share no topology.
ZvResultCode ZvRuvoShellExporter::ConvertExplodedBrep(const QkBrep* brep,
                                                      ZvStdAutoPtr<ZvGexaAbstractSolid>& out) {
  ZvStdAutoPtr<ZvGexaBrep> body(new ZvGexaBrep(components));
  if (!body.get()) ZV_RTG_FAIL_WITH(ZV_OUT_OF_MEMORY);
  QkTA<QkFace*> faces;
  ZV_RTG_CHECK(brep->GetFaces(faces));
  for (uint32_t i = 0; i < faces.GetSize(); ++i) {
    Empty(faceMap);
    Empty(edgeMap);
    Empty(vertexMap);
    unsigned int index = 0;
    ZV_RTG_CHECK(ConvertFace(faces[i], index));
    ZV_RTG_CHECK(body->AddOpenFace(index, true));
  }
  out.reset(body.release());
  return ZV_OK;
}

// Handles each face-use shell of the region, skipping `leftOut`, the shell through which the
// region was entered. Two-sided sheets are split into pieces. Closed shells lead across to the
// regions they bound. Faces with both uses in the shell become one-face bodies.
ZvResultCode ZvRuvoShellExporter::SortThroughVoidRegion(const QkRegion* region,
                                                        const QkShell* leftOut,
                                                        BodyList& bodies, ShellList& shells) {
  ZV_RTG_REQUIRE(region);
  QkTA<QkShell*> regionShells;
  ZV_RTG_CHECK(region->GetShells(regionShells));
  ZvStdAutoPtr<ZvGexaBrep> openBody(new ZvGexaBrep(components));
  if (!openBody.get()) ZV_RTG_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (uint32_t i = 0; i < regionShells.GetSize(); ++i) {
    const QkShell* shell = regionShells[i];
    if (!shell->IsFaceuseShell() || shell == leftOut) continue;
    bool twoSided = false;
    ZV_RTG_CHECK(IsTwoSidedShell(shell, twoSided));
    if (twoSided) {
      ZvStdVector<ZvGexaShell*> pieces;
      ZvShieldVector<ZvGexaShell> piecesGuard(pieces);
      ZV_RTG_CHECK(ConvertOpenShell(shell, pieces));
      for (uint32_t k = 0; k < pieces.size(); ++k) {
        ZvGexaShell* piece = pieces[k];
        // The piece is taken out of piecesGuard's list so the guard does not delete it; in the
        // else branch pieceGuard deletes it once its faces have been written as bodies.
        pieces[k] = nullptr;
        // A sheet closed on itself (a whole sphere as one face) cannot be an open shell: its
        // faces become bodies of their own, as those of a non-manifold sheet do.
        if (piece->IsManifold() && !piece->IsClosed()) {
          ZV_RTG_CHECK(openBody->AddOpenShell(piece, false));
        } else {
          ZvStdAutoPtr<ZvGexaShell> pieceGuard(piece);
          ZV_RTG_CHECK(ConvertNMTShellToManifoldShells(piece, bodies));
        }
      }
    } else {
      ZV_RTG_CHECK(ProcessClosedShellInVoidRegion(region, shell, bodies, shells));
      ZV_RTG_CHECK(ProcessNMTFaces(region, shell, bodies));
    }
  }
  // The shared open body is kept only if some piece went into it; otherwise its guard deletes it.
  if (openBody->GetOpenShells().size() > 0) {
    bodies.push_back(openBody.get());
    ZV_RTG_CHECK(Grown(bodies));
    openBody.release();
  }
  return ZV_OK;
}

// For each face use, finds the shell holding its mate. Each such shell other than the start is
// appended once, together with its region, so regions[k] is the region of shells[k]. For a box in
// the void region, every mate lies in the box's inside shell, which gives one region and one
// shell.
ZvResultCode ZvRuvoShellExporter::WalkThroughShellToFlipRegion(
    const QkShell* shell, ZvStdVector<const QkRegion*>& regions,
    ZvStdVector<const QkShell*>& shells) {
  if (!shell->IsFaceuseShell()) ZV_RTG_FAIL_WITH(ZV_FAIL);
  ZvStdSet<const QkShell*> visited;
  visited.insert(shell);
  ZV_RTG_CHECK(Grown(visited));
  QkTA<QkFaceuse*> uses;
  ZV_RTG_CHECK(shell->GetFaceuses(uses));
  for (uint32_t i = 0; i < uses.GetSize(); ++i) {
    const QkFaceuse* mate = uses[i]->GetOtherFaceuse();
    ZV_RTG_REQUIRE(mate);
    const QkShell* across = mate->GetShell();
    ZV_RTG_REQUIRE(across);
    if (visited.find(across) != visited.end()) continue;
    visited.insert(across);
    ZV_RTG_CHECK(Grown(visited));
    const QkRegion* region = across->GetRegion();
    ZV_RTG_REQUIRE(region);
    regions.push_back(region);
    ZV_RTG_CHECK(Grown(regions));
    shells.push_back(across);
    ZV_RTG_CHECK(Grown(shells));
  }
  return ZV_OK;
}

// For each region across the shell, its bounding shell becomes the outer shell of a new body when
// manifold, and a loose shell otherwise. The region's other shells are cavities. Each cavity whose
// far side is exactly one shell with the same number of face uses becomes a void of that body, and
// any other becomes a loose non-manifold shell. The regions beyond each cavity are sorted
// recursively, entered with the cavity's far shell left out.
ZvResultCode ZvRuvoShellExporter::ProcessClosedShellInVoidRegion(const QkRegion* region,
                                                                 const QkShell* shell,
                                                                 BodyList& bodies,
                                                                 ShellList& shells) {
  (void)region;
  ZvStdVector<const QkRegion*> across;
  ZvStdVector<const QkShell*> acrossShells;
  ZV_RTG_CHECK(WalkThroughShellToFlipRegion(shell, across, acrossShells));
  ZV_RTG_REQUIRE(across.size() == acrossShells.size());
  for (uint32_t d = 0; d < across.size(); ++d) {
    ZvStdAutoPtr<ZvGexaShell> outer;
    ZV_RTG_CHECK(ConvertClosedShell(acrossShells[d], outer));
    ZvStdAutoPtr<ZvGexaBrep> body;
    if (outer->IsManifold()) {
      body.reset(new ZvGexaBrep(components));
      if (!body.get()) ZV_RTG_FAIL_WITH(ZV_OUT_OF_MEMORY);
      ZV_RTG_CHECK(body->Create(outer.release(), false, false));
    } else {
      shells.push_back(ZvStdPair<ZvGexaShell*, bool>(outer.get(), false));
      ZV_RTG_CHECK(Grown(shells));
      outer.release();
    }
    QkTA<QkShell*> inner;
    ZV_RTG_CHECK(across[d]->GetShells(inner));
    for (uint32_t g = 0; g < inner.GetSize(); ++g) {
      const QkShell* cavity = inner[g];
      if (cavity == acrossShells[d]) continue;
      ZvStdVector<const QkRegion*> beyond;
      ZvStdVector<const QkShell*> beyondShells;
      ZV_RTG_CHECK(WalkThroughShellToFlipRegion(cavity, beyond, beyondShells));
      ZV_RTG_REQUIRE(beyond.size() == beyondShells.size());
      // A cavity of 6 face uses facing one shell of 6 uses becomes a void. Facing two shells, as
      // when two solids touch the cavity, or with no manifold body, it becomes a loose shell.
      if (body.get() && beyondShells.size() == 1 &&
          HaveSameFaceuseCount(beyondShells[0], cavity)) {
        ZvStdAutoPtr<ZvGexaShell> voidShell;
        ZV_RTG_CHECK(ConvertClosedShell(beyondShells[0], voidShell));
        ZV_RTG_CHECK(body->AddVoidShell(voidShell.release(), true, false));
      } else {
        ZvStdAutoPtr<ZvGexaShell> nmt;
        ZV_RTG_CHECK(ConvertNMTShell(cavity, nmt));
        shells.push_back(ZvStdPair<ZvGexaShell*, bool>(nmt.get(), false));
        ZV_RTG_CHECK(Grown(shells));
        nmt.release();
      }
      for (uint32_t k = 0; k < beyond.size(); ++k)
        ZV_RTG_CHECK(SortThroughVoidRegion(beyond[k], beyondShells[k], bodies, shells));
    }
    if (body.get()) {
      bodies.push_back(body.get());
      ZV_RTG_CHECK(Grown(bodies));
      body.release();
    }
  }
  return ZV_OK;
}

// Picks face uses whose mate lies in this same shell, like a fin inside the void. The
// opposite-oriented use of each pair is skipped so the face is written once, as a one-face body. A
// face that fails is reported and flagged, and the loop goes on; the method itself returns ZV_OK.
ZvResultCode ZvRuvoShellExporter::ProcessNMTFaces(const QkRegion* region, const QkShell* shell,
                                                  BodyList& bodies) {
  (void)region;
  QkTA<QkFaceuse*> uses;
  ZV_RTG_CHECK(shell->GetFaceuses(uses));
  for (uint32_t i = 0; i < uses.GetSize(); ++i) {
    const QkFaceuse* use = uses[i];
    const QkFaceuse* mate = use->GetOtherFaceuse();
    if (!mate || mate->GetShell() != shell || use->GetOrientation() == QK_OR_OPPOSITE) continue;
    unsigned int index = 0;
    ZvResultCode rc = ConvertFace(use->GetFace(), index);
    if (rc == ZV_OK)
      rc = MakeOneFaceBrep(components, index,
                           (use->GetOrientation() == QK_OR_SAME) != RunsAgainstSurface(use->GetFace()),
                           bodies);
    if (rc != ZV_OK) {
      // The face is lost; the B-rep is delivered with a warning.
      ZV_RTG_REPORT(rc);
      p_lost_faces = true;
    }
  }
  return ZV_OK;
}

// With `skipConverted`, faces already written earlier are left out, by this shell or another, so
// each face enters only the first shell that reaches it. Without it, a face met again reuses its
// index. The sense is the XOR of the use's orientation and the face's sense against its surface.
ZvResultCode ZvRuvoShellExporter::ConvertShellFaces(const QkShell* shell, bool skipConverted,
                                                    ZvStdAutoPtr<ZvGexaShell>& out) {
  QkTA<QkFaceuse*> uses;
  ZV_RTG_CHECK(shell->GetFaceuses(uses));
  ZvGexaOrientedFaces records;
  ZvStdSet<unsigned int> taken;
  for (uint32_t i = 0; i < uses.GetSize(); ++i) {
    const QkFace* face = uses[i]->GetFace();
    if (skipConverted) {
      if (faceMap.find(face) != faceMap.end()) continue;
    }
    unsigned int index = 0;
    ZV_RTG_CHECK(ConvertFace(face, index));
    if (skipConverted) {
      if (taken.find(index) != taken.end()) continue;
      taken.insert(index);
      ZV_RTG_CHECK(Grown(taken));
    }
    // A use of orientation opposite on a face that runs against its surface gives false != true,
    // so the record's sense is true.
    const bool sense =
        (uses[i]->GetOrientation() == QK_OR_SAME) != RunsAgainstSurface(face);
    records.push_back(ZvStdPair<unsigned, bool>(index, sense));
    ZV_RTG_CHECK(Grown(records));
  }
  ZvStdAutoPtr<ZvGexaShell> made(new ZvGexaShell(components));
  if (!made.get()) ZV_RTG_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_RTG_CHECK(made->SetFaces(records));
  out.reset(made.release());
  return ZV_OK;
}

ZvResultCode ZvRuvoShellExporter::ConvertClosedShell(const QkShell* shell,
                                                     ZvStdAutoPtr<ZvGexaShell>& out) {
  // Every face use of the shell is recorded, including faces met before.
  ZV_RTG_CHECK(ConvertShellFaces(shell, false, out));
  return ZV_OK;
}

ZvResultCode ZvRuvoShellExporter::ConvertNMTShell(const QkShell* shell,
                                                  ZvStdAutoPtr<ZvGexaShell>& out) {
  // Faces already converted are skipped, so the loose shell holds only faces no earlier shell
  // took.
  ZV_RTG_CHECK(ConvertShellFaces(shell, true, out));
  return ZV_OK;
}

ZvResultCode ZvRuvoShellExporter::ConvertOpenShell(const QkShell* shell,
                                                   ZvStdVector<ZvGexaShell*>& shells) {
  QkTA<QkFaceuse*> uses;
  ZV_RTG_CHECK(shell->GetFaceuses(uses));
  ZvGexaOrientedFaces records;
  for (uint32_t i = 0; i < uses.GetSize(); ++i) {
    // Only the same-oriented uses of the sheet are written, so each sheet face appears once with
    // its surface-relative sense.
    if (uses[i]->GetOrientation() != QK_OR_SAME) continue;
    unsigned int index = 0;
    ZV_RTG_CHECK(ConvertFace(uses[i]->GetFace(), index));
    records.push_back(ZvStdPair<unsigned, bool>(index, !RunsAgainstSurface(uses[i]->GetFace())));
    ZV_RTG_CHECK(Grown(records));
  }
  // The recorded faces are passed to SortFacesIntoShells, which fills `shells`.
  ZV_RTG_CHECK(SortFacesIntoShells(components, records, shells));
  return ZV_OK;
}

ZvResultCode ZvRuvoShellExporter::ConvertNMTShellToManifoldShells(ZvGexaShell* shell,
                                                                  BodyList& bodies) {
  // Each face of the shell becomes a one-face body with the sense it had in the shell.
  const ZvGexaOrientedFaces& faces = shell->GetFaces();
  for (uint32_t i = 0; i < faces.size(); ++i)
    ZV_RTG_CHECK(
        MakeOneFaceBrep(shell->GetComponents(), faces[i].first, faces[i].second, bodies));
  return ZV_OK;
}

// Results are memoized per kernel face in faceMap. The surface is converted once, the loops are
// written with the face's flip, and the attributes are attached.
ZvResultCode ZvRuvoShellExporter::ConvertFace(const QkFace* face, unsigned int& index) {
  const auto* found = faceMap.find(face);
  if (found != faceMap.end()) {
    index = found->second;
    return ZV_OK;
  }
  ZvGexaSurface* converted = nullptr;
  ZV_RTG_CHECK(converter.ConvertQkFaceSurface(face, converted));
  ZvStdAutoPtr<ZvGexaSurface> surface(converted);
  const bool flip = RunsAgainstSurface(face);
  QkTA<QkLoopuse*> loopuses;
  ZV_RTG_CHECK(face->GetUpwardLoopuses(loopuses));
  ZvStdVector<uint32_t> loops;
  for (uint32_t i = 0; i < loopuses.GetSize(); ++i) {
    unsigned int loop = 0;
    ZV_RTG_CHECK(ConvertLoop(loopuses[i], surface.get(), flip, loop));
    loops.push_back(loop);
    ZV_RTG_CHECK(Grown(loops));
  }
  ZvGexaAttribute* chain = nullptr;
  ZvResultCode rc = converter.ConvertQkAttributes(face, chain);
  // On failure the store has not yet taken the chain, so it is deleted here.
  if (rc != ZV_OK) {
    delete chain;
    ZV_RTG_FAIL_WITH(rc);
  }
  // The store takes the surface and the chain whatever the outcome.
  ZV_RTG_CHECK(components.AddNewFace(surface.release(), true, true, loops, face->GetTolerance(),
                                     chain, index));
  faceMap[face] = index;
  ZV_RTG_CHECK(Grown(faceMap));
  return ZV_OK;
}

ZvResultCode ZvRuvoShellExporter::ConvertLoop(const QkLoopuse* loopuse,
                                              const ZvGexaSurface* surface, bool flip,
                                              unsigned int& index) {
  // The loop record is created before its edges, since AddLoopEdge appends to it by index.
  uint32_t loop = 0;
  ZV_RTG_CHECK(components.AddLoop(loop));
  index = loop;
  QkTA<QkEdgeuse*> uses;
  ZV_RTG_CHECK(loopuse->GetEdgeuses(uses));
  const uint32_t n = uses.GetSize();
  for (uint32_t j = 0; j < n; ++j) {
    // For a flipped face the uses are walked backwards and each one's direction is inverted. With
    // n = 4 the order is 3, 2, 1, 0, and a same-oriented use becomes backward.
    const QkEdgeuse* use = uses[flip ? n - 1 - j : j];
    const QkEdge* edge = use->GetEdge();
    if (!edge) {
      // A loop of one vertex.
      ZV_RTG_REQUIRE(use->GetStartVertex());
      unsigned int vertex = 0;
      ZV_RTG_CHECK(ConvertVertex(use->GetStartVertex(), vertex));
      ZV_RTG_CHECK(components.AddLoopEdge(loop, false, vertex, true));
      continue;
    }
    unsigned int edgeIndex = 0;
    ZV_RTG_CHECK(ConvertEdge(edge, edgeIndex));
    const bool forward = (use->GetOrientation() == QK_OR_SAME) != flip;
    ZvStdVector<ZvGexaCurve*> uvCurves;
    const QkBSplineCurve* uv = use->GetUVTrimCurve();
    // A (u, v) curve is written only when the use has one and the surface reports a correct NURBS
    // parameterization. It is reversed to match the use's written direction.
    if (surface->NurbsParameterizationCorrect() && uv) {
      ZvGexaCurve* converted = nullptr;
      ZV_RTG_CHECK(converter.ConvertQkCurve(uv, uv->GetNaturalInterval(), converted));
      ZvStdAutoPtr<ZvGexaCurve> curve(converted);
      if (!forward) {
        ZvGexaCurve* reversed = nullptr;
        ZV_RTG_CHECK(curve->MakeReversedCopy(reversed));
        curve.reset(reversed);
      }
      uvCurves.push_back(curve.get());
      ZV_RTG_CHECK(Grown(uvCurves));
      curve.release();
    }
    // The store takes the curves whatever the outcome.
    ZV_RTG_CHECK(components.AddLoopEdge(loop, true, edgeIndex, forward, uvCurves, true));
  }
  return ZV_OK;
}

// Results are memoized per kernel edge. The curve is converted over the edge's interval, and the
// end vertices are converted before the edge record is added.
ZvResultCode ZvRuvoShellExporter::ConvertEdge(const QkEdge* edge, unsigned int& index) {
  const auto* found = edgeMap.find(edge);
  if (found != edgeMap.end()) {
    index = found->second;
    return ZV_OK;
  }
  ZvGexaCurve* converted = nullptr;
  ZV_RTG_CHECK(converter.ConvertQkCurve(edge->GetCurve(), edge->GetInterval(), converted));
  ZvStdAutoPtr<ZvGexaCurve> curve(converted);
  const QkVertex* startVertex = edge->GetStartVertex();
  ZV_RTG_REQUIRE(startVertex);
  unsigned int start = 0, end = 0;
  ZV_RTG_CHECK(ConvertVertex(startVertex, start));
  ZV_RTG_CHECK(ConvertVertex(edge->GetOtherVertex(startVertex), end));
  ZV_RTG_CHECK(components.AddEdge(start, curve.release(), true, end, edge->GetTolerance(), index));
  edgeMap[edge] = index;
  ZV_RTG_CHECK(Grown(edgeMap));
  return ZV_OK;
}

// Results are memoized per kernel vertex. The kernel tolerance copied here may later be reset to 0
// by KeepJointTolerances in ConvertBrep.
ZvResultCode ZvRuvoShellExporter::ConvertVertex(const QkVertex* vertex, unsigned int& index) {
  ZV_RTG_REQUIRE(vertex);
  const auto* found = vertexMap.find(vertex);
  if (found != vertexMap.end()) {
    index = found->second;
    return ZV_OK;
  }
  ZV_RTG_CHECK(components.AddVertex(ZvConvertPoint(vertex->GetPoint()), index));
  // A tolerant vertex (the edges meeting there end apart within its tolerance, as their curves
  // in (u, v) do) stays one.
  ZV_RTG_CHECK(components.SetVertexTolerance(index, vertex->GetTolerance()));
  vertexMap[vertex] = index;
  ZV_RTG_CHECK(Grown(vertexMap));
  return ZV_OK;
}
