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
// Turns the sphere's frame about its centre, where a pole lies nearer the points (seen from the
// centre) than 10 degrees, so that both poles lie as far from them as the points leave room for
// and the seam runs through the middle of the widest gap of their longitudes about the new
// poles: the same points in another parameterisation, whose degenerate rows keep clear of the
// face's edges. `turned` says whether the frame changed (it stays when no axis lies farther).
ZvResultCode ClearSpherePoles(ZvGexaSphere* sphere, const ZvStdVector<point>& points, bool& turned);
// The same for the points of the edges and vertex uses of the face's loops, each edge curve at 65
// points of its range.
ZvResultCode ClearSpherePoles(const ZvGexaSolidComponents& store, const ZvGexaSolidFace& face,
                              ZvGexaSphere* sphere, bool& turned);
// The same for the model-space loops of the trimmed surface; a loop without one leaves the frame
// as it is.
ZvResultCode ClearSpherePoles(const ZvGexaTrimmedSurface& trimmed, ZvGexaSphere* sphere,
                              bool& turned);
// Raises the tolerance of each face whose surface can measure distances to twice the largest
// distance of its loops' points from the surface, when that is above 1e-6; a tolerance is never
// lowered. `distance` reads 0 afterwards.
ZvResultCode FindMaxLoopDistanceToFace(const ZvGexaSolidComponents& store, double& distance);
