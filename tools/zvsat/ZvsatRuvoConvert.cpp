// zvsat ruvo convert FILE.sat [--loose-faces] [--explode] [--no-rescue] [--surfaces] [--log LOG]:
// the import's main road as the host gets it. FILE is read through ZvGexaSatRead into the
// importer receptacle, whose driver converts every object and hands the kernel objects to a
// recording receptacle. Its queries follow the flags: by default solids stay whole and are not
// exploded (--loose-faces makes every face its own object, --explode every solid one exploded
// B-rep), the faces of a failed solid are rescued (--no-rescue: not), the components of a failed
// trim are made, and untrimmed surfaces arrive as one-face B-reps (--surfaces: as surfaces).
// The option and count blocks and the entity lines go to LOG ("ZvRuvoProbe.msg" here).
//
// Prints in arrival order each Pass call (its kind and identifier) and each PassException (its
// kind and code); per B-rep its faces, shells, regions, whether it is a solid or open, its tag
// 9515, ValidatePointers, the check entry's validity ("valid", "not valid", or "validity unknown"
// where OCCT's validity check did not finish within the driver's time limit or could not run, the
// reason in brackets at the end), volume (area when open) with whose it is ("(OCCT)", or
// "(native)" where OCCT's did not finish within the driver's time limit) and box; then the count
// lines of the log and a closing line of counts, the B-reps of unknown validity apart from the
// valid ones (", N of unknown validity", only when there are any). Exits 1 when the read fails
// (the log's reason on stderr), else 0.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "QkBrepCheck.h"
#include "ZvGexaImporterToRuvoReceptacle.h"
#include "ZvGexaSatRead.h"
#include "ZvGexaStack.h"
#include "ZvIdentifier.h"
#include "ZvMessageLogger.h"
#include "ZvOptions.h"
#include "ZvRuvoAttributes.h"
#include "ZvRuvoReceptacleInterface.h"
#include "ZvsatCommand.h"
#include "ZvsatMeasures.h"
#include "qk/QkAttribute.h"
#include "qk/QkBrep.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkExtent3d.h"
#include "qk/QkSurface.h"
#include "qk/qkos.h"

namespace {

// The last three texts that the failure trace holds for the code since the last call; the trace
// is then cleared.
std::string TraceSince(ZvResultCode code) {
  std::vector<std::string> texts;
  for (const QkosTraceEntry& e : qkos_GetTrace())
    if (e.code == code && !e.text.empty()) texts.push_back(e.file + " " + e.text);
  qkos_ClearTrace();
  std::string text;
  for (size_t i = texts.size() > 3 ? texts.size() - 3 : 0; i < texts.size(); ++i)
    text += (text.empty() ? "" : "; ") + texts[i];
  return text;
}

std::string Name(const ZvAbstractIdentifier& id) {
  ZvStdString name = id.GetName();
  return name.IsOkay() == ZV_OK && name.c_str()[0] ? name.c_str() : "-";
}

// The receptacle whose queries follow the flags; prints what it is given and deletes it.
class ProbeReceptacle : public ZvRuvoReceptacleInterface {
 public:
  bool looseFaces = false, explode = false, rescue = true, surfacesAsBreps = true;
  unsigned breps = 0, solids = 0, valid = 0, unknown = 0, exceptions = 0;

  bool ShouldMakePoints() const override { return true; }
  bool ShouldMakeCurves() const override { return true; }
  bool ShouldMakeSurfaces() const override { return true; }
  bool ShouldMakeBreps() const override { return true; }
  bool ShouldAllSurfacesBeBreps() const override { return surfacesAsBreps; }
  bool ShouldAllSolidsBeSolids() const override { return !looseFaces; }
  bool ShouldAllSolidsBeExploded() const override { return explode; }
  bool ShouldMakeComponentsOfFailedTrim() const override { return true; }
  bool ShouldMakeFacesOfFailedBrep() const override { return rescue; }
  bool ShouldPassExtendedCurves() const override { return false; }
  bool ShouldOverride3DTolerance(double&) const override { return false; }

