// Keelform files of newer programs on the road from SAT to Gexa and back: the long forms of
// subtype words and colours with an opacity.
//
// The fixtures are one cube of version 22700 in two forms. Its faces lie on sweeps given by
// their approximation (one face of the short-form file as a profile swept along a path, which
// the long form, whose sweeps carry laws, gives by its approximation too); its edges are
// intersection and parameter curves, three of them tolerant edges whose curves come from the
// parameter-space curves of their coedges; every face is coloured, as a current program's
// Keelform files write colours (no integers after the owner), with the opacities 1, 0.5, 0.25,
// 0.75 and 0 and one colour without an opacity. The long-form file writes the subtypes as
// "sweep_sur", "int_int_cur", "par_int_cur" (each with the stamp 22140 and the fields that such
// files write in them) and "exp_par_cur"; its twin writes them as "sweepsur", "surfintcur",
// "parcur" and "exppc".
#include "ZvTestPaths.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "ZvGexaAttribute.h"
#include "ZvGexaAttributeList.h"
#include "ZvGexaBrep.h"
#include "ZvGexaSolidComponents.h"
#include "ZvSatAttributes.h"
#include "ZvSatDriverSupport.h"
#include "ZvSatGexaTestSupport.h"
#include "ZvSatTopology.h"
#include "qk/Varnex_Gexa_Fenn.h"

using namespace satgexatest;

namespace {

const char kLongForms[] = "keelform-long-forms-22700.sat";
const char kShortForms[] = "keelform-short-forms-22700.sat";
// Two bodies built around records exactly as a current program's files write them: a cone sector
// (record 0) whose curved face lies on a "sweep_sur" surface bounded by "par_int_cur" curves, and
// a lens between two cones (record 1) that meet along "int_int_cur" curves; one face of each
// carries a colour of a 22600 file (no integers after the owner, an opacity).
const char kRecords[] = "keelform-records-22700.sat";

std::string FixtureText(const char* name) {
  return sattest::ReadWholeFile(std::string(ZV_TEST_DATA_DIR) + "/satgexa/" + name);
}

// A colour as compared: red, green, blue as fractions, whether it has an opacity, the opacity.
typedef std::tuple<double, double, double, bool, double> Colour;

// The colours of the faces of a SAT file, in ascending order.
std::vector<Colour> SatFaceColours(const ZvSatFile& file) {
  std::vector<Colour> colours;
  for (const ZvSatData::Entry* e = file.BeginData(); e != file.EndData(); ++e) {
    const ZvSatEntityFace* face = ZvSatEntityFace::Get(file, static_cast<int>(e->first));
    if (!face) continue;
    const ZvSatEntityColor* colour = ZvSatEntityColor::Get(file, face->GetAttributePointer());
    if (!colour) {
      ADD_FAILURE() << "face " << e->first << " has no colour";
      continue;
    }
    EXPECT_EQ(colour->owner, static_cast<int>(e->first));
    colours.emplace_back(colour->red, colour->green, colour->blue, colour->hasOpacity,
                         colour->opacity);
  }
  std::sort(colours.begin(), colours.end());
  return colours;
}

// The body of a record (0 by default) of a SAT text, converted to Gexa, with what the
// processor logged.
struct Converted {
  explicit Converted(const std::string& text, int record = 0) : fixture(text) {
    code = fixture.readResult;
    if (code == ZV_OK) code = fixture.processor->Process(record, object);
    if (object.get() && object->GetMajorType() == kZvGexaMajorBrep)
      brep = static_cast<const ZvGexaBrep*>(object.get());
  }
  // The faces of the body's closed shells, in shell order.
  std::vector<uint32_t> Faces() const {
    std::vector<uint32_t> faces;
    if (!brep) return faces;
    for (const auto& entry : brep->GetClosedShells())
      for (const auto& face : entry.first->GetFaces()) faces.push_back(face.first);
    return faces;
  }
  // The log lines of errors and warnings.
  std::vector<std::string> Complaints() const {
    std::vector<std::string> lines;
    for (const std::string& line : fixture.logger.lines) {
      const std::string text = line.substr(line.find_first_not_of(' '));
      if (text.rfind("4 ", 0) == 0 || text.rfind("5 ", 0) == 0 ||
          text.rfind("Unable to create", 0) == 0)
        lines.push_back(line);
    }
    return lines;
  }

