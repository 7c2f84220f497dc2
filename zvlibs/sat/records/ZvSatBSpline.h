// B-spline curve and surface blocks as they stand inside SAT records, the discontinuity lists of
// procedural curves and surfaces, and the summary record of a spline surface.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvSatRecord.h"
#include "ZvStdPair.h"
#include "ZvStdString.h"
#include "ZvStdVector.h"

class ZvSatAbstractInput;
class ZvSatAbstractOutput;
class ZvSatFile;
template <class T>
class ZvFactory;

// One distinct knot: its value and its multiplicity.
typedef ZvStdPair<double, uint32_t> ZvSatKnot;

// Largest number of reals a block may hold; a count beyond it is refused as hostile.
constexpr uint64_t kZvSatMaxBlockValues = 0x10000000u;

// The number of control points of a knot list of the given degree (sum of multiplicities minus
// the degree plus one). 1001 when the knots give no control point or the count is beyond
// reason; the sum is formed without wrapping.
ZvResultCode ZvSatControlPointCount(const ZvStdVector<ZvSatKnot>& knots, uint32_t degree,
                                    uint64_t& count);

// A B-spline curve block ("nubs" or "nurbs"), or the summary form of one.
class ZvSatBSplineCurve {
 public:
  ZvSatBSplineCurve() = default;
  ZvSatBSplineCurve(const ZvSatBSplineCurve&) = default;
  ZvSatBSplineCurve& operator=(const ZvSatBSplineCurve&) = default;
  ~ZvSatBSplineCurve() = default;

  // A full block, "nullbs" or "none" (no block) or "summary". The block, once made, belongs to
  // the caller also when the read fails.
  static ZvResultCode Read(ZvSatAbstractInput& input, unsigned int dimension,
                           ZvSatBSplineCurve*& block);
  // As Read; "none" keeps the word that follows it in `noneWord` (else it is emptied), so that
  // the block's place is written back as it stood.
  static ZvResultCode ReadKeepingNone(ZvSatAbstractInput& input, unsigned int dimension,
                                      ZvSatBSplineCurve*& block, ZvStdString& noneWord);
  // The summary form: from version 1600 the degree, then the knot count and the knot values.
  static ZvResultCode ReadSummary(ZvSatAbstractInput& input, unsigned int dimension,
                                  ZvSatBSplineCurve*& block);
  // A block, or "nullbs" for none. The block's own dimension is used. A block whose control
  // values do not match its knots is refused with 1005 before anything is written.
  static ZvResultCode Write(ZvSatAbstractOutput& output, unsigned int dimension,
                            const ZvSatBSplineCurve* block);
  // As Write; with no block and a kept word, "none" and that word.
  static ZvResultCode WriteKeepingNone(ZvSatAbstractOutput& output, unsigned int dimension,
                                       const ZvSatBSplineCurve* block,
                                       const ZvStdString& noneWord);
  static ZvResultCode WriteSummary(ZvSatAbstractOutput& output, unsigned int dimension,
                                   const ZvSatBSplineCurve* block);

  // A new block equal to this one; on failure (1002) `copy` is null.
  ZvResultCode MakeCopy(ZvSatBSplineCurve*& copy) const;
  // 1000 when both lists are usable (clears their unchecked marks), else 1002.
  ZvResultCode IsOkay() const;
  // Number of control points that the knots and degree give (1001 when they give none).
  ZvResultCode GetControlPointCount(uint64_t& count) const {
    return ZvSatControlPointCount(m_knots, m_degree, count);
  }
  // Reals per control point.
  uint32_t GetValuesPerPoint() const { return m_dimension + (m_rational ? 1u : 0u); }

  uint32_t m_dimension = 3;
  bool m_rational = false;
  uint32_t m_degree = 0;
  bool m_closed = false;
  bool m_periodic = false;
  ZvStdVector<ZvSatKnot> m_knots;
  ZvStdVector<double> m_controlValues;
  // A block read from the word "summary" in a full block's place; it is written back in that
  // form with its logical. Only the degree and the knot values are used then.
  bool m_summary = false;
  bool m_summaryLogical = false;
};

