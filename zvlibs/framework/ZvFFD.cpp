// Free-formatted data.
#include "ZvFFD.h"

#include <cstring>
#include <new>

// ---- ZvFreeFormattedData ---------------------------------------------------------------------

ZvFreeFormattedData::ZvFreeFormattedData() : m_texts(nullptr) {}

// Copies the tags, then the values, then gives each string field its own copy of the text through
// AdoptCopy, because a ZvFFDData holds only a pointer: without this step both records would point
// at texts that the other record's destructor releases.
ZvFreeFormattedData::ZvFreeFormattedData(const ZvFreeFormattedData& other)
    : m_tags(other.m_tags), m_texts(nullptr) {
  // When the tags could not be copied, the values stay empty and IsOkay reports the tags' error
  // state.
  if (m_tags.IsOkay() != ZV_OK) return;  // the values are not copied
  m_values = other.m_values;
  if (m_values.IsOkay() != ZV_OK) return;
  const uint32_t tags = m_tags.size();
  const uint32_t values = m_values.size();
  // Bounded by both sizes, so a value table shorter than the tag table is never indexed past its
  // end.
  for (uint32_t i = 0; i < tags && i < values; ++i) {
    if (m_tags[i] != ZvFFDString) continue;
    const char* source = m_values[i].GetString();
    char* copy = source ? AdoptCopy(source, static_cast<uint32_t>(std::strlen(source))) : nullptr;
    // A text that cannot be copied is not shared: the field is marked lost and its pointer is
    // cleared, and from then on IsOkay answers 1001.
    if (!copy) {
      m_tags[i] = ZvFFDLostString;
      m_values[i] = ZvFFDData(static_cast<const char*>(nullptr));
    } else {
      m_values[i] = ZvFFDData(static_cast<const char*>(copy));
    }
  }
  (void)m_values.IsOkay();
  (void)m_tags.IsOkay();
}

ZvFreeFormattedData::~ZvFreeFormattedData() { ReleaseTexts(); }

char* ZvFreeFormattedData::AdoptCopy(const char* text, uint32_t length) {
  // Very long lengths are refused before length + 1 is used as the array size.
  if (length >= 0x7FFFFFFFu) return nullptr;
  OwnedText* link = new (std::nothrow) OwnedText;
  if (!link) return nullptr;
  link->text = new (std::nothrow) char[length + 1];
  if (!link->text) {
    delete link;
    return nullptr;
  }
  std::memcpy(link->text, text, length);
  link->text[length] = '\0';
  // Each new text goes at the head of the chain, so the chain holds every text this record has
  // made, whether or not its field was appended.
  link->next = m_texts;
  m_texts = link;
  return link->text;
}

void ZvFreeFormattedData::ReleaseTexts() {
  // Releases newest first and leaves m_texts null, so a second call does nothing.
  while (m_texts) {
    OwnedText* next = m_texts->next;
    delete[] m_texts->text;
    delete m_texts;
    m_texts = next;
  }
}

uint32_t ZvFreeFormattedData::Size() const {
  (void)m_tags.IsOkay();
  return m_tags.size();
}

void ZvFreeFormattedData::IncrementInteger(uint32_t i) {
  if (m_tags.IsOkay() != ZV_OK || m_values.IsOkay() != ZV_OK) return;
  // An index out of range of either table, or a field that is not an integer, is ignored without a
  // report.
  if (i < m_tags.size() && i < m_values.size() && m_tags[i] == ZvFFDInteger) {
    m_values[i].IncrementInteger();
  }
}

namespace {

// The result is the vector's IsOkay after the push, so a failed push shows up as a code rather
// than a lost field.
template <class T>
ZvResultCode Append(ZvStdVector<T>& vector, const T& value) {
  vector.push_back(value);
  return vector.IsOkay();
}

}  // namespace

