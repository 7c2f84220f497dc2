// Intcurve subtypes: reading, writing and deep copying of the base fields and of the fields of
// each derived class.
#include "ZvSatIntcurveSubtypes.h"

#include <new>

#include "ZvSatSurfaceRecordTools.h"
#include "ZvSatStream.h"

using zvsatrec::CopyOwned;

namespace {

// A block field: the block read belongs to the field also when the read fails.
ZvResultCode ReadBlock(ZvSatAbstractInput& input, unsigned int dimension,
                       ZvStdAutoPtr<ZvSatBSplineCurve>& field, ZvStdString& noneWord) {
  // The field is reset with whatever block the reader left behind, nullptr included, before rc is
  // checked. Any earlier block held by the field is released even when the read fails.
  ZvSatBSplineCurve* block = nullptr;
  ZvResultCode rc = ZvSatBSplineCurve::ReadKeepingNone(input, dimension, block, noneWord);
  field.reset(block);
  ZV_CHECK(rc);
  return ZV_OK;
}

// The block, which may be null, is passed together with the word that ReadBlock stored for this
// field.
ZvResultCode WriteBlock(ZvSatAbstractOutput& output, unsigned int dimension,
                        const ZvStdAutoPtr<ZvSatBSplineCurve>& field,
                        const ZvStdString& noneWord) {
  ZV_CHECK(ZvSatBSplineCurve::WriteKeepingNone(output, dimension, field.get(), noneWord));
  return ZV_OK;
}

// The target is emptied first. A null source therefore gives a null target, and a failing MakeCopy
// leaves the target null rather than holding its old block.
ZvResultCode CopyBlock(const ZvStdAutoPtr<ZvSatBSplineCurve>& source,
                       ZvStdAutoPtr<ZvSatBSplineCurve>& target) {
  target.reset(nullptr);
  if (!source.get()) return ZV_OK;
  ZvSatBSplineCurve* copy = nullptr;
  ZV_CHECK(source->MakeCopy(copy));
  target.reset(copy);
  return ZV_OK;
}

// IsOkay is checked after the assignment, so a string left not okay by the copy becomes a failed
// result instead of passing silently.
ZvResultCode CopyString(const ZvStdString& source, ZvStdString& target) {
  target = source;
  ZV_CHECK(target.IsOkay());
  return ZV_OK;
}

// The old nested curve is deleted and the pointer nulled before reading. A failed read then leaves
// either null or whatever ReadCurve stored, never the deleted object.
ZvResultCode ReadNestedCurve(ZvSatAbstractInput& input, ZvSatCurveBase*& curve) {
  delete curve;
  curve = nullptr;
  ZV_CHECK(input.ReadCurve(curve));
  return ZV_OK;
}

// This works the same way as ReadNestedCurve, but for an owned nested surface.
ZvResultCode ReadNestedSurface(ZvSatAbstractInput& input, ZvSatSurfaceBase*& surface) {
  delete surface;
  surface = nullptr;
  ZV_CHECK(input.ReadSurface(surface));
  return ZV_OK;
}

// The extras are present only when the keelform flag is 0 and the version reaches the threshold.
// Example: version 1100 with flag 0 and threshold 1100 gives true, while a flag of 1 gives false
// at any version.
bool ExtrasPresent(unsigned int version, unsigned int keelform, unsigned int from) {
  return keelform == 0 && version >= from;
}

// The third extra real stands after the discontinuities in files that are not Keelform files
// from 1200, and in every subtype written in a long form ("int_int_cur 22140 ... 0 0 0 0 }",
// where a Keelform file of a current program puts it without the parameter curve that follows
// it elsewhere).
bool ThirdRealPresent(unsigned int version, unsigned int keelform, bool longForm) {
  // Example: version 700 with flag 0 gives false unless the long form is set. Version 1200 with
  // flag 0 gives true.
  return longForm || ExtrasPresent(version, keelform, 1200);
}

// Which of the two surfaces a curve of the intersection family lies on, stored from version 105.
ZvResultCode ReadSurfaceChoice(ZvSatAbstractInput& input, bool& choice) {
  // Below version 105 nothing is read and the choice keeps its current value.
  if (input.GetVersion() >= 105) ZV_CHECK(input.ReadLogical(choice, "surf2", "surf1"));
  return ZV_OK;
}

// This writes under the same version test as ReadSurfaceChoice, so a file is read back the way it
// was written.
ZvResultCode WriteSurfaceChoice(ZvSatAbstractOutput& output, bool choice) {
  if (output.GetVersion() >= 105) ZV_CHECK(output.WriteLogical(choice, "surf2", "surf1"));
  return ZV_OK;
}

}  // namespace

