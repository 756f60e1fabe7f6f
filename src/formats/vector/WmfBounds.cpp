// The bounds scan of a Windows metafile: one walk over all records before
// anything is drawn, for the content bounds in metafile units, whether
// anything is drawable, the colours used, the vertical flip and the
// coordinate set-up noted in the image comment.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "formats/vector/Wmf.h"
#include "foundation/Palettes.h"
#include "metadata/Comments.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"

namespace {

// Collects what the walk finds: punkt widens the bounds in rec directly through the reference, so
// nothing has to be copied back. The current point stays in unmapped logical units here, whereas
// the replay keeps punktx and punkty already mapped.
struct Wmfscan {
    pv::wmf::Wmfrec& rec;
    bool gezeichnet = false;
    double cpx = 0, cpy = 0;  // the current point (logical units of its set-up)
    // A point of the current set-up, in the units of the first.
    void punkt(double lx, double ly) {
        const SInt32 x = SInt32(std::llround(pv::wmf::Wmfbezugx(rec, lx)));
        const SInt32 y = SInt32(std::llround(pv::wmf::Wmfbezugy(rec, ly)));
        // Each side is tested on its own, so the first point sets both ends: from the starting
        // values, x = 100 gives links = rechts = 100. Corners may therefore come in any order.
        rec.rechts = std::max(rec.rechts, x);
        rec.links = std::min(rec.links, x);
        rec.unten = std::max(rec.unten, y);
        rec.oben = std::min(rec.oben, y);
        gezeichnet = true;
    }
};

void Wmfzeile(Bildrec* ziel, const std::string& text) {
    if (ziel) Kommentarergaenzen(text.data(), SInt32(text.size()), true, ziel->Kommentarhdl, false);
}

// The box of a text at (x, y) by the alignment and the font's angle; with
// TA_UPDATECP at the current point, which moves on by the text's width.
void Wmftextrahmen(Wmfscan& s, double x, double y, const std::string& text) {
    double w = 0, a = 0, d = 0;
    pv::wmf::Wmftextmasse(s.rec, text, w, a, d);
    const double hoehe = a + d;
    const bool laufend = s.rec.attr.textausrichtung & 1;
    if (laufend) x = s.cpx, y = s.cpy;
    // Tenths of a degree become radians, negated because y grows downwards while the font angle
    // counts counter-clockwise: 900 gives -pi/2, so sn is -1 and cs is 0.
    const double t = s.rec.attr.schriftwinkel / 10.0 * 3.14159265358979 / -180.0;
    const double sn = std::sin(t), cs = std::cos(t);
    const SInt16 ausrichtung = s.rec.attr.textausrichtung;
    double x0 = x, y0 = y;
    // Moves x0 to the start of the text. At angle 0, a text 100 wide at x = 300 starts at 200 when
    // right-aligned (2) and at 250 when centred (6). The value 6 contains the bit of 2, so the
    // masked value has to be compared as a whole.
    switch (ausrichtung & 6) {
    case 2: x0 = x - cs * w - sn * hoehe; break;
    case 6: x0 = x - 0.5 * cs * w - 0.5 * sn * hoehe; break;
    default: break;
    }
    // Moves y0 to the baseline: up by the descent for bottom alignment (8), unchanged for baseline
    // alignment (24), down by the ascent for top alignment.
    switch (ausrichtung & 24) {
    case 8: y0 = y - cs * d; break;
    case 24: y0 = y; break;
    default: y0 = y + cs * a; break;
    }
    // The font's sizes are in the units of the first set-up: the offsets go
    // back into the current one with the point.
    const double fx = pv::wmf::Wmfbezugfaktorx(s.rec), fy = pv::wmf::Wmfbezugfaktory(s.rec);
    // With a factor of 2, an offset of -100 becomes -50 here, and punkt doubles it again when it
    // maps the point.
    x0 = (x0 - x) / fx + x;
    y0 = (y0 - y) / fy + y;
    // Limits the sums before punkt maps them and narrows them to SInt32.
    auto r = [](double v) { return std::clamp(v, -2e9, 2e9); };
    s.punkt(r(x0 + sn * d / fx), r(y0 + cs * d / fy));
    s.punkt(r(x0 + (cs * w + sn * hoehe) / fx), r(y0 - (sn * w + cs * hoehe) / fy));
    if (laufend) {
        // Right-aligned text moves the current point back to its left end, centred text leaves it
        // in place. The width is divided by the factors because cpx and cpy are logical units of
        // the current set-up.
        const double schritt = (ausrichtung & 6) == 2 ? -w : (ausrichtung & 6) == 6 ? 0 : w;
        s.cpx = x + schritt * cs / fx;
        s.cpy = y + schritt * sn / fy;
    }
}

}  // namespace

