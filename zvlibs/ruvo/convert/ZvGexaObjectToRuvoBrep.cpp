// The worker's B-rep conversions: a Gexa B-rep through one shell convertor, a non-manifold
// B-rep as manifold pieces merged back into one kernel B-rep.
#include <new>

#include "qk/QkAttribute.h"
#include "qk/QkBrep.h"
#include "qk/QkMerge.h"
#include "ZvGexaBrep.h"
#include "ZvGexaObjectToRuvo.h"
#include "ZvGexaShell.h"
#include "ZvRuvoAttributes.h"
#include "ZvRuvoBrepMerge.h"
#include "ZvRuvoConvertTrace.h"
#include "ZvRuvoShellConvertor.h"

namespace {

// The markup value of a kernel object; false when it carries none.
bool MarkupOf(const QkAObject* object, int32_t& value) {
  // Only the first long element is read. A markup attribute with no long elements counts as no
  // markup.
  const QkAttribute* markup = object->FindAttribute(ZV_ATTRIBUTE_SHELL_MARKUP);
  if (markup == nullptr || markup->GetNumLongElements() < 1) return false;
  value = markup->GetLongElementsAddress()[0];
  return true;
}

// Converts one Gexa B-rep with markup on into a piece, its pointers checked.
ZvResultCode ConvertPiece(ZvGexaObjectToRuvo& worker, const ZvGexaSolidComponents& store,
                          const ZvGexaBrep* brep, QkBrep*& piece) {
  piece = nullptr;
  // Each piece gets a fresh convertor, but every piece of one non-manifold B-rep uses the same
  // component store.
  ZvRuvoShellConvertor convertor(worker, store);
  // Markup is switched on before ConvertBrep, so the piece's edges and vertices carry the values
  // that ZvNonManifoldMergeBreps later pairs across pieces.
  convertor.MarkupEdgesAndVertices();
  ZV_RGO_CHECK(convertor.ConvertBrep(brep, piece));
  // A piece that fails the pointer check is deleted and reset to null, so the caller never
  // receives it.
  ZvResultCode rc = piece->ValidatePointers();
  if (rc != ZV_OK) {
    delete piece;
    piece = nullptr;
    ZV_RGO_FAIL_WITH(rc);
  }
  return ZV_OK;
}

// Removes every markup attribute from the objects.
template <class T>
void RemoveMarkup(QkTA<T*>& objects) {
  for (uint32_t i = 0; i < objects.GetSize(); ++i) {
    T* object = objects.GetDataArray()[i];
    // Loops until no markup is left, in case an object carries several. A failed remove breaks
    // out, because FindAttribute would keep finding the same attribute.
    while (QkAttribute* markup = object->FindAttribute(ZV_ATTRIBUTE_SHELL_MARKUP)) {
      if (object->RemoveAttribute(markup, 0) != ZV_OK) break;
    }
  }
}

// Map from markup value to the object of A that carries it; 1001 for an object without one.
template <class T>
ZvResultCode MapByMarkup(QkTA<T*>& objects, ZvStdMap<int32_t, T*>& map) {
  for (uint32_t i = 0; i < objects.GetSize(); ++i) {
    int32_t value = 0;
    if (!MarkupOf(objects.GetDataArray()[i], value)) ZV_RGO_FAIL_WITH(ZV_FAIL);
    // When two objects share a value, the later one replaces the earlier in the map.
    map[value] = objects.GetDataArray()[i];
    if (map.IsOkay() != ZV_OK) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  return ZV_OK;
}

template <class T>
ZvResultCode RelateByMarkup(QkMerge& merge, QkTA<T*>& objects, ZvStdMap<int32_t, T*>& map) {
  for (uint32_t i = 0; i < objects.GetSize(); ++i) {
    int32_t value = 0;
    if (!MarkupOf(objects.GetDataArray()[i], value)) ZV_RGO_FAIL_WITH(ZV_FAIL);
    // Objects of B whose value has no match in A are left unrelated, which is not an error.
    auto* entry = map.find(value);
    if (entry == map.end()) continue;
    ZV_RGO_CHECK(merge.GetTopologyIntersector().Relate(entry->second, objects.GetDataArray()[i]));
  }
  return ZV_OK;
}

// The angle argument given, together with A's tolerance, to both QkMerge constructions in this
// file.
constexpr double kMergeAngle = 0.3490658503988659;

}  // namespace

ZvResultCode ZvGexaObjectToRuvo::ConvertBrep(const ZvGexaBrep* brep, QkBrep*& result) {
  result = nullptr;
  if (brep == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  // Uses the B-rep's own component store and switches on no markup, unlike the pieces of
  // ConvertNMTBrep.
  ZvRuvoShellConvertor convertor(*this, brep->GetComponents());
  QkBrep* made = nullptr;
  ZV_RGO_CHECK(convertor.ConvertBrep(brep, made));
  ZvResultCode rc = made->ValidatePointers();
  if (rc != ZV_OK) {
    delete made;
    ZV_RGO_FAIL_WITH(rc);
  }
  result = made;
  return ZV_OK;
}

ZvResultCode ZvGexaObjectToRuvo::ConvertBrep(const ZvGexaBrep* brep, QkTopology*& result) {
  QkBrep* made = nullptr;
  ZvResultCode rc = ConvertBrep(brep, made);
  result = made;
  // The inner call leaves made null on failure, so result is null whenever rc is a failure.
  ZV_RGO_CHECK(rc);
  return ZV_OK;
}

ZvResultCode ZvGexaObjectToRuvo::ConvertNMTBrep(const ZvGexaNMTBrep* nmt, QkBrep*& result) {
  result = nullptr;
  if (nmt == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  const ZvGexaSolidComponents& store = nmt->GetComponents();
  ZvStdVector<QkBrep*> pieces;
  ZvResultCode rc = ZV_OK;
  // Each member B-rep.
  for (uint32_t i = 0; rc == ZV_OK && i < nmt->GetBreps().size(); ++i) {
    QkBrep* piece = nullptr;
    rc = ConvertPiece(*this, store, nmt->GetBreps()[i], piece);
    if (rc == ZV_OK) {
      pieces.push_back(piece);
      rc = pieces.IsOkay();
      if (rc != ZV_OK) delete piece;
    }
  }
  // Each face of the non-manifold shells, as an open one-face B-rep.
  for (uint32_t s = 0; rc == ZV_OK && s < nmt->GetNMTShells().size(); ++s) {
    const ZvGexaShell* shell = nmt->GetNMTShells()[s].first;
    if (shell == nullptr) {
      rc = ZV_INVALID_INPUT;
      break;
    }
    for (uint32_t f = 0; rc == ZV_OK && f < shell->GetFaces().size(); ++f) {
      // The auto pointers hold the temporary one-face shell and B-rep for this iteration only.
      ZvStdAutoPtr<ZvGexaShell> one(new ZvGexaShell(shell->GetComponents()));
      ZvStdAutoPtr<ZvGexaBrep> oneBrep(new ZvGexaBrep(shell->GetComponents()));
      if (one.get() == nullptr || oneBrep.get() == nullptr) {
        rc = ZV_OUT_OF_MEMORY;
        break;
      }
      ZvGexaOrientedFaces faces;
      faces.push_back(shell->GetFaces()[f]);
      rc = faces.IsOkay();
      if (rc == ZV_OK) rc = one->SetFaces(faces, true, false);
      if (rc == ZV_OK) rc = oneBrep->CreateOpenShell(one.get());
      QkBrep* piece = nullptr;
      if (rc == ZV_OK) rc = ConvertPiece(*this, store, oneBrep.get(), piece);
      if (rc == ZV_OK) {
        pieces.push_back(piece);
        rc = pieces.IsOkay();
        if (rc != ZV_OK) delete piece;
      }
    }
  }
  // With no member B-reps and no faces there is nothing to merge, and this is reported as ZV_FAIL.
  if (rc == ZV_OK && pieces.size() == 0) rc = ZV_FAIL;
  QkBrep* merged = nullptr;
  if (rc == ZV_OK) {
    // The first piece becomes the running result, and its slot is nulled so the delete loop below
    // does not free it. For example, with three pieces, p1 and p2 are merged into p0 and then
    // deleted.
    merged = pieces[0];
    pieces[0] = nullptr;
    for (uint32_t i = 1; rc == ZV_OK && i < pieces.size(); ++i)
      rc = ZvMergeBrepIntoResult(Context, merged, pieces[i]);
  }
  for (QkBrep* piece : pieces) delete piece;
  if (rc == ZV_OK) rc = merged->ValidatePointers();
  if (rc == ZV_OK) {
    QkTA<QkEdge*> edges(Context);
    QkTA<QkVertex*> vertices(Context);
    rc = merged->GetEdges(edges);
    if (rc == ZV_OK) rc = merged->GetVertices(vertices);
    if (rc == ZV_OK) {
      // The markup only served to pair objects while merging, so it is stripped from the final
      // B-rep.
      RemoveMarkup(edges);
      RemoveMarkup(vertices);
    }
  }
  if (rc != ZV_OK) {
    // merged is still null if no merge began, and deleting null does nothing.
    delete merged;
    ZV_RGO_FAIL_WITH(rc);
  }
  result = merged;
  return ZV_OK;
}

ZvResultCode ZvGexaObjectToRuvo::ConvertNMTBrep(const ZvGexaNMTBrep* nmt, QkTopology*& result) {
  QkBrep* made = nullptr;
  ZvResultCode rc = ConvertNMTBrep(nmt, made);
  result = made;
  ZV_RGO_CHECK(rc);
  return ZV_OK;
}

// ---- Merges ------------------------------------------------------------------------------------

ZvResultCode ZvMergeBrepIntoResult(const QkContext& context, QkBrep*& result, QkBrep* piece) {
  if (result == nullptr || piece == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  // Copies are taken before the attempt, so the piecewise fallback can start from the B-reps as
  // they were.
  QkBrep* copyA = new (context) QkBrep(*result);
  if (copyA == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  QkBrep* copyB = new (context) QkBrep(*piece);
  if (copyB == nullptr) {
    delete copyA;
    ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  if (ZvNonManifoldMergeBreps(context, result, piece) == ZV_OK) {
    delete copyA;
    delete copyB;
    return ZV_OK;
  }
  // The B-rep the failed merge worked on is abandoned for its copy from before the attempt.
  delete result;
  result = copyA;
  // After the swap the caller's result is copyA, so result points to a live B-rep even if the
  // piecewise merge fails. piece itself is not changed by the fallback and stays the caller's to
  // free.
  ZvResultCode rc = ZvPiecewiseMergeBreps(context, copyA, copyB);
  delete copyB;
  ZV_RGO_CHECK(rc);
  return ZV_OK;
}

ZvResultCode ZvNonManifoldMergeBreps(const QkContext& context, QkBrep* a, QkBrep* b) {
  if (a == nullptr || b == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  QkTA<QkEdge*> edgesA(context), edgesB(context);
  QkTA<QkVertex*> verticesA(context), verticesB(context);
  ZV_RGO_CHECK(a->GetEdges(edgesA));
  ZV_RGO_CHECK(a->GetVertices(verticesA));
  ZvStdMap<int32_t, QkEdge*> edgeMap;
  ZvStdMap<int32_t, QkVertex*> vertexMap;
  // Any edge or vertex of A without markup fails this merge, which sends ZvMergeBrepIntoResult to
  // its fallback.
  ZV_RGO_CHECK(MapByMarkup(edgesA, edgeMap));
  ZV_RGO_CHECK(MapByMarkup(verticesA, vertexMap));
  QkMerge merge(context, a, b, a->GetTolerance(), kMergeAngle);
  ZV_RGO_CHECK(b->GetEdges(edgesB));
  // The pairs are registered with the merge's topology intersector before NonManifoldBoolean runs.
  ZV_RGO_CHECK(RelateByMarkup(merge, edgesB, edgeMap));
  ZV_RGO_CHECK(b->GetVertices(verticesB));
  ZV_RGO_CHECK(RelateByMarkup(merge, verticesB, vertexMap));
  QkBrep* merged = a;
  ZV_RGO_CHECK(merge.NonManifoldBoolean(QK_BOOLEAN_NON_MANIFOLD_MERGE, merged));
  return ZV_OK;
}

ZvResultCode ZvPiecewiseMergeBreps(const QkContext& context, QkBrep* a, QkBrep* b) {
  if (a == nullptr || b == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  QkMerge merge(context, a, b, a->GetTolerance(), kMergeAngle);
  QkBrep* merged = a;
  // The piecewise merge reads no markup, which is why it serves as the fallback when pairing or
  // the non-manifold boolean fails.
  ZV_RGO_CHECK(merge.PiecewiseMerge(QK_SURFACE_RELATION_NONE, 1, 1, merged));
  return ZV_OK;
}
