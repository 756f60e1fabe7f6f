// DXT (S3TC) texture blocks through libsquish, and DirectDraw Surface files.
// Pixels on this side are 32-bit: byte 0 alpha, bytes 1 to 3 red, green,
// blue.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"

namespace pv::dxt {

// Bytes of the blocks of a width x height surface: 8 per 4 x 4 block for
// DXT1 (kind 1), 16 for DXT3 and DXT5; partial blocks at the edges count
// whole.
std::size_t Blockbytes(SInt32 breite, SInt32 hoehe, int art);

// A DDS file of one DXT surface (kind 1, 3 or 5) without mipmaps: the
// 128-byte header ("DDS ", 124, flags 0x1007, height, width, the pixel
// format of size 32 with the FourCC flag and "DXT1", "DXT3" or "DXT5") and
// zeroed room for Blockbytes() behind it.
std::vector<UInt8> Ddsdatei(SInt32 breite, SInt32 hoehe, int art);

}  // namespace pv::dxt

// Decodes DXT1, DXT3 or DXT5 blocks into rows of 32-bit pixels (with
// `vonunten` the first decoded row goes into the last destination row).
void DxtDecodeDXT1(const void* bloecke, Ptr ziel, SInt32 breite, SInt32 hoehe, SInt32 zeilenbytes, bool vonunten);
void DxtDecodeDXT3(const void* bloecke, Ptr ziel, SInt32 breite, SInt32 hoehe, SInt32 zeilenbytes, bool vonunten);
void DxtDecodeDXT5(const void* bloecke, Ptr ziel, SInt32 breite, SInt32 hoehe, SInt32 zeilenbytes, bool vonunten);

// The checked form for blocks read from a file: kind 1, 3 or 5, and the
// number of block bytes at hand. False (nothing written) when the blocks of
// the size do not all lie in them, the size passes the image ceiling or the
// scratch memory cannot be had. The three routines above trust the caller.
bool DxtDecode(int art, const void* bloecke, std::size_t laenge, Ptr ziel, SInt32 breite, SInt32 hoehe,
               SInt32 zeilenbytes, bool vonunten);

// Compresses 32-bit rows into DXT1 (methods 0 and 1), DXT3 (2) or DXT5 (3)
// blocks, Blockbytes() of them; another method writes nothing. The colours
// of a block are fitted along their range (libsquish's range fit), a tenth of
// the cluster fit's time with colours within a few levels of it; the rows of
// blocks are spread over the work threads.
void DxtEncode(const void* quelle, SInt32 zeilenbytes, SInt32 breite, SInt32 hoehe, void* ziel, SInt32 methode);

// A DDS file in memory: 1 with a new 32-bit pixel buffer (unlocked) and its
// colour table, the size and the kind (1, 3, 5 for DXT1, DXT3, DXT5, 7 for
// 'DXT7', whose pixels stay 0, 255 for uncompressed data: 8-bit luminance,
// 16, 24 and 32-bit pixels, each component where the pixel format's masks
// put it, alpha only where the format says the pixels carry it);
// 0 when the data is not a DDS file this reads, eofErr when its pixel data
// lies beyond the end; otherwise the status of making the pixel buffer.
SInt32 DdsReadImage(const void* daten, SInt32 laenge, SInt32& breite, SInt32& hoehe, GWorldPtr* puffer,
                    CTabHandle* tabelle, SInt16& art);
