// zvsat gexa info FILE.sat [--log LOG] [--check] [--allow-loss]: the SAT reader's probe. It
// reads the file through the main SAT read form with an importer that prints what arrives, in
// arrival order: header, counts and tolerance, then per object its record index, major type and
// class, with the shells of B-reps and the members of non-manifold B-reps, and at the end a
// summary, the warnings and errors of the log (LOG, else ZvGexaSat.msg here) and every body,
// face and edge of the file that did not arrive (ZvsatGexaArrivals.h), which fails the command
// unless --allow-loss is given.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ZvCoordinateSystem.h"
#include "ZvGexaAssembly.h"
#include "ZvGexaAttribute.h"
#include "ZvGexaAttributeList.h"
#include "ZvGexaBrep.h"
#include "ZvGexaCurve.h"
#include "ZvGexaImporterInterface.h"
#include "ZvGexaPoint.h"
#include "ZvGexaSatRead.h"
#include "ZvGexaStack.h"
#include "ZvGexaSurface.h"
#include "ZvGexaTrimmedSurface.h"
#include "ZvHeaderInfo.h"
#include "ZvIdentifier.h"
#include "ZvMessageLogger.h"
#include "ZvOptions.h"
#include "ZvsatCommand.h"
#include "ZvsatGexa.h"
#include "ZvsatGexaArrivals.h"
#include "ZvsatGexaSatObjects.h"

namespace {

// Copies the characters of a string only when it reports itself okay. Any other state gives an
// empty string, so a header or record name that cannot be read prints as nothing.
std::string Text(const ZvStdString& text) {
  if (text.IsOkay() != ZV_OK) return std::string();
  return std::string(text.begin(), text.end());
}


// Builds one printed line from the shell's face count, its manifold and closed flags, and the
// given sense. For example, four faces, manifold, open, reversed gives "shell faces 4 manifold
// open sense reversed".
std::string Shell(const ZvGexaShell& shell, bool sense) {
  std::string line = "shell faces " + std::to_string(shell.CountFaces()) +
                     (shell.IsManifold() ? " manifold" : " non-manifold") +
                     (shell.IsClosed() ? " closed" : " open") + " sense " +
                     (sense ? "forward" : "reversed");
  return line;
}

// The largest distances of a body's geometry: of each vertex from the surfaces of the faces
// whose loops hold it, and of each edge curve's ends from its vertices. A face surface without
// a NURBS form, or a point the projection refuses, is counted as unchecked.
struct BodyCheck {
  // Both maxima start at zero and only grow through std::max, so a body where nothing could be
  // measured reports 0 for both.
  double vertexOnSurface = 0;
  double curveEnds = 0;
  // Counts each face without a NURBS form, each edge whose curve ends could not be read, and each
  // vertex the projection refused. A solid whose shells could not be fetched adds one.
  unsigned unchecked = 0;

  // When the shells cannot be fetched, one unchecked is counted and nothing is measured. Otherwise
  // each face index of each shell is measured in turn. A face reached through two shells is
  // measured twice, which leaves the maxima unchanged.
  void Measure(const ZvGexaAbstractSolid& solid) {
    ZvStdVector<const ZvGexaShell*> shells;
    if (solid.GetShells(shells) != ZV_OK) {
      ++unchecked;
      return;
    }
    const ZvGexaSolidComponents& store = solid.GetComponents();
    for (const ZvGexaShell* shell : shells)
      for (const auto& face : shell->GetFaces()) MeasureFace(store, face.first);
  }