// ---- int_cur -----------------------------------------------------------------------------------

ZV_SAT_RECORD_COMMON_BODIES(ZvSatSubtypeIntcur, ZvSatSubtype)

ZvSatSubtypeIntcur::~ZvSatSubtypeIntcur() {
  // Only the two raw surface pointers are deleted here. The block fields are ZvStdAutoPtr members
  // and release their own blocks.
  delete m_surface1;
  delete m_surface2;
}

// Below version 500 the form is always full. From 500 it is full when the word is empty or "full",
// and a word that is not okay gives false. Example: version 700 with the word "summary" returns
// false.
bool ZvSatSubtypeIntcur::HasFullForm(unsigned int version) const {
  if (version < 500) return true;
  if (m_formWord.IsOkay() != ZV_OK) return false;
  return m_formWord.length() == 0 || m_formWord == "full";
}

// Every field of every form is copied, not only the fields of the current form. Blocks, surfaces
// and strings are copied deeply, and each copy is checked as it is made. This method itself does
// not test target for null.
ZvResultCode ZvSatSubtypeIntcur::CopyTo(ZvSatSubtypeIntcur* target) const {
  ZV_CHECK(ZvSatSubtype::CopyTo(target));
  ZV_CHECK(CopyString(m_formWord, target->m_formWord));
  ZV_CHECK(CopyBlock(m_fullCurve, target->m_fullCurve));
  target->m_fullTolerance = m_fullTolerance;
  ZV_CHECK(CopyBlock(m_summaryCurve, target->m_summaryCurve));
  target->m_summaryTolerance = m_summaryTolerance;
  target->m_formInterval = m_formInterval;
  ZV_CHECK(CopyString(m_secondFormWord, target->m_secondFormWord));
  ZV_CHECK(CopyOwned(m_surface1, target->m_surface1));
  ZV_CHECK(CopyOwned(m_surface2, target->m_surface2));
  ZV_CHECK(CopyBlock(m_pcurve1, target->m_pcurve1));
  ZV_CHECK(CopyBlock(m_pcurve2, target->m_pcurve2));
  target->m_extraReal1 = m_extraReal1;
  target->m_extraReal2 = m_extraReal2;
  target->m_range = m_range;
  target->m_discontinuities = m_discontinuities;
  // The discontinuity list is assigned and then checked, in the same way as the strings.
  ZV_CHECK(target->m_discontinuities.IsOkay());
  target->m_extraReal3 = m_extraReal3;
  ZV_CHECK(CopyBlock(m_pcurve3, target->m_pcurve3));
  ZV_CHECK(CopyString(m_fullCurveNone, target->m_fullCurveNone));
  ZV_CHECK(CopyString(m_pcurve1None, target->m_pcurve1None));
  ZV_CHECK(CopyString(m_pcurve2None, target->m_pcurve2None));
  ZV_CHECK(CopyString(m_pcurve3None, target->m_pcurve3None));
  return ZV_OK;
}

