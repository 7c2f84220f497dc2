// Repairs of kernel faces right after they are built from trim loops: the order and sense of
// their loops, extra outer loops made faces of their own, tiny end spans of generated edge
// curves, and outer loops whose seam curves lie on the wrong side of the seam.
#include <cmath>

#include "ZvCoordinateSystem.h"
#include "ZvGexaErrorStatus.h"
#include "ZvGexaStack.h"
#include "ZvRuvoTrimInternal.h"
#include "ZvRuvoTrimTrace.h"
#include "ZvRuvoTrimmingTools.h"
#include "ZvStdVector.h"
#include "qk/QkBrep.h"
#include "qk/QkCurve.h"
#include "qk/QkSurface.h"
#include "qk/Varnex_Gexa_Fenn.h"

namespace {

// The face's loops sorted as outer, inner and seam loops, each with the orientation written on
// both its uses.
struct LoopClasses {
  ZvStdVector<QkLoop*> outer, inner, seam;
  void Clear() {
    outer.clear();
    inner.clear();
    seam.clear();
  }
};

ZvResultCode SetLoopOrientation(QkLoop* loop, QkOrTy orientation) {
  QkTA<QkLoopuse*> uses;
  ZV_RTR_CHECK(loop->GetLoopuses(uses));
  for (uint32_t i = 0; i < uses.GetSize(); ++i) uses[i]->SetOrientation(orientation);
  return ZV_OK;
}

// Whether some edge of the loop is not used exactly twice by the face.
bool HasSingleUseEdge(const QkFace* face, const QkLoop* loop) {
  QkTA<QkEdge*> edges;
  if (loop->GetEdges(edges) != ZV_OK) return false;
  for (uint32_t i = 0; i < edges.GetSize(); ++i)
    if (edges[i]->GetNumberFaceOccurances(face) != 2) return true;
  return false;
}

ZvResultCode Classify(const QkFace* face, const QkTA<QkLoop*>& loops, int pass,
                      LoopClasses& classes) {
  for (uint32_t i = 0; i < loops.GetSize(); ++i) {
    QkOrTy orientation = QK_OR_UNKNOWN;
    ZV_RTR_CHECK(face->ComputeLoopOrientation(loops[i], orientation, nullptr, pass));
    ZvStdVector<QkLoop*>* target = nullptr;
    if (orientation == QK_OR_SAME) {
      target = &classes.outer;
    } else {
      orientation = QK_OR_OPPOSITE;
      target = HasSingleUseEdge(face, loops[i]) ? &classes.inner : &classes.seam;
    }
    ZV_RTR_CHECK(SetLoopOrientation(loops[i], orientation));
    target->push_back(loops[i]);
    if (target->IsOkay() != ZV_OK) ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  return ZV_OK;
}

// How the face's uses meet the other faces of their shells along shared edges: `agree` counts
// the edge uses that run against a use of the same edge by another face of the same shell (as
// the uses of a closed shell do), `disagree` those that run with one.
struct Pairing {
  uint32_t agree = 0, disagree = 0;
};

// The face's use of orientation 1 (through its first loop), or null.
QkFaceuse* UpwardUse(const QkFace* face) {
  QkTA<QkLoopuse*> loopuses;
  if (face->GetUpwardLoopuses(loopuses) != ZV_OK || loopuses.GetSize() == 0) return nullptr;
  return loopuses[0]->GetFaceuse();
}

ZvResultCode PairingOf(const QkFace* face, Pairing& pairing) {
  pairing = Pairing();
  QkFaceuse* upward = UpwardUse(face);
  ZV_RTR_REQUIRE(upward != nullptr);
  QkTA<QkEdgeuse*> uses, ring;
  QkTA<QkLoopuse*> loopuses;
  for (QkFaceuse* fu : {upward, upward->GetOtherFaceuse()}) {
    if (fu == nullptr) continue;
    const QkShell* shell = fu->GetShell();
    ZV_RTR_CHECK(fu->GetLoopuses(loopuses));
    for (uint32_t l = 0; l < loopuses.GetSize(); ++l) {
      ZV_RTR_CHECK(loopuses[l]->GetEdgeuses(uses));
      for (uint32_t i = 0; i < uses.GetSize(); ++i) {
        const QkEdge* edge = uses[i]->GetEdge();
        if (edge == nullptr) continue;
        ZV_RTR_CHECK(edge->GetEdgeuses(ring));
        for (uint32_t k = 0; k < ring.GetSize(); ++k) {
          const QkEdgeuse* other = ring[k];
          const QkLoopuse* lu = other->GetLoopuse();
          const QkFaceuse* ofu = lu ? lu->GetFaceuse() : nullptr;
          if (ofu == nullptr || ofu->GetFace() == face || other->GetShell() != shell) continue;
          if (other->GetOrientation() != uses[i]->GetOrientation())
            ++pairing.agree;
          else
            ++pairing.disagree;
        }
      }
    }
  }
  return ZV_OK;
}

// Puts each of the face's two uses where the other is (both in their shells' lists).
ZvResultCode ExchangeUses(QkFace* face) {
  QkFaceuse* a = UpwardUse(face);
  QkFaceuse* b = a ? a->GetOtherFaceuse() : nullptr;
  QkOwningTopology* sa = a ? a->GetOwner() : nullptr;
  QkOwningTopology* sb = b ? b->GetOwner() : nullptr;
  ZV_RTR_REQUIRE(sa != nullptr && sb != nullptr && sa != sb);
  if (sa->Remove(a) != ZV_OK || sb->Remove(b) != ZV_OK) ZV_RTR_FAIL_WITH(ZV_FAIL);
  if (sa->PostInsert(b) != ZV_OK || sb->PostInsert(a) != ZV_OK) ZV_RTR_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

// Turns the face over (warning 2338). The kernel's flip also moves each of the face's uses into
// the other's shell, which mends a face of a solid whose loops ran the wrong way on the side it
// bounds. A face that already meets its neighbours in both shells as a closed shell's faces do
// has only its sense wrong (a face written reversed against its surface): its uses go back to
// the shells they bounded, so the solid keeps its boundary. Not so where an edge used once runs
// along the seam (the sense in (u, v) may come from the wrong copy of the seam): the kernel's
// flip stands (`seamOnOneSide`).
ZvResultCode FlipFace(QkFace* face, bool seamOnOneSide) {
  zvtrim::ReportFlip(__LINE__);
  ZV_RTR_CHECK(zvtrim::ReportFaceSurfaceType(face));
  const QkFaceuse* up = UpwardUse(face);
  const QkFaceuse* down = up ? up->GetOtherFaceuse() : nullptr;
  const bool twoShells = up && down && up->GetShell() && down->GetShell() &&
                         up->GetShell() != down->GetShell() && !seamOnOneSide;
  Pairing before;
  if (twoShells) ZV_RTR_CHECK(PairingOf(face, before));
  ZV_RTR_CHECK(face->FlipFaceOrientation());
  if (twoShells && before.agree > 0 && before.disagree == 0) ZV_RTR_CHECK(ExchangeUses(face));
  return ZV_OK;
}

QkLoop* FirstLoop(const QkFace* face) {
  QkTA<QkLoop*> loops;
  face->GetLoops(loops);
  return loops.GetSize() ? loops[0] : nullptr;
}

double Get(const QkVector2d& p, uint32_t j) { return j == 0 ? p.x : p.y; }
void Set(QkVector2d& p, uint32_t j, double value) {
  if (j == 0)
    p.x = value;
  else
    p.y = value;
}

}  // namespace

ZvResultCode ZvRuvoTrimmingTools::FixTrimLoopOrder(QkFace* face, int& changed) {
  changed = 0;
  ZV_RTR_REQUIRE(face != nullptr);
  // Whether some edge that the face uses once has its UV curve along a seam of the surface:
  // the curve may then lie on the wrong copy of the seam, and the loop's sense in (u, v) says
  // nothing about the face's.
  bool seamOnOneSide = false;
  {
    QkTA<QkLoopuse*> loopuses;
    QkTA<QkEdgeuse*> uses;
    ZV_RTR_CHECK(face->GetUpwardLoopuses(loopuses));
    for (uint32_t l = 0; l < loopuses.GetSize() && !seamOnOneSide; ++l) {
      ZV_RTR_CHECK(loopuses[l]->GetEdgeuses(uses));
      for (uint32_t i = 0; i < uses.GetSize() && !seamOnOneSide; ++i) {
        const QkEdge* edge = uses[i]->GetEdge();
        const QkBSplineCurve* uv = uses[i]->GetUVTrimCurve();
        QkSurfParamType direction = QK_U_PARAM;
        double value = 0.0;
        seamOnOneSide = edge && uv && edge->GetNumberFaceOccurances(face) == 1 &&
                        IsIsoCurveOnSeam(face->GetSurface(), uv, direction, value);
      }
    }
  }
  QkTA<QkLoop*> loops;
  ZV_RTR_CHECK(face->GetLoops(loops));
  if (loops.GetSize() == 0) ZV_RTR_FAIL_WITH(ZV_FAIL);
  LoopClasses classes;
  ZV_RTR_CHECK(Classify(face, loops, 0, classes));
  if (classes.outer.size() != 1 && classes.inner.size() != 1) {
    classes.Clear();
    ZV_RTR_CHECK(Classify(face, loops, 1, classes));
  }
  const uint32_t outerCount = classes.outer.size();
  const uint32_t innerCount = classes.inner.size();
  if (outerCount != 1 && innerCount == 1) {
    // The loops came out reversed: the one inner loop is the outer one of the flipped face.
    ZV_RTR_CHECK(FlipFace(face, seamOnOneSide));
    ZvStdVector<QkLoop*> formerOuter(classes.outer);
    if (formerOuter.IsOkay() != ZV_OK) ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
    classes.outer.clear();
    classes.outer.push_back(classes.inner[0]);
    classes.inner = formerOuter;
    if (classes.outer.IsOkay() != ZV_OK || classes.inner.IsOkay() != ZV_OK)
      ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
    ZV_RTR_CHECK(SetLoopOrientation(classes.outer[0], QK_OR_SAME));
    for (uint32_t i = 0; i < classes.inner.size(); ++i)
      ZV_RTR_CHECK(SetLoopOrientation(classes.inner[i], QK_OR_OPPOSITE));
  } else if (outerCount == 0) {
    ZV_RTR_FAIL_WITH(ZV_FAIL);
  } else if (outerCount > 1 && innerCount == 0) {
    changed = 1;
    if (FirstLoop(face) != classes.outer[0]) ZV_RTR_CHECK(zvtrim::MakeLoopFirst(classes.outer[0]));
    QkBrep* brep = face->GetBrep();
    ZV_RTR_REQUIRE(brep != nullptr);
    for (uint32_t i = 1; i < classes.outer.size(); ++i) {
      QkFace* made = nullptr;
      ZV_RTR_CHECK(brep->MakeFaceFromLoopOnFace(face, classes.outer[i], made));
    }
    return ZV_OK;
  }
  if (classes.outer.size() == 1 && classes.inner.size() == 1) {
    // Possibly swapped: an inner loop strictly wider and taller than the outer one.
    QkExtent2d innerBox, outerBox;
    ZV_RTR_CHECK(GetLoopUVExtent(face, classes.inner[0], innerBox));
    ZV_RTR_CHECK(GetLoopUVExtent(face, classes.outer[0], outerBox));
    const QkVector2d is = innerBox.GetSize(), os = outerBox.GetSize();
    if (is.x > os.x && is.y > os.y) {
      ZV_RTR_CHECK(FlipFace(face, seamOnOneSide));
      Swap(classes.outer[0], classes.inner[0]);
      ZV_RTR_CHECK(SetLoopOrientation(classes.outer[0], QK_OR_SAME));
      ZV_RTR_CHECK(SetLoopOrientation(classes.inner[0], QK_OR_OPPOSITE));
    }
  }
  ZV_RTR_REQUIRE(classes.outer.size() == 1);
  if (FirstLoop(face) != classes.outer[0]) {
    ZV_RTR_CHECK(zvtrim::MakeLoopFirst(classes.outer[0]));
    changed = 1;
  }
  return ZV_OK;
}

ZvResultCode ZvRuvoTrimmingTools::CleanGeneratedEdgeCurves(QkFace* face) {
  ZV_RTR_REQUIRE(face != nullptr);
  QkTA<QkEdge*> edges;
  ZV_RTR_CHECK(face->GetEdges(edges));
  for (uint32_t i = 0; i < edges.GetSize(); ++i) {
    QkEdge* edge = edges[i];
    QkCurve* c = edge->GetCurve();
    if (!c || !c->IsKindOf(14033)) continue;
    QkBSplineCurve* curve = static_cast<QkBSplineCurve*>(c);
    QkTA<double> knots;
    ZV_RTR_CHECK(curve->GetKnots(knots, nullptr));
    const uint32_t n = knots.GetSize();
    if (n < 2) continue;
    double d = 0.0, e = 0.0;
    if (knots[1] - knots[0] < 1e-7) {
      d = knots[0];
      e = knots[1];
    } else if (knots[n - 1] - knots[n - 2] < 1e-7) {
      d = knots[n - 2];
      e = knots[n - 1];
    } else {
      if (n == 2 && curve->IsRational() && curve->GetDegree() == 1) {
        QkVector3d a, b;
        ZV_RTR_CHECK(curve->GetEnds(a, b));
        ZV_RTR_CHECK(ReplaceCurveWithStraight(curve, a, b));
      }
      continue;
    }
    const QkExtent1d interval = edge->GetInterval();
    const double f = interval.GetMin(), g = interval.GetMax();
    if (!(d >= f && d <= g && e >= f && e <= g)) continue;
    double t0 = f, t1 = g;
    if (std::fabs(f - d) < (std::fabs(f) + 1.0) * 1e-12)
      t0 = e;
    else if (std::fabs(g - e) < (std::fabs(g) + 1.0) * 1e-12)
      t1 = d;
    const QkExtent1d natural = curve->GetNaturalInterval();
    const ::curve* record = curve->GetGwNurbPointer();
    ZV_RTR_REQUIRE(record != nullptr);
    ZvGexaStack stack;
    ::curve* copy = nullptr;
    ZV_RTR_CHECK(MakeRawCurve(stack(), copy));
    if (U_curcop(record, copy, stack()) != 0) ZV_RTR_FAIL_WITH(ConvertGexaErrorToQkStatus());
    if (N_toocsg(copy, t0, t1, copy, stack(), stack()) != 0)
      ZV_RTR_FAIL_WITH(ConvertGexaErrorToQkStatus());
    ZV_RTR_CHECK(curve->SetFromGwNurb(copy, 3));
    ZV_RTR_CHECK(curve->EditParameterization(natural));
  }
  return ZV_OK;
}

ZvResultCode ZvRuvoTrimmingTools::EnsureLastEdgeuseUVCorrect(const QkSurface* surface,
                                                             QkTA<QkEdgeuse*>& edgeuses,
                                                             int& nothingToDo) {
  nothingToDo = 0;
  const uint32_t n = edgeuses.GetSize();
  int64_t a = -1;
  bool seamSeen = false;
  uint32_t seams = 0;
  for (uint32_t i = 0; i < n; ++i) {
    QkSurfParamType direction = QK_U_PARAM;
    double value = 0.0;
    const QkBSplineCurve* uv = edgeuses[i]->GetUVTrimCurve();
    const bool onSeam = uv && IsIsoCurveOnSeam(surface, uv, direction, value);
    if (onSeam) {
      seamSeen = true;
      ++seams;
    } else {
      a = i;
    }
    if (seamSeen && a >= 0) break;
  }
  if (!seamSeen || a < 0) {
    nothingToDo = 1;
    return ZV_OK;
  }
  const uint32_t c = static_cast<uint32_t>(a) + 1 == n ? 0 : static_cast<uint32_t>(a) + 1;
  ReverseArray(edgeuses, 0, n);
  ReverseArray(edgeuses, 0, n - c);
  ReverseArray(edgeuses, n - c, n);
  QkSurfParamType direction = QK_U_PARAM;
  double value = 0.0;
  const QkBSplineCurve* last = edgeuses[n - 1]->GetUVTrimCurve();
  ZV_RTR_QK_ASSERT(!(last && IsIsoCurveOnSeam(surface, last, direction, value)));
  return ZV_OK;
}

ZvResultCode ZvRuvoTrimmingTools::CheckForBackwardsEdge(QkBSplineCurve* curve, uint32_t j,
                                                        const QkVector2d& p,
                                                        const QkVector2d& /*otherEnd*/,
                                                        const QkVector2d& r,
                                                        const QkVector2d& steps, QkVector2d lo,
                                                        QkVector2d hi, int& changed) {
  const double step = Get(steps, j);
  if (std::fabs(Get(p, j) - Get(hi, j)) < step) {
    const double t = Get(lo, j);
    Set(lo, j, Get(hi, j));
    Set(hi, j, t);
  }
  if (std::fabs(Get(p, j) - Get(lo, j)) < step) {
    QkVector2d x = p;
    Set(x, j, Get(hi, j));
    const QkSurfParamType direction = j == 0 ? QK_U_PARAM : QK_V_PARAM;
    if ((r - x).Length() < step && IsIsoCurve(curve, direction, Get(lo, j), step)) {
      ZV_RTR_CHECK(MirrorCurve(curve, direction, Get(lo, j), Get(hi, j)));
      changed = 1;
    }
  }
  return ZV_OK;
}

ZvResultCode ZvRuvoTrimmingTools::FixBackwardsOuterLoopOnSeam(QkFace* face, int& changed) {
  changed = 0;
  ZV_RTR_REQUIRE(face != nullptr && face->GetSurface() != nullptr);
  const QkSurface* surface = face->GetSurface();
  const QkExtent2d domain = surface->GetNaturalUVDomain();
  const bool closed[2] = {surface->IsClosed(domain, QK_U_PARAM, nullptr) != 0,
                          surface->IsClosed(domain, QK_V_PARAM, nullptr) != 0};
  if (!closed[0] && !closed[1]) return ZV_OK;
  const QkVector2d size = domain.GetSize();
  const QkVector2d steps(size.x / 1000.0, size.y / 1000.0);
  const double w = 0.5 * std::fmin(size.x, size.y);
  const QkVector2d lo = domain.GetMin(), hi = domain.GetMax();
  QkLoop* loop = FirstLoop(face);
  ZV_RTR_REQUIRE(loop != nullptr);
  QkTA<QkLoopuse*> loopuses;
  ZV_RTR_CHECK(loop->GetLoopuses(loopuses));
  ZV_RTR_REQUIRE(loopuses.GetSize() > 0);
  QkTA<QkEdgeuse*> uses;
  ZV_RTR_CHECK(loopuses[0]->GetEdgeuses(uses));
  int nothingToDo = 0;
  ZV_RTR_CHECK(EnsureLastEdgeuseUVCorrect(surface, uses, nothingToDo));
  if (nothingToDo) return ZV_OK;
  const uint32_t n = uses.GetSize();
  for (uint32_t i = 0; i < n; ++i) {
    const QkEdgeuse* prev = uses[i == 0 ? n - 1 : i - 1];
    const QkEdgeuse* cur = uses[i];
    QkVector2d pS, pE, cS, cE;
    ZV_RTR_CHECK(zvtrim::UseUVEnds(prev, pS, pE));
    ZV_RTR_CHECK(zvtrim::UseUVEnds(cur, cS, cE));
    if (!((cS - pE).Length() > w)) continue;
    bool stopped = false;
    for (uint32_t j = 0; j < 2 && !stopped; ++j) {
      if (!closed[j]) continue;
      const uint32_t k = 1 - j;
      int repaired = 0;
      if (std::fabs(Get(cS, j) - Get(cE, j)) < Get(steps, j)) {
        ZV_RTR_CHECK(CheckForBackwardsEdge(cur->GetUVTrimCurve(), j, cS, cE, pE, steps, lo, hi,
                                           repaired));
        if (repaired) {
          stopped = true;
          break;
        }
      }
      const auto nearSide = [&](const QkVector2d& p, const QkVector2d& side) {
        return std::fabs(Get(p, j) - Get(side, j)) < Get(steps, j);
      };
      QkBSplineCurve* curUV = cur->GetUVTrimCurve();
      if ((pE - cE).Length() < w && std::fabs(Get(cS, k) - Get(cE, k)) < Get(steps, k) &&
          ((nearSide(cS, lo) && nearSide(cE, hi)) || (nearSide(cS, hi) && nearSide(cE, lo))) &&
          curUV->GetNumberControlPoints() == 2) {
        QkExtent1d reversed;
        ZV_RTR_CHECK(curUV->ReverseParameterization(curUV->GetNaturalInterval(), reversed));
        stopped = true;
        break;
      }
      if (i > 0 && std::fabs(Get(pS, j) - Get(pE, j)) < Get(steps, j)) {
        ZV_RTR_CHECK(CheckForBackwardsEdge(prev->GetUVTrimCurve(), j, pE, pS, cS, steps, lo, hi,
                                           repaired));
        if (repaired) stopped = true;
      }
    }
    if (stopped) changed = 1;
  }
  return ZV_OK;
}
