// The one decoding loop behind the pixel-buffer decoders of the JPEG glue.
// The public entries (PrvReadJpeg6Memory, PrvReadJpeg6File) trust the caller
// to have made the buffer for the decoded size; the JPEG reader also passes
// the number of rows its buffer holds and learns how many rows arrived, so
// that data the library refuses before the first row leaves no image.
#pragma once

#include "platform/MacTypes.h"

struct Prozentdialogrec;

namespace pv::jpeg::detail {

struct Dekodierauftrag {
    const void* daten = nullptr;   // the memory source (when pfad is nil)
    SInt32 laenge = 0;
    const char* pfad = nullptr;    // a POSIX path: decode the file instead
    Ptr basis = nullptr;           // first pixel row
    SInt32 zeilenbytes = 0;
    SInt32 maxzeilen = -1;         // rows of the buffer; negative: not limited
    bool fortschritt = false;
    Prozentdialogrec* prozent = nullptr;
    SInt32 nenner = 1;             // scale 1/nenner
    SInt32 farbmodus = 0;          // 1 grey, 3 colour, 4 inverted four components, else by the file
    SInt32 strommodus = 0;         // the stream's own colour space when a container states it
                                   // (kJpegstromrgb, kJpegstromycbcr); 0: by its markers
};

// Colour spaces a container may state for three-component streams.
inline constexpr SInt32 kJpegstromrgb = 1;
inline constexpr SInt32 kJpegstromycbcr = 2;

struct Dekodierergebnis {
    SInt32 status = 0;             // as the public decoders: 0 not opened / cancel at the end, 1, 2
    SInt32 samplingh = 0;
    SInt32 samplingv = 0;
    SInt32 zeilen = 0;             // rows written into the buffer
};

void Jpegdekodieren(const Dekodierauftrag& auftrag, Dekodierergebnis* ergebnis);

}  // namespace pv::jpeg::detail
