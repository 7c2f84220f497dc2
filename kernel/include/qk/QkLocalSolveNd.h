// The kernel's solver of n equations in n unknowns: QkLocalSolveNd over the caller's
// QkEvalNFunctionsObject, bounded by the caller's n-dimensional box (neither owned). The
// solving itself is the kernel's and not part of this interface.
#pragma once
#include <cstdint>

#include "qk/QkDefs.h"
#include "qk/QkExtentNd.h"
#include "qk/QkLocalSolve1d.h"
#include "qk/QkTArray.h"

class QkMatrix;

// The functions to solve: a derived class evaluates them.
class QkEvalNFunctionsObject {
 public:
  QkEvalNFunctionsObject() {}
  QkEvalNFunctionsObject(const QkEvalNFunctionsObject&) {}
  QkEvalNFunctionsObject& operator=(const QkEvalNFunctionsObject&) { return *this; }
  virtual ~QkEvalNFunctionsObject() {}

  // The values (and the Jacobian when asked) at x; functions that do not replace this answer
  // 1001 and leave their outputs untouched.
  virtual int32_t Evaluate(const QkTA<double>& x, QkTA<double>& values, QkMatrix* jacobian,
                           int& status) {
    (void)x;
    (void)values;
    (void)jacobian;
    (void)status;
    QK_REPORT(1001, 84);
    return 1001;
  }
};

// What the solve does at the box's boundary; the values are the kernel's (1 by default).
enum QkBoundaryHandlerType : int32_t {
  QK_BOUNDARY_HANDLER_DEFAULT = 1,
};

class QkLocalSolveNd {
 public:
  QkLocalSolveNd(QkEvalNFunctionsObject& f, const QkExtentNd* extent, const QkTA<int>* flags)
      : m_word(0), m_functions(&f), m_desiredAccuracy(1e-13), m_acceptableAccuracy(1e-12),
        m_maxIterations(100), m_extent(extent), m_flags(flags),
        m_boundaryHandler(QK_BOUNDARY_HANDLER_DEFAULT), m_boundaryHandlerCount(3),
        m_stepCutting(0), m_value(0), m_word2(0), m_foundAccuracy(0.0),
        m_termination(QK_TERMINATION_NONE) {}
  QkLocalSolveNd(const QkLocalSolveNd&) = default;
  QkLocalSolveNd& operator=(const QkLocalSolveNd&) = delete;
  virtual ~QkLocalSolveNd() {}

  void SetDesiredAccuracy(double accuracy) { m_desiredAccuracy = accuracy; }
  void SetAcceptableAccuracy(double accuracy) { m_acceptableAccuracy = accuracy; }
  void SetMaximumItterations(uint32_t n) { m_maxIterations = n; }
  void SetStepCuttingEnabled(int on) { m_stepCutting = on; }
  void SetBoundaryHandler(QkBoundaryHandlerType type, uint32_t count) {
    m_boundaryHandler = type;
    m_boundaryHandlerCount = count;
  }
  double GetFoundAccuracy() const { return m_foundAccuracy; }
  QkTerminationReasonType GetTerminationReason() const { return m_termination; }

 protected:
  int32_t m_word;
  QkEvalNFunctionsObject* m_functions;
  double m_desiredAccuracy;
  double m_acceptableAccuracy;
  uint32_t m_maxIterations;
  const QkExtentNd* m_extent;
  const QkTA<int>* m_flags;
  QkBoundaryHandlerType m_boundaryHandler;
  uint32_t m_boundaryHandlerCount;
  int32_t m_stepCutting;
  int32_t m_value;
  uint64_t m_word2;
  double m_foundAccuracy;
  QkTerminationReasonType m_termination;
};
