// zvsat ruvo intersect FILE.sat [--samples N]: the geometry mathematics' intersection curves on
// real edges. The file is read as zvsat kgeom reads it, and every body's face surfaces and edge
// curves become kernel B-splines (ZvsatKernelGeometry.h). Every edge used by two faces on
// different surfaces, unless they meet tangentially (normals within 1 degree at five points of
// the edge), has its curve made again from N (default 20) samples of it as the intersection of
// the two surfaces (its samples moved onto that intersection where the edge strays from its
// faces beyond the file's resabs, as an intersection approximated between its ends does), by
// every method that applies:
//   conic     the exact conic of a plane through a sphere, circular cylinder or cone, through the
//             analytic curve's points at its start, middle and end;
//   analytic  the analytic intersection, when both surfaces convert to implicit surfaces;
//   tracing   the tracing of the surfaces' kernel B-spline forms (careful, then quick).
// Each result is measured at 100 points against both face surfaces (their kernel forms) and the
// edge curve (the edge's nearest points moved onto the intersection, for such an edge), and its
// ends against the edge's (a closed edge's result must close on itself, as
// its start may lie anywhere on it); the limit is 1e-6 of max(1, the edge's length)
// for conic and analytic, 10 x the file's resabs for tracing.
//
// An edge that turns by a right angle or more between two consecutive samples (a closed edge
// sampled 3 to 5 times, a half circle twice) is not judged: the samples do not say which way it
// runs. Prints a line per edge and method, the tangent edges skipped, the edges not judged and
// the largest distance per method. Exits 1 when a method that applies fails or a distance passes
// its limit, when an edge is not judged, or when the file cannot be read.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "ZvAnalyticIntersection.h"
#include "ZvAnalyticSurface.h"
#include "ZvGexaCone.h"
#include "ZvGexaCylinder.h"
#include "ZvGexaPlane.h"
#include "ZvGexaSatRead.h"
#include "ZvGexaSphere.h"
#include "ZvGexaStack.h"
#include "ZvIntersectionTracing.h"
#include "ZvPlaneQuadricIntersection.h"
#include "ZvSatFile.h"
#include "ZvStdVector.h"
#include "ZvsatCommand.h"
#include "ZvsatGexa.h"
#include "ZvsatGexaSatObjects.h"
#include "ZvsatKernelGeometry.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkSolutionArray.h"
#include "qk/QkSurface.h"
#include "qk/qkos.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", value);
  return text;
}

std::string Trace() {
  std::string text;
  for (const QkosTraceEntry& e : qkos_GetTrace())
    if (!e.text.empty()) text += (text.empty() ? "" : "; ") + e.text;
  qkos_ClearTrace();
  return text;
}

// The surface under the wrappers that bound, reverse, swap or re-period it without changing its
// shape (the reader bounds unbounded surfaces to their faces): the intersection is a matter of
// shape.
const ZvGexaSurface* Shape(const ZvGexaSurface* s) {
  while (s) {
    const int kind = s->GetMinorType();
    if (kind != kZvGexaSurfaceRectangularTrimmed && kind != kZvGexaSurfacePeriodic &&
        kind != kZvGexaSurfaceIgnoreParameterization && kind != kZvGexaSurfaceExtended &&
        kind != kZvGexaSurfaceInverted && kind != kZvGexaSurfaceReparameterized &&
        kind != kZvGexaSurfaceSwapped)
      return s;
    const ZvGexaSurface* inner = s->GetWrappedSurface();
    if (!inner) return s;
    s = inner;
  }
  return s;
}

// A curve to measure: its points at fractions of its interval.
struct Measured {
  virtual ~Measured() = default;
  virtual bool At(double f, QkVector3d& p) const = 0;
};

struct KernelMeasured : Measured {
  const QkCurve* curve;
  explicit KernelMeasured(const QkCurve* c) : curve(c) {}
  bool At(double f, QkVector3d& p) const override {
    const QkExtent1d iv = curve->GetNaturalInterval();
    return curve->EvaluatePoint(iv.GetMin() + iv.GetLength() * f, p) == 1000;
  }
};

