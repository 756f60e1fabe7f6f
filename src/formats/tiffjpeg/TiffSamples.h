// Placing decoded TIFF samples into the image's pixel buffer: the row
// unpacker for interleaved (chunky) data, the plane unpacker for planar data,
// undoing horizontal differencing (Predictor 2) over whole buffers, and the
// reduction of 16-bit and 12-bit grey samples to 8 bits.
//
// Destination pixels: depth 1, 2, 4 or 8 as the samples are (indexes or
// grey); depth 32 as four bytes alpha (or 0), red, green, blue; CMYK images
// keep C, M, Y, K in the four bytes. All work is done in place on the
// caller's buffers without allocation. Source bytes that lie beyond the end
// of the file are never read: the pixels they would give are cleared.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Tiffinforec;

// Whether the image is grey of one sample of 3, 5, 6 or 7 bits, packed
// without padding inside a row: such samples are unpacked into 8-bit grey.
bool Graubitsungerade(const Tiffinforec& info);

// Places `zeilenanzahl` rows of interleaved samples.
//   zeilen, zeilenlaenge   the source rows, zeilenlaenge bytes apart
//   tiefe                  destination pixel depth (1, 2, 4, 8 or 32)
//   ziel, zielzeilenbytes  the first destination row and the row distance
//   samples, breite        samples per pixel of the source, pixels per row
//   info                   the directory record (kinds, bits, predictor,
//                          8-bit colour map, 16-bit sample buffer)
//   bildzeile              image row of the first row (the 16-bit buffer's row)
//   restbytes              bytes readable from `zeilen` on; 0: no limit other
//                          than dateilaenge - dateiposition (below)
//   chunky, ebene          the row is interleaved, or one row of plane `ebene`
//   dateilaenge, dateiposition  when both are given (dateilaenge > 0) and
//                          restbytes is 0, the rows stand at dateiposition of a
//                          file of dateilaenge bytes
//   littleendian           byte order of the file
// Rows are changed in place where a predictor or byte swap applies.
void Tiffzeileneinordnen(UInt8* zeilen, SInt32 zeilenlaenge, SInt32 zeilenanzahl, SInt32 tiefe, UInt8* ziel,
                         SInt32 zielzeilenbytes, SInt32 samples, SInt32 breite, Tiffinforec& info, SInt32 bildzeile,
                         SInt32 restbytes, bool chunky, SInt32 ebene, SInt32 dateilaenge, SInt32 dateiposition,
                         bool littleendian);

// Places the rows of plane `ebene` (from 0) of planar data. At depths up to 8
// each sample's bits go to its plane's bit position inside the pixel; at depth
// 32 planes 0-2 go to bytes 1-3 and plane 3 to byte 0 (CMYK: plane p to byte
// p). 16-bit planes update minimum/maximum (start them at 32000 / -32000)
// and store the high-order byte, or with `skalieren` the value scaled from
// minimum..maximum (found by a first pass) to 0..255.
void Tiffebeneeinordnen(UInt8* zeilen, SInt32 zeilenlaenge, SInt32 zeilenanzahl, SInt32 tiefe, UInt8* ziel,
                        SInt32 zielzeilenbytes, SInt32 breite, SInt32 ebene, Tiffinforec& info, bool littleendian,
                        SInt32& minimum, SInt32& maximum, bool skalieren);

// Undoes Predictor 2 on an 8-bit or 32-bit pixel buffer (nothing when the
// first BitsPerSample value is 16): every byte (8-bit) or every red, green,
// blue byte (and alpha with 2 or more than 3 samples) gets the previous
// pixel's added, modulo 256.
void Tiffdifferenzenaufloesen(const Tiffinforec& info, GWorldPtr bild);
void Tiffpufferdifferenzenaufloesen(const Tiffinforec& info, UInt8* basis, SInt32 zeilenbytes, SInt32 breite,
                                    SInt32 hoehe, SInt32 tiefe);
// The same on one tile buffer (32-bit pixels when the record's bits per pixel
// are above 8, else 8-bit).
void Tiffkacheldifferenzenaufloesen(const Tiffinforec& info, UInt8* kachel, SInt32 zeilenbytes, SInt32 breite,
                                    SInt32 zeilen);

// Reduces the 16-bit sample buffer of the record (Breite x Hoehe big-endian
// values) to the 8-bit pixels of the image's pixel buffer (info.Bild's
// Bildgworld), through the TransferFunction when there is one, scaling the
// range low..high to 0..255: low and high are the found minimum and maximum
// with "open tiff autoscale", else the values of the scale dialog (`skalierung`
// is its settings record, may be nil). False only when the dialog was
// cancelled; without a 16-bit buffer (or a fitting 8-bit destination)
// nothing is done.
// `unten` and `oben` (when given) receive the samples shown as 0 and 255.
bool Tiff16bitreduzieren(Tiffinforec& info, bool vorschau, void* skalierung, double* unten = nullptr,
                         double* oben = nullptr);
// The same into an explicit 8-bit buffer.
bool Tiff16bitreduzierenpuffer(Tiffinforec& info, bool vorschau, void* skalierung, UInt8* ziel,
                               SInt32 zielzeilenbytes, double* unten = nullptr, double* oben = nullptr);

// A 16-bit floating-point sample (IEEE half precision, 0 to 1) in the byte
// order `le` as a 16-bit integer sample (0 to 65,535; below 0 and NaN 0).
UInt32 Halbalsganzzahl(const UInt8* p, bool le);
