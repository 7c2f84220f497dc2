// zvsat gexa sample FILE.sat [--count N] [--max-dev D] [--log LOG]: the SAT reader's NURBS check.
// It reads the file through the main SAT read form, keeping what arrives, and compares every face
// surface and edge curve of each arriving body (B-rep, non-manifold B-rep, the parts of an
// assembly instance), and each loose curve and surface, with its NURBS form through the same
// family functions as the sample of Gexa record files. Per body it prints the largest deviation
// relative to the body's size (the diagonal of its box); kinds that cannot be related to their
// form are counted as unchecked, as there. Fails when a read or a comparison fails, or when a
// relative deviation exceeds D.
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "ZvGexaAssembly.h"
#include "ZvGexaBrep.h"
#include "ZvGexaCurve.h"
#include "ZvGexaSatRead.h"
#include "ZvGexaSurface.h"
#include "ZvsatCommand.h"
#include "ZvsatGexa.h"
#include "ZvsatGexaSatObjects.h"

namespace {

// What the comparisons of one body found.
struct BodySamples {
  unsigned checked = 0;
  unsigned unchecked = 0;
  unsigned failed = 0;
  double worst = 0;        // the largest distance found
  std::string worstWhere;  // the face or edge it was found on, with its kind
  std::map<std::string, unsigned> uncheckedKinds;
};

// Compares one curve or surface with its NURBS form. The family reports its own failures,
// naming `where`.
void SampleGeometry(const ZvGexaObject& object, const std::string& what, const std::string& where,
                    const ZvsatGexaOptions& options, BodySamples& samples) {
  const ZvsatGexaFamily& family = object.GetMajorType() == kZvGexaMajorCurve
                                      ? ZvsatGexaCurveFamily()
                                      : ZvsatGexaSurfaceFamily();
  std::string minor, kind;
  family.describe(object, minor, kind);
  ZvsatGexaSample result;
  if (family.sample(object, options, result, where) != 0) {
    ++samples.failed;
    return;
  }
  if (!result.checked) {
    ++samples.unchecked;
    ++samples.uncheckedKinds[kind];
    return;
  }
  ++samples.checked;
  const double distance = result.size > 0 ? result.deviation * result.size : result.deviation;
  if (distance > samples.worst || samples.worstWhere.empty()) {
    samples.worst = std::fmax(samples.worst, distance);
    samples.worstWhere = what + " (" + kind + ")";
  }
}

// Every face surface and edge curve that the solid's shells reach, each once.
void SampleSolid(const ZvGexaAbstractSolid& solid, const std::string& where,
                 const ZvsatGexaOptions& options, BodySamples& samples, unsigned& faceCount,
                 unsigned& edgeCount) {
  ZvStdVector<const ZvGexaShell*> shells;
  const ZvResultCode rc = solid.GetShells(shells);
  if (rc != ZV_OK) {
    ZvsatFailure("listing the shells of", where.c_str(), rc);
    ++samples.failed;
    return;
  }
  typedef std::pair<const void*, uint32_t> Key;  // a store and an index in it
  std::set<Key> faces, edges;
  for (const ZvGexaShell* shell : shells) {
    const ZvGexaSolidComponents& store = shell->GetComponents();
    for (const auto& entry : shell->GetFaces()) {
      if (!faces.insert(Key(store.GetInternal(), entry.first)).second) continue;
      const ZvGexaSolidFace* face = store.GetFace(entry.first);
      const std::string what = "face " + std::to_string(entry.first);
      if (face->p_surface) {
        SampleGeometry(*face->p_surface, what, what + " of " + where, options, samples);
      } else {
        ++samples.unchecked;
        ++samples.uncheckedKinds["no surface"];
      }
      for (uint32_t loop : face->p_loop_indices)
        for (const ZvGexaSolidEdgeUse* use : store.GetLoop(loop)->p_edge_uses) {
          if (!use->p_is_edge || !edges.insert(Key(store.GetInternal(), use->p_index)).second)
            continue;
          const ZvGexaCurve* curve = store.GetEdge(use->p_index).p_curve;
          const std::string edge = "edge " + std::to_string(use->p_index);
          if (curve) {
            SampleGeometry(*curve, edge, edge + " of " + where, options, samples);
          } else {
            ++samples.unchecked;
            ++samples.uncheckedKinds["no curve"];
          }
        }
    }
  }
  faceCount += static_cast<unsigned>(faces.size());
  edgeCount += static_cast<unsigned>(edges.size());
}

// One arriving object taken as a body: its faces and edges, or itself when it is a loose curve
// or surface, or the parts of an assembly instance.
class BodySampler : public ZvGexaAssemblyEntityReceptacle {
 public:
  BodySampler(const std::string& where, const ZvsatGexaOptions& options)
      : m_where(where), m_options(options) {}

