// WordPerfect graphics (WPG). A 16-byte header (FF "WPC", the start of the
// records, product and file type, major and minor version) and records.
//
// Record format 1 (major version 1): type byte, length byte (255: a 16-bit
// length follows, bit 15 of which announces a 31-bit one), data of 16-bit
// little-endian fields with y growing upwards. A first pass finds the colour
// map, the extent and the image size (or the first bitmap, which becomes
// the image); the second draws with QuickDraw into an indexed buffer with
// the file's palette, and decodes bitmaps straight into its rows.
//
// Record format 2 (major version 2): class byte, type byte, then an
// extension and a length as variable-length integers (a byte; 255: a 16-bit
// value follows, bit 15 of which announces a 31-bit one). Coordinates are
// 16-bit or, in double precision, 32-bit 16.16 values within the viewport of
// the start record. The lines, polygons, rectangles and arcs with their pen
// and brush colours and pen sizes, and bitmaps of palette indexes (raw or
// in runs) are drawn through Core Graphics into a 32-bit buffer of the
// start record's image rectangle; text and the other records are passed
// over.
//
// Every record is read within the file: its fields past the file's end
// read as 0, and the walk moves on by the record's length whatever its
// handler read.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "bridges/PrvCoreGraphics.h"
#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/vector/CgmWpgShared.h"
#include "formats/vector/VectorReaders.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/InternalFonts.h"
#include "foundation/Offscreen.h"
#include "foundation/PaletteWidening.h"
#include "foundation/Palettes.h"
#include "foundation/Prvgrafik.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Strings.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/quickdraw/QuickDraw.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"

