/*
 * Builds the probes' topology view from Gexa objects. Builder walks the shells of a B-rep or
 * non-manifold B-rep and turns each face, with its loops and edge uses, into view faces, loops,
 * uses, edges and vertices; a vertex or edge met again through the same component store and index
 * is reused. A lone curve becomes one edge with two new vertices. GexaEdgeCurve and
 * GexaFaceSurface wrap the geometry: the Gexa object is evaluated itself where it can be,
 * otherwise (or when nurbsForm is set) through its NURBS form. Every view made by one Builder
 * holds the same ZvGexaStack through a shared_ptr, so the NURBS records stay alive as long as any
 * of those views.
 */
#include "ZvsatGexaTopology.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "ZvCoordinateSystem.h"
#include "ZvGexaBrep.h"
#include "ZvGexaCompositeCurve.h"
#include "ZvGexaCurve.h"
#include "ZvGexaShell.h"
#include "ZvGexaStack.h"
#include "ZvGexaSurface.h"

namespace {

ZvsatVec V(const point& p) { return {p.x, p.y, p.z}; }
point P(const ZvsatVec& v) { return ZvMakePoint(v.x, v.y, v.z); }

std::string TypeOf(const ZvGexaCurve& c) {
  ZvStdString text;
  if (c.GetTypeString(text) != ZV_OK) return "curve";
  return text.c_str();
}

std::string TypeOf(const ZvGexaSurface& s) {
  ZvStdString text;
  if (s.GetTypeString(text) != ZV_OK) return "surface";
  return text.c_str();
}

// Builds the label, a space and the numeric code, then the library's message in parentheses when
// that message is not empty.
std::string CodeText(const char* what, ZvResultCode code) {
  std::string text = std::string(what) + " " + std::to_string(code);
  const char* words = ZvLookupErrorMessage(code);
  if (words[0]) text += std::string(" (") + words + ")";
  return text;
}

// A composite's point at t: the member that t falls in, at the member's own parameter.
ZvResultCode PointAt(const ZvGexaCurve& c, double t, point& p) {
  // A curve that is not a composite is evaluated at t directly.
  if (c.GetMinorType() != kZvGexaCurveComposite) return c.Evaluate(t, p);
  const auto& composite = static_cast<const ZvGexaCompositeCurve&>(c);
  // s sums the widths of the members passed so far, counting t from 0 across the members. For
  // example, with members [0, 2] and [5, 8] and t 3, the first is skipped (2 is not above 3) and
  // the second is evaluated at 5 + 1 = 6. The last member takes any remainder, and nested
  // composites recurse.
  double s = 0;
  for (ZvGexaCurve* const* m = composite.Begin(); m != composite.End(); ++m) {
    double a = 0, b = 0;
    ZV_CHECK((*m)->GetParameterRange(a, b));
    if (b - a > t - s || m + 1 == composite.End()) return PointAt(**m, a + t - s, p);
    s += b - a;
  }
  // Reached only when the composite has no members.
  return ZV_FAIL;
}

// Whether the curve evaluates itself over its own range.
bool Evaluates(const ZvGexaCurve& c) {
  // A 3D trimmed curve always goes through its NURBS form. A composite evaluates itself only when
  // it has members and each of them, checked recursively, evaluates itself.
  if (c.GetMinorType() == kZvGexaCurve3DTrimmed) return false;
  if (c.GetMinorType() != kZvGexaCurveComposite) return c.CanEvaluate();
  const auto& composite = static_cast<const ZvGexaCompositeCurve&>(c);
  if (composite.GetCount() == 0) return false;
  for (ZvGexaCurve* const* m = composite.Begin(); m != composite.End(); ++m)
    if (!Evaluates(**m)) return false;
  return true;
}

// A Gexa edge curve over its own range, from its start vertex to its end vertex.
class GexaEdgeCurve : public ZvsatCurveView {
 public:
  // With no curve, m_why is set and Sample and Near answer false. The curve's own range must be
  // finite and of nonzero width. Otherwise the curve gets one exact NURBS form at 1e-9 on the
  // shared stack, and the range is read from that record. Any refusal is kept in m_why with its
  // code.
  GexaEdgeCurve(const ZvGexaCurve* curve, bool nurbsForm, std::shared_ptr<ZvGexaStack> stack)
      : m_curve(curve), m_stack(std::move(stack)) {
    if (!curve) {
      m_why = "the edge has no curve";
      return;
    }
    m_kind = TypeOf(*curve);
    m_own = !nurbsForm && Evaluates(*curve);
    ZvResultCode rc = ZV_OK;
    if (m_own) {
      rc = curve->GetParameterRange(m_t0, m_t1);
      if (rc == ZV_OK && !(std::isfinite(m_t0) && std::isfinite(m_t1) && m_t0 != m_t1))
        rc = ZV_FAIL;
    } else {
      rc = curve->MakeSingleNurbs((*m_stack)(), kZvGexaNurbsExact, 1e-9, m_record);
      if (rc == ZV_OK) rc = ZvNurbsResult(U_curpar(m_record, &m_t0, &m_t1));
    }
    if (rc != ZV_OK)
      m_why = CodeText(m_own ? "its range is refused with" : "its NURBS form is refused with", rc);
  }

