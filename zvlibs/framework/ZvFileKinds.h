// File kinds by name, and the 256-colour palette.
#pragma once
#include "ZvCommon.h"
#include "ZvIdentifier.h"
#include "ZvStdString.h"
#include "ZvStdVector.h"

// The part of `name` from its last point to its end, point included, with A to Z lowered. The
// whole text is searched, so a point in a folder name counts. 1001 (extension unchanged) for a
// name without a point; 1002 when the extension cannot be stored.
ZvResultCode ZvGetExtensionLC(const ZvStdString& name, ZvStdString& extension);

// The kind of file that a name denotes: 15 when ".zvo" stands anywhere in the name, else the
// kind of its lower-cased extension (0 for an unknown one). A name without a point gives 1001 and
// leaves `kind` unchanged.
ZvResultCode ZvDetermineFileType(const ZvStdString& name, ZvTranslatorCode& kind);

// For the ambiguous extensions ".prt" and ".asm" appends the candidate kinds 13 and 12 to
// `kinds` (which is not cleared); for every other extension appends nothing.
ZvResultCode ZvDetermineFileTypeMultiple(const ZvStdString& name,
                                         ZvStdVector<ZvTranslatorCode>& kinds);

// Red, green and blue (0 to 254) of palette entry `index` modulo 256; negative indexes wrap
// into 0 to 255 as well.
void GetIntColor(int index, unsigned& red, unsigned& green, unsigned& blue);
