// B-reps and non-manifold B-reps over a components store.
#include "ZvGexaBrep.h"

#include "ZvGexaTopologySupport.h"
#include "ZvStdAutoPtr.h"

namespace {

// The object to store: the argument itself, or its copy.
template <class Object>
ZvResultCode TakeOrCopy(Object* object, bool copy, Object*& stored) {
  // With copy false the caller's pointer itself is stored, and the body takes it over.
  if (!copy) {
    stored = object;
    return ZV_OK;
  }
  ZV_CHECK(ZvCopyObject<Object>(object, stored));
  return ZV_OK;
}

// Appends what TakeOrCopy gave; when the list cannot grow, the object is deleted: a copy was
// ours, and a shell handed over was the body's from the call on.
template <class Object, class Entry>
ZvResultCode Store(ZvStdVector<Entry>& list, Object* object, const Entry& entry) {
  // On failure the object handed in is deleted, whether it is a fresh copy or a shell taken over.
  if (ZvAppendKeeping(list, entry) != ZV_OK) {
    delete object;
    ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  return ZV_OK;
}

// 2331 or 2332 (deleting a handed-over shell) unless the shell is manifold and closed.
ZvResultCode CheckClosed(ZvGexaShell* shell, bool copy) {
  // Manifoldness is tested first, so a shell that is neither manifold nor closed reports not
  // manifold.
  if (shell->IsManifold() && shell->IsClosed()) return ZV_OK;
  ZvResultCode rc = shell->IsManifold() ? kZvShellNotClosed : kZvShellNotManifold;
  // With copy true the shell stays the caller's and is never deleted here.
  if (!copy) delete shell;
  ZV_FAIL_WITH(rc);
}

template <class T>
void DeleteAll(ZvStdVector<T*>& list) {
  // A list in error is left alone; otherwise every stored pointer is deleted.
  if (list.InError()) return;
  list.IsOkay();
  for (uint32_t i = 0; i < list.size(); ++i) delete list[i];
}

void DeleteAll(ZvGexaShellsAndSenses& list) {
  if (list.InError()) return;
  list.IsOkay();
  // Only the shell of each pair is owned; the sense is a plain flag.
  for (uint32_t i = 0; i < list.size(); ++i) delete list[i].first;
}

ZvResultCode AppendShell(ZvStdVector<const ZvGexaShell*>& shells, const ZvGexaShell* shell) {
  shells.push_back(shell);
  if (shells.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

}  // namespace

// ---- B-rep -----------------------------------------------------------------------------------

ZvGexaBrep::~ZvGexaBrep() {
  // Both lists are cleared, since the shells of either mode are owned by the body.
  DeleteAll(p_closed_shells);
  DeleteAll(p_open_shells);
}

ZvResultCode ZvGexaBrep::Create(ZvGexaShell* shell, bool sense, bool copy) {
  // The shell is checked before the count. A refused shell is therefore deleted when copy is
  // false, while the 1001 for closed shells already stored leaves it with the caller.
  ZV_CHECK(CheckClosed(shell, copy));
  if (p_closed_shells.size() != 0) ZV_FAIL_WITH(ZV_FAIL);
  ZvGexaShell* stored = nullptr;
  ZV_CHECK(TakeOrCopy(shell, copy, stored));
  ZV_CHECK(Store(p_closed_shells, stored, ZvStdPair<ZvGexaShell*, bool>(stored, sense)));
  // Only this overload sets the flag; AddClosedShell and AddVoidShell leave it as it is.
  p_outer_shell_first = true;
  return ZV_OK;
}

ZvResultCode ZvGexaBrep::Create(ZvGexaShell* outer, bool sense,
                                const ZvGexaShellsAndSenses& voids) {
  // The outer shell is copied too, so neither the outer shell nor any void is taken from the
  // caller.
  ZV_CHECK(Create(outer, sense, true));
  for (uint32_t i = 0; i < voids.size(); ++i)
    ZV_CHECK(AddVoidShell(voids[i].first, voids[i].second, true));
  return ZV_OK;
}

ZvResultCode ZvGexaBrep::Create(const ZvGexaShellsAndSenses& shells, bool outerFirst) {
  for (uint32_t i = 0; i < shells.size(); ++i)
    ZV_CHECK(AddVoidShell(shells[i].first, shells[i].second, true));
  // The flag is set only after every copy is stored. A failure partway leaves it unchanged, while
  // the shells stored so far remain.
  p_outer_shell_first = outerFirst;
  return ZV_OK;
}

ZvResultCode ZvGexaBrep::AddClosedShell(ZvGexaShell* shell, bool sense, bool copy) {
  ZV_CHECK(CheckClosed(shell, copy));
  ZvGexaShell* stored = nullptr;
  ZV_CHECK(TakeOrCopy(shell, copy, stored));
  ZV_CHECK(Store(p_closed_shells, stored, ZvStdPair<ZvGexaShell*, bool>(stored, sense)));
  return ZV_OK;
}

ZvResultCode ZvGexaBrep::AddOpenShell(ZvGexaShell* shell, bool copy) {
  // The first open shell switches the body to open mode, and later calls skip the closed-shell
  // check.
  if (!p_is_open_shell) {
    if (p_closed_shells.size() != 0) ZV_FAIL_WITH(ZV_FAIL);
    p_is_open_shell = true;
  }
  // A manifold closed shell gives 2333; a non-manifold one gives 2331, whether closed or not.
  if (!shell->IsManifold() || shell->IsClosed()) {
    ZvResultCode rc = shell->IsManifold() ? kZvShellNotOpen : kZvShellNotManifold;
    if (!copy) delete shell;
    ZV_FAIL_WITH(rc);
  }
  ZvGexaShell* stored = nullptr;
  ZV_CHECK(TakeOrCopy(shell, copy, stored));
  ZV_CHECK(Store(p_open_shells, stored, stored));
  return ZV_OK;
}

ZvResultCode ZvGexaBrep::AddOpenFace(unsigned face, bool sense) {
  ZvGexaOrientedFaces faces;
  faces.push_back(ZvStdPair<unsigned, bool>(face, sense));
  if (faces.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // The auto pointer deletes the new shell if SetFaces fails. Once released, it belongs to
  // AddOpenShell with copy false, which deletes it on refusal.
  ZvStdAutoPtr<ZvGexaShell> shell(new ZvGexaShell(p_components));
  if (!shell.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(shell->SetFaces(faces));
  ZV_CHECK(AddOpenShell(shell.release(), false));
  return ZV_OK;
}

ZvResultCode ZvGexaBrep::CreateOpenShell(const ZvGexaShell* shell) {
  // Setting the flag first means AddOpenShell does not refuse for closed shells already stored.
  // The shell is stored as a copy, so the const argument is only read.
  p_is_open_shell = true;
  ZV_CHECK(AddOpenShell(const_cast<ZvGexaShell*>(shell), true));
  return ZV_OK;
}

namespace {

// One one-face shell per entry of a non-manifold shell, appended without checks.
ZvResultCode SplitIntoFaces(const ZvGexaSolidComponents& store, const ZvGexaShell& shell,
                            ZvStdVector<ZvGexaShell*>& open) {
  const ZvGexaOrientedFaces& faces = shell.GetFaces();
  for (uint32_t i = 0; i < faces.size(); ++i) {
    ZvGexaOrientedFaces one;
    one.push_back(faces[i]);
    if (one.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    bool manifold = false, closed = false;
    // Each piece gets the flags computed for its single face rather than those of the non-manifold
    // shell it came from.
    ZV_CHECK(CalculateSingleShellStatus(store, one, manifold, closed));
    ZvGexaShell* part = new ZvGexaShell(store);
    if (!part) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    ZvResultCode rc = part->SetFaces(one, manifold, closed);
    if (rc != ZV_OK) {
      delete part;
      ZV_FAIL_WITH(rc);
    }
    ZV_CHECK(Store(open, part, part));
  }
  return ZV_OK;
}

}  // namespace

ZvResultCode ZvGexaBrep::CreateOpenShell(const ZvStdVector<ZvGexaShell*>& shells, bool copy) {
  p_is_open_shell = true;
  for (uint32_t i = 0; i < shells.size(); ++i) {
    ZvGexaShell* shell = shells[i];
    // Shells stored before a failing entry stay stored, and a refused closed shell is not deleted,
    // even when copy is false.
    if (shell->IsManifold() && shell->IsClosed()) ZV_FAIL_WITH(kZvShellNotOpen);
    if (shell->IsManifold()) {
      ZvGexaShell* stored = nullptr;
      ZV_CHECK(TakeOrCopy(shell, copy, stored));
      ZV_CHECK(Store(p_open_shells, stored, stored));
      continue;
    }
    // A non-manifold shell is not stored itself: each of its faces becomes a one-face shell. With
    // copy false the original is deleted, even when splitting fails.
    ZvResultCode rc = SplitIntoFaces(p_components, *shell, p_open_shells);
    if (!copy) delete shell;
    if (rc != ZV_OK) ZV_FAIL_WITH(rc);
  }
  return ZV_OK;
}

ZvResultCode ZvGexaBrep::CreateOpenShell(const ZvStdVector<const ZvGexaShell*>& shells) {
  ZvStdVector<ZvGexaShell*> list;
  // The list is passed on with copy true, so only copies are stored and the caller's shells are
  // never deleted.
  for (uint32_t i = 0; i < shells.size(); ++i) list.push_back(const_cast<ZvGexaShell*>(shells[i]));
  if (list.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(CreateOpenShell(list, true));
  return ZV_OK;
}

unsigned ZvGexaBrep::CountFaces() const {
  unsigned count = 0;
  // Only the list of the current mode counts; shells of the other kind are ignored.
  if (p_is_open_shell) {
    for (uint32_t i = 0; i < p_open_shells.size(); ++i) count += p_open_shells[i]->CountFaces();
  } else {
    for (uint32_t i = 0; i < p_closed_shells.size(); ++i)
      count += p_closed_shells[i].first->CountFaces();
  }
  return count;
}

ZvResultCode ZvGexaBrep::GetShells(ZvStdVector<const ZvGexaShell*>& shells) const {
  if (p_is_open_shell) {
    for (uint32_t i = 0; i < p_open_shells.size(); ++i) ZV_CHECK(AppendShell(shells, p_open_shells[i]));
  } else {
    for (uint32_t i = 0; i < p_closed_shells.size(); ++i)
      ZV_CHECK(AppendShell(shells, p_closed_shells[i].first));
  }
  return ZV_OK;
}

ZvResultCode ZvGexaBrep::MakeCopy(ZvGexaBrep*& copy) const {
  // A closed body with no shells has nothing to copy, whereas an open body with no shells is still
  // copied.
  if (!p_is_open_shell && p_closed_shells.size() == 0) ZV_FAIL_WITH(ZV_FAIL);
  ZvStdAutoPtr<ZvGexaBrep> made(new ZvGexaBrep(p_components));
  if (!made.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  if (p_is_open_shell) {
    // Copying goes through the same entry points as construction, so the copy's shells pass the
    // same checks.
    ZV_CHECK(made->CreateOpenShell(p_open_shells, true));
  } else {
    // Create copies every closed shell and then restores the outer-first flag.
    ZV_CHECK(made->Create(p_closed_shells, p_outer_shell_first));
  }
  ZV_CHECK(ZvGexaHandOverCopy(made.release(), *this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaBrep::MakeCopy(ZvGexaObject*& copy) const {
  return ZvGexaForwardCopy(*this, copy);
}

ZvResultCode ZvGexaBrep::Transform(const rmatrix* matrix) {
  // ResetComponents runs before the move, so the shells view the private copy that is transformed
  // rather than the store they were built over.
  ZV_CHECK(p_components.MakeOwnCopy());
  ResetComponents(p_components);
  ZV_CHECK(p_components.Transform(matrix));
  return ZV_OK;
}

void ZvGexaBrep::ResetComponents(const ZvGexaSolidComponents& store) {
  ZvGexaAbstractSolid::ResetComponents(store);
  // As in CountFaces, only the shells of the current mode are reset.
  if (p_is_open_shell) {
    for (uint32_t i = 0; i < p_open_shells.size(); ++i) p_open_shells[i]->ResetComponents(store);
  } else {
    for (uint32_t i = 0; i < p_closed_shells.size(); ++i)
      p_closed_shells[i].first->ResetComponents(store);
  }
}

// ---- Non-manifold B-rep ----------------------------------------------------------------------

ZvGexaNMTBrep::~ZvGexaNMTBrep() {
  // Member B-reps and non-manifold shells are both owned by the body.
  DeleteAll(p_breps);
  DeleteAll(p_nmt_shells);
}

ZvResultCode ZvGexaNMTBrep::AddBrep(ZvGexaBrep* brep, bool copy) {
  ZvGexaBrep* stored = nullptr;
  ZV_CHECK(TakeOrCopy(brep, copy, stored));
  ZV_CHECK(Store(p_breps, stored, stored));
  return ZV_OK;
}

ZvResultCode ZvGexaNMTBrep::AddShell(ZvGexaShell* shell, bool sense, bool copy) {
  // A non-manifold shell is kept with its sense; a manifold one is wrapped so that each member
  // stays a plain B-rep.
  if (!shell->IsManifold()) {
    ZvGexaShell* stored = nullptr;
    ZV_CHECK(TakeOrCopy(shell, copy, stored));
    ZV_CHECK(Store(p_nmt_shells, stored, ZvStdPair<ZvGexaShell*, bool>(stored, sense)));
    return ZV_OK;
  }
  // The member is built over the shell's own store rather than this body's.
  ZvStdAutoPtr<ZvGexaBrep> member(new ZvGexaBrep(shell->GetComponents()));
  if (!member.get()) {
    if (!copy) delete shell;
    ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  if (shell->IsClosed()) {
    // A closed shell goes in through AddVoidShell, so the member's outer-first flag stays false.
    // An open shell makes the member an open body.
    ZV_CHECK(member->AddVoidShell(shell, sense, copy));
  } else {
    ZV_CHECK(member->AddOpenShell(shell, copy));
  }
  // If the shell is refused, the auto pointer deletes the empty member, and with copy false the
  // member's add call has already deleted the shell.
  ZvGexaBrep* stored = member.release();
  ZV_CHECK(Store(p_breps, stored, stored));
  return ZV_OK;
}

ZvResultCode ZvGexaNMTBrep::Create(const ZvStdVector<ZvGexaBrep*>& breps,
                                   const ZvGexaShellsAndSenses& shells) {
  // Both loops pass copy true, so every member and shell is duplicated and the arguments stay the
  // caller's.
  for (uint32_t i = 0; i < breps.size(); ++i) ZV_CHECK(AddBrep(breps[i], true));
  for (uint32_t i = 0; i < shells.size(); ++i)
    ZV_CHECK(AddShell(shells[i].first, shells[i].second, true));
  return ZV_OK;
}

unsigned ZvGexaNMTBrep::CountFaces() const {
  unsigned count = 0;
  // Faces are summed over the member B-reps (each counted in its own mode) and over the
  // non-manifold shells.
  for (uint32_t i = 0; i < p_breps.size(); ++i) count += p_breps[i]->CountFaces();
  for (uint32_t i = 0; i < p_nmt_shells.size(); ++i) count += p_nmt_shells[i].first->CountFaces();
  return count;
}

ZvResultCode ZvGexaNMTBrep::GetShells(ZvStdVector<const ZvGexaShell*>& shells) const {
  // Member shells come first, then those of the non-manifold shells, appended to whatever the
  // caller's vector already holds.
  for (uint32_t i = 0; i < p_breps.size(); ++i) ZV_CHECK(p_breps[i]->GetShells(shells));
  for (uint32_t i = 0; i < p_nmt_shells.size(); ++i)
    ZV_CHECK(p_nmt_shells[i].first->GetShells(shells));
  return ZV_OK;
}

ZvResultCode ZvGexaNMTBrep::MakeCopy(ZvGexaNMTBrep*& copy) const {
  ZvStdAutoPtr<ZvGexaNMTBrep> made(new ZvGexaNMTBrep(p_components));
  if (!made.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // Create sends the stored shells through AddShell, which keeps the non-manifold ones as they
  // are.
  ZV_CHECK(made->Create(p_breps, p_nmt_shells));
  ZV_CHECK(ZvGexaHandOverCopy(made.release(), *this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaNMTBrep::MakeCopy(ZvGexaObject*& copy) const {
  return ZvGexaForwardCopy(*this, copy);
}

ZvResultCode ZvGexaNMTBrep::Transform(const rmatrix* matrix) {
  // The order is the same as for a B-rep: private store first, then the reset of members and
  // shells, then the move.
  ZV_CHECK(p_components.MakeOwnCopy());
  ResetComponents(p_components);
  ZV_CHECK(p_components.Transform(matrix));
  return ZV_OK;
}

void ZvGexaNMTBrep::ResetComponents(const ZvGexaSolidComponents& store) {
  ZvGexaAbstractSolid::ResetComponents(store);
  // Each member passes the store on to its own shells.
  for (uint32_t i = 0; i < p_breps.size(); ++i) p_breps[i]->ResetComponents(store);
  for (uint32_t i = 0; i < p_nmt_shells.size(); ++i)
    p_nmt_shells[i].first->ResetComponents(store);
}