  std::string Kind() const override { return m_kind; }
  std::string Why() const override { return m_why; }

  bool At(double t, ZvsatVec& p, ZvsatVec& d) const {
    point q{}, r{};
    // NURBS path: N_curder fills the point and the first derivative. Its side argument changes
    // from 1 to 2 only at the range's end.
    if (!m_own) {
      point derivatives[2] = {};
      if (N_curder(m_record, t, t < m_t1 ? 1 : 2, 1, derivatives) != 0) return false;
      p = V(derivatives[0]);
      d = V(derivatives[1]);
      return true;
    }
    if (PointAt(*m_curve, t, q) != ZV_OK) return false;
    p = V(q);
    // EvaluateDeriv is skipped for composites, because PointAt maps t onto members' own parameters
    // and the derivative is not asked for at the same value.
    if (m_curve->GetMinorType() != kZvGexaCurveComposite && m_curve->CanEvaluateDeriv() &&
        m_curve->EvaluateDeriv(t, r) == ZV_OK) {
      d = V(r);
      return true;
    }
    // A central difference within the range.
    const double h = (m_t1 - m_t0) * 1e-6;
    // The ends are clamped into the range, so the difference becomes one-sided there. For range
    // [0, 10] and t 0: h is 1e-5, a is 0 and b is 1e-5.
    const double a = std::max(std::min(m_t0, m_t1), t - h),
                 b = std::min(std::max(m_t0, m_t1), t + h);
    point pa{}, pb{};
    if (PointAt(*m_curve, a, pa) != ZV_OK || PointAt(*m_curve, b, pb) != ZV_OK || b == a)
      return false;
    d = (1 / (b - a)) * (V(pb) - V(pa));
    return true;
  }

  // Gives n points at equal steps, both ends included, so n must be at least 2. On a failure it
  // returns false with the vectors partly filled.
  bool Sample(int n, std::vector<ZvsatVec>& points,
              std::vector<ZvsatVec>& tangents) const override {
    if (!m_why.empty()) return false;
    points.clear();
    tangents.clear();
    for (int i = 0; i < n; ++i) {
      ZvsatVec p, d;
      if (!At(m_t0 + (m_t1 - m_t0) * i / (n - 1), p, d)) return false;
      points.push_back(p);
      tangents.push_back(d);
    }
    return true;
  }

  bool Near(const ZvsatVec& q, double& distance, ZvsatVec& tangent) const override {
    if (!m_why.empty()) return false;
    double t = 0;
    // CurveFoot searches the whole range with At as its evaluator and leaves the foot's parameter
    // in t.
    distance = CurveFoot([&](double s, ZvsatVec& p, ZvsatVec& d) { return At(s, p, d); }, m_t0,
                         m_t1, q, t);
    ZvsatVec p;
    // The distance is still reported when the tangent at the foot cannot be evaluated; the tangent
    // is then zero.
    if (!At(t, p, tangent)) tangent = ZvsatVec{};
    return true;
  }

