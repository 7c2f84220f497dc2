// zvsat ruvo repair FILE.sat [--tol T]: each body built and readied as zvsat ksolid does, then
// put through the rest of the import's repair of whole B-reps with the trimming tools at the
// working tolerance g (the file's resabs, or T): SplitAtPoles; per face the UV trim curves
// where missing, FixMisplacedEdgeOnSeam and FixTrimLoopOrder; CheckFaces(faces, g, g),
// AdjustBrepTolerance, ValidatePointers and FindAndSetInfiniteRegion; then checked and measured
// as zvsat ksolid measures it.
//
// Prints per body the faces before and after, the pole splits, the seam curves moved, the
// loops reordered, the flips (warning 2338), each step's code, then zvsat ksolid's measures.
// Bodies that zvsat ksolid leaves out are left out here too. The closing line counts as zvsat
// ksolid's, and the bodies of unknown validity apart (", N of unknown validity", only when there
// are any). Exits 1 when the file cannot be read, or when a built body fails a step or the check,
// or its volumes (areas) differ by more than 1e-6 relative, or its validity is unknown (it could
// not be confirmed; stderr names these apart).
//
// The driver has one "ruvo" command: this file joins the repair to zvsat ruvo intersect.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ZvGexaSatRead.h"
#include "ZvRuvoTrimmingTools.h"
#include "ZvSatFile.h"
#include "ZvsatCommand.h"
#include "ZvsatGexa.h"
#include "ZvsatGexaSatObjects.h"
#include "ZvsatKernelGeometry.h"
#include "ZvsatKsolid.h"
#include "ZvsatMeasures.h"
#include "qk/QkBrep.h"
#include "qk/QkContext.h"
#include "qk/qkos.h"

namespace {

using Tools = ZvRuvoTrimmingTools;

// The repairs of one readied body at the working tolerance.
class RepairStep : public ZvsatKsolidStep {
 public:
  explicit RepairStep(double g) : m_g(g) {}

  bool Run(const QkContext& context, QkBrep& brep, std::string& text) override {
    ran = true;
    qkos_ClearTrace();
    QkTA<QkFace*> faces;
    QkTA<QkEdge*> edges;
    brep.GetFaces(faces);
    brep.GetEdges(edges);
    const uint32_t facesBefore = faces.GetSize(), edgesBefore = edges.GetSize();

    Step("SplitAtPoles", Tools::SplitAtPoles(context, m_g, &brep));
    edges.SetSize(0);
    brep.GetEdges(edges);
    const uint32_t poleSplits = edges.GetSize() - edgesBefore;

    int32_t uv = 1000, seam = 1000, order = 1000;
    uint32_t seamMoves = 0, reordered = 0;
    for (uint32_t i = 0; i < faces.GetSize() && m_ok; ++i) {
      QkFace* face = faces[i];
      int changed = 0;
      if (!Tools::AreUVCurvesPresent(face)) Keep(uv, Tools::CreateUVTrimCurves(face));
      Keep(seam, Tools::FixMisplacedEdgeOnSeam(face, changed));
      seamMoves += changed ? 1 : 0;
      changed = 0;
      Keep(order, Tools::FixTrimLoopOrder(face, changed));
      reordered += changed ? 1 : 0;
    }
    Step("CreateUVTrimCurves", uv);
    Step("FixMisplacedEdgeOnSeam", seam);
    Step("FixTrimLoopOrder", order);
    uint32_t flips = 0;
    for (const QkosTraceEntry& e : qkos_GetTrace())
      if (e.code == 2338) ++flips;

    // Faces that the loop order split off take part in the checks.
    faces.SetSize(0);
    brep.GetFaces(faces);
    if (m_ok) Step("CheckFaces", Tools::CheckFaces(faces, m_g, m_g));
    if (m_ok) Step("AdjustBrepTolerance", Tools::AdjustBrepTolerance(&brep));
    if (m_ok) Step("ValidatePointers", brep.ValidatePointers());
    if (m_ok) Step("FindAndSetInfiniteRegion", brep.FindAndSetInfiniteRegion(nullptr));

    text = "faces " + std::to_string(facesBefore) + " -> " + std::to_string(faces.GetSize()) +
           ", pole splits " + std::to_string(poleSplits) + ", seam curves moved " +
           std::to_string(seamMoves) + ", loops reordered " + std::to_string(reordered) +
           ", flips " + std::to_string(flips) + ";" + m_steps;
    if (!m_ok) text = "repair " + text;
    failedStep = !m_ok;
    return m_ok;
  }

  bool ran = false;
  bool failedStep = false;

 private:
  static void Keep(int32_t& first, int32_t code) {
    if (first == 1000) first = code;
  }
  void Step(const char* name, int32_t code) {
    m_steps += std::string(" ") + name + " " + std::to_string(code);
    if (code != 1000) m_ok = false;
  }

