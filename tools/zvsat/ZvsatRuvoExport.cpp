// zvsat ruvo export FILE.sat [OUT.sat] [--record] [--explode] [--sort blanked|colour]
// [--allow-loss]: the export road of the library on the bodies of a file. Each body is built and
// repaired as zvsat ruvo repair builds it, with the file's face and body colours (kernel
// attribute 100) and body names (9501); a body that road cannot build is built as the import
// builds it (the import's driver and options, its colours and names with it). A body neither
// road builds whole (with all its faces) fails the command before anything is exported, unless
// --allow-loss exports what was built. Each body becomes a B-rep carrier (with --explode, one
// trimmed-surface carrier, 9515 = 7, per face); the carriers pass through PassTopologyObjects
// into a ZvRuvoSimpleReceptacle over fresh arrays, sorted as asked; the arrays are exported with
// ZvRuvoExport at the tolerance of FindTolerance (default 1e-5). --record prints each call of a
// recording exporter with its arguments. OUT is written through ZvRuvoViaGexaExporter over the
// SAT creator, read back and built the same way; the command fails when a B-rep's face count,
// native volume (area for open bodies, 1e-6 relative) or face colours differ from what was
// written.
// Reading a file writes the reader's log ZvGexaSat.msg into the current folder, as the first
// line of the output says.
//
// The driver has one "ruvo" command: this file joins the export and the road back of convert
// (--back, ZvsatRuvoBack.cpp) to its other subcommands.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "qk/QkAttribute.h"
#include "qk/QkBrep.h"
#include "qk/QkContext.h"
#include "qk/QkSurface.h"
#include "qk/qkos.h"
#include "QkBrepCheck.h"
#include "ZvGexaAttribute.h"
#include "ZvGexaBrep.h"
#include "ZvGexaSatCreator.h"
#include "ZvGexaSatRead.h"
#include "ZvGexaShell.h"
#include "ZvGexaToRuvo.h"
#include "ZvHeaderInfo.h"
#include "ZvIdentifier.h"
#include "ZvMessageLogger.h"
#include "ZvOptions.h"
#include "ZvRuvoAttributes.h"
#include "ZvRuvoExport.h"
#include "ZvRuvoFaceSorters.h"
#include "ZvRuvoObjectPassing.h"
#include "ZvRuvoSimpleReceptacle.h"
#include "ZvRuvoTrimmingTools.h"
#include "ZvRuvoViaGexaExporter.h"
#include "ZvSatFile.h"
#include "ZvsatCommand.h"
#include "ZvsatGexa.h"
#include "ZvsatGexaSatObjects.h"
#include "ZvsatKernelGeometry.h"
#include "ZvsatKsolid.h"
#include "ZvsatRuvoBack.h"

