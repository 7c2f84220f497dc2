// Registration of the record classes with the type-word factories, one function per family of
// record classes. Each factory calls its families in the order of its word table.
#pragma once
#include "ZvCommon.h"
#include "ZvFactory.h"
#include "ZvSatRecord.h"

// Entity factory: geometric entity root, transform, topology and geometry entity records.
ZvResultCode ZvSatRegisterTopologyRecords(ZvFactory<ZvSatEntityBase>& factory);
// Entity factory: the attribute records.
ZvResultCode ZvSatRegisterAttributeRecords(ZvFactory<ZvSatEntityBase>& factory);

// Subtype factory: intcurve subtypes, then spline-surface subtypes, then pcurve subtypes.
ZvResultCode ZvSatRegisterIntcurveSubtypes(ZvFactory<ZvSatSubtype>& factory);
ZvResultCode ZvSatRegisterSurfaceSubtypes(ZvFactory<ZvSatSubtype>& factory);
ZvResultCode ZvSatRegisterPcurveSubtypes(ZvFactory<ZvSatSubtype>& factory);

// The nested-definition factories.
ZvResultCode ZvSatRegisterCurveDefinitions(ZvFactory<ZvSatCurveBase>& factory);
ZvResultCode ZvSatRegisterSurfaceDefinitions(ZvFactory<ZvSatSurfaceBase>& factory);
ZvResultCode ZvSatRegisterBlendSupports(ZvFactory<ZvSatBlendSupportBase>& factory);
ZvResultCode ZvSatRegisterBoundaryGeoms(ZvFactory<ZvSatBoundaryGeomBase>& factory);
ZvResultCode ZvSatRegisterVarRadii(ZvFactory<ZvSatVarRadius>& factory);
