// The Sun raster reader and writer.
//
// A 32-byte big-endian header (magic 0x59A66A95, width, height, depth, data
// length, type, map type, map length), the colour map (all reds, all
// greens, all blues) and the rows, top row first, each padded to an even
// number of bytes. Type 2 data is byte-encoded (128 0: one 128; 128 n v:
// n + 1 bytes v); it is decoded into the plain layout first, so every depth
// is read by the one plain decoder. 16-bit samples keep their low byte as
// 8-bit grey, 24- and 32-bit pixels are blue, green, red (type 3: red,
// green, blue), a 32-bit pixel after one skipped byte. The map gives at most
// 256 entries and is read only as far as the data holds it.
#include <algorithm>
#include <cstring>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/Raster1Readers.h"
#include "formats/raster1/RasterFrame.h"
#include "formats/raster1/UnixFormats.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/FileHelpers.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/Palettes.h"
#include "foundation/ProgressDialog.h"
#include "platform/bytes/ByteReader.h"
#include "records/Bildrec.h"

namespace {

constexpr UInt32 kSunmagic = 0x59A66A95;
constexpr SInt16 kStrsunlesen = 250, kStrsunformat = 251, kStrsunschreiben = 319;
constexpr SInt16 kMeldungsuntyp = 47;  // unknown type whose length does not fit the picture
constexpr OSType kSuncodetyp = FourCC("SUNn");

SInt64 Sungerade(SInt64 n) { return (n + 1) & ~SInt64(1); }

// The file's row length in bytes for a file depth.
SInt64 Sundateizeile(SInt32 tiefe, SInt64 breite) {
    if (tiefe <= 8) return Sungerade((breite * tiefe + 7) / 8);
    return Sungerade(breite * (tiefe / 8));
}

}  // namespace