namespace {

using Tools = ZvRuvoTrimmingTools;

constexpr uint32_t kColour = 100;

// A colour of the Gexa chain (as kernel fractions), if there is one.
bool GexaColour(const ZvGexaAttribute* chain, QkVector3d& colour) {
  for (const ZvGexaAttribute* a = chain; a; a = a->GetNextAttribute()) {
    if (a->GetType() != kZvGexaAttrColor) continue;
    const ZvGexaColor* c = static_cast<const ZvGexaColor*>(a);
    colour = QkVector3d(c->GetRed() / 100, c->GetGreen() / 100, c->GetBlue() / 100);
    return true;
  }
  return false;
}

const char* GexaName(const ZvGexaAttribute* chain) {
  for (const ZvGexaAttribute* a = chain; a; a = a->GetNextAttribute())
    if (a->GetType() == kZvGexaAttrName)
      return static_cast<const ZvGexaNameProperty*>(a)->GetName().c_str();
  return nullptr;
}

// The store face index of a kernel body's face named "face N" (or "face N of store S").
int FaceIndex(const std::string& name) {
  if (name.compare(0, 5, "face ") != 0) return -1;
  return std::atoi(name.c_str() + 5);
}

// What the file gives a body: its faces' colours in the body's face order, its own colour and
// name.
struct Paint {
  std::vector<bool> coloured;
  std::vector<QkVector3d> colours;
  bool bodyColoured = false;
  QkVector3d bodyColour;
  std::string name;
};

Paint PaintOf(const ZvGexaObject& object, const ZvsatKernelBody& body) {
  Paint paint;
  const ZvGexaSolidComponents* store = nullptr;
  if (object.GetMajorType() == kZvGexaMajorBrep || object.GetMajorType() == kZvGexaMajorNMTBrep)
    store = &static_cast<const ZvGexaAbstractSolid&>(object).GetComponents();
  for (const ZvsatKernelFace& face : body.faces) {
    QkVector3d colour;
    const int index = FaceIndex(face.name);
    const bool has = store && index >= 0 &&
                     static_cast<uint32_t>(index) < store->GetNumberFaces() &&
                     GexaColour(store->GetFace(index)->p_attribute, colour);
    paint.coloured.push_back(has);
    paint.colours.push_back(colour);
  }
  paint.bodyColoured = GexaColour(object.GetFirstAttribute(), paint.bodyColour);
  if (const char* name = GexaName(object.GetFirstAttribute())) paint.name = name;
  return paint;
}

// The repairs of zvsat ruvo repair at the working tolerance, then the paint (faces split off an
// original face take its colour: they lie on copies of its surface), and a copy of the B-rep
// kept for the export.
class ExportStep : public ZvsatKsolidStep {
 public:
  ExportStep(double g, const Paint& paint) : m_g(g), m_paint(paint) {}
  ~ExportStep() override { delete copy; }

  bool Run(const QkContext& context, QkBrep& brep, std::string& text) override {
    int32_t rc = Tools::SplitAtPoles(context, m_g, &brep);
    QkTA<QkFace*> faces;
    brep.GetFaces(faces);
    for (uint32_t i = 0; rc == 1000 && i < faces.GetSize(); ++i) {
      int changed = 0;
      if (!Tools::AreUVCurvesPresent(faces[i])) rc = Tools::CreateUVTrimCurves(faces[i]);
      if (rc == 1000) rc = Tools::FixMisplacedEdgeOnSeam(faces[i], changed);
      if (rc == 1000) rc = Tools::FixTrimLoopOrder(faces[i], changed);
    }
    faces.SetSize(0);
    brep.GetFaces(faces);
    if (rc == 1000) rc = Tools::CheckFaces(faces, m_g, m_g);
    if (rc == 1000) rc = Tools::AdjustBrepTolerance(&brep);
    if (rc == 1000) rc = brep.ValidatePointers();
    if (rc == 1000) rc = brep.FindAndSetInfiniteRegion(nullptr);
    if (rc != 1000) {
      text = "repair failed: result " + std::to_string(rc) + ";";
      return false;
    }
    Paint(context, brep, faces);
    if (brep.MakeCopy(context, copy) != 1000) copy = nullptr;
    text = "repaired;";
    return copy != nullptr;
  }

  QkBrep* copy = nullptr;

 private:
  void Paint(const QkContext& context, QkBrep& brep, const QkTA<QkFace*>& faces) {
    const uint32_t n = std::min<uint32_t>(faces.GetSize(), m_paint.coloured.size());
    for (uint32_t i = 0; i < faces.GetSize(); ++i) {
      uint32_t from = i;
      if (i >= n) {
        // A piece split off: the original face whose surface agrees with its own.
        const QkSurface* s = faces[i]->GetSurface();
        const QkVector2d uv = s->GetNaturalUVDomain().Evaluate(0.5, 0.5);
        QkVector3d p;
        s->EvaluatePoint(uv, p);
        from = n;
        for (uint32_t k = 0; k < n && from == n; ++k) {
          QkVector3d q;
          if (faces[k]->GetSurface()->EvaluatePoint(uv, q) == 1000 && (p - q).Length() < 1e-9)
            from = k;
        }
      }
      if (from < n && m_paint.coloured[from])
        faces[i]->AddAttribute(new (context) QkVector3dAttribute(kColour, m_paint.colours[from],
                                                                 QK_ATTRIBUTE_COPY_AND_SPLIT));
    }
    if (m_paint.bodyColoured)
      brep.AddAttribute(new (context) QkVector3dAttribute(kColour, m_paint.bodyColour,
                                                          QK_ATTRIBUTE_COPY_AND_SPLIT));
    if (!m_paint.name.empty()) {
      ZvRuvoStringAttribute* name =
          new (context) ZvRuvoStringAttribute(ZV_ATTRIBUTE_NAME, QK_ATTRIBUTE_COPY_AND_SPLIT);
      if (name && name->SetValue(ZvStdString(m_paint.name.c_str())) == ZV_OK)
        brep.AddAttribute(name);
      else
        delete name;
    }
  }

