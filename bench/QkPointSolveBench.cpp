// Point solves of the kernel stand-in on the faces of the largest corpus file
// (vibraphone__cgma__huge.sat; the benchmarks say so and skip when the corpus is absent). The
// file is read once through the SAT reader; every face surface becomes a kernel B-spline surface
// from its NURBS form, as zvsat kgeom makes them. Per face the points solved for are the
// vertices of its edges (points on the surface) and, over a 3 x 3 grid of its domain, points
// moved off the surface along the normal by a hundredth of the body's size.
//
// Counter: items_per_second, point solves (GlobalPointSolve, operation 3, the best foot) per
// CPU second. The first pass over the faces (which fills the bridge's cache of OCCT copies) is
// not timed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ZvGexaSatRead.h"
#include "ZvsatGexaSatObjects.h"
#include "ZvsatKernelGeometry.h"
#include "qk/QkContext.h"
#include "qk/QkSolutionArray.h"
#include "qk/QkSurface.h"
#include "qk/qkos.h"

namespace {

struct Query {
  const QkSurface* surface;
  QkVector3d point;
};

// The file read once, its faces' kernel surfaces and the points to solve for.
struct Faces {
  std::string why;  // why there is nothing to time
  QkContext context;
  std::vector<std::unique_ptr<ZvsatKernelBody>> bodies;
  std::vector<Query> onSurface, offSurface;
  double size = 1;

  Faces() {
    const std::string path = std::string(ZV_CORPUS_DIR) + "/vibraphone__cgma__huge.sat";
    ZvsatGexaSatContents contents;
    std::string log = std::string(ZV_BENCH_WORK_DIR) + "/" + kZvGexaSatLogName;
    if (ZvsatGexaReadSatObjects(path, log, contents) != ZV_OK) {
      why = "the corpus file " + path + " cannot be read (is the corpus absent?)";
      return;
    }
    ZvsatGexaFlatObjects flat;
    if (ZvsatGexaFlattenAssemblies(contents, flat) != ZV_OK) {
      why = "its assemblies cannot be taken apart";
      return;
    }
    for (const auto& entry : flat.objects) {
      std::unique_ptr<ZvsatKernelBody> body(new ZvsatKernelBody);
      if (body->Make(context, *entry.second)) bodies.push_back(std::move(body));
    }
    for (const auto& body : bodies) {
      size = std::fmax(size, body->Size());
      for (const ZvsatKernelFace& face : body->faces) {
        if (!face.surface) continue;
        const QkSurface& s = *face.surface;
        for (int e : face.edges)
          for (int v : {body->edges[e].start, body->edges[e].end})
            if (v >= 0) onSurface.push_back({&s, body->vertices[v].point});
        const QkExtent2d d = s.GetNaturalUVDomain();
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) {
            const QkVector2d uv = d.Evaluate((i + 0.5) / 3, (j + 0.5) / 3);
            QkVector3d p, n;
            if (s.EvaluatePoint(uv, p) == 1000 && s.EvaluateNormal(uv, 2, 2, n) == 1000)
              offSurface.push_back({&s, p + n * (0.01 * size)});
          }
      }
    }
    qkos_ClearTrace();
    if (onSurface.empty()) why = "no face surface was made";
  }
};

Faces& TheFaces() {
  static Faces faces;
  return faces;
}

// Solves every query once; false after reporting the first failure.
bool SolveAll(benchmark::State& state, const std::vector<Query>& queries, double tolerance) {
  QkSolutionArray solutions;
  for (const Query& q : queries) {
    const int32_t rc = q.surface->GlobalPointSolve(q.surface->GetNaturalUVDomain(), 3, q.point,
                                                   tolerance, nullptr, 0, solutions);
    if (rc != 1000 || solutions.GetSize() == 0) {
      state.SkipWithError(("a point solve failed with " + std::to_string(rc)).c_str());
      return false;
    }
    benchmark::DoNotOptimize(solutions.GetDataArray());
  }
  return true;
}

void BM_PointSolves(benchmark::State& state, bool onSurface) {
  Faces& faces = TheFaces();
  if (!faces.why.empty()) {
    state.SkipWithError(faces.why.c_str());
    return;
  }
  const std::vector<Query>& queries = onSurface ? faces.onSurface : faces.offSurface;
  const double tolerance = 1e-7 * std::fmax(1.0, faces.size);
  if (!SolveAll(state, queries, tolerance)) return;  // fills the cache, not timed
  for (auto _ : state)
    if (!SolveAll(state, queries, tolerance)) break;
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * queries.size()));
  state.counters["solves"] = static_cast<double>(queries.size());
}

BENCHMARK_CAPTURE(BM_PointSolves, huge_vertices_on_faces, true)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_PointSolves, huge_points_off_faces, false)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
