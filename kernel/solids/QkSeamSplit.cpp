// Faces cut at the seams of their closed surfaces, and the natural boundary of a face without
// loops: what a face needs before its loops can be given UV trim curves inside the natural
// domain.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "QkBrepEditor.h"
#include "QkGeomSupport.h"
#include "QkSearchSupport.h"
#include "qk/QkBrep.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkGrid.h"
#include "qk/QkSurface.h"

using E = QkBrepEditor;

namespace {

// A loop traced in (u, v): samples of its uses' projections in loop direction (each inside the
// domain), and the whole periods it turns through in each closed direction.
struct LoopTrace {
  QkLoopuse* loopuse = nullptr;
  std::vector<QkVector2d> points;
  std::vector<size_t> useStarts;  // where each use's samples begin
  std::vector<const QkEdge*> useEdges;  // the edge of each of those uses
  int wind[2] = {0, 0};
};

// Where a loop crosses a seam at one of its vertices: the closed direction and the other
// parameter there.
struct OnSeam {
  int d;
  double along;
};

// Where an edge crosses a seam: the edge and the parameter.
struct Crossing {
  QkEdge* edge;
  double t;
};

struct SurfaceFrame {
  QkExtent2d domain;
  QkVector2d width;
  bool closed[2] = {false, false};
  int pole[2][2] = {{0, 0}, {0, 0}};  // [direction][side]: the side u (or v) = lo / hi collapses
};

SurfaceFrame FrameOf(const QkSurface& s) {
  SurfaceFrame f;
  f.domain = s.GetNaturalUVDomain();
  f.width = f.domain.GetSize();
  // (A plane's domain is unbounded: closed in neither direction, nothing to ask.)
  if (!qkg::Finite(f.domain.GetMin()) || !qkg::Finite(f.domain.GetMax()) || !(f.width.x > 0) ||
      !(f.width.y > 0) || f.width.x >= 1e19 || f.width.y >= 1e19)
    return f;
  f.closed[0] = s.IsClosed(f.domain, QK_U_PARAM, nullptr) != 0;
  f.closed[1] = s.IsClosed(f.domain, QK_V_PARAM, nullptr) != 0;
  if (!f.closed[0] && !f.closed[1]) return f;
  const QkVector2d lo = f.domain.GetMin(), hi = f.domain.GetMax(), mid = (lo + hi) * 0.5;
  QkSurfParamType d = QK_U_PARAM;
  f.pole[0][0] = s.IsSingularity(QkVector2d(lo.x, mid.y), d) && d == QK_U_PARAM;
  f.pole[0][1] = s.IsSingularity(QkVector2d(hi.x, mid.y), d) && d == QK_U_PARAM;
  f.pole[1][0] = s.IsSingularity(QkVector2d(mid.x, lo.y), d) && d == QK_V_PARAM;
  f.pole[1][1] = s.IsSingularity(QkVector2d(mid.x, hi.y), d) && d == QK_V_PARAM;
  return f;
}

int32_t TraceLoop(const QkContext& context, const QkSurface& surface, const SurfaceFrame& f,
                  double tolerance, double looser, QkLoopuse* loopuse, LoopTrace& trace,
                  std::vector<Crossing>& crossings) {
  trace.loopuse = loopuse;
  for (QkEdgeuse* use : E::Chain(loopuse)) {
    QkEdge* edge = use->GetEdge();
    if (!edge || !edge->GetCurve()) continue;
    QkTA<QkBSplineCurve*> pieces;
    double distance = 0.0, second = 0.0;
    int32_t rc = surface.DropCurve(context, f.domain, *edge->GetCurve(), edge->GetInterval(),
                                   tolerance, distance, second, pieces);
    // The tight drop finds the crossings to a thousandth of the tolerance; where the feet cannot
    // be fitted that closely (their own noise on a rational surface), the tolerance itself does.
    if (rc == 1001 && looser > tolerance) {
      for (uint32_t i = 0; i < pieces.GetSize(); ++i) delete pieces[i];
      pieces.RemoveAll();
      rc = surface.DropCurve(context, f.domain, *edge->GetCurve(), edge->GetInterval(), looser,
                             distance, second, pieces);
    }
    std::vector<QkVector2d> samples;
    for (uint32_t i = 0; i < pieces.GetSize() && rc == 1000; ++i) {
      const QkExtent1d r = pieces[i]->GetNaturalInterval();
      const QkExtent1d whole = edge->GetInterval();
      const double slack = 1e-9 * (whole.GetMax() - whole.GetMin());
      if (i + 1 < pieces.GetSize() && r.GetMax() > whole.GetMin() + slack &&
          r.GetMax() < whole.GetMax() - slack)
        crossings.push_back({edge, r.GetMax()});
      for (int k = 0; k <= 8; ++k) {
        QkVector3d q;
        if ((rc = pieces[i]->EvaluatePoint(r.GetMin() + (r.GetMax() - r.GetMin()) * k / 8.0, q)) !=
            1000)
          break;
        samples.emplace_back(q.x, q.y);
      }
    }
    for (uint32_t i = 0; i < pieces.GetSize(); ++i) delete pieces[i];
    if (rc != 1000) return rc;
    if (use->GetOrientation() == QK_OR_OPPOSITE) std::reverse(samples.begin(), samples.end());
    if (!samples.empty()) {
      trace.useStarts.push_back(trace.points.size());
      trace.useEdges.push_back(edge);
    }
    trace.points.insert(trace.points.end(), samples.begin(), samples.end());
  }
  // The turns: each step taken as the shortest way round a closed direction.
  const size_t n = trace.points.size();
  for (int d = 0; d < 2; ++d) {
    if (!f.closed[d] || n < 2) continue;
    const double w = d == 0 ? f.width.x : f.width.y;
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i) {
      const QkVector2d a = trace.points[i], b = trace.points[(i + 1) % n];
      double step = d == 0 ? b.x - a.x : b.y - a.y;
      step -= w * std::round(step / w);
      sum += step;
    }
    trace.wind[d] = static_cast<int>(std::lround(sum / w));
    // A loop that runs along the seam line twice on one edge (a face cut there already) does
    // not wrap: its two uses lie on the two sides, though both drop onto the same one.
    const double seamLo = d == 0 ? f.domain.GetMin().x : f.domain.GetMin().y;
    const double seamHi = d == 0 ? f.domain.GetMax().x : f.domain.GetMax().y;
    const size_t uses = trace.useStarts.size();
    for (size_t k = 0; k < uses && trace.wind[d] != 0; ++k) {
      bool twice = false;
      for (size_t m = 0; m < uses; ++m) twice = twice || (m != k && trace.useEdges[m] == trace.useEdges[k]);
      if (!twice) continue;
      const size_t from = trace.useStarts[k], to = k + 1 < uses ? trace.useStarts[k + 1] : n;
      bool low = true, high = true;
      for (size_t i = from; i < to; ++i) {
        const double x = d == 0 ? trace.points[i].x : trace.points[i].y;
        low = low && std::fabs(x - seamLo) <= 1e-9 * w;
        high = high && std::fabs(x - seamHi) <= 1e-9 * w;
      }
      if (low || high) trace.wind[d] = 0;
    }
  }
  return 1000;
}

