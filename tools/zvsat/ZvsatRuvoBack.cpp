// The road back of zvsat ruvo convert --back.
#include "ZvsatRuvoBack.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "qk/QkAttribute.h"
#include "qk/QkBrep.h"
#include "qk/QkContext.h"
#include "QkBrepCheck.h"
#include "ZvGexaBrep.h"
#include "ZvGexaImporterToRuvoReceptacle.h"
#include "ZvGexaSatCreator.h"
#include "ZvGexaSatRead.h"
#include "ZvGexaStack.h"
#include "ZvMessageLogger.h"
#include "ZvOptions.h"
#include "ZvRuvoAttributes.h"
#include "ZvRuvoReceptacleInterface.h"
#include "ZvRuvoToGexaObject.h"
#include "ZvSatFile.h"
#include "ZvsatCommand.h"
#include "ZvsatMeasures.h"

namespace {

// Keeps every B-rep the import hands over; lets everything else go.
class KeepingReceptacle : public ZvRuvoReceptacleInterface {
 public:
  // Each B-rep the import passes is owned from PassBrep on and kept in arrival order; the
  // comparison pairs the two imports' B-reps by this index.
  std::vector<QkBrep*> breps;
  unsigned exceptions = 0;
  // Deletes every kept B-rep, so both imports' B-reps stay alive until ZvsatRuvoConvertBack
  // returns and the comparison can still measure them.
  ~KeepingReceptacle() {
    for (QkBrep* b : breps) delete b;
  }
  // Only B-reps are made, and untrimmed surfaces come as B-reps, so everything to be compared
  // arrives through PassBrep.
  bool ShouldMakePoints() const override { return false; }
  bool ShouldMakeCurves() const override { return false; }
  bool ShouldMakeSurfaces() const override { return false; }
  bool ShouldMakeBreps() const override { return true; }
  bool ShouldAllSurfacesBeBreps() const override { return true; }
  bool ShouldAllSolidsBeSolids() const override { return true; }
  bool ShouldMakeComponentsOfFailedTrim() const override { return true; }
  bool ShouldPassExtendedCurves() const override { return false; }
  bool ShouldOverride3DTolerance(double&) const override { return false; }
  ZvResultCode PassBrep(const ZvAbstractIdentifier&, QkBrep* brep) override {
    breps.push_back(brep);
    return ZV_OK;
  }
  // An exception is counted and the import goes on, so the object simply yields no B-rep, which
  // later shows up as a count mismatch or as shifted pairs.
  ZvResultCode PassException(const ZvAbstractIdentifier&, ZvMessageEntityType,
                             ZvResultCode) override {
    ++exceptions;
    return ZV_OK;
  }
};

// Both the input and the written file are imported through this one function, with a null logger
// and default options, so both ends follow the same road and return the read's code.
ZvResultCode Import(const QkContext& context, const std::string& path,
                    KeepingReceptacle& receptacle) {
  ZvNullLogger logger;
  ZvGexaStack stack;
  ZvImportOptions options;
  ZvGexaImporterToRuvoReceptacle importer(context, logger, receptacle, nullptr);
  return ZvGexaSatRead(ZvStdString(path.c_str()), nullptr, stack(), importer, logger, options,
                       nullptr);
}

// What is compared of a B-rep.
struct Measures {
  uint32_t faces = 0;
  qkcheck::BrepCheck::Validity validity = qkcheck::BrepCheck::Validity::kUnknown;
  std::string problem;  // the check's first failure, or empty
  bool solid = false;
  double size = 0;  // volume, or area when open
  std::vector<std::string> colours;
  std::vector<std::string> names;
};

// Returns an empty string when there is no name attribute or it is not a string attribute, so
// unnamed faces compare equal as empty names.
std::string NameOf(const QkAObject& object) {
  const QkAttribute* a = object.FindAttribute(ZV_ATTRIBUTE_NAME);
  if (!a || a->GetType() != ZV_STRING_ATTRIBUTE_TYPE) return "";
  return static_cast<const ZvRuvoStringAttribute*>(a)->GetValue().c_str();
}

Measures Measure(const QkBrep& brep) {
  Measures m;
  // Its validity and native measures (about the point OCCT's would take): OCCT's own measures
  // are not needed.
  const qkcheck::BrepCheck check = qkcheck::CheckBrep(brep, qkcheck::Measures::kValidity);
  m.faces = check.faces;
  m.validity = check.GetValidity();
  m.problem = check.problem;
  m.solid = check.solid;
  // Solids are compared by volume and open bodies by area, both taken from the check's native
  // measures.
  m.size = check.solid ? check.nativeVolume : check.nativeArea;
  QkTA<QkFace*> faces;
  brep.GetFaces(faces);
  // Colours are printed to six significant digits, so they agree when they match at that
  // precision: 0.1234567 becomes "0.123457" at both ends.
  for (uint32_t i = 0; i < faces.GetSize(); ++i) {
    const QkAttribute* a = faces[i]->FindAttribute(100);
    char text[64] = "none";
    if (a && a->GetType() == 12072) {
      const QkVector3d c = static_cast<const QkVector3dAttribute*>(a)->GetValue();
      std::snprintf(text, sizeof text, "%.6g %.6g %.6g", c.x, c.y, c.z);
    }
    m.colours.push_back(text);
    m.names.push_back(NameOf(*faces[i]));
  }
  // Sorting the colours and names makes the comparison independent of face order, since faces may
  // come back in a different order.
  std::sort(m.colours.begin(), m.colours.end());
  std::sort(m.names.begin(), m.names.end());
  // The B-rep's own name is appended after sorting, so it is always compared in the last position,
  // apart from the face names.
  m.names.push_back(NameOf(brep));
  return m;
}

}  // namespace

