// zvsat gexa roundtrip IN.sat OUT.sat [--version N]: SAT to Gexa to SAT and back. IN is read
// through the main SAT read form; every edge use of its bodies gets a parameter-space curve
// (ZvsatGexaUvCurves.cpp), since the reader brings none and the creator writes one per coedge;
// everything is written through the SAT creator as the main write form does (version N, default
// 500), a body only when the whole of it can be written; OUT is read again and compared body for
// body with what IN gave. Non-manifold B-reps count as their member B-reps plus one open body per
// face of each non-manifold shell, assembly instances as their parts.
//
// Per body one line: the counts of faces, loops holding an edge use, edges and vertices used by
// edges (IN/OUT), the largest distance between the two vertex sets, of 9 points of each edge
// read back and of a 5 x 5 grid over each face surface read back from the original surface of
// the corresponding face, and of the supplied parameter-space curves from their edges. Bodies
// the creator refuses are listed as left out, with the code. Exits 1 when a comparison fails.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ZvCoordinateSystem.h"
#include "ZvGexaAssembly.h"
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
#include "ZvSatFile.h"
#include "ZvsatCommand.h"
#include "ZvsatGexa.h"
#include "ZvsatGexaSatObjects.h"
#include "ZvsatGexaUvCurves.h"

namespace {

constexpr double kLimit = 1e-6;  // every comparison's limit

std::string CodeText(ZvResultCode code) {
  std::string text = std::to_string(code);
  const char* words = ZvLookupErrorMessage(code);
  if (words[0]) text += std::string(" (") + words + ")";
  return text;
}

// One body as the creator writes it: a B-rep and its faces in the order the creator writes them.
struct Body {
  std::string name;
  const ZvGexaBrep* brep = nullptr;
  std::vector<std::pair<unsigned, bool>> faces;  // store index, sense
  bool written = true;
};

// The bodies of a list of objects, with what had to be made for them.
struct Bodies {
  std::vector<Body> list;
  std::vector<std::unique_ptr<ZvGexaObject>> made;  // B-reps and shells made here
  std::vector<std::unique_ptr<ZvGexaShell>> shells;
};

void FacesOf(const ZvGexaBrep& brep, std::vector<std::pair<unsigned, bool>>& faces) {
  if (brep.IsOpenShell()) {
    for (const ZvGexaShell* shell : brep.GetOpenShells())
      for (const auto& face : shell->GetFaces()) faces.emplace_back(face.first, face.second);
  } else {
    for (const auto& entry : brep.GetClosedShells())
      for (const auto& face : entry.first->GetFaces())
        faces.emplace_back(face.first, entry.second ? face.second : !face.second);
  }
}

ZvResultCode AddBody(const std::string& name, const ZvGexaBrep* brep, Bodies& bodies) {
  Body body;
  body.name = name;
  body.brep = brep;
  FacesOf(*brep, body.faces);
  bodies.list.push_back(std::move(body));
  return ZV_OK;
}

// The bodies of one object: a B-rep, the members and one-face bodies of a non-manifold B-rep
// (as the exporter interface writes them), a surface's one-face B-rep.
ZvResultCode AddBodies(const ZvGexaObject* object, const std::string& name, stacks* stack,
                       Bodies& bodies) {
  switch (object->GetMajorType()) {
    case kZvGexaMajorBrep:
      return AddBody(name, static_cast<const ZvGexaBrep*>(object), bodies);
    case kZvGexaMajorNMTBrep: {
      const ZvGexaNMTBrep* nmt = static_cast<const ZvGexaNMTBrep*>(object);
      unsigned k = 0;
      for (const ZvGexaBrep* member : nmt->GetBreps())
        ZV_CHECK(AddBody(name + " member " + std::to_string(++k), member, bodies));
      k = 0;
      for (const auto& entry : nmt->GetNMTShells())
        for (const auto& face : entry.first->GetFaces()) {
          ZvGexaOrientedFaces single;
          single.push_back(face);
          ZV_CHECK(single.IsOkay());
          std::unique_ptr<ZvGexaShell> shell(new ZvGexaShell(nmt->GetComponents()));
          ZV_CHECK(shell->SetFaces(single));
          std::unique_ptr<ZvGexaBrep> open(new ZvGexaBrep(nmt->GetComponents()));
          ZV_CHECK(open->CreateOpenShell(shell.get()));
          ZV_CHECK(AddBody(name + " face " + std::to_string(++k), open.get(), bodies));
          bodies.shells.push_back(std::move(shell));
          bodies.made.push_back(std::move(open));
        }
      return ZV_OK;
    }
    case kZvGexaMajorSurface: {
      ZvStdAutoPtr<ZvGexaBrep> brep;
      ZV_CHECK(SurfaceToBrep(stack, static_cast<const ZvGexaSurface*>(object), brep));
      ZV_CHECK(AddBody(name, brep.get(), bodies));
      bodies.made.emplace_back(brep.release());
      return ZV_OK;
    }
    default:
      return ZV_OK;
  }
}

// ---- Writing ---------------------------------------------------------------------------------

// Whether the creator writes the whole body: a trial on a file of its own.
ZvResultCode TryBody(const Body& body, double tolerance, unsigned version) {
  ZvSatFile scratch;
  ZvGexaSatCreator creator(scratch, tolerance, version);
  ZV_CHECK(creator.Prelude(ZvStdString("trial")));
  ZV_CHECK(creator.WriteBrep(body.brep));
  return ZV_OK;
}

// ---- Comparing -------------------------------------------------------------------------------

struct Counts {
  unsigned faces = 0, loops = 0, edges = 0, vertices = 0;
  std::vector<point> points;  // the vertices used by edges

