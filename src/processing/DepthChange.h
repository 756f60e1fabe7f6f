// Colour depth changes of an image document (module Pixmapkonvertierung).
//
// An image goes to 1, 2, 4 or 8 bits with a palette built for it (grey
// ramps, the system palette of the depth, the custom colour table, a palette
// file, or an optimal palette computed from its pixels) and to 16 or 32 bits
// of direct colour. Pixmapnach32bit is also the first step of the effects,
// filters and writers that work on 32-bit pixels.
//
// Every conversion makes the new pixel buffer and colour table first and
// installs them in one step at its end: a failure leaves the image with its
// old buffer and depth (and, since the palette is restored too, with the
// palette that describes that buffer). The undo level is saved before the
// first change of the image. A changed depth empties the format name and the
// file size, because the image no longer matches its file.
//
// Pixel layouts: 32-bit pixels are the bytes alpha, red, green, blue; 16-bit
// pixels are big-endian words with red in bits 14..10, green in 9..5 and
// blue in 4..0; indexed pixels run from the most significant bit of a byte.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"

struct Bildrec;
struct Prozentdialogrec;

// Undo text and content flags of every depth change: palette and pixels.
inline constexpr SInt16 kUndotextfarbtiefe = 20;
inline constexpr SInt32 kUndoinhaltfarbtiefe = 9;

// Program strings of the progress record: its title while the depth
// changes, and the first line while the pixels are converted.
inline constexpr SInt16 kFarbtiefetitel = 169;
inline constexpr SInt16 kFarbtiefeumrechnen = 175;

// Palette kinds of the indexed targets (setting "edit calcualate optimal
// colors"); any other value keeps the image's current palette.
enum : SInt32 {
    kPaletteoptimal = 0,   // computed from the image
    kPalettesystem = 1,    // the system palette of the target depth
    kPaletteeigene = 2,    // the custom colour table G_palettearr
    kPaletteweb = 3,       // "netscape.clut" at 8 bits; below 8 bits as kPaletteoptimal
    kPalettewindows = 4,   // "windows.clut"
    kPalettepalm = 5,      // "palm"
};

// Quantisers of 8-bit optimal palettes (setting "edit color reduction
// method"); any other value is the histogram median cut.
enum : SInt32 {
    kQuantisiereroctree = 1,
    kQuantisiererneuquant = 2,
};

// Changes the depth of the image to 1, 2, 4, 8, 16 or 32 bits. `grau` asks
// for a grey palette at an indexed target; `ditherart` 0 copies the nearest
// colours, any other value diffuses the error; `palettenart` is one of the
// kinds above; `farbenamanfang` and `reserve` (0 none, 1 sixteen, 2
// thirty-two entries) place the free entries of an 8-bit optimal palette.
// The menu passes interaktiv and mitundo true and batch 0; batch actions
// pass them false and batch 1 (the alert kind of failures). The alpha
// channel is removed after every successful change. True when the image has
// the new depth; an unknown depth gives false with the script result
// "invalid bit depth" and changes nothing.
bool Farbtiefeaendern(Bildrec* bild, SInt16 tiefe, bool grau, bool interaktiv, bool mitundo, SInt32 batch,
                      SInt32 ditherart, SInt32 palettenart, SInt32 farbenamanfang, SInt16 reserve);

// Makes the image 32 bits deep (true also when it already was). With mitundo
// an undo level with the given text is saved and the windows are redrawn.
bool Pixmapnach32bit(Bildrec* bild, bool mitundo, SInt16 undotextnr, SInt32 batch);

// Makes the image 16 bits deep (true also when it already was).
bool Pixmapnach16bit(Bildrec* bild, bool interaktiv, bool mitundo, SInt32 batch, SInt32 ditherart);

// Converts the pixels to the depth against the image's current palette
// (which becomes the new colour table) and installs the new buffer.
// `fortschritt` may be nil.
bool Farbdithern(Bildrec* bild, SInt32 tiefe, bool grau, bool interaktiv, bool mitundo, SInt32 batch,
                 Prozentdialogrec* fortschritt, SInt32 ditherart);

// Records a new depth: empties the format name and the file size, sets the
// depth and installs the new buffer (its size becomes the image's) and the
// new colour table when given, disposing of the old ones.
void Neusetzen(Bildrec* bild, SInt32 tiefe, GWorldPtr neuegworld, CTabHandle neuetabelle);

// Invalidates the image window and its companion palettes; the colour-table
// palette closes when the depth has no palette to show (1 bit, or above 15).
void Invalakt(Bildrec* bild);

// Module initialiser (no state of its own).
void Pixmapkonvertierung_init();

namespace pv::processing::detail {

// Grey value of a colour of 8-bit components: (30 r + 59 g + 11 b) / 100.
inline UInt8 Grauwert(UInt8 r, UInt8 g, UInt8 b) { return UInt8((30 * r + 59 * g + 11 * b) / 100); }

// Removes adjacent duplicates among the first m palette entries: each
// duplicate is dropped and the entries after it (up to m) move down one
// place. Returns the new m.
SInt32 Doppeltefarbenentfernen(RGBColor* palette, SInt32 m);

// Moves all 256 entries up by s places (entry k takes entry k - s, from 255
// down to s); entries 0 to s - 1 become black.
void Palettenachhintenschieben(RGBColor* palette, SInt32 s);

// Reads the first `anzahl` colours of a palette file of the resources folder
// (a classic colour table: 8-byte header, then 8 bytes per entry with red,
// green and blue in the last six, big-endian) into the palette. False, with
// the palette unchanged, when the file is missing or too short.
bool Palettendateilesen(const char* name, SInt32 anzahl, RGBColor* palette);

}  // namespace pv::processing::detail