// The order is: form word from version 500, then the form's own fields, then two surfaces, then
// two 2-D blocks. After those come the extras (from 1100), the range (from 107), the
// discontinuities (from 300), the third real and the third block (from 1200). Example: version
// 1100 with flag 0 and the word "full" reads both extras but, without the long form, neither the
// third real nor the third block.
ZvResultCode ZvSatSubtypeIntcur::Read(ZvSatAbstractInput& input) {
  unsigned int v = input.GetVersion();
  // A nonzero flag here switches off the two extra reals, and the third block, at any version.
  unsigned int k = input.IsTarnwickKeelformFile();
  if (v >= 500) {
    ZV_CHECK(input.ReadEnum(m_formWord));
    ZV_CHECK(m_formWord.IsOkay());
  }
  // Below version 500 no word is read, so m_formWord keeps its previous value, yet the full layout
  // is still chosen.
  if (v < 500 || m_formWord == "full") {
    ZV_CHECK(ReadBlock(input, 3, m_fullCurve, m_fullCurveNone));
    ZV_CHECK(input.ReadReal(m_fullTolerance));
  } else if (m_formWord == "summary") {
    // The summary block is handed to m_summaryCurve before rc is checked, just as ReadBlock does
    // for the other blocks.
    ZvSatBSplineCurve* block = nullptr;
    ZvResultCode rc = ZvSatBSplineCurve::ReadSummary(input, 3, block);
    m_summaryCurve.reset(block);
    ZV_CHECK(rc);
    ZV_CHECK(input.ReadReal(m_summaryTolerance));
    ZV_CHECK(input.ReadEnum(m_secondFormWord));
    ZV_CHECK(m_secondFormWord.IsOkay());
  } else {
    // Any word other than "full" or "summary" falls here: an interval followed by a second word.
    ZV_CHECK(input.ReadInterval(m_formInterval));
    ZV_CHECK(input.ReadEnum(m_secondFormWord));
    ZV_CHECK(m_secondFormWord.IsOkay());
  }
  // Each call deletes the surface already held before reading a new one, so reading into an object
  // that was used before does not keep the old surfaces.
  ZV_CHECK(ReadNestedSurface(input, m_surface1));
  ZV_CHECK(ReadNestedSurface(input, m_surface2));
  ZV_CHECK(ReadBlock(input, 2, m_pcurve1, m_pcurve1None));
  ZV_CHECK(ReadBlock(input, 2, m_pcurve2, m_pcurve2None));
  if (ExtrasPresent(v, k, 1100)) {
    ZV_CHECK(input.ReadReal(m_extraReal1));
    ZV_CHECK(input.ReadReal(m_extraReal2));
  }
  if (v >= 107) ZV_CHECK(input.ReadInterval(m_range));
  if (v >= 300) ZV_CHECK(m_discontinuities.Read(input));
  // m_longForm is not set by this method. Its current value helps decide whether the third real is
  // read.
  if (ThirdRealPresent(v, k, m_longForm)) ZV_CHECK(input.ReadReal(m_extraReal3));
  if (ExtrasPresent(v, k, 1200)) ZV_CHECK(ReadBlock(input, 2, m_pcurve3, m_pcurve3None));
  return ZV_OK;
}

// Both strings are checked before anything is written, so a string that is not okay stops the
// write before any output.
ZvResultCode ZvSatSubtypeIntcur::Write(ZvSatAbstractOutput& output) const {
  unsigned int v = output.GetVersion();
  unsigned int k = output.IsTarnwickKeelformFile();
  ZV_CHECK(m_formWord.IsOkay());
  ZV_CHECK(m_secondFormWord.IsOkay());
  // A subtype read below version 500 has no form word; it holds the full form.
  bool full = HasFullForm(v);
  if (v >= 500) {
    // An empty word is written as "full", which matches HasFullForm treating an empty word as the
    // full form.
    if (m_formWord.length() == 0) {
      ZV_CHECK(output.WriteWord("full"));
    } else {
      ZV_CHECK(output.WriteEnum(m_formWord));
    }
  }
  if (full) {
    ZV_CHECK(WriteBlock(output, 3, m_fullCurve, m_fullCurveNone));
    ZV_CHECK(output.WriteReal(m_fullTolerance));
  } else if (m_formWord == "summary") {
    ZV_CHECK(ZvSatBSplineCurve::WriteSummary(output, 3, m_summaryCurve.get()));
    ZV_CHECK(output.WriteReal(m_summaryTolerance));
    ZV_CHECK(output.WriteEnum(m_secondFormWord));
  } else {
    ZV_CHECK(output.WriteInterval(m_formInterval));
    ZV_CHECK(output.WriteEnum(m_secondFormWord));
  }
  // These line breaks only shape the output. Read has no matching step for them.
  ZV_CHECK(output.WriteNewLine());
  ZV_CHECK(output.WriteSurface(m_surface1));
  ZV_CHECK(output.WriteNewLine());
  ZV_CHECK(output.WriteSurface(m_surface2));
  ZV_CHECK(output.WriteNewLine());
  ZV_CHECK(WriteBlock(output, 2, m_pcurve1, m_pcurve1None));
  ZV_CHECK(output.WriteNewLine());
  ZV_CHECK(WriteBlock(output, 2, m_pcurve2, m_pcurve2None));
  ZV_CHECK(output.WriteNewLine());
  // Each of the following tests must match its counterpart in Read exactly, in the same order, or
  // a written file would not read back.
  if (ExtrasPresent(v, k, 1100)) {
    ZV_CHECK(output.WriteReal(m_extraReal1));
    ZV_CHECK(output.WriteReal(m_extraReal2));
  }
  if (v >= 107) {
    ZV_CHECK(output.WriteInterval(m_range));
    ZV_CHECK(output.WriteNewLine());
  }
  if (v >= 300) ZV_CHECK(m_discontinuities.Write(output));
  if (ThirdRealPresent(v, k, m_longForm)) ZV_CHECK(output.WriteReal(m_extraReal3));
  if (ExtrasPresent(v, k, 1200)) ZV_CHECK(WriteBlock(output, 2, m_pcurve3, m_pcurve3None));
  return ZV_OK;
}

