// The simple receptacle: an import received as plain kernel arrays that the caller owns and
// passes in (points, curves, surfaces, B-reps, polygon B-reps, assembly instances; a null array
// means that kind is not wanted). It answers the queries from those arrays and the import
// options, and can merge trimmed surfaces and B-reps into fewer B-reps through a face sorter.
//
// Ownership: the arrays, the header record and a sorter given through the options stay the
// caller's; everything appended to the arrays becomes the caller's. What arrives for a kind
// whose array is missing is deleted (a point, curve or surface: 1000, as a kind not wanted; a
// B-rep or trimmed surface without a B-rep array: 1005). A sorter the receptacle makes itself
// is deleted with the receptacle, and only there.
#pragma once
#include <cstdint>

#include "qk/QkTArray.h"
#include "qk/QkVector3d.h"
#include "ZvCommon.h"
#include "ZvOptional.h"
#include "ZvRuvoFaceSorters.h"
#include "ZvRuvoReceptacleInterface.h"
#include "ZvStdAutoPtr.h"

class QkAssemblyInstance;
class QkCurve;
class QkPolyBrep;
class QkSurface;
class ZvHeaderInfo;
struct ZvImportOptions;

class ZvRuvoSimpleReceptacle : public ZvRuvoReceptacleInterface {
 public:
  // The override is present when the pointer is not null; no scale, trimmed surfaces not
  // sorted, solids whole, failed trims and B-reps salvaged, single curves not preserved; no
  // header, polygon B-reps, instances or sorter.
  ZvRuvoSimpleReceptacle(double* override3DTolerance, bool allSurfacesBeBreps, bool sortBreps,
                         QkTA<QkVector3d>* points, QkTA<QkCurve*>* curves,
                         QkTA<QkSurface*>* surfaces, QkTA<QkBrep*>* breps);
  // The same with the header record.
  ZvRuvoSimpleReceptacle(double* override3DTolerance, bool allSurfacesBeBreps, bool sortBreps,
                         ZvHeaderInfo& header, QkTA<QkVector3d>* points, QkTA<QkCurve*>* curves,
                         QkTA<QkSurface*>* surfaces, QkTA<QkBrep*>* breps);
  // Set from the options (SetOptions); no polygon B-reps in the first form.
  ZvRuvoSimpleReceptacle(const ZvImportOptions& options, ZvHeaderInfo& header,
                         QkTA<QkVector3d>* points, QkTA<QkCurve*>* curves,
                         QkTA<QkSurface*>* surfaces, QkTA<QkBrep*>* breps,
                         QkTA<QkAssemblyInstance*>* instances);
  ZvRuvoSimpleReceptacle(const ZvImportOptions& options, ZvHeaderInfo& header,
                         QkTA<QkVector3d>* points, QkTA<QkCurve*>* curves,
                         QkTA<QkSurface*>* surfaces, QkTA<QkBrep*>* breps,
                         QkTA<QkPolyBrep*>* polyBreps, QkTA<QkAssemblyInstance*>* instances);
  // Deletes the sorter it made itself; a given sorter stays the caller's.
  ~ZvRuvoSimpleReceptacle() override;
  ZvRuvoSimpleReceptacle(const ZvRuvoSimpleReceptacle&) = delete;
  ZvRuvoSimpleReceptacle& operator=(const ZvRuvoSimpleReceptacle&) = delete;

  // Tolerance override and scale, all surfaces be B-reps (absent: true), sorting of trimmed
  // surfaces and of B-reps (absent: false), the face sorter (absent: unchanged), solids whole
  // unless exploding is present and true, failed trims and B-reps salvaged (absent: true), and
  // single curves preserved only when that option is present and false.
  void SetOptions(const ZvImportOptions& options);

  bool ShouldMakePoints() const override { return m_points != nullptr; }
  bool ShouldMakeCurves() const override { return m_curves != nullptr; }
  bool ShouldMakeSurfaces() const override { return m_surfaces != nullptr; }
  bool ShouldMakeBreps() const override { return m_breps != nullptr; }
  bool ShouldAllSurfacesBeBreps() const override { return m_allSurfacesBeBreps; }
  bool ShouldAllSolidsBeSolids() const override { return m_allSolidsBeSolids; }
  bool ShouldMakeComponentsOfFailedTrim() const override { return m_makeComponentsOfFailedTrim; }
  bool ShouldMakeFacesOfFailedBrep() const override { return m_makeFacesOfFailedBrep; }
  bool ShouldPassExtendedCurves() const override { return false; }
  bool ShouldOverride3DTolerance(double& tolerance) const override;
  bool ShouldScale3DTolerance(double& factor) const override;
  bool ShouldPreserveSingleCurves() const override { return m_preserveSingleCurves; }

  using ZvRuvoReceptacleInterface::PassPoint;
  // Copies the header into the header record, when there is one.
  ZvResultCode PassHeader(const ZvHeaderInfo& header) override;
  // Appended to their arrays (the curve vector's elements are set to null); 1002 when an array
  // cannot grow (what was not appended is deleted).
  ZvResultCode PassPoint(const ZvAbstractIdentifier& id, const QkVector3d& point) override;
  ZvResultCode PassCurve(const ZvAbstractIdentifier& id,
                         ZvStdVector<QkBSplineCurve*>& curves) override;
  ZvResultCode PassSurface(const ZvAbstractIdentifier& id, QkSurface* surface) override;
  // Appended, or through the face sorter when trimmed surfaces or B-reps are sorted (the first
  // sorted one makes a blanked sorter when none was given).
  ZvResultCode PassTrimmedSurface(const ZvAbstractIdentifier& id, QkBrep* brep) override;
  // Through PassTrimmedSurface when B-reps are sorted, else appended.
  ZvResultCode PassBrep(const ZvAbstractIdentifier& id, QkBrep* brep) override;
  // Appended; without a polygon B-rep array it is deleted (1000).
  ZvResultCode PassPolyBrep(const ZvAbstractIdentifier& id, QkPolyBrep* polyBrep) override;
  // Appended; without an instance array taken apart into placed B-reps that come back to this
  // receptacle (the interface's default).
  ZvResultCode PassAssemblyInstance(const ZvAbstractIdentifier& id,
                                    QkAssemblyInstance* instance) override;

  // False.
  virtual bool ShouldAlwaysPassTopology() const { return false; }

 private:
  ZvOptional<double> m_override3DTolerance;
  ZvOptional<double> m_scale3DTolerance;
  bool m_allSurfacesBeBreps;
  bool m_sortBreps;
  bool m_sortTrimmedSurfaces;
  bool m_allSolidsBeSolids;
  bool m_makeComponentsOfFailedTrim;
  bool m_makeFacesOfFailedBrep;
  bool m_preserveSingleCurves;
  ZvHeaderInfo* m_header;
  QkTA<QkVector3d>* m_points;
  QkTA<QkCurve*>* m_curves;
  QkTA<QkSurface*>* m_surfaces;
  QkTA<QkBrep*>* m_breps;
  QkTA<QkPolyBrep*>* m_polyBreps;
  QkTA<QkAssemblyInstance*>* m_instances;
  ZvRuvoSimpleReceptacleFaceSorter* m_faceSorter;
  ZvStdAutoPtr<ZvRuvoSimpleReceptacleFaceSorter> m_ownedSorter;
};
