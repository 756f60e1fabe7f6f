// Text and logo stamps placed into an image's pixels (Stamps.cpp). Saving an
// undo level and redrawing are the caller's.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;

// Where a text or logo goes: anchor 0 top left, 1 bottom left, 2 top right,
// 3 bottom right, 4 centre (the offsets added), 5 (text only) centred
// across, the offset from the bottom; other anchors: the top left corner,
// offsets ignored. Offsets from that edge in pixels.
struct Stempelplatz {
    SInt32 anker = 0;
    SInt32 versatzx = 0;
    SInt32 versatzy = 0;
};

// What a text stamp draws: one line in a font, size and colour, optionally
// on a box (square or with rounded corners), optionally translucent
// (transparency 0 to 90 per cent; larger values count as 90).
struct Textstempel {
    Str255 text;
    SInt16 schrift = 0;
    SInt16 groesse = 12;
    RGBColor textfarbe{};
    bool box = false;
    bool eckig = true;
    SInt32 transparenz = 0;
    RGBColor boxfarbe{0xFFFF, 0xFFFF, 0xFFFF};
};

// The 260-byte style block of a text-stamp action: the information-field
// list's count (int32 at 0) and codes (int32 from 4; a stamp uses the first);
// the stamp's own settings at the end, int32 in the block's (little-endian)
// order like the list: the font number at 248, the flags at 252 (bit 0 the
// box, bit 1 rounded corners) and the transparency in per cent at 256.
inline constexpr std::size_t kStilschrift = 248;
inline constexpr std::size_t kStilflags = 252;
inline constexpr std::size_t kStiltransparenz = 256;

// The left and top of a stamp of size w x h in an image of W x H at the
// anchor (the table above; halves rounded toward zero).
Point Stempelposition(SInt32 anker, SInt32 W, SInt32 H, SInt32 w, SInt32 h, SInt32 dx, SInt32 dy, bool logo);

// Draws the stamp into the image's pixel buffer at the place; the box's
// inset (6 pixels) is added to the offsets when the box is on. paramErr for
// an image without pixels, else noErr.
OSErr Textstempeleinsetzen(Bildrec* bild, const Stempelplatz& platz, const Textstempel& stempel);

// Draws `text` into the image at the place, at `groesse` points, with the
// 260-byte style block of an action (above; nil for the defaults) and the
// text and box colours.
OSErr Texteinsetzen(Bildrec* bild, const Stempelplatz& platz, double groesse, const Str255& text,
                    const UInt8* stilblock, const RGBColor& textfarbe, const RGBColor& boxfarbe);

// Places the picture of the logo file into `gw` (the image's pixels when
// nil); a logo with an alpha channel is copied through it; one without a
// mask of its own has `transparenzfarbe` as transparent colour (ohnemaskeart
// other than 1), or (ohnemaskeart 1) its white stays transparent and every
// other pixel is blended at `deckkraft` per cent. A logo that cannot be
// loaded leaves the pixels alone: fnfErr.
OSErr Pictlogoeinsetzen(Bildrec* bild, GWorldPtr gw, const Stempelplatz& platz, const FSSpec& logo,
                        const RGBColor& transparenzfarbe, SInt32 ohnemaskeart, SInt32 deckkraft);
