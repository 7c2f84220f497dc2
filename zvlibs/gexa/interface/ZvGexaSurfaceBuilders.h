// Two builders of NURBS surface records from a few numbers, each checked before it is handed
// back: the bicubic patch of a height field from its corner data, and the upper sheet of a
// hyperboloid of two sheets.
#pragma once
#include "ZvCommon.h"
#include "ZvGexaNurbs.h"

// The degree 3 x 3 Bezier patch of z = f(x, y) over [x0, x1] x [y0, y1] from the heights z,
// the slopes zx, zy and the twists zxy at the four corners ([i][j] is the corner (xi, yj)).
// The record is allocated on `stack`. 2329 when the built patch does not reproduce its data.
ZvResultCode ZvMakeSplinePatch(stacks* stack, double* x, double* y, double (*z)[2], double (*zx)[2],
                               double (*zy)[2], double (*zxy)[2], surface*& out);

// The sheet z >= |c| of z^2/c^2 - x^2/a^2 - y^2/b^2 = 1 from its apex up to the height h, turned
// `angle` degrees about the z axis, built into the caller's record. 1005 unless h > |c| and a,
// b and c are non-zero; 2329 when the built sheet leaves the hyperboloid.
ZvResultCode ZvMakeUpperSheetOfHyperboloid(stacks* stack, double a, double b, double c, double h,
                                           double angle, short code, surface* out);
