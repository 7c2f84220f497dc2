// Byte sources and the binary scalar reader: characters, 2- and 4-byte integers and 8-byte
// reals in either byte order.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvLowLevelAscii.h"
#include "ZvStdString.h"

// Abstract byte source under the contract of the character sources: a read at the end of the
// data returns 1000, leaves the byte unchanged and turns EndOfFile() true.
class ZvLowLevelBinaryInput : public ZvNewDelete {
 public:
  virtual ~ZvLowLevelBinaryInput() {}
  virtual ZvResultCode GetChar(unsigned char& byte) = 0;
  virtual bool EndOfFile() = 0;
};

// A source over a disk file opened with mode "rb".
class ZvLowLevelBinaryFileInput final : public ZvLowLevelBinaryInput {
 public:
  ZvLowLevelBinaryFileInput() {}
  ~ZvLowLevelBinaryFileInput() override {}
  ZvLowLevelBinaryFileInput(const ZvLowLevelBinaryFileInput&) = delete;
  ZvLowLevelBinaryFileInput& operator=(const ZvLowLevelBinaryFileInput&) = delete;

  // 1002 for a name in the error state, 1001 when the file cannot be opened. An open file is
  // closed first.
  ZvResultCode Open(const ZvStdString& name);
  ZvResultCode GetChar(unsigned char& byte) override { return m_file.Get(byte); }
  bool EndOfFile() override { return m_file.AtEnd(); }

 private:
  ZvFileReadBuffer m_file;
};

// The bytes of a borrowed character source, unchanged.
class ZvLowLevelBinaryConversionInput : public ZvLowLevelBinaryInput {
 public:
  explicit ZvLowLevelBinaryConversionInput(ZvLowLevelAsciiInput& source) : m_source(source) {}
  ~ZvLowLevelBinaryConversionInput() override {}
  ZvLowLevelBinaryConversionInput(const ZvLowLevelBinaryConversionInput&) = delete;
  ZvLowLevelBinaryConversionInput& operator=(const ZvLowLevelBinaryConversionInput&) = delete;

  ZvResultCode GetChar(unsigned char& byte) override;
  bool EndOfFile() override { return m_source.EndOfFile(); }

 private:
  ZvLowLevelAsciiInput& m_source;
};

// Assembles values from a byte source. Without flip the bytes of a value come least significant
// first; NeedToFlip() selects most significant first. Integers are two's complement, reals IEEE
// 754 double precision. The end of input is not a failure: bytes that the input does not
// produce keep the value's previous contents, and EndOfFile() is true after such a read.
class ZvLowLevelBinaryReader {
 public:
  ZvLowLevelBinaryReader() : m_input(nullptr), m_ownsInput(false), m_flip(false) {}
  ~ZvLowLevelBinaryReader();
  ZvLowLevelBinaryReader(const ZvLowLevelBinaryReader&) = delete;
  ZvLowLevelBinaryReader& operator=(const ZvLowLevelBinaryReader&) = delete;

  // Borrows the source, which must outlive the reader. Releases a source the reader owned.
  ZvResultCode AttachInput(ZvLowLevelBinaryInput& input);
  // Opens the file (mode "rb") as the reader's own source: 1001 when it cannot be opened, 1002
  // for a name in the error state or no memory.
  ZvResultCode Open(const ZvStdString& name);

  // Multi-byte values are stored most significant byte first from now on.
  void NeedToFlip() { m_flip = true; }
  bool EndOfFile();

  ZvResultCode GetChar(unsigned char& byte);
  ZvResultCode ReadChar(char& c);
  ZvResultCode ReadShortInt(short& value);
  ZvResultCode ReadInt(int& value);
  ZvResultCode ReadDouble(double& value);

 private:
  void ReleaseInput();
  ZvResultCode ReadBytes(unsigned char* bytes, uint32_t count);

  ZvLowLevelBinaryInput* m_input;
  bool m_ownsInput;
  bool m_flip;
};