ZvResultCode ZvFreeFormattedData::AddDefault() {
  // When the tag is appended but the value is not, the tags outnumber the values. CreateStrings
  // then writes only the shorter count, and operator== answers false.
  if (Append(m_tags, ZvFFDDefault) != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  if (Append(m_values, ZvFFDData(0)) != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode ZvFreeFormattedData::AddInteger(int value) {
  if (Append(m_tags, ZvFFDInteger) != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  if (Append(m_values, ZvFFDData(value)) != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode ZvFreeFormattedData::AddReal(double value) {
  if (Append(m_tags, ZvFFDReal) != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  if (Append(m_values, ZvFFDData(value)) != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode ZvFreeFormattedData::AddString(const ZvStdString& text) {
  if (text.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // The copy belongs to the record from here on, whatever happens to the appends below.
  char* copy = AdoptCopy(text.begin(), text.size());
  // When a later append fails, this copy stays on the chain and is freed with the record.
  if (!copy) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  if (Append(m_tags, ZvFFDString) != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  if (Append(m_values, ZvFFDData(static_cast<const char*>(copy))) != ZV_OK) {
    ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  return ZV_OK;
}

ZvResultCode ZvFreeFormattedData::IsOkay() const {
  if (m_tags.IsOkay() != ZV_OK) return ZV_OUT_OF_MEMORY;
  if (m_values.IsOkay() != ZV_OK) return ZV_OUT_OF_MEMORY;
  // Any lost string makes the whole record fail, even though its other fields are intact.
  for (uint32_t i = 0; i < m_tags.size(); ++i) {
    if (m_tags[i] == ZvFFDLostString) return ZV_FAIL;
  }
  return ZV_OK;
}

bool ZvFreeFormattedData::operator==(const ZvFreeFormattedData& other) const {
  (void)m_tags.IsOkay();
  (void)m_values.IsOkay();
  (void)other.m_tags.IsOkay();
  (void)other.m_values.IsOkay();
  const uint32_t n = m_tags.size();
  // All four tables must have one length; a record left uneven by a failed append never compares
  // equal.
  if (n != other.m_tags.size() || m_values.size() != n || other.m_values.size() != n) {
    return false;
  }
  for (uint32_t i = 0; i < n; ++i) {
    if (m_tags[i] != other.m_tags[i]) return false;
    switch (m_tags[i]) {
      case ZvFFDString: {
        const char* a = m_values[i].GetString();
        const char* b = other.m_values[i].GetString();
        // Texts compare by content; a null text never equals anything, not even another null.
        if (!a || !b || std::strcmp(a, b) != 0) return false;
        break;
      }
      case ZvFFDReal:
        // Plain == comparison: a NaN field never matches, while 0.0 and -0.0 do.
        if (!(m_values[i].GetReal() == other.m_values[i].GetReal())) return false;
        break;
      case ZvFFDInteger:
        if (m_values[i].GetInteger() != other.m_values[i].GetInteger()) return false;
        break;
      // Default fields match on their tag alone; their cells are not compared.
      default:
        break;
    }
  }
  return true;
}

bool ZvFreeFormattedData::operator<(const ZvFreeFormattedData& other) const {
  return Size() < other.Size();
}

ZvResultCode ZvFreeFormattedData::CreateStrings(const ZvStdString& prefix,
                                                ZvFFDDataToString& converter, uint32_t width,
                                                char delimiter, char terminator,
                                                ZvFFDStringReceptacle& receptacle) const {
  ZvStdString line(prefix);
  if (line.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZvResultCode rc = zv_assert2(line.size() < width, __FILE__, __LINE__, ZV_ASSERT_FAILURE);
  if (rc != ZV_OK) return rc;

  // Passes the current line on and begins a new empty one.
  auto passLine = [&]() -> ZvResultCode {
    ZvResultCode passed = receptacle.PassString(line);
    if (passed != ZV_OK) ZV_FAIL_WITH(passed);
    line = "";
    if (line.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    return ZV_OK;
  };

  if (m_tags.IsOkay() != ZV_OK || m_values.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // Example with width 10, line "AB" and the unsplittable field "123": 2+3+1 = 6 ≤ 10, so the line
  // becomes "AB123,". A next field "45678" gives 6+5+1 = 12 > 10, so "AB123," is passed and the
  // new line starts "45678". The +1 keeps room for the delimiter or terminator.
  const uint32_t fields = m_tags.size() < m_values.size() ? m_tags.size() : m_values.size();
  for (uint32_t i = 0; i < fields; ++i) {
    ZvStdString text;
    bool splittable = false;
    ZV_CHECK(converter.Make(m_tags[i], m_values[i], text, splittable));
    if (text.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    // Lengths in 64 bits: the sums below cannot wrap.
    const int64_t w = width;
    // Example with width 10, line "ABCDEF" and text "3Hxyzabcdefg": h = 1, and 6+1+1 ≤ 10 keeps
    // the line. The loop then adds "3Hxy" to fill the line to 10 and passes it. The rest,
    // "zabcdefg", fits at 0+8+1 = 9 and is appended below. With no 'H', p is -1 and the first test
    // only checks line.size() > w.
    if (splittable) {
      const uint32_t h = text.find('H');
      const int64_t p = h == ZvStdString::npos ? -1 : static_cast<int64_t>(h);
      if (static_cast<int64_t>(line.size()) + p + 1 > w) ZV_CHECK(passLine());
      while (static_cast<int64_t>(line.size()) + text.size() + 1 > w) {
        const int64_t room = w - static_cast<int64_t>(line.size());
        // A full line gives room 0: nothing is sliced, and the line is only passed on.
        const uint32_t take = room > 0 ? static_cast<uint32_t>(room) : 0;
        if (take != 0) {
          ZvStdString head(text, 0, take);
          line += head;
          if (line.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
          text.erase(0u, take);
        }
        ZV_CHECK(passLine());
      }
    }
    if (static_cast<int64_t>(line.size()) + text.size() + 1 > w) ZV_CHECK(passLine());
    line += text;
    if (i + 1 < fields) line += delimiter;
    if (line.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  if (terminator != '\0') {
    line += terminator;
    if (line.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  // Always passed once, so an empty record still yields the prefix plus the terminator.
  rc = receptacle.PassString(line);
  if (rc != ZV_OK) ZV_FAIL_WITH(rc);
  return ZV_OK;
}

// ---- ZvFFDIterator ---------------------------------------------------------------------------

bool ZvFFDIterator::Default() const {
  return m_position >= m_data->Size() || Tag() == ZvFFDDefault;
}

int ZvFFDIterator::GetInteger(int defaultValue) {
  if (Default()) return defaultValue;
  // Only an integer field answers its value; any other kind raises the mismatch.
  if (Tag() == ZvFFDInteger) return m_data->GetInteger(m_position);
  m_mismatch = true;
  return defaultValue;
}

unsigned ZvFFDIterator::GetUnsignedInteger(unsigned defaultValue) {
  if (Default()) return defaultValue;
  int value = GetInteger(0);
  // Negative integers are refused with a mismatch. A non-integer field has already raised the
  // mismatch in GetInteger and gives 0 here.
  if (value < 0) {
    m_mismatch = true;
    return defaultValue;
  }
  return static_cast<unsigned>(value);
}

bool ZvFFDIterator::GetLogical(bool defaultValue) {
  if (Default()) return defaultValue;
  int value = GetInteger(0);
  // A non-integer field has already raised the mismatch in GetInteger and answers false. Among
  // integers, only 0 and 1 are accepted.
  if (Tag() != ZvFFDInteger) return false;
  if (value == 1) return true;
  if (value == 0) return false;
  m_mismatch = true;
  return defaultValue;
}

double ZvFFDIterator::GetReal(double defaultValue) {
  if (Default()) return defaultValue;
  if (Tag() == ZvFFDReal) {
    double value = m_data->GetReal(m_position);
    // A real beyond ±1e50 is still returned, but the mismatch is raised.
    if (value < -1e50 || value > 1e50) m_mismatch = true;
    return value;
  }
  // An integer field widens to double without a mismatch.
  if (Tag() == ZvFFDInteger) return static_cast<double>(m_data->GetInteger(m_position));
  m_mismatch = true;
  return defaultValue;
}

ZvStdString ZvFFDIterator::GetString(ZvStdString defaultValue) {
  if (Default()) return defaultValue;
  // A string field whose pointer is null counts as a mismatch.
  if (Tag() == ZvFFDString && m_data->GetString(m_position)) {
    return ZvStdString(m_data->GetString(m_position));
  }
  m_mismatch = true;
  return defaultValue;
}

ZvResultCode ZvFFDIterator::Result() const {
  if (m_mismatch) ZV_FAIL_WITH(2021);
  return ZV_OK;
}

// The answer reflects the reads made so far, not the move; at the end the position stays put.
ZvResultCode ZvFFDIterator::operator++(int) {
  if (m_position < m_data->Size()) ++m_position;
  return Result();
}

ZvResultCode ZvFFDIterator::operator+=(int n) {
  // A negative n wraps in unsigned arithmetic. Position 5 with n = -2 gives target 3, while a move
  // to before 0 wraps to a huge target that fails the size test and leaves the position as it is.
  const uint32_t target = m_position + static_cast<uint32_t>(n);
  if (target < m_data->Size()) m_position = target;
  return Result();
}

// ---- ZvFFDDataToString -----------------------------------------------------------------------

ZvResultCode ZvFFDDataToString::Make(ZvFFDTaggedDataType tag, const ZvFFDData& value,
                                     ZvStdString& text, bool& splittable) {
  // Cleared first, so a converter's earlier answer never carries over. A lost-string tag (4)
  // reaches the default branch.
  splittable = false;
  switch (tag) {
    case ZvFFDDefault: text = ""; break;
    case ZvFFDString: text = StringForm(value.GetString()); break;
    case ZvFFDReal: text = RealForm(value.GetReal()); break;
    case ZvFFDInteger: text = IntegerForm(value.GetInteger()); break;
    default: ZV_FAILURE("ZvFFDData::GetStringForm hit random state");
  }
  if (text.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}
