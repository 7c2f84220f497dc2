// zvsat ruvo trim FILE.sat [--uv] [--log LOG]: the trimming layer's face assembly on real files.
// The file is read as zvsat gexa info reads it; every face of every body (the placed parts of
// assembly instances too) is taken as a Gexa trimmed surface and made a one-face kernel B-rep
// by the model-space road of the import: a fresh trimming context (the file's resabs, UV
// tolerance 1e-6), the surface set up from its NURBS form, a natural outer loop where the
// trimmed surface's outer boundary is the surface's own, one model-space loop per Gexa loop
// (its curves' exact NURBS forms) cleaned up, then the face assembler's SetLoops (with the
// trimmed surface's ordered and oriented flags), MakeFace and CheckFace.
//
// With --uv each face that came out as one kernel face is made again by the parameter-space
// road, from copies of its UV trim curves on a copy of its surface, and the areas are compared.
// With --log the trimming layer's messages go to LOG.
//
// Prints per face: loops, curves before and after clean-up, the 3D tolerance before and after,
// faces made, the result code, validity by the check entry ("valid", "INVALID", or "validity
// unknown" where OCCT's validity check did not finish within the driver's time limit or could
// not run, each but "valid" with the reason) and the areas (native and OCCT); for a planar face
// also its area by Green's theorem over the Gexa loop curves (Gauss quadrature in the plane's
// frame). The closing line counts the faces, the valid ones and the failed ones, and those of
// unknown validity apart (", N of unknown validity", only when there are any). Exits 1 when a
// face fails, is invalid, or an area comparison differs beyond 1e-6 relative, or when a face's
// validity is unknown (it could not be confirmed; stderr names these apart).
//
// "ruvo" is one command of the driver's table: this file's row takes the options of the other
// subcommands (intersect, repair) too and hands those subcommands to their own sources.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "QkBrepCheck.h"
#include "ZvGexaCompositeCurve.h"
#include "ZvGexaNurbsCurve.h"
#include "ZvGexaSatRead.h"
#include "ZvGexaShell.h"
#include "ZvGexaStack.h"
#include "ZvGexaTrimmedSurface.h"
#include "ZvMessageLogger.h"
#include "ZvRuvoContext.h"
#include "ZvRuvoQkFaceAssembler.h"
#include "ZvRuvoSurface.h"
#include "ZvRuvoTrimLoop2d.h"
#include "ZvRuvoTrimLoop3d.h"
#include "ZvSatFile.h"
#include "ZvStdVector.h"
#include "ZvsatCommand.h"
#include "ZvsatGexa.h"
#include "ZvsatGexaSatObjects.h"
#include "ZvsatMeasures.h"
#include "qk/QkBrep.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkSurface.h"
#include "qk/qkos.h"

