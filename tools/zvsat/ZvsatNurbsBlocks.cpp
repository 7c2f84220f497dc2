/*
 * Finds every full B-spline curve and surface block in a SAT file's subtype table and builds a
 * NURBS-library record from each. ZvsatCollectBlocks walks the subtype table through Collector,
 * which picks the embedded blocks out of each subtype kind. It then tags each block with the
 * record whose definition opens that block's subtype, found in one pass over the data records.
 * ZvsatBuildCurve and ZvsatBuildSurface expand the knot lists, check the control-value count
 * against them, split the values into points and weights, snap the range ends onto the knots, and
 * hand all of it to the library on the caller's stack. ZvsatCrossCheckBlock builds the same way on
 * a stack it opens and closes itself, then runs the OCCT bridge on the result.
 */
#include "ZvsatNurbsBlocks.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "ZvGexaErrorStatus.h"
#include "ZvSatBSpline.h"
#include "ZvSatBlend.h"
#include "ZvSatBoundary.h"
#include "ZvSatFile.h"
#include "ZvSatGeometry.h"
#include "ZvSatIntcurveSubtypes.h"
#include "ZvSatPcurveSubtypes.h"
#include "ZvSatSurfaceSubtypes.h"

namespace {

// Collects the blocks of one subtype.
class Collector {
 public:
  // Appends to the caller's vector. Each block it adds carries this subtype number and record -1;
  // ZvsatCollectBlocks fills in the record afterwards.
  Collector(std::vector<ZvsatBlock>& blocks, uint32_t subtype)
      : m_blocks(blocks), m_subtype(subtype) {}

  void Curve(const char* place, const ZvSatBSplineCurve* c) {
    // Null blocks and summary blocks are skipped, so only full curve blocks are listed.
    if (c && !c->m_summary) m_blocks.push_back(ZvsatBlock{-1, m_subtype, place, c, nullptr});
  }
  void Surface(const char* place, const ZvSatBSplineSurface* s) {
    if (s) m_blocks.push_back(ZvsatBlock{-1, m_subtype, place, nullptr, s});
  }
  // Only a functional variable radius holds a B-spline curve block; other radius kinds add
  // nothing.
  void Radius(const char* place, const ZvSatVarRadius* r) {
    if (auto* f = dynamic_cast<const ZvSatVarRadiusFunctional*>(r)) Curve(place, f->m_function);
  }
  // A null support is skipped here, and a null pcurve inside it is skipped by Curve.
  void Support(const char* place, const ZvSatBlendSupportBase* s) {
    if (s) Curve(place, s->m_pcurve);
  }

  // The kinds are tried in turn and the first match wins, so one subtype adds blocks from one
  // branch only. The place strings name each block's role for the printed line.
  void Subtype(const ZvSatSubtype* t) {
    if (auto* i = dynamic_cast<const ZvSatSubtypeIntcur*>(t)) {
      Curve("curve", i->m_fullCurve.get());
      Curve("pcurve 1", i->m_pcurve1.get());
      Curve("pcurve 2", i->m_pcurve2.get());
      Curve("pcurve 3", i->m_pcurve3.get());
    } else if (auto* e = dynamic_cast<const ZvSatSubtypeExpParcur*>(t)) {
      Curve("pcurve", e->m_curve.get());
    } else if (auto* s = dynamic_cast<const ZvSatSubtypeSplsur*>(t)) {
      Surface("surface", s->m_fullSurface);
    } else if (auto* b = dynamic_cast<const ZvSatSubtypeBlendsur*>(t)) {
      Support("left support pcurve", b->m_leftSupport);
      Support("right support pcurve", b->m_rightSupport);
      Radius("left radius", b->m_leftRadius.m_radius);
      Radius("right radius", b->m_rightRadius.m_radius);
      Radius("cross-section radius", b->m_crossSection.m_radius);
      Surface("approximation", b->m_approximation.m_fullSurface);
    } else if (auto* v = dynamic_cast<const ZvSatSubtypeVertexBlendsur*>(t)) {
      // Circle boundaries give their pipe curve and pcurve boundaries give their pcurve; other
      // boundary kinds add nothing.
      for (uint32_t k = 0; k < v->m_boundaries.Size(); ++k) {
        const ZvSatBoundaryGeomBase* g = v->m_boundaries.Get(k);
        if (auto* c = dynamic_cast<const ZvSatBoundaryGeomCircle*>(g))
          Curve("boundary pipe", c->m_pipeCurve);
        if (auto* p = dynamic_cast<const ZvSatBoundaryGeomPcurve*>(g))
          Curve("boundary pcurve", p->m_pcurve);
      }
    } else if (auto* tp = dynamic_cast<const ZvSatSubtypeTapersur*>(t)) {
      Curve("pcurve", tp->m_pcurve);
      Surface("approximation", tp->m_approximation.m_fullSurface);
    } else if (const ZvSatSubtypeSplsur* a = Approximation(t)) {
      Surface("approximation", a->m_fullSurface);
    }
  }

