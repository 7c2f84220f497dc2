// The steps of an import after the read, each on its own: the scale from the file's units to
// the host's, the layer names handed to the host, and the scaling of what was read with the
// repairs scaling needs.
#pragma once
#include <cstdint>

#include "qk/QkTArray.h"
#include "qk/QkVector3d.h"
#include "ZvCommon.h"

class QkBrep;
class QkContext;
class QkCurve;
class QkSurface;
class ZvHeaderInfo;

// The scale an import applies: `userScale`, times the header's factor and the ratio of the
// file's unit to the target unit when the header carries units and `targetUnits` is not 10.
// `fileUnits` receives the header's unit, 10 when it has none.
double ZvImportScale(int32_t targetUnits, double userScale, const ZvHeaderInfo& header,
                     int32_t& fileUnits);

// The header's layer names, 0 to 1000, as buffers of the context's pool at their numbers in
// `layerNames` (grown as needed, gaps null). Other numbers are skipped; a name that cannot be
// stored is reported (1002) and left out.
void ZvCopyLayerNames(const QkContext& context, const ZvHeaderInfo& header,
                      QkTA<char*>& layerNames);

// True when the scale differs from 1 enough to be applied: |s - 1| >= (|s| + 1) 1e-12.
bool ZvScaleIsApplied(double scale);

// Scales B-reps, points, curves and surfaces (null lists skipped) by `scale` about the origin.
// Each B-rep's tolerance is then kept between 1e-8 and 1e-3 of its box diagonal (set to 1e-6,
// or 1e-5, of it when outside), its edge, face and vertex flags are cleared with the face
// attribute 311, and its regions are marked again: the infinite one and every cavity void, the
// others material. The kernel's code at the first failure (what came before stays scaled).
ZvResultCode ZvScaleImportedObjects(double scale, QkTA<QkBrep*>& breps,
                                    QkTA<QkVector3d>* points, QkTA<QkCurve*>* curves,
                                    QkTA<QkSurface*>* surfaces);