  double m_g;
  bool m_ok = true;
  std::string m_steps;
};

bool ParseTolerance(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  return *text && *end == 0 && std::isfinite(value) && value > 0;
}

bool CheckRepair(const ZvsatArgs& args) {
  if (args.Value("--samples")) {
    std::fprintf(stderr, "zvsat ruvo repair: --samples is an option of ruvo intersect\n");
    return false;
  }
  double tolerance = 0;
  const char* tol = args.Value("--tol");
  if (tol && !ParseTolerance(tol, tolerance)) {
    std::fprintf(stderr, "zvsat ruvo repair: --tol takes a positive number, not '%s'\n", tol);
    return false;
  }
  return true;
}

int RunRepair(const ZvsatArgs& args) {
  const std::string& path = args.files[1];
  ZvSatFile file;
  ZvResultCode rc = ZvsatReadSatFile(path.c_str(), file);
  if (rc != ZV_OK) return ZvsatFailure("reading", path.c_str(), rc);
  double g = file.GetHeader().m_resabs > 0 ? file.GetHeader().m_resabs : 1e-6;
  if (args.Value("--tol")) ParseTolerance(args.Value("--tol"), g);
  ZvsatGexaSatContents contents;
  rc = ZvsatGexaReadSatObjects(path, kZvGexaSatLogName, contents);
  if (rc != ZV_OK) return ZvsatFailure("reading", path.c_str(), rc);
  ZvsatGexaFlatObjects flat;
  rc = ZvsatGexaFlattenAssemblies(contents, flat);
  if (rc != ZV_OK) return ZvsatFailure("taking apart the assemblies of", path.c_str(), rc);

  QkContext context;
  unsigned bodies = 0, manifold = 0, good = 0, failed = 0, unbuilt = 0, skipped = 0;
  unsigned unmeasured = 0, unknown = 0;
  for (const auto& entry : flat.objects) {
    ZvsatKernelBody body;
    if (!body.Make(context, *entry.second)) continue;
    ++bodies;
    const double tolerance = 1e-7 * std::fmax(1.0, body.Size());
    RepairStep step(g);
    const ZvsatKsolidResult result = ZvsatBuildKsolid(context, body, tolerance, &step);
    if (result.outcome == ZvsatKsolidResult::kLeftOut) {
      ++skipped;
    } else if (result.outcome == ZvsatKsolidResult::kFailed) {
      // A body that could not be built or readied is zvsat ksolid's failure, not a repair's.
      if (step.ran)
        ++failed;
      else
        ++unbuilt;
    } else if (result.outcome == ZvsatKsolidResult::kUnchecked) {
      ++unknown;
    }
    if (result.solid) {
      ++manifold;
      if (result.good) ++good;
    }
    if (result.unmeasured) ++unmeasured;
    std::printf("record %s %s: %s\n", entry.first.c_str(),
                ZvsatGexaMajorName(entry.second->GetMajorType()), result.line.c_str());
    std::fflush(stdout);
  }
  std::printf("ruvo repair: %u bodies, %u closed manifold of which %u valid with agreeing "
              "volumes, %u failed a repair step or the check, %u not built, %u left out, %u "
              "valid measured natively only%s\n",
              bodies, manifold, good, failed, unbuilt, skipped, unmeasured,
              ZvsatUnknownCount(unknown).c_str());
  std::fflush(stdout);
  if (failed != 0)
    std::fprintf(stderr, "zvsat ruvo repair: %u bodies of %s failed a repair step or the check\n",
                 failed, path.c_str());
  if (unknown != 0) ZvsatUnconfirmed("ruvo repair", unknown, "bodies", path);
  return failed != 0 || unknown != 0 ? 1 : 0;
}

// The intersect row, kept for its own subcommand.
const ZvsatCommand& Intersect() {
  static const ZvsatCommand command = ZvsatRuvoCommand();
  return command;
}

bool Check(const ZvsatArgs& args) {
  if (args.files[0] == "repair") return CheckRepair(args);
  if (args.files[0] == "intersect") {
    if (args.Value("--tol")) {
      std::fprintf(stderr, "zvsat ruvo intersect: --tol is an option of ruvo repair\n");
      return false;
    }
    return Intersect().check(args);
  }
  std::fprintf(stderr, "zvsat ruvo: unknown subcommand '%s' (intersect, repair)\n",
               args.files[0].c_str());
  return false;
}

int Run(const ZvsatArgs& args) {
  return args.files[0] == "repair" ? RunRepair(args) : Intersect().run(args);
}

}  // namespace

ZvsatCommand ZvsatRuvoCommands() {
  ZvsatCommand command = Intersect();
  command.files = "intersect|repair FILE.sat";
  static const std::string summary =
      std::string(Intersect().summary) +
      "; repair: each body built as ksolid builds it, repaired with the trimming tools, "
      "checked and measured";
  command.summary = summary.c_str();
  command.options.push_back({"--tol", "T", "repair: the working tolerance (default resabs)"});
  command.check = Check;
  command.run = Run;
  return command;
}
