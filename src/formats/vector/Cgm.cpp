// Computer Graphics Metafiles in the binary encoding: a stream of elements,
// each a big-endian command header (class in bits 15-12, id in bits 11-5,
// parameter length in bits 4-0, 31 marking the long form of 15-bit
// partitions) and its parameters padded to an even length.
//
// Two passes over the elements: the first collects the precisions, the
// colours and the extent of what is drawn (in virtual device coordinates),
// and decides the image size within the metafile import limits; the second
// draws into a white 32-bit buffer through a Core Graphics context and lists
// the elements it does not draw in the image's comment.
//
// An element's parameters are gathered first (the partitions of a long
// element joined, nothing beyond the file's end): its values are read from
// them, and a value past their end reads as 0, so a damaged element never
// reads outside the file and never stops the walk.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvCoreGraphics.h"
#include "bridges/PrvGWorld.h"
#include "formats/vector/CgmWpgShared.h"
#include "formats/vector/VectorReaders.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/InternalFonts.h"
#include "foundation/Offscreen.h"
#include "foundation/Palettes.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Strings.h"
#include "metadata/Comments.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"

namespace {

// Upper limit on the distinct element codes kept for the image comment; Cgmunbekannt drops what
// comes after.
constexpr SInt32 kCgmmaxunbekannt = 100;
constexpr SInt32 kCgmmaxfarbtabelle = 65536;  // colour table entries kept
// The extent starts inside out, minimum at +32000 and maximum at -32000, so the first point within
// that range sets all four sides. Four untouched values mean that nothing was measured.
constexpr double kCgmstartausdehnung = 32000.0;
// Most cells per side in a cell array, the largest value a 16-bit QuickDraw coordinate holds.
constexpr SInt32 kCgmseitenmax = 32767;
constexpr double kCgmmessgroesse = 256;
constexpr double kCgmtextmax = 4000;  // largest text size drawn

// A colour already scaled to 8 bits a component. The defaults make black, which is what gaps in a
// grown colour table hold.
struct Cgmfarbe {
    UInt8 r = 0, g = 0, b = 0;
};

// One element: header fields and its parameters.
struct Cgmelement {
    // `rohlaenge` is the bare length field, 0 to 31. For a long element it stays 31 and says
    // nothing about the size of `daten`.
    SInt32 klasse = 0, id = 0, rohlaenge = 0;
    std::vector<UInt8> daten;
    std::size_t lese = 0;  // read position in daten
    // May lie beyond the file's end when the last element is cut off, so the walks test it against
    // the length before they read on.
    SInt64 naechstes = 0;  // file position of the next element
};

// State shared by both passes. The first fills precisions, extent, offset and scale. The second
// resets the drawing attributes but takes the precisions as the first pass left them, since it
// does not read those elements again.
struct Cgmrec {
    // precisions (bits) and forms
    SInt32 vdctyp = 0;
    // Stays false when the file declares no coordinate type. Then a setting may choose real
    // coordinates, and a note goes into the image comment.
    bool vdctypgesehen = false;
    SInt32 ganzgenau = 16;
    // Form 0 is floating point, any other fixed point. The default widths of 9 and 23 add up to 32
    // bits, so an undeclared real is read as a 4-byte float.
    SInt32 reellform = 0, reellganz = 9, reellbruch = 23;
    // Zero here and in the three fields below means undeclared; Cgmvdcgenauigkeit replaces it with
    // the general precision.
    SInt32 vdcganzgenau = 0;
    SInt32 vdcreellform = 0, vdcreellganz = 0, vdcreellbruch = 0;
    SInt32 indexgenau = 16;
    SInt32 farbgenau = 8;
    SInt32 farbindexgenau = 8;
    // One range serves all three components.
    SInt32 farbmin = 0, farbmax = 255;
    SInt32 farbwahl = 0;
    // drawing attributes
    RGBColor linienfarbe{}, markenfarbe{}, textfarbe{}, fuellfarbe{}, kantenfarbe{};
    SInt32 innenstil = 1, kantensichtbar = 0;
    double zeichenhoehe = 12;
    SInt32 hausrichtung = 0, vausrichtung = 0;
    // mapping
    double versatzx = 0, versatzy = 0, massstab = 1;
    double maxx = -kCgmstartausdehnung, maxy = -kCgmstartausdehnung;
    double minx = kCgmstartausdehnung, miny = kCgmstartausdehnung;
    std::vector<Cgmfarbe> farbtabelle;
    // Codes as class << 8 | id, each once, in order of first appearance.
    std::vector<SInt32> unbekannt;
    // Entries 0 and 1 are white and black from the start, so collected colours go in from 2.
    SInt32 farbanzahl = 2;  // image palette entries in use
    Bildrec* bild = nullptr;
};

// ---- Elements

UInt32 Cgmwort(const UInt8* d, SInt64 o) { return UInt32(d[o]) << 8 | d[o + 1]; }

// Reads the element at `pos`; false when no header fits before the end.
bool Cgmelementlesen(const UInt8* d, SInt64 laenge, SInt64 pos, Cgmelement& e) {
    if (pos + 2 > laenge) return false;
    UInt32 w = Cgmwort(d, pos);
    pos += 2;
    if (w == 0) {  // a zero word is passed over once
        if (pos + 2 > laenge) return false;
        w = Cgmwort(d, pos);
        pos += 2;
    }
    // The word 0x4028 splits into class 4, id 1 and length 8: with 16-bit integers, a polyline of
    // two points.
    e.klasse = SInt32(w >> 12);
    e.id = SInt32((w >> 5) & 0x7F);
    e.rohlaenge = SInt32(w & 0x1F);
    e.daten.clear();
    e.lese = 0;
    const auto anhaengen = [&](SInt64 von, SInt64 n) {
        // Clipping happens here for both forms: a range that crosses the end is shortened, and one
        // that starts beyond it adds nothing.
        const SInt64 bis = std::min(laenge, von + n);
        if (bis > von) e.daten.insert(e.daten.end(), d + von, d + bis);
    };
    if (e.rohlaenge < 31) {
        anhaengen(pos, e.rohlaenge);
        // The padding byte is skipped but not kept in `daten`: 5 bytes of parameters move the
        // position by 6.
        e.naechstes = pos + e.rohlaenge + (e.rohlaenge & 1);
        return true;
    }
    for (;;) {
        // With no room for another partition header the walk ends after this element, yet what was
        // gathered is still handed out.
        if (pos + 2 > laenge) {
            pos = laenge;
            break;
        }
        // The top bit says that another partition follows, the other 15 give the byte count:
        // 0x8100 is 256 bytes with more to come. Even an empty partition moves on by two bytes, so
        // the loop ends.
        const UInt32 teil = Cgmwort(d, pos);
        const SInt64 n = teil & 0x7FFF;
        anhaengen(pos + 2, n);
        pos += 2 + n + (n & 1);
        if (!(teil & 0x8000)) break;
    }
    e.naechstes = pos;
    return true;
}

// The comparison keeps the unsigned subtraction from wrapping.
std::size_t Cgmrest(const Cgmelement& e) { return e.lese < e.daten.size() ? e.daten.size() - e.lese : 0; }

// Past the end the read position stays put and 0 comes back, so the readers built on this need no
// length checks of their own.
UInt8 Cgmbyte(Cgmelement& e) {
    if (e.lese < e.daten.size()) return e.daten[e.lese++];
    return 0;
}

// Bytes of a value of `bits` bits: 1 to 4.
SInt32 Cgmbytes(SInt32 bits) { return std::clamp(bits / 8, 1, 4); }

// Big-endian. Widths go down to whole bytes, so 12 bits read one byte, and an absurd width from
// the file still reads between one and four.
UInt32 Cgmohnevorzeichen(Cgmelement& e, SInt32 bits) {
    UInt32 v = 0;
    for (SInt32 i = 0, n = Cgmbytes(bits); i < n; ++i) v = v << 8 | Cgmbyte(e);
    return v;
}

// Flipping the sign bit and subtracting it extends the sign: the byte 0xFF becomes 0x7F, then 127
// - 128 = -1. Four-byte values are cast directly, because the subtraction could overflow for them.
SInt32 Cgmmitvorzeichen(Cgmelement& e, SInt32 bits) {
    const SInt32 n = Cgmbytes(bits);
    const UInt32 v = Cgmohnevorzeichen(e, bits);
    if (n == 4) return SInt32(v);
    const UInt32 vorzeichen = UInt32(1) << (8 * n - 1);
    return SInt32(v ^ vorzeichen) - SInt32(vorzeichen);
}

// Unsigned, so 0xFFFF gives 65535 and not -1. Meant for enumerations and widths, whose size does
// not follow the integer precision.
SInt32 Cgmwert16(Cgmelement& e) { return SInt32(Cgmohnevorzeichen(e, 16)); }

// A real of the given form and widths.
double Cgmreelllesen(Cgmelement& e, SInt32 form, SInt32 ganz, SInt32 bruch) {
    // Fixed point: a signed whole part plus an unsigned fraction. With 16 bits each, -1 and 0x8000
    // give -1 + 0.5 = -0.5.
    if (form != 0) {
        const double g = Cgmmitvorzeichen(e, ganz);
        const double b = Cgmohnevorzeichen(e, bruch);
        return g + b / (Cgmbytes(bruch) == 2 ? 65536.0 : 4294967295.0);
    }
    // The bytes are first put together as a big-endian number and then copied bit for bit, so
    // 0x3F800000 becomes 1.0. Widths that do not add up to 32 take the 8-byte path. Infinities and
    // NaN turn into 0 here, before they can reach the extent or the mapping.
    if (ganz + bruch == 32) {
        const UInt32 v = Cgmohnevorzeichen(e, 32);
        float f;
        std::memcpy(&f, &v, 4);
        return std::isfinite(f) ? f : 0.0;
    }
    UInt64 v = 0;
    for (int i = 0; i < 8; ++i) v = v << 8 | Cgmbyte(e);
    double f;
    std::memcpy(&f, &v, 8);
    return std::isfinite(f) ? f : 0.0;
}

double Cgmreallesen(Cgmelement& e, const Cgmrec& s) { return Cgmreelllesen(e, s.reellform, s.reellganz, s.reellbruch); }

// Undeclared VDC precisions take the general ones.
void Cgmvdcgenauigkeit(Cgmrec& s) {
    // The first measured element with coordinates settles the undeclared widths for good; a later
    // change of the general precision no longer reaches them, while a later VDC precision element
    // still overwrites them.
    if (s.vdcganzgenau == 0) s.vdcganzgenau = s.ganzgenau;
    if (s.vdcreellganz == 0 && s.vdcreellbruch == 0) {
        s.vdcreellform = s.reellform;
        s.vdcreellganz = s.reellganz;
        s.vdcreellbruch = s.reellbruch;
    }
}

double Cgmvdclesen(Cgmelement& e, const Cgmrec& s) {
    // The fallbacks here and in the next line cover a record whose VDC precisions were never
    // settled; being const, it cannot be filled in at this point.
    if (s.vdctyp == 0) return Cgmmitvorzeichen(e, s.vdcganzgenau ? s.vdcganzgenau : s.ganzgenau);
    if (s.vdcreellganz == 0 && s.vdcreellbruch == 0) return Cgmreallesen(e, s);
    return Cgmreelllesen(e, s.vdcreellform, s.vdcreellganz, s.vdcreellbruch);
}

struct Cgmpunkt {
    double x = 0, y = 0;
};

// The order of the two reads matters, as x comes first in the data.
Cgmpunkt Cgmpunktlesen(Cgmelement& e, const Cgmrec& s) {
    Cgmpunkt p;
    p.x = Cgmvdclesen(e, s);
    p.y = Cgmvdclesen(e, s);
    return p;
}

SInt32 Cgmvdcbytes(const Cgmrec& s) {
    if (s.vdctyp == 0) return Cgmbytes(s.vdcganzgenau);
    if (s.vdcreellform == 0 && s.vdcreellganz + s.vdcreellbruch != 32) return 8;
    return Cgmbytes(s.vdcreellganz) + Cgmbytes(s.vdcreellbruch);
}

// Whole points only: with 16-bit integers 10 bytes make 10 / 2 / 2 = 2 points, and the last two
// bytes are ignored.
std::size_t Cgmpunktanzahl(const Cgmelement& e, const Cgmrec& s) {
    return e.daten.size() / std::size_t(Cgmvdcbytes(s)) / 2;
}

// One component scaled to 0-255 by the colour value extent; an empty
// extent takes the full range of the precision.
UInt8 Cgmkomponente(UInt32 v, const Cgmrec& s, SInt32 bits) {
    SInt64 lo = s.farbmin, hi = s.farbmax;
    // The declared extent applies only to values of the general colour precision, so cells with a
    // width of their own take the full range too. Either way hi ends up above lo, and the division
    // below never divides by zero.
    if (hi <= lo || bits != s.farbgenau) lo = 0, hi = (SInt64(1) << (8 * Cgmbytes(bits))) - 1;
    // Computed in 64 bits, as a 32-bit component times 255 would overflow. With an extent of 16 to
    // 240 the value 128 gives 112 * 255 / 224 = 127; values outside the extent end at 0 or 255.
    return UInt8(std::clamp<SInt64>((SInt64(v) - lo) * 255 / (hi - lo), 0, 255));
}

// One statement per component fixes the order of the reads. As arguments of a single call they
// could be evaluated in any order and the colours would swap.
Cgmfarbe Cgmfarbelesen(Cgmelement& e, const Cgmrec& s) {
    Cgmfarbe f;
    f.r = Cgmkomponente(Cgmohnevorzeichen(e, s.farbgenau), s, s.farbgenau);
    f.g = Cgmkomponente(Cgmohnevorzeichen(e, s.farbgenau), s, s.farbgenau);
    f.b = Cgmkomponente(Cgmohnevorzeichen(e, s.farbgenau), s, s.farbgenau);
    return f;
}

RGBColor Cgmrgb(const Cgmfarbe& f) {
    RGBColor c;
    Rgb8bitsetzen(c, f.r, f.g, f.b);
    return c;
}

// An index beyond the table gives a middle grey. Until the file has set a table, this is the
// answer for every index.
Cgmfarbe Cgmindexfarbe(const Cgmrec& s, UInt32 index) {
    if (index < s.farbtabelle.size()) return s.farbtabelle[index];
    return Cgmfarbe{127, 127, 127};
}

// A colour specifier: an index when fewer bytes than a direct colour are
// left, otherwise a direct colour.
RGBColor Cgmfarbangabelesen(Cgmelement& e, const Cgmrec& s) {
    // With 8-bit components one or two bytes left mean an index, three or more a direct colour.
    // The file's colour selection mode is not asked here; it only decides for cell arrays.
    if (Cgmrest(e) < std::size_t(3 * Cgmbytes(s.farbgenau)))
        return Cgmrgb(Cgmindexfarbe(s, Cgmohnevorzeichen(e, s.farbindexgenau)));
    return Cgmrgb(Cgmfarbelesen(e, s));
}

// A string: a count byte (255: a 16-bit count follows), then the bytes.
Str255 Cgmstringlesen(Cgmelement& e) {
    SInt32 n = Cgmbyte(e);
    // Only the low 15 bits of the long count are used as a length.
    if (n == 255) n = SInt32(Cgmohnevorzeichen(e, 16) & 0x7FFF);
    std::string t;
    // Characters after the 255th are read but dropped, since a Str255 holds no more. A count
    // larger than the data ends with the data.
    for (SInt32 i = 0; i < n && Cgmrest(e) > 0; ++i) {
        const char c = char(Cgmbyte(e));
        if (t.size() < 255) t += c;
    }
    return Str255(t);
}

// ---- Measuring

void Cgmausdehnen(Cgmrec& s, double x, double y) {
    // One infinite or undefined coordinate would spoil the extent, and with it the scale of the
    // whole drawing.
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    s.minx = std::min(s.minx, x);
    s.miny = std::min(s.miny, y);
    s.maxx = std::max(s.maxx, x);
    s.maxy = std::max(s.maxy, y);
}

// Adds a colour to the image palette unless it is already there. A full palette of 256 entries
// drops further colours without notice.
void Cgmpalettefarbe(Cgmrec& s, const Cgmfarbe& f) {
    RGBColor* p = s.bild->Bildpalette;
    const RGBColor c = Cgmrgb(f);
    for (SInt32 i = 0; i < s.farbanzahl; ++i)
        if (p[i].red == c.red && p[i].green == c.green && p[i].blue == c.blue) return;
    if (s.farbanzahl >= 256) return;
    p[s.farbanzahl++] = c;
}

// The box of a text at (x, y) in the interface font at the character height.
void Cgmtextrahmen(Cgmrec& s, double x, double y, const Str255& text) {
    // Measured at a size of at most kCgmmessgroesse and scaled, so that a
    // huge character height costs no huge glyphs.
    const double groesse = std::clamp(std::fabs(s.zeichenhoehe), 1.0, 1.0e9);
    const double gemessen = std::min(groesse, kCgmmessgroesse);
    // Divided by the rounded size, because TextSize takes whole points only. A height of 1000 is
    // measured at 256 and scaled by 1000 / 256 = 3.9; a height of 12 is measured as it is, with a
    // factor of 1.
    const double f = groesse / std::round(gemessen);
    Genevasetzen();
    TextSize(short(std::lround(gemessen)));
    TextFace(0);
    FontInfo fi{};
    GetFontInfo(&fi);
    // The width gets a tenth more than measured, as a reserve for the drawn text.
    const double a = fi.ascent * f, d = fi.descent * f, w = 1.1 * StringWidth(text) * f;
    double x0 = x, y0 = y;
    // 2 centres the box on x, 3 lets it end there; other values start it at x.
    if (s.hausrichtung == 2) x0 = x - w / 2;
    else if (s.hausrichtung == 3) x0 = x - w;
    if (s.vausrichtung == 1 || s.vausrichtung == 2) y0 = y + a;
    else if (s.vausrichtung == 3) y0 = y + a / 2;
    Cgmausdehnen(s, x0, y0 - d);
    Cgmausdehnen(s, x0 + w, y0 + a);
    // Font and size belong to the current port and outlast this call, so they are set again after
    // measuring.
    TextSize(12);
    Systemfontsetzen();
}

// The measuring pass. It must run before Cgmabspielen, which depends on the precisions, offset,
// scale and image height found here. Returns false, after an alert, when no element gave an
// extent.
bool Cgmrahmenbestimmen(const UInt8* d, SInt64 laenge, Cgmrec& s, const Str255& dateiname, SInt32 modus) {
    Paletteloeschen(s.bild->Bildpalette);
    Rgb8bitsetzen(s.bild->Bildpalette[0], 255, 255, 255);
    Rgb8bitsetzen(s.bild->Bildpalette[1], 0, 0, 0);
    s.farbanzahl = 2;
    s.zeichenhoehe = 12;
    Cgmelement e;
    for (SInt64 pos = 0; pos < laenge && Cgmelementlesen(d, laenge, pos, e); pos = e.naechstes) {
        // Class and id in one number, so that 0x0401 is class 4, id 1. Both passes and the list of
        // undrawn elements use this form.
        const SInt32 code = e.klasse << 8 | e.id;
        // Class 0, id 2 ends the metafile; anything after it is ignored in both passes.
        if (code == 0x0002) break;
        // Only direct colours go into the palette here. An index brings no colour of its own; the
        // table's colours are collected with 0x0522.
        const auto farbe = [&] {
            if (Cgmrest(e) >= std::size_t(3 * Cgmbytes(s.farbgenau))) Cgmpalettefarbe(s, Cgmfarbelesen(e, s));
        };
        switch (code) {
            case 0x0103:
                s.vdctyp = Cgmwert16(e);
                s.vdctypgesehen = true;
                break;
            case 0x0104: s.ganzgenau = Cgmwert16(e); break;
            case 0x0105:
                s.reellform = Cgmwert16(e);
                s.reellganz = Cgmwert16(e);
                s.reellbruch = Cgmwert16(e);
                // Without a declared coordinate type, a real precision element together with this
                // setting switches to real coordinates. A declaration that comes later still
                // overrides the guess.
                if (!s.vdctypgesehen && pv::prefs::Settings().Opencgmnumberformat == 1) s.vdctyp = 1;
                break;
            case 0x0106: s.indexgenau = Cgmwert16(e); break;
            case 0x0107: s.farbgenau = Cgmwert16(e); break;
            case 0x0108: s.farbindexgenau = Cgmwert16(e); break;
            case 0x010A: {
                // Six values, three for the minimum and three for the maximum. Only the last of
                // each three is kept, but the others must be read to get there. The cap keeps the
                // cast to a signed number from turning negative.
                Cgmohnevorzeichen(e, s.farbgenau);
                Cgmohnevorzeichen(e, s.farbgenau);
                s.farbmin = SInt32(std::min<UInt32>(Cgmohnevorzeichen(e, s.farbgenau), 0x7FFFFFFF));
                Cgmohnevorzeichen(e, s.farbgenau);
                Cgmohnevorzeichen(e, s.farbgenau);
                s.farbmax = SInt32(std::min<UInt32>(Cgmohnevorzeichen(e, s.farbgenau), 0x7FFFFFFF));
                break;
            }
            case 0x0202: s.farbwahl = Cgmwert16(e); break;
            case 0x0206:
                // The extent consists of four coordinates, so a quarter of its length is the width
                // of one: 8 bytes give 2 bytes or 16 bits, 16 bytes give 32 bits. A width already
                // known is left alone.
                if (s.vdctyp == 0 && s.vdcganzgenau == 0) s.vdcganzgenau = e.rohlaenge / 4 * 8;
                break;
            case 0x0301: s.vdcganzgenau = Cgmwert16(e); break;
            case 0x0302:
                s.vdcreellform = Cgmwert16(e);
                s.vdcreellganz = Cgmwert16(e);
                s.vdcreellbruch = Cgmwert16(e);
                break;
            case 0x0401:
            case 0x0402:
            case 0x0407: {
                // Has to come before the points are counted: an undeclared width of 0 would count
                // as one byte per coordinate.
                Cgmvdcgenauigkeit(s);
                for (std::size_t i = 0, n = Cgmpunktanzahl(e, s); i < n; ++i) {
                    const Cgmpunkt p = Cgmpunktlesen(e, s);
                    Cgmausdehnen(s, p.x, p.y);
                }
                break;
            }
            case 0x0404:
            case 0x0405: {
                Cgmvdcgenauigkeit(s);
                // 0x0405 has two coordinate values ahead of the position, which are skipped.
                if (code == 0x0405) Cgmvdclesen(e, s), Cgmvdclesen(e, s);
                const Cgmpunkt p = Cgmpunktlesen(e, s);
                // One number stands between position and string. Its width must agree with the one
                // in Cgmabspielen, or the two passes would start the string at different bytes.
                Cgmohnevorzeichen(e, code == 0x0405 ? 16 : s.ganzgenau);
                Cgmausdehnen(s, p.x, p.y);
                // Uses the character height and alignment in force at this point of the stream, so
                // the attribute elements have to be followed in this pass too.
                Cgmtextrahmen(s, p.x, p.y, Cgmstringlesen(e));
                break;
            }
            case 0x0409:
            case 0x040B: {
                // The corners of a cell array (P, Q, R) or a rectangle.
                Cgmvdcgenauigkeit(s);
                for (int i = 0; i < (code == 0x0409 ? 3 : 2); ++i) {
                    const Cgmpunkt p = Cgmpunktlesen(e, s);
                    Cgmausdehnen(s, p.x, p.y);
                }
                break;
            }
            case 0x040C: {
                Cgmvdcgenauigkeit(s);
                const Cgmpunkt p = Cgmpunktlesen(e, s);
                // A negative radius would turn the box inside out.
                const double r = std::fabs(Cgmvdclesen(e, s));
                Cgmausdehnen(s, p.x - r, p.y - r);
                Cgmausdehnen(s, p.x + r, p.y + r);
                break;
            }
            case 0x0504:
            case 0x0508:
            case 0x050E:
            case 0x0517:
            case 0x051D: farbe(); break;
            case 0x050F:
                // A VDC value: with real coordinates the height is a real.
                Cgmvdcgenauigkeit(s);
                s.zeichenhoehe = Cgmvdclesen(e, s);
                break;
            case 0x0512:
                s.hausrichtung = Cgmwert16(e);
                s.vausrichtung = Cgmwert16(e);
                break;
            case 0x0522: {
                Cgmohnevorzeichen(e, s.farbindexgenau);
                // The start index has been read, so what is left is colours: 12 bytes with 8-bit
                // components make 4 entries. The loop also stops once the palette is full.
                const SInt64 n = SInt64(Cgmrest(e)) / 3 / Cgmbytes(s.farbgenau);
                for (SInt64 i = 0; i < n && s.farbanzahl < 256; ++i) Cgmpalettefarbe(s, Cgmfarbelesen(e, s));
                break;
            }
            default: break;
        }
    }
    if (s.minx == kCgmstartausdehnung && s.miny == kCgmstartausdehnung && s.maxx == -kCgmstartausdehnung &&
        s.maxy == -kCgmstartausdehnung) {
        ALRTOK(pv::cgmwpg::kMeldungunlesbar, dateiname, Str255(), modus);
        return false;
    }
    const Parameterrec& par = pv::prefs::Settings();
    // With this setting at 0 the origin is drawn into the extent, which keeps the drawing's
    // distance from it: 100 to 500 becomes 0 to 500. Otherwise the image is cut to what is drawn.
    if (par.Openmetafileminimumsize == 0) {
        s.minx = std::min(s.minx, 0.0);
        s.miny = std::min(s.miny, 0.0);
    }
    // The offset moves the smallest coordinate to 0. Cgmabbilden adds it before scaling, so it
    // stays in file units.
    s.versatzx = -s.minx;
    s.versatzy = -s.miny;
    s.massstab = 1;
    double w = s.maxx - s.minx, h = s.maxy - s.miny;
    const double W = pv::cgmwpg::Importbreite(par), H = pv::cgmwpg::Importhoehe(par);
    // A real drawing is enlarged to the limits; one without width or
    // height keeps its size along that side.
    if (s.vdctyp == 1) {
        // Enlarging may overshoot one side, which the reductions further down take back. With
        // limits of 1000 x 1000, a 2 x 1 drawing grows to 1000 x 500, then to 2000 x 1000, and is
        // reduced to 1000 x 500; the scale ends as 500 * 2 * 0.5 = 500.
        if (w > 0 && w < W) {
            const double f = W / w;
            s.massstab *= f, w *= f, h *= f;
        }
        if (h > 0 && h < H) {
            const double f = H / h;
            s.massstab *= f, w *= f, h *= f;
        }
    }
    // Integer drawings are only ever reduced: with limits of 1000, 4000 x 1000 becomes 1000 x 250
    // at a scale of 0.25. The limited side is set to the limit itself, free of rounding errors.
    if (w > W) {
        const double f = W / w;
        s.massstab *= f, h *= f, w = W;
    }
    if (h > H) {
        const double f = H / h;
        s.massstab *= f, w *= f, h = H;
    }
    // Two pixels of margin. They also give a drawing without width or height, such as a single
    // straight line, an image of at least two pixels on that side.
    s.bild->Bildbreite = SInt32(std::lround(w)) + 2;
    s.bild->Bildhoehe = SInt32(std::lround(h)) + 2;
    return true;
}

// ---- Drawing

struct Cgmzeichner {
    // Borrowed: Cgmauspacken creates and releases it.
    CGContextRef kontext = nullptr;
    double hoehe = 0;  // image height
};

// A VDC point in pixels (column, row from the top), kept within 32 bits.
struct Cgmpixel {
    SInt32 x = 0, y = 0;
};

// Clamped before the cast, as a double outside the integer's range has no defined result. The
// limit of 1e9 also leaves room to add or subtract two such values in 32 bits, as the circle and
// cell boxes do.
SInt32 Cgmrunden(double v) { return SInt32(std::clamp(std::round(v), -1.0e9, 1.0e9)); }

// File coordinates grow upwards, rows downwards, hence the subtraction from the height. With no
// offset, a scale of 0.5 and a height of 102, the point (40, 60) lands at column 20, row 102 - 30
// = 72.
Cgmpixel Cgmabbilden(const Cgmrec& s, const Cgmpunkt& p, double hoehe) {
    return Cgmpixel{Cgmrunden((p.x + s.versatzx) * s.massstab),
                    Cgmrunden(hoehe - std::round((p.y + s.versatzy) * s.massstab))};
}

// A length is scaled without the offset, which applies to positions only.
SInt32 Cgmlaenge(const Cgmrec& s, double l) { return Cgmrunden(l * s.massstab); }

// Leaves the path in the context for the caller to stroke or fill. Rows are turned back into Core
// Graphics coordinates, whose y grows upwards.
void Cgmpfad(const Cgmzeichner& z, const std::vector<Cgmpixel>& punkte, bool schliessen) {
    CGContextBeginPath(z.kontext);
    for (std::size_t i = 0; i < punkte.size(); ++i) {
        const double x = punkte[i].x, y = z.hoehe - punkte[i].y;
        if (i == 0) CGContextMoveToPoint(z.kontext, x, y);
        else CGContextAddLineToPoint(z.kontext, x, y);
    }
    if (schliessen) CGContextClosePath(z.kontext);
}

Rect Cgmrechteck(SInt32 l, SInt32 t, SInt32 r, SInt32 b) {
    // A Rect holds 16-bit sides, so far-off coordinates stop at the limits instead of wrapping
    // round to the other side.
    const auto kurz = [](SInt32 v) { return short(std::clamp(v, -32768, 32767)); };
    Rect q{kurz(t), kurz(l), kurz(b), kurz(r)};
    // The file may name two opposite corners in any order; the drawing calls get an ordered
    // rectangle.
    if (q.left > q.right) std::swap(q.left, q.right);
    if (q.top > q.bottom) std::swap(q.top, q.bottom);
    return q;
}

void Cgmtextzeichnen(const Cgmrec& s, SInt32 x, SInt32 y, const Str255& text, const Cgmzeichner& z) {
    PrvCGSetColor(z.kontext, s.textfarbe);
    // The height is in pixels here, since the drawing pass scales it when it reads 0x050F. The
    // clamp also catches zero and negative heights.
    CGContextSelectFont(z.kontext, "Geneva", std::clamp(s.zeichenhoehe, 1.0, kCgmtextmax), kCGEncodingMacRoman);
    // Byte 0 of a Str255 is its length, the characters begin at byte 1.
    CGContextShowTextAtPoint(z.kontext, x, z.hoehe - y, reinterpret_cast<const char*>(&text[1]),
                             std::size_t(text[0]));
}

// Reads cell values bit by bit from the element's parameters.
struct Cgmbitleser {
    // Only refers to the element, which must outlive the reader. The element's own read position
    // is not moved.
    Cgmelement& e;
    std::size_t start;
    UInt64 bit = 0;  // bits read since start
    UInt32 lesen(SInt32 n) {
        UInt32 v = 0;
        for (SInt32 i = 0; i < n; ++i, ++bit) {
            // Highest bit first: with 4-bit cells the byte 0xA5 gives 10, then 5. Bits beyond the
            // data read as 0.
            const std::size_t b = start + std::size_t(bit / 8);
            const UInt32 byte = b < e.daten.size() ? e.daten[b] : 0;
            v = v << 1 | ((byte >> (7 - bit % 8)) & 1);
        }
        return v;
    }
    // True once the next bit would lie behind the data.
    bool ende() const { return start + bit / 8 >= e.daten.size(); }
    // Rounds up to a multiple of 16 bits counted from `start`: 20 goes to 32, while 32 stays.
    void wortgrenze() { bit = (bit + 15) / 16 * 16; }
};

// A cell array: nx x ny cells drawn scaled into the parallelogram's box.
void Cgmzellenzeichnen(Cgmelement& e, const Cgmrec& s, Cgmpixel P, Cgmpixel Q, Cgmpixel R, SInt64 nx, SInt64 ny,
                       SInt32 lokal, SInt32 modus, const Cgmzeichner& z) {
    // Each side is checked before the product, which keeps it small. Negative counts from a
    // damaged file end here too.
    if (nx < 1 || ny < 1 || nx > kCgmseitenmax || ny > kCgmseitenmax ||
        nx * ny > pv::graphics::MaxImagePixels())
        return;
    const bool direkt = s.farbwahl == 1;
    // A local precision above 0 takes precedence over the file's general one for colours or
    // indices.
    const SInt32 komponente = direkt ? (lokal > 0 ? lokal : s.farbgenau) : (lokal > 0 ? lokal : s.farbindexgenau);
    // `lesen` gathers into 32 bits, so a wider component would lose its upper bits.
    if (komponente < 1 || komponente > 32) return;
    // Cells that the element's data cannot describe are refused before
    // memory is taken: packed rows need all their bits, run-length rows at
    // least one run each.
    const SInt64 zellenbits = direkt ? 3 * komponente : komponente;
    const SInt64 datenbits = SInt64(Cgmrest(e)) * 8;
    // The last row is left out of the sum, so one that is cut short is still drawn, with zeros for
    // the lacking bits. 100 x 10 cells of 8 bits need 100 * 8 * 9 = 7200 bits, or 900 bytes.
    if (modus == 1 && datenbits < nx * zellenbits * (ny - 1)) return;
    // A run is a count and one colour: with 16-bit counts and 8-bit indices 24 bits a row, so 10
    // rows need at least 240.
    if (modus != 1 && datenbits < (std::clamp(s.ganzgenau, 8, 32) + zellenbits) * ny) return;
    GWorldPtr zellen = nullptr;
    if (PrvNewGWorld(&zellen, SInt32(nx), SInt32(ny), 32, nullptr) != noErr || !zellen) return;
    {
        // The inner block ends the lock before the cells are drawn and disposed of.
        pv::bridges::GWorldLock sperre(zellen);
        auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(zellen));
        const SInt64 zeilenbytes = PrvGetRowBytes(zellen);
        const auto farbe = [&](Cgmbitleser& b) {
            if (direkt) {
                Cgmfarbe f;
                f.r = Cgmkomponente(b.lesen(komponente), s, komponente);
                f.g = Cgmkomponente(b.lesen(komponente), s, komponente);
                f.b = Cgmkomponente(b.lesen(komponente), s, komponente);
                return f;
            }
            return Cgmindexfarbe(s, b.lesen(komponente));
        };
        Cgmbitleser b{e, e.lese};
        for (SInt64 r = 0; r < ny; ++r) {
            UInt8* zeile = basis + r * zeilenbytes;
            // Shared with `setzen`, which fills from here up to `bis` and leaves the counter
            // there.
            SInt64 i = 0;
            const auto setzen = [&](const Cgmfarbe& f, SInt64 bis) {
                for (; i < bis; ++i) {
                    // A 32-bit pixel is an unused byte followed by red, green and blue.
                    zeile[4 * i] = 0, zeile[4 * i + 1] = f.r, zeile[4 * i + 2] = f.g, zeile[4 * i + 3] = f.b;
                }
            };
            if (modus == 1) {
                while (i < nx) setzen(farbe(b), i + 1);
            } else {
                while (i < nx) {
                    // A run of 0 cells at the end of the data ends the row
                    // and with it the cells.
                    if (b.ende()) break;
                    // A run never leaves its row: at cell 8 of 10 a run of 5 fills two cells and
                    // the rest is dropped. A run of 0 fills nothing but uses up bits, so the loop
                    // still ends with the data.
                    const SInt64 n = b.lesen(std::clamp(s.ganzgenau, 8, 32));
                    const Cgmfarbe f = farbe(b);
                    setzen(f, std::min(nx, i + n));
                }
                // Cells for which the data gave out become white, in this row and in those after
                // it.
                if (i < nx) setzen(Cgmfarbe{255, 255, 255}, nx);
            }
            // Every row starts on a 16-bit boundary, so the unused bits of this one are skipped.
            b.wortgrenze();
        }
    }
    // The width runs from P to R, the height from P to Q. A box without area draws nothing, but
    // the cells are still disposed of below.
    const SInt32 breite = std::abs(R.x - P.x), hoehe = std::abs(Q.y - P.y);
    const SInt32 links = std::min(P.x, R.x), oben = std::min(P.y, Q.y);
    if (breite > 0 && hoehe > 0)
        PrvCGDrawGWorld(zellen, z.kontext, nullptr, Cgmrechteck(links, oben, links + breite, oben + hoehe),
                        SInt32(z.hoehe), false, 1, false);
    PrvDisposeGWorld(&zellen);
}

