// Stand-in for the kernel's face builders from loops of curves, and the face members that move
// loops between faces and classify points against a face.
#include <algorithm>
#include <cmath>
#include <vector>

#include "QkBrepBuilder.h"
#include "QkBrepEditor.h"
#include "QkGeomSupport.h"
#include "QkTopologySearch.h"
#include "qk/QkBrepData.h"
#include "qk/QkCurve.h"
#include "qk/QkMatrix.h"
#include "qk/QkPlane.h"
#include "qk/QkSurface.h"

using E = QkBrepEditor;

namespace {

// The geometry a face builder was handed: it belongs to the B-rep from the call on. Whatever
// is still listed here when the builder gives up goes aside: curves into the B-rep's
// deleted-curves array (deleted when it has none, or when the array cannot grow), the surface
// deleted.
struct Handed {
  std::vector<QkCurve*> curves;
  QkSurface* surface = nullptr;
  // Entries are set to null by Forget rather than erased, so SetAside skips them; clearing both
  // lists afterwards means a second call sets nothing aside twice.
  void SetAside(const QkBrep& brep) {
    QkTA<QkCurve*>* kept = E::DeletedCurves(brep);
    for (QkCurve* c : curves) {
      if (!c) continue;
      // An append that did not grow the array by one counts as failed. The curve is then deleted
      // here, since no array holds it.
      const uint32_t before = kept ? kept->GetSize() : 0;
      if (kept) kept->Add(c);
      if (!kept || kept->GetSize() != before + 1) delete c;
    }
    curves.clear();
    delete surface;
    surface = nullptr;
  }
  // Clears every entry equal to c, so a curve listed twice is forgotten in both places.
  void Forget(QkCurve* c) {
    for (QkCurve*& k : curves)
      if (k == c) k = nullptr;
  }
};

// The exact image of a UV curve on a plane: its control points mapped onto the plane (the map
// is affine, so weights and knots stay).
int32_t LiftOntoPlane(const QkContext& context, const QkPlane& plane, const QkBSplineCurve& uv,
                      QkBSplineCurve*& lifted) {
  uint32_t degree = 0, count = 0;
  QkTA<QkVector3d> points;
  int32_t form = 0, knotType = 0;
  QkTA<uint32_t> mults;
  QkTA<double> knots, weights;
  // 1000 is the success code throughout; any other code from the canonical form is passed back
  // unchanged.
  int32_t rc = uv.GetCanonical(degree, count, points, form, mults, knots, knotType, weights);
  if (rc != 1000) return rc;
  // The lists are filled through the pool: one short of the count means memory ran out.
  if (points.GetSize() != count || (weights.GetSize() != 0 && weights.GetSize() != count) ||
      mults.GetSize() == 0 || mults.GetSize() != knots.GetSize())
    return QKG_FAIL(1002, "no memory for the curve's data");
  QkTA<QkVector3d> mapped;
  for (uint32_t i = 0; i < points.GetSize(); ++i) {
    QkVector3d p;
    // Only x and y of each control point are used as the (u, v) fed to the plane, so a UV curve's
    // third coordinate plays no part.
    if ((rc = plane.EvaluatePoint(QkVector2d(points[i].x, points[i].y), p)) != 1000) return rc;
    mapped.Add(p);
  }
  if (mapped.GetSize() != points.GetSize()) return QKG_FAIL(1002, "the list cannot grow");
  const QkExtent1d natural = uv.GetNaturalInterval();
  // The lifted curve is built three-dimensional and keeps the UV curve's natural interval, so a
  // parameter names the same point on the edge curve and on its UV curve.
  return QkBSplineCurve::CreateCanonical(context, 3, degree, mapped, form, mults, knots, knotType,
                                         weights.GetSize() ? &weights : nullptr, &natural, lifted);
}

// One curve of the loops as the builder sees it.
struct Piece {
  QkCurve* edgeCurve = nullptr;  // the edge's curve (the given or the lifted one)
  QkBSplineCurve* uv = nullptr;  // its UV curve, running with the edge curve
  // The edge curve's natural interval, checked to have positive length before use.
  QkExtent1d interval;
  uint32_t loop = 0;
  bool with = true;              // runs with its loop
  uint32_t start = 0, end = 0;   // vertex indexes at the edge curve's start and end
  int32_t pairedWith = -1;       // the earlier piece whose edge it shares (a seam's other side)
  bool sameWay = true;           // runs as that piece's curve does
  // Index of this piece's edge in the description's edge array; a paired piece copies its
  // partner's index.
  uint32_t edge = 0;
};

// Whether piece b's curve lies along piece a's within the tolerance, and which way.
bool SameImage(const Piece& a, const Piece& b, double tolerance, bool& sameWay) {
  // Samples a at 1/6 to 5/6 of its interval. For a on [0,6] the samples are t = 1..5. Each must
  // project onto b within the tolerance. The closest parameters on b must move one way only: b
  // parameters 5,4,3,2,1 give four falls and sameWay false. A parameter that does not rise counts
  // as a fall.
  double last = 0;
  int rising = 0, falling = 0;
  for (int i = 1; i <= 5; ++i) {
    const double t = a.interval.GetMin() + (a.interval.GetMax() - a.interval.GetMin()) * i / 6.0;
    QkVector3d p;
    if (a.edgeCurve->EvaluatePoint(t, p) != 1000) return false;
    double s = 0, d = 0;
    if (qksearch::ClosestParameter(*b.edgeCurve, b.interval, p, s, d) != 1000 || !(d <= tolerance))
      return false;
    if (i > 1) (s > last ? rising : falling)++;
    last = s;
  }
  // Closest parameters that go up and then down mean b folds back along a rather than running
  // along it, so the pieces are not one image.
  if (rising && falling) return false;
  sameWay = rising > 0;
  return true;
}

// The periods of the surface's closed directions over its natural domain (0 for a direction
// that is not closed, and for an unbounded domain).
void PeriodsOf(const QkSurface& surface, double period[2]) {
  period[0] = period[1] = 0;
  const QkExtent2d natural = surface.GetNaturalUVDomain();
  const QkVector2d lo = natural.GetMin(), hi = natural.GetMax(), width = natural.GetSize();
  // A NaN or infinite bound makes the sum non-finite, which leaves both periods at 0.
  if (!std::isfinite(lo.x + lo.y + hi.x + hi.y)) return;
  // Widths of 1e19 or more count as unbounded. A closed direction with natural u on [0, 2π] gives
  // period[0] = 2π.
  if (width.x > 0 && width.x < 1e19 && surface.IsClosed(natural, QK_U_PARAM, nullptr))
    period[0] = width.x;
  if (width.y > 0 && width.y < 1e19 && surface.IsClosed(natural, QK_V_PARAM, nullptr))
    period[1] = width.y;
}

// Lifts a UV curve onto the surface. A loop that crosses a closed surface's seam may be given
// running on across it, its pieces beyond the seam a whole period past the natural domain: such
// a piece is lifted as a copy moved back by those periods, and one that runs across the seam
// itself through the surface seen as periodic (evaluated past its seams by whole periods).
int32_t LiftUVCurve(const QkContext& context, const QkSurface& surface, const QkBSplineCurve& uv,
                    double tolerance, QkBSplineCurve*& lifted) {
  const QkExtent2d natural = surface.GetNaturalUVDomain();
  double achieved = 0;
  double period[2];
  PeriodsOf(surface, period);
  QkExtent3d box;
  // Without a closed direction, or without a box for the curve, the surface lifts the curve as
  // given.
  if ((period[0] == 0 && period[1] == 0) ||
      uv.CalculateBoundingBox(uv.GetNaturalInterval(), box, nullptr) != 1000)
    return surface.LiftCurve(context, natural, uv, uv.GetNaturalInterval(), tolerance, achieved,
                             lifted, 0);
  const double lo[2] = {natural.GetMin().x, natural.GetMin().y};
  const double low[2] = {box.GetMin().x, box.GetMin().y}, high[2] = {box.GetMax().x, box.GetMax().y};
  double shift[2] = {0, 0};
  bool across = false;
  for (int d = 0; d < 2; ++d) {
    if (period[d] == 0) continue;
    const double slack = 1e-9 * period[d];
    // A curve whose box lies within one period of the domain, give or take the slack, needs no
    // shift in that direction.
    if (low[d] >= lo[d] - slack && high[d] <= lo[d] + period[d] + slack) continue;
    // The whole periods that bring the curve's low side into the domain.
    const double turns = std::floor((low[d] - lo[d] + slack) / period[d]);
    shift[d] = -turns * period[d];
    if (high[d] + shift[d] > lo[d] + period[d] + slack) across = true;
  }
  if (!across && shift[0] == 0 && shift[1] == 0)
    return surface.LiftCurve(context, natural, uv, uv.GetNaturalInterval(), tolerance, achieved,
                             lifted, 0);
  // A curve across the seam is lifted through the periodic view of the surface, which evaluates
  // past the seams. The given UV curve is not moved.
  if (across) {
    const QkPeriodicSurface periodic(surface, natural);
    return periodic.LiftCurve(context, natural, uv, uv.GetNaturalInterval(), tolerance, achieved,
                              lifted, 0);
  }
  QkCurve* copy = nullptr;
  int32_t rc = uv.Copy(context, copy);
  if (rc != 1000 || !copy) return rc != 1000 ? rc : QKG_FAIL(1002, "no memory for the curve's copy");
  // A 3×4 matrix of identity plus a translation column. A matrix whose rows did not come is taken
  // as out of memory, as the message says. The shift moves the copy, so the caller's UV curve
  // keeps its coordinates.
  QkMatrix move(3, 4);
  if (move.GetNumRows() != 3) {
    delete copy;
    return QKG_FAIL(1002, "no memory for a shift");
  }
  for (uint32_t r = 0; r < 3; ++r) move.SetAt(r, r, 1.0);
  move.SetAt(0, 3, shift[0]);
  move.SetAt(1, 3, shift[1]);
  rc = copy->Transform(move);
  if (rc == 1000)
    rc = surface.LiftCurve(context, natural, *static_cast<QkBSplineCurve*>(copy),
                           copy->GetNaturalInterval(), tolerance, achieved, lifted, 0);
  // The copy only feeds the lift; the lifted curve is a separate object.
  delete copy;
  return rc;
}

// The UV curve's ends in the direction its loop runs.
bool LoopEnds(const Piece& p, QkVector2d& from, QkVector2d& to) {
  const QkExtent1d range = p.uv->GetNaturalInterval();
  QkVector3d a, b;
  if (p.uv->EvaluatePoint(range.GetMin(), a) != 1000 || p.uv->EvaluatePoint(range.GetMax(), b) != 1000)
    return false;
  // For a piece against its loop, the natural interval's end is where the loop arrives at it, so
  // the ends swap.
  from = p.with ? QkVector2d(a.x, a.y) : QkVector2d(b.x, b.y);
  to = p.with ? QkVector2d(b.x, b.y) : QkVector2d(a.x, a.y);
  return std::isfinite(from.x + from.y + to.x + to.y);
}

// A curve along a closed surface's seam drops onto either side of the domain alike (a curve
// dropped onto the surface takes one of them). A piece that lies along a seam line and meets
// neither neighbour in its loop on its side, but one of them on the other, is moved a period
// over to that side, so that the loop runs on there as the face needs.
int32_t SeamPiecesToTheirSide(const QkSurface& surface, std::vector<Piece>& pieces,
                              const QkTA<uint32_t>& loopSizes) {
  double period[2];
  PeriodsOf(surface, period);
  // A surface with no closed direction has no seam, so every piece stays where it is.
  if (period[0] == 0 && period[1] == 0) return 1000;
  const QkExtent2d natural = surface.GetNaturalUVDomain();
  const double lo[2] = {natural.GetMin().x, natural.GetMin().y};
  // Loop-direction ends of every piece, kept up to date as pieces move, so later neighbours see
  // moved ends.
  std::vector<QkVector2d> from(pieces.size()), to(pieces.size());
  for (size_t i = 0; i < pieces.size(); ++i)
    if (!pieces[i].uv || !LoopEnds(pieces[i], from[i], to[i]))
      return QKG_FAIL(1001, "a UV curve does not evaluate at its ends");
  size_t first = 0;
  for (uint32_t l = 0; l < loopSizes.GetSize(); first += loopSizes[l++]) {
    const size_t n = loopSizes[l];
    // A loop of one curve has no neighbour to judge a side by.
    if (n < 2) continue;
    for (size_t k = 0; k < n; ++k) {
      const size_t i = first + k;
      // Neighbours wrap round within the loop. In a loop of 4 starting at index 10, piece 10 has
      // 13 before it and 11 after.
      const size_t before = first + (k + n - 1) % n, after = first + (k + 1) % n;
      for (int d = 0; d < 2; ++d) {
        if (period[d] == 0) continue;
        const double slack = 1e-9 * period[d];
        auto at = [d](const QkVector2d& p) { return d == 0 ? p.x : p.y; };
        QkExtent3d box;
        if (pieces[i].uv->CalculateBoundingBox(pieces[i].uv->GetNaturalInterval(), box, nullptr) !=
            1000)
          return QKG_FAIL(1001, "a UV curve without a box");
        const double low = d == 0 ? box.GetMin().x : box.GetMin().y;
        const double high = d == 0 ? box.GetMax().x : box.GetMax().y;
        // Only a piece that is flat in direction d, its box thinner than the slack, lies along a
        // seam line of that direction.
        if (!(high - low <= slack)) continue;
        double side = 0;
        // side +1 means the piece sits on the domain's low seam line and would move up a period;
        // side −1 means it sits on the high line and would move down.
        if (std::fabs(low - lo[d]) <= slack) side = 1;
        else if (std::fabs(high - lo[d] - period[d]) <= slack) side = -1;
        if (side == 0) continue;
        // On the seam line: where do its neighbours meet it?
        const double here = at(from[i]), there = here + side * period[d];
        auto meets = [&](double x, double value) { return std::fabs(x - value) <= slack; };
        // (At a pole the neighbour meets it anywhere along the collapsed side: no word there.)
        QkSurfParamType collapsed = QK_U_PARAM;
        // IsSingularity is tested at the piece's loop-start, where the neighbour before meets it,
        // and at its loop-end, where the neighbour after does.
        const bool poleBefore = surface.IsSingularity(from[i], collapsed) != 0;
        const bool poleAfter = surface.IsSingularity(to[i], collapsed) != 0;
        const double a = at(to[before]), b = at(from[after]);
        const bool hereA = !poleBefore && meets(a, here), hereB = !poleAfter && meets(b, here);
        const bool thereA = !poleBefore && meets(a, there), thereB = !poleAfter && meets(b, there);
        // The piece moves only when no neighbour meets it where it is and at least one meets it a
        // period over. With period 2π and a piece at u = 0 whose neighbours meet it at u = 2π, it
        // moves by +2π.
        if (hereA || hereB || !(thereA || thereB)) continue;
        QkMatrix move(3, 4);
        if (move.GetNumRows() != 3) return QKG_FAIL(1002, "no memory for a shift");
        for (uint32_t r = 0; r < 3; ++r) move.SetAt(r, r, 1.0);
        move.SetAt(static_cast<uint32_t>(d), 3, side * period[d]);
        // The UV curve is moved in place; this is the handed curve that later goes into the face's
        // slot.
        const int32_t rc = pieces[i].uv->Transform(move);
        if (rc != 1000) return rc;
        if (!LoopEnds(pieces[i], from[i], to[i]))
          return QKG_FAIL(1001, "a UV curve does not evaluate at its ends");
      }
    }
  }
  return 1000;
}

// The context the B-rep's new geometry is made in: its own, or for a B-rep on the stack (which
// has none) the stand-in's default one.
const QkContext& ContextOf(const QkBrep& brep) {
  // One context shared by every call that reaches it with a B-rep that has none.
  static QkContext fallback;
  return brep.GetContext() ? *brep.GetContext() : fallback;
}

}  // namespace

