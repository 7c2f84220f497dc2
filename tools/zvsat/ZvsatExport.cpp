// zvsat export IN.sat OUT.sat [--host-units N] [--scale S] [--check]: IN imported as zvsat import
// imports it, every B-rep passed to CExportData::ExportFile (file type 3) and its code printed.
// The written file keeps the size of IN: by default it is written in the units IN is written in
// (millimetres when the host has no code for them, no units when IN has none), the geometry
// converted to them; --host-units N writes host unit N (0 inches, 1 feet, 2 miles,
// 3 millimetres, 4 centimetres, 5 metres, 6 kilometres) and --scale S that unit times S, the
// geometry converted to what is written. With --check OUT is imported too and compared with what
// was written, in the order the export writes it (the faces of the B-reps that are not manifold
// solids first, then the solids): the units OUT declares must be those the geometry was written
// in; a solid comes back as one solid with the same face count, validity, volume within 1e-7
// relative (OCCT's volumes where both ends had them within the driver's time limit, else the
// native ones; a mismatch names which) and the same colour on the body and on each face, the
// faces matched by their centroids within 1e-6 of the box diagonal; any other B-rep as one open
// one-face B-rep per face with the same areas and colours. A validity that is unknown at either
// end (OCCT's validity check did not finish within the driver's time limit or could not run) is
// no difference but unchecked: "unchecked: B-rep N: validity not checked (PROBLEM)", counted in
// the closing line ("check: F faces, S solids, M mismatches", then ", U unchecked" when there
// are any). Exits 1 when either import or the export fails, the check finds a difference, or
// something is unchecked (the body could not be confirmed).
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "qk/QkBrep.h"
#include "qk/QkCurve.h"
#include "qk/QkSurface.h"
#include "qk/qkos.h"
#include "CExportData.h"
#include "QkBrepCheck.h"
#include "ZvSatFile.h"
#include "ZvSatStream.h"
#include "ZvStdString.h"
#include "ZvUnits.h"
#include "ZvsatCommand.h"
#include "ZvsatImport.h"
#include "ZvsatMeasures.h"

namespace {

bool ParseHostUnits(const char* text, int32_t& units) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (*end != '\0' || v < 0 || v > 6) return false;
  units = static_cast<int32_t>(v);
  return true;
}

bool ParseScale(const char* text, double& value) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtod(text, &end);
  return *end == '\0' && errno == 0 && std::isfinite(value) && value > 0.0;
}

// The host's unit codes in the order of CExportData's, as ZvUnits.
constexpr ZvUnits kHostUnits[] = {ZvUnitsInches,      ZvUnitsFeet,        ZvUnitsMiles,
                                  ZvUnitsMillimeters, ZvUnitsCentimeters, ZvUnitsMeters,
                                  ZvUnitsKilometers};
constexpr int32_t kNoHostUnits = -1;

// What is written: the host unit code (kNoHostUnits: none) times the factor, and the units the
// import converts the geometry to for it (ZvUnitsNoUnitsSpecified: none, no conversion).
struct Written {
  int32_t host = kNoHostUnits;
  double factor = 1.0;
  ZvUnits units = ZvUnitsNoUnitsSpecified;
};

// The units IN is written in, as the import reads them from its header: millimetres per unit,
// one of the plain units when it lies within 1 percent of one. False when IN has none.
bool FileUnits(const char* path, ZvUnits& units) {
  ZvStdString name(path);
  ZvSatStandardASCIIInput input;
  ZvSatHeader header;
  if (name.IsOkay() != ZV_OK || input.Open(name) != ZV_OK || header.Read(input) != ZV_OK)
    return false;
  if (header.m_version < 200 || header.m_units == -1.0) return false;
  if (!SimplifyUnits(ZvUnitsMillimeters, header.m_units, units)) units = ZvUnitsMillimeters;
  return true;
}

