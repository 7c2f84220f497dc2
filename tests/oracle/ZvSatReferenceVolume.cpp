#include "ZvSatReferenceVolume.h"

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <utility>

#include "ZvSatFile.h"
#include "ZvSatReferencePlanar.h"
#include "ZvSatGeometry.h"
#include "ZvSatTopology.h"
#include "ZvSatTransform.h"
#include "ZvsatRecordGeometry.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Gauss-Legendre nodes and weights on [-1, 1], 16 points.
struct GaussLegendre {
  double x[16], w[16];
  GaussLegendre() {
    const int n = 16;
    for (int i = 0; i < n; ++i) {
      double z = std::cos(kPi * (i + 0.75) / (n + 0.5)), dp = 0;
      for (int it = 0; it < 100; ++it) {
        double p0 = 1, p1 = 0;
        for (int k = 0; k < n; ++k) {
          const double p2 = p1;
          p1 = p0;
          p0 = ((2 * k + 1) * z * p1 - k * p2) / (k + 1);
        }
        dp = n * (z * p0 - p1) / (z * z - 1);
        const double dz = p0 / dp;
        z -= dz;
        if (std::fabs(dz) < 1e-16) break;
      }
      x[i] = z;
      w[i] = 2 / ((1 - z * z) * dp * dp);
    }
  }
};
const GaussLegendre& Nodes() {
  static const GaussLegendre nodes;
  return nodes;
}

// The 16-point sum of f over [a, b].
double Gauss(const std::function<double(double)>& f, double a, double b) {
  const GaussLegendre& g = Nodes();
  const double h = (b - a) / 2, m = (a + b) / 2;
  double s = 0;
  for (int i = 0; i < 16; ++i) s += g.w[i] * f(m + h * g.x[i]);
  return s * h;
}

// Adaptive: a piece is split until its sum and the sum of its halves agree within `tolerance`
// (at most `depth` times).
double Adaptive(const std::function<double(double)>& f, double a, double b, double whole,
                double tolerance, int depth) {
  const double m = (a + b) / 2;
  const double left = Gauss(f, a, m), right = Gauss(f, m, b);
  const double gap = std::fabs(left + right - whole);
  if (depth <= 0 || gap <= tolerance || gap <= 1e-14 * std::fabs(whole)) return left + right;
  return Adaptive(f, a, m, left, tolerance / 2, depth - 1) +
         Adaptive(f, m, b, right, tolerance / 2, depth - 1);
}

// The 16-point sums over `pieces` equal pieces: exact to rounding for the smooth integrands
// of the analytic surfaces over pieces of at most an eighth of pi.
double Integrate(const std::function<double(double)>& f, double a, double b, int pieces) {
  double s = 0;
  for (int i = 0; i < pieces; ++i) {
    const double p = a + (b - a) * i / pieces, q = a + (b - a) * (i + 1) / pieces;
    s += Gauss(f, p, q);
  }
  return s;
}

// One face's surface with what the volume needs of it.
struct Surface {
  ZvsatRecordSurface record;
  double periodU = 0, periodV = 0;
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  double base = 0;  // where G's integral over u starts
  double tolerance = 0;

  double Integrand(double u, double v) const {
    ZvsatVec p, pu, pv;
    record.Evaluate(u, v, p, pu, pv);
    return Dot(p, Cross(pu, pv));
  }
  // G(u, v): the integral of the integrand from the base to u.
  double G(double u, double v) const {
    if (u == base) return 0;
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(u - base) / (kPi / 8))));
    return Integrate([&](double s) { return Integrand(s, v); }, base, u, pieces);
  }
  // The integral over one whole period of u.
  double F(double v) const {
    return Integrate([&](double s) { return Integrand(s, v); }, 0, periodU, 16);
  }
};

// u or v moved by whole periods to lie nearest `near`.
double Unwrap(double value, double near, double period) {
  if (period <= 0) return value;
  return value + period * std::round((near - value) / period);
}

class Body {
 public:
  Body(const ZvSatFile& file, int index) : m_file(file), m_index(index) {}

