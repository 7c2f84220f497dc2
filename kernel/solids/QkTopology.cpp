// Stand-in for the kernel's topology base: leaving the owner's list on deletion.
#include "qk/QkOwningTopology.h"
#include "qk/QkTopology.h"

QkTopology::~QkTopology() {
  // Linked only when both neighbours point back here (a copy carries link values but is in no
  // list).
  if (m_owner && m_next && m_last && m_next->m_last == this && m_last->m_next == this)
    m_owner->Remove(this);
}