 private:
  // The approximation block that the other surface subtypes embed.
  static const ZvSatSubtypeSplsur* Approximation(const ZvSatSubtype* t) {
    // Returns the address of a member, which stays valid only as long as the subtype itself.
    if (auto* x = dynamic_cast<const ZvSatSubtypeRotsur*>(t)) return &x->m_approximation;
    if (auto* x = dynamic_cast<const ZvSatSubtypeOffsur*>(t)) return &x->m_approximation;
    if (auto* x = dynamic_cast<const ZvSatSubtypeRulesur*>(t)) return &x->m_approximation;
    if (auto* x = dynamic_cast<const ZvSatSubtypeSumsur*>(t)) return &x->m_approximation;
    if (auto* x = dynamic_cast<const ZvSatSubtypeSweepsur*>(t)) return &x->m_approximation;
    if (auto* x = dynamic_cast<const ZvSatSubtypeNetsur*>(t)) return &x->m_approximation;
    if (auto* x = dynamic_cast<const ZvSatSubtypeSkinsur*>(t)) return &x->m_approximation;
    if (auto* x = dynamic_cast<const ZvSatSubtypeLawsur*>(t)) return &x->m_approximation;
    return nullptr;
  }

  std::vector<ZvsatBlock>& m_blocks;
  uint32_t m_subtype;
};

// The subtype a geometry record's definition opens, or null.
const ZvSatSubtype* OpenedSubtype(const ZvSatEntityBase* record) {
  // Intcurve and spline records always refer to their subtype. A pcurve record refers to one only
  // when its form is 0; other forms open nothing.
  if (auto* i = dynamic_cast<const ZvSatEntityIntcurve*>(record)) return i->m_definition.subtype;
  if (auto* s = dynamic_cast<const ZvSatEntitySpline*>(record)) return s->m_definition.subtype;
  if (auto* p = dynamic_cast<const ZvSatEntityPcurve*>(record))
    return p->m_form == 0 ? p->m_definition.subtype : nullptr;
  return nullptr;
}

// The library's refusal as a result code.
ZvResultCode LibraryCode() { return ConvertGexaErrorToQkStatus(); }

// Snaps a range end onto the knot array as the SAT processor does: into [K first, K last],
// then onto a knot within 1e-9 max(1, |t|).
double SnapToKnots(const std::vector<double>& K, double t) {
  // Values outside the knots are clamped to the nearer end before any snapping.
  if (t < K.front()) return K.front();
  if (t > K.back()) return K.back();
  const double tol = 1e-9 * std::max(1.0, std::fabs(t));
  // Among knots within the tolerance, the nearest one wins; if none is that close, t comes back
  // unchanged. Example: K = {0, 0, 0.5, 1, 1}, t = 0.5000000004, so tol is 1e-9 and t snaps to
  // 0.5.
  double best = t, distance = tol;
  bool found = false;
  for (double k : K)
    if (std::fabs(k - t) < tol && (!found || std::fabs(k - t) < distance)) {
      best = k;
      distance = std::fabs(k - t);
      found = true;
    }
  return best;
}

}  // namespace

