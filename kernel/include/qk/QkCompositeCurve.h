// The kernel's composite curves: QkCompositeCurve, a chain of curve segments, and
// QkCompositeCurveRegion, a planar region bounded by composite curves (which it lists without
// owning them). Their geometry (transforming, drawing, dumping) is the kernel's; no caller
// needs it, and the stand-in does not support it.
#pragma once
#include <cstdint>

#include "qk/QkAObject.h"
#include "qk/QkCurve.h"
#include "qk/QkExtent2d.h"
#include "qk/QkTArray.h"

class QkCompositeCurve : public QkCurve {
 public:
  // A curve of no segments, not closed.
  QkCompositeCurve() : QkCurve(3), m_numSegments(0), m_word(0), m_closed(0) {}
  QkCompositeCurve(const QkCompositeCurve&) = default;
  QkCompositeCurve& operator=(const QkCompositeCurve&) = default;
  ~QkCompositeCurve() override {}

  int32_t GetType() const override { return 14032; }
  int IsKindOf(int32_t id) const override {
    return id == 14032 || id == 14001 || id == 12060 || id == 11001;
  }
  void Dump() const override;  // stub: none
  int32_t Transform(const QkMatrix& matrix) override;  // stub: none
  void Draw() const override;  // stub: none
  // Slot 71: the stored flag (QkCurve::IsClosed with a tolerance is another operation).
  virtual int IsClosed() const { return m_closed; }
  using QkCurve::IsClosed;

  uint32_t GetNumSegments() const { return m_numSegments; }
  // The member curves in order, with one sense each (1 along the member, 2 against it); `count`
  // receives their number and `flag` the closed flag.
  int32_t GetCanonical(uint32_t& count, QkTA<QkCurve*>& curves, int& flag,
                       QkTA<int32_t>& senses) const;
  // Appends a member with its sense (1 or 2, else 1007). The composite lists its members
  // without owning them.
  int32_t AppendSegment(QkCurve* curve, int32_t sense);
  // The turning sense of the closed loop made of the curves in order (each run along it for
  // flag 1, against it for 2; a gap between consecutive ends closed straight), projected along
  // `direction`: 1 counter-clockwise about it, 2 clockwise, 0 for a loop that encloses no area.
  // `extent`, when given, receives the loop's box in the projection plane (coordinates along
  // two axes perpendicular to the direction; x and y for +Z). 1007 for a zero direction or a
  // flag list shorter than the curves, 1001 when a curve does not evaluate.
  static int32_t ComputeProjectedLoopOrientation(const QkTA<QkCurve*>& curves,
                                                 const QkTA<int>& flags,
                                                 const QkVector3d& direction,
                                                 QkOrTy& orientation, QkExtent2d* extent);

 protected:
  QkTA<QkCurve*> m_segments;
  QkTA<int32_t> m_senses;
  uint32_t m_numSegments;
  uint64_t m_word;
  int32_t m_closed;
};

class QkCompositeCurveRegion : public QkAObject {
 public:
  QkCompositeCurveRegion() { TakeOwnContext(); }
  // Arrays of its own holding the source's elements (the curves are shared).
  QkCompositeCurveRegion(const QkCompositeCurveRegion& other) : QkAObject(other) {
    TakeOwnContext();
    m_values.Append(other.m_values);
    m_curves.Append(other.m_curves);
  }
  QkCompositeCurveRegion& operator=(const QkCompositeCurveRegion& other) {
    if (&other == this) return *this;
    QkAObject::operator=(other);
    m_values.ReSet();
    m_values.Append(other.m_values);
    m_curves.ReSet();
    m_curves.Append(other.m_curves);
    return *this;
  }
  // The arrays' storage goes; the curves stay.
  ~QkCompositeCurveRegion() override {}

  int32_t GetType() const override { return 14038; }
  int IsKindOf(int32_t id) const override { return id == 14038 || id == 12060 || id == 11001; }
  void Dump() const override;  // stub: none
  // Slot 6.
  virtual void Draw() const;  // stub: none

  QkTA<uint32_t>& GetValues() { return m_values; }
  QkTA<QkCompositeCurve*>& GetCurves() { return m_curves; }

 protected:
  // The arrays take the region's own context (none for a copy on the stack).
  void TakeOwnContext() {
    QkSetContexts(QkObject::GetContext(), m_values, m_curves);
  }

  QkTA<uint32_t> m_values;
  QkTA<QkCompositeCurve*> m_curves;
};
