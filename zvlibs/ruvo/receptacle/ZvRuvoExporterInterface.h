// The one writer through which kernel objects leave the kernel on export: the export driver
// (ZvRuvoExport) calls it once per object. Every write answers a result code (1000 success; the
// warning 2352 when the object was written with problems); the defaults of the writes answer
// 1001 (reported), so an exporter overrides what it can write.
#pragma once
#include <cstdint>

#include "qk/QkVector3d.h"
#include "ZvCommon.h"
#include "ZvStdString.h"
#include "ZvStdVector.h"

class QkAssemblyInstance;
class QkAttribute;
class QkBrep;
class QkCurve;
class QkPolyBrep;
class QkSurface;
class ZvHeaderInfo;

class ZvRuvoExporterInterface {
 public:
  // The 3D tolerance the exporter writes with.
  explicit ZvRuvoExporterInterface(double tolerance) : m_tolerance(tolerance) {}
  // Copies only the tolerance.
  ZvRuvoExporterInterface(const ZvRuvoExporterInterface& other)
      : m_tolerance(other.m_tolerance) {}
  ZvRuvoExporterInterface& operator=(const ZvRuvoExporterInterface& other) {
    m_tolerance = other.m_tolerance;
    return *this;
  }
  virtual ~ZvRuvoExporterInterface() {}

  double GetTolerance() const { return m_tolerance; }

  // Opening and closing the output (1000).
  virtual ZvResultCode Prelude(const ZvStdString& fileName);
  virtual ZvResultCode Postlude();
  // The file header and the writing settings (nothing).
  virtual void SetHeader(const ZvHeaderInfo& header);
  virtual void SetLevel(int level);
  virtual void SetColor(int colour);
  virtual void SetStraightWriting(bool on);
  virtual void SetCircleWriting(bool on);
  // The point without attributes: the form with attributes, with none.
  virtual ZvResultCode WritePoint(const QkVector3d& point);
  virtual ZvResultCode WritePoint(const QkVector3d& point,
                                  const ZvStdVector<QkAttribute*>& attributes);
  virtual ZvResultCode WriteCoordinateSystem(const QkVector3d& origin, const QkVector3d& xAxis,
                                             const QkVector3d& yAxis, const QkVector3d& zAxis,
                                             const ZvStdVector<QkAttribute*>& attributes);
  virtual ZvResultCode WriteCurve(const QkCurve* curve);
  virtual ZvResultCode WriteSurface(const QkSurface* surface);
  // A one-face B-rep that stands for a trimmed surface.
  virtual ZvResultCode WriteTrimmedSurface(const QkBrep* brep);
  virtual ZvResultCode WriteBrep(const QkBrep* brep);
  virtual ZvResultCode WriteMesh(const QkPolyBrep* mesh);
  virtual ZvResultCode WriteAssemblyInstance(const QkAssemblyInstance* instance);

 private:
  double m_tolerance;
};