  std::string Text(const Counts& other) const {
    return "faces " + std::to_string(faces) + "/" + std::to_string(other.faces) + " loops " +
           std::to_string(loops) + "/" + std::to_string(other.loops) + " edges " +
           std::to_string(edges) + "/" + std::to_string(other.edges) + " vertices " +
           std::to_string(vertices) + "/" + std::to_string(other.vertices);
  }
  bool operator==(const Counts& o) const {
    return faces == o.faces && loops == o.loops && edges == o.edges && vertices == o.vertices;
  }
};

// The edges used by the face's loops, in order of first use.
std::vector<uint32_t> FaceEdges(const ZvGexaSolidComponents& store, uint32_t face) {
  std::vector<uint32_t> edges;
  for (uint32_t loop : store.GetFace(face)->p_loop_indices)
    for (const ZvGexaSolidEdgeUse* use : store.GetLoop(loop)->p_edge_uses)
      if (use->p_is_edge && std::find(edges.begin(), edges.end(), use->p_index) == edges.end())
        edges.push_back(use->p_index);
  return edges;
}

Counts Count(const Body& body) {
  const ZvGexaSolidComponents& store = body.brep->GetComponents();
  Counts counts;
  std::set<uint32_t> edges, vertices;
  for (const auto& face : body.faces) {
    ++counts.faces;
    for (uint32_t loop : store.GetFace(face.first)->p_loop_indices) {
      bool withEdge = false;
      for (const ZvGexaSolidEdgeUse* use : store.GetLoop(loop)->p_edge_uses) {
        if (!use->p_is_edge) continue;
        withEdge = true;
        edges.insert(use->p_index);
        vertices.insert(store.GetEdge(use->p_index).p_start_vertex);
        vertices.insert(store.GetEdge(use->p_index).p_end_vertex);
      }
      if (withEdge) ++counts.loops;
    }
  }
  counts.edges = static_cast<unsigned>(edges.size());
  counts.vertices = static_cast<unsigned>(vertices.size());
  for (uint32_t v : vertices) counts.points.push_back(store.GetVertex(v));
  return counts;
}

// The largest distance from a point of one set to the nearest of the other, both ways.
double SetDistance(const std::vector<point>& a, const std::vector<point>& b) {
  auto oneWay = [](const std::vector<point>& from, const std::vector<point>& to) {
    double largest = 0;
    for (const point& p : from) {
      double nearest = HUGE_VAL;
      for (const point& q : to) nearest = std::fmin(nearest, Distance(p, q));
      largest = std::fmax(largest, nearest);
    }
    return largest;
  };
  if (a.empty() != b.empty()) return HUGE_VAL;
  return std::fmax(oneWay(a, b), oneWay(b, a));
}

// Distances from one original face surface, through the projection onto its NURBS form.
class OriginalSurface {
 public:
  ZvResultCode Make(const ZvGexaSolidFace& face) {
    return face.p_surface->MakeNurbs(m_stack(), face.p_tolerance == 0 ? 1e-6 : face.p_tolerance,
                                     m_record);
  }
  ZvResultCode DistanceTo(const point& p, double& distance) {
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0, u = 0, v = 0;
    ZV_CHECK(ZvNurbsResult(U_surpar(m_record, &u0, &u1, &v0, &v1)));
    point nearest;
    ZV_CHECK(ZvNurbsResult(
        N_gprsin(m_record, &p, (u0 + u1) / 2, (v0 + v1) / 2, 1e-9, 1e-9, &u, &v, &nearest)));
    distance = Distance(p, nearest);
    return ZV_OK;
  }

