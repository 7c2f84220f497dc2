// Frames and transforms: ZvCoordinateSystem, an origin and three unit axes, and the small free
// functions that make and combine the NURBS library's matrix, curve and surface records.
//
// A frame set by any setter satisfies the frame rule: its axes are unit vectors whose pairwise
// dot products lie within 1e-6 of 0, and z points the way of x × y. (Two vectors point the same
// way when, in the first of the components x, y, z in which both exceed 1e-8 in size, their
// components have the same sign; when there is no such component, they do not.)
//
// Transforms are 4 x 4 matrices in homogeneous form: the upper-left 3 x 3 block is the linear
// part, column 3 the translation, and element [3][3] the weight that transformed coordinates
// are divided by. A matrix without element storage is unset and acts as the identity.
#pragma once
#include "ZvCommon.h"
#include "ZvGexaNurbs.h"

class ZvCoordinateSystem {
 public:
  // The standard global frame until a setter is called.
  ZvCoordinateSystem();

  const point& GetOrigin() const { return m_origin; }
  const point& GetXAxis() const { return m_x; }
  const point& GetYAxis() const { return m_y; }
  const point& GetZAxis() const { return m_z; }

  // Stores the four values and normalises the axes. A library failure gives its code, a frame
  // that breaks the frame rule 1001; the frame keeps what was computed so far.
  ZvResultCode SetSystem(const point& origin, const point& x, const point& y, const point& z);
  // z = x × y.
  ZvResultCode SetSystem(const point& origin, const point& x, const point& y);
  // z along the normal; x and y are chosen (1001 for a zero normal).
  ZvResultCode SetSystemNormal(const point& origin, const point& normal);
  // z along the normal, x along xDirection, y = z × x.
  ZvResultCode SetSystemNormal(const point& origin, const point& normal, const point& xDirection);
  // As the three-axis form, but a y that is not perpendicular to x is corrected.
  ZvResultCode SetSystemTolerantly(const point& origin, const point& x, const point& y);
  // The given origin with the axes (1,0,0), (0,1,0), (0,0,1).
  ZvResultCode SetStandardSystem(const point& origin);
  ZvResultCode SetStandardGlobalSystem();
  // Negates the y and z axes.
  ZvResultCode FlipSystem();

  // origin + a·x + b·y + c·z.
  void LocalToGlobal(double a, double b, double c, point& global) const;
  // The coordinates of a point in the frame.
  ZvResultCode GlobalToLocal(const point& global, double& a, double& b, double& c) const;
  // a·x + b·y + c·z.
  void LocalVectorToGlobal(double a, double b, double c, point& global) const;
  // The local coordinates of the point origin + v.
  ZvResultCode GlobalVectorToLocal(const point& v, double& a, double& b, double& c) const;
  // The foot of p on the frame's XY plane along z.
  void ProjectToXYPlane(const point& p, point& foot) const;
  // The local x and y of p.
  ZvResultCode ProjectToXYPlane(const point& p, double& a, double& b) const;
  // Angle (degrees, -180 to 180) about z from x, distance from the z axis, height along z.
  ZvResultCode GlobalToLocalCylindrical(const point& p, double& angle, double& radius,
                                        double& height) const;
  ZvResultCode GetXYCircleAngle(const point& p, double& angle) const;
  // The signed height of p over the frame's XY plane.
  double DistanceAlongZAxis(const point& p) const;

  // Moves the frame by the matrix and gives the scale along each axis (a mirroring matrix
  // gives a negative sz). 1001 when the moved axes cannot be made a frame again.
  ZvResultCode Transform(const rmatrix* matrix, double& sx, double& sy, double& sz);
  // The same for a uniformly scaling matrix (else 1001, the frame already moved).
  ZvResultCode Transform(const rmatrix* matrix, double& scale);
  // The same for a rigid matrix (else 1001, the frame already moved).
  ZvResultCode Transform(const rmatrix* matrix);

  // New matrices on the stack: the rigid motion that carries this frame onto `other`, and back.
  ZvResultCode MakeTransformTo(stacks* stack, const ZvCoordinateSystem& other,
                               rmatrix*& matrix) const;
  ZvResultCode MakeTransformFrom(stacks* stack, const ZvCoordinateSystem& other,
                                 rmatrix*& matrix) const;
  // The point with global coordinates (a, b, c) goes to the point with local coordinates
  // (a, b, c); the second is the inverse motion.
  ZvResultCode LocalToGlobalTransform(stacks* stack, rmatrix*& matrix) const;
  ZvResultCode GlobalToLocalTransform(stacks* stack, rmatrix*& matrix) const;

 private:
  bool AxesMakeSystem() const;
  ZvResultCode NormaliseAxes();
  // base + a·x + b·y + c·z.
  void Combine(const point& base, double a, double b, double c, point& out) const;

  point m_origin;
  point m_x;
  point m_y;
  point m_z;
};

point ZvMakePoint(double x, double y, double z);
point ZvMakeVector(double x, double y, double z);
double Distance(const point& p, const point& q);
// The sign test of the frame rule: a and b point the same way.
bool ZvPointsSameWay(const point& a, const point& b);

// Empty records from the stack (1002 when it is exhausted).
ZvResultCode MakeRawTransform(stacks* stack, rmatrix*& matrix);
// Moves `frame` by a uniformly scaling matrix that may mirror, giving its positive scale (and,
// when asked, whether the matrix mirrors); a mirroring matrix leaves the frame right-handed with
// its z axis against the mirrored one (as ZvCoordinateSystem::Transform does). 1001 for another
// matrix, the frame already moved.
ZvResultCode TransformFrameMirrorable(const rmatrix* matrix, ZvCoordinateSystem& frame,
                                      double& scale, bool* mirrored = nullptr);
ZvResultCode MakeRawCurve(stacks* stack, curve*& record);
ZvResultCode MakeRawSurface(stacks* stack, surface*& record);
// A square matrix with storage becomes the identity (anything else ends the process).
void IdentityMatrix(rmatrix& matrix);
// A new uniform scaling matrix; the scale lives in the weight [3][3] = 1 / scale, exactly 1
// when the scale is within 1e-12 of 1. A scale of 0 gives 1005.
ZvResultCode MakeScalingTransform(stacks* stack, double scale, rmatrix*& matrix);
// a becomes b · a (a point moved by the new a is moved by the old a first, then by b). An unset
// a gives 1005; matrices of different sizes give 1001.
ZvResultCode TransformTransform(rmatrix& a, const rmatrix* b);
// The same, or a copy of b (4 x 4 storage from the stack) when a is unset.
ZvResultCode TransformTransform(rmatrix& a, const rmatrix* b, stacks* stack);
// The linear part applied to a direction (the translation is not used).
void TransformVector(const rmatrix* matrix, point& v);
// The same, then the new length, and v normalised.
void TransformVector(const rmatrix* matrix, point& v, double& length);
