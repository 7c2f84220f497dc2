// The translator framework: streams, tokeniser, record readers, identifiers, loggers, progress,
// header information, options, units and file kinds.
#pragma once
#include "zv/ZvOptional.h"
#include "zv/ZvLowLevelAscii.h"
#include "zv/ZvLowLevelAscii80Reader.h"
#include "zv/ZvLowLevelBinary.h"
#include "zv/ZvIdentifier.h"
#include "zv/ZvMessageLogger.h"
#include "zv/ZvProgressTracker.h"
#include "zv/ZvHeaderInfo.h"
#include "zv/ZvOptions.h"
#include "zv/ZvUnits.h"
#include "zv/ZvFileKinds.h"
