// Character sources and sinks under every text reader and writer of the translator, the
// tokenising text reader and the text writer.
//
// Source contract: GetChar returns 1000 and the next character. A read that meets the end of
// the data also returns 1000, leaves the caller's character unchanged and turns EndOfFile()
// true; EndOfFile() is therefore tested after each GetChar to learn whether the character is
// real. Failures are traced where they are found and at every level that passes them on.
#pragma once
#include <cstdint>
#include <cstdio>
#include <iosfwd>

#include "ZvCommon.h"
#include "ZvStdString.h"
#include "ZvStdVector.h"

// ---- Character sources -----------------------------------------------------------------------

// Abstract character source with capability queries for line reads, put-back and rewind.
class ZvLowLevelAsciiInput : public ZvNewDelete {
 public:
  virtual ~ZvLowLevelAsciiInput() {}
  virtual ZvResultCode GetChar(char& c) = 0;
  virtual bool EndOfFile() = 0;
  virtual bool IsGetStringAvailable() { return false; }
  // Replaces `out` with the next characters, at most n - 1, stopping after a line feed.
  virtual ZvResultCode GetString(uint64_t n, ZvStdString& out);
  virtual bool IsPutBackCharAvailable() { return false; }
  // Makes `c` the next character read (last in, first out).
  virtual ZvResultCode PutBackChar(char c);
  virtual bool IsRewindAvailable() { return false; }
  // Restarts the source at its first character.
  virtual ZvResultCode Rewind();
  // Block read: up to `capacity` characters into `buffer`, their number in `count`. Fewer than
  // asked only at the end of the data (EndOfFile() is then true) or on a failure, which is
  // returned with the characters read before it counted. The base form calls GetChar for each.
  virtual ZvResultCode GetChars(char* buffer, uint32_t capacity, uint32_t& count);
};

// Reads the bytes of a file opened in binary mode, a block at a time. Shared by the character and
// the byte file sources.
class ZvFileReadBuffer {
 public:
  ZvFileReadBuffer() : m_file(nullptr), m_block(nullptr), m_next(nullptr), m_end(nullptr), m_eof(false) {}
  ~ZvFileReadBuffer() { Close(); }
  ZvFileReadBuffer(const ZvFileReadBuffer&) = delete;
  ZvFileReadBuffer& operator=(const ZvFileReadBuffer&) = delete;

  // 1002 for a name in the error state or no memory for the block, 1001 when the file cannot
  // be opened. An open file is closed first.
  ZvResultCode Open(const ZvStdString& name);
  void Close();
  bool IsOpen() const { return m_file != nullptr; }

  // 1000 with the next byte; at the end of the file 1000 with `byte` unchanged and the end flag
  // set. A file that is not open or cannot be read gives 1001 and sets the end flag.
  ZvResultCode Get(unsigned char& byte) {
    if (m_next != m_end) {
      byte = static_cast<unsigned char>(*m_next++);
      return ZV_OK;
    }
    return Refill(byte);
  }
  bool AtEnd() const { return m_eof; }
  // Up to n bytes into `buffer`, their number in `count`; fewer only at the end of the file
  // (the end flag is then set) or on a failure (1001, with the bytes read before it counted).
  ZvResultCode Read(char* buffer, uint32_t n, uint32_t& count);
  // The next byte when one is waiting in the block; false when the block must be refilled.
  bool TryGet(char& c) {
    if (m_next == m_end) return false;
    c = *m_next++;
    return true;
  }

 private:
  ZvResultCode Refill(unsigned char& byte);

  FILE* m_file;
  char* m_block;
  const char* m_next;
  const char* m_end;
  bool m_eof;
};

// A source over a disk file opened with mode "rb" (line ends are not translated). It offers
// neither line reads, put-back nor rewind.
class ZvLowLevelAsciiFileInput final : public ZvLowLevelAsciiInput {
 public:
  ZvLowLevelAsciiFileInput() {}
  ~ZvLowLevelAsciiFileInput() override {}
  ZvLowLevelAsciiFileInput(const ZvLowLevelAsciiFileInput&) = delete;
  ZvLowLevelAsciiFileInput& operator=(const ZvLowLevelAsciiFileInput&) = delete;

