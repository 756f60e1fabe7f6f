// The JPEG 2000 codec module: a JP2 file or a raw code stream decoded into a
// new pixel buffer with its metadata, and a locked pixel buffer compressed
// into a JP2 file. OpenJPEG does the code stream; the JP2 boxes around it are
// read and written here:
//
//   box        = length (u32 BE; 1: a u64 length follows, 0: to the end),
//                type (four characters), contents
//   'jP  '     = the signature 0D 0A 87 0A (always the first box)
//   'ftyp'     = brand 'jp2 ', minor version, compatible brands
//   'jp2h'     = superbox: 'ihdr' (height, width, component count, bits - 1,
//                compression 7, colour unknown, rights), 'colr' (method 1
//                with an enumerated space: 16 sRGB, 17 grey, 12 CMYK, 18
//                sYCC; or method 2 with an ICC profile), 'cdef' (channel,
//                type (1 opacity), association), 'res ' (superbox of 'resc'
//                capture and 'resd' display resolution: vertical and
//                horizontal numerator, denominator (u16) and exponent (s8),
//                in grid points per metre)
//   'uuid'     = 16-byte id, then data: XMP (BE7ACFCB-97A9-42E8-9C71-
//                999491E3AFAC) or IPTC-IIM (33C7A4D2-B81D-4723-A0BA-
//                F1A3E097AD38)
//   'xml '     = an XML document
//   'jp2c'     = the code stream (FF 4F FF 51 ...)
//
// Both routines keep all their state in the call; they may run on any thread.
#pragma once

#include <cstddef>
#include <span>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Prozentdialogrec;

// Colour kinds reported by Jpeg2000Read.
inline constexpr SInt32 kJp2Grau = 10;   // grey (with a second component as alpha)
inline constexpr SInt32 kJp2Rgb = 20;    // RGB, a fourth component as alpha
inline constexpr SInt32 kJp2Ycc = 30;    // YCbCr, converted to RGB
inline constexpr SInt32 kJp2Cmyk = 50;   // CMYK, four components

// Layouts accepted by Jpeg2000Write.
inline constexpr SInt32 kJp2LayoutGrau = 0;  // 8-bit buffer, one byte a pixel
inline constexpr SInt32 kJp2LayoutRgb = 1;   // 32-bit buffer: byte 0 alpha, 1..3 red, green, blue
inline constexpr SInt32 kJp2LayoutCmyk = 2;  // 32-bit buffer: the four inks in bytes 0..3

// The status of data that is not JPEG 2000, is damaged, or uses what the
// decoder cannot decode.
inline constexpr SInt16 kJp2DatenFehler = -25001;
// The status of a file size limit that the metadata alone exceeds.
inline constexpr SInt16 kJp2GrenzeFehler = -25002;
// The status of a code stream whose header claims a picture far larger
// than its data could code (the file is damaged); nothing is decoded.
inline constexpr SInt16 kJp2UebergrossFehler = -25003;

// Decodes a JPEG 2000 file (from `daten` when given and `laenge` is not 0,
// else from the file itself) into a new pixel buffer `gw` (8-bit with a
// colour table made from `palette` for one grey component, else 32-bit) and
// reports its metadata: the ICC profile and the first XMP packet (from the
// XMP box, else the first XML box) in new pointer blocks for the caller,
// both resolutions in pixels per inch (0 when the file has none), IPTC
// blocks parsed into `iptc`. Images larger than a pixel buffer can be are
// decoded at a half, quarter, ... of their size; `breite` and `hoehe` report
// the size decoded. 0 or an error; on error `gw` may hold a buffer for the
// caller to dispose. With `unvollstaendig` given, it tells whether a
// successful decode found its code stream cut short (the picture then holds
// what the stream had: the caller reports the file as damaged).
SInt16 Jpeg2000Read(const void* daten, SInt32 laenge, const FSSpec& datei, GWorldPtr& gw, CTabHandle& farbtabelle,
                    const RGBColor* palette, bool& cmyk, SInt32& breite, SInt32& hoehe, SInt32& tiefe,
                    SInt32& farbart, Ptr& icc, SInt32& icclaenge, Ptr& xml, SInt32& xmllaenge, double& aufloesungh,
                    double& aufloesungv, Handle& iptc, Prozentdialogrec* prozent, SInt32& komponenten,
                    bool* unvollstaendig = nullptr);

// Compresses the locked pixels (layout as above; with `alpha`, byte 0 of
// RGB pixels is written as an opacity channel) into the existing file
// `datei`, replacing its data. Lossless with `verlustbehaftet` false;
// otherwise limited to `zielgroesse` bytes for the whole file when that is
// not 0, else by `qualitaet` (1 to 100). Resolutions in pixels per inch (0:
// none written). 0, memFullErr for a codec failure, or another error; a
// failed write leaves the file for the caller to delete.
SInt16 Jpeg2000Write(const FSSpec& datei, Ptr basis, SInt32 zeilenbytes, SInt32 breite, SInt32 hoehe, SInt32 layout,
                     const void* icc, SInt32 icclaenge, const void* iptc, SInt32 iptclaenge, const void* xml,
                     SInt32 xmllaenge, SInt32 aufloesungh, SInt32 aufloesungv, bool verlustbehaftet,
                     SInt32 zielgroesse, SInt32 qualitaet, Prozentdialogrec* prozent, bool alpha);
// The same into a file already open for writing (at its start), as the
// application's safe saving hands it out.
SInt16 Jpeg2000WriteOpen(SInt16 refnum, Ptr basis, SInt32 zeilenbytes, SInt32 breite, SInt32 hoehe, SInt32 layout,
                         const void* icc, SInt32 icclaenge, const void* iptc, SInt32 iptclaenge, const void* xml,
                         SInt32 xmllaenge, SInt32 aufloesungh, SInt32 aufloesungv, bool verlustbehaftet,
                         SInt32 zielgroesse, SInt32 qualitaet, Prozentdialogrec* prozent, bool alpha);

namespace pv::jp2 {

// Whether the bytes begin like a JP2 file or a raw code stream.
bool IstJpeg2000(std::span<const UInt8> daten);

}  // namespace pv::jp2
