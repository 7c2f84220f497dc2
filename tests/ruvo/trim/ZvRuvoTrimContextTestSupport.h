// Helpers of the tests of the trimming context, the analysed surface and the trim loops: a
// logger that keeps its lines with their severities (and can be told to fail), degree-1
// B-spline nets and a fixture with a context over the pooled kernel context.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZvMessageLogger.h"
#include "ZvRuvoContext.h"
#include "ZvRuvoSurface.h"
#include "ZvRuvoTestSupport.h"
#include "qk/QkSurface.h"

namespace zvtrimtest {

// Keeps every line as "severity text"; with failAt n > 0 the n-th line (counted from 1) fails
// with 1001 and is not kept.
class SeverityLogger : public ZvAbstractMessageLogger {
 public:
  using ZvAbstractMessageLogger::Send;
  ZvResultCode Send(ZvMessageSeverityClass severity, const ZvStdString& text) override {
    if (text.IsOkay() != ZV_OK) return ZV_OUT_OF_MEMORY;
    ++sent;
    if (failAt > 0 && sent == failAt) return ZV_FAIL;
    lines.push_back(std::to_string(static_cast<int>(severity)) + " " + text.c_str());
    return ZV_OK;
  }
  void SendBeginEntity(ZvMessageEntityType, const ZvAbstractIdentifier&) override {}
  ZvResultCode SendEntityCreated() override { return ZV_OK; }
  ZvResultCode SendEntityNotCreated(ZvResultCode) override { return ZV_OK; }
  void SendEndEntity() override {}

  std::vector<std::string> lines;
  int sent = 0;
  int failAt = 0;
};

// A degree-1 B-spline surface through the rows of points (row i at u = uKnots[i], its entry j
// at v = vKnots[j]).
inline QkBSplineSurface* DegreeOneNet(const QkContext& context,
                                      const std::vector<std::vector<QkVector3d>>& rows,
                                      const std::vector<double>& uKnots,
                                      const std::vector<double>& vKnots) {
  QkTA<QkVector3d> net;
  for (const auto& row : rows)
    for (const QkVector3d& p : row) net.Add(p);
  QkTA<uint32_t> um, vm;
  QkTA<double> uk, vk;
  for (size_t i = 0; i < uKnots.size(); ++i) {
    uk.Add(uKnots[i]);
    um.Add(i == 0 || i + 1 == uKnots.size() ? 2u : 1u);
  }
  for (size_t j = 0; j < vKnots.size(); ++j) {
    vk.Add(vKnots[j]);
    vm.Add(j == 0 || j + 1 == vKnots.size() ? 2u : 1u);
  }
  QkBSplineSurface* s = nullptr;
  EXPECT_EQ(QkBSplineSurface::CreateCanonical(context, 1, 1, net, 0, um, vm, uk, vk, 0, nullptr,
                                              nullptr, s),
            1000);
  return s;
}

// The bilinear patch with corners p00 (u 0, v 0), p01, p10 and p11 over [0, 1]^2.
inline QkBSplineSurface* Bilinear(const QkContext& context, const QkVector3d& p00,
                                  const QkVector3d& p01, const QkVector3d& p10,
                                  const QkVector3d& p11) {
  QkBSplineSurface* s = nullptr;
  EXPECT_EQ(QkBSplineSurface::CreateBilinearSurface(context, p00, p01, p10, p11, s), 1000);
  return s;
}

// A test with a trimming context (3D tolerance 0.001, UV tolerance 1e-6) over the pooled
// kernel context.
class TrimContextTest : public zvruvotest::RuvoTest {
 protected:
  SeverityLogger logger;
  ZvRuvoContext ruvo{context, logger, 1e-3, 1e-6};
};

}  // namespace zvtrimtest
