// The curve base: its default operations and the free functions on any curve.
#include "ZvGexaCurve.h"

#include <cmath>
#include <iostream>

#include "ZvGexaBoxKnotWeight.h"
#include "ZvGexaCompositeCurve.h"
#include "ZvGexaCurveSupport.h"
#include "ZvGexaNurbsCurve.h"
#include "ZvGexaSerialize.h"
#include "ZvGexaStack.h"

namespace {

// Used both as the conversion tolerance and as the margin the box is grown by.
constexpr double kBoxTolerance = 0.001;
constexpr double kEndPointTolerance = 1e-6;

}  // namespace

ZvResultCode ZvGexaCurve::MakeCopy(ZvGexaObject*& copy) const {
  ZV_CHECK(ZvGexaForwardCopy<ZvGexaCurve>(*this, copy));
  return ZV_OK;
}

// The record is made on a stack local to this call and serves only to read its box.
ZvResultCode ZvGexaCurve::GetMinMaxBox(minmaxbox& box) const {
  ZvGexaStack stack;
  curve* record = nullptr;
  ZV_CHECK(MakeSingleNurbs(stack(), kZvGexaNurbsExact, kBoxTolerance, record));
  ZV_CHECK(ZvNurbsResult(N_curbox(record, &box)));
  ExpandBoxAbsolute(box, kBoxTolerance);
  return ZV_OK;
}

ZvResultCode ZvGexaCurve::Evaluate(double, point&) const { ZV_FAIL_WITH(ZV_FAIL); }

ZvResultCode ZvGexaCurve::EvaluateDeriv(double, point&) const { ZV_FAIL_WITH(ZV_FAIL); }

ZvResultCode ZvGexaCurve::CorrectForNurbsParameterization(double, double&) const {
  ZV_FAILURE("Cannot correct NURBS parameterization");
}

// On failure nothing is appended; a failed push_back shows only through IsOkay afterwards.
ZvResultCode ZvGexaCurve::MakeNurbs(stacks* stack, ZvGexaCurveNurbsMode mode, double tolerance,
                                    ZvStdVector<curve*>& records) const {
  curve* record = nullptr;
  ZV_CHECK(MakeSingleNurbs(stack, mode, tolerance, record));
  records.push_back(record);
  ZV_CHECK(records.IsOkay());
  return ZV_OK;
}

// The conversion runs on a local stack. Setting each end piece's knots to [0, 1] lets the start be
// read at 0 and the end at 1, whatever range the conversion gave. With one piece, first and last
// are the same record.
ZvResultCode ZvGexaCurve::GetEndPoints(point& start, point& end) const {
  ZvGexaStack stack;
  ZvStdVector<curve*> pieces;
  ZV_CHECK(MakeNurbs(stack(), kZvGexaNurbsExact, kEndPointTolerance, pieces));
  // A conversion that succeeds with no pieces still has no end points.
  if (pieces.size() == 0) ZV_FAIL_WITH(ZV_FAIL);
  curve* first = pieces[0];
  curve* last = pieces[pieces.size() - 1];
  ZV_CHECK(ZvSetKnotRange(first, 0, 1));
  ZV_CHECK(ZvSetKnotRange(last, 0, 1));
  ZV_CHECK(ZvNurbsResult(N_curevn(first, 0, 2, &start)));
  ZV_CHECK(ZvNurbsResult(N_curevn(last, 1, 1, &end)));
  return ZV_OK;
}

// ---- Free functions --------------------------------------------------------------------------

ZvResultCode BreakUpCurve(const ZvGexaCurve* source, stacks* stack, double tolerance,
                          ZvStdVector<ZvGexaCurve*>& curves) {
  ZvStdVector<curve*> records;
  ZV_CHECK(source->MakeNurbs(stack, kZvGexaNurbsSplitAtBreaks, tolerance, records));
  for (curve* record : records) {
    // The records stay on the caller's stack; each wrapper is built on that stack.
    ZvGexaCURVE* wrapped = new ZvGexaCURVE(record, stack);
    if (!wrapped) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    curves.push_back(wrapped);
    // The wrapper whose append failed is deleted; the curves appended before it stay in the
    // vector.
    if (curves.IsOkay() != ZV_OK) {
      delete wrapped;
      ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    }
  }
  return ZV_OK;
}

