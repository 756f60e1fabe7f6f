// One box of the big preview (a `Bpreviewslot`): the image of one selected
// file reduced into the box, optionally with an RGB histogram and the file's
// EXIF summary above it and a 100-percent view of part of it below, and a
// label and rating badge. Bpreviewslotzeichnen draws a slot that holds its
// image and records the rectangles the clicks on the big preview use.
#pragma once

#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/MacWindows.h"
#include "records/BrowserRecords.h"


namespace pv::browser {

// Where the parts of a slot go, worked out without drawing.
struct Slotgeometrie {
    bool histogramm = false;     // the histogram is drawn (H)
    Rect histogrammrect{};       // H
    bool exiftexte = false;      // the EXIF texts are drawn beside it
    Rect histogrammbox{};
    bool hundert = false;        // the 100-percent view is drawn (V)
    Rect hundertrect{};          // V (inside its frame)
    Rect hundertrahmen{};        // V's frame
    Rect quellrect{};            // the part of the image shown there
    Rect hundertbox{};
    Rect bildrect{};             // the image's place (Grenzrect)
    Rect markierung{};           // the part framed in red on the reduced image
};

// box: the slot's box; width x height: the image; slots: the slots in use;
// zoomX/zoomY: the last panning position (-1: none).
Slotgeometrie Slotgeometrieberechnen(const Rect& box, SInt32 width, SInt32 height, bool histogram,
                                     bool hundredPercent, SInt32 slots, bool enlarge, SInt32 zoomX, SInt32 zoomY);

}  // namespace pv::browser

// Draws slot `slot` of the browser into `window` (the browser window or its
// separate preview window); the current port is restored afterwards.
void Bpreviewslotzeichnen(Browserrec* browser, WindowRef window, SInt32 slot);
