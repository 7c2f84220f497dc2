// QkFilletExecutive: the kernel's driver of a fillet operation. It holds the B-rep being
// filleted and its own fillet B-rep, the solvers and corners (listed, not owned), and three
// maps of the kernel's. It is a merge (QkMerge), which it uses to put the fillets into the
// B-rep; the filleting itself is the kernel's.
//
// Decisions of the kernel interface layer: an executive made with the kernel's constructor
// keeps its context and the B-rep (it makes no fillet B-rep of its own). A copy has maps of its
// own holding the source's entries (the maps' copy duplicates them). Executives are not
// assigned.
#pragma once
#include <cstdint>

#include "qk/QkFilletTopology.h"
#include "qk/QkFilletTypes.h"
#include "qk/QkMapPtrToPtr.h"
#include "qk/QkMerge.h"
#include "qk/QkTArray.h"

class QkFilletExecutive : public QkMerge {
 public:
  // Fillets for `brep` in `context`; every setting 0.
  QkFilletExecutive(const QkContext& context, QkBrep* brep)
      : QkMerge(context, brep, nullptr, 0.0, 0.0), m_word(0), m_brep(brep), m_pseudoBrep(nullptr),
        m_context(&context), m_doTopologyInsertion(0), m_doTrimming(0), m_handler(nullptr),
        m_doClassification(0), m_doGlobalMerge(0), m_doPiecewiseMerge(0), m_word2(0),
        m_mergeFilletsOnly(0), m_word3(0) {
    TakeOwnContext();
  }
  QkFilletExecutive(const QkFilletExecutive& other)
      : QkMerge(other), m_word(other.m_word), m_brep(other.m_brep),
        m_pseudoBrep(other.m_pseudoBrep), m_maps{other.m_maps[0], other.m_maps[1],
                                                 other.m_maps[2]},
        m_context(other.m_context), m_doTopologyInsertion(other.m_doTopologyInsertion),
        m_doTrimming(other.m_doTrimming), m_handler(other.m_handler),
        m_doClassification(other.m_doClassification), m_doGlobalMerge(other.m_doGlobalMerge),
        m_doPiecewiseMerge(other.m_doPiecewiseMerge), m_word2(other.m_word2),
        m_mergeFilletsOnly(other.m_mergeFilletsOnly), m_word3(other.m_word3) {
    TakeOwnContext();
    m_solvers.Append(other.m_solvers);
    m_corners.Append(other.m_corners);
    m_vertices.Append(other.m_vertices);
    m_topoEdges.Append(other.m_topoEdges);
  }
  QkFilletExecutive& operator=(const QkFilletExecutive&) = delete;
  ~QkFilletExecutive() override {}

  // The context the executive was made with.
  const QkContext* GetContext() const { return m_context; }
  QkBrep* GetFilletBrep() const { return m_brep; }
  QkFilletBrep* GetPseudoBrep() const { return m_pseudoBrep; }
  QkTA<QkFilletSolver*>& GetFilletSolvers() { return m_solvers; }
  QkTA<QkFilletCorner*>& GetFilletCorners() { return m_corners; }
  int GetDoClassification() const { return m_doClassification; }
  int GetDoGlobalMerge() const { return m_doGlobalMerge; }
  void SetDoClassification(int on) { m_doClassification = on; }
  void SetDoGlobalMerge(int on) { m_doGlobalMerge = on; }
  void SetDoPiecewiseMerge(int on) { m_doPiecewiseMerge = on; }
  void SetMergeFilletsOnly(int on) { m_mergeFilletsOnly = on; }
  void SetDoTopologyInsertion(int on) { m_doTopologyInsertion = on; }
  void SetDoTrimming(int on) { m_doTrimming = on; }
  void SetSelfIntersectionHandler(QkSelfIntersectionHandler* handler) { m_handler = handler; }
  // Appends the edge to the topology edges.
  void AddTopoEdges(QkFilletEdge* edge) { m_topoEdges.Add(edge); }
  QkTA<QkEdge*>& GetTopoEdges() { return m_topoEdges; }
  QkMapPtrToPtr& GetMap(uint32_t i) { return m_maps[i < 3 ? i : 2]; }

 protected:
  // The arrays take the executive's own context (none for a copy on the stack).
  void TakeOwnContext() {
    QkSetContexts(QkObject::GetContext(), m_solvers, m_corners, m_vertices, m_topoEdges);
  }

  uint64_t m_word;
  QkBrep* m_brep;              // not owned
  QkFilletBrep* m_pseudoBrep;  // not owned
  QkTA<QkFilletSolver*> m_solvers;
  QkTA<QkFilletCorner*> m_corners;
  QkTA<QkVertex*> m_vertices;
  QkTA<QkEdge*> m_topoEdges;
  QkMapPtrToPtr m_maps[3];
  const QkContext* m_context;
  int32_t m_doTopologyInsertion;
  int32_t m_doTrimming;
  QkSelfIntersectionHandler* m_handler;  // not owned
  int32_t m_doClassification;
  int32_t m_doGlobalMerge;
  int32_t m_doPiecewiseMerge;
  uint64_t m_word2;
  int32_t m_mergeFilletsOnly;
  uint64_t m_word3;
};