  // 1002 for a name in the error state, 1001 when the file cannot be opened. An open file is
  // closed first.
  ZvResultCode Open(const ZvStdString& name);

  ZvResultCode GetChar(char& c) override {
    unsigned char byte;
    ZvResultCode rc = m_file.Get(byte);
    if (rc == ZV_OK && !m_file.AtEnd()) c = static_cast<char>(byte);
    return rc;
  }
  bool EndOfFile() override { return m_file.AtEnd(); }
  ZvResultCode GetChars(char* buffer, uint32_t capacity, uint32_t& count) override;
  // The next character when it can be had without touching the file (for the readers' fast
  // path); false otherwise, and then GetChar is used.
  bool TryGetBuffered(char& c) { return m_file.TryGet(c); }

 private:
  ZvFileReadBuffer m_file;
};

// Gives any source line reads, put-back and rewind. The source is borrowed and must outlive
// the wrapper. Rewind replays the characters read so far from a history of the first 1000 (a
// longer line read is recorded whole); once a character could not be recorded, Rewind is refused
// with 1001 instead of silently skipping it. EndOfFile() turns true only after a read that met
// the end, also when the source reached its end before a rewind or a put-back.
class ZvSmarterLowLevelAsciiInput : public ZvLowLevelAsciiInput {
 public:
  explicit ZvSmarterLowLevelAsciiInput(ZvLowLevelAsciiInput& source);
  ~ZvSmarterLowLevelAsciiInput() override {}
  ZvSmarterLowLevelAsciiInput(const ZvSmarterLowLevelAsciiInput&) = delete;
  ZvSmarterLowLevelAsciiInput& operator=(const ZvSmarterLowLevelAsciiInput&) = delete;

  ZvResultCode GetChar(char& c) override;
  bool EndOfFile() override;
  bool IsGetStringAvailable() override { return true; }
  ZvResultCode GetString(uint64_t n, ZvStdString& out) override;
  bool IsPutBackCharAvailable() override { return true; }
  ZvResultCode PutBackChar(char c) override;
  bool IsRewindAvailable() override { return true; }
  ZvResultCode Rewind() override;

  static constexpr uint32_t kHistoryLimit = 1000;

 private:
  bool BufferedCharactersAvailable();
  char PopBufferedCharacter();
  ZvResultCode RecordHistory(const ZvStdString& characters);
  ZvResultCode SourceGetChar(char& c);
  bool SourceEndOfFile();

  ZvLowLevelAsciiInput* m_source;
  ZvStdString m_history;
  uint32_t m_replay;
  ZvStdVector<char> m_putBack;
  bool m_historyCut;    // a character was delivered from the source without being recorded
  bool m_lastBuffered;  // the last character delivered came from the history or the stack
  uint32_t m_historyLength;                // the history's length, kept at hand
  uint32_t m_putBackCount;                 // the stack's size, kept at hand
  ZvLowLevelAsciiFileInput* m_fileSource;  // m_source when it is a file source (direct reads)
};

// ---- Character sinks -------------------------------------------------------------------------

class ZvLowLevelAsciiOutput : public ZvNewDelete {
 public:
  virtual ~ZvLowLevelAsciiOutput() {}
  virtual ZvResultCode PutChar(char c) = 0;
  // One PutChar per character; the first failure stops the output and is returned.
  virtual ZvResultCode PutString(const ZvStdString& text);
  // Block write of `length` characters (NUL bytes included); the base form calls PutChar for
  // each, and the first failure stops it.
  virtual ZvResultCode PutChars(const char* text, uint32_t length);
};

