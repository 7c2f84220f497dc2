// The hand-over from the solid conversions to the trimmed-surface conversion (one-face kernel
// B-reps from Gexa trimmed surfaces).
#pragma once
#include "ZvCommon.h"
#include "ZvStdVector.h"

class QkBrep;
class QkTopology;
class ZvAbstractIdentifier;
class ZvGexaObjectToRuvo;
class ZvGexaToRuvo;
class ZvGexaTrimmedSurface;

// The worker's conversion of one trimmed surface into a one-face B-rep.
ZvResultCode ZvRuvoConvertOneFace(ZvGexaObjectToRuvo& worker, const ZvGexaTrimmedSurface* trimmed,
                                  QkBrep*& result);
// The driver's conversion of a face of an exploded solid (with the sphere realignment retry).
ZvResultCode ZvRuvoConvertFallbackFace(ZvGexaToRuvo& driver, const ZvGexaTrimmedSurface* trimmed,
                                       QkBrep*& result);
// The driver's nested conversion of a trimmed surface (a loose face), appended to `out`.
ZvResultCode ZvRuvoConvertLooseFace(ZvGexaToRuvo& driver, const ZvGexaTrimmedSurface* trimmed,
                                    ZvStdVector<QkTopology*>& out, const ZvAbstractIdentifier* id);
