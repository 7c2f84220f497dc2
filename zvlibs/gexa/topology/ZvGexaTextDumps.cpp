// Text dumps of assembly instances and faces.
#include "ZvGexaTextDumps.h"

#include <iostream>

#include "ZvGexaAssembly.h"
#include "ZvGexaAttributeList.h"
#include "ZvGexaSolidComponents.h"

namespace {

// Writes single blanks for column offsets in the face dump (13, 14 or 16 at a time, or four per
// level for vertices), unlike WriteDumpIndent, which writes two blanks per level.
void WriteBlanks(uint32_t count) {
  for (uint32_t k = 0; k < count; ++k) std::cout << ' ';
}

// Starts with a blank so that the point reads apart from what comes before it, e.g. "Vertex 3 (1,
// 2, 0)".
std::ostream& operator<<(std::ostream& out, const point& p) {
  return out << " (" << p.x << ", " << p.y << ", " << p.z << ")";
}

// After the object's word: " id" when it has an identifier, ":", then a line with its name
// and one with its colour when it has them.
ZvResultCode WriteAttributeText(const ZvGexaAttribute* chain, uint32_t depth) {
  // The id is written only when the chain has an id property. A property without an id object
  // writes just the blank before the colon. At depth 1 the name line starts with four blanks,
  // because it is indented twice, and the colour line with two.
  std::ostream& out = std::cout;
  if (const ZvGexaIdProperty* id = FindIdProperty(chain)) {
    out << ' ';
    if (id->GetId()) {
      const ZvStdString name = id->GetId()->GetName();
      // A name that failed to allocate ends the dump with out-of-memory after the blank but before
      // the colon.
      if (name.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
      out << name.c_str();
    }
  }
  out << ":\n";
  if (const ZvGexaNameProperty* name = FindNameProperty(chain)) {
    WriteDumpIndent(depth);
    WriteDumpIndent(depth);
    out << "::" << name->GetName().c_str() << '\n';
  }
  if (const ZvGexaColor* color = FindColor(chain)) {
    WriteDumpIndent(depth);
    out << "::Color (" << color->GetRed() << ", " << color->GetGreen() << ", "
        << color->GetBlue() << ")\n";
  }
  return ZV_OK;
}

ZvResultCode DumpInstance(const ZvGexaAssemblyInstance* instance, uint32_t depth) {
  // The cycle test runs before anything is written, so the recursion over nested instances below
  // cannot loop on an assembly that leads back to itself.
  ZvGexaAssemblyPath path(instance->GetAssembly());
  if (path.IsCycle()) ZV_FAIL_WITH(ZV_FAIL);
  std::ostream& out = std::cout;
  WriteDumpIndent(depth);
  out << "Assembly Instance";
  ZV_CHECK(WriteAttributeText(instance->GetFirstAttribute(), depth));
  WriteDumpIndent(depth);
  out << '[';
  const rmatrix* placement = instance->GetTransform();
  // When M_isrman holds for the placement, "null" stands in for the numbers. Otherwise the three
  // rows print with "|| " between them and a blank after each number, e.g. [1 0 0 || 0 1 0 || 0 0
  // 1 ].
  if (M_isrman(placement)) {
    out << "null";
  } else {
    for (int row = 0; row < 3; ++row) {
      if (row != 0) out << "|| ";
      for (int column = 0; column < 3; ++column) out << placement->rows[row][column] << ' ';
    }
  }
  out << "]\n";
  // Nested instances recurse one level deeper and print their own header and matrix. Every other
  // object prints as "Object" with its attributes. The first failure stops the walk.
  for (ZvGexaObject* const* object = instance->Begin(); object != instance->End(); ++object) {
    if ((*object)->GetMajorType() == kZvGexaMajorAssemblyInstance) {
      ZV_CHECK(DumpInstance(static_cast<const ZvGexaAssemblyInstance*>(*object), depth + 1));
      continue;
    }
    WriteDumpIndent(depth + 1);
    out << "Object";
    ZV_CHECK(WriteAttributeText((*object)->GetFirstAttribute(), depth + 1));
  }
  return ZV_OK;
}

// Four blanks per level.
void WriteVertex(const ZvGexaSolidComponents& store, uint32_t vertex, uint32_t depth) {
  std::ostream& out = std::cout;
  // Depth 2 (a vertex use) gives 8 blanks, level with the "Edge" line. Depth 3 (an edge's two
  // ends) gives 12.
  WriteBlanks(4 * depth);
  out << "Vertex " << vertex << store.GetVertex(vertex) << '\n';
}

// The use's parameter-space curves with their ends, and their images on the surface.
ZvResultCode WriteParameterCurves(const ZvGexaSolidEdgeUse& use, const ZvGexaSurface* surface) {
  std::ostream& out = std::cout;
  // For each curve: its type, then its ends as (u, v) with z left out, then the surface points at
  // those parameters. A surface that cannot evaluate skips only that last line.
  for (uint32_t j = 0; j < use.p_uv_curves.size(); ++j) {
    const ZvGexaCurve* curve = use.p_uv_curves[j];
    ZvStdString type;
    ZV_CHECK(curve->GetTypeString(type));
    out << "            UV " << j << " is " << type.c_str() << '\n';
    point start, end;
    ZV_CHECK(curve->GetEndPoints(start, end));
    WriteBlanks(14);
    out << " (" << start.x << ", " << start.y << ")==> (" << end.x << ", "
        << end.y << ")\n";
    if (!surface->CanEvaluate()) continue;
    point from, to;
    ZV_CHECK(surface->Evaluate(start.x, start.y, from));
    ZV_CHECK(surface->Evaluate(end.x, end.y, to));
    WriteBlanks(16);
    out << from << " ==>" << to << '\n';
  }
  return ZV_OK;
}

ZvResultCode WriteUse(const ZvGexaSolidComponents& store, const ZvGexaSolidEdgeUse& use,
                      const ZvGexaSurface* surface) {
  std::ostream& out = std::cout;
  out << "        Edgeuse orientation " << (use.p_forward ? "forward" : "reversed") << '\n';
  // An edge use prints the edge's curve type, the curve's ends and both vertices. A vertex use
  // prints only its vertex, one level shallower.
  if (use.p_is_edge) {
    const ZvGexaSolidEdge& edge = store.GetEdge(use.p_index);
    ZvStdString type;
    ZV_CHECK(edge.p_curve->GetTypeString(type));
    out << "        Edge " << use.p_index << " (" << type.c_str() << ")\n";
    point start, end;
    ZV_CHECK(edge.p_curve->GetEndPoints(start, end));
    WriteBlanks(13);
    out << start << "==>" << end << '\n';
    WriteVertex(store, edge.p_start_vertex, 3);
    WriteVertex(store, edge.p_end_vertex, 3);
  } else {
    WriteVertex(store, use.p_index, 2);
  }
  ZV_CHECK(WriteParameterCurves(use, surface));
  return ZV_OK;
}

ZvResultCode WriteFace(const ZvGexaSolidComponents& store, uint32_t index) {
  std::ostream& out = std::cout;
  const ZvGexaSolidFace* face = store.GetFace(index);
  out << "Face #" << index;
  // Only name attributes are written, each in parentheses and in chain order, so several names
  // print side by side.
  for (const ZvGexaAttribute* a = face->p_attribute; a; a = a->GetNextAttribute())
    if (a->GetType() == kZvGexaAttrName)
      out << " (" << static_cast<const ZvGexaNameProperty*>(a)->GetName().c_str() << ')';
  out << '\n';
  out << "    face tolerance = " << face->p_tolerance << '\n';
  if (face->p_first_loop_is_outer) out << "    first loop is outer loop\n";
  ZvStdString type;
  ZV_CHECK(face->p_surface->GetTypeString(type));
  out << "    " << type.c_str() << '\n';
  // Loops print in the face's order, and each loop's uses in loop order.
  for (uint32_t l = 0; l < face->p_loop_indices.size(); ++l) {
    out << "    Loop\n";
    const ZvGexaSolidLoop* loop = store.GetLoop(face->p_loop_indices[l]);
    for (uint32_t u = 0; u < loop->p_edge_uses.size(); ++u)
      ZV_CHECK(WriteUse(store, *loop->p_edge_uses[u], face->p_surface));
  }
  return ZV_OK;
}

}  // namespace

void WriteDumpIndent(uint32_t count) {
  for (uint32_t k = 0; k < count; ++k) std::cout << "  ";
}

ZvResultCode DumpAssemblyInstance(const ZvGexaAssemblyInstance* instance) {
  // The output is flushed even on failure, so the partial dump shows before the failure is passed
  // on.
  ZvResultCode rc = DumpInstance(instance, 0);
  std::cout << std::flush;
  if (rc != ZV_OK) ZV_FAIL_WITH(rc);
  return ZV_OK;
}

ZvResultCode DumpFaces(const ZvGexaSolidComponents& store) {
  ZvResultCode rc = ZV_OK;
  // The loop stops at the first face that fails, so later faces are not written.
  for (uint32_t f = 0; f < store.GetNumberFaces() && rc == ZV_OK; ++f) rc = WriteFace(store, f);
  std::cout << std::flush;
  if (rc != ZV_OK) ZV_FAIL_WITH(rc);
  return ZV_OK;
}
