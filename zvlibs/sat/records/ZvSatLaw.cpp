// Laws, law data and their holders.
#include "ZvSatLaw.h"

#include <new>

#include "ZvSatSurfaceRecordTools.h"
#include "ZvSatBSpline.h"
#include "ZvSatStream.h"

using zvsatrec::CopyOwned;

namespace {

// A stored count that is not the length of its list: the continuing assertion (1005).
ZvResultCode RequireLength(bool consistent, const char* file, unsigned line) {
  // zv_assert2 runs on every call, passing or not. Its result is returned only when the check
  // failed; a consistent count gives ZV_OK.
  ZvResultCode rc = zv_assert2(consistent, file, line, ZV_ASSERT_FAILURE);
  return consistent ? ZV_OK : rc;
}

// A list count read from a file: at least zero and within what a list may hold.
ZvResultCode CheckListCount(int count) {
  // The negative test comes first, so the cast to uint64_t only ever sees a non-negative count and
  // keeps its value. A count of -1 fails at the first test.
  if (count < 0 || static_cast<uint64_t>(count) > kZvSatMaxBlockValues) ZV_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

// The held object of a wrapper: made on first read, then read in place.
template <class T>
ZvResultCode ReadHeld(ZvSatAbstractInput& input, T*& held) {
  // A held object that already exists is reused, and its own Read replaces its fields. The wrapper
  // creates one only on the first read.
  if (!held) {
    // The nothrow new yields null instead of throwing, and that null becomes ZV_OUT_OF_MEMORY.
    held = new (std::nothrow) T();
    if (!held) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  ZV_CHECK(held->Read(input));
  return ZV_OK;
}

// A wrapper with nothing held cannot be written (1001).
template <class T>
ZvResultCode WriteHeld(ZvSatAbstractOutput& output, const T* held) {
  // An empty holder fails before anything reaches the output.
  if (!held) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(held->Write(output));
  return ZV_OK;
}

}  // namespace

// ---- Law data ----------------------------------------------------------------------------------

ZvSatLawData::~ZvSatLawData() {
  // Either pointer may be null, for a kind that uses neither; deleting null does nothing.
  delete m_curve;
  delete m_surface;
}

ZV_SAT_CREATE_AND_COPY_BODIES(ZvSatLawData, ZvSatLawData)

ZvResultCode ZvSatLawData::CopyTo(ZvSatLawData* target) const {
  // The kind is copied first and its string state is checked before any owned object is
  // duplicated.
  target->m_kind = m_kind;
  ZV_CHECK(target->m_kind.IsOkay());
  // The transform, curve, surface, reals and intervals are all copied whatever the kind, so the
  // target matches field for field.
  ZV_CHECK(m_transf.CopyTo(&target->m_transf));
  ZV_CHECK(CopyOwned(m_curve, target->m_curve));
  target->m_firstReal = m_firstReal;
  target->m_secondReal = m_secondReal;
  ZV_CHECK(CopyOwned(m_surface, target->m_surface));
  target->m_firstInterval = m_firstInterval;
  target->m_secondInterval = m_secondInterval;
  return ZV_OK;
}

ZvResultCode ZvSatLawData::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(input.ReadString(m_kind));
  ZV_CHECK(m_kind.IsOkay());
  // Only "TRANS", "EDGE" and "SURF" carry fields after the word. Any other kind stops after it, as
  // Write does.
  if (m_kind == "TRANS") {
    ZV_CHECK(m_transf.Read(input));
  } else if (m_kind == "EDGE") {
    // The old curve is freed and the member nulled before reading, so the member never keeps a
    // pointer to a freed curve, whatever ReadCurve does.
    delete m_curve;
    m_curve = nullptr;
    ZV_CHECK(input.ReadCurve(m_curve));
    ZV_CHECK(input.ReadReal(m_firstReal));
    ZV_CHECK(input.ReadReal(m_secondReal));
  } else if (m_kind == "SURF") {
    delete m_surface;
    m_surface = nullptr;
    ZV_CHECK(input.ReadSurface(m_surface));
    ZV_CHECK(input.ReadInterval(m_firstInterval));
    ZV_CHECK(input.ReadInterval(m_secondInterval));
  }
  return ZV_OK;
}

ZvResultCode ZvSatLawData::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(m_kind.IsOkay());
  ZV_CHECK(output.WriteString(m_kind));
  // Each branch writes the same fields, in the same order, as the matching branch of Read.
  if (m_kind == "TRANS") {
    ZV_CHECK(m_transf.Write(output));
  } else if (m_kind == "EDGE") {
    ZV_CHECK(output.WriteCurve(m_curve));
    ZV_CHECK(output.WriteReal(m_firstReal));
    ZV_CHECK(output.WriteReal(m_secondReal));
  } else if (m_kind == "SURF") {
    ZV_CHECK(output.WriteSurface(m_surface));
    ZV_CHECK(output.WriteInterval(m_firstInterval));
    ZV_CHECK(output.WriteInterval(m_secondInterval));
  }
  return ZV_OK;
}

