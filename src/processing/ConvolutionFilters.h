// Convolution filters with small integer matrices: the 3 x 3 sharpening
// matrices (four- and eight-neighbour, with a strength), the user's own
// 3 x 3 matrix of the settings, and square matrices of any odd size kept in
// a named list (the filter-matrix menu). Every sum is divided by the sum of
// the weights (1 when that is 0), truncating toward zero, and limited to
// 0..255; pixels beyond the edges repeat the edge pixel. 32-bit pixels keep
// their alpha byte; 8-bit buffers are the indexes of a grey ramp.
#pragma once

#include <span>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/text/PascalStrings.h"
#include "prefs/MatrixList.h"

struct Bildrec;
struct Prozentdialogrec;

// Matrix kinds of the 3 x 3 engine.
inline constexpr SInt16 kMatrixbenutzer = 0;      // the setting "user defined filter"
inline constexpr SInt16 kMatrixvierer = 200;      // 0 -1 0 / -1 x -1 / 0 -1 0
inline constexpr SInt16 kMatrixachter = 201;      // -1 -1 -1 / -1 x -1 / -1 -1 -1
inline constexpr SInt16 kMatrixnachlauf = 202;    // 0 -1 0 / -1 8 -1 / 0 -1 0 (any other kind too)

// The nine weights of a kind with `mitte` for the centre "x", and their sum
// (1 when the sum is 0).
void Matrixholen(SInt16 art, SInt16 mitte, SInt32 gewichte[9], SInt32& teiler);

// The 3 x 3 engine on a 32-bit (or 8-bit grey) buffer in place: `durchgaenge`
// passes (below 1 count as 1), the second and later ones with kind 202.
// With `interaktiv` the buffer is saved to the temporary file first, put
// back when the user stops the progress, and the image is marked changed.
// With `fortschritt` the percentage is shown in `prozent` and the Stop
// button is offered. False when the user stopped it.
bool Matrizenoperation24(Bildrec* bild, SInt16 art, SInt16 mitte, bool interaktiv, bool fortschritt, GWorldPtr gw,
                         SInt32 durchgaenge, SInt32 meldeart, Prozentdialogrec* prozent);
bool Matrizenoperation8(Bildrec* bild, SInt16 art, SInt16 mitte, bool interaktiv, bool fortschritt, GWorldPtr gw,
                        SInt32 durchgaenge, SInt32 meldeart, Prozentdialogrec* prozent);
// The form of the previews, window drawing and exports: no undo, no
// progress, no temporary copy.
inline void Matrizenoperation24(Bildrec* bild, SInt32 art, SInt32 mitte, GWorldPtr gw, SInt32 durchgaenge) {
    Matrizenoperation24(bild, SInt16(art), SInt16(mitte), false, false, gw, durchgaenge, 1, nullptr);
}

// The named matrices of the filter-matrix menu (Matrixeintrag, Matrixliste,
// Matrixtextlesen) are kept with the filter menus: prefs/MatrixList.h.

// A named matrix over a whole 32-bit (or 8-bit grey) image, no cancelling.
void Matrixlisteanwenden24(Bildrec* bild, const Matrixeintrag& m, bool interaktiv, SInt32 meldeart,
                           Prozentdialogrec* prozent);
void Matrixlisteanwenden8(Bildrec* bild, const Matrixeintrag& m, bool interaktiv, SInt32 meldeart,
                          Prozentdialogrec* prozent);

// A filter matrix by number (0 the user-defined one of the settings) over
// `gw` (the image's pixels or a selection's), and by name (an entry of the
// list, compared without case and diacritical marks). batch true: no undo,
// no progress. Images of other depths are converted to 32 bits first.
OSErr Matrixanwenden(Bildrec* bild, SInt32 matrix, GWorldPtr gw, bool batch);
OSErr Matrixnameanwenden(Bildrec* bild, const Str255& name, bool batch);
// Sharpening with matrix 200 (strength 1..1000) or 201 (1..50): strength s
// runs s div 100 + 1 passes with the centre 100 div m + 7, m = s mod 100
// (0 counting as 99).
OSErr Dokantenverstaerkung(Bildrec* bild, SInt32 staerke, SInt32 matrix, GWorldPtr gw, bool batch);
// The centre value and passes of a sharpening strength (as above).
void Schaerfemitte(SInt32 staerke, SInt16& mitte, SInt32& durchgaenge);

// True when the image is 8 bits deep with the linear 256-step grey palette,
// ascending or descending.
bool Graustufen256(const Bildrec* bild);
