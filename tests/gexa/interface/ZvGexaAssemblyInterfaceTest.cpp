// Collections, meshes and assembly instances through the importer and exporter interfaces:
// PassObject's collection rows, the default flattening of assembly instances on both sides,
// the assembly-gathering importer, the collecting importer's B-rep and mesh forms, the counter
// over a non-manifold B-rep, and the IGES collection's assembly getter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZvGexaAssembly.h"
#include "ZvGexaAttribute.h"
#include "ZvGexaAttributeList.h"
#include "ZvGexaBrep.h"
#include "ZvGexaColoredCollection.h"
#include "ZvGexaExporterInterface.h"
#include "ZvGexaIgesCollection.h"
#include "ZvGexaImporterInterface.h"
#include "ZvGexaImporters.h"
#include "ZvGexaMesh.h"
#include "ZvGexaNurbsTestSupport.h"
#include "ZvGexaPoint.h"
#include "ZvGexaShell.h"
#include "ZvGexaStack.h"
#include "ZvGexaTestSupport.h"
#include "ZvGexaTopologyFixtures.h"
#include "ZvGexaTrimmedSurface.h"
#include "ZvGexaVdafsCollection.h"
#include "ZvHeaderInfo.h"
#include "ZvSatIdentifier.h"

namespace {

std::string Text(const ZvStdString& text) {
  if (text.IsOkay() != ZV_OK) return std::string();
  return std::string(text.begin(), text.end());
}

// "x y z" of a point, as whole numbers.
std::string At(const ZvGexaPoint* p) {
  const point& at = p->GetPoint();
  return std::to_string(static_cast<int>(at.x)) + " " + std::to_string(static_cast<int>(at.y)) +
         " " + std::to_string(static_cast<int>(at.z));
}

// "colour r g b", or "no colour".
std::string Colour(const ZvGexaAttribute* chain) {
  const ZvGexaColor* c = FindColor(chain);
  if (!c) return "no colour";
  return "colour " + std::to_string(static_cast<int>(c->GetRed())) + " " +
         std::to_string(static_cast<int>(c->GetGreen())) + " " +
         std::to_string(static_cast<int>(c->GetBlue()));
}

// The first name of a chain, or "-".
std::string NameOf(const ZvGexaAttribute* chain) {
  const ZvGexaNameProperty* name = FindNameProperty(chain);
  return name ? Text(name->GetName()) : "-";
}

// Records each call with the identifier's name; points with their place, colour and name.
// Fails the object call of the given number (counting from 1) with `failure`.
class Recorder : public ZvGexaImporterInterface {
 public:
  ZvResultCode PassPoint(const ZvAbstractIdentifier& id, const ZvGexaPoint* p) override {
    return Note("point " + Text(id.GetName()) + " at " + At(p) + " " +
                Colour(p->GetFirstAttribute()) + " " + NameOf(p->GetFirstAttribute()));
  }
  ZvResultCode PassCurve(const ZvAbstractIdentifier& id, const ZvGexaCurve*) override {
    return Note("curve " + Text(id.GetName()));
  }
  ZvResultCode PassBrep(const ZvAbstractIdentifier& id, const ZvGexaBrep* brep) override {
    return Note("brep " + Text(id.GetName()) + " of " + std::to_string(brep->CountFaces()));
  }
  ZvResultCode PassMesh(const ZvAbstractIdentifier& id, const ZvGexaMesh*) override {
    return Note("mesh " + Text(id.GetName()));
  }
  ZvResultCode PassAssemblyInstance(const ZvAbstractIdentifier& id,
                                    const ZvGexaAssemblyInstance* instance) override {
    if (flatten) return ZvGexaImporterInterface::PassAssemblyInstance(id, instance);
    return Note("instance " + Text(id.GetName()));
  }
  ZvResultCode StartAssembly(const ZvStdString& name) override {
    calls.push_back("start '" + Text(name) + "'");
    return ZV_OK;
  }
  ZvResultCode EndAssembly(const ZvStdString& name) override {
    calls.push_back("end '" + Text(name) + "'");
    return ZV_OK;
  }

  std::vector<std::string> calls;
  bool flatten = true;
  int failAt = 0;
  ZvResultCode failure = ZV_FAIL;

