// The blanked and colour face sorters.
#include "ZvRuvoFaceSorters.h"

#include <cmath>

#include "qk/QkAttribute.h"
#include "qk/QkBrep.h"
#include "qk/QkContext.h"
#include "ZvRuvoAttributes.h"
#include "ZvRuvoGeneric.h"
#include "ZvRuvoObjectPassing.h"

namespace {

constexpr uint32_t kColourAttribute = 100;

// Takes the blanked attribute off the B-rep; true when it carried one.
ZvResultCode TakeBlanked(QkBrep& brep, bool& blanked) {
  QkAttribute* a = brep.FindAttribute(ZV_ATTRIBUTE_BLANKED);
  blanked = a != nullptr;
  if (a) ZV_RUVO_CHECK(brep.RemoveAttribute(a, 0));
  return ZV_OK;
}

// A new blanked attribute (value 0) in the B-rep's context, or null without memory.
QkAttribute* NewBlanked(const QkBrep& brep) {
  const QkContext* context = brep.GetContext();
  if (!context) return nullptr;
  return new (context) QkLongAttribute(ZV_ATTRIBUTE_BLANKED, 0, QK_ATTRIBUTE_COPY_AND_SPLIT);
}

// Places a B-rep at the front or the end of the array; false when the array cannot grow.
bool Place(QkTA<QkBrep*>& breps, QkBrep* brep, bool atFront) {
  const uint32_t before = breps.GetSize();
  if (atFront) {
    breps.InsertAt(0, brep, 1);
  } else {
    breps.Add(brep);
  }
  return breps.GetSize() == before + 1;
}

// A merge that failed: the B-rep stays whole, appended (or deleted when even that fails); the
// merge's code is returned.
ZvResultCode KeepUnmerged(QkTA<QkBrep*>& breps, QkBrep* brep, ZvResultCode rc) {
  if (!Place(breps, brep, false)) delete brep;
  return rc;
}

// A new group B-rep: the blanked one with a fresh 9510 attribute (made first, so that running
// out of memory changes nothing but the B-rep's deletion), appended; a visible one at the front.
// `placed` tells whether the B-rep became the group's.
ZvResultCode StartGroup(QkTA<QkBrep*>& breps, QkBrep* brep, bool blanked, bool& placed) {
  placed = false;
  QkAttribute* mark = nullptr;
  if (blanked) {
    mark = NewBlanked(*brep);
    if (!mark) {
      delete brep;
      ZV_RUVO_FAIL_WITH(ZV_OUT_OF_MEMORY);
    }
  }
  ZvResultCode rc = ZvRuvoSimpleReceptacleFaceSorter::StartNewBrep(brep);
  if (rc != ZV_OK) {
    delete mark;
    ZV_RUVO_REPORT(rc);
    return KeepUnmerged(breps, brep, rc);
  }
  if (mark && (rc = brep->AddAttribute(mark)) != ZV_OK) {
    delete mark;
    ZV_RUVO_REPORT(rc);
    return KeepUnmerged(breps, brep, rc);
  }
  if (!Place(breps, brep, !blanked)) {
    delete brep;
    ZV_RUVO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  placed = true;
  return ZV_OK;
}

// Merges into the group B-rep; a failed merge keeps the B-rep whole in the array.
ZvResultCode MergeOrKeep(QkTA<QkBrep*>& breps, QkBrep* group, QkBrep* brep) {
  const ZvResultCode rc = ZvRuvoSimpleReceptacleFaceSorter::MergeIntoBrep(group, brep);
  if (rc == ZV_OK) return ZV_OK;
  ZV_RUVO_REPORT(rc);
  return KeepUnmerged(breps, brep, rc);
}

}  // namespace

ZvResultCode ZvRuvoSimpleReceptacleFaceSorter::StartNewBrep(QkBrep* brep) {
  ZV_RUVO_CHECK(MoveBrepAttributesToFaces(brep));
  return ZV_OK;
}

ZvResultCode ZvRuvoSimpleReceptacleFaceSorter::MergeIntoBrep(QkBrep* target, QkBrep* source) {
  if (!target || !source) ZV_RUVO_FAIL_WITH(ZV_FAIL);
  ZV_RUVO_CHECK(MoveBrepAttributesToFaces(source));
  const double a = target->GetTolerance();
  const double b = source->GetTolerance();
  if (a < b) target->SetTolerance(b);
  if (b < a) source->SetTolerance(a);
  ZV_RUVO_CHECK(target->MergeBrep(source, 0, 0, 0));
  delete source;
  return ZV_OK;
}

ZvResultCode ZvRuvoSimpleReceptacleBlankedSorter::SortIntoPosition(QkTA<QkBrep*>& breps,
                                                                   QkBrep* brep) {
  if (!brep) ZV_RUVO_FAIL_WITH(ZV_FAIL);
  bool blanked = false;
  ZvResultCode rc = TakeBlanked(*brep, blanked);
  if (rc != ZV_OK) return KeepUnmerged(breps, brep, rc);
  QkBrep*& group = blanked ? m_blanked : m_visible;
  if (group) {
    ZV_RUVO_CHECK(MergeOrKeep(breps, group, brep));
    return ZV_OK;
  }
  bool placed = false;
  rc = StartGroup(breps, brep, blanked, placed);
  if (placed) group = brep;
  ZV_RUVO_CHECK(rc);
  return ZV_OK;
}

ZvResultCode ZvRuvoSimpleReceptacleColorSorter::SortIntoPosition(QkTA<QkBrep*>& breps,
                                                                 QkBrep* brep) {
  if (!brep) ZV_RUVO_FAIL_WITH(ZV_FAIL);
  QkVector3d key(-1, -1, -1);
  const QkAttribute* colour = brep->FindAttribute(kColourAttribute);
  if (colour && colour->GetNumDoubleElements() == 3 && colour->GetDoubleElementsAddress())
    key = QkVector3d(colour->GetDoubleElementsAddress());
  bool blanked = false;
  ZvResultCode rc = TakeBlanked(*brep, blanked);
  if (rc != ZV_OK) return KeepUnmerged(breps, brep, rc);
  if (blanked) key = QkVector3d(-2, -2, -2);

  for (const Group& g : m_groups) {
    if (g.key.NearlyEquals(key)) {
      ZV_RUVO_CHECK(MergeOrKeep(breps, g.brep, brep));
      return ZV_OK;
    }
  }
  // The table grows in a copy, so that running out of memory keeps the groups found so far.
  ZvStdVector<Group> grown(m_groups);
  grown.push_back(Group{key, brep});
  if (grown.IsOkay() != ZV_OK) {
    delete brep;
    ZV_RUVO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  m_groups.swap(grown);
  const double blankedness = std::fabs(key.x + 2) + std::fabs(key.y + 2) + std::fabs(key.z + 2);
  const bool blankedKey = blankedness < 1e-12 * (1 + key.GetMaxDimension());
  bool placed = false;
  rc = StartGroup(breps, brep, blankedKey, placed);
  if (!placed) m_groups.pop_back();
  ZV_RUVO_CHECK(rc);
  return ZV_OK;
}