// Notes an undrawn element once, however often it occurs.
void Cgmunbekannt(Cgmrec& s, SInt32 code) {
    if (std::find(s.unbekannt.begin(), s.unbekannt.end(), code) != s.unbekannt.end()) return;
    if (SInt32(s.unbekannt.size()) < kCgmmaxunbekannt) s.unbekannt.push_back(code);
}

void Cgmfarbtabelle(Cgmelement& e, Cgmrec& s) {
    // A start index, then colours to the element's end. With 8-bit values, start 4 and 6 more
    // bytes set entries 4 and 5; entries 0 to 3 become black if they were not set before.
    const SInt64 start = Cgmohnevorzeichen(e, s.farbindexgenau);
    const SInt64 n = SInt64(Cgmrest(e)) / 3 / Cgmbytes(s.farbgenau);
    if (start >= kCgmmaxfarbtabelle) return;
    const SInt64 ende = std::min<SInt64>(start + n, kCgmmaxfarbtabelle);
    // Grows only, so a later element that sets a few entries keeps the others. The cap bounds the
    // memory a large index can ask for.
    if (SInt64(s.farbtabelle.size()) < ende) s.farbtabelle.resize(std::size_t(ende));
    for (SInt64 i = start; i < ende; ++i) s.farbtabelle[std::size_t(i)] = Cgmfarbelesen(e, s);
}