// A sink over a file opened in text mode.
class ZvLowLevelAsciiFileOutput : public ZvLowLevelAsciiOutput {
 public:
  ZvLowLevelAsciiFileOutput() : m_file(nullptr) {}
  ~ZvLowLevelAsciiFileOutput() override;
  ZvLowLevelAsciiFileOutput(const ZvLowLevelAsciiFileOutput&) = delete;
  ZvLowLevelAsciiFileOutput& operator=(const ZvLowLevelAsciiFileOutput&) = delete;

  // Mode "a+" when appending (writing continues at the end), "w+" otherwise (the file is
  // emptied). 1002 for a name in the error state, 2004 when the file cannot be opened. An open
  // file is closed first.
  ZvResultCode Open(const ZvStdString& name, bool append);
  // 2004 without an open file or when the write fails.
  ZvResultCode PutChar(char c) override;
  // One block write; 2004 without an open file or when not every character is written.
  ZvResultCode PutChars(const char* text, uint32_t length) override;

 private:
  FILE* m_file;
};

// A sink over a borrowed output stream; 2004 once the stream has failbit or badbit set.
class ZvLowLevelAsciiStreamOutput : public ZvLowLevelAsciiOutput {
 public:
  explicit ZvLowLevelAsciiStreamOutput(std::ostream& stream) : m_stream(stream) {}
  ~ZvLowLevelAsciiStreamOutput() override {}
  ZvLowLevelAsciiStreamOutput(const ZvLowLevelAsciiStreamOutput&) = delete;
  ZvLowLevelAsciiStreamOutput& operator=(const ZvLowLevelAsciiStreamOutput&) = delete;

  ZvResultCode PutChar(char c) override;
  ZvResultCode PutString(const ZvStdString& text) override;
  ZvResultCode PutChars(const char* text, uint32_t length) override;

 private:
  std::ostream& m_stream;
};

// ---- Temporary files -------------------------------------------------------------------------

// Removes the registered file when destroyed (nothing for an empty name; the outcome is not
// checked).
class ZvDeleteFileDuringDestruction {
 public:
  ZvDeleteFileDuringDestruction() {}
  ZvDeleteFileDuringDestruction(const ZvDeleteFileDuringDestruction& other);
  ZvDeleteFileDuringDestruction& operator=(const ZvDeleteFileDuringDestruction& other);
  ~ZvDeleteFileDuringDestruction();

  // 1002 for a name in the error state or when it cannot be stored.
  ZvResultCode SetFile(const ZvStdString& name);

 protected:
  ZvStdString m_name;
};

class ZvRandomTemporaryFilename : public ZvDeleteFileDuringDestruction {
 public:
  ZvRandomTemporaryFilename() {}
  ZvRandomTemporaryFilename(const ZvRandomTemporaryFilename& other) = default;
  ZvRandomTemporaryFilename& operator=(const ZvRandomTemporaryFilename& other) = default;

  // Creates a new empty file of a unique name in the temporary folder (readable and writable
  // by the owner only), gives its name and registers it for removal. 1001 when no file can be
  // created, 1002 when the name cannot be stored.
  ZvResultCode GetFilename(ZvStdString& name);
};

// ---- Tokenising reader -----------------------------------------------------------------------

// Turns a character source into tokens: characters, whitespace runs, integers, longs, reals and
// words, with optional skipping of C-style comments and of line ends and a put-back stack of its
// own. Numbers read are followed by at least one character, which is left as the next one.
class ZvLowLevelAsciiReader {
 public:
  explicit ZvLowLevelAsciiReader(bool cStyleComments = false);
  ~ZvLowLevelAsciiReader();
  ZvLowLevelAsciiReader(const ZvLowLevelAsciiReader&) = delete;
  ZvLowLevelAsciiReader& operator=(const ZvLowLevelAsciiReader&) = delete;

