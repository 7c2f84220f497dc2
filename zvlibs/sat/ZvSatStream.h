// SAT token reader and writer: the interfaces through which every record reads and writes its
// fields, and their text forms.
#pragma once
#include <cstdint>
#include <cstring>

#include "ZvCommon.h"
#include "ZvLowLevelAscii.h"
#include "ZvSatRecord.h"
#include "ZvSatSubtypeData.h"
#include "ZvSatValues.h"
#include "ZvStdString.h"

struct ZvExportOptions;
class ZvSatKeptText;
class ZvSatObjectFactories;

// Limits on what one file may make the reader hold, far below the sizes at which the
// translator's strings and containers end the process. Beyond them reading fails with 1001.
// The longest word, number or counted string.
constexpr uint32_t kZvSatMaxTokenLength = 1u << 24;
// The longest text kept for one record or subtype, and the longest record whose text can be
// read again when its fields cannot be read.
constexpr uint32_t kZvSatMaxKeptLength = 1u << 27;
// The most records, and the most subtypes, in one file.
constexpr uint32_t kZvSatMaxRecordCount = 1u << 28;

// True when a counted string holds a "#" that ends it or that a line end follows. Unmarked (its
// length without "@"), such a string is refused on reading, and the writer marks it. Every record
// the writer writes ends with "#" and a line end, so an unmarked string can never run on past
// the end of a record that is read again: a record whose fields could not be read, and that is
// therefore written back as its text, cannot be read otherwise once it is written back.
bool ZvSatStringNeedsCountMark(const char* text, uint32_t length);

// ---- Reading ---------------------------------------------------------------------------------

// Token reader of one SAT file: knows the file's version and Keelform flag, holds the subtype
// table into which subtypes are entered and the factories that turn type words into records.
class ZvSatAbstractInput {
 public:
  ZvSatAbstractInput() = default;
  virtual ~ZvSatAbstractInput();
  ZvSatAbstractInput(const ZvSatAbstractInput&) = delete;
  ZvSatAbstractInput& operator=(const ZvSatAbstractInput&) = delete;

  // A non-negative integer; a negative one fails with 1001 and leaves the value unchanged.
  virtual ZvResultCode ReadInt(unsigned int& value);
  virtual ZvResultCode ReadInt(int& value) = 0;
  virtual ZvResultCode ReadLong(int32_t& value) = 0;
  virtual ZvResultCode ReadReal(double& value) = 0;
  // A counted string: an optional "@", the length, one whitespace character, the characters.
  // Without the "@" the characters may not hold a "#" that ends them or that a line end follows
  // (1001); the "@" counts only after whitespace and before a digit, as in text read whole.
  virtual ZvResultCode ReadString(ZvStdString& value) = 0;
  // A word: the characters up to whitespace or up to a "#" that does not follow a ".", which ends
  // the word as it ends a record; "#" at the start is a word of its own.
  virtual ZvResultCode ReadWord(ZvStdString& word) = 0;
  virtual ZvResultCode ReadId(ZvStdString& word);
  virtual ZvResultCode ReadEnum(ZvStdString& word);
  // "$" and a record index; "$-1" is the null pointer.
  virtual ZvResultCode ReadPointer(int& index) = 0;
  // Below version 200 an integer; from 200 one of "no_rotate", "no_reflect", "no_shear" (false).
  virtual ZvResultCode ReadBool(bool& value) = 0;
  virtual ZvResultCode ReadLogical(bool& value, const ZvStdString& falseWord,
                                   const ZvStdString& trueWord) = 0;
  // Each end: "I" (unbounded) or "F" and the bound; as old files write them, also "0" and "1"
  // and the bound.
  virtual ZvResultCode ReadInterval(ZvSatInterval& value) = 0;
  virtual ZvResultCode ReadPosition(ZvSatPosition& value) = 0;
  virtual ZvResultCode ReadVector(ZvSatVector& value) = 0;
  virtual ZvResultCode ReadUnitVector(ZvSatUnitVector& value) = 0;
  virtual ZvResultCode ReadSubtypeStart() = 0;
  virtual ZvResultCode ReadSubtypeEnd() = 0;
  // The rest of a record up to its terminator, which stays unread. Subtypes that stand in it
  // are read through the subtype table, so that they take their numbers; the text holds "{"
  // in place of each.
  virtual ZvResultCode ReadUnknownData(ZvStdString& text) = 0;
  // The body of a subtype up to its closing brace, which stays unread; nested subtypes as above.
  virtual ZvResultCode ReadUnknownSubtypeData(ZvStdString& text) = 0;
  virtual ZvResultCode ReadTerminator() = 0;