const ZvSatLawData* ZvSatLawData::Get(const ZvSatFile&, int) { return nullptr; }

ZvResultCode ZvSatLawData::BuildObjectFactory(ZvFactory<ZvSatLawData>&) { return ZV_OK; }

void ZvSatLawDataWrapper::Destory() {
  delete m_data;
  m_data = nullptr;
}

ZvResultCode ZvSatLawDataWrapper::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(ReadHeld(input, m_data));
  return ZV_OK;
}

ZvResultCode ZvSatLawDataWrapper::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(WriteHeld(output, m_data));
  return ZV_OK;
}

// ---- Laws --------------------------------------------------------------------------------------

ZvSatLaw::~ZvSatLaw() { Clear(); }

// The edge curve goes first. The entries are freed only when the list reports a good state;
// otherwise the list is left as it is.
void ZvSatLaw::Clear() {
  delete m_edgeCurve;
  m_edgeCurve = nullptr;
  if (m_data.IsOkay() == ZV_OK) {
    for (uint32_t i = 0; i < m_data.size(); ++i) m_data[i].Destory();
    m_data.clear();
  }
}

ZV_SAT_CREATE_AND_COPY_BODIES(ZvSatLaw, ZvSatLaw)

ZvResultCode ZvSatLaw::CopyTo(ZvSatLaw* target) const {
  // Entries are appended below with push_back. Clearing first keeps any earlier entries of the
  // target from staying ahead of the copies and breaking the count.
  target->Clear();
  target->m_text = m_text;
  ZV_CHECK(target->m_text.IsOkay());
  ZV_CHECK(CopyOwned(m_edgeCurve, target->m_edgeCurve));
  target->m_firstEdgeReal = m_firstEdgeReal;
  target->m_secondEdgeReal = m_secondEdgeReal;
  target->m_secondText = m_secondText;
  ZV_CHECK(target->m_secondText.IsOkay());
  target->m_count = m_count;
  ZV_CHECK(m_data.IsOkay());
  for (uint32_t i = 0; i < m_data.size(); ++i) {
    // A null source slot gives a holder that stays null. The holder's assignment copies the
    // pointer, so after push_back the list owns the copy.
    ZvSatLawDataWrapper entry;
    if (m_data[i].m_data) ZV_CHECK(m_data[i].m_data->MakeCopy(entry.m_data));
    target->m_data.push_back(entry);
    // A failed push_back leaves the entry outside the list, so its copy is freed here rather than
    // lost.
    if (target->m_data.IsOkay() != ZV_OK) {
      entry.Destory();
      ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    }
  }
  return ZV_OK;
}

ZvResultCode ZvSatLaw::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(input.ReadString(m_text));
  ZV_CHECK(m_text.IsOkay());
  if (m_text == "EDGE") {
    delete m_edgeCurve;
    m_edgeCurve = nullptr;
    ZV_CHECK(input.ReadCurve(m_edgeCurve));
    ZV_CHECK(input.ReadReal(m_firstEdgeReal));
    ZV_CHECK(input.ReadReal(m_secondEdgeReal));
    // The second text exists only above version 500. Version 500 skips it; version 501 reads it.
    if (input.GetVersion() > 500) {
      ZV_CHECK(input.ReadString(m_secondText));
      ZV_CHECK(m_secondText.IsOkay());
    }
  }
  // A "null_law" has no count and no list after its text, so reading stops here.
  if (m_text == "null_law") return ZV_OK;
  int count = 0;
  ZV_CHECK(input.ReadInt(count));
  // The count is checked before the old entries are freed. A bad count therefore fails with the
  // existing list intact.
  ZV_CHECK(CheckListCount(count));
  ZV_CHECK(m_data.IsOkay());
  for (uint32_t i = 0; i < m_data.size(); ++i) m_data[i].Destory();
  m_data.clear();
  // m_count takes the count before any entry is read. If the second of 3 entries fails, the list
  // holds 2 and Write refuses the mismatch.
  m_count = count;
  for (int i = 0; i < count; ++i) {
    // The entry joins the list before it reads, so that a failed read leaves it owned.
    m_data.push_back(ZvSatLawDataWrapper());
    ZV_CHECK(m_data.IsOkay());
    ZV_CHECK(m_data.back().Read(input));
  }
  return ZV_OK;
}