// Checks the arguments, makes or takes edge curves, merges curve ends into vertices and pairs seam
// sides into shared edges. It then describes one open face in a separate B-rep, builds it, puts
// the UV curves into the edge uses, and merges it here. From the call on, the surface and curves
// are consumed, whether the call succeeds or fails.
int32_t QkBrep::MakeFaceWithCurves(QkRegion* region, const QkTA<uint32_t>& loopSizes,
                                   const QkTA<QkCurve*>* curves,
                                   const QkTA<QkBSplineCurve*>* uvCurves,
                                   const QkTA<QkOrTy>& orientations,
                                   const QkTA<QkVector3d>& points, QkSurface* surface,
                                   const QkExtent2d& domain, QkOrTy faceOrientation,
                                   QkRegion*& regionOut, QkShell*& shellOut, QkFace*& face) {
  Handed handed;
  handed.surface = surface;
  // With both lists given, their sizes are checked to agree before count is relied on.
  const uint32_t count = curves ? curves->GetSize() : uvCurves ? uvCurves->GetSize() : 0;
  if (curves)
    for (uint32_t i = 0; i < curves->GetSize(); ++i) handed.curves.push_back((*curves)[i]);
  if (uvCurves)
    for (uint32_t i = 0; i < uvCurves->GetSize(); ++i)
      if (!curves || (*curves)[i] != (*uvCurves)[i]) handed.curves.push_back((*uvCurves)[i]);
  // Every refusal sets aside all handed geometry, including curves lifted so far, then reports and
  // returns the code.
  auto refuse = [&](int32_t code, const char* text, int line) {
    handed.SetAside(*this);
    qkos_ErrorMessage(code, __FILE__, line, text);
    return code;
  };

  // The arguments, before anything is built.
  if (!surface) return refuse(1001, "no surface for the face", __LINE__);
  if (!curves && !uvCurves) return refuse(1001, "no curves for the face", __LINE__);
  if (curves && uvCurves && curves->GetSize() != uvCurves->GetSize())
    return refuse(1001, "model-space and UV curves differ in number", __LINE__);
  if (loopSizes.GetSize() == 0) return refuse(1001, "no loops for the face", __LINE__);
  // Summed in 64 bits so that large loop sizes cannot wrap round to a sum that matches count.
  uint64_t sum = 0;
  for (uint32_t l = 0; l < loopSizes.GetSize(); ++l) {
    if (loopSizes[l] == 0) return refuse(1001, "a loop of no curves", __LINE__);
    sum += loopSizes[l];
  }
  if (sum != count) return refuse(1001, "the loop sizes do not sum to the curves", __LINE__);
  if (orientations.GetSize() != count)
    return refuse(1001, "not one orientation per curve", __LINE__);
  for (uint32_t i = 0; i < count; ++i) {
    if (orientations[i] != QK_OR_SAME && orientations[i] != QK_OR_OPPOSITE)
      return refuse(1001, "a curve orientation out of range", __LINE__);
    if ((curves && !(*curves)[i]) || (uvCurves && !(*uvCurves)[i]))
      return refuse(1001, "a null curve", __LINE__);
  }
  if (faceOrientation != QK_OR_SAME && faceOrientation != QK_OR_OPPOSITE)
    return refuse(1001, "a face orientation out of range", __LINE__);
  if (!region || region->GetBrep() != this)
    return refuse(1001, "no region of this B-rep for the face", __LINE__);
  if (MakeBasics() != 1000) return refuse(1002, "no memory for the B-rep's holders", __LINE__);
  const QkContext& context = ContextOf(*this);
  // A B-rep without a positive tolerance works at 1e-6.
  const double tolerance = m_tolerance > 0 ? m_tolerance : 1e-6;
  QkExtent2d faceDomain = domain;
  // An inverted or NaN domain falls back to the surface's natural one.
  if (!(faceDomain.GetMax().x >= faceDomain.GetMin().x && faceDomain.GetMax().y >= faceDomain.GetMin().y)) faceDomain = surface->GetNaturalUVDomain();

  // The edge curves: the given ones, or the UV curves lifted onto the surface.
  std::vector<Piece> pieces(count);
  {
    // left counts the curves still due in the current loop. Sizes {3,2} put pieces 0–2 in loop 0
    // and 3–4 in loop 1. The zero-size and sum checks keep ++loop in range.
    uint32_t loop = 0, left = loopSizes[0];
    for (uint32_t i = 0; i < count; ++i) {
      while (left == 0) left = loopSizes[++loop];
      --left;
      Piece& p = pieces[i];
      p.loop = loop;
      p.with = orientations[i] == QK_OR_SAME;
      if (uvCurves) {
        p.uv = (*uvCurves)[i];
        // ConvertTo2D changes the handed UV curve itself.
        if (p.uv->GetDim() != 2 && p.uv->ConvertTo2D() != 1000)
          return refuse(1001, "a UV curve that is not two-dimensional", __LINE__);
      }
      if (curves) {
        p.edgeCurve = (*curves)[i];
      } else {
        QkBSplineCurve* lifted = nullptr;
        int32_t rc;
        // Surfaces that the code treats as a QkPlane get the exact control-point map. Others are
        // lifted at a hundredth of the tolerance, so the lift adds little to the edge's error.
        if (surface->IsKindOf(15011)) {
          rc = LiftOntoPlane(context, *static_cast<const QkPlane*>(surface), *p.uv, lifted);
        } else {
          rc = LiftUVCurve(context, *surface, *p.uv, 0.01 * tolerance, lifted);
        }
        if (rc != 1000 || !lifted)
          return refuse(rc == 1002 ? 1002 : 1001, "a UV curve cannot be lifted onto the surface",
                        __LINE__);
        // Listed at once, so a later refusal sets the lifted curve aside too.
        handed.curves.push_back(lifted);
        p.edgeCurve = lifted;
      }
      p.interval = p.edgeCurve->GetNaturalInterval();
      if (!(p.interval.GetMax() > p.interval.GetMin())) return refuse(1001, "a curve without an interval", __LINE__);
    }
  }

  // Runs after lifting, so edge curves come from the UV curves as given. Only the UV curves that
  // later fill the slots are moved to their seam side.
  if (uvCurves) {
    const int32_t rc = SeamPiecesToTheirSide(*surface, pieces, loopSizes);
    if (rc != 1000)
      return refuse(rc == 1002 ? 1002 : 1001, "a UV curve along a seam cannot take its side",
                    __LINE__);
  }

  // Vertices: curve ends within the tolerance are one, snapped to a given point.
  std::vector<QkVector3d> vertices;
  // A curve end snaps to the nearest given point within the tolerance; on equal distance the later
  // point wins. It then joins the first existing vertex within the tolerance, or adds a new one.
  auto vertexAt = [&](const QkVector3d& q) {
    QkVector3d at = q;
    double best = tolerance;
    for (uint32_t k = 0; k < points.GetSize(); ++k) {
      const double d = (points[k] - q).Length();
      if (d <= best) {
        best = d;
        at = points[k];
      }
    }
    for (size_t v = 0; v < vertices.size(); ++v)
      if ((vertices[v] - at).Length() <= tolerance) return static_cast<uint32_t>(v);
    vertices.push_back(at);
    return static_cast<uint32_t>(vertices.size() - 1);
  };
  for (Piece& p : pieces) {
    QkVector3d a, b;
    if (p.edgeCurve->EvaluatePoint(p.interval.GetMin(), a) != 1000 ||
        p.edgeCurve->EvaluatePoint(p.interval.GetMax(), b) != 1000 || !std::isfinite(a.x + a.y + a.z) ||
        !std::isfinite(b.x + b.y + b.z))
      return refuse(1001, "a curve does not evaluate at its ends", __LINE__);
    // Start then end for each piece in turn, so vertex indexes follow piece order.
    p.start = vertexAt(a);
    p.end = vertexAt(b);
  }

  // A seam's two sides: one edge used twice.
  uint32_t edges = 0;
  for (size_t j = 0; j < pieces.size(); ++j) {
    Piece& b = pieces[j];
    // Each piece looks for one earlier unpaired piece with the same two vertices, either way
    // round, and the same image.
    for (size_t i = 0; i < j && b.pairedWith < 0; ++i) {
      const Piece& a = pieces[i];
      if (a.pairedWith >= 0) continue;
      const bool ends = (a.start == b.start && a.end == b.end) || (a.start == b.end && a.end == b.start);
      bool sameWay = true;
      if (!ends || !SameImage(a, b, tolerance, sameWay)) continue;
      // For an open curve the running way from SameImage must match how the vertices line up. For
      // a closed curve (start equals end) the vertices cannot tell, so the image decides.
      if (a.start != a.end && sameWay != (a.start == b.start)) continue;
      bool taken = false;
      // An earlier piece already chosen as some piece's partner is skipped, so each edge has at
      // most two sides.
      for (size_t k = 0; k < j && !taken; ++k) taken = pieces[k].pairedWith == static_cast<int32_t>(i);
      if (taken) continue;
      b.pairedWith = static_cast<int32_t>(i);
      b.sameWay = sameWay;
      b.edge = a.edge;
    }
    // Edges are numbered in the order of unpaired pieces, the same order in which the loop below
    // appends edge records, so p.edge indexes m_edges.
    if (b.pairedWith < 0) b.edge = edges++;
  }

  // The description of one open face, built in a B-rep of its own and moved into this one.
  QkBrepData* data = new (GetContext()) QkBrepData(1);
  QkBrep* built = data ? new (GetContext()) QkBrep() : nullptr;
  // The curve and surface arrays are emptied before the description is deleted, as at the end. The
  // geometry they point to is still listed in handed, which refuse then sets aside.
  auto drop = [&](int32_t code, const char* text, int line) {
    if (data) {
      if (data->m_curves) data->m_curves->SetSize(0);
      if (data->m_surfaces) data->m_surfaces->SetSize(0);
    }
    delete data;
    delete built;
    return refuse(code, text, line);
  };
  if (!data || !built || !data->m_vertices || !data->m_edges || !data->m_curves ||
      !data->m_surfaces || !data->m_faces || !data->m_loops || !data->m_edgeuses ||
      !data->m_faceuses || !data->m_shells || !data->m_regions)
    return drop(1002, "no memory for the face's description", __LINE__);
  data->m_closed = 0;
  data->m_tolerance = tolerance;
  built->SetTolerance(tolerance);
  // Whether an append stored its element (the array grew to hold it).
  auto add = [](auto* array, const auto& value) {
    const uint32_t index = array->Add(value);
    return array->GetSize() == index + 1;
  };
  for (const QkVector3d& v : vertices) {
    QkVertexData record;
    record.m_tolerance = tolerance;
    record.m_point = v;
    if (!add(data->m_vertices, record))
      return drop(1002, "no memory for the face's description", __LINE__);
  }
  for (const Piece& p : pieces) {
    if (p.pairedWith >= 0) continue;
    QkEdgeData record;
    record.m_tolerance = tolerance;
    record.m_interval = p.interval;
    // The curve's index in m_curves; it pairs with the edge's index because both arrays grow once
    // per unpaired piece.
    record.m_curve = data->m_curves->Add(p.edgeCurve);
    record.m_startVertex = p.start;
    record.m_endVertex = p.end;
    if (data->m_curves->GetSize() != record.m_curve + 1 ||
        !add(data->m_edges, record))
      return drop(1002, "no memory for the face's description", __LINE__);
  }
  QkFaceData faceRecord;
  faceRecord.m_tolerance = tolerance;
  faceRecord.m_surface = data->m_surfaces->Add(surface);
  faceRecord.m_firstLoop = 0;
  // One face owning all loops from the first. The first loop listed is the one passed first in
  // loopSizes.
  faceRecord.m_loopCount = loopSizes.GetSize();
  faceRecord.m_domain = faceDomain;
  if (data->m_surfaces->GetSize() != faceRecord.m_surface + 1 ||
      !add(data->m_faces, faceRecord))
    return drop(1002, "no memory for the face's description", __LINE__);
  uint32_t first = 0;
  for (uint32_t l = 0; l < loopSizes.GetSize(); ++l) {
    QkLoopData loop;
    // Edge uses are numbered straight through in piece order, so each loop takes the next
    // loopSizes[l] of them.
    loop.m_firstEdgeuse = first;
    loop.m_edgeuseCount = loopSizes[l];
    if (!add(data->m_loops, loop))
      return drop(1002, "no memory for the face's description", __LINE__);
    for (uint32_t k = 0; k < loopSizes[l]; ++k) {
      const Piece& p = pieces[first + k];
      QkEUData use;
      use.m_edge = p.edge;
      use.m_loop = l;
      // Sense 1 when the use runs as its edge's curve does. Examples: an unpaired piece with its
      // loop gives 1. A paired piece against its partner gives 0 when it runs with its loop and 1
      // when it runs against it.
      use.m_sense = (p.with == (p.pairedWith < 0 || p.sameWay)) ? 1 : 0;
      if (!add(data->m_edgeuses, use))
        return drop(1002, "no memory for the face's description", __LINE__);
    }
    first += loopSizes[l];
  }
  // Both uses of face 0, one each way, in one shell of a two-sided region; m_closed set to 0 marks
  // an open face.
  QkFaceuseData up, down;
  up.m_face = down.m_face = 0;
  up.m_orientation = 1;
  down.m_orientation = 0;
  QkShellData shell;
  shell.m_firstFaceuse = 0;
  shell.m_faceuseCount = 2;
  QkRegionData open;
  open.m_firstShell = 0;
  open.m_shellCount = 1;
  open.m_twoSided = 1;
  if (!add(data->m_faceuses, up) ||
      !add(data->m_faceuses, down) ||
      !add(data->m_shells, shell) ||
      !add(data->m_regions, open))
    return drop(1002, "no memory for the face's description", __LINE__);
  data->m_regionCount = 1;

  QkTA<QkAttribute*> attributes;
  const int32_t rc = built->MakeTopologyFromData(data, attributes, 0, 1);
  if (rc != 1000) return drop(rc == 1002 ? 1002 : 1001, "the loops do not make a face", __LINE__);
  if (built->MakeBasics() != 1000)
    return drop(1002, "no memory for the B-rep's holders", __LINE__);
  // The geometry is the built B-rep's now; the second sides' curves go aside.
  handed.surface = nullptr;
  for (const Piece& p : pieces) {
    if (p.pairedWith < 0) handed.Forget(p.edgeCurve);
    if (p.uv) handed.Forget(p.uv);
  }

  // The built B-rep holds just this face, so its face list starts with it.
  QkFace* made = static_cast<QkFace*>(E::FaceHolder(*built)->GetList());
  // The UV curves into the upward uses' slots (a seam's second side reversed when it runs
  // against its edge).
  {
    QkTA<QkLoopuse*> loopuses;
    made->GetUpwardLoopuses(loopuses);
    size_t i = 0;
    // Loop uses and their edge-use chains are walked in the same order as the pieces, so i finds
    // each use's piece.
    for (uint32_t l = 0; l < loopuses.GetSize(); ++l) {
      for (QkEdgeuse* use : E::Chain(loopuses[l])) {
        Piece& p = pieces[i++];
        if (!p.uv) continue;
        // A seam side that runs against its partner gets its UV curve reversed, so it runs with
        // the shared edge's curve.
        if (p.pairedWith >= 0 && !p.sameWay) {
          QkExtent1d reversed;
          p.uv->ReverseParameterization(p.uv->GetNaturalInterval(), reversed);
        }
        E::Slot(use) = p.uv;
        // Nulled so the slot is the curve's only holder from here.
        p.uv = nullptr;
      }
    }
    E::SettleSlots(made);
  }
  // What is still listed (a seam's second side's curve) goes aside.
  handed.SetAside(*this);
  if (faceOrientation == QK_OR_OPPOSITE) made->FlipFaceOrientation();

  // Taken before merging, while the face's upward use still reaches its shell.
  QkShell* madeShell = E::Up(made)->GetShell();
  data->m_curves->SetSize(0);
  data->m_surfaces->SetSize(0);
  delete data;
  MergeBrep(built, 0, 0, 0);
  delete built;
  // The merged shell is taken from the infinite region and put into the requested one.
  if (region != m_infiniteRegion) {
    m_infiniteRegion->Remove(madeShell);
    region->PostInsert(madeShell);
  }
  regionOut = region;
  shellOut = madeShell;
  face = made;
  return 1000;
}

