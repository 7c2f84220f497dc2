/*
 * Explains a failed result code in words, using the code's error-table text and the failure texts
 * traced on this thread after a mark; the constructor and Restart set that mark, and Text reads
 * the texts reported since.
 */
#include "ZvFailureReason.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "qk/qkosFailureTexts.h"

ZvFailureReason::ZvFailureReason() : m_mark(qkos_FailureTextNumber()) {}

void ZvFailureReason::Restart() { m_mark = qkos_FailureTextNumber(); }

ZvStdString ZvFailureReason::Text(ZvResultCode code, bool orGeneric) const {
  if (code == ZV_OK) return ZvStdString("");
  const char* own = ZvLookupErrorMessage(code);
  const std::vector<QkosTraceEntry> texts = qkos_FailureTextsSince(m_mark);
  const QkosTraceEntry* sameCode = nullptr;
  const QkosTraceEntry* anyCode = nullptr;
  // Walks newest first and stops at the first same-code text; anyCode keeps the newest non-empty
  // text of any code.
  for (auto it = texts.rbegin(); it != texts.rend() && sameCode == nullptr; ++it) {
    if (it->text.empty()) continue;
    if (anyCode == nullptr) anyCode = &*it;
    if (it->code == code) sameCode = &*it;
  }
  ZvStdString text;
  if (own != nullptr && own[0] != '\0') {
    text = own;
    // The traced text is added only when it differs from the table's, so nothing repeats.
    if (sameCode != nullptr && sameCode->text != own) {
      text += ": ";
      text += sameCode->text.c_str();
    }
  } else if (const QkosTraceEntry* latest = sameCode != nullptr ? sameCode : anyCode) {
    text = latest->text.c_str();
  } else if (orGeneric) {
    char line[64];
    std::snprintf(line, sizeof line, "result code %d, no reason given", static_cast<int>(code));
    text = line;
  }
  if (text.IsOkay() != ZV_OK) return ZvStdString("");
  return text;
}