ZvResultCode ZvsatCollectBlocks(const ZvSatFile& file, std::vector<ZvsatBlock>& blocks) {
  const ZvSatSubtypeData& table = file.GetSubtypes();
  // Maps each non-null subtype to its index in the table, so a record's subtype pointer can be
  // turned into a subtype number.
  std::unordered_map<const ZvSatSubtype*, uint32_t> numbers;
  for (uint32_t n = 0; n < table.GetCount(); ++n)
    if (table.GetSubtype(n)) numbers.emplace(table.GetSubtype(n), n);
  // Subtypes are numbered in reading order, so a record that opens subtype n owns the subtypes
  // from n up to the next such record's (a record that refers to an earlier one opens none).
  std::vector<int> owner(table.GetCount(), -1);
  // next is the first subtype not yet given an owner; current is the record that opened the latest
  // subtype, or -1 before any has.
  uint32_t next = 0;
  int current = -1;
  for (const ZvSatData::Entry* e = file.BeginData(); e != file.EndData(); ++e) {
    auto found = numbers.find(OpenedSubtype(e->second));
    // Skips records that open no subtype or point back before next. Example: $5 opens subtype 0
    // and $9 opens subtype 3, so subtypes 0 to 2 get owner 5 and subtypes from 3 onwards get owner
    // 9.
    if (found == numbers.end() || found->second < next) continue;
    for (; next < found->second; ++next) owner[next] = current;
    current = int(e->first);
  }
  // Subtypes after the last opening record belong to that record.
  for (; next < table.GetCount(); ++next) owner[next] = current;
  for (uint32_t n = 0; n < table.GetCount(); ++n) {
    const ZvSatSubtype* t = table.GetSubtype(n);
    if (!t) continue;
    // The vector is not cleared, so only the blocks appended for this subtype are given its owner.
    const size_t first = blocks.size();
    Collector(blocks, n).Subtype(t);
    for (size_t k = first; k < blocks.size(); ++k) blocks[k].record = owner[n];
  }
  return ZV_OK;
}

ZvResultCode ZvsatBuildCurve(const ZvSatBSplineCurve& block, stacks* s, curve*& out) {
  ZV_CHECK(block.IsOkay());
  // An empty knot list is refused here because the range below reads the first and last knot.
  if (block.m_knots.size() == 0) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  const uint32_t per = block.GetValuesPerPoint();
  const std::vector<double> K = ZvsatExpandKnots(block.m_knots);
  const size_t n = block.m_controlValues.size() / per;
  // Example: degree 3 with knots {(0,3),(1,3)} expands to 0×4 and 1×4, eight values in all. That
  // requires 8 − 3 − 1 = 4 poles, which is 12 values when there are 3 per point.
  if (n * per != block.m_controlValues.size() || n + block.m_degree + 1 != K.size())
    ZV_FAIL_WITH(ZV_FAIL);
  std::vector<double> W(n);
  std::vector<point> P(n);
  for (size_t i = 0; i < n; ++i) {
    const double* v = block.m_controlValues.begin() + i * per;
    // A 2-D block gets z = 0. The weight follows the coordinates, and a polynomial block gets
    // weight 1.
    P[i] = point{v[0], v[1], block.m_dimension == 3 ? v[2] : 0.0};
    W[i] = block.m_rational ? v[block.m_dimension] : 1.0;
  }
  // The range ends come from the first and last values of the knot list, snapped as the SAT
  // processor does.
  double t0 = SnapToKnots(K, block.m_knots.begin()->first);
  double t1 = SnapToKnots(K, block.m_knots.back().first);
  if (std::fabs(t0 - t1) < 1e-12) {
    t0 = K.front();
    t1 = K.back();
  }
  // The record is allocated on stack s. Callers in these files keep that stack open while they
  // read the record and close it with N_enurbs afterwards.
  curve* c = S_getcus(s);
  if (!c) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // The library takes the highest pole index, not the pole count. A nonzero return is a refusal,
  // which is turned into a result code.
  if (N_igs126(int32_t(n) - 1, int32_t(block.m_degree), K.data(), W.data(), P.data(), t0, t1, c, s))
    ZV_FAIL_WITH(LibraryCode());
  out = c;
  return ZV_OK;
}