// A B-spline surface block.
class ZvSatBSplineSurface {
 public:
  ZvSatBSplineSurface() = default;
  ZvSatBSplineSurface(const ZvSatBSplineSurface&) = default;
  ZvSatBSplineSurface& operator=(const ZvSatBSplineSurface&) = default;
  ~ZvSatBSplineSurface() = default;

  // A block or "nullbs" (none); the block belongs to the caller also when the read fails.
  static ZvResultCode Read(ZvSatAbstractInput& input, ZvSatBSplineSurface*& block);
  // A block or "nullbs"; a block whose control values do not match its knots: 1005.
  static ZvResultCode Write(ZvSatAbstractOutput& output, const ZvSatBSplineSurface* block);
  ZvResultCode MakeCopy(ZvSatBSplineSurface*& copy) const;
  ZvResultCode IsOkay() const;
  // Control points in u and in v, and their product (1001 when there are none or too many).
  ZvResultCode GetControlPointCounts(uint64_t& countU, uint64_t& countV, uint64_t& total) const;

  bool m_rational = false;
  uint32_t m_degreeU = 0;
  uint32_t m_degreeV = 0;
  bool m_closedU = false;
  bool m_periodicU = false;
  bool m_closedV = false;
  bool m_periodicV = false;
  ZvStdString m_singularityU;
  ZvStdString m_singularityV;
  ZvStdVector<ZvSatKnot> m_knotsU;
  ZvStdVector<ZvSatKnot> m_knotsV;
  // x, y, z and, when rational, the weight of each point; u varies fastest.
  ZvStdVector<double> m_controlValues;
};

// Parameter values of the discontinuities of order 1, 2 and 3.
class ZvSatDiscontinuityInfo {
 public:
  ZvSatDiscontinuityInfo() = default;
  ZvSatDiscontinuityInfo(const ZvSatDiscontinuityInfo&) = default;
  ZvSatDiscontinuityInfo& operator=(const ZvSatDiscontinuityInfo&) = default;

  ZvResultCode Read(ZvSatAbstractInput& input);
  ZvResultCode Write(ZvSatAbstractOutput& output) const;
  ZvResultCode IsOkay() const;

  ZvStdVector<double> m_order1;
  ZvStdVector<double> m_order2;
  ZvStdVector<double> m_order3;
};

// The summary form of a spline surface: its knot values in u and in v.
class ZvSatSummaryBSplineSurface {
 public:
  ZvSatSummaryBSplineSurface() = default;
  ZvSatSummaryBSplineSurface(const ZvSatSummaryBSplineSurface&) = default;
  ZvSatSummaryBSplineSurface& operator=(const ZvSatSummaryBSplineSurface&) = default;
  virtual ~ZvSatSummaryBSplineSurface() = default;

  virtual ZvSatTypeTag GetType() const { return kZvSatTagSummaryBSplineSurface; }
  virtual const char* GetTypeName() const { return "summary_bspline_surface"; }
  virtual ZvResultCode Create(ZvSatSummaryBSplineSurface*& out) const;
  virtual ZvResultCode MakeCopy(ZvSatSummaryBSplineSurface*& out) const;
  virtual bool CanSafelyCastToType(ZvSatTypeTag tag) const {
    return tag == kZvSatTagSummaryBSplineSurface;
  }
  // A negative count is refused with 1001.
  virtual ZvResultCode Read(ZvSatAbstractInput& input);
  // The counts written are the lengths of the lists; a count that differs from its list: 1005.
  virtual ZvResultCode Write(ZvSatAbstractOutput& output) const;

  ZvResultCode CopyTo(ZvSatSummaryBSplineSurface* target) const;
  // Not a record of the table: always null.
  static const ZvSatSummaryBSplineSurface* Get(const ZvSatFile& file, int index);
  static ZvResultCode BuildObjectFactory(ZvFactory<ZvSatSummaryBSplineSurface>& factory);

  int32_t m_uCount = 0;
  ZvStdVector<double> m_uValues;
  int32_t m_vCount = 0;
  ZvStdVector<double> m_vValues;
};
