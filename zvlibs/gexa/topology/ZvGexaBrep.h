// B-reps (major type 9): a solid of closed manifold shells (an outer boundary and voids) or an
// open body of open manifold shells; non-manifold B-reps (major type 10): member B-reps and
// non-manifold shells. Both view one shared components store and own their shells.
//
// The operations that store a shell or a B-rep take a copy flag: true stores a copy over the
// same store and leaves the argument with the caller; false takes the argument, which is
// deleted when it is refused for its flags or cannot be stored.
#pragma once
#include <cstdint>

#include "ZvGexaShell.h"

typedef ZvStdVector<ZvStdPair<ZvGexaShell*, bool>> ZvGexaShellsAndSenses;

class ZvGexaBrep : public ZvGexaAbstractSolid {
 public:
  explicit ZvGexaBrep(const ZvGexaSolidComponents& store)
      : ZvGexaAbstractSolid(store), p_is_open_shell(false), p_outer_shell_first(false) {}
  ~ZvGexaBrep() override;

  ZvGexaObjectMajorType GetMajorType() const override { return kZvGexaMajorBrep; }
  bool IsOpenShell() const { return p_is_open_shell; }
  bool IsFirstShellOuter() const { return p_outer_shell_first; }
  bool IsOuterShellFirst() const { return p_outer_shell_first; }
  const ZvGexaShellsAndSenses& GetClosedShells() const { return p_closed_shells; }
  const ZvStdVector<ZvGexaShell*>& GetOpenShells() const { return p_open_shells; }

  // The outer shell of a solid (manifold and closed: 2331, 2332); 1001 when closed shells are
  // already stored. Sets the outer-first flag.
  ZvResultCode Create(ZvGexaShell* shell, bool sense, bool copy);
  // The outer shell and copies of the voids.
  ZvResultCode Create(ZvGexaShell* outer, bool sense, const ZvGexaShellsAndSenses& voids);
  // Copies of every shell, then the outer-first flag as given.
  ZvResultCode Create(const ZvGexaShellsAndSenses& shells, bool outerFirst);
  // A further closed shell; the outer-first flag stays.
  ZvResultCode AddClosedShell(ZvGexaShell* shell, bool sense, bool copy);
  ZvResultCode AddVoidShell(ZvGexaShell* shell, bool sense, bool copy) {
    return AddClosedShell(shell, sense, copy);
  }
  // Makes the body open (1001 when it holds closed shells) and stores a manifold open shell
  // (2333 for a closed one, 2331 for a non-manifold one).
  ZvResultCode AddOpenShell(ZvGexaShell* shell, bool copy);
  // A one-face open shell.
  ZvResultCode AddOpenFace(unsigned face, bool sense);
  ZvResultCode CreateOpenShell(const ZvGexaShell* shell);
  // Makes the body open and stores the shells, splitting non-manifold ones into one-face shells;
  // 2333 at the first closed shell.
  ZvResultCode CreateOpenShell(const ZvStdVector<ZvGexaShell*>& shells, bool copy);
  ZvResultCode CreateOpenShell(const ZvStdVector<const ZvGexaShell*>& shells);

  // The faces of the open shells when open, else of the closed shells.
  unsigned CountFaces() const;
  ZvResultCode GetShells(ZvStdVector<const ZvGexaShell*>& shells) const override;
  // The shells' trimmed surfaces with the body's attributes merged in (names "body: shell:
  // face").
  ZvResultCode MakeTrimmedSurfacesLog(ZvStdVector<ZvGexaTrimmedSurface*>& surfaces,
                                      ZvAbstractMessageLogger* logger) const override;
  // A body over the same store with copies of the shells; 1001 for a closed body without shells.
  ZvResultCode MakeCopy(ZvGexaBrep*& copy) const;
  ZvResultCode MakeCopy(ZvGexaObject*& copy) const override;
  // Moves a private copy of the store; the shells follow the body to it.
  ZvResultCode Transform(const rmatrix* matrix) override;
  void ResetComponents(const ZvGexaSolidComponents& store) override;

 private:
  bool p_is_open_shell;
  ZvGexaShellsAndSenses p_closed_shells;
  bool p_outer_shell_first;
  ZvStdVector<ZvGexaShell*> p_open_shells;
};

class ZvGexaNMTBrep : public ZvGexaAbstractSolid {
 public:
  explicit ZvGexaNMTBrep(const ZvGexaSolidComponents& store) : ZvGexaAbstractSolid(store) {}
  ~ZvGexaNMTBrep() override;

  ZvGexaObjectMajorType GetMajorType() const override { return kZvGexaMajorNMTBrep; }
  const ZvStdVector<ZvGexaBrep*>& GetBreps() const { return p_breps; }
  const ZvGexaShellsAndSenses& GetNMTShells() const { return p_nmt_shells; }

  ZvResultCode AddBrep(ZvGexaBrep* brep, bool copy);
  // A non-manifold shell is kept as it is; a manifold one becomes a member B-rep of its own.
  ZvResultCode AddShell(ZvGexaShell* shell, bool sense, bool copy);
  // Copies of every B-rep, then of every shell.
  ZvResultCode Create(const ZvStdVector<ZvGexaBrep*>& breps, const ZvGexaShellsAndSenses& shells);

  unsigned CountFaces() const;
  ZvResultCode GetShells(ZvStdVector<const ZvGexaShell*>& shells) const override;
  // The members' trimmed surfaces, then the non-manifold shells'; the body's own attributes
  // stay out of them.
  ZvResultCode MakeTrimmedSurfacesLog(ZvStdVector<ZvGexaTrimmedSurface*>& surfaces,
                                      ZvAbstractMessageLogger* logger) const override;
  ZvResultCode MakeCopy(ZvGexaNMTBrep*& copy) const;
  ZvResultCode MakeCopy(ZvGexaObject*& copy) const override;
  ZvResultCode Transform(const rmatrix* matrix) override;
  void ResetComponents(const ZvGexaSolidComponents& store) override;

 private:
  ZvStdVector<ZvGexaBrep*> p_breps;
  ZvGexaShellsAndSenses p_nmt_shells;
};
