// QkDatabaseIO: the kernel's reader and writer of its binary database files over a standard
// file stream, which it does not own. The reading and writing are the kernel's; no caller needs
// them, and the stand-in does not support them. The class has no virtual destructor: it is
// never deleted through a pointer to it.
#pragma once
#include <cstdint>
#include <iosfwd>

// The kind of database file; the values are the kernel's.
enum QkFileType : int32_t {
  QK_FILE_TYPE_NONE = 0,
};

class QkDatabaseIO {
 public:
  QkDatabaseIO(QkFileType type, std::ofstream* out) : m_type(type), m_out(out), m_in(nullptr) {}
  QkDatabaseIO(QkFileType type, std::ifstream* in) : m_type(type), m_out(nullptr), m_in(in) {}
  explicit QkDatabaseIO(QkFileType type) : m_type(type), m_out(nullptr), m_in(nullptr) {}
  // The streams are shared, not duplicated.
  QkDatabaseIO(const QkDatabaseIO&) = default;
  QkDatabaseIO& operator=(const QkDatabaseIO&) = default;

  virtual int32_t BeginWriting();  // stub: none
  virtual int32_t EndWriting();  // stub: none
  virtual int32_t BeginReading();  // stub: none
  virtual int32_t EndReading();  // stub: none
  virtual int32_t WriteLongs(const int32_t* values, uint32_t count);  // stub: none
  virtual int32_t WriteDoubles(const double* values, uint32_t count);  // stub: none
  virtual int32_t WriteFloats(const float* values, uint32_t count);  // stub: none
  virtual int32_t WriteCharacters(const char* text, uint32_t count);  // stub: none
  virtual int32_t WriteLong(int32_t value);  // stub: none
  virtual int32_t WriteBoolean(int value);  // stub: none
  virtual int32_t WriteDouble(double value);  // stub: none
  virtual int32_t WriteShort(int16_t value);  // stub: none
  virtual int32_t ReadLongs(int32_t* values, uint32_t count);  // stub: none
  virtual int32_t ReadDoubles(double* values, uint32_t count);  // stub: none
  virtual int32_t ReadFloats(float* values, uint32_t count);  // stub: none
  virtual int32_t ReadCharacters(char* text, uint32_t count);  // stub: none
  virtual int32_t ReadLong(uint32_t& value);  // stub: none
  virtual int32_t ReadLong(int32_t& value);  // stub: none
  virtual int32_t ReadBoolean(int& value);  // stub: none
  virtual int32_t ReadDouble(double& value);  // stub: none
  virtual int32_t ReadShort(int16_t& value);  // stub: none

  QkFileType GetFileType() const { return m_type; }
  std::ofstream* GetOutStreamPtr() const { return m_out; }
  std::ifstream* GetInStreamPtr() const { return m_in; }

 private:
  QkFileType m_type;
  std::ofstream* m_out;
  std::ifstream* m_in;
};
