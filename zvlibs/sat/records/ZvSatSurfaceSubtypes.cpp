// The approximation block, the exact, revolved, offset, ruled, sum and tube surfaces, and the
// taper and law surfaces.
#include "ZvSatSurfaceSubtypes.h"

#include <new>

#include "ZvSatSurfaceRecordTools.h"
#include "ZvSatStream.h"

using zvsatrec::Adopt;
using zvsatrec::CopyWord;
using zvsatrec::ReadOwnedCurve;
using zvsatrec::ReadOwnedSurface;
using zvsatrec::ReplaceByCopy;
using zvsatrec::WordIs;

namespace {

// Assignment reports nothing by itself, so IsOkay is checked afterwards; a copy that could not
// take the source's contents then makes the caller's CopyTo fail.
ZvResultCode CopyDiscontinuities(const ZvSatDiscontinuityInfo& source,
                                 ZvSatDiscontinuityInfo& target) {
  target = source;
  ZV_CHECK(target.IsOkay());
  return ZV_OK;
}

// The u and v discontinuities, stored from version 300.
ZvResultCode ReadDiscontinuities(ZvSatAbstractInput& input, ZvSatDiscontinuityInfo& u,
                                 ZvSatDiscontinuityInfo& v) {
  // Below 300 nothing is read and both lists keep what they held.
  if (input.GetVersion() >= 300) {
    ZV_CHECK(u.Read(input));
    ZV_CHECK(v.Read(input));
  }
  return ZV_OK;
}

ZvResultCode WriteDiscontinuities(ZvSatAbstractOutput& output, const ZvSatDiscontinuityInfo& u,
                                  const ZvSatDiscontinuityInfo& v) {
  // Same gate as the read, so discontinuities held by a subtype are dropped when writing below
  // 300.
  if (output.GetVersion() >= 300) {
    ZV_CHECK(u.Write(output));
    ZV_CHECK(v.Write(output));
  }
  return ZV_OK;
}

// From version 500 the approximation block; below it the u and v ranges and the
// discontinuities.
ZvResultCode ReadApproximationOrRanges(ZvSatAbstractInput& input,
                                       ZvSatSubtypeSplsur& approximation, ZvSatInterval& uRange,
                                       ZvSatInterval& vRange, ZvSatDiscontinuityInfo& u,
                                       ZvSatDiscontinuityInfo& v) {
  // Example: at 400 the u range, the v range and both discontinuity lists are read, and at 250
  // only the two ranges. At 500 or later only the approximation block is read, leaving the ranges
  // and lists untouched.
  if (input.GetVersion() >= 500) {
    ZV_CHECK(approximation.Read(input));
  } else {
    ZV_CHECK(input.ReadInterval(uRange));
    ZV_CHECK(input.ReadInterval(vRange));
    ZV_CHECK(ReadDiscontinuities(input, u, v));
  }
  return ZV_OK;
}

ZvResultCode WriteApproximationOrRanges(ZvSatAbstractOutput& output,
                                        const ZvSatSubtypeSplsur& approximation,
                                        const ZvSatInterval& uRange, const ZvSatInterval& vRange,
                                        const ZvSatDiscontinuityInfo& u,
                                        const ZvSatDiscontinuityInfo& v) {
  // At 500 or later the separate ranges and discontinuities are not written, whatever they hold;
  // only the approximation block goes out.
  if (output.GetVersion() >= 500) {
    ZV_CHECK(approximation.Write(output));
  } else {
    ZV_CHECK(output.WriteInterval(uRange));
    ZV_CHECK(output.WriteInterval(vRange));
    ZV_CHECK(WriteDiscontinuities(output, u, v));
  }
  return ZV_OK;
}

}  // namespace

// ---- "spl_sur" ---------------------------------------------------------------------------------

ZV_SAT_RECORD_TYPE_BODIES(ZvSatSubtypeSplsur, kZvSatTagSubtypeSplsur, "spl_sur", kZvSatTagSubtype)
ZV_SAT_RECORD_COMMON_BODIES(ZvSatSubtypeSplsur, ZvSatSubtype)

ZvSatSubtypeSplsur::~ZvSatSubtypeSplsur() { delete m_fullSurface; }

