// The stand-in's maker and breaker of B-rep topology; not part of the kernel's interface.
#pragma once
#include <vector>
#include <cstdint>

#include "qk/QkBrep.h"

class QkBrepData;

// A holder of a B-rep's faces, edges or vertices: an owning topology object that knows its
// B-rep (it is in no list itself).
class QkBrepHolder : public QkOwningTopology {
 public:
  explicit QkBrepHolder(QkBrep* brep) : m_brep(brep) {}
  QkBrep* m_brep;
};

class QkBrepBuilder {
 public:
  // The B-rep a face, edge or vertex belongs to, through its holder.
  static QkBrep* BrepOfHeld(const QkTopology* element);

  // Deletes the B-rep's topology: every region but the infinite one (all of them when `all`),
  // with their shells and uses, then the faces with their surfaces and loops, the edges with
  // their curves and the vertices; with `all` the holders too.
  static void DeleteTopology(QkBrep& brep, bool all);

  // Clears the mate link of an edge use whose mate goes.
  static void ForgetMate(QkEdgeuse* use);
  // Deletes the UV curve of the use's own slot.
  static void DeleteSlot(QkEdgeuse* use);
  // Deletes a loop use with its chain (edge uses, vertex uses, UV curves); its loop too when it
  // has no mate left.
  static void DeleteLoopuse(QkLoopuse* loopuse);

  static int32_t Build(QkBrep& brep, QkBrepData* data, QkTA<QkAttribute*>& attributes);
  static int32_t Validate(const QkBrep& brep);

  // Kernel flag bit of objects being built by MakeTopologyFromData.
  static constexpr uint32_t kBuildingFlag = 0x80000000u;

  struct Plan;
  struct Made;

 private:
  // A new element of the B-rep's context, flagged as being built; null without memory.
  template <class T>
  static T* Make(const QkContext* context);
  static int32_t MakeAll(QkBrep& brep, QkBrepData& data, const Plan& plan, Made& made);
  // `placed` receives a mark for each entry of `attributes` put on an object.
  static int32_t AttachAll(QkBrepData& data, QkTA<QkAttribute*>& attributes, const Made& made,
                           std::vector<char>& placed);
  static void HandOverGeometry(QkBrep& brep, QkBrepData& data, const Made& made);
  static void Undo(QkBrep& brep, Made& made, QkTA<QkAttribute*>& attributes);
};