// ---- Loops moved between faces ------------------------------------------------------------------

int32_t QkFace::RemoveLoop(QkLoop* loop) {
  // The loop must belong to this face; a null loop is refused too.
  if (!loop || loop->GetFace() != this)
    return QKG_FAIL(1001, "the loop is not one of this face's");
  QkLoopuse* up = loop->GetUpwardLoopuse();
  QkLoopuse* down = up ? up->GetMate() : nullptr;
  QkFaceuse* fup = E::Up(this);
  QkFaceuse* fdown = E::Down(this);
  if (!up || !down || !fup || !fdown) return QKG_FAIL(1001, "the loop has not its two uses");
  // Both uses leave the face's two uses together. The loop itself is not deleted, so it can be
  // inserted elsewhere.
  fup->Remove(up);
  fdown->Remove(down);
  // The face's next loop, if any, becomes its outer loop.
  QkTA<QkLoopuse*> rest;
  fup->GetLoopuses(rest);
  // Removing the loop in the SAME role promotes the first remaining loop use and its mate to SAME.
  if (up->GetOrientation() == QK_OR_SAME && rest.GetSize() > 0) {
    QkLoopuse* next = rest[0];
    next->SetOrientation(QK_OR_SAME);
    if (next->GetMate()) next->GetMate()->SetOrientation(QK_OR_SAME);
  }
  return 1000;
}