  ProcessorFixture fixture;
  ZvStdAutoPtr<ZvGexaObject> object;
  const ZvGexaBrep* brep = nullptr;
  ZvResultCode code = ZV_FAIL;
};

// Points along a curve: 9 over its parameter range.
std::vector<point> Samples(const ZvGexaCurve& curve) {
  std::vector<point> points;
  double t0 = 0, t1 = 0;
  EXPECT_EQ(curve.GetParameterRange(t0, t1), ZV_OK);
  for (int i = 0; i <= 8; ++i) {
    point p{};
    EXPECT_EQ(curve.Evaluate(t0 + (t1 - t0) * i / 8, p), ZV_OK);
    points.push_back(p);
  }
  return points;
}

// The largest distance from the points of any edge of one body to the nearest edge of the
// other, both ways, through the closest points on the NURBS forms of the edges.
double EdgeDistance(const ZvGexaBrep& a, const ZvGexaBrep& b) {
  ZvGexaStack stack;
  auto oneWay = [&stack](const ZvGexaSolidComponents& from, const ZvGexaSolidComponents& to) {
    std::vector<curve*> targets;
    for (uint32_t e = 0; e < to.GetNumberEdges(); ++e) {
      curve* nurbs = nullptr;
      EXPECT_EQ(to.GetEdge(e).p_curve->MakeSingleNurbs(stack(), kZvGexaNurbsExact, 1e-12, nurbs),
                ZV_OK);
      targets.push_back(nurbs);
    }
    double largest = 0;
    for (uint32_t e = 0; e < from.GetNumberEdges(); ++e) {
      for (const point& p : Samples(*from.GetEdge(e).p_curve)) {
        double nearest = HUGE_VAL;
        for (curve* target : targets) {
          if (!target) continue;
          double t = 0;
          point q{};
          short found = 0;
          if (N_gprgcp(target, &p, -1, 1e-12, 1e-12, nullptr, &t, &q, &found, stack()) == 0 &&
              found)
            nearest = std::fmin(nearest, Distance(p, q));
        }
        largest = std::fmax(largest, nearest);
      }
    }
    return largest;
  };
  return std::fmax(oneWay(a.GetComponents(), b.GetComponents()),
                   oneWay(b.GetComponents(), a.GetComponents()));
}

// The largest distance from a vertex of one body to the nearest of the other, both ways.
double VertexDistance(const ZvGexaBrep& a, const ZvGexaBrep& b) {
  auto oneWay = [](const ZvGexaSolidComponents& from, const ZvGexaSolidComponents& to) {
    double largest = 0;
    for (uint32_t v = 0; v < from.GetNumberVertices(); ++v) {
      double nearest = HUGE_VAL;
      for (uint32_t w = 0; w < to.GetNumberVertices(); ++w)
        nearest = std::fmin(nearest, Distance(from.GetVertex(v), to.GetVertex(w)));
      largest = std::fmax(largest, nearest);
    }
    return largest;
  };
  return std::fmax(oneWay(a.GetComponents(), b.GetComponents()),
                   oneWay(b.GetComponents(), a.GetComponents()));
}

// The colours the processor hung on the faces of a body, in ascending order (as fractions).
std::vector<Colour> GexaFaceColours(const Converted& c) {
  std::vector<Colour> colours;
  for (uint32_t face : c.Faces()) {
    const ZvGexaColor* colour = FindColor(c.brep->GetComponents().GetFace(face)->p_attribute);
    if (!colour) {
      ADD_FAILURE() << "face " << face << " has no colour";
      continue;
    }
    colours.emplace_back(colour->GetRed() / 100, colour->GetGreen() / 100,
                         colour->GetBlue() / 100, colour->HasOpacity(), colour->GetOpacity());
  }
  std::sort(colours.begin(), colours.end());
  return colours;
}

const std::vector<Colour> kFixtureColours = {
    {0, 0, 1, true, 0.25}, {0, 1, 0, true, 0.5}, {0, 1, 1, true, 0},
    {1, 0, 0, true, 1},    {1, 0, 1, false, 1},  {1, 1, 0, true, 0.75},
};

}  // namespace

// Every subtype of the long-form file is read by its class in the form it stands in.
TEST(ZvGexaSatKeelformForms, EveryLongFormIsReadByItsClass) {
  ZvSatFile file;
  ASSERT_EQ(ReadSatText(FixtureText(kLongForms), file), ZV_OK);
  std::map<std::string, int> words;
  for (ZvSatSubtype* const* s = file.GetSubtypes().Begin(); s != file.GetSubtypes().End(); ++s) {
    ASSERT_NE(*s, nullptr);
    EXPECT_NE((*s)->GetType(), kZvSatTagSubtypeUnknown) << (*s)->GetTypeName();
    EXPECT_TRUE((*s)->m_longForm) << (*s)->GetTypeName();
    ++words[(*s)->GetTypeName()];
  }
  EXPECT_EQ(words, (std::map<std::string, int>{
                       {"exp_par_cur", 24}, {"int_int_cur", 6}, {"par_int_cur", 6},
                       {"sweep_sur", 6}}));
  EXPECT_EQ(SatFaceColours(file), kFixtureColours);
}

