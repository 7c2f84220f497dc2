// The check of B-reps for tests and tools: native measures and the OCCT oracle side by side.
#include "QkBrepCheck.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "QkBrepMeasure.h"
#include "qk/QkBrep.h"
#include "qk/QkVector3d.h"
#include "qk/qkos.h"

#if KERNEL_WITH_OCCT
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_XYZ.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Face.hxx>

#include "OcctBrep.h"
#include "OcctCheckWorker.h"
#endif

namespace qkcheck {

bool OcctAvailable() {
#if KERNEL_WITH_OCCT
  return true;
#else
  return false;
#endif
}

int32_t NativeVolume(const QkBrep& brep, double& volume) {
  return qkmeasure::BrepVolume(brep, volume);
}

int32_t NativeArea(const QkBrep& brep, double& area) { return qkmeasure::BrepArea(brep, area); }

int32_t NativeFaceArea(const QkFace& face, double& area) {
  return qkmeasure::FaceArea(face, area);
}

double BrepCheck::RelativeDifference() const {
  if (nativeCode != 1000 || occtCode != 1000) return std::numeric_limits<double>::infinity();
  const double a = NativeMeasure();
  const double b = OcctMeasure();
  if (a == 0.0) return b == 0.0 ? 0.0 : std::numeric_limits<double>::infinity();
  return std::fabs(b - a) / std::fabs(a);
}

BrepCheck::Validity BrepCheck::GetValidity() const {
  if (occtChecked) return valid ? Validity::kValid : Validity::kNotValid;
  return bridgeFailed ? Validity::kNotValid : Validity::kUnknown;
}

namespace {

// The bound on OCCT's part of the checks of this process (SetOcctTimeLimit).
OcctTimeLimit g_limit;

uint32_t Size(uint32_t n) { return n; }

// The native part: counts and measures, the volume about `reference` when given.
void Native(const QkBrep& brep, BrepCheck& c, const QkVector3d* reference = nullptr) {
  QkTA<QkFace*> faces;
  QkTA<QkEdge*> edges;
  QkTA<QkVertex*> vertices;
  brep.GetFaces(faces);
  brep.GetEdges(edges);
  brep.GetVertices(vertices);
  c.faces = Size(faces.GetSize());
  c.edges = Size(edges.GetSize());
  c.vertices = Size(vertices.GetSize());
  QkTA<QkRegion*> regions;
  brep.GetRegions(regions);
  for (uint32_t r = 0; r < regions.GetSize(); ++r) {
    if (regions[r]->IsInfinite() || regions[r]->IsVoid()) continue;
    QkTA<QkShell*> shells;
    regions[r]->GetShells(shells);
    for (uint32_t s = 0; s < shells.GetSize(); ++s)
      if (qkmeasure::IsClosedShell(*shells[s])) c.solid = true;
  }
  c.nativeCode =
      qkmeasure::BrepMeasures(brep, reference, c.nativeArea, c.solid ? &c.nativeVolume : nullptr);
  if (c.nativeCode != 1000 && c.problem.empty()) c.problem = "the native measures failed";
}

#if KERNEL_WITH_OCCT
// The point OCCT's volume integrals take as their reference: the mean of the shape's vertices
// as its explorer meets them (once for each edge of each face they bound).
QkVector3d OcctReference(const TopoDS_Shape& shape) {
  gp_XYZ sum(0, 0, 0);
  int n = 0;
  for (TopExp_Explorer ex(shape, TopAbs_VERTEX); ex.More(); ex.Next(), ++n)
    sum += BRep_Tool::Pnt(TopoDS::Vertex(ex.Current())).XYZ();
  if (n > 0) sum /= n;
  return QkVector3d(sum.X(), sum.Y(), sum.Z());
}

void Apply(const CheckStep& step, BrepCheck& c) {
  switch (step.kind) {
    case CheckStep::kValidity:
      c.valid = step.valid != 0;
      c.occtChecked = true;
      break;
    case CheckStep::kCounts:
      c.occtSolids = step.counts[0];
      c.occtShells = step.counts[1];
      c.occtFaces = step.counts[2];
      c.occtEdges = step.counts[3];
      c.occtVertices = step.counts[4];
      break;
    case CheckStep::kArea:
      c.occtArea = step.value;
      c.occtAreaTaken = true;
      break;
    case CheckStep::kVolume:
      c.occtVolume = step.value;
      c.occtVolumeTaken = true;
      break;
    case CheckStep::kFailure:
      c.occtCode = 1001;
      if (c.problem.empty())
        c.problem = step.valid ? std::string("OCCT failed: ") + step.text : "OCCT failed";
      break;
    case CheckStep::kDone:
      if (c.occtCode != 1001) c.occtCode = 1000;
      break;
  }
}

#ifndef _WIN32
// What OCCT had not finished when its time was up.
const char* Unfinished(const BrepCheck& c, Measures measures) {
  if (!c.occtChecked) return "validity check";
  if (WantsArea(measures, c.solid) && !c.occtAreaTaken) return "area";
  if (WantsVolume(measures, c.solid) && !c.occtVolumeTaken) return "volume";
  return "check";
}
#endif

// OCCT's part of the check: in the worker within the time limit where one is set, else here.
void Occt(const TopoDS_Shape& shape, Measures measures, BrepCheck& c) {
  const TakeStep take = [&c](const CheckStep& step) { Apply(step, c); };
  double seconds = g_limit.seconds + g_limit.secondsPerFace * c.faces;
  if (g_limit.most > 0) seconds = std::fmin(seconds, g_limit.most);
#ifndef _WIN32
  if (seconds > 0) {
    std::string why;
    const WorkerEnd end = RunInWorker(shape, measures, c.solid, seconds, take, why);
    if (end == WorkerEnd::kFinished) return;
    if (end == WorkerEnd::kLate) {
      c.occtTimedOut = true;
      char text[160];
      std::snprintf(text, sizeof text, "OCCT's %s did not finish within %.3g s",
                    Unfinished(c, measures), seconds);
      why = text;
    }
    c.occtCode = 1001;
    if (c.problem.empty()) c.problem = why;
    return;
  }
#endif
  RunOcctSteps(shape, measures, c.solid, take);
}
#endif

}  // namespace

#if KERNEL_WITH_OCCT
void RunOcctSteps(const TopoDS_Shape& shape, Measures measures, bool solid, const TakeStep& give) {
  CheckStep step;
  try {
    step.kind = CheckStep::kValidity;
    step.valid = BRepCheck_Analyzer(shape, Standard_True).IsValid() == Standard_True;
    give(step);
    TopTools_IndexedMapOfShape map;
    const TopAbs_ShapeEnum kinds[5] = {TopAbs_SOLID, TopAbs_SHELL, TopAbs_FACE, TopAbs_EDGE,
                                       TopAbs_VERTEX};
    step.kind = CheckStep::kCounts;
    for (int i = 0; i < 5; ++i) {
      map.Clear();
      TopExp::MapShapes(shape, kinds[i], map);
      step.counts[i] = static_cast<uint32_t>(map.Extent());
    }
    give(step);
    if (WantsArea(measures, solid)) {
      GProp_GProps area;
      BRepGProp::SurfaceProperties(shape, area, 1e-9);
      step.kind = CheckStep::kArea;
      step.value = area.Mass();
      give(step);
    }
    if (WantsVolume(measures, solid)) {
      GProp_GProps volume;
      BRepGProp::VolumePropertiesGK(shape, volume, 1e-9, Standard_True, Standard_True);
      step.kind = CheckStep::kVolume;
      step.value = volume.Mass();
      give(step);
    }
    step.kind = CheckStep::kDone;
  } catch (const Standard_Failure& failure) {
    step.kind = CheckStep::kFailure;
    step.valid = 1;
    std::snprintf(step.text, sizeof step.text, "%s", failure.GetMessageString());
  } catch (...) {
    step.kind = CheckStep::kFailure;
    step.valid = 0;
  }
  give(step);
}
#endif

bool SetOcctTimeLimit(const OcctTimeLimit& limit) {
#if KERNEL_WITH_OCCT && !defined(_WIN32)
  if (!(limit.seconds >= 0) || !(limit.secondsPerFace >= 0) || !(limit.most >= 0)) return false;
  g_limit = limit;
  // The worker starts now, while the process is likely small (the first check starts it
  // otherwise, and says why where it cannot).
  std::string why;
  if (limit.seconds > 0 || limit.secondsPerFace > 0)
    StartWorker(why);
  else
    StopWorker();
  return true;
#else
  (void)limit;
  g_limit = OcctTimeLimit();
  return false;
#endif
}

BrepCheck CheckBrep(const QkBrep& brep, Measures measures) {
  BrepCheck c;
#if KERNEL_WITH_OCCT
  // Both volumes about the same point: a B-rep whose tolerant edges leave cracks between their
  // faces (within their tolerances) has a volume that depends on the point by what the cracks
  // add, up to 1.4e-5 of Door_Lock's body of 116 faces between its own centre and OCCT's.
  TopoDS_Shape shape;
  qkocct::BrepMaps maps;
  std::string why;
  c.occtCode = qkocct::BridgeBrep(brep, shape, maps, why);
  if (c.occtCode != 1000) {
    c.bridgeFailed = true;
    Native(brep, c);
    if (c.problem.empty()) c.problem = why;
    return c;
  }
  const QkVector3d reference = OcctReference(shape);
  Native(brep, c, &reference);
  Occt(shape, measures, c);
#else
  Native(brep, c);
  (void)measures;
  c.occtCode = 1001;
  if (c.problem.empty()) c.problem = "not available in this build";
#endif
  return c;
}

BrepCheck CheckFace(const QkFace& face) {
  BrepCheck c;
  c.faces = 1;
  QkTA<QkEdge*> edges;
  QkTA<QkVertex*> vertices;
  face.GetEdges(edges);
  face.GetVertices(vertices);
  c.edges = edges.GetSize();
  c.vertices = vertices.GetSize();
  c.nativeCode = qkmeasure::FaceArea(face, c.nativeArea);
  if (c.nativeCode != 1000) c.problem = "the native area failed";
#if KERNEL_WITH_OCCT
  TopoDS_Face shape;
  qkocct::BrepMaps maps;
  std::string why;
  c.occtCode = qkocct::BridgeFace(face, shape, maps, why);
  if (c.occtCode != 1000) {
    c.bridgeFailed = true;
    if (c.problem.empty()) c.problem = why;
    return c;
  }
  Occt(shape, Measures::kAll, c);
#else
  c.occtCode = 1001;
  if (c.problem.empty()) c.problem = "not available in this build";
#endif
  return c;
}

}  // namespace qkcheck