  ZvSatReferenceBody Measure() {
    ZvSatReferenceBody out;
    out.record = m_index;
    const ZvSatEntityBody* body = ZvSatEntityBody::Get(m_file, m_index);
    if (!body) return Fail(out, "not a body");
    if (body->m_transform >= 0) {
      const ZvSatEntityTransform* t = ZvSatEntityTransform::Get(m_file, body->m_transform);
      if (!t) return Fail(out, "its transform cannot be read");
      m_placement = ZvsatPlacement(t->m_transf);
    }
    std::vector<int> faces;
    if (!CollectFaces(*body, faces, out.why)) return out;
    out.faces = static_cast<int>(faces.size());
    if (faces.empty()) return Fail(out, "it has no faces");
    out.solid = true;
    m_size = 0;
    double volume = 0;
    for (int f : faces) {
      double part = 0;
      std::string why;
      if (!Face(f, part, why)) {
        out.why = "face #" + std::to_string(f) + ": " + why;
        return out;
      }
      volume += part;
    }
    out.checked = true;
    out.volume = volume / 3;
    return out;
  }

 private:
  static ZvSatReferenceBody Fail(ZvSatReferenceBody& out, const std::string& why) {
    out.why = why;
    return out;
  }

  template <class Record, class Visit>
  bool Ring(int first, Visit visit) {
    std::set<int> seen;
    for (int i = first; i >= 0;) {
      if (!seen.insert(i).second) return true;
      const Record* r = Record::Get(m_file, i);
      if (!r) return false;
      if (!visit(i, *r)) return false;
      i = r->m_next;
    }
    return true;
  }

  // The faces of every lump, with the test of a solid: every edge used by two coedges of
  // opposite sense within its lump (an edge without a curve, a point, aside), no double-sided
  // face.
  bool CollectFaces(const ZvSatEntityBody& body, std::vector<int>& faces, std::string& why) {
    bool ok = Ring<ZvSatEntityLump>(body.m_lump, [&](int, const ZvSatEntityLump& lump) {
      std::map<int, std::pair<int, int>> uses;  // edge: forward and reversed coedges
      bool lumpOk = Ring<ZvSatEntityShell>(lump.m_shell, [&](int, const ZvSatEntityShell& shell) {
        return Ring<ZvSatEntityFace>(shell.m_face, [&](int f, const ZvSatEntityFace& face) {
          if (face.m_doubleSided) {
            why = "face #" + std::to_string(f) + " is double-sided";
            return false;
          }
          faces.push_back(f);
          return Ring<ZvSatEntityLoop>(face.m_loop, [&](int, const ZvSatEntityLoop& loop) {
            std::set<int> seen;
            for (int c = loop.m_coedge; c >= 0 && seen.insert(c).second;) {
              const ZvSatEntityCoedge* coedge = ZvSatEntityCoedge::Get(m_file, c);
              if (!coedge) return false;
              const ZvSatEntityEdge* edge = ZvSatEntityEdge::Get(m_file, coedge->m_edge);
              if (!edge) return false;
              // An edge without a curve is a point (an apex or a pole), used once.
              if (edge->m_curve >= 0) {
                auto& u = uses[coedge->m_edge];
                (coedge->m_reversed ? u.second : u.first)++;
              }
              c = coedge->m_next;
            }
            return true;
          });
        });
      });
      if (!lumpOk) return false;
      for (const auto& [edge, count] : uses) {
        if (count.first != 1 || count.second != 1) {
          why = "edge #" + std::to_string(edge) + " is not used once each way";
          return false;
        }
      }
      return true;
    });
    if (!ok && why.empty()) why = "its topology cannot be read";
    return ok;
  }

  // One coedge: its curve stretch from its start to its end, as a function of t in [0, 1].
  struct Stretch {
    ZvsatRecordCurve curve;
    double start = 0, span = 0;
    ZvsatVec At(double s, ZvsatVec& d) const {
      ZvsatVec p;
      curve.Evaluate(start + span * s, p, d);
      d = span * d;
      return p;
    }
  };

