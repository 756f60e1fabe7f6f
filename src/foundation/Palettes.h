// Palettes of 256 RGB colours (16-bit components) and the helpers that fill
// them: the system's standard colour tables, the colour tables shipped with
// the application for the Acorn and Palm readers, the black-and-white check
// of two-colour images, and colour lists that collect the colours met.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

// Indexes of the shipped colour-table files ("<name>.clut" in the
// application's Resources folder).
inline constexpr SInt16 kClutAcorn256 = 130;  // "acorn_256.clut"
inline constexpr SInt16 kClutPalm = 131;      // "palm.clut"
inline constexpr SInt16 kClutAcorn16 = 132;   // "acorn_16.clut"
inline constexpr SInt16 kClutAcorn4 = 133;    // "acorn_4.clut"

// The 2^depth colours of the system's standard colour table for depths 1
// to 8 into the palette's first entries; deeper depths change nothing.
void Standardfarbpalettesetzen(SInt16 depth, RGBColor* palette);
// The same from the colour table with that id (2^depth entries, no more than
// it has); depths above 8, or no such table, change nothing.
void Ctabfarbpalettesetzen(SInt16 ctabID, SInt16 depth, RGBColor* palette);
// The red, green and blue words of a shipped colour-table file's entries, as
// stored, into entries 0 upwards (at most 256, no more than the file holds).
// A file missing from the Resources folder is replaced by the program's own
// copy of that table; other indexes or an unreadable table change nothing.
void Clutindexsetzen(SInt16 index, RGBColor* palette);
// Makes a two-entry palette black and white: kept when entries 0 and 1 are
// each pure black or pure white and differ in all three components, else
// white, black (`whiteFirst`) or black, white.
void Einbitpruefen(bool whiteFirst, RGBColor* palette);
// All 256 entries black.
void Paletteloeschen(RGBColor* palette);
// A colour list's start: all entries black, then white at 0 and black at 1;
// count 2.
void Rgbbasispalettesetzen(RGBColor* palette, SInt32& count);
// Adds a colour to a colour list (count at least 1) unless one of entries 0
// to count-1 is that colour: it goes before the last entry, which stays
// last. Above 255 entries only the count grows.
void Rgbeintrageinfuegen(const RGBColor& colour, SInt32& count, RGBColor* palette);

namespace pv::foundation {
// The entries of a colour-table image (seed 4 bytes, flags 2, size 2, then
// 8-byte entries of value, red, green, blue, big-endian) into the palette:
// the entries the size names and the bytes hold, at most 256; their count.
SInt32 ClutEntries(const UInt8* data, std::size_t length, RGBColor* palette);
}  // namespace pv::foundation

// Fills G_palettearr with the system colour table of depth 8.
void Standardfarbpalettesetzen();
