// B-spline blocks, discontinuity lists and the summary record of a spline surface.
//
// Every count read from a file is checked before anything is sized from it, and lists grow only
// as their items are read, so a hostile count ends in a result code at the latest when the text
// runs out.
#include "ZvSatBSpline.h"

#include <new>

#include "ZvSatSurfaceRecordTools.h"
#include "ZvSatStream.h"

namespace {

// Reads an enumeration token or an identifier token into `word`, as `asEnum` chooses, then checks
// that the string stayed usable; callers pass the result of ClosureAsEnum for version-dependent
// words and false for the block keywords.
ZvResultCode ReadWordChecked(ZvSatAbstractInput& input, ZvStdString& word, bool asEnum) {
  ZV_CHECK(asEnum ? input.ReadEnum(word) : input.ReadId(word));
  ZV_CHECK(word.IsOkay());
  return ZV_OK;
}

// Builds the string before writing so that a string that could not be made fails here and writes
// no token; `asEnum` picks the token form as in ReadWordChecked.
ZvResultCode WriteText(ZvSatAbstractOutput& output, const char* text, bool asEnum) {
  ZvStdString word(text);
  ZV_CHECK(word.IsOkay());
  ZV_CHECK(asEnum ? output.WriteEnum(word) : output.WriteId(word));
  return ZV_OK;
}

// Closure words go through the enumeration tokens from version 200.
bool ClosureAsEnum(unsigned int version) { return version >= 200; }

// Maps the three closure words onto two flags; "periodic" also sets `closed`, so every periodic
// block counts as closed. Any other word fails and leaves both flags as they were.
ZvResultCode DecodeClosure(const ZvStdString& word, bool& closed, bool& periodic) {
  if (word == "open") {
    closed = false;
    periodic = false;
  } else if (word == "closed") {
    closed = true;
    periodic = false;
  } else if (word == "periodic") {
    closed = true;
    periodic = true;
  } else {
    ZV_FAIL_WITH(ZV_FAIL);
  }
  return ZV_OK;
}

// The token form comes from the input's version: an enumeration token from 200, an identifier
// below it.
ZvResultCode ReadClosure(ZvSatAbstractInput& input, bool& closed, bool& periodic) {
  ZvStdString word;
  ZV_CHECK(ReadWordChecked(input, word, ClosureAsEnum(input.GetVersion())));
  ZV_CHECK(DecodeClosure(word, closed, periodic));
  return ZV_OK;
}

// The inverse of DecodeClosure. `periodic` counts only together with `closed`: closed false and
// periodic true gives "open", which reads back as both false.
const char* ClosureWord(bool closed, bool periodic) {
  if (closed && periodic) return "periodic";
  if (closed) return "closed";
  return "open";
}

// Uses the output's version, so a block read at one version is written in the token form of the
// version being written.
ZvResultCode WriteClosure(ZvSatAbstractOutput& output, bool closed, bool periodic) {
  ZV_CHECK(WriteText(output, ClosureWord(closed, periodic), ClosureAsEnum(output.GetVersion())));
  return ZV_OK;
}

// A count of items that will be held in memory: at most the block limit.
ZvResultCode CheckCount(uint64_t count) {
  // Checked before any loop or allocation depends on the count, so an oversized count from a file
  // fails before anything is read.
  if (count > kZvSatMaxBlockValues) ZV_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

// Appends to `values` without clearing it. When a read fails partway, the reals read so far stay
// in the list. IsOkay after each push_back catches a list that could not grow.
ZvResultCode ReadReals(ZvSatAbstractInput& input, uint64_t count, ZvStdVector<double>& values) {
  ZV_CHECK(CheckCount(count));
  for (uint64_t i = 0; i < count; ++i) {
    double v = 0.0;
    ZV_CHECK(input.ReadReal(v));
    values.push_back(v);
    ZV_CHECK(values.IsOkay());
  }
  return ZV_OK;
}

// Each knot is a real value followed by its integer multiplicity; the count is checked first, as
// in ReadReals.
ZvResultCode ReadKnots(ZvSatAbstractInput& input, uint64_t count, ZvStdVector<ZvSatKnot>& knots) {
  ZV_CHECK(CheckCount(count));
  for (uint64_t i = 0; i < count; ++i) {
    ZvSatKnot knot(0.0, 0u);
    ZV_CHECK(input.ReadReal(knot.first));
    unsigned int multiplicity = 0;
    ZV_CHECK(input.ReadInt(multiplicity));
    knot.second = multiplicity;
    knots.push_back(knot);
    ZV_CHECK(knots.IsOkay());
  }
  return ZV_OK;
}

// With `breakEveryFifth`, a line break follows every fifth knot: with 7 knots, only one break is
// written, after the fifth. Surface knots are written on one line.
ZvResultCode WriteKnots(ZvSatAbstractOutput& output, const ZvStdVector<ZvSatKnot>& knots,
                        bool breakEveryFifth) {
  for (uint32_t i = 0; i < knots.size(); ++i) {
    ZV_CHECK(output.WriteReal(knots[i].first));
    ZV_CHECK(output.WriteInt(static_cast<unsigned int>(knots[i].second)));
    if (breakEveryFifth && (i + 1) % 5 == 0) ZV_CHECK(output.WriteNewLine());
  }
  return ZV_OK;
}

// Control values with a line break after each point.
ZvResultCode WritePoints(ZvSatAbstractOutput& output, const ZvStdVector<double>& values,
                         uint32_t perPoint) {
  // `perPoint` must not be 0, since it is the modulus. For a rational surface (4 per point) with 8
  // values, breaks come after the 4th and 8th values.
  for (uint32_t i = 0; i < values.size(); ++i) {
    ZV_CHECK(output.WriteReal(values[i]));
    if ((i + 1) % perPoint == 0) ZV_CHECK(output.WriteNewLine());
  }
  return ZV_OK;
}

// A stored list whose length is not what its block says: the continuing assertion (1005).
ZvResultCode RequireLength(bool consistent, const char* file, unsigned line) {
  // The assertion hook is called whether or not the lengths agree, but its result is returned only
  // when they do not; a consistent block gives ZV_OK.
  ZvResultCode rc = zv_assert2(consistent, file, line, ZV_ASSERT_FAILURE);
  return consistent ? ZV_OK : rc;
}

// A copy of a block made by its copy constructor; a copy whose lists could not grow is dropped
// (1002). `copy` stays null on failure.
template <class Block>
ZvResultCode CopyBlock(const Block& source, Block*& copy) {
  // Cleared first, so a failing copy never leaves a caller's earlier pointer in `copy`.
  copy = nullptr;
  Block* made = new (std::nothrow) Block(source);
  if (!made) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  if (made->IsOkay() != ZV_OK) {
    delete made;
    ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  copy = made;
  return ZV_OK;
}

}  // namespace

ZvResultCode ZvSatControlPointCount(const ZvStdVector<ZvSatKnot>& knots, uint32_t degree,
                                    uint64_t& count) {
  // The count is the sum of multiplicities minus the degree plus one. For degree 3 with
  // multiplicities 4, 1, 1, 4 the sum is 10, giving 8 control points. A sum equal to the degree
  // gives one point, and a smaller sum fails. The sum is kept in 64 bits.
  ZV_CHECK(knots.IsOkay());
  uint64_t sum = 0;
  for (uint32_t i = 0; i < knots.size(); ++i) sum += knots[i].second;
  // At least one control point: the multiplicities must reach the degree.
  if (sum < degree) ZV_FAIL_WITH(ZV_FAIL);
  uint64_t points = sum - degree + 1;
  ZV_CHECK(CheckCount(points));
  count = points;
  return ZV_OK;
}

// ---- Curve blocks ------------------------------------------------------------------------------

ZvResultCode ZvSatBSplineCurve::IsOkay() const {
  ZV_CHECK(m_knots.IsOkay());
  ZV_CHECK(m_controlValues.IsOkay());
  return ZV_OK;
}

ZvResultCode ZvSatBSplineCurve::Read(ZvSatAbstractInput& input, unsigned int dimension,
                                     ZvSatBSplineCurve*& block) {
  ZvStdString noneWord;
  ZV_CHECK(ReadKeepingNone(input, dimension, block, noneWord));
  return ZV_OK;
}

ZvResultCode ZvSatBSplineCurve::ReadKeepingNone(ZvSatAbstractInput& input, unsigned int dimension,
                                                ZvSatBSplineCurve*& block,
                                                ZvStdString& noneWord) {
  // Both outputs are reset, so an early failure returns a null block and an empty none-word.
  block = nullptr;
  noneWord = "";
  ZV_CHECK(noneWord.IsOkay());
  ZvStdString word;
  ZV_CHECK(ReadWordChecked(input, word, false));
  // "none" is followed by an identifier that is kept in `noneWord`, with the block null, so
  // WriteKeepingNone can write the same two tokens back.
  if (word == "none") {
    ZV_CHECK(input.ReadId(noneWord));
    ZV_CHECK(noneWord.IsOkay());
    return ZV_OK;
  }
  if (word == "summary") {
    bool logical = false;
    // A summary is the word, a F/T logical, then the summary fields. The flags are set whenever a
    // block was made, even if ReadSummary failed, and that block stays in `block`.
    ZV_CHECK(input.ReadLogical(logical, "F", "T"));
    ZvResultCode rc = ReadSummary(input, dimension, block);
    if (block) {
      block->m_summary = true;
      block->m_summaryLogical = logical;
    }
    ZV_CHECK(rc);
    return ZV_OK;
  }
  // "nullbs" gives a null block and an empty none-word, which WriteKeepingNone turns back into
  // "nullbs".
  if (word == "nullbs") return ZV_OK;

  // The block is made before the keyword is checked, so an unknown word fails with that block
  // already in `block`.
  block = new (std::nothrow) ZvSatBSplineCurve();
  if (!block) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  block->m_dimension = dimension;
  if (word == "nubs") {
    block->m_rational = false;
  } else if (word == "nurbs") {
    block->m_rational = true;
  } else {
    ZV_FAIL_WITH(ZV_FAIL);
  }
  unsigned int degree = 0;
  // Field order: degree, closure word, knot count, then the knots. The number of control values is
  // not stored in the text; it is derived from the knots just read.
  ZV_CHECK(input.ReadInt(degree));
  block->m_degree = degree;
  ZV_CHECK(ReadClosure(input, block->m_closed, block->m_periodic));
  unsigned int knotCount = 0;
  ZV_CHECK(input.ReadInt(knotCount));
  ZV_CHECK(ReadKnots(input, knotCount, block->m_knots));
  uint64_t points = 0;
  // The control-value count is the point count times the values per point. With the 8 points of
  // the example above, a block with 4 values per point reads 32 reals.
  ZV_CHECK(block->GetControlPointCount(points));
  ZV_CHECK(ReadReals(input, points * block->GetValuesPerPoint(), block->m_controlValues));
  return ZV_OK;
}

ZvResultCode ZvSatBSplineCurve::ReadSummary(ZvSatAbstractInput& input, unsigned int dimension,
                                            ZvSatBSplineCurve*& block) {
  // The degree is present only from version 1600 and otherwise stays at its default. Summary knots
  // are bare reals, each given multiplicity 1.
  block = new (std::nothrow) ZvSatBSplineCurve();
  if (!block) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  block->m_dimension = dimension;
  if (input.GetVersion() >= 1600) {
    unsigned int degree = 0;
    ZV_CHECK(input.ReadInt(degree));
    block->m_degree = degree;
  }
  unsigned int knotCount = 0;
  ZV_CHECK(input.ReadInt(knotCount));
  // The count is checked before the loop, and the list grows only as knots are read.
  ZV_CHECK(CheckCount(knotCount));
  for (unsigned int i = 0; i < knotCount; ++i) {
    ZvSatKnot knot(0.0, 1u);
    ZV_CHECK(input.ReadReal(knot.first));
    block->m_knots.push_back(knot);
    ZV_CHECK(block->m_knots.IsOkay());
  }
  return ZV_OK;
}

ZvResultCode ZvSatBSplineCurve::Write(ZvSatAbstractOutput& output, unsigned int dimension,
                                      const ZvSatBSplineCurve* block) {
  // The none-word is empty here, so a null block is written as "nullbs".
  ZvStdString noneWord;
  ZV_CHECK(WriteKeepingNone(output, dimension, block, noneWord));
  return ZV_OK;
}

ZvResultCode ZvSatBSplineCurve::WriteKeepingNone(ZvSatAbstractOutput& output,
                                                 unsigned int dimension,
                                                 const ZvSatBSplineCurve* block,
                                                 const ZvStdString& noneWord) {
  // The null form is chosen by the kept none-word: non-empty gives "none" followed by that word,
  // and empty gives "nullbs".
  if (!block) {
    ZV_CHECK(noneWord.IsOkay());
    if (noneWord.length() != 0) {
      ZV_CHECK(WriteText(output, "none", false));
      ZV_CHECK(output.WriteWord(noneWord));
    } else {
      ZV_CHECK(WriteText(output, "nullbs", false));
    }
    return ZV_OK;
  }
  // A summary block is written without the length check, since it has no control values.
  if (block->m_summary) {
    ZV_CHECK(block->IsOkay());
    ZV_CHECK(WriteText(output, "summary", false));
    ZV_CHECK(output.WriteLogical(block->m_summaryLogical, "F", "T"));
    ZV_CHECK(WriteSummary(output, dimension, block));
    return ZV_OK;
  }
  // Everything is checked before the first token, so a refused block writes nothing.
  ZV_CHECK(block->IsOkay());
  uint64_t points = 0;
  // The stored values must number points times values per point, and the values per point must be
  // non-zero because WritePoints divides by it. A block built by hand with a wrong list length
  // therefore fails before any token is written.
  bool consistent = block->GetControlPointCount(points) == ZV_OK &&
                    points * block->GetValuesPerPoint() == block->m_controlValues.size() &&
                    block->GetValuesPerPoint() != 0;
  ZV_CHECK(RequireLength(consistent, __FILE__, __LINE__));

  ZV_CHECK(WriteText(output, block->m_rational ? "nurbs" : "nubs", false));
  ZV_CHECK(output.WriteInt(static_cast<unsigned int>(block->m_degree)));
  ZV_CHECK(WriteClosure(output, block->m_closed, block->m_periodic));
  // The knot count is followed by a line break, the knots with a break after every fifth, another
  // break, and then the control values one point per line.
  ZV_CHECK(output.WriteInt(static_cast<unsigned int>(block->m_knots.size())));
  ZV_CHECK(output.WriteNewLine());
  ZV_CHECK(WriteKnots(output, block->m_knots, true));
  ZV_CHECK(output.WriteNewLine());
  ZV_CHECK(WritePoints(output, block->m_controlValues, block->GetValuesPerPoint()));
  return ZV_OK;
}

ZvResultCode ZvSatBSplineCurve::WriteSummary(ZvSatAbstractOutput& output, unsigned int,
                                             const ZvSatBSplineCurve* block) {
  // Reached only through a direct call, since WriteKeepingNone handles a null block itself.
  if (!block) {
    // A summary has no null form.
    ZvResultCode rc = zv_assert2(false, __FILE__, __LINE__, ZV_ASSERT_FAILURE);
    return rc;
  }
  ZV_CHECK(block->IsOkay());
  // The degree is written only from version 1600, matching ReadSummary. Multiplicities are
  // dropped, so a knot with multiplicity 2 reads back as 1.
  if (output.GetVersion() >= 1600)
    ZV_CHECK(output.WriteInt(static_cast<unsigned int>(block->m_degree)));
  ZV_CHECK(output.WriteInt(static_cast<unsigned int>(block->m_knots.size())));
  for (uint32_t i = 0; i < block->m_knots.size(); ++i)
    ZV_CHECK(output.WriteReal(block->m_knots[i].first));
  return ZV_OK;
}

ZvResultCode ZvSatBSplineCurve::MakeCopy(ZvSatBSplineCurve*& copy) const {
  ZV_CHECK(CopyBlock(*this, copy));
  return ZV_OK;
}

// ---- Surface blocks ----------------------------------------------------------------------------

ZvResultCode ZvSatBSplineSurface::IsOkay() const {
  ZV_CHECK(m_singularityU.IsOkay());
  ZV_CHECK(m_singularityV.IsOkay());
  ZV_CHECK(m_knotsU.IsOkay());
  ZV_CHECK(m_knotsV.IsOkay());
  ZV_CHECK(m_controlValues.IsOkay());
  return ZV_OK;
}

ZvResultCode ZvSatBSplineSurface::GetControlPointCounts(uint64_t& countU, uint64_t& countV,
                                                        uint64_t& total) const {
  // Each direction is counted as in ZvSatControlPointCount, and the total is then checked against
  // the same block limit.
  ZV_CHECK(ZvSatControlPointCount(m_knotsU, m_degreeU, countU));
  ZV_CHECK(ZvSatControlPointCount(m_knotsV, m_degreeV, countV));
  // Both factors are at most the block limit, so the product cannot wrap.
  total = countU * countV;
  ZV_CHECK(CheckCount(total));
  return ZV_OK;
}

ZvResultCode ZvSatBSplineSurface::Read(ZvSatAbstractInput& input, ZvSatBSplineSurface*& block) {
  block = nullptr;
  ZvStdString word;
  ZV_CHECK(ReadWordChecked(input, word, false));
  if (word == "nullbs") return ZV_OK;

  block = new (std::nothrow) ZvSatBSplineSurface();
  if (!block) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  if (word == "nubs") {
    block->m_rational = false;
  } else if (word == "nurbs") {
    block->m_rational = true;
  } else {
    ZV_FAIL_WITH(ZV_FAIL);
  }
  unsigned int degree = 0;
  ZV_CHECK(input.ReadInt(degree));
  block->m_degreeU = degree;
  ZV_CHECK(input.ReadInt(degree));
  block->m_degreeV = degree;
  // The rational direction word is read and discarded; Write always writes "both" in its place.
  if (block->m_rational) {
    // The rational direction; always written as "both".
    ZvStdString direction;
    ZV_CHECK(ReadWordChecked(input, direction, false));
  }
  // All four words are read before any closure is decoded, so a bad closure word fails only after
  // the singularity words are stored in the block.
  bool asEnum = ClosureAsEnum(input.GetVersion());
  ZvStdString closureU, closureV;
  ZV_CHECK(ReadWordChecked(input, closureU, asEnum));
  ZV_CHECK(ReadWordChecked(input, closureV, asEnum));
  ZV_CHECK(ReadWordChecked(input, block->m_singularityU, asEnum));
  ZV_CHECK(ReadWordChecked(input, block->m_singularityV, asEnum));
  ZV_CHECK(DecodeClosure(closureU, block->m_closedU, block->m_periodicU));
  ZV_CHECK(DecodeClosure(closureV, block->m_closedV, block->m_periodicV));
  unsigned int knotCountU = 0, knotCountV = 0;
  // Both knot counts come before both knot lists.
  ZV_CHECK(input.ReadInt(knotCountU));
  ZV_CHECK(input.ReadInt(knotCountV));
  ZV_CHECK(ReadKnots(input, knotCountU, block->m_knotsU));
  ZV_CHECK(ReadKnots(input, knotCountV, block->m_knotsV));
  uint64_t countU = 0, countV = 0, total = 0;
  ZV_CHECK(block->GetControlPointCounts(countU, countV, total));
  // Example: degrees 3 and 3, with U multiplicities summing to 8 (6 points) and V multiplicities
  // summing to 5 (3 points), give 18 points. That is 72 reals for a rational block and 54
  // otherwise.
  ZV_CHECK(ReadReals(input, total * (block->m_rational ? 4u : 3u), block->m_controlValues));
  return ZV_OK;
}

ZvResultCode ZvSatBSplineSurface::Write(ZvSatAbstractOutput& output,
                                        const ZvSatBSplineSurface* block) {
  if (!block) {
    ZV_CHECK(WriteText(output, "nullbs", false));
    return ZV_OK;
  }
  ZV_CHECK(block->IsOkay());
  // Three values per point, plus a weight for a rational block; Read uses the same rule.
  uint32_t perPoint = block->m_rational ? 4u : 3u;
  uint64_t countU = 0, countV = 0, total = 0;
  bool consistent = block->GetControlPointCounts(countU, countV, total) == ZV_OK &&
                    total * perPoint == block->m_controlValues.size();
  ZV_CHECK(RequireLength(consistent, __FILE__, __LINE__));

  bool asEnum = ClosureAsEnum(output.GetVersion());
  ZV_CHECK(WriteText(output, block->m_rational ? "nurbs" : "nubs", false));
  ZV_CHECK(output.WriteInt(static_cast<unsigned int>(block->m_degreeU)));
  ZV_CHECK(output.WriteInt(static_cast<unsigned int>(block->m_degreeV)));
  if (block->m_rational) ZV_CHECK(WriteText(output, "both", false));
  ZV_CHECK(WriteText(output, ClosureWord(block->m_closedU, block->m_periodicU), asEnum));
  ZV_CHECK(WriteText(output, ClosureWord(block->m_closedV, block->m_periodicV), asEnum));
  // A block that was built without singularity words has none.
  const ZvStdString* singularities[2] = {&block->m_singularityU, &block->m_singularityV};
  // An empty singularity word is written as "none"; any other word is written as stored, in the
  // version's token form.
  for (const ZvStdString* s : singularities) {
    if (s->length() == 0) {
      ZV_CHECK(WriteText(output, "none", asEnum));
    } else {
      ZV_CHECK(asEnum ? output.WriteEnum(*s) : output.WriteId(*s));
    }
  }
  ZV_CHECK(output.WriteInt(static_cast<unsigned int>(block->m_knotsU.size())));
  ZV_CHECK(output.WriteInt(static_cast<unsigned int>(block->m_knotsV.size())));
  ZV_CHECK(output.WriteNewLine());
  ZV_CHECK(WriteKnots(output, block->m_knotsU, false));
  ZV_CHECK(output.WriteNewLine());
  ZV_CHECK(WriteKnots(output, block->m_knotsV, false));
  ZV_CHECK(output.WriteNewLine());
  ZV_CHECK(WritePoints(output, block->m_controlValues, perPoint));
  return ZV_OK;
}

ZvResultCode ZvSatBSplineSurface::MakeCopy(ZvSatBSplineSurface*& copy) const {
  ZV_CHECK(CopyBlock(*this, copy));
  return ZV_OK;
}

// ---- Discontinuities ---------------------------------------------------------------------------

ZvResultCode ZvSatDiscontinuityInfo::IsOkay() const {
  ZV_CHECK(m_order1.IsOkay());
  ZV_CHECK(m_order2.IsOkay());
  ZV_CHECK(m_order3.IsOkay());
  return ZV_OK;
}

ZvResultCode ZvSatDiscontinuityInfo::Read(ZvSatAbstractInput& input) {
  // Each of the three lists is its own count followed by that many reals, appended to whatever the
  // list already holds.
  ZvStdVector<double>* lists[3] = {&m_order1, &m_order2, &m_order3};
  for (ZvStdVector<double>* list : lists) {
    unsigned int count = 0;
    ZV_CHECK(input.ReadInt(count));
    ZV_CHECK(ReadReals(input, count, *list));
  }
  return ZV_OK;
}

// Each list is written as its size, its values and a line break, mirroring Read.
ZvResultCode ZvSatDiscontinuityInfo::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(IsOkay());
  const ZvStdVector<double>* lists[3] = {&m_order1, &m_order2, &m_order3};
  for (const ZvStdVector<double>* list : lists) {
    ZV_CHECK(output.WriteInt(static_cast<unsigned int>(list->size())));
    for (uint32_t i = 0; i < list->size(); ++i) ZV_CHECK(output.WriteReal((*list)[i]));
    ZV_CHECK(output.WriteNewLine());
  }
  return ZV_OK;
}

// ---- Summary surface record --------------------------------------------------------------------

ZV_SAT_CREATE_AND_COPY_BODIES(ZvSatSummaryBSplineSurface, ZvSatSummaryBSplineSurface)

ZvResultCode ZvSatSummaryBSplineSurface::CopyTo(ZvSatSummaryBSplineSurface* target) const {
  // The counts are copied beside the lists and are not recomputed. Each list is checked after
  // assignment so that a copy which could not grow reports failure.
  target->m_uCount = m_uCount;
  target->m_uValues = m_uValues;
  ZV_CHECK(target->m_uValues.IsOkay());
  target->m_vCount = m_vCount;
  target->m_vValues = m_vValues;
  ZV_CHECK(target->m_vValues.IsOkay());
  return ZV_OK;
}

ZvResultCode ZvSatSummaryBSplineSurface::Read(ZvSatAbstractInput& input) {
  int count = 0;
  ZV_CHECK(input.ReadInt(count));
  // A negative count is refused before it is stored or used as a size. The count is stored before
  // the values are read, so a failing read leaves a count that the list does not match.
  if (count < 0) ZV_FAIL_WITH(ZV_FAIL);
  m_uCount = count;
  ZV_CHECK(ReadReals(input, static_cast<uint64_t>(count), m_uValues));
  ZV_CHECK(input.ReadInt(count));
  if (count < 0) ZV_FAIL_WITH(ZV_FAIL);
  m_vCount = count;
  ZV_CHECK(ReadReals(input, static_cast<uint64_t>(count), m_vValues));
  return ZV_OK;
}

ZvResultCode ZvSatSummaryBSplineSurface::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(m_uValues.IsOkay());
  ZV_CHECK(m_vValues.IsOkay());
  // Write requires each count to equal its list's length; a mismatch goes through RequireLength
  // before any token is written.
  bool consistent = m_uCount >= 0 && static_cast<uint32_t>(m_uCount) == m_uValues.size() &&
                    m_vCount >= 0 && static_cast<uint32_t>(m_vCount) == m_vValues.size();
  ZV_CHECK(RequireLength(consistent, __FILE__, __LINE__));
  ZV_CHECK(output.WriteInt(static_cast<int>(m_uCount)));
  for (uint32_t i = 0; i < m_uValues.size(); ++i) ZV_CHECK(output.WriteReal(m_uValues[i]));
  ZV_CHECK(output.WriteInt(static_cast<int>(m_vCount)));
  for (uint32_t i = 0; i < m_vValues.size(); ++i) ZV_CHECK(output.WriteReal(m_vValues[i]));
  return ZV_OK;
}

// Always returns null, whatever the file and index.
const ZvSatSummaryBSplineSurface* ZvSatSummaryBSplineSurface::Get(const ZvSatFile&, int) {
  return nullptr;
}

// Registers nothing and reports success.
ZvResultCode ZvSatSummaryBSplineSurface::BuildObjectFactory(
    ZvFactory<ZvSatSummaryBSplineSurface>&) {
  return ZV_OK;
}
