// The portable bitmap, greymap and pixmap reader (P1 to P6) and the number
// scanner the portable maps share.
//
// The header is the magic, then width, height and (but for bitmaps) maxval
// as decimal text between white space and "#" comments; one white-space
// character (a CR LF pair when the header's lines end so) separates it from
// the data. "#" lines right after the magic line become the image comment.
// Samples are scaled to 8 bits (v x 255 div maxval); missing binary samples
// give 0, missing text numbers read as -1 and are stored by the same rule.
#include <algorithm>
#include <cstring>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/Raster1Readers.h"
#include "formats/raster1/RasterFrame.h"
#include "formats/raster1/UnixFormats.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/Palettes.h"
#include "foundation/ProgressDialog.h"
#include "metadata/Comments.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kStrpnmlesen = 244;  // progress title
constexpr SInt16 kStrppm = 245, kStrpgm = 246, kStrpbm = 254;
constexpr SInt32 kMaxvalunbekannt = 0xFFFFFFF;

bool Pnmzeilenende(UInt8 c) { return c == 10 || c == 13; }

// A sample scaled to 8 bits (the low 8 bits of the result are kept).
UInt8 Pnmskaliert(SInt64 wert, SInt32 maxval) {
    return maxval == 255 ? UInt8(wert) : UInt8(wert * 255 / maxval);
}

}  // namespace

SInt32 Getinteger(const UInt8* text, SInt32& pos, SInt32 ende, SInt32 stellen) {
    SInt32 c = -1;
    for (;;) {
        if (pos >= ende) return -1;
        c = text[pos++];
        if (c == '#') {
            // The comment runs to its line end, which counts as the character read.
            while (pos < ende && !Pnmzeilenende(text[pos])) ++pos;
            if (pos < ende) c = text[pos++];
            else c = text[ende - 1];
        }
        if (c != 9 && c != 10 && c != 13 && c != 32) break;
    }
    if (c < '0' || c > '9') return c;
    if (stellen == 1) return c - '0';
    SInt64 wert = c - '0';
    while (pos < ende && text[pos] >= '0' && text[pos] <= '9') {
        wert = std::min<SInt64>(wert * 10 + (text[pos] - '0'), 0x7FFFFFFF);
        ++pos;
    }
    if (pos >= ende) {
        pos = ende - 1;  // the digits ran to the end: left on the last one
    } else if (text[pos] == '#') {
        while (pos < ende && !Pnmzeilenende(text[pos])) ++pos;
        if (pos >= ende) pos = ende - 1;
    }
    return SInt32(wert);
}

void Pnmfarbzeilelesen(const UInt8* daten, SInt32& pos, UInt8* zeile, SInt32 breite, SInt32 ende, SInt32 maxval,
                       bool alpha) {
    const SInt32 proprobe = maxval < 256 ? 1 : (maxval <= 65535 ? 2 : 4);
    const SInt32 proben = alpha ? 4 : 3;
    const SInt32 schritt = proprobe * proben;
    for (SInt32 x = 0; x < breite; ++x) {
        UInt8* p = zeile + std::size_t(x) * 4;
        p[0] = 0;
        if (pos >= ende) {
            std::memset(p, 0, 4);
            continue;
        }
        UInt8 werte[4] = {0, 0, 0, 0};
        for (SInt32 k = 0; k < proben; ++k) {
            const SInt64 o = SInt64(pos) + SInt64(k) * proprobe;
            if (o + proprobe > ende) break;  // a sample cut off by the end stays 0
            const UInt8* s = daten + o;
            if (proprobe == 1) werte[k] = Pnmskaliert(s[0], maxval);
            else if (proprobe == 2) werte[k] = UInt8(SInt64((s[0] << 8) | s[1]) * 255 / maxval);
            else werte[k] = s[0];
        }
        p[1] = werte[0];
        p[2] = werte[1];
        p[3] = werte[2];
        if (alpha) p[0] = werte[3];
        pos = SInt32(std::min<SInt64>(SInt64(pos) + schritt, ende));
    }
}

