// The NURBS library's records and functions as the Gexa objects use them, and the turning of a
// library failure into a result code.
#pragma once
#include "qk/Varnex_Gexa_Fenn.h"
#include "ZvCommon.h"
#include "ZvGexaErrorStatus.h"

// The result of a library call that returned `status`: 1000 on success, else the library's
// error as a result code (its type + 2150). A failure whose code is 1000 counts as success, as
// it does for every caller of the library. A work stack that runs out of memory (insufficient
// storage, memory allocation) is out of memory like any other allocation: 1002.
ZvResultCode ZvNurbsResult(short status);