std::vector<QkLoopuse*> UpwardLoopuses(const QkFace* face) {
  std::vector<QkLoopuse*> out;
  const QkFaceuse* up = face->GetUpwardFaceuse();
  if (!up) return out;
  const QkTopology* l = up->GetList();
  for (uint32_t i = 0; i < up->GetSize() && l; ++i, l = l->GetNext())
    out.push_back(static_cast<QkLoopuse*>(const_cast<QkTopology*>(l)));
  return out;
}

void ClearUVCurves(QkFace* face) {
  for (QkLoopuse* lu : UpwardLoopuses(face))
    for (QkEdgeuse* e : E::Chain(lu))
      if (e->GetUVTrimCurve()) e->SetUVTrimCurve(nullptr, 0.0);
}

// Cuts the face along the iso-curve of `direction` at `value` over `range` (a face split of
// mode 0), under the B-rep's switches for seam work.
int32_t CutAlongIso(const QkContext& context, QkBrep& brep, QkFace* face, double tolerance,
                    QkSurfParamType direction, double value, const QkExtent1d& range,
                    QkTA<QkFace*>& newFaces) {
  QkBSplineCurve* iso = nullptr;
  int32_t rc = face->GetSurface()->CreateIsoParametricCurve(context, direction, value,
                                                             1e-3 * tolerance, iso, &range);
  if (rc != 1000) return rc;
  QkTA<QkCurve*> curves;
  curves.Add(iso);
  QkTA<QkEdge*> edges;
  const uint32_t word = brep.GetEditingWord();
  brep.SetEditingWord(word | 3u);
  rc = curves.GetSize() == 1 ? brep.SplitFace(face, tolerance, curves, nullptr, newFaces, edges, 0)
                             : QKG_FAIL(1002, "no memory for the list of curves");
  brep.SetEditingWord(word);
  delete iso;
  if (rc == 1000 && edges.GetSize() == 0) rc = QKG_FAIL(1001, "the seam cut meets no loop");
  return rc;
}

