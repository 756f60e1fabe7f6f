// The TIFF tag directory: reading one image file directory (IFD) of a TIFF
// file held in memory into the directory record `Tiffinforec`, and carrying
// the metadata it meets into the image record (EXIF and GPS directories,
// IPTC, the image description as caption, XMP, Photoshop image resources,
// the EXIF colour space as an embedded profile, unknown tags as a comment
// line). Also the small helpers other TIFF and JPEG code needs of the same
// vocabulary: the thumbnail and orientation of a TIFF-structured EXIF block
// and the ASCII field values made from the image comment.
//
// Every offset and count read from the data is checked against the data's
// length with 64-bit arithmetic; values that do not lie inside the data are
// not read (rationals give 1.0, table values 0, metadata blocks are skipped).
#pragma once

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;

constexpr SInt32 kTiffbitsprosamplemax = 127;    // BitsPerSample values kept
constexpr SInt32 kTiffsampleformatmax = 10;      // SampleFormat values kept
constexpr SInt32 kTiffunbekanntmax = 127;        // unknown tags listed
constexpr SInt32 kTiffgeowertemax = 100;         // GeoKeyDirectory, ModelTiepoint, ModelPixelScale values kept
constexpr SInt32 kTiffmaxeintraege = 200;        // entry counts above this make a directory bad

// Colour kinds of the reader (Tiffinforec::Farbart), set from the
// PhotometricInterpretation (or directly by the private tag 253).
constexpr SInt32 kTiffartunbekannt = -1;
constexpr SInt32 kTiffartbitmap = 1;       // Photometric 0/1 with 1 bit per pixel
constexpr SInt32 kTiffartgrau = 2;         // Photometric 0/1
constexpr SInt32 kTiffartpalette = 3;      // Photometric 3
constexpr SInt32 kTiffartrgb = 4;          // Photometric 2
constexpr SInt32 kTiffartcmyk = 5;         // Photometric 5
constexpr SInt32 kTiffartycbcr = 6;        // Photometric 6
constexpr SInt32 kTiffartlab = 8;          // Photometric 8

// The directory record. Defaults (set by Tiffinforecloeschen and by a read
// with the clear flag) are given in the member initialisers.
//
// Offset tables (StripOffsets, StripByteCounts, TileOffsets, TileByteCounts):
// the field type is kept; with a count of 1 the location is the value itself;
// a SHORT table of 2 entries lies in the value field and the location is the
// file position of that field; otherwise the location is the offset in the
// value field. Entry i (from 1) stands at location + 2 (i - 1) for SHORT
// tables and location + 4 (i - 1) for LONG tables.
//
// Blocks (Colormap8bit, Transferfunktion, Geoasciikopie, Sechzehnbitpuffer)
// are NewPtr blocks owned by the caller of the top-level read; release them
// with Tiffinforecfreigeben. Clearing the record releases blocks it still
// holds.
struct Tiffinforec {
    SInt32 Farbart{kTiffartunbekannt};        // colour kind (kTiffart...)
    SInt32 Newsubfiletype{};                  // tag 254
    SInt32 Breite{};                          // tag 256
    SInt32 Hoehe{};                           // tag 257
    SInt32 Bitspropixel{1};                   // derived from tags 258, 262, 277
    SInt32 Samplespropixel{1};                // tag 277
    SInt32 Bitsprosampleanzahl{1};            // number of values of tag 258, at most 127
    SInt32 Bitsprosample[kTiffbitsprosamplemax]{8, 8, 8};  // tag 258
    bool Bitsprosamplevorhanden{};            // tag 258 seen
    bool Chunky{true};                        // PlanarConfiguration is 1
    SInt32 Sampleformat{};                    // first value of tag 339
    SInt32 Sampleformate[kTiffsampleformatmax]{};  // tag 339
    bool Colormapvorhanden{};                 // tag 320 seen
    bool Colormapunvollstaendig{};            // some of its values lie beyond the end of the file
    UInt16 Colormap[256][3]{};                // red, green, blue of the first 256 entries
    SInt32 Predictor{1};                      // tag 317
    SInt32 Kompression{1};                    // tag 259 (32946 stored as 8)
    SInt32 Photometrisch{};                   // tag 262 as read
    bool Photometrischgesehen{};              // a tag 262 set the colour kind already
    SInt32 Threshholding{};                   // tag 263
    SInt32 Fillorder{1};                      // tag 266
    UInt16 Falscherfeldtyp{};                 // a field the decoding needs, stored as text, fraction or
                                              // other non-integer type (its tag; 0: none)
    bool Eintragfalsch{};                     // an entry no writer makes: of no field type, a one-value
                                              // field the decoding needs with another count, or an
                                              // offset table without values (the picture is read, as damaged)