  bool MakeStretch(const ZvSatEntityCoedge& coedge, Stretch& out, std::string& why) {
    const ZvSatEntityEdge* edge = ZvSatEntityEdge::Get(m_file, coedge.m_edge);
    if (!edge) return why = "an edge cannot be read", false;
    const ZvsatVec start = Point(edge->m_startVertex), end = Point(edge->m_endVertex);
    if (!Finite(start) || !Finite(end)) return why = "a vertex cannot be read", false;
    if (!out.curve.Make(m_file, edge->m_curve, m_placement))
      return why = "curve: " + out.curve.Why(), false;
    if (out.curve.FitTolerance() > 0) return why = "an approximate curve", false;
    double ts = 0, te = 0;
    if (!std::isfinite(out.curve.Foot(start, ts)) || !std::isfinite(out.curve.Foot(end, te)))
      return why = "vertices off their curve", false;
    const int direction = out.curve.Direction() * (edge->m_reversed ? -1 : 1);
    const bool closed = edge->m_startVertex == edge->m_endVertex || Gap(start, end) == 0;
    if (out.curve.Periodic()) {
      const double period = out.curve.Last() - out.curve.First();
      double span = direction > 0 ? std::fmod(te - ts, period) : -std::fmod(ts - te, period);
      if (direction > 0 && span < 0) span += period;
      if (direction < 0 && span > 0) span -= period;
      if (closed || span == 0) span = direction * period;
      out.start = ts;
      out.span = span;
    } else if (closed) {
      out.start = direction > 0 ? out.curve.First() : out.curve.Last();
      out.span = direction * (out.curve.Last() - out.curve.First());
    } else {
      out.start = ts;
      out.span = te - ts;
    }
    if (coedge.m_reversed) {
      out.start += out.span;
      out.span = -out.span;
    }
    if (!std::isfinite(out.span)) return why = "an edge without a finite stretch", false;
    m_size = std::max(m_size, Length(start) + 1);
    return true;
  }

  ZvsatVec Point(int vertexIndex) {
    const ZvSatEntityVertex* vertex = ZvSatEntityVertex::Get(m_file, vertexIndex);
    const ZvSatEntityPoint* point = vertex ? ZvSatEntityPoint::Get(m_file, vertex->m_point) : nullptr;
    if (!point) return ZvsatVec{NAN, NAN, NAN};
    const ZvSatPosition& p = point->m_position;
    return m_placement.Point(ZvsatVec{p.x, p.y, p.z});
  }

  // (u, v) of a point of the surface, unwrapped near `near`; the parameters of a point at a pole
  // come from a point of the curve just beside it (`beside`).
  void UV(const Surface& s, const ZvsatVec& p, const ZvsatVec& beside, double& u, double& v,
          double nearU, double nearV) {
    s.record.Foot(p, u, v);
    ZvsatVec q, pu, pv;
    s.record.Evaluate(u, v, q, pu, pv);
    if (Length(pu) <= 1e-7 * (Length(pv) + 1e-300) || Length(pv) <= 1e-7 * (Length(pu) + 1e-300)) {
      double bu = 0, bv = 0;
      s.record.Foot(beside, bu, bv);
      if (Length(pu) <= Length(pv)) u = bu; else v = bv;
    }
    u = Unwrap(u, nearU, s.periodU);
    v = Unwrap(v, nearV, s.periodV);
  }

  // dv/ds of the point of the surface moving with velocity d.
  static double VRate(const Surface& s, double u, double v, const ZvsatVec& d) {
    ZvsatVec p, pu, pv;
    s.record.Evaluate(u, v, p, pu, pv);
    const double a = Dot(pu, pu), b = Dot(pu, pv), c = Dot(pv, pv);
    const double det = a * c - b * b;
    if (!(std::fabs(det) > 0)) return 0;
    return (a * Dot(pv, d) - b * Dot(pu, d)) / det;
  }