// Four uses of a new edge: [0] with it and [1] its mate, [2] against it and [3] its mate.
bool NewUses(const QkContext* context, QkEdge* edge, QkEdgeuse* uses[4]) {
  for (int i = 0; i < 4; ++i) {
    uses[i] = E::Make<QkEdgeuse>(context);
    if (!uses[i]) {
      for (int k = 0; k < i; ++k) {
        edge->Remove(uses[k]);
        delete uses[k];
      }
      return false;
    }
    E::OrientationOf(uses[i]) = (i == 0 || i == 3) ? QK_OR_SAME : QK_OR_OPPOSITE;
    edge->PostInsert(uses[i]);
  }
  E::MateOf(uses[0]) = uses[1];
  E::MateOf(uses[1]) = uses[0];
  E::MateOf(uses[2]) = uses[3];
  E::MateOf(uses[3]) = uses[2];
  return true;
}

// The upward chain set and the mate chain made from it (the mates, backwards).
void SetChain(QkLoopuse* up, const std::vector<QkEdgeuse*>& chain) {
  E::Relink(up, chain);
  std::vector<QkEdgeuse*> mates;
  for (size_t i = 0; i < chain.size(); ++i)
    mates.push_back(E::MateOf(chain[(chain.size() - i) % chain.size()]));
  E::Relink(up->GetMate(), mates);
}

QkVertex* NewVertex(const QkContext* context, QkBrep& brep, const QkVector3d& p, double tol) {
  QkVertex* v = E::Make<QkVertex>(context);
  if (!v) return nullptr;
  E::PointOf(v) = p;
  v->SetTolerance(tol);
  E::VertexHolder(brep)->PostInsert(v);
  return v;
}

// A new edge on the iso-curve from `from` to `to`.
int32_t NewIsoEdge(const QkContext& context, QkBrep& brep, const QkSurface& s,
                   QkSurfParamType direction, double value, const QkExtent1d& range,
                   QkVertex* from, QkVertex* to, double tol, QkEdge*& edge) {
  QkBSplineCurve* iso = nullptr;
  int32_t rc = s.CreateIsoParametricCurve(context, direction, value, 1e-3 * tol, iso, &range);
  if (rc != 1000) return rc;
  edge = E::Make<QkEdge>(&context);
  if (!edge) {
    delete iso;
    return QKG_FAIL(1002, "no memory for the edge");
  }
  iso->SetOwner(edge);
  E::CurveOf(edge) = iso;
  E::IntervalOf(edge) = iso->GetNaturalInterval();
  edge->SetTolerance(tol);
  E::StartVertexOf(edge) = from;
  E::EndVertexOf(edge) = to;
  E::EdgeHolder(brep)->PostInsert(edge);
  return 1000;
}

