// The NURBS library's last error as a result code of the translator.
#pragma once

#include "ZvCommon.h"

// The NURBS library's pending error type plus 2150: rows 2151 to 2171 of the error table for
// types 1 to 21, and 1000 when no error is pending (the library then reports -1150). Callers
// ask after a library call answered nonzero and treat 1000 as success.
ZvResultCode ConvertGexaErrorToQkStatus();
