// The TIFF compressions that a library decodes, one strip or tile at a time:
// Zstandard (50000, and 34926 of older writers), LZMA (34925, an xz stream),
// WebP (50001, and 34927 of older writers), JBIG (34661) and LERC (34887,
// with or without its inner Deflate or Zstandard coding), PixarLog (32909)
// and SGI LogLuv of luminance or luminance and colour (34676, and 34677 of
// 24-bit colour), the last two as 8-bit display values.
//
// Each chunk is decoded into a row buffer in the file's sample layout: the
// rows of the strip or tile as uncompressed samples would lie in the file,
// in the file's byte order, so that the strip and tile paths place them as
// they place uncompressed or deflated rows (a horizontal predictor of
// Zstandard and LZMA data is undone by the caller, as for Deflate).
#pragma once

#include "platform/MacTypes.h"

struct Tiffinforec;

// True for the compressions decoded here.
bool Tiffbibliothekskompression(SInt32 kompression);

// PixarLog and SGI LogLuv (photometric 32844 or 32845; 32845 only for the
// 24-bit coding) files are decoded
// into 8-bit display values, as libtiff's 8-bit output gives them to other
// readers: the directory is made to describe those (8-bit grey or RGB for
// LogLuv, as many 8-bit samples as the file's for PixarLog), its predictor
// ignored. False, the directory left alone, for other files.
bool Tiffanzeigewertesetzen(Tiffinforec& info);

// True when the compression keeps the samples' bytes as they are (after
// decoding, the rows are exactly those of an uncompressed file): Zstandard,
// LZMA and LERC. WebP and JBIG hold only 8-bit RGB(A) and bilevel data.
bool Tiffbibliothekbytetreu(SInt32 kompression);

// The most picture bytes one byte of the file can give under the
// compression, for the check of a header's claim against the file's size
// (Zstandard's run blocks: 3 bytes of header and one byte for 128 KiB; LZMA2
// reaches about 7,000); 0 where no such bound holds (WebP, JBIG and LERC
// code a plain area in a few bytes whatever its size).
SInt64 Tiffbibliotheksverdichtung(SInt32 kompression);

// For the codings without such a bound (WebP, JBIG, LERC without inner
// coding): whether the first chunk's own header (`laenge` bytes at `daten`)
// describes a chunk of `spalten` columns and at most `zeilen` rows, as it
// must; checked before the picture's buffer is made, so that a small file
// whose directory claims a huge picture is refused. True for the other
// codings and where the header cannot be read without decoding.
bool Tiffbibliothekkopfpasst(const Tiffinforec& info, const UInt8* daten, SInt64 laenge, SInt32 spalten,
                             SInt32 zeilen);

// How a chunk decoded.
enum class Tiffentpackt {
    ganz,         // every row of the chunk
    kurz,         // the data ended before the last row: the rows after stay cleared
    beschaedigt,  // damaged or not of the kind the directory describes: nothing or part decoded
};

// Decodes the chunk of `laenge` bytes at `daten` into `ziel` (`groesse`
// bytes, cleared by the caller): `zeilen` rows of `spalten` pixels of
// `zeilenlaenge` bytes, `samples` samples a pixel (1 for a plane of planar
// data), `bits` bits a sample, in the file's byte order.
Tiffentpackt Tiffbibliothekentpacken(const Tiffinforec& info, const UInt8* daten, SInt64 laenge,
                                     UInt8* ziel, SInt64 groesse, SInt32 zeilenlaenge, SInt32 spalten, SInt32 zeilen,
                                     SInt32 samples, SInt32 bits);
