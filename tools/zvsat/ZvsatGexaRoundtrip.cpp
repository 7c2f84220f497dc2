// zvsat gexa roundtrip IN.sat OUT.sat [--version N] [--allow-loss]: SAT to Gexa to SAT and
// back. IN is read through the main SAT read form; every edge use of its bodies gets a
// parameter-space curve (ZvsatGexaUvCurves.cpp), since the reader brings none and the creator
// writes one per coedge; everything is written through the SAT creator as the main write form
// does (version N, default 500; tolerant edges on, so that an edge the supply leaves off its
// faces goes out as a tolerant edge), a body only when the whole of it can be written.
// Non-manifold B-reps are written as their member B-reps plus one open body per face of each
// non-manifold shell, assembly instances as their parts.
//
// OUT is then compared with IN through the SAT record model alone, independently of the reader
// (ZvsatTopology.h): per body of IN, the bodies written from it together must hold a
// counterpart of each face, loop, coedge, edge and vertex; counterparts must agree in vertex
// positions, in edge curve and face surface samples both ways (within 1e-9 of the body's size
// plus IN's resabs, within which the creator approximates what has no exact form; an edge
// besides within the tolerances IN gives it and its vertices, as far as the supply moved it
// onto its faces and within OUT's own tolerance of it, a face within the largest of its
// edges'), in each face's sense, each coedge's direction and the edges of each loop. The curves
// that the reader hands over for the wires of a body (or a curve record of its own) are written
// as one wire body, whose wires must hold the same edges as IN's. A body, face, edge or wire of
// IN that does not come back fails the command unless --allow-loss is given (a body the creator
// refuses is named with its code); any difference fails it. An edge the supply left off its
// faces must come back with the tolerance it was given, at a version with tolerant records; at
// another the creator's warning that it goes out plain is printed ("untolerated: ...").
//
// Per body of IN one line ("IN body #N: ...") with the counts of IN and OUT and the largest
// distances, then one line per body written from it ("body record N ...: faces M/F ...": of its F
// faces M stand for faces of IN), then what the supply moved or left off the faces ("moved: ...",
// "tolerant: ..."), what differs and what was lost; a summary ends the list.
//
// --mutation M is a test hook that breaks the road on purpose, so that the probe can be seen to
// fail: face-sense writes every face with the other sense, coedge-sense every coedge the other
// way, ignore-face-reversed has the reader see IN with every face's reversed flag cleared,
// merge-wires puts the coedges of each wire body's second wire into its first, keep-edges leaves
// the edges that lie off their faces where they are, and shift-edges writes every edge curve of
// a body ten times the comparison's limit along x from where it was.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ZvGexaAttributeList.h"
#include "ZvGexaBrep.h"
#include "ZvGexaCurve.h"
#include "ZvGexaPoint.h"
#include "ZvGexaSatCreator.h"
#include "ZvGexaSatRead.h"
#include "ZvGexaShell.h"
#include "ZvGexaStack.h"
#include "ZvGexaSurface.h"
#include "ZvGexaSurfaceToBrep.h"
#include "ZvGexaTrimmedSurface.h"
#include "ZvMessageLogger.h"
#include "ZvSatFile.h"
#include "ZvSatTopology.h"
#include "ZvsatCommand.h"
#include "ZvsatGexa.h"
#include "ZvsatGexaArrivals.h"
#include "ZvsatGexaSatObjects.h"
#include "ZvsatGexaUvCurves.h"
#include "ZvsatTopology.h"

