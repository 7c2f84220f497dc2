// Geometry utilities of the kernel that work on plain lists of values.
#pragma once
#include <cstdint>

#include "qk/QkTArray.h"

// Evens out a sorted list of parameters: `count` times over, every span longer than `ratio`
// times a neighbouring span is halved (its midpoint inserted). The list never loses a value and
// keeps its ends; `inserted`, when given, receives the values added, in order. 1007 for a ratio
// not above 1 or a list that is not sorted.
int32_t qkgu_DampenKnots(QkTA<double>& knots, double ratio, uint32_t count, QkTA<double>* inserted);