// The slit from the loop's vertex `at` (where `use` starts) to a pole: a new edge along the
// iso-curve, used out and back before `use`.
int32_t SlitToPole(const QkContext& context, QkBrep& brep, QkFace* face, QkLoopuse* loopuse,
                   QkEdgeuse* use, QkSurfParamType direction, double value,
                   const QkExtent1d& range, bool poleAtEnd, double tol) {
  const QkSurface& s = *face->GetSurface();
  QkVector3d polePoint;
  const double poleParam = poleAtEnd ? range.GetMax() : range.GetMin();
  const QkVector2d at = direction == QK_U_PARAM ? QkVector2d(value, poleParam)
                                                : QkVector2d(poleParam, value);
  int32_t rc = s.EvaluatePoint(at, polePoint);
  if (rc != 1000) return rc;
  QkVertex* vertex = E::StartOf(use);
  QkVertex* pole = NewVertex(&context, brep, polePoint, tol);
  if (!pole) return QKG_FAIL(1002, "no memory for the vertex");
  QkEdge* edge = nullptr;
  rc = poleAtEnd ? NewIsoEdge(context, brep, s, direction, value, range, vertex, pole, tol, edge)
                 : NewIsoEdge(context, brep, s, direction, value, range, pole, vertex, tol, edge);
  QkEdgeuse* uses[4];
  if (rc == 1000 && !NewUses(&context, edge, uses)) rc = QKG_FAIL(1002, "no memory for the edge uses");
  if (rc != 1000) {
    // Nothing made stays.
    if (edge) {
      delete E::CurveOf(edge);
      delete edge;
    }
    delete pole;
    return rc;
  }
  QkEdgeuse* out = poleAtEnd ? uses[0] : uses[2];
  QkEdgeuse* back = poleAtEnd ? uses[2] : uses[0];
  std::vector<QkEdgeuse*> chain = E::Chain(loopuse);
  const size_t i = std::find(chain.begin(), chain.end(), use) - chain.begin();
  std::rotate(chain.begin(), chain.begin() + static_cast<std::ptrdiff_t>(i), chain.end());
  chain.insert(chain.begin(), back);
  chain.insert(chain.begin(), out);
  SetChain(loopuse, chain);
  E::OrderRing(edge);
  return 1000;
}

// Where a traced loop passes a seam at a vertex: between the last sample of one use and the
// first of the next, both on the seam of closed direction d, on opposite sides of the domain,
// the loop coming from inside the domain and going on inside it (a use along the seam itself
// crosses nothing; a pole, where the other parameter is any, aside). For each: d and the other
// parameter there.
std::vector<std::pair<int, double>> VertexSeamPasses(const SurfaceFrame& f, const LoopTrace& trace) {
  std::vector<std::pair<int, double>> out;
  const size_t n = trace.points.size();
  if (n < 2 || trace.useStarts.empty()) return out;
  const QkVector2d lo = f.domain.GetMin(), hi = f.domain.GetMax();
  auto at = [](const QkVector2d& p, int d) { return d == 0 ? p.x : p.y; };
  for (size_t j : trace.useStarts) {
    const QkVector2d a = trace.points[(j + n - 1) % n], b = trace.points[j];
    const QkVector2d before = trace.points[(j + n - 2) % n], after = trace.points[(j + 1) % n];
    for (int d = 0; d < 2; ++d) {
      if (!f.closed[d]) continue;
      const int other = 1 - d;
      const double w = d == 0 ? f.width.x : f.width.y;
      const double l = at(lo, d), h = at(hi, d);
      auto onSeam = [&](double x) {
        return std::fabs(x - l) <= 1e-6 * w || std::fabs(x - h) <= 1e-6 * w;
      };
      if (!onSeam(at(a, d)) || !onSeam(at(b, d)) || !(std::fabs(at(b, d) - at(a, d)) > 0.5 * w) ||
          onSeam(at(before, d)) || onSeam(at(after, d)))
        continue;
      const double along = 0.5 * (at(a, other) + at(b, other));
      const double ow = other == 0 ? f.width.x : f.width.y;
      if ((f.pole[other][0] && std::fabs(along - at(lo, other)) <= 1e-6 * ow) ||
          (f.pole[other][1] && std::fabs(along - at(hi, other)) <= 1e-6 * ow))
        continue;
      out.push_back({d, along});
    }
  }
  return out;
}

// The side of a loop that wraps direction d (travelling `wind` periods) on which its face lies,
// in the other direction: +1 the greater values, -1 the smaller.
int FaceSide(int d, int wind, const QkFace& face) {
  const int sense = face.GetSense() == QK_OR_OPPOSITE ? -1 : 1;
  // Counter-clockwise about the inside: along +u the inside lies at greater v, along +v at
  // smaller u.
  return (d == 0 ? 1 : -1) * (wind > 0 ? 1 : -1) * sense;
}

