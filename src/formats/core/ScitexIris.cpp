// Scitex CT (continuous tone "CT", line work "LW", bitmap "BM") and IRIS
// CMYK readers.
//
// Scitex CT, from the start of the file:
//    80  2  type "CT", "LW" or "BM"
//  1024  1  units (0 millimetres, else inches)
//  1025  1  number of separations
//  1026  2  separation mask, big-endian (15: all four; else bit 15 cyan,
//           14 magenta, 13 yellow, 12 black)
//  1028 14  height in units, 1042 14 width in units (decimal text)
//  1056 12  height in pixels, 1068 12 width in pixels (decimal text)
//  1080  1  "LW": number of 17-byte colour entries that follow byte 1081
//  2048     image data ("LW": after the colour entries)
//
// IRIS: bytes 248, 0, 130; width at 12 and height at 14 (signed 16-bit,
// little-endian); 32 bits per pixel at 16; from 266 the pixels, C, M, Y, K.

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bridges/PrvGWorld.h"
#include "formats/core/LaterCoreReaders.h"
#include "formats/core/Pixmaputil.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "platform/bytes/ByteReader.h"
#include "platform/graphics/ImageFiles.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kStrprepresslesen = 355;  // progress title
constexpr SInt16 kStrscitexformat = 356;   // format name, followed by the type letters
constexpr SInt16 kStririsformat = 848;     // format name
constexpr OSType kScitexcode = FourCC("..CT");
constexpr OSType kIriscode = FourCC(".fep");

constexpr SInt32 kScitexdaten = 2048;
constexpr SInt32 kScitexmaxseite = 8095;
constexpr SInt32 kLweintrag = 17;
constexpr SInt32 kIriskopf = 266;

// The text of a header field, without blanks and zero bytes around it.
std::string Feldtext(pv::bytes::ByteReader& r, std::size_t offset, std::size_t laenge) {
    std::string text;
    if (!r.seek(offset)) return text;
    const auto feld = r.view(laenge);
    for (UInt8 c : feld)
        if (c != 0 && !std::isspace(c)) text.push_back(char(c));
    return text;
}

// A decimal integer field ("+00001200" or "1200"); 0 when it is none.
SInt32 Ganzzahl(const std::string& text) {
    std::size_t i = 0;
    if (i < text.size() && text[i] == '+') ++i;
    if (i == text.size()) return 0;
    SInt64 wert = 0;
    for (; i < text.size(); ++i) {
        if (!std::isdigit(UInt8(text[i]))) return 0;
        wert = wert * 10 + (text[i] - '0');
        if (wert > 0x7FFFFFFF) return 0;
    }
    return SInt32(wert);
}

// A decimal real field ("+.10160000E+03"); 0 when it is none.
double Reell(const std::string& text) {
    if (text.empty()) return 0;
    char* ende = nullptr;
    const double wert = std::strtod(text.c_str(), &ende);
    return ende && *ende == 0 ? wert : 0;
}

// Progress with cancel after each row; true when the user stopped.
bool Zeilefertig(Prozentdialogrec* prozent, SInt32 y, SInt32 hoehe) {
    bool abgebrochen = false;
    Prozentzahlsetzenmitabbrechen(prozent, SInt16(SInt64(y + 1) * 100 / hoehe), true, abgebrochen);
    return abgebrochen;
}

void Abbrechen(Bildrec* bild, bool& abgebrochen) {
    abgebrochen = true;
    PrvUnlockGWorld(bild->Bildgworld);
    PrvDisposeGWorld(&bild->Bildgworld);
    PrvDisposeCTab(&bild->Bildfarbtabelle);
    Zaehler_stoppen(bild);
}

}  // namespace