 private:
  const ZvGexaCurve* m_curve;
  std::string m_kind = "no curve";
  std::string m_why;
  bool m_own = false;
  double m_t0 = 0, m_t1 = 0;
  std::shared_ptr<ZvGexaStack> m_stack;  // the records of the view's NURBS forms
  curve* m_record = nullptr;
};

// A Gexa face surface with the face's sense.
class GexaFaceSurface : public ZvsatSurfaceView {
 public:
  // m_sense is +1 or -1 and multiplies every normal. A tolerance that is not positive becomes
  // 1e-6, and the NURBS form is made within it. The object is used itself only when it can both
  // evaluate and drop a point; otherwise the NURBS form is made at once, and its failure leaves
  // the view unusable.
  GexaFaceSurface(const ZvGexaSurface* surface, bool sense, double tolerance, double limit,
                  bool nurbsForm, std::shared_ptr<ZvGexaStack> stack)
      : m_surface(surface), m_sense(sense ? 1 : -1), m_tolerance(tolerance > 0 ? tolerance : 1e-6),
        m_limit(limit), m_nurbsForm(nurbsForm), m_stack(std::move(stack)) {
    if (!surface) {
      m_why = "the face has no surface";
      return;
    }
    m_kind = TypeOf(*surface);
    m_own = !nurbsForm && surface->CanEvaluate() && surface->CanDropPoint();
    if (!m_own && !Nurbs()) m_why = m_nurbsWhy;
  }

  // The NURBS form is made within the face's tolerance.
  double Allowance() const override { return m_nurbsForm ? m_tolerance : 0; }

  std::string Kind() const override { return m_kind; }
  std::string Why() const override { return m_why; }

  // The nearest of up to three answers is kept: the object's own distance, the foot from
  // DropPoint, and the NURBS search. The normal comes from whichever foot wins. The answer is true
  // even if every search failed, with distance left at HUGE_VAL.
  bool Near(const ZvsatVec& q, double& distance, ZvsatVec& normal) const override {
    if (!m_why.empty()) return false;
    distance = HUGE_VAL;
    normal = ZvsatVec{};
    if (m_own && m_surface->CanFindDistanceToSurface()) {
      double d = 0;
      if (m_surface->FindDistanceToSurface(P(q), d) == ZV_OK) distance = d;
    }
    if (m_own) {
      double u = 0, v = 0;
      point foot{};
      if (m_surface->DropPoint(P(q), u, v) == ZV_OK && m_surface->Evaluate(u, v, foot) == ZV_OK) {
        const double d = Gap(V(foot), q);
        if (!(d >= distance)) distance = d;
        normal = OwnNormal(u, v);
      }
    }
    // The object's own search may miss the foot; its NURBS form is searched as well.
    if (!(distance <= m_limit) && Nurbs()) {
      double u = 0, v = 0;
      const double d = NurbsFoot(q, u, v);
      if (!(d >= distance)) {
        distance = d;
        normal = NurbsNormal(u, v);
      }
    }
    return true;
  }

  bool Sample(const std::vector<ZvsatVec>& boundary, std::vector<ZvsatVec>& points,
              std::vector<ZvsatVec>& normals) const override {
    if (!m_why.empty()) return false;
    // Falls back to the NURBS form when the object's own sampling fails, for example when no
    // boundary point drops onto it.
    if (m_own && OwnSample(boundary, points, normals)) return true;
    return Nurbs() && NurbsSample(boundary, points, normals);
  }

 private:
  // Prefers the object's unit normal, then the normal of its two partial derivatives, and
  // otherwise gives a zero vector. m_sense flips either one for a reversed face.
  ZvsatVec OwnNormal(double u, double v) const {
    point p{}, n{}, su{}, sv{}, suv{};
    if (m_surface->CanEvaluateUnitNormal() && m_surface->EvaluateUnitNormal(u, v, p, n) == ZV_OK)
      return m_sense * V(n);
    if (m_surface->CanEvaluateDeriv() && m_surface->EvaluateDeriv(u, v, su, sv, suv) == ZV_OK)
      return m_sense * NormalOf(V(su), V(sv));
    return {};
  }

