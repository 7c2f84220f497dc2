// Repairs of the surfaces under loops: turning a sphere or torus so that its parameter seam
// lies away from the widest loop, measuring the parameter range a loop covers on them, and face
// tolerances raised to cover the distance between loops and surfaces.
#pragma once
#include "ZvGexaSolidComponents.h"
#include "ZvGexaSphere.h"
#include "ZvGexaTorus.h"
#include "ZvGexaTrimmedSurface.h"

// The longitude range (over the period 0 .. 2 pi) and the latitude range (within -pi/2 .. pi/2)
// of samples of the model-space loop on the sphere; points within 0.001 of a pole add no
// longitude.
ZvResultCode FindSphereLoopBox(const ZvGexaSphere* sphere, const ZvGexaCurve* loop, double& u0,
                               double& u1, double& v0, double& v1);
// The same measure on a torus.
ZvResultCode FindTorusLoopBox(const ZvGexaTorus* torus, const ZvGexaCurve* loop, double& u0,
                              double& u1, double& v0, double& v1);
// Realigns the sphere under the trimmed surface so that its seam runs through the middle of the
// longitudes that the widest model-space loop leaves free, and drops the parameter-space loops. A loop whose range cannot be found gives up the realignment (1000,
// nothing changed). Every loop must have a model-space curve.
ZvResultCode RealignSphere(ZvGexaTrimmedSurface* trimmed, ZvGexaSphere* sphere);
// Raises the tolerance of each face whose surface can measure distances to twice the largest
// distance of its loops' points from the surface, when that is above 1e-6; a tolerance is never
// lowered. `distance` reads 0 afterwards.
ZvResultCode FindMaxLoopDistanceToFace(const ZvGexaSolidComponents& store, double& distance);
