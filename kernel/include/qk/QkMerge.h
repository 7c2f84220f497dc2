// The kernel's merge of B-reps: QkMerge combines two B-reps under a caller's QkMergeCallBack,
// relating their topology through its embedded QkTopologyIntersector. The stand-in relates edges
// and vertices (kept in the merge's arrays) and merges non-manifold bodies that share related
// topology (NonManifoldBoolean, native); the piecewise merge runs OCCT's general fuse and
// rebuilds its result into the primary B-rep.
#pragma once
#include <cstdint>

#include "qk/QkBrep.h"
#include "qk/QkObject.h"
#include "qk/QkTArray.h"

// The Boolean operations of a merge; 3 merges B-reps that share marked topology. The other
// values are the kernel's.
enum QkBooleanOperationType : int32_t {
  QK_BOOLEAN_UNION = 1,
  QK_BOOLEAN_SUBTRACTION = 2,
  QK_BOOLEAN_NON_MANIFOLD_MERGE = 3,
};

// How the surfaces of a piecewise merge relate; the values are the kernel's.
enum QkSurfaceRelationType : int32_t {
  QK_SURFACE_RELATION_NONE = 0,
};

// Relates the topology of two B-reps (plain data; copied as such).
class QkTopologyIntersector {
 public:
  QkTopologyIntersector()
      : m_values{}, m_ignoreSurfaceTangency(0), m_primary(nullptr), m_other(nullptr), m_word(0),
        m_tolerance3D(0.0), m_angleTolerance(0.0), m_words{} {}
  QkTopologyIntersector(const QkTopologyIntersector&) = default;
  QkTopologyIntersector& operator=(const QkTopologyIntersector&) = default;
  ~QkTopologyIntersector() {}

  // Records that the two objects, two edges or two vertices, one of the primary B-rep and one
  // of the other, are the same (in the arrays of the merge this intersector belongs to). 1001
  // for mixed kinds, objects of other B-reps or an intersector outside a merge; 1002 without
  // memory.
  int32_t Relate(QkObject* primary, QkObject* other);

  void SetPrimaryBrep(QkBrep* brep) { m_primary = brep; }
  QkBrep* GetPrimaryBrep() const { return m_primary; }
  void SetOtherBrep(QkBrep* brep) { m_other = brep; }
  QkBrep* GetOtherBrep() const { return m_other; }
  void Set3DApproximationTolerance(double tolerance) { m_tolerance3D = tolerance; }
  double Get3DApproximationTolerance() const { return m_tolerance3D; }
  void SetIgnoreSurfaceTangency(int ignore) { m_ignoreSurfaceTangency = ignore; }
  int GetIgnoreSurfaceTangency() const { return m_ignoreSurfaceTangency; }
  void SetAngleTolerance(double angle) { m_angleTolerance = angle; }
  double GetAngleTolerance() const { return m_angleTolerance; }

 protected:
  int32_t m_values[4];
  int32_t m_ignoreSurfaceTangency;
  QkBrep* m_primary;
  QkBrep* m_other;
  uint64_t m_word;
  double m_tolerance3D;
  double m_angleTolerance;
  uint64_t m_words[4];
};

// The caller's choices during a merge. Its defaults select no faces and read the void flag of
// the region an edge use lies in.
class QkMergeCallBack {
 public:
  QkMergeCallBack() {}
  QkMergeCallBack(const QkMergeCallBack&) {}
  QkMergeCallBack& operator=(const QkMergeCallBack&) { return *this; }
  virtual ~QkMergeCallBack() {}

  // Slots 1 and 2: no faces selected (the arrays are left alone).
  virtual int32_t BrepSelectFaces(QkBooleanOperationType /*operation*/, QkBrep* /*brep*/,
                                  int /*side*/, QkTA<QkFace*>& /*first*/,
                                  QkTA<QkFace*>& /*second*/, QkTA<QkFace*>& /*third*/) {
    return 1000;
  }
  virtual int32_t OtherSelectFaces(QkBooleanOperationType /*operation*/, QkBrep* /*brep*/,
                                   int /*side*/, QkTA<QkFace*>& /*first*/,
                                   QkTA<QkFace*>& /*second*/, QkTA<QkFace*>& /*third*/) {
    return 1000;
  }
  // Whether the first edge use lies in a void region (0 when it lies in no region).
  virtual int IsInVoidRegion(QkEdgeuse* first, QkEdgeuse* second) {
    (void)second;
    return IsVoidAt(first);
  }
  // The same for the second edge use.
  virtual int IsInOtherVoidRegion(QkEdgeuse* first, QkEdgeuse* second) {
    (void)first;
    return IsVoidAt(second);
  }

