// The root of every Gexa surface: planes, quadrics, tori, swept and blended surfaces, offsets,
// parameter-space wrappers and the NURBS surface itself (major type 5).
//
// A surface maps a parameter rectangle [umin, umax] x [vmin, vmax] into model space. The
// rectangle, the units of u and v (lengths, degrees or radians) and the direction of the normal
// are each class's own. Most defaults either refuse (1001) or derive their answer from the
// surface's NURBS form, so that a class that can only convert itself to NURBS still answers box,
// closure and singularity queries.
//
// Besides the class this header holds the walk through parameter wrappers (GetBaseSurface,
// GetBaseType, ContainsInvertedSurface, CopyWithoutInvertedSurfaces) and the NURBS utilities that
// several surface classes share.
#pragma once
#include "ZvGexaAngles.h"
#include <cstdint>
#include <functional>

#include "ZvCommon.h"
#include "ZvCoordinateSystem.h"
#include "ZvGexaNurbs.h"
#include "ZvGexaObject.h"
#include "ZvGexaStack.h"
#include "ZvStdAutoPtr.h"
#include "ZvStdString.h"
#include "ZvStdVector.h"

// The kind of a surface (GetMinorType). No other value is ever returned.
enum ZvGexaSurfaceMinorType : int32_t {
  kZvGexaSurfaceNurbs = 0,
  kZvGexaSurfacePlane = 1,
  kZvGexaSurfaceCylinder = 2,
  kZvGexaSurfaceCone = 3,
  kZvGexaSurfaceSphere = 4,
  kZvGexaSurfaceTorus = 5,
  kZvGexaSurfaceRuled = 6,
  kZvGexaSurfaceOfRevolution = 7,
  kZvGexaSurfaceTabulatedCylinder = 8,
  kZvGexaSurfacePipe = 9,
  kZvGexaSurfaceSwept = 10,
  kZvGexaSurfaceBlend = 11,
  kZvGexaSurfaceNSided = 12,
  kZvGexaSurfaceOffset = 13,
  kZvGexaSurfaceInverted = 14,
  kZvGexaSurfaceSwapped = 15,
  kZvGexaSurfaceReparameterized = 16,
  kZvGexaSurfaceOrtho = 17,
  kZvGexaSurfaceSweptTaper = 18,
  kZvGexaSurfacePeriodic = 19,
  kZvGexaSurfaceIgnoreParameterization = 20,
  kZvGexaSurfaceRectangularTrimmed = 21,
  kZvGexaSurfaceExtended = 22,
  kZvGexaSurfaceRevolvedLine = 23,
  kZvGexaSurfaceExtrudedLine = 24,
};

// Result codes of the surface classes besides the common ones.
constexpr ZvResultCode kZvInfiniteSurface = 2326;        // "Cannot create infinite surface"
constexpr ZvResultCode kZvFailsCorrectnessCheck = 2329;  // a NURBS form that fails its check

class ZvGexaSurface : public ZvGexaObject {
 public:
  ZvGexaSurface() {}
  ~ZvGexaSurface() override;

  // ---- Object operations -------------------------------------------------------------------

  ZvGexaObjectMajorType GetMajorType() const override { return kZvGexaMajorSurface; }
  // The surface form of MakeCopy; a copy made before its attributes failed is handed on.
  ZvResultCode MakeCopy(ZvGexaObject*& copy) const override;
  // The box of the NURBS form made at tolerance 0.001, widened by 0.001 on every side.
  ZvResultCode GetMinMaxBox(minmaxbox& box) const override;

  // ---- Surface operations ------------------------------------------------------------------

  virtual ZvGexaSurfaceMinorType GetMinorType() const = 0;
  // The class's words ("plane", "inverted " + the base's words ...); 1002 when the string is
  // left in its error state.
  virtual ZvResultCode GetTypeString(ZvStdString& text) const = 0;
  // A new copy owned by the caller, with a copy of the attributes; when only the attributes
  // failed, the copy is handed over all the same and their code returned.
  virtual ZvResultCode MakeCopy(ZvGexaSurface*& copy) const = 0;
  virtual ZvResultCode GetParameterRange(double& umin, double& umax, double& vmin,
                                         double& vmax) const = 0;

