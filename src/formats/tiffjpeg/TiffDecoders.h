// The strip and tile decoders of the TIFF reader, one per compression
// family, and the reader's own helpers (page choice, format texts, comment
// values into EXIF, LSM channel panels).
//
// Every decoder reads the strips or tiles of the image file directory that
// the directory record describes, from the file held in memory, decompresses
// them and places the decoded rows into the image's pixel buffer through the
// sample unpackers (TiffSamples.h). Strip i (from 1) of n lies at entry i of
// the StripOffsets table (the location itself when n is 1); entries outside
// the file give offset 0 and such strips are skipped (their rows stay as
// cleared or painted). No byte outside the file is read and no pixel outside
// the buffer is written, whatever the directory claims.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;
struct Prozentdialogrec;
struct Tiffinforec;
struct Seitenzaehlerrec;

// What every decoder works on: the file, the directory record, the locked
// pixel buffer, the cancel byte and where reports go.
struct Tiffdekodierrec {
    UInt8* daten = nullptr;        // the file in memory (rows may be changed in place)
    SInt32 laenge = 0;             // its length
    SInt32 position = 0;           // read position (the reader's; first strip for CCITT)
    bool littleendian = false;     // "II"
    Tiffinforec* info = nullptr;   // the directory of the image read
    GWorldPtr gworld = nullptr;    // the pixel buffer (locked by the caller)
    UInt8 abbruch = 0;             // set when the user stopped the progress dialog
    SInt32 modus = 0;              // alert kind (0 interactive, 1 batch, 2 slideshow, 4 browser)
    Prozentdialogrec* prozent = nullptr;
    Str255 dateiname;              // file name shown in alerts
    bool gemeldet = false;         // a decoder showed a message
    bool luecken = false;          // strips missing or cut short (the rows stay black)
};

// Messages of string list 400 the decoders show (file name as the text).
constexpr SInt16 kTiffmeldunglzwanfang = 14;      // LZW data without a Clear code / damaged LZW data
constexpr SInt16 kTiffmeldunglzwpraediktor = 17;  // LZW with an unknown Predictor
constexpr SInt16 kTiffmeldungjpeg = 20;           // damaged JPEG strips
constexpr SInt16 kTiffmeldungccitt = 45;          // damaged CCITT data
constexpr SInt16 kTiffmeldungbeschaedigt = 122;   // strips missing or damaged: only what could be read is shown

// Program strings of the progress texts.
constexpr SInt16 kTiffstrlzw = 146;
constexpr SInt16 kTiffstrccittmh = 147;
constexpr SInt16 kTiffstrccittg3 = 335;
constexpr SInt16 kTiffstrccittg4 = 337;

// The decoders. Each returns false only where its failure makes the read
// fail (see the individual notes); cancel sets `abbruch` and ends decoding
// after the current strip or tile.
// Compression 1 and 32771, and uncompressed YCbCr.
bool Tiffunkomprimiertlesen(Tiffdekodierrec& k);
// Compression 32773.
bool Tiffpackbitslesen(Tiffdekodierrec& k);
// Compression 5 (Predictor 1 or 2). False (alert 14) when a single strip
// does not begin with a Clear code, not even at the offset stored there;
// damaged data later on shows alert 14 and keeps the rows decoded.
bool Tifflzwlesen(Tiffdekodierrec& k);
// Several LZW strips.
bool Tifflzwstreifenlesen(Tiffdekodierrec& k);
// True when the two bytes begin an LZW stream with a Clear code (new-style
// codes 0x80 then a byte below 0x80, or old-style 0x00 then an odd byte),
// after bit reversal for FillOrder 2.
bool Tifflzwanfangpruefen(const UInt8* daten, SInt32 verfuegbar, SInt32 fillorder);
// Compression 6 and 7. False when there are several strips without byte
// counts; library errors show alert 20 once after the last strip.
bool Tiffjpeglesen(Tiffdekodierrec& k);
// Compression 8 (and 32946). False without byte counts.
bool Tiffdeflatelesen(Tiffdekodierrec& k);
// Zstandard, LZMA, WebP, JBIG and LERC strips (TiffCodecs.h). False without
// byte counts; damaged or short strips show alert 122 after the last strip.
bool Tiffbibliothekstreifenlesen(Tiffdekodierrec& k);
// CCITT modified Huffman (2), Group 3 one- and two-dimensional (3) and
// Group 4 (4). Damaged strips show alert 45 after the last strip.
bool Tiffccittmhlesen(Tiffdekodierrec& k);
bool Tiffccittg3lesen(Tiffdekodierrec& k);
bool Tiffccittg32dlesen(Tiffdekodierrec& k);
bool Tiffccittg4lesen(Tiffdekodierrec& k);
// Every tiled image (compressions 1, 4, 5, 6, 7, 8, 32773 and those of
// TiffCodecs.h; others leave the tiles cleared).
bool Tiffkachelnlesen(Tiffdekodierrec& k);

