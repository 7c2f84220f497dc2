// The tokenising text reader and the text writer.
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <system_error>

#include "ZvLowLevelAscii.h"
#include "ZvStdAutoPtr.h"

namespace {

// Character classes of the "C" locale; bytes from 0x80 upward belong to none.
inline bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }
// Characters of a real number's text after its first.
bool IsRealCharacter(char c) {
  return IsDigit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

// Appends n bytes (NUL bytes included) to `s`. Sets the string's unchecked flag.
void AppendBytes(ZvStdString& s, char* bytes, uint32_t n, uint32_t room) {
  if (n == 0) {
    s += "";
    return;
  }
  if (n < room && std::memchr(bytes, 0, n) == nullptr) {
    bytes[n] = 0;
    s += bytes;
  } else {
    s += ZvStdString(bytes, n);
  }
}

// Characters collected on the stack and handed to a string in blocks, so that a token costs no
// allocation once the string has grown to hold it.
class TokenGatherer {
 public:
  explicit TokenGatherer(ZvStdString& target) : m_target(target), m_used(0) {}
  void Add(char c) {
    if (m_used == kRoom - 1) Flush();
    m_chars[m_used++] = c;
  }
  // Hands the gathered characters over; the target's flag is left set.
  void Flush() {
    AppendBytes(m_target, m_chars, m_used, kRoom);
    m_used = 0;
  }

 private:
  static const uint32_t kRoom = 128;
  ZvStdString& m_target;
  char m_chars[kRoom];
  uint32_t m_used;
};

// Empties a static token, keeping its capacity. At its first use the token is grown to hold
// any ordinary number, so that reads of numbers of the same length never move it to a new block.
// A token left in the error state by an earlier failure is made afresh, so that one failed
// allocation does not spoil every later read.
ZvResultCode ResetToken(ZvStdString& token) {
  if (token.IsOkay() != ZV_OK) {
    token.~ZvStdString();
    ::new (static_cast<void*>(&token)) ZvStdString();
  }
  if (token.begin() == nullptr) {
    static const char kRoom[] =
        "0000000000000000000000000000000000000000000000000000000000000000"
        "000000000000000000000000000000000000000000000000000000000000000";
    token += kRoom;
  }
  token = "";
  return token.IsOkay();
}

// An optional sign followed by decimal digits (as ReadNumberAsString gathers them); a sign alone
// is 0. A value outside the 32-bit range gives 1001.
ZvResultCode TokenToInt32(const ZvStdString& token, int32_t& value) {
  const char* p = token.begin();
  const char* e = token.end();
  if (p != e && *p == '+') ++p;
  if (p == e || (*p == '-' && p + 1 == e)) {
    value = 0;
    return ZV_OK;
  }
  int32_t v = 0;
  std::from_chars_result r = std::from_chars(p, e, v);
  if (r.ec != std::errc() || r.ptr != e) return ZV_FAIL;
  value = v;
  return ZV_OK;
}

// The longest prefix of the text that forms a decimal number, as the C library's atof reads it
// under the "C" locale, independent of the process or thread locale. No prefix gives 0. A
// magnitude beyond the double range gives an infinity, one below it a zero of the same sign.
double PrefixToDouble(const char* p, const char* e) {
  bool negative = false;
  const char* q = p;
  if (q != e && (*q == '+' || *q == '-')) {
    negative = *q == '-';
    ++q;
  }
  if (q == e || !(IsDigit(*q) || *q == '.')) return 0.0;
  double v = 0.0;
  std::from_chars_result r = std::from_chars(q, e, v, std::chars_format::general);
  if (r.ec == std::errc::invalid_argument) return 0.0;
  if (r.ec == std::errc::result_out_of_range) {
    // Decide between overflow and underflow from the decimal exponent of the leading digit.
    const char* s = q;
    int64_t exponent = 0;
    bool seenPoint = false;
    bool seenDigit = false;
    for (; s != r.ptr && *s != 'e' && *s != 'E'; ++s) {
      if (*s == '.') {
        seenPoint = true;
      } else if (!seenDigit && *s == '0') {
        if (seenPoint) --exponent;
      } else {
        if (!seenDigit && seenPoint) --exponent;
        seenDigit = true;
        if (!seenPoint) ++exponent;
      }
    }
    if (s != r.ptr) {
      int64_t e10 = 0;
      bool eNegative = false;
      ++s;
      if (s != r.ptr && (*s == '+' || *s == '-')) eNegative = *s++ == '-';
      for (; s != r.ptr && e10 < 100000000; ++s) e10 = e10 * 10 + (*s - '0');
      exponent += eNegative ? -e10 : e10;
    }
    v = exponent > 0 ? HUGE_VAL : 0.0;
  }
  return negative ? -v : v;
}

}  // namespace