  // The feet's box on the object's own parameters, a periodic direction unrolled round the
  // first foot.
  bool OwnSample(const std::vector<ZvsatVec>& boundary, std::vector<ZvsatVec>& points,
                 std::vector<ZvsatVec>& normals) const {
    double r0 = 0, r1 = 0, s0 = 0, s1 = 0;
    // The range counts only when it is finite with positive widths. Without it, closedness is
    // ignored, because r1 - r0 and s1 - s0 serve as the periods.
    const bool range = m_surface->GetParameterRange(r0, r1, s0, s1) == ZV_OK &&
                       std::isfinite(r0) && std::isfinite(r1) && std::isfinite(s0) &&
                       std::isfinite(s1) && r0 < r1 && s0 < s1;
    bool closedU = false, closedV = false;
    if (m_surface->IsClosed(closedU, closedV) != ZV_OK || !range) closedU = closedV = false;
    double u0 = r0, u1 = r1, v0 = s0, v1 = s1;
    if (!boundary.empty()) {
      bool first = true;
      double a = 0, b = 0;
      for (const ZvsatVec& q : boundary) {
        double u = 0, v = 0;
        if (m_surface->DropPoint(P(q), u, v) != ZV_OK || !std::isfinite(u) || !std::isfinite(v))
          continue;
        if (first) {
          a = u, b = v, u0 = u1 = u, v0 = v1 = v;
          first = false;
          continue;
        }
        // Brings each foot within half a period of the first foot, so the box does not span the
        // seam. For period 2π, first u 6.2 and a later u 0.1: remainder(-6.1, 6.283) is 0.183, so
        // u becomes 6.383 and the box is [6.2, 6.383] instead of [0.1, 6.2].
        if (closedU) u = a + std::remainder(u - a, r1 - r0);
        if (closedV) v = b + std::remainder(v - b, s1 - s0);
        u0 = std::min(u0, u), u1 = std::max(u1, u), v0 = std::min(v0, v), v1 = std::max(v1, v);
      }
      // When no boundary point dropped onto the surface there is no box to sample. With no
      // boundary at all, the whole valid range is used.
      if (first) return false;
    } else if (!range) {
      return false;
    }
    points.clear();
    normals.clear();
    // A 7 by 7 grid with the box's edges included. One failed evaluation makes the whole sample
    // fail.
    const int n = 7;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        const double u = u0 + (u1 - u0) * i / (n - 1), v = v0 + (v1 - v0) * j / (n - 1);
        point p{};
        if (m_surface->Evaluate(u, v, p) != ZV_OK) return false;
        points.push_back(V(p));
        normals.push_back(OwnNormal(u, v));
      }
    return true;
  }

  // Made lazily, at most once: a refusal is remembered in m_nurbsWhy so later calls do not retry.
  // The record and its parameter box are mutable because const queries fill them.
  bool Nurbs() const {
    if (m_record) return true;
    if (!m_nurbsWhy.empty()) return false;
    ZvResultCode rc = m_surface->MakeNurbs((*m_stack)(), m_tolerance, m_record);
    if (rc == ZV_OK) rc = ZvNurbsResult(U_surpar(m_record, &m_u0, &m_u1, &m_v0, &m_v1));
    if (rc != ZV_OK) {
      m_record = nullptr;
      m_nurbsWhy = CodeText("its NURBS form is refused with", rc);
      return false;
    }
    return true;
  }

  bool NurbsPoint(double u, double v, ZvsatVec& p) const {
    point q{};
    // Side 1 below the upper end of each direction, 2 at it, as in At.
    if (N_surevn(m_record, u, v, u < m_u1 ? 1 : 2, v < m_v1 ? 1 : 2, &q) != 0) return false;
    p = V(q);
    return true;
  }

  ZvsatVec NurbsNormal(double u, double v) const {
    point rows[2][2] = {};
    point* table[2] = {rows[0], rows[1]};
    if (N_surder(m_record, u, v, u < m_u1 ? 1 : 2, v < m_v1 ? 1 : 2, 0, 1, 1, table) != 0)
      return {};
    // rows[1][0] is the u derivative and rows[0][1] the v derivative, the same layout
    // NurbsDerivatives reads.
    return m_sense * NormalOf(V(rows[1][0]), V(rows[0][1]));
  }

  // The point and first derivatives of the NURBS form at (u, v).
  bool NurbsDerivatives(double u, double v, ZvsatVec& p, ZvsatVec& su, ZvsatVec& sv) const {
    point rows[2][2] = {};
    point* table[2] = {rows[0], rows[1]};
    if (N_surder(m_record, u, v, u < m_u1 ? 1 : 2, v < m_v1 ? 1 : 2, 0, 1, 1, table) != 0)
      return false;
    p = V(rows[0][0]), su = V(rows[1][0]), sv = V(rows[0][1]);
    return true;
  }