// The body loses no face, and every face keeps its colour with its opacity; the long forms give
// the objects that the short forms give.
TEST(ZvGexaSatKeelformForms, LongFormsGiveTheBodyThatShortFormsGive) {
  Converted longForms(FixtureText(kLongForms));
  Converted shortForms(FixtureText(kShortForms));
  for (const Converted* c : {&longForms, &shortForms}) {
    ASSERT_EQ(c->code, ZV_OK);
    ASSERT_NE(c->brep, nullptr);
    EXPECT_EQ(c->Faces().size(), 6u);
    EXPECT_EQ(c->brep->GetComponents().GetNumberEdges(), 12u);
    EXPECT_EQ(c->Complaints(), std::vector<std::string>());
    EXPECT_EQ(GexaFaceColours(*c), kFixtureColours);
  }
  // Edge by edge and vertex by vertex the same points.
  const ZvGexaSolidComponents& l = longForms.brep->GetComponents();
  const ZvGexaSolidComponents& s = shortForms.brep->GetComponents();
  ASSERT_EQ(l.GetNumberEdges(), s.GetNumberEdges());
  for (uint32_t e = 0; e < l.GetNumberEdges(); ++e) {
    const std::vector<point> p = Samples(*l.GetEdge(e).p_curve), q = Samples(*s.GetEdge(e).p_curve);
    for (size_t i = 0; i < p.size(); ++i) EXPECT_EQ(Distance(p[i], q[i]), 0.0) << "edge " << e;
  }
  ASSERT_EQ(l.GetNumberVertices(), s.GetNumberVertices());
  for (uint32_t v = 0; v < l.GetNumberVertices(); ++v)
    EXPECT_EQ(Distance(l.GetVertex(v), s.GetVertex(v)), 0.0) << "vertex " << v;
  // Face by face the same surfaces.
  const std::vector<uint32_t> a = longForms.Faces(), b = shortForms.Faces();
  ASSERT_EQ(a.size(), b.size());
  ZvGexaStack stack;
  for (size_t k = 0; k < a.size(); ++k) {
    surface* first = nullptr;
    surface* second = nullptr;
    ASSERT_EQ(longForms.brep->GetComponents().GetFace(a[k])->p_surface->MakeNurbs(stack(), 1e-6,
                                                                                 first),
              ZV_OK);
    ASSERT_EQ(shortForms.brep->GetComponents().GetFace(b[k])->p_surface->MakeNurbs(stack(), 1e-6,
                                                                                  second),
              ZV_OK);
    for (int i = 0; i <= 4; ++i)
      for (int j = 0; j <= 4; ++j) {
        point p{}, q{};
        ASSERT_EQ(N_surevn(first, i / 4.0, j / 4.0, i == 4 ? 1 : 2, j == 4 ? 1 : 2, &p), 0);
        ASSERT_EQ(N_surevn(second, i / 4.0, j / 4.0, i == 4 ? 1 : 2, j == 4 ? 1 : 2, &q), 0);
        EXPECT_EQ(Distance(p, q), 0.0) << "face " << k;
      }
  }
}

// SAT to Gexa to SAT: the file written holds every face with its colour and opacity, and its
// edges and vertices lie within 1e-9 of the source.
TEST(ZvGexaSatKeelformForms, RoundTripThroughGexaKeepsFacesColoursAndEdges) {
  if (sattest::DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  // The driver runs in a folder of its own, where it leaves its log.
  const std::string folder = zvtest::MakeScratchFolder(::testing::TempDir() + "zvsat_keelform_");
  ASSERT_NE(folder, "");
  const std::string out = folder + "/out.sat";
  for (const char* fixture : {kLongForms, kShortForms}) {
    SCOPED_TRACE(fixture);
    const std::string in = std::string(ZV_TEST_DATA_DIR) + "/satgexa/" + fixture;
    const sattest::DriverRun run = sattest::RunDriver(
        "gexa roundtrip '" + in + "' out.sat --version 2700", "cd '" + folder + "' && ");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("bodies 1 compared, 0 left out, 0 failed"), std::string::npos)
        << run.out;
    const std::string written = sattest::ReadWholeFile(out);
    std::remove(out.c_str());
    ZvSatFile back;
    ASSERT_EQ(ReadSatText(written, back), ZV_OK);
    EXPECT_EQ(SatFaceColours(back), kFixtureColours) << written;

    Converted source(FixtureText(fixture));
    Converted again(written);
    ASSERT_NE(source.brep, nullptr);
    ASSERT_NE(again.brep, nullptr);
    EXPECT_EQ(again.Faces().size(), 6u);
    EXPECT_EQ(again.brep->GetComponents().GetNumberEdges(), 12u);
    EXPECT_EQ(again.Complaints(), std::vector<std::string>());
    EXPECT_LE(EdgeDistance(*source.brep, *again.brep), 1e-9);
    EXPECT_LE(VertexDistance(*source.brep, *again.brep), 1e-9);
  }
  std::system(("rm -rf '" + folder + "'").c_str());
}