  // The planar case: a plane bounded by straights adds the polygon terms of its vertex loops
  // (placed as the body is). False when the face is not such a plane.
  bool PlanarFace(const ZvSatEntityFace& face, double& volume) {
    if (!ZvSatEntityPlane::Get(m_file, face.m_surface) || face.m_loop < 0) return false;
    double total = 0;
    const bool ok = Ring<ZvSatEntityLoop>(face.m_loop, [&](int, const ZvSatEntityLoop& loop) {
      std::vector<zvoracle::Point> points;
      std::set<int> seen;
      int c = loop.m_coedge;
      for (; c >= 0 && seen.insert(c).second;) {
        const ZvSatEntityCoedge* coedge = ZvSatEntityCoedge::Get(m_file, c);
        const ZvSatEntityEdge* edge = coedge ? ZvSatEntityEdge::Get(m_file, coedge->m_edge) : nullptr;
        if (!edge || !ZvSatEntityStraight::Get(m_file, edge->m_curve)) return false;
        const ZvsatVec p = Point(coedge->m_reversed ? edge->m_endVertex : edge->m_startVertex);
        if (!Finite(p)) return false;
        points.push_back({p.x, p.y, p.z});
        m_size = std::max(m_size, Length(p) + 1);
        c = coedge->m_next;
      }
      if (c != loop.m_coedge) return false;  // a loop that does not close
      total += zvoracle::LoopVolume(points);
      return true;
    });
    if (!ok) return false;
    volume = total;
    return true;
  }