 private:
  // The face surface is made into a NURBS record once, at tolerance 1e-9, and is then used for
  // every vertex of every loop of the face. Curve ends are still compared when the face has no
  // surface; only the vertex projection is skipped.
  void MeasureFace(const ZvGexaSolidComponents& store, unsigned index) {
    const ZvGexaSolidFace* face = store.GetFace(index);
    ZvGexaStack work;
    surface* record = nullptr;
    const bool hasSurface =
        face->p_surface && face->p_surface->MakeNurbs(work(), 1e-9, record) == ZV_OK;
    if (!hasSurface) ++unchecked;
    for (uint32_t loopIndex : face->p_loop_indices) {
      for (const ZvGexaSolidEdgeUse* use : store.GetLoop(loopIndex)->p_edge_uses) {
        std::vector<uint32_t> vertices;
        // An edge use contributes both vertices of its edge. A use that is not an edge is taken as
        // a lone vertex, whose vertex index is p_index.
        if (use->p_is_edge) {
          const ZvGexaSolidEdge& edge = store.GetEdge(use->p_index);
          vertices = {edge.p_start_vertex, edge.p_end_vertex};
          point start{}, end{};
          // An edge without a curve is neither measured nor counted as unchecked. Only a curve
          // that refuses its end points is counted.
          if (edge.p_curve && edge.p_curve->GetEndPoints(start, end) == ZV_OK) {
            curveEnds = std::max(curveEnds, Distance(start, store.GetVertex(edge.p_start_vertex)));
            curveEnds = std::max(curveEnds, Distance(end, store.GetVertex(edge.p_end_vertex)));
          } else if (edge.p_curve) {
            ++unchecked;
          }
        } else {
          vertices = {use->p_index};
        }
        // Placed after the edge measurement, so curve ends of faces with no surface are still
        // measured.
        if (!hasSurface) continue;
        for (uint32_t v : vertices) {
          const point at = store.GetVertex(v);
          double u = 0, w = 0;
          point nearest{};
          // The projection starts from the first U and V values of the record. Any non-zero result
          // counts the vertex as unchecked instead of measuring it. A vertex shared by several
          // uses is projected once per use.
          if (N_gprsin(record, &at, record->U[0], record->V[0], 1e-9, 1e-9, &u, &w, &nearest) != 0)
            ++unchecked;
          else
            vertexOnSurface = std::max(vertexOnSurface, Distance(at, nearest));
        }
      }
    }
  }
};

// Prints each object as it arrives and keeps the counts of the summary.
class ProbeImporter : public ZvGexaImporterInterface {
 public:
  // The importer holds a reference to kept, which must outlive it; kept receives every object
  // passed outside an assembly.
  ProbeImporter(bool check, ZvsatGexaSatContents& kept) : m_check(check), m_kept(kept) {}
  // Only the parts that are present are appended. The result of GetGlobalUnits is ignored, so the
  // defaults of millimetres and 1 stand if it fails. The factor is printed even when the unit has
  // no name.
  ZvResultCode PassHeader(const ZvHeaderInfo& header) override {
    std::string line = "header";
    if (header.IsSoftwareNamePresent())
      line += " software \"" + Text(header.GetSoftwareName()) + "\"";
    if (header.IsPreprocessorNamePresent())
      line += " preprocessor \"" + Text(header.GetPreprocessorName()) + "\"";
    if (header.IsGlobalUnitsPresent()) {
      ZvUnits units = ZvUnitsMillimeters;
      double factor = 1;
      header.GetGlobalUnits(units, factor);
      ZvStdString name;
      if (UnitsName(units, name) == ZV_OK) line += " units " + Text(name);
      line += " x " + ZvsatGexaNumber(factor);
    }
    std::printf("%s\n", line.c_str());
    return ZV_OK;
  }
  // Only the last two counts, bodies and faces, are printed. The first four are ignored.
  ZvResultCode PassEntityCounts(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t breps,
                                uint32_t faces) override {
    std::printf("counts bodies %u faces %u\n", breps, faces);
    return ZV_OK;
  }
  ZvResultCode PassTolerance(double tolerance) override {
    std::printf("tolerance %s\n", ZvsatGexaNumber(tolerance).c_str());
    return ZV_OK;
  }
  // Points, curves, surfaces and trimmed surfaces pass no detail, so each is counted in the
  // summary under its major name alone.
  ZvResultCode PassPoint(const ZvAbstractIdentifier& id, const ZvGexaPoint* o) override {
    return Object(id, o, "");
  }
  ZvResultCode PassCurve(const ZvAbstractIdentifier& id, const ZvGexaCurve* o) override {
    return Object(id, o, "");
  }
  ZvResultCode PassSurface(const ZvAbstractIdentifier& id, const ZvGexaSurface* o) override {
    return Object(id, o, "");
  }
  ZvResultCode PassTrimmedSurface(const ZvAbstractIdentifier& id,
                                  const ZvGexaTrimmedSurface* o) override {
    return Object(id, o, "");
  }
  // The detail splits the summary key, so open and solid B-reps are counted apart. The record line
  // is printed before the shells and the check.
  ZvResultCode PassBrep(const ZvAbstractIdentifier& id, const ZvGexaBrep* brep) override {
    ZV_CHECK(Object(id, brep, brep->IsOpenShell() ? " open" : " solid"));
    PrintBrep(*brep, "  ");
    Check(*brep);
    return ZV_OK;
  }
  // Members are printed with a deeper indent. The check runs once over the whole NMT B-rep rather
  // than per member. The non-manifold shells follow with their stored sense.
  ZvResultCode PassNMTBrep(const ZvAbstractIdentifier& id, const ZvGexaNMTBrep* brep) override {
    ZV_CHECK(Object(id, brep, ""));
    for (const ZvGexaBrep* member : brep->GetBreps()) {
      std::printf("  member %s\n", member->IsOpenShell() ? "open" : "solid");
      PrintBrep(*member, "    ");
    }
    Check(*brep);
    for (const auto& entry : brep->GetNMTShells())
      std::printf("  NMT %s\n", Shell(*entry.first, entry.second).c_str());
    return ZV_OK;
  }