// A curve that a failing MakeReversedCopy still handed back is deleted here. The holder is reset
// only on success.
ZvResultCode ReverseCurve(ZvStdAutoPtr<ZvGexaCurve>& holder) {
  if (!holder.get()) ZV_FAIL_WITH(ZV_FAIL);
  ZvGexaCurve* reversed = nullptr;
  ZvResultCode rc = holder->MakeReversedCopy(reversed);
  if (rc != ZV_OK) {
    delete reversed;
    ZV_FAIL_WITH(rc);
  }
  holder.reset(reversed);
  return ZV_OK;
}

ZvResultCode DumpCurve(const ZvGexaCurve* source, unsigned indent) {
  ZvStdString type;
  ZV_CHECK(source->GetTypeString(type));
  std::ostream& out = std::cout;
  auto margin = [&out, indent] {
    for (unsigned i = 0; i < indent; ++i) out << "  ";
  };
  margin();
  out << type.c_str() << '\n';
  // A composite prints only its kind line here, then each member one level deeper, with no end
  // points of its own; the first failing member stops the dump with its code.
  if (source->GetMinorType() == kZvGexaCurveComposite) {
    const auto* composite = static_cast<const ZvGexaCompositeCurve*>(source);
    for (ZvGexaCurve* const* member = composite->Begin(); member != composite->End(); ++member)
      ZV_CHECK(DumpCurve(*member, indent + 1));
    return ZV_OK;
  }
  point start, end;
  ZV_CHECK(source->GetEndPoints(start, end));
  margin();
  out << '(' << start.x << ", " << start.y << ", " << start.z << ") ==> (" << end.x << ", "
      << end.y << ", " << end.z << ")\n";
  return ZV_OK;
}

// U_curpol gives a count n and the poles. The code reads poles[0] through poles[n], so n is used
// as the last index. The homogeneous poles are turned into points with A_euclid before they are
// compared.
bool ZvTestForIsoCurve(const curve* record, double tolerance) {
  int32_t n = 0;
  cpoint* poles = nullptr;
  if (U_curpol(record, &n, &poles) != 0) return false;
  point a, b;
  A_euclid(&poles[0], &a);
  A_euclid(&poles[n], &b);
  // The test fails only when the ends differ in both x and y. For example, a = (0, 0) and b = (0,
  // 5) with a tolerance of 0.01 agree in x and go on to the inner poles.
  if (std::fabs(a.x - b.x) > tolerance && std::fabs(a.y - b.y) > tolerance) return false;
  for (int32_t i = 1; i < n; ++i) {
    point q;
    A_euclid(&poles[i], &q);
    double d = 0;
    // A return of 1 from G_disqab, a negative distance, or a distance over the tolerance each
    // counts as not iso.
    if (G_disqab(&q, &a, &b, &d) == 1 || d < 0 || d > tolerance) return false;
  }
  return true;
}

bool ZvTestForIsoCurve(const ZvGexaCurve* source, double tolerance) {
  ZvGexaStack stack;
  curve* record = nullptr;
  // A failing conversion gives false rather than an error code.
  if (source->MakeSingleNurbs(stack(), kZvGexaNurbsExact, tolerance, record) != ZV_OK)
    return false;
  return ZvTestForIsoCurve(record, tolerance);
}

ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack,
                         ZvStdAutoPtr<ZvGexaCurve>& holder) {
  ZvStdAutoPtr<ZvGexaObject> read;
  ZV_CHECK(ZvGexaReadObjectOfMajorType(reader, stack, kZvGexaMajorCurve, read));
  // The cast relies on ZvGexaReadObjectOfMajorType having required the curve major type.
  holder.reset(static_cast<ZvGexaCurve*>(read.release()));
  return ZV_OK;
}

ZvResultCode UnSerialize(const ZvStdString& fileName, stacks* stack,
                         ZvStdAutoPtr<ZvGexaCurve>& holder) {
  ZvLowLevelAsciiFileInput input;
  // An open or attach failure returns before the holder is touched.
  ZV_CHECK(input.Open(fileName));
  ZvLowLevelAsciiReader reader(true);
  ZV_CHECK(reader.AttachInput(input));
  ZV_CHECK(UnSerialize(reader, stack, holder));
  return ZV_OK;
}
