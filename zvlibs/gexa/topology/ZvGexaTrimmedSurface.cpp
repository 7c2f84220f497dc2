// Trimmed surfaces.
#include "ZvGexaTrimmedSurface.h"

#include "ZvGexaTopologySupport.h"
#include "ZvShieldVector.h"
#include "ZvStdAutoPtr.h"

// A borrowing object deletes nothing; an owning one deletes each loop unless the vector reports an
// error, and deletes the surface in either case.
ZvGexaTrimmedSurface::~ZvGexaTrimmedSurface() {
  if (!p_owns_components) return;
  if (!p_trim_loops.InError()) {
    p_trim_loops.IsOkay();
    for (uint32_t i = 0; i < p_trim_loops.size(); ++i) delete p_trim_loops[i];
  }
  delete p_surface;
}

ZvResultCode ZvGexaTrimmedSurface::MakeTrimmedSurface(ZvGexaSurface* surface, bool owns,
                                                      ZvGexaTrimmedSurface*& made) {
  // On failure `made` is left null and the surface is still the caller's.
  made = new ZvGexaTrimmedSurface(surface, owns);
  if (!made) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode ZvGexaTrimmedSurface::TakeComponentOwnership() {
  // Only a borrowing object may call this; an owning one fails the assertion.
  ZV_CHECK(zv_assert2(!p_owns_components, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  ZvGexaSurface* surface = nullptr;
  // A null surface stays null in the owned state.
  if (p_surface) ZV_CHECK(ZvCopySurface(p_surface, surface));
  // Until the commit below, the guards delete the copies made so far on any early return, and the
  // object keeps its borrowed components.
  ZvStdAutoPtr<ZvGexaSurface> surfaceGuard(surface);
  ZvStdVector<ZvGexaTrimLoop*> loops;
  ZvShieldVector<ZvGexaTrimLoop> loopsGuard(loops);
  // Reserved up front so that the push_back calls below never allocate.
  loops.reserve(p_trim_loops.size() + 1);
  if (loops.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (uint32_t i = 0; i < p_trim_loops.size(); ++i) {
    ZvGexaTrimLoop* copy = nullptr;
    ZvResultCode rc = p_trim_loops[i]->MakeCopy(copy);
    // A partial copy returned with a failure is still pushed, so that the guard deletes it.
    if (copy) {
      loops.push_back(copy);
      loops.IsOkay();  // reserved: cannot fail
    }
    if (rc != ZV_OK) ZV_FAIL_WITH(rc);
  }
  // Commit: the swap moves the borrowed pointers into `loops`, which the released guard no longer
  // deletes, so the originals are left to their owner.
  loopsGuard.Release();
  p_surface = surfaceGuard.release();
  p_trim_loops.swap(loops);
  p_owns_components = true;
  return ZV_OK;
}

ZvResultCode ZvGexaTrimmedSurface::InsertLoop(ZvGexaTrimLoop* loop, bool handOver, bool atFront) {
  ZvGexaTrimLoop* stored = loop;
  // A handed-over loop needs an owning object; if taking ownership fails the loop is deleted,
  // since the caller has given it up.
  if (handOver) {
    ZvResultCode rc = p_owns_components ? ZV_OK : TakeComponentOwnership();
    if (rc != ZV_OK) {
      delete loop;
      ZV_FAIL_WITH(rc);
    }
  } else if (p_owns_components) {
    stored = nullptr;
    ZvResultCode rc = loop->MakeCopy(stored);
    if (rc != ZV_OK) {
      // A failing MakeCopy may leave a partial copy, which is deleted here.
      delete stored;
      ZV_FAIL_WITH(rc);
    }
  }
  // The new list is built beside the current one, so that a failure loses nothing.
  uint32_t count = p_trim_loops.size();
  ZvStdVector<ZvGexaTrimLoop*> grown;
  // Room for the old loops plus the new one and a spare, so the push_back calls cannot fail.
  grown.reserve(count + 2);
  if (grown.IsOkay() != ZV_OK) {
    // A borrowing object stored the caller's pointer and must not delete it.
    if (p_owns_components) delete stored;
    ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  if (atFront) grown.push_back(stored);
  for (uint32_t i = 0; i < count; ++i) grown.push_back(p_trim_loops[i]);
  if (!atFront) grown.push_back(stored);
  grown.IsOkay();  // reserved: cannot fail
  p_trim_loops.swap(grown);
  // The new first loop is the outer one, so the loops are ordered and the outer loop is no longer
  // the surface's natural boundary.
  if (atFront) {
    p_loops_ordered = true;
    p_outer_loop_natural = false;
  }
  return ZV_OK;
}

ZvResultCode ZvGexaTrimmedSurface::AddOuterTrimLoop(ZvGexaTrimLoop* loop, bool handOver) {
  ZV_CHECK(InsertLoop(loop, handOver, true));
  return ZV_OK;
}

ZvResultCode ZvGexaTrimmedSurface::AddTrimLoop(ZvGexaTrimLoop* loop, bool handOver) {
  ZV_CHECK(InsertLoop(loop, handOver, false));
  return ZV_OK;
}

void ZvGexaTrimmedSurface::InvalidateParameterSpaceLoops() {
  for (uint32_t i = 0; i < p_trim_loops.size(); ++i) p_trim_loops[i]->InvalidateParameterSpaceLoop();
}

bool ZvGexaTrimmedSurface::AreTrimLoopsCorrectlyOrdered() const {
  // Either flag settles the question; otherwise only an empty list or a single loop can count as
  // ordered.
  if (p_loops_ordered || p_outer_loop_natural) return true;
  if (p_trim_loops.size() == 0) return true;
  if (p_trim_loops.size() > 1) return false;
  bool inU = true, inV = true;
  if (p_surface->IsClosed(inU, inV) != ZV_OK) return false;
  // A lone loop counts as the outer one only on a surface closed in neither direction; a failed
  // closure query gives false.
  return !inU && !inV;
}

bool ZvGexaTrimmedSurface::HasParameterSpaceLoops() const {
  // An empty list gives true, and so do the three checks below.
  for (uint32_t i = 0; i < p_trim_loops.size(); ++i)
    if (!p_trim_loops[i]->GetParameterSpaceLoop()) return false;
  return true;
}

bool ZvGexaTrimmedSurface::HasModelSpaceLoops() const {
  for (uint32_t i = 0; i < p_trim_loops.size(); ++i)
    if (!p_trim_loops[i]->GetModelSpaceLoop()) return false;
  return true;
}

bool ZvGexaTrimmedSurface::DoParameterSpaceLoopsLookOkay() const {
  for (uint32_t i = 0; i < p_trim_loops.size(); ++i)
    if (!p_trim_loops[i]->DoesParameterSpaceLoopLookOkay()) return false;
  return true;
}

bool ZvGexaTrimmedSurface::AreAllParameterCurvesIsoCurves() const {
  for (uint32_t i = 0; i < p_trim_loops.size(); ++i)
    if (!p_trim_loops[i]->AreAllParameterCurvesIsoCurves()) return false;
  return true;
}

ZvResultCode ZvGexaTrimmedSurface::IsOkay() const {
  ZV_CHECK(p_surface->IsOkay());
  for (uint32_t i = 0; i < p_trim_loops.size(); ++i) ZV_CHECK(p_trim_loops[i]->IsOkay());
  return ZV_OK;
}

ZvResultCode ZvGexaTrimmedSurface::MakeCopy(ZvGexaTrimmedSurface*& copy) const {
  ZvGexaSurface* surface = nullptr;
  ZV_CHECK(ZvCopySurface(p_surface, surface));
  // The new object owns the copied surface at once, so `made` deletes it and any loops already
  // appended if a later step fails.
  ZvStdAutoPtr<ZvGexaTrimmedSurface> made(new ZvGexaTrimmedSurface(surface, true));
  if (!made.get()) {
    delete surface;
    ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  made->p_loops_ordered = p_loops_ordered;
  made->p_outer_loop_natural = p_outer_loop_natural;
  made->p_loops_oriented = p_loops_oriented;
  // The side is part of the face: a reversed face copied without it would come out flipped.
  made->p_needs_inverting = p_needs_inverting;
  for (uint32_t i = 0; i < p_trim_loops.size(); ++i) {
    ZvGexaTrimLoop* loop = nullptr;
    ZvResultCode rc = p_trim_loops[i]->MakeCopy(loop);
    if (rc != ZV_OK) {
      // A partial copy returned with the failure is not yet in the list, so it is deleted here.
      delete loop;
      ZV_FAIL_WITH(rc);
    }
    ZvResultCode stored = ZvAppendKeeping(made->p_trim_loops, loop);
    if (stored != ZV_OK) {
      delete loop;
      ZV_FAIL_WITH(stored);
    }
  }
  // This method does not copy the attributes itself; ZvGexaHandOverCopy is given both the finished
  // copy and this object.
  ZV_CHECK(ZvGexaHandOverCopy(made.release(), *this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaTrimmedSurface::MakeCopy(ZvGexaObject*& copy) const {
  return ZvGexaForwardCopy(*this, copy);
}

ZvResultCode ZvGexaTrimmedSurface::GetMinMaxBox(minmaxbox& box) const {
  // The loops are not consulted, so the box can be larger than the trimmed face.
  ZV_CHECK(p_surface->GetMinMaxBox(box));
  return ZV_OK;
}

ZvResultCode ZvGexaTrimmedSurface::Transform(const rmatrix* matrix) {
  // A borrowing object first takes copies, so borrowed components are never moved; a failure
  // partway leaves the surface and the earlier loops already transformed.
  if (!p_owns_components) ZV_CHECK(TakeComponentOwnership());
  ZV_CHECK(p_surface->Transform(matrix));
  for (uint32_t i = 0; i < p_trim_loops.size(); ++i) ZV_CHECK(p_trim_loops[i]->Transform(matrix));
  return ZV_OK;
}