  // The instance, then its parts as they arrive flattened, each under its part number.
  ZvResultCode PassAssemblyInstance(const ZvAbstractIdentifier& id,
                                    const ZvGexaAssemblyInstance* instance) override {
    ZV_CHECK(Object(id, instance, ""));
    // The part count is the distance between the instance's end and begin.
    std::printf("  parts %d\n", static_cast<int>(instance->End() - instance->Begin()));
    // The parts are kept through the instance, not as they pass on their own.
    m_inAssembly = true;
    const ZvResultCode rc = ZvGexaImporterInterface::PassAssemblyInstance(id, instance);
    // The flag is cleared before the result is checked, so a failing part does not leave later
    // objects unkept.
    m_inAssembly = false;
    ZV_CHECK(rc);
    return ZV_OK;
  }
  ZvResultCode EndAssembly(const ZvStdString&) override {
    std::printf("  end of assembly\n");
    return ZV_OK;
  }

  // Keyed by major name plus detail. Because std::map is ordered, the summary lists its kinds
  // alphabetically.
  std::map<std::string, unsigned> kinds;
  // Counts objects carrying the exploded attribute, including assembly parts, which Object counts
  // even when it does not keep them.
  unsigned exploded = 0;
  // Bodies whose vertices or curve ends lie beyond 1e-6.
  unsigned beyond = 0;

 private:
  // Runs only with --check. A body is beyond when either maximum exceeds 1e-6. For example, a
  // curveEnds of 2e-6 adds one to beyond and appends " beyond 1e-6" to the line. Unchecked counts
  // never mark a body as beyond.
  void Check(const ZvGexaAbstractSolid& solid) {
    if (!m_check) return;
    BodyCheck check;
    check.Measure(solid);
    const bool bad = check.vertexOnSurface > 1e-6 || check.curveEnds > 1e-6;
    if (bad) ++beyond;
    std::printf("  check vertex-surface %s curve-ends %s unchecked %u%s\n",
                ZvsatGexaNumber(check.vertexOnSurface).c_str(),
                ZvsatGexaNumber(check.curveEnds).c_str(), check.unchecked,
                bad ? " beyond 1e-6" : "");
  }
  bool m_check;
  ZvsatGexaSatContents& m_kept;
  bool m_inAssembly = false;

  // Keeps the object unless it arrives as an assembly part, then counts it by kind and exploded
  // mark and prints one line. Only curves and surfaces get a family type string appended after the
  // major name.
  ZvResultCode Object(const ZvAbstractIdentifier& id, const ZvGexaObject* object,
                      const char* detail) {
    if (!m_inAssembly) ZV_CHECK(ZvsatGexaKeep(m_kept, id, object));
    std::string minor, typeString;
    const ZvGexaObjectMajorType major = object->GetMajorType();
    const bool marked = ZvFindAttribute<ZvGexaExplodedProperty, kZvGexaAttrExploded>(
                            object->GetFirstAttribute()) != nullptr;
    if (marked) ++exploded;
    ++kinds[ZvsatGexaMajorName(major) + std::string(detail)];
    std::string line = "record " + Text(id.GetName()) + " " + ZvsatGexaMajorName(major) + detail;
    if (major == kZvGexaMajorCurve || major == kZvGexaMajorSurface) {
      const ZvsatGexaFamily& family =
          major == kZvGexaMajorCurve ? ZvsatGexaCurveFamily() : ZvsatGexaSurfaceFamily();
      family.describe(*object, minor, typeString);
      line += " " + typeString;
    }
    if (marked) line += " exploded";
    std::printf("%s\n", line.c_str());
    return ZV_OK;
  }
  // Open shells carry no sense of their own and are printed as forward. Closed shells print the
  // sense stored with them.
  static void PrintBrep(const ZvGexaBrep& brep, const char* indent) {
    for (const ZvGexaShell* shell : brep.GetOpenShells())
      std::printf("%s%s\n", indent, Shell(*shell, true).c_str());
    for (const auto& entry : brep.GetClosedShells())
      std::printf("%s%s\n", indent, Shell(*entry.first, entry.second).c_str());
  }
};

}  // namespace