// ---- exactcur ----------------------------------------------------------------------------------

ZV_SAT_RECORD_COMMON_BODIES(ZvSatSubtypeExactcur, ZvSatSubtype)

ZvSatSubtypeExactcur::~ZvSatSubtypeExactcur() = default;

// All the intcur fields are copied first, then the exact range.
ZvResultCode ZvSatSubtypeExactcur::CopyTo(ZvSatSubtypeExactcur* target) const {
  ZV_CHECK(ZvSatSubtypeIntcur::CopyTo(target));
  target->m_exactRange = m_exactRange;
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeExactcur::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(ZvSatSubtypeIntcur::Read(input));
  // The test is strictly greater than 200: version 200 has no exact range, while version 201 has
  // one.
  if (input.GetVersion() > 200) ZV_CHECK(input.ReadInterval(m_exactRange));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeExactcur::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatSubtypeIntcur::Write(output));
  if (output.GetVersion() > 200) ZV_CHECK(output.WriteInterval(m_exactRange));
  return ZV_OK;
}

// ---- offsetintcur ------------------------------------------------------------------------------

ZV_SAT_RECORD_COMMON_BODIES(ZvSatSubtypeOffsetIntcur, ZvSatSubtype)

ZvSatSubtypeOffsetIntcur::~ZvSatSubtypeOffsetIntcur() { delete m_baseCurve; }

ZvResultCode ZvSatSubtypeOffsetIntcur::CopyTo(ZvSatSubtypeOffsetIntcur* target) const {
  ZV_CHECK(ZvSatSubtypeIntcur::CopyTo(target));
  // The owned base curve is copied deeply, and the laws are copied through their own CopyTo.
  ZV_CHECK(CopyOwned(m_baseCurve, target->m_baseCurve));
  target->m_firstReal = m_firstReal;
  target->m_secondReal = m_secondReal;
  target->m_vector = m_vector;
  ZV_CHECK(m_firstLaw.CopyTo(&target->m_firstLaw));
  ZV_CHECK(m_secondLaw.CopyTo(&target->m_secondLaw));
  target->m_thirdReal = m_thirdReal;
  target->m_fourthReal = m_fourthReal;
  return ZV_OK;
}

// After the intcur fields come a nested base curve, two reals and a vector. From version 400 two
// laws follow, otherwise two more reals. Whichever pair is not read keeps its prior value.
ZvResultCode ZvSatSubtypeOffsetIntcur::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(ZvSatSubtypeIntcur::Read(input));
  ZV_CHECK(ReadNestedCurve(input, m_baseCurve));
  ZV_CHECK(input.ReadReal(m_firstReal));
  ZV_CHECK(input.ReadReal(m_secondReal));
  ZV_CHECK(input.ReadVector(m_vector));
  if (input.GetVersion() >= 400) {
    ZV_CHECK(m_firstLaw.Read(input));
    ZV_CHECK(m_secondLaw.Read(input));
  } else {
    ZV_CHECK(input.ReadReal(m_thirdReal));
    ZV_CHECK(input.ReadReal(m_fourthReal));
  }
  return ZV_OK;
}

// This mirrors Read, including the version-400 switch between the two laws and the two reals.
ZvResultCode ZvSatSubtypeOffsetIntcur::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatSubtypeIntcur::Write(output));
  ZV_CHECK(output.WriteCurve(m_baseCurve));
  ZV_CHECK(output.WriteReal(m_firstReal));
  ZV_CHECK(output.WriteReal(m_secondReal));
  ZV_CHECK(output.WriteVector(m_vector));
  if (output.GetVersion() >= 400) {
    ZV_CHECK(m_firstLaw.Write(output));
    ZV_CHECK(m_secondLaw.Write(output));
  } else {
    ZV_CHECK(output.WriteReal(m_thirdReal));
    ZV_CHECK(output.WriteReal(m_fourthReal));
  }
  return ZV_OK;
}