    bool Stripoffsetsvorhanden{};             // tag 273
    SInt16 Stripoffsetstyp{};
    SInt32 Stripoffsetsort{};
    SInt32 Stripoffsetsanzahl{};
    bool Stripbytecountsvorhanden{};          // tag 279
    SInt16 Stripbytecountstyp{};
    SInt32 Stripbytecountsort{};
    SInt32 Stripbytecountsanzahl{};
    bool Rowsperstripvorhanden{};             // tag 278
    SInt32 Rowsperstrip{16777215};

    bool Gekachelt{};                         // tag 324 seen, or strips used as tiles
    SInt32 Kachelbreite{-1};                  // tag 322
    SInt32 Kachelhoehe{-1};                   // tag 323
    SInt16 Tileoffsetstyp{-1};                // tag 324
    SInt32 Tileoffsetsort{};
    SInt32 Tileoffsetsanzahl{};
    SInt16 Tilebytecountstyp{};               // tag 325
    SInt32 Tilebytecountsort{};
    SInt32 Tilebytecountsanzahl{};

    SInt32 Orientierung{};                    // tag 274
    bool Orientierungvorhanden{};
    SInt16 Aufloesungseinheit{2};             // tag 296
    double Aufloesungx{72.0};                 // tag 282
    double Aufloesungy{72.0};                 // tag 283

    bool T4eindimensional{true};              // tag 292 bit 0 clear
    bool T4unkomprimiert{};                   // tag 292 bit 1
    bool T4fuellbits{};                       // tag 292 bit 2
    bool T6unkomprimiert{};                   // tag 293 bit 1

    SInt32 Jpegproc{};                        // tag 512
    SInt32 Jpeginterchangeformat{};           // tag 513
    SInt32 Jpeginterchangeformatlaenge{};     // tag 514
    SInt32 Jpegrestartinterval{};             // tag 515
    SInt32 Jpeglosslesspredictorsanzahl{};    // tag 517: count and location
    SInt32 Jpeglosslesspredictorsort{};
    SInt32 Jpegpointtransformsanzahl{};       // tag 518
    SInt32 Jpegpointtransformsort{};
    SInt32 Jpegqtablesanzahl{};               // tag 519
    SInt32 Jpegqtablesort{};
    SInt32 Jpegdctablesanzahl{};              // tag 520
    SInt32 Jpegdctablesort{};
    SInt32 Jpegactablesanzahl{};              // tag 521
    SInt32 Jpegactablesort{};
    SInt32 Jpegtablesanzahl{};                // tag 347
    SInt32 Jpegtablesort{};

    SInt32 Ycbcrsubsamplingh{};               // tag 530
    SInt32 Ycbcrsubsamplingv{};
    SInt32 Ycbcrpositionierung{};             // tag 531
    double Lumarot{0.299};                    // fixed luma coefficients (tag 529 is not read)
    double Lumagruen{0.587};
    double Lumablau{0.114};

    SInt32 Exifoffset{};                      // tag 34665: offset of the EXIF directory
    SInt32 Exifanzahl{};                      // its count field
    const UInt8* Exifadresse{};               // its address in the data read
    SInt32 Iccprofillaenge{};                 // tag 34675
    SInt32 Iccprofiloffset{};
    SInt32 Colorspace{};                      // tag 40961
    SInt32 Extrasamples{};                    // first value of tag 338 (1 associated, 2 unassociated alpha)
    SInt32 Lercnachkompression{};             // second value of tag 50674: LERC blobs coded again (1 Deflate, 2 Zstandard)
    bool Kleinesende{};                       // the file's byte order is little-endian ("II")

    Ptr Geoasciikopie{};                      // tag 34737: copy of the text
    SInt32 Geoasciilaenge{};
    SInt16 Geokeydirectory[kTiffgeowertemax]{};  // tag 34735
    SInt32 Geokeyanzahl{};
    double Modeltiepoint[kTiffgeowertemax]{};    // tag 33922
    SInt32 Modeltiepointanzahl{};
    double Modelpixelscale[kTiffgeowertemax]{};  // tag 33550
    SInt32 Modelpixelscaleanzahl{};

    Ptr Colormap8bit{};                       // palettes above 256 entries: entries x (r, g, b) high bytes
    SInt32 Colormap8bitanzahl{};              // entries in Colormap8bit
    SInt32 Transferfunktionanzahl{};          // tag 301: values in Transferfunktion
    Ptr Transferfunktion{};                   // 16-bit big-endian values
    double Xposition{};                       // tag 286
    double Yposition{};                       // tag 287

    Ptr Sechzehnbitpuffer{};                  // width x height big-endian 16-bit samples (made by the reader)
    bool Sechzehnbitpufferbenutzt{};          // the decoders stored samples in it
    bool Vormultipliziert16teilen{};          // 16-bit colours multiplied by alpha: to be divided by it while unpacked
    bool Vormultipliziert16geteilt{};         // ... and the unpacker did so

    Bildrec* Bild{};                          // the image being read; survives the clearing
};

