// The walk of kernel assembly instances (not built yet).
#include "ZvRuvoAssemblyWalk.h"

#include "qk/QkBrep.h"
#include "qk/qkos.h"
#include "ZvRuvoGeneric.h"

namespace {

ZvResultCode NotBuiltYet(uint32_t line) {
  qkos_ErrorMessage(ZV_FAIL, ZV_RUVO_GENERIC, line, "the assembly walk is not built yet");
  return ZV_FAIL;
}

}  // namespace

ZvResultCode DisassembleAssemblyInstance(const QkAssemblyInstance*,
                                         ZvRuvoAssemblyEntityReceptacle&) {
  return NotBuiltYet(__LINE__);
}

ZvResultCode ZvRuvoReceptacleInterfaceReceptacle::PassEntity(QkBrep* component) {
  static_cast<void>(m_id);
  static_cast<void>(m_receptacle);
  delete component;
  return NotBuiltYet(__LINE__);
}