namespace pv::wmf {

// Needs recordstart and objektanzahl from Wmfkopflesen. It resets the scan's fields in rec,
// gathers the drawn bounds in one walk, and only then decides whether the window or a single
// bitmap replaces them.
bool Wmfrahmenbestimmen(Wmfrec& rec, Bildrec* ziel, const UInt8* daten, SInt32 laenge) {
    // Starting inside out lets the first point set all sides, and leaves links > rechts when no
    // point was taken, which the check after the walk relies on.
    rec.links = rec.oben = 32000;
    rec.rechts = rec.unten = -32000;
    rec.attr = Wmfattribute{};
    rec.fehlendeschriften.clear();
    rec.viewportgegeben = false;
    rec.vertikalspiegeln = false;
    rec.bitmaprecords = 0;
    // The first point mapped in this walk has to fix the reference set-up afresh. The replay
    // clears the flag again for its own walk.
    rec.bezuggesetzt = false;
    std::vector<Wmfabbildung> gesichertabb;
    Rgbbasispalettesetzen(rec.palette.data(), rec.farbanzahl);
    Wmfscan s{rec};
    // Becomes true at an end record or at an unusable record size. It stays false when the data
    // runs out exactly after a record, or when the object table is refused and the walk is
    // skipped.
    bool ergebnis = false;
    bool mapmodegesehen = false, ursprunggesehen = false, ausdehnunggesehen = false;
    SInt32 mapmode = 0, ursprungx = 0, ursprungy = 0, ausdehnungx = 0, ausdehnungy = 0;
    SInt32 bitmapx = 0, bitmapy = 0, bitmapbreite = 0, bitmaphoehe = 0;
    if (rec.objektanzahl < kMaxobjekte) {
        rec.objekte.assign(std::size_t(std::max(0, rec.objektanzahl)), std::nullopt);
        SInt64 pos = rec.recordstart;
        bool stop = false;
        while (pos < laenge && !stop) {
            SInt32 groesse = 0;
            SInt16 funktion = 0;
            Leser l;
            // A size below a record header's, or one past the data, ends the
            // walk as an end record does.
            if (!Wmfrecordlesen(daten, laenge, pos, groesse, funktion, l)) {
                ergebnis = true;
                break;
            }
            {
                // Works on a copy of the reader, since the cases below read the same map mode,
                // origin and extent values again from l.
                Leser k = l;
                Wmfabbildungsrecord(rec, k, funktion);
            }
            // Selections matter in the scan too, because the current font decides the size of a
            // text's box. The cases below read from l, so it has to be left unread when the record
            // is not an object record.
            if (!Wmfobjektrecord(rec, l, funktion, false)) switch (UInt16(funktion)) {
            case 0x0000:
                ergebnis = stop = true;
                break;
            case 0x001E:
                if (SInt32(gesichertabb.size()) < kMaxgesichert) gesichertabb.push_back(rec.attr.abb);
                break;
            case 0x0127: {
                // A negative level counts back from the latest.
                const SInt32 ebene = l.s16();
                // With three levels saved, -1 gives index 2 and level 2 gives index 1. Level 0
                // gives -1 and is ignored. Inside this case the name hides the parameter ziel.
                const SInt32 ziel = ebene < 0 ? SInt32(gesichertabb.size()) + ebene : ebene - 1;
                if (!l.aus && ziel >= 0 && ziel < SInt32(gesichertabb.size())) {
                    rec.attr.abb = gesichertabb[std::size_t(ziel)];
                    // Drops the restored level and those saved after it, so a following -1 reaches
                    // the level before.
                    gesichertabb.resize(std::size_t(ziel));
                }
                break;
            }
            case 0x0103:
                // Later records overwrite earlier ones: after the walk the last map mode, origin
                // and extent count.
                mapmode = l.s16();
                mapmodegesehen = true;
                Wmfzeile(ziel, "MapMode: " + std::to_string(mapmode));
                break;
            case 0x012E:
                rec.attr.textausrichtung = l.s16();
                break;
            case 0x0201:
            case 0x0209: {
                RGBColor c{};
                if (Wmffarbe(l, c)) {
                    (funktion == 0x0201 ? rec.attr.hintergrundfarbe : rec.attr.textfarbe) = c;
                    Rgbeintrageinfuegen(c, rec.farbanzahl, rec.palette.data());
                }
                break;
            }
            case 0x020B:
                // These records store y before x, unlike the point lists of polygons, which store
                // x first.
                ursprungy = l.s16();
                ursprungx = l.s16();
                ursprunggesehen = true;
                Wmfzeile(ziel, "WindowOrg: " + std::to_string(ursprungx) + " + " + std::to_string(ursprungy));
                break;
            case 0x020C:
                ausdehnungy = l.s16();
                ausdehnungx = l.s16();
                ausdehnunggesehen = true;
                Wmfzeile(ziel, "WindowExt: " + std::to_string(ausdehnungx) + " + " + std::to_string(ausdehnungy));
                break;
            case 0x020D:
                rec.viewporty = l.s16();
                rec.viewportx = l.s16();
                rec.viewportgegeben = true;
                break;
            case 0x0213:
            case 0x0214: {
                // Declarators are initialised from left to right, so y is read first. A truncated
                // record is dropped, as its zeros would pull the bounds to the origin.
                const SInt32 y = l.s16(), x = l.s16();
                if (!l.aus) {
                    s.punkt(x, y);
                    s.cpx = x, s.cpy = y;
                }
                break;
            }
            case 0x0324:
            case 0x0325: {
                const SInt32 n = l.s16();
                // A count larger than the record holds ends at the last whole point, and a
                // negative one takes none.
                for (SInt32 k = 0; k < n && l.hat(4); ++k) {
                    const SInt32 x = l.s16(), y = l.s16();
                    s.punkt(x, y);
                }
                break;
            }
            case 0x0418:
            case 0x041B:
            case 0x061C:
            case 0x081A:
            case 0x0817:
            case 0x0830: {
                // The bounding rectangle is the last four words of each.
                l.skip(funktion == 0x061C ? 4 : (funktion == 0x0418 || funktion == 0x041B) ? 0 : 8);
                // What was skipped is the corner size of a rounded rectangle (4 bytes) or the two
                // radial points of an arc, pie or chord (8 bytes). An arc thus counts with its
                // whole ellipse.
                const SInt32 unten = l.s16(), rechts = l.s16(), oben = l.s16(), links = l.s16();
                if (!l.aus) {
                    s.punkt(rechts, unten);
                    s.punkt(links, oben);
                }
                break;
            }
            case 0x0538: {
                const SInt32 polygone = l.s16();
                std::vector<SInt32> anzahlen;
                // All counts stand before the first point, so they are collected first. They are
                // unsigned: 40000 would otherwise read as -25536 and lose its polygon.
                for (SInt32 k = 0; k < polygone && l.hat(2); ++k) anzahlen.push_back(UInt16(l.s16()));
                for (SInt32 n : anzahlen)
                    for (SInt32 k = 0; k < n && l.hat(4); ++k) {
                        const SInt32 x = l.s16(), y = l.s16();
                        s.punkt(x, y);
                    }
                break;
            }
            case 0x0521:
            case 0x062F:
            case 0x0A32: {
                // Texts count as drawn even when empty.
                std::string text;
                SInt32 x = 0, y = 0;
                if (!Wmftextrecordlesen(l, funktion, text, x, y)) break;
                s.gezeichnet = true;
                // An empty text adds no point, so a file with nothing else still fails the bounds
                // check at the end.
                if (!text.empty()) Wmftextrahmen(s, x, y, text);
                break;
            }
            case 0x0940:
            case 0x0B23:
            case 0x0B41:
            case 0x0D33:
            case 0x0F43: {
                // Without a bitmap the record paints a pattern: not a bitmap.
                Wmfbitmaprecord b;
                if (!Wmfbitmaprecordlesen(l, funktion, groesse, b)) break;
                s.punkt(b.x, b.y);
                // A negative width or height puts this corner left of or above the first, which
                // punkt allows for.
                s.punkt(SInt16(b.x + b.breite), SInt16(b.y + b.hoehe));
                if (b.ohnebitmap) break;
                // The reader now stands at the bitmap header and is passed by value.
                Wmfdibfarbenlesen(rec, l, b.verwendung);
                if (funktion == 0x0B23 || funktion == 0x0B41 || funktion == 0x0F43) {
                    // Only the first bitmap's position and source size are kept, and they are used
                    // only if the count is still 1 after the walk.
                    if (++rec.bitmaprecords == 1) {
                        bitmapx = b.x;
                        bitmapy = b.y;
                        bitmapbreite = std::abs(b.quellbreite);
                        bitmaphoehe = std::abs(b.quellhoehe);
                    }
                }
                break;
            }
            default:
                break;
            }
            // Sizes are in 16-bit words: 5 moves on by 10 bytes. Wmfrecordlesen refuses sizes
            // below a record header, so the walk cannot stand still.
            pos += 2 * SInt64(groesse);
        }
        if (pos >= laenge) {
            // The data ended without an end record.
        }
    }
    rec.objekte.clear();

    // Without a proper end, the file needs at least one window or map mode record to be accepted.
    // This is decided on the drawn bounds, before they may be replaced below.
    bool zeichenbar = s.gezeichnet && (ergebnis || ursprunggesehen || ausdehnunggesehen || mapmodegesehen);
    if (rec.links > rec.rechts || rec.oben > rec.unten) zeichenbar = false;
    Wmfzeile(ziel, "Content: " + std::to_string(rec.links) + " + " + std::to_string(rec.oben) + " + " +
                       std::to_string(rec.rechts) + " + " + std::to_string(rec.unten));
    // Map modes 1 (device pixels) to 6 keep the drawn bounds; without one
    // the window decides.
    if (!(mapmodegesehen && mapmode >= 1 && mapmode <= 6) && ursprunggesehen) {
        if (ausdehnunggesehen && pv::prefs::Settings().Openwmfusewindoworg != 0 && ausdehnungx != 0 &&
            ausdehnungy != 0) {
            rec.links = ursprungx;
            rec.oben = ursprungy;
            rec.rechts = ursprungx + ausdehnungx;
            rec.unten = ursprungy + ausdehnungy;
            // Negative extents are put in order: origin y 1000 with extent -1000 gives 1000 to 0,
            // swapped to 0 to 1000.
            if (rec.links > rec.rechts) std::swap(rec.links, rec.rechts);
            if (rec.oben > rec.unten) std::swap(rec.oben, rec.unten);
        } else if (std::abs(SInt64(rec.oben) - ursprungy) > std::abs(SInt64(rec.unten) - ursprungy)) {
            // The content lies mostly above the origin, so y runs upwards: with origin 0, bounds
            // of -900 to 0 flip and 0 to 900 do not.
            rec.vertikalspiegeln = true;
        }
    }
    // A single bitmap overrides all earlier bounds with its source size, so 640 by 480 pixels
    // stretched to 3000 by 2250 units give a picture of 640 by 480. The replay sizes the bitmap by
    // the same count of 1, so the two conditions have to stay in step.
    if (rec.bitmaprecords == 1 && bitmapbreite > 0 && bitmaphoehe > 0) {
        rec.links = bitmapx;
        rec.oben = bitmapy;
        rec.rechts = bitmapx + bitmapbreite;
        rec.unten = bitmapy + bitmaphoehe;
        rec.bitmapx = bitmapx;
        rec.bitmapy = bitmapy;
        rec.bitmapbreite = bitmapbreite;
        rec.bitmaphoehe = bitmaphoehe;
    }
    return zeichenbar;
}

}  // namespace pv::wmf