namespace {

constexpr double kRelativeLimit = 1e-9;  // of a body's size, above the file's resabs

const char* const kMutations[] = {"face-sense",  "coedge-sense", "ignore-face-reversed",
                                   "merge-wires", "keep-edges",   "shift-edges"};

std::string CodeText(ZvResultCode code) {
  std::string text = std::to_string(code);
  const char* words = ZvLookupErrorMessage(code);
  if (words[0]) text += std::string(" (") + words + ")";
  return text;
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", value);
  return text;
}

// One body as the creator writes it: a B-rep, or a wire body of curves.
struct Body {
  std::string name;
  int record = -1;  // the body record of IN it came from
  const ZvGexaBrep* brep = nullptr;
  std::vector<const ZvGexaCurve*> curves;
  std::vector<uint32_t> wires;  // the wire record of IN each curve came from (kZvNoWire)
  bool written = true;
  ZvResultCode refused = ZV_OK;
  std::vector<std::string> told;  // what the creator told while writing it
};

// The bodies of a list of objects, with what had to be made for them.
struct Bodies {
  std::vector<Body> list;
  std::vector<std::unique_ptr<ZvGexaObject>> made;  // B-reps made here
  std::vector<std::unique_ptr<ZvGexaShell>> shells;
};

ZvResultCode AddBody(const std::string& name, int record, const ZvGexaBrep* brep, Bodies& bodies) {
  Body body;
  body.name = name;
  body.record = record;
  body.brep = brep;
  bodies.list.push_back(body);
  return ZV_OK;
}

// The bodies of one object: a B-rep, the members and one-face bodies of a non-manifold B-rep
// (as the exporter interface writes them), a surface's one-face B-rep.
ZvResultCode AddBodies(const ZvGexaObject* object, const std::string& name, int record,
                       stacks* stack, Bodies& bodies) {
  switch (object->GetMajorType()) {
    case kZvGexaMajorBrep:
      return AddBody(name, record, static_cast<const ZvGexaBrep*>(object), bodies);
    case kZvGexaMajorNMTBrep: {
      const ZvGexaNMTBrep* nmt = static_cast<const ZvGexaNMTBrep*>(object);
      unsigned k = 0;
      for (const ZvGexaBrep* member : nmt->GetBreps())
        ZV_CHECK(AddBody(name + " member " + std::to_string(++k), record, member, bodies));
      k = 0;
      for (const auto& entry : nmt->GetNMTShells())
        for (const auto& face : entry.first->GetFaces()) {
          // As the exporter interface writes them: the face's orientation in its shell.
          ZvGexaOrientedFaces single;
          single.push_back(face);
          ZV_CHECK(single.IsOkay());
          std::unique_ptr<ZvGexaShell> shell(new ZvGexaShell(nmt->GetComponents()));
          ZV_CHECK(shell->SetFaces(single));
          std::unique_ptr<ZvGexaBrep> open(new ZvGexaBrep(nmt->GetComponents()));
          ZV_CHECK(open->CreateOpenShell(shell.get()));
          ZV_CHECK(AddBody(name + " face " + std::to_string(++k), record, open.get(), bodies));
          bodies.shells.push_back(std::move(shell));
          bodies.made.push_back(std::move(open));
        }
      return ZV_OK;
    }
    case kZvGexaMajorSurface: {
      ZvStdAutoPtr<ZvGexaBrep> brep;
      ZV_CHECK(SurfaceToBrep(stack, static_cast<const ZvGexaSurface*>(object), brep));
      ZV_CHECK(AddBody(name, record, brep.get(), bodies));
      bodies.made.emplace_back(brep.release());
      return ZV_OK;
    }
    default:
      return ZV_OK;
  }
}

ZvResultCode WriteBody(ZvGexaSatCreator& creator, const Body& body) {
  if (body.brep) return creator.WriteBrep(body.brep);
  return creator.WriteWireBody(body.curves.data(), static_cast<uint32_t>(body.curves.size()),
                               nullptr, body.wires.data());
}

// The wire record of IN that a curve the reader handed over came from: the owner of the coedge
// record its identifier names (a wire's curve carries its coedge's record index); kZvNoWire for
// a curve of its own.
uint32_t WireOfCurve(const ZvSatFile& source, const ZvGexaCurve* curve) {
  const ZvGexaIdProperty* property = FindIdProperty(curve->GetFirstAttribute());
  const auto* id = property ? dynamic_cast<const ZvIdentifierNumbers*>(property->GetId()) : nullptr;
  if (!id) return kZvNoWire;
  const ZvSatEntityCoedge* coedge = ZvSatEntityCoedge::Get(source, static_cast<int>(id->GetDE()));
  if (!coedge || !ZvSatEntityWire::Get(source, coedge->m_owner)) return kZvNoWire;
  return static_cast<uint32_t>(coedge->m_owner);
}

// Whether the creator writes the whole body: a trial on a file of its own.
ZvResultCode TryBody(const Body& body, double tolerance, unsigned version) {
  ZvSatFile scratch;
  ZvGexaSatCreator creator(scratch, tolerance, version);
  creator.SetTolerantEdgeWriting(true);
  ZV_CHECK(creator.Prelude(ZvStdString("trial")));
  ZV_CHECK(WriteBody(creator, body));
  return ZV_OK;
}

// The record at `index` as the given record class, to be changed; null when there is none.
template <class Record>
Record* Editable(ZvSatFile& file, int index) {
  if (index < 0 || !file.EntityPresent(index)) return nullptr;
  ZvSatEntityBase* record = file.GetEntity(index);
  return record && record->CanSafelyCastToType(Record::kTag) ? static_cast<Record*>(record)
                                                             : nullptr;
}

// The tolerances of a view's tolerant vertices by position: the largest of those within `reach`
// of a point.
class VertexTolerances {
 public:
  VertexTolerances(const ZvsatTopology& view, double reach) : m_reach(reach) {
    for (size_t v = 0; v < view.vertices.size(); ++v)
      if (view.vertexAllowances[v] > 0)
        m_tolerant.emplace_back(view.vertices[v], view.vertexAllowances[v]);
  }
  double operator()(const point& p) const {
    double largest = 0;
    for (const auto& [at, tolerance] : m_tolerant)
      if (Gap(at, ZvsatVec{p.x, p.y, p.z}) <= m_reach) largest = std::max(largest, tolerance);
    return largest;
  }