  double m_g;
  const struct Paint& m_paint;
};

// One built body.
struct Built {
  QkBrep* brep = nullptr;  // the caller's
  std::string record;
};

// Builds the object as the import builds it: the import's driver at the file's tolerance over a
// receptacle with the import's options (failed trims and failed solids rescued face by face),
// the face and body colours and names coming with it. Appends the B-reps made; the number of
// their faces.
uint32_t BuildAsImported(const QkContext& context, const ZvGexaObject& object, double resabs,
                         const std::string& record, std::vector<Built>& bodies) {
  ZvImportOptions options;
  options.AllSurfacesBeBreps = true;
  options.MakeComponentsOfFailedTrim = true;
  options.MakeFacesOfFailedBrep = true;
  ZvHeaderInfo header;
  QkTA<QkBrep*> made;
  {
    ZvRuvoSimpleReceptacle receptacle(options, header, nullptr, nullptr, nullptr, &made, nullptr);
    ZvNullLogger logger;
    ZvGexaToRuvo driver(context, logger, receptacle, nullptr);
    driver.Set3DTolerance(resabs);
    const ZvNoIdentifier id;
    driver.CreateSolid(id, &object);
  }
  qkos_ClearTrace();
  uint32_t faces = 0;
  for (uint32_t i = 0; i < made.GetSize(); ++i) {
    if (!made[i]) continue;
    QkTA<QkFace*> list;
    made[i]->GetFaces(list);
    faces += list.GetSize();
    bodies.push_back({made[i], record});
  }
  return faces;
}

// Builds and repairs every body of the file, painted, as zvsat ruvo repair builds it; a body that
// road cannot build is built as the import builds it. False when the file cannot be read;
// `lost` counts the bodies neither road built whole (fewer faces than the body has). Objects
// that are no bodies (loose curves, surfaces) are named and left out.
bool BuildBodies(const QkContext& context, const std::string& path, std::vector<Built>& bodies,
                 double& resabs, unsigned& lost) {
  lost = 0;
  ZvSatFile file;
  ZvResultCode rc = ZvsatReadSatFile(path.c_str(), file);
  if (rc != ZV_OK) return ZvsatFailure("reading", path.c_str(), rc) == 0;
  resabs = file.GetHeader().m_resabs > 0 ? file.GetHeader().m_resabs : 1e-6;
  ZvsatGexaSatContents contents;
  rc = ZvsatGexaReadSatObjects(path, kZvGexaSatLogName, contents);
  if (rc != ZV_OK) return ZvsatFailure("reading", path.c_str(), rc) == 0;
  ZvsatGexaFlatObjects flat;
  rc = ZvsatGexaFlattenAssemblies(contents, flat);
  if (rc != ZV_OK) return ZvsatFailure("taking apart the assemblies of", path.c_str(), rc) == 0;
  for (const auto& entry : flat.objects) {
    const ZvGexaObject& object = *entry.second;
    const char* record = entry.first.c_str();
    ZvsatKernelBody body;
    std::string why;
    size_t expected = 0;
    if (body.Make(context, object)) {
      expected = body.faces.size();
      const Paint paint = PaintOf(object, body);
      ExportStep step(resabs, paint);
      const ZvsatKsolidResult result =
          ZvsatBuildKsolid(context, body, 1e-7 * std::fmax(1.0, body.Size()), &step);
      if (step.copy) {
        bodies.push_back({step.copy, entry.first});
        step.copy = nullptr;
        continue;
      }
      why = result.line;
    } else if (object.GetMajorType() == kZvGexaMajorShell) {
      expected = static_cast<const ZvGexaShell&>(object).GetFaces().size();
      why = "a shell";
    } else {
      std::printf("record %s: a %s, not a body; left out\n", record,
                  ZvsatGexaMajorName(object.GetMajorType()));
      continue;
    }
    const uint32_t made = BuildAsImported(context, object, resabs, entry.first, bodies);
    if (made == 0) {
      std::printf("record %s: not built (%s), nor as the import builds it\n", record,
                  why.c_str());
      ++lost;
    } else if (made < expected) {
      std::printf("record %s: built as the import builds it (%s), %u of its %zu faces\n",
                  record, why.c_str(), made, expected);
      ++lost;
    } else {
      std::printf("record %s: built as the import builds it (%s)\n", record, why.c_str());
    }
  }
  return true;
}

// A B-rep's measures: faces, native volume (area when open) and sorted face colours.
struct Measure {
  uint32_t faces = 0;
  bool solid = false;
  double size = 0;
  std::vector<std::string> colours;
};

Measure MeasureOf(const QkBrep& brep) {
  Measure m;
  // The native measures, about the point OCCT's would take: OCCT's own are not needed.
  const qkcheck::BrepCheck check = qkcheck::CheckBrep(brep, qkcheck::Measures::kValidity);
  m.faces = check.faces;
  m.solid = check.solid;
  m.size = check.solid ? check.nativeVolume : check.nativeArea;
  QkTA<QkFace*> faces;
  brep.GetFaces(faces);
  for (uint32_t i = 0; i < faces.GetSize(); ++i) {
    const QkAttribute* a = faces[i]->FindAttribute(kColour);
    char text[64] = "none";
    if (a && a->GetType() == 12072) {
      const QkVector3d c = static_cast<const QkVector3dAttribute*>(a)->GetValue();
      std::snprintf(text, sizeof text, "%.6g %.6g %.6g", c.x, c.y, c.z);
    }
    m.colours.push_back(text);
  }
  std::sort(m.colours.begin(), m.colours.end());
  return m;
}

// Prints each call of the export with its arguments.
class RecordingExporter : public ZvRuvoExporterInterface {
 public:
  explicit RecordingExporter(double tolerance) : ZvRuvoExporterInterface(tolerance) {}
  ZvResultCode Prelude(const ZvStdString& name) override {
    std::printf("Prelude %s\n", name.c_str());
    return ZV_OK;
  }
  ZvResultCode Postlude() override {
    std::printf("Postlude\n");
    return ZV_OK;
  }
  void SetHeader(const ZvHeaderInfo&) override { std::printf("SetHeader\n"); }
  ZvResultCode WritePoint(const QkVector3d& p, const ZvStdVector<QkAttribute*>&) override {
    std::printf("WritePoint %g %g %g\n", p.x, p.y, p.z);
    return ZV_OK;
  }
  ZvResultCode WriteCurve(const QkCurve*) override {
    std::printf("WriteCurve\n");
    return ZV_OK;
  }
  ZvResultCode WriteSurface(const QkSurface*) override {
    std::printf("WriteSurface\n");
    return ZV_OK;
  }
  ZvResultCode WriteTrimmedSurface(const QkBrep* brep) override {
    return Brep("WriteTrimmedSurface", brep);
  }
  ZvResultCode WriteBrep(const QkBrep* brep) override { return Brep("WriteBrep", brep); }