// ---- surfintcur --------------------------------------------------------------------------------

ZV_SAT_RECORD_COMMON_BODIES(ZvSatSubtypeIntintcur, ZvSatSubtype)

ZvSatSubtypeIntintcur::~ZvSatSubtypeIntintcur() = default;

// This subtype adds no fields, so copying, reading and writing all pass straight through to
// intcur.
ZvResultCode ZvSatSubtypeIntintcur::CopyTo(ZvSatSubtypeIntintcur* target) const {
  ZV_CHECK(ZvSatSubtypeIntcur::CopyTo(target));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeIntintcur::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(ZvSatSubtypeIntcur::Read(input));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeIntintcur::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatSubtypeIntcur::Write(output));
  return ZV_OK;
}

// ---- blndsprngcur ------------------------------------------------------------------------------

ZV_SAT_RECORD_COMMON_BODIES(ZvSatSubtypeSpringintcur, ZvSatSubtype)

ZvSatSubtypeSpringintcur::~ZvSatSubtypeSpringintcur() = default;

ZvResultCode ZvSatSubtypeSpringintcur::CopyTo(ZvSatSubtypeSpringintcur* target) const {
  ZV_CHECK(ZvSatSubtypeIntcur::CopyTo(target));
  target->m_side = m_side;
  return ZV_OK;
}

// The side is read as a logical written with the words left and right, after the intcur fields and
// at every version.
ZvResultCode ZvSatSubtypeSpringintcur::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(ZvSatSubtypeIntcur::Read(input));
  ZV_CHECK(input.ReadLogical(m_side, "left", "right"));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeSpringintcur::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatSubtypeIntcur::Write(output));
  ZV_CHECK(output.WriteLogical(m_side, "left", "right"));
  return ZV_OK;
}

// ---- parcur and bldcur -------------------------------------------------------------------------

ZV_SAT_RECORD_COMMON_BODIES(ZvSatSubtypeParintcur, ZvSatSubtype)

ZvSatSubtypeParintcur::~ZvSatSubtypeParintcur() = default;

ZvResultCode ZvSatSubtypeParintcur::CopyTo(ZvSatSubtypeParintcur* target) const {
  ZV_CHECK(ZvSatSubtypeIntcur::CopyTo(target));
  target->m_surfaceChoice = m_surfaceChoice;
  target->m_secondLogical = m_secondLogical;
  return ZV_OK;
}

// The surface choice is read from version 105. The second logical, written as F or T, is read only
// when m_longForm is set.
ZvResultCode ZvSatSubtypeParintcur::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(ZvSatSubtypeIntcur::Read(input));
  ZV_CHECK(ReadSurfaceChoice(input, m_surfaceChoice));
  if (m_longForm) ZV_CHECK(input.ReadLogical(m_secondLogical, "F", "T"));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeParintcur::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatSubtypeIntcur::Write(output));
  ZV_CHECK(WriteSurfaceChoice(output, m_surfaceChoice));
  if (m_longForm) ZV_CHECK(output.WriteLogical(m_secondLogical, "F", "T"));
  return ZV_OK;
}

ZV_SAT_RECORD_COMMON_BODIES(ZvSatSubtypeBlendintcur, ZvSatSubtype)

ZvSatSubtypeBlendintcur::~ZvSatSubtypeBlendintcur() = default;

ZvResultCode ZvSatSubtypeBlendintcur::CopyTo(ZvSatSubtypeBlendintcur* target) const {
  ZV_CHECK(ZvSatSubtypeIntcur::CopyTo(target));
  target->m_surfaceChoice = m_surfaceChoice;
  return ZV_OK;
}

// Only the version-gated surface choice follows the intcur fields.
ZvResultCode ZvSatSubtypeBlendintcur::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(ZvSatSubtypeIntcur::Read(input));
  ZV_CHECK(ReadSurfaceChoice(input, m_surfaceChoice));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeBlendintcur::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatSubtypeIntcur::Write(output));
  ZV_CHECK(WriteSurfaceChoice(output, m_surfaceChoice));
  return ZV_OK;
}

