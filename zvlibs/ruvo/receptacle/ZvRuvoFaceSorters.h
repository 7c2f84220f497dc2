// Face sorters: the simple receptacle hands each incoming one-face B-rep (or whole B-rep) to a
// sorter, which merges B-reps of one group into one B-rep and decides where new groups stand in
// the caller's B-rep array. The blanked sorter groups by visibility (attribute 9510), the
// colour sorter by colour (the kernel's colour attribute 100), blanked B-reps apart.
//
// The group B-reps are entries of the caller's array; a sorter only points at them and never
// deletes them. The B-rep-level attributes of every sorted B-rep end on its faces; only the
// blanked group's B-rep carries a B-rep-level 9510 attribute (value 0) again.
#pragma once
#include <cstdint>

#include "qk/QkTArray.h"
#include "qk/QkVector3d.h"
#include "ZvCommon.h"
#include "ZvStdVector.h"

class QkBrep;

class ZvRuvoSimpleReceptacleFaceSorter : public ZvNewDelete {
 public:
  ZvRuvoSimpleReceptacleFaceSorter() {}
  ZvRuvoSimpleReceptacleFaceSorter(const ZvRuvoSimpleReceptacleFaceSorter&) = default;
  ZvRuvoSimpleReceptacleFaceSorter& operator=(const ZvRuvoSimpleReceptacleFaceSorter&) = default;
  virtual ~ZvRuvoSimpleReceptacleFaceSorter() {}

  // Takes the B-rep over on every path: it ends as an entry of `breps` (it started a group, or
  // could not be merged: then the failure is returned too) or merged into a group B-rep and
  // deleted, or deleted when it cannot be placed (1002).
  virtual ZvResultCode SortIntoPosition(QkTA<QkBrep*>& breps, QkBrep* brep) = 0;

  // The B-rep's attributes moved onto its faces.
  static ZvResultCode StartNewBrep(QkBrep* brep);
  // Moves the source's attributes onto its faces, gives both the larger tolerance, merges the
  // source into the target and deletes it. On failure the source is kept (the caller's).
  static ZvResultCode MergeIntoBrep(QkBrep* target, QkBrep* source);
};

// Visible B-reps in one group at the front of the array, blanked ones in one group appended.
class ZvRuvoSimpleReceptacleBlankedSorter : public ZvRuvoSimpleReceptacleFaceSorter {
 public:
  ZvRuvoSimpleReceptacleBlankedSorter() : m_visible(nullptr), m_blanked(nullptr) {}
  ZvRuvoSimpleReceptacleBlankedSorter(const ZvRuvoSimpleReceptacleBlankedSorter&) = default;
  ZvRuvoSimpleReceptacleBlankedSorter& operator=(const ZvRuvoSimpleReceptacleBlankedSorter&) =
      default;
  ~ZvRuvoSimpleReceptacleBlankedSorter() override {}

  ZvResultCode SortIntoPosition(QkTA<QkBrep*>& breps, QkBrep* brep) override;

 private:
  QkBrep* m_visible;
  QkBrep* m_blanked;
};

// One group per colour (keys equal within QkVector3d::NearlyEquals): a B-rep without colour has
// the key (-1, -1, -1), a blanked one (-2, -2, -2) whatever its colour. Groups that are not
// blanked stand at the front of the array in reverse order of their first appearance; a blanked
// group is appended.
class ZvRuvoSimpleReceptacleColorSorter : public ZvRuvoSimpleReceptacleFaceSorter {
 public:
  ZvRuvoSimpleReceptacleColorSorter() {}
  ZvRuvoSimpleReceptacleColorSorter(const ZvRuvoSimpleReceptacleColorSorter&) = default;
  ZvRuvoSimpleReceptacleColorSorter& operator=(const ZvRuvoSimpleReceptacleColorSorter&) =
      default;
  ~ZvRuvoSimpleReceptacleColorSorter() override {}

  ZvResultCode SortIntoPosition(QkTA<QkBrep*>& breps, QkBrep* brep) override;

 private:
  struct Group {
    QkVector3d key;
    QkBrep* brep;
  };
  ZvStdVector<Group> m_groups;
};
