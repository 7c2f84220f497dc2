// QkGlobalSolver: the kernel's subdivision solver. It searches trees of nodes for the answers
// to an operation, subdividing where answers may lie and solving locally where they are close;
// the search steps are virtual and the kernel's. Not a kernel object: it lives on the ordinary
// heap. It does not own its solution array.
#pragma once
#include <cstdint>

#include "qk/QkSolutionArray.h"
#include "qk/QkTArray.h"

class QkTreeNode;

// What the solver computes; the values are the kernel's.
enum QkSolverOperationType : int32_t {
  QK_SOLVER_OPERATION_NONE = 0,
};
// The family of the operation; the values are the kernel's.
enum QkOperationCategory : int32_t {
  QK_OPERATION_CATEGORY_NONE = 0,
};
// Which answers are wanted; the values are the kernel's.
enum QkSolutionRequestedType : int32_t {
  QK_SOLUTION_REQUESTED_NONE = 0,
};

class QkGlobalSolver {
 public:
  // Every setting 0, no solutions.
  QkGlobalSolver()
      : m_operation(QK_SOLVER_OPERATION_NONE), m_category(QK_OPERATION_CATEGORY_NONE), m_value(0),
        m_requested(QK_SOLUTION_REQUESTED_NONE), m_numTrees(0), m_numVariables(0), m_words{},
        m_tolerance3D(0.0), m_bestAnswerSoFarSq(0.0), m_atDistance(0.0), m_atDistanceSq(0.0),
        m_word(0), m_solutions(nullptr) {}
  // Every member as stored (the solutions are shared).
  QkGlobalSolver(const QkGlobalSolver&) = default;
  QkGlobalSolver& operator=(const QkGlobalSolver&) = default;
  virtual ~QkGlobalSolver() {}

  // Slots 1 to 7.
  virtual int32_t SolveBranch(QkTA<QkTreeNode*>& nodes);  // stub: none
  virtual int BranchMayContainAnswers(QkTA<QkTreeNode*>& nodes);  // stub: none
  virtual int AreReadyForLocalSolve(QkTA<QkTreeNode*>& nodes) const;  // stub: none
  virtual int32_t FindBestSubdivisionNode(QkTA<QkTreeNode*>& nodes, uint32_t& index, int& found) const;  // stub: none
  virtual int32_t Subdivide(QkTA<QkTreeNode*>& nodes, QkTA<QkTreeNode*>& first, QkTA<QkTreeNode*>& second);  // stub: none
  virtual int32_t LocalSolve(QkTA<QkTreeNode*>& nodes, int& solved);  // stub: none
  virtual int IdenticalSolutions(const QkSolution& first, const QkSolution& second) const;  // stub: none

  // Stores d and d x d.
  void SetAtDistance(double d) {
    m_atDistance = d;
    m_atDistanceSq = d * d;
  }
  void SetSolutions(QkSolutionArray* solutions) { m_solutions = solutions; }
  void SetSolverOperation(QkSolverOperationType operation) { m_operation = operation; }
  void SetSolutionRequested(QkSolutionRequestedType requested) { m_requested = requested; }
  void Set3DTolerance(double tolerance) { m_tolerance3D = tolerance; }
  void SetBestAnswerSoFarSq(double value) { m_bestAnswerSoFarSq = value; }
  void SetNumTrees(uint32_t n) { m_numTrees = n; }
  void SetNumVariables(uint32_t n) { m_numVariables = n; }
  void SetOperationCategory(QkOperationCategory category) { m_category = category; }

 protected:
  QkSolverOperationType m_operation;
  QkOperationCategory m_category;
  uint32_t m_value;
  QkSolutionRequestedType m_requested;
  uint32_t m_numTrees;
  uint32_t m_numVariables;
  uint64_t m_words[3];
  double m_tolerance3D;
  double m_bestAnswerSoFarSq;
  double m_atDistance;
  double m_atDistanceSq;
  uint64_t m_word;
  QkSolutionArray* m_solutions;
};