// ---- surfcur -----------------------------------------------------------------------------------

ZV_SAT_RECORD_COMMON_BODIES(ZvSatSubtypeSurfintcur, ZvSatSubtype)

ZvSatSubtypeSurfintcur::~ZvSatSubtypeSurfintcur() = default;

ZvResultCode ZvSatSubtypeSurfintcur::CopyTo(ZvSatSubtypeSurfintcur* target) const {
  ZV_CHECK(ZvSatSubtypeIntcur::CopyTo(target));
  target->m_surfaceChoice = m_surfaceChoice;
  target->m_secondLogical = m_secondLogical;
  return ZV_OK;
}

// Unlike the parcur subtype, the second logical here depends on version 1500 rather than on the
// long form.
ZvResultCode ZvSatSubtypeSurfintcur::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(ZvSatSubtypeIntcur::Read(input));
  ZV_CHECK(ReadSurfaceChoice(input, m_surfaceChoice));
  if (input.GetVersion() >= 1500) ZV_CHECK(input.ReadLogical(m_secondLogical, "F", "T"));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeSurfintcur::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatSubtypeIntcur::Write(output));
  ZV_CHECK(WriteSurfaceChoice(output, m_surfaceChoice));
  if (output.GetVersion() >= 1500) ZV_CHECK(output.WriteLogical(m_secondLogical, "F", "T"));
  return ZV_OK;
}

// ---- offintcur ---------------------------------------------------------------------------------

ZV_SAT_RECORD_COMMON_BODIES(ZvSatSubtypeOffintcur, ZvSatSubtype)

ZvSatSubtypeOffintcur::~ZvSatSubtypeOffintcur() = default;

ZvResultCode ZvSatSubtypeOffintcur::CopyTo(ZvSatSubtypeOffintcur* target) const {
  ZV_CHECK(ZvSatSubtypeIntcur::CopyTo(target));
  target->m_firstReal = m_firstReal;
  target->m_secondReal = m_secondReal;
  return ZV_OK;
}

// Two reals follow the intcur fields at every version.
ZvResultCode ZvSatSubtypeOffintcur::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(ZvSatSubtypeIntcur::Read(input));
  ZV_CHECK(input.ReadReal(m_firstReal));
  ZV_CHECK(input.ReadReal(m_secondReal));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeOffintcur::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatSubtypeIntcur::Write(output));
  ZV_CHECK(output.WriteReal(m_firstReal));
  ZV_CHECK(output.WriteReal(m_secondReal));
  return ZV_OK;
}

// ---- projcur -----------------------------------------------------------------------------------

ZV_SAT_RECORD_COMMON_BODIES(ZvSatSubtypeProjcur, ZvSatSubtype)

ZvSatSubtypeProjcur::~ZvSatSubtypeProjcur() { delete m_curve; }

ZvResultCode ZvSatSubtypeProjcur::CopyTo(ZvSatSubtypeProjcur* target) const {
  ZV_CHECK(ZvSatSubtypeIntcur::CopyTo(target));
  // The owned curve is copied deeply, and the interval and the choice are copied by value.
  ZV_CHECK(CopyOwned(m_curve, target->m_curve));
  target->m_rangeInterval = m_rangeInterval;
  target->m_surfaceChoice = m_surfaceChoice;
  return ZV_OK;
}

// The surface choice here is read at every version, unlike ReadSurfaceChoice, which reads it only
// from version 105.
ZvResultCode ZvSatSubtypeProjcur::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(ZvSatSubtypeIntcur::Read(input));
  ZV_CHECK(ReadNestedCurve(input, m_curve));
  ZV_CHECK(input.ReadInterval(m_rangeInterval));
  ZV_CHECK(input.ReadLogical(m_surfaceChoice, "surf2", "surf1"));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeProjcur::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatSubtypeIntcur::Write(output));
  ZV_CHECK(output.WriteCurve(m_curve));
  ZV_CHECK(output.WriteInterval(m_rangeInterval));
  ZV_CHECK(output.WriteLogical(m_surfaceChoice, "surf2", "surf1"));
  return ZV_OK;
}

// ---- lawintcur ---------------------------------------------------------------------------------

ZV_SAT_RECORD_COMMON_BODIES(ZvSatSubtypeLawintcur, ZvSatSubtype)