struct GexaMeasured : Measured {
  const ZvGexaCurve* curve;
  double t0 = 0, t1 = 1;
  explicit GexaMeasured(const ZvGexaCurve* c) : curve(c) { curve->GetParameterRange(t0, t1); }
  bool At(double f, QkVector3d& p) const override {
    point q;
    if (curve->Evaluate(t0 + (t1 - t0) * f, q) != ZV_OK) return false;
    p = QkVector3d(q.x, q.y, q.z);
    return true;
  }
};

class Intersections {
 public:
  Intersections(const QkContext& context, const ZvsatKernelBody& body, double resabs,
                uint32_t samples)
      : m_context(context), m_body(body), m_resabs(resabs), m_samples(samples) {}

  void Run() {
    for (const ZvsatKernelEdge& edge : m_body.edges) {
      if (!edge.curve || edge.faces.size() != 2) continue;
      const ZvsatKernelFace& a = m_body.faces[edge.faces[0]];
      const ZvsatKernelFace& b = m_body.faces[edge.faces[1]];
      if (!a.surface || !b.surface || !a.gexa || !b.gexa || a.gexa == b.gexa) continue;
      // How far the edge strays from its faces between its ends (an intersection approximated
      // between them): beyond the file's resabs its samples and points are moved onto the
      // intersection. An edge whose ends miss its faces is taken as it is.
      m_own = m_body.StraysBetweenEnds(m_body.EdgeIndex(edge), edge.faces[0], edge.faces[1],
                                       1e-6 * std::max(1.0, m_body.Size()), 41);
      Edge(edge, a, b);
    }
  }

  unsigned edges = 0, tangent = 0, failures = 0, coarse = 0;
  std::map<std::string, double> largest;
  std::vector<std::string> lines;

 private:
  bool Foot(const QkSurface& s, const QkVector3d& p, QkVector2d& uv, double& d) const {
    QkSolutionArray solutions;
    if (s.GlobalPointSolve(s.GetNaturalUVDomain(), 3, p, 1e-9, nullptr, 0, solutions) != 1000 ||
        solutions.GetSize() == 0)
      return false;
    uv = QkVector2d(solutions.GetDataArray()[0].m_ends[0][0],
                    solutions.GetDataArray()[0].m_ends[0][1]);
    d = solutions.GetDataArray()[0].m_ends[0][5];
    return true;
  }

  // The foot of p on the surface near `uv` (updated) by Gauss-Newton steps; where that does
  // not settle within the limit, the global solve decides.
  bool NearFoot(const QkSurface& s, const QkVector3d& p, bool haveStart, QkVector2d& uv,
                double limit, double& d) const {
    if (haveStart) {
      const QkExtent2d dom = s.GetNaturalUVDomain();
      QkVector2d w = uv;
      for (int it = 0; it < 12; ++it) {
        QkVector3d q, du, dv;
        if (s.Evaluate1stDerivatives(w, 1, 1, q, du, dv) != 1000) break;
        const QkVector3d r = p - q;
        const double a = du.Dot(du), b = du.Dot(dv), c = dv.Dot(dv);
        const double det = a * c - b * b;
        if (!(std::fabs(det) > 1e-300)) break;
        const double x = (c * r.Dot(du) - b * r.Dot(dv)) / det;
        const double y = (a * r.Dot(dv) - b * r.Dot(du)) / det;
        w = QkVector2d(std::min(dom.GetMax().x, std::max(dom.GetMin().x, w.x + x)),
                       std::min(dom.GetMax().y, std::max(dom.GetMin().y, w.y + y)));
      }
      QkVector3d q;
      if (s.EvaluatePoint(w, q) == 1000 && q.DistanceBetween(p) <= 0.1 * limit) {
        uv = w;
        d = q.DistanceBetween(p);
        return true;
      }
    }
    return Foot(s, p, uv, d);
  }

