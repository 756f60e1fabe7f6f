// Sixel graphics: ESC P (or the 8-bit DCS byte 0x90), up to three
// parameters, "q", then sixel characters
// (63 to 126, six pixels of a band, bit 0 the top), "!" repeats, "$" returns
// to the band's start, "-" starts the next band, "#" selects a colour (and
// with ";" defines it: 2 = RGB in per cent, otherwise hue, lightness and
// saturation with hue 0 blue), '"' gives the raster attributes (aspect and
// the picture's width and height), ending with ESC "\" (or ST, 0x9C). The
// height is the raster attributes' one, else the lowest row a sixel sets.
//
// Two passes: the first finds the width, the band count, the depth (1, 2,
// 4 or 8 bits by the highest colour number; registers above 255 wrap) and the colours, the second
// draws. Sixels of a last band that no "-" ends count as a band of their
// own, so that they are shown. Data that ends without the terminator is
// shown as far as it goes, and the user is told that it is damaged.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kStrsixellesen = 462;
constexpr SInt16 kStrsixelformat = 463;
constexpr OSType kSixelcodetyp = FourCC("SIXE");
constexpr SInt32 kSixelmaxspalten = 1 << 20;
constexpr SInt16 kSixelbeschaedigt = 122;  // list 400: damaged, only what could be read is shown

struct Sixeldaten {
    const UInt8* p;
    SInt32 n;
    SInt32 pos;
    // The next byte, skipping carriage returns and form feeds; -1 at the end.
    int Byte() {
        while (pos < n && (p[pos] == 13 || p[pos] == 12)) ++pos;
        return pos < n ? p[pos++] : -1;
    }
};

// A decimal number (digits and "." up to 8 characters); the byte that ends
// it is read again.
SInt32 Sixelzahllesen(Sixeldaten& d) {
    std::string text;
    while (d.pos < d.n) {
        const UInt8 c = d.p[d.pos];
        if (c == 13 || c == 12) {
            ++d.pos;
            continue;
        }
        if ((c >= '0' && c <= '9') || c == '.') {
            if (text.size() >= 8) break;
            text.push_back(char(c));
            ++d.pos;
            continue;
        }
        break;
    }
    SInt32 wert = 0;
    for (char c : text) {
        if (c == '.') break;
        wert = wert * 10 + (c - '0');
    }
    return wert;
}

RGBColor Sixelhls(SInt32 h, SInt32 l, SInt32 s) {
    // Hue 0 is blue: the file's hue plus 240 degrees on the usual circle.
    const double hue = double((((h + 240) % 360) + 360) % 360);
    const double light = std::clamp(l / 100.0, 0.0, 1.0), sat = std::clamp(s / 100.0, 0.0, 1.0);
    const double c = (1 - std::fabs(2 * light - 1)) * sat;
    const double x = c * (1 - std::fabs(std::fmod(hue / 60.0, 2.0) - 1));
    const double m = light - c / 2;
    double r = 0, g = 0, b = 0;
    if (hue < 60) r = c, g = x;
    else if (hue < 120) r = x, g = c;
    else if (hue < 180) g = c, b = x;
    else if (hue < 240) g = x, b = c;
    else if (hue < 300) r = x, b = c;
    else r = c, b = x;
    auto k = [&](double v) { return UInt16(std::lround(std::clamp(v + m, 0.0, 1.0) * 65535)); };
    return RGBColor{k(r), k(g), k(b)};
}

void Sixelzeichnen(UInt8* daten, SInt32 breite, SInt32 hoehe, SInt32 tiefe, SInt32 zeilenbytes, SInt32 spalte,
                   SInt32 band, int zeichen, SInt32 farbe) {
    if (farbe == 0 || spalte < 0 || spalte >= breite) return;
    const int bits = zeichen - 63;
    for (int i = 0; i < 6; ++i) {
        if (!(bits & (1 << i))) continue;
        const SInt32 y = 6 * band + i;
        if (y >= hoehe) return;
        UInt8* z = daten + std::size_t(y) * std::size_t(zeilenbytes);
        if (tiefe == 1) {
            z[spalte >> 3] |= UInt8(0x80 >> (spalte & 7));
        } else if (tiefe == 2) {
            const UInt8 wert = farbe == 1 ? 1 : (farbe == 2 ? 2 : 3);
            z[spalte >> 2] |= UInt8(wert << (6 - 2 * (spalte & 3)));
        } else if (tiefe == 8) {
            z[spalte] = UInt8(farbe);
        } else {
            UInt8& b = z[spalte >> 1];
            const UInt8 wert = UInt8(farbe & 15);
            b = (spalte & 1) ? UInt8((b & 0xF0) | wert) : UInt8((b & 0x0F) | (wert << 4));
        }
    }
}

}  // namespace

