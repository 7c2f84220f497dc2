// Trimmed surfaces on import: the faces of real bodies, read as trimmed surfaces, each become a
// valid one-face kernel B-rep whose areas add up to the body's; the order of the trimming
// methods and their log lines; the current vertices kept; the driver's trimmed surfaces and the
// components of failed ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "qk/QkBrep.h"
#include "qk/qkos.h"
#include "QkBrepCheck.h"
#include "ZvGexaAttribute.h"
#include "ZvGexaCircle.h"
#include "ZvGexaCompositeCurve.h"
#include "ZvGexaImporters.h"
#include "ZvGexaPlane.h"
#include "ZvGexaPoint.h"
#include "ZvGexaRuledSurface.h"
#include "ZvGexaSatRead.h"
#include "ZvGexaStack.h"
#include "ZvGexaStraight.h"
#include "ZvGexaToRuvo.h"
#include "ZvGexaTrimLoop.h"
#include "ZvGexaTrimmedSurface.h"
#include "ZvIdentifier.h"
#include "ZvOptions.h"
#include "ZvRuvoConvertTestSupport.h"
#include "ZvTestPaths.h"

namespace {

using zvconverttest::ConvertTest;
using zvconverttest::RecordingReceptacle;

// The faces of every body of a SAT file as trimmed surfaces (the caller deletes them).
ZvResultCode ReadFaces(const std::string& path, std::vector<ZvGexaTrimmedSurface*>& faces) {
  ZvStdVector<ZvGexaPoint*> points;
  ZvStdVector<ZvGexaCurve*> curves;
  ZvStdVector<ZvGexaSurface*> surfaces;
  ZvStdVector<ZvGexaTrimmedSurface*> trimmed;
  ZvGexaSimpleImporter importer(points, curves, surfaces, trimmed, nullptr);
  ZvGexaStack stack;
  ZvImportOptions options;
  ZvNullLogger logger;
  ZvResultCode rc = ZvGexaSatRead(ZvStdString(path.c_str()), nullptr, stack(), importer, logger,
                                  options, nullptr);
  for (ZvGexaPoint* p : points) delete p;
  for (ZvGexaCurve* c : curves) delete c;
  for (ZvGexaSurface* s : surfaces) delete s;
  for (ZvGexaTrimmedSurface* t : trimmed) faces.push_back(t);
  return rc;
}

struct FaceResult {
  int faces = 0, converted = 0, valid = 0;
  double area = 0;
  std::vector<std::string> failures;
};

FaceResult ConvertFaces(zvconverttest::TestWorker& worker, const std::string& path) {
  FaceResult result;
  std::vector<ZvGexaTrimmedSurface*> faces;
  EXPECT_EQ(ReadFaces(path, faces), ZV_OK);
  for (size_t i = 0; i < faces.size(); ++i) {
    ++result.faces;
    QkBrep* brep = nullptr;
    ZvResultCode rc = worker.ConvertTrimmedSurface(faces[i], brep);
    if (rc == ZV_OK && brep != nullptr) {
      ++result.converted;
      qkcheck::BrepCheck check = qkcheck::CheckBrep(*brep);
      if (check.valid) ++result.valid;
      else result.failures.push_back("face " + std::to_string(i) + " not valid: " + check.problem);
      result.area += check.nativeArea;
      delete brep;
    } else {
      result.failures.push_back("face " + std::to_string(i) + ": " + std::to_string(rc));
    }
    delete faces[i];
  }
  return result;
}

using ZvGexaObjectToRuvoTrimmedSurfaceTest = ConvertTest;

TEST_F(ZvGexaObjectToRuvoTrimmedSurfaceTest, TheFacesOfABlockBecomeValidFaces) {
  FaceResult r = ConvertFaces(worker, std::string(zvtest::TestDataDir()) + "/satgexa/block-reversed-faces.sat");
  EXPECT_EQ(r.faces, 6);
  EXPECT_EQ(r.converted, 6);
  EXPECT_EQ(r.valid, 6);
  EXPECT_NEAR(r.area, 2200.0, 1e-9);
  for (const std::string& f : r.failures) ADD_FAILURE() << f;
}

TEST_F(ZvGexaObjectToRuvoTrimmedSurfaceTest, CorpusFacesBecomeValidFaces) {
  struct Case {
    const char* file;
    double area;  // 0: not checked
  } cases[] = {
      {"vijaysm__MOAB2__cube.sat", 600.0},
      {"svalinn__DAGMC__cylinder.sat", 0},
      {"vijaysm__MOAB2__cone.sat", 0},
      {"mozman__ezdxf__torus_r2000_from-dxf.sat", 0},
      {"svalinn__DAGMC__geom.sat", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = std::string(zvtest::CorpusDir()) + "/" + c.file;
    if (!std::ifstream(path).good()) GTEST_SKIP() << "no corpus beside the checkout";
    FaceResult r = ConvertFaces(worker, path);
    EXPECT_GT(r.faces, 0);
    EXPECT_EQ(r.converted, r.faces);
    EXPECT_EQ(r.valid, r.converted);
    if (c.area != 0) {
      EXPECT_NEAR(r.area, c.area, 1e-6 * c.area);
    }
    for (const std::string& f : r.failures) ADD_FAILURE() << f;
  }
}

// ---- Hand-made trimmed surfaces on the plane z = 0 -------------------------------------------

// The closed polygon through the corners as a composite of straights.
ZvGexaCurve* Polygon(std::initializer_list<point> corners, double z = 0) {
  std::vector<point> p(corners);
  ZvGexaCompositeCurve* composite = new ZvGexaCompositeCurve;
  for (size_t i = 0; i < p.size(); ++i) {
    const point& a = p[i];
    const point& b = p[(i + 1) % p.size()];
    EXPECT_EQ(composite->AddCurve(new ZvGexaStraight(a.x, a.y, z, b.x, b.y, z)), ZV_OK);
  }
  return composite;
}

// A full circle about (x, y, 0), clockwise seen from +z when `clockwise`.
ZvGexaCurve* Circle(double x, double y, double radius, bool clockwise) {
  ZvGexaCircle* circle = new ZvGexaCircle;
  EXPECT_EQ(circle->SetCircle(point{x, y, 0}, point{1, 0, 0},
                              point{0, clockwise ? -1.0 : 1.0, 0}, radius, 0, 2 * M_PI),
            ZV_OK);
  return circle;
}

// A trimmed surface over the plane z = 0 (u, v = x, y on [0, 10] x [0, 10]) with loops of the
// given curves (either may be null), outer loop first.
ZvGexaTrimmedSurface* Plate(std::vector<std::pair<ZvGexaCurve*, ZvGexaCurve*>> loops,
                            bool ordered = true) {
  ZvGexaPlane* plane = new ZvGexaPlane;
  EXPECT_EQ(plane->SetPlane(point{0, 0, 0}, point{1, 0, 0}, point{0, 1, 0}, 0, 10, 0, 10),
            ZV_OK);
  ZvGexaTrimmedSurface* trimmed = new ZvGexaTrimmedSurface(plane, true);
  for (auto& loop : loops) {
    ZvGexaTrimLoop* made = nullptr;
    EXPECT_EQ(ZvGexaTrimLoop::MakeTrimLoop(loop.first, loop.second, 0, true, made), ZV_OK);
    EXPECT_EQ(trimmed->AddTrimLoop(made, true), ZV_OK);
  }
  if (ordered) trimmed->MarkTrimLoopsCorrectlyOrdered();
  return trimmed;
}

// The lines of the trimming methods (attempts and failures) in order.
std::vector<std::string> MethodLines(const std::vector<std::string>& lines) {
  std::vector<std::string> methods;
  for (const std::string& l : lines)
    if (l.find("Trying") != std::string::npos || l.find("trim failed") != std::string::npos)
      methods.push_back(l);
  return methods;
}

TEST_F(ZvGexaObjectToRuvoTrimmedSurfaceTest, APlateWithAHoleHasTheAreaOfBoth) {
  ZvGexaTrimmedSurface* plate =
      Plate({{Polygon({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}), nullptr},
             {Circle(5, 5, 1, true), nullptr}});
  QkBrep* brep = nullptr;
  ASSERT_EQ(worker.ConvertTrimmedSurface(plate, brep), ZV_OK);
  delete plate;
  ASSERT_NE(brep, nullptr);
  qkcheck::BrepCheck check = qkcheck::CheckBrep(*brep);
  EXPECT_TRUE(check.valid) << check.problem;
  EXPECT_EQ(check.faces, 1u);
  EXPECT_NEAR(check.nativeArea, 100.0 - M_PI, 1e-6);
  delete brep;
  EXPECT_EQ(MethodLines(logger.lines), std::vector<std::string>{"0 Trying model space trim"});
}

TEST_F(ZvGexaObjectToRuvoTrimmedSurfaceTest, TheMethodsAreTriedInTheirOrder) {
  struct Case {
    const char* name;
    bool model, uv;
    bool point;  // the model-space loop is a single point
    ZvResultCode rc;  // 0: a failure
    std::vector<std::string> lines;
  } cases[] = {
      // A plane's NURBS form has other parameters and cannot carry UV curves over, so only
      // model space serves, or UV curves lifted into it.
      {"both kinds on a plane", true, true, false, ZV_OK, {"0 Trying model space trim"}},
      {"model space only", true, false, false, ZV_OK, {"0 Trying model space trim"}},
      {"parameter space only", false, true, false, ZV_OK,
       {"0 Trying to convert parameter space loop to model space"}},
      {"a model-space loop that is a point", true, false, true, 0,
       {"0 Trying model space trim", "0 Model space trim failed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    logger.lines.clear();
    ZvGexaCurve* model =
        !c.model  ? nullptr
        : c.point ? Polygon({{1, 1, 0}, {1, 1, 0}, {1, 1, 0}})
                  : Polygon({{1, 1, 0}, {9, 1, 0}, {9, 9, 0}, {1, 9, 0}});
    ZvGexaCurve* uv = c.uv ? Polygon({{1, 1, 0}, {9, 1, 0}, {9, 9, 0}, {1, 9, 0}}) : nullptr;
    ZvGexaTrimmedSurface* plate = Plate({{model, uv}});
    // The current vertices are the caller's again afterwards.
    worker.GetCurrentVerticesReference().clear();
    worker.GetCurrentVerticesReference().push_back(QkVector3d(7, 7, 7));
    ASSERT_EQ(worker.GetCurrentVerticesReference().IsOkay(), ZV_OK);
    QkBrep* brep = nullptr;
    const ZvResultCode rc = worker.ConvertTrimmedSurface(plate, brep);
    if (c.rc == 0) {
      EXPECT_NE(rc, ZV_OK);
      EXPECT_NE(rc, 2313) << "the model-space method's own code";
      EXPECT_EQ(brep, nullptr);
    } else {
      EXPECT_EQ(rc, c.rc);
    }
    delete plate;
    ASSERT_EQ(worker.GetCurrentVerticesReference().size(), 1u);
    EXPECT_EQ(worker.GetCurrentVerticesReference()[0].x, 7.0);
    if (c.rc == ZV_OK) {
      ASSERT_NE(brep, nullptr);
      qkcheck::BrepCheck check = qkcheck::CheckBrep(*brep);
      EXPECT_TRUE(check.valid) << check.problem;
      EXPECT_NEAR(check.nativeArea, 64.0, 1e-6);
    }
    delete brep;
    // A failure line may carry its reason after a colon.
    std::vector<std::string> lines = MethodLines(logger.lines);
    for (std::string& l : lines)
      if (!l.empty() && l.back() == ':') l.pop_back();
    EXPECT_EQ(lines, c.lines);
  }
  worker.GetCurrentVerticesReference().clear();
}

// Records trimmed surfaces, surfaces and curves as they arrive.
class TrimReceptacle : public RecordingReceptacle {
 public:
  ZvResultCode PassTrimmedSurface(const ZvAbstractIdentifier&, QkBrep* brep) override {
    calls.push_back("PassTrimmedSurface");
    delete brep;
    return ZV_OK;
  }
};

TEST_F(ZvGexaObjectToRuvoTrimmedSurfaceTest, TheDriverPassesTrimmedSurfacesAndComponentsOfFailedOnes) {
  TrimReceptacle receptacle;
  receptacle.components = true;
  ZvNoIdentifier id;
  ZvGexaTrimmedSurface* good =
      Plate({{Polygon({{1, 1, 0}, {9, 1, 0}, {9, 9, 0}, {1, 9, 0}}), nullptr}});
  // A loop that is a single point cannot bound a face; its surface and curve still arrive.
  ZvGexaTrimmedSurface* bad = Plate({{Polygon({{1, 1, 0}, {1, 1, 0}, {1, 1, 0}}), nullptr}});
  {
    ZvGexaToRuvo driver(context, logger, receptacle, nullptr);
    driver.Set3DTolerance(1e-3);
    EXPECT_EQ(driver.CreateTrimmedSurface(id, good), ZV_OK);
    EXPECT_EQ(driver.CreateTrimmedSurface(id, bad), ZV_OK);
  }
  delete good;
  delete bad;
  ASSERT_GE(receptacle.calls.size(), 2u);
  EXPECT_EQ(receptacle.calls[0], "PassTrimmedSurface");
  EXPECT_EQ(receptacle.calls[1].rfind("PassException 6 ", 0), 0u);
  EXPECT_EQ(std::vector<std::string>(receptacle.calls.begin() + 2, receptacle.calls.end()),
            (std::vector<std::string>{"PassSurface", "PassCurve 1"}));
}

TEST_F(ZvGexaObjectToRuvoTrimmedSurfaceTest, SurfacesBecomeOneFaceBrepsWhenAllSurfacesAreBreps) {
  TrimReceptacle receptacle;
  receptacle.allSurfacesBreps = true;
  ZvNoIdentifier id;
  ZvGexaPlane plane;
  ASSERT_EQ(plane.SetPlane(point{0, 0, 0}, point{1, 0, 0}, point{0, 1, 0}, 0, 10, 0, 4), ZV_OK);
  QkBrep* brep = nullptr;
  ASSERT_EQ(worker.ConvertSurface(&plane, brep), ZV_OK);
  ASSERT_NE(brep, nullptr);
  qkcheck::BrepCheck check = qkcheck::CheckBrep(*brep);
  EXPECT_TRUE(check.valid) << check.problem;
  EXPECT_EQ(check.faces, 1u);
  EXPECT_NEAR(check.nativeArea, 40.0, 1e-9);
  delete brep;
  {
    ZvGexaToRuvo driver(context, logger, receptacle, nullptr);
    driver.Set3DTolerance(1e-3);
    EXPECT_EQ(driver.CreateSurface(id, &plane), ZV_OK);
  }
  EXPECT_EQ(receptacle.calls, std::vector<std::string>{"PassTrimmedSurface"});
}

// A ruled surface keeps its parameters in its NURBS form: one outer rectangle of iso lines in
// (u, v) cuts it back and converts it whole; with a hole the loops are trimmed.
TEST_F(ZvGexaObjectToRuvoTrimmedSurfaceTest, AnIsoRectangleCutsTheSurfaceBack) {
  for (bool hole : {false, true}) {
    SCOPED_TRACE(hole ? "with a hole" : "alone");
    logger.lines.clear();
    ZvGexaStraight bottom(0, 0, 0, 10, 0, 0);
    ZvGexaStraight top(0, 10, 0, 10, 10, 0);
    ZvGexaRuledSurface* ruled = new ZvGexaRuledSurface;
    ASSERT_EQ(ruled->Create(&bottom, &top, 0, 0), ZV_OK);
    ASSERT_TRUE(ruled->NurbsParameterizationCorrect());
    ZvGexaTrimmedSurface trimmed(ruled, true);
    std::vector<ZvGexaCurve*> loops = {Polygon({{0.2, 0.2, 0}, {0.8, 0.2, 0}, {0.8, 0.8, 0}, {0.2, 0.8, 0}})};
    if (hole) loops.push_back(Polygon({{0.4, 0.4, 0}, {0.4, 0.6, 0}, {0.6, 0.6, 0}, {0.6, 0.4, 0}}));
    for (ZvGexaCurve* uv : loops) {
      ZvGexaTrimLoop* loop = nullptr;
      ASSERT_EQ(ZvGexaTrimLoop::MakeTrimLoop(nullptr, uv, 0, true, loop), ZV_OK);
      ASSERT_EQ(trimmed.AddTrimLoop(loop, true), ZV_OK);
    }
    trimmed.MarkTrimLoopsCorrectlyOrdered();
    QkBrep* brep = nullptr;
    ASSERT_EQ(worker.ConvertTrimmedSurface(&trimmed, brep), ZV_OK);
    qkcheck::BrepCheck check = qkcheck::CheckBrep(*brep);
    EXPECT_TRUE(check.valid) << check.problem;
    EXPECT_NEAR(check.nativeArea, hole ? 32.0 : 36.0, 1e-6);
    delete brep;
    const bool shortcut =
        std::find(logger.lines.begin(), logger.lines.end(),
                  "1 Outer loop was rectangle on iso curves, trimming back surface") !=
        logger.lines.end();
    EXPECT_EQ(shortcut, !hole);
    // The rectangle's surface is converted whole as a trimmed surface of its natural
    // boundary: a second attempt of its own.
    EXPECT_EQ(MethodLines(logger.lines),
              std::vector<std::string>(hole ? 1 : 2, "0 Trying parameter space trim"));
  }
}

// A ruled square of z = 0 ((u, v) on [0, 1]^2 is (x, y) / 10, ruled by straight lines so that
// its copies evaluate) whose answers about evaluation and its NURBS parameters are set by the
// test.
class ScriptedSurface : public ZvGexaRuledSurface {
 public:
  bool evaluates = true, derivatives = true, right = true, correctable = true;
  ScriptedSurface() {
    ZvGexaStraight bottom(0, 0, 0, 10, 0, 0);
    ZvGexaStraight top(0, 10, 0, 10, 10, 0);
    EXPECT_EQ(Create(&bottom, &top, 1, 0), ZV_OK);
  }
  bool CanEvaluate() const override { return evaluates; }
  bool CanEvaluateDeriv() const override { return derivatives; }
  bool NurbsParameterizationCorrect() const override { return right; }
  bool CanCorrectForNurbsParameterization() const override { return correctable; }
};

// The choice and order of the trimming methods from the loops and the surface's answers, each
// case with its attempt and failure lines in order and its final code.
TEST_F(ZvGexaObjectToRuvoTrimmedSurfaceTest, TheMethodsFollowTheSurfacesAnswers) {
  const std::vector<point> rectangle = {{0.2, 0.2, 0}, {0.8, 0.2, 0}, {0.8, 0.8, 0}, {0.2, 0.8, 0}};
  const std::vector<point> pentagon = {
      {0.1, 0.1, 0}, {0.9, 0.1, 0}, {0.9, 0.6, 0}, {0.5, 0.9, 0}, {0.1, 0.6, 0}};
  auto scaled = [](const std::vector<point>& uv) {
    std::vector<point> model;
    for (const point& p : uv) model.push_back(point{10 * p.x, 10 * p.y, 0});
    return model;
  };
  auto polygon = [](const std::vector<point>& corners) {
    ZvGexaCompositeCurve* composite = new ZvGexaCompositeCurve;
    for (size_t i = 0; i < corners.size(); ++i) {
      const point& a = corners[i];
      const point& b = corners[(i + 1) % corners.size()];
      EXPECT_EQ(composite->AddCurve(new ZvGexaStraight(a.x, a.y, a.z, b.x, b.y, b.z)), ZV_OK);
    }
    return composite;
  };
  const std::vector<point> dot = {{5, 5, 0}, {5, 5, 0}, {5, 5, 0}};
  struct Case {
    const char* name;
    const std::vector<point>* uv;     // null: no parameter-space curve
    const std::vector<point>* model;  // null: none; given in model space
    uint32_t preference;
    bool evaluates, derivatives, right, correctable;
    bool coloured;  // the trimmed surface carries a colour
    ZvResultCode rc;  // 0: the model-space method's own failure
    std::vector<std::string> lines;
  } cases[] = {
      // The rectangle cuts the surface back, which is then converted whole: an attempt of its
      // own follows.
      {"iso lines on a surface with right parameters: parameter space first", &rectangle,
       nullptr, 0, true, true, true, true, false, ZV_OK,
       {"0 Trying parameter space trim", "0 Trying parameter space trim"}},
      {"preference 2 and lines that are not iso: model space first", &pentagon, nullptr, 2, true,
       true, true, true, false, ZV_OK, {"0 Trying model space trim"}},
      {"parameters neither right nor correctable: only the lift into model space", &pentagon,
       nullptr, 0, true, true, false, false, true, ZV_OK,
       {"0 Trying to convert parameter space loop to model space"}},
      {"model space only, failing: its own code", nullptr, &dot, 0, true, true, true, true,
       false, 0, {"0 Trying model space trim", "0 Model space trim failed"}},
      {"no usable loops on a surface that cannot evaluate", &pentagon, nullptr, 0, false, false,
       false, false, false, 2313, {}},
      {"points but no derivatives: the lift fails its assertion", &pentagon, nullptr, 0, true,
       false, false, false, false, ZV_ASSERT_FAILURE,
       {"0 Trying to convert parameter space loop to model space"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    logger.lines.clear();
    ScriptedSurface* surface = new ScriptedSurface;
    surface->evaluates = c.evaluates;
    surface->derivatives = c.derivatives;
    surface->right = c.right;
    surface->correctable = c.correctable;
    ZvGexaTrimmedSurface trimmed(surface, true);
    // Model-space curves in the case's "both kinds" rows are the UV loop scaled onto the plate.
    const bool both = c.uv != nullptr && c.model == nullptr && c.preference == 2;
    const bool iso = c.uv == &rectangle;
    ZvGexaCurve* uv = c.uv ? polygon(*c.uv) : nullptr;
    ZvGexaCurve* model = c.model ? polygon(*c.model)
                         : (both || iso) ? polygon(scaled(*c.uv))
                                         : nullptr;
    ZvGexaTrimLoop* loop = nullptr;
    ASSERT_EQ(ZvGexaTrimLoop::MakeTrimLoop(model, uv, c.preference, true, loop), ZV_OK);
    ASSERT_EQ(trimmed.AddTrimLoop(loop, true), ZV_OK);
    trimmed.MarkTrimLoopsCorrectlyOrdered();
    if (c.coloured) trimmed.AddAttribute(new ZvGexaColor(100, 0, 0));
    QkBrep* brep = nullptr;
    qkos_ClearTrace();
    const ZvResultCode rc = worker.ConvertTrimmedSurface(&trimmed, brep);
    if (c.rc == 0) {
      EXPECT_NE(rc, ZV_OK);
      EXPECT_NE(rc, 2313);
    } else {
      std::string trace;
      for (const QkosTraceEntry& e : qkos_GetTrace())
        trace += std::to_string(e.code) + " " + e.file + " " + e.text + "\n";
      EXPECT_EQ(rc, c.rc) << trace;
    }
    std::vector<std::string> lines = MethodLines(logger.lines);
    for (std::string& l : lines)
      if (!l.empty() && l.back() == ':') l.pop_back();
    EXPECT_EQ(lines, c.lines);
    if (rc != ZV_OK) {
      delete brep;
      continue;
    }
    ASSERT_NE(brep, nullptr);
    qkcheck::BrepCheck check = qkcheck::CheckBrep(*brep);
    EXPECT_TRUE(check.valid) << check.problem;
    EXPECT_EQ(check.faces, 1u);
    // The B-rep carries the attributes of the trimmed surface passed in.
    EXPECT_EQ(brep->FindAttribute(100) != nullptr, c.coloured);
    delete brep;
  }
}

}  // namespace
