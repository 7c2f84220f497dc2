// Wire bodies through the SAT creator: a body of wires as the reader hands it over (an assembly
// instance of its wire curves) is written back as one wire body with its wires and shared
// vertices, at the versions with and without lump and shell; curves that close a ring make a
// ring of coedges; what cannot be written ends with a code and no crash.
#include "ZvTestPaths.h"
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ZvCoordinateSystem.h"
#include "ZvGexaAllocationSweep.h"
#include "ZvGexaAssembly.h"
#include "ZvGexaCurve.h"
#include "ZvGexaSatCreator.h"
#include "ZvGexaStraight.h"
#include "ZvSatDriverSupport.h"
#include "ZvSatFile.h"
#include "ZvSatGeometry.h"
#include "ZvSatGexaTestSupport.h"
#include "ZvSatTopology.h"

namespace {

using satgexatest::ProcessorFixture;

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(ZV_TEST_DATA_DIR) + "/satgexa/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Key(const point& p) {
  char text[96];
  std::snprintf(text, sizeof text, "(%.12g %.12g %.12g)", p.x, p.y, p.z);
  return text;
}

// What a written file holds: per record type the count, and per wire the end points of its
// coedges' edges in coedge order ("(x y z)-(x y z)").
struct WireBodyText {
  std::map<std::string, int> counts;
  std::vector<std::vector<std::string>> wires;
  std::set<int> vertices;  // vertex records the edges name
  int bodies = 0;
};

point PointOf(const ZvSatFile& file, int vertex) {
  const ZvSatEntityVertex* v = ZvSatEntityVertex::Get(file, vertex);
  const ZvSatEntityPoint* p = v ? ZvSatEntityPoint::Get(file, v->m_point) : nullptr;
  if (!p) return ZvMakePoint(NAN, NAN, NAN);
  return ZvMakePoint(p->m_position.x, p->m_position.y, p->m_position.z);
}

WireBodyText Walk(const ZvSatFile& file) {
  WireBodyText seen;
  seen.bodies = file.GetHeader().m_bodyCount;
  for (const ZvSatData::Entry* e = file.BeginData(); e != file.EndData(); ++e) {
    const ZvSatEntityBase* record = file.GetEntity(static_cast<int>(e->first));
    ++seen.counts[record->GetTypeName()];
    if (!record->CanSafelyCastToType(kZvSatTagEntityWire)) continue;
    const auto* wire = static_cast<const ZvSatEntityWire*>(record);
    std::vector<std::string> edges;
    std::set<int> visited;
    for (int c = wire->m_coedge; c >= 0 && visited.insert(c).second;) {
      const ZvSatEntityCoedge* coedge = ZvSatEntityCoedge::Get(file, c);
      const ZvSatEntityEdge* edge = coedge ? ZvSatEntityEdge::Get(file, coedge->m_edge) : nullptr;
      if (!edge) break;
      seen.vertices.insert(edge->m_startVertex);
      seen.vertices.insert(edge->m_endVertex);
      edges.push_back(Key(PointOf(file, edge->m_startVertex)) + "-" +
                      Key(PointOf(file, edge->m_endVertex)));
      c = coedge->m_next;
    }
    seen.wires.push_back(edges);
  }
  return seen;
}

ZvResultCode WriteObject(ZvSatFile& file, unsigned version, const ZvGexaObject* object) {
  ZvGexaSatCreator creator(file, 1e-6, version);
  ZV_CHECK(creator.Prelude(ZvStdString("wires.sat")));
  if (object->GetMajorType() == kZvGexaMajorAssemblyInstance)
    ZV_CHECK(creator.WriteAssemblyInstance(static_cast<const ZvGexaAssemblyInstance*>(object)));
  else
    ZV_CHECK(creator.WriteCurve(static_cast<const ZvGexaCurve*>(object)));
  ZV_CHECK(creator.Postlude());
  return ZV_OK;
}

// The fixture's wires by the end points of their edges, as its records hold them.
const std::vector<std::vector<std::string>> kThreeWires = {
    {"(0 0 0)-(0 0 10.5)", "(0 0 10.5)-(0 0 21)"},
    {"(12 0 0)-(12 0 10.5)", "(12 0 10.5)-(12 0 21)"},
    {"(0 0 10.5)-(6 1.5 13.25)", "(6 1.5 13.25)-(12 0 10.5)"},
};

