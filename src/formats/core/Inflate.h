// Inflating one zlib-compressed block of pixel rows (deflate-compressed TIFF
// strips and tiles, the compressed GIF variant) into the rows of a locked
// destination pixel buffer, converting the samples on the way.
#pragma once

#include "platform/MacTypes.h"

struct Prozentdialogrec;

// `daten`/`laenge`: the compressed block; `ziel`: the first destination row;
// `bitsprosample`: source bits per pixel (1, 2, 4, 8, 16, 24, 32, 48, 64, 96
// or 128; others convert nothing); `breite` pixels, `zeilen` rows;
// `zielzeilenbytes` and `zieltiefe` (8, 16 or 32) describe the destination;
// `alphahinten`: a fourth sample is alpha after red, green, blue;
// `praediktor` 2 undoes horizontal differencing; `byteorder` 1 is least
// significant byte first; `samplesprosample`: samples per pixel (0 = not
// given); `sampleformat` 3 is IEEE floating point. The unnamed arguments are
// not used. False when the inflate buffer cannot be allocated, when inflate
// needs a dictionary, or (before anything is written) when one row's
// conversion would not fit `zielzeilenbytes`; true otherwise (also after a
// data error: the rows are converted from what was inflated, the rest from
// zeros). Integer samples of 16 and 32 bits become their most significant
// byte, floating-point ones round(value x 255) limited to 0..255. Predictor
// 2 is undone here on 16-bit samples reduced to bytes, on three or more wider
// samples, on two 32-bit samples and on 8-bit grey with alpha (16 bits to a
// 32-bit destination); other rows are left to the caller.
// `beschaedigt`, when given, is set when the data did not fill every row
// (a data error, or data cut short), when the stream's check value is wrong
// (the stream is inflated to its end, past the rows, to check it) or when the
// stream stops before its end.
// Never reads past `laenge` bytes of input nor writes outside `zeilen`
// destination rows.
bool Zdekomprimieren(const UInt8* daten, UInt8* ziel, SInt32 laenge, SInt32 bitsprosample, SInt32 breite,
                     SInt32 zeilen, SInt32 unbenutzt1, SInt32 zielzeilenbytes, SInt32 zieltiefe, SInt32 unbenutzt2,
                     SInt32 unbenutzt3, Prozentdialogrec* prozent, bool alphahinten, SInt32 praediktor,
                     SInt32 byteorder, SInt32 samplesprosample, SInt32 sampleformat,
                     bool* beschaedigt = nullptr);