  bool NearCurve(const QkCurve& c, const QkVector3d& p, bool haveStart, double& t, double limit,
                 double& d) const {
    if (haveStart) {
      const QkExtent1d iv = c.GetNaturalInterval();
      double w = t;
      for (int it = 0; it < 12; ++it) {
        QkVector3d v[2];
        if (c.Evaluate(w, 1, w < iv.GetMax() ? 2 : 1, v) != 1000) break;
        const double a = v[1].Dot(v[1]);
        if (!(a > 1e-300)) break;
        w = std::min(iv.GetMax(), std::max(iv.GetMin(), w + (p - v[0]).Dot(v[1]) / a));
      }
      QkVector3d q;
      if (c.EvaluatePoint(w, q) == 1000 && q.DistanceBetween(p) <= 0.1 * limit) {
        t = w;
        d = q.DistanceBetween(p);
        return true;
      }
    }
    QkSolutionArray solutions;
    if (c.GlobalPointSolve(c.GetNaturalInterval(), 3, p, 1e-9, nullptr, nullptr, 0, solutions) !=
            1000 ||
        solutions.GetSize() == 0)
      return false;
    t = solutions.GetDataArray()[0].m_ends[0][0];
    d = solutions.GetDataArray()[0].m_ends[0][5];
    return true;
  }

  bool Tangent(const QkCurve& c, const QkSurface& a, const QkSurface& b) const {
    for (int i = 0; i <= 4; ++i) {
      QkVector3d p, na, nb;
      QkVector2d ua, ub;
      double d = 0;
      if (KernelMeasured(&c).At(i / 4.0, p), !Foot(a, p, ua, d) || !Foot(b, p, ub, d)) return false;
      if (a.EvaluateNormal(ua, 1, 1, na) != 1000 || b.EvaluateNormal(ub, 1, 1, nb) != 1000)
        return false;
      if (std::acos(std::min(1.0, std::fabs(na.Dot(nb)))) > kPi / 180.0) return false;
    }
    return true;
  }

  // Measures the result and prints its line; false on a miss.
  void Report(const std::string& at, const char* method, ZvResultCode rc, const Measured* result,
              const ZvsatKernelEdge& edge, const ZvsatKernelFace& a, const ZvsatKernelFace& b,
              double limit) {
    std::string line = at + ": " + method + " code " + std::to_string(rc);
    bool miss = rc != ZV_OK;
    if (rc == ZV_OK) {
      double offA = 0, offB = 0, offEdge = 0;
      bool measured = true;
      // Each point's feet found near the previous point's (the global solves confirm any
      // that do not settle well within the limit).
      QkVector2d uvA, uvB;
      double t = 0;
      for (int i = 0; i <= 99 && measured; ++i) {
        QkVector3d p;
        double d = 0;
        measured = result->At(i / 99.0, p);
        if (measured && (measured = NearFoot(*a.surface, p, i > 0, uvA, limit, d)))
          offA = std::max(offA, d);
        if (measured && (measured = NearFoot(*b.surface, p, i > 0, uvB, limit, d)))
          offB = std::max(offB, d);
        if (measured && (measured = NearCurve(*edge.curve, p, i > 0, t, limit, d))) {
          // An edge that strays from its faces: the result follows the edge's nearest point
          // moved onto the intersection.
          QkVector3d e;
          if (m_own > m_resabs)
            measured = edge.curve->EvaluatePoint(t, e) == 1000 &&
                       ZvsatOntoIntersection(*a.surface, *b.surface, m_resabs, e) &&
                       (d = e.DistanceBetween(p), true);
          if (measured) offEdge = std::max(offEdge, d);
        }
      }
      QkVector3d s0, s1, e0, e1;
      measured = measured && result->At(0, s0) && result->At(1, s1) &&
                 KernelMeasured(edge.curve.get()).At(0, e0) &&
                 KernelMeasured(edge.curve.get()).At(1, e1);
      if (!measured) {
        line += ", cannot be measured";
        miss = true;
      } else {
        // A closed edge's curve may start anywhere on it: the result must close on itself.
        const bool closed = e0.DistanceBetween(e1) <= limit;
        const double gaps =
            closed ? s0.DistanceBetween(s1)
                   : std::min(std::max(s0.DistanceBetween(e0), s1.DistanceBetween(e1)),
                              std::max(s0.DistanceBetween(e1), s1.DistanceBetween(e0)));
        const double worst = std::max(std::max(offA, offB), offEdge);
        line += ", off " + a.name + " " + Number(offA) + ", off " + b.name + " " + Number(offB) +
                ", off the edge " + Number(offEdge) + ", end gaps " + Number(gaps);
        double& l = largest[method];
        l = std::max(l, worst);
        if (!(worst <= limit) || !(gaps <= limit)) miss = true;
      }
    } else {
      line += " (" + Trace() + ")";
    }
    line += miss ? "; FAILED" : "; passed";
    if (miss) ++failures;
    lines.push_back(line);
  }

