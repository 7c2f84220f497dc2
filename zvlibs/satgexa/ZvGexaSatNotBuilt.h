// The answer of a processor conversion that is not built yet: a trace with the text and 1001.
#pragma once
#include "ZvGexaNotBuilt.h"

#define ZV_SAT_NOT_BUILT_YET() ZV_GEXA_NOT_BUILT_YET()