int32_t QkFace::InsertLoop(QkLoop* loop) {
  if (!loop) return QKG_FAIL(1001, "no loop to insert");
  QkLoopuse* up = loop->GetUpwardLoopuse();
  QkLoopuse* down = up ? up->GetMate() : nullptr;
  QkFaceuse* fup = E::Up(this);
  QkFaceuse* fdown = E::Down(this);
  if (!up || !down || !fup || !fdown) return QKG_FAIL(1001, "the loop or the face lacks its uses");
  // A loop use that still has an owner is refused, so a loop must first be taken out of its face.
  if (up->GetOwner() || down->GetOwner()) return QKG_FAIL(1001, "the loop is still in a face");
  const QkEdgeuse* any = up->GetFirstEdgeuse();
  // Only the first edge use's edge is checked for membership of this B-rep.
  if (any && any->GetEdge() && any->GetEdge()->GetBrep() != GetBrep())
    return QKG_FAIL(1001, "the loop belongs to another B-rep");
  // The first loop in an empty face use becomes the outer loop (SAME); any later loop goes in as a
  // hole (OPPOSITE). Both uses take the same role.
  const QkOrTy role = fup->GetSize() == 0 ? QK_OR_SAME : QK_OR_OPPOSITE;
  up->SetOrientation(role);
  down->SetOrientation(role);
  fup->PostInsert(up);
  fdown->PostInsert(down);
  std::vector<QkEdge*> edges;
  // A seam edge appears twice in the chain but is collected once before its rings are ordered.
  for (QkEdgeuse* u : E::Chain(up))
    if (u->GetEdge() && std::find(edges.begin(), edges.end(), u->GetEdge()) == edges.end())
      edges.push_back(u->GetEdge());
  E::OrderRings(edges);
  return 1000;
}