int32_t SplitFaceAtSeams(const QkContext& context, double tolerance, QkFace* face,
                         QkTA<QkFace*>& newFaces) {
  QkBrep* brep = face->GetBrep();
  const QkSurface* surface = face->GetSurface();
  if (!brep || !surface) return QKG_FAIL(1001, "a face without a surface or B-rep");
  const SurfaceFrame f = FrameOf(*surface);
  if (!f.closed[0] && !f.closed[1]) return 1000;
  if (!(tolerance > 0) || !std::isfinite(tolerance))
    tolerance = std::fmax(brep->GetTolerance(), 1e-9);
  std::vector<QkLoopuse*> loopuses = UpwardLoopuses(face);
  if (loopuses.empty()) return QkTrimmingTools::MakeNaturalBoundary(face, tolerance);
  const double dropTolerance = std::fmax(1e-3 * tolerance, 1e-12);

  // Edges that cross a seam are split there; the face is cut along the seam between crossings.
  std::vector<LoopTrace> traces(loopuses.size());
  std::vector<Crossing> crossings;
  for (size_t i = 0; i < loopuses.size(); ++i) {
    const int32_t rc =
        TraceLoop(context, *surface, f, dropTolerance, tolerance, loopuses[i], traces[i],
                  crossings);
    if (rc != 1000) return rc;
  }
  // Passes at vertices, per direction; those of a direction that no loop wraps (a loop that
  // goes round the surface and back, say round a cylinder at one end and back at the other)
  // need the cut along the seam as crossings do. Where a loop wraps, the cut from loop to loop
  // or to a pole below takes them.
  std::vector<OnSeam> marks;
  std::vector<std::pair<int, double>> passes;
  for (const LoopTrace& trace : traces)
    for (const auto& pass : VertexSeamPasses(f, trace)) passes.push_back(pass);
  bool unwrappedPasses = false;
  for (int d = 0; d < 2; ++d) {
    bool wraps = false, passed = false;
    for (const LoopTrace& trace : traces) wraps = wraps || trace.wind[d] != 0;
    for (const auto& pass : passes) passed = passed || pass.first == d;
    unwrappedPasses = unwrappedPasses || (passed && !wraps);
  }
  if (!crossings.empty() || unwrappedPasses) {
    ClearUVCurves(face);
    // Later parameters first, so that each split leaves the earlier ones on the original edge.
    std::sort(crossings.begin(), crossings.end(), [](const Crossing& a, const Crossing& b) {
      return a.edge != b.edge ? a.edge < b.edge : a.t > b.t;
    });
    const uint32_t word = brep->GetEditingWord();
    brep->SetFirstSwitch(1);
    for (const Crossing& c : crossings) {
      QkVertex* v = nullptr;
      QkEdge* second = nullptr;
      QkEdgeuse* use = nullptr;
      const int32_t rc = brep->SplitEdge(c.edge, c.t, v, second, use);
      if (rc != 1000) {
        brep->SetEditingWord(word);
        return rc;
      }
      std::vector<qks::Foot> feet;
      if (qks::SurfaceFeet(*surface, f.domain, v->GetPoint(), tolerance, nullptr, 0, feet) !=
              1000 ||
          feet.empty()) {
        brep->SetEditingWord(word);
        return QKG_FAIL(1001, "a seam crossing has no foot on the surface");
      }
      // The seam it lies on: the closed direction whose parameter sits at an end.
      const qks::Foot& ft = feet[0];
      const bool onU = f.closed[0] && (std::fabs(ft.u - f.domain.GetMin().x) <= 1e-6 * f.width.x ||
                                       std::fabs(ft.u - f.domain.GetMax().x) <= 1e-6 * f.width.x);
      marks.push_back(onU ? OnSeam{0, ft.v} : OnSeam{1, ft.u});
    }
    brep->SetEditingWord(word);
    // A loop can also pass a seam at one of its vertices: it leaves the domain at one side and
    // comes back at the other between two uses. Such a vertex bounds a stretch of the seam as a
    // crossing inside an edge does (a band whose one loop crosses inside an edge and whose other
    // passes at a vertex is cut between the two).
    for (const auto& pass : passes) marks.push_back({pass.first, pass.second});
    for (int d = 0; d < 2; ++d) {
      std::vector<double> along;
      for (const OnSeam& m : marks)
        if (m.d == d) along.push_back(m.along);
      std::sort(along.begin(), along.end());
      const double at = d == 0 ? f.domain.GetMin().x : f.domain.GetMin().y;
      for (size_t k = 0; k + 1 < along.size(); k += 2) {
        // Each stretch between two crossings cuts the face (or the piece holding it).
        QkTA<QkFace*> pieces;
        pieces.Add(face);
        for (uint32_t p = 0; p < newFaces.GetSize(); ++p) pieces.Add(newFaces[p]);
        int32_t rc = 1001;
        for (uint32_t p = 0; p < pieces.GetSize() && rc != 1000; ++p) {
          rc = CutAlongIso(context, *brep, pieces[p], tolerance, d == 0 ? QK_U_PARAM : QK_V_PARAM,
                           at, QkExtent1d(along[k], along[k + 1]), newFaces);
        }
        if (rc != 1000) return QKG_FAIL(1001, "a face cannot be cut along its seam");
      }
    }
    return 1000;
  }

  // Loops that wrap a closed direction.
  for (int d = 0; d < 2; ++d) {
    std::vector<size_t> wrapping;
    for (size_t i = 0; i < traces.size(); ++i)
      if (traces[i].wind[d] != 0 && !traces[i].points.empty()) wrapping.push_back(i);
    if (wrapping.empty()) continue;
    const int other = 1 - d;
    const LoopTrace& a = traces[wrapping[0]];
    const QkVector2d start = a.points[0];
    double value = d == 0 ? start.x : start.y;              // the seam line's place
    double from = d == 0 ? start.y : start.x;               // where it leaves loop A
    // Where A passes the seam itself at a vertex, the cut runs along the seam from there: the
    // face's trim curves then stay inside the domain on both sides of it.
    bool alongSeam = false;
    for (const auto& pass : VertexSeamPasses(f, a))
      if (pass.first == d) {
        value = d == 0 ? f.domain.GetMin().x : f.domain.GetMin().y;
        from = pass.second;
        alongSeam = true;
        break;
      }
    const int side = FaceSide(d, a.wind[d], *face);
    const double lo = other == 0 ? f.domain.GetMin().x : f.domain.GetMin().y;
    const double hi = other == 0 ? f.domain.GetMax().x : f.domain.GetMax().y;
    const double w = hi - lo;
    const QkSurfParamType iso = d == 0 ? QK_U_PARAM : QK_V_PARAM;
    ClearUVCurves(face);
    if (wrapping.size() >= 2) {
      // A band: the seam line from A to B at A's start, on the face's side of A.
      const LoopTrace& b = traces[wrapping[1]];
      double to = 0.0, nearest = HUGE_VAL;
      const double wd = d == 0 ? f.width.x : f.width.y;
      for (const QkVector2d& p : b.points) {
        double gap = (d == 0 ? p.x : p.y) - value;
        if (f.closed[d]) gap -= wd * std::round(gap / wd);
        if (std::fabs(gap) < nearest) {
          nearest = std::fabs(gap);
          to = d == 0 ? p.y : p.x;
        }
      }
      if (f.closed[other]) {
        // Round the closed other direction on the face's side.
        while (side > 0 && to <= from) to += w;
        while (side < 0 && to >= from) to -= w;
      }
      QkExtent1d range(std::fmin(from, to), std::fmax(from, to));
      if (f.closed[other] && (range.GetMin() < lo - 1e-9 * w || range.GetMax() > hi + 1e-9 * w)) {
        // The line passes the other seam: start it from the domain's side instead.
        const double shift = range.GetMin() < lo ? w : -w;
        range = QkExtent1d(range.GetMin() + shift, range.GetMax() + shift);
      }
      // Other loops that pass the seam at vertices inside that stretch (a loop with edges along
      // the seam there) take their part of it: the cut runs between them.
      std::vector<double> stops;
      for (size_t i = 0; i < traces.size() && alongSeam; ++i) {
        if (i == wrapping[0] || i == wrapping[1]) continue;
        for (const auto& pass : VertexSeamPasses(f, traces[i]))
          if (pass.first == d && pass.second > range.GetMin() + 1e-9 * w &&
              pass.second < range.GetMax() - 1e-9 * w)
            stops.push_back(pass.second);
      }
      if (stops.empty() || stops.size() % 2 != 0)
        return CutAlongIso(context, *brep, face, tolerance, iso, value, range, newFaces);
      std::sort(stops.begin(), stops.end());
      stops.insert(stops.begin(), range.GetMin());
      stops.push_back(range.GetMax());
      for (size_t k = 0; k + 1 < stops.size(); k += 2) {
        QkTA<QkFace*> pieces;
        pieces.Add(face);
        for (uint32_t p = 0; p < newFaces.GetSize(); ++p) pieces.Add(newFaces[p]);
        int32_t rc = 1001;
        for (uint32_t p = 0; p < pieces.GetSize() && rc != 1000; ++p)
          rc = CutAlongIso(context, *brep, pieces[p], tolerance, iso, value,
                           QkExtent1d(stops[k], stops[k + 1]), newFaces);
        if (rc != 1000) return QKG_FAIL(1001, "a face cannot be cut along its seam");
      }
      return 1000;
    }
    // A cap: the seam line from the loop's start to the pole on the face's side.
    const int poleSide = side > 0 ? 1 : 0;
    if (!f.pole[other][poleSide])
      return QKG_FAIL(1001, "a loop wraps a closed direction with neither a second loop nor a pole");
    const QkExtent1d range = poleSide ? QkExtent1d(from, hi) : QkExtent1d(lo, from);
    QkEdgeuse* first = a.loopuse->GetFirstEdgeuse();
    if (!first) return QKG_FAIL(1001, "a wrapping loop without edge uses");
    return SlitToPole(context, *brep, face, a.loopuse, first, iso, value, range, poleSide == 1,
                      tolerance);
  }
  return 1000;
}

}  // namespace