// The drawing pass: walks the same elements again, now with the mapping known. Each element's
// values must be read in the same order and widths as in Cgmrahmenbestimmen, or the drawing would
// not fit the measured extent.
void Cgmabspielen(const UInt8* d, SInt64 laenge, Cgmrec& s, Prozentdialogrec* prozent, CGContextRef kontext) {
    const Cgmzeichner z{kontext, double(s.bild->Bildhoehe)};
    // The measuring pass has left its last height and alignment behind, so the attributes go back
    // to their defaults before the first element.
    Rgb8bitsetzen(s.linienfarbe, 0, 0, 0);
    s.markenfarbe = s.textfarbe = s.fuellfarbe = s.kantenfarbe = s.linienfarbe;
    s.innenstil = 1;
    s.kantensichtbar = 0;
    s.zeichenhoehe = 12;
    s.hausrichtung = s.vausrichtung = 0;
    s.farbtabelle.clear();
    s.unbekannt.clear();
    // File position from which the next percent is due.
    SInt64 schwelle = 0;
    Cgmelement e;
    std::vector<Cgmpixel> punkte;
    const auto punktliste = [&] {
        punkte.clear();
        for (std::size_t i = 0, n = Cgmpunktanzahl(e, s); i < n; ++i)
            punkte.push_back(Cgmabbilden(s, Cgmpunktlesen(e, s), z.hoehe));
    };
    for (SInt64 pos = 0; pos < laenge && Cgmelementlesen(d, laenge, pos, e); pos = e.naechstes) {
        const SInt32 code = e.klasse << 8 | e.id;
        if (code == 0x0002) break;
        switch (code) {
            case 0x0207: {
                PrvCGSetColor(kontext, Cgmfarbangabelesen(e, s));
                PrvCGFillRect(kontext, Cgmrechteck(0, 0, s.bild->Bildbreite, s.bild->Bildhoehe), z.hoehe);
                break;
            }
            case 0x0401: {
                punktliste();
                // A single point makes no line.
                if (punkte.size() < 2) break;
                PrvCGSetColor(kontext, s.linienfarbe);
                Cgmpfad(z, punkte, false);
                CGContextStrokePath(kontext);
                break;
            }
            case 0x0402: {
                punktliste();
                PrvCGSetColor(kontext, s.linienfarbe);
                // Separate lines, each from two points: 0 to 1, 2 to 3. An odd last point is left
                // out.
                for (std::size_t i = 0; i + 1 < punkte.size(); i += 2)
                    PrvCGStrokeLine(kontext, punkte[i].x, punkte[i].y, punkte[i + 1].x, punkte[i + 1].y, z.hoehe);
                break;
            }
            case 0x0404:
            case 0x0405: {
                if (code == 0x0405) Cgmvdclesen(e, s), Cgmvdclesen(e, s);
                const Cgmpixel p = Cgmabbilden(s, Cgmpunktlesen(e, s), z.hoehe);
                Cgmohnevorzeichen(e, code == 0x0405 ? 16 : s.ganzgenau);
                Cgmtextzeichnen(s, p.x, p.y, Cgmstringlesen(e), z);
                break;
            }
            case 0x0407: {
                punktliste();
                if (punkte.size() < 2) break;
                // Filled first and edged afterwards, so the fill does not cover the inner half of
                // the edge. Only interior style 1 is filled.
                if (s.innenstil == 1) {
                    PrvCGSetColor(kontext, s.fuellfarbe);
                    Cgmpfad(z, punkte, true);
                    CGContextFillPath(kontext);
                }
                if (s.kantensichtbar == 1) {
                    PrvCGSetColor(kontext, s.kantenfarbe);
                    // Built anew, because filling has used up the context's path.
                    Cgmpfad(z, punkte, true);
                    CGContextStrokePath(kontext);
                }
                break;
            }
            case 0x0409: {
                const Cgmpixel P = Cgmabbilden(s, Cgmpunktlesen(e, s), z.hoehe);
                const Cgmpixel Q = Cgmabbilden(s, Cgmpunktlesen(e, s), z.hoehe);
                const Cgmpixel R = Cgmabbilden(s, Cgmpunktlesen(e, s), z.hoehe);
                // Counts and local precision are signed and of integer precision.
                // Cgmzellenzeichnen refuses counts below 1 and reads a local precision of 0 or
                // less as the general one. The mode after them has 16 bits: 1 is packed rows,
                // other values are run lengths.
                const SInt64 nx = Cgmmitvorzeichen(e, s.ganzgenau), ny = Cgmmitvorzeichen(e, s.ganzgenau);
                const SInt32 lokal = Cgmmitvorzeichen(e, s.ganzgenau);
                const SInt32 modus = Cgmwert16(e);
                Cgmzellenzeichnen(e, s, P, Q, R, nx, ny, lokal, modus, z);
                break;
            }
            case 0x040B: {
                const Cgmpixel a = Cgmabbilden(s, Cgmpunktlesen(e, s), z.hoehe);
                const Cgmpixel b = Cgmabbilden(s, Cgmpunktlesen(e, s), z.hoehe);
                const Rect r = Cgmrechteck(a.x, a.y, b.x, b.y);
                if (s.innenstil == 1) PrvCGSetColor(kontext, s.fuellfarbe), PrvCGFillRect(kontext, r, z.hoehe);
                if (s.kantensichtbar == 1) PrvCGSetColor(kontext, s.kantenfarbe), PrvCGStrokeRect(kontext, r, z.hoehe);
                break;
            }
            case 0x040C: {
                const Cgmpixel m = Cgmabbilden(s, Cgmpunktlesen(e, s), z.hoehe);
                // Without the sign, so that a negative radius draws the same circle that was
                // measured.
                const SInt32 r = std::abs(Cgmlaenge(s, Cgmvdclesen(e, s)));
                const Rect q = Cgmrechteck(m.x - r, m.y - r, m.x + r, m.y + r);
                if (s.innenstil == 1) PrvCGSetColor(kontext, s.fuellfarbe), PrvCGFillOval(kontext, q, z.hoehe);
                if (s.kantensichtbar == 1) PrvCGSetColor(kontext, s.kantenfarbe), PrvCGStrokeOval(kontext, q, z.hoehe);
                break;
            }
            case 0x0504: s.linienfarbe = Cgmfarbangabelesen(e, s); break;
            case 0x0508: s.markenfarbe = Cgmfarbangabelesen(e, s); break;
            case 0x050E: s.textfarbe = Cgmfarbangabelesen(e, s); break;
            case 0x0517: s.fuellfarbe = Cgmfarbangabelesen(e, s); break;
            case 0x051D: s.kantenfarbe = Cgmfarbangabelesen(e, s); break;
            // Kept in pixels here, whereas the measuring pass keeps it in file units because the
            // scale is not known yet.
            case 0x050F: s.zeichenhoehe = std::round(Cgmvdclesen(e, s) * s.massstab); break;
            case 0x0512:
                s.hausrichtung = Cgmwert16(e);
                s.vausrichtung = Cgmwert16(e);
                break;
            // Enumerations: 16 bits whatever the integer precision.
            case 0x0516: s.innenstil = Cgmwert16(e); break;
            case 0x051E: s.kantensichtbar = Cgmwert16(e); break;
            case 0x0522: Cgmfarbtabelle(e, s); break;
            // Elements that are deliberately passed over: some were evaluated while measuring,
            // none of them draws anything. Listed so that they do not show up as undrawn in the
            // comment.
            case 0x0201:
            case 0x0202:
            case 0x0203:
            case 0x0204:
            case 0x0205:
            case 0x0206:
            case 0x0301:
            case 0x0302:
            case 0x0304:
            case 0x0305:
            case 0x0306: break;
            default:
                // Other classes, such as the descriptor elements of class 1, are not reported.
                if (e.klasse >= 2 && e.klasse <= 5) Cgmunbekannt(s, code);
                break;
        }
        // The display is touched only when a new percent is reached. With 1000 bytes and position
        // 255 it shows 25, and the next update is due beyond 1000 * 26 / 100 = 260. The position
        // can exceed the length, hence the minimum.
        if (e.naechstes > schwelle && laenge > 0) {
            const SInt64 p = std::min<SInt64>(e.naechstes, laenge) * 100 / laenge;
            ProzentZahlSetzen(prozent, SInt32(p));
            schwelle = laenge * (p + 1) / 100;
        }
    }
    if (s.unbekannt.empty()) return;
    Str255 kopf;
    pv::cgmwpg::Textholen(pv::cgmwpg::kTextnichtgezeichnet, kopf);
    std::string liste;
    for (std::size_t i = 0; i < s.unbekannt.size(); ++i) {
        if (i) liste += " + ";
        // Written in decimal as class/id: 0x0403 and 0x0412 give "4/3 + 4/18".
        liste += std::to_string(s.unbekannt[i] >> 8) + "/" + std::to_string(s.unbekannt[i] & 0xFF);
    }
    const std::string k = kopf.str();
    Kommentarergaenzen(k.data(), SInt32(k.size()), true, s.bild->Kommentarhdl, false);
    Kommentarergaenzen(liste.data(), SInt32(liste.size()), false, s.bild->Kommentarhdl, false);
}

}  // namespace