// ---- Points against a face ----------------------------------------------------------------------

int32_t QkFace::Point3DClassify(const QkVector3d& point, double tolerance, int flag,
                                QkPointClassType& classification) const {
  (void)flag;
  if (!m_surface) return QKG_FAIL(1001, "a face without a surface");
  if (!std::isfinite(point.x + point.y + point.z) || !std::isfinite(tolerance) || tolerance < 0)
    return QKG_FAIL(1007, "a point or tolerance that is not finite");
  // Tests run in order: vertex, then edge, then the interior, so a point near a vertex is reported
  // at the vertex, not on the boundary. No branch reports a point as outside.
  for (QkVertex* v : E::VerticesOf(this))
    if ((v->GetPoint() - point).Length() <= tolerance) {
      classification = QK_POINT_AT_VERTEX;
      return 1000;
    }
  for (QkEdge* e : E::EdgesOf(this)) {
    double t = 0, d = 0;
    // An edge without a curve cannot be near the point and is skipped.
    if (!e->GetCurve()) continue;
    if (qksearch::ClosestParameter(*e->GetCurve(), e->GetInterval(), point, t, d) != 1000)
      return QKG_FAIL(1001, "an edge curve does not evaluate");
    if (d <= tolerance) {
      classification = QK_POINT_ON_BOUNDARY;
      return 1000;
    }
  }
  std::vector<qksearch::UVLoop> loops;
  // Each loop is sampled with 8 as FaceUVLoops' density argument; a failure code is passed back.
  const int32_t rc = qksearch::FaceUVLoops(*this, 8, loops);
  if (rc != 1000) return rc;
  auto valid = [](const QkExtent2d& d) {
    return d.GetMax().x >= d.GetMin().x && d.GetMax().y >= d.GetMin().y;
  };
  QkExtent2d box = valid(m_domain) ? m_domain : m_surface->GetNaturalUVDomain();
  if (!valid(box)) {
    // A surface without bounds (a plane): the loops' box, with a margin.
    double lu = HUGE_VAL, hu = -HUGE_VAL, lv = HUGE_VAL, hv = -HUGE_VAL;
    for (const auto& l : loops)
      for (const QkVector2d& p : l.points) {
        lu = std::min(lu, p.x), hu = std::max(hu, p.x), lv = std::min(lv, p.y), hv = std::max(hv, p.y);
      }
    // No loop points leave the box empty, so the point stays unclassified.
    if (!(hu >= lu && hv >= lv)) {
      classification = QK_POINT_UNCLASSIFIED;
      return 1000;
    }
    const double mu = 0.1 * (hu - lu) + 1e-9, mv = 0.1 * (hv - lv) + 1e-9;
    box = QkExtent2d(QkVector2d(lu - mu, lv - mv), QkVector2d(hu + mu, hv + mv));
  }
  QkVector2d uv;
  // A point that does not invert onto the surface within the box and tolerance is unclassified
  // rather than outside.
  if (!qksearch::Invert(*m_surface, box, point, tolerance, uv)) {
    classification = QK_POINT_UNCLASSIFIED;
    return 1000;
  }
  // Any non-zero winding of the loops about the point's UV counts as inside.
  classification = qksearch::Winding(loops, uv) != 0 ? QK_POINT_INSIDE : QK_POINT_UNCLASSIFIED;
  return 1000;
}

