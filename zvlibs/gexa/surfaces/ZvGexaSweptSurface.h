// Surfaces that move one curve along another: the swept surface (minor type 10), a profile
// carried along a path, placed by a frame at the path's start; the pipe (minor type 9), the tube
// of a radius around a spine; and the sum surface S(u, v) = C1(u) + C2(v) - C2(start), which is
// built straight into a NURBS surface.
//
// Neither class evaluates itself; both convert only as a whole (the rectangle form gives 1001).
// A pipe or swept surface without its curves answers 1001.
//
// Records "ZvGexaPipeSurface": the spine as a complete object record, then the radius ("%.15g").
// "ZvGexaSweptSurface": the path, the profile (complete object records), then the frame (origin,
// x, y, z axis, one point a line). A null curve record is refused (1001).
#pragma once
#include "ZvCommon.h"
#include "ZvCoordinateSystem.h"
#include "ZvGexaCurve.h"
#include "ZvGexaSurface.h"
#include "ZvStdAutoPtr.h"

class ZvGexaSweptSurface : public ZvGexaSurface {
 public:
  ZvGexaSweptSurface() : m_profile(nullptr), m_path(nullptr) {}
  ~ZvGexaSweptSurface() override;
  ZvGexaSweptSurface(const ZvGexaSweptSurface&) = delete;
  ZvGexaSweptSurface& operator=(const ZvGexaSweptSurface&) = delete;

  // Copies the profile, then the path, then the frame; the caller keeps its own. A copy that
  // fails is returned, the curves copied before it stay.
  ZvResultCode Create(const ZvGexaCurve* profile, const ZvGexaCurve* path,
                      const ZvCoordinateSystem& frame);

  const ZvGexaCurve* GetProfileCurve() const { return m_profile; }
  const ZvGexaCurve* GetPathCurve() const { return m_path; }
  const ZvCoordinateSystem& GetPathStartSystem() const { return m_frame; }

  using ZvGexaSurface::MakeCopy;
  using ZvGexaSurface::MakeNurbs;

  // The path, the profile, then the frame.
  ZvResultCode Transform(const rmatrix* matrix) override;
  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;
  ZvGexaSurfaceMinorType GetMinorType() const override { return kZvGexaSurfaceSwept; }
  ZvResultCode GetTypeString(ZvStdString& text) const override;
  ZvResultCode MakeCopy(ZvGexaSurface*& copy) const override;
  // u: the profile's range; v: the path's range.
  ZvResultCode GetParameterRange(double& umin, double& umax, double& vmin,
                                 double& vmax) const override;
  bool NurbsParameterizationCorrect() const override { return false; }
  ZvResultCode MakeNurbs(stacks* stack, double tol, double umin, double umax, double vmin,
                         double vmax, surface*& record) const override;
  // The profile swept along the path with a rotation-minimising frame, within 100 tol; the
  // NURBS form's u runs along the path and v along the profile.
  ZvResultCode MakeNurbs(stacks* stack, double tol, surface*& record) const override;
  // The same form, measured against the sweep made anew: the rotation-minimising frame marched
  // along the path's form by double reflections in fine steps, the profile's points carried by
  // it compared with the form's at the same parameters, at the ends and quarter points of every
  // span of the form along the path and at 33 points along the profile.
  ZvResultCode MakeMeasuredNurbs(stacks* stack, double tol, surface*& record,
                                 double& deviation) const override;

 private:
  ZvResultCode Sweep(stacks* stack, double tol, surface*& record, double* deviation) const;

  ZvGexaCurve* m_profile;
  ZvGexaCurve* m_path;
  ZvCoordinateSystem m_frame;
};

class ZvGexaPipeSurface : public ZvGexaSurface {
 public:
  ZvGexaPipeSurface() : m_spine(nullptr), m_radius(0) {}
  ~ZvGexaPipeSurface() override;
  ZvGexaPipeSurface(const ZvGexaPipeSurface&) = delete;
  ZvGexaPipeSurface& operator=(const ZvGexaPipeSurface&) = delete;

  // Copies the spine (the caller keeps and deletes its own) and keeps the radius; a failed copy
  // leaves the pipe unchanged.
  ZvResultCode Create(const ZvGexaCurve* spine, double radius);

  const ZvGexaCurve* GetSpine() const { return m_spine; }
  double GetRadius() const { return m_radius; }

  using ZvGexaSurface::MakeCopy;
  using ZvGexaSurface::MakeNurbs;

  // Moves the spine and multiplies the radius by the length the matrix gives the unit vector
  // along (1, 1, 1).
  ZvResultCode Transform(const rmatrix* matrix) override;
  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;
  ZvGexaSurfaceMinorType GetMinorType() const override { return kZvGexaSurfacePipe; }
  ZvResultCode GetTypeString(ZvStdString& text) const override;
  ZvResultCode MakeCopy(ZvGexaSurface*& copy) const override;
  // u: the spine's range; v: [0, 2 pi].
  ZvResultCode GetParameterRange(double& umin, double& umax, double& vmin,
                                 double& vmax) const override;
  bool NurbsParameterizationCorrect() const override { return false; }
  ZvResultCode MakeNurbs(stacks* stack, double tol, double umin, double umax, double vmin,
                         double vmax, surface*& record) const override;
  // The circle of the radius perpendicular to the spine at its start, swept along the spine,
  // inverted so that the normal faces away from the spine.
  ZvResultCode MakeNurbs(stacks* stack, double tol, surface*& record) const override;
  // The same form with the deviation its sweep measures.
  ZvResultCode MakeMeasuredNurbs(stacks* stack, double tol, surface*& record,
                                 double& deviation) const override;

 private:
  // The sweep that makes the pipe: the section circle in the frame at the start of the spine's
  // form made at tol.
  ZvResultCode MakeSweep(double tol, ZvGexaSweptSurface& swept) const;

  ZvGexaCurve* m_spine;
  double m_radius;
};

// The NURBS surface C1(u) + C2(v) - C2(start) over the two curves' NURBS forms (their products
// of weights, so exact for rational curves too), kept on `stack` in a new ZvGexaSURFACE that
// replaces what `out` held. 1001 when a curve's parameters are not those of its NURBS form.
ZvResultCode MakeSumSurface(stacks* stack, const ZvGexaCurve* c1, const ZvGexaCurve* c2,
                            double tol, ZvStdAutoPtr<ZvGexaSurface>& out);