int32_t QkTrimmingTools::SplitAtSeams(const QkContext& context, double tolerance, QkFace* face,
                                      QkTA<QkFace*>& newFaces, int splitAtMiddle) {
  if (splitAtMiddle != 0) return QKG_FAIL(1001, "splits at the middle are not built");
  if (!face || !face->GetSurface()) return QKG_FAIL(1001, "a face without a surface");
  return SplitFaceAtSeams(context, tolerance, face, newFaces);
}

int32_t QkTrimmingTools::SplitAtSeams(const QkContext& context, double tolerance, QkBrep* brep,
                                      QkTA<QkFace*>& newFaces, int splitAtMiddle) {
  if (!brep) return QKG_FAIL(1001, "no B-rep");
  if (splitAtMiddle != 0) return QKG_FAIL(1001, "splits at the middle are not built");
  if (!(tolerance > 0) || !std::isfinite(tolerance)) tolerance = brep->GetTolerance();
  std::vector<QkFace*> faces;
  const QkOwningTopology* holder = E::FaceHolder(*brep);
  const QkTopology* t = holder ? holder->GetList() : nullptr;
  for (uint32_t i = 0; holder && i < holder->GetSize() && t; ++i, t = t->GetNext())
    faces.push_back(static_cast<QkFace*>(const_cast<QkTopology*>(t)));
  for (QkFace* face : faces)
    if (!face->GetSurface()) return QKG_FAIL(1001, "a face without a surface");
  for (QkFace* face : faces) {
    const int32_t rc = SplitFaceAtSeams(context, tolerance, face, newFaces);
    if (rc != 1000) return rc;
  }
  return 1000;
}