namespace {

// The signature is compared as one number built high byte first in Wpgauspacken, while the fields
// read through Wpgdaten are low byte first.
constexpr UInt32 kWpgmagie = 0xFF575043;
constexpr SInt32 kWpgkopf = 16;
// The extent starts inverted, minimum 32000 and maximum -32000, so a first point within that range
// replaces both ends. An extent still inverted after the first pass means that no record
// contributed a point.
constexpr SInt32 kWpgstart = 32000;
constexpr SInt16 kWpgmuster = 131;  // fill patterns by fill style
// Limit for the width and the height of a format 1 bitmap. The first pass refuses the file beyond
// it and Wpgbitmap skips the record, so both must use the same value.
constexpr SInt32 kWpgbitmapmax = 4096;
constexpr double kWpgtextmax = 2000;  // largest text size drawn
// Text is measured at this size at most and the result is scaled up, so that a huge character
// height does not go to the font calls.
constexpr double kWpgmessgroesse = 256;
constexpr SInt16 kWpgmeldunggrund = 1922;  // list 400: "The file # cannot be read: #"
constexpr const char* kWpg2nichtsgrund =
    "it is a WPG drawing of record format 2 without lines, polygons, rectangles, ellipses or bitmaps; "
    "its other records (text, curves, groups) are not read";

// Colours for indexes 0 to 15 until a colour map record replaces them. The first pass loads them
// before it reads a record, so a file without a map still has 16 colours and gets a 4-bit image.
constexpr UInt8 kWpgstartpalette[16][3] = {
    {0, 0, 0},       {0, 0, 255},     {0, 255, 0},     {0, 255, 255},   {255, 0, 0},     {187, 0, 0},
    {119, 119, 0},   {204, 204, 204}, {68, 68, 68},    {119, 119, 255}, {119, 255, 119}, {119, 255, 255},
    {255, 119, 119}, {187, 119, 119}, {255, 255, 0},   {255, 255, 255},
};

// The file in memory: reads past its end give 0.
struct Wpgdaten {
    // The bytes are borrowed from the caller's buffer and must outlive this view. Offsets are
    // 64-bit, so a start plus a large record length does not wrap before the range check in
    // byte().
    const UInt8* d = nullptr;
    SInt64 laenge = 0;
    UInt8 byte(SInt64 o) const { return o >= 0 && o < laenge ? d[o] : 0; }
    UInt32 wort(SInt64 o) const { return UInt32(byte(o)) | UInt32(byte(o + 1)) << 8; }
    // The cast through 16 bits carries the sign: the bytes FF FF give -1, not 65535. Counts read
    // this way can therefore be negative, and their users have to allow for it.
    SInt32 s16(SInt64 o) const { return SInt16(UInt16(wort(o))); }
    UInt32 lang(SInt64 o) const { return wort(o) | wort(o + 2) << 16; }
};

// The state of a format 1 drawing, shared by both passes. Wpgrahmenbestimmen fills in offset,
// scale, colour count and image size; Wpgabspielen relies on them and changes the fill, line,
// marker and text attributes as their records come by.
struct Wpgrec {
    std::array<SInt16, 360> sinus{};
    SInt64 start = kWpgkopf;
    // Pixels per file unit. The first pass makes it smaller than 1 for drawings larger than the
    // import size and does not enlarge small ones.
    double massstab = 1;
    // Added to a file coordinate before scaling, so that the smallest coordinate lands on 0.
    SInt32 versatzx = 0, versatzy = 0;
    // Fill style 0 means no fill and line style 0 no outline; line style 1 is solid and other
    // values are drawn with the grey pattern. The line width is already in pixels.
    SInt32 fuellstil = 0, fuellfarbe = 0, linienstil = 1, linienfarbe = 0, linienbreite = 1;
    SInt32 markentyp = 0, markenfarbe = 0, markengroesse = 1;
    SInt32 zeichenbreite = 0, zeichenhoehe = 12, schrift = 3408, hausrichtung = 0, vausrichtung = 0, textfarbe = 0,
           drehung = 0;
    // Number of palette entries in use, set by the colour map or by the first bitmap's depth.
    // Wpgauspacken derives the image depth from it.
    SInt32 farbanzahl = 16;
    bool bitmap = false;
    SInt32 minx = kWpgstart, miny = kWpgstart, maxx = -kWpgstart, maxy = -kWpgstart;
    Bildrec* bild = nullptr;
};

// A record: its type, data start and length.
struct Wpgsatz {
    SInt32 typ = 0;
    SInt64 daten = 0, laenge = 0;
};

// Decodes the header of one record at `pos`. The caller moves on with daten + laenge; as the
// header takes at least two bytes, the walk advances even over a record of length 0.
Wpgsatz Wpgsatzlesen(const Wpgdaten& f, SInt64 pos) {
    Wpgsatz s;
    s.typ = f.byte(pos);
    SInt64 n = f.byte(pos + 1);
    pos += 2;
    if (n == 255) {
        const UInt32 w = f.wort(pos);
        pos += 2;
        if (w & 0x8000) {
            // The 15 low bits are the high half of the length and the next word is the low half.
            // For example the bytes FF 01 80 34 12 give the words 0x8001 and 0x1234, so the length
            // is 0x11234 = 70196 and the data starts after those five bytes.
            n = SInt64(w & 0x7FFF) << 16 | f.wort(pos);
            pos += 2;
        } else {
            n = w;
        }
    }
    s.daten = pos;
    s.laenge = n;
    return s;
}

// ---- Text

// PC character set to Mac Roman for the letters German texts use.
void Wpgzeichenwandeln(Str255& text) {
    // Byte 0 of a Str255 is its length, so the characters run from 1 to text[0]. The change is
    // made in place, one byte for one: 129 becomes 159, and both 158 and 225 become 167. Bytes not
    // listed stay as they are.
    for (int i = 1; i <= text[0]; ++i) switch (text[i]) {
            case 129: text[i] = 159; break;
            case 132: text[i] = 138; break;
            case 142: text[i] = 128; break;
            case 148: text[i] = 154; break;
            case 153: text[i] = 133; break;
            case 154: text[i] = 134; break;
            case 158:
            case 225: text[i] = 167; break;
            default: break;
        }
}

void Wpgschriftsetzen(SInt32 schrift) {
    // Typefaces the file names by other numbers are drawn in Helvetica.
    const char* name = schrift == 3408 ? "Courier" : schrift == 6480 ? "Times" : "Helvetica";
    // GetFNum reports 0 for a font that is not installed, which selects the system font. The font
    // is set in the current port, so the right port must be current when this is called.
    short nummer = 0;
    GetFNum(Str255(name), &nummer);
    TextFont(nummer);
}

Str255 Wpgtextholen(const Wpgdaten& f, SInt64 pos, SInt32 n) {
    std::string t;
    // A Str255 holds at most 255 characters, so longer texts are cut there. The record walk is not
    // affected, since it goes by the record's length and not by what was read here.
    for (SInt32 i = 0; i < std::min(n, SInt32(255)); ++i) t += char(f.byte(pos + i));
    Str255 s(t);
    Wpgzeichenwandeln(s);
    return s;
}

struct Wpgtextmass {
    double breite = 0, hoehe = 0, faktor = 1;
};

// Width and height (ascent + descent) of the text at the character height,
// measured at a moderate size and scaled.
Wpgtextmass Wpgtextmessen(const Wpgrec& s, const Str255& text) {
    // The height can be negative in the file, so its amount counts. The lower limit of 1 keeps the
    // measuring size above zero, which the division below needs.
    const double groesse = std::clamp(double(std::abs(s.zeichenhoehe)), 1.0, 1.0e6);
    const double gemessen = std::round(std::min(groesse, kWpgmessgroesse));
    Wpgtextmass m;
    // For a height of 1000 the text is measured at 256 and the factor is 3.90625, so a measured
    // width of 500 becomes 1953.125.
    m.faktor = groesse / gemessen;
    // Measuring changes font and size of the current port. Callers that go on to draw or to
    // measure something else have to set both again.
    Wpgschriftsetzen(s.schrift);
    TextSize(short(gemessen));
    FontInfo fi{};
    GetFontInfo(&fi);
    m.breite = StringWidth(text) * m.faktor;
    m.hoehe = (fi.ascent + fi.descent) * m.faktor;
    return m;
}

// Anchor of a text at (x, y) by its alignment; `unten` +1 where y grows
// upwards (the file), -1 where it grows downwards (the image).
void Wpgtextanker(const Wpgrec& s, double sb, double h, double x, double y, double richtung, double& x0,
                  double& y0) {
    // The angle is in degrees. Width and height are turned with the text: a text 100 wide and 20
    // high, centred at x = 300, starts at 250 when upright and at 290 when turned by 90 degrees.
    const double t = s.drehung * 3.14159265358979 / 180;
    x0 = x;
    y0 = y;
    if (s.hausrichtung == 1) x0 = x - (sb * std::cos(t) + h * std::sin(t)) / 2;
    else if (s.hausrichtung == 2) x0 = x - sb * std::cos(t) - h * std::sin(t);
    // Values other than 1 and 4 leave y unchanged, so the text then stands with its baseline on
    // the given point.
    if (s.vausrichtung == 1) y0 = y + richtung * (h * std::cos(t) - sb * std::sin(t)) / 2;
    else if (s.vausrichtung == 4) y0 = y + richtung * (h * std::cos(t) - sb * std::sin(t));
}

// ---- First pass

void Wpgausdehnen(Wpgrec& s, SInt32 x, SInt32 y) {
    // Callers add radii, widths and text sizes to 16-bit coordinates, so a sum can leave that
    // range: 30000 + 10000 is taken as 32767.
    x = std::clamp(x, -32768, 32767);
    y = std::clamp(y, -32768, 32767);
    s.minx = std::min(s.minx, x), s.miny = std::min(s.miny, y);
    s.maxx = std::max(s.maxx, x), s.maxy = std::max(s.maxy, y);
}

// Serves both passes. The first calls it with scale 1 and so measures in file units, the second
// with the drawing's scale, which turns a height of 100 at scale 0.3 into 30 pixels.
void Wpgtextattribute(Wpgrec& s, const Wpgdaten& f, SInt64 p, double massstab) {
    s.zeichenbreite = SInt32(std::lround(f.s16(p) * massstab));
    s.zeichenhoehe = SInt32(std::lround(f.s16(p + 2) * massstab));
    s.schrift = f.s16(p + 14);
    s.hausrichtung = f.byte(p + 17);
    s.vausrichtung = f.byte(p + 18);
    s.textfarbe = f.byte(p + 19);
    s.drehung = f.byte(p + 20);
}

// Adds the area of a text to the extent in file units. Font and size of the record come from the
// text attribute record before it, so the first pass has to follow those records too.
void Wpgtextrahmen(Wpgrec& s, const Wpgdaten& f, SInt64 pos, SInt32 x, SInt32 y, SInt32 n) {
    const Str255 text = Wpgtextholen(f, pos, n);
    const Wpgtextmass m = Wpgtextmessen(s, text);
    double x0 = 0, y0 = 0;
    Wpgtextanker(s, m.breite, m.hoehe, x, y, 1, x0, y0);
    if (s.drehung == 0) {
        // The box reaches one text height below and one above the baseline, which leaves room for
        // descenders as well as for the letters. The values are limited before rounding so that
        // they fit the 32-bit result.
        Wpgausdehnen(s, SInt32(std::lround(std::clamp(x0, -1e6, 1e6))), SInt32(std::lround(std::clamp(y0 - m.hoehe, -1e6, 1e6))));
        Wpgausdehnen(s, SInt32(std::lround(std::clamp(x0 + m.breite, -1e6, 1e6))),
                     SInt32(std::lround(std::clamp(y0 + m.hoehe, -1e6, 1e6))));
    } else {
        // For a turned text only its anchor point counts towards the extent.
        Wpgausdehnen(s, SInt32(std::lround(std::clamp(x0, -1e6, 1e6))), SInt32(std::lround(std::clamp(y0, -1e6, 1e6))));
    }
    // Wpgtextmessen left its own font and size in the current port, so both are set again before
    // returning.
    TextSize(12);
    Genevasetzen();
}

// 0 when the size is known; 1 when the records end without an end record
// or a bitmap; 2 when nothing before the end has an extent, or the bitmap
// that ends the pass has no size the reader accepts.
SInt32 Wpgrahmenbestimmen(Wpgrec& s, const Wpgdaten& f) {
    // The colours go straight into the image's palette. Since the second pass passes over colour
    // map records, the whole drawing uses the palette as it stands at the end of this pass.
    RGBColor* palette = s.bild->Bildpalette;
    Paletteloeschen(palette);
    for (int i = 0; i < 16; ++i)
        Rgbsetzen(palette[i], kWpgstartpalette[i][0], kWpgstartpalette[i][1], kWpgstartpalette[i][2]);
    s.farbanzahl = 16;
    bool fertig = false;
    for (SInt64 pos = s.start; pos < f.laenge && !fertig;) {
        const Wpgsatz r = Wpgsatzlesen(f, pos);
        const SInt64 p = r.daten;
        switch (r.typ) {
            case 4:
            case 6:
            case 8: {
                const SInt64 n = f.s16(p);
                // A count that is negative or runs past the end of the file adds no points. The
                // break leaves only the switch, so the walk still continues with the next record.
                if (n < 0 || p + 2 + n * 4 > f.laenge) break;
                for (SInt64 i = 0; i < n; ++i) Wpgausdehnen(s, f.s16(p + 2 + 4 * i), f.s16(p + 4 + 4 * i));
                break;
            }
            case 5:
                Wpgausdehnen(s, f.s16(p), f.s16(p + 2));
                Wpgausdehnen(s, f.s16(p + 4), f.s16(p + 6));
                break;
            case 7:
                Wpgausdehnen(s, f.s16(p), f.s16(p + 2));
                // The last two fields are width and height, not a second corner. Either may be
                // negative, because Wpgausdehnen sorts out minimum and maximum itself.
                Wpgausdehnen(s, f.s16(p) + f.s16(p + 4), f.s16(p + 2) + f.s16(p + 6));
                break;
            case 9: {
                const SInt32 cx = f.s16(p), cy = f.s16(p + 2), rx = f.s16(p + 4), ry = f.s16(p + 6);
                // The full, unturned ellipse is measured, whatever rotation and arc angles the
                // record holds.
                Wpgausdehnen(s, cx - rx, cy - ry);
                Wpgausdehnen(s, cx + rx, cy + ry);
                break;
            }
            case 11: {
                const SInt32 tiefe = f.s16(p + 4);
                s.bitmap = true;
                // The depth decides the colour count here, replacing what a colour map said: 1 bit
                // gives 2 colours, 4 bits 16, 8 bits 256. A depth outside 1 to 8 counts as 256
                // colours.
                s.farbanzahl = tiefe >= 1 && tiefe <= 8 ? 1 << tiefe : 256;
                s.bild->Bildbreite = f.s16(p);
                s.bild->Bildhoehe = f.s16(p + 2);
                // The first bitmap ends the measuring, so its own size becomes the image size and
                // later records have no influence on it.
                fertig = true;
                break;
            }
            case 12: {
                const SInt32 x = f.s16(p + 2), y = f.s16(p + 4);
                Wpgausdehnen(s, x, y);
                Wpgtextrahmen(s, f, p + 6, x, y, std::max(0, f.s16(p)));
                break;
            }
            case 13: Wpgtextattribute(s, f, p, 1); break;
            case 14: {
                const SInt64 start = f.s16(p), n = f.s16(p + 2);
                // The map must fit the 256 palette entries and lie wholly within the file;
                // otherwise it is ignored as a whole and the colours before it remain.
                if (n < 0 || start < 0 || start + n > 256 || p + 4 + 3 * n > f.laenge) break;
                for (SInt64 i = 0; i < n; ++i)
                    Rgbsetzen(palette[start + i], f.byte(p + 4 + 3 * i), f.byte(p + 5 + 3 * i), f.byte(p + 6 + 3 * i));
                // Counts from index 0 up to the last entry the map sets, so a map of 240 colours
                // starting at 16 gives 256.
                s.farbanzahl = SInt32(start + n);
                break;
            }
            case 16: fertig = true; break;
            default: break;
        }
        pos = r.daten + r.laenge;
    }
    if (!fertig) return 1;
    if (s.bitmap) {
        // With a bitmap the scale stays 1 and only negative coordinates are shifted: a minimum of
        // -50 gives an offset of 50, a positive or untouched minimum gives 0.
        s.versatzx = -std::min(s.minx, 0), s.versatzy = -std::min(s.miny, 0);
        return s.bild->Bildbreite > 1 && s.bild->Bildhoehe > 1 && s.bild->Bildbreite <= kWpgbitmapmax &&
                       s.bild->Bildhoehe <= kWpgbitmapmax
                   ? 0
                   : 2;
    }
    // An end record before anything with an extent: nothing to draw.
    if (s.minx > s.maxx || s.miny > s.maxy) return 2;
    s.versatzx = -s.minx;
    s.versatzy = -s.miny;
    s.massstab = 1;
    double w = s.maxx - s.minx, h = s.maxy - s.miny;
    const Parameterrec& par = pv::prefs::Settings();
    const double W = pv::cgmwpg::Importbreite(par), H = pv::cgmwpg::Importhoehe(par);
    // Width first, then height, each on the result of the step before. A 2000 by 1000 drawing with
    // limits 800 and 300 becomes 800 by 400 at scale 0.4, then 600 by 300 at scale 0.3.
    if (w > W) {
        s.massstab = W / w;
        w = W;
        h = std::round(h * s.massstab);
    }
    if (h > H) {
        s.massstab *= H / h;
        // The width must be computed before h is overwritten, since it needs the old height.
        w = std::round(w * H / h);
        h = H;
    }
    // An extent of w units touches w + 1 pixels because both ends are drawn; the second extra
    // pixel is a margin.
    s.bild->Bildbreite = SInt32(w) + 2;
    s.bild->Bildhoehe = SInt32(h) + 2;
    return 0;
}

// ---- Second pass

struct Wpgpunkt {
    short x = 0, y = 0;
};

// QuickDraw coordinates are 16-bit. Limiting the value before the cast keeps a point far outside
// at the edge of the range instead of letting it wrap to the other side.
short Wpgkurz(double v) { return short(std::clamp(std::round(v), -32768.0, 32767.0)); }

// Turns a file point into a pixel and flips y. With a lowest y of 0, a highest of 200 and scale 1
// the image is 202 rows high: y = 0 lands on row 201 and y = 200 on row 1.
Wpgpunkt Wpgabbilden(const Wpgrec& s, SInt32 x, SInt32 y) {
    return Wpgpunkt{Wpgkurz((x + s.versatzx) * s.massstab),
                    Wpgkurz(s.bild->Bildhoehe - 1 - std::round((y + s.versatzy) * s.massstab))};
}

// Scales a distance without the offset or the flip that points get. The result can be 0 or
// negative; where at least one pixel is needed the caller sees to it.
SInt32 Wpglaenge(const Wpgrec& s, SInt32 l) { return Wpgkurz(l * s.massstab); }

void Wpgfarbe(const Wpgrec& s, SInt32 index) {
    RGBForeColor(&s.bild->Bildpalette[std::clamp(index, 0, 255)]);
}

// The line pen; false when lines are not drawn.
bool Wpglinienstift(const Wpgrec& s) {
    // Nothing is changed in the port when lines are off, so callers must test the result before
    // they draw an outline.
    if (s.linienstil == 0) return false;
    PenSize(short(s.linienbreite), short(s.linienbreite));
    if (s.linienstil == 1) Prvsetpatblack();
    else Prvsetpatgray();
    Wpgfarbe(s, s.linienfarbe);
    return true;
}

// Sets up the pen for painting; false when the style is 0. Fill and outline share the port's one
// pen, so a figure has to be painted first and Wpglinienstift called after that.
bool Wpgfuellung(const Wpgrec& s) {
    if (s.fuellstil == 0) return false;
    Pattern muster;
    // The index is limited to 1 to 255, as the entries of a pattern list are counted from 1.
    GetIndPattern(&muster, kWpgmuster, short(std::clamp(s.fuellstil, 1, 255)));
    PenPat(&muster);
    PenSize(1, 1);
    Wpgfarbe(s, s.fuellfarbe);
    return true;
}

// Draws with the pen the caller has set, or records into an open region. An empty list is ignored,
// and a single point leaves a mark only when the figure is closed, because the closing line then
// runs from the point to itself.
void Wpgzug(const std::vector<Wpgpunkt>& punkte, bool schliessen) {
    if (punkte.empty()) return;
    MoveTo(punkte[0].x, punkte[0].y);
    for (std::size_t i = 1; i < punkte.size(); ++i) LineTo(punkte[i].x, punkte[i].y);
    if (schliessen) LineTo(punkte[0].x, punkte[0].y);
}

// A closed figure: filled, then outlined.
void Wpgflaeche(const Wpgrec& s, const std::vector<Wpgpunkt>& punkte, bool fuellen, bool umranden) {
    if (punkte.size() < 2) return;
    if (fuellen && Wpgfuellung(s)) {
        RgnHandle flaeche = NewRgn();
        if (flaeche) {
            // Between OpenRgn and CloseRgn the lines are collected as an outline and not drawn.
            // PaintRgn then fills that outline with the pattern and colour set by Wpgfuellung. If
            // no region can be made, the outline below is still drawn.
            OpenRgn();
            Wpgzug(punkte, true);
            CloseRgn(flaeche);
            PaintRgn(flaeche);
            DisposeRgn(flaeche);
        }
    }
    if (umranden && Wpglinienstift(s)) Wpgzug(punkte, true);
}

void Wpgmarkezeichnen(const Wpgrec& s, short x, short y) {
    if (s.markentyp == 0) return;
    PenSize(1, 1);
    Prvsetpatblack();
    Wpgfarbe(s, s.markenfarbe);
    // Crosses and polygons reach d pixels from the centre, circle and square g pixels. With size 2
    // the arms of a plus are 5 pixels long on either side, while the square reaches 2.
    const short g = short(std::clamp(s.markengroesse, 0, 1000)), d = short(g + 3);
    const auto linie = [](int a, int b, int c, int e) {
        MoveTo(Wpgkurz(a), Wpgkurz(b));
        LineTo(Wpgkurz(c), Wpgkurz(e));
    };
    const auto plus = [&] { linie(x, y - d, x, y + d), linie(x - d, y, x + d, y); };
    const auto kreuz = [&] { linie(x - d, y - d, x + d, y + d), linie(x - d, y + d, x + d, y - d); };
    const Rect r{Wpgkurz(y - g), Wpgkurz(x - g), Wpgkurz(y + g), Wpgkurz(x + g)};
    switch (s.markentyp) {
        // A line from a point to itself sets one pixel with the 1 by 1 pen.
        case 1: linie(x, y, x, y); break;
        case 2: plus(); break;
        case 3: plus(), kreuz(); break;
        case 4: FrameOval(&r); break;
        case 5: FrameRect(&r); break;
        // Rows grow downwards here, so y - d is the tip of a triangle pointing up; type 7 is the
        // same figure upside down.
        case 6: Wpgzug({{x, Wpgkurz(y - d)}, {Wpgkurz(x + d), y}, {Wpgkurz(x - d), y}}, true); break;
        case 7: Wpgzug({{x, Wpgkurz(y + d)}, {Wpgkurz(x + d), y}, {Wpgkurz(x - d), y}}, true); break;
        case 8:
            Wpgzug({{x, Wpgkurz(y - d)}, {Wpgkurz(x + d), y}, {x, Wpgkurz(y + d)}, {Wpgkurz(x - d), y}}, true);
            break;
        case 9: kreuz(); break;
        default: break;
    }
}

// The sine times 4096 of whole degrees. The double remainder brings negative angles into the
// table's range: -90 becomes 270, which gives -4096. The table must have been filled by
// Wpgabspielen.
SInt32 Wpgsin(const Wpgrec& s, SInt32 a) { return s.sinus[std::size_t(((a % 360) + 360) % 360)]; }
SInt32 Wpgcos(const Wpgrec& s, SInt32 a) { return Wpgsin(s, a + 90); }

void Wpgellipsezeichnen(const Wpgrec& s, short cx, short cy, SInt32 rx, SInt32 ry, SInt32 drehung, SInt32 anfang,
                        SInt32 ende, SInt32 flags) {
    // A full, unturned ellipse can be left to QuickDraw's ovals. Anything else is built below as a
    // polygon with one point per degree.
    if (drehung == 0 && anfang == 0 && ende == 360) {
        const Rect r{Wpgkurz(cy - ry), Wpgkurz(cx - rx), Wpgkurz(cy + ry), Wpgkurz(cx + rx)};
        if (Wpgfuellung(s)) PaintOval(&r);
        if (Wpglinienstift(s)) FrameOval(&r);
        return;
    }
    // This must be decided before the angles are normalised. Bit 0 or bit 1 of the flags closes
    // the figure; bit 0 also adds the centre further down, which makes a sector, while bit 1 alone
    // joins the two ends directly.
    const bool geschlossen = (flags & 3) != 0 || (anfang == 0 && ende == 360);
    // Angles beyond a few turns are brought within one.
    anfang = ((anfang % 360) + 360) % 360;
    // An end that is a multiple of 360 other than 0 stays 360 rather than falling to 0, so 0 to
    // 720 is one full turn. An end before the start is moved on by a turn: 270 to 90 becomes 270
    // to 450, that is 181 points.
    ende = ((ende % 360) + 360) % 360 + (ende != 0 && ende % 360 == 0 ? 360 : 0);
    if (ende < anfang) ende += 360;
    std::vector<Wpgpunkt> punkte;
    for (SInt32 a = anfang; a <= ende; ++a) {
        // The division by 4096 takes the table's factor out again. With both radii 100 at 60
        // degrees, 100 * 2048 / 4096 gives X = 50 and 100 * 3547 / 4096 gives Y = 86, so the point
        // is 50 right of and 86 above the centre.
        const SInt64 X = SInt64(rx) * Wpgcos(s, a) / 4096, Y = SInt64(ry) * Wpgsin(s, a) / 4096;
        Wpgpunkt p;
        if (drehung == 0) {
            p = Wpgpunkt{Wpgkurz(double(cx + X)), Wpgkurz(double(cy - Y))};
        } else {
            // The point is turned about the centre with the same table, so its products carry the
            // factor 4096 once more. Y is subtracted because rows grow downwards.
            p = Wpgpunkt{Wpgkurz(cx + double(X * Wpgcos(s, drehung) - Y * Wpgsin(s, drehung)) / 4096),
                         Wpgkurz(cy - double(X * Wpgsin(s, drehung) + Y * Wpgcos(s, drehung)) / 4096)};
        }
        // On small ellipses several degrees fall on the same pixel; such repeats are dropped.
        if (punkte.empty() || p.x != punkte.back().x || p.y != punkte.back().y) punkte.push_back(p);
    }
    if (punkte.empty()) return;
    if (flags & 1) punkte.push_back({cx, cy});
    if (!geschlossen) {
        // An open arc takes the line pen even with line style 0 (grey).
        PenSize(short(s.linienbreite), short(s.linienbreite));
        if (s.linienstil == 1) Prvsetpatblack();
        else Prvsetpatgray();
        Wpgfarbe(s, s.linienfarbe);
        Wpgzug(punkte, false);
        return;
    }
    Wpgflaeche(s, punkte, true, true);
}

void Wpgtextzeichnen(const Wpgrec& s, const Wpgdaten& f, SInt64 pos, short x, short y, SInt32 n) {
    const Str255 text = Wpgtextholen(f, pos, n);
    const Wpgtextmass m = Wpgtextmessen(s, text);
    double x0 = 0, y0 = 0;
    // The anchor is computed in image coordinates, so the height is passed with the direction -1.
    // The character height was scaled when the attributes were read and the measured sizes are
    // therefore pixels already.
    Wpgtextanker(s, m.breite, m.hoehe, x, y, -1, x0, y0);
    Prvsetpatblack();
    PenSize(1, 1);
    Wpgfarbe(s, s.textfarbe);
    const SInt16 groesse = SInt16(std::clamp(std::abs(s.zeichenhoehe), 1, SInt32(kWpgtextmax)));
    // The measuring above may have used a smaller size, so font and size are set anew before
    // drawing.
    Wpgschriftsetzen(s.schrift);
    TextSize(groesse);
    if (s.drehung == 0) {
        MoveTo(Wpgkurz(x0), Wpgkurz(y0));
        DrawString(text);
    } else {
        // A turned text is tried at its own size and then at half the size each time until a call
        // succeeds. From 48 the tries are 48, 24, 12, 6 and 3; if none succeeds, the text is left
        // out.
        for (SInt16 u = groesse; u > 2; u = SInt16(u / 2))
            if (Gedrehtentextausgeben(text, s.drehung * 3.14159265358979 / 180, SInt32(std::lround(x0)),
                                      SInt32(std::lround(y0)), u, groesse))
                break;
    }
    TextSize(12);
}

// A bitmap record into the rows of the image when its depth is the
// image's; rows and bytes beyond the image or the record are left out.
void Wpgbitmap(const Wpgrec& s, const Wpgdaten& f, const Wpgsatz& r) {
    const SInt64 p = r.daten;
    const SInt32 breite = f.s16(p), hoehe = f.s16(p + 2), tiefe = f.s16(p + 4);
    // The image has the depth of the first bitmap, so a later one of another depth is skipped, as
    // its rows could not be copied unchanged.
    if ((tiefe != 1 && tiefe != 4 && tiefe != 8) || breite <= 1 || hoehe <= 1 || breite > kWpgbitmapmax ||
        hoehe > kWpgbitmapmax || tiefe != s.bild->Bildtiefe)
        return;
    // R is the number of bytes in a packed row of the file; the image's rows may be longer.
    const SInt64 R = Bpsminimalbestimmen(tiefe, breite);
    GWorldPtr gw = s.bild->Bildgworld;
    auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
    const SInt64 zeilenbytes = PrvGetRowBytes(gw);
    // The smaller of the two row sizes, so that the copy below neither reads beyond the file's row
    // nor writes beyond the image's.
    const SInt64 kopie = std::min(R, zeilenbytes);
    const SInt64 bildzeilen = s.bild->Bildhoehe;
    std::vector<UInt8> zeile(std::size_t(R), 0), vorige;
    SInt64 z = 0, i = 0;  // row and byte in it
    const auto ablegen = [&] {
        // Rows below the image are still decoded and counted, because later codes may repeat them
        // and the loop ends by the bitmap's own height. Row 0 is the image's top row for each
        // bitmap record.
        if (z < bildzeilen) std::copy(zeile.begin(), zeile.begin() + kopie, basis + z * zeilenbytes);
        vorige = zeile;
        ++z;
        i = 0;
    };
    const auto schreiben = [&](UInt8 b) {
        // All bytes of runs and literals pass through here, so a run may cross row ends: with rows
        // of 10 bytes a run of 25 stores two rows and leaves 5 bytes in the third.
        zeile[std::size_t(i++)] = b;
        if (i == R) ablegen();
    };
    const SInt64 ende = std::min(f.laenge, r.daten + r.laenge);
    // The data follows ten bytes of fields. Codes above 128 repeat one byte: 85 3C gives 0x3C five
    // times. 128 takes a count of bytes 255, 1 to 127 copy that many bytes, and 0 takes a count of
    // repeated rows. The inner loops test z as well, so that a long run stops at the last row.
    for (SInt64 q = p + 10; q < ende && z < hoehe;) {
        const UInt8 b = f.byte(q++);
        if (b > 128) {
            const UInt8 wert = f.byte(q++);
            for (int k = 0; k < b - 128 && z < hoehe; ++k) schreiben(wert);
        } else if (b == 128) {
            const UInt8 n = f.byte(q++);
            for (int k = 0; k < n && z < hoehe; ++k) schreiben(255);
        } else if (b > 0) {
            for (int k = 0; k < b && z < hoehe; ++k) schreiben(f.byte(q++));
        } else {
            // Repeats of the row before; on the first row there is none and
            // the rows stay as they are.
            const UInt8 n = f.byte(q++);
            for (int k = 0; k < n && z < hoehe; ++k) {
                // The row is replaced as a whole, so the bytes of a row begun before this code are
                // dropped and the next byte starts a new row.
                if (!vorige.empty()) zeile = vorige;
                if (vorige.empty()) {
                    ++z;
                    continue;
                }
                ablegen();
            }
        }
    }
}

// Draws the records into the current port, which must be the image's. It needs offset, scale,
// palette and image size from the first pass.
void Wpgabspielen(Wpgrec& s, const Wpgdaten& f, Prozentdialogrec* prozent) {
    for (int a = 0; a < 180; ++a) {
        s.sinus[std::size_t(a)] = SInt16(std::lround(std::sin(a * 3.14159 / 180) * 4096));
        // The second half turn is the first with its sign changed, so only 180 sines are computed
        // and both halves match exactly.
        s.sinus[std::size_t(a + 180)] = SInt16(-s.sinus[std::size_t(a)]);
    }
    s.fuellstil = s.fuellfarbe = 0;
    s.linienstil = 1, s.linienfarbe = 0, s.linienbreite = 1;
    s.markentyp = s.markenfarbe = 0, s.markengroesse = 1;
    // The first pass left the last text attributes here in file units. The drawing starts over
    // with the same defaults, until the records set them again.
    s.schrift = 3408, s.textfarbe = 0, s.zeichenhoehe = 12;
    SInt64 gezeigt = 0;
    // Line widths and marker sizes stay at least one pixel, however small the scale.
    const auto laenge = [&](SInt32 l) { return std::max(1, Wpglaenge(s, l)); };
    for (SInt64 pos = s.start; pos < f.laenge;) {
        const Wpgsatz r = Wpgsatzlesen(f, pos);
        const SInt64 p = r.daten;
        const SInt64 satzende = std::min(f.laenge, r.daten + r.laenge);
        // Reads up to n points of four bytes each and stops at the last one that lies wholly in
        // the record. A negative count gives an empty list, so callers must be ready for fewer
        // points than announced.
        const auto punkteholen = [&](SInt64 von, SInt64 n) {
            std::vector<Wpgpunkt> punkte;
            for (SInt64 i = 0; i < n && von + 4 * i + 4 <= satzende; ++i)
                punkte.push_back(Wpgabbilden(s, f.s16(von + 4 * i), f.s16(von + 4 * i + 2)));
            return punkte;
        };
        // The end record stops the walk; whatever follows it in the file is not read.
        if (r.typ == 16) break;
        switch (r.typ) {
            case 1:
                s.fuellstil = f.byte(p);
                s.fuellfarbe = f.byte(p + 1);
                break;
            case 2:
                s.linienstil = f.byte(p);
                s.linienfarbe = f.byte(p + 1);
                s.linienbreite = std::min(laenge(f.s16(p + 2)), 1000);
                break;
            case 3:
                s.markentyp = f.byte(p);
                s.markenfarbe = f.byte(p + 1);
                s.markengroesse = std::min(laenge(f.s16(p + 2)), 1000);
                break;
            case 4:
                for (const Wpgpunkt& q : punkteholen(p + 2, f.s16(p))) Wpgmarkezeichnen(s, q.x, q.y);
                break;
            case 5: {
                if (!Wpglinienstift(s)) break;
                const Wpgpunkt a = Wpgabbilden(s, f.s16(p), f.s16(p + 2)), b = Wpgabbilden(s, f.s16(p + 4), f.s16(p + 6));
                MoveTo(a.x, a.y);
                LineTo(b.x, b.y);
                break;
            }
            case 6: {
                const std::vector<Wpgpunkt> punkte = punkteholen(p + 2, f.s16(p));
                if (punkte.size() >= 2 && Wpglinienstift(s)) Wpgzug(punkte, false);
                break;
            }
            case 7: {
                const Wpgpunkt a = Wpgabbilden(s, f.s16(p), f.s16(p + 2));
                const SInt32 w = Wpglaenge(s, f.s16(p + 4)), h = Wpglaenge(s, f.s16(p + 6));
                // The record gives the lower left corner, so the height goes up from it. A corner
                // at 10,190 with width 50 and height 30 gives left 10, top 160, right 60 and
                // bottom 190.
                Rect q{Wpgkurz(a.y - h), a.x, a.y, Wpgkurz(a.x + w)};
                // Negative sizes arrive with their edges swapped, and QuickDraw treats such a
                // rectangle as empty.
                if (q.left > q.right) std::swap(q.left, q.right);
                if (q.top > q.bottom) std::swap(q.top, q.bottom);
                if (Wpgfuellung(s)) PaintRect(&q);
                if (Wpglinienstift(s)) FrameRect(&q);
                break;
            }
            case 8: Wpgflaeche(s, punkteholen(p + 2, f.s16(p)), true, true); break;
            case 9: {
                // The angles and flags are passed on as they stand; only the centre and the radii
                // are scaled.
                const Wpgpunkt m = Wpgabbilden(s, f.s16(p), f.s16(p + 2));
                Wpgellipsezeichnen(s, m.x, m.y, Wpglaenge(s, f.s16(p + 4)), Wpglaenge(s, f.s16(p + 6)), f.s16(p + 8),
                                   f.s16(p + 10), f.s16(p + 12), f.s16(p + 14));
                break;
            }
            case 11: Wpgbitmap(s, f, r); break;
            case 12: {
                const Wpgpunkt q = Wpgabbilden(s, f.s16(p + 2), f.s16(p + 4));
                Wpgtextzeichnen(s, f, p + 6, q.x, q.y, std::max(0, f.s16(p)));
                break;
            }
            case 13: Wpgtextattribute(s, f, p, s.massstab); break;
            default: break;
        }
        pos = r.daten + r.laenge;
        // A record may claim a length beyond the file's end, so the position is limited and the
        // figure does not exceed 100. The loop condition ensures that the file length is not 0.
        const SInt64 stand = std::min(pos, f.laenge) * 100 / f.laenge;
        if (stand > gezeigt) {
            gezeigt = stand;
            // The dialog must not be drawn into the image. The caller's port is therefore brought
            // back, the progress shown, and then the port saved again and the image made current.
            // This keeps the save and restore calls in pairs with those in Wpgauspacken.
            GWorldRestaurieren();
            ProzentZahlSetzen(prozent, SInt32(stand));
            GWorldRetten();
            PrvSetGWorld(s.bild->Bildgworld);
        }
    }
}

// ---- Record format 2

struct Wpg2rec {
    // The state of a format 2 drawing. A first walk without a context reads the start record and
    // counts drawable records; Wpg2auspacken then sets the scale and a second walk draws, updating
    // pen, brush and palette on its way.
    bool doppelt = false;  // 32-bit 16.16 coordinates
    // In file units with the corners sorted, so x1,y1 is the lower left one and becomes the origin
    // of the image.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // the image's rectangle
    double einheiten = 1200;                // units per inch
    double massstab = 1;
    RGBColor stift{}, pinsel{};
    double stiftbreite = 0;  // units
    bool gestartet = false;
    std::array<RGBColor, 256> palette{};
    // Set by a bitmap record and used by the bitmap data record that follows. The values are
    // pixels with y growing upwards, and bitmapda tells whether they are still waiting to be used.
    double bx1 = 0, by1 = 0, bx2 = 0, by2 = 0;  // where the next bitmap data goes (pixels)
    bool bitmapda = false;
    SInt32 zeichenbar = 0;  // records of the kinds this reader draws (measuring walk)
};

struct Wpg2leser {
    const Wpgdaten& f;
    // While a header is read, `ende` is the file's end; afterwards it is lowered to the end of the
    // record, so that a handler cannot run into the next one.
    SInt64 pos, ende;
    // The position moves on even past the end, where 0 is delivered. Loops over counted data must
    // therefore compare pos with ende themselves.
    UInt32 u8() { return pos < ende ? f.byte(pos++) : (pos++, 0u); }
    UInt32 u16() { return u8() | u8() << 8; }
    SInt32 s16() { return SInt16(UInt16(u16())); }
    UInt32 u32() { return u16() | u16() << 16; }
    // The 32-bit form is a signed number with 16 binary places: the value 0x00018000 is 1.5.
    double zahl(bool doppelt) { return doppelt ? SInt32(u32()) / 65536.0 : s16(); }
    UInt32 varint() {
        const UInt32 b = u8();
        if (b != 0xFF) return b;
        const UInt32 w = u16();
        if (!(w & 0x8000)) return w;
        return (w & 0x7FFF) << 16 | u16();
    }
};

// A colour of 8-bit components (16-bit ones in the double-precision
// records when `breit`), then an opacity that is not used.
RGBColor Wpg2farbe(Wpg2leser& l, bool breit) {
    UInt8 k[3];
    // Of a 16-bit component the high byte is kept: 0xABCD becomes 0xAB.
    for (UInt8& v : k) v = UInt8(breit ? l.u16() >> 8 : l.u8());
    // The opacity has to be read all the same, or the next entry of a colour map would start too
    // early.
    breit ? l.u16() : l.u8();
    RGBColor c;
    Rgb8bitsetzen(c, k[0], k[1], k[2]);
    return c;
}

// The object characteristics before a shape: its flags (bit 13 filled,
// 14 closed, 15 framed) and the transformation, read as an affine matrix.
struct Wpg2objekt {
    bool gefuellt = false, geschlossen = false, umrandet = false;
    // The rows are the images of the x and y units, then the translation. With m[0][0] = 2 and
    // m[2][0] = 10 an x of 5 becomes 20. Without any transformation flags the matrix leaves points
    // unchanged.
    double m[3][2] = {{1, 0}, {0, 1}, {0, 0}};
    void abbilden(double& x, double& y) const {
        // Both results are computed before either is stored, since each needs the old x and y.
        const double a = m[0][0] * x + m[1][0] * y + m[2][0], b = m[0][1] * x + m[1][1] * y + m[2][1];
        x = a, y = b;
    }
};

// The flags tell which optional fields follow, in this fixed order. Fields that are not used are
// read too, because the shape's own data starts directly after them.
Wpg2objekt Wpg2objektlesen(Wpg2leser& l) {
    Wpg2objekt o;
    const UInt32 flags = l.u16();
    o.gefuellt = flags & 0x2000;
    o.geschlossen = flags & 0x4000;
    o.umrandet = flags & 0x8000;
    if (flags & 0x80) l.u32();  // edit lock
    if (flags & 0x20) {
        // The high bit of the identifier announces a second word.
        const UInt32 id = l.u16();
        if (id & 0x8000) l.u16();
    }
    if (flags & 0x10) l.u32();  // rotation angle (the matrix holds it)
    // The two diagonal factors are present with flag 0x08 or with the rotation flag 0x10, and the
    // two others below with 0x04 or 0x10. A rotation therefore brings all four.
    if (flags & 0x18) {
        o.m[0][0] = SInt32(l.u32()) / 65536.0;
        o.m[1][1] = SInt32(l.u32()) / 65536.0;
    }
    if (flags & 0x14) {
        o.m[1][0] = SInt32(l.u32()) / 65536.0;
        o.m[0][1] = SInt32(l.u32()) / 65536.0;
    }
    if (flags & 0x02) {
        // The 16-bit value before each offset is read past; the offset itself is taken from the
        // 32-bit value in whole units.
        l.u16();
        o.m[2][0] = SInt32(l.u32());
        l.u16();
        o.m[2][1] = SInt32(l.u32());
    }
    if (flags & 0x01) l.u32(), l.u32();  // taper: not drawn
    return o;
}

void Wpg2zeichnen(CGContextRef kontext, const Wpg2rec& s, const Wpg2objekt& o, bool fuellbar) {
    const bool fuellen = o.gefuellt && fuellbar;
    if (fuellen) PrvCGSetColor(kontext, s.pinsel);
    if (o.umrandet) {
        CGContextSetRGBStrokeColor(kontext, s.stift.red / 65535.0, s.stift.green / 65535.0, s.stift.blue / 65535.0, 1);
        // A pen thinner than a pixel is drawn one pixel wide: width 1 at scale 0.5 would be 0.5
        // and becomes 1.
        CGContextSetLineWidth(kontext, std::clamp(s.stiftbreite * s.massstab, 1.0, 1000.0));
    }
    // Drawing uses up the current path, so fill and outline must go into a single call. With
    // neither wanted the path is left alone and the next CGContextBeginPath discards it.
    if (fuellen || o.umrandet)
        CGContextDrawPath(kontext, fuellen && o.umrandet ? kCGPathFillStroke : fuellen ? kCGPathFill : kCGPathStroke);
}

// Bitmap data: width, height, colour format (1, 2, 4 or 8 bits of palette
// index a pixel: formats 1 to 4), compression (0 none, 1 runs), then the
// rows, each from a whole byte. Drawn into the rectangle of the bitmap
// record before it; other colour formats are passed over.
void Wpg2bitmapdaten(Wpg2leser& l, const Wpg2rec& s, CGContextRef kontext, double hoehe) {
    const SInt64 breite = l.u16(), zeilen = l.u16();
    const UInt32 format = l.u8(), kompression = l.u8();
    if (format < 1 || format > 4 || kompression > 1 || breite < 1 || zeilen < 1 ||
        breite * zeilen > pv::graphics::MaxImagePixels())
        return;
    const int bits = format == 4 ? 8 : 1 << (format - 1);
    // Rows are rounded up to whole bytes: 10 pixels of 4 bits are 40 bits, or 5 bytes, and 3
    // pixels of 1 bit still take 1 byte.
    const SInt64 zeilenlaenge = (breite * bits + 7) / 8, groesse = zeilenlaenge * zeilen;
    // Runs repeat at most 256 units of a byte each: data that cannot fill
    // the bitmap is refused before memory is taken.
    if (groesse > (l.ende - l.pos) * (kompression ? 256 : 1)) return;
    std::vector<UInt8> daten;
    daten.reserve(std::size_t(groesse));
    if (kompression == 0) {
        while (SInt64(daten.size()) < groesse && l.pos < l.ende) daten.push_back(UInt8(l.u8()));
    } else {
        // The byte of the latest ordinary run; code 0xFD repeats it without naming it again.
        UInt8 wert = 0;
        while (SInt64(daten.size()) < groesse && l.pos < l.ende) {
            const UInt32 op = l.u8();
            const SInt64 rest = groesse - SInt64(daten.size());
            // The special codes must be tested before the ranges below, which would otherwise take
            // them. That leaves 0x80 to 0xFC for runs of 1 to 125 equal bytes and 0x00 to 0x7C for
            // 1 to 125 bytes copied as they are.
            if (op == 0x7D) {
                l.u8();  // unit size: bytes here
            } else if (op == 0x7F || op == 0xFF || op == 0xFD) {
                // The count is stored less one: 7F 09 gives ten zero bytes. It is cut to what the
                // bitmap still lacks.
                const SInt64 n = std::min<SInt64>(rest, 1 + l.u8());
                daten.insert(daten.end(), std::size_t(n), op == 0x7F ? 0 : op == 0xFF ? 255 : wert);
            } else if (op == 0xFE) {
                const SInt64 n = 1 + l.u8();
                // Without a full row to copy from, decoding ends here and the rest of the bitmap
                // is filled up below.
                if (SInt64(daten.size()) < zeilenlaenge) break;
                for (SInt64 k = 0; k < n && SInt64(daten.size()) < groesse; ++k) {
                    // The source lies exactly one row before the end of the data, and it moves
                    // along as rows are added, so each repeat copies the row just written.
                    const std::size_t von = daten.size() - std::size_t(zeilenlaenge);
                    for (SInt64 i = 0; i < zeilenlaenge && SInt64(daten.size()) < groesse; ++i)
                        daten.push_back(daten[von + std::size_t(i)]);
                }
            } else if (op == 0x7E) {
                // rows combined by exclusive or: not drawn
                return;
            } else if (op >= 0x80) {
                wert = UInt8(l.u8());
                daten.insert(daten.end(), std::size_t(std::min<SInt64>(rest, 1 + (op & 0x7F))), wert);
            } else {
                for (UInt32 k = 0; k <= op && SInt64(daten.size()) < groesse; ++k) daten.push_back(UInt8(l.u8()));
            }
        }
    }
    // Data that ended early is completed with zeros, so the missing pixels show palette entry 0
    // and the loop below can index the full size.
    daten.resize(std::size_t(groesse), 0);
    GWorldPtr zellen = nullptr;
    if (PrvNewGWorld(&zellen, SInt32(breite), SInt32(zeilen), 32, nullptr) != noErr || !zellen) return;
    {
        // The inner block ends the lock before the cells are drawn and disposed of.
        pv::bridges::GWorldLock sperre(zellen);
        auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(zellen));
        const SInt64 zeilenbytes = PrvGetRowBytes(zellen);
        for (SInt64 y = 0; y < zeilen; ++y)
            for (SInt64 x = 0; x < breite; ++x) {
                const UInt8 b = daten[std::size_t(y * zeilenlaenge + x * bits / 8)];
                // The first pixel sits in the high bits. With 4 bits, pixel 2 is the upper half of
                // byte 1 (shift 4) and pixel 3 its lower half (shift 0).
                const int index = (b >> (8 - bits - (x * bits) % 8)) & ((1 << bits) - 1);
                const RGBColor& c = s.palette[std::size_t(index)];
                UInt8* p = basis + y * zeilenbytes + 4 * x;
                // The colour components are 16-bit and their high bytes fill a pixel in the order
                // unused, red, green, blue.
                p[0] = 0, p[1] = UInt8(c.red >> 8), p[2] = UInt8(c.green >> 8), p[3] = UInt8(c.blue >> 8);
            }
    }
    const auto kurz = [](double v) { return short(std::clamp(std::round(v), -32768.0, 32767.0)); };
    // The rectangle counts rows from the top while by1 and by2 count from the bottom. In an image
    // 400 high, 100 to 250 becomes top 150 and bottom 300.
    const Rect ziel{kurz(hoehe - s.by2), kurz(s.bx1), kurz(hoehe - s.by1), kurz(s.bx2)};
    // A rectangle that rounds to no width or height is skipped.
    if (ziel.right > ziel.left && ziel.bottom > ziel.top)
        PrvCGDrawGWorld(zellen, kontext, nullptr, ziel, SInt32(hoehe), false, 1, false);
    PrvDisposeGWorld(&zellen);
}