// ---- Faces over a domain ------------------------------------------------------------------------

int32_t QkBrep::CreateFaceFromSurface(QkSurface* surface, const QkExtent2d& domain, QkFace*& face) {
  if (!surface) return QKG_FAIL(1001, "no surface for the face");
  const QkExtent2d natural = surface->GetNaturalUVDomain();
  const QkVector2d lo = domain.GetMin(), hi = domain.GetMax();
  const QkVector2d nlo = natural.GetMin(), nhi = natural.GetMax();
  // Slack relative to the natural widths, at least 1e-9. A natural u of [0, 2π] allows the domain
  // to pass its ends by about 6.3e-9.
  const double su = 1e-9 * std::max(1.0, nhi.x - nlo.x), sv = 1e-9 * std::max(1.0, nhi.y - nlo.y);
  if (!std::isfinite(lo.x + lo.y + hi.x + hi.y) || !(hi.x > lo.x) || !(hi.y > lo.y) ||
      lo.x < nlo.x - su || lo.y < nlo.y - sv || hi.x > nhi.x + su || hi.y > nhi.y + sv) {
    // The surface is consumed on every path: deleted on failure here, otherwise handed to
    // MakeFaceWithCurves.
    delete surface;
    return QKG_FAIL(1001, "a domain that is empty or beyond the surface's natural one");
  }
  if (MakeBasics() != 1000) {
    delete surface;
    return QKG_FAIL(1002, "no memory for the B-rep's holders");
  }
  const double tolerance = m_tolerance > 0 ? m_tolerance : 1e-6;
  // Corners in order round the domain, so the four sides form one closed loop running with the
  // domain.
  const QkVector2d corner[4] = {lo, QkVector2d(hi.x, lo.y), hi, QkVector2d(lo.x, hi.y)};
  QkTA<uint32_t> sizes;
  QkTA<QkBSplineCurve*> uv;
  QkTA<QkOrTy> orientations;
  const QkContext& context = ContextOf(*this);
  for (int side = 0; side < 4; ++side) {
    const QkVector2d a = corner[side], b = corner[(side + 1) % 4];
    // A side whose points all meet in one (a pole) is left out.
    QkVector3d first;
    // A side counts as collapsed when the surface evaluates at all nine points along it (ends
    // included) and each lies within the tolerance of the first. An evaluation failure makes the
    // side count as not collapsed.
    bool collapsed = surface->EvaluatePoint(a, first) == 1000;
    for (int k = 1; k <= 8 && collapsed; ++k) {
      QkVector3d p;
      collapsed = surface->EvaluatePoint(a + (b - a) * (k / 8.0), p) == 1000 &&
                  (p - first).Length() <= tolerance;
    }
    if (collapsed) continue;
    QkBSplineCurve* line = nullptr;
    if (QkBSplineCurve::CreateLineSegment(context, 2, QkVector3d(a.x, a.y, 0), QkVector3d(b.x, b.y, 0),
                                          line, 0) != 1000 || !line) {
      // Sides made so far and the surface are deleted here, since nothing has taken them yet.
      for (uint32_t i = 0; i < uv.GetSize(); ++i) delete uv[i];
      delete surface;
      return QKG_FAIL(1002, "no memory for the boundary's curves");
    }
    const uint32_t before = uv.GetSize();
    uv.Add(line);
    orientations.Add(QK_OR_SAME);
    if (uv.GetSize() != before + 1 || orientations.GetSize() != before + 1) {
      // A line that did not reach uv is deleted alone; one that did is deleted with the rest.
      if (uv.GetSize() == before) delete line;
      for (uint32_t i = 0; i < uv.GetSize(); ++i) delete uv[i];
      delete surface;
      return QKG_FAIL(1002, "no memory for the boundary's curves");
    }
  }
  sizes.Add(uv.GetSize());
  // A boundary of fewer than two sides cannot close a loop and is refused as bad input. A sizes
  // array that did not grow is counted as out of memory.
  if (sizes.GetSize() != 1 || uv.GetSize() < 2) {
    for (uint32_t i = 0; i < uv.GetSize(); ++i) delete uv[i];
    delete surface;
    return QKG_FAIL(uv.GetSize() < 2 ? 1001 : 1002, "no boundary for the face");
  }
  QkRegion* region = nullptr;
  QkShell* shell = nullptr;
  QkTA<QkVector3d> none;
  // MakeFaceWithCurves now owns the surface and the side lines, on failure too.
  return MakeFaceWithCurves(m_infiniteRegion, sizes, nullptr, &uv, orientations, none, surface,
                            domain, QK_OR_SAME, region, shell, face);
}

