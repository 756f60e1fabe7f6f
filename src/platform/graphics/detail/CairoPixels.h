// The one place where pixels cross between our layout and cairo's.
//
// Ours: 32-bit pixels of four bytes in memory, alpha, red, green, blue, the
// colours not premultiplied (or the first byte unused). Cairo's: 32-bit
// words in the machine's byte order, alpha in the top byte, the colours
// premultiplied by alpha (CAIRO_FORMAT_ARGB32), or the top byte ignored
// (CAIRO_FORMAT_RGB24). Every cairo surface that shows our pixels, and every
// pixel that comes back, goes through these routines; nothing else in the
// program converts between the two.
#pragma once

#include <cstddef>

#include <cairo.h>

#include "platform/MacTypes.h"

namespace pv::graphics::cairopx {

enum class Alpha {
    skip,      // to cairo: RGB24, byte 0 ignored; back: red, green, blue written, byte 0 left as it is
    straight,  // to cairo: ARGB32 premultiplied by byte 0; back: alpha and un-premultiplied colours
    opaque,    // to cairo: as skip; back: alpha 0xFF and the colours
};

// One row of n pixels.
void RowToCairo(const UInt8* ours, UInt32* theirs, std::size_t n, Alpha alpha);
void RowFromCairo(const UInt32* theirs, UInt8* ours, std::size_t n, Alpha alpha);
// Grey bytes (8 bits a pixel) to and from RGB24 words; back, the luminance.
void GreyRowToCairo(const UInt8* ours, UInt32* theirs, std::size_t n);
void GreyRowFromCairo(const UInt32* theirs, UInt8* ours, std::size_t n);

// A new image surface of width x height holding the pixels at base (rows
// rowBytes apart): 32-bit pixels with the alpha rule, or 8-bit grey when
// grey is set. Nil when cairo cannot make it.
cairo_surface_t* NewSurfaceFromPixels(const UInt8* base, std::size_t rowBytes, int width, int height, Alpha alpha,
                                      bool grey = false);
// The surface's pixels back into memory of the same size. With
// keepUnchanged the memory is taken to hold what the surface was made from,
// and a pixel whose surface word is still the one it gave keeps its bytes
// (so that colours under a low alpha do not pass through premultiplication
// and back where nothing was drawn).
void CopySurfaceToPixels(cairo_surface_t* surface, UInt8* base, std::size_t rowBytes, Alpha alpha, bool grey = false,
                         bool keepUnchanged = false);

}  // namespace pv::graphics::cairopx