  using ZvRuvoReceptacleInterface::PassEntityCounts;
  using ZvRuvoReceptacleInterface::PassPoint;
  ZvResultCode PassPoint(const ZvAbstractIdentifier& id, const QkVector3d& p) override {
    std::printf("PassPoint %s (%g, %g, %g)\n", Name(id).c_str(), p.x, p.y, p.z);
    return ZV_OK;
  }
  ZvResultCode PassCoordinateSystem(const ZvAbstractIdentifier& id, const QkVector3d&,
                                    const QkVector3d&, const QkVector3d&, const QkVector3d&,
                                    ZvStdVector<QkAttribute*>& attributes) override {
    std::printf("PassCoordinateSystem %s\n", Name(id).c_str());
    for (QkAttribute* a : attributes) delete a;
    return ZV_OK;
  }
  ZvResultCode PassCurve(const ZvAbstractIdentifier& id,
                         ZvStdVector<QkBSplineCurve*>& curves) override {
    std::printf("PassCurve %s: %u pieces\n", Name(id).c_str(), curves.size());
    for (QkBSplineCurve* c : curves) delete c;
    return ZV_OK;
  }
  ZvResultCode PassSurface(const ZvAbstractIdentifier& id, QkSurface* surface) override {
    std::printf("PassSurface %s\n", Name(id).c_str());
    delete surface;
    return ZV_OK;
  }
  ZvResultCode PassTrimmedSurface(const ZvAbstractIdentifier& id, QkBrep* brep) override {
    return Report("PassTrimmedSurface", id, brep);
  }
  ZvResultCode PassBrep(const ZvAbstractIdentifier& id, QkBrep* brep) override {
    return Report("PassBrep", id, brep);
  }
  ZvResultCode PassException(const ZvAbstractIdentifier& id, ZvMessageEntityType kind,
                             ZvResultCode code) override {
    ++exceptions;
    const std::string trace = TraceSince(code);
    std::printf("PassException %s: kind %d, code %d%s%s\n", Name(id).c_str(),
                static_cast<int>(kind), static_cast<int>(code), trace.empty() ? "" : ": ",
                trace.c_str());
    return ZV_OK;
  }

 private:
  ZvResultCode Report(const char* what, const ZvAbstractIdentifier& id, QkBrep* brep) {
    ++breps;
    qkos_ClearTrace();
    const QkContext& context = *brep->GetContext();
    QkTA<QkRegion*> regions(context);
    brep->GetRegions(regions);
    unsigned bounded = 0, shells = 0;  // every region, the infinite one too
    for (uint32_t i = 0; i < regions.GetSize(); ++i) {
      QkTA<QkShell*> held(context);
      regions.GetDataArray()[i]->GetShells(held);
      shells += held.GetSize();
      ++bounded;
    }
    const QkAttribute* tag = brep->FindAttribute(ZV_ATTRIBUTE_GEXA_TYPE);
    const int tagValue =
        tag && tag->GetNumLongElements() ? tag->GetLongElementsAddress()[0] : -1;
    const int32_t pointers = brep->ValidatePointers();
    const qkcheck::BrepCheck check = qkcheck::CheckBrep(*brep, qkcheck::Measures::kSummary);
    QkExtent3d box;
    const int32_t boxed = brep->CalculateBoundingBox(box, 1);
    const qkcheck::BrepCheck::Validity validity = check.GetValidity();
    if (check.solid) ++solids;
    if (pointers == ZV_OK && validity == qkcheck::BrepCheck::Validity::kValid) ++valid;
    if (pointers == ZV_OK && validity == qkcheck::BrepCheck::Validity::kUnknown) ++unknown;
    std::printf("%s %s: %u faces, %u shells, %u regions, %s, tag %s, pointers %d, %s", what,
                Name(id).c_str(), check.faces, shells, bounded, check.solid ? "solid" : "open",
                tag ? std::to_string(tagValue).c_str() : "none", static_cast<int>(pointers),
                ZvsatValidityWord(validity));
    std::printf(", %s", ZvsatShownMeasure(check, "%.10g").c_str());
    if (boxed == ZV_OK)
      std::printf(", box (%.6g, %.6g, %.6g) (%.6g, %.6g, %.6g)", box.GetMin().x,
                  box.GetMin().y, box.GetMin().z, box.GetMax().x, box.GetMax().y, box.GetMax().z);
    if (!check.problem.empty()) std::printf(" [%s]", check.problem.c_str());
    std::printf("\n");
    delete brep;
    return ZV_OK;
  }
};

// The file logger, which also keeps the count lines of the summary.
class ProbeLogger : public ZvMessageLogger {
 public:
  ProbeLogger(const char* path) : ZvMessageLogger(path, false) {}
  using ZvMessageLogger::Send;
  ZvResultCode Send(ZvMessageSeverityClass severity, const ZvStdString& text) override {
    if (severity == ZvSeveritySummary && text.IsOkay() == ZV_OK &&
        std::strstr(text.c_str(), " found ") != nullptr)
      counts.push_back(text.c_str());
    return ZvMessageLogger::Send(severity, text);
  }
  std::vector<std::string> counts;
};

bool CheckConvert(const ZvsatArgs& args) {
  if (args.files.size() != 2) {
    std::fprintf(stderr, "zvsat ruvo convert: one FILE.sat\n");
    return false;
  }
  if (args.Has("--samples")) {
    std::fprintf(stderr, "zvsat ruvo convert: --samples belongs to intersect\n");
    return false;
  }
  if (args.Has("--loose-faces") && args.Has("--explode")) {
    std::fprintf(stderr, "zvsat ruvo convert: --loose-faces and --explode exclude each other\n");
    return false;
  }
  return true;
}

int RunConvert(const ZvsatArgs& args) {
  const std::string& path = args.files[1];
  const char* logPath = args.Value("--log") ? args.Value("--log") : "ZvRuvoProbe.msg";
  ProbeReceptacle receptacle;
  receptacle.looseFaces = args.Has("--loose-faces");
  receptacle.explode = args.Has("--explode");
  receptacle.rescue = !args.Has("--no-rescue");
  receptacle.surfacesAsBreps = !args.Has("--surfaces");
  QkContext context;
  ZvResultCode rc;
  std::vector<std::string> counts;
  {
    ProbeLogger logger(logPath);
    ZvGexaStack stack;
    ZvImportOptions options;
    ZvGexaImporterToRuvoReceptacle importer(context, logger, receptacle, nullptr);
    rc = importer.ReportOptions();
    if (rc == ZV_OK)
      rc = ZvGexaSatRead(ZvStdString(path.c_str()), nullptr, stack(), importer, logger, options,
                         nullptr);
    const ZvResultCode reported = importer.ReportCounts();
    if (rc == ZV_OK) rc = reported;
    counts = logger.counts;
  }
  for (const std::string& line : counts) std::printf("%s\n", line.c_str());
  std::printf("ruvo convert: %u B-reps, %u solids, %u valid%s, %u exceptions\n", receptacle.breps,
              receptacle.solids, receptacle.valid, ZvsatUnknownCount(receptacle.unknown).c_str(),
              receptacle.exceptions);
  std::fflush(stdout);
  if (rc != ZV_OK) return ZvsatFailure("converting", path.c_str(), rc);
  return 0;
}

}  // namespace

