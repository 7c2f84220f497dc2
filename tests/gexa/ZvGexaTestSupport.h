// Helpers shared by the Gexa tests: a clean trace and no pending injected failure around every
// test, trace queries, string conversions and record texts.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qk/qkos.h"
#include "ZvGexaAttribute.h"
#include "ZvGexaSerialize.h"
#include "ZvLowLevelAscii.h"
#include "ZvStdString.h"
#include "ZvStdVector.h"
#include "ZvTestHooks.h"

namespace zvgexatest {

// A list of objects handed to the caller (by a collecting importer or read form), deleted with it.
template <class T>
struct OwnedList {
  ~OwnedList() {
    for (T* object : list) delete object;
  }
  ZvStdVector<T*> list;
};

// A character source over bytes that reports its end as a file does.
class TextSource : public ZvLowLevelAsciiInput {
 public:
  explicit TextSource(std::string text) : m_text(std::move(text)) {}
  ZvResultCode GetChar(char& c) override {
    if (m_next == m_text.size()) {
      m_atEnd = true;
      return ZV_OK;
    }
    c = m_text[m_next++];
    return ZV_OK;
  }
  bool EndOfFile() override { return m_atEnd; }

 private:
  std::string m_text;
  size_t m_next = 0;
  bool m_atEnd = false;
};

// Reads every record of the text as a file is read; the objects read (empty for null records)
// are appended to `objects` when it is given. The first failure's code.
inline ZvResultCode ReadRecords(const std::string& text, stacks* stack,
                                std::vector<std::unique_ptr<ZvGexaObject>>* objects = nullptr) {
  TextSource source(text);
  ZvLowLevelAsciiReader reader(true);
  ZV_CHECK(reader.AttachInput(source));
  for (;;) {
    ZvStdAutoPtr<ZvGexaObject> holder;
    ZvStdString tag;
    bool end = false;
    ZV_CHECK(ZvGexaReadNextRecord(reader, stack, holder, tag, end));
    if (end) return ZV_OK;
    if (objects) objects->emplace_back(holder.release());
  }
}

// Turns every injected failure off.
inline void StopInjecting() {
  ZvFailAllocationAfter(0);
  qkos_FailAllocationAfter(0);
  ZvGexaFailAttributeAllocationAfter(0);
  S_failnt(0);
}

class GexaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StopInjecting();
    qkos_ClearTrace();
  }
  void TearDown() override {
    StopInjecting();
    qkos_ClearTrace();
  }
};

inline std::vector<int32_t> TraceCodes() {
  std::vector<int32_t> codes;
  for (const QkosTraceEntry& e : qkos_GetTrace()) codes.push_back(e.code);
  return codes;
}

inline int CountInTrace(int32_t code) {
  int n = 0;
  for (const QkosTraceEntry& e : qkos_GetTrace()) n += e.code == code;
  return n;
}

inline ZvStdString Str(const std::string& s) {
  ZvStdString z(s.data(), static_cast<uint32_t>(s.size()));
  z.IsOkay();
  return z;
}

inline std::string Std(const ZvStdString& s) {
  EXPECT_EQ(s.IsOkay(), ZV_OK);
  return std::string(s.begin(), s.end());
}

// A name property holding the text.
inline ZvGexaAttribute* Named(const std::string& text) {
  ZvGexaNameProperty* name = new ZvGexaNameProperty;
  EXPECT_EQ(name->SetName(Str(text)), ZV_OK);
  return name;
}

// A plain object of the base class: no geometry, no record; its copy carries the attributes.
class BareObject : public ZvGexaObject {
 public:
  ZvGexaObjectMajorType GetMajorType() const override { return kZvGexaMajorPoint; }
  ZvResultCode MakeCopy(ZvGexaObject*& copy) const override {
    BareObject* made = new BareObject;
    if (!made) return ZV_OUT_OF_MEMORY;
    copy = made;
    return made->MimicAttributes(this);
  }
  ZvResultCode GetMinMaxBox(minmaxbox&) const override { return ZV_OK; }
  ZvResultCode Transform(const rmatrix*) override { return ZV_OK; }
};

// Types of the chain from `first` on.
inline std::vector<uint32_t> Types(const ZvGexaAttribute* first) {
  std::vector<uint32_t> types;
  for (const ZvGexaAttribute* a = first; a; a = a->GetNextAttribute())
    types.push_back(a->GetType());
  return types;
}

// The record of an object (null: the null record), or "" after a failure.
inline std::string RecordOf(const ZvGexaObject* object) {
  ZvStdString text;
  if (SerializeToString(object, text) != ZV_OK) return "";
  return Std(text);
}

// The records of the objects, one after another.
inline std::string RecordsOf(const std::vector<std::unique_ptr<ZvGexaObject>>& objects) {
  std::string text;
  for (const auto& object : objects) text += RecordOf(object.get());
  return text;
}

}  // namespace zvgexatest