  void Edge(const ZvsatKernelEdge& edge, const ZvsatKernelFace& a, const ZvsatKernelFace& b) {
    const std::string at = edge.name + " (" + edge.kind + ") on " + a.name + " and " + b.name;
    if (Tangent(*edge.curve, *a.surface, *b.surface)) {
      ++tangent;
      lines.push_back(at + ": tangent, skipped");
      return;
    }
    // Samples so few that the edge turns by a right angle or more between two of them do not
    // say which way it runs (a closed edge's go out and back, two of a half circle fit either
    // half): no method can be judged on them.
    const double turn = LargestTurn(*edge.curve);
    if (!(turn < 90.0 - 1e-6)) {
      ++coarse;
      lines.push_back(at + ": " + std::to_string(m_samples) +
                      " samples are too few to follow it (it turns by " + Number(turn) +
                      " degrees between two of them; less than a right angle is needed); not "
                      "judged");
      return;
    }
    ++edges;
    // The samples of the edge, moved onto the intersection where the edge strays from its
    // faces beyond the file's resabs (each method takes the samples as lying on both).
    ZvStdVector<QkVector3d> samples;
    const KernelMeasured original(edge.curve.get());
    for (uint32_t i = 0; i < m_samples; ++i) {
      QkVector3d p;
      original.At(static_cast<double>(i) / (m_samples - 1), p);
      if (m_own > m_resabs && !ZvsatOntoIntersection(*a.surface, *b.surface, m_resabs, p)) {
        ++failures;
        lines.push_back(at + ": a sample cannot be moved onto the intersection; FAILED");
        return;
      }
      samples.push_back(p);
    }
    if (samples.IsOkay() != ZV_OK) {
      ++failures;
      lines.push_back(at + ": no memory for the samples; FAILED");
      return;
    }
    const double length = edge.curve->ApproximateLength(edge.curve->GetNaturalInterval(), 64);
    const double exactLimit = 1e-6 * std::max(1.0, length);
    qkos_ClearTrace();

    // The analytic intersection (and from it the conic) when both surfaces convert.
    const ZvGexaSurface* ga = Shape(a.gexa);
    const ZvGexaSurface* gb = Shape(b.gexa);
    if (CanConvertToZvAnalyticSurface(ga) && CanConvertToZvAnalyticSurface(gb)) {
      ZvStdAutoPtr<ZvAnalyticSurface> sa, sb;
      ZvResultCode rc = Convert(ga, sa);
      if (rc == ZV_OK) rc = Convert(gb, sb);
      QkBSplineCurve* made = nullptr;
      if (rc == ZV_OK)
        rc = IntersectSurfacesToGetCurve(m_context, *sa.get(), *sb.get(), m_resabs, samples, made);
      std::unique_ptr<QkBSplineCurve, ZvsatKernelDelete> analytic(rc == ZV_OK ? made : nullptr);
      const KernelMeasured measured(analytic.get());
      Report(at, "analytic", rc, &measured, edge, a, b, exactLimit);
      Conic(at, edge, a, b, analytic.get(), exactLimit);
    }
    QkBSplineCurve* traced = nullptr;
    const ZvResultCode rc =
        IntersectSurfacesToGetCurve(m_context, a.surface.get(), b.surface.get(), m_resabs, samples,
                                    traced);
    std::unique_ptr<QkBSplineCurve, ZvsatKernelDelete> holder(rc == ZV_OK ? traced : nullptr);
    const KernelMeasured measured(holder.get());
    Report(at, "tracing", rc, &measured, edge, a, b, 10.0 * m_resabs);
  }