  virtual bool CanEvaluate() const;
  // The point at (u, v); 1001 unless the class evaluates.
  virtual ZvResultCode Evaluate(double u, double v, point& p) const;
  virtual bool CanEvaluateDeriv() const;
  // The first derivatives in u and in v and the mixed second derivative; 1001 by default.
  virtual ZvResultCode EvaluateDeriv(double u, double v, point& su, point& sv,
                                     point& suv) const;
  // Both evaluations are available.
  virtual bool CanEvaluateUnitNormal() const;
  // The point and the normalised Su x Sv (a zero cross product gives the library's code).
  virtual ZvResultCode EvaluateUnitNormal(double u, double v, point& p, point& n) const;
  virtual bool CanDropPoint() const;
  // The parameters of the surface point nearest to p, as far as the class's projection goes
  // (the distance is not reported); 1001 by default.
  virtual ZvResultCode DropPoint(const point& p, double& u, double& v) const;
  // True when the class's (u, v) are the parameters of its NURBS form.
  virtual bool NurbsParameterizationCorrect() const = 0;
  virtual bool CanCorrectForNurbsParameterization() const;
  // Maps a class parameter pair to the NURBS form's pair. Reached without
  // CanCorrectForNurbsParameterization, it ends the process.
  virtual ZvResultCode CorrectForNurbsParameterization(double u, double v, double& nu,
                                                       double& nv) const;
  // True while a class with an unbounded extent has not been bounded.
  virtual bool IsInfinite() const;
  // Gives an infinite surface a finite rectangle: directly, from a model-space box, or from a
  // box and the points it must keep. 1001 by default; the points form calls the box form.
  virtual ZvResultCode BoundInfinite(double umin, double umax, double vmin, double vmax);
  virtual ZvResultCode BoundInfinite(const minmaxbox* box, const ZvStdVector<point>& points);
  virtual ZvResultCode BoundInfinite(const minmaxbox* box);
  // The part over [umin, umax] x [vmin, vmax] of the class's own parameters as one NURBS record
  // from `stack`; 1001 when the parameterisation can be neither used nor corrected.
  virtual ZvResultCode MakeNurbs(stacks* stack, double tol, double umin, double umax, double vmin,
                                 double vmax, surface*& record) const;
  // The whole surface as one NURBS record from `stack`, within `tol` where it approximates.
  virtual ZvResultCode MakeNurbs(stacks* stack, double tol, surface*& record) const = 0;
  // The whole surface as MakeNurbs(stack, tol, record) makes it, and `deviation`: the largest
  // distance between that form and the surface found by measuring the one against the other,
  // which is what the form achieves whatever the tolerance asked. By default the surface is
  // evaluated on a grid of 33 x 33 of its own parameters and compared with the form at the same
  // (or the corrected) parameters; classes that cannot be evaluated so measure in their own way
  // (swept surfaces, pipes, offsets, the parameter wrappers through their base). A surface that
  // can be measured in no way reports `tol`, the bound the library checks its approximations
  // against.
  virtual ZvResultCode MakeMeasuredNurbs(stacks* stack, double tol, surface*& record,
                                         double& deviation) const;
  // Closure of the NURBS form in each direction; the flags are untouched on failure.
  virtual ZvResultCode IsClosed(bool& inU, bool& inV) const;
  // Per direction, whether evaluation outside the rectangle is refused.
  virtual void CanOnlyEvaluateInParameterRange(bool& inU, bool& inV) const;
  // Which sides of the rectangle (u = umin, u = umax, v = vmin, v = vmax) collapse to a point
  // within tol; 1001 when the surface cannot evaluate.
  virtual ZvResultCode FindSingularities(double tol, bool& atU0, bool& atU1, bool& atV0,
                                         bool& atV1) const;
  // 0 when FindDistanceToSurface is not available, else non-zero.
  virtual uint32_t CanFindDistanceToSurface() const;
  virtual ZvResultCode FindDistanceToSurface(point p, double& distance) const;
  // No drawing back end: both do nothing.
  virtual void Draw() const;
  virtual void Draw(uint32_t uCount, uint32_t vCount) const;
  void DrawUVDomain() const {}

  // The base surface of a parameter wrapper (minor types 14, 15, 16, 19 and 20), which each
  // wrapper class answers; null for every other kind. The wrapper walk follows it.
  virtual const ZvGexaSurface* GetWrappedSurface() const;
};

// The largest distance between a surface and its NURBS form: where the surface evaluates at the
// form's parameters (or at parameters it can correct to the form's), between the surface's points
// on a grid of count x count of its own parameters and the form's at the same parameters; else,
// where the surface finds the distance of a point (its own distance, or its projection), the
// distance of the form's points on a grid of count x count of the form's knot box from the
// surface. 1001 (not reported) when it can do neither or a step fails.
ZvResultCode ZvMeasureNurbsForm(const ZvGexaSurface& s, const surface* form, unsigned count,
                                double& deviation);
// The first way with the class's own map from its parameters to the form's (a failing map, a
// failing step or a distance that is not finite gives 1001, not reported).
ZvResultCode ZvMeasureNurbsAtMappedParameters(
    const ZvGexaSurface& s, const surface* form, unsigned count,
    const std::function<ZvResultCode(double u, double v, double& nu, double& nv)>& map,
    double& deviation);

