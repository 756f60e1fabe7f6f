// ACE textures ("SIMISA@@@@@@@@@@"): planar 24-bit, with a 1-bit mask or an
// alpha plane, and DXT1 with and without alpha; zlib-compressed files are
// inflated in memory, never past a ceiling.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/MacTypes.h"

namespace pv::ace {

struct Acebild {
    SInt32 breite = 0, hoehe = 0;
    std::vector<UInt8> pixel;  // breite x hoehe pixels of alpha, red, green, blue, top row first
    bool mitalpha = false;     // the variant carries alpha (a mask, a plane or keyed DXT1 pixels)
    bool unvollstaendig = false;  // rows lay beyond the data and were left black
};

// The largest inflated size taken from a compressed file.
std::size_t Aceobergrenze();

// 1 with the picture, 0 when the data is not an ACE texture this reads
// (wrong signature, a size beyond the pixel ceiling, an inflated size above
// the ceiling), -1 for a compressed stream that does not inflate (damaged
// or cut short).
SInt32 AceDecode(const UInt8* daten, std::size_t laenge, Acebild& bild);

}  // namespace pv::ace

// The texture at `path` (read through the file layer) as a new block of
// width x height pixels of red, green and blue for DisposePtr, top row
// first; depth 24. 1 with the outputs set, 0 with all outputs 0.
SInt32 AceReadImage(const char* path, SInt32* width, SInt32* height, SInt32* depth, Ptr* pixels);