 private:
  ZvResultCode Note(const std::string& line) {
    calls.push_back(line);
    return static_cast<int>(calls.size()) == failAt ? failure : ZV_OK;
  }
};

ZvGexaPoint* NewPoint(double x, double y = 0, double z = 0) { return new ZvGexaPoint(x, y, z); }

ZvGexaNameProperty* NewName(const char* text) {
  ZvGexaNameProperty* name = new ZvGexaNameProperty;
  EXPECT_EQ(name->SetName(text), ZV_OK);
  return name;
}

// A mesh of one triangle over its own store.
ZvGexaMesh* NewMesh(ZvGexaSolidComponents& store) {
  uint32_t v = 0;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(store.AddVertex(zvgexatest::P(i, i == 2, 0), v), ZV_OK);
  ZvGexaMesh* mesh = new ZvGexaMesh(store);
  ZvStdVector<unsigned> corners;
  for (unsigned i = 0; i < 3; ++i) corners.push_back(i);
  EXPECT_EQ(mesh->AddFacet(corners), ZV_OK);
  return mesh;
}

// A named assembly of the given objects placed by a new instance (which owns it).
ZvGexaAssemblyInstance* NewInstance(const char* name, std::vector<ZvGexaObject*> objects) {
  ZvGexaAssembly* assembly = new ZvGexaAssembly;
  if (*name) {
    EXPECT_EQ(assembly->SetName(name), ZV_OK);
  }
  for (ZvGexaObject* object : objects) EXPECT_EQ(assembly->AddObject(object), ZV_OK);
  return new ZvGexaAssemblyInstance(assembly);
}

}  // namespace

// ---- PassObject's collection, instance and mesh rows -----------------------------------------

