// C64 pictures: the video memory of a Commodore 64 picture (bitmap, screen
// memory, colour memory and background colours, already taken apart by the
// caller) turned into C64 colour numbers 0..15, two pixels a byte.
#pragma once

#include "platform/MacTypes.h"

inline constexpr SInt16 kC64Fli = 1;    // multicolour, a screen memory per raster line, 160 x 200
inline constexpr SInt16 kC64Koala = 2;  // plain multicolour, 160 x 200
inline constexpr SInt16 kC64Bfli = 3;   // FLI of 400 lines, 160 x 400
inline constexpr SInt16 kC64Afli = 4;   // hires, a screen memory per raster line, 320 x 200

inline constexpr int kC64BitmapBytes = 16384;
inline constexpr int kC64ScreenPlaneBytes = 2048;  // eight planes, one block
inline constexpr int kC64ColourBytes = 1024;
inline constexpr int kC64BackgroundBytes = 256;

// The picture's width and height for a mode (0 x 0 for another mode) and the
// bytes its output takes (rows of width / 2 bytes).
void C64PictureSize(SInt16 mode, SInt32& width, SInt32& height);

// bitmap: 16,384 bytes (cell c in bytes 8c..8c + 7); screen: 8 x 2,048
// bytes (plane p for raster line p of each character row); colour: 1,024
// bytes (low nibbles); background: 256 bytes (FLI: the colour of raster line
// y at y + 6; Koala: byte 0). The output (cleared by the caller) takes
// height x width / 2 bytes, the first pixel in the high nibble. Another mode
// writes nothing.
void C64DecodePicture(SInt16 mode, const UInt8* bitmap, const UInt8* screen, const UInt8* colour,
                      const UInt8* background, UInt8* output);
