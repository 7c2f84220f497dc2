// zvsat import FILE.sat [--units U] [--scale S] [--tolerance-scale F] [--sew] [--dedup] [--group]
// [--colour-sort] [--instances]: the file read through CImportData::ImportFile as the host reads
// it, by default without unit conversion (target units 10, scale 1: volumes in the file's own
// units), in a fresh kernel context, with the host's progress object over a double (shown on
// stderr when that is a terminal). Prints the result code and its text, the scale, the file's
// units, the count of B-reps read from the file, the counts of points, curves, surfaces,
// instances and layers; for each B-rep its faces, shells, regions, solid or open, whether it is a
// manifold solid, whether the kernel stand-in's check finds it valid ("valid 1", "valid 0", or
// "valid unknown" where OCCT's validity check did not finish within the driver's time limit or
// could not run, the problem then saying which and within how long), its volume (its area when
// open) with whose it is, "(OCCT)" or, where OCCT's measure did not finish within the driver's
// time limit, "(native)" (the problem then says so), and its coloured faces; then "solids: N
// valid: V", with " unknown: U" after it for the U solids of unknown validity (none: nothing).
// The import writes its log "VintrelTrans_SAT_Log.msg" into the current folder. When the import
// fails: "reason: " and why, as the library traced it, and exit 1.
#include "ZvsatImport.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "qk/QkAObject.h"
#include "qk/QkAssembly.h"
#include "qk/QkAttribute.h"
#include "qk/QkBrep.h"
#include "qk/QkCurve.h"
#include "qk/QkSurface.h"
#include "qk/qkos.h"
#include "CDecimalTrackerInterface.h"
#include "ZvFailureReason.h"
#include "QkBrepCheck.h"
#include "ZvsatCommand.h"
#include "ZvsatMeasures.h"

namespace {

// The host's tracker, shown as a percentage on stderr after every call.
class ShownTracker : public CDecimalTrackerInterface {
 public:
  ShownTracker(double& value, bool show)
      : CDecimalTrackerInterface(0.0, 100.0, value), m_value(value), m_show(show) {}
  ZvResultCode Heartbeat() override { return Show(CDecimalTrackerInterface::Heartbeat()); }
  ZvResultCode StartCountdown(uint32_t count) override {
    return Show(CDecimalTrackerInterface::StartCountdown(count));
  }
  ZvResultCode Tick() override { return Show(CDecimalTrackerInterface::Tick()); }
  ZvResultCode EndCountdown() override {
    return Show(CDecimalTrackerInterface::EndCountdown());
  }
  ~ShownTracker() override {
    if (m_shown) std::fprintf(stderr, "\r%20s\r", "");
  }

 private:
  ZvResultCode Show(ZvResultCode rc) {
    if (m_show) {
      if (m_value >= 0.0)
        std::fprintf(stderr, "\rimporting %5.1f%%", m_value);
      else
        std::fprintf(stderr, "\rimporting ...   ");
      m_shown = true;
    }
    return rc;
  }
  double& m_value;
  bool m_show;
  bool m_shown = false;
};

constexpr uint32_t kColourAttribute = 100;

bool ParseDouble(const char* text, double& value) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtod(text, &end);
  return *end == '\0' && errno == 0 && std::isfinite(value);
}

bool ParseUnits(const char* text, int32_t& units) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (*end != '\0' || v < 0 || v > 10) return false;
  units = static_cast<int32_t>(v);
  return true;
}

bool Check(const ZvsatArgs& args) {
  int32_t units = 0;
  double value = 0.0;
  if (const char* u = args.Value("--units"); u && !ParseUnits(u, units)) {
    std::fprintf(stderr, "zvsat import: --units takes a unit code 0 to 10, not \"%s\"\n", u);
    return false;
  }
  for (const char* option : {"--scale", "--tolerance-scale"}) {
    const char* v = args.Value(option);
    if (v && (!ParseDouble(v, value) || value == 0.0)) {
      std::fprintf(stderr, "zvsat import: %s takes a finite number other than 0, not \"%s\"\n",
                   option, v);
      return false;
    }
  }
  return true;
}

const char* CodeText(int32_t code) {
  if (code == 1000) return "success";
  const char* text = ZvLookupErrorMessage(code);
  return text && *text ? text : "failure";
}

