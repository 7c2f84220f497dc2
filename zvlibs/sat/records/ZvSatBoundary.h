// The boundaries of a vertex blend: circle, pcurve, plane and degenerate boundary geometries,
// each read and written as a nested definition (type word, then fields), and the holder that a
// vertex blend keeps each one in.
//
// The fields are public data members. Classes that own nested objects cannot be copied by
// construction or assignment (a copy can fail): they are copied with MakeCopy or CopyTo.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvSatBSpline.h"
#include "ZvSatRecord.h"
#include "ZvSatSurfaceDefs.h"
#include "ZvSatValues.h"
#include "ZvStdString.h"

// Root of the boundaries: the fields of every boundary, which each class reads and writes first.
// In a version-105 stream a legacy real comes first, and when it is not 0 no other of these
// fields follows. Write ends them with a line break. Never created on its own ("boundary_geom"
// is not a registered word).
class ZvSatBoundaryGeomBase {
  ZV_SAT_DEFINITION_ROOT_PROTOCOL(ZvSatBoundaryGeomBase, kZvSatTagBoundaryGeomBase, "boundary_geom")
  ZvSatBoundaryGeomBase() = default;
  ZvSatBoundaryGeomBase(const ZvSatBoundaryGeomBase&) = default;
  ZvSatBoundaryGeomBase& operator=(const ZvSatBoundaryGeomBase&) = default;
  virtual ~ZvSatBoundaryGeomBase() = default;

  double m_legacyReal = 0.0;  // version 105 only
  bool m_cross = false;       // "non_cross" / "cross"
  ZvSatVector m_vector;
  bool m_smooth1 = false;  // "non_smooth" / "smooth"
  bool m_smooth2 = false;  // "non_smooth" / "smooth"
  double m_real = 0.0;
};

#define ZV_SAT_BOUNDARY_PROTOCOL(Class)                                   \
 public:                                                                  \
  ZvSatTypeTag GetType() const override;                                  \
  const char* GetTypeName() const override;                               \
  ZvResultCode Create(ZvSatBoundaryGeomBase*& out) const override;        \
  ZvResultCode MakeCopy(ZvSatBoundaryGeomBase*& out) const override;      \
  bool CanSafelyCastToType(ZvSatTypeTag tag) const override;              \
  ZvResultCode Read(ZvSatAbstractInput& input) override;                  \
  ZvResultCode Write(ZvSatAbstractOutput& output) const override;         \
  ZvResultCode CopyTo(Class* target) const;                               \
  /* Never a record of the table: always null. */                         \
  static const Class* Get(const ZvSatFile& file, int index);

// "circle": a boundary curve and, from version 200, a kind word with the kind's fields, the
// parameter range and the sense. Between versions 106 and 199 it fails (1001) after its curve.
class ZvSatBoundaryGeomCircle : public ZvSatBoundaryGeomBase {
  ZV_SAT_BOUNDARY_PROTOCOL(ZvSatBoundaryGeomCircle)
  ZvSatBoundaryGeomCircle() = default;
  ~ZvSatBoundaryGeomCircle() override;
  ZvSatBoundaryGeomCircle(const ZvSatBoundaryGeomCircle&) = delete;
  ZvSatBoundaryGeomCircle& operator=(const ZvSatBoundaryGeomCircle&) = delete;

  ZvSatCurveBase* m_curve = nullptr;  // owned, may be null
  ZvStdString m_kind;                 // "cylinder", "torus", "pipe", "given_twist" ...
  ZvSatPosition m_kindPosition;       // kind "torus"
  ZvSatBSplineCurve* m_pipeCurve = nullptr;  // kind "pipe"; owned, may be null
  bool m_pipeForward = false;                // kind "pipe": "reversed" / "forward"
  double m_pipeReal = 0.0;                   // kind "pipe"
  ZvSatVector m_twist1;                      // kind "given_twist"
  ZvSatVector m_twist2;                      // kind "given_twist"
  double m_startParameter = 0.0;
  double m_endParameter = 0.0;
  bool m_forward = false;  // "reversed" / "forward"
};

// "pcurve": a support surface with a parameter-space curve on it.
class ZvSatBoundaryGeomPcurve : public ZvSatBoundaryGeomBase {
  ZV_SAT_BOUNDARY_PROTOCOL(ZvSatBoundaryGeomPcurve)
  ZvSatBoundaryGeomPcurve() = default;
  ~ZvSatBoundaryGeomPcurve() override;
  ZvSatBoundaryGeomPcurve(const ZvSatBoundaryGeomPcurve&) = delete;
  ZvSatBoundaryGeomPcurve& operator=(const ZvSatBoundaryGeomPcurve&) = delete;

  int32_t m_legacyInt = 0;                // version 105 only
  ZvSatSurfaceBase* m_surface = nullptr;  // owned, may be null
  ZvSatBSplineCurve* m_pcurve = nullptr;  // owned, dimension 2, may be null
  bool m_forward = false;                 // "reversed" / "forward"
  double m_real = 0.0;
};

// "plane": a vector, two reals and a curve.
class ZvSatBoundaryGeomPlane : public ZvSatBoundaryGeomBase {
  ZV_SAT_BOUNDARY_PROTOCOL(ZvSatBoundaryGeomPlane)
  ZvSatBoundaryGeomPlane() = default;
  ~ZvSatBoundaryGeomPlane() override;
  ZvSatBoundaryGeomPlane(const ZvSatBoundaryGeomPlane&) = delete;
  ZvSatBoundaryGeomPlane& operator=(const ZvSatBoundaryGeomPlane&) = delete;

  ZvSatVector m_planeVector;
  double m_planeReal1 = 0.0;
  double m_planeReal2 = 0.0;
  ZvSatCurveBase* m_curve = nullptr;  // owned, may be null
};

// "deg": a degenerate boundary, a position and two vectors.
class ZvSatBoundaryGeomDegenerate : public ZvSatBoundaryGeomBase {
  ZV_SAT_BOUNDARY_PROTOCOL(ZvSatBoundaryGeomDegenerate)

  ZvSatPosition m_position;
  ZvSatVector m_vector1;
  ZvSatVector m_vector2;
};

#undef ZV_SAT_BOUNDARY_PROTOCOL

// The holder of one boundary in a vertex blend's list. It owns nothing by itself: its copies
// share the pointer, and the boundary is released only by Destory. The vertex blend that keeps
// holders releases and copies their boundaries.
class ZvSatBoundaryGeomWrapper {
 public:
  ZvSatBoundaryGeomWrapper() = default;

  ZvSatBoundaryGeomBase* Get() { return m_geom; }
  const ZvSatBoundaryGeomBase* Get() const { return m_geom; }
  // Deletes the held boundary, if any; the holder is then empty.
  void Destory();
  // Holds the boundary instead of the one held (which is deleted).
  void Set(ZvSatBoundaryGeomBase* geom);
  // Hands the held boundary out; the holder is then empty and nothing is deleted.
  ZvSatBoundaryGeomBase* Release();

  // Destroys the held boundary, then reads one nested boundary (type word and fields). A
  // boundary made before its fields failed stays held.
  ZvResultCode Read(ZvSatAbstractInput& input);
  // An empty holder fails with 1001 and writes nothing.
  ZvResultCode Write(ZvSatAbstractOutput& output) const;

 private:
  ZvSatBoundaryGeomBase* m_geom = nullptr;
};
