// The BMP writer: Windows bitmaps (file header, 40-byte info header, colour
// table, rows bottom-up), optionally behind an OS/2 bitmap-array header and
// with the 8-bit and 4-bit rows run-length encoded. The three building
// blocks also serve the metafile writer for the bitmap inside a metafile.
//
// The file is made through Dateianlegenundoeffnen: it is written under a
// temporary name and takes the target's place only when it is closed after a
// complete write. A failed write or a cancel abandons it, so an existing file
// of the target's name stays as it was.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "bridges/PrvGWorld.h"
#include "formats/core/CoreWriters.h"
#include "formats/core/Pixmaputil.h"
#include "formats/core/Rampuffer.h"
#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "foundation/Geometry.h"
#include "foundation/MemoryBlocks.h"
#include "foundation/ProgressDialog.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "processing/MirrorInvert.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kStrbmpschreiben = 237;  // progress title
constexpr OSType kEigenercreator = FourCC("PXVN");
constexpr OSType kTypwindows = FourCC("BMP ");
constexpr OSType kTypbum = FourCC(".bMp");

constexpr SInt32 kDateikopf = 14;    // "BM", file size, two reserved words, data offset
constexpr SInt32 kInfokopf = 40;     // BITMAPINFOHEADER
constexpr SInt32 kArraykopf = 14;    // OS/2 bitmap array in front of "BM"
constexpr SInt32 kDateigroessefeld = 2;
constexpr SInt32 kArbeitszusatz = 10240;
constexpr SInt32 kZeilenzusatz = 1024;
constexpr double kZollprometer = 39.37;

// The compression field.
constexpr SInt32 kUnkomprimiert = 0;
constexpr SInt32 kRle8 = 1;
constexpr SInt32 kRle4 = 2;

// Longest run and longest literal block in bytes of the row: 8-bit rows
// count single pixels, 4-bit rows pairs of pixels (a byte), so that every
// count fits its byte.
constexpr SInt32 kRle8maximum = 255;
constexpr SInt32 kRle4maximum = 127;

SInt32 Aufvier(SInt32 n) { return (n + 3) / 4 * 4; }

// The memory kind of the allocation alerts for a report mode.
SInt32 Speicherart(SInt32 modus) { return modus == 1 || modus == 2 ? modus : 0; }

// Palette entry i: the image's palette, or the source's colour table when no
// image is given.
RGBColor Palettenfarbe(const Bildrec* bild, GWorldPtr quelle, SInt32 i) {
    if (bild) return i >= 0 && i < 256 ? bild->Bildpalette[i] : RGBColor{};
    PixMapHandle pm = quelle ? GetGWorldPixMap(quelle) : nullptr;
    CTabHandle tabelle = pm && *pm ? (**pm).pmTable : nullptr;
    if (!tabelle || !*tabelle || i < 0 || i > (**tabelle).ctSize) return RGBColor{};
    return (**tabelle).ctTable[i].rgb;
}

bool Istweiss(const RGBColor& c) {
    return PrvHighByte(c.red) == 255 && PrvHighByte(c.green) == 255 && PrvHighByte(c.blue) == 255;
}

bool Istschwarz(const RGBColor& c) {
    return PrvHighByte(c.red) == 0 && PrvHighByte(c.green) == 0 && PrvHighByte(c.blue) == 0;
}

// A 1-bit image whose two colours are not black and white (in either order)
// keeps them in its colour table; black and white are written as the fixed
// table black, white.
bool Einbitfarbig(const Bildrec* bild, GWorldPtr quelle) {
    const RGBColor a = Palettenfarbe(bild, quelle, 0), b = Palettenfarbe(bild, quelle, 1);
    return !((Istschwarz(a) && Istweiss(b)) || (Istweiss(a) && Istschwarz(b)));
}

// Pixels per metre of a resolution in pixels per inch (72 gives 2835).
SInt32 Propmeter(double aufloesung) {
    const double ganz = std::round(aufloesung);
    const double wert = std::round(ganz * kZollprometer);
    return wert > 0 && wert < 2147483647.0 ? SInt32(wert) : 0;
}

