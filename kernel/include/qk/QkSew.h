// The kernel's sewing: QkSew closes gaps between the faces of a B-rep within its sewing
// tolerance, asking its QkSewCallBack which of two pieces of topology to keep. Sewing is the
// kernel's; the stand-in does not build it yet (the operations report 1001 with "not built yet
// in the kernel stand-in" and answer 1001, their outputs untouched). Neither is a kernel
// object: both live on the ordinary heap or the stack.
#pragma once
#include <cstdint>

#include "qk/QkTArray.h"

class QkBrep;
class QkEdge;
class QkFace;
class QkTopology;
class QkVertex;

class QkSewCallBack {
 public:
  QkSewCallBack() {}
  QkSewCallBack(const QkSewCallBack&) {}
  QkSewCallBack& operator=(const QkSewCallBack&) { return *this; }
  virtual ~QkSewCallBack() {}

  // Slot 1: which of the two pieces (at the given distance, within the tolerance) to keep.
  virtual int32_t SelectTopologyToKeep(QkTopology* first, QkTopology* second, double distance, double& tolerance, int& keep);  // stub: later
};

class QkSew {
 public:
  // Sewing under `callBack` (not owned) within `tolerance`. The two values are option words 1
  // and 2; words 3 to 7 start as 0, 0, 0, 1, 0. The words are the callers' to set.
  QkSew(QkSewCallBack& callBack, double tolerance, int word1, int word2)
      : m_callBack(&callBack), m_tolerance(tolerance), m_word1(word1), m_word2(word2),
        m_word3(0), m_word4(0), m_word5(0), m_word6(1), m_word7(0) {}
  QkSew(const QkSew&) = default;
  QkSew& operator=(const QkSew&) = default;
  virtual ~QkSew() {}

  // Sews the B-rep (at the given vertices and edges, or everywhere for null lists); the
  // counts and distances are the kernel's report of the work.
  int32_t DoSewing(QkBrep* brep, const QkTA<QkVertex*>* vertices, const QkTA<QkEdge*>* edges, uint32_t& first, uint32_t& second, double& minimum, double& maximum);  // stub: later
  // Sews the edges shorter than the given length.
  int32_t EdgeLengthSewing(QkBrep* brep, uint32_t length, uint32_t& first, uint32_t& second);  // stub: later
  // Fills `faces` with the faces of the B-rep that duplicate others.
  int32_t FindDuplicateFaces(QkBrep* brep, double factor, uint32_t count, QkTA<QkFace*>& faces);  // stub: later

  void SetSewingTolerance(double tolerance) { m_tolerance = tolerance; }
  double GetSewingTolerance() const { return m_tolerance; }
  QkSewCallBack* GetSewCallBack() const { return m_callBack; }

 protected:
  QkSewCallBack* m_callBack;
  double m_tolerance;

 public:
  // The seven option words, in member order.
  int32_t m_word1;
  int32_t m_word2;
  int32_t m_word3;
  int32_t m_word4;
  int32_t m_word5;
  int32_t m_word6;
  int32_t m_word7;
};