// Walks the records; with a context draws them, else only reads the start.
void Wpg2durchgehen(const Wpgdaten& f, Wpg2rec& s, CGContextRef kontext, double hoehe) {
    // Core Graphics' y grows upwards as the file's does.
    const auto punkt = [&](const Wpg2objekt& o, double x, double y, double& px, double& py) {
        o.abbilden(x, y);
        px = (x - s.x1) * s.massstab;
        py = (y - s.y1) * s.massstab;
    };
    for (SInt64 pos = kWpgkopf; pos < f.laenge;) {
        Wpg2leser l{f, pos, f.laenge};
        l.u8();
        const UInt32 typ = l.u8();
        l.varint();
        const SInt64 n = l.varint();
        const SInt64 daten = l.pos;
        l.ende = std::min(f.laenge, daten + n);
        // The next position is fixed before any handler runs, so a handler may stop reading
        // wherever it likes. Class, type and the two lengths take at least four bytes, so the walk
        // moves forward even with empty records.
        pos = daten + n;
        if (typ == 0x02) break;
        if (typ == 0x01) {
            // A second start record ends the walk, because size and scale are already settled. For
            // the drawing walk the caller must therefore clear gestartet first.
            if (s.gestartet) break;
            const UInt32 x = l.u16();
            l.u16();
            s.einheiten = x ? x : 1200;
            const UInt32 genauigkeit = l.u8();
            // An unknown precision ends the walk before gestartet is set, and on the measuring
            // walk that makes Wpg2auspacken refuse the file.
            if (genauigkeit > 1) break;
            s.doppelt = genauigkeit == 1;
            // The four viewport values are read only to reach the image rectangle after them.
            for (int i = 0; i < 4; ++i) l.zahl(s.doppelt);  // viewport
            const double a = l.zahl(s.doppelt), b = l.zahl(s.doppelt), c = l.zahl(s.doppelt), d = l.zahl(s.doppelt);
            // The corners may come in either order; sorted, they give a width and height that are
            // not negative.
            s.x1 = std::min(a, c), s.x2 = std::max(a, c), s.y1 = std::min(b, d), s.y2 = std::max(b, d);
            s.gestartet = true;
            continue;
        }
        // Coordinates cannot be read before the start record has given their precision, so earlier
        // records are skipped.
        if (!s.gestartet) continue;
        if (!kontext) {
            // Only the record types are counted on the measuring walk, not whether their contents
            // can be drawn.
            if (typ == 0x15 || typ == 0x18 || typ == 0x19 || typ == 0x0E) ++s.zeichenbar;
            continue;
        }
        switch (typ) {
            case 0x0C: {
                const UInt32 start = l.u16(), anzahl = l.u16();
                // The loop stops at the last palette entry and at the record's end, so entries
                // missing from the record keep their colour.
                for (UInt32 i = 0; i < anzahl && start + i < 256 && l.pos < l.ende; ++i)
                    s.palette[start + i] = Wpg2farbe(l, false);
                break;
            }
            case 0x1B: {
                const Wpg2objekt o = Wpg2objektlesen(l);
                // The values are read into variables first, because C++ does not fix the order in
                // which the arguments of a call are evaluated.
                const double fa = l.zahl(s.doppelt), fb = l.zahl(s.doppelt);
                const double fc = l.zahl(s.doppelt), fd = l.zahl(s.doppelt);
                double a = 0, b = 0, c = 0, d = 0;
                punkt(o, fa, fb, a, b);
                punkt(o, fc, fd, c, d);
                s.bx1 = std::min(a, c), s.bx2 = std::max(a, c), s.by1 = std::min(b, d), s.by2 = std::max(b, d);
                s.bitmapda = true;
                break;
            }
            case 0x0E:
                if (s.bitmapda) Wpg2bitmapdaten(l, s, kontext, hoehe);
                // A rectangle serves one data record. Further data without a new bitmap record is
                // not drawn.
                s.bitmapda = false;
                break;
            case 0x25: s.stift = Wpg2farbe(l, false); break;
            case 0x26: s.stift = Wpg2farbe(l, s.doppelt); break;
            case 0x31:
            case 0x32:
                // The colour is read when the leading byte is 0; with another value the brush
                // stays as it was.
                if (l.u8() == 0) s.pinsel = Wpg2farbe(l, typ == 0x32 && s.doppelt);
                break;
            case 0x2B: s.stiftbreite = l.u16(); break;
            // This form has 8 binary places: 640 is a width of 2.5 units.
            case 0x2C: s.stiftbreite = l.u32() / 256.0; break;
            case 0x15: {
                const Wpg2objekt o = Wpg2objektlesen(l);
                const UInt32 anzahl = l.u16();
                CGContextBeginPath(kontext);
                // The count is not relied on alone; the points end with the record's data.
                for (UInt32 i = 0; i < anzahl && l.pos < l.ende; ++i) {
                    double x = 0, y = 0;
                    const double fx = l.zahl(s.doppelt), fy = l.zahl(s.doppelt);
                    punkt(o, fx, fy, x, y);
                    // A path must begin with a move, so the first point is treated apart.
                    if (i == 0) CGContextMoveToPoint(kontext, x, y);
                    else CGContextAddLineToPoint(kontext, x, y);
                }
                if (o.geschlossen) CGContextClosePath(kontext);
                Wpg2zeichnen(kontext, s, o, true);
                break;
            }
            case 0x18: {
                const Wpg2objekt o = Wpg2objektlesen(l);
                double a = 0, b = 0, c = 0, d = 0;
                const double fa = l.zahl(s.doppelt), fb = l.zahl(s.doppelt);
                const double fc = l.zahl(s.doppelt), fd = l.zahl(s.doppelt);
                punkt(o, fa, fb, a, b);
                punkt(o, fc, fd, c, d);
                CGContextBeginPath(kontext);
                CGContextMoveToPoint(kontext, a, b);
                CGContextAddLineToPoint(kontext, c, b);
                CGContextAddLineToPoint(kontext, c, d);
                CGContextAddLineToPoint(kontext, a, d);
                CGContextClosePath(kontext);
                Wpg2zeichnen(kontext, s, o, true);
                break;
            }
            case 0x19: {
                const Wpg2objekt o = Wpg2objektlesen(l);
                const double fx = l.zahl(s.doppelt), fy = l.zahl(s.doppelt);
                const double rx = std::fabs(l.zahl(s.doppelt) * s.massstab), ry = std::fabs(l.zahl(s.doppelt) * s.massstab);
                const double ix = l.zahl(s.doppelt), iy = l.zahl(s.doppelt), ex = l.zahl(s.doppelt),
                             ey = l.zahl(s.doppelt);
                double cx = 0, cy = 0;
                punkt(o, fx, fy, cx, cy);
                // Written as a negated comparison so that it also catches values that are not
                // numbers. The scaling below divides by rx and must not be reached with 0.
                if (!(rx > 0) || !(ry > 0) || rx > 1e6 || ry > 1e6) break;
                CGContextBeginPath(kontext);
                // Equal start and end points stand for the full ellipse.
                if (ix == ex && iy == ey) {
                    CGContextSaveGState(kontext);
                    CGContextTranslateCTM(kontext, cx, cy);
                    // A circle of radius rx is squeezed in y to make the ellipse. The
                    // transformation is needed only while the path is built; restoring the state
                    // before drawing keeps the points already in the path but leaves the pen
                    // undistorted.
                    CGContextScaleCTM(kontext, 1, ry / rx);
                    CGContextAddArc(kontext, 0, 0, rx, 0, 2 * 3.14159265358979, 0);
                    CGContextClosePath(kontext);
                    CGContextRestoreGState(kontext);
                    Wpg2zeichnen(kontext, s, o, true);
                } else {
                    // An open arc from the start point to the end point,
                    // counter-clockwise, stroked.
                    const double a0 = std::atan2(iy * rx, ix * ry), a1 = std::atan2(ey * rx, ex * ry);
                    CGContextSaveGState(kontext);
                    CGContextTranslateCTM(kontext, cx, cy);
                    CGContextScaleCTM(kontext, 1, ry / rx);
                    CGContextAddArc(kontext, 0, 0, rx, a0, a1, 0);
                    CGContextRestoreGState(kontext);
                    Wpg2objekt offen = o;
                    // An open arc loses its fill in a copy of the object; a closed one is joined
                    // by a straight line from end to start.
                    if (!o.geschlossen) offen.gefuellt = false;
                    else CGContextClosePath(kontext);
                    Wpg2zeichnen(kontext, s, offen, true);
                }
                break;
            }
            default: break;
        }
    }
}

