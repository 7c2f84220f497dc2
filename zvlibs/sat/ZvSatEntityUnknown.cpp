// Records and subtypes of unregistered type words, and the text they keep.
#include <charconv>
#include <cstring>
#include <new>

#include "ZvSatStream.h"
#include "ZvSatUnknown.h"
#include "ZvStdAutoPtr.h"

namespace {

// The six blank characters of the C locale, compared directly so that no locale setting and no
// sign of char changes the result.
inline bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Stores `n` characters in the string (NUL bytes included).
ZvResultCode StoreText(ZvStdString& target, const char* text, uint32_t n) {
  // A zero length never reads `text`, so a null pointer with length zero is accepted and stores an
  // empty string.
  if (n == 0) {
    target = "";
  } else {
    target = ZvStdString(text, n);
  }
  if (target.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

// The text ends with a token made of "@" and digits.
bool EndsWithCountMark(const char* text, uint32_t n) {
  // Walks back over trailing digits and then needs an "@" that opens the text or follows a blank:
  // "x @12" gives true, while "a@12", "12" and "@" give false.
  uint32_t i = n;
  while (i > 0 && IsDigit(text[i - 1])) --i;
  if (i == n || i == 0 || text[i - 1] != '@') return false;
  return i == 1 || IsSpace(text[i - 2]);
}

}  // namespace

// ---- Kept text -------------------------------------------------------------------------------

void ZvSatKeptText::Clear() {
  m_text = "";
  m_text.IsOkay();
  // Each vector is emptied only when it reports no earlier failure.
  if (m_offsets.IsOkay() == ZV_OK) m_offsets.clear();
  if (m_subtypes.IsOkay() == ZV_OK) m_subtypes.clear();
}

uint32_t ZvSatKeptText::GetLength() const { return m_text.length(); }

uint32_t ZvSatKeptText::GetSubtypeCount() const { return m_subtypes.size(); }

// `i` must be below GetSubtypeCount(); it is not checked here, nor in GetSubtypeOffset.
ZvSatSubtype* ZvSatKeptText::GetSubtype(uint32_t i) const { return m_subtypes[i]; }

uint32_t ZvSatKeptText::GetSubtypeOffset(uint32_t i) const { return m_offsets[i]; }

ZvResultCode ZvSatKeptText::Assign(const char* text, uint32_t length) {
  // Clearing first drops the old offsets, so SetText's check against the last offset cannot reject
  // the new text.
  Clear();
  ZV_CHECK(SetText(text, length));
  return ZV_OK;
}

ZvResultCode ZvSatKeptText::AddSubtype(uint32_t offset, ZvSatSubtype* subtype) {
  uint32_t n = m_offsets.size();
  // Offsets must not decrease. Equal offsets are allowed, so several subtypes may stand at one
  // place in the text, and Write emits them in the order they were added.
  if (n != 0 && offset < m_offsets[n - 1]) ZV_FAIL_WITH(ZV_FAIL);
  m_offsets.push_back(offset);
  if (m_offsets.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  m_subtypes.push_back(subtype);
  if (m_subtypes.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode ZvSatKeptText::SetText(const char* text, uint32_t length) {
  uint32_t n = m_offsets.size();
  // Every subtype offset must lie within the new text. An offset equal to the length places a
  // subtype after the last character.
  if (n != 0 && m_offsets[n - 1] > length) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(StoreText(m_text, text, length));
  return ZV_OK;
}

ZvResultCode ZvSatKeptText::CopyFrom(const ZvSatKeptText& other) {
  if (&other == this) return ZV_OK;
  Clear();
  // Only the subtype pointers are copied, so both kept texts then name the same subtype objects.
  // The exact-end flag is not carried over; the copying callers set it themselves.
  for (uint32_t i = 0; i < other.GetSubtypeCount(); ++i)
    ZV_CHECK(AddSubtype(other.m_offsets[i], other.m_subtypes[i]));
  uint32_t n = other.m_text.length();
  ZV_CHECK(StoreText(m_text, n ? other.m_text.begin() : "", n));
  return ZV_OK;
}

ZvResultCode ZvSatKeptText::Write(ZvSatAbstractOutput& output) const {
  const char* text = m_text.length() ? m_text.begin() : "";
  uint32_t from = 0;
  // Text and subtypes alternate: for the text "ab" with one subtype at offset 1, this writes "a",
  // the subtype and then "b".
  for (uint32_t i = 0; i < m_subtypes.size(); ++i) {
    uint32_t at = m_offsets[i];
    ZV_CHECK(output.WriteRawText(text + from, at - from));
    ZV_CHECK(output.WriteSubtype(m_subtypes[i]));
    from = at;
  }
  const uint32_t tail = m_text.length() - from;
  ZV_CHECK(output.WriteRawText(text + from, tail));
  // A subtype ends with its own blank; text ends with one written here. An empty text adds
  // nothing: what came before it ends with a blank already. Nor does a text that ends with "@"
  // and digits: a blank after them would turn them into the length of a counted string. Nor
  // does a text whose end is kept exactly.
  if (tail != 0 && !m_exactEnd && !EndsWithCountMark(text + from, tail))
    ZV_CHECK(output.WriteRawText(" ", 1));
  return ZV_OK;
}

ZvResultCode ZvSatKeptText::RenumberPointers(const ZvSatRenumberer& renumberer) {
  const uint32_t length = m_text.length();
  const char* text = length ? m_text.begin() : "";
  // A quick look first: most kept texts hold no pointer.
  if (!std::memchr(text, '$', length)) return ZV_OK;

  ZvSatCharBuffer out;
  ZvStdVector<uint32_t> offsets;
  uint32_t next = 0;  // next subtype whose offset is to be carried over
  const uint32_t subtypes = m_offsets.size();
  // `prev` starts as a blank so that a token at offset 0 counts as starting after one. Tokens are
  // only recognised after a blank.
  char prev = ' ';
  uint32_t i = 0;
  // Carries the offsets of the subtypes that stand at `at` over to the new text.
  auto carryOffsets = [&](uint32_t at) -> bool {
    // Because a renumbered pointer may change length, each subtype offset is remapped to the
    // output size at the moment its old offset is reached.
    while (next < subtypes && m_offsets[next] == at) {
      offsets.push_back(out.Size());
      if (offsets.IsOkay() != ZV_OK) return false;
      ++next;
      // A subtype ends with its own blank, so the character after it starts a token.
      prev = ' ';
    }
    return true;
  };
  while (i < length) {
    if (!carryOffsets(i)) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    char c = text[i];
    if (c == '@' && IsSpace(prev)) {
      // A counted string is copied as it stands.
      uint32_t j = i + 1;
      uint64_t count = 0;
      while (j < length && IsDigit(text[j])) {
        count = count * 10 + static_cast<uint64_t>(text[j] - '0');
        // The count is capped so that a long digit run cannot overflow, and the end is then capped
        // at the text length.
        if (count > 0xFFFFFFFFull) count = 0xFFFFFFFFull;
        ++j;
      }
      // Only "@", digits and a blank make a counted string whose body is skipped. Otherwise only
      // the "@" and any digits are copied, for example "@x" copies just "@".
      if (j > i + 1 && j < length && IsSpace(text[j])) {
        ++j;
        uint64_t end = j + count;
        if (end > length) end = length;
        j = static_cast<uint32_t>(end);
      }
      // Subtypes never stand inside a counted string, so offsets within it need no care.
      if (!out.Append(text + i, j - i)) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
      i = j;
      // A non-blank `prev` means that a "$" directly after the copied string is not taken as a
      // pointer.
      prev = 'x';
      continue;
    }
    if (c == '$' && IsSpace(prev)) {
      uint32_t j = i + 1;
      if (j < length && text[j] == '-') ++j;
      uint32_t digitsFrom = j;
      while (j < length && IsDigit(text[j])) ++j;
      bool atTokenEnd = j == length || IsSpace(text[j]) || text[j] == '#';
      // The next subtype offset may not fall strictly inside the token, so a subtype is never
      // split from its place in the text.
      bool noSubtypeInside = next >= subtypes || m_offsets[next] >= j || m_offsets[next] <= i;
      if (j > digitsFrom && atTokenEnd && noSubtypeInside) {
        int32_t index = 0;
        // The parse includes the optional "-", so "$-1" reads as -1. A value outside int32 fails
        // and is copied unchanged as ordinary text.
        std::from_chars_result r = std::from_chars(text + i + 1, text + j, index);
        if (r.ec == std::errc() && r.ptr == text + j) {
          ZV_CHECK(renumberer.Renumber(index));
          // Sixteen bytes hold any int32 in decimal, which needs at most eleven characters. For
          // example, "$3 #" renumbered to 7 becomes "$7 #".
          char number[16];
          std::to_chars_result w = std::to_chars(number, number + sizeof number, index);
          if (!out.Append('$') ||
              !out.Append(number, static_cast<uint32_t>(w.ptr - number)))
            ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
          i = j;
          prev = '0';
          continue;
        }
      }
    }
    if (!out.Append(c)) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    prev = c;
    ++i;
  }
  if (!carryOffsets(length)) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // A subtype offset that was jumped over, such as one inside a counted string, leaves fewer
  // remapped offsets and fails the call before the text is replaced.
  if (offsets.IsOkay() != ZV_OK || offsets.size() != subtypes) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(StoreText(m_text, out.Data(), out.Size()));
  for (uint32_t k = 0; k < subtypes; ++k) m_offsets[k] = offsets[k];
  return ZV_OK;
}

// ---- Unknown entity --------------------------------------------------------------------------

ZvSatEntityUnknown::~ZvSatEntityUnknown() { delete m_inner; }

const char* ZvSatEntityUnknown::GetTypeName() const {
  // The word was checked when it was stored.
  return m_word.c_str();
}

ZvResultCode ZvSatEntityUnknown::Initialise(const ZvStdString& word, ZvSatEntityBase* inner) {
  // The entity owns `inner` from here on and deletes any previous one. The destructor deletes it
  // too.
  delete m_inner;
  m_inner = inner;
  m_word = word;
  if (m_word.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode ZvSatEntityUnknown::Create(ZvSatEntityBase*& out) const {
  // Gives an empty object of this class, as the factory's Create on a prototype requires.
  out = new (std::nothrow) ZvSatEntityUnknown();
  if (!out) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode ZvSatEntityUnknown::MakeCopy(ZvSatEntityBase*& out) const {
  // The auto pointer deletes a partly built copy when CopyTo fails.
  ZvStdAutoPtr<ZvSatEntityUnknown> copy(new (std::nothrow) ZvSatEntityUnknown());
  if (!copy.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(CopyTo(copy.get()));
  out = copy.release();
  return ZV_OK;
}

ZvResultCode ZvSatEntityUnknown::CopyTo(ZvSatEntityUnknown* target) const {
  if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  if (target == this) return ZV_OK;
  ZV_CHECK(ZvSatEntityBase::CopyTo(target));
  ZvSatEntityBase* inner = nullptr;
  // The inner entity is copied deeply, while the kept text shares its subtype objects through
  // CopyFrom.
  if (m_inner) ZV_CHECK(m_inner->MakeCopy(inner));
  ZV_CHECK(target->Initialise(m_word, inner));
  ZV_CHECK(target->m_kept.CopyFrom(m_kept));
  target->m_kept.SetExactEnd(m_kept.HasExactEnd());
  target->m_whole = m_whole;
  target->m_readFailure = m_readFailure;
  if (target->m_readFailure.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode ZvSatEntityUnknown::SetReadFailure(const char* reason) {
  // A null reason is stored as an empty string.
  m_readFailure = reason ? reason : "";
  if (m_readFailure.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode ZvSatEntityUnknown::Read(ZvSatAbstractInput& input) {
  // Only for an entity with an inner part that reads its known fields; the rest of the record is
  // then kept as text.
  if (!m_inner || m_whole) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  ZV_CHECK(m_inner->Read(input));
  ZV_CHECK(input.ReadUnknownData(m_kept));
  return ZV_OK;
}

ZvResultCode ZvSatEntityUnknown::ReadWhole(const ZvStdString& word, ZvSatAbstractInput& input) {
  // A plain base entity with attribute pointer and history number -1 satisfies Write's check on
  // m_inner. Because m_whole is set, Write never writes it, and the whole record goes out as kept
  // text ending exactly as read.
  ZvSatEntityBase* stand = new (std::nothrow) ZvSatEntityBase();
  if (!stand) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  stand->SetAttributePointer(-1);
  stand->SetHistoryNumber(-1);
  m_whole = true;
  ZV_CHECK(Initialise(word, stand));
  m_kept.SetExactEnd(true);
  ZV_CHECK(input.ReadUnknownData(m_kept));
  return ZV_OK;
}

ZvResultCode ZvSatEntityUnknown::Write(ZvSatAbstractOutput& output) const {
  if (!m_inner) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  // A whole record has no fields written by the inner entity; its kept text alone holds them.
  if (!m_whole) ZV_CHECK(m_inner->Write(output));
  ZV_CHECK(m_kept.Write(output));
  return ZV_OK;
}

ZvResultCode ZvSatEntityUnknown::RenumberSatPointers(const ZvSatRenumberer& renumberer) {
  ZV_CHECK(ZvSatEntityBase::RenumberSatPointers(renumberer));
  if (m_inner) ZV_CHECK(m_inner->RenumberSatPointers(renumberer));
  // The kept text runs last, after the base and inner entities have renumbered their own pointers.
  ZV_CHECK(m_kept.RenumberPointers(renumberer));
  return ZV_OK;
}

// ---- Unknown subtype -------------------------------------------------------------------------

const char* ZvSatSubtypeUnknown::GetTypeName() const { return m_word.c_str(); }

ZvResultCode ZvSatSubtypeUnknown::SetWord(const ZvStdString& word) {
  m_word = word;
  if (m_word.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeUnknown::Create(ZvSatSubtype*& out) const {
  out = new (std::nothrow) ZvSatSubtypeUnknown();
  if (!out) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeUnknown::MakeCopy(ZvSatSubtype*& out) const {
  ZvStdAutoPtr<ZvSatSubtypeUnknown> copy(new (std::nothrow) ZvSatSubtypeUnknown());
  if (!copy.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(CopyTo(copy.get()));
  out = copy.release();
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeUnknown::CopyTo(ZvSatSubtypeUnknown* target) const {
  if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  if (target == this) return ZV_OK;
  ZV_CHECK(ZvSatSubtype::CopyTo(target));
  // The word is copied before the kept text, so a memory failure stops the copy before the text is
  // touched.
  ZV_CHECK(target->SetWord(m_word));
  ZV_CHECK(target->m_kept.CopyFrom(m_kept));
  target->m_kept.SetExactEnd(m_kept.HasExactEnd());
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeUnknown::Read(ZvSatAbstractInput& input) {
  // The whole body of an unknown subtype is kept as text, subtypes nested inside it included.
  ZV_CHECK(input.ReadUnknownSubtypeData(m_kept));
  return ZV_OK;
}

ZvResultCode ZvSatSubtypeUnknown::Write(ZvSatAbstractOutput& output) const {
  // An empty body writes nothing: the closing brace follows the type word's blank.
  if (m_kept.GetLength() == 0 && m_kept.GetSubtypeCount() == 0) return ZV_OK;
  ZV_CHECK(m_kept.Write(output));
  return ZV_OK;
}
