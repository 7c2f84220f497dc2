// Character sources and sinks, and the temporary-file guards.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>

#include <unistd.h>
#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#endif

#include "ZvFailureReason.h"
#include "ZvLowLevelAscii.h"

namespace {

const uint32_t kFileBlockSize = 1u << 16;

// Appends characters to a rewind history and keeps its length and the replay point (at its end)
// at hand. Without memory the history is given up: its length becomes 0, it counts as cut (a
// rewind could no longer replay what was read) and 1002 is returned.
template <class Characters>
ZvResultCode AppendHistory(ZvStdString& history, const Characters& characters, uint32_t& length,
                           uint32_t& replay, bool& cut) {
  history += characters;
  if (history.IsOkay() != ZV_OK) {
    length = 0;
    replay = 0;
    cut = true;
    ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  length = history.length();
  replay = length;
  return ZV_OK;
}

}  // namespace

// ---- ZvLowLevelAsciiInput --------------------------------------------------------------------

ZvResultCode ZvLowLevelAsciiInput::GetString(uint64_t, ZvStdString&) { ZV_FAIL_WITH(ZV_FAIL); }

ZvResultCode ZvLowLevelAsciiInput::PutBackChar(char) { ZV_FAIL_WITH(ZV_FAIL); }

ZvResultCode ZvLowLevelAsciiInput::Rewind() { ZV_FAIL_WITH(ZV_FAIL); }

ZvResultCode ZvLowLevelAsciiInput::GetChars(char* buffer, uint32_t capacity, uint32_t& count) {
  count = 0;
  while (count < capacity) {
    char c = 0;
    ZV_CHECK(GetChar(c));
    if (EndOfFile()) break;
    buffer[count++] = c;
  }
  return ZV_OK;
}

// ---- ZvFileReadBuffer ------------------------------------------------------------------------

namespace {

// "<what>: <the system's text of the error>".
struct SystemReason {
  SystemReason(const char* what, int error) {
    std::snprintf(text, sizeof text, "%s: %s", what, std::strerror(error != 0 ? error : EIO));
  }
  const char* c_str() const { return text; }
  char text[256];
};

}  // namespace

ZvResultCode ZvFileReadBuffer::Open(const ZvStdString& name) {
  Close();
  if (name.InError()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  m_block = ZvAllocate(kFileBlockSize, 1);
  if (!m_block) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  m_file = std::fopen(name.c_str(), "rb");
  if (!m_file) {
    const int error = errno;
    Close();
    ZV_FAIL_BECAUSE(ZV_FAIL, SystemReason("the file cannot be opened", error).c_str());
  }
  return ZV_OK;
}

void ZvFileReadBuffer::Close() {
  if (m_file) std::fclose(m_file);
  ZvFree(m_block);
  m_file = nullptr;
  m_block = nullptr;
  m_next = m_end = nullptr;
  m_eof = false;
}

ZvResultCode ZvFileReadBuffer::Refill(unsigned char& byte) {
  if (m_eof) return ZV_OK;
  if (!m_file) {
    m_eof = true;
    ZV_FAIL_WITH(ZV_FAIL);
  }
  size_t got = std::fread(m_block, 1, kFileBlockSize, m_file);
  if (got == 0) {
    const int error = errno;
    m_eof = true;
    if (std::ferror(m_file))
      ZV_FAIL_BECAUSE(ZV_FAIL, SystemReason("the file cannot be read", error).c_str());
    return ZV_OK;
  }
  m_next = m_block;
  m_end = m_block + got;
  byte = static_cast<unsigned char>(*m_next++);
  return ZV_OK;
}

ZvResultCode ZvFileReadBuffer::Read(char* buffer, uint32_t n, uint32_t& count) {
  count = 0;
  while (count < n) {
    if (m_next != m_end) {
      uint32_t chunk = static_cast<uint32_t>(m_end - m_next);
      if (chunk > n - count) chunk = n - count;
      std::memcpy(buffer + count, m_next, chunk);
      m_next += chunk;
      count += chunk;
      continue;
    }
    if (m_eof) return ZV_OK;
    if (!m_file) {
      m_eof = true;
      ZV_FAIL_WITH(ZV_FAIL);
    }
    // Large requests go straight into the caller's buffer; small ones through the block.
    const bool direct = n - count >= kFileBlockSize;
    size_t got = direct ? std::fread(buffer + count, 1, n - count, m_file)
                        : std::fread(m_block, 1, kFileBlockSize, m_file);
    if (got == 0) {
      const int error = errno;
      m_eof = true;
      if (std::ferror(m_file))
        ZV_FAIL_BECAUSE(ZV_FAIL, SystemReason("the file cannot be read", error).c_str());
      return ZV_OK;
    }
    if (direct) {
      count += static_cast<uint32_t>(got);
    } else {
      m_next = m_block;
      m_end = m_block + got;
    }
  }
  return ZV_OK;
}

// ---- ZvLowLevelAsciiFileInput ----------------------------------------------------------------

ZvResultCode ZvLowLevelAsciiFileInput::GetChars(char* buffer, uint32_t capacity,
                                                uint32_t& count) {
  ZV_CHECK(m_file.Read(buffer, capacity, count));
  return ZV_OK;
}

ZvResultCode ZvLowLevelAsciiFileInput::Open(const ZvStdString& name) {
  ZV_CHECK(m_file.Open(name));
  return ZV_OK;
}

// ---- ZvSmarterLowLevelAsciiInput -------------------------------------------------------------

ZvSmarterLowLevelAsciiInput::ZvSmarterLowLevelAsciiInput(ZvLowLevelAsciiInput& source)
    : m_source(&source),
      m_replay(0),
      m_historyCut(false),
      m_lastBuffered(false),
      m_historyLength(0),
      m_putBackCount(0),
      m_fileSource(dynamic_cast<ZvLowLevelAsciiFileInput*>(&source)) {}

// The source's members; a file source's are final and inline here.
inline ZvResultCode ZvSmarterLowLevelAsciiInput::SourceGetChar(char& c) {
  return m_fileSource ? m_fileSource->GetChar(c) : m_source->GetChar(c);
}

inline bool ZvSmarterLowLevelAsciiInput::SourceEndOfFile() {
  return m_fileSource ? m_fileSource->EndOfFile() : m_source->EndOfFile();
}

inline bool ZvSmarterLowLevelAsciiInput::BufferedCharactersAvailable() {
  return m_putBackCount != 0 || m_replay < m_historyLength;
}

char ZvSmarterLowLevelAsciiInput::PopBufferedCharacter() {
  if (m_putBackCount != 0) {
    char c = m_putBack.back();
    m_putBack.pop_back();
    --m_putBackCount;
    return c;
  }
  if (m_replay < m_historyLength) return m_history[m_replay++];
  return ' ';
}

ZvResultCode ZvSmarterLowLevelAsciiInput::RecordHistory(const ZvStdString& characters) {
  ZV_CHECK(AppendHistory(m_history, characters, m_historyLength, m_replay, m_historyCut));
  return ZV_OK;
}

ZvResultCode ZvSmarterLowLevelAsciiInput::GetChar(char& c) {
  if (BufferedCharactersAvailable()) {
    c = PopBufferedCharacter();
    m_lastBuffered = true;
    return ZV_OK;
  }
  m_lastBuffered = false;
  ZV_CHECK(SourceGetChar(c));
  if (SourceEndOfFile()) return ZV_OK;
  if (m_historyLength >= kHistoryLimit) {
    m_historyCut = true;
    return ZV_OK;
  }
  ZV_CHECK(AppendHistory(m_history, c, m_historyLength, m_replay, m_historyCut));
  return ZV_OK;
}

bool ZvSmarterLowLevelAsciiInput::EndOfFile() {
  // A character just taken from the buffer is real even when the source met its end before.
  if (m_lastBuffered || BufferedCharactersAvailable()) return false;
  return SourceEndOfFile();
}

ZvResultCode ZvSmarterLowLevelAsciiInput::GetString(uint64_t n, ZvStdString& out) {
  out = "";
  if (out.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  while (n > 1 && BufferedCharactersAvailable()) {
    char c = PopBufferedCharacter();
    m_lastBuffered = true;
    out += c;
    n = c == '\n' ? 0 : n - 1;
  }
  if (out.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  if (n > 1) {
    if (m_source->EndOfFile()) {
      if (out.length() != 0) return ZV_OK;
      m_lastBuffered = false;
      ZV_FAIL_WITH(ZV_FAIL);
    }
    m_lastBuffered = false;
    if (m_source->IsGetStringAvailable()) {
      ZvStdString block;
      ZvResultCode rc = m_source->GetString(n, block);
      if (rc == ZV_OK && block.IsOkay() != ZV_OK) rc = ZV_OUT_OF_MEMORY;
      if (rc != ZV_OK) {
        // A line the source read but could not hand over is gone: a rewind could not replay it.
        if (rc == ZV_OUT_OF_MEMORY) m_historyCut = true;
        ZV_FAIL_WITH(rc);
      }
      out += block;
      if (m_historyLength < kHistoryLimit) {
        ZV_CHECK(RecordHistory(block));
      } else if (block.length() != 0) {
        m_historyCut = true;
      }
    } else {
      // Characters come through GetChar so that they are recorded; gather them in blocks.
      char chunk[256];
      uint32_t used = 0;
      while (!m_source->EndOfFile()) {
        char c = 0;
        ZvResultCode rc = GetChar(c);
        if (rc != ZV_OK) {
          ZV_REPORT(rc);
          return rc;
        }
        if (m_source->EndOfFile()) break;
        chunk[used++] = c;
        if (used == sizeof(chunk)) {
          out += ZvStdString(chunk, used);
          used = 0;
        }
        if (c == '\n') break;
        if (--n <= 1) break;
      }
      if (used != 0) out += ZvStdString(chunk, used);
    }
  }
  if (out.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode ZvSmarterLowLevelAsciiInput::PutBackChar(char c) {
  if (m_source->IsPutBackCharAvailable()) {
    ZV_CHECK(m_source->PutBackChar(c));
    return ZV_OK;
  }
  m_putBack.push_back(c);
  if (m_putBack.IsOkay() != ZV_OK) {
    m_putBackCount = 0;
    ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  ++m_putBackCount;
  return ZV_OK;
}

ZvResultCode ZvSmarterLowLevelAsciiInput::Rewind() {
  if (m_source->IsRewindAvailable()) {
    ZV_CHECK(m_source->Rewind());
    return ZV_OK;
  }
  // Replaying a history with a gap would skip the characters that were not recorded.
  if (m_historyCut) ZV_FAIL_WITH(ZV_FAIL);
  m_replay = 0;
  return ZV_OK;
}

// ---- Sinks -----------------------------------------------------------------------------------

ZvResultCode ZvLowLevelAsciiOutput::PutString(const ZvStdString& text) {
  if (text.InError()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (const char* p = text.begin(), *e = text.end(); p != e; ++p) ZV_CHECK(PutChar(*p));
  return ZV_OK;
}

ZvResultCode ZvLowLevelAsciiOutput::PutChars(const char* text, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i) ZV_CHECK(PutChar(text[i]));
  return ZV_OK;
}

ZvLowLevelAsciiFileOutput::~ZvLowLevelAsciiFileOutput() {
  if (m_file) std::fclose(m_file);
}

ZvResultCode ZvLowLevelAsciiFileOutput::Open(const ZvStdString& name, bool append) {
  if (m_file) {
    std::fclose(m_file);
    m_file = nullptr;
  }
  if (name.InError()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // Binary: the characters as given, with no line-end translation on Windows.
  m_file = std::fopen(name.c_str(), append ? "a+b" : "w+b");
  if (!m_file) {
    const int error = errno;
    char what[192];
    std::snprintf(what, sizeof what, "the file \"%.150s\" cannot be %s", name.c_str(),
                  append ? "opened" : "created");
    ZV_FAIL_BECAUSE(2004, SystemReason(what, error).c_str());
  }
  return ZV_OK;
}

ZvResultCode ZvLowLevelAsciiFileOutput::PutChar(char c) {
  if (!m_file) ZV_FAIL_WITH(2004);
  if (std::fputc(static_cast<unsigned char>(c), m_file) == EOF) ZV_FAIL_WITH(2004);
  return ZV_OK;
}

namespace {

// Writes n characters to a borrowed stream. A stream whose owner asked for exceptions may throw
// from a failed write: that, too, is the failed write 2004 and goes no further.
bool WriteToStream(std::ostream& stream, const char* text, uint32_t n) {
  try {
    stream.write(text, static_cast<std::streamsize>(n));
    return !stream.fail();
  } catch (...) {
    return false;
  }
}

}  // namespace

ZvResultCode ZvLowLevelAsciiFileOutput::PutChars(const char* text, uint32_t length) {
  if (!m_file) ZV_FAIL_WITH(2004);
  if (length != 0 && std::fwrite(text, 1, length, m_file) != length) ZV_FAIL_WITH(2004);
  return ZV_OK;
}

ZvResultCode ZvLowLevelAsciiStreamOutput::PutChars(const char* text, uint32_t length) {
  if (length != 0 && !WriteToStream(m_stream, text, length)) ZV_FAIL_WITH(2004);
  return ZV_OK;
}

ZvResultCode ZvLowLevelAsciiStreamOutput::PutChar(char c) {
  if (!WriteToStream(m_stream, &c, 1)) ZV_FAIL_WITH(2004);
  return ZV_OK;
}

// Every character of the text, NUL bytes included.
ZvResultCode ZvLowLevelAsciiStreamOutput::PutString(const ZvStdString& text) {
  if (text.InError()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  if (!WriteToStream(m_stream, text.begin(), text.length())) ZV_FAIL_WITH(2004);
  return ZV_OK;
}

// ---- Temporary files -------------------------------------------------------------------------

ZvDeleteFileDuringDestruction::ZvDeleteFileDuringDestruction(const ZvDeleteFileDuringDestruction& other)
    : m_name(other.m_name) {
  m_name.IsOkay();
}

ZvDeleteFileDuringDestruction& ZvDeleteFileDuringDestruction::operator=(
    const ZvDeleteFileDuringDestruction& other) {
  m_name = other.m_name;
  m_name.IsOkay();
  return *this;
}

ZvDeleteFileDuringDestruction::~ZvDeleteFileDuringDestruction() {
  if (!m_name.InError() && m_name.length() != 0) std::remove(m_name.c_str());
}

ZvResultCode ZvDeleteFileDuringDestruction::SetFile(const ZvStdString& name) {
  if (name.InError()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  m_name = name;
  if (m_name.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode ZvRandomTemporaryFilename::GetFilename(ZvStdString& name) {
  // The file is created together with its unique name, so nobody can slip another file (or a
  // link) in under that name between the choice of the name and its first use.
#if defined(_WIN32)
  // The user's folder for temporary files (GetTempPath), as P_tmpdir there is the drive's root.
  char path[MAX_PATH + 16];
  const DWORD length = GetTempPathA(MAX_PATH, path);
  if (length == 0 || length > MAX_PATH) ZV_FAIL_WITH(ZV_FAIL);
  std::strcpy(path + length, "ZvTmpXXXXXX");
#else
  char path[] = P_tmpdir "/ZvTmpXXXXXX";
#endif
  int fd = mkstemp(path);
  if (fd < 0) ZV_FAIL_WITH(ZV_FAIL);
  close(fd);
  name = path;
  if (name.IsOkay() != ZV_OK) {
    std::remove(path);
    ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  ZvResultCode rc = SetFile(name);
  if (rc != ZV_OK) {
    std::remove(path);
    ZV_FAIL_WITH(rc);
  }
  return ZV_OK;
}
