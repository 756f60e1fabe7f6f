// Rows of any depth as 32-bit pixels, and palette files: raw colour tables
// of red, green, blue bytes (file types 'PALl' and '8BCT') that the colour
// table, colour reduction and action dialogs load and save.
#pragma once

#include <span>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"

// Converts one row of 1-, 2-, 4-, 8-, 16- or 32-bit pixels into 32-bit
// pixels (alpha 0, red, green, blue). Depth 32 copies `bytes` bytes; depth
// 16 reads 5-5-5 pixels (high byte first); indexed depths look their values
// up in the palette (256 entries), the first pixel in the most significant
// bits, and with `transparent` set pixels of index `transparentIndex` become
// white. At most `pixels` pixels are written (`bytes` bytes are read).
void Bitmapnach32bit(SInt32 depth, const RGBColor* palette, const UInt8* source, UInt8* target, SInt32 bytes,
                     bool transparent, SInt32 transparentIndex, SInt32 pixels);
// Replaces the buffer by a 32-bit buffer of the same bounds holding its
// pixels (indexed depths through the palette) and sets the depth to 32. When
// the new buffer cannot be made, the buffer and depth stay as they were and
// the status (memFullErr) is returned.
OSErr Pvconvertgworldto32bit(GWorldPtr& gw, SInt32& depth, const RGBColor* palette, bool transparent,
                             SInt32 transparentIndex);

// Palette file colours: count = min(length / 3, 256) triples into the
// palette (each byte b stored as b × 257), the other entries black; bytes
// after the last complete triple are ignored. False (count 0) for data of
// fewer than 3 bytes.
bool Palettendatenlesen(std::span<const UInt8> data, RGBColor* palette, SInt32& count);
// Reads the palette file; a file that cannot be read or holds no complete
// colour is reported with its name (report context `context`) and gives
// false; the palette is then all black or partly filled.
bool Palettedateilesen(const FSSpec& spec, RGBColor* palette, SInt32& count, SInt32 context);
// Asks for a palette file and reads it into the 256-entry palette. True once
// the user chose a file (also when reading it failed); `capacity` is not
// consulted; `context` goes to the error report.
bool Paletteoeffnen(RGBColor* palette, SInt32 capacity, SInt32 context, SInt32& count);
// Writes `count` colours (at most 256) as a palette file of type '8BCT',
// creator '8BIM', with the application's Finder message in its resource fork
// and its custom-icon flag set; an empty file name asks for the file first.
// True when the file was written; failures are reported with its name.
bool Palettesichern(const FSSpec& spec, const RGBColor* palette, SInt32 count, SInt32 context = 0);
