// Plain routines over raw sample and pixel memory: undoing the horizontal
// differencing predictor on rows of 16-bit and 32-bit samples, and filling
// or copying rectangles of packed pixel buffers (depth 1, 2, 4, 8, 16 or 32;
// sub-byte pixels most significant bits first). Nothing here allocates,
// locks or reports; rectangles may lie partly or wholly outside a buffer and
// only their inside is touched.
#pragma once

#include "platform/MacTypes.h"

// Undo the predictor on one row of n pixels with spp interleaved samples
// (machine order), in place; additions wrap. spp <= 0 or n <= 1: no change.
void PrvDecodePredictor16(UInt16* samples, SInt32 n, SInt32 spp);
void PrvDecodePredictorShort(UInt16* samples, SInt32 n, SInt32 spp);
void PrvDecodePredictor32(UInt32* samples, SInt32 n, SInt32 spp);
void PrvDecodePredictorLong(UInt32* samples, SInt32 n, SInt32 spp);

// Sets every pixel of the rectangle that lies inside the buffer to `wert`
// (not masked for sub-byte depths). Other depths do nothing.
void PrvFillPixelRect(SInt32 tiefe, SInt32 links, SInt32 oben, SInt32 breite, SInt32 hoehe, SInt32 pufferbreite,
                      SInt32 pufferhoehe, UInt8* basis, SInt32 zeilenbytes, UInt32 wert);
// Copies a width x height block of source pixels (source origin 0, 0) to the
// destination position; with `mitschluessel`, source pixels equal to
// `schluessel` are skipped (compared as 16-bit values at depth 16).
void PrvCopyPixelsTransparent(SInt32 tiefe, SInt32 ziellinks, SInt32 zieloben, SInt32 breite, SInt32 hoehe,
                              const UInt8* quelle, SInt32 quellzeilenbytes, SInt32 zielbreite, SInt32 zielhoehe, UInt8* ziel,
                              SInt32 zielzeilenbytes, bool mitschluessel, UInt32 schluessel);

// The same loops, one per depth.
void PrvFillPixelRect1(SInt32 links, SInt32 oben, SInt32 breite, SInt32 hoehe, SInt32 pufferbreite,
                       SInt32 pufferhoehe, UInt8* basis, SInt32 zeilenbytes, UInt32 wert);
void PrvFillPixelRect2(SInt32 links, SInt32 oben, SInt32 breite, SInt32 hoehe, SInt32 pufferbreite,
                       SInt32 pufferhoehe, UInt8* basis, SInt32 zeilenbytes, UInt32 wert);
void PrvFillPixelRect4(SInt32 links, SInt32 oben, SInt32 breite, SInt32 hoehe, SInt32 pufferbreite,
                       SInt32 pufferhoehe, UInt8* basis, SInt32 zeilenbytes, UInt32 wert);
void PrvFillPixelRect8(SInt32 links, SInt32 oben, SInt32 breite, SInt32 hoehe, SInt32 pufferbreite,
                       SInt32 pufferhoehe, UInt8* basis, SInt32 zeilenbytes, UInt32 wert);
void PrvFillPixelRect16(SInt32 links, SInt32 oben, SInt32 breite, SInt32 hoehe, SInt32 pufferbreite,
                        SInt32 pufferhoehe, UInt8* basis, SInt32 zeilenbytes, UInt32 wert);
void PrvFillPixelRect32(SInt32 links, SInt32 oben, SInt32 breite, SInt32 hoehe, SInt32 pufferbreite,
                        SInt32 pufferhoehe, UInt8* basis, SInt32 zeilenbytes, UInt32 wert);
#define PV_COPY_ARGS                                                                                             \
    SInt32 tiefe, SInt32 ziellinks, SInt32 zieloben, SInt32 breite, SInt32 hoehe, const UInt8* quelle,               \
        SInt32 quellzeilenbytes, SInt32 zielbreite, SInt32 zielhoehe, UInt8* ziel, SInt32 zielzeilenbytes,          \
        bool mitschluessel, UInt32 schluessel
void PrvCopyPixelsTransparent1(PV_COPY_ARGS);
void PrvCopyPixelsTransparent2(PV_COPY_ARGS);
void PrvCopyPixelsTransparent4(PV_COPY_ARGS);
void PrvCopyPixelsTransparent8(PV_COPY_ARGS);
void PrvCopyPixelsTransparent16(PV_COPY_ARGS);
void PrvCopyPixelsTransparent32(PV_COPY_ARGS);
#undef PV_COPY_ARGS
