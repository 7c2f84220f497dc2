// The probes' view (ZvsatTopology.h) of what the library made of a body: the faces, loops,
// edges and vertices of Gexa B-reps and non-manifold B-reps, and Gexa curves as loose edges,
// their geometry evaluated through the Gexa objects themselves (their NURBS forms only where an
// object cannot evaluate itself).
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "ZvsatTopology.h"

class ZvGexaObject;
class ZvGexaCurve;
class ZvGexaSurface;
class ZvGexaShell;

// The shells of a B-rep (its open shells, then its closed ones) or of a non-manifold B-rep (its
// members' shells, then its own), each with the sense in which the body uses it; nothing for
// other objects.
void ZvsatGexaShells(const ZvGexaObject& object,
                     std::vector<std::pair<const ZvGexaShell*, bool>>& shells);

// Appends the topology of `object` (a B-rep, a non-manifold B-rep or a curve; other objects add
// nothing and answer false) to `view`, its items named after `name` and marked with `part`.
// The curves and surfaces are evaluated by themselves where they can, or with `nurbsForm`
// always through their NURBS forms (curves exact, surfaces within their face's tolerance).
// Distances beyond `limit` that an object's own search finds are searched again on its NURBS
// form, and the nearer is taken. The object must outlive the view.
bool ZvsatGexaBody(const ZvGexaObject& object, const std::string& name, int part, double limit,
                   bool nurbsForm, ZvsatTopology& view);

// The views of one Gexa curve from its start to its end, and of one Gexa surface with a sense.
std::unique_ptr<ZvsatCurveView> ZvsatGexaCurveView(const ZvGexaCurve* curve, bool nurbsForm);
std::unique_ptr<ZvsatSurfaceView> ZvsatGexaSurfaceView(const ZvGexaSurface* surface, bool sense,
                                                       double tolerance, double limit,
                                                       bool nurbsForm);