Boolean Sixelauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                       bool& abgebrochen) {
    if (!bild || !puffer || laenge < 4) return false;
    const auto* p = reinterpret_cast<const UInt8*>(puffer);
    // ESC P, or the 8-bit introducer DCS (0x90) that netpbm writes.
    const bool achtbit = p[0] == 0x90;
    if (!achtbit && (p[0] != 27 || p[1] != 'P')) return false;
    Sixeldaten d{p, laenge, achtbit ? 1 : 2};
    int c = 0;
    for (int i = 0; i < 3; ++i) {
        Sixelzahllesen(d);
        c = d.Byte();
        if (c != ';') break;
    }
    if (c != 'q') return false;
    const SInt32 start = d.pos;

    // First pass.
    RGBColor palette[256] = {};
    palette[1] = RGBColor{65535, 65535, 65535};
    SInt32 tiefe = 1, spalte = 0, breite = 0, baender = 0;
    // The raster attributes' size ("Pan;Pad;Ph;Pv), and the lowest row that
    // a sixel sets: the picture's height is the one or the other, not the
    // bands' six rows each.
    SInt32 rasterbreite = 0, rasterhoehe = 0, tiefstezeile = -1;
    const auto zeilesetzen = [&](int z) {
        const int bits = z - 63;
        for (int i = 5; i >= 0; --i)
            if (bits & (1 << i)) {
                const SInt64 zeile = std::min<SInt64>(SInt64(baender) * 6 + i, 1 << 30);
                tiefstezeile = std::max<SInt32>(tiefstezeile, SInt32(zeile));
                break;
            }
    };
    bool ende = false, zeichenimband = false;
    while (!ende) {
        c = d.Byte();
        if (c < 0) break;
        if (c >= 63 && c <= 126) {
            ++spalte;
            zeichenimband = true;
            zeilesetzen(c);
        } else if (c == '!') {
            const SInt32 n = Sixelzahllesen(d);
            const int z = d.Byte();
            if (z >= 63 && z <= 126 && n > 0) {
                spalte += std::min(n, kSixelmaxspalten);
                zeichenimband = true;
                zeilesetzen(z);
            }
        } else if (c == '"') {
            SInt32 werte[4] = {0, 0, 0, 0};
            for (int i = 0; i < 4; ++i) {
                werte[i] = Sixelzahllesen(d);
                const int naechstes = d.Byte();
                if (naechstes != ';') {
                    if (naechstes >= 0) --d.pos;
                    break;
                }
            }
            rasterbreite = std::min(werte[2], kSixelmaxspalten);
            rasterhoehe = std::min(werte[3], kSixelmaxspalten);
        } else if (c == 0x9C) {
            ende = true;
        } else if (c == '$') {
            spalte = 0;
        } else if (c == '-') {
            ++baender;
            spalte = 0;
            zeichenimband = false;
        } else if (c == 27) {
            if (d.pos < d.n && p[d.pos] == '\\') ende = true;
        } else if (c == '#') {
            const SInt32 farbe = Sixelzahllesen(d);
            if (farbe > 1 && tiefe == 1) tiefe = 2;
            if (farbe > 3 && tiefe < 4) tiefe = 4;
            if (farbe > 15) tiefe = 8;
            const int naechstes = d.Byte();
            if (naechstes == ';') {
                const SInt32 pu = Sixelzahllesen(d);
                d.Byte();
                const SInt32 px = Sixelzahllesen(d);
                d.Byte();
                const SInt32 py = Sixelzahllesen(d);
                d.Byte();
                const SInt32 pz = Sixelzahllesen(d);
                const SInt32 eintrag = farbe & ((1 << tiefe) - 1);
                // Per cent to the nearest of 256 levels (as other decoders round).
                const auto prozent = [](SInt32 v) { return UInt16((std::min<SInt32>(v, 100) * 255 + 50) / 100 * 257); };
                if (pu == 2)
                    palette[eintrag] = RGBColor{prozent(px), prozent(py), prozent(pz)};
                else
                    palette[eintrag] = Sixelhls(px, py, pz);
            } else if (naechstes >= 0) {
                --d.pos;
            }
        }
        spalte = std::min(spalte, kSixelmaxspalten);
        breite = std::max(breite, spalte);
    }
    if (zeichenimband) ++baender;
    if (rasterbreite > 0 && rasterhoehe > 0) breite = std::max(breite, rasterbreite);
    if (breite == 0 || baender == 0) {
        // Recognised, but nothing to show: damaged when the data just ends.
        if (!ende) ALRTOK(kSixelbeschaedigt, Str255(), Str255(), modus);
        return false;
    }

    // Second pass.
    const SInt32 hoehe = rasterbreite > 0 && rasterhoehe > 0 ? rasterhoehe
                         : tiefstezeile >= 0                ? tiefstezeile + 1
                                                            : 6 * baender;
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = tiefe;
    for (int i = 0; i < 256; ++i) bild->Bildpalette[i] = palette[i];
    Zaehler_starten(bild);
    if (!Leerbildpuffermachen(bild, breite, hoehe, SInt16(tiefe), modus)) {
        Zaehler_stoppen(bild);
        return false;
    }
    Infotitelausgebennr(prozent, kStrsixellesen);
    GWorldPtr gw = bild->Bildgworld;
    UInt8* daten = Zeilenanfang(gw, 0);
    const SInt32 zeilenbytes = PrvGetRowBytes(gw);
    d.pos = start;
    SInt32 farbe = 1, band = 0;
    spalte = 0;
    bool stopp = false;
    while (!stopp) {
        c = d.Byte();
        if (c < 0) break;
        if (c >= 63 && c <= 126) {
            Sixelzeichnen(daten, breite, hoehe, tiefe, zeilenbytes, spalte++, band, c, farbe);
        } else if (c == '!') {
            const SInt32 n = std::min(Sixelzahllesen(d), kSixelmaxspalten);
            const int z = d.Byte();
            if (z >= 63 && z <= 126)
                for (SInt32 i = 0; i < n && spalte < breite; ++i)
                    Sixelzeichnen(daten, breite, hoehe, tiefe, zeilenbytes, spalte++, band, z, farbe);
        } else if (c == '$') {
            spalte = 0;
        } else if (c == '-') {
            ++band;
            spalte = 0;
        } else if (c == 27) {
            if (d.pos < d.n && p[d.pos] == '\\') break;
        } else if (c == 0x9C) {
            break;
        } else if (c == '"') {
            for (int i = 0; i < 4; ++i) {
                Sixelzahllesen(d);
                const int naechstes = d.Byte();
                if (naechstes != ';') {
                    if (naechstes >= 0) --d.pos;
                    break;
                }
            }
        } else if (c == '#') {
            farbe = Sixelzahllesen(d);
            const int naechstes = d.Byte();
            if (naechstes == ';') {
                Sixelzahllesen(d);
                d.Byte();
                Sixelzahllesen(d);
                d.Byte();
                Sixelzahllesen(d);
                d.Byte();
                Sixelzahllesen(d);
            } else if (naechstes >= 0) {
                --d.pos;
            }
        }
        Prozentzahlsetzenmitabbrechen(prozent, SInt16(std::min<SInt32>(100, SInt64(band) * 100 / baender)), true,
                                      stopp);
    }
    PrvUnlockGWorld(gw);
    Stringholen(kStrsixelformat, bild->Formatname);
    bild->Formatcode = kSixelcodetyp;
    Zaehler_stoppen(bild);
    if (stopp) {
        PrvDisposeGWorld(&bild->Bildgworld);
        PrvDisposeCTab(&bild->Bildfarbtabelle);
        abgebrochen = true;
        return false;
    }
    if (!ende) ALRTOK(kSixelbeschaedigt, Str255(), Str255(), modus);
    return true;
}
