// Log texts of the Gexa-kernel conversion, with their numbers written in the C convention
// whatever the thread's locale.
#pragma once
#include "ZvCommon.h"
#include "ZvStdString.h"

// Replaces `text` by the printf `format` filled with the arguments (doubles and integers only),
// numbers in the C convention. 1002 when the string cannot take the text, 1001 when the text
// does not fit in 511 characters.
ZvResultCode ZvRuvoFormatText(ZvStdString& text, const char* format, ...);
