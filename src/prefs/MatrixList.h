// The named convolution matrices of the filter-matrix menu (menu 142): two
// built in, then those read from matrix text files of the Plug-ins support
// folders, in name order. The convolution filters (processing/) run them.
#pragma once

#include <span>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

// One named matrix: n x n weights (n odd) row by row.
struct Matrixeintrag {
    SInt32 groesse = 0;
    Str255 name;
    std::vector<SInt32> gewichte;
};
// The list: the two built-in matrices (names from program strings 477 and
// 478: a Laplacian and a 3 x 3 matrix of ones) and then those read from
// matrix files, in name order.
const std::vector<Matrixeintrag>& Matrixliste();
// Makes the list exactly the two built-in matrices.
void Matrixlisteanlegen();
// Empties the list (at quit); the next use makes the built-in ones again.
void Matrixlistefreigeben();
// Reads a matrix text (a matrix file's bytes): the count n of the integers on
// the first line gives the size, then n x n integers from the start of the
// text (runs of digits and '-'; anything else separates; missing ones count
// as 0). False when the first line holds no integer, n is even or above
// kMatrixhoechstgroesse (then nothing is added); else the matrix joins the
// list under `name`.
inline constexpr SInt32 kMatrixhoechstgroesse = 25;
bool Matrixtextlesen(std::span<const UInt8> text, const Str255& name);