int ZvsatRuvoConvertBack(const std::string& in, const std::string& out, bool analytic) {
  QkContext context;
  KeepingReceptacle first;
  ZvResultCode rc = Import(context, in, first);
  if (rc != ZV_OK) return ZvsatFailure("importing", in.c_str(), rc);

  ZvSatFile input;
  rc = ZvsatReadSatFile(in.c_str(), input);
  if (rc != ZV_OK) return ZvsatFailure("reading", in.c_str(), rc);
  // The tolerance for the creator and each converter is the input header's resabs when it is
  // positive, and 1e-6 otherwise.
  const double tolerance = input.GetHeader().m_resabs > 0 ? input.GetHeader().m_resabs : 1e-6;
  ZvGexaStack stack;
  ZvSatFile file;
  ZvGexaSatCreator creator(file, tolerance, 700u);
  if (analytic) {
    creator.SetStraightWriting(true);
    creator.SetCircleWriting(true);
    creator.SetAnalyticSurfaceWriting(true);
  }
  // Prelude must come before any write and Postlude after the last one; because rc is chained, the
  // loop stops at the first failure and Postlude is then skipped.
  rc = creator.Prelude(ZvStdString(out.c_str()));
  unsigned warnings = 0;
  for (size_t i = 0; rc == ZV_OK && i < first.breps.size(); ++i) {
    ZvRuvoToGexaObject converter(stack(), tolerance);
    if (creator.InterfaceRequiresSyncedUVCurves()) converter.SetRequiresSyncedUVCurves();
    if (analytic) {
      converter.SetOutputAnalyticCurves();
      converter.SetOutputAnalyticSurfaces();
    }
    ZvGexaAbstractSolid* solid = nullptr;
    rc = converter.ConvertQkBrep(first.breps[i], solid);
    // A B-rep exported with problems counts as a warning and is still written.
    if (rc == kZvExportedWithProblems) {
      ++warnings;
      rc = ZV_OK;
    }
    if (rc == ZV_OK) {
      // kZvGexaMajorBrep goes to WriteBrep and any other major type goes to WriteNMTBrep.
      rc = solid->GetMajorType() == kZvGexaMajorBrep
               ? creator.WriteBrep(static_cast<const ZvGexaBrep*>(solid))
               : creator.WriteNMTBrep(static_cast<const ZvGexaNMTBrep*>(solid));
    }
    delete solid;
  }
  if (rc == ZV_OK) rc = creator.Postlude();
  if (rc != ZV_OK) return ZvsatFailure("converting back", in.c_str(), rc);
  // OUT is written only after Postlude succeeds, and it is then read back through the same import
  // road.
  rc = ZvsatWriteSatFile(out.c_str(), file);
  if (rc != ZV_OK) return ZvsatFailure("writing", out.c_str(), rc);

  KeepingReceptacle second;
  rc = Import(context, out, second);
  if (rc != ZV_OK) return ZvsatFailure("importing", out.c_str(), rc);

  unsigned differing = 0, unknown = 0;
  double worst = 0;
  // A differing B-rep count counts as one difference, and the pairs are still compared up to the
  // shorter list.
  if (first.breps.size() != second.breps.size()) {
    std::printf("back: %zu B-reps went out and %zu came back: FAILED\n", first.breps.size(),
                second.breps.size());
    ++differing;
  }
  for (size_t k = 0; k < first.breps.size() && k < second.breps.size(); ++k) {
    const Measures a = Measure(*first.breps[k]);
    const Measures b = Measure(*second.breps[k]);
    // The divisor is floored at 1e-300 so that a zero size cannot divide by zero; for example, 100
    // against 100.00001 gives 1e-7, which still passes the 1e-7 limit.
    const double relative = std::fabs(a.size - b.size) / std::fmax(std::fabs(a.size), 1e-300);
    worst = std::fmax(worst, relative);
    using Validity = qkcheck::BrepCheck::Validity;
    // The validity is kept where it comes back valid or went out not valid; lost where a valid
    // B-rep comes back not valid; not known otherwise (either end's is unknown).
    const bool kept = b.validity == Validity::kValid || a.validity == Validity::kNotValid;
    const bool lost = a.validity == Validity::kValid && b.validity == Validity::kNotValid;
    const bool same = a.faces == b.faces && !lost && a.solid == b.solid && relative <= 1e-7 &&
                      a.colours == b.colours && a.names == b.names;
    // An unconfirmed pair agrees in every measure but its validity is not known at one end; it is
    // counted under unknown, not under differing.
    const bool unconfirmed = same && !kept;
    // The reason shown is the input's when the input's validity is unknown, and otherwise the
    // written file's.
    const std::string& problem = a.validity == Validity::kUnknown ? a.problem : b.problem;
    std::printf("back: B-rep %zu: faces %u -> %u, %s %s -> %s, native %s %.12g -> %.12g "
                "(relative %.3g), colours %s, names %s%s%s%s\n",
                k, a.faces, b.faces, a.solid ? "solid" : "open", ZvsatValidityWord(a.validity),
                ZvsatValidityWord(b.validity), a.solid ? "volume" : "area", a.size, b.size,
                relative, a.colours == b.colours ? "kept" : "differ",
                a.names == b.names ? "kept" : "differ", same ? "" : ": FAILED",
                unconfirmed ? ": not confirmed: " : "", unconfirmed ? problem.c_str() : "");
    if (!same) ++differing;
    if (unconfirmed) ++unknown;
  }
  std::printf("back: %zu B-reps, %u warnings 2352, largest relative difference %.3g%s\n",
              first.breps.size(), warnings, worst, ZvsatUnknownCount(unknown).c_str());
  // Stdout is flushed so that the per-B-rep lines appear before the stderr messages that follow.
  std::fflush(stdout);
  if (differing != 0)
    std::fprintf(stderr, "zvsat ruvo convert --back: %u B-reps of %s differ\n", differing,
                 in.c_str());
  if (unknown != 0) ZvsatUnconfirmed("ruvo convert --back", unknown, "B-reps", in);
  // The command exits 1 when any pair differs or is unconfirmed, and 0 only when every pair is
  // confirmed equal.
  return differing != 0 || unknown != 0 ? 1 : 0;
}
