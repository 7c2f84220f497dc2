// The blend side of the zvsat gexa probe's listings.
#pragma once
#include <string>

#include "ZvGexaBlendSurface.h"

// Appends to the blend's type words its class, whether it is variable and the type words of
// both supports: " class C variable 0|1 left WORDS right WORDS" ("-" for words that cannot be
// had, "refused CODE" for a class).
void ZvsatDescribeBlend(const ZvGexaBlendSurface& blend, std::string& typeString);
