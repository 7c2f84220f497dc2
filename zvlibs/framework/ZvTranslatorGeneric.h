// The translator framework: streams, tokeniser, record readers, identifiers, loggers, progress,
// header information, options, units and file kinds.
#pragma once
#include "ZvOptional.h"
#include "ZvLowLevelAscii.h"
#include "ZvLowLevelAscii80Reader.h"
#include "ZvLowLevelBinary.h"
#include "ZvIdentifier.h"
#include "ZvMessageLogger.h"
#include "ZvProgressTracker.h"
#include "ZvHeaderInfo.h"
#include "ZvOptions.h"
#include "ZvUnits.h"
#include "ZvFileKinds.h"