// The default: IN's own units when the host has a code for them, else millimetres; none when IN
// has none. The geometry is converted to them (a file in millimetres times a factor that is no
// plain unit arrives in plain millimetres).
Written DefaultWritten(const char* in) {
  Written w;
  ZvUnits units = ZvUnitsNoUnitsSpecified;
  if (!FileUnits(in, units)) return w;
  w.host = 3;
  for (int32_t code = 0; code < 7; ++code)
    if (kHostUnits[code] == units) w.host = code;
  w.units = kHostUnits[w.host];
  return w;
}

std::string UnitsWord(ZvUnits units) {
  ZvStdString name;
  if (UnitsName(units, name) != ZV_OK) return "?";
  return name.c_str();
}

std::string WrittenWord(const Written& w) {
  if (w.host == kNoHostUnits) return "no units";
  std::string word = UnitsWord(kHostUnits[w.host]);
  if (w.factor != 1.0) {
    char factor[32];
    std::snprintf(factor, sizeof factor, "%.17g", w.factor);
    word += std::string(" times ") + factor;
  }
  return word;
}

bool Check(const ZvsatArgs& args) {
  int32_t units = 0;
  double scale = 0.0;
  if (const char* u = args.Value("--host-units"); u && !ParseHostUnits(u, units)) {
    std::fprintf(stderr, "zvsat export: --host-units takes a host unit code 0 to 6, not \"%s\"\n",
                 u);
    return false;
  }
  if (const char* s = args.Value("--scale"); s && !ParseScale(s, scale)) {
    std::fprintf(stderr, "zvsat export: --scale takes a finite number above 0, not \"%s\"\n", s);
    return false;
  }
  return true;
}

// A point that stands for the face: the mean of points along its edges, or of its surface's
// domain centre when it has none.
QkVector3d FaceCentre(const QkFace& face) {
  QkTA<QkEdge*> edges;
  face.GetEdges(edges);
  QkVector3d sum(0, 0, 0);
  uint32_t n = 0;
  for (uint32_t e = 0; e < edges.GetSize(); ++e) {
    const QkCurve* curve = edges[e]->GetCurve();
    if (curve == nullptr) continue;
    const QkExtent1d interval = edges[e]->GetInterval();
    for (int i = 0; i < 8; ++i) {
      QkVector3d p;
      const double t = interval.GetMin() + (interval.GetMax() - interval.GetMin()) * (i + 0.5) / 8;
      if (curve->EvaluatePoint(t, p) == 1000) {
        sum = sum + p;
        ++n;
      }
    }
  }
  if (n == 0 && face.GetSurface() != nullptr) {
    const QkExtent2d domain = face.GetSurface()->GetNaturalUVDomain();
    QkVector3d p;
    if (face.GetSurface()->EvaluatePoint((domain.GetMin() + domain.GetMax()) * 0.5, p) == 1000)
      return p;
  }
  return n ? sum * (1.0 / n) : sum;
}

bool SameColour(bool a, const QkVector3d& ca, bool b, const QkVector3d& cb) {
  if (a != b) return false;
  return !a || (ca - cb).Length() <= 1e-9;
}

struct Checker {
  std::vector<std::string> faults;
  std::vector<std::string> unchecked;  // what could not be compared: neither same nor different
  void Fault(const std::string& what) {
    faults.push_back(what);
    std::printf("mismatch: %s\n", what.c_str());
  }
  void Unchecked(const std::string& what) {
    unchecked.push_back(what);
    std::printf("unchecked: %s\n", what.c_str());
  }
};

double BoxDiagonal(const QkBrep& brep) {
  QkExtent3d box;
  if (brep.CalculateBoundingBox(box, 1) != 1000) return 0.0;
  return box.GetSize().Length();
}