  // False for an object that is no body, curve or surface (a point, say).
  bool Sample(const ZvGexaObject& object) {
    switch (object.GetMajorType()) {
      case kZvGexaMajorBrep:
      case kZvGexaMajorNMTBrep:
        SampleSolid(static_cast<const ZvGexaAbstractSolid&>(object), m_where, m_options, samples,
                    faces, edges);
        return true;
      case kZvGexaMajorCurve:
      case kZvGexaMajorSurface:
        SampleGeometry(object, "itself", m_where, m_options, samples);
        return true;
      case kZvGexaMajorAssemblyInstance: {
        const ZvResultCode rc = DisassembleAssemblyInstance(
            static_cast<const ZvGexaAssemblyInstance*>(&object), *this);
        if (rc != ZV_OK) {
          ZvsatFailure("flattening", m_where.c_str(), rc);
          ++samples.failed;
        }
        return true;
      }
      default:
        return false;
    }
  }

  bool KeepsEntities() override { return false; }
  ZvResultCode ReceiveEntity(ZvGexaObject* object) override {
    if (object) {
      ++parts;
      Sample(*object);
    }
    return ZV_OK;
  }

  BodySamples samples;
  unsigned faces = 0, edges = 0, parts = 0;

 private:
  std::string m_where;
  const ZvsatGexaOptions& m_options;
};

// The diagonal of the object's box; 0 when it has no finite box.
double Size(const ZvGexaObject& object) {
  minmaxbox box;
  double size = 0;
  if (object.GetMinMaxBox(box) != ZV_OK || G_boxdia(&box, &size) != 0 || !std::isfinite(size))
    return 0;
  return size;
}

}  // namespace

int ZvsatGexaSatSample(const std::string& path, const ZvsatGexaOptions& options) {
  const std::string logName = options.log.empty() ? kZvGexaSatLogName : options.log;
  ZvsatGexaSatContents contents;
  const ZvResultCode rc = ZvsatGexaReadSatObjects(path, logName, contents);
  if (rc != ZV_OK) return ZvsatFailure("reading", path.c_str(), rc);
  unsigned bodies = 0, checked = 0, unchecked = 0, failed = 0;
  double worst = 0;
  for (const ZvsatGexaSatObject& entry : contents.objects) {
    const ZvGexaObject& object = *entry.object;
    const std::string where = "record " + entry.record + " of " + path;
    BodySampler sampler(where, options);
    if (!sampler.Sample(object)) continue;
    ++bodies;
    const BodySamples& s = sampler.samples;
    const double size = Size(object);
    const double relative = size > 0 ? s.worst / size : s.worst;
    std::string line =
        "record " + entry.record + " " + ZvsatGexaMajorName(object.GetMajorType());
    if (object.GetMajorType() == kZvGexaMajorAssemblyInstance)
      line += " parts " + std::to_string(sampler.parts);
    if (sampler.faces || sampler.edges)
      line += " faces " + std::to_string(sampler.faces) + " edges " + std::to_string(sampler.edges);
    line += " checked " + std::to_string(s.checked) + " unchecked " + std::to_string(s.unchecked);
    if (s.failed) line += " failed " + std::to_string(s.failed);
    line += " size " + (size > 0 ? ZvsatGexaNumber(size) : std::string("none"));
    if (s.checked) {
      char text[96];
      std::snprintf(text, sizeof text, " largest deviation %.3g (relative %.3g)", s.worst,
                    relative);
      line += text + std::string(" at ") + s.worstWhere;
      worst = std::fmax(worst, relative);
    }
    for (const auto& kind : s.uncheckedKinds)
      line += "; unchecked " + kind.first + " " + std::to_string(kind.second);
    std::printf("%s\n", line.c_str());
    checked += s.checked;
    unchecked += s.unchecked;
    failed += s.failed;
  }
  std::printf("%u bodies, %u checked, %u unchecked, %u failed, largest relative deviation %.3g\n",
              bodies, checked, unchecked, failed, worst);
  std::fflush(stdout);
  if (failed) return 1;
  if (worst > options.maxDeviation) {
    std::fprintf(stderr, "zvsat gexa sample: deviation %.3g beyond %.3g in %s\n", worst,
                 options.maxDeviation, path.c_str());
    return 1;
  }
  return 0;
}
