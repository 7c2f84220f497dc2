// Assemblies and their instances (components owned, instances listed, the last instance
// deleting its assembly), the assembly description, shapes and mesh containers, and contexts
// destroyed with live objects in them.
#include <algorithm>
#include <array>
#include <cstring>

#include "KernelTestSupport.h"
#include "qk/QkAssembly.h"
#include "qk/QkBrep.h"
#include "qk/QkContext.h"
#include "qk/QkMemPool.h"
#include "qk/QkMeshContainer.h"
#include "qk/QkShape.h"

namespace {

// Adds nothing to KernelTest. Each test makes its own context, so memory checks read that
// context's pool directly.
class QkAssemblyTest : public KernelTest {};

// A (two B-reps) placed by a top-level instance and by one inside B; B (that instance and
// one B-rep) placed twice at top level.
struct Tree {
  QkAssembly* a;
  QkAssembly* b;
  QkBrep* a1;
  QkBrep* a2;
  QkBrep* b1;
  QkAssemblyInstance* inner;
  // The three top-level instances. Deleting all of them frees the whole tree, including both
  // assemblies, their B-reps and the inner instance.
  std::array<QkAssemblyInstance*, 3> top;

  // Each instance made with an assembly appears in that assembly's instance list in construction
  // order, so a lists inner before top[0]. The last constructor argument is what GetMirrored
  // reports later, which is 1 for top[2]. PostInsert order fixes component order: inner, then b1.
  explicit Tree(const QkContext& context) {
    QkAxis2Placement placement;
    const QkVector3d unit(1, 1, 1);
    a = new (context) QkAssembly("A");
    b = new (context) QkAssembly("B");
    a1 = new (context) QkBrep();
    a2 = new (context) QkBrep();
    b1 = new (context) QkBrep();
    a->PostInsert(a1);
    a->PostInsert(a2);
    inner = new (context) QkAssemblyInstance("A in B", a, placement, unit, 0);
    b->PostInsert(inner);
    b->PostInsert(b1);
    top[0] = new (context) QkAssemblyInstance("A", a, placement, unit, 0);
    top[1] = new (context) QkAssemblyInstance("B once", b, placement, unit, 0);
    top[2] = new (context) QkAssemblyInstance("B twice", b, placement, unit, 1);
  }
};

// GetBreps replaces the array's contents rather than appending. Reusing breps for b gives three
// entries (a1, a2 from inner's assembly, then b1), not the five an append would give.
TEST_F(QkAssemblyTest, TreeQueriesAndInstanceLists) {
  QkContext context;
  Tree t(context);
  EXPECT_STREQ(t.a->GetName(), "A");
  EXPECT_STREQ(t.inner->GetName(), "A in B");
  QkTA<QkSAGObject*> components;
  ASSERT_EQ(t.b->GetComponents(components), 1000);
  EXPECT_EQ(Elements(components), (std::vector<QkSAGObject*>{t.inner, t.b1}));
  QkTA<QkBrep*> breps;
  ASSERT_EQ(t.a->GetBreps(breps), 1000);
  EXPECT_EQ(Elements(breps), (std::vector<QkBrep*>{t.a1, t.a2}));
  ASSERT_EQ(t.b->GetBreps(breps), 1000);
  EXPECT_EQ(Elements(breps), (std::vector<QkBrep*>{t.a1, t.a2, t.b1}));
  EXPECT_EQ(t.inner->GetAssembly(), t.a);
  EXPECT_EQ(t.inner->GetParentAssembly(), t.b);
  EXPECT_EQ(t.top[1]->GetAssembly(), t.b);
  EXPECT_EQ(t.top[1]->GetParentAssembly(), nullptr);
  EXPECT_EQ(t.top[2]->GetMirrored(), 1);
  EXPECT_EQ(Elements(t.a->GetInstances()),
            (std::vector<QkAssemblyInstance*>{t.inner, t.top[0]}));
  EXPECT_EQ(Elements(t.b->GetInstances()),
            (std::vector<QkAssemblyInstance*>{t.top[1], t.top[2]}));

  // Removing an instance the assembly never listed reports 1001 from QkAssembly.h and leaves the
  // list at two.
  QkAssemblyInstance absent;
  t.a->RemoveInstance(&absent);
  ExpectTrace({{1001, "QkAssembly.h", ""}});
  EXPECT_EQ(t.a->GetInstances().GetSize(), 2u);

  // The stored object must be an assembly.
  QkAssemblyInstance loose;
  EXPECT_EQ(loose.GetAssembly(), nullptr);
  // Storing a B-rep cast to an assembly is refused: GetAssembly still returns null.
  loose.SetAssembly(reinterpret_cast<QkAssembly*>(t.a1));
  EXPECT_EQ(loose.GetAssembly(), nullptr);
  loose.SetAssembly(nullptr);
  // Only the top-level instances are deleted; the tree's other objects go with them, and no trace
  // is produced.
  for (QkAssemblyInstance* i : t.top) delete i;
  ExpectNoTrace();
}

// next_permutation starting from the sorted order visits all 3! = 6 deletion orders, ending when
// it wraps back. A failing order is printed as its three digits, for example "201".
TEST_F(QkAssemblyTest, DeletingTopLevelInstancesInAnyOrderFreesAll) {
  std::array<int, 3> order = {0, 1, 2};
  do {
    QkContext context;
    const uint32_t start = context.GetMemPool()->GetMemoryInUse();
    Tree t(context);
    for (int i : order) delete t.top[static_cast<size_t>(i)];
    EXPECT_EQ(context.GetMemPool()->GetMemoryInUse(), start)
        << order[0] << order[1] << order[2];
  } while (std::next_permutation(order.begin(), order.end()));
  ExpectNoTrace();
}

// The context is deleted while every object in it is still alive. This includes the assembly data
// that refers to a1 and a shape with 40 face slots.
TEST_F(QkAssemblyTest, ContextDestroyedWithLiveObjectsFreesTheirStorage) {
  // Nothing is deleted here: the context's destruction frees every block (LeakSanitizer
  // checks the sanitizer build).
  QkContext* context = new QkContext;
  Tree t(*context);
  QkAssemblyData* data = new (*context) QkAssemblyData();
  data->GetBreps().Add(t.a1);
  QkShape* shape = new (*context) QkShape();
  shape->Faces().SetSize(40);
  EXPECT_GT(context->GetMemPool()->GetMemoryInUse(), 0u);
  delete context;
  ExpectNoTrace();
}

// A default assembly has no name, no user pointer and no instances.
TEST_F(QkAssemblyTest, DefaultAssemblyCopiesAndNames) {
  QkContext context;
  QkAssembly empty;
  EXPECT_EQ(empty.GetType(), 16055);
  EXPECT_EQ(empty.GetName(), nullptr);
  EXPECT_EQ(empty.GetUserPointer(), nullptr);
  EXPECT_EQ(empty.GetInstances().GetSize(), 0u);
  QkAssemblyInstance instance;
  // Adding the same instance twice keeps one entry. A second removal finds nothing and reports
  // 1001.
  empty.AddInstance(&instance);
  empty.AddInstance(&instance);
  EXPECT_EQ(empty.GetInstances().GetSize(), 1u);
  empty.RemoveInstance(&instance);
  EXPECT_EQ(empty.GetInstances().GetSize(), 0u);
  empty.RemoveInstance(&instance);
  ExpectTrace({{1001, "QkAssembly.h", ""}});

  // A copy shares the name, has its own instances array and owns neither name nor components.
  char name[] = "part";
  QkAssembly* named = new (context) QkAssembly("owned");
  named->AddInstance(&instance);
  EXPECT_NE(named->GetName(), nullptr);
  {
    // The copy removes the instance from its own array only, so named still lists one. SetName on
    // the copy stores the caller's buffer pointer.
    QkAssembly copy(*named);
    EXPECT_EQ(copy.GetName(), named->GetName());
    copy.RemoveInstance(&instance);
    EXPECT_EQ(named->GetInstances().GetSize(), 1u);
    copy.SetName(name);
    EXPECT_EQ(copy.GetName(), name);
  }
  named->RemoveInstance(&instance);
  QkBrep* part = new (context) QkBrep();
  named->PostInsert(part);
  { QkAssembly copy(*named); }  // the copy leaves the component to its owner
  EXPECT_EQ(named->GetSize(), 1u);
  delete named;
  // The context is fresh, so deleting named, which owns part and its own name, must bring the pool
  // back to zero.
  EXPECT_EQ(context.GetMemPool()->GetMemoryInUse(), 0u);

  QkAssemblyInstance placed;
  QkAxis2Placement placement;
  // SetCanonical takes origin, x axis and y axis. The getters read back exactly (1,2,3), (0,1,0)
  // and (-1,0,0).
  placement.SetCanonical(QkVector3d(1, 2, 3), QkVector3d(0, 1, 0), QkVector3d(-1, 0, 0));
  placed.SetPlacement(placement);
  ExpectVec(placed.GetPlacement().GetOrigin(), 1, 2, 3);
  ExpectVec(placed.GetPlacement().GetXAxis(), 0, 1, 0);
  ExpectVec(placed.GetPlacement().GetYAxis(), -1, 0, 0);
  QkAssemblyInstance fresh;
  ExpectVec(fresh.GetPlacement().GetXAxis(), 1, 0, 0);
  EXPECT_EQ(fresh.GetAssembly(), nullptr);
  ExpectNoTrace();
}

TEST_F(QkAssemblyTest, DescriptionShapeAndMeshContainerCopyTheirLists) {
  // Made-up addresses that are only stored and compared, never dereferenced.
  QkBrep* b1 = reinterpret_cast<QkBrep*>(0x10);
  QkAssemblyData data;
  data.SetConfigurationNumber(3);
  data.SetNumTopLevelInstances(2);
  data.GetBreps().Add(b1);
  // The copy has its own B-rep list: adding to it leaves data at one entry, while assigned picks
  // up the copy's two.
  QkAssemblyData copy(data);
  copy.GetBreps().Add(b1);
  EXPECT_EQ(data.GetBreps().GetSize(), 1u);
  EXPECT_EQ(copy.GetConfigurationNumber(), 3u);
  QkAssemblyData assigned;
  assigned = copy;
  EXPECT_EQ(assigned.GetBreps().GetSize(), 2u);
  EXPECT_EQ(assigned.GetNumTopLevelInstances(), 2u);
  EXPECT_EQ(data.GetType(), 11001);

  QkShape shape;
  QkEdge* e1 = reinterpret_cast<QkEdge*>(0x20);
  shape.Edges().Add(e1);
  QkTA<QkEdge*> edges;
  edges.Add(reinterpret_cast<QkEdge*>(0x30));
  // GetEdges replaces the caller's contents: the preloaded 0x30 is gone and only e1 is left.
  shape.GetEdges(edges);
  EXPECT_EQ(Elements(edges), (std::vector<QkEdge*>{e1}));
  QkShape shapeCopy(shape);
  shapeCopy.Edges().ReSet();
  EXPECT_EQ(shape.Edges().GetSize(), 1u);
  EXPECT_EQ(shape.GetType(), 16500);
  EXPECT_TRUE(shape.IsKindOf(11001));
  EXPECT_EQ(shape.GetVertexTree(), nullptr);

  QkMeshContainer meshes;
  EXPECT_EQ(meshes.GetType(), 16050);
  EXPECT_FALSE(meshes.IsKindOf(16001));
  QkMeshMaterial material{};
  material.m_words[0] = 42;
  meshes.GetMaterials().Add(material);
  {
    QkMeshContainer meshCopy(meshes);  // owns a copy of the materials
    ASSERT_EQ(meshCopy.GetMaterials().GetSize(), 1u);
    // The copy's materials sit in different storage from the original's, and the original's value
    // 42 survives both the copy and the assignment.
    EXPECT_NE(meshCopy.GetMaterials().GetDataArray(), meshes.GetMaterials().GetDataArray());
    EXPECT_EQ(meshCopy.GetMaterials().GetAt(0).m_words[0], 42u);
    QkMeshContainer assignedMeshes;
    assignedMeshes = meshes;
    EXPECT_EQ(assignedMeshes.GetMaterials().GetSize(), 1u);
  }
  EXPECT_EQ(meshes.GetMaterials().GetAt(0).m_words[0], 42u);
  ExpectNoTrace();
}

}  // namespace