// The bodies around the records of a current program: every face, edge and vertex reaches Gexa,
// nothing is complained of, and the coloured face keeps its colour.
TEST(ZvGexaSatKeelformForms, BodiesAroundRecordsOfACurrentProgramArriveWhole) {
  const std::string text = FixtureText(kRecords);
  for (int record : {0, 1}) {
    SCOPED_TRACE(record);
    Converted c(text, record);
    ASSERT_EQ(c.code, ZV_OK);
    ASSERT_NE(c.brep, nullptr);
    EXPECT_EQ(c.Faces().size(), 4u);
    EXPECT_EQ(c.brep->GetComponents().GetNumberEdges(), 6u);
    EXPECT_EQ(c.brep->GetComponents().GetNumberVertices(), 4u);
    EXPECT_EQ(c.Complaints(), std::vector<std::string>());
    unsigned coloured = 0;
    for (uint32_t face : c.Faces()) {
      const ZvGexaColor* colour = FindColor(c.brep->GetComponents().GetFace(face)->p_attribute);
      if (!colour) continue;
      ++coloured;
      EXPECT_NEAR(colour->GetRed(), 62.7450980392156854, 1e-12);
      EXPECT_TRUE(colour->HasOpacity());
      EXPECT_EQ(colour->GetOpacity(), 1.0);
    }
    EXPECT_EQ(coloured, 1u);
  }
}

// A sweep of the long form becomes the surface of its approximation; one whose approximation is
// not in the full form is refused, with a line in the log, since its laws are not evaluated.
TEST(ZvGexaSatKeelformForms, ALongFormSweepIsItsFullApproximation) {
  const std::string head =
      "22700 0 1 0 \n@4 test @3 ASM @4 date \n1 1e-06 1e-10 \n-0 spline-surface $-1 -1 $-1 "
      "forward { sweep_sur 22140 on_xy -2 straight 0 0 0 1 0 0 I I F 0 F 1 is_planar 0 0 0 0 0 1 "
      "0 0 0 1 0 0 0 1 0 0 0 1 6 -(2*X) 0 F 0 F 1 0 0 1 1 no_z straight 0 0 0 0 1 0 I I F 0 F 1 0 "
      "has_scale 10 VEC(1,1,1) 0 10 VEC(0,0,1) 0 no_twist_periodic ";
  const std::string tail = " 0 0 0 0 0 0 F } I I I I #\nEnd-of-ACIS-data \n";
  const std::string full =
      "full nubs 1 1 open open none none 2 2 0 1 1 1 0 1 1 1 0 0 0 1 0 0 0 1 0 1 1 0 1e-06";
  const std::string range = "none F 0 F 1 F 0 F 1 open open none none";

  ProcessorFixture made(head + full + tail);
  ASSERT_EQ(made.readResult, ZV_OK);
  ZvStdAutoPtr<ZvGexaObject> object;
  ASSERT_EQ(made.processor->Process(0, object), ZV_OK);
  ASSERT_NE(object.get(), nullptr);
  EXPECT_EQ(object->GetMajorType(), kZvGexaMajorSurface);

  ProcessorFixture refused(head + range + tail);
  ASSERT_EQ(refused.readResult, ZV_OK);
  ZvStdAutoPtr<ZvGexaObject> none;
  EXPECT_EQ(refused.processor->Process(0, none), ZV_FAIL);
  EXPECT_EQ(none.get(), nullptr);
  bool said = false;
  for (const std::string& line : refused.logger.lines)
    said = said || line.find("sweep_sur surface is made from its approximation") !=
                       std::string::npos;
  EXPECT_TRUE(said);
}
