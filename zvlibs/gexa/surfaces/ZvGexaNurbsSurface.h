// The NURBS surface (minor type 0): a Gexa surface around one NURBS `surface` record of the
// library, the form every Gexa surface reaches when converted. Also its text record, the typed
// readers that read any surface record, and the evaluation of a record beyond its rectangle.
//
// Record "ZvGexaSURFACE": the line "n m p q rational" (highest pole indices in u and v, the
// degrees, 1 for a rational net, else 0), one line per control point, i = 0..n outer and
// j = 0..m inner, with x, y, z and, when rational, the weight, then the u knots 0..n+p+1 and the
// v knots 0..m+q+1, one a line; every number of the net and knots as "%18.16f". The degrees must
// lie in 1 to 25 and not exceed n and m (else 1001); the net is read into storage that grows with
// the text before the record is sized, so a header that promises more than the text holds costs
// no memory.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvGexaNurbs.h"
#include "ZvGexaSurface.h"
#include "ZvLowLevelAscii.h"
#include "ZvStdAutoPtr.h"
#include "ZvStdMap.h"
#include "ZvStdPair.h"
#include "ZvStdString.h"

class ZvGexaSURFACE : public ZvGexaSurface {
 public:
  // Around a record living on `stack` (neither is owned): the record lives until the stack is
  // ended, so the surface must not outlive the stack. Copies and records read are taken from
  // the same stack.
  ZvGexaSURFACE(surface* record, stacks* stack) : m_record(record), m_stack(stack) {}
  // The object reader's maker: no record yet, bound to the reader's stack.
  static ZvGexaObject* MakeEmptyForReading(stacks* stack);

  const surface* GetSurface() const { return m_record; }

  using ZvGexaSurface::MakeCopy;
  using ZvGexaSurface::MakeNurbs;

  // The record moved in place.
  ZvResultCode Transform(const rmatrix* matrix) override;
  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  // Reads into a new record from the surface's own stack (the argument is not used).
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;

  ZvGexaSurfaceMinorType GetMinorType() const override { return kZvGexaSurfaceNurbs; }
  ZvResultCode GetTypeString(ZvStdString& text) const override;
  // A copy of the record on the same stack.
  ZvResultCode MakeCopy(ZvGexaSurface*& copy) const override;
  // The record's knot domain; 1001 without a record.
  ZvResultCode GetParameterRange(double& umin, double& umax, double& vmin,
                                 double& vmax) const override;
  bool CanEvaluate() const override { return true; }
  // A parameter less than 0.001 outside the domain is taken as its end; at a knot the limit is
  // taken from the side of the rectangle's middle.
  ZvResultCode Evaluate(double u, double v, point& p) const override;
  bool CanEvaluateDeriv() const override { return true; }
  ZvResultCode EvaluateDeriv(double u, double v, point& su, point& sv,
                             point& suv) const override;
  bool CanDropPoint() const override { return true; }
  // The library's projection, started at the middle of the rectangle.
  ZvResultCode DropPoint(const point& p, double& u, double& v) const override;
  bool NurbsParameterizationCorrect() const override { return true; }
  // A copy of the record on `stack` (tol is not used).
  ZvResultCode MakeNurbs(stacks* stack, double tol, surface*& record) const override;
  void CanOnlyEvaluateInParameterRange(bool& inU, bool& inV) const override;

  // The rational surface at any (u, v): outside the rectangle the first and last polynomial
  // pieces go on.
  ZvResultCode ExtendedEvaluate(double u, double v, point& p) const;
  ZvResultCode ExtendedEvaluateDeriv(double u, double v, point& su, point& sv,
                                     point& suv) const;

 private:
  // The snapped parameters and the library's side flags.
  ZvResultCode Snap(double& u, double& v, short& uSide, short& vSide) const;

  surface* m_record;
  stacks* m_stack;
};

// The B-spline basis functions N(i, k) of one knot vector at one parameter t, cached. The knots
// at the clamped ends are moved 10000 parameter units outwards for the zero-degree functions
// only, so that inside the domain the values are those of the ordinary basis and outside it the
// first (last) span's polynomials go on.
class ZvBasisFunctions : public ZvNewDelete {
 public:
  // `knots` (0 .. n + p + 1) is not owned.
  ZvBasisFunctions(double t, double* knots, int n, int p);
  ~ZvBasisFunctions();
  ZvBasisFunctions(const ZvBasisFunctions&) = delete;
  ZvBasisFunctions& operator=(const ZvBasisFunctions&) = delete;

  // N(i, k) at t; 1002 when the cache gets no memory.
  ZvResultCode N(int i, int k, double& value);
  // The derivative of N(i, k) at t.
  ZvResultCode dN(int i, int k, double& value);

 private:
  double lax_U(int i) const;
  static double Ratio(double a, double b);

  double m_t;
  double* m_knots;
  int m_n;
  int m_p;
  ZvStdMap<ZvStdPair<int, int>, double> m_cache;
};

// The text record of a NURBS record, tag line included (1001 for a null or empty record).
ZvResultCode Serialize(const surface* record, ZvLowLevelAsciiOutput& output);
// The same into the file of that name, replacing it (2004 when it cannot be opened).
ZvResultCode Serialize(const surface* record, const ZvStdString& fileName);
// The fields of the record after its tag: a new record on the stack in `record`, which is not
// written on failure.
ZvResultCode UnSerializeSurfaceFields(ZvLowLevelAsciiReader& reader, stacks* stack,
                                      surface*& record);

// The typed surface reader: one object record that must be a surface (1001 for another kind,
// which is deleted) or the null record (the holder is emptied). On every failure the holder is
// left as it was.
ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack,
                         ZvStdAutoPtr<ZvGexaSurface>& holder);
// The same from the file of that name (1001 when it cannot be opened).
ZvResultCode UnSerialize(const ZvStdString& fileName, stacks* stack,
                         ZvStdAutoPtr<ZvGexaSurface>& holder);