 private:
  static int IsVoidAt(const QkEdgeuse* use) {
    QkShell* shell = use ? use->GetShell() : nullptr;
    QkRegion* region = shell ? shell->GetRegion() : nullptr;
    return region ? region->IsVoid() : 0;
  }
};

class QkMerge : public QkObject {
 public:
  // A merge of `other` into `primary` in `context`, within `tolerance` and `angle` (radians);
  // its arrays take the context. Its intersector relates topology for it from then on.
  QkMerge(const QkContext& context, QkBrep* primary, QkBrep* other, double tolerance,
          double angle);
  // The settings and the intersector; arrays of their own (without a context) holding the
  // source's elements. The context is not copied.
  QkMerge(const QkMerge& other)
      : QkObject(), m_callBack(other.m_callBack), m_postProcess(other.m_postProcess),
        m_value(other.m_value), m_loopClosed(other.m_loopClosed),
        m_cookieCutter(other.m_cookieCutter), m_imprinting(other.m_imprinting),
        m_intersector(other.m_intersector), m_value2(other.m_value2),
        m_keepOperand(other.m_keepOperand) {
    TakeOwnContext();
    for (int i = 0; i < 2; ++i) {
      m_vertices[i].Append(other.m_vertices[i]);
      m_edges[i].Append(other.m_edges[i]);
      m_breps[i].Append(other.m_breps[i]);
    }
  }
  QkMerge& operator=(const QkMerge&) = delete;
  ~QkMerge() override;

  // Operation 3: moves all of the other B-rep into the primary one (the other is left empty),
  // the related vertices and edges of the other joining their partners; two faces whose edges
  // are all related and whose surfaces coincide at sample points become one face (the primary
  // one's) used by the solids on its two sides. `result` receives the primary B-rep. Other
  // operations 1001; 1001 for a missing or foreign B-rep or a related element no longer in its
  // B-rep (nothing changed).
  int32_t NonManifoldBoolean(QkBooleanOperationType operation, QkBrep*& result);
  // Merges the other B-rep into the primary one piece by piece: OCCT's general fuse of the two B-reps (serial), rebuilt into the primary one: each solid of
  // the result a region, a face between two solids used by both; a face that survives (through
  // its first image in the fuse) stays the same object with its attributes, its further images
  // get copies of them. The other B-rep is left empty. The relation and options are accepted
  // and not needed. 1001 when the fuse fails or cannot be rebuilt (nothing changed) and "not
  // available in this build" without OCCT; 1002 without memory.
  int32_t PiecewiseMerge(QkSurfaceRelationType relation, int option1, int option2, QkBrep*& result);

  int GetKeepOperand() const { return m_keepOperand; }
  void SetKeepOperand(int keep) { m_keepOperand = keep; }
  void SetBooleanPostProcess(int on) { m_postProcess = on; }
  void SetMergeCallBack(QkMergeCallBack* callBack) { m_callBack = callBack; }
  void SetCookieCutter(int on) { m_cookieCutter = on; }
  int IsIntersectionLoopClosed() const { return m_loopClosed; }
  // Imprinting excludes the Boolean post-process: switching it on switches that off.
  void SetImprinting(int on) {
    m_imprinting = on;
    if (on) m_postProcess = 0;
  }
  void SetIgnoreSurafceTangency(int ignore) { m_intersector.SetIgnoreSurfaceTangency(ignore); }
  QkTopologyIntersector& GetTopologyIntersector() { return m_intersector; }
  // The stand-in's record of a relation its intersector made (`edges`: two edges, else two
  // vertices), in the arrays; 1002 without memory (nothing recorded).
  int32_t RecordRelation(QkTopology* primary, QkTopology* other, bool edges);

 protected:
  // The arrays take the merge's own context (none for a copy on the stack).
  void TakeOwnContext() {
    QkSetContexts(QkObject::GetContext(), m_vertices[0], m_vertices[1], m_edges[0], m_edges[1],
                  m_breps[0], m_breps[1]);
  }

  QkMergeCallBack* m_callBack;  // not owned
  int32_t m_postProcess;
  int32_t m_value;
  int32_t m_loopClosed;
  int32_t m_cookieCutter;
  int32_t m_imprinting;
  QkTopologyIntersector m_intersector;
  int32_t m_value2;
  int32_t m_keepOperand;
  QkTA<QkVertex*> m_vertices[2];
  QkTA<QkEdge*> m_edges[2];
  QkTA<QkBrep*> m_breps[2];
};
