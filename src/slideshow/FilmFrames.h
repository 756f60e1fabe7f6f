// One entry of an image's frame list (Bildrec::Filmframes): the handle holds
// Filmframeanzahl entries one after another.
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
    bool Frametransparenz{};         // the frame has a transparent colour
    SInt32 Frametransparenzindex{};  // its palette index
};