// Below 500 the file has no form word, so every block is full. From 500, an unusable or empty
// word, or "full", means full, and "summary" means summary. Any other word, such as "xyz", falls
// to the range form.
ZvSatSubtypeSplsur::Form ZvSatSubtypeSplsur::GetForm(unsigned int version) const {
  if (version < 500) return kFullForm;
  if (m_formWord.IsOkay() != ZV_OK || m_formWord.length() == 0 || m_formWord == "full")
    return kFullForm;
  if (m_formWord == "summary") return kSummaryForm;
  return kRangeForm;
}

ZvResultCode ZvSatSubtypeSplsur::Read(ZvSatAbstractInput& input) {
  unsigned int version = input.GetVersion();
  // The form word has to be read before GetForm looks at it. Below 500 m_formWord is left as it
  // was, and GetForm then ignores it.
  if (version >= 500) ZV_CHECK(input.ReadEnum(m_formWord));
  Form form = GetForm(version);
  if (form == kFullForm) {
    ZvSatBSplineSurface* surface = nullptr;
    ZvResultCode rc = ZvSatBSplineSurface::Read(input, surface);
    // The surface is adopted before its result is checked, so a partly read surface is still owned
    // and freed by the destructor; the surface held before is deleted.
    Adopt(m_fullSurface, surface);
    ZV_CHECK(rc);
    // The full form's tolerance exists only from version 103.
    if (version >= 103) ZV_CHECK(input.ReadReal(m_fullTolerance));
  } else {
    // The summary and range forms differ only in their first fields; both then read the four
    // closure and singularity words.
    if (form == kSummaryForm) {
      ZV_CHECK(m_summary.Read(input));
      ZV_CHECK(input.ReadReal(m_summaryTolerance));
    } else {
      ZV_CHECK(input.ReadInterval(m_uRange));
      ZV_CHECK(input.ReadInterval(m_vRange));
    }
    ZV_CHECK(input.ReadEnum(m_uClosure));
    ZV_CHECK(input.ReadEnum(m_vClosure));
    ZV_CHECK(input.ReadEnum(m_uSingularity));
    ZV_CHECK(input.ReadEnum(m_vSingularity));
  }
  // The discontinuities follow every form, from version 300.
  ZV_CHECK(ReadDiscontinuities(input, m_uDiscontinuities, m_vDiscontinuities));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeSplsur::Write(ZvSatAbstractOutput& output) const {
  unsigned int version = output.GetVersion();
  // The form comes from the output version, so writing below 500 always takes the full branch,
  // even for a block read in summary or range form.
  Form form = GetForm(version);
  if (version >= 500) {
    // A block read below 500 has no word; it holds the full form.
    if (form == kFullForm)
      ZV_CHECK(output.WriteEnum(ZvStdString("full")));
    else
      ZV_CHECK(output.WriteEnum(m_formWord));
  }
  if (form == kFullForm) {
    ZV_CHECK(ZvSatBSplineSurface::Write(output, m_fullSurface));
    if (version >= 103) ZV_CHECK(output.WriteReal(m_fullTolerance));
  } else {
    if (form == kSummaryForm) {
      ZV_CHECK(m_summary.Write(output));
      ZV_CHECK(output.WriteReal(m_summaryTolerance));
    } else {
      ZV_CHECK(output.WriteInterval(m_uRange));
      ZV_CHECK(output.WriteInterval(m_vRange));
    }
    ZV_CHECK(output.WriteEnum(m_uClosure));
    ZV_CHECK(output.WriteEnum(m_vClosure));
    ZV_CHECK(output.WriteEnum(m_uSingularity));
    ZV_CHECK(output.WriteEnum(m_vSingularity));
  }
  // A line break closes the form's fields; Read has no matching call.
  ZV_CHECK(output.WriteNewLine());
  ZV_CHECK(WriteDiscontinuities(output, m_uDiscontinuities, m_vDiscontinuities));
  return ZV_OK;
}

// Copies the fields of all three forms whatever form is held, so the copy can be written at any
// version the source could.
ZvResultCode ZvSatSubtypeSplsur::CopyTo(ZvSatSubtypeSplsur* target) const {
  if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  ZV_CHECK(ZvSatSubtype::CopyTo(target));
  ZV_CHECK(CopyWord(m_formWord, target->m_formWord));
  // Deep-copies the owned surface; if that copy fails, the target keeps its old surface.
  ZV_CHECK(ReplaceByCopy(m_fullSurface, target->m_fullSurface));
  target->m_fullTolerance = m_fullTolerance;
  ZV_CHECK(m_summary.CopyTo(&target->m_summary));
  target->m_summaryTolerance = m_summaryTolerance;
  target->m_uRange = m_uRange;
  target->m_vRange = m_vRange;
  ZV_CHECK(CopyWord(m_uClosure, target->m_uClosure));
  ZV_CHECK(CopyWord(m_vClosure, target->m_vClosure));
  ZV_CHECK(CopyWord(m_uSingularity, target->m_uSingularity));
  ZV_CHECK(CopyWord(m_vSingularity, target->m_vSingularity));
  ZV_CHECK(CopyDiscontinuities(m_uDiscontinuities, target->m_uDiscontinuities));
  ZV_CHECK(CopyDiscontinuities(m_vDiscontinuities, target->m_vDiscontinuities));
  return ZV_OK;
}

// ---- "exactsur" --------------------------------------------------------------------------------

ZV_SAT_RECORD_TYPE_BODIES(ZvSatSubtypeExactsur, kZvSatTagSubtypeExactsur, "exactsur",
                          kZvSatTagSubtypeSplsur, kZvSatTagSubtype)
ZV_SAT_RECORD_COMMON_BODIES(ZvSatSubtypeExactsur, ZvSatSubtype)

ZvSatSubtypeExactsur::~ZvSatSubtypeExactsur() = default;

// The whole base block, with its own version gates, comes first; the two exact ranges follow from
// version 201.
ZvResultCode ZvSatSubtypeExactsur::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(ZvSatSubtypeSplsur::Read(input));
  if (input.GetVersion() >= 201) {
    ZV_CHECK(input.ReadInterval(m_exactURange));
    ZV_CHECK(input.ReadInterval(m_exactVRange));
  }
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeExactsur::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatSubtypeSplsur::Write(output));
  if (output.GetVersion() >= 201) {
    ZV_CHECK(output.WriteInterval(m_exactURange));
    ZV_CHECK(output.WriteInterval(m_exactVRange));
  }
  return ZV_OK;
}

