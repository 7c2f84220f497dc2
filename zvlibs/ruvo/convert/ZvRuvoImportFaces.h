// The parameter-space trimming of the import: its UV loops (curves, the natural outer loop, the
// iso-rectangle test) and the checked one-face B-rep made from a set-up surface and those loops
// through the parameter-space trimming pipeline.
#pragma once
#include <cstdint>

#include "qk/QkExtent2d.h"
#include "ZvCommon.h"
#include "ZvRuvoContext.h"
#include "ZvRuvoSurface.h"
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

// Takes the surface (released from `surface`, which is deleted) and the loops' curves on every
// path; the loops are deleted and the list emptied. On 1000 `brep` holds the new B-rep.
ZvResultCode ZvRuvoMakeParameterSpaceFace(ZvRuvoContext& context, ZvRuvoSurface* surface,
                                          ZvStdVector<ZvRuvoImportUVLoop*>& loops, bool ordered,
                                          bool oriented, QkBrep*& brep);
