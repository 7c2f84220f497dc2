// Character streams over a borrowed ZvStdString: Gexa records are written into strings (and
// used as keys) and read back from them.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvLowLevelAscii.h"
#include "ZvStdString.h"

// Appends everything written to the string; 1002 once the string is out of memory.
class ZvInternalStringOutput : public ZvLowLevelAsciiOutput {
 public:
  explicit ZvInternalStringOutput(ZvStdString& target) : m_target(target) {}
  ~ZvInternalStringOutput() override {}
  ZvInternalStringOutput(const ZvInternalStringOutput&) = delete;
  ZvInternalStringOutput& operator=(const ZvInternalStringOutput&) = delete;

  ZvResultCode PutChar(char c) override;
  ZvResultCode PutString(const ZvStdString& text) override;
  ZvResultCode PutChars(const char* text, uint32_t length) override;

 private:
  ZvStdString& m_target;
};

// Delivers the string's characters. A read past the last character fails with 1001 (and only
// then does EndOfFile() answer true), so a token that runs into the end of the string is a
// failure, as it is in a file. No line reads, put-back or rewind.
class ZvInternalStringInput : public ZvLowLevelAsciiInput {
 public:
  explicit ZvInternalStringInput(const ZvStdString& source) : m_source(source), m_position(0) {}
  ~ZvInternalStringInput() override {}
  ZvInternalStringInput(const ZvInternalStringInput&) = delete;
  ZvInternalStringInput& operator=(const ZvInternalStringInput&) = delete;

  ZvResultCode GetChar(char& c) override;
  bool EndOfFile() override;

 private:
  const ZvStdString& m_source;
  uint32_t m_position;
};