// No null test here: ZvSatSubtypeSplsur::CopyTo runs first and fails on a null target before it is
// dereferenced below.
ZvResultCode ZvSatSubtypeExactsur::CopyTo(ZvSatSubtypeExactsur* target) const {
  ZV_CHECK(ZvSatSubtypeSplsur::CopyTo(target));
  target->m_exactURange = m_exactURange;
  target->m_exactVRange = m_exactVRange;
  return ZV_OK;
}

// ---- "tubesur" ---------------------------------------------------------------------------------

ZV_SAT_RECORD_TYPE_BODIES(ZvSatSubtypeTubesur, kZvSatTagSubtypeTubesur, "tubesur",
                          kZvSatTagSubtypeSplsur, kZvSatTagSubtype)
ZV_SAT_RECORD_COMMON_BODIES(ZvSatSubtypeTubesur, ZvSatSubtype)

ZvSatSubtypeTubesur::~ZvSatSubtypeTubesur() { delete m_tubeCurve; }

ZvResultCode ZvSatSubtypeTubesur::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(ZvSatSubtypeSplsur::Read(input));
  // After the base block comes the real, then the curve.
  ZV_CHECK(input.ReadReal(m_tubeReal));
  // A partly read curve stays owned by m_tubeCurve, and the curve held before is deleted.
  ZV_CHECK(ReadOwnedCurve(input, m_tubeCurve));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeTubesur::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatSubtypeSplsur::Write(output));
  ZV_CHECK(output.WriteReal(m_tubeReal));
  ZV_CHECK(output.WriteCurve(m_tubeCurve));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeTubesur::CopyTo(ZvSatSubtypeTubesur* target) const {
  ZV_CHECK(ZvSatSubtypeSplsur::CopyTo(target));
  target->m_tubeReal = m_tubeReal;
  ZV_CHECK(ReplaceByCopy(m_tubeCurve, target->m_tubeCurve));
  return ZV_OK;
}