  // The largest angle in degrees by which the edge turns between two consecutive samples: its
  // direction's turning summed over 16 steps of each stretch (a whole circle sampled twice turns
  // by 360 degrees, though its direction at both samples is the same).
  double LargestTurn(const QkCurve& c) const {
    const QkExtent1d iv = c.GetNaturalInterval();
    const uint32_t steps = 16 * (m_samples - 1);
    double largest = 0.0, stretch = 0.0;
    QkVector3d before;
    bool have = false;
    for (uint32_t k = 0; k <= steps; ++k) {
      const double t = k == steps ? iv.GetMax() : iv.GetMin() + iv.GetLength() * k / steps;
      QkVector3d v[2];
      if (c.Evaluate(t, 1, k == steps ? 1 : 2, v) == 1000 && v[1].Length() > 0.0) {
        const QkVector3d direction = v[1] * (1.0 / v[1].Length());
        if (have) stretch += std::acos(std::max(-1.0, std::min(1.0, before.Dot(direction))));
        before = direction;
        have = true;
      }
      if (k % 16 == 0 && k != 0) {
        largest = std::max(largest, stretch * 180.0 / kPi);
        stretch = 0.0;
      }
    }
    return largest;
  }

  // The exact conic of a plane and a sphere, circular cylinder or cone.
  void Conic(const std::string& at, const ZvsatKernelEdge& edge, const ZvsatKernelFace& a,
             const ZvsatKernelFace& b, const QkBSplineCurve* analytic, double limit) {
    const ZvGexaPlane* plane = dynamic_cast<const ZvGexaPlane*>(Shape(a.gexa));
    const ZvGexaSurface* other = Shape(b.gexa);
    if (!plane) {
      plane = dynamic_cast<const ZvGexaPlane*>(Shape(b.gexa));
      other = Shape(a.gexa);
    }
    if (!plane) return;
    const ZvGexaSphere* sphere = dynamic_cast<const ZvGexaSphere*>(other);
    const ZvGexaCylinder* cylinder = dynamic_cast<const ZvGexaCylinder*>(other);
    const ZvGexaCone* cone = cylinder ? nullptr : dynamic_cast<const ZvGexaCone*>(other);
    // Only circular cylinders and cones cut conics of this kind.
    if ((cylinder && !cylinder->IsCircular()) || (cone && !cone->IsCircular())) return;
    if (!sphere && !cylinder && !cone) return;
    if (!analytic) {
      // The conic starts from the analytic curve's points: that method's failure is reported.
      lines.push_back(at + ": conic not tried, the analytic curve it starts from failed");
      return;
    }
    point p[3];
    ZvResultCode rc = ZV_OK;
    for (int i = 0; i < 3 && rc == ZV_OK; ++i) {
      QkVector3d q;
      if (!KernelMeasured(analytic).At(i / 2.0, q)) rc = ZV_FAIL;
      p[i].x = q.x;
      p[i].y = q.y;
      p[i].z = q.z;
    }
    ZvGexaStack stack;
    ZvStdAutoPtr<ZvGexaCurve> conic;
    if (rc == ZV_OK) {
      if (sphere)
        rc = SpherePlaneIntersection(plane, sphere, m_resabs, p[0], p[1], p[2], conic);
      else if (cylinder)
        rc = CylinderPlaneIntersection(plane, cylinder, m_resabs, p[0], p[1], p[2], conic);
      else
        rc = ConePlaneIntersection(stack(), plane, cone, m_resabs, p[0], p[1], p[2], conic);
    }
    if (rc == ZV_OK && !conic.get()) rc = ZV_FAIL;
    if (rc != ZV_OK) {
      Report(at, "conic", rc, nullptr, edge, a, b, limit);
      return;
    }
    const GexaMeasured measured(conic.get());
    Report(at, "conic", rc, &measured, edge, a, b, limit);
  }