  // The nearest of a coarse net, polished by Gauss-Newton steps; the library's own search when
  // that ends farther than the limit.
  double NurbsFoot(const ZvsatVec& q, double& u, double& v) const {
    // The start is the nearest of a 7 by 7 net, ends included. If no net point evaluates, best
    // stays HUGE_VAL and the steps begin at the low corner.
    double best = HUGE_VAL;
    u = m_u0, v = m_v0;
    const int n = 6;
    for (int i = 0; i <= n; ++i)
      for (int j = 0; j <= n; ++j) {
        const double a = m_u0 + (m_u1 - m_u0) * i / n, b = m_v0 + (m_v1 - m_v0) * j / n;
        ZvsatVec p;
        if (!NurbsPoint(a, b, p)) continue;
        const double d = Gap(p, q);
        if (d < best) best = d, u = a, v = b;
      }
    for (int k = 0; k < 40; ++k) {
      ZvsatVec p, su, sv;
      if (!NurbsDerivatives(u, v, p, su, sv)) break;
      const ZvsatVec r = q - p;
      // Gauss-Newton on the 2 by 2 normal equations, solved by Cramer's rule. The loop stops when
      // su and sv are nearly parallel, for example at a pole where one derivative vanishes.
      const double a11 = Dot(su, su), a12 = Dot(su, sv), a22 = Dot(sv, sv);
      const double det = a11 * a22 - a12 * a12;
      if (!(det > 1e-30 * (a11 * a22 + 1e-300))) break;
      double du = (Dot(su, r) * a22 - Dot(sv, r) * a12) / det;
      double dv = (a11 * Dot(sv, r) - a12 * Dot(su, r)) / det;
      bool better = false;
      // The step is halved up to 20 times until the clamped point is no farther. It counts as
      // progress only if it moves the parameters by more than a relative 1e-15, so a stalled
      // search ends instead of running all 40 rounds.
      for (int half = 0; half < 20 && !better; ++half, du /= 2, dv /= 2) {
        const double nu = std::min(std::max(u + du, m_u0), m_u1);
        const double nv = std::min(std::max(v + dv, m_v0), m_v1);
        ZvsatVec np;
        if (!NurbsPoint(nu, nv, np)) break;
        const double d = Gap(np, q);
        if (d <= best) {
          better =
              std::fabs(nu - u) + std::fabs(nv - v) > 1e-15 * (1 + std::fabs(u) + std::fabs(v));
          best = d, u = nu, v = nv;
        }
      }
      if (!better) break;
    }
    // The library's projection is tried only when the polished foot is still beyond the limit, and
    // its result is kept only if it is nearer.
    if (best <= m_limit) return best;
    double fu = u, fv = v;
    point nearest{};
    const point at = P(q);
    if (N_gprsin(m_record, &at, u, v, 1e-12, 1e-12, &fu, &fv, &nearest) == 0) {
      const double d = Gap(V(nearest), q);
      if (d < best) best = d, u = fu, v = fv;
    }
    return best;
  }

  bool NurbsSample(const std::vector<ZvsatVec>& boundary, std::vector<ZvsatVec>& points,
                   std::vector<ZvsatVec>& normals) const {
    double u0 = m_u0, u1 = m_u1, v0 = m_v0, v1 = m_v1;
    // The box is that of the boundary's feet on the NURBS parameters; closed directions are not
    // unrolled here as they are in OwnSample. Feet at infinite distance are skipped, and when none
    // is left the box stays inverted and the sample fails.
    if (!boundary.empty()) {
      u0 = v0 = HUGE_VAL;
      u1 = v1 = -HUGE_VAL;
      for (const ZvsatVec& q : boundary) {
        double u = 0, v = 0;
        if (!std::isfinite(NurbsFoot(q, u, v))) continue;
        u0 = std::min(u0, u), u1 = std::max(u1, u), v0 = std::min(v0, v), v1 = std::max(v1, v);
      }
      if (!(u0 <= u1 && v0 <= v1)) return false;
    }
    points.clear();
    normals.clear();
    const int n = 7;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        const double u = u0 + (u1 - u0) * i / (n - 1), v = v0 + (v1 - v0) * j / (n - 1);
        ZvsatVec p;
        if (!NurbsPoint(u, v, p)) return false;
        points.push_back(p);
        normals.push_back(NurbsNormal(u, v));
      }
    return true;
  }

  const ZvGexaSurface* m_surface;
  double m_sense;
  double m_tolerance;
  double m_limit;
  bool m_nurbsForm;
  std::string m_kind = "no surface";
  std::string m_why;
  bool m_own = false;
  std::shared_ptr<ZvGexaStack> m_stack;
  mutable surface* m_record = nullptr;
  mutable std::string m_nurbsWhy;
  mutable double m_u0 = 0, m_u1 = 0, m_v0 = 0, m_v1 = 0;
};

}  // namespace