 private:
  ZvResultCode Brep(const char* call, const QkBrep* brep) {
    const Measure m = MeasureOf(*brep);
    std::printf("%s faces %u, %s %.9g (native), colours", call, m.faces,
                m.solid ? "volume" : "area", m.size);
    for (const std::string& c : m.colours) std::printf(" (%s)", c.c_str());
    std::printf("\n");
    return ZV_OK;
  }
};

// A one-face copy of the B-rep for each face, tagged as a trimmed surface (9515 = 7) and
// carrying the face's colour.
bool Explode(const QkContext& context, const QkBrep& brep, ZvStdVector<QkTopology*>& carriers) {
  QkTA<QkFace*> faces;
  brep.GetFaces(faces);
  for (uint32_t i = 0; i < faces.GetSize(); ++i) {
    QkBrep* copy = nullptr;
    if (brep.MakeCopy(context, copy) != 1000 || !copy) return false;
    QkTA<QkFace*> own;
    copy->GetFaces(own);
    for (uint32_t k = 0; k < own.GetSize(); ++k)
      if (k != i) copy->DeleteFace(own[k]);
    // The face's colour is the trimmed surface's, carried by the B-rep that stands for it.
    if (QkAttribute* colour = own[i]->FindAttribute(kColour)) {
      own[i]->RemoveAttribute(colour, 1);
      copy->AddAttribute(colour);
    }
    copy->AddAttribute(new (context) QkLongAttribute(ZV_ATTRIBUTE_GEXA_TYPE,
                                                     kZvGexaMajorTrimmedSurface,
                                                     QK_ATTRIBUTE_COPY_AND_SPLIT));
    carriers.push_back(copy);
    if (carriers.IsOkay() != ZV_OK) {
      delete copy;
      return false;
    }
  }
  return true;
}

template <class T>
void DeleteAll(QkTA<T*>& list) {
  for (uint32_t i = 0; i < list.GetSize(); ++i) delete list[i];
  list.SetSize(0);
}

int RunExport(const ZvsatArgs& args) {
  const std::string& in = args.files[1];
  const std::string out = args.files.size() > 2 ? args.files[2] : "";
  const char* sort = args.Value("--sort");
  QkContext context;
  std::vector<Built> bodies;
  double resabs = 1e-6;
  unsigned lost = 0;
  // The reader writes its log into the current folder.
  std::printf("log: %s (in the current folder)\n", kZvGexaSatLogName);
  if (!BuildBodies(context, in, bodies, resabs, lost)) return 1;
  if (lost != 0 && !args.Has("--allow-loss")) {
    for (Built& b : bodies) delete b.brep;
    std::fprintf(stderr,
                 "zvsat ruvo export: %u bodies of %s could not be built whole; nothing "
                 "exported (--allow-loss exports what was built)\n",
                 lost, in.c_str());
    return 1;
  }

  ZvStdVector<QkTopology*> carriers;
  for (Built& b : bodies) {
    if (args.Has("--explode")) {
      if (!Explode(context, *b.brep, carriers))
        return ZvsatFailure("exploding", in.c_str(), ZV_OUT_OF_MEMORY);
      delete b.brep;
    } else {
      carriers.push_back(b.brep);
      if (carriers.IsOkay() != ZV_OK)
        return ZvsatFailure("collecting", in.c_str(), ZV_OUT_OF_MEMORY);
    }
    b.brep = nullptr;
  }

  QkTA<QkVector3d> points;
  QkTA<QkCurve*> curves;
  QkTA<QkSurface*> surfaces;
  QkTA<QkBrep*> breps;
  ZvHeaderInfo header;
  ZvRuvoSimpleReceptacleColorSorter colourSorter;
  ZvImportOptions options;
  options.AllSurfacesBeBreps = true;
  if (sort) {
    options.SortTrimmedSurfaces = true;
    options.SortBreps = true;
    if (std::string(sort) == "colour") options.FaceSorter = &colourSorter;
  }
  ZvResultCode rc = ZV_OK;
  {
    ZvRuvoSimpleReceptacle receptacle(options, header, &points, &curves, &surfaces, &breps,
                                      nullptr);
    rc = PassTopologyObjects(receptacle, carriers);
  }
  int status = 0;
  ZvExportOptions exportOptions;
  double tolerance = 1e-5;
  if (rc == ZV_OK)
    rc = FindTolerance(exportOptions, header, &breps, nullptr, nullptr, 1e-5, tolerance);
  if (rc != ZV_OK) status = ZvsatFailure("passing the bodies of", in.c_str(), rc);
  std::printf("ruvo export: %zu bodies built, %u B-reps to export at tolerance %g\n",
              bodies.size(), breps.GetSize(), tolerance);
  if (status == 0 && args.Has("--record")) {
    RecordingExporter recorder(tolerance);
    rc = ZvRuvoExport(recorder, "record", header, &points, &curves, &surfaces, nullptr, &breps,
                      nullptr, nullptr);
    if (rc != ZV_OK && rc != 2352) status = ZvsatFailure("exporting", in.c_str(), rc);
  }
  if (status == 0 && !out.empty()) {
    std::vector<Measure> written;
    for (uint32_t i = 0; i < breps.GetSize(); ++i) written.push_back(MeasureOf(*breps[i]));
    ZvSatFile file;
    ZvGexaSatCreator creator(file, tolerance, 700u);
    {
      ZvRuvoViaGexaExporter adaptor(creator, exportOptions, true);
      rc = ZvRuvoExport(adaptor, out.c_str(), header, &points, &curves, &surfaces, nullptr,
                        &breps, nullptr, nullptr);
    }
    if (rc == 2352) std::printf("exported with problems (2352)\n");
    if (rc != ZV_OK && rc != 2352) status = ZvsatFailure("exporting", out.c_str(), rc);
    if (status == 0 && (rc = ZvsatWriteSatFile(out.c_str(), file)) != ZV_OK)
      status = ZvsatFailure("writing", out.c_str(), rc);
    std::vector<Built> back;
    double outResabs = 1e-6;
    unsigned lostBack = 0;
    if (status == 0 && !BuildBodies(context, out, back, outResabs, lostBack)) status = 1;
    if (status == 0) {
      unsigned differing = 0;
      if (back.size() != written.size()) {
        std::printf("%zu B-reps were written and %zu came back: FAILED\n", written.size(),
                    back.size());
        ++differing;
      }
      for (size_t k = 0; k < back.size() && k < written.size(); ++k) {
        const Measure m = MeasureOf(*back[k].brep);
        const Measure& w = written[k];
        const double relative = std::fabs(m.size - w.size) / std::fmax(std::fabs(w.size), 1e-300);
        const bool same = m.faces == w.faces && relative <= 1e-6 && m.colours == w.colours;
        std::printf("B-rep %zu: faces %u -> %u, native size %.9g -> %.9g (relative %.3g), "
                    "colours %s%s\n",
                    k, w.faces, m.faces, w.size, m.size, relative,
                    m.colours == w.colours ? "kept" : "differ", same ? "" : ": FAILED");
        if (!same) ++differing;
      }
      if (differing != 0) {
        std::fprintf(stderr, "zvsat ruvo export: %u B-reps of %s differ after reading back\n",
                     differing, out.c_str());
        status = 1;
      }
    }
    for (Built& b : back) delete b.brep;
  }
  DeleteAll(breps);
  DeleteAll(curves);
  DeleteAll(surfaces);
  return status;
}

bool CheckExport(const ZvsatArgs& args) {
  const char* sort = args.Value("--sort");
  if (sort && std::string(sort) != "blanked" && std::string(sort) != "colour") {
    std::fprintf(stderr, "zvsat ruvo export: --sort takes blanked or colour, not '%s'\n", sort);
    return false;
  }
  if (args.files.size() > 3) {
    std::fprintf(stderr, "zvsat ruvo export: FILE.sat and at most one OUT.sat\n");
    return false;
  }
  return true;
}

// The other subcommands: intersect and repair (ZvsatRuvoRepair.cpp), convert
// (ZvsatRuvoConvert.cpp), whose rows this one joins.
const ZvsatCommand& RepairRow() {
  static const ZvsatCommand command = ZvsatRuvoCommands();
  return command;
}
const ZvsatCommand& ConvertRow() {
  static const ZvsatCommand command = ZvsatRuvoFamilyCommand();
  return command;
}

const char* const kExportOptions[] = {"--record", "--sort", "--allow-loss"};
const char* const kBackOptions[] = {"--back", "--analytic"};

// The arguments without the options of the road back.
ZvsatArgs WithoutBack(const ZvsatArgs& args) {
  ZvsatArgs other = args;
  other.options.clear();
  for (const auto& option : args.options)
    if (option.first != "--back" && option.first != "--analytic") other.options.push_back(option);
  return other;
}

bool Refuses(const ZvsatArgs& args, const char* const* options, size_t count,
             const char* owner) {
  for (size_t i = 0; i < count; ++i)
    if (args.Has(options[i])) {
      std::fprintf(stderr, "zvsat ruvo: %s is an option of ruvo %s\n", options[i], owner);
      return true;
    }
  return false;
}

bool Check(const ZvsatArgs& args) {
  const std::string sub = args.files.empty() ? "" : args.files[0];
  if (sub == "export") {
    if (Refuses(args, kBackOptions, 2, "convert")) return false;
    return CheckExport(args);
  }
  if (Refuses(args, kExportOptions, 3, "export")) return false;
  if (sub == "convert") {
    if (args.Has("--analytic") && !args.Value("--back")) {
      std::fprintf(stderr, "zvsat ruvo convert: --analytic goes with --back OUT.sat\n");
      return false;
    }
    return ConvertRow().check(WithoutBack(args));
  }
  if (Refuses(args, kBackOptions, 2, "convert")) return false;
  if (sub == "repair") return RepairRow().check(args);
  if (sub == "intersect") return ConvertRow().check(args);
  std::fprintf(stderr, "zvsat ruvo: unknown subcommand '%s' (intersect, repair, convert, "
               "export)\n", sub.c_str());
  return false;
}

int Run(const ZvsatArgs& args) {
  const std::string& sub = args.files[0];
  if (sub == "export") return RunExport(args);
  if (sub == "repair") return RepairRow().run(args);
  if (sub != "convert") return ConvertRow().run(args);
  const int status = ConvertRow().run(WithoutBack(args));
  const char* back = args.Value("--back");
  if (!back) return status;
  const int returned = ZvsatRuvoConvertBack(args.files[1], back, args.Has("--analytic"));
  return status != 0 ? status : returned;
}

}  // namespace

ZvsatCommand ZvsatRuvoExportCommands() {
  ZvsatCommand command = ConvertRow();
  command.files = "intersect|repair|convert|export FILE.sat [OUT.sat]";
  command.maxFiles = 3;
  for (const ZvsatOption& option : RepairRow().options) {
    bool known = false;
    for (const ZvsatOption& have : command.options)
      known = known || std::string(have.name) == option.name;
    if (!known) command.options.push_back(option);
  }
  static const std::string summary =
      std::string(ConvertRow().summary) +
      "; export: each body built as repair builds it, passed to a receptacle and exported "
      "(--record prints the calls; OUT is written through the SAT creator and read back)";
  command.summary = summary.c_str();
  command.options.push_back({"--record", nullptr, "export: print each exporter call"});
  command.options.push_back(
      {"--back", "OUT", "convert: the B-reps written back to OUT and compared"});
  command.options.push_back(
      {"--analytic", nullptr, "convert --back: analytic curves and surfaces"});
  command.options.push_back({"--sort", "blanked|colour", "export: sort the B-reps"});
  command.options.push_back(
      {"--allow-loss", nullptr, "export: export the bodies built when some cannot be"});
  command.check = Check;
  command.run = Run;
  return command;
}