 private:
  double m_reach;
  std::vector<std::pair<ZvsatVec, double>> m_tolerant;
};

// The edge of the view whose vertices lie at a curve's ends (within `match`) and whose curve
// passes nearest its middle; -1 for none.
int EdgeAt(const ZvsatTopology& view, const point& from, const point& half, const point& to,
           double match) {
  auto vec = [](const point& p) { return ZvsatVec{p.x, p.y, p.z}; };
  const ZvsatVec start = vec(from), middle = vec(half), end = vec(to);
  int best = -1;
  double nearest = HUGE_VAL;
  for (size_t k = 0; k < view.edges.size(); ++k) {
    const ZvsatTopology::Edge& edge = view.edges[k];
    if (edge.start < 0 || edge.end < 0 || !edge.curve || !edge.curve->Why().empty()) continue;
    const double reach = match + edge.allowance + edge.curve->Allowance();
    const ZvsatVec& a = view.vertices[edge.start];
    const ZvsatVec& b = view.vertices[edge.end];
    const bool ends = (Gap(a, start) <= reach && Gap(b, end) <= reach) ||
                      (Gap(a, end) <= reach && Gap(b, start) <= reach);
    double distance = 0;
    ZvsatVec tangent;
    if (!ends || !edge.curve->Near(middle, distance, tangent)) continue;
    if (distance <= reach && distance < nearest) best = static_cast<int>(k), nearest = distance;
  }
  return best;
}

// Each edge of IN that the supply moved onto its faces may come back as far as it moved.
void AllowMoves(const std::vector<ZvsatMovedEdge>& moved, double match, ZvsatTopology& view) {
  for (const ZvsatMovedEdge& m : moved) {
    const int edge = EdgeAt(view, m.start, m.middle, m.end, match);
    if (edge >= 0) view.edges[edge].allowance += m.by;
  }
}

// Each edge that the supply left off its faces must come back with the tolerance it was given
// (as a tolerant edge, or beside a tolerant vertex as large), at a version with tolerant
// records: what differs otherwise.
std::vector<std::string> MissingTolerances(const std::vector<ZvsatTolerantEdge>& tolerant,
                                           double match, unsigned version,
                                           const ZvsatTopology& back) {
  std::vector<std::string> missing;
  if (version < ZvGexaSatCreator::kFirstTolerantVersion) return missing;
  for (const ZvsatTolerantEdge& t : tolerant) {
    const int edge = EdgeAt(back, t.start, t.middle, t.end, match);
    if (edge >= 0 && back.edges[edge].allowance >= t.tolerance) continue;
    missing.push_back((edge >= 0 ? back.edges[edge].name : std::string("an edge")) +
                      " lies up to " + Number(t.gap) + " off its faces but comes back with a "
                      "tolerance of " + Number(edge >= 0 ? back.edges[edge].allowance : 0.0) +
                      ", not the " + Number(t.tolerance) + " it was given");
  }
  return missing;
}

// OUT's edges may lie as far from where they stand for as their own tolerances and those IN
// gives their vertices, and no farther: the tolerances the supply gave vertices (where the ends
// of the curves of edges it moved, or left off their faces, lie from them) say only that, and
// must not widen the comparison of whole edges and faces.
void HoldToOwnTolerances(const ZvSatFile& output, const VertexTolerances& in,
                         ZvsatTopology& back) {
  auto tolerance = [&](int v) {
    if (v < 0) return 0.0;
    const ZvsatVec& at = back.vertices[v];
    return in(ZvMakePoint(at.x, at.y, at.z));
  };
  for (ZvsatTopology::Edge& edge : back.edges) {
    double own = 0;
    const size_t hash = edge.name.find('#');
    const ZvSatEntityEdge* record =
        hash == std::string::npos
            ? nullptr
            : ZvSatEntityEdge::Get(output, std::atoi(edge.name.c_str() + hash + 1));
    if (record && record->CanSafelyCastToType(kZvSatTagEntityTEdge))
      own = std::fmax(0.0, static_cast<const ZvSatEntityTEdge*>(record)->m_tolerance);
    edge.allowance = std::max({own, tolerance(edge.start), tolerance(edge.end)});
  }
}

// Keeps what the creator tells, line by line.
class CreatorLines : public ZvNullLogger {
 public:
  using ZvAbstractMessageLogger::Send;
  ZvResultCode Send(ZvMessageSeverityClass, const ZvStdString& text) override {
    lines.emplace_back(text.begin(), text.end());
    return ZV_OK;
  }
  std::vector<std::string> lines;
};

// The test hook's changes to the records written.
void MutateWritten(const std::string& mutation, ZvSatFile& file) {
  for (const ZvSatData::Entry* e = file.BeginData(); e != file.EndData(); ++e) {
    ZvSatEntityBase* record = file.GetEntity(static_cast<int>(e->first));
    if (mutation == "face-sense" && record->CanSafelyCastToType(kZvSatTagEntityFace)) {
      auto* face = static_cast<ZvSatEntityFace*>(record);
      face->m_reversed = !face->m_reversed;
    }
    if (mutation == "coedge-sense" && record->CanSafelyCastToType(kZvSatTagEntityCoedge)) {
      auto* coedge = static_cast<ZvSatEntityCoedge*>(record);
      coedge->SetReversed(!coedge->m_reversed);
    }
    // The first wire of each ring takes the coedges of the second after its own, and the ring
    // leaves the second out: every edge is still there, in other wires.
    if (mutation == "merge-wires" && record->CanSafelyCastToType(kZvSatTagEntityWire)) {
      auto* wire = static_cast<ZvSatEntityWire*>(record);
      const auto* second = Editable<ZvSatEntityWire>(file, wire->m_next);
      if (!second || second->m_coedge < 0 || wire->m_coedge < 0) continue;
      auto* last = Editable<ZvSatEntityCoedge>(file, wire->m_coedge);
      std::set<int> seen{wire->m_coedge};
      while (last && last->m_next >= 0 && seen.insert(last->m_next).second)
        last = Editable<ZvSatEntityCoedge>(file, last->m_next);
      if (!last) continue;
      last->m_next = second->m_coedge;
      wire->m_next = second->m_next;
    }
  }
}

// The test hook's change to the objects written: every edge curve of the store moved by
// `distance` along x (its vertices and parameter-space curves stay), once per store.
ZvResultCode ShiftEdges(ZvGexaSolidComponents& store, double distance,
                        std::set<const void*>& shifted) {
  if (!shifted.insert(store.GetInternal()).second) return ZV_OK;
  ZvGexaStack work;
  rmatrix shift;
  M_inirma(&shift);
  const point from = ZvMakePoint(0, 0, 0), to = ZvMakePoint(distance, 0, 0);
  ZV_CHECK(ZvNurbsResult(G_tratrl(&from, &to, &shift, work())));
  for (uint32_t e = 0; e < store.GetNumberEdges(); ++e)
    if (store.GetEdge(e).p_curve) ZV_CHECK(store.GetEdge(e).p_curve->Transform(&shift));
  return ZV_OK;
}

// The input with every face's reversed flag cleared, written beside OUT for the reader.
ZvResultCode IgnoreFaceReversed(const std::string& in, const std::string& path) {
  ZvSatFile copy;
  ZV_CHECK(ZvsatReadSatFile(in.c_str(), copy));
  for (const ZvSatData::Entry* e = copy.BeginData(); e != copy.EndData(); ++e) {
    ZvSatEntityBase* record = copy.GetEntity(static_cast<int>(e->first));
    if (record->CanSafelyCastToType(kZvSatTagEntityFace))
      static_cast<ZvSatEntityFace*>(record)->m_reversed = false;
  }
  ZV_CHECK(ZvsatWriteSatFile(path.c_str(), copy));
  return ZV_OK;
}

}  // namespace

