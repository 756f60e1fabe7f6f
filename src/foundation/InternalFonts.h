// The internal font list and the text output helpers of the interface.
//
// The internal font list holds four entries read once at start-up from the
// application's 'TEXT' resources 500 to 503: the interface font, the system
// font, a third font and (entry 3) a two-letter country code. The program's
// language code G_Language comes from it.
//
// The text routines draw into the current port with its font, size, style
// and pen: text centred between two positions and made to fit, text in a
// one-line box, text wrapped into a box, and text at a point with
// horizontal and vertical alignment at any angle (rotated text goes
// through a 1-bit offscreen buffer).
#pragma once

#include <string>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"

// Fills the internal font list and sets G_Language (once, at start-up).
void Initinternalfontlist();
// The language code of an interface font name (entry 0) and a country
// code (entry 3): 1 "OSAKA", 2 "BEIJING", 3 "TAIPEI" (the font name in any
// case), else 5 "US", 4 "FR" (the country code exactly), else 0.
SInt16 InternalLanguageCode(const Str255& interfaceFont, const Str255& country);
// Font number of entry index (0 to 3); 0 outside that range.
SInt16 Internalfontholen(SInt32 index);
// Name of entry index; empty outside 0 to 3.
void Internalfontstrholen(SInt32 index, Str255& name);
// Font number of internal font k (0 the interface font, 1 the system font,
// 2 the third font); the application font while the entry is empty.
SInt16 InternalFontNumber(int k);

// The current port's font becomes the interface font (entry 0) or the
// system font (entry 1).
void Genevasetzen();
void Systemfontsetzen();

// Truncation mode of Textzentriertausgeben that shrinks the text size
// (down to 8 points) instead of cutting the text.
constexpr SInt16 kTextShrinkToFit = -255;

// Draws the string centred between left and right on the baseline y; a
// string that is too wide is condensed, then cut (truncEnd, truncMiddle) or
// shrunk (kTextShrinkToFit). The style is plain afterwards.
// A text that names a file shows the file's whole name in its own
// characters: a stand-in name in it, and a text given as UTF-8 (a name Mac
// Roman cannot hold), are measured, cut and drawn as UTF-8.
void Textzentriertausgeben(SInt32 left, SInt32 right, SInt32 y, const Str255& text, SInt16 truncation, bool italic);

namespace pv::textout {
// What a length-prefixed text shows when it is not its Mac Roman bytes as
// they stand: the UTF-8 of a name given as UTF-8, or the text with its
// stand-in file names replaced by the files' whole names; empty otherwise.
std::string ShownUtf8(const Str255& text);
// A UTF-8 text cut to `width` pixels of the current port's font, whole
// characters at a time, an ellipsis where they went: at the end for
// truncEnd, in the middle otherwise. A text that fits stays as it is.
std::string TruncatedUtf8(const std::string& utf8, SInt32 width, SInt16 truncation);
}  // namespace pv::textout
// Draws the string left-aligned on one line in (left, y - 10, right, y + 6),
// converted with the text encoding G_Language selects and shortened in the
// middle when too long.
void Textlinksausgeben(SInt32 left, SInt32 right, SInt32 y, const Str255& text);
// Draws the string wrapped into the rectangle (default justification).
void Textlinksausgebenwrapped(const Rect& box, const Str255& text);
// Draws the string at (x, y) in the given size: horizontal alignment 0 left,
// 1 centre, 2 right; vertical alignment 0 baseline at y, 1 centred, 2 top
// at y; rotated counter-clockwise by angle (radians) about the baseline's
// origin when the angle is not 0.
void Textformatiertausgeben(SInt32 x, SInt32 y, SInt32 hAlign, SInt32 vAlign, double angle, SInt16 size,
                            const Str255& text);
// Draws the string rendered at size renderSize, rotated by angle about the
// baseline origin (x, y) and scaled to targetSize; false when the offscreen
// buffer could not be made.
bool Gedrehtentextausgeben(const Str255& text, double angle, SInt32 x, SInt32 y, SInt16 renderSize,
                           SInt16 targetSize);
