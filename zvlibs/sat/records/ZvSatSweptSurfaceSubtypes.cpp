// Swept, net, pipe and skin surfaces.
#include <cstdint>
#include <new>

#include "ZvSatSurfaceRecordTools.h"
#include "ZvSatStream.h"
#include "ZvSatSurfaceSubtypes.h"

using zvsatrec::Append;
using zvsatrec::AppendOwned;
using zvsatrec::CopyWord;
using zvsatrec::ReadCount;
using zvsatrec::ReadOwnedCurve;
using zvsatrec::ReplaceByCopy;

namespace {

// Reads one nested curve or surface with the input's reader for its family onto the end of a
// list (a partly read one is kept there too).
template <class T>
ZvResultCode ReadInto(ZvSatAbstractInput& input, ZvResultCode (ZvSatAbstractInput::*reader)(T*&),
                      ZvShieldedPointerVector<T>& list) {
  T* object = nullptr;
  ZvResultCode rc = (input.*reader)(object);
  // The object is handed to the list before the read's result is checked, so whatever the reader
  // built, even after a failure, is owned by the list and released with it; a failure of
  // AppendOwned is reported ahead of the read's own code.
  ZV_CHECK(AppendOwned(list, object));
  // Only now does a failed read stop the caller, with its object already stored as the list's last
  // entry.
  ZV_CHECK(rc);
  return ZV_OK;
}

ZvResultCode ReadCurveInto(ZvSatAbstractInput& input,
                           ZvShieldedPointerVector<ZvSatCurveBase>& list) {
  // Binds ReadInto to the curve reader; the skin sections also call ReadInto directly with the
  // surface reader.
  return ReadInto(input, &ZvSatAbstractInput::ReadCurve, list);
}

// Deep copy of a list of owned definitions; the target is emptied first.
template <class T>
ZvResultCode CopyOwnedList(const ZvShieldedPointerVector<T>& source,
                           ZvShieldedPointerVector<T>& target) {
  // Emptying the target first means copying into a list that already holds entries replaces them
  // rather than adding after them.
  target.Reset();
  for (uint32_t k = 0; k < source.Size(); ++k) {
    T* copy = nullptr;
    // A null entry in the source skips MakeCopy, so copy stays null and is still passed to
    // AppendOwned rather than being dropped; a failed MakeCopy returns before anything for slot k
    // is appended.
    if (const T* item = source.Get(k)) ZV_CHECK(item->MakeCopy(copy));
    ZV_CHECK(AppendOwned(target, copy));
  }
  return ZV_OK;
}

template <class T>
ZvResultCode CopyList(const ZvStdVector<T>& source, ZvStdVector<T>& target) {
  // Assignment copies every element, and a failed allocation shows only afterwards through IsOkay,
  // which is turned into an out-of-memory code.
  target = source;
  if (target.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode CopyDiscontinuities(const ZvSatDiscontinuityInfo& source,
                                 ZvSatDiscontinuityInfo& target) {
  // The same pattern as CopyList, but the code from IsOkay is returned as it stands instead of
  // being mapped.
  target = source;
  ZV_CHECK(target.IsOkay());
  return ZV_OK;
}

// One field of the long form of a sweep, read (an input and the field) or written (an output
// and the field as a constant): the walk below takes both directions through the same fields.
ZvResultCode Field(ZvSatAbstractInput& input, ZvStdString& word) {
  // A read that succeeded may still leave a word whose storage failed, so both results are
  // checked.
  ZV_CHECK(input.ReadWord(word));
  ZV_CHECK(word.IsOkay());
  return ZV_OK;
}
// An empty word (a record built without it) is refused: nothing is written that does not read
// back.
ZvResultCode Field(ZvSatAbstractOutput& output, const ZvStdString& word) {
  if (word.IsOkay() != ZV_OK || word.length() == 0) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(output.WriteWord(word));
  return ZV_OK;
}
ZvResultCode Field(ZvSatAbstractInput& input, int32_t& value) { return input.ReadInt(value); }
ZvResultCode Field(ZvSatAbstractOutput& output, const int32_t& value) {
  // The field is stored as int32_t while the output takes int; the cast only adapts the type.
  return output.WriteInt(static_cast<int>(value));
}
ZvResultCode Field(ZvSatAbstractInput& input, double& value) { return input.ReadReal(value); }
ZvResultCode Field(ZvSatAbstractOutput& output, const double& value) {
  return output.WriteReal(value);
}
// A logical "F" / "T".
ZvResultCode Field(ZvSatAbstractInput& input, bool& value) {
  // "F" reads as false and "T" as true, the same pair the writing overload below uses.
  return input.ReadLogical(value, "F", "T");
}
ZvResultCode Field(ZvSatAbstractOutput& output, const bool& value) {
  return output.WriteLogical(value, "F", "T");
}
ZvResultCode Field(ZvSatAbstractInput& input, ZvSatInterval& value) {
  return input.ReadInterval(value);
}
ZvResultCode Field(ZvSatAbstractOutput& output, const ZvSatInterval& value) {
  return output.WriteInterval(value);
}
ZvResultCode Field(ZvSatAbstractInput& input, ZvSatPosition& value) {
  return input.ReadPosition(value);
}
ZvResultCode Field(ZvSatAbstractOutput& output, const ZvSatPosition& value) {
  return output.WritePosition(value);
}
ZvResultCode Field(ZvSatAbstractInput& input, ZvSatVector& value) {
  return input.ReadVector(value);
}
ZvResultCode Field(ZvSatAbstractOutput& output, const ZvSatVector& value) {
  return output.WriteVector(value);
}
ZvResultCode Field(ZvSatAbstractInput& input, ZvSatCurveBase*& curve) {
  // ReadOwnedCurve fills the sweep's own pointer, so the curve it reads is released by the sweep's
  // destructor.
  return ReadOwnedCurve(input, curve);
}
// A reference to a const pointer lets the curve member of a constant sweep bind here during a
// write walk.
ZvResultCode Field(ZvSatAbstractOutput& output, const ZvSatCurveBase* const& curve) {
  return output.WriteCurve(curve);
}
// Laws and the approximation block read and write themselves; these overloads only let the walk
// treat them as fields.
ZvResultCode Field(ZvSatAbstractInput& input, ZvSatLaw& law) { return law.Read(input); }
ZvResultCode Field(ZvSatAbstractOutput& output, const ZvSatLaw& law) { return law.Write(output); }
ZvResultCode Field(ZvSatAbstractInput& input, ZvSatSubtypeSplsur& block) {
  return block.Read(input);
}
ZvResultCode Field(ZvSatAbstractOutput& output, const ZvSatSubtypeSplsur& block) {
  return block.Write(output);
}

// The fields of the long form "sweep_sur" in token order, read from an input into a sweep or
// written from a constant sweep to an output.
template <class Stream, class Sweep>
ZvResultCode WalkLongForm(Stream& stream, Sweep& sweep) {
  // Stream picks the overload set: with an input each Field call reads into the member, and with
  // an output the sweep is const, so each call binds to the writing overload. Changing the order
  // or adding a field here changes both directions at once.
  ZV_CHECK(Field(stream, sweep.m_leadingWord));
  ZV_CHECK(Field(stream, sweep.m_leadingInteger));
  ZV_CHECK(Field(stream, sweep.m_profile));
  ZV_CHECK(Field(stream, sweep.m_profileRange));
  ZV_CHECK(Field(stream, sweep.m_planarWord));
  ZV_CHECK(Field(stream, sweep.m_profileStart));
  ZV_CHECK(Field(stream, sweep.m_profileNormal));
  ZV_CHECK(Field(stream, sweep.m_frameOrigin));
  ZV_CHECK(Field(stream, sweep.m_frameX));
  ZV_CHECK(Field(stream, sweep.m_frameY));
  ZV_CHECK(Field(stream, sweep.m_frameZ));
  // The first law sits between the frame vectors and the path range, while the second and third
  // follow the scale word; the law slots are the same ones the short form uses.
  ZV_CHECK(Field(stream, sweep.m_laws[0]));
  ZV_CHECK(Field(stream, sweep.m_pathRange));
  ZV_CHECK(Field(stream, sweep.m_sweepVector));
  ZV_CHECK(Field(stream, sweep.m_pathInteger));
  ZV_CHECK(Field(stream, sweep.m_pathWord));
  // The path goes through ReadOwnedCurve into m_path, so both forms leave the curves owned by the
  // sweep.
  ZV_CHECK(Field(stream, sweep.m_path));
  ZV_CHECK(Field(stream, sweep.m_pathCurveRange));
  ZV_CHECK(Field(stream, sweep.m_pathStart));
  ZV_CHECK(Field(stream, sweep.m_scaleWord));
  ZV_CHECK(Field(stream, sweep.m_laws[1]));
  ZV_CHECK(Field(stream, sweep.m_laws[2]));
  ZV_CHECK(Field(stream, sweep.m_twistWord));
  // The approximation is a ZvSatSubtypeSplsur block handled by its own Read and Write, and it is
  // the last field before the closing logical.
  ZV_CHECK(Field(stream, sweep.m_approximation));
  ZV_CHECK(Field(stream, sweep.m_closingLogical));
  return ZV_OK;
}

// A list length checked against the items of a parallel list: 1005 when they disagree, so
// that a record is never written with a count that does not match what follows it.
ZvResultCode RequireLength(uint32_t length, uint32_t expected) {
  // Both callers compare a list's size with the size of a list written alongside it, or with a
  // multiple of that size.
  if (length != expected) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  return ZV_OK;
}

}  // namespace

// ---- "sweepsur" --------------------------------------------------------------------------------

// Its word in the form read: "sweepsur", or "sweep_sur" in files of newer programs.
ZvSatTypeTag ZvSatSubtypeSweepsur::GetType() const { return kZvSatTagSubtypeSweepsur; }
const char* ZvSatSubtypeSweepsur::GetTypeName() const {
  // ZvSatSubtypeWord receives the record and its tag, with "sweepsur" as the fallback word.
  return ZvSatSubtypeWord(*this, kZvSatTagSubtypeSweepsur, "sweepsur");
}
bool ZvSatSubtypeSweepsur::CanSafelyCastToType(ZvSatTypeTag tag) const {
  // A sweep may be cast only to its own tag or to the general subtype tag.
  return tag == kZvSatTagSubtypeSweepsur || tag == kZvSatTagSubtype;
}
ZV_SAT_RECORD_COMMON_BODIES(ZvSatSubtypeSweepsur, ZvSatSubtype)

ZvSatSubtypeSweepsur::~ZvSatSubtypeSweepsur() {
  // The profile and path curves belong to the sweep and are released with it.
  delete m_profile;
  delete m_path;
}

ZvResultCode ZvSatSubtypeSweepsur::Read(ZvSatAbstractInput& input) {
  // m_longForm must already be set when Read is called; when it is, the whole record is the long
  // walk and none of the version rules below apply.
  if (m_longForm) {
    ZV_CHECK(WalkLongForm(input, *this));
    return ZV_OK;
  }
  unsigned int version = input.GetVersion();
  // The leading id is read only from version 1600 and outside files flagged by
  // IsTarnwickKeelformFile; otherwise m_leadingWord keeps whatever it held.
  if (version >= 1600 && !input.IsTarnwickKeelformFile()) ZV_CHECK(input.ReadId(m_leadingWord));
  // "angled" reads as false and "normal" as true; the second flag after the path uses the same
  // pair.
  ZV_CHECK(input.ReadLogical(m_normal1, "angled", "normal"));
  ZV_CHECK(ReadOwnedCurve(input, m_profile));
  ZV_CHECK(ReadOwnedCurve(input, m_path));
  ZV_CHECK(input.ReadLogical(m_normal2, "angled", "normal"));
  ZV_CHECK(input.ReadVector(m_sweepVector));
  ZV_CHECK(input.ReadPosition(m_frameOrigin));
  ZV_CHECK(input.ReadVector(m_frameX));
  ZV_CHECK(input.ReadVector(m_frameY));
  ZV_CHECK(input.ReadVector(m_frameZ));
  // The version picks one of two groups of reals: below 500 the m_ranges values, from 500 the
  // m_reals500 values, never both.
  if (version < 500) {
    for (double& value : m_ranges) ZV_CHECK(input.ReadReal(value));
  } else {
    for (double& value : m_reals500) ZV_CHECK(input.ReadReal(value));
  }
  // The m_reals values follow in every version.
  for (double& value : m_reals) ZV_CHECK(input.ReadReal(value));
  // The laws are read only from version 400 on; below that they keep their prior state.
  if (version >= 400)
    for (ZvSatLaw& law : m_laws) ZV_CHECK(law.Read(input));
  // The approximation block closes the short form in every version.
  ZV_CHECK(m_approximation.Read(input));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeSweepsur::Write(ZvSatAbstractOutput& output) const {
  if (m_longForm) {
    ZV_CHECK(WalkLongForm(output, *this));
    return ZV_OK;
  }
  // The layout follows the output's version, not the one the record was read at, and uses the same
  // conditions as Read so the tokens stay in step with it.
  unsigned int version = output.GetVersion();
  // The leading word is required only where Read would expect one.
  if (version >= 1600 && !output.IsTarnwickKeelformFile()) {
    // A record read from an older file has no leading word to give.
    if (m_leadingWord.IsOkay() != ZV_OK || m_leadingWord.length() == 0) ZV_FAIL_WITH(ZV_FAIL);
    ZV_CHECK(output.WriteWord(m_leadingWord));
  }
  ZV_CHECK(output.WriteLogical(m_normal1, "angled", "normal"));
  ZV_CHECK(output.WriteCurve(m_profile));
  ZV_CHECK(output.WriteCurve(m_path));
  ZV_CHECK(output.WriteLogical(m_normal2, "angled", "normal"));
  ZV_CHECK(output.WriteVector(m_sweepVector));
  ZV_CHECK(output.WritePosition(m_frameOrigin));
  ZV_CHECK(output.WriteVector(m_frameX));
  ZV_CHECK(output.WriteVector(m_frameY));
  ZV_CHECK(output.WriteVector(m_frameZ));
  if (version < 500) {
    // Only the group for the output's version is written; the other group stays in the record but
    // is not emitted.
    for (double value : m_ranges) ZV_CHECK(output.WriteReal(value));
  } else {
    for (double value : m_reals500) ZV_CHECK(output.WriteReal(value));
  }
  for (double value : m_reals) ZV_CHECK(output.WriteReal(value));
  if (version >= 400)
    for (const ZvSatLaw& law : m_laws) ZV_CHECK(law.Write(output));
  ZV_CHECK(m_approximation.Write(output));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeSweepsur::CopyTo(ZvSatSubtypeSweepsur* target) const {
  if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  // The shared subtype fields are copied first, and a failure there returns before any of the
  // sweep's own fields change.
  ZV_CHECK(ZvSatSubtype::CopyTo(target));
  ZV_CHECK(CopyWord(m_leadingWord, target->m_leadingWord));
  target->m_normal1 = m_normal1;
  // ReplaceByCopy replaces the target's curve with a copy of this one, for the profile here and
  // the path next.
  ZV_CHECK(ReplaceByCopy(m_profile, target->m_profile));
  ZV_CHECK(ReplaceByCopy(m_path, target->m_path));
  target->m_normal2 = m_normal2;
  target->m_sweepVector = m_sweepVector;
  target->m_frameOrigin = m_frameOrigin;
  target->m_frameX = m_frameX;
  target->m_frameY = m_frameY;
  target->m_frameZ = m_frameZ;
  // Every group is copied whatever the version, so a copy written at any version gives the same
  // tokens as its source.
  for (int k = 0; k < 4; ++k) target->m_ranges[k] = m_ranges[k];
  for (int k = 0; k < 2; ++k) target->m_reals500[k] = m_reals500[k];
  for (int k = 0; k < 2; ++k) target->m_reals[k] = m_reals[k];
  for (int k = 0; k < 3; ++k) ZV_CHECK(m_laws[k].CopyTo(&target->m_laws[k]));
  ZV_CHECK(m_approximation.CopyTo(&target->m_approximation));
  // The long-form fields are copied as well, so the copy can be written through either walk.
  target->m_leadingInteger = m_leadingInteger;
  target->m_profileRange = m_profileRange;
  ZV_CHECK(CopyWord(m_planarWord, target->m_planarWord));
  target->m_profileStart = m_profileStart;
  target->m_profileNormal = m_profileNormal;
  target->m_pathRange = m_pathRange;
  target->m_pathInteger = m_pathInteger;
  ZV_CHECK(CopyWord(m_pathWord, target->m_pathWord));
  target->m_pathCurveRange = m_pathCurveRange;
  target->m_pathStart = m_pathStart;
  ZV_CHECK(CopyWord(m_scaleWord, target->m_scaleWord));
  ZV_CHECK(CopyWord(m_twistWord, target->m_twistWord));
  target->m_closingLogical = m_closingLogical;
  return ZV_OK;
}

// ---- "netsur" ----------------------------------------------------------------------------------

ZV_SAT_RECORD_TYPE_BODIES(ZvSatSubtypeNetsur, kZvSatTagSubtypeNetsur, "netsur", kZvSatTagSubtype)
ZV_SAT_RECORD_COMMON_BODIES(ZvSatSubtypeNetsur, ZvSatSubtype)

ZvSatSubtypeNetsur::~ZvSatSubtypeNetsur() = default;

namespace {

// One family of the net: the count, then per item its parameter and its curve. The lists grow
// as the items are read.
ZvResultCode ReadNetFamily(ZvSatAbstractInput& input, ZvStdVector<double>& parameters,
                           ZvShieldedPointerVector<ZvSatCurveBase>& curves, int& count) {
  // The count comes first and then, for each item, one real and one curve; the count is handed
  // back because the crossing grid needs both families' counts.
  ZV_CHECK(ReadCount(input, count));
  for (int k = 0; k < count; ++k) {
    double parameter = 0.0;
    ZV_CHECK(input.ReadReal(parameter));
    ZV_CHECK(Append(parameters, parameter));
    // The parameter is appended before its curve, and a partly read curve is still appended, so
    // the two lists have the same length even when a curve read fails.
    ZV_CHECK(ReadCurveInto(input, curves));
  }
  return ZV_OK;
}

// The caller has checked the parameters against the curves.
ZvResultCode WriteNetFamily(ZvSatAbstractOutput& output, const ZvStdVector<double>& parameters,
                            const ZvShieldedPointerVector<ZvSatCurveBase>& curves) {
  // The curve list sets the count written; parameters[k] is in range only because of the caller's
  // check.
  uint32_t count = curves.Size();
  ZV_CHECK(output.WriteInt(static_cast<int>(count)));
  for (uint32_t k = 0; k < count; ++k) {
    ZV_CHECK(output.WriteReal(parameters[k]));
    ZV_CHECK(output.WriteCurve(curves.Get(k)));
  }
  return ZV_OK;
}

}  // namespace

ZvResultCode ZvSatSubtypeNetsur::Read(ZvSatAbstractInput& input) {
  int count1 = 0;
  int count2 = 0;
  ZV_CHECK(ReadNetFamily(input, m_parameters1, m_curves1, count1));
  ZV_CHECK(ReadNetFamily(input, m_parameters2, m_curves2, count2));
  // The grid holds one pair of reals per crossing of the two families; the product is taken in 64
  // bits so large counts cannot overflow before the INT32_MAX check. With counts 2 and 3 the loop
  // reads 6 pairs, 12 reals.
  int64_t pairs = static_cast<int64_t>(count1) * count2;
  if (pairs > INT32_MAX) ZV_FAIL_WITH(ZV_FAIL);
  // Each pair is split across the two crossing lists, so entry k of m_crossing1 and entry k of
  // m_crossing2 come from the same pair.
  for (int64_t k = 0; k < pairs; ++k) {
    double first = 0.0;
    double second = 0.0;
    ZV_CHECK(input.ReadReal(first));
    ZV_CHECK(input.ReadReal(second));
    ZV_CHECK(Append(m_crossing1, first));
    ZV_CHECK(Append(m_crossing2, second));
  }
  // The laws come only from version 700; the approximation block follows in every version.
  if (input.GetVersion() >= 700)
    for (ZvSatLaw& law : m_laws) ZV_CHECK(law.Read(input));
  ZV_CHECK(m_approximation.Read(input));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeNetsur::Write(ZvSatAbstractOutput& output) const {
  // A list whose storage failed is refused before its size is trusted.
  ZV_CHECK(m_parameters1.IsOkay());
  ZV_CHECK(m_parameters2.IsOkay());
  ZV_CHECK(m_crossing1.IsOkay());
  ZV_CHECK(m_crossing2.IsOkay());
  ZV_CHECK(RequireLength(m_parameters1.size(), m_curves1.Size()));
  ZV_CHECK(RequireLength(m_parameters2.size(), m_curves2.Size()));
  // The same grid size as Read's product, taken in 64 bits so the product of two 32-bit sizes is
  // exact.
  uint64_t pairs = static_cast<uint64_t>(m_curves1.Size()) * m_curves2.Size();
  if (pairs != m_crossing1.size() || pairs != m_crossing2.size())
    ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  // Nothing is written until every check above has passed, so a refused record leaves no partial
  // tokens in the output.
  ZV_CHECK(WriteNetFamily(output, m_parameters1, m_curves1));
  ZV_CHECK(WriteNetFamily(output, m_parameters2, m_curves2));
  // The pairs are written interleaved again, first then second, matching the order Read takes them
  // in.
  for (uint32_t k = 0; k < m_crossing1.size(); ++k) {
    ZV_CHECK(output.WriteReal(m_crossing1[k]));
    ZV_CHECK(output.WriteReal(m_crossing2[k]));
  }
  if (output.GetVersion() >= 700)
    for (const ZvSatLaw& law : m_laws) ZV_CHECK(law.Write(output));
  ZV_CHECK(m_approximation.Write(output));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeNetsur::CopyTo(ZvSatSubtypeNetsur* target) const {
  if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  ZV_CHECK(ZvSatSubtype::CopyTo(target));
  // Parameters and crossings are plain values copied by assignment; the curve lists go through
  // CopyOwnedList so each entry is copied with MakeCopy.
  ZV_CHECK(CopyList(m_parameters1, target->m_parameters1));
  ZV_CHECK(CopyOwnedList(m_curves1, target->m_curves1));
  ZV_CHECK(CopyList(m_parameters2, target->m_parameters2));
  ZV_CHECK(CopyOwnedList(m_curves2, target->m_curves2));
  ZV_CHECK(CopyList(m_crossing1, target->m_crossing1));
  ZV_CHECK(CopyList(m_crossing2, target->m_crossing2));
  for (int k = 0; k < 4; ++k) ZV_CHECK(m_laws[k].CopyTo(&target->m_laws[k]));
  ZV_CHECK(m_approximation.CopyTo(&target->m_approximation));
  return ZV_OK;
}

// ---- "pipesur" ---------------------------------------------------------------------------------

ZV_SAT_RECORD_TYPE_BODIES(ZvSatSubtypePipesur, kZvSatTagSubtypePipesur, "pipesur",
                          kZvSatTagSubtype)
ZV_SAT_RECORD_COMMON_BODIES(ZvSatSubtypePipesur, ZvSatSubtype)

ZvSatSubtypePipesur::~ZvSatSubtypePipesur() {
  delete m_spine;
  delete m_second;
}

ZvResultCode ZvSatSubtypePipesur::Read(ZvSatAbstractInput& input) {
  // Radius, spine curve, second curve and interval are present in every version; the two
  // discontinuity blocks follow only from version 300.
  ZV_CHECK(input.ReadReal(m_radius));
  ZV_CHECK(ReadOwnedCurve(input, m_spine));
  ZV_CHECK(ReadOwnedCurve(input, m_second));
  ZV_CHECK(input.ReadInterval(m_range));
  if (input.GetVersion() >= 300) {
    ZV_CHECK(m_uDiscontinuities.Read(input));
    ZV_CHECK(m_vDiscontinuities.Read(input));
  }
  return ZV_OK;
}

ZvResultCode ZvSatSubtypePipesur::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(output.WriteReal(m_radius));
  ZV_CHECK(output.WriteCurve(m_spine));
  ZV_CHECK(output.WriteCurve(m_second));
  ZV_CHECK(output.WriteInterval(m_range));
  if (output.GetVersion() >= 300) {
    ZV_CHECK(m_uDiscontinuities.Write(output));
    ZV_CHECK(m_vDiscontinuities.Write(output));
  }
  return ZV_OK;
}

ZvResultCode ZvSatSubtypePipesur::CopyTo(ZvSatSubtypePipesur* target) const {
  if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  ZV_CHECK(ZvSatSubtype::CopyTo(target));
  target->m_radius = m_radius;
  // ReplaceByCopy replaces each of the target's curves with a copy of this record's.
  ZV_CHECK(ReplaceByCopy(m_spine, target->m_spine));
  ZV_CHECK(ReplaceByCopy(m_second, target->m_second));
  target->m_range = m_range;
  // The discontinuities are copied whatever the version, so the copy holds them even if it is
  // later written below 300.
  ZV_CHECK(CopyDiscontinuities(m_uDiscontinuities, target->m_uDiscontinuities));
  ZV_CHECK(CopyDiscontinuities(m_vDiscontinuities, target->m_vDiscontinuities));
  return ZV_OK;
}

// ---- "skinsur" ---------------------------------------------------------------------------------

ZV_SAT_RECORD_TYPE_BODIES(ZvSatSubtypeSkinsur, kZvSatTagSubtypeSkinsur, "skinsur",
                          kZvSatTagSubtype)
ZV_SAT_RECORD_COMMON_BODIES(ZvSatSubtypeSkinsur, ZvSatSubtype)

ZvSatSubtypeSkinsur::~ZvSatSubtypeSkinsur() { ZvSatDestroyLawList(m_sectionLaws); }

ZvResultCode ZvSatSubtypeSkinsur::Read(ZvSatAbstractInput& input) {
  unsigned int version = input.GetVersion();
  // The three flags exist only from version 202; below that they keep their prior values and are
  // not written.
  if (version >= 202) {
    ZV_CHECK(input.ReadLogical(m_flag1, "FALSE", "TRUE"));
    ZV_CHECK(input.ReadLogical(m_flag2, "ISO", "ARC"));
    ZV_CHECK(input.ReadLogical(m_flag3, "SKIN", "PERPENDICULAR"));
  }
  int sections = 0;
  // Each section then contributes five reals, a curve, a vector, a surface and a sixth real, with
  // a law from version 400 and an id from version 600.
  ZV_CHECK(ReadCount(input, sections));
  for (int k = 0; k < sections; ++k) {
    // All reals go into one flat list, so a section's six values sit together in order: five read
    // here and the sixth after the surface.
    for (int r = 0; r < 5; ++r) {
      double value = 0.0;
      ZV_CHECK(input.ReadReal(value));
      ZV_CHECK(Append(m_sectionReals, value));
    }
    ZV_CHECK(ReadCurveInto(input, m_sectionCurves));
    ZvSatVector vector;
    ZV_CHECK(input.ReadVector(vector));
    ZV_CHECK(Append(m_sectionVectors, vector));
    // The surface goes through ReadInto with the surface reader, so a partly read surface is kept
    // in the list as well.
    ZV_CHECK(ReadInto(input, &ZvSatAbstractInput::ReadSurface, m_sectionSurfaces));
    double sixth = 0.0;
    ZV_CHECK(input.ReadReal(sixth));
    ZV_CHECK(Append(m_sectionReals, sixth));
    if (version >= 400) {
      // A default law wrapper is appended first and then read in place, so a law that fails part
      // way is already in m_sectionLaws and released by the destructor's ZvSatDestroyLawList.
      ZV_CHECK(Append(m_sectionLaws, ZvSatLawWrapper()));
      ZV_CHECK(m_sectionLaws.back().Read(input));
    }
    if (version >= 600) {
      ZvStdString word;
      ZV_CHECK(input.ReadId(word));
      ZV_CHECK(Append(m_sectionWords, word));
    }
  }
  // From version 400 a second counted list of curves follows all sections. At version 500 with 2
  // sections, the lists end with 12 reals, 2 curves, 2 vectors, 2 surfaces and 2 laws, and
  // m_sectionWords is not touched.
  if (version >= 400) {
    int extra = 0;
    ZV_CHECK(ReadCount(input, extra));
    for (int k = 0; k < extra; ++k) ZV_CHECK(ReadCurveInto(input, m_extraCurves));
  }
  ZV_CHECK(m_approximation.Read(input));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeSkinsur::Write(ZvSatAbstractOutput& output) const {
  unsigned int version = output.GetVersion();
  // The curve list defines the number of sections; every other section list is checked against it.
  uint32_t sections = m_sectionCurves.Size();
  // Every section list must hold one entry per section before anything is written.
  ZV_CHECK(m_sectionReals.IsOkay());
  ZV_CHECK(m_sectionVectors.IsOkay());
  ZV_CHECK(m_sectionLaws.IsOkay());
  ZV_CHECK(m_sectionWords.IsOkay());
  // The flat list must hold kRealsPerSection values per section, and the loop below steps through
  // it by that stride.
  ZV_CHECK(RequireLength(m_sectionReals.size(), sections * kRealsPerSection));
  ZV_CHECK(RequireLength(m_sectionVectors.size(), sections));
  ZV_CHECK(RequireLength(m_sectionSurfaces.Size(), sections));
  // Laws and ids are checked only for versions that write them, so a record read below 400 can
  // still be written at such a version.
  if (version >= 400) ZV_CHECK(RequireLength(m_sectionLaws.size(), sections));
  if (version >= 600) ZV_CHECK(RequireLength(m_sectionWords.size(), sections));
  if (version >= 202) {
    ZV_CHECK(output.WriteLogical(m_flag1, "FALSE", "TRUE"));
    ZV_CHECK(output.WriteLogical(m_flag2, "ISO", "ARC"));
    ZV_CHECK(output.WriteLogical(m_flag3, "SKIN", "PERPENDICULAR"));
  }
  ZV_CHECK(output.WriteInt(static_cast<int>(sections)));
  for (uint32_t k = 0; k < sections; ++k) {
    // reals points at the section's first value in the flat list; index 5 is the one written after
    // the surface.
    const double* reals = &m_sectionReals[k * kRealsPerSection];
    for (int r = 0; r < 5; ++r) ZV_CHECK(output.WriteReal(reals[r]));
    ZV_CHECK(output.WriteCurve(m_sectionCurves.Get(k)));
    ZV_CHECK(output.WriteVector(m_sectionVectors[k]));
    ZV_CHECK(output.WriteSurface(m_sectionSurfaces.Get(k)));
    ZV_CHECK(output.WriteReal(reals[5]));
    if (version >= 400) ZV_CHECK(m_sectionLaws[k].Write(output));
    if (version >= 600) ZV_CHECK(output.WriteWord(m_sectionWords[k]));
  }
  if (version >= 400) {
    ZV_CHECK(output.WriteInt(static_cast<int>(m_extraCurves.Size())));
    for (uint32_t k = 0; k < m_extraCurves.Size(); ++k)
      ZV_CHECK(output.WriteCurve(m_extraCurves.Get(k)));
  }
  ZV_CHECK(m_approximation.Write(output));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeSkinsur::CopyTo(ZvSatSubtypeSkinsur* target) const {
  if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  ZV_CHECK(ZvSatSubtype::CopyTo(target));
  target->m_flag1 = m_flag1;
  target->m_flag2 = m_flag2;
  target->m_flag3 = m_flag3;
  ZV_CHECK(CopyList(m_sectionReals, target->m_sectionReals));
  ZV_CHECK(CopyOwnedList(m_sectionCurves, target->m_sectionCurves));
  ZV_CHECK(CopyList(m_sectionVectors, target->m_sectionVectors));
  ZV_CHECK(CopyOwnedList(m_sectionSurfaces, target->m_sectionSurfaces));
  // The target's old laws are destroyed first, so they are released before the source's laws are
  // copied in.
  ZvSatDestroyLawList(target->m_sectionLaws);
  ZV_CHECK(ZvSatCopyLawList(m_sectionLaws, target->m_sectionLaws));
  ZV_CHECK(CopyList(m_sectionWords, target->m_sectionWords));
  ZV_CHECK(CopyOwnedList(m_extraCurves, target->m_extraCurves));
  ZV_CHECK(m_approximation.CopyTo(&target->m_approximation));
  return ZV_OK;
}
