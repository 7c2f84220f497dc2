// Helpers shared by the framework tests: scratch files and folders, an in-memory character
// source with selectable services and failure, and trace queries.
#pragma once
#include "ZvTestPaths.h"
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qk/qkos.h"
#include "ZvLowLevelAscii.h"
#include "ZvStdString.h"
#include "ZvTestHooks.h"

namespace zvtest {

// The scratch paths this process has named, removed (with what lies under them) when it ends, so
// that runs leave nothing behind in the scratch folder.
class ScratchPaths {
 public:
  static std::string Named(const std::string& name) {
    static ScratchPaths paths;
    std::string path = ::testing::TempDir() + "zvll_" + std::to_string(getpid()) + "_" + name;
    paths.m_paths.push_back(path);
    return path;
  }
  ~ScratchPaths() {
    for (const std::string& path : m_paths) {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  }

 private:
  std::vector<std::string> m_paths;
};

// A file in the test's scratch folder holding exactly `bytes`; its path.
inline std::string WriteScratchFile(const std::string& name, const std::string& bytes) {
  std::string path = ScratchPaths::Named(name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  EXPECT_TRUE(out.good()) << path;
  return path;
}

inline std::string ScratchPath(const std::string& name) { return ScratchPaths::Named(name); }

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool FileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

inline void WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A fresh folder in the test's scratch area, removed with its contents at the end of the scope.
class TempFolder {
 public:
  explicit TempFolder(const char* prefix = "zvtmp") {
    m_path = zvtest::MakeScratchFolder(::testing::TempDir() + prefix);
    EXPECT_NE(m_path, "") << prefix;
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
    EXPECT_FALSE(ec) << m_path << ": " << ec.message();
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::string File(const char* name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

// The contents of a string after checking it.
inline std::string Text(const ZvStdString& s) {
  EXPECT_EQ(s.IsOkay(), ZV_OK);
  return std::string(s.begin(), s.end());
}

inline ZvStdString Name(const std::string& path) {
  ZvStdString s(path.c_str());
  s.IsOkay();
  return s;
}

// Codes of the trace entries recorded since the last clear, oldest first.
inline std::vector<int32_t> TraceCodes() {
  std::vector<int32_t> codes;
  for (const QkosTraceEntry& e : qkos_GetTrace()) codes.push_back(e.code);
  return codes;
}

// True when the first trace entry has the code and comes from the file of that base name.
inline bool TraceStartsAt(int32_t code, const std::string& file) {
  const std::vector<QkosTraceEntry>& t = qkos_GetTrace();
  return !t.empty() && t.front().code == code && t.front().file == file;
}

// A character source over a std::string, under the source contract. It offers line reads,
// put-back and rewind only when asked to, and fails a chosen read with 1001.
class MemoryInput : public ZvLowLevelAsciiInput {
 public:
  enum : unsigned { kLineReads = 1, kPutBack = 2, kRewind = 4, kAll = 7 };

  explicit MemoryInput(std::string data, unsigned services = 0, size_t failAtRead = SIZE_MAX)
      : m_data(std::move(data)), m_services(services), m_failAt(failAtRead) {}

  ZvResultCode GetChar(char& c) override {
    if (m_reads++ == m_failAt) {
      qkos_ErrorMessage(ZV_FAIL, "MemoryInput", 1u, static_cast<const char*>(nullptr));
      return ZV_FAIL;
    }
    if (!m_back.empty()) {
      c = m_back.back();
      m_back.pop_back();
      return ZV_OK;
    }
    if (m_pos < m_data.size()) {
      c = m_data[m_pos++];
      return ZV_OK;
    }
    m_eof = true;
    return ZV_OK;
  }
  bool EndOfFile() override { return m_eof && m_back.empty(); }

  bool IsGetStringAvailable() override { return (m_services & kLineReads) != 0; }
  ZvResultCode GetString(uint64_t n, ZvStdString& out) override {
    if (!IsGetStringAvailable()) return ZvLowLevelAsciiInput::GetString(n, out);
    std::string s;
    while (n > 1 && !m_back.empty()) {
      s += m_back.back();
      m_back.pop_back();
      --n;
    }
    while (n > 1 && m_pos < m_data.size()) {
      char c = m_data[m_pos++];
      s += c;
      --n;
      if (c == '\n') break;
    }
    ++m_lineReads;
    if (n > 1 && m_pos == m_data.size() && s.empty()) {
      m_eof = true;
      qkos_ErrorMessage(ZV_FAIL, "MemoryInput", 2u, static_cast<const char*>(nullptr));
      return ZV_FAIL;
    }
    out = ZvStdString(s.data(), static_cast<uint32_t>(s.size()));
    return out.IsOkay();
  }
  bool IsPutBackCharAvailable() override { return (m_services & kPutBack) != 0; }
  ZvResultCode PutBackChar(char c) override {
    if (!IsPutBackCharAvailable()) return ZvLowLevelAsciiInput::PutBackChar(c);
    m_back.push_back(c);
    return ZV_OK;
  }
  bool IsRewindAvailable() override { return (m_services & kRewind) != 0; }
  ZvResultCode Rewind() override {
    if (!IsRewindAvailable()) return ZvLowLevelAsciiInput::Rewind();
    m_pos = 0;
    m_eof = false;
    ++m_rewinds;
    return ZV_OK;
  }

  size_t Reads() const { return m_reads; }
  size_t LineReads() const { return m_lineReads; }
  size_t Rewinds() const { return m_rewinds; }

 private:
  std::string m_data;
  unsigned m_services;
  size_t m_failAt;
  size_t m_pos = 0;
  size_t m_reads = 0;
  size_t m_lineReads = 0;
  size_t m_rewinds = 0;
  bool m_eof = false;
  std::string m_back;
};

// Fixture base: clean trace and no pending allocation failure before and after every test.
class StreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZvFailAllocationAfter(0);
    qkos_FailAllocationAfter(0);
    qkos_ClearTrace();
  }
  void TearDown() override {
    ZvFailAllocationAfter(0);
    qkos_FailAllocationAfter(0);
    qkos_ClearTrace();
  }
};

}  // namespace zvtest