// The ruvo family: intersect and repair (ZvsatRuvoRepair.cpp) and convert, one row whose check
// and run go to the subcommand named first.
namespace {

const ZvsatCommand& OthersRow() {
  static const ZvsatCommand row = ZvsatRuvoCommands();
  return row;
}

const char* const kConvertOptions[] = {"--loose-faces", "--explode", "--no-rescue", "--surfaces",
                                       "--log"};

bool CheckFamily(const ZvsatArgs& args) {
  if (args.files.empty()) return false;
  if (args.files[0] == "convert") {
    if (args.Has("--tol")) {
      std::fprintf(stderr, "zvsat ruvo convert: --tol belongs to repair\n");
      return false;
    }
    return CheckConvert(args);
  }
  for (const char* option : kConvertOptions) {
    if (args.Has(option)) {
      std::fprintf(stderr, "zvsat ruvo %s: %s belongs to convert\n", args.files[0].c_str(), option);
      return false;
    }
  }
  return OthersRow().check == nullptr || OthersRow().check(args);
}

int RunFamily(const ZvsatArgs& args) {
  if (args.files[0] == "convert") return RunConvert(args);
  return OthersRow().run(args);
}

}  // namespace

ZvsatCommand ZvsatRuvoFamilyCommand() {
  ZvsatCommand row = OthersRow();
  row.files = "intersect|repair|convert FILE.sat";
  static const std::string summary =
      std::string(OthersRow().summary) +
      "; convert: the import's main road into a recording receptacle, each kernel object "
      "printed with its check";
  row.summary = summary.c_str();
  row.options.push_back({"--loose-faces", nullptr, "convert: every face of a solid on its own"});
  row.options.push_back({"--explode", nullptr, "convert: every solid as one exploded B-rep"});
  row.options.push_back({"--no-rescue", nullptr, "convert: no faces of failed solids"});
  row.options.push_back({"--surfaces", nullptr, "convert: untrimmed surfaces as surfaces"});
  row.options.push_back({"--log", "LOG", "convert: the log file (default ZvRuvoProbe.msg)"});
  row.check = CheckFamily;
  row.run = RunFamily;
  return row;
}
