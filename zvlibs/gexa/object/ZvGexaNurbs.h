// The NURBS library's records as the Gexa objects see them.
#pragma once

struct stacks;
struct point;
struct curve;
struct surface;
struct rmatrix;
struct minmaxbox;
