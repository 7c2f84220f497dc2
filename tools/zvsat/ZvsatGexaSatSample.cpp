// zvsat gexa sample FILE.sat [--max-dev D] [--log LOG] [--allow-loss]: the SAT reader's geometry
// check. It reads the file through the main SAT read form, keeping what arrives, and reads the
// file's records on its own. Every body record is compared with what arrived under its index
// (ZvsatGexaArrivals.h): each face surface and edge curve of the records, evaluated from the
// records' own fields by the probes' own evaluator (planes, cones, spheres, tori, ellipses and
// straights by their formulas, B-spline blocks from their numbers), against the Gexa objects'
// own evaluation, both ways; the sense of every face, the direction of every coedge, the edges
// of every loop and the vertices. A distance counts as a difference beyond D times the body's
// size (the diagonal of its box) plus the file's own deviation (how far the body's edges lie
// from its faces in the records), plus an approximating block's fit tolerance. Top-level curve
// and surface records are compared with what arrived for them alike.
//
// Per body one line with the counts (records/arrived), the items checked and unchecked (with
// their kinds and why), the size, the file's own deviation and the largest deviation; then the
// differences and the losses. Fails on a difference, a failed read, and unless --allow-loss on
// a body, face or edge of the file that did not arrive.
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "ZvGexaCurve.h"
#include "ZvGexaSatRead.h"
#include "ZvGexaSurface.h"
#include "ZvSatGeometry.h"
#include "ZvsatCommand.h"
#include "ZvsatGexa.h"
#include "ZvsatGexaArrivals.h"
#include "ZvsatGexaSatObjects.h"
#include "ZvsatGexaTopology.h"

namespace {

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", value);
  return text;
}

// A top-level curve or surface record against what arrived for it: the points of the arrived
// object measured from the record (its normals too, for a surface).
struct LooseResult {
  bool checked = false;
  std::string kind, why;
  ZvsatWorst deviation;
  unsigned opposite = 0;
};

LooseResult CompareLoose(const ZvSatFile& file, int record, const ZvGexaObject& object) {
  LooseResult result;
  std::vector<ZvsatVec> points, directions;
  if (object.GetMajorType() == kZvGexaMajorCurve) {
    ZvsatRecordCurve curve;
    if (!curve.Make(file, record, ZvsatPlacement())) {
      result.kind = curve.Kind(), result.why = curve.Why();
      return result;
    }
    result.kind = curve.Kind();
    auto arrived = ZvsatGexaCurveView(static_cast<const ZvGexaCurve*>(&object), false);
    if (!arrived->Sample(17, points, directions)) {
      result.why = arrived->Why();
      return result;
    }
    for (const ZvsatVec& p : points) {
      double t = 0;
      result.deviation.Add(curve.Foot(p, t));
    }
  } else {
    ZvsatRecordSurface surface;
    if (!surface.Make(file, record, ZvsatPlacement())) {
      result.kind = surface.Kind(), result.why = surface.Why();
      return result;
    }
    result.kind = surface.Kind();
    auto arrived =
        ZvsatGexaSurfaceView(static_cast<const ZvGexaSurface*>(&object), true, 1e-6, 0, false);
    if (!arrived->Sample({}, points, directions)) {
      result.why = arrived->Why().empty() ? "it has no bounded range" : arrived->Why();
      return result;
    }
    for (size_t i = 0; i < points.size(); ++i) {
      double u = 0, v = 0;
      result.deviation.Add(surface.Foot(points[i], u, v));
      if (Length(directions[i]) > 0.5 && Dot(surface.Normal(u, v), directions[i]) < 0)
        ++result.opposite;
    }
  }
  result.checked = true;
  return result;
}

std::string Kinds(const std::map<std::string, unsigned>& kinds) {
  std::string text;
  for (const auto& kind : kinds)
    text += (text.empty() ? "" : ", ") + kind.first + " " + std::to_string(kind.second);
  return text;
}

}  // namespace

