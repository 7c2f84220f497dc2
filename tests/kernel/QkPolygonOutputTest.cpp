// Polygon output callbacks: settings and counters, copies and the Copy slot, combining
// results, the SLA output's mesh counting, the file outputs' ownership of their streams, and
// the mesh output's start of a face tessellation over a kernel mesh.
#include <sstream>
#include <type_traits>

#include "KernelTestSupport.h"
#include "qk/QkMesh.h"
#include "qk/QkPolygonOutputCallback.h"

namespace {

// Every test here uses the fixture's `context` pool, its `InUse()` count and `startInUse`, and
// finishes by checking that no trace entry was left behind.
class QkPolygonOutputTest : public PooledKernelTest {};

// The settings no accessor reads.
struct CallbackView : QkPolygonOutputCallback {
  CallbackView() = default;
  // Building from a base reference lets a test read the protected settings of any callback, such
  // as the plain copy that `Copy` returns.
  explicit CallbackView(const QkPolygonOutputCallback& other) : QkPolygonOutputCallback(other) {}
  // The eye-point setting is an int flag, not a point: it is 0 by default, 1 after `SetEyePoint`,
  // and 0 again after `SetViewDirection`.
  int EyePoint() const { return m_eyePoint; }
  const QkVector3d& ViewVector() const { return m_viewVector; }
  // The three further values default to {0.05, 0.2, 0.05}.
  std::vector<double> Further() const { return {m_values[0], m_values[1], m_values[2]}; }
  std::vector<int> Flags() const { return {m_graphicsFlagA, m_graphicsFlagB, m_graphicsFlagC}; }
};

// Counts (polygons, points) into a callback through the SLA output's mesh counting.
void Count(QkPolygonSLAOutput& output, uint32_t polygons, uint32_t points) {
  QkTA<uint32_t> counts, indices;
  QkTA<QkVector3d> vertices, normals;
  QkTA<QkVector2d> uvs;
  QkTA<int> flags;
  // Only the sizes of `counts` (taken as polygons) and `vertices` (taken as points) are set; the
  // other arrays stay empty.
  counts.SetSize(polygons);
  vertices.SetSize(points);
  // 1000 is the success code that every kernel call in these tests returns.
  EXPECT_EQ(output.OutputMesh(counts, indices, vertices, normals, uvs, nullptr, flags), 1000);
}

TEST_F(QkPolygonOutputTest, SettingsAndDefaultSlots) {
  CallbackView view;
  EXPECT_EQ(view.Flags(), (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(view.Further(), (std::vector<double>{0.05, 0.2, 0.05}));
  EXPECT_EQ(view.EyePoint(), 0);
  // The eye point and the view direction exclude each other: setting one clears the flag that the
  // other set.
  view.SetEyePoint(QkVector3d(1, 2, 3));
  EXPECT_EQ(view.EyePoint(), 1);
  view.SetViewDirection(QkVector3d(0, 0, -1));
  EXPECT_EQ(view.EyePoint(), 0);
  ExpectVec(view.ViewVector(), 0, 0, -1);
  view.SetGraphicsFlags(4, 5, 6);
  EXPECT_EQ(view.Flags(), (std::vector<int>{4, 5, 6}));
  view.SetOutputType(QK_POLYGON_OUTPUT_MESH);
  view.SetMinFanTriangles(7);
  view.SetGenerateNormals(0);
  view.SetSmooth(2);
  view.SetMatID(9);
  // `QK_POLYGON_OUTPUT_MESH` has the value 6.
  EXPECT_EQ(view.GetOutputType(), 6);
  EXPECT_EQ(view.GetMinFanTriangles(), 7u);
  EXPECT_EQ(view.GetGenerateNormals(), 0);
  EXPECT_EQ(view.GetSmooth(), 2u);
  EXPECT_EQ(view.GetMatID(), 9u);
  // The base class's default face slots each return 1000 and do nothing else.
  QkPolygonOutputCallback& base = view;
  EXPECT_EQ(base.StartFace(nullptr), 1000);
  EXPECT_EQ(base.EndFace(), 1000);
  EXPECT_EQ(base.StartFaceTess(nullptr, nullptr), 1000);
  EXPECT_EQ(base.EndFaceTess(1), 1000);
  EXPECT_EQ(base.CompletedPolygonOutput(), 1000);
  ExpectNoTrace();
}

TEST_F(QkPolygonOutputTest, CountersCombineAndCopiesStartAtZero) {
  QkPolygonSLAOutput first, second, third;
  Count(first, 3, 9);
  Count(second, 2, 6);
  Count(third, 4, 10);
  EXPECT_EQ(third.GetPolygonsOutputCount(), 4u);
  EXPECT_EQ(third.GetNumVerticesOutput(), 10u);
  QkPolygonOutputCallback total;
  QkTA<QkPolygonOutputCallback*> none;
  // An empty list leaves the totals at zero.
  total.CombineResults(none);
  EXPECT_EQ(total.GetPolygonsOutputCount(), 0u);
  QkTA<QkPolygonOutputCallback*> others;
  others.Add(&first);
  others.Add(nullptr);  // skipped
  others.Add(&second);
  total.CombineResults(others);
  // The totals add up: 3 + 2 = 5 polygons and 9 + 6 = 15 vertices, with the null entry skipped.
  EXPECT_EQ(total.GetPolygonsOutputCount(), 5u);
  EXPECT_EQ(total.GetNumVerticesOutput(), 15u);

  // Counting adds to what the callback already held: 3 + 2 = 5 polygons and 9 + 3 = 12 points.
  Count(first, 2, 3);  // (5, 12)
  // The copy constructor starts the counters at zero, while assignment copies them.
  QkPolygonOutputCallback copied(first);
  EXPECT_EQ(copied.GetPolygonsOutputCount(), 0u);
  EXPECT_EQ(copied.GetNumVerticesOutput(), 0u);
  QkPolygonOutputCallback assigned;
  assigned = first;
  EXPECT_EQ(assigned.GetPolygonsOutputCount(), 5u);
  EXPECT_EQ(assigned.GetNumVerticesOutput(), 12u);
  ExpectNoTrace();
}

TEST_F(QkPolygonOutputTest, CopySlotMakesAPlainCallback) {
  QkPolygonDXFOutput dxf;
  dxf.SetMatID(4);
  dxf.SetSmooth(1);
  dxf.SetEyePoint(QkVector3d(5, 5, 5));
  // `Copy` returns a plain base callback, not a DXF output, but it carries over the material,
  // smooth and eye-point settings.
  QkPolygonOutputCallback* copy = dxf.Copy(context);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(dynamic_cast<QkPolygonDXFOutput*>(copy), nullptr);
  EXPECT_EQ(copy->GetMatID(), 4u);
  EXPECT_EQ(copy->GetSmooth(), 1u);
  EXPECT_EQ(CallbackView(*copy).EyePoint(), 1);
  delete copy;
  EXPECT_EQ(InUse(), startInUse);  // the heap, not the context's pool
  ExpectNoTrace();
}

// File outputs whose stream the test gives them, as the kernel's constructors do.
template <class Output>
struct WithStream : Output {
  // Each file output takes ownership of the stream placed in `m_stream` and deletes it when it is
  // destroyed.
  explicit WithStream(std::ostream* stream) { this->m_stream = stream; }
};

TEST_F(QkPolygonOutputTest, FileOutputsDeleteTheirStreamsOnce) {
  {
    WithStream<QkPolygonDXFOutput> dxf(new std::ostringstream);
    WithStream<QkWavefrontOBJOutput> obj(new std::ostringstream);
    WithStream<QkPolygonSLPOutput> slp(new std::ostringstream);
    WithStream<QkPolygonSLAOutput> sla(new std::ostringstream);
    // An output that was never given a stream must also be destroyed without a trace.
    QkPolygonSLAOutput none;  // no stream
    Count(sla, 1, 3);
  }  // the sanitizer build sees each stream freed once
  // The file outputs are neither copyable nor assignable, so two objects can never own the same
  // stream.
  static_assert(!std::is_copy_constructible_v<QkPolygonDXFOutput>);
  static_assert(!std::is_copy_assignable_v<QkWavefrontOBJOutput>);
  static_assert(!std::is_copy_constructible_v<QkPolygonSLPOutput>);
  static_assert(!std::is_copy_assignable_v<QkPolygonSLAOutput>);
  ExpectNoTrace();
}

TEST_F(QkPolygonOutputTest, MeshOutputStartsAFaceTessellation) {
  // The mesh is placed in the context's pool and belongs to the test, which deletes it at the end.
  QkMesh* mesh = new (context) QkMesh();
  mesh->GetPoints().SetSize(40);
  mesh->GetNormals().SetSize(40);
  mesh->GetTextureCoordinates().SetSize(40);
  mesh->GetIndices().SetSize(120);
  // Channel 3 is created, but channel 100 is refused with a null result.
  ASSERT_NE(mesh->MakeChannel(3), nullptr);
  mesh->MakeChannel(3)->SetSize(40);
  EXPECT_EQ(mesh->MakeChannel(100), nullptr);
  EXPECT_EQ(mesh->GetChannel(3)->GetContext(), &context);
  // Pool usage is recorded after the arrays are filled, so that their release can be seen later.
  const uint32_t filled = InUse();

  QkPolygonToMESHOutput output;
  QkSArray<QkUVWProjector*> projectors;
  // These three settings are made before `StartFaceTess`, so the checks after it show which ones
  // the call resets.
  output.SetUVWProjectors(&projectors);
  output.SetMaxChannel(5);
  output.SetParameterization(2);
  // Starting a face tessellation stores the mesh and the value 17, clears the projectors and the
  // maximum channel, and keeps the parameterization. It also empties every mesh array and channel
  // down to zero capacity.
  EXPECT_EQ(output.StartFaceTess(mesh, 17), 1000);
  EXPECT_EQ(output.GetMesh(), mesh);
  EXPECT_EQ(output.GetFaceTessValue(), 17);
  EXPECT_EQ(output.GetUVWProjectors(), nullptr);
  EXPECT_EQ(output.GetMaxChannel(), 0u);
  EXPECT_EQ(output.GetParameterization(), 2u);
  EXPECT_EQ(output.GetOutputType(), QK_POLYGON_OUTPUT_MESH);
  for (uint32_t size : {mesh->GetPoints().GetSize(), mesh->GetNormals().GetSize(),
                        mesh->GetTextureCoordinates().GetSize(), mesh->GetIndices().GetSize(),
                        mesh->GetChannel(3)->GetSize(), mesh->GetPoints().GetDataSize(),
                        mesh->GetChannel(3)->GetDataSize()})
    EXPECT_EQ(size, 0u);
  EXPECT_LT(InUse(), filled);  // the arrays' storage went back to the pool

  // A copied mesh output keeps the mesh pointer, the tessellation value and the output type.
  QkPolygonToMESHOutput copy(output);
  EXPECT_EQ(copy.GetMesh(), mesh);
  EXPECT_EQ(copy.GetFaceTessValue(), 17);
  EXPECT_EQ(copy.GetOutputType(), QK_POLYGON_OUTPUT_MESH);
  QkPolygonOutputCallback& base = output;
  // The two-argument `StartFaceTess` called through the base reference still runs the base
  // default.
  EXPECT_EQ(base.StartFaceTess(nullptr, nullptr), 1000);  // the two-face slot stays the base's
  delete mesh;
  ExpectNoTrace();
}

}  // namespace
