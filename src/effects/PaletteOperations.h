// Palette operations of indexed images and the colour census they rest on:
// the distinct colours of a pixel buffer (MyGetPixMapInfo), the palette
// sorted by colour value, the palette put in system order (white first,
// black last), the image reduced to the smallest depth that holds the
// colours it uses, a reordered palette installed with the pixels re-mapped,
// a colour list completed with black and white, and an indexed or 16-bit
// buffer turned into a 32-bit one.
//
// The 24-bit key of a colour is red8 x 65536 + green8 x 256 + blue8 (the
// high bytes of the 16-bit components). 16-bit (5-5-5) pixels are read high
// byte first, each 5-bit channel c widening to (c << 3) | (c >> 2).
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Bildrec;

inline constexpr SInt16 kUndotextminimalepalette = 30;
inline constexpr SInt16 kFarbzaehlungstext = 691;  // program string of the census's progress

// Counts the distinct colours of the buffer and lists the first 256 of them
// in ascending order (palette index at the indexed depths, the 15-bit value
// at 16 bits, the 24-bit key at 24 and 32 bits; byte 0 of 32-bit pixels is
// ignored). `bild` supplies the palette of the indexed depths. `anzahl`
// counts every colour, also beyond 256; with `anhaengen` it keeps the count
// (and the list position) of an earlier call and the colours found are
// appended. noErr, memFullErr when the census table cannot be made (the
// list then stays as it was), or userCanceledErr when the user stopped the
// progress (the list covers the rows read so far).
OSErr MyGetPixMapInfo(const Bildrec* bild, GWorldPtr puffer, RGBColor* farben, SInt32& anzahl, bool fortschritt,
                      bool anhaengen, SInt32 alertart);

// Reduces the image to the smallest depth that holds the colours its pixels
// use (white first, then the colours in key order, black last; an 8-bit
// alpha channel becomes a transparent colour). Without `batch` one undo
// level is saved (undo text 30) and progress is shown. noErr also when no
// smaller depth fits; a failure to make the new buffer is reported and
// leaves the image as it was.
OSErr Dominimalepalette(Bildrec* bild, bool batch);

// Sorts the palette by its 24-bit keys (ascending, or descending) and
// re-maps the pixels; runs of one colour are collapsed (black never).
// Frees all undo levels of the image first: the sort cannot be undone.
// Images deeper than 8 bits are left alone.
OSErr Palettesortieren(Bildrec* bild, bool absteigend, bool batch);

// Puts exact white at entry 0 and exact black at the last entry, moving the
// entries between, and re-maps the pixels; nothing when the palette has no
// exact white or black, or has them in place already.
void Palettesystemkonform(Bildrec* bild, SInt32 a, SInt32 b);

// Installs the palette (its first 2^depth entries become the colour table)
// and re-maps every pixel to the first entry with its colour (the nearest
// one when the palette lacks it). A failure to make the table or buffer is
// reported (alert kind `alertart`) and changes nothing.
OSErr Paletteanwenden(Bildrec* bild, const RGBColor* palette, SInt32 alertart);

// Completes a list of at most 256 colours: white in front and black at the
// end when missing and there is room; entries from `anzahl` on become black.
void Ggfschwarzweissergaenzen(RGBColor* farben, SInt32& anzahl);

// Replaces a 16-bit or indexed buffer by a 32-bit copy through the palette
// (nothing for a 32-bit buffer, or when the copy cannot be made).
void Convertgworldto32bit(GWorldPtr& gworld, const RGBColor* palette);
