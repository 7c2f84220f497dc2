// The kernel's solver of one equation in one unknown: QkLocalSolve1d over the caller's
// QkEvalFunctionObject (not owned), bounded by an interval. The solving itself is the
// kernel's and not part of this interface.
#pragma once
#include <cstdint>

#include "qk/QkDefs.h"
#include "qk/QkExtent1d.h"

// The function to solve: a derived class evaluates it.
class QkEvalFunctionObject {
 public:
  QkEvalFunctionObject() {}
  QkEvalFunctionObject(const QkEvalFunctionObject&) {}
  QkEvalFunctionObject& operator=(const QkEvalFunctionObject&) { return *this; }
  virtual ~QkEvalFunctionObject() {}

  // The value and derivative at x; a function that does not replace this answers 1001 and
  // leaves its outputs untouched.
  virtual int32_t Evaluate(double x, double& value, double& derivative, int& status) {
    (void)x;
    (void)value;
    (void)derivative;
    (void)status;
    QK_REPORT(1001, 79);
    return 1001;
  }
};

// The algorithm of a local solve; the values are the kernel's (0 by default).
enum QkLocalSolverAlgorithmType : int32_t {
  QK_LOCAL_SOLVER_ALGORITHM_DEFAULT = 0,
};

// Why a solve ended; the values are the kernel's.
enum QkTerminationReasonType : int32_t {
  QK_TERMINATION_NONE = 0,
};

class QkLocalSolve1d {
 public:
  // A solve of f within `interval`; `value` is kept for the kernel.
  QkLocalSolve1d(QkEvalFunctionObject& f, const QkExtent1d& interval, int value)
      : m_hasInterval(1), m_interval(interval), m_algorithm(QK_LOCAL_SOLVER_ALGORITHM_DEFAULT),
        m_function(&f), m_desiredAccuracy(1e-12), m_word(0), m_count(100), m_value(0),
        m_given(value), m_words{}, m_foundAccuracy(0.0), m_lowerBoundHits(0),
        m_upperBoundHits(0), m_termination(QK_TERMINATION_NONE) {}
  // A solve of f without an interval (the interval empty).
  explicit QkLocalSolve1d(QkEvalFunctionObject& f)
      : m_hasInterval(0), m_algorithm(QK_LOCAL_SOLVER_ALGORITHM_DEFAULT), m_function(&f),
        m_desiredAccuracy(1e-12), m_word(0), m_count(100), m_value(0), m_given(0), m_words{},
        m_foundAccuracy(0.0), m_lowerBoundHits(0), m_upperBoundHits(0),
        m_termination(QK_TERMINATION_NONE) {}
  QkLocalSolve1d(const QkLocalSolve1d&) = default;
  QkLocalSolve1d& operator=(const QkLocalSolve1d&) = delete;
  virtual ~QkLocalSolve1d() {}

  int32_t SetDesiredAccuracy(double accuracy) {
    m_desiredAccuracy = accuracy;
    return 1000;
  }
  // The interval (whether the solve was made with one stays as it was).
  void SetSolutionInterval(const QkExtent1d& interval) { m_interval = interval; }
  void SetSolverAlgorithm(QkLocalSolverAlgorithmType algorithm) { m_algorithm = algorithm; }
  double GetFoundAccuracy() const { return m_foundAccuracy; }
  QkTerminationReasonType GetTerminationReason() const { return m_termination; }
  uint32_t GetLowerBoundHits() const { return m_lowerBoundHits; }
  uint32_t GetUpperBoundHits() const { return m_upperBoundHits; }

 protected:
  int32_t m_hasInterval;
  QkExtent1d m_interval;
  QkLocalSolverAlgorithmType m_algorithm;
  QkEvalFunctionObject* m_function;
  double m_desiredAccuracy;
  uint64_t m_word;
  uint32_t m_count;
  int32_t m_value;
  int32_t m_given;
  uint64_t m_words[16];  // the kernel's working state
  double m_foundAccuracy;
  uint32_t m_lowerBoundHits;
  uint32_t m_upperBoundHits;
  QkTerminationReasonType m_termination;
};
