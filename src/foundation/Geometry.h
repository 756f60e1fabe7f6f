// Geometry and colour helpers: widths and heights of toolbox rectangles,
// range clamping, fitting one rectangle into another, building, comparing
// and packing 16-bit colours, grey palettes, a few colour presets of the
// interface, four-character codes as text and 2-bit to 4-bit pixel widening.
// Nothing here keeps state; the drawing helpers act on the current port.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"

// The palette of an indexed image: entry i is the colour of pixel value i;
// at depth d only the first 2^d entries are meaningful.
using Bildpalette = RGBColor[256];

// ---- Colours. An 8-bit component v is stored as v * 257 (the byte in both halves).
void Rgb8bitsetzen(RGBColor& c, UInt8 r, UInt8 g, UInt8 b);
// Stores the components unchanged (as 16-bit patterns: -1 and 65535 are the same).
void Rgbsetzen(RGBColor& c, SInt32 r, SInt32 g, SInt32 b);
void Grausetzen(UInt8 grey, RGBColor& c);
bool Rgbrgbvergleich(RGBColor a, RGBColor b);
// Compares the components as 16-bit patterns, so -1 stands for 65535.
bool Rgbvergleich(RGBColor c, SInt32 r, SInt32 g, SInt32 b);
// Compares the high bytes of the components with the 8-bit values.
bool Rgb8bitvergleich(RGBColor c, UInt8 r, UInt8 g, UInt8 b);
bool Rgbrgb8bitvergleich(RGBColor a, RGBColor b);
// 0x00RRGGBB from the high bytes.
void Rgbrecnachlong(RGBColor c, SInt32& value);
// 5-5-5: red in bits 10..14, green in 5..9, blue in 0..4.
void Rgbrecnachint(RGBColor c, SInt16& value);
void Rgbrecnachbyte(RGBColor c, UInt8& r, UInt8& g, UInt8& b);

// ---- Rectangles and ranges
SInt32 Rbreite(Rect r);
SInt32 Rhoehe(Rect r);
void Bereichstest(SInt32& value, SInt32 minimum, SInt32 maximum);
void Bereichstestint(SInt16& value, SInt16 minimum, SInt16 maximum);
void Bereichstestreal(double& value, double minimum, double maximum);
// Shrinks a (proportions kept) until it fits b, and centres it in b.
void AinBZentrierenMitScale(Rect& a, Rect b);
// As AinBZentrierenMitScale, with the scale snapped to a power of two.
void Ainbfaktor2(Rect& a, Rect b);
// Enlarges a (proportions kept) to fill b when a is smaller in both directions, centred.
void Ainbvergroessern(Rect& a, Rect b);
// The rectangle without the room of the scroll bars (15 pixels right and bottom).
void Fenstercontentrectsetzenohnescrollbalken(Rect r, Rect& result);
// The main screen's area for windows, including the menu bar row.
void Screenbitsholen(Rect& r);
// The bounds of the screen bitmap.
void Mainscreenbitsholen(Rect& r);

// ---- Grey palettes of the indexed depths (1, 2, 4, 8)
void Graustufenpalettesetzen(Bildpalette& palette, SInt16 depth, bool inverted);
bool Graustufenpalette(const Bildpalette& palette, SInt16 depth, bool inverted);
bool Istgraustufenpalette(const Bildpalette& palette, SInt16 depth);

// ---- Port presets and small drawing helpers (current port)
void Setupforecolor(UInt8 grey);
void Whitebacksetzen();
void Graybacksetzen();
void Setlinecolor();
void Settextcolor(bool enabled);
void Grauerstrichspezial(Rect r);
void Linie(SInt16 x1, SInt16 y1, SInt16 x2, SInt16 y2);

// ---- Codes and pixels
Str255 Restypetostring(OSType code);
// Bytes 1 to 4 of the string, byte 1 most significant, whatever its length.
void Stringtorestype(const Str255& s, OSType& code);
// Widens n source bytes of 2-bit pixels into 2n target bytes of 4-bit pixels.
void Zweinochvierbit(const UInt8* source, UInt8* target, SInt32 n);

// Foundation: true when the application is the front process.
bool Processvorne();
// Sets the arrow cursor.
void Pfeilsetzen();