  bool Face(int index, double& volume, std::string& why) {
    const ZvSatEntityFace* face = ZvSatEntityFace::Get(m_file, index);
    if (PlanarFace(*face, volume)) return true;
    Surface s;
    if (!s.record.Make(m_file, face->m_surface, m_placement)) return why = s.record.Why(), false;
    const std::string kind = s.record.Kind();
    if (kind.find("spline") != std::string::npos || s.record.FitTolerance() > 0)
      return why = "no reference for a " + kind + " surface", false;
    s.periodU = s.record.PeriodU();
    s.periodV = s.record.PeriodV();
    s.record.Domain(s.u0, s.u1, s.v0, s.v1);
    s.tolerance = 1e-15 * std::pow(std::max(1.0, m_size), 3);
    // A cone's apex: where the circles round the axis shrink to a point; G starts there so
    // that the apex adds nothing.
    if (kind.find("cone") != std::string::npos) {
      ZvsatVec p, pu, pv0, pv1;
      s.record.Evaluate(0, 0, p, pu, pv0);
      s.record.Evaluate(1, 0, p, pu, pv1);
      const double f1 = (Dot(pv0, pv1) >= 0 ? 1 : -1) * Length(pv1) / Length(pv0);
      if (std::fabs(f1 - 1) > 1e-14) s.base = -1 / (f1 - 1);
    }
    // Whether S_u x S_v runs with the face's normal.
    const double uMid = std::isfinite(s.u0) ? (s.u0 + s.u1) / 2 : 0.3;
    const double vMid = std::isfinite(s.v0) ? (s.v0 + s.v1) / 2 + 0.1 : 0.3;
    ZvsatVec p, pu, pv;
    s.record.Evaluate(uMid, vMid, p, pu, pv);
    const double along = Dot(Cross(pu, pv), s.record.Normal(uMid, vMid));
    const int sides = (along >= 0 ? 1 : -1) * (face->m_reversed ? -1 : 1);

    double total = 0;
    int windingU = 0, windingV = 0;
    std::vector<std::pair<int, double>> uWindings;  // (k, v at the loop's start)
    bool anyLoop = false;
    bool haveReference = false;
    double referenceU = 0, referenceV = 0;
    const bool ok = Ring<ZvSatEntityLoop>(face->m_loop, [&](int, const ZvSatEntityLoop& loop) {
      anyLoop = true;
      std::vector<Stretch> stretches;
      std::set<int> seen;
      for (int c = loop.m_coedge; c >= 0 && seen.insert(c).second;) {
        const ZvSatEntityCoedge* coedge = ZvSatEntityCoedge::Get(m_file, c);
        if (!coedge) return why = "a coedge cannot be read", false;
        const ZvSatEntityEdge* edge = ZvSatEntityEdge::Get(m_file, coedge->m_edge);
        if (!edge) return why = "an edge cannot be read", false;
        c = coedge->m_next;
        if (edge->m_curve < 0) continue;  // a vertex use (an apex or a pole)
        stretches.emplace_back();
        if (!MakeStretch(*coedge, stretches.back(), why)) return false;
      }
      if (stretches.empty()) return true;
      double u = 0, v = 0;
      {
        ZvsatVec d;
        const ZvsatVec first = stretches[0].At(0, d);
        const ZvsatVec beside = stretches[0].At(1e-6, d);
        UV(s, first, beside, u, v, 0, 0);
        // Every loop of the face on the branch of the seams nearest the first loop's start, so
        // that a face across a seam is one region of (u, v).
        if (!haveReference) {
          if (s.periodU > 0) u = Unwrap(u, s.u0 + s.periodU / 2, s.periodU);
          if (s.periodV > 0) v = Unwrap(v, s.v0 + s.periodV / 2, s.periodV);
          referenceU = u;
          referenceV = v;
          haveReference = true;
        }
        u = Unwrap(u, referenceU, s.periodU);
        v = Unwrap(v, referenceV, s.periodV);
      }
      const double startU = u, startV = v;
      for (const Stretch& st : stretches) {
        // The stretch in pieces short enough to unwrap from their start.
        const int pieces = 16;
        for (int i = 0; i < pieces; ++i) {
          const double a = double(i) / pieces, b = double(i + 1) / pieces;
          const double pu0 = u, pv0 = v;
          auto g = [&](double t) {
            ZvsatVec d;
            const ZvsatVec q = st.At(t, d);
            ZvsatVec dd;
            const ZvsatVec near = st.At(t + (t < 0.5 ? 1e-7 : -1e-7), dd);
            double uu = 0, vv = 0;
            UV(s, q, near, uu, vv, pu0, pv0);
            return s.G(uu, vv) * VRate(s, uu, vv, d);
          };
          total += Adaptive(g, a, b, Gauss(g, a, b), s.tolerance, 10);
          ZvsatVec d, dd;
          const ZvsatVec end = st.At(b, d);
          const ZvsatVec near = st.At(b - 1e-7, dd);
          UV(s, end, near, u, v, pu0, pv0);
        }
      }
      const double du = u - startU, dv = v - startV;
      const int ku = s.periodU > 0 ? static_cast<int>(std::lround(du / s.periodU)) : 0;
      const int kv = s.periodV > 0 ? static_cast<int>(std::lround(dv / s.periodV)) : 0;
      if (ku != 0 && kv != 0) return why = "a loop winds both ways", false;
      if (ku != 0) uWindings.push_back({ku, startV});
      windingU += ku;
      windingV += kv;
      return true;
    });
    if (!ok) {
      if (why.empty()) why = "its loops cannot be read";
      return false;
    }
    if (!anyLoop) {
      // The whole domain.
      if (!(std::isfinite(s.u0) && std::isfinite(s.u1) && std::isfinite(s.v0) &&
            std::isfinite(s.v1)))
        return why = "a face without loops on an unbounded surface", false;
      if (s.periodU <= 0) return why = "a face without loops on a surface open in u", false;
      const double whole =
          Integrate([&](double vv) { return s.F(vv); }, s.v0, s.v1, 16);
      volume = sides * whole;
      return true;
    }
    if (windingV != 0 && !(s.base != 0 || kind.find("cone") != std::string::npos))
      return why = "the loops wind round the surface without a pole to close on", false;
    if (!uWindings.empty()) {
      // Each winding loop closed along the seam to a common v: towards the pole on the face's
      // side when the windings do not cancel.
      double vStar = uWindings[0].second;
      if (windingU != 0) {
        const bool up = windingU * sides > 0;
        vStar = up ? s.v1 : s.v0;
        if (!std::isfinite(vStar)) return why = "no pole to close a winding loop on", false;
      }
      for (const auto& [k, vStart] : uWindings)
        total += k * Integrate([&](double vv) { return s.F(vv); }, vStart, vStar,
                               std::max(1, static_cast<int>(std::ceil(std::fabs(vStar - vStart) /
                                                                      (kPi / 8)))));
    }
    volume = total;
    return true;
  }

  const ZvSatFile& m_file;
  int m_index;
  ZvsatPlacement m_placement;
  double m_size = 1;
};

}  // namespace

std::vector<ZvSatReferenceBody> ZvSatReferenceVolumes(const ZvSatFile& file) {
  std::vector<ZvSatReferenceBody> out;
  for (const ZvSatData::Entry* e = file.BeginData(); e != file.EndData(); ++e)
    if (ZvSatEntityBody::Get(file, static_cast<int>(e->first)))
      out.push_back(Body(file, static_cast<int>(e->first)).Measure());
  return out;
}
