// Windows metafiles: the state of one reading shared by the header reading,
// the bounds scan, the record replay and the conversion to PDF.
//
// A reading works in three steps on one Wmfrec: Wmfkopflesen reads the
// headers, Wmfrahmenbestimmen walks all records once for the content bounds,
// the colours and the coordinate set-up, and Wmfabspielen draws the records
// into a Core Graphics context (a bitmap context over the image's pixels, or
// a PDF page). Every read is bounded by the record it belongs to and by the
// data, so a damaged file ends early but is never read past.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/graphics/CoreGraphics.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;
struct Prozentdialogrec;

namespace pv::wmf {

inline constexpr UInt32 kPlaceablekey = 0x9AC6CDD7;
inline constexpr SInt32 kMaxobjekte = 1000;       // tables of this many objects or more are refused
inline constexpr SInt32 kMaxgesichert = 100;      // SAVEDC levels kept
inline constexpr SInt32 kMaxunbehandelt = 100;    // unhandled function numbers listed
inline constexpr SInt32 kMaxfehlendeschriften = 20;
inline constexpr SInt32 kMaxbitmapseite = 8096;   // bitmap sides drawn
inline constexpr SInt32 kPdfgrenze = 8096;        // PDF page sides

// Object kinds: the function numbers of the records that create them.
inline constexpr SInt16 kStift = 0x02FA;
inline constexpr SInt16 kPinsel = 0x02FC;
inline constexpr SInt16 kSchrift = 0x02FB;
inline constexpr SInt16 kMusterpinsel = 0x0142;

struct Wmfobjekt {
    SInt16 art = 0;
    // pen
    SInt16 stil = 0;  // pen style, or brush style (1 hollow)
    SInt32 breite = 1;
    RGBColor farbe{};
    // brush
    SInt16 schraffur = 0;
    // font
    SInt32 groesse = 0;
    SInt32 winkel = 0;  // tenths of a degree, counter-clockwise
    SInt16 schriftstil = 0;
    SInt16 schriftnummer = 0;
    bool symbol = false;  // the Symbol font (or its character set): Greek and mathematical signs
};

// Drawing attributes; SAVEDC keeps a copy of them.
// The window and viewport of a metafile's drawing (SETWINDOWORG and
// SETWINDOWEXT, SETVIEWPORTORG and SETVIEWPORTEXT, SETMAPMODE). A file may
// change them between its parts: every point is taken into the units of
// the set-up of its first drawing record (`Wmfrec::bezug`), the units the
// picture's bounds and size are in.
struct Wmfabbildung {
    double wox = 0, woy = 0, wex = 1, wey = 1;  // window origin and extent
    double vox = 0, voy = 0, vex = 1, vey = 1;  // viewport origin and extent
    bool fenster = false, viewport = false;     // an extent of each given
    SInt32 mapmode = 0;                          // 0: none set
};

struct Wmfattribute {
    RGBColor stiftfarbe{0, 0, 0};
    SInt32 stiftbreite = 1;
    SInt16 stiftstil = 0;  // 5: no outline
    RGBColor pinselfarbe{0xFFFF, 0xFFFF, 0xFFFF};
    SInt16 pinselstil = 0;  // 1: hollow
    SInt16 pinselschraffur = 0;
    RGBColor textfarbe{0, 0, 0};
    RGBColor hintergrundfarbe{0xFFFF, 0xFFFF, 0xFFFF};
    SInt16 hintergrundmodus = 1;
    SInt16 fuellmodus = 1;  // 1 alternate (even-odd), 2 winding
    SInt16 rasteroperation = 1;
    SInt16 textausrichtung = 0;
    SInt32 schriftgroesse = 12;
    SInt16 schriftstil = 0;
    SInt32 schriftwinkel = 0;
    SInt16 schriftnummer = 0;
    bool symbolschrift = false;
    double punktx = 0, punkty = 0;  // current point, mapped
    Wmfabbildung abb;
};

struct Wmfrec {
    bool placeable = false;
    UInt32 key = 0;
    SInt32 boxlinks = 0, boxoben = 0, boxrechts = 0, boxunten = 0;
    SInt32 einheitenprozoll = 0;
    double scale = 1.0;
    SInt32 links = 0, oben = 0, rechts = 0, unten = 0;  // content bounds
    SInt32 typ = 0, kopfgroesse = 0, version = 0, dateigroesse = 0, objektanzahl = 0, groessterrecord = 0;
    SInt32 recordstart = 0;
    std::vector<std::optional<Wmfobjekt>> objekte;
    std::vector<Wmfattribute> gesichert;  // SAVEDC stack, at most kMaxgesichert
    std::vector<SInt32> unbehandelt;
    Wmfattribute attr;
    std::array<RGBColor, 256> palette{};
    SInt32 farbanzahl = 0;  // 257: more than 256 colours
    std::vector<std::string> fehlendeschriften;
    bool enhanced = false;
    SInt32 emfbounds[4]{};  // left, top, right, bottom of an enhanced metafile's header
    SInt32 bitmaprecords = 0;
    bool viewportgegeben = false;
    double viewportx = 0, viewporty = 0;
    bool vertikalspiegeln = false;
    SInt32 bildhoehe = 0;
    SInt32 bildbreite = 0;
    // Set by the scan for the replay: the destination and source size of the
    // only bitmap record (when there is exactly one).
    SInt32 bitmapx = 0, bitmapy = 0, bitmapbreite = 0, bitmaphoehe = 0;
    // The replay draws on pixels: coordinates are moved to pixel centres.
    bool pixelversatz = false;
    // A small buffer whose port measures texts (made at the first text).
    GWorldPtr messport = nullptr;
    // The set-up at the first drawing record: the units of the picture.
    Wmfabbildung bezug;
    bool bezuggesetzt = false;

