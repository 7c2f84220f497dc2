// The walk of kernel assembly instances: every B-rep component of an instance's tree, copied and
// placed by the transforms of all enclosing instances, with the attributes it inherits from
// them, handed to a ZvRuvoAssemblyEntityReceptacle.
#pragma once
#include <cstdint>

#include "qk/QkTArray.h"
#include "ZvCommon.h"
#include "ZvRuvoReceptacleInterface.h"
#include "ZvStdVector.h"

class QkAssemblyInstance;
class QkAttribute;
class QkBrep;

// Walks the instance's tree into the receptacle: StartAssembly(instance), for each component in
// order a nested instance's walk or PassEntity(placed copy of the B-rep), EndAssembly(instance).
// A copy is placed innermost instance first: by the instance's placement, then mirrored about
// it when the instance is mirrored, then scaled about the origin. It carries the merged
// attributes of the enclosing instances and its own (the enclosing ones win, names are joined
// "outer: inner", an identifier is owned by the enclosing one). A copy belongs to the receptacle
// when KeepsPassedEntity answers true, else the walk deletes it, also after a failing
// PassEntity. The instance itself is not changed or released. The first failure stops the walk
// and is returned; a component that is neither an instance nor a B-rep is 1001, and so is an
// assembly placed inside itself.
ZvResultCode DisassembleAssemblyInstance(const QkAssemblyInstance* instance,
                                         ZvRuvoAssemblyEntityReceptacle& receptacle);

// Appends to `out` one new attribute per attribute identifier of either list, in ascending
// identifier order: a copy of the one list's attribute when only one has it; when both have it,
// for a name (9501) a new name "first: second", for an identifier (9511) a copy of the second's
// owned by the first's identifier, for any other a copy of the preferred list's attribute. An
// identifier twice in one list is reported (2339) and the later attribute counts. On failure
// (1002 without memory) what was appended stays in `out` for the caller to delete.
ZvResultCode MergeKernelAttributeLists(const QkTA<QkAttribute*>& first,
                                       const QkTA<QkAttribute*>& second, bool preferFirst,
                                       QkTA<QkAttribute*>& out);

// Hands every component to a receptacle as if it had been passed on its own (the default
// ZvRuvoReceptacleInterface::PassAssemblyInstance walks through it); it keeps what it is
// handed.
class ZvRuvoReceptacleInterfaceReceptacle : public ZvRuvoAssemblyEntityReceptacle {
 public:
  ZvRuvoReceptacleInterfaceReceptacle(const ZvAbstractIdentifier& id,
                                      ZvRuvoReceptacleInterface& receptacle)
      : m_id(id), m_receptacle(receptacle) {}
  ~ZvRuvoReceptacleInterfaceReceptacle() {}
  ZvRuvoReceptacleInterfaceReceptacle(const ZvRuvoReceptacleInterfaceReceptacle&) = delete;
  ZvRuvoReceptacleInterfaceReceptacle& operator=(const ZvRuvoReceptacleInterfaceReceptacle&) =
      delete;

  bool KeepsPassedEntity() const override { return true; }
  // PassTopologyObject into the receptacle, which owns the component from then on.
  ZvResultCode PassEntity(QkBrep* component) override;

 private:
  const ZvAbstractIdentifier& m_id;
  ZvRuvoReceptacleInterface& m_receptacle;
};