namespace {

constexpr double kUVTolerance = 1e-6;
constexpr double kAgreement = 1e-6;  // relative
// A face's validity as its line says it.
constexpr ZvsatValidityWords kWords = {"valid", "INVALID", "validity unknown"};

std::string Number(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

bool Differs(double a, double b) {
  return !(std::fabs(a - b) <= kAgreement * std::fmax(std::fabs(a), std::fabs(b)));
}

// ---- Green's theorem over the Gexa loop curves ----------------------------------------------

// One Gexa curve's point and derivative at t: its own evaluators where it has them, else its
// exact NURBS form.
class CurveSampler {
 public:
  CurveSampler(const QkContext& context, const ZvGexaCurve& curve) : m_curve(curve) {
    if (!curve.CanEvaluate() || !curve.CanEvaluateDeriv()) {
      ::curve* record = nullptr;
      if (curve.MakeSingleNurbs(m_stack(), kZvGexaNurbsExact, 1e-9, record) == ZV_OK)
        m_nurbs.reset(new (context) QkBSplineCurve(3, record));
      QkTA<double> knots;
      if (m_nurbs && m_nurbs->GetKnots(knots, nullptr) == 1000)
        for (uint32_t i = 0; i < knots.GetSize(); ++i) m_breaks.push_back(knots[i]);
    } else if (const auto* nurbs = dynamic_cast<const ZvGexaCURVE*>(&curve)) {
      if (const ::curve* record = nurbs->GetCurve())
        for (int32_t i = 0; record->U && i <= record->n + record->p + 1; ++i)
          m_breaks.push_back(record->U[i]);
    }
  }
  // The parameters in (t0, t1) where the curve's pieces meet: its knots, where it has them.
  // Across a knot the derivative of a rational piece may jump, which a Gauss rule spanning the
  // knot does not integrate to the agreement measured here.
  std::vector<double> Breaks(double t0, double t1) const {
    std::vector<double> breaks{t0};
    for (double k : m_breaks)
      if (k > breaks.back() + 1e-12 * (t1 - t0) && k < t1 - 1e-12 * (t1 - t0)) breaks.push_back(k);
    breaks.push_back(t1);
    return breaks;
  }
  bool Range(double& t0, double& t1) const {
    if (m_nurbs) {
      const QkExtent1d iv = m_nurbs->GetNaturalInterval();
      t0 = iv.GetMin();
      t1 = iv.GetMax();
      return true;
    }
    return m_curve.GetParameterRange(t0, t1) == ZV_OK;
  }
  bool At(double t, QkVector3d& p, QkVector3d& d) const {
    if (m_nurbs) {
      QkVector3d values[2];
      if (m_nurbs->Evaluate(t, 1, 0, values) != 1000) return false;
      p = values[0];
      d = values[1];
      return true;
    }
    point a, b;
    if (m_curve.Evaluate(t, a) != ZV_OK || m_curve.EvaluateDeriv(t, b) != ZV_OK) return false;
    p = QkVector3d(a.x, a.y, a.z);
    d = QkVector3d(b.x, b.y, b.z);
    return true;
  }

 private:
  const ZvGexaCurve& m_curve;
  ZvGexaStack m_stack;
  std::unique_ptr<QkBSplineCurve> m_nurbs;
  std::vector<double> m_breaks;
};

// Green's theorem over one loop: half the integral of ((p - o) x p') . n along its curves
// (8-point Gauss-Legendre on 64 spans of each), the loop closed by straight chords wherever one
// curve's end misses the next one's start, so that the sum does not depend on the origin o.
class GreenLoop {
 public:
  GreenLoop(const QkContext& context, const QkVector3d& origin, const QkVector3d& normal)
      : m_context(context), m_origin(origin), m_normal(normal) {}

  bool Add(const ZvGexaCurve& curve) {
    if (const auto* composite = dynamic_cast<const ZvGexaCompositeCurve*>(&curve)) {
      for (ZvGexaCurve* const* m = composite->Begin(); m != composite->End(); ++m)
        if (!Add(**m)) return false;
      return true;
    }
    static const double x[8] = {-0.9602898564975363, -0.7966664774136267, -0.5255324099163290,
                                -0.1834346424956498, 0.1834346424956498,  0.5255324099163290,
                                0.7966664774136267,  0.9602898564975363};
    static const double w[8] = {0.1012285362903763, 0.2223810344533745, 0.3137066458778873,
                                0.3626837833783620, 0.3626837833783620, 0.3137066458778873,
                                0.2223810344533745, 0.1012285362903763};
    CurveSampler sampler(m_context, curve);
    double t0 = 0, t1 = 0;
    QkVector3d start, end, d;
    if (!sampler.Range(t0, t1) || !sampler.At(t0, start, d) || !sampler.At(t1, end, d))
      return false;
    Chord(start);
    // 64 spans over the range, at least 4 within each piece between knots.
    const std::vector<double> breaks = sampler.Breaks(t0, t1);
    for (size_t b = 0; b + 1 < breaks.size(); ++b) {
      const double a = breaks[b], z = breaks[b + 1];
      const int spans = std::max(4, static_cast<int>(std::ceil(64 * (z - a) / (t1 - t0))));
      const double h = (z - a) / spans;
      for (int s = 0; s < spans; ++s) {
        const double mid = a + (s + 0.5) * h;
        for (int k = 0; k < 8; ++k) {
          QkVector3d p;
          if (!sampler.At(mid + 0.5 * h * x[k], p, d)) return false;
          m_sum += 0.5 * w[k] * 0.5 * h * Cross(p - m_origin, d);
        }
      }
    }
    m_last = end;
    return true;
  }
  // The signed area about the normal, the loop closed.
  double Sum() {
    if (m_started) Chord(m_first);
    return m_sum;
  }

 private:
  double Cross(const QkVector3d& r, const QkVector3d& d) const {
    return (r.y * d.z - r.z * d.y) * m_normal.x + (r.z * d.x - r.x * d.z) * m_normal.y +
           (r.x * d.y - r.y * d.x) * m_normal.z;
  }
  void Chord(const QkVector3d& to) {
    if (!m_started) {
      m_started = true;
      m_first = to;
      return;
    }
    m_sum += 0.5 * Cross(m_last - m_origin, to - m_last);
  }

  const QkContext& m_context;
  QkVector3d m_origin, m_normal;
  bool m_started = false;
  QkVector3d m_first{0, 0, 0}, m_last{0, 0, 0};
  double m_sum = 0.0;
};

bool GreenOfLoop(const QkContext& context, const ZvGexaCurve& curve, const QkVector3d& origin,
                 const QkVector3d& normal, double& sum) {
  GreenLoop loop(context, origin, normal);
  if (!loop.Add(curve)) return false;
  sum += loop.Sum();
  return true;
}

// The area inside the loops of a planar trimmed surface (the natural boundary where the outer
// loop is natural), by Green's theorem; false when a curve cannot be sampled.
bool GreenArea(const QkContext& context, const ZvGexaTrimmedSurface& trimmed, double tolerance,
               const QkVector3d& origin, const QkVector3d& normal, double& area) {
  double sum = 0.0;
  ZvGexaStack stack;
  ZvStdAutoPtr<ZvGexaTrimLoop> natural;
  if (trimmed.IsOuterTrimLoopNatural()) {
    if (trimmed.MakeNaturalOuterTrimLoop(natural, tolerance, stack()) != ZV_OK || !natural.get())
      return false;
    double outer = 0.0;
    if (!GreenOfLoop(context, *natural->GetModelSpaceLoop(), origin, normal, outer)) return false;
    // The natural loop runs counter-clockwise in (u, v): positive about the surface normal.
    sum += std::fabs(outer);
    double inner = 0.0;
    for (const ZvGexaTrimLoop* loop : trimmed.GetTrimLoops()) {
      double one = 0.0;
      if (!loop->GetModelSpaceLoop() ||
          !GreenOfLoop(context, *loop->GetModelSpaceLoop(), origin, normal, one))
        return false;
      inner += std::fabs(one);
    }
    area = sum - inner;
    return true;
  }
  for (const ZvGexaTrimLoop* loop : trimmed.GetTrimLoops()) {
    if (!loop->GetModelSpaceLoop() ||
        !GreenOfLoop(context, *loop->GetModelSpaceLoop(), origin, normal, sum))
      return false;
  }
  area = std::fabs(sum);
  return true;
}

// ---- One face ------------------------------------------------------------------------------

// " (CODE at FILE:LINE[: TEXT])" for the oldest entry of the failure trace with the code, or
// nothing.
std::string TraceOrigin(ZvResultCode code) {
  for (const QkosTraceEntry& e : qkos_GetTrace())
    if (e.code == code)
      return " (" + std::to_string(e.code) + " at " + e.file + ":" + std::to_string(e.line) +
             (e.text.empty() ? "" : ": " + e.text) + ")";
  return "";
}

struct FaceResult {
  std::string line;
  bool failed = false;
  // Made, nothing found against it, but its validity (or that of the parameter-space road's
  // face) is unknown.
  bool unknown = false;
  bool uvNotMade = false;  // --uv: the parameter-space road made no face
};

// The kernel B-spline curves of a Gexa loop curve: one per member of a composite curve, each
// its exact NURBS form. False when one cannot be made.
bool LoopCurves(const QkContext& context, const ZvGexaCurve& curve,
                ZvStdVector<QkBSplineCurve*>& out) {
  if (const auto* composite = dynamic_cast<const ZvGexaCompositeCurve*>(&curve)) {
    for (ZvGexaCurve* const* m = composite->Begin(); m != composite->End(); ++m)
      if (!LoopCurves(context, **m, out)) return false;
    return true;
  }
  ZvGexaStack stack;
  ::curve* record = nullptr;
  if (curve.MakeSingleNurbs(stack(), kZvGexaNurbsExact, 1e-9, record) != ZV_OK) return false;
  QkBSplineCurve* made = new (context) QkBSplineCurve(3, record);
  if (!made || !made->GetGwNurbPointer()) {
    delete made;
    return false;
  }
  out.push_back(made);
  if (out.IsOkay() != ZV_OK) {
    delete made;
    return false;
  }
  return true;
}

class FaceTrim {
 public:
  FaceTrim(const QkContext& context, ZvAbstractMessageLogger& logger, double resabs, bool uv)
      : m_context(context), m_logger(logger), m_resabs(resabs), m_uv(uv) {}

  FaceResult Run(const ZvGexaTrimmedSurface& trimmed) {
    FaceResult result;
    ZvRuvoContext ruvo(m_context, m_logger, m_resabs, kUVTolerance);
    std::vector<std::unique_ptr<ZvRuvoTrimLoop3d>> loops;
    unsigned before = 0, after = 0;
    int faces = 0;
    bool planar = false;
    double green = -1.0;
    ZvResultCode rc = ZV_OK;
    std::unique_ptr<QkBrep> brep;
    qkos_ClearTrace();
    {
      ZvRuvoQkFaceAssembler assembler(ruvo);
      ZvRuvoSurface* surface = new ZvRuvoSurface(ruvo);
      assembler.SetSurface(surface);
      rc = SetUpSurface(trimmed, *surface);
      if (rc == ZV_OK) {
        ZvPlane plane(QkVector3d(0, 0, 0), QkVector3d(0, 0, 1));
        if (surface->FindPlane(planar, plane) == ZV_OK && planar) {
          double area = 0.0;
          if (GreenArea(m_context, trimmed, m_resabs, plane.GetPoint(), plane.GetNormal(), area))
            green = area;
        }
      }
      const bool ordered = trimmed.AreTrimLoopsCorrectlyOrdered();
      const bool oriented = trimmed.AreTrimLoopsCorrectlyOriented();
      if (rc == ZV_OK && trimmed.IsOuterTrimLoopNatural()) {
        loops.emplace_back(new ZvRuvoTrimLoop3d(ruvo, surface));
        rc = loops.back()->SetupNaturalOuterTrimLoop();
      }
      for (const ZvGexaTrimLoop* loop : trimmed.GetTrimLoops()) {
        if (rc != ZV_OK) break;
        ZvStdVector<QkBSplineCurve*> curves;
        if (!loop->GetModelSpaceLoop() ||
            !LoopCurves(m_context, *loop->GetModelSpaceLoop(), curves)) {
          for (QkBSplineCurve* c : curves) delete c;
          rc = ZV_FAIL;
          break;
        }
        loops.emplace_back(new ZvRuvoTrimLoop3d(ruvo, surface));
        rc = loops.back()->SetupTrimLoop(curves);
        if (rc != ZV_OK)
          for (QkBSplineCurve* c : curves) delete c;
      }
      for (size_t i = 0; rc == ZV_OK && i < loops.size(); ++i) {
        before += loops[i]->GetCurves().size();
        rc = loops[i]->CleanUp(ordered && i > 0);
        after += loops[i]->GetCurves().size();
      }
      ZvStdVector<ZvRuvoTrimLoop3d*> handed;
      for (auto& l : loops) handed.push_back(l.get());
      if (rc == ZV_OK) rc = handed.IsOkay();
      // The parameter-space road gets a copy of the surface as it stands after the clean-up.
      if (rc == ZV_OK && m_uv) {
        m_uvContext.reset(new ZvRuvoContext(m_context, m_logger, m_resabs, kUVTolerance));
        m_uvSurface.reset(new ZvRuvoSurface(*m_uvContext));
        if (m_uvSurface->SetupSurface(*surface) != ZV_OK) m_uvSurface.reset();
      }
      if (rc == ZV_OK) rc = assembler.SetLoops(handed, ordered, oriented);
      if (rc == ZV_OK) rc = assembler.MakeFace();
      if (rc == ZV_OK) rc = assembler.CheckFace();
      if (rc == ZV_OK) brep.reset(assembler.ReleaseBrep());
    }
    const double toleranceAfter = ruvo.GetTolerance3d();
    loops.clear();

    std::string line = "loops " + std::to_string(trimmed.GetTrimLoops().size() +
                                                 (trimmed.IsOuterTrimLoopNatural() ? 1 : 0)) +
                       (trimmed.IsOuterTrimLoopNatural() ? " (natural outer)" : "") +
                       ", curves " + std::to_string(before) + " -> " + std::to_string(after) +
                       ", tolerance " + Number(m_resabs) + " -> " + Number(toleranceAfter);
    double native = 0.0;
    if (brep) {
      QkTA<QkFace*> made;
      brep->GetFaces(made);
      faces = static_cast<int>(made.GetSize());
      const qkcheck::BrepCheck check = qkcheck::CheckBrep(*brep);
      native = check.nativeArea;
      const qkcheck::BrepCheck::Validity validity =
          check.nativeCode == 1000 ? check.GetValidity() : qkcheck::BrepCheck::Validity::kNotValid;
      const bool valid = validity == qkcheck::BrepCheck::Validity::kValid;
      const std::string why = check.problem.empty() ? "" : " (" + check.problem + ")";
      line += ", faces " + std::to_string(faces) + ", result 1000, " +
              (valid ? "valid" : ZvsatValidityWord(validity, kWords) + why) + ", area " +
              Number(check.nativeArea);
      if (check.occtAreaTaken) line += " occt " + Number(check.occtArea);
      else if (valid) line += why;
      result.failed = validity == qkcheck::BrepCheck::Validity::kNotValid;
      result.unknown = validity == qkcheck::BrepCheck::Validity::kUnknown;
      if (qkcheck::OcctAvailable() && check.occtCode == 1000 &&
          Differs(check.nativeArea, check.occtArea)) {
        line += " DIFFERS";
        result.failed = true;
      }
    } else {
      line += ", faces 0, result " + std::to_string(rc) + " FAILED";
      // Where it began: the oldest entry of the failure trace with its code.
      line += TraceOrigin(rc);
      result.failed = true;
    }
    if (green >= 0.0) {
      line += ", green " + Number(green);
      if (brep && Differs(green, native)) {
        line += " DIFFERS";
        result.failed = true;
      }
    }
    if (m_uv && brep && faces == 1) {
      double uvArea = 0.0;
      std::string uvUnknown;
      qkos_ClearTrace();
      const ZvResultCode uvRc = TrimInParameterSpace(*brep, uvArea, uvUnknown);
      if (uvRc != ZV_OK) {
        // Compared are the faces both roads make; this one is counted apart.
        line += ", uv result " + std::to_string(uvRc) + " not made" + TraceOrigin(uvRc);
        result.uvNotMade = true;
      } else {
        line += ", uv area " + Number(uvArea);
        if (!uvUnknown.empty()) {
          line += " (uv validity unknown: " + uvUnknown + ")";
          result.unknown = true;
        }
        if (Differs(uvArea, native)) {
          line += " DIFFERS";
          result.failed = true;
        }
      }
    }
    m_uvSurface.reset();
    m_uvContext.reset();
    result.line = line;
    return result;
  }

 private:
  // The face made again by the parameter-space road: copies of its UV trim curves, loop by loop
  // in loop direction, cleaned up and handed to an assembler with the copied surface; the
  // native area of what it makes. 2201 when it is not valid; where its validity is unknown,
  // `unknown` says why.
  ZvResultCode TrimInParameterSpace(const QkBrep& brep, double& area, std::string& unknown) {
    if (!m_uvSurface) return ZV_FAIL;
    QkTA<QkFace*> faces;
    ZvResultCode rc = brep.GetFaces(faces);
    if (rc != ZV_OK) return rc;
    QkTA<QkLoop*> kernelLoops;
    rc = faces[0]->GetLoops(kernelLoops);
    if (rc != ZV_OK) return rc;
    std::vector<std::unique_ptr<ZvRuvoTrimLoop2d>> loops;
    for (uint32_t l = 0; l < kernelLoops.GetSize(); ++l) {
      QkTA<QkLoopuse*> loopuses;
      rc = kernelLoops[l]->GetLoopuses(loopuses);
      if (rc != ZV_OK) return rc;
      if (loopuses.GetSize() == 0 || loopuses[0]->IsVertexLoopuse()) continue;
      QkTA<QkEdgeuse*> uses;
      rc = loopuses[0]->GetEdgeuses(uses);
      if (rc != ZV_OK) return rc;
      ZvStdVector<QkBSplineCurve*> curves;
      bool ok = true;
      for (uint32_t i = 0; ok && i < uses.GetSize(); ++i) {
        const QkBSplineCurve* uv = uses[i]->GetUVTrimCurve();
        if (!uv) {
          ok = false;
          break;
        }
        QkBSplineCurve* copy = new (m_context) QkBSplineCurve(*uv);
        if (!copy) {
          ok = false;
          break;
        }
        QkExtent1d reversed;
        if (uses[i]->GetOrientation() == QkOrTy(2) &&
            copy->ReverseParameterization(copy->GetNaturalInterval(), reversed) != 1000) {
          delete copy;
          ok = false;
          break;
        }
        curves.push_back(copy);
        if (curves.IsOkay() != ZV_OK) {
          delete copy;
          ok = false;
        }
      }
      if (ok) {
        loops.emplace_back(new ZvRuvoTrimLoop2d(*m_uvContext, m_uvSurface.get()));
        rc = loops.back()->SetupTrimLoop(curves);
        if (rc != ZV_OK) ok = false;
      }
      if (!ok) {
        if (curves.IsOkay() == ZV_OK)
          for (QkBSplineCurve* c : curves) delete c;
        return rc != ZV_OK ? rc : ZV_FAIL;
      }
    }
    for (auto& loop : loops) {
      rc = loop->CleanUp();
      if (rc != ZV_OK) return rc;
    }
    ZvRuvoQkFaceAssembler assembler(*m_uvContext);
    assembler.SetSurface(m_uvSurface.release());
    ZvStdVector<ZvRuvoTrimLoop2d*> handed;
    for (auto& l : loops) handed.push_back(l.get());
    rc = handed.IsOkay();
    if (rc == ZV_OK) rc = assembler.SetLoops(handed, true, true);
    if (rc == ZV_OK) rc = assembler.AdjustSurface();
    if (rc == ZV_OK) rc = assembler.MakeFace();
    if (rc == ZV_OK) rc = assembler.CheckFace();
    if (rc != ZV_OK) return rc;
    std::unique_ptr<QkBrep> made(assembler.ReleaseBrep());
    const qkcheck::BrepCheck check = qkcheck::CheckBrep(*made);
    if (check.nativeCode != 1000) return check.nativeCode;
    if (check.GetValidity() == qkcheck::BrepCheck::Validity::kNotValid) return 2201;
    if (check.GetValidity() == qkcheck::BrepCheck::Validity::kUnknown) unknown = check.problem;
    area = check.nativeArea;
    return ZV_OK;
  }

  ZvResultCode SetUpSurface(const ZvGexaTrimmedSurface& trimmed, ZvRuvoSurface& surface) {
    ZvGexaStack stack;
    ::surface* record = nullptr;
    ZvResultCode rc = trimmed.GetSurface()->MakeNurbs(stack(), m_resabs, record);
    if (rc != ZV_OK) return rc;
    QkBSplineSurface* made = new (m_context) QkBSplineSurface(static_cast<const void*>(record));
    if (!made) return ZV_OUT_OF_MEMORY;
    if (!made->GetGwNurbPointer()) {
      delete made;
      return ZV_FAIL;
    }
    return surface.SetupSurface(made);
  }

  const QkContext& m_context;
  ZvAbstractMessageLogger& m_logger;
  double m_resabs;
  bool m_uv;
  std::unique_ptr<ZvRuvoContext> m_uvContext;
  std::unique_ptr<ZvRuvoSurface> m_uvSurface;
};

int RunTrim(const ZvsatArgs& args) {
  const std::string& path = args.files[1];
  ZvSatFile file;
  ZvResultCode rc = ZvsatReadSatFile(path.c_str(), file);
  if (rc != ZV_OK) return ZvsatFailure("reading", path.c_str(), rc);
  const double resabs = file.GetHeader().m_resabs > 0 ? file.GetHeader().m_resabs : 1e-6;
  ZvsatGexaSatContents contents;
  rc = ZvsatGexaReadSatObjects(path, kZvGexaSatLogName, contents);
  if (rc != ZV_OK) return ZvsatFailure("reading", path.c_str(), rc);
  ZvsatGexaFlatObjects flat;
  rc = ZvsatGexaFlattenAssemblies(contents, flat);
  if (rc != ZV_OK) return ZvsatFailure("taking apart the assemblies of", path.c_str(), rc);

  std::unique_ptr<ZvAbstractMessageLogger> logger;
  if (const char* log = args.Value("--log")) {
    auto* file = new ZvMessageLogger(log, false);
    logger.reset(file);
    if (!file->HasOutput()) return ZvsatFailure("opening the log", log, 2004);
  } else {
    logger.reset(new ZvNullLogger);
  }

  QkContext context;
  unsigned faces = 0, valid = 0, unknown = 0, uvNotMade = 0;
  for (const auto& entry : flat.objects) {
    const ZvGexaObjectMajorType major = entry.second->GetMajorType();
    if (major != kZvGexaMajorBrep && major != kZvGexaMajorNMTBrep) continue;
    const auto* solid = static_cast<const ZvGexaAbstractSolid*>(entry.second);
    ZvStdVector<ZvGexaTrimmedSurface*> trimmed;
    rc = solid->MakeTrimmedSurfacesLog(trimmed, nullptr);
    std::printf("record %s %s: %u faces\n", entry.first.c_str(), ZvsatGexaMajorName(major),
                trimmed.IsOkay() == ZV_OK ? trimmed.size() : 0u);
    if (rc != ZV_OK) {
      std::printf("  trimmed surfaces not made: result %d\n", rc);
      ++faces;
    }
    if (trimmed.IsOkay() != ZV_OK) continue;
    FaceTrim trim(context, *logger, resabs, args.Has("--uv"));
    for (uint32_t i = 0; i < trimmed.size(); ++i) {
      ZvStdString kind;
      std::string type = "surface";
      if (trimmed[i]->GetSurface() && trimmed[i]->GetSurface()->GetTypeString(kind) == ZV_OK &&
          kind.IsOkay() == ZV_OK)
        type = kind.c_str();
      const std::string title = "Face " + std::to_string(i) + " of record " + entry.first;
      logger->Send(ZvSeverityInfo, title.c_str());
      const FaceResult r = trim.Run(*trimmed[i]);
      std::printf("  face %u %s: %s\n", i, type.c_str(), r.line.c_str());
      std::fflush(stdout);
      ++faces;
      if (!r.failed && r.unknown) ++unknown;
      if (!r.failed && !r.unknown) ++valid;
      if (r.uvNotMade) ++uvNotMade;
      delete trimmed[i];
    }
  }
  const unsigned failed = faces - valid - unknown;
  std::printf("ruvo trim: %u faces, %u valid, %u failed%s", faces, valid, failed,
              ZvsatUnknownCount(unknown).c_str());
  if (args.Has("--uv")) std::printf("; %u not made by the parameter-space road", uvNotMade);
  std::printf("\n");
  std::fflush(stdout);
  if (failed != 0)
    std::fprintf(stderr, "zvsat ruvo trim: %u faces failed on %s\n", failed, path.c_str());
  if (unknown != 0) ZvsatUnconfirmed("ruvo trim", unknown, "faces", path);
  return failed != 0 || unknown != 0 ? 1 : 0;
}

// ---- The "ruvo" row ------------------------------------------------------------------------

bool IsTrim(const ZvsatArgs& args) { return args.files[0] == "trim"; }

// The other ruvo subcommands, whose row this one joins.
const ZvsatCommand& Others() {
  static const ZvsatCommand row = ZvsatRuvoExportCommands();
  return row;
}

bool OthersTake(const char* option) {
  for (const ZvsatOption& o : Others().options)
    if (std::strcmp(o.name, option) == 0) return true;
  return false;
}

const char* const kTrimOptions[] = {"--uv", "--log"};

const char* const kSubcommands[] = {"intersect", "repair", "convert", "export", "trim"};

bool Check(const ZvsatArgs& args) {
  bool known = false;
  for (const char* name : kSubcommands) known = known || args.files[0] == name;
  if (!known) {
    std::fprintf(stderr,
                 "zvsat ruvo: unknown subcommand '%s' (intersect, repair, convert, export, trim)\n",
                 args.files[0].c_str());
    return false;
  }
  if (!IsTrim(args)) {
    // --log belongs to convert as well; --uv to trim alone.
    for (const char* mine : kTrimOptions)
      if (args.Has(mine) && !(OthersTake(mine) && args.files[0] == "convert")) {
        std::fprintf(stderr, "zvsat ruvo %s: option '%s' is for ruvo trim\n",
                     args.files[0].c_str(), mine);
        return false;
      }
    return Others().check == nullptr || Others().check(args);
  }
  for (const auto& option : args.options) {
    bool mine = false;
    for (const char* name : kTrimOptions) mine = mine || option.first == name;
    if (!mine) {
      std::fprintf(stderr, "zvsat ruvo trim: option '%s' is for another ruvo subcommand\n",
                   option.first.c_str());
      return false;
    }
  }
  return true;
}

int Run(const ZvsatArgs& args) {
  if (IsTrim(args)) return RunTrim(args);
  return Others().run(args);
}

}  // namespace

ZvsatCommand ZvsatRuvoTrimCommands() {
  ZvsatCommand row = Others();
  static const std::string files = std::string(Others().files).replace(
      std::string(Others().files).find(" FILE"), 0, "|trim");
  row.files = files.c_str();
  static const std::string summary =
      std::string(Others().summary) +
      "; trim: every face made a one-face kernel B-rep by the import's model-space trimming "
      "road, checked and measured";
  row.summary = summary.c_str();
  if (!OthersTake("--uv"))
    row.options.push_back({"--uv", nullptr, "trim: also the parameter-space road, areas compared"});
  if (!OthersTake("--log"))
    row.options.push_back({"--log", "LOG", "trim: the trimming layer's messages to LOG"});
  row.check = Check;
  row.run = Run;
  return row;
}