// ---- "rotsur" ----------------------------------------------------------------------------------

ZV_SAT_RECORD_TYPE_BODIES(ZvSatSubtypeRotsur, kZvSatTagSubtypeRotsur, "rotsur", kZvSatTagSubtype)
ZV_SAT_RECORD_COMMON_BODIES(ZvSatSubtypeRotsur, ZvSatSubtype)

ZvSatSubtypeRotsur::~ZvSatSubtypeRotsur() { delete m_profile; }

// Order: the profile curve, the axis point, the axis direction, then the approximation block or
// the ranges, depending on version.
ZvResultCode ZvSatSubtypeRotsur::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(ReadOwnedCurve(input, m_profile));
  ZV_CHECK(input.ReadPosition(m_axisPoint));
  // Read as a plain vector, not a unit vector, so it keeps its length.
  ZV_CHECK(input.ReadVector(m_axisDirection));
  ZV_CHECK(ReadApproximationOrRanges(input, m_approximation, m_uRange, m_vRange,
                                     m_uDiscontinuities, m_vDiscontinuities));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeRotsur::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(output.WriteCurve(m_profile));
  ZV_CHECK(output.WritePosition(m_axisPoint));
  ZV_CHECK(output.WriteVector(m_axisDirection));
  ZV_CHECK(WriteApproximationOrRanges(output, m_approximation, m_uRange, m_vRange,
                                      m_uDiscontinuities, m_vDiscontinuities));
  return ZV_OK;
}

// Both the approximation block and the old-style ranges and discontinuities are copied, whichever
// of them the source was read with.
ZvResultCode ZvSatSubtypeRotsur::CopyTo(ZvSatSubtypeRotsur* target) const {
  if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  ZV_CHECK(ZvSatSubtype::CopyTo(target));
  ZV_CHECK(ReplaceByCopy(m_profile, target->m_profile));
  target->m_axisPoint = m_axisPoint;
  target->m_axisDirection = m_axisDirection;
  ZV_CHECK(m_approximation.CopyTo(&target->m_approximation));
  target->m_uRange = m_uRange;
  target->m_vRange = m_vRange;
  ZV_CHECK(CopyDiscontinuities(m_uDiscontinuities, target->m_uDiscontinuities));
  ZV_CHECK(CopyDiscontinuities(m_vDiscontinuities, target->m_vDiscontinuities));
  return ZV_OK;
}

// ---- "offsur" ----------------------------------------------------------------------------------

ZV_SAT_RECORD_TYPE_BODIES(ZvSatSubtypeOffsur, kZvSatTagSubtypeOffsur, "offsur", kZvSatTagSubtype)
ZV_SAT_RECORD_COMMON_BODIES(ZvSatSubtypeOffsur, ZvSatSubtype)

ZvSatSubtypeOffsur::~ZvSatSubtypeOffsur() { delete m_baseSurface; }

