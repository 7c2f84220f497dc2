// zvsat ksew FILE.sat [--uv] [--body N]: kernel solids built face by face and sewn, as an import
// builds them from faces it cannot hand over whole. Each body that zvsat ksolid builds or leaves
// to the face builders (the kernel geometry of ZvsatKernelGeometry.h) gets every face alone in a
// B-rep of its own: a face with loops through QkBrep::MakeFaceWithCurves from its loops of model
// space edge curves (with --uv, from those curves dropped onto its surface), its loops running
// counter-clockwise about the surface's normal and its curve ends snapped to its vertices; a face
// without loops through CreateFaceFromSurface over the surface's natural domain; then
// QkTrimmingTools::SplitAtSeams and CreateTrimCurves per face. The one-face B-reps are merged
// (MergeBrep) and sewn with the import's sequence: edge-length sewing at the box diagonal / 1000
// (once more with option word 1 when it sews nothing), then passes from a tenth of the tolerance,
// four times larger each, while below ten times the tolerance and while a pass sews something,
// re-oriented when the last pass sewed; then the infinite region is found. A body that zvsat
// ksolid leaves out as non-manifold is not sewn.
//
// Prints per body its faces, regions, whether it is a manifold solid and valid ("valid", "not
// valid", or "validity unknown" where OCCT's validity check did not finish within the driver's
// time limit or could not run, the reason at the end of the line), the OCCT and native volumes
// (areas for open bodies) and the relative difference of the native one from the native one of
// zvsat ksolid's B-rep of the body, or why it was not built. Exits 1 when the file cannot be
// read, when a body that zvsat ksolid builds valid comes back open, not valid, with another face
// count or a volume (area) differing by more than 1e-6 relative, and, with --body, when the file
// has no such body. A body whose comparison cannot be confirmed (zvsat ksolid builds it of unknown
// validity, or nothing differs but the sewn body's validity is unknown) is counted apart in the
// closing line (", N of unknown validity", only when there are any) and named on stderr, and the
// exit status is 1.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "QkBrepCheck.h"
#include "ZvGexaSatRead.h"
#include "ZvsatCommand.h"
#include "ZvsatGexa.h"
#include "ZvsatGexaArrivals.h"
#include "ZvsatGexaSatObjects.h"
#include "ZvsatKernelGeometry.h"
#include "ZvsatKsolid.h"
#include "ZvsatMeasures.h"
#include "qk/QkBrep.h"
#include "qk/QkContext.h"
#include "qk/QkGrid.h"
#include "qk/QkSew.h"
#include "qk/qkos.h"

