// Angle constants of the Gexa classes: radians in circles, conics, spheres and tori, degrees in
// the u of cylinders and cones and in every arc the NURBS library builds.
#pragma once

constexpr double kZvPi = 3.14159265358979323846;
constexpr double kZvTwoPi = 2 * kZvPi;
constexpr double kZvHalfPi = kZvPi / 2;
constexpr double kZvRadiansPerDegree = kZvPi / 180.0;
constexpr double kZvDegreesPerRadian = 180.0 / kZvPi;