// Releases the blocks of the record and sets their pointers to nil.
void Tiffinforecfreigeben(Tiffinforec& info);
// Releases the blocks and sets every field to its default, keeping Bild.
void Tiffinforecloeschen(Tiffinforec& info);

// Reads one IFD at `position` of data[0 .. laenge).
//   position            in: offset of the IFD; out: after the last entry read
//                       (after the next-IFD offset when the chain is followed)
//   littleendian        byte order of the file ("II")
//   loeschen            clear the record first (keeping Bild), create the
//                       image's EXIF record when EXIF is wanted, and finish
//                       the record after reading (tiling, chunky, unknown-tag
//                       comment line)
//   unbekanntanzahl/-liste  tags not known, in order (list holds kTiffunbekanntmax)
//   unterverzeichnisse  read the EXIF (34665) and GPS (34853) directories
//   modus               alert kind (alerts, IPTC questions)
//   dateiname           shown by the IPTC caption question
//   kettefolgen         follow the next-IFD offsets into the same record
//   jpeglaengeposition, jpegoffsetposition  receive the file positions of the
//                       value fields of tags 514 and 513
//   fehlermelden        alert 100 for a bad entry count (not in preview)
//   unbekanntelisten    collect unknown tags
//   exifgewuenscht      feed the image's EXIF record
//   imunterverzeichnis  skip the image-structure tags (254, 256-259, 273, 277-279)
//   beschreibungalsueberschrift  tag 270 becomes the IPTC caption
//   vorschau            preview read: no alert 100
// The list may be nil when unbekanntelisten is false. Returns false when the
// IFD's entry count was bad (0, negative, above 200) or the IFD does not lie
// inside the data; the IFD then contributes nothing.
bool Tiffifdlesen(const UInt8* daten, SInt32& position, bool littleendian, SInt32 laenge, Tiffinforec& info,
                  bool loeschen, SInt32& unbekanntanzahl, UInt16* unbekanntliste, bool unterverzeichnisse,
                  SInt32 modus, const Str255& dateiname, bool kettefolgen, SInt32& jpeglaengeposition,
                  SInt32& jpegoffsetposition, bool fehlermelden, bool unbekanntelisten, bool exifgewuenscht,
                  bool imunterverzeichnis, bool beschreibungalsueberschrift, bool vorschau);

// Copies the ASCII entry at `position` (the entry's first byte, its tag) into
// IFD0 of the image's EXIF record as `tag` (inserted in tag order when
// absent). Nothing happens for a count of 0 or less, a text outside the data
// or an image without an EXIF record.
void Tiffexifasciiuebernehmen(Bildrec* bild, const UInt8* daten, SInt32 position, bool littleendian, UInt16 tag,
                              SInt32 laenge);

// The tag as four upper-case hexadecimal digits ("0129").
void Tifftaghexholen(UInt16 tag, Str255& text);

// Reads IFD0 of a TIFF-structured EXIF block (starting at "II"/"MM").
// The thumbnail offset and length (JPEGInterchangeFormat and its length,
// relative to the block start) are 0 when absent or when the header is not
// TIFF; the orientation (0 when the IFD has none) is set only for a valid
// header. Returns true for a valid header. The block's other metadata (XMP,
// IPTC, Photoshop resources of IFD0) go into the image record; the EXIF
// record itself is left alone (the caller parses it).
bool Tiff_exif_einlesen(Bildrec* bild, const UInt8* block, SInt32 laenge, SInt32 modus, SInt32& thumbnailoffset,
                        SInt32& thumbnaillaenge, SInt32& orientierung);

// One ASCII field made from a value of the image comment.
struct Tiffasciifeld {
    SInt32 Anzahl{};            // bytes of the value with its NUL; 0: no field
    bool Inline{};              // the value stands in the value field
    UInt8 Inlinebytes[4]{};     // inline value, left-justified, natural order
    SInt32 Offset{};            // out-of-line value: its offset in the assembly block
};

// Makes the ASCII field for `schluessel` (e.g. "DATE", "SOFTWARE"): the
// comment value of that key (a "key: value" line), with a NUL. A "DATE" value
// that is not of the form "YYYY:MM:DD hh:mm:ss" is replaced by the current
// local date and time. Values of more than 4 bytes are written into
// block[position ..] (blockgroesse bytes in all), padded to even length, and
// position advances past them. False (and Anzahl 0) when there is no value or
// the value does not fit the block.
bool Tiffasciifeldschreiben(Bildrec* bild, UInt8* block, SInt32 blockgroesse, SInt32& position,
                            const char* schluessel, Tiffasciifeld& feld);

// The date rule alone: value (NUL-terminated, at most 255 bytes) is cut to 19
// characters and replaced by the current date when it does not match the
// pattern. Exposed for the comment-to-EXIF step of the reader.
void Tiffdatumnormalisieren(char* wert);
