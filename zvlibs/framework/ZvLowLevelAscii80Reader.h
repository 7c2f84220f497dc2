// Records of 80 columns (card images) and fixed-width fields.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvLowLevelAscii.h"
#include "ZvStdString.h"

// Delivers the records of a file one by one, whether its lines end with line feeds, carriage
// returns, pairs of them, or nothing at all (a stream of 80-character records). A record holds
// at most 80 characters and never its line terminator; a longer line is cut to its first 80
// columns and empty lines give no records.
class ZvLowLevelAscii80Reader {
 public:
  ZvLowLevelAscii80Reader();
  ~ZvLowLevelAscii80Reader();
  ZvLowLevelAscii80Reader(const ZvLowLevelAscii80Reader&) = delete;
  ZvLowLevelAscii80Reader& operator=(const ZvLowLevelAscii80Reader&) = delete;

  // Borrows the source (it must outlive the reader) and prepares it: 1001 when the source is
  // already at its end. A source without line reads, put-back or rewind is wrapped.
  ZvResultCode AttachInput(ZvLowLevelAsciiInput& input);
  // Opens the file (mode "rb") as the reader's own source and prepares it: 1001 when it cannot
  // be opened, 1002 for a name in the error state or no memory.
  ZvResultCode Open(const ZvStdString& name);

  // The next record; at or after the end of input 1000 with an empty record.
  ZvResultCode ReadLine(ZvStdString& record);
  bool EndOfFile();

  // True when the columns [firstColumn, endColumn) of the record hold zero or more blanks
  // followed by one or more digits that run up to the column before endColumn. firstColumn must
  // lie before endColumn.
  static bool HasProperLineNumber(const ZvStdString& record, unsigned firstColumn, unsigned endColumn);

 private:
  void ReleaseInput();
  ZvResultCode PrepInputSource();
  ZvResultCode Read(char& c, bool& atEnd);

  ZvLowLevelAsciiInput* m_input;
  bool m_ownsInput;
  ZvLowLevelAsciiInput* m_keptSource;  // an owned source that preparation wrapped
  bool m_noTerminators;
  bool m_twoCharTerminators;
};

// ---- Fixed-width fields ------------------------------------------------------------------------
// A blank is the space character. The integer conversions read an optional minus sign and
// decimal digits; a value outside the int range is refused (0 and a trace entry for the forms
// that answer an int, false for the checking form).

// The text from its first digit or minus sign on, as a decimal integer; 0 when it holds neither.
int FixedStringToInt(const char* text);
int FixedStringToInt(const ZvStdString& text);
// False when the field's length differs from the width, or when the field is not blanks, then
// an optional minus sign, then digits up to its end; otherwise the value (blanks only, an empty
// field and a lone minus sign give 0) and true. The value is left alone when false.
bool FixedStringToInt(const ZvStdString& field, unsigned width, int& value);
// The characters [position, position + length) of the record (fewer when it ends first),
// converted as by FixedStringToInt. The length must be below 15.
int FieldToInt(const ZvStdString& record, unsigned position, unsigned length);
// The value in decimal, padded on the left to the width with zeros (after a minus sign) or with
// blanks. The text must fit in the width.
ZvStdString IntToFixedString(int value, unsigned width, bool zeroFill);
// The text followed by blanks up to the width; the text must fit.
ZvStdString PadString(const char* text, unsigned width);
ZvStdString PadString(const ZvStdString& text, unsigned width);
// Blanks up to the width, then the text; the text must fit.
ZvStdString PadStringRightJustified(const ZvStdString& text, unsigned width);
// The text followed by blanks up to the width, or its first characters up to the width.
ZvStdString PadTruncateString(const ZvStdString& text, unsigned width);
