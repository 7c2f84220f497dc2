// The solid object class of Fenn_Tools: a host object holding a kernel B-rep, with named
// selection sets of its vertices, edges and faces. The list accessors are the plug-in
// module's; the rest is Fenn_Tools'.
#pragma once
#include "FennObjectApi.h"
#include "HostSdk.h"
#include "VarnexObject.h"

class FENN_OBJECT_API Morvath : public VarnexObject {
 public:
  FENN_TOOLS_MEMBER Morvath();
  FENN_TOOLS_MEMBER ~Morvath() override;

  FENN_OBJECT_INLINE GenericNamedSelSetList& GetNamedVertSelList() { return m_namedVertSel; }
  FENN_OBJECT_INLINE GenericNamedSelSetList& GetNamedEdgeSelList() { return m_namedEdgeSel; }
  FENN_OBJECT_INLINE GenericNamedSelSetList& GetNamedFaceSelList() { return m_namedFaceSel; }

 private:
  GenericNamedSelSetList m_namedVertSel;
  GenericNamedSelSetList m_namedEdgeSel;
  GenericNamedSelSetList m_namedFaceSel;
};