  const QkContext& m_context;
  const ZvsatKernelBody& m_body;
  double m_resabs;
  uint32_t m_samples;
  double m_own = 0;  // how far the edge at hand strays from its faces
};

bool Check(const ZvsatArgs& args) {
  if (args.files[0] != "intersect") {
    std::fprintf(stderr, "zvsat ruvo: unknown subcommand '%s' (intersect)\n",
                 args.files[0].c_str());
    return false;
  }
  const char* samples = args.Value("--samples");
  if (!samples) return true;
  char* end = nullptr;
  const long n = std::strtol(samples, &end, 10);
  if (*samples && *end == 0 && n >= 2 && n <= 1000) return true;
  std::fprintf(stderr, "zvsat ruvo intersect: --samples takes a count from 2 to 1000, not '%s'\n",
               samples);
  return false;
}

int Run(const ZvsatArgs& args) {
  const std::string& path = args.files[1];
  const uint32_t samples = args.Value("--samples") ? std::atoi(args.Value("--samples")) : 20;
  ZvSatFile file;
  ZvResultCode rc = ZvsatReadSatFile(path.c_str(), file);
  if (rc != ZV_OK) return ZvsatFailure("reading", path.c_str(), rc);
  const double resabs = file.GetHeader().m_resabs > 0 ? file.GetHeader().m_resabs : 1e-6;
  ZvsatGexaSatContents contents;
  rc = ZvsatGexaReadSatObjects(path, kZvGexaSatLogName, contents);
  if (rc != ZV_OK) return ZvsatFailure("reading", path.c_str(), rc);
  ZvsatGexaFlatObjects flat;
  rc = ZvsatGexaFlattenAssemblies(contents, flat);
  if (rc != ZV_OK) return ZvsatFailure("taking apart the assemblies of", path.c_str(), rc);

  QkContext context;
  unsigned edges = 0, tangent = 0, failures = 0, coarse = 0;
  std::map<std::string, double> largest;
  for (const auto& entry : flat.objects) {
    ZvsatKernelBody body;
    if (!body.Make(context, *entry.second)) continue;
    Intersections run(context, body, resabs, samples);
    run.Run();
    std::printf("record %s %s: %u edges, %u tangent skipped, %u failed%s\n",
                entry.first.c_str(), ZvsatGexaMajorName(entry.second->GetMajorType()),
                run.edges, run.tangent, run.failures,
                run.coarse ? (", " + std::to_string(run.coarse) + " not judged").c_str() : "");
    for (const std::string& line : run.lines) std::printf("  %s\n", line.c_str());
    std::fflush(stdout);
    edges += run.edges;
    tangent += run.tangent;
    failures += run.failures;
    coarse += run.coarse;
    for (const auto& l : run.largest) largest[l.first] = std::max(largest[l.first], l.second);
  }
  std::string per;
  for (const char* method : {"conic", "analytic", "tracing"})
    if (largest.count(method)) per += std::string(", ") + method + " " + Number(largest[method]);
  std::printf("ruvo intersect: %u edges, %u tangent skipped, %u failed%s; largest distance%s\n",
              edges, tangent, failures,
              coarse ? (", " + std::to_string(coarse) + " not judged").c_str() : "",
              per.empty() ? " none" : per.c_str());
  std::fflush(stdout);
  if (failures != 0)
    std::fprintf(stderr, "zvsat ruvo intersect: %u methods failed on %s\n", failures, path.c_str());
  if (coarse != 0)
    std::fprintf(stderr,
                 "zvsat ruvo intersect: %u edges of %s not judged: %u samples are too few to "
                 "follow them (ask for more with --samples)\n",
                 coarse, path.c_str(), samples);
  return failures != 0 || coarse != 0 ? 1 : 0;
}

}  // namespace

ZvsatCommand ZvsatRuvoCommand() {
  return {"ruvo", "intersect FILE.sat", 2, 2,
          "intersect: every edge between two surfaces made again from samples as their "
          "intersection, by the exact conic, the analytic intersection and tracing, measured",
          {{"--samples", "N", "samples of each edge, 2 to 1000 (default 20)"}},
          Check, Run};
}
