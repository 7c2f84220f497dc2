// The probes' view of one body: its vertices, edges with their curves, and faces with their
// loops and surfaces, made from SAT records (ZvsatRecordTopology.cpp, through the probes' own
// geometry) or from what the library made of them (ZvsatGexaTopology.cpp, through the Gexa
// objects). Two views of the same body are matched item for item by position, never by order,
// and compared: every item of the reference must find its counterpart, and counterparts must
// agree in vertex positions, in the points of their edge curves and face surfaces (both ways),
// in the sense of every face, the direction of every coedge and the edges of every loop.
#pragma once
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ZvsatRecordGeometry.h"

// An edge's curve as a view holds it.
class ZvsatCurveView {
 public:
  virtual ~ZvsatCurveView() = default;
  virtual std::string Kind() const = 0;
  // Why the curve cannot be sampled; empty when it can.
  virtual std::string Why() const = 0;
  // n points (n >= 2) from the edge's start to its end, with tangents in the edge's direction.
  virtual bool Sample(int n, std::vector<ZvsatVec>& points,
                      std::vector<ZvsatVec>& tangents) const = 0;
  // The distance from p to the curve and the edge's direction at the nearest point.
  virtual bool Near(const ZvsatVec& p, double& distance, ZvsatVec& tangent) const = 0;
  // How far the curve may lie from what it stands for (an approximation's fit tolerance).
  virtual double Allowance() const { return 0; }
};

// A face's surface as a view holds it, with the face's sense: every normal here is the face's.
class ZvsatSurfaceView {
 public:
  virtual ~ZvsatSurfaceView() = default;
  virtual std::string Kind() const = 0;
  virtual std::string Why() const = 0;
  // The distance from p to the surface and the face's normal at the nearest point.
  virtual bool Near(const ZvsatVec& p, double& distance, ZvsatVec& normal) const = 0;
  // Points spread over the part of the surface that the boundary points span (the whole
  // surface for a face without boundary, where it is bounded), with the face's normals.
  virtual bool Sample(const std::vector<ZvsatVec>& boundary, std::vector<ZvsatVec>& points,
                      std::vector<ZvsatVec>& normals) const = 0;
  virtual double Allowance() const { return 0; }
};

// The nearest point to q of a curve `at` (point and derivative at t) over [a, b]: its distance,
// and its parameter in t; seeded at 65 points, refined by Newton steps kept inside [a, b].
template <class At>
double CurveFoot(At at, double a, double b, const ZvsatVec& q, double& t) {
  const int n = 64;
  double best = HUGE_VAL;
  t = a;
  for (int i = 0; i <= n; ++i) {
    ZvsatVec p, d;
    const double s = a + (b - a) * i / n;
    if (!at(s, p, d)) continue;
    const double gap = Gap(p, q);
    if (gap < best || std::isnan(gap)) best = gap, t = s;
  }
  for (int k = 0; k < 60 && std::isfinite(best); ++k) {
    ZvsatVec p, d;
    if (!at(t, p, d) || !(Dot(d, d) > 0)) break;
    double step = Dot(q - p, d) / Dot(d, d);
    bool better = false;
    double next = t;
    for (int half = 0; half < 30 && !better; ++half, step /= 2) {
      next = std::min(std::max(t + step, std::min(a, b)), std::max(a, b));
      ZvsatVec np, nd;
      if (!at(next, np, nd)) continue;
      const double gap = Gap(np, q);
      if (gap <= best) {
        better = std::fabs(next - t) > 1e-15 * (1 + std::fabs(t));
        best = gap;
      }
    }
    if (!better) break;
    t = next;
  }
  return best;
}

struct ZvsatTopology {
  // Items carry the part they came with: a body or object of their own (the views of several
  // written bodies, or of an assembly's parts, are one view) and a shell within it. Edges of
  // different parts may stand for the same edge of the reference; edges of one part may not.
  static int Part(int body, int shell) { return body * 65536 + shell; }
  static int BodyOfPart(int part) { return part / 65536; }

