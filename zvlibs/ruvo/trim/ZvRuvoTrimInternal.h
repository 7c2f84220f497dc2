// What the trimming tools' sources share among themselves and do not export.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "qk/QkBrep.h"
#include "qk/QkTArray.h"

class QkBSplineCurve;
class QkLoop;

namespace zvtrim {

// Moves the loop to the front of its face: each of its two uses becomes the first child of its
// face use. 1006 when a use is not in a face use (nothing moved).
ZvResultCode MakeLoopFirst(QkLoop* loop);

// Reports warning 2338 ("Had to flip surface orientation to make a correct face") at the line.
void ReportFlip(uint32_t line);

// Deletes the curves of a list (each through its virtual destructor) and empties it, when it
// goes out of scope.
template <class T>
class CurveListDeleter {
 public:
  explicit CurveListDeleter(QkTA<T*>& list) : m_list(list) {}
  ~CurveListDeleter() {
    for (uint32_t i = 0; i < m_list.GetSize(); ++i) delete m_list[i];
    m_list.SetSize(0);
  }
  CurveListDeleter(const CurveListDeleter&) = delete;
  CurveListDeleter& operator=(const CurveListDeleter&) = delete;

 private:
  QkTA<T*>& m_list;
};

}  // namespace zvtrim

class QkEdgeuse;
class QkFace;
class QkSurface;
class QkVector2d;
class QkVertex;
class QkVertexuse;

namespace zvtrim {

// The first use of the vertex whose face use belongs to the face; null for none (or no face).
QkVertexuse* FindVertexuseOfFace(const QkVertex* vertex, const QkFace* face);

// Whether the straight UV segment from p to q stays near its ends in model space.
ZvResultCode IsUVSegmentLocal(const QkSurface* surface, const QkVector2d& p, const QkVector2d& q,
                              double tolerance, bool& result);

// The UV ends of the use's curve in loop direction (exchanged when it runs against it); 1005
// without a UV curve.
ZvResultCode UseUVEnds(const QkEdgeuse* use, QkVector2d& start, QkVector2d& end);

// Restores the B-rep's editing switches, as they were when it was made, when it goes out of
// scope.
class SwitchesRestorer {
 public:
  explicit SwitchesRestorer(QkBrep* brep)
      : m_brep(brep), m_word(brep ? brep->GetEditingWord() : 0) {}
  ~SwitchesRestorer() {
    if (m_brep) m_brep->SetEditingWord(m_word);
  }
  SwitchesRestorer(const SwitchesRestorer&) = delete;
  SwitchesRestorer& operator=(const SwitchesRestorer&) = delete;

 private:
  QkBrep* m_brep;
  uint32_t m_word;
};

// Writes the face's surface kind and name to the installed debugging logger (nothing without
// one).
ZvResultCode ReportFaceSurfaceType(const QkFace* face);

}  // namespace zvtrim