// Stores the type words into the string (1002 when it is left in its error state).
ZvResultCode ZvGexaSetTypeString(ZvStdString& text, const char* words);

// ---- Walking through parameter wrappers -----------------------------------------------------

// The first surface of the chain that is no parameter wrapper (the argument itself when it is
// none). Offset, rectangular-trimmed and extended surfaces end the walk. Not null.
const ZvGexaSurface* GetBaseSurface(const ZvGexaSurface* surface);
ZvGexaSurface* GetBaseSurface(ZvGexaSurface* surface);
ZvGexaSurfaceMinorType GetBaseType(const ZvGexaSurface* surface);
ZvGexaSurfaceMinorType GetBaseType(const ZvStdAutoPtr<ZvGexaSurface>& surface);
// True when an inverted surface is met on the walk.
bool ContainsInvertedSurface(const ZvGexaSurface* surface);
// A copy of the wrapper chain with every inverted layer left out; `out` drops what it held and
// takes the copy. A failing step's code is returned with `out` holding what the step left.
ZvResultCode CopyWithoutInvertedSurfaces(const ZvGexaSurface* surface,
                                         ZvStdAutoPtr<ZvGexaSurface>& out);

// ---- NURBS utilities of the surface classes -------------------------------------------------

// Everything U_surbre gives of a NURBS record: highest pole indices, degrees, highest knot
// indices, the net and the knots.
struct ZvSurfaceNet {
  int32_t n = 0, m = 0, r = 0, t = 0;
  int16_t p = 0, q = 0;
  cpoint** P = nullptr;
  double* U = nullptr;
  double* V = nullptr;
};
// 1001 for a null or empty record.
ZvResultCode ZvBreakUpSurface(const surface* record, ZvSurfaceNet& net);

// Reverses one parameter direction of a NURBS record in place: the net's rows (columns) in
// reverse order and the knots mirrored onto [0, last - first], so that t becomes last - t.
ZvResultCode ZvReverseSurfaceU(surface*& record);
ZvResultCode ZvReverseSurfaceV(surface*& record);
// Moves a NURBS record from model coordinates into the local coordinates of the frame (origin;
// x, y, z axes): a point at local coordinates (a, b, c) of the frame ends at (a, b, c).
ZvResultCode TransformSurfaceToLocalFrame(const point& origin, const point& x, const point& y,
                                          const point& z, surface* record);
// Two unit axes that complete d to a right-handed frame (x, y, d); 1001 for a zero d.
ZvResultCode MakePerpendicularAxes(const point& d, point& x, point& y);
// The frame at `origin` whose z axis is `axis`, with x and y from MakePerpendicularAxes; the
// frame is written only when it could be built.
ZvResultCode ZvMakeAxisFrame(const point& origin, const point& axis, ZvCoordinateSystem& frame);
// The smallest and largest local z of the box's eight corners in the frame.
ZvResultCode GetLocalZRangeOfBox(const minmaxbox* box, const ZvCoordinateSystem& frame,
                                 double& zMin, double& zMax);

// Checks a NURBS form against the analytic surface it was made from, in the frame's local
// coordinates: a copy of the record moved into the frame is evaluated at its four corners, at
// ((3 u0 + u1) / 4, (3 v0 + v1) / 4) and at its middle, in this order, each point from below
// unless it lies at the end of its direction, and `check` is given each local point (result
// code); the first failure is returned.
template <class Check>
ZvResultCode ZvCheckNurbsInLocalFrame(const surface* record, const ZvCoordinateSystem& frame,
                                      Check check) {
  ZvGexaStack own;
  surface* local = nullptr;
  ZV_CHECK(MakeRawSurface(own(), local));
  ZV_CHECK(ZvNurbsResult(U_surcop(record, local, own())));
  ZV_CHECK(TransformSurfaceToLocalFrame(frame.GetOrigin(), frame.GetXAxis(), frame.GetYAxis(),
                                        frame.GetZAxis(), local));
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  ZV_CHECK(ZvNurbsResult(U_surpar(local, &u0, &u1, &v0, &v1)));
  const double at[][2] = {{u0, v0},
                          {u0, v1},
                          {u1, v0},
                          {u1, v1},
                          {(3 * u0 + u1) / 4, (3 * v0 + v1) / 4},
                          {(u0 + u1) / 2, (v0 + v1) / 2}};
  for (const auto& st : at) {
    point p;
    ZV_CHECK(ZvNurbsResult(
        N_surevn(local, st[0], st[1], st[0] < u1 ? 1 : 2, st[1] < v1 ? 1 : 2, &p)));
    ZV_CHECK(check(p));
  }
  return ZV_OK;
}