// ---- Faces split at tangent breaks --------------------------------------------------------------

int32_t QkBrep::SubdivideFaceAtDiscontinuities(QkFace* face, QkTA<QkFace*>& faces,
                                               int32_t continuity, const void* options,
                                               void* other) {
  (void)options;
  (void)other;
  // A face without a surface is refused before anything is made.
  if (!face || face->GetBrep() != this || !face->GetSurface())
    return QKG_FAIL(1001, "no face of this B-rep with a surface");
  const QkSurface& surface = *face->GetSurface();
  const QkContext& context = ContextOf(*this);
  const double tolerance = m_tolerance > 0 ? m_tolerance : 1e-6;
  QkExtent2d box = face->GetDomain();
  if (!(box.GetMax().x >= box.GetMin().x && box.GetMax().y >= box.GetMin().y))
    box = surface.GetNaturalUVDomain();
  QkTA<QkCurve*> isos;
  auto release = [&]() {
    for (uint32_t i = 0; i < isos.GetSize(); ++i) delete isos[i];
  };
  for (QkSurfParamType direction : {QK_U_PARAM, QK_V_PARAM}) {
    QkContinuityType overall = QK_CONTINUITY_C2;
    QkTA<QkContinuityType> perKnot;
    QkTA<double> knots;
    int32_t rc = surface.CalculateContinuities(direction, overall, perKnot);
    if (rc == 1000) rc = surface.GetKnots(direction, knots, nullptr);
    if (rc != 1000) {
      release();
      return rc;
    }
    // A direction whose overall continuity ranks above the requested level is skipped with no
    // splits.
    if (overall > continuity) continue;
    const double lo = direction == QK_U_PARAM ? box.GetMin().x : box.GetMin().y;
    const double hi = direction == QK_U_PARAM ? box.GetMax().x : box.GetMax().y;
    const QkExtent1d across = direction == QK_U_PARAM
                                  ? QkExtent1d(box.GetMin().y, box.GetMax().y)
                                  : QkExtent1d(box.GetMin().x, box.GetMax().x);
    // perKnot[k] is read against knots[k + 1]. With knots {0,1,2,3}, the value 1 is judged by
    // perKnot[0].
    for (uint32_t k = 0; k < perKnot.GetSize() && k + 1 < knots.GetSize(); ++k) {
      const double value = knots[k + 1];
      // Only breaks at or below the requested continuity, strictly inside the face's box, get an
      // iso line. Lines at the box's own edges would split nothing.
      if (perKnot[k] > continuity || !(value > lo) || !(value < hi)) continue;
      QkBSplineCurve* iso = nullptr;
      // The iso line spans the box in the other direction only.
      rc = surface.CreateIsoParametricCurve(context, direction, value, tolerance, iso, &across);
      if (rc != 1000 || !iso) {
        release();
        return rc != 1000 ? rc : QKG_FAIL(1001, "no iso line at a tangent break");
      }
      const uint32_t before = isos.GetSize();
      isos.Add(iso);
      if (isos.GetSize() != before + 1) {
        delete iso;
        release();
        return QKG_FAIL(1002, "no memory for the iso lines");
      }
    }
  }
  // The list always starts with the given face, even when nothing is split.
  faces.SetSize(0);
  faces.Add(face);
  if (faces.GetSize() != 1) {
    release();
    return QKG_FAIL(1002, "no memory for the list of faces");
  }
  if (isos.GetSize() == 0) return 1000;
  // The editing word is saved and restored around SplitFace, with the second switch set only for
  // the split.
  const uint32_t word = GetEditingWord();
  SetSecondSwitch(1);
  QkTA<QkFace*> pieces;
  QkTA<QkEdge*> edges;
  const int32_t rc = SplitFace(face, tolerance, isos, nullptr, pieces, edges, 0);
  SetEditingWord(word);
  // The iso lines serve only as cutters and are deleted whether or not the split succeeded.
  release();
  if (rc != 1000) return rc;
  // Faces from the split follow the given face in the list.
  for (uint32_t i = 0; i < pieces.GetSize(); ++i) faces.Add(pieces[i]);
  if (faces.GetSize() != pieces.GetSize() + 1) return QKG_FAIL(1002, "no memory for the list of faces");
  return 1000;
}

int32_t QkBrep::MakeFacesWithCurves(QkRegion* region, const QkTA<uint32_t>& loopSizes,
                                    const QkTA<QkCurve*>* curves,
                                    const QkTA<QkBSplineCurve*>* uvCurves,
                                    const QkTA<QkOrTy>& orientations,
                                    const QkTA<QkVector3d>& points, QkSurface* surface,
                                    const QkExtent2d& domain, QkOrTy faceOrientation,
                                    QkTA<QkFace*>& faces) {
  QkRegion* regionOut = nullptr;
  QkShell* shell = nullptr;
  QkFace* face = nullptr;
  const int32_t rc = MakeFaceWithCurves(region, loopSizes, curves, uvCurves, orientations, points,
                                        surface, domain, faceOrientation, regionOut, shell, face);
  // On a failed build the list of faces is left as it was.
  if (rc != 1000) return rc;
  // C0 is the requested level, so the face is split wherever the surface has a break at C0 or
  // below.
  return SubdivideFaceAtDiscontinuities(face, faces, QK_CONTINUITY_C0, nullptr, nullptr);
}