// ---- Strip addressing (also used by the reader)

// Entry i (from 1) of an offset table of `anzahl` entries of field type
// `typ` (3 SHORT, otherwise LONG) at `ort`; with one entry the location is
// the value itself. 0 when the entry does not lie inside the file.
UInt32 Tifftabelleneintrag(const UInt8* daten, SInt32 laenge, bool littleendian, SInt16 typ, SInt32 ort,
                           SInt32 anzahl, SInt32 i);
// Bytes of one decoded row of the image (the row buffer length of the strip
// decoders) for the image's pixel depth.
SInt32 Tiffzeilenlaenge(const Tiffinforec& info, SInt32 tiefe);

// ---- The reader's helpers

// Messages of the reader (string list 400).
constexpr SInt16 kTiffmeldunggroesse = 200;       // width or height above 64,000
constexpr SInt16 kTiffmeldung32bit = 136;         // 32 bits per pixel for bilevel or palette data
constexpr SInt16 kTiffmeldungsamples = 53;        // RGB with 17 or more samples
constexpr SInt16 kTiffmeldungkeinestreifen = 40;  // neither strips nor tiles
constexpr SInt16 kTiffmeldungkompression = 13;    // unknown compression
constexpr SInt16 kTiffmeldungextrasamples = 139;  // 5 or more samples on a 32-bit image
constexpr SInt16 kTiffmeldungbigtiff = 570;       // a BigTIFF file
constexpr SInt16 kTiffmeldungohnegroesse = 571;   // no width or no height
constexpr SInt16 kTiffmeldungstreifenbits = 572;  // strips whose rows do not fit the bits per sample

// The words for a compression the reader cannot decode: its name where the
// number is a known one, with the number ("JPEG 2000 compression (34712)").
Str255 Tiffkompressionsname(SInt32 kompression);
// For uncompressed chunky strips: true when every full strip holds a whole
// number of rows of another length than the bits per sample give, a length
// that other bits per sample would give (the data does not match its tags);
// `bytesprozeile` gets that length.
bool Tiffstreifenpassennicht(const UInt8* daten, SInt32 laenge, bool littleendian, const Tiffinforec& info,
                             SInt32 tiefe, SInt32& bytesprozeile);

// Walks the IFD chain and chooses the page to open: `seite` (from 0) and
// the take-last-page flag. Uses "open tiff multipage kind" and "open
// multipage page"; with kind 0 the page counter record decides, and the
// image record gets the page count and index. The walk is bounded: visited
// directories end it, as do entry counts of 0 or above 120.
void Tiffseitenzaehlen(const UInt8* daten, SInt32 laenge, bool littleendian, SInt32 ifd0, Bildrec* bild,
                       SInt32 modus, bool vorschau, SInt32 maxbreite, SInt32 maxhoehe, Seitenzaehlerrec* seitenrec,
                       SInt32& seite, bool& letzteseite);
// Number of pages (directories with ImageWidth and ImageLength) of the file.
SInt32 Tiffseitenanzahl(const UInt8* daten, SInt32 laenge);
// Appends " " + the colour-mode text + ", Little-Endian" / ", Big-Endian".
void Tifffarbmodustext(Str255& text, SInt32 farbart, bool littleendian);
// Appends ", " + compression name + "/" + strip or tile text [+ "/" + plane text].
void Tiffkompressionstext(Str255& text, const Tiffinforec& info);
// Copies the SCANNERMAKER, SCANNER, SOFTWARE, DATE, OWNER and HOST values of
// the image comment into the EXIF IFD0 tags 271, 272, 305, 306, 315, 316.
void Tiffkommentarnachexif(Bildrec* bild);
// Replaces the 32-bit pixels of an LSM image of 2 or 3 channels by the
// channels side by side (red shown as green, green as red, blue as grey).
void Lsmkanaelenebeneinander(Bildrec* bild, SInt32 kanaele);