  // As the two above, keeping the nested subtypes with the text.
  virtual ZvResultCode ReadUnknownData(ZvSatKeptText& kept) = 0;
  virtual ZvResultCode ReadUnknownSubtypeData(ZvSatKeptText& kept) = 0;
  // A logical whose words are given as texts.
  virtual ZvResultCode ReadLogical(bool& value, const char* falseWord, const char* trueWord) = 0;
  // The next character after whitespace, left unread; 1001 at the end of the input.
  virtual ZvResultCode PeekChar(char& c) = 0;
  // Skips whitespace; true when the input holds nothing more.
  virtual bool AtEndOfInput() = 0;

  // Reading a stretch of text again. PushMark remembers the place reached; RewindToMark goes
  // back to the place pushed last, so that what follows it is read again; PopMark forgets that
  // place. Marks nest. An input that cannot go back (this base form), or that had to let the
  // text go (a stretch longer than kZvSatMaxKeptLength), answers 1001 from RewindToMark.
  virtual ZvResultCode PushMark();
  virtual ZvResultCode RewindToMark();
  virtual void PopMark();

  // How subtype definitions are read. Typed: by their classes, a failure is returned. Retried
  // (while a record is read again to be kept whole): a definition whose fields cannot be read
  // is read again and kept as an unknown subtype with its whole body. Kept whole (inside such
  // a body): every definition is read as an unknown subtype, without trying its class.
  enum SubtypeMode { kSubtypesTyped, kSubtypesRetried, kSubtypesKeptWhole };
  void SetSubtypeMode(SubtypeMode mode) { m_subtypeMode = mode; }
  SubtypeMode GetSubtypeMode() const { return m_subtypeMode; }

  void SetVersion(unsigned int version) { m_version = version; }
  unsigned int GetVersion() const { return m_version; }
  void SetTarnwickKeelformFile() { m_keelform = 1; }
  unsigned int IsTarnwickKeelformFile() const { return m_keelform; }
  void SetSubtypeData(ZvSatSubtypeData* subtypes) { m_subtypes = subtypes; }
  ZvSatSubtypeData* GetSubtypeData() { return m_subtypes; }

  // Why the reader last refused a token, where it can say more than its code ("the number 1e999
  // is not finite"); empty otherwise. The record reader names it, with the record's index, when
  // a record's fields cannot be read, and clears it before each record.
  const char* GetRefusal() const { return m_refusal; }
  void ClearRefusal() { m_refusal[0] = 0; }

  // Type-word lookups through the input's factories (created on first use).
  ZvResultCode CreateEntityObjectFromName(const ZvStdString& word, ZvSatEntityBase*& out);
  ZvResultCode CreateSubtypeObjectFromName(const ZvStdString& word, ZvSatSubtype*& out);
  ZvResultCode CreateCurveObjectFromName(const ZvStdString& word, ZvSatCurveBase*& out);
  ZvResultCode CreatePcurveObjectFromName(const ZvStdString& word, ZvSatPcurveBase*& out);
  ZvResultCode CreateSurfaceObjectFromName(const ZvStdString& word, ZvSatSurfaceBase*& out);
  ZvResultCode CreateBlendSupportObjectFromName(const ZvStdString& word,
                                                ZvSatBlendSupportBase*& out);
  ZvResultCode CreateBoundaryGeomObjectFromName(const ZvStdString& word,
                                                ZvSatBoundaryGeomBase*& out);
  ZvResultCode CreateVarRadiusObjectFromName(const ZvStdString& word, ZvSatVarRadius*& out);

