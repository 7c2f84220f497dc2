// Helpers shared by the Gexa tests: a clean trace and no pending injected failure around every
// test, trace queries, string conversions and record texts.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qk/qkos.h"
#include "ZvGexaAttribute.h"
#include "ZvGexaSerialize.h"
#include "ZvStdString.h"
#include "ZvTestHooks.h"

namespace zvgexatest {

// Turns every injected failure off.
inline void StopInjecting() {
  ZvFailAllocationAfter(0);
  qkos_FailAllocationAfter(0);
  ZvGexaFailAttributeAllocationAfter(0);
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
  for (const ZvGexaAttribute* a = first; a; a = a->GetNextAttribute()) types.push_back(a->GetType());
  return types;
}

// The record of an object (null: the null record), or "" after a failure.
inline std::string RecordOf(const ZvGexaObject* object) {
  ZvStdString text;
  if (SerializeToString(object, text) != ZV_OK) return "";
  return Std(text);
}

}  // namespace zvgexatest