ZvResultCode ZvSatSubtypeOffsur::Read(ZvSatAbstractInput& input) {
  unsigned int version = input.GetVersion();
  ZV_CHECK(ReadOwnedSurface(input, m_baseSurface));
  ZV_CHECK(input.ReadReal(m_distance));
  // Below 500 four reals follow the distance; from 500 they are skipped and m_reals keeps what it
  // held.
  if (version < 500)
    for (double& value : m_reals) ZV_CHECK(input.ReadReal(value));
  ZV_CHECK(input.ReadLogical(m_baseReversed, "forward", "reversed"));
  if (version >= 202) ZV_CHECK(input.ReadLogical(m_secondSense, "forward", "reversed"));
  if (version >= 500) ZV_CHECK(m_approximation.Read(input));
  // Example at version 1300, for an input that IsTarnwickKeelformFile answers false for: surface,
  // distance, two logicals, the approximation block, then the id. At 400 the order is surface,
  // distance, four reals, two logicals.
  if (version >= 1300 && !input.IsTarnwickKeelformFile()) ZV_CHECK(input.ReadId(m_trailingWord));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeOffsur::Write(ZvSatAbstractOutput& output) const {
  unsigned int version = output.GetVersion();
  // Computed once with the same condition as Read, so the check below and the final write agree.
  bool trailingWord = version >= 1300 && !output.IsTarnwickKeelformFile();
  // A record read from an older file has no trailing word to give: refuse before writing.
  if (trailingWord && (m_trailingWord.IsOkay() != ZV_OK || m_trailingWord.length() == 0))
    ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(output.WriteSurface(m_baseSurface));
  ZV_CHECK(output.WriteReal(m_distance));
  if (version < 500)
    for (double value : m_reals) ZV_CHECK(output.WriteReal(value));
  ZV_CHECK(output.WriteLogical(m_baseReversed, "forward", "reversed"));
  if (version >= 202) ZV_CHECK(output.WriteLogical(m_secondSense, "forward", "reversed"));
  if (version >= 500) ZV_CHECK(m_approximation.Write(output));
  if (trailingWord) ZV_CHECK(output.WriteWord(m_trailingWord));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeOffsur::CopyTo(ZvSatSubtypeOffsur* target) const {
  if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  ZV_CHECK(ZvSatSubtype::CopyTo(target));
  ZV_CHECK(ReplaceByCopy(m_baseSurface, target->m_baseSurface));
  target->m_distance = m_distance;
  // All four reals and the approximation are copied, whatever version the source was read at.
  for (int k = 0; k < 4; ++k) target->m_reals[k] = m_reals[k];
  target->m_baseReversed = m_baseReversed;
  target->m_secondSense = m_secondSense;
  ZV_CHECK(m_approximation.CopyTo(&target->m_approximation));
  ZV_CHECK(CopyWord(m_trailingWord, target->m_trailingWord));
  return ZV_OK;
}

// ---- "rulesur" ---------------------------------------------------------------------------------

ZV_SAT_RECORD_TYPE_BODIES(ZvSatSubtypeRulesur, kZvSatTagSubtypeRulesur, "rulesur",
                          kZvSatTagSubtype)
ZV_SAT_RECORD_COMMON_BODIES(ZvSatSubtypeRulesur, ZvSatSubtype)

ZvSatSubtypeRulesur::~ZvSatSubtypeRulesur() {
  // Deleting a null curve does nothing, so a record whose read stopped early is still released.
  delete m_curve1;
  delete m_curve2;
}

// No version gate: the two curves and the approximation block are read in every version. Below 500
// the block's own Read takes no form word and reads the full form.
ZvResultCode ZvSatSubtypeRulesur::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(ReadOwnedCurve(input, m_curve1));
  ZV_CHECK(ReadOwnedCurve(input, m_curve2));
  ZV_CHECK(m_approximation.Read(input));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeRulesur::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(output.WriteCurve(m_curve1));
  ZV_CHECK(output.WriteCurve(m_curve2));
  ZV_CHECK(m_approximation.Write(output));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeRulesur::CopyTo(ZvSatSubtypeRulesur* target) const {
  if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  ZV_CHECK(ZvSatSubtype::CopyTo(target));
  ZV_CHECK(ReplaceByCopy(m_curve1, target->m_curve1));
  ZV_CHECK(ReplaceByCopy(m_curve2, target->m_curve2));
  ZV_CHECK(m_approximation.CopyTo(&target->m_approximation));
  return ZV_OK;
}

// ---- "sumsur" ----------------------------------------------------------------------------------

ZV_SAT_RECORD_TYPE_BODIES(ZvSatSubtypeSumsur, kZvSatTagSubtypeSumsur, "sumsur", kZvSatTagSubtype)
ZV_SAT_RECORD_COMMON_BODIES(ZvSatSubtypeSumsur, ZvSatSubtype)

ZvSatSubtypeSumsur::~ZvSatSubtypeSumsur() {
  delete m_curve1;
  delete m_curve2;
}

ZvResultCode ZvSatSubtypeSumsur::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(ReadOwnedCurve(input, m_curve1));
  ZV_CHECK(ReadOwnedCurve(input, m_curve2));
  // The point sits between the two curves and the version-dependent approximation block or ranges.
  ZV_CHECK(input.ReadPosition(m_point));
  ZV_CHECK(ReadApproximationOrRanges(input, m_approximation, m_uRange, m_vRange,
                                     m_uDiscontinuities, m_vDiscontinuities));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeSumsur::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(output.WriteCurve(m_curve1));
  ZV_CHECK(output.WriteCurve(m_curve2));
  ZV_CHECK(output.WritePosition(m_point));
  ZV_CHECK(WriteApproximationOrRanges(output, m_approximation, m_uRange, m_vRange,
                                      m_uDiscontinuities, m_vDiscontinuities));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeSumsur::CopyTo(ZvSatSubtypeSumsur* target) const {
  if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  ZV_CHECK(ZvSatSubtype::CopyTo(target));
  ZV_CHECK(ReplaceByCopy(m_curve1, target->m_curve1));
  ZV_CHECK(ReplaceByCopy(m_curve2, target->m_curve2));
  target->m_point = m_point;
  ZV_CHECK(m_approximation.CopyTo(&target->m_approximation));
  target->m_uRange = m_uRange;
  target->m_vRange = m_vRange;
  ZV_CHECK(CopyDiscontinuities(m_uDiscontinuities, target->m_uDiscontinuities));
  ZV_CHECK(CopyDiscontinuities(m_vDiscontinuities, target->m_vDiscontinuities));
  return ZV_OK;
}

// ---- "tapersur" and its forms ------------------------------------------------------------------

ZV_SAT_RECORD_TYPE_BODIES(ZvSatSubtypeTapersur, kZvSatTagSubtypeTapersur, "tapersur",
                          kZvSatTagSubtype)
ZV_SAT_RECORD_COMMON_BODIES(ZvSatSubtypeTapersur, ZvSatSubtype)

ZvSatSubtypeTapersur::~ZvSatSubtypeTapersur() {
  delete m_baseSurface;
  delete m_taperCurve;
  delete m_pcurve;
}

ZvResultCode ZvSatSubtypeTapersur::Read(ZvSatAbstractInput& input) {
  unsigned int version = input.GetVersion();
  ZV_CHECK(ReadOwnedSurface(input, m_baseSurface));
  ZV_CHECK(ReadOwnedCurve(input, m_taperCurve));
  // Below 500 the record ends after the two ranges, the integer and the discontinuities. The early
  // return leaves m_pcurve, m_taperReal and m_approximation as they were.
  if (version < 500) {
    ZV_CHECK(input.ReadInterval(m_range1));
    ZV_CHECK(input.ReadInterval(m_range2));
    ZV_CHECK(input.ReadInt(m_taperInt));
    ZV_CHECK(ReadDiscontinuities(input, m_uDiscontinuities, m_vDiscontinuities));
    return ZV_OK;
  }
  ZvSatBSplineCurve* pcurve = nullptr;
  // The same argument 2 goes to ZvSatBSplineCurve::Write below, so the two calls stay paired.
  ZvResultCode rc = ZvSatBSplineCurve::Read(input, 2, pcurve);
  // Adopted before the check, so a partly read curve stays owned by m_pcurve.
  Adopt(m_pcurve, pcurve);
  ZV_CHECK(rc);
  ZV_CHECK(input.ReadReal(m_taperReal));
  ZV_CHECK(m_approximation.Read(input));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeTapersur::Write(ZvSatAbstractOutput& output) const {
  unsigned int version = output.GetVersion();
  ZV_CHECK(output.WriteSurface(m_baseSurface));
  ZV_CHECK(output.WriteCurve(m_taperCurve));
  // Mirrors Read's early return, so nothing after the discontinuities is written below 500.
  if (version < 500) {
    ZV_CHECK(output.WriteInterval(m_range1));
    ZV_CHECK(output.WriteInterval(m_range2));
    ZV_CHECK(output.WriteInt(m_taperInt));
    ZV_CHECK(WriteDiscontinuities(output, m_uDiscontinuities, m_vDiscontinuities));
    return ZV_OK;
  }
  ZV_CHECK(ZvSatBSplineCurve::Write(output, 2, m_pcurve));
  ZV_CHECK(output.WriteReal(m_taperReal));
  ZV_CHECK(m_approximation.Write(output));
  return ZV_OK;
}

// Copies the fields of both version branches, and the discontinuities, whichever branch the source
// was read through.
ZvResultCode ZvSatSubtypeTapersur::CopyTo(ZvSatSubtypeTapersur* target) const {
  if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  ZV_CHECK(ZvSatSubtype::CopyTo(target));
  ZV_CHECK(ReplaceByCopy(m_baseSurface, target->m_baseSurface));
  ZV_CHECK(ReplaceByCopy(m_taperCurve, target->m_taperCurve));
  target->m_range1 = m_range1;
  target->m_range2 = m_range2;
  target->m_taperInt = m_taperInt;
  ZV_CHECK(ReplaceByCopy(m_pcurve, target->m_pcurve));
  target->m_taperReal = m_taperReal;
  ZV_CHECK(m_approximation.CopyTo(&target->m_approximation));
  ZV_CHECK(CopyDiscontinuities(m_uDiscontinuities, target->m_uDiscontinuities));
  ZV_CHECK(CopyDiscontinuities(m_vDiscontinuities, target->m_vDiscontinuities));
  return ZV_OK;
}

// CanSafelyCastToType answers true for the edgetapersur, tapersur and subtype tags, so an edge
// taper may be handled as a taper.
ZV_SAT_RECORD_TYPE_BODIES(ZvSatSubtypeEdgeTapersur, kZvSatTagSubtypeEdgeTapersur, "edgetapersur",
                          kZvSatTagSubtypeTapersur, kZvSatTagSubtype)
ZV_SAT_RECORD_COMMON_BODIES(ZvSatSubtypeEdgeTapersur, ZvSatSubtype)

ZvSatSubtypeEdgeTapersur::~ZvSatSubtypeEdgeTapersur() = default;

// The taper fields come first, including their early return below 500; the draft direction follows
// in every version.
ZvResultCode ZvSatSubtypeEdgeTapersur::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(ZvSatSubtypeTapersur::Read(input));
  ZV_CHECK(input.ReadUnitVector(m_draftDirection));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeEdgeTapersur::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatSubtypeTapersur::Write(output));
  ZV_CHECK(output.WriteUnitVector(m_draftDirection));
  return ZV_OK;
}

// A null target is caught by ZvSatSubtypeTapersur::CopyTo, which runs first.
ZvResultCode ZvSatSubtypeEdgeTapersur::CopyTo(ZvSatSubtypeEdgeTapersur* target) const {
  ZV_CHECK(ZvSatSubtypeTapersur::CopyTo(target));
  target->m_draftDirection = m_draftDirection;
  return ZV_OK;
}

// The listed tags let a swept taper be cast to an edge taper, a taper or a subtype, but to no
// other tag, such as the spl_sur tag.
ZV_SAT_RECORD_TYPE_BODIES(ZvSatSubtypeSweptTapersur, kZvSatTagSubtypeSweptTapersur,
                          "swepttapersur", kZvSatTagSubtypeEdgeTapersur, kZvSatTagSubtypeTapersur,
                          kZvSatTagSubtype)
ZV_SAT_RECORD_COMMON_BODIES(ZvSatSubtypeSweptTapersur, ZvSatSubtype)

ZvSatSubtypeSweptTapersur::~ZvSatSubtypeSweptTapersur() = default;

ZvResultCode ZvSatSubtypeSweptTapersur::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(ZvSatSubtypeEdgeTapersur::Read(input));
  // After the edge taper fields come the sine, then the cosine.
  ZV_CHECK(input.ReadReal(m_angleSine));
  ZV_CHECK(input.ReadReal(m_angleCosine));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeSweptTapersur::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatSubtypeEdgeTapersur::Write(output));
  ZV_CHECK(output.WriteReal(m_angleSine));
  ZV_CHECK(output.WriteReal(m_angleCosine));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeSweptTapersur::CopyTo(ZvSatSubtypeSweptTapersur* target) const {
  ZV_CHECK(ZvSatSubtypeEdgeTapersur::CopyTo(target));
  target->m_angleSine = m_angleSine;
  target->m_angleCosine = m_angleCosine;
  return ZV_OK;
}