    Wmfrec() = default;
    Wmfrec(const Wmfrec&) = delete;
    Wmfrec& operator=(const Wmfrec&) = delete;
    ~Wmfrec();
};

// A logical x or y of the current set-up in the units of the first one
// (see Wmfabbildung); the first call fixes that set-up.
double Wmfbezugx(Wmfrec& rec, double x);
double Wmfbezugy(Wmfrec& rec, double y);
// How much a length along x or y of the current set-up grows in those
// units (pen widths, font heights).
double Wmfbezugfaktorx(Wmfrec& rec);
double Wmfbezugfaktory(Wmfrec& rec);

// Reads the headers of `daten` (`laenge` bytes) into `rec`. `dateiname`
// gives the extension test of a file without a placeable header. False
// when the file is not a metafile this reader takes; `aufloesung` receives
// the placeable header's units per inch when they lie in 11 ... 1999 (else
// it is left alone).
bool Wmfkopflesen(Wmfrec& rec, const UInt8* daten, SInt32 laenge, const Str255& dateiname, double* aufloesung);

// The bounds scan: true when the file holds something to draw. Lines about
// the coordinate set-up go to the comment of `ziel` (may be nil).
bool Wmfrahmenbestimmen(Wmfrec& rec, Bildrec* ziel, const UInt8* daten, SInt32 laenge);

// Draws the records into `context` (surface height rec.bildhoehe). The
// closing lines (unhandled functions, missing fonts) go to the comment of
// `ziel` (may be nil).
void Wmfabspielen(Wmfrec& rec, Bildrec* ziel, const UInt8* daten, SInt32 laenge, Prozentdialogrec* prozent,
                  CGContextRef context);

// The size of the picture for the bounds found and the largest sides, with
// rec.scale set; false when a side is below one pixel.
bool Wmfgroessebestimmen(Wmfrec& rec, SInt32 maxbreite, SInt32 maxhoehe, SInt32& breite, SInt32& hoehe);

// ---- Shared by the scan and the replay

// Little-endian reads bounded by `ende`; a read past it gives 0 and marks
// the reader as run out.
struct Leser {
    const UInt8* d = nullptr;
    SInt64 pos = 0;
    SInt64 ende = 0;
    bool aus = false;
    bool hat(SInt64 n) const { return pos >= 0 && pos + n <= ende; }
    UInt8 u8() {
        if (!hat(1)) {
            aus = true;
            pos = ende;
            return 0;
        }
        return d[pos++];
    }
    SInt16 s16() {
        if (!hat(2)) {
            aus = true;
            pos = ende;
            return 0;
        }
        const SInt16 v = SInt16(UInt16(d[pos] | d[pos + 1] << 8));
        pos += 2;
        return v;
    }
    SInt32 s32() {
        if (!hat(4)) {
            aus = true;
            pos = ende;
            return 0;
        }
        const SInt32 v = SInt32(UInt32(d[pos]) | UInt32(d[pos + 1]) << 8 | UInt32(d[pos + 2]) << 16 |
                                UInt32(d[pos + 3]) << 24);
        pos += 4;
        return v;
    }
    void skip(SInt64 n) { pos = hat(n) ? pos + n : (aus = true, ende); }
};

// The mapping records (window, viewport, map mode), in both passes: true
// when the function was one of them.
bool Wmfabbildungsrecord(Wmfrec& rec, Leser& l, SInt16 funktion);

// The record at `pos`: its size in words and function, and in `l` a reader
// of its parameters bounded by the record and the data. False, as at an end
// record, for a size below a record header's or past the data.
bool Wmfrecordlesen(const UInt8* daten, SInt32 laenge, SInt64 pos, SInt32& groesse, SInt16& funktion, Leser& l);
// Whether the records from the header on are whole and reach the end
// record (function 0) inside the data.
bool Wmfbisendrecord(const Wmfrec& rec, const UInt8* daten, SInt32 laenge);

// A colour reference (red, green, blue, high byte); false for a
// palette-relative one (high byte neither 0 nor 2), which leaves `farbe`.
bool Wmffarbe(Leser& l, RGBColor& farbe);

// Creates the object of the record at the reader's position into the first
// free slot; `abspielen` scales sizes (the replay), else the pen and brush
// colours go to the collected palette (the scan).
void Wmfobjekterzeugen(Wmfrec& rec, Leser& l, SInt16 funktion, bool abspielen);
void Wmfobjektwaehlen(Wmfrec& rec, const Wmfobjekt* objekt);
// The object records: creation, selection (SELECTOBJECT, SELECTPALETTE,
// SELECTCLIPREGION) and DELETEOBJECT; indexes outside the table are
// ignored. False for any other function.
bool Wmfobjektrecord(Wmfrec& rec, Leser& l, SInt16 funktion, bool abspielen);

// Texts: bytes of 32 and above, at most 255, from Windows ANSI into Mac
// Roman, a leading "%u" dropped.
std::string Wmftextlesen(Leser& l, SInt32 anzahl);
std::string Wmfexttextlesen(Leser& l, SInt32 anzahl, bool& gelesen);

// The text records TEXTOUT, DRAWTEXT and EXTTEXTOUT: the text and its
// reference point. False when the record ends before them.
// `lauf`, when given, receives the text's bytes as stored and, for
// EXTTEXTOUT, its spacing (the advance of each byte in logical units).
struct Wmftextlauf {
    std::string roh;
    std::vector<SInt32> abstaende;
};
bool Wmftextrecordlesen(Leser& l, SInt16 funktion, std::string& text, SInt32& x, SInt32& y,
                        Wmftextlauf* lauf = nullptr);
// The characters of a text in the Symbol font as UTF-8: Greek letters and
// mathematical signs where the font has them.
std::string Wmfsymboltext(std::string_view roh);

// Text metrics of the current font in pixels: width of the text, ascent
// and descent.
void Wmftextmasse(Wmfrec& rec, const std::string& text, double& breite, double& oben, double& unten);

// The parameters of a bitmap record (DIBBITBLT, STRETCHBLT, DIBSTRETCHBLT,
// SETDIBTODEV, STRETCHDIB) up to its bitmap; `ohnebitmap` for a record
// that paints a pattern and holds no bitmap (the size of its parameters
// alone). False when the record is too short.
struct Wmfbitmaprecord {
    bool ohnebitmap = false;
    SInt16 verwendung = 0;
    SInt32 quellbreite = 0, quellhoehe = 0;
    SInt32 hoehe = 0, breite = 0, y = 0, x = 0;
};
bool Wmfbitmaprecordlesen(Leser& l, SInt16 funktion, SInt32 groesse, Wmfbitmaprecord& r);

// The bitmap header's colours (bit count and colours used) into the
// collected palette.
void Wmfdibfarbenlesen(Wmfrec& rec, Leser l, SInt16 verwendung);
// Decodes the device-independent bitmap at the reader's position and draws
// it into the rectangle (mapped, y downwards) of the context.
// `genau` draws it exactly there (enhanced metafiles); otherwise a bitmap
// that would pass the surface's bottom stands on y.
void Wmfdibzeichnen(Wmfrec& rec, Leser l, SInt16 verwendung, double x, double y, double breite, double hoehe,
                    CGContextRef context, bool genau = false);

// Draws a text with the current font, colour and alignment at (x, y) of
// the surface (y downwards, surface height H).
// With `lauf` the text's own bytes are drawn: in the Symbol font as its
// signs, each at the advance of its spacing when the record has one (in
// logical units, `vorschubfaktor` pixels each). Returns the width drawn in
// pixels.
double Wmftextausgeben(Wmfrec& rec, CGContextRef context, double H, double x, double y, const std::string& text,
                       const Wmftextlauf* lauf = nullptr, double vorschubfaktor = 1);

// Adds a record number to the unhandled list (once each, at most 100).
void Wmfunbehandeltaufnehmen(Wmfrec& rec, SInt32 funktion);
// The closing comment lines: unhandled records and missing fonts.
void Wmfschlusszeilen(Wmfrec& rec, Bildrec* ziel);

// Enhanced metafiles: recognised by their header record (type 1, signature
// " EMF"), drawn through the same objects, texts and bitmaps.
bool Emfistemf(const UInt8* daten, SInt32 laenge);
bool Emflesen(Bildrec* bild, const UInt8* daten, SInt32 laenge, const Str255& dateiname, SInt32 modus,
              Prozentdialogrec* prozent, bool vorschau, SInt32 maxbreite, SInt32 maxhoehe, bool& abgebrochen);

}  // namespace pv::wmf