// Run-length encodes one row of `n` bytes into `aus` (room for 2 n + 2
// bytes) and returns the encoded length. `einheit` is the number of pixels a
// byte of the row holds (1 for 8 bits, 2 for 4 bits). The row ends with the
// end-of-line code, the last row written with the end-of-bitmap code.
SInt32 Zeilekodieren(const UInt8* z, SInt32 n, SInt32 einheit, SInt32 maximum, bool letzte, UInt8* aus) {
    SInt32 o = 0;
    SInt32 i = 0;
    while (i < n) {
        SInt32 r = 1;
        while (i + r < n && r < maximum && z[i + r] == z[i]) ++r;
        if (r >= 2) {
            aus[o++] = UInt8(r * einheit);
            aus[o++] = z[i];
            i += r;
            continue;
        }
        // Bytes up to the next pair of equal neighbours.
        SInt32 u = 0;
        while (i + u < n && u < maximum) {
            if (i + u + 1 < n && z[i + u] == z[i + u + 1]) break;
            ++u;
        }
        if (u <= 2) {
            for (SInt32 k = 0; k < u; ++k) {
                aus[o++] = UInt8(einheit);
                aus[o++] = z[i + k];
            }
        } else {
            aus[o++] = 0;
            aus[o++] = UInt8(u * einheit);
            std::memcpy(aus + o, z + i, std::size_t(u));
            o += u;
            if (u % 2 != 0) aus[o++] = 0;  // literal blocks end on a word boundary
        }
        i += u;
    }
    aus[o++] = 0;
    aus[o++] = letzte ? 1 : 0;
    return o;
}

// Bytes of a row that hold pixels (without the padding to 4 bytes).
SInt32 Datenbytes(SInt16 tiefe, SInt32 breite) {
    switch (tiefe) {
        case 1: return (breite + 7) / 8;
        case 4: return (breite + 1) / 2;
        case 8: return breite;
        case 16: return breite * 2;
        case 24: return breite * 3;
        default: return breite * 4;
    }
}

}  // namespace

void Bmpdatenberechnen(GWorldPtr quelle, SInt32 breite, SInt16, SInt32& kopfgroesse, SInt16& tiefe,
                       SInt32& zeilenbytes, SInt16& bits, SInt32& bmpzeilengroesse) {
    kopfgroesse = 0;
    tiefe = 0;
    zeilenbytes = 0;
    bits = 0;
    bmpzeilengroesse = 0;
    if (!quelle || breite <= 0) return;
    bits = PrvGetPixelDepth(quelle);
    zeilenbytes = PrvGetRowBytes(quelle);
    switch (bits) {
        case 1:
            tiefe = 1;
            bmpzeilengroesse = Bpsbestimmen(1, breite);
            break;
        case 2:  // each 2-bit pixel is widened to a 4-bit one
            tiefe = 4;
            bmpzeilengroesse = Aufvier((breite + 1) / 2);
            break;
        case 4:
            tiefe = 4;
            bmpzeilengroesse = Bpsbestimmen(4, breite);
            break;
        case 8:
            tiefe = 8;
            bmpzeilengroesse = Bpsbestimmen(8, breite);
            break;
        case 16:
            tiefe = 16;
            bmpzeilengroesse = Aufvier(breite * 2);
            break;
        case 32:
            // 24 bits; the writer takes 32 when the image has an alpha buffer.
            tiefe = 24;
            bmpzeilengroesse = Aufvier(breite * 3);
            break;
        default:
            bits = 0;
            zeilenbytes = 0;
            return;
    }
    kopfgroesse = kDateikopf + kInfokopf + (tiefe <= 8 ? 4 * (SInt32(1) << tiefe) : 0);
}

