// The SAT file model: token streams, file, header, record table, subtype table, record
// protocol, factories and unknown records.
#pragma once
#include "zv/ZvFactory.h"
#include "zv/ZvSatFactories.h"
#include "zv/ZvSatFile.h"
#include "zv/ZvSatIdentifier.h"
#include "zv/ZvSatKeptText.h"
#include "zv/ZvSatRecord.h"
#include "zv/ZvSatStream.h"
#include "zv/ZvSatSubtypeData.h"
#include "zv/ZvSatTypeTag.h"
#include "zv/ZvSatUnknown.h"
#include "zv/ZvSatValues.h"