Boolean Scitexauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                        bool& abgebrochen) {
    if (!bild || !puffer || laenge <= kScitexdaten) return false;
    pv::bytes::ByteReader r(puffer, std::size_t(laenge));
    r.seek(80);
    const UInt8 t1 = r.u8(), t2 = r.u8();
    const bool ct = t1 == 'C' && t2 == 'T', lw = t1 == 'L' && t2 == 'W', bm = t1 == 'B' && t2 == 'M';
    if (!ct && !lw && !bm) return false;

    r.seek(1024);
    const UInt8 einheit = r.u8();
    const UInt8 separationen = r.u8();
    const UInt16 maske = r.u16be();
    const double hoehemass = Reell(Feldtext(r, 1028, 14));
    const double breitemass = Reell(Feldtext(r, 1042, 14));
    const SInt32 hoehe = Ganzzahl(Feldtext(r, 1056, 12));
    const SInt32 breite = Ganzzahl(Feldtext(r, 1068, 12));
    r.seek(1080);
    const UInt8 eintraege = r.u8();
    if (r.failed() || breite < 1 || breite > kScitexmaxseite || hoehe < 1 || hoehe > kScitexmaxseite) return false;

    double breitezoll = breitemass, hoehezoll = hoehemass;
    if (einheit == 0) {
        breitezoll = breitemass / 10.0 / 2.54;
        hoehezoll = hoehemass / 10.0 / 2.54;
    }
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    if (breitezoll > 0) bild->Aufloesungx = breite / breitezoll;
    if (hoehezoll > 0) bild->Aufloesungy = hoehe / hoehezoll;
    const SInt16 tiefe = ct ? 32 : (lw ? 8 : 1);
    bild->Bildtiefe = tiefe;
    if (bm) {
        Rgb8bitsetzen(bild->Bildpalette[0], 255, 255, 255);
        Rgb8bitsetzen(bild->Bildpalette[1], 0, 0, 0);
    } else if (lw) {
        // The colour entries of line work are not read: its values show as
        // the grey ramp.
        Graustufenpalettesetzen(bild->Bildpalette, 8, false);
    }
    // The data may end early, but its first row must be there ("LW": its
    // first run).
    SInt64 pos = kScitexdaten + (lw ? SInt64(eintraege) * kLweintrag : 0);
    SInt32 zeilenlaenge = breite;
    Teilbarmachen(zeilenlaenge, 2);
    // The separations of a "CT" row: by the mask; a mask that names none of
    // the four (as files whose mask counts the separations from bit 0 have
    // it) goes by the number of separations instead: one is black alone,
    // four are cyan, magenta, yellow and black.
    const bool alle = maske == 15;
    bool c = alle || (maske & 0x8000), m = alle || (maske & 0x4000), y = alle || (maske & 0x2000),
         k = alle || (maske & 0x1000);
    SInt32 bloecke = std::popcount(UInt32(maske));
    if (!c && !m && !y && !k && (separationen == 1 || separationen == 4)) {
        k = true;
        if (separationen == 4) c = m = y = true;
        bloecke = std::max<SInt32>(bloecke, separationen);
    }
    const SInt64 ersteZeile = ct ? SInt64(bloecke) * zeilenlaenge
                                 : (bm ? Bpsminimalbestimmen(1, breite) : 4);
    if (!r.fits(UInt64(pos), UInt64(ersteZeile))) return false;
    Infotitelausgebennr(prozent, kStrprepresslesen);
    Zaehler_starten(bild);
    if (!Leerbildpuffermachen(bild, breite, hoehe, tiefe, modus)) {
        Zaehler_stoppen(bild);
        return false;
    }
    GWorldPtr gw = bild->Bildgworld;
    // Samples that the data does not reach read as no ink (white).
    if (ct) {
        const bool nurschwarz = k && !c && !m && !y;
        const bool farbig = c || m || y;
        // Block of each separation within a row, -1 when absent.
        SInt32 block[4] = {-1, -1, -1, -1};
        SInt32 naechster = 0;
        const bool da[4] = {c, m, y, k};
        for (int i = 0; i < 4; ++i)
            if (da[i]) block[i] = naechster++;
        for (SInt32 zeile = 0; zeile < hoehe; ++zeile) {
            UInt8* z = Zeilenanfang(gw, zeile);
            const SInt64 anfang = pos + SInt64(zeile) * bloecke * zeilenlaenge;
            for (SInt32 x = 0; x < breite; ++x) {
                UInt8 wert[4] = {0, 0, 0, 0};
                for (int s = 0; s < 4; ++s) {
                    if (block[s] < 0 || block[s] >= bloecke) continue;
                    const SInt64 o = anfang + SInt64(block[s]) * zeilenlaenge + x;
                    if (r.fits(UInt64(o), 1)) wert[s] = UInt8(r.span()[std::size_t(o)]);
                    else wert[s] = 255;
                }
                if (nurschwarz) {
                    z[4 * x] = 0;
                    z[4 * x + 1] = z[4 * x + 2] = z[4 * x + 3] = wert[3];
                } else {
                    for (int s = 0; s < 4; ++s) z[4 * x + s] = da[s] ? UInt8(255 - wert[s]) : 0;
                }
            }
            if (Zeilefertig(prozent, zeile, hoehe)) {
                Abbrechen(bild, abgebrochen);
                return false;
            }
        }
        if (farbig) bild->Cmykdaten = 1;
    } else if (bm) {
        SInt32 zeilenbytes = Bpsminimalbestimmen(1, breite);
        Teilbarmachen(zeilenbytes, 2);
        const SInt32 kopie = Bpsminimalbestimmen(1, breite);
        for (SInt32 zeile = 0; zeile < hoehe; ++zeile) {
            const SInt64 o = pos + SInt64(zeile) * zeilenbytes;
            if (!r.fits(UInt64(o), UInt64(kopie))) break;
            std::memcpy(Zeilenanfang(gw, zeile), r.span().data() + o, std::size_t(kopie));
            if (Zeilefertig(prozent, zeile, hoehe)) {
                Abbrechen(bild, abgebrochen);
                return false;
            }
        }
    } else {
        // Line work: two skipped bytes, then (count, value) pairs up to (0, 0);
        // runs stop at the row's end.
        r.seek(std::size_t(std::min<SInt64>(pos, laenge)));
        for (SInt32 zeile = 0; zeile < hoehe && r.ok(); ++zeile) {
            UInt8* z = Zeilenanfang(gw, zeile);
            r.skip(2);
            SInt32 x = 0;
            while (r.has(2)) {
                const UInt8 anzahl = r.u8(), wert = r.u8();
                if (anzahl == 0 && wert == 0) break;
                for (SInt32 i = 0; i < anzahl && x < breite; ++i) z[x++] = wert;
            }
            if (Zeilefertig(prozent, zeile, hoehe)) {
                Abbrechen(bild, abgebrochen);
                return false;
            }
        }
    }
    PrvUnlockGWorld(gw);
    Zaehler_stoppen(bild);
    Str255 name;
    Stringholen(kStrscitexformat, name);
    const char typ[3] = {char(t1), char(t2), 0};
    name.append(typ);
    bild->Formatname = name;
    bild->Formatcode = kScitexcode;
    return true;
}

