// zvsat kssi FILE.sat [--body N]: the kernel stand-in's surface intersection tracing on real
// edges. The file is read as zvsat kgeom reads it, and every body's face surfaces and edge
// curves become kernel B-splines (ZvsatKernelGeometry.h). For every edge and every pair of the
// faces that use it whose normals differ by more than 2 degrees at the edge's midpoint, the two
// surfaces are intersected by QkSurface::PointBasedSurfaceIntersect from 19 seed pairs on the
// edge (its points at even parameters, moved onto the intersection where the edge strays from
// its faces, as an intersection approximated between its ends does, and solved onto both
// surfaces; the first and last equal on a closed edge), running along the edge at its start.
// The traced curve and the edge are compared both ways at 41 points each: every point of the
// traced curve must lie within 1e-6 of max(1, the body's size) of the edge, beyond how far the
// edge strays from its faces (by the probes' own view of them), and every point of the edge,
// moved onto the intersection, within that of the traced curve. The kernel works at 1e-7 of
// max(1, size).
//
// Prints per body the edges traced, the tangent edges skipped and the largest deviation, then a
// line for every miss (a solve or trace the kernel refuses, a distance beyond the limit).
// Exits 1 on a miss, a failed read, or a file with bodies of which none was checked.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ZvGexaSatRead.h"
#include "ZvsatCommand.h"
#include "ZvsatGexa.h"
#include "ZvsatGexaArrivals.h"
#include "ZvsatGexaSatObjects.h"
#include "ZvsatKernelGeometry.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkSolutionArray.h"
#include "qk/QkSurface.h"
#include "qk/qkos.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kSeeds = 19;
constexpr int kComparePoints = 41;

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", value);
  return text;
}

std::string Refusal(int32_t code) {
  std::string text = "result " + std::to_string(code);
  for (const QkosTraceEntry& e : qkos_GetTrace())
    if (!e.text.empty()) text += ": " + e.text;
  qkos_ClearTrace();
  return text;
}

struct KernelCurves {
  QkBSplineCurve *curve = nullptr, *uvA = nullptr, *uvB = nullptr;
  ~KernelCurves() {
    delete curve;
    delete uvA;
    delete uvB;
  }
};

class BodyTrace {
 public:
  BodyTrace(const QkContext& context, const ZvsatKernelBody& body)
      : m_context(context), m_body(body) {
    m_size = body.Size();
    m_limit = 1e-6 * std::max(1.0, m_size);
    m_tolerance = 1e-7 * std::max(1.0, m_size);
  }

  void Run() {
    for (const ZvsatKernelEdge& edge : m_body.edges) {
      if (!edge.curve) continue;
      for (size_t i = 0; i < edge.faces.size(); ++i)
        for (size_t j = i + 1; j < edge.faces.size(); ++j) {
          const ZvsatKernelFace& a = m_body.faces[edge.faces[i]];
          const ZvsatKernelFace& b = m_body.faces[edge.faces[j]];
          if (a.surface && b.surface) Pair(edge, edge.faces[i], edge.faces[j]);
        }
    }
  }

  std::string Line() const {
    return "edges traced " + std::to_string(m_traced) + ", tangent skipped " +
           std::to_string(m_tangent) + ", largest deviation " + Number(m_largest) +
           (m_where.empty() ? "" : " at " + m_where) + "; " +
           (m_misses.empty() ? "passed" : "FAILED");
  }
  const std::vector<std::string>& Misses() const { return m_misses; }
  double Largest() const { return m_largest; }
  unsigned Traced() const { return m_traced; }

 private:
  void Miss(const std::string& line) { m_misses.push_back(line); }

  // The best foot of p on the surface: its parameters and distance.
  bool Foot(const QkSurface& s, const QkVector3d& p, QkVector2d& uv, double& distance,
            std::string& why) {
    QkSolutionArray solutions;
    qkos_ClearTrace();
    const int32_t rc =
        s.GlobalPointSolve(s.GetNaturalUVDomain(), 3, p, m_tolerance, nullptr, 0, solutions);
    if (rc != 1000 || solutions.GetSize() == 0) {
      why = rc != 1000 ? "the solve is refused: " + Refusal(rc) : "the solve finds no point";
      return false;
    }
    const QkSolution& f = solutions.GetDataArray()[0];
    uv = QkVector2d(f.m_ends[0][0], f.m_ends[0][1]);
    distance = f.m_ends[0][5];
    return true;
  }