// A solid written whole against the B-rep read back.
void CompareSolid(const QkBrep& written, const QkBrep& read, const std::string& name,
                  Checker& check) {
  const ZvsatBrepSummary a = ZvsatSummarise(written), b = ZvsatSummarise(read);
  if (!b.solid) check.Fault(name + ": came back open");
  if (a.faces != b.faces)
    check.Fault(name + ": " + std::to_string(b.faces) + " faces, written " +
                std::to_string(a.faces));
  // A validity unknown at either end cannot be compared: unchecked, with the first such end's
  // reason.
  using Validity = qkcheck::BrepCheck::Validity;
  const Validity sent = a.check.GetValidity(), back = b.check.GetValidity();
  if (sent == Validity::kUnknown || back == Validity::kUnknown)
    check.Unchecked(name + ": validity not checked (" +
                    (sent == Validity::kUnknown ? a : b).check.problem + ")");
  else if (sent != back)
    check.Fault(name + ": validity changed");
  double before = 0, after = 0;
  const char* by = nullptr;
  ZvsatComparableMeasures(a.check, b.check, before, after, by);
  if (!(std::fabs(before - after) <= 1e-7 * std::fabs(before)))
    check.Fault(name + ": volume " + std::to_string(after) + ", written " +
                std::to_string(before) + " (" + by + ")");
  if (!SameColour(a.bodyColoured, a.bodyColour, b.bodyColoured, b.bodyColour))
    check.Fault(name + ": body colour changed");
  QkTA<QkFace*> fa, fb;
  written.GetFaces(fa);
  read.GetFaces(fb);
  const double reach = 1e-6 * BoxDiagonal(written);
  std::vector<bool> used(fb.GetSize(), false);
  for (uint32_t i = 0; i < fa.GetSize(); ++i) {
    const QkVector3d c = FaceCentre(*fa[i]);
    uint32_t match = fb.GetSize();
    for (uint32_t j = 0; j < fb.GetSize() && match == fb.GetSize(); ++j)
      if (!used[j] && (FaceCentre(*fb[j]) - c).Length() <= reach) match = j;
    if (match == fb.GetSize()) {
      check.Fault(name + ": face " + std::to_string(i) + " has no match");
      continue;
    }
    used[match] = true;
    QkVector3d ca, cb;
    const bool ha = ZvsatColour(*fa[i], ca), hb = ZvsatColour(*fb[match], cb);
    if (!SameColour(ha, ca, hb, cb)) check.Fault(name + ": face " + std::to_string(i) + " colour");
  }
}

// One face written as a one-face open B-rep against the B-rep read back.
void CompareFace(const QkFace& face, const QkBrep& read, const std::string& name,
                 Checker& check) {
  const ZvsatBrepSummary b = ZvsatSummarise(read);
  if (b.faces != 1 || b.solid) check.Fault(name + ": not one open face");
  const qkcheck::BrepCheck a = qkcheck::CheckFace(face);
  qkos_ClearTrace();
  double before = 0, after = 0;
  const char* by = nullptr;
  ZvsatComparableMeasures(a, b.check, before, after, by);
  if (!(std::fabs(before - after) <= 1e-7 * std::fabs(before)))
    check.Fault(name + ": area " + std::to_string(after) + ", written " + std::to_string(before) +
                " (" + by + ")");
  QkTA<QkFace*> faces;
  read.GetFaces(faces);
  QkVector3d ca, cb;
  const bool ha = ZvsatColour(face, ca);
  const bool hb = faces.GetSize() == 1 && ZvsatColour(*faces[0], cb);
  if (!SameColour(ha, ca, hb, cb)) check.Fault(name + ": colour changed");
}

// The units OUT declares against those its geometry was written in.
void CompareUnits(const Written& written, const CImportData& read, Checker& check) {
  const ZvUnits declared = static_cast<ZvUnits>(read.fileUnits);
  const std::string said =
      declared == ZvUnitsNoUnitsSpecified ? "no units" : UnitsWord(declared);
  std::printf("units: read back in %s\n", said.c_str());
  bool same = declared == ZvUnitsNoUnitsSpecified;
  if (written.host != kNoHostUnits && declared != ZvUnitsNoUnitsSpecified) {
    const double length = written.factor * LengthInMeters(kHostUnits[written.host]);
    same = std::fabs(LengthInMeters(declared) - length) <= 1e-9 * length;
  } else if (written.host != kNoHostUnits) {
    same = false;
  }
  if (!same)
    check.Fault("the file declares " + said + ", its geometry is in " + WrittenWord(written));
}

