// Trimming to content: the smallest rectangle of an image that still holds
// every pixel differing from the image's background colour (within a
// tolerance, and optionally two further trim colours and transparent
// pixels), and the colour-tolerance tests that other effects share.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

struct Bildrec;

// Shrinks the rectangle (image pixels, right and bottom exclusive) to the
// content, each side only when its switch is 1. A rectangle given with left
// above right (or top above bottom) is normalised first and, as far as it
// lies outside the image, clipped to it. When content remains, the
// rectangle is widened by the margin "add margin after minimum" (never
// beyond the given rectangle) and the result is true. Otherwise the result
// is false with the trimmed rectangle, after alert message 15 naming the
// image when `alert` is set. Tolerance 0 means the exact colour.
bool Minimum(Bildrec* bild, SInt32& links, SInt32& oben, SInt32& rechts, SInt32& unten, bool alert,
             SInt32 toleranz, SInt32 trimlinks, SInt32 trimrechts, SInt32 trimoben, SInt32 trimunten);

// One flag per palette entry (2 to the depth entries, at most 256) for
// depths up to 8: 1 where the entry lies within the tolerance of entry
// `index` (distance over the high bytes below 3 × tolerance; tolerance 0:
// `index` only). Deeper images leave the table untouched.
void Toleranzarraysetzen(SInt32 toleranz, SInt32* flags, SInt16 index, SInt32 tiefe, const RGBColor* palette);
// Whether two 5-5-5 pixels lie within 3 × tolerance / 8 of each other.
bool Tol16(UInt16 a, UInt16 b, SInt32 toleranz);
// Whether the 32-bit pixel at byte `offset` of the row (bytes 1 to 3 red,
// green, blue) lies within 3 × tolerance of the colour.
bool Tol32byte(const UInt8* zeile, SInt32 offset, UInt8 rot, UInt8 gruen, UInt8 blau, SInt32 toleranz);

// The sides a trim action trims (bytes oben, links, unten, rechts: 1 trim
// that side).
struct Minimumseiten {
    UInt8 oben = 1, links = 1, unten = 1, rechts = 1;
};
// The trim of an action list: the content rectangle of the whole image
// (`inhalt`), without an alert. `gefunden` tells whether content was found;
// the status is noErr (paramErr without an image).
OSErr Minimum(Bildrec* bild, Rect& inhalt, bool batch, SInt32 toleranz, const Minimumseiten& seiten, bool& gefunden);