TEST(ZvGexaPassObjectCollections, MembersArriveInKeyOrderUnderTheCollectionsIdentifier) {
  ZvGexaIgesCollection iges(true);
  for (uint32_t key : {30u, 10u, 20u}) ASSERT_EQ(iges.AddObject(key, NewPoint(key)), ZV_OK);
  ASSERT_EQ(iges.AddObject(40, nullptr), ZV_OK);  // an entry without an object is passed over
  ZvGexaVdafsCollection vdafs(true);
  ASSERT_EQ(vdafs.AddObject(zvgexatest::Str("b"), NewPoint(2)), ZV_OK);
  ASSERT_EQ(vdafs.AddObject(zvgexatest::Str("a"), NewPoint(1)), ZV_OK);
  struct Case {
    const char* name;
    ZvGexaObject* collection;
    std::vector<std::string> calls;
  } cases[] = {
      {"IGES",
       &iges,
       {"point 5 at 10 0 0 no colour -", "point 5 at 20 0 0 no colour -",
        "point 5 at 30 0 0 no colour -"}},
      {"VDAFS", &vdafs, {"point 5 at 1 0 0 no colour -", "point 5 at 2 0 0 no colour -"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder importer;
    EXPECT_EQ(PassObject(importer, ZvSatIdentifier(5), c.collection), ZV_OK);
    EXPECT_EQ(importer.calls, c.calls);
    // The first failure ends the walk and is answered.
    Recorder failing;
    failing.failAt = 1;
    failing.failure = 2319;
    EXPECT_EQ(PassObject(failing, ZvSatIdentifier(5), c.collection), 2319);
    EXPECT_EQ(failing.calls.size(), 1u);
  }
}

TEST(ZvGexaPassObjectCollections, EmptyCollectionsPassNothing) {
  ZvGexaIgesCollection iges;
  ZvGexaVdafsCollection vdafs;
  ZvGexaColoredCollection colored;
  for (ZvGexaObject* empty : std::vector<ZvGexaObject*>{&iges, &vdafs, &colored}) {
    Recorder importer;
    EXPECT_EQ(PassObject(importer, ZvSatIdentifier(1), empty), ZV_OK);
    EXPECT_TRUE(importer.calls.empty());
  }
}

TEST(ZvGexaPassObjectCollections, ColouredMembersGetTheColourOfTheirIndexInPlace) {
  ZvGexaColoredCollection colored;
  for (unsigned colour = 0; colour <= 4; ++colour) {
    ZvStdAutoPtr<ZvGexaObject> member(NewPoint(colour));
    ASSERT_EQ(colored.AddObject(colour, member), ZV_OK);
  }
  Recorder importer;
  EXPECT_EQ(PassObject(importer, ZvSatIdentifier(3), &colored), ZV_OK);
  EXPECT_EQ(importer.calls, std::vector<std::string>({
                                "point 3 at 0 0 0 colour 0 0 0 -",      // black
                                "point 3 at 1 0 0 colour 100 0 0 -",    // red
                                "point 3 at 2 0 0 colour 0 100 0 -",    // green
                                "point 3 at 3 0 0 colour 0 0 100 -",    // blue
                                "point 3 at 4 0 0 no colour -",         // any other: none
                            }));
  // The colour went onto the member inside the collection.
  unsigned colour = 0;
  ZvGexaObject* member = nullptr;
  ASSERT_EQ(colored.GetObject(2, colour, member), ZV_OK);
  EXPECT_EQ(Colour(member->GetFirstAttribute()), "colour 0 100 0");
  ASSERT_EQ(colored.GetObject(4, colour, member), ZV_OK);
  EXPECT_EQ(Colour(member->GetFirstAttribute()), "no colour");
}

TEST(ZvGexaPassObjectCollections, InstancesAndMeshesReachTheirOwnOperations) {
  ZvGexaSolidComponents store;
  ZvStdAutoPtr<ZvGexaMesh> mesh(NewMesh(store));
  ZvStdAutoPtr<ZvGexaAssemblyInstance> instance(NewInstance("", {NewPoint(1)}));
  Recorder importer;
  importer.flatten = false;
  EXPECT_EQ(PassObject(importer, ZvSatIdentifier(8), mesh.get()), ZV_OK);
  EXPECT_EQ(PassObject(importer, ZvSatIdentifier(9), instance.get()), ZV_OK);
  EXPECT_EQ(importer.calls, std::vector<std::string>({"mesh 8", "instance 9"}));
}

// ---- The default PassAssemblyInstance ---------------------------------------------------------

namespace {

// Instance I1 of assembly "A": a point X named "x" with identifier 7, a point Y without
// identifier, an instance I2 of assembly "B" moved by (0, 10, 0) holding a point Z, an IGES
// collection with identifier 50 holding points under 4 and 2, a coloured collection and a
// mesh. I1 is moved by (100, 0, 0).
struct Tree {
  Tree() {
    ZvGexaPoint* x = NewPoint(1);
    x->AddAttribute(NewName("x"));
    EXPECT_EQ(AddId(new ZvSatIdentifier(7), x), ZV_OK);
    ZvGexaAssemblyInstance* i2 = NewInstance("B", {NewPoint(3)});
    EXPECT_EQ(i2->Transform(Move(0, 10)), ZV_OK);
    ZvGexaIgesCollection* iges = new ZvGexaIgesCollection(true);
    EXPECT_EQ(iges->AddObject(4, NewPoint(4)), ZV_OK);
    EXPECT_EQ(iges->AddObject(2, NewPoint(2)), ZV_OK);
    EXPECT_EQ(AddId(new ZvSatIdentifier(50), iges), ZV_OK);
    ZvGexaColoredCollection* colored = new ZvGexaColoredCollection;
    ZvStdAutoPtr<ZvGexaObject> member(NewPoint(9));
    EXPECT_EQ(colored->AddObject(1, member), ZV_OK);
    i1.reset(NewInstance("A", {x, NewPoint(2), i2, iges, colored, NewMesh(store)}));
    EXPECT_EQ(i1->Transform(Move(100, 0)), ZV_OK);
  }
  const rmatrix* Move(double dx, double dy) {
    return zvgexatest::Matrix(stack(), {{1, 0, 0, dx}, {0, 1, 0, dy}, {0, 0, 1, 0}, {0, 0, 0, 1}});
  }
  ZvGexaStack stack;
  ZvGexaSolidComponents store;
  ZvStdAutoPtr<ZvGexaAssemblyInstance> i1;
};

}  // namespace

TEST(ZvGexaPassAssemblyInstance, FlattensDepthFirstWithPlacementsNamesAndIdentifiers) {
  Tree tree;
  Recorder importer;
  EXPECT_EQ(PassObject(importer, ZvSatIdentifier(99), tree.i1.get()), ZV_OK);
  EXPECT_EQ(importer.calls,
            std::vector<std::string>({
                "start ''",  // I1 carries no name of its own
                "point 7 at 101 0 0 no colour A: x",
                "point 99 at 102 0 0 no colour A",  // no identifier: the instance's
                "start ''",
                "point 99 at 103 10 0 no colour A: B",  // both placements
                "end ''",
                "point 2 (50) at 102 0 0 no colour A",  // IGES members in key order, named
                "point 4 (50) at 104 0 0 no colour A",  // after the collection's identifier
                "mesh 99",                              // the coloured collection is skipped
                "end ''",
            }));
}

TEST(ZvGexaPassAssemblyInstance, TheInstancesOwnNameBracketsItsObjects) {
  ZvStdAutoPtr<ZvGexaAssemblyInstance> instance(NewInstance("A", {NewPoint(1)}));
  instance->AddAttribute(NewName("own"));
  Recorder importer;
  EXPECT_EQ(PassObject(importer, ZvSatIdentifier(1), instance.get()), ZV_OK);
  EXPECT_EQ(importer.calls, std::vector<std::string>({"start 'own'",
                                                      "point 1 at 1 0 0 no colour own",
                                                      "end 'own'"}));
}

TEST(ZvGexaPassAssemblyInstance, ReceptacleRefusesInstancesAndUnnamedCollections) {
  Recorder importer;
  ZvGIIAssemblyEntityReceptacle receptacle(importer, ZvSatIdentifier(1));
  EXPECT_FALSE(receptacle.KeepsEntities());
  ZvStdAutoPtr<ZvGexaAssemblyInstance> nested(NewInstance("", {NewPoint(1)}));
  EXPECT_EQ(receptacle.ReceiveEntity(nested.get()), ZV_ASSERT_FAILURE);
  // A collection member needs the collection's identifier for its own.
  ZvGexaIgesCollection anonymous(true);
  ASSERT_EQ(anonymous.AddObject(1, NewPoint(1)), ZV_OK);
  EXPECT_EQ(receptacle.ReceiveEntity(&anonymous), ZV_FAIL);
  EXPECT_TRUE(importer.calls.empty());
  // A failing importer call ends the flattening with its code.
  Tree tree;
  Recorder failing;
  failing.failAt = 3;  // Y, after the start and X
  EXPECT_EQ(PassObject(failing, ZvSatIdentifier(99), tree.i1.get()), ZV_FAIL);
  EXPECT_EQ(failing.calls.size(), 3u);
}

// ---- The default WriteAssemblyInstance --------------------------------------------------------

namespace {

class WriteRecorder : public ZvGexaExporterInterface {
 public:
  WriteRecorder() : ZvGexaExporterInterface(1e-6) {}
  using ZvGexaExporterInterface::WritePoint;
  ZvResultCode WritePoint(const point* p) override {
    calls.push_back("point " + std::to_string(static_cast<int>(p->x)) + " " +
                    std::to_string(static_cast<int>(p->y)));
    return ZV_OK;
  }
  ZvResultCode WriteBrep(const ZvGexaBrep* brep) override {
    calls.push_back("brep of " + std::to_string(brep->CountFaces()));
    return ZV_OK;
  }
  std::vector<std::string> calls;
};

}  // namespace

TEST(ZvGexaWriteAssemblyInstance, ComponentsReachTheWritersAndAMeshEndsTheWrite) {
  ZvGexaStack stack;
  ZvGexaSolidComponents store;
  ASSERT_EQ(zvgexatest::BuildCube(store), ZV_OK);
  ZvGexaBrep* open = new ZvGexaBrep(store);
  ASSERT_EQ(open->AddOpenFace(0, true), ZV_OK);
  ZvStdAutoPtr<ZvGexaAssemblyInstance> inner(NewInstance("B", {NewPoint(2)}));
  ASSERT_EQ(inner->Transform(zvgexatest::Matrix(
                stack(), {{1, 0, 0, 0}, {0, 1, 0, 5}, {0, 0, 1, 0}, {0, 0, 0, 1}})),
            ZV_OK);
  ZvStdAutoPtr<ZvGexaAssemblyInstance> instance(
      NewInstance("A", {NewPoint(1), open, inner.release()}));
  WriteRecorder exporter;
  EXPECT_EQ(exporter.WriteAssemblyInstance(instance.get()), ZV_OK);
  EXPECT_EQ(exporter.calls, std::vector<std::string>({"point 1 0", "brep of 1", "point 2 5"}));

  ZvGexaSolidComponents meshStore;
  ZvStdAutoPtr<ZvGexaAssemblyInstance> withMesh(
      NewInstance("", {NewPoint(1), NewMesh(meshStore), NewPoint(3)}));
  WriteRecorder stopped;
  EXPECT_EQ(stopped.WriteAssemblyInstance(withMesh.get()), ZV_FAIL);
  EXPECT_EQ(stopped.calls, std::vector<std::string>({"point 1 0"}));

  ZvGEIAssemblyEntityReceptacle receptacle(exporter);
  EXPECT_FALSE(receptacle.KeepsEntities());
  EXPECT_EQ(receptacle.ReceiveEntity(instance.get()), ZV_ASSERT_FAILURE);
}

// ---- The importers of B-reps, meshes and assemblies -------------------------------------------

TEST(ZvGexaImportToAssembly, AddsWholeCopiesAndForwardsHeaderAndTolerance) {
  ZvStdVector<ZvGexaPoint*> points;
  ZvStdVector<ZvGexaCurve*> curves;
  ZvStdVector<ZvGexaSurface*> surfaces;
  ZvStdVector<ZvGexaTrimmedSurface*> trimmed;
  ZvHeaderInfo copied;
  double tolerance = 0;
  ZvGexaSimpleImporter forward(tolerance, points, curves, surfaces, trimmed, &copied);

  ZvGexaAssembly* assembly = new ZvGexaAssembly;
  ZvGexaAssemblyInstance holder(assembly);  // deletes the assembly with its objects
  ZvGexaImportToAssembly importer(assembly, forward);
  ZvHeaderInfo header;
  ASSERT_EQ(header.SetSoftwareName("Lorandel"), ZV_OK);
  EXPECT_EQ(importer.PassHeader(header), ZV_OK);
  EXPECT_EQ(importer.PassTolerance(0.25), ZV_OK);
  EXPECT_EQ(tolerance, 0.25);
  EXPECT_EQ(Text(copied.GetSoftwareName()), "Lorandel");

  ZvStdAutoPtr<ZvGexaAssemblyInstance> instance(NewInstance("A", {NewPoint(1), NewPoint(2)}));
  ZvGexaPoint p(5, 0, 0);
  ZvGexaSolidComponents store;
  ZvStdAutoPtr<ZvGexaMesh> mesh(NewMesh(store));
  for (ZvGexaObject* object : std::vector<ZvGexaObject*>{instance.get(), &p, mesh.get()})
    EXPECT_EQ(PassObject(importer, ZvSatIdentifier(1), object), ZV_OK);
  // The instance whole (another instance of its assembly), then the point; the mesh dropped.
  ASSERT_EQ(assembly->End() - assembly->Begin(), 2);
  EXPECT_EQ(assembly->Begin()[0]->GetMajorType(), kZvGexaMajorAssemblyInstance);
  EXPECT_EQ(instance->GetAssembly()->GetInstanceCount(), 2u);
  EXPECT_EQ(assembly->Begin()[1]->GetMajorType(), kZvGexaMajorPoint);
  EXPECT_EQ(points.size(), 0u);  // nothing reached the forwarding importer's vectors
}

using zvgexatest::OwnedList;

TEST(ZvGexaSimpleImporter, BrepsAndMeshesAsTheVectorsGivenSay) {
  ZvGexaSolidComponents store;
  ASSERT_EQ(zvgexatest::BuildCube(store), ZV_OK);
  ZvGexaBrep brep(store);
  for (unsigned face = 0; face < 3; ++face) ASSERT_EQ(brep.AddOpenFace(face, true), ZV_OK);
  ZvGexaSolidComponents meshStore;
  ZvStdAutoPtr<ZvGexaMesh> mesh(NewMesh(meshStore));

  OwnedList<ZvGexaPoint> points;
  OwnedList<ZvGexaCurve> curves;
  OwnedList<ZvGexaSurface> surfaces;
  OwnedList<ZvGexaTrimmedSurface> trimmed;
  OwnedList<ZvGexaBrep> breps;
  OwnedList<ZvGexaMesh> meshes;
  double tolerance = 0;
  {
    // Without B-rep and mesh vectors: three trimmed surfaces, the mesh dropped.
    ZvGexaSimpleImporter faces(points.list, curves.list, surfaces.list, trimmed.list, nullptr);
    EXPECT_EQ(PassObject(faces, ZvSatIdentifier(1), &brep), ZV_OK);
    EXPECT_EQ(PassObject(faces, ZvSatIdentifier(2), mesh.get()), ZV_OK);
    EXPECT_EQ(trimmed.list.size(), 3u);
  }
  {
    // With both: one copy each, no trimmed surface.
    ZvGexaSimpleImporter whole(tolerance, points.list, curves.list, surfaces.list, trimmed.list,
                               breps.list, meshes.list);
    EXPECT_EQ(PassObject(whole, ZvSatIdentifier(1), &brep), ZV_OK);
    EXPECT_EQ(PassObject(whole, ZvSatIdentifier(2), mesh.get()), ZV_OK);
    EXPECT_EQ(trimmed.list.size(), 3u);
    ASSERT_EQ(breps.list.size(), 1u);
    EXPECT_EQ(breps.list[0]->CountFaces(), 3u);
    ASSERT_EQ(meshes.list.size(), 1u);
    EXPECT_NE(meshes.list[0], mesh.get());
  }
}

TEST(ZvGexaImporterCounter, NonManifoldBrepCountsMembersFacesAndShellFaces) {
  // Two open members of four cube faces each, and a shell of three faces on one edge.
  ZvGexaSolidComponents store;
  ASSERT_EQ(zvgexatest::BuildCube(store), ZV_OK);
  ZvGexaNMTBrep nmt(store);
  for (unsigned first : {0u, 2u}) {
    ZvGexaBrep* member = new ZvGexaBrep(store);
    for (unsigned face = first; face < first + 4; ++face)
      ASSERT_EQ(member->AddOpenFace(face, true), ZV_OK);
    ASSERT_EQ(nmt.AddBrep(member, false), ZV_OK);
  }
  uint32_t v = 0, fan[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) ASSERT_EQ(store.AddVertex(zvgexatest::P(i, 5, 9), v), ZV_OK);
  ASSERT_EQ(zvgexatest::AddPolygonFace(store, {0, 1, 8}, fan[0]), ZV_OK);
  ASSERT_EQ(zvgexatest::AddPolygonFace(store, {1, 0, 9}, fan[1]), ZV_OK);
  ASSERT_EQ(zvgexatest::AddPolygonFace(store, {0, 1, 10}, fan[2]), ZV_OK);
  ZvGexaShell* shell = new ZvGexaShell(store);
  ASSERT_EQ(shell->SetFaces(zvgexatest::Oriented({{fan[0], true}, {fan[1], true}, {fan[2], true}})),
            ZV_OK);
  ASSERT_FALSE(shell->IsManifold());
  ASSERT_EQ(nmt.AddShell(shell, true, false), ZV_OK);
  unsigned p = 0, c = 0, s = 0, t = 0, b = 0, f = 0;
  ZvGexaImporterCounter counter(p, c, s, t, b, f);
  EXPECT_EQ(PassObject(counter, ZvSatIdentifier(1), &nmt), ZV_OK);
  EXPECT_EQ(b, 2u);
  EXPECT_EQ(f, 8u);
  EXPECT_EQ(t, 3u);
}

// ---- The IGES collection's assembly getter ----------------------------------------------------

TEST(ZvGexaIgesCollection, GetAssemblyAnswersOnlyInstances) {
  ZvGexaIgesCollection iges(true);
  ZvGexaAssemblyInstance* placed = NewInstance("A", {NewPoint(1)});
  ASSERT_EQ(iges.AddObject(5, placed), ZV_OK);
  ASSERT_EQ(iges.AddObject(6, NewPoint(6)), ZV_OK);
  ZvGexaAssemblyInstance* found = nullptr;
  EXPECT_EQ(iges.GetAssembly(5, found), ZV_OK);
  EXPECT_EQ(found, placed);
  for (uint32_t key : {6u, 7u}) {  // a point, and no entry
    ZvGexaAssemblyInstance* untouched = placed;
    EXPECT_EQ(iges.GetAssembly(key, untouched), ZV_FAIL);
    EXPECT_EQ(untouched, placed);
  }
}