// Lists the taper and subtype tags but not the edge taper tag, so a cast to edge taper fails.
ZV_SAT_RECORD_TYPE_BODIES(ZvSatSubtypeOrthosur, kZvSatTagSubtypeOrthosur, "orthosur",
                          kZvSatTagSubtypeTapersur, kZvSatTagSubtype)
ZV_SAT_RECORD_COMMON_BODIES(ZvSatSubtypeOrthosur, ZvSatSubtype)

ZvSatSubtypeOrthosur::~ZvSatSubtypeOrthosur() = default;

ZvResultCode ZvSatSubtypeOrthosur::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(ZvSatSubtypeTapersur::Read(input));
  // The two words come in the opposite order to the other logicals in this file. Write passes them
  // in the same order, so a value reads back as it was written.
  ZV_CHECK(input.ReadLogical(m_forward, "reversed", "forward"));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeOrthosur::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatSubtypeTapersur::Write(output));
  ZV_CHECK(output.WriteLogical(m_forward, "reversed", "forward"));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeOrthosur::CopyTo(ZvSatSubtypeOrthosur* target) const {
  ZV_CHECK(ZvSatSubtypeTapersur::CopyTo(target));
  target->m_forward = m_forward;
  return ZV_OK;
}

// ---- "lawsur" ----------------------------------------------------------------------------------