// Returns false without an alert when the data is no metafile, so a caller can go on to other
// formats; a metafile with nothing measurable is reported by alert. Measuring has to come first,
// as it sets the image size that the buffer needs.
Boolean Cgmauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, bool probe, SInt32 modus,
                     Prozentdialogrec* prozent) {
    if (!bild || !puffer || laenge < 2) return false;
    // Only while probing does the file name's extension count; otherwise the first element alone
    // decides.
    if (probe) {
        Str255 endung;
        Endunguppercaseholen(dateiname, endung);
        if (endung != "CGM") return false;
    }
    const auto* d = reinterpret_cast<const UInt8*>(puffer);
    Cgmelement erstes;
    // A metafile opens with class 0, id 1. One zero word in front of it is accepted, since the
    // element reader skips it.
    if (!Cgmelementlesen(d, laenge, 0, erstes) || erstes.klasse != 0 || erstes.id != 1) return false;
    Cgmrec s;
    s.bild = bild;
    pv::cgmwpg::Infotitel(prozent, pv::cgmwpg::kTextcgmmessen);
    if (!Cgmrahmenbestimmen(d, laenge, s, dateiname, modus)) return false;
    pv::cgmwpg::Infotitel(prozent, pv::cgmwpg::kTextcgmzeichnen);
    Prozentbalkenzeichnen(prozent, false);
    Zaehler_starten(bild);
    // Set before the buffer is made, like width and height.
    bild->Bildtiefe = 32;
    Boolean ok = false;
    if (pv::cgmwpg::Bildpuffermachen(bild, dateiname, modus) == noErr) {
        PrvEraseWhiteGWorld(bild->Bildgworld);
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        CGContextRef kontext = PrvCreateGWorldContext(bild->Bildgworld, false, nullptr, false);
        if (kontext) {
            Cgmabspielen(d, laenge, s, prozent, kontext);
            PrvReleaseContext(&kontext);
        }
        // Tells the user that the coordinate type was assumed and not read from the file.
        if (!s.vdctypgesehen) {
            Str255 hinweis;
            pv::cgmwpg::Textholen(pv::cgmwpg::kTextkeinvdctyp, hinweis);
            const std::string h = hinweis.str();
            Kommentarergaenzen(h.data(), SInt32(h.size()), true, bild->Kommentarhdl, false);
        }
        ok = true;
        pv::cgmwpg::Textholen(pv::cgmwpg::kTextcgmformat, bild->Formatname);
        bild->Formatcode = FourCC("CGMm");
    }
    // Reached with and without a buffer, so the timer started above is stopped either way.
    Zaehler_stoppen(bild);
    return ok;
}