// ---- ZvLowLevelAsciiReader -------------------------------------------------------------------

ZvLowLevelAsciiReader::ZvLowLevelAsciiReader(bool cStyleComments)
    : m_input(nullptr),
      m_ownsInput(false),
      m_cStyleComments(cStyleComments),
      m_whitespaceInDoubles(false),
      m_skipNewlines(false),
      m_putBackCount(0),
      m_fileInput(nullptr) {}

ZvLowLevelAsciiReader::~ZvLowLevelAsciiReader() { ReleaseInput(); }

void ZvLowLevelAsciiReader::ReleaseInput() {
  if (m_ownsInput) delete m_input;
  m_input = nullptr;
  m_fileInput = nullptr;
  m_ownsInput = false;
  // Characters put back belong to the stream they came from.
  if (m_putBack.InError()) {
    ZvStdVector<char> fresh;
    m_putBack.swap(fresh);
  } else {
    m_putBack.clear();
  }
  m_putBackCount = 0;
}

ZvResultCode ZvLowLevelAsciiReader::AttachInput(ZvLowLevelAsciiInput& input) {
  if (&input != m_input) ReleaseInput();
  m_input = &input;
  m_fileInput = dynamic_cast<ZvLowLevelAsciiFileInput*>(&input);
  return ZV_OK;
}