bool Bmpkopfsichern(Bildrec* bild, Ptr kopfpuffer, SInt32 kopfgroesse, SInt16 datei, SInt32 breite, SInt32 hoehe,
                    SInt16 tiefe, SInt32, SInt16 bits, SInt32 bmpzeilengroesse, GWorldPtr quelle,
                    SInt32& dateiposition, SInt32 version, bool mitdateikopf, SInt32 methode, SInt32 modus,
                    Prozentdialogrec*) {
    if (!kopfpuffer || kopfgroesse < kDateikopf + kInfokopf) return false;
    const SInt64 bildgroesse = SInt64(bmpzeilengroesse) * hoehe;
    SInt32 pos = 0;
    if (mitdateikopf) {
        const bool array = version == 1;
        if (array) {
            Rambyteschreiben(kopfpuffer, pos, 'B');
            Rambyteschreiben(kopfpuffer, pos, 'A');
            Ramintellongintschreiben(kopfpuffer, pos, 40);
            Ramintellongintschreiben(kopfpuffer, pos, 0);
            Ramintelintegerschreiben(kopfpuffer, pos, 72);
            Ramintelintegerschreiben(kopfpuffer, pos, 72);
        }
        Rambyteschreiben(kopfpuffer, pos, 'B');
        Rambyteschreiben(kopfpuffer, pos, 'M');
        Ramunsignedintellongintschreiben(kopfpuffer, pos, UInt32(bildgroesse + kopfgroesse));
        Ramintelintegerschreiben(kopfpuffer, pos, 0);
        Ramintelintegerschreiben(kopfpuffer, pos, 0);
        Ramintellongintschreiben(kopfpuffer, pos, kopfgroesse + (array ? kArraykopf : 0));
    }
    SInt32 kompression = kUnkomprimiert;
    if (methode == 1 && tiefe == 8) kompression = kRle8;
    if (methode == 1 && tiefe == 4) kompression = kRle4;
    const double aufx = bild ? bild->Aufloesungx : 72.0;
    const double aufy = bild ? bild->Aufloesungy : 72.0;
    const SInt32 farben = tiefe <= 8 ? SInt32(1) << tiefe : 0;
    Ramintellongintschreiben(kopfpuffer, pos, kInfokopf);
    Ramintellongintschreiben(kopfpuffer, pos, breite);
    Ramintellongintschreiben(kopfpuffer, pos, hoehe);
    Ramintelintegerschreiben(kopfpuffer, pos, 1);
    Ramintelintegerschreiben(kopfpuffer, pos, tiefe);
    Ramintellongintschreiben(kopfpuffer, pos, kompression);
    Ramunsignedintellongintschreiben(kopfpuffer, pos, UInt32(bildgroesse));
    Ramintellongintschreiben(kopfpuffer, pos, Propmeter(aufx));
    Ramintellongintschreiben(kopfpuffer, pos, Propmeter(aufy));
    Ramintellongintschreiben(kopfpuffer, pos, farben);
    Ramintellongintschreiben(kopfpuffer, pos, farben);

    // Colour table: blue, green, red, 0. One bit of black and white is
    // black, white (the rows are inverted where the palette says white
    // first); two other colours stand in the table as they are.
    if (tiefe == 1 && Einbitfarbig(bild, quelle)) {
        Ramintelrgbrec8bitschreiben(kopfpuffer, pos, Palettenfarbe(bild, quelle, 0));
        Rambyteschreiben(kopfpuffer, pos, 0);
        Ramintelrgbrec8bitschreiben(kopfpuffer, pos, Palettenfarbe(bild, quelle, 1));
        Rambyteschreiben(kopfpuffer, pos, 0);
    } else if (tiefe == 1) {
        Ramintellongintschreiben(kopfpuffer, pos, 0);
        Ramunsignedintellongintschreiben(kopfpuffer, pos, 0x00FFFFFF);
    } else if (tiefe <= 8) {
        const SInt32 belegt = bits >= 1 && bits <= 8 ? SInt32(1) << bits : 0;
        for (SInt32 i = 0; i < farben; ++i) {
            if (i < belegt)
                Ramintelrgbrec8bitschreiben(kopfpuffer, pos, Palettenfarbe(bild, quelle, i));
            else
                Ramrgbschwarz8bitschreiben(kopfpuffer, pos);
            Rambyteschreiben(kopfpuffer, pos, 0);
        }
    }
    if (!Blockschreiben(datei, pos, kopfpuffer, modus)) return false;
    dateiposition += pos;
    return true;
}