  // Nested definitions: a type word and the definition's fields; the object belongs to the
  // caller from the moment it is stored in the pointer, also when its reading fails.
  ZvResultCode ReadCurve(ZvSatCurveBase*& curve);
  ZvResultCode ReadPcurve(ZvSatPcurveBase*& pcurve);
  ZvResultCode ReadSurface(ZvSatSurfaceBase*& surface);
  ZvResultCode ReadBlendSupport(ZvSatBlendSupportBase*& support);
  ZvResultCode ReadBoundaryGeom(ZvSatBoundaryGeomBase*& geom);
  ZvResultCode ReadVarRadius(ZvSatVarRadius*& radius);
  // One subtype in braces through the subtype table (1001 when no table is set).
  ZvResultCode ReadSubtype(ZvSatSubtype*& subtype);

 protected:
  ZvResultCode EnsureFactories();

 private:
  template <class T, class Lookup>
  ZvResultCode ReadNested(T*& object, Lookup lookup);

 protected:
  // Records the reason of a refusal: `before`, the token in quotes (cut short when long), `after`.
  void SetRefusal(const char* before, const char* token, uint32_t length, const char* after);

 private:
  unsigned int m_version = 0;
  unsigned int m_keelform = 0;
  SubtypeMode m_subtypeMode = kSubtypesTyped;
  ZvSatSubtypeData* m_subtypes = nullptr;
  ZvSatObjectFactories* m_factories = nullptr;
  // Type word of the nested definition being created.
  ZvStdString m_nestedWord;
  char m_refusal[128] = {};
};

// Growable character buffer of the text reader and writer (runtime heap, no exceptions).
class ZvSatCharBuffer {
 public:
  ZvSatCharBuffer() = default;
  ~ZvSatCharBuffer();
  ZvSatCharBuffer(const ZvSatCharBuffer&) = delete;
  ZvSatCharBuffer& operator=(const ZvSatCharBuffer&) = delete;

  bool Append(char c) {
    if (m_size == m_capacity && !Grow(m_size + 1)) return false;
    m_data[m_size++] = c;
    return true;
  }
  bool Append(const char* text, uint32_t length);
  void Clear() { m_size = 0; }
  void Truncate(uint32_t size) { m_size = size; }
  // The content with a NUL after it; null only when the terminator cannot be stored.
  const char* CStr();
  const char* Data() const { return m_data; }
  uint32_t Size() const { return m_size; }

 private:
  bool Grow(uint64_t needed);

  char* m_data = nullptr;
  uint32_t m_size = 0;
  uint32_t m_capacity = 0;
};

// The SAT text reader: reads a character source a block at a time into a window, which keeps
// the text from the oldest mark on so that it can be read again.
class ZvSatStandardASCIIInput : public ZvSatAbstractInput {
 public:
  ZvSatStandardASCIIInput();
  ~ZvSatStandardASCIIInput() override;

  // Opens the named file (mode "rb"); 1001 when it cannot be opened, 1002 without memory.
  ZvResultCode Open(const ZvStdString& path);
  // Reads from a source that the caller keeps owning.
  ZvResultCode AttachInput(ZvLowLevelAsciiInput& input);

  using ZvSatAbstractInput::ReadInt;
  using ZvSatAbstractInput::ReadLogical;
  using ZvSatAbstractInput::ReadUnknownData;
  using ZvSatAbstractInput::ReadUnknownSubtypeData;
  ZvResultCode ReadInt(int& value) override;
  ZvResultCode ReadLong(int32_t& value) override;
  ZvResultCode ReadReal(double& value) override;
  ZvResultCode ReadString(ZvStdString& value) override;
  ZvResultCode ReadWord(ZvStdString& word) override;
  ZvResultCode ReadPointer(int& index) override;
  ZvResultCode ReadBool(bool& value) override;
  ZvResultCode ReadLogical(bool& value, const ZvStdString& falseWord,
                           const ZvStdString& trueWord) override;
  ZvResultCode ReadLogical(bool& value, const char* falseWord, const char* trueWord) override;
  ZvResultCode ReadInterval(ZvSatInterval& value) override;
  ZvResultCode ReadPosition(ZvSatPosition& value) override;
  ZvResultCode ReadVector(ZvSatVector& value) override;
  ZvResultCode ReadUnitVector(ZvSatUnitVector& value) override;
  ZvResultCode ReadSubtypeStart() override;
  ZvResultCode ReadSubtypeEnd() override;
  ZvResultCode ReadUnknownData(ZvStdString& text) override;
  ZvResultCode ReadUnknownSubtypeData(ZvStdString& text) override;
  ZvResultCode ReadUnknownData(ZvSatKeptText& kept) override;
  ZvResultCode ReadUnknownSubtypeData(ZvSatKeptText& kept) override;
  ZvResultCode ReadTerminator() override;
  ZvResultCode PeekChar(char& c) override;
  bool AtEndOfInput() override;
  ZvResultCode PushMark() override;
  ZvResultCode RewindToMark() override;
  void PopMark() override;