  // The distance of p from the curve (its best foot).
  // The distance of p from the curve (its best foot; moved onto the intersection of `a` and `b`
  // first, when they are given).
  bool Distance(const QkCurve& c, const QkVector3d& p, double& distance, std::string& why,
                const QkSurface* a = nullptr, const QkSurface* b = nullptr) {
    QkSolutionArray solutions;
    qkos_ClearTrace();
    const int32_t rc = c.GlobalPointSolve(c.GetNaturalInterval(), 3, p, m_tolerance, nullptr,
                                          nullptr, 0, solutions);
    if (rc != 1000 || solutions.GetSize() == 0) {
      why = rc != 1000 ? "the solve is refused: " + Refusal(rc) : "the solve finds no point";
      return false;
    }
    distance = solutions.GetDataArray()[0].m_ends[0][5];
    if (!a || !b) return true;
    const QkSolutionEnd& e = solutions.GetDataArray()[0].m_ends[0];
    QkVector3d foot(e[2], e[3], e[4]);
    if (!ZvsatOntoIntersection(*a, *b, m_tolerance, foot)) {
      why = "a point cannot be moved onto the intersection: " + Refusal(1001);
      return false;
    }
    distance = foot.DistanceBetween(p);
    return true;
  }

  // The larger of the distances of one curve's points from the other. For an edge that strays
  // from its faces (`a` and `b` given) the edge's points are moved onto their intersection: the
  // points of `from` when `movedFrom`, else the nearest points of `to`.
  bool OneWay(const QkCurve& from, const QkCurve& to, double& worst, std::string& why,
              const QkSurface* a = nullptr, const QkSurface* b = nullptr, bool movedFrom = false) {
    const QkExtent1d iv = from.GetNaturalInterval();
    worst = 0;
    for (int i = 0; i < kComparePoints; ++i) {
      QkVector3d p;
      if (from.EvaluatePoint(iv.GetMin() + iv.GetLength() * i / (kComparePoints - 1), p) != 1000) {
        why = "a point cannot be evaluated: " + Refusal(1001);
        return false;
      }
      if (a && b && movedFrom && !ZvsatOntoIntersection(*a, *b, m_tolerance, p)) {
        why = "a point cannot be moved onto the intersection: " + Refusal(1001);
        return false;
      }
      double d = 0;
      if (!Distance(to, p, d, why, movedFrom ? nullptr : a, movedFrom ? nullptr : b)) return false;
      if (std::isnan(d) || d > worst) worst = d;
    }
    return true;
  }

  void Pair(const ZvsatKernelEdge& edge, int faceA, int faceB) {
    const ZvsatKernelFace& fa = m_body.faces[faceA];
    const ZvsatKernelFace& fb = m_body.faces[faceB];
    const QkCurve& curve = *edge.curve;
    const QkSurface& a = *fa.surface;
    const QkSurface& b = *fb.surface;
    const std::string at = edge.name + " (" + edge.kind + ") on " + fa.name + " and " + fb.name;
    const QkExtent1d iv = curve.GetNaturalInterval();
    std::string why;
    // The normals at the edge's midpoint.
    QkVector3d mid;
    QkVector2d ua, ub;
    double da = 0, db = 0;
    if (curve.EvaluatePoint(iv.GetMin() + iv.GetLength() / 2, mid) != 1000) {
      Miss(at + ": the midpoint cannot be evaluated: " + Refusal(1001));
      return;
    }
    if (!Foot(a, mid, ua, da, why) || !Foot(b, mid, ub, db, why)) {
      Miss(at + ": the midpoint onto a surface: " + why);
      return;
    }
    QkVector3d na, nb;
    if (a.EvaluateNormal(ua, 1, 1, na) != 1000 || b.EvaluateNormal(ub, 1, 1, nb) != 1000) {
      Miss(at + ": no normal at the midpoint: " + Refusal(1001));
      return;
    }
    const double angle = std::acos(std::min(1.0, std::fabs(na.Dot(nb))));
    if (angle <= 2.0 * kPi / 180.0) {
      ++m_tangent;
      return;
    }
    // How far the edge strays from its faces between its ends (an intersection approximated
    // between them; an edge whose ends miss its faces is held to them as it is).
    const double own =
        m_body.StraysBetweenEnds(m_body.EdgeIndex(edge), faceA, faceB, m_limit, kComparePoints);
    const bool strays = own > m_tolerance;
    // The seeds: points at even parameters of the edge, moved onto the intersection where the
    // edge strays from its faces, solved onto both surfaces.
    QkVector3d start, end;
    curve.EvaluatePoint(iv.GetMin(), start);
    curve.EvaluatePoint(iv.GetMax(), end);
    const bool closed = start.DistanceBetween(end) <= m_tolerance;
    QkTA<QkVector2d> seedsA, seedsB;
    for (int k = 0; k < kSeeds; ++k) {
      QkVector3d p;
      curve.EvaluatePoint(iv.GetMin() + iv.GetLength() * k / (kSeeds - 1), p);
      if (closed && k == kSeeds - 1) p = start;
      if (strays && !ZvsatOntoIntersection(a, b, m_tolerance, p)) {
        Miss(at + ": a seed onto the intersection: " + Refusal(1001));
        return;
      }
      QkVector2d sa, sb;
      if (!Foot(a, p, sa, da, why) || !Foot(b, p, sb, db, why)) {
        Miss(at + ": a seed onto a surface: " + why);
        return;
      }
      seedsA.Add(sa);
      seedsB.Add(sb);
    }
    QkVector3d d[2];
    if (curve.Evaluate(iv.GetMin(), 1, 2, d) != 1000) {
      Miss(at + ": no tangent at the start: " + Refusal(1001));
      return;
    }
    KernelCurves traced;
    int32_t type = 0;
    double deviation = 0;
    qkos_ClearTrace();
    const int32_t rc = a.PointBasedSurfaceIntersect(
        m_context, a.GetNaturalUVDomain(), &b, b.GetNaturalUVDomain(), seedsA, seedsB, nullptr,
        nullptr, d[1], m_tolerance, 0.2617993877991494, 1, traced.curve, traced.uvA, traced.uvB,
        type, deviation);
    if (rc != 1000) {
      Miss(at + ": the trace is refused: " + Refusal(rc));
      return;
    }
    // The traced curve against the edge both ways (the edge's points moved onto the
    // intersection where it strays from its faces).
    const QkSurface* onA = strays ? &a : nullptr;
    const QkSurface* onB = strays ? &b : nullptr;
    double there = 0, back = 0;
    if (!OneWay(*traced.curve, curve, there, why, onA, onB) ||
        !OneWay(curve, *traced.curve, back, why, onA, onB, true)) {
      Miss(at + ": comparing the traced curve with the edge: " + why);
      return;
    }
    ++m_traced;
    const double worst = std::max(there, back);
    if (std::isnan(worst) || worst > m_largest) {
      m_largest = worst;
      m_where = at;
    }
    if (!(worst <= m_limit))
      Miss(at + ": the traced curve and the edge lie " + Number(worst) + " apart");
  }