// The fixture's body as the reader hands it over: an assembly instance of its six curves.
void ReadThreeWires(ZvStdAutoPtr<ZvGexaObject>& read) {
  ProcessorFixture source(Fixture("wire-three-wires-700.sat"));
  ASSERT_EQ(source.readResult, ZV_OK);
  ASSERT_EQ(source.processor->Process(0, read), ZV_OK);
  ASSERT_NE(read.get(), nullptr);
  ASSERT_EQ(read->GetMajorType(), kZvGexaMajorAssemblyInstance);
}

TEST(ZvGexaSatWireBody, TheReadersBodyOfWiresIsWrittenBackAsOneBodyOfTheSameWires) {
  ZvStdAutoPtr<ZvGexaObject> read;
  ASSERT_NO_FATAL_FAILURE(ReadThreeWires(read));
  const struct {
    unsigned version;
    std::map<std::string, int> counts;
  } cases[] = {
      {700, {{"body", 1}, {"lump", 1}, {"shell", 1}, {"wire", 3}, {"coedge", 6}, {"edge", 6},
             {"vertex", 7}, {"point", 7}, {"intcurve-curve", 6}}},
      {106, {{"body", 1}, {"wire", 3}, {"coedge", 6}, {"edge", 6}, {"vertex", 7}, {"point", 7},
             {"intcurve-curve", 6}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    ZvSatFile file;
    ASSERT_EQ(WriteObject(file, c.version, read.get()), ZV_OK);
    const WireBodyText written = Walk(file);
    EXPECT_EQ(written.bodies, 1);
    EXPECT_EQ(written.counts, c.counts);
    EXPECT_EQ(written.wires, kThreeWires);
    EXPECT_EQ(written.vertices.size(), 7u);

    // Read again, the body is the reader's body of the same six curves.
    std::string text;
    ASSERT_EQ(sattest::WriteText(file, text), ZV_OK);
    ProcessorFixture again(text);
    ASSERT_EQ(again.readResult, ZV_OK);
    ZvStdAutoPtr<ZvGexaObject> back;
    ASSERT_EQ(again.processor->Process(0, back), ZV_OK);
    ASSERT_NE(back.get(), nullptr);
    ASSERT_EQ(back->GetMajorType(), kZvGexaMajorAssemblyInstance);
    const auto* before = static_cast<const ZvGexaAssemblyInstance*>(read.get());
    const auto* after = static_cast<const ZvGexaAssemblyInstance*>(back.get());
    ASSERT_EQ(after->End() - after->Begin(), before->End() - before->Begin());
    for (ptrdiff_t k = 0; k < before->End() - before->Begin(); ++k) {
      const auto* a = static_cast<const ZvGexaCurve*>(before->Begin()[k]);
      const auto* b = static_cast<const ZvGexaCurve*>(after->Begin()[k]);
      point a0, a1, b0, b1;
      ASSERT_EQ(a->GetEndPoints(a0, a1), ZV_OK);
      ASSERT_EQ(b->GetEndPoints(b0, b1), ZV_OK);
      EXPECT_LE(Distance(a0, b0), 1e-12) << k;
      EXPECT_LE(Distance(a1, b1), 1e-12) << k;
    }
  }
}

// Curves written as one body: runs that follow each other end to start make one wire each, a
// run that ends at its start is a ring of coedges, ends within the tolerance share a vertex.
// Curves named with the wire they came from make one wire per wire, whichever way they run where
// they meet, and curves of different wires stay apart where they meet end to start.
TEST(ZvGexaSatWireBody, RunsOfCurvesMakeWiresAndRings) {
  const double near = 4e-7;  // within the creator's 1e-6
  ZvGexaStraight ab(0, 0, 0, 1, 0, 0), bc(1, 0, near, 1, 1, 0), ca(1, 1, 0, 0, 0, -near),
      de(5, 0, 0, 6, 0, 0), ef(6, 0, 0, 6, 2, 0), loose(9, 9, 9, 9, 9, 10);
  // Two curves that both run into their shared vertex; a curve that starts where another ends;
  // a triangle whose second side runs against the others.
  ZvGexaStraight p(0, 3, 0, 1, 3, 0), q(1, 5, 0, 1, 3, 0), r(5, 3, 0, 6, 3, 0), s(6, 3, 0, 6, 5, 0),
      t1(0, 8, 0, 1, 8, 0), t2(1, 9, 0, 1, 8, 0), t3(1, 9, 0, 0, 8, 0);
  const uint32_t none = kZvNoWire;
  struct Case {
    const char* name;
    std::vector<const ZvGexaCurve*> curves;
    size_t wires, vertices;
    std::vector<bool> rings;  // per wire: its first coedge's previous is its last
    std::vector<uint32_t> from = {};  // the wire each curve came from, when named
  } cases[] = {
      {"closed triangle", {&ab, &bc, &ca}, 1, 3, {true}},
      {"open chain and a loose line", {&de, &ef, &loose}, 2, 5, {false, false}},
      {"triangle, then a chain", {&ab, &bc, &ca, &de, &ef}, 2, 6, {true, false}},
      {"one line", {&loose}, 1, 2, {false}},
      {"a wire whose curves run into their shared vertex", {&p, &q}, 1, 3, {false}, {7, 7}},
      {"two wires, the second starting where the first ends", {&r, &s}, 2, 3, {false, false},
       {8, 9}},
      {"a wire closed whichever way its curves run", {&t1, &t2, &t3}, 1, 3, {true},
       {10, 10, 10}},
      {"a wire's curves apart in the list, a chain of none between them", {&p, &de, &ef, &q}, 2,
       6, {false, false}, {7, none, none, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZvSatFile file;
    ZvGexaSatCreator creator(file, 1e-6, 700u);
    ASSERT_EQ(creator.Prelude(ZvStdString("wires.sat")), ZV_OK);
    ASSERT_EQ(creator.WriteWireBody(c.curves.data(), static_cast<uint32_t>(c.curves.size()),
                                    nullptr, c.from.empty() ? nullptr : c.from.data()),
              ZV_OK);
    ASSERT_EQ(creator.Postlude(), ZV_OK);
    const WireBodyText written = Walk(file);
    EXPECT_EQ(written.bodies, 1);
    EXPECT_EQ(written.counts.at("edge"), static_cast<int>(c.curves.size()));
    EXPECT_EQ(written.counts.at("vertex"), static_cast<int>(c.vertices));
    ASSERT_EQ(written.wires.size(), c.wires);
    std::vector<bool> rings;
    for (const ZvSatData::Entry* e = file.BeginData(); e != file.EndData(); ++e) {
      const ZvSatEntityWire* wire = ZvSatEntityWire::Get(file, static_cast<int>(e->first));
      if (!wire) continue;
      const ZvSatEntityCoedge* first = ZvSatEntityCoedge::Get(file, wire->m_coedge);
      ASSERT_NE(first, nullptr);
      rings.push_back(first->m_previous >= 0);
    }
    EXPECT_EQ(rings, c.rings);
  }
}

// Nothing to write, a missing curve or a curve end that is not finite ends with 1001; the file
// keeps what was written before.
TEST(ZvGexaSatWireBody, WhatCannotBeWrittenEndsWithACode) {
  const double inf = std::numeric_limits<double>::infinity();
  ZvGexaStraight line(0, 0, 0, 1, 0, 0), far(0, 0, 0, inf, 0, 0);
  const ZvGexaCurve* missing[] = {&line, nullptr};
  const ZvGexaCurve* broken[] = {&line, &far};
  ZvSatFile file;
  ZvGexaSatCreator creator(file, 1e-6, 700u);
  ASSERT_EQ(creator.Prelude(ZvStdString("wires.sat")), ZV_OK);
  EXPECT_EQ(creator.WriteWireBody(missing, 0, nullptr), ZV_FAIL);
  EXPECT_EQ(creator.WriteWireBody(nullptr, 1, nullptr), ZV_FAIL);
  EXPECT_EQ(creator.WriteWireBody(missing, 2, nullptr), ZV_FAIL);
  EXPECT_EQ(creator.WriteWireBody(broken, 2, nullptr), ZV_FAIL);
  EXPECT_EQ(creator.WriteAssemblyInstance(nullptr), ZV_FAIL);
  ASSERT_EQ(creator.Postlude(), ZV_OK);
  EXPECT_EQ(file.GetHeader().m_bodyCount, 0);
}

TEST(ZvGexaSatWireBody, EveryFailedAllocationWhileWritingTheBodyOfWiresEndsWithOutOfMemory) {
  ZvStdAutoPtr<ZvGexaObject> read;
  ASSERT_NO_FATAL_FAILURE(ReadThreeWires(read));
  zvgexatest::Sweep(
      [&]() {
        ZvSatFile file;
        return WriteObject(file, 700, read.get());
      },
      []() {});
}

}  // namespace