int ZvsatGexaSatSample(const std::string& path, const ZvsatGexaOptions& options) {
  const std::string logName = options.log.empty() ? kZvGexaSatLogName : options.log;
  ZvsatGexaSatContents contents;
  ZvResultCode rc = ZvsatGexaReadSatObjects(path, logName, contents);
  if (rc != ZV_OK) return ZvsatFailure("reading", path.c_str(), rc);
  ZvsatGexaFlatObjects flat;
  rc = ZvsatGexaFlattenAssemblies(contents, flat);
  if (rc != ZV_OK) return ZvsatFailure("taking apart the assemblies of", path.c_str(), rc);
  ZvsatArrivals arrivals;
  rc = arrivals.Make(path, contents, flat);
  if (rc != ZV_OK) return ZvsatFailure("reading the records of", path.c_str(), rc);
  arrivals.Compare(options.maxDeviation);

  unsigned checked = 0, unchecked = 0, differing = 0, compared = 0;
  double worst = 0;
  for (ZvsatBodyArrival& body : arrivals.Bodies()) {
    const ZvsatComparison& c = body.comparison;
    const std::vector<std::string> differences = body.Differences();
    const unsigned items = c.facesCompared + c.edgesCompared;
    const unsigned missed = c.uncheckedFaces + c.uncheckedEdges;
    if (body.objects) ++compared;
    std::string line = body.name + ": faces " + std::to_string(body.source.faces.size()) + "/" +
                       std::to_string(body.arrived.faces.size()) + " edges " +
                       std::to_string(body.source.edges.size()) + "/" +
                       std::to_string(body.arrived.edges.size()) + " checked " +
                       std::to_string(items) + " unchecked " + std::to_string(missed) + " size " +
                       Number(body.size) + " own deviation " + Number(body.ownDeviation);
    if (items) {
      const double relative = c.worst / body.size;
      line += " largest deviation " + Number(c.worst) + " (relative " + Number(relative) +
              ") at " + c.worstItem;
      if (!(relative <= worst)) worst = relative;
    }
    if (!c.uncheckedKinds.empty()) line += "; unchecked " + Kinds(c.uncheckedKinds);
    if (!differences.empty()) line += "; FAILED";
    std::printf("%s\n", line.c_str());
    for (const std::string& d : differences) std::printf("  differs: %s\n", d.c_str());
    for (const std::string& loss : body.losses) std::printf("  lost: %s\n", loss.c_str());
    checked += items;
    unchecked += missed;
    if (!differences.empty()) ++differing;
  }

  // Top-level curves and surfaces.
  for (const auto& entry : flat.objects) {
    const ZvGexaObjectMajorType major = entry.second->GetMajorType();
    const int record = ZvsatRecordOfName(entry.first);
    if ((major != kZvGexaMajorCurve && major != kZvGexaMajorSurface) ||
        ZvSatEntityBody::Get(arrivals.File(), record))
      continue;
    const LooseResult loose = CompareLoose(arrivals.File(), record, *entry.second);
    std::string line = "record " + entry.first + " " + ZvsatGexaMajorName(major) + " " + loose.kind;
    if (!loose.checked) {
      ++unchecked;
      line += " unchecked: " + loose.why;
    } else {
      ++checked;
      line += " deviation " + Number(loose.deviation.value);
      if (!loose.deviation.Within(options.maxDeviation) || loose.opposite) {
        ++differing;
        line += loose.opposite ? "; FAILED: its normal is opposite" : "; FAILED";
      }
    }
    std::printf("%s\n", line.c_str());
  }

  const unsigned losses = arrivals.Losses();
  std::printf("%zu bodies, %u checked, %u unchecked, %u failed, %u lost, largest relative "
              "deviation %s\n",
              arrivals.Bodies().size(), checked, unchecked, differing, losses,
              Number(worst).c_str());
  std::fflush(stdout);
  if (differing) {
    std::fprintf(stderr, "zvsat gexa sample: %u bodies or records of %s differ from what arrived\n",
                 differing, path.c_str());
    return 1;
  }
  if (!arrivals.Bodies().empty() && compared == 0 && losses == 0) {
    std::fprintf(stderr, "zvsat gexa sample: checked 0 bodies of %s\n", path.c_str());
    return 1;
  }
  return ZvsatLossStatus("gexa sample", path, losses, options.allowLoss);
}