  struct Edge {
    int start = -1, end = -1;  // vertices
    std::unique_ptr<ZvsatCurveView> curve;
    std::string name;
    int part = 0;
    // How far the edge may lie from where its curve says, beside the curve's own allowance: a
    // tolerant edge's tolerance (its curve need only lie that near its faces' meeting) or that
    // of a tolerant vertex it ends at, and how far a writer moved it onto its faces.
    double allowance = 0;
  };
  // One use in a loop: of an edge, forward or against it, or of a vertex alone.
  struct Use {
    int edge = -1;
    int vertex = -1;
    bool forward = true;
    std::string name;
  };
  struct Loop {
    std::vector<Use> uses;
    std::string name;
  };
  struct Face {
    std::vector<Loop> loops;
    std::unique_ptr<ZvsatSurfaceView> surface;
    std::string name;
    int part = 0;
  };
  // A wire of a body: the edges of its coedges (views made from Gexa objects hold none, their
  // wire edges arrive as loose curves).
  struct Wire {
    std::vector<int> edges;
    std::string name;
  };

  std::vector<ZvsatVec> vertices;
  std::vector<std::string> vertexNames;
  std::vector<int> vertexParts;
  // How far the edges that meet at each vertex may end from it (a tolerant vertex's tolerance).
  std::vector<double> vertexAllowances;
  std::vector<Edge> edges;
  std::vector<Face> faces;
  std::vector<Wire> wires;
  // What the view could not take in (broken pointers, records of kinds it does not know).
  std::vector<std::string> problems;

  int AddVertex(const ZvsatVec& p, const std::string& name, int part, double allowance = 0);
  // The diagonal of the box of the vertices and of a few points of every edge; 1 when empty.
  double Size() const;
  // The largest distance of a point of an edge from a face surface whose loops use the edge,
  // and of a vertex from the curves of its edges: how well the view's own pieces fit.
  double OwnDeviation() const;
};

// What a comparison of a view (the other) with the reference found.
struct ZvsatComparison {
  // Items of the reference without counterpart: the record names, for the loss report.
  std::vector<std::string> missingFaces, missingEdges, missingVertices, missingWires;
  // Items of the other without counterpart in the reference.
  std::vector<std::string> extras;
  // Each line names the items and what differs.
  std::vector<std::string> failures;
  ZvsatWorst vertexDeviation, edgeDeviation, faceDeviation;
  unsigned facesCompared = 0, edgesCompared = 0;
  unsigned uncheckedFaces = 0, uncheckedEdges = 0;
  std::map<std::string, unsigned> uncheckedKinds;
  std::map<std::string, unsigned> checkedKinds;  // of the reference's items compared
  std::string worstItem;  // the reference item where the largest deviation was found
  double worst = 0;
  // The figures of each part of the other view.
  struct Part {
    unsigned faces = 0, matched = 0;  // its faces, and those that found their counterpart
    ZvsatWorst vertices, edges, surfaces;
  };
  std::map<int, Part> parts;
};

// Matches `other` to `reference` and compares them. Where both views hold wires, each wire of
// the reference must come back as one wire of the other with the counterparts of its edges and
// no others. A distance counts as a difference beyond
// `limit` plus the item's allowance; `match` is the distance within which items are taken to
// stand for each other at all. With `checkOwnEnds` each edge curve of the other view must run
// from its start vertex to its end vertex.
ZvsatComparison ZvsatCompare(const ZvsatTopology& reference, const ZvsatTopology& other,
                             double limit, double match);

// Which of the reference's items `other` lacks, by position only (no geometry compared): for the
// commands that list what arrived rather than measure it.
ZvsatComparison ZvsatFindMissing(const ZvsatTopology& reference, const ZvsatTopology& other,
                                 double match);

class ZvSatFile;
// Which of a body's items a view takes.
enum class ZvsatTake { kAll, kFaces, kWires };
// The view of the body record at `index` (its transform applied). Faces, loops, coedges, edges
// and vertices carry their record names ("face #12"). A body that cannot be walked gives a view
// with problems.
void ZvsatRecordBody(const ZvSatFile& file, int index, ZvsatTopology& view, int part = 0,
                     ZvsatTake take = ZvsatTake::kAll);
// Every curve record of the file that no edge names, whole, as a loose edge between its ends.
void ZvsatRecordLooseCurves(const ZvSatFile& file, ZvsatTopology& view, int part);
// The indices of the file's body records, in order.
std::vector<int> ZvsatBodyRecords(const ZvSatFile& file);