bool ZvsatGexaMutationKnown(const std::string& name) {
  for (const char* m : kMutations)
    if (name == m) return true;
  return false;
}

const char* ZvsatGexaMutations() {
  return "face-sense, coedge-sense, ignore-face-reversed, merge-wires, keep-edges or shift-edges";
}

int ZvsatGexaRoundtrip(const std::vector<std::string>& files, const ZvsatGexaOptions& options) {
  const std::string in = files[0];
  const std::string out = files[1];
  // IN's records, read on their own: what OUT is compared with.
  ZvSatFile source;
  ZvResultCode rc = ZvsatReadSatFile(in.c_str(), source);
  if (rc != ZV_OK) return ZvsatFailure("reading", in.c_str(), rc);

  // The records of supplied curves and surface B-reps live as long as the objects.
  ZvGexaStack stack;
  ZvsatGexaSatContents original;
  std::string readPath = in;
  if (options.mutation == "ignore-face-reversed") {
    readPath = out + ".ignore-face-reversed.sat";
    rc = IgnoreFaceReversed(in, readPath);
    if (rc != ZV_OK) return ZvsatFailure("writing", readPath.c_str(), rc);
  }
  rc = ZvsatGexaReadSatObjects(readPath, kZvGexaSatLogName, original);
  if (readPath != in) std::remove(readPath.c_str());
  if (rc != ZV_OK) return ZvsatFailure("reading", in.c_str(), rc);
  ZvsatGexaFlatObjects flat;
  rc = ZvsatGexaFlattenAssemblies(original, flat);
  if (rc != ZV_OK) return ZvsatFailure("taking apart the assemblies of", in.c_str(), rc);
  // A body that arrives exploded comes back with its faces but not its shells: the loss is
  // seen on reading.
  std::map<int, std::string> exploded;
  {
    ZvsatArrivals arrivals;
    rc = arrivals.Make(in, original, flat);
    if (rc != ZV_OK) return ZvsatFailure("reading the records of", in.c_str(), rc);
    arrivals.FindLosses();
    for (const ZvsatBodyArrival& body : arrivals.Bodies())
      for (const std::string& loss : body.losses)
        if (loss.find(" arrived exploded: ") != std::string::npos) exploded[body.record] = loss;
  }

  // IN's bodies as the records give them, with the file's tolerances: what OUT is compared with,
  // and how far the file lets the edges at each vertex lie off their faces.
  // The creator approximates a curve that has no exact form within the file's resabs (1e-6 when
  // the file gives none).
  const double resabs = source.GetHeader().m_resabs > 0 ? source.GetHeader().m_resabs : 1e-6;
  const std::vector<int> sourceBodies = ZvsatBodyRecords(source);
  std::map<int, ZvsatTopology> sourceViews;
  std::map<int, VertexTolerances> vertexTolerances;
  for (int record : sourceBodies) {
    ZvsatTopology& view = sourceViews[record];
    ZvsatRecordBody(source, record, view);
    vertexTolerances.emplace(record, VertexTolerances(view, kRelativeLimit * view.Size() + resabs));
  }

  // Parameter-space curves for every B-rep read, once per store.
  std::vector<ZvsatUvReport> uvReports(flat.objects.size());
  std::set<const void*> shifted;  // the stores whose edges the test hook moved
  for (size_t i = 0; i < flat.objects.size(); ++i) {
    const ZvGexaObject* object = flat.objects[i].second;
    const ZvGexaObjectMajorType major = object->GetMajorType();
    if (major != kZvGexaMajorBrep && major != kZvGexaMajorNMTBrep) continue;
    const ZvGexaAbstractSolid* solid = static_cast<const ZvGexaAbstractSolid*>(object);
    ZvStdVector<const ZvGexaShell*> shells;
    ZvStdVector<uint32_t> faces;
    rc = solid->GetShells(shells);
    for (uint32_t s = 0; rc == ZV_OK && s < shells.size(); ++s)
      for (const auto& face : shells[s]->GetFaces()) faces.push_back(face.first);
    if (rc == ZV_OK) rc = faces.IsOkay();
    ZvGexaSolidComponents store(solid->GetComponents());
    const auto tolerances = vertexTolerances.find(ZvsatRecordOfName(flat.objects[i].first));
    const ZvsatVertexTolerance none = [](const point&) { return 0.0; };
    if (rc == ZV_OK)
      rc = ZvsatSupplyUvCurves(store, faces, source.GetHeader().m_resabs,
                               tolerances != vertexTolerances.end()
                                   ? ZvsatVertexTolerance(std::cref(tolerances->second))
                                   : none,
                               options.mutation != "keep-edges", stack(), uvReports[i]);
    if (rc == ZV_OK && options.mutation == "shift-edges") {
      const auto view = sourceViews.find(ZvsatRecordOfName(flat.objects[i].first));
      const double size = view != sourceViews.end() ? view->second.Size() : 1.0;
      rc = ShiftEdges(store, 10 * (kRelativeLimit * size + resabs), shifted);
    }
    if (rc != ZV_OK) {
      const std::string what =
          "supplying parameter-space curves to record " + flat.objects[i].first + " of";
      return ZvsatFailure(what.c_str(), in.c_str(), rc);
    }
  }

  // Writing: free geometry as the creator writes it, bodies after a trial. The curves of one
  // record (the wire edges of a body, or a curve of its own) make one wire body.
  const double tolerance = original.hasTolerance ? original.tolerance : 1e-6;
  const unsigned version = options.version;
  ZvSatFile satFile;
  ZvGexaSatCreator creator(satFile, tolerance, version);
  creator.SetTolerantEdgeWriting(true);
  CreatorLines told;
  creator.SetLogger(&told);
  Bodies bodies;
  std::map<int, ZvsatUvReport> uvOfRecord;  // the curve reports of each body record of IN
  std::map<int, size_t> wireBodyOf;           // the wire body of each record's curves
  rc = creator.Prelude(ZvStdString(out.c_str()));
  for (size_t i = 0; rc == ZV_OK && i < flat.objects.size(); ++i) {
    const ZvGexaObject* object = flat.objects[i].second;
    const int record = ZvsatRecordOfName(flat.objects[i].first);
    switch (object->GetMajorType()) {
      case kZvGexaMajorPoint:
        rc = creator.WritePoint(static_cast<const ZvGexaPoint*>(object));
        continue;
      case kZvGexaMajorCurve: {
        auto found = wireBodyOf.find(record);
        if (found == wireBodyOf.end()) {
          found = wireBodyOf.emplace(record, bodies.list.size()).first;
          Body body;
          body.name = "record " + std::to_string(record) + " wires";
          body.record = record;
          bodies.list.push_back(body);
        }
        const ZvGexaCurve* curve = static_cast<const ZvGexaCurve*>(object);
        bodies.list[found->second].curves.push_back(curve);
        bodies.list[found->second].wires.push_back(WireOfCurve(source, curve));
        continue;
      }
      case kZvGexaMajorTrimmedSurface:
        rc = creator.WriteTrimmedSurface(static_cast<const ZvGexaTrimmedSurface*>(object));
        continue;
      default:
        break;
    }
    uvOfRecord[record].Add(uvReports[i]);
    rc = AddBodies(object, "record " + flat.objects[i].first, record, stack(), bodies);
  }
  for (size_t b = 0; rc == ZV_OK && b < bodies.list.size(); ++b) {
    const ZvResultCode refused = TryBody(bodies.list[b], tolerance, version);
    if (refused != ZV_OK) {
      bodies.list[b].written = false;
      bodies.list[b].refused = refused;
      std::printf("body %s left out: %s\n", bodies.list[b].name.c_str(), CodeText(refused).c_str());
      continue;
    }
    rc = WriteBody(creator, bodies.list[b]);
    bodies.list[b].told.swap(told.lines);
    told.lines.clear();
  }
  if (rc == ZV_OK) rc = creator.Postlude();
  if (rc != ZV_OK) return ZvsatFailure("converting", in.c_str(), rc);
  if (!options.mutation.empty() && options.mutation != "ignore-face-reversed")
    MutateWritten(options.mutation, satFile);
  rc = ZvsatWriteSatFile(out.c_str(), satFile);
  if (rc != ZV_OK) return ZvsatFailure("writing", out.c_str(), rc);

  // OUT's records, read on their own.
  ZvSatFile output;
  rc = ZvsatReadSatFile(out.c_str(), output);
  if (rc != ZV_OK) return ZvsatFailure("reading back", out.c_str(), rc);
  const std::vector<int> outputBodies = ZvsatBodyRecords(output);
  std::vector<const Body*> written;
  for (const Body& body : bodies.list)
    if (body.written) written.push_back(&body);
  unsigned differing = 0, losses = 0;
  if (outputBodies.size() != written.size()) {
    std::printf("%zu bodies were written and %zu came back: FAILED\n", written.size(),
                outputBodies.size());
    ++differing;
  }

  ZvsatWorst worst[4];  // vertices, edges, faces, parameter-space curves
  for (int record : sourceBodies) {
    const std::string name = "body #" + std::to_string(record);
    ZvsatTopology& from = sourceViews[record];
    ZvsatTopology back;
    unsigned parts = 0;
    std::vector<std::string> partNames(1);  // the written body of each part, from 1 on
    std::vector<std::string> refusals;
    for (size_t k = 0; k < written.size() && k < outputBodies.size(); ++k)
      if (written[k]->record == record) {
        ZvsatRecordBody(output, outputBodies[k], back, ++parts);
        partNames.push_back(written[k]->name);
      }
    for (const Body& body : bodies.list)
      if (body.record == record && !body.written)
        refusals.push_back(body.name + " was left out of OUT: " + CodeText(body.refused));
    const double size = from.Size();
    const double own = from.OwnDeviation();
    const double limit = kRelativeLimit * size + resabs;
    const double match = std::max(10 * limit, 1e-6 * size);
    const ZvsatUvReport& uv = uvOfRecord[record];
    AllowMoves(uv.movedEdges, match, from);
    HoldToOwnTolerances(output, vertexTolerances.at(record), back);
    const ZvsatComparison c = ZvsatCompare(from, back, limit, match);

    // What of the body did not come back, and why.
    std::vector<std::string> lost;
    for (const std::string& problem : from.problems)
      lost.push_back(name + " cannot be walked whole: " + problem);
    const auto readFaces = original.problems.faces.find(record);
    std::string why = !refusals.empty() ? refusals.front() : "nothing written stands for it";
    if (parts == 0 && (!from.faces.empty() || !from.edges.empty())) {
      const auto reading = original.problems.records.find(record);
      lost.push_back(name + " did not come back: " +
                     (!refusals.empty() ? refusals.front()
                      : reading != original.problems.records.end()
                          ? "it was not read: " + reading->second.Describe()
                          : std::string("nothing was written from it")));
    } else {
      for (const std::string& face : c.missingFaces) {
        std::string because = why;
        if (readFaces != original.problems.faces.end()) {
          auto f = readFaces->second.find(std::atoi(face.c_str() + face.find('#') + 1));
          if (f != readFaces->second.end()) because = "it was not read: " + f->second.Describe();
        }
        lost.push_back(face + " of " + name + " did not come back: " + because);
      }
      for (const std::string& edge : c.missingEdges)
        lost.push_back(edge + " of " + name + " did not come back");
      for (const std::string& wire : c.missingWires)
        lost.push_back(wire + " of " + name + " did not come back");
    }
    if (exploded.count(record)) lost.push_back(exploded[record]);

    std::vector<std::string> differences = c.failures;
    if (lost.empty()) differences.insert(differences.end(), c.extras.begin(), c.extras.end());
    const std::vector<std::string> untolerated =
        MissingTolerances(uv.tolerantEdges, match, version, back);
    differences.insert(differences.end(), untolerated.begin(), untolerated.end());
    if (uv.beyond != 0)
      differences.push_back(std::to_string(uv.beyond) +
                            " parameter-space curves lie farther from their edges than the "
                            "file's resolution and their edges' tolerances");
    const double values[4] = {c.vertexDeviation.value, c.edgeDeviation.value,
                              c.faceDeviation.value, uv.deviation};
    for (int k = 0; k < 4; ++k) worst[k].Add(values[k]);
    std::printf("IN %s: bodies written %u faces %zu/%zu edges %zu/%zu vertices %zu/%zu "
                "wires %zu/%zu "
                "vertex-dev %s edge-dev %s face-dev %s own-dev %s uv-curves %u uv-dev %s%s\n",
                name.c_str(), parts, from.faces.size(), back.faces.size(), from.edges.size(),
                back.edges.size(), from.vertices.size(), back.vertices.size(), from.wires.size(),
                back.wires.size(),
                Number(values[0]).c_str(), Number(values[1]).c_str(), Number(values[2]).c_str(),
                Number(own).c_str(), uv.curves, Number(values[3]).c_str(),
                differences.empty() ? "" : " FAILED");
    // Each body written from it: its faces that stand for faces of IN, of all it holds, and
    // the largest distances of its items from their counterparts.
    std::vector<ZvsatComparison::Part> figures(partNames.size());
    for (const auto& entry : c.parts) {
      const int k = ZvsatTopology::BodyOfPart(entry.first);
      if (k <= 0 || k >= static_cast<int>(figures.size())) continue;
      figures[k].faces += entry.second.faces;
      figures[k].matched += entry.second.matched;
      figures[k].vertices.Add(entry.second.vertices.value);
      figures[k].edges.Add(entry.second.edges.value);
      figures[k].surfaces.Add(entry.second.surfaces.value);
    }
    for (size_t k = 1; k < figures.size(); ++k)
      std::printf("body %s: faces %u/%u vertex-dev %s edge-dev %s face-dev %s of %s\n",
                  partNames[k].c_str(), figures[k].matched, figures[k].faces,
                  Number(figures[k].vertices.value).c_str(), Number(figures[k].edges.value).c_str(),
                  Number(figures[k].surfaces.value).c_str(), name.c_str());
    if (uv.moved != 0) {
      double farthest = 0;
      for (const ZvsatMovedEdge& m : uv.movedEdges) farthest = std::max(farthest, m.by);
      std::printf("  moved: %u edges onto their faces, which they lay up to %s from, by up to %s\n",
                  uv.moved, Number(uv.movedBy).c_str(), Number(farthest).c_str());
    }
    if (!uv.tolerantEdges.empty()) {
      double gap = 0, largest = 0;
      for (const ZvsatTolerantEdge& t : uv.tolerantEdges) {
        gap = std::max(gap, t.gap);
        largest = std::max(largest, t.tolerance);
      }
      std::printf("  tolerant: %zu edges lie up to %s off their faces and cannot move onto them; "
                  "they carry tolerances up to %s\n",
                  uv.tolerantEdges.size(), Number(gap).c_str(), Number(largest).c_str());
    }
    for (const Body& body : bodies.list)
      if (body.record == record)
        for (const std::string& line : body.told) std::printf("  untolerated: %s\n", line.c_str());
    for (const std::string& d : differences) std::printf("  differs: %s\n", d.c_str());
    for (const std::string& l : lost) std::printf("  lost: %s\n", l.c_str());
    if (!c.uncheckedKinds.empty()) {
      std::string kinds;
      for (const auto& kind : c.uncheckedKinds)
        kinds += (kinds.empty() ? "" : ", ") + kind.first + " " + std::to_string(kind.second);
      std::printf("  unchecked: %s\n", kinds.c_str());
    }
    if (!differences.empty()) ++differing;
    losses += static_cast<unsigned>(lost.size());
  }
  std::printf("bodies %zu compared, %zu left out, %u failed, %u items lost of %zu bodies of IN; "
              "largest vertex-dev %s edge-dev %s face-dev %s uv-dev %s\n",
              std::min(written.size(), outputBodies.size()), bodies.list.size() - written.size(),
              differing, losses, sourceBodies.size(), Number(worst[0].value).c_str(),
              Number(worst[1].value).c_str(), Number(worst[2].value).c_str(),
              Number(worst[3].value).c_str());
  std::fflush(stdout);
  if (differing != 0) {
    std::fprintf(stderr, "zvsat gexa roundtrip: %u bodies of %s differ after the round trip\n",
                 differing, in.c_str());
    return 1;
  }
  if (losses == 0) return 0;
  std::fprintf(stderr,
               "zvsat gexa roundtrip: %u bodies, faces or edges of %s did not come back%s\n",
               losses, in.c_str(),
               options.allowLoss ? " (allowed by --allow-loss)" : " (--allow-loss accepts that)");
  return options.allowLoss ? 0 : 1;
}
