// Repairs of the surfaces under loops: turning a sphere or torus so that its parameter seam
// lies away from the widest loop, measuring the parameter range a loop covers on them, the
// import's own frames for spheres whose poles lie near their faces' edges and for periodic
// surfaces whose seams pass a hair beside their faces' vertices, and face tolerances raised to
// cover the distance between loops and surfaces.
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
// longitudes that the widest model-space loop leaves free, and drops the parameter-space loops.
// A loop whose range cannot be found gives up the realignment (1000, nothing changed). Every
// loop must have a model-space curve.
ZvResultCode RealignSphere(ZvGexaTrimmedSurface* trimmed, ZvGexaSphere* sphere);
// The axes that the choice of a sphere's frame weighs for the unit directions (seen from the
// centre) of samples along a face's edges (edge i's from `firsts[i]` to `firsts[i + 1]`) and of
// its vertices (`corners`): the mean direction along the edges (each stretch between samples
// weighed by its length), and for pairs of up to 16 of the corners and at most 48 of the
// samples (as many from each edge at even steps through its samples, or the middle one of as
// many edges) the pair's bisectors and the normal of their great circle. Nothing but the
// directions and their order decides them, so the same face placed, turned or mirrored gives
// the same axes placed, turned or mirrored with it (a mirror may turn one round, which leaves
// its poles where they were).
ZvResultCode SpherePoleCandidates(const ZvStdVector<point>& directions,
                                  const ZvStdVector<uint32_t>& firsts,
                                  const ZvStdVector<point>& corners, ZvStdVector<point>& axes);
// Turns the sphere's frame about its centre, where a pole lies nearer the points (samples of the
// face's edges, seen from the centre, as above) than 10 degrees, so that both poles lie as far
// from them as the candidate axes allow, the first of the farthest within rounding; the seam
// runs through the middle of the widest gap of their longitudes about the new poles (of gaps
// equally wide, the one the points list first). The same points in another parameterisation,
// whose degenerate rows keep clear of the face's edges; chosen by the face alone, so it turns
// and mirrors with it. `turned` says whether the frame changed: the file's frame stays where no
// candidate clears the points farther, or a point lies at the centre.
ZvResultCode ClearSpherePoles(ZvGexaSphere* sphere, const ZvStdVector<point>& points,
                              const ZvStdVector<uint32_t>& firsts,
                              const ZvStdVector<point>& corners, bool& turned);
// The import's own frame for the face's surface (`surface`, the face's own copy, under any
// parameter wrappers), from one sampling of its loops (each edge curve at 65 points of its
// range, and the edges' vertices and the vertex uses). First a sphere's poles, where they lie
// near the edges: turned as above. Then the seam of a periodic surface (the half-plane from the
// axis where u = 0 of a circular cylinder or cone or of a torus, a sphere's half meridian),
// turned about its axis where it passes a vertex closer than five tolerances without passing
// through it, crossing an edge near the vertex or running alongside one; and a torus's seam
// round its tube likewise round the tube. It goes through the vertex itself where the seam lies
// within the rounding of the writer's numbers of it (a millionth of a radian), else to the
// middle of the widest gap between the vertices' bearings where that lies outside the face (for
// a face that spans more than half a turn, the middle of the widest gap its edges leave round
// the axis), else through a vertex: first, where the face does not close round its axis, the
// first in the face's order of those at its edge round the axis, which leave all of the face on
// one side of the seam (but a sliver within the tolerance); then, cutting the face, the vertex
// that begins the vertices' gap, then the first vertex in the face's order; whichever first
// keeps clear of them all (see the source for what passing through takes). Where none keeps
// clear, the file's seam stays. The same points in another parameterisation, chosen by the face
// alone beyond the file's rounding. The tolerance is the larger of `tolerance` (the working
// tolerance of the face's B-rep) and those of the face's edges. A face whose loops use an edge
// twice (the file's seam) keeps its frame, one with a vertex use (the file's pole) its sphere's
// poles; a face of another kind, or whose poles and seam keep clear, keeps it too. `turned` says
// whether the frame changed.
ZvResultCode ClearPolesAndSeam(const ZvGexaSolidComponents& store, const ZvGexaSolidFace& face,
                               ZvGexaSurface* surface, double tolerance, bool& turned);
// The same for the pieces of the trimmed surface's model-space loops (each piece's start a
// vertex; a piece of no length a pole, two that run along each other a seam), at a tolerance of
// at least a millionth of their size; a loop without a model-space curve leaves the frame as it
// is.
ZvResultCode ClearPolesAndSeam(const ZvGexaTrimmedSurface& trimmed, ZvGexaSurface* surface,
                               double tolerance, bool& turned);
// Raises the tolerance of each face whose surface can measure distances to twice the largest
// distance of its loops' points from the surface, when that is above 1e-6; a tolerance is never
// lowered. `distance` reads 0 afterwards.
ZvResultCode FindMaxLoopDistanceToFace(const ZvGexaSolidComponents& store, double& distance);
