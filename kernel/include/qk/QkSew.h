// The kernel's sewing: QkSew closes gaps between the faces of a B-rep within its sewing
// tolerance, asking its QkSewCallBack which of two pieces of topology to keep. In the stand-in
// OCCT sews a bridged copy of the B-rep and the edge pairs it sewed are joined in the B-rep's own
// graph: the survivor of each pair (the callback's choice) takes the other's uses, the other edge
// and the vertices it joined go, tolerances only grow, and faces keep their identity and
// attributes. Every call ends with the shells it touched derived again: a closed shell bounds a
// solid region of its own (its mate shell in the infinite region) with its normals outward (by
// the native volume), an open one is a two-sided shell of the infinite region. A call that fails
// leaves the B-rep as it was. Option word 1 lets edges that overlap only partly be sewn; the
// others are recorded and not needed. Without OCCT sewing answers 1001 "not available in this
// build". Neither class is a kernel object: both live on the ordinary heap or the stack.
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

  // Slot 1: which of the two pieces (at the given distance, within the tolerance) to keep: `keep`
  // 1 the first, 2 the second. The default keeps the one made first (its place in its B-rep's
  // creation order) and raises the tolerance to the distance. 1001 for a null piece.
  virtual int32_t SelectTopologyToKeep(QkTopology* first, QkTopology* second, double distance, double& tolerance, int& keep);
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

  // Sews the B-rep at the sewing tolerance (the vertex and edge lists are accepted and not
  // needed: everywhere). Per call: `first` the vertices joined, `second` the edge pairs sewn,
  // `minimum` and `maximum` the least and largest tolerance of a sewn pair. 1001 for a null
  // B-rep, a tolerance not finite and above 0, more faces than one call takes, or OCCT's failure
  // (nothing changed); 1002 without memory (nothing changed).
  int32_t DoSewing(QkBrep* brep, const QkTA<QkVertex*>* vertices, const QkTA<QkEdge*>* edges, uint32_t& first, uint32_t& second, double& minimum, double& maximum);
  // Sews as DoSewing, each edge pair only within min(sewing tolerance, the shorter edge's length
  // / `length`); 1001 for a `length` of 0.
  int32_t EdgeLengthSewing(QkBrep* brep, uint32_t length, uint32_t& first, uint32_t& second);
  // Fills `faces` with the faces of the B-rep that duplicate others.
  // Empties `faces`, then lists the faces of the B-rep that lie on an earlier face: their boxes
  // within the sewing tolerance, the areas differing by less than 1 / `factor` of the larger, and
  // the points of a `count` x `count` grid over each face on the other within the tolerance. Only
  // the later face of a pair is listed, each once. Native (no OCCT). 1001 for a null B-rep, a
  // factor or tolerance not finite and above 0, a count of 0 or above 64.
  int32_t FindDuplicateFaces(QkBrep* brep, double factor, uint32_t count, QkTA<QkFace*>& faces);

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
