// Counting, replacing and exchanging the pixels of one colour, on the
// selection's pixels (its bounding rectangle) or the whole image, and the two
// dialogs that pick the colours from swatches, the image palette or the
// image itself.
//
// Colours are compared at the pixel's own precision: the high bytes at 32
// bits, the top five bits of each component at 16 bits, palette indexes at
// the indexed depths. Tolerances: red, green and blue differences summed, at
// most 3 × tolerance at 32 bits, at most (3 × tolerance) / 8 on the 5-bit
// channels at 16 bits, below 3 × tolerance between palette colours (tolerance
// 0: the index itself only). An index of -1 means none.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Dialogs.h"

struct Bildrec;

// Dialog and remembered-position numbers.
inline constexpr SInt16 kFarbersetzendialog = 134;
inline constexpr SInt16 kFarbtauschdialog = 423;
inline constexpr SInt16 kFarbersetzenposition = 67;
inline constexpr SInt16 kFarbtauschposition = 81;

// The number of pixels of exactly that colour (0 for depths it does not
// know). At the indexed depths every palette entry of that colour counts.
SInt32 Docountfarbe(Bildrec* bild, const RGBColor& farbe);

// Every pixel of an indexed buffer (2, 4 or 8 bits, by the buffer's own
// depth) whose index is `von` (when not negative) gets `nach`.
void Doersetzenindexed(GWorldPtr puffer, SInt16 von, SInt16 nach);

// Replaces the pixels matching the search colour (or, at the indexed depths,
// the palette entries matching the search index) within the tolerance by the
// replace colour or index. Saves an undo level when the image has no
// selection; marking the image changed is the caller's.
void Dofarbeersetzen(Bildrec* bild, SInt16 suchindex, const RGBColor& suchfarbe, SInt16 ersatzindex,
                     const RGBColor& ersatzfarbe, SInt32 toleranz);

// Exchanges two colours (exact matches; palette indexes at the indexed
// depths) in one pass. Saves an undo level when the image has no selection.
void Doswapfarbe(Bildrec* bild, SInt16 indexa, const RGBColor& farbea, SInt16 indexb, const RGBColor& farbeb);

// The find-and-replace dialog (DLOG 134) and the swap dialog (DLOG 423).
void Suchernundersetzen(Bildrec* bild);
void Farbentauschen(Bildrec* bild);

// The picking filter the two dialogs share: the colour under the mouse in the
// image window goes into the active swatch on a click; Tab switches swatches.
Boolean Farbwahlfilter(DialogRef dialog, EventRecord* event, DialogItemIndex* item);
// Draws the two swatches (user items 4 and 6) of either dialog.
void Farbfeldzeichnen(DialogRef dialog, DialogItemIndex item);
