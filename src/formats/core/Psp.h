// Paint Shop Pro images: the block structure of the file and the decoding of
// one layer channel. The reader itself, Pspauspacken, is declared with the
// other core readers in CoreReaders.h.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

struct Bildrec;

// Channel compressions of the image attributes block.
enum : SInt16 {
    kPspkompressionkeine = 0,
    kPspkompressionrle = 1,
    kPspkompressionlz77 = 2,
};

// Decodes one channel of a layer into the image's locked pixel buffer
// (`pixeldaten`, `hoehe` rows of `zeilenbytes`): the channel's data starts
// at `datenoffset` of the file (`laenge` bytes at `puffer`) and is
// `komprimiertlaenge` bytes long; it covers the layer's rectangle `rechteck`
// at the image's depth. The first decoded byte of a row goes to byte
// `byteindex` of the row's first pixel, each further byte `bytespropixel`
// further on; bytes that would land outside the pixel data are dropped. A
// channel whose block cannot be had, or whose rectangle is empty or larger
// than any image, is left undecoded.
void Kanalentpacken(Bildrec* bild, const char* puffer, SInt32 laenge, SInt16 byteindex, SInt16 bytespropixel,
                    SInt32 datenoffset, const Rect& rechteck, SInt16 kompression, SInt32 breite, SInt32 hoehe,
                    SInt32 zeilenbytes, UInt8* pixeldaten, SInt32 komprimiertlaenge, SInt32 modus);
