// Stand-in for the kernel's orientation of a B-rep's faces after sewing or duplicate removal.
#include <cmath>
#include <vector>

#include "QkBrepEditor.h"
#include "QkBrepMeasure.h"
#include "QkGeomSupport.h"

using E = QkBrepEditor;

namespace {


// Turns a face over by flipping its own orientation and the loop of every loopuse under
// E::Up(face), so the face and its loops change sense together.
void TurnOver(QkFace* face) {
  face->FlipFaceOrientation();
  for (QkLoopuse* lu : E::Children<QkLoopuse>(E::Up(face))) lu->GetLoop()->FlipLoopOrientation();
}

}  // namespace

// Mode 1 only, and flag is ignored. A breadth-first walk over faces joined by two-sided edges
// makes neighbours agree with the first face of each connected group. The walk can be stopped by
// the timer. Closed shells are then turned by the sign of their volume. flipped counts every face
// turned, in both passes.
int32_t QkBrep::OrientTrimmedSurfaces(int mode, int& flipped, int flag, QkTimerCallback* timer) {
  (void)flag;
  if (mode != 1) return QKG_FAIL(1001, "orientation modes other than 1 not supported by the kernel stand-in");
  flipped = 0;
  // Without a face holder there is nothing to orient: success with flipped at 0.
  if (!m_faceHolder) return 1000;
  const std::vector<QkFace*> faces = E::Children<QkFace>(m_faceHolder);
  std::vector<char> reached(faces.size(), 0);
  // Linear search that returns faces.size() for a face not in the list, which the walk then skips.
  // The walk is therefore quadratic in the face count.
  auto indexOf = [&](const QkFace* f) {
    for (size_t i = 0; i < faces.size(); ++i)
      if (faces[i] == f) return i;
    return faces.size();
  };
  uint32_t done = 0;
  bool stopped = false;
  // Each face not yet reached starts a new group and keeps its own orientation as that group's
  // reference.
  for (size_t start = 0; start < faces.size() && !stopped; ++start) {
    if (reached[start]) continue;
    reached[start] = 1;
    std::vector<QkFace*> queue{faces[start]};
    for (size_t q = 0; q < queue.size() && !stopped; ++q) {
      QkFace* face = queue[q];
      if (timer) {
        int stop = 0;
        timer->Progress(++done, static_cast<uint32_t>(faces.size()), this, stop);
        // A stop ends the walk, but the shell pass below still runs and the method still returns
        // 1000.
        if (stop) {
          stopped = true;
          break;
        }
      }
      for (QkEdge* edge : E::EdgesOf(face)) {
        std::vector<QkEdgeuse*> ups;
        for (QkEdgeuse* u : E::Children<QkEdgeuse>(edge))
          if (E::IsUpward(u) && E::FaceOf(u)) ups.push_back(u);
        // Only edges with exactly two upward uses on two different faces link faces; seams and
        // edges with more uses are passed over.
        if (ups.size() != 2 || E::FaceOf(ups[0]) == E::FaceOf(ups[1])) continue;
        QkEdgeuse* mine = E::FaceOf(ups[0]) == face ? ups[0] : ups[1];
        QkEdgeuse* theirs = mine == ups[0] ? ups[1] : ups[0];
        QkFace* other = E::FaceOf(theirs);
        const size_t j = indexOf(other);
        // Faces are marked when queued, so the walk turns each face at most once and never turns
        // one back.
        if (j >= faces.size() || reached[j]) continue;
        reached[j] = 1;
        // Agreeing neighbours run a shared edge in opposite directions. Equal orientations mean
        // the neighbour is turned over before it is queued, so its own edges are read in its new
        // sense.
        if (mine->GetOrientation() == theirs->GetOrientation()) {
          TurnOver(other);
          ++flipped;
        }
        queue.push_back(other);
      }
    }
  }
  // Closed shells of solid regions outward: the largest one of a region bounds it from outside,
  // any other one bounds a cavity of it and faces into the cavity.
  for (QkRegion* region : E::Children<QkRegion>(this)) {
    if (region->IsInfinite() || region->IsVoid()) continue;
    std::vector<std::pair<QkShell*, double>> closed;
    QkShell* outer = nullptr;
    double largest = -1;
    for (QkShell* shell : E::Children<QkShell>(region)) {
      if (!qkmeasure::IsClosedShell(*shell)) continue;
      double volume = 0;
      if (qkmeasure::ShellVolume(*shell, volume) != 1000) continue;
      closed.push_back({shell, volume});
      // The shell with the largest absolute volume is taken as the region's outer one.
      if (std::fabs(volume) > largest) {
        largest = std::fabs(volume);
        outer = shell;
      }
    }
    for (const auto& [shell, volume] : closed) {
      // An outer shell is turned only when its volume is negative, any other only when positive.
      // Example: a cavity shell of volume +2 is turned, one of -2 is kept.
      if (shell == outer ? !(volume < 0) : !(volume > 0)) continue;
      std::vector<QkFaceuse*> uses = E::Children<QkFaceuse>(shell);
      if (uses.empty()) continue;
      // The mate shell is found before any face is turned.
      QkShell* mate = uses[0]->GetOtherFaceuse() ? uses[0]->GetOtherFaceuse()->GetShell() : nullptr;
      for (QkFaceuse* fu : uses) {
        TurnOver(fu->GetFace());
        ++flipped;
      }
      // The turned faces' uses changed places: the shells go back to their regions' sides.
      if (mate && mate != shell) {
        QkRegion* other = mate->GetRegion();
        region->Remove(shell);
        other->Remove(mate);
        region->PostInsert(mate);
        other->PostInsert(shell);
      }
      for (QkFaceuse* fu : uses) E::OrderRings(E::EdgesOf(fu->GetFace()));
    }
  }
  return 1000;
}