namespace {

std::string Refusal(int32_t code) {
  std::string text = "result " + std::to_string(code);
  for (const QkosTraceEntry& e : qkos_GetTrace())
    if (!e.text.empty()) text += ": " + e.text;
  qkos_ClearTrace();
  return text;
}

std::string Number(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

struct BrepDeleter {
  void operator()(QkBrep* brep) const { delete brep; }
};
using BrepPtr = std::unique_ptr<QkBrep, BrepDeleter>;

// Builds the face `f` of the body alone into `one` (a new B-rep of the tolerance); the first
// failure's text, or empty. The body's geometry is copied, not taken.
std::string BuildFace(const QkContext& context, const ZvsatKernelBody& body, size_t f,
                      bool uv, double tolerance, QkBrep& one) {
  const ZvsatKernelFace& face = body.faces[f];
  if (!face.surface) return face.name + ": " + face.why;
  QkSurface* surface = nullptr;
  int32_t rc = face.surface->Copy(context, surface);
  if (rc != 1000) return face.name + ": copying the surface: " + Refusal(rc);
  QkFace* built = nullptr;
  if (face.loops.empty()) {
    rc = one.CreateFaceFromSurface(surface, surface->GetNaturalUVDomain(), built);
    return rc == 1000 ? "" : face.name + ": CreateFaceFromSurface: " + Refusal(rc);
  }
  // The loops counter-clockwise about the surface's normal: a reversed face's loops turned.
  QkTA<uint32_t> sizes;
  QkTA<QkCurve*> curves;
  QkTA<QkBSplineCurve*> uvCurves;
  QkTA<QkOrTy> orientations;
  QkTA<QkVector3d> points;
  std::set<int> vertices;
  std::string why;
  auto release = [&]() {
    delete surface;
    for (uint32_t i = 0; i < curves.GetSize(); ++i) delete curves[i];
    for (uint32_t i = 0; i < uvCurves.GetSize(); ++i) delete uvCurves[i];
  };
  const QkExtent2d domain = surface->GetNaturalUVDomain();
  for (const auto& loop : face.loops) {
    uint32_t size = 0;
    for (size_t i = 0; i < loop.size() && why.empty(); ++i) {
      const auto& use = face.sense ? loop[i] : loop[loop.size() - 1 - i];
      const ZvsatKernelEdge& edge = body.edges[use.first];
      if (!edge.curve) {
        why = edge.name + ": " + edge.why;
        break;
      }
      for (int v : {edge.start, edge.end})
        if (v >= 0 && vertices.insert(v).second) points.Add(body.vertices[v].point);
      const bool with = use.second == face.sense;
      if (!uv) {
        QkCurve* copy = nullptr;
        if ((rc = edge.curve->Copy(context, copy)) != 1000) {
          why = edge.name + ": copying the curve: " + Refusal(rc);
          break;
        }
        curves.Add(copy);
        orientations.Add(with ? QK_OR_SAME : QK_OR_OPPOSITE);
        ++size;
        continue;
      }
      // Dropped onto the surface: one image per piece between seam crossings, taken in the
      // loop's order.
      QkTA<QkBSplineCurve*> pieces;
      double distance = 0, second = 0;
      rc = surface->DropCurve(context, domain, *edge.curve, edge.curve->GetNaturalInterval(),
                              tolerance, distance, second, pieces);
      if (rc != 1000 || pieces.GetSize() == 0) {
        for (uint32_t k = 0; k < pieces.GetSize(); ++k) delete pieces[k];
        why = edge.name + ": DropCurve: " + Refusal(rc == 1000 ? 1001 : rc);
        break;
      }
      for (uint32_t k = 0; k < pieces.GetSize(); ++k) {
        uvCurves.Add(pieces[with ? k : pieces.GetSize() - 1 - k]);
        orientations.Add(with ? QK_OR_SAME : QK_OR_OPPOSITE);
        ++size;
      }
    }
    if (!why.empty()) break;
    sizes.Add(size);
  }
  if (!why.empty()) {
    release();
    return why;
  }
  QkRegion* region = nullptr;
  QkShell* shell = nullptr;
  // The B-rep takes the surface and the curves whatever the result.
  rc = one.MakeFaceWithCurves(one.GetInfiniteRegion(), sizes, uv ? nullptr : &curves,
                              uv ? &uvCurves : nullptr, orientations, points, surface,
                              QkExtent2d(), QK_OR_SAME, region, shell, built);
  return rc == 1000 ? "" : face.name + ": MakeFaceWithCurves: " + Refusal(rc);
}

// SplitAtSeams and the trim curves of every face; the first failure's text, or empty.
std::string Ready(const QkContext& context, QkBrep& brep, double tolerance) {
  QkTA<QkFace*> split;
  int32_t rc = QkTrimmingTools::SplitAtSeams(context, tolerance, &brep, split, 0);
  if (rc != 1000) return "SplitAtSeams: " + Refusal(rc);
  QkTA<QkFace*> faces;
  brep.GetFaces(faces);
  for (uint32_t i = 0; i < faces.GetSize(); ++i) {
    double r[6];
    rc = faces[i]->CreateTrimCurves(1, nullptr, nullptr, r[0], r[1], r[2], r[3], r[4], r[5]);
    if (rc != 1000) return "CreateTrimCurves: " + Refusal(rc);
  }
  return "";
}

// The import's sewing sequence; the first failure's text, or empty.
std::string Sew(QkBrep& brep) {
  QkExtent3d box;
  int32_t rc = brep.CalculateBoundingBox(box, 1);
  if (rc != 1000) return "CalculateBoundingBox: " + Refusal(rc);
  const double diagonal = box.GetSize().Length();
  QkSewCallBack callBack;
  QkSew first(callBack, diagonal / 1000, 0, 0);
  first.m_word3 = 1;
  uint32_t a = 0, b = 0;
  if ((rc = first.EdgeLengthSewing(&brep, 20, a, b)) != 1000)
    return "EdgeLengthSewing: " + Refusal(rc);
  if (b == 0) {
    first.m_word1 = 1;
    if ((rc = first.EdgeLengthSewing(&brep, 20, a, b)) != 1000)
      return "EdgeLengthSewing: " + Refusal(rc);
  }
  double t = brep.GetTolerance() / 10;
  uint32_t sewn = 0;
  for (int k = 1; t < 10 * brep.GetTolerance(); ++k, t *= 4) {
    QkSew pass(callBack, t, 0, 0);
    pass.m_word4 = 1;
    pass.m_word6 = k > 2 ? 1 : 0;
    double low = 0, high = 0;
    sewn = 0;
    if ((rc = pass.DoSewing(&brep, nullptr, nullptr, a, sewn, low, high)) != 1000)
      return "DoSewing: " + Refusal(rc);
    if (sewn == 0) break;
  }
  if (sewn != 0) {
    int flipped = 0;
    QkTimerCallback timer;
    brep.OrientTrimmedSurfaces(1, flipped, 1, &timer);
  }
  if ((rc = brep.ValidatePointers()) != 1000) return "ValidatePointers: " + Refusal(rc);
  if ((rc = brep.FindAndSetInfiniteRegion(nullptr)) != 1000)
    return "FindAndSetInfiniteRegion: " + Refusal(rc);
  return "";
}

struct Sewn {
  std::string why;  // empty when built and measured
  bool solid = false;
  uint32_t faces = 0, regions = 0;
  qkcheck::BrepCheck check;
};

Sewn SewBody(const QkContext& context, const ZvsatKernelBody& body, bool uv, double tolerance) {
  Sewn result;
  qkos_ClearTrace();
  BrepPtr all(new (context) QkBrep());
  if (!all) {
    result.why = "out of memory";
    return result;
  }
  all->SetTolerance(tolerance);
  for (size_t f = 0; f < body.faces.size() && result.why.empty(); ++f) {
    BrepPtr one(new (context) QkBrep());
    if (!one) {
      result.why = "out of memory";
      break;
    }
    one->SetTolerance(tolerance);
    result.why = BuildFace(context, body, f, uv, tolerance, *one);
    if (result.why.empty()) {
      const std::string ready = Ready(context, *one, tolerance);
      if (!ready.empty()) result.why = body.faces[f].name + ": " + ready;
    }
    if (result.why.empty()) {
      const int32_t rc = all->MergeBrep(one.get(), 0, 0, 0);
      if (rc != 1000) result.why = "MergeBrep: " + Refusal(rc);
    }
  }
  if (result.why.empty()) result.why = Sew(*all);
  if (result.why.empty()) {
    QkTA<QkFace*> faces;
    QkTA<QkRegion*> regions;
    all->GetFaces(faces);
    all->GetRegions(regions);
    result.faces = faces.GetSize();
    result.regions = regions.GetSize();
    result.solid = all->IsManifoldSolid() != 0;
    result.check = qkcheck::CheckBrep(*all);
  }
  qkos_ClearTrace();
  return result;
}

// Whether zvsat ksolid leaves the body out as non-manifold (an edge with more than two uses in
// its shells). Such a body is neither built by it nor left to the face builders: there is
// nothing to compare a sewn one with, so it is not sewn.
bool NonManifold(const ZvsatKernelBody& body) {
  std::map<int, int> uses;
  for (const auto& shell : body.shells)
    for (int f : shell.faces)
      for (const auto& loop : body.faces[f].loops)
        for (const auto& use : loop)
          if (++uses[use.first] > 2) return true;
  return false;
}

bool CheckBody(const ZvsatArgs& args) { return ZvsatCheckBodyOption(args, "ksew"); }

int Ksew(const ZvsatArgs& args) {
  const std::string& path = args.files[0];
  const int only = ZvsatBodyOption(args);
  const bool uv = args.Has("--uv");
  ZvsatGexaSatContents contents;
  const ZvResultCode rc = ZvsatGexaReadSatObjects(path, kZvGexaSatLogName, contents);
  if (rc != ZV_OK) return ZvsatFailure("reading", path.c_str(), rc);
  ZvsatGexaFlatObjects flat;
  const ZvResultCode flattened = ZvsatGexaFlattenAssemblies(contents, flat);
  if (flattened != ZV_OK)
    return ZvsatFailure("taking apart the assemblies of", path.c_str(), flattened);

  QkContext context;
  unsigned bodies = 0, sewnBodies = 0, closed = 0, agreeing = 0, lost = 0, left = 0;
  unsigned unknown = 0;
  for (const auto& entry : flat.objects) {
    if (only >= 0 && ZvsatRecordOfName(entry.first) != only) continue;
    ZvsatKernelBody body;
    if (!body.Make(context, *entry.second)) continue;
    ++bodies;
    const double tolerance = 1e-7 * std::fmax(1.0, body.Size());
    const bool faceBuilders = body.faces.size() == 1 && body.faces[0].loops.empty();
    // This road copies the body's geometry; zvsat ksolid's takes it, so it runs second.
    Sewn sewn;
    if (!faceBuilders && NonManifold(body))
      sewn.why = "non-manifold, not sewn";
    else
      sewn = SewBody(context, body, uv, tolerance);
    const ZvsatKsolidResult solid = ZvsatBuildKsolid(context, body, tolerance);
    // Compared with zvsat ksolid's body where that is built valid; where its validity is unknown,
    // what the comparison finds cannot be confirmed either way.
    const bool reference = solid.outcome == ZvsatKsolidResult::kBuilt;
    const bool unknownReference = solid.outcome == ZvsatKsolidResult::kUnchecked;
    std::string line;
    bool bad = false, unconfirmed = false;
    if (!faceBuilders && solid.outcome == ZvsatKsolidResult::kLeftOut) {
      line = "left out: " + solid.line;
      ++left;
    } else if (!sewn.why.empty()) {
      line = "failed: " + sewn.why;
      bad = reference;
      unconfirmed = unknownReference;
    } else {
      ++sewnBodies;
      const qkcheck::BrepCheck& check = sewn.check;
      const qkcheck::BrepCheck::Validity validity = check.GetValidity();
      const double own = check.solid ? check.nativeVolume : check.nativeArea;
      line = "faces " + std::to_string(sewn.faces) + ", regions " +
             std::to_string(sewn.regions) + (sewn.solid ? ", manifold solid" : ", open") +
             ", " + ZvsatValidityWord(validity);
      line += ", " + ZvsatBothMeasures(check, "%.10g");
      line += ", relative difference " + Number(check.RelativeDifference());
      // OCCT's measure agrees with the native one, or did not finish within the time limit, or
      // was not had beside a validity OCCT did not give either.
      const bool agrees = check.RelativeDifference() <= 1e-6 || check.occtTimedOut ||
                          (validity == qkcheck::BrepCheck::Validity::kUnknown &&
                           !check.HasOcctMeasure());
      if (sewn.solid && check.valid && agrees) ++closed;
      if (reference || unknownReference) {
        const double theirs =
            solid.check.solid ? solid.check.nativeVolume : solid.check.nativeArea;
        const double diff = std::fabs(own - theirs) / std::fmax(std::fabs(theirs), 1e-300);
        line += ", from ksolid " + Number(diff);
        const bool differs = validity == qkcheck::BrepCheck::Validity::kNotValid ||
                             check.solid != solid.check.solid || sewn.solid != solid.solid ||
                             sewn.faces != solid.faces || !(diff <= 1e-6) || !agrees;
        bad = reference && differs;
        unconfirmed =
            unknownReference || (!differs && validity == qkcheck::BrepCheck::Validity::kUnknown);
        if (!bad && !unconfirmed) ++agreeing;
        if (sewn.faces != solid.faces)
          line += " (ksolid has " + std::to_string(solid.faces) + " faces)";
      }
      if (!check.problem.empty()) line += " (" + check.problem + ")";
    }
    if (unknownReference) line += " (ksolid's validity unknown: " + solid.check.problem + ")";
    if (bad) {
      ++lost;
      line += " [differs from ksolid]";
    }
    if (unconfirmed) ++unknown;
    std::printf("record %s %s: %s\n", entry.first.c_str(),
                ZvsatGexaMajorName(entry.second->GetMajorType()), line.c_str());
    std::fflush(stdout);
  }
  if (only >= 0 && bodies == 0) {
    std::fprintf(stderr, "zvsat ksew: %s has no body record %d\n", path.c_str(), only);
    return 1;
  }
  std::printf("ksew: %u bodies, %u sewn of which %u closed and valid, %u as ksolid builds them, "
              "%u differing from ksolid, %u left out%s\n",
              bodies, sewnBodies, closed, agreeing, lost, left, ZvsatUnknownCount(unknown).c_str());
  std::fflush(stdout);
  if (lost != 0)
    std::fprintf(stderr, "zvsat ksew: %u bodies of %s differ from what zvsat ksolid builds\n",
                 lost, path.c_str());
  if (unknown != 0) ZvsatUnconfirmed("ksew", unknown, "bodies", path);
  return lost != 0 || unknown != 0 ? 1 : 0;
}

}  // namespace

ZvsatCommand ZvsatKsewCommand() {
  return {"ksew", "FILE.sat", 1, 1,
          "kernel solids built face by face, sewn and compared with those of ksolid",
          {{"--uv", nullptr, "build the faces from their loops dropped onto their surfaces"},
           {"--body", "N", "only the body of record N"}},
          CheckBody, Ksew};
}
