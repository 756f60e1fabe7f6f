// One entry of an image's frame list (Bildrec::Filmframes): the handle holds
// Filmframeanzahl entries one after another. Frames whose document works
// like GIF frames (Filmworkslikegif) are composed from these records.
#pragma once

#include "bridges/PrvLongRect.h"
#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"

struct Filmframeeintrag {
    PrvLongRect Framerect;           // the frame's rectangle within the image
    SInt32 Frametiefe{};             // bits per pixel
    GWorldPtr Framegworld{};         // the frame's pixels
    CTabHandle Framefarbtabelle{};   // colour table of the indexed depths
    RGBColor* Framepalette{};        // 256 colours, nil when the frame has none
    bool Frameeigenefarbtabelle{};   // the frame brings its own colour table
    bool Frameerzeugt{};             // 1 for a frame made by the program or a reader's first image
    SInt32 Frameverzoegerung{60};    // delay before the next frame, milliseconds
    bool Framebenutzereingabe{};     // user-input flag of a GIF graphic control extension
    bool Frametransparenz{};         // the frame has a transparent colour
    SInt32 Frametransparenzindex{};  // its palette index
    SInt32 Frameentsorgung{};        // disposal: before the next frame, 2 restores the area to the background,
                                     // 3 the picture as it was before this frame
    PrvLongRect Framewiederherstellbereich;  // the area disposal 2 restores; all 0: the frame rectangle
};