int Import(const ZvsatArgs& args) {
  const char* path = args.files[0].c_str();
  CImportData request;
  if (const char* u = args.Value("--units")) ParseUnits(u, request.targetUnits);
  if (const char* s = args.Value("--scale")) ParseDouble(s, request.userScale);
  if (const char* t = args.Value("--tolerance-scale")) ParseDouble(t, request.toleranceScale);
  request.sewOpenBreps = args.Has("--sew") ? 1 : 0;
  request.removeDuplicateFaces = args.Has("--dedup") ? 1 : 0;
  request.groupFaces = args.Has("--group") ? 1 : 0;
  request.colourSort = args.Has("--colour-sort") ? 1 : 0;
  request.skipInstances = args.Has("--instances") ? 0 : 1;

  ZvsatImported imported;
  const int32_t code = ZvsatImportFile(path, request, isatty(STDERR_FILENO) != 0, imported);
  std::printf("file: %s\n", path);
  std::printf("log: %s (in the current folder)\n", kZvImportLogName);
  std::printf("result: %d %s\n", code, CodeText(code));
  if (code != 1000) {
    std::printf("reason: %s\n", imported.reason.c_str());
    std::fprintf(stderr, "zvsat: import %s failed: result %d: %s: %s (see %s)\n", path, code,
                 CodeText(code), imported.reason.c_str(), kZvImportLogName);
    return 1;
  }
  std::printf("scale: %.17g\n", imported.scale);
  std::printf("file units: %d\n", request.fileUnits);
  std::printf("brepCount: %u\n", imported.brepCount);
  std::printf("points: %u curves: %u surfaces: %u instances: %u layers: %u\n",
              imported.points.GetSize(), imported.curves.GetSize(), imported.surfaces.GetSize(),
              imported.instances.GetSize(), imported.layerNames.GetSize());
  uint32_t solids = 0, valid = 0, unknown = 0;
  for (uint32_t i = 0; i < imported.breps.GetSize(); ++i) {
    const ZvsatBrepSummary s = ZvsatSummarise(*imported.breps[i]);
    const qkcheck::BrepCheck::Validity validity = s.check.GetValidity();
    std::printf("brep %u: faces %u shells %u regions %u %s manifold %d valid %s %s "
                "coloured faces %u%s%s\n",
                i, s.faces, s.shells, s.regions, s.solid ? "solid" : "open", s.manifold ? 1 : 0,
                ZvsatValidityWord(validity, {"1", "0", "unknown"}),
                ZvsatShownMeasure(s.check, "%.12g").c_str(), s.colouredFaces,
                s.check.problem.empty() ? "" : " problem: ", s.check.problem.c_str());
    if (s.solid) {
      ++solids;
      if (validity == qkcheck::BrepCheck::Validity::kValid) ++valid;
      if (validity == qkcheck::BrepCheck::Validity::kUnknown) ++unknown;
    }
  }
  std::printf("solids: %u valid: %u", solids, valid);
  if (unknown != 0) std::printf(" unknown: %u", unknown);
  std::printf("\n");
  return 0;
}

}  // namespace

ZvsatImported::ZvsatImported() : context(std::make_unique<QkContext>()) {}

ZvsatImported::~ZvsatImported() {
  for (uint32_t i = 0; i < brepCount && i < breps.GetSize(); ++i) delete breps[i];
  for (uint32_t i = 0; i < instances.GetSize(); ++i) delete instances[i];
  for (uint32_t i = 0; i < curves.GetSize(); ++i) delete curves[i];
  for (uint32_t i = 0; i < surfaces.GetSize(); ++i) delete surfaces[i];
  for (uint32_t i = 0; i < layerNames.GetSize(); ++i)
    if (layerNames[i]) qkos_Free(layerNames[i], context->GetMemPool());
  breps.ReSet();
  instances.ReSet();
  curves.ReSet();
  surfaces.ReSet();
  layerNames.ReSet();
}

int32_t ZvsatImportFile(const char* path, CImportData& request, bool showProgress,
                        ZvsatImported& out) {
  double progress = 0.0;
  ShownTracker tracker(progress, showProgress);
  const ZvFailureReason why;
  out.code = request.ImportFile(*out.context, path, tracker, &out.points, &out.curves,
                                &out.surfaces, out.breps, out.polyBreps, out.brepCount,
                                out.instances, out.scale, &out.layerNames, 0);
  out.reason.clear();
  if (out.code != 1000) {
    const ZvStdString reason = why.Text(out.code);
    if (reason.IsOkay() == ZV_OK) out.reason = reason.c_str();
  }
  return out.code;
}

bool ZvsatColour(const QkAObject& object, QkVector3d& colour) {
  const QkAttribute* a = object.FindAttribute(kColourAttribute);
  if (a == nullptr || a->GetNumDoubleElements() < 3) return false;
  const double* v = a->GetDoubleElementsAddress();
  colour = QkVector3d(v[0], v[1], v[2]);
  return true;
}

ZvsatBrepSummary ZvsatSummarise(const QkBrep& brep) {
  ZvsatBrepSummary s;
  QkTA<QkFace*> faces;
  brep.GetFaces(faces);
  s.faces = faces.GetSize();
  QkTA<QkRegion*> regions;
  brep.GetRegions(regions);
  s.regions = regions.GetSize();
  for (uint32_t r = 0; r < regions.GetSize(); ++r) {
    QkTA<QkShell*> shells;
    regions[r]->GetShells(shells);
    s.shells += shells.GetSize();
    if (!regions[r]->IsInfinite() && !regions[r]->IsVoid()) s.solid = true;
  }
  QkVector3d colour;
  for (uint32_t f = 0; f < faces.GetSize(); ++f)
    if (ZvsatColour(*faces[f], colour)) ++s.colouredFaces;
  s.bodyColoured = ZvsatColour(brep, s.bodyColour);
  s.manifold = brep.IsManifoldSolid() != 0;
  s.check = qkcheck::CheckBrep(brep, qkcheck::Measures::kSummary);
  qkos_ClearTrace();
  return s;
}

ZvsatCommand ZvsatImportCommand() {
  return {"import", "FILE.sat", 1, 1,
          "the file read through the library's import entry; its B-reps, solids and volumes",
          {{"--units", "U", "target unit code (0 inches ... 9 microinches, 10 none: default)"},
           {"--scale", "S", "extra scale factor (default 1)"},
           {"--tolerance-scale", "F", "factor on the file's tolerance (default 1)"},
           {"--sew", nullptr, "sew open B-reps"},
           {"--dedup", nullptr, "remove duplicate faces"},
           {"--group", nullptr, "merge trimmed surfaces and B-reps through a face sorter"},
           {"--colour-sort", nullptr, "the face sorter groups faces by colour"},
           {"--instances", nullptr, "collect assembly instances"}},
          Check, Import};
}