Boolean Sunauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    // Small pictures make files of less than 100 bytes: only the header must be whole.
    if (!bild || !puffer || laenge <= 32) return false;
    pv::bytes::ByteReader r(puffer, std::size_t(laenge));
    UInt32 kopf[8];
    for (UInt32& w : kopf) w = r.u32be();
    if (kopf[0] != kSunmagic) return false;
    const UInt32 breite = kopf[1], hoehe = kopf[2], dateitiefe = kopf[3], laengenfeld = kopf[4], typ = kopf[5],
                 kartenlaenge = kopf[7];
    const bool gueltig = dateitiefe == 1 || dateitiefe == 2 || dateitiefe == 4 || dateitiefe == 8 ||
                         dateitiefe == 16 || dateitiefe == 24 || dateitiefe == 32;
    if (!gueltig || breite < 1 || hoehe < 1 || !pv::raster::Groesseerlaubt(breite, hoehe)) return false;
    Infotitelausgebennr(prozent, kStrsunlesen);
    bild->Bildbreite = SInt32(breite);
    bild->Bildhoehe = SInt32(hoehe);
    bild->Bildtiefe = dateitiefe == 16 ? 8 : (dateitiefe >= 24 ? 32 : SInt32(dateitiefe));
    const SInt64 bildzeile = Sungerade(Bpsminimalbestimmen(bild->Bildtiefe, SInt32(breite)));

    // The palette; the data follows the map (or starts at the end when the
    // map reaches past it).
    SInt64 pos = 32;
    if (bild->Bildtiefe <= 8) {
        if (kartenlaenge >= 1) {
            const SInt64 n = kartenlaenge / 3;
            for (SInt64 i = 0; i < std::min<SInt64>(n, 256); ++i) {
                if (!r.fits(32 + 2 * n + i, 1)) break;
                const UInt8* k = reinterpret_cast<const UInt8*>(puffer) + 32;
                Rgb8bitsetzen(bild->Bildpalette[i], k[i], k[n + i], k[2 * n + i]);
            }
        } else if (bild->Bildtiefe == 1) {
            Standardfarbpalettesetzen(1, bild->Bildpalette);
        } else if (bild->Bildtiefe == 8) {
            Graustufenpalettesetzen(bild->Bildpalette, 8, false);
        }
    }
    pos = std::min<SInt64>(32 + SInt64(kartenlaenge), laenge);
    const SInt64 dateizeile = Sundateizeile(SInt32(dateitiefe), breite);
    // Byte-encoded data gives at most 256 bytes for a run of three.
    if (!pv::raster::Datenreichen(dateizeile, hoehe, typ == 2 ? (laenge - pos) * 256 / 3 : laenge - pos, modus)) return false;
    if (!pv::raster::Bildpufferanlegen(bild, Str255(), modus)) return false;
    Zaehler_starten(bild);
    GWorldPtr gw = bild->Bildgworld;

    const SInt64 plangroesse = dateizeile * hoehe;
    const UInt8* daten = reinterpret_cast<const UInt8*>(puffer) + pos;
    SInt64 datenlaenge = laenge - pos;
    std::vector<UInt8> dekodiert;
    bool schwarz = false;
    if (typ == 2) {
        // Byte-encoded: decoded into the plain layout, as far as the data goes.
        dekodiert.reserve(std::size_t(std::min<SInt64>(plangroesse, SInt64(1) << 24)));
        for (SInt64 i = 0; i < datenlaenge && SInt64(dekodiert.size()) < plangroesse;) {
            const UInt8 b = daten[i++];
            if (b != 128) {
                dekodiert.push_back(b);
            } else if (i < datenlaenge && daten[i] == 0) {
                dekodiert.push_back(128);
                ++i;
            } else if (i + 1 < datenlaenge) {
                const SInt64 n = std::min<SInt64>(SInt64(daten[i]) + 1, plangroesse - SInt64(dekodiert.size()));
                dekodiert.insert(dekodiert.end(), std::size_t(n), daten[i + 1]);
                i += 2;
            } else {
                break;
            }
        }
        daten = dekodiert.data();
        datenlaenge = SInt64(dekodiert.size());
    } else if (typ != 0 && typ != 1 && typ != 3 && SInt64(laengenfeld) != bildzeile * SInt64(hoehe)) {
        schwarz = true;
    }

    const bool rgb = typ == 3;
    for (SInt64 y = 0; y < SInt64(hoehe) && !schwarz; ++y) {
        UInt8* z = Zeilenanfang(gw, SInt32(y));
        const SInt64 anfang = y * dateizeile;
        if (dateitiefe <= 8) {
            // A row cut off by the end of the data and every row after it stay 0.
            if (anfang + dateizeile > datenlaenge) break;
            std::memcpy(z, daten + anfang, std::size_t(std::min<SInt64>(dateizeile, bildzeile)));
        } else if (dateitiefe == 16) {
            for (SInt64 x = 0; x < SInt64(breite) && anfang + 2 * x + 2 <= datenlaenge; ++x) z[x] = daten[anfang + 2 * x + 1];
        } else {
            const SInt64 pixelbytes = dateitiefe / 8, versatz = dateitiefe == 32 ? 1 : 0;
            for (SInt64 x = 0; x < SInt64(breite); ++x) {
                const SInt64 o = anfang + x * pixelbytes + versatz;
                if (o + 3 > datenlaenge) break;
                UInt8* p = z + x * 4;
                p[1] = daten[o + (rgb ? 0 : 2)];
                p[2] = daten[o + 1];
                p[3] = daten[o + (rgb ? 2 : 0)];
            }
        }
    }
    // A pixel whose index lies past the colour map has no colour of the file.
    bool ohnefarbe = false;
    if (dateitiefe <= 8 && kartenlaenge >= 3 && !schwarz) {
        const SInt64 farben = kartenlaenge / 3;
        const UInt32 maske = (1u << dateitiefe) - 1;
        for (SInt64 y = 0; y < SInt64(hoehe) && !ohnefarbe && (y + 1) * dateizeile <= datenlaenge; ++y) {
            const UInt8* z = Zeilenanfang(gw, SInt32(y));
            for (SInt64 x = 0; x < SInt64(breite); ++x) {
                const SInt64 bit = x * dateitiefe;
                const UInt32 index = (z[bit / 8] >> (8 - dateitiefe - bit % 8)) & maske;
                if (SInt64(index) >= farben) {
                    ohnefarbe = true;
                    break;
                }
            }
        }
    }
    PrvUnlockGWorld(gw);
    if (schwarz) ALRTOK(kMeldungsuntyp, Str255(), Str255(), modus);
    Zaehler_stoppen(bild);
    Stringholen(kStrsunformat, bild->Formatname);
    bild->Formatcode = kSuncodetyp;
    // Rows cut off, pixels without a colour, or a length field that claims
    // more data than the whole file holds.
    pv::raster::Vollstaendigkeitmelden(
        !schwarz && (datenlaenge < plangroesse || ohnefarbe || (typ != 2 && SInt64(laengenfeld) > laenge)), modus);
    return true;
}

