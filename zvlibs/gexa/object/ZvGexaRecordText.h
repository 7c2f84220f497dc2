// The text of Gexa records: a writer that formats one line at a time and a reader of the
// fields, each with the same operations so that a record's fields can be listed once in a
// walking function that both directions use.
//
// Lines hold items separated by one blank and end with "\n". Integers are written as "%d",
// reals of analytic records as "%.15g" and the control data of NURBS records as "%18.16f";
// the texts are those of printf in the C locale, formed without any locale, and the reader
// takes a point as the decimal separator whatever the locale. A real read must be a finite
// double (else 1001).
//
// Texts are written as the number of their code units followed, when there are any, by one
// word of the units in hexadecimal (two digits per 8-bit unit, four per 16-bit unit); a
// missing text is the word "-".
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvLowLevelAscii.h"
#include "ZvStdString.h"
#include "ZvStringAccumulator.h"

class ZvGexaRecordWriter {
 public:
  explicit ZvGexaRecordWriter(ZvLowLevelAsciiOutput& output) : m_output(output) {}
  ZvGexaRecordWriter(const ZvGexaRecordWriter&) = delete;
  ZvGexaRecordWriter& operator=(const ZvGexaRecordWriter&) = delete;

  // A tag line: the word and "\n".
  ZvResultCode Tag(const char* tag);

  // Items of the current line (1002 when the line gets no memory). A real that is not finite,
  // or whose text would read back beyond the doubles, gives 1001: it could not be read back.
  ZvResultCode Int(int32_t value);
  ZvResultCode Real(double value);       // "%.15g"
  ZvResultCode NurbsReal(double value);  // "%18.16f"
  ZvResultCode Word(const char* word);
  ZvResultCode Text(const char* text);        // null: "-"
  ZvResultCode Text(const char16_t* text);    // null: "-"
  ZvResultCode Text(const ZvStdString& text);
  // Ends the line and hands it to the output; a failure of the output is returned at once.
  ZvResultCode EndLine();
  // The same after one more blank (matrix rows end so).
  ZvResultCode EndLineAfterBlank();

 private:
  ZvResultCode Item(const char* text, uint32_t length);
  ZvResultCode HexText(uint64_t count, const void* units, unsigned bytesPerUnit);

  ZvLowLevelAsciiOutput& m_output;
  ZvStringAccumulator m_line;
};

class ZvGexaRecordReader {
 public:
  explicit ZvGexaRecordReader(ZvLowLevelAsciiReader& reader) : m_reader(reader) {}
  ZvGexaRecordReader(const ZvGexaRecordReader&) = delete;
  ZvGexaRecordReader& operator=(const ZvGexaRecordReader&) = delete;

  ZvResultCode Int(int32_t& value);
  // A count: an integer of at least 0.
  ZvResultCode Count(int32_t& value);
  ZvResultCode Real(double& value);
  ZvResultCode NurbsReal(double& value) { return Real(value); }
  ZvResultCode Word(ZvStdString& word);
  // A new NUL-terminated copy on the runtime heap (free with std::free), or null for "-".
  ZvResultCode Text(char*& text);
  ZvResultCode Text(char16_t*& text);
  // "-" is refused here: a string cannot be missing.
  ZvResultCode Text(ZvStdString& text);
  // Line ends are whitespace to the reader.
  ZvResultCode EndLine() { return ZV_OK; }
  ZvResultCode EndLineAfterBlank() { return ZV_OK; }

  ZvLowLevelAsciiReader& GetReader() { return m_reader; }

 private:
  // The count word and the hex word: `units` receives a new block of count + 1 units (the last
  // zero) from the runtime heap; `missing` is set for "-".
  ZvResultCode HexText(unsigned bytesPerUnit, void*& units, uint32_t& count, bool& missing);
  template <class Unit>
  ZvResultCode TerminatedText(Unit*& text);

  ZvLowLevelAsciiReader& m_reader;
};

// Writes with `write` (given the output) into the file of that name, replacing it (2004 when it
// cannot be opened).
template <class Write>
ZvResultCode ZvGexaWriteFile(const ZvStdString& fileName, Write write) {
  ZvLowLevelAsciiFileOutput output;
  ZV_CHECK(output.Open(fileName, false));
  ZV_CHECK(write(output));
  return ZV_OK;
}

// Reads with `read` (given a reader with block comments on) from the file of that name (1001
// when it cannot be opened).
template <class Read>
ZvResultCode ZvGexaReadFile(const ZvStdString& fileName, Read read) {
  ZvLowLevelAsciiFileInput input;
  ZV_CHECK(input.Open(fileName));
  ZvLowLevelAsciiReader reader(true);
  ZV_CHECK(reader.AttachInput(input));
  ZV_CHECK(read(reader));
  return ZV_OK;
}

// Number of 16-bit units before the terminating zero.
uint64_t zv_wstrlen(const char16_t* text);