ZvResultCode ZvsatBuildSurface(const ZvSatBSplineSurface& block, stacks* s, surface*& out) {
  ZV_CHECK(block.IsOkay());
  if (block.m_knotsU.size() == 0 || block.m_knotsV.size() == 0) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  const std::vector<double> U = ZvsatExpandKnots(block.m_knotsU),
                            V = ZvsatExpandKnots(block.m_knotsV);
  // Surface blocks always have three coordinates, plus one weight when rational.
  const size_t per = block.m_rational ? 4 : 3;
  // Requires at least degree + 2 knots, so each direction has at least one pole and the unsigned
  // subtraction below cannot wrap.
  if (U.size() < block.m_degreeU + 2 || V.size() < block.m_degreeV + 2) ZV_FAIL_WITH(ZV_FAIL);
  const size_t nu = U.size() - block.m_degreeU - 1, nv = V.size() - block.m_degreeV - 1;
  // Example: degrees 3 × 2 with 8 U and 6 V knots give 4 × 3 poles. A polynomial block then needs
  // 36 values.
  if (nu * nv * per != block.m_controlValues.size()) ZV_FAIL_WITH(ZV_FAIL);
  // The file's order has u fastest: point (i, j) is value (j nu + i).
  std::vector<std::vector<double>> W(nu, std::vector<double>(nv));
  std::vector<std::vector<point>> P(nu, std::vector<point>(nv));
  for (size_t j = 0; j < nv; ++j)
    for (size_t i = 0; i < nu; ++i) {
      const double* v = block.m_controlValues.begin() + (j * nu + i) * per;
      P[i][j] = point{v[0], v[1], v[2]};
      W[i][j] = block.m_rational ? v[3] : 1.0;
    }
  // The library takes one pointer per u row. W and P must stay alive until N_igs128 returns.
  std::vector<const double*> wrows(nu);
  std::vector<const point*> prows(nu);
  for (size_t i = 0; i < nu; ++i) {
    wrows[i] = W[i].data();
    prows[i] = P[i].data();
  }
  // The range is snapped to the knots just as for curves.
  const double u0 = SnapToKnots(U, block.m_knotsU.begin()->first),
               u1 = SnapToKnots(U, block.m_knotsU.back().first);
  const double v0 = SnapToKnots(V, block.m_knotsV.begin()->first),
               v1 = SnapToKnots(V, block.m_knotsV.back().first);
  surface* f = S_getsus(s);
  if (!f) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  if (N_igs128(int32_t(nu) - 1, int32_t(nv) - 1, int32_t(block.m_degreeU), int32_t(block.m_degreeV),
               U.data(), V.data(), wrows.data(), prows.data(), u0, u1, v0, v1, f, s))
    ZV_FAIL_WITH(LibraryCode());
  out = f;
  return ZV_OK;
}

ZvsatCrossCheck ZvsatCrossCheckBlock(const ZvsatBlock& block) {
  constexpr int kSamples = 1000;
  ZvsatCrossCheck out;
  // Uses its own stack, separate from the caller's, so the record is freed by N_enurbs only after
  // the bridge check has read it.
  stacks s;
  N_inurbs(&s);
  curve* c = nullptr;
  surface* f = nullptr;
  out.code = block.curveBlock ? ZvsatBuildCurve(*block.curveBlock, &s, c)
                              : ZvsatBuildSurface(*block.surfaceBlock, &s, f);
  // When the build fails, check keeps its default value and code holds the refusal.
  out.built = out.code == ZV_OK;
  if (out.built)
    out.check = c ? qkocct::CrossCheckCurve(c, kSamples) : qkocct::CrossCheckSurface(f, kSamples);
  N_enurbs(&s);
  return out;
}