void ZvsatGexaShells(const ZvGexaObject& object,
                     std::vector<std::pair<const ZvGexaShell*, bool>>& shells) {
  // Open shells are always taken in the forward sense; closed shells carry their stored sense. A
  // non-manifold B-rep first recurses into its member B-reps. Entries are appended, so what the
  // vector already held stays.
  if (object.GetMajorType() == kZvGexaMajorBrep) {
    const auto& brep = static_cast<const ZvGexaBrep&>(object);
    for (const ZvGexaShell* shell : brep.GetOpenShells()) shells.emplace_back(shell, true);
    for (const auto& entry : brep.GetClosedShells()) shells.emplace_back(entry.first, entry.second);
  } else if (object.GetMajorType() == kZvGexaMajorNMTBrep) {
    const auto& nmt = static_cast<const ZvGexaNMTBrep&>(object);
    for (const ZvGexaBrep* member : nmt.GetBreps()) ZvsatGexaShells(*member, shells);
    for (const auto& entry : nmt.GetNMTShells()) shells.emplace_back(entry.first, entry.second);
  }
}

namespace {

// Collects one body into the view. The maps are keyed by the store's internal pointer and an
// index, so an item shared by several faces of one store becomes one view item. They last for this
// Builder only.
class Builder {
 public:
  Builder(const std::string& name, int part, double limit, bool nurbsForm, ZvsatTopology& view)
      : m_name(name), m_part(part), m_limit(limit), m_nurbsForm(nurbsForm), m_view(view) {}

  void Solid(const ZvGexaObject& object) {
    std::vector<std::pair<const ZvGexaShell*, bool>> shells;
    ZvsatGexaShells(object, shells);
    // Each shell counts as a part of its own: the faces of an exploded B-rep, one per shell,
    // hold copies of the edges they shared.
    const int part = m_part;
    for (size_t s = 0; s < shells.size(); ++s) {
      m_part = ZvsatTopology::Part(part, static_cast<int>(s));
      const ZvGexaSolidComponents& store = shells[s].first->GetComponents();
      for (const auto& face : shells[s].first->GetFaces())
        Face(store, face.first, shells[s].second ? face.second : !face.second);
    }
    m_part = part;
  }

  void Curve(const ZvGexaCurve& curve) {
    point start{}, end{};
    // When the end points are refused, a problem is recorded and nothing is added for the curve.
    if (curve.GetEndPoints(start, end) != ZV_OK) {
      m_view.problems.push_back("the end points of " + m_name + " are refused");
      return;
    }
    const int part = ZvsatTopology::Part(m_part, 0);
    ZvsatTopology::Edge edge;
    // The vertices of a loose curve are not shared, even when the ends meet.
    edge.start = m_view.AddVertex(V(start), "start of " + m_name, part);
    edge.end = m_view.AddVertex(V(end), "end of " + m_name, part);
    edge.curve.reset(new GexaEdgeCurve(&curve, m_nurbsForm, m_stack));
    edge.name = m_name;
    edge.part = part;
    m_view.edges.push_back(std::move(edge));
  }

 private:
  typedef std::pair<const void*, uint32_t> Key;

  // Stores are numbered in the order they are first met. The first one is named by the body alone:
  // a second store of "b" gives " of store 1 of b".
  std::string Of(const ZvGexaSolidComponents& store) {
    auto found = m_stores.find(store.GetInternal());
    if (found == m_stores.end())
      found = m_stores.emplace(store.GetInternal(), static_cast<int>(m_stores.size())).first;
    return found->second == 0 ? " of " + m_name
                              : " of store " + std::to_string(found->second) + " of " + m_name;
  }

  int Vertex(const ZvGexaSolidComponents& store, uint32_t index) {
    // Returns -1 for an index outside the store; Face then drops a use that has neither edge nor
    // vertex.
    if (index >= store.GetNumberVertices()) return -1;
    const Key key(store.GetInternal(), index);
    auto found = m_vertices.find(key);
    if (found != m_vertices.end()) return found->second;
    const int made =
        m_view.AddVertex(V(store.GetVertex(index)), "vertex " + std::to_string(index) + Of(store),
                         m_part);
    m_vertices[key] = made;
    return made;
  }