  // Borrows the source, which must outlive the reader. Releases an input the reader owned.
  ZvResultCode AttachInput(ZvLowLevelAsciiInput& input);
  // Opens the file (mode "rb") as the reader's own source: 1001 when it cannot be opened, 1002
  // for a name in the error state or no memory.
  ZvResultCode Open(const ZvStdString& name);
  ZvLowLevelAsciiInput* GetInput() { return m_input; }

  void AllowWhitespaceInDoubles() { m_whitespaceInDoubles = true; }
  void SkipNewlines() { m_skipNewlines = true; }

  // The source's end flag; the put-back stack is not consulted.
  bool EndOfFile();
  // The next character after comment and line-end skipping; 1001 at the end of input.
  ZvResultCode GetChar(char& c);
  ZvResultCode PutBackChar(char c);
  // Skips whitespace; the end of input is success.
  ZvResultCode SkipWhitespace();
  // An optional sign and decimal digits. 1001 at the end of input before or inside the number,
  // for a first character that is no digit or sign (it is consumed), and for a value outside the
  // 32-bit range. A sign alone reads as 0.
  ZvResultCode ReadInt(int& value);
  ZvResultCode ReadLong(int32_t& value);
  // Digits, signs, points and exponent letters; a leading letter l reads as the digit 1. The
  // value is the longest numeric prefix of the token (0 when there is none).
  ZvResultCode ReadDouble(double& value);
  // A run of non-whitespace characters. 1001 at the end of input before or inside the word.
  ZvResultCode ReadWord(ZvStdString& word);

 private:
  void ReleaseInput();
  ZvResultCode GetCharInternal(char& c, bool& atEnd);
  ZvResultCode GetCharFiltered(char& c, bool& atEnd);
  ZvResultCode GetCharInternalInteral(char& c, bool& atEnd);
  ZvResultCode RawReadSlow(char& c, bool& atEnd);
  ZvResultCode ReadCStyleCommentBody(bool& atEnd);
  ZvResultCode ReadNumberAsString(ZvStdString& token);
  // Gathers `first` and the characters after it that `accepts` takes (skipping whitespace when
  // `skipSpace`) and puts back the one that ends them; 1001 when the input ends among them.
  ZvResultCode GatherNumber(char first, bool (*accepts)(char), bool skipSpace,
                            ZvStdString& token);

  ZvLowLevelAsciiInput* m_input;
  bool m_ownsInput;
  bool m_cStyleComments;
  bool m_whitespaceInDoubles;
  bool m_skipNewlines;
  ZvStdVector<char> m_putBack;
  uint32_t m_putBackCount;                // the stack's size, kept at hand
  ZvLowLevelAsciiFileInput* m_fileInput;  // m_input when it is a file source (direct reads)
};

// ---- Text writer -----------------------------------------------------------------------------

class ZvLowLevelAsciiWriter {
 public:
  ZvLowLevelAsciiWriter() : m_output(nullptr), m_ownsOutput(false) {}
  ~ZvLowLevelAsciiWriter();
  ZvLowLevelAsciiWriter(const ZvLowLevelAsciiWriter&) = delete;
  ZvLowLevelAsciiWriter& operator=(const ZvLowLevelAsciiWriter&) = delete;

  // Borrows the sink, which must outlive the writer. Releases a sink the writer owned.
  ZvResultCode AttachOutput(ZvLowLevelAsciiOutput& output);
  // Opens the file with mode "w+" (an existing file is emptied) as the writer's own sink: 2004
  // when it cannot be opened, 1002 for a name in the error state or no memory.
  ZvResultCode Open(const ZvStdString& name);
  ZvLowLevelAsciiOutput* GetOutput() { return m_output; }

  ZvResultCode PutChar(char c);
  ZvResultCode PutString(const ZvStdString& text);
  // Passes the characters to the sink's block write.
  ZvResultCode PutChars(const char* text, uint32_t length);
  // Writes ", ".
  ZvResultCode WriteComma();

 private:
  void ReleaseOutput();

  ZvLowLevelAsciiOutput* m_output;
  bool m_ownsOutput;
};