Boolean Suneinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                     Prozentdialogrec* prozent) {
    if (!bild || !quelle || breite < 1 || hoehe < 1) return false;
    Infotitelausgebennr(prozent, kStrsunschreiben);
    const SInt32 quelltiefe = PrvGetPixelDepth(quelle);
    const SInt32 dateitiefe = quelltiefe == 1 ? 1 : (quelltiefe <= 8 ? 8 : 24);
    const SInt64 zeilenlaenge = dateitiefe == 1   ? (SInt64(breite) + 15) / 16 * 2
                                : dateitiefe == 8 ? Sungerade(breite)
                                                  : Sungerade(SInt64(breite) * 3);
    if (zeilenlaenge * hoehe > 0x7FFFFFFF) {
        Systemalrtausfuehren(paramErr, Str255(ziel.name), modus);
        return false;
    }
    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(ziel, FourCC("PXVN"), kSuncodetyp, datei, false, modus)) return false;
    pv::raster::Schreibpuffer aus(datei, modus);
    const UInt32 kopf[8] = {kSunmagic, UInt32(breite), UInt32(hoehe), UInt32(dateitiefe),
                            UInt32(zeilenlaenge * hoehe), 1, dateitiefe == 8 ? 1u : 0u, dateitiefe == 8 ? 768u : 0u};
    for (UInt32 w : kopf) aus.Wort32be(w);
    if (dateitiefe == 8) {
        for (int kanal = 0; kanal < 3; ++kanal)
            for (SInt32 i = 0; i < 256; ++i) {
                const RGBColor& c = bild->Bildpalette[i];
                const UInt16 wert = kanal == 0 ? c.red : (kanal == 1 ? c.green : c.blue);
                aus.Byte(i < (1 << quelltiefe) ? UInt8(wert >> 8) : 0);
            }
    }
    // A 1-bit file without a map shows set bits black: an image whose entry
    // 0 is the darker one is written with its bits inverted.
    const auto hell = [](const RGBColor& c) { return SInt32(c.red) * 30 + SInt32(c.green) * 59 + SInt32(c.blue) * 11; };
    const bool umkehren = quelltiefe == 1 && hell(bild->Bildpalette[0]) < hell(bild->Bildpalette[1]);
    std::vector<UInt8> zeile(std::size_t(zeilenlaenge), 0);
    pv::bridges::GWorldLock sperre(quelle);
    const SInt32 quellzeile = PrvGetRowBytes(quelle);
    bool stopp = false;
    for (SInt32 y = 0; y < hoehe && aus.ok() && !stopp; ++y) {
        const UInt8* q = Zeilenanfang(quelle, y);
        UInt8* z = zeile.data();
        switch (quelltiefe) {
            case 1:
            case 8: {
                const SInt64 n = std::min<SInt64>(zeilenlaenge, quellzeile);
                std::memcpy(z, q, std::size_t(n));
                if (umkehren)
                    for (SInt64 i = 0; i < n; ++i) z[i] = UInt8(~z[i]);
                break;
            }
            case 2:
                for (SInt32 x = 0; x < breite; ++x) z[x] = UInt8((q[x >> 2] >> (6 - 2 * (x & 3))) & 3);
                break;
            case 4:
                for (SInt32 x = 0; x < breite; ++x) z[x] = UInt8((q[x >> 1] >> ((x & 1) ? 0 : 4)) & 15);
                break;
            case 16:
                for (SInt32 x = 0; x < breite; ++x) {
                    const UInt32 w = UInt32(q[2 * x]) << 8 | q[2 * x + 1];
                    const auto acht = [](UInt32 c) { return UInt8(c * 8 + c / 4); };
                    z[3 * x] = acht(w & 31);
                    z[3 * x + 1] = acht((w >> 5) & 31);
                    z[3 * x + 2] = acht((w >> 10) & 31);
                }
                break;
            default:
                for (SInt32 x = 0; x < breite; ++x) {
                    z[3 * x] = q[4 * x + 3];
                    z[3 * x + 1] = q[4 * x + 2];
                    z[3 * x + 2] = q[4 * x + 1];
                }
                break;
        }
        aus.Bytes(z, std::size_t(zeilenlaenge));
        stopp = pv::raster::Zeilefertig(prozent, y, hoehe);
    }
    return pv::raster::Dateiabschliessen(datei, aus.Leeren() && !stopp, ziel, modus);
}
