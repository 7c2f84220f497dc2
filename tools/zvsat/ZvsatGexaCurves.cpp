// zvsat gexa: the curve side of convert, sample and dump, and the curves' kind in info.
#include <cmath>
#include <cstdio>
#include <string>

#include "ZvGexaCompositeCurve.h"
#include "ZvGexaCurve.h"
#include "ZvGexaRecords.h"
#include "ZvGexaStack.h"
#include "ZvsatGexa.h"

namespace {

const ZvGexaCurve& AsCurve(const ZvGexaObject& object) {
  return static_cast<const ZvGexaCurve&>(object);
}

std::string TypeString(const ZvGexaCurve& c) {
  ZvStdString text;
  if (c.GetTypeString(text) != ZV_OK) return "?";
  return text.c_str();
}

// "zvsat: WHAT WHERE failed: result CODE" with the code's text when it has one.
int Failure(const char* what, const std::string& where, ZvResultCode code) {
  const char* text = ZvLookupErrorMessage(code);
  std::fflush(stdout);
  std::fprintf(stderr, "zvsat: %s %s failed: result %d%s%s\n", what, where.c_str(),
               static_cast<int>(code), text[0] ? ": " : "", text);
  return 1;
}

void Describe(const ZvGexaObject& object, std::string& minor, std::string& typeString) {
  const ZvGexaCurve& c = AsCurve(object);
  minor = std::to_string(c.GetMinorType());
  typeString = TypeString(c);
}

int Convert(const ZvGexaObject& object, const ZvsatGexaOptions& options,
            ZvLowLevelAsciiOutput& output, const std::string& where) {
  ZvGexaStack stack;
  ZvStdVector<curve*> pieces;
  ZvResultCode rc = AsCurve(object).MakeNurbs(
      stack(), static_cast<ZvGexaCurveNurbsMode>(options.mode), options.tolerance, pieces);
  if (rc != ZV_OK) return Failure("converting", where, rc);
  for (curve* piece : pieces) {
    rc = Serialize(piece, output);
    if (rc != ZV_OK) return Failure("writing the NURBS curves of", where, rc);
  }
  return 0;
}

// Curves whose NURBS form approximates their own evaluation over their own range: the form's
// parameter is the curve's.
bool ApproximatedOverOwnRange(const ZvGexaCurve& c) {
  return c.GetMinorType() == kZvGexaCurveOnSurface ||
         c.GetMinorType() == kZvGexaCurveOffsetSurface;
}

// The parameter of the NURBS form that belongs to the curve parameter t.
ZvResultCode NurbsParameter(const ZvGexaCurve& c, double t, double& u) {
  if (c.NurbsParameterizationCorrect() || ApproximatedOverOwnRange(c)) {
    u = t;
    return ZV_OK;
  }
  return c.CorrectForNurbsParameterization(t, u);
}

// The point at t; a composite's comes from the member that t falls in, at the member's own
// parameter.
ZvResultCode PointAt(const ZvGexaCurve& c, double t, point& p) {
  if (c.GetMinorType() != kZvGexaCurveComposite) return c.Evaluate(t, p);
  const auto& composite = static_cast<const ZvGexaCompositeCurve&>(c);
  double s = 0;
  for (ZvGexaCurve* const* m = composite.Begin(); m != composite.End(); ++m) {
    double a = 0, b = 0;
    ZvResultCode rc = (*m)->GetParameterRange(a, b);
    if (rc != ZV_OK) return rc;
    if (b - a > t - s || m + 1 == composite.End()) return PointAt(**m, a + t - s, p);
    s += b - a;
  }
  return ZV_FAIL;
}

// Whether PointAt answers and the NURBS form's parameter can be found.
bool CanSample(const ZvGexaCurve& c) {
  switch (c.GetMinorType()) {
    case kZvGexaCurve3DTrimmed:  // no range of its own
      return false;
    case kZvGexaCurveComposite: {
      const auto& composite = static_cast<const ZvGexaCompositeCurve&>(c);
      if (composite.GetCount() == 0) return false;
      for (ZvGexaCurve* const* m = composite.Begin(); m != composite.End(); ++m)
        if (!CanSample(**m)) return false;
      return c.NurbsParameterizationCorrect() || c.CanCorrectForNurbsParameterization();
    }
    default:
      return c.CanEvaluate() && (c.NurbsParameterizationCorrect() || ApproximatedOverOwnRange(c) ||
                                 c.CanCorrectForNurbsParameterization());
  }
}

int Sample(const ZvGexaObject& object, const ZvsatGexaOptions& options, ZvsatGexaSample& result,
           const std::string& where) {
  const ZvGexaCurve& c = AsCurve(object);
  result.text = TypeString(c);
  if (!CanSample(c)) {
    result.text += " unchecked";
    return 0;
  }
  ZvGexaStack stack;
  curve* record = nullptr;
  double t0 = 0, t1 = 0, u0 = 0, u1 = 0;
  ZvResultCode rc = c.GetParameterRange(t0, t1);
  if (rc == ZV_OK) rc = c.MakeSingleNurbs(stack(), kZvGexaNurbsExact, options.tolerance, record);
  if (rc == ZV_OK && U_curpar(record, &u0, &u1) != 0) rc = ZV_FAIL;
  if (rc != ZV_OK) return Failure("making the NURBS form of", where, rc);
  double worst = 0;
  for (unsigned i = 0; i < options.count; ++i) {
    const double t = t0 + (t1 - t0) * i / (options.count - 1);
    point expected, found;
    double u = 0;
    rc = PointAt(c, t, expected);
    if (rc == ZV_OK) rc = NurbsParameter(c, t, u);
    if (rc == ZV_OK) rc = ZvNurbsResult(N_curevn(record, u, u < u1 ? 1 : 2, &found));
    if (rc != ZV_OK) return Failure("sampling", where, rc);
    worst = std::fmax(worst, Distance(expected, found));
  }
  char text[64];
  std::snprintf(text, sizeof text, " deviation %.3g", worst);
  result.text += text;
  result.checked = true;
  result.deviation = worst;
  return 0;
}

int Dump(const ZvGexaObject& object, const std::string& where) {
  ZvResultCode rc = DumpCurve(&AsCurve(object), 0);
  if (rc != ZV_OK) return Failure("dumping", where, rc);
  return 0;
}

}  // namespace

const ZvsatGexaFamily& ZvsatGexaCurveFamily() {
  static const ZvsatGexaFamily family = {kZvGexaMajorCurve, Describe, Convert, Sample, Dump};
  return family;
}