 private:
  ZvGexaStack m_stack;
  surface* m_record = nullptr;
};

struct Deviations {
  double vertices = 0, edges = 0, faces = 0;
};

// 9 points of each edge and a 5 x 5 grid of each face surface read back, measured from the
// original surface of the face in the same place.
ZvResultCode MeasureFaces(const Body& original, const Body& reread, Deviations& deviations) {
  const ZvGexaSolidComponents& from = original.brep->GetComponents();
  const ZvGexaSolidComponents& back = reread.brep->GetComponents();
  for (uint32_t k = 0; k < original.faces.size() && k < reread.faces.size(); ++k) {
    OriginalSurface surfaceOf;
    ZV_CHECK(surfaceOf.Make(*from.GetFace(original.faces[k].first)));
    const uint32_t face = reread.faces[k].first;
    for (uint32_t e : FaceEdges(back, face)) {
      const ZvGexaCurve* edge = back.GetEdge(e).p_curve;
      double t0 = 0, t1 = 0;
      ZV_CHECK(edge->GetParameterRange(t0, t1));
      for (int i = 0; i < 9; ++i) {
        point p;
        ZV_CHECK(edge->Evaluate(t0 + (t1 - t0) * i / 8, p));
        double d = 0;
        ZV_CHECK(surfaceOf.DistanceTo(p, d));
        deviations.edges = std::fmax(deviations.edges, d);
      }
    }
    ZvGexaStack stack;
    surface* grid = nullptr;
    ZV_CHECK(back.GetFace(face)->p_surface->MakeNurbs(stack(), 1e-6, grid));
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    ZV_CHECK(ZvNurbsResult(U_surpar(grid, &u0, &u1, &v0, &v1)));
    for (int i = 0; i < 5; ++i)
      for (int j = 0; j < 5; ++j) {
        point p;
        ZV_CHECK(ZvNurbsResult(N_surevn(grid, u0 + (u1 - u0) * i / 4, v0 + (v1 - v0) * j / 4,
                                        i == 4 ? 1 : 2, j == 4 ? 1 : 2, &p)));
        double d = 0;
        ZV_CHECK(surfaceOf.DistanceTo(p, d));
        deviations.faces = std::fmax(deviations.faces, d);
      }
  }
  return ZV_OK;
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", value);
  return text;
}

}  // namespace