ZvResultCode ZvLowLevelAsciiReader::Open(const ZvStdString& name) {
  ZvStdAutoPtr<ZvLowLevelAsciiFileInput> file(new ZvLowLevelAsciiFileInput);
  if (file.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(file->Open(name));
  ReleaseInput();
  m_fileInput = file.get();
  m_input = file.release();
  m_ownsInput = true;
  return ZV_OK;
}

bool ZvLowLevelAsciiReader::EndOfFile() { return m_input ? m_input->EndOfFile() : true; }

#define ZV_HOT inline __attribute__((always_inline))

// Raw read: the put-back stack first, then the source. The end of input travels as a flag
// beside the result 1000. The common case, a waiting byte of a file source, is handled here.
ZV_HOT ZvResultCode ZvLowLevelAsciiReader::GetCharInternalInteral(char& c, bool& atEnd) {
  atEnd = false;
  if (m_putBackCount == 0 && m_fileInput && m_fileInput->TryGetBuffered(c)) return ZV_OK;
  return RawReadSlow(c, atEnd);
}

ZvResultCode ZvLowLevelAsciiReader::RawReadSlow(char& c, bool& atEnd) {
  if (m_putBackCount != 0) {
    c = m_putBack.back();
    m_putBack.pop_back();
    --m_putBackCount;
    return ZV_OK;
  }
  if (m_putBack.InError()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  if (m_fileInput) {
    if (!m_fileInput->EndOfFile()) {
      ZV_CHECK(m_fileInput->GetChar(c));
      if (!m_fileInput->EndOfFile()) return ZV_OK;
    }
    atEnd = true;
    return ZV_OK;
  }
  if (!m_input) ZV_FAIL_WITH(ZV_FAIL);
  if (!m_input->EndOfFile()) {
    ZV_CHECK(m_input->GetChar(c));
    if (!m_input->EndOfFile()) return ZV_OK;
  }
  atEnd = true;
  return ZV_OK;
}

// Filtered read: comments and, when asked, line ends are passed over.
ZV_HOT ZvResultCode ZvLowLevelAsciiReader::GetCharInternal(char& c, bool& atEnd) {
  if (!m_cStyleComments && !m_skipNewlines) return GetCharInternalInteral(c, atEnd);
  return GetCharFiltered(c, atEnd);
}

ZvResultCode ZvLowLevelAsciiReader::GetCharFiltered(char& c, bool& atEnd) {
  ZV_CHECK(GetCharInternalInteral(c, atEnd));
  if (atEnd) return ZV_OK;
  for (;;) {
    while (m_cStyleComments && c == '/') {
      char next = 0;
      ZV_CHECK(GetCharInternalInteral(next, atEnd));
      if (atEnd) return ZV_OK;  // a final slash is not delivered
      if (next != '*') {
        ZV_CHECK(PutBackChar(next));
        return ZV_OK;
      }
      ZV_CHECK(ReadCStyleCommentBody(atEnd));
      if (atEnd) return ZV_OK;
      ZV_CHECK(GetCharInternalInteral(c, atEnd));
      if (atEnd) return ZV_OK;
    }
    if (!m_skipNewlines || !IsLineEnd(c)) return ZV_OK;
    do {
      ZV_CHECK(GetCharInternalInteral(c, atEnd));
      if (atEnd) return ZV_OK;
    } while (IsLineEnd(c));
    // A comment that starts right after a line end is a comment too.
  }
}

ZvResultCode ZvLowLevelAsciiReader::ReadCStyleCommentBody(bool& atEnd) {
  bool afterStar = false;
  for (;;) {
    char c = 0;
    ZV_CHECK(GetCharInternalInteral(c, atEnd));
    if (atEnd) return ZV_OK;
    if (afterStar && c == '/') return ZV_OK;
    afterStar = c == '*';
  }
}

ZvResultCode ZvLowLevelAsciiReader::GetChar(char& c) {
  bool atEnd = false;
  ZV_CHECK(GetCharInternal(c, atEnd));
  if (atEnd) ZV_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

ZvResultCode ZvLowLevelAsciiReader::PutBackChar(char c) {
  m_putBack.push_back(c);
  if (m_putBack.IsOkay() != ZV_OK) {
    m_putBackCount = 0;
    ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  ++m_putBackCount;
  return ZV_OK;
}

ZvResultCode ZvLowLevelAsciiReader::SkipWhitespace() {
  for (;;) {
    char c = 0;
    bool atEnd = false;
    ZV_CHECK(GetCharInternal(c, atEnd));
    if (atEnd) return ZV_OK;
    if (!IsSpace(c)) {
      ZV_CHECK(PutBackChar(c));
      return ZV_OK;
    }
  }
}

ZvResultCode ZvLowLevelAsciiReader::ReadNumberAsString(ZvStdString& token) {
  ZV_CHECK(SkipWhitespace());
  char c = 0;
  bool atEnd = false;
  ZV_CHECK(GetCharInternal(c, atEnd));
  if (atEnd) ZV_FAIL_WITH(ZV_FAIL);
  if (!IsDigit(c) && c != '+' && c != '-') ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(GatherNumber(c, IsDigit, false, token));
  return ZV_OK;
}

ZvResultCode ZvLowLevelAsciiReader::GatherNumber(char first, bool (*accepts)(char),
                                                 bool skipSpace, ZvStdString& token) {
  TokenGatherer gather(token);
  gather.Add(first);
  char c = 0;
  bool atEnd = false;
  for (;;) {
    ZV_CHECK(GetCharInternal(c, atEnd));
    if (atEnd) {
      gather.Flush();
      token.IsOkay();
      ZV_FAIL_WITH(ZV_FAIL);  // a number is followed by at least one character
    }
    if (accepts(c)) {
      gather.Add(c);
    } else if (!(skipSpace && IsSpace(c))) {
      break;
    }
  }
  gather.Flush();
  ZV_CHECK(PutBackChar(c));
  if (token.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode ZvLowLevelAsciiReader::ReadInt(int& value) {
  static_assert(sizeof(int) == sizeof(int32_t));
  int32_t v = 0;
  ZV_CHECK(ReadLong(v));
  value = v;
  return ZV_OK;
}

ZvResultCode ZvLowLevelAsciiReader::ReadLong(int32_t& value) {
  thread_local ZvStdString token;  // kept between reads; one per thread
  ZV_CHECK(ResetToken(token));
  ZV_CHECK(ReadNumberAsString(token));
  int32_t v = 0;
  ZV_CHECK(TokenToInt32(token, v));
  value = v;
  return ZV_OK;
}

ZvResultCode ZvLowLevelAsciiReader::ReadDouble(double& value) {
  thread_local ZvStdString token;  // kept between reads; one per thread
  ZV_CHECK(ResetToken(token));
  ZV_CHECK(SkipWhitespace());
  char c = 0;
  bool atEnd = false;
  ZV_CHECK(GetCharInternal(c, atEnd));
  if (atEnd) ZV_FAIL_WITH(ZV_FAIL);
  if (c == 'l') c = '1';
  if (!IsDigit(c) && c != '+' && c != '-' && c != '.') ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(GatherNumber(c, IsRealCharacter, m_whitespaceInDoubles, token));
  value = PrefixToDouble(token.begin(), token.end());
  return ZV_OK;
}

ZvResultCode ZvLowLevelAsciiReader::ReadWord(ZvStdString& word) {
  word = "";
  if (word.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(SkipWhitespace());
  TokenGatherer gather(word);
  for (;;) {
    char c = 0;
    bool atEnd = false;
    ZvResultCode rc = GetCharInternal(c, atEnd);
    if (rc != ZV_OK) {
      gather.Flush();
      word.IsOkay();
      ZV_FAIL_WITH(rc);
    }
    if (atEnd) {
      gather.Flush();
      word.IsOkay();
      ZV_FAIL_WITH(ZV_FAIL);  // the word is not followed by a character
    }
    if (IsSpace(c)) {
      gather.Flush();
      if (word.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
      ZV_CHECK(PutBackChar(c));
      return ZV_OK;
    }
    gather.Add(c);
  }
}

// ---- ZvLowLevelAsciiWriter -------------------------------------------------------------------

ZvLowLevelAsciiWriter::~ZvLowLevelAsciiWriter() { ReleaseOutput(); }

void ZvLowLevelAsciiWriter::ReleaseOutput() {
  if (m_ownsOutput) delete m_output;
  m_output = nullptr;
  m_ownsOutput = false;
}

ZvResultCode ZvLowLevelAsciiWriter::AttachOutput(ZvLowLevelAsciiOutput& output) {
  if (&output != m_output) ReleaseOutput();
  m_output = &output;
  return ZV_OK;
}

ZvResultCode ZvLowLevelAsciiWriter::Open(const ZvStdString& name) {
  ZvStdAutoPtr<ZvLowLevelAsciiFileOutput> file(new ZvLowLevelAsciiFileOutput);
  if (file.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(file->Open(name, false));
  ReleaseOutput();
  m_output = file.release();
  m_ownsOutput = true;
  return ZV_OK;
}

ZvResultCode ZvLowLevelAsciiWriter::PutChar(char c) {
  if (!m_output) ZV_FAIL_WITH(2004);
  ZV_CHECK(m_output->PutChar(c));
  return ZV_OK;
}

ZvResultCode ZvLowLevelAsciiWriter::PutString(const ZvStdString& text) {
  if (!m_output) ZV_FAIL_WITH(2004);
  ZV_CHECK(m_output->PutString(text));
  return ZV_OK;
}

ZvResultCode ZvLowLevelAsciiWriter::PutChars(const char* text, uint32_t length) {
  if (!m_output) ZV_FAIL_WITH(2004);
  ZV_CHECK(m_output->PutChars(text, length));
  return ZV_OK;
}

ZvResultCode ZvLowLevelAsciiWriter::WriteComma() {
  if (!m_output) ZV_FAIL_WITH(2004);
  ZvStdString comma(", ", 2);
  if (comma.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return m_output->PutString(comma);
}
