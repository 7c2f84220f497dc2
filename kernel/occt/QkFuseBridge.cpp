// The general-fuse bridge: OCCT's general fuse on bridged copies, read back as a description.
#include "QkFuseBridge.h"

#include "qk/QkBrep.h"
#include "qk/QkBrepData.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkLine.h"
#include "qk/QkSurface.h"

#if KERNEL_WITH_OCCT
#include <BOPAlgo_Builder.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <GeomConvert.hxx>
#include <Geom_Line.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Wire.hxx>
#include <algorithm>
#include <memory>

#include "OcctBridge.h"
#include "OcctBrep.h"
#include "QkGeomSupport.h"
#endif

namespace qkfusebridge {

#if KERNEL_WITH_OCCT
namespace {

// The kernel curve of an edge, running from its first vertex to its last.
int32_t EdgeCurve(const TopoDS_Edge& edge, const QkContext& context, QkCurve*& out,
                  QkExtent1d& interval, std::string& why) {
  // first and last bound the part of the curve the edge uses; an edge with no 3D curve cannot be
  // read back, so it fails with 1001 and why.
  double first = 0, last = 0;
  Handle(Geom_Curve) c = BRep_Tool::Curve(edge, first, last);
  if (c.IsNull()) {
    why = "an edge of the fuse has no 3D curve";
    return 1001;
  }
  // A line becomes a kernel line through its points at first and last, with the interval set to
  // 0..1 whatever first and last were: for first 2 and last 5, the points at 2 and 5 are the
  // line's ends.
  if (c->IsKind(STANDARD_TYPE(Geom_Line))) {
    QkLine* line = new (context) QkLine(QkVector3d(c->Value(first).X(), c->Value(first).Y(), c->Value(first).Z()),
                                        QkVector3d(c->Value(last).X(), c->Value(last).Y(), c->Value(last).Z()));
    // A null allocation from the context is reported as 1002, the same code given below when the
    // record conversion runs out of memory.
    if (!line) return 1002;
    out = line;
    interval = QkExtent1d(0.0, 1.0);
    return 1000;
  }
  // Any other curve is trimmed to [first, last] before conversion, so the B-spline covers only the
  // edge's part and its natural interval becomes the edge's interval.
  Handle(Geom_BSplineCurve) spline =
      GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(c, first, last));
  qkg::WorkStack work;
  ::curve record;
  // The record is initialised before FromOcct fills it; kMemory maps to 1002, and any other
  // failure maps to 1001 with why.
  U_inicur(&record);
  const short type = qkocct::FromOcct(spline, true, &record, work.get());
  if (type == qkocct::kMemory) return 1002;
  if (type != qkocct::kOk) {
    why = "an edge curve of the fuse cannot become a record";
    return 1001;
  }
  QkBSplineCurve* made = nullptr;
  const int32_t rc = qkg::NewCurve(context, 3, &record, made);
  if (rc != 1000) return rc;
  out = made;
  interval = made->GetNaturalInterval();
  return 1000;
}

// A kernel face paired with the OCCT face it was bridged to; Describe uses surface and image to
// trace each face of the fuse back to one of these.
struct Origin {
  QkFace* face;
  TopoDS_Face shape;
};

int32_t Describe(BOPAlgo_Builder& fuse, const std::vector<Origin>& bridged,
                 const QkContext& context, QkBrepData& data, std::vector<QkFace*>& origins,
                 std::string& why) {
  // The indexed maps list each sub-shape once, whatever its orientation, numbered from 1. Records
  // are appended in map order, so a vertex's record index is its map index minus 1, provided data
  // starts with no vertices.
  const TopoDS_Shape& result = fuse.Shape();
  TopTools_IndexedMapOfShape vertices, edges, faces;
  TopExp::MapShapes(result, TopAbs_VERTEX, vertices);
  TopExp::MapShapes(result, TopAbs_EDGE, edges);
  TopExp::MapShapes(result, TopAbs_FACE, faces);
  for (int i = 1; i <= vertices.Extent(); ++i) {
    const TopoDS_Vertex& v = TopoDS::Vertex(vertices(i));
    const gp_Pnt p = BRep_Tool::Pnt(v);
    QkVertexData record;
    record.m_tolerance = BRep_Tool::Tolerance(v);
    record.m_point = QkVector3d(p.X(), p.Y(), p.Z());
    data.m_vertices->Add(record);
  }
  // edgeIndex maps an edge's map index to its record index; degenerated edges get no record and
  // keep -1, so the loops below skip them.
  std::vector<int> edgeIndex(edges.Extent() + 1, -1);
  for (int i = 1; i <= edges.Extent(); ++i) {
    // The edge is taken forward so that TopExp::Vertices and the curve's first-to-last direction
    // agree with the record's start and end vertices.
    const TopoDS_Edge edge = TopoDS::Edge(edges(i).Oriented(TopAbs_FORWARD));
    if (BRep_Tool::Degenerated(edge)) continue;
    QkEdgeData record;
    record.m_tolerance = BRep_Tool::Tolerance(edge);
    TopoDS_Vertex start, end;
    TopExp::Vertices(edge, start, end);
    if (start.IsNull() || end.IsNull()) {
      why = "an edge of the fuse lacks a vertex";
      return 1001;
    }
    record.m_startVertex = static_cast<uint32_t>(vertices.FindIndex(start) - 1);
    record.m_endVertex = static_cast<uint32_t>(vertices.FindIndex(end) - 1);
    QkCurve* curve = nullptr;
    const int32_t rc = EdgeCurve(edge, context, curve, record.m_interval, why);
    if (rc != 1000) return rc;
    record.m_curve = data.m_curves->Add(curve);
    edgeIndex[i] = static_cast<int>(data.m_edges->GetSize());
    data.m_edges->Add(record);
  }
  // Faces, each on a copy of the surface of the kernel face whose bridged face carries the same
  // OCCT surface (the fuse keeps its images on their source's surface).
  std::vector<int> faceIndex(faces.Extent() + 1, -1);
  // A face's origin is the bridged face with the same surface handle whose fuse images include
  // this face, or which the fuse left unmodified and is this face itself; the first match wins.
  for (int i = 1; i <= faces.Extent(); ++i) {
    const TopoDS_Face face = TopoDS::Face(faces(i).Oriented(TopAbs_FORWARD));
    Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    QkFace* origin = nullptr;
    for (const Origin& o : bridged) {
      if (BRep_Tool::Surface(o.shape) != surface) continue;
      const TopTools_ListOfShape& images = fuse.Modified(o.shape);
      bool mine = images.IsEmpty() ? o.shape.IsSame(face) : false;
      for (TopTools_ListOfShape::Iterator it(images); it.More() && !mine; it.Next())
        mine = it.Value().IsSame(face);
      if (mine) {
        origin = o.face;
        break;
      }
    }
    if (!origin) {
      why = "a face of the fuse is the image of no face";
      return 1001;
    }
    QkSurface* copy = nullptr;
    // The new face gets its own copy of the origin's surface, made in the given context.
    const int32_t rc = origin->GetSurface()->Copy(context, copy);
    if (rc != 1000) return rc;
    QkFaceData record;
    record.m_tolerance = BRep_Tool::Tolerance(face);
    record.m_surface = data.m_surfaces->Add(copy);
    record.m_firstLoop = data.m_loops->GetSize();
    // The outer wire comes first, so a face's first loop is its outer one wherever OCCT finds one;
    // the other wires follow in explorer order.
    const TopoDS_Wire outer = BRepTools::OuterWire(face);
    std::vector<TopoDS_Wire> wires;
    if (!outer.IsNull()) wires.push_back(outer);
    for (TopExp_Explorer w(face, TopAbs_WIRE); w.More(); w.Next())
      if (!w.Current().IsSame(outer)) wires.push_back(TopoDS::Wire(w.Current()));
    for (const TopoDS_Wire& wire : wires) {
      QkLoopData loop;
      loop.m_firstEdgeuse = data.m_edgeuses->GetSize();
      const uint32_t loopIndex = data.m_loops->GetSize();
      // The wire explorer walks the edges in connection order on the face; FindIndex ignores
      // orientation, and sense 1 marks an edge used forward.
      for (BRepTools_WireExplorer x(wire, face); x.More(); x.Next()) {
        const int index = edgeIndex[edges.FindIndex(x.Current())];
        if (index < 0) continue;  // a collapsed side
        QkEUData use;
        use.m_edge = static_cast<uint32_t>(index);
        use.m_loop = loopIndex;
        use.m_sense = x.Orientation() == TopAbs_FORWARD ? 1 : 0;
        data.m_edgeuses->Add(use);
      }
      loop.m_edgeuseCount = data.m_edgeuses->GetSize() - loop.m_firstEdgeuse;
      // A loop made only of collapsed sides is dropped, and a face left with no loop fails the
      // whole description.
      if (loop.m_edgeuseCount == 0) continue;
      data.m_loops->Add(loop);
      ++record.m_loopCount;
    }
    if (record.m_loopCount == 0) {
      why = "a face of the fuse has no loop";
      return 1001;
    }
    faceIndex[i] = static_cast<int>(data.m_faces->GetSize());
    data.m_faces->Add(record);
    // origins stays parallel to data's faces: origins[j] is the kernel face that data face j came
    // from.
    origins.push_back(origin);
  }
  // Each solid a region (a solid common to both B-reps is listed once); a face whose normal
  // points out of the solid is used reversed there.
  std::vector<bool> inSolid(faces.Extent() + 1, false);
  TopTools_IndexedMapOfShape solids;
  TopExp::MapShapes(result, TopAbs_SOLID, solids);
  // Each solid of the result becomes a region built from its shells; faceuse orientation 0 is a
  // face used as it lies, 1 is reversed. Shells and regions with no faces are skipped.
  for (int k = 1; k <= solids.Extent(); ++k) {
    QkRegionData region;
    region.m_firstShell = data.m_shells->GetSize();
    for (TopExp_Explorer sh(solids(k), TopAbs_SHELL); sh.More(); sh.Next()) {
      QkShellData shell;
      shell.m_firstFaceuse = data.m_faceuses->GetSize();
      for (TopExp_Explorer f(sh.Current(), TopAbs_FACE); f.More(); f.Next()) {
        const int i = faces.FindIndex(f.Current());
        QkFaceuseData use;
        // faceIndex is set for every face here, because any face that got no record has already
        // returned an error.
        use.m_face = static_cast<uint32_t>(faceIndex[i]);
        use.m_orientation = f.Current().Orientation() == TopAbs_FORWARD ? 0 : 1;
        data.m_faceuses->Add(use);
        inSolid[i] = true;
      }
      shell.m_faceuseCount = data.m_faceuses->GetSize() - shell.m_firstFaceuse;
      if (shell.m_faceuseCount == 0) continue;
      data.m_shells->Add(shell);
      ++region.m_shellCount;
    }
    if (region.m_shellCount == 0) continue;
    data.m_regions->Add(region);
  }
  QkShellData open;
  open.m_firstFaceuse = data.m_faceuses->GetSize();
  // Each face outside every solid is used twice, reversed and then as it lies, in one shell of a
  // two-sided region: 3 such faces give that shell 6 faceuses.
  for (int i = 1; i <= faces.Extent(); ++i) {
    if (inSolid[i]) continue;
    QkFaceuseData use;
    use.m_face = static_cast<uint32_t>(faceIndex[i]);
    use.m_orientation = 1;
    data.m_faceuses->Add(use);
    use.m_orientation = 0;
    data.m_faceuses->Add(use);
  }
  open.m_faceuseCount = data.m_faceuses->GetSize() - open.m_firstFaceuse;
  // The description is closed only when every face lies in some solid.
  data.m_closed = open.m_faceuseCount == 0 ? 1 : 0;
  if (open.m_faceuseCount > 0) {
    QkRegionData region;
    // Add returns the index of the shell it appends, and the region takes it as its first shell.
    region.m_firstShell = data.m_shells->Add(open);
    region.m_shellCount = 1;
    region.m_twoSided = 1;
    data.m_regions->Add(region);
  }
  data.m_firstRegion = 0;
  data.m_regionCount = data.m_regions->GetSize();
  return 1000;
}

}  // namespace