int32_t QkTrimmingTools::MakeNaturalBoundary(QkFace* face, double tolerance) {
  if (!face || !face->GetSurface() || !face->GetBrep() || !face->GetUpwardFaceuse())
    return QKG_FAIL(1001, "a face without a surface or B-rep");
  if (!UpwardLoopuses(face).empty()) return QKG_FAIL(1001, "the face has loops");
  QkBrep& brep = *face->GetBrep();
  const QkContext* context = brep.GetContext();
  if (!context) return QKG_FAIL(1001, "a B-rep without a context");
  const QkSurface& s = *face->GetSurface();
  const SurfaceFrame f = FrameOf(s);
  if (!(tolerance > 0) || !std::isfinite(tolerance))
    tolerance = std::fmax(brep.GetTolerance(), 1e-9);
  const QkVector2d lo = f.domain.GetMin(), hi = f.domain.GetMax();
  // The loop and its two uses.
  QkLoop* loop = E::Make<QkLoop>(context);
  QkLoopuse* up = loop ? E::Make<QkLoopuse>(context) : nullptr;
  QkLoopuse* down = up ? E::Make<QkLoopuse>(context) : nullptr;
  if (!down) {
    delete up;
    delete loop;
    return QKG_FAIL(1002, "no memory for the loop");
  }
  E::LoopOf(up) = E::LoopOf(down) = loop;
  E::MateOf(up) = down;
  E::MateOf(down) = up;
  E::UpwardOf(loop) = up;
  up->SetOrientation(QK_OR_SAME);
  down->SetOrientation(QK_OR_SAME);
  int32_t rc = 1000;
  std::vector<QkEdgeuse*> chain;
  std::vector<QkEdge*> made;
  std::vector<QkVertex*> points;
  // On failure everything made goes again (the uses with their edges).
  auto undo = [&](int32_t code) {
    for (QkEdge* e : made) {
      for (QkTopology* u = e->GetList(); u; u = e->GetList()) delete u;
      delete E::CurveOf(e);
      delete e;
    }
    for (QkVertex* v : points) delete v;
    delete up;
    delete down;
    delete loop;
    return code;
  };
  if (f.closed[0] && f.closed[1]) {
    // Two closed seams through one corner vertex: along u at v = lo, along v at u = lo.
    QkVector3d corner;
    if ((rc = s.EvaluatePoint(lo, corner)) != 1000) return undo(rc);
    QkVertex* v = NewVertex(context, brep, corner, tolerance);
    if (!v) return undo(QKG_FAIL(1002, "no memory for the vertex"));
    points.push_back(v);
    QkEdge *alongU = nullptr, *alongV = nullptr;
    if ((rc = NewIsoEdge(*context, brep, s, QK_V_PARAM, lo.y, QkExtent1d(lo.x, hi.x), v, v,
                         tolerance, alongU)) != 1000)
      return undo(rc);
    made.push_back(alongU);
    if ((rc = NewIsoEdge(*context, brep, s, QK_U_PARAM, lo.x, QkExtent1d(lo.y, hi.y), v, v,
                         tolerance, alongV)) != 1000)
      return undo(rc);
    made.push_back(alongV);
    QkEdgeuse *a[4], *b[4];
    if (!NewUses(context, alongU, a) || !NewUses(context, alongV, b))
      return undo(QKG_FAIL(1002, "no memory for the edge uses"));
    // Counter-clockwise round the domain: +u at v = lo, +v at u = hi, -u at v = hi, -v at
    // u = lo (the other way for a face of sense 2).
    chain = {a[0], b[0], a[2], b[2]};
    if (face->GetSense() == QK_OR_OPPOSITE) chain = {b[0], a[0], b[2], a[2]};
  } else {
    // One closed direction; the other's two sides collapse to poles.
    const int d = f.closed[0] ? 0 : 1;
    const int other = 1 - d;
    if (!f.closed[d] || !f.pole[other][0] || !f.pole[other][1])
      return undo(QKG_FAIL(1001, "a surface whose natural domain has no boundary of seams and poles"));
    const QkSurfParamType iso = d == 0 ? QK_U_PARAM : QK_V_PARAM;
    const double at = d == 0 ? lo.x : lo.y;
    const QkExtent1d range = d == 0 ? QkExtent1d(lo.y, hi.y) : QkExtent1d(lo.x, hi.x);
    QkVector3d p0, p1;
    const QkVector2d q0 = d == 0 ? QkVector2d(at, range.GetMin()) : QkVector2d(range.GetMin(), at);
    const QkVector2d q1 = d == 0 ? QkVector2d(at, range.GetMax()) : QkVector2d(range.GetMax(), at);
    if ((rc = s.EvaluatePoint(q0, p0)) != 1000 || (rc = s.EvaluatePoint(q1, p1)) != 1000)
      return undo(rc);
    QkVertex* v0 = NewVertex(context, brep, p0, tolerance);
    if (v0) points.push_back(v0);
    QkVertex* v1 = v0 ? NewVertex(context, brep, p1, tolerance) : nullptr;
    if (!v1) return undo(QKG_FAIL(1002, "no memory for the vertices"));
    points.push_back(v1);
    QkEdge* seam = nullptr;
    if ((rc = NewIsoEdge(*context, brep, s, iso, at, range, v0, v1, tolerance, seam)) != 1000)
      return undo(rc);
    made.push_back(seam);
    QkEdgeuse* u[4];
    if (!NewUses(context, seam, u)) return undo(QKG_FAIL(1002, "no memory for the edge uses"));
    chain = {u[0], u[2]};
  }
  E::Up(face)->PostInsert(up);
  E::Down(face)->PostInsert(down);
  SetChain(up, chain);
  for (QkEdge* e : made) E::OrderRing(e);
  return 1000;
}