ZV_SAT_RECORD_TYPE_BODIES(ZvSatSubtypeLawsur, kZvSatTagSubtypeLawsur, "lawsur", kZvSatTagSubtype)
ZV_SAT_RECORD_COMMON_BODIES(ZvSatSubtypeLawsur, ZvSatSubtype)

ZvSatSubtypeLawsur::~ZvSatSubtypeLawsur() { ZvSatDestroyLawList(m_laws); }

ZvResultCode ZvSatSubtypeLawsur::Read(ZvSatAbstractInput& input) {
  // Four reals below 500 only; from 500 m_reals keeps what it held.
  if (input.GetVersion() < 500)
    for (double& value : m_reals) ZV_CHECK(input.ReadReal(value));
  ZV_CHECK(m_mainLaw.Read(input));
  // The old list is destroyed and the count reset before reading, so a second read does not keep
  // laws from the first.
  ZvSatDestroyLawList(m_laws);
  m_lawCount = 0;
  ZvResultCode rc = ZvSatReadLawList(input, m_lawCount, m_laws);
  // The list holds the laws read, also after a failure.
  if (m_laws.IsOkay() == ZV_OK) m_lawCount = static_cast<int32_t>(m_laws.size());
  // The count is taken from the list size only while the list is usable; otherwise it stays at
  // whatever the reader left.
  ZV_CHECK(rc);
  // The approximation block follows in every version, with its own version gates.
  ZV_CHECK(m_approximation.Read(input));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeLawsur::Write(ZvSatAbstractOutput& output) const {
  if (output.GetVersion() < 500)
    for (double value : m_reals) ZV_CHECK(output.WriteReal(value));
  ZV_CHECK(m_mainLaw.Write(output));
  // m_lawCount goes out with the list; Read and CopyTo both set it from the list's size so that
  // the two agree.
  ZV_CHECK(ZvSatWriteLawList(output, m_lawCount, m_laws));
  ZV_CHECK(m_approximation.Write(output));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeLawsur::CopyTo(ZvSatSubtypeLawsur* target) const {
  if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  ZV_CHECK(ZvSatSubtype::CopyTo(target));
  for (int k = 0; k < 4; ++k) target->m_reals[k] = m_reals[k];
  // The target's main law is cleared first, so the copy does not mix with what it held.
  target->m_mainLaw.Clear();
  ZV_CHECK(m_mainLaw.CopyTo(&target->m_mainLaw));
  // Destroying the target's list and zeroing its count first leaves the target empty and
  // consistent if the copy fails before any law is added.
  ZvSatDestroyLawList(target->m_laws);
  target->m_lawCount = 0;
  ZvResultCode rc = ZvSatCopyLawList(m_laws, target->m_laws);
  // As in Read, the count follows the list's size, also after a failed copy.
  if (target->m_laws.IsOkay() == ZV_OK)
    target->m_lawCount = static_cast<int32_t>(target->m_laws.size());
  ZV_CHECK(rc);
  ZV_CHECK(m_approximation.CopyTo(&target->m_approximation));
  return ZV_OK;
}