int Export(const ZvsatArgs& args) {
  const char* in = args.files[0].c_str();
  const char* out = args.files[1].c_str();
  Written written = DefaultWritten(in);
  if (const char* u = args.Value("--host-units")) {
    ParseHostUnits(u, written.host);
    written.units = kHostUnits[written.host];
  }
  if (const char* s = args.Value("--scale")) {
    ParseScale(s, written.factor);
    // A file with no units has none to be a multiple of: host millimetres.
    if (written.host == kNoHostUnits) {
      written.host = 3;
      written.units = ZvUnitsMillimeters;
    }
  }
  CImportData request;
  // The geometry arrives in the units written: the host unit times the factor.
  request.targetUnits = written.units;
  request.userScale = 1.0 / written.factor;
  ZvsatImported imported;
  const bool show = isatty(STDERR_FILENO) != 0;
  int32_t code = ZvsatImportFile(in, request, show, imported);
  if (code != 1000) return ZvsatFailure("import", in, code);
  CExportData exporter;
  exporter.fileType = 3;
  exporter.hostUnits = written.host;
  exporter.scale = written.factor;
  code = exporter.ExportFile(out, nullptr, nullptr, nullptr, nullptr, imported.breps);
  std::printf("export: %d%s%s\n", code, code == 1000 ? "" : " ",
              code == 1000 ? "" : ZvLookupErrorMessage(code));
  std::printf("units: written in %s\n", WrittenWord(written).c_str());
  if (code != 1000 && code != 2352) return ZvsatFailure("export", out, code);
  if (!args.Has("--check")) return 0;

  ZvsatImported back;
  CImportData again;
  code = ZvsatImportFile(out, again, show, back);
  if (code != 1000) return ZvsatFailure("import", out, code);
  Checker check;
  CompareUnits(written, again, check);
  // What the export wrote, in its order: the other B-reps' faces, then the solids.
  std::vector<const QkFace*> faces;
  std::vector<const QkBrep*> solids;
  for (uint32_t i = 0; i < imported.breps.GetSize(); ++i) {
    const QkBrep* brep = imported.breps[i];
    if (brep->IsManifoldSolid()) {
      solids.push_back(brep);
      continue;
    }
    QkTA<QkFace*> f;
    brep->GetFaces(f);
    for (uint32_t k = 0; k < f.GetSize(); ++k) faces.push_back(f[k]);
  }
  const size_t expected = faces.size() + solids.size();
  if (back.breps.GetSize() != expected)
    check.Fault("read back " + std::to_string(back.breps.GetSize()) + " B-reps, written " +
                std::to_string(expected));
  for (size_t i = 0; i < expected && i < back.breps.GetSize(); ++i) {
    const std::string name = "B-rep " + std::to_string(i);
    if (i < faces.size())
      CompareFace(*faces[i], *back.breps[i], name, check);
    else
      CompareSolid(*solids[i - faces.size()], *back.breps[i], name, check);
  }
  std::printf("check: %zu faces, %zu solids, %zu mismatches", faces.size(), solids.size(),
              check.faults.size());
  if (!check.unchecked.empty()) std::printf(", %zu unchecked", check.unchecked.size());
  std::printf("\n");
  return check.faults.empty() && check.unchecked.empty() ? 0 : 1;
}

}  // namespace

ZvsatCommand ZvsatExportCommand() {
  return {"export", "IN.sat OUT.sat", 2, 2,
          "IN imported, its B-reps written to OUT through the library's export entry",
          {{"--host-units", "N",
            "host unit code 0 to 6 (default: IN's own units, else millimetres)"},
           {"--scale", "S", "the units' factor written (default 1); the geometry follows"},
           {"--check", nullptr, "import OUT and compare it with what was written"}},
          Check, Export};
}
