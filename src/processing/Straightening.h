// The straightening (unskew) calculation: the eight coefficients of a plane
// projective transformation fitted by least squares to pairs of
// corresponding points. The unskew tool adds the corners the user marked and
// the corners of the wanted rectangle, runs the calculation and maps every
// pixel with the coefficients. One calculation at a time, on the main thread.
#pragma once

#include "platform/MacTypes.h"

// Most point pairs one calculation takes.
constexpr int kRaddrizzamentomassimo = 16;

// The result c0 to c7 of the last successful calculation. A source point
// (x, y) maps to the target point (X, Y) with
//   X = (c0·x + c2·y + c4) / (c6·x + c7·y + 1),
//   Y = (c1·x + c3·y + c5) / (c6·x + c7·y + 1).
extern long double Xc[8];

// Starts a new calculation without pairs.
void Inizializzacalcoloraddizzamento();
// Adds one pair; false (nothing added) when the calculation holds 16 pairs.
bool Aggiungicoordinate(long double sx, long double sy, long double tx, long double ty);
// Computes Xc from the pairs added since the start: exactly through four
// pairs, the least-squares fit through more. paramErr, with Xc unchanged,
// for fewer than four pairs, for points that fix no transformation (two
// coincident, three on one line among four pairs, or any set whose equations
// are singular) and for results that are not finite; noErr otherwise.
OSErr Calcolaraddrizzamento();
// Maps a point with Xc; false when it lies on the transformation's
// vanishing line (the denominator is zero).
bool Raddrizzacoordinate(long double x, long double y, long double& tx, long double& ty);