int32_t Fuse(const QkBrep& primary, const QkBrep& other, const QkContext& context,
             QkBrepData*& data, std::vector<QkFace*>& origins, std::string& why) {
  // Outputs are reset first, so any failure leaves data null and origins empty; made owns the
  // description until success.
  data = nullptr;
  origins.clear();
  std::unique_ptr<QkBrepData> made;
  int32_t rc = 1001;
  try {
    // A pending forced failure goes through the same catch as OCCT's own exceptions.
    if (qkocct::TakeForcedFailure()) throw Standard_Failure("forced failure of the OCCT bridge");
    TopoDS_Shape shapes[2];
    qkocct::BrepMaps maps[2];
    const QkBrep* breps[2] = {&primary, &other};
    std::vector<Origin> bridged;
    BOPAlgo_Builder fuse;
    fuse.SetRunParallel(Standard_False);
    for (int k = 0; k < 2; ++k) {
      // A bridging failure returns with why as BridgeBrep set it; nothing has been made yet.
      if (qkocct::BridgeBrep(*breps[k], shapes[k], maps[k], why) != 1000) return 1001;
      QkTA<QkFace*> faces;
      breps[k]->GetFaces(faces);
      // Only faces with a bridged counterpart in maps can be the origin of a fused face.
      for (uint32_t i = 0; i < faces.GetSize(); ++i) {
        auto found = maps[k].faces.find(faces[i]);
        if (found != maps[k].faces.end()) bridged.push_back({faces[i], found->second});
      }
      fuse.AddArgument(shapes[k]);
    }
    fuse.Perform();
    if (fuse.HasErrors()) {
      why = "OCCT's general fuse failed";
      return 1001;
    }
    made.reset(new (context) QkBrepData(1));
    // 1002 when the context cannot supply the description or its arrays.
    if (!made || !made->HasArrays()) return 1002;
    // The fused B-rep takes the larger tolerance: 1e-6 and 1e-5 give 1e-5.
    made->m_tolerance = std::max(primary.GetTolerance(), other.GetTolerance());
    rc = Describe(fuse, bridged, context, *made, origins, why);
  } catch (const Standard_Failure& failure) {
    why = std::string("OCCT's general fuse failed: ") + failure.GetMessageString();
    rc = 1001;
  } catch (const std::exception& failure) {
    why = std::string("OCCT's general fuse failed: ") + failure.what();
    rc = 1001;
  } catch (...) {
    why = "OCCT's general fuse failed";
    rc = 1001;
  }
  // On failure made frees any partial description, and any origins Describe added are cleared.
  if (rc != 1000) {
    origins.clear();
    return rc;
  }
  // On success ownership passes to the caller.
  data = made.release();
  return 1000;
}
#else
// Without OCCT the fuse always fails with 1001 and makes nothing.
int32_t Fuse(const QkBrep&, const QkBrep&, const QkContext&, QkBrepData*& data,
             std::vector<QkFace*>& origins, std::string& why) {
  data = nullptr;
  origins.clear();
  why = "not available in this build";
  return 1001;
}
#endif

}  // namespace qkfusebridge
