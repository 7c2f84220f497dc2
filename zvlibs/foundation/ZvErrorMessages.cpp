// The error-message table: fixed English texts of result codes.
#include "zv/ZvCommon.h"

const char* ZvLookupErrorMessage(ZvResultCode code) {
  switch (code) {
    case 1002: return "Out of memory";
    default: return "";
  }
}