  const QkContext& m_context;
  const ZvsatKernelBody& m_body;
  double m_size = 1, m_limit = 1e-6, m_tolerance = 1e-7;
  unsigned m_traced = 0, m_tangent = 0;
  double m_largest = 0;
  std::string m_where;
  std::vector<std::string> m_misses;
};

bool CheckBody(const ZvsatArgs& args) { return ZvsatCheckBodyOption(args, "kssi"); }

int Kssi(const ZvsatArgs& args) {
  const std::string& path = args.files[0];
  const int only = ZvsatBodyOption(args);
  ZvsatGexaSatContents contents;
  const ZvResultCode rc = ZvsatGexaReadSatObjects(path, kZvGexaSatLogName, contents);
  if (rc != ZV_OK) return ZvsatFailure("reading", path.c_str(), rc);
  ZvsatGexaFlatObjects flat;
  const ZvResultCode flattened = ZvsatGexaFlattenAssemblies(contents, flat);
  if (flattened != ZV_OK)
    return ZvsatFailure("taking apart the assemblies of", path.c_str(), flattened);

  QkContext context;
  unsigned bodies = 0, failed = 0, traced = 0;
  double largest = 0;
  bool found = only < 0;
  for (const auto& entry : flat.objects) {
    if (only >= 0 && ZvsatRecordOfName(entry.first) != only) continue;
    found = true;
    ZvsatKernelBody body;
    if (!body.Make(context, *entry.second)) continue;
    ++bodies;
    BodyTrace check(context, body);
    check.Run();
    traced += check.Traced();
    largest = std::max(largest, check.Largest());
    std::printf("record %s %s: %s\n", entry.first.c_str(),
                ZvsatGexaMajorName(entry.second->GetMajorType()), check.Line().c_str());
    for (const std::string& miss : check.Misses()) std::printf("  miss: %s\n", miss.c_str());
    if (!check.Misses().empty()) ++failed;
    std::fflush(stdout);
  }
  if (!found) {
    std::fprintf(stderr, "zvsat kssi: %s has no body record %d\n", path.c_str(), only);
    return 1;
  }
  std::printf("kssi: %u bodies checked, %u failed, %u edges traced, largest deviation %s\n",
              bodies, failed, traced, Number(largest).c_str());
  std::fflush(stdout);
  if (failed != 0) {
    std::fprintf(stderr, "zvsat kssi: %u of %u bodies of %s missed\n", failed, bodies,
                 path.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

ZvsatCommand ZvsatKssiCommand() {
  return {"kssi", "FILE.sat", 1, 1,
          "the kernel's surface intersection traced along every edge between faces that meet at "
          "an angle",
          {{"--body", "N", "only the body of record N"}},
          CheckBody, Kssi};
}
