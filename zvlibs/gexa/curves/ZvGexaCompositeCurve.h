// The composite curve (minor type 7): an ordered chain of member curves forming one curve, such
// as a trim or edge loop. It owns its members, can repair their directions and close the gaps
// between them with straights, and converts to the members' NURBS pieces or one joined record.
// Its parameter is the running sum of the members' parameter lengths, from 0. It cannot be
// evaluated point by point.
//
// Record: "ZvGexaCompositeCurve", "count suspect" (the orientation-suspect flag as 1 or 0), then
// one record per member.
#pragma once
#include <cstdint>

#include "ZvGexaCurve.h"
#include "ZvStdMap.h"

class ZvGexaCompositeCurve : public ZvGexaCurve {
 public:
  ZvGexaCompositeCurve() : m_suspect(false) {}
  ~ZvGexaCompositeCurve() override;

  // Takes the curve (null: 1001).
  ZvResultCode AddCurve(ZvGexaCurve* curve);
  ZvResultCode AddCopyOfCurve(const ZvGexaCurve* curve);
  ZvResultCode AddReversedCopyOfCurve(const ZvGexaCurve* curve);
  ZvGexaCurve* const* Begin() const { return m_members.begin(); }
  ZvGexaCurve* const* End() const { return m_members.end(); }
  uint32_t GetCount() const { return m_members.size(); }
  // True once FixupOrientations reversed a member, or when read so.
  bool IsOrientationSuspect() const { return m_suspect; }

  // One curve from the owned curves: the only one itself, else a new composite of them all in
  // order; `result` drops what it held and owns the curves, which the list still points to. An
  // empty list gives 1005.
  static ZvResultCode AbsorbCurvesIntoSingle(ZvStdVector<ZvGexaCurve*>& curves,
                                             ZvStdAutoPtr<ZvGexaCurve>& result);

  // Reverses members, in place, so that each one's end meets the next one's start around the
  // closed chain. Nothing to do for fewer than two members.
  ZvResultCode FixupOrientations();
  // Whether any junction, the closing one included, is wider than the tolerance.
  ZvResultCode DoGapsExist(double tolerance, bool& gaps) const;
  // New straights over the junctions wider than the tolerance, keyed by the index of the member
  // they precede (junction 0, the closing one, only when `closed`); they belong to the caller.
  ZvResultCode GapFillers(double tolerance, bool closed,
                          ZvStdMap<uint32_t, ZvGexaCurve*>& fillers) const;
  // Inserts each filler before its member.
  ZvResultCode FillInGaps(double tolerance, bool closed);

  using ZvGexaCurve::MakeCopy;
  // The union of the members' boxes; 1005 when empty.
  ZvResultCode GetMinMaxBox(minmaxbox& box) const override;
  ZvResultCode Transform(const rmatrix* matrix) override;
  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  // A null member record gives 1001.
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;

  ZvGexaCurveMinorType GetMinorType() const override { return kZvGexaCurveComposite; }
  ZvResultCode GetTypeString(ZvStdString& text) const override;
  // Both copies carry the attributes, not the suspect flag; the reversed one reverses every
  // member and their order.
  ZvResultCode MakeCopy(ZvGexaCurve*& copy) const override;
  ZvResultCode MakeReversedCopy(ZvGexaCurve*& copy) const override;
  // [0, sum of the members' parameter lengths].
  ZvResultCode GetParameterRange(double& t0, double& t1) const override;
  bool NurbsParameterizationCorrect() const override;
  bool CanCorrectForNurbsParameterization() const override;
  // The parameter of the joined NURBS form where it reaches the member point at composite
  // parameter t (below 0 or at the total length: t itself).
  ZvResultCode CorrectForNurbsParameterization(double t, double& corrected) const override;
  // 1001.
  ZvResultCode MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode, double t0, double t1,
                               double tolerance, curve*& record) const override;
  // The members' pieces joined into one record.
  ZvResultCode MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode, double tolerance,
                               curve*& record) const override;
  // Every member's pieces, in chain order.
  ZvResultCode MakeNurbs(stacks* stack, ZvGexaCurveNurbsMode mode, double tolerance,
                         ZvStdVector<curve*>& records) const override;
  // The first member's start and the last member's end; 1005 when empty.
  ZvResultCode GetEndPoints(point& start, point& end) const override;
  bool IsIsoParameterCurveLoop() const override;

 private:
  ZvResultCode Append(ZvGexaCurve* curve);
  ZvResultCode AppendCopy(const ZvGexaCurve* curve, bool reversed);
  ZvResultCode ReverseMember(uint32_t index);

  ZvStdVector<ZvGexaCurve*> m_members;
  bool m_suspect;
};

// One record from the pieces of the source's own MakeNurbs (made on `stack`): a copy of the only
// piece, or all of them joined in order. No pieces: 1001.
ZvResultCode MakeSingleNurbsFromPieces(const ZvGexaCurve* source, stacks* stack,
                                       ZvGexaCurveNurbsMode mode, double tolerance,
                                       curve*& record);
