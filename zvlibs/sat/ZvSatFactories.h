// The eight type-word factories of one SAT input.
#pragma once
#include "ZvCommon.h"
#include "ZvFactory.h"
#include "ZvSatRecord.h"

class ZvSatObjectFactories {
 public:
  ZvSatObjectFactories() = default;
  // Deletes the prototypes (out of line: the family roots are complete only there).
  ~ZvSatObjectFactories();
  ZvSatObjectFactories(const ZvSatObjectFactories&) = delete;
  ZvSatObjectFactories& operator=(const ZvSatObjectFactories&) = delete;

  // Creates the set when the pointer is null.
  static ZvResultCode EnsureCreated(ZvSatObjectFactories*& factories);

  // Entity record for a word; a word that no class is registered for becomes an unknown record
  // around the record of the nearest registered word after stripping leading parts.
  ZvResultCode CreateEntity(const ZvStdString& word, ZvSatEntityBase*& out);
  // Subtype for a word; an unknown word gives an unknown subtype keeping the word.
  ZvResultCode CreateSubtype(const ZvStdString& word, ZvSatSubtype*& out);
  // "null_surface" / "null_curve": no object and 1000. Other unknown words: 1001.
  ZvResultCode CreateSurface(const ZvStdString& word, ZvSatSurfaceBase*& out);
  ZvResultCode CreateCurve(const ZvStdString& word, ZvSatCurveBase*& out);
  ZvResultCode CreatePcurve(const ZvStdString& word, ZvSatPcurveBase*& out);
  ZvResultCode CreateBlendSupport(const ZvStdString& word, ZvSatBlendSupportBase*& out);
  ZvResultCode CreateBoundaryGeom(const ZvStdString& word, ZvSatBoundaryGeomBase*& out);
  ZvResultCode CreateVarRadius(const ZvStdString& word, ZvSatVarRadius*& out);

 private:
  ZvFactory<ZvSatSubtype> m_subtypes;
  ZvFactory<ZvSatSurfaceBase> m_surfaces;
  ZvFactory<ZvSatCurveBase> m_curves;
  ZvFactory<ZvSatPcurveBase> m_pcurves;
  ZvFactory<ZvSatEntityBase> m_entities;
  ZvFactory<ZvSatBlendSupportBase> m_blendSupports;
  ZvFactory<ZvSatBoundaryGeomBase> m_boundaryGeoms;
  ZvFactory<ZvSatVarRadius> m_varRadii;
};