ZvSatSubtypeLawintcur::~ZvSatSubtypeLawintcur() { ZvSatDestroyLawList(m_laws); }

// The target's old law list is destroyed before the copy, so its laws are released. The count is
// copied as a separate field.
ZvResultCode ZvSatSubtypeLawintcur::CopyTo(ZvSatSubtypeLawintcur* target) const {
  ZV_CHECK(ZvSatSubtypeIntcur::CopyTo(target));
  target->m_firstReal = m_firstReal;
  target->m_secondReal = m_secondReal;
  ZV_CHECK(m_law.CopyTo(&target->m_law));
  target->m_lawCount = m_lawCount;
  ZvSatDestroyLawList(target->m_laws);
  ZV_CHECK(ZvSatCopyLawList(m_laws, target->m_laws));
  return ZV_OK;
}

// Below version 500 two reals precede the law. From 500 they are not read and keep their prior
// values. The law list is read with its count.
ZvResultCode ZvSatSubtypeLawintcur::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(ZvSatSubtypeIntcur::Read(input));
  if (input.GetVersion() < 500) {
    ZV_CHECK(input.ReadReal(m_firstReal));
    ZV_CHECK(input.ReadReal(m_secondReal));
  }
  ZV_CHECK(m_law.Read(input));
  ZV_CHECK(ZvSatReadLawList(input, m_lawCount, m_laws));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeLawintcur::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatSubtypeIntcur::Write(output));
  if (output.GetVersion() < 500) {
    ZV_CHECK(output.WriteReal(m_firstReal));
    ZV_CHECK(output.WriteReal(m_secondReal));
  }
  ZV_CHECK(m_law.Write(output));
  ZV_CHECK(ZvSatWriteLawList(output, m_lawCount, m_laws));
  return ZV_OK;
}

// ---- offsurfintcur -----------------------------------------------------------------------------

ZV_SAT_RECORD_COMMON_BODIES(ZvSatSubtypeOffSurfIntcur, ZvSatSubtype)

ZvSatSubtypeOffSurfIntcur::~ZvSatSubtypeOffSurfIntcur() { delete m_baseCurve; }

// Intervals and reals are copied by value, and only the base curve is copied deeply.
ZvResultCode ZvSatSubtypeOffSurfIntcur::CopyTo(ZvSatSubtypeOffSurfIntcur* target) const {
  ZV_CHECK(ZvSatSubtypeIntcur::CopyTo(target));
  target->m_firstInterval = m_firstInterval;
  target->m_secondInterval = m_secondInterval;
  ZV_CHECK(CopyOwned(m_baseCurve, target->m_baseCurve));
  target->m_thirdInterval = m_thirdInterval;
  target->m_offsetDistance = m_offsetDistance;
  target->m_secondReal = m_secondReal;
  target->m_thirdReal = m_thirdReal;
  return ZV_OK;
}

// After the intcur fields come two intervals, a nested base curve, another interval, the offset
// distance and two reals, all at every version.
ZvResultCode ZvSatSubtypeOffSurfIntcur::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(ZvSatSubtypeIntcur::Read(input));
  ZV_CHECK(input.ReadInterval(m_firstInterval));
  ZV_CHECK(input.ReadInterval(m_secondInterval));
  ZV_CHECK(ReadNestedCurve(input, m_baseCurve));
  ZV_CHECK(input.ReadInterval(m_thirdInterval));
  ZV_CHECK(input.ReadReal(m_offsetDistance));
  ZV_CHECK(input.ReadReal(m_secondReal));
  ZV_CHECK(input.ReadReal(m_thirdReal));
  return ZV_OK;
}

// This writes in exactly the order Read uses, with no version tests.
ZvResultCode ZvSatSubtypeOffSurfIntcur::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatSubtypeIntcur::Write(output));
  ZV_CHECK(output.WriteInterval(m_firstInterval));
  ZV_CHECK(output.WriteInterval(m_secondInterval));
  ZV_CHECK(output.WriteCurve(m_baseCurve));
  ZV_CHECK(output.WriteInterval(m_thirdInterval));
  ZV_CHECK(output.WriteReal(m_offsetDistance));
  ZV_CHECK(output.WriteReal(m_secondReal));
  ZV_CHECK(output.WriteReal(m_thirdReal));
  return ZV_OK;
}