int ZvsatGexaRoundtrip(const std::vector<std::string>& files, const ZvsatGexaOptions& options) {
  const char* in = files[0].c_str();
  const char* out = files[1].c_str();
  // The records of supplied curves and surface B-reps live as long as the objects.
  ZvGexaStack stack;
  ZvsatGexaSatContents original;
  ZvResultCode rc = ZvsatGexaReadSatObjects(in, kZvGexaSatLogName, original);
  if (rc != ZV_OK) return ZvsatFailure("reading", in, rc);
  ZvsatGexaFlatObjects flat;
  rc = ZvsatGexaFlattenAssemblies(original, flat);
  if (rc != ZV_OK) return ZvsatFailure("taking apart the assemblies of", in, rc);

  // Parameter-space curves for every B-rep read, once per store.
  std::vector<ZvsatUvReport> uvReports(flat.objects.size());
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
    if (rc == ZV_OK) rc = ZvsatSupplyUvCurves(store, faces, stack(), uvReports[i]);
    if (rc != ZV_OK) {
      const std::string what =
          "supplying parameter-space curves to record " + flat.objects[i].first + " of";
      return ZvsatFailure(what.c_str(), in, rc);
    }
  }

  // Writing: free geometry as the creator writes it, bodies after a trial.
  const double tolerance = original.hasTolerance ? original.tolerance : 1e-6;
  const unsigned version = options.version;
  ZvSatFile satFile;
  ZvGexaSatCreator creator(satFile, tolerance, version);
  Bodies bodies;
  std::vector<size_t> uvOf;  // the object of each body, for its curve report
  rc = creator.Prelude(ZvStdString(out));
  unsigned leftOut = 0;
  for (size_t i = 0; rc == ZV_OK && i < flat.objects.size(); ++i) {
    const ZvGexaObject* object = flat.objects[i].second;
    switch (object->GetMajorType()) {
      case kZvGexaMajorPoint:
        rc = creator.WritePoint(static_cast<const ZvGexaPoint*>(object));
        continue;
      case kZvGexaMajorCurve:
        rc = creator.WriteCurve(static_cast<const ZvGexaCurve*>(object));
        continue;
      case kZvGexaMajorTrimmedSurface:
        rc = creator.WriteTrimmedSurface(static_cast<const ZvGexaTrimmedSurface*>(object));
        continue;
      default:
        break;
    }
    const size_t first = bodies.list.size();
    rc = AddBodies(object, "record " + flat.objects[i].first, stack(), bodies);
    for (size_t b = first; rc == ZV_OK && b < bodies.list.size(); ++b) {
      uvOf.push_back(i);
      const ZvResultCode refused = TryBody(bodies.list[b], tolerance, version);
      if (refused != ZV_OK) {
        bodies.list[b].written = false;
        ++leftOut;
        std::printf("body %s left out: %s\n", bodies.list[b].name.c_str(),
                    CodeText(refused).c_str());
        continue;
      }
      rc = creator.WriteBrep(bodies.list[b].brep);
    }
  }
  if (rc == ZV_OK) rc = creator.Postlude();
  if (rc != ZV_OK) return ZvsatFailure("converting", in, rc);
  rc = ZvsatWriteSatFile(out, satFile);
  if (rc != ZV_OK) return ZvsatFailure("writing", out, rc);

  // Reading back and comparing body for body.
  ZvsatGexaSatContents again;
  rc = ZvsatGexaReadSatObjects(out, kZvGexaSatLogName, again);
  if (rc != ZV_OK) return ZvsatFailure("reading back", out, rc);
  ZvsatGexaFlatObjects flatAgain;
  rc = ZvsatGexaFlattenAssemblies(again, flatAgain);
  Bodies reread;
  for (size_t i = 0; rc == ZV_OK && i < flatAgain.objects.size(); ++i)
    rc = AddBodies(flatAgain.objects[i].second, "record " + flatAgain.objects[i].first, stack(),
                   reread);
  if (rc != ZV_OK) return ZvsatFailure("taking apart what came back from", out, rc);

  unsigned compared = 0, failed = 0;
  double worst[4] = {0, 0, 0, 0};  // vertices, edges, faces, parameter-space curves
  size_t next = 0;                 // the next body read back
  for (size_t b = 0; b < bodies.list.size(); ++b) {
    const Body& body = bodies.list[b];
    if (!body.written) continue;
    const ZvsatUvReport& uv = uvReports[uvOf[b]];
    if (next >= reread.list.size()) {
      std::printf("body %s did not come back\n", body.name.c_str());
      ++failed;
      continue;
    }
    const Body& back = reread.list[next++];
    ++compared;
    const Counts before = Count(body), after = Count(back);
    Deviations deviations;
    deviations.vertices = SetDistance(before.points, after.points);
    std::string problem;
    if (!(before == after)) problem += " counts differ;";
    if (before.faces == after.faces) {
      const ZvResultCode measured = MeasureFaces(body, back, deviations);
      if (measured != ZV_OK) problem += " measuring failed with " + CodeText(measured) + ";";
    }
    if (deviations.vertices > kLimit) problem += " vertices beyond 1e-6;";
    if (deviations.edges > kLimit) problem += " edges beyond 1e-6;";
    if (deviations.faces > kLimit) problem += " surfaces beyond 1e-6;";
    if (uv.beyond != 0) problem += " parameter-space curves beyond 1e-6;";
    const double values[4] = {deviations.vertices, deviations.edges, deviations.faces,
                              uv.deviation};
    for (int k = 0; k < 4; ++k) worst[k] = std::fmax(worst[k], values[k]);
    std::printf("body %s %s vertex-dev %s edge-dev %s face-dev %s uv-curves %u uv-dev %s%s\n",
                body.name.c_str(), before.Text(after).c_str(), Number(values[0]).c_str(),
                Number(values[1]).c_str(), Number(values[2]).c_str(), uv.curves,
                Number(values[3]).c_str(), problem.empty() ? "" : (" FAILED:" + problem).c_str());
    if (!problem.empty()) ++failed;
  }
  if (next != reread.list.size()) {
    std::printf("%zu bodies more came back than were written\n", reread.list.size() - next);
    ++failed;
  }
  std::printf("bodies %u compared, %u left out, %u failed; largest vertex-dev %s edge-dev %s "
              "face-dev %s uv-dev %s\n",
              compared, leftOut, failed, Number(worst[0]).c_str(), Number(worst[1]).c_str(),
              Number(worst[2]).c_str(), Number(worst[3]).c_str());
  std::fflush(stdout);
  if (failed != 0) {
    std::fprintf(stderr, "zvsat gexa roundtrip: %u of %u bodies differ after the round trip\n",
                 failed, compared);
    return 1;
  }
  return 0;
}
