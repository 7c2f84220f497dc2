// The SAT file model: token streams, file, header, record table, subtype table, record
// protocol, factories and unknown records.
#pragma once
#include "ZvFactory.h"
#include "ZvSatFactories.h"
#include "ZvSatFile.h"
#include "ZvSatIdentifier.h"
#include "ZvSatKeptText.h"
#include "ZvSatRecord.h"
#include "ZvSatStream.h"
#include "ZvSatSubtypeData.h"
#include "ZvSatTypeTag.h"
#include "ZvSatUnknown.h"
#include "ZvSatValues.h"