ZvResultCode ZvSatLaw::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(m_text.IsOkay());
  ZV_CHECK(m_secondText.IsOkay());
  ZV_CHECK(m_data.IsOkay());
  // A null law writes no list, so the count need not match the list length.
  bool isNull = m_text == "null_law";
  if (!isNull) {
    // The check runs before anything is written. For example, m_count 2 with 3 entries fails with
    // 1005 and the output is untouched.
    bool consistent = m_count >= 0 && static_cast<uint32_t>(m_count) == m_data.size();
    ZV_CHECK(RequireLength(consistent, __FILE__, __LINE__));
  }
  ZV_CHECK(output.WriteString(m_text));
  if (m_text == "EDGE") {
    ZV_CHECK(output.WriteCurve(m_edgeCurve));
    ZV_CHECK(output.WriteReal(m_firstEdgeReal));
    ZV_CHECK(output.WriteReal(m_secondEdgeReal));
    // This uses the same version test as Read, so a file written at 501 or later reads its second
    // text back.
    if (output.GetVersion() > 500) ZV_CHECK(output.WriteString(m_secondText));
  }
  if (isNull) return ZV_OK;
  // m_count has already been checked against the list length, so exactly that many entries follow
  // it.
  ZV_CHECK(output.WriteInt(static_cast<int>(m_count)));
  for (uint32_t i = 0; i < m_data.size(); ++i) ZV_CHECK(m_data[i].Write(output));
  return ZV_OK;
}

const ZvSatLaw* ZvSatLaw::Get(const ZvSatFile&, int) { return nullptr; }

ZvResultCode ZvSatLaw::BuildObjectFactory(ZvFactory<ZvSatLaw>&) { return ZV_OK; }

void ZvSatLawWrapper::Destory() {
  delete m_law;
  m_law = nullptr;
}

ZvResultCode ZvSatLawWrapper::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(ReadHeld(input, m_law));
  return ZV_OK;
}

ZvResultCode ZvSatLawWrapper::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(WriteHeld(output, m_law));
  return ZV_OK;
}

// ---- Lists of laws -----------------------------------------------------------------------------

ZvResultCode ZvSatReadLawList(ZvSatAbstractInput& input, int32_t& count,
                              ZvStdVector<ZvSatLawWrapper>& laws) {
  int n = 0;
  ZV_CHECK(input.ReadInt(n));
  // The count is validated before the old list is destroyed, so a bad count leaves the caller's
  // laws in place.
  ZV_CHECK(CheckListCount(n));
  // The destroy does nothing on a list in a failed state. The IsOkay check that follows turns that
  // state into a failure.
  ZvSatDestroyLawList(laws);
  ZV_CHECK(laws.IsOkay());
  // count is set before any law is read, like m_count in ZvSatLaw::Read.
  count = n;
  for (int i = 0; i < n; ++i) {
    laws.push_back(ZvSatLawWrapper());
    ZV_CHECK(laws.IsOkay());
    ZV_CHECK(laws.back().Read(input));
  }
  return ZV_OK;
}

ZvResultCode ZvSatWriteLawList(ZvSatAbstractOutput& output, int32_t count,
                               const ZvStdVector<ZvSatLawWrapper>& laws) {
  ZV_CHECK(laws.IsOkay());
  bool consistent = count >= 0 && static_cast<uint32_t>(count) == laws.size();
  // For example, a count of 1 with an empty list fails here with 1005, before the count is
  // written.
  ZV_CHECK(RequireLength(consistent, __FILE__, __LINE__));
  ZV_CHECK(output.WriteInt(static_cast<int>(count)));
  for (uint32_t i = 0; i < laws.size(); ++i) ZV_CHECK(laws[i].Write(output));
  return ZV_OK;
}

ZvResultCode ZvSatCopyLawList(const ZvStdVector<ZvSatLawWrapper>& source,
                              ZvStdVector<ZvSatLawWrapper>& target) {
  ZV_CHECK(source.IsOkay());
  for (uint32_t i = 0; i < source.size(); ++i) {
    ZvSatLawWrapper entry;
    if (source[i].m_law) ZV_CHECK(source[i].m_law->MakeCopy(entry.m_law));
    // Only the pointer goes into the list, which then owns the copy. A failed push frees the copy
    // at once.
    target.push_back(entry);
    if (target.IsOkay() != ZV_OK) {
      entry.Destory();
      ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    }
  }
  return ZV_OK;
}

void ZvSatDestroyLawList(ZvStdVector<ZvSatLawWrapper>& laws) {
  // A list in a failed state is neither walked nor cleared.
  if (laws.IsOkay() != ZV_OK) return;
  for (uint32_t i = 0; i < laws.size(); ++i) laws[i].Destory();
  laws.clear();
}
