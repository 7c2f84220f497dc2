// A number that is not finite in a SAT file never reaches a Gexa object: the reader refuses it
// where its record is read, and what depends on that record is not built.
#include "ZvTestPaths.h"
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ZvGexaBrep.h"
#include "ZvGexaSolidComponents.h"
#include "ZvSatGexaTestSupport.h"
#include "ZvSatUnknown.h"

using namespace satgexatest;

namespace {

// The creator's cube of version 700 with a date in place of its mask.
std::string Cube() {
  std::string text =
      sattest::ReadWholeFile(std::string(ZV_TEST_DATA_DIR) + "/satgexa/cube-700.sat");
  const size_t mask = text.find("DATE");
  if (mask != std::string::npos) text.replace(mask, 4, "24 Sun Dec 13 00:00:00 2026");
  return text;
}

bool Finite(const point& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

}  // namespace

// One coordinate of a vertex's point, a pole of a face's surface and a pole of an edge's curve,
// each made infinite or not a number: the record is refused with its index, and the body that
// uses it is not made with anything infinite in it.
TEST(ZvGexaSatNonFiniteNumbers, NeverReachAGexaObject) {
  struct Place {
    const char* name;
    const char* record;  // the record's text as the cube has it, up to the number changed
    const char* number;  // the number changed
    int index;
    const char* word;
  };
  const Place places[] = {
      {"vertex point", "-11 point $-1 -1 $-1 0 ", "1", 11, "point"},
      {"face surface pole", "-4 spline-surface $-1 -1 $-1 forward { exactsur full nubs 1 1 open "
                            "open none none 2 2 \n    0 1 1 1 \n    0 1 1 1 \n    0 0 0 \n    ",
       "0", 4, "spline-surface"},
      {"edge curve pole", "-12 intcurve-curve $-1 -1 $-1 forward { exactcur full nubs 1 open 2 "
                          "\n    0 1 1 1 \n    0 0 0 \n    0 ",
       "1", 12, "intcurve-curve"},
  };
  const std::string cube = Cube();
  for (const Place& place : places) {
    for (const char* bad : {"1e999", "-inf", "nan"}) {
      SCOPED_TRACE(std::string(place.name) + " " + bad);
      std::string text = cube;
      const size_t at = text.find(place.record);
      ASSERT_NE(at, std::string::npos);
      const size_t number = at + std::string(place.record).size();
      ASSERT_EQ(text.compare(number, std::string(place.number).size(), place.number), 0);
      text.replace(number, std::string(place.number).size(), bad);

      qkos_ClearTrace();
      ProcessorFixture f(text);
      ASSERT_EQ(f.readResult, ZV_OK);
      const ZvSatEntityBase* refused = f.file.GetEntity(place.index);
      ASSERT_EQ(refused->GetType(), kZvSatTagEntityUnknown);
      EXPECT_EQ(Text(static_cast<const ZvSatEntityUnknown*>(refused)->GetReadFailure()),
                std::string("the number \"") + bad + "\" is not finite");
      bool traced = false;
      const std::string expected = "record " + std::to_string(place.index) + " (" + place.word +
                                   ") kept whole: the number \"" + bad + "\" is not finite";
      for (const QkosTraceEntry& e : qkos_GetTrace()) traced = traced || e.text == expected;
      EXPECT_TRUE(traced) << expected;

      ZvStdAutoPtr<ZvGexaObject> body;
      const ZvResultCode rc = f.processor->Process(0, body);
      if (rc != ZV_OK || !body.get()) continue;
      // Whatever was made of the body holds finite geometry only.
      ASSERT_EQ(body->GetMajorType(), kZvGexaMajorBrep);
      const ZvGexaSolidComponents& store = static_cast<const ZvGexaBrep*>(body.get())->GetComponents();
      for (uint32_t v = 0; v < store.GetNumberVertices(); ++v)
        EXPECT_TRUE(Finite(store.GetVertex(v))) << "vertex " << v;
      for (uint32_t e = 0; e < store.GetNumberEdges(); ++e) {
        point a{}, b{};
        if (store.GetEdge(e).p_curve->GetEndPoints(a, b) == ZV_OK) {
          EXPECT_TRUE(Finite(a) && Finite(b)) << "edge " << e;
        }
      }
    }
  }
}
