// The torus (minor type 5): a frame (z the axis, x the direction of u = 0), the major radius R
// from the axis to the centre circle of the tube and the minor radius r of the tube. With
// rho = R + r cos v, the local point is (rho cos u, rho sin u, r sin v).
//
// A torus with r > R is degenerate (self-intersecting) and stands for one of its two sheets,
// chosen by the select-outer flag: the outer sheet, v in [-a, a], or the inner lens-shaped sheet
// between the two points where the surface meets the axis, v in [a, 2 pi - a], with
// a = acos(-R / r). An ordinary torus (a horn torus, r = R, included) has v in [0, 2 pi] and
// ignores the flag except in ProjectToTorus. u runs over [0, 2 pi]. The NURBS form is exact and
// does not keep the parameters; a torus cannot drop points.
//
// Record "ZvGexaTorus": the frame, then "R r flag" (flag 1 for the outer sheet, else 0).
#pragma once
#include "ZvCommon.h"
#include "ZvCoordinateSystem.h"
#include "ZvGexaSurface.h"

class ZvGexaTorus : public ZvGexaSurface {
 public:
  // The standard frame, radii 0, the inner sheet.
  ZvGexaTorus();

  // Every setter refuses a radius that is not greater than 0 (1001) and a frame that cannot be
  // built (its code) with the torus unchanged. The comparison of the radii that some make comes
  // last: when it fails (1001) the torus already holds the new values.
  //
  // The frame forms make no comparison.
  ZvResultCode SetTorus(const ZvCoordinateSystem& frame, double major, double minor);
  ZvResultCode SetTorus(const ZvCoordinateSystem& frame, double major, double minor,
                        bool selectOuter);
  // An ordinary torus: minor <= major.
  ZvResultCode SetTorus(const point& origin, const point& x, const point& y, const point& z,
                        double major, double minor);
  // An ordinary torus about the axis (1001 for a zero axis).
  ZvResultCode SetTorus(const point& origin, const point& axis, double major, double minor);
  // A degenerate torus: minor > major.
  ZvResultCode SetDegenerateTorus(const ZvCoordinateSystem& frame, double major, double minor,
                                  bool selectOuter);
  ZvResultCode SetDegenerateTorus(const point& origin, const point& x, const point& y,
                                  const point& z, double major, double minor, bool selectOuter);
  ZvResultCode SetDegenerateTorus(const point& origin, const point& axis, double major,
                                  double minor, bool selectOuter);

  const ZvCoordinateSystem& GetSystem() const { return m_frame; }
  double GetMajorRadius() const { return m_major; }
  double GetMinorRadius() const { return m_minor; }
  bool GetSelectOuter() const { return m_selectOuter; }
  bool IsDegenerate() const { return m_minor > m_major; }
  // The angles of the point: u about the axis, measured on the selected sheet (from the
  // opposite side of the axis while the flag is false, also on an ordinary torus), in
  // (-pi, pi]; v about the tube's centre circle.
  ZvResultCode ProjectToTorus(const point& p, double& u, double& v) const;
  // Turns the frame about the axis so that u = 0 falls at the middle of [a, b]; the points of
  // the surface stay.
  ZvResultCode Realign(double a, double b);
  // Whether the torus closes along its tube (an ordinary torus that is no horn torus), where its
  // NURBS form has a second seam: the circle of the tube at the angle v the tube seam gives (0,
  // the outer equator, unless set). Setting it turns that seam round the tube; the points and
  // the parameters stay. It is not part of the record; a copy keeps it, the setters of the
  // torus leave it, and a mirroring transform turns it the other way with v.
  bool ClosesAlongTube() const;
  double GetTubeSeam() const { return m_tubeSeam; }
  void SetTubeSeam(double v) { m_tubeSeam = v; }
  // Selects the sheet that at least as many of the points lie nearer to (or equally near): each
  // point is projected on both sheets. No points select the outer sheet. On failure the flag
  // stays.
  virtual ZvResultCode SetSelectOuterFlag(const ZvStdVector<point>& points);

  using ZvGexaSurface::MakeCopy;
  using ZvGexaSurface::MakeNurbs;

  // Moves the frame; both radii follow the uniform scale. A mirroring one keeps the frame
  // right-handed, so the point at (u, v) moves to (u, -v) and the normal turns against the
  // mirrored one (1001 for a matrix that does not scale uniformly).
  ZvResultCode Transform(const rmatrix* matrix) override;
  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  // Ordinary and degenerate tori both read back unchanged; on failure the torus keeps its
  // values.
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;
  ZvGexaSurfaceMinorType GetMinorType() const override { return kZvGexaSurfaceTorus; }
  // "degenerate torus" or "torus".
  ZvResultCode GetTypeString(ZvStdString& text) const override;
  ZvResultCode MakeCopy(ZvGexaSurface*& copy) const override;
  ZvResultCode GetParameterRange(double& umin, double& umax, double& vmin,
                                 double& vmax) const override;
  bool CanEvaluate() const override { return true; }
  ZvResultCode Evaluate(double u, double v, point& p) const override;
  bool CanEvaluateDeriv() const override { return true; }
  ZvResultCode EvaluateDeriv(double u, double v, point& su, point& sv,
                             point& suv) const override;
  bool NurbsParameterizationCorrect() const override { return false; }
  // The generating circle of the sheet turned about the axis; 2329 when a point of the form
  // does not lie on the torus (the form handed out all the same). tol is not used.
  ZvResultCode MakeNurbs(stacks* stack, double tol, surface*& record) const override;
  // The same form, measured by the distance of its points on a grid of 33 x 33 of its knot box
  // from the torus (the sheet of a degenerate torus that the form runs on).
  ZvResultCode MakeMeasuredNurbs(stacks* stack, double tol, surface*& record,
                                 double& deviation) const override;

 private:
  ZvResultCode SetTorus(const point& origin, const point& x, const point& y, const point& z,
                        double major, double minor, bool selectOuter);
  // The parameters of local coordinates on the sheet chosen by `outer`.
  void LocalParameters(double x, double y, double z, bool outer, double& u, double& v) const;
  // A point of the NURBS form in local coordinates lies on the torus.
  ZvResultCode CheckNurbsPoint(const point& local) const;

  ZvCoordinateSystem m_frame;
  double m_major;
  double m_minor;
  bool m_selectOuter;
  double m_tubeSeam;
};