bool Wpg2auspacken(Bildrec* bild, const Wpgdaten& f, const Str255& dateiname, SInt32 modus,
                   Prozentdialogrec* prozent) {
    Wpg2rec s;
    // Without a context this walk finds the image rectangle and the number of drawable records;
    // nothing is allocated until both have been checked.
    Wpg2durchgehen(f, s, nullptr, 0);
    double w = s.x2 - s.x1, h = s.y2 - s.y1;
    // The comparisons also reject a rectangle without area, by which the scale below would have to
    // divide.
    if (!s.gestartet || !(w > 0) || !(h > 0)) {
        ALRTOK(pv::cgmwpg::kMeldungunlesbar, dateiname, Str255(), modus);
        return false;
    }
    // A drawing of none of the record kinds drawn here (text, curves,
    // groups and the like only) would be a blank picture: it is refused
    // with its reason.
    if (s.zeichenbar == 0) {
        ALRTOK(kWpgmeldunggrund, dateiname, Str255(kWpg2nichtsgrund), modus);
        return false;
    }
    const Parameterrec& par = pv::prefs::Settings();
    const double W = pv::cgmwpg::Importbreite(par), H = pv::cgmwpg::Importhoehe(par);
    // Reduces but does not enlarge. A drawing of 12000 by 6000 units with limits 800 and 600 takes
    // the smaller factor, 800 / 12000, and becomes 800 by 400 pixels.
    s.massstab = std::min({1.0, W / w, H / h});
    // A very narrow drawing could round to 0 pixels, so each side is at least 1.
    bild->Bildbreite = std::max<SInt32>(1, SInt32(std::lround(w * s.massstab)));
    bild->Bildhoehe = std::max<SInt32>(1, SInt32(std::lround(h * s.massstab)));
    bild->Bildtiefe = 32;
    pv::cgmwpg::Infotitel(prozent, pv::cgmwpg::kTextwpgzeichnen);
    Zaehler_starten(bild);
    if (pv::cgmwpg::Bildpuffermachen(bild, dateiname, modus) != noErr) {
        // The timer was started above and has to be stopped on this way out as well.
        Zaehler_stoppen(bild);
        return false;
    }
    PrvEraseWhiteGWorld(bild->Bildgworld);
    {
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        CGContextRef kontext = PrvCreateGWorldContext(bild->Bildgworld, false, nullptr, false);
        if (kontext) {
            // The drawing walk reads the start record again, and it would stop at it if the mark
            // from the first walk were still set.
            s.gestartet = false;
            Wpg2durchgehen(f, s, kontext, bild->Bildhoehe);
            PrvReleaseContext(&kontext);
        }
    }
    pv::cgmwpg::Textholen(pv::cgmwpg::kTextwpgformat, bild->Formatname);
    bild->Formatcode = FourCC("WPGf");
    Zaehler_stoppen(bild);
    return true;
}

}  // namespace