bool Bmpdatensichern(Bildrec* bild, Ptr arbeitspuffer, SInt16 datei, SInt32 breite, SInt32 hoehe, SInt16 tiefe,
                     SInt32 zeilenbytes, SInt16 bits, SInt32 bmpzeilengroesse, GWorldPtr quelle,
                     SInt32& dateiposition, SInt32 methode, SInt32 modus, Prozentdialogrec* prozent) {
    if (!arbeitspuffer || !quelle || breite <= 0 || hoehe <= 0) return false;
    // The parameters must describe the source as Bmpdatenberechnen does, so
    // that no row is read or written beyond its end.
    SInt32 gwbreite = 0, gwhoehe = 0;
    PrvGetGWorldSize(quelle, &gwbreite, &gwhoehe);
    const bool passend = (bits == tiefe && (tiefe == 1 || tiefe == 4 || tiefe == 8 || tiefe == 16)) ||
                         (bits == 2 && tiefe == 4) || (bits == 32 && (tiefe == 24 || tiefe == 32));
    if (!passend || bits != PrvGetPixelDepth(quelle) || breite > gwbreite || hoehe > gwhoehe ||
        zeilenbytes != PrvGetRowBytes(quelle) || Datenbytes(tiefe, breite) > bmpzeilengroesse)
        return false;
    pv::bridges::GWorldLock sperre(quelle);
    const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(quelle));
    if (!basis) return false;
    auto* arbeit = reinterpret_cast<UInt8*>(arbeitspuffer);

    const bool invertieren = bits == 1 && !Einbitfarbig(bild, quelle) && Istweiss(Palettenfarbe(bild, quelle, 0));
    const bool lauflaenge = methode == 1 && (tiefe == 8 || tiefe == 4);
    const SInt32 daten = Datenbytes(tiefe, breite);
    const SInt32 kopierbar = std::min(daten, zeilenbytes);

    Ptr zeilenblock = nullptr;
    if (tiefe <= 8 && !Speicherptrholen(zeilenblock, bmpzeilengroesse, kZeilenzusatz, Speicherart(modus)))
        return false;
    auto* zeile = reinterpret_cast<UInt8*>(zeilenblock);

    Prozentbalkenzeichnen(prozent, true);
    bool ok = true;
    for (SInt32 n = 0; n < hoehe && ok; ++n) {
        const UInt8* q = basis + SInt64(hoehe - 1 - n) * zeilenbytes;  // bottom row first
        const UInt8* aus = nullptr;
        SInt32 laenge = bmpzeilengroesse;
        if (tiefe <= 8) {
            std::memset(zeile, 0, std::size_t(bmpzeilengroesse));
            if (bits == 2)
                Zweinochvierbit(q, zeile, std::min(zeilenbytes, (breite + 3) / 4));
            else
                std::memcpy(zeile, q, std::size_t(kopierbar));
            // Only pixel bytes are kept; the padding stays zero.
            std::memset(zeile + daten, 0, std::size_t(bmpzeilengroesse - daten));
            if (invertieren) Invert8bit(zeile, daten);
            if (lauflaenge && tiefe == 8) {
                laenge = Zeilekodieren(zeile, daten, 1, kRle8maximum, n == hoehe - 1, arbeit);
                aus = arbeit;
            } else if (lauflaenge) {
                laenge = Zeilekodieren(zeile, daten, 2, kRle4maximum, n == hoehe - 1, arbeit);
                aus = arbeit;
            } else {
                aus = zeile;
            }
        } else if (tiefe == 16) {
            for (SInt32 x = 0; x < breite; ++x) {  // 5-5-5, little-endian
                arbeit[2 * x] = q[2 * x + 1];
                arbeit[2 * x + 1] = q[2 * x];
            }
            std::memset(arbeit + daten, 0, std::size_t(bmpzeilengroesse - daten));
            aus = arbeit;
        } else {
            const bool mitalpha = tiefe == 32;
            UInt8* z = arbeit;
            for (SInt32 x = 0; x < breite; ++x) {
                const UInt8* p = q + 4 * x;  // alpha, red, green, blue
                *z++ = p[3];
                *z++ = p[2];
                *z++ = p[1];
                if (mitalpha) *z++ = p[0];
            }
            std::memset(arbeit + daten, 0, std::size_t(bmpzeilengroesse - daten));
            aus = arbeit;
        }
        ok = Blockschreiben(datei, laenge, aus, modus);
        if (!ok) break;
        dateiposition += laenge;
        bool abgebrochen = false;
        Prozentzahlsetzenmitabbrechen(prozent, SInt16(SInt64(n + 1) * 100 / hoehe), true, abgebrochen);
        if (abgebrochen) ok = false;
    }
    if (zeilenblock) DisposePtr(zeilenblock);
    return ok;
}

