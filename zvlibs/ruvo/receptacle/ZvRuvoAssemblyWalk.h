// The walk of kernel assembly instances: every B-rep component of an instance's tree, copied and
// placed by the transforms of all enclosing instances, with the attributes it inherits from
// them, handed to a ZvRuvoAssemblyEntityReceptacle.
//
// Not built yet: DisassembleAssemblyInstance answers 1001 ("the assembly walk is not built
// yet") and hands out nothing.
#pragma once
#include "ZvCommon.h"
#include "ZvRuvoReceptacleInterface.h"

class QkAssemblyInstance;
class QkBrep;

// Walks the instance's tree into the receptacle; the instance itself is not changed or
// released. A failure is reported and returned.
ZvResultCode DisassembleAssemblyInstance(const QkAssemblyInstance* instance,
                                         ZvRuvoAssemblyEntityReceptacle& receptacle);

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
  // The component becomes the receptacle's (not built yet: it is deleted, 1001).
  ZvResultCode PassEntity(QkBrep* component) override;

 private:
  const ZvAbstractIdentifier& m_id;
  ZvRuvoReceptacleInterface& m_receptacle;
};