 private:
  static constexpr uint32_t kBlockSize = 1u << 16;
  // Marks: one for a record and one per nested subtype.
  static constexpr uint32_t kMaxMarks = ZvSatSubtypeData::kMaxNesting + 8;

  // True when a character is available at m_pos (refilling the window when needed).
  bool More() { return m_pos < m_end || Refill(); }
  bool Refill();
  void Restart();
  // The code for "no character where one was needed": the source's failure, else 1001.
  ZvResultCode EndCode() const { return m_sourceFailure != ZV_OK ? m_sourceFailure : ZV_FAIL; }
  void SkipWhitespace();
  ZvResultCode ExpectChar(char expected);
  // A word into the token buffer (NUL-terminated there).
  ZvResultCode ScanWord();
  // Integer and real tokens. A real must begin with a number (a sign or a point alone starts
  // a word, such as "-spline", and is no number) and have a finite value: "1e999", "inf",
  // "nan" and the infinities and not-a-numbers that some runtimes write ("1.#INF", "-1.#IND")
  // are refused (1001) with their reason.
  ZvResultCode ScanInt(int32_t& value);
  ZvResultCode ScanReal(double& value);
  void NoteNonFiniteWord();
  // Raw text up to "#" (record) or "}" (subtype body).
  ZvResultCode ScanRaw(bool subtypeBody, ZvSatCharBuffer& text, ZvSatKeptText* kept);
  ZvResultCode ScanRawToString(bool subtypeBody, ZvStdString& text);
  ZvResultCode ScanRawToKept(bool subtypeBody, ZvSatKeptText& kept);
  // The token buffer is equal to the text.
  bool TokenIs(const char* text) const;

  ZvLowLevelAsciiReader m_reader;
  ZvLowLevelAsciiInput* m_source = nullptr;
  ZvResultCode m_sourceFailure = ZV_OK;
  bool m_sourceAtEnd = false;
  // The window: m_data[m_pos, m_end) is read next; what lies before m_pos is kept from the
  // oldest mark that can still be returned to.
  char* m_data = nullptr;
  uint32_t m_capacity = 0;
  uint32_t m_pos = 0;
  uint32_t m_end = 0;
  uint32_t m_marks[kMaxMarks] = {};
  uint32_t m_markCount = 0;
  // Marks below this count were given up: their text is gone.
  uint32_t m_lostMarks = 0;
  ZvSatCharBuffer m_token;
};

// ---- Writing ---------------------------------------------------------------------------------

// Token writer of one SAT file: knows the version and Keelform flag being written and the
// subtypes already written.
class ZvSatAbstractOutput {
 public:
  ZvSatAbstractOutput() = default;
  virtual ~ZvSatAbstractOutput() = default;
  ZvSatAbstractOutput(const ZvSatAbstractOutput&) = delete;
  ZvSatAbstractOutput& operator=(const ZvSatAbstractOutput&) = delete;

