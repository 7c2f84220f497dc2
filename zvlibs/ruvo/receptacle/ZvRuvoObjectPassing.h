// Passing kernel objects to a receptacle. The Gexa-kernel conversion turns every Gexa object
// into kernel topology: points, frames, curves and single surfaces travel inside carrier B-reps
// tagged with the identifier attribute 9511 and the kind attribute 9515 (the Gexa major type:
// 1 point, 2 coordinate system, 4 curve, 5 surface, 7 trimmed surface, 15 mesh; any other kind
// is a B-rep). These operations unpack the carriers and call the receptacle's matching passing
// operation.
//
// Ownership: every object handed to these operations is the receptacle's on every path,
// failures included. A carrier passed as a B-rep, trimmed surface or polygon B-rep is handed
// on itself; a carrier whose content is passed as values or copies is deleted after the pass,
// and its own attributes go with a point or frame detached from it (the receptacle deletes
// them or keeps them).
#pragma once
#include <cstdint>

#include "qk/QkVector3d.h"
#include "ZvCommon.h"
#include "ZvIdentifier.h"
#include "ZvMessageLogger.h"
#include "ZvRuvoReceptacleInterface.h"
#include "ZvStdVector.h"

class QkBSplineCurve;
class QkBrep;
class QkContext;
class QkCurve;
class QkTopology;

// Unpacks one carrier into the receptacle (see above), with a copy of the carrier's identifier
// (a ZvNoIdentifier without one) that lives through the call. A null object is 1001.
ZvResultCode PassTopologyObject(ZvRuvoReceptacleInterface& receptacle, QkTopology* object);

// PassTopologyObject for each object in order; the first failure is returned and the objects
// after it, which are the receptacle's too, are deleted unpassed. The elements are set to null.
ZvResultCode PassTopologyObjects(ZvRuvoReceptacleInterface& receptacle,
                                 ZvStdVector<QkTopology*>& objects);

// Offers the curves to the receptacle: a single straight curve as PassLine with the points at
// the ends of its natural interval, a single circular arc as PassCircle (both only when the
// receptacle's ShouldPassExtendedCurves answers true); otherwise the pieces, a chain of
// straight ones smoothed first, through the receptacle's PassCurve. Notes go to the logger at
// severity 0. The curves are the receptacle's on every path: what is not handed on is deleted
// and every element of the vector is left null.
ZvResultCode PassCurve(const QkContext& context, ZvRuvoReceptacleInterface& receptacle,
                       ZvAbstractMessageLogger& logger, double tolerance,
                       const ZvAbstractIdentifier& id, ZvStdVector<QkBSplineCurve*>& curves);

// A circular arc found by MeasureArc: centre, unit axes in its plane (x towards the start), the
// radius and the sweep from the x axis towards the y axis in (0, 2 pi].
struct ZvRuvoArc {
  QkVector3d centre{0, 0, 0};
  QkVector3d xAxis{1, 0, 0};
  QkVector3d yAxis{0, 1, 0};
  double radius = 0.0;
  double sweepAngle = 0.0;
};

// Whether the curve is one circular arc (17 samples within 1e-6 of one circle and plane, in
// increasing angle, its end on that plane). Finding no arc is 1000 with isArc false; an
// evaluation failure is returned.
ZvResultCode MeasureArc(const QkCurve& curve, bool& isArc, ZvRuvoArc& arc);

// Pushes the B-rep's attributes down onto its faces (a face's own attribute of the same
// identifier wins) and takes them off the B-rep. 1000.
ZvResultCode MoveBrepAttributesToFaces(QkBrep* brep);