Boolean Wpgauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, Str63& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent, bool& abgebrochen) {
    // The header fields below can be read only if the 16 bytes are there. This return and the next
    // two give no message and leave abgebrochen alone.
    if (!bild || !puffer || laenge < kWpgkopf) return false;
    const Wpgdaten f{reinterpret_cast<const UInt8*>(puffer), laenge};
    if ((UInt32(f.byte(0)) << 24 | UInt32(f.byte(1)) << 16 | UInt32(f.byte(2)) << 8 | f.byte(3)) != kWpgmagie)
        return false;
    const Str255 name(dateiname.view());
    Str255 endung;
    Endunguppercaseholen(name, endung);
    if (endung != "WPG") return false;
    const UInt32 start = f.lang(4);
    // Both walks begin directly behind the 16-byte header, so a file whose records start elsewhere
    // is refused with a message.
    if (start != UInt32(kWpgkopf)) {
        ALRTOK(pv::cgmwpg::kMeldungunlesbar, name, Str255(), modus);
        abgebrochen = true;
        return false;
    }
    // The major version selects the record format; every value other than 2 is read as format 1.
    if (f.byte(10) == 2) {
        const bool ok = Wpg2auspacken(bild, f, name, modus, prozent);
        if (!ok) abgebrochen = true;
        return ok;
    }
    Wpgrec s;
    s.bild = bild;
    pv::cgmwpg::Infotitel(prozent, pv::cgmwpg::kTextwpgmessen);
    Zaehler_starten(bild);
    const SInt32 rahmen = Wpgrahmenbestimmen(s, f);
    // Result 1 returns without a message and without setting abgebrochen; result 2 reports the
    // file as unreadable and sets it.
    if (rahmen != 0) {
        Zaehler_stoppen(bild);
        if (rahmen == 2) {
            ALRTOK(pv::cgmwpg::kMeldungunlesbar, name, Str255(), modus);
            abgebrochen = true;
        }
        return false;
    }
    // Only the exact counts 2, 4 and 16 give a smaller depth. A map of 20 colours, like one of 8,
    // takes 8 bits.
    const SInt16 tiefe = s.farbanzahl == 2 ? 1 : s.farbanzahl == 4 ? 2 : s.farbanzahl == 16 ? 4 : 8;
    bild->Bildtiefe = tiefe;
    Achtbitpalettebearbeiten(tiefe, bild->Bildpalette);
    pv::cgmwpg::Infotitel(prozent, pv::cgmwpg::kTextwpgzeichnen);
    Prozentbalkenzeichnen(prozent, false);
    Boolean ok = false;
    if (pv::cgmwpg::Bildpuffermachen(bild, name, modus) != noErr) {
        abgebrochen = true;
    } else {
        PrvEraseWhiteGWorld(bild->Bildgworld);
        // The lock has to hold as long as Wpgabspielen runs, since Wpgbitmap writes through the
        // buffer's address.
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        pv::cgmwpg::Textholen(pv::cgmwpg::kTextwpgformat, bild->Formatname);
        // The caller's port is saved before the image becomes current. Wpgabspielen relies on this
        // when it switches back to show its progress.
        GWorldRetten();
        PrvSetGWorld(bild->Bildgworld);
        Wpgabspielen(s, f, prozent);
        // Pen size and pattern belong to the port, so they are reset while the image is still
        // current, before the caller's port returns.
        PenNormal();
        GWorldRestaurieren();
        ok = true;
        bild->Formatcode = FourCC("WPGf");
    }
    Zaehler_stoppen(bild);
    return ok;
}