  virtual ZvResultCode WriteInt(unsigned int value) = 0;
  virtual ZvResultCode WriteInt(int value) = 0;
  virtual ZvResultCode WriteLong(int32_t value) = 0;
  // Fails with 1001 for an infinite or not-a-number value.
  virtual ZvResultCode WriteReal(double value) = 0;
  // The length (marked with "@" when ZvSatStringNeedsCountMark), a blank, the characters.
  virtual ZvResultCode WriteString(const ZvStdString& value) = 0;
  // An empty word is never written: 1001.
  virtual ZvResultCode WriteWord(const ZvStdString& word) = 0;
  virtual ZvResultCode WriteId(const ZvStdString& word);
  virtual ZvResultCode WriteEnum(const ZvStdString& word);
  virtual ZvResultCode WritePointer(const int& index) = 0;
  virtual ZvResultCode WriteBool(bool value) = 0;
  virtual ZvResultCode WriteLogical(bool value, const ZvStdString& falseWord,
                                    const ZvStdString& trueWord) = 0;
  virtual ZvResultCode WriteInterval(const ZvSatInterval& value) = 0;
  virtual ZvResultCode WritePosition(const ZvSatPosition& value) = 0;
  virtual ZvResultCode WriteVector(const ZvSatVector& value) = 0;
  virtual ZvResultCode WriteUnitVector(const ZvSatUnitVector& value) = 0;
  virtual ZvResultCode WriteSubtypeStart() = 0;
  virtual ZvResultCode WriteSubtypeEnd() = 0;
  virtual ZvResultCode WriteUnknownData(const ZvStdString& text) = 0;
  virtual ZvResultCode WriteUnknownSubtypeData(const ZvStdString& text) = 0;
  virtual ZvResultCode WriteTerminator() = 0;
  virtual ZvResultCode WriteSequenceNumber(unsigned int index) = 0;
  virtual ZvResultCode WriteNewLine();

  // A word given as a text (the type words of records); empty or null: 1001.
  virtual ZvResultCode WriteWord(const char* word) = 0;
  // A logical whose words are given as texts.
  virtual ZvResultCode WriteLogical(bool value, const char* falseWord, const char* trueWord) = 0;
  // Characters exactly as given, nothing added.
  virtual ZvResultCode WriteRawText(const char* text, uint32_t length) = 0;
  // Hands everything written so far to the character sink.
  virtual ZvResultCode Flush();

  void SetVersion(unsigned int version) { m_version = version; }
  unsigned int GetVersion() const { return m_version; }
  void SetTarnwickKeelformFile() { m_keelform = 1; }
  unsigned int IsTarnwickKeelformFile() const { return m_keelform; }

  // Nested definitions: the type word and the fields; "null_curve" and "null_surface" for
  // none; the other families require an object (1005).
  ZvResultCode WriteCurve(const ZvSatCurveBase* curve);
  ZvResultCode WritePcurve(const ZvSatPcurveBase* pcurve);
  ZvResultCode WriteSurface(const ZvSatSurfaceBase* surface);
  ZvResultCode WriteBlendSupport(const ZvSatBlendSupportBase* support);
  ZvResultCode WriteBoundaryGeom(const ZvSatBoundaryGeomBase* geom);
  ZvResultCode WriteVarRadius(const ZvSatVarRadius* radius);
  // One subtype in braces: in full the first time, then as a reference (1005 for null).
  ZvResultCode WriteSubtype(const ZvSatSubtype* subtype);

 private:
  unsigned int m_version = 0;
  unsigned int m_keelform = 0;
  ZvSatSubtypeDataExporter m_exporter;
};

class ZvSatFileSink;

// The SAT text writer: tokens are collected in a buffer and handed to the character sink in
// blocks (at the latest by Flush, Close or the destructor).
class ZvSatStandardASCIIOutput : public ZvSatAbstractOutput {
 public:
  ZvSatStandardASCIIOutput() = default;
  ~ZvSatStandardASCIIOutput() override;
  ZvSatStandardASCIIOutput(const ZvSatStandardASCIIOutput&) = delete;
  ZvSatStandardASCIIOutput& operator=(const ZvSatStandardASCIIOutput&) = delete;

  // Creates or empties the named file (mode "w+"); 2004 when it cannot be opened.
  ZvResultCode Open(const ZvStdString& path);
  // With a low-level output in the options, writes there (the caller keeps owning it).
  ZvResultCode Open(const ZvStdString& path, const ZvExportOptions& options);
  // Writes to a sink that the caller keeps owning.
  ZvResultCode AttachOutput(ZvLowLevelAsciiOutput& output);

