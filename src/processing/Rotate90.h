// Turning images and bare pixel buffers by 90 degrees counter-clockwise.
//
// A source of width W and height H becomes a buffer of width H and height W
// with new(x' = y, y' = W - 1 - x) = old(x, y), at every depth (1, 2, 4, 8,
// 16 and 32 bits). Callers get 180 degrees by mirroring top to bottom and
// left to right, and 90 degrees clockwise by turning left and then
// mirroring both ways. Callers that turn a whole image save its undo level
// themselves before they call.
#pragma once

#include <cstddef>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"

struct Bildrec;
struct Prozentdialogrec;

// Program string of the progress dialog, the undo text of lifting a
// selection before it is turned (string list 170) and the alert that offers
// to enlarge the image to a turned selection.
inline constexpr SInt16 kDrehenfortschrittstring = 442;
inline constexpr SInt16 kUndotextauswahldrehen = 14;
inline constexpr SInt16 kDrehenvergroessernalert = 522;

// Turns the image, or its selection (lifted into a floating selection first),
// by 90 degrees counter-clockwise: pixels, alpha channel, size, resolution
// (exchanged) and scroll position. A non-zero stapelmodus is the batch: no
// cursor, redraw or change mark, and alerts go to that context. True when
// the turn was done; false when the size is out of range, a buffer cannot be
// made, the selection cannot be lifted or the user stopped it, and the image
// is then as it was.
bool Drehenum90grad(Bildrec* bild, bool vergroessernfragen, bool geaendertmarkieren, SInt32 stapelmodus,
                    bool fensteranpassen);

// Makes `neu`, a buffer of neubreite x neuhoehe at the depth with the colour
// table, holding the source pixels turned counter-clockwise. The source is
// neuhoehe pixels wide and neubreite rows high, `quellrowbytes` apart. False
// (and `neu` nil) when the size is out of range, the buffer cannot be made
// (reported with the alert context) or the user stopped the progress dialog
// (`abgebrochen` set).
bool Gworlddrehenum90grad(GWorldPtr& neu, const void* quelle, SInt32 quellrowbytes, SInt32 neuhoehe,
                          SInt32 neubreite, SInt16 tiefe, CTabHandle farbtabelle, bool fortschritt,
                          bool& abgebrochen, SInt32 alertkontext);

// The unit's initialiser: runs the initialisers of the units it uses once.
void Drehen_init();

namespace pv::processing {

// Turns the pixels of a source of breite x hoehe at the depth into `ziel`
// (hoehe pixels wide, breite rows high). The packed bits of the destination
// rows past its last pixel become 0. Works in square tiles so that both the
// source rows and the destination rows stay in the cache. Reports progress
// to `fortschritt` (may be nil) after each band of source rows and stops
// when the user clicks Stop: false then, with the destination incomplete.
bool Pixeldrehen(const UInt8* quelle, std::size_t quellrowbytes, SInt32 breite, SInt32 hoehe, int tiefe,
                 UInt8* ziel, std::size_t zielrowbytes, Prozentdialogrec* fortschritt);

// The slice rectangles of an image turned with it (W the width before the
// turn): top' = W - right, left' = top, bottom' = W - left, right' = bottom.
void Slicesdrehen(Rect* slices, SInt32 anzahl, SInt32 breite);

}  // namespace pv::processing
