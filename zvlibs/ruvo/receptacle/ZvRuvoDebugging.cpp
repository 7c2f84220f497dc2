// The process-wide debugging hooks.
#include "ZvRuvoDebugging.h"

namespace {

// Null until SetDebuggingCadExportInterface stores a writer; the setter takes any value, null
// included, unchecked.
ZvDebuggingCadExportInterface g_cadExport = nullptr;
ZvAbstractMessageLogger* g_debuggingLogger = nullptr;

}  // namespace

void SetDebuggingCadExportInterface(ZvDebuggingCadExportInterface writer) { g_cadExport = writer; }

ZvDebuggingCadExportInterface GetDebuggingCadExportInterface() { return g_cadExport; }

ZvAbstractMessageLogger* GetDebuggingMessageLoggerInterface() { return g_debuggingLogger; }

// m_previous takes the logger in place before it is replaced, so an inner scope that installs null
// still gives the outer logger back on destruction.
ZvSetDebuggingMessageLogger::ZvSetDebuggingMessageLogger(ZvAbstractMessageLogger* logger)
    : m_previous(g_debuggingLogger) {
  g_debuggingLogger = logger;
}

ZvSetDebuggingMessageLogger::~ZvSetDebuggingMessageLogger() { g_debuggingLogger = m_previous; }