  int Edge(const ZvGexaSolidComponents& store, uint32_t index) {
    if (index >= store.GetNumberEdges()) return -1;
    const Key key(store.GetInternal(), index);
    auto found = m_edges.find(key);
    if (found != m_edges.end()) return found->second;
    const ZvGexaSolidEdge& record = store.GetEdge(index);
    ZvsatTopology::Edge edge;
    // An end index outside the store leaves that end at -1.
    edge.start = Vertex(store, record.p_start_vertex);
    edge.end = Vertex(store, record.p_end_vertex);
    edge.curve.reset(new GexaEdgeCurve(record.p_curve, m_nurbsForm, m_stack));
    edge.name = "edge " + std::to_string(index) + Of(store);
    edge.part = m_part;
    m_view.edges.push_back(std::move(edge));
    // Records the index of the edge just pushed, so later uses of the same store edge refer to it.
    return m_edges[key] = static_cast<int>(m_view.edges.size() - 1);
  }

  void Face(const ZvGexaSolidComponents& store, uint32_t index, bool sense) {
    if (index >= store.GetNumberFaces()) return;
    // A face met again, for example through a second shell, is skipped, so it keeps the sense and
    // part of its first meeting.
    if (!m_faces.insert(Key(store.GetInternal(), index)).second) return;
    const ZvGexaSolidFace* record = store.GetFace(index);
    ZvsatTopology::Face face;
    face.name = "face " + std::to_string(index) + Of(store);
    face.part = m_part;
    face.surface.reset(
        new GexaFaceSurface(record->p_surface, sense, record->p_tolerance, m_limit, m_nurbsForm,
                            m_stack));
    for (uint32_t l : record->p_loop_indices) {
      // Loop indices outside the store are skipped. Loops whose uses all resolve to nothing are
      // still added, empty.
      if (l >= store.GetNumberLoops()) continue;
      ZvsatTopology::Loop loop;
      loop.name = "loop " + std::to_string(l);
      uint32_t k = 0;
      for (const ZvGexaSolidEdgeUse* use : store.GetLoop(l)->p_edge_uses) {
        ZvsatTopology::Use made;
        // k counts every use, including dropped ones, so names keep the use's position in the
        // loop.
        made.name = "use " + std::to_string(k++) + " of loop " + std::to_string(l);
        made.forward = use->p_forward;
        if (use->p_is_edge)
          made.edge = Edge(store, use->p_index);
        else
          made.vertex = Vertex(store, use->p_index);
        if (made.edge >= 0 || made.vertex >= 0) loop.uses.push_back(made);
      }
      face.loops.push_back(std::move(loop));
    }
    m_view.faces.push_back(std::move(face));
  }

  std::string m_name;
  int m_part;
  double m_limit;
  bool m_nurbsForm;
  ZvsatTopology& m_view;
  // Shared with every curve and surface view this Builder makes, keeping their NURBS records alive
  // as long as any of them.
  std::shared_ptr<ZvGexaStack> m_stack = std::make_shared<ZvGexaStack>();
  std::map<const void*, int> m_stores;
  std::map<Key, int> m_vertices, m_edges;
  std::set<Key> m_faces;
};

}  // namespace

bool ZvsatGexaBody(const ZvGexaObject& object, const std::string& name, int part, double limit,
                   bool nurbsForm, ZvsatTopology& view) {
  // A new Builder on every call, so calling twice on the same object adds its items twice.
  Builder builder(name, part, limit, nurbsForm, view);
  switch (object.GetMajorType()) {
    case kZvGexaMajorBrep:
    case kZvGexaMajorNMTBrep:
      builder.Solid(object);
      return true;
    case kZvGexaMajorCurve:
      builder.Curve(static_cast<const ZvGexaCurve&>(object));
      return true;
    default:
      return false;
  }
}

std::unique_ptr<ZvsatCurveView> ZvsatGexaCurveView(const ZvGexaCurve* curve, bool nurbsForm) {
  // A standalone view owns its own stack.
  return std::unique_ptr<ZvsatCurveView>(
      new GexaEdgeCurve(curve, nurbsForm, std::make_shared<ZvGexaStack>()));
}

std::unique_ptr<ZvsatSurfaceView> ZvsatGexaSurfaceView(const ZvGexaSurface* surface, bool sense,
                                                       double tolerance, double limit,
                                                       bool nurbsForm) {
  return std::unique_ptr<ZvsatSurfaceView>(
      new GexaFaceSurface(surface, sense, tolerance, limit, nurbsForm,
                          std::make_shared<ZvGexaStack>()));
}