Boolean Pbmpgmppmauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                           bool& abgebrochen) {
    if (!bild || !puffer || laenge < 3) return false;
    const UInt8* d = reinterpret_cast<const UInt8*>(puffer);
    if (d[0] != 'P' || d[1] < '1' || d[1] > '6') return false;
    const SInt32 art = d[1] - '0';

    // The header's line end and the comment lines right after the magic.
    SInt32 e = 2;
    while (e < laenge && !Pnmzeilenende(d[e]) && d[e] != ' ') ++e;
    const bool zweizeichen = e + 1 < laenge && Pnmzeilenende(d[e + 1]);
    const SInt32 endelaenge = zweizeichen ? 2 : 1;
    SInt32 p = e + endelaenge;
    while (p < laenge && d[p] == '#') {
        SInt32 t = p + 1;
        while (t < laenge && !Pnmzeilenende(d[t])) ++t;
        // Each line stays a line of the comment.
        if (t > p + 1) Kommentarergaenzen(d + p + 1, t - p - 1, true, bild->Kommentarhdl, false);
        p = t + endelaenge;
    }
    const SInt32 gescannt = p;

    SInt32 pos = 2;
    const SInt32 breite = Getinteger(d, pos, laenge, 10);
    const SInt32 hoehe = Getinteger(d, pos, laenge, 10);
    SInt32 maxval = 1;
    if (art != 1 && art != 4) {
        maxval = Getinteger(d, pos, laenge, 6);
        if (maxval <= 0) maxval = kMaxvalunbekannt;
    }
    if (zweizeichen && gescannt <= pos && pos + 1 < laenge && d[pos] == d[e] && d[pos + 1] == d[e + 1]) pos += 2;
    else pos += 1;
    if (breite <= 0 || hoehe <= 0) return false;

    const bool bitmap = art == 1 || art == 4, grau = art == 2 || art == 5;
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = bitmap ? 1 : (grau ? 8 : 32);
    if (bitmap) Standardfarbpalettesetzen(1, bild->Bildpalette);
    else if (grau)
        for (int i = 0; i < 256; ++i) Rgb8bitsetzen(bild->Bildpalette[i], UInt8(i), UInt8(i), UInt8(i));
    bild->Formatcode = bitmap ? FourCC(".PBM") : (grau ? FourCC(".PGM") : FourCC(".PPM"));
    // The least a row takes: binary rows as stored, a text sample at least
    // its digit (plain bitmaps need no blanks between them).
    const SInt64 probenbytes = art == 4 ? 0 : ((art == 5 || art == 6) && maxval >= 256 ? 2 : 1);
    const SInt64 kleinstereihe = art == 4 ? (SInt64(breite) + 7) / 8 : SInt64(breite) * (art == 3 || art == 6 ? 3 : 1) * probenbytes;
    if (!pv::raster::Datenreichen(kleinstereihe, hoehe, SInt64(laenge) - pos, modus)) return false;
    if (!pv::raster::Bildpufferanlegen(bild, Str255(), modus)) return false;
    GWorldPtr gw = bild->Bildgworld;
    Infotitelausgebennr(prozent, kStrpnmlesen);
    Zaehler_starten(bild);

    const SInt32 bytesproreihe = SInt32((SInt64(breite) + 7) / 8);
    const SInt32 proprobe = maxval < 256 ? 1 : 2;
    pv::raster::Eingaberueckgabe rueckgabe(art == 5 || art == 6 ? puffer : nullptr, pos);
    const SInt64 datenanfang = pos;
    // A text number read past the end of the data (-1), or binary rows the
    // data does not hold: the file is cut short.
    bool kurz = false;
    // Digits that ran to the end of the data leave the scanner on the last
    // one: the numbers after them are missing, not that digit again.
    bool amende = false;
    auto zahl = [&](SInt32 stellen) {
        if (amende) {
            kurz = true;
            return SInt32(-1);
        }
        const SInt32 wert = Getinteger(d, pos, laenge, stellen);
        auto ziffer = [&](SInt32 i) { return i >= 0 && i < laenge && d[i] >= '0' && d[i] <= '9'; };
        if (wert == -1) kurz = true;
        else if (stellen > 1 && pos == laenge - 1 && ziffer(pos)) amende = true;
        // A sample is a decimal number up to maxval: another character, or
        // a larger number, is damage (its value is still stored).
        if (wert != -1 && ((!ziffer(pos - 1) && !(pos == laenge - 1 && ziffer(pos))) || wert > maxval)) kurz = true;
        return wert;
    };
    bool stopp = false;
    for (SInt32 y = 0; y < hoehe && !stopp; ++y) {
        UInt8* z = Zeilenanfang(gw, y);
        switch (art) {
            case 1:
                for (SInt32 x = 0; x < breite; ++x)
                    if (zahl(1) != 0) z[x >> 3] |= UInt8(0x80 >> (x & 7));
                break;
            case 4: {
                const SInt64 anfang = SInt64(pos) + SInt64(y) * bytesproreihe;
                if (anfang + bytesproreihe > laenge) kurz = true;
                if (anfang < laenge)
                    std::memcpy(z, d + anfang, std::size_t(std::min<SInt64>(bytesproreihe, laenge - anfang)));
                break;
            }
            case 2:
                for (SInt32 x = 0; x < breite; ++x) z[x] = Pnmskaliert(zahl(3), maxval);
                break;
            case 3:
                for (SInt32 x = 0; x < breite; ++x) {
                    UInt8* q = z + std::size_t(x) * 4;
                    for (int k = 1; k <= 3; ++k) q[k] = Pnmskaliert(zahl(3), maxval);
                }
                break;
            case 5: {
                const SInt64 anfang = SInt64(pos) + SInt64(y) * breite * proprobe;
                const SInt64 verfuegbar = std::clamp<SInt64>((laenge - anfang) / proprobe, 0, breite);
                if (verfuegbar < breite) kurz = true;
                const UInt8* q = d + std::min<SInt64>(anfang, laenge);
                if (maxval == 255) std::memcpy(z, q, std::size_t(verfuegbar));
                else if (proprobe == 1)
                    for (SInt64 x = 0; x < verfuegbar; ++x) z[x] = Pnmskaliert(q[x], maxval);
                else
                    for (SInt64 x = 0; x < verfuegbar; ++x)
                        z[x] = UInt8(SInt64((q[2 * x] << 8) | q[2 * x + 1]) * 255 / maxval);
                break;
            }
            case 6:
                if (SInt64(pos) + SInt64(breite) * 3 * proprobe > laenge) kurz = true;
                Pnmfarbzeilelesen(d, pos, z, breite, laenge, maxval, false);
                break;
        }
        rueckgabe.Verbraucht(art == 6 ? pos : datenanfang + (SInt64(y) + 1) * breite * proprobe);
        stopp = pv::raster::Zeilefertig(prozent, y, hoehe);
    }
    if (!pv::raster::Lesenbeenden(bild, stopp, abgebrochen)) return false;
    Stringholen(bitmap ? kStrpbm : (grau ? kStrpgm : kStrppm), bild->Formatname);
    if (maxval > 255) bild->Lesernotizanstehend = true;
    pv::raster::Vollstaendigkeitmelden(kurz, modus);
    return true;
}