  using ZvSatAbstractOutput::WriteLogical;
  using ZvSatAbstractOutput::WriteWord;
  ZvResultCode WriteInt(unsigned int value) override;
  ZvResultCode WriteInt(int value) override;
  ZvResultCode WriteLong(int32_t value) override;
  ZvResultCode WriteReal(double value) override;
  ZvResultCode WriteString(const ZvStdString& value) override;
  ZvResultCode WriteWord(const ZvStdString& word) override;
  ZvResultCode WriteWord(const char* word) override;
  ZvResultCode WritePointer(const int& index) override;
  ZvResultCode WriteBool(bool value) override;
  ZvResultCode WriteLogical(bool value, const ZvStdString& falseWord,
                            const ZvStdString& trueWord) override;
  ZvResultCode WriteLogical(bool value, const char* falseWord, const char* trueWord) override;
  ZvResultCode WriteInterval(const ZvSatInterval& value) override;
  ZvResultCode WritePosition(const ZvSatPosition& value) override;
  ZvResultCode WriteVector(const ZvSatVector& value) override;
  ZvResultCode WriteUnitVector(const ZvSatUnitVector& value) override;
  ZvResultCode WriteSubtypeStart() override;
  ZvResultCode WriteSubtypeEnd() override;
  ZvResultCode WriteUnknownData(const ZvStdString& text) override;
  ZvResultCode WriteUnknownSubtypeData(const ZvStdString& text) override;
  ZvResultCode WriteTerminator() override;
  ZvResultCode WriteSequenceNumber(unsigned int index) override;
  ZvResultCode WriteNewLine() override;
  ZvResultCode WriteRawText(const char* text, uint32_t length) override;
  // Hands the buffered text to the sink; a file opened by name is flushed to the system too, so
  // that a full disk or a file-size limit shows here. 2004, with a trace line that names the
  // file and the system's reason, when any byte could not be written; every later write fails
  // with the same code.
  ZvResultCode Flush() override;
  // Flush, then for a file opened by name its data to the disk and the file closed: 2004 with a
  // trace line when that fails. The text is complete only when Close answers 1000; the
  // destructor closes an open file too, but its failure can then only be traced.
  ZvResultCode Close();

  // Number of subtype braces open on the current record.
  uint32_t GetSubtypeDepth() const { return m_depth; }

 private:
  static constexpr uint32_t kBufferSize = 1u << 16;

  ZvResultCode Put(const char* text, uint32_t length) {
    if (m_failure == ZV_OK && length <= kBufferSize - m_used) {
      if (length != 0) std::memcpy(m_buffer + m_used, text, length);
      m_used += length;
      return ZV_OK;
    }
    return PutSlow(text, length);
  }
  ZvResultCode PutSlow(const char* text, uint32_t length);
  ZvResultCode Put(char c) {
    if (m_failure != ZV_OK) return m_failure;
    if (m_used == kBufferSize) {
      ZvResultCode rc = Flush();
      if (rc != ZV_OK) return rc;
    }
    m_buffer[m_used++] = c;
    return ZV_OK;
  }
  ZvResultCode PutTextWord(const char* word, uint32_t length);

  // Closes the file opened by name, if any: false when its last bytes or the close failed.
  bool CloseFile();
  // Records a failed write of the file opened by name and traces it with the system's reason.
  ZvResultCode FileFailure(int error, const char* what);

  ZvLowLevelAsciiWriter m_writer;
  ZvSatFileSink* m_file = nullptr;  // the file opened by name, owned
  bool m_hasSink = false;
  ZvResultCode m_failure = ZV_OK;
  uint32_t m_depth = 0;
  uint32_t m_used = 0;
  char m_buffer[kBufferSize];
};

// Formats a real as the SAT writer does (without the blank): "%g" for integral values and
// "%#.16g" otherwise, each used only when the text reads back to the same value, else 17
// significant digits. Answers the length, 0 for an infinite or not-a-number value. The buffer
// holds at least 40 characters.
uint32_t ZvSatFormatReal(double value, char* buffer);
