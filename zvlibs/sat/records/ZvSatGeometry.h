// SAT geometry records: point, the surface and curve records with their bases, and the
// parameter-space curve record. A surface or curve record holds one definition by value and
// hands reading, writing and copying to it, after the geometric entity base's fields; the
// record's type word names both, so the definition writes no word of its own. The fields are
// public data members.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvSatCurveDefs.h"
#include "ZvSatSurfaceDefs.h"
#include "ZvSatTopology.h"
#include "ZvSatValues.h"

// "point": a position.
class ZvSatEntityPoint : public ZvSatGeomEntityBase {
  ZV_SAT_TOPOLOGY_ENTITY_DECLARE(ZvSatEntityPoint, ZvSatGeomEntityBase, kZvSatTagEntityPoint,
                                 "point")
  ZvResultCode Read(ZvSatAbstractInput& input) override;
  ZvResultCode Write(ZvSatAbstractOutput& output) const override;
  ZvResultCode CopyTo(ZvSatEntityPoint* target) const;

  ZvSatPosition m_position;
};

// "surface": base of the surface records, no fields of its own.
class ZvSatEntitySurface : public ZvSatGeomEntityBase {
  ZV_SAT_TOPOLOGY_ENTITY_DECLARE(ZvSatEntitySurface, ZvSatGeomEntityBase, kZvSatTagEntitySurface,
                                 "surface")
  ZvResultCode CopyTo(ZvSatEntitySurface* target) const;
};

// "curve": base of the curve records, no fields of its own.
class ZvSatEntityCurve : public ZvSatGeomEntityBase {
  ZV_SAT_TOPOLOGY_ENTITY_DECLARE(ZvSatEntityCurve, ZvSatGeomEntityBase, kZvSatTagEntityCurve,
                                 "curve")
  ZvResultCode CopyTo(ZvSatEntityCurve* target) const;
};

// A surface or curve record holding one definition.
#define ZV_SAT_DEFINITION_RECORD(Class, Base, Tag, Word, Definition) \
  class Class : public Base {                                        \
    ZV_SAT_TOPOLOGY_ENTITY_DECLARE(Class, Base, Tag, Word)           \
    ZvResultCode Read(ZvSatAbstractInput& input) override;           \
    ZvResultCode Write(ZvSatAbstractOutput& output) const override;  \
    ZvResultCode CopyTo(Class* target) const;                        \
                                                                     \
    Definition m_definition;                                         \
  }

ZV_SAT_DEFINITION_RECORD(ZvSatEntityPlane, ZvSatEntitySurface, kZvSatTagEntityPlane,
                         "plane-surface", ZvSatSurfacePlane);
ZV_SAT_DEFINITION_RECORD(ZvSatEntitySphere, ZvSatEntitySurface, kZvSatTagEntitySphere,
                         "sphere-surface", ZvSatSurfaceSphere);
ZV_SAT_DEFINITION_RECORD(ZvSatEntityCone, ZvSatEntitySurface, kZvSatTagEntityCone, "cone-surface",
                         ZvSatSurfaceCone);
ZV_SAT_DEFINITION_RECORD(ZvSatEntityTorus, ZvSatEntitySurface, kZvSatTagEntityTorus,
                         "torus-surface", ZvSatSurfaceTorus);
ZV_SAT_DEFINITION_RECORD(ZvSatEntitySpline, ZvSatEntitySurface, kZvSatTagEntitySpline,
                         "spline-surface", ZvSatSurfaceSpline);
ZV_SAT_DEFINITION_RECORD(ZvSatEntityStraight, ZvSatEntityCurve, kZvSatTagEntityStraight,
                         "straight-curve", ZvSatCurveStraight);
ZV_SAT_DEFINITION_RECORD(ZvSatEntityEllipse, ZvSatEntityCurve, kZvSatTagEntityEllipse,
                         "ellipse-curve", ZvSatCurveEllipse);
ZV_SAT_DEFINITION_RECORD(ZvSatEntityIntcurve, ZvSatEntityCurve, kZvSatTagEntityIntcurve,
                         "intcurve-curve", ZvSatCurveIntcurve);

#undef ZV_SAT_DEFINITION_RECORD

// "pcurve": form 0 carries its own definition; any other form refers to another record and
// carries two reals (from version 105; reading below 105 sets them to 0). The fields of both
// forms are held, copied and renumbered; only those of the current form are read and written.
class ZvSatEntityPcurve : public ZvSatGeomEntityBase {
  ZV_SAT_TOPOLOGY_ENTITY_DECLARE(ZvSatEntityPcurve, ZvSatGeomEntityBase, kZvSatTagEntityPcurve,
                                 "pcurve")
  ZvResultCode Read(ZvSatAbstractInput& input) override;
  ZvResultCode Write(ZvSatAbstractOutput& output) const override;
  ZvResultCode RenumberSatPointers(const ZvSatRenumberer& renumberer) override;
  ZvResultCode CopyTo(ZvSatEntityPcurve* target) const;

  int32_t m_form = 0;
  ZvSatPcurveBase m_definition;
  int32_t m_reference = -1;
  double m_firstReal = 0.0;
  double m_secondReal = 0.0;
};