Boolean Irisauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                      bool& abgebrochen) {
    if (!bild || !puffer || laenge < kIriskopf) return false;
    pv::bytes::ByteReader r(puffer, std::size_t(laenge));
    const UInt8 a = r.u8(), b = r.u8(), c = r.u8();
    r.seek(12);
    const SInt32 breite = r.s16le(), hoehe = r.s16le();
    const UInt8 bits = r.u8();
    if (r.failed() || a != 248 || b != 0 || c != 130 || bits != 32 || breite < 1 || hoehe < 1) return false;
    const UInt64 daten = UInt64(breite) * UInt64(hoehe) * 4;
    if (!r.fits(kIriskopf, daten)) return false;

    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = 32;
    Infotitelausgebennr(prozent, kStrprepresslesen);
    Zaehler_starten(bild);
    if (!Leerbildpuffermachen(bild, breite, hoehe, 32, modus)) {
        Zaehler_stoppen(bild);
        return false;
    }
    r.seek(kIriskopf);
    for (SInt32 zeile = 0; zeile < hoehe; ++zeile) {
        const auto quelle = r.view(std::size_t(breite) * 4);
        std::memcpy(Zeilenanfang(bild->Bildgworld, zeile), quelle.data(), quelle.size());
        if (Zeilefertig(prozent, zeile, hoehe)) {
            Abbrechen(bild, abgebrochen);
            return false;
        }
    }
    PrvUnlockGWorld(bild->Bildgworld);
    Zaehler_stoppen(bild);
    bild->Cmykdaten = 1;
    Stringholen(kStririsformat, bild->Formatname);
    bild->Formatcode = kIriscode;
    return true;
}