void Bmpdatenmitalpha(const Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32& kopfgroesse, SInt16& tiefe,
                      SInt32& zeilenbytes, SInt16& bits, SInt32& bmpzeilengroesse) {
    Bmpdatenberechnen(quelle, breite, 0, kopfgroesse, tiefe, zeilenbytes, bits, bmpzeilengroesse);
    if (tiefe == 24 && bild && bild->Alphagworld) {
        tiefe = 32;
        bmpzeilengroesse = breite * 4;
    }
}

bool Bmpeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, bool windowstyp,
                  SInt32 modus, Prozentdialogrec* prozent) {
    if (!quelle) return false;
    SInt32 kopfgroesse = 0, zeilenbytes = 0, bmpzeilengroesse = 0;
    SInt16 tiefe = 0, bits = 0;
    Bmpdatenmitalpha(bild, quelle, breite, kopfgroesse, tiefe, zeilenbytes, bits, bmpzeilengroesse);
    // The source must hold the rows asked for, and the file's 32-bit sizes
    // must hold the result.
    SInt32 gwbreite = 0, gwhoehe = 0;
    PrvGetGWorldSize(quelle, &gwbreite, &gwhoehe);
    const SInt64 dateigroesse = SInt64(bmpzeilengroesse) * hoehe + kopfgroesse + kArraykopf;
    if (tiefe == 0 || breite <= 0 || hoehe <= 0 || breite > gwbreite || hoehe > gwhoehe ||
        dateigroesse > 0x7FFFFFFF) {
        Systemalrtausfuehren(paramErr, Str255(ziel.name), modus);
        return false;
    }

    Ptr arbeitspuffer = nullptr;
    if (!Speicherptrholen(arbeitspuffer, breite * 4, kArbeitszusatz, Speicherart(modus))) return false;
    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(ziel, kEigenercreator, windowstyp ? kTypwindows : kTypbum, datei, false, modus)) {
        DisposePtr(arbeitspuffer);
        return false;
    }

    const SInt32 version = pv::prefs::Settings().Savebmpversion;
    const SInt32 methode = pv::prefs::Settings().Savebmpmethod;
    Infotitelausgebennr(prozent, kStrbmpschreiben);
    SInt32 position = 0;
    bool ok = Bmpkopfsichern(bild, arbeitspuffer, kopfgroesse, datei, breite, hoehe, tiefe, zeilenbytes, bits,
                             bmpzeilengroesse, quelle, position, version, true, methode, modus, prozent) &&
              Bmpdatensichern(bild, arbeitspuffer, datei, breite, hoehe, tiefe, zeilenbytes, bits, bmpzeilengroesse,
                              quelle, position, methode, modus, prozent);
    // The file-size field gets the file's real length: run-length encoded
    // rows make the file shorter than the header first said, and the bitmap
    // array's 14 bytes come on top; strict readers refuse a file whose
    // length differs from the field.
    const SInt32 vorn = version == 1 ? kArraykopf : 0;
    if (ok && position != SInt32(SInt64(bmpzeilengroesse) * hoehe + kopfgroesse)) {
        SInt32 feld = vorn + kDateigroessefeld;
        Ramintellongintschreiben(arbeitspuffer, feld, position);
        const OSErr status = Dateipositionsetzen(datei, vorn + kDateigroessefeld);
        if (status != noErr) Systemalrtausfuehren(status, Str255(ziel.name), modus);
        ok = status == noErr && Blockschreiben(datei, 4, arbeitspuffer + vorn + kDateigroessefeld, modus);
    }
    if (ok)
        ok = Dateischliessen(datei) == noErr;
    else
        pv::io::AbandonFile(datei);
    DisposePtr(arbeitspuffer);
    return ok;
}
