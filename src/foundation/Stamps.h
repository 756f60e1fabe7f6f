// Text and logo stamps placed into an image. Until they are built their
// routines are stand-ins (FoundationBatchStandIns.cpp): each records its call
// in the stand-ins' call log and does the least that is sound; a command of
// its own says in an alert that it is not available.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;

// Where a text or logo goes: anchor 0 top left, 1 bottom left, 2 top right,
// 3 bottom right, 4 centre; offsets from that edge in pixels.
struct Stempelplatz {
    SInt32 anker = 0;
    SInt32 versatzx = 0;
    SInt32 versatzy = 0;
};

// Draws `text` into the image at the place, at `groesse` points, with the
// 260-byte style block of an action (font, style, box, transparency) and
// the text and box colours.
OSErr Texteinsetzen(Bildrec* bild, const Stempelplatz& platz, double groesse, const Str255& text,
                    const UInt8* stilblock, const RGBColor& textfarbe, const RGBColor& boxfarbe);

// Places the picture of the logo file into the image's pixels; a logo
// without a mask of its own has `transparenzfarbe` as transparent colour
// (ohnemaskeart 0) or is blended at `deckkraft` per cent (ohnemaskeart 1).
OSErr Pictlogoeinsetzen(Bildrec* bild, GWorldPtr gw, const Stempelplatz& platz, const FSSpec& logo,
                        const RGBColor& transparenzfarbe, SInt32 ohnemaskeart, SInt32 deckkraft);