// The read runs first, then the summary and the log scan. Both are printed even when the read
// fails, and the read result is checked only after them. Losses are looked for only after a
// successful read.
int ZvsatGexaSatInfo(const std::string& path, const ZvsatGexaOptions& options) {
  const std::string logName = options.log.empty() ? kZvGexaSatLogName : options.log;
  ZvsatGexaSatContents kept;
  ProbeImporter importer(options.check, kept);
  // The read uses the stack held by kept, so the kept objects share its storage, and problems are
  // gathered into kept.
  ZvResultCode rc = ZvsatGexaReadSat(path, logName, (*kept.stack)(), importer, kept.problems);
  std::string summary = "summary";
  for (const auto& kind : importer.kinds)
    summary += " " + kind.first + " " + std::to_string(kind.second) + ";";
  summary += " exploded " + std::to_string(importer.exploded);
  std::printf("%s\n", summary.c_str());
  // The warnings and errors of the log, with the reasons under them.
  std::ifstream log(logName);
  std::string line;
  // A "Reason:" line is printed only when it directly follows a printed warning or error line. A
  // reason after any other line is skipped.
  bool reason = false;
  unsigned failed = 0;
  while (std::getline(log, line)) {
    const bool warning = line.rfind("Warning:", 0) == 0 || line.rfind("Error:", 0) == 0;
    if (warning || (reason && line.rfind("Reason:", 0) == 0)) std::printf("log %s\n", line.c_str());
    // Counts every line containing "Unable to create", whether or not that line was printed.
    if (line.find("Unable to create") != std::string::npos) ++failed;
    reason = warning;
  }
  std::printf("failed %u\n", failed);
  if (options.check) std::printf("check beyond 1e-6 %u\n", importer.beyond);
  // Flushing lets the printed report come out before the error message on stderr.
  std::fflush(stdout);
  if (rc != ZV_OK) {
    std::fprintf(stderr, "zvsat: gexa info %s failed: result %d: %s\n", path.c_str(),
                 static_cast<int>(rc), ZvLookupErrorMessage(rc));
    return 1;
  }
  // What of the file's bodies did not arrive.
  ZvsatGexaFlatObjects flat;
  // Assemblies are flattened so their parts can be matched against the file's records.
  rc = ZvsatGexaFlattenAssemblies(kept, flat);
  if (rc != ZV_OK) return ZvsatFailure("taking apart the assemblies of", path.c_str(), rc);
  ZvsatArrivals arrivals;
  rc = arrivals.Make(path, kept, flat);
  if (rc != ZV_OK) return ZvsatFailure("reading the records of", path.c_str(), rc);
  // Losses must be found before they are printed or counted.
  arrivals.FindLosses();
  arrivals.PrintLosses();
  if (arrivals.Losses() != 0) std::printf("lost %u\n", arrivals.Losses());
  // A nonzero loss count fails the command unless allowLoss is set.
  return ZvsatLossStatus("gexa info", path, arrivals.Losses(), options.allowLoss);
}

// Names are looked up by the enum's integer value, so entry i must name value i. Any value outside
// 0 to 15 gives "unknown".
const char* ZvsatGexaMajorName(ZvGexaObjectMajorType major) {
  static const char* const kNames[] = {"transformed object",
                                       "point",
                                       "coordinate system",
                                       "annotation",
                                       "curve",
                                       "surface",
                                       "trim loop",
                                       "trimmed surface",
                                       "shell",
                                       "B-rep",
                                       "NMT B-rep",
                                       "IGES collection",
                                       "VDAFS collection",
                                       "coloured collection",
                                       "assembly instance",
                                       "mesh"};
  const int i = static_cast<int>(major);
  return i >= 0 && i < 16 ? kNames[i] : "unknown";
}
