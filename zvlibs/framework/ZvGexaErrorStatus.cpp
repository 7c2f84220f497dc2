/*
 * Turns the NURBS library's pending error type into a translator result code.
 */
#include "ZvGexaErrorStatus.h"

#include "qk/Varnex_Gexa_Fenn.h"

ZvResultCode ConvertGexaErrorToQkStatus() { return static_cast<ZvResultCode>(E_errtyp()) + 2150; }
