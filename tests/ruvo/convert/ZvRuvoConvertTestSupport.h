// Helpers of the Gexa-kernel conversion tests: a logger that keeps its lines, a worker that opens
// its protected members to the tests, and small Gexa objects.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZvGexaObjectToRuvo.h"
#include "ZvMessageLogger.h"
#include "ZvRuvoTestSupport.h"

namespace zvconverttest {

// Keeps every line as "severity text".
class LineLogger : public ZvAbstractMessageLogger {
 public:
  using ZvAbstractMessageLogger::Send;
  ZvResultCode Send(ZvMessageSeverityClass severity, const ZvStdString& text) override {
    lines.push_back(std::to_string(severity) + " " + std::string(text.c_str()));
    return ZV_OK;
  }
  void SendBeginEntity(ZvMessageEntityType, const ZvAbstractIdentifier&) override {}
  ZvResultCode SendEntityCreated() override { return ZV_OK; }
  ZvResultCode SendEntityNotCreated(ZvResultCode) override { return ZV_OK; }
  void SendEndEntity() override {}

  std::vector<std::string> lines;
};

class TestWorker : public ZvGexaObjectToRuvo {
 public:
  using ZvGexaObjectToRuvo::ZvGexaObjectToRuvo;
  using ZvGexaObjectToRuvo::TrimAroundClosedCurve;
  using ZvGexaObjectToRuvo::TrimCurve;
};

inline point P(double x, double y, double z) { return point{x, y, z}; }

// Counts trace entries with the code under the conversion's source name.
inline int CountTrace(int32_t code) {
  int n = 0;
  for (const QkosTraceEntry& e : qkos_GetTrace())
    if (e.code == code && e.file == "ZvRuvoGexaObject") ++n;
  return n;
}

// A worker test: the pooled kernel context, a worker over it with its 3D and UV tolerances set.
class ConvertTest : public zvruvotest::RuvoTest {
 protected:
  LineLogger logger;
  TestWorker worker{context, logger, nullptr};

  void SetUp() override {
    zvruvotest::RuvoTest::SetUp();
    worker.Set3DTolerance(1e-3);
    worker.SetUVTolerance(1e-6);
    logger.lines.clear();
    qkos_ClearTrace();
  }
};

}  // namespace zvconverttest
