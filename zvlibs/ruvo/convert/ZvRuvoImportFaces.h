// The last step of the import's trimming: a set-up surface and its cleaned loops made into a
// checked one-face B-rep through the trimming pipelines, with the UV loops the parameter-space
// method builds.
#pragma once
#include <cstdint>

#include "qk/QkExtent2d.h"
#include "ZvCommon.h"
#include "ZvRuvoContext.h"
#include "ZvRuvoSurface.h"
#include "ZvRuvoTrimLoop3d.h"
#include "ZvStdVector.h"

class QkBSplineCurve;
class QkBrep;

// One parameter-space loop: kernel UV curves in running order, owned until handed on.
class ZvRuvoImportUVLoop : public ZvNewDelete {
 public:
  ZvRuvoImportUVLoop() {}
  ~ZvRuvoImportUVLoop();
  ZvRuvoImportUVLoop(const ZvRuvoImportUVLoop&) = delete;
  ZvRuvoImportUVLoop& operator=(const ZvRuvoImportUVLoop&) = delete;

  // Takes the curves (the list is emptied); 1002 with the list untouched.
  ZvResultCode SetupTrimLoop(ZvStdVector<QkBSplineCurve*>& curves);
  // The natural domain's four sides as straight UV curves, counter-clockwise from (umin, vmin).
  ZvResultCode SetupNaturalOuterTrimLoop(const QkContext& context, const QkExtent2d& domain);
  // Whether the loop is a rectangle of straight iso-parameter lines (within `tolerance`), and
  // its box.
  bool TestForIsoRectangle(double tolerance) const;
  QkExtent2d IsoRectangleBounds() const;

  ZvStdVector<QkBSplineCurve*>& GetCurves() { return m_curves; }

 private:
  ZvStdVector<QkBSplineCurve*> m_curves;
};

// Both take the surface (released from `surface`, which is deleted) and the loops' curves on
// every path; the loops are deleted and the list emptied. On 1000 `brep` holds the new B-rep.
ZvResultCode ZvRuvoMakeModelSpaceFace(ZvRuvoContext& context, ZvRuvoSurface* surface,
                                      ZvStdVector<ZvRuvoTrimLoop3d*>& loops, bool ordered,
                                      bool oriented, QkBrep*& brep);
ZvResultCode ZvRuvoMakeParameterSpaceFace(ZvRuvoContext& context, ZvRuvoSurface* surface,
                                          ZvStdVector<ZvRuvoImportUVLoop*>& loops, bool ordered,
                                          bool oriented, QkBrep*& brep);
