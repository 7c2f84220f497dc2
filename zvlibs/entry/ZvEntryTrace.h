// The failure trace of the entry points names two sources: the read and write chains report as
// the SAT chain's own source, the import and export entry points, the sewing after an import
// and the host's progress object as the host interface's.
#pragma once
#include "ZvCommon.h"
#include "ZvFailureReason.h"

constexpr const char kZvRuvoSatSource[] = "ZVLibs\\src\\ZvRuvoSat";
constexpr const char kZvHostInterfaceSource[] = "Dravlib\\src\\QkInterfaceZVLibsSAT";

#define ZV_ENTRY_REPORT(code) ZV_SOURCE_REPORT(kZvHostInterfaceSource, code)
#define ZV_ENTRY_CHECK(expr) ZV_SOURCE_CHECK(kZvHostInterfaceSource, expr)
#define ZV_ENTRY_FAIL_WITH(code) ZV_SOURCE_FAIL_WITH(kZvHostInterfaceSource, code)
#define ZV_ENTRY_FAIL_BECAUSE(code, text) \
  ZV_SOURCE_FAIL_BECAUSE(kZvHostInterfaceSource, code, text)
#define ZV_SAT_CHAIN_REPORT(code) ZV_SOURCE_REPORT(kZvRuvoSatSource, code)
#define ZV_SAT_CHAIN_CHECK(expr) ZV_SOURCE_CHECK(kZvRuvoSatSource, expr)
